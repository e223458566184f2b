/*
 * The web source with packages signed by the build's key (GNU tar, zip,
 * sha256sum, openssl): prepare, the file list and delete, and the prepares
 * it refuses, each leaving the work folder as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "child_process.h"
#include "equip_test_fixture.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "package_files.h"
#include "temp_dir.h"
#include "web_update.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::HostPath;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;
using Bytes = std::vector<u8>;

constexpr u16 kPeer = IVRA_MODULE_WEB;
// FileLen must match the contents SetUp writes: "12345" is 5 bytes and "rect" is 4. The type, file
// type and version of each part come back in kAppEntry, kRectEntry and kPackageEntry, so a change
// here has to be made there too.
const char kConfig[] =
    "BEGIN\n<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=EveryVersion\nPatch=11\nSubCount=2\n"
    "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFileType=180\nFileName=app.bin\nFileLen=5\nFileCrc=13614\n"
    "SubVersion=V100R001\nSubPacket=2\nEquipTypeID=8\nFileType=176\nFileName=rect.bin\nFileLen=4\nFileCrc=1\n"
    "SubVersion=R2\nEND\n";

// args[0] is both the program to start and the first element of its argument vector, so args must
// not be empty. A failed start gives -1, which is sorted out before the wait macros look at the
// status; a tool that ended by a signal or with a non-zero exit counts as failed too.
bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 60000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

void WriteHostFile(const std::string &path, const std::string &content)
{
    FILE *pFile = fopen(path.c_str(), "wb");
    // ASSERT_ returns only from the function it stands in, so a file that cannot be opened ends
    // this helper and marks the test failed, while the caller goes on.
    ASSERT_NE(nullptr, pFile) << path;
    fwrite(content.data(), 1, content.size(), pFile);
    fclose(pFile);
}

// Maps each name in a folder to its content, so two snapshots compare equal whatever order readdir
// gives. It does not descend into subfolders, and a folder that cannot be opened gives an empty
// map.
std::map<std::string, std::string> Tree(const std::string &boardFolder)
{
    std::map<std::string, std::string> out;
    DIR *pDir = opendir(HostPath(boardFolder).c_str());
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        const std::string name = pEnt->d_name;
        if (name != "." && name != "..") {
            out[name] = ReadBoardFile(boardFolder + "/" + name);
        }
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return out;
}

// Builds the prepare payload as two texts, each behind a one-byte length: ("/tmp", "pkg.tar.gz")
// becomes 4, the 4 folder bytes, 10, the 10 name bytes.
Bytes Prepare(const std::string &dir, const std::string &name)
{
    Bytes b = {static_cast<u8>(dir.size())};
    b.insert(b.end(), dir.begin(), dir.end());
    b.push_back(static_cast<u8>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// Builds one list or delete entry: the type with its low byte first, the file type, the version's
// length, the version. Type 32769 is 0x8001, so with file type 180 and "V100R001" the entry starts
// 01 80 b4 08.
Bytes Entry(u16 u16Type, u8 u8FileType, const std::string &version)
{
    Bytes b = {static_cast<u8>(u16Type), static_cast<u8>(u16Type >> 8), u8FileType, static_cast<u8>(version.size())};
    b.insert(b.end(), version.begin(), version.end());
    return b;
}

// Answers are compared as text with two lowercase digits a byte, so expected values can be joined
// from literals and entries, and a mismatch prints readably.
std::string Hex(const Bytes &b)
{
    std::string hex;
    char sz[4];
    for (u8 c : b) {
        snprintf(sz, sizeof(sz), "%02x", c);
        hex += sz;
    }
    return hex;
}

// Each test packs the host folder m_strSrc into an archive on the board, then talks to the manager
// only through Answer, which plays the web module: it hands over a request and collects the reply
// addressed to kPeer.
class WebUpdateTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        // Answer collects replies under this module number, so it has to be registered before the
        // first request.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        // The manager and the web source outlive a single test, so both are reset before the
        // source is registered again; otherwise one test's prepared package would show up in the
        // next.
        m_pMaintain->ResetForTest();
        CWebUpdate::GetInstance()->ResetForTest();
        ASSERT_EQ(0u, WebUpdate_Register());
        for (const char *pszDir : {BRD_BANK0_DIR, "/tmp", "/mnt/usb"}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszDir, 0755));
        }
        // This public key belongs with the signing key SignAndPack uses. It is copied beneath the
        // folder that IVRA_ROOT_DIR names from the next line on.
        ASSERT_TRUE(RunTool({"/bin/cp", ZEV_UPDATE_PUBLIC_KEY, HostPath(BRD_BANK0_ROOT "update_key.pem")}));
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        m_strSrc = m_dir.Path() + "/src";
        ASSERT_EQ(0, mkdir(m_strSrc.c_str(), 0700));
        WriteHostFile(m_strSrc + "/config.txt", kConfig);
        WriteHostFile(m_strSrc + "/update.sh", "#!/bin/sh\necho OK\n");
        WriteHostFile(m_strSrc + "/app.bin", "12345");
        WriteHostFile(m_strSrc + "/rect.bin", "rect");
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the setting is taken back before
        // another fixture runs.
        unsetenv("IVRA_ROOT_DIR");
        m_pMaintain->ResetForTest();
        (void)zevtest::DrainMessages(kPeer, 0);
        EquipManagerTest::TearDown();
    }
    // Signs m_strSrc in place and packs it, with the archive's kind chosen by the name in
    // boardPath. Signing changes config.txt in the source folder, so a test that wants an unsigned
    // package must write that file afresh first and pass false.
    void SignAndPack(const std::string &boardPath, bool bSign = true)
    {
        if (bSign) {
            ASSERT_TRUE(RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, m_strSrc, ZEV_UPDATE_SIGNING_KEY}));
        }
        if (GetArchiveKind(boardPath.c_str()) == PKG_KIND_ZIP) {
            // The shell gets both paths as $0 and $1 instead of inside the command text, so no
            // character in them needs quoting. The cd makes the names in the archive relative to
            // the source folder, as -C does for tar.
            ASSERT_TRUE(RunTool({"/bin/sh", "-c", "cd \"$0\" && zip -qr \"$1\" .", m_strSrc, HostPath(boardPath)}));
        } else {
            ASSERT_TRUE(RunTool({"/usr/bin/tar", "-czf", HostPath(boardPath), "-C", m_strSrc, "."}));
        }
    }
    // Sends one request and returns the reply's payload in hex, or "none" or "several" when there
    // is not exactly one reply. A result code is a u16 with its low byte first: "0000" is success,
    // "0100" is 1 and "1010" is 0x1010.
    std::string Answer(u16 u16Type, const Bytes &payload)
    {
        // A new sequence number for each request lets the check below tell its reply from a stale
        // one.
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return "none";
        }
        // An empty vector may hand out a null pointer, which memcpy must not get even for zero
        // bytes.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        (void)m_pMaintain->ProcMsg(pstMsg);
        // The request stays this function's own after ProcMsg, so it is freed here.
        IVRA_MsgFree(pstMsg);
        const std::vector<zevtest::Reply> replies = zevtest::DrainMessages(kPeer, 0);
        if (replies.size() != 1) {
            return replies.empty() ? "none" : "several";
        }
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(m_u16Seq, replies[0].seq);
        return Hex(Bytes(replies[0].payload.begin(), replies[0].payload.end()));
    }

    CSysMaintainManager *m_pMaintain = nullptr;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
    zevtest::TempDir m_dir{"websrc"};
    std::string m_strSrc;
};

// The expected entries in hex; kRectEntry, for one, is "0800b0025232": type 8, file type 176,
// length 2, "R2". The package's own entry has type 0.
const std::string kAppEntry = Hex(Entry(32769, 180, "V100R001"));
const std::string kRectEntry = Hex(Entry(8, 176, "R2"));
const std::string kPackageEntry = Hex(Entry(0, 224, "EveryVersion"));

TEST_F(WebUpdateTest, PrepareListAndDelete)
{
    for (const char *pszArchive : {"/tmp/pkg.tar.gz", "/mnt/usb/pkg.zip"}) {
        SCOPED_TRACE(pszArchive);
        const std::string archive = pszArchive;
        const size_t uSlash = archive.rfind('/');
        SignAndPack(archive);
        // The path is split at its last slash: in "/tmp/pkg.tar.gz" that is position 4, giving
        // "/tmp" and "pkg.tar.gz".
        ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_PREPARE, Prepare(archive.substr(0, uSlash), archive.substr(uSlash + 1))));
        EXPECT_EQ("12345", ReadBoardFile("/tmp/update/app.bin"));
        // The list starts with its count, and the package itself comes first, ahead of the two sub
        // files.
        EXPECT_EQ("03" + kPackageEntry + kAppEntry + kRectEntry, Answer(IVRA_MSG_UPD_WEB_FINISH, {}));
        /* a sub file, then the package, then a version that matches nothing */
        Bytes request = {3};
        for (const Bytes &e : {Entry(8, 176, "R2"), Entry(0, 224, "EveryVersion"), Entry(8, 176, "R3")}) {
            request.insert(request.end(), e.begin(), e.end());
        }
        // Each entry is echoed with its own result behind it: 0 for the two that were deleted, 1
        // for R3, which matches nothing. One miss does not spoil the others.
        EXPECT_EQ("03" + kRectEntry + "0000" + kPackageEntry + "0000" + Hex(Entry(8, 176, "R3")) + "0100",
                  Answer(IVRA_MSG_UPD_WEB_DELETE, request));
        EXPECT_FALSE(BoardFileExists("/tmp/update/rect.bin"));
        // Deleting the package entry removes the archive from the folder it was prepared from,
        // while the unpacked app.bin stays and is still listed.
        EXPECT_FALSE(BoardFileExists(archive));
        EXPECT_TRUE(BoardFileExists("/tmp/update/app.bin"));
        EXPECT_EQ("01" + kAppEntry, Answer(IVRA_MSG_UPD_WEB_FINISH, {}));
        WriteHostFile(m_strSrc + "/config.txt", kConfig);   /* unsigned again for the next round */
    }
}

