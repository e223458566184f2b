/*
 * The lead-acid manager under the framework: creation and Init, the value
 * block, the supply and load roles, the state machine's rows, actions and
 * idle time-out, the reset, and a boost charge started by a high charge
 * current and ended by a small one. Values come from the test models and
 * every command is read as the set request that reaches module 1.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"
#include "em_scheduler_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

namespace embatt {
namespace {

using BattManagerTest = BattFixture;

// Matches do not overlap, because the search resumes behind the whole match. The text looked for
// must hold at least one character, or the loop would not advance.
size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// The fixture has already created and initialised the manager before the body runs, so the body
// only inspects what that left behind: log lines, parameters, cells and the two roles.
TEST_F(BattManagerTest, TheDeviceManagerCreatesOneManagerWithItsRecord)
{
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("BGM:0x"));
    EXPECT_NE(std::string::npos, log.find("F>I:0x"));
    EXPECT_EQ(300, m_pBatt->m_stDevPara.u16Priority);
    EXPECT_EQ(1, m_pBatt->m_stDevPara.u16ParamA);
    EXPECT_EQ(5, m_pBatt->m_stDevPara.u16ParamB);
    // The block has 335 cells, so 334 is the last valid index. The tests of the index limit and of
    // the value dump rely on the same number.
    EXPECT_EQ(335, m_pBatt->m_u16CellCount);
    EXPECT_EQ(2u, Cell(BC_DORMANCY));
    EXPECT_EQ(0xFFFFFFFFu, Cell(BC_LOWCUR_HOLD)) << "a cell without a row stays invalid";
    EXPECT_STREQ("battery group", m_pBatt->GetName());
    // One object serves as both supply and load. Both roles give the priority 300 of the device
    // parameters, but each keeps a power record and a state of its own.
    CEMSupplyDeviceInterface *pSupply = m_pBatt;
    CEMLoadDeviceInterface *pLoad = m_pBatt;
    EXPECT_EQ(300, pSupply->GetPriority());
    EXPECT_EQ(300, pLoad->GetPriority());
    EXPECT_EQ(1u, pSupply->GetPowerInfo()->u32Kind);
    EXPECT_FLOAT_EQ(1000000.0f, pSupply->GetPowerInfo()->fPower);
    EXPECT_EQ(2u, pLoad->GetState());
    /* a second battery group creates no second manager */
    const std::string before = RunLog();
    CEMDeviceManager *pDevices = static_cast<CEMDeviceManager *>(m_pPlugin->DeviceManager());
    // The second group is refused with a non-zero result, and the pointer the device manager hands
    // out must still be that of the first manager.
    EXPECT_NE(0, pDevices->OnEquipAdded(0x8004, 9));
    EXPECT_EQ(m_pBatt, dynamic_cast<CEMBattGroupManager *>(pDevices->GetBattGroupManager()));
}

TEST_F(BattManagerTest, InitFailsOnANullArgumentAndDestructionIsLogged)
{
    const EmDeviceCfg stCfg = {300, 1, 5};
    // This manager is separate from the fixture's and belongs to the test, which deletes it itself
    // so that the destructor's log line can be checked.
    CEMBattGroupManager *pManager = new CEMBattGroupManager;
    EXPECT_EQ(1u, pManager->Init(nullptr, &stCfg));
    EXPECT_EQ(1u, pManager->Init(m_pPlugin->SignalManager(), nullptr));
    EXPECT_EQ(2u, Count(RunLog(), "P NULL"));
    // Each failed Init logs one line and leaves the cell pointer null, so the delete that follows
    // runs on an object that was never given a block.
    EXPECT_EQ(nullptr, pManager->m_pu32Cells);
    delete pManager;
    EXPECT_NE(std::string::npos, RunLog().find("~BGM:0x"));
}

TEST_F(BattManagerTest, AnIndexPastTheBlockIsIgnoredAndReadsInvalid)
{
    const u32 u32Value = 7;
    EXPECT_EQ(0u, m_pBatt->OnSignal(334, &u32Value));
    EXPECT_EQ(7u, Cell(334));
    /* a write at 335 would land past the block (the sanitizer watches) */
    EXPECT_EQ(0u, m_pBatt->OnSignal(335, &u32Value));
    // OnSignal answers 0 for an index outside the block too, so its result does not tell a caller
    // whether the value was stored. Only a read shows it.
    EXPECT_EQ(0u, m_pBatt->OnSignal(0xFFFF, &u32Value));
    u32 u32Out = 99;
    // A failed read returns 1 and leaves the output alone. The outputs are seeded with 99 and 1.5
    // so that an overwrite would show.
    EXPECT_EQ(1u, m_pBatt->GetParamU32(335, &u32Out));
    EXPECT_EQ(99u, u32Out);
    // All bits set marks a cell as invalid. Writing that pattern is how a value is withdrawn, and
    // after it both the integer and the float read of cell 334 fail.
    const u32 u32Invalid = 0xFFFFFFFFu;
    (void)m_pBatt->OnSignal(334, &u32Invalid);
    float fOut = 1.5f;
    EXPECT_EQ(1u, m_pBatt->GetParamU32(334, &u32Out));
    EXPECT_EQ(1u, m_pBatt->GetParamF32(334, &fOut));
    EXPECT_FLOAT_EQ(1.5f, fOut);
}

