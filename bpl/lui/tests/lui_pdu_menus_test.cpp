/*
 * The four-line menu set on the recording panel at line spacing 0: the
 * four-line table built into the tree (classes, rows 134-138 under 152), the
 * row layout and the short operation log, the password gate (right, wrong,
 * unanswered, Escape), the root and the home screen's 2-s cycle (769, 266,
 * 265), the language wizard, the dynamic list's numbered rectifier instances
 * with their locate signal, and the settings menu's stepping edge cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_lui_menus.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "lui_menu_alarm_cfg.h"
#include "lui_menu_perfmg.h"
#include "lui_menu_plain.h"
#include "lui_pdu_back.h"
#include "lui_pdu_batt_test.h"
#include "lui_pdu_datetime.h"
#include "lui_pdu_local.h"
#include "lui_pdu_maint.h"
#include "lui_pdu_ports.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_site_maint.h"
#include "lui_test_panel.h"
#include "run_log.h"
#include "text_pattern.h"

namespace {

using namespace zevtest::lefields;

// Text tables here hold one pointer per language, nine to a text, so a text that reads the same in
// each language is written nine times. The count has to agree with the 9 passed to
// SetLanguageList, LUI_RegisterCommonTextTable and SetTitleTable; a shorter row would be read past
// its end in the higher languages.
#define NINE(t) t, t, t, t, t, t, t, t, t

/* ---- the test model ---- */
constexpr u16 kType = 0x9201;
constexpr u16 kEquip = 7;
constexpr u16 kSigU16 = 0x2001;
constexpr u16 kSigS8 = 0x2002;
constexpr u16 kSigFloat = 0x2003;
constexpr u16 kSigEnum = 0x2004;
constexpr u16 kSigU32 = 0x2005;
constexpr u16 kSigShown = 0x2006;   /* shown while "EQSI3 1" holds */
constexpr u16 kSigVolt = 0x1001;

const char *const kNameU16[] = {NINE("Float Volt")};
const char *const kNameS8[] = {NINE("Temp Comp")};
const char *const kNameFloat[] = {NINE("Ratio")};
const char *const kNameEnum[] = {NINE("Mode")};
const char *const kNameU32[] = {NINE("Counter")};
const char *const kNameShown[] = {NINE("Shown")};
const char *const kNameVolt[] = {NINE("Bus Volt")};
const char *const kUnitV[] = {NINE("V")};
// One flat array of 27 pointers, not three rows: "Off" fills 0 to 8, "On" 9 to 17 and "Auto" 18 to
// 26. A further text has to be appended in a full group of nine, or the start of each later group
// shifts.
const char *const kEnumTexts[] = {NINE("Off"), NINE("On"), NINE("Auto")};

// The range spans 21 values, so a start of 65 reaches the maximum after five steps and wraps on
// the sixth, which the long-hold case depends on.
const u16 kU16Min = 50, kU16Max = 70;
const s8 kS8Min = -10, kS8Max = 10;
const float kFloatMin = 0.0f, kFloatMax = 1.0f;
// The maximum lies above 0x7FFFFFFF, so stepping code that compared it as a signed number would
// take it for a negative one. It also lies only 15 below the end of the type, which leaves room to
// tell a wrap at the limit (to 0x10) from a plain overflow (to 0).
const u32 kU32Min = 0x10u, kU32Max = 0xFFFFFFF0u;

// Each ID is the index in kEnumTexts where a text's group of nine starts, hence the steps of 9:
// value 0 is "Off", 1 is "On" at 9, 2 is "Auto" at 18. The values have no entry above 2, which
// makes 7 a value outside the list for the stepping test.
const char *const kEnumMap = "[ID0=0]/[ID9=1]/[ID18=2]";
// Fills the record by position, so the order of the arguments has to follow the members of
// CfgSettingItem. The limits go in as bare addresses: each row must pass variables of the same
// type as its type argument, and the enumeration passes null for both because its map bounds it.
#define SETTING(id, names, unit, cond, type, decimals, enumMap, min, max) \
    {id, CFG_BITS(0, type), decimals, nullptr, names, unit, cond, enumMap, min, max, nullptr, nullptr, nullptr}
const CfgSettingItem kItems[] = {
    SETTING(kSigU16, kNameU16, kUnitV, nullptr, CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max),
    SETTING(kSigS8, kNameS8, nullptr, nullptr, CFG_TYPE_S8, 0, nullptr, &kS8Min, &kS8Max),
    SETTING(kSigFloat, kNameFloat, nullptr, nullptr, CFG_TYPE_FLOAT, 1, nullptr, &kFloatMin, &kFloatMax),
    SETTING(kSigEnum, kNameEnum, nullptr, nullptr, CFG_TYPE_ENUM, 0, &kEnumMap, nullptr, nullptr),
    SETTING(kSigU32, kNameU32, nullptr, nullptr, CFG_TYPE_U32, 0, nullptr, &kU32Min, &kU32Max),
    SETTING(kSigShown, kNameShown, kUnitV, "EQSI3 1", CFG_TYPE_U16, 0, nullptr, &kU16Min, &kU16Max),
};
#undef SETTING
// A sample on the same equipment as the settings, so that the home screen can show a sample and
// settings side by side in one list.
const CfgSampleItem kSamples[] = {{kSigVolt, CFG_BITS(0, CFG_TYPE_U16), 0, nullptr, kNameVolt, kUnitV, nullptr, nullptr}};
// The number of settings is taken from the size of kItems and follows the table by itself; the
// sample count before kSamples is a literal 1 and has to be raised by hand when a sample is added.
const CfgTypeRecord kGroup = {kType, 1, nullptr, kEnumTexts, 1, kSamples, sizeof(kItems) / sizeof(kItems[0]), kItems};

/* the common texts of these menus, as the product's text table holds them */
const char *const kNoControlInfo[] = {NINE("No Control Info.")};
// The one text row here whose nine entries differ: each is the name of a language, in the order of
// the wizard's cursor, so cursor 0 shows "English".
const char *const kEnglish[] = {"English", "Chinese", "Russian", "Spanish", "Portuguese", "French", "Italian", "German", "Turkish"};
const char *const kEnterPassword[] = {NINE("Enter Password.")};
const char *const kIncorrect[] = {NINE("Incorrect.")};
const char *const kLoginFailed[] = {NINE("Login failed.")};
const LuiTextRow kCommonTexts[] = {
    {3, kNoControlInfo}, {6, kEnglish}, {13, kEnterPassword}, {14, kIncorrect}, {19, kLoginFailed}};

u32 FloatBits(float f)
{
    // Copied byte by byte because reading a float through a u32 pointer is undefined in C++. The
    // bits let float cases share the u32 fields of the other types: 1.0f becomes 0x3F800000.
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, sizeof(f));
    return u32Bits;
}

/* A 513 answer {u16 status; u16 0; u16 n; n x (u16 id; u16 length; value)}. */
std::string ValueAnswer(const std::vector<std::pair<u16, std::string>> &values, u16 u16Status = 0)
{
    // The count and each length are derived from the arguments, so an answer cannot contradict
    // itself. One u16 value gives 12 bytes: status, zero and count take six, then id, length 2 and
    // the value take six more.
    std::string s = U16(u16Status) + U16(0) + U16(static_cast<u32>(values.size()));
    for (const auto &v : values) {
        s += U16(v.first) + U16(static_cast<u32>(v.second.size())) + v.second;
    }
    return s;
}

