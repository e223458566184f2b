/*
 * The inputs the user names: the file cfg_modify_info.ivra (82-byte records,
 * rebuilt when its size or a default name differs), the decorated names of
 * the signals and alarms of a named input, storing a name with its notice to
 * the web bridge, and a power cut at each write of a rename.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board.h"
#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "kill_at_write.h"
#include "messages.h"
#include "run_log.h"
#include "msg_manager.h"

namespace cfgnames {

// Fills the nine language slots of a name array with one text; undefined again at the end of the
// namespace.
#define ALL_NINE(text) text, text, text, text, text, text, text, text, text

/* Input i of the system: DINi (signal 0x1004 + i), its alarm condition (0x2015 + i), its alarm (0x283D + i). */
const char *const kDin1[CFG_LANGUAGES] = {ALL_NINE("DIN1")};
// The short form starts with the input's own name. A decorated short name drops that first word,
// giving "(Door) Alm. Cond.".
const char *const kCondShort[CFG_LANGUAGES] = {ALL_NINE("DIN1 Alm. Cond.")};
// Only language 0 has a long name, so any other language shows the fallback to the short one.
const char *const kCondLong[CFG_LANGUAGES] = {"DIN1 Alarm Condition", nullptr, nullptr, nullptr, nullptr,
                                              nullptr,                nullptr, nullptr, nullptr};
// Has no blank, so there is no first word to drop and the decorated name must keep the text whole.
const char *const kAlarmShort[CFG_LANGUAGES] = {ALL_NINE("DIN1Alm")};
const char *const kAlarmLong[CFG_LANGUAGES] = {ALL_NINE("DIN1 Alarm")};
// Describes input 0 only. The signal 0x1005 that kTable gives for input 1 is not in any record, so
// that input keeps the default name of the table.
const CfgSampleItem kSamples[] = {{0x1004, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kDin1, nullptr, nullptr, nullptr}};
const CfgSettingItem kSettings[] = {{0x2015, CFG_BITS(0, CFG_TYPE_U32), 0, kCondLong, kCondShort, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
const CfgAlarmItem kAlarms[] = {{0x283D, 1, 0, kAlarmLong, kAlarmShort, nullptr, nullptr}};
const CfgTypeRecord kRecord = {0x8001, CFG_LANGUAGES, nullptr, nullptr, 1, kSamples, 1, kSettings,
                               0,      nullptr,       1,       kAlarms};

/* Input 0 is named by its signal; input 1's signal has no name, so the table's default stands. */
const CfgRenameEntry kTable[3] = {
    {0, "Input1", {{0x8001, 0x2015, 0}, {0x8001, 0x283D, 1}}, {0x8001, 1, 0x1004}},
    {1, "DIN2", {{0x8001, 0x2016, 0}, {0x8001, 0x283E, 1}}, {0x8001, 1, 0x1005}},
    {2, "DIN3", {{0x8001, 0x2017, 0}}, {0x8001, 1, 0x1006}},
};

// Pads a name with zero bytes to the fixed field width. The text must not be longer than
// CFG_NAME_LEN, because the copy doesn't check it.
std::string Field(const char *pszText)
{
    std::string s(CFG_NAME_LEN, '\0');
    memcpy(&s[0], pszText, strlen(pszText));
    return s;
}
/* One record of the file as its layout says: u16 LE index, default name, user name. */
std::string FileRecord(u16 u16Index, const char *pszDefault, const char *pszUser)
{
    // The low byte of the index comes first. With two name fields of 40 bytes each, a record has 2
    // + 40 + 40 = 82 bytes.
    return std::string{static_cast<char>(u16Index & 0xFF), static_cast<char>(u16Index >> 8)} + Field(pszDefault) +
           Field(pszUser);
}
// Input 0 reads "DIN1" and not the "Input1" of the table, because its signal has a name of its
// own.
const std::string kFresh = FileRecord(0, "DIN1", "") + FileRecord(1, "DIN2", "");
const std::string kDoor = FileRecord(0, "DIN1", "Door") + FileRecord(1, "DIN2", "");

// Builds a request as a caller would, with the default name left empty. The stored record must
// nevertheless hold "DIN1", so the module has to keep its own default name.
CfgModifyRecord Rename(u16 u16Index, const char *pszUser)
{
    CfgModifyRecord stRecord = {};
    stRecord.u16Index = u16Index;
    strncpy(stRecord.szUserName, pszUser, CFG_NAME_LEN);
    return stRecord;
}

// Runs each test with a fresh registry and a web module that can receive notices. Names are not
// loaded here, since one test checks the state before loading and others write the file first.
class CfgNamesTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        CIvraCfgModule::GetInstance()->ResetForTest();
        // The message manager has to be running before a module can be registered with it below.
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        // The web module needs a task id to be registered. An idle task supplies it, so nothing
        // but the tests takes notices from the queue.
        ASSERT_EQ(0u, QTA_TaskCreate("IDLE", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, u32Task, 0x2, 16));
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRecord));
    }
    void TearDown() override
    {
        (void)zevtest::DrainMessages(IVRA_MODULE_WEB);
        // Resets the module while the board is still set up, in the reverse order of SetUp.
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }
    // Loads two of the three table entries by default. Index 2 therefore exists in kTable but is
    // beyond the loaded inputs.
    static u16 Load(u16 u16Inputs = 2) { return IvraGetCfgInstance()->LoadModifiedNames(kTable, u16Inputs, 9); }
};

