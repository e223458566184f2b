/*
 * The reader of a package's "config.txt": a table of descriptor files, each
 * with the result of its load and what the description then holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "ivra_log.h"
#include "package_description.h"
#include "run_log.h"

namespace {

struct Sub {
    u16 u16EquipTypeId;
    u32 u32FeatureCode;
    u8 u8FileType;
    std::string fileName;
    u32 u32FileLen;
    u16 u16FileCrc;
    std::string version;
};

// The SubPacket number is 1 for every sub file, and a descriptor with two of them still loads.
// Without bFeature the line is left out entirely, and the reader then reports 0xFFFFFFFF as the
// feature code.
std::string SubText(const Sub &s, bool bFeature = true)
{
    std::string out = "SubPacket=1\nEquipTypeID=" + std::to_string(s.u16EquipTypeId) + "\n";
    if (bFeature) {
        out += "FeatureCode=" + std::to_string(s.u32FeatureCode) + "\n";
    }
    out += "FileType=" + std::to_string(s.u8FileType) + "\nFileName=" + s.fileName + "\nFileLen=" +
           std::to_string(s.u32FileLen) + "\nFileCrc=" + std::to_string(s.u16FileCrc) + "\nSubVersion=" + s.version +
           "\n";
    return out;
}

const Sub kApp = {32769, 4294967295u, 180, "app.tar.gz", 1234, 13614, "V1.20"};
// The length of 70000 does not fit into 16 bits, so a reader that cut it would give 4464.
const Sub kRect = {8, 33, 176, "rect.bin", 70000, 515, "R2"};

// The count is a text of its own and is not derived from the sub files that follow, so a row can
// announce 21 files and supply one.
std::string Head(const std::string &count = "2", bool bBigName = true)
{
    return "BEGIN\n<BigPacket>\nType=224\n" + std::string(bBigName ? "BigName=EveryName\n" : "") +
           "BigVersion=EveryVersion\nPatch=11\nSubCount=" + count + "\n<SubPacket>\n";
}

std::string TwoSubs() { return Head() + SubText(kApp) + SubText(kRect) + "END\n"; }

std::string CrLf(std::string text)
{
    // The search continues behind the inserted pair; one character earlier it would meet the same
    // line feed for ever.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
        text.replace(at, 1, "\r\n");
    }
    return text;
}

// Changes the first occurrence only, so "FileName=" texts have to name the file they mean. A text
// that is not found fails the test and comes back unchanged, since otherwise a row would quietly
// test the good descriptor.
std::string Replace(std::string text, const std::string &what, const std::string &with)
{
    const size_t at = text.find(what);
    EXPECT_NE(std::string::npos, at) << what;
    return (at == std::string::npos) ? text : text.replace(at, what.size(), with);
}

// Copies the descriptors in list order, so a test can index them and the copies do not depend on
// the list.
std::vector<SubFileDescriptor> Files(const CPackageDescription &pkg)
{
    std::vector<SubFileDescriptor> out;
    pkg.SubFiles().ForEach([&out](SubFileDescriptor *p) { out.push_back(*p); });
    return out;
}

class PackageDescriptionTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        // Load writes config.txt into this folder, so it has to exist before the first call.
        ASSERT_EQ(0, BRD_MkdirAll(PACKAGE_WORK_DIR, 0755));
    }
    u16 Load(const std::string &content)
    {
        // The literal path has to agree with PACKAGE_WORK_DIR and PACKAGE_CONFIG_NAME, from which
        // the next line reads.
        zevtest::WriteBoardFile("/tmp/update/config.txt", content);
        return m_pkg.Load(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME);
    }
    CPackageDescription m_pkg;
};

TEST_F(PackageDescriptionTest, DescriptorOfTwoFilesWithLfOrCrLf)
{
    // gtest makes a new fixture for each test, so the description has not been loaded yet here.
    EXPECT_EQ(1, m_pkg.GetNotLoaded());
    // The second round loads into the same object: the list must again hold 2 files and not 4, and
    // no carriage return may remain in a value, as the version length of 5 for "V1.20" shows.
    for (const std::string &text : {TwoSubs(), CrLf(TwoSubs())}) {
        ASSERT_EQ(0, Load(text));
        EXPECT_EQ(0, m_pkg.GetNotLoaded());
        EXPECT_EQ(224, m_pkg.GetPackageType());
        EXPECT_EQ(2, m_pkg.GetSubCount());
        EXPECT_STREQ("EveryName", m_pkg.GetBigName());
        EXPECT_STREQ("EveryVersion", m_pkg.GetBigVersion());
        EXPECT_STREQ("11", m_pkg.GetPatch());
        const std::vector<SubFileDescriptor> files = Files(m_pkg);
        ASSERT_EQ(2u, files.size());
        const SubFileDescriptor &a = files[0];
        EXPECT_EQ(32769, a.u16EquipTypeId);
        EXPECT_EQ(0xFFFFFFFFu, a.u32FeatureCode);
        EXPECT_EQ(180, a.u8FileType);
        EXPECT_STREQ("app.tar.gz", a.acFileName);
        EXPECT_EQ(1234u, a.u32FileLen);
        EXPECT_EQ(13614, a.u16FileCrc);
        EXPECT_STREQ("V1.20", a.acVersion);
        EXPECT_EQ(5, a.u8VersionLen);
        EXPECT_STREQ("/tmp/update", a.acDirectory);
        EXPECT_STREQ("/tmp/update/app.tar.gz", a.acPath);
        EXPECT_EQ(0u, a.u32DoneLen);
        EXPECT_EQ(4u, a.u32TransferState);
        const SubFileDescriptor &b = files[1];
        EXPECT_EQ(8, b.u16EquipTypeId);
        EXPECT_EQ(33u, b.u32FeatureCode);
        EXPECT_EQ(176, b.u8FileType);
        EXPECT_STREQ("rect.bin", b.acFileName);
        EXPECT_EQ(70000u, b.u32FileLen);
        EXPECT_STREQ("R2", b.acVersion);
    }
}

/* One row: a descriptor file, the load's result and what the description holds afterwards. */
struct Row {
    const char *pszName;
    std::string text;
    u16 u16Result;
    // Not always 0 after a failed load: sub files read before the faulty one stay in the list.
    // With a bad name in the second file the result is 1 and one descriptor remains.
    size_t uFiles;            /* descriptors in the list afterwards */
    // Set even where the load fails later on, because Type= is read ahead of the sub files.
    u8 u8PackageType;
    std::string bigName;
    // This and the following fields are not looked at when the list is empty.
    std::string firstName;    /* file name of the first descriptor (when there is one) */
    u32 u32FirstFeature;
    u32 u32FirstLen;
    u16 u16FirstCrc;
    std::string firstVersion;
};

