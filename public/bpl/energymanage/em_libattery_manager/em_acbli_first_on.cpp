/*
 * Steps the modules through nine sub-states, from waiting for mains to enabling the group. Each
 * Run adds 2 to the timer, lets CheckAbnormal stop the pass and otherwise calls the handler that
 * the table names for the current sub-state. Handlers move on through ChangeSubState, which
 * restarts the timer; a sub-state that outlasts its limit falls back to 0 with the marks cleared.
 * ACBM_FIRST_ON_MARK carries from handler to handler which modules were told to switch on, and
 * ACB_FIRST_ON_DONE reports the end of the sequence.
 */
#include "em_acbli_first_on.h"

#include <math.h>

#include "em_acbli_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBF_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_first_on"
#define EM_ACBF_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBF_SRC, __LINE__, __VA_ARGS__)

// clang-format off
const CEMAcbLiFirstOn::SubStateRow CEMAcbLiFirstOn::s_astSubStates[ACB_SUB_STATES] = {
    {0, 1800, &CEMAcbLiFirstOn::WaitMains},
    {1,  600, &CEMAcbLiFirstOn::WaitModules},
    {2, 7200, &CEMAcbLiFirstOn::WaitModuleVolt},
    {3,  180, &CEMAcbLiFirstOn::ApproachLowest},
    {4,  600, &CEMAcbLiFirstOn::SwitchOnLowest},
    {5,  600, &CEMAcbLiFirstOn::SwitchOnBelowBus},
    {6,  600, &CEMAcbLiFirstOn::LimitedCharge},
    {7, 7200, &CEMAcbLiFirstOn::LimitedBoost},
    {8,  600, &CEMAcbLiFirstOn::EnableGroup},
};
// clang-format on

/* Seconds of discharge seen by CheckSupply; the voltage last logged. */
static u32 s_u32DischargeTime = 0;
// False until SetChargeVolt has taken a first comparison value from the rectifier cell, so the
// initial 0 is not mistaken for a logged voltage.
static bool s_bVoltLogged = false;
static float s_fLoggedVolt = 0.0f;

void CEMAcbLiFirstOn::ResetShared()
{
    s_u32DischargeTime = 0;
    s_bVoltLogged = false;
    s_fLoggedVolt = 0.0f;
}

CEMAcbLiFirstOn::~CEMAcbLiFirstOn() { m_cells.Bind(nullptr, nullptr, nullptr); }

void CEMAcbLiFirstOn::Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice)
{
    // An incomplete set is ignored and the earlier binding stays; the destructor therefore unbinds
    // m_cells directly.
    if (pu32Cells != nullptr && pSigMgr != nullptr && pDevice != nullptr) {
        m_cells.Bind(pu32Cells, pSigMgr, pDevice);
    }
}

void CEMAcbLiFirstOn::Run(u16 u16ModCap, u16 u16ModNum, void **ppModules)
{
    if (!m_cells.Bound()) {
        return;
    }
    m_mods.u16Cap = u16ModCap;
    m_mods.u16Count = (ppModules != nullptr) ? u16ModNum : 0;
    m_mods.ppModules = ppModules;
    m_uiTimer += 2;
    // Comes before the handler, since an abnormal pass has just reset the sequence and must not
    // act on it.
    if (CheckAbnormal() == 1) {
        return;
    }
    for (const SubStateRow &stRow : s_astSubStates) {
        if (stRow.sSubState == m_sSubState) {
            // Sub-state 3 with its limit of 180 still runs its handler at 180 s; at 182 the
            // sequence starts over.
            if (m_uiTimer > stRow.u32Limit) {
                FullReset();
            } else {
                (this->*stRow.pfnHandler)();
            }
            return;
        }
    }
    FullReset();
}

void CEMAcbLiFirstOn::RequestSwitchEnable(u32 u32Value)
{
    m_cells.Req(ACB_SWITCH_ENABLE0, u32Value);
    m_cells.Req(ACB_SWITCH_ENABLE1, u32Value);
    m_cells.Req(ACB_SWITCH_ENABLE2, u32Value);
}

