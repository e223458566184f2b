/*
 * Disconnection and reconnection of the lead-acid manager: the BLVD by
 * voltage, time and capacity with its delay, the safety check, the limit of
 * fault disconnections in a row, the reconnection and the operator's control.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "em_batt_fixture.h"
#include "em_public.h"
#include "qta.h"

namespace embatt {
namespace {

// Text of the refusal that the safety check logs. Tests count it in both directions, so it must
// match the logged wording exactly: with a wrong text the expectations of zero refusals would
// still pass.
const char kFatal[] = "FATAL ERROR!!! Dangerous Action Safe Check Failed!!!";

// Baseline for the tests below: a connected battery in float, in automatic control, with a normal
// supply. A test then changes the few cells its case needs. The event object is driven directly,
// so a test writes the manager state by hand where a disconnection or reconnection would have
// changed it.
class BattOffTest : public BattControlTest {
protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        Put(BC_CTRL_MODE, 0);
        // Four rectifiers, none off and all working. A work count of 0 together with a discharge
        // would already be fault class 3, and an off count above 0 would satisfy the safety check.
        Put(BC_RECT_COUNT, 4);
        Put(BC_RECT_OFF_COUNT, 0);
        Put(BC_RECT_WORK_COUNT, 4);
        Put(BC_RECT_2016, 0);
        Put(BC_CONN_STRINGS, 1);
        Put(BC_STRING_SLOTS, 1);
        Put(BC_OFF_FLAG, 0);
        Put(BC_OFF_PENDING, 0);
        // 6 is the value a reconnection writes. The disconnections tested here write their cause
        // instead: 0 voltage, 3 over-temperature, 4 operator, 5 protection.
        Put(BC_CONN_STATE, 6);
        Put(BC_SYS_STATUS, 0);
        Put(BC_MAINS_FAIL, 0);
        Put(BC_BLVD_EN, 1);
        Put(BC_BLVD_MODE, 0);
        PutF(BC_BLVD_VOLT, 45.0f);
        PutF(BC_BLVD_CON_VOLT, 48.0f);
        Put(BC_BLVD_TIME, 240);
        Put(BC_TM_MIN, 1);
        PutF(BC_BUS_VOLT, 53.5f);
        PutF(BC_STRING_CAP1, 100.0f);
        Ev().SetPresence(1, 1);
        // The state goes in last, then the queue of set requests is emptied, so what a test reads
        // later comes from its own passes.
        Put(BC_MGR_STATE, BMS_FLOAT);
        (void)Sent();
    }
    CEMBattEvent &Ev() { return m_pBatt->Event(); }
    /* Automatic passes with the disconnect list; the first event raised and its pass (1-based), or 0. */
    std::pair<u16, int> PassesUntilEvent(int iMax)
    {
        // One turn stands for 2 s of the event object's timers. UpdateAuto brings status bits and
        // timers up to date before the list judges them. Its argument stays at 53.5; a low battery
        // is simulated through the BC_BUS_VOLT cell.
        for (int i = 1; i <= iMax; ++i) {
            Ev().UpdateAuto(53.5f);
            const u16 u16Event = Ev().RunDisconnectList();
            if (u16Event != BEV_NONE) {
                // Stopping at the first event leaves timers and flags as that pass left them. A
                // further call goes on from there but counts its passes from 1 again.
                return {u16Event, i};
            }
        }
        return {BEV_NONE, 0};
    }
    // Values requested for one battery cell, in the order sent. Comparing with {1u} therefore also
    // proves that there was exactly one request. Sent() empties the queue, so requests for other
    // cells are lost to later calls.
    std::vector<u32> SentOf(u16 u16Local)
    {
        u16 u16Type = 0, u16Sig = 0;
        std::vector<u32> out;
        // Without a row there is no signal number to filter by. The test is failed explicitly,
        // because an empty result alone could pass for "nothing was sent".
        if (!RowOf(u16Local, &u16Type, &u16Sig)) {
            ADD_FAILURE() << "no row for " << u16Local;
            return out;
        }
        for (const SetRequest &s : SetsOf(Sent(), kBattGroupId, u16Sig)) {
            out.push_back(s.u32Value);
        }
        return out;
    }
    // Both halves are needed: 44.9 V is just under the 45.0 V threshold and starts the low-voltage
    // timer, while the mains failure is the supply fault without which the safety check refuses
    // the disconnection.
    void MainsFailedBelowBlvd()
    {
        Put(BC_MAINS_FAIL, 1);
        PutF(BC_BUS_VOLT, 44.9f);
    }
};

