/*
 * The LVD event evaluator: counters in seconds (+2 per 2 s update), the
 * route conditions and the three check lists.
 */
#include "em_lvd_event.h"

#include <string.h>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define EM_LVD_SRC "../public/bpl/energymanage/em_loads_manager/em_lvd_event"
#define EM_LVD_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_LVD_SRC, __LINE__, __VA_ARGS__)

#define EM_LVD_U16_MAX 32766u
#define EM_LVD_U32_MAX 0x0EFFFFFEu
#define EM_LVD_REPEAT_LIMIT 5u
#define EM_LVD_DELAY_DEFAULT 60u
#define EM_LVD_INVALID 0xFFFFFFFFu

/* Cells of site-wide signals. */
#define LC_BATT_STATE   1u
#define LC_TIME_DIV     2u
#define LC_COEFF        11u
#define LC_RATED        25u
#define LC_CURRENT      33u
#define LC_REMAIN       41u
#define LC_STRINGS      49u
#define LC_CTRL_MODE    50u
#define LC_SYS_VOLT     52u
#define LC_RECT_STATE0  59u
#define LC_RECT_STATE1  60u
#define LC_RECT_STATE2  61u
#define LC_RECT_ABN     62u
#define LC_AC_FAIL      63u
#define LC_FLAG1        64u
#define LC_FLAG2        65u
#define LC_FLAG3        66u
#define LC_BLOCK        67u
#define LC_DELAY        68u
#define LC_ABN_MASK     76u
#define LC_RECT_COUNT   77u
#define LC_RECT_FLAG    78u

const LvdRouteCells LvdRouteTable[EM_LVD_ROUTES] = {
    {5, 51, 6, 56, 57, 58, 7, 8, 10, 9, 13, 79},
    {18, 15, 14, 16, 17, 22, 19, 20, 21, 24, 23, 80},
};

namespace {
/* Tracker state shared by every evaluator of the process. */
struct LvdShared {
    u32 u32PrevCtrlMode = 0;
    u32 u32OffCnt = 0;
    u16 au16SetCnt[3] = {};
    u16 au16ClrCnt[3] = {};
    u32 au32PrevB[4] = {};
};
LvdShared g_stShared;

bool IsValidU32(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0; }

void Grow16(u16 *pu16Cnt)
{
    if (*pu16Cnt <= EM_LVD_U16_MAX) {
        *pu16Cnt = static_cast<u16>(*pu16Cnt + 2);
    }
}

void Grow32(u32 *pu32Cnt)
{
    if (*pu32Cnt <= EM_LVD_U32_MAX) {
        *pu32Cnt += 2;
    }
}
}  // namespace

void EmLvd_ResetShared(void) { g_stShared = LvdShared(); }

void CEMLvdEvent::Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    m_pu32Cells = pu32Cells;
    m_pSignals = pSignals;
    m_pDevice = pDevice;
    m_u16BlockWord = 0;
    m_u16WordA = 0;
    m_u32WordB = 0;
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        m_au16Decision[r] = LVD_CAUSE_NONE;
        m_au16Cause[r] = LVD_CAUSE_INITIAL;
        m_au8Manual[r] = 0xFF;
        m_au16ReconCnt[r] = 0;
        m_au32OnBattCnt[r] = 0;
        m_au16LowVoltCnt[r] = 0;
        m_au16DiscCondCnt[r] = 0;
        m_au8DiscReason[r] = 0;
        m_au8DiscValue[r] = 0xFF;
        m_au8DiscCount[r] = 0;
        m_au8ModeFlag[r] = 0xFF;
        m_au32PrevControl[r] = EM_LVD_INVALID;
        m_au8LossCnt[r] = 0;
    }
    m_u32StringMask = 0;
    m_u8StringCount = 0;
    m_u16DischargeCnt = 0;
}

bool CEMLvdEvent::CellFloat(u8 u8Index, float *pfValue) const
{
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[u8Index]) == 0) {
        return false;
    }
    memcpy(pfValue, &m_pu32Cells[u8Index], sizeof(float));
    return true;
}

void CEMLvdEvent::SetSignal(u8 u8Index, u32 u32Value)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(m_pDevice, u8Index, &u32Value);
    }
}

void CEMLvdEvent::ValidStrings()
{
    m_u32StringMask = 0;
    m_u8StringCount = 0;
    for (u8 i = 0; i < 8; ++i) {
        float fRated;
        if (CellFloat(static_cast<u8>(LC_RATED + i), &fRated)) {
            m_u32StringMask |= 1u << i;
            ++m_u8StringCount;
        }
    }
}

