/*
 * The delay filter on its 100 ms tick, the restrain relations, the mask, and
 * one table of malformed and foreign-sender requests that change nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "alarm_records.h"
#include "msg_manager.h"

namespace almtest {
namespace {


// Starts a manager for each test and registers kSnmp as a listener, so that the messages waiting
// for kSnmp tell how many state changes were sent out.
class AlarmFilterTest : public AlarmFixture {
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        ASSERT_EQ(0, Start());
        // The answer to the registration is drained right after this, or it would be counted as
        // the first change.
        ASSERT_EQ(0, Send(kSnmp, IVRA_MSG_ALM_REG_REPORT, ""));
        (void)RecvAll(kSnmp);
    }
    // Draining empties the queue, so a call counts what came since the previous call and a second
    // call in a row gives 0.
    size_t Told() { return RecvAll(kSnmp).size(); }
};

/* One step of a filter case: a report (start or end) with a delay, then some ticks. */
struct Step {
    // 0 for a start or kEnd for an end; the test adds level 1 to it.
    u8 u8Flags;
    u32 u32DelayMs;
    u32 u32TicksAfter;
};

struct FilterCase {
    const char *pszName;
    // True if the alarm is first started without delay; the message of that start is drained and
    // not counted in uTold.
    bool bActiveFirst;
    std::vector<Step> steps;
    bool bActive;        /* at the end */
    size_t uTold;        /* 0x308 after the first state */
    const char *pszPending;
};

TEST_F(AlarmFilterTest, TheFilterRulesOnTheTick)
{
    // A delay runs out on the tick that reaches it, rounded up to whole ticks: 1 and 100 ms take
    // one tick, 101 ms takes two, 3000 ms takes 30. A second start does not restart the clock: 10
    // + 19 ticks leave it pending and 10 + 20 release it. A report of the other kind does replace
    // the pending one and brings its own delay, so an end of 2000 ms after 5 ticks of waiting
    // needs 20 more.
    const FilterCase astCases[] = {
        {"a start cancelled by an end without delay", false, {{0, 3000, 10}, {kEnd, 0, 40}}, false, 0, ""},
        {"a start turned into an end that finds nothing", false, {{0, 3000, 5}, {kEnd, 2000, 19}}, false, 0, "end"},
        {"... released on its 20th tick", false, {{0, 3000, 5}, {kEnd, 2000, 20}}, false, 0, ""},
        {"a second start keeps the first delay", false, {{0, 3000, 10}, {0, 500, 19}}, false, 0, "start"},
        {"... which runs out on the 30th tick", false, {{0, 3000, 10}, {0, 500, 20}}, true, 1, ""},
        {"a delayed start of an active alarm is dropped", true, {{0, 3000, 0}}, true, 0, ""},
        {"a delayed end of an inactive alarm is dropped", false, {{kEnd, 3000, 0}}, false, 0, ""},
        {"1 ms: the next tick", false, {{0, 1, 0}}, false, 0, "start"},
        {"1 ms released", false, {{0, 1, 1}}, true, 1, ""},
        {"100 ms: the next tick", false, {{0, 100, 1}}, true, 1, ""},
        {"101 ms: not on the first tick", false, {{0, 101, 1}}, false, 0, "start"},
        {"101 ms: on the second", false, {{0, 101, 2}}, true, 1, ""},
        {"an end with a delay", true, {{kEnd, 1000, 9}}, true, 0, "end"},
        {"... released on its 10th tick", true, {{kEnd, 1000, 10}}, false, 1, ""},
        {"a start takes the place of a pending end", true, {{kEnd, 1000, 5}, {0, 700, 6}}, true, 0, "start"},
        {"a start without delay cancels a pending end", true, {{kEnd, 1000, 5}, {0, 0, 20}}, true, 0, ""},
    };
    // Counted up before use, so the cases run on alarms 0x101, 0x102 and so on, and an alarm left
    // active by one case cannot change the result of the next.
    u16 u16Alarm = 0x100;
    for (const FilterCase &c : astCases) {
        ++u16Alarm;
        if (c.bActiveFirst) {
            ASSERT_EQ(0, Report(kE, u16Alarm, 1));
        }
        (void)Told();
        for (const Step &s : c.steps) {
            ASSERT_EQ(0, ReportDelayed(s.u32DelayMs, kE, u16Alarm, static_cast<u8>(1 | s.u8Flags))) << c.pszName;
            Ticks(s.u32TicksAfter);
        }
        EXPECT_EQ(c.bActive, Active(kE, u16Alarm)) << c.pszName;
        EXPECT_EQ(c.uTold, Told()) << c.pszName;
        ActiveAlarmRecord r = {};
        // The record is read only when something is pending; its end bit tells a waiting end from
        // a waiting start.
        const bool bPending = m_pMgr->GetFilter()->GetPending(EquipAlarmId{kE, u16Alarm, 0}, &r, nullptr);
        const std::string pending = !bPending ? "" : ((r.u8State & ALARM_STATE_END) != 0 ? "end" : "start");
        EXPECT_EQ(c.pszPending, pending) << c.pszName;
        // Several cases finish with a report still waiting. Left in the filter, it would be
        // released by the ticks of a later case and add a message to that case's count.
        m_pMgr->GetFilter()->Clear();
    }
}

