/*
 * Tests of the board root, the mapping of board paths onto it and the file
 * services that take board paths.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/ipc.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "qta_test_support.h"
#include "temp_dir.h"

namespace {

using qtatest::HostExists;
using qtatest::UniqueName;

class BoardPathTest : public zevtest::BoardTest {};

// Gives BRD_MapPath a buffer 16 bytes longer than the size it is told, filled with '#', so that a
// terminator or character stored just past that size shows. The service's result goes out through
// pu32Result. The text returned ends at the first zero byte, so a refusal reads as "" only if the
// service stored one at the start.
std::string MapOrFail(const char *pszBoard, u32 u32Size, u32 *pu32Result)
{
    std::string out(u32Size + 16, '#');
    *pu32Result = BRD_MapPath(pszBoard, &out[0], u32Size);
    EXPECT_EQ('#', out[u32Size]) << "wrote past the size given for " << pszBoard;
    return std::string(out.c_str());
}

TEST_F(BoardPathTest, MapPathPutsEveryAbsolutePathUnderTheRoot)
{
    const std::string &root = m_strRoot;
    // The expected results follow from the text alone: "." and empty parts go, ".." takes off the
    // part before it and stops at the root, so "/a/b/../../../../c" ends as root + "/c". One
    // trailing slash is kept, but not for the root itself. Relative paths come back as they are,
    // ".." included, and "..x" and "..." are ordinary names.
    struct Case {
        std::string board;
        std::string expect;
    } const cases[] = {
        {"/home/sys_cfg/a", root + "/home/sys_cfg/a"},
        {"/../../etc/passwd", root + "/etc/passwd"},
        {"/a/./b/../c", root + "/a/c"},
        {"/a/b/../../../../c", root + "/c"},
        {"/", root},
        {"//", root},
        {"/..", root},
        {"/a//b///c", root + "/a/b/c"},
        {"/a/b/", root + "/a/b/"},
        {"/mnt/log//", root + "/mnt/log/"},
        {"/.hidden/..x/...", root + "/.hidden/..x/..."},
        {"relative/path", "relative/path"},
        {"../up/../and", "../up/../and"},
        {"dir/", "dir/"},
        {"", ""},
        /* ways far longer than any result, which climb back before their ends */
        {"/" + std::string(3000, 'a') + "/" + std::string(3000, 'b') + "/../../c", root + "/c"},
        {"/d/" + std::string(5000, 'e') + "/..//./", root + "/d/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.board.substr(0, 60));
        u32 u32Result = 9;
        /* exactly enough room */
        std::string got = MapOrFail(c.board.c_str(), static_cast<u32>(c.expect.size() + 1), &u32Result);
        EXPECT_EQ(0u, u32Result);
        EXPECT_EQ(c.expect, got);
        /* plenty of room */
        got = MapOrFail(c.board.c_str(), BRD_PATH_MAX, &u32Result);
        EXPECT_EQ(0u, u32Result);
        EXPECT_EQ(c.expect, got);
        /* one byte short: refused with an empty output */
        if (!c.expect.empty()) {
            // The size counts the terminating zero: "relative/path" has 13 characters, so 14 is
            // enough and 13 is refused. The empty path is left out because its short size would be
            // 0, which is asked about after the loop.
            got = MapOrFail(c.board.c_str(), static_cast<u32>(c.expect.size()), &u32Result);
            EXPECT_EQ(1u, u32Result);
            EXPECT_EQ("", got);
        }
    }
    // The text put in beforehand shows that the last refusal below really empties the output and
    // does not merely leave an empty one alone.
    char szOut[BRD_PATH_MAX] = "untouched";
    EXPECT_EQ(1u, BRD_MapPath(nullptr, szOut, sizeof(szOut)));
    EXPECT_EQ(1u, BRD_MapPath("/a", nullptr, sizeof(szOut)));
    EXPECT_EQ(1u, BRD_MapPath("/a", szOut, 0));
    const std::string tooLong = "/" + std::string(BRD_PATH_MAX, 'x');
    EXPECT_EQ(1u, BRD_MapPath(tooLong.c_str(), szOut, sizeof(szOut)));
    EXPECT_STREQ("", szOut);
}

TEST_F(BoardPathTest, UnmapPathInvertsTheMappingInsideTheRootOnly)
{
    // Goes out with HostPath and back with BRD_UnmapPath. The paths have to be there under the
    // root, since a name that does not exist is refused further down.
    for (const char *pszBoard : {"/home/sys_cfg", "/mnt/config/app.cfg", "/sim", "/proc/sys/kernel"}) {
        std::string host = zevtest::HostPath(pszBoard);
        char szBoard[BRD_PATH_MAX];
        ASSERT_EQ(0u, BRD_UnmapPath(host.c_str(), szBoard, sizeof(szBoard))) << pszBoard;
        EXPECT_STREQ(pszBoard, szBoard);
    }
    char szBoard[BRD_PATH_MAX];
    ASSERT_EQ(0u, BRD_UnmapPath(m_strRoot.c_str(), szBoard, sizeof(szBoard)));
    EXPECT_STREQ("/", szBoard);
    // The host path is resolved before it is cut: "/tmp/../mnt/./config/" loses its dots and also
    // its trailing slash, which BRD_MapPath would have kept.
    ASSERT_EQ(0u, BRD_UnmapPath((m_strRoot + "/tmp/../mnt/./config/").c_str(), szBoard, sizeof(szBoard)));
    EXPECT_STREQ("/mnt/config", szBoard);

    /* a sibling whose name starts like the root, and a link out of the root */
    const std::string sibling = m_strRoot + "_sibling";
    // A plain comparison of beginnings would take this folder for one inside the root. It is
    // really made, so that its refusal cannot come from its absence.
    ASSERT_EQ(0, mkdir(sibling.c_str(), 0755));
    const std::string link = zevtest::HostPath("/tmp/" + UniqueName("link"));
    ASSERT_EQ(0, symlink("/etc", link.c_str()));
    for (const std::string &outside : {std::string("/etc"), std::string("/"), sibling, link,
                                       m_strRoot + "/..", zevtest::HostPath("/no/such/file")}) {
        strcpy(szBoard, "kept");
        EXPECT_EQ(1u, BRD_UnmapPath(outside.c_str(), szBoard, sizeof(szBoard))) << outside;
    }
    EXPECT_EQ(0, rmdir(sibling.c_str()));

    const std::string host = zevtest::HostPath("/mnt/config/app.cfg");
    // The size counts the terminating zero here too: the path has 19 characters, so 19 is refused
    // and 20 is enough.
    EXPECT_EQ(1u, BRD_UnmapPath(host.c_str(), szBoard, static_cast<u32>(strlen("/mnt/config/app.cfg"))));
    EXPECT_EQ(0u, BRD_UnmapPath(host.c_str(), szBoard, static_cast<u32>(strlen("/mnt/config/app.cfg") + 1)));
    EXPECT_EQ(1u, BRD_UnmapPath(nullptr, szBoard, sizeof(szBoard)));
    EXPECT_EQ(1u, BRD_UnmapPath(host.c_str(), nullptr, sizeof(szBoard)));
}