TEST_F(BattManagerTest, TimeMultiplesOfZeroOrInvalidCountAsOne)
{
    // Each case writes one multiple cell and asks for one unit: 0 is the minute, 1 the hour and 2
    // the day.
    struct Case {
        u32 u32Unit;
        u16 u16Local;
        u32 u32Cell;
        u32 u32Expected;
    };
    // In the last case the minute cell holds a usable 60, yet the answer is 1, because unit 3 is
    // none of the known ones.
    const Case kCases[] = {
        {0, BC_TM_MIN, 60, 60},  {1, BC_TM_HOUR, 24, 24}, {2, BC_TM_DAY, 30, 30},
        {1, BC_TM_HOUR, 0, 1},   {2, BC_TM_DAY, 0, 1},    {0, BC_TM_MIN, 0xFFFFFFFFu, 1},
        {3, BC_TM_MIN, 60, 1},
    };
    for (const Case &c : kCases) {
        (void)m_pBatt->OnSignal(c.u16Local, &c.u32Cell);
        EXPECT_EQ(c.u32Expected, m_pBatt->GetTimeMultiple(c.u32Unit)) << c.u32Unit << " " << c.u32Cell;
    }
    /* a duration of the event checks divides by the same rule */
    const u32 u32Zero = 0;
    (void)m_pBatt->OnSignal(BC_TM_MIN, &u32Zero);
    // With the minute multiple at 0 the divisor is 1, so 30 minutes stay 30 x 60 = 1800 s.
    EXPECT_EQ(1800u, EmBatt_TimeSetting(m_pBatt->m_pu32Cells, BC_FC_EC_DUR, EM_BATT_UNIT_MIN, 30));
    const u32 u32Sixty = 60, u32Ten = 10;
    (void)m_pBatt->OnSignal(BC_TM_MIN, &u32Sixty);
    (void)m_pBatt->OnSignal(BC_FC_EC_DUR, &u32Ten);
    // The cell now holds 10, which takes precedence over the 30 passed in: 10 x 60 s divided by
    // the multiple of 60 gives 10 s.
    EXPECT_EQ(10u, EmBatt_TimeSetting(m_pBatt->m_pu32Cells, BC_FC_EC_DUR, EM_BATT_UNIT_MIN, 30));
}

TEST_F(BattManagerTest, TheFirstTicksKnowTheStateAndEnterFloat)
{
    FeedLocal(BC_MGR_STATE, 0);
    FeedHealthySite();
    (void)TakeSets();
    // A single tick is enough for the machine to learn the state and change from Init (1) to Float
    // (2). Both log lines checked below come from it.
    Tick();
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("F>F:1 B:0 E:2"));
    EXPECT_NE(std::string::npos, log.find("F>1 -> 2"));
    EXPECT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
    std::vector<SetRequest> sets = TakeSets();
    std::vector<SetRequest> state = SetsOf(sets, kBattGroupId, 0x202D);
    ASSERT_EQ(1u, state.size());
    // The published number is not the machine's own: float is 2 inside the machine but goes out as
    // 0. Other tests show boost as 1, off as 4 and test as 5.
    EXPECT_EQ(0u, state[0].u32Value);
    /* the contactor is closed and no boost is on: neither is set again */
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, 0x2056).empty());
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, 0x2015).empty());
    /* the next ticks raise nothing and log no step */
    Ticks(3);
    EXPECT_EQ(1u, Count(RunLog(), "F>F:"));
}

TEST_F(BattManagerTest, TheFirstOutputCommandsTheBusVoltagePlusATenth)
{
    FeedLocal(BC_MGR_STATE, 0);
    FeedHealthySite();
    FeedLocalF(BC_BUS_VOLT, 52.0f);
    (void)TakeSets();
    Ticks(2);
    std::vector<SetRequest> volts = SetsOf(TakeSets(), kRectGroupId, 0x2001);
    // Exactly one request may come from the two ticks. The assertion also guards the element
    // access below it.
    ASSERT_EQ(1u, volts.size());
    EXPECT_NEAR(52.1f, volts[0].Float(), 1e-4);
    EXPECT_NE(std::string::npos, RunLog().find("C> V:52.00"));
    EXPECT_NEAR(52.1f, CellF(BC_RECT_VOLT), 1e-4) << "the group reported the command back";
}

/* An invalid "FC Voltage" in float charge, then an invalid "EC Voltage" in a
 * boost charge of a running unit: the command keeps its value. */
TEST_F(BattManagerTest, AnInvalidChargeVoltageKeepsTheRunningCommand)
{
    FeedLocal(BC_MGR_STATE, 0);
    FeedHealthySite();
    FeedLocal(BC_TM_MIN, 60);   /* the 30-minute durations last 30 s */
    FeedLocal(BC_AUTO_EC_EN, 1);
    FeedLocal(BC_BC_TIMEOUT_ALM, 0);
    Ticks(3);
    ASSERT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
    // Takes the present command as the reference, drops older requests and runs ten ticks, which
    // are 20 s. Repeating the same voltage is allowed; a request with another value, or a changed
    // report from the group, fails.
    auto ExpectKept = [this](const char *pszWhat) {
        const float fCommand = CellF(BC_RECT_VOLT);
        (void)TakeSets();
        Ticks(10);
        for (const SetRequest &r : SetsOf(TakeSets(), kRectGroupId, 0x2001)) {
            EXPECT_FLOAT_EQ(fCommand, r.Float()) << pszWhat;
        }
        EXPECT_FLOAT_EQ(fCommand, CellF(BC_RECT_VOLT)) << pszWhat;
    };
    FeedLocal(BC_FC_VOLT, 0xFFFFFFFFu);
    ExpectKept("float, \"FC Voltage\" invalid");
    // The float voltage has to be valid again before the boost part, so that the second check
    // covers the boost voltage alone.
    FeedLocalF(BC_FC_VOLT, 53.5f);
    /* 10 A charges a 100 Ah string: above 0.05 C, a boost charge after 30 s */
    FeedLocalF(BC_STRING_CUR1, 10.0f);
    int iTicks = 0;
    // The limit of 40 ticks, or 80 s, is well above the 30 s needed. If the change does not come,
    // the assertion below fails and the test does not hang.
    while (m_pBatt->Fsm()->State() == BFSM_FLOAT && iTicks < 40) {
        Tick();
        ++iTicks;
    }
    ASSERT_EQ(BFSM_BOOST, m_pBatt->Fsm()->State());
    // The boost voltage is withdrawn only once the boost charge is running, since the case of
    // interest is a running command that loses its source.
    FeedLocal(BC_EC_VOLT, 0xFFFFFFFFu);
    ExpectKept("boost, \"EC Voltage\" invalid");
    EXPECT_EQ(BFSM_BOOST, m_pBatt->Fsm()->State());
}

