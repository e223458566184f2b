/* The temperature-control plug-in: task, module, timer and message dispatch. */
#include "ivra_tc_plugin.h"

#include <new>

#include "heart_beat.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "qta.h"
#include "tc_values.h"

// Creates the handle on first use and keeps it. A failure is not remembered: the caller gets 0 and
// the next call tries again.
u32 TempCtl_MemHandle(void)
{
    static u32 s_u32Handle = 0;
    if (s_u32Handle == 0) {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize(TC_MEM_HANDLE_NAME, &u32Handle) == QTA_OK) {
            s_u32Handle = u32Handle;
        }
    }
    return s_u32Handle;
}

// There is no instance without a memory handle. When the handle or the allocation fails the result
// is null, and a later call tries again.
CTempCtlPlugin *CTempCtlPlugin::GetInstance()
{
    static CTempCtlPlugin *s_pInstance = nullptr;
    if (s_pInstance == nullptr && TempCtl_MemHandle() != 0) {
        s_pInstance = new (std::nothrow) CTempCtlPlugin;
    }
    return s_pInstance;
}

CTempCtlPlugin *IvraGetTempCtlPluginInstance(void) { return CTempCtlPlugin::GetInstance(); }

CTempCtlPlugin::~CTempCtlPlugin()
{
    // The scheduler was given the signal manager's pointer in Init, so it goes first.
    delete m_pScheduler;
    delete m_pSignals;
}

static void TempCtl_TaskEntry(u32, u32, u32, u32)
{
    CTempCtlPlugin *pPlugin = CTempCtlPlugin::GetInstance();
    (void)IVRA_HeartBeatReg(TC_WATCHDOG_LIMIT);
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(TC_EVENT_MSG | TC_EVENT_TICK, QTA_EVENT_ANY, 0, &u32Events) != QTA_OK) {
            continue;
        }
        pPlugin->OnEvents(u32Events);
    }
}

// Only sets the tick event. The control step then runs in the plug-in's own task, the only one
// that may call the signal manager.
static void TempCtl_TimerCallback(uintptr_t)
{
    CTempCtlPlugin *pPlugin = CTempCtlPlugin::GetInstance();
    if (pPlugin != nullptr) {
        (void)QTA_EventWrite(pPlugin->TaskId(), TC_EVENT_TICK);
    }
}

u16 TempCtl_SendEquipChangeReg(void)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_TEMP_CTL, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, 1);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_MsgPayload(pstMsg)[0] = 0;
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        // A message that was not posted still belongs to the sender; after a successful post it
        // must not be touched here.
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

// The order of the steps matters: the module registration needs the task id, and the queue must
// exist before the subscriptions go out, as their answers come back to it.
u16 CTempCtlPlugin::Init(const TcPluginInitPara *pstPara)
{
    if (pstPara == nullptr) {
        return 1;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate(TC_PLUGIN_TASK_NAME, &m_u32TaskId, TempCtl_TaskEntry, TC_PLUGIN_PRIORITY,
                                TC_PLUGIN_STACK, 0, au32Args);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_TEMP_CTL, m_u32TaskId, TC_EVENT_MSG, TC_PLUGIN_QUEUE);
    if (u16Ret != 0) {
        TC_LOG(IVRA_LOG_ERR, "I");
        return u16Ret;
    }
    m_pSignals = new (std::nothrow) CBplSignalManager;
    if (m_pSignals == nullptr) {
        return 1;
    }
    (void)m_pSignals->Init(pstPara->u16TypeCount, pstPara->pu16Types, pstPara->u16RowCount, pstPara->pstRows,
                           IVRA_MODULE_TEMP_CTL, TempCtl_MemHandle());
    m_pScheduler = new (std::nothrow) CTempCtlScheduler;
    if (m_pScheduler == nullptr) {
        return 1;
    }
    (void)m_pScheduler->Init(m_pSignals, pstPara);
    // Comes after the scheduler is created because OnMsg drops everything while it is null, and
    // the equipment list answering this request would be lost.
    u16Ret = TempCtl_SendEquipChangeReg();
    if (u16Ret != 0) {
        TC_LOG(IVRA_LOG_ERR, "!");
        return u16Ret;
    }
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, TempCtl_MemHandle(), TC_PLUGIN_TICK_MS, 0, 0, QTA_TIMER_PERIODIC,
                                TempCtl_TimerCallback);
    if (u32Ret != 0) {
        TC_LOG(IVRA_LOG_ERR, "%#x", u32Ret);
        return static_cast<u16>(u32Ret);
    }
    return 0;
}

void CTempCtlPlugin::OnEvents(u32 u32Events)
{
    if ((u32Events & TC_EVENT_MSG) != 0) {
        DrainQueue();
    }
    // The heartbeat is fed only after a control step, so neither message traffic alone nor a step
    // that hangs keeps it alive.
    if ((u32Events & TC_EVENT_TICK) != 0) {
        RunPeriodic();
        (void)IVRA_HeartBeatFeed();
    }
}

void CTempCtlPlugin::DrainQueue()
{
    MsgHead *pstMsg = nullptr;
    // Reads until the queue is empty, since one event can stand for several messages. OnMsg only
    // borrows the message, and the pointer is reset so that a freed one is never tested again.
    while (IVRA_MsgRecv(IVRA_MODULE_TEMP_CTL, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        (void)OnMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void CTempCtlPlugin::RunPeriodic()
{
    // The task is created at the start of Init, before the scheduler exists, so an early call has
    // to find nothing to do.
    if (m_pScheduler != nullptr) {
        m_pScheduler->Run();
    }
}

u16 CTempCtlPlugin::OnMsg(const MsgHead *pstMsg)
{
    /* equipment lists, changes and values are the equipment manager's word only */
    if (pstMsg == nullptr || pstMsg->u16SrcModule != IVRA_MODULE_EQUIP_MANAGER || m_pSignals == nullptr ||
        m_pScheduler == nullptr) {
        return 0;
    }
    switch (pstMsg->u16MsgType) {
    // The answer to the registration and the later changes share one handler, which gets the whole
    // message and can tell them apart by type.
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
    case IVRA_MSG_EQ_EQUIP_CHANGE:
        m_pScheduler->OnMsg(pstMsg);
        break;
    case IVRA_MSG_EQ_REG_TYPE_SIG:
        (void)m_pSignals->CheckRegAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_SIG_REPORT:
        (void)m_pSignals->OnSigReport(pstMsg);
        break;
    default:
        break;
    }
    return 0;
}
