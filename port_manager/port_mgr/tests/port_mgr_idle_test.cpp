/*
 * The boot request after an hour of silence, on a clock 500 times faster
 * than the host's.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "port_mgr_test_support.h"

namespace {

using namespace portmgrtest;

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "500", 1) == 0);

TEST_F(PortMgrTest, SilentManualPortGetsTheBootRequestAfterAnHour)
{
    u32 u32Start = BoardMs();
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    /* frames on CC01's master/slave port until 100 s, then silence */
    bool bTrafficDone = false;
    double dBoot = -1;
    while ((BoardMs() - u32Start) / 1000.0 < 6000 && dBoot < 0) {
        double dNow = (BoardMs() - u32Start) / 1000.0;
        if (dNow < 100) {
            IVRA_PortMgrSetTraffic(10, 4);
        } else {
            bTrafficDone = true;
        }
        Msg m;
        while (TakeOne(10, &m)) {
            if (m.u16Type == IVRA_MSG_PORT_BOOT) {
                dBoot = (m.u32BoardMs - u32Start) / 1000.0;
                EXPECT_TRUE(m.payload.empty());
            }
        }
        for (u16 u16Module : {u16(15), u16(45)}) {
            while (TakeOne(u16Module, &m)) {
                EXPECT_NE(IVRA_MSG_PORT_BOOT, m.u16Type) << "only the selected option boots";
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(bTrafficDone);
    /* activity 4 lasts up to 20 s after the last frame, then 3600 s of idleness */
    EXPECT_GT(dBoot, 100 + 3600 - 1);
    /* a busy host may drop ticks of the manager, never add any */
    EXPECT_LT(dBoot, 100 + (3600 + 21) * 1.4);
}

}  // namespace
