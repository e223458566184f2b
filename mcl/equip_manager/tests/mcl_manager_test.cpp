#include <gtest/gtest.h>

#include <atomic>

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

TEST(MclManagerTest, HandlerBitsMustBeSingleBitsBelowTwenty)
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

TEST(MclManagerTest, EventsHeldUntilTheStartAreDispatchedOnceInBitOrder)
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
    /* the six hosted modules are registered with the task */
    MsgHead *pstMsg = IVRA_MsgAlloc(0, 0x0101, 0, 0);
    EXPECT_EQ(0, IVRA_MsgPost(7, pstMsg, 1));
}

}  // namespace
