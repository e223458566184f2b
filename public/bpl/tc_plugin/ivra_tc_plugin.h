/*
 * The temperature-control plug-in: task "TEMP_CTL_PLUGIN" and module 30. It
 * subscribes the equipment signals of its devices through its signal
 * manager, learns the equipment by registering for changes (0x107), and
 * every 2000 ms runs one control step of its scheduler. It reaches the
 * equipment only by messages to module 1.
 */
#ifndef IVRA_TC_PLUGIN_H
#define IVRA_TC_PLUGIN_H

#include "bpl_signal_manager.h"
#include "msg_manager.h"
#include "qta_types.h"
#include "tc_plugin_para.h"
#include "tc_scheduler.h"

#define TC_PLUGIN_TASK_NAME "TEMP_CTL_PLUGIN"
#define TC_PLUGIN_PRIORITY 4u
#define TC_PLUGIN_STACK 1280u
#define TC_PLUGIN_QUEUE 1000u
#define TC_EVENT_MSG 0x400u
#define TC_EVENT_TICK 0x800u
#define TC_PLUGIN_TICK_MS 2000u
#define TC_WATCHDOG_LIMIT 120u
#define TC_MEM_HANDLE_NAME "TempCtl_Plug"

class CIvraTempCtlPluginBase {
public:
    virtual ~CIvraTempCtlPluginBase() = default;
    virtual u16 Init(const TcPluginInitPara *pstPara) = 0;
};

class CTempCtlPlugin : public CIvraTempCtlPluginBase {
public:
    static CTempCtlPlugin *GetInstance();
    ~CTempCtlPlugin() override;
    u16 Init(const TcPluginInitPara *pstPara) override;
    u16 OnMsg(const MsgHead *pstMsg);
    void DrainQueue();
    void RunPeriodic();
    /* One wake-up of the task: messages first, then the step. */
    void OnEvents(u32 u32Events);

    u32 TaskId() const { return m_u32TaskId; }
    CBplSignalManager *Signals() const { return m_pSignals; }
    CTempCtlScheduler *Scheduler() const { return m_pScheduler; }

private:
    CTempCtlPlugin() = default;

    u32 m_u32TimerId = 0;
    u32 m_u32TaskId = 0;
    CBplSignalManager *m_pSignals = nullptr;
    CTempCtlScheduler *m_pScheduler = nullptr;
};

CTempCtlPlugin *IvraGetTempCtlPluginInstance(void);
/* The plug-in's memory handle "TempCtl_Plug" (0 when it cannot be created). */
u32 TempCtl_MemHandle(void);
/* Registers module 30 for equipment changes (0x107 with one zero byte); 0 or 1. */
u16 TempCtl_SendEquipChangeReg(void);

#endif