/* Voltage below "BLVD Voltage" for 31 s makes the BLVD due (16 passes), then "BLVD Delay Time" of
 * pending (default 60 s, 30 more passes) disconnects by the branch of "BLVD Mode". */
struct BlvdCase {
    // Used twice, as the suffix of the test name and as the log text in front of ":OK". It must
    // match the log and may hold only characters gtest accepts in a name.
    const char *pszName;
    u32 u32Mode;
    u16 u16Event;
};

class BattBlvd : public BattOffTest, public ::testing::WithParamInterface<BlvdCase> {};

TEST_P(BattBlvd, ALowVoltageDisconnectsAfterTheDelay)
{
    const BlvdCase &c = GetParam();
    // The mode selects which event is raised, not why: in all three modes the low voltage is the
    // cause, so the timing and the cause checked below are the same.
    Put(BC_BLVD_MODE, c.u32Mode);
    MainsFailedBelowBlvd();
    const std::pair<u16, int> result = PassesUntilEvent(100);
    EXPECT_EQ(c.u16Event, result.first);
    // 15 passes are 30 s, so the 31 s are first exceeded in pass 16. That pass already counts as 2
    // s of pending, and 2 + 29 x 2 = 60 s is reached in pass 45.
    EXPECT_EQ(16 + 29, result.second) << "31 s low, then 60 s pending";
    EXPECT_EQ(0u, Ev().m_u16BlvdCause) << "the voltage was the cause";
    EXPECT_EQ(static_cast<s8>(c.u32Mode), Ev().m_i8OffBlvdMode);
    EXPECT_EQ(1, Ev().m_i8OffReason) << "a mains failure is fault class 1";
    EXPECT_EQ(1u, CountInLog(std::string(c.pszName) + ":OK"));
    EXPECT_EQ(std::vector<u32>{1u}, SentOf(BC_OFF_FLAG));
    EXPECT_EQ(0u, CountInLog(kFatal));
}

