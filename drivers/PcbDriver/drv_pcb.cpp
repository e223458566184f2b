/*
 * Board version. The letter comes from a resistor-coded level of one
 * on-chip converter (its descriptor opened by the ADC driver), from coding
 * inputs of the digital-input device (opened by the DI/DO driver) or, on
 * the boards without coding, is 'Z'. The board setup installs the current
 * board's variant in the PcbRead slot.
 */
#include "drv_pcb.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"
#include "qta.h"

#define PCB_LOG(...) DRV_AdpLog("PcbDriver", __LINE__, __VA_ARGS__)

namespace {

char g_szBspVersion[DRV_VERSION_TEXT_MAX];

/* Letter by level: the first step whose bound ("up to", inclusive) holds the level. */
struct LevelStep {
    u32 u32UpTo;
    char cLetter;
};

/* The level of an on-chip converter: up to five 4-byte reads, 10 ms apart
 * after a failure; 0 when all fail. */
u32 ReadLevel(int iFd)
{
    for (u32 u32Try = 0; u32Try < DRV_PCB_LEVEL_TRIES; ++u32Try) {
        u32 u32Level = 0;
        if (BRD_DevRead(iFd, &u32Level, sizeof(u32Level)) == static_cast<ssize_t>(sizeof(u32Level))) {
            return u32Level;
        }
        QTA_TaskDelay(DRV_PCB_LEVEL_WAIT_MS);
    }
    return 0;
}

template <size_t N>
i32 LetterOf(u32 u32Level, const LevelStep (&astSteps)[N], char cAbove)
{
    for (const LevelStep &step : astSteps) {
        if (u32Level <= step.u32UpTo) {
            return step.cLetter;
        }
    }
    return cAbove;
}

/* Reads the level of /dev/spear-adc<n> and maps it; -1 when the converter is not open. */
template <size_t N>
i32 LevelVariant(u32 u32Device, const char *pszNotOpen, const LevelStep (&astSteps)[N], char cAbove)
{
    int iFd = DRV_AdcSpearFd(u32Device);
    if (iFd <= 0) {
        PCB_LOG(pszNotOpen, iFd);
        return -1;
    }
    return LetterOf(ReadLevel(iFd), astSteps, cAbove);
}

const LevelStep kBoard1[] = {{274, 'H'}, {747, 'G'}, {1092, 'F'}, {1362, 'E'}, {1575, 'D'}, {1739, 'C'}, {1875, 'B'}};
const LevelStep kBoard3[] = {{274, 'A'}, {649, 'B'}, {1104, 'C'}};
const LevelStep kBoard4[] = {{149, 'A'}, {784, 'B'}, {1999, 'C'}};
const LevelStep kBoard6[] = {{289, 'A'}, {781, 'D'}, {1741, 'C'}};
const LevelStep kBoard7[] = {{249, 'A'}, {649, 'B'}, {1149, 'C'}};

#define SPR_ADC7_NOT_OPEN "spr_adc7 not open %d"

i32 PcbRead1(void) { return LevelVariant(7, SPR_ADC7_NOT_OPEN, kBoard1, 'A'); }
i32 PcbRead2(void) { return 'Z'; }
i32 PcbRead3(void) { return LevelVariant(3, "spr_adc3 not open %d", kBoard3, 'D'); }
i32 PcbRead4(void) { return LevelVariant(7, SPR_ADC7_NOT_OPEN, kBoard4, 'D'); }
i32 PcbRead6(void) { return LevelVariant(7, SPR_ADC7_NOT_OPEN, kBoard6, 'B'); }
i32 PcbRead7(void) { return LevelVariant(1, "spr_adc1 not open %d", kBoard7, 'D'); }

/* Two coding levels, one read each: bit 0 when the first is above 800, bit 1 the second. */
i32 PcbRead8(void)
{
    int iFd1 = DRV_AdcSpearFd(1);
    if (iFd1 <= 0) {
        PCB_LOG("ad not open %d", iFd1);
        return -1;
    }
    u32 au32Level[2] = {0, 0};
    int aiFd[2] = {iFd1, DRV_AdcSpearFd(2)};
    for (u32 i = 0; i < 2; ++i) {
        if (BRD_DevRead(aiFd[i], &au32Level[i], sizeof(u32)) != static_cast<ssize_t>(sizeof(u32))) {
            au32Level[i] = 0;
        }
    }
    i32 i32Bits = ((au32Level[0] > 800) ? 1 : 0) | ((au32Level[1] > 800) ? 2 : 0);
    return 'A' + i32Bits;
}

/* Coding inputs u32First and u32First + 1: bit i from input i, up to the first that fails. */
i32 InputBits(u32 u32First)
{
    int iFd = DRV_DiFd();
    if (iFd <= 0) {
        PCB_LOG("Di not open %d", iFd);
        return -1;
    }
    i32 i32Bits = 0;
    for (u32 i = 0; i < 2; ++i) {
        u32 u32Level = 0;
        if (BRD_DevIoctl(iFd, DRV_DIDO_LINE_REQ + u32First + i, &u32Level) != 0) {
            break;
        }
        i32Bits |= static_cast<i32>(u32Level & 1u) << i;
    }
    return 'A' + i32Bits;
}

i32 PcbRead0(void) { return InputBits(0); }
i32 PcbRead9(void) { return InputBits(7); }

i32 PcbRead5(void)
{
    u32 u32Level = 0;
    int iRet = BRD_DevIoctl(DRV_DiFd(), DRV_DIDO_LINE_REQ + 3, &u32Level);
    if (iRet != 0) {
        PCB_LOG("DRV_DiRead err %d", iRet);
        return -1;
    }
    return 'A' + static_cast<i32>(u32Level & 3u);
}

void PcbInitNothing(void) {}

}  // namespace

