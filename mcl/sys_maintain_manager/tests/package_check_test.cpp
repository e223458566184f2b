/*
 * The package check: packages signed with the build's development key by
 * sha256sum and openssl (sign_package.sh), then altered one way each; the
 * check must pass the untouched one and refuse every other with its code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "package_check.h"
#include "package_description.h"
#include "temp_dir.h"

namespace {

using zevtest::HostPath;
using zevtest::WriteBoardFile;

// The fixture builds a small package in a folder of the test board, the tests sign it there by
// running the signing script as a child process, and the check then answers 0, refused or missing.
// What is written before Sign is covered by the signature and what is changed afterwards is not,
// so the order of the steps decides what a test proves. MakePackage puts back both the folder and
// the bank's public key, which lets one test run many rows. The last test needs no board: it gives
// the line reader texts held in memory.
const char kConfig[] =
    "BEGIN\n<BigPacket>\nType=224\nBigName=EveryName\nBigVersion=EveryVersion\nPatch=11\nSubCount=1\n"
    "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFeatureCode=4294967295\nFileType=180\nFileName=app.bin\n"
    "FileLen=5\nFileCrc=13614\nSubVersion=V100R001\nEND\n";
// A board path. HostPath turns it into the real path for child processes and system calls, while
// the board helpers and the check itself take it as it stands.
const char kPkg[] = "/tmp/pkg";
const char kBankKey[] = BRD_BANK0_ROOT "update_key.pem";

// True only for a child that started, ended by itself and returned 0. A failed spawn becomes -1,
// and the test for >= 0 stands first so that the status macros are not applied to it. A child
// ended by a signal counts as a failure too.
bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 60000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// Signs the folder as it is at this moment, so all contents that the signature shall cover must be
// written before. The ASSERT leaves only this helper: after a failed signing the calling test
// still goes on to its own expectations.
void Sign(const std::string &privateKey)
{
    ASSERT_TRUE(RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, HostPath(kPkg), privateKey}));
}

// Reads the whole file and writes it back with the text at its end, so the text starts a new line
// only if the file already ended with one.
void Append(const std::string &boardPath, const std::string &text)
{
    WriteBoardFile(boardPath, zevtest::ReadBoardFile(boardPath) + text);
}

class PackageCheckTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        MakePackage();
    }
    /* The unsigned package afresh and the build's public key in the bank. */
    void MakePackage()
    {
        // The leftovers of the row before go first, whatever that row put into the folder: links,
        // a FIFO or subfolders. The mkdir of the package folder is asserted and so reports a tree
        // that was not removed.
        zevtest::RemoveTree(HostPath(kPkg));
        // One row moves app.bin out to this place, so it has to be cleared apart from the package
        // folder.
        unlink(HostPath("/tmp/app.bin").c_str());
        // The result is ignored, since the folder is already there from the second call on; the
        // bank folder below is treated the same way.
        mkdir(HostPath("/tmp").c_str(), 0755);
        ASSERT_EQ(0, mkdir(HostPath(kPkg).c_str(), 0700));
        WriteBoardFile(std::string(kPkg) + "/config.txt", kConfig);
        WriteBoardFile(std::string(kPkg) + "/update.sh", "#!/bin/sh\necho OK\n");
        WriteBoardFile(std::string(kPkg) + "/app.bin", "12345");
        mkdir(HostPath(BRD_BANK0_DIR).c_str(), 0755);
        // The key is copied on each call because rows delete it, overwrite it or put another
        // public key in its place.
        ASSERT_TRUE(RunTool({"/bin/cp", ZEV_UPDATE_PUBLIC_KEY, HostPath(kBankKey)}));
    }
    // Checks the package against the key file in bank 0 directly, without regard to IVRA_ROOT_DIR;
    // update.sh is the one required file named by the caller.
    u16 Check() const
    {
        static const char *const s_apszRequired[] = {"update.sh"};
        return PackageCheck_VerifyWithKey(kPkg, s_apszRequired, 1, kBankKey);
    }
};

/* A key pair of its own, made by openssl in a temporary folder. */
std::string MakeKey(const zevtest::TempDir &dir, const std::vector<std::string> &algorithm)
{
    // The algorithm arguments go between the subcommand and -out, so a caller can pass a type
    // together with its -pkeyopt settings. EXPECT is used because gtest's ASSERT cannot stand in a
    // function that returns a value. The key file lies in dir's folder, so dir has to stay in
    // scope until the key has been used.
    std::vector<std::string> args = {"/usr/bin/openssl", "genpkey"};
    args.insert(args.end(), algorithm.begin(), algorithm.end());
    const std::string privateKey = dir.Path() + "/key.pem";
    args.insert(args.end(), {"-out", privateKey});
    EXPECT_TRUE(RunTool(args));
    return privateKey;
}

