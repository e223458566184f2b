/*
 * The background menu in a frame driven by the test: its start 10 ticks after
 * the enter event and the requests of the start, the refresh period from the
 * 51st tick, the run LED and buzzer by their rules over a stepped 20 ms
 * clock (six background ticks a 120 ms step), the alarm LEDs by the counts,
 * the idle logout, the reboot guard's table, and the chords held in the
 * frame's key scan with a system equipment holding the guard's settings.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board_time.h"
#include "bytes.h"
#include "drv_adapter.h"
#include "ivra_cfg.h"
#include "ivra_public.h"
#include "ivra_lui_menus.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "lui_pdu_back.h"
#include "lui_guard_equip.h"
#include "lui_test_support.h"
#include "messages.h"
#include "run_log.h"

namespace {

using namespace zevtest::lefields;

/* Writes to the indicators, in order: {device, state, 120 ms step}. */
struct Write {
    u16 u16Dev;
    u8 u8State;
    u32 u32Step;
};
std::vector<Write> g_writes;
u32 g_u32Step = 0;
i32 RecordLed(u16 u16Dev, u8 u8State)
{
    g_writes.push_back({u16Dev, u8State, g_u32Step});
    return 0;
}
u32 g_u32Reboots = 0;
void CountReboot() { ++g_u32Reboots; }

/* root 0, one screen under it, the background menu last */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {-1, 0, nullptr, CPduBarMenuBack::Create, nullptr},
};

/* {u16 n; u16 equipment; n x (u16 error; u16 type; u32 value)} */
std::string EvalAnswer(const std::vector<u32> &results)
{
    std::string s = U16(static_cast<u32>(results.size())) + U16(0);
    for (u32 v : results) {
        s += U16(0) + U16(IVRA_TYPE_U32) + U32(v);
    }
    return s;
}

/* A 24-byte alarm report with the flags word at byte 20. */
std::string AlarmReport(u8 u8Level, bool bEnded)
{
    return U16(1) + U16(0x5001) + std::string(16, '\0') + U16((u32{u8Level} << 14) | (bEnded ? 0x1000u : 0u)) + U16(0);
}

class BackTest : public luitest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
        g_writes.clear();
        g_u32Step = 0;
        g_u32Reboots = 0;
        g_stDrvOps.LedWrite = RecordLed;
        g_stDrvOps.BuzzWrite = RecordLed;
        CPduBarMenuBack::SetRestartHook(CountReboot);
    }
    void TearDown() override
    {
        CPduBarMenuBack::SetRestartHook(nullptr);
        FrameTest::TearDown();
    }
    CPduBarMenuBack *Back() const { return static_cast<CPduBarMenuBack *>(m_pFrame->GetBackgroundMenu()); }
    std::vector<zevtest::Reply> Sent(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The tree built and the background menu started and running, its start requests taken. */
    void Running()
    {
        Start(kTree, 3);
        ASSERT_NE(nullptr, Back());
        Ticks(11);
        ASSERT_EQ(LUI_BACK_RUNNING, Back()->GetState());
        m_start1 = Sent(IVRA_MODULE_EQUIP_MANAGER);
        m_start2 = Sent(IVRA_MODULE_ALARM);
        g_writes.clear();
    }
    /* The frame as constructed again, the modules registered afresh: for the next case of a table. */
    void Restart()
    {
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Idle, 0x1, 64));
        }
        g_writes.clear();
    }
    /* n steps of 120 ms: six background ticks each. */
    void Steps(u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            ++g_u32Step;
            for (int f = 0; f < 6; ++f) {
                m_pFrame->HandleEvents(LUI_BIT_FAST);
            }
        }
    }
    /* A refresh event and the answer to its expression evaluation. */
    void Evaluate(const std::vector<u32> &results)
    {
        CIvraMenuBase *pBack = Back();
        (void)pBack->OnEvent(LUI_EVT_MENU_TIMEOUT, nullptr, &pBack);
        const auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, q.size());
        ASSERT_EQ(IVRA_MSG_EQ_EVAL_EXPR, q[0].type);
        const auto active = Sent(IVRA_MODULE_ALARM);
        ASSERT_EQ(1u, active.size());
        EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, active[0].type);
        EXPECT_EQ(U16(0) + U8(1), active[0].payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, q[0].seq, EvalAnswer(results));
    }
    /* The alarm counts answered to the count query that an alarm report asks. */
    void Alarm(u8 u8Level, bool bEnded, const std::vector<u16> &counts)
    {
        Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, AlarmReport(u8Level, bEnded));
        const auto q = Sent(IVRA_MODULE_ALARM);
        ASSERT_EQ(1u, q.size());
        ASSERT_EQ(IVRA_MSG_ALM_GET_COUNTS, q[0].type);
        EXPECT_EQ(U8(0), q[0].payload);
        Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, q[0].seq,
                U8(0) + U16(counts[0]) + U16(counts[1]) + U16(counts[2]) + U16(counts[3]));
    }
    /* The states written to a device, with their steps, from the given step on. */
    static std::vector<std::pair<u32, u8>> Of(u16 u16Dev)
    {
        std::vector<std::pair<u32, u8>> out;
        for (const Write &w : g_writes) {
            if (w.u16Dev == u16Dev) {
                out.push_back({w.u32Step, w.u8State});
            }
        }
        return out;
    }
    /* The steps at which a device changed to the state. */
    static std::vector<u32> ChangesTo(u16 u16Dev, u8 u8State)
    {
        std::vector<u32> out;
        int iLast = -1;
        for (const auto &w : Of(u16Dev)) {
            if (w.second != iLast && w.second == u8State) {
                out.push_back(w.first);
            }
            iLast = w.second;
        }
        return out;
    }
    static int LastState(u16 u16Dev)
    {
        const auto w = Of(u16Dev);
        return w.empty() ? -1 : w.back().second;
    }
    std::vector<zevtest::Reply> m_start1;
    std::vector<zevtest::Reply> m_start2;
};

