/* Archives, copies and fresh folders on a board root. */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "board.h"
#include "board_fixture.h"
#include "ivra_archive.h"

namespace {

// The tests write and pack through board paths, while the helpers that inspect an archive turn its
// path into a host path first, because libarchive and tar are handed file names directly. Members
// compares names without order, TarList keeps the order, and Bzip2Filter tells the compression.
class ArchiveTest : public zevtest::BoardTest {};

/* Member names and contents of a board archive. */
std::set<std::string> Members(const std::string &boardPath, std::string *pContentOfA = nullptr)
{
    // A set drops order and repeated names, so a test about either needs TarList.
    std::set<std::string> names;
    struct archive *pArchive = archive_read_new();
    // Both filters are enabled, so gzip and bzip2 archives read alike and a match says nothing
    // about which compression was used.
    archive_read_support_filter_gzip(pArchive);
    archive_read_support_filter_bzip2(pArchive);
    archive_read_support_format_tar(pArchive);
    // An archive that does not open gives an empty set, which then fails the caller's comparison
    // with the expected names.
    if (archive_read_open_filename(pArchive, zevtest::HostPath(boardPath).c_str(), 4096) != ARCHIVE_OK) {
        archive_read_free(pArchive);
        return names;
    }
    struct archive_entry *pEntry = nullptr;
    while (archive_read_next_header(pArchive, &pEntry) == ARCHIVE_OK) {
        std::string name = archive_entry_pathname(pEntry);
        names.insert(name);
        // Matches a member whose path ends in "/a", such as "tmp/pack/a"; a bare "a" without a
        // folder does not match. At most the first 256 bytes are kept.
        if (pContentOfA != nullptr && name.size() >= 2 && name.compare(name.size() - 2, 2, "/a") == 0) {
            char buf[256];
            la_ssize_t len = archive_read_data(pArchive, buf, sizeof(buf));
            pContentOfA->assign(buf, len > 0 ? static_cast<size_t>(len) : 0);
        }
    }
    archive_read_free(pArchive);
    return names;
}

TEST_F(ArchiveTest, FolderIsPackedAsTarNamesItWithoutTheArchiveItself)
{
    ASSERT_EQ(0, BRD_Mkdir("/tmp/pack", 0700));
    zevtest::WriteBoardFile("/tmp/pack/a", "first file");
    zevtest::WriteBoardFile("/tmp/pack/b.log", "second");
    ASSERT_EQ(0, BRD_Mkdir("/tmp/pack/sub", 0700));   /* folders are not members */
    // The archive is placed in the folder being packed, yet the expected set below has no
    // "tmp/pack/out.tar.gz".
    ASSERT_EQ(0u, IVRA_ArchiveFolder("/tmp/pack/out.tar.gz", "/tmp/pack"));
    std::string content;
    // The entry with the trailing slash is the folder itself, and "sub" is absent because
    // ListFiles takes regular files alone.
    EXPECT_EQ((std::set<std::string>{"tmp/pack/", "tmp/pack/a", "tmp/pack/b.log"}),
              Members("/tmp/pack/out.tar.gz", &content));
    EXPECT_EQ("first file", content);
}

/* The member names as GNU tar lists them, in order. */
std::vector<std::string> TarList(const std::string &boardPath)
{
    std::vector<std::string> names;
    // Error output is dropped, so an unreadable archive shows up as missing names in the
    // comparison.
    const std::string command = "tar -tzf '" + zevtest::HostPath(boardPath) + "' 2>/dev/null";
    FILE *pPipe = popen(command.c_str(), "r");
    if (pPipe == nullptr) {
        return names;
    }
    char acLine[256];
    while (fgets(acLine, sizeof(acLine), pPipe) != nullptr) {
        std::string line(acLine);
        // fgets keeps the line end, which would make each name differ from the expected one.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        names.push_back(line);
    }
    (void)pclose(pPipe);
    return names;
}

TEST_F(ArchiveTest, NamedFilesArePackedInTheirOrderAndWhatIsNoPlainFileOfTheFolderIsLeftOut)
{
    ASSERT_EQ(0, BRD_Mkdir("/tmp/update", 0700));
    zevtest::WriteBoardFile("/tmp/update/config.txt", "description");
    zevtest::WriteBoardFile("/tmp/update/update.sh", "script");
    zevtest::WriteBoardFile("/tmp/update/b.bin", "second file");
    zevtest::WriteBoardFile("/tmp/update/a", "first file");
    zevtest::WriteBoardFile("/tmp/outside", "not of the folder");
    ASSERT_EQ(0, BRD_Mkdir("/tmp/update/sub", 0700));
    // "b.bin" stands before "a" so that a sorted result would differ from the given order. The
    // three names that cannot be packed lie between good ones, which shows that packing goes on
    // after them.
    const char *const apszNames[] = {"config.txt", "update.sh", "bsp_update.sh", "b.bin", "../outside", "sub", "a"};
    u32 u32Missing = 0;
    ASSERT_EQ(0u, IVRA_ArchiveNamedFiles("/tmp/update/x.tar.gz", "/tmp/update", apszNames, 7, &u32Missing));
    EXPECT_EQ(3u, u32Missing) << "the missing script, a path out of the folder and a folder";
    EXPECT_EQ((std::vector<std::string>{"config.txt", "update.sh", "b.bin", "a"}), TarList("/tmp/update/x.tar.gz"));
    // The archive's folder does not exist, so the open fails before a name is looked at.
    EXPECT_EQ(1u, IVRA_ArchiveNamedFiles("/tmp/none/x.tar.gz", "/tmp/update", apszNames, 7, &u32Missing))
        << "no place for the archive";
}

TEST_F(ArchiveTest, MissingFolderFailsAndLeavesNoArchive)
{
    // The listing fails before the archive is opened, so no file is created at its path.
    EXPECT_EQ(1u, IVRA_ArchiveFolder("/tmp/x.tar.gz", "/tmp/none"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/x.tar.gz"));
    /* an archive whose folder does not exist cannot be written either */
    ASSERT_EQ(0, BRD_Mkdir("/tmp/pack", 0700));
    EXPECT_EQ(1u, IVRA_ArchiveFolder("/tmp/nolog/x.tar.gz", "/tmp/pack"));
}

/* Read as bzip2 only: a gzip stream with a bzip2 name would not pass. */
std::string Bzip2Filter(const std::string &boardPath)
{
    struct archive *pArchive = archive_read_new();
    archive_read_support_filter_bzip2(pArchive);
    archive_read_support_format_tar(pArchive);
    std::string filter;
    struct archive_entry *pEntry = nullptr;
    if (archive_read_open_filename(pArchive, zevtest::HostPath(boardPath).c_str(), 4096) == ARCHIVE_OK &&
        archive_read_next_header(pArchive, &pEntry) == ARCHIVE_OK) {
        // Filter 0 of this archive is the bzip2 one. The string stays empty when the open or the
        // first header fails, so the caller's comparison fails too.
        filter = archive_filter_name(pArchive, 0);
    }
    archive_read_free(pArchive);
    return filter;
}

TEST_F(ArchiveTest, OneFileIsPackedAsBzip2TarUnderItsPathWithoutTheLeadingSlash)
{
    const std::string text = "2030-06-01 run log line\n";
    zevtest::WriteBoardFile("/tmp/ms_limit_run_log.log", text);
    // The old content checks the truncation, as leftover bytes would follow a shorter new archive.
    // The name ends in .tar.gz although the content is bzip2: the function called decides the
    // compression, not the name.
    zevtest::WriteBoardFile("/tmp/out.tar.gz", "an old archive that is longer than the new one");
    ASSERT_EQ(0u, IVRA_ArchiveFileBzip2("/tmp/out.tar.gz", "/tmp/ms_limit_run_log.log"));
    std::string content;
    EXPECT_EQ((std::set<std::string>{"tmp/ms_limit_run_log.log"}), Members("/tmp/out.tar.gz"));
    EXPECT_EQ("bzip2", Bzip2Filter("/tmp/out.tar.gz"));
    /* the whole file went in */
    struct archive *pArchive = archive_read_new();
    archive_read_support_filter_bzip2(pArchive);
    archive_read_support_format_tar(pArchive);
    ASSERT_EQ(ARCHIVE_OK, archive_read_open_filename(pArchive, zevtest::HostPath("/tmp/out.tar.gz").c_str(), 4096));
    struct archive_entry *pEntry = nullptr;
    ASSERT_EQ(ARCHIVE_OK, archive_read_next_header(pArchive, &pEntry));
    // Larger than the text, so extra bytes in the member would show up in the comparison.
    char buf[256];
    la_ssize_t len = archive_read_data(pArchive, buf, sizeof(buf));
    content.assign(buf, len > 0 ? static_cast<size_t>(len) : 0);
    archive_read_free(pArchive);
    EXPECT_EQ(text, content);
}

TEST_F(ArchiveTest, AMissingFileToPackLeavesNoArchive)
{
    zevtest::WriteBoardFile("/tmp/out.tar.gz", "old");
    // The source is missed only after the old archive was opened and truncated, so the file must
    // be gone afterwards and not left empty.
    EXPECT_EQ(1u, IVRA_ArchiveFileBzip2("/tmp/out.tar.gz", "/tmp/missing.log"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/out.tar.gz"));
    // A path without a leading '/' is refused before the archive is opened.
    EXPECT_EQ(1u, IVRA_ArchiveFileBzip2("/tmp/out.tar.gz", "relative.log"));
}

TEST_F(ArchiveTest, CopyReplacesAndRefusesWhatIsNoFile)
{
    ASSERT_EQ(0, BRD_Mkdir("/tmp/to", 0700));
    zevtest::WriteBoardFile("/mnt/log/x.ivra", "new");
    // Longer than the new content, so a copy that overwrote in place without truncating would
    // leave a tail behind "new".
    zevtest::WriteBoardFile("/tmp/to/x.ivra", "old and longer");
    EXPECT_EQ(0u, IVRA_CopyFileToFolder("/mnt/log/x.ivra", "/tmp/to"));
    EXPECT_EQ("new", zevtest::ReadBoardFile("/tmp/to/x.ivra"));
    EXPECT_EQ(1u, IVRA_CopyFileToFolder("/mnt/log/missing", "/tmp/to"));
    // A folder can be opened for reading, so it is the regular file test after the open that
    // refuses it.
    EXPECT_EQ(1u, IVRA_CopyFileToFolder("/mnt/log", "/tmp/to"));
    // Here the source is good and creating the target fails, because its folder is missing.
    EXPECT_EQ(1u, IVRA_CopyFileToFolder("/mnt/log/x.ivra", "/tmp/none"));
}

TEST_F(ArchiveTest, FreshFolderReplacesWhatHadTheName)
{
    // A nested folder with a file in it makes the removal recurse before the folder can be made
    // again.
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/work/deep", 0755));
    zevtest::WriteBoardFile("/tmp/work/deep/f", "x");
    /* a link planted under the name is removed, not followed */
    ASSERT_EQ(0, BRD_Mkdir("/tmp/keep", 0755));
    zevtest::WriteBoardFile("/tmp/keep/f", "kept");
    // The link holds a host path as its target, so it really leads to the kept folder when
    // followed on the host.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/tmp/keep").c_str(), zevtest::HostPath("/tmp/link").c_str()));
    ASSERT_EQ(0u, IVRA_MakeFreshFolder("/tmp/work"));
    ASSERT_EQ(0u, IVRA_MakeFreshFolder("/tmp/link"));
    struct stat st;
    ASSERT_EQ(0, BRD_Lstat("/tmp/work", &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/work/deep"));
    // Lstat does not follow links, so a link still standing under the name would fail the folder
    // test below.
    ASSERT_EQ(0, BRD_Lstat("/tmp/link", &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Had the removal followed the link, this file would have been deleted with the rest of the
    // folder.
    EXPECT_EQ("kept", zevtest::ReadBoardFile("/tmp/keep/f"));
}

TEST(ArchiveName, OnlyPlainFileNamesPass)
{
    struct Case {
        const char *pszName;
        u16 u16Valid;
    };
    // The refused names cover the empty one, path separators, the two forbidden first characters,
    // and shell characters, a space and a line break inside a name.
    const Case kCases[] = {
        {"fault.tar.gz",                 1},
        {"ivra_fault_20240101-1.tgz",    1},
        {"",                             0},
        {"../etc/passwd",                0},
        {"a/b.tar.gz",                   0},
        {".hidden",                      0},
        {"-rf",                          0},
        {"x;reboot",                     0},
        {"x$(reboot)",                   0},
        {"x`id`",                        0},
        {"a b",                          0},
        {"x\nreboot",                    0},
        {"x|y",                          0},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.u16Valid, IVRA_ArchiveNameValid(c.pszName)) << c.pszName;
    }
    // The limit itself passes with 100 characters, and one more is refused.
    EXPECT_EQ(1u, IVRA_ArchiveNameValid(std::string(IVRA_ARCHIVE_NAME_MAX, 'a').c_str()));
    EXPECT_EQ(0u, IVRA_ArchiveNameValid(std::string(IVRA_ARCHIVE_NAME_MAX + 1, 'a').c_str()));
    EXPECT_EQ(0u, IVRA_ArchiveNameValid(nullptr));
}

}  // namespace
