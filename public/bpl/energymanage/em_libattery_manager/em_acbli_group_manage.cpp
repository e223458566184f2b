/*
 * Works the ACB group in divided steps of Run: a pass evaluates the events, applies the state
 * changes of a table, runs the power-on sequence in state 0, switches single modules off or on and
 * then regulates. OnSignal fills the one block of cells that the embedded parts share, and they
 * get the module table afresh at each call because it can move when it grows. Init must have
 * allocated and bound the block first; until then Run does nothing.
 */
#include "em_acbli_group_manage.h"

#include <math.h>
#include <string.h>

#include "em_batt_common.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_ACBG_SRC "../public/bpl/energymanage/em_libattery_manager/em_acbli_group_manage"
#define EM_ACBG_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_ACBG_SRC, __LINE__, __VA_ARGS__)

// clang-format off
const CEMAcbLiBattGroupManage::FsmRow CEMAcbLiBattGroupManage::s_astFsm[ACB_FSM_ROWS] = {
    {ACB_ST_FLOAT,    ACB_ST_FIRST_ON, &CEMAcbLiEvent::CheckRestart},
    {ACB_ST_BOOST,    ACB_ST_FIRST_ON, &CEMAcbLiEvent::CheckRestart},
    {ACB_ST_DISCH,    ACB_ST_FIRST_ON, &CEMAcbLiEvent::CheckRestart},
    {ACB_ST_FIRST_ON, ACB_ST_BOOST,    &CEMAcbLiEvent::CheckFirstOnDone},
    {ACB_ST_FLOAT,    ACB_ST_DISCH,    &CEMAcbLiEvent::CheckDischarge},
    {ACB_ST_BOOST,    ACB_ST_DISCH,    &CEMAcbLiEvent::CheckDischarge},
    {ACB_ST_DISCH,    ACB_ST_BOOST,    &CEMAcbLiEvent::CheckCharge},
    {ACB_ST_FLOAT,    ACB_ST_BOOST,    &CEMAcbLiEvent::CheckBoost},
    {ACB_ST_BOOST,    ACB_ST_FLOAT,    &CEMAcbLiEvent::CheckFloat},
    {ACB_ST_FLOAT,    ACB_ST_OFF,      &CEMAcbLiEvent::CheckManualOff},
    {ACB_ST_BOOST,    ACB_ST_OFF,      &CEMAcbLiEvent::CheckManualOff},
    {ACB_ST_DISCH,    ACB_ST_OFF,      &CEMAcbLiEvent::CheckManualOff},
    {ACB_ST_FIRST_ON, ACB_ST_OFF,      &CEMAcbLiEvent::CheckManualOff},
    {ACB_ST_OFF,      ACB_ST_BOOST,    &CEMAcbLiEvent::CheckOnAgain},
};
// clang-format on

/* Dividers of Run: the pass, the capacity step, the load request. */
static u8 s_u8PassDivider = 0;
// Counts calls of Run, not passes: ten calls are five ticks, so the capacity step comes every 10
// s.
static u8 s_u8CapDivider = 0;
// Advances only while the connect cell holds a usable value; the eleventh such call goes through.
static u8 s_u8LoadDivider = 0;

// The dividers are file statics, so they keep their phase when one manager is destroyed and
// another is built, unless this is called.
void CEMAcbLiBattGroupManage::ResetShared()
{
    s_u8PassDivider = 0;
    s_u8CapDivider = 0;
    s_u8LoadDivider = 0;
    CEMAcbLiFirstOn::ResetShared();
    CEMAcbLiAdjVoltLmtCurr::ResetShared();
    CEMAcbLiBattCap::ResetShared();
}

CEMAcbLiBattGroupManage::CEMAcbLiBattGroupManage()
{
    EM_ACBG_LOG(IVRA_LOG_ERR, "AcbLgM:%p", static_cast<void *>(this));
}

CEMAcbLiBattGroupManage::~CEMAcbLiBattGroupManage()
{
    // Drops the accessor's pointer before the block behind it is freed.
    m_cells.Bind(nullptr, nullptr, nullptr);
    EmPublic_FreeCells(m_pu32Cells, EM_ACBG_SRC, __LINE__);
    m_pu32Cells = nullptr;
    /* the table only; the module managers belong to the framework */
    EmPublic_FreeArray(m_ppModules);
    m_ppModules = nullptr;
}

