/*
 * Heartbeat slot table: one block of n slots {task id, limit, counter}; a
 * free slot has the task id 0xFFFFFFFF. Registration runs under the lock
 * "heartbeat"; the feed writes only the caller's own counter and the check
 * (task "main") reads and writes counters without the lock: either order of
 * a feed and a check leaves a value the next check handles.
 */
#include "heart_beat.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "qta.h"
#include "sim_control.h"

namespace {

struct HeartBeatSlot {
    u32 u32TaskId;
    u16 u16Limit;
    u16 u16Counter;
};
static_assert(sizeof(HeartBeatSlot) == 8, "a slot is 8 bytes");

constexpr u32 kFreeSlot = 0xFFFFFFFFu;

HeartBeatSlot *g_pstSlots = nullptr;
u16 g_u16SlotCount = 0;
u16 g_u16Started = 0;
u32 g_u32Lock = 0;
u32 g_u32Checks = 0;

HeartBeatSlot *CallerSlot()
{
    s32 s32TaskId = QTA_TaskCurrentIdGet();
    if (s32TaskId == -1) {
        return nullptr;
    }
    for (u16 i = 0; i < g_u16SlotCount; ++i) {
        if (g_pstSlots[i].u32TaskId == static_cast<u32>(s32TaskId)) {
            return &g_pstSlots[i];
        }
    }
    return nullptr;
}

}  // namespace

u16 IVRA_HeartBeatManagerInit(u16 u16SlotCount)
{
    if (g_u16Started != 0) {
        return IVRA_HB_ERR_STARTED;
    }
    if (u16SlotCount == 0 || u16SlotCount > IVRA_HEARTBEAT_MAX_TASKS) {
        return IVRA_HB_ERR_COUNT;
    }
    if (QTA_SemaCreate("heartbeat", 1, 0, &g_u32Lock) < 0) {
        return IVRA_HB_ERR_LOCK;
    }
    u32 u32Size = static_cast<u32>(u16SlotCount) * sizeof(HeartBeatSlot);
    void *pBlock = QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, u32Size, __FILE__, __LINE__);
    if (pBlock == nullptr) {
        return IVRA_HB_ERR_MEMORY;
    }
    memset(pBlock, 0xFF, u32Size);
    g_pstSlots = static_cast<HeartBeatSlot *>(pBlock);
    g_u16SlotCount = u16SlotCount;
    g_u16Started = 1;
    return 0;
}

void IVRA_HeartBeatResetForTest(void)
{
    if (g_pstSlots != nullptr) {
        QTA_MemFree_F(IVRA_GetPublicHandle(), g_pstSlots, __FILE__, __LINE__);
    }
    if (g_u32Lock != 0) {
        QTA_SemaDelete(g_u32Lock);
    }
    g_pstSlots = nullptr;
    g_u16SlotCount = 0;
    g_u16Started = 0;
    g_u32Lock = 0;
    g_u32Checks = 0;
}

u16 IVRA_HeartBeatReg(u16 u16Limit)
{
    if (g_u16Started == 0) {
        return IVRA_HB_ERR_NOT_STARTED;
    }
    s32 s32TaskId = QTA_TaskCurrentIdGet();
    QTA_SemaP(g_u32Lock, 0);
    u16 u16Ret = 0;
    if (CallerSlot() != nullptr) {
        u16Ret = IVRA_HB_ERR_REGISTERED;
    } else {
        HeartBeatSlot *pstFree = nullptr;
        for (u16 i = 0; i < g_u16SlotCount && pstFree == nullptr; ++i) {
            if (g_pstSlots[i].u32TaskId == kFreeSlot) {
                pstFree = &g_pstSlots[i];
            }
        }
        if (pstFree == nullptr) {
            u16Ret = IVRA_HB_ERR_FULL;
        } else {
            const char *pszName = QTA_TaskNameGet(static_cast<u32>(s32TaskId));
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Reg %d:%s", static_cast<int>(s32TaskId),
                     pszName != nullptr ? pszName : "");
            pstFree->u16Limit = u16Limit;
            pstFree->u16Counter = 0;
            pstFree->u32TaskId = static_cast<u32>(s32TaskId);
        }
    }
    QTA_SemaV(g_u32Lock);
    return u16Ret;
}

u16 IVRA_HeartBeatFeed(void)
{
    if (g_u16Started == 0) {
        return IVRA_HB_ERR_NOT_STARTED;
    }
    HeartBeatSlot *pstSlot = CallerSlot();
    if (pstSlot == nullptr) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "!Task err %d", static_cast<int>(QTA_TaskCurrentIdGet()));
        return IVRA_HB_ERR_NO_SLOT;
    }
    pstSlot->u16Counter = 0;
    return 0;
}

u16 IVRA_HeartBeatCheck(void)
{
    if (g_u16Started == 0) {
        return IVRA_HB_ERR_NOT_STARTED;
    }
    /* A simulated board whose clock runs faster than the host's (a test's
     * time scale) gives its tasks no more host time per board second: a
     * task's round costs the scale's times more board time than on the unit.
     * There one check in every scale's number counts, so a limit is the same
     * host time as on the unit; at the unit's scale of 1 every check counts
     * (and at every scale when the board asks for board time). */
    const u32 u32Scale = SIM_WatchScale();
    if (u32Scale > 1 && (++g_u32Checks % u32Scale) != 0) {
        return 0;
    }
    HeartBeatSlot *pstExpired = nullptr;
    for (u16 i = 0; i < g_u16SlotCount && pstExpired == nullptr; ++i) {
        HeartBeatSlot &slot = g_pstSlots[i];
        if (slot.u32TaskId == kFreeSlot) {
            continue;
        }
        ++slot.u16Counter;
        if (slot.u16Counter >= slot.u16Limit) {
            pstExpired = &slot;
        }
    }
    if (pstExpired != nullptr) {
        const char *pszName = QTA_TaskNameGet(pstExpired->u32TaskId);
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "!T %s", pszName != nullptr ? pszName : "unkown");
        IVRA_Reboot();
    }
    return 0;
}
