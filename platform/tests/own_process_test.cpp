/*
 * A case run in a process of its own sees none of what the cases before it
 * left in this process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "child_process.h"

namespace {

int g_iCasesInThisProcess = 0;

TEST(OwnProcess, ACaseBeforeLeavesItsMark) { ++g_iCasesInThisProcess; }

TEST(OwnProcess, TheCaseRunsWhereNoEarlierCaseRan)
{
    ++g_iCasesInThisProcess;
    if (!zevtest::InOwnProcess(60000)) {
        return;
    }
    EXPECT_EQ(1, g_iCasesInThisProcess) << "the mark of an earlier case is in this process";
}

TEST(OwnProcess, TheFreshProcessHasTheVariablesItIsGiven)
{
    if (!zevtest::InOwnProcess(60000, {"ZEV_OWN_PROCESS_PROBE=given"})) {
        return;
    }
    const char *pszProbe = getenv("ZEV_OWN_PROCESS_PROBE");
    EXPECT_STREQ("given", pszProbe != nullptr ? pszProbe : "");
}

}  // namespace