TEST_F(BackTest, StartsTenTicksAfterEnterWithItsRequests)
{
    Start(kTree, 3);
    ASSERT_NE(nullptr, Back());
    Ticks(9);
    EXPECT_EQ(LUI_BACK_WAITING, Back()->GetState());
    Ticks(1);
    EXPECT_EQ(LUI_BACK_STARTING, Back()->GetState());
    EXPECT_TRUE(Sent(IVRA_MODULE_EQUIP_MANAGER).empty()) << "nothing asked before the start";
    g_writes.clear();
    Ticks(1);
    ASSERT_EQ(LUI_BACK_RUNNING, Back()->GetState());
    /* the four indicators off */
    std::map<u16, int> off;
    for (const Write &w : g_writes) {
        off[w.u16Dev] = w.u8State;
    }
    EXPECT_EQ((std::map<u16, int>{{0xC100, 0}, {0xC200, 0}, {0xC201, 0}, {0xC202, 0}}), off);
    const auto eq = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(5u, eq.size());
    EXPECT_EQ(IVRA_MSG_EQ_EVAL_EXPR, eq[0].type);
    EXPECT_EQ(U16(4) + U16(0) + U16(8) + "EQSI12 0" + U16(8) + "EQSI12 1" + U16(8) + "EQSI13 1" + U16(8) + "EQSI13 0",
              eq[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, eq[1].type);
    EXPECT_EQ(U16(0x8001) + U16(1) + U16(0x2123), eq[1].payload) << "the buzzer duration";
    /* the alarm value log's signals, by type */
    for (u32 i = 2; i < 5; ++i) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, eq[i].type);
    }
    EXPECT_EQ(U16(0x8001) + U16(10) + U16(0x1101) + U16(0x1103) + U16(0x1133) + U16(0x1134) + U16(0x1135) + U16(0x1262) +
                  U16(0x1263) + U16(0x1264) + U16(0x1113) + U16(0x1161),
              eq[2].payload);
    EXPECT_EQ(U16(0x8005) + U16(1) + U16(0x1008), eq[3].payload);
    EXPECT_EQ(U16(0x8004) + U16(3) + U16(0x1029) + U16(0x10B8) + U16(0x1060), eq[4].payload);
    const auto alm = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, alm.size());
    EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, alm[0].type);
    EXPECT_EQ(U16(1), alm[0].payload);
    /* the refresh period: none until the 51st tick of running, then 5 ticks */
    Ticks(50);
    EXPECT_EQ(0, m_pFrame->GetTimeout(LUI_TO_BACKGROUND));
    Ticks(1);
    EXPECT_EQ(5, m_pFrame->GetTimeout(LUI_TO_BACKGROUND));
}