TEST_F(PackageDescriptionTest, TableOfDescriptorFiles)
{
    const std::string longName(40, 'n');
    // Lines are read in pieces of 99 characters. Behind 99 x the key starts the next piece and is
    // found; behind 95 x it is split into "Patc" and "h=7" and the load fails.
    const std::string longLine(99, 'x');
    // Numbers are cut to the width of their field: type 480 becomes 480 - 256 = 224 and checksum
    // 70001 becomes 70001 - 65536 = 4465. A key is found anywhere in a line and its value runs to
    // the line's end, hence "V1.20 final". For the same reason "Type=" is also found inside
    // "FileType=180" when the package's own line is gone.
    const std::vector<Row> rows = {
        {"sub count 21", Head("21") + SubText(kApp) + "END\n", 1, 0, 224, "EveryName", "", 0, 0, 0, ""},
        {"sub count 0", Head("0") + "END\n", 0, 0, 224, "EveryName", "", 0, 0, 0, ""},
        {"no feature codes", Head() + SubText(kApp, false) + SubText(kRect, false), 0, 2, 224, "EveryName",
         "app.tar.gz", 0xFFFFFFFFu, 1234, 13614, "V1.20"},
        {"no big name", Head("2", false) + SubText(kApp) + SubText(kRect), 0, 2, 224, "", "app.tar.gz",
         0xFFFFFFFFu, 1234, 13614, "V1.20"},
        {"a name of 40 characters is cut to 32",
         Head("1") + SubText({8, 33, 176, longName, 9, 1, "R2"}), 0, 1, 224, "EveryName", longName.substr(0, 32), 33,
         9, 1, "R2"},
        {"a version of 40 characters is cut to 32",
         Head("1") + SubText({8, 33, 176, "r.bin", 9, 1, std::string(40, 'v')}), 0, 1, 224, "EveryName", "r.bin", 33,
         9, 1, std::string(32, 'v')},
        {"numbers cut to their width, text is 0",
         Replace(Replace(Head("1"), "Type=224", "Type=480") + SubText({8, 33, 176, "r.bin", 9, 1, "R2"}),
                 "FileCrc=1", "FileCrc=70001"),
         0, 1, 224, "EveryName", "r.bin", 33, 9, 4465, "R2"},
        {"a number that is no number",
         Replace(Head("1") + SubText({8, 33, 176, "r.bin", 9, 1, "R2"}), "FileLen=9", "FileLen=abc"), 0, 1, 224,
         "EveryName", "r.bin", 33, 0, 1, "R2"},
        {"keys out of order",
         Replace(Head("1") + SubText(kApp), "FileName=app.tar.gz\nFileLen=1234\n", "FileLen=1234\nFileName=app.tar.gz\n"),
         1, 0, 224, "EveryName", "", 0, 0, 0, ""},
        {"a key in mid-line",
         Replace(Head("1") + SubText(kApp), "SubVersion=V1.20", "comment: SubVersion=V1.20 final"), 0, 1, 224,
         "EveryName", "app.tar.gz", 0xFFFFFFFFu, 1234, 13614, "V1.20 final"},
        {"no Type= takes the first FileType=", Replace(TwoSubs(), "Type=224\n", ""), 1, 0, 180, "", "", 0, 0, 0, ""},
        {"a key beyond 99 characters of its line is the next piece",
         Replace(TwoSubs(), "Patch=11", longLine + "Patch=7"), 0, 2, 224, "EveryName", "app.tar.gz", 0xFFFFFFFFu,
         1234, 13614, "V1.20"},
        {"a key across the 99th character is not found",
         Replace(TwoSubs(), "Patch=11", longLine.substr(0, 95) + "Patch=7"), 1, 0, 224, "EveryName", "", 0, 0, 0, ""},
        {"a parent directory", Replace(TwoSubs(), "FileName=rect.bin", "FileName=../x"), 1, 1, 224, "EveryName",
         "app.tar.gz", 0xFFFFFFFFu, 1234, 13614, "V1.20"},
        {"a name with a folder", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName=a/b"), 1, 0, 224, "EveryName",
         "", 0, 0, 0, ""},
        {"a dot", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName=."), 1, 0, 224, "EveryName", "", 0, 0, 0, ""},
        {"two dots", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName=.."), 1, 0, 224, "EveryName", "", 0, 0, 0,
         ""},
        {"a control character", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName=a\tb"), 1, 0, 224,
         "EveryName", "", 0, 0, 0, ""},
        {"an empty name", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName="), 1, 0, 224, "EveryName", "", 0, 0,
         0, ""},
        {"a dotted plain name", Replace(TwoSubs(), "FileName=app.tar.gz", "FileName=..app"), 0, 2, 224, "EveryName",
         "..app", 0xFFFFFFFFu, 1234, 13614, "V1.20"},
        {"a missing required key", Replace(TwoSubs(), "FileCrc=515\n", ""), 1, 1, 224, "EveryName", "app.tar.gz",
         0xFFFFFFFFu, 1234, 13614, "V1.20"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        // With two files already in the list, a row that expects none also proves that the load
        // emptied it.
        ASSERT_EQ(0, Load(TwoSubs())) << "a loaded description first";
        EXPECT_EQ(row.u16Result, Load(row.text));
        EXPECT_EQ(0, m_pkg.GetNotLoaded()) << "loaded before; a failed load keeps that";
        EXPECT_EQ(row.u8PackageType, m_pkg.GetPackageType());
        EXPECT_EQ(row.bigName, m_pkg.GetBigName());
        const std::vector<SubFileDescriptor> files = Files(m_pkg);
        // An ASSERT, because the lines below index the first element.
        ASSERT_EQ(row.uFiles, files.size());
        if (files.empty()) {
            continue;
        }
        EXPECT_EQ(row.firstName, files[0].acFileName);
        EXPECT_EQ(row.u32FirstFeature, files[0].u32FeatureCode);
        EXPECT_EQ(row.u32FirstLen, files[0].u32FileLen);
        EXPECT_EQ(row.u16FirstCrc, files[0].u16FileCrc);
        EXPECT_EQ(row.firstVersion, files[0].acVersion);
        // The stored length is that of the cut text: 32 for a version of 40 characters.
        EXPECT_EQ(row.firstVersion.size(), files[0].u8VersionLen);
    }
}

/* A file that cannot be opened or that is too long for the search positions changes nothing. */
TEST_F(PackageDescriptionTest, RefusedFilesLeaveTheDescriptionAsItWas)
{
    ASSERT_EQ(0, Load(TwoSubs()));
    std::string big = TwoSubs();
    // Fills the text up to 65536 bytes, one more than a 16-bit position can count. The filler
    // follows the END line and contains no key, so size is the only thing wrong with it.
    big += std::string(65536 - big.size(), '#');
    EXPECT_EQ(1, Load(big));
    // Unlike a descriptor with a faulty entry, a file refused for its size does not empty the list
    // first.
    EXPECT_EQ(2u, Files(m_pkg).size());
    EXPECT_STREQ("EveryVersion", m_pkg.GetBigVersion());
    big.pop_back();
    EXPECT_EQ(0, Load(big)) << "65,535 bytes still load";
    EXPECT_EQ(1, m_pkg.Load("/tmp/update", "missing.txt"));
    EXPECT_EQ(2u, Files(m_pkg).size());
    EXPECT_EQ(0, m_pkg.GetNotLoaded());
}

TEST_F(PackageDescriptionTest, FindByTypeAndVersion)
{
    ASSERT_EQ(0, Load(TwoSubs()));
    const SubFileDescriptor *p = m_pkg.FindByTypeAndVersion(176, "R2");
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("rect.bin", p->acFileName);
    // Type 176 belongs to one file and V1.20 to the other; both must match in the same descriptor,
    // otherwise the result is null.
    EXPECT_EQ(nullptr, m_pkg.FindByTypeAndVersion(176, "V1.20"));
    // "V1.2" is only the beginning of "V1.20", so the versions have to be compared over their
    // whole length.
    EXPECT_EQ(nullptr, m_pkg.FindByTypeAndVersion(180, "V1.2"));
}

}  // namespace
