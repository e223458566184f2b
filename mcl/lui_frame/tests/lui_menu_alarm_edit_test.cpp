/*
 * The configuration menu of one alarm on the recording panel: what it reads
 * when entered (323 and 269, then 328 for the relays the alarm drives, then
 * 324 for the enables), the items and their limits, the equipment choice
 * with "All", the relay choices kept until "Save Config", each change sent
 * to the equipment manager and applied and logged only when it is answered
 * without failure, and the answers that are refused, cut short or absent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "lui_menu_alarm_edit.h"
#include "lui_port_fixture.h"

namespace {

using namespace zevtest::lefields;

// Plays the equipment manager to the configuration menu of one alarm and checks requests, screen
// text and state after the keys. Open does the loading: 323 and 269 go out on entry, the
// equipments from 269 become the keys of 328, its answer brings state 3 and the request 324, whose
// answer brings state 4. From there Enter leads to choosing an equipment (5) or a relay (6), or to
// editing a value (7), and a change that has been sent waits in 8. An accepted change returns to
// 4, a refused or lost one to 7 or 6. Registry and relay table belong to one singleton, which is
// reset around each test.
constexpr u16 kType = 0x8002;
constexpr u16 kAlarm = 0x0642;
constexpr u16 kSys = 0x8001;

const char *const kTypeName[CFG_LANGUAGES] = {LUI_NINE("Rect")};
const char *const kAlarmName[CFG_LANGUAGES] = {LUI_NINE("CommFail")};
const CfgAlarmItem kAlarms[] = {{kAlarm, 1, 0, nullptr, kAlarmName, nullptr, nullptr}};
const CfgTypeRecord kGroup = {kType, CFG_LANGUAGES, kTypeName, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kAlarms};

/* Row 0 stands for none; relays 1 and 2 named by their texts, relay 3 without a name. */
CfgDoRow g_astRows[] = {
    {0, 0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {kSys, 1, 0x2301, 0xBF01, 75, {0, 0, 0}, {0, 0, 0}},
    {kSys, 1, 0x2302, 0xBF02, 76, {0, 0, 0}, {0, 0, 0}},
    {kSys, 1, 0x2303, 0xBF03, 0, {0, 0, 0}, {0, 0, 0}},
};
// The count of 4 includes row 0, so a relay's index in the menu is one less than its row:
// GetRelay(0) is row 1 with 0xBF01. The index after the last relay, 3 here, is the "Save Config"
// entry.
const CfgDoTable kRelays = {4, 0, g_astRows, nullptr, {}};

const char *const kYes[] = {LUI_NINE("Yes")};
const char *const kNo[] = {LUI_NINE("No")};
const char *const kEnable[] = {LUI_NINE("Enable")};
const char *const kDisable[] = {LUI_NINE("Disable")};
const char *const kCritical[] = {LUI_NINE("Critical")};
const char *const kMajor[] = {LUI_NINE("Major")};
const char *const kMinor[] = {LUI_NINE("Minor")};
const char *const kWarning[] = {LUI_NINE("Warning")};
const char *const kItem0[] = {LUI_NINE("Alarm Enable")};
const char *const kItem1[] = {LUI_NINE("Alarm Severity")};
const char *const kItem2[] = {LUI_NINE("Output Relay")};
const char *const kItem3[] = {LUI_NINE("Generation Delay")};
const char *const kItem4[] = {LUI_NINE("Clear Delay")};
const char *const kAll[] = {LUI_NINE("All")};
const char *const kNumber[] = {LUI_NINE("No.")};
const char *const kAlm1[] = {LUI_NINE("Alm1")};
const char *const kAlm2[] = {LUI_NINE("Alm2")};
const char *const kSave[] = {LUI_NINE("Save Config")};
// Each text has a number of its own, which is not its position. 75 and 76 also stand in relay rows
// 1 and 2, so a change here has to be made there too.
const LuiTextRow kTexts[] = {{1, kYes},    {2, kNo},      {4, kEnable},  {5, kDisable}, {7, kCritical},
                             {8, kMajor},  {9, kMinor},   {10, kWarning}, {66, kItem0},  {67, kItem1},
                             {68, kItem2}, {69, kItem3},  {70, kItem4},  {72, kAll},    {73, kNumber},
                             {75, kAlm1},  {76, kAlm2},   {113, kSave}};

// The five flags stand for the items in order, from the enable to the clear delay.
const AlarmCfgMenuParam kFirstThree = {kType, kAlarm, {1, 1, 1, 0, 0}};

struct Equip {
    u16 u16Id;
    // With 0 the equipment has no ordinal and is labelled by its position, so the third entry of
    // kThree appears as No.3.
    u16 u16Ordinal;
    u8 u8Enable;
};

/* The alarm's parameters as 323 gives them: severity, second word, generation and clear delay. */
struct Params {
    u16 au16[4];
};
// No item shows the word 0x77, but it has to come back unchanged when the severity is set. A value
// other than 0 makes a lost word visible.
constexpr Params kParams = {{1, 0x77, 30, 10}};

std::string EquipInfo(const std::vector<Equip> &equips, u16 u16Type = kType)
{
    // The header takes 10 bytes, from the status to the equipment count, and each equipment 24.
    // Tests that cut or alter this answer rely on these sizes.
    std::string s = U16(0) + U16(0) + U16(1) + U16(u16Type) + U16(static_cast<u32>(equips.size()));
    for (const Equip &e : equips) {
        s += U16(e.u16Id) + U16(e.u16Ordinal) + std::string(20, '\0');
    }
    return s;
}
// The expected body of both the 328 and the 324 request, which name each equipment together with
// the alarm.
std::string Keys(const std::vector<Equip> &equips)
{
    std::string s = U16(static_cast<u32>(equips.size()));
    for (const Equip &e : equips) {
        s += U16(e.u16Id) + U16(kAlarm);
    }
    return s;
}
/* A 328 answer: the first equipment's relations to the given relay settings, none for the others. */
std::string Relations(const std::vector<Equip> &equips, const std::vector<u16> &sigs)
{
    std::string s = U16(static_cast<u32>(equips.size()));
    for (size_t i = 0; i < equips.size(); ++i) {
        // The other equipments get a relation count of 0 with no records behind it, so they take 6
        // bytes each, while the first takes 6 and 8 more per relation.
        s += U16(equips[i].u16Id) + U16(kAlarm) + U16((i == 0) ? static_cast<u32>(sigs.size()) : 0u);
        for (size_t j = 0; i == 0 && j < sigs.size(); ++j) {
            s += U16(kSys) + U16(1) + U16(sigs[j]) + U16(0);
        }
    }
    return s;
}
// Each equipment takes 5 bytes after the count, the enable being a single byte, so three
// equipments make 17 bytes.
std::string Enables(const std::vector<Equip> &equips)
{
    std::string s = U16(static_cast<u32>(equips.size()));
    for (const Equip &e : equips) {
        s += U16(e.u16Id) + U16(kAlarm) + std::string(1, static_cast<char>(e.u8Enable));
    }
    return s;
}
/* 322 and 327 answers {u16 k; k x (u16; u16; u16 result)}. */
std::string Results(const std::vector<Equip> &equips, const std::vector<u16> &results)
{
    std::string s = U16(static_cast<u32>(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        // The equipments are used in rotation, so there may be more results than equipments. When
        // results are given, equips must not be empty, because a remainder by 0 is undefined.
        s += U16(equips[i % equips.size()].u16Id) + U16(kAlarm) + U16(results[i]);
    }
    return s;
}

/* A run of glyphs on a line of the panel: where it starts, its text and whether it is inverted. */
struct Glyphs {
    int x;
    std::string text;
    bool bInverted;
};

// Puts the type with its alarm, the relay table and the texts in place and owns the menu under
// test. That menu is made by hand and not by the menu tree, so each test loads it itself and has
// to take the frame off it before it is destroyed.
class LuiAlarmEditTest : public luitest::PortScreensTest {
protected:
    void SetUp() override
    {
        PortScreensTest::SetUp();
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(kTexts, sizeof(kTexts) / sizeof(kTexts[0]), 1));
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        ASSERT_EQ(0u, pCfg->RegisterItem(&kGroup));
        pCfg->SetDoTable(&kRelays);
    }
    void TearDown() override
    {
        if (m_pMenu != nullptr) {
            // Entering menu 1 first means that m_pMenu is no longer the frame's current menu when
            // the object is destroyed.
            Enter(1, LUI_EVT_LEAVE);
            m_pMenu.reset();
        }
        CIvraCfgModule::GetInstance()->ResetForTest();
        PortScreensTest::TearDown();
    }
    /* Entered and loaded: 323 and 269 answered, 328 with the relations of the first equipment, 324. */
    void Open(const std::vector<Equip> &equips, const std::vector<u16> &relations = {},
              const AlarmCfgMenuParam &stParam = kFirstThree, const Params &stParams = kParams)
    {
        m_equips = equips;
        // m_pMenu owns the new menu from here on. The assignment destroys an older one, so a
        // caller that opens several has to leave the previous one first.
        m_pMenu.reset(static_cast<CBarMenuAlarmCfg *>(CBarMenuAlarmCfg::Create(&stParam)));
        ASSERT_NE(nullptr, m_pMenu);
        EnterMenu(m_pMenu.get());
        const auto q = SentTo(IVRA_MODULE_EQUIP_MANAGER);
        // Both requests go out on entry, and the indexes below rely on 323 coming before 269.
        ASSERT_EQ(2u, q.size());
        EXPECT_EQ(IVRA_MSG_EQ_GET_ALARM_PARAM, q[0].type);
        EXPECT_EQ(U16(kType) + U16(1) + U16(kAlarm), q[0].payload);
        EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, q[1].type);
        EXPECT_EQ(U16(kType) + U16(0), q[1].payload);
        // The title is checked before any answer is delivered, so it comes from the registered
        // alarm name.
        EXPECT_EQ("CommFail", Line(0));
        std::string params = U16(kType) + U16(1) + U16(kAlarm);
        for (u16 u16P : stParams.au16) {
            params += U16(u16P);
        }
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_PARAM, q[0].seq, params);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q[1].seq, EquipInfo(equips));
        // The 269 answer is what sets off this request, because it supplies the equipment ids; the
        // parameters from 323 are not needed for it.
        const zevtest::Reply r = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_GET_ALARM_RELATION, r.type);
        EXPECT_EQ(Keys(equips), r.payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, r.type, r.seq, Relations(equips, relations));
        EXPECT_EQ(3u, m_pMenu->GetState());
        const zevtest::Reply e = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(IVRA_MSG_EQ_GET_ALARM_ENABLE, e.type);
        EXPECT_EQ(Keys(equips), e.payload);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, e.type, e.seq, Enables(equips));
        EXPECT_EQ(4u, m_pMenu->GetState());
    }
    /* The request a change sent, answered. */
    zevtest::Reply Answer(u16 u16Type, const std::string &answer)
    {
        // Taken from the queue before the delivery, because the answer carries the request's type
        // and sequence number. The request is returned so that a test can compare its payload.
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(u16Type, q.type);
        EXPECT_EQ(8u, m_pMenu->GetState()) << "waiting for the answer";
        Deliver(IVRA_MODULE_EQUIP_MANAGER, q.type, q.seq, answer);
        return q;
    }
    /* The runs of glyphs on line 2 (the value line): cells next to each other of one colour, blanks
     * at their ends left out. */
    static std::vector<Glyphs> Runs(int iLine = 2)
    {
        std::vector<Glyphs> runs;
        const int y = iLine * luitest::kLinePitch + 2;
        for (int x = 0; x + luitest::kGlyphW <= 128;) {
            const luitest::Cell c = luitest::CellAt(x, y);
            // Text can start at any column, so the search moves pixel by pixel until it meets a
            // printable glyph, and then on in whole glyphs.
            if (c.c < 0x20 || c.c >= 0x7F) {
                ++x;
                continue;
            }
            Glyphs run = {x, "", c.bInverted};
            for (; x + luitest::kGlyphW <= 128; x += luitest::kGlyphW) {
                const luitest::Cell d = luitest::CellAt(x, y);
                // A change of colour ends the run without moving x, so the outer loop begins the
                // next run on this very cell: "[600]s" gives the run "600" and a run "s" that
                // touches it.
                if (d.c < 0x20 || d.c >= 0x7F || d.bInverted != run.bInverted) {
                    break;
                }
                run.text.push_back(d.c);
            }
            // Outer blanks are cut and x moves along with them: with two leading blanks at x 40
            // the run starts at 52. A run of nothing but blanks is dropped.
            const size_t uFirst = run.text.find_first_not_of(' ');
            if (uFirst != std::string::npos) {
                run.x += static_cast<int>(uFirst) * luitest::kGlyphW;
                run.text = run.text.substr(uFirst, run.text.find_last_not_of(' ') - uFirst + 1);
                runs.push_back(run);
            }
        }
        return runs;
    }
    /* Line 2 as text: the inverted runs in brackets, a blank between runs that do not touch. */
    static std::string Shown()
    {
        std::string s;
        int iEnd = -1;
        for (const Glyphs &r : Runs()) {
            // Whether runs touch shows in the result: a unit directly behind its value gives
            // "[0]s", a label apart from its value gives "[All] Enable".
            s += (s.empty() || r.x == iEnd) ? "" : " ";
            s += r.bInverted ? "[" + r.text + "]" : r.text;
            iEnd = r.x + luitest::kGlyphW * static_cast<int>(r.text.size());
        }
        return s;
    }
    /* The code records {kind; a; b; c; data...} of the operation log since the last call. */
    static std::vector<std::string> OperLogCodes()
    {
        std::vector<std::string> out;
        for (const auto &m : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
            // The code record is taken as 8 bytes from offset 25: the kind, three 16-bit words and
            // one data byte, the same layout that Code builds. substr throws when a payload is
            // shorter than 25 bytes.
            out.push_back(m.payload.substr(25, 8));
        }
        return out;
    }
    static std::string Code(u8 u8Kind, u16 u16A, u16 u16B, u16 u16C, u8 u8Data)
    {
        return std::string(1, static_cast<char>(u8Kind)) + U16(u16A) + U16(u16B) + U16(u16C) +
               std::string(1, static_cast<char>(u8Data));
    }

    std::unique_ptr<CBarMenuAlarmCfg> m_pMenu;
    std::vector<Equip> m_equips;
};

