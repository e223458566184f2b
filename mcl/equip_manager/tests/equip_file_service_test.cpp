/*
 * The equipment manager's file service 0x0151..0x0155 as a requester sees
 * it: the five operations on board files and their answers, and the paths
 * and framings it refuses without touching anything.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "equip_file_process.h"
#include "equip_result.h"
#include "module_one_fixture.h"
#include "msg_manager.h"
#include "temp_dir.h"

namespace eqmtest {
namespace {

constexpr u16 kBatt = 22;   /* the energy-management plug-in, the service's main user */

/* A path as it travels: u8 L counting the NUL, the text and its NUL. */
std::string PathField(const std::string &path)
{
    // The first byte is the text's length plus one: "/tmp/x" travels as 7, its six characters and
    // the NUL. One byte holds at most 255, so this helper serves paths of up to 254 characters; a
    // longer one would wrap the length, which is why the overlong path further down is framed by
    // hand.
    return std::string(1, static_cast<char>(path.size() + 1)) + path + std::string(1, '\0');
}

std::string U8(unsigned v) { return std::string(1, static_cast<char>(v & 0xFF)); }

// One piece of a write request: u32 offset, u16 byte count, then the bytes. A write carries a u8
// number of such pieces after its path field.
std::string Chunk(u32 u32Offset, const std::string &data)
{
    return U32(u32Offset) + U16s({static_cast<unsigned>(data.size())}) + data;
}