/* The four-line set's class of a node ("placeholder" for the menus that come later). */
std::string ClassOf(CIvraMenuBase *p)
{
    // A dynamic_cast also succeeds for a base class, so the first match wins and a derived class
    // has to be asked for before its base; a new class added below its base would be reported
    // under the base's name. The placeholder comes first, so a row still built as one can match no
    // name in kPduClasses.
    if (dynamic_cast<CPduMenuPlaceholder *>(p) != nullptr) return "placeholder";
    if (dynamic_cast<CPduMenuBlank *>(p) != nullptr) return "CPduMenuBlank";
    if (dynamic_cast<CPduBarMenuDateTimeMsg *>(p) != nullptr) return "CPduBarMenuDateTimeMsg";
    if (dynamic_cast<CPduBarMenuContrast *>(p) != nullptr) return "CPduBarMenuContrast";
    if (dynamic_cast<CPduBarMenuBattTest *>(p) != nullptr) return "CPduBarMenuBattTest";
    if (dynamic_cast<CPduBarMenuPort *>(p) != nullptr) return "CPduBarMenuPort";
    if (dynamic_cast<CPduBarMenuPortocolSet *>(p) != nullptr) return "CPduBarMenuPortocolSet";
    if (dynamic_cast<CPduBarMenuAlarmForceFinish *>(p) != nullptr) return "CPduBarMenuAlarmForceFinish";
    if (dynamic_cast<CPduBarMenuDoTest *>(p) != nullptr) return "CPduBarMenuDoTest";
    if (dynamic_cast<CPduBarMenuChangePassword *>(p) != nullptr) return "CPduBarMenuChangePassword";
    if (dynamic_cast<CPduBarMenuResumeCfg *>(p) != nullptr) return "CPduBarMenuResumeCfg";
    if (dynamic_cast<CPduBarMenuDelHistAlarm *>(p) != nullptr) return "CPduBarMenuDelHistAlarm";
    if (dynamic_cast<CPduMenuRunning *>(p) != nullptr) return "CPduMenuRunning";
    if (dynamic_cast<CPduBarMenuVersion *>(p) != nullptr) return "CPduBarMenuVersion";
    if (dynamic_cast<CPduBarMenuLanguageWizard *>(p) != nullptr) return "CPduBarMenuLanguageWizard";
    if (dynamic_cast<CPduMenuNormal *>(p) != nullptr) return "CPduMenuNormal";
    if (dynamic_cast<CPduMenuHistoryAlarm *>(p) != nullptr) return "CPduMenuHistoryAlarm";
    if (dynamic_cast<CPduMenuActiveAlarm *>(p) != nullptr) return "CPduMenuActiveAlarm";
    if (dynamic_cast<CPduMenuDynamicNormal *>(p) != nullptr) return "CPduMenuDynamicNormal";
    if (dynamic_cast<CPduMenuByEquipType *>(p) != nullptr) return "CPduMenuByEquipType";
    if (dynamic_cast<CPduMenuNormalEquipTypeList *>(p) != nullptr) return "CPduMenuNormalEquipTypeList";
    if (dynamic_cast<CPduBarMenuSample *>(p) != nullptr) return "CPduBarMenuSample";
    if (dynamic_cast<CPduBarMenuSetSig *>(p) != nullptr) return "CPduBarMenuSetSig";
    if (dynamic_cast<CMenuDynamicNormal *>(p) != nullptr) return "CMenuDynamicNormal";
    if (dynamic_cast<CBarMenuSetSig *>(p) != nullptr) return "CBarMenuSetSig";
    if (dynamic_cast<CMainMenuPerfmg *>(p) != nullptr) return "CMainMenuPerfmg";
    if (dynamic_cast<CSiteMaintainMenu *>(p) != nullptr) return "CSiteMaintainMenu";
    // A null node ends here too, since a dynamic_cast of null yields null for each class. The
    // result matches no expected name, so the comparison fails with its row instead of crashing.
    return "?";
}

/* The class of each row of the four-line table, as its outline names it. */
const char *const kPduClasses[222] = {
    "CPduMenuBlank", "CPduMenuRunning", "CPduBarMenuVersion", "CPduBarMenuLanguageWizard", "CPduMenuNormal",
    "CPduMenuActiveAlarm", "CPduMenuDynamicNormal", "CPduMenuNormal", "CPduMenuDynamicNormal", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduBarMenuSample",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduBarMenuBattTest", "CMenuDynamicNormal", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType", "CMenuDynamicNormal",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CMenuDynamicNormal", "CMenuDynamicNormal", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CMenuDynamicNormal",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample", "CPduBarMenuSample",
    "CPduBarMenuSample", "CMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduMenuByEquipType", "CMenuDynamicNormal",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuHistoryAlarm", "CMainMenuPerfmg", "CMainMenuPerfmg",
    "CMainMenuPerfmg", "CPduMenuDynamicNormal", "CBarMenuSetSig", "CPduBarMenuDateTimeMsg", "CPduBarMenuSetSig",
    "CPduMenuDynamicNormal", "CPduMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduBarMenuSetSig",
    "CMenuDynamicNormal", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CMenuDynamicNormal", "CPduBarMenuSetSig",
    "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CMenuDynamicNormal", "CPduBarMenuSetSig",
    "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CMenuDynamicNormal", "CMenuDynamicNormal", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CMenuDynamicNormal", "CPduBarMenuSetSig",
    "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduMenuNormalEquipTypeList", "CPduBarMenuSetSig", "CPduBarMenuSetSig",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuNormal", "CPduMenuNormal",
    "CPduBarMenuSetSig", "CPduBarMenuPort", "CPduBarMenuPortocolSet", "CPduMenuNormal", "CPduBarMenuPortocolSet",
    "CPduBarMenuPortocolSet", "CPduMenuNormal", "CPduBarMenuPortocolSet", "CPduBarMenuPortocolSet", "CPduMenuNormal",
    "CPduBarMenuLanguageWizard", "CPduBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuDateTimeMsg",
    "CPduBarMenuContrast", "CPduBarMenuChangePassword", "CPduBarMenuResumeCfg", "CPduMenuDynamicNormal",
    "CPduBarMenuSetSig", "CPduMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CBarMenuSetSig", "CMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CBarMenuSetSig", "CMenuDynamicNormal", "CBarMenuSetSig", "CBarMenuSetSig",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CMenuDynamicNormal", "CPduMenuByEquipType", "CMenuDynamicNormal", "CPduMenuByEquipType", "CPduMenuByEquipType",
    "CPduMenuNormal", "CPduBarMenuDelHistAlarm", "CPduBarMenuAlarmForceFinish", "CBarMenuSetSig", "CPduBarMenuDoTest",
    "CPduMenuDynamicNormal", "CPduMenuByEquipType", "CPduBarMenuSetSig", "CBarMenuSetSig", "CPduBarMenuSetSig",
    "CPduBarMenuSetSig", "CBarMenuSetSig", "CPduBarMenuSetSig", "CPduBarMenuSample", "CPduBarMenuSample",
    "CMenuDynamicNormal", "CSiteMaintainMenu", "CSiteMaintainMenu", "CSiteMaintainMenu", "CPduBarMenuBack",
};

