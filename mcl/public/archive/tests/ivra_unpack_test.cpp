/*
 * The checked unpacker: archives written member by member (libarchive's
 * writer, so any name and kind can be put in), each unpacked into a fresh
 * board folder; a refused one must write nothing outside that folder.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <sys/stat.h>

#include "board.h"
#include "board_fixture.h"
#include "ivra_archive.h"
#include "ivra_unpack.h"

namespace {

using zevtest::HostPath;

// One archive member as the tests describe it. The type decides how content is read, except that
// bHard makes it a link target even for AE_IFREG. A nonzero u64Zeros replaces content, so a file
// of many mebibytes needs no string of that length.
struct Member {
    std::string name;
    mode_t type;          /* AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFIFO */
    std::string content;  /* a file's bytes, a link's target */
    bool bHard = false;
    u64 u64Zeros = 0;     /* a file of that many zero bytes instead */
    mode_t perm = 0644;
};

/* Writes the members as a gzip tar or a zip archive at the board path. */
void WriteArchive(const std::string &boardPath, u8 u8Kind, const std::vector<Member> &members)
{
    struct archive *pArchive = archive_write_new();
    if (u8Kind == IVRA_UNPACK_TAR_GZ) {
        archive_write_add_filter_gzip(pArchive);
        // Plain tar headers with pax extensions added where a field does not fit, so a name of 256
        // characters still reaches the unpacker whole.
        archive_write_set_format_pax_restricted(pArchive);
    } else {
        archive_write_set_format_zip(pArchive);
    }
    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_EQ(ARCHIVE_OK, archive_write_open_filename(pArchive, HostPath(boardPath).c_str()));
    // One block of 1 MiB is written again and again, so the size of a zero-filled member costs no
    // memory.
    const std::vector<char> zeros(1 << 20, '\0');
    for (const Member &m : members) {
        struct archive_entry *pEntry = archive_entry_new();
        archive_entry_set_pathname(pEntry, m.name.c_str());
        archive_entry_set_filetype(pEntry, m.type);
        archive_entry_set_perm(pEntry, m.perm);
        // Tested before the type, because a hard link is listed as AE_IFREG too. It gets a target
        // but no size, and the data step below passes it over.
        if (m.bHard) {
            archive_entry_set_hardlink(pEntry, m.content.c_str());
        } else if (m.type == AE_IFLNK) {
            archive_entry_set_symlink(pEntry, m.content.c_str());
        } else if (m.type == AE_IFREG) {
            // The size goes into the header, so it has to be set before archive_write_header, and
            // the data written later has to match it.
            archive_entry_set_size(pEntry, m.u64Zeros != 0 ? static_cast<la_int64_t>(m.u64Zeros)
                                                           : static_cast<la_int64_t>(m.content.size()));
        }
        ASSERT_EQ(ARCHIVE_OK, archive_write_header(pArchive, pEntry)) << m.name;
        if (m.type == AE_IFREG && !m.bHard) {
            if (m.u64Zeros != 0) {
                // Whole blocks first, then the rest: 64 MiB and one byte takes 64 writes of 1 MiB
                // and a last one of a single byte.
                for (u64 u64Left = m.u64Zeros; u64Left > 0;) {
                    const size_t uLen = u64Left < zeros.size() ? static_cast<size_t>(u64Left) : zeros.size();
                    archive_write_data(pArchive, zeros.data(), uLen);
                    u64Left -= uLen;
                }
            } else {
                archive_write_data(pArchive, m.content.data(), m.content.size());
            }
        }
        archive_entry_free(pEntry);
    }
    archive_write_close(pArchive);
    archive_write_free(pArchive);
}

