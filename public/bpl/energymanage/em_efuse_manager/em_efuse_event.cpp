/*
 * The e-fuse channel evaluator: counters in seconds (+2 per 2 s update), the
 * channel conditions and the two check lists.
 */
#include "em_efuse_event.h"

#include <string.h>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define EM_EF_SRC "../public/bpl/energymanage/em_efuse_manager/em_efuse_event"
#define EM_EF_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_EF_SRC, __LINE__, __VA_ARGS__)

#define EM_EF_U16_MAX 32766u
#define EM_EF_U32_MAX 0x0EFFFFFEu
#define EM_EF_REPEAT_LIMIT 5u
#define EM_EF_DELAY_DEFAULT 60u
#define EM_EF_INVALID 0xFFFFFFFFu
#define EM_EF_STRINGS_MAX 6u

/* Cells of site-wide signals. */
#define EC_BATT_STATE  101u
#define EC_TIME_DIV    102u
#define EC_CURRENT     106u
#define EC_STRINGS     114u
#define EC_CTRL_MODE   115u
#define EC_SYS_VOLT    116u
#define EC_RECT_STATE0 120u
#define EC_RECT_STATE1 121u
#define EC_RECT_STATE2 122u
#define EC_RECT_ABN    123u
#define EC_AC_FAIL     124u
#define EC_FLAG1       125u
#define EC_FLAG2       126u
#define EC_FLAG3       127u
#define EC_BLOCK       128u
#define EC_DELAY       129u
#define EC_ABN_MASK    138u
#define EC_RECT_COUNT  139u
#define EC_RECT_FLAG   140u

/* state, on voltage, enable, disconnect, mode, off time, off voltage, cause */
const EfuseChannelCells EfuseChannelTable[EM_EFUSE_CHANNELS] = {
    {70, 40, 0, 60, 10, 20, 30, 50}, {71, 41, 1, 61, 11, 21, 31, 51}, {72, 42, 2, 62, 12, 22, 32, 52},
    {73, 43, 3, 63, 13, 23, 33, 53}, {74, 44, 4, 64, 14, 24, 34, 54}, {75, 45, 5, 65, 15, 25, 35, 55},
    {76, 46, 6, 66, 16, 26, 36, 56}, {77, 47, 7, 67, 17, 27, 37, 57}, {78, 48, 8, 68, 18, 28, 38, 58},
    {79, 49, 9, 69, 19, 29, 39, 59},
};

namespace {
bool IsValidU32(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0; }

void Grow16(u16 *pu16Cnt)
{
    if (*pu16Cnt <= EM_EF_U16_MAX) {
        *pu16Cnt = static_cast<u16>(*pu16Cnt + 2);
    }
}
}  // namespace

void CEMEfuseEvent::Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    m_pu32Cells = pu32Cells;
    m_pSignals = pSignals;
    m_pDevice = pDevice;
    m_u16BlockWord = 0;
    m_u16WordA = 0;
    m_u32WordB = 0;
    m_u16DischargeCnt = 0;
    m_u32OnBattCnt = 0;
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        m_au16Decision[i] = EFUSE_CAUSE_NONE;
        m_au16Cause[i] = EFUSE_CAUSE_INITIAL;
        m_au16ReconCnt[i] = 0;
        m_au16LowVoltCnt[i] = 0;
        m_au16OffCondCnt[i] = 0;
        m_au8OffReason[i] = 0;
        m_au8OffValue[i] = 0xFF;
        m_au8OffCount[i] = 0;
        m_au8ModeFlag[i] = 0xFF;
        m_au8LossCnt[i] = 0;
    }
    m_u32PrevCtrlMode = 0;
    memset(m_au32PrevB, 0, sizeof(m_au32PrevB));
    m_u32OffCntA = 0;
    memset(m_au16SetCnt, 0, sizeof(m_au16SetCnt));
    memset(m_au16ClrCnt, 0, sizeof(m_au16ClrCnt));
}

bool CEMEfuseEvent::CellFloat(u8 u8Index, float *pfValue) const
{
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[u8Index]) == 0) {
        return false;
    }
    memcpy(pfValue, &m_pu32Cells[u8Index], sizeof(float));
    return true;
}

void CEMEfuseEvent::SetSignal(u8 u8Index, u32 u32Value)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(m_pDevice, u8Index, &u32Value);
    }
}