/* Every regular file and link of a host tree with its content (a link with its target). */
std::map<std::string, std::string> g_tree;
// nftw() hands its callback no context argument, so the entries are gathered in the global g_tree,
// which Snapshot() clears before a walk and copies afterwards.
int Collect(const char *pszPath, const struct stat *pstStat, int iFlag, struct FTW *)
{
    if (iFlag == FTW_SL) {
        char szTarget[512] = {0};
        // readlink() does not terminate what it stores; the target is therefore built from the
        // returned count, and a failed call (-1) is recorded as an empty target.
        ssize_t n = readlink(pszPath, szTarget, sizeof(szTarget) - 1);
        g_tree[pszPath] = "-> " + std::string(szTarget, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (iFlag == FTW_F && S_ISREG(pstStat->st_mode)) {
        std::ifstream in(pszPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        g_tree[pszPath] = ss.str();
    } else if (iFlag == FTW_D) {
        // Folders get an entry of their own, marked by the trailing slash, so that making or
        // removing an empty folder also shows up when two snapshots are compared.
        g_tree[std::string(pszPath) + "/"] = "";
    }
    // Any other value than 0 would end the walk early and leave the rest of the tree out of the
    // snapshot.
    return 0;
}

// Sends requests to the file service on a simulated board and keeps a second host folder beside
// it. A request that escapes the board through a link would have to change that folder, and
// Snapshot() covers both trees.
class FileServiceTest : public ModuleOneTest {
protected:
    void SetUp() override
    {
        ModuleOneTest::SetUp();
        ASSERT_EQ(0, EquipFileProcessInit());
        // With an empty path the next line would write to "/victim" in the root of the host
        // itself, so the test stops here.
        ASSERT_FALSE(m_strOutside.empty());
        std::ofstream(m_strOutside + "/victim") << "host file";
    }

    /* One request from the battery logs' module; its one answer. */
    Reply Ask(u16 u16Type, const std::string &payload, u16 u16Sequence = 0x5A)
    {
        // These checks are EXPECT_ and not ASSERT_, since gtest's ASSERT_ macros return without a
        // value and cannot stand in a function that returns a Reply. The answer has to carry the
        // request's own type and sequence number, which leaves the callers just the payload to
        // compare.
        EXPECT_EQ(0, Dispatch(kBatt, u16Type, payload, u16Sequence));
        Reply stReply = Only(kBatt);
        EXPECT_EQ(u16Type, stReply.type);
        EXPECT_EQ(u16Sequence, stReply.seq);
        EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, stReply.src);
        return stReply;
    }

    /* The board's files (less the run log and the simulator's records, which
     * the test itself changes) and the host folder outside the board. */
    std::map<std::string, std::string> Snapshot()
    {
        // Collect() only adds entries; without the clear, files deleted since the last snapshot
        // would still be listed.
        g_tree.clear();
        // FTW_PHYS reports a link as itself and does not follow it. The tests plant links to other
        // folders, whose content would otherwise be listed under the link's name, and Collect()
        // would not see the link. The 16 is the number of folders nftw() may hold open at once.
        nftw(m_strRoot.c_str(), Collect, 16, FTW_PHYS);
        nftw(m_strOutside.c_str(), Collect, 16, FTW_PHYS);
        for (auto it = g_tree.begin(); it != g_tree.end();) {
            // The run log is matched anywhere in the path, whereas rfind() with position 0 is a
            // prefix test: a "sim" folder counts as noise just directly below the board's root.
            const bool bNoise = it->first.find("/mnt/sub_bin/sys_log/") != std::string::npos ||
                                it->first.rfind(m_strRoot + "/sim/", 0) == 0;
            // erase() returns the entry after the removed one; advancing the erased iterator
            // instead would be undefined.
            it = bNoise ? g_tree.erase(it) : std::next(it);
        }
        return g_tree;
    }

    // Has to stay above m_strOutside: members are initialised in the order of their declaration,
    // and the reference below is bound to this object's path.
    zevtest::TempDir m_outside{"outside"};
    const std::string &m_strOutside = m_outside.Path();
};

// Create answers a u16 result and the path field as it was sent. The same request is made twice,
// before and after the folder exists: result 1 and then 0 show that missing parent folders are not
// made on the way.
TEST_F(FileServiceTest, CreateMakesAMissingFileAndKeepsAnExistingOne)
{
    Reply stReply = Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, PathField("/mnt/log/batt_test/batt_test_total.log"), 0x11);
    EXPECT_EQ(U16s({1}) + PathField("/mnt/log/batt_test/batt_test_total.log"), stReply.payload) << "no such folder";

    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test", 0755));
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, PathField("/mnt/log/batt_test/batt_test_total.log"), 0x11);
    EXPECT_EQ(U16s({0}) + PathField("/mnt/log/batt_test/batt_test_total.log"), stReply.payload);
    EXPECT_TRUE(zevtest::BoardFileExists("/mnt/log/batt_test/batt_test_total.log"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/mnt/log/batt_test/batt_test_total.log"));

    // An existing file also gives result 0, so the answer alone cannot tell it from a new one. The
    // content check is what proves that the file was not truncated.
    zevtest::WriteBoardFile("/tmp/kept", "old lines");
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, PathField("/tmp/kept"));
    EXPECT_EQ(U16s({0}) + PathField("/tmp/kept"), stReply.payload);
    EXPECT_EQ("old lines", zevtest::ReadBoardFile("/tmp/kept"));
}

// The same request is sent twice: the first removes the file (0), the second finds nothing left to
// remove (1). Both answers repeat the path.
TEST_F(FileServiceTest, DeleteRemovesAFileAndAnswersOneForAMissingOne)
{
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test", 0755));
    const std::string path = "/mnt/log/batt_test/batt_test_first.log";
    zevtest::WriteBoardFile(path, "record");
    EXPECT_EQ(U16s({0}) + PathField(path), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, PathField(path)).payload);
    EXPECT_FALSE(zevtest::BoardFileExists(path));
    EXPECT_EQ(U16s({1}) + PathField(path), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, PathField(path)).payload);
}

