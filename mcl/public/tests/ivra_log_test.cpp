/*
 * Checks the run log through its public calls: a case sets the module control bytes with
 * IVRA_LogControl, prints lines or traces, then compares the run log file or the captured stdout
 * with the expected text. The fixture starts the log on a prepared board before each LogTest case,
 * so such a case begins with an empty run log. The rotation case stands outside the fixture,
 * because it needs a limit of 1000 bytes and handles its own board root. Captures of stdout have
 * to begin before the call under test and end before the comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "run_log.h"
#include "text_pattern.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::RunLog;

// Matches the date and time with the space after them, so that the exact layout can be checked
// whatever the clock says.
const char kStamp[] = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )";

class LogTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        // The board has to be ready first, because IVRA_PrintInit works on board files: the run
        // log and the private settings. A failed ASSERT here makes gtest skip the body of the
        // case.
        BoardTest::SetUp();
        ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
    }
};

TEST_F(LogTest, FileLineHasTheExactLayout)
{
    IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
    IVRA_LogPrint(IVRA_MODULE_TIME, IVRA_LOG_ERR, "/src/mcl/time_manager/time_mgr.cpp", 321, "zone %d", 72);
    // The file name is padded to 25 columns: time_mgr.cpp has 12 characters, so 13 spaces follow.
    // The module number has two digits, and the anchors at both ends rule out anything before or
    // after the single line.
    const zevtest::TextPattern expected(std::string("^") + kStamp + R"(ERR M07 time_mgr\.cpp {13}\[321\]:zone 72\n$)");
    EXPECT_TRUE(expected.Matches(RunLog())) << RunLog();
}

TEST_F(LogTest, ConsoleLineHasTheExactLayout)
{
    IVRA_LogControl(0, 1, IVRA_LOG_TO_CONSOLE);
    testing::internal::CaptureStdout();
    IVRA_LogPrint(3, IVRA_LOG_INF, "a.cpp", 9, "x=%s", "y");
    std::string out = testing::internal::GetCapturedStdout();
    // The same 25 columns as in the file: a.cpp has 5 characters and 20 spaces follow.
    const zevtest::TextPattern expected(std::string("^") + kStamp + R"(INF M03 a\.cpp {20}\[9\]:x=y\n$)");
    EXPECT_TRUE(expected.Matches(out)) << out;
    EXPECT_EQ("", RunLog()) << "console only";
}

TEST_F(LogTest, ThresholdAndLevels)
{
    struct Case {
        u8 u8Threshold;
        u8 u8Level;
        bool bKept;
    };
    // A line is kept when its level reaches the module's threshold, so 3 passes 3 but not 4. Level
    // 4 is the exception: it passes even a threshold of 15.
    const Case astCases[] = {
        {15, 4, true},   /* level 4 always passes */
        {4, 3, false},
        {1, 1, true},
        {2, 1, false},
        {3, 3, true},
    };
    for (const Case &c : astCases) {
        IVRA_LogControl(5, c.u8Threshold, IVRA_LOG_TO_FILE);
        // The rows share one growing run log, so each row looks for growth past the size taken
        // just before its own line.
        size_t before = RunLog().size();
        IVRA_LogPrint(5, c.u8Level, "t.cpp", 1, "threshold %u level %u", c.u8Threshold, c.u8Level);
        EXPECT_EQ(c.bKept, RunLog().size() > before) << int(c.u8Threshold) << "/" << int(c.u8Level);
    }
}

TEST_F(LogTest, CallsThatWriteNothing)
{
    struct Case {
        const char *pszWhat;
        bool bEveryModuleLogs;   /* every module's control set to level 1 into the file first */
        u8 u8Module;
        const char *pszFormat;
        bool bSuspended;
    };
    const Case astCases[] = {
        {"a module whose control byte is zero", false, 9, "dropped", false},
        {"a module above 64", true, 65, "dropped", false},
        {"a null format", true, 1, nullptr, false},
        {"a suspended log", true, 1, "while suspended", true},
    };
    for (const Case &c : astCases) {
        ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
        // The first row needs module 9's control byte still at zero, so it makes no control call.
        // The other rows open every module, so that only the condition under test can explain a
        // missing line.
        if (c.bEveryModuleLogs) {
            IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
        }
        if (c.bSuspended) {
            IVRA_LogSuspend();
        }
        // The null has to be passed as the format itself; sent through "%s" it would be an
        // argument to a valid format and test something else.
        if (c.pszFormat == nullptr) {
            IVRA_LogPrint(c.u8Module, IVRA_LOG_ERR, "t.cpp", 1, nullptr);
        } else {
            IVRA_LogPrint(c.u8Module, IVRA_LOG_ERR, "t.cpp", 1, "%s", c.pszFormat);
        }
        if (c.bSuspended) {
            // Resuming before the check shows that the line was dropped and not merely held back,
            // and keeps the suspension from reaching past this row.
            IVRA_LogResume();
        }
        EXPECT_EQ("", RunLog()) << c.pszWhat;
    }
}

