/*
 * The three menu bases in the frame driven by the test: the list's cursor
 * and window on screens of 3 and 4 lines, the child list's keys that stop at
 * both ends, the password gates of the list and of the set-parameter base,
 * the sampled-value life cycle on the frame's ticks, and the hook every
 * event reaches in each state of the list and the set-parameter base.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lui_test_support.h"

namespace {

using luitest::CRecorder;

/* The hooks a test menu was called in, in order. */
using Calls = std::vector<std::string>;

/* What a test menu's password gate gets: a password menu or none. */
struct Gate {
    bool bOffersPassword = true;
    std::unique_ptr<CRecorder> pPassword{new CRecorder};
    CIvraMenuBase *Offer() { return bOffersPassword ? pPassword.get() : nullptr; }
};

class CTestNormal : public CIvraBaseMenuNormal {
public:
    CTestNormal() : CIvraBaseMenuNormal(1, LUI_ALIGN_LEFT, 2) {}
    static CIvraMenuBase *Create(const void *) { return new CTestNormal; }
    CIvraMenuBase *CreatePasswordMenu() override
    {
        calls.push_back("CreatePasswordMenu");
        return gate.Offer();
    }
    void Show() override
    {
        calls.push_back("Show");
        m_pFocusChild = m_pFirstChild;
        SetWindow(0, 0);
        m_u8State = 2;
    }
    void OnLeave() override
    {
        calls.push_back("OnLeave");
        m_u8State = 0;
    }
    void OnEnterKey(const LuiKeyEvent *) override { calls.push_back("OnEnterKey"); }
    void OnReply(void *) override { calls.push_back("OnReply"); }
    void OnReplyTimeout() override { calls.push_back("OnReplyTimeout"); }
    void OnReturn() override { calls.push_back("OnReturn"); }
    void OnMenuTimeout() override { calls.push_back("OnMenuTimeout"); }
    void Redraw() override { calls.push_back("Redraw"); }
    Calls calls;
    Gate gate;
};

class CTestSample : public CIvraBaseMenuSample {
public:
    static CIvraMenuBase *Create(const void *) { return new CTestSample; }
    void SendQuery() override
    {
        calls.push_back("SendQuery");
        Ask();
    }
    void OnLeave() override { calls.push_back("OnLeave"); }
    void OnKeyUp(const LuiKeyEvent *) override { calls.push_back("OnKeyUp"); }
    void OnKeyDown(const LuiKeyEvent *) override { calls.push_back("OnKeyDown"); }
    void OnEnterKey(const LuiKeyEvent *) override { calls.push_back("OnEnterKey"); }
    void OnTick() override { calls.push_back("OnTick"); }
    void OnReplyTimeout() override { calls.push_back("OnReplyTimeout"); }
    void OnReply(void *) override
    {
        calls.push_back("OnReply");
        if (bShowsReplies) {
            m_u8State = 2;
        }
    }
    void OnRefresh() override
    {
        calls.push_back("OnRefresh");
        Ask();
    }
    size_t Count(const std::string &call) const
    {
        size_t n = 0;
        for (const std::string &c : calls) {
            n += (c == call) ? 1 : 0;
        }
        return n;
    }
    Calls calls;
    bool bShowsReplies = true;

private:
    static void Ask()
    {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_EQ_QUERY_SIG, 0);
        if (pstMsg != nullptr && pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_CURRENT) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
};

