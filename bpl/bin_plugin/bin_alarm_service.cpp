/*
 * Alarm service of the binary plug-in: the alarm manager's change reports
 * (0x308) forwarded to the NMS as numbered alarm reports (0x504), the NMS's
 * check that it is in step (0x503, answered with the whole active list when
 * it is not), the clearing of active alarms (0x505) and the alarm history of
 * a time range as an upload of file type 10, collected page by page into
 * "/tmp/HisAlarm_<session>".
 *
 * The alarm sequence number counts every change (0xFFFFFFFF is followed by
 * 1) and is kept at offset 16 of the settings file, written at every change.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "bin_services.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

// Sits between the alarm manager, whose messages are little-endian, and the NMS, whose frames are
// big-endian, and translates in both directions. A command from the NMS becomes a request to the
// alarm manager; the answer comes back later through a small callback that forwards to the single
// service object, carrying the command's word or a page context. Reports advance the stored
// sequence number before they are forwarded. History uploads keep their state in slots that live
// from OnUploadStart until OnUploadEnd or Detach, and the pages are fetched one after another.
constexpr u16 kAlarm = IVRA_MODULE_ALARM;
constexpr u16 kRegTicks = 20;
constexpr u16 kAnswerTicks = 40;
constexpr u16 kPageTicks = 60;
constexpr u16 kPageRecords = 200;
constexpr u32 kPageGapMs = 100;
// An active alarm has 20 bytes on both sides: 4 + 2 + 2 + 4 + 4 + 2 + 2, as OnActiveAnswer reads
// it and PutAlarmRecord writes it. Reports and history records of the alarm manager have 24, with
// a second time.
constexpr u16 kActiveRecordLen = 20;
constexpr u16 kClearResultLen = 6;   /* serial, result */
constexpr u16 kHistoryRecordLen = 24;
constexpr u16 kRangeLen = 14;
constexpr u16 kShort = BIN_RES_CRC;   /* a frame or answer shorter than its fields */

/* Results of Init. */
constexpr u16 kResNoCore = 1;
constexpr u16 kResNoService = 22;
constexpr u16 kResNoUser = 23;
constexpr u16 kResUserReg = 24;

// Needs no null check where it is used: the callbacks below are handed out by methods of the
// service object, so it exists by the time an answer arrives.
CBinAlarmService *Svc() { return CBinAlarmService::GetInstance(); }

/* The owner of file type 10. */
using CAlarmFileTransf = CBinUploadOwner<CBinAlarmService>;

u16 RegAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    if (u8TimedOut != 0) {
        BIN_LOG(IVRA_LOG_ERR, "Reg TimeOut");
        return 1;
    }
    CPayloadReader rd(pstAnswer);
    // Starts as a failure, so an answer too short to hold a result is treated like a refusal.
    u16 u16Result = 1;
    if (!rd.GetU16(&u16Result) || u16Result != 0) {
        BIN_LOG(IVRA_LOG_ERR, "Reg Failed!");
        return 1;
    }
    return 0;
}

// The word is the one of the NMS command that caused the request. It travels with the pending
// request so that the reply can repeat it.
u16 ActiveAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t)
{
    return Svc()->OnActiveAnswer(u8TimedOut, pstAnswer, u16Word);
}

u16 ClearAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t)
{
    return Svc()->OnClearAnswer(u8TimedOut, pstAnswer, u16Word);
}

u16 HistoryPage(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnHistoryPage(u8TimedOut, pstAnswer, uCtx);
}

// The session number in the name keeps the files of parallel uploads apart.
void HistoryPath(u16 u16SessionId, char *pszOut, size_t uSize) { snprintf(pszOut, uSize, BIN_ALARM_HISTORY_FMT, u16SessionId); }

/* A page request carries the slot and the session it was made for: an answer
 * that comes after its session ended must not feed a later session in the same slot. */
uintptr_t PageCtx(u8 u8Slot, u16 u16SessionId) { return static_cast<uintptr_t>(u8Slot) | (static_cast<uintptr_t>(u16SessionId) << 8); }

