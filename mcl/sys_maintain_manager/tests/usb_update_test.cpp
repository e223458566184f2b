/*
 * The USB source through module 5 with packages signed by the build's key
 * (GNU tar, zip, sha256sum, openssl) on a stick folder of the board: the
 * versions a package offers, the 12 MiB limit to the byte, names that are no
 * archive names, descriptions without usable sub files, and the requests it
 * refuses, each with what it leaves in "/tmp/update".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "north_source_support.h"
#include "package_files.h"
#include "usb_update.h"

namespace {

using northtest::Config;
using northtest::Files;
using northtest::Hex;
using northtest::Le16;
using northtest::SubFile;
using northtest::Text;
using northtest::Tree;
using zevtest::HostPath;

// Drives the USB start request end to end: each test packs a package onto the stick folder, the
// fixture sends the request as the peer module, and the answer is compared as a hex string
// together with the content of the work folder. The stale file planted before a request tells two
// kinds of refusal apart: those decided before the folder is emptied and those decided after it.
// The fixture adds the registration of the USB handler to the base set-up, and the loaded package
// is read back through the maintenance manager.
constexpr u16 kPeer = IVRA_MODULE_LUI;
constexpr char kStick[] = "/mnt/usb/sda1";

std::string Request(const std::string &dir, const std::string &name) { return Text(dir) + Text(name); }
// An expected answer holding nothing but a code; the comparison is for equality, so a refusal that
// also carried versions would fail.
std::string Result(u16 u16Code) { return Hex(Le16(u16Code)); }

/* Bytes that do not compress, so that zip stores them. */
std::string Noise(size_t uLen)
{
    std::string out(uLen, '\0');
    // The seed is fixed, so the archive is built from the same bytes in each run; from here on the
    // name u32 means this variable and no longer the type.
    u32 u32 = 12345;
    for (char &c : out) {
        u32 = u32 * 1103515245u + 12345u;
        // Takes bits 23 to 30. The low bits of a generator that wraps at 2^32 repeat after a few
        // steps (the lowest eight after 256), and zip would compress such a pattern.
        c = static_cast<char>(u32 >> 23);
    }
    return out;
}

class UsbUpdateTest : public northtest::NorthSourceTest {
protected:
    UsbUpdateTest() : NorthSourceTest(kPeer) {}
    void SetUp() override
    {
        NorthSourceTest::SetUp();
        ASSERT_EQ(0u, UsbUpdate_Register());
    }
    std::string Usb(const std::string &dir, const std::string &name) { return Ask(IVRA_MSG_UPD_USB_START, Request(dir, name)); }
    /* A stale file in the work folder, to see whether a request emptied it. */
    void Stale()
    {
        ASSERT_EQ(0, BRD_MkdirAll(PACKAGE_WORK_DIR, 0700));
        zevtest::WriteBoardFile(PACKAGE_WORK_DIR "/stale", "before");
    }
    // Compares the whole tree, so an extra file left beside the stale one fails as well as a
    // removed or changed one.
    bool StaleKept() { return Tree(PACKAGE_WORK_DIR) == std::map<std::string, std::string>{{"stale", "before"}}; }
};

// The two sub files offer the versions "A" and "B", which appear as 0141 and 0142 in the expected
// answers.
const std::vector<SubFile> kTwo = {{8, 176, "a.bin", 3, "A"}, {32769, 180, "b.bin", 4, "B"}};

TEST_F(UsbUpdateTest, APackageOnTheStickIsUnpackedAndItsVersionsAnswered)
{
    for (const char *pszName : {"pkg.tar.gz", "pkg.zip"}) {
        SCOPED_TRACE(pszName);
        Stale();
        const std::vector<pkgtest::PackageFile> files = Files(Config("V2", kTwo), kTwo);
        Pack(files, std::string(kStick) + "/" + pszName);
        // Reads as code 0, three versions, then each as a length and its text: 02 5632 is "V2" of
        // the package, 01 41 is "A" and 01 42 is "B". The count therefore includes the package's
        // own version.
        EXPECT_EQ("0000" "03" "025632" "0141" "0142", Usb(kStick, pszName));
        auto tree = Tree(PACKAGE_WORK_DIR);
        EXPECT_EQ(0u, tree.count("stale")) << "the work folder was emptied first";
        EXPECT_EQ(1u, tree.count("update.sh"));
        // Two other files come ahead of the sub files in the list, so a.bin is entry 2 and b.bin
        // entry 3.
        EXPECT_EQ(files[2].content, tree["a.bin"]);
        EXPECT_EQ(files[3].content, tree["b.bin"]);
        EXPECT_EQ(0, m_pMaintain->Package().GetNotLoaded());
        EXPECT_STREQ(PACKAGE_WORK_DIR, m_pMaintain->Package().GetDirectory());
    }
    /* a trailing '/' of the stick's folder names the same folder */
    EXPECT_EQ("0000" "03" "025632" "0141" "0142", Usb(std::string(kStick) + "/", "pkg.zip"));
}