// Collects what lies below root into out, calling itself for each folder. Keys are paths relative
// to root with a leading slash, such as "/sub/x.bin". Entries are added to what out already holds,
// so a caller wanting a fresh picture passes an empty map. A folder that cannot be opened adds
// nothing below itself.
void Tree(const std::string &root, const std::string &rel, std::map<std::string, std::string> &out)
{
    DIR *pDir = opendir((root + rel).c_str());
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        const std::string name = pEnt->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = rel + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is recorded as "<other>" and the walk
        // never leaves root through it.
        lstat((root + path).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            // The permission bits are printed in decimal: 0700 reads as 448 and 0600 as 384.
            out[path] = "<dir " + std::to_string(st.st_mode & 0777) + ">";
            Tree(root, path, out);
        } else if (S_ISREG(st.st_mode)) {
            out[path] = zevtest::ReadBoardFile("/tmp/u" + path) + "<" + std::to_string(st.st_mode & 0777) + ">";
        } else {
            out[path] = "<other>";
        }
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
}

class UnpackTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the board's /tmp, which must exist before
        // WriteArchive opens /tmp/a.
        BoardTest::SetUp();
        BRD_MkdirAll("/tmp", 0755);
    }
    /* 0 or 1, and what the folder holds afterwards; the check without writing must say the same
     * before the unpack and leave the board as it was. */
    u16 Unpack(u8 u8Kind, const std::vector<Member> &members, std::map<std::string, std::string> &tree)
    {
        WriteArchive("/tmp/a", u8Kind, members);
        EXPECT_EQ(0u, IVRA_MakeFreshFolder("/tmp/u"));
        // Taken after the archive and the empty folder are made, so "/a" and "/u" count as already
        // there and only later additions stand out.
        std::map<std::string, std::string> before;
        Tree(HostPath("/tmp"), "", before);
        const u16 u16Check = IVRA_UnpackCheck("/tmp/a", u8Kind, IVRA_UNPACK_BYTES_MAX);
        std::map<std::string, std::string> checked;
        Tree(HostPath("/tmp"), "", checked);
        EXPECT_EQ(before, checked) << "the check wrote something";
        const u16 u16Ret = IVRA_UnpackChecked("/tmp/a", u8Kind, "/tmp/u");
        EXPECT_EQ(u16Ret, u16Check) << "the check and the unpack disagree";
        // Emptied here so that a test can pass the same map to several calls and see only the last
        // unpack.
        tree.clear();
        Tree(HostPath("/tmp/u"), "", tree);
        std::map<std::string, std::string> tmp;
        Tree(HostPath("/tmp"), "", tmp);
        for (const auto &entry : tmp) {
            // The slash after "/u" matters: a new "/u/x" is accepted, while a new "/x" or a
            // sibling such as "/ux" fails.
            EXPECT_TRUE(before.count(entry.first) != 0 || entry.first.compare(0, 3, "/u/") == 0)
                << "written outside the folder: " << entry.first;
        }
        return u16Ret;
    }
};

const u8 kKinds[] = {IVRA_UNPACK_TAR_GZ, IVRA_UNPACK_ZIP};

TEST_F(UnpackTest, FilesAndFoldersWithCleanNames)
{
    for (u8 u8Kind : kKinds) {
        SCOPED_TRACE(u8Kind);
        std::map<std::string, std::string> tree;
        ASSERT_EQ(0u, Unpack(u8Kind,
                             {{"./", AE_IFDIR, ""},
                              {"./config.txt", AE_IFREG, "c"},
                              {"./update.sh", AE_IFREG, "#!/bin/sh\n", false, 0, 0755},
                              {"sub/", AE_IFDIR, ""},
                              {"sub/x.bin", AE_IFREG, "x"},
                              {"deep/er/y.bin", AE_IFREG, "y"}},   /* folders without entries of their own */
                             tree));
        // The archive's modes are not taken over: 0644 becomes 0600 (384), the script's 0755
        // becomes 0700 (448), and folders get 0700, with or without an entry of their own. The
        // leading "./" is dropped from names, and the "./" member itself leaves no entry.
        const std::map<std::string, std::string> expected = {
            {"/config.txt", "c<384>"},       {"/update.sh", "#!/bin/sh\n<448>"}, {"/sub", "<dir 448>"},
            {"/sub/x.bin", "x<384>"},        {"/deep", "<dir 448>"},             {"/deep/er", "<dir 448>"},
            {"/deep/er/y.bin", "y<384>"},
        };
        // Whole maps are compared, so an unexpected extra entry fails just as a missing one does.
        EXPECT_EQ(expected, tree);
    }
}

