/*
 * The dynamic equipment list: the equipment query on Show, on return and
 * every 2 s, one menu per instance in place of its template (titles, limits,
 * kept objects), the conditional branches, the focus signal, the cursor and
 * the failures. The generated menus are small recording menus of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_menu_dynamic.h"
#include "lui_public.h"
#include "lui_test_panel.h"
#include "messages.h"
#include "run_log.h"
#include "sim_control.h"

namespace lui_dynamic_test {

using namespace zevtest::lefields;

constexpr u16 kRectType = 0x8003;
constexpr u16 kBattType = 0x8005;
constexpr u16 kFocusSig = 0x2005;
constexpr const char *kCondition = "EQSI6 1";

/* A generated menu: its equipment; Escape returns to its parent. */
class CEquipMenu : public CIvraMenuBase {
public:
    explicit CEquipMenu(u16 u16EquipId) : m_u16EquipId(u16EquipId) { ++Alive(); }
    ~CEquipMenu() override { --Alive(); }
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **) override
    {
        events.push_back(u8Event);
        if (u8Event == LUI_EVT_KEY && pParam != nullptr &&
            static_cast<const LuiKeyEvent *>(pParam)->u8Key == LUI_KEY_ESC && m_pParent != nullptr) {
            CIvraMenuBase *pParent = m_pParent;
            IvraGetLuiInstance()->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
        }
        return 0;
    }
    static int &Alive()
    {
        static int s_iAlive = 0;
        return s_iAlive;
    }
    u16 m_u16EquipId;
    u16 m_u16Number = 0xFFFF;   /* never given */
    std::vector<u8> events;
};
void NumberEquipMenu(CIvraMenuBase *pMenu, u16 u16Number) { static_cast<CEquipMenu *>(pMenu)->m_u16Number = u16Number; }

/* The number of menus the factory still makes before it fails (-1: no limit). */
int &MenusLeft()
{
    static int s_iLeft = -1;
    return s_iLeft;
}
CIvraMenuBase *MakeEquipMenu(const void *, u16 u16EquipId)
{
    if (MenusLeft() == 0) {
        return nullptr;
    }
    if (MenusLeft() > 0) {
        --MenusLeft();
    }
    return new CEquipMenu(u16EquipId);
}

/* The names the product's hook gives: equipment id 12 only. */
bool &HookNames()
{
    static bool s_bNames = false;
    return s_bNames;
}
u16 NameHook(const EquipNameRequest *pstRequest, char *pszBuf, u32 u32Size)
{
    if (!HookNames() || pstRequest->u16EquipId != 12 || pstRequest->u8Flags != 3) {
        return 1;
    }
    (void)snprintf(pszBuf, u32Size, "Main %u/%u", pstRequest->u16EquipTypeId, pstRequest->u16Number);
    return 0;
}

const LuiSigRef kRectSigs[] = {{0xFFFF, kRectType, 0x1001}};
const LuiSigList kRectList = {1, kRectSigs, 0, 0};
const LuiSigRef kBattSigs[] = {{0xFFFF, kBattType, 0x1001}};
const LuiSigList kBattList = {1, kBattSigs, 0, 0};
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, kFocusSig, &kRectList};
const LuiTemplateItem kBattTemplate = {LUI_TEMPLATE_SET, LUI_NO_FOCUS_SIGNAL, &kBattList};
const LuiConditionalItem kCondItem = {luitest::CRecorder::Create, nullptr, kCondition};

/* root 0, running screen 1, the list 2 with: fixed 3, rectifier template 4, conditional 5, battery
 * template 6; background 7. */
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {1, 0, nullptr, CMenuDynamicNormal::Create, nullptr},
    {2, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {2, 0, nullptr, CMenuByEquipType::Create, &kRectTemplate},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kCondItem},
    {2, 0, nullptr, CMenuByEquipType::Create, &kBattTemplate},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};
constexpr u16 kTreeRows = 8;

const char *const kFixed[LUI_LANGUAGES] = {"Fixed"};
const char *const kRect[LUI_LANGUAGES] = {"Rect"};
const char *const kCond[LUI_LANGUAGES] = {"Cond"};
const char *const kBatt[LUI_LANGUAGES] = {"Batt"};
const char *const kList[LUI_LANGUAGES] = {"List"};
const LuiTextRow kTitles[] = {{2, kList}, {3, kFixed}, {4, kRect}, {5, kCond}, {6, kBatt}};

struct Equip {
    u16 u16Id;
    u16 u16Number;
};
struct Group {
    u16 u16Type;
    std::vector<Equip> equips;
};