TEST_F(WebUpdateTest, AfterARestartTheListIsReloadedAndOnlyAPreparedArchiveIsDeleted)
{
    SignAndPack("/tmp/pkg.tar.gz");
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_PREPARE, Prepare("/tmp", "pkg.tar.gz")));
    /* a restart: the manager and the source as new, the work folder kept */
    m_pMaintain->ResetForTest();
    // Without this the list could be answered from the description in memory, and the reload from
    // the work folder would go untested.
    m_pMaintain->Package().MarkNotLoaded();
    CWebUpdate::GetInstance()->ResetForTest();
    ASSERT_EQ(0u, WebUpdate_Register());
    WriteBoardFile("/tmp/update/pkg.tar.gz", "the big name, as a file in the work folder");
    EXPECT_EQ("03" + kPackageEntry + kAppEntry + kRectEntry, Answer(IVRA_MSG_UPD_WEB_FINISH, {}));
    const Bytes request = [] {
        Bytes b = {1};
        const Bytes e = Entry(0, 224, "EveryVersion");
        b.insert(b.end(), e.begin(), e.end());
        return b;
    }();
    // The list survives the restart but the knowledge of which archive was prepared does not, so
    // the package entry is refused. Both files of that name must stay, the one in the work folder
    // and the real archive.
    EXPECT_EQ("01" + kPackageEntry + "1010", Answer(IVRA_MSG_UPD_WEB_DELETE, request));
    EXPECT_TRUE(BoardFileExists("/tmp/update/pkg.tar.gz"));
    EXPECT_TRUE(BoardFileExists("/tmp/pkg.tar.gz"));
}