/* ---- the state machine ---- */

class BattFsmTest : public BattFixture {
protected:
    // The machine under test is a second one, built on a private block whose cells are all
    // invalid. A test therefore decides itself which values the machine sees, independent of the
    // manager's own machine and block. The base set-up must run first, because the manager and the
    // signal manager passed in come from it.
    void SetUp() override
    {
        BattFixture::SetUp();
        for (u32 &u32Cell : m_au32Cells) {
            u32Cell = 0xFFFFFFFFu;
        }
        m_pFsm = new CEMBattFsm(m_pBatt, m_pPlugin->SignalManager(), m_au32Cells);
    }
    void TearDown() override
    {
        // The machine was given the fixture's manager, so it is deleted before the base class
        // tears that down.
        delete m_pFsm;
        BattFixture::TearDown();
    }
    /* From Init to the state by a row of its table. */
    void Reach(u16 u16State)
    {
        // The machine must be in Init here, freshly built or reset. This step takes it to Float,
        // from where one more event reaches the other states.
        m_pFsm->Step(BEV_STATE_KNOWN);
        // The table is indexed by the target state, so its order has to follow the values of the
        // states: index 3 holds the event into boost, 4 off, 5 test and 6 hibernation. A state
        // inserted among them would shift the events.
        const u16 kInto[] = {0, 0, BEV_STATE_KNOWN, BEV_CURRENT_FC_TO_BC, BEV_BLVD_VOLT_FC_TO_OFF,
                             BEV_STD_TEST_CTL_TO_TEST, BEV_HIBERNATE_FC_TO_HIB};
        if (u16State != BFSM_FLOAT && u16State != BFSM_INIT) {
            m_pFsm->Step(kInto[u16State]);
        }
        // Asking for Init ends in Float, because the first step is taken in any case. A failed
        // assertion leaves only this helper, not the calling test.
        ASSERT_EQ((u16State == BFSM_INIT) ? BFSM_FLOAT : u16State, m_pFsm->State());
    }
    // Delivers what is queued and then empties the record, so each call returns only the requests
    // since the last one. Tests also call it and drop the result to clear the record before the
    // step they examine.
    std::vector<SetRequest> Sent()
    {
        Pump();
        return TakeSets();
    }

    // The machine works on this array directly. Tests write it to stand for reported values and
    // read it to see what a step stored.
    u32 m_au32Cells[EM_BATT_GROUP_CELLS];
    CEMBattFsm *m_pFsm = nullptr;
};

TEST_F(BattFsmTest, RowsOfTheTransitionTable)
{
    struct Case {
        u16 u16From;
        u16 u16Event;
        u16 u16To;
    };
    // Rows whose start and end are the same state show events that do not lead away from it, such
    // as the boost event while off, in test or in hibernation.
    const Case kCases[] = {
        {BFSM_FLOAT, BEV_CURRENT_FC_TO_BC, BFSM_BOOST},     {BFSM_FLOAT, BEV_AUTO_PLAN_TEST_FC_TO_BC, BFSM_BOOST},
        {BFSM_FLOAT, BEV_MANU_CTL_TO_OFF, BFSM_OFF},        {BFSM_FLOAT, BEV_SIMPLE_TEST_CTL_TO_TEST, BFSM_TEST},
        {BFSM_FLOAT, BEV_HIBERNATE_FC_TO_HIB, BFSM_HIBERNATE}, {BFSM_FLOAT, BEV_ALARM_BC_TO_FC, BFSM_FLOAT},
        {BFSM_FLOAT, BEV_SHORT_TEST_END, BFSM_FLOAT},       {BFSM_BOOST, BEV_CURRENT_BC_TO_FC, BFSM_FLOAT},
        {BFSM_BOOST, BEV_START_TEST_BC_TO_FC, BFSM_FLOAT},  {BFSM_BOOST, BEV_MANU_CTL_TO_OFF, BFSM_OFF},
        {BFSM_BOOST, BEV_SHORT_TEST_CTL_TO_TEST, BFSM_TEST}, {BFSM_BOOST, BEV_CURRENT_FC_TO_BC, BFSM_BOOST},
        {BFSM_OFF, BEV_RECOVER_OFF_TO_FC, BFSM_FLOAT},      {BFSM_OFF, BEV_MANU_CTL_OFF_TO_FC, BFSM_FLOAT},
        {BFSM_OFF, BEV_CURRENT_FC_TO_BC, BFSM_OFF},         {BFSM_TEST, BEV_STD_TEST_END, BFSM_FLOAT},
        {BFSM_TEST, BEV_MANU_CTL_FC_TO_BC, BFSM_BOOST},     {BFSM_TEST, BEV_MANU_CTL_TO_OFF, BFSM_OFF},
        {BFSM_TEST, BEV_CURRENT_FC_TO_BC, BFSM_TEST},       {BFSM_HIBERNATE, BEV_SIMPLE_TEST_CTL_HIB_TO_FC, BFSM_FLOAT},
        {BFSM_HIBERNATE, BEV_ALARM_HIB_TO_FC, BFSM_FLOAT},  {BFSM_HIBERNATE, BEV_MANU_CTL_TO_OFF, BFSM_OFF},
        {BFSM_HIBERNATE, BEV_CURRENT_FC_TO_BC, BFSM_HIBERNATE},
    };
    for (const Case &c : kCases) {
        // Each row starts from Init again, since Reach begins with the event that only leads out
        // of Init.
        m_pFsm->Reset();
        Reach(c.u16From);
        m_pFsm->Step(c.u16Event);
        EXPECT_EQ(c.u16To, m_pFsm->State()) << "from " << c.u16From << " by " << c.u16Event;
    }
    /* from Init only StateKnown leads anywhere */
    m_pFsm->Reset();
    m_pFsm->Step(BEV_CURRENT_FC_TO_BC);
    EXPECT_EQ(BFSM_INIT, m_pFsm->State());
}

