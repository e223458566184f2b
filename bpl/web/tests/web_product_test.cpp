/*
 * The product's web requests in process: the test is web_server on the
 * bridge's two queues (in an IPC namespace of its own where the machine
 * allows it) and drives the bridge's poll tick, whose product hook the
 * product start sets. System-type object 0 holds a compiled table of the
 * test's, object 1 (battery types) another; their files live in the board's
 * /mnt/log/bin/ and /mnt/log/batt_bin/. Idle tasks own modules 21, 1, 8 and 4,
 * where the test reads what the import posts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sched.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_cmd_execute.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_sys_type_diff.h"
#include "ivra_web.h"
#include "ivra_web_product.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "sys_type_test_util.h"

namespace {

using namespace systypetest;

// Initialised before main runs, so the queues the tests open later fall into the new namespace.
// Where unshare is refused, the tests go on in the shared one.
const bool g_bOwnIpc = (unshare(CLONE_NEWIPC) == 0);

// Six u16 fields make 12 bytes; the fifth is written as zero.
std::string Head(u16 src, u16 dst, u16 type, u16 seq, u16 len)
{
    return U16(src) + U16(dst) + U16(type) + U16(seq) + U16(0) + U16(len);
}

/* One short queue text as web_server writes it. */
std::string ShortText(u16 type, u16 seq, const std::string &payload)
{
    // The two fill words bring the part before the payload to 12 + 8 = 20 bytes, the offset at
    // which Ask cuts an answer. The length field counts the payload alone.
    return Head(IVRA_MODULE_WEB, 0, type, seq, static_cast<u16>(payload.size())) + U32(0x55555555) +
           U32(0x55555555) + payload;
}

// msgsnd and msgrcv require the long type first. The sizes passed to them leave it out, so 8192
// bounds the text only.
struct QText {
    long mtype;
    char text[8192];
};

bool Put(int queue, long mtype, const std::string &text)
{
    QText m{};
    m.mtype = mtype;
    memcpy(m.text, text.data(), text.size());
    // With IPC_NOWAIT a full queue shows up as false instead of blocking the test.
    return msgsnd(queue, &m, text.size(), IPC_NOWAIT) == 0;
}

// A positive mtype makes msgrcv take the oldest message of that type and leave the others queued.
// IPC_NOWAIT turns an empty queue into an error return, which ends the loop.
std::vector<std::string> TakeAll(int queue, long mtype)
{
    std::vector<std::string> out;
    QText m{};
    for (;;) {
        ssize_t n = msgrcv(queue, &m, sizeof(m.text), mtype, IPC_NOWAIT);
        if (n < 0) {
            return out;
        }
        out.emplace_back(m.text, static_cast<size_t>(n));
    }
}

u32 PeerTaskId()
{
    // The static local creates the task once per process, so the SetUp of later tests registers
    // the same task again. EXPECT is used because ASSERT would need a function returning void.
    static const u32 s_u32Peer = [] {
        u32 u32Id = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        EXPECT_EQ(0u, QTA_TaskCreate("peer", &u32Id, zevtest::IdleTask, 20, 4096, 0, au32Args));
        return u32Id;
    }();
    return s_u32Peer;
}

// The name may have at most 28 characters, since the difference is unsigned. "AGM" gets 25 zero
// bytes.
std::string Name28(const std::string &name) { return name + std::string(28 - name.size(), '\0'); }

