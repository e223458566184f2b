/* The CAN software download (see south_can_update.h). */
#include "south_can_update.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "package_description.h"
#include "south_protocol.h"

#define LOG_CU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u8 kFrameData = 8;
constexpr u8 kMasterSend = 1;
constexpr u8 kAnyAddress = 126;      /* the address every repeated BEGIN goes to */
constexpr u16 kStartDelay = 100;
constexpr u16 kBeginTimeout = 5;
constexpr u16 kFirstWindowDelay = 10;
constexpr u16 kConfirmTimeout = 1;
constexpr u16 kEndTimeout = 10;
constexpr u16 kRestartPause = 300;
constexpr u8 kBeginsPerRun = 5;
constexpr u8 kConfirmsPerSend = 99;   /* more than this sends the window again */
constexpr u8 kSendsPerWindow = 4;     /* more than this restarts the run */
constexpr u8 kWrongConfirms = 3;      /* wrong answers taken before the window goes again */
constexpr u8 kEndsPerRun = 19;
constexpr u8 kRuns = 2;               /* restarts; the next failed run fails the file */
constexpr u32 kBufferLen = SOUTH_CAN_WINDOW + 1u;
constexpr u32 kPayloadLen = 18;

struct CrcTable {
    u16 au16[256];
    constexpr CrcTable() : au16()
    {
        for (u32 i = 0; i < 256; ++i) {
            u32 c = i << 8;
            for (int b = 0; b < 8; ++b) {
                c = ((c & 0x8000u) != 0) ? ((c << 1) ^ 0x1021u) : (c << 1);
            }
            au16[i] = static_cast<u16>(c);
        }
    }
};
constexpr CrcTable kCrc;

void PutBe32(u8 *pu8, u32 u32Value)
{
    pu8[0] = static_cast<u8>(u32Value >> 24);
    pu8[1] = static_cast<u8>(u32Value >> 16);
    pu8[2] = static_cast<u8>(u32Value >> 8);
    pu8[3] = static_cast<u8>(u32Value);
}

}  // namespace

u16 SouthCan_Crc16(u16 u16Crc, const u8 *pu8Data, u32 u32Length)
{
    u16 c = u16Crc;
    for (u32 i = 0; i < u32Length; ++i) {
        c = static_cast<u16>(kCrc.au16[c >> 8] ^ static_cast<u16>((c << 8) | pu8Data[i]));
    }
    return c;
}

CSouthCANUpdate::CSouthCANUpdate() = default;

CSouthCANUpdate::~CSouthCANUpdate()
{
    m_pEquip = nullptr;
    m_pstFile = nullptr;
    CloseStream();
    FreeBuffer();
}

void CSouthCANUpdate::CloseStream()
{
    if (m_pStream != nullptr) {
        (void)fclose(m_pStream);
        m_pStream = nullptr;
    }
}

void CSouthCANUpdate::FreeBuffer()
{
    SysMaintain_MemFree(m_pu8Buffer);
    m_pu8Buffer = nullptr;
}

u16 CSouthCANUpdate::SendFrame(u8 u8Command, u8 u8Cnt, const u8 au8Data[8])
{
    u8 au8Payload[kPayloadLen] = {m_u8Address, static_cast<u8>(m_pEquip->GetProtocolNo()), u8Command, kMasterSend,
                                  u8Cnt, kFrameData};
    memcpy(au8Payload + 6, au8Data, kFrameData);
    const u16 u16Ret = South_PostToPort(GetPort(), IVRA_MSG_PORT_CAN_SEND, m_u16MsgSeq, au8Payload, kPayloadLen);
    if (u16Ret == 0) {
        ++m_u16MsgSeq;
    }
    return u16Ret;
}

void CSouthCANUpdate::ClearRun()
{
    m_u8BeginTries = 0;
    m_u8ConfirmTries = 0;
    m_u8EndTries = 0;
    m_u8WindowSends = 0;
    m_u16MsgSeq = 0;
    m_u32Offset = 0;
    m_u32FrameIndex = 0;
    m_u32WindowFrameIndex = 0;
    m_u16Crc = 0;
    m_u16WindowCrc = 0;
    m_u32ChunkLen = 0;
}

void CSouthCANUpdate::ResetRun()
{
    m_u8Restarts = 0;
    m_u8Address = 0;
    ClearRun();
}

void CSouthCANUpdate::FinishFile(u16 u16Result)
{
    CloseStream();
    FreeBuffer();
    if (m_pEquip != nullptr) {
        m_pEquip->FileFinished(u16Result);
    }
}

