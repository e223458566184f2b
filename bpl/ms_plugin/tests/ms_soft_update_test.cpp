/*
 * The tester's software update in process: the version list and its report
 * commands, the south devices' lines from the equipment manager's list,
 * version answers, reports and changes, and TCUC updates through a scripted
 * maintenance service (module 5) that answers the four messages. Requests
 * come as the port task delivers them with the tester's link up, answers go
 * through the message processor as the plug-in's task hands them on. The
 * fetch is the test's own: it puts a file where tftp would (the real client
 * and server are in the end-to-end test).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "eventually.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_inproc_fixture.h"
#include "ms_soft_update.h"
#include "ms_test_records.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::Reply;
using namespace mstest;

constexpr u16 kTcuc = 0x8023;
constexpr u16 kVerSig = 0x1116;
constexpr u16 kValue = 0x4321;   /* the request's value word, echoed */
constexpr int kLimitMs = 20000;

std::vector<std::pair<u16, u16>> g_empties;   /* {destination, type} of the product's empty messages */
u16 RecordEmpty(u16, u16 u16Dst, u16 u16Type)
{
    g_empties.push_back({u16Dst, u16Type});
    return 0;
}

const SysTypeDiffRow kTypes[] = {{"TableOnly", 0, 0, nullptr}, {"Unknown", 0, 1, nullptr}};
const SysTypeDiffRow kOldTypes[] = {{"OldOnly", 0, 0, nullptr}};
const MsSoftUpdateProduct kProduct = {"V100R001C00SPC000", "ZEV31T", RecordEmpty, kTypes, 2, kOldTypes, 1};
const MsSoftUpdateCfgRow kRows[] = {{kTcuc, kVerSig, 3, 0}};
const MsSoftUpdateCfg kCfg = {1, kRows, &kProduct};

/* The fetch: what it was asked ("file server local"), and whether it puts the file. */
std::vector<std::string> g_fetched;
bool g_bFetchPuts = true;
u16 TestFetch(const char *pszFile, const char *pszServer, const char *pszLocal)
{
    g_fetched.push_back(std::string(pszFile) + " " + pszServer + " " + pszLocal);
    if (!g_bFetchPuts) {
        return 1;
    }
    zevtest::WriteBoardFile(pszLocal, "a TCUC package");
    return 0;
}

std::string Be16(u16 v) { return Bytes({v >> 8, v & 0xFF}); }
std::string Text(const std::string &s) { return Bytes({static_cast<int>(s.size())}) + s; }
/* A version record as the tester reads it. */
std::string Record(u8 u8State, u16 u16Type, u16 u16Id, const std::string &attr, const std::string &name,
                   const std::string &version)
{
    return Bytes({u8State}) + Be16(u16Type) + Be16(u16Id) + Text(attr) + Text(name) + Text(version);
}
/* A start request's data. */
std::string Start(u16 u16Type, u16 u16Id, const std::string &file, const std::string &server = "127.0.0.1")
{
    return "#" + Bytes({3}) + Be16(u16Type) + Be16(u16Id) + Text(file) + Text(server);
}
/* {u16 result, u16 id, u16 1, u16 signal, u16 length, value} */
std::string VersionAnswer(u16 u16Result, u16 u16Id, u16 u16Sig, const std::string &value)
{
    return Le16(u16Result) + Le16(u16Id) + Le16(1) + Le16(u16Sig) + Le16(static_cast<u16>(value.size())) + value;
}
std::string WorkDir(u16 u16Type, u16 u16Id)
{
    char acDir[32];
    snprintf(acDir, sizeof(acDir), "/tmp/ProbixUp%04X%04X", u16Type, u16Id);
    return acDir;
}

class MsSoftUpdateTest : public MsInProcessTest {
protected:
    static void SetUpTestSuite()
    {
        StartSuite({IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_SYS_MAINTAIN, IVRA_MODULE_ALARM, IVRA_MODULE_USER,
                    IVRA_MODULE_TIME, IVRA_MODULE_PORT_MANAGER, kPort},
                   true);
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BindRecords(kCmds, &kPortCfg, &kEquipCfg));
        zevtest::WriteBoardFile("/sim/version", "version:  r103c1 v1.0.3 spear310 \r\n");
        g_empties.clear();
        g_fetched.clear();
        g_bFetchPuts = true;
        CMsSoftUpdate::SetFetchForTest(TestFetch);
        m_pSoft = CMsSoftUpdate::GetInstance();
        m_pSoft->ResetForTest();
        m_pPlugin->SetSoftUpdateForTest(m_pSoft);
        Clear();
        LinkUp();
    }
    void TearDown() override
    {
        /* a task left waiting on a lock is let go before the entries are freed */
        for (int i = 0; i < 100 && CMsSoftUpdate::TasksRunning() != 0; ++i) {
            for (const MsSoftVerEntry *p = m_pSoft->FirstEntry(); p != nullptr; p = p->pNext) {
                MsSoftUpdate_Release(p->pu32Lock);
            }
            zevtest::Eventually([] { return CMsSoftUpdate::TasksRunning() == 0; }, 100);
        }
        m_pSoft->ResetForTest();
        m_pPlugin->SetSoftUpdateForTest(nullptr);
        CMsSoftUpdate::SetFetchForTest(nullptr);
        MsInProcessTest::TearDown();
    }

    void Init(const MsSoftUpdateCfg *pstCfg = &kCfg) { ASSERT_EQ(0, m_pSoft->Init(1, pstCfg)); }
    /* The tester's request and the plug-in's answer data (empty: no answer). */
    std::string Ask(const std::string &data)
    {
        Request(0xF9, kValue, data);
        const std::vector<Reply> answers = At(kPort);
        if (answers.empty()) {
            return "";
        }
        EXPECT_EQ(1u, answers.size());
        EXPECT_EQ(IVRA_MSG_PORT_SEND, answers[0].type);
        const std::string head = answers[0].payload.substr(0, 8);
        EXPECT_EQ(Answer(0xF9, kValue, answers[0].payload.substr(8)).substr(0, 8), head) << "the frame head";
        return answers[0].payload.substr(8);
    }
    static std::string Next() { return "#" + Bytes({1}); }
    /* The tester's walk from the first line to the line of that equipment: its answer ("" at the end). */
    std::string ReportOf(u16 u16Type, u16 u16Id)
    {
        EXPECT_EQ(Bytes({0, '#', 2}), Ask("#" + Bytes({2})));
        for (;;) {
            const std::string answer = Ask(Next());
            if (answer.size() < 8) {
                return "";
            }
            if (answer.substr(4, 4) == Be16(u16Type) + Be16(u16Id)) {
                return answer;
            }
        }
    }
    /* Every update task has ended (a task ends a moment after its last message). */
    static void Idle() { ASSERT_TRUE(zevtest::Eventually([] { return CMsSoftUpdate::TasksRunning() == 0; }, kLimitMs)); }
    /* The TCUC list answer, then the four ticks that send the first queries. */
    void ListTcucs(const std::vector<u16> &ids)
    {
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, EquipList({{kTcuc, ids}, {0x8002, {1}}}));
        (void)At(IVRA_MODULE_EQUIP_MANAGER);
    }
    /* TCUCs listed and answered with a version beginning "1". */
    void TcucsWithVersions(const std::vector<u16> &ids)
    {
        ListTcucs(ids);
        for (u16 id : ids) {
            Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 5, VersionAnswer(0, id, kVerSig, "1.0.7"));
        }
        (void)At(IVRA_MODULE_EQUIP_MANAGER);
    }
    u32 StateOf(u16 u16Type, u16 u16Id) const
    {
        const MsSoftVerEntry *p = m_pSoft->FindEntry(u16Type, u16Id);
        return p != nullptr ? p->u32State.load() : 0;
    }
    bool WaitState(u16 u16Type, u16 u16Id, u32 u32State) const
    {
        return zevtest::Eventually([&] { return StateOf(u16Type, u16Id) == u32State; }, kLimitMs);
    }
    /* The next message at module 5, waited for (the update task sends it). */
    static Reply FromPlugin(u16 u16Type)
    {
        std::vector<Reply> got;
        zevtest::Eventually([&] {
            got = zevtest::DrainMessages(IVRA_MODULE_SYS_MAINTAIN, 0);
            return !got.empty();
        }, kLimitMs);
        EXPECT_EQ(1u, got.size());
        if (got.empty()) {
            return Reply{};
        }
        EXPECT_EQ(u16Type, got[0].type);
        EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, got[0].src);
        EXPECT_EQ(5, got[0].seq);
        return got[0];
    }
    /* The scripted maintenance service's answer, as the processor takes it from module 24's queue. */
    void Service(u16 u16Type, const std::string &payload) { Send(IVRA_MODULE_SYS_MAINTAIN, u16Type, 5, payload); }
    /* One tick of the plug-in. */
    void Tick() { (void)m_pProc->OnTick(); }
    /* An update of a TCUC up to the maintenance service's start: prepared, listed, started, polling. */
    void ToPolling(u16 u16Id)
    {
        const Reply prepare = FromPlugin(IVRA_MSG_UPD_WEB_PREPARE);
        EXPECT_EQ(Text(WorkDir(kTcuc, u16Id)) + Text("tcuc_v2.tar.gz"), prepare.payload);
        Service(IVRA_MSG_UPD_WEB_PREPARE, Le16(0));
        EXPECT_EQ("", FromPlugin(IVRA_MSG_UPD_WEB_FINISH).payload);
        const std::string file = Le16(kTcuc) + Bytes({0xB4, 4}) + "V2.1";
        Service(IVRA_MSG_UPD_WEB_FINISH, Bytes({2}) + file + Le16(kTcuc) + Bytes({0xB5, 1}) + "x");
        EXPECT_EQ(file, FromPlugin(IVRA_MSG_UPD_WEB_START).payload) << "the first file as it came";
        Service(IVRA_MSG_UPD_WEB_START, Le16(0));
    }

    CMsSoftUpdate *m_pSoft = nullptr;
};

/* ---- the version list ---- */

TEST_F(MsSoftUpdateTest, TheTesterWalksTheListToItsEndMarkerUntilItIsReset)
{
    Init();
    TcucsWithVersions({7, 9});
    const std::string app = Record(0xFF, 0x8001, 0, "APP", "APP_ZEV31T", "V100R001C00SPC000");
    const std::string bsp = Record(0xFF, 0x8001, 1, "BSP", "BSP_ZEV31T", "R103C1 V1.0.3 SPEAR310");
    const std::string tcuc7 = Record(0xFF, kTcuc, 7, "", "", "TCU1");
    const std::string tcuc9 = Record(0xFF, kTcuc, 9, "", "", "TCU1");
    const std::string end = Bytes({0, '#', 1, 0});
    EXPECT_EQ(Bytes({0, '#', 0}) + app, Ask("#" + Bytes({0})));
    EXPECT_EQ(Bytes({0, '#', 0}) + app, Ask("#" + Bytes({0}))) << "the first line again: no cursor moved";
    const std::string walk[] = {Bytes({0, '#', 1}) + app, Bytes({0, '#', 1}) + bsp, Bytes({0, '#', 1}) + tcuc7,
                                Bytes({0, '#', 1}) + tcuc9, end, end};
    for (const std::string &expected : walk) {
        EXPECT_EQ(Hex(expected), Hex(Ask(Next())));
    }
    EXPECT_EQ(Bytes({0, '#', 2}), Ask("#" + Bytes({2})));
    EXPECT_EQ(Hex(Bytes({0, '#', 1}) + app), Hex(Ask(Next()))) << "reset to the first line";
    EXPECT_TRUE(zevtest::WaitForLog("BSP Ver R103C1 V1.0.3 SPEAR310"));
    EXPECT_TRUE(zevtest::WaitForLog("SoftName APP_ZEV31T"));
}

TEST_F(MsSoftUpdateTest, AnEmptyListAnswersTheFirstLineWithResultOneAndShortRequestsGetNoAnswer)
{
    BRD_Unlink("/sim/version");   /* the board tool prints nothing: no board-software line */
    const MsSoftUpdateCfg stNoProduct = {1, kRows, nullptr};
    Init(&stNoProduct);
    EXPECT_EQ(nullptr, m_pSoft->FirstEntry());
    EXPECT_EQ(Bytes({1, '#', 0}), Ask("#" + Bytes({0})));
    EXPECT_EQ(Bytes({0, '#', 1, 0}), Ask(Next()));
    struct Case {
        const char *pszName;
        std::string data;
    } const cases[] = {
        {"only the key", "#"},
        {"no key", "*" + Bytes({0})},
        {"sub-command 4", "#" + Bytes({4})},
        {"sub-command 0x13 after the key", "#" + Bytes({0x13})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ("", Ask(c.data)) << c.pszName;
    }
}

TEST_F(MsSoftUpdateTest, TheBoardSoftwareLineIsTheVersionToolsTextAfterItsMark)
{
    struct Case {
        const char *pszLine;
        const char *pszVersion;   /* null: no line */
    } const cases[] = {
        {"version:\tabc-1.2 \n", "ABC-1.2"},
        {"bsp version: v2.0.1 spear310\nsecond line version: x\n", "V2.0.1 SPEAR310"},
        {"release 1.0\nversion: 9\n", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        m_pSoft->ResetForTest();
        zevtest::WriteBoardFile("/sim/version", c.pszLine);
        Init();
        const MsSoftVerEntry *pstBsp = m_pSoft->FindEntry(0x8001, 1);
        if (c.pszVersion == nullptr) {
            EXPECT_EQ(nullptr, pstBsp) << c.pszLine;
            continue;
        }
        ASSERT_NE(nullptr, pstBsp) << c.pszLine;
        EXPECT_STREQ(c.pszVersion, pstBsp->szVersion) << c.pszLine;
        EXPECT_STREQ("BSP_ZEV31T", pstBsp->szName);
    }
}

TEST_F(MsSoftUpdateTest, TheConfigurationNumberIsTheDifferenceBinsOrOneForABuiltInType)
{
    Init();
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
    struct Case {
        const char *pszName;
        std::string file;   /* the bin folder's file of that name; empty: none */
        u16 u16Result;
        u32 u32Number;
    } const cases[] = {
        {"WithFile", "\x60\x45" + std::string(34, '\0'), 0, 6},
        {"WithFileAndInTable", "\x60\x40" + std::string(34, '\0'), 0, 1},
        {"BaseVersion", "\x60\x3F" + std::string(34, '\0'), 0, 0},
        {"BelowTheBase", "\x60\x3E" + std::string(34, '\0'), 1, 0},
        {"ShortHead", "\x60\x45" + std::string(33, '\0'), 1, 0},
        {"TableOnly", "", 0, 1},
        {"OldOnly", "", 0, 1},
        {"Nowhere", "", 1, 0},
        {"../sys_cfg/x", "", 1, 0},
    };
    for (const Case &c : cases) {
        if (!c.file.empty()) {
            zevtest::WriteBoardFile(std::string("/mnt/log/bin/") + c.pszName, c.file);
        }
        u32 u32Number = 0;
        EXPECT_EQ(c.u16Result, m_pSoft->GetDiffBinVersion(c.pszName, &u32Number)) << c.pszName;
        if (c.u16Result == 0) {
            EXPECT_EQ(c.u32Number, u32Number) << c.pszName;
        }
    }
    EXPECT_TRUE(zevtest::WaitForLog("Diff bin ver 6"));

    /* the line: "Config_" + the current type + "_ZEV31T", only the SPC number set; "Unknown" gives 0 */
    struct Line {
        const char *pszType;
        const char *pszVersion;
    } const lines[] = {{"WithFile", "V000R000C00SPC006"}, {"TableOnly", "V000R000C00SPC001"},
                       {"Unknown", "V000R000C00SPC000"}};
    for (const Line &l : lines) {
        CIvraSysTypeDiff::ResetForTest();
        CIvraSysTypeDiff *pDiff = nullptr;
        ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pDiff, 0));
        (void)pDiff->Init(kTypes, 2, l.pszType);
        m_pSoft->ResetForTest();
        Init();
        const MsSoftVerEntry *pstConfig = m_pSoft->FindEntry(0x8001, 2);
        ASSERT_NE(nullptr, pstConfig) << l.pszType;
        EXPECT_EQ(std::string("Config_") + l.pszType + "_ZEV31T", pstConfig->szName);
        EXPECT_STREQ("Config", pstConfig->szAttr);
        EXPECT_STREQ(l.pszVersion, pstConfig->szVersion) << l.pszType;
    }
    CIvraSysTypeDiff::ResetForTest();
}

/* ---- the south devices' lines ---- */

TEST_F(MsSoftUpdateTest, ATcucIsAskedFromTheFourthTickUntilItsVersionAnswerMakesItsLine)
{
    Init();
    ListTcucs({5, 6});
    /* a second list, a change that adds one listed already and an id 0 ask nothing more */
    ListTcucs({6, 0});
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(kTcuc) + Le16(5));
    EXPECT_TRUE(zevtest::WaitForLog(
        "Add Equip Test Soft Update Equip Info:EquipTypeId=0x8023,EquipID=0x5,Time = 0x3,VerSigId = 0x1116"));
    for (int iTick = 1; iTick <= 3; ++iTick) {
        Tick();
        EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << "tick " << iTick;
    }
    for (int iTick = 4; iTick <= 5; ++iTick) {
        Tick();
        const std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(2u, asked.size()) << "tick " << iTick;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, asked[i].type);
            EXPECT_EQ(5, asked[i].seq);
            EXPECT_EQ(Le16(static_cast<u16>(5 + i)) + Le16(1) + Le16(kVerSig), asked[i].payload);
        }
    }
    /* answers that make no line: a failure, an unknown equipment, another signal, a value past the payload */
    const std::string refused[] = {VersionAnswer(1, 6, kVerSig, "1.0"), VersionAnswer(0, 8, kVerSig, "1.0"),
                                   VersionAnswer(0, 6, 0x1001, "1.0"),
                                   VersionAnswer(0, 6, kVerSig, "1.0").substr(0, 11)};
    for (const std::string &answer : refused) {
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 5, answer);
    }
    EXPECT_EQ(nullptr, m_pSoft->FindEntry(kTcuc, 6));
    EXPECT_TRUE(zevtest::WaitForLog("QueryAndRevmovEquipListNode NULL"));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 5, VersionAnswer(0, 6, kVerSig, "1.2.3"));
    const MsSoftVerEntry *pstLine = m_pSoft->FindEntry(kTcuc, 6);
    ASSERT_NE(nullptr, pstLine);
    EXPECT_STREQ("TCU1", pstLine->szVersion) << "the prefix and the value's first character";
    EXPECT_EQ(MS_UPD_IDLE, pstLine->u32State.load());
    const std::vector<Reply> subscribed = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, subscribed.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, subscribed[0].type);
    EXPECT_EQ(Le16(kTcuc) + Le16(1) + Le16(kVerSig), subscribed[0].payload);
    EXPECT_TRUE(zevtest::WaitForLog(
        "Add Equip Test Soft Update Comp Info:EquipTypeId=0x8023,EquipID=0x6,State = 0xFF,Ver = TCU1"));
    Tick();
    const std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size()) << "only the unanswered TCUC is asked again";
    EXPECT_EQ(Le16(5) + Le16(1) + Le16(kVerSig), asked[0].payload);
}

TEST_F(MsSoftUpdateTest, OnlyAReportedVersionSignalRebuildsALine)
{
    Init();
    TcucsWithVersions({6});
    struct Case {
        const char *pszName;
        std::string report;
        const char *pszVersion;
    } const cases[] = {
        {"another signal", Le16(6) + Le16(1) + Le16(0x1001) + Le16(1) + "9", "TCU1"},
        {"the version after another", Le16(6) + Le16(2) + Le16(0x1001) + Le16(1) + "9" + Le16(kVerSig) + Le16(3) + "2.0",
         "TCU2"},
        {"another equipment", Le16(7) + Le16(1) + Le16(kVerSig) + Le16(1) + "5", "TCU2"},
        {"a count past the payload", Le16(6) + Le16(3) + Le16(kVerSig) + Le16(1) + "3" + Le16(kVerSig), "TCU3"},
        {"a length past the payload", Le16(6) + Le16(1) + Le16(kVerSig) + Le16(9) + "4", "TCU3"},
        {"an empty value", Le16(6) + Le16(1) + Le16(kVerSig) + Le16(0), "TCU"},
    };
    for (const Case &c : cases) {
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 5, c.report);
        EXPECT_STREQ(c.pszVersion, m_pSoft->FindEntry(kTcuc, 6)->szVersion) << c.pszName;
    }
}

TEST_F(MsSoftUpdateTest, AddedTcucsAreAskedOnTheirFourthTickAndRemovedOnesLeaveTheList)
{
    Init();
    TcucsWithVersions({6});
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(kTcuc) + Le16(8));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(0x8002) + Le16(3));
    (void)At(IVRA_MODULE_EQUIP_MANAGER);
    for (int iTick = 1; iTick <= 3; ++iTick) {
        Tick();
        EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << "tick " << iTick;
    }
    Tick();
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(Le16(8) + Le16(1) + Le16(kVerSig), asked[0].payload);

    /* removed while its query is pending: no query, and a late answer makes no line */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTcuc) + Le16(8));
    EXPECT_TRUE(zevtest::WaitForLog("Delete Equip In List:EquipId = 0x8,EquipVerSigId = 0x1116"));
    Tick();
    EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty());
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, 5, VersionAnswer(0, 8, kVerSig, "1"));
    EXPECT_EQ(nullptr, m_pSoft->FindEntry(kTcuc, 8));

    /* an idle line goes at once; the cursor that pointed at it moves on to the end */
    for (int i = 0; i < 2; ++i) {   /* the application's and the board software's lines */
        (void)Ask(Next());
    }
    ASSERT_NE(nullptr, m_pSoft->Cursor());
    EXPECT_EQ(6, m_pSoft->Cursor()->u16EquipId);
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTcuc) + Le16(6));
    EXPECT_EQ(nullptr, m_pSoft->FindEntry(kTcuc, 6));
    EXPECT_EQ(Bytes({0, '#', 1, 0}), Ask(Next()));
}

/* ---- a TCUC's update through the maintenance service ---- */

TEST_F(MsSoftUpdateTest, ATcucUpdateIsQueuedRunsAtTheServiceAndFinishes)
{
    Init();
    TcucsWithVersions({6});
    EXPECT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v2.tar.gz", "127.0.0.1")));
    ASSERT_NO_FATAL_FAILURE(ToPolling(6));
    EXPECT_EQ(MS_UPD_RUNNING, StateOf(kTcuc, 6));
    EXPECT_TRUE(zevtest::BoardFileExists(WorkDir(kTcuc, 6) + "/tcuc_v2.tar.gz")) << "kept for the service";
    ASSERT_EQ(1u, g_fetched.size());
    EXPECT_EQ("tcuc_v2.tar.gz 127.0.0.1 " + WorkDir(kTcuc, 6) + "/tcuc_v2.tar.gz", g_fetched[0]);
    EXPECT_TRUE(zevtest::WaitForLog("UpdateFile tcuc_v2.tar.gz"));
    EXPECT_TRUE(zevtest::WaitForLog("ServerIP 127.0.0.1"));
    struct Step {
        std::string progress;   /* empty: no answer this tick */
        u32 u32State;
        bool bPolled;           /* the tick sent 0x70E */
    } const steps[] = {
        {Bytes({1, 40}), MS_UPD_RUNNING, true},
        {"", MS_UPD_RUNNING, true},
        {Bytes({1, 90}) + Le16(kTcuc), MS_UPD_RUNNING, true},
        {Bytes({0, 100}), MS_UPD_FINISHED, true},
        {"", MS_UPD_FINISHED, false},
    };
    for (const Step &s : steps) {
        Tick();
        const std::vector<Reply> polled = At(IVRA_MODULE_SYS_MAINTAIN);
        EXPECT_EQ(s.bPolled ? 1u : 0u, polled.size());
        if (!polled.empty()) {
            EXPECT_EQ(IVRA_MSG_UPD_WEB_PROGRESS, polled[0].type);
            EXPECT_EQ("", polled[0].payload);
        }
        if (!s.progress.empty()) {
            Service(IVRA_MSG_UPD_WEB_PROGRESS, s.progress);
        }
        EXPECT_EQ(s.u32State, StateOf(kTcuc, 6));
    }
    EXPECT_FALSE(zevtest::BoardFileExists(WorkDir(kTcuc, 6))) << "the work folder goes with the update";
    EXPECT_EQ(0u, m_pSoft->PollFlag());
    EXPECT_EQ(Bytes({1, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v3.tar.gz"))) << "finished is final";
    /* its lock was released: the next TCUC goes straight to the service */
    TcucsWithVersions({7});
    EXPECT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 7, "tcuc_v2.tar.gz")));
    EXPECT_EQ(IVRA_MSG_UPD_WEB_PREPARE, FromPlugin(IVRA_MSG_UPD_WEB_PREPARE).type);
    ASSERT_NO_FATAL_FAILURE(Idle());
}

TEST_F(MsSoftUpdateTest, EachRefusalOfTheServiceFailsTheUpdateAndFreesItsLock)
{
    Init();
    TcucsWithVersions({6});
    const std::string file = Le16(kTcuc) + Bytes({0xB4, 1}) + "2";
    struct Case {
        const char *pszName;
        std::vector<std::pair<u16, std::string>> answers;   /* in order, each after the plug-in's message */
    } const cases[] = {
        {"prepare refused", {{IVRA_MSG_UPD_WEB_PREPARE, Le16(0x1015)}}},
        {"prepare answer short", {{IVRA_MSG_UPD_WEB_PREPARE, Bytes({0})}}},
        {"no file", {{IVRA_MSG_UPD_WEB_PREPARE, Le16(0)}, {IVRA_MSG_UPD_WEB_FINISH, Bytes({0})}}},
        {"a file past the payload", {{IVRA_MSG_UPD_WEB_PREPARE, Le16(0)}, {IVRA_MSG_UPD_WEB_FINISH, Bytes({1}) + file.substr(0, 4)}}},
        {"start refused",
         {{IVRA_MSG_UPD_WEB_PREPARE, Le16(0)}, {IVRA_MSG_UPD_WEB_FINISH, Bytes({1}) + file},
          {IVRA_MSG_UPD_WEB_START, Le16(3)}}},
        {"update failed",
         {{IVRA_MSG_UPD_WEB_PREPARE, Le16(0)}, {IVRA_MSG_UPD_WEB_FINISH, Bytes({1}) + file},
          {IVRA_MSG_UPD_WEB_START, Le16(0)}, {IVRA_MSG_UPD_WEB_PROGRESS, Bytes({4, 100})}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v2.tar.gz")));
        (void)FromPlugin(IVRA_MSG_UPD_WEB_PREPARE);
        ASSERT_NO_FATAL_FAILURE(Idle());
        for (const auto &answer : c.answers) {
            if (answer.first == IVRA_MSG_UPD_WEB_PROGRESS) {
                Tick();
                (void)At(IVRA_MODULE_SYS_MAINTAIN);
            }
            Service(answer.first, answer.second);
            (void)At(IVRA_MODULE_SYS_MAINTAIN);
        }
        EXPECT_EQ(MS_UPD_FAILED, StateOf(kTcuc, 6));
        EXPECT_FALSE(zevtest::BoardFileExists(WorkDir(kTcuc, 6)));
        Tick();
        (void)At(IVRA_MODULE_SYS_MAINTAIN);
        Service(IVRA_MSG_UPD_WEB_PROGRESS, Bytes({0, 100}));   /* a last poll's answer changes nothing */
        EXPECT_EQ(MS_UPD_FAILED, StateOf(kTcuc, 6));
        EXPECT_EQ(0u, m_pSoft->PollFlag());
    }
    /* a failed download: failed at once, nothing sent */
    g_bFetchPuts = false;
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v2.tar.gz")));
    ASSERT_NO_FATAL_FAILURE(Idle());
    EXPECT_EQ(MS_UPD_FAILED, StateOf(kTcuc, 6));
    EXPECT_TRUE(At(IVRA_MODULE_SYS_MAINTAIN).empty());
    EXPECT_FALSE(zevtest::BoardFileExists(WorkDir(kTcuc, 6)));
}

TEST_F(MsSoftUpdateTest, ASecondTcucWaitsQueuedUntilTheFirstHasEnded)
{
    Init();
    TcucsWithVersions({6, 7});
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v2.tar.gz")));
    (void)FromPlugin(IVRA_MSG_UPD_WEB_PREPARE);
    ASSERT_NO_FATAL_FAILURE(Idle());
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 7, "tcuc_v2.tar.gz")));
    ASSERT_TRUE(WaitState(kTcuc, 7, MS_UPD_QUEUED));
    EXPECT_EQ(Hex(Bytes({0, '#', 1}) + Record(MS_UPD_QUEUED, kTcuc, 7, "", "", "TCU1")), Hex(ReportOf(kTcuc, 7)))
        << "the tester sees it queued";
    EXPECT_EQ(Bytes({1, '#', 3}), Ask(Start(kTcuc, 7, "tcuc_v2.tar.gz"))) << "queued takes no second start";
    EXPECT_EQ(1u, g_fetched.size()) << "nothing fetched while queued";
    Service(IVRA_MSG_UPD_WEB_PREPARE, Le16(1));   /* the first fails */
    EXPECT_EQ(MS_UPD_FAILED, StateOf(kTcuc, 6));
    ASSERT_NO_FATAL_FAILURE(ToPolling(7));
    EXPECT_EQ(MS_UPD_RUNNING, StateOf(kTcuc, 7));
}

TEST_F(MsSoftUpdateTest, RemovingATcucWhileTheServiceUpdatesItReleasesItsLock)
{
    Init();
    TcucsWithVersions({6, 7});
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 6, "tcuc_v2.tar.gz")));
    ASSERT_NO_FATAL_FAILURE(ToPolling(6));
    ASSERT_NO_FATAL_FAILURE(Idle());
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTcuc) + Le16(6));
    EXPECT_EQ(nullptr, m_pSoft->FindEntry(kTcuc, 6));
    EXPECT_FALSE(zevtest::BoardFileExists(WorkDir(kTcuc, 6))) << "its work folder goes with it";
    EXPECT_EQ(0u, m_pSoft->PollFlag());
    Tick();
    EXPECT_TRUE(At(IVRA_MODULE_SYS_MAINTAIN).empty()) << "no update left to follow";
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 7, "tcuc_v2.tar.gz")));
    EXPECT_EQ(IVRA_MSG_UPD_WEB_PREPARE, FromPlugin(IVRA_MSG_UPD_WEB_PREPARE).type) << "not left queued for ever";
    EXPECT_EQ(MS_UPD_RUNNING, StateOf(kTcuc, 7));
    ASSERT_NO_FATAL_FAILURE(Idle());

    /* removed while its task waits for the lock: only marked, gone on the first tick after the task ended */
    TcucsWithVersions({8});
    ASSERT_EQ(Bytes({0, '#', 3}), Ask(Start(kTcuc, 8, "tcuc_v2.tar.gz")));
    ASSERT_TRUE(WaitState(kTcuc, 8, MS_UPD_QUEUED));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTcuc) + Le16(8));
    ASSERT_NE(nullptr, m_pSoft->FindEntry(kTcuc, 8));
    EXPECT_EQ(2, m_pSoft->FindEntry(kTcuc, 8)->u8Removal.load());
    Service(IVRA_MSG_UPD_WEB_PREPARE, Le16(1));   /* 7 fails: 8's task gets the lock and gives up */
    ASSERT_NO_FATAL_FAILURE(Idle());
    EXPECT_EQ(MS_UPD_FAILED, StateOf(kTcuc, 8));
    EXPECT_EQ(1u + 1u, g_fetched.size()) << "the removed TCUC fetched nothing";
    Tick();
    EXPECT_EQ(nullptr, m_pSoft->FindEntry(kTcuc, 8));
}

}  // namespace
