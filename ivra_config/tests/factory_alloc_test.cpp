/*
 * The start-up's equipment factories when memory is short: a factory object
 * that cannot be had is logged "No memory space!" and its row fails with 1,
 * rather than ending the unit. Its own process: the refusal takes the next
 * allocation of the shared memory handle, so no other task may run here.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "ivra_config.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "run_log.h"
#include "sim_control.h"

namespace {

class FactoryAllocTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
    }
};

TEST_F(FactoryAllocTest, RefusedFactoryObjectIsLoggedAndFailsItsRow)
{
    /* the rows whose factory object the start-up makes itself (1-based: 1, 3, 4, 9, 10, 13, 14) */
    const u32 kMadeHere[] = {0, 2, 3, 8, 9, 12, 13};
    ASSERT_EQ(17u, IVRA_FactoryRowCount());
    for (u32 u32Row : kMadeHere) {
        SCOPED_TRACE(u32Row + 1);
        const size_t uTexts = zevtest::CountInLog("]:No memory space!\n");
        SIM_MemFailNext(IVRA_GetPublicHandle(), 1);
        const u16 u16Ret = IVRA_RegisterFactoryRow(u32Row);
        SIM_MemFailNext(IVRA_GetPublicHandle(), 0);
        EXPECT_EQ(1, u16Ret);
        EXPECT_EQ(uTexts + 1, zevtest::CountInLog("]:No memory space!\n")) << zevtest::RunLog();
        const std::string log = zevtest::RunLog();
        const size_t uAt = log.rfind("]:No memory space!\n");
        ASSERT_NE(std::string::npos, uAt);
        const size_t uLine = log.rfind('\n', uAt) + 1;
        EXPECT_NE(std::string::npos, log.substr(uLine, uAt - uLine).find(" ERR M00 ")) << "module 0, level 4";
    }
    EXPECT_EQ(1, IVRA_RegisterFactoryRow(17)) << "no such row";
}

}  // namespace