TEST_F(FileServiceTest, TheUnitsOwnSettingsFilesAreReadButNeverChanged)
{
    /* one 4-byte write into the relation file's head would have it renewed empty at the next start */
    const std::vector<std::string> kOwn = {
        "/home/sys_cfg/eqmg_equip_almrelation.ivra", "/home/sys_cfg/eqmg_equip_almenable.ivra",
        "/home/sys_cfg/eqmg_equip_info.ivra",        "/home/sys_cfg/eqmg_equip_80071002.ivra",
        "/home/sys_cfg/timemg_cfg.ivra",             "/home/sys_cfg/system_private_info.ivra",
        "/home/sys_cfg/plc_cfg.ivra",                "/home/sys_cfg/missing.ivra",
    };
    for (const std::string &path : kOwn) {
        // The file named "missing" is left out on purpose. On an existing file a create would
        // change nothing visible; on this one a create or write that got through would add an
        // entry to the snapshot.
        if (path.find("missing") == std::string::npos) {
            zevtest::WriteBoardFile(path, "settings");
        }
    }
    zevtest::WriteBoardFile("/tmp/upload", "foreign");
    auto Refused = [](const std::string &path) { return U16s({EQM_FILE_REFUSED}) + PathField(path); };
    // Taken after the last file has been planted, so that from here on any difference comes from a
    // request.
    const std::map<std::string, std::string> before = Snapshot();
    for (const std::string &path : kOwn) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Refused(path), Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, PathField(path)).payload);
        EXPECT_EQ(Refused(path), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, PathField(path)).payload);
        EXPECT_EQ(Refused(path), Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField(path) + U8(1) + Chunk(0, "\1\0\0\0")).payload);
        // Each path is tried in both roles: as destination, which would overwrite it with
        // "foreign", and as source, which would take it away. A move answers the u16 number of
        // pairs and one result byte per pair, without repeating the paths.
        EXPECT_EQ(U16s({2}) + U8(EQM_FILE_REFUSED) + U8(EQM_FILE_REFUSED),
                  Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE, U16s({2}) + PathField("/tmp/upload") + PathField(path) +
                                                        PathField(path) + PathField("/tmp/out")).payload);
        EXPECT_EQ(before, Snapshot());
    }
    /* reading stays allowed */
    const std::string path = "/home/sys_cfg/eqmg_equip_info.ivra";
    EXPECT_EQ(U16s({0}) + PathField(path) + U32(0) + U16s({8}) + "settings",
              Ask(IVRA_MSG_EQ_PLUGIN_READ_FILE, PathField(path) + U32(0) + U16s({8})).payload);
}

// The bound applies to offset plus length and is inclusive. With a limit of 16777216, four bytes
// at 16777212 end exactly on it and are taken; at 16777213 they end one byte beyond and give
// result 1.
TEST_F(FileServiceTest, AWriteEndsWithinSixteenMebibytes)
{
    const std::string path = "/tmp/transfer.bin";
    const u32 kMax = 16u * 1024u * 1024u;
    struct Case {
        u32 u32Offset;
        std::string data;
        u16 u16Result;
    };
    // An empty chunk is held to the same bound: allowed at the limit, refused one past it, though
    // it has no bytes to write. In the last row 0xFFFFFFFF + 1 is 0 in 32 bits, so a sum formed in
    // a u32 would pass as a tiny file.
    const Case kCases[] = {
        {kMax - 4, "last", 0},
        {kMax - 3, "last", 1},
        {kMax, "", 0},
        {kMax + 1, "", 1},
        {0x7FFFFFF6u, "0123456789", 1},   /* the 2 GiB file of one 10-byte request */
        {0xFFFFFFFFu, "x", 1},
    };
    for (const Case &c : kCases) {
        // The file is removed before each case, so its size afterwards is the work of that case
        // alone.
        SCOPED_TRACE(std::to_string(c.u32Offset) + " +" + std::to_string(c.data.size()));
        (void)BRD_Unlink(path.c_str());
        EXPECT_EQ(U16s({c.u16Result}) + PathField(path),
                  Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField(path) + U8(1) + Chunk(c.u32Offset, c.data)).payload);
        struct stat st = {};
        // A refused write may leave no file at all, hence the condition; if there is one, it must
        // not exceed the limit.
        if (BRD_Stat(path.c_str(), &st) == 0) {
            EXPECT_LE(static_cast<u64>(st.st_size), kMax);
        }
    }
    /* one chunk beyond the bound: none of the request's chunks is written */
    zevtest::WriteBoardFile(path, "keep");
    // The first chunk is valid by itself, but the second ends at the limit plus one. "keep"
    // survives only if all chunks are checked before the first is written.
    EXPECT_EQ(U16s({1}) + PathField(path), Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField(path) + U8(2) + Chunk(0, "lost") +
                                                                              Chunk(kMax, "x")).payload);
    EXPECT_EQ("keep", zevtest::ReadBoardFile(path));
}

