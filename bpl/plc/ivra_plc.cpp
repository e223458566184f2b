/* The logic plug-in: its task, timer, message module and start. */
#include "ivra_plc.h"

#include <new>

#include "heart_beat.h"
#include "msg_manager.h"
#include "plc_log.h"
#include "plc_msg.h"
#include "qta.h"

namespace {

// Runs the site's logic in a task woken by two event bits, one for queued messages and one for a
// periodic 1000 ms timer. Init creates the task before the timer and the message module, because
// the timer's callback and the registration need its id, and publishes the logic through an atomic
// flag once it is built. Until that flag is set, events only feed the heartbeat and Msg() yields
// null. The name-copy wrappers at the end reach the singleton and turn that null into code 1.
constexpr u32 kEventMsg = 0x1;
constexpr u32 kEventTick = 0x2;
constexpr u32 kPriority = 11;
constexpr u32 kStack = 1280;
constexpr u32 kQueue = 64;
constexpr u32 kTickMs = 1000;
constexpr u16 kHeartBeatLimit = 120;

void Plc_TaskEntry(u32, u32, u32, u32)
{
    CPlcPlugin *pPlugin = IvraGetPlcPluginInstance();
    (void)IVRA_HeartBeatReg(kHeartBeatLimit);
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(kEventMsg | kEventTick, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        (void)QTA_DeadLoopCheckBegin();
        pPlugin->OnEvents(u32Events);
        (void)QTA_DeadLoopCheckEnd();
    }
}

// Only sets the event bit; the tick's work runs in the plug-in task, so it cannot overlap with
// message handling.
void Plc_TimerCallback(uintptr_t uArg)
{
    (void)uArg;
    (void)QTA_EventWrite(IvraGetPlcPluginInstance()->TaskId(), kEventTick);
}

}  // namespace

void CPlcPlugin::OnEvents(u32 u32Events)
{
    /* nothing of the logic is touched before its start has finished; the
     * start wakes the task once more for what arrived meanwhile */
    const bool bReady = m_bReady.load();
    if (bReady && (u32Events & kEventMsg) != 0) {
        MsgHead *pstMsg = nullptr;
        // One event bit can stand for several queued messages, so the queue is drained completely.
        // Each message is owned here once received and freed after its handling.
        while (IVRA_MsgRecv(IVRA_MODULE_PLC, &pstMsg, 1) == 0) {
            m_pMsg->OnMessage(pstMsg);
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    // The heartbeat is fed even before the logic is ready, so a long start does not look like a
    // hung task; the tick count stays at 0 until then.
    if ((u32Events & kEventTick) != 0) {
        if (bReady) {
            ++m_u32Tick;
            m_pMsg->Tick(m_u32Tick);
        }
        (void)IVRA_HeartBeatFeed();
    }
}

u16 CPlcPlugin::Init(const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames)
{
    if (pstRelays == nullptr || pstNames == nullptr || m_pMsg != nullptr) {
        return 1;
    }
    u32 u32Ret = QTA_TaskCreate("PLC_PLUGIN", &m_u32TaskId, Plc_TaskEntry, kPriority, kStack, 0, nullptr);
    if (u32Ret != 0) {
        PLC_ERR("Task create fail(Ret=%d)!", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, kTickMs, 0, 0, QTA_TIMER_PERIODIC, Plc_TimerCallback);
    if (u32Ret != 0) {
        PLC_ERR("Tmr create fail(Ret=%d)!", static_cast<int>(u32Ret));
        return static_cast<u16>(u32Ret);
    }
    const u16 u16Reg = IVRA_MsgModuleReg(IVRA_MODULE_PLC, m_u32TaskId, kEventMsg, kQueue);
    if (u16Reg != 0) {
        PLC_ERR("Msg Register fail(Ret=%d)!", u16Reg);
        return u16Reg;
    }
    CPlcMsg *pMsg = new (std::nothrow) CPlcMsg;
    if (pMsg == nullptr) {
        PLC_ERR("New PlcMsg fail!");
        return 1;
    }
    const u16 u16Ret = pMsg->Init(m_u32Handle, pstRelays, pstNames);
    // The pointer is stored before the flag: a task that reads the flag as true then finds a
    // finished object. In the reverse order it could pick up null.
    m_pMsg = pMsg;
    m_bReady.store(true);
    (void)QTA_EventWrite(m_u32TaskId, kEventMsg);
    return u16Ret;
}

CPlcPlugin *IvraGetPlcPluginInstance(void)
{
    // The initialiser of a static local runs once, even when several tasks make the first call
    // together.
    static CPlcPlugin *s_pInstance = [] {
        CPlcPlugin *pPlugin = new CPlcPlugin;
        u32 u32Handle = 0;
        const u32 u32Ret = QTA_HandleInitialize("Plc_Plugin", &u32Handle);
        if (u32Ret != 0) {
            PLC_ERR("HandleInit Err! %d", static_cast<int>(u32Ret));
        }
        pPlugin->SetMemHandle(u32Handle);
        return pPlugin;
    }();
    return s_pInstance;
}

u16 Plc_PluginInit(CPlcPlugin *pPlugin, const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames)
{
    return (pPlugin != nullptr) ? pPlugin->Init(pstRelays, pstNames) : 1;
}

u32 Plc_GetTickCount(void)
{
    return IvraGetPlcPluginInstance()->TickCount();
}

u16 Plc_CopyCustomAlarmName(u16 u16Number, u8 *pu8Out)
{
    CPlcMsg *pMsg = IvraGetPlcPluginInstance()->Msg();
    return (pMsg != nullptr && pu8Out != nullptr) ? pMsg->Cfg().GetName(u16Number, pu8Out) : 1;
}

u16 Plc_CopyCustomAlarmNames(u8 *pu8Out)
{
    CPlcMsg *pMsg = IvraGetPlcPluginInstance()->Msg();
    if (pMsg == nullptr || pu8Out == nullptr) {
        return 1;
    }
    pMsg->Cfg().CopyNames(pu8Out);
    return 0;
}