TEST_F(AlarmFilterTest, TheReleaseTimeIsTheAlarmsTime)
{
    // 200 ms is two ticks. ReportDelayed stamps the report with time 1000, which lets the checks
    // below tell the release time from the report time, while the value 9 must come through
    // unchanged.
    ASSERT_EQ(0, ReportDelayed(200, kE, 0x201, 2, 9));
    const u32 u32Before = AlarmNow();
    Ticks(2);
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, m_pActive->FindRecord(EquipAlarmId{kE, 0x201, 0}, &r));
    EXPECT_GE(r.u32Time, u32Before);
    EXPECT_NE(1000u, r.u32Time) << "not the report's own time";
    EXPECT_EQ(9u, r.u32Value);
}

TEST_F(AlarmFilterTest, ARestoredAlarmIsNotActiveForTheFilter)
{
    // The file holds one slot with serial 3, which the following Start reads back as an active
    // alarm from before the restart.
    WriteFile(kActiveFile, U32(1) + U32(3) + ActiveSlot(3, kE, 0x202, 300, 0, 1));
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, ReportDelayed(100, kE, 0x202, 1));
    // A delayed start of an active alarm is dropped by the filter. This one is pending, so the
    // restored alarm did not count as active.
    EXPECT_TRUE(m_pMgr->GetFilter()->GetPending(EquipAlarmId{kE, 0x202, 0}, nullptr, nullptr));
    Ticks(1);
    EXPECT_TRUE(Active(kE, 0x202)) << "the release confirms it";
    // The confirmed alarm keeps serial 3; a newly made alarm would have raised the last serial.
    EXPECT_EQ(3u, m_pActive->GetLastSerial());
}

TEST_F(AlarmFilterTest, RemovingAnEquipmentMakesOrDropsItsPendingStarts)
{
    // Two pending starts on different equipments, far from their release at 50 ticks, so what
    // happens to them comes from the removal calls and not from a tick.
    ASSERT_EQ(0, ReportDelayed(5000, kE, 0x301, 1));
    ASSERT_EQ(0, ReportDelayed(5000, 0x1003, 0x302, 1));
    // Turns the pending start into a real one and ends it, which leaves a history record; the Ex
    // call further down drops the pending start without a message.
    ASSERT_EQ(0, m_pMgr->RemoveEquipAlarms(kE));
    EXPECT_EQ(2u, Told()) << "started at once, then ended";
    // Compares the 12 header bytes and the first 12 bytes of the record: serial, equipment, alarm
    // and start time 1000. The cut leaves out the end time, which the test does not know
    // beforehand.
    EXPECT_EQ(U32(1) + U32(1) + U32(1) + HistorySlot(1, kE, 0x301, 1000, 0, 0, 0x09).substr(0, 12),
              ReadFile(kLevelFiles[1]).substr(0, 24)) << "with the time of its report";
    EXPECT_TRUE(m_pMgr->GetFilter()->GetPending(EquipAlarmId{0x1003, 0x302, 0}, nullptr, nullptr));
    ASSERT_EQ(0, m_pMgr->RemoveEquipAlarmsEx(0x1003));
    EXPECT_FALSE(m_pMgr->GetFilter()->GetPending(EquipAlarmId{0x1003, 0x302, 0}, nullptr, nullptr));
    // 60 ticks go past the 50 that the dropped start had left, so it would show up here if it were
    // still held.
    Ticks(60);
    EXPECT_FALSE(Active(0x1003, 0x302));
    EXPECT_EQ(0u, Told());
}

