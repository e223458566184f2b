/*
 * The shared load-evaluator rules: counters in seconds (+2 per 2 s update),
 * the site's status words and battery reason, a line's conditions and the
 * common part of the check lists.
 */
#include "em_load_event.h"

#include <string.h>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_public.h"

#define EM_LOAD_U16_MAX 32766u
#define EM_LOAD_U32_MAX 0x0EFFFFFEu
#define EM_LOAD_REPEAT_LIMIT 5u
#define EM_LOAD_DELAY_DEFAULT 60u
#define EM_LOAD_INVALID 0xFFFFFFFFu
/* A reconnect condition held this long (s) switches the line on. */
#define EM_LOAD_RECONNECT_AFTER 60u

CEMLoadEvent::CEMLoadEvent(const EmLoadSiteCells &stSite, EmLoadLine *pstLines, u16 u16Lines,
                           EmLoadTrackers *pstShared)
    : m_stSite(stSite), m_pstLines(pstLines), m_u16Lines(u16Lines), m_pstShared(pstShared)
{
}

u16 CEMLoadEvent::CapacityMode(u16 u16Line)
{
    (void)u16Line;
    return EM_LOAD_MODE_NONE;
}

bool CEMLoadEvent::IsValidU32(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0; }

void CEMLoadEvent::Grow16(u16 *pu16Cnt)
{
    if (*pu16Cnt <= EM_LOAD_U16_MAX) {
        *pu16Cnt = static_cast<u16>(*pu16Cnt + 2);
    }
}

void CEMLoadEvent::Grow32(u32 *pu32Cnt)
{
    if (*pu32Cnt <= EM_LOAD_U32_MAX) {
        *pu32Cnt += 2;
    }
}

void CEMLoadEvent::Bind(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    m_pu32Cells = pu32Cells;
    m_pSignals = pSignals;
    m_pDevice = pDevice;
    m_u16BlockWord = 0;
    m_u16WordA = 0;
    m_u32WordB = 0;
    m_u16DischargeCnt = 0;
    for (u16 i = 0; i < m_u16Lines; ++i) {
        EmLoadLine &l = m_pstLines[i];
        l.u16Decision = EM_LOAD_CAUSE_NONE;
        l.u16Cause = EM_LOAD_CAUSE_INITIAL;
        l.u16LowVoltCnt = 0;
        l.u16OffCondCnt = 0;
        l.u16ReconCnt = 0;
        l.u8OffReason = 0;
        l.u8OffValue = 0xFF;
        l.u8OffCount = 0;
        l.u8ModeFlag = 0xFF;
        l.u8LossCnt = 0;
    }
    /* shared trackers start afresh only with the process (their owner's reset) */
    if (m_pstShared == nullptr) {
        m_stOwn = EmLoadTrackers();
    }
}

bool CEMLoadEvent::CellFloat(u8 u8Index, float *pfValue) const
{
    if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[u8Index]) == 0) {
        return false;
    }
    memcpy(pfValue, &m_pu32Cells[u8Index], sizeof(float));
    return true;
}

void CEMLoadEvent::SetSignal(u8 u8Index, u32 u32Value)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(m_pDevice, u8Index, &u32Value);
    }
}

void CEMLoadEvent::StatusWords()
{
    EmLoadTrackers &t = Trackers();
    /* previous value, fall flag and on-time are fresh in every call */
    u32 u32Prev = 0;
    u32 u32Fall = 0;
    u32 u32OnTime = 0;
    EmPublic_TrackOnState(&u32Prev, &m_u16WordA, &t.u32OffCnt, &u32Fall, &u32OnTime, Cell(m_stSite.u8AcFail));
    EmPublic_UpdateFlagBit2(&t.au16SetCnt[0], &t.au16ClrCnt[0], &m_u16WordA, Cell(m_stSite.u8Flag1), 1);
    EmPublic_UpdateFlagBit2(&t.au16SetCnt[1], &t.au16ClrCnt[1], &m_u16WordA, Cell(m_stSite.u8Flag2), 2);
    EmPublic_UpdateFlag08(&t.au16SetCnt[2], &t.au16ClrCnt[2], &m_u16WordA, Cell(m_stSite.u8Flag3));
    EmPublic_UpdateFlag19(&t.au32PrevB[0], &m_u32WordB, Cell(m_stSite.u8RectState0));
    EmPublic_UpdateFlag800(&t.au32PrevB[1], &m_u32WordB, Cell(m_stSite.u8RectAbn));
    EmPublic_UpdateFlag700(&t.au32PrevB[2], &m_u32WordB, Cell(m_stSite.u8RectState2));
    EmPublic_UpdateFlagE0(&t.au32PrevB[3], &m_u32WordB, Cell(m_stSite.u8RectState1));
}