void CEMEfuseEvent::StatusWordA()
{
    /* previous value, fall flag and on-time are fresh in every call */
    u32 u32Prev = 0;
    u32 u32Fall = 0;
    u32 u32OnTime = 0;
    EmPublic_TrackOnState(&u32Prev, &m_u16WordA, &m_u32OffCntA, &u32Fall, &u32OnTime, Cell(EC_AC_FAIL));
    EmPublic_UpdateFlagBit2(&m_au16SetCnt[0], &m_au16ClrCnt[0], &m_u16WordA, Cell(EC_FLAG1), 1);
    EmPublic_UpdateFlagBit2(&m_au16SetCnt[1], &m_au16ClrCnt[1], &m_u16WordA, Cell(EC_FLAG2), 2);
    EmPublic_UpdateFlag08(&m_au16SetCnt[2], &m_au16ClrCnt[2], &m_u16WordA, Cell(EC_FLAG3));
}

void CEMEfuseEvent::StatusWordB()
{
    EmPublic_UpdateFlag19(&m_au32PrevB[0], &m_u32WordB, Cell(EC_RECT_STATE0));
    EmPublic_UpdateFlag800(&m_au32PrevB[1], &m_u32WordB, Cell(EC_RECT_ABN));
    EmPublic_UpdateFlag700(&m_au32PrevB[2], &m_u32WordB, Cell(EC_RECT_STATE2));
    EmPublic_UpdateFlagE0(&m_au32PrevB[3], &m_u32WordB, Cell(EC_RECT_STATE1));
}

void CEMEfuseEvent::ModeChangeFlags()
{
    const u32 u32Now = Cell(EC_CTRL_MODE);
    u8 u8Flag = 0xFF;
    if (m_u32PrevCtrlMode == 0 && u32Now == 1) {
        u8Flag = 0;
    } else if (m_u32PrevCtrlMode == 1 && u32Now == 0) {
        u8Flag = 1;
    }
    if (u8Flag != 0xFF) {
        memset(m_au8ModeFlag, u8Flag, sizeof(m_au8ModeFlag));
    }
    m_u32PrevCtrlMode = u32Now;
}

u8 CEMEfuseEvent::GetBatteryReason() const
{
    if (Cell(EC_BATT_STATE) != 0) {
        return 0;
    }
    u32 u32Count = Cell(EC_RECT_COUNT);
    if (IsValidU32(u32Count) && Cell(EC_RECT_FLAG) != 0) {
        u32Count += 2;
    }
    const u32 u32Flag = m_u16DischargeCnt > 10 ? 1u : 0u;
    u8 u8Reason = 0;
    EmPublic_GetStatusReason(u32Count, u32Flag, m_u32WordB, m_u16WordA, &u8Reason);
    return u8Reason;
}

void CEMEfuseEvent::Discharge()
{
    u32 u32N = Cell(EC_STRINGS);
    if (!IsValidU32(u32N)) {
        u32N = 1;
    }
    /* only six string currents are subscribed */
    if (u32N > EM_EF_STRINGS_MAX) {
        u32N = EM_EF_STRINGS_MAX;
    }
    bool bValid = false;
    float fTotal = 0.0f;
    for (u32 i = 0; i < u32N; ++i) {
        float fI;
        if (CellFloat(static_cast<u8>(EC_CURRENT + i), &fI)) {
            EmPublic_StatExtreme(2, fI, &fTotal);
            bValid = true;
        }
    }
    if (Cell(EC_BATT_STATE) == 0 && Cell(EC_CTRL_MODE) != 1 && bValid && fTotal <= -1.9501f) {
        Grow16(&m_u16DischargeCnt);
    } else {
        m_u16DischargeCnt = 0;
    }
}

void CEMEfuseEvent::Disconnect(u16 u16Channel)
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    const u32 u32Want = (Cell(c.u8State) == EFUSE_OFF) ? 1u : 0u;
    if (Cell(c.u8Disconnect) != u32Want) {
        SetSignal(c.u8Disconnect, u32Want);
    }
}

void CEMEfuseEvent::LowVoltage(u16 u16Channel)
{
    float fV;
    float fT;
    if (!CellFloat(EC_SYS_VOLT, &fV) || !CellFloat(EfuseChannelTable[u16Channel].u8OffVoltage, &fT)) {
        return;
    }
    if (fV <= fT + 0.0499f && Cell(EC_BATT_STATE) == 0) {
        Grow16(&m_au16LowVoltCnt[u16Channel]);
    } else if (fV > fT + 0.2f) {
        m_au16LowVoltCnt[u16Channel] = 0;
    }
}

bool CEMEfuseEvent::VoltageCond(u16 u16Channel)
{
    if (m_au16LowVoltCnt[u16Channel] > 30) {
        m_au16Cause[u16Channel] = EFUSE_CAUSE_VOLTAGE;
        return true;
    }
    return false;
}