TEST_F(UnpackTest, RefusedMembers)
{
    struct Case {
        const char *pszName;
        std::vector<Member> members;
        bool bZip;   /* also as a zip */
    };
    std::vector<Member> many;
    // One member more than the 256 that LimitsThemselvesPass expects to be accepted.
    for (unsigned i = 0; i < 257; ++i) {
        many.push_back({"m" + std::to_string(i), AE_IFREG, "m"});
    }
    // Each row is meant to break one rule. "a/../../x" climbs from a to the board folder and on to
    // its parent, which would give /tmp/x. A "." inside a name is refused although a leading "./"
    // is accepted elsewhere. In the last row 32 MiB and 32 MiB plus one byte each stay below 64
    // MiB, so only their sum can cause the refusal.
    const std::vector<Case> cases = {
        {"parent", {{"../x", AE_IFREG, "x"}}, true},
        {"parent inside", {{"a/../../x", AE_IFREG, "x"}}, true},
        {"parent after ./", {{"./../x", AE_IFREG, "x"}}, true},
        {"absolute", {{"/tmp/x", AE_IFREG, "x"}}, true},
        {"dot inside", {{"a/./x", AE_IFREG, "x"}}, true},
        {"empty part", {{"a//x", AE_IFREG, "x"}}, true},
        {"empty name", {{"", AE_IFREG, "x"}}, false},
        {"control character", {{"a\nb", AE_IFREG, "x"}}, true},
        {"name of 256 characters", {{std::string(256, 'n'), AE_IFREG, "x"}}, true},
        {"symbolic link", {{"l", AE_IFLNK, "/etc/passwd"}}, true},
        {"link, then a file through it", {{"d", AE_IFLNK, "/tmp"}, {"d/x", AE_IFREG, "x"}}, false},
        {"hard link", {{"a", AE_IFREG, "a"}, {"h", AE_IFREG, "a", true}}, false},
        {"device", {{"null", AE_IFCHR, ""}}, false},
        {"FIFO", {{"f", AE_IFIFO, ""}}, false},
        {"a file twice", {{"a", AE_IFREG, "a"}, {"a", AE_IFREG, "b"}}, true},
        {"a file over a folder", {{"a/", AE_IFDIR, ""}, {"a", AE_IFREG, "b"}}, true},
        {"257 members", many, true},
        {"64 MiB and one byte", {{"z", AE_IFREG, "", false, (64ull << 20) + 1}}, true},
        {"two files over 64 MiB", {{"y", AE_IFREG, "", false, 32ull << 20}, {"z", AE_IFREG, "", false, (32ull << 20) + 1}},
         true},
    };
    for (const Case &c : cases) {
        for (u8 u8Kind : kKinds) {
            if (u8Kind == IVRA_UNPACK_ZIP && !c.bZip) {
                continue;
            }
            SCOPED_TRACE(std::string(c.pszName) + (u8Kind == IVRA_UNPACK_ZIP ? " (zip)" : " (tar.gz)"));
            std::map<std::string, std::string> tree;
            // Unpack also requires IVRA_UnpackCheck to give the same result, so both functions
            // have to refuse the case.
            EXPECT_EQ(1u, Unpack(u8Kind, c.members, tree));
            // These are the places the escaping names would reach: "../x" and "/tmp/x" both lead
            // to /tmp/x. They are looked up directly, besides the comparison of /tmp inside
            // Unpack.
            EXPECT_FALSE(zevtest::BoardFileExists("/x"));
            EXPECT_FALSE(zevtest::BoardFileExists("/tmp/x"));
        }
    }
}