TEST_F(BoardPathTest, SetRootRefusesTheHostRootAndShellCharacters)
{
    // The first three are spellings of the host's root, "/tmp/.." among them, which names it only
    // once resolved. After the empty text come names holding characters a shell would split at or
    // act on.
    const char *const apszBad[] = {
        "/", "//", "/tmp/..", "", "/tmp/a b", "/tmp/a;b", "/tmp/a$b", "/tmp/a`b`", "/tmp/a'b", "/tmp/a\"b",
        "/tmp/a|b", "/tmp/a&b", "/tmp/a*b", "/tmp/a\nb", "/tmp/a\\b", "/tmp/a(b)", "/tmp/a>b",
    };
    for (const char *pszBad : apszBad) {
        EXPECT_EQ(1u, BRD_SetRoot(pszBad)) << pszBad;
        // Has to be an ASSERT, as comparing a std::string with a null pointer in the next line is
        // undefined.
        ASSERT_NE(nullptr, BRD_Root());
        EXPECT_EQ(m_strRoot, BRD_Root()) << "a refused root replaced the board root";
        // The variable follows the root in force: a refusal must leave both as they were, and an
        // accepted root is found in both, as checked further down.
        EXPECT_STREQ(m_strRoot.c_str(), getenv("ZEV_BOARD_ROOT"));
    }
    EXPECT_EQ(1u, BRD_SetRoot(nullptr));
    EXPECT_EQ(m_strRoot, BRD_Root());

    /* a trailing slash is dropped; a folder that is not there yet is taken as given */
    ASSERT_EQ(0u, BRD_SetRoot((m_strRoot + "/").c_str()));
    EXPECT_EQ(m_strRoot, BRD_Root());
    const std::string later = m_strRoot + "/not_yet";
    // Only the name is taken: paths map beneath the new root at once, while the folder itself
    // stays unmade.
    ASSERT_EQ(0u, BRD_SetRoot(later.c_str()));
    EXPECT_EQ(later, BRD_Root());
    EXPECT_STREQ(later.c_str(), getenv("ZEV_BOARD_ROOT"));
    EXPECT_EQ(later + "/tmp/x", zevtest::HostPath("/tmp/x"));
    EXPECT_FALSE(HostExists(later)) << "setting the root created it";
    ASSERT_EQ(0u, BRD_SetRoot(m_strRoot.c_str()));
}