// The common fixture. Menus built from a tree come from Start; menus a test creates itself go
// through Open, which puts them in m_owned for TearDown to delete. A test has to call Start before
// Open, because Open hangs the new menu under row 1 of the started tree.
class LuiPduTest : public luitest::PanelTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the display used on the next line belongs to it.
        PanelTest::SetUp();
        ASSERT_EQ(0u, m_pDisplay->SetLineGap(0));
        // The registry outlives a single test, so it is emptied here before kGroup is registered
        // again, and once more in TearDown so that types added by a test do not reach the next
        // one.
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kGroup));
        /* nine languages on the test font, as the unit has them */
        static const LuiLanguageRow kNine[] = {{0, 1, LUI_FONT_6X12}, {1, 1, LUI_FONT_6X12}, {2, 1, LUI_FONT_6X12},
                                               {3, 1, LUI_FONT_6X12}, {4, 1, LUI_FONT_6X12}, {5, 1, LUI_FONT_6X12},
                                               {6, 1, LUI_FONT_6X12}, {7, 1, LUI_FONT_6X12}, {8, 1, LUI_FONT_6X12}};
        // The rows are static, so the pointer handed over stays valid after SetUp has returned.
        // The 9 is also the number of languages through which the wizard's cursor wraps.
        ASSERT_EQ(0u, m_pDisplay->SetLanguageList(9, kNine));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kCommonTexts, sizeof(kCommonTexts) / sizeof(kCommonTexts[0]), 9));

        ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
        ASSERT_EQ(0u, PDU_LUI_SetEquipMenuFactories());
    }
    void TearDown() override
    {
        // Runs before the base TearDown, while the frame and the modules still exist, since a menu
        // may act on them when it is left. The order matters: leave event, children given back,
        // then the delete.
        for (CIvraMenuBase *p : m_owned) {
            p->OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
            p->RestoreChildren();
            delete p;
        }
        // The gate is a single instance shared by the tests of the process. Without this a
        // half-typed password or a waiting state would carry over into the next test; the null
        // check covers tests in which no gate exists.
        CPduMenuVerifyPassword *pGate = CPduMenuVerifyPassword::GetInstance();
        if (pGate != nullptr) {
            pGate->ResetForTest();
            pGate->SetState(0);
        }
        CIvraCfgModule::GetInstance()->ResetForTest();
        PanelTest::TearDown();
    }
    /* A menu made by the test under row 1 of the small tree, entered. */
    CIvraMenuBase *Open(CIvraMenuBase *pMenu)
    {
        // Ownership is recorded before the menu is entered, so TearDown deletes it however the
        // test ends. A test that deletes the menu itself has to take it off the list first.
        m_owned.push_back(pMenu);
        // The parent is where Escape leads back to; the gate test relies on it when it expects row
        // 1 after leaving a locked list.
        pMenu->SetParent(Node(1));
        // EnterMenu takes the address of the pointer and may change it, so it gets a copy; the
        // caller still receives the menu it created, even when another one, such as the password
        // gate, has become current.
        CIvraMenuBase *p = pMenu;
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        Settle();
        return pMenu;
    }
    /* The deferred entries as the task would run them. */
    void Settle()
    {
        // Repeats until a round leaves the current menu as it was. A single hand-over takes two
        // rounds: the first changes the menu, the second finds nothing more to do. The bound of 8
        // ends the loop if menus keep passing control to each other. The null start makes the
        // first round run.
        CIvraMenuBase *pBefore = nullptr;
        for (int i = 0; i < 8 && m_pFrame->GetCurrentMenu() != pBefore; ++i) {
            pBefore = m_pFrame->GetCurrentMenu();
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
    }
    /* A key to the current menu (an edit item while one takes the keys). */
    void Key(u8 u8Key, u32 u32Hold = 1)
    {
        // The hold time is in milliseconds, as the stepping cases use it (3000 for 3 s); the
        // default 1 is a short press. The current menu is looked up anew at each key, because the
        // key before may have moved control to another menu or edit item.
        LuiKeyEvent stKey = {u8Key, u32Hold};
        m_pFrame->GetCurrentMenu()->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
        Settle();
    }
    // Takes the messages out of the module's queue, so each call returns only what was sent since
    // the last one. An empty result therefore proves that nothing was sent in between, and a
    // result needed for two checks has to be kept in a variable.
    std::vector<zevtest::Reply> Sent(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The text of the row at y (cells of 6 pixels, from the first that holds a character). */
    static std::string RowAt(int y)
    {
        // Advances by single pixels because centred and right-aligned text need not start on a
        // multiple of 6: "Mid" starts at x 55. Once a character is found, the inner loop goes on
        // in whole cells and stops at the first one that holds no printable character, so a second
        // text further right on the row is not returned.
        for (int x = 0; x + luitest::kGlyphW <= luitest::kPanelW; ++x) {
            const char c = luitest::CellAt(x, y).c;
            if (c >= 0x20 && c < 0x7F) {
                std::string s;
                for (int at = x; at + luitest::kGlyphW <= luitest::kPanelW; at += luitest::kGlyphW) {
                    const char d = luitest::CellAt(at, y).c;
                    if (d < 0x20 || d >= 0x7F) {
                        break;
                    }
                    s.push_back(d);
                }
                return s;
            }
        }
        return "";
    }
    /* Four text rows of 12 pixels at line spacing 0. */
    static std::string Row(int iRow) { return RowAt(iRow * 12); }
    // For screens whose rows do not sit on multiples of 12. It tries the twelve pixel lines from y
    // downward and returns the first text found, so y may lie up to 11 pixels above the text. An
    // empty result says that no text starts on any of the twelve lines.
    static std::string AnyRowNear(int y)
    {
        for (int dy = 0; dy < 12; ++dy) {
            const std::string s = RowAt(y + dy);
            if (!s.empty()) {
                return s;
            }
        }
        return "";
    }
    std::vector<CIvraMenuBase *> m_owned;
};

/* ---- the four-line table ---- */

void Collect(CIvraMenuBase *pMenu, std::vector<CIvraMenuBase *> *pOut)
{
    // Depth first: a node, then what lies below it, then its next sibling. Siblings are walked by
    // the loop and only children by recursion, so the call depth equals the depth of the tree and
    // not its number of nodes.
    for (; pMenu != nullptr; pMenu = pMenu->GetNext()) {
        pOut->push_back(pMenu);
        Collect(pMenu->GetFirstChild(), pOut);
    }
}

// The table has 222 rows but the tree under the root 221 nodes: the last row, 221, is the
// background menu, which hangs outside the tree and is therefore checked by a cast of its own.
TEST_F(LuiPduTest, FourLineTableBuildsEachRowsClassAndStartsInTheWizard)
{
    Start(LUI_GetPduMenuTree(), LUI_GetPduMenuTreeSize());
    ASSERT_EQ(222u, LUI_GetPduMenuTreeSize());
    std::vector<CIvraMenuBase *> nodes;
    Collect(m_pFrame->GetRootMenu(), &nodes);
    ASSERT_EQ(221u, nodes.size());
    for (CIvraMenuBase *p : nodes) {
        const s16 s16Row = p->GetNodeIndex();
        // The range is asserted before the index is used on kPduClasses; the asserts end the test,
        // so an index outside the table is never read.
        ASSERT_GE(s16Row, 0);
        ASSERT_LT(s16Row, 221);
        EXPECT_EQ(kPduClasses[s16Row], ClassOf(p)) << "row " << s16Row;
    }
    EXPECT_NE(nullptr, dynamic_cast<CPduBarMenuBack *>(m_pFrame->GetBackgroundMenu()));
    /* the protocol rows' items: the Modbus southbound the baud rate only */
    const std::pair<s16, u8> kProtocolItems[] = {{156, 2}, {158, 2}, {159, 1}, {161, 2}};
    for (const auto &row : kProtocolItems) {
        // The cast yields null for a missing row as well as for a row of another class, so the one
        // assert covers both before the item count is read.
        auto *pProtocol = dynamic_cast<CPduBarMenuPortocolSet *>(Find(m_pFrame->GetRootMenu(), row.first));
        ASSERT_NE(nullptr, pProtocol) << "row " << row.first;
        EXPECT_EQ(row.second, pProtocol->GetItemCount()) << "row " << row.first;
    }
    /* rows 134-138 stand before their parent 152 and are its children, in table order */
    CIvraMenuBase *p152 = Find(m_pFrame->GetRootMenu(), 152);
    ASSERT_NE(nullptr, p152);
    std::vector<s16> children;
    for (CIvraMenuBase *p = p152->GetFirstChild(); p != nullptr; p = p->GetNext()) {
        children.push_back(p->GetNodeIndex());
    }
    EXPECT_EQ((std::vector<s16>{134, 135, 136, 137, 138}), children);
    /* the root passed on to its third child */
    EXPECT_EQ(Find(m_pFrame->GetRootMenu(), 3), m_pFrame->GetCurrentMenu());
    EXPECT_EQ("CPduBarMenuLanguageWizard", ClassOf(m_pFrame->GetCurrentMenu()));
}

// The factory calls the inner create function with the item's data and returns that very node,
// marked as kind 2, with no wrapper around it: its class is still CPduMenuNormal and its access
// level the 1 passed in. The node is in no tree and not in m_owned, so the test deletes it.
TEST_F(LuiPduTest, ConditionalFactoryMarksTheInnerNode)
{
    const u8 u8Level = 1;
    const LuiConditionalItem stItem = {CPduMenuNormal::Create, &u8Level, "EQSI1 1"};
    CIvraMenuBase *p = PDU_LUI_NewConditionalMenu(&stItem);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(2u, p->GetNodeKind());
    EXPECT_EQ(1u, p->GetAccessLevel());
    EXPECT_EQ("CPduMenuNormal", ClassOf(p));
    delete p;
    // An inner create function that returns null has to come through as null, since there is no
    // node to mark. The lambda captures nothing, which is what lets it stand in for a plain
    // function pointer.
    const LuiConditionalItem stFailing = {[](const void *) -> CIvraMenuBase * { return nullptr; }, nullptr, "EQSI1 1"};
    EXPECT_EQ(nullptr, PDU_LUI_NewConditionalMenu(&stFailing));
    EXPECT_EQ(nullptr, PDU_LUI_NewConditionalMenu(nullptr));
}

/* ---- helpers ---- */

TEST_F(LuiPduTest, RowLayoutOfOneToThreeRowsUnderTheTitle)
{
    /* 48 pixels, 12-pixel rows: two rows leave a gap of (48 - 36) / 2 = 6, three rows none */
    struct Case {
        u8 u8Row, u8Rows;
        u16 u16Y;
    };
    // The title and n rows share the 48 pixels; what the n + 1 text heights leave over is divided
    // by n and placed above each row. For one row that is (48 - 24) / 1 = 24, so it starts at 36;
    // for two, row 1 starts at 12 + 6 = 18. Row 3 of 2 does not exist and four rows would need 60
    // pixels, so both give 0xFFFF.
    const Case kCases[] = {{0, 2, 0}, {1, 2, 18}, {2, 2, 36}, {1, 3, 12}, {2, 3, 24}, {3, 3, 36}, {1, 1, 36},
                           {3, 2, 0xFFFF}, {1, 4, 0xFFFF}};
    for (const Case &c : kCases) {
        EXPECT_EQ(c.u16Y, PDU_LUI_RowY(c.u8Row, c.u8Rows)) << int(c.u8Row) << " of " << int(c.u8Rows);
    }
    // Three characters of 6 pixels are 18 wide, so the text starts at (128 - 18) / 2 = 55, on row
    // 1 of 2 at y 18.
    PDU_LUI_DrawRowText("Mid", 0, 0, 1, LUI_ALIGN_CENTRE, 2);
    EXPECT_EQ("Mid", luitest::TextAt((128 - 18) / 2, 18, 3));
    // The second argument is 1 here and 0 above: it draws the text inverted, which the panel
    // helper reports as one '#' per cell.
    PDU_LUI_DrawRowText("Left", 1, 0, 3, LUI_ALIGN_LEFT, 3);
    EXPECT_EQ("Left", luitest::TextAt(0, 36, 4));
    EXPECT_EQ("####", luitest::InversionAt(0, 36, 4));
    /* the bottom text: 3 pixels from the right edge, or from x 0 when wider than the row */
    PDU_LUI_DrawBottomText("12V", 0, 0);
    EXPECT_EQ("12V", luitest::TextAt(128 - 3 - 18, 36, 3));
    // 23 characters need 138 pixels, more than the panel has. Placing the end 3 pixels from the
    // right edge would give a negative x, so the text starts at 0 and the 21 whole cells that fit
    // into 128 pixels are shown.
    PDU_LUI_DrawBottomText("ABCDEFGHIJKLMNOPQRSTUVW", 0, 0);
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTU", luitest::TextAt(0, 36, 21));
}

// Both forms fill a 45-byte record: a 20-byte user name padded with zeros, four bytes not checked
// here, the channel at 24, and 20 bytes of content from 25. In the code form the content is a zero
// byte, type, equipment and signal (7 bytes), which leaves 13 for data.
TEST_F(LuiPduTest, OperationLogHeadAndRecords)
{
    // One byte more than the 13 the record can hold, so the test shows that the surplus is cut off
    // and its length logged instead of the record growing.
    const u8 au8Data[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
    const LuiOperLogCode stCode = {0x9201, 7, 0x2001, 14, au8Data, 0};
    ASSERT_EQ(0u, PDU_LUI_SendOperLogCode(&stCode, LUI_OWNER_CURRENT));
    ASSERT_EQ(0u, PDU_LUI_SendOperLogText("Clear history alarm and more", LUI_OWNER_CURRENT));
    // A null argument is refused with 1 and sends nothing: the four calls leave only two messages
    // in the queue.
    EXPECT_EQ(1u, PDU_LUI_SendOperLogCode(nullptr, LUI_OWNER_CURRENT));
    EXPECT_EQ(1u, PDU_LUI_SendOperLogText(nullptr, LUI_OWNER_CURRENT));
    const auto sent = Sent(IVRA_MODULE_USER);
    ASSERT_EQ(2u, sent.size());
    for (const auto &r : sent) {
        EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, r.type);
        ASSERT_EQ(45u, r.payload.size());
        EXPECT_EQ(std::string("admin") + std::string(15, '\0'), r.payload.substr(0, 20));
        EXPECT_EQ(1, r.payload[24]) << "channel 1, the LCD";
    }
    EXPECT_EQ(U8(0) + U16(0x9201) + U16(7) + U16(0x2001) + std::string(reinterpret_cast<const char *>(au8Data), 13),
              sent[0].payload.substr(25)) << "13 of the 14 data bytes";
    EXPECT_EQ(std::string("Clear history alarm "), sent[1].payload.substr(25)) << "20 characters";
    EXPECT_EQ(1u, zevtest::CountInLog("! 14"));
}

/* ---- the password gate ---- */

class LuiPduGateTest : public LuiPduTest {
protected:
    void SetUp() override
    {
        LuiPduTest::SetUp();
        Start();
        // The user's level 0 lies below the list's level 1, so opening the list brings up the
        // password gate. It has to be lowered before Open, because the level is compared on
        // entering.
        m_pFrame->SetUserLevel(0);
        // Static because the create function receives the address, and the menu lives on after
        // SetUp has returned.
        static const u8 kLevel = 1;
        m_pList = Open(CPduMenuNormal::Create(&kLevel));
    }
    /* A password typed: each digit stepped up from '0', then Enter. */
    void Type(const std::string &digits)
    {
        // Relies on each position standing at '0' when it is reached: a '6' takes six Ups and one
        // Enter, a '0' only the Enter. Enter moves on to the next position, and after the last one
        // it sends the login.
        for (char c : digits) {
            for (int i = 0; i < c - '0'; ++i) {
                Key(LUI_KEY_UP);
            }
            Key(LUI_KEY_ENTER);
        }
    }
    CIvraMenuBase *m_pList = nullptr;
};

TEST_F(LuiPduGateTest, RightWrongAndUnansweredPasswords)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
    EXPECT_EQ("Enter Password.", Row(0));
    // The keys go to the gate's edit item, which is the current menu; the gate itself is therefore
    // found as its parent.
    EXPECT_EQ(static_cast<CIvraMenuBase *>(CPduMenuVerifyPassword::GetInstance()), m_pFrame->GetCurrentMenu()->GetParent());
    struct Case {
        const char *pszName;
        bool bAnswered;
        u16 u16Result;
        const char *pszTitle;
    };
    // The cases share one gate, so their order counts. A refusal and a timeout both leave the user
    // at level 0 with the password back at "000000", which is the state Type needs for the next
    // case; the right password closes the gate and has to come last.
    const Case kCases[] = {{"wrong", true, 0x1234, "Incorrect."}, {"unanswered", false, 0, "Login failed."},
                           {"right", true, 0, nullptr}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Type("640275");
        const auto sent = Sent(IVRA_MODULE_USER);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(IVRA_MSG_USR_LOGIN, sent[0].type);
        EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "640275", sent[0].payload.substr(0, 26));
        if (c.bAnswered) {
            // The answer carries the sequence number of the request, which ties it to the login
            // just sent and not to one from an earlier case.
            Deliver(IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN, sent[0].seq, U16(c.u16Result));
        } else {
            // A tick is a fifth of a second, so the 25 ticks of waiting are 5 s. After 24 the gate
            // must still be waiting; two more pass the limit.
            Ticks(24);
            EXPECT_NE("Login failed.", Row(0)) << "still waiting before the 25th tick";
            Ticks(2);
        }
        Settle();
        if (c.pszTitle != nullptr) {
            EXPECT_EQ(c.pszTitle, Row(0));
            EXPECT_EQ(0u, m_pFrame->GetUserLevel());
            EXPECT_STREQ("000000", CPduMenuVerifyPassword::GetInstance()->GetPassword()) << "the item anew";
        } else {
            EXPECT_EQ(1u, m_pFrame->GetUserLevel());
            EXPECT_EQ(m_pList, m_pFrame->GetCurrentMenu()) << "the list shows itself";
        }
    }
    EXPECT_EQ(1u, zevtest::CountInLog("RT 0x1234"));
}

