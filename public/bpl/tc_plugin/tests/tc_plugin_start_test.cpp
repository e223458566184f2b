/*
 * The temperature-control plug-in's start when the registration for
 * equipment changes (0x107) cannot be posted: the start fails and no
 * periodic control runs.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "board_fixture.h"
#include "ivra_tc_plugin.h"
#include "ivra_tc_rows.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

class TcPluginStart : public zevtest::BoardTest {};

TEST_F(TcPluginStart, AnUnpostedRegistrationFailsTheStartAndStartsNoTimer)
{
    ASSERT_TRUE(g_bTimeScaleSet);
    ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    /* module 1 is not registered: nothing can be posted to it */
    CTempCtlPlugin *pPlugin = IvraGetTempCtlPluginInstance();
    ASSERT_NE(nullptr, pPlugin);
    EXPECT_NE(0u, pPlugin->Init(&g_stTcPluginInitPara));
    EXPECT_NE(std::string::npos, zevtest::RunLog().find("!"));
    /* ten steps' worth of board time: the scheduler's start counter has not moved */
    QTA_TaskDelay(20000);
    ASSERT_NE(nullptr, pPlugin->Scheduler());
    EXPECT_EQ(0, pPlugin->Scheduler()->RunCounter());
}

}  // namespace
