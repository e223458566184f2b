/* The master/slave file read (see south_ms_upload.h). */
#include "south_ms_upload.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "south_protocol.h"

#define LOG_SL(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u16 kTimeout = 10;
constexpr u8 kFailures = 2;       /* more than this ends the read */
constexpr u8 kPacketSize = 128;
constexpr u8 kKindStart = 1;
constexpr u8 kKindPacket = 2;
constexpr u16 kStartAnswer = 11;  /* the length of a start answer */
constexpr u16 kPacketHead = 13;   /* a packet answer is longer */

}  // namespace

CUploadMsSouth::~CUploadMsSouth()
{
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
}

void CUploadMsSouth::Enter(u8 u8State)
{
    m_u8State = u8State;
    m_u8RetryCnt = 0;
    SetTimer(1, kTimeout, OnTimeout);
}

void CUploadMsSouth::Clear()
{
    m_u8State = 0;
    m_u8RetryCnt = 0;
    SetTimer(0, 0, nullptr);
    m_u16Received = 0;
    m_u16NextPacket = 0;
    m_u16PacketCount = 0;
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
    m_u16BufferLen = 0;
}

void CUploadMsSouth::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    (void)pstFile;
    if (m_u8State != 0 || pEquip == nullptr) {
        return;
    }
    Clear();
    (void)South_RegisterMs(GetPort(), SOUTH_MS_CMD_UPLOAD, SOUTH_MS_CMD_UPLOAD);
    m_pEquip = pEquip;
    m_u8Address = pEquip->GetAddress();
    LOG_SL(IVRA_LOG_ERR, "%d", m_u8Address);
    SendStart();
    Enter(1);
}

void CUploadMsSouth::SendStart()
{
    const u8 au8Data[7] = {0xFF, 0xFF, kKindStart, kPacketSize, 0x30, 0xFF, 0xFF};
    if (South_SendMsFrame(GetPort(), m_u8Address, SOUTH_MS_CMD_UPLOAD, au8Data, sizeof(au8Data)) != 0) {
        LOG_SL(IVRA_LOG_ERR, "memerr");
    }
}

void CUploadMsSouth::RequestPacket(u16 u16Packet)
{
    /* the request as it goes on the line, from its length field: its first eleven bytes summed in byte 11 */
    u8 au8Frame[13] = {0, 11, static_cast<u8>(SOUTH_MS_CMD_UPLOAD >> 8), static_cast<u8>(SOUTH_MS_CMD_UPLOAD), 0xFF,
                       0xFF, kKindPacket, static_cast<u8>(u16Packet >> 8), static_cast<u8>(u16Packet), 0x30, 0};
    u8 u8Sum = 0;
    for (u32 i = 0; i < 11; ++i) {
        u8Sum = static_cast<u8>(u8Sum + au8Frame[i]);
    }
    au8Frame[11] = u8Sum;
    au8Frame[12] = 0;
    if (South_SendMsFrame(GetPort(), m_u8Address, SOUTH_MS_CMD_UPLOAD, au8Frame + 4, sizeof(au8Frame) - 4) != 0) {
        LOG_SL(IVRA_LOG_ERR, "memerr");
    }
    m_u16NextPacket = static_cast<u16>(u16Packet + 1u);
}

void CUploadMsSouth::FailRead()
{
    CMaintainEquipBase *pEquip = m_pEquip;
    Clear();
    if (pEquip != nullptr) {
        (void)pEquip->UploadFinished(MAINTAIN_STATE_FAILED);
    }
}

void CUploadMsSouth::OnTimeout(CMaintainObjectBase *pObject)
{
    CUploadMsSouth *pSelf = static_cast<CUploadMsSouth *>(pObject);
    LOG_SL(IVRA_LOG_INF, "%d", pSelf->m_u8State);
    ++pSelf->m_u8RetryCnt;
    if (pSelf->m_u8RetryCnt > kFailures) {
        pSelf->FailRead();
        return;
    }
    if (pSelf->m_u8State == 1) {
        pSelf->SendStart();
    } else if (pSelf->m_u8State == 2) {
        pSelf->RequestPacket(static_cast<u16>(pSelf->m_u16NextPacket - 1u));
    }
}