TEST_F(BattFsmTest, TenUnmatchedEventsInInitPublishFloatWithoutItsEntry)
{
    (void)Sent();
    // Nine events without a row stay one below the limit of ten: no change of state and no request
    // yet. The tenth, sent after the loop, triggers the time-out.
    for (int i = 0; i < 9; ++i) {
        m_pFsm->Step(BEV_CURRENT_FC_TO_BC);
    }
    EXPECT_EQ(BFSM_INIT, m_pFsm->State());
    EXPECT_TRUE(Sent().empty());
    m_pFsm->Step(BEV_CURRENT_FC_TO_BC);
    EXPECT_EQ(BFSM_FLOAT, m_pFsm->State());
    std::vector<SetRequest> sets = Sent();
    ASSERT_EQ(1u, sets.size()) << "only the state, no contactor or charge control";
    EXPECT_EQ(0x202D, sets[0].u16SigId);
    EXPECT_EQ(0u, sets[0].u32Value);
    // A regular entry into a state also stores the published number in this cell, as the
    // test-charge case shows with 5. The time-out leaves the cell invalid.
    EXPECT_EQ(0xFFFFFFFFu, m_au32Cells[BC_MGR_STATE]) << "the block is not written";
    EXPECT_NE(std::string::npos, RunLog().find("F>TO F:2"));
    /* in Float the count only restarts */
    for (int i = 0; i < 10; ++i) {
        m_pFsm->Step(BEV_ALARM_BC_TO_FC);
    }
    EXPECT_EQ(BFSM_FLOAT, m_pFsm->State());
    // The tenth event sets the counter back to 0 here as well, but outside Init this has no
    // further effect: no request is sent and no second time-out line appears.
    EXPECT_EQ(0u, m_pFsm->IdleCount());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1u, Count(RunLog(), "F>TO F:"));
}

TEST_F(BattFsmTest, TheStepIsLoggedOncePerNewEvent)
{
    // This value appears as B:0 in the line. F:1 stays the same throughout, because the six steps
    // of this test remain below the ten that would move the machine out of Init.
    m_au32Cells[BC_MGR_STATE] = 0;
    m_pFsm->Step(BEV_ALARM_BC_TO_FC);
    m_pFsm->Step(BEV_ALARM_BC_TO_FC);
    EXPECT_EQ(1u, Count(RunLog(), "F>F:1 B:0 E:12"));
    m_pFsm->Step(BEV_NONE);
    m_pFsm->Step(BEV_ALARM_BC_TO_FC);
    // Had the empty event been remembered, the alarm event after it would have counted as new and
    // the line would appear twice.
    EXPECT_EQ(1u, Count(RunLog(), "F>F:1 B:0 E:12")) << "event 1 logs nothing and is not remembered";
    m_pFsm->Step(BEV_CURRENT_BC_TO_FC);
    m_pFsm->Step(BEV_ALARM_BC_TO_FC);
    // A different real event came in between, so the same alarm event is new again and gets its
    // second line.
    EXPECT_EQ(2u, Count(RunLog(), "F>F:1 B:0 E:12"));
}

TEST_F(BattFsmTest, EnteringAndLeavingTestSetOnlyWhatMustChange)
{
    Reach(BFSM_FLOAT);
    // The controls are preset to what the entry into test wants to find: short test already on,
    // boost charge already off. Neither needs a request, so only the state goes out.
    m_au32Cells[BC_SHORT_TEST_CTL] = 1;
    m_au32Cells[BC_STD_TEST_CTL] = 0;
    m_au32Cells[BC_CHARGE_CTL] = 0;
    (void)Sent();
    m_pFsm->Step(BEV_SHORT_TEST_CTL_TO_TEST);
    std::vector<SetRequest> sets = Sent();
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, 0x203E).empty()) << "the short-test control already reads 1";
    EXPECT_TRUE(SetsOf(sets, kBattGroupId, 0x2015).empty());
    ASSERT_EQ(1u, SetsOf(sets, kBattGroupId, 0x202D).size());
    EXPECT_EQ(5u, SetsOf(sets, kBattGroupId, 0x202D)[0].u32Value);
    EXPECT_EQ(5u, m_au32Cells[BC_MGR_STATE]);
    EXPECT_EQ(BFSM_TEST_ENTERED, m_pFsm->GetTestFlag());
    /* leaving clears all three controls, whichever started the test */
    m_pFsm->Step(BEV_SHORT_TEST_END);
    sets = Sent();
    EXPECT_EQ(BFSM_TEST_LEFT, m_pFsm->GetTestFlag());
    // On leaving, all three go out as 0 without a look at the present value: the standard-test
    // control, 0x2017, already reads 0 and is still sent.
    for (u16 u16Sig : {0x203E, 0x2017, 0x2016}) {
        std::vector<SetRequest> one = SetsOf(sets, kBattGroupId, u16Sig);
        ASSERT_EQ(1u, one.size()) << std::hex << u16Sig;
        EXPECT_EQ(0u, one[0].u32Value);
    }
    EXPECT_EQ(0u, m_au32Cells[BC_SHORT_TEST_CTL]);
    /* the standard test by its control: the control reads 0 and is set */
    m_pFsm->Step(BEV_STD_TEST_CTL_TO_TEST);
    std::vector<SetRequest> std = SetsOf(Sent(), kBattGroupId, 0x2017);
    ASSERT_EQ(1u, std.size());
    EXPECT_EQ(1u, std[0].u32Value);
}

