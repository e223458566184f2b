/*
 * The event object: its two passes with their input updates in order, the
 * status words and shared conditions, the status outputs, the edge trackers
 * and the check lists. The float and boost checks are in em_batt_charge.cpp.
 */
#include "em_batt_event.h"

#include <math.h>

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_BEV_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_event"
#define EM_BEV_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BEV_SRC, __LINE__, __VA_ARGS__)

// Highest count that still takes a step of 2. Counting from 0, a counter moves from 32766 to 32768
// and then stays there, so it cannot wrap to 0 within a u16.
#define EM_BEV_U16_LIMIT 32766u

/* Debounce counter pairs of the status bits. */
enum { CNT_B0, CNT_B1, CNT_B2, CNT_B5, CNT_A1, CNT_A2, CNT_A3, CNT_SPARE };

void CEMBattEvent::Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    // Copied out before the whole object is assigned afresh, because that assignment also replaces
    // the log member.
    const CEMBattTestLog clLog = m_clTestLog;
    *this = CEMBattEvent();
    m_pSigValue = pu32Cells;
    m_stLink = {pSignals, pDevice, pu32Cells};
    /* the log's once-per-process state (conversion, installation time) outlives an Init */
    m_clTestLog = clLog;
    // Binding follows the copy back, so the log works with the link set just above rather than
    // with what the saved copy carried.
    m_clTestLog.Bind(this, m_stLink);
    m_clTestLog.Clear();
}

void CEMBattEvent::ClearCheckTimers()
{
    m_u16HighTempOffTime = 0;
    m_u16BlvdPendTime = 0;
    m_u16ReconnectTime = 0;
    m_u16ProtectTime = 0;
    m_u16BlvdVoltTime = 0;
    m_u16DischargeTime = 0;
}

// Narrower than Init: the value block, the link, the status words, the debounce counters and the
// previous control readings stay as they are.
void CEMBattEvent::Reset()
{
    ClearCheckTimers();
    // 255 marks the manager state as not yet seen, which arms StateKnown to raise its event once
    // more.
    m_u32KnownMgrState = 255;
    m_u32TestMode = 0;
    m_u32StopReason = 0;
    m_u32CapFixDue = 0;
    m_u32CheckedTest = 0;
    m_u32SchedBcTime = 0;
    // With the mask at 0, Present() is false for every string, so the high-current times stay at 0
    // until SetPresence is called again.
    m_u32Presence = 0;
    m_u32TestExitResult = 255;
    m_clTestLog.Reset();
}

// Bit i of the mask stands for string i, counted from 0: mask 0x5 means strings 0 and 2. The log
// gets the same pair so that both judge the same strings.
void CEMBattEvent::SetPresence(u32 u32Mask, u8 u8Count)
{
    m_u32Presence = u32Mask;
    m_u8Strings = u8Count;
    m_clTestLog.SetPresence(u32Mask, u8Count);
}

void CEMBattEvent::OnFileMsg(const MsgHead *pstMsg)
{
    if (pstMsg != nullptr) {
        ++m_u32FileAnswers;
        m_clTestLog.OnFileAnswer(pstMsg);
    }
}

// Without a value block the state reads as EM_BATT_INVALID, which matches none of the states the
// callers compare with. UpdateBoostTimers then leaves its times alone, and StateKnown takes it as
// 0.
u32 CEMBattEvent::MgrState() const { return (m_pSigValue != nullptr) ? m_pSigValue[BC_MGR_STATE] : EM_BATT_INVALID; }

// Unreadable cells are skipped. When the result is 1, *pfOut has not been written, so callers must
// test the return value before using it.
u16 CEMBattEvent::GetStringExtreme(u32 u32Mode, u16 u16First, u32 u32Count, float *pfOut) const
{
    if (u32Count == EM_BATT_INVALID) {
        u32Count = 1;
    }
    bool bAny = false;
    float fAcc = 0.0f;
    // The second condition ends the scan at the end of the group's cells, however large the
    // configured count is.
    for (u32 i = 0; i < u32Count && u16First + i < EM_BATT_GROUP_CELLS; ++i) {
        float fValue = 0.0f;
        if (EmBatt_GetF32(m_pSigValue, static_cast<u16>(u16First + i), &fValue) != 0) {
            continue;
        }
        // The first valid value seeds the result. Starting from 0.0 would be wrong for negative
        // readings: the highest of -5 and -3 must be -3, not 0.
        if (!bAny) {
            fAcc = fValue;
            bAny = true;
        } else {
            EmPublic_StatExtreme(u32Mode, fValue, &fAcc);
        }
    }
    if (!bAny) {
        return 1;
    }
    *pfOut = fAcc;
    return 0;
}