TEST_F(AlarmFilterTest, LevelChangesReachPendingReports)
{
    ASSERT_EQ(0, ReportDelayed(500, kE, 0x401, 0));
    const EquipAlarmId stId = {kE, 0x401, 0};
    const u8 u8Level = 3;
    // The report waits with level 0 while the level is set to 3. The alarm released on the fifth
    // tick has 3 in the low two bits of its state, so the change reached the waiting report too.
    ASSERT_EQ(0, m_pMgr->SetAlarmAttrs(&stId, &u8Level, 1));
    Ticks(5);
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, m_pActive->FindRecord(stId, &r));
    EXPECT_EQ(3, r.u8State & 3);
}

/* ---- restrain relations ---- */

class AlarmRestrainTest : public AlarmFilterTest {
protected:
    static EquipAlarmId Id(u16 u16Alarm) { return EquipAlarmId{kE, u16Alarm, 0}; }
    // The first alarm restrains the second: while a is active, a start of b is held back. Both are
    // on equipment kE with sub number 0.
    u16 Relate(u16 a, u16 b)
    {
        const EquipAlarmId stA = Id(a);
        const EquipAlarmId stB = Id(b);
        return m_pMgr->AddRestrain(&stA, &stB);
    }
    // 0 is idle, 1 active, 2 held back, and 0xFF an alarm that has no relation and therefore no
    // node.
    u8 State(u16 a) { return m_pMgr->GetRestrain()->GetState(Id(a)); }
};

constexpr u16 kA = 0xA;
constexpr u16 kB = 0xB;
constexpr u16 kD = 0xD;

TEST_F(AlarmRestrainTest, AHeldStartIsReportedWhenItsRestrainerEnds)
{
    ASSERT_EQ(0, Relate(kA, kB));
    ASSERT_EQ(0, Report(kE, kA, 0));
    // A held start still returns 0, so the caller cannot tell from the result that the alarm did
    // not become active.
    ASSERT_EQ(0, Report(kE, kB, 2, 5));
    EXPECT_FALSE(Active(kE, kB));
    EXPECT_EQ(2, State(kB)) << "held";
    // The start of A; the held start of B sends nothing.
    EXPECT_EQ(1u, Told());
    const u32 u32Before = AlarmNow();
    ASSERT_EQ(0, Report(kE, kA, kEnd));
    EXPECT_TRUE(Active(kE, kB));
    EXPECT_EQ(1, State(kB));
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, m_pActive->FindRecord(Id(kB), &r));
    // B was reported with time 1000, so its own time would fail this check.
    EXPECT_GE(r.u32Time, u32Before) << "the time at which the end of A was processed";
    EXPECT_EQ(2, r.u8State & 3) << "no equipment: the held level stays";
    EXPECT_EQ(5u, r.u32Value);
    EXPECT_EQ(2u, Told()) << "the end of A and the start of B";
}

TEST_F(AlarmRestrainTest, AStartEndsTheActiveAlarmsItRestrains)
{
    ASSERT_EQ(0, Relate(kA, kB));
    // Here B is active before its restrainer starts, the reverse of the held case. It is ended
    // with a record in the major history, as it was reported at level 1, and goes to idle instead
    // of held, so the end of A has nothing to release.
    ASSERT_EQ(0, Report(kE, kB, 1));
    ASSERT_EQ(0, Report(kE, kA, 0));
    EXPECT_FALSE(Active(kE, kB));
    EXPECT_EQ(0, State(kB));
    EXPECT_EQ(1u, Counts(1)[1]) << "the end of B went to history";
    ASSERT_EQ(0, Report(kE, kA, kEnd));
    EXPECT_FALSE(Active(kE, kB)) << "B stays idle";
}