TEST_F(BattFsmTest, BoostAndOffActions)
{
    Reach(BFSM_FLOAT);
    m_au32Cells[BC_CHARGE_CTL] = 0;
    m_au32Cells[BC_BLVD_CTL] = 1;
    m_au32Cells[BC_SHORT_TEST_CTL] = 0;
    (void)Sent();
    m_pFsm->Step(BEV_CURRENT_FC_TO_BC);
    std::vector<SetRequest> sets = Sent();
    // The contactor control already reads 1 and is not sent. What remains is the charge control
    // first and the published state second.
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(0x2015, sets[0].u16SigId);
    EXPECT_EQ(1u, sets[0].u32Value);
    EXPECT_EQ(0x202D, sets[1].u16SigId);
    EXPECT_EQ(1u, sets[1].u32Value);
    // No report from the group reaches the private block, so the test enters the reported value
    // itself. The step to off then finds a boost charge to switch off.
    m_au32Cells[BC_CHARGE_CTL] = 1;   /* as the group reports it */
    m_pFsm->Step(BEV_MANU_CTL_TO_OFF);
    sets = Sent();
    ASSERT_EQ(4u, sets.size());
    // The order is checked position by position: the boost charge ends, the contactor opens, then
    // state 4 is published, and last 0x2080 is raised, which a reset of the machine lowers again.
    const u16 kOrder[] = {0x2015, 0x2056, 0x202D, 0x2080};
    const u32 kValues[] = {0, 0, 4, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kOrder[i], sets[i].u16SigId) << i;
        EXPECT_EQ(kValues[i], sets[i].u32Value) << i;
    }
}

TEST_F(BattManagerTest, ResetFsmReconnectsPublishesFloatAndLiftsTheLimit)
{
    FeedHealthySite();
    FeedLocal(BC_MGR_STATE, 0);
    Tick();
    ASSERT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
    (void)TakeSets();
    m_pBatt->ResetFsm();
    Pump();
    // One line stems from the machine's first start and one from this reset.
    EXPECT_EQ(2u, Count(RunLog(), "|------INITIAL FSM---------|"));
    // The group is already told float (0) while the machine itself still waits in Init. The two
    // agree again only after the next tick.
    EXPECT_EQ(BFSM_INIT, m_pBatt->Fsm()->State());
    std::vector<SetRequest> sets = TakeSets();
    const struct {
        u16 u16Equip;
        u16 u16Sig;
        u32 u32Value;
    } kExpect[] = {{kBattGroupId, 0x2042, 6}, {kBattGroupId, 0x2081, 0}, {kBattGroupId, 0x2080, 0},
                   {kBattGroupId, 0x202D, 0}};
    for (const auto &e : kExpect) {
        std::vector<SetRequest> one = SetsOf(sets, e.u16Equip, e.u16Sig);
        ASSERT_EQ(1u, one.size()) << std::hex << e.u16Sig;
        EXPECT_EQ(e.u32Value, one[0].u32Value);
    }
    std::vector<SetRequest> limit = SetsOf(sets, kRectGroupId, 0x2003);
    ASSERT_EQ(1u, limit.size());
    EXPECT_FLOAT_EQ(121.0f, limit[0].Float());
    /* the machine knows the state again at the next tick */
    Tick();
    EXPECT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
}

/* ---- a boost charge by the charge current ---- */

TEST_F(BattManagerTest, AHighChargeCurrentStartsABoostThatASmallOneEnds)
{
    FeedLocal(BC_MGR_STATE, 0);
    FeedHealthySite();
    FeedLocal(BC_TM_MIN, 60);   /* the 30-minute durations last 30 s */
    FeedLocal(BC_AUTO_EC_EN, 1);
    FeedLocal(BC_BC_TIMEOUT_ALM, 0);
    Ticks(3);
    ASSERT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
    /* 10 A charges a 100 Ah string: above 0.05 C */
    FeedLocalF(BC_STRING_CUR1, 10.0f);
    int iTicks = 0;
    while (m_pBatt->Fsm()->State() == BFSM_FLOAT && iTicks < 40) {
        Tick();
        ++iTicks;
    }
    ASSERT_EQ(BFSM_BOOST, m_pBatt->Fsm()->State());
    // A tick stands for 2 s, so 15 ticks are the 30 s. The threshold is 0.05 x 100 Ah = 5 A, which
    // the 10 A exceed.
    EXPECT_EQ(15, iTicks) << "the high current lasted 30 s";
    EXPECT_NE(std::string::npos, RunLog().find("CurrentFCToBC:OK"));
    EXPECT_EQ(1u, Cell(BC_MGR_STATE)) << "the published state came back";
    EXPECT_EQ(1u, Cell(BC_CHARGE_CTL));
    EXPECT_EQ(BBC_AUTO, m_pBatt->Event().m_u32BcReason);
    /* the command climbs toward "EC Voltage" by 0.3 V every 4 s */
    (void)TakeSets();
    // The reference moves along with each request, so each step is measured against the one
    // before: three steps of two ticks raise the command by 0.9 V in all.
    float fLast = CellF(BC_RECT_VOLT);
    for (int i = 0; i < 3; ++i) {
        Ticks(2);
        std::vector<SetRequest> volts = SetsOf(TakeSets(), kRectGroupId, 0x2001);
        ASSERT_EQ(1u, volts.size()) << "step " << i;
        EXPECT_NEAR(fLast + 0.3f, volts[0].Float(), 1e-4);
        fLast = volts[0].Float();
    }
    /* 0.5 A: below 0.01 C; after 30 s the boost charge ends */
    FeedLocalF(BC_STRING_CUR1, 0.5f);
    iTicks = 0;
    while (m_pBatt->Fsm()->State() == BFSM_BOOST && iTicks < 40) {
        Tick();
        ++iTicks;
    }
    ASSERT_EQ(BFSM_FLOAT, m_pBatt->Fsm()->State());
    EXPECT_EQ(15, iTicks);
    EXPECT_NE(std::string::npos, RunLog().find("CurrentBCToFC:OK"));
    EXPECT_EQ(0u, Cell(BC_MGR_STATE));
    EXPECT_EQ(0u, Cell(BC_CHARGE_CTL));
    EXPECT_EQ(1u, m_pBatt->Event().m_u32BattFull);
    /* the end asked for a capacity reset: the estimate's flag is up and the priority took the request */
    EXPECT_EQ(1u, m_pBatt->m_clCap.m_u32FullCharged);
    EXPECT_EQ(0u, Cell(BC_CAP_RESET_REQ));
    EXPECT_EQ(BPRIO_CHARGED, m_pBatt->m_clPriority.m_u32PrioState);
    EXPECT_EQ(BBC_NONE, m_pBatt->Event().m_u32BcReason);
}