const std::vector<Equip> kOne = {{21, 1, 1}};
// The second equipment is disabled, which makes All disabled, and the third has no ordinal, which
// brings in the label by position.
const std::vector<Equip> kThree = {{21, 1, 1}, {22, 2, 0}, {23, 0, 1}};

TEST_F(LuiAlarmEditTest, LoadsTheAlarmItsRelaysAndEnablesThenShowsTheFirstItem)
{
    Open(kThree, {0x2302});
    EXPECT_EQ(4u, m_pMenu->GetEquipEntries()) << "three equipments and All";
    // The enable of All is worked out from the equipments and is 1 only when each of them has 1.
    EXPECT_EQ(0u, m_pMenu->GetEquip(3)->u8Enable) << "1, 0, 1: All is disabled";
    ASSERT_EQ(3u, m_pMenu->GetRelayCount());
    EXPECT_EQ(0xBF01u, m_pMenu->GetRelay(0)->u16DoDevId);
    EXPECT_EQ(0u, m_pMenu->GetRelay(0)->u16Flag);
    EXPECT_EQ(1u, m_pMenu->GetRelay(1)->u16Flag) << "the relation to relay 2's setting";
    // This entry's flag is 1 from the start, which is why the line later reads "[Save Config] Yes"
    // before anything was chosen there.
    EXPECT_EQ(1u, m_pMenu->GetRelay(3)->u16Flag) << "Save Config";
    EXPECT_EQ(30u, m_pMenu->GetParam(2));
    EXPECT_EQ("Alarm Enable", Line(1));
    EXPECT_EQ("No.1 Enable", Shown());
    const std::vector<Glyphs> runs = Runs();
    ASSERT_EQ(2u, runs.size());
    // "Enable" is 36 pixels wide and has to end at 120, so it starts at 84.
    EXPECT_EQ(128 - 8, runs[1].x + 6 * static_cast<int>(runs[1].text.size())) << "8 pixels right of the value";
    EXPECT_TRUE(ScrollBarShown()) << "three items offered";
}