// Overwrites the bank's key with the public half of the given pair. It must run after MakePackage,
// which would put the build's key back.
void PublicKeyToBank(const std::string &privateKey)
{
    EXPECT_TRUE(RunTool({"/usr/bin/openssl", "pkey", "-in", privateKey, "-pubout", "-out", HostPath(kBankKey)}));
}

// One alteration. A change made in "before" is signed along with the package and must be judged on
// its own merits; one made in "after" leaves the signature as it was. An empty function means no
// step.
struct Case {
    const char *pszName;
    std::function<void()> before;   /* before signing with the build's key */
    std::function<void()> after;    /* after signing */
    u16 u16Expected;
};

TEST_F(PackageCheckTest, SignedPackagePassesAndEachAlterationIsRefused)
{
    const std::string pkg = kPkg;
    const std::vector<Case> cases = {
        {"untouched", nullptr, nullptr, 0},
        {"files in a folder", [&] {
             mkdir(HostPath(pkg + "/sub").c_str(), 0700);
             WriteBoardFile(pkg + "/sub/rect.bin", "rect");
         }, nullptr, 0},
        {"CR LF line ends", [&] {
             std::string text = kConfig;
             // The search goes on at + 2, behind the inserted pair. From at + 1 it would find the
             // same line feed again and never end.
             for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
                 text.replace(at, 1, "\r\n");
             }
             WriteBoardFile(pkg + "/config.txt", text);
         }, nullptr, 0},
        {"no key in the bank", nullptr, [&] { unlink(HostPath(kBankKey).c_str()); }, PKG_CHECK_REFUSED},
        {"a key that is no key", nullptr, [&] { WriteBoardFile(kBankKey, "-----BEGIN PUBLIC KEY-----\nAAAA\n"); },
         PKG_CHECK_REFUSED},
        {"a changed byte of a listed file", nullptr, [&] { WriteBoardFile(pkg + "/app.bin", "12346"); },
         PKG_CHECK_REFUSED},
        {"a changed byte of config.txt", nullptr, [&] {
             std::string text = zevtest::ReadBoardFile(pkg + "/config.txt");
             // "Patch=" has 6 characters, so + 7 is the second digit and 11 becomes 12. The text
             // keeps its length and form, which leaves the signature to tell the difference.
             text[text.find("Patch=11") + 7] = '2';
             WriteBoardFile(pkg + "/config.txt", text);
         }, PKG_CHECK_REFUSED},
        {"a changed byte of the signature", nullptr, [&] {
             std::string text = zevtest::ReadBoardFile(pkg + "/config.txt");
             // "Signature=" has 10 characters, so + 20 is the eleventh hex digit. The digit is
             // replaced by another valid one, so the row tests the signature's value and not the
             // form of its line.
             char &c = text[text.find("Signature=") + 20];
             c = (c == '0') ? '1' : '0';
             WriteBoardFile(pkg + "/config.txt", text);
         }, PKG_CHECK_REFUSED},
        {"an unlisted file", nullptr, [&] { WriteBoardFile(pkg + "/extra.sh", "x"); }, PKG_CHECK_REFUSED},
        {"an unlisted file in a folder", nullptr, [&] {
             mkdir(HostPath(pkg + "/sub").c_str(), 0700);
             WriteBoardFile(pkg + "/sub/x", "x");
         }, PKG_CHECK_REFUSED},
        {"a listed file missing", nullptr, [&] { unlink(HostPath(pkg + "/app.bin").c_str()); }, PKG_CHECK_REFUSED},
        {"a listed file replaced by a folder", nullptr, [&] {
             // The listed name still exists afterwards, but no longer as a regular file.
             unlink(HostPath(pkg + "/app.bin").c_str());
             mkdir(HostPath(pkg + "/app.bin").c_str(), 0700);
         }, PKG_CHECK_REFUSED},
        {"a link", nullptr, [&] { symlink("/etc/passwd", HostPath(pkg + "/link").c_str()); }, PKG_CHECK_REFUSED},
        {"a listed file replaced by a link to its copy", nullptr, [&] {
             // The link leads to the very bytes that were signed, so a check that followed it
             // would find the right digest. The refusal has to come from the file being a link.
             rename(HostPath(pkg + "/app.bin").c_str(), HostPath("/tmp/app.bin").c_str());
             symlink(HostPath("/tmp/app.bin").c_str(), HostPath(pkg + "/app.bin").c_str());
         }, PKG_CHECK_REFUSED},
        {"a FIFO", nullptr, [&] { mkfifo(HostPath(pkg + "/fifo").c_str(), 0600); }, PKG_CHECK_REFUSED},
        {"no update.sh", [&] { unlink(HostPath(pkg + "/update.sh").c_str()); }, nullptr, PKG_CHECK_MISSING},
        {"no config.txt", nullptr, [&] { unlink(HostPath(pkg + "/config.txt").c_str()); }, PKG_CHECK_MISSING},
        {"a line after the signature", nullptr, [&] { Append(pkg + "/config.txt", "END\n"); }, PKG_CHECK_MISSING},
        {"an empty folder", [&] {
             // config.txt stays until after signing, because the loop below runs Sign for this row
             // too.
             unlink(HostPath(pkg + "/update.sh").c_str());
             unlink(HostPath(pkg + "/app.bin").c_str());
         }, [&] { unlink(HostPath(pkg + "/config.txt").c_str()); }, PKG_CHECK_MISSING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh package and key for each row, so that no alteration carries over into the next
        // one.
        MakePackage();
        if (c.before) {
            c.before();
        }
        Sign(ZEV_UPDATE_SIGNING_KEY);
        if (c.after) {
            c.after();
        }
        EXPECT_EQ(c.u16Expected, Check());
    }
}