// The length byte may cover more than one closing zero. Here the name has 36 characters and the
// field 38 bytes: text and two zeros. The file is opened under the bare name, while the answer
// returns the field as sent, both zeros included. Write, move and delete are all tried, the move
// with padding on both of its paths.
TEST_F(FileServiceTest, APathPaddedWithZeroBytesToItsFieldWidthIsTaken)
{
    /* a 37-character name in a 38-byte field has one zero, a 36-character one two */
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test", 0755));
    const std::string path = "/mnt/log/batt_test/batt_test_bv1.log";
    const std::string field = U8(38) + path + std::string(2, '\0');
    EXPECT_EQ(U16s({0}) + field, Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, field + U8(1) + Chunk(0, "bv")).payload);
    EXPECT_EQ("bv", zevtest::ReadBoardFile(path));
    const std::string moved = "/mnt/log/batt_test/batt_test_bv2.log";
    EXPECT_EQ(U16s({1}) + U8(0),
              Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE, U16s({1}) + field + U8(38) + moved + std::string(2, '\0')).payload);
    EXPECT_EQ("bv", zevtest::ReadBoardFile(moved));
    const std::string movedField = U8(38) + moved + std::string(2, '\0');
    EXPECT_EQ(U16s({0}) + movedField, Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, movedField).payload);
    EXPECT_FALSE(zevtest::BoardFileExists(moved));
}

// "head" fills bytes 0 to 3 and "tail" starts at 100, so the gap of 96 bytes in between has to
// read as zeros and the file is 104 bytes long.
TEST_F(FileServiceTest, WriteCreatesTheFileAndPutsEveryChunkAtItsOffset)
{
    const std::string path = "/mnt/log/batt_test.log";
    Reply stReply = Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField(path) + U8(2) + Chunk(0, "head") + Chunk(100, "tail"));
    EXPECT_EQ(U16s({0}) + PathField(path), stReply.payload);
    EXPECT_EQ("head" + std::string(96, '\0') + "tail", zevtest::ReadBoardFile(path));

    /* chunks of a known file overwrite in place and leave the rest */
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField(path) + U8(1) + Chunk(1, "EA"));
    EXPECT_EQ(U16s({0}) + PathField(path), stReply.payload);
    EXPECT_EQ("hEAd" + std::string(96, '\0') + "tail", zevtest::ReadBoardFile(path));

    /* no chunk at all still makes the file */
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField("/tmp/empty.log") + U8(0));
    EXPECT_EQ(U16s({0}) + PathField("/tmp/empty.log"), stReply.payload);
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/empty.log"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/tmp/empty.log"));
}

// The answer repeats path, offset and length and then carries as many bytes as were asked for, so
// its size does not depend on the file. The result tells how many of them are real: 0 for all, 2
// when the file ends too soon, 1 when there is no file.
TEST_F(FileServiceTest, ReadAnswersTheBytesAndZeroesWhatTheFileDoesNotHold)
{
    zevtest::WriteBoardFile("/mnt/log/four", "abcd");
    struct Case {
        const char *pszPath;
        u32 u32Offset;
        u16 u16Length;
        u16 u16Result;
        std::string data;
    };
    // The file holds four bytes. Ten from offset 0 give "abcd" and six zeros with result 2; three
    // from offset 9, wholly past the end, give three zeros and also 2. A length of 0 is satisfied
    // by nothing and gives 0.
    const Case kCases[] = {
        {"/mnt/log/four",    1, 2,  0, "bc"},
        {"/mnt/log/four",    0, 10, 2, "abcd" + std::string(6, '\0')},
        {"/mnt/log/four",    9, 3,  2, std::string(3, '\0')},
        {"/mnt/log/missing", 7, 5,  1, std::string(5, '\0')},
        {"/mnt/log/four",    0, 0,  0, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.pszPath) + " @" + std::to_string(c.u32Offset) + " +" + std::to_string(c.u16Length));
        Reply stReply = Ask(IVRA_MSG_EQ_PLUGIN_READ_FILE, PathField(c.pszPath) + U32(c.u32Offset) + U16s({c.u16Length}));
        EXPECT_EQ(U16s({c.u16Result}) + PathField(c.pszPath) + U32(c.u32Offset) + U16s({c.u16Length}) + c.data,
                  stReply.payload);
    }
    // Reading a missing file must not create it.
    EXPECT_FALSE(zevtest::BoardFileExists("/mnt/log/missing"));
}