TEST_F(LuiAlarmEditTest, TheItemsTheirValuesAndLimits)
{
    const AlarmCfgMenuParam stAll = {kType, kAlarm, {1, 1, 1, 1, 1}};
    Open(kOne, {}, stAll, Params{{2, 0, 590, 0}});
    struct Case {
        const char *pszName;
        std::vector<std::pair<u8, u32>> keys;   /* key and hold time */
        u8 u8Item;
        u16 u16Value;
        std::string shown;
    };
    // One menu goes through all cases, each starting where the one before stopped, so their order
    // matters. The held key adds 19 to 590; 609 is beyond 600, so the value becomes 0 instead of
    // stopping at the maximum. Escape then drops that edit and 590 is back. In the last case the
    // severity goes from 2 to 3, and the next Up gives 0.
    const Case cases[] = {
        {"the enable of the one equipment, no label", {}, 0, 1, "Enable"},
        {"the severity", {{LUI_KEY_DOWN, 1}}, 1, 2, "Minor"},
        {"the relays: the first relay's choice", {{LUI_KEY_DOWN, 1}}, 2, 0, "Alm1 No"},
        {"the generation delay with its unit", {{LUI_KEY_DOWN, 1}}, 3, 590, "590s"},
        {"held over 4 s: 19 steps, above 600 the minimum", {{LUI_KEY_ENTER, 1}, {LUI_KEY_UP, 4500}}, 3, 0, "[0]s"},
        {"down from the minimum: the maximum", {{LUI_KEY_DOWN, 1}}, 3, 600, "[600]s"},
        {"600 held up: 0", {{LUI_KEY_UP, 2500}}, 3, 0, "[0]s"},
        {"Escape reloads the stored value", {{LUI_KEY_ESC, 1}}, 3, 590, "590s"},
        {"Up from the first item wraps to the last", {{LUI_KEY_DOWN, 1}, {LUI_KEY_DOWN, 1}}, 0, 1, "Enable"},
        {"and back", {{LUI_KEY_UP, 1}}, 4, 0, "0s"},
        {"the enable edited: 0..1 with wrap", {{LUI_KEY_DOWN, 1}, {LUI_KEY_ENTER, 1}, {LUI_KEY_UP, 1}}, 0, 0,
         "[Disable]"},
        {"the severity wraps 3 -> 0", {{LUI_KEY_ESC, 1}, {LUI_KEY_DOWN, 1}, {LUI_KEY_ENTER, 1}, {LUI_KEY_UP, 1},
                                        {LUI_KEY_UP, 1}}, 1, 0, "[Critical]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        for (const auto &k : c.keys) {
            Key(k.first, k.second);
        }
        EXPECT_EQ(c.u8Item, m_pMenu->GetItem());
        EXPECT_EQ(c.u16Value, m_pMenu->GetValue());
        EXPECT_EQ(c.shown, Shown());
    }
    EXPECT_TRUE(SentTo(IVRA_MODULE_EQUIP_MANAGER).empty()) << "nothing saved";
}