// Leaving the gate without a password must neither send a login nor raise the level. Control goes
// to row 1 and not back to the list, which would only ask for the password again.
TEST_F(LuiPduGateTest, EscapeAtTheFirstPositionReturnsToTheAskingMenusParent)
{
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "still locked: the list returned to its parent";
    EXPECT_TRUE(Sent(IVRA_MODULE_USER).empty());
    EXPECT_EQ(0u, m_pFrame->GetUserLevel());
}

/* ---- the root and the home screen ---- */

const LuiSigRef kHomeRefs[] = {{kEquip, kType, kSigVolt}, {kEquip, kType, kSigShown}, {kEquip, kType, kSigU16}};
const LuiSigList kHomeList = {3, kHomeRefs, 0, 0};
// Nine languages and a countdown of 60 s; at five ticks a second that makes the 300 ticks the
// timeout test counts.
const LuiLanguageWizardParam kWizard60 = {9, 60};

/* root 0; home 1, version 2, wizard 3 under it; main menu 4 under the home screen; background 5 */
const LuiMenuTreeRow kHomeTree[] = {
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
    {0, 0, nullptr, CPduMenuRunning::Create, &kHomeList},
    {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, CPduBarMenuLanguageWizard::Create, &kWizard60},
    {1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};

/* {u16 n; u16 equipment; n x (u16 error; u16 type; u32 value)} */
std::string EvalAnswer(const std::vector<u32> &results)
{
    // One result per condition asked. Of the three home signals only kSigShown has a condition, so
    // a cycle passes a single value, 1 for shown and 0 for hidden.
    std::string s = U16(static_cast<u32>(results.size())) + U16(0);
    for (u32 v : results) {
        s += U16(0) + U16(CFG_TYPE_U32) + U32(v);
    }
    return s;
}
/* {u16 status; u16 n; n x (u16 equipment; u16 signal; u16 length; value)} */
std::string PairAnswer(const std::vector<std::pair<u16, u16>> &values)
{
    // Unlike ValueAnswer, each entry names its equipment. The length is fixed at 2, so this helper
    // serves u16 signals only.
    std::string s = U16(0) + U16(static_cast<u32>(values.size()));
    for (const auto &v : values) {
        s += U16(kEquip) + U16(v.first) + U16(2) + U16(v.second);
    }
    return s;
}

// Starting the tree leads from the root straight into the language wizard at row 3, so a test
// about the home screen has to enter row 1 itself.
class LuiPduHomeTest : public LuiPduTest {
protected:
    void SetUp() override
    {
        LuiPduTest::SetUp();
        Start(kHomeTree, 6);
        Settle();
    }
    /* One refresh: the alarm counts, the conditions, the values; the types in their order. */
    std::vector<u16> Cycle(u16 u16Alarms, u32 u32Shown, u16 u16Volt)
    {
        // The three requests form a chain: the screen sends the next one only when the last is
        // answered, so each has to be delivered before the queue is read again. Fatal asserts
        // cannot be used in a function that returns a value; a broken step returns the types so
        // far, and the caller sees fewer than three.
        std::vector<u16> types;
        auto q = Sent(IVRA_MODULE_ALARM);
        EXPECT_EQ(1u, q.size());
        if (q.size() != 1) {
            return types;
        }
        types.push_back(q[0].type);
        EXPECT_EQ(U8(0), q[0].payload);
        Deliver(IVRA_MODULE_ALARM, q[0].type, q[0].seq, U8(0) + U16(u16Alarms) + U16(0) + U16(0) + U16(0));
        q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(1u, q.size());
        if (q.size() != 1) {
            return types;
        }
        types.push_back(q[0].type);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, EvalAnswer({u32Shown}));
        q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(1u, q.size());
        if (q.size() != 1) {
            return types;
        }
        types.push_back(q[0].type);
        // Kept for the caller, because reading the queue has removed the message and the list of
        // signals asked for is checked afterwards.
        m_lastValueQuery = q[0].payload;
        // The answer's order differs on purpose from that of kHomeRefs, where kSigShown stands
        // second and kSigU16 last. The screen has to match values by signal id: matched by
        // position, the last signal would show 57 instead of 55.
        std::vector<std::pair<u16, u16>> values = {{kSigVolt, u16Volt}, {kSigU16, 55}};
        // A hidden signal is not asked for, so the answer leaves it out as well.
        if (u32Shown == 1) {
            values.push_back({kSigShown, 57});
        }
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, PairAnswer(values));
        return types;
    }
    std::string m_lastValueQuery;
};

