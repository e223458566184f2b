/*
 * The energy-management plug-in: task "ENERGYMANAGEPLUG" and message module
 * 22. It subscribes to the equipment signals, asks module 1 for the
 * equipment list and its changes, feeds the values to the signal manager and
 * the list to the device manager, and every 2 s runs the scheduler. It talks
 * only to the equipment manager (module 1).
 */
#ifndef EM_PLUGIN_H
#define EM_PLUGIN_H

#include "em_object_creator.h"
#include "em_scheduler.h"
#include "em_signal_manage.h"
#include "msg_manager.h"

#define EM_PLUGIN_TASK_NAME  "ENERGYMANAGEPLUG"
#define EM_PLUGIN_PRIORITY   10u
#define EM_PLUGIN_STACK      8192u
#define EM_EVENT_MSG         0x10000u
#define EM_EVENT_TICK        0x20000u
#define EM_PLUGIN_QUEUE      256u
#define EM_TICK_MS           2000u
#define EM_TICK_FIRST_MS     2001u
#define EM_WATCHDOG_LIMIT    120u

/* The start-up record. */
typedef struct {
    u16 u16TypeCount;
    const u16 *pu16Types;
    u16 u16RowCount;
    const EmSigSubscribeRow *pstRows;
    CIvraEmDeviceManagerBase *pDeviceManager;
} EmPluginInitPara;

class CIvraEnergyManagePluginBase {
public:
    virtual ~CIvraEnergyManagePluginBase() = default;
    virtual u16 Init(const EmPluginInitPara *pstPara) = 0;
};

class CEnergyManagePlugin : public CIvraEnergyManagePluginBase {
public:
    static CEnergyManagePlugin *GetInstance();

    CEnergyManagePlugin() = default;
    ~CEnergyManagePlugin() override;
    u16 Init(const EmPluginInitPara *pstPara) override;

    /* Init is: the task, InitObjects, module 22, SendRequests, the timer. */
    void InitObjects(const EmPluginInitPara *pstPara);
    /* The ten subscriptions and the equipment-list request. */
    void SendRequests(const EmPluginInitPara *pstPara);
    /* One wake-up of the task: the messages, then the tick (which feeds the watchdog). */
    void OnEvents(u32 u32Events);
    void ProcMsgQueue();
    void DispatchMsg(const MsgHead *pstMsg);
    void PeriodicRun();

    CIvraEmDeviceManagerBase *DeviceManager() const { return m_pDeviceManager; }
    CEMSignalManager *SignalManager() const { return m_pSignals; }
    CEMScheduler *Scheduler() const { return m_pScheduler; }
    u8 ResubscribePending() const { return m_u8Resubscribe; }
    u32 TaskId() const { return m_u32TaskId; }

private:
    u32 m_u32TimerId = 0;
    u32 m_u32TaskId = 0;
    CIvraEmDeviceManagerBase *m_pDeviceManager = nullptr;
    CEMSignalManager *m_pSignals = nullptr;
    CEMScheduler *m_pScheduler = nullptr;
    u8 m_u8Resubscribe = 0;
};

CEnergyManagePlugin *IvraGetEnergyManagePluginInstance(void);
/* Asks module 1 for the equipment list and its changes; 0 or 1. */
u16 EmPlugin_RequestEquipList(void);

#endif
