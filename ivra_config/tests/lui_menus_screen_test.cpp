/*
 * The first screens of the LCD in the product's default tree, driven as the
 * frame's task drives them (key scans, ticks, answers posted to module 20)
 * and drawn with the product's fonts and texts onto the simulated panel: the
 * root that passes on to the language wizard, the wizard's window, store and
 * operation log, its automatic return and the key that ends it; the plain
 * lists' cursor on return and on a new entry; the password gate's flows
 * (right, wrong, time-out, Escape, a second guarded menu); the version
 * screen; the running screen's cycle with display conditions all true, all
 * false and failing, its keys and its alarm symbol. Golden screens are read
 * back with "lcdpanel text" (ZEV_WRITE_SCREENS=1 writes them anew).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "child_process.h"
#include "ivra_cfg.h"
#include "ivra_cfg_records.h"
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "ivra_private_info.h"
#include "lui_edit_items.h"
#include "lui_menu_normal.h"
#include "lui_menu_password.h"
#include "lui_menu_running.h"
#include "lui_menu_version.h"
#include "lui_test_support.h"
#include "messages.h"
#include "source_tree.h"

namespace {

using zevtest::Bytes;

constexpr u16 kRowRunning = 1;
constexpr u16 kRowVersion = 2;
constexpr u16 kRowWizard = 3;
constexpr u16 kRowMainMenu = 4;
constexpr u16 kRowParameters = 85;
constexpr u16 kRowAlarmParameters = 152;
constexpr u16 kRowLocalParameters = 163;
constexpr u16 kRowLocalLanguage = 164;

std::string Str(const Bytes &b) { return std::string(b.begin(), b.end()); }

/* The product's record of a type, as the start-up registers it. */
void RegisterProductRecord(u16 u16Type)
{
    const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
    ASSERT_NE(nullptr, pstRecords);
    for (u32 i = 0; i < IVRA_CFG_RECORD_TYPES; ++i) {
        if (pstRecords[i].u16EquipTypeId == u16Type) {
            ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&pstRecords[i]));
            return;
        }
    }
    FAIL() << std::hex << u16Type;
}

