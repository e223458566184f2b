/*
 * The daemon log: what each level lets through, the line's prefix and
 * length, the trace file's rotation at 1 MiB and its reopening, and the
 * hex dump.
 */
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "board_fixture.h"
#include "lpd_log.h"
#include "text_pattern.h"

namespace {

time_t g_tNow = 1000;
time_t FakeNow() { return g_tNow; }

class LpdLogTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        g_tNow = 1000;
        CLog_SetClock(FakeNow);
    }
    void TearDown() override
    {
        CLog_Exit(LogTrace());
        CLog_SetClock(nullptr);
        SetLogMode(0);
        SetLogLevel(3);
        zevtest::BoardTest::TearDown();
    }
    static std::string Log() { return zevtest::ReadBoardFile(LPD_LOG_PATH); }
};

TEST_F(LpdLogTest, LevelsLetThroughTheirLines)
{
    struct Case {
        int8_t scLevel;
        bool bRelease;
        bool bDebug;
    };
    const Case kCases[] = {{3, true, false}, {7, true, true}, {2, false, false}, {6, true, false}};
    SetLogMode(1);
    for (const Case &c : kCases) {
        SetLogLevel(c.scLevel);
        ReleaseOut("release %d\n", c.scLevel);
        DebugOut("debug %d\n", c.scLevel);
        PrintfOut("printf %d\n", c.scLevel);
        const std::string log = Log();
        const std::string n = std::to_string(c.scLevel);
        EXPECT_EQ(c.bRelease, log.find("release " + n + "\n") != std::string::npos) << n;
        EXPECT_EQ(c.bDebug, log.find("debug " + n + "\n") != std::string::npos) << n;
        EXPECT_EQ(c.bDebug, log.find("\nprintf " + n + "\n") != std::string::npos) << n;
    }
}

TEST_F(LpdLogTest, LinePrefixAndItsLimit)
{
    SetLogMode(1);
    SetLogLevel(7);
    ReleaseOut("100%% sure %s\n", "%d");
    const std::string log = Log();
    zevtest::PatternGroups m;
    const zevtest::TextPattern kLine(
        R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{6} \((\d{5,})\| (\d{12,})\) )100% sure %d\n$)");
    ASSERT_TRUE(kLine.Matches(log, &m)) << log;
    if (m[2].length() == 5 && m[3].length() == 12) {
        EXPECT_EQ(49u, m[1].length()) << "the message starts at character 49";
    }
    const std::string prefix = m[1];

    CLog_Exit(LogTrace());
    zevtest::WriteBoardFile(LPD_LOG_PATH, "");
    DebugOut("%s", std::string(600, 'x').c_str());
    const std::string cut = Log();
    EXPECT_EQ(511u, cut.size()) << "the line is cut to 511 characters";
    EXPECT_EQ(std::string(511 - prefix.size(), 'x'), cut.substr(prefix.size()));
}

TEST_F(LpdLogTest, EmptyPrintfWritesNothingInFileMode)
{
    SetLogMode(1);
    SetLogLevel(7);
    PrintfOut("%s", "");
    ReleaseOut("x\n");
    PrintfOut("%s", "");
    const std::string log = Log();
    EXPECT_EQ(1, static_cast<int>(std::count(log.begin(), log.end(), '\n')));
    EXPECT_EQ('x', log[log.size() - 2]);
}

TEST_F(LpdLogTest, FileMovesAsideAtOneMebibyte)
{
    SetLogMode(1);
    SetLogLevel(7);
    const std::string chunk(400, 'a');
    size_t uWritten = 0;
    std::string last;
    while (!zevtest::BoardFileExists("/tmp/lumportd.tmp")) {
        PrintfOut("%s\n", chunk.c_str());
        uWritten += chunk.size() + 1;
        ASSERT_LT(uWritten, 2u * LPD_LOG_MAX_SIZE) << "never moved aside";
    }
    const std::string moved = zevtest::ReadBoardFile("/tmp/lumportd.tmp");
    EXPECT_EQ(uWritten, moved.size()) << "everything up to the write that reached the limit";
    EXPECT_GE(moved.size(), LPD_LOG_MAX_SIZE);
    EXPECT_LT(moved.size(), LPD_LOG_MAX_SIZE + chunk.size() + 1);
    EXPECT_TRUE(zevtest::BoardFileExists(LPD_LOG_PATH));
    EXPECT_EQ("", Log()) << "a new trace file";
    PrintfOut("next\n");
    EXPECT_EQ("next\n", Log());
}

TEST_F(LpdLogTest, RemovedFileComesBackAtTheReopening)
{
    SetLogMode(1);
    SetLogLevel(3);
    ReleaseOut("one\n");
    ASSERT_EQ(0, BRD_Unlink(LPD_LOG_PATH));
    g_tNow += 9;
    ReleaseOut("two\n");
    EXPECT_FALSE(zevtest::BoardFileExists(LPD_LOG_PATH)) << "9 s: still the old stream";
    g_tNow += 1;
    ReleaseOut("three\n");
    ASSERT_TRUE(zevtest::BoardFileExists(LPD_LOG_PATH)) << "more than 9 s: reopened";
    const std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("three\n"));
    EXPECT_EQ(std::string::npos, log.find("two\n"));
}

TEST_F(LpdLogTest, TraceFileIsNotFollowedThroughALink)
{
    const std::string target = m_strRoot + "/tmp/elsewhere";
    zevtest::WriteBoardFile("/tmp/elsewhere", "");
    ASSERT_EQ(0, symlink(target.c_str(), zevtest::HostPath(LPD_LOG_PATH).c_str()));
    SetLogMode(1);
    ReleaseOut("secret\n");
    EXPECT_EQ("", zevtest::ReadBoardFile("/tmp/elsewhere"));
}

TEST_F(LpdLogTest, HexDumpOfTwentyBytes)
{
    uint8_t au8[20];
    for (int i = 0; i < 20; ++i) {
        au8[i] = static_cast<uint8_t>(i);
    }
    char sz[256];
    ASSERT_EQ(sz, BinaryToHexstr(sz, sizeof(sz), au8, sizeof(au8)));
    EXPECT_STREQ("\n0x0001: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n0x0011: 10 11 12 13 ", sz);

    char szSmall[12];
    ASSERT_EQ(szSmall, BinaryToHexstr(szSmall, sizeof(szSmall), au8, sizeof(au8)));
    EXPECT_STREQ("\n0x0001: 00", szSmall) << "bounded by the space given";

    EXPECT_EQ(nullptr, BinaryToHexstr(nullptr, 10, au8, 1));
    EXPECT_EQ(nullptr, BinaryToHexstr(sz, sizeof(sz), nullptr, 1));
    EXPECT_EQ(nullptr, BinaryToHexstr(sz, 2048, au8, 1));
    EXPECT_EQ(nullptr, BinaryToHexstr(sz, sizeof(sz), au8, 2048));
    ASSERT_EQ(sz, BinaryToHexstr(sz, sizeof(sz), au8, 0));
    EXPECT_STREQ("", sz);
}

}  // namespace
