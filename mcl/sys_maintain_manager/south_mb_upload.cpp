/* The Modbus file read (see south_mb_upload.h). */
#include "south_mb_upload.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "package_description.h"
#include "port_modbus_rtu.h"
#include "south_mb_update.h"
#include "south_protocol.h"

#define LOG_MD(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u16 kPortTimeout = 10;
constexpr u16 kStepTimeout = 10;
constexpr u8 kRetries = 2;          /* more time-outs in a row than this end the read */
constexpr u32 kMaxLength = 0xFFFFu;

}  // namespace

CUploadMbSouth::~CUploadMbSouth()
{
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
}

u16 CUploadMbSouth::Send(u8 u8Sub, const u8 *pu8Data, u8 u8N)
{
    SetTimer(1, kStepTimeout, OnTimeout);
    return South_SendMb(GetPort(), 0, 0, kPortTimeout, m_pFileDes->GetAddress(), u8Sub, pu8Data, u8N);
}

void CUploadMbSouth::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    LOG_MD(IVRA_LOG_INF, "CUploadMbSouth::UpdateStart %p %p %d", static_cast<void *>(pEquip),
           static_cast<void *>(pstFile), m_u8State);
    if (m_u8State != 0 || pstFile == nullptr) {
        return;
    }
    m_u8FileType = pstFile->u8FileType;
    m_pFileDes = pEquip;
    if (m_pFileDes == nullptr) {
        LOG_MD(IVRA_LOG_ERR, "Null: m_pFileDes %p", static_cast<void *>(pEquip));
        return;
    }
    m_u8RetryCnt = 0;
    m_u16PacketCount = 0;
    m_u16NextPacket = 0;
    m_u8PacketSize = 0;
    m_u8State = 1;
    SendSize();
}

void CUploadMbSouth::SendSize()
{
    LOG_MD(IVRA_LOG_INF, "TxS");
    m_u16Crc = 0;
    (void)Send(MB_SUB_UPLOAD_SIZE, &m_u8FileType, 1);
}

void CUploadMbSouth::SendPacket(u16 u16Packet)
{
    const u8 au8Data[3] = {m_u8FileType, static_cast<u8>(u16Packet >> 8), static_cast<u8>(u16Packet)};
    (void)Send(MB_SUB_UPLOAD_DATA, au8Data, sizeof(au8Data));
}

void CUploadMbSouth::SendSum() { (void)Send(MB_SUB_UPLOAD_SUM, &m_u8FileType, 1); }

void CUploadMbSouth::SendNext()
{
    LOG_MD(IVRA_LOG_INF, "TxD %d", m_u16NextPacket);
    if (m_u16NextPacket < m_u16PacketCount) {
        SendPacket(m_u16NextPacket);
        ++m_u16NextPacket;
        return;
    }
    LOG_MD(IVRA_LOG_INF, "TxSt");
    SendSum();
    m_u8State = 3;
}

void CUploadMbSouth::Reset()
{
    SetTimer(0, 0, nullptr);
    m_u8State = 0;
    m_u8PacketSize = 0;
    m_u16PacketCount = 0;
    m_u16NextPacket = 0;
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
    m_u8RetryCnt = 0;
}

/* The received bytes to the equipment (0), or the failure (2); the object is idle after. */
void CUploadMbSouth::Deliver(u16 u16Result)
{
    CMaintainEquipBase *pEquip = m_pFileDes;
    if (u16Result == MAINTAIN_STATE_DONE) {
        const u16 u16Len = static_cast<u16>(m_u32Length);
        char acText[64] = {};
        memcpy(acText, m_pu8Buffer, (u16Len < sizeof(acText) - 1) ? u16Len : sizeof(acText) - 1);
        LOG_MD(IVRA_LOG_INF, "Mb Elable is :\n%s \n", acText);
        pEquip->SetUpload(m_pu8Buffer, u16Len);
        m_pu8Buffer = nullptr;
    }
    Reset();
    (void)pEquip->UploadFinished(u16Result);
}

void CUploadMbSouth::OnTimeout(CMaintainObjectBase *pObject)
{
    CUploadMbSouth *pSelf = static_cast<CUploadMbSouth *>(pObject);
    LOG_MD(IVRA_LOG_ERR, "Mb timeout");
    LOG_MD(IVRA_LOG_ERR, "Mb timeout CurrState %d %d", pSelf->m_u8State, pSelf->m_u8RetryCnt);
    ++pSelf->m_u8RetryCnt;
    if (pSelf->m_u8RetryCnt <= kRetries) {
        switch (pSelf->m_u8State) {
        case 1:
            pSelf->SendSize();
            break;
        case 2:
            pSelf->SendPacket(static_cast<u16>(pSelf->m_u16NextPacket - 1u));
            break;
        case 3:
            pSelf->SendSum();
            break;
        default:
            pSelf->SetTimer(0, 0, nullptr);
            break;
        }
        return;
    }
    /* only the CRC missing: the data is taken as received */
    pSelf->Deliver((pSelf->m_u8State == 3) ? MAINTAIN_STATE_DONE : MAINTAIN_STATE_FAILED);
}

