/*
 * Runs the equipment-test mode as one task. Init creates the task and a periodic timer; the task
 * registers its queue and the tester's command ranges, then waits for two event bits, one for
 * queued messages and one set by the timer. ProcMsg splits messages by source module into tester
 * frames and equipment answers, and tester frames are dispatched by command code. Periodic retries
 * the set-up until it succeeds and drives the refresh, the sampling and the end of the mode. Both
 * paths share the member state without a lock, relying on the single task loop.
 */
#include "ivra_ms_et_comm.h"

#include <cstring>
#include <new>

#include "drv_pcb.h"
#include "et_answer.h"
#include "et_elabel.h"
#include "et_probix.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "mcl_manager.h"
#include "qta.h"

// Process-wide, so Reset leaves them alone. Periodic compares before it increments, so from zero
// the first refresh falls in the 6th completed call and the first minute in the 61st.
u32 g_u32EtMinutePeriods = 0;
u32 g_u32EtRefreshPeriods = 0;

namespace {

// This bit is handed to IVRA_MsgModuleReg as the queue's event, so it must stay distinct from the
// timer's bit.
constexpr u32 kMsgEvent = 0x1;
constexpr u32 kTimerEvent = 0x2;
constexpr u8 kConnLinkDown = 8;
constexpr u8 kConnLinkUp = 9;
constexpr u32 kReqConnType = 2;

const u8 kDevInfoHead[2] = {0x01, 0x5A};
const u8 kDevInfoVersion[4] = {0x01, 0x0F, 0x09, 0x05};
const char kDevInfoText[] = "QZ PMU ZEV31T   48V Y 1509      ";

}  // namespace

CMsEtComm::CMsEtComm(u32 u32Handle) : m_u32Handle(u32Handle) { Reset(); }

CMsEtComm *CMsEtComm::GetInstance()
{
    // A failed handle or allocation leaves the pointer null, so the next call tries again instead
    // of remembering the failure.
    static CMsEtComm *s_pInstance = nullptr;
    if (s_pInstance == nullptr) {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("Ms_Et_Comm", &u32Handle) != 0) {
            return nullptr;
        }
        s_pInstance = new (std::nothrow) CMsEtComm(u32Handle);
    }
    return s_pInstance;
}

// Keeps the memory handle and the set-up hooks. The task and timer ids are only forgotten, not
// stopped.
void CMsEtComm::Reset()
{
    memset(m_afSysCfg, 0, sizeof(m_afSysCfg));
    memset(m_au32SysCfg, 0, sizeof(m_au32SysCfg));
    m_u16TcuCount = 0;
    memset(m_au16TcuIds, 0, sizeof(m_au16TcuIds));
    memset(m_au32Tcu, 0, sizeof(m_au32Tcu));
    m_u16TcucCount = 0;
    memset(m_au16TcucIds, 0, sizeof(m_au16TcucIds));
    memset(m_au16Tcuc, 0, sizeof(m_au16Tcuc));
    m_u16PsuCount = 0;
    memset(m_au16PsuIds, 0, sizeof(m_au16PsuIds));
    memset(m_au8PsuAddr, 0, sizeof(m_au8PsuAddr));
    memset(m_au32PsuValues, 0, sizeof(m_au32PsuValues));
    m_u32TaskId = 0;
    m_u32Minutes = 0;
    m_u32TimerId = 0;
    m_u32Ready = 0;
    m_pProbix = nullptr;
    m_pElabel = nullptr;
    m_u16PsuGroupReset = 1;
    m_u16PsuGroupResetSig = 0xFFFF;
    m_u16SysDiffResult = 1;
    m_u16ResumeResult = 1;
}

u16 CMsEtComm::Init()
{
    m_pProbix = CMsProbix::GetInstance();
    m_pElabel = CMsEquipElabel::GetInstance();
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate("MS_PLUGIN", &m_u32TaskId, TaskMain, ET_TASK_PRIORITY, ET_TASK_STACK, 0, au32Args);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "TaskCreate Failed %d", u32Ret);
        return static_cast<u16>(u32Ret);
    }
    // The task must exist first, because its id is the callback argument. A timer failure is
    // logged but not returned: the task still answers frames, without periodic steps.
    u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, ET_PERIOD_MS, 0, m_u32TaskId, QTA_TIMER_PERIODIC, OnTimer);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "CbkStart Failed %d", u32Ret);
    }
    IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Probix Init Ok");
    return 0;
}

// Only sets the event bit; the periodic work itself runs in the task, in turn with the messages.
void CMsEtComm::OnTimer(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), kTimerEvent); }