/* An alarm record of the alarm manager (little-endian, start time already chosen) in NMS order. */
void PutAlarmRecord(u8 **pp, u32 u32Serial, u16 u16Equip, u16 u16Alarm, u32 u32Start, u32 u32Value, u16 u16Flags,
                    u16 u16Third)
{
    // Writes 20 bytes and leaves the caller's pointer behind them, so records can be written one
    // after another. A changed field length also changes kActiveRecordLen and the buffer sizes
    // computed from it.
    IVRA_PutU32BE(u32Serial, pp);
    IVRA_PutU16BE(u16Equip, pp);
    IVRA_PutU16BE(u16Alarm, pp);
    IVRA_PutU32BE(u32Start, pp);
    IVRA_PutU32BE(u32Value, pp);
    IVRA_PutU16BE(u16Flags, pp);
    IVRA_PutU16BE(u16Third, pp);
}

}  // namespace

CBinAlarmService *CBinAlarmService::GetInstance()
{
    // Created at the first call and kept for the life of the process. If the memory is missing the
    // pointer stays null, which Init's wrapper reports as 22 and the tick passes over.
    static CBinAlarmService *s_pInstance = new (std::nothrow) CBinAlarmService;
    return s_pInstance;
}

u16 BinAlarmServiceInit(CBinFrame *pCore)
{
    CBinAlarmService *pSvc = CBinAlarmService::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : kResNoService;
}

void BinAlarmServiceTick(CBinFrame *pCore)
{
    CBinAlarmService *pSvc = CBinAlarmService::GetInstance();
    if (pSvc != nullptr) {
        pSvc->OnTimer(pCore);
    }
}

void CBinAlarmService::Detach(const CBinFrame *pCore)
{
    // Acts only for the core the service is attached to, so a late call for an earlier core cannot
    // take the slots of the current one.
    if (pCore == nullptr || pCore != m_pBinFrame) {
        return;
    }
    // Iterates by reference so that the null is written into the array itself. The path is built
    // before the slot is freed because the session number is stored in it.
    for (BinAlarmHistorySlot *&pSlot : m_apHistorySlot) {
        if (pSlot != nullptr) {
            char szPath[40];
            HistoryPath(pSlot->stHead.u16SessionId, szPath, sizeof(szPath));
            (void)BinDeleteFile(szPath);
            QTA_MemFree_F(m_pBinFrame->GetMemHandle(), pSlot, __FILE__, __LINE__);
            pSlot = nullptr;
        }
    }
    // Cleared after the loop, since the slots are given back through this core's memory handle.
    // Callbacks that arrive later find no core and return without touching anything.
    m_pBinFrame = nullptr;
    m_bRegPending = false;
}

u16 CBinAlarmService::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResNoCore;
    }
    // A second Init first drops the uploads of the previous core. At the first Init the pointer is
    // null and Detach returns at once.
    Detach(m_pBinFrame);
    m_pBinFrame = pCore;
    /* the alarm manager then sends its active alarms and every change */
    m_bRegPending = !RegisterForReports();
    // A registration that could not be sent does not make Init fail, as OnTimer repeats it. The
    // code below still loads the sequence number and registers the file type.
    if (m_bRegPending) {
        BIN_LOG(IVRA_LOG_ERR, "Reg Failed!");
    }
    u8 au8Seq[4] = {};
    // The number continues from the settings file, so the NMS can compare it across a restart. If
    // it cannot be read, Init ends here with that error, before file type 10 is registered.
    const u16 u16Ret = pCore->ReadCfgInfo(BIN_CFG_AT_ALARM_SEQ, 4, au8Seq);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u8 *p = au8Seq;
    // Low byte first, as OnAlarmReport writes it: 01 02 00 00 gives 0x0201 = 513. The two places
    // have to keep the same order.
    IVRA_GetU32LE(&p, &m_u32AlarmSeq);
    CAlarmFileTransf *pUser = CAlarmFileTransf::GetInstance();
    if (pUser == nullptr) {
        return kResNoUser;
    }
    return (BinRegisterFileUser(BIN_FILE_TYPE_ALARM, pUser) == 0) ? 0 : kResUserReg;
}