/* A 269 answer: {status; selector; groups; per group type, n, n x (id, number, name[20])}. */
std::string EquipInfoAnswer(const std::vector<Group> &groups, u16 u16Status = 0)
{
    std::string s = U16(u16Status) + U16(0) + U16(static_cast<u32>(groups.size()));
    for (const Group &g : groups) {
        s += U16(g.u16Type) + U16(static_cast<u32>(g.equips.size()));
        for (const Equip &e : g.equips) {
            s += U16(e.u16Id) + U16(e.u16Number) + std::string(20, '\0');
        }
    }
    return s;
}
/* A 266 answer of one entry. */
std::string Eval(u16 u16Status, u32 u32Value) { return U16(1) + U16(0) + U16(u16Status) + U16(0) + U32(u32Value); }

const std::vector<Group> kSite = {{kRectType, {{11, 1}, {12, 2}, {13, 3}}}, {kBattType, {{21, 0}}}};

class LuiMenuDynamicTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        MenusLeft() = -1;
        HookNames() = false;
        CEquipMenu::Alive() = 0;
        ASSERT_EQ(0u, CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, MakeEquipMenu));
        ASSERT_EQ(0u, CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SET, MakeEquipMenu));
        ASSERT_EQ(0u, IVRA_SetEquipNameHook(NameHook));
        Start(kTree, kTreeRows);
        ASSERT_EQ(0u, m_pFrame->SetTitleTable(kTitles, 5, 1));
    }
    void TearDown() override
    {
        (void)CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, nullptr);
        (void)CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SET, nullptr);
        (void)CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SAMPLE, nullptr);
        (void)CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SET, nullptr);
        PanelTest::TearDown();
        EXPECT_EQ(0, CEquipMenu::Alive()) << "generated menus left behind";
    }
    CMenuDynamicNormal *List() const { return static_cast<CMenuDynamicNormal *>(Find(m_pFrame->GetRootMenu(), 2)); }
    /* The requests sent to the equipment manager since the last call. */
    static std::vector<zevtest::Reply> Sent() { return zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0); }
    /* The one request of a type among those sent; fails when there is not exactly one. */
    static zevtest::Reply One(const std::vector<zevtest::Reply> &sent, u16 u16Type)
    {
        zevtest::Reply out = {};
        int n = 0;
        for (const auto &r : sent) {
            if (r.type == u16Type) {
                out = r;
                ++n;
            }
        }
        EXPECT_EQ(1, n) << "requests of type " << u16Type;
        return out;
    }
    /* Enters the list and answers its queries with the site and the condition's value. */
    void Browse(const std::vector<Group> &site, u32 u32Condition = 1)
    {
        Enter(2);
        Answer(site, u32Condition);
    }
    void Answer(const std::vector<Group> &site, u32 u32Condition = 1)
    {
        const zevtest::Reply q = One(Sent(), IVRA_MSG_EQ_GET_EQUIP_INFO);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q.seq, EquipInfoAnswer(site));
        const zevtest::Reply e = One(Sent(), IVRA_MSG_EQ_EVAL_EXPR);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Eval(0, u32Condition));
    }
    /* The rows of the list as it titles them. */
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        for (CIvraMenuBase *p = List()->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            const char *psz = List()->GetItemTitle(p);
            out.push_back((psz != nullptr) ? psz : "(null)");
        }
        return out;
    }
    std::vector<CIvraMenuBase *> Children() const
    {
        std::vector<CIvraMenuBase *> out;
        for (CIvraMenuBase *p = List()->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            out.push_back(p);
        }
        return out;
    }
    /* The text of a screen row (0 the title), read from its first character on. */
    static std::string ScreenRow(int iRow) { return luitest::ScreenRowText(iRow); }
    /* A key to the current menu; a menu it enters gets its entry as the task would give it. */
    void Key(u8 u8Key)
    {
        LuiKeyEvent stKey = {u8Key, 1};
        CIvraMenuBase *pBefore = m_pFrame->GetCurrentMenu();
        pBefore->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        if (m_pFrame->GetCurrentMenu() != pBefore) {
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    /* The focus-signal values set, as {equipment id, value}. */
    static std::vector<std::pair<u16, u32>> FocusSets(const std::vector<zevtest::Reply> &sent)
    {
        std::vector<std::pair<u16, u32>> out;
        for (const auto &r : sent) {
            if (r.type != IVRA_MSG_EQ_SET_SIG) {
                continue;
            }
            /* {u16 equipment id; u16 1; u16 signal; u16 length 4; u32 value} */
            EXPECT_EQ(12u, r.payload.size());
            EXPECT_EQ(1u, zevtest::U16At(r.payload, 2));
            EXPECT_EQ(kFocusSig, zevtest::U16At(r.payload, 4));
            EXPECT_EQ(4u, zevtest::U16At(r.payload, 6));
            out.push_back({zevtest::U16At(r.payload, 0), zevtest::U32At(r.payload, 8)});
        }
        return out;
    }
};

TEST_F(LuiMenuDynamicTest, ShowAsksForAllEquipmentAndListsOneMenuPerInstanceInTableOrder)
{
    Enter(2);
    const auto sent = Sent();
    const zevtest::Reply q = One(sent, IVRA_MSG_EQ_GET_EQUIP_INFO);
    EXPECT_EQ(U16(0) + U16(0), q.payload) << "all types, the equipment present";
    EXPECT_EQ((std::vector<std::string>{"Fixed"}), Rows()) << "only the fixed children before the answer";
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q.seq, EquipInfoAnswer(kSite));
    const zevtest::Reply e = One(Sent(), IVRA_MSG_EQ_EVAL_EXPR);
    EXPECT_EQ(U16(1) + U16(0) + U16(7) + std::string(kCondition), e.payload);
    EXPECT_EQ(3, List()->GetState()) << "waits for the conditions";
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, Eval(0, 1));
    EXPECT_EQ(2, List()->GetState());
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Rect2", "Rect3", "Cond", "Batt"}), Rows());
    const auto children = Children();
    ASSERT_EQ(6u, children.size());
    const u16 kIds[] = {11, 12, 13};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kIds[i], static_cast<CEquipMenu *>(children[1 + i])->m_u16EquipId);
        EXPECT_EQ(LUI_NODE_TEMPLATE, children[1 + i]->GetNodeKind());
        EXPECT_EQ(4, children[1 + i]->GetNodeIndex()) << "the template's node index";
        EXPECT_EQ(List(), children[1 + i]->GetParent());
    }
    EXPECT_EQ(21u, static_cast<CEquipMenu *>(children[5])->m_u16EquipId);
    /* the screen: title, then the first rows, the first one under the cursor */
    EXPECT_EQ("List", ScreenRow(0));
    EXPECT_EQ("Fixed", ScreenRow(1));
    EXPECT_EQ("Rect1", ScreenRow(2));
    EXPECT_TRUE(luitest::RowInverted(1));
    EXPECT_FALSE(luitest::RowInverted(2));
}

