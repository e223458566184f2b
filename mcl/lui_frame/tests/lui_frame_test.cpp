/*
 * The LCD frame driven by the test: key timelines (debounce, repeats, the
 * backlight's swallowed key, the key lock across a menu change), pending
 * requests and their time-outs, replies, the time-outs of the screen and the
 * messages of module 20 by sender.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lui_public.h"
#include "lui_test_support.h"
#include "run_log.h"

namespace {

using luitest::CRecorder;
using luitest::Dev;
using luitest::Seen;

class LuiFrameTest : public luitest::FrameTest {};

TEST_F(LuiFrameTest, StartBuildsTheTreeEntersBackgroundThenRootAndRegistersModule20)
{
    Start();
    ASSERT_NE(nullptr, m_pFrame->GetRootMenu());
    EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu());
    ASSERT_EQ(1u, Background()->seen.size());
    EXPECT_EQ(LUI_EVT_ENTER, Background()->seen[0].u8Event);
    EXPECT_EQ(LUI_EVT_ENTER, Node(0)->seen.at(0).u8Event);
    EXPECT_EQ(1, m_pFrame->IsBacklightOn());
    EXPECT_EQ(150, m_pFrame->GetTimeout(LUI_TO_BACKLIGHT));
    EXPECT_EQ(300, m_pFrame->GetTimeout(LUI_TO_RETURN));
    EXPECT_EQ(300, m_pFrame->GetTimeout(LUI_TO_PERIOD));
    EXPECT_EQ(0, m_pFrame->GetTimeout(LUI_TO_MENU));
    EXPECT_EQ(IVRA_MSG_ERR_REGISTERED, IVRA_MsgModuleReg(IVRA_MODULE_LUI, m_u32Idle, 1, 40)) << "module 20 is the frame's";
}

/* A key value held for some scans, then the next: what the current and the background menu get. */
struct KeyCase {
    const char *pszName;
    std::vector<std::pair<i32, u32>> scans;   /* value, number of scans */
    std::vector<std::pair<u8, u32>> current;  /* key, hold time */
    size_t uBackground;
};

TEST_F(LuiFrameTest, KeyTimelines)
{
    const KeyCase cases[] = {
        {"three equal reads are not a press", {{1, 3}, {0, 4}}, {}, 0},
        {"the fourth equal read is", {{1, 4}}, {{1, 1}}, 1},
        {"a bounce restarts the count", {{1, 3}, {2, 1}, {1, 3}}, {}, 0},
        {"press and release", {{4, 4}, {0, 4}}, {{4, 1}, {0, 1}}, 2},
        {"a held key repeats with growing hold times", {{1, 56}},
         {{1, 1}, {1, 260}, {1, 420}, {1, 660}, {1, 820}, {1, 1060}}, 6},
        {"a chord is a key value of its own", {{5, 4}, {0, 4}}, {{5, 1}, {0, 1}}, 2},
        {"a read error leaves the count", {{8, 2}, {-1, 5}, {8, 2}}, {{8, 1}}, 1},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        Start();
        Node(0)->seen.clear();
        Background()->seen.clear();
        for (const auto &scan : c.scans) {
            Scans(scan.first, scan.second);
        }
        std::vector<std::pair<u8, u32>> got;
        for (const Seen &s : Node(0)->Of(LUI_EVT_KEY)) {
            got.push_back({s.u8Key, s.u32Hold});
        }
        EXPECT_EQ(c.current, got);
        EXPECT_EQ(c.uBackground, Background()->Of(LUI_EVT_KEY).size());
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
    }
}

TEST_F(LuiFrameTest, RepeatCountsFollowTheHoldTime)
{
    const std::pair<u32, u16> cases[] = {{1, 1}, {1000, 1}, {1001, 5}, {2000, 5}, {2001, 11}, {4000, 11}, {4001, 19}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.second, m_pFrame->GetKeyRepeatCount(c.first)) << c.first;
    }
}

