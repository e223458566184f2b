/*
 * Battery-test service of the binary plug-in: an upload of file type 8
 * carries the battery-test records of battery management's total log. The
 * log is read through the equipment manager's file service (0x154), its head
 * first and then at most two records a read, and copied unchanged behind a
 * transfer head {2, N, 0, zone} into "/tmp/bin_batt_test.log".
 *
 * One upload at a time owns that file: a start while another session holds
 * it is refused, and only the answers of the session that holds it are
 * taken, so two sessions never write one file.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kReadTicks = 50;
constexpr u16 kLogHeadLen = 44;
constexpr u16 kRecordLen = 136;
constexpr u16 kMaxRecords = 36;
constexpr u16 kReadMax = 2 * kRecordLen;
constexpr u8 kPathLen = sizeof(BIN_BATT_TEST_LOG);   /* with its terminating 0 */
static_assert(kPathLen == 39, "the log's path is sent with its 0 in 39 bytes");

/* Results. */
constexpr u16 kResFail = 1;
constexpr u16 kResNoService = 33;
constexpr u16 kResNoUser = 34;
constexpr u16 kResUserReg = 35;

CBinBattTestService *Svc() { return CBinBattTestService::GetInstance(); }

/* The owner of file type 8. */
using CBattTestFileTransf = CBinUploadOwner<CBinBattTestService>;

u16 HeadAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnHeadAnswer(u8TimedOut, pstAnswer, uCtx);
}

u16 RecordAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnRecordAnswer(u8TimedOut, pstAnswer, uCtx);
}

}  // namespace

CBinBattTestService *CBinBattTestService::GetInstance()
{
    static CBinBattTestService *s_pInstance = new (std::nothrow) CBinBattTestService;
    return s_pInstance;
}

u16 BinBattTestServiceInit(CBinFrame *pCore)
{
    CBinBattTestService *pSvc = CBinBattTestService::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : kResNoService;
}

void CBinBattTestService::Detach(const CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    if (m_pHead != nullptr) {
        QTA_MemFree_F(m_pFrame->GetMemHandle(), m_pHead, __FILE__, __LINE__);
        m_pHead = nullptr;
        (void)BinDeleteFile(BIN_BATT_TEST_FILE);
    }
    m_pFrame = nullptr;
}

u16 CBinBattTestService::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResFail;
    }
    Detach(m_pFrame);
    m_pFrame = pCore;
    (void)BinDeleteFile(BIN_BATT_TEST_FILE);
    CBattTestFileTransf *pUser = CBattTestFileTransf::GetInstance();
    if (pUser == nullptr) {
        return kResNoUser;
    }
    return (BinRegisterFileUser(BIN_FILE_TYPE_BATT_TEST, pUser) == 0) ? 0 : kResUserReg;
}

u16 CBinBattTestService::Fail()
{
    if (m_pHead != nullptr) {
        FileTransfHead *pHead = m_pHead;
        m_pHead = nullptr;
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pHead, 1, nullptr);
        (void)BinDeleteFile(BIN_BATT_TEST_FILE);
        QTA_MemFree_F(m_pFrame->GetMemHandle(), pHead, __FILE__, __LINE__);
    }
    return kResFail;
}

u16 CBinBattTestService::OnUploadStart(const FileTransfHead *pstHead, u16, const u8 *)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    /* the file belongs to the session that has it until that session ends */
    if (m_pFrame == nullptr || m_pHead != nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "busy@%04X", (m_pHead != nullptr) ? m_pHead->u16SessionId : 0);
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return kResFail;
    }
    m_pHead = static_cast<FileTransfHead *>(QTA_MemAlloc_F(m_pFrame->GetMemHandle(), 0, sizeof(FileTransfHead), __FILE__, __LINE__));
    if (m_pHead == nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return kResFail;
    }
    *m_pHead = *pstHead;
    return (ReadLog(0, kLogHeadLen, HeadAnswer) == 0) ? 0 : Fail();
}

u16 CBinBattTestService::ReadLog(u32 u32Offset, u16 u16Len, BinAnswerCallback pfnCb)
{
    u8 au8Req[1 + kPathLen + 6];
    u8 *p = au8Req;
    *p++ = kPathLen;
    memcpy(p, BIN_BATT_TEST_LOG, kPathLen);
    p += kPathLen;
    IVRA_PutU32LE(u32Offset, &p);
    IVRA_PutU16LE(u16Len, &p);
    m_u32Asked = u32Offset;
    m_u16Asked = u16Len;
    /* the session the read is for, and the path length or the end as the context */
    const uintptr_t uValue = (u32Offset == 0) ? kPathLen : m_u32End;
    const uintptr_t uCtx = uValue | (static_cast<uintptr_t>(m_pHead->u16SessionId) << 16);
    const BinRequestDesc stReq = {kEquip, IVRA_MSG_EQ_PLUGIN_READ_FILE, au8Req, sizeof(au8Req), 0, uCtx, kReadTicks, pfnCb};
    return m_pFrame->SendRequest(&stReq, __FILE__, __LINE__);
}