TEST_F(BackTest, RunLedBlinksByItsRule)
{
    struct Case {
        const char *pszName;
        std::vector<u32> results;   /* "EQSI12 0", "EQSI12 1", "EQSI13 1", "EQSI13 0" */
        std::vector<u32> onAt;      /* the steps at which the LED goes on, from step 1 */
        std::vector<u32> offAt;
    };
    const Case cases[] = {
        {"EQSI12 0: 0.96 s on, 0.96 s off", {1, 0, 0, 0}, {1, 17, 33}, {9, 25}},
        {"EQSI12 1: 0.12 s on, 0.12 s off", {0, 1, 0, 0}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
         {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}},
        {"neither: never switched", {0, 0, 0, 0}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Running();
        g_u32Step = 0;
        Evaluate(c.results);
        Steps(40);
        EXPECT_EQ(c.onAt, ChangesTo(0xC200, 1));
        EXPECT_EQ(c.offAt, ChangesTo(0xC200, 0));
        Restart();
    }
}

TEST_F(BackTest, RunLedKeepsItsPatternWhenNoRuleHolds)
{
    Running();
    Evaluate({0, 1, 0, 0});
    Evaluate({0, 0, 0, 0});
    g_writes.clear();
    g_u32Step = 0;
    Steps(4);
    EXPECT_EQ((std::vector<u32>{1, 3}), ChangesTo(0xC200, 1)) << "still the fast blink";
    /* a new pattern starts at once with its on phase */
    Evaluate({1, 0, 0, 0});
    g_writes.clear();
    g_u32Step = 0;
    Steps(16);
    EXPECT_EQ((std::vector<u32>{1}), ChangesTo(0xC200, 1));
    EXPECT_EQ((std::vector<u32>{9}), ChangesTo(0xC200, 0));
}

TEST_F(BackTest, BuzzerSoundsOnAStartedCriticalOrMajorAlarmUntilAKey)
{
    Running();
    Alarm(0, false, {1, 0, 0, 0});
    EXPECT_EQ(1, Back()->GetNewAlarmFlags()[0]);
    Evaluate({0, 0, 1, 0});
    Steps(20);
    EXPECT_EQ(1, LastState(0xC100)) << "steady on";
    EXPECT_TRUE(ChangesTo(0xC100, 0).empty());
    EXPECT_EQ(0xFFFF, Back()->GetIndicatorState(3)->u16Countdown) << "unlimited while the duration is unknown";
    /* any key silences it, and it stays silent while no alarm starts */
    Scans(LUI_KEY_DOWN, 4);
    EXPECT_EQ(0, LastState(0xC100));
    EXPECT_EQ(0, Back()->GetNewAlarmFlags()[0]);
    Scans(0, 4);
    Evaluate({0, 0, 1, 0});
    g_writes.clear();
    Steps(20);
    EXPECT_TRUE(ChangesTo(0xC100, 1).empty());
    /* an alarm that ended sets no flag but refreshes the counts */
    Alarm(1, true, {1, 0, 0, 0});
    EXPECT_EQ(0, Back()->GetNewAlarmFlags()[1]);
    Evaluate({0, 0, 1, 0});
    Steps(5);
    EXPECT_TRUE(ChangesTo(0xC100, 1).empty());
    /* a major that started sounds it again */
    Alarm(1, false, {1, 1, 0, 0});
    Evaluate({0, 0, 1, 0});
    Steps(2);
    EXPECT_EQ(1, LastState(0xC100));
    /* a minor alone does not */
    Scans(LUI_KEY_UP, 4);
    Scans(0, 4);
    Alarm(2, false, {0, 0, 1, 0});
    Evaluate({0, 0, 1, 0});
    g_writes.clear();
    Steps(5);
    EXPECT_TRUE(ChangesTo(0xC100, 1).empty());
}

TEST_F(BackTest, BuzzerOffRules)
{
    struct Case {
        const char *pszName;
        std::vector<u16> counts;
        std::vector<u32> results;
        u16 u16Pattern;
    };
    const Case cases[] = {
        {"buzzer disabled (EQSI13 0): off whatever the alarms", {1, 1, 0, 0}, {0, 0, 0, 1}, LUI_PATTERN_OFF},
        {"no critical and no major alarm: off", {0, 0, 3, 1}, {0, 0, 1, 0}, LUI_PATTERN_OFF},
        {"critical, buzzer enabled: on", {1, 0, 0, 0}, {0, 0, 1, 0}, LUI_PATTERN_ON},
        {"critical, no expression answered: the mask alone decides", {1, 0, 0, 0}, {}, LUI_PATTERN_ON},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Running();
        Alarm(0, false, c.counts);
        Evaluate(c.results);
        EXPECT_EQ(c.u16Pattern, Back()->GetIndicatorState(3)->u16Pattern);
        Steps(3);
        EXPECT_EQ((c.u16Pattern == LUI_PATTERN_ON) ? 1 : (c.u16Pattern == LUI_PATTERN_OFF) ? 0 : -1, LastState(0xC100));
        Restart();
    }
}

TEST_F(BackTest, BuzzerDurationFromTheSettingAndANewDurationRestartsIt)
{
    Running();
    /* 2 minutes: 120 s = 1000 steps of 120 ms */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(1) + U16(1) + U16(0x2123) + U16(4) + U32(2));
    const auto asked = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, asked.size()) << "a changed duration asks the active alarms";
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, asked[0].type);
    EXPECT_EQ(120, Back()->GetIndicatorState(3)->u16SignalDuration);
    Alarm(0, false, {1, 0, 0, 0});
    Evaluate({0, 0, 1, 0});
    g_u32Step = 0;
    g_writes.clear();
    Steps(999);
    EXPECT_EQ(1, LastState(0xC100));
    Steps(1);
    EXPECT_EQ(0, LastState(0xC100)) << "off after 120 s";
    EXPECT_EQ(0, Back()->GetNewAlarmFlags()[0]);
    /* a new sounding; after 60 s the setting becomes 1 minute: 500 more steps */
    Alarm(0, false, {1, 0, 0, 0});
    Evaluate({0, 0, 1, 0});
    Steps(500);
    EXPECT_EQ(1, LastState(0xC100));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(1) + U16(1) + U16(0x2123) + U16(4) + U32(1));
    (void)Sent(IVRA_MODULE_ALARM);
    Steps(499);
    EXPECT_EQ(1, LastState(0xC100));
    Steps(1);
    EXPECT_EQ(0, LastState(0xC100)) << "60 s after the new setting";
    /* another equipment's signal of that id changes nothing */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(2) + U16(1) + U16(0x2123) + U16(4) + U32(7));
    EXPECT_TRUE(Sent(IVRA_MODULE_ALARM).empty());
    EXPECT_EQ(60, Back()->GetIndicatorState(3)->u16SignalDuration);
}

