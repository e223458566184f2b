/*
 * The banks' version records, the revision query (0x71A) and the rollback
 * (0x71B) on a board root with both banks, answered to a peer module as the
 * web bridge would relay them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "board.h"
#include "board_banks.h"
#include "equip_test_fixture.h"
#include "kill_at_write.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "ivra_system.h"
#include "messages.h"
#include "package_files.h"
#include "version_files.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::HostPath;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// Exercises the version records and the rollback against two simulated banks, with bank 0 as the
// running one. The fixture gives each test a fresh bank descriptor, a known build version and a
// converter that records its calls; requests go straight into the manager's message handler and
// the reply is drained from the peer's queue as hex. Tests prepare the banks' files first, then
// check the answer together with what changed on the board: the descriptor, the revert script's
// trace and the recorded conversions.
constexpr u16 kPeer = IVRA_MODULE_WEB;
const char kBuild[] = "V100R001C00SPC000B001";
// The bank on line A is the active one and line B names the backup; a rollback exchanges the two
// directories and keeps the letters in place.
const char kTwoBanks[] = "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n";
const char kSwitched[] = "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n";

struct Conversion {
    std::string newVersion;
    std::string oldVersion;
};
// Global because the converter is a plain function pointer and has no context argument to carry a
// list.
std::vector<Conversion> g_conversions;

u16 RecordConversion(const char *pszNew, u16 u16NewLen, const char *pszOld, u16 u16OldLen)
{
    // Copies exactly the lengths passed, so a wrong length shows up as a wrong text even where the
    // buffer is terminated.
    g_conversions.push_back({std::string(pszNew, u16NewLen), std::string(pszOld, u16OldLen)});
    return 0;
}

/* A version file as the layout gives it. */
std::string VersionFile(u32 u32FileVersion, u32 u32Records, u16 u16Type, const std::string &text, int iLen = -1)
{
    std::string out;
    // Writes the low byte first, whatever the host's byte order: 26 as two bytes becomes 1a 00.
    auto put = [&](u64 value, size_t len) {
        for (size_t i = 0; i < len; ++i) {
            out += static_cast<char>(value >> (8 * i));
        }
    };
    put(u32FileVersion, 4);
    put(u32Records, 4);
    put(u16Type, 2);
    // iLen lets the head claim a length the text does not have; without it the real length is
    // written. The head is 4 + 4 + 2 + 2 = 12 bytes.
    put(iLen < 0 ? text.size() : static_cast<size_t>(iLen), 2);
    return out + text;
}

class VersionFilesTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        // Without a registered peer module the answers would have no queue to arrive in; the task
        // merely owns it.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        // The manager is shared by the tests of the process, so state left by an earlier one has
        // to go first.
        m_pMaintain->ResetForTest();
        // A function-local static registers the converter once per process; later tests reuse the
        // result, which is why the recorded calls are cleared separately.
        static const bool s_bConverter = IVRA_RegConvertFileFunc(RecordConversion) == 0;
        ASSERT_TRUE(s_bConverter);
        g_conversions.clear();
        ASSERT_EQ(0u, SysMaintain_SetSoftwareVersion(kBuild));
        for (const char *pszDir : {BRD_BANK0_DIR, BRD_BANK1_DIR, BRD_BANK_DESCRIPTOR_DIR, "/tmp"}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszDir, 0755));
        }
        // Written anew for each test, since a rollback leaves the banks exchanged.
        WriteBoardFile(BANK_DESCRIPTOR, kTwoBanks);
        // Names the directory of the running program; both version files are written there, and
        // nothing is written when it is unset.
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    }
    void TearDown() override
    {
        // The environment outlives the test, so a later one would otherwise inherit bank 0 as its
        // program directory.
        unsetenv("IVRA_ROOT_DIR");
        m_pMaintain->ResetForTest();
        (void)zevtest::DrainMessages(kPeer, 0);
        EquipManagerTest::TearDown();
    }
    /* The one answer, as hex; "none" when there is none. */
    std::string Answer(u16 u16Type)
    {
        // Each request gets a new sequence number, so a reply belonging to an earlier request
        // fails the comparison below.
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++m_u16Seq, 0);
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return "none";
        }
        (void)m_pMaintain->ProcMsg(pstMsg);
        // The handler does not take the message over; it is freed here once it has been processed.
        IVRA_MsgFree(pstMsg);
        const std::vector<zevtest::Reply> replies = zevtest::DrainMessages(kPeer, 0);
        if (replies.size() != 1) {
            return replies.empty() ? "none" : "several";
        }
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(m_u16Seq, replies[0].seq);
        EXPECT_EQ(IVRA_MODULE_SYS_MAINTAIN, replies[0].src);
        std::string hex;
        char sz[4];
        // Unsigned, because a negative char would be widened and print as ffffffb4 instead of b4,
        // cut off by the small buffer.
        for (unsigned char c : replies[0].payload) {
            snprintf(sz, sizeof(sz), "%02x", c);
            hex += sz;
        }
        return hex;
    }
    // A null line removes that bank's file, which is how a bank without a record is set up; unlink
    // failing on a file already absent does no harm.
    void BspLines(const char *pszBank0, const char *pszBank1)
    {
        for (auto [pszPath, pszLine] : {std::pair{BANK0_BSP_VERSION_FILE, pszBank0}, {BANK1_BSP_VERSION_FILE, pszBank1}}) {
            if (pszLine != nullptr) {
                WriteBoardFile(pszPath, pszLine);
            } else {
                unlink(HostPath(pszPath).c_str());
            }
        }
    }

    CSysMaintainManager *m_pMaintain = nullptr;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
};