// Joins two sources: the run of temperature cells starting at BC_TEMP_FIRST and the separate
// BC_TEMP_EXTRA cell. Either one alone is enough for a result.
u16 CEMBattEvent::GetBattTempExtreme(u32 u32Mode, float *pfOut) const
{
    u32 u32Count = 1;
    if (EmBatt_GetU32(m_pSigValue, BC_TEMP_COUNT, &u32Count) != 0) {
        u32Count = 1;
    }
    float fAcc = 0.0f;
    bool bAny = (GetStringExtreme(u32Mode, BC_TEMP_FIRST, u32Count, &fAcc) == 0);
    float fExtra = 0.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_TEMP_EXTRA, &fExtra) == 0) {
        if (bAny) {
            EmPublic_StatExtreme(u32Mode, fExtra, &fAcc);
        } else {
            // No cell of the run was readable, so the extra one becomes the result itself instead
            // of being compared with the 0.0 placeholder.
            fAcc = fExtra;
            bAny = true;
        }
    }
    if (!bAny) {
        return 1;
    }
    *pfOut = fAcc;
    return 0;
}

// If either rectifier count cannot be read, the working count stays 0, and that alone makes the
// battery abnormal.
bool CEMBattEvent::IsBattAbnormal()
{
    u32 u32Count = 0, u32Off = 0;
    u32 u32Working = 0;
    if (EmBatt_GetU32(m_pSigValue, BC_RECT_COUNT, &u32Count) != 0 ||
        EmBatt_GetU32(m_pSigValue, BC_RECT_OFF_COUNT, &u32Off) != 0) {
        EM_BEV_LOG("NO PSUNum");
    } else if (u32Off < u32Count) {
        // Reached just when fewer are off than exist, so the unsigned difference cannot wrap: 3
        // with 1 off gives 2 working, while 3 with 3 or 4 off leaves 0.
        u32Working = u32Count - u32Off;
    }
    const u16 u16AMask = 0x0Fu;                                            /* A0..A3 */
    const u16 u16BMask = 0x0100u | 0x0020u | 0x0004u | 0x0400u | 0x0080u;  /* B8, B5, B2, B10, B7 */
    const u32 u32PMask = 0x40u | 0x10u | 0x08u | 0x200u | 0x400u;          /* P6, P4, P3, P9, P10 */
    return (m_u16StatusA & u16AMask) != 0 || (m_u16StatusB & u16BMask) != 0 ||
           EmBatt_Is(m_pSigValue, BC_CONN_STRINGS, 0) || u32Working == 0 || (m_u32StatusP & u32PMask) != 0 ||
           EmBatt_Is(m_pSigValue, BC_OFF_PENDING, 1) || EmBatt_Is(m_pSigValue, BC_OFF_FLAG, 1) ||
           (m_u16StatusS & 0x0Fu) != 0;
}

// Narrower than IsBattAbnormal: A0 and P6 are both in that function's masks, so whenever this is
// true the battery is abnormal as well.
bool CEMBattEvent::IsBcAlarm() const { return (m_u16StatusA & BST_A0) != 0 || (m_u32StatusP & 0x40u) != 0; }

// Reaching the limit already counts as too hot. Without a readable temperature the answer is
// false, and without a readable limit 45.0 applies.
bool CEMBattEvent::IsBattTooHot() const
{
    float fMax = 0.0f;
    if (GetBattTempExtreme(1, &fMax) != 0) {
        return false;
    }
    float fLimit = 45.0f;
    if (EmBatt_GetF32(m_pSigValue, BC_BC_TEMP_LIMIT, &fLimit) != 0) {
        fLimit = 45.0f;
    }
    return fMax >= fLimit;
}

// Both the end temperature and a battery temperature must be readable, otherwise the answer is
// false. A temperature equal to the end temperature is not too cold.
bool CEMBattEvent::IsBattTooCold() const
{
    float fEnd = 0.0f, fMin = 0.0f;
    return EmBatt_GetF32(m_pSigValue, BC_TEST_END_TEMP, &fEnd) == 0 && GetBattTempExtreme(0, &fMin) == 0 &&
           fMin < fEnd;
}

/* ---- status outputs ---- */