TEST_F(LuiPduHomeTest, RootEntersTheWizardWhichReturnsHomeAfterSixtySeconds)
{
    EXPECT_EQ(Node(3), m_pFrame->GetCurrentMenu());
    // One tick short of the limit: 60 s at five ticks a second are 300 ticks, so after 299 the
    // wizard must still be open.
    Ticks(299);
    EXPECT_EQ(Node(3), m_pFrame->GetCurrentMenu());
    Ticks(1);
    Settle();
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "two siblings back: the home screen";
}

TEST_F(LuiPduHomeTest, CycleEveryTwoSecondsDateThenTimeAndTheSignals)
{
    Enter(1);
    ASSERT_EQ((std::vector<u16>{IVRA_MSG_ALM_GET_COUNTS, IVRA_MSG_EQ_EVAL_EXPR, IVRA_MSG_EQ_GET_SIG_VALUES}),
              Cycle(0, 1, 48));
    EXPECT_EQ(U16(3) + U16(kEquip) + U16(kSigVolt) + U16(kEquip) + U16(kSigShown) + U16(kEquip) + U16(kSigU16),
              m_lastValueQuery);
    EXPECT_TRUE(zevtest::MatchesPattern(AnyRowNear(0), "\\d{4}-\\d{2}-\\d{2}")) << AnyRowNear(0);
    EXPECT_EQ("Bus Volt", AnyRowNear(18));
    EXPECT_EQ("48V", AnyRowNear(36));
    Key(LUI_KEY_UP);
    EXPECT_EQ("55V", AnyRowNear(36)) << "Up from the first wraps to the last";
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("48V", AnyRowNear(36));
    // Nine ticks after the last cycle nothing may have been sent; the tenth completes the 2 s and
    // starts the next request for the alarm counts.
    Ticks(9);
    EXPECT_TRUE(Sent(IVRA_MODULE_ALARM).empty()) << "the next cycle after 10 ticks";
    Ticks(1);
    /* the shown signal's condition turns false: it leaves the list */
    ASSERT_EQ(3u, Cycle(2, 0, 49).size());
    // With the condition false the query shrinks from three signals to two: kSigShown is dropped
    // before the values are asked, not merely hidden when drawn.
    EXPECT_EQ(U16(2) + U16(kEquip) + U16(kSigVolt) + U16(kEquip) + U16(kSigU16), m_lastValueQuery);
    EXPECT_TRUE(zevtest::MatchesPattern(AnyRowNear(0), "\\d{2}:\\d{2}:\\d{2}")) << AnyRowNear(0);
    EXPECT_EQ("49V", AnyRowNear(36));
    EXPECT_EQ(2u, static_cast<CPduMenuRunning *>(static_cast<CIvraMenuBase *>(Node(1)))->GetAlarmCount());
    /* with alarms the icon blinks once a second */
    std::vector<bool> lit;
    // Each pass lasts five ticks, one second. After every second pass ten ticks are over and a new
    // cycle is due; it is answered with the same two alarms, so the blinking goes on while the
    // screen refreshes.
    for (int s = 0; s < 6; ++s) {
        Ticks(5);
        lit.push_back(luitest::InkIn(0, 0, 31, 10) > 0);
        if (s % 2 == 1) {
            ASSERT_EQ(3u, Cycle(2, 0, 49).size());
        }
    }
    // Neighbouring seconds are compared instead of fixed values, so it does not matter whether the
    // icon starts lit or dark.
    for (size_t i = 1; i < lit.size(); ++i) {
        EXPECT_NE(lit[i - 1], lit[i]) << "second " << i;
    }
}