TEST_F(CfgNamesTest, BeforeLoadingNothingIsNamedAndEveryIndexRefused)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    // Starts at an entry other than the first, so a look-up that wrote either null or the start of
    // the table would be noticed.
    const CfgRenameEntry *pstTable = &kTable[2];
    EXPECT_EQ(0, pCfg->GetModifiedNames(nullptr, 0));
    EXPECT_EQ(0, pCfg->GetRenameTable(&pstTable));
    EXPECT_EQ(&kTable[2], pstTable) << "left unchanged";
    const CfgModifyRecord stRecord = Rename(0, "Door");
    EXPECT_EQ(1, pCfg->SetModifiedName(&stRecord));
    // A refused rename must not create the file either.
    EXPECT_FALSE(zevtest::BoardFileExists(CFG_MODIFY_NAMES_FILE));
    EXPECT_STREQ("DIN1 Alarm Condition", pCfg->GetSigName(0x8001, 1, 0x2015, 0));
}

TEST_F(CfgNamesTest, AFreshBoardGetsOneRecordPerInputWithTheDefaultNames)
{
    ASSERT_EQ(0, Load());
    EXPECT_EQ(kFresh, zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE)) << "2 x 82 bytes, input 0 named by its signal";
    // Has room for three records while two are loaded: the return value is the number filled, not
    // the capacity.
    CfgModifyRecord astNames[3] = {};
    ASSERT_EQ(2, IvraGetCfgInstance()->GetModifiedNames(astNames, 3));
    EXPECT_STREQ("DIN1", astNames[0].szDefaultName);
    EXPECT_STREQ("DIN2", astNames[1].szDefaultName);
    const CfgRenameEntry *pstTable = nullptr;
    EXPECT_EQ(2, IvraGetCfgInstance()->GetRenameTable(&pstTable));
    EXPECT_EQ(kTable, pstTable);
}

// The file is kept only if its size is exactly 82 bytes per input and each default name matches.
// One wrong default name discards all user names, including those of other inputs. The case with a
// trailing blank in the last record shows that the comparison covers the whole name and doesn't
// stop at the first record.
TEST_F(CfgNamesTest, AFileThatDoesNotFitIsRebuiltWithoutUserNames)
{
    struct Case {
        const char *pszWhat;
        std::string content;
        bool bKept;
    };
    const Case kCases[] = {
        {"a valid file", kDoor, true},
        {"one byte too many", kDoor + std::string(1, '\0'), false},
        {"one byte short", kDoor.substr(0, kDoor.size() - 1), false},
        {"written for three inputs", kDoor + FileRecord(2, "DIN3", ""), false},
        {"another default name", FileRecord(0, "DIN9", "Door") + FileRecord(1, "DIN2", ""), false},
        {"another default name in the last record", FileRecord(0, "DIN1", "Door") + FileRecord(1, "DIN2 ", ""), false},
        {"empty", "", false},
    };
    for (const Case &c : kCases) {
        // Drops the names loaded by the case before, and the record with them, which is why the
        // record is registered again before loading.
        CIvraCfgModule::GetInstance()->ResetForTest();
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRecord));
        zevtest::WriteBoardFile(CFG_MODIFY_NAMES_FILE, c.content);
        ASSERT_EQ(0, Load()) << c.pszWhat;
        EXPECT_EQ(c.bKept ? kDoor : kFresh, zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE)) << c.pszWhat;
        const char *pszName = IvraGetCfgInstance()->GetSigName(0x8001, 1, 0x2015, 0);
        // Checks the names in memory as well as the file, since a rebuild must not leave the
        // discarded "Door" in use.
        EXPECT_STREQ(c.bKept ? "(Door) DIN1 Alarm Condition" : "DIN1 Alarm Condition", pszName) << c.pszWhat;
    }
}