void CEMBattEvent::RefreshStatusOutputs()
{
    const u32 u32State = MgrState();
    const bool bManual = EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1);
    // Each branch requires the cell to hold the opposite value, so the signal is set on a change
    // of state and not again in later passes.
    if (u32State == BMS_OFF && EmBatt_Is(m_pSigValue, BC_OUT_2075, 0)) {
        m_stLink.SetU32(BC_OUT_2075, 1);
    } else if (u32State != BMS_OFF && EmBatt_Is(m_pSigValue, BC_OUT_2075, 1)) {
        m_stLink.SetU32(BC_OUT_2075, 0);
    }
    // Both passes refresh the outputs before they update the status words, so this judges the
    // words left by the pass before.
    const bool bAbnormal = IsBattAbnormal();
    const u16 au16Flags[] = {BC_OUT_2089, BC_OUT_2184, BC_OUT_2185};
    for (u16 u16Index : au16Flags) {
        bool bBlocked = (u32State == BMS_TEST) || bAbnormal;
        if (u16Index == BC_OUT_2089) {
            /* the end-capacity condition comes with the battery tests */
            bBlocked = bBlocked || IsBattTooCold();
        }
        u32 u32New = bBlocked ? 0u : 1u;
        // In manual mode outside float, the flags are 1 during boost charge and 0 in the remaining
        // states. In automatic mode an unblocked flag is simply 1.
        if (!bBlocked && bManual && u32State != BMS_FLOAT) {
            u32New = (u32State == BMS_BOOST) ? 1u : 0u;
        }
        // 1u - u32New is the opposite flag value, so a cell that already holds the new value is
        // not set again.
        if (EmBatt_Is(m_pSigValue, u16Index, 1u - u32New)) {
            m_stLink.SetU32(u16Index, u32New);
        }
    }
    // A running test permits this output in manual mode alone. Float and hibernation permit it in
    // both modes, and a boost-charge alarm withdraws it in each case.
    u32 u32Allowed = ((u32State == BMS_FLOAT || u32State == BMS_HIBERNATE || (u32State == BMS_TEST && bManual)) &&
                      !IsBcAlarm())
                         ? 1u
                         : 0u;
    if (!EmBatt_Is(m_pSigValue, BC_OUT_2074, u32Allowed)) {
        m_stLink.SetU32(BC_OUT_2074, u32Allowed);
    }
    // Test mode 5 counts as testing while the manager state is still BMS_FLOAT, so the state alone
    // does not decide this output.
    u32 u32Testing = (u32State == BMS_TEST || (u32State == BMS_FLOAT && m_u32TestMode == 5)) ? 1u : 0u;
    if (!EmBatt_Is(m_pSigValue, BC_OUT_203C, u32Testing)) {
        m_stLink.SetU32(BC_OUT_203C, u32Testing);
    }
    if (!EmBatt_Is(m_pSigValue, BC_OUT_2118, m_u32TestMode)) {
        m_stLink.SetU32(BC_OUT_2118, m_u32TestMode);
    }
}

/* ---- edge trackers ---- */

static s8 EmBattEdge(u32 u32Prev, u32 u32Now)
{
    // The result is the value the control came from: 0 for a change from 0 to 1, and 1 for a
    // change from 1 to 0. Zero is therefore a real edge, and "no edge" is -1.
    if (u32Prev == 0 && u32Now == 1) {
        return 0;
    }
    if (u32Prev == 1 && u32Now == 0) {
        return 1;
    }
    // Also covers readings other than 0 and 1. The test controls start with a previous value of
    // 255, so a first reading of 1 is no edge.
    return -1;
}

// An edge lasts for one update: if the control has not moved by the next one, its tracker returns
// to -1. The checks that use an edge must therefore run in the same pass.
void CEMBattEvent::UpdateEdgeTrackers()
{
    const u32 u32Std = m_pSigValue[BC_STD_TEST_CTL];
    const u32 u32Simple = m_pSigValue[BC_SIMPLE_TEST_CTL];
    const u32 u32Short = m_pSigValue[BC_SHORT_TEST_CTL];
    const u32 u32Mode = m_pSigValue[BC_CTRL_MODE];
    m_i8StdTestCtlEdge = EmBattEdge(m_u32PrevStdCtl, u32Std);
    m_i8SimpleTestCtlEdge = EmBattEdge(m_u32PrevSimpleCtl, u32Simple);
    m_i8ShortTestCtlEdge = EmBattEdge(m_u32PrevShortCtl, u32Short);
    m_i8CtlModeEdge = EmBattEdge(m_u32PrevCtlMode, u32Mode);
    m_u32PrevStdCtl = u32Std;
    m_u32PrevSimpleCtl = u32Simple;
    m_u32PrevShortCtl = u32Short;
    m_u32PrevCtlMode = u32Mode;
    /* "Charge Control": the operator's request in manual mode, the group's state mirrored in automatic */
    const u32 u32Charge = m_pSigValue[BC_CHARGE_CTL];
    // Unlike the edges, the request is held: a manual pass without a change leaves 2 (0 to 1) or 1
    // (1 to 0) standing. An automatic pass sets it back to 0.
    if (u32Mode == 1) {
        if (m_u32PrevChargeCtl == 0 && u32Charge == 1) {
            m_i8ChargeCtlReq = 2;
        } else if (m_u32PrevChargeCtl == 1 && u32Charge == 0) {
            m_i8ChargeCtlReq = 1;
        }
    } else {
        // In automatic mode the control decides nothing. A changed value is overwritten with 1 if
        // the group is in boost charge and 0 if not.
        if (u32Charge != m_u32PrevChargeCtl) {
            m_stLink.SetU32(BC_CHARGE_CTL, (MgrState() == BMS_BOOST) ? 1u : 0u);
        }
        m_i8ChargeCtlReq = 0;
    }
    // Tracked in both modes, so a change made in automatic mode is not taken for a new request at
    // the first manual pass.
    m_u32PrevChargeCtl = u32Charge;
}