class CTestSetSig : public CIvraBaseMenuSetSig {
public:
    static CIvraMenuBase *Create(const void *) { return new CTestSetSig; }
    CIvraMenuBase *CreatePasswordMenu() override
    {
        calls.push_back("CreatePasswordMenu");
        return gate.Offer();
    }
#define LUI_TEST_HOOK(name) \
    void name(void *, CIvraMenuBase **) override { calls.push_back(#name); }
    LUI_TEST_HOOK(Show)
    LUI_TEST_HOOK(OnLeave)
    LUI_TEST_HOOK(OnQueryTimeout)
    LUI_TEST_HOOK(OnQueryReply)
    LUI_TEST_HOOK(OnEnterKeyState4)
    LUI_TEST_HOOK(OnEscapeState4)
    LUI_TEST_HOOK(OnKeyUpState4)
    LUI_TEST_HOOK(OnKeyDownState4)
    LUI_TEST_HOOK(OnKeyUpState3)
    LUI_TEST_HOOK(OnKeyDownState3)
    LUI_TEST_HOOK(OnEnterKeyState3)
    LUI_TEST_HOOK(OnSetTimeout)
    LUI_TEST_HOOK(OnSetReply)
    LUI_TEST_HOOK(OnTickState3)
    LUI_TEST_HOOK(OnMenuTimeoutState3)
#undef LUI_TEST_HOOK
    Calls calls;
    Gate gate;
};

/* root 0; the list 1 with the five children 2..6; the sampled values 7; the set-parameter screen 8; background 9. */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CRecorder::Create, nullptr},  {0, 0, nullptr, CTestNormal::Create, nullptr},
    {1, 0, nullptr, CRecorder::Create, nullptr},   {1, 0, nullptr, CRecorder::Create, nullptr},
    {1, 0, nullptr, CRecorder::Create, nullptr},   {1, 0, nullptr, CRecorder::Create, nullptr},
    {1, 0, nullptr, CRecorder::Create, nullptr},   {0, 0, nullptr, CTestSample::Create, nullptr},
    {0, 0, nullptr, CTestSetSig::Create, nullptr}, {-1, 0, nullptr, CRecorder::Create, nullptr},
};
constexpr u16 kRows = sizeof(kTree) / sizeof(kTree[0]);

const LuiLanguageRow kEnglishOnly[] = {{0, 1, LUI_FONT_6X12}};

class LuiMenuBaseTest : public luitest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, pDisplay);
        ASSERT_EQ(0u, pDisplay->Init());   /* the 128 x 48 panel of the hook */
        ASSERT_EQ(0u, pDisplay->SetLanguageList(1, kEnglishOnly));
        Start(kTree, kRows);
    }
    CTestNormal *List() const { return static_cast<CTestNormal *>(Find(m_pFrame->GetRootMenu(), 1)); }
    CTestSample *Sample() const { return static_cast<CTestSample *>(Find(m_pFrame->GetRootMenu(), 7)); }
    CTestSetSig *SetSig() const { return static_cast<CTestSetSig *>(Find(m_pFrame->GetRootMenu(), 8)); }
    void EnterMenu(CIvraMenuBase *pMenu)
    {
        m_pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
    /* One event straight to a menu, as the frame gives it. */
    void Give(CIvraMenuBase *pMenu, u8 u8Event, u8 u8Key = 0)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        MsgHead stMsg = {};
        void *pParam = nullptr;
        if (u8Event == LUI_EVT_KEY) {
            pParam = &stKey;
        } else if (u8Event == LUI_EVT_REPLY) {
            pParam = &stMsg;
        }
        CIvraMenuBase *pSlot = pMenu;
        (void)pMenu->OnEvent(u8Event, pParam, &pSlot);
    }
};

/* ---- cursor and window ---- */

struct CursorCase {
    const char *pszName;
    u8 u8LineGap;   /* 4: 3 lines of 16 pixels (2 item rows); 0: 4 lines of 12 (3 item rows) */
    u16 u16Items;
    u8 u8Top, u8Cursor;
    bool bDown;
    u8 u8Wrap;
    u8 u8TopAfter, u8CursorAfter;
};