/* Once a request reached the alarm manager there is no retry, whatever it answers. A request that did not
 * leave (the manager's queue full while the unit still starts: its task takes no messages before the start's
 * end) is sent again at the next steps until it leaves. */
bool CBinAlarmService::RegisterForReports()
{
    const u8 au8Option[2] = {1, 0};
    const BinRequestDesc stReg = {kAlarm, IVRA_MSG_ALM_REG_REPORT, au8Option, 2, 0, 0, kRegTicks, RegAnswer};
    // True means that the request left, not that it was accepted; the answer is looked at in
    // RegAnswer. A missing core counts as not sent.
    return m_pBinFrame != nullptr && m_pBinFrame->SendRequest(&stReg, __FILE__, __LINE__) == 0;
}

void CBinAlarmService::OnTimer(const CBinFrame *pCore)
{
    // The tick of a core other than the attached one is ignored, so the request goes out through
    // the core it belongs to.
    if (m_bRegPending && pCore != nullptr && pCore == m_pBinFrame) {
        m_bRegPending = !RegisterForReports();
    }
}

/* ---- reports ---- */

u16 CBinAlarmService::OnAlarmReport(const MsgHead *pstMsg)
{
    if (m_pBinFrame == nullptr) {
        return kResNoCore;
    }
    CPayloadReader rd(pstMsg);
    // The eight fields make up 24 bytes and are read without single checks; Ok is asked once
    // behind them. A short report is dropped there, before it can advance the sequence number.
    const u32 u32Serial = rd.U32();
    const u16 u16Equip = rd.U16();
    const u16 u16Alarm = rd.U16();
    const u32 u32Changed = rd.U32();
    const u32 u32Started = rd.U32();
    const u32 u32Value = rd.U32();
    const u16 u16Flags = rd.U16();
    const u16 u16Third = rd.U16();
    if (!rd.Ok()) {
        return kShort;
    }
    /* every change counts, also one the NMS does not hear of: it sees the gap at its next check */
    m_u32AlarmSeq = (m_u32AlarmSeq == 0xFFFFFFFFu) ? 1u : m_u32AlarmSeq + 1u;
    // The new number is stored before the report goes out, and a failed write does not hold the
    // report back. Because the count passes from 0xFFFFFFFF to 1, it never comes round to 0.
    u8 au8Seq[4];
    u8 *p = au8Seq;
    IVRA_PutU32LE(m_u32AlarmSeq, &p);
    (void)m_pBinFrame->WriteCfgInfo(BIN_CFG_AT_ALARM_SEQ, 4, au8Seq);

    // Ten bytes in front of the record: sequence number 4, time zone 2 and the record count 4,
    // which is 1 here. The frame data is 30 bytes long.
    u8 au8Data[10 + kActiveRecordLen];
    p = au8Data;
    IVRA_PutU32BE(m_u32AlarmSeq, &p);
    IVRA_PutU16BE(m_pBinFrame->GetTimeZoneByte(), &p);
    IVRA_PutU32BE(1, &p);
    /* an ended alarm carries its start in the third word, a raised one in the time of the change */
    const u32 u32Start = ((u16Flags & 0x1000u) != 0) ? u32Started : u32Changed;
    // Flags 0x4000 give the time of the change as the start, flags 0x5000 the separate start time,
    // because bit 0x1000 marks an ended alarm.
    PutAlarmRecord(&p, u32Serial, u16Equip, u16Alarm, u32Start, u32Value, u16Flags, u16Third);
    // The word is 0 since no NMS command asked for this frame. A failed send is returned to the
    // caller, while the number stays counted.
    return m_pBinFrame->SendNmsFrame(BIN_CMD_ALM_REPORT, 0, au8Data, sizeof(au8Data), __FILE__, __LINE__);
}

/* ---- synchronisation ---- */