/* ---- status words ---- */

void CEMBattEvent::UpdateOverTemp()
{
    float fMax = 0.0f, fThres = 0.0f;
    // Without a temperature or a threshold the over-temperature bit is dropped and both counts
    // start over.
    if (GetBattTempExtreme(1, &fMax) != 0 || EmBatt_GetF32(m_pSigValue, BC_VHT_ALM_THRES, &fThres) != 0) {
        m_u16StatusB &= static_cast<u16>(~0x10u);
        m_u16HotCnt = 0;
        m_u16CoolCnt = 0;
        return;
    }
    if (fMax > fThres) {
        m_u16CoolCnt = 0;
        if (m_u16HotCnt <= EM_BEV_U16_LIMIT) {
            m_u16HotCnt = static_cast<u16>(m_u16HotCnt + 2);
        }
        // Counts rise by 2 per pass, so the bit is set on the 16th pass in a row above the
        // threshold, when the count reaches 32.
        if (m_u16HotCnt > 30) {
            m_u16StatusB |= 0x10u;
        }
    } else if (static_cast<double>(fMax) <= static_cast<double>(fThres) - 2.501 && (m_u16StatusB & 0x10u) != 0) {
        // Clearing needs a temperature at least 2.501 below the threshold for 16 passes in a row.
        // With a threshold of 50, that is about 47.499 or lower.
        m_u16HotCnt = 0;
        if (m_u16CoolCnt <= EM_BEV_U16_LIMIT) {
            m_u16CoolCnt = static_cast<u16>(m_u16CoolCnt + 2);
        }
        if (m_u16CoolCnt > 30) {
            m_u16StatusB &= static_cast<u16>(~0x10u);
        }
    } else {
        // Between the two limits the bit keeps its value while both counts restart: with a
        // threshold of 50, a reading of 48 neither sets nor clears it.
        m_u16HotCnt = 0;
        m_u16CoolCnt = 0;
    }
}

void CEMBattEvent::ApplyBcTimeoutRule()
{
    // Restarting the count at 0 means that the alarm is set again only after two more timeouts
    // have been counted.
    if (m_u32BcTimeoutCount >= 2) {
        m_u32BcTimeoutCount = 0;
        m_stLink.SetU32(BC_BC_TIMEOUT_ALM, 1);
    }
}

void CEMBattEvent::UpdateStatusB()
{
    EmPublic_UpdateFlagBit(&m_au16BitCnt[CNT_B2][0], &m_au16BitCnt[CNT_B2][1], &m_u16StatusB, m_pSigValue[BC_B2_SRC], 2);
    UpdateOverTemp();
    EmPublic_UpdateFlagBit(&m_au16BitCnt[CNT_B0][0], &m_au16BitCnt[CNT_B0][1], &m_u16StatusB, m_pSigValue[BC_B0_SRC], 0);
    EmPublic_UpdateFlagBit(&m_au16BitCnt[CNT_B1][0], &m_au16BitCnt[CNT_B1][1], &m_u16StatusB, m_pSigValue[BC_B1_SRC], 1);
    EmPublic_UpdateFlag20(&m_au16BitCnt[CNT_B5][0], &m_au16BitCnt[CNT_B5][1], &m_u16StatusB, m_pSigValue[BC_B5_SRC]);
    // B8 follows its source in the same pass, with no debounce counters. B10 below is handled the
    // same way.
    if (EmBatt_Is(m_pSigValue, BC_B8_SRC, 1)) {
        m_u16StatusB |= 0x100u;
    } else {
        m_u16StatusB &= static_cast<u16>(~0x100u);
    }
    ApplyBcTimeoutRule();
    u32 u32Conn = 0;
    bool bFlag = false;
    // The twelve source cells are looked at just for 1 to 8 connected strings. With 0, 9 or an
    // unreadable count, bFlag stays false and B10 is cleared.
    if (EmBatt_GetU32(m_pSigValue, BC_CONN_STRINGS, &u32Conn) == 0 && u32Conn >= 1 && u32Conn <= 8) {
        for (u16 i = 0; i < 12; ++i) {
            bFlag = bFlag || EmBatt_Is(m_pSigValue, static_cast<u16>(BC_B10_FIRST + i), 1);
        }
    }
    if (bFlag) {
        m_u16StatusB |= 0x400u;
    } else {
        m_u16StatusB &= static_cast<u16>(~0x400u);
    }
}