class LuiMenusScreenTest : public luitest::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        /* the board's own LCD, the simulated panel; the keys still the test's */
        DRV_LcdResetForTest();
        DRV_CfgResetForTest();
        const DrvKeyHook stKey = {luitest::KeyInit, luitest::KeyRead};
        ASSERT_EQ(0, DRV_KeyAddHook(&stKey));
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        ASSERT_NE(nullptr, pDisplay);
        ASSERT_EQ(0u, pDisplay->Init());
        for (const LuiFontRow &stFont : g_astLuiFonts) {
            ASSERT_EQ(0u, pDisplay->RegisterFont(&stFont));
        }
        ASSERT_EQ(0u, pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages));
        ASSERT_EQ(0u, pDisplay->SetLanguage(0));
        ASSERT_EQ(0u, LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS,
                                                  IVRA_LUI_LANGUAGE_ROWS));
        ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        ASSERT_NE(nullptr, pCfg);
        pCfg->ResetForTest();
        RegisterProductRecord(0x8001);
        RegisterProductRecord(0x8004);
    }
    void TearDown() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        if (pPassword != nullptr) {
            pPassword->ResetForTest();
        }
        FrameTest::TearDown();
    }
    /* The default tree built and its root entered, as at the start. */
    void StartDefault()
    {
        m_pFrame->SetTreeForTest(LUI_GetDefaultMenuTree(), LUI_GetDefaultMenuTreeSize());
        ASSERT_EQ(0u, m_pFrame->SetTitleTable(g_astLuiMenuTitles, IVRA_LUI_TITLE_ROWS, IVRA_LUI_LANGUAGE_ROWS));
        ASSERT_EQ(0u, m_pFrame->TaskInit());
        Settle();
        (void)Requests();
    }
    /* Runs the entries the menus asked the frame for (as its task does on the deferred bit). */
    void Settle()
    {
        for (int i = 0; i < 8 && m_pFrame->GetCurrentMenu() != m_pLastCurrent; ++i) {
            m_pLastCurrent = m_pFrame->GetCurrentMenu();
            m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        }
        m_pLastCurrent = m_pFrame->GetCurrentMenu();
    }
    /* One stroke of a key: pressed for four scans, released for four. */
    void Press(u8 u8Key, u32 u32Times = 1)
    {
        for (u32 i = 0; i < u32Times; ++i) {
            m_pLastCurrent = m_pFrame->GetCurrentMenu();
            Scans(u8Key, 4);
            Settle();
            Scans(0, 4);
            Settle();
        }
    }
    void Tick(u32 u32Count)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            Ticks(1);
            Settle();
        }
    }
    /* A key that only lights the backlight when it went off (150 ticks without a key). */
    void Wake()
    {
        if (m_pFrame->IsBacklightOn() == 0) {
            Press(LUI_KEY_UP);
        }
    }
    /* Enters a row through the frame's leave: every menu from the current one up leaves first. */
    void EnterRowLeaving(u16 u16Row)
    {
        CIvraMenuBase *p = Find(m_pFrame->GetRootMenu(), u16Row);
        ASSERT_NE(nullptr, p);
        m_pFrame->EnterMenu(&p, LUI_EVT_LEAVE, nullptr);
        Settle();
    }
    /* Enters a row directly, as its parent would. */
    void EnterRow(u16 u16Row)
    {
        CIvraMenuBase *p = Find(m_pFrame->GetRootMenu(), u16Row);
        ASSERT_NE(nullptr, p);
        m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
        m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
        Settle();
    }
    CIvraMenuBase *Row(u16 u16Row) const { return Find(m_pFrame->GetRootMenu(), u16Row); }
    s16 CurrentRow() const
    {
        CIvraMenuBase *p = m_pFrame->GetCurrentMenu();
        return (p != nullptr) ? p->GetNodeIndex() : -2;
    }
    /* Every request the LCD's menus sent to modules 1, 2 and 4 since the last call, in order per module;
     * the background menu's own (still pending for it, its refresh's expressions, its start's
     * subscriptions) left out. */
    std::vector<zevtest::Reply> Requests(u16 u16Module = 0)
    {
        std::vector<zevtest::Reply> out;
        for (u16 m : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
            for (const zevtest::Reply &r : zevtest::DrainMessages(m, 0)) {
                bool bBackground = false;
                for (const LuiPendingRequest *p = m_pFrame->PendingHead(); p != nullptr; p = p->pNext) {
                    bBackground = bBackground || (p->u16Sequence == r.seq && p->pMenu == m_pFrame->GetBackgroundMenu());
                }
                /* its refresh's expressions, also once dropped from the pending ones */
                bBackground = bBackground || (r.type == IVRA_MSG_EQ_EVAL_EXPR && r.payload.find("EQSI12 0") != std::string::npos);
                /* and its start's subscriptions and registrations, which no menu here sends */
                bBackground = bBackground || r.type == IVRA_MSG_EQ_REG_TYPE_SIG || r.type == IVRA_MSG_EQ_IO_REG_STATUS ||
                              r.type == IVRA_MSG_ALM_REG_REPORT;
                if (!bBackground && (u16Module == 0 || u16Module == m)) {
                    out.push_back(r);
                }
            }
        }
        return out;
    }
    /* The settings list asks which equipment the site has and which of its conditional rows show:
       an empty site, every condition unanswered (those rows stay hidden). */
    void AnswerTheSettingsList()
    {
        for (const zevtest::Reply &r : Requests(IVRA_MODULE_EQUIP_MANAGER)) {
            ASSERT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, r.type) << "the equipment query first";
            Bytes none;
            zevtest::PutU16(none, 0);   /* status */
            zevtest::PutU16(none, 0);   /* selector */
            zevtest::PutU16(none, 0);   /* no group */
            Answer(IVRA_MODULE_EQUIP_MANAGER, r, none);
        }
        for (const zevtest::Reply &r : Requests(IVRA_MODULE_EQUIP_MANAGER)) {
            ASSERT_EQ(IVRA_MSG_EQ_EVAL_EXPR, r.type) << "then its conditions";
            Answer(IVRA_MODULE_EQUIP_MANAGER, r, Bytes{0, 0, 0, 0});
        }
    }
    /* The answer of a module to a request, handled at once. */
    void Answer(u16 u16From, const zevtest::Reply &request, const Bytes &payload)
    {
        Deliver(u16From, request.type, request.seq, Str(payload));
        Settle();
    }
    static std::string Picture() { return zevtest::ReadBoardFile("/sim/dev/lcd"); }
    /* Dark pixels of the panel's rows [y0, y1), columns [x0, x1). */
    static unsigned DarkIn(unsigned y0, unsigned y1, unsigned x0 = 0, unsigned x1 = 128)
    {
        const std::string picture = Picture();
        unsigned n = 0;
        for (unsigned y = y0; y < y1; ++y) {
            for (unsigned x = x0; x < x1; ++x) {
                const size_t at = y * 128u + x;
                n += (at < picture.size() && picture[at] == '\0') ? 1 : 0;
            }
        }
        return n;
    }
    std::string PanelText() const
    {
        zevtest::Child panel({std::string(ZEV_BIN_DIR) + "/lcdpanel", "text", "--board", m_strRoot});
        return panel.All(20000);
    }
    ::testing::AssertionResult ShowsScreen(const std::string &name) const
    {
        const std::string shown = PanelText();
        const std::string path = zevtest::SourceFile("ivra_config/tests/screens/" + name + ".txt");
        if (getenv("ZEV_WRITE_SCREENS") != nullptr) {
            std::ofstream(path) << shown;
        }
        std::ifstream in(path);
        std::stringstream kept;
        kept << in.rdbuf();
        if (kept.str() == shown) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the screen " << name << " differs; shown:\n" << shown;
    }
    static u8 StoredLanguageByte()
    {
        const std::string file = zevtest::ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
        return file.empty() ? 0xFF : static_cast<u8>(file[0]);
    }
    CBarMenuLanguageWizard *Wizard(u16 u16Row) const
    {
        return static_cast<CBarMenuLanguageWizard *>(Row(u16Row));
    }
    /* The password typed into the password item: each cell stepped up from '0', then Enter. */
    void TypePassword(const std::string &digits)
    {
        for (char c : digits) {
            Press(LUI_KEY_UP, static_cast<u32>(c - '0'));
            Press(LUI_KEY_ENTER);
        }
    }
    /* The running screen entered from the wizard, its first question (0x301) taken. */
    CMenuRunning *EnterRunning()
    {
        StartDefault();
        Press(LUI_KEY_ESC);
        EXPECT_EQ(kRowRunning, CurrentRow());
        return static_cast<CMenuRunning *>(Row(kRowRunning));
    }
    CIvraMenuBase *m_pLastCurrent = nullptr;
};

/* ---- the running screen ---- */

struct Value {
    u16 u16Equip;
    u16 u16Sig;
    Bytes bytes;
};
Bytes F32(float f)
{
    Bytes b(4);
    memcpy(b.data(), &f, 4);
    return b;
}
Bytes U32(u32 u)
{
    Bytes b;
    zevtest::PutU32(b, u);
    return b;
}
/* The site's values of the nine items (the lithium groups' among them). */
const std::vector<Value> kSiteValues = {
    {1, 0x1101, F32(53.5f)}, {1, 0x1102, F32(12.0f)}, {4, 0x1055, U32(0)},    {4, 0x1029, F32(-1.5f)},
    {96, 0x1001, F32(1.0f)}, {96, 0x1003, F32(2.0f)}, {559, 0x1055, U32(0)}, {559, 0x1029, F32(3.0f)},
    {1, 0x2101, U32(0)},
};

/* A display condition's answer: an error, or the value. */
struct Result {
    u16 u16Error;
    u32 u32Value;
    u16 u16EquipDelta;   /* added to the echoed equipment id: a mismatch when not 0 */
};

/* Conditions for all nine items: the item tables of the lithium groups and later groups for the system
 * and the battery group whose items hide the product's own. */