void CMsEtComm::TaskMain(u32, u32, u32, u32)
{
    CMsEtComm *pComm = GetInstance();
    (void)QTA_TaskDelay(1000);
    const u16 u16Ret = pComm->InitComm();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Init ERR: %x", u16Ret);
        return;
    }
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        // One read can return both bits, so each is tested on its own; queued messages go before
        // the periodic step.
        if ((u32Events & kMsgEvent) != 0) {
            (void)pComm->RecvMsgs();
        }
        if ((u32Events & kTimerEvent) != 0) {
            (void)pComm->Periodic();
        }
    }
}

u16 CMsEtComm::RegPort(u16 u16First, u16 u16Last)
{
    // Nine bytes: the slave address and four little-endian words. The first range starts 03 02 C9
    // FF C9.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_REG, 0, 9);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = ET_ADDRESS;
    IVRA_PutU16LE(u16First, &pu8);
    IVRA_PutU16LE(u16Last, &pu8);
    IVRA_PutU16LE(IVRA_MSG_PORT_SEND, &pu8);
    IVRA_PutU16LE(0, &pu8);
    const u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_PORT_MSP1, pstMsg, 1);
    if (u16Ret != 0) {
        // The message is still ours only when the post failed; after a successful post it must not
        // be touched.
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CMsEtComm::InitComm()
{
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_MS_PLUGIN, m_u32TaskId, kMsgEvent, ET_QUEUE_DEPTH);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // The high byte is the device type, the low byte the command code. The label commands 0xFB and
    // 0xFE therefore arrive under 0xC9 as well as 0xE1.
    u16Ret = RegPort(0xC902, 0xC9FF);   /* the test commands */
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = RegPort(0xE1FB, 0xE1FF);   /* the e-label commands */
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (m_pProbix == nullptr) {
        m_pProbix = CMsProbix::GetInstance();
    }
    m_pProbix->LoadSampleCoef();
    return 0;
}

u16 CMsEtComm::RecvMsgs()
{
    MsgHead *pstMsg = nullptr;
    u16 u16Ret = 0;
    // Handlers only borrow the message: it is freed as soon as ProcMsg returns, so none may keep a
    // pointer into it.
    while ((u16Ret = IVRA_MsgRecv(IVRA_MODULE_MS_PLUGIN, &pstMsg, 1)) == 0 && pstMsg != nullptr) {
        ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "u16Ret = %x", u16Ret);
    return 0;
}

void CMsEtComm::ProcMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16SrcModule) {
        case IVRA_MODULE_EQUIP_MANAGER:
        case IVRA_MODULE_PORT_MANAGER:
            ProcMclMsg(pstMsg);
            break;
        case IVRA_MODULE_PORT_MSP1:
            ProcPortMsg(pstMsg);
            break;
        default:
            break;
    }
}

u8 CMsEtComm::GetCmdCode(const MsgHead *pstMsg)
{
    // A frame too short to hold a code yields 0, which matches no case in the dispatch.
    return (pstMsg->u16PayloadLen > ET_REQ_CMD_CODE) ? IVRA_MsgPayload(pstMsg)[ET_REQ_CMD_CODE] : 0;
}

void CMsEtComm::ProcPortMsg(const MsgHead *pstMsg)
{
    /* a frame shorter than its head (up to the value word) carries no command */
    if (pstMsg->u16PayloadLen < ET_REQ_DATA) {
        return;
    }
    const u8 u8Conn = IVRA_MsgPayload(pstMsg)[kReqConnType];
    if (u8Conn == kConnLinkDown || u8Conn == kConnLinkUp) {
        return;   /* the test mode keeps no link state */
    }
    if (m_pProbix == nullptr) {
        m_pProbix = CMsProbix::GetInstance();
    }
    if (m_pElabel == nullptr) {
        m_pElabel = CMsEquipElabel::GetInstance();
    }
    switch (GetCmdCode(pstMsg)) {
        case 0x02:
            AnswerDevInfo(pstMsg, ET_DEVINFO_ANSWER_LEN, 0x02);
            break;
        case 0x03:
            AnswerReset();
            break;
        case 0xF8:
            AnswerPsuOutput(pstMsg);
            break;
        case ET_CMD_PROBIX:
            m_pProbix->ProcProbixCmd(pstMsg);
            break;
        case ET_ELABEL_CMD_READ:
            m_pElabel->ProcElabelCmd(pstMsg);
            break;
        case ET_ELABEL_CMD_WRITE:
            m_pElabel->WriteElabel(pstMsg, ET_ELABEL_CMD_WRITE);
            break;
        // The registered ranges are wider than the handled codes, so a code such as 0x05 ends here
        // without an answer.
        default:
            break;
    }
}