INSTANTIATE_TEST_SUITE_P(Modes, BattBlvd,
                         ::testing::Values(BlvdCase{"BlvdVoltFCToOff", 0, BEV_BLVD_VOLT_FC_TO_OFF},
                                           BlvdCase{"BlvdTimeFCToOff", 1, BEV_BLVD_TIME_FC_TO_OFF},
                                           BlvdCase{"BlvdCapFCToOff", 2, BEV_BLVD_CAP_FC_TO_OFF}),
                         [](const ::testing::TestParamInfo<BlvdCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattOffTest, APendingDisconnectIsPublishedOnce)
{
    MainsFailedBelowBlvd();
    for (int i = 0; i < 16; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    (void)Sent();
    Ev().UpdateAuto(53.5f);   /* pending 4 s */
    Pump();
    EXPECT_EQ(1u, Cell(BC_OFF_PENDING));
    EXPECT_EQ(0u, Cell(BC_CONN_STATE)) << "the voltage cause";
    Ev().UpdateAuto(53.5f);
    // Taken once and kept, because the loop looks up three signals and a second Sent() would find
    // the queue already emptied.
    const std::vector<SetRequest> sets = Sent();
    for (u16 u16Local : {BC_OFF_PENDING, BC_OFF_FLAG, BC_CONN_STATE}) {
        u16 u16Type = 0, u16Sig = 0;
        ASSERT_TRUE(RowOf(u16Local, &u16Type, &u16Sig));
        EXPECT_TRUE(SetsOf(sets, kBattGroupId, u16Sig).empty()) << u16Local << ": unchanged outputs are not written again";
    }
    PutF(BC_BUS_VOLT, 45.3f);   /* above BLVD Voltage + 0.2 */
    Ev().UpdateAuto(53.5f);
    // The pending state is withdrawn in the first pass above the band, with no hold-off, and is
    // written exactly once.
    EXPECT_EQ(std::vector<u32>{0u}, SentOf(BC_OFF_PENDING));
}

TEST_F(BattOffTest, ATimeDisconnectionWaitsForMoreThanTheVoltage)
{
    Put(BC_BLVD_MODE, 1);
    MainsFailedBelowBlvd();
    ASSERT_EQ(BEV_BLVD_TIME_FC_TO_OFF, PassesUntilEvent(100).first);
    Put(BC_MGR_STATE, BMS_OFF);
    PutF(BC_BUS_VOLT, 50.0f);   /* above "BLVD Con. Volt." */
    // 40 passes are 80 s, longer than the 60 s a reconnection is timed for, so a timer still
    // running cannot explain the missing event. The zero on the next line shows that it had not
    // started.
    EXPECT_EQ(BEV_NONE, PassesUntilEvent(40).first) << "the restored voltage must not reconnect in time mode";
    EXPECT_EQ(0u, Ev().ReconnectTime());
    Put(BC_MAINS_FAIL, 0);   /* A0 clears after its hold-off */
    const std::pair<u16, int> result = PassesUntilEvent(60);
    EXPECT_EQ(BEV_RECOVER_OFF_TO_FC, result.first);
    // 15 is none of the modes 0 to 2: the recovery replaces the mode remembered from the
    // disconnection.
    EXPECT_EQ(15, Ev().m_i8OffBlvdMode);
    EXPECT_EQ(1u, CountInLog("R:1 S:1 T:2 M:1"));
    EXPECT_EQ(1u, CountInLog("R:1 S:1 T:60 M:1"));
    EXPECT_EQ(1u, CountInLog("RecoverOffToFC:OK"));
}

TEST_F(BattOffTest, ADueBlvdWithoutASupplyFaultIsRefused)
{
    /* no working rectifier and a discharge (class 3), yet no fault bit and no rectifier off */
    Put(BC_RECT_WORK_COUNT, 0);
    // A negative current is a discharge.
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    PutF(BC_BUS_VOLT, 44.9f);
    EXPECT_EQ(BEV_NONE, PassesUntilEvent(60).first);
    // A refused BLVD does not start its pending time, so once a fault appears the full delay still
    // has to run.
    EXPECT_EQ(0u, Ev().BlvdPendTime());
    const size_t uRefusals = CountInLog(kFatal);
    // The voltage must be low for 16 passes first, so at most 45 of the 60 can ask. The bound is
    // loose on purpose of not fixing the first asking pass.
    EXPECT_GT(uRefusals, 20u) << "logged in every pass that asks";
    /* a rectifier reported off is a fault: the same condition is then allowed */
    Put(BC_RECT_OFF_COUNT, 1);
    EXPECT_EQ(BEV_BLVD_VOLT_FC_TO_OFF, PassesUntilEvent(60).first);
    EXPECT_EQ(3, Ev().m_i8OffReason);
    EXPECT_EQ(uRefusals, CountInLog(kFatal)) << "an allowed disconnection logs no refusal";
}

/* The safety check of a due BLVD in automatic control: a disconnection by branch 0, 1 or 2 is let
 * through only beside a supply fault (A0, A3, P3, P4, P6, P7, P9 or P10 set, or a rectifier
 * reported off); any other status bit is no such fault. */
TEST_F(BattOffTest, OnlyASupplyFaultLetsTheSafetyCheckThrough)
{
    struct Case {
        const char *pszName;
        u16 u16Source;
        // The value that sets the bit. One source can feed several bits: BC_P019_SRC gives P0 at
        // 0, P4 at 3 and P3 at 4. P0, P5 and P8 are set by 0 and belong to a normal supply, so
        // their rows show that a set bit alone is not enough.
        u32 u32Value;
        bool bWordA;   /* the bit is of status word A, else of P */
        u32 u32Bit;
        bool bAllows;
    };
    const Case kCases[] = {
        {"A0", BC_MAINS_FAIL, 1, true, 0, true},      {"A1", BC_A1_SRC, 1, true, 1, false},
        {"A2", BC_A2_SRC, 1, true, 2, false},         {"A3", BC_A3_SRC, 1, true, 3, true},
        {"P0", BC_P019_SRC, 0, false, 0, false},      {"P3", BC_P019_SRC, 4, false, 3, true},
        {"P4", BC_P019_SRC, 3, false, 4, true},       {"P5", BC_PE0_SRC, 0, false, 5, false},
        {"P6", BC_PE0_SRC, 2, false, 6, true},        {"P7", BC_PE0_SRC, 1, false, 7, true},
        {"P8", BC_P700_SRC, 0, false, 8, false},      {"P9", BC_P700_SRC, 2, false, 9, true},
        {"P10", BC_P700_SRC, 1, false, 10, true},     {"P11", BC_P800_SRC, 1, false, 11, false},
    };
    // A status bit may lag its source, so four passes (8 s) are run after each change. The two
    // assertions on the bit confirm that this was long enough in both directions.
    auto passes = [&] {
        for (int i = 0; i < 4; ++i) {
            Ev().UpdateAuto(53.5f);
        }
    };
    auto bit = [&](const Case &c) { return ((c.bWordA ? Ev().StatusA() : Ev().StatusP()) >> c.u32Bit) & 1u; };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The log grows over all cases, so the count is taken afresh before each group of checks
        // and only differences are compared.
        size_t uLogged = CountInLog(kFatal);
        // The refusal is checked before the fault is set, which also proves that the previous case
        // left nothing behind.
        for (s8 s8Branch = 0; s8Branch <= 2; ++s8Branch) {
            EXPECT_FALSE(Ev().DangerousActionSafeCheck(s8Branch)) << "no fault, branch " << int(s8Branch);
        }
        EXPECT_EQ(uLogged + 3, CountInLog(kFatal)) << "each refusal is logged";
        Put(c.u16Source, c.u32Value);
        passes();
        ASSERT_EQ(1u, bit(c)) << "the bit follows its source";
        uLogged = CountInLog(kFatal);
        for (s8 s8Branch = 0; s8Branch <= 2; ++s8Branch) {
            EXPECT_EQ(c.bAllows, Ev().DangerousActionSafeCheck(s8Branch)) << "branch " << int(s8Branch);
        }
        EXPECT_EQ(uLogged + (c.bAllows ? 0u : 3u), CountInLog(kFatal));
        /* the source back to no fault for the next case */
        if (c.u16Source == BC_MAINS_FAIL) {
            Put(c.u16Source, 0);
        } else {
            Clear(c.u16Source);
        }
        passes();
        ASSERT_EQ(0u, bit(c));
    }
}

TEST_F(BattOffTest, FiveFaultDisconnectionsInARowBlockTheSixth)
{
    Put(BC_RECT_WORK_COUNT, 0);
    // The two counts do different jobs: no working rectifier with a discharge makes it fault class
    // 3, and the rectifiers reported off let the safety check through.
    Put(BC_RECT_OFF_COUNT, 4);
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    PutF(BC_BUS_VOLT, 44.9f);
    for (int i = 1; i <= 5; ++i) {
        Put(BC_MGR_STATE, BMS_FLOAT);
        ASSERT_EQ(BEV_BLVD_VOLT_FC_TO_OFF, PassesUntilEvent(100).first) << i;
        EXPECT_EQ(3, Ev().m_i8OffReason);
        // Bit 11 of status B must stay clear for the first four disconnections and appear with the
        // fifth.
        EXPECT_EQ(i == 5, (Ev().StatusB() & 0x800u) != 0) << i;
    }
    Put(BC_MGR_STATE, BMS_FLOAT);
    EXPECT_EQ(BEV_NONE, PassesUntilEvent(100).first) << "the sixth class-3 disconnection is blocked";
    // A blocked attempt is not counted; the count stays at its limit.
    EXPECT_EQ(5u, Ev().m_u8FaultOffCount);
}

/* Fault class 2 (a discharge with A3, the rectifiers' AC failure) and 3 (a discharge without a working
 * rectifier): five BLVD disconnections in a row block a sixth until the supply reads normal in a pass
 * outside the off state. */
struct FaultClassCase {
    const char *pszName;
    u16 u16Local;
    // Fault and normal values are given per row because their sense differs: A3 is a fault at 1,
    // the count of working rectifiers at 0.
    u32 u32Fault;
    u32 u32Normal;
    s8 s8Reason;
};

class BattFaultCount : public BattOffTest, public ::testing::WithParamInterface<FaultClassCase> {};

TEST_P(BattFaultCount, FiveInARowBlockUntilTheSupplyReadsNormalOutsideTheOffState)
{
    const FaultClassCase &c = GetParam();
    // Stays at 4 to the end, so the safety check is satisfied in every round. The status words
    // still read normal later on, which shows that this count does not stand in the way of the
    // reset.
    Put(BC_RECT_OFF_COUNT, 4);
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    PutF(BC_BUS_VOLT, 44.9f);
    Put(c.u16Local, c.u32Fault);
    for (int i = 1; i <= 5; ++i) {
        Put(BC_MGR_STATE, BMS_FLOAT);
        ASSERT_EQ(BEV_BLVD_VOLT_FC_TO_OFF, PassesUntilEvent(100).first) << i;
        ASSERT_EQ(c.s8Reason, Ev().m_i8OffReason);
    }
    ASSERT_EQ(5u, Ev().m_u8FaultOffCount);
    ASSERT_NE(0u, Ev().StatusB() & 0x800u);
    Put(BC_MGR_STATE, BMS_FLOAT);
    EXPECT_EQ(BEV_NONE, PassesUntilEvent(60).first) << "the sixth is blocked";
    /* the supply reads normal (P0, P5, P8 set, P11 clear, no A bit) while the battery is off */
    Put(BC_MGR_STATE, BMS_OFF);
    for (u16 u16Src : {BC_P019_SRC, BC_PE0_SRC, BC_P700_SRC, BC_P800_SRC}) {
        Put(u16Src, 0);
    }
    Put(c.u16Local, c.u32Normal);
    // 80 s for the status bits to settle. The assertion after the loop makes sure the supply
    // really reads normal, so that the count still at 5 can be put down to the off state.
    for (int i = 0; i < 40; ++i) {
        Ev().UpdateAuto(53.5f);
    }
    ASSERT_EQ(1u, EmPublic_IsStatusNormal(Ev().StatusA(), Ev().StatusP()));
    EXPECT_EQ(5u, Ev().m_u8FaultOffCount) << "not cleared in the off state";
    Put(BC_MGR_STATE, BMS_FLOAT);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(0u, Ev().m_u8FaultOffCount) << "cleared by the first pass outside it";
    Put(c.u16Local, c.u32Fault);
    EXPECT_EQ(BEV_BLVD_VOLT_FC_TO_OFF, PassesUntilEvent(100).first) << "the next disconnection of the class may follow";
    EXPECT_EQ(1u, Ev().m_u8FaultOffCount);
    EXPECT_EQ(0u, Ev().StatusB() & 0x800u) << "B11 follows the count";
}

INSTANTIATE_TEST_SUITE_P(Classes, BattFaultCount,
                         ::testing::Values(FaultClassCase{"ClassTwo", BC_A3_SRC, 1, 0, 2},
                                           FaultClassCase{"ClassThree", BC_RECT_WORK_COUNT, 0, 4, 3}),
                         [](const ::testing::TestParamInfo<FaultClassCase> &stInfo) { return stInfo.param.pszName; });

/* The protective disconnect while BLVD is disabled: at most "ProtectVolt" + 1.0499 V for more than 30 s
 * with a supply fault. */
class BattProtectTest : public BattOffTest {
protected:
    void SetUp() override
    {
        BattOffTest::SetUp();
        Put(BC_BLVD_EN, 0);
        PutF(BC_PROTECT_VOLT, 46.0f);
        Put(BC_PROTECT_BLOCK, 0);
        // The limit is 46.0 + 1.0499 = 47.0499 V, so 47.0 is just inside it. It is also above the
        // 45.0 V of the BLVD, which keeps the voltage BLVD out of these tests.
        PutF(BC_BUS_VOLT, 47.0f);
    }
};

TEST_F(BattProtectTest, AMainsFailureNearTheProtectionVoltageDisconnects)
{
    Put(BC_MAINS_FAIL, 1);
    const std::pair<u16, int> result = PassesUntilEvent(40);
    EXPECT_EQ(BEV_PROTECT_FC_TO_OFF, result.first);
    EXPECT_EQ(16, result.second) << "32 s is the first time above 30 s";
    // For a protective disconnection the reason is the fault class plus 3: 4 here and 6 for class
    // 3, where a BLVD stores the class itself.
    EXPECT_EQ(4, Ev().m_i8OffReason) << "fault class 1";
    EXPECT_EQ(std::vector<u32>{5u}, SentOf(BC_CONN_STATE));
    EXPECT_EQ(1u, CountInLog("ProtectFCToOff:OK"));
    EXPECT_EQ(0u, Ev().m_u8FaultOffCount);
}

TEST_F(BattProtectTest, ADischargeWithoutAWorkingRectifierDisconnectsAndClearsTheFaultCount)
{
    // A count planted by hand, so that the clearing can be seen.
    Ev().m_u8FaultOffCount = 3;
    Put(BC_RECT_WORK_COUNT, 0);
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    // No status fault is set and no rectifier is reported off, yet the event comes: class 3
    // suffices here, while the BLVD is refused in that situation. Pass 6 (12 s) is the first above
    // 10 s and already counts as 2 s of the 30 s timer, so 32 s falls in pass 6 + 15 = 21.
    const std::pair<u16, int> result = PassesUntilEvent(40);
    EXPECT_EQ(BEV_PROTECT_FC_TO_OFF, result.first);
    /* class 3 needs more than 10 s of discharge (pass 6), then 16 passes */
    EXPECT_EQ(21, result.second);
    EXPECT_EQ(6, Ev().m_i8OffReason);
    EXPECT_EQ(0u, Ev().m_u8FaultOffCount) << "only BLVD disconnections of class 2 or 3 count";
}

// One cell that differs from a set-up which would otherwise disconnect in pass 16.
struct ProtectQuietCase {
    const char *pszName;
    u16 u16Local;
    u32 u32Value;
};

// Cells hold raw 32-bit values, so the float's bit pattern is copied. A plain conversion would
// turn 47.1 into the integer 47.
u32 Bits(float fValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, &fValue, 4);
    return u32Value;
}