/* ---- the compiled types of object 0: "Site A" (index 0) and "Site B" (index 1) ---- */
const u32 kSiteADefault = 48;
// Uses the equipment type and signal that the default-value request asks for, so that request
// answers 48 while "Site A" is selected.
const SetSigCfg kSiteASet = {0x8001, 9770, &kSiteADefault, 0, 5, 0};
const SigNameDiff kSiteAName1 = {0x8001, 0x2001, 1, 3};
const SigNameDiff kSiteAName2 = {0x8003, 0x0010, 2, 7};
const FlexChannelCfg kFlex = {{9, 0x11, 0x19, 0x21, 0x29, 0x31, 2, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}};
// The name differences stand between entries of other kinds, so an entry list has to pick 2 out of
// 4.
const SysTypeDiffEntry kSiteA[] = {
    {SYSTYPE_KIND_SET, &kSiteASet},
    {SYSTYPE_KIND_NAME, &kSiteAName1},
    {SYSTYPE_KIND_FLEX, &kFlex},
    {SYSTYPE_KIND_NAME, &kSiteAName2},
};
// Holds neither a name difference nor a set value: its entry list is empty and its default falls
// back to 6.
const SysTypeDiffEntry kSiteB[] = {
    {SYSTYPE_KIND_FLEX, &kFlex},
};
const SysTypeDiffRow kSystemTypes[] = {
    SYSTYPE_ROW("Site A", 0, kSiteA),
    SYSTYPE_ROW("Site B", 1, kSiteB),
};
const SysTypeDiffRow kBatteryTypes[] = {
    SYSTYPE_ROW("Lead acid", 0, kSiteB),
};

/* The battery types' storage: their own folder and backup. */
class CBatteryStorage : public CTestStorage {
public:
    u16 GetBackupFilePath(char *pszPath) override
    {
        snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", "/home/sys_cfg/batt_type_file_backup");
        return 0;
    }
    // Names the same folder the import copies battery types into, so the storage and the import
    // agree on where a file is.
    u16 GetBinDir(char *pszPath) override
    {
        snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", WEB_BATT_TYPE_DIR);
        return 0;
    }
};