void CEMLoadEvent::ModeChangeFlags()
{
    EmLoadTrackers &t = Trackers();
    const u32 u32Now = Cell(m_stSite.u8CtrlMode);
    u8 u8Flag = 0xFF;
    if (t.u32PrevCtrlMode == 0 && u32Now == 1) {
        u8Flag = 0;
    } else if (t.u32PrevCtrlMode == 1 && u32Now == 0) {
        u8Flag = 1;
    }
    if (u8Flag != 0xFF) {
        for (u16 i = 0; i < m_u16Lines; ++i) {
            m_pstLines[i].u8ModeFlag = u8Flag;
        }
    }
    t.u32PrevCtrlMode = u32Now;
}

void CEMLoadEvent::BlockWord() { EmPublic_SetFlag80ByValue(&m_u16BlockWord, Cell(m_stSite.u8Block)); }

u8 CEMLoadEvent::GetBatteryReason() const
{
    if (Cell(m_stSite.u8BattState) != 0) {
        return 0;
    }
    /* an invalid count stays invalid: it counts as a rectifier supply */
    u32 u32Count = Cell(m_stSite.u8RectCount);
    if (IsValidU32(u32Count) && Cell(m_stSite.u8RectFlag) != 0) {
        u32Count += 2;
    }
    const u32 u32Flag = m_u16DischargeCnt > 10 ? 1u : 0u;
    u8 u8Reason = 0;
    EmPublic_GetStatusReason(u32Count, u32Flag, m_u32WordB, m_u16WordA, &u8Reason);
    return u8Reason;
}

void CEMLoadEvent::Discharge()
{
    u32 u32N = Cell(m_stSite.u8Strings);
    if (!IsValidU32(u32N)) {
        u32N = 1;
    }
    /* only so many string currents are subscribed */
    if (u32N > m_stSite.u8Currents) {
        u32N = m_stSite.u8Currents;
    }
    bool bValid = false;
    float fTotal = 0.0f;
    for (u32 i = 0; i < u32N; ++i) {
        float fI;
        if (CellFloat(static_cast<u8>(m_stSite.u8Current + i), &fI)) {
            EmPublic_StatExtreme(2, fI, &fTotal);
            bValid = true;
        }
    }
    if (Cell(m_stSite.u8BattState) == 0 && Cell(m_stSite.u8CtrlMode) != 1 && bValid && fTotal <= -1.9501f) {
        Grow16(&m_u16DischargeCnt);
    } else {
        m_u16DischargeCnt = 0;
    }
}

bool CEMLoadEvent::Blocked() const
{
    const u32 u32Mask = Cell(m_stSite.u8AbnMask);
    return (m_u16BlockWord & 0x80u) != 0 || (IsValidU32(u32Mask) && (u32Mask & 0xFu) != 0);
}

void CEMLoadEvent::LowVoltage(u16 u16Line)
{
    float fV;
    float fT;
    if (!CellFloat(m_stSite.u8SysVolt, &fV) || !CellFloat(LineCells(u16Line).u8OffVoltage, &fT)) {
        return;
    }
    if (fV <= fT + 0.0499f && Cell(m_stSite.u8BattState) == 0) {
        Grow16(&m_pstLines[u16Line].u16LowVoltCnt);
    } else if (fV > fT + 0.2f) {
        m_pstLines[u16Line].u16LowVoltCnt = 0;
    }
}