const u8 *CBinBattTestService::ReadAnswer(const MsgHead *pstAnswer, uintptr_t uCtx, u16 *pu16Result)
{
    *pu16Result = 1;
    CPayloadReader rd(pstAnswer);
    const u16 u16Result = rd.U16();
    const u8 u8Len = rd.U8();
    (void)rd.Skip(u8Len);
    const u32 u32Offset = rd.U32();
    const u16 u16Len = rd.U16();
    /* only the read that was asked: its offset and length, all of its data */
    if (!rd.Ok() || (uCtx >> 16) != m_pHead->u16SessionId || u32Offset != m_u32Asked || u16Len != m_u16Asked) {
        return nullptr;
    }
    *pu16Result = u16Result;
    return rd.Take(u16Len);
}

u16 CBinBattTestService::OnHeadAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    if (m_pHead == nullptr || (uCtx >> 16) != m_pHead->u16SessionId) {
        return 0;   /* not the session that holds the file */
    }
    if (u8TimedOut != 0) {
        BIN_LOG(IVRA_LOG_ERR, "TimeOut");
        return Fail();
    }
    u16 u16Result = 1;
    const u8 *pu8Head = ReadAnswer(pstAnswer, uCtx, &u16Result);
    if (pu8Head == nullptr || u16Result != 0) {
        return Fail();
    }
    const u8 *p = pu8Head + 4;
    u32 u32Count = 0;
    IVRA_GetU32LE(&p, &u32Count);
    /* an empty log has nothing to upload; more records than the log holds is a damaged one */
    if (u32Count == 0 || u32Count > kMaxRecords) {
        BIN_LOG(IVRA_LOG_ERR, "N@%u", u32Count);
        return Fail();
    }
    (void)BinDeleteFile(BIN_BATT_TEST_FILE);
    if (m_pFrame->WriteTransferHead(BIN_BATT_TEST_FILE, u32Count, 2, true) != 0) {
        return Fail();
    }
    m_u32End = kLogHeadLen + kRecordLen * u32Count;
    const u32 u32Left = m_u32End - kLogHeadLen;
    return (ReadLog(kLogHeadLen, static_cast<u16>((u32Left < kReadMax) ? u32Left : kReadMax), RecordAnswer) == 0) ? 0
                                                                                                                 : Fail();
}

u16 CBinBattTestService::OnRecordAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    if (m_pHead == nullptr || (uCtx >> 16) != m_pHead->u16SessionId) {
        return 0;
    }
    if (u8TimedOut != 0) {
        BIN_LOG(IVRA_LOG_ERR, "TimeOut");
        return Fail();
    }
    u16 u16Result = 1;
    const u8 *pu8Data = ReadAnswer(pstAnswer, uCtx, &u16Result);
    if (pu8Data == nullptr || u16Result != 0) {
        (void)Fail();
        return 0;
    }
    switch (BinAppendToFile(BIN_BATT_TEST_FILE, pu8Data, m_u16Asked)) {
    case kAppendOk: break;
    case kAppendOpen: BIN_LOG(IVRA_LOG_ERR, "fopen Fail"); return Fail();
    case kAppendSeek: BIN_LOG(IVRA_LOG_ERR, "fseek Fail"); return Fail();
    default: BIN_LOG(IVRA_LOG_ERR, "fwrite Fail"); return Fail();
    }
    const u32 u32Next = m_u32Asked + m_u16Asked;
    if (u32Next < m_u32End) {
        const u32 u32Left = m_u32End - u32Next;
        return (ReadLog(u32Next, static_cast<u16>((u32Left < kReadMax) ? u32Left : kReadMax), RecordAnswer) == 0) ? 0
                                                                                                               : Fail();
    }
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(m_pHead, 0, BIN_BATT_TEST_FILE);
    return 0;
}

u16 CBinBattTestService::OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code)
{
    /* the end of a session refused while another holds the file leaves that one alone */
    if (m_pHead == nullptr || m_pHead->u16SessionId == pstHead->u16SessionId) {
        (void)BinDeleteFile(BIN_BATT_TEST_FILE);
        if (m_pHead != nullptr) {
            QTA_MemFree_F(m_pFrame->GetMemHandle(), m_pHead, __FILE__, __LINE__);
            m_pHead = nullptr;
        }
    }
    if (m_pFrame != nullptr) {
        (void)m_pFrame->LogOperation("Battery test report upload", nullptr, u8Code);
    }
    return 0;
}