TEST_F(BoardPathTest, FileServicesWorkUnderTheRootOnly)
{
    const std::string name = UniqueName("files");
    const std::string board = "/tmp/" + name;
    const std::string hostTwin = "/tmp/" + name;   /* where the board path would land without the root */
    // The services get the board path, and their work is looked at under this host path with plain
    // calls. A service that wrote and read in the same wrong place would otherwise agree with
    // itself.
    const std::string mapped = m_strRoot + board;

    ASSERT_EQ(0, BRD_MkdirAll((board + "/a/b").c_str(), 0755));
    ASSERT_EQ(0, BRD_MkdirAll((board + "/a/b").c_str(), 0755)) << "an existing folder is fine";
    struct stat st {};
    ASSERT_EQ(0, stat((mapped + "/a/b").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    FILE *pFile = BRD_FOpen((board + "/a/b/f.txt").c_str(), "w");
    ASSERT_NE(nullptr, pFile);
    fputs("hello", pFile);
    fclose(pFile);
    EXPECT_EQ("hello", zevtest::ReadBoardFile(board + "/a/b/f.txt"));
    EXPECT_EQ(0, BRD_Access((board + "/a/b/f.txt").c_str(), R_OK));
    ASSERT_EQ(0, BRD_Stat((board + "/a/b/f.txt").c_str(), &st));
    EXPECT_EQ(5, st.st_size);
    ASSERT_EQ(0, BRD_Lstat((board + "/a/b/f.txt").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));

    ASSERT_EQ(0, BRD_Rename((board + "/a/b/f.txt").c_str(), (board + "/g.txt").c_str()));
    EXPECT_FALSE(HostExists(mapped + "/a/b/f.txt"));
    // Cuts "hello" to its first two bytes, which the read below finds as "he"; the zeroed buffer
    // supplies the end of the string.
    ASSERT_EQ(0, BRD_Truncate((board + "/g.txt").c_str(), 2));
    int fd = BRD_Open((board + "/g.txt").c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    char szBuf[16] = {0};
    EXPECT_EQ(2, read(fd, szBuf, sizeof(szBuf)));
    close(fd);
    EXPECT_STREQ("he", szBuf);
    fd = BRD_Open((board + "/new.bin").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(HostExists(mapped + "/new.bin"));

    DIR *pDir = BRD_OpenDir(board.c_str());
    ASSERT_NE(nullptr, pDir);
    // readdir gives the entries in no fixed order and "." and ".." among them, hence a set that
    // holds both.
    std::set<std::string> entries;
    while (dirent *pEntry = readdir(pDir)) {
        entries.insert(pEntry->d_name);
    }
    closedir(pDir);
    EXPECT_EQ((std::set<std::string>{".", "..", "a", "g.txt", "new.bin"}), entries);
    // ftok makes its key from the file's device and inode numbers and the id, so equal keys speak
    // for the same file. Two failures would be equal as well, at -1, which the next check rules
    // out.
    EXPECT_EQ(ftok((mapped + "/g.txt").c_str(), 7), BRD_Ftok((board + "/g.txt").c_str(), 7));
    EXPECT_NE(static_cast<key_t>(-1), BRD_Ftok((board + "/g.txt").c_str(), 7));

    /* ".." does not lead out of the root */
    pFile = BRD_FOpen(("/../../.." + board + "/escape.txt").c_str(), "w");
    ASSERT_NE(nullptr, pFile);
    fclose(pFile);
    EXPECT_TRUE(HostExists(mapped + "/escape.txt"));

    /* the current folder is on the board too */
    int iSavedCwd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(iSavedCwd, 0);
    ASSERT_EQ(0, BRD_Chdir((board + "/a").c_str()));
    char szCwd[BRD_PATH_MAX];
    EXPECT_STREQ((mapped + "/a").c_str(), getcwd(szCwd, sizeof(szCwd)));
    EXPECT_EQ(0, BRD_Access("b", F_OK)) << "relative paths follow the current folder";
    EXPECT_EQ(0, fchdir(iSavedCwd));
    close(iSavedCwd);

    // Files go first and then the folders from the inside out, as rmdir takes empty folders only.
    EXPECT_EQ(0, BRD_Unlink((board + "/g.txt").c_str()));
    EXPECT_EQ(0, BRD_Unlink((board + "/new.bin").c_str()));
    EXPECT_EQ(0, BRD_Unlink((board + "/escape.txt").c_str()));
    EXPECT_EQ(0, BRD_Rmdir((board + "/a/b").c_str()));
    EXPECT_EQ(0, BRD_Rmdir((board + "/a").c_str()));
    EXPECT_EQ(0, BRD_Rmdir(board.c_str()));
    EXPECT_FALSE(HostExists(mapped));
    EXPECT_FALSE(HostExists(hostTwin)) << "a board file appeared on the host";
}

/* The board told to refuse the removal of one file keeps that file, and only that one. */
TEST_F(BoardPathTest, ARemovalTheBoardIsToldToRefuseFails)
{
    const std::string board = "/tmp/" + UniqueName("refused");
    ASSERT_EQ(0, BRD_MkdirAll(board.c_str(), 0755));
    for (const char *pszName : {"/kept", "/other"}) {
        FILE *pFile = BRD_FOpen((board + pszName).c_str(), "w");
        ASSERT_NE(nullptr, pFile);
        fclose(pFile);
    }
    // The variable holds the board path and not the host path. The refusal is for that name alone,
    // so the other file in the same folder can still be removed.
    ASSERT_EQ(0, setenv("ZEV_SIM_REFUSE_REMOVE", (board + "/kept").c_str(), 1));
    errno = 0;
    EXPECT_EQ(-1, BRD_Unlink((board + "/kept").c_str()));
    EXPECT_EQ(EIO, errno);
    EXPECT_TRUE(HostExists(m_strRoot + board + "/kept"));
    EXPECT_EQ(0, BRD_Unlink((board + "/other").c_str()));
    ASSERT_EQ(0, unsetenv("ZEV_SIM_REFUSE_REMOVE"));
    // The same call on the same file now succeeds, so the variable is looked up again at the
    // removal and nothing else held the file back.
    EXPECT_EQ(0, BRD_Unlink((board + "/kept").c_str()));
    EXPECT_EQ(0, BRD_Rmdir(board.c_str()));
}

TEST_F(BoardPathTest, FileServicesRefuseWhatCannotBeMapped)
{
    // The name is too long even before the root is put in front of it, so it fails the same way
    // wherever the root lies.
    const std::string tooLong = "/tmp/" + std::string(BRD_PATH_MAX, 'y');
    struct stat st {};
    errno = 0;
    EXPECT_EQ(nullptr, BRD_FOpen(tooLong.c_str(), "w"));
    EXPECT_EQ(ENAMETOOLONG, errno);
    errno = 0;
    EXPECT_EQ(-1, BRD_Open(tooLong.c_str(), O_RDONLY, 0));
    EXPECT_EQ(ENAMETOOLONG, errno);
    EXPECT_EQ(-1, BRD_Stat(tooLong.c_str(), &st));
    EXPECT_EQ(-1, BRD_MkdirAll(tooLong.c_str(), 0755));
    EXPECT_EQ(-1, BRD_Rename("/tmp/a", tooLong.c_str()));
    EXPECT_EQ(nullptr, BRD_OpenDir(tooLong.c_str()));
    errno = 0;
    EXPECT_EQ(-1, BRD_Unlink(nullptr));
    EXPECT_EQ(EFAULT, errno);
    EXPECT_EQ(-1, BRD_Access(nullptr, F_OK));
}

}  // namespace

namespace {

/* A folder off the board, the target of the links a test plants; removed with the test. */
class PlantedLinkTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        // The folder is made with the fixture's members, before SetUp runs. An empty path would
        // turn the next line into a write to "/victim" on the host, so the test ends here instead.
        ASSERT_FALSE(m_strOutside.empty());
        std::ofstream(m_strOutside + "/victim") << "outside";
    }
    // The first argument is a board path, the second the raw text of the link. Whatever stood at
    // the name is removed first, with all beneath it, because symlink fails on a name that is
    // taken. The link is made with the plain call, not through the board's services.
    void Plant(const std::string &boardPath, const std::string &target) const
    {
        const std::string host = zevtest::HostPath(boardPath);
        zevtest::RemoveTree(host);
        ASSERT_EQ(0, symlink(target.c_str(), host.c_str())) << boardPath;
    }
    // Collects names only, "." and ".." included; the content of the one file is left to Victim().
    // A folder that cannot be opened gives an empty set.
    std::set<std::string> Outside() const
    {
        std::set<std::string> names;
        DIR *pDir = opendir(m_strOutside.c_str());
        while (dirent *pEntry = (pDir != nullptr) ? readdir(pDir) : nullptr) {
            names.insert(pEntry->d_name);
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        return names;
    }
    std::string Victim() const
    {
        std::ifstream in(m_strOutside + "/victim");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    zevtest::TempDir m_outside{"outside"};
    // Refers to the path held by m_outside and must stay declared after it, as members are
    // initialised in the order of their declaration.
    const std::string &m_strOutside = m_outside.Path();
};

TEST_F(PlantedLinkTest, NothingIsWrittenCreatedRenamedOrRemovedThroughALinkOffTheBoard)
{
    Plant("/mnt/log", m_strOutside);
    // Gives "rename in" a source that is there, so that its refusal comes from where the target
    // leads and not from a missing file.
    zevtest::WriteBoardFile("/tmp/staged", "staged");
    const std::set<std::string> before = Outside();
    struct Case {
        const char *pszWhat;
        std::function<bool()> refused;
    };
    // A case holds only if the service failed and left EACCES; the && reads errno right after the
    // call, before another call can change it. Renames are tried with the link on either end. The
    // climbing name goes out of the link and back in by "..", and must be judged like the direct
    // one.
    const Case kCases[] = {
        {"fopen w", [] { return BRD_FOpen("/mnt/log/new.log", "w") == nullptr && errno == EACCES; }},
        {"fopen a", [] { return BRD_FOpen("/mnt/log/victim", "a") == nullptr && errno == EACCES; }},
        {"fopen r+", [] { return BRD_FOpen("/mnt/log/victim", "r+") == nullptr && errno == EACCES; }},
        {"open create", [] { return BRD_Open("/mnt/log/new.log", O_WRONLY | O_CREAT, 0644) < 0 && errno == EACCES; }},
        {"open write", [] { return BRD_Open("/mnt/log/victim", O_RDWR, 0) < 0 && errno == EACCES; }},
        {"unlink", [] { return BRD_Unlink("/mnt/log/victim") != 0 && errno == EACCES; }},
        {"rename in", [] { return BRD_Rename("/tmp/staged", "/mnt/log/staged") != 0 && errno == EACCES; }},
        {"rename out", [] { return BRD_Rename("/mnt/log/victim", "/tmp/taken") != 0 && errno == EACCES; }},
        {"mkdir", [] { return BRD_Mkdir("/mnt/log/sub", 0755) != 0 && errno == EACCES; }},
        {"mkdir -p", [] { return BRD_MkdirAll("/mnt/log/a/b", 0755) != 0 && errno == EACCES; }},
        {"truncate", [] { return BRD_Truncate("/mnt/log/victim", 0) != 0 && errno == EACCES; }},
        {"chmod", [] { return BRD_Chmod("/mnt/log/victim", 0777) != 0 && errno == EACCES; }},
        {"chdir", [] { return BRD_Chdir("/mnt/log") != 0 && errno == EACCES; }},
        {"climbing name", [] { return BRD_FOpen("/mnt/log/../log/new.log", "w") == nullptr && errno == EACCES; }},
    };
    for (const Case &c : kCases) {
        errno = 0;
        EXPECT_TRUE(c.refused()) << c.pszWhat << ": errno " << errno;
    }
    EXPECT_EQ(before, Outside()) << "something was made or removed off the board";
    EXPECT_EQ("outside", Victim());
    EXPECT_EQ("staged", zevtest::ReadBoardFile("/tmp/staged"));
    const std::string log = zevtest::ReadBoardFile("/sim/paths.log");
    // The log names the path as the caller gave it, on the board, and tells a refused write from a
    // refused removal.
    EXPECT_NE(std::string::npos, log.find("/mnt/log/new.log refused for writing: it leads off the board")) << log;
    EXPECT_NE(std::string::npos, log.find("/mnt/log/victim refused for removal")) << log;
    /* a plain log read through the link is no device or settings file */
    FILE *pRead = BRD_FOpen("/mnt/log/victim", "r");
    EXPECT_NE(nullptr, pRead);
    if (pRead != nullptr) {
        fclose(pRead);
    }
}

/* A relative link is judged by where it leads, as an absolute one: off the
 * board it is refused, on the board it is followed. */
TEST_F(PlantedLinkTest, RelativeLinksAreJudgedByWhereTheyLead)
{
    const std::string folder = zevtest::HostPath("/mnt");
    // A relative link counts from the folder that holds it, so the way to the outside folder is
    // worked out from /mnt and not from the current folder.
    Plant("/mnt/log", std::filesystem::relative(m_strOutside, folder).string());
    // The link stands in /home, so "../mnt/kept" means /mnt/kept on the board. The folder is made
    // only afterwards, as symlink does not ask whether its target is there.
    Plant("/home/sys_cfg", "../mnt/kept");
    ASSERT_EQ(0, mkdir(zevtest::HostPath("/mnt/kept").c_str(), 0755));
    errno = 0;
    EXPECT_EQ(nullptr, BRD_FOpen("/mnt/log/new.log", "w"));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(nullptr, BRD_FOpen("/mnt/log/victim", "r+"));
    EXPECT_EQ(BRD_Unlink("/mnt/log/victim"), -1);
    EXPECT_EQ("outside", Victim());
    EXPECT_EQ(std::set<std::string>({".", "..", "victim"}), Outside());
    FILE *pFile = BRD_FOpen("/home/sys_cfg/new.ivra", "w");
    ASSERT_NE(nullptr, pFile) << "a relative link that stays on the board";
    fclose(pFile);
    EXPECT_EQ(0, access(zevtest::HostPath("/mnt/kept/new.ivra").c_str(), F_OK));
}

TEST_F(PlantedLinkTest, DeviceAndSettingsFilesThroughALinkOffTheBoardAreNotEvenRead)
{
    // Both links lead to a file that exists and can be read, so a refusal comes from the link
    // alone. Under /mnt/log the same file may be read through a link; for these two names even
    // reading is refused.
    Plant("/dev/rtc0", m_strOutside + "/victim");
    Plant("/home/sys_cfg/timemg_cfg.ivra", m_strOutside + "/victim");
    for (const char *pszPath : {"/dev/rtc0", "/home/sys_cfg/timemg_cfg.ivra"}) {
        errno = 0;
        EXPECT_EQ(nullptr, BRD_FOpen(pszPath, "r")) << pszPath;
        EXPECT_EQ(EACCES, errno) << pszPath;
        EXPECT_LT(BRD_Open(pszPath, O_RDONLY, 0), 0) << pszPath;
    }
    EXPECT_EQ("outside", Victim());
    /* links that stay on the board are followed as before */
    zevtest::WriteBoardFile("/tmp/rtc", "5\n");
    // The link's text is an absolute host path, but one beneath the board's root. An absolute
    // target is therefore not refused as such; where it ends decides.
    Plant("/dev/rtc1", zevtest::HostPath("/tmp/rtc"));
    int iFd = BRD_Open("/dev/rtc1", O_RDWR, 0);
    EXPECT_GE(iFd, 0);
    if (iFd >= 0) {
        close(iFd);
    }
    FILE *pFile = BRD_FOpen("/tmp/new.txt", "w");
    ASSERT_NE(nullptr, pFile) << "a file not there yet, in a folder of the board";
    fclose(pFile);
}

}  // namespace

namespace {

/* Every file service against links planted on its way: a link that leads
 * off the board (to a place not there yet, to a folder or file there, or by
 * a relative name that climbs out) is refused, nothing off the board is
 * made, changed or removed and the refusal is recorded; a link that leads
 * onto the board again (relative, or absolute to the board's own folder) is
 * followed as before. */
class LinkTableTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_FALSE(m_outside.Path().empty());
        m_strOutside = m_outside.Path();
    }

    /* The folder a link leads to is laid out the same on and off the board. */
    static void Fill(const std::string &host, const std::string &text)
    {
        // The services remove, rename and change things in here, so the folder is built from
        // nothing each time rather than repaired.
        zevtest::RemoveTree(host);
        ASSERT_EQ(0, mkdir(host.c_str(), 0755)) << host;
        ASSERT_EQ(0, mkdir((host + "/sub").c_str(), 0755));
        std::ofstream(host + "/victim") << text;
        // The temporary name BRD_RemoveWholeFileTemp clears for "victim"; it has to be there for
        // its removal to show.
        std::ofstream(host + "/.victim.tmp") << text;
    }
    // Run before each pair of link and service, so that no pair meets what another left: "rename
    // out" leaves /tmp/taken behind and "rename in" takes /tmp/staged away. It also notes the
    // current folder, which "chdir" changes and the test puts back.
    void Reset()
    {
        Fill(m_strOutside + "/folder", "outside");
        Fill(zevtest::HostPath("/tmp/kept"), "kept");
        zevtest::RemoveTree(zevtest::HostPath("/tmp/taken"));
        zevtest::WriteBoardFile("/tmp/staged", "staged");
        m_tCwd = std::filesystem::current_path();
    }
    void Plant(const std::string &boardPath, const std::string &target) const
    {
        const std::string host = zevtest::HostPath(boardPath);
        zevtest::RemoveTree(host);
        ASSERT_EQ(0, symlink(target.c_str(), host.c_str())) << boardPath << " -> " << target;
    }
    /* Everything off the board: every name with its content. */
    std::map<std::string, std::string> Outside() const
    {
        // Keyed by full path, with a file's content as the value and "<folder>" for a folder, so
        // that comparing two of these maps shows a name added or gone and a content changed.
        std::map<std::string, std::string> tree;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(m_strOutside)) {
            const std::string path = entry.path().string();
            tree[path] = entry.is_directory() ? std::string("<folder>") : Slurp(path);
        }
        return tree;
    }
    static std::string Slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    /* The refusals recorded of the path or of paths beneath it. */
    static size_t Refusals(const std::string &boardPath)
    {
        std::istringstream log(zevtest::ReadBoardFile("/sim/paths.log"));
        size_t uCount = 0;
        for (std::string line; std::getline(log, line);) {
            // The character after the path has to be a space or a slash, or "/home/sys_cfg2" would
            // count for "/home/sys_cfg". The index is valid even when the line ends there, as a
            // std::string gives a zero character at its size. Callers compare with an earlier
            // count, because lines of former pairs stay in the log.
            const bool bOfPath = line.rfind(boardPath, 0) == 0 &&
                                 (line[boardPath.size()] == ' ' || line[boardPath.size()] == '/');
            if (bOfPath && line.find(" refused for ") != std::string::npos &&
                line.find(": it leads off the board") != std::string::npos) {
                ++uCount;
            }
        }
        return uCount;
    }

    zevtest::TempDir m_outside{"outside"};
    std::string m_strOutside;
    std::filesystem::path m_tCwd;
};

/* Where a planted link leads. */
struct LinkKind {
    const char *pszName;
    bool bOnBoard;
    bool bThere;   /* what it leads to is there */
    // A function rather than a text, because the outside folder and the board root differ from run
    // to run; it is called when the link is planted.
    std::function<std::string(const std::string &outside)> target;
};

/* A file service on a board path; true when it did its work. */
struct Service {
    const char *pszName;
    std::function<bool(const std::string &path)> call;
    /* what it did, seen in the folder the link leads to on the board */
    std::function<bool(const std::string &kept)> done;
};

bool Exists(const std::string &host) { return qtatest::HostExists(host); }

std::string Content(const std::string &host)
{
    std::ifstream in(host, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is closed even when the write failed, and the result of fclose counts, since buffered
// text may reach the file only then. With an empty text it tells little more than whether the file
// could be opened, which is how the reading cases use it.
bool WriteThrough(FILE *pFile, const char *pszText)
{
    if (pFile == nullptr) {
        return false;
    }
    const bool bOk = fputs(pszText, pFile) >= 0;
    return (fclose(pFile) == 0) && bOk;
}

// A failed open does not get as far as close, so errno is still that of the open when the caller
// looks at it.
bool Closed(int iFd)
{
    return iFd >= 0 && close(iFd) == 0;
}

TEST_F(LinkTableTest, AFolderOnTheWayLeadsOffTheBoardOrOntoItAgain)
{
    const std::string home = zevtest::HostPath("/home");
    // Three ways off the board and two back onto it. The target that is not there yet matters most
    // for services that create: with nothing to look at, they still have to see where the name
    // leads, or they would make it.
    const LinkKind kKinds[] = {
        {"off, not there yet", false, false, [](const std::string &o) { return o + "/not_yet"; }},
        {"off, a folder there", false, true, [](const std::string &o) { return o + "/folder"; }},
        {"off, relative climbing out", false, true,
         [&home](const std::string &o) { return std::filesystem::relative(o + "/folder", home).string(); }},
        {"on, relative", true, true, [](const std::string &) { return std::string("../tmp/kept"); }},
        {"on, absolute", true, true, [](const std::string &) { return zevtest::HostPath("/tmp/kept"); }},
    };
    /* every service works in the linked folder "/home/sys_cfg" (reads there are checked too) */
    const Service kServices[] = {
        {"fopen w", [](const std::string &b) { return WriteThrough(BRD_FOpen((b + "/f").c_str(), "w"), "new"); },
         [](const std::string &k) { return Content(k + "/f") == "new"; }},
        {"fopen a", [](const std::string &b) { return WriteThrough(BRD_FOpen((b + "/victim").c_str(), "a"), "+"); },
         [](const std::string &k) { return Content(k + "/victim") == "kept+"; }},
        {"fopen r+", [](const std::string &b) { return WriteThrough(BRD_FOpen((b + "/victim").c_str(), "r+"), "K"); },
         [](const std::string &k) { return Content(k + "/victim") == "Kept"; }},
        {"fopen r", [](const std::string &b) { return WriteThrough(BRD_FOpen((b + "/victim").c_str(), "r"), ""); },
         [](const std::string &) { return true; }},
        {"open create", [](const std::string &b) { return Closed(BRD_Open((b + "/f").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)); },
         [](const std::string &k) { return Exists(k + "/f"); }},
        {"open write", [](const std::string &b) { return Closed(BRD_Open((b + "/victim").c_str(), O_WRONLY | O_TRUNC, 0)); },
         [](const std::string &k) { return Content(k + "/victim").empty(); }},
        {"open read", [](const std::string &b) { return Closed(BRD_Open((b + "/victim").c_str(), O_RDONLY, 0)); },
         [](const std::string &) { return true; }},
        {"truncate", [](const std::string &b) { return BRD_Truncate((b + "/victim").c_str(), 2) == 0; },
         [](const std::string &k) { return Content(k + "/victim") == "ke"; }},
        {"chmod", [](const std::string &b) { return BRD_Chmod((b + "/victim").c_str(), 0700) == 0; },
         [](const std::string &k) {
             struct stat st{};
             // The mask drops the bits of the file type. A file made by ofstream gets no execute
             // bit, so 0700 can only come from the chmod.
             return stat((k + "/victim").c_str(), &st) == 0 && (st.st_mode & 07777) == 0700;
         }},
        {"unlink", [](const std::string &b) { return BRD_Unlink((b + "/victim").c_str()) == 0; },
         [](const std::string &k) { return !Exists(k + "/victim"); }},
        {"rename in", [](const std::string &b) { return BRD_Rename("/tmp/staged", (b + "/f").c_str()) == 0; },
         [](const std::string &k) { return Content(k + "/f") == "staged"; }},
        {"rename out", [](const std::string &b) { return BRD_Rename((b + "/victim").c_str(), "/tmp/taken") == 0; },
         [](const std::string &k) { return !Exists(k + "/victim") && zevtest::ReadBoardFile("/tmp/taken") == "kept"; }},
        {"rename within", [](const std::string &b) { return BRD_Rename((b + "/victim").c_str(), (b + "/g").c_str()) == 0; },
         [](const std::string &k) { return Content(k + "/g") == "kept"; }},
        {"mkdir", [](const std::string &b) { return BRD_Mkdir((b + "/d").c_str(), 0755) == 0; },
         [](const std::string &k) { return Exists(k + "/d"); }},
        {"mkdir -p", [](const std::string &b) { return BRD_MkdirAll((b + "/d/e").c_str(), 0755) == 0; },
         [](const std::string &k) { return Exists(k + "/d/e"); }},
        {"mkdir -p of the link", [](const std::string &b) { return BRD_MkdirAll(b.c_str(), 0755) == 0; },
         [](const std::string &k) { return Exists(k + "/sub"); }},
        {"rmdir", [](const std::string &b) { return BRD_Rmdir((b + "/sub").c_str()) == 0; },
         [](const std::string &k) { return !Exists(k + "/sub"); }},
        {"chdir", [](const std::string &b) { return BRD_Chdir(b.c_str()) == 0; },
         [](const std::string &k) { return std::filesystem::equivalent(std::filesystem::current_path(), k); }},
        {"write whole", [](const std::string &b) { return BRD_WriteFileWhole((b + "/f").c_str(), "whole", 5, 0644, false) == 0; },
         [](const std::string &k) { return Content(k + "/f") == "whole" && !Exists(k + "/.f.tmp"); }},
        {"write whole, keeping", [](const std::string &b) { return BRD_WriteFileWhole((b + "/victim").c_str(), "x", 1, 0644, true) == 1; },
         [](const std::string &k) { return Content(k + "/victim") == "kept"; }},
        {"remove whole-file temp", [](const std::string &b) { BRD_RemoveWholeFileTemp((b + "/victim").c_str()); return true; },
         [](const std::string &k) { return !Exists(k + "/.victim.tmp"); }},
    };
    for (const LinkKind &kind : kKinds) {
        for (const Service &service : kServices) {
            SCOPED_TRACE(std::string(kind.pszName) + ", " + service.pszName);
            Reset();
            Plant("/home/sys_cfg", kind.target(m_strOutside));
            // Taken after Reset and Plant, so that the comparison below covers the service alone.
            const auto before = Outside();
            const size_t uRefusalsBefore = Refusals("/home/sys_cfg");
            errno = 0;
            const bool bDone = service.call("/home/sys_cfg");
            // Kept at once, as the check of the work done makes calls of its own that may change
            // errno.
            const int iErrno = errno;
            const bool bDoneThere = service.done(zevtest::HostPath("/tmp/kept"));
            // Comes after the check above, since "chdir" is judged by the current folder, and
            // before the next Reset, which removes the folder the process would otherwise stand
            // in.
            std::filesystem::current_path(m_tCwd);
            EXPECT_EQ(before, Outside()) << "something off the board was made, changed or removed";
            EXPECT_FALSE(Exists(m_strOutside + "/not_yet"));
            // On the board the call must succeed, its work must show in the real folder and no
            // refusal may be added. Off the board it must fail with EACCES and be recorded; more
            // lines than before are asked for, not one exactly. The removal of the temporary file
            // has no result to check, so only its record is.
            if (kind.bOnBoard) {
                EXPECT_TRUE(bDone) << "errno " << iErrno;
                EXPECT_TRUE(bDoneThere) << "the link on the board was not followed";
                EXPECT_EQ(uRefusalsBefore, Refusals("/home/sys_cfg"));
            } else if (std::string(service.pszName) == "remove whole-file temp") {
                EXPECT_GT(Refusals("/home/sys_cfg"), uRefusalsBefore);   /* it answers nothing */
            } else {
                EXPECT_FALSE(bDone);
                EXPECT_EQ(EACCES, iErrno);
                EXPECT_GT(Refusals("/home/sys_cfg"), uRefusalsBefore) << zevtest::ReadBoardFile("/sim/paths.log");
            }
        }
    }
}

TEST_F(LinkTableTest, TheFileItselfLeadsOffTheBoardOrOntoItAgain)
{
    // These links stand one level deeper than the folder links of the test before, so a relative
    // one climbs twice: "../../tmp/kept/victim".
    const std::string folder = zevtest::HostPath("/home/sys_cfg");
    const LinkKind kKinds[] = {
        {"off, not there yet", false, false, [](const std::string &o) { return o + "/not_yet"; }},
        {"off, a file there", false, true, [](const std::string &o) { return o + "/folder/victim"; }},
        {"off, relative climbing out", false, true,
         [&folder](const std::string &o) { return std::filesystem::relative(o + "/folder/victim", folder).string(); }},
        {"off, relative, not there yet", false, false,
         [&folder](const std::string &o) { return std::filesystem::relative(o, folder).string() + "/not_yet"; }},
        {"on, relative", true, true, [](const std::string &) { return std::string("../../tmp/kept/victim"); }},
        {"on, absolute", true, true, [](const std::string &) { return zevtest::HostPath("/tmp/kept/victim"); }},
        {"on, relative, not there yet", true, false, [](const std::string &) { return std::string("../../tmp/kept/new"); }},
        {"on, absolute, not there yet", true, false, [](const std::string &) { return zevtest::HostPath("/tmp/kept/new"); }},
    };
    // bCreates marks the services that make a missing file. With the link's bThere it settles what
    // to expect on the board: success if either holds, ENOENT if neither does.
    struct FileService {
        const char *pszName;
        bool bCreates;
        std::function<bool(const char *pszPath)> call;
        std::function<bool(const std::string &target)> done;
    };
    const FileService kServices[] = {
        {"fopen w", true, [](const char *p) { return WriteThrough(BRD_FOpen(p, "w"), "new"); },
         [](const std::string &t) { return Content(t) == "new"; }},
        {"fopen a", true, [](const char *p) { return WriteThrough(BRD_FOpen(p, "a"), "+"); },
         [](const std::string &t) { return Content(t) == "kept+" || Content(t) == "+"; }},
        {"fopen w+", true, [](const char *p) { return WriteThrough(BRD_FOpen(p, "w+"), "new"); },
         [](const std::string &t) { return Content(t) == "new"; }},
        {"fopen r+", false, [](const char *p) { return WriteThrough(BRD_FOpen(p, "r+"), "K"); },
         [](const std::string &t) { return Content(t) == "Kept"; }},
        {"fopen r", false, [](const char *p) { return WriteThrough(BRD_FOpen(p, "r"), ""); },
         [](const std::string &) { return true; }},
        {"open create", true, [](const char *p) { return Closed(BRD_Open(p, O_WRONLY | O_CREAT, 0644)); },
         [](const std::string &t) { return Exists(t); }},
        {"open write", false, [](const char *p) { return Closed(BRD_Open(p, O_RDWR, 0)); },
         [](const std::string &t) { return Exists(t); }},
        {"open read", false, [](const char *p) { return Closed(BRD_Open(p, O_RDONLY, 0)); },
         [](const std::string &) { return true; }},
        {"truncate", false, [](const char *p) { return BRD_Truncate(p, 0) == 0; },
         [](const std::string &t) { return Content(t).empty(); }},
    };
    const char *const pszPath = "/home/sys_cfg/x.ivra";
    for (const LinkKind &kind : kKinds) {
        for (const FileService &service : kServices) {
            SCOPED_TRACE(std::string(kind.pszName) + ", " + service.pszName);
            Reset();
            Plant(pszPath, kind.target(m_strOutside));
            const auto before = Outside();
            const size_t uRefusalsBefore = Refusals(pszPath);
            errno = 0;
            const bool bDone = service.call(pszPath);
            const int iErrno = errno;
            EXPECT_EQ(before, Outside()) << "something off the board was made or changed";
            EXPECT_FALSE(Exists(m_strOutside + "/not_yet"));
            // Whether the link leads off the board is settled before whether its target is there,
            // so a missing target outside gives EACCES and not ENOENT. On the board the usual
            // rules hold: through a link to the absent /tmp/kept/new, "fopen w" makes the file,
            // while "open read" fails with ENOENT and no refusal is recorded.
            if (!kind.bOnBoard) {
                EXPECT_FALSE(bDone);
                EXPECT_EQ(EACCES, iErrno);
                EXPECT_GT(Refusals(pszPath), uRefusalsBefore) << zevtest::ReadBoardFile("/sim/paths.log");
            } else if (kind.bThere || service.bCreates) {
                EXPECT_TRUE(bDone) << "errno " << iErrno;
                // Picks the file the link text named. For "fopen a" this decides between "kept+",
                // text added to the old content, and "+", a file newly made.
                const std::string target = zevtest::HostPath(kind.bThere ? "/tmp/kept/victim" : "/tmp/kept/new");
                EXPECT_TRUE(service.done(target)) << "the link on the board was not followed";
                EXPECT_EQ(uRefusalsBefore, Refusals(pszPath));
            } else {
                EXPECT_FALSE(bDone);
                EXPECT_EQ(ENOENT, iErrno) << "nothing there, and nothing refused";
                EXPECT_EQ(uRefusalsBefore, Refusals(pszPath));
            }
        }
    }
    /* the whole-file writer takes the name itself: the link is replaced, nothing goes through it */
    Reset();
    Plant(pszPath, m_strOutside + "/not_yet");
    const auto before = Outside();
    EXPECT_EQ(0, BRD_WriteFileWhole(pszPath, "whole", 5, 0644, false));
    EXPECT_EQ(before, Outside());
    EXPECT_EQ("whole", zevtest::ReadBoardFile(pszPath));
    struct stat st {};
    // lstat looks at the name itself. stat would follow a link left in place and report on the
    // file behind it.
    ASSERT_EQ(0, lstat(zevtest::HostPath(pszPath).c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

/* A board root that holds the host's own system is refused: the unit's
 * writes there would be the host's files. */
/* The kernel fails a ".." met on a link's way (EAGAIN) whenever a rename
 * anywhere on the host came during the walk; a long climbing target walked
 * while another thread renames fails nearly every time. The file services
 * still open, write and refuse as without the renames. */
TEST_F(LinkTableTest, ALinkThatClimbsIsFollowedWhileTheHostRenames)
{
    std::string climbing = "../tmp/kept";
    // A round adds "/../kept", 8 characters that step out of the folder and back in, so the target
    // stays the same while the walk meets nearly 500 "..". The text ends at 3907 characters, below
    // the 4096 bytes Linux allows for a path.
    while (climbing.size() < 3900) {
        climbing += "/../kept";
    }
    std::string climbingOff = std::filesystem::relative(m_strOutside + "/folder", zevtest::HostPath("/home")).string();
    while (climbingOff.size() < 3900) {
        climbingOff += "/../folder";
    }
    Reset();
    zevtest::TempDir renamed("renamed");
    ASSERT_FALSE(renamed.Path().empty());
    std::atomic<bool> bStop{false};
    std::atomic<u32> u32Renames{0};
    // Moves one file to and fro in a folder of its own, as the renames need not be near the path
    // walked. The thread runs until bStop is set and must be joined before the test returns, since
    // destroying a std::thread that can still be joined ends the process. The checks in between
    // are therefore EXPECT and not ASSERT.
    std::thread renamer([&] {
        const std::string a = renamed.Path() + "/a";
        const std::string b = renamed.Path() + "/b";
        std::ofstream(a).put('x');
        while (!bStop.load()) {
            (void)rename(a.c_str(), b.c_str());
            (void)rename(b.c_str(), a.c_str());
            u32Renames.fetch_add(1);
        }
    });
    // Waits until the renames are well under way, so that the first walks already meet them.
    while (u32Renames.load() < 100) {
        std::this_thread::yield();
    }
    /* the kernel's own answer to the walk, to know the renames met it */
    auto kernelAnswers = [this](const char *pszRel) {
        const int iRoot = open(m_strRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        open_how stHow{};
        stHow.flags = O_RDONLY | O_CLOEXEC;
        // With this flag the kernel has to make sure that no ".." climbs above iRoot, and it
        // answers EAGAIN when a rename keeps it from being sure. It also refuses absolute paths,
        // so the path is given without its leading slash.
        stHow.resolve = RESOLVE_BENEATH;
        u32 u32Again = 0;
        for (int i = 0; i < 50; ++i) {
            const long lFd = syscall(SYS_openat2, iRoot, pszRel, &stHow, sizeof(stHow));
            if (lFd >= 0) {
                close(static_cast<int>(lFd));
            } else if (errno == EAGAIN) {
                ++u32Again;
            } else {
                // Only success and EAGAIN are expected here. Another error would mean that the
                // link itself is wrong, and the count would say nothing about renames.
                ADD_FAILURE() << "the kernel's walk failed otherwise: errno " << errno;
            }
        }
        close(iRoot);
        return u32Again;
    };

    Plant("/home/sys_cfg", climbing);
    const u32 u32Again = kernelAnswers("home/sys_cfg/victim");
    // The same walk as above, now asked of the board: all fifty opens must succeed, though a
    // single walk by the kernel may fail.
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        const int iFd = BRD_Open("/home/sys_cfg/victim", O_RDONLY, 0);
        EXPECT_GE(iFd, 0) << "errno " << errno;
        if (iFd >= 0) {
            close(iFd);
        }
    }
    EXPECT_EQ(0, BRD_WriteFileWhole("/home/sys_cfg/f", "whole", 5, 0644, false)) << "errno " << errno;
    EXPECT_EQ("whole", Content(zevtest::HostPath("/tmp/kept/f")));
    EXPECT_EQ(0, BRD_Rename("/tmp/staged", "/home/sys_cfg/g")) << "errno " << errno;
    EXPECT_EQ("staged", Content(zevtest::HostPath("/tmp/kept/g")));

    /* one that climbs off the board is refused as such, not failed otherwise */
    Plant("/home/sys_cfg", climbingOff);
    // Taken anew here, after the steps above, so that the comparison covers the refused opens
    // alone.
    const auto before = Outside();
    const size_t uRefusalsBefore = Refusals("/home/sys_cfg");
    for (int i = 0; i < 20; ++i) {
        errno = 0;
        EXPECT_EQ(nullptr, BRD_FOpen("/home/sys_cfg/victim", "r+"));
        EXPECT_EQ(EACCES, errno);
    }
    // However often the walk had to be tried, an open is recorded once: 20 opens add 20 lines.
    EXPECT_EQ(uRefusalsBefore + 20, Refusals("/home/sys_cfg"));
    EXPECT_EQ(before, Outside());

    bStop.store(true);
    renamer.join();
    // Asked last, after the thread is joined, so that the checks above have run and reported in
    // any case. If no walk met a rename, they held without being put to the test, and the result
    // is shown as skipped rather than passed.
    if (u32Again == 0) {
        GTEST_SKIP() << "the renames never met the kernel's walk (one CPU?): the failure this guards against was not shown";
    }
}

TEST_F(LinkTableTest, ARootHoldingTheHostsSystemIsRefused)
{
    const std::string usrLinked = m_strOutside + "/usr_linked";
    const std::string etcLinked = m_strOutside + "/etc_linked";
    const std::string own = m_strOutside + "/own";
    // Parents stand before their subfolders in the list, as mkdir makes one level at a time.
    for (const std::string &dir : {usrLinked, etcLinked, own, own + "/usr", own + "/etc"}) {
        ASSERT_EQ(0, mkdir(dir.c_str(), 0755)) << dir;
    }
    // One link is enough in each of the two folders: a root is refused when its usr or its etc is
    // the host's, not only when both are.
    ASSERT_EQ(0, symlink("/usr", (usrLinked + "/usr").c_str()));
    ASSERT_EQ(0, symlink("/etc", (etcLinked + "/etc").c_str()));
    // The list mixes plain names with ones that must be resolved first. By its text usrLinked +
    // "/usr/.." is usrLinked again, but on disk the link leads to the host's /usr, whose parent is
    // the host's root; neither may be taken.
    for (const std::string &bad : {std::string("/usr"), std::string("/etc"), std::string("/usr/"), usrLinked, etcLinked,
                                   usrLinked + "/usr/..", std::string("/tmp/../etc")}) {
        EXPECT_EQ(1u, BRD_SetRoot(bad.c_str())) << bad;
        EXPECT_EQ(m_strRoot, BRD_Root()) << "a refused root replaced the board root";
    }
    /* a board's own usr and etc are its own */
    ASSERT_EQ(0u, BRD_SetRoot(own.c_str()));
    // Compared in canonical form, as the way to the temporary folder may itself pass through a
    // link.
    EXPECT_EQ(std::filesystem::canonical(own).string(), BRD_Root());
    ASSERT_EQ(0u, BRD_SetRoot(m_strRoot.c_str()));
}

}  // namespace