TEST_F(AlarmRestrainTest, ChainsCyclesAndRepeats)
{
    ASSERT_EQ(0, Relate(kA, kB));
    ASSERT_EQ(0, Relate(kB, kD));
    ASSERT_EQ(0, Report(kE, kA, 0));
    ASSERT_EQ(0, Report(kE, kD, 0));
    // B was never reported. A restrainer is searched through the whole chain A, B, D, and an idle
    // node in between does not stop the search.
    EXPECT_FALSE(Active(kE, kD)) << "A restrains D through an idle B";
    EXPECT_EQ(2, State(kD));
    // D would restrain A, which already restrains D through B. The relation is refused before it
    // can close the loop.
    EXPECT_EQ(IVRA_ALM_ERR_CYCLE, Relate(kD, kA));
    EXPECT_EQ(0xFF, State(0xE)) << "no node without a relation";
    EXPECT_EQ(IVRA_ALM_ERR_CYCLE, Relate(kB, kA));
    EXPECT_EQ(0, Relate(kA, kB)) << "the same relation again";
    // An alarm restraining itself gets the null error and not the cycle error.
    EXPECT_EQ(IVRA_ALM_ERR_NULL, Relate(kA, kA));
    ASSERT_EQ(0, Report(kE, kA, kEnd));
    EXPECT_TRUE(Active(kE, kD)) << "released along the chain";
    /* the refused cycle left the graph as it was: a start of D does not end A */
    ASSERT_EQ(0, Report(kE, kA, 0));
    // D is still active from its release. Had the refused relation from D to A been stored, this
    // start of A would have been held back.
    EXPECT_TRUE(Active(kE, kA));
    ASSERT_EQ(0, Report(kE, 0x77, 0));
    EXPECT_TRUE(Active(kE, 0x77)) << "without relations: straight through";
}

/* Each walk marks the nodes it passes: a mark left over from an earlier walk
 * would hide a restrainer from a later one. Rounds over a diamond with a
 * second restrainer of its foot go through the same nodes again and again. */
TEST_F(AlarmRestrainTest, EveryWalkSeesTheWholeGraphAgain)
{
    constexpr u16 kC = 0xC;
    constexpr u16 kF = 0xF;
    ASSERT_EQ(0, Relate(kA, kB));
    ASSERT_EQ(0, Relate(kA, kC));
    ASSERT_EQ(0, Relate(kB, kD));
    ASSERT_EQ(0, Relate(kC, kD));
    ASSERT_EQ(0, Relate(kF, kD));
    EXPECT_EQ(IVRA_ALM_ERR_CYCLE, Relate(kD, kA)) << "the cycle test walks the diamond";
    // One round takes D through held by A, held by F, released and ended by F. Three rounds repeat
    // this over the same nodes, so a mark surviving from one round would give a wrong state in the
    // next.
    for (int iRound = 0; iRound < 3; ++iRound) {
        ASSERT_EQ(0, Report(kE, kA, 0));
        ASSERT_EQ(0, Report(kE, kD, 0));
        EXPECT_EQ(2, State(kD)) << "round " << iRound << ": A holds D back through idle B and C";
        ASSERT_EQ(0, Report(kE, kF, 0));
        ASSERT_EQ(0, Report(kE, kA, kEnd));
        // The end of A looks at D again, but F is active by now, so D must stay held instead of
        // being released.
        EXPECT_EQ(2, State(kD)) << "round " << iRound << ": F still holds D back";
        EXPECT_FALSE(Active(kE, kD));
        ASSERT_EQ(0, Report(kE, kF, kEnd));
        EXPECT_EQ(1, State(kD)) << "round " << iRound << ": released when its last restrainer ends";
        EXPECT_TRUE(Active(kE, kD));
        ASSERT_EQ(0, Report(kE, kF, 0));
        EXPECT_EQ(0, State(kD)) << "round " << iRound << ": a start of F ends the active D";
        EXPECT_FALSE(Active(kE, kD));
        ASSERT_EQ(0, Report(kE, kF, kEnd));
        // D is already idle because the start of F ended it. Its end is accepted all the same, and
        // the next round begins with A, F and D idle.
        ASSERT_EQ(0, Report(kE, kD, kEnd));
    }
}