TEST_F(UsbUpdateTest, TwelveMebibytesAreTakenOneByteMoreIsNot)
{
    /* a zip stores the noise; its comment brings the archive to the size wanted */
    const size_t uLimit = 12582912;
    // The 8000 bytes kept back leave room for the description, the script, the signing files and
    // zip's own headers.
    const std::vector<SubFile> files = {{8, 176, "big.bin", uLimit - 8000, "N"}};
    std::vector<pkgtest::PackageFile> content = Files(Config("V9", files), files);
    // The sub file is the last entry; its new content keeps the described length, otherwise it
    // would not count as usable.
    content.back().content = Noise(uLimit - 8000);
    Pack(content, std::string(kStick) + "/big.zip");
    struct stat st;
    ASSERT_EQ(0, BRD_Stat("/mnt/usb/sda1/big.zip", &st));
    ASSERT_LE(static_cast<size_t>(st.st_size), uLimit);
    // A zip comment has a 16-bit length, at most 65535 bytes, so the bare archive must already be
    // that close to the larger target.
    ASSERT_GE(static_cast<size_t>(st.st_size) + 65535, uLimit + 1);
    /* zip rewrites the archive with its comment: the comment is sized again until the archive is */
    size_t uComment = 0;
    for (size_t uExtra : {size_t(1), size_t(0)}) {
        SCOPED_TRACE(uExtra);
        for (int iRound = 0; iRound < 3 && static_cast<size_t>(st.st_size) != uLimit + uExtra; ++iRound) {
            // The new comment replaces the old one, so the old length is part of the sum. With a
            // comment of 7501 bytes and an archive one byte over the target, the next comment is
            // 7500 bytes.
            uComment = uComment + uLimit + uExtra - static_cast<size_t>(st.st_size);
            // The shell receives the archive as $0 and the length as $1, which avoids quoting the
            // path; tr turns the zero bytes into printable text, and zip -z reads the comment from
            // its input.
            ASSERT_TRUE(pkgtest::RunTool({"/bin/sh", "-c", "head -c \"$1\" /dev/zero | tr '\\000' x | zip -qz \"$0\"",
                                          HostPath("/mnt/usb/sda1/big.zip"), std::to_string(uComment)}));
            ASSERT_EQ(0, BRD_Stat("/mnt/usb/sda1/big.zip", &st));
        }
        ASSERT_EQ(uLimit + uExtra, static_cast<size_t>(st.st_size));
        Stale();
        if (uExtra == 1) {
            EXPECT_EQ(Result(USB_UPD_ERR_BAD_PACKAGE), Usb(kStick, "big.zip"));
            // Unlike the requests refused with code 19, this one has already emptied the folder
            // when the size is refused.
            EXPECT_TRUE(Tree(PACKAGE_WORK_DIR).empty()) << "emptied, nothing unpacked";
        } else {
            EXPECT_EQ("0000" "02" "025639" "014e", Usb(kStick, "big.zip"));
            EXPECT_EQ(uLimit - 8000, Tree(PACKAGE_WORK_DIR)["big.bin"].size());
        }
    }
}

TEST_F(UsbUpdateTest, DescriptionsWithoutUsableSubFiles)
{
    // Neither can be used: gone.bin is never packed, and short.bin is packed with 4 bytes instead
    // of 9.
    const std::vector<SubFile> missing = {{8, 176, "gone.bin", 3, "A"}, {8, 177, "short.bin", 9, "B"}};
    std::vector<pkgtest::PackageFile> files = Files(Config("V3", missing), {});
    files.push_back({"short.bin", "four"});   /* described with 9 bytes */
    Pack(files, "/mnt/usb/sda1/missing.tar.gz");
    Pack(Files(Config("V4", {}), {}), "/mnt/usb/sda1/none.tar.gz");
    zevtest::WriteBoardFile("/mnt/usb/sda1/pkg.tar", "a tar without gzip");
    {
        SCOPED_TRACE("no description loaded yet: a name that is no archive's has no list");
        Stale();
        // The order of the requests matters: the same bad name gives this code before any
        // description is loaded and another one after missing.tar.gz has been taken.
        EXPECT_EQ(Result(USB_UPD_ERR_NO_LIST), Usb(kStick, "pkg.tar"));
        EXPECT_TRUE(Tree(PACKAGE_WORK_DIR).empty());
    }
    // Still a success: the count is 1 because the package's own version "V3" is offered without
    // any sub file's.
    EXPECT_EQ("0000" "01" "025633", Usb(kStick, "missing.tar.gz")) << "every sub file missing or of another length";
    {
        SCOPED_TRACE("the descriptors of before stay: the load fails");
        EXPECT_EQ(Result(USB_UPD_ERR_NO_PACKAGE), Usb(kStick, "pkg.tar"));
        EXPECT_TRUE(Tree(PACKAGE_WORK_DIR).empty());
        EXPECT_EQ(1, m_pMaintain->Package().GetNotLoaded());
    }
    EXPECT_EQ(Result(USB_UPD_ERR_NO_LIST), Usb(kStick, "none.tar.gz")) << "SubCount=0";
}