TEST_F(UnpackTest, LimitsThemselvesPass)
{
    std::vector<Member> many;
    // Exactly 256 members, each with its own name, since a repeated file name is refused. The tree
    // must then hold 256 entries.
    for (unsigned i = 0; i < 256; ++i) {
        many.push_back({"m" + std::to_string(i), AE_IFREG, "m"});
    }
    std::map<std::string, std::string> tree;
    EXPECT_EQ(0u, Unpack(IVRA_UNPACK_TAR_GZ, many, tree));
    EXPECT_EQ(256u, tree.size());
    // Exactly 64 MiB, 67108864 bytes, is still accepted; the refused case is one byte longer.
    EXPECT_EQ(0u, Unpack(IVRA_UNPACK_TAR_GZ, {{"z", AE_IFREG, "", false, 64ull << 20}}, tree));
    // A name of 255 characters is the longest one tried that passes; 256 is refused above.
    EXPECT_EQ(0u, Unpack(IVRA_UNPACK_ZIP, {{std::string(255, 'n'), AE_IFREG, "x"}}, tree));
}

/* The caller's byte budget: a package of 16 MiB passes a 16-MiB check, one byte more over one
 * file or two does not. */
TEST_F(UnpackTest, TheCheckHoldsTheCallersByteBudget)
{
    const u64 u64Budget = 16ull << 20;
    const struct {
        std::vector<Member> members;
        u16 u16Expected;
    } cases[] = {
        {{{"z", AE_IFREG, "", false, u64Budget}}, 0},
        {{{"z", AE_IFREG, "", false, u64Budget + 1}}, 1},
        {{{"d/", AE_IFDIR, ""}, {"d/y", AE_IFREG, "", false, 8ull << 20}, {"z", AE_IFREG, "", false, (8ull << 20) + 1}},
         1},
    };
    for (const auto &c : cases) {
        for (u8 u8Kind : kKinds) {
            // Only the check runs here, so no target folder is made, and each pass writes its
            // archive over /tmp/a.
            WriteArchive("/tmp/a", u8Kind, c.members);
            // The message shows the zero count of the last member, which differs from row to row
            // and so tells which one failed.
            EXPECT_EQ(c.u16Expected, IVRA_UnpackCheck("/tmp/a", u8Kind, u64Budget)) << c.members.back().u64Zeros;
        }
    }
    // A path with no file behind it and a null path both have to give 1, the same answer as a
    // refused archive.
    EXPECT_EQ(1u, IVRA_UnpackCheck("/tmp/none", IVRA_UNPACK_TAR_GZ, u64Budget));
    EXPECT_EQ(1u, IVRA_UnpackCheck(nullptr, IVRA_UNPACK_TAR_GZ, u64Budget));
}

TEST_F(UnpackTest, WrongKindOrNoArchive)
{
    std::map<std::string, std::string> tree;
    // A valid zip with one harmless member, so the refusals of this file below come from the kind
    // passed in and not from its contents.
    WriteArchive("/tmp/a", IVRA_UNPACK_ZIP, {{"a", AE_IFREG, "a"}});
    // Without the target folder the calls below could return 1 for that reason alone, so the test
    // stops here if it cannot be made.
    ASSERT_EQ(0u, IVRA_MakeFreshFolder("/tmp/u"));
    EXPECT_EQ(1u, IVRA_UnpackChecked("/tmp/a", IVRA_UNPACK_TAR_GZ, "/tmp/u"));
    EXPECT_EQ(1u, IVRA_UnpackChecked("/tmp/a", 2, "/tmp/u"));
    EXPECT_EQ(1u, IVRA_UnpackChecked("/tmp/none", IVRA_UNPACK_ZIP, "/tmp/u"));
    // The same path now holds plain text, which has to be refused under either kind.
    zevtest::WriteBoardFile("/tmp/a", "not an archive at all");
    EXPECT_EQ(1u, IVRA_UnpackChecked("/tmp/a", IVRA_UNPACK_ZIP, "/tmp/u"));
    EXPECT_EQ(1u, IVRA_UnpackChecked("/tmp/a", IVRA_UNPACK_TAR_GZ, "/tmp/u"));
}

}  // namespace