TEST_F(WebUpdateTest, RefusedPreparesChangeNothing)
{
    SignAndPack("/tmp/pkg.tar.gz");
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_PREPARE, Prepare("/tmp", "pkg.tar.gz")));
    // The state after one good prepare, files and list, is the baseline that each refused request
    // is held against.
    const std::map<std::string, std::string> work = Tree("/tmp/update");
    const std::string list = Answer(IVRA_MSG_UPD_WEB_FINISH, {});
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/sub", 0755));
    ASSERT_EQ(0, BRD_MkdirAll("/etc", 0755));
    // The copies are the same signed archive, so a refusal can only come from where it lies, not
    // from its content.
    ASSERT_TRUE(RunTool({"/bin/cp", HostPath("/tmp/pkg.tar.gz"), HostPath("/tmp/sub/pkg.tar.gz")}));
    ASSERT_TRUE(RunTool({"/bin/cp", HostPath("/tmp/pkg.tar.gz"), HostPath("/etc/pkg.tar.gz")}));
    // The link target is relative and leads to the good archive beside it, so only its being a
    // link can cause the refusal.
    ASSERT_EQ(0, symlink("pkg.tar.gz", HostPath("/tmp/link.tar.gz").c_str()));
    ASSERT_EQ(0, symlink("sub", HostPath("/tmp/linkdir").c_str()));
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/dir.tar.gz", 0755));
    WriteHostFile(m_strSrc + "/config.txt", kConfig);
    SignAndPack("/tmp/unsigned.tar.gz", false);
    // A null answer marks the request that passes; the loop skips it and the last line runs it as
    // kCases[0], so it must stay first. In "cut short" the name announces 10 bytes and brings 1;
    // the folder of 40 bytes is "/tmp/" plus 35 letters.
    struct {
        const char *pszName;
        Bytes request;
        const char *pszAnswer;
    } const kCases[] = {
        {"a folder beneath /tmp", Prepare("/tmp/sub", "pkg.tar.gz"), nullptr},   /* passes: see below */
        {"outside /tmp and /mnt/usb", Prepare("/etc", "pkg.tar.gz"), "1010"},
        {"a parent part", Prepare("/tmp/../etc", "pkg.tar.gz"), "1010"},
        {"a dot part", Prepare("/tmp/./sub", "pkg.tar.gz"), "1010"},
        {"a slash at the end", Prepare("/tmp/", "pkg.tar.gz"), "1010"},
        {"a prefix only", Prepare("/tmpx", "pkg.tar.gz"), "1010"},
        {"a relative folder", Prepare("tmp", "pkg.tar.gz"), "1010"},
        {"a name with a slash", Prepare("/tmp", "sub/pkg.tar.gz"), "1010"},
        {"a name of ..", Prepare("/tmp/sub", ".."), "1010"},
        {"a link", Prepare("/tmp", "link.tar.gz"), "1010"},
        {"a folder reached through a link", Prepare("/tmp/linkdir", "pkg.tar.gz"), "1010"},
        {"a folder as the archive", Prepare("/tmp", "dir.tar.gz"), "1010"},
        {"no such archive", Prepare("/tmp", "none.tar.gz"), "1010"},
        {"a folder text of 40 bytes", Prepare("/tmp/" + std::string(35, 'd'), "pkg.tar.gz"), "1010"},
        {"not an archive by name", Prepare("/tmp", "linkdir"), "1010"},
        {"unsigned", Prepare("/tmp", "unsigned.tar.gz"), "1710"},
        {"cut short", Bytes{4, '/', 't', 'm', 'p', 10, 'p'}, "0100"},
        {"empty", Bytes{}, "0100"},
    };
    for (const auto &c : kCases) {
        if (c.pszAnswer == nullptr) {
            continue;
        }
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.pszAnswer, Answer(IVRA_MSG_UPD_WEB_PREPARE, c.request));
        EXPECT_EQ(work, Tree("/tmp/update"));
        EXPECT_EQ(list, Answer(IVRA_MSG_UPD_WEB_FINISH, {}));
    }
    // Runs last because a prepare that succeeds replaces the work folder and the list compared in
    // the loop.
    EXPECT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_PREPARE, kCases[0].request)) << "a folder of its own beneath /tmp";
}