void CSouthCANUpdate::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    if (pEquip == nullptr || pstFile == nullptr) {
        return;
    }
    /* a file handed over while another runs: the earlier one's stream and buffer go */
    CloseStream();
    FreeBuffer();
    m_u32FsmState = 0;
    m_pstFile = pstFile;
    m_pEquip = pEquip;
    ResetRun();
    /* the port keeps every registration it is sent: one per protocol number, or each further
     * download of the same devices would have every answer delivered once more */
    const u8 u8Protocol = static_cast<u8>(pEquip->GetProtocolNo());
    const u64 u64Bit = 1ull << (u8Protocol & 63u);
    if ((m_u64Registered & u64Bit) == 0) {
        ++m_u16MsgSeq;
        const u8 au8Reg[11] = {1, u8Protocol, SOUTH_CAN_BEGIN, 0, SOUTH_CAN_END, 0, 0xFF,
                               static_cast<u8>(IVRA_MSG_PORT_CAN_SEND), static_cast<u8>(IVRA_MSG_PORT_CAN_SEND >> 8),
                               SOUTH_CAN_OWNER_KEY, 0};
        const u16 u16Reg = South_PostToPort(GetPort(), IVRA_MSG_PORT_REG, m_u16MsgSeq, au8Reg, sizeof(au8Reg));
        if (u16Reg == SOUTH_ERR_POST) {
            LOG_CU(IVRA_LOG_ERR, "%#x", GetPort());
            FinishFile(MAINTAIN_STATE_FAILED);
            return;
        }
        if (u16Reg != 0) {
            /* no message to be had: the maintained object's guard ends the update */
            return;
        }
        m_u64Registered |= u64Bit;
    }
    char acPath[PACKAGE_PATH_LEN + 1] = {};
    m_pStream = South_OpenSubFile(pstFile, acPath);
    if (m_pStream == nullptr) {
        LOG_CU(IVRA_LOG_ERR, "%s", acPath);
        FinishFile(MAINTAIN_STATE_FAILED);
        return;
    }
    m_pu8Buffer = static_cast<u8 *>(SysMaintain_MemAlloc(kBufferLen));
    if (m_pu8Buffer == nullptr) {
        FinishFile(MAINTAIN_STATE_FAILED);
        return;
    }
    memset(m_pu8Buffer, 0, kBufferLen);
    CSysMaintainManager *pManager = pEquip->GetOwner();
    if (pManager != nullptr) {
        (void)pManager->SetPortEquipState(GetPort(), 0);
    }
    SetTimer(1, kStartDelay, OnStartDelay);
}

void CSouthCANUpdate::OnStartDelay(CMaintainObjectBase *pObject)
{
    CSouthCANUpdate *pSelf = static_cast<CSouthCANUpdate *>(pObject);
    LOG_CU(IVRA_LOG_ERR, "!");
    CSysMaintainManager *pManager = pSelf->m_pEquip->GetOwner();
    if (pManager != nullptr) {
        (void)pManager->SetPortEquipState(pSelf->GetPort(), 1);
    }
    (void)pSelf->m_pEquip->ClearFileRecords();
    (void)pSelf->m_pEquip->LoadEquipInfo();
    pSelf->m_u8Address = pSelf->m_pEquip->GetAddress();
    (void)pSelf->SendBegin();
}

u16 CSouthCANUpdate::SendBegin()
{
    const u32 u32Frames = (m_pstFile->u32FileLen + kFrameData - 1u) / kFrameData;
    u8 au8Data[8] = {};
    PutBe32(au8Data, u32Frames);
    au8Data[4] = static_cast<u8>(m_pstFile->u16FileCrc >> 8);
    au8Data[5] = static_cast<u8>(m_pstFile->u16FileCrc);
    au8Data[7] = 32;
    LOG_CU(IVRA_LOG_ERR, "%d %d %d", static_cast<int>(u32Frames), m_pstFile->u16FileCrc, m_u8Address);
    const u16 u16Ret = SendFrame(SOUTH_CAN_BEGIN, 0, au8Data);
    ++m_u8BeginTries;
    SetTimer(1, kBeginTimeout, OnBeginTimeout);
    if (u16Ret == 0) {
        m_u32FsmState = 1;
    }
    return u16Ret;
}

