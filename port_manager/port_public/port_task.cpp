/*
 * The generic port task "PortTask": up to 32 handlers, one per event bit,
 * called from one task when their bit is raised. The start-up does not
 * create it; a component that wants it calls IVRA_PortTaskInit.
 */
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

struct EventSlot {
    void *pContext;
    PortEventHandler pfnHandler;
};

EventSlot s_astSlots[32];
u32 s_u32TaskId = 0;
u32 s_u32Handle = 0;

const u32 kFeedMs = 2000;

void PortTaskMain(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    u32 u32LastFeed = IVRA_GetCpuTickMs();
    for (;;) {
        u32 u32Now = IVRA_GetCpuTickMs();
        if (u32Now - u32LastFeed > kFeedMs) {
            IVRA_HeartBeatFeed();
            u32LastFeed = u32Now;
        }
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, kFeedMs, &u32Events) != 0) {
            continue;
        }
        for (u32 u32Bit = 0; u32Bit < 32; u32Bit++) {
            const EventSlot &stSlot = s_astSlots[u32Bit];
            if ((u32Events & (1u << u32Bit)) == 0 || stSlot.pfnHandler == nullptr || stSlot.pContext == nullptr) {
                continue;
            }
            u16 u16Ret = stSlot.pfnHandler(u32Events, stSlot.pContext, u32Bit, stSlot.pContext);
            if (u16Ret != 0) {
                IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_DBG, "PortEvent Err %#x %#x %p", u32Events, u16Ret,
                         reinterpret_cast<void *>(stSlot.pfnHandler));
            }
        }
    }
}

}  // namespace

u16 IVRA_PortMaskToBit(u32 u32Mask, u32 *pu32Bit)
{
    if (u32Mask == 0 || (u32Mask & (u32Mask - 1)) != 0) {
        return 1;
    }
    u32 u32Bit = 0;
    while (u32Mask != 1) {
        u32Mask >>= 1;
        u32Bit++;
    }
    if (pu32Bit != nullptr) {
        *pu32Bit = u32Bit;
    }
    return 0;
}

u16 IVRA_PortTaskInit(void)
{
    if (s_u32TaskId != 0) {
        return 0;
    }
    if (QTA_HandleInitialize("PortTask", &s_u32Handle) != 0) {
        return 1;
    }
    u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Id = 0;
    if (QTA_TaskCreate("PortTask", &u32Id, PortTaskMain, 28, 1280, 0, au32Args) != 0) {
        return 1;
    }
    s_u32TaskId = u32Id;
    return 0;
}

u32 IVRA_PortTaskId(void) { return s_u32TaskId; }

u16 IVRA_PortTaskEventReg(u32 u32Mask, void *pContext, PortEventHandler pfnHandler)
{
    IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "PortEvent %#x %p %p", u32Mask, pContext,
             reinterpret_cast<void *>(pfnHandler));
    u32 u32Bit = 0;
    if (IVRA_PortMaskToBit(u32Mask, &u32Bit) != 0) {
        return 1;
    }
    s_astSlots[u32Bit].pContext = pContext;
    s_astSlots[u32Bit].pfnHandler = pfnHandler;
    return 0;
}