TEST_F(WebUpdateTest, DeleteEntriesAreReadWithinTheirLength)
{
    SignAndPack("/tmp/pkg.tar.gz");
    ASSERT_EQ("0000", Answer(IVRA_MSG_UPD_WEB_PREPARE, Prepare("/tmp", "pkg.tar.gz")));
    // The answer's count is of entries really read, not of those announced: a count of 2 with one
    // entry behind it gives "01", and an entry that announces 5 version bytes but brings 1 gives
    // "00".
    struct {
        const char *pszName;
        Bytes request;
        std::string answer;
    } const kCases[] = {
        {"count beyond the entries", Bytes{2, 8, 0, 176, 3, 'R', '9', '9'}, "01" + Hex(Entry(8, 176, "R99")) + "0100"},
        {"an entry cut short", Bytes{1, 8, 0, 176, 5, 'R'}, "00"},
        {"a version of 33 bytes", [] {
             Bytes b = {1};
             const Bytes e = Entry(8, 176, std::string(33, 'v'));
             b.insert(b.end(), e.begin(), e.end());
             return b;
         }(), "01" + Hex(Entry(8, 176, std::string(33, 'v'))) + "0100"},
        {"another equipment type", Bytes{1, 9, 0, 176, 2, 'R', '2'}, "01" + Hex(Entry(9, 176, "R2")) + "0100"},
        {"no count", Bytes{}, "00"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.answer, Answer(IVRA_MSG_UPD_WEB_DELETE, c.request));
        // rect.bin is type 8 with version R2, and each request misses it in type, version or
        // length, so it must still be there after each case.
        EXPECT_TRUE(BoardFileExists("/tmp/update/rect.bin"));
    }
}

}  // namespace