TEST_F(VersionFilesTest, VersionFileOfThisBuild)
{
    WriteBoardFile(BRD_BANK0_ROOT "ivra_version.txt", std::string(100, 'x'));   /* an older, longer one */
    WriteVersionFile();
    // The file must be replaced: appending would double its size, and leaving the old tail would
    // keep it at 100 bytes.
    WriteVersionFile();   /* a second start */
    const std::string file = ReadBoardFile(BRD_BANK0_ROOT "ivra_version.txt");
    // 12 bytes of head and 26 of text: "Ivra " adds 5 characters to the 21 of the build version.
    ASSERT_EQ(38u, file.size());
    // File version 0, one record, type 0 and length 0x1a = 26. The explicit 12 is needed because
    // the literal holds zero bytes, at the first of which it would otherwise end.
    EXPECT_EQ(std::string("\0\0\0\0\1\0\0\0\0\0\x1a\0", 12), file.substr(0, 12));
    EXPECT_EQ("Ivra V100R001C00SPC000B001", file.substr(12));
    EXPECT_FALSE(BoardFileExists(BRD_BANK1_ROOT "ivra_version.txt"));
    // A refused version returns 1 and leaves the text set before in place.
    EXPECT_EQ(1u, SysMaintain_SetSoftwareVersion("V100R001"));
    EXPECT_STREQ("Ivra V100R001C00SPC000B001", SysMaintain_SoftwareVersionText());
}

TEST_F(VersionFilesTest, NoProgramDirectoryNoFiles)
{
    unsetenv("IVRA_ROOT_DIR");
    WriteVersionFile();
    WriteBspVersionFile();
    EXPECT_FALSE(BoardFileExists(BRD_BANK0_ROOT "ivra_version.txt"));
    EXPECT_FALSE(BoardFileExists(BANK0_BSP_VERSION_FILE));
}

