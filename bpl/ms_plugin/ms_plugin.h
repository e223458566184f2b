/*
 * North master/slave plug-in: the unit as slave (device type 0xC9) of a
 * master on its first serial port. This is the shell: the singleton with the
 * start-up records, the task "MS_PLUGIN" with its 2 s tick and the send
 * helper. The message processor (ms_plugin_msg_process.h) does the protocol
 * work; the start-up calls IVRA_MsPluginInit, which hands over the records.
 */
#ifndef MS_PLUGIN_H
#define MS_PLUGIN_H

#include "ms_plugin_cfg.h"
#include "ms_soft_update.h"
#include "msg_manager.h"
#include "qta_types.h"

#define MS_EVT_MSG    0x80u    /* messages to module 24 */
#define MS_EVT_TICK   0x100u   /* the 2000 ms timer */
#define MS_EVT_RUNLOG 0x200u   /* a run-log transfer wants its archive */

#define MS_TASK_NAME      "MS_PLUGIN"
#define MS_TASK_PRIORITY  11u
#define MS_TASK_STACK     1360u
#define MS_TICK_MS        2000u
#define MS_START_DELAY_MS 1000u
#define MS_HEARTBEAT      120u


class CIvraMsPluginBase {
public:
    virtual ~CIvraMsPluginBase() = default;
    virtual u16 Init(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts,
                     const MsPluginEquipCfg *pstEquip) = 0;
};

class CMsPlugin : public CIvraMsPluginBase {
public:
    /* Null when the memory handle "Ms_Plugin" cannot be had. */
    static CMsPlugin *GetInstance();

    u16 Init(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts,
             const MsPluginEquipCfg *pstEquip) override;
    /* Posts a message from module 24 (wait 1); a refused post frees it. The post's result. */
    u16 SendMsg(MsgHead *pstMsg, u16 u16Dst);
    u32 GetTaskId() const { return m_u32TaskId; }
    u32 MemHandle() const { return m_u32Handle; }

    const MsPluginCmdCfg *CmdCfg() const { return m_pstCmds; }
    const MsPluginPortCfg *PortCfg() const { return m_pstPorts; }
    const MsPluginEquipCfg *EquipCfg() const { return m_pstEquip; }
    CMsSoftUpdate *SoftUpdate() const { return m_pSoftUpdate; }

    /* 1: the link of the port (position in the port list) is up. */
    u32 au32PortState[MS_MAX_PORTS] = {};

    /* The product's software-update configuration, handed to CMsSoftUpdate::Init by Init. */
    void SetSoftUpdateCfg(const MsSoftUpdateCfg *pstCfg) { m_pstSoftUpdateCfg = pstCfg; }

    /* The in-process tests' soft update (Init takes the singleton). */
    void SetSoftUpdateForTest(CMsSoftUpdate *pSoftUpdate) { m_pSoftUpdate = pSoftUpdate; }

    /* Stores the records without starting anything (the in-process tests' start). */
    void SetRecords(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts, const MsPluginEquipCfg *pstEquip);

private:
    explicit CMsPlugin(u32 u32Handle) : m_u32Handle(u32Handle) {}
    static void TaskMain(u32, u32, u32, u32);
    static void OnTimer(uintptr_t uTaskId);

    const MsPluginCmdCfg *m_pstCmds = nullptr;
    const MsPluginPortCfg *m_pstPorts = nullptr;
    const MsPluginEquipCfg *m_pstEquip = nullptr;
    CMsSoftUpdate *m_pSoftUpdate = nullptr;
    const MsSoftUpdateCfg *m_pstSoftUpdateCfg = nullptr;
    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    u32 m_u32Handle = 0;
};

CMsPlugin *IvraGetMsPluginInstance(void);

#endif