TEST_F(LuiMenuDynamicTest, TitlesByHookOrNumber)
{
    struct Case {
        const char *pszName;
        std::vector<Group> site;
        bool bHook;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"numbers appended without a blank", kSite, false, {"Fixed", "Rect1", "Rect2", "Rect3", "Cond", "Batt"}},
        {"the hook names what it knows", kSite, true,
         {"Fixed", "Rect1", "Main 32771/2", "Rect3", "Cond", "Batt"}},
        {"a lone instance shows its number", {{kBattType, {{21, 5}}}}, false, {"Fixed", "Cond", "Batt5"}},
        {"several without numbers count from 1", {{kRectType, {{11, 0}, {12, 0}}}}, false,
         {"Fixed", "Rect1", "Rect2", "Cond"}},
        {"equipment id 0 is skipped", {{kRectType, {{0, 1}, {12, 2}}}}, false, {"Fixed", "Rect2", "Cond"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        HookNames() = c.bHook;
        Browse(c.site);
        EXPECT_EQ(c.rows, Rows());
        Key(LUI_KEY_ESC);
        (void)Sent();
    }
}

/* The generated menus show the number of their row after their own title: the start-up's numberer gets it. */
TEST_F(LuiMenuDynamicTest, EveryGeneratedMenuGetsItsDisplayNumber)
{
    ASSERT_EQ(0u, CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SAMPLE, NumberEquipMenu));
    ASSERT_EQ(0u, CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SET, NumberEquipMenu));
    EXPECT_EQ(1u, CMenuByEquipType::SetMenuNumberer(3, NumberEquipMenu)) << "no template kind 3";
    struct Case {
        const char *pszName;
        std::vector<Group> site;
        std::vector<u16> numbers;   /* of the generated rows, in list order */
    };
    const Case cases[] = {
        {"the manager's numbers", kSite, {1, 2, 3, 0}},
        {"a lone instance its own number", {{kBattType, {{21, 5}}}}, {5}},
        {"several without numbers their position", {{kRectType, {{11, 0}, {12, 0}}}}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Browse(c.site);
        std::vector<u16> numbers;
        for (CIvraMenuBase *p : Children()) {
            if (List()->FindGenerated(p) != nullptr) {
                numbers.push_back(static_cast<CEquipMenu *>(p)->m_u16Number);
            }
        }
        EXPECT_EQ(c.numbers, numbers);
        Key(LUI_KEY_ESC);
        (void)Sent();
    }
}

