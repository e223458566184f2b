/*
 * Equipment-test communication: task, module 24 and the 1000 ms timer. The
 * test commands themselves are not part of the unit yet; messages to module
 * 24 are dropped.
 */
#include "ivra_ms_et_comm.h"

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u32 kMsgEvent = 0x1;
constexpr u32 kTimerEvent = 0x2;

void TimerTick(uintptr_t uTaskId) { QTA_EventWrite(static_cast<u32>(uTaskId), kTimerEvent); }

void EtTask(u32, u32, u32, u32)
{
    CMsEtComm *pComm = CMsEtComm::GetInstance();
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        if ((u32Events & kMsgEvent) != 0) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(IVRA_MODULE_MS_PLUGIN, &pstMsg, 1) == 0) {
                IVRA_MsgFree(pstMsg);
            }
        }
        if ((u32Events & kTimerEvent) != 0) {
            pComm->Step();
        }
    }
}

}  // namespace

CMsEtComm *CMsEtComm::GetInstance()
{
    static CMsEtComm *s_pInstance = nullptr;
    static u32 s_u32Handle = 0;
    if (s_pInstance == nullptr && QTA_HandleInitialize("Ms_Et_Comm", &s_u32Handle) == 0) {
        s_pInstance = new CMsEtComm;
    }
    return s_pInstance;
}

u16 CMsEtComm::Init()
{
    u32 u32Ret = QTA_TaskCreate("MS_PLUGIN", &m_u32TaskId, EtTask, 20, 8192, 0, nullptr);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_MS_PLUGIN, m_u32TaskId, kMsgEvent, 64);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return static_cast<u16>(QTA_ReltmrCbkStart(&m_u32TimerId, 0, 1000, 0, m_u32TaskId, QTA_TIMER_PERIODIC, TimerTick));
}

void CMsEtComm::Step()
{
    if (m_bSetUp) {
        return;
    }
    m_bSetUp = true;
    u16 u16Ret = (m_pfnSetup != nullptr) ? m_pfnSetup() : 0;
    IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "et mode set-up %d", u16Ret);
}