// Pairs are carried out in the order they are listed, and each gets its own result byte: 0 for
// moved, 1 for a missing source, 2 where the source stays in place.
TEST_F(FileServiceTest, MoveRotatesFilesAndRefusesWhatWouldLoseData)
{
    zevtest::WriteBoardFile("/mnt/log/bt.0", "newest");
    zevtest::WriteBoardFile("/mnt/log/bt.1", "older");
    zevtest::WriteBoardFile("/mnt/log/bt.2", "oldest");
    auto Pair = [](const std::string &from, const std::string &to) { return PathField(from) + PathField(to); };

    /* a rotation lists the highest number first, so each move finds its destination moved on */
    Reply stReply = Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE,
                        U16s({2}) + Pair("/mnt/log/bt.1", "/mnt/log/bt.2") + Pair("/mnt/log/bt.0", "/mnt/log/bt.1"));
    // In the opposite order bt.0 would first overwrite bt.1, and "older" would be lost instead of
    // "oldest".
    EXPECT_EQ(U16s({2}) + U8(0) + U8(0), stReply.payload);
    EXPECT_FALSE(zevtest::BoardFileExists("/mnt/log/bt.0"));
    EXPECT_EQ("newest", zevtest::ReadBoardFile("/mnt/log/bt.1"));
    EXPECT_EQ("older", zevtest::ReadBoardFile("/mnt/log/bt.2"));

    /* onto itself (also spelt differently), a missing source, an empty source */
    zevtest::WriteBoardFile("/tmp/empty", "");
    // The second pair names one file in two spellings, so comparing the texts would not be enough
    // to notice it. The third must leave its destination alone although bt.2 exists. The fourth
    // keeps its empty source and still makes an empty destination. One pair's result does not stop
    // the following ones.
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE, U16s({4}) + Pair("/mnt/log/bt.1", "/mnt/log/bt.1") +
                                                   Pair("/mnt/log/bt.1", "/mnt/log//./bt.1") +
                                                   Pair("/mnt/log/none", "/mnt/log/bt.2") +
                                                   Pair("/tmp/empty", "/tmp/empty.moved"));
    EXPECT_EQ(U16s({4}) + U8(2) + U8(2) + U8(1) + U8(2), stReply.payload);
    EXPECT_EQ("newest", zevtest::ReadBoardFile("/mnt/log/bt.1"));
    EXPECT_EQ("older", zevtest::ReadBoardFile("/mnt/log/bt.2"));
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/empty"));
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/empty.moved"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/tmp/empty.moved"));

    /* across areas, replacing the destination */
    stReply = Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE, U16s({1}) + Pair("/mnt/log/bt.2", "/mnt/usb/bt.2"));
    EXPECT_EQ(U16s({1}) + U8(0), stReply.payload);
    EXPECT_EQ("older", zevtest::ReadBoardFile("/mnt/usb/bt.2"));

    // A request for no pairs is valid and is answered by the count 0 alone.
    EXPECT_EQ(U16s({0}), Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE, U16s({0})).payload);
}

