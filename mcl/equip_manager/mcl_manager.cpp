/*
 * "EQMTASK" and its event dispatch.
 */
#include "mcl_manager.h"

#include <atomic>
#include <new>

#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Runs one shared task that turns event bits into handler calls. CreateTask starts the task if
// none is running and binds the modules of kMclModuleRegTable to it; other code stores its
// handlers with RegEventHandler. IVRA_MclTaskEntry reads the event word and passes it to
// DispatchEvents, but holds the bits back until IVRA_MclStartDispatch sets g_u32StartFlag. Tick
// events also pace the heart beat.
struct MclModuleReg {
    u16 u16Module;
    u32 u32EventBit;
    u32 u32QueueLen;
};

const MclModuleReg kMclModuleRegTable[] = {
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MCL_EVT_EQUIP_MSG,    256},
    {IVRA_MODULE_ALARM,         IVRA_MCL_EVT_ALARM_MSG,    32},
    {IVRA_MODULE_PERFORMANCE,   IVRA_MCL_EVT_PERF_MSG,     32},
    {IVRA_MODULE_USER,          IVRA_MCL_EVT_USER_MSG,     1000},
    {IVRA_MODULE_SYS_MAINTAIN,  IVRA_MCL_EVT_MAINTAIN_MSG, 64},
    {IVRA_MODULE_TIME,          IVRA_MCL_EVT_TIME_MSG,     32},
};

constexpr u32 kTaskStack = 0x40000;
// With the 10 ms tick this feeds the heart beat about once a second.
constexpr u16 kTicksPerFeed = 100;

// Indexed by bit number. Atomic, because a handler can be stored from another thread while the
// task loads it.
std::atomic<MclEventHandler> g_apfnHandlers[IVRA_MCL_EVENT_BITS];
std::atomic<u32> g_u32StartFlag{0};
u16 g_u16TickCount = 0;

}  // namespace

// 0xFFFFFFFF stands for "no task yet" and is what CreateTask tests first.
CMclManager::CMclManager() : m_u32TaskId(0xFFFFFFFFu)
{
    for (auto &handler : g_apfnHandlers) {
        handler.store(nullptr);
    }
}

CMclManager *CMclManager::GetInstance()
{
    static CMclManager *s_pInstance = new CMclManager;
    return s_pInstance;
}

u16 CMclManager::RegEventHandler(u32 u32EventBit, MclEventHandler pfnHandler)
{
    // A single bit has nothing in common with itself minus one: 0x10 & 0x0F is 0, while 0x30 &
    // 0x2F is 0x20 and is refused.
    if (u32EventBit == 0 || (u32EventBit & (u32EventBit - 1)) != 0 || u32EventBit >= (1u << IVRA_MCL_EVENT_BITS)) {
        return 1;
    }
    u32 u32Index = static_cast<u32>(__builtin_ctz(u32EventBit));
    g_apfnHandlers[u32Index].store(pfnHandler);
    return 0;
}

u16 CMclManager::CreateTask()
{
    /* One "EQMTASK" for the process: a second start (a test's restart of the
     * manager) registers the modules again with the task already running,
     * rather than a second task that would dispatch the same handlers. */
    if (m_u32TaskId == 0xFFFFFFFFu || QTA_TaskIdValidate(m_u32TaskId) == 0) {
        u32 u32Ret = QTA_TaskCreate("EQMTASK", &m_u32TaskId, IVRA_MclTaskEntry, 15, kTaskStack, 0, nullptr);
        if (u32Ret != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "ta0x%x", u32Ret);
            return IVRA_MCL_ERR_TASK;
        }
    }
    u16 u16Ret = RegModules();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "rm0x%x", u16Ret);
        return u16Ret;
    }
    return 0;
}

u16 CMclManager::RegModules()
{
    for (const MclModuleReg &row : kMclModuleRegTable) {
        // The first failure ends the loop; rows registered before it stay registered.
        u16 u16Ret = IVRA_MsgModuleReg(row.u16Module, m_u32TaskId, row.u32EventBit, row.u32QueueLen);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

void CMclManager::DispatchEvents(u32 u32Events)
{
    for (u32 u32Index = 0; u32Index < IVRA_MCL_EVENT_BITS; ++u32Index) {
        MclEventHandler pfnHandler = g_apfnHandlers[u32Index].load();
        if ((u32Events & (1u << u32Index)) != 0 && pfnHandler != nullptr) {
            pfnHandler();
        }
    }
}

u16 IVRA_MclStartDispatch(void)
{
    g_u32StartFlag.store(1);
    return 0;
}

u16 IVRA_MclDispatchStarted(void) { return static_cast<u16>(g_u32StartFlag.load()); }

void IVRA_MclTaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3)
{
    (void)u32Arg0;
    (void)u32Arg1;
    (void)u32Arg2;
    (void)u32Arg3;
    CMclManager *pMcl = CMclManager::GetInstance();
    IVRA_HeartBeatReg(120);
    u32 u32Held = 0;
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        // Looked at after an event has arrived, so held bits go out with the first event read
        // after the start. Equal bits merge: ten held ticks give one handler call.
        if (g_u32StartFlag.load() == 1) {
            u32Events |= u32Held;
            u32Held = 0;
            pMcl->DispatchEvents(u32Events);
        } else {
            u32Held |= u32Events;
        }
        // Counted before the start as well, so a long start-up still feeds. Since handlers run
        // first, one that does not return stops the feeding.
        if ((u32Events & IVRA_MCL_EVT_TICK) != 0 && ++g_u16TickCount > kTicksPerFeed - 1) {
            g_u16TickCount = 0;
            IVRA_HeartBeatFeed();
        }
    }
}

void IVRA_EquipTickTimerCb(uintptr_t uTaskId) { QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_TICK); }