class BattProtectQuiet : public BattProtectTest, public ::testing::WithParamInterface<ProtectQuietCase> {};

TEST_P(BattProtectQuiet, NeverDisconnects)
{
    Put(BC_MAINS_FAIL, 1);
    // Written after the set-up and the mains failure, so the row's value replaces the one that
    // would have allowed the disconnection.
    Put(GetParam().u16Local, GetParam().u32Value);
    EXPECT_EQ(BEV_NONE, PassesUntilEvent(60).first);
    EXPECT_EQ(0u, CountInLog("ProtectFCToOff:OK"));
}

// 47.1 V lies just above the limit of 47.0499 V. 34.0 V is far below it and must still not count,
// so the check has a lower bound as well.
INSTANTIATE_TEST_SUITE_P(Cases, BattProtectQuiet,
                         ::testing::Values(ProtectQuietCase{"Blocked", BC_PROTECT_BLOCK, 1},
                                           ProtectQuietCase{"BlvdEnabled", BC_BLVD_EN, 1},
                                           ProtectQuietCase{"AboveTheBand", BC_BUS_VOLT, Bits(47.1f)},
                                           ProtectQuietCase{"NoBusAtAll", BC_BUS_VOLT, Bits(34.0f)},
                                           ProtectQuietCase{"NoProtectionVoltage", BC_PROTECT_VOLT, 0xFFFFFFFFu},
                                           ProtectQuietCase{"NotInFloat", BC_MGR_STATE, BMS_BOOST}),
                         [](const ::testing::TestParamInfo<ProtectQuietCase> &stInfo) { return stInfo.param.pszName; });