TEST_F(AlarmRestrainTest, ForceFinishInjectAndClear)
{
    ASSERT_EQ(0, Report(kE, kA, 1));
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_FORCE_FINISH, U16(2) + U32(1) + U32(42)));
    // One result for each requested serial, in request order: 0 for serial 1, the alarm just
    // started, and 2 for serial 42, which no alarm has.
    EXPECT_EQ(U16(2) + U32(1) + U16(0) + U32(42) + U16(2), Only(kLcd).payload);
    EXPECT_FALSE(Active(kE, kA));
    (void)Told();

    // The flag word 0x8800 has level 2 in its top two bits and the clearable bit 0x0800. In the
    // state byte these become 2 and 0x10, which gives the 0x12 checked below.
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_INJECT, U16(kE) + U16(0x55) + U32(77) + U32(3) + U16(0x8800) + U16(4)));
    EXPECT_EQ(U16(0), Only(kWeb).payload);
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, m_pActive->FindRecord(EquipAlarmId{kE, 0x55, 4}, &r));
    EXPECT_EQ(0x12, r.u8State) << "level 2, clearable";
    EXPECT_EQ(77u, r.u32Time);
    // 0x9000 is level 2 with the end bit 0x1000; equipment, alarm and sub number 4 must match the
    // injected start.
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_INJECT, U16(kE) + U16(0x55) + U32(88) + U32(3) + U16(0x9000) + U16(4)));
    EXPECT_EQ(U16(0), Only(kWeb).payload);
    EXPECT_FALSE(Active(kE, 0x55, 4)) << "bit 12 ends it";

    ASSERT_EQ(0, Report(kE, 0x61, 1 | ALARM_REPORT_CLEARABLE));
    ASSERT_EQ(0, Report(kE, 0x62, 1 | ALARM_REPORT_CLEARABLE));
    ASSERT_EQ(0, Report(kE, 0x63, 1));
    // With an equipment and an alarm given, that one alarm is cleared and the answer is the number
    // cleared. The next request has 0 for both, which takes any alarm, but 0x63 was reported
    // without the clearable flag and survives.
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_CLEAR, U16(kE) + U16(0x62)));
    EXPECT_EQ(U16(1), Only(kWeb).payload);
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_CLEAR, U16(0) + U16(0)));
    EXPECT_EQ(U16(1), Only(kWeb).payload) << "only the clearable one is left";
    EXPECT_TRUE(Active(kE, 0x63));
}

/* ---- the mask ---- */

TEST_F(AlarmFilterTest, TheMaskEndsEverythingAndKeepsReportsOut)
{
    ASSERT_EQ(0, Report(kE, 0x71, 1));
    // Waits in the filter when the mask is set. It is dropped without a history record, so the
    // major history holds just the end of 0x71.
    ASSERT_EQ(0, ReportDelayed(3000, kE, 0x72, 1));
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_SET_MASK, U8(1)));
    EXPECT_EQ(U16(0), Only(kLcd).payload);
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 0}), Counts());
    EXPECT_EQ(1u, Counts(1)[1]) << "ended with history";
    EXPECT_FALSE(m_pMgr->GetFilter()->GetPending(EquipAlarmId{kE, 0x72, 0}, nullptr, nullptr));
    // Setting the mask again while it is on is accepted with the same answer.
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_SET_MASK, U8(1)));
    EXPECT_EQ(U16(0), Only(kLcd).payload);
    const std::vector<std::string> files = AlarmFiles();
    // Under the mask the reports and the injection return 0 as usual but leave no alarm and no
    // file change, which the comparison of the files confirms.
    EXPECT_EQ(0, Report(kE, 0x73, 1));
    EXPECT_EQ(0, ReportDelayed(0, kE, 0x74, 1));
    EXPECT_EQ(0, Send(kWeb, IVRA_MSG_ALM_INJECT, U16(kE) + U16(0x75) + U32(1) + U32(1) + U16(0) + U16(0)));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "no answer while masked";
    EXPECT_EQ(files, AlarmFiles());
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_SET_MASK, U8(0)));
    EXPECT_EQ(U16(0), Only(kLcd).payload);
    // The same alarm that was reported under the mask now becomes active, so the earlier report
    // was not remembered.
    ASSERT_EQ(0, Report(kE, 0x73, 1));
    EXPECT_TRUE(Active(kE, 0x73)) << "a new alarm after the mask";
}