TEST_F(LuiFrameTest, AKeyWhileTheBacklightIsOffOnlySwitchesItOn)
{
    Start();
    Ticks(149);
    EXPECT_EQ(1, m_pFrame->IsBacklightOn());
    Ticks(1);
    EXPECT_EQ(0, m_pFrame->IsBacklightOn()) << "150 ticks without a key";
    EXPECT_EQ(1u, Backlights(0));
    Node(0)->seen.clear();
    Background()->seen.clear();
    Scans(2, 4);
    EXPECT_EQ(1, m_pFrame->IsBacklightOn());
    EXPECT_EQ(1u, Backlights(1));
    EXPECT_TRUE(Node(0)->Of(LUI_EVT_KEY).empty()) << "the current menu does not get the waking key";
    EXPECT_EQ(1u, Background()->Of(LUI_EVT_KEY).size()) << "the background menu does";
    Scans(0, 4);
    Scans(2, 4);
    EXPECT_EQ(2u, Node(0)->Of(LUI_EVT_KEY).size()) << "release and the next press";
    Ticks(149);
    EXPECT_EQ(1, m_pFrame->IsBacklightOn()) << "a key restarts the count";
}

TEST_F(LuiFrameTest, AKeyHeldAcrossAMenuChangeReachesTheNewMenuOnlyAfterItChanges)
{
    Start();
    Scans(1, 4);
    ASSERT_EQ(1u, Node(0)->Of(LUI_EVT_KEY).size());
    Enter(2);
    EXPECT_EQ(Node(2), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(1, m_pFrame->IsKeyLocked());
    EXPECT_EQ(LUI_EVT_ENTER, Node(2)->seen.at(0).u8Event) << "the deferred event";
    Scans(1, 60);
    EXPECT_TRUE(Node(2)->Of(LUI_EVT_KEY).empty()) << "the held key's repeats stay away";
    EXPECT_GT(Background()->Of(LUI_EVT_KEY).size(), 3u) << "the background menu gets them";
    Scans(0, 4);
    EXPECT_EQ(0, m_pFrame->IsKeyLocked());
    ASSERT_EQ(1u, Node(2)->Of(LUI_EVT_KEY).size());
    EXPECT_EQ(0, Node(2)->Of(LUI_EVT_KEY)[0].u8Key) << "the release";
}

TEST_F(LuiFrameTest, LeavingWalksUpTheTreeAndEntersAtOnce)
{
    Start();
    Enter(3);
    Node(3)->seen.clear();
    Node(1)->seen.clear();
    Node(0)->seen.clear();
    Enter(2, LUI_EVT_LEAVE);
    EXPECT_EQ(LUI_EVT_LEAVE, Node(3)->seen.at(0).u8Event);
    EXPECT_EQ(LUI_EVT_LEAVE, Node(1)->seen.at(0).u8Event);
    EXPECT_EQ(LUI_EVT_LEAVE, Node(0)->seen.at(0).u8Event);
    ASSERT_EQ(1u, Node(2)->seen.size());
    EXPECT_EQ(LUI_EVT_ENTER, Node(2)->seen[0].u8Event);
}

TEST_F(LuiFrameTest, RequestsAreNumberedFromZero)
{
    Start();
    EXPECT_EQ(0, Request(0));
    EXPECT_EQ(1, Request(0));
    EXPECT_EQ(2, Request(1));
    EXPECT_EQ(3u, m_pFrame->PendingCount());
    const std::vector<zevtest::Reply> sent = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(IVRA_MODULE_LUI, sent[0].src);
    EXPECT_EQ(2, sent[2].seq);
}

/* What a pending request of the current menu becomes. */
struct PendingCase {
    const char *pszName;
    i32 i32Kind5;              /* reply time-out of the next request, 0 none */
    u32 u32TicksBefore;        /* ticks before the reply (or without one) */
    bool bReply;
    bool bLeaveFirst;          /* the user went to another menu before */
    size_t uTimeouts;          /* events 3 of the asking menu */
    size_t uReplies;           /* events 2 of the asking menu */
};

TEST_F(LuiFrameTest, PendingRequests)
{
    const PendingCase cases[] = {
        {"no event 3 on the 8th tick", 0, 8, false, false, 0, 0},
        {"event 3 on the 9th tick", 0, 9, false, false, 1, 0},
        {"kind 5 gives the next request its time-out", 3, 4, false, false, 1, 0},
        {"a reply in time", 0, 8, true, false, 0, 1},
        {"a reply after the time-out is dropped", 0, 9, true, false, 1, 0},
        {"a late reply after a menu change is dropped", 0, 2, true, true, 0, 0},
        {"no time-out for a menu no longer current", 0, 12, false, true, 0, 0},
    };
    for (const PendingCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        Start();
        Enter(2);
        if (c.i32Kind5 != 0) {
            m_pFrame->SetTimeout(LUI_TO_REPLY, c.i32Kind5);
        }
        const u16 u16Seq = Request(0);
        CRecorder *pAsker = Node(2);
        pAsker->seen.clear();
        if (c.bLeaveFirst) {
            Enter(3);
        }
        Ticks(c.u32TicksBefore);
        if (c.bReply) {
            Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, u16Seq, std::string(4, '\0'));
        }
        EXPECT_EQ(c.uTimeouts, pAsker->Of(LUI_EVT_REPLY_TIMEOUT).size());
        EXPECT_EQ(c.uReplies, pAsker->Of(LUI_EVT_REPLY).size());
        const bool bStillWaiting = !c.bReply && c.u32TicksBefore < 9 && c.i32Kind5 == 0;
        EXPECT_EQ(bStillWaiting ? 1u : 0u, m_pFrame->PendingCount()) << "only an unanswered request in time waits";
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Idle, 0x1, 64));
        }
    }
}

