/*
 * The burn-in ("LH") mode: chosen by a command-line argument on a board that
 * shows the burn-in voltage on two converter inputs and whose old flag is
 * set. It counts the start in the reset count and repeats the cycle of the
 * south-PSU serial loop, the ADC check and the memory self-test forever,
 * counting the cycles and the serial failures in the main-board EEPROM.
 */
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_trace.h"

s32 reset_count = 0;
s32 lh_loop_count = 0;
u32 s_p_count = 0;

namespace {

/* Adds one to the 32-bit counter at that offset (wrapping), kept in *pu32Value. */
int AddOne(u32 u32Offset, u32 *pu32Value, const char *pszEntry)
{
    ErrorOut(3, "%s", pszEntry);
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("open zev eeprom err");
        return -1;
    }
    u8 au8Word[4] = {0};
    if (!E2Read(iFd, u32Offset, au8Word, 4)) {
        ErrorOut(4, "Write EEPROM0 Len Err!\n");
        Say("write eeprom0 len err");
        E2Close(iFd);
        return -1;
    }
    u32 u32Value = static_cast<u32>(au8Word[0]) | (static_cast<u32>(au8Word[1]) << 8) |
                   (static_cast<u32>(au8Word[2]) << 16) | (static_cast<u32>(au8Word[3]) << 24);
    ++u32Value;
    *pu32Value = u32Value;
    for (int i = 0; i < 4; ++i) {
        au8Word[i] = static_cast<u8>(u32Value >> (8 * i));
    }
    if (!E2Write(iFd, u32Offset, au8Word, 4)) {
        ErrorOut(4, "Write EEPROM0 Len Err!\n");
        Say("write eeprom0 len err");
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    return 0;
}

}  // namespace

int save_reset_count(void)
{
    u32 u32Value = 0;
    const int iRet = AddOne(E2_RESET_COUNT_OFFSET, &u32Value, "In function save reset count\n");
    reset_count = static_cast<s32>(u32Value);
    return iRet;
}

int LH_Loop_Count_Save(void)
{
    u32 u32Value = 0;
    const int iRet = AddOne(E2_LOOP_COUNT_OFFSET, &u32Value, "In function save loop count\n");
    lh_loop_count = static_cast<s32>(u32Value);
    return iRet;
}

int save_232loopback_count(void)
{
    return AddOne(E2_232_COUNT_OFFSET, &s_p_count, "In function save 232loopback count\n");
}

int Get_LH_Signal(void)
{
    (void)Probix_Spear_Verinfo(0, nullptr);
    Say("the uim_oneline is (mV):%-6.5f", static_cast<double>(uim_oneline));
    Say("the type1 is (mV):%-6.5f", static_cast<double>(version_back));
    if (uim_oneline > 400.0f && uim_oneline < 500.0f && version_back > 400.0f && version_back < 500.0f) {
        Say("the volt is the LH volt");
        return 0;
    }
    Say("the volt is not the LH volt");
    return -1;
}

int MEMCKECK_CTL(void)
{
    if (Get_LH_Signal() == 0 && GetOldFlag(0, nullptr) == 0) {
        Say("memcheck_ctl ok");
        return 0;
    }
    Say("memcheck_ctl fail");
    return -1;
}

void Probix_LH_Self(void)
{
    for (;;) {
        (void)LH_Loop_Count_Save();
        if (LH_South_Psu_Uart() != 0) {
            (void)save_232loopback_count();
        }
        (void)LH_ADC8332_Get(0, nullptr);
        (void)Probix_Mem_Self();
    }
}

int ProbixBurnIn(void)
{
    if (MEMCKECK_CTL() != 0) {
        Say("can not into LH");
        return 0;
    }
    KillApp();
    (void)BuzzerControl(0);
    UartHoldPorts();
    (void)save_reset_count();
    Probix_LH_Self();
    return 0;
}
