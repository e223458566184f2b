/* The north Modbus slave's singleton, task and timer. */
#include "ivra_nmodbus.h"

#include <new>

#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "nmodbus_lists.h"
#include "qta.h"

// Runs the Modbus engine in a task of its own, driven by two event bits. Start keeps the
// configuration, creates the task and then a periodic timer, whose callback does no more than
// write the tick event to that task. The task loop dispatches messages on one bit and feeds the
// heartbeat on the other, so a dispatch that never returns also stops the heartbeat.
#define NMB_LOG(...) IVRA_LOG(IVRA_MODULE_NMODBUS, IVRA_LOG_ERR, __VA_ARGS__)

CNModbusPlugin *IvraGetNModbusInstance(void)
{
    // Made once, on the first call. A failed allocation is kept as null, so later calls return
    // null without a new attempt.
    static CNModbusPlugin *s_pInstance = [] {
        (void)NModbusMemHandle();   /* logs "Handle Init Fail" when it cannot be made */
        return new (std::nothrow) CNModbusPlugin;
    }();
    return s_pInstance;
}

void CNModbusPlugin::OnTimer(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), NMB_EVT_TICK); }

u16 CNModbusPlugin::Start(const NModbusStartCfg *pstCfg)
{
    if (pstCfg == nullptr) {
        return 1;
    }
    // Copied before the task exists, because TaskEntry hands this copy to the engine's Init and
    // may run at once.
    m_stCfg = *pstCfg;
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate(NMB_TASK_NAME, &m_u32TaskId, TaskEntry, NMB_TASK_PRIORITY, NMB_TASK_STACK, 0, au32Args);
    if (u32Ret != 0) {
        NMB_LOG("QTA_TaskCreate Failed (%d)", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, NModbusMemHandle(), NMB_TICK_MS, 0, m_u32TaskId, QTA_TIMER_PERIODIC,
                                OnTimer);
    if (u32Ret != 0) {
        NMB_LOG("ReltmrCbkStart Failed(%d)", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    return 0;
}

void CNModbusPlugin::TaskEntry(u32, u32, u32, u32)
{
    CNModbusPlugin *pPlugin = IvraGetNModbusInstance();
    CNModbusMsgProcess *pProc = CNModbusMsgProcess::GetInstance();
    if (pPlugin == nullptr || pProc == nullptr) {
        return;
    }
    (void)pProc->Init(static_cast<u32>(QTA_TaskCurrentIdGet()), pPlugin->m_stCfg);
    (void)IVRA_HeartBeatReg(NMB_HEARTBEAT_LIMIT);
    for (;;) {
        u32 u32Events = 0;
        (void)QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
        (void)QTA_DeadLoopCheckBegin();
        // One read can return both bits, so each is tested on its own.
        if ((u32Events & NMB_EVT_MSG) != 0) {
            pProc->DispatchMsgs();
        }
        if ((u32Events & NMB_EVT_TICK) != 0) {
            (void)IVRA_HeartBeatFeed();
        }
        (void)QTA_DeadLoopCheckEnd();
    }
}