TEST_F(LuiFrameTest, Kind5AppliesToTheNextRequestOnly)
{
    Start();
    m_pFrame->SetTimeout(LUI_TO_REPLY, 2);
    (void)Request(0);
    (void)Request(0);
    const LuiPendingRequest *p = m_pFrame->PendingHead();
    ASSERT_NE(nullptr, p);
    ASSERT_NE(nullptr, p->pNext);
    EXPECT_EQ(8, p->u16Timeout) << "the newest, second request";
    EXPECT_EQ(2, p->pNext->u16Timeout);
}

TEST_F(LuiFrameTest, ADuplicateOrUnknownReplyIsDroppedAndBackgroundRepliesGoToTheBackground)
{
    Start();
    const u16 u16Current = Request(0);
    const u16 u16Back = Request(1);
    Node(0)->seen.clear();
    Background()->seen.clear();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 77);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, u16Current);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, u16Current);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, u16Back);
    ASSERT_EQ(1u, Node(0)->Of(LUI_EVT_REPLY).size());
    EXPECT_EQ(u16Current, Node(0)->Of(LUI_EVT_REPLY)[0].u16Seq);
    ASSERT_EQ(1u, Background()->Of(LUI_EVT_REPLY).size());
    EXPECT_EQ(u16Back, Background()->Of(LUI_EVT_REPLY)[0].u16Seq);
    EXPECT_EQ(0u, m_pFrame->PendingCount());
    /* the reports go to the background menu */
    for (u16 u16Type : {IVRA_MSG_ALM_REPORT, IVRA_MSG_EQ_IO_STATUS, IVRA_MSG_EQ_SIG_REPORT}) {
        Deliver(IVRA_MODULE_EQUIP_MANAGER, u16Type, 900);
    }
    EXPECT_EQ(4u, Background()->Of(LUI_EVT_REPLY).size());
    EXPECT_EQ(1u, Node(0)->Of(LUI_EVT_REPLY).size());
}

TEST_F(LuiFrameTest, MenuTimeoutDropsThePendingRequestsAndTellsTheMenu)
{
    Start();
    Enter(2);
    m_pFrame->SetTimeout(LUI_TO_MENU, 10);
    Ticks(5);
    (void)Request(0);   /* sending restarts the count */
    Node(2)->seen.clear();
    Ticks(7);
    EXPECT_TRUE(Node(2)->Of(LUI_EVT_MENU_TIMEOUT).empty());
    m_pFrame->SetTimeout(LUI_TO_REPLY, 100);
    (void)Request(0);
    Ticks(10);
    EXPECT_EQ(1u, Node(2)->Of(LUI_EVT_MENU_TIMEOUT).size());
    EXPECT_EQ(0u, m_pFrame->PendingCount());
}

TEST_F(LuiFrameTest, TheRunningScreenComesBackAfter300TicksAndTheUserLevelDrops)
{
    Start();
    Enter(3);
    m_pFrame->SetUserLevel(1);
    Ticks(299);
    EXPECT_EQ(Node(3), m_pFrame->GetCurrentMenu());
    EXPECT_EQ(1, m_pFrame->GetUserLevel());
    Ticks(1);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "the root's first child";
    EXPECT_EQ(0, m_pFrame->GetUserLevel()) << "the password's level ends with the return";
    Node(1)->seen.clear();
    Ticks(300);
    EXPECT_EQ(1u, Node(1)->Of(LUI_EVT_LEAVE).size()) << "left and entered again while shown";
    EXPECT_EQ(1u, Node(1)->Of(LUI_EVT_ENTER).size());
}