const char *const kExprs[9] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
const char *const kName[CFG_LANGUAGES] = {"Cond", "Cond", "Cond", "Cond", "Cond", "Cond", "Cond", "Cond", "Cond"};
#define COND(id, cond, type, decimals) {id, CFG_BITS(0, type), decimals, nullptr, kName, nullptr, cond, nullptr}
const CfgSampleItem kSysConds[] = {
    COND(0x1101, kExprs[0], 8, 1),
    COND(0x1102, kExprs[1], 8, 1),
};
const CfgSettingItem kSysSetConds[] = {
    {0x2101, CFG_BITS(0, 5), 0, nullptr, kName, nullptr, kExprs[8], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const CfgSampleItem kBattConds[] = {
    COND(0x1055, kExprs[2], 5, 0),
    COND(0x1029, kExprs[3], 8, 1),
};
const CfgSampleItem kAcbConds[] = {
    COND(0x1001, kExprs[4], 8, 1),
    COND(0x1003, kExprs[5], 8, 1),
};
const CfgSampleItem kMiniConds[] = {
    COND(0x1055, kExprs[6], 5, 0),
    COND(0x1029, kExprs[7], 8, 1),
};
const CfgTypeRecord kCondGroups[] = {
    {0x8001, CFG_LANGUAGES, nullptr, nullptr, 2, kSysConds, 1, kSysSetConds},
    {0x8004, CFG_LANGUAGES, nullptr, nullptr, 2, kBattConds},
    {0x8018, CFG_LANGUAGES, nullptr, nullptr, 2, kAcbConds},
    {0x9014, CFG_LANGUAGES, nullptr, nullptr, 2, kMiniConds},
};

const CfgSampleItem kAcbNames[] = {
    COND(0x1001, nullptr, 8, 1),
    COND(0x1003, nullptr, 8, 1),
};
const CfgSampleItem kMiniNames[] = {
    COND(0x1055, nullptr, 5, 0),
    COND(0x1029, nullptr, 8, 1),
};
#undef COND
const CfgTypeRecord kLithiumNameGroups[] = {
    {0x8018, CFG_LANGUAGES, nullptr, nullptr, 2, kAcbNames},
    {0x9014, CFG_LANGUAGES, nullptr, nullptr, 2, kMiniNames},
};

class LuiRunningScreenTest : public LuiMenusScreenTest {
protected:
    /* The cases start without display conditions: the battery group's two items as the product
     * names them, without its lead-acid condition, ahead of its record (the first record that
     * describes a signal wins). */
    void SetUp() override
    {
        LuiMenusScreenTest::SetUp();
        const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
        ASSERT_NE(nullptr, pstRecords);
        const CfgTypeRecord *pstBatt = nullptr;
        for (u32 i = 0; i < IVRA_CFG_RECORD_TYPES; ++i) {
            pstBatt = (pstRecords[i].u16EquipTypeId == 0x8004) ? &pstRecords[i] : pstBatt;
        }
        ASSERT_NE(nullptr, pstBatt);
        u32 u32Found = 0;
        for (u32 i = 0; i < pstBatt->u32SampleCount && u32Found < 2; ++i) {
            const u16 u16Sig = pstBatt->pstSamples[i].u16SigId;
            if (u16Sig == 0x1055 || u16Sig == 0x1029) {
                m_astBatt[u32Found] = pstBatt->pstSamples[i];
                m_astBatt[u32Found++].pszDisplayCond = nullptr;
            }
        }
        ASSERT_EQ(2u, u32Found);
        m_stBatt = *pstBatt;
        m_stBatt.u32SampleCount = 2;
        m_stBatt.pstSamples = m_astBatt;
        m_stBatt.u32SettingCount = 0;
        m_stBatt.pstSettings = nullptr;
        m_stBatt.u32AlarmCount = 0;
        m_stBatt.pstAlarms = nullptr;
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        ASSERT_EQ(0u, pCfg->RegisterItem(&m_stBatt));
        RegisterProductRecord(0x8001);
        RegisterProductRecord(0x8004);
    }
    CfgSampleItem m_astBatt[2] = {};
    CfgTypeRecord m_stBatt = {};
    /* Names, no conditions, for the lithium groups' four items. */
    void RegisterLithiumNames()
    {
        for (const CfgTypeRecord &g : kLithiumNameGroups) {
            ASSERT_EQ(0u, IvraGetCfgInstance()->RegisterItem(&g));
        }
    }
    /* The items with display conditions, registered ahead of the product's (the first record that describes a
     * signal wins). */
    void RegisterConditions()
    {
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        for (const CfgTypeRecord &g : kCondGroups) {
            ASSERT_EQ(0u, pCfg->RegisterItem(&g));
        }
        RegisterProductRecord(0x8001);
        RegisterProductRecord(0x8004);
    }
    /* Answers the alarm count, the display conditions (one result each, in request order) and the
     * value query (from the values, entries of absent pairs left out); the value query's pairs. */
    std::vector<std::pair<u16, u16>> Cycle(u16 u16Alarms, const std::vector<Result> &results,
                                           const std::vector<Value> &values = kSiteValues, u16 u16Status = 0)
    {
        std::vector<zevtest::Reply> asks = Requests(IVRA_MODULE_ALARM);
        EXPECT_EQ(1u, asks.size());
        if (asks.size() != 1) {
            return {};
        }
        EXPECT_EQ(IVRA_MSG_ALM_GET_COUNTS, asks[0].type);
        EXPECT_EQ(std::string(1, '\0'), asks[0].payload) << "selector 0";
        Bytes count = {0};
        for (int i = 0; i < 4; ++i) {
            zevtest::PutU16(count, (i == 1) ? u16Alarms : 0);
        }
        Answer(IVRA_MODULE_ALARM, asks[0], count);
        std::vector<zevtest::Reply> conds = Requests(IVRA_MODULE_EQUIP_MANAGER);
        m_conditions.clear();
        size_t i = 0;
        for (; i < conds.size() && conds[i].type == IVRA_MSG_EQ_EVAL_EXPR; ++i) {
            const Bytes ask(conds[i].payload.begin(), conds[i].payload.end());
            EXPECT_EQ(1u, zevtest::U16At(ask, 0)) << "one condition a message";
            const u16 u16Equip = zevtest::U16At(ask, 2);
            const u16 u16Len = zevtest::U16At(ask, 4);
            m_conditions.push_back({u16Equip, conds[i].payload.substr(6, u16Len)});
            EXPECT_EQ(6u + u16Len, ask.size());
        }
        EXPECT_EQ(results.size(), i) << "one request per condition";
        std::vector<zevtest::Reply> rest(conds.begin() + static_cast<long>(i), conds.end());
        for (size_t k = 0; k < i && k < results.size(); ++k) {
            Bytes answer;
            zevtest::PutU16(answer, 1);
            zevtest::PutU16(answer, static_cast<u16>(m_conditions[k].first + results[k].u16EquipDelta));
            zevtest::PutU16(answer, results[k].u16Error);
            zevtest::PutU16(answer, 5);
            zevtest::PutU32(answer, results[k].u32Value);
            Answer(IVRA_MODULE_EQUIP_MANAGER, conds[k], answer);
            const std::vector<zevtest::Reply> more = Requests(IVRA_MODULE_EQUIP_MANAGER);
            rest.insert(rest.end(), more.begin(), more.end());
        }
        EXPECT_EQ(1u, rest.size()) << "then the value query";
        if (rest.size() != 1 || rest[0].type != IVRA_MSG_EQ_GET_SIG_VALUES) {
            ADD_FAILURE() << "no value query";
            return {};
        }
        const Bytes ask(rest[0].payload.begin(), rest[0].payload.end());
        const u16 u16Pairs = zevtest::U16At(ask, 0);
        EXPECT_EQ(2u + 4u * u16Pairs, ask.size());
        std::vector<std::pair<u16, u16>> pairs;
        Bytes answer;
        zevtest::PutU16(answer, u16Status);
        Bytes entries;
        u16 u16Entries = 0;
        for (u16 k = 0; k < u16Pairs; ++k) {
            pairs.push_back({zevtest::U16At(ask, 2 + 4 * k), zevtest::U16At(ask, 4 + 4 * k)});
            for (const Value &v : values) {
                if (v.u16Equip == pairs.back().first && v.u16Sig == pairs.back().second) {
                    zevtest::PutU16(entries, v.u16Equip);
                    zevtest::PutU16(entries, v.u16Sig);
                    zevtest::PutU16(entries, static_cast<u16>(v.bytes.size()));
                    entries.insert(entries.end(), v.bytes.begin(), v.bytes.end());
                    ++u16Entries;
                }
            }
        }
        zevtest::PutU16(answer, u16Entries);
        answer.insert(answer.end(), entries.begin(), entries.end());
        Answer(IVRA_MODULE_EQUIP_MANAGER, rest[0], answer);
        return pairs;
    }
    /* The panel below the top line as lcdpanel shows it (the top line holds the board's clock). */
    ::testing::AssertionResult ShowsValueLines(const std::string &name) const
    {
        const std::string shown = PanelText();
        const size_t at = 15u * 129u;   /* rows of 128 characters and a line end */
        const std::string lower = (shown.size() > at) ? shown.substr(at) : shown;
        const std::string path = zevtest::SourceFile("ivra_config/tests/screens/" + name + ".txt");
        if (getenv("ZEV_WRITE_SCREENS") != nullptr) {
            std::ofstream(path) << lower;
        }
        std::ifstream in(path);
        std::stringstream kept;
        kept << in.rdbuf();
        if (kept.str() == lower) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the value lines " << name << " differ; shown:\n" << shown;
    }
    /* Pairs of the nine items, in item order, as the value query names them. */
    static std::vector<std::pair<u16, u16>> Pairs(const std::vector<int> &items)
    {
        std::vector<std::pair<u16, u16>> out;
        for (int i : items) {
            out.push_back({kSiteValues[i].u16Equip, kSiteValues[i].u16Sig});
        }
        return out;
    }
    std::vector<std::pair<u16, std::string>> m_conditions;
};

TEST_F(LuiRunningScreenTest, WithoutConditionsAllNineValuesAreAskedAndShown)
{
    RegisterLithiumNames();
    CMenuRunning *pRunning = EnterRunning();
    EXPECT_EQ(Pairs({0, 1, 2, 3, 4, 5, 6, 7, 8}), Cycle(0, {})) << "no 0x10A, every item a candidate";
    EXPECT_EQ(2, pRunning->GetState()) << "showing";
    EXPECT_EQ(9u, pRunning->GetVisibleCount());
    EXPECT_TRUE(ShowsValueLines("running_voltage")) << "System Voltage, 53.5V right-aligned, the scroll bar";
    EXPECT_GT(DarkIn(16, 48, 126, 128), 4u) << "the scroll bar";
    /* the top line: the symbol's area clear without alarms, the date right of it */
    EXPECT_EQ(0u, DarkIn(0, 14, 0, 32));
    EXPECT_GT(DarkIn(0, 14, 32, 128), 20u);
    EXPECT_EQ(128u, DarkIn(14, 15)) << "the rule under the top line";
}

TEST_F(LuiRunningScreenTest, ItemsTheRegistryDoesNotKnowAreNotAsked)
{
    /* the lithium groups' types have no item data: a value without a name, of equipment the site
     * may not have (whose absence fails the whole value answer) */
    CMenuRunning *pRunning = EnterRunning();
    EXPECT_EQ(Pairs({0, 1, 2, 3, 8}), Cycle(0, {}));
    EXPECT_EQ(5u, pRunning->GetVisibleCount());
    EXPECT_TRUE(ShowsValueLines("running_voltage_of_five")) << "the scroll bar of five";
}

TEST_F(LuiRunningScreenTest, UpAndDownWrapOverTheVisibleValues)
{
    RegisterLithiumNames();
    CMenuRunning *pRunning = EnterRunning();
    Press(LUI_KEY_DOWN);
    EXPECT_EQ(0u, pRunning->GetPosition()) << "nothing before the first value answer";
    (void)Cycle(0, {});
    struct Step {
        u8 u8Key;
        u16 u16Position;
    };
    const Step steps[] = {{LUI_KEY_UP, 8}, {LUI_KEY_DOWN, 0}, {LUI_KEY_DOWN, 1}, {LUI_KEY_UP, 0}, {LUI_KEY_UP, 8},
                          {LUI_KEY_UP, 7}};
    for (const Step &st : steps) {
        Press(st.u8Key);
        EXPECT_EQ(st.u16Position, pRunning->GetPosition());
    }
    Press(LUI_KEY_DOWN);
    Press(LUI_KEY_DOWN);
    ASSERT_EQ(0u, pRunning->GetPosition());
    Press(LUI_KEY_DOWN);
    EXPECT_TRUE(ShowsValueLines("running_load_current")) << "Total Load Current, 12.0A";
    Press(LUI_KEY_DOWN);
    Press(LUI_KEY_DOWN);
    EXPECT_TRUE(ShowsValueLines("running_battery_current")) << "Total Battery Current, -1.5A";
}

TEST_F(LuiRunningScreenTest, ConditionsAllTrueAllFalseAndFailing)
{
    struct Case {
        const char *pszName;
        std::vector<Result> results;
        std::vector<int> visible;
    };
    const Result kTrue = {0, 1, 0};
    const Result kFalse = {0, 0, 0};
    const Result kTwo = {0, 2, 0};
    const Result kError = {7, 1, 0};
    const Result kOtherEquip = {0, 1, 1};
    const Case cases[] = {
        {"all true", std::vector<Result>(9, kTrue), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"all false", std::vector<Result>(9, kFalse), {}},
        {"2 hides, an error hides", {kTrue, kTwo, kTrue, kError, kTrue, kTrue, kTrue, kTrue, kTrue}, {0, 2, 4, 5, 6, 7, 8}},
        {"an answer of another equipment hides only its own item",
         {kTrue, kOtherEquip, kTrue, kTrue, kTrue, kTrue, kTrue, kFalse, kTrue},
         {0, 2, 3, 4, 5, 6, 8}},
    };
    RegisterConditions();
    CMenuRunning *pRunning = EnterRunning();
    bool bFirst = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        if (!bFirst) {
            Tick(10);   /* the next cycle, 2 s after the last request */
        }
        bFirst = false;
        EXPECT_EQ(Pairs(c.visible), Cycle(0, c.results));
        ASSERT_EQ(9u, m_conditions.size());
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(kSiteValues[i].u16Equip, m_conditions[i].first) << "condition " << i << " under its equipment";
            EXPECT_EQ(kExprs[i], m_conditions[i].second);
        }
        EXPECT_EQ(c.visible.size(), pRunning->GetVisibleCount());
        EXPECT_EQ(2, pRunning->GetState());
        if (c.visible.empty()) {
            EXPECT_EQ(0u, DarkIn(16, 48)) << "middle and bottom lines stay empty";
            Press(LUI_KEY_DOWN);
            Press(LUI_KEY_UP);
            EXPECT_EQ(0u, pRunning->GetPosition());
            EXPECT_EQ(0u, DarkIn(16, 48));
        }
    }
}

