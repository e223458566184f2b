/*
 * The file side of an update: archive kinds, the unpack of a signed package
 * into "/tmp/update" (packages made by GNU tar, zip and, for members no
 * honest packer writes, python's tarfile and zipfile), the bank descriptor
 * and the update attribute log, with power cuts at every change.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "kill_at_write.h"
#include "package_check.h"
#include "package_files.h"
#include "temp_dir.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::HostPath;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

const char kTwoBanks[] = "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n";
const char kConfig[] =
    "BEGIN\n<BigPacket>\nType=224\nBigName=EveryName\nBigVersion=EveryVersion\nPatch=11\nSubCount=1\n"
    "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFeatureCode=4294967295\nFileType=180\nFileName=app.bin\n"
    "FileLen=5\nFileCrc=13614\nSubVersion=V100R001\nEND\n";

bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 120000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

void WriteHostFile(const std::string &path, const std::string &content)
{
    FILE *pFile = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, pFile) << path;
    fwrite(content.data(), 1, content.size(), pFile);
    fclose(pFile);
}

/* Every file and folder beneath a host folder with its content ("<dir>" for folders). */
void Snapshot(const std::string &root, const std::string &rel, std::map<std::string, std::string> &out)
{
    DIR *pDir = opendir((root + rel).c_str());
    if (pDir == nullptr) {
        return;
    }
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        const std::string name = pEnt->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = rel + "/" + name;
        struct stat st;
        lstat((root + path).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            out[path] = "<dir>";
            Snapshot(root, path, out);
        } else {
            FILE *pFile = fopen((root + path).c_str(), "rb");
            std::string content;
            char buf[4096];
            for (size_t n; pFile != nullptr && (n = fread(buf, 1, sizeof(buf), pFile)) > 0;) {
                content.append(buf, n);
            }
            if (pFile != nullptr) {
                fclose(pFile);
            }
            out[path] = content;
        }
    }
    closedir(pDir);
}

std::map<std::string, std::string> TmpTree()
{
    std::map<std::string, std::string> out;
    Snapshot(HostPath("/tmp"), "", out);
    return out;
}

TEST(ArchiveKind, ByNameAlone)
{
    struct {
        const char *pszName;
        u8 u8Kind;
    } const kCases[] = {
        {"pkg.tar.gz", PKG_KIND_TAR_GZ}, {"/tmp/pkg.zip", PKG_KIND_ZIP},
        {"a.zip.tar.gz", PKG_KIND_TAR_GZ}, {"a.tar.gz.zip", PKG_KIND_TAR_GZ},   /* the tar test comes first */
        {"a.zipped", PKG_KIND_ZIP}, {"a.tgz", PKG_KIND_NONE}, {"a.tar", PKG_KIND_NONE}, {"", PKG_KIND_NONE},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(c.u8Kind, GetArchiveKind(c.pszName)) << c.pszName;
    }
    EXPECT_EQ(PKG_KIND_NONE, GetArchiveKind(nullptr));
}

class PackageFilesTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        BRD_MkdirAll(BRD_BANK0_DIR, 0755);
        BRD_MkdirAll(BRD_BANK_DESCRIPTOR_DIR, 0755);
        BRD_MkdirAll("/tmp", 0755);
        ASSERT_TRUE(RunTool({"/bin/cp", ZEV_UPDATE_PUBLIC_KEY, HostPath(BRD_BANK0_ROOT "update_key.pem")}));
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    }
    void TearDown() override
    {
        unsetenv("IVRA_ROOT_DIR");
        BoardTest::TearDown();
    }
};

/* ---- unpacking ---- */