void DRV_PcbBoardSetup(void)
{
    static i32 (*const apfnRead[DRV_BOARD_NUM])(void) = {
        PcbRead0, PcbRead1, PcbRead2, PcbRead3, PcbRead4, PcbRead5, PcbRead6, PcbRead7, PcbRead8, PcbRead9, PcbRead4,
    };
    g_stDrvOps.PcbInit = PcbInitNothing;
    u32 u32Index = DRV_CurrentBoard()->index;
    if (u32Index < DRV_BOARD_NUM) {
        g_stDrvOps.PcbRead = apfnRead[u32Index];
    }
}

u32 DRV_PcbverInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        PCB_LOG("DRV_PcbverInit err %d", i32Ret);
        return 1;
    }
    PCB_LOG("init pcb");
    g_stDrvOps.PcbInit();
    return 0;
}

i32 DRV_PcbverRead(void) { return g_stDrvOps.PcbRead(); }

const char *DRV_GetBspVersion(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        PCB_LOG("DRV_CfgInit err %d", i32Ret);
        return g_szBspVersion;
    }
    memset(g_szBspVersion, 0, sizeof(g_szBspVersion));
    int iFd = BRD_Open(DRV_BSP_VERS_PATH, O_RDONLY | O_CLOEXEC, 0);
    if (iFd >= 0) {
        ssize_t got = read(iFd, g_szBspVersion, sizeof(g_szBspVersion) - 1);
        if (got < 0) {
            PCB_LOG("read /proc/bsp_vers err %d", static_cast<int>(got));
        }
        close(iFd);
        return g_szBspVersion;
    }
    FILE *pCmd = BRD_Popen("version", "r");
    if (pCmd == nullptr) {
        PCB_LOG("popen version err");
        return g_szBspVersion;
    }
    if (fgets(g_szBspVersion, sizeof(g_szBspVersion), pCmd) == nullptr) {
        PCB_LOG("fgets find err");
        memset(g_szBspVersion, 0, sizeof(g_szBspVersion));
        BRD_Pclose(pCmd);
        return g_szBspVersion;
    }
    BRD_Pclose(pCmd);
    const char *pszV1 = strstr(g_szBspVersion, "v1");
    return (pszV1 != nullptr) ? pszV1 : g_szBspVersion;
}