// Each test gets fresh type objects, a registry with nine languages, and a bridge whose queues the
// test works from web_server's side. Requests go in with Put, one PollTick runs the product hook
// in the test's own thread, and the answer can be read straight after it.
class WebProductTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // The modules are registered so that what the import posts can be read back with
        // DrainMessages.
        for (u16 u16Module : {IVRA_MODULE_WEB, IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_USER}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, PeerTaskId(), 0x1, 64));
        }
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
        ASSERT_EQ(0, BRD_MkdirAll("/tmp", 0777));
        // Clears the types a previous test left in the shared objects; the storages and the
        // compiled lists are then set anew.
        CIvraSysTypeDiff::ResetForTest();
        ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&m_pSystem, 0));
        ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&m_pBattery, 1));
        m_pSystem->SetDiffInterface(&m_stSystemStore);
        m_pBattery->SetDiffInterface(&m_stBatteryStore);
        ASSERT_EQ(0, m_pSystem->Init(kSystemTypes, 2, "Site A"));
        ASSERT_EQ(0, m_pBattery->Init(kBatteryTypes, 1, "Lead acid"));
        /* the registry's records name things in nine languages: the answers' name count */
        CIvraCfgModule::GetInstance()->ResetForTest();
        static const char *const kName[CFG_LANGUAGES] = {"Item"};
        static const CfgSettingItem kItem[] = {{0x2001, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kName, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
        // Has to be registered before IvraWebProductInit: without a language count the name tables
        // stay empty and the name answers shrink.
        static const CfgTypeRecord kNineLanguages = {0x8001, CFG_LANGUAGES, nullptr, nullptr, 0, nullptr, 1, kItem};
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kNineLanguages));
        m_pWeb = IvraGetWebInstance();
        ASSERT_NE(nullptr, m_pWeb);
        IVRA_WebSetServerCmd(BRD_BANK0_ROOT BRD_BANK_WEB_SERVER "  &");
        m_pWeb->OpenQueues();
        // The names are seen from the test: m_iR is the queue the bridge sends on and the test
        // reads, m_iP the one the test writes to.
        m_iR = m_pWeb->SendQueueId();
        m_iP = m_pWeb->RecvQueueId();
        ASSERT_GE(m_iR, 0);
        ASSERT_GE(m_iP, 0);
        ASSERT_EQ(0u, IvraWebProductInit());
        ASSERT_TRUE(Put(m_iP, WEB_MTYPE_HEARTBEAT, std::string(20, '\0')));
        m_pWeb->PollTick();
        // Empties the module queues after the first tick, so a test sees only messages it caused
        // itself.
        Drain();
    }
    void TearDown() override
    {
        if (m_pWeb != nullptr) {
            // The bridge is shared by the tests, so the hook is taken off before the types it
            // reads are reset.
            m_pWeb->SetProductHook(nullptr);
            // System V queues outlive the process that made them, so they are removed by hand;
            // otherwise old messages could reach a later run.
            msgctl(m_pWeb->SendQueueId(), IPC_RMID, nullptr);
            msgctl(m_pWeb->RecvQueueId(), IPC_RMID, nullptr);
        }
        CIvraSysTypeDiff::ResetForTest();
        WebProductBuildTables();   /* the tables point into the lists just freed */
        BoardTest::TearDown();
    }
    void Drain()
    {
        for (u16 u16Module : {IVRA_MODULE_WEB, IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_USER}) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    /* Every answer of one request: the texts on 'R' under its mtype. */
    std::vector<std::string> AskAll(long mtype, const std::string &payload, u16 seq = 0x31)
    {
        // 0x4242 is the type in the request's own header, not the queue's mtype. Ask expects both
        // it and the sequence to come back.
        EXPECT_TRUE(Put(m_iP, mtype, ShortText(0x4242, seq, payload)));
        m_pWeb->PollTick();
        return TakeAll(m_iR, mtype);
    }
    /* The payload of the one answer, its header checked. */
    std::string Ask(long mtype, const std::string &payload)
    {
        auto got = AskAll(mtype, payload);
        EXPECT_EQ(1u, got.size()) << std::hex << mtype;
        // substr(20) throws on a shorter text, so such answers are caught first. The marker text
        // differs from the expected payloads, which makes the caller's comparison fail as well.
        if (got.size() != 1 || got[0].size() < 20) {
            return "<no answer>";
        }
        const std::string &text = got[0];
        const std::string body = text.substr(20);
        EXPECT_EQ(Head(IVRA_MODULE_WEB, 0, 0x4242, 0x31, static_cast<u16>(body.size())) + U32(0x55555555) +
                      U32(0x55555555),
                  text.substr(0, 20));
        return body;
    }
    // The name field is passed on as it is, so a test can send one without an end; the other
    // callers pad with Name28.
    std::string Import(u32 kind, const std::string &nameField) { return Ask(WEB_MTYPE_TYPE_IMPORT, U32(kind) + nameField); }

    // The type objects are given the addresses of these two stores. TearDown resets those objects
    // while the fixture, and with it the stores, still exists.
    CTestStorage m_stSystemStore;
    CBatteryStorage m_stBatteryStore;
    CIvraSysTypeDiff *m_pSystem = nullptr;
    CIvraSysTypeDiff *m_pBattery = nullptr;
    CWebFrame *m_pWeb = nullptr;
    int m_iR = -1;
    int m_iP = -1;
};

/* ---- the lists ---- */

TEST_F(WebProductTest, TypeCountsAreTheTwoObjectsLists)
{
    // Two system types and one battery type: the bytes 02 00 00 00 01 00 00 00.
    EXPECT_EQ(U32(2) + U32(1), Ask(WEB_MTYPE_TYPE_COUNTS, ""));
}