void CEMLvdEvent::StatusWords()
{
    u32 u32Prev = 0;
    u32 u32Fall = 0;
    u32 u32OnTime = 0;
    EmPublic_TrackOnState(&u32Prev, &m_u16WordA, &g_stShared.u32OffCnt, &u32Fall, &u32OnTime, Cell(LC_AC_FAIL));
    EmPublic_UpdateFlagBit2(&g_stShared.au16SetCnt[0], &g_stShared.au16ClrCnt[0], &m_u16WordA, Cell(LC_FLAG1), 1);
    EmPublic_UpdateFlagBit2(&g_stShared.au16SetCnt[1], &g_stShared.au16ClrCnt[1], &m_u16WordA, Cell(LC_FLAG2), 2);
    EmPublic_UpdateFlag08(&g_stShared.au16SetCnt[2], &g_stShared.au16ClrCnt[2], &m_u16WordA, Cell(LC_FLAG3));
    EmPublic_UpdateFlag19(&g_stShared.au32PrevB[0], &m_u32WordB, Cell(LC_RECT_STATE0));
    EmPublic_UpdateFlag800(&g_stShared.au32PrevB[1], &m_u32WordB, Cell(LC_RECT_ABN));
    EmPublic_UpdateFlag700(&g_stShared.au32PrevB[2], &m_u32WordB, Cell(LC_RECT_STATE2));
    EmPublic_UpdateFlagE0(&g_stShared.au32PrevB[3], &m_u32WordB, Cell(LC_RECT_STATE1));
}

void CEMLvdEvent::Indication(u16 u16Route)
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    if (Cell(c.u8State) == LVD_DISCONNECTED) {
        if (Cell(c.u8Indication) != 1) {
            SetSignal(c.u8Indication, 1);
        }
        if (Cell(c.u8Warning) != 0) {
            SetSignal(c.u8Warning, 0);
        }
    } else if (Cell(c.u8Indication) != 0) {
        SetSignal(c.u8Indication, 0);
    }
}

void CEMLvdEvent::ControlEdge(u16 u16Route)
{
    const u32 u32Now = Cell(LvdRouteTable[u16Route].u8Control);
    if (m_au32PrevControl[u16Route] == 1 && u32Now == 0) {
        m_au8Manual[u16Route] = 0;
    } else if (m_au32PrevControl[u16Route] == 0 && u32Now == 1) {
        m_au8Manual[u16Route] = 1;
    }
    m_au32PrevControl[u16Route] = u32Now;
}

void CEMLvdEvent::LowVoltage(u16 u16Route)
{
    float fV;
    float fT;
    if (!CellFloat(LC_SYS_VOLT, &fV) || !CellFloat(LvdRouteTable[u16Route].u8Voltage, &fT)) {
        return;
    }
    if (fV <= fT + 0.0499f && Cell(LC_BATT_STATE) == 0) {
        Grow16(&m_au16LowVoltCnt[u16Route]);
    } else if (fV > fT + 0.2f) {
        m_au16LowVoltCnt[u16Route] = 0;
    }
}

u8 CEMLvdEvent::GetBatteryReason() const
{
    if (Cell(LC_BATT_STATE) != 0) {
        return 0;
    }
    u32 u32Count = Cell(LC_RECT_COUNT);
    if (IsValidU32(u32Count) && Cell(LC_RECT_FLAG) != 0) {
        u32Count += 2;
    } else if (!IsValidU32(u32Count)) {
        /* an invalid count counts as a rectifier supply */
        u32Count = EM_LVD_INVALID;
    }
    const u32 u32Flag = m_u16DischargeCnt > 10 ? 1u : 0u;
    u8 u8Reason = 0;
    EmPublic_GetStatusReason(u32Count, u32Flag, m_u32WordB, m_u16WordA, &u8Reason);
    return u8Reason;
}

void CEMLvdEvent::Discharge()
{
    u32 u32N = Cell(LC_STRINGS);
    if (!IsValidU32(u32N)) {
        u32N = 1;
    }
    if (u32N > 8) {
        u32N = 8;
    }
    bool bValid = false;
    float fTotal = 0.0f;
    for (u32 i = 0; i < u32N; ++i) {
        float fI;
        if (CellFloat(static_cast<u8>(LC_CURRENT + i), &fI)) {
            EmPublic_StatExtreme(2, fI, &fTotal);
            bValid = true;
        }
    }
    if (Cell(LC_BATT_STATE) == 0 && Cell(LC_CTRL_MODE) != 1 && bValid && fTotal <= -1.9501f) {
        Grow16(&m_u16DischargeCnt);
    } else {
        m_u16DischargeCnt = 0;
    }
}