// Requests the switch enables that WaitMains took away, so that a broken-off sequence does not
// leave them at 0. The module marks stay; FullReset clears those too.
void CEMAcbLiFirstOn::Reset()
{
    m_uiTimer = 0;
    if (m_sSubState != 0) {
        m_sSubState = 0;
        EM_ACBF_LOG(IVRA_LOG_ERR, "Reset>T:%d", 0);
    }
    RequestSwitchEnable(1);
}

void CEMAcbLiFirstOn::FullReset()
{
    Reset();
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        (void)SetCell(m_mods.At(i), ACBM_FIRST_ON_MARK, 0u);
    }
}

// sFrom guards against a handler acting in another sub-state. Restarting the timer gives each
// sub-state its own limit and waits.
void CEMAcbLiFirstOn::ChangeSubState(s16 sFrom, s16 sTo)
{
    if (m_sSubState != sFrom || m_sSubState == sTo) {
        EM_ACBF_LOG(IVRA_LOG_ERR, "Sub Fsm change err");
        return;
    }
    m_sSubState = sTo;
    m_uiTimer = 0;
    EM_ACBF_LOG(IVRA_LOG_ERR, "SF>F:%d->T:%d", sFrom, sTo);
}

// Caps the voltage at ACB_EC_VOLT and sends a request only if the cell differs by more than 0.001,
// so calling it in each pass sends nothing more once the cell has followed. With ACB_EC_VOLT at
// 55.2, a wish for 56.4 becomes 55.2.
void CEMAcbLiFirstOn::SetChargeVolt(float fVolt)
{
    if (m_cells.Valid(ACB_EC_VOLT) && fVolt > m_cells.F32(ACB_EC_VOLT)) {
        fVolt = m_cells.F32(ACB_EC_VOLT);
    }
    float fRect = m_cells.F32Or(ACB_RECT_MANUAL_VOLT, 0.0f);
    if (!s_bVoltLogged) {
        s_bVoltLogged = true;
        s_fLoggedVolt = fRect;
    }
    if (fabsf(fRect - fVolt) > 0.001f) {
        m_cells.ReqF(ACB_RECT_MANUAL_VOLT, fVolt);
        EM_ACBF_LOG(IVRA_LOG_INF, "V:%.02f", static_cast<double>(fVolt));
    }
    if (fabsf(s_fLoggedVolt - fVolt) > 0.1f) {
        s_fLoggedVolt = fVolt;
        EM_ACBF_LOG(IVRA_LOG_ERR, "V:%.02f", static_cast<double>(fVolt));
    }
}

void CEMAcbLiFirstOn::SetCurrLimit(float fLimit)
{
    // Written straight to the cells, value first, so the pending flag is not raised beside an old
    // limit.
    m_cells.PutF(ACB_LIMIT_REQ, fLimit);
    m_cells.Put(ACB_LIMIT_REQ_PENDING, 1);
}

// The first present module with a valid voltage seeds the search, and a tie keeps the lower index.
// On a result of 0 the voltage is left unwritten, so the caller must test the result.
u32 CEMAcbLiFirstOn::FindLowestModule(float *pfVolt, u16 *pu16Index)
{
    *pu16Index = 0;
    u16 u16First = EM_ACB_NONE;
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (CellIs(pModule, ACBM_PRESENT, 1) && CellValid(pModule, ACBM_VOLT)) {
            u16First = i;
            break;
        }
    }
    if (u16First == EM_ACB_NONE) {
        return 0;
    }
    *pfVolt = GetCellF(m_mods.At(u16First), ACBM_VOLT);
    *pu16Index = u16First;
    EM_ACBF_LOG(IVRA_LOG_INF, "V:%.02f I:%d", static_cast<double>(*pfVolt), u16First);
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!CellIs(pModule, ACBM_PRESENT, 1)) {
            continue;
        }
        float fVolt = GetCellF(pModule, ACBM_VOLT);
        EM_ACBF_LOG(IVRA_LOG_INF, "V:%.02f I:%d", static_cast<double>(fVolt), i);
        if (CellValid(pModule, ACBM_VOLT) && fVolt < *pfVolt) {
            *pfVolt = fVolt;
            *pu16Index = i;
        }
    }
    return 1;
}