TEST_F(WebProductTest, TypeNameAnswersNineNamesAndTheIndexOrZeros)
{
    const std::string zeros(9 * 28 + 4, '\0');
    // Position 2 is the first one past the two types, and 0xFFFFFFFF would pass a signed
    // comparison as -1. Kind 1 with position 0 shows that battery names are not answered even
    // though a battery type is listed.
    const struct {
        u32 kind;
        u32 position;
        std::string answer;
    } kCases[] = {
        /* the list runs from the newest name to the first */
        {0, 0, [] {
             std::string s;
             for (int j = 0; j < 9; ++j) s += Name28("Site B");
             return s + U32(1);
         }()},
        {0, 1, [] {
             std::string s;
             for (int j = 0; j < 9; ++j) s += Name28("Site A");
             return s + U32(0);
         }()},
        {0, 2, zeros},
        {0, 0xFFFFFFFFu, zeros},
        {1, 0, zeros},
        {7, 1, zeros},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.position);
        EXPECT_EQ(c.answer, Ask(WEB_MTYPE_TYPE_NAME, U32(c.kind) + U32(c.position)));
    }
    /* a request too short for its two words names nothing */
    EXPECT_EQ(zeros, Ask(WEB_MTYPE_TYPE_NAME, U32(0)));
}

TEST_F(WebProductTest, NinetySixTypesAnswerTheLastPositionAndZerosBeyond)
{
    std::vector<std::string> names;
    std::vector<SysTypeDiffRow> rows;
    for (int i = 0; i < 96; ++i) {
        char sz[28];
        snprintf(sz, sizeof(sz), "Model %02d", i);
        names.push_back(sz);
    }
    for (int i = 0; i < 96; ++i) {
        SysTypeDiffRow row = {};
        snprintf(row.szName, sizeof(row.szName), "%s", names[i].c_str());
        row.u16EntryNum = 1;
        // Starting at 200 keeps the type index apart from the position, so an answer that mixed up
        // the two would be noticed.
        row.u16TypeIndex = static_cast<u16>(200 + i);
        row.pstEntries = kSiteB;
        rows.push_back(row);
    }
    CIvraSysTypeDiff::ResetForTest();
    m_pSystem->SetDiffInterface(&m_stSystemStore);
    ASSERT_EQ(0, m_pSystem->Init(rows.data(), 96, "Model 00"));
    // The reset above freed the nodes the old tables point into, so they are rebuilt before the
    // next name request.
    WebProductBuildTables();
    /* position 95 is the first name listed, "Model 00" */
    std::string last;
    for (int j = 0; j < 9; ++j) {
        last += Name28("Model 00");
    }
    // The list runs from the newest name back: "Model 95" is at position 0 and "Model 00", with
    // index 200, at 95.
    EXPECT_EQ(last + U32(200), Ask(WEB_MTYPE_TYPE_NAME, U32(0) + U32(95)));
    // 256 zero bytes are the full answer length, 9 * 28 + 4; position 96 is the first one not
    // listed.
    EXPECT_EQ(std::string(256, '\0'), Ask(WEB_MTYPE_TYPE_NAME, U32(0) + U32(96)));
    // The reset emptied the battery object too, and this test does not fill it again, hence the
    // second count of 0.
    EXPECT_EQ(U32(96) + U32(0), Ask(WEB_MTYPE_TYPE_COUNTS, ""));
}

// Of the four entries of "Site A" the two name differences remain, giving 2 + 2 * 14 = 30 bytes.
// substr(2) drops the first two bytes of the file record, which the answer does not carry.
TEST_F(WebProductTest, TypeEntriesAreTheCurrentTypesNameDifferences)
{
    /* "Site A": two name differences, their 14 file bytes each, in list order */
    EXPECT_EQ(U16(2) + NameRec(0x8001, 0x2001, 1, 3).substr(2) + NameRec(0x8003, 0x0010, 2, 7).substr(2),
              Ask(WEB_MTYPE_TYPE_ENTRIES, U32(0)));
    /* the battery type has none: only the count */
    EXPECT_EQ(U16(0), Ask(WEB_MTYPE_TYPE_ENTRIES, U32(1)));
    /* no object 2's list, no object 3, no kind at all: no answer */
    for (const std::string &payload : {U32(2), U32(3), std::string("\x00\x00", 2)}) {
        EXPECT_TRUE(AskAll(WEB_MTYPE_TYPE_ENTRIES, payload).empty());
    }
}

