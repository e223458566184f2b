/* The ACB lithium group and module managers: creation, value blocks, the run
 * schedule, the supply and load roles, the state machine, module balancing,
 * the events and the remaining capacity. */
#include <string.h>

#include <cmath>
#include <string>

#include "em_acbli_fixture.h"
#include "em_public.h"
#include "em_scheduler_manage.h"
#include "ivra_log.h"
#include "sim_control.h"

namespace emacb {
namespace {

class AcbManagerTest : public AcbFixture {};

// Three boards let the balancing tests switch one off and still have others to choose from or to
// carry the load.
class AcbThreeBoards : public AcbFixture {
protected:
    int BoardsAtStart() const override { return 3; }
};

class AcbOneBoard : public AcbFixture {
protected:
    int BoardsAtStart() const override { return 1; }
};

// The managers write their own addresses to the log, so a pointer formatted in the same way ties a
// log line to one particular object.
std::string Hex(const void *p)
{
    char acText[32];
    snprintf(acText, sizeof(acText), "%p", p);
    return acText;
}

TEST_F(AcbManagerTest, CreatedOnceThroughTheFrameworkAndBoundToItsEquipment)
{
    // The creation lines were logged during SetUp, so the text is read before anything else
    // happens and searched for the addresses of the objects that exist now.
    const std::string strLog = RunLog();
    EXPECT_NE(std::string::npos, strLog.find("AcbLgM:" + Hex(m_pGroup)));
    EXPECT_NE(std::string::npos, strLog.find("LiE:" + Hex(&m_pGroup->m_clEvent)));
    for (int i = 0; i < BoardCount(); ++i) {
        EXPECT_NE(std::string::npos, strLog.find("AcbM:" + Hex(Board(i))));
        EXPECT_NE(std::string::npos, strLog.find("RegAcbLiBatt " + Hex(Board(i))));
    }
    EXPECT_EQ(300, m_pGroup->m_stDevAttr.u16Priority);
    EXPECT_EQ(0, m_pGroup->m_stDevAttr.u16ParamA);
    EXPECT_EQ(5, m_pGroup->m_stDevAttr.u16ParamB);
    EXPECT_EQ(2, m_pGroup->m_u16ModuleCount);
    // The module table has room for 16 entries from the start although only two are used; the
    // growth test builds on this number.
    EXPECT_EQ(16, m_pGroup->m_u16ModuleCap);
    /* a second group creates nothing */
    CEMDeviceManager *pDevices = static_cast<CEMDeviceManager *>(m_pPlugin->DeviceManager());
    (void)pDevices->OnEquipAdded(0x8018, 0x22);
    // The pointer still being the same shows that the group with id 0x22 neither replaced the
    // manager nor took over its place.
    EXPECT_EQ(m_pGroup, dynamic_cast<CEMAcbLiBattGroupManage *>(pDevices->m_pAcbGroup));
    /* the rows of the rectifier group, the system and the diesel generator are served */
    FeedF(ACB_RECT_MANUAL_VOLT, 53.25f);
    FeedF(ACB_BUS_VOLT, 52.75f);
    EXPECT_FLOAT_EQ(53.25f, CellF(ACB_RECT_MANUAL_VOLT));
    EXPECT_FLOAT_EQ(52.75f, CellF(ACB_BUS_VOLT));
    m_pGroup->m_cells.Req(ACB_DG_RUN_CTRL, 1);
    // The request goes to the diesel generator although the group manager made it: the row of the
    // cell, not the manager, decides which equipment is addressed.
    EXPECT_EQ(1u, SetsOf(TakeSets(), kDieselId, 0x2117).size());
    /* a board's values reach its own module manager only */
    FeedMF(1, ACBM_VOLT, 51.5f);
    // Only board 1 was fed, so board 0 must still hold the invalid marker. Both boards use the
    // same signal id, and a mix-up of equipment ids would show here.
    EXPECT_EQ(0xFFFFFFFFu, CellM(0, ACBM_VOLT));
    float fVolt = 0.0f;
    u32 u32Raw = CellM(1, ACBM_VOLT);
    memcpy(&fVolt, &u32Raw, 4);
    EXPECT_FLOAT_EQ(51.5f, fVolt);
}

TEST_F(AcbManagerTest, ARemovedBoardLeavesTheTable)
{
    // Both pointers are fetched before the removal because the indexes shift with it. Afterwards
    // the test uses pFirst only as an address to compare and to search for.
    CEMAcbLiBattManage *pFirst = Board(0);
    CEMAcbLiBattManage *pSecond = Board(1);
    RemoveBoard(0);
    EXPECT_NE(std::string::npos, RunLog().find("UnRegAcbLi " + Hex(pFirst) + " 2"));
    ASSERT_EQ(1, m_pGroup->m_u16ModuleCount);
    // The remaining module has moved to the front, so the table has no gap and its first
    // m_u16ModuleCount entries stay the valid ones.
    EXPECT_EQ(pSecond, m_pGroup->m_ppModules[0]);
    EXPECT_EQ(1u, m_pGroup->UnRegAcbLi(pFirst)) << "no longer in the table";
}

TEST_F(AcbManagerTest, ModuleTableGrowsByTenAndStaysWhenThatFails)
{
    std::vector<std::unique_ptr<CEMAcbLiBattManage>> modules;
    // Two boards from SetUp and these 14 fill the 16 places exactly, so the next registration is
    // the first one that needs a larger table.
    for (int i = 0; i < 14; ++i) {
        modules.push_back(std::make_unique<CEMAcbLiBattManage>());
        ASSERT_EQ(0u, m_pGroup->RegAcbLiBatt(modules.back().get()));
    }
    ASSERT_EQ(16, m_pGroup->m_u16ModuleCount);
    void **ppBefore = m_pGroup->m_ppModules;
    modules.push_back(std::make_unique<CEMAcbLiBattManage>());
    // Makes the next allocation fail. The registration must then report 1 and leave capacity,
    // count and table pointer alone, because the old table is still in use.
    SIM_MemFailNext(EmPublic_MemHandle(), 1);
    EXPECT_EQ(1u, m_pGroup->RegAcbLiBatt(modules.back().get()));
    SIM_MemFailNext(EmPublic_MemHandle(), 0);
    EXPECT_EQ(16, m_pGroup->m_u16ModuleCap);
    EXPECT_EQ(16, m_pGroup->m_u16ModuleCount);
    EXPECT_EQ(ppBefore, m_pGroup->m_ppModules);
    // The module refused a moment ago is accepted now: the failed attempt left no trace of it. The
    // capacity goes from 16 to 26.
    EXPECT_EQ(0u, m_pGroup->RegAcbLiBatt(modules.back().get()));
    EXPECT_EQ(26, m_pGroup->m_u16ModuleCap);
    EXPECT_EQ(17, m_pGroup->m_u16ModuleCount);
    EXPECT_EQ(Board(0), m_pGroup->m_ppModules[0]) << "entries copied in order";
    EXPECT_EQ(modules.back().get(), m_pGroup->m_ppModules[16]);
    // These modules belong to the local vector and are destroyed at the end of the test. They have
    // to leave the table first, or the group would keep pointers to freed objects during TearDown.
    for (auto &pModule : modules) {
        EXPECT_EQ(0u, m_pGroup->UnRegAcbLi(pModule.get()));
    }
    EXPECT_EQ(2, m_pGroup->m_u16ModuleCount);
}

TEST_F(AcbManagerTest, ValueBlocksStartInvalidAndIgnoreIndexesBeyondThem)
{
    CEMSignalManager *pSignals = m_pPlugin->SignalManager();
    CEMAcbLiBattManage clModule;
    EXPECT_EQ(1u, clModule.Init(nullptr, nullptr));
    // A module accepts a missing configuration but not a missing signal manager. The group below
    // needs both.
    ASSERT_EQ(0u, clModule.Init(pSignals, nullptr));
    ASSERT_EQ(17, clModule.m_u16CellCount);
    for (u16 i = 0; i < 17; ++i) {
        EXPECT_EQ(0xFFFFFFFFu, clModule.m_pu32Cells[i]) << i;
    }
    u32 u32Value = 7;
    // With 17 cells the valid indexes are 0 to 16, so 17 is the first one refused and 16 further
    // down the last one accepted.
    EXPECT_EQ(1u, clModule.OnSignal(17, &u32Value));
    EXPECT_EQ(1u, clModule.OnSignal(300, &u32Value));
    EXPECT_EQ(1u, clModule.OnSignal(3, nullptr));
    EXPECT_EQ(0u, clModule.OnSignal(16, &u32Value));
    EXPECT_EQ(7u, GetCell(&clModule, 16));
    // Reading beyond the block gives the invalid marker, so a caller cannot tell a wrong index
    // from a cell that has not been reported yet.
    EXPECT_EQ(0xFFFFFFFFu, GetCell(&clModule, 17));

    /* a group block that is not the framework's: its statics are not touched, it never runs */
    CEMAcbLiBattGroupManage clGroup;
    EmDeviceCfg stCfg = {300, 0, 5};
    EXPECT_EQ(1u, clGroup.Init(nullptr, &stCfg));
    EXPECT_EQ(1u, clGroup.Init(pSignals, nullptr));
    SIM_MemFailNext(EmPublic_MemHandle(), 1);
    EXPECT_EQ(1u, clGroup.Init(pSignals, &stCfg));
    SIM_MemFailNext(EmPublic_MemHandle(), 0);
    EXPECT_NE(std::string::npos, RunLog().find("memerr"));
    // The same object can be initialised after the failed attempts, which shows that a failure
    // does not leave it half set up.
    ASSERT_EQ(0u, clGroup.Init(pSignals, &stCfg));
    ASSERT_EQ(60, clGroup.m_u16CellCount);
    for (u16 i = 0; i < 60; ++i) {
        u32 u32Expected = 0xFFFFFFFFu;
        // Two cells do not start invalid. The first power-on counts as not done, and the connect
        // control starts at 6, the value the load role takes as connected.
        if (i == ACB_FIRST_ON_DONE) {
            u32Expected = 0;
        } else if (i == ACB_CONNECT_CTRL) {
            u32Expected = 6;
        }
        EXPECT_EQ(u32Expected, clGroup.m_pu32Cells[i]) << i;
    }
    // A copy of the whole block is compared after the refused writes, because an index beyond the
    // end could otherwise have changed some other cell unnoticed.
    std::vector<u32> before(clGroup.m_pu32Cells, clGroup.m_pu32Cells + 60);
    EXPECT_EQ(1u, clGroup.OnSignal(60, &u32Value));
    EXPECT_EQ(1u, clGroup.OnSignal(0xFFFF, &u32Value));
    EXPECT_EQ(before, std::vector<u32>(clGroup.m_pu32Cells, clGroup.m_pu32Cells + 60));
    EXPECT_EQ(0u, clGroup.OnSignal(59, &u32Value));
    EXPECT_EQ(7u, clGroup.m_pu32Cells[59]);
}

TEST_F(AcbManagerTest, SetCellSendsOnlySubscribedCells)
{
    CEMAcbLiBattManage *pModule = Board(1);
    EXPECT_EQ(1u, SetCell(pModule, 17, 5u));
    EXPECT_EQ(0xFFFFFFFFu, GetCell(pModule, 17));
    // These three marks are the manager's own notes. Writing them succeeds and changes the cell,
    // but no request may leave for the board.
    for (u16 u16Private : {ACBM_ACTION_MARK, ACBM_FIRST_ON_MARK, ACBM_FAULT_MARK}) {
        EXPECT_EQ(0u, SetCell(pModule, u16Private, 3u));
        EXPECT_EQ(3u, CellM(1, u16Private));
    }
    EXPECT_TRUE(TakeSets().empty()) << "private marks are never sent";
    EXPECT_EQ(0u, SetCell(pModule, ACBM_ON_OFF_CMD, ACBM_CMD_OFF));
    // The cell is read before TakeSets pumps the queues, so the new value comes from SetCell
    // itself and not from the board's report.
    EXPECT_EQ(ACBM_CMD_OFF, CellM(1, ACBM_ON_OFF_CMD));
    std::vector<SetRequest> sets = TakeSets();
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(m_boardIds[1], sets[0].u16EquipId);
    EXPECT_EQ(0x2002, sets[0].u16SigId);
    EXPECT_EQ(4u, sets[0].u32Value);
}

TEST_F(AcbManagerTest, RunPassesEverySecondCallCapacityEveryTenthLoadRequestEveryEleventh)
{
    // In the discharge state the event part adds 2 s per pass to its state time, which lets the
    // test count the passes from outside.
    Put(ACB_MGR_STATE, ACB_ST_DISCH);
    PutF(ACB_GROUP_CURRENT, -5.0f);
    PutF(ACB_ONLINE_CAP, 100.0f);
    PutF(ACB_REMAIN_PERCENT, 50.0f);
    Put(ACB_SHED_FLAG, 0);
    Put(ACB_CONNECT_CTRL, 6);   /* the group's first report was the invalid marker */
    std::vector<u32> passes;
    std::vector<size_t> capacitySets;
    std::vector<u32> loadStates;
    size_t uCapacity = 0;
    // Run is called directly, without the scheduler. SetUp only subscribed and did not run the
    // managers, so call 1 here is also the first call the group counts.
    for (int iCall = 1; iCall <= 22; ++iCall) {
        m_pGroup->Run();
        passes.push_back(m_pGroup->m_clEvent.m_uiDischargeStateTime / 2);
        // The capacity part sends the remaining percentage on each of its runs, so the number of
        // these requests is the number of its runs.
        uCapacity += SentFor(TakeSets(), ACB_REMAIN_PERCENT).size();
        capacitySets.push_back(uCapacity);
        loadStates.push_back(static_cast<CEMLoadDeviceInterface *>(m_pGroup)->GetState());
    }
    for (int iCall = 1; iCall <= 22; ++iCall) {
        const size_t i = static_cast<size_t>(iCall - 1);
        // Integer division gives the expected schedule: after call 9 there have been 4 passes and
        // no capacity run, after call 10 there are 5 and 1, and after call 22 there are 11 and 2.
        EXPECT_EQ(static_cast<u32>(iCall / 2), passes[i]) << "call " << iCall;
        EXPECT_EQ(static_cast<size_t>(iCall / 10), capacitySets[i]) << "call " << iCall;
        EXPECT_EQ(iCall < 11 ? 2u : EM_LOAD_RECONNECT, loadStates[i]) << "call " << iCall;
    }
    Put(ACB_SHED_FLAG, 1);
    // Eleven more calls lead from 22 to 33, the next multiple of eleven, where the load request is
    // decided again with the shed flag set.
    for (int iCall = 0; iCall < 11; ++iCall) {
        m_pGroup->Run();
    }
    EXPECT_EQ(EM_LOAD_SHED, static_cast<CEMLoadDeviceInterface *>(m_pGroup)->GetState());
}

TEST_F(AcbManagerTest, SupplyRoleRefusesAndLoadRoleFollowsConnectCtrl)
{
    // One object has two roles that share method names such as GetState and GetPriority. The
    // pointer type selects the role, so both pointers are needed.
    CEMSupplyDeviceInterface *pSupply = m_pGroup;
    CEMLoadDeviceInterface *pLoad = m_pGroup;
    EXPECT_EQ(2u, pSupply->GetState());
    EXPECT_EQ(300, pSupply->GetPriority());
    EXPECT_EQ(1u, pSupply->SwitchOn());
    EXPECT_EQ(1u, pSupply->SwitchOff());
    EXPECT_EQ(2u, pSupply->GetState());
    EXPECT_FLOAT_EQ(0.0f, pSupply->GetPowerInfo()->fPower);
    EXPECT_EQ(300, pLoad->GetPriority());
    EXPECT_FLOAT_EQ(0.0f, pLoad->GetPowerInfo()->fPower);
    EXPECT_EQ(2u, pLoad->GetState());

    struct Case {
        u32 u32Connect;
        bool bShed;        /* ShedLoad, else ReconnectLoad */
        u32 u32Result;
        u32 u32StateAfter;
    };
    // The rows run one after the other on the same group, so a refused request must show the state
    // left by the rows before it: the last row still expects 0 from the shedding in the fourth.
    const Case cases[] = {
        {6, true, 1, 2},            /* connected: no shedding */
        {4, false, 1, 2},           /* disconnect requested: no reconnection */
        {6, false, 0, 1},
        {4, true, 0, 0},
        {0xFFFFFFFFu, false, 1, 0}, /* invalid is not 6 */
    };
    for (const Case &c : cases) {
        Put(ACB_CONNECT_CTRL, c.u32Connect);
        // Shedding is refused while the connect control is 6, and reconnection needs exactly 6.
        // The invalid marker therefore does not bring the load back.
        EXPECT_EQ(c.u32Result, c.bShed ? pLoad->SwitchOff() : pLoad->SwitchOn()) << c.u32Connect;
        EXPECT_EQ(c.u32StateAfter, pLoad->GetState()) << c.u32Connect;
    }
}

TEST_F(AcbManagerTest, TheSchedulerShedsTheGroupWhenDisconnectIsRequested)
{
    FeedHealthySite();
    Feed(ACB_CONNECT_CTRL, 4);
    CEMLoadDeviceInterface *pLoad = m_pGroup;
    Ticks(6);   /* twelve calls: the eleventh asks, the scheduler sheds in the same tick */
    EXPECT_EQ(0u, pLoad->GetState());
    Feed(ACB_CONNECT_CTRL, 6);
    // These six ticks are the calls 13 to 24 of the group, and the 22nd among them asks for the
    // reconnection.
    Ticks(6);
    EXPECT_EQ(1u, pLoad->GetState());
}

/* The state machine, stepped alone on cells put straight into the block. */
TEST_F(AcbManagerTest, StateMachineAppliesEveryRowOfTheStartStateInTableOrder)
{
    // One case is a start state, the cells that differ from the base setting and the two event
    // times. The expectation covers the final state, the states sent on the way in their order,
    // and the log lines.
    struct Case {
        const char *pszName;
        u32 u32State;
        std::vector<std::pair<u16, u32>> cells;
        u32 u32DischargingTime;
        u32 u32ChargingTime;
        u32 u32FinalState;
        std::vector<u32> sentStates;
        std::vector<const char *> logs;
    };
    const u32 kNone = 0xFFFFFFFFu;
    // The rows are compared with the state at the start of the step, not with one set during it.
    // In the first case both S=2 rows apply, so 0 and then 1 are sent. In the third, state 3 moves
    // to 4, and although the charging time is also 60 the row for state 4 does not lead back
    // within the same step.
    const Case cases[] = {
        {"restart and manual off from float, both applied",
         2, {{ACB_RESTART_FLAG1, 1}, {ACB_ON_OFF_CTRL, 0}, {ACB_SYS_CTRL_MODE, 1}}, 0, 0, 1, {0, 1},
         {"S=2->D=0 E:1", "S=2->D=1 E:7"}},
        {"first power-on done", 0, {{ACB_FIRST_ON_DONE, 1}}, 0, 0, 3, {3}, {"S=0->D=3 E:2"}},
        {"discharge then charge are rows of different states", 3, {}, 60, 60, 4, {4}, {"S=3->D=4 E:3"}},
        {"charge from discharge", 4, {}, 0, 60, 3, {3}, {"S=4->D=3 E:4"}},
        {"boost from float", 2, {{ACB_ONLINE_NUM, 2}}, 0, 60, 3, {3}, {"S=2->D=3 E:5"}},
        {"boost forbidden while a group flag is set", 2, {{ACB_ONLINE_NUM, 2}, {ACB_FLAG_B, 1}, {ACB_FLAG_B_OK, 0}},
         0, 60, 2, {}, {}},
        {"float once full", 3, {{ACB_ONLINE_NUM, 2}, {ACB_FULL_CHARGED, 1}}, 0, 0, 2, {2}, {"S=3->D=2 E:6"}},
        {"no float with OnlineNum invalid", 3, {{ACB_FULL_CHARGED, 1}}, 0, 0, 3, {}, {}},
        {"on again by manual control", 1, {{ACB_SYS_CTRL_MODE, 1}, {ACB_ON_OFF_CTRL, 1}}, 0, 0, 3, {3},
         {"S=1->D=3 E:8"}},
        {"on again after a disconnect request", 1, {{ACB_SYS_CTRL_MODE, 0}, {ACB_ON_OFF_CTRL, 0}, {ACB_CONNECT_CTRL, 4}},
         0, 0, 3, {3}, {"S=1->D=3 E:8"}},
        {"manual off needs manual control", 4, {{ACB_ON_OFF_CTRL, 0}, {ACB_SYS_CTRL_MODE, 0}}, 0, 0, 4, {}, {}},
        {"restart waits while FirstOnDone is set", 2, {{ACB_RESTART_FLAG2, 1}, {ACB_FIRST_ON_DONE, 1}}, 0, 0, 2, {}, {}},
        {"an invalid state matches no row", kNone, {{ACB_FIRST_ON_DONE, 1}, {ACB_RESTART_FLAG1, 1}}, 60, 60, kNone, {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // Fills the block with the invalid marker so that no cell of the previous case has an
        // effect. The two start values, the state and the cells of the case are written after
        // this, and the order matters.
        for (u16 i = 0; i < 60; ++i) {
            Put(i, kNone);
        }
        Put(ACB_FIRST_ON_DONE, 0);
        Put(ACB_CONNECT_CTRL, 6);
        Put(ACB_MGR_STATE, c.u32State);
        for (const auto &cell : c.cells) {
            Put(cell.first, cell.second);
        }
        m_pGroup->m_clEvent.m_uiDischargingTime = c.u32DischargingTime;
        m_pGroup->m_clEvent.m_uiChargingTime = c.u32ChargingTime;
        // The log keeps growing over the cases, so its length is noted and only the text added by
        // this step is examined.
        const size_t uLogBefore = RunLog().size();
        m_pGroup->StepFsm();
        EXPECT_EQ(c.u32FinalState, Cell(ACB_MGR_STATE));
        std::vector<u32> sent;
        // Signal 0x2011 of the group carries the manager state. The other requests of a step, such
        // as those for on/off and connect, are filtered out.
        for (const SetRequest &s : SetsOf(TakeSets(), kGroupId, 0x2011)) {
            sent.push_back(s.u32Value);
        }
        EXPECT_EQ(c.sentStates, sent);
        const std::string strNew = RunLog().substr(uLogBefore);
        size_t uAt = 0;
        for (const char *pszLog : c.logs) {
            // The search continues from the last hit, so the lines must appear in the order
            // listed. Once one is missing, those after it fail as well.
            uAt = strNew.find(pszLog, uAt);
            EXPECT_NE(std::string::npos, uAt) << pszLog;
        }
        if (c.logs.empty()) {
            EXPECT_EQ(std::string::npos, strNew.find("S=")) << strNew;
        }
    }
}

TEST_F(AcbManagerTest, EnteringOffSwitchesTheGroupOffAndLeavingItOn)
{
    // The on/off control at 0 leads to the off state only because the control mode is set to 1 as
    // well; the table above has the case where it is not.
    Put(ACB_MGR_STATE, ACB_ST_BOOST);
    Put(ACB_ON_OFF_CTRL, 0);
    Put(ACB_SYS_CTRL_MODE, 1);
    m_pGroup->StepFsm();
    std::vector<SetRequest> sets = TakeSets();
    ASSERT_EQ(1u, SentFor(sets, ACB_ON_OFF_CTRL).size());
    EXPECT_EQ(0u, SentFor(sets, ACB_ON_OFF_CTRL)[0].u32Value);
    ASSERT_EQ(1u, SentFor(sets, ACB_CONNECT_CTRL).size());
    EXPECT_EQ(4u, SentFor(sets, ACB_CONNECT_CTRL)[0].u32Value);
    // TakeSets has pumped the queues, so the request went to the model and came back as a report
    // before this cell is read.
    EXPECT_EQ(4u, Cell(ACB_CONNECT_CTRL)) << "the group reported the request back";
    EXPECT_EQ(ACB_ST_OFF, Cell(ACB_MGR_STATE));
    // The control mode is still 1 from above, so setting the on/off control back to 1 is enough to
    // leave the off state.
    Put(ACB_ON_OFF_CTRL, 1);
    m_pGroup->StepFsm();
    sets = TakeSets();
    ASSERT_EQ(1u, SentFor(sets, ACB_ON_OFF_CTRL).size());
    EXPECT_EQ(1u, SentFor(sets, ACB_ON_OFF_CTRL)[0].u32Value);
    EXPECT_EQ(1u, Cell(ACB_ON_OFF_CTRL));
    EXPECT_EQ(ACB_ST_BOOST, Cell(ACB_MGR_STATE));
}

TEST_F(AcbManagerTest, TheStoredStateComesBackAsTheGroupReportsIt)
{
    FeedHealthySite();
    // Fed through the model instead of written into the cell, because the model's own value is
    // compared at the end as well.
    Feed(ACB_MGR_STATE, ACB_ST_BOOST);
    Feed(ACB_ONLINE_NUM, 2);
    Put(ACB_FULL_CHARGED, 1);
    m_pGroup->StepFsm();
    Pump();
    // The new state must be found at both ends: in the model that accepted the set request, and in
    // the cell that its report wrote.
    EXPECT_EQ(ACB_ST_FLOAT, eqmtest::ValueOf(Model(kGroupId), 0x2011));
    EXPECT_EQ(ACB_ST_FLOAT, Cell(ACB_MGR_STATE));
}

/* Module balancing, driven one pass of ControlModules at a time. */
class AcbBalanceTest : public AcbThreeBoards {
protected:
    // Base state for the balancing tests: three running boards of 50 Ah each, charging, with cell
    // voltages that alone cause no switching. It writes cells only and leaves the timers of the
    // group as they are.
    void Charging()
    {
        Put(ACB_MGR_STATE, ACB_ST_BOOST);
        PutF(ACB_GROUP_CURRENT, 5.0f);
        PutF(ACB_GROUP_VOLT, 54.0f);
        Put(ACB_ONLINE_NUM, 3);
        PutF(ACB_TOTAL_CAP, 48.0f * 100.0f);   /* capacity unit 100 Ah */
        Put(ACB_HOLD_FLAG, 0);
        for (int i = 0; i < 3; ++i) {
            PutM(i, ACBM_PRESENT, 1);
            PutM(i, ACBM_RUN_STATE, ACBM_RUNNING);
            PutM(i, ACBM_ON_OFF_CMD, ACBM_CMD_ON);
            PutM(i, ACBM_WORK_MODE, 0);
            PutMF(i, ACBM_CAPACITY, 50.0f);
            PutMF(i, ACBM_MAX_CELL_VOLT, 3.4f);
            PutMF(i, ACBM_MIN_CELL_VOLT, 3.2f);
            PutMF(i, ACBM_VOLT, 54.0f);
        }
    }
    /* the passes and the boards switched off (index per OFF) */
    std::vector<int> OffsOver(int iPasses)
    {
        std::vector<int> offs;
        for (int p = 0; p < iPasses; ++p) {
            // The requests are collected after each pass, so the result lists the boards in the
            // order they were switched off, and a board can appear more than once.
            m_pGroup->ControlModules();
            std::vector<SetRequest> sets = TakeSets();
            for (int i = 0; i < BoardCount(); ++i) {
                for (const SetRequest &s : SentForBoard(sets, i, ACBM_ON_OFF_CMD)) {
                    if (s.u32Value == ACBM_CMD_OFF) {
                        offs.push_back(i);
                    }
                }
            }
        }
        return offs;
    }
};

TEST_F(AcbBalanceTest, AFullModuleIsSwitchedOffAtMostOneEveryThirtySeconds)
{
    Charging();
    // 3840 / 48 gives a unit of 80 Ah. Of the 150 Ah, 100 remain after one board and 50 after two,
    // both above the 40 Ah needed, so capacity does not prevent the second switch-off.
    PutF(ACB_TOTAL_CAP, 48.0f * 80.0f);   /* half a unit 40 Ah: two of the three may go */
    PutMF(1, ACBM_MAX_CELL_VOLT, 3.65f);
    PutMF(2, ACBM_MAX_CELL_VOLT, 3.62f);
    /* the switch-off step comes every 15th pass, and only once the charge time is past 30 s */
    EXPECT_TRUE(OffsOver(29).empty());
    // This is pass 30. At pass 15 the charge time was 15 * 2 = 30 s, which is not yet more than
    // 30, so the step at 60 s is the first to act. Board 1 goes first because its cell is the
    // higher one, 3.65 against 3.62.
    EXPECT_EQ(std::vector<int>{1}, OffsOver(1));
    EXPECT_EQ(4u, CellM(1, ACBM_ACTION_MARK));
    EXPECT_NE(std::string::npos, RunLog().find("M:1 OFF:4"));
    /* the board still reports running: the next step comes 30 s later and picks it again */
    EXPECT_TRUE(OffsOver(14).empty());
    // Passes 31 to 44 bring nothing, and pass 45 is the next switch-off step.
    EXPECT_EQ(std::vector<int>{1}, OffsOver(1));
    /* once it has stopped, the next-fullest running module goes */
    PutM(1, ACBM_RUN_STATE, 0);
    PutM(1, ACBM_ON_OFF_CMD, ACBM_CMD_OFF);
    // The next step is at pass 60. Board 2 is the only running board left with a cell above 3.6.
    EXPECT_EQ(std::vector<int>{2}, OffsOver(15));
}

TEST_F(AcbBalanceTest, SwitchOffRulesTable)
{
    // The values are applied on top of Charging, and only board 1 gets a special cell voltage. A
    // mark of 4 stands for a switch-off while charging, 2 for one while discharging.
    struct Case {
        const char *pszName;
        u32 u32State;
        float fCurrent;
        float fGroupVolt;
        float fCellOfBoard1;   /* highest cell while charging, lowest while discharging */
        u32 u32WorkMode1;
        float fTotalCap;
        int iExpected;         /* board switched off, -1 none */
        u32 u32Mark;
    };
    // Several rows sit exactly on a limit: a cell at 3.6 is not above it and one at 3.0 is not
    // below it. In the capacity row the unit is 200 Ah, so its half is 100, and the other two
    // boards with 2 * 50 = 100 Ah are not enough.
    const Case cases[] = {
        {"charging, full cell", ACB_ST_BOOST, 5.0f, 54.0f, 3.65f, 0, 4800.0f, 1, 4},
        {"charging in float too", ACB_ST_FLOAT, 0.0f, 54.0f, 3.65f, 0, 4800.0f, 1, 4},
        {"group voltage too high", ACB_ST_BOOST, 5.0f, 54.4f, 3.65f, 0, 4800.0f, -1, 0},
        {"cell not above 3.6", ACB_ST_BOOST, 5.0f, 54.0f, 3.6f, 0, 4800.0f, -1, 0},
        {"the rest would not hold half the unit", ACB_ST_BOOST, 5.0f, 54.0f, 3.65f, 0, 48.0f * 200.0f, -1, 0},
        {"work mode 5 is left out", ACB_ST_BOOST, 5.0f, 54.0f, 3.65f, 5, 4800.0f, -1, 0},
        {"charge time broken by a discharge", ACB_ST_BOOST, -1.5f, 54.0f, 3.65f, 0, 4800.0f, -1, 0},
        {"discharging, empty cell", ACB_ST_DISCH, -5.0f, 51.5f, 2.9f, 0, 4800.0f, 1, 2},
        {"discharging, group voltage too low", ACB_ST_DISCH, -5.0f, 51.2f, 2.9f, 0, 4800.0f, -1, 0},
        {"discharging, cell not below 3.0", ACB_ST_DISCH, -5.0f, 51.5f, 3.0f, 0, 4800.0f, -1, 0},
        {"off state", ACB_ST_OFF, 5.0f, 54.0f, 3.65f, 0, 4800.0f, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Charging();
        // Charging resets the cells but not these counters or the action mark. Left over from the
        // case before, they would move the 15-pass step and the 30 s condition.
        m_pGroup->m_uiChgTime = 0;
        m_pGroup->m_uiDisTime = 0;
        m_pGroup->m_uiOffTimer = 0;
        PutM(1, ACBM_ACTION_MARK, 0);
        Put(ACB_MGR_STATE, c.u32State);
        PutF(ACB_GROUP_CURRENT, c.fCurrent);
        PutF(ACB_GROUP_VOLT, c.fGroupVolt);
        PutF(ACB_TOTAL_CAP, c.fTotalCap);
        PutM(1, ACBM_WORK_MODE, c.u32WorkMode1);
        PutMF(1, (c.u32State == ACB_ST_DISCH) ? ACBM_MIN_CELL_VOLT : ACBM_MAX_CELL_VOLT, c.fCellOfBoard1);
        // Thirty passes contain two switch-off steps, at 30 s and at 60 s. Only the second is late
        // enough, so one switch-off at most is expected.
        std::vector<int> offs = OffsOver(30);
        EXPECT_EQ(c.iExpected < 0 ? std::vector<int>{} : std::vector<int>{c.iExpected}, offs);
        EXPECT_EQ(c.u32Mark, CellM(1, ACBM_ACTION_MARK));
    }
}

TEST_F(AcbOneBoard, NoModuleIsSwitchedOffWithOneModule)
{
    Put(ACB_MGR_STATE, ACB_ST_BOOST);
    PutF(ACB_GROUP_CURRENT, 5.0f);
    PutF(ACB_GROUP_VOLT, 54.0f);
    Put(ACB_ONLINE_NUM, 1);
    PutF(ACB_TOTAL_CAP, 48.0f);   /* half a unit is 0.5 Ah: the capacity test alone would pass */
    Put(ACB_HOLD_FLAG, 0);
    PutM(0, ACBM_PRESENT, 1);
    PutM(0, ACBM_RUN_STATE, ACBM_RUNNING);
    PutM(0, ACBM_ON_OFF_CMD, ACBM_CMD_ON);
    PutMF(0, ACBM_CAPACITY, 0.1f);
    PutMF(0, ACBM_MAX_CELL_VOLT, 3.7f);
    // Sixty passes include the steps at passes 30, 45 and 60, which come after the 30 s of
    // charging. With a cell at 3.7 V, the number of modules is what must hold the switch-off back.
    for (int p = 0; p < 60; ++p) {
        m_pGroup->ControlModules();
    }
    EXPECT_TRUE(SentForBoard(TakeSets(), 0, ACBM_ON_OFF_CMD).empty());
    EXPECT_EQ(std::string::npos, RunLog().find("OFF:4"));
}

TEST_F(AcbBalanceTest, SwitchedOffModulesReturnInTheOppositeDirectionNearTheGroupVoltage)
{
    Charging();
    Put(ACB_MGR_STATE, ACB_ST_DISCH);
    PutF(ACB_GROUP_CURRENT, -5.0f);
    PutF(ACB_GROUP_VOLT, 52.0f);
    // With the three boards stopped there is nothing left to switch off, so the requests seen
    // below can only come from the part that switches modules on.
    for (int i = 0; i < 3; ++i) {
        PutM(i, ACBM_RUN_STATE, 0);
        PutM(i, ACBM_ON_OFF_CMD, ACBM_CMD_OFF);
    }
    PutM(0, ACBM_ACTION_MARK, 4);   /* off because full: back during a discharge */
    // The group is at 52.0 V. A distance of 0.25 V is close enough to return, while the 0.3 V of
    // board 2 is not.
    PutMF(0, ACBM_VOLT, 52.25f);
    PutM(1, ACBM_ACTION_MARK, 2);   /* off because empty: not while discharging */
    PutMF(1, ACBM_VOLT, 52.0f);
    PutM(2, ACBM_ACTION_MARK, 4);
    PutMF(2, ACBM_VOLT, 52.3f);     /* too far from the group */
    // Fifteen passes make 30 s of discharge, which is not yet more than 30.
    for (int p = 0; p < 15; ++p) {
        m_pGroup->ControlModules();
    }
    std::vector<SetRequest> sets = TakeSets();
    EXPECT_TRUE(SentForBoard(sets, 0, ACBM_ON_OFF_CMD).empty()) << "not before 30 s of discharge";
    // The 16th pass, at 32 s, switches board 0 on. The 17th is there to show that the command is
    // not repeated.
    m_pGroup->ControlModules();
    m_pGroup->ControlModules();
    sets = TakeSets();
    ASSERT_EQ(1u, SentForBoard(sets, 0, ACBM_ON_OFF_CMD).size()) << "once: the new mark is neither 2 nor 4";
    EXPECT_EQ(ACBM_CMD_ON, SentForBoard(sets, 0, ACBM_ON_OFF_CMD)[0].u32Value);
    // The mark keeps the reason after the return: 4 has become 1 here, and the empty board goes
    // from 2 to 3 below.
    EXPECT_EQ(1u, CellM(0, ACBM_ACTION_MARK));
    EXPECT_TRUE(SentForBoard(sets, 1, ACBM_ON_OFF_CMD).empty());
    EXPECT_EQ(2u, CellM(1, ACBM_ACTION_MARK));
    EXPECT_TRUE(SentForBoard(sets, 2, ACBM_ON_OFF_CMD).empty());
    EXPECT_NE(std::string::npos, RunLog().find("M:0 ON:5"));
    /* charging brings the empty one back */
    Put(ACB_MGR_STATE, ACB_ST_FLOAT);
    PutF(ACB_GROUP_CURRENT, 2.0f);
    // Sixteen passes again, 32 s, because the charge time has to pass 30 s on its own after the
    // discharge. Board 1 stands at 52.0 V, the same as the group.
    for (int p = 0; p < 16; ++p) {
        m_pGroup->ControlModules();
    }
    sets = TakeSets();
    EXPECT_FALSE(SentForBoard(sets, 1, ACBM_ON_OFF_CMD).empty());
    EXPECT_EQ(3u, CellM(1, ACBM_ACTION_MARK));
}

TEST_F(AcbBalanceTest, HoldFlagAndFirstPowerOnStopTheBalancing)
{
    Charging();
    PutMF(1, ACBM_MAX_CELL_VOLT, 3.65f);
    Put(ACB_HOLD_FLAG, 1);
    // Forty passes are more than the thirty after which the same setting switches board 1 off, so
    // the silence is due to the hold flag.
    EXPECT_TRUE(OffsOver(40).empty());
    // Both times are held at 0 while the flag is set, so the 30 s must pass anew once it is
    // cleared.
    EXPECT_EQ(0u, m_pGroup->m_uiChgTime);
    EXPECT_EQ(0u, m_pGroup->m_uiDisTime);
    Put(ACB_HOLD_FLAG, 0);
    Put(ACB_MGR_STATE, ACB_ST_FIRST_ON);
    // A mark is set by hand so that its clearing can be seen; Charging does not write this cell.
    PutM(2, ACBM_ACTION_MARK, 4);
    EXPECT_TRUE(OffsOver(40).empty());
    EXPECT_EQ(0u, CellM(2, ACBM_ACTION_MARK)) << "state 0 clears the marks";
}

/* The event part: counters, the end-voltage table, full charge and the discharge end. */
class AcbEventTest : public AcbThreeBoards {
protected:
    // The base SetUp must come first because the Put calls need the group and its boards. The
    // values are chosen between the limits, so a test changes only what it examines.
    void SetUp() override
    {
        AcbThreeBoards::SetUp();
        // 48 * 150 matches three boards of 50 Ah, which makes the capacity unit 150 Ah.
        PutF(ACB_TOTAL_CAP, 48.0f * 150.0f);
        PutF(ACB_ONLINE_CAP, 150.0f);
        PutF(ACB_GROUP_VOLT, 53.0f);
        PutF(ACB_MIN_CELL_VOLT, 3.3f);
        PutF(ACB_GROUP_CURRENT, 0.0f);
        PutF(ACB_FC_MIN_TIME, 0.0f);
        Put(ACB_TIME_MULTIPLE_H, 1);
        Put(ACB_TIME_MULTIPLE_MIN, 1);
        for (int i = 0; i < 3; ++i) {
            PutM(i, ACBM_PRESENT, 1);
            PutM(i, ACBM_RUN_STATE, ACBM_RUNNING);
            PutM(i, ACBM_STATUS_BITS, 0);
            PutMF(i, ACBM_CAPACITY, 50.0f);
            PutMF(i, ACBM_MAX_CELL_VOLT, 3.35f);
            PutMF(i, ACBM_MIN_CELL_VOLT, 3.3f);
        }
    }
    // Runs only the event part on the group's module table. State machine, balancing and capacity
    // stay still, and one call stands for 2 s.
    void EventPass() { m_pGroup->m_clEvent.Run(m_pGroup->m_u16ModuleCap, m_pGroup->m_u16ModuleCount, m_pGroup->m_ppModules); }
};

TEST_F(AcbEventTest, DischargeEndVoltageFromTheTable)
{
    /* the table's corners and its worked example */
    EXPECT_FLOAT_EQ(54.4f, g_astAcbEndVolt[0].afVolt[0]);
    // The second index is the depth column. The first and last columns are checked so that a table
    // shifted by one entry is noticed.
    EXPECT_FLOAT_EQ(50.500084f, g_astAcbEndVolt[0].afVolt[19]);
    EXPECT_FLOAT_EQ(-0.6f, g_astAcbEndVolt[6].fRate);
    EXPECT_FLOAT_EQ(49.926556f, g_astAcbEndVolt[6].afVolt[19]);
    struct Case {
        const char *pszName;
        u32 u32StateTimeBefore;   /* seconds in state 4 before the pass */
        u32 u32Dod;               /* DodLimit, invalid marker for none */
        u32 u32MultipleH;
        float fExpected;
    };
    // Allows a float and the invalid marker to stand in the same unsigned field of the table
    // below.
    auto Bits = [](float f) {
        u32 u;
        memcpy(&u, &f, 4);
        return u;
    };
    // The pass adds 2 s before the row is chosen. 7198 + 2 = 7200 s is 2 h, and 0.85 / 2 = 0.425
    // leads to the 0.5C row; 0.85 / 17 = 0.05 meets its row exactly; 0.50 / 2 = 0.25 leads to
    // 0.3C. With multiple 8, 899 + 2 = 901 s count as 7208 s and give the 0.5C row again.
    const Case cases[] = {
        {"7200 s at 85 %: the 0.5C row", 7198, Bits(85.0f), 1, 50.40698f},
        {"at 0 s no row is satisfied: 0.6C", 0xFFFFFFFFu, Bits(85.0f), 1, 50.338535f},
        {"DodLimit invalid counts as 85", 7198, 0xFFFFFFFFu, 1, 50.40698f},
        {"17 h at 85 %: the 0.05C row", 61198, Bits(85.0f), 1, 50.824f},
        {"time multiple 8 speeds the hours", 7198 / 8, Bits(85.0f), 8, 50.40698f},
        {"depth 50 after 2 h: the 0.3C row, column 10", 7198, Bits(50.0f), 1, 51.899f},
        {"depth 52: the next column up", 7198, Bits(52.0f), 1, 51.875896f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        if (c.u32StateTimeBefore == 0xFFFFFFFFu) {
            Put(ACB_MGR_STATE, ACB_ST_FLOAT);
            // A leftover time is set on purpose: outside the discharge state the pass has to bring
            // it back to 0, or the row for 5000 s would be chosen.
            m_pGroup->m_clEvent.m_uiDischargeStateTime = 5000;
        } else {
            Put(ACB_MGR_STATE, ACB_ST_DISCH);
            m_pGroup->m_clEvent.m_uiDischargeStateTime = c.u32StateTimeBefore;
        }
        Put(ACB_DOD_LIMIT, c.u32Dod);
        Put(ACB_TIME_MULTIPLE_H, c.u32MultipleH);
        EventPass();
        EXPECT_FLOAT_EQ(c.fExpected, CellF(ACB_DISCHARGE_END_VOLT));
    }
    /* an invalid current keeps the last value */
    PutF(ACB_DISCHARGE_END_VOLT, 1.0f);
    // The cell was set to 1.0, a value the table does not contain, so a recalculation would be
    // seen at once.
    Put(ACB_GROUP_CURRENT, 0xFFFFFFFFu);
    EventPass();
    EXPECT_FLOAT_EQ(1.0f, CellF(ACB_DISCHARGE_END_VOLT));
}

TEST_F(AcbEventTest, PendingModuleFaultRestartsTheFirstPowerOn)
{
    struct Case {
        const char *pszName;
        u32 u32Present;
        u32 u32Status;
        u32 u32FaultMark;
        u32 u32Expected;
    };
    // 0x3FFFF is bits 0 to 17, so it ends just below the two fault bits 18 and 19. Invalid status
    // bits count as a fault, and a fault mark counts as acknowledged at 1 but not at 0 or when
    // invalid.
    const Case cases[] = {
        {"invalid status bits", 1, 0xFFFFFFFFu, 0xFFFFFFFFu, ACB_EV_RESTART},
        {"bit 18", 1, 0x40000u, 0, ACB_EV_RESTART},
        {"bit 19", 1, 0x80000u, 0xFFFFFFFFu, ACB_EV_RESTART},
        {"acknowledged fault", 1, 0x80000u, 1, 0},
        {"other bits", 1, 0x3FFFFu, 0, 0},
        {"absent module", 0, 0x80000u, 0, 0},
    };
    // With the first power-on not done and both restart flags at 0, a restart result can only come
    // from the state of the modules.
    Put(ACB_FIRST_ON_DONE, 0);
    Put(ACB_RESTART_FLAG1, 0);
    Put(ACB_RESTART_FLAG2, 0);
    EventPass();   /* the checks see the module table of the last pass */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        PutM(2, ACBM_PRESENT, c.u32Present);
        PutM(2, ACBM_STATUS_BITS, c.u32Status);
        PutM(2, ACBM_FAULT_MARK, c.u32FaultMark);
        // The check is called directly, without a pass, because a pass may change the fault mark
        // that the case has just set.
        EXPECT_EQ(c.u32Expected, m_pGroup->m_clEvent.CheckRestart());
    }
    /* a pass clears the mark of a module whose fault has gone, not of one still at fault */
    PutM(1, ACBM_STATUS_BITS, 0x40000u);
    // Both modules carry the mark, but only module 1 still has a fault bit. The pass must keep the
    // mark there and clear it on module 2, so that a later fault of module 2 counts as new.
    PutM(1, ACBM_FAULT_MARK, 1);
    PutM(2, ACBM_PRESENT, 1);
    PutM(2, ACBM_STATUS_BITS, 0);
    PutM(2, ACBM_FAULT_MARK, 1);
    EventPass();
    EXPECT_EQ(1u, CellM(1, ACBM_FAULT_MARK));
    EXPECT_EQ(0u, CellM(2, ACBM_FAULT_MARK));
}

TEST_F(AcbEventTest, FullChargeRules)
{
    struct Case {
        const char *pszName;
        float fGroupVolt;
        int iPasses;
        float fMaxCell;
        float fMinCell;
        float fOnlineCap;
        bool bFull;
    };
    // At 2 s a pass, 151 passes are 302 s and 150 are exactly 300, which is not enough above 56 V;
    // for the 54 V rule 6780 s suffice and 6778 do not. In the high-cell rows an online capacity
    // of 53 leaves 3 Ah beside the 50 Ah of board 1, and 150 leaves 100. At exactly 54.4 V neither
    // side of that rule applies.
    const Case cases[] = {
        {"above 56 V for more than 300 s", 56.1f, 151, 3.4f, 3.3f, 150.0f, true},
        {"above 56 V for 300 s only", 56.1f, 150, 3.4f, 3.3f, 150.0f, false},
        {"above 55 V for 1380 s", 55.1f, 690, 3.4f, 3.3f, 150.0f, true},
        {"above 54 V for 6780 s", 54.1f, 3390, 3.4f, 3.3f, 150.0f, true},
        {"above 54 V for 6778 s", 54.1f, 3389, 3.4f, 3.3f, 150.0f, false},
        {"every running module's lowest cell above 3.45", 53.0f, 1, 3.5f, 3.46f, 150.0f, true},
        {"a high cell and the group above 54.4", 54.5f, 1, 3.61f, 3.3f, 150.0f, true},
        {"a high cell, group below 54.4, the rest too small", 54.0f, 1, 3.61f, 3.3f, 53.0f, true},
        {"a high cell, group below 54.4, the rest large enough", 54.0f, 1, 3.61f, 3.3f, 150.0f, false},
        {"a high cell at exactly 54.4", 54.4f, 1, 3.61f, 3.3f, 53.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh object sets the time counters back to their start. It has no link to the cells,
        // the signal manager or the group, so Bind must follow before the first pass.
        m_pGroup->m_clEvent = CEMAcbLiEvent();
        m_pGroup->m_clEvent.Bind(m_pGroup->m_pu32Cells, m_pPlugin->SignalManager(), m_pGroup);
        Put(ACB_FULL_CHARGED, 0);
        Put(ACB_MGR_STATE, ACB_ST_BOOST);
        PutF(ACB_GROUP_VOLT, c.fGroupVolt);
        PutF(ACB_ONLINE_CAP, c.fOnlineCap);
        // Stays above 3.3 V so that the rule that clears the full charge cannot interfere with the
        // cases.
        PutF(ACB_MIN_CELL_VOLT, 3.35f);
        for (int i = 0; i < 3; ++i) {
            PutMF(i, ACBM_MAX_CELL_VOLT, 3.4f);
            PutMF(i, ACBM_MIN_CELL_VOLT, c.fMinCell);
        }
        // Must follow the loop, which has just given board 1 the same value as the others.
        PutMF(1, ACBM_MAX_CELL_VOLT, c.fMaxCell);
        for (int p = 0; p < c.iPasses; ++p) {
            EventPass();
        }
        EXPECT_EQ(c.bFull ? 1u : 0u, Cell(ACB_FULL_CHARGED));
    }
}

TEST_F(AcbEventTest, FullChargeIsLoggedOnceClearedByALowCellAndForcedOffInStateZero)
{
    Put(ACB_FULL_CHARGED, 0);
    Put(ACB_MGR_STATE, ACB_ST_BOOST);
    // Lowest cells of 3.5 V meet the rule that the running modules are all above 3.45, so a single
    // pass is enough and no waiting time is involved.
    for (int i = 0; i < 3; ++i) {
        PutMF(i, ACBM_MIN_CELL_VOLT, 3.5f);
    }
    EventPass();
    // The second pass finds the flag already set; it is there to show that the log line is not
    // written again.
    EventPass();
    EXPECT_EQ(1u, Cell(ACB_FULL_CHARGED));
    EXPECT_EQ(1u, CountInLog("FC:1"));
    /* the minimum charge time holds it back */
    Put(ACB_FULL_CHARGED, 0);
    PutF(ACB_FC_MIN_TIME, 100.0f);
    Put(ACB_MGR_STATE, ACB_ST_FLOAT);
    // Starts 4 s before the limit of 100 s. The passes give 98, 100 and 102, and only the last is
    // more than 100.
    m_pGroup->m_clEvent.m_uiChargeStateTime = 96;
    EventPass();   /* 98 s */
    EventPass();   /* 100 s */
    EXPECT_EQ(0u, Cell(ACB_FULL_CHARGED));
    EventPass();   /* 102 s */
    EXPECT_EQ(1u, Cell(ACB_FULL_CHARGED));
    /* a cell below 3.3 V for more than 20 s clears it */
    PutF(ACB_MIN_CELL_VOLT, 3.2f);
    // The cells of the boards have to fall along with the group's lowest cell. Left at 3.5 V they
    // would still meet the full-charge rule.
    for (int i = 0; i < 3; ++i) {
        PutMF(i, ACBM_MIN_CELL_VOLT, 3.2f);
    }
    for (int p = 0; p < 10; ++p) {
        EventPass();
    }
    EXPECT_EQ(1u, Cell(ACB_FULL_CHARGED)) << "20 s are not more than 20";
    EventPass();
    EXPECT_EQ(0u, Cell(ACB_FULL_CHARGED));
    EXPECT_EQ(1u, CountInLog("ClrFC:0"));
    EXPECT_EQ(0u, m_pGroup->m_clEvent.m_uiAbove54Time);
    Put(ACB_FULL_CHARGED, 1);
    Put(ACB_MGR_STATE, ACB_ST_FIRST_ON);
    EventPass();
    EXPECT_EQ(0u, Cell(ACB_FULL_CHARGED));
    // The forced clearing has a log text of its own, and the search for it does not match the
    // ClrFC line written before.
    EXPECT_EQ(1u, CountInLog("CFC:0"));
}

TEST_F(AcbEventTest, DischargeEndIsReachedOnlyInDischarge)
{
    // Sets the low four bits to 2 and adds 0x20 to the upper ones, so 0x11 would become 0x32. It
    // comes before the passes because the log lines they write are counted at the end.
    LogModuleLevel[22] = static_cast<u8>((LogModuleLevel[22] & 0xF0u) | 0x20u | 2u);
    struct Case {
        const char *pszName;
        u32 u32State;
        float fGroupVolt;
        float fLowestCell;
        float fOnlineCap;
        u32 u32Expected;
    };
    // With the state time set back and no depth limit given, the end voltage is 50.338535, so 50.0
    // is below it and the other group voltages are above. The remaining rows therefore test the
    // low-cell rule, which has a branch below 51.2 V and one above it, and neither applies at
    // exactly 51.2.
    const Case cases[] = {
        {"below the end voltage", ACB_ST_DISCH, 50.0f, 3.2f, 150.0f, 1},
        {"not in float", ACB_ST_FLOAT, 50.0f, 3.2f, 150.0f, 0},
        {"low cell and a low group", ACB_ST_DISCH, 51.1f, 2.9f, 150.0f, 1},
        {"low cell at exactly 51.2 V", ACB_ST_DISCH, 51.2f, 2.9f, 53.0f, 0},
        {"low cell, high group, little left", ACB_ST_DISCH, 51.3f, 2.9f, 53.0f, 1},
        {"low cell, high group, enough left", ACB_ST_DISCH, 51.3f, 2.9f, 150.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Put(ACB_MGR_STATE, c.u32State);
        m_pGroup->m_clEvent.m_uiDischargeStateTime = 0;
        PutF(ACB_GROUP_VOLT, c.fGroupVolt);
        PutF(ACB_ONLINE_CAP, c.fOnlineCap);
        PutMF(2, ACBM_MIN_CELL_VOLT, c.fLowestCell);
        EventPass();
        EXPECT_EQ(c.u32Expected, Cell(ACB_DOD_REACHED));
    }
    // The expected results alternate between 1 and 0, so the flag is set and cleared repeatedly
    // and both messages must turn up more than once.
    EXPECT_LE(2u, CountInLog("Disch DOD!"));
    EXPECT_LE(2u, CountInLog("CLR DOD!"));
}

/* The remaining capacity, one capacity step at a time. */
TEST_F(AcbManagerTest, RemainingCapacityCases)
{
    struct Case {
        const char *pszName;
        float fOnline;
        float fPercent;
        float fCurrent;
        float fExpected;
    };
    // A step covers 10 s. 36 A * 10 / 3600 = 0.1 Ah, which on 100 Ah is 0.1 percent. 108 A add 0.3
    // and would give 100.3, and -720 A take away 2, so the last two rows show the limits at 100
    // and 0.
    const Case cases[] = {
        {"36 A on 100 Ah at 50 %", 100.0f, 50.0f, 36.0f, 50.1f},
        {"-0.4 A is inside the band", 100.0f, 50.0f, -0.4f, 50.0f},
        {"-0.6 A counts", 100.0f, 50.0f, -0.6f, 50.0f - 0.6f * 10.0f / 3600.0f},
        {"100.3 is written as 100", 100.0f, 100.0f, 108.0f, 100.0f},
        {"-2 is written as 0", 100.0f, 0.0f, -720.0f, 0.0f},
    };
    Put(ACB_FULL_CHARGED, 0);
    PutF(ACB_CHARGE_EFF, 1.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        PutF(ACB_ONLINE_CAP, c.fOnline);
        PutF(ACB_REMAIN_PERCENT, c.fPercent);
        PutF(ACB_GROUP_CURRENT, c.fCurrent);
        m_pGroup->m_clCap.Run();
        std::vector<SetRequest> sets = SentFor(TakeSets(), ACB_REMAIN_PERCENT);
        // One request per run is expected also where the value does not change, as with the
        // current inside the band.
        ASSERT_EQ(1u, sets.size());
        EXPECT_NEAR(c.fExpected, sets[0].Float(), 1e-4);
        EXPECT_NEAR(c.fExpected, CellF(ACB_REMAIN_PERCENT), 1e-4) << "the group reported the request back";
    }
    PutF(ACB_GROUP_CURRENT, -0.6f);
    EXPECT_NEAR(-0.6f * 10.0f / 3600.0f, m_pGroup->m_clCap.ChargeDelta(), 1e-6);
    PutF(ACB_CHARGE_EFF, 0.9f);
    // 0.1 Ah times the efficiency of 0.9 gives the 0.09 expected next.
    PutF(ACB_GROUP_CURRENT, 36.0f);
    EXPECT_NEAR(0.09f, m_pGroup->m_clCap.ChargeDelta(), 1e-6) << "the efficiency counts when charging";
    // The five runs above use the same capacity object, so only its first run may log the restored
    // value.
    EXPECT_EQ(1u, CountInLog("C>RP:50.00")) << "restored once";
}

TEST_F(AcbManagerTest, RisingFullChargeSetsTheCapacityToOneHundred)
{
    PutF(ACB_ONLINE_CAP, 100.0f);
    PutF(ACB_REMAIN_PERCENT, 60.0f);
    PutF(ACB_GROUP_CURRENT, 0.0f);
    Put(ACB_FULL_CHARGED, 1);
    m_pGroup->m_clCap.Run();
    std::vector<SetRequest> sets = SentFor(TakeSets(), ACB_REMAIN_PERCENT);
    ASSERT_EQ(1u, sets.size());
    EXPECT_FLOAT_EQ(100.0f, sets[0].Float()) << "already 1 at the first run is a rising edge";
    EXPECT_EQ(1u, CountInLog("C>FP:100.00"));
    EXPECT_EQ(1u, CountInLog("C>100.00"));
    // The flag stays at 1 while the percentage is put back to 60. Without a new rising edge the
    // run must keep that value and not return to 100.
    PutF(ACB_REMAIN_PERCENT, 60.0f);
    m_pGroup->m_clCap.Run();
    sets = SentFor(TakeSets(), ACB_REMAIN_PERCENT);
    ASSERT_EQ(1u, sets.size());
    EXPECT_FLOAT_EQ(60.0f, sets[0].Float()) << "once per rising edge";
    EXPECT_EQ(1u, CountInLog("C>60.00")) << "a move of more than 5 is logged";
    /* invalid inputs send nothing */
    Put(ACB_ONLINE_CAP, 0xFFFFFFFFu);
    m_pGroup->m_clCap.Run();
    // Zero is a valid number but cannot serve as the capacity that the percentage refers to, so it
    // is treated like the invalid marker. The check below covers both runs.
    PutF(ACB_ONLINE_CAP, 0.0f);
    m_pGroup->m_clCap.Run();
    EXPECT_TRUE(SentFor(TakeSets(), ACB_REMAIN_PERCENT).empty());
}

}  // namespace
}  // namespace emacb
