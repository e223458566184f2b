/* The CAN file read (see south_can_upload.h). */
#include "south_can_upload.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "south_protocol.h"

#define LOG_CL(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u16 kTimeout = 2;
constexpr u8 kTimeouts = 3;     /* more than this fails the read */
constexpr u8 kFrameBytes = 6;

}  // namespace

CUploadCanSouth::~CUploadCanSouth()
{
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
}

void CUploadCanSouth::Register(u16 u16Type)
{
    const PortRegInfo stInfo = {SOUTH_CAN_GET_LABEL, SOUTH_CAN_GET_LABEL, IVRA_MSG_PORT_CAN_SEND, 0, 1, m_u8ProtocolNo,
                                0xFF};
    (void)IVRA_PortSendRegMsg(u16Type, IVRA_MODULE_SYS_MAINTAIN, GetPort(), &stInfo);
}

void CUploadCanSouth::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    LOG_CL(IVRA_LOG_INF, "%d", m_u8FsmState);
    if (m_u8FsmState != 0 || pEquip == nullptr) {
        return;
    }
    m_u8ProtocolNo = static_cast<u8>(pEquip->GetProtocolNo());
    m_u16Received = 0;
    m_u16ExpectedFrame = 0;
    m_u8Timeouts = 0;
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
    Register(IVRA_MSG_PORT_REG);
    m_pstRequest = pstFile;
    m_pEquip = pEquip;
    m_u8Address = pEquip->GetAddress();
    SendRequest();
}

void CUploadCanSouth::SendRequest()
{
    LOG_CL(IVRA_LOG_INF, "%d", m_u8FsmState);
    const u8 au8Payload[14] = {m_u8Address, m_u8ProtocolNo, SOUTH_CAN_GET_LABEL, 1, 0, 8};
    if (South_PostToPort(GetPort(), IVRA_MSG_PORT_SEND, 0, au8Payload, sizeof(au8Payload)) != 0) {
        /* a read whose request cannot go out ends at once, as a failed one */
        LOG_CL(IVRA_LOG_ERR, "!");
        FailRead();
        return;
    }
    m_u16ExpectedFrame = 1;
    m_u8FsmState = 1;
    SetTimer(1, kTimeout, OnTimeout);
}

void CUploadCanSouth::OnTimeout(CMaintainObjectBase *pObject)
{
    CUploadCanSouth *pSelf = static_cast<CUploadCanSouth *>(pObject);
    LOG_CL(IVRA_LOG_INF, "%d", pSelf->m_u8FsmState);
    ++pSelf->m_u8Timeouts;
    if (pSelf->m_u8Timeouts > kTimeouts) {
        pSelf->FailRead();
        return;
    }
    if (pSelf->m_u8FsmState == 1) {
        pSelf->SendRequest();
    } else {
        pSelf->SetTimer(1, kTimeout, OnTimeout);
    }
}

u16 CUploadCanSouth::ProcRecvData(const MsgHead *pstMsg)
{
    if (m_u8Timeouts > kTimeouts) {
        FailRead();
        return 1;
    }
    if (m_u8FsmState != 1 && m_u8FsmState != 2) {
        return 0;
    }
    SouthCanAnswer st = {};
    if (!South_ReadCanAnswer(pstMsg, &st)) {
        return 1;
    }
    const u8 u8Code = static_cast<u8>(st.pu8Data[0] >> 4);
    const u16 u16Frame = static_cast<u16>(((st.pu8Data[0] & 0x0F) << 8) | st.pu8Data[1]);
    LOG_CL(IVRA_LOG_INF, "%d %d", m_u16ExpectedFrame, u8Code);
    if (u16Frame != m_u16ExpectedFrame || u8Code != 0) {
        LOG_CL(IVRA_LOG_ERR, "%d %d", u8Code, u16Frame);
        FailRead();
        return 1;
    }
    const u16 u16Max = SysMaintain_GetMaxFileLen();
    if (u16Frame == 1) {
        m_pu8Buffer = static_cast<u8 *>(SysMaintain_MemAlloc(u16Max));
        if (m_pu8Buffer == nullptr) {
            LOG_CL(IVRA_LOG_ERR, "memerr");
            FailRead();
            return 1;
        }
        memset(m_pu8Buffer, 0, u16Max);
    }
    /* a label longer than the buffer is no label this unit keeps: nothing past its end */
    if (m_pu8Buffer == nullptr || static_cast<u32>(m_u16Received) + kFrameBytes > u16Max) {
        LOG_CL(IVRA_LOG_ERR, "%d %d", u16Frame, m_u16Received);
        FailRead();
        return 1;
    }
    memcpy(m_pu8Buffer + m_u16Received, st.pu8Data + 2, kFrameBytes);
    m_u16Received = static_cast<u16>(m_u16Received + kFrameBytes);
    m_u8FsmState = 2;
    SetTimer(1, kTimeout, OnTimeout);
    if (st.u8Cnt != 0) {
        ++m_u16ExpectedFrame;
        return 0;
    }
    m_u8FsmState = 0;
    m_pEquip->SetUpload(m_pu8Buffer, static_cast<u16>(m_u16ExpectedFrame * kFrameBytes));
    m_pu8Buffer = nullptr;
    CMaintainEquipBase *pEquip = m_pEquip;
    FinishRead();
    (void)pEquip->UploadFinished(MAINTAIN_STATE_DONE);
    return 0;
}

void CUploadCanSouth::FinishRead()
{
    m_u8FsmState = 0;
    SetTimer(0, 0, nullptr);
    m_u16Received = 0;
    m_u16ExpectedFrame = 0;
    m_u8Timeouts = 0;
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
    Register(IVRA_MSG_PORT_UNREG);
}

void CUploadCanSouth::FailRead()
{
    FinishRead();
    if (m_pEquip != nullptr) {
        (void)m_pEquip->UploadFinished(MAINTAIN_STATE_FAILED);
    }
}

void CUploadCanSouth::StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg)
{
    (void)u32Arg;
    /* the protocol serves every device of its port: another device's stop leaves this read running */
    if (m_u8FsmState != 0 && pEquip != nullptr && pEquip != m_pEquip) {
        return;
    }
    LOG_CL(IVRA_LOG_ERR, "Stp");
    FinishRead();
}

CProtocolBase *SouthCanUpload_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    LOG_CL(IVRA_LOG_ERR, "!");
    return new (std::nothrow) CUploadCanSouth;
}

u16 SouthCanUpload_Register(void)
{
    ProtocolReg_Set(3, MAINTAIN_LINK_CAN, 1, 1, SOUTH_CAN_GET_LABEL, SOUTH_CAN_GET_LABEL, SouthCanUpload_Create);
    return 0;
}
