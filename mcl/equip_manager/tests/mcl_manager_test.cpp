#include <gtest/gtest.h>

#include <atomic>

#include "ivra_modules.h"
#include "mcl_manager.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

std::atomic<u32> g_au32Calls[IVRA_MCL_EVENT_BITS];
std::atomic<u32> g_u32Order{0};
std::atomic<u32> g_au32SeenAt[IVRA_MCL_EVENT_BITS];

template <u32 kIndex>
void Handler()
{
    g_au32Calls[kIndex].fetch_add(1);
    g_au32SeenAt[kIndex].store(g_u32Order.fetch_add(1) + 1);
}

/* The counters are this file's own: every case starts from zero. */
class MclManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (u32 i = 0; i < IVRA_MCL_EVENT_BITS; ++i) {
            g_au32Calls[i].store(0);
            g_au32SeenAt[i].store(0);
        }
        g_u32Order.store(0);
    }
};

TEST_F(MclManagerTest, HandlerBitsMustBeSingleBitsBelowTwenty)
{
    CMclManager *pMcl = CMclManager::GetInstance();
    EXPECT_EQ(0, pMcl->RegEventHandler(0x10, Handler<4>));
    const u32 au32Bad[] = {0, 0x18, 0x100000, 0x80000000u};
    for (u32 u32Bit : au32Bad) {
        EXPECT_EQ(1, pMcl->RegEventHandler(u32Bit, Handler<0>)) << std::hex << u32Bit;
    }
    pMcl->DispatchEvents(0x18);
    EXPECT_EQ(1u, g_au32Calls[4].load());
    EXPECT_EQ(0u, g_au32Calls[3].load()) << "0x18 stored nothing";
}

TEST_F(MclManagerTest, EventsHeldUntilTheStartAreDispatchedOnceInBitOrder)
{
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    CMclManager *pMcl = CMclManager::GetInstance();
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_EQUIP_MSG, Handler<0>));
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_TICK, Handler<4>));
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_TIME_MSG, Handler<14>));
    ASSERT_EQ(0, pMcl->CreateTask());
    u32 u32Task = pMcl->GetTaskId();
    ASSERT_EQ(1u, QTA_TaskIdValidate(u32Task));
    for (int i = 0; i < 20; ++i) {
        QTA_EventWrite(u32Task, IVRA_MCL_EVT_TICK);
    }
    QTA_EventWrite(u32Task, IVRA_MCL_EVT_TIME_MSG | 0x40);
    QTA_EventWrite(u32Task, IVRA_MCL_EVT_EQUIP_MSG);
    QTA_TaskDelay(50);
    EXPECT_EQ(0u, g_au32Calls[0].load() + g_au32Calls[4].load() + g_au32Calls[14].load()) << "held before the start";
    ASSERT_EQ(0, IVRA_MclStartDispatch());
    QTA_EventWrite(u32Task, 0x400);   /* a bit without handler wakes the task and is dropped */
    for (int i = 0; i < 500 && g_au32Calls[14].load() == 0; ++i) {
        QTA_TaskDelay(1);
    }
    EXPECT_EQ(1u, g_au32Calls[0].load());
    EXPECT_EQ(1u, g_au32Calls[4].load()) << "twenty ticks collapse into one";
    EXPECT_EQ(1u, g_au32Calls[14].load());
    EXPECT_LT(g_au32SeenAt[0].load(), g_au32SeenAt[4].load());
    EXPECT_LT(g_au32SeenAt[4].load(), g_au32SeenAt[14].load());
    /* each of the six hosted modules is registered with the task under its own event bit */
    struct Hosted {
        u16 u16Module;
        u32 u32Bit;
        u32 u32Index;
    };
    const Hosted astHosted[] = {
        {IVRA_MODULE_EQUIP_MANAGER, IVRA_MCL_EVT_EQUIP_MSG, 0},    {IVRA_MODULE_ALARM, IVRA_MCL_EVT_ALARM_MSG, 1},
        {IVRA_MODULE_PERFORMANCE, IVRA_MCL_EVT_PERF_MSG, 2},       {IVRA_MODULE_USER, IVRA_MCL_EVT_USER_MSG, 3},
        {IVRA_MODULE_SYS_MAINTAIN, IVRA_MCL_EVT_MAINTAIN_MSG, 9}, {IVRA_MODULE_TIME, IVRA_MCL_EVT_TIME_MSG, 14},
    };
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_ALARM_MSG, Handler<1>));
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_PERF_MSG, Handler<2>));
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_USER_MSG, Handler<3>));
    ASSERT_EQ(0, pMcl->RegEventHandler(IVRA_MCL_EVT_MAINTAIN_MSG, Handler<9>));
    for (const Hosted &h : astHosted) {
        u32 u32Before = g_au32Calls[h.u32Index].load();
        MsgHead *pstMsg = IVRA_MsgAlloc(0, 0x0101, 0, 0);
        ASSERT_NE(nullptr, pstMsg);
        EXPECT_EQ(0, IVRA_MsgPost(h.u16Module, pstMsg, 1)) << "module " << h.u16Module;
        for (int i = 0; i < 500 && g_au32Calls[h.u32Index].load() == u32Before; ++i) {
            QTA_TaskDelay(1);
        }
        EXPECT_EQ(u32Before + 1, g_au32Calls[h.u32Index].load()) << "module " << h.u16Module << " wakes bit " << h.u32Bit;
    }
}

}  // namespace