/* A battery above "Very HT Alarm Thres." for more than 30 s sets B4; in protection mode 2 the battery is
 * disconnected once that has lasted longer than "BLVD Delay Time". */
struct HotCase {
    const char *pszName;
    u32 u32Mode;
    u32 u32Mains;
    u32 u32Delay;   /* invalid: the default 60 s */
    u16 u16Event;
    // Pass 16 counts as the first 2 s of the delay, and the delay must be exceeded, not just
    // reached: 62 s falls in pass 16 + 30 = 46 and 22 s in pass 16 + 10 = 26. The BLVD already
    // acts on reaching 60 s, one pass earlier. 0 goes with no event.
    int iPass;
};

class BattHotOff : public BattOffTest, public ::testing::WithParamInterface<HotCase> {};

TEST_P(BattHotOff, DisconnectsInModeTwoWithoutAMainsFailure)
{
    const HotCase &c = GetParam();
    Put(BC_VHT_PROT_MODE, c.u32Mode);
    PutF(BC_VHT_ALM_THRES, 50.0f);
    Put(BC_TEMP_COUNT, 1);
    PutF(BC_TEMP_FIRST, 55.0f);
    // With the bus left at 53.5 V a mains failure cannot start a BLVD, so the row with failed
    // mains tests purely that it holds back the temperature disconnection.
    Put(BC_MAINS_FAIL, c.u32Mains);
    Put(BC_BLVD_DELAY, c.u32Delay);
    const std::pair<u16, int> result = PassesUntilEvent(80);
    EXPECT_EQ(c.u16Event, result.first);
    EXPECT_EQ(c.iPass, result.second);
    if (c.u16Event == BEV_HIGH_TEMP_FC_TO_OFF) {
        EXPECT_EQ(7, Ev().m_i8OffReason);
        EXPECT_EQ(std::vector<u32>{1u}, SentOf(BC_OFF_FLAG));
        EXPECT_EQ(1u, CountInLog("HighTempFCToOff:OK"));
        EXPECT_EQ(1u, Cell(BC_OFF_PENDING)) << "announced while the timer ran";
        EXPECT_EQ(3u, Cell(BC_CONN_STATE)) << "the over-temperature cause";
    } else {
        EXPECT_EQ(0u, CountInLog("HighTempFCToOff:OK"));
    }
}