bool CEMEfuseEvent::TimeCond(u16 u16Channel)
{
    const u32 u32Time = Cell(EfuseChannelTable[u16Channel].u8OffTime);
    u32 u32Div = Cell(EC_TIME_DIV);
    if (!IsValidU32(u32Div) || u32Div == 0) {
        u32Div = 1;
    }
    if (!IsValidU32(u32Time)) {
        return false;
    }
    /* 64 bits: minutes x 60 must not wrap */
    const u64 u64Limit = static_cast<u64>(u32Time) * 60u / u32Div;
    if (u64Limit >= EM_EF_INVALID || m_u32OnBattCnt < u64Limit) {
        return false;
    }
    m_au16Cause[u16Channel] = EFUSE_CAUSE_TIME;
    return true;
}

u16 CEMEfuseEvent::ModeCondition(u16 u16Channel)
{
    u32 u32Mode = Cell(EfuseChannelTable[u16Channel].u8Mode);
    if (!IsValidU32(u32Mode)) {
        u32Mode = 15;
    }
    if (u32Mode == 0) {
        return VoltageCond(u16Channel) ? 0 : 15;
    }
    if (u32Mode == 1) {
        return TimeCond(u16Channel) ? 1 : (VoltageCond(u16Channel) ? 0 : 15);
    }
    return 15;
}

bool CEMEfuseEvent::VoltageBack(u16 u16Channel) const
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    float fV;
    float fR;
    if (!CellFloat(EC_SYS_VOLT, &fV) || !CellFloat(c.u8OnVoltage, &fR)) {
        return false;
    }
    if (m_au8OffValue[u16Channel] == 1 && Cell(c.u8Mode) == 1) {
        return false;
    }
    return fV >= fR - 0.0499f;
}

bool CEMEfuseEvent::Blocked() const
{
    const u32 u32Mask = Cell(EC_ABN_MASK);
    return (m_u16BlockWord & 0x80u) != 0 || (IsValidU32(u32Mask) && (u32Mask & 0xFu) != 0);
}

void CEMEfuseEvent::WriteCause(u16 u16Channel)
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    const u16 u16Code = m_au16Decision[u16Channel];
    if (Cell(c.u8Cause) != u16Code && u16Code != EFUSE_CAUSE_INITIAL) {
        SetSignal(c.u8Cause, u16Code);
    }
}

void CEMEfuseEvent::SwitchOffCondition(u16 u16Channel)
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    if (Cell(c.u8State) == EFUSE_OFF) {
        m_au16OffCondCnt[u16Channel] = 0;
        return;
    }
    const u8 u8Reason = GetBatteryReason();
    const bool bAllowed =
        u8Reason == 1 || ((u8Reason == 2 || u8Reason == 3) && m_au8OffCount[u16Channel] < EM_EF_REPEAT_LIMIT);
    const u16 u16Mode = ModeCondition(u16Channel);
    if (u16Mode != 15 && Cell(c.u8Enable) == 1 && bAllowed && !Blocked()) {
        m_au16Decision[u16Channel] = m_au16Cause[u16Channel];
        if (m_au16OffCondCnt[u16Channel] <= EM_EF_U16_MAX) {
            m_au16OffCondCnt[u16Channel] = static_cast<u16>(m_au16OffCondCnt[u16Channel] + 2);
            m_au8LossCnt[u16Channel] = 0;
        }
    } else {
        ++m_au8LossCnt[u16Channel];
        if (m_au8LossCnt[u16Channel] > 2) {
            m_au8LossCnt[u16Channel] = 0;
            m_au16OffCondCnt[u16Channel] = 0;
            m_au16Decision[u16Channel] = EFUSE_CAUSE_NONE;
        }
    }
    if (m_au16OffCondCnt[u16Channel] >= 2) {
        if (m_au16OffCondCnt[u16Channel] % 100 == 2) {
            EM_EF_LOG("EF[%d]", u16Channel);
        }
        WriteCause(u16Channel);
    } else if (m_au16OffCondCnt[u16Channel] == 0) {
        WriteCause(u16Channel);
    }
}