// Every bad path goes through all five operations, and the trees are compared after each path. The
// files planted first are the ones such a path would reach, so a request that got through would
// show up as a changed, missing or new entry.
TEST_F(FileServiceTest, PathsOutsideTheWritableAreasAreRefusedAndNothingIsTouched)
{
    zevtest::WriteBoardFile("/home/sys_cfg/victim.ivra", "live settings");
    ASSERT_EQ(0, BRD_MkdirAll(BRD_BANK0_DIR, 0755));
    zevtest::WriteBoardFile(BRD_BANK0_ROOT "victim", "software");
    zevtest::WriteBoardFile("/tmp/source", "to be moved");
    /* links that lead out of the board, into another area and onto a file */
    ASSERT_EQ(0, symlink(m_strOutside.c_str(), zevtest::HostPath("/tmp/esc").c_str()));
    ASSERT_EQ(0, symlink((m_strOutside + "/victim").c_str(), zevtest::HostPath("/tmp/esclink").c_str()));
    ASSERT_EQ(0, symlink(zevtest::HostPath("/home/sys_cfg").c_str(), zevtest::HostPath("/mnt/usb/cfg").c_str()));
    // This link is relative and its target lies in the same area, yet it is refused too: a link as
    // the file is not accepted, wherever it leads.
    ASSERT_EQ(0, symlink("victim.ivra", zevtest::HostPath("/home/sys_cfg/alias.ivra").c_str()));

    // Five characters and 250 more make 255, the largest value of the length byte, so the text
    // uses up the whole field. PathField() would have to count 256 and would send 0.
    const std::string longName = "/tmp/" + std::string(250, 'n');   /* 255 characters: no room for the NUL */
    struct Case {
        const char *pszWhy;
        std::string field;   /* u8 L and what follows it */
    };
    // In all of these the length byte agrees with the bytes that follow it, so the rest of the
    // request can still be parsed and the path itself is what gets refused. For example
    // "/tmp/source" has 11 characters: with length 11 the NUL is lacking, and with 14 the field
    // holds the text, two zeros and a stray "x".
    const Case kCases[] = {
        {"dot-dot into an area",         PathField("/tmp/../home/sys_cfg/victim.ivra")},
        {"dot-dot out of the areas",     PathField("/tmp/.." BRD_BANK0_ROOT "victim")},
        {"dot-dot at the end",           PathField("/tmp/x/..")},
        {"outside the areas",            PathField(BRD_BANK0_ROOT "victim")},
        {"system file",                  PathField("/etc/passwd")},
        {"a name that only begins so",   PathField("/home/sys_cfgx/victim.ivra")},
        {"relative",                     PathField("tmp/source")},
        {"an area itself",               PathField("/tmp/")},
        {"folder link out of the board", PathField("/tmp/esc/victim")},
        {"file link out of the board",   PathField("/tmp/esclink")},
        {"folder link into an area",     PathField("/mnt/usb/cfg/victim.ivra")},
        {"file link within an area",     PathField("/home/sys_cfg/alias.ivra")},
        {"a folder as a file",           PathField("/home/sys_cfg")},
        {"control character",            PathField("/tmp/so\nurce")},
        {"no terminator",                U8(11) + "/tmp/source"},
        {"a NUL inside",                 U8(14) + "/tmp/source" + std::string(1, '\0') + "x" + std::string(1, '\0')},
        {"empty",                        U8(0)},
        {"only the NUL",                 U8(1) + std::string(1, '\0')},
        {"only zero bytes",              U8(3) + std::string(3, '\0')},
        {"a byte after the padding",     U8(14) + "/tmp/source" + std::string(2, '\0') + "x"},
        {"overlong without terminator",  U8(255) + longName},
    };
    // A refusal returns the field byte for byte, even one without a NUL or of length 0.
    auto Refused = [](const std::string &field) { return U16s({EQM_FILE_REFUSED}) + field; };
    const std::map<std::string, std::string> before = Snapshot();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_EQ(Refused(c.field), Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, c.field).payload);
        EXPECT_EQ(Refused(c.field), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, c.field).payload);
        EXPECT_EQ(Refused(c.field), Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, c.field + U8(1) + Chunk(0, "evil")).payload);
        // A refused read keeps the shape of a normal answer: offset, length and the four bytes
        // asked for, all zero.
        EXPECT_EQ(Refused(c.field) + U32(0) + U16s({4}) + std::string(4, '\0'),
                  Ask(IVRA_MSG_EQ_PLUGIN_READ_FILE, c.field + U32(0) + U16s({4})).payload);
        // The bad path is destination of the first pair and source of the second. The other path
        // of each pair is a good one, so the refusal is due to the bad path alone.
        EXPECT_EQ(U16s({2}) + U8(EQM_FILE_REFUSED) + U8(EQM_FILE_REFUSED),
                  Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE,
                      U16s({2}) + PathField("/tmp/source") + c.field + c.field + PathField("/tmp/moved")).payload);
        EXPECT_EQ(before, Snapshot());
    }
}