bool CEMLvdEvent::VoltageCond(u16 u16Route)
{
    if (m_au16LowVoltCnt[u16Route] > 30) {
        m_au16Cause[u16Route] = LVD_CAUSE_VOLTAGE;
        return true;
    }
    return false;
}

bool CEMLvdEvent::TimeCond(u16 u16Route)
{
    const u32 u32Time = Cell(LvdRouteTable[u16Route].u8Time);
    u32 u32Div = Cell(LC_TIME_DIV);
    if (!IsValidU32(u32Div) || u32Div == 0) {
        u32Div = 1;
    }
    if (!IsValidU32(u32Time)) {
        return false;
    }
    /* 64 bits: time x 60 must not wrap */
    const u64 u64Limit = static_cast<u64>(u32Time) * 60u / u32Div;
    if (u64Limit >= EM_LVD_INVALID || m_au32OnBattCnt[u16Route] < u64Limit) {
        return false;
    }
    m_au16Cause[u16Route] = LVD_CAUSE_TIME;
    return true;
}

bool CEMLvdEvent::StringCheck(u16 u16Route) const
{
    float fCap;
    if (!CellFloat(LvdRouteTable[u16Route].u8Capacity, &fCap)) {
        return false;
    }
    float fK;
    if (!CellFloat(LC_COEFF, &fK)) {
        fK = 0.05f;
    }
    if (Cell(LC_BATT_STATE) != 0) {
        return false;
    }
    for (u8 i = 0; i < 8; ++i) {
        float fI;
        float fCr;
        float fQ;
        if ((m_u32StringMask & (1u << i)) == 0 || !CellFloat(static_cast<u8>(LC_CURRENT + i), &fI) ||
            !CellFloat(static_cast<u8>(LC_RATED + i), &fCr) || !CellFloat(static_cast<u8>(LC_REMAIN + i), &fQ)) {
            continue;
        }
        const float fRate = -fK * fCr;
        const float fX = fRate < -5.0f ? fRate : -5.0f;
        if (fI >= fX - 0.0499f && fI <= -1.9501f && fRate <= -1.9501f && fQ <= fCap + 0.499f) {
            return true;
        }
    }
    return false;
}

bool CEMLvdEvent::CapacityCond(u16 u16Route)
{
    float fV;
    float fR;
    if (!CellFloat(LC_SYS_VOLT, &fV) || !CellFloat(LvdRouteTable[u16Route].u8ReconnectVolt, &fR) ||
        !StringCheck(u16Route) || !(fV <= (fR - 2.0f) + 0.0499f)) {
        return false;
    }
    m_au16Cause[u16Route] = LVD_CAUSE_CAPACITY;
    return true;
}

u16 CEMLvdEvent::ModeCondition(u16 u16Route)
{
    u32 u32Mode = Cell(LvdRouteTable[u16Route].u8Mode);
    if (!IsValidU32(u32Mode)) {
        u32Mode = 15;
    }
    if (u32Mode == 0) {
        return VoltageCond(u16Route) ? 0 : 15;
    }
    if (u32Mode == 1) {
        return TimeCond(u16Route) ? 1 : (VoltageCond(u16Route) ? 0 : 15);
    }
    if (u32Mode == 2) {
        return CapacityCond(u16Route) ? 2 : (VoltageCond(u16Route) ? 0 : 15);
    }
    return 15;
}

bool CEMLvdEvent::VoltageBack(u16 u16Route) const
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    float fV;
    float fR;
    if (!CellFloat(LC_SYS_VOLT, &fV) || !CellFloat(c.u8ReconnectVolt, &fR)) {
        return false;
    }
    if (m_au8DiscValue[u16Route] == 1 && Cell(c.u8Mode) == 1) {
        return false;
    }
    return fV >= fR - 0.0499f;
}

void CEMLvdEvent::WriteCause(u16 u16Route)
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    const u16 u16Code = m_au16Decision[u16Route];
    if (Cell(c.u8Cause) != u16Code && u16Code != LVD_CAUSE_INITIAL) {
        SetSignal(c.u8Cause, u16Code);
    }
}

void CEMLvdEvent::DisconnectCondition(u16 u16Route)
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    if (Cell(c.u8State) == LVD_DISCONNECTED) {
        m_au16DiscCondCnt[u16Route] = 0;
        return;
    }
    const u32 u32Enable = Cell(c.u8Enable);
    u32 u32Permission = Cell(c.u8Permission);
    if (!IsValidU32(u32Permission)) {
        u32Permission = 1;
    }
    const u32 u32Mask = Cell(LC_ABN_MASK);
    const bool bBlocked = (m_u16BlockWord & 0x80u) != 0 || (IsValidU32(u32Mask) && (u32Mask & 0xFu) != 0);
    const u8 u8Reason = GetBatteryReason();
    const bool bAllowed =
        u8Reason == 1 || ((u8Reason == 2 || u8Reason == 3) && m_au8DiscCount[u16Route] < EM_LVD_REPEAT_LIMIT);
    const u16 u16Mode = ModeCondition(u16Route);
    if (u16Mode != 15 && u32Enable == 1 && u32Permission == 1 && bAllowed && !bBlocked) {
        m_au16Decision[u16Route] = m_au16Cause[u16Route];
        if (m_au16DiscCondCnt[u16Route] <= EM_LVD_U16_MAX) {
            m_au16DiscCondCnt[u16Route] = static_cast<u16>(m_au16DiscCondCnt[u16Route] + 2);
            m_au8LossCnt[u16Route] = 0;
        }
    } else {
        ++m_au8LossCnt[u16Route];
        if (m_au8LossCnt[u16Route] > 2) {
            m_au8LossCnt[u16Route] = 0;
            m_au16DiscCondCnt[u16Route] = 0;
            m_au16Decision[u16Route] = LVD_CAUSE_NONE;
        }
    }
    if (m_au16DiscCondCnt[u16Route] >= 2) {
        SetSignal(c.u8Warning, 1);
        if (m_au16DiscCondCnt[u16Route] % 100 == 2) {
            EM_LVD_LOG("L[%d] WSD", u16Route);
        }
        WriteCause(u16Route);
    } else if (m_au16DiscCondCnt[u16Route] == 0) {
        SetSignal(c.u8Warning, 0);
        WriteCause(u16Route);
    }
}

void CEMLvdEvent::ReconnectCondition(u16 u16Route)
{
    if (Cell(LvdRouteTable[u16Route].u8State) != LVD_DISCONNECTED) {
        m_au16ReconCnt[u16Route] = 0;
        return;
    }
    bool bHolds = false;
    switch (m_au8DiscReason[u16Route]) {
    case 1:
        bHolds = (m_u16WordA & 0x1u) == 0 || VoltageBack(u16Route);
        break;
    case 2:
        bHolds = (m_u16WordA & 0x8u) == 0 || VoltageBack(u16Route);
        break;
    case 3:
        bHolds = VoltageBack(u16Route) || Cell(LC_RECT_COUNT) != 0;
        break;
    default:
        break;
    }
    if (bHolds) {
        Grow16(&m_au16ReconCnt[u16Route]);
    } else {
        m_au16ReconCnt[u16Route] = 0;
    }
}

void CEMLvdEvent::OnBattery(u16 u16Route)
{
    if (Cell(LvdRouteTable[u16Route].u8State) == LVD_DISCONNECTED) {
        m_au32OnBattCnt[u16Route] = 0;
    } else if (GetBatteryReason() != 0) {
        Grow32(&m_au32OnBattCnt[u16Route]);
    } else {
        m_au32OnBattCnt[u16Route] = 0;
    }
}

void CEMLvdEvent::ModeChangeFlags()
{
    const u32 u32Now = Cell(LC_CTRL_MODE);
    if (g_stShared.u32PrevCtrlMode == 0 && u32Now == 1) {
        m_au8ModeFlag[0] = m_au8ModeFlag[1] = 0;
    } else if (g_stShared.u32PrevCtrlMode == 1 && u32Now == 0) {
        m_au8ModeFlag[0] = m_au8ModeFlag[1] = 1;
    }
    g_stShared.u32PrevCtrlMode = u32Now;
}

void CEMLvdEvent::UpdateAuto()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    ValidStrings();
    StatusWords();
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        Indication(r);
        ControlEdge(r);
        LowVoltage(r);
        DisconnectCondition(r);
        if (EmPublic_IsStatusNormal(m_u16WordA, m_u32WordB) == 1) {
            m_au8DiscCount[r] = 0;
        }
        ReconnectCondition(r);
        OnBattery(r);
    }
    ModeChangeFlags();
    EmPublic_SetFlag80ByValue(&m_u16BlockWord, Cell(LC_BLOCK));
    Discharge();
}