TEST_F(WebProductTest, DefaultValueIsTheCurrentTypesOrSix)
{
    EXPECT_EQ(U32(48), Ask(WEB_MTYPE_DEFAULT_VALUE, ""));
    // Index 1 is "Site B", which sets no value for signal 9770.
    ASSERT_EQ(0, m_pSystem->SetSysType(1, 0));
    EXPECT_EQ(U32(6), Ask(WEB_MTYPE_DEFAULT_VALUE, ""));
}

/* ---- the import ---- */

const std::string kGoodC = DiffFile("Site C", {SetRec(0x8001, 9770, U32(77), 5), NameRec(0x8002, 0x3001, 1, 9)});

// Except for the missing file, the empty name and the folder, something is placed where the
// request could lead. A refusal then comes from the rule under test and not from a file that is
// simply absent.
TEST_F(WebProductTest, RefusedImportsCopyAndSelectNothing)
{
    /* a good file where each refused name would lead */
    zevtest::WriteBoardFile("/home/good", kGoodC);
    // "/tmp/" followed by "../home/x" would reach this file if a slash were let through.
    zevtest::WriteBoardFile("/home/x", kGoodC);
    // symlink is called directly, not through the board layer, so both paths are turned into host
    // paths first.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/home/good").c_str(), zevtest::HostPath("/tmp/Linked").c_str()));
    std::string bad = kGoodC;
    // One flipped bit in the last byte: the file opens and is read, and the check itself refuses
    // it. That is why this case expects the checksum code and not 1.
    bad[bad.size() - 1] ^= 0x01;
    zevtest::WriteBoardFile("/tmp/Bad sum", bad);
    zevtest::WriteBoardFile("/tmp/.hidden", kGoodC);
    zevtest::WriteBoardFile("/tmp/Too big", kGoodC + std::string(SYSTYPE_FILE_MAX, '\0'));
    // This pipe has no writer, so an open without O_NONBLOCK would wait here and the test would
    // not end.
    ASSERT_EQ(0, mkfifo(zevtest::HostPath("/tmp/Pipe").c_str(), 0600));
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/Folder", 0755));
    const std::string kUnended(28, 'A');
    // The name that cutting the unended field to 27 characters would give. Since a good file lies
    // there, quietly shortening the name would turn the refusal into an import.
    zevtest::WriteBoardFile("/tmp/" + std::string(27, 'A'), kGoodC);
    const struct {
        const char *what;
        std::string field;
        u16 result;
    } kCases[] = {
        {"missing file", Name28("Nope"), 1},
        {"a '/' in the name", Name28("../home/x"), 1},
        {"a link in /tmp/", Name28("Linked"), 1},
        {"a failed check", Name28("Bad sum"), IVRA_ERR_SYSTYPE_CHECKSUM},
        {"a leading '.'", Name28(".hidden"), 1},
        {"above the size limit", Name28("Too big"), 1},
        {"a pipe", Name28("Pipe"), 1},
        {"a folder", Name28("Folder"), 1},
        {"no end inside the field", kUnended, 1},
        {"an empty name", Name28(""), 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U16(c.result), Import(0, c.field));
        // Refusals must not post the restore messages either; draining inside the loop ties a
        // stray one to its case.
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).empty());
    }
    /* a request too short for its name */
    EXPECT_EQ(U16(1), Ask(WEB_MTYPE_TYPE_IMPORT, U32(0) + "Site C"));
    /* nothing copied, listed or selected; /mnt/log/bin/ holds no file */
    DIR *pDir = BRD_OpenDir("/mnt/log/bin");
    ASSERT_NE(nullptr, pDir);
    std::vector<std::string> listed;
    for (dirent *p = readdir(pDir); p != nullptr; p = readdir(pDir)) {
        if (strcmp(p->d_name, ".") != 0 && strcmp(p->d_name, "..") != 0) {
            listed.push_back(p->d_name);
        }
    }
    closedir(pDir);
    // The streamed part is evaluated only when the expectation fails, so listed[0] is not read
    // from an empty vector.
    EXPECT_TRUE(listed.empty()) << listed[0];
    EXPECT_EQ(2u, m_pSystem->GetTypeNum());
    char szCur[SYSTYPE_NAME_LEN] = {0};
    m_pSystem->GetCurTypeName(szCur);
    EXPECT_STREQ("Site A", szCur);
    /* an object that is not there gets no answer */
    zevtest::WriteBoardFile("/tmp/Site C", kGoodC);
    // Name and file are both good here, which leaves the missing object 3 as the reason for the
    // silence.
    EXPECT_TRUE(AskAll(WEB_MTYPE_TYPE_IMPORT, U32(3) + Name28("Site C")).empty());
}