u16 CUploadMbSouth::OnSize(const SouthMbAnswer &stAnswer)
{
    if (stAnswer.u8N < 6 || stAnswer.pu8Data[0] != m_u8FileType) {
        LOG_MD(IVRA_LOG_ERR, "RxSr %d", 1);
        return 1;
    }
    const u32 u32Length = South_Be32(stAnswer.pu8Data + 1);
    const u8 u8Size = stAnswer.pu8Data[5];
    LOG_MD(IVRA_LOG_INF, "RxSr %d", 0);
    if (u32Length > kMaxLength) {
        /* beyond the 16-bit read-back length: the file cannot be read */
        LOG_MD(IVRA_LOG_ERR, "%u", static_cast<unsigned>(u32Length));
        Deliver(MAINTAIN_STATE_FAILED);
        return 1;
    }
    const u16 u16Count = (u8Size == 0) ? 0 : static_cast<u16>((u32Length + u8Size - 1u) / u8Size);
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = static_cast<u8 *>(SysMaintain_MemAlloc(u32Length + 1u));
    if (m_pu8Buffer == nullptr) {
        return 1;
    }
    memset(m_pu8Buffer, 0, u32Length + 1u);
    m_u32Length = u32Length;
    m_u8PacketSize = u8Size;
    m_u16PacketCount = u16Count;
    m_pFileDes->SetUploadLen(static_cast<u16>(u32Length));
    LOG_MD(IVRA_LOG_INF, "%d %d %d", static_cast<int>(u32Length), u8Size, u16Count);
    m_u8RetryCnt = 0;
    m_u8State = 2;
    SendNext();
    return 0;
}

u16 CUploadMbSouth::OnPacket(const SouthMbAnswer &stAnswer)
{
    if (stAnswer.u8N < 3 || stAnswer.pu8Data[0] != m_u8FileType) {
        LOG_MD(IVRA_LOG_ERR, "RxD Err %d", 1);
        return 1;
    }
    const u16 u16Packet = South_Be16(stAnswer.pu8Data + 1);
    const u32 u32Len = stAnswer.u8N - 3u;
    const u32 u32At = static_cast<u32>(u16Packet) * m_u8PacketSize;
    if (static_cast<u32>(u16Packet) + 1u != m_u16NextPacket || u16Packet > m_u16PacketCount || u32Len == 0 ||
        m_pu8Buffer == nullptr || u32At + u32Len > m_u32Length) {
        LOG_MD(IVRA_LOG_ERR, "RxD Err %d", 2);
        return 1;
    }
    memcpy(m_pu8Buffer + u32At, stAnswer.pu8Data + 3, u32Len);
    m_u8RetryCnt = 0;
    SendNext();
    return 0;
}

u16 CUploadMbSouth::OnSum(const SouthMbAnswer &stAnswer)
{
    LOG_MD(IVRA_LOG_INF, "RxSt");
    if (stAnswer.u8N < 3 || m_pu8Buffer == nullptr) {
        return 1;
    }
    const u16 u16Device = South_Be16(stAnswer.pu8Data + 1);
    m_u16Crc = IVRA_PortCrc16(m_pu8Buffer, static_cast<u16>(m_u32Length));
    if (u16Device != m_u16Crc) {
        LOG_MD(IVRA_LOG_ERR, "crc 0x%x:0x%x", u16Device, m_u16Crc);
        return 1;
    }
    m_u8RetryCnt = 0;
    Deliver(MAINTAIN_STATE_DONE);
    return 0;
}

u16 CUploadMbSouth::ProcRecvData(const MsgHead *pstMsg)
{
    if (m_u8State == 0) {
        return 0;
    }
    u8 u8Status = 0;
    SouthMbAnswer stAnswer = {};
    if (!South_ReadMbAnswer(pstMsg, &u8Status, &stAnswer)) {
        return 1;   /* not received: the time-out decides */
    }
    /* the device echoes the sub-function: an answer to another step (a size request sent again after
     * a time-out is answered twice) is not read as this step's, where it would pass for packet 0 */
    static const u8 kAsked[] = {0, MB_SUB_UPLOAD_SIZE, MB_SUB_UPLOAD_DATA, MB_SUB_UPLOAD_SUM};
    if (m_u8State >= sizeof(kAsked) || stAnswer.u8Sub != kAsked[m_u8State]) {
        LOG_MD(IVRA_LOG_ERR, "RxSub %d %d", m_u8State, stAnswer.u8Sub);
        return 1;
    }
    switch (m_u8State) {
    case 1:
        return OnSize(stAnswer);
    case 2:
        return OnPacket(stAnswer);
    default:
        return OnSum(stAnswer);
    }
}

void CUploadMbSouth::StopUpload(CMaintainEquipBase *pEquip, u32 u32Arg)
{
    (void)u32Arg;
    /* the protocol serves every device of its port: another device's stop leaves this read running */
    if (m_u8State != 0 && pEquip != nullptr && pEquip != m_pFileDes) {
        return;
    }
    Reset();
}

CProtocolBase *CreateSouthMbUpload(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    LOG_MD(IVRA_LOG_ERR, "CreateSouthMbUpload");
    return new (std::nothrow) CUploadMbSouth;
}

u16 SouthMbUpload_Register(void)
{
    ProtocolReg_Set(4, MAINTAIN_LINK_MODBUS, 1, 1, 0x4105, 0x410C, CreateSouthMbUpload);
    return 0;
}