TEST_F(BackTest, AlarmLedsFollowTheCounts)
{
    struct Case {
        std::vector<u16> counts;
        int iMajor;
        int iMinor;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, 1, 0}, {{0, 1, 0, 0}, 1, 0}, {{0, 0, 1, 0}, 0, 1},
        {{0, 0, 0, 2}, 0, 1}, {{3, 1, 1, 1}, 1, 1}, {{0, 0, 0, 0}, 0, 0},
    };
    Running();
    for (const Case &c : cases) {
        g_writes.clear();
        Alarm(3, false, c.counts);
        EXPECT_EQ(c.iMajor, LastState(0xC201));
        EXPECT_EQ(c.iMinor, LastState(0xC202));
    }
    /* an answer of another selector is not used */
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, AlarmReport(0, false));
    const auto q = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, q.size());
    g_writes.clear();
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, q[0].seq, U8(1) + U16(5) + U16(5) + U16(5) + U16(5));
    EXPECT_TRUE(g_writes.empty());
    EXPECT_EQ(0, Back()->GetAlarmCounts()[0]);
}

TEST_F(BackTest, IdleLogsTheUserOut)
{
    Running();
    CIvraMenuBase *pBack = Back();
    (void)pBack->OnEvent(LUI_EVT_BACK_PERIOD, nullptr, &pBack);
    EXPECT_TRUE(Sent(IVRA_MODULE_USER).empty()) << "nobody logged in";
    m_pFrame->SetUserLevel(1);
    (void)pBack->OnEvent(LUI_EVT_BACK_PERIOD, nullptr, &pBack);
    auto q = Sent(IVRA_MODULE_USER);
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(IVRA_MSG_USR_LOGOUT, q[0].type);
    EXPECT_EQ(std::string("admin") + std::string(15, '\0'), q[0].payload);
    const LuiPendingRequest *pstPending = m_pFrame->PendingHead();
    while (pstPending != nullptr && pstPending->u16Sequence != q[0].seq) {
        pstPending = pstPending->pNext;
    }
    ASSERT_NE(nullptr, pstPending);
    EXPECT_EQ(30, pstPending->u16Timeout) << "6 s for the answer";
    Deliver(IVRA_MODULE_USER, IVRA_MSG_USR_LOGOUT, q[0].seq, U16(3));
    EXPECT_EQ(1, m_pFrame->GetUserLevel()) << "a refused logout keeps the level";
    (void)pBack->OnEvent(LUI_EVT_BACK_PERIOD, nullptr, &pBack);
    q = Sent(IVRA_MODULE_USER);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_USER, IVRA_MSG_USR_LOGOUT, q[0].seq, U16(0));
    EXPECT_EQ(0, m_pFrame->GetUserLevel());
}

/* ---- the alarm relays ---- */