// Fills exactly 40 bytes: 2 head, 1 board version, 4 version, 32 text without its terminator, and
// a closing zero.
void CMsEtComm::PackDevInfo(u8 *pu8Data)
{
    memcpy(pu8Data, kDevInfoHead, sizeof(kDevInfoHead));
    pu8Data[2] = static_cast<u8>(DRV_PcbverRead());
    memcpy(pu8Data + 3, kDevInfoVersion, sizeof(kDevInfoVersion));
    memcpy(pu8Data + 7, kDevInfoText, 32);
    pu8Data[39] = 0;
}

void CMsEtComm::AnswerDevInfo(const MsgHead *pstMsg, u16 u16AnswerLen, u8 u8Cmd)
{
    (void)pstMsg;
    MsgHead *pstAns = EtAllocAnswer(u16AnswerLen);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8, ET_DEV_TYPE_UNIT, u8Cmd, u16AnswerLen);
    // The length 41 is the result byte plus the 40 bytes of PackDevInfo; a shorter answer has no
    // room for them.
    if (u8Cmd == 0x02 && u16AnswerLen >= ET_DEVINFO_ANSWER_LEN) {
        PackDevInfo(pu8);
    }
    (void)EtPostAnswer(pstAns);
    // 0xFF leaves the stored test flag as it is; only the port flag is set.
    if (u8Cmd == 0x02) {
        (void)IVRA_SetPrivateFlags(0xFF, 1);
    }
}

void CMsEtComm::AnswerReset()
{
    // Without memory for the answer there is no restart either. The answer is posted before the
    // delay, which gives the port 3 s to send it.
    MsgHead *pstAns = EtAllocAnswer(1);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8, ET_DEV_TYPE_UNIT, 0x03, 1);
    (void)EtPostAnswer(pstAns);
    (void)IVRA_SetPrivateFlags(1, 1);
    (void)QTA_TaskDelay(3000);
    (void)IVRA_System("reboot");
}

u16 CMsEtComm::Periodic()
{
    if (m_pProbix == nullptr) {
        m_pProbix = CMsProbix::GetInstance();
    }
    // Any failure returns before the counters and the sampling, and the next period starts again
    // from the first step. A missing difference hook counts as success, a missing factory hook as
    // failure.
    if (m_u32Ready == 0 && m_pProbix->IsSysTypeSet() == 1) {
        m_u16SysDiffResult = (m_pfnSysDiff != nullptr) ? m_pfnSysDiff() : 0;
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "IVRA_SysDiffInit [%d]\n", m_u16SysDiffResult);
        if (m_u16SysDiffResult != 0) {
            return m_u16SysDiffResult;
        }
        const u16 u16Ret = RegFactories();
        if (u16Ret != 0) {
            IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "EquipManager Init Error: 0x%X", u16Ret);
            return u16Ret;
        }
        m_u32Ready = 1;
        (void)IVRA_MclStartDispatch();
    }
    if (g_u32EtMinutePeriods > ET_PERIODS_PER_MINUTE - 1) {
        ProcessTimeEvent();
        g_u32EtMinutePeriods = 0;
    }
    // This call does not depend on the set-up being done; the tests expect it to request nothing
    // before a type is chosen.
    if (g_u32EtRefreshPeriods > ET_REFRESH_PERIODS - 1) {
        RefreshEquipData();
        g_u32EtRefreshPeriods = 0;
    }
    ++g_u32EtMinutePeriods;
    ++g_u32EtRefreshPeriods;
    m_pProbix->SampleAdc();
    return 0;
}

u16 CMsEtComm::RegFactories()
{
    /* the equipment manager and the factories (the start-up's, with its configuration) */
    u16 u16Ret = (m_pfnFactories != nullptr) ? m_pfnFactories() : 1;
    if (u16Ret != 0) {
        return u16Ret;
    }
    // A failure here is returned too, so the retry runs the factory step again.
    u16Ret = RegEquipChange();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "RegEquipChange Err");
    }
    return u16Ret;
}

void CMsEtComm::ProcessTimeEvent()
{
    // The 30th minute is counted in completed period 1801 (30 x 60 + 1). Test flag 0 makes the
    // next start a normal one.
    ++m_u32Minutes;
    if (m_u32Minutes < ET_MINUTES_TO_END) {
        return;
    }
    (void)IVRA_SetPrivateFlags(0, 1);
    m_u32Minutes = 0;
    (void)QTA_TaskDelay(2000);
    IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "ProcessTimeEvent System Restart");
    (void)IVRA_System("reboot");
}