u16 CBinAlarmService::OnSyncCmd(const MsgHead *pstMsg)
{
    u16 u16Word = 0;
    // An empty reader that BinNmsCmdData points at the command's data.
    CPayloadReader rd(nullptr, 0);
    if (m_pBinFrame == nullptr || !BinNmsCmdData(pstMsg, &u16Word, &rd)) {
        return kShort;
    }
    u32 u32NmsSeq = 0;
    const u8 *pu8Seq = rd.Take(4);
    if (pu8Seq == nullptr) {
        return kShort;
    }
    IVRA_GetU32BE(&pu8Seq, &u32NmsSeq);
    // Equal numbers mean that the NMS has seen every change, and a short answer of 4 + 1 + 2 + 4 =
    // 11 bytes with flag 0 and count 0 is enough. Any difference, larger or smaller, leads to the
    // whole list.
    if (u32NmsSeq == m_u32AlarmSeq) {
        u8 au8Data[11];
        u8 *p = au8Data;
        IVRA_PutU32BE(m_u32AlarmSeq, &p);
        *p++ = 0;
        IVRA_PutU16BE(m_pBinFrame->GetTimeZoneByte(), &p);
        IVRA_PutU32BE(0, &p);
        return m_pBinFrame->SendNmsFrame(BIN_CMD_ALM_SYNC, u16Word, au8Data, sizeof(au8Data), __FILE__, __LINE__);
    }
    const u8 au8Req[3] = {0, 0, 0};   /* all equipment, record form 0 */
    // Nothing is sent to the NMS yet. ActiveAnswer builds the reply when the list arrives, and the
    // command's word goes along for it.
    const BinRequestDesc stReq = {kAlarm, IVRA_MSG_ALM_GET_ACTIVE, au8Req, 3, u16Word, 0, kAnswerTicks, ActiveAnswer};
    return m_pBinFrame->SendRequest(&stReq, __FILE__, __LINE__);
}

u16 CBinAlarmService::CountedAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u32 u32RecordLen, CPayloadReader *pRd,
                                    u16 *pu16Count)
{
    // Checked first because the answer is not looked at after a timeout.
    if (u8TimedOut != 0) {
        BIN_LOG(IVRA_LOG_ERR, "TimeOut");
        return 1;
    }
    if (m_pBinFrame == nullptr) {
        return kResNoCore;
    }
    *pRd = CPayloadReader(pstAnswer);
    *pu16Count = pRd->U16();
    // Makes sure that the announced records are really there, so the callers can read them without
    // further checks. A count of 3 with 20-byte records needs 60 bytes behind the count.
    return pRd->Has(u32RecordLen * *pu16Count) ? 0 : kShort;
}

u16 CBinAlarmService::OnActiveAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word)
{
    CPayloadReader rd(nullptr, 0);
    u16 u16Count = 0;
    const u16 u16Ret = CountedAnswer(u8TimedOut, pstAnswer, kActiveRecordLen, &rd, &u16Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 *p = nullptr;
    // Same 11-byte head as the short answer in OnSyncCmd, followed by 20 bytes for each alarm.
    MsgHead *pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_ALM_SYNC, u16Word, 11u + kActiveRecordLen * u16Count, &p);
    if (pstMsg == nullptr) {
        return 1;
    }
    // The number as it stands now, not as it was when the NMS asked. Reports that arrived while
    // the list was being fetched are therefore included in it.
    IVRA_PutU32BE(m_u32AlarmSeq, &p);
    *p++ = 1;
    IVRA_PutU16BE(m_pBinFrame->GetTimeZoneByte(), &p);
    IVRA_PutU32BE(u16Count, &p);
    for (u16 i = 0; i < u16Count; ++i) {
        const u32 u32Serial = rd.U32();
        const u16 u16Equip = rd.U16();
        const u16 u16Alarm = rd.U16();
        const u32 u32Start = rd.U32();
        const u32 u32Value = rd.U32();
        const u16 u16Flags = rd.U16();
        // One read is left inside the call, and the others stand in statements of their own. C++
        // does not fix the order in which arguments are evaluated, so several reads here could
        // swap fields.
        PutAlarmRecord(&p, u32Serial, u16Equip, u16Alarm, u32Start, u32Value, u16Flags, rd.U16());
    }
    return BinSendNmsMsg(m_pBinFrame, pstMsg);
}