TEST_F(PackageCheckTest, UnsignedPackageIsRefused)
{
    EXPECT_EQ(PKG_CHECK_MISSING, Check());
    /* digest lines without the signature line */
    const std::string sum = "Sha256=5994471abb01112afcc18159f6cc74b4f511b99806da59b3caf5a9c173cacfc5 app.bin\n";
    // kConfig ends with a line feed, so the digest becomes a line of its own. Without a signature
    // as the last line the answer remains "missing", not "refused".
    Append(std::string(kPkg) + "/config.txt", sum);
    EXPECT_EQ(PKG_CHECK_MISSING, Check());
}

TEST_F(PackageCheckTest, OnlyKeysOfTheAcceptedKindsAndStrengths)
{
    struct KeyCase {
        const char *pszName;
        std::vector<std::string> algorithm;
        u16 u16Expected;
    };
    // For RSA 1024 and P-384 the package is signed with the private key that belongs to the bank's
    // key, so a refusal there is due to the kind or strength of the key and not to a signature
    // that does not fit.
    const std::vector<KeyCase> cases = {
        {"EC P-256", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}, 0},
        {"RSA 2048", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"}, 0},
        {"RSA 1024", {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024"}, PKG_CHECK_REFUSED},
        {"EC P-384", {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384"}, PKG_CHECK_REFUSED},
        {"Ed25519", {"-algorithm", "ED25519"}, PKG_CHECK_REFUSED},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        MakePackage();
        zevtest::TempDir dir("pkgkey");
        const std::string privateKey = MakeKey(dir, c.algorithm);
        PublicKeyToBank(privateKey);
        // Index 1 is the value behind "-algorithm".
        if (c.algorithm[1] != "ED25519") {
            Sign(privateKey);
        } else {
            Sign(ZEV_UPDATE_SIGNING_KEY);   /* the signature is sound, the bank's key of a kind not taken */
        }
        EXPECT_EQ(c.u16Expected, Check());
    }
}

TEST_F(PackageCheckTest, PackageOfAnotherKeyIsRefused)
{
    zevtest::TempDir dir("pkgkey");
    // P-256 is an accepted kind, so the refusal can only come from the bank still holding the
    // build's public key.
    Sign(MakeKey(dir, {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}));
    EXPECT_EQ(PKG_CHECK_REFUSED, Check());
}

TEST_F(PackageCheckTest, KeyOfTheRunningBank)
{
    Sign(ZEV_UPDATE_SIGNING_KEY);
    static const char *const s_apszRequired[] = {"update.sh"};
    // PackageCheck_Verify finds the key through this variable. It belongs to the whole process, so
    // the test ends with it unset, which is also its third case: without a root there is no key
    // and the package is refused.
    setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    EXPECT_EQ(0u, PackageCheck_Verify(kPkg, s_apszRequired, 1));
    setenv("IVRA_ROOT_DIR", BRD_BANK1_ROOT, 1);   /* no key there */
    EXPECT_EQ(PKG_CHECK_REFUSED, PackageCheck_Verify(kPkg, s_apszRequired, 1));
    unsetenv("IVRA_ROOT_DIR");
    EXPECT_EQ(PKG_CHECK_REFUSED, PackageCheck_Verify(kPkg, s_apszRequired, 1));
}

TEST_F(PackageCheckTest, SignedDescriptionReadsAsTheUnsignedOne)
{
    Sign(ZEV_UPDATE_SIGNING_KEY);
    // The check passes first, so the description is read from a file that really carries the
    // digest and signature lines; they must not disturb the reader.
    ASSERT_EQ(0u, Check());
    CPackageDescription clPackage;
    ASSERT_EQ(0u, clPackage.Load(kPkg, "config.txt"));
    EXPECT_EQ(224u, clPackage.GetPackageType());
    EXPECT_STREQ("11", clPackage.GetPatch());
    ASSERT_EQ(1u, clPackage.SubFiles().Count());
    const SubFileDescriptor *pstFile = clPackage.SubFiles().First();
    EXPECT_STREQ("app.bin", pstFile->acFileName);
    EXPECT_EQ(5u, pstFile->u32FileLen);
    EXPECT_STREQ("V100R001", pstFile->acVersion);
}

/* The digest and signature lines alone. */
TEST(PackageCheckLines, Table)
{
    const std::string kHex64(64, 'a');
    const std::string kSig = "Signature=3045\n";
    struct LineCase {
        const char *pszName;
        std::string text;
        u16 u16Expected;
        // Compared only when the expected code is 0; in the other rows it is a filler.
        size_t uListed;
    };
    // A text that does not end with a signature line is "missing"; one that does, but has a
    // malformed signature, digest or name, is "refused". A digest key counts only at the start of
    // a line, so "x Sha256=zz" is passed over although zz is no digest.
    const std::vector<LineCase> cases = {
        {"two files", "A=1\nSha256=" + kHex64 + " a\nSha256=" + kHex64 + " d/b\n" + kSig, 0, 2},
        {"signature without line end", "Sha256=" + kHex64 + " a\nSignature=3045", 0, 1},
        {"digest text inside a line is no digest line", "x Sha256=zz\n" + kSig, 0, 0},
        {"no signature", "Sha256=" + kHex64 + " a\n", PKG_CHECK_MISSING, 0},
        {"empty file", "", PKG_CHECK_MISSING, 0},
        {"signature not last", kSig + "END\n", PKG_CHECK_MISSING, 0},
        {"empty signature", "Signature=\n", PKG_CHECK_REFUSED, 0},
        {"odd signature", "Signature=304\n", PKG_CHECK_REFUSED, 0},
        {"signature not hex", "Signature=30g5\n", PKG_CHECK_REFUSED, 0},
        {"short digest", "Sha256=" + kHex64.substr(2) + " a\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"digest not hex", "Sha256=" + std::string(64, 'g') + " a\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"no name", "Sha256=" + kHex64 + " \n" + kSig, PKG_CHECK_REFUSED, 0},
        {"parent", "Sha256=" + kHex64 + " ../x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"inner parent", "Sha256=" + kHex64 + " a/../../x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"absolute", "Sha256=" + kHex64 + " /x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"dot folder", "Sha256=" + kHex64 + " ./x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"double slash", "Sha256=" + kHex64 + " a//x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"a key in the name", "Sha256=" + kHex64 + " FileName=x\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"space in the name", "Sha256=" + kHex64 + " a b\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"config.txt listed", "Sha256=" + kHex64 + " config.txt\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"listed twice", "Sha256=" + kHex64 + " a\nSha256=" + kHex64 + " a\n" + kSig, PKG_CHECK_REFUSED, 0},
        {"name of 96 characters", "Sha256=" + kHex64 + " " + std::string(96, 'n') + "\n" + kSig, PKG_CHECK_REFUSED, 0},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> names;
        size_t uSigned = 0;
        const char *pcHex = nullptr;
        size_t uHexLen = 0;
        const u16 u16Ret = PackageCheck_ReadLines(
            c.text.data(), c.text.size(),
            [](void *pContext, const char *pszName, const u8 *) {
                // A lambda without captures, so the list of names comes in through pContext, which
                // is &names below.
                static_cast<std::vector<std::string> *>(pContext)->push_back(pszName);
            },
            &names, &uSigned, &pcHex, &uHexLen);
        EXPECT_EQ(c.u16Expected, u16Ret);
        if (u16Ret == 0) {
            EXPECT_EQ(c.uListed, names.size());
            // The signed part is everything in front of the signature line. For the row without a
            // final line end that is 7 + 64 + 3 = 74 bytes.
            EXPECT_EQ(c.text.find("Signature="), uSigned);
            // The length must leave out a line end, so the texts with and without one give the
            // same four digits.
            EXPECT_EQ("3045", std::string(pcHex, uHexLen));
        }
    }
}

}  // namespace
