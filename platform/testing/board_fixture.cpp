/*
 * Gives each board test its own temporary root: SetUp creates it and makes it the root of the
 * whole process, and TearDown resets the board clock and deletes the tree. The file helpers
 * resolve paths through HostPath, so they act on whichever root was set last.
 */
#include "board_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "board.h"
#include "sim_control.h"

namespace zevtest {

std::string MakeBoardRoot()
{
    const char *pszTmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the template must
    // be a writable string.
    std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-board-XXXXXX";
    char *pszDir = mkdtemp(&tmpl[0]);
    if (pszDir == nullptr) {
        ADD_FAILURE() << "cannot make a temporary board root " << tmpl;
        /* nor does the last test's root stay set: the board is the name not made, where nothing opens */
        (void)BRD_SetRoot(tmpl.c_str());
        return "";
    }
    EXPECT_EQ(0u, BRD_SetRoot(pszDir));
    EXPECT_EQ(0u, BRD_Init());
    return pszDir;
}

std::string HostPath(const std::string &boardPath)
{
    char szHost[BRD_PATH_MAX];
    EXPECT_EQ(0u, BRD_MapPath(boardPath.c_str(), szHost, sizeof(szHost))) << boardPath;
    return szHost;
}

std::string ReadBoardFile(const std::string &boardPath)
{
    // A file that cannot be opened reads as "", the same as an empty one.
    std::ifstream in(HostPath(boardPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool BoardFileExists(const std::string &boardPath) { return access(HostPath(boardPath).c_str(), F_OK) == 0; }

void WriteBoardFile(const std::string &boardPath, const std::string &content)
{
    std::ofstream out(HostPath(boardPath), std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << boardPath;
}

std::map<std::string, long> ParseDeviceState(const std::string &text)
{
    std::map<std::string, long> state;
    std::istringstream in(text);
    std::string key;
    long value = 0;
    // Stops at the first value that is not a number: "a 1 b x c 3" gives only a=1. A repeated key
    // keeps its last value.
    while (in >> key >> value) {
        state[key] = value;
    }
    return state;
}

std::map<std::string, long> BoardDeviceState(const std::string &node)
{
    const std::string path = "/sim/dev/" + node;
    return ParseDeviceState(BoardFileExists(path) ? ReadBoardFile(path) : "");
}

void BoardTest::SetUp()
{
    m_strRoot = MakeBoardRoot();
    ASSERT_FALSE(m_strRoot.empty()) << "no board root: the test stops before it joins a path to one";
}

// Also runs after SetUp's assertion failed, with m_strRoot empty.
void BoardTest::TearDown()
{
    SIM_BoardClockReset();
    RemoveTree(m_strRoot);
}

}  // namespace zevtest