/* ---- clearing ---- */

u16 CBinAlarmService::OnClearCmd(const MsgHead *pstMsg)
{
    u16 u16Word = 0;
    CPayloadReader rd(nullptr, 0);
    if (m_pBinFrame == nullptr || !BinNmsCmdData(pstMsg, &u16Word, &rd)) {
        return kShort;
    }
    u16 u16Count = 0;
    // The serial numbers must be complete before anything is allocated. This is also why Take(4)
    // in the loop below does not return null.
    if (!rd.GetU16BE(&u16Count) || !rd.Has(4u * u16Count)) {
        return kShort;
    }
    MsgHead *pstReq = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_ALM_FORCE_FINISH, m_pBinFrame->NextMsgSeq(),
                                    static_cast<u16>(2u + 4u * u16Count));
    if (pstReq == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstReq);
    IVRA_PutU16LE(u16Count, &p);
    for (u16 i = 0; i < u16Count; ++i) {
        const u8 *pu8Serial = rd.Take(4);
        u32 u32Serial = 0;
        IVRA_GetU32BE(&pu8Serial, &u32Serial);
        IVRA_PutU32LE(u32Serial, &p);
    }
    IVRA_TraceSendMsg(pstReq, pstReq->u16PayloadLen, __FILE__, __LINE__);
    // On success the message belongs to the pending request and is not touched again here, which
    // is why it is traced before. On failure it is still owned here and has to be freed.
    if (m_pBinFrame->AddPendingRequest(kAlarm, pstReq, ClearAnswer, u16Word, 0, kAnswerTicks) != 0) {
        IVRA_MsgFree(pstReq);
        return 1;
    }
    return 0;
}

u16 CBinAlarmService::OnClearAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word)
{
    CPayloadReader rd(nullptr, 0);
    u16 u16Count = 0;
    const u16 u16Ret = CountedAnswer(u8TimedOut, pstAnswer, kClearResultLen, &rd, &u16Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 *p = nullptr;
    // Each result shrinks from 6 bytes to 5, because the NMS gets the serial number and one byte
    // of result: two results make 2 + 10 = 12 bytes.
    MsgHead *pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_ALM_CLEAR, u16Word, 2u + 5u * u16Count, &p);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_PutU16BE(u16Count, &p);
    for (u16 i = 0; i < u16Count; ++i) {
        const u32 u32Serial = rd.U32();
        const u16 u16Result = rd.U16();
        IVRA_PutU32BE(u32Serial, &p);
        *p++ = static_cast<u8>(u16Result);
        char szWhat[50];
        // One entry in the operation log per alarm, with the full 16-bit result. The longest text,
        // with serial 4294967295, has 34 characters and fits the buffer.
        snprintf(szWhat, sizeof(szWhat), "Clear Active alarm(No. %u)", u32Serial);
        (void)m_pBinFrame->LogOperation(szWhat, nullptr, u16Result);
    }
    return BinSendNmsMsg(m_pBinFrame, pstMsg);
}

/* ---- history (file type 10) ---- */

bool CBinAlarmService::ParseTimeRange(const u8 *pu8Param, u32 *pu32Start, u32 *pu32End)
{
    // Seven bytes 0 as the start and seven bytes 0xFF as the end stand for the whole history. They
    // are compared before the conversion, as they are markers and not calendar times.
    static const u8 kWhole[kRangeLen] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (memcmp(pu8Param, kWhole, kRangeLen) == 0) {
        *pu32Start = 0;
        *pu32End = 0xFFFFFFFFu;
        return true;
    }
    /* the seventh byte of each time is read and not used */
    return BinNmsGmtToLocalSeconds(pu8Param, pu32Start) && BinNmsGmtToLocalSeconds(pu8Param + 7, pu32End);
}

// Tells the session manager that there is no file. The slot itself stays occupied until the
// session ends, so callers must not free it.
void CBinAlarmService::RefuseSlot(u8 u8Slot)
{
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&m_apHistorySlot[u8Slot]->stHead, 1, nullptr);
}