TEST_F(LuiRunningScreenTest, TheShownItemStaysShownWhenTheListChanges)
{
    RegisterConditions();
    CMenuRunning *pRunning = EnterRunning();
    (void)Cycle(0, std::vector<Result>(9, {0, 1, 0}));
    Press(LUI_KEY_DOWN, 3);
    ASSERT_EQ(3u, pRunning->GetPosition()) << "item 3, the battery current";
    Tick(10);
    std::vector<Result> results(9, {0, 1, 0});
    results[0] = {0, 0, 0};
    (void)Cycle(0, results);
    EXPECT_EQ(2u, pRunning->GetPosition()) << "item 3 is now the third visible";
    Tick(10);
    results[3] = {0, 0, 0};
    (void)Cycle(0, results);
    EXPECT_EQ(0u, pRunning->GetPosition()) << "hidden: back to the first";
}

TEST_F(LuiRunningScreenTest, OneVisibleValueHasNoScrollBarAndNaHasNoUnit)
{
    RegisterConditions();
    (void)EnterRunning();
    std::vector<Result> results(9, {0, 0, 0});
    results[0] = {0, 1, 0};
    std::vector<Value> values = kSiteValues;
    (void)Cycle(0, results, values);
    EXPECT_EQ(0u, DarkIn(16, 48, 126, 128)) << "no scroll bar";
    EXPECT_TRUE(ShowsValueLines("running_one_value"));
    Tick(10);
    values[0].bytes = U32(0xFFFFFFFFu);
    (void)Cycle(0, results, values);
    EXPECT_TRUE(ShowsValueLines("running_na")) << "NA, no unit";
}