u32 CEMAcbLiBattGroupManage::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        return 1;
    }
    m_pSigMgr = pSignals;
    m_stDevAttr = *pstCfg;
    if (EmPublic_RenewCells(this, EM_ACB_GROUP_CELLS, EM_ACBG_SRC, __LINE__) != 0) {
        EM_ACBG_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    void **ppModules = nullptr;
    if (EmPublic_AllocPtrArray(EM_ACB_MODULE_ROOM, &ppModules) != 0) {
        return 1;
    }
    // The old table is released only once the new one exists. The count restarts at 0, so modules
    // entered before a repeated Init have to register again.
    EmPublic_FreeArray(m_ppModules);
    m_ppModules = ppModules;
    m_u16ModuleCap = EM_ACB_MODULE_ROOM;
    m_u16ModuleCount = 0;

    CEMDeviceInterface *pDevice = this;
    m_cells.Bind(m_pu32Cells, pSignals, pDevice);
    m_cells.Put(ACB_FIRST_ON_DONE, 0);
    // Starts as connected, so ReconnectLoad is accepted and ShedLoad refused until this cell
    // changes.
    m_cells.Put(ACB_CONNECT_CTRL, ACB_CONNECTED);
    m_clEvent.Bind(m_pu32Cells, pSignals, pDevice);
    m_clAdjVolt.Bind(m_pu32Cells, pSignals, pDevice);
    m_clFirstOn.Bind(m_pu32Cells, pSignals, pDevice);
    m_clCap.Bind(m_pu32Cells, pSignals, pDevice);
    return 0;
}

u32 CEMAcbLiBattGroupManage::OnSignal(u16 u16Index, const void *pValue)
{
    if (pValue == nullptr || m_pu32Cells == nullptr || u16Index >= m_u16CellCount) {
        return 1;
    }
    u32 u32Raw = 0;
    // The caller must supply at least 4 bytes. They are copied twice, as integer for the cell and
    // as float for the log: 0x3F800000 is stored unchanged and logged as f:1.00.
    memcpy(&u32Raw, pValue, 4);
    float fValue = 0.0f;
    memcpy(&fValue, pValue, 4);
    m_pu32Cells[u16Index] = u32Raw;
    EM_ACBG_LOG(IVRA_LOG_DBG, "S>[%d]:%#x f:%.02f", u16Index, u32Raw, static_cast<double>(fValue));
    return 0;
}

u32 CEMAcbLiBattGroupManage::RegAcbLiBatt(CEMAcbLiBattManage *pModule)
{
    EM_ACBG_LOG(IVRA_LOG_ERR, "RegAcbLiBatt %p", static_cast<void *>(pModule));
    if (pModule == nullptr || m_ppModules == nullptr) {
        return 1;
    }
    // Table and capacity go by address because growing replaces both; a module's index is its
    // place in this table.
    return EmPublic_AddPtr(pModule, &m_u16ModuleCap, &m_u16ModuleCount, &m_ppModules);
}

u32 CEMAcbLiBattGroupManage::UnRegAcbLi(CEMAcbLiBattManage *pModule)
{
    EM_ACBG_LOG(IVRA_LOG_ERR, "UnRegAcbLi %p %d", static_cast<void *>(pModule), m_u16ModuleCount);
    if (m_ppModules == nullptr) {
        return 1;
    }
    return EmPublic_RemovePtr(pModule, &m_u16ModuleCount, m_ppModules);
}

// Confirms a connection that the cell already shows and orders nothing itself; ShedLoad is the
// mirror image and refuses while the cell still reads connected.
u32 CEMAcbLiBattGroupManage::ReconnectLoad()
{
    if (m_pu32Cells == nullptr || !m_cells.Is(ACB_CONNECT_CTRL, ACB_CONNECTED)) {
        return 1;
    }
    m_u32LoadState = 1;
    return 0;
}

u32 CEMAcbLiBattGroupManage::ShedLoad()
{
    if (m_pu32Cells == nullptr || m_cells.Is(ACB_CONNECT_CTRL, ACB_CONNECTED)) {
        return 1;
    }
    m_u32LoadState = 0;
    return 0;
}