TEST_F(LogTest, ModuleAboveSixtyFourIsRefused)
{
    IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
    testing::internal::CaptureStdout();
    // The refusal has two signs: the return value 1 and a message on stdout that names the module
    // number.
    EXPECT_EQ(1u, IVRA_LogControl(65, 4, 3));
    EXPECT_EQ("Err: ModId(65)\n", testing::internal::GetCapturedStdout());
    // 64 is the highest module number accepted, and the earlier call for module 0 has opened it as
    // well.
    IVRA_LogPrint(64, IVRA_LOG_ERR, "t.cpp", 1, "module 64 is a log module");
    EXPECT_NE(std::string::npos, RunLog().find("M64"));
}

TEST_F(LogTest, ControlOfModuleZeroSetsEveryByte)
{
    // A control byte holds the destination in its high half and the threshold in its low half:
    // threshold 4 with destination 2 gives 0x24, and threshold 1 with destination 3 gives 0x31.
    IVRA_LogControl(0, 4, 2);
    for (u8 u8Ctrl : LogModuleLevel) {
        EXPECT_EQ(0x24, u8Ctrl);
    }
    IVRA_LogControl(12, 1, 3);
    EXPECT_EQ(0x31, LogModuleLevel[12]);
    // Setting one module leaves its neighbour at the value given to all.
    EXPECT_EQ(0x24, LogModuleLevel[11]);
}

TEST_F(LogTest, AResumedLogWritesAgain)
{
    IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
    IVRA_LogSuspend();
    IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "while suspended");
    IVRA_LogResume();
    // Still empty after the resume: lines printed during a suspension are not queued for later.
    EXPECT_EQ("", RunLog());
    IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "after resume");
    EXPECT_NE(std::string::npos, RunLog().find("after resume"));
}

TEST_F(LogTest, SourcePathIsCutToItsFileName)
{
    IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
    // Both separators count, even mixed in one path, and the cut is made after the last of them.
    // The spaces around the name in the searches below show that no piece of the path is left in
    // front of it.
    IVRA_LogPrint(1, IVRA_LOG_ERR, "dir\\sub/name.cpp", 1, "m");
    IVRA_LogPrint(1, IVRA_LOG_ERR, "C:\\x\\y.cpp", 2, "m");
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find(" name.cpp "));
    EXPECT_NE(std::string::npos, log.find(" y.cpp "));
    EXPECT_EQ(std::string::npos, log.find("sub/"));
}

TEST_F(LogTest, LongMessagesAreCut)
{
    IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
    std::string longText(500, 'x');
    IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "%s", longText.c_str());
    std::string log = RunLog();
    // The message starts two characters after this position. The ASSERT matters, because npos + 2
    // would wrap to 1 and compare the wrong text.
    size_t colon = log.find("]:");
    ASSERT_NE(std::string::npos, colon);
    // Of the 500 characters 199 are kept, and the line end is still added after the cut.
    EXPECT_EQ(std::string(199, 'x') + "\n", log.substr(colon + 2));
}

TEST(LogRotationTest, FullRunLogMovesToTheBackupWithItsMarker)
{
    std::string root = zevtest::MakeBoardRoot();
    ASSERT_TRUE(zevtest::OpenRunLog(1, 1000));
    std::string lastBefore;
    int i = 0;
    // Stops at the first line that causes a rotation. A line takes 64 or 65 bytes here, so about
    // fifteen fill the 1000 bytes; the bound of 100 ends the loop if no backup ever appears. After
    // the loop i - 1 is the number of the last line printed.
    while (!BoardFileExists(IVRA_RUN_LOG_BACKUP_PATH) && i < 100) {
        lastBefore = std::to_string(i);
        IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "line %d", i++);
    }
    ASSERT_TRUE(BoardFileExists(IVRA_RUN_LOG_BACKUP_PATH));
    std::string backup = ReadBoardFile(IVRA_RUN_LOG_BACKUP_PATH);
    std::string current = RunLog();
    /* the backup ends with the marker, with no line end after it */
    const std::string marker = IVRA_RUN_LOG_FULL_MARK;
    // Guards the subtraction below, which would wrap around for a backup shorter than the marker.
    ASSERT_GE(backup.size(), marker.size());
    EXPECT_EQ(marker, backup.substr(backup.size() - marker.size()));
    // The marker counts towards the limit too.
    EXPECT_LE(backup.size(), 1000u);
    /* the line that did not fit is the first and only line of the new run log */
    const zevtest::TextPattern onlyLine(std::string("^") + kStamp + "ERR M01 t\\.cpp {20}\\[1\\]:line " +
                                        std::to_string(i - 1) + "\n$");
    EXPECT_TRUE(onlyLine.Matches(current)) << current;
    EXPECT_EQ(std::string::npos, backup.find("line " + std::to_string(i - 1) + "\n"));
    /* the move went through the board shell */
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/shell.log").find("exit=0 mv -f /mnt/sub_bin/sys_log/run_log.log"));
    zevtest::RemoveTree(root);
}