TEST_F(LuiRunningScreenTest, AFailedValueAnswerKeepsTheValuesShown)
{
    (void)EnterRunning();
    (void)Cycle(0, {});
    const std::string before = Picture().substr(16 * 128);
    Tick(10);
    std::vector<Value> values = kSiteValues;
    values[0].bytes = F32(48.0f);
    (void)Cycle(0, {}, values, 1);
    EXPECT_EQ(before, Picture().substr(16 * 128)) << "the stored answer drawn again";
}

TEST_F(LuiRunningScreenTest, DateAndTimeAlternateAndTheAlarmSymbolBlinks)
{
    CMenuRunning *pRunning = EnterRunning();
    (void)Cycle(0, {});
    EXPECT_EQ(0, pRunning->ShowsTime()) << "the date first";
    Tick(10);
    (void)Cycle(2, {});
    EXPECT_EQ(1, pRunning->ShowsTime());
    EXPECT_EQ(2u, pRunning->GetAlarmCount());
    /* one second on, one second off, while showing (the cycle every 2 s between) */
    std::vector<unsigned> symbol;
    for (int s = 0; s < 4; ++s) {
        Tick(5);
        symbol.push_back(DarkIn(0, 14, 0, 32));
        if (s == 1) {
            (void)Cycle(2, {});
        }
    }
    EXPECT_GT(symbol[0], 20u);
    EXPECT_EQ(0u, symbol[1]);
    EXPECT_GT(symbol[2], 20u);
    EXPECT_EQ(0u, symbol[3]);
    /* no alarms: the area stays clear */
    (void)Cycle(0, {});
    for (int s = 0; s < 3; ++s) {
        Tick(5);
        EXPECT_EQ(0u, DarkIn(0, 14, 0, 32));
    }
}

TEST_F(LuiRunningScreenTest, EnterOpensTheMainMenuAndAnAnswerOfAnotherTypeIsIgnored)
{
    CMenuRunning *pRunning = EnterRunning();
    std::vector<zevtest::Reply> asks = Requests(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, asks.size());
    /* a value answer under the alarm question's sequence: not what it asked for */
    Bytes values = {0, 0, 0, 0};
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_EQ_GET_SIG_VALUES, asks[0].seq, Str(values));
    EXPECT_TRUE(Requests().empty()) << "nothing sent on it";
    EXPECT_EQ(1, pRunning->GetState());
    /* its question's answer can no longer come: the refresh time starts the next cycle */
    Tick(10);
    EXPECT_EQ(Pairs({0, 1, 2, 3, 8}), Cycle(0, {}));
    EXPECT_EQ(2, pRunning->GetState());
    Press(LUI_KEY_ENTER);
    EXPECT_EQ(kRowMainMenu, CurrentRow());
    EXPECT_EQ(0, pRunning->GetState());
    EXPECT_EQ(nullptr, pRunning->GetVisibleList()) << "its working state freed";
}

/* ---- the root and the language wizard ---- */

TEST_F(LuiMenusScreenTest, TheFirstScreenIsTheWizardWithTheStoredLanguage)
{
    StartDefault();
    EXPECT_EQ(kRowWizard, CurrentRow()) << "the root passes its entry on to its third child";
    EXPECT_EQ(0, Wizard(kRowWizard)->GetSelected());
    EXPECT_EQ(300, Wizard(kRowWizard)->GetCountdown());
    EXPECT_TRUE(ShowsScreen("wizard_english"));
    EXPECT_TRUE(Requests().empty()) << "the wizard asks no module";
}