TEST_F(LuiFrameTest, BackgroundPeriodAndTicks)
{
    Start();
    Background()->seen.clear();
    Ticks(300);
    EXPECT_EQ(300u, Background()->Of(LUI_EVT_TICK).size());
    EXPECT_EQ(1u, Background()->Of(LUI_EVT_BACK_PERIOD).size());
    m_pFrame->HandleEvents(LUI_BIT_FAST);
    EXPECT_EQ(1u, Background()->Of(LUI_EVT_BACK_FAST).size());
    m_pFrame->SetTimeout(LUI_TO_PERIOD, 0);
    Ticks(400);
    EXPECT_EQ(1u, Background()->Of(LUI_EVT_BACK_PERIOD).size()) << "0 switches it off";
}

std::string Kicked(u16 u16Module)
{
    std::string p = std::string(1, '\5') + "admin";
    p += static_cast<char>(u16Module & 0xFF);
    p += static_cast<char>(u16Module >> 8);
    p += std::string(2, '\0');
    return p;
}

/* A message of the frame's own by its sender. */
struct OwnCase {
    const char *pszName;
    u16 u16From;
    u16 u16Type;
    std::string payload;
    u8 u8LevelBefore;
    u8 u8DebugAfter;
    u8 u8LevelAfter;
};

TEST_F(LuiFrameTest, OwnMessagesBySender)
{
    const OwnCase cases[] = {
        {"debug key mode from the factory-test server", IVRA_MODULE_ATE, IVRA_MSG_DEBUG_KEY_MODE, "\1", 0, 1, 0},
        {"debug key mode from anyone else is dropped", IVRA_MODULE_WEB, IVRA_MSG_DEBUG_KEY_MODE, "\1", 0, 0, 0},
        {"debug key mode without payload", IVRA_MODULE_ATE, IVRA_MSG_DEBUG_KEY_MODE, "", 0, 0, 0},
        {"logged out by another access", IVRA_MODULE_USER, IVRA_MSG_USR_KICKED_OUT, Kicked(21), 1, 0, 0},
        {"the LCD's own login is no logout", IVRA_MODULE_USER, IVRA_MSG_USR_KICKED_OUT, Kicked(20), 1, 0, 1},
        {"a cut logout changes nothing", IVRA_MODULE_USER, IVRA_MSG_USR_KICKED_OUT, Kicked(21).substr(0, 7), 1, 0, 1},
    };
    ASSERT_TRUE(zevtest::OpenRunLog(1, 0x400000));
    for (const OwnCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        Start();
        Enter(3);
        m_pFrame->SetUserLevel(c.u8LevelBefore);
        Deliver(c.u16From, c.u16Type, 5, c.payload);
        EXPECT_EQ(c.u8DebugAfter, m_pFrame->IsDebugKeyMode());
        EXPECT_EQ(c.u8LevelAfter, m_pFrame->GetUserLevel());
        EXPECT_EQ((c.u8LevelAfter == c.u8LevelBefore) ? Node(3) : Node(1), m_pFrame->GetCurrentMenu());
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
    }
    EXPECT_NE(std::string::npos, zevtest::RunLog().find("debug key msg 0x901 from module 21 dropped"));
}

TEST_F(LuiFrameTest, InjectedKeysComeOnlyFromTheFactoryTestServerAndOnlyOnce)
{
    Start();
    const std::string key = std::string("\4\1\0\0\0", 5);
    Deliver(IVRA_MODULE_ATE, IVRA_MSG_DEBUG_KEY_MODE, 1, "\1");
    Node(0)->seen.clear();
    Deliver(IVRA_MODULE_WEB, IVRA_MSG_DEBUG_KEY, 2, key);
    Scans(0, 3);
    EXPECT_TRUE(Node(0)->Of(LUI_EVT_KEY).empty()) << "from module 21: dropped";
    Deliver(IVRA_MODULE_ATE, IVRA_MSG_DEBUG_KEY, 3, key);
    Dev().i32Key = 8;   /* the driver is not read in debug key mode */
    Scans(8, 5);
    ASSERT_EQ(1u, Node(0)->Of(LUI_EVT_KEY).size());
    EXPECT_EQ(4, Node(0)->Of(LUI_EVT_KEY)[0].u8Key);
    EXPECT_EQ(1u, Node(0)->Of(LUI_EVT_KEY)[0].u32Hold);
}

TEST_F(LuiFrameTest, ATreeWithoutBackgroundFailsTheStartWith0x2206)
{
    static const LuiMenuTreeRow kTree[] = {
        {-1, 0, nullptr, CRecorder::Create, nullptr},
        {0, 0, nullptr, CRecorder::Create, nullptr},
    };
    m_pFrame->SetTreeForTest(kTree, 2);
    EXPECT_EQ(LUI_ERR_NO_BACKGROUND, m_pFrame->TaskInit());
}