TEST_F(LogTest, StartAppendsToAnExistingRunLogAndLoadsPrivateSettings)
{
    EXPECT_TRUE(BoardFileExists("/home/sys_cfg/system_private_info.ivra"));
    IVRA_LogControl(0, 1, IVRA_LOG_TO_FILE);
    IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "first");
    // A second start on the same board must keep what the run log already holds.
    ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
    IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "second");
    std::string log = RunLog();
    EXPECT_LT(log.find("first"), log.find("second"));
}

TEST_F(LogTest, MessageTracesShowHeaderAndPayload)
{
    MsgHead *pstMsg = nullptr;
    // A 12-byte head and 2 payload bytes. Numbers in the head are stored low byte first: source
    // module 1, destination module 7, and the payload length 2 in the last two bytes.
    u8 au8Block[IVRA_MSG_HEAD_LEN + 2] = {0x01, 0x00, 0x07, 0x00, 0x01, 0x0B, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0xAB, 0xCD};
    pstMsg = reinterpret_cast<MsgHead *>(au8Block);
    IVRA_LogControl(0, 4, 3);
    testing::internal::CaptureStdout();
    IVRA_TraceSendMsg(pstMsg, 2, "x/y.cpp", 42);   /* source module 1 has threshold 4: not printed */
    IVRA_LogControl(1, 1, 3);
    IVRA_TraceSendMsg(pstMsg, 2, "x/y.cpp", 42);
    IVRA_TraceRecvMsg(pstMsg, 2, "x/y.cpp", 43);   /* destination module 7 has threshold 4 */
    IVRA_TraceBytes("cap:", au8Block + 12, 2, "z.cpp", 5);
    std::string out = testing::internal::GetCapturedStdout();
    // Only the second send and the byte dump appear. A send is judged by the control byte of its
    // source module, a receive by that of its destination, and IVRA_TraceBytes takes no module at
    // all. Traces pad the file name to 30 columns, not 25, the line number to 4 and the length to
    // 3.
    std::string expected = std::string("y.cpp") + std::string(25, ' ') + "[42  ]: >>Send msg[  2]: 01 00 07 00 01 0B 05 00 00 00 02 00 :: AB CD\n" +
                           "z.cpp" + std::string(25, ' ') + "[5   ]: cap: AB CD\n";
    EXPECT_EQ(expected, out);
}

/* The TLS material (0x620) and a certificate import (0x0E0A) carry a pass
 * phrase: their traces show the head and the length only. */
TEST_F(LogTest, TracesOfMessagesWithAPassPhraseWithholdTheirPayload)
{
    struct Case {
        // The two halves of the message type in the order they have in the head, low byte first:
        // 0x20, 0x06 is type 0x620.
        u8 u8TypeLo, u8TypeHi;
    } kCases[] = {{0x20, 0x06}, {0x0A, 0x0E}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.u8TypeHi));
        u8 au8Block[IVRA_MSG_HEAD_LEN + 4] = {0x1C, 0x00, 0x0B, 0x00, c.u8TypeLo, c.u8TypeHi, 0x05, 0x00,
                                              0x00, 0x00, 0x04, 0x00, 's',  'e',  'c',  'r'};
        MsgHead *pstMsg = reinterpret_cast<MsgHead *>(au8Block);
        // Opens every module, so both the send and the receive trace are printed and the withheld
        // payload is not just a filtered line.
        IVRA_LogControl(0, 1, 3);
        testing::internal::CaptureStdout();
        IVRA_TraceSendMsg(pstMsg, 4, "x/y.cpp", 42);
        IVRA_TraceRecvMsg(pstMsg, 4, "x/y.cpp", 43);
        const std::string out = testing::internal::GetCapturedStdout();
        char acHead[64];
        snprintf(acHead, sizeof(acHead), "1C 00 0B 00 %02X %02X 05 00 00 00 04 00 :: (4 bytes withheld)\n", c.u8TypeLo,
                 c.u8TypeHi);
        EXPECT_EQ(std::string("y.cpp") + std::string(25, ' ') + "[42  ]: >>Send msg[  4]: " + acHead + "y.cpp" +
                      std::string(25, ' ') + "[43  ]: >>Recv msg[  4]: " + acHead,
                  out);
        // These are the hex codes of the four payload characters, which a plain dump would have
        // shown.
        EXPECT_EQ(std::string::npos, out.find("73 65 63 72"));
    }
}

}  // namespace
