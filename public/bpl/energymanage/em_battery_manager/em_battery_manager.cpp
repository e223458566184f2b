/*
 * The lead-acid battery-group manager: construction and Init, the supply
 * and load roles, and Run with its automatic and manual cycles. The charge
 * voltage is in em_batt_voltage.cpp, the current limit in em_batt_limit.cpp.
 */
#include "em_battery_manager.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define EM_BGM_SRC "../public/bpl/energymanage/em_battery_manager/em_battery_manager"
// Has to be a macro: __LINE__ then gives the line of the log call instead of a line in here.
#define EM_BGM_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_BGM_SRC, __LINE__, __VA_ARGS__)

/* Periods of the cycles, in Runs (two per 2 s tick). */
#define BGM_EVERY_2ND  2u
#define BGM_EVERY_4TH  4u
#define BGM_EVERY_10TH 10u
// Counted only in Runs whose connection state is readable and at most 6, so 11 passes take about
// 11 s at the earliest.
#define BGM_LOAD_PASSES 11u

CEMBattGroupManager::CEMBattGroupManager()
{
    m_stSupplyPower = {EM_POWER_BATTERY, 0.0f};
    m_stLoadDemand = {EM_POWER_BATTERY, 0.0f};
    EM_BGM_LOG(IVRA_LOG_ERR, "BGM:%p BE:%p", static_cast<void *>(this), static_cast<void *>(&m_clEvent));
}

