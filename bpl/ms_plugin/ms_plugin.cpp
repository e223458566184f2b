/* The master/slave plug-in's singleton, task and tick. */
#include "ms_plugin.h"

#include <new>

#include "heart_beat.h"
#include "ivra_log.h"
#include "ms_plugin_handlers.h"
#include "ms_plugin_msg_process.h"
#include "qta.h"

#define MS_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

CMsPlugin *CMsPlugin::GetInstance()
{
    static CMsPlugin *s_pInstance = []() -> CMsPlugin * {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("Ms_Plugin", &u32Handle) != QTA_OK) {
            return nullptr;
        }
        return new (std::nothrow) CMsPlugin(u32Handle);
    }();
    return s_pInstance;
}

CMsPlugin *IvraGetMsPluginInstance(void) { return CMsPlugin::GetInstance(); }

void CMsPlugin::SetRecords(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts,
                           const MsPluginEquipCfg *pstEquip)
{
    m_pstCmds = pstCmds;
    m_pstPorts = pstPorts;
    m_pstEquip = pstEquip;
    for (u32 &u32State : au32PortState) {
        u32State = 0;
    }
}

u16 CMsPlugin::Init(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts, const MsPluginEquipCfg *pstEquip)
{
    m_pSoftUpdate = CMsSoftUpdate::GetInstance();
    if (m_pSoftUpdate != nullptr) {
        (void)m_pSoftUpdate->Init(1, m_pstSoftUpdateCfg);
    }
    SetRecords(pstCmds, pstPorts, pstEquip);
    if (pstPorts == nullptr || pstPorts->u8PortCount > MS_MAX_PORTS) {
        return 1;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate(MS_TASK_NAME, &m_u32TaskId, TaskMain, MS_TASK_PRIORITY, MS_TASK_STACK, 0, au32Args);
    if (u32Ret != 0) {
        MS_LOG("%d", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, MS_TICK_MS, 0, m_u32TaskId, QTA_TIMER_PERIODIC, OnTimer);
    if (u32Ret != 0) {
        MS_LOG("%d", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    return 0;
}

void CMsPlugin::OnTimer(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), MS_EVT_TICK); }

u16 CMsPlugin::SendMsg(MsgHead *pstMsg, u16 u16Dst)
{
    u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

void CMsPlugin::TaskMain(u32, u32, u32, u32)
{
    CMsPlugin *pPlugin = GetInstance();
    CMsMessageProcessor *pProcessor = CMsMessageProcessor::GetInstance();
    CMsPluginElabel *pElabel = CMsPluginElabel::GetInstance();
    (void)IVRA_HeartBeatReg(MS_HEARTBEAT);
    (void)QTA_TaskDelay(MS_START_DELAY_MS);
    if (pProcessor == nullptr || pProcessor->Init(pPlugin->GetTaskId()) != 0) {
        MS_LOG("!");
    }
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
            continue;
        }
        if ((u32Bits & MS_EVT_MSG) != 0 && pProcessor != nullptr) {
            pProcessor->RecvMsgs();
        }
        if ((u32Bits & MS_EVT_TICK) != 0) {
            if (pProcessor != nullptr) {
                (void)pProcessor->OnTick();
            }
            (void)IVRA_HeartBeatFeed();
        }
        if ((u32Bits & MS_EVT_RUNLOG) != 0 && pElabel != nullptr) {
            pElabel->PrepareRunLog();
        }
    }
}