void CEMBattEvent::UpdateStatusA()
{
    // One call maintains bit A0 together with the mains-restored flag and the mains-failure time,
    // all handed over by address.
    EmPublic_TrackOnState(&m_u32A0Prev, &m_u16StatusA, &m_u32A0OffCnt, &m_u32MainsRestored, &m_u32MainsFailTime,
                          m_pSigValue[BC_MAINS_FAIL]);
    EmPublic_UpdateFlagBit2(&m_au16BitCnt[CNT_A1][0], &m_au16BitCnt[CNT_A1][1], &m_u16StatusA, m_pSigValue[BC_A1_SRC], 1);
    EmPublic_UpdateFlagBit2(&m_au16BitCnt[CNT_A2][0], &m_au16BitCnt[CNT_A2][1], &m_u16StatusA, m_pSigValue[BC_A2_SRC], 2);
    EmPublic_UpdateFlag08(&m_au16BitCnt[CNT_A3][0], &m_au16BitCnt[CNT_A3][1], &m_u16StatusA, m_pSigValue[BC_A3_SRC]);
}

void CEMBattEvent::LogStatusWords()
{
    // Both passes call this before UpdateStatusP, so a change in P is logged one pass later than a
    // change in A, B or S.
    const u32 au32Now[4] = {m_u32StatusP, m_u16StatusA, m_u16StatusB, m_u16StatusS};
    bool bChanged = false;
    for (u32 i = 0; i < 4; ++i) {
        bChanged = bChanged || (au32Now[i] != m_au32Logged[i]);
    }
    if (!bChanged) {
        return;
    }
    // The remembered words start at 0, so nothing is logged until one of the four differs from 0.
    for (u32 i = 0; i < 4; ++i) {
        m_au32Logged[i] = au32Now[i];
    }
    EM_BEV_LOG("F>P:%#x A:%#x B:%#x S:%#x", m_u32StatusP, m_u16StatusA, m_u16StatusB, m_u16StatusS);
}

void CEMBattEvent::UpdateStatusP()
{
    EmPublic_UpdateFlag19(&m_au32PPrev[0], &m_u32StatusP, m_pSigValue[BC_P019_SRC]);
    EmPublic_UpdateFlagE0(&m_au32PPrev[1], &m_u32StatusP, m_pSigValue[BC_PE0_SRC]);
    EmPublic_UpdateFlag700(&m_au32PPrev[2], &m_u32StatusP, m_pSigValue[BC_P700_SRC]);
    EmPublic_UpdateFlag800(&m_au32PPrev[3], &m_u32StatusP, m_pSigValue[BC_P800_SRC]);
}

/* ---- timers ---- */

void CEMBattEvent::UpdateBoostTimers()
{
    const u32 u32State = MgrState();
    // An unknown state moves neither time, so a short loss of the reading does not restart a
    // running charge time.
    if (u32State == EM_BATT_INVALID) {
        return;
    }
    if (u32State == BMS_BOOST) {
        // Saturate is also the step: it adds 2 per pass and holds the value once it has reached
        // 0x0EFFFFFE.
        m_u32BcTime = Saturate(m_u32BcTime);
        m_u32NonBcTime = 0;
    } else {
        m_u32NonBcTime = Saturate(m_u32NonBcTime);
        m_u32BcTime = 0;
    }
}

void CEMBattEvent::UpdateFullCharge()
{
    float fMax = 0.0f, fClass = 0.0f;
    u32 u32Slots = 1;
    if (EmBatt_GetU32(m_pSigValue, BC_STRING_SLOTS, &u32Slots) != 0) {
        u32Slots = 1;
    }
    // With no string current or no capacity class, the threshold falls back to 2.0 and the full
    // state and its counters stay untouched.
    if (GetStringExtreme(1, BC_STRING_CUR1, u32Slots, &fMax) != 0 ||
        EmBatt_GetF32(m_pSigValue, BC_BATT_CAP_CLASS, &fClass) != 0) {
        m_fSmallCurThres = 2.0f;
        return;
    }
    // The threshold grows with the capacity class: 200 gives 1.0, 300 gives 1.5 and 500 gives 2.0.
    m_fSmallCurThres = (fClass <= 220.0f) ? 1.0f : ((fClass <= 320.0f) ? 1.5f : 2.0f);
    const u32 u32State = MgrState();
    float fBus = 0.0f;
    const bool bBusHigh = EmBatt_GetF32(m_pSigValue, BC_BUS_VOLT, &fBus) == 0 && fBus > 51.0f;
    u32 u32Limited = 0;
    const bool bLimited = EmBatt_GetU32(m_pSigValue, BC_CUR_LIMITED, &u32Limited) == 0 && u32Limited != 0;
    if ((u32State == BMS_FLOAT || u32State == BMS_HIBERNATE) && fabsf(fMax) < m_fSmallCurThres && !bLimited &&
        bBusHigh) {
        // With a time multiple of 1 the limit is 7200: 3600 matching passes bring the count there,
        // and the next one marks the battery full. A larger multiple shortens the wait.
        const u32 u32Limit = 7200u / EmBatt_TimeMultiple(m_pSigValue, BC_TM_HOUR);
        if (m_u32FullCnt < u32Limit) {
            m_u32FullCnt += 2;
        } else {
            m_u32BattFull = 1;
        }
        m_u32EmptyCnt = 0;
    } else if (fMax < 0.0f && ((m_u16StatusA & 0x0Fu) != 0 || u32State == BMS_TEST)) {
        // Reached when even the highest string current is negative, during a test or with one of
        // A0 to A3 set. With a multiple of 1, 90 passes fill the count and the next clears the
        // full mark. Passes that fit neither branch leave both counts standing.
        const u32 u32Limit = 180u / EmBatt_TimeMultiple(m_pSigValue, BC_TM_MIN);
        if (m_u32EmptyCnt < u32Limit) {
            m_u32EmptyCnt += 2;
        } else {
            m_u32BattFull = 0;
        }
        m_u32FullCnt = 0;
    }
}