// Follows one good file through the whole import: copied, listed, selected, defaults restored, and
// then visible in the answers to the other requests.
TEST_F(WebProductTest, GoodSystemTypeIsCopiedSelectedAndRestoresDefaults)
{
    zevtest::WriteBoardFile("/tmp/Site C", kGoodC);
    EXPECT_EQ(U16(0), Import(0, Name28("Site C")));
    EXPECT_EQ(kGoodC, zevtest::ReadBoardFile("/mnt/log/bin/Site C"));
    // The copy is written under this temporary name beside the target and renamed, so nothing may
    // be left of it.
    EXPECT_FALSE(zevtest::BoardFileExists("/mnt/log/bin/.Site C.tmp"));
    char szCur[SYSTYPE_NAME_LEN] = {0};
    m_pSystem->GetCurTypeName(szCur);
    EXPECT_STREQ("Site C", szCur);
    // "Site A" and "Site B" hold 0 and 1, and the imported type has got 2.
    EXPECT_EQ(2u, m_pSystem->GetTypeIndex("Site C"));
    /* the restore of the defaults, from module 63, and the resume as "admin" */
    auto eq = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    ASSERT_EQ(1u, eq.size());
    EXPECT_EQ(IVRA_MODULE_ANONYMOUS, eq[0].src);
    EXPECT_EQ(IVRA_MSG_EQ_RESTORE_DEFAULT, eq[0].type);
    EXPECT_EQ("", eq[0].payload);
    auto port = zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0);
    ASSERT_EQ(1u, port.size());
    EXPECT_EQ(IVRA_MODULE_ANONYMOUS, port[0].src);
    EXPECT_EQ(IVRA_MSG_PORT_RESTORE_DEFAULT, port[0].type);
    EXPECT_EQ("", port[0].payload);
    auto logs = zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    // The resume shows up as one operation log message to the user module, sent by the web module
    // and not by the anonymous one that posts the restores.
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ(IVRA_MODULE_WEB, logs[0].src);
    EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, logs[0].type);
    EXPECT_NE(std::string::npos, logs[0].payload.find("admin"));
    EXPECT_NE(std::string::npos, logs[0].payload.find("Cfg resume"));
    /* the new type answers from now on */
    EXPECT_EQ(U32(77), Ask(WEB_MTYPE_DEFAULT_VALUE, ""));
    // The file holds a set record and a name record; only the second belongs in this answer, so
    // the count is 1.
    EXPECT_EQ(U16(1) + NameRec(0x8002, 0x3001, 1, 9).substr(2), Ask(WEB_MTYPE_TYPE_ENTRIES, U32(0)));
    EXPECT_EQ(U32(3) + U32(1), Ask(WEB_MTYPE_TYPE_COUNTS, ""));
    /* a second import of the same file overwrites it and lists nothing new */
    EXPECT_EQ(U16(0), Import(0, Name28("Site C")));
    // The count stays at 3, two compiled types and one imported, because the name was already
    // listed.
    EXPECT_EQ(3u, m_pSystem->GetTypeNum());
}

