/* The energy-management plug-in. */
#include "em_plugin.h"

#include <new>

#include "em_battery_manager.h"
#include "em_public.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"

// Runs the energy-management module as one task that wakes on two events, a message and a periodic
// tick. Init creates the task, builds the signal manager and the scheduler around the device
// manager it is given, and only then opens the message queue and starts the timer. Messages are
// routed by type to the device manager or the signal manager; a tick runs the device manager and
// then the scheduler. Both paths run in the task, while the timer callback does no more than raise
// the tick event.
#define EM_PLUGIN_SRC "../public/bpl/energymanage/em_public/em_plugin"
#define EM_PLUGIN_LOG(module, ...) IVRA_LogPrint((module), IVRA_LOG_ERR, EM_PLUGIN_SRC, __LINE__, __VA_ARGS__)

CEnergyManagePlugin *CEnergyManagePlugin::GetInstance()
{
    static CEnergyManagePlugin *s_pInstance = nullptr;
    // Without the memory handle, or when the allocation fails, the pointer stays null and a later
    // call tries again, so a caller can get null during start-up.
    if (s_pInstance == nullptr && EmPublic_MemHandle() != 0) {
        s_pInstance = new (std::nothrow) CEnergyManagePlugin;
    }
    return s_pInstance;
}

CEnergyManagePlugin *IvraGetEnergyManagePluginInstance(void) { return CEnergyManagePlugin::GetInstance(); }

CEnergyManagePlugin::~CEnergyManagePlugin()
{
    // The binding is looked up by the device manager's pointer, so it goes before the object does.
    // The plug-in owns the device manager from the start-up record and deletes it here along with
    // its own two objects.
    if (m_pDeviceManager != nullptr) {
        EmCreator_RemoveBinding(m_pDeviceManager);
    }
    delete m_pDeviceManager;
    delete m_pSignals;
    delete m_pScheduler;
    m_pDeviceManager = nullptr;
    m_pSignals = nullptr;
    m_pScheduler = nullptr;
}

static void EmPlugin_TaskEntry(u32, u32, u32, u32)
{
    CEnergyManagePlugin *pPlugin = CEnergyManagePlugin::GetInstance();
    (void)IVRA_HeartBeatReg(EM_WATCHDOG_LIMIT);
    for (;;) {
        u32 u32Events = 0;
        // A failed read leaves no events to act on, so the pass is dropped and the wait starts
        // again.
        if (QTA_EventRead(EM_EVENT_MSG | EM_EVENT_TICK, QTA_EVENT_ANY, 0, &u32Events) != QTA_OK) {
            continue;
        }
        pPlugin->OnEvents(u32Events);
    }
}

void CEnergyManagePlugin::OnEvents(u32 u32Events)
{
    /* messages before the tick, so that the tick sees what they changed */
    if ((u32Events & EM_EVENT_MSG) != 0) {
        ProcMsgQueue();
    }
    // The heartbeat is fed only after PeriodicRun returns. A stuck run or missing ticks therefore
    // stop the feeding, even if messages are still being handled.
    if ((u32Events & EM_EVENT_TICK) != 0) {
        PeriodicRun();
        (void)IVRA_HeartBeatFeed();
    }
}

static void EmPlugin_TimerCallback(uintptr_t uArg)
{
    (void)uArg;
    CEnergyManagePlugin *pPlugin = CEnergyManagePlugin::GetInstance();
    if (pPlugin != nullptr) {
        (void)QTA_EventWrite(pPlugin->TaskId(), EM_EVENT_TICK);
    }
}

u16 EmPlugin_RequestEquipList(void)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ENERGY_MANAGE, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, 1);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_MsgPayload(pstMsg)[0] = 0;
    // A message that was posted belongs to the receiver; one that could not be posted is still
    // ours and is freed here.
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

void CEnergyManagePlugin::InitObjects(const EmPluginInitPara *pstPara)
{
    m_pSignals = new (std::nothrow) CEMSignalManager;
    m_pDeviceManager = pstPara->pDeviceManager;
    if (m_pDeviceManager != nullptr) {
        (void)m_pDeviceManager->Init();
    }
    m_pScheduler = new (std::nothrow) CEMScheduler;
    if (m_pScheduler != nullptr) {
        m_pScheduler->Reset();
    }
    // The binding is tried only when both objects exist. A failure is logged and start-up goes on,
    // which is why the users of these pointers test them for null.
    if (m_pSignals == nullptr || m_pScheduler == nullptr ||
        EmCreator_AddBinding(m_pDeviceManager, m_pSignals, m_pScheduler) == nullptr) {
        EM_PLUGIN_LOG(IVRA_MODULE_ENERGY_MANAGE, "memerr");
    }
}

void CEnergyManagePlugin::SendRequests(const EmPluginInitPara *pstPara)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->Init(pstPara->u16TypeCount, pstPara->pu16Types, pstPara->u16RowCount, pstPara->pstRows,
                               IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle());
    }
    (void)EmPlugin_RequestEquipList();
}