u16 CUploadMsSouth::OnStart(const SouthMsAnswer &stAnswer)
{
    /* after the command word: value word, result, kind, u16 count, size */
    if (stAnswer.u8Status == 0 && stAnswer.u16AfterLen < 7) {
        return 3;
    }
    const bool bRefused = stAnswer.u8Status != 0 || stAnswer.pu8After[2] != 0 || stAnswer.pu8After[3] != kKindStart;
    if (bRefused) {
        ++m_u8RetryCnt;
        SendStart();
        return 1;
    }
    if (stAnswer.u8Address != m_u8Address) {
        return 2;
    }
    if (stAnswer.u16Length != kStartAnswer) {
        return 3;
    }
    if (stAnswer.u16Command != SOUTH_MS_CMD_UPLOAD) {
        return 4;
    }
    const u16 u16Count = South_Be16(stAnswer.pu8After + 4);
    const u8 u8Size = stAnswer.pu8After[6];
    if (u16Count == 0) {
        Clear();
        (void)m_pEquip->UploadFinished(MAINTAIN_STATE_FAILED);
        return 1;
    }
    const u32 u32Len = static_cast<u32>(u16Count) * u8Size;
    /* the read-back length is 16 bits wide: a larger file would be cut without a word */
    if (u32Len == 0 || u32Len > 0xFFFFu) {
        FailRead();
        return 1;
    }
    m_pu8Buffer = static_cast<u8 *>(SysMaintain_MemAlloc(u32Len));
    if (m_pu8Buffer == nullptr) {
        FailRead();
        return 1;
    }
    memset(m_pu8Buffer, 0, u32Len);
    m_u16BufferLen = static_cast<u16>(u32Len);
    m_u16PacketCount = u16Count;
    m_u8PacketSize = u8Size;
    m_pEquip->SetUploadLen(m_u16BufferLen);
    RequestPacket(0);
    Enter(2);
    return 0;
}

u16 CUploadMsSouth::OnPacket(const SouthMsAnswer &stAnswer)
{
    /* after the command word: value word, result, kind, u16 number, 2 bytes, L, L bytes */
    if (stAnswer.u8Status == 0 && stAnswer.u16AfterLen < 9) {
        return 3;
    }
    const bool bRefused = stAnswer.u8Status != 0 || stAnswer.pu8After[2] != 0 || stAnswer.pu8After[3] != kKindPacket;
    if (bRefused) {
        ++m_u8RetryCnt;
        RequestPacket(static_cast<u16>(m_u16NextPacket - 1u));
        return 1;
    }
    if (stAnswer.u8Address != m_u8Address) {
        return 2;
    }
    if (stAnswer.u16Length <= kPacketHead) {
        return 3;
    }
    if (stAnswer.u16Command != SOUTH_MS_CMD_UPLOAD) {
        return 4;
    }
    const u16 u16Packet = South_Be16(stAnswer.pu8After + 4);
    const u8 u8Len = stAnswer.pu8After[8];
    if (static_cast<u32>(u16Packet) + 1u != m_u16NextPacket) {
        FailRead();
        return 5;
    }
    if (static_cast<u32>(m_u16Received) + u8Len > m_u16BufferLen || 9u + u8Len > stAnswer.u16AfterLen) {
        LOG_SL(IVRA_LOG_ERR, "I");
        FailRead();
        return 6;
    }
    if (m_pu8Buffer == nullptr) {
        FailRead();
        return 1;
    }
    memcpy(m_pu8Buffer + m_u16Received, stAnswer.pu8After + 9, u8Len);
    m_u16Received = static_cast<u16>(m_u16Received + u8Len);
    if (m_u16NextPacket != m_u16PacketCount) {
        RequestPacket(m_u16NextPacket);
        return 0;
    }
    LOG_SL(IVRA_LOG_ERR, "I");
    CMaintainEquipBase *pEquip = m_pEquip;
    pEquip->SetUpload(m_pu8Buffer, m_u16BufferLen);
    m_pu8Buffer = nullptr;
    Clear();
    (void)pEquip->UploadFinished(MAINTAIN_STATE_DONE);
    return 0;
}

u16 CUploadMsSouth::ProcRecvData(const MsgHead *pstMsg)
{
    if (m_u8State == 0) {
        return 0;
    }
    if (m_u8RetryCnt > kFailures) {
        FailRead();
        return 1;
    }
    SouthMsAnswer stAnswer = {};
    if (!South_ReadMsAnswer(pstMsg, &stAnswer)) {
        return 1;
    }
    return (m_u8State == 1) ? OnStart(stAnswer) : OnPacket(stAnswer);
}

void CUploadMsSouth::StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg)
{
    (void)u32Arg;
    /* the protocol serves every device of its port: another device's stop leaves this read running */
    if (m_u8State != 0 && pEquip != nullptr && pEquip != m_pEquip) {
        return;
    }
    Clear();
}

CProtocolBase *SouthMsUpload_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    LOG_SL(IVRA_LOG_ERR, "!");
    return new (std::nothrow) CUploadMsSouth;
}

u16 SouthMsUpload_Register(void)
{
    ProtocolReg_Set(5, MAINTAIN_LINK_MS, 1, 1, SOUTH_MS_CMD_UPLOAD, SOUTH_MS_CMD_UPLOAD, SouthMsUpload_Create);
    return 0;
}