TEST_F(LuiAlarmEditTest, OneEquipmentGoesStraightToEditingItsEnable)
{
    Open(kOne);
    EXPECT_EQ(1u, m_pMenu->GetEquipEntries()) << "no All";
    // With a single equipment there is nothing to choose, so state 5 is passed over.
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(7u, m_pMenu->GetState());
    Key(LUI_KEY_UP);
    EXPECT_EQ("[Disable]", Shown());
    Key(LUI_KEY_ENTER);
    const zevtest::Reply q = Answer(IVRA_MSG_EQ_SET_ALARM_ENABLE, Results(kOne, {0}));
    // The string of one zero character adds a real byte. A literal "\0" would be taken as an empty
    // C string and add nothing, leaving the expected payload one byte short.
    EXPECT_EQ(U16(1) + U16(21) + U16(kAlarm) + std::string(1, '\0'), q.payload);
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ(0u, m_pMenu->GetEquip(0)->u8Enable);
    // The record of kind 2 carries the type, the equipment, the alarm and the new enable, here 0.
    EXPECT_EQ((std::vector<std::string>{Code(2, kType, 21, kAlarm, 0)}), OperLogCodes());
}

TEST_F(LuiAlarmEditTest, AllOfSeveralEquipmentsTheirLabelsAndTheSavedEnable)
{
    struct Case {
        const char *pszName;
        std::vector<Equip> equips;
        std::string all;   /* line 2 at All */
    };
    const Case cases[] = {
        {"1, 1, 1: All enabled", {{21, 1, 1}, {22, 2, 1}, {23, 3, 1}}, "[All] Enable"},
        {"1, 0, 1: All disabled", {{21, 1, 1}, {22, 2, 0}, {23, 3, 1}}, "[All] Disable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Open(c.equips);
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(5u, m_pMenu->GetState());
        // The brackets show what the keys act on: the equipment's label in this state, its value
        // after the next Enter.
        EXPECT_EQ("[No.1] Enable", Shown());
        Key(LUI_KEY_UP);
        EXPECT_EQ(3u, m_pMenu->GetEquipIndex()) << "Up from the first: All, at the end";
        EXPECT_EQ(c.all, Shown());
        Key(LUI_KEY_ESC);
        EXPECT_EQ(4u, m_pMenu->GetState());
        EXPECT_EQ(0u, m_pMenu->GetEquipIndex());
        // The next Open destroys this menu, so the frame has to leave it first.
        Enter(1, LUI_EVT_LEAVE);
    }
    /* an equipment without an ordinal is labelled by its position */
    Open(kThree);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_DOWN, 1);
    Key(LUI_KEY_DOWN, 1);
    EXPECT_EQ("[No.3] Enable", Shown());
    /* All saved: one 322 for the three, each equipment logged */
    Key(LUI_KEY_DOWN, 1);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    // All stood at 0 because equipment 22 is disabled, and Up makes it 1. The inversion has moved
    // from the label to the value.
    EXPECT_EQ("All [Enable]", Shown());
    Key(LUI_KEY_ENTER);
    const zevtest::Reply q = Answer(IVRA_MSG_EQ_SET_ALARM_ENABLE, Results(kThree, {0, 0, 0}));
    EXPECT_EQ(U16(3) + U16(21) + U16(kAlarm) + "\x01" + U16(22) + U16(kAlarm) + "\x01" + U16(23) + U16(kAlarm) + "\x01",
              q.payload);
    // The loop runs to index 3, so it covers All as well, which has to follow the three equipments
    // it was saved for.
    for (u16 i = 0; i < 4; ++i) {
        EXPECT_EQ(1u, m_pMenu->GetEquip(i)->u8Enable) << i;
    }
    EXPECT_EQ((std::vector<std::string>{Code(2, kType, 21, kAlarm, 1), Code(2, kType, 22, kAlarm, 1),
                                        Code(2, kType, 23, kAlarm, 1)}),
              OperLogCodes());
}