void CEMBattEvent::UpdateCurrentTimers()
{
    const u32 u32State = MgrState();
    float fFcEc = 0.05f, fEcFc = 0.01f;
    if (EmBatt_GetF32(m_pSigValue, BC_FC_EC_COEF, &fFcEc) != 0) {
        fFcEc = 0.05f;
    }
    if (EmBatt_GetF32(m_pSigValue, BC_EC_FC_COEF, &fEcFc) != 0) {
        fEcFc = 0.01f;
    }
    u32 u32Floor = 1;
    float fFloor = 1.0f;
    if (EmBatt_GetU32(m_pSigValue, BC_BC_END_FLOOR, &u32Floor) == 0) {
        fFloor = static_cast<float>(u32Floor);
    }
    const u32 u32Hold = EmBatt_TimeSetting(m_pSigValue, BC_LOWCUR_HOLD, EM_BATT_UNIT_MIN, 2);
    // The loop below can still add one step to a string with a high current, so while this
    // condition holds a time reads 0 or 2 and cannot build up.
    if (EmBatt_Is(m_pSigValue, BC_AUTO_EC_EN, 0) || u32State != BMS_FLOAT) {
        for (u32 &u32Time : m_au32HighCurTime) {
            u32Time = 0;
        }
    }
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fCur = 0.0f, fCap = 0.0f;
        const bool bValid = EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CUR1 + i), &fCur) == 0 &&
                            EmBatt_GetF32(m_pSigValue, static_cast<u16>(BC_STRING_CAP1 + i), &fCap) == 0;
        // The limit scales with the string's own capacity: with a coefficient of 0.05 and a
        // capacity of 100, the current must exceed 5. One pass at or below that restarts the time.
        if (Present(i) && bValid && fCur > fFcEc * fCap) {
            m_au32HighCurTime[i] = Saturate(m_au32HighCurTime[i]);
        } else {
            m_au32HighCurTime[i] = 0;
        }
        // The low-current times belong to a boost charge, so leaving it, or losing a reading,
        // clears them together with the hold counts.
        if (u32State != BMS_BOOST || !bValid) {
            m_au32LowCurTime[i] = 0;
            m_au32LowHold[i] = 0;
            continue;
        }
        // Either limit is enough. With a coefficient of 0.01, a capacity of 100 and a floor of 2,
        // a current of 1.5 counts as low because of the floor.
        if (fCur < fEcFc * fCap || fCur < fFloor) {
            m_au32LowCurTime[i] = Saturate(m_au32LowCurTime[i]);
            m_au32LowHold[i] = 0;
        } else {
            // A current above both limits first just pauses the low-current time. It is discarded
            // once the rise has lasted for the hold time, so a brief peak does not lose the time
            // gathered.
            m_au32LowHold[i] = Saturate(m_au32LowHold[i]);
            if (m_au32LowHold[i] >= u32Hold) {
                m_au32LowCurTime[i] = 0;
            }
        }
    }
}

void CEMBattEvent::UpdateBcHotTime()
{
    // Measures one unbroken hot spell: a pass outside boost charge, or one that is not too hot,
    // sets it back to 0.
    m_u32BcHotTime = (MgrState() == BMS_BOOST && IsBattTooHot()) ? Saturate(m_u32BcHotTime) : 0;
}

void CEMBattEvent::UpdateSchedBcTime()
{
    /* an invalid enable counts as enabled */
    m_u32SchedBcTime = EmBatt_Is(m_pSigValue, BC_SCHED_EC_EN, 0) ? 0 : Saturate(m_u32SchedBcTime);
}