TEST_F(LuiMenusScreenTest, WizardWindowFollowsTheHighlightWithoutWrap)
{
    struct Case {
        const char *pszName;
        u8 u8Stored;
        std::vector<u8> keys;
        u8 u8Selected;
        u8 u8Top;
    };
    const Case cases[] = {
        {"opens at English", 0, {}, 0, 0},
        {"opens at Deutsch, scrolled to it", 7, {}, 7, 6},
        {"opens at Turkish, the last", 8, {}, 8, 7},
        {"down in the window", 0, {LUI_KEY_DOWN}, 1, 0},
        {"down past the window", 0, {LUI_KEY_DOWN, LUI_KEY_DOWN}, 2, 1},
        {"down at the last stays", 8, {LUI_KEY_DOWN}, 8, 7},
        {"up at the first stays", 0, {LUI_KEY_UP}, 0, 0},
        {"up in the window", 8, {LUI_KEY_UP}, 7, 7},
        {"up past the window", 8, {LUI_KEY_UP, LUI_KEY_UP}, 6, 6},
        {"down seven", 0, std::vector<u8>(7, LUI_KEY_DOWN), 7, 6},
        {"down twelve", 0, std::vector<u8>(12, LUI_KEY_DOWN), 8, 7},
    };
    StartDefault();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0u, IVRA_SetLcdLanguage(c.u8Stored));
        EnterRowLeaving(kRowWizard);
        ASSERT_EQ(kRowWizard, CurrentRow());
        for (u8 k : c.keys) {
            Press(k);
        }
        EXPECT_EQ(c.u8Selected, Wizard(kRowWizard)->GetSelected());
        EXPECT_EQ(c.u8Top, Wizard(kRowWizard)->GetWindowTop());
        EXPECT_EQ(c.u8Stored, StoredLanguageByte()) << "moving stores nothing";
        /* two rows under the title: the highlighted one is the selected one */
        const unsigned uRow = 16u + 16u * static_cast<unsigned>(c.u8Selected - c.u8Top);
        EXPECT_GT(DarkIn(uRow, uRow + 16, 0, 120), 120u * 10u) << "highlight in row " << uRow;
    }
}

TEST_F(LuiMenusScreenTest, EnterStoresTheLanguageLogsItAndReturnsToTheRunningScreen)
{
    StartDefault();
    Press(LUI_KEY_DOWN, 7);
    EXPECT_TRUE(ShowsScreen("wizard_deutsch"));
    Press(LUI_KEY_ENTER);
    EXPECT_EQ(7u, StoredLanguageByte());
    EXPECT_EQ(7u, m_pFrame->GetLanguage()) << "the next screens are drawn in German";
    EXPECT_EQ(kRowRunning, CurrentRow());
    std::vector<zevtest::Reply> logs;
    for (const zevtest::Reply &r : Requests(IVRA_MODULE_USER)) {
        if (r.type == IVRA_MSG_USR_OPER_LOG) {
            logs.push_back(r);
        }
    }
    ASSERT_EQ(1u, logs.size());
    ASSERT_EQ(105u, logs[0].payload.size());
    EXPECT_EQ(std::string("admin") + std::string(15, '\0'), logs[0].payload.substr(0, 20));
    EXPECT_EQ(1, logs[0].payload[24]) << "channel 1, the LCD";
    const std::string text = "Modify language:English -> Deutsch";
    EXPECT_EQ(text + std::string(80 - text.size(), '\0'), logs[0].payload.substr(25));
}

TEST_F(LuiMenusScreenTest, EscapeChangesNothing)
{
    ASSERT_EQ(0u, IVRA_SetLcdLanguage(2));
    StartDefault();
    Press(LUI_KEY_DOWN, 3);
    Press(LUI_KEY_ESC);
    EXPECT_EQ(2u, StoredLanguageByte());
    EXPECT_EQ(2u, m_pFrame->GetLanguage());
    EXPECT_EQ(kRowRunning, CurrentRow());
    for (const zevtest::Reply &r : Requests(IVRA_MODULE_USER)) {
        EXPECT_NE(IVRA_MSG_USR_OPER_LOG, r.type) << "no operation log";
    }
}

TEST_F(LuiMenusScreenTest, WithoutKeysTheRootWizardReturnsAfterSixtySeconds)
{
    StartDefault();
    m_pFrame->SetTimeout(LUI_TO_RETURN, 1000);   /* the frame's own return later: the wizard's is seen */
    Tick(299);
    EXPECT_EQ(kRowWizard, CurrentRow());
    Tick(1);
    EXPECT_EQ(kRowRunning, CurrentRow()) << "300 ticks of 200 ms";
    EXPECT_EQ(0u, StoredLanguageByte());
}

TEST_F(LuiMenusScreenTest, AKeyEndsTheAutomaticReturnForGood)
{
    StartDefault();
    m_pFrame->SetTimeout(LUI_TO_RETURN, 1000);
    Tick(100);
    Press(LUI_KEY_UP);   /* changes nothing, still ends the countdown */
    EXPECT_EQ(0, Wizard(kRowWizard)->GetCountdown());
    Tick(400);
    EXPECT_EQ(kRowWizard, CurrentRow());
    /* a later entry does not bring it back */
    Wake();
    Press(LUI_KEY_ESC);
    ASSERT_EQ(kRowRunning, CurrentRow());
    EnterRowLeaving(kRowWizard);
    ASSERT_EQ(kRowWizard, CurrentRow());
    Tick(400);
    EXPECT_EQ(kRowWizard, CurrentRow());
}

TEST_F(LuiMenusScreenTest, TheLocalParametersWizardNeverReturnsByItself)
{
    StartDefault();
    m_pFrame->SetUserLevel(1);
    EnterRow(kRowLocalLanguage);
    ASSERT_EQ(kRowLocalLanguage, CurrentRow());
    EXPECT_EQ(-1, Wizard(kRowLocalLanguage)->GetCountdown());
    m_pFrame->SetTimeout(LUI_TO_RETURN, 1000);
    Tick(400);
    EXPECT_EQ(kRowLocalLanguage, CurrentRow());
    Wake();
    Press(LUI_KEY_ESC);
    EXPECT_EQ(kRowLocalParameters, CurrentRow()) << "its first child: back to the list";
}

