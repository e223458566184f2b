/*
 * Test support: the run log as a test reads it. One set-up opens the log
 * into the board's run log file at a level; the readers take the file as it
 * stands, count a text in it, or wait for a line that the log's own task has
 * still to write; a fixture that derives from LogReading has them as members.
 * Header only: a test that includes it links the log.
 */
#ifndef ZEV_TESTING_RUN_LOG_H
#define ZEV_TESTING_RUN_LOG_H

#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "eventually.h"
#include "ivra_log.h"

namespace zevtest {

/* The log's memory of u32Bytes, and the lines of every module from u8Level
 * up written to the run log of the current board. */
inline ::testing::AssertionResult OpenRunLog(u8 u8Level, u32 u32Bytes = 0x300000)
{
    if (IVRA_PrintInit(u32Bytes) != 0) {
        return ::testing::AssertionFailure() << "the log refused a memory of " << u32Bytes << " bytes";
    }
    (void)IVRA_LogControl(0, u8Level, IVRA_LOG_TO_FILE);
    return ::testing::AssertionSuccess();
}

/* The run log of the current board as it stands ("" while there is none). */
inline std::string RunLog() { return ReadBoardFile(IVRA_RUN_LOG_PATH); }

/* How often text stands in the run log. */
inline size_t CountInLog(const std::string &text)
{
    const std::string log = RunLog();
    size_t uCount = 0;
    for (size_t at = log.find(text); !text.empty() && at != std::string::npos; at = log.find(text, at + text.size())) {
        ++uCount;
    }
    return uCount;
}

/* Waits until the run log holds text; fails the test with the log when it never comes. */
inline bool WaitForLog(const std::string &text)
{
    if (Eventually([&text] { return RunLog().find(text) != std::string::npos; })) {
        return true;
    }
    ADD_FAILURE() << "not in the run log: " << text << "\n" << RunLog();
    return false;
}

/* The same readers as members of a fixture, for the tests derived from it. */
class LogReading {
protected:
    static std::string RunLog() { return zevtest::RunLog(); }
    static size_t CountInLog(const std::string &text) { return zevtest::CountInLog(text); }
    static bool WaitForLog(const std::string &text) { return zevtest::WaitForLog(text); }
};

}  // namespace zevtest

#endif