void CEMBattEvent::UpdateDischargeTimer()
{
    float fCur = 0.0f;
    // Counts while automatic float charge sees a total current of -1.9501 or lower, negative
    // meaning discharge here. One pass that fails a condition restarts the time.
    if (EmBatt_GetF32(m_pSigValue, BC_TOTAL_BATT_CUR, &fCur) == 0 && MgrState() == BMS_FLOAT &&
        !EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && static_cast<double>(fCur) <= -1.9501) {
        if (m_u16DischargeTime <= EM_BEV_U16_LIMIT) {
            m_u16DischargeTime = static_cast<u16>(m_u16DischargeTime + 2);
        }
    } else {
        m_u16DischargeTime = 0;
    }
}

/* ---- passes ---- */

void CEMBattEvent::UpdateManual(float fChargeVolt)
{
    if (m_pSigValue == nullptr) {
        return;
    }
    m_fChargeVolt = fChargeVolt;
    RefreshStatusOutputs();
    UpdateEdgeTrackers();
    UpdateStatusB();
    // An invalid system status counts as 0, so a missing reading does not by itself set the S bits
    // that IsBattAbnormal tests.
    m_u16StatusS = static_cast<u16>((m_pSigValue[BC_SYS_STATUS] == EM_BATT_INVALID) ? 0 : m_pSigValue[BC_SYS_STATUS]);
    UpdateStatusA();
    LogStatusWords();
    UpdateStatusP();
    UpdateBoostTimers();
    if (EmBatt_Is(m_pSigValue, BC_TC_ACTIVE, 1)) {
        m_stLink.SetU32(BC_TC_ACTIVE, 0);
    }
    // Must follow UpdateStatusA, because bits A0 to A3 decide whether a negative current counts
    // towards clearing the full mark.
    UpdateFullCharge();
    UpdateDischargeTimer();
    UpdateSchedBcTime();
    UpdateTestInputs(false);
    TrackBlvdControl();
    UpdateDisconnectOutputs();
}

// Beyond the manual inputs, this pass runs the current and hot-charge times, bit B7, hibernation
// and the disconnection timers, which the manual pass does not advance. It belongs before the
// RunAutoList calls of the same pass.
void CEMBattEvent::UpdateAuto(float fChargeVolt)
{
    if (m_pSigValue == nullptr) {
        return;
    }
    m_fChargeVolt = fChargeVolt;
    RefreshStatusOutputs();
    UpdateStatusB();
    m_u16StatusS = static_cast<u16>((m_pSigValue[BC_SYS_STATUS] == EM_BATT_INVALID) ? 0 : m_pSigValue[BC_SYS_STATUS]);
    UpdateStatusA();
    LogStatusWords();
    UpdateStatusP();
    UpdateBoostTimers();
    UpdateFullCharge();
    UpdateCurrentTimers();
    UpdateEdgeTrackers();
    EmPublic_SetFlag80ByValue(&m_u16StatusB, m_pSigValue[BC_B7_SRC]);
    UpdateBcHotTime();
    UpdateSchedBcTime();
    UpdateDischargeTimer();
    UpdateTestInputs(true);
    UpdateHibernation();
    TrackBlvdControl();
    UpdateDisconnectTimers();
    UpdateDisconnectOutputs();
}

// Raises its event once after a Reset, and just if the first state seen is 0 or invalid. If the
// first state is 3, a later 0 raises nothing, because 255 has already been replaced.
u16 CEMBattEvent::StateKnown()
{
    u32 u32State = MgrState();
    if (u32State == EM_BATT_INVALID) {
        u32State = 0;
    }
    const bool bRaise = (m_u32KnownMgrState == 255 && u32State == 0);
    m_u32KnownMgrState = u32State;
    return bRaise ? BEV_STATE_KNOWN : BEV_NONE;
}

// The order of the table is the priority: the first event ends the list, and the checks after it
// do not run in this pass.
u16 CEMBattEvent::RunList(const CheckList &stList)
{
    for (u32 i = 0; i < stList.u32Count; ++i) {
        u16 u16Event = (this->*(stList.pChecks[i]))();
        // BEV_NONE is 1, not 0, so the result has to be compared with it. A plain truth test would
        // take "no event" for an event.
        if (u16Event != BEV_NONE) {
            if (stList.bBoostEnd) {
                BoostEndBookkeeping(u16Event);
            }
            return u16Event;
        }
    }
    return BEV_NONE;
}