// Here the framing is at fault and not the path: a length or count announces more than the payload
// holds. The whole request has to be parsed before anything is carried out, otherwise its intact
// first part would already have taken effect.
TEST_F(FileServiceTest, ARequestWhoseLengthsRunPastItsPayloadIsRefusedUntouched)
{
    zevtest::WriteBoardFile("/tmp/source", "to be moved");
    const std::map<std::string, std::string> before = Snapshot();
    const std::string refused = U16s({EQM_FILE_REFUSED});

    /* a path longer than the message: nothing of it is echoed */
    const std::string cut = U8(40) + "/tmp/source";
    EXPECT_EQ(refused + U8(0), Ask(IVRA_MSG_EQ_PLUGIN_CREATE_FILE, cut).payload);
    EXPECT_EQ(refused + U8(0), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, cut).payload);
    EXPECT_EQ(refused + U8(0), Ask(IVRA_MSG_EQ_PLUGIN_DELETE_FILE, "").payload);
    /* a good path with a chunk longer than the message, or a missing count */
    EXPECT_EQ(refused + PathField("/tmp/new"),
              Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField("/tmp/new") + U8(1) + U32(0) + U16s({50}) + "short").payload);
    // Two chunks are announced and one is present. That one is complete, but /tmp/new must not
    // appear with "one" in it.
    EXPECT_EQ(refused + PathField("/tmp/new"),
              Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField("/tmp/new") + U8(2) + Chunk(0, "one")).payload);
    EXPECT_EQ(refused + PathField("/tmp/new"), Ask(IVRA_MSG_EQ_PLUGIN_WRITE_FILE, PathField("/tmp/new")).payload);
    /* a read without offset and length */
    EXPECT_EQ(refused + PathField("/tmp/source") + U32(0) + U16s({0}),
              Ask(IVRA_MSG_EQ_PLUGIN_READ_FILE, PathField("/tmp/source") + U16s({3})).payload);
    /* a move whose second pair is cut: the first is not moved either */
    EXPECT_EQ(U16s({2}) + U8(EQM_FILE_REFUSED) + U8(EQM_FILE_REFUSED),
              Ask(IVRA_MSG_EQ_PLUGIN_MOVE_FILE,
                  U16s({2}) + PathField("/tmp/source") + PathField("/tmp/moved") + PathField("/tmp/x")).payload);
    // One comparison covers all the requests above, including the move: it announces two pairs but
    // brings three paths, and /tmp/source has to be still in its place.
    EXPECT_EQ(before, Snapshot());
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/new"));
}

// One type below and one above the served range, both with a well-formed path, so the type alone
// decides. Dispatch still returns 0 and no answer is sent; a requester gets no error for such a
// type.
TEST_F(FileServiceTest, OtherTypesOfTheRangeAreIgnored)
{
    EXPECT_EQ(0, Dispatch(kBatt, 0x0150, PathField("/tmp/x")));
    EXPECT_EQ(0, Dispatch(kBatt, 0x015F, PathField("/tmp/x")));
    EXPECT_TRUE(RecvAll(kBatt).empty());
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/x"));
}

}  // namespace
}  // namespace eqmtest