// Acknowledges the faults that exist at the end of first-on; CheckRestart then ignores them until
// ClearFaultMarks sees the bits gone.
void CEMAcbLiFirstOn::MarkFaultModules()
{
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (CellIs(pModule, ACBM_PRESENT, 1) && (GetCell(pModule, ACBM_STATUS_BITS) & ACBM_FAULT_BITS) != 0) {
            (void)SetCell(pModule, ACBM_FAULT_MARK, 1u);
        }
    }
}

// Returns 0 at once when no rectifier works, or after 12 s of discharge at -1.9501 A or below with
// ACB_SYS_STATUS_1125 at 1. An invalid current reads as NaN, fails the comparison and clears the
// time.
u32 CEMAcbLiFirstOn::CheckSupply()
{
    s_u32DischargeTime = (m_cells.F32(ACB_GROUP_CURRENT) <= -1.9501f) ? s_u32DischargeTime + 2 : 0;
    if ((s_u32DischargeTime > 10 && m_cells.Is(ACB_SYS_STATUS_1125, 1)) || m_cells.Is(ACB_RECT_WORK_COUNT, 0)) {
        return 0;
    }
    return 1;
}

u32 CEMAcbLiFirstOn::CheckAbnormal()
{
    u32 u32AcFail = m_cells.U32Or(ACB_AC_FAIL2, 0);
    u32 u32Online = m_cells.U32Or(ACB_ONLINE_NUM, 0);
    u32 u32Hold = m_cells.U32Or(ACB_HOLD_FLAG, 0);
    float fFcVolt = m_cells.F32Or(ACB_FC_VOLT, 54.5f);
    float fGroupVolt = m_cells.F32Or(ACB_GROUP_VOLT, 53.5f);
    u32 u32Supply = CheckSupply();
    // No handler will run in these cases, so voltage and limit are set here; on hold the voltage
    // follows the group, 53.5 V giving 54.5 V.
    if (m_mods.u16Count == 0 || u32Online == 0 || u32Hold != 0) {
        SetChargeVolt((u32Hold != 0) ? fGroupVolt + 1.0f : fFcVolt);
        SetCurrLimit(-1.0f);
    }
    /* Failed mains start the sequence over, except in sub-state 0, which waits for them and
     * starts the diesel generator meanwhile. */
    bool bMainsOk = (u32AcFail != 1) || (m_sSubState == 0);
    // A rise in the online count restarts the sequence, a fall to a nonzero count does not: 3 to 4
    // is abnormal, 4 to 3 is not. The new counts are stored either way, so one change costs one
    // pass and not a lasting stop.
    bool bNormal = m_sLastModNum == static_cast<s16>(m_mods.u16Count) && m_sLastModNum != 0 && u32Online != 0 &&
                   u32Hold == 0 && m_uiLastOnline >= u32Online && bMainsOk && u32Supply == 1;
    m_uiLastOnline = u32Online;
    if (bNormal) {
        return 0;
    }
    EM_ACBF_LOG(IVRA_LOG_WRN, "Abnor!");
    m_sLastModNum = static_cast<s16>(m_mods.u16Count);
    FullReset();
    return 1;
}

bool CEMAcbLiFirstOn::AnyPresentWith(u16 u16Cell, u32 u32Value) const
{
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (CellIs(pModule, ACBM_PRESENT, 1) && CellIs(pModule, u16Cell, u32Value)) {
            return true;
        }
    }
    return false;
}

void CEMAcbLiFirstOn::WaitMains()
{
    // An invalid flag counts as mains present. The generator request is repeated in each pass of
    // the wait.
    if (m_cells.U32Or(ACB_AC_FAIL2, 0) != 0) {
        m_cells.Req(ACB_DG_RUN_CTRL, 1);
        return;
    }
    RequestSwitchEnable(0);
    ChangeSubState(0, 1);
}

void CEMAcbLiFirstOn::WaitModules()
{
    m_cells.Req(ACB_FIRST_ON_CMD, 1);
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!CellIs(pModule, ACBM_PRESENT, 1)) {
            continue;
        }
        // Holds while a present module is not ready, or runs in a work mode other than 6.
        if (CellIs(pModule, ACBM_READY, 0) ||
            (CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING) && !CellIs(pModule, ACBM_WORK_MODE, 6))) {
            return;
        }
    }
    ChangeSubState(1, 2);
}