TEST_F(LuiMenuBaseTest, CursorAndWindow)
{
    const CursorCase cases[] = {
        {"down inside the window", 4, 5, 0, 0, true, 0, 0, 1},
        {"down from the last row shown scrolls the window", 4, 5, 0, 1, true, 0, 1, 2},
        {"down at the last item without wrap stays", 4, 5, 3, 4, true, 0, 3, 4},
        {"down at the last item with wrap goes to the top", 4, 5, 3, 4, true, 1, 0, 0},
        {"up inside the window", 4, 5, 1, 2, false, 0, 1, 1},
        {"up at the window's top scrolls it", 4, 5, 2, 2, false, 0, 1, 1},
        {"up at the first item without wrap stays", 4, 7, 0, 0, false, 0, 0, 0},
        {"up at the first item with wrap goes to the last page", 4, 7, 0, 0, false, 1, 5, 6},
        {"up with wrap on a list that fits one page", 4, 2, 0, 0, false, 1, 0, 1},
        {"up with wrap on one item", 4, 1, 0, 0, false, 1, 0, 0},
        {"no items: nothing moves", 4, 0, 0, 0, false, 1, 0, 0},
        {"no items: nothing moves down either", 4, 0, 0, 0, true, 1, 0, 0},
        {"four lines: the last page of 7 starts at 4", 0, 7, 0, 0, false, 1, 4, 6},
        {"four lines: down inside a window of three", 0, 7, 0, 1, true, 0, 0, 2},
        {"four lines: down from its last row scrolls", 0, 7, 0, 2, true, 0, 1, 3},
    };
    CTestNormal *pList = List();
    for (const CursorCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0u, CLuiDisplay::GetInstance()->SetLineGap(c.u8LineGap));
        pList->SetWindow(c.u8Top, c.u8Cursor);
        if (c.bDown) {
            pList->MoveCursorDown(c.u16Items, c.u8Wrap);
        } else {
            pList->MoveCursorUp(c.u16Items, c.u8Wrap);
        }
        EXPECT_EQ(c.u8TopAfter, pList->GetWindowTop());
        EXPECT_EQ(c.u8CursorAfter, pList->GetCursor());
    }
}

TEST_F(LuiMenuBaseTest, LastVisibleRow)
{
    struct Case {
        u8 u8LineGap;
        u16 u16Items;
        u8 u8Top;
        u16 u16Last;
    };
    const Case cases[] = {{4, 5, 0, 1}, {4, 5, 1, 2}, {4, 5, 4, 4}, {4, 1, 0, 0}, {0, 7, 0, 2}, {0, 7, 5, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.u16Items << " items from " << static_cast<int>(c.u8Top));
        ASSERT_EQ(0u, CLuiDisplay::GetInstance()->SetLineGap(c.u8LineGap));
        List()->SetWindow(c.u8Top, c.u8Top);
        EXPECT_EQ(c.u16Last, List()->LastVisibleRow(c.u16Items));
    }
}

TEST_F(LuiMenuBaseTest, TheChildListStopsAtBothEnds)
{
    CTestNormal *pList = List();
    EnterMenu(pList);
    ASSERT_EQ(2, pList->GetState());
    ASSERT_EQ(Node(2), pList->GetFocusChild());
    pList->calls.clear();
    Give(pList, LUI_EVT_KEY, LUI_KEY_UP);
    EXPECT_EQ(Node(2), pList->GetFocusChild()) << "no child before the first";
    EXPECT_EQ(0, pList->GetCursor());
    EXPECT_TRUE(pList->calls.empty()) << "nothing drawn again";
    for (u16 u16Row = 3; u16Row <= 6; ++u16Row) {
        Give(pList, LUI_EVT_KEY, LUI_KEY_DOWN);
        EXPECT_EQ(Node(u16Row), pList->GetFocusChild());
        EXPECT_EQ(u16Row - 2, pList->GetCursor());
    }
    EXPECT_EQ(3, pList->GetWindowTop()) << "the window follows the cursor on 2 item rows";
    EXPECT_EQ(Calls(4, "Redraw"), pList->calls);
    Give(pList, LUI_EVT_KEY, LUI_KEY_DOWN);
    EXPECT_EQ(Node(6), pList->GetFocusChild()) << "no wrap in a child list";
    EXPECT_EQ(4, pList->GetCursor());
    EXPECT_EQ(4u, pList->calls.size());
    Give(pList, LUI_EVT_KEY, LUI_KEY_UP);
    EXPECT_EQ(Node(5), pList->GetFocusChild());
    EXPECT_EQ(3, pList->GetCursor());
    EXPECT_EQ(3, pList->GetWindowTop());
}

/* ---- password gates ---- */

struct GateCase {
    const char *pszName;
    u8 u8Access;
    u8 u8Level;             /* logged in before entering */
    bool bOffersPassword;
    u8 u8LevelAfterLogin;   /* when the password menu returns */
    Calls calls;            /* of the menu, until it settled */
    bool bLeftToParent;     /* the root is current at the end */
};