// In the tree, row 4 is the home screen's child and row 2 its next sibling. The home screen is
// entered again in between because the first key has left it.
TEST_F(LuiPduHomeTest, EnterOpensTheMainMenuAndEscapeTheVersion)
{
    Enter(1);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(Node(4), m_pFrame->GetCurrentMenu());
    Enter(1);
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Node(2), m_pFrame->GetCurrentMenu());
}

TEST_F(LuiPduHomeTest, WizardOpensOnTheStoredLanguageAndStoresTheChoice)
{
    auto *pWizard = static_cast<CPduBarMenuLanguageWizard *>(static_cast<CIvraMenuBase *>(Node(3)));
    EXPECT_EQ(0u, pWizard->GetCursor());
    EXPECT_EQ("English", AnyRowNear(12));
    Key(LUI_KEY_UP);
    EXPECT_EQ(8u, pWizard->GetCursor()) << "Up from the first wraps to the last";
    // Three languages fit on the page, so with the cursor on the last one, 8, the page starts at 8
    // - 2 = 6.
    EXPECT_EQ(6u, pWizard->GetTop());
    EXPECT_EQ(0, pWizard->GetTicksLeft()) << "a key stops the countdown";
    Key(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pWizard->GetCursor());
    // Seven Downs from 0 scroll the page only once the cursor passes its third line, so cursor 7
    // ends on the bottom line and the page starts at 5.
    for (int i = 0; i < 7; ++i) {
        Key(LUI_KEY_DOWN);
    }
    EXPECT_EQ(7u, pWizard->GetCursor());
    EXPECT_EQ(5u, pWizard->GetTop());
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    // Read back from the board file and not from memory, which shows that Enter has written the
    // choice and not just switched the language.
    const std::string file = zevtest::ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(7, file[0]) << "the language in byte 0";
    /* entered again: the cursor on the stored language, its page scrolled to it */
    Enter(3);
    EXPECT_EQ(7u, pWizard->GetCursor());
    EXPECT_EQ(5u, pWizard->GetTop());
}

/* ---- the dynamic list ---- */

const LuiSigRef kRectRefs[] = {{0xFFFF, 0x8002, 0x1001}};
const LuiSigList kRectList = {1, kRectRefs, 0, 0};
// 0x2005 is the signal that is set to 1 on a rectifier when its entry is opened and to 0 when it
// is left; it belongs to type 0x8002 and has nothing to do with kSigU32 of the test type, which
// has the same number.
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, 0x2005, &kRectList};
const u8 kOpen = 0;
/* root 0; home 1; the list 2 with the rectifier template 3; background 4 */
const LuiMenuTreeRow kListTree[] = {
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
    {1, 0, nullptr, CPduMenuDynamicNormal::Create, &kOpen},
    {2, 0, nullptr, CPduMenuByEquipType::Create, &kRectTemplate},
    {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
};
const char *const kTitleRect[] = {NINE("Rectifier")};
const char *const kTitleList[] = {NINE("Rect")};
// The ids are rows of kListTree. The title of template row 3 is the stem of the instance names:
// "Rectifier" and the number 3 make "Rectifier3", with no blank between them.
const LuiTextRow kListTitles[] = {{2, kTitleList}, {3, kTitleRect}};

/* 269 {u16 status; u16 source; u16 groups; (u16 type; u16 n; n x (u16 id; u16 ordinal; name[20]))} */
std::string RectifierInfo(const std::vector<std::pair<u16, u16>> &rects)
{
    // Status, source and the one group's header take 10 bytes, and each rectifier 24, so four of
    // them make an answer of 106 bytes.
    std::string s = U16(0) + U16(0) + U16(1) + U16(0x8002) + U16(static_cast<u32>(rects.size()));
    for (const auto &r : rects) {
        s += U16(r.first) + U16(r.second) + std::string(20, '\0');
    }
    return s;
}

TEST_F(LuiPduTest, RectifierInstancesNumberedTheirLocateSignalLitWhileOpen)
{
    Start(kListTree, 5);
    ASSERT_EQ(0u, m_pFrame->SetTitleTable(kListTitles, 2, 9));
    Enter(2);
    auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, q[0].type);
    // Four records, three entries. Equipment 0 is left out and does not count as a position, so
    // 23, whose ordinal is 0, is third and becomes "Rectifier3" like equipment 22 with its ordinal
    // 3. Two entries can thus bear the same title, and only the equipment id tells them apart.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, RectifierInfo({{21, 1}, {22, 3}, {0, 9}, {23, 0}}));
    EXPECT_EQ("Rectifier1", AnyRowNear(12));
    EXPECT_EQ("Rectifier3", AnyRowNear(24));
    EXPECT_EQ("Rectifier3", AnyRowNear(36)) << "the ordinal 0 numbered by its position";
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    // Searched by type, because opening the instance may send other requests in the same batch.
    // The payload names equipment 22, the second entry, one signal, its length 4 and the value 1.
    const auto locate = std::find_if(q.begin(), q.end(), [](const zevtest::Reply &r) { return r.type == IVRA_MSG_EQ_SET_SIG; });
    ASSERT_NE(q.end(), locate);
    EXPECT_EQ(U16(22) + U16(1) + U16(0x2005) + U16(4) + U32(1), locate->payload);
    Key(LUI_KEY_ESC);
    q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    const auto off = std::find_if(q.begin(), q.end(), [](const zevtest::Reply &r) { return r.type == IVRA_MSG_EQ_SET_SIG; });
    ASSERT_NE(q.end(), off);
    EXPECT_EQ(U16(22) + U16(1) + U16(0x2005) + U16(4) + U32(0), off->payload);
    /* the rectifier removed: gone at the answer of the next refresh */
    const auto info = std::find_if(q.begin(), q.end(), [](const zevtest::Reply &r) { return r.type == IVRA_MSG_EQ_GET_EQUIP_INFO; });
    ASSERT_NE(q.end(), info);
    // Equipment 22 is missing from this answer and its entry disappears, while 23 now has the
    // ordinal 2 and is renamed to match. The list is rebuilt from the answer alone, so the third
    // line becomes empty.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, info->type, info->seq, RectifierInfo({{21, 1}, {23, 2}}));
    EXPECT_EQ("Rectifier1", AnyRowNear(12));
    EXPECT_EQ("Rectifier2", AnyRowNear(24));
    EXPECT_EQ("", AnyRowNear(36));
    Enter(2, LUI_EVT_LEAVE);
}