void CEMAcbLiFirstOn::WaitModuleVolt()
{
    SetChargeVolt(54.0f);
    SetCurrLimit(-1.0f);
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        // Only present modules in work mode 0 must reach the voltage, 51 V or 49 V for a nonzero
        // variant; the others are passed over.
        if (!CellIs(pModule, ACBM_PRESENT, 1) || !CellIs(pModule, ACBM_WORK_MODE, 0)) {
            continue;
        }
        bool bVariant = CellValid(pModule, ACBM_VARIANT) && GetCell(pModule, ACBM_VARIANT) != 0;
        if (GetCellF(pModule, ACBM_VOLT) < (bVariant ? 49.0f : 51.0f)) {
            return;
        }
    }
    ChangeSubState(2, 3);
}

void CEMAcbLiFirstOn::ApproachLowest()
{
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        (void)SetCell(m_mods.At(i), ACBM_FIRST_ON_MARK, 0u);
    }
    float fVolt = 0.0f;
    u16 u16Index = 0;
    if (FindLowestModule(&fVolt, &u16Index) == 1) {
        // Aims just above the lowest module: 51.2 V gives 51.7 V, 53.8 V gives 54 V. A higher
        // ACB_BLVD_VOLT wins even over the 54 V cap.
        float fTarget = EmAcb_Min(fVolt + 0.5f, 54.0f);
        if (m_cells.Valid(ACB_BLVD_VOLT) && m_cells.F32(ACB_BLVD_VOLT) > fTarget) {
            fTarget = m_cells.F32(ACB_BLVD_VOLT);
        }
        SetChargeVolt(fTarget);
    }
    SetCurrLimit(-1.0f);
    if (m_uiTimer > 59) {
        ChangeSubState(3, 4);
    }
}

void CEMAcbLiFirstOn::SwitchOnLowest()
{
    float fVolt = 0.0f;
    u16 u16Index = 0;
    if (FindLowestModule(&fVolt, &u16Index) == 0) {
        return;
    }
    CEMAcbLiBattManage *pModule = m_mods.At(u16Index);
    (void)SetCell(pModule, ACBM_FIRST_ON_MARK, 1u);
    (void)SetCell(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_ON);
    EM_ACBF_LOG(IVRA_LOG_ERR, "M:%d ON:%d V:%.02f", u16Index, ACBM_CMD_ON, static_cast<double>(fVolt));
    // The mark stays if the module runs; otherwise it is cleared, and the next pass searches for
    // the lowest module anew.
    if (CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING)) {
        ChangeSubState(4, 5);
        return;
    }
    (void)SetCell(pModule, ACBM_FIRST_ON_MARK, 0u);
    // After 180 s the sequence goes on without waiting for the module to run. It is marked all the
    // same, because LimitedCharge does not finish while a present module has its mark at 0.
    if (m_uiTimer > 180) {
        (void)SetCell(pModule, ACBM_FIRST_ON_MARK, 1u);
        ChangeSubState(4, 5);
    }
}

/* Marks and switches on every present module below the voltage. */
void CEMAcbLiFirstOn::SwitchOnBelow(float fBus, u16 u16Level)
{
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        CEMAcbLiBattManage *pModule = m_mods.At(i);
        if (!CellIs(pModule, ACBM_PRESENT, 1)) {
            continue;
        }
        // An unknown voltage counts as 0, so such a module is switched on at any threshold above
        // 0.
        float fVolt = CellValid(pModule, ACBM_VOLT) ? GetCellF(pModule, ACBM_VOLT) : 0.0f;
        if (fVolt < fBus) {
            (void)SetCell(pModule, ACBM_FIRST_ON_MARK, 1u);
            (void)SetCell(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_ON);
            EM_ACBF_LOG(u16Level, "M:%d ON:%d V:%.02f B:%.02f", i, ACBM_CMD_ON, static_cast<double>(fVolt),
                        static_cast<double>(fBus));
        }
    }
}