TEST_F(UsbUpdateTest, RefusedRequestsLeaveTheWorkFolder)
{
    const std::string config = Config("V2", kTwo);
    Pack(Files(config, kTwo), "/mnt/usb/sda1/pkg.tar.gz");
    // The same signed package outside the stick, so that only its place can be the reason for the
    // refusal.
    Pack(Files(config, kTwo), "/tmp/pkg.tar.gz");
    Pack(Files(config, kTwo), "/mnt/usb/sda1/plain.tar.gz", false);
    // The target is relative, so the link resolves inside the board's folder on the host; an
    // absolute one would point into the host's own tree.
    ASSERT_EQ(0, symlink("sda1", HostPath("/mnt/usb/link").c_str()));
    ASSERT_EQ(0, symlink("pkg.tar.gz", HostPath("/mnt/usb/sda1/link.tar.gz").c_str()));
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/sda1/dir.tar.gz", 0755));
    const std::string kLong(33, 'n');
    // bKept tells whether the request is refused before the work folder is emptied. The unsigned
    // package is the one case that gets past the checks of path and name, so its folder ends up
    // empty. The long path is 14 + 19 = 33 bytes, and the cut request ends inside the name, as
    // folder and name alone take 13 + 10 = 23 bytes.
    const struct {
        const char *pszWhy;
        std::string payload;
        std::string answer;
        bool bKept;
    } cases[] = {
        {"not on a stick", Request("/tmp", "pkg.tar.gz"), Result(19), true},
        {"the stick folder's root", Request("/mnt/usb", "sda1"), Result(19), true},
        {"a link on the way", Request("/mnt/usb/link", "pkg.tar.gz"), Result(19), true},
        {"the archive a link", Request(kStick, "link.tar.gz"), Result(19), true},
        {"'..' on the way", Request("/mnt/usb/sda1/../sda1", "pkg.tar.gz"), Result(19), true},
        {"a name with a folder", Request("/mnt/usb", "sda1/pkg.tar.gz"), Result(19), true},
        {"no such archive", Request(kStick, "none.tar.gz"), Result(19), true},
        {"a folder of an archive's name", Request(kStick, "dir.tar.gz"), Result(19), true},
        {"a 33-byte name", Request(kStick, kLong + ".tar.gz"), Result(19), true},
        {"a 33-byte path", Request("/mnt/usb/sda1/" + std::string(19, 'p'), "pkg.tar.gz"), Result(19), true},
        {"cut short", Request(kStick, "pkg.tar.gz").substr(0, 20), Result(19), true},
        {"empty", "", Result(19), true},
        {"unsigned", Request(kStick, "plain.tar.gz"), Result(1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhy);
        Stale();
        EXPECT_EQ(c.answer, Ask(IVRA_MSG_UPD_USB_START, c.payload));
        if (c.bKept) {
            EXPECT_TRUE(StaleKept());
        } else {
            EXPECT_TRUE(Tree(PACKAGE_WORK_DIR).empty());
        }
    }
    EXPECT_EQ("0000" "03" "025632" "0141" "0142", Usb(kStick, "pkg.tar.gz")) << "the stick's own package is taken";
}

TEST_F(UsbUpdateTest, WhileAnUpdateRunsOrTheUnitWaitsForItsRestartNothingIsTouched)
{
    // A package that would be taken at any other time, so the refusals below come from the update
    // state alone.
    Pack(Files(Config("V2", kTwo), kTwo), "/mnt/usb/sda1/pkg.tar.gz");
    for (u8 u8Object : {MAINTAIN_STATE_DONE, MAINTAIN_STATE_RUNNING}) {
        SCOPED_TRACE(u8Object);
        UnitObjectIn(u8Object);
        ASSERT_EQ(u8Object == MAINTAIN_STATE_RUNNING ? SYS_UPDATE_RUNNING : SYS_UPDATE_UNIT_DONE, UpdateState());
        Stale();
        EXPECT_EQ(Result(USB_UPD_ERR_RUNNING), Usb(kStick, "pkg.tar.gz"));
        EXPECT_TRUE(StaleKept());
    }
}

}  // namespace