// Follows one rename through its three effects: the file, one notice to the web module, and the
// names shown for the alarm condition and the alarm mapped to the input.
TEST_F(CfgNamesTest, ARenameIsStoredAnnouncedAndDecorated)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    ASSERT_EQ(0, Load());
    (void)zevtest::DrainMessages(IVRA_MODULE_WEB);
    const CfgModifyRecord stDoor = Rename(0, "Door");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stDoor));
    EXPECT_EQ(kDoor, zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE));
    const std::vector<zevtest::Reply> notices = zevtest::DrainMessages(IVRA_MODULE_WEB);
    // Stops the test if the count is wrong, because the lines below read the first element.
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(IVRA_MSG_WEB_NOTIFY_RECORD, notices[0].type);
    EXPECT_EQ(4001, notices[0].seq);
    // The notice carries the whole stored record with the default name filled in, not the request
    // as it was passed.
    EXPECT_EQ(FileRecord(0, "DIN1", "Door"), notices[0].payload);

    struct Case {
        const char *pszWhat;
        const char *pszName;
        const char *pszExpected;
    };
    // All names are fetched before the first one is compared. The returned pointers must therefore
    // stay valid through later look-ups, and the decorated long and short forms can't share one
    // buffer.
    const Case kCases[] = {
        {"long", pCfg->GetSigName(0x8001, 1, 0x2015, 0), "(Door) DIN1 Alarm Condition"},
        {"short, less its first word", pCfg->GetSigShortName(0x8001, 1, 0x2015, 0), "(Door) Alm. Cond."},
        {"a language without long name: the short one", pCfg->GetSigName(0x8001, 1, 0x2015, 1),
         "(Door) DIN1 Alm. Cond."},
        {"alarm long", pCfg->GetAlarmName(0x8001, 1, 0x283D, 0), "(Door) DIN1 Alarm"},
        {"alarm short without a blank: whole", pCfg->GetAlarmShortName(0x8001, 1, 0x283D, 0), "(Door) DIN1Alm"},
        {"no equipment id given", pCfg->GetSigName(0x8001, CFG_NO_EQUIP, 0x2015, 0), "(Door) DIN1 Alarm Condition"},
        {"the input's own signal is not mapped", pCfg->GetSigName(0x8001, 1, 0x1004, 0), "DIN1"},
        {"the raw name", pCfg->GetSigNameRaw(0x8001, 0x2015, 0), "DIN1 Alarm Condition"},
        {"a language beyond the names' count", pCfg->GetSigName(0x8001, 1, 0x2015, CFG_LANGUAGES), nullptr},
    };
    for (const Case &c : kCases) {
        if (c.pszExpected == nullptr) {
            EXPECT_EQ(nullptr, c.pszName) << c.pszWhat;
        } else {
            EXPECT_STREQ(c.pszExpected, c.pszName) << c.pszWhat;
        }
    }
}

TEST_F(CfgNamesTest, RenameEdgeCases)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    ASSERT_EQ(0, Load());
    // With two inputs loaded the valid indexes are 0 and 1, so 2 is the first one to be refused.
    const CfgModifyRecord stBeyond = Rename(2, "Door");
    EXPECT_EQ(1, pCfg->SetModifiedName(&stBeyond)) << "index n";
    EXPECT_EQ(kFresh, zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE));
    EXPECT_EQ(1, pCfg->SetModifiedName(nullptr));

    CfgModifyRecord stLong = Rename(1, "");
    // Overwrites the terminator as well, so the module may not treat the field as a terminated
    // string. It has to keep 39 characters and add the terminator itself.
    memset(stLong.szUserName, 'x', CFG_NAME_LEN);   /* 40 characters, no terminator */
    ASSERT_EQ(0, pCfg->SetModifiedName(&stLong));
    const std::string x39(39, 'x');
    EXPECT_EQ(FileRecord(0, "DIN1", "") + FileRecord(1, "DIN2", x39.c_str()),
              zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE))
        << "the first 39 characters kept";

    const CfgModifyRecord stDoor = Rename(0, "Door");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stDoor));
    const char *pszBefore = pCfg->GetSigName(0x8001, 1, 0x2015, 0);
    ASSERT_STREQ("(Door) DIN1 Alarm Condition", pszBefore);
    // The decoration "(A very long gate name)" takes 23 characters and the blank one more, which
    // leaves 15 of the 39 for the name: "DIN1 Alarm Cond".
    const CfgModifyRecord stGate = Rename(0, "A very long gate name");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stGate));
    EXPECT_STREQ("(A very long gate name) DIN1 Alarm Cond", pCfg->GetSigName(0x8001, 1, 0x2015, 0))
        << "cut to 39 characters";
    const CfgModifyRecord stNone = Rename(0, "");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stNone));
    EXPECT_STREQ("DIN1 Alarm Condition", pCfg->GetSigName(0x8001, 1, 0x2015, 0)) << "an empty name removes it";
}