void CSouthCANUpdate::OnBeginTimeout(CMaintainObjectBase *pObject)
{
    CSouthCANUpdate *pSelf = static_cast<CSouthCANUpdate *>(pObject);
    LOG_CU(IVRA_LOG_INF, "%d", pSelf->m_u8Address);
    if (pSelf->m_u8BeginTries >= kBeginsPerRun) {
        LOG_CU(IVRA_LOG_ERR, "!");
        pSelf->FailRun();
        return;
    }
    pSelf->m_u8Address = kAnyAddress;
    (void)pSelf->SendBegin();
}

void CSouthCANUpdate::FailRun()
{
    if (m_pstFile != nullptr) {
        m_pstFile->u32TransferState = SUB_FILE_FAILED;
    }
    Restart();
}

void CSouthCANUpdate::Restart()
{
    LOG_CU(IVRA_LOG_ERR, "%d", m_u8Restarts);
    ++m_u8Restarts;
    if (m_u8Restarts > kRuns) {
        SetTimer(0, 0, nullptr);
        ResetRun();
        m_u32FsmState = 0;
        FinishFile(MAINTAIN_STATE_FAILED);
        return;
    }
    m_u32FsmState = 1;
    ClearRun();
    m_u8Address = (m_pEquip != nullptr) ? m_pEquip->GetAddress() : 0;
    SetTimer(1, kRestartPause, OnBeginTimeout);
}

u16 CSouthCANUpdate::OnBeginAnswer(const MsgHead *pstMsg)
{
    SouthCanAnswer st = {};
    if (!South_ReadCanAnswer(pstMsg, &st)) {
        return 1;
    }
    const u16 u16Word = static_cast<u16>(st.u8Command | (st.u8Ms << 8));
    if (u16Word != SOUTH_CAN_BEGIN) {
        return 0;
    }
    SetTimer(0, 0, nullptr);
    const u16 u16Window = South_Be16(st.pu8Data + 6);
    LOG_CU(IVRA_LOG_ERR, "%d %d %d %d %d", st.u8Address, static_cast<int>(South_Be32(st.pu8Data)),
           South_Be16(st.pu8Data + 4), u16Window, st.u8Protocol);
    if (m_pEquip == nullptr || m_pstFile == nullptr) {
        LOG_CU(IVRA_LOG_ERR, "!");
        return 1;
    }
    if (u16Window < m_u16WindowSize) {
        m_u16WindowSize = u16Window;   /* kept; the windows stay 32 frames */
    }
    if (st.u8Address == m_u8Address && st.u8Protocol == static_cast<u8>(m_pEquip->GetProtocolNo())) {
        SetTimer(1, kFirstWindowDelay, OnFirstWindow);
    } else {
        SetTimer(1, kBeginTimeout, OnBeginTimeout);
    }
    return 0;
}

i32 CSouthCANUpdate::ReadChunk()
{
    const u32 u32FileLen = m_pstFile->u32FileLen;
    const u32 u32Rest = (m_u32Offset < u32FileLen) ? u32FileLen - m_u32Offset : 0;
    m_u32ChunkLen = (u32Rest < SOUTH_CAN_WINDOW) ? u32Rest : SOUTH_CAN_WINDOW;
    if (m_u32ChunkLen == 0) {
        return 0;
    }
    if (m_pStream == nullptr || m_pu8Buffer == nullptr ||
        fseek(m_pStream, static_cast<long>(m_u32Offset), SEEK_SET) != 0) {
        return -1;
    }
    const size_t uRead = fread(m_pu8Buffer, 1, m_u32ChunkLen, m_pStream);
    return (uRead < m_u32ChunkLen) ? -1 : static_cast<i32>(m_u32ChunkLen);
}

void CSouthCANUpdate::OnFirstWindow(CMaintainObjectBase *pObject)
{
    CSouthCANUpdate *pSelf = static_cast<CSouthCANUpdate *>(pObject);
    const i32 i32Read = pSelf->ReadChunk();
    LOG_CU(IVRA_LOG_INF, "I");
    if (i32Read < 0) {
        LOG_CU(IVRA_LOG_INF, "I");   /* the timer runs on: the read is tried again */
        return;
    }
    (void)pSelf->SendWindow();
}