u16 CEnergyManagePlugin::Init(const EmPluginInitPara *pstPara)
{
    if (pstPara == nullptr) {
        return 1;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    // The task comes first because the message registration and the timer callback both need its
    // id. The queue and the timer follow InitObjects, so neither can wake the task before the
    // objects are set up.
    u32 u32Ret = QTA_TaskCreate(EM_PLUGIN_TASK_NAME, &m_u32TaskId, EmPlugin_TaskEntry, EM_PLUGIN_PRIORITY,
                                EM_PLUGIN_STACK, 0, au32Args);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    InitObjects(pstPara);
    u16 u16R1 = IVRA_MsgModuleReg(IVRA_MODULE_ENERGY_MANAGE, m_u32TaskId, EM_EVENT_MSG, EM_PLUGIN_QUEUE);
    SendRequests(pstPara);
    u16 u16R2 = static_cast<u16>(QTA_ReltmrCbkStart(&m_u32TimerId, EmPublic_MemHandle(), EM_TICK_MS, EM_TICK_FIRST_MS,
                                                   0, QTA_TIMER_PERIODIC, EmPlugin_TimerCallback));
    u16 u16Sum = static_cast<u16>(u16R1 + u16R2);
    // From here on failures are only logged: Init still returns 0, and only a null record or a
    // failed task creation reaches the caller.
    if (u16Sum != 0) {
        EM_PLUGIN_LOG(0, "! %#x", u16Sum);
    }
    return 0;
}

void CEnergyManagePlugin::ProcMsgQueue()
{
    MsgHead *pstMsg = nullptr;
    // One event bit can stand for several queued messages, so the queue is read until it is empty.
    // Each message is freed right after its dispatch; a handler must copy what it wants to keep.
    while (IVRA_MsgRecv(IVRA_MODULE_ENERGY_MANAGE, &pstMsg, 0) == 0) {
        DispatchMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
}

void CEnergyManagePlugin::DispatchMsg(const MsgHead *pstMsg)
{
    /* every message this module takes comes from the equipment manager */
    if (pstMsg == nullptr || pstMsg->u16SrcModule != IVRA_MODULE_EQUIP_MANAGER) {
        return;
    }
    u16 u16Type = pstMsg->u16MsgType;
    if (u16Type == IVRA_MSG_EQ_REG_EQUIP_CHANGE) {
        if (m_pDeviceManager != nullptr) {
            m_pDeviceManager->OnMsg(pstMsg);
        }
    } else if (u16Type == IVRA_MSG_EQ_EQUIP_CHANGE) {
        if (m_pDeviceManager != nullptr) {
            m_pDeviceManager->OnMsg(pstMsg);
        }
        // The length is checked before the 16-bit count is read. A count of 1 only sets a flag;
        // the resubscription itself waits for the next tick.
        if (pstMsg->u16PayloadLen >= 2) {
            const u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
            u16 u16Added = 0;
            IVRA_GetU16LE(&pu8Cursor, &u16Added);
            if (u16Added == 1) {
                m_u8Resubscribe = 1;
            }
        }
    } else if (u16Type == IVRA_MSG_EQ_REG_TYPE_SIG) {
        if (m_pSignals != nullptr) {
            (void)m_pSignals->CheckRegAnswer(pstMsg);
        }
    } else if (u16Type >= IVRA_MSG_EQ_PLUGIN_CREATE_FILE && u16Type <= IVRA_MSG_EQ_PLUGIN_MOVE_FILE) {
        if (m_pDeviceManager != nullptr) {
            // The cast gives null for a missing manager as well as for one of another class, and
            // the file message is then ignored.
            CEMBattGroupManager *pBattery = dynamic_cast<CEMBattGroupManager *>(m_pDeviceManager->GetBattGroupManager());
            if (pBattery != nullptr) {
                pBattery->OnFileMsg(pstMsg);
            }
        }
    } else if (u16Type == IVRA_MSG_EQ_SIG_REPORT) {
        if (m_pSignals != nullptr) {
            (void)m_pSignals->OnSigReport(pstMsg);
        }
    }
}

void CEnergyManagePlugin::PeriodicRun()
{
    // Several equipment changes between two ticks collapse into one resubscription. It takes up
    // the whole tick: the device manager and the scheduler run again on the next one.
    if (m_u8Resubscribe == 1) {
        m_u8Resubscribe = 0;
        EM_PLUGIN_LOG(IVRA_MODULE_ENERGY_MANAGE, "!");
        if (m_pSignals != nullptr) {
            (void)m_pSignals->Resubscribe();
        }
        return;
    }
    if (m_pDeviceManager != nullptr) {
        m_pDeviceManager->Run();
    }
    if (m_pScheduler != nullptr) {
        m_pScheduler->Run();
    }
}