// Any kind but 0 goes to the battery folder and skips the restore and the resume. The test
// therefore checks the system side as well: no file in its folder, the old type still selected, no
// messages posted.
TEST_F(WebProductTest, GoodBatteryTypeIsSelectedWithoutRestoringDefaults)
{
    const std::string file = DiffFile("AGM", {NameRec(0x8051, 0x10, 2, 4)});
    zevtest::WriteBoardFile("/tmp/AGM", file);
    EXPECT_EQ(U16(0), Import(1, Name28("AGM")));
    EXPECT_EQ(file, zevtest::ReadBoardFile("/mnt/log/batt_bin/AGM"));
    EXPECT_FALSE(zevtest::BoardFileExists("/mnt/log/bin/AGM"));
    char szCur[SYSTYPE_NAME_LEN] = {0};
    m_pBattery->GetCurTypeName(szCur);
    EXPECT_STREQ("AGM", szCur);
    m_pSystem->GetCurTypeName(szCur);
    EXPECT_STREQ("Site A", szCur);
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).empty());
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_USER, 0).empty());
    EXPECT_EQ(U16(1) + NameRec(0x8051, 0x10, 2, 4).substr(2), Ask(WEB_MTYPE_TYPE_ENTRIES, U32(1)));
}

/* Each request of a tick is taken once: five kinds in one tick, five answers. */
TEST_F(WebProductTest, OneTickAnswersOneRequestOfEachKind)
{
    // Two requests share an mtype on purpose: the first tick answers one count and the default
    // value, and the second count is still queued until the next tick.
    for (long mtype : {WEB_MTYPE_TYPE_COUNTS, WEB_MTYPE_TYPE_COUNTS, WEB_MTYPE_DEFAULT_VALUE}) {
        ASSERT_TRUE(Put(m_iP, mtype, ShortText(0x4242, 1, "")));
    }
    m_pWeb->PollTick();
    EXPECT_EQ(1u, TakeAll(m_iR, WEB_MTYPE_TYPE_COUNTS).size());
    EXPECT_EQ(1u, TakeAll(m_iR, WEB_MTYPE_DEFAULT_VALUE).size());
    m_pWeb->PollTick();
    EXPECT_EQ(1u, TakeAll(m_iR, WEB_MTYPE_TYPE_COUNTS).size());
}

/* ---- the web text table, through the command executor ---- */

TEST(WebTextTableTest, DescriptorAndAreas)
{
    EXPECT_EQ(9u, WebTextTableDesc.u16Languages);
    EXPECT_EQ(601u, WebTextTableDesc.u16Rows);
    EXPECT_EQ(WebTextTable, WebTextTableDesc.pstRows);
    // The row counts add up to 601. They need not equal the span of the ids: 0x1001 to 0x1024 are
    // 36 ids in 37 rows because 0x101F stands twice, while 0x2001 to 0x2026 are 38 ids with only
    // 34 rows.
    const struct {
        u32 lo;
        u32 hi;
        u32 rows;
    } kAreas[] = {
        {0x0001, 0x0001, 1},   {0x1001, 0x1024, 37}, {0x2001, 0x2026, 34}, {0x3001, 0x3069, 84}, {0x4001, 0x4116, 215},
        {0x5001, 0x505F, 94},  {0x6001, 0x602B, 43}, {0x70A0, 0x70F0, 25}, {0x9000, 0x9043, 68},
    };
    u32 u32At = 0;
    for (const auto &a : kAreas) {
        SCOPED_TRACE(testing::Message() << std::hex << a.lo);
        EXPECT_EQ(a.lo, WebTextTable[u32At].u32TextId);
        u32 n = 0;
        // The bound is tested first, so the walk does not read behind the last row. u32At carries
        // on from area to area, which means a row outside the areas or out of order breaks the
        // next area's first check.
        for (; u32At < 601 && WebTextTable[u32At].u32TextId >= a.lo && WebTextTable[u32At].u32TextId <= a.hi; ++u32At) {
            ++n;
            for (u16 j = 0; j < 9; ++j) {
                // ASSERT stops the test before the next line would read through a null text.
                ASSERT_NE(nullptr, WebTextTable[u32At].ppszTexts[j]);
                EXPECT_NE('\0', WebTextTable[u32At].ppszTexts[j][0]);
            }
        }
        EXPECT_EQ(a.rows, n);
        EXPECT_EQ(a.hi, WebTextTable[u32At - 1].u32TextId);
    }
    // The nine areas cover the table completely, with no row left over after the last.
    EXPECT_EQ(601u, u32At);
}

class WebTextLookupTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
    }
    void TearDown() override
    {
        // The executor keeps the table it was started with, so it is reset before another test
        // starts it with a different one.
        CmdExecute_ResetForTest();
        BoardTest::TearDown();
    }
};

TEST_F(WebTextLookupTest, ExecutorLooksTextsUpByIdAndLanguage)
{
    const CmdExecuteCfg stCfg = {16, 4096, &WebTextTableDesc};
    ASSERT_EQ(0u, CmdExecute_Init(&stCfg));
    // The order is the language index used in the lookups, 0 for English to 8 for Turkish. Row
    // 0x0001 holds each language's name in that language.
    const char *const kLanguages[] = {"English", "中文", "Русский", "Español", "Português",
                                      "Français", "Italiano", "Deutsch", "Türkçe"};
    const char *const kSeverity[] = {"Severity", "级别", "Серьезн.", "Severidad", "Gravidade",
                                     "Gravité", "Gravità", "Schweregrad", "Ciddiyet"};
    for (u16 j = 0; j < 9; ++j) {
        SCOPED_TRACE(j);
        EXPECT_STREQ(kLanguages[j], GetResNamebyId(0x0001, j));
        EXPECT_STREQ(kSeverity[j], GetResNamebyId(0x2008, j));
    }
    const struct {
        u32 id;
        const char *english;
    } kTexts[] = {
        {0x1001, "User Name"},    {0x1002, "Password"},      {0x1003, "Language"},   {0x1004, "Log In"},
        {0x2001, "Active Alarm"}, {0x2002, "Running Information"}, {0x9043, "Delete All"},
        {0x600A, "No."},          {0x200E, "SN"},            {0x303D, "Equipment ID"}, {0x3018, "Unacknowledged"},
        {0x4050, "No"},           {0x4051, "ALM1"},          {0x405C, "ALM12"},      {0x500A, "Power system"},
        {0x70A3, "Performance Data"}, {0x70E1, "Patch package"},
    };
    for (const auto &t : kTexts) {
        SCOPED_TRACE(testing::Message() << std::hex << t.id);
        EXPECT_STREQ(t.english, GetResNamebyId(t.id, 0));
    }
    /* 0x101F stands in two rows: the first wins */
    u32 u32First = 0;
    while (WebTextTable[u32First].u32TextId != 0x101F) {
        ++u32First;
    }
    ASSERT_EQ(0x101Fu, WebTextTable[u32First + 1].u32TextId);
    // The two texts must differ, or the next check could not tell which row was found.
    EXPECT_STRNE(WebTextTable[u32First].ppszTexts[0], WebTextTable[u32First + 1].ppszTexts[0]);
    // Compares pointers, not characters: the lookup has to return the first row's own string.
    EXPECT_EQ(WebTextTable[u32First].ppszTexts[0], GetResNamebyId(0x101F, 0));
    // 0x0002 lies between the first two areas of the table, so no row has it. In the line after,
    // language 9 is one past the last column, 8.
    EXPECT_EQ(nullptr, GetResNamebyId(0x0002, 0));
    EXPECT_EQ(nullptr, GetResNamebyId(0x1001, 9));
}

// Starting without a table is allowed: the start still returns 0, and a lookup then gives null and
// leaves a line in the run log.
TEST_F(WebTextLookupTest, NoTableLooksNothingUp)
{
    const CmdExecuteCfg stCfg = {16, 4096, nullptr};
    ASSERT_EQ(0u, CmdExecute_Init(&stCfg));
    EXPECT_EQ(nullptr, GetResNamebyId(0x1001, 0));
    EXPECT_TRUE(WaitForLog("GetResNamebyId fail"));
}

}  // namespace