/* ---- the settings menu ---- */

TEST_F(LuiPduTest, SetSignalStepsAtTheEdges)
{
    Start();
    // Raised before the menu is opened, so that no password gate comes between Open and the query
    // expected next.
    m_pFrame->SetUserLevel(1);
    struct Case {
        const char *pszName;
        u16 u16Sig;
        std::string start;
        u8 u8Key;
        u32 u32Hold;
        int iPresses;
        // Holds the raw bytes of the value, not its number: -4 in an s8 is one byte, 0xFC, and is
        // not extended to 32 bits.
        u32 u32Expected;
    };
    // The float cases separate clamping from wrapping: a step that would pass 1.0 stops at it, and
    // only a step from the limit itself goes round to the other end. Integers count each step on
    // its own, so 0xFFFFFFEE runs through 0xFFFFFFEF, 0xFFFFFFF0, 0x10 and 0x11 to 0x12.
    const Case kCases[] = {
        {"u16 held 3 s: 11 steps, 5 to the maximum, the 6th wraps, 5 above the minimum", kSigU16, U16(65), LUI_KEY_UP,
         3000, 1, 55},
        {"float 0.92 up clamps to 1.0", kSigFloat, U32(FloatBits(0.92f)), LUI_KEY_UP, 1, 1, FloatBits(1.0f)},
        {"float 1.0 up wraps to 0.0", kSigFloat, U32(FloatBits(1.0f)), LUI_KEY_UP, 1, 1, FloatBits(0.0f)},
        {"float 0.0 down wraps to 1.0", kSigFloat, U32(FloatBits(0.0f)), LUI_KEY_DOWN, 1, 1, FloatBits(1.0f)},
        {"s8 -5 up to -4", kSigS8, U8(static_cast<u8>(-5)), LUI_KEY_UP, 1, 1, static_cast<u8>(-4)},
        {"enumeration at its last entry up to the first", kSigEnum, U32(2), LUI_KEY_UP, 1, 1, 0},
        {"a value not in the list stays", kSigEnum, U32(7), LUI_KEY_DOWN, 1, 1, 7},
        {"u32 up toward a maximum above 0x7FFFFFFF", kSigU32, U32(0x20u), LUI_KEY_UP, 1, 1, 0x21u},
        {"u32 up across 0x7FFFFFFF", kSigU32, U32(0x7FFFFFFFu), LUI_KEY_UP, 1, 1, 0x80000000u},
        {"u32 near 0xFFFFFFFF held 1.2 s: 5 steps over the maximum", kSigU32, U32(0xFFFFFFEEu), LUI_KEY_UP, 1200, 1, 0x12u},
        {"u32 at its maximum wraps to the minimum", kSigU32, U32(0xFFFFFFF0u), LUI_KEY_UP, 1, 1, 0x10u},
        {"u32 at its minimum down wraps to the maximum", kSigU32, U32(0x10u), LUI_KEY_DOWN, 1, 1, 0xFFFFFFF0u},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The reference and the list live for one pass of the loop only, and the menu is created
        // from their address; it therefore has to be deleted before the pass ends.
        const LuiSigRef stRef = {kEquip, kType, c.u16Sig};
        const LuiSigList stList = {1, &stRef, 1, 0};
        auto *pMenu = static_cast<CPduBarMenuSetSig *>(Open(CPduBarMenuSetSig::Create(&stList)));
        auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, q.size());
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q[0].seq, ValueAnswer({{c.u16Sig, c.start}}));
        // State 3 is reached when the values have arrived, and Enter leads to 4, the editing in
        // which Up and Down change the value. Without these checks a key sent too early would look
        // like a wrong step.
        ASSERT_EQ(3u, pMenu->GetState());
        Key(LUI_KEY_ENTER);
        ASSERT_EQ(4u, pMenu->GetState());
        for (int i = 0; i < c.iPresses; ++i) {
            Key(c.u8Key, c.u32Hold);
        }
        u8 au8[4] = {};
        const u16 u16Len = pMenu->GetWorkingValue(au8, sizeof(au8));
        u32 v = 0;
        // Puts the bytes together with the lowest first. The value is one byte long for an s8 and
        // two for a u16; the bytes above stay 0, as the expected numbers assume.
        for (u16 i = 0; i < u16Len && i < 4; ++i) {
            v |= static_cast<u32>(au8[i]) << (8 * i);
        }
        EXPECT_EQ(c.u32Expected, v);
        pMenu->OnEvent(LUI_EVT_LEAVE, nullptr, nullptr);
        // Open has put this menu last in the list. It is taken off before the delete, or TearDown
        // would delete it a second time.
        m_owned.pop_back();
        delete pMenu;
        (void)Sent(IVRA_MODULE_EQUIP_MANAGER);
    }
}

// Follows one setting through the states: 3 shown, 4 editing, 5 waiting for the answer to the set
// request, back to 4 on a refusal and on to 2, reading anew, on success. The operation log is
// written only after success, never when the request is sent.
TEST_F(LuiPduTest, SetSignalRefusedResumesEditingAcceptedIsLogged)
{
    Start();
    m_pFrame->SetUserLevel(1);
    const LuiSigRef stRef = {kEquip, kType, kSigU16};
    const LuiSigList stList = {1, &stRef, 1, 0};
    auto *pMenu = static_cast<CPduBarMenuSetSig *>(Open(CPduBarMenuSetSig::Create(&stList)));
    auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, q[0].seq, ValueAnswer({{kSigU16, U16(55)}}));
    // Outside editing the bottom row shows the value with its unit and, in brackets, the limits of
    // the setting.
    EXPECT_EQ("55V(50~70)", AnyRowNear(36));
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    ASSERT_EQ(5u, pMenu->GetState());
    q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, q[0].type);
    EXPECT_EQ(U16(kEquip) + U16(1) + U16(kSigU16) + U16(2) + U16(56), q[0].payload);
    /* refused: the old value, editing again */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, q[0].seq, U16(0) + U16(kEquip) + U16(1) + U16(kSigU16) + U16(0));
    // The refusal ends the waiting and drops the typed 56: the working value is the 55 read at the
    // start. The next Up therefore yields 56 again, the number the log has to show.
    EXPECT_EQ(4u, pMenu->GetState());
    u8 au8[2] = {};
    ASSERT_EQ(2u, pMenu->GetWorkingValue(au8, 2));
    EXPECT_EQ(55, au8[0]);
    EXPECT_TRUE(Sent(IVRA_MODULE_USER).empty());
    /* accepted: logged in the short form */
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, q[0].seq,
            U16(0) + U16(kEquip) + U16(1) + U16(kSigU16) + U16(LUI_SET_SUCCEEDED));
    const auto log = Sent(IVRA_MODULE_USER);
    ASSERT_EQ(1u, log.size());
    ASSERT_EQ(45u, log[0].payload.size());
    // The nine bytes are the zero byte, type, equipment, signal and a two-byte value, so only the
    // part a u16 fills is compared and not the rest of the 20-byte field.
    EXPECT_EQ(U8(0) + U16(kType) + U16(kEquip) + U16(kSigU16) + U16(56), log[0].payload.substr(25, 9));
    EXPECT_EQ(2u, pMenu->GetState()) << "the values read again";
}

}  // namespace

