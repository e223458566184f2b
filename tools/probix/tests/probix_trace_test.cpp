/*
 * The trace log: one stamped entry per call, opened and closed each time,
 * cut at 1023 characters, nothing for an empty text, the level threshold,
 * the move to the backup path at 1 MiB.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "probix_trace.h"
#include "text_pattern.h"

class ProbixTrace : public zevtest::BoardTest {};

namespace {

// The stamp is 27 characters: CR LF, 24 of date and time, and a space. A day below 10 is padded
// with a space.
const zevtest::TextPattern kEntry(
    "\r\n[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4} ");

}  // namespace

TEST_F(ProbixTrace, EachEntryIsCrLfStampAndTextAsFormatted)
{
    ErrorOut(4, "In function %s\n", "Probix_Reset");
    ErrorOut(1, "name %s\n", "a%sb%n");
    const std::string log = zevtest::ReadBoardFile(PROBIX_TRACE_FILE);
    zevtest::PatternGroups m;
    ASSERT_TRUE(kEntry.Finds(log, &m)) << log;
    EXPECT_EQ(log.substr(0, m[0].size()), m[0]) << "the first entry starts the log";
    EXPECT_EQ(27u, m[0].size());
    const std::string first = log.substr(27, std::string("In function Probix_Reset\n").size());
    EXPECT_EQ("In function Probix_Reset\n", first);
    // The leading space is the last character of the stamp. The text went in as an argument, so
    // its %s and %n are not read as conversions.
    EXPECT_NE(std::string::npos, log.find(" name a%sb%n\n")) << "a percent sign typed by the operator stays as it is";
    // Two stamps, 25 characters of "In function Probix_Reset\n" and 12 of "name a%sb%n\n".
    EXPECT_EQ(27u * 2 + 25 + 12, log.size());
}

TEST_F(ProbixTrace, EmptyTextsAndHigherLevelsWriteNothing)
{
    ErrorOut(4, "%s", "");
    ErrorOut(5, "level five\n");
    EXPECT_FALSE(zevtest::BoardFileExists(PROBIX_TRACE_FILE));
    // An entry whose level is above g_iLogMode is dropped: at 1, level 3 writes nothing and level
    // 1 still does.
    g_iLogMode = 1;
    ErrorOut(3, "routine entry\n");
    EXPECT_FALSE(zevtest::BoardFileExists(PROBIX_TRACE_FILE));
    ErrorOut(1, "error\n");
    // The threshold is a global of the whole test process, so it is put back for the tests that
    // follow.
    g_iLogMode = 4;
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile(PROBIX_TRACE_FILE).find("error\n"));
}

TEST_F(ProbixTrace, ALongTextIsCutTo1023Characters)
{
    ErrorOut(4, "%s", std::string(3000, 'z').c_str());
    const std::string log = zevtest::ReadBoardFile(PROBIX_TRACE_FILE);
    // The limit applies to the text alone; the stamp comes on top of it.
    EXPECT_EQ(27u + 1023u, log.size());
    EXPECT_EQ(std::string(1023, 'z'), log.substr(27));
}

TEST_F(ProbixTrace, TheEntryThatReachesOneMebibyteMovesTheFileToItsBackup)
{
    // The size check further down also shows that this older backup is replaced, not appended to.
    zevtest::WriteBoardFile("/mnt/log/probixlog.tmp", "an older backup");
    const std::string text(1000, 'q');
    /* 1027 bytes an entry: the 1021st ends at 1048567, the 1022nd crosses 1048576 */
    for (int i = 0; i < 1021; ++i) {
        ErrorOut(4, "%s", text.c_str());
    }
    EXPECT_EQ(1021u * 1027u, zevtest::ReadBoardFile(PROBIX_TRACE_FILE).size());
    ErrorOut(4, "%s", text.c_str());
    EXPECT_EQ(1022u * 1027u, zevtest::ReadBoardFile("/mnt/log/probixlog.tmp").size()) << "the crossing entry stays in it";
    EXPECT_EQ("\r\n", zevtest::ReadBoardFile(PROBIX_TRACE_FILE)) << "the new file starts with CR LF";
    ErrorOut(4, "next\n");
    // The new file's own CR LF (2), a stamp that begins with another CR LF (27) and "next\n" (5).
    EXPECT_EQ(2u + 27u + 5u, zevtest::ReadBoardFile(PROBIX_TRACE_FILE).size());
}

TEST(ProbixTracePaths, TheBackupPathReplacesOnlyAnExtensionOfTheLastName)
{
    const char *const cases[][2] = {
        {"/mnt/log/probixlog", "/mnt/log/probixlog.tmp"},
        {"/mnt/log.d/probixlog", "/mnt/log.d/probixlog.tmp"},
        {"/mnt/log/probix.log", "/mnt/log/probix.tmp"},
        {"/x.y/probix.txt", "/x.y/probix.tmp"},
    };
    for (const auto &c : cases) {
        CTrace trace;
        // In "/mnt/log.d/probixlog" the only dot belongs to a folder, so .tmp is appended; in
        // "/x.y/probix.txt" just the .txt is replaced.
        trace.Open(c[0]);   /* no board root: nothing opens, the paths are formed all the same */
        EXPECT_STREQ(c[1], trace.BackupPath()) << c[0];
    }
}