TEST_F(LuiMenuDynamicTest, AtMost64InstancesOfAType)
{
    std::vector<Equip> many;
    for (u16 i = 1; i <= 70; ++i) {
        many.push_back({static_cast<u16>(100 + i), i});
    }
    Browse({{kRectType, many}});
    const auto rows = Rows();
    ASSERT_EQ(1u + 64u + 1u, rows.size());
    EXPECT_EQ("Rect1", rows[1]);
    EXPECT_EQ("Rect64", rows[64]);
    EXPECT_EQ("Cond", rows[65]);
}

TEST_F(LuiMenuDynamicTest, RefreshEveryTenTicksKeepsAnUnchangedSiteAndRebuildsAChangedOne)
{
    Browse(kSite);
    const auto before = Children();
    Ticks(9);
    EXPECT_TRUE(Sent().empty()) << "no query before the 10th tick";
    Ticks(1);
    Answer(kSite);
    EXPECT_EQ(before, Children()) << "the same menu objects";
    Ticks(10);
    /* one rectifier gone: the run is built anew, the screen cleared first */
    Answer({{kRectType, {{11, 1}, {13, 3}}}, {kBattType, {{21, 0}}}});
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Rect3", "Cond", "Batt"}), Rows());
    EXPECT_EQ(3, CEquipMenu::Alive());
    EXPECT_EQ("Rect1", ScreenRow(2));
    /* a type missing from the answer keeps its menus; a refused answer changes nothing */
    Ticks(10);
    Answer({{kRectType, {{11, 1}, {13, 3}}}});
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Rect3", "Cond", "Batt"}), Rows());
    Ticks(10);
    const zevtest::Reply q = One(Sent(), IVRA_MSG_EQ_GET_EQUIP_INFO);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q.seq, EquipInfoAnswer({}, 1));
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Rect3", "Cond", "Batt"}), Rows());
}

TEST_F(LuiMenuDynamicTest, AnEntryWithoutEquipmentIdDoesNotRebuildAnUnchangedSite)
{
    const std::vector<Group> site = {{kRectType, {{0, 1}, {12, 2}}}};
    Browse(site);
    const auto before = Children();
    Ticks(10);
    Answer(site);
    EXPECT_EQ(before, Children());
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect2", "Cond"}), Rows());
}

TEST_F(LuiMenuDynamicTest, ConditionalBranchListedOnlyWhileItsEntryIsStatus0Value1)
{
    struct Case {
        const char *pszName;
        std::string answer;
        bool bListed;
    };
    const Case cases[] = {
        {"value 1", Eval(0, 1), true},
        {"value 0", Eval(0, 0), false},
        {"value 2", Eval(0, 2), false},
        {"value 1 with a status", Eval(3, 1), false},
        {"no entry", U16(0) + U16(0), false},
        {"an entry cut short", Eval(0, 1).substr(0, 10), false},
    };
    Enter(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const zevtest::Reply q = One(Sent(), IVRA_MSG_EQ_GET_EQUIP_INFO);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q.seq, EquipInfoAnswer(kSite));
        const zevtest::Reply e = One(Sent(), IVRA_MSG_EQ_EVAL_EXPR);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, e.seq, c.answer);
        const auto rows = Rows();
        EXPECT_EQ(c.bListed, std::find(rows.begin(), rows.end(), "Cond") != rows.end());
        if (c.bListed) {
            EXPECT_EQ("Cond", rows[4]) << "at its table position";
        }
        Ticks(10);
    }
}

