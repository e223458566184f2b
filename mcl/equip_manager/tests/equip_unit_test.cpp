/* The equipment manager in a running sitectl on a simulated board. */
#include <gtest/gtest.h>

#include <string>

#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

// Starts the whole program on a simulated board and checks, through its run log and the equipment
// list file, what the start makes of that list. One test covers a missing list and a restart, the
// other damaged lists written before the start.
const char *const kInfoList = "/home/sys_cfg/eqmg_equip_info.ivra";
// The explicit length keeps the zero bytes, which would otherwise end the string after the first
// byte.
const std::string kEmptyList("\x01\x00\x00\x00\x00\x00\x00\x00", 8);

TEST(EquipUnitTest, AFreshUnitStartsWithAnEmptyEquipmentList)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.RunLog();
    EXPECT_NE(std::string::npos, unit.RunLog().find("[SYSTEM_INIT]---IVRA_EquipManagerInit: [0]."));
    EXPECT_EQ(kEmptyList, unit.ReadFile(kInfoList));
    /* the list survives a restart as it is */
    unit.Stop();
    // The log goes on across the restart, so the search starts at its present end; otherwise the
    // first start's success line would match.
    size_t at = unit.RunLog().size();
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", at));
    EXPECT_EQ(kEmptyList, unit.ReadFile(kInfoList));
}

TEST(EquipUnitTest, ADamagedListAtTheStartIsReplacedOrStopsTheStart)
{
    struct Case {
        const char *pszWhat;
        std::string found;
        const char *pszLogged;
        bool bStarts;
        std::string after;
    };
    const Case kCases[] = {
        {"a list shorter than its head is replaced and the start goes on",
         std::string("\x01\x00\x00\x00\x02", 5), "eqmf", true, kEmptyList},
        /* 0x220E: the size is not 8 + 26 x k; the list is left for service staff */
        {"a list of an impossible size stops the start", kEmptyList + "xyz",
         "[SYSTEM_INIT]---IVRA_EquipManagerInit: [8718].", false, kEmptyList + "xyz"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        UnitRun unit;
        unit.WriteFile(kInfoList, c.found);
        // Start succeeds in both cases: a refused list only shows later, in the log and the exit.
        ASSERT_TRUE(unit.Start());
        ASSERT_TRUE(unit.WaitFor(c.pszLogged)) << unit.RunLog();
        if (c.bStarts) {
            EXPECT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.RunLog();
        } else {
            // Waiting for the exit first makes the missing success line conclusive.
            int iStatus = 0;
            EXPECT_TRUE(unit.WaitForExit(&iStatus));
            EXPECT_EQ(std::string::npos, unit.RunLog().find("[SYSTEM_INIT] Success..."));
        }
        EXPECT_EQ(c.after, unit.ReadFile(kInfoList));
    }
}

}  // namespace