CIvraMenuBase *NoMenu(const void *) { return nullptr; }

/* A tree table and what building it gives. */
struct BuildCase {
    const char *pszName;
    std::vector<LuiMenuTreeRow> rows;
    bool bTable;
    u16 u16Result;
    std::vector<s16> built;   /* node indexes of the tree, depth first */
    bool bBackground;
    u16 u16BuildIndex;        /* the row being built when it ended */
};

void Walk(const CIvraMenuBase *p, std::vector<s16> *pOut)
{
    for (; p != nullptr; p = p->GetNext()) {
        pOut->push_back(p->GetNodeIndex());
        Walk(p->GetFirstChild(), pOut);
    }
}

TEST_F(LuiFrameTest, TreeBuildResults)
{
    const LuiMenuTreeRow root = {-1, 0, nullptr, CRecorder::Create, nullptr};
    const LuiMenuTreeRow back = root;
    const LuiMenuTreeRow noRoot = {-1, 0, nullptr, NoMenu, nullptr};
    auto child = [](s16 s16Parent) { return LuiMenuTreeRow{s16Parent, 0, nullptr, CRecorder::Create, nullptr}; };
    auto broken = [](s16 s16Parent) { return LuiMenuTreeRow{s16Parent, 0, nullptr, NoMenu, nullptr}; };
    const BuildCase cases[] = {
        {"no table", {}, false, LUI_ERR_ROW, {}, false, 0},
        {"no rows", {}, true, LUI_ERR_ROW, {}, false, 0},
        {"children in table order, after other subtrees", {root, child(0), child(0), child(1), child(2), child(1), back},
         true, 0, {0, 1, 3, 5, 2, 4}, true, 4},
        {"a parent that names no row leaves its row unbuilt", {root, child(0), child(9), back}, true, 0, {0, 1}, true, 1},
        {"a child whose factory gives no menu ends the build", {root, child(0), broken(1), child(0), back}, true,
         LUI_ERR_NO_MENU, {0, 1}, true, 2},
        {"a root that gives no menu", {noRoot, child(0), back}, true, LUI_ERR_NO_MENU, {}, true, 0},
        {"a background that gives no menu", {root, child(0), noRoot}, true, LUI_ERR_NO_MENU, {}, false, 2},
        {"the last row with a parent is no background", {root, child(0), child(1)}, true, 0, {0, 1, 2}, false, 2},
        {"one row: the background only", {back}, true, 0, {}, true, 0},
        {"a row 0 with a parent: no tree", {child(1), child(0), back}, true, 0, {}, true, 2},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        m_pFrame->SetTreeForTest(c.bTable ? c.rows.data() : nullptr, static_cast<u16>(c.rows.size()));
        EXPECT_EQ(c.u16Result, m_pFrame->BuildMenuTree());
        std::vector<s16> built;
        Walk(m_pFrame->GetRootMenu(), &built);
        EXPECT_EQ(c.built, built) << "the nodes built so far stay";
        EXPECT_EQ(c.bBackground, m_pFrame->GetBackgroundMenu() != nullptr);
        if (m_pFrame->GetBackgroundMenu() != nullptr) {
            EXPECT_EQ(-1, m_pFrame->GetBackgroundMenu()->GetNodeIndex()) << "outside the tree";
            EXPECT_EQ(nullptr, m_pFrame->GetBackgroundMenu()->GetParent());
        }
        EXPECT_EQ(c.u16BuildIndex, m_pFrame->GetBuildIndex());
        m_pFrame->ResetForTest();
        m_pFrame->SetTaskIdForTest(m_u32Idle);
    }
    /* a row beyond the table */
    m_pFrame->SetTreeForTest(luitest::SmallTree(), luitest::kSmallTreeRows);
    EXPECT_EQ(LUI_ERR_ROW, m_pFrame->BuildMenuNode(luitest::kSmallTreeRows, nullptr));
    EXPECT_EQ(nullptr, m_pFrame->GetRootMenu());
}