TEST_F(LuiMenuDynamicTest, FocusSignalOneWhileOpenZeroAfter)
{
    Browse(kSite);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    auto *pRect2 = static_cast<CEquipMenu *>(Children()[2]);
    EXPECT_EQ(pRect2, m_pFrame->GetCurrentMenu());
    EXPECT_EQ((std::vector<std::pair<u16, u32>>{{12, 1}}), FocusSets(Sent()));
    /* Escape in the equipment's menu: back in the list, 0 sent, the site asked again */
    Key(LUI_KEY_ESC);
    EXPECT_EQ(List(), m_pFrame->GetCurrentMenu());
    auto sent = Sent();
    EXPECT_EQ((std::vector<std::pair<u16, u32>>{{12, 0}}), FocusSets(sent));
    (void)One(sent, IVRA_MSG_EQ_GET_EQUIP_INFO);
    EXPECT_EQ(3, List()->GetState());
    /* a template without focus signal sets nothing */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, sent.back().seq, EquipInfoAnswer(kSite));
    sent = Sent();
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EVAL_EXPR, One(sent, IVRA_MSG_EQ_EVAL_EXPR).seq, Eval(0, 1));
    EXPECT_EQ(2, List()->GetCursor()) << "the cursor stays on its row";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(Children()[5], m_pFrame->GetCurrentMenu());
    EXPECT_TRUE(FocusSets(Sent()).empty());
    /* going back to the running screen from a rectifier's menu leaves the list: 0 */
    Key(LUI_KEY_ESC);
    Answer(kSite);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ((std::vector<std::pair<u16, u32>>{{12, 1}}), FocusSets(Sent()));
    CIvraMenuBase *pRunning = Node(1);
    m_pFrame->EnterMenu(&pRunning, LUI_EVT_LEAVE, nullptr);
    EXPECT_EQ((std::vector<std::pair<u16, u32>>{{12, 0}}), FocusSets(Sent()));
    EXPECT_EQ(0, CEquipMenu::Alive()) << "leaving the list deletes the generated menus";
    EXPECT_EQ(0, List()->GetState());
}

TEST_F(LuiMenuDynamicTest, CursorKeepsItsRowIndexAndFallsBackWhenTheListShrinks)
{
    Browse(kSite);
    for (int i = 0; i < 4; ++i) {
        Key(LUI_KEY_DOWN);
    }
    EXPECT_EQ(4, List()->GetCursor());
    const u8 u8Top = List()->GetWindowTop();
    EXPECT_NE(0, u8Top);
    Ticks(10);
    Answer(kSite);
    EXPECT_EQ(4, List()->GetCursor());
    EXPECT_EQ(u8Top, List()->GetWindowTop());
    EXPECT_EQ(Children()[4], List()->GetFocusChild());
    /* the site shrinks below the cursor's row: back to the first row */
    Ticks(10);
    Answer({{kRectType, {{11, 1}}}}, 0);
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Batt"}), Rows());
    EXPECT_EQ(0, List()->GetCursor());
    EXPECT_EQ(0, List()->GetWindowTop());
    EXPECT_EQ(Children()[0], List()->GetFocusChild());
    EXPECT_EQ("Fixed", ScreenRow(1));
    EXPECT_TRUE(luitest::RowInverted(1)) << "the first row under the cursor";
}

TEST_F(LuiMenuDynamicTest, NoAnswerShowsWhatIsKnown)
{
    Enter(2);
    (void)Sent();
    Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
    EXPECT_EQ(2, List()->GetState());
    EXPECT_EQ((std::vector<std::string>{"Fixed"}), Rows());
    EXPECT_EQ("Fixed", ScreenRow(1));
}

TEST_F(LuiMenuDynamicTest, AFailedMenuStopsItsTemplateAndLogsMemerr)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_WRN, 0));
    MenusLeft() = 1;
    Browse(kSite);
    EXPECT_EQ((std::vector<std::string>{"Fixed", "Rect1", "Cond"}), Rows()) << "one rectifier, then nothing";
    EXPECT_TRUE(zevtest::WaitForLog("memerr"));
}

TEST_F(LuiMenuDynamicTest, NoMemoryForTheChildListLeavesNothingToEnter)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    SIM_MemFailNext(LUI_MemHandle(), 1);
    Enter(2);
    SIM_MemFailNext(LUI_MemHandle(), 0);
    EXPECT_TRUE(zevtest::WaitForLog("memerr"));
    EXPECT_TRUE(Sent().empty()) << "no query without the lists";
    EXPECT_EQ("List", ScreenRow(0));
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(List(), m_pFrame->GetCurrentMenu()) << "a template is never entered";
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "Escape leaves";
}

TEST_F(LuiMenuDynamicTest, TheTreeGetsItsChildrenBackOnLeave)
{
    Browse(kSite);
    Key(LUI_KEY_ESC);
    std::vector<s16> indexes;
    for (CIvraMenuBase *p = List()->GetFirstChild(); p != nullptr; p = p->GetNext()) {
        indexes.push_back(p->GetNodeIndex());
    }
    EXPECT_EQ((std::vector<s16>{3, 4, 5, 6}), indexes);
    /* shown again, it starts from the fixed children */
    Enter(2);
    EXPECT_EQ((std::vector<std::string>{"Fixed"}), Rows());
    (void)Sent();
}

}  // namespace lui_dynamic_test