TEST_F(LuiAlarmEditTest, RelayChoicesKeptUntilSaveConfigOrDroppedOnEscape)
{
    const std::vector<Equip> two = {{21, 1, 1}, {22, 2, 1}};
    // Only the first of the two equipments has the relation to 0x2302, and relay 2 is flagged all
    // the same.
    Open(two, {0x2302});
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_DOWN);
    ASSERT_EQ(2u, m_pMenu->GetItem());
    EXPECT_EQ("Alm1 No", Shown());
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(6u, m_pMenu->GetState());
    EXPECT_EQ("[Alm1] No", Shown());
    /* relay 1 chosen, then Escape: the choices are the flags again */
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    EXPECT_EQ(6u, m_pMenu->GetState()) << "a relay's choice is only noted";
    // The choice is kept apart from the relay's flag, which holds the stored relation. That is
    // what lets Escape restore the choices from the flags.
    EXPECT_EQ(1u, m_pMenu->GetChoice(0));
    EXPECT_TRUE(SentTo(IVRA_MODULE_EQUIP_MANAGER).empty());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ(0u, m_pMenu->GetChoice(0));
    EXPECT_EQ(1u, m_pMenu->GetChoice(1));
    /* relay 1 on, relay 2 off, relay 3 without a name, then Save Config */
    Key(LUI_KEY_ENTER);
    // This second Enter moves from the relay's label to its value; the one after Up notes the
    // choice and returns to the relays.
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("[Alm2] Yes", Shown());
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("No", Shown()) << "relay 3 has no name";
    // The row of 0xBF03 has text number 0, so looking up its name fails. Showing the entry once
    // must log the failure once.
    EXPECT_EQ(1u, CountInLog("get do name by do driverid fail! do driverid = bf03"));
    Key(LUI_KEY_DOWN);
    EXPECT_EQ("[Save Config] Yes", Shown());
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_ENTER);
    // The last word of each relay runs against the choice: relay 1, switched on, carries 0, and
    // relay 2, switched off, carries 1. Relay 3 did not change and is left out, hence the count of
    // 2.
    const std::string block = U16(2) + U16(kSys) + U16(1) + U16(0x2301) + U16(0) + U16(kSys) + U16(1) + U16(0x2302) + U16(1);
    const zevtest::Reply q = Answer(IVRA_MSG_EQ_SET_ALARM_RELATION, Results(two, {0, 0}));
    // The same block follows each equipment, so equipment 22 is told to drop relay 2 although it
    // had no relation to it.
    EXPECT_EQ(U16(2) + U16(21) + U16(kAlarm) + block + U16(22) + U16(kAlarm) + block, q.payload)
        << "both equipments, the two changed relays each";
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ(1u, m_pMenu->GetRelay(0)->u16Flag);
    EXPECT_EQ(0u, m_pMenu->GetRelay(1)->u16Flag);
    // One text covers the whole save for both equipments: each changed relay by its number, with Y
    // for on and N for off.
    EXPECT_EQ((std::vector<std::string>{"Rect-CommFail>ALM 1Y2N"}), OperLogTexts());
}