void CEMAcbLiFirstOn::SwitchOnBelowBus()
{
    if (!m_cells.Valid(ACB_BUS_VOLT)) {
        return;
    }
    float fBus = m_cells.F32(ACB_BUS_VOLT);
    SwitchOnBelow(fBus, IVRA_LOG_ERR);
    bool bWaiting = false;
    for (u16 i = 0; i < m_mods.u16Count && !bWaiting; ++i) {
        const CEMAcbLiBattManage *pModule = m_mods.At(i);
        // Looks for marked modules that do not run yet; the wait for them ends after 180 s, so one
        // that fails to start does not hold up the rest.
        bWaiting = CellIs(pModule, ACBM_FIRST_ON_MARK, 1) && !CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING);
    }
    if (bWaiting && m_uiTimer <= 180) {
        return;
    }
    ChangeSubState(5, 6);
}

void CEMAcbLiFirstOn::LimitedCharge()
{
    if (!m_cells.Valid(ACB_BUS_VOLT)) {
        return;
    }
    float fBus = m_cells.F32(ACB_BUS_VOLT);
    if (m_cells.Valid(ACB_ONLINE_CAP) && m_cells.F32(ACB_ONLINE_CAP) > 0.0f) {
        // Relative to the measured bus, so the target climbs with it from pass to pass: 52.0 V
        // asks for 52.5 V.
        SetChargeVolt(fBus + 0.5f);
    } else {
        // The lowered fBus also sets the switch-on threshold further down.
        fBus = EmAcb_Min(fBus, m_cells.F32Or(ACB_FC_VOLT, 54.5f));
        SetChargeVolt(fBus + 0.1f);
    }
    SetCurrLimit(0.3f);
    if (m_uiTimer <= 59) {
        return;
    }
    SwitchOnBelow(fBus + 0.25f, IVRA_LOG_ERR);
    if (AnyPresentWith(ACBM_FIRST_ON_MARK, 0) || !m_cells.Valid(ACB_TOTAL_CAP)) {
        return;
    }
    // Half of one 48th of the total must be online, about 50 Ah for 4800 Ah. An invalid online
    // capacity is NaN, fails the comparison and keeps the sub-state.
    if (m_cells.F32(ACB_ONLINE_CAP) > m_cells.F32(ACB_TOTAL_CAP) / 48.0f / 2.0f - 0.001f) {
        ChangeSubState(6, 7);
    }
}

void CEMAcbLiFirstOn::LimitedBoost()
{
    SetChargeVolt(56.4f);
    SetCurrLimit(0.3f);
    if (m_uiTimer < 60 || !m_cells.Valid(ACB_BUS_VOLT)) {
        return;
    }
    float fBus = m_cells.F32(ACB_BUS_VOLT);
    SwitchOnBelow(fBus + 0.25f, IVRA_LOG_INF);
    if (!m_cells.Valid(ACB_ONLINE_CAP) || !m_cells.Valid(ACB_TOTAL_CAP)) {
        return;
    }
    // Compared with LimitedCharge, the bus must also have risen above 53 V before the group is
    // enabled.
    if (fBus > 53.0f && m_cells.F32(ACB_ONLINE_CAP) > m_cells.F32(ACB_TOTAL_CAP) / 48.0f / 2.0f - 0.001f) {
        ChangeSubState(7, 8);
    }
}

void CEMAcbLiFirstOn::EnableGroup()
{
    RequestSwitchEnable(1);
    for (u16 i = 0; i < m_mods.u16Count; ++i) {
        CEMAcbLiBattManage *pModule = m_mods.At(i);
        (void)SetCell(pModule, ACBM_CMD_2005, 1u);
        // Leaves at the first module without an acknowledgement, so a later module gets its
        // command only after the earlier ones have answered.
        if (CellIs(pModule, ACBM_PRESENT, 1) && CellIs(pModule, ACBM_ACK, 0)) {
            return;
        }
    }
    if (m_cells.Is(ACB_RESTART_FLAG1, 1)) {
        return;
    }
    // Marking comes before the done flag, so that first-on does not read as done with these faults
    // still unacknowledged.
    MarkFaultModules();
    m_cells.Put(ACB_FIRST_ON_DONE, 1);
    ChangeSubState(8, 0);
}