/* ---- refused requests ---- */

struct Refused {
    const char *pszName;
    u16 u16Src;
    u16 u16Type;
    std::string payload;
    std::string answer;   /* "-" for no answer */
};

TEST_F(AlarmFilterTest, MalformedAndForeignRequestsChangeNothing)
{
    // One history record and two active alarms give the refused requests something to destroy; on
    // an empty board an accepted deletion would look like a refused one.
    WriteFile(kLevelFiles[0], U32(1) + U32(1) + U32(1) + HistorySlot(9, kE, 0x9, 5, 10, 0, 0x08));
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, Report(kE, 0x81, 1 | ALARM_REPORT_CLEARABLE));
    ASSERT_EQ(0, Report(kE, 0x82, 2));
    // A well-formed record, so the import cases fail because of their sender or their count and
    // not because of the record.
    const std::string rec = WireRecord(30, kE, 0x30, 1, 2, 0, 0x1000);
    // Requests with a list answer a wrong sender with code 1 for each entry, but a count larger
    // than the payload with an empty list, as the entries cannot be read. Force finish of serials
    // 1 and 2 from SNMP gives 2, then 1 with code 1, then 2 with code 1.
    const Refused astCases[] = {
        {"force finish from SNMP", kSnmp, IVRA_MSG_ALM_FORCE_FINISH, U16(2) + U32(1) + U32(2),
         U16(2) + U32(1) + U16(1) + U32(2) + U16(1)},
        {"force finish counting more than it holds", kLcd, IVRA_MSG_ALM_FORCE_FINISH, U16(3) + U32(1), U16(0)},
        {"force finish without a count", kLcd, IVRA_MSG_ALM_FORCE_FINISH, U8(1), U16(0)},
        {"inject from the master/slave plug-in", kMsPlugin, IVRA_MSG_ALM_INJECT,
         U16(kE) + U16(0x83) + U32(1) + U32(1) + U16(0) + U16(0), U16(1)},
        {"inject cut short", kWeb, IVRA_MSG_ALM_INJECT, U16(kE) + U16(0x83) + U32(1), U16(1)},
        {"clear from SNMP", kSnmp, IVRA_MSG_ALM_CLEAR, U16(0) + U16(0), U16(0)},
        {"clear cut short", kWeb, IVRA_MSG_ALM_CLEAR, U16(0), U16(0)},
        {"delete from SNMP", kSnmp, IVRA_MSG_ALM_DELETE_HISTORY, U8(2), U16(1)},
        {"delete without an option", kLcd, IVRA_MSG_ALM_DELETE_HISTORY, "", U16(1)},
        {"mask from the master/slave plug-in", kMsPlugin, IVRA_MSG_ALM_SET_MASK, U8(1), U16(1)},
        {"mask without a byte", kLcd, IVRA_MSG_ALM_SET_MASK, "", U16(1)},
        {"import from SNMP", kSnmp, IVRA_MSG_ALM_ADD_HISTORY, U16(1) + rec, U16(1) + U32(30) + U16(1)},
        {"import counting more than it holds", kWeb, IVRA_MSG_ALM_ADD_HISTORY, U16(2) + rec, U16(0)},
        {"import without a count", kWeb, IVRA_MSG_ALM_ADD_HISTORY, U8(0), U16(0)},
        {"reset of the counters from SNMP", kSnmp, IVRA_MSG_ALM_RESET_FULL, "", U16(1)},
        {"acknowledge counting more than it holds", kLcd, IVRA_MSG_ALM_ACKNOWLEDGE, U16(2) + U32(1),
         U16(1) + U16(0) + U16(0)},
        {"acknowledge without a count", kLcd, IVRA_MSG_ALM_ACKNOWLEDGE, U8(1), U16(1) + U16(0) + U16(0)},
        {"active list cut short", kLcd, IVRA_MSG_ALM_GET_ACTIVE, U16(0), U16(0)},
        {"query without its equipment id", kMsPlugin, IVRA_MSG_ALM_QUERY,
         U32(0) + U32(0xFFFFFFFFu) + U16(5) + U8(4), std::string(3, '\0')},
        {"query cut short", kMsPlugin, IVRA_MSG_ALM_QUERY, U32(0) + U32(0xFFFFFFFFu), std::string(3, '\0')},
        {"second query cut short", kBin, IVRA_MSG_ALM_QUERY2, U16(0) + U32(0) + U32(5), std::string(3, '\0')},
        {"counts without a kind", kLcd, IVRA_MSG_ALM_GET_COUNTS, "", "-"},
        {"counts by equipment cut short", kLcd, IVRA_MSG_ALM_GET_COUNTS_EX, U16(kE), "-"},
        {"history counts without the range", kLcd, IVRA_MSG_ALM_GET_COUNTS_EX, U16(kE) + U8(1) + U32(0), "-"},
        {"an unknown type", kLcd, 0x0309, U8(0), "-"},
    };
    for (const Refused &c : astCases) {
        // Taken anew for each case, so a difference is reported under the name of the request that
        // caused it.
        const std::vector<std::string> before = AlarmFiles();
        const std::vector<u32> counts = Counts();
        (void)Send(c.u16Src, c.u16Type, c.payload);
        // Also empties the queue when the sender is kSnmp itself; otherwise its own answer would
        // be taken for a report in the last check of the loop.
        const std::vector<Reply> replies = RecvAll(c.u16Src);
        if (std::string(c.answer) == "-") {
            EXPECT_TRUE(replies.empty()) << c.pszName;
        } else {
            ASSERT_EQ(1u, replies.size()) << c.pszName;
            EXPECT_EQ(c.u16Type, replies[0].type) << c.pszName;
            // 7 is the sequence number Send uses by default; the answer must carry the number of
            // its request.
            EXPECT_EQ(7, replies[0].seq) << c.pszName;
            EXPECT_EQ(c.answer, replies[0].payload) << c.pszName;
        }
        EXPECT_EQ(before, AlarmFiles()) << c.pszName;
        EXPECT_EQ(counts, Counts()) << c.pszName;
        EXPECT_FALSE(m_pMgr->IsMasked()) << c.pszName;
        EXPECT_TRUE(RecvAll(kSnmp).empty()) << c.pszName << ": no subscriber was told";
    }
    /* the factory-test server may delete, nothing else of the user side */
    ASSERT_EQ(0, Send(kAte, IVRA_MSG_ALM_FORCE_FINISH, U16(1) + U32(1)));
    EXPECT_EQ(U16(1) + U32(1) + U16(1), Only(kAte).payload);
}

TEST_F(AlarmFilterTest, OversizedCountsAreCutToWhatOneAnswerHolds)
{
    /* a 0x303 count above 2730 is taken as 2730 */
    std::string store = U32(1) + U32(3000) + U32(3000);
    for (u32 i = 0; i < 3000; ++i) {
        store += HistorySlot(i + 1, kE, 0x10, i, 100000 - i, 0, 0x08);
    }
    WriteFile(kLevelFiles[0], store);
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, Send(kMsPlugin, IVRA_MSG_ALM_QUERY, U32(0) + U32(0xFFFFFFFFu) + U16(60000) + U8(0)));
    const Reply r = Only(kMsPlugin);
    // 7 + 24 * 2730 = 65527 bytes, while one record more would make 65551, over what a 16-bit
    // payload length can hold.
    ASSERT_EQ(7u + 24u * 2730u, r.payload.size());
    // More records are announced, since 270 of the 3000 did not fit.
    EXPECT_EQ(U8(1) + U16(2730), r.payload.substr(0, 3));
}

}  // namespace
}  // namespace almtest