/* Row 0 stands for no relay; rows 1..3 as the product's first three. */
CfgDoRow g_astDoRows[4] = {
    {0x8001, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {0x8001, 1, 0x2350, 0xBF00, 75, {0x8001, 1, 0x2391}, {0, 0, 0}},
    {0x8001, 1, 0x2351, 0xBF01, 76, {0x8001, 1, 0x2392}, {0, 0, 0}},
    {0x8001, 1, 0x2352, 0xBF02, 77, {0x8001, 1, 0x2393}, {0, 0, 0}},
};
const CfgDoTable kDoTable = {4, 0, g_astDoRows, nullptr, {{0x8001, 1, 0x224B}, {0x8001, 1, 0x224C}, {0x8001, 1, 0x224D}, {0x8001, 1, 0x224E}}};

std::vector<std::pair<u16, u8>> g_doWrites;
i32 RecordDo(u16 u16Relay, u8 u8State)
{
    g_doWrites.push_back({u16Relay, u8State});
    return 0;
}

class RelayTest : public BackTest {
protected:
    void SetUp() override
    {
        BackTest::SetUp();
        IvraGetCfgInstance()->SetDoTable(&kDoTable);
        g_stDrvOps.DoWrite = RecordDo;
        g_doWrites.clear();
        IVRA_SetDoTestMode(0);
    }
    void TearDown() override
    {
        IVRA_SetDoTestMode(0);
        IvraGetCfgInstance()->SetDoTable(nullptr);
        BackTest::TearDown();
    }
    /* The request of that type among those sent, answered. */
    void Answer(const std::vector<zevtest::Reply> &sent, u16 u16Module, u16 u16Type, const std::string &payload)
    {
        for (const auto &m : sent) {
            if (m.type == u16Type) {
                Deliver(u16Module, u16Type, m.seq, payload);
                return;
            }
        }
        ADD_FAILURE() << "no request " << u16Type;
    }
    /* Running, relays 1 and 2 alarm-controlled (3 released), alarm values 1 and 0, the major
     * level's setting on row 2. */
    void Controlled()
    {
        Running();
        Answer(m_start1, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_REG_STATUS,
               U16(0) + U16(2) + U16(2) + U16(1) + U16(5) + U16(1) + U16(1) + U16(3) + U16(0xBF00) + U16(1) +
                   U16(0xBF01) + U16(1) + U16(0xBF02) + U16(0));
        m_released = Sent(IVRA_MODULE_EQUIP_MANAGER);
        m_releasedWrites = g_doWrites;
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0,
                U16(1) + U16(3) + U16(0x2350) + U16(4) + U32(1) + U16(0x2351) + U16(4) + U32(0) + U16(0x224C) + U16(4) +
                    U32(2));
        (void)Sent(IVRA_MODULE_ALARM);
        g_doWrites.clear();
    }
    /* An active-alarm answer of alarms {equipment, alarm} and the relation answer of each type
     * (all of type 0 here: the registry knows none of them); the relay writes of the pass. */
    void Pass(const std::vector<std::pair<u16, u16>> &alarms, const std::vector<std::vector<u16>> &relations)
    {
        std::string active = U16(static_cast<u32>(alarms.size()));
        for (const auto &a : alarms) {
            active += U16(0) + U16(0) + U16(a.first) + U16(a.second) + std::string(12, '\0');
        }
        CIvraMenuBase *pBack = Back();
        (void)pBack->OnEvent(LUI_EVT_MENU_TIMEOUT, nullptr, &pBack);
        (void)Sent(IVRA_MODULE_EQUIP_MANAGER);
        const auto q = Sent(IVRA_MODULE_ALARM);
        g_doWrites.clear();
        Answer(q, IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, active);
        if (alarms.empty()) {
            return;
        }
        const auto rq = Sent(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, rq.size());
        ASSERT_EQ(IVRA_MSG_EQ_GET_ALARM_RELATION, rq[0].type);
        std::string query = U16(static_cast<u32>(alarms.size()));
        std::string answer = U16(static_cast<u32>(alarms.size()));
        for (size_t i = 0; i < alarms.size(); ++i) {
            query += U16(alarms[i].first) + U16(alarms[i].second);
            answer += U16(alarms[i].first) + U16(alarms[i].second) + U16(static_cast<u32>(relations[i].size() / 3));
            for (size_t k = 0; k + 2 < relations[i].size(); k += 3) {
                answer += U16(relations[i][k]) + U16(relations[i][k + 1]) + U16(relations[i][k + 2]) + U16(0);
            }
        }
        EXPECT_EQ(query, rq[0].payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_RELATION, rq[0].seq, answer);
    }
    /* The level reports sent since the last look: their payloads. */
    std::vector<std::string> Reports()
    {
        std::vector<std::string> out;
        for (const auto &m : Sent(IVRA_MODULE_EQUIP_MANAGER)) {
            if (m.type == IVRA_MSG_EQ_SET_SIG) {
                out.push_back(m.payload);
                m_lastReportSeq = m.seq;
            }
        }
        return out;
    }
    static std::string Report(const std::vector<std::pair<u16, u32>> &levels)
    {
        std::string s = U16(1) + U16(static_cast<u32>(levels.size()));
        for (const auto &l : levels) {
            s += U16(l.first) + U16(4) + U32(l.second);
        }
        return s;
    }
    using Writes = std::vector<std::pair<u16, u8>>;
    std::vector<zevtest::Reply> m_released;
    Writes m_releasedWrites;
    u16 m_lastReportSeq = 0;
};

TEST_F(RelayTest, StartSubscribesTheRelaySignalsAndTheIoStates)
{
    Running();
    ASSERT_GE(m_start1.size(), 4u);
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, m_start1[0].type);
    EXPECT_EQ(U16(0x8001) + U16(6) + U16(0x2350) + U16(0x2391) + U16(0x2351) + U16(0x2392) + U16(0x2352) + U16(0x2393),
              m_start1[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_IO_REG_STATUS, m_start1[1].type);
    EXPECT_EQ("", m_start1[1].payload);
    EXPECT_EQ(IVRA_MSG_EQ_EVAL_EXPR, m_start1[2].type);
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, m_start1[3].type);
    EXPECT_EQ(U16(0x8001) + U16(4) + U16(0x224B) + U16(0x224C) + U16(0x224D) + U16(0x224E), m_start1[3].payload)
        << "the per-level settings";
}