/* ---- Run's own steps ---- */

class BattRunTest : public BattControlTest {
};

// The capacities sit in slots 1, 2 and 4, which set bits 0, 1 and 3 of the mask: 1 + 2 + 8 = 0xB.
// The slot count of 12 exceeds the eight cells; a scan that followed it would take the 5.0 behind
// them as the smallest capacity instead of 80.
TEST_F(BattRunTest, TheCensusCountsValidCapacitiesAndScansOnlyTheEightCapacityCells)
{
    PutF(BC_STRING_CAP1, 100.0f);
    PutF(BC_STRING_CAP1 + 1, 80.0f);
    PutF(BC_STRING_CAP1 + 3, 120.0f);
    Put(BC_STRING_SLOTS, 12);
    PutF(229, 5.0f);   /* the cell after the capacities holds another signal */
    PutF(BC_BUS_VOLT, 50.0f);
    PutF(BC_CHG_COEF_USE, 0.1f);
    m_pBatt->Run();
    EXPECT_EQ(3, m_pBatt->m_ucStringNum);
    EXPECT_EQ(0xBu, m_pBatt->m_u32StringMask);
    EXPECT_FLOAT_EQ(80.0f, CellF(BC_MIN_STRING_CAP));
    /* 50 V x 3 strings x 80 Ah x 0.1 C */
    CEMLoadDeviceInterface *pLoad = m_pBatt;
    EXPECT_FLOAT_EQ(1200.0f, pLoad->GetPowerInfo()->fPower);
    CEMSupplyDeviceInterface *pSupply = m_pBatt;
    EXPECT_EQ(EM_SUPPLY_RUNNING, pSupply->GetState());
    /* the slots scanned are the first n */
    Put(BC_STRING_SLOTS, 1);
    m_pBatt->Run();
    EXPECT_FLOAT_EQ(100.0f, CellF(BC_MIN_STRING_CAP));
    /* no valid capacity: no string, no smallest one, the supply unavailable, the demand kept */
    for (u16 i = 0; i < EM_BATT_STRINGS; ++i) {
        Clear(static_cast<u16>(BC_STRING_CAP1 + i));
    }
    m_pBatt->Run();
    EXPECT_EQ(0, m_pBatt->m_ucStringNum);
    EXPECT_EQ(0xFFFFFFFFu, Cell(BC_MIN_STRING_CAP));
    EXPECT_EQ(EM_SUPPLY_FAILED, pSupply->GetState());
    EXPECT_FLOAT_EQ(1500.0f, pLoad->GetPowerInfo()->fPower) << "the last demand, of 100 Ah";
    /* a string back: the 4 goes back to 1, a stop by the scheduler stays */
    PutF(BC_STRING_CAP1, 100.0f);
    m_pBatt->Run();
    EXPECT_EQ(EM_SUPPLY_RUNNING, pSupply->GetState());
    // A stop through the interface must outlast the next pass. Only the failed state is turned
    // back into running when a string is present.
    EXPECT_EQ(0u, pSupply->SwitchOff());
    m_pBatt->Run();
    EXPECT_EQ(EM_SUPPLY_STOPPED, pSupply->GetState());
    /* a disconnected battery asks for nothing */
    Put(BC_OFF_FLAG, 1);
    m_pBatt->Run();
    EXPECT_FLOAT_EQ(0.0f, pLoad->GetPowerInfo()->fPower);
    EXPECT_EQ(EM_SUPPLY_FAILED, pSupply->GetState());
}

TEST_F(BattRunTest, TheLoadAsksEveryEleventhPassWhileTheConnectionStateIsKnown)
{
    CEMLoadDeviceInterface *pLoad = m_pBatt;
    // Thirty passes would be enough for two requests. None comes while the state is invalid, and
    // these passes do not count later either: after it becomes valid, ten more passes still ask
    // nothing and the eleventh does.
    for (int i = 0; i < 30; ++i) {
        m_pBatt->Run();
    }
    EXPECT_EQ(2u, pLoad->GetState()) << "an invalid connection state asks nothing";
    Put(BC_CONN_STATE, 6);
    Put(BC_OFF_FLAG, 0);
    for (int i = 0; i < 10; ++i) {
        m_pBatt->Run();
    }
    EXPECT_EQ(2u, pLoad->GetState());
    m_pBatt->Run();
    EXPECT_EQ(EM_LOAD_RECONNECT, pLoad->GetState());
    // The off flag selects the kind of request: 0 asked for a reconnect, 1 asks to be shed, again
    // after eleven passes.
    Put(BC_OFF_FLAG, 1);
    for (int i = 0; i < 11; ++i) {
        m_pBatt->Run();
    }
    EXPECT_EQ(EM_LOAD_SHED, pLoad->GetState());
    /* the scheduler's reconnect and shed */
    struct Case {
        u32 u32Conn;
        bool bReconnect;
        u32 u32Result;
        u32 u32State;
    };
    // The order matters, since the load state carries over from case to case. A refused call
    // returns 1 and keeps the state: with connection state 6 only switching on is accepted, with 4
    // only switching off. An invalid connection state does not block switching off.
    const Case kCases[] = {{6, true, 0, 1}, {6, false, 1, 1}, {4, true, 1, 1}, {4, false, 0, 0}, {0xFFFFFFFFu, false, 0, 0}};
    for (const Case &c : kCases) {
        Put(BC_CONN_STATE, c.u32Conn);
        EXPECT_EQ(c.u32Result, c.bReconnect ? pLoad->SwitchOn() : pLoad->SwitchOff()) << c.u32Conn;
        EXPECT_EQ(c.u32State, pLoad->GetState()) << c.u32Conn;
    }
}