u16 CSouthCANUpdate::SendWindow()
{
    LOG_CU(IVRA_LOG_INF, "I");
    if (m_pu8Buffer == nullptr) {
        return 1;
    }
    m_u16WindowCrc = m_u16Crc;
    m_u32WindowFrameIndex = m_u32FrameIndex;
    const u32 u32Full = m_u32ChunkLen / kFrameData;
    const u32 u32Rest = m_u32ChunkLen % kFrameData;
    for (u32 i = 0; i < u32Full; ++i) {
        const u16 u16Ret = SendFrame(SOUTH_CAN_TRANSMIT, (i + 1 < u32Full) ? 1 : 0, m_pu8Buffer + i * kFrameData);
        if (u16Ret != 0) {
            LOG_CU(IVRA_LOG_INF, "0x%x", u16Ret);
        }
        ++m_u32FrameIndex;
    }
    m_u16Crc = SouthCan_Crc16(m_u16WindowCrc, m_pu8Buffer, u32Full * kFrameData);
    if (u32Rest > 0) {
        u8 au8Last[8];
        memset(au8Last, 0xFF, sizeof(au8Last));
        memcpy(au8Last, m_pu8Buffer + u32Full * kFrameData, u32Rest);
        const u16 u16Ret = SendFrame(SOUTH_CAN_TRANSMIT, 0, au8Last);
        m_u16Crc = SouthCan_Crc16(m_u16Crc, au8Last, sizeof(au8Last));
        if (u16Ret != 0) {
            LOG_CU(IVRA_LOG_ERR, "0x%x", u16Ret);
        }
        ++m_u32FrameIndex;
    }
    ++m_u8WindowSends;
    return SendConfirm();
}

u16 CSouthCANUpdate::SendConfirm()
{
    SetTimer(0, 0, nullptr);
    u8 au8Data[8] = {};
    PutBe32(au8Data, m_u32FrameIndex);
    au8Data[4] = static_cast<u8>(m_u16Crc >> 8);
    au8Data[5] = static_cast<u8>(m_u16Crc);
    LOG_CU(IVRA_LOG_ERR, "%d 0x%x", static_cast<int>(m_u32FrameIndex), m_u16Crc);
    const u16 u16Ret = SendFrame(SOUTH_CAN_CONFIRM, 0, au8Data);
    ++m_u8ConfirmTries;
    SetTimer(1, kConfirmTimeout, OnConfirmTimeout);
    if (u16Ret != 0) {
        ++m_u8WindowSends;
    } else {
        m_u32FsmState = 3;
    }
    return u16Ret;
}

void CSouthCANUpdate::OnConfirmTimeout(CMaintainObjectBase *pObject)
{
    CSouthCANUpdate *pSelf = static_cast<CSouthCANUpdate *>(pObject);
    if (pSelf->m_u8ConfirmTries <= kConfirmsPerSend && pSelf->m_u8WindowSends <= kSendsPerWindow) {
        (void)pSelf->SendConfirm();
        return;
    }
    if (pSelf->m_u8ConfirmTries > kConfirmsPerSend) {
        LOG_CU(IVRA_LOG_ERR, "%d", pSelf->m_u8ConfirmTries);
        pSelf->m_u8ConfirmTries = 0;
        pSelf->m_u32FrameIndex = pSelf->m_u32WindowFrameIndex;
        pSelf->m_u16Crc = pSelf->m_u16WindowCrc;
        (void)pSelf->SendWindow();
        return;
    }
    LOG_CU(IVRA_LOG_ERR, "!");
    pSelf->FailRun();
}

u16 CSouthCANUpdate::OnConfirmAnswer(const MsgHead *pstMsg)
{
    SouthCanAnswer st = {};
    if (!South_ReadCanAnswer(pstMsg, &st)) {
        return 1;
    }
    SetTimer(0, 0, nullptr);
    const u32 u32Count = South_Be32(st.pu8Data);
    const u16 u16Crc = South_Be16(st.pu8Data + 4);
    LOG_CU(IVRA_LOG_ERR, "%d 0x%x %d 0x%x", static_cast<int>(u32Count), u16Crc, static_cast<int>(m_u32FrameIndex),
           m_u16Crc);
    if (u32Count == m_u32FrameIndex && u16Crc == m_u16Crc) {
        m_u32Offset += m_u32ChunkLen;
        m_pstFile->u32DoneLen = m_u32Offset;
        m_u8ConfirmTries = 0;
        m_u8WindowSends = 0;
    } else if (m_u8ConfirmTries <= kWrongConfirms) {
        SetTimer(1, kConfirmTimeout, OnConfirmTimeout);
        return 0;
    } else {
        m_u32FrameIndex = m_u32WindowFrameIndex;
        m_u16Crc = m_u16WindowCrc;
        m_u8ConfirmTries = 0;
    }
    const i32 i32Read = ReadChunk();
    if (i32Read == 0) {
        (void)SendEnd();
        m_u32FsmState = 4;
    } else if (i32Read < 0) {
        /* nothing unread is sent: a window that cannot be read fails the file */
        LOG_CU(IVRA_LOG_ERR, "!");
        m_pstFile->u32TransferState = SUB_FILE_FAILED;
        SetTimer(0, 0, nullptr);
        ResetRun();
        m_u32FsmState = 0;
        FinishFile(MAINTAIN_STATE_FAILED);
    } else {
        (void)SendWindow();
    }
    return 0;
}