TEST_F(RelayTest, IoStatesAndTheRelease)
{
    Controlled();
    /* relay 3 released at start: the inverse of its unknown alarm value, reported */
    EXPECT_EQ((Writes{{0xBF02, 0}}), m_releasedWrites);
    ASSERT_EQ(1u, m_released.size());
    EXPECT_EQ(Report({{0x2393, 0}}), m_released[0].payload);
    EXPECT_EQ(1, Back()->GetRelayState(1)->u8Controlled);
    EXPECT_EQ(1, Back()->GetRelayState(2)->u8Controlled);
    EXPECT_EQ(0, Back()->GetRelayState(3)->u8Controlled);
    EXPECT_EQ(1, Back()->GetRelayState(1)->u8AlarmValue);
    EXPECT_EQ(0xBF01, Back()->GetLevelRelays()[1]) << "the major level's setting, row 2";
    /* an alarm related to relay 1: 1 = its alarm value; relay 2 unwanted: the inverse of 0 */
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((Writes{{0xBF00, 1}, {0xBF01, 1}}), g_doWrites) << "relay 3 is not driven";
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 1}, {0x2392, 1}})}), Reports());
    /* the same again: written, not reported */
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((Writes{{0xBF00, 1}, {0xBF01, 1}}), g_doWrites);
    EXPECT_TRUE(Reports().empty());
    /* released while its alarm is active: the inverse of its alarm value, reported, then left */
    g_doWrites.clear();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS, 0, U16(1) + U16(0xBF00) + U16(0));
    EXPECT_EQ((Writes{{0xBF00, 0}}), g_doWrites);
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 0}})}), Reports());
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((Writes{{0xBF01, 1}}), g_doWrites);
    /* another kind, an unknown index and another state: not driven, nothing written */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS, 0, U16(2) + U16(0xBF00) + U16(1));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS, 0, U16(1) + U16(0xBF09) + U16(1));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS, 0, U16(1) + U16(0xBF01) + U16(2));
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_TRUE(g_doWrites.empty());
}

TEST_F(RelayTest, LevelRelayAndTheEndOfTheAlarms)
{
    Controlled();
    /* a major alarm present: relay 2 (the major setting) takes its alarm value 0 without a relation */
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, AlarmReport(1, false));
    const auto q = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, q[0].seq, U8(0) + U16(0) + U16(1) + U16(0) + U16(0));
    Pass({{7, 0x100}}, {{}});
    EXPECT_EQ((Writes{{0xBF00, 0}, {0xBF01, 0}}), g_doWrites);
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 0}, {0x2392, 0}})}), Reports());
    /* no active alarm left: on the same pass every relay that no level with alarms selects takes
     * the inverse of its alarm value (the counts still say major) */
    Pass({}, {});
    EXPECT_EQ((Writes{{0xBF00, 0}, {0xBF01, 0}}), g_doWrites);
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, AlarmReport(1, true));
    const auto q2 = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, q2.size());
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_COUNTS, q2[0].seq, U8(0) + U16(0) + U16(0) + U16(0) + U16(0));
    Pass({}, {});
    EXPECT_EQ((Writes{{0xBF00, 0}, {0xBF01, 1}}), g_doWrites);
    EXPECT_EQ((std::vector<std::string>{Report({{0x2392, 1}})}), Reports());
}

TEST_F(RelayTest, AWantedRelayWithoutAKnownAlarmValueIsNotDriven)
{
    Running();
    Answer(m_start1, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_REG_STATUS,
           U16(0) + U16(1) + U16(1) + U16(2) + U16(0xBF00) + U16(1) + U16(0xBF01) + U16(1));
    (void)Sent(IVRA_MODULE_EQUIP_MANAGER);
    /* relay 2's alarm value reported, relay 1's not yet */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(1) + U16(1) + U16(0x2351) + U16(4) + U32(1));
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350, 0x8001, 1, 0x2351}});
    EXPECT_EQ((Writes{{0xBF01, 1}}), g_doWrites) << "relay 1 waits for its alarm value";
    EXPECT_EQ((std::vector<std::string>{Report({{0x2392, 1}})}), Reports());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(1) + U16(1) + U16(0x2350) + U16(4) + U32(1));
    EXPECT_EQ(1u, Sent(IVRA_MODULE_ALARM).size()) << "a setting of a controlled relay asks the active alarms";
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350, 0x8001, 1, 0x2351}});
    EXPECT_EQ((Writes{{0xBF00, 1}, {0xBF01, 1}}), g_doWrites);
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 1}})}), Reports());
    /* a setting of a relay not controlled is stored but asks nothing */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, U16(1) + U16(1) + U16(0x2352) + U16(4) + U32(1));
    EXPECT_TRUE(Sent(IVRA_MODULE_ALARM).empty());
    EXPECT_EQ(1, Back()->GetRelayState(3)->u8AlarmValue);
}