u16 CEMBattEvent::RunAutoList(u32 u32List)
{
    if (m_pSigValue == nullptr) {
        return BEV_NONE;
    }
    static const Check kFloat[] = {
        &CEMBattEvent::CurrentFCToBC,    &CEMBattEvent::CapacityFCToBC,     &CEMBattEvent::PeriodFCToBC,
        &CEMBattEvent::IfACRecoverToBC,  &CEMBattEvent::AutoTimeTestFCToBC, &CEMBattEvent::AutoPlanTestFCToBC,
    };
    static const Check kBoost[] = {
        &CEMBattEvent::ALarmBCToFC,
        &CEMBattEvent::CurrentBCToFC,
        &CEMBattEvent::PortectTimeBCToFC,
        &CEMBattEvent::PeriodBCToFC,
        &CEMBattEvent::HighTempBCToFC,
        &CEMBattEvent::StartAutoManuTestBCToFC,
        &CEMBattEvent::StartAutoManuShortTestBCToFC,
        &CEMBattEvent::StartAutoManuSimpleTestBCToFC,
    };
    static const Check kManuToAuto[] = {&CEMBattEvent::CheckManuToAuto_BC};
    /* the test, hibernation and disconnection checks, in their places */
    static const Check kModeSwitch[] = {&CEMBattEvent::AutoModeOffToFC, &CEMBattEvent::StateKnown};
    switch (u32List) {
    case 0:
        if (!AutoFloatListRuns()) {
            return BEV_NONE;
        }
        {
            // The count is written by hand and must match the table: a larger one reads past its
            // end, a smaller one skips the last checks.
            u16 u16Event = RunList({kFloat, 6, false});
            if (u16Event != BEV_NONE) {
                AfterFloatStart();
            }
            return u16Event;
        }
    case 1:
        // The boost list is for control mode 0 and a running boost charge. The true in its list
        // makes a raised event go through the boost end bookkeeping.
        if (!EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 0) || MgrState() != BMS_BOOST) {
            return BEV_NONE;
        }
        return RunList({kBoost, 8, true});
    case 2:
        return RunList({kManuToAuto, 1, false});
    case 3:
        return RunFloatTestStartList();
    case 4:
        return RunAutoTestStartList();
    case 5:
        return RunTestEndList();
    // The place among the cases has no effect: the caller's list number alone selects the list,
    // and the numbers run from 0 to 9.
    case 9:
        return RunDisconnectList();
    case 6:
        return HibernateFCToHib();
    case 7:
        return RunHibList();
    case 8:   /* mode-switch list */
        return RunList({kModeSwitch, 2, false});
    default:
        return BEV_NONE;
    }
}

// Works as one priority chain: each step runs only if no earlier one raised an event, so a manual
// switch-off comes before charging and tests.
u16 CEMBattEvent::RunManualList()
{
    if (m_pSigValue == nullptr) {
        return BEV_NONE;
    }
    u16 u16Event = ManuCtlToOff();
    if (u16Event == BEV_NONE) {
        u16Event = ManuCtlOffToFC();
    }
    if (u16Event == BEV_NONE) {
        u16Event = StateKnown();
    }
    if (u16Event == BEV_NONE && ManualFloatListRuns()) {
        u16Event = ManuCtlFCToBC();
        if (u16Event != BEV_NONE) {
            AfterFloatStart();
        }
    }
    // The state is read again here instead of being carried over from the start of the chain.
    if (u16Event == BEV_NONE && EmBatt_Is(m_pSigValue, BC_CTRL_MODE, 1) && MgrState() == BMS_BOOST) {
        static const Check kBoost[] = {&CEMBattEvent::ManuCtlBCToFC, &CEMBattEvent::PortectTimeBCToFC,
                                       &CEMBattEvent::ManuCtlAlarmBCToFC};
        u16Event = RunList({kBoost, 3, true});
    }
    if (u16Event == BEV_NONE) {
        u16Event = CheckAutoToManu_BC();
    }
    if (u16Event == BEV_NONE) {
        u16Event = ManuModeHibToFC();
    }
    if (u16Event == BEV_NONE) {
        u16Event = RunFloatTestStartList();
    }
    if (u16Event == BEV_NONE) {
        u16Event = RunTestEndList();
    }
    if (u16Event == BEV_NONE) {
        u16Event = ManuCtlTestToBC();
    }
    if (u16Event == BEV_NONE) {
        u16Event = RunManualBoostTestStartList();
    }
    // Done after the chain, on the event that won, so the connection state is set just when the
    // manual off or reconnect event is really returned.
    if (u16Event == BEV_MANU_CTL_TO_OFF) {
        m_stLink.SetU32(BC_CONN_STATE, 4);
        // Switching off during a test also ends it: the stop reason is recorded and the test mode
        // returns to 0.
        if (MgrState() == BMS_TEST) {
            m_u32StopReason = 1;
            m_u32TestMode = 0;
        }
    } else if (u16Event == BEV_MANU_CTL_OFF_TO_FC) {
        m_stLink.SetU32(BC_CONN_STATE, 6);
    }
    return u16Event;
}