u16 CBinAlarmService::OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    // Until a slot exists, refusals go through the caller's head; RefuseSlot can be used once the
    // slot is in the array. Each way out has to report to the session manager, otherwise the
    // session would get no result.
    if (m_pBinFrame == nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return kResNoCore;
    }
    if (u16ParamLen != kRangeLen) {
        BIN_LOG(IVRA_LOG_ERR, "ResvLen@0x%x", u16ParamLen);
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return 1;
    }
    u8 u8Slot = 0;
    // Takes the first free slot. When none is left the index equals kSlots, and the upload is
    // refused before it is used to access the array.
    while (u8Slot < kSlots && m_apHistorySlot[u8Slot] != nullptr) {
        ++u8Slot;
    }
    if (u8Slot == kSlots) {
        BIN_LOG(IVRA_LOG_ERR, "IndexERR");
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return 1;
    }
    void *pMem = QTA_MemAlloc_F(m_pBinFrame->GetMemHandle(), 0, sizeof(BinAlarmHistorySlot), __FILE__, __LINE__);
    if (pMem == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "alloc Fail");
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return 1;
    }
    // Keeps its own copy of the head, so the later pages do not depend on the caller's. The slot
    // is freed elsewhere without a destructor call, so the struct must not gain members that need
    // one.
    BinAlarmHistorySlot *pSlot = new (pMem) BinAlarmHistorySlot{*pstHead, 0, 0, 0};
    m_apHistorySlot[u8Slot] = pSlot;
    /* from here on the session's end frees the slot and deletes the file */
    char szPath[40];
    // A file left under the same session number has to go first, since the pages are appended.
    HistoryPath(pstHead->u16SessionId, szPath, sizeof(szPath));
    (void)BinDeleteFile(szPath);
    // Reserves the head at the front of the file with 0 records. The records follow behind it, and
    // OnHistoryPage writes the head again once the total is known.
    if (m_pBinFrame->WriteTransferHead(szPath, 0, 1, true) != 0) {
        RefuseSlot(u8Slot);
        return 1;
    }
    // A range that cannot be converted stops before a request is sent. The first page is asked for
    // with cursor 1, the later ones with the cursor of the page before.
    if (!ParseTimeRange(pu8Params, &pSlot->u32Start, &pSlot->u32End) || RequestHistory(u8Slot, 1) != 0) {
        BIN_LOG(IVRA_LOG_ERR, "HisAlrmFail");
        RefuseSlot(u8Slot);
        return 1;
    }
    return 0;
}

u16 CBinAlarmService::RequestHistory(u8 u8Slot, u32 u32Cursor)
{
    const BinAlarmHistorySlot *pSlot = m_apHistorySlot[u8Slot];
    // The fields add up to 2 + 4 + 4 + 4 + 2 + 1 = 17 bytes. The slot is not checked here, so
    // callers must pass the index of an occupied one.
    u8 au8Req[17];
    u8 *p = au8Req;
    IVRA_PutU16LE(0, &p);
    IVRA_PutU32LE(pSlot->u32Start, &p);
    IVRA_PutU32LE(pSlot->u32End, &p);
    IVRA_PutU32LE(u32Cursor, &p);
    IVRA_PutU16LE(kPageRecords, &p);
    *p = 0;
    const BinRequestDesc stReq = {kAlarm, IVRA_MSG_ALM_QUERY2, au8Req, sizeof(au8Req), 0,
                                  PageCtx(u8Slot, pSlot->stHead.u16SessionId), kPageTicks, HistoryPage};
    return m_pBinFrame->SendRequest(&stReq, __FILE__, __LINE__);
}