namespace {

/* ---- the alarm lists and the equipment-type list ---- */

TEST_F(LuiPduTest, ActiveAlarmsAskedAgainEverySecond)
{
    Start();
    Open(CPduMenuActiveAlarm::Create(nullptr));
    // A refresh has two steps: the equipment is asked for first, and only its answer leads to the
    // request for the alarms. Both are answered empty here, because only the timing is tested.
    auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, q[0].type);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, U16(0) + U16(0) + U16(0));
    auto a = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, a[0].type);
    Deliver(IVRA_MODULE_ALARM, a[0].type, a[0].seq, U16(0));
    // Three rounds show that the refresh repeats and is not a single retry. Both requests are
    // answered in each round, so the next one starts from a completed refresh; four ticks are
    // still too early, the fifth completes the second.
    for (int i = 0; i < 3; ++i) {
        Ticks(4);
        EXPECT_TRUE(Sent(IVRA_MODULE_EQUIP_MANAGER).empty()) << "not before the fifth tick";
        Ticks(1);
        q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, q.size()) << "asked again after 1 s";
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, U16(0) + U16(0) + U16(0));
        a = Sent(IVRA_MODULE_ALARM);
        ASSERT_EQ(1u, a.size());
        Deliver(IVRA_MODULE_ALARM, a[0].type, a[0].seq, U16(0));
    }
}

const char *const kRectName[] = {NINE("Rect")};
const char *const kBattName[] = {NINE("Batt")};

/* The equipment of an alarm is titled by its type's name, a blank and its display number (the
 * generic lists write "Rect2"), in the active list and on the history's first page. */
TEST_F(LuiPduTest, AlarmListsTitleTheEquipmentWithABlankBeforeItsNumber)
{
    const CfgAlarmItem astAlarm[] = {{0x3001, 1, 0, nullptr, kRectName, nullptr, nullptr}};
    const CfgTypeRecord stRect = {0x8002, 1, kRectName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, astAlarm};
    // Registers the type whose name "Rect" forms the first half of the title; the number after the
    // blank comes from the equipment answer below.
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&stRect));
    Start();
    // One group of type 0x8002 with one equipment: id 11, display number 2. The two differ so that
    // a title built from the id would show up as "Rect 11".
    const std::string equips = U16(0) + U16(0) + U16(1) + U16(0x8002) + U16(1) + U16(11) + U16(2) + std::string(20, '\0');
    /* the active list: {count; serial, equipment, alarm, start, 4 spare, flags, 2 spare} */
    Open(CPduMenuActiveAlarm::Create(nullptr));
    auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, equips);
    auto a = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, a.size());
    // The record refers to its equipment by the id 11 and to its alarm by 0x3001; the list has to
    // look the equipment up in the answer before it to find type and display number.
    Deliver(IVRA_MODULE_ALARM, a[0].type, a[0].seq,
            U16(1) + U32(40) + U16(11) + U16(0x3001) + U32(1709618828) + U32(0) + U16(0x4000) + U16(0));
    EXPECT_EQ("Rect 2", Row(0));
    Enter(1, LUI_EVT_LEAVE);
    /* the history: 769, the present and the persisted equipment, then the first record (771) */
    Open(CPduMenuHistoryAlarm::Create(nullptr));
    a = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, a.size());
    // The answer opens with 1, where the home screen's counts open with 0, and reports a single
    // record, so the history has one page to ask for.
    Deliver(IVRA_MODULE_ALARM, a[0].type, a[0].seq, U8(1) + U16(1) + U16(0) + U16(0) + U16(0));
    for (u16 u16Source : {0, 1}) {
        q = Sent(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, q.size()) << u16Source;
        // The first four bytes of the equipment answer are status and source. They are cut off and
        // written anew, so the same equipment is delivered first with source 0 and then with
        // source 1.
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq,
                U16(0) + U16(u16Source) + equips.substr(4));
    }
    a = Sent(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, a.size());
    // The second time is 3600 s after the first: the alarm began and ended one hour apart.
    Deliver(IVRA_MODULE_ALARM, a[0].type, a[0].seq,
            U8(0) + U16(1) + std::string(8, '\0') + U16(11) + U16(0x3001) + U32(1709618828) + U32(1709622428) +
                U32(0) + U16(0x4000) + U16(0));
    Ticks(11);
    EXPECT_EQ("Rect 2", Row(0));
}
const CfgSampleItem kOneItem[] = {{0x1001, CFG_BITS(0, CFG_TYPE_U16), 0, nullptr, kNameVolt, kUnitV, nullptr, nullptr}};
// Gives the type a name and a sample in the registry. The type 0x8003 of the next test has no
// record at all, and the members after the sample table are left at zero.
const CfgTypeRecord kRectGroup = {0x8002, 1, kRectName, nullptr, 1, kOneItem};
const CfgTypeRecord kBattGroup = {0x8004, 1, kBattName, nullptr, 1, kOneItem};

/* 258 {u16 equipment; u16 types; per type u16 type, u16 n, n x u16 id} */
std::string EquipList(const std::vector<std::pair<u16, u16>> &types)
{
    // A type without equipment still writes its type and a count of 0. The ids start again at
    // 0x100 for each type, since the test looks only at types and counts.
    std::string s = U16(0) + U16(static_cast<u32>(types.size()));
    for (const auto &t : types) {
        s += U16(t.first) + U16(t.second);
        for (u16 i = 0; i < t.second; ++i) {
            s += U16(static_cast<u32>(0x100 + i));
        }
    }
    return s;
}

TEST_F(LuiPduTest, TypeListSkipsEmptyTypesWrapsAndKeepsItsListBeyondEightyTypes)
{
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kRectGroup));
    ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&kBattGroup));
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
    Start();
    const AlarmCfgMenuParam stTemplate = {0, 0, {1, 1, 1, 0, 0}};
    const LuiAlarmCfgListItem stItem = {0, 1, LUI_ALARM_CFG_CHILD_LIST, &stTemplate, CMenuNormalSignalList::Create};
    auto *pList = static_cast<CPduMenuNormalEquipTypeList *>(Open(CPduMenuNormalEquipTypeList::Create(&stItem)));
    auto q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_LIST, q[0].type);
    // The middle type has no equipment and is dropped while the list is filled, so the entries
    // close up and index 1 holds 0x8004.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, EquipList({{0x8002, 2}, {0x8003, 0}, {0x8004, 1}}));
    ASSERT_EQ(2u, pList->GetTypeCount()) << "the type without equipment is not listed";
    EXPECT_EQ(0x8002u, pList->GetType(0));
    EXPECT_EQ(0x8004u, pList->GetType(1));
    Key(LUI_KEY_UP);
    EXPECT_EQ(1u, pList->GetCursor()) << "Up on the first selects the last";
    /* 81 types: logged, the list stays */
    std::vector<std::pair<u16, u16>> many;
    // One more than the 80 types the list can hold.
    for (u16 i = 0; i < 81; ++i) {
        many.push_back({static_cast<u16>(0x9000 + i), 1});
    }
    // Ten ticks are the list's 2 s; the refresh brings the oversized answer to a list that is
    // already filled.
    Ticks(10);
    q = Sent(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, q.size()) << "asked again after 2 s";
    Deliver(IVRA_MODULE_EQUIP_MANAGER, q[0].type, q[0].seq, EquipList(many));
    // The answer is rejected as a whole and not cut to its first 80 types: the two earlier entries
    // remain, the second still 0x8004.
    EXPECT_EQ(2u, pList->GetTypeCount());
    EXPECT_EQ(0x8004u, pList->GetType(1));
    EXPECT_EQ(1u, zevtest::CountInLog("ExceedMaxType"));
}

}  // namespace