TEST_F(LuiFrameTest, TitlesNeedATableNoLongerThanTheTree)
{
    static const char *const kTexts[LUI_LANGUAGES] = {"Two", "Zwei", "2", "2", "2", "2", "2", "2", "2"};
    static const LuiTextRow kTitles[] = {{2, kTexts}};
    static const LuiLanguageRow kLanguages[LUI_LANGUAGES] = {};
    ASSERT_EQ(0u, CLuiDisplay::GetInstance()->SetLanguageList(LUI_LANGUAGES, kLanguages));
    Start();
    EXPECT_EQ(1u, m_pFrame->SetTitleTable(kTitles, 6, LUI_LANGUAGES)) << "more rows than the tree";
    EXPECT_EQ(1u, m_pFrame->SetTitleTable(kTitles, 1, 8)) << "another language count";
    EXPECT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 1, LUI_LANGUAGES));
    EXPECT_STREQ("Two", Node(2)->GetTitle());
    EXPECT_EQ(nullptr, Node(3)->GetTitle());
    (void)CLuiDisplay::GetInstance()->SetLanguage(1);
    EXPECT_STREQ("Zwei", m_pFrame->GetMenuTitle(2));
}

/* A first screen that draws its title when entered, as the language wizard does. */
class CTitledAtEnter : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *) { return new CTitledAtEnter; }
    u16 OnEvent(u8 u8Event, void *, CIvraMenuBase **) override
    {
        if (u8Event == LUI_EVT_ENTER) {
            const char *pszTitle = GetTitle();
            s_title = (pszTitle != nullptr) ? pszTitle : "(none)";
        }
        return 0;
    }
    inline static std::string s_title;
};

/* The start-up gives the title table just after Init, while the task may already start: held for it,
 * the first screen is entered with its title (entered at once, it had none). */
TEST_F(LuiFrameTest, AFirstScreenHeldForTheTitlesIsEnteredWithItsTitle)
{
    static const char *const kTexts[LUI_LANGUAGES] = {"Language", "Sprache", "L", "L", "L", "L", "L", "L", "L"};
    static const LuiTextRow kTitles[] = {{0, kTexts}};
    static const LuiLanguageRow kLanguages[LUI_LANGUAGES] = {};
    static const LuiMenuTreeRow kTree[] = {
        {-1, 0, nullptr, CTitledAtEnter::Create, nullptr},
        {0, 0, nullptr, CRecorder::Create, nullptr},
        {-1, 0, nullptr, CRecorder::Create, nullptr},
    };
    ASSERT_EQ(0u, CLuiDisplay::GetInstance()->SetLanguageList(LUI_LANGUAGES, kLanguages));
    CTitledAtEnter::s_title.clear();
    m_pFrame->SetTreeForTest(kTree, 3);
    m_pFrame->HoldFirstScreenForTitles();
    u16 u16Init = 0xFFFF;
    std::thread task([&] { u16Init = m_pFrame->TaskInit(); });
    /* by now a task not held would have entered its first screen */
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 1, LUI_LANGUAGES));
    task.join();
    EXPECT_EQ(0u, u16Init);
    EXPECT_EQ("Language", CTitledAtEnter::s_title);
}

}  // namespace

namespace {

/* A 513 reply {0; equipment 7; 1; {signal 3; length; value}}. */
MsgHead *SigReply(u16 u16ValueLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 0, static_cast<u16>(10u + u16ValueLen));
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u8 au8Head[] = {0, 0, 7, 0, 1, 0, 3, 0, static_cast<u8>(u16ValueLen & 0xFF), static_cast<u8>(u16ValueLen >> 8)};
    memcpy(pu8, au8Head, sizeof(au8Head));
    memset(pu8 + sizeof(au8Head), 0x5A, u16ValueLen);
    return pstMsg;
}

TEST_F(LuiFrameTest, SigReplyValueNeverRunsPastTheOutput)
{
    struct Case {
        u16 u16Len;
        u16 u16Ret;
    };
    /* a value longer than the output is refused with 1 */
    for (const Case &c : {Case{4, 0}, Case{LUI_SIG_VALUE_MAX, 0}, Case{LUI_SIG_VALUE_MAX + 1, 1}, Case{300, 1}}) {
        SCOPED_TRACE(c.u16Len);
        MsgHead *pstMsg = SigReply(c.u16Len);
        ASSERT_NE(nullptr, pstMsg);
        u8 au8Out[LUI_SIG_VALUE_MAX + 1] = {};
        EXPECT_EQ(c.u16Ret, LUI_ParseSigQueryReply(pstMsg, 7, 3, au8Out, LUI_SIG_VALUE_MAX));
        EXPECT_EQ(0, au8Out[LUI_SIG_VALUE_MAX]) << "nothing written past the output";
        EXPECT_EQ(c.u16Ret == 0 ? 0x5A : 0, au8Out[0]);
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace
