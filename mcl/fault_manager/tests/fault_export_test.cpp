/*
 * Fault and log export: the fault export through the command executor, its
 * refusals, the one-click and one-path collections and the size query.
 */
#include <set>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fault_test_support.h"
#include "ivra_cmd_execute.h"
#include "ivra_fault_mgr.h"
#include "ivra_msg_types.h"

namespace {

using zevtest::Bytes;
using zevtest::U32At;
using zevtest::U16At;
using zevtest::PutU16;

const FaultMgrInitPara kQuietPara = {3600, 20, 10, 60};
// Only the second file is created by SetUp. The one-click archive test lists every member and the
// first path is not among them, so an extra file that does not exist is left out without failing
// the collection.
const char *const kExtraFiles[2] = {"/mnt/log/usrmg_user_c02_log.ivra", "/mnt/log/alarm_log_file.log"};
const CmdExecuteCfg kExecCfg = {16, 4096};

// Registered in SetUp and called with the work folder of a collection. Its one file marks that the
// writer ran: version_info.txt appears in the export archive when the request's fault-files flag
// is 1 and is absent when it is 0. If the file cannot be opened nothing is reported here, and the
// member comparison fails instead.
void TestWriter(const char *pszFolder)
{
    std::string path = std::string(pszFolder) + "/version_info.txt";
    FILE *pFile = BRD_FOpen(path.c_str(), "w");
    if (pFile != nullptr) {
        fputs("written by the product\n", pFile);
        fclose(pFile);
    }
}

struct Item {
    u8 u8Id;
    u8 u8Kind;
    std::string path;
};

// Builds the request byte by byte, with 16-bit fields low byte first. The name "f.tgz" gives a
// head of 2+1+1+5+1 = 10 bytes, and each item adds 5 bytes plus its path. Name and path lengths
// take one byte, so a text over 255 characters would get a wrong length. Nothing is checked here,
// because the refusal tests need malformed requests.
Bytes ExportRequest(const std::string &name, const std::vector<Item> &items, u8 u8FaultFiles = 0, int iCount = -1)
{
    Bytes b;
    // A count of zero or more replaces the real number of items, so a test can announce two items
    // and send one. The default of -1 keeps the two in agreement.
    PutU16(b, static_cast<u16>(iCount >= 0 ? iCount : static_cast<int>(items.size())));
    b.push_back(0);   /* language */
    b.push_back(static_cast<u8>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(u8FaultFiles);
    for (const Item &item : items) {
        b.push_back(item.u8Id);
        b.push_back(5);   /* file type */
        b.push_back(item.u8Kind);
        b.push_back(0);
        b.push_back(static_cast<u8>(item.path.size()));
        b.insert(b.end(), item.path.begin(), item.path.end());
    }
    return b;
}

// Returns the member names as a set, so neither order nor duplicates show. An archive that cannot
// be opened gives an empty set, which fails the comparisons here because they all expect members.
// Names come without the leading slash, and a folder ends in one.
std::set<std::string> ArchiveMembers(const std::string &boardPath)
{
    std::set<std::string> names;
    struct archive *pArchive = archive_read_new();
    archive_read_support_filter_gzip(pArchive);
    archive_read_support_format_tar(pArchive);
    // libarchive opens a host file by itself, so the board path has to be translated first.
    if (archive_read_open_filename(pArchive, zevtest::HostPath(boardPath).c_str(), 4096) == ARCHIVE_OK) {
        struct archive_entry *pEntry = nullptr;
        while (archive_read_next_header(pArchive, &pEntry) == ARCHIVE_OK) {
            // The name belongs to the entry, which the next header read reuses. Inserting it makes
            // a std::string copy that outlives the archive.
            names.insert(archive_entry_pathname(pEntry));
        }
    }
    archive_read_free(pArchive);
    return names;
}

class FaultExportTest : public faulttest::FaultBoardTest {
protected:
    // The files to collect, the executor, the extra file list and the writer are all in place
    // before the manager's Init. A fatal failure here makes GoogleTest skip the test body, so the
    // tests can use m_pManager without checking it again.
    void SetUp() override
    {
        FaultBoardTest::SetUp();
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/log", 0755));
        ASSERT_EQ(0, BRD_MkdirAll("/home/update", 0755));
        zevtest::WriteBoardFile("/home/update/update.log", "update log");
        zevtest::WriteBoardFile("/mnt/log/alarm_log_file.log", "alarm log");
        zevtest::WriteBoardFile(FAULT_ERR_STAT_FILE, "");
        ASSERT_EQ(0u, CmdExecute_Init(&kExecCfg));
        m_pManager = CFaultManager::GetInstance();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0u, m_pManager->SetExtraExportFiles(kExtraFiles, 2));
        m_pManager->SetFaultFileWriter(TestWriter);
        ASSERT_EQ(0u, m_pManager->Init(&kQuietPara));
    }
    // Posts one message and waits for the answer carrying the same type. EXPECT is used because
    // ASSERT needs a function returning void. After a failed wait the bytes may be too few, so
    // tests check the size or compare the whole answer before relying on fields.
    Bytes Exchange(u16 u16Type, const Bytes &request)
    {
        Post(IVRA_MODULE_FAULT, u16Type, request);
        Bytes answer;
        EXPECT_TRUE(Answer(u16Type, &answer)) << std::hex << u16Type;
        return answer;
    }
    // The answer holds result, serial and item count as 16-bit values, then an id byte and a state
    // byte per item. Result 2 means the export is still running, 0 that it finished, and 1 that it
    // failed or the serial is not the current one.
    Bytes Query(u16 u16Serial)
    {
        Bytes request;
        PutU16(request, u16Serial);
        return Exchange(IVRA_MSG_FAULT_QUERY, request);
    }
    // Set from GetInstance in SetUp. The fixture only borrows the instance and does not delete it.
    CFaultManager *m_pManager = nullptr;
};

TEST_F(FaultExportTest, ExportPacksExactlyTheRequestedFilesThroughTheExecutor)
{
    Bytes answer = Exchange(IVRA_MSG_FAULT_EXPORT,
                            ExportRequest("fault.tar.gz",
                                          {{1, 0, "/mnt/sub_bin/sys_log/run_log.log"},
                                           {2, 0, "/home/update/update.log"},
                                           {3, 0, "/home/update/update_bak.log"},      /* not there */
                                           {4, 1, "/mnt/log/alarm_log_file.log"}},     /* for CSV */
                                          1));
    ASSERT_EQ(4u, answer.size());
    EXPECT_EQ(0u, U16At(answer, 0));
    // The serial from this answer is the key for later queries. The first accepted export of a
    // test gets 1.
    const u16 u16Serial = U16At(answer, 2);
    EXPECT_EQ(1u, u16Serial);
    struct stat st;
    ASSERT_EQ(0, BRD_Stat("/tmp/exportfile", &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);

    /* poll as the web server does until the export has its result */
    Bytes progress;
    ASSERT_TRUE(zevtest::Eventually([&] {
        progress = Query(u16Serial);
        return U16At(progress, 0) != 2;
    }));
    // The result is 0 although items 3 and 4 failed: the export as a whole succeeds, and failures
    // show only in the item states.
    EXPECT_EQ(0u, U16At(progress, 0));
    EXPECT_EQ(u16Serial, U16At(progress, 2));
    ASSERT_EQ(4u, U16At(progress, 4));
    // Six head bytes plus two for each of four items make 14. The check also keeps the iterator
    // begin() + 6 below within the answer.
    ASSERT_EQ(14u, progress.size());
    /* item id and state: copied, copied, missing, conversion refused (no CSV export yet) */
    EXPECT_EQ((Bytes{1, 1, 2, 1, 3, 2, 4, 2}), Bytes(progress.begin() + 6, progress.end()));
    // The archive is written into the folder it packs, yet it must not list itself as a member.
    // version_info.txt is there because the request set the fault-files flag.
    EXPECT_EQ((std::set<std::string>{"tmp/exportfile/", "tmp/exportfile/run_log.log", "tmp/exportfile/update.log",
                                     "tmp/exportfile/version_info.txt"}),
              ArchiveMembers("/tmp/exportfile/fault.tar.gz"));
    // Each state must appear in the log, but the order in which they appear is not checked.
    std::string log = RunLog();
    for (const char *pszState : {"fault change state:1", "fault change state:4", "fault change state:5",
                                 "fault change state:6", "fault change state:7"}) {
        EXPECT_NE(std::string::npos, log.find(pszState)) << pszState;
    }

    /* ten seconds later the export is cleaned up; the last serial is still answered */
    ASSERT_TRUE(zevtest::Eventually([&] { return m_pManager->GetExportState() == FAULT_EXPORT_IDLE; }));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile"));
    progress = Query(u16Serial);
    // After the cleanup the answer keeps its length of 14: result 1, serial 1, count 4, then eight
    // zero bytes where the ids and states were.
    EXPECT_EQ((Bytes{1, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}), progress);
}

// These faults concern the request as a whole, so no item is tried. All cases run against one
// manager, and each must leave it idle, as a request accepted by mistake would make the later ones
// answer busy.
TEST_F(FaultExportTest, RefusedRequestsLeaveNoWorkFolder)
{
    struct Case {
        const char *pszWhat;
        Bytes request;
    };
    // The path has 9 + 120 = 129 characters. That still fits the one-byte length field, so the
    // request is well formed and is refused for the path length itself.
    const std::string kLong = "/mnt/log/" + std::string(120, 'a');
    Bytes truncated = ExportRequest("f.tgz", {{1, 0, "/mnt/sub_bin/sys_log/run_log.log"}});
    // The path length byte says 32, but only 29 characters remain after the cut.
    truncated.resize(truncated.size() - 3);
    const Case kCases[] = {
        {"no items",          ExportRequest("f.tgz", {}, 0, 0)},
        {"count beyond items", ExportRequest("f.tgz", {{1, 0, "/home/update/update.log"}}, 0, 2)},
        {"cut short",         truncated},
        {"empty name",        ExportRequest("", {{1, 0, "/home/update/update.log"}})},
        {"name with a path",  ExportRequest("../../mnt/log/x", {{1, 0, "/home/update/update.log"}})},
        {"name with a slash", ExportRequest("a/b.tgz", {{1, 0, "/home/update/update.log"}})},
        {"name runs a shell", ExportRequest("x;reboot", {{1, 0, "/home/update/update.log"}})},
        {"name substitutes",  ExportRequest("$(reboot)", {{1, 0, "/home/update/update.log"}})},
        {"name is an option", ExportRequest("--to-command=reboot", {{1, 0, "/home/update/update.log"}})},
        {"item too long",     ExportRequest("f.tgz", {{1, 0, kLong}})},
    };
    for (const Case &c : kCases) {
        Bytes answer = Exchange(IVRA_MSG_FAULT_EXPORT, c.request);
        ASSERT_EQ(4u, answer.size()) << c.pszWhat;
        EXPECT_EQ(1u, U16At(answer, 0)) << c.pszWhat;
        EXPECT_EQ(0u, U16At(answer, 2)) << c.pszWhat << ": the serial counts accepted exports only";
        EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile")) << c.pszWhat;
        EXPECT_EQ(FAULT_EXPORT_IDLE, m_pManager->GetExportState()) << c.pszWhat;
    }
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("reboot"));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/reboot.request"));
}

// Unlike a bad archive name, a bad item path costs only its own item: the request is accepted, the
// other files are packed and the state byte of the refused item becomes 2.
TEST_F(FaultExportTest, RequesterChoosesFilesUnderTheExportFoldersAndAnyOtherPathFailsAlone)
{
    /* a history file, a settings file, files under /tmp and /mnt/usb: the files CSV items exist for */
    zevtest::WriteBoardFile("/mnt/log/alarmg_history_level1.ivra", "history");
    zevtest::WriteBoardFile("/home/sys_cfg/timemg_cfg.ivra", "settings");
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/log", 0755));
    zevtest::WriteBoardFile("/tmp/log/kept.log", "tmp");
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/in", 0755));
    zevtest::WriteBoardFile("/mnt/usb/in/card.txt", "usb");
    /* a link planted in an allowed folder, pointing at a file outside */
    zevtest::WriteBoardFile("/sim/secret.txt", "secret");
    // symlink is a plain host call, so both the target and the link name need host paths.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/sim/secret.txt").c_str(), zevtest::HostPath("/mnt/log/leak.log").c_str()));
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/linked", 0755));
    // symlink fails when its name already exists, so the folder has to go before the link can take
    // its place.
    ASSERT_EQ(0, BRD_Rmdir("/mnt/usb/linked"));
    ASSERT_EQ(0, symlink(zevtest::HostPath("/sim").c_str(), zevtest::HostPath("/mnt/usb/linked").c_str()));

    // Items 6, 7 and 8 all begin with an allowed folder, so comparing the start of the text would
    // let them through. Item 6 climbs out to /sim/secret.txt, item 7 is itself a link, and item 8
    // passes through a linked folder. Item 13 repeats the path of item 1 with kind 1, so only the
    // kind makes it fail.
    Bytes answer = Exchange(IVRA_MSG_FAULT_EXPORT,
                            ExportRequest("hist.tar.gz", {{1, 0, "/mnt/log/alarmg_history_level1.ivra"},
                                                          {2, 0, "/home/sys_cfg/timemg_cfg.ivra"},
                                                          {3, 0, "/tmp/log/kept.log"},
                                                          {4, 0, "/mnt/usb/in/card.txt"},
                                                          {5, 0, "/etc/passwd"},
                                                          {6, 0, "/mnt/log/../../sim/secret.txt"},
                                                          {7, 0, "/mnt/log/leak.log"},
                                                          {8, 0, "/mnt/usb/linked/secret.txt"},
                                                          {9, 0, "/sim/procs"},
                                                          {10, 0, "/home/update/update.log/.."},
                                                          {11, 1, "/home/update/update.log;reboot"},
                                                          {12, 0, "/mnt/log/new\nline.log"},
                                                          {13, 1, "/mnt/log/alarmg_history_level1.ivra"}}));
    ASSERT_EQ(4u, answer.size());
    ASSERT_EQ(0u, U16At(answer, 0)) << "a refused item does not refuse the request";
    const u16 u16Serial = U16At(answer, 2);
    Bytes progress;
    ASSERT_TRUE(zevtest::Eventually([&] {
        progress = Query(u16Serial);
        return U16At(progress, 0) != 2;
    }));
    EXPECT_EQ(0u, U16At(progress, 0));
    ASSERT_EQ(13u, U16At(progress, 4));
    EXPECT_EQ((Bytes{1, 1, 2, 1, 3, 1, 4, 1, 5, 2, 6, 2, 7, 2, 8, 2, 9, 2, 10, 2, 11, 2, 12, 2, 13, 2}),
              Bytes(progress.begin() + 6, progress.end()))
        << "copied, copied, copied, copied, then every path outside the folders failed, and the CSV item (no CSV export yet)";
    // The fault-files flag is left at 0 here, so version_info.txt is not expected.
    EXPECT_EQ((std::set<std::string>{"tmp/exportfile/", "tmp/exportfile/alarmg_history_level1.ivra",
                                     "tmp/exportfile/timemg_cfg.ivra", "tmp/exportfile/kept.log",
                                     "tmp/exportfile/card.txt"}),
              ArchiveMembers("/tmp/exportfile/hist.tar.gz"));
    EXPECT_NE(std::string::npos, RunLog().find("fault export: item 5 refused: not a file under the export's folders"));
    EXPECT_NE(std::string::npos, RunLog().find("fault export: item 7 refused"));
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("reboot"));
}

TEST_F(FaultExportTest, RequestsCutAtEveryFieldStartNothingAndChangeNoFile)
{
    const char *const apszFiles[] = {"/home/update/update.log", "/mnt/log/alarm_log_file.log", FAULT_HEALTH_FILE,
                                     FAULT_ERR_STAT_FILE};
    // Contents are kept in the order of apszFiles, since the loop below pairs both by index.
    std::vector<std::string> before;
    for (const char *pszFile : apszFiles) {
        before.push_back(zevtest::ReadBoardFile(pszFile));
    }
    /* count, language, name length, name, fault-files flag, then per item id, type, kind, reserved, path length, path */
    const Bytes whole = ExportRequest("fault.tar.gz", {{1, 0, "/home/update/update.log"}, {2, 1, "/mnt/log/alarm_log_file.log"}}, 1);
    // The whole request is 17 + 28 + 32 = 77 bytes, so lengths 0 to 76 are tried. At 45 the cut
    // falls exactly behind the first item, which is then complete, and only the announced count of
    // two shows that something is missing.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE("export request cut at " + std::to_string(n));
        Bytes answer = Exchange(IVRA_MSG_FAULT_EXPORT, Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        EXPECT_EQ((Bytes{1, 0, 0, 0}), answer) << "refused, no serial taken";
        EXPECT_EQ(FAULT_EXPORT_IDLE, m_pManager->GetExportState());
        EXPECT_FALSE(zevtest::BoardFileExists("/tmp/exportfile")) << "no work folder, no fault files written";
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i], zevtest::ReadBoardFile(apszFiles[i])) << apszFiles[i];
        }
    }
    /* the whole request is taken; a query cut short names no export and leaves the running one alone */
    Bytes answer = Exchange(IVRA_MSG_FAULT_EXPORT, whole);
    // The serial is 1 even after 77 refusals, which shows that a refusal uses up no number. The
    // Query(1) below depends on this.
    ASSERT_EQ((Bytes{0, 0, 1, 0}), answer);
    for (const Bytes &cut : {Bytes{}, Bytes{1}}) {
        EXPECT_EQ((Bytes{1, 0, 0, 0, 0, 0}), Exchange(IVRA_MSG_FAULT_QUERY, cut)) << cut.size();
    }
    EXPECT_NE(FAULT_EXPORT_IDLE, m_pManager->GetExportState());
    Bytes progress;
    ASSERT_TRUE(zevtest::Eventually([&] {
        progress = Query(1);
        return U16At(progress, 0) != 2;
    }));
    EXPECT_EQ(0u, U16At(progress, 0)) << "the export ran to its end";
}