// When the save fails the caller gets 1 and no notice goes out, yet the new name is in use in
// memory. File and memory then differ.
TEST_F(CfgNamesTest, AFailedSaveIsLoggedAndAnnouncesNothing)
{
    // The log has to be open before the failing save, or the message waited for at the end would
    // be missed.
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR));
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    ASSERT_EQ(0, Load());
    (void)zevtest::DrainMessages(IVRA_MODULE_WEB);
    /* the file's place taken by a folder: it can be neither replaced nor written */
    ASSERT_EQ(0, BRD_Unlink(CFG_MODIFY_NAMES_FILE));
    ASSERT_EQ(0, BRD_Mkdir(CFG_MODIFY_NAMES_FILE, 0755));
    // The folder inside keeps the outer one from being empty, so it can't simply be removed or
    // replaced as an empty folder.
    ASSERT_EQ(0, BRD_Mkdir(CFG_MODIFY_NAMES_FILE "/x", 0755));
    const CfgModifyRecord stDoor = Rename(0, "Door");
    EXPECT_EQ(1, pCfg->SetModifiedName(&stDoor));
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_WEB).empty());
    EXPECT_STREQ("(Door) DIN1 Alarm Condition", pCfg->GetSigName(0x8001, 1, 0x2015, 0)) << "the buffer keeps it";
    EXPECT_TRUE(zevtest::WaitForLog("file 0x"));
    (void)BRD_Rmdir(CFG_MODIFY_NAMES_FILE "/x");
    (void)BRD_Rmdir(CFG_MODIFY_NAMES_FILE);
}

// Repeats a rename, stops it at one write after another and then loads the names as at the next
// start. The file must hold one of two complete states, never a mixture.
TEST_F(CfgNamesTest, APowerCutAtAnyWriteOfARenameLeavesTheOldNamesOrTheNew)
{
    // Input 0 already has a user name, so losing the names of other inputs during the rename would
    // be noticed too.
    const std::string kOld = FileRecord(0, "DIN1", "Door") + FileRecord(1, "DIN2", "");
    const std::string kNew = FileRecord(0, "DIN1", "Door") + FileRecord(1, "DIN2", "Gate");
    u32 u32New = 0;
    const u32 u32Points = zevtest::ForEachKillPoint(
        [&] { zevtest::WriteBoardFile(CFG_MODIFY_NAMES_FILE, kOld); },
        [] {
            CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
            // Each run starts from an empty module, so the names come from the file just written
            // and not from a former run.
            pCfg->ResetForTest();
            (void)pCfg->RegisterItem(&kRecord);
            (void)pCfg->LoadModifiedNames(kTable, 2, 9);
            const CfgModifyRecord stGate = Rename(1, "Gate");
            (void)pCfg->SetModifiedName(&stGate);
        },
        [&](u32 u32Point) {
            /* the next start reads what is left */
            CIvraCfgModule::GetInstance()->ResetForTest();
            ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRecord));
            ASSERT_EQ(0, Load()) << "kill point " << u32Point;
            // Read after loading on purpose: a damaged file would have been rebuilt without user
            // names by then, and that content equals neither the old nor the new one.
            const std::string content = zevtest::ReadBoardFile(CFG_MODIFY_NAMES_FILE);
            EXPECT_TRUE(content == kOld || content == kNew) << "kill point " << u32Point;
            u32New += (content == kNew) ? 1u : 0u;
            // Clears away the temporary file an interrupted save may leave, so that the next kill
            // point starts from the same state.
            BRD_RemoveWholeFileTemp(CFG_MODIFY_NAMES_FILE);
        });
    // No kill point was run, so the check below would fail without saying anything about the
    // rename.
    if (u32Points == 0) {
        GTEST_SKIP() << "no process tracing here";
    }
    // Without this check the test would also pass if the rename never reached the file.
    EXPECT_GT(u32New, 0u) << "the rename reaches the file at the last kill points";
}