u16 CBinAlarmService::OnHistoryPage(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    // Undoes PageCtx: slot 1 and session 0x0102 travel as 0x010201, with the slot in the low byte
    // and the session above it.
    const u8 u8Slot = static_cast<u8>(uCtx & 0xFFu);
    const u16 u16SessionId = static_cast<u16>(uCtx >> 8);
    BinAlarmHistorySlot *pSlot = (u8Slot < kSlots) ? m_apHistorySlot[u8Slot] : nullptr;
    // Comparing the session as well as the slot catches an answer that arrives after its upload
    // ended and the slot was given to another. Such a page is dropped without refusing the new
    // upload.
    if (pSlot == nullptr || pSlot->stHead.u16SessionId != u16SessionId || m_pBinFrame == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "!HisAlm");
        return 1;
    }
    if (u8TimedOut != 0) {
        RefuseSlot(u8Slot);
        return 1;
    }
    char szPath[40];
    HistoryPath(u16SessionId, szPath, sizeof(szPath));
    CPayloadReader rd(pstAnswer);
    const u8 u8More = rd.U8();
    const u16 u16Count = rd.U16();
    u32 u32Next = 0;
    const u8 *pu8Records = nullptr;
    // The cursor is present only when records follow, so an empty page is just the more flag and
    // the count, 3 bytes.
    if (u16Count > 0) {
        u32Next = rd.U32();
        pu8Records = rd.Take(static_cast<u32>(kHistoryRecordLen) * u16Count);
    }
    // Checked before the file is touched, so a short page adds no partial records.
    if (!rd.Ok()) {
        RefuseSlot(u8Slot);
        return kShort;
    }
    if (u16Count > 0) {
        switch (BinAppendToFile(szPath, pu8Records, static_cast<size_t>(kHistoryRecordLen) * u16Count)) {
        case kAppendOk: break;
        case kAppendOpen: BIN_LOG(IVRA_LOG_ERR, "Open %s Fail", szPath); RefuseSlot(u8Slot); return 1;
        case kAppendSeek: BIN_LOG(IVRA_LOG_ERR, "fseek %s Fail", szPath); RefuseSlot(u8Slot); return 1;
        default: BIN_LOG(IVRA_LOG_ERR, "WrHisAlrmFail"); RefuseSlot(u8Slot); return 1;
        }
        // Counted after the append succeeded, because this total goes into the file head.
        pSlot->u32Records += u16Count;
    }
    /* a page with records and more behind it: the next one after a pause */
    if (u8More != 0 && u16Count > 0) {
        (void)QTA_TaskDelay(kPageGapMs);
        // The pause above runs in the task that called this method, so that task is held for its
        // length. The request goes out after it, and its answer starts this method again for the
        // next page.
        if (RequestHistory(u8Slot, u32Next) != 0) {
            RefuseSlot(u8Slot);
            return 1;
        }
        return 0;
    }
    // Reached when the more flag is 0, and also for an empty page with the flag set, which would
    // otherwise ask without end. The head gets the final count before the session manager is given
    // the file, so the transfer starts from a finished one.
    if (m_pBinFrame->WriteTransferHead(szPath, pSlot->u32Records, 1, false) != 0) {
        RefuseSlot(u8Slot);
        return 1;
    }
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&pSlot->stHead, 0, szPath);
    return 0;
}

// The unnamed second argument plays no part: the file and the slot go whether the transfer
// succeeded or not.
u16 CBinAlarmService::OnUploadEnd(const FileTransfHead *pstHead, u8)
{
    for (BinAlarmHistorySlot *&pSlot : m_apHistorySlot) {
        if (pSlot != nullptr && pSlot->stHead.u16SessionId == pstHead->u16SessionId) {
            char szPath[40];
            HistoryPath(pstHead->u16SessionId, szPath, sizeof(szPath));
            (void)BinDeleteFile(szPath);
            // The core is present whenever a slot is, because Detach empties the slots before it
            // clears the pointer.
            QTA_MemFree_F(m_pBinFrame->GetMemHandle(), pSlot, __FILE__, __LINE__);
            pSlot = nullptr;
            return 0;
        }
    }
    // Also reached for an upload that was refused before it got a slot, for example because of a
    // wrong parameter length, and for a second end of the same session.
    BIN_LOG(IVRA_LOG_ERR, "no Index");
    return 1;
}