TEST_F(FaultExportTest, SecondRequestWhileOneRunsIsRefusedWithTheCurrentSerial)
{
    Bytes first = Exchange(IVRA_MSG_FAULT_EXPORT, ExportRequest("a.tgz", {{1, 0, "/home/update/update.log"}}));
    ASSERT_EQ(0u, U16At(first, 0));
    Bytes second = Exchange(IVRA_MSG_FAULT_EXPORT, ExportRequest("b.tgz", {{1, 0, "/home/update/update.log"}}));
    // Result 2 means busy. The serial returned is that of the running export, so the second
    // requester can follow that one.
    EXPECT_EQ(2u, U16At(second, 0));
    EXPECT_EQ(U16At(first, 2), U16At(second, 2));
    /* a query of a serial that is not the current one is answered as failed, without items */
    Bytes old = Query(static_cast<u16>(U16At(first, 2) + 5));
    EXPECT_EQ((Bytes{1, 0, static_cast<u8>(U16At(first, 2) + 5), 0, 0, 0}), old);
}

TEST_F(FaultExportTest, OneClickPacksTheFixedSetUnderTmpLog)
{
    /* without "/tmp/log" the packing fails and the answer has no name */
    ASSERT_EQ(0, BRD_Rmdir("/tmp/log"));
    // A failure is answered with the two result bytes alone, and the work folder is removed on
    // this path as well.
    Bytes answer = Exchange(IVRA_MSG_FAULT_ONECLICK_EXPORT, {});
    EXPECT_EQ((Bytes{1, 0}), answer);
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/oneclick"));

    ASSERT_EQ(0, BRD_Mkdir("/tmp/log", 0755));
    answer = Exchange(IVRA_MSG_FAULT_ONECLICK_EXPORT, {});
    ASSERT_GT(answer.size(), 2u);
    EXPECT_EQ(0u, U16At(answer, 0));
    std::string name(answer.begin() + 2, answer.end());
    ASSERT_EQ(0u, name.find("ivra_fault_")) << name;
    // The name carries a time stamp, so only its length is compared: 11 for the prefix, 14 digits
    // and 7 for the ending, 32 in all.
    ASSERT_EQ(std::string("ivra_fault_20250101120000.tar.gz").size(), name.size()) << name;
    EXPECT_EQ((std::set<std::string>{"tmp/oneclick/", "tmp/oneclick/run_log.log",
                                     "tmp/oneclick/fault_manager_health_check.ivra",
                                     "tmp/oneclick/fault_manager_error_info_stat.ivra", "tmp/oneclick/update.log",
                                     "tmp/oneclick/alarm_log_file.log", "tmp/oneclick/version_info.txt"}),
              ArchiveMembers("/tmp/log/" + name));
    // The archive lies in /tmp/log, outside the work folder, so it survives the removal.
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/oneclick"));
}