/* B4 from pass 16 (32 s); then above the delay: 62 s (31 passes) or 22 s (11 passes) */
INSTANTIATE_TEST_SUITE_P(Cases, BattHotOff,
                         ::testing::Values(HotCase{"DefaultDelay", 2, 0, 0xFFFFFFFFu, BEV_HIGH_TEMP_FC_TO_OFF, 46},
                                           HotCase{"TwentySeconds", 2, 0, 20, BEV_HIGH_TEMP_FC_TO_OFF, 26},
                                           HotCase{"OtherMode", 1, 0, 0xFFFFFFFFu, BEV_NONE, 0},
                                           HotCase{"MainsFailed", 2, 1, 0xFFFFFFFFu, BEV_NONE, 0}),
                         [](const ::testing::TestParamInfo<HotCase> &stInfo) { return stInfo.param.pszName; });

TEST_F(BattOffTest, AMainsFailureEndsATemperatureDisconnectionInTheSamePass)
{
    Put(BC_MGR_STATE, BMS_OFF);
    // The disconnection is not played through; state and reason are planted as it would have left
    // them.
    Ev().m_i8OffReason = 7;
    Put(BC_VHT_PROT_MODE, 2);
    PutF(BC_VHT_ALM_THRES, 50.0f);
    Put(BC_MAINS_FAIL, 1);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(62u, Ev().ReconnectTime()) << "preset to 60, then one step";
    EXPECT_EQ(BEV_RECOVER_OFF_TO_FC, Ev().RunDisconnectList());
    EXPECT_EQ(0, Ev().m_i8OffReason);
}