void CEMEfuseEvent::ReconnectCondition(u16 u16Channel)
{
    if (Cell(EfuseChannelTable[u16Channel].u8State) != EFUSE_OFF) {
        m_au16ReconCnt[u16Channel] = 0;
        return;
    }
    bool bHolds = false;
    switch (m_au8OffReason[u16Channel]) {
    case 1:
        bHolds = (m_u16WordA & 0x1u) == 0 || VoltageBack(u16Channel);
        break;
    case 2:
        bHolds = (m_u16WordA & 0x8u) == 0 || VoltageBack(u16Channel);
        break;
    case 3:
        /* an invalid count counts as a rectifier supply */
        bHolds = VoltageBack(u16Channel) || Cell(EC_RECT_COUNT) != 0;
        break;
    default:
        break;
    }
    if (bHolds) {
        Grow16(&m_au16ReconCnt[u16Channel]);
    } else {
        m_au16ReconCnt[u16Channel] = 0;
    }
}

void CEMEfuseEvent::UpdateAuto()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    StatusWordA();
    StatusWordB();
    ModeChangeFlags();
    EmPublic_SetFlag80ByValue(&m_u16BlockWord, Cell(EC_BLOCK));
    if (GetBatteryReason() != 0) {
        if (m_u32OnBattCnt <= EM_EF_U32_MAX) {
            m_u32OnBattCnt += 2;
        }
    } else {
        m_u32OnBattCnt = 0;
    }
    Discharge();
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        Disconnect(i);
        LowVoltage(i);
        SwitchOffCondition(i);
        if (EmPublic_IsStatusNormal(m_u16WordA, m_u32WordB) == 1) {
            m_au8OffCount[i] = 0;
        }
        ReconnectCondition(i);
    }
}

void CEMEfuseEvent::UpdateManual()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    ModeChangeFlags();
    StatusWordA();
    StatusWordB();
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        m_au16OffCondCnt[i] = 0;
        m_au16Decision[i] = EFUSE_CAUSE_NONE;
        m_pu32Cells[EfuseChannelTable[i].u8State] = EFUSE_ON;
    }
    Discharge();
}

void CEMEfuseEvent::SwitchedOn(u16 u16Channel)
{
    m_au16Decision[u16Channel] = EFUSE_CAUSE_NONE;
    m_au8OffValue[u16Channel] = 15;
    m_au8OffReason[u16Channel] = 0;
}

u16 CEMEfuseEvent::CheckSwitchOn(u16 u16Channel)
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    const bool bLeaveManual = m_au8ModeFlag[u16Channel] == 1;
    m_au8ModeFlag[u16Channel] = 0xFF;
    if (bLeaveManual) {
        SwitchedOn(u16Channel);
        return EFUSE_EV_LEAVE_MANUAL;
    }
    if (Cell(c.u8State) != EFUSE_OFF) {
        return EFUSE_EV_NONE;
    }
    const u8 u8Reason = m_au8OffReason[u16Channel];
    const bool bForced = (Cell(c.u8Enable) == 0 && u8Reason >= 1 && u8Reason <= 3) || Blocked();
    if (m_au16ReconCnt[u16Channel] > 60 || bForced) {
        SwitchedOn(u16Channel);
        return EFUSE_EV_AUTO_ON;
    }
    return EFUSE_EV_NONE;
}

bool CEMEfuseEvent::SwitchOffFires(u16 u16Channel, u16 u16Mode)
{
    u32 u32Delay = Cell(EC_DELAY);
    if (!IsValidU32(u32Delay)) {
        u32Delay = EM_EF_DELAY_DEFAULT;
    }
    if (m_au16OffCondCnt[u16Channel] > u32Delay && ModeCondition(u16Channel) == u16Mode) {
        m_au8OffValue[u16Channel] = static_cast<u8>(u16Mode);
        m_au8OffReason[u16Channel] = GetBatteryReason();
        return true;
    }
    return false;
}

u16 CEMEfuseEvent::CheckSwitchOff(u16 u16Channel)
{
    if (Cell(EfuseChannelTable[u16Channel].u8State) != EFUSE_ON) {
        return EFUSE_EV_NONE;
    }
    u16 u16Event = EFUSE_EV_NONE;
    if (SwitchOffFires(u16Channel, 1)) {
        u16Event = EFUSE_EV_TIME;
    } else if (SwitchOffFires(u16Channel, 0)) {
        u16Event = EFUSE_EV_VOLTAGE;
    }
    if (u16Event != EFUSE_EV_NONE) {
        const u8 u8Reason = m_au8OffReason[u16Channel];
        if (u8Reason == 2 || u8Reason == 3) {
            if (m_au8OffCount[u16Channel] < EM_EF_REPEAT_LIMIT) {
                ++m_au8OffCount[u16Channel];
            }
        } else {
            m_au8OffCount[u16Channel] = 0;
        }
    }
    return u16Event;
}

void CEMEfuseEvent::ClearSwitchOffCounters() { memset(m_au16OffCondCnt, 0, sizeof(m_au16OffCondCnt)); }