TEST_F(FaultExportTest, OnePathLeavesTheCollectionForTheRequester)
{
    /* a leftover of an earlier collection does not survive the new one */
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/onepath", 0777));
    zevtest::WriteBoardFile("/tmp/onepath/stale", "old");
    Bytes answer = Exchange(IVRA_MSG_FAULT_ONEPATH, {});
    // Result 0, then the path length 12 as a 16-bit value, then the path without a terminating
    // zero.
    Bytes expected = {0, 0, 12, 0};
    const std::string kPath = "/tmp/onepath";
    expected.insert(expected.end(), kPath.begin(), kPath.end());
    EXPECT_EQ(expected, answer);
    // The files are read without polling, so the collection must be complete before the answer is
    // sent.
    EXPECT_EQ("update log", zevtest::ReadBoardFile("/tmp/onepath/update.log"));
    EXPECT_EQ("written by the product\n", zevtest::ReadBoardFile("/tmp/onepath/version_info.txt"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/onepath/stale"));
    struct stat st;
    ASSERT_EQ(0, BRD_Stat("/tmp/onepath", &st));
    // The leftover folder was requested with mode 0777, so finding 0700 shows that its old mode is
    // not carried over.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
}

TEST_F(FaultExportTest, SizeQueryCountsKilobyteBlocksOfBothLists)
{
    Bytes before = Exchange(IVRA_MSG_FAULT_GET_STAT, {});
    ASSERT_EQ(6u, before.size());
    zevtest::WriteBoardFile("/home/update/update_bak.log", std::string(64 * 1024, 'u'));
    Bytes after = Exchange(IVRA_MSG_FAULT_GET_STAT, {});
    EXPECT_EQ(0u, U16At(after, 0));
    // The size is a 32-bit value behind the 16-bit result. If it shrank, the unsigned difference
    // would wrap to a huge number and fail the upper bound.
    u32 u32Grown = U32At(after, 2) - U32At(before, 2);
    EXPECT_GE(u32Grown, 64u);
    // The new file accounts for 64 blocks, and the other 16 leave room for block rounding and for
    // files that grow meanwhile. Counting the file twice would give at least 128 and fail.
    EXPECT_LE(u32Grown, 80u);
}

// Calls the parser directly, without the fixture or a running executor. A line is accepted with or
// without its final newline, and the newline must not end up in the archive name.
TEST(CmdExecuteForms, OnlyTheExportFoldersPackingIsCarriedOut)
{
    struct Case {
        const char *pszLine;
        u16 u16Result;
        const char *pszArchive;
    };
    const Case kCases[] = {
        {"tar -zcf /tmp/exportfile/fault.tar.gz /tmp/exportfile\n", 0, "/tmp/exportfile/fault.tar.gz"},
        {"tar -zcf /tmp/exportfile/fault.tar.gz /tmp/exportfile",   0, "/tmp/exportfile/fault.tar.gz"},
        {"tar -zcf /tmp/exportfile/x;reboot /tmp/exportfile\n",     1, ""},
        {"tar -zcf /tmp/exportfile/../x /tmp/exportfile\n",         1, ""},
        {"tar -zcf /tmp/exportfile/x /etc\n",                       1, ""},
        {"tar -zcf /tmp/exportfile/ /tmp/exportfile\n",             1, ""},
        {"rm -rf /tmp/exportfile\n",                                1, ""},
        {"reboot",                                                  1, ""},
        {"",                                                        1, ""},
    };
    for (const Case &c : kCases) {
        char szArchive[160] = {0};
        const char *pszFolder = nullptr;
        // The length passed includes the terminating zero, so the empty line is given as one byte.
        EXPECT_EQ(c.u16Result, CmdExecute_ParseShellLine(c.pszLine, static_cast<u32>(strlen(c.pszLine) + 1),
                                                         szArchive, sizeof(szArchive), &pszFolder))
            << c.pszLine;
        // The outputs are compared only for accepted lines, so the empty archive strings in the
        // refused cases are never used.
        if (c.u16Result == 0) {
            EXPECT_STREQ(c.pszArchive, szArchive);
            EXPECT_STREQ("/tmp/exportfile", pszFolder);
        }
    }
}

}  // namespace