TEST_F(LuiMenuBaseTest, ListPasswordGate)
{
    const GateCase cases[] = {
        {"no access level: shown at once", 0, 0, true, 0, {"Show"}, false},
        {"a level the user has: shown at once", 1, 2, true, 2, {"Show"}, false},
        {"no password menu: nothing happens", 1, 0, false, 0, {"CreatePasswordMenu"}, false},
        {"a login that reached the level: shown", 1, 0, true, 1, {"CreatePasswordMenu", "Show"}, false},
        {"a login that did not: back to the parent", 2, 0, true, 1, {"CreatePasswordMenu"}, true},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        CTestNormal *pList = List();
        pList->calls.clear();
        pList->SetState(0);
        pList->SetAccessLevel(c.u8Access);
        pList->gate.bOffersPassword = c.bOffersPassword;
        m_pFrame->SetUserLevel(c.u8Level);
        EnterMenu(m_pFrame->GetRootMenu());
        EnterMenu(pList);
        if (c.u8Access > c.u8Level && c.bOffersPassword) {
            CRecorder *pPassword = pList->gate.pPassword.get();
            EXPECT_EQ(pPassword, m_pFrame->GetCurrentMenu()) << "the password menu is shown";
            EXPECT_EQ(pList, pPassword->GetParent()) << "as the list's child";
            EXPECT_EQ(1, pList->GetState());
            m_pFrame->SetUserLevel(c.u8LevelAfterLogin);
            EnterMenu(pList);   /* the password menu returns to its parent */
        }
        EXPECT_EQ(c.calls, pList->calls);
        if (c.bLeftToParent) {
            EXPECT_EQ(0, pList->GetState());
            EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu());
        } else if (c.bOffersPassword) {
            EXPECT_EQ(2, pList->GetState()) << "shown";
            EXPECT_EQ(pList, m_pFrame->GetCurrentMenu());
        } else {
            EXPECT_EQ(0, pList->GetState()) << "nothing drawn, still idle";
        }
    }
}

TEST_F(LuiMenuBaseTest, SetParameterPasswordGate)
{
    const GateCase cases[] = {
        {"no access level: shown at once", 0, 0, true, 0, {"Show"}, false},
        {"a level the user has: shown at once", 1, 1, true, 1, {"Show"}, false},
        {"no password menu: nothing happens", 1, 0, false, 0, {"CreatePasswordMenu"}, false},
        {"a login that reached the level: shown", 1, 0, true, 1, {"CreatePasswordMenu", "Show"}, false},
        {"a login that did not: left, back to the parent", 1, 0, true, 0, {"CreatePasswordMenu", "OnLeave"}, true},
    };
    for (const GateCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        CTestSetSig *pSet = SetSig();
        pSet->calls.clear();
        pSet->SetState(0);
        pSet->SetAccessLevel(c.u8Access);
        pSet->gate.bOffersPassword = c.bOffersPassword;
        m_pFrame->SetUserLevel(c.u8Level);
        EnterMenu(m_pFrame->GetRootMenu());
        EnterMenu(pSet);
        const bool bPassword = c.u8Access > c.u8Level && c.bOffersPassword;
        if (bPassword) {
            EXPECT_EQ(pSet->gate.pPassword.get(), m_pFrame->GetCurrentMenu());
            EXPECT_EQ(pSet, pSet->gate.pPassword->GetParent());
            EXPECT_EQ(1, pSet->GetState());
            m_pFrame->SetUserLevel(c.u8LevelAfterLogin);
            EnterMenu(pSet);
        }
        EXPECT_EQ(c.calls, pSet->calls);
        /* the base sets only 1 (password menu entered) and 0 (password still missing) */
        EXPECT_EQ((bPassword && !c.bLeftToParent) ? 1 : 0, pSet->GetState());
        EXPECT_EQ(c.bLeftToParent ? m_pFrame->GetRootMenu() : static_cast<CIvraMenuBase *>(pSet),
                  m_pFrame->GetCurrentMenu());
    }
}