TEST_F(BattRunTest, TheChangeLineNeedsAMoveAboveItsStep)
{
    Put(BC_CTRL_MODE, 0);
    PutF(BC_RECT_TOTAL_CUR, 0.0f);
    struct Case {
        float fBatt;
        float fRect;
        bool bLogged;
    };
    // The battery current must move by more than 5 A and the rectifier current by more than 10 A,
    // each measured from the last logged value. So 10.0 A is not logged after 5.01 A, a move of
    // 4.99, and 10.02 A of rectifier current is compared with 0, not with the 10.0 of the case
    // before.
    const Case kCases[] = {{5.0f, 0.0f, false}, {5.01f, 0.0f, true}, {10.0f, 0.0f, false},
                           {10.0f, 10.0f, false}, {10.0f, 10.02f, true}};
    size_t uLines = 0;
    for (const Case &c : kCases) {
        PutF(BC_TOTAL_BATT_CUR, c.fBatt);
        PutF(BC_RECT_TOTAL_CUR, c.fRect);
        // The second pass sees the same currents, so a case can add one line at most.
        m_pBatt->Run();
        m_pBatt->Run();
        const std::string log = RunLog();
        size_t n = 0;
        for (size_t at = log.find("F>P"); at != std::string::npos; at = log.find("F>P", at + 3)) {
            // Another kind of line begins with the same characters followed by a colon. It is left
            // out of the count.
            n += (log.compare(at, 4, "F>P:") != 0);
        }
        EXPECT_EQ(uLines + (c.bLogged ? 1u : 0u), n) << c.fBatt << " " << c.fRect;
        uLines = n;
    }
    EXPECT_NE(std::string::npos, RunLog().find("F>P0.00 B5.01 L"));
}

TEST_F(BattRunTest, TheValueDumpIsFormattedOnlyWhenLevelTwoPasses)
{
    Put(BC_CTRL_MODE, 0);
    ASSERT_EQ(0u, IVRA_LogControl(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, IVRA_LOG_TO_FILE));
    m_pBatt->Run();
    m_pBatt->Run();
    EXPECT_EQ(0u, CountInLog("F> ["));
    ASSERT_EQ(0u, IVRA_LogControl(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, IVRA_LOG_TO_FILE));
    m_pBatt->Run();
    m_pBatt->Run();
    // One line per cell: the two passes together write the block once. The count must stay at 335
    // after the level is lowered again.
    EXPECT_EQ(335u, CountInLog("F> ["));
    // Each cell is shown both as an integer and as a float of the same bits. The integer 2 read as
    // a float is vanishingly small and prints as 0.00.
    EXPECT_NE(std::string::npos, RunLog().find("F> [139] 0x2 / 0.00"));
    ASSERT_EQ(0u, IVRA_LogControl(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, IVRA_LOG_TO_FILE));
    m_pBatt->Run();
    m_pBatt->Run();
    EXPECT_EQ(335u, CountInLog("F> ["));
}

TEST_F(BattRunTest, FastChargeEndsAfterMoreThan600SecondsBelowItsCurrent)
{
    Put(BC_FAST_ACTIVE, 1);
    Put(BC_FAST_CTL, 1);
    PutF(BC_CHG_LIMIT_COEF, 0.1f);
    PutF(BC_STRING_CAP1, 100.0f);
    PutF(BC_STRING_CUR1, 5.0f);   /* below 0.1 x 100 Ah */
    // Each call counts as 2 s, so 300 calls make exactly 600 s, which is not yet more than 600.
    // The next call ends the fast charge.
    for (int i = 0; i < 300; ++i) {
        m_pBatt->FastChargeEnd();
    }
    EXPECT_TRUE(Sent().empty());
    m_pBatt->FastChargeEnd();
    std::vector<SetRequest> sets = Sent();
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(0x20C3, sets[0].u16SigId);
    EXPECT_EQ(0x20C1, sets[1].u16SigId);
    EXPECT_EQ(0u, sets[0].u32Value + sets[1].u32Value);
    EXPECT_EQ(0u, Cell(BC_FAST_ACTIVE));
    EXPECT_EQ(1u, CountInLog("F>FC End"));
}

TEST_F(BattRunTest, TheBatteryCheckLowersTheVoltageOncePerStart)
{
    RectGroupPresent();
    Put(BC_TM_HOUR, 0x7FFFFFFFu);   /* a day divided down to nothing: due once the clock passed 1 s */
    u32 u32High = 0, u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    // The check compares against the running clock, so the test waits until 1.1 s have passed. A
    // high word other than 0 means the clock is far beyond that.
    while (u32High == 0 && u32Low < 1100) {
        QTA_TaskDelay(50);
        (void)QTA_MillSecNow(&u32High, &u32Low);
    }
    Put(BC_CTRL_MODE, 0);
    Put(BC_MGR_STATE, 0);
    Put(BC_RECT_HIB_EN, 1);
    // This threshold gives both figures used below: the test voltage of 45.5 V lies 0.5 V above
    // it, and the 46 V that the bus has to exceed lie 1 V above it.
    PutF(BC_DC_UV_THRES, 45.0f);
    PutF(BC_RECT_VOLT, 53.5f);
    PutF(BC_BUS_VOLT, 50.0f);
    PutF(BC_TOTAL_BATT_CUR, -5.0f);
    Put(BC_RECT_COUNT, 4);
    Put(BC_RECT_OFF_COUNT, 0);
    Put(BC_CONN_STRINGS, 1);
    Put(BC_OFF_PENDING, 0);
    Put(BC_OFF_FLAG, 0);
    /* a result of 0 or 1 keeps it off */
    for (u32 u32Result : {0u, 1u}) {
        Put(BC_BATT_CHECK_RESULT, u32Result);
        m_pBatt->BatteryCheck();
        EXPECT_EQ(0, m_pBatt->m_sBetState);
    }
    Put(BC_BATT_CHECK_RESULT, 2);
    /* so does the abnormal condition that keeps hibernation away */
    const struct {
        u16 u16Local;
        u32 u32Abnormal;
        u32 u32Normal;
    } kAbnormal[] = {
        {BC_CONN_STRINGS, 0, 1},   /* no string connected */
        {BC_RECT_OFF_COUNT, 4, 0}, /* no working rectifier */
        {BC_RECT_COUNT, 0xFFFFFFFFu, 4},
        {BC_OFF_PENDING, 1, 0},
        {BC_OFF_FLAG, 1, 0},
    };
    // One condition at a time is made abnormal and then restored, so each must keep the check off
    // on its own and the last pass leaves everything ready for the start.
    for (const auto &c : kAbnormal) {
        Put(c.u16Local, c.u32Abnormal);
        m_pBatt->BatteryCheck();
        EXPECT_EQ(0, m_pBatt->m_sBetState) << c.u16Local;
        Put(c.u16Local, c.u32Normal);
    }
    EXPECT_EQ(0u, CountInLog("F>BET TV:"));
    (void)Sent();
    m_pBatt->BatteryCheck();
    EXPECT_EQ(1, m_pBatt->m_sBetState);
    EXPECT_EQ(std::vector<float>{45.5f}, RectFloats(0x2001));
    EXPECT_NE(std::string::npos, RunLog().find("F>BET TV:45.50"));
    // Five calls of 2 s are the 10 s of waiting. The sixth call judges the result, stores it and
    // puts the voltage back to the 53.5 V found before the start.
    for (int i = 0; i < 5; ++i) {
        m_pBatt->BatteryCheck();
    }
    EXPECT_TRUE(Sent().empty()) << "the check holds for 10 s";
    m_pBatt->BatteryCheck();
    std::vector<SetRequest> sets = Sent();
    ASSERT_EQ(1u, SetsOf(sets, kBattGroupId, 0x2070).size());
    EXPECT_EQ(1u, SetsOf(sets, kBattGroupId, 0x2070)[0].u32Value) << "50 V above 46 V while the battery carries 5 A";
    ASSERT_EQ(1u, SetsOf(sets, kRectGroupId, 0x2001).size());
    EXPECT_FLOAT_EQ(53.5f, SetsOf(sets, kRectGroupId, 0x2001)[0].Float());
    EXPECT_NE(std::string::npos, RunLog().find("F> Exit.R:1 50.00 -5.00"));
    EXPECT_NE(std::string::npos, RunLog().find("F>AET V:53.50"));
    EXPECT_EQ(2, m_pBatt->m_sBetState);
    /* never again in this run */
    Put(BC_BATT_CHECK_RESULT, 2);
    for (int i = 0; i < 20; ++i) {
        m_pBatt->BatteryCheck();
    }
    EXPECT_EQ(1u, CountInLog("F>BET TV:"));
}

TEST_F(BattRunTest, TheManualCycleSendsTheTargetOnAStateChangeAndRepeatsBothCommands)
{
    RectGroupPresent();
    Put(BC_CTRL_MODE, 1);
    Put(BC_MGR_STATE, 0);
    PutF(BC_FC_VOLT, 54.0f);
    PutF(BC_RECT_VOLT, 53.0f);
    PutF(BC_RECT_LIMIT, 80.0f);
    m_pBatt->m_ucStringNum = 1;
    (void)Sent();
    m_pBatt->Run();
    m_pBatt->Run();
    // The target comes from the float voltage of 54 V and replaces the 53 V in force.
    EXPECT_EQ(std::vector<float>{54.0f}, RectFloats(0x2001)) << "the state differs from the last seen (255)";
    EXPECT_NE(std::string::npos, RunLog().find("M:54.00"));
    /* then the present commands again every 30 s */
    int iRuns = 0;
    std::vector<SetRequest> sets;
    // The loop stops at the first pass that sends something, so the count is the interval itself.
    // Voltage and limit must both come out of that same pass.
    while (sets.empty() && iRuns < 100) {
        m_pBatt->Run();
        ++iRuns;
        sets = Sent();
    }
    EXPECT_EQ(30, iRuns);
    ASSERT_EQ(1u, SetsOf(sets, kRectGroupId, 0x2001).size());
    EXPECT_FLOAT_EQ(54.0f, SetsOf(sets, kRectGroupId, 0x2001)[0].Float()) << "as the group reported it back";
    ASSERT_EQ(1u, SetsOf(sets, kRectGroupId, 0x2003).size());
    EXPECT_FLOAT_EQ(80.0f, SetsOf(sets, kRectGroupId, 0x2003)[0].Float());
}

}  // namespace
}  // namespace embatt