bool CEMLoadEvent::VoltageCond(u16 u16Line)
{
    EmLoadLine &l = m_pstLines[u16Line];
    if (l.u16LowVoltCnt > 30) {
        l.u16Cause = EM_LOAD_CAUSE_VOLTAGE;
        return true;
    }
    return false;
}

bool CEMLoadEvent::TimeCond(u16 u16Line)
{
    const u32 u32Time = Cell(LineCells(u16Line).u8OffTime);
    if (!IsValidU32(u32Time)) {
        return false;
    }
    /* 64 bits: minutes x 60 must not wrap */
    const u64 u64Limit = static_cast<u64>(u32Time) * 60u / EmPublic_TimeMultiple(Cell(m_stSite.u8TimeDiv));
    if (u64Limit >= EM_LOAD_INVALID || OnBatterySeconds(u16Line) < u64Limit) {
        return false;
    }
    m_pstLines[u16Line].u16Cause = EM_LOAD_CAUSE_TIME;
    return true;
}

u16 CEMLoadEvent::ModeCondition(u16 u16Line)
{
    switch (Cell(LineCells(u16Line).u8Mode)) {
    case 0:
        return VoltageCond(u16Line) ? 0 : EM_LOAD_MODE_NONE;
    case 1:
        return TimeCond(u16Line) ? 1 : (VoltageCond(u16Line) ? 0 : EM_LOAD_MODE_NONE);
    case 2:
        return CapacityMode(u16Line);
    default:
        /* an invalid mode as well */
        return EM_LOAD_MODE_NONE;
    }
}

bool CEMLoadEvent::VoltageBack(u16 u16Line) const
{
    const EmLoadLineCells c = LineCells(u16Line);
    float fV;
    float fR;
    if (!CellFloat(m_stSite.u8SysVolt, &fV) || !CellFloat(c.u8OnVoltage, &fR)) {
        return false;
    }
    if (m_pstLines[u16Line].u8OffValue == 1 && Cell(c.u8Mode) == 1) {
        return false;
    }
    return fV >= fR - 0.0499f;
}

void CEMLoadEvent::WriteCause(u16 u16Line)
{
    const u8 u8Cause = LineCells(u16Line).u8Cause;
    const u16 u16Code = m_pstLines[u16Line].u16Decision;
    if (Cell(u8Cause) != u16Code && u16Code != EM_LOAD_CAUSE_INITIAL) {
        SetSignal(u8Cause, u16Code);
    }
}

void CEMLoadEvent::OffCondition(u16 u16Line, bool bConsent)
{
    const EmLoadLineCells c = LineCells(u16Line);
    EmLoadLine &l = m_pstLines[u16Line];
    if (Cell(c.u8State) == EM_LOAD_OFF) {
        l.u16OffCondCnt = 0;
        return;
    }
    const u8 u8Reason = GetBatteryReason();
    const bool bAllowed = u8Reason == 1 || ((u8Reason == 2 || u8Reason == 3) && l.u8OffCount < EM_LOAD_REPEAT_LIMIT);
    const u16 u16Mode = ModeCondition(u16Line);
    if (u16Mode != EM_LOAD_MODE_NONE && Cell(c.u8Enable) == 1 && bConsent && bAllowed && !Blocked()) {
        l.u16Decision = l.u16Cause;
        if (l.u16OffCondCnt <= EM_LOAD_U16_MAX) {
            l.u16OffCondCnt = static_cast<u16>(l.u16OffCondCnt + 2);
            l.u8LossCnt = 0;
        }
    } else {
        ++l.u8LossCnt;
        if (l.u8LossCnt > 2) {
            l.u8LossCnt = 0;
            l.u16OffCondCnt = 0;
            l.u16Decision = EM_LOAD_CAUSE_NONE;
        }
    }
    if (l.u16OffCondCnt >= 2 || l.u16OffCondCnt == 0) {
        ShowOffCondition(u16Line, l.u16OffCondCnt);
        WriteCause(u16Line);
    }
}