CEMBattGroupManager::~CEMBattGroupManager()
{
    // The state machine was built on the value block, so it goes before the block is freed.
    delete m_pFsm;
    m_pFsm = nullptr;
    EmPublic_FreeCells(m_pu32Cells, EM_BGM_SRC, __LINE__);
    m_pu32Cells = nullptr;
    EM_BGM_LOG(IVRA_LOG_ERR, "~BGM:%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}

// Returns 0 on success and 1 on a null argument or failed allocation. It may be called again: the
// block is renewed and the old state machine replaced.
u32 CEMBattGroupManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        EM_BGM_LOG(IVRA_LOG_ERR, "P NULL");
        return 1;
    }
    EM_BGM_LOG(IVRA_LOG_ERR, "F>I:%p %p", static_cast<void *>(pSignals), static_cast<const void *>(pstCfg));
    m_pSignalManager = pSignals;
    m_stDevPara = *pstCfg;
    // The block comes before everything below, because the event object, state machine, capacity
    // estimate and priority part are all handed its pointer.
    if (EmPublic_RenewCells(this, EM_BATT_GROUP_CELLS, EM_BGM_SRC, __LINE__) != 0) {
        EM_BGM_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_fChargeVolt = 53.5f;
    m_clEvent.Init(m_pu32Cells, pSignals, this);
    delete m_pFsm;
    // With nothrow a failed allocation gives null instead of an exception, so the check below can
    // report it; Run does nothing while the pointer is null.
    m_pFsm = new (std::nothrow) CEMBattFsm(this, pSignals, m_pu32Cells);
    if (m_pFsm == nullptr) {
        EM_BGM_LOG(IVRA_LOG_ERR, "pFsm NULL");
        return 1;
    }
    // Link() packs the signal manager, this object and the block, so all of them must be set by
    // now.
    m_clCap.Bind(Link());
    m_u32LoadState = 2;
    m_sCcLowTime = 0;
    for (u16 &u16Time : m_ausFcEndTime) {
        u16Time = 0;
    }
    m_u32LimitFirst = 1;
    m_ucLimitStep = 0;
    m_u32SupplyState = EM_SUPPLY_RUNNING;
    m_clPriority.Bind(m_pu32Cells, &m_stDevPara);
    m_stSupplyPower = {EM_POWER_BATTERY, 1000000.0f};
    m_stLoadDemand = {EM_POWER_BATTERY, 0.0f};
    m_fSupplyAllot = 0.0f;
    m_fLoadAllot = 0.0f;
    m_fRectRatedCur = 10.0f;
    // Written straight into the block, without a set request through the signal manager.
    m_pu32Cells[BC_DORMANCY] = 2;
    m_ucStringNum = 0;
    m_u32StringMask = 0;
    return 0;
}

u32 CEMBattGroupManager::OnSignal(u16 u16Index, const void *pValue)
{
    /* an index past the block would write beyond it */
    if (m_pu32Cells != nullptr && pValue != nullptr && u16Index < EM_BATT_GROUP_CELLS) {
        // Cells hold integers and floats alike as four raw bytes, so pValue must point to at least
        // four readable bytes. A dropped value also returns 0.
        memcpy(&m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

void CEMBattGroupManager::OnFileMsg(const MsgHead *pstMsg) { m_clEvent.OnFileMsg(pstMsg); }

u32 CEMBattGroupManager::GetTimeMultiple(u32 u32Unit) const
{
    switch (u32Unit) {
    case 0:
        return EmBatt_TimeMultiple(m_pu32Cells, BC_TM_MIN);
    case 1:
        return EmBatt_TimeMultiple(m_pu32Cells, BC_TM_HOUR);
    case 2:
        return EmBatt_TimeMultiple(m_pu32Cells, BC_TM_DAY);
    default:
        return 1;
    }
}

void CEMBattGroupManager::ResetFsm()
{
    EM_BGM_LOG(IVRA_LOG_ERR, "|------INITIAL FSM---------|");
    EM_BGM_LOG(IVRA_LOG_ERR, "|------INITIAL FSM---------|");
    const EmBattLink stLink = Link();
    stLink.SetU32(BC_CONN_STATE, 6);
    stLink.SetU32(BC_OFF_PENDING, 0);
    stLink.SetU32(BC_OFF_FLAG, 0);
    stLink.SetU32(BC_MGR_STATE, BMS_FLOAT);
    SendCurLimit(121.0f);
    m_clEvent.Reset();
    if (m_pFsm != nullptr) {
        m_pFsm->Reset();
    }
}

/* ---- supply and load roles ---- */

u32 CEMBattGroupManager::SupplySwitchOn()
{
    m_u32SupplyState = EM_SUPPLY_RUNNING;
    return 0;
}

u32 CEMBattGroupManager::SupplySwitchOff()
{
    // SupplyState turns only FAILED back into RUNNING, so a stop is not undone by the next Run
    // while the battery is present and not cut off.
    m_u32SupplyState = EM_SUPPLY_STOPPED;
    return 0;
}

void CEMBattGroupManager::SetSupplyGrant(u32, float fGranted) { m_fSupplyAllot = fGranted; }
void CEMBattGroupManager::SetLoadGrant(u32, float fGranted) { m_fLoadAllot = fGranted; }

u32 CEMBattGroupManager::LoadSwitchOn()
{
    // Does not connect the battery itself: it records the state only once the connection state
    // already reads 6. LoadSwitchOff is the reverse and refuses while it still reads 6.
    if (!EmBatt_Is(m_pu32Cells, BC_CONN_STATE, 6)) {
        return 1;
    }
    m_u32LoadState = 1;
    return 0;
}

u32 CEMBattGroupManager::LoadSwitchOff()
{
    if (EmBatt_Is(m_pu32Cells, BC_CONN_STATE, 6)) {
        return 1;
    }
    m_u32LoadState = 0;
    return 0;
}

/* ---- Run ---- */

void CEMBattGroupManager::StringCensus()
{
    u8 u8Count = 0;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fCap = 0.0f;
        // A string counts as present when its capacity cell can be read. With only strings 0 and 2
        // readable the count is 2 and the mask 0x5; the else branch clears the bit of a string
        // that has gone.
        if (GetParamF32(static_cast<u16>(BC_STRING_CAP1 + i), &fCap) == 0) {
            ++u8Count;
            m_u32StringMask |= (1u << i);
        } else {
            m_u32StringMask &= ~(1u << i);
        }
    }
    m_ucStringNum = u8Count;
    // All three parts get the same census before any other step of this Run uses them.
    m_clCap.SetPresence(m_u32StringMask, m_ucStringNum);
    m_clEvent.SetPresence(m_u32StringMask, m_ucStringNum);
    m_clPriority.SetPresence(m_u32StringMask, m_ucStringNum);
    u32 u32Slots = 1;
    if (GetParamU32(BC_STRING_SLOTS, &u32Slots) != 0) {
        u32Slots = 1;
    }
    /* only the eight capacity cells are capacities: a larger slot count reads no further */
    if (u32Slots > EM_BATT_STRINGS) {
        u32Slots = EM_BATT_STRINGS;
    }
    float fMin = 0.0f;
    if (m_clEvent.GetStringExtreme(0, BC_STRING_CAP1, u32Slots, &fMin) == 0) {
        EmBatt_PutF32(m_pu32Cells, BC_MIN_STRING_CAP, fMin);
    } else {
        // Replaces the previous minimum, so that LoadDemand and CurrentImbalance, which read this
        // cell, do not go on with a stale capacity.
        m_pu32Cells[BC_MIN_STRING_CAP] = EM_BATT_INVALID;
    }
}

void CEMBattGroupManager::RatedCurrent()
{
    float fRated = 0.0f, fMaxAc = 0.0f, fRated2 = 0.0f;
    // The second source wins when both qualify. A BC_RATED_CUR of 50 with BC_RECT_MAX_AC at 220
    // gives 50, and a BC_RATED_CUR2 of 60 then makes it 60; one of exactly 10 is ignored. If
    // neither qualifies, the last value stays, at first the 10 from Init.
    if (GetParamF32(BC_RATED_CUR, &fRated) == 0 && GetParamF32(BC_RECT_MAX_AC, &fMaxAc) == 0 && fMaxAc > 50.0f) {
        m_fRectRatedCur = fRated;
    }
    if (GetParamF32(BC_RATED_CUR2, &fRated2) == 0 && fRated2 > 10.0f) {
        m_fRectRatedCur = fRated2;
    }
}

// Events of the manual list step the machine in the same way but do not raise the capacity reset.
void CEMBattGroupManager::StepEvent(u16 u16Event, bool bAutomatic)
{
    if (u16Event == BEV_NONE || m_pFsm == nullptr) {
        return;
    }
    m_pFsm->Step(u16Event);
    /* an automatic boost end marks the charge complete for the capacity estimate */
    if (bAutomatic && (u16Event == BEV_CURRENT_BC_TO_FC || u16Event == BEV_PROTECT_TIME_BC_TO_FC || u16Event == BEV_PERIOD_BC_TO_FC)) {
        m_clCap.RaiseResetFlag();
        m_pu32Cells[BC_CAP_RESET_REQ] = 1;
    }
}

void CEMBattGroupManager::Run()
{
    // Both come from Init. Later steps index the block and use the state machine without a check
    // of their own.
    if (m_pu32Cells == nullptr || m_pFsm == nullptr) {
        return;
    }
    StringCensus();
    RatedCurrent();
    // Any mode other than 1, an unreadable one included, runs the automatic cycle.
    const u32 u32Manual = EmBatt_Is(m_pu32Cells, BC_CTRL_MODE, 1) ? 1u : 0u;
    // Cleared on a change in either direction, so that check times gathered in one mode are not
    // carried into the other.
    if (u32Manual != m_u32PrevManual) {
        m_clEvent.ClearCheckTimers();
        m_u32PrevManual = u32Manual;
    }
    if (u32Manual == 0) {
        AutomaticCycle();
    } else {
        ManualCycle();
    }
    TestLogStep();
    LoadRequest();
    m_clPriority.Step();
    LoadDemand();
    SupplyState();
}

void CEMBattGroupManager::AutomaticCycle()
{
    // Run comes twice per tick, so this part runs once per 2 s tick, the output step every second
    // tick and the capacity step every fifth. CurrentLimitCycle runs on every pass.
    if (++m_u8Auto2 >= BGM_EVERY_2ND) {
        m_u8Auto2 = 0;
        FloatVoltageTarget();
        m_clEvent.UpdateAuto(m_fChargeVolt);
        for (u32 u32List = 0; u32List < EM_BATT_AUTO_LISTS; ++u32List) {
            // Each list's event is stepped before the next list is run, so one pass can move the
            // machine more than once.
            StepEvent(m_clEvent.RunAutoList(u32List), true);
        }
        PeriodicGroup();
        BatteryCheck();
        ChangeLogLine();
        ValueDump();
    }
    if (++m_u8Auto4 >= BGM_EVERY_4TH) {
        m_u8Auto4 = 0;
        OutputStep();
    }
    if (++m_u8Auto10 >= BGM_EVERY_10TH) {
        m_u8Auto10 = 0;
        m_clCap.Step();
    }
    CurrentLimitCycle();
}

void CEMBattGroupManager::ManualCycle()
{
    float fFloat = 53.5f;
    // The fallback is assigned again because a failed read may not be relied on to leave fFloat
    // untouched.
    if (GetParamF32(BC_FC_VOLT, &fFloat) != 0) {
        fFloat = 53.5f;
    }
    m_fChargeVolt = fFloat;
    // ManualOutput takes the place of OutputStep here, and CurrentLimitCycle is not called in this
    // cycle.
    if (++m_u8Manu2 >= BGM_EVERY_2ND) {
        m_u8Manu2 = 0;
        m_clEvent.UpdateManual(m_fChargeVolt);
        StepEvent(m_clEvent.RunManualList(), false);
        PeriodicGroup();
        BatteryCheck();
        ChangeLogLine();
        ManualOutput();
    }
    if (++m_u8Manu10 >= BGM_EVERY_10TH) {
        m_u8Manu10 = 0;
        m_clCap.Step();
    }
}

void CEMBattGroupManager::PeriodicGroup()
{
    CcStartStep();
    FastChargeEnd();
    FastChargeCoefficient();
    CcAdjustStep();
    RectHandOver();
    CurrentImbalance();
    // The 2 is the time in seconds since the last call, as both cycles run this group every second
    // Run. It must follow if that period changes.
    SysErrorChecks(2);
    SoftStartTracking();
    PostTestWindow();
}

void CEMBattGroupManager::RectHandOver()
{
    u32 u32Ctrl = 0;
    // The request is repeated on each pass while the cell reads other than 1; an unreadable cell
    // is left alone.
    if (GetParamU32(BC_RECT_BATT_CTRL, &u32Ctrl) == 0 && u32Ctrl != 1) {
        Link().SetU32(BC_RECT_BATT_CTRL, 1);
    }
}

void CEMBattGroupManager::CurrentImbalance()
{
    if (m_clEvent.TestMode() != 4) {
        return;
    }
    u32 u32Slots = 1;
    if (GetParamU32(BC_STRING_SLOTS, &u32Slots) != 0) {
        u32Slots = 1;
    }
    if (u32Slots > EM_BATT_STRINGS) {
        u32Slots = EM_BATT_STRINGS;
    }
    float fMin = 0.0f, fMax = 0.0f, fThres = 0.0f, fCap = 0.0f;
    if (m_clEvent.GetStringExtreme(0, BC_STRING_CUR1, u32Slots, &fMin) != 0 ||
        m_clEvent.GetStringExtreme(1, BC_STRING_CUR1, u32Slots, &fMax) != 0 ||
        GetParamF32(BC_CUR_IMB_THRES, &fThres) != 0 || GetParamF32(BC_MIN_STRING_CAP, &fCap) != 0) {
        return;
    }
    // The allowed spread scales with the smallest string capacity. With a threshold of 0.05 and a
    // capacity of 100 the limit is 5: currents of 10 and 16 set the flag, 10 and 15 do not.
    const u32 u32Flag = (fMax - fMin > fThres * fCap) ? 1u : 0u;
    // Sent only when the flag differs from the cell, to avoid a set request on every pass.
    if (!EmBatt_Is(m_pu32Cells, BC_CUR_IMB, u32Flag)) {
        Link().SetU32(BC_CUR_IMB, u32Flag);
    }
}

void CEMBattGroupManager::ChangeLogLine()
{
    float fRect = 0.0f, fBatt = 0.0f;
    memcpy(&fRect, &m_pu32Cells[BC_RECT_TOTAL_CUR], 4);
    memcpy(&fBatt, &m_pu32Cells[BC_TOTAL_BATT_CUR], 4);
    const double dRectMove = fabs(static_cast<double>(fRect) - static_cast<double>(m_fLoggedRectCur));
    const double dBattMove = fabs(static_cast<double>(fBatt) - static_cast<double>(m_fLoggedBattCur));
    // The cells are copied without a validity check, so a difference can be NaN. In this negated
    // form NaN counts as no movement; a plain <= would let it through to the log.
    if (!(dRectMove > 10.0) && !(dBattMove > 5.0)) {
        return;
    }
    float fLoad = 0.0f, fVolt = 0.0f, fBus = 0.0f, fLimit = 0.0f, fCoef = 0.0f;
    memcpy(&fLoad, &m_pu32Cells[BC_LOAD_CUR], 4);
    memcpy(&fVolt, &m_pu32Cells[BC_RECT_VOLT], 4);
    memcpy(&fBus, &m_pu32Cells[BC_BUS_VOLT], 4);
    memcpy(&fLimit, &m_pu32Cells[BC_RECT_LIMIT], 4);
    memcpy(&fCoef, &m_pu32Cells[BC_CHG_COEF_USE], 4);
    EM_BGM_LOG(IVRA_LOG_ERR, "F>P%.02f B%.02f L%.02f P%.02f B%.02f L%.02f B%.02f S%d K%d", static_cast<double>(fRect),
               static_cast<double>(fBatt), static_cast<double>(fLoad), static_cast<double>(fVolt),
               static_cast<double>(fBus), static_cast<double>(fLimit), static_cast<double>(fCoef),
               static_cast<int>(m_pu32Cells[BC_MGR_STATE]), static_cast<int>(m_pu32Cells[BC_SOFT_CHG_MODE]));
    // The references move only when a line is written, so slow drift adds up: a rectifier current
    // going 0, 4, 8, 11 is logged at 11.
    m_fLoggedRectCur = fRect;
    m_fLoggedBattCur = fBatt;
}

void CEMBattGroupManager::ValueDump()
{
    /* 335 lines per tick: formatted only when the module's level lets level 2 through */
    const u8 u8Ctrl = LogModuleLevel[IVRA_MODULE_ENERGY_MANAGE];
    // The low four bits hold the level, and bits 4 and 5 must not both be clear. 0x12 lets the
    // dump through; 0x13 and 0x02 do not.
    if ((u8Ctrl & 0x0Fu) > IVRA_LOG_INF || (u8Ctrl & 0x30u) == 0) {
        return;
    }
    for (u16 i = 0; i < EM_BATT_GROUP_CELLS; ++i) {
        float fValue = 0.0f;
        memcpy(&fValue, &m_pu32Cells[i], 4);
        // The block does not say which cells are floats, so each is printed both as raw hex and as
        // a float.
        EM_BGM_LOG(IVRA_LOG_INF, "F> [%d] %#x / %.02f", i, m_pu32Cells[i], static_cast<double>(fValue));
    }
}

void CEMBattGroupManager::TestLogStep()
{
    CEMBattTestLog &clLog = m_clEvent.TestLog();
    clLog.ConversionStart();
    // The flag is cleared once handled, so each start or end of a test is logged once, and a new
    // log is open before the sample below is taken.
    const u16 u16Flag = m_pFsm->GetTestFlag();
    if (u16Flag == BFSM_TEST_ENTERED) {
        clLog.StartTestLog();
        m_pFsm->ClearTestFlag();
    } else if (u16Flag == BFSM_TEST_LEFT || u16Flag == 3) {
        clLog.FinishTestLog();
        m_pFsm->ClearTestFlag();
    }
    if (clLog.ClearCheck() == 1) {
        clLog.DeleteAllLogs();
    }
    clLog.SampleTestLog();
}

void CEMBattGroupManager::LoadRequest()
{
    u32 u32Conn = EM_BATT_INVALID;
    if (GetParamU32(BC_CONN_STATE, &u32Conn) != 0 || u32Conn > 6) {
        return;
    }
    if (++m_u8LoadPass < BGM_LOAD_PASSES) {
        return;
    }
    m_u8LoadPass = 0;
    // Between these passes the state set by LoadSwitchOn or LoadSwitchOff stands. A set off flag
    // sheds even while the connection state is 6.
    m_u32LoadState = (EmBatt_Is(m_pu32Cells, BC_OFF_FLAG, 1) || u32Conn != 6) ? EM_LOAD_SHED : EM_LOAD_RECONNECT;
}

void CEMBattGroupManager::LoadDemand()
{
    if (EmBatt_Is(m_pu32Cells, BC_OFF_FLAG, 1)) {
        m_stLoadDemand.fPower = 0.0f;
        return;
    }
    float fCap = 0.0f, fCoef = 0.0f, fBus = 0.0f;
    // If any of the three cannot be read, the last demand stays.
    if (GetParamF32(BC_MIN_STRING_CAP, &fCap) == 0 && GetParamF32(BC_CHG_COEF_USE, &fCoef) == 0 &&
        GetParamF32(BC_BUS_VOLT, &fBus) == 0) {
        // Voltage times charge current, with every string taken at the smallest capacity. Two
        // strings of 100 at a coefficient of 0.1 make 20 A, which at 53.5 V is 1070 W.
        m_stLoadDemand.fPower = fBus * (static_cast<float>(m_ucStringNum) * (fCap * fCoef));
    }
}

void CEMBattGroupManager::SupplyState()
{
    if (EmBatt_Is(m_pu32Cells, BC_OFF_FLAG, 1) || m_ucStringNum == 0) {
        m_u32SupplyState = EM_SUPPLY_FAILED;
    } else if (m_u32SupplyState == EM_SUPPLY_FAILED) {
        m_u32SupplyState = EM_SUPPLY_RUNNING;
    }
}