TEST_F(BattOffTest, SwitchingToAutomaticReconnects)
{
    Put(BC_MGR_STATE, BMS_OFF);
    Put(BC_CTRL_MODE, 1);
    // A pass in manual mode has to come first: the event belongs to the change from manual to
    // automatic, not to automatic mode as such.
    Ev().UpdateManual(53.5f);
    (void)Ev().RunManualList();
    (void)Sent();
    Put(BC_CTRL_MODE, 0);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(BEV_AUTO_MODE_OFF_TO_FC, Ev().RunAutoList(8));
    EXPECT_EQ(std::vector<u32>{6u}, SentOf(BC_CONN_STATE));
    EXPECT_EQ(1u, CountInLog("AutoModeOffToFC:OK"));
}

TEST_F(BattOffTest, TheOperatorsBlvdControlInManualMode)
{
    Put(BC_BLVD_CTL, 1);
    Put(BC_CTRL_MODE, 1);
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(BEV_NONE, Ev().ManuCtlToOff());
    Put(BC_BLVD_CTL, 0);
    Ev().UpdateManual(53.5f);
    // Run through the list rather than by a direct call, since the stored reason and the
    // connection state sent are checked as well.
    EXPECT_EQ(BEV_MANU_CTL_TO_OFF, Ev().RunManualList());
    EXPECT_EQ(8, Ev().m_i8OffReason);
    EXPECT_EQ(std::vector<u32>{4u}, SentOf(BC_CONN_STATE));
    Put(BC_MGR_STATE, BMS_OFF);
    Put(BC_BLVD_CTL, 1);
    Ev().UpdateManual(53.5f);
    EXPECT_EQ(BEV_MANU_CTL_OFF_TO_FC, Ev().ManuCtlOffToFC());
    // Called again without an update in between: the first call has used up the request, so it
    // cannot reconnect twice.
    EXPECT_EQ(BEV_NONE, Ev().ManuCtlOffToFC()) << "one request, one event";
}

TEST_F(BattOffTest, AutomaticControlWritesTheStateIntoBlvdControl)
{
    // In both halves the cell starts opposite to the state, 0 while connected and 1 while off, so
    // that a correction has to be sent and can be seen.
    Put(BC_BLVD_CTL, 0);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(std::vector<u32>{1u}, SentOf(BC_BLVD_CTL));
    Put(BC_MGR_STATE, BMS_OFF);
    Put(BC_BLVD_CTL, 1);
    Ev().UpdateAuto(53.5f);
    EXPECT_EQ(std::vector<u32>{0u}, SentOf(BC_BLVD_CTL));
}

}  // namespace
}  // namespace embatt