u16 CSouthCANUpdate::SendEnd()
{
    SetTimer(0, 0, nullptr);
    u8 au8Data[8] = {};
    PutBe32(au8Data, m_u32FrameIndex);
    au8Data[4] = static_cast<u8>(m_u16Crc >> 8);
    au8Data[5] = static_cast<u8>(m_u16Crc);
    LOG_CU(IVRA_LOG_ERR, "%d %d", static_cast<int>(m_u32FrameIndex), m_u16Crc);
    const u16 u16Ret = SendFrame(SOUTH_CAN_END, 0, au8Data);
    ++m_u8EndTries;
    SetTimer(1, kEndTimeout, OnEndTimeout);
    if (u16Ret == 0) {
        m_u32FsmState = 4;
    }
    return u16Ret;
}

void CSouthCANUpdate::OnEndTimeout(CMaintainObjectBase *pObject)
{
    CSouthCANUpdate *pSelf = static_cast<CSouthCANUpdate *>(pObject);
    if (pSelf->m_u8EndTries <= kEndsPerRun) {
        (void)pSelf->SendEnd();
        return;
    }
    LOG_CU(IVRA_LOG_ERR, "!");
    pSelf->FailRun();
}

u16 CSouthCANUpdate::OnEndAnswer(const MsgHead *pstMsg)
{
    SouthCanAnswer st = {};
    if (!South_ReadCanAnswer(pstMsg, &st)) {
        return 1;
    }
    const u16 u16Word = static_cast<u16>(st.u8Command | (st.u8Ms << 8));
    const u32 u32Count = South_Be32(st.pu8Data);
    const u16 u16Crc = South_Be16(st.pu8Data + 4);
    LOG_CU(IVRA_LOG_ERR, "%d %d %d %x %x", st.u8Address, st.u8Protocol, u16Word, static_cast<unsigned>(u32Count),
           u16Crc);
    SetTimer(0, 0, nullptr);
    if (u16Word != SOUTH_CAN_END || u32Count != m_u32FrameIndex || u16Crc != m_u16Crc) {
        SetTimer(1, kEndTimeout, OnEndTimeout);
        return 1;
    }
    m_u8EndTries = 0;
    m_u32FsmState = 0;
    m_pstFile->u32TransferState = SUB_FILE_TRANSFERRED;
    LOG_CU(IVRA_LOG_ERR, "suc");
    /* the maintained object may hand over its next file from inside this call */
    ResetRun();
    FinishFile(MAINTAIN_STATE_DONE);
    return 0;
}

u16 CSouthCANUpdate::ProcRecvData(const MsgHead *pstMsg)
{
    switch (m_u32FsmState) {
    case 1:
        return OnBeginAnswer(pstMsg);
    case 3:
        return OnConfirmAnswer(pstMsg);
    case 4:
        return OnEndAnswer(pstMsg);
    default:
        /* 0: no BEGIN is out (before the first, after the end or a stop): a late answer changes nothing */
        return SOUTH_ERR_STATE;
    }
}

void CSouthCANUpdate::Stop(CMaintainEquipBase *pEquip)
{
    (void)pEquip;
    LOG_CU(IVRA_LOG_ERR, "!");
    SetTimer(0, 0, nullptr);
    m_u32FsmState = 0;
    ResetRun();
    m_pEquip = nullptr;
    FreeBuffer();
    CloseStream();
    m_pstFile = nullptr;
}

CProtocolBase *SouthCanUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    return new (std::nothrow) CSouthCANUpdate;
}

u16 SouthCanUpdate_Register(void)
{
    ProtocolReg_Set(0, MAINTAIN_LINK_CAN, 1, 0, SOUTH_CAN_BEGIN, 215, SouthCanUpdate_Create);
    return 0;
}