TEST_F(RelayTest, ReportsAfterARefusedWriteAFailedReportAndEvery300s)
{
    Controlled();
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ(1u, Reports().size());
    /* a relay test holds the relays: nothing written, reported again after the next write */
    IVRA_SetDoTestMode(1);
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_TRUE(g_doWrites.empty());
    EXPECT_TRUE(Reports().empty());
    IVRA_SetDoTestMode(0);
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 1}, {0x2392, 1}})}), Reports());
    /* a report refused for one signal: that one again on the next pass */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, m_lastReportSeq,
            U16(0) + U16(1) + U16(2) + U16(0x2391) + U16(0) + U16(0x2392) + U16(3));
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((std::vector<std::string>{Report({{0x2392, 1}})}), Reports());
    /* a report refused whole: all again */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, m_lastReportSeq, U16(5));
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 1}, {0x2392, 1}})}), Reports());
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_TRUE(Reports().empty());
    /* every 1500 ticks (300 s) of running all again */
    Ticks(1499);
    (void)Sent(IVRA_MODULE_EQUIP_MANAGER);
    (void)Sent(IVRA_MODULE_ALARM);
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_TRUE(Reports().empty());
    Ticks(1);
    (void)Sent(IVRA_MODULE_EQUIP_MANAGER);
    (void)Sent(IVRA_MODULE_ALARM);
    Pass({{7, 0x100}}, {{0x8001, 1, 0x2350}});
    EXPECT_EQ((std::vector<std::string>{Report({{0x2391, 1}, {0x2392, 1}})}), Reports());
}

/* ---- the reboot guard ---- */

TEST(RebootGuard, Table)
{
    constexpr u32 kNow = 1766000000u;
    struct Case {
        const char *pszName;
        u32 u32Count, u32Start, u32Now;
        u8 u8Allowed;
        u32 u32CountAfter, u32StartAfter;
    };
    const Case cases[] = {
        {"the first reboot opens the window", 0, 0, kNow, 1, 1, kNow},
        {"the second in the window", 1, kNow - 10, kNow, 1, 2, kNow - 10},
        {"the third in the window", 2, kNow - 100, kNow, 1, 3, kNow - 100},
        {"the fourth 100 s after the window start locks", 3, kNow - 100, kNow, 0, LUI_REBOOT_LOCK, kNow},
        {"the fourth 400 s after: a new window", 3, kNow - 400, kNow, 1, 1, kNow},
        {"the fourth 360 s after: a new window", 3, kNow - 360, kNow, 1, 1, kNow},
        {"locked, 200 s later: refused, the wait restarts", LUI_REBOOT_LOCK, kNow - 200, kNow, 0, LUI_REBOOT_LOCK, kNow},
        {"locked, 360 s later: still refused", LUI_REBOOT_LOCK, kNow - 360, kNow, 0, LUI_REBOOT_LOCK, kNow},
        {"locked, 361 s later: allowed", LUI_REBOOT_LOCK, kNow - 361, kNow, 1, 1, kNow},
        {"locked, the clock set back: a large difference", LUI_REBOOT_LOCK, kNow + 5, kNow, 1, 1, kNow},
        {"clock 0: refused, nothing changed", 1, kNow, 0, 0, 1, kNow},
        {"clock 0 while locked", LUI_REBOOT_LOCK, 5, 0, 0, LUI_REBOOT_LOCK, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        u32 u32Count = c.u32Count;
        u32 u32Start = c.u32Start;
        EXPECT_EQ(c.u8Allowed, PDU_LUI_RebootRateStep(&u32Count, &u32Start, c.u32Now));
        EXPECT_EQ(c.u32CountAfter, u32Count);
        EXPECT_EQ(c.u32StartAfter, u32Start);
    }
}

/* A board clock of 0 refuses the reboot and says why in the run log, once per refusal. */
class RebootGuardLog : public zevtest::BoardTest {};
TEST_F(RebootGuardLog, AClockOf0IsLoggedAsRtcErr)
{
    ASSERT_TRUE(zevtest::OpenRunLog(1));
    const size_t uBefore = zevtest::CountInLog("RTC err");
    u32 u32Count = 1;
    u32 u32Start = 1766000000u;
    EXPECT_EQ(0u, PDU_LUI_RebootRateStep(&u32Count, &u32Start, 0));
    EXPECT_EQ(uBefore + 1, zevtest::CountInLog("RTC err"));
    EXPECT_EQ(1u, PDU_LUI_RebootRateStep(&u32Count, &u32Start, 1766000010u));
    EXPECT_EQ(uBefore + 1, zevtest::CountInLog("RTC err")) << "a set clock logs nothing";
}

TEST(RebootGuard, LockThenWaitSequence)
{
    /* count 3 and the window start 100 s ago: refused and locked; 200 s later refused and the wait
     * restarts; 361 s after that allowed with the count 1 */
    u32 u32Now = 1766000000u;
    u32 u32Count = 3;
    u32 u32Start = u32Now - 100;
    EXPECT_EQ(0, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now));
    EXPECT_EQ(LUI_REBOOT_LOCK, u32Count);
    u32Now += 200;
    EXPECT_EQ(0, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now));
    EXPECT_EQ(u32Now, u32Start);
    u32Now += 361;
    EXPECT_EQ(1, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now));
    EXPECT_EQ(1u, u32Count);
    /* then three in the window, the fourth locks */
    EXPECT_EQ(1, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now + 1));
    EXPECT_EQ(1, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now + 2));
    EXPECT_EQ(0, PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now + 3));
    EXPECT_EQ(LUI_REBOOT_LOCK, u32Count);
}