TEST_F(CfgNamesTest, ARelayCountTellsTheWebBridgeTheNewCount)
{
    static CfgDoRow s_astRows[4] = {};
    // Has four rows. The count 4 is refused and 2 is accepted below.
    static const CfgDoTable s_stTable = {4, 0, s_astRows, nullptr, {}};
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    (void)zevtest::DrainMessages(IVRA_MODULE_WEB);
    // Without a table every count has to be refused, so this comes before SetDoTable.
    EXPECT_EQ(1, pCfg->SetDoCount(2)) << "no table";
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_WEB).empty());
    pCfg->SetDoTable(&s_stTable);
    EXPECT_EQ(1, pCfg->SetDoCount(4));
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_WEB).empty()) << "a refused count is not announced";
    ASSERT_EQ(0, pCfg->SetDoCount(2));
    const std::vector<zevtest::Reply> notices = zevtest::DrainMessages(IVRA_MODULE_WEB);
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(IVRA_MSG_WEB_NOTIFY_VALUE, notices[0].type);
    EXPECT_EQ(4000, notices[0].seq);
    // The length is given because the payload contains a zero byte, which would otherwise end the
    // string after one character. The count travels as two bytes, low byte first.
    EXPECT_EQ(std::string("\x02\x00", 2), notices[0].payload) << "the count of relays, not of rows";
}

// Answers for equipment 2 and one signal, in every language. For anything else it returns null,
// which passes the look-up on.
const char *HookForEquipTwo(u16 u16Type, u16 u16Equip, u16 u16Sig, u16 u16Language)
{
    (void)u16Language;
    return (u16Type == 0x8001 && u16Equip == 2 && u16Sig == 0x2015) ? "Hooked" : nullptr;
}

// Sets up all sources at once and then takes them away from the top down. The user's name is not a
// source that replaces others: it is put in front of whichever name the override or the descriptor
// supplies.
TEST_F(CfgNamesTest, TheNameChainHookThenUserNameThenOverrideThenLongThenShort)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    ASSERT_EQ(0, Load());
    const CfgModifyRecord stDoor = Rename(0, "Door");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stDoor));
    // Only the first hook is set, the one GetSigName asks. The null hooks must be skipped and not
    // called.
    const CfgProductHooks stHooks = {HookForEquipTwo, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(0, pCfg->SetProductHooks(&stHooks));
    static const char *const kOverride[CFG_LANGUAGES] = {ALL_NINE("Door Contact Condition")};
    const CfgNameKey stKey = {0x8001, CFG_NO_EQUIP, 0x2015};
    // Form 1 is the long name, the one GetSigName returns.
    ASSERT_EQ(0, pCfg->SetSigNameOverride(&stKey, 1, kOverride));
    struct Case {
        const char *pszWhat;
        u16 u16Equip;
        u8 u8Language;
        const char *pszExpected;
    };
    const Case kCases[] = {
        {"the hook first", 2, 0, "Hooked"},
        {"no hook without an equipment id", CFG_NO_EQUIP, 0, "(Door) Door Contact Condition"},
        {"the hook declines: the user's name in front of the override", 1, 0, "(Door) Door Contact Condition"},
        {"the override in every language", 1, 1, "(Door) Door Contact Condition"},
    };
    for (const Case &c : kCases) {
        EXPECT_STREQ(c.pszExpected, pCfg->GetSigName(0x8001, c.u16Equip, 0x2015, c.u8Language)) << c.pszWhat;
    }
    EXPECT_STREQ("Door Contact Condition", pCfg->GetSigNameRaw(0x8001, 0x2015, 0)) << "raw: no hook, no user name";
    const CfgModifyRecord stNone = Rename(0, "");
    ASSERT_EQ(0, pCfg->SetModifiedName(&stNone));
    EXPECT_STREQ("Door Contact Condition", pCfg->GetSigName(0x8001, 1, 0x2015, 0)) << "no user name: the override";
    // A null name array removes the override, after which the descriptor's names show again.
    ASSERT_EQ(0, pCfg->SetSigNameOverride(&stKey, 1, nullptr));
    EXPECT_STREQ("DIN1 Alarm Condition", pCfg->GetSigName(0x8001, 1, 0x2015, 0)) << "no override: the long name";
    EXPECT_STREQ("DIN1 Alm. Cond.", pCfg->GetSigName(0x8001, 1, 0x2015, 1)) << "no long name: the short one";
}

#undef ALL_NINE

}  // namespace cfgnames