TEST_F(VersionFilesTest, BspVersionFileHoldsTheFirstLineOfVersion)
{
    struct {
        const char *pszName;
        std::string output;
        std::string file;
    } const kCases[] = {
        {"the board's line", "version: R103C1 v1.0.3 SPEAr310\nsecond line\n", "version: R103C1 v1.0.3 SPEAr310\n"},
        {"a long line", std::string(70, 'v') + "\n", std::string(63, 'v')},
        {"no output", "", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        WriteBoardFile("/sim/version", c.output);
        WriteBspVersionFile();
        EXPECT_EQ(c.file, ReadBoardFile(BANK0_BSP_VERSION_FILE));
    }
}

TEST_F(VersionFilesTest, StartWritesBothFiles)
{
    WriteBoardFile("/sim/version", "version: R103C1 v1.0.3 SPEAr310\n");
    // Start-up alone has to write the files; neither write function is called by this test.
    ASSERT_EQ(0u, m_pMaintain->Init());
    EXPECT_EQ("version: R103C1 v1.0.3 SPEAr310\n", ReadBoardFile(BANK0_BSP_VERSION_FILE));
    EXPECT_EQ(38u, ReadBoardFile(BRD_BANK0_ROOT "ivra_version.txt").size());
}

TEST_F(VersionFilesTest, RevisionQueryComparesTheFirstLines)
{
    // The answer is a little-endian code followed by b4: 0 when the lines match, 1 when they
    // differ. The line end is not part of the comparison, and two missing files count as equal
    // while a single missing one does not.
    struct {
        const char *pszName;
        const char *pszBank0;
        const char *pszBank1;
        const char *pszAnswer;
    } const kCases[] = {
        {"equal", "version: R103C1 v1.0.3\n", "version: R103C1 v1.0.3\n", "0000b4"},
        {"equal first lines", "version: R103C1 v1.0.3\nA\n", "version: R103C1 v1.0.3\nB\n", "0000b4"},
        {"equal without line end", "version: R103C1 v1.0.3\n", "version: R103C1 v1.0.3", "0000b4"},
        {"different", "version: R103C1 v1.0.3\n", "version: R103C1 v1.0.4\n", "0100b4"},
        {"one missing", "version: R103C1 v1.0.3\n", nullptr, "0100b4"},
        {"both missing", nullptr, nullptr, "0000b4"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        BspLines(c.pszBank0, c.pszBank1);
        EXPECT_EQ(c.pszAnswer, Answer(IVRA_MSG_UPD_MANU_REVS_QUERY));
        EXPECT_EQ(kTwoBanks, ReadBoardFile(BANK_DESCRIPTOR)) << "a query changes nothing";
    }
}

TEST_F(VersionFilesTest, BackupVersion)
{
    // The limits meet here: 32 characters are accepted and 33 refused. "text cut short" claims 26
    // characters and holds 7, and "no length" stops at 11 of the head's 12 bytes, inside the
    // length field.
    struct {
        const char *pszName;
        std::string file;   /* of the backup bank; empty: none */
        u16 u16Expected;
        std::string text;
    } const kCases[] = {
        {"older build", VersionFile(0, 1, 0, "Ivra V100R001C00SPC000B000"), 0, "Ivra V100R001C00SPC000B000"},
        {"32 characters", VersionFile(0, 1, 0, std::string(32, 'v')), 0, std::string(32, 'v')},
        {"empty text", VersionFile(0, 1, 0, ""), 0, ""},
        {"file version 1", VersionFile(1, 1, 0, "Ivra V1"), VERSION_ERR_FORMAT, ""},
        {"no record", VersionFile(0, 0, 0, "Ivra V1"), VERSION_ERR_FORMAT, ""},
        {"record type 1", VersionFile(0, 1, 1, "Ivra V1"), VERSION_ERR_FORMAT, ""},
        {"33 characters", VersionFile(0, 1, 0, std::string(33, 'v')), VERSION_ERR_FORMAT, ""},
        {"text cut short", VersionFile(0, 1, 0, "Ivra V1", 26), VERSION_ERR_FORMAT, ""},
        {"head cut short", std::string("\0\0\0", 3), VERSION_ERR_FORMAT, ""},
        {"no length", VersionFile(0, 1, 0, "").substr(0, 11), VERSION_ERR_FORMAT, ""},
        {"no file", "", VERSION_ERR_OPEN, ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        if (c.file.empty()) {
            unlink(HostPath(BRD_BANK1_ROOT "ivra_version.txt").c_str());
        } else {
            WriteBoardFile(BRD_BANK1_ROOT "ivra_version.txt", c.file);
        }
        char acText[BACKUP_VERSION_MAX + 1];
        // Filled with 'x' and a length of 0xFFFF, so a missing terminator or an unset length
        // cannot pass by chance, not even for the empty text.
        memset(acText, 'x', sizeof(acText));
        u16 u16Len = 0xFFFF;
        EXPECT_EQ(c.u16Expected, ReadBackupVersion(acText, &u16Len));
        if (c.u16Expected == 0) {
            EXPECT_EQ(c.text, std::string(acText));
            EXPECT_EQ(c.text.size(), u16Len);
        }
    }
    u16 u16Len = 0;
    char acText[BACKUP_VERSION_MAX + 1];
    EXPECT_EQ(VERSION_ERR_NO_ARG, ReadBackupVersion(nullptr, &u16Len));
    EXPECT_EQ(VERSION_ERR_NO_ARG, ReadBackupVersion(acText, nullptr));
    // With line B gone there is no backup bank to read, which is reported with the bank code and
    // not as a missing file.
    WriteBoardFile(BANK_DESCRIPTOR, "A=" BRD_BANK0_DIR "\n");
    EXPECT_EQ(PKG_ERR_BANKS, ReadBackupVersion(acText, &u16Len));
}

TEST_F(VersionFilesTest, RollbackSwitchesRunsTheRevertScriptAndTheConverters)
{
    // Equal board-support lines are the precondition of a rollback; with different ones it is
    // refused.
    BspLines("version: R103C1 v1.0.3\n", "version: R103C1 v1.0.3\n");
    WriteBoardFile(BRD_BANK1_ROOT "ivra_version.txt", VersionFile(0, 1, 0, "Ivra V100R001C00SPC000B000"));
    // The script is taken from the running bank, not from the one being switched to; it must be
    // executable, hence the chmod.
    WriteBoardFile(BRD_BANK0_ROOT "revertfileformant.sh",
                   "#!/bin/sh\necho reverted > /tmp/reverted\n"   /* the unit's own paths */);
    chmod(HostPath(BRD_BANK0_ROOT "revertfileformant.sh").c_str(), 0755);
    EXPECT_EQ("0000b4", Answer(IVRA_MSG_UPD_REVERT));
    EXPECT_EQ(kSwitched, ReadBoardFile(BANK_DESCRIPTOR));
    EXPECT_EQ("reverted\n", ReadBoardFile("/tmp/reverted"));
    ASSERT_EQ(1u, g_conversions.size());
    // "New" is the version being left and "old" the one the backup bank holds, so the converter
    // learns which way the data has to go.
    EXPECT_EQ("Ivra V100R001C00SPC000B001", g_conversions[0].newVersion);
    EXPECT_EQ("Ivra V100R001C00SPC000B000", g_conversions[0].oldVersion);
    EXPECT_EQ("", ReadBoardFile("/sim/reboots.log")) << "no restart";
}

TEST_F(VersionFilesTest, RollbackWithoutBackupVersionStillSwitches)
{
    BspLines("version: R103C1 v1.0.3\n", "version: R103C1 v1.0.3\n");
    // File version 1 makes the record unreadable. The rollback goes on regardless, and the
    // converter is called with an empty old version.
    WriteBoardFile(BRD_BANK1_ROOT "ivra_version.txt", VersionFile(1, 1, 0, "Ivra V100R001C00SPC000B000"));
    EXPECT_EQ("0000b4", Answer(IVRA_MSG_UPD_REVERT));
    EXPECT_EQ(kSwitched, ReadBoardFile(BANK_DESCRIPTOR));
    ASSERT_EQ(1u, g_conversions.size());
    EXPECT_EQ("", g_conversions[0].oldVersion);
    /* and back again */
    EXPECT_EQ("0000b4", Answer(IVRA_MSG_UPD_REVERT));
    // Two exchanges give the first descriptor back byte for byte.
    EXPECT_EQ(kTwoBanks, ReadBoardFile(BANK_DESCRIPTOR));
}

TEST_F(VersionFilesTest, RollbackRefusedChangesNothing)
{
    // Each case breaks one condition. In the last, the board-support lines match and both bank
    // lines are valid; the extra line of 96 characters alone causes the refusal.
    struct {
        const char *pszName;
        const char *pszBank1;
        std::string banks;
    } const kCases[] = {
        {"board-support versions differ", "version: R103C1 v1.0.4\n", kTwoBanks},
        {"backup bank without its record", nullptr, kTwoBanks},
        {"a bank line over 95 characters", "version: R103C1 v1.0.3\n", std::string(kTwoBanks) + std::string(96, '#') + "\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        BspLines("version: R103C1 v1.0.3\n", c.pszBank1);
        WriteBoardFile(BANK_DESCRIPTOR, c.banks);
        WriteBoardFile(BRD_BANK0_ROOT "revertfileformant.sh",
                       "#!/bin/sh\necho reverted > /tmp/reverted\n"   /* the unit's own paths */);
        chmod(HostPath(BRD_BANK0_ROOT "revertfileformant.sh").c_str(), 0755);
        EXPECT_EQ("0100b4", Answer(IVRA_MSG_UPD_REVERT));
        EXPECT_EQ(c.banks, ReadBoardFile(BANK_DESCRIPTOR));
        // Neither the script nor the converter may have run, so the refusal has to come before any
        // step that changes data.
        EXPECT_FALSE(BoardFileExists("/tmp/reverted"));
        EXPECT_TRUE(g_conversions.empty());
    }
}

TEST_F(VersionFilesTest, RollbackSurvivesAPowerCut)
{
    BspLines("version: R103C1 v1.0.3\n", "version: R103C1 v1.0.3\n");
    // The first function restores the descriptor before each run, the second is the rollback that
    // gets cut off, and the third checks what is left. At each point the descriptor must be wholly
    // the old or wholly the new one, because a partly written one would leave the unit without a
    // valid pair of banks.
    const u32 u32Points = zevtest::ForEachKillPoint(
        [&] { WriteBoardFile(BANK_DESCRIPTOR, kTwoBanks); },
        [] { (void)SysMaintain_Rollback(); },
        [&](u32 u32Point) {
            const std::string banks = ReadBoardFile(BANK_DESCRIPTOR);
            EXPECT_TRUE(banks == kTwoBanks || banks == kSwitched) << "kill point " << u32Point << ": " << banks;
        });
    // Zero points means that no write could be interrupted, so the check never ran; the test is
    // then skipped, not passed.
    if (u32Points == 0) {
        GTEST_SKIP() << "no tracing here";
    }
}

}  // namespace