TEST_F(LuiMenusScreenTest, TheRootWithFewerThanThreeChildrenEntersNothing)
{
    static const LuiMenuTreeRow kTree[] = {
        {-1, 0, nullptr, CMenuBlank::Create, nullptr},
        {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
        {0, 0, nullptr, luitest::CRecorder::Create, nullptr},
        {-1, 0, nullptr, luitest::CRecorder::Create, nullptr},
    };
    Start(kTree, 4);
    Settle();
    EXPECT_EQ(m_pFrame->GetRootMenu(), m_pFrame->GetCurrentMenu());
    EXPECT_TRUE(Node(1)->seen.empty());
    EXPECT_TRUE(Node(2)->seen.empty());
}

/* ---- the plain lists ---- */

TEST_F(LuiMenusScreenTest, AListKeepsItsCursorOnReturnAndStartsAtTheTopOnANewEntry)
{
    StartDefault();
    Press(LUI_KEY_ESC);
    ASSERT_EQ(kRowRunning, CurrentRow());
    Press(LUI_KEY_ENTER);
    ASSERT_EQ(kRowMainMenu, CurrentRow());
    auto *pMain = static_cast<CMenuNormal *>(Row(kRowMainMenu));
    EXPECT_EQ(0, pMain->GetCursor());
    EXPECT_TRUE(ShowsScreen("main_menu"));
    Press(LUI_KEY_DOWN, 3);
    EXPECT_EQ(3, pMain->GetCursor());
    EXPECT_EQ(2, pMain->GetWindowTop());
    m_pFrame->SetUserLevel(1);   /* past the settings list's password gate (its flows below) */
    Press(LUI_KEY_ENTER);
    AnswerTheSettingsList();
    EXPECT_EQ(kRowParameters, CurrentRow());
    Press(LUI_KEY_ESC);
    ASSERT_EQ(kRowMainMenu, CurrentRow()) << "back from the child";
    EXPECT_EQ(3, pMain->GetCursor());
    EXPECT_EQ(2, pMain->GetWindowTop());
    EXPECT_EQ(Row(kRowParameters), pMain->GetFocusChild());
    Press(LUI_KEY_ESC);
    ASSERT_EQ(kRowRunning, CurrentRow());
    Press(LUI_KEY_ENTER);
    ASSERT_EQ(kRowMainMenu, CurrentRow());
    EXPECT_EQ(0, pMain->GetCursor()) << "a new entry starts at the top";
    EXPECT_EQ(0, pMain->GetWindowTop());
    EXPECT_TRUE(ShowsScreen("main_menu"));
}

TEST_F(LuiMenusScreenTest, EnterOnAnEmptyListDoesNothing)
{
    StartDefault();
    CMenuNormal list(0);
    list.SetParent(Row(kRowRunning));
    CIvraMenuBase *p = &list;
    m_pFrame->EnterMenu(&p, LUI_EVT_ENTER, nullptr);
    m_pFrame->HandleEvents(LUI_BIT_DEFERRED);
    Settle();
    ASSERT_EQ(&list, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(2, list.GetState());
    Press(LUI_KEY_ENTER);
    EXPECT_EQ(&list, m_pFrame->GetCurrentMenu());
    EXPECT_EQ(2, list.GetState());
    Press(LUI_KEY_ESC);
    EXPECT_EQ(kRowRunning, CurrentRow());
}

/* ---- the password gate ---- */

TEST_F(LuiMenusScreenTest, PasswordFlows)
{
    enum Outcome { kAccepted, kRefused, kNoAnswer, kEscape };
    struct Case {
        const char *pszName;
        Outcome eOutcome;
        u16 u16Result;
        const char *pszScreen;
    };
    const Case cases[] = {
        {"right", kAccepted, 0, "local_parameters"},
        {"wrong", kRefused, 3, "password_incorrect"},
        {"locked out", kRefused, 0x0512, "password_incorrect"},
        {"no answer", kNoAnswer, 0, "password_login_failed"},
        {"escape", kEscape, 0, nullptr},
    };
    StartDefault();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        /* in the settings list (itself behind the gate) with the level dropped since, as the debugging
         * console's login drops the LCD's: its guarded lists ask again */
        m_pFrame->SetUserLevel(1);
        EnterRowLeaving(kRowParameters);
        ASSERT_EQ(kRowParameters, CurrentRow());
        m_pFrame->SetUserLevel(0);
        /* down to "Local Parameters", a guarded list */
        AnswerTheSettingsList();
        CIvraMenuBase *pParams = Row(kRowParameters);
        for (int n = 0; n < 64 && pParams->GetFocusChild() != Row(kRowLocalParameters); ++n) {
            Press(LUI_KEY_DOWN);
            ASSERT_NE(nullptr, pParams->GetFocusChild());
        }
        ASSERT_EQ(Row(kRowLocalParameters), pParams->GetFocusChild());
        Press(LUI_KEY_ENTER);
        CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
        ASSERT_EQ(pPassword->GetItem(), m_pFrame->GetCurrentMenu()) << "the password item takes the keys";
        EXPECT_EQ(Row(kRowLocalParameters), pPassword->GetParent());
        EXPECT_TRUE(ShowsScreen("password_enter"));
        if (c.eOutcome == kEscape) {
            Press(LUI_KEY_ESC);
            EXPECT_EQ(kRowParameters, CurrentRow()) << "above the gated menu";
            EXPECT_EQ(nullptr, pPassword->GetItem());
            EXPECT_EQ(0, m_pFrame->GetUserLevel());
            EXPECT_TRUE(Requests(IVRA_MODULE_USER).empty());
            continue;
        }
        TypePassword("640275");
        std::vector<zevtest::Reply> logins = Requests(IVRA_MODULE_USER);
        ASSERT_EQ(1u, logins.size());
        EXPECT_EQ(IVRA_MSG_USR_LOGIN, logins[0].type);
        EXPECT_EQ(std::string("admin") + std::string(15, '\0') + "640275", logins[0].payload);
        EXPECT_EQ(pPassword, m_pFrame->GetCurrentMenu()) << "waiting for the answer";
        if (c.eOutcome == kNoAnswer) {
            Tick(25);
            EXPECT_EQ(pPassword, m_pFrame->GetCurrentMenu()) << "25 ticks for the answer";
            Tick(1);
        } else {
            Bytes answer;
            zevtest::PutU16(answer, c.u16Result);
            Answer(IVRA_MODULE_USER, logins[0], answer);
        }
        if (c.eOutcome == kAccepted) {
            EXPECT_EQ(kRowLocalParameters, CurrentRow());
            EXPECT_EQ(1, m_pFrame->GetUserLevel());
            EXPECT_EQ(nullptr, pPassword->GetItem());
            EXPECT_EQ(0, static_cast<CMenuNormal *>(Row(kRowLocalParameters))->GetCursor()) << "from the top";
            EXPECT_TRUE(ShowsScreen(c.pszScreen));
            /* a second guarded menu opens without a password */
            Press(LUI_KEY_ESC);
            ASSERT_EQ(kRowParameters, CurrentRow());
            EnterRow(kRowAlarmParameters);
            EXPECT_EQ(kRowAlarmParameters, CurrentRow());
            EXPECT_TRUE(Requests(IVRA_MODULE_USER).empty());
            continue;
        }
        /* a new attempt: the digits cleared, the item editing again under the new title */
        EXPECT_EQ(0, m_pFrame->GetUserLevel());
        ASSERT_NE(nullptr, pPassword->GetItem());
        EXPECT_EQ(pPassword->GetItem(), m_pFrame->GetCurrentMenu());
        EXPECT_EQ("000000", std::string(pPassword->GetPassword()));
        EXPECT_EQ(0, static_cast<CItemMenuPassword *>(pPassword->GetItem())->GetCursor());
        EXPECT_TRUE(ShowsScreen(c.pszScreen));
        /* the next attempt may pass */
        TypePassword("640275");
        logins = Requests(IVRA_MODULE_USER);
        ASSERT_EQ(1u, logins.size());
        Answer(IVRA_MODULE_USER, logins[0], Bytes{0, 0});
        EXPECT_EQ(kRowLocalParameters, CurrentRow());
    }
}

TEST_F(LuiMenusScreenTest, TheSettingsListItselfIsBehindTheGateAndItsGuardedListsThenOpen)
{
    StartDefault();
    Press(LUI_KEY_ESC);
    Press(LUI_KEY_ENTER);
    ASSERT_EQ(kRowMainMenu, CurrentRow());
    Press(LUI_KEY_DOWN, 3);
    Press(LUI_KEY_ENTER);
    CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
    ASSERT_EQ(pPassword->GetItem(), m_pFrame->GetCurrentMenu()) << "\"Parameters Settings\" asks first";
    EXPECT_EQ(Row(kRowParameters), pPassword->GetParent());
    EXPECT_TRUE(ShowsScreen("password_enter"));
    TypePassword("640275");
    std::vector<zevtest::Reply> logins = Requests(IVRA_MODULE_USER);
    ASSERT_EQ(1u, logins.size());
    Answer(IVRA_MODULE_USER, logins[0], Bytes{0, 0});
    AnswerTheSettingsList();
    ASSERT_EQ(kRowParameters, CurrentRow());
    EXPECT_EQ(1, m_pFrame->GetUserLevel());
    EnterRow(kRowLocalParameters);
    EXPECT_EQ(kRowLocalParameters, CurrentRow()) << "a guarded list inside opens without a second password";
    EXPECT_TRUE(Requests(IVRA_MODULE_USER).empty());
}

TEST_F(LuiMenusScreenTest, LeavingThePasswordScreenThroughTheFrameStartsTheNextGateClean)
{
    StartDefault();
    m_pFrame->SetUserLevel(1);
    EnterRow(kRowParameters);
    m_pFrame->SetUserLevel(0);
    AnswerTheSettingsList();
    CIvraMenuBase *pParams = Row(kRowParameters);
    for (int n = 0; n < 64 && pParams->GetFocusChild() != Row(kRowAlarmParameters); ++n) {
        Press(LUI_KEY_DOWN);
    }
    ASSERT_EQ(Row(kRowAlarmParameters), pParams->GetFocusChild());
    Press(LUI_KEY_ENTER);
    Press(LUI_KEY_UP);
    Press(LUI_KEY_ENTER);   /* one cell typed */
    CMenuVerifyPassword *pPassword = CMenuVerifyPassword::GetInstance();
    ASSERT_NE(nullptr, pPassword->GetItem());
    Tick(300);   /* the frame's return to the running screen */
    EXPECT_EQ(kRowRunning, CurrentRow());
    EXPECT_EQ(nullptr, pPassword->GetItem()) << "deleted on leave";
    Wake();
    m_pFrame->SetUserLevel(1);
    EnterRow(kRowParameters);
    m_pFrame->SetUserLevel(0);
    AnswerTheSettingsList();
    Press(LUI_KEY_ENTER);
    ASSERT_NE(nullptr, pPassword->GetItem());
    EXPECT_EQ(0, static_cast<CItemMenuPassword *>(pPassword->GetItem())->GetCursor());
    EXPECT_EQ("000000", std::string(pPassword->GetPassword())) << "no cell of the last attempt";
}

/* ---- the version screen ---- */

TEST_F(LuiMenusScreenTest, VersionScreenShowsTheProductAndTheReleaseAndReturns)
{
    StartDefault();
    Press(LUI_KEY_ESC);
    for (u8 u8Back : {LUI_KEY_ENTER, LUI_KEY_ESC}) {
        SCOPED_TRACE(u8Back);
        ASSERT_EQ(kRowRunning, CurrentRow());
        Press(LUI_KEY_ESC);
        ASSERT_EQ(kRowVersion, CurrentRow());
        EXPECT_TRUE(ShowsScreen("version"));
        const std::string shown = Picture();
        Press(LUI_KEY_UP);
        Press(LUI_KEY_DOWN);
        EXPECT_EQ(kRowVersion, CurrentRow());
        EXPECT_EQ(shown, Picture()) << "up and down do nothing";
        Press(u8Back);
        EXPECT_EQ(kRowRunning, CurrentRow());
    }
}

TEST_F(LuiMenusScreenTest, TheReturnTimeoutOnTheVersionScreenEndsOnTheRunningScreen)
{
    StartDefault();
    Press(LUI_KEY_ESC);
    Press(LUI_KEY_ESC);
    ASSERT_EQ(kRowVersion, CurrentRow());
    (void)Requests();
    Tick(300);
    EXPECT_EQ(kRowRunning, CurrentRow());
    EXPECT_EQ(0, Row(kRowVersion)->GetState());
    /* the running screen entered once: one alarm-count question */
    unsigned uCounts = 0;
    for (const zevtest::Reply &r : Requests(IVRA_MODULE_ALARM)) {
        uCounts += (r.type == IVRA_MSG_ALM_GET_COUNTS) ? 1 : 0;
    }
    EXPECT_EQ(1u, uCounts);
}

}  // namespace
