#include "ate_service.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "msg_manager.h"
#include "qta.h"

#define ATE_INIT_LOG(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u16 kSerialHeadLen = 6;      /* the port's delivery head before the frame data */
constexpr u16 kSerialMinLen = 11;

}  // namespace

CAteService *CAteService::GetInstance()
{
    static CAteService *s_pInstance = []() -> CAteService * {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize(ATE_MEM_NAME, &u32Handle) != QTA_OK) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "AteFrameHandle Initialize Failed!\n");
            return nullptr;
        }
        void *pMem = QTA_MemAlloc_F(u32Handle, 0, sizeof(CAteService), __FILE__, __LINE__);
        return (pMem != nullptr) ? new (pMem) CAteService(u32Handle) : nullptr;
    }();
    return s_pInstance;
}

CIvraAtePluginBase *IvraGetAtePluginInstance(void) { return CAteService::GetInstance(); }

void CAteService::SetPortCodeTable(const AtePortCodeTable *pstTable) { m_stApp.pstPortCodes = pstTable; }

u16 CAteService::Init()
{
    m_u32TaskId = 0;
    m_u32TimerId = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate(ATE_TASK_NAME, &m_u32TaskId, TaskMain, ATE_TASK_PRIORITY, ATE_TASK_STACK, 0, au32Args);
    if (u32Ret != QTA_OK) {
        ATE_INIT_LOG("IVRA_AteInit_Task Ret[%d]", static_cast<int>(u32Ret));
        return 1;
    }
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, ATE_POLL_MS, 0, m_u32TaskId, QTA_TIMER_PERIODIC,
                                OnPollTimer);
    if (u32Ret != QTA_OK) {
        ATE_INIT_LOG("IVRA_AteInit_Timer Ret[%d]", static_cast<int>(u32Ret));
        return 1;
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_ATE, m_u32TaskId, ATE_EVT_MSG, ATE_QUEUE_DEPTH);
    if (u16Ret != 0) {
        ATE_INIT_LOG("IVRA_AteInit_Msg Ret[%d]", u16Ret);
        return u16Ret;
    }
    u16Ret = AteNet_Open(&m_adapter);
    if (u16Ret != 0) {
        ATE_INIT_LOG("IVRA_AteInit_Net Ret[%d]", u16Ret);
        return u16Ret;
    }
    u16Ret = AteApp_Init(&m_stApp, &m_adapter, m_u32Handle);
    if (u16Ret != 0) {
        ATE_INIT_LOG("IVRA_AteInit_Applayer Ret[%d]", u16Ret);
        return u16Ret;
    }
    /* every later addition or removal of equipment arrives as 0x108 */
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ATE, IVRA_MSG_EQ_REG_EQUIP_CHANGE, m_stApp.u16Seq++, 0);
    if (pstMsg != nullptr && IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return 0;
}

void CAteService::OnPollTimer(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), ATE_EVT_POLL); }

void CAteService::TaskMain(u32, u32, u32, u32)
{
    CAteService *pService = GetInstance();
    if (pService == nullptr) {
        return;
    }
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        QTA_DeadLoopCheckBegin();
        if ((u32Events & ATE_EVT_POLL) != 0) {
            pService->PollFrame();
        }
        if ((u32Events & ATE_EVT_MSG) != 0) {
            pService->DrainMessages();
        }
        QTA_DeadLoopCheckEnd();
    }
}

void CAteService::PollFrame() { AteApp_PollFrame(&m_stApp); }

void CAteService::DrainMessages()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_ATE, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        if (pstMsg->u16SrcModule == IVRA_MODULE_PORT_MSP1 && pstMsg->u16MsgType != IVRA_MSG_PORT_GET_INFO &&
            pstMsg->u16MsgType != IVRA_MSG_PORT_SET_LINK) {
            OnSerialFrame(pstMsg);
        } else {
            const u32 u32Code = AteApp_AnswerCode(pstMsg->u16MsgType, pstMsg->u16Sequence);
            if (u32Code != 0) {
                AteApp_DispatchAnswer(&m_stApp, u32Code, pstMsg);
            }
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void CAteService::OnSerialFrame(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < kSerialMinLen) {
        return;
    }
    AteFrame *pstFrame = static_cast<AteFrame *>(QTA_MemAlloc_F(m_u32Handle, 0, sizeof(AteFrame), __FILE__, __LINE__));
    if (pstFrame == nullptr) {
        return;
    }
    memset(pstFrame, 0, sizeof(*pstFrame));
    u32 u32Len = pstMsg->u16PayloadLen - kSerialHeadLen;
    u32Len = (u32Len > ATE_FRAME_DATA_MAX) ? ATE_FRAME_DATA_MAX : u32Len;
    memcpy(pstFrame->au8Data, IVRA_MsgPayload(pstMsg) + kSerialHeadLen, u32Len);
    pstFrame->u16Len = static_cast<u16>(u32Len);
    AteApp_HandleFrame(&m_stApp, pstFrame, ATE_NET_ANY_CONN);
    (void)QTA_MemFree_F(m_u32Handle, pstFrame, __FILE__, __LINE__);
}