TEST_F(LuiMenuBaseTest, AFailedLoginWithoutParentEntersNothing)
{
    CTestSetSig *pSet = SetSig();
    pSet->SetAccessLevel(1);
    EnterMenu(pSet);
    pSet->SetParent(nullptr);
    EnterMenu(pSet);
    EXPECT_EQ((Calls{"CreatePasswordMenu", "OnLeave"}), pSet->calls);
    EXPECT_EQ(pSet, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(0, pSet->GetState());
    pSet->SetParent(m_pFrame->GetRootMenu());
}

/* ---- the hook each event reaches, by state ---- */

struct HookCase {
    u8 u8State;
    u8 u8Event;
    u8 u8Key;
    Calls calls;
    u8 u8StateAfter;
};

TEST_F(LuiMenuBaseTest, SetParameterEventsByState)
{
    const HookCase cases[] = {
        {0, LUI_EVT_ENTER, 0, {"Show"}, 0},
        {0, LUI_EVT_KEY, LUI_KEY_ESC, {}, 0},
        {0, LUI_EVT_REPLY, 0, {}, 0},
        {0, LUI_EVT_LEAVE, 0, {}, 0},
        {1, LUI_EVT_ENTER, 0, {"Show"}, 1},
        {1, LUI_EVT_LEAVE, 0, {"OnLeave"}, 1},
        {1, LUI_EVT_KEY, LUI_KEY_ESC, {}, 1},
        {2, LUI_EVT_KEY, LUI_KEY_UP, {}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_DOWN, {}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_ENTER, {}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 2},
        {2, LUI_EVT_REPLY, 0, {"OnQueryReply"}, 2},
        {2, LUI_EVT_REPLY_TIMEOUT, 0, {"OnQueryTimeout"}, 2},
        {2, LUI_EVT_LEAVE, 0, {"OnLeave"}, 2},
        {2, LUI_EVT_ENTER, 0, {}, 2},
        {2, LUI_EVT_MENU_TIMEOUT, 0, {}, 2},
        {3, LUI_EVT_KEY, LUI_KEY_UP, {"OnKeyUpState3"}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_DOWN, {"OnKeyDownState3"}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_ENTER, {"OnEnterKeyState3"}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_UP | LUI_KEY_ENTER, {}, 3},
        {3, LUI_EVT_MENU_TIMEOUT, 0, {"OnMenuTimeoutState3"}, 3},
        {3, LUI_EVT_TICK, 0, {"OnTickState3"}, 3},
        {3, LUI_EVT_LEAVE, 0, {"OnLeave"}, 3},
        {3, LUI_EVT_REPLY, 0, {}, 3},
        {3, LUI_EVT_ENTER, 0, {}, 3},
        {4, LUI_EVT_KEY, LUI_KEY_UP, {"OnKeyUpState4"}, 4},
        {4, LUI_EVT_KEY, LUI_KEY_DOWN, {"OnKeyDownState4"}, 4},
        {4, LUI_EVT_KEY, LUI_KEY_ENTER, {"OnEnterKeyState4"}, 4},
        {4, LUI_EVT_KEY, LUI_KEY_ESC, {"OnEscapeState4"}, 4},
        {4, LUI_EVT_LEAVE, 0, {"OnLeave"}, 4},
        {4, LUI_EVT_TICK, 0, {}, 4},
        {4, LUI_EVT_MENU_TIMEOUT, 0, {}, 4},
        {4, LUI_EVT_REPLY, 0, {}, 4},
        {5, LUI_EVT_REPLY_TIMEOUT, 0, {"OnSetTimeout"}, 5},
        {5, LUI_EVT_REPLY, 0, {"OnSetReply"}, 5},
        {5, LUI_EVT_LEAVE, 0, {"OnLeave"}, 5},
        {5, LUI_EVT_KEY, LUI_KEY_ESC, {}, 5},
        {5, LUI_EVT_KEY, LUI_KEY_ENTER, {}, 5},
        {5, LUI_EVT_ENTER, 0, {}, 5},
        {6, LUI_EVT_ENTER, 0, {}, 6},
    };
    CTestSetSig *pSet = SetSig();
    for (const HookCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.u8State) << " event "
                                        << static_cast<int>(c.u8Event) << " key " << static_cast<int>(c.u8Key));
        EnterMenu(pSet);
        pSet->calls.clear();
        pSet->SetState(c.u8State);
        Give(pSet, c.u8Event, c.u8Key);
        EXPECT_EQ(c.calls, pSet->calls);
        EXPECT_EQ(c.u8StateAfter, pSet->GetState());
        const bool bEscaped = c.u8Event == LUI_EVT_KEY && c.u8Key == LUI_KEY_ESC && c.calls == Calls{"OnLeave"};
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        EXPECT_EQ(bEscaped ? m_pFrame->GetRootMenu() : static_cast<CIvraMenuBase *>(pSet), m_pFrame->GetCurrentMenu())
            << "escape leaves for the parent";
    }
}