void CEMAcbLiBattGroupManage::Run()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    // Counting before comparing gives a period of exactly two calls. Both dividers start at 0 and
    // advance together, so the tenth call is also a pass and the capacity step works on its
    // results.
    if (++s_u8PassDivider > 1) {
        s_u8PassDivider = 0;
        Pass();
    }
    if (++s_u8CapDivider > 9) {
        s_u8CapDivider = 0;
        m_clCap.Run();
    }
    UpdateLoadRequest();
}

void CEMAcbLiBattGroupManage::Pass()
{
    // Events come first because the state machine's checks ask the same object. The state cell is
    // read again after StepFsm, so a state 0 entered just now starts its sequence in this pass.
    m_clEvent.Run(m_u16ModuleCap, m_u16ModuleCount, m_ppModules);
    StepFsm();
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_FIRST_ON)) {
        m_clFirstOn.Run(m_u16ModuleCap, m_u16ModuleCount, m_ppModules);
    }
    ControlModules();
    m_clAdjVolt.Run(m_u16ModuleCap, m_u16ModuleCount, m_ppModules);
}

void CEMAcbLiBattGroupManage::UpdateLoadRequest()
{
    /* an invalid value reads above 6 */
    if (m_cells.Raw(ACB_CONNECT_CTRL) > ACB_CONNECTED) {
        return;
    }
    if (++s_u8LoadDivider > 10) {
        // The shed flag wins over a connected cell; with the flag clear, a connect value below the
        // connected one still requests shedding.
        bool bShed = m_cells.Is(ACB_SHED_FLAG, 1) || !m_cells.Is(ACB_CONNECT_CTRL, ACB_CONNECTED);
        m_u32LoadState = bShed ? EM_LOAD_SHED : EM_LOAD_RECONNECT;
        s_u8LoadDivider = 0;
    }
}

void CEMAcbLiBattGroupManage::StepFsm()
{
    if (!m_cells.Valid(ACB_MGR_STATE)) {
        return;
    }
    // Rows are matched against the state at the start of the pass, so float to boost cannot run on
    // through a boost row in the same pass.
    const u32 u32State = m_cells.Raw(ACB_MGR_STATE);
    // The loop goes on after a hit. When several rows of the start state report an event, each is
    // carried out in table order and the last decides the state, so the place of a row matters.
    for (const FsmRow &stRow : s_astFsm) {
        if (stRow.u32From != u32State) {
            continue;
        }
        u32 u32Event = (m_clEvent.*stRow.pfnCheck)();
        if (u32Event == 0) {
            continue;
        }
        OnExit(stRow.u32From, stRow.u32To, u32Event);
        OnEnter(stRow.u32To, stRow.u32From, u32Event);
        EM_ACBG_LOG(IVRA_LOG_ERR, "S=%d->D=%d E:%d", stRow.u32From, stRow.u32To, u32Event);
    }
}

void CEMAcbLiBattGroupManage::OnExit(u32 u32From, u32, u32 u32Event)
{
    if (u32From == ACB_ST_FIRST_ON) {
        if (u32Event == ACB_EV_FIRST_ON_END) {
            // Cleared on leaving, so that a later first power-on does not find the mark of this
            // one.
            m_cells.Put(ACB_FIRST_ON_DONE, 0);
        } else if (u32Event == ACB_EV_MANUAL_OFF) {
            m_clFirstOn.FullReset();
        }
    } else if (u32From == ACB_ST_OFF) {
        m_cells.Put(ACB_ON_OFF_CTRL, 1);
        m_cells.Req(ACB_ON_OFF_CTRL, 1);
    }
}

void CEMAcbLiBattGroupManage::OnEnter(u32 u32To, u32, u32 u32Event)
{
    // Entering off clears the on/off control that OnExit sets again when off is left; only the
    // manual-off event also asks for the disconnect.
    if (u32To == ACB_ST_OFF) {
        m_cells.Put(ACB_ON_OFF_CTRL, 0);
        m_cells.Req(ACB_ON_OFF_CTRL, 0);
        if (u32Event == ACB_EV_MANUAL_OFF) {
            m_cells.Req(ACB_CONNECT_CTRL, ACB_DISCONNECT_REQ);
        }
    }
    m_cells.Put(ACB_MGR_STATE, u32To);
    m_cells.Req(ACB_MGR_STATE, u32To);
}