void CEMLoadEvent::ClearRowWhenNormal(u16 u16Line)
{
    if (EmPublic_IsStatusNormal(m_u16WordA, m_u32WordB) == 1) {
        m_pstLines[u16Line].u8OffCount = 0;
    }
}

void CEMLoadEvent::ReconnectCondition(u16 u16Line)
{
    EmLoadLine &l = m_pstLines[u16Line];
    if (Cell(LineCells(u16Line).u8State) != EM_LOAD_OFF) {
        l.u16ReconCnt = 0;
        return;
    }
    bool bHolds = false;
    switch (l.u8OffReason) {
    case 1:
        bHolds = (m_u16WordA & 0x1u) == 0 || VoltageBack(u16Line);
        break;
    case 2:
        bHolds = (m_u16WordA & 0x8u) == 0 || VoltageBack(u16Line);
        break;
    case 3:
        /* an invalid count counts as a rectifier supply */
        bHolds = VoltageBack(u16Line) || Cell(m_stSite.u8RectCount) != 0;
        break;
    default:
        break;
    }
    if (bHolds) {
        Grow16(&l.u16ReconCnt);
    } else {
        l.u16ReconCnt = 0;
    }
}

void CEMLoadEvent::ClearOffCounters()
{
    for (u16 i = 0; i < m_u16Lines; ++i) {
        m_pstLines[i].u16OffCondCnt = 0;
    }
}

bool CEMLoadEvent::TakeLeaveManual(u16 u16Line)
{
    EmLoadLine &l = m_pstLines[u16Line];
    const bool bLeave = l.u8ModeFlag == 1;
    l.u8ModeFlag = 0xFF;
    return bLeave;
}

bool CEMLoadEvent::SwitchOnDue(u16 u16Line) const
{
    const EmLoadLine &l = m_pstLines[u16Line];
    const u8 u8Reason = l.u8OffReason;
    const bool bForced = (Cell(LineCells(u16Line).u8Enable) == 0 && u8Reason >= 1 && u8Reason <= 3) || Blocked();
    return l.u16ReconCnt > EM_LOAD_RECONNECT_AFTER || bForced;
}

void CEMLoadEvent::SwitchedOn(u16 u16Line)
{
    EmLoadLine &l = m_pstLines[u16Line];
    l.u16Decision = EM_LOAD_CAUSE_NONE;
    l.u8OffValue = 15;
    l.u8OffReason = 0;
}

bool CEMLoadEvent::OffFires(u16 u16Line, u16 u16Mode)
{
    u32 u32Delay = Cell(m_stSite.u8Delay);
    if (!IsValidU32(u32Delay)) {
        u32Delay = EM_LOAD_DELAY_DEFAULT;
    }
    EmLoadLine &l = m_pstLines[u16Line];
    if (l.u16OffCondCnt > u32Delay && ModeCondition(u16Line) == u16Mode) {
        l.u8OffValue = static_cast<u8>(u16Mode);
        l.u8OffReason = GetBatteryReason();
        return true;
    }
    return false;
}

u16 CEMLoadEvent::CheckOff(u16 u16Line, const EmLoadOffRow *pstRows, u16 u16Rows)
{
    if (Cell(LineCells(u16Line).u8State) != EM_LOAD_ON) {
        return EM_LOAD_EV_NONE;
    }
    u16 u16Event = EM_LOAD_EV_NONE;
    for (u16 i = 0; i < u16Rows && u16Event == EM_LOAD_EV_NONE; ++i) {
        if (OffFires(u16Line, pstRows[i].u16Mode)) {
            u16Event = pstRows[i].u16Event;
        }
    }
    if (u16Event != EM_LOAD_EV_NONE) {
        EmLoadLine &l = m_pstLines[u16Line];
        if (l.u8OffReason == 2 || l.u8OffReason == 3) {
            if (l.u8OffCount < EM_LOAD_REPEAT_LIMIT) {
                ++l.u8OffCount;
            }
        } else {
            l.u8OffCount = 0;
        }
    }
    return u16Event;
}