TEST_F(LuiMenuBaseTest, ListEventsByState)
{
    const HookCase cases[] = {
        {0, LUI_EVT_ENTER, 0, {"Show"}, 2},
        {0, LUI_EVT_KEY, LUI_KEY_DOWN, {}, 0},
        {0, LUI_EVT_LEAVE, 0, {"OnLeave"}, 0},
        {2, LUI_EVT_KEY, LUI_KEY_ENTER, {"OnEnterKey"}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_DOWN, {"Redraw"}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 0},
        {2, LUI_EVT_KEY, LUI_KEY_DOWN | LUI_KEY_ENTER, {}, 2},
        {2, LUI_EVT_MENU_TIMEOUT, 0, {"OnMenuTimeout"}, 2},
        {2, LUI_EVT_REPLY, 0, {}, 2},
        {2, LUI_EVT_LEAVE, 0, {"OnLeave"}, 0},
        {3, LUI_EVT_REPLY, 0, {"OnReply"}, 3},
        {3, LUI_EVT_REPLY_TIMEOUT, 0, {"OnReplyTimeout"}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 0},
        {3, LUI_EVT_KEY, LUI_KEY_UP, {}, 3},
        {3, LUI_EVT_KEY, LUI_KEY_ENTER, {}, 3},
        {3, LUI_EVT_MENU_TIMEOUT, 0, {}, 3},
        {4, LUI_EVT_ENTER, 0, {"OnReturn"}, 4},
        {4, LUI_EVT_KEY, LUI_KEY_ESC, {}, 4},
        {4, LUI_EVT_REPLY, 0, {}, 4},
    };
    CTestNormal *pList = List();
    for (const HookCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.u8State) << " event "
                                        << static_cast<int>(c.u8Event) << " key " << static_cast<int>(c.u8Key));
        EnterMenu(pList);
        pList->calls.clear();
        pList->SetState(c.u8State);
        Give(pList, c.u8Event, c.u8Key);
        EXPECT_EQ(c.calls, pList->calls);
        EXPECT_EQ(c.u8StateAfter, pList->GetState());
        const bool bEscaped = c.u8Event == LUI_EVT_KEY && c.u8Key == LUI_KEY_ESC && c.calls == Calls{"OnLeave"};
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        EXPECT_EQ(bEscaped ? m_pFrame->GetRootMenu() : static_cast<CIvraMenuBase *>(pList), m_pFrame->GetCurrentMenu());
    }
}

/* ---- sampled values on the frame's ticks ---- */

TEST_F(LuiMenuBaseTest, SampleQueriesOnEnteringAndTimesOutOnThe9thTick)
{
    CTestSample *pSample = Sample();
    pSample->bShowsReplies = false;
    EnterMenu(pSample);
    EXPECT_EQ(Calls{"SendQuery"}, pSample->calls);
    EXPECT_EQ(1, pSample->GetState()) << "waiting";
    EXPECT_EQ(10, m_pFrame->GetTimeout(LUI_TO_MENU)) << "re-asked every 2 s";
    Ticks(8);
    EXPECT_EQ(0u, pSample->Count("OnReplyTimeout"));
    Ticks(1);
    EXPECT_EQ(1u, pSample->Count("OnReplyTimeout")) << "1.8 s after the query";
    Ticks(40);
    EXPECT_EQ(1u, pSample->Count("SendQuery")) << "no new query while it stays waiting";
    EXPECT_EQ(0u, pSample->Count("OnRefresh")) << "the menu time-out is ignored while waiting";
    EXPECT_EQ(1, pSample->GetState());
}