TEST_F(LuiAlarmEditTest, RefusedLostAndCutShortAnswersOfAChange)
{
    struct Case {
        const char *pszName;
        u8 u8Item;          /* 1 severity, 2 relays */
        std::string answer; /* empty: none comes */
        u8 u8State;         /* after it */
        const char *pszLog;
    };
    // The logged error has several sources: the entry's result (5), the status of the whole answer
    // (3), or 1 when the answer is for another type or announces two entries and holds one. Type
    // and alarm are logged in hexadecimal but the error in decimal, so 0x2105 appears as 8453.
    // After a failure the severity is back in editing, state 7, and the relays in their list,
    // state 6.
    const Case cases[] = {
        {"a refused severity", 1, U16(0) + U16(kType) + U16(1) + U16(kAlarm) + U16(5), 7,
         "set alam leve typeid=8002 almid=642 err=5"},
        {"a status not 0", 1, U16(3) + U16(kType) + U16(1) + U16(kAlarm) + U16(0), 7,
         "set alam leve typeid=8002 almid=642 err=3"},
        {"another type", 1, U16(0) + U16(0x8003) + U16(1) + U16(kAlarm) + U16(0), 7,
         "set alam leve typeid=8002 almid=642 err=1"},
        {"an answer without its entries", 1, U16(0) + U16(kType) + U16(2) + U16(kAlarm) + U16(0), 7,
         "set alam leve typeid=8002 almid=642 err=1"},
        {"no answer", 1, "", 7, "set alam leve timeout!typeid=8002 almid=642"},
        {"a refused relay set", 2, U16(1) + U16(21) + U16(kAlarm) + U16(0x2105), 6,
         "set alam relay typeid=8002 almid=642 err=8453"},
        {"no answer to the relays", 2, "", 6, "set alam relay timeout!typeid=8002 almid=642"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // Two cases expect the same text, and earlier entries stay in the log, so the count is
        // compared with its value before the change.
        const size_t uLogged = CountInLog(c.pszLog);
        Open(kOne);
        for (u8 i = 0; i < c.u8Item; ++i) {
            Key(LUI_KEY_DOWN);
        }
        Key(LUI_KEY_ENTER);
        if (c.u8Item == 2) {
            Key(LUI_KEY_ENTER);
            Key(LUI_KEY_UP);
            Key(LUI_KEY_ENTER);   /* relay 1 chosen */
            // Three steps lead from relay 1 past relays 2 and 3 to index 3.
            Key(LUI_KEY_DOWN);
            Key(LUI_KEY_DOWN);
            Key(LUI_KEY_DOWN);    /* Save Config */
            Key(LUI_KEY_ENTER);
        } else {
            Key(LUI_KEY_UP);
        }
        Key(LUI_KEY_ENTER);
        const zevtest::Reply q = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        EXPECT_EQ(8u, m_pMenu->GetState());
        if (c.u8Item == 1) {
            EXPECT_EQ(U16(kType) + U16(1) + U16(kAlarm) + U16(2) + U16(0x77) + U16(30) + U16(10), q.payload)
                << "the severity replaced, the rest sent back unchanged";
        }
        if (c.answer.empty()) {
            // One tick more than the reply time-out, with the request left unanswered.
            Ticks(LUI_DEFAULT_REPLY_TICKS + 1);
        } else {
            Deliver(IVRA_MODULE_EQUIP_MANAGER, q.type, q.seq, c.answer);
        }
        EXPECT_EQ(c.u8State, m_pMenu->GetState());
        EXPECT_EQ(uLogged + 1u, CountInLog(c.pszLog)) << RunLog();
        EXPECT_EQ(1u, m_pMenu->GetParam(0)) << "the severity not applied";
        EXPECT_EQ(0u, m_pMenu->GetRelay(0)->u16Flag) << "the relay not applied";
        EXPECT_EQ(0u, m_pMenu->GetChoice(0)) << "the choices back to the flags";
        EXPECT_TRUE(OperLogCodes().empty()) << "nothing logged";
        Enter(1, LUI_EVT_LEAVE);
    }
    /* the severity accepted: applied and logged */
    Open(kOne);
    Key(LUI_KEY_DOWN);
    Key(LUI_KEY_ENTER);
    // Two steps take the severity from 1 over 2 to 3, which is shown as "Warning".
    Key(LUI_KEY_UP);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    (void)Answer(IVRA_MSG_EQ_SET_ALARM_PARAM, U16(0) + U16(kType) + U16(1) + U16(kAlarm) + U16(0));
    EXPECT_EQ(4u, m_pMenu->GetState());
    EXPECT_EQ(3u, m_pMenu->GetParam(0));
    EXPECT_EQ("Warning", Shown());
    // A severity record is of kind 1 and has 0 where the enable record has the equipment, matching
    // the request, which names only type and alarm.
    EXPECT_EQ((std::vector<std::string>{Code(1, kType, 0, kAlarm, 3)}), OperLogCodes());
}

TEST_F(LuiAlarmEditTest, OnlyTheGenerationDelayOffered)
{
    const AlarmCfgMenuParam stDelay = {kType, kAlarm, {0, 0, 0, 1, 0}};
    // Open still expects 323, 269, 328 and 324, although only a delay is offered: what is loaded
    // does not depend on the flags.
    Open(kOne, {}, stDelay);
    EXPECT_EQ(1u, m_pMenu->GetOfferedCount());
    // The menu starts on the first item whose flag is set. With no other item offered, Up and Down
    // both come back to it.
    EXPECT_EQ(3u, m_pMenu->GetItem());
    EXPECT_FALSE(ScrollBarShown());
    for (u8 u8Key : {LUI_KEY_UP, LUI_KEY_DOWN}) {
        Key(u8Key);
        EXPECT_EQ(3u, m_pMenu->GetItem());
    }
    Key(LUI_KEY_ENTER);
    Key(LUI_KEY_UP);
    Key(LUI_KEY_ENTER);
    (void)Answer(IVRA_MSG_EQ_SET_ALARM_PARAM, U16(0) + U16(kType) + U16(1) + U16(kAlarm) + U16(0));
    // 30 + 1. The generation delay is item 3 but parameter 2, so the item number cannot serve as
    // the index into the parameters.
    EXPECT_EQ(31u, m_pMenu->GetParam(2));
    EXPECT_TRUE(OperLogCodes().empty()) << "a delay is not logged";
}

TEST_F(LuiAlarmEditTest, AnswersThatCannotBeReadLeaveNothingToChange)
{
    struct Case {
        const char *pszName;
        std::string info;   /* the 269 answer */
    };
    // Each answer breaks one condition. The shortened one keeps the 10-byte header, which
    // announces three equipments, and a single 24-byte entry; the last one has only its status
    // word replaced.
    const Case cases[] = {
        {"another type", EquipInfo(kOne, 0x8003)},
        {"no equipment", EquipInfo({})},
        {"more equipment than the answer holds", EquipInfo(kThree).substr(0, 10 + 24)},
        {"a status not 0", U16(1) + EquipInfo(kOne).substr(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const size_t uLogged = CountInLog("prase reply equiplist msg fail 1");
        m_pMenu.reset(static_cast<CBarMenuAlarmCfg *>(CBarMenuAlarmCfg::Create(&kFirstThree)));
        EnterMenu(m_pMenu.get());
        const auto q = SentTo(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(2u, q.size());
        // Only 269, the second request, is answered. 323 stays open, so what follows comes from
        // this answer alone.
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q[1].seq, c.info);
        EXPECT_EQ(uLogged + 1u, CountInLog("prase reply equiplist msg fail 1"));
        EXPECT_TRUE(SentTo(IVRA_MODULE_EQUIP_MANAGER).empty()) << "no relations asked";
        EXPECT_EQ(2u, m_pMenu->GetState());
        // Without equipment there is nothing to edit, so Enter must leave the state at 2.
        Key(LUI_KEY_ENTER);
        EXPECT_EQ(2u, m_pMenu->GetState());
        Key(LUI_KEY_ESC);
        EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu()) << "Escape leaves a menu that has nothing";
    }
    /* relations of another count are not taken: the menu waits for nothing more, Escape leaves */
    const auto Relate = [&](const std::string &relations) {
        // Destroys the menu of the step before, which is possible because Escape has already taken
        // the frame back to menu 1.
        m_pMenu.reset(static_cast<CBarMenuAlarmCfg *>(CBarMenuAlarmCfg::Create(&kFirstThree)));
        EnterMenu(m_pMenu.get());
        const auto q = SentTo(IVRA_MODULE_EQUIP_MANAGER);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, q[1].seq, EquipInfo(kThree));
        const zevtest::Reply r = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, r.type, r.seq, relations);
    };
    // Three equipments were asked for and the answer speaks of one, so it is dropped as a whole
    // and no enables are requested.
    Relate(Relations(kOne, {0x2301}));
    EXPECT_EQ(2u, m_pMenu->GetState());
    EXPECT_TRUE(SentTo(IVRA_MODULE_EQUIP_MANAGER).empty());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
    /* relations cut short: the whole ones read (an unknown setting names no relay), the enables asked */
    Relate(Relations(kThree, {0x2301, 0x2399, 0x2302}).substr(0, 2 + 6 + 8 + 8 + 4));
    // The 28 bytes hold the count (2), the first equipment's head (6), the relations to 0x2301 and
    // 0x2399 (8 each) and half of the one to 0x2302. That last one is not read, so relay 2 stays
    // without its flag.
    EXPECT_EQ(3u, m_pMenu->GetState());
    EXPECT_EQ(1u, m_pMenu->GetRelay(0)->u16Flag);
    EXPECT_EQ(0u, m_pMenu->GetRelay(1)->u16Flag);
    const zevtest::Reply e = OneSentTo(IVRA_MODULE_EQUIP_MANAGER);
    EXPECT_EQ(IVRA_MSG_EQ_GET_ALARM_ENABLE, e.type);
    /* enables cut short are not taken */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, e.type, e.seq, Enables(kThree).substr(0, 12));
    // The 12 bytes are the count and two of the three entries. Unlike the relations, the enables
    // are taken whole or not at all, so the menu does not reach state 4.
    EXPECT_EQ(3u, m_pMenu->GetState());
    Key(LUI_KEY_ESC);
    EXPECT_EQ(Node(1), m_pFrame->GetCurrentMenu());
}

}  // namespace