class UnpackTest : public PackageFilesTest {
protected:
    void SetUp() override
    {
        PackageFilesTest::SetUp();
        m_strSrc = m_dir.Path() + "/src";
        mkdir(m_strSrc.c_str(), 0700);
        WriteHostFile(m_strSrc + "/config.txt", kConfig);
        WriteHostFile(m_strSrc + "/update.sh", "#!/bin/sh\necho OK\n");
        chmod((m_strSrc + "/update.sh").c_str(), 0755);
        WriteHostFile(m_strSrc + "/app.bin", "12345");
        /* what an earlier package left */
        BRD_MkdirAll("/tmp/update", 0700);
        WriteBoardFile("/tmp/update/config.txt", "earlier");
        WriteBoardFile("/tmp/update/old.bin", "old");
    }
    void Sign(const std::string &privateKey = ZEV_UPDATE_SIGNING_KEY)
    {
        ASSERT_TRUE(RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, m_strSrc, privateKey}));
    }
    /* The source folder packed by GNU tar or zip as board file /tmp/NAME. */
    std::string Pack(const std::string &name)
    {
        const std::string out = HostPath("/tmp/" + name);
        if (GetArchiveKind(name.c_str()) == PKG_KIND_ZIP) {
            EXPECT_TRUE(RunTool({"/bin/sh", "-c", "cd \"$0\" && zip -qr \"$1\" .", m_strSrc, out}));
        } else {
            EXPECT_TRUE(RunTool({"/usr/bin/tar", "-czf", out, "-C", m_strSrc, "."}));
        }
        return "/tmp/" + name;
    }
    /* The source folder with hostile members, packed by python. */
    std::string PackWith(const std::string &name, const std::vector<std::string> &extras)
    {
        const std::string out = HostPath("/tmp/" + name);
        std::vector<std::string> args = {"/usr/bin/python3", ZEV_MAKE_ARCHIVE,
                                         GetArchiveKind(name.c_str()) == PKG_KIND_ZIP ? "zip" : "tar.gz", out,
                                         m_strSrc};
        args.insert(args.end(), extras.begin(), extras.end());
        EXPECT_TRUE(RunTool(args));
        return "/tmp/" + name;
    }
    zevtest::TempDir m_dir{"pkgsrc"};
    std::string m_strSrc;
};

