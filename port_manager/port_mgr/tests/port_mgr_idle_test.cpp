/*
 * The boot request after an hour of silence, its seconds driven tick by
 * tick.
 */
#include <gtest/gtest.h>

#include "port_mgr_test_support.h"

namespace {

using namespace portmgrtest;

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "500", 1) == 0);

TEST_F(PortMgrTest, SilentManualPortGetsTheBootRequestAfterAnHour)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    /* frames on CC01's master/slave port until 100 s, then silence; one tick is one board second */
    u32 u32Boot = 0;
    for (u32 u32Tick = 1; u32Tick <= 6000 && u32Boot == 0; u32Tick++) {
        if (u32Tick <= 100) {
            IVRA_PortMgrSetTraffic(10, 4);
        }
        ASSERT_TRUE(TickOnce()) << "tick " << u32Tick;
        Msg m;
        while (TakeOne(10, &m)) {
            if (m.u16Type == IVRA_MSG_PORT_BOOT) {
                u32Boot = u32Tick;
                EXPECT_TRUE(m.payload.empty());
            }
        }
        for (u16 u16Module : {u16(15), u16(45)}) {
            while (TakeOne(u16Module, &m)) {
                EXPECT_NE(IVRA_MSG_PORT_BOOT, m.u16Type) << "only the selected option boots";
            }
        }
    }
    /* activity 4 lasts up to 20 s after the last frame, then 3600 s of idleness */
    EXPECT_GT(u32Boot, 100u + 3600u - 1u);
    EXPECT_LE(u32Boot, 100u + 20u + 3600u);
}

}  // namespace