void CEMLvdEvent::UpdateManual()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    ValidStrings();
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        ControlEdge(r);
        Indication(r);
    }
    ModeChangeFlags();
    StatusWords();
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        if (Cell(LvdRouteTable[r].u8Warning) != 0) {
            SetSignal(LvdRouteTable[r].u8Warning, 0);
        }
    }
    Discharge();
}

u16 CEMLvdEvent::CheckReconnect(u16 u16Route)
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    const bool bLeaveManual = m_au8ModeFlag[u16Route] == 1;
    m_au8ModeFlag[u16Route] = 0xFF;
    if (bLeaveManual) {
        m_au16Decision[u16Route] = LVD_CAUSE_NONE;
        return LVD_EV_LEAVE_MANUAL;
    }
    if (Cell(c.u8State) != LVD_DISCONNECTED) {
        return LVD_EV_NONE;
    }
    const u8 u8Reason = m_au8DiscReason[u16Route];
    const u32 u32Mask = Cell(LC_ABN_MASK);
    const bool bForced = (Cell(c.u8Enable) == 0 && u8Reason >= 1 && u8Reason <= 3) ||
                         (m_u16BlockWord & 0x80u) != 0 || (IsValidU32(u32Mask) && (u32Mask & 0xFu) != 0);
    if (m_au16ReconCnt[u16Route] > 60 || bForced || u8Reason == 4) {
        m_au16Decision[u16Route] = LVD_CAUSE_NONE;
        m_au8DiscValue[u16Route] = 15;
        m_au8DiscReason[u16Route] = 0;
        return LVD_EV_AUTO_ON;
    }
    return LVD_EV_NONE;
}

bool CEMLvdEvent::DisconnectFires(u16 u16Route, u16 u16Mode)
{
    u32 u32Delay = Cell(LC_DELAY);
    if (!IsValidU32(u32Delay)) {
        u32Delay = EM_LVD_DELAY_DEFAULT;
    }
    if (m_au16DiscCondCnt[u16Route] > u32Delay && ModeCondition(u16Route) == u16Mode) {
        m_au8DiscValue[u16Route] = static_cast<u8>(u16Mode);
        m_au8DiscReason[u16Route] = GetBatteryReason();
        return true;
    }
    return false;
}

u16 CEMLvdEvent::CheckDisconnect(u16 u16Route)
{
    if (Cell(LvdRouteTable[u16Route].u8State) != LVD_CONNECTED) {
        return LVD_EV_NONE;
    }
    u16 u16Event = LVD_EV_NONE;
    if (DisconnectFires(u16Route, 1)) {
        u16Event = LVD_EV_TIME;
    } else if (DisconnectFires(u16Route, 2)) {
        u16Event = LVD_EV_CAPACITY;
    } else if (DisconnectFires(u16Route, 0)) {
        u16Event = LVD_EV_VOLTAGE;
    }
    if (u16Event != LVD_EV_NONE) {
        const u8 u8Reason = m_au8DiscReason[u16Route];
        if (u8Reason == 2 || u8Reason == 3) {
            if (m_au8DiscCount[u16Route] < EM_LVD_REPEAT_LIMIT) {
                ++m_au8DiscCount[u16Route];
            }
        } else {
            m_au8DiscCount[u16Route] = 0;
        }
    }
    return u16Event;
}

u16 CEMLvdEvent::CheckManual(u16 u16Route)
{
    const u32 u32State = Cell(LvdRouteTable[u16Route].u8State);
    const bool bManual = Cell(LC_CTRL_MODE) == 1;
    if (u32State == LVD_CONNECTED && bManual && m_au8Manual[u16Route] == 0) {
        m_au8DiscReason[u16Route] = 4;
        m_au16Decision[u16Route] = LVD_CAUSE_MANUAL;
        return LVD_EV_MANUAL_OFF;
    }
    if (u32State == LVD_DISCONNECTED) {
        const bool bFire = bManual && m_au8Manual[u16Route] == 1;
        m_au8Manual[u16Route] = 15;
        if (bFire) {
            m_au16Decision[u16Route] = LVD_CAUSE_NONE;
            return LVD_EV_MANUAL_ON;
        }
    }
    return LVD_EV_NONE;
}

u16 CEMLvdEvent::GetDecisionCode(u16 u16Route) const { return m_au16Decision[u16Route]; }

void CEMLvdEvent::ClearDisconnectCounters()
{
    m_au16DiscCondCnt[0] = 0;
    m_au16DiscCondCnt[1] = 0;
}