TEST_F(LuiMenuBaseTest, SampleRefreshesTenTicksAfterTheLastQuery)
{
    CTestSample *pSample = Sample();
    EnterMenu(pSample);
    Ticks(3);
    const LuiPendingRequest *p = m_pFrame->PendingHead();
    ASSERT_NE(nullptr, p);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, p->u16Sequence);
    EXPECT_EQ((Calls{"SendQuery", "OnReply"}), pSample->calls);
    EXPECT_EQ(2, pSample->GetState()) << "showing";
    Ticks(6);
    EXPECT_EQ(0u, pSample->Count("OnRefresh"));
    EXPECT_EQ(6u, pSample->Count("OnTick")) << "ticks reach it only while it shows";
    Ticks(1);
    EXPECT_EQ(1u, pSample->Count("OnRefresh")) << "10 ticks after the query";
    EXPECT_EQ(1, pSample->GetState()) << "waiting again";
    Ticks(10);
    EXPECT_EQ(1u, pSample->Count("OnReplyTimeout")) << "the refresh's query was not answered";
    EXPECT_EQ(1u, pSample->Count("OnRefresh")) << "waiting: the menu time-out is ignored";
}

TEST_F(LuiMenuBaseTest, SampleEventsByState)
{
    const HookCase cases[] = {
        {0, LUI_EVT_ENTER, 0, {"SendQuery"}, 1},
        {0, LUI_EVT_KEY, LUI_KEY_ESC, {}, 0},
        {0, LUI_EVT_REPLY, 0, {}, 0},
        {1, LUI_EVT_KEY, LUI_KEY_UP, {"OnKeyUp"}, 1},
        {1, LUI_EVT_KEY, LUI_KEY_DOWN, {"OnKeyDown"}, 1},
        {1, LUI_EVT_KEY, LUI_KEY_ENTER, {"OnEnterKey"}, 1},
        {1, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 0},
        {1, LUI_EVT_KEY, LUI_KEY_ENTER | LUI_KEY_ESC, {}, 1},
        {1, LUI_EVT_REPLY, 0, {"OnReply"}, 2},
        {1, LUI_EVT_REPLY_TIMEOUT, 0, {"OnReplyTimeout"}, 1},
        {1, LUI_EVT_MENU_TIMEOUT, 0, {}, 1},
        {1, LUI_EVT_TICK, 0, {}, 1},
        {1, LUI_EVT_LEAVE, 0, {"OnLeave"}, 0},
        {2, LUI_EVT_KEY, LUI_KEY_UP, {"OnKeyUp"}, 2},
        {2, LUI_EVT_KEY, LUI_KEY_ESC, {"OnLeave"}, 0},
        {2, LUI_EVT_MENU_TIMEOUT, 0, {"OnRefresh"}, 1},
        {2, LUI_EVT_TICK, 0, {"OnTick"}, 2},
        {2, LUI_EVT_REPLY, 0, {}, 2},
        {2, LUI_EVT_LEAVE, 0, {"OnLeave"}, 0},
        {3, LUI_EVT_ENTER, 0, {}, 3},
    };
    CTestSample *pSample = Sample();
    for (const HookCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.u8State) << " event "
                                        << static_cast<int>(c.u8Event) << " key " << static_cast<int>(c.u8Key));
        EnterMenu(pSample);
        pSample->calls.clear();
        pSample->SetState(c.u8State);
        Give(pSample, c.u8Event, c.u8Key);
        EXPECT_EQ(c.calls, pSample->calls);
        EXPECT_EQ(c.u8StateAfter, pSample->GetState());
        const bool bEscaped = c.u8Event == LUI_EVT_KEY && c.u8Key == LUI_KEY_ESC && c.calls == Calls{"OnLeave"};
        if (bEscaped) {
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
            EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu()) << "escape enters the parent";
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    }
}

}  // namespace