/* ---- the chords in the frame's key scan, with the guard's settings in a system equipment ---- */

class ChordTest : public BackTest {
protected:
    void SetUp() override
    {
        BackTest::SetUp();
        m_guard.Start();
    }
    void TearDown() override
    {
        m_guard.Stop();
        BackTest::TearDown();
    }
    u32 Guard(u16 u16Sig) const { return m_guard.Get(u16Sig); }
    void SetGuard(u32 u32Count, u32 u32Start) { m_guard.Set(u32Count, u32Start); }
    /* The key reports of a held chord: the press after 4 equal reads, then one every 10 scans
     * (200 ms) of holding. */
    void Hold(i32 i32Keys, u32 u32Reports) { Scans(i32Keys, 10 * u32Reports - 6); }
    static constexpr u32 kNow = luitest::GuardEquip::kNow;
    luitest::GuardEquip m_guard;
};

TEST_F(ChordTest, EnterAndEscapeHeldRebootOnThe51stReport)
{
    Running();
    luitest::Dev().ctl.clear();
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 50);
    EXPECT_EQ(0u, g_u32Reboots);
    Scans(LUI_KEY_ENTER | LUI_KEY_ESC, 10);
    EXPECT_EQ(1u, g_u32Reboots) << "the 51st report";
    EXPECT_EQ(1u, Guard(LUI_SIG_REBOOT_COUNT));
    EXPECT_NEAR(kNow, Guard(LUI_SIG_REBOOT_START), 5);
    /* released before the 51st: the count starts again */
    Scans(0, 4);
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 50);
    Scans(0, 4);
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 50);
    EXPECT_EQ(1u, g_u32Reboots);
    /* held on: again 50 reports later */
    Scans(LUI_KEY_ENTER | LUI_KEY_ESC, 10);
    EXPECT_EQ(2u, g_u32Reboots);
    EXPECT_EQ(2u, Guard(LUI_SIG_REBOOT_COUNT));
}

TEST_F(ChordTest, TheGuardRefusesTheFourthInTheWindowAndAClockOf0)
{
    Running();
    SetGuard(3, kNow - 100);
    Scans(0, 4);
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 51);
    EXPECT_EQ(0u, g_u32Reboots);
    EXPECT_EQ(LUI_REBOOT_LOCK, Guard(LUI_SIG_REBOOT_COUNT));
    /* 3 and 400 s ago: allowed */
    SetGuard(3, kNow - 400);
    Scans(0, 4);
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 51);
    EXPECT_EQ(1u, g_u32Reboots);
    EXPECT_EQ(1u, Guard(LUI_SIG_REBOOT_COUNT));
    /* without a system equipment: refused */
    m_guard.Remove(true);
    Scans(0, 4);
    Hold(LUI_KEY_ENTER | LUI_KEY_ESC, 51);
    EXPECT_EQ(1u, g_u32Reboots);
}

TEST_F(ChordTest, ContrastStepsBy10ReportsBetween0And10)
{
    Running();
    ASSERT_EQ(0u, IVRA_SetLcdContrast(9));
    ASSERT_EQ(0u, m_pFrame->SaveContrast(9));
    luitest::Dev().ctl.clear();
    Hold(LUI_KEY_UP | LUI_KEY_ENTER, 10);
    EXPECT_EQ(9, m_pFrame->GetStoredContrast()) << "the first report only arms it";
    Scans(LUI_KEY_UP | LUI_KEY_ENTER, 10);
    EXPECT_EQ(10, m_pFrame->GetStoredContrast()) << "the 11th report";
    Scans(LUI_KEY_UP | LUI_KEY_ENTER, 100);
    EXPECT_EQ(10, m_pFrame->GetStoredContrast()) << "not above 10";
    std::vector<u32> applied;
    for (const auto &c : luitest::Dev().ctl) {
        if (c.first == DRV_LCD_CONTRAST) {
            applied.push_back(c.second);
        }
    }
    EXPECT_EQ((std::vector<u32>{10, 10}), applied) << "LCD command 2 with 10, and 10 again 10 reports later";
    Scans(0, 4);
    /* down and enter: one step every 10 further reports, down to 0 */
    Hold(LUI_KEY_DOWN | LUI_KEY_ENTER, 11);
    EXPECT_EQ(9, m_pFrame->GetStoredContrast());
    Scans(LUI_KEY_DOWN | LUI_KEY_ENTER, 10 * 10 * 12);
    EXPECT_EQ(0, m_pFrame->GetStoredContrast());
    /* a contrast that the LCD refuses is not stored */
    Scans(0, 4);
    luitest::Dev().iFailingCmd = DRV_LCD_CONTRAST;
    Hold(LUI_KEY_UP | LUI_KEY_ENTER, 11);
    EXPECT_EQ(0, m_pFrame->GetStoredContrast());
    EXPECT_EQ(0u, g_u32Reboots);
}

}  // namespace