TEST_F(UnpackTest, SignedPackageReplacesTheWorkFolder)
{
    Sign();
    for (const char *pszName : {"pkg.tar.gz", "pkg.zip"}) {
        SCOPED_TRACE(pszName);
        const std::string archive = Pack(pszName);
        ASSERT_EQ(0u, UnpackUpdatePackage(archive.c_str()));
        std::map<std::string, std::string> tree;
        Snapshot(HostPath("/tmp/update"), "", tree);
        EXPECT_EQ(3u, tree.size());   /* nothing of the earlier package is left */
        EXPECT_EQ("12345", tree["/app.bin"]);
        EXPECT_EQ("#!/bin/sh\necho OK\n", tree["/update.sh"]);
        EXPECT_EQ(0, tree["/config.txt"].find(kConfig));
        struct stat st;
        ASSERT_EQ(0, stat(HostPath("/tmp/update").c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777);
        ASSERT_EQ(0, stat(HostPath("/tmp/update/update.sh").c_str(), &st));
        EXPECT_EQ(0700u, st.st_mode & 0777);
        EXPECT_FALSE(BoardFileExists(PKG_UNPACK_DIR));
        EXPECT_FALSE(BoardFileExists(PKG_OLD_DIR));
        EXPECT_EQ(0, unlink(HostPath(archive).c_str()));
    }
}

TEST_F(UnpackTest, PackageInAFolderOfItsOwnPasses)
{
    mkdir((m_strSrc + "/sub").c_str(), 0700);
    WriteHostFile(m_strSrc + "/sub/rect.bin", "rect");
    Sign();
    ASSERT_EQ(0u, UnpackUpdatePackage(Pack("pkg.tar.gz").c_str()));
    EXPECT_EQ("rect", ReadBoardFile("/tmp/update/sub/rect.bin"));
}

TEST_F(UnpackTest, RefusalsChangeNothing)
{
    struct Case {
        const char *pszName;
        std::function<std::string()> make;   /* the archive's board path */
        u16 u16Expected;
    };
    zevtest::TempDir other("pkgkey");
    const std::vector<Case> cases = {
        {"no key in the bank", [&] {
             Sign();
             unlink(HostPath(BRD_BANK0_ROOT "update_key.pem").c_str());
             return Pack("pkg.tar.gz");
         }, PKG_ERR_FAILED},
        {"another key", [&] {
             const std::string key = other.Path() + "/key.pem";
             EXPECT_TRUE(RunTool({"/usr/bin/openssl", "genpkey", "-algorithm", "EC", "-pkeyopt",
                                  "ec_paramgen_curve:P-256", "-out", key}));
             Sign(key);
             return Pack("pkg.tar.gz");
         }, PKG_ERR_FAILED},
        {"a changed byte", [&] {
             Sign();
             WriteHostFile(m_strSrc + "/app.bin", "12346");
             return Pack("pkg.zip");
         }, PKG_ERR_FAILED},
        {"an unlisted file", [&] {
             Sign();
             WriteHostFile(m_strSrc + "/x.sh", "rm -rf /");
             return Pack("pkg.tar.gz");
         }, PKG_ERR_FAILED},
        {"a listed file missing", [&] {
             Sign();
             unlink((m_strSrc + "/app.bin").c_str());
             return Pack("pkg.tar.gz");
         }, PKG_ERR_FAILED},
        {"no update.sh", [&] {
             unlink((m_strSrc + "/update.sh").c_str());
             Sign();
             return Pack("pkg.tar.gz");
         }, PKG_ERR_MEMBER},
        {"no signature", [] { return std::string(); }, PKG_ERR_MEMBER},
        {"not an archive", [&] {
             Sign();
             Pack("pkg.tar.gz");
             EXPECT_EQ(0, rename(HostPath("/tmp/pkg.tar.gz").c_str(), HostPath("/tmp/pkg.tgz").c_str()));
             return std::string("/tmp/pkg.tgz");
         }, PKG_ERR_FAILED},
        {"a zip named as tar", [&] {
             Sign();
             Pack("pkg.zip");
             EXPECT_EQ(0, rename(HostPath("/tmp/pkg.zip").c_str(), HostPath("/tmp/pkg.tar.gz").c_str()));
             return std::string("/tmp/pkg.tar.gz");
         }, PKG_ERR_FAILED},
        {"no such archive", [] { return std::string("/tmp/none.tar.gz"); }, PKG_ERR_FAILED},
        {"../x", [&] { Sign(); return PackWith("pkg.tar.gz", {"file:../x:x"}); }, PKG_ERR_FAILED},
        {"a/../../x", [&] { Sign(); return PackWith("pkg.tar.gz", {"file:a/../../x:x"}); }, PKG_ERR_FAILED},
        {"/x", [&] { Sign(); return PackWith("pkg.tar.gz", {"file:/tmp/x:x"}); }, PKG_ERR_FAILED},
        {"zip ../x", [&] { Sign(); return PackWith("pkg.zip", {"file:../x:x"}); }, PKG_ERR_FAILED},
        {"a symbolic link", [&] { Sign(); return PackWith("pkg.tar.gz", {"link:l:/etc/passwd"}); }, PKG_ERR_FAILED},
        {"a link, then a file through it", [&] {
             Sign();
             return PackWith("pkg.tar.gz", {"link:d:/tmp", "file:d/x:x"});
         }, PKG_ERR_FAILED},
        {"zip symbolic link", [&] { Sign(); return PackWith("pkg.zip", {"link:l:/etc/passwd"}); }, PKG_ERR_FAILED},
        {"a hard link", [&] { Sign(); return PackWith("pkg.tar.gz", {"hard:h:./app.bin"}); }, PKG_ERR_FAILED},
        {"a device", [&] { Sign(); return PackWith("pkg.tar.gz", {"chr:null"}); }, PKG_ERR_FAILED},
        {"a FIFO", [&] { Sign(); return PackWith("pkg.tar.gz", {"fifo:f"}); }, PKG_ERR_FAILED},
        {"a member twice", [&] { Sign(); return PackWith("pkg.tar.gz", {"file:app.bin:12346"}); }, PKG_ERR_FAILED},
        {"300 members", [&] { Sign(); return PackWith("pkg.tar.gz", {"many:300"}); }, PKG_ERR_FAILED},
        {"zip 300 members", [&] { Sign(); return PackWith("pkg.zip", {"many:300"}); }, PKG_ERR_FAILED},
        {"100 MiB of zeros", [&] {
             Sign();
             return PackWith("pkg.tar.gz", {"zeros:z:" + std::to_string(100ul << 20)});
         }, PKG_ERR_FAILED},
        {"zip 100 MiB of zeros", [&] {
             Sign();
             return PackWith("pkg.zip", {"zeros:z:" + std::to_string(100ul << 20)});
         }, PKG_ERR_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        SetUp();
        std::string archive = c.make();
        if (archive.empty()) {
            archive = Pack("pkg.tar.gz");   /* as made: digest lines nor signature */
        }
        const std::map<std::string, std::string> before = TmpTree();
        EXPECT_EQ(c.u16Expected, UnpackUpdatePackage(archive.c_str()));
        EXPECT_EQ(before, TmpTree());
        EXPECT_FALSE(BoardFileExists("/x"));
        EXPECT_FALSE(BoardFileExists("/tmp/x"));
    }
}

TEST_F(UnpackTest, NoPath)
{
    EXPECT_EQ(PKG_ERR_NO_PATH, UnpackUpdatePackage(nullptr));
    EXPECT_EQ(PKG_ERR_NO_PATH, UnpackUpdatePackage(""));
}

/* ---- files of a package ---- */

TEST_F(PackageFilesTest, FileTests)
{
    BRD_MkdirAll("/tmp/update", 0700);
    WriteBoardFile("/tmp/update/a.bin", "12345");
    EXPECT_EQ(0u, FileExists("/tmp/update", "a.bin"));
    EXPECT_EQ(PKG_ERR_NO_FILE, FileExists("/tmp/update", "b.bin"));
    EXPECT_EQ(PKG_ERR_NO_FILE, FileExists("", "a.bin"));
    EXPECT_EQ(PKG_ERR_NO_FILE, FileExists("/tmp/update", ""));
    EXPECT_EQ(0u, CheckFileLength("/tmp/update", "a.bin", 5));
    EXPECT_EQ(PKG_ERR_LENGTH, CheckFileLength("/tmp/update", "a.bin", 4));
    EXPECT_EQ(PKG_ERR_NO_FILE, CheckFileLength("/tmp/update", "b.bin", 5));
    EXPECT_EQ(0u, RemovePackageFile("/tmp/update", "a.bin"));
    EXPECT_FALSE(BoardFileExists("/tmp/update/a.bin"));
    EXPECT_EQ(PKG_ERR_NO_FILE, RemovePackageFile("/tmp/update", "a.bin"));
}

/* ---- the banks ---- */

TEST_F(PackageFilesTest, BackupBankPath)
{
    struct {
        const char *pszName;
        std::string text;
        u16 u16Expected;
        const char *pszPath;
    } const kCases[] = {
        {"two banks", kTwoBanks, 0, BRD_BANK1_DIR},
        {"switched", "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n", 0, BRD_BANK0_DIR},
        {"rest of the line dropped", "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "/more\n", 0, BRD_BANK1_DIR},
        {"one bank", "A=" BRD_BANK0_DIR "\n", PKG_ERR_BANKS, ""},
        {"second one cut short", "A=" BRD_BANK0_DIR "\nB=/mnt/app_bin1/b", PKG_ERR_BANKS, ""},
        {"second one beyond 511 bytes", "A=" BRD_BANK0_DIR "\n" + std::string(480, '#') + "\nB=" BRD_BANK1_DIR "\n",
         PKG_ERR_BANKS, ""},
        {"empty", "", PKG_ERR_BANKS, ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        WriteBoardFile(BANK_DESCRIPTOR, c.text);
        char acOut[BANK_PATH_CAP];
        memset(acOut, 'x', sizeof(acOut));
        EXPECT_EQ(c.u16Expected, GetBackupBankPath(acOut));
        EXPECT_EQ(std::string(c.pszPath), std::string(acOut, strnlen(acOut, sizeof(acOut))));
        EXPECT_EQ(std::string(32 - strlen(c.pszPath), '\0'), std::string(acOut + strlen(c.pszPath), 32 - strlen(c.pszPath)));
    }
    unlink(HostPath(BANK_DESCRIPTOR).c_str());
    char acOut[BANK_PATH_CAP];
    EXPECT_EQ(PKG_ERR_OPEN, GetBackupBankPath(acOut));
}

TEST_F(PackageFilesTest, SwitchBank)
{
    struct {
        const char *pszName;
        std::string before;
        u16 u16Expected;
        std::string after;
    } const kCases[] = {
        {"two banks", kTwoBanks, 0, "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n"},
        {"other lines kept", "# banks\nA=" BRD_BANK0_DIR "\nX=1\r\nB=" BRD_BANK1_DIR, 0,
         "# banks\nA=" BRD_BANK1_DIR "\nX=1\r\nB=" BRD_BANK0_DIR},
        {"another digit kept", "A=/mnt/app_bin2/bin_arm\nB=" BRD_BANK1_DIR "\n", 0,
         "A=/mnt/app_bin2/bin_arm\nB=" BRD_BANK0_DIR "\n"},
        {"only the first mark of a line", "A=/mnt/app_bin0/x:/mnt/app_bin0/y\n", 0, "A=/mnt/app_bin1/x:/mnt/app_bin0/y\n"},
        {"mark at a line's end", "A=/mnt/app_bin\nB=/mnt/app_bin1\n", 0, "A=/mnt/app_bin\nB=/mnt/app_bin0\n"},
        {"a line of 96 characters", "A=/mnt/app_bin0/" + std::string(80, 'x') + "\n", PKG_ERR_FAILED,
         "A=/mnt/app_bin0/" + std::string(80, 'x') + "\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        WriteBoardFile(BANK_DESCRIPTOR, c.before);
        EXPECT_EQ(c.u16Expected, SwitchSoftwareBank());
        EXPECT_EQ(c.after, ReadBoardFile(BANK_DESCRIPTOR));
        EXPECT_FALSE(BoardFileExists(BANK_DESCRIPTOR_TMP));
        if (c.u16Expected == 0) {
            EXPECT_EQ(0u, SwitchSoftwareBank());
            EXPECT_EQ(c.before, ReadBoardFile(BANK_DESCRIPTOR));   /* twice gives the file back */
        }
    }
    unlink(HostPath(BANK_DESCRIPTOR).c_str());
    EXPECT_EQ(PKG_ERR_OPEN, SwitchSoftwareBank());
    EXPECT_FALSE(BoardFileExists(BANK_DESCRIPTOR));
}

TEST_F(PackageFilesTest, SwitchBankSurvivesAPowerCut)
{
    const std::string after = "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n";
    const u32 u32Points = zevtest::ForEachKillPoint(
        [&] { WriteBoardFile(BANK_DESCRIPTOR, kTwoBanks); },
        [] { (void)SwitchSoftwareBank(); },
        [&](u32 u32Point) {
            const std::string now = ReadBoardFile(BANK_DESCRIPTOR);
            EXPECT_TRUE(now == kTwoBanks || now == after) << "kill point " << u32Point << ": " << now;
            char acOut[BANK_PATH_CAP];
            EXPECT_EQ(0u, GetBackupBankPath(acOut)) << u32Point;
        });
    if (u32Points == 0) {
        GTEST_SKIP() << "no tracing here";
    }
}

/* ---- the attribute log ---- */

/* The log's bytes from the layout's table, for a time and a running-bank word. */
std::string ExpectedLog(const SysTime &stTime, u32 u32Running)
{
    std::string log(201, '\0');
    auto put = [&](size_t at, u64 value, size_t len) {
        for (size_t i = 0; i < len; ++i) {
            log[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    put(0, 1, 4);
    put(4, 1, 4);
    put(8, stTime.u16Year, 2);
    put(10, stTime.u8Month, 1);
    put(11, stTime.u8Day, 1);
    put(12, stTime.u8Hour, 1);
    put(13, stTime.u8Minute, 1);
    put(14, stTime.u8Second, 1);
    put(15, stTime.u8Week, 1);
    put(16, stTime.u32MilliSec, 4);
    put(20, 201, 2);
    put(24, 1, 4);
    log.replace(28, 8, "APP_BIN0");
    log.replace(44, 8, "APP_BIN1");
    put(60, u32Running, 4);
    log.replace(64, 22, BRD_BANK0_ROOT);
    log.replace(128, 22, BRD_BANK1_ROOT);
    put(192, 1, 4);
    put(196, 1, 4);
    unsigned uSum = 0;
    for (size_t i = 20; i < 200; ++i) {
        uSum += static_cast<u8>(log[i]);
    }
    log[200] = static_cast<char>(uSum & 0xFF);
    return log;
}

TEST_F(PackageFilesTest, AttributeRecordFollowsTheLayout)
{
    const SysTime stTime = {2026, 12, 18, 9, 5, 7, 5, 321};
    struct {
        const char *pszName;
        const char *pszBanks;   /* nullptr: no config.kp */
        u32 u32Running;
    } const kCases[] = {
        {"backup bank 1", kTwoBanks, 0},
        {"backup bank 0", "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n", 1},
        {"one bank", "A=" BRD_BANK1_DIR "\n", 0},
        {"no config.kp", nullptr, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        if (c.pszBanks != nullptr) {
            WriteBoardFile(BANK_DESCRIPTOR, c.pszBanks);
        } else {
            unlink(HostPath(BANK_DESCRIPTOR).c_str());
        }
        u8 au8Record[UPDATE_ATTR_LEN];
        MakeUpdateAttributeRecord(&stTime, au8Record);
        EXPECT_EQ(ExpectedLog(stTime, c.u32Running), std::string(reinterpret_cast<char *>(au8Record), sizeof(au8Record)));
    }
    /* the checksum covers the record only: another time, the same sum */
    u8 au8A[UPDATE_ATTR_LEN];
    u8 au8B[UPDATE_ATTR_LEN];
    const SysTime stOther = {2030, 1, 2, 3, 4, 5, 3, 999};
    MakeUpdateAttributeRecord(&stTime, au8A);
    MakeUpdateAttributeRecord(&stOther, au8B);
    EXPECT_EQ(au8A[200], au8B[200]);
}

TEST_F(PackageFilesTest, AttributeLogWrittenWhole)
{
    WriteBoardFile(BANK_DESCRIPTOR, "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n");
    EXPECT_FALSE(BoardFileExists(UPDATE_LOG_DIR));
    ASSERT_EQ(0u, WriteUpdateAttributeLog());
    const std::string log = ReadBoardFile(UPDATE_ATTR_LOG);
    ASSERT_EQ(201u, log.size());
    SysTime stTime;
    memcpy(&stTime.u16Year, log.data() + 8, 2);
    stTime.u8Month = static_cast<u8>(log[10]);
    stTime.u8Day = static_cast<u8>(log[11]);
    stTime.u8Hour = static_cast<u8>(log[12]);
    stTime.u8Minute = static_cast<u8>(log[13]);
    stTime.u8Second = static_cast<u8>(log[14]);
    stTime.u8Week = static_cast<u8>(log[15]);
    memcpy(&stTime.u32MilliSec, log.data() + 16, 4);
    EXPECT_EQ(ExpectedLog(stTime, 1), log);
    EXPECT_GE(stTime.u16Year, 2000u);
    EXPECT_GE(stTime.u8Month, 1u);
    EXPECT_LE(stTime.u8Month, 12u);
}

TEST_F(PackageFilesTest, AttributeLogSurvivesAPowerCut)
{
    const std::string old(201, 'o');
    const u32 u32Points = zevtest::ForEachKillPoint(
        [&] {
            WriteBoardFile(BANK_DESCRIPTOR, kTwoBanks);
            BRD_MkdirAll(UPDATE_LOG_DIR, 0777);
            WriteBoardFile(UPDATE_ATTR_LOG, old);
        },
        [] { (void)WriteUpdateAttributeLog(); },
        [&](u32 u32Point) {
            const std::string log = ReadBoardFile(UPDATE_ATTR_LOG);
            ASSERT_EQ(201u, log.size()) << "kill point " << u32Point;
            if (log != old) {
                unsigned uSum = 0;
                for (size_t i = 20; i < 200; ++i) {
                    uSum += static_cast<u8>(log[i]);
                }
                EXPECT_EQ(uSum & 0xFF, static_cast<u8>(log[200])) << u32Point;
                EXPECT_EQ(ExpectedLog(SysTime{}, 0).substr(20), log.substr(20)) << u32Point;
            }
        });
    if (u32Points == 0) {
        GTEST_SKIP() << "no tracing here";
    }
}

}  // namespace