// The index must lie below the module count, since Module does not check it. Invalid cells count
// as not running.
bool CEMAcbLiBattGroupManage::Running(u16 u16Index) const
{
    const CEMAcbLiBattManage *pModule = Module(u16Index);
    return CellIs(pModule, ACBM_PRESENT, 1) && CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING);
}

float CEMAcbLiBattGroupManage::SumRunningCapacity() const
{
    float fSum = 0.0f;
    for (u16 i = 0; i < m_u16ModuleCount; ++i) {
        // An invalid capacity must be left out: its marker read as float is a NaN and would spoil
        // the whole sum.
        if (Running(i) && CellValid(Module(i), ACBM_CAPACITY)) {
            fSum += GetCellF(Module(i), ACBM_CAPACITY);
        }
    }
    return fSum;
}

// A value must beat fStart and then the best so far strictly, so the first of equals wins: 3.61,
// 3.65, 3.65 gives index 1 for the highest. EM_ACB_NONE comes back when no module qualifies.
u16 CEMAcbLiBattGroupManage::FindExtremeModule(u16 u16Cell, float fStart, bool bHighest) const
{
    u16 u16Found = EM_ACB_NONE;
    float fBest = fStart;
    for (u16 i = 0; i < m_u16ModuleCount; ++i) {
        const CEMAcbLiBattManage *pModule = Module(i);
        if (!Running(i) || CellIs(pModule, ACBM_WORK_MODE, 5) || !CellValid(pModule, u16Cell)) {
            continue;
        }
        float fValue = GetCellF(pModule, u16Cell);
        if (bHighest ? (fValue > fBest) : (fValue < fBest)) {
            fBest = fValue;
            u16Found = i;
        }
    }
    return u16Found;
}

void CEMAcbLiBattGroupManage::ControlModules()
{
    if (m_ppModules == nullptr) {
        return;
    }
    if (m_cells.Is(ACB_MGR_STATE, ACB_ST_FIRST_ON)) {
        for (u16 i = 0; i < m_u16ModuleCount; ++i) {
            (void)SetCell(Module(i), ACBM_ACTION_MARK, 0u);
        }
        // Action marks and timer are cleared in state 0, so balancing afterwards starts without
        // old reasons and waits a full period before switching a module off.
        m_uiOffTimer = 0;
        return;
    }
    if (!m_cells.Valid(ACB_GROUP_CURRENT) || m_cells.U32Or(ACB_HOLD_FLAG, 0) != 0) {
        // Without a usable current, or on hold, the evidence is dropped and has to build up again
        // from zero.
        m_uiChgTime = 0;
        m_uiDisTime = 0;
        return;
    }
    float fCurrent = m_cells.F32(ACB_GROUP_CURRENT);
    // Seconds, two per pass. The ranges overlap: at 0.5 both times grow, at -5 only the discharge
    // time does. The tests for more than 30 first hold after 16 passes.
    m_uiChgTime = (fCurrent > -1.0f) ? m_uiChgTime + 2 : 0;
    m_uiDisTime = (fCurrent < 1.0f) ? m_uiDisTime + 2 : 0;
    m_uiOffTimer += 2;
    // Reached at 30, so at most one module is switched off in 30 s, while switching on is tried in
    // every pass.
    if (m_uiOffTimer > 29) {
        m_uiOffTimer = 0;
        SwitchModuleOff();
    }
    SwitchModulesOn();
}

void CEMAcbLiBattGroupManage::SwitchModuleOff()
{
    if (!m_cells.Valid(ACB_MGR_STATE) || !m_cells.Valid(ACB_GROUP_VOLT) || !m_cells.Valid(ACB_ONLINE_NUM) ||
        !m_cells.Valid(ACB_TOTAL_CAP)) {
        return;
    }
    if (m_cells.Raw(ACB_ONLINE_NUM) < 2 && m_u16ModuleCount < 2) {
        return;
    }
    const u32 u32State = m_cells.Raw(ACB_MGR_STATE);
    const float fUnit = m_cells.F32(ACB_TOTAL_CAP) / 48.0f;
    const float fVolt = m_cells.F32(ACB_GROUP_VOLT);
    u16 u16Found = EM_ACB_NONE;
    u32 u32Mark = 0;
    // Charging picks the module with the highest cell and marks it 4, discharging the one with the
    // lowest and marks it 2. SwitchModulesOn reads the mark to bring the module back in the
    // opposite direction.
    if ((u32State == ACB_ST_FLOAT || u32State == ACB_ST_BOOST) && m_uiChgTime > 30) {
        u16Found = FindExtremeModule(ACBM_MAX_CELL_VOLT, 0.0f, true);
        u32Mark = 4;
    } else if (u32State == ACB_ST_DISCH && m_uiDisTime > 30) {
        u16Found = FindExtremeModule(ACBM_MIN_CELL_VOLT, 5.0f, false);
        u32Mark = 2;
    }
    if (u16Found == EM_ACB_NONE) {
        return;
    }
    CEMAcbLiBattManage *pModule = Module(u16Found);
    float fCap = GetCellF(pModule, ACBM_CAPACITY);
    // Validity needs its own test, because a NaN would pass the comparison with 0.001.
    if (!CellValid(pModule, ACBM_CAPACITY) || fabsf(fCap) <= 0.001f) {
        return;
    }
    // The others must carry on alone. With a total of 4800 the unit is 100 and more than 50 must
    // remain: three running modules of 50 leave 100 and one may go, two leave exactly 50 and none
    // may.
    bool bRestEnough = (SumRunningCapacity() - fCap) > fUnit / 2.0f;
    bool bOff = false;
    if (u32Mark == 4) {
        // Acts only while the group is still below 54.4 V, that is when one module's cell runs
        // ahead of the rest: 54.0 V with a cell at 3.65 V switches off, 54.6 V does not.
        bOff = fVolt < 54.4f && GetCellF(pModule, ACBM_MAX_CELL_VOLT) > 3.6f && bRestEnough;
    } else {
        bOff = fVolt > 51.2f && GetCellF(pModule, ACBM_MIN_CELL_VOLT) < 3.0f && bRestEnough;
    }
    if (bOff) {
        (void)SetCell(pModule, ACBM_ACTION_MARK, u32Mark);
        (void)SetCell(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_OFF);
        EM_ACBG_LOG(IVRA_LOG_ERR, "M:%d OFF:%d", u16Found, ACBM_CMD_OFF);
    }
}

void CEMAcbLiBattGroupManage::SwitchModulesOn()
{
    if (!m_cells.Valid(ACB_MGR_STATE) || !m_cells.Valid(ACB_GROUP_VOLT)) {
        return;
    }
    const u32 u32State = m_cells.Raw(ACB_MGR_STATE);
    const float fVolt = m_cells.F32(ACB_GROUP_VOLT);
    const bool bCharging = (u32State == ACB_ST_FLOAT || u32State == ACB_ST_BOOST) && m_uiChgTime > 30;
    const bool bDischarging = u32State == ACB_ST_DISCH && m_uiDisTime > 30;
    for (u16 i = 0; i < m_u16ModuleCount; ++i) {
        CEMAcbLiBattManage *pModule = Module(i);
        if (!CellValid(pModule, ACBM_RUN_STATE) || !CellValid(pModule, ACBM_ON_OFF_CMD) ||
            !CellValid(pModule, ACBM_VOLT)) {
            continue;
        }
        if (CellIs(pModule, ACBM_RUN_STATE, ACBM_RUNNING) && CellIs(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_ON)) {
            continue;
        }
        // Close voltages keep the equalising current small on connection: with the group at 53.20
        // V a module at 53.00 V may join, one at 52.90 V waits.
        bool bNear = fabsf(fVolt - GetCellF(pModule, ACBM_VOLT)) < 0.251f;
        u32 u32Mark = 0;
        if (bCharging) {
            // A module dropped in discharge (2) returns on charge as 3, one dropped on charge (4)
            // returns in discharge as 1. The new mark no longer matches, so the order is not
            // repeated in the next pass.
            u32Mark = (CellIs(pModule, ACBM_ACTION_MARK, 2) && bNear) ? 3u : 0u;
        } else if (bDischarging) {
            u32Mark = (CellIs(pModule, ACBM_ACTION_MARK, 4) && bNear) ? 1u : 0u;
        }
        if (u32Mark != 0) {
            (void)SetCell(pModule, ACBM_ACTION_MARK, u32Mark);
            (void)SetCell(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_ON);
            EM_ACBG_LOG(IVRA_LOG_ERR, "M:%d ON:%d", i, ACBM_CMD_ON);
        }
    }
}
