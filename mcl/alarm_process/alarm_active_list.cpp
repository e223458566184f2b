/*
 * Active-alarm list, its file and its messages.
 *
 * An ended alarm leaves the list only once its end is recorded: when the
 * history append fails it stays in the list, counted and in its file slot,
 * until a later end report (or the check after the next start) can record it.
 */
#include "alarm_active_list.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "alarm_records.h"
#include "board.h"
#include "equip_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "mcl_manager.h"
#include "qta.h"

namespace {

// The level is bracketed because callers may pass an expression; the rest goes to IVRA_LOG as a
// format string with its arguments.
#define ACT_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ALARM, (level), __VA_ARGS__)

// The task id comes back as the value handed over when Init starts the timer. The callback posts
// one event and leaves the list alone; the real work is in OnCheckTimer.
void CheckTimerCb(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_ALARM_TIMER); }

// Returns the bytes read, and 0 when the seek fails, so callers compare the result with the full
// length. Seeking on each access is also what C requires between a read and a write on one update
// stream.
size_t ReadAt(FILE *pFile, long lOffset, u8 *pu8Buf, size_t uLen)
{
    if (std::fseek(pFile, lOffset, SEEK_SET) != 0) {
        return 0;
    }
    return std::fread(pu8Buf, 1, uLen, pFile);
}

// A failed flush counts as nothing written. fwrite may only have filled the stdio buffer, and
// without this check a full disk could look like success to the callers, which compare the result
// with the length.
size_t WriteAt(FILE *pFile, long lOffset, const u8 *pu8Buf, size_t uLen)
{
    if (std::fseek(pFile, lOffset, SEEK_SET) != 0) {
        return 0;
    }
    const size_t uDone = std::fwrite(pu8Buf, 1, uLen, pFile);
    return (std::fflush(pFile) == 0) ? uDone : 0;
}

// Leaves the file position at the end, so further access has to go through ReadAt or WriteAt,
// which seek first.
long SizeOf(FILE *pFile)
{
    if (std::fseek(pFile, 0, SEEK_END) != 0) {
        return 0;
    }
    return std::ftell(pFile);
}

// Slots are numbered from 0 behind the header: slot 2 starts at the header length plus two record
// lengths. A slot number equal to the slot count is therefore the append position.
long SlotOffset(u32 u32Slot) { return static_cast<long>(ALARM_ACTIVE_HEADER_LEN + ALARM_ACTIVE_RECORD_LEN * u32Slot); }

u8 LevelOf(const ActiveAlarmRecord &r) { return static_cast<u8>(r.u8State & ALARM_STATE_LEVEL_MASK); }
// Set by Load on each alarm taken from the file and cleared in UpdateRecord by the first report
// after the start. Until then the alarm is not in the counters, and most queries and user actions
// pass it by.
bool Restored(const ActiveAlarmRecord &r) { return (r.u8State & ALARM_STATE_RESTORED) != 0; }
bool IsEnd(const ActiveAlarmRecord &r) { return (r.u8State & ALARM_STATE_END) != 0; }

/* The history record of an alarm that ends at u32End. */
HistoryAlarmRecord HistoryOf(const ActiveAlarmRecord &n, u32 u32End, bool bDstEnd)
{
    HistoryAlarmRecord h = {};
    h.u32Serial = n.u32Serial;
    h.u16EquipId = n.u16EquipId;
    h.u16AlarmId = n.u16AlarmId;
    h.u16SubId = n.u16SubId;
    h.u32Start = n.u32Time;
    h.u32End = u32End;
    h.u32Value = n.u32Value;
    // The state bit still describes the start of the alarm here, because ProcessRecord set it when
    // the alarm was added and later value updates leave it alone.
    const bool bDstStart = (n.u8State & ALARM_STATE_DST) != 0;
    u8 u8Flags = static_cast<u8>(n.u8State & (ALARM_STATE_LEVEL_MASK | ALARM_STATE_ACKED | ALARM_STATE_CLEARABLE));
    u8Flags |= ALARM_HIST_ENDED;
    u8Flags |= bDstStart ? ALARM_HIST_DST_START : 0;
    // The general DST flag is set when either end of the alarm lies in DST. An alarm that starts
    // in DST and ends outside it gets DST_START and DST with u8Dst 0; the opposite case gets DST
    // alone, with DST_END in u8Dst.
    u8Flags |= (bDstStart || bDstEnd) ? ALARM_HIST_DST : 0;
    h.u8Flags = u8Flags;
    h.u8Dst = bDstEnd ? ALARM_HIST_DST_END : 0;
    return h;
}

/* Payload reader that never reads past the length. */
struct Payload {
    const u8 *p;
    u16 u16Left;
    // Has must be asked before each group of reads. U8, U16 and U32 do not test the length
    // themselves, and u16Left would wrap to a large value if they ran beyond it.
    bool Has(u32 u32Len) const { return u16Left >= u32Len; }
    u8 U8()
    {
        const u8 v = *p;
        ++p;
        --u16Left;
        return v;
    }
    u16 U16()
    {
        u16 v = 0;
        IVRA_GetU16LE(&p, &v);
        u16Left = static_cast<u16>(u16Left - 2);
        return v;
    }
    u32 U32()
    {
        u32 v = 0;
        IVRA_GetU32LE(&p, &v);
        u16Left = static_cast<u16>(u16Left - 4);
        return v;
    }
};

// Points into the message rather than copying it, so the reader may be used only while the message
// exists.
Payload PayloadOf(const MsgHead *pstMsg) { return Payload{IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen}; }

u16 Answer(const MsgHead *pstMsg, const u8 *pu8Payload, u16 u16Len)
{
    return AlarmSendAnswer(pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence, pu8Payload, u16Len);
}

// The short answer form: one little-endian u16, used for a count or for a result where 0 means
// done and 1 refused or failed.
u16 AnswerU16(const MsgHead *pstMsg, u16 u16Value)
{
    u8 au8[2];
    u8 *p = au8;
    IVRA_PutU16LE(u16Value, &p);
    return Answer(pstMsg, au8, sizeof(au8));
}

}  // namespace

bool AlarmUserSender(u16 u16Module, bool bWithFactoryTest)
{
    return u16Module == ALARM_USER_SENDER_LUI || u16Module == ALARM_USER_SENDER_WEB ||
           u16Module == ALARM_USER_SENDER_BIN || (bWithFactoryTest && u16Module == ALARM_USER_SENDER_ATE);
}

// The object is created at the first call and is not deleted here, so it does not depend on the
// order in which static objects are destroyed at exit.
CAlarmActiveList *CAlarmActiveList::GetInstance()
{
    static CAlarmActiveList *s_pInstance = new CAlarmActiveList;
    return s_pInstance;
}

// Empties the list and its counters in memory only. The file stays as it is, and m_u32LastSerial
// is kept so that later alarms do not reuse a serial.
void CAlarmActiveList::FreeAll()
{
    while (m_pHead != nullptr) {
        Node *pNext = m_pHead->pNext;
        ALARM_FREE(m_pHead);
        m_pHead = pNext;
    }
    m_u16Confirmed = 0;
    std::memset(m_au16LevelCount, 0, sizeof(m_au16LevelCount));
}

// After this m_pHistory is null until Init builds a new one, which is why the methods that use the
// history test it first. The timer is stopped only while m_bTimer says that it is pending.
void CAlarmActiveList::Reset()
{
    if (m_bTimer) {
        (void)QTA_ReltmrStop(&m_u32CheckTimer);
        m_bTimer = false;
    }
    FreeAll();
    delete m_pHistory;
    m_pHistory = nullptr;
}

// The order matters: the history has to be ready before Load, which asks it for the newest
// serials, and m_u32LastSerial is zeroed before Load because Load fills it from the file header.
u16 CAlarmActiveList::Init(const u32 *pu32Capacities, u8 u8SerialMode, u32 u32CheckDelayS, float fRatio)
{
    CMclManager *pMcl = CMclManager::GetInstance();
    if (pMcl == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const u32 u32TaskId = pMcl->GetTaskId();
    // Tested before Reset, so a call refused here leaves the present list, history and timer
    // untouched. Four capacities of 0 are refused like a null pointer.
    if (pu32Capacities == nullptr ||
        pu32Capacities[0] + pu32Capacities[1] + pu32Capacities[2] + pu32Capacities[3] == 0) {
        return IVRA_ALM_ERR_NULL;
    }
    Reset();
    m_fRatio = fRatio;
    m_pHistory = new CHistoryAlarmMgrFile;
    if (m_pHistory == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    u16 u16Ret = m_pHistory->Init(pu32Capacities, u8SerialMode, fRatio);
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_u16Sequence = 0;
    m_u32LastSerial = 0;
    std::memset(m_au16Subscribers, 0, sizeof(m_au16Subscribers));
    /* an active-alarm file that cannot be read is logged and the start goes
     * on with the alarms read from it so far */
    u16Ret = Load();
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_ERR, "!%s %#x", ALARM_ACTIVE_FILE, u16Ret);
    }
    // A delay of 0 starts no check, and restored alarms then wait for a report or an explicit end.
    // Otherwise seconds become milliseconds: 60 gives 60000.
    if (u32CheckDelayS != 0) {
        if (QTA_ReltmrCbkStart(&m_u32CheckTimer, AlarmMemHandle(), u32CheckDelayS * 1000u, 0, u32TaskId,
                               QTA_TIMER_ONCE, CheckTimerCb) != 0) {
            return IVRA_ALM_ERR_TIMER;
        }
        m_bTimer = true;
    }
    return 0;
}

// Rebuilds the list from the file with each alarm marked as restored and not yet counted. The
// first error ends the loop, and the nodes linked by then stay in the list.
u16 CAlarmActiveList::Load()
{
    FILE *pFile = BRD_FOpen(ALARM_ACTIVE_FILE, "rb+");
    if (pFile == nullptr) {
        struct stat st = {};
        // A missing file is the normal state before the first alarm and gives 0; a file that
        // exists but cannot be opened is an error.
        return (BRD_Stat(ALARM_ACTIVE_FILE, &st) == 0) ? IVRA_ALM_ERR_READ : 0;   /* there, but it does not open */
    }
    const long lSize = SizeOf(pFile);
    u16 u16Ret = 0;
    // A file shorter than the header is treated as empty: the serial stays 0 and there are no
    // slots.
    if (lSize >= static_cast<long>(ALARM_ACTIVE_HEADER_LEN)) {
        u8 au8[ALARM_ACTIVE_HEADER_LEN];
        if (ReadAt(pFile, 0, au8, sizeof(au8)) != sizeof(au8)) {
            std::fclose(pFile);
            return IVRA_ALM_ERR_READ;
        }
        const u8 *p = au8 + 4;
        IVRA_GetU32LE(&p, &m_u32LastSerial);
    }
    const u32 u32Slots = (lSize >= static_cast<long>(ALARM_ACTIVE_HEADER_LEN))
                             ? static_cast<u32>((lSize - ALARM_ACTIVE_HEADER_LEN) / ALARM_ACTIVE_RECORD_LEN)
                             : 0;
    // Newest serial in the history for each level, needed only when there are slots to compare
    // with it.
    u32 au32Newest[ALARM_LEVELS] = {0, 0, 0, 0};
    if (u32Slots != 0) {
        u16Ret = (m_pHistory != nullptr) ? m_pHistory->GetLastSerials(au32Newest) : IVRA_ALM_ERR_MISSING;
    }
    for (u32 u32Slot = 0; u16Ret == 0 && u32Slot < u32Slots; ++u32Slot) {
        u8 au8[ALARM_ACTIVE_RECORD_LEN];
        if (ReadAt(pFile, SlotOffset(u32Slot), au8, sizeof(au8)) != sizeof(au8)) {
            u16Ret = IVRA_ALM_ERR_READ;
            break;
        }
        ActiveAlarmRecord r = {};
        AlarmUnpackActive(au8, &r);
        // Set here whatever the file holds, so confirming an alarm needs no write of its own just
        // to clear this bit.
        r.u8State |= ALARM_STATE_RESTORED;
        // A deleted slot is all zeros and is skipped here. It stays in the file, where the next
        // kAdd can take it.
        if (r.u16EquipId == 0 || r.u32Serial == 0) {
            continue;
        }
        // FinishEnded appends to the history before it clears the slot, so a stop between the two
        // leaves the alarm in both places. Comparing with the newest serial of its level finds
        // that case and keeps the end from being recorded twice.
        if (r.u32Serial == au32Newest[LevelOf(r)]) {
            /* the alarm reached history before the restart */
            std::memset(au8, 0, sizeof(au8));
            if (WriteAt(pFile, SlotOffset(u32Slot), au8, sizeof(au8)) != sizeof(au8)) {
                // The continue below returns to the loop condition, which ends the loop because
                // u16Ret is no longer 0.
                u16Ret = IVRA_ALM_ERR_WRITE;
            }
            continue;
        }
        Node *pNode = static_cast<Node *>(ALARM_ALLOC(sizeof(Node)));
        if (pNode == nullptr) {
            u16Ret = IVRA_ALM_ERR_NO_ENTRY;
            break;
        }
        pNode->stRecord = r;
        // Sorted insert with the highest serial first, the same order ProcessRecord gives by
        // adding at the head. Slots are reused, so file order says nothing about age: slots with
        // serials 7, 9, 8 become the list 9, 8, 7.
        Node **pp = &m_pHead;
        while (*pp != nullptr && (*pp)->stRecord.u32Serial > r.u32Serial) {
            pp = &(*pp)->pNext;
        }
        pNode->pNext = *pp;
        *pp = pNode;
    }
    std::fclose(pFile);
    return u16Ret;
}

// Each call rewrites the header and then at most one slot. kAdd takes the first free slot or
// appends, while kUpdate and kDelete look for the alarm's identity; if they find none, only the
// header is written and the result is 0.
u16 CAlarmActiveList::WriteFile(const ActiveAlarmRecord &stRecord, FileOp eOp)
{
    FILE *pFile = BRD_FOpen(ALARM_ACTIVE_FILE, "rb+");
    if (pFile == nullptr) {
        // Append mode creates a missing file without truncating an existing one. It is closed and
        // reopened because a stream in append mode writes at the end whatever the seek, which
        // would break the slot writes.
        pFile = BRD_FOpen(ALARM_ACTIVE_FILE, "ab+");
        if (pFile == nullptr) {
            return IVRA_ALM_ERR_CREATE;
        }
        std::fclose(pFile);
        pFile = BRD_FOpen(ALARM_ACTIVE_FILE, "rb+");
        if (pFile == nullptr) {
            return IVRA_ALM_ERR_REOPEN;
        }
    }
    u8 au8Header[ALARM_ACTIVE_HEADER_LEN];
    u8 *p = au8Header;
    IVRA_PutU32LE(ALARM_FILE_VERSION, &p);
    // Storing the last serial with each change lets numbering go on after a restart even when the
    // alarm that had it is gone from the slots.
    IVRA_PutU32LE(m_u32LastSerial, &p);
    if (WriteAt(pFile, 0, au8Header, sizeof(au8Header)) != sizeof(au8Header)) {
        std::fclose(pFile);
        return IVRA_ALM_ERR_WRITE;
    }
    const long lSize = SizeOf(pFile);
    // Whole records only. A partial record at the end is rounded away, and the next append starts
    // on top of it.
    const u32 u32Slots = static_cast<u32>((lSize - static_cast<long>(ALARM_ACTIVE_HEADER_LEN)) / ALARM_ACTIVE_RECORD_LEN);
    const EquipAlarmId stId = AlarmIdOf(stRecord);
    u16 u16Ret = 0;
    // Starts as the append position: with three occupied slots the target stays 3, directly behind
    // the last one, unless the search finds a free slot.
    u32 u32Target = u32Slots;
    bool bFound = false;
    for (u32 u32Slot = 0; u32Slot < u32Slots; ++u32Slot) {
        u8 au8[ALARM_ACTIVE_RECORD_LEN];
        if (ReadAt(pFile, SlotOffset(u32Slot), au8, sizeof(au8)) != sizeof(au8)) {
            u16Ret = IVRA_ALM_ERR_READ;
            break;
        }
        ActiveAlarmRecord r = {};
        AlarmUnpackActive(au8, &r);
        // Equipment id 0 marks a free slot. Updates and deletes match by identity rather than by
        // serial, which works because ProcessRecord adds an alarm only when the list has none with
        // that identity.
        const bool bHit = (eOp == kAdd) ? r.u16EquipId == 0 : AlarmSameId(AlarmIdOf(r), stId);
        if (bHit) {
            u32Target = u32Slot;
            bFound = true;
            break;
        }
    }
    if (u16Ret == 0 && (bFound || eOp == kAdd)) {
        u8 au8[ALARM_ACTIVE_RECORD_LEN] = {};
        // For kDelete the buffer stays zero, and that is what frees the slot; the record passed in
        // serves only to find it.
        if (eOp != kDelete) {
            AlarmPackActive(stRecord, au8);
        }
        if (WriteAt(pFile, SlotOffset(u32Target), au8, sizeof(au8)) != sizeof(au8)) {
            u16Ret = IVRA_ALM_ERR_WRITE;
        }
    }
    std::fclose(pFile);
    // Only write errors raise the file fault; a failed open or read is just returned.
    if (u16Ret == IVRA_ALM_ERR_WRITE) {
        (void)IVRA_ReportFileFault();
    }
    return u16Ret;
}

// The sequence number advances even when no message can be allocated. The message is freed here
// only if posting fails; after a successful post it must not be touched again.
void CAlarmActiveList::SendReport(u16 u16Module, const ActiveAlarmRecord &stRecord, u32 u32Start)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, m_u16Sequence, ALARM_WIRE_RECORD_LEN);
    ++m_u16Sequence;
    if (pstMsg == nullptr) {
        return;
    }
    AlarmPackWireOfActive(stRecord, u32Start, IVRA_MsgPayload(pstMsg));
    IVRA_TraceSendMsg(pstMsg, ALARM_WIRE_RECORD_LEN, __FILE__, __LINE__);
    if (IVRA_MsgPost(u16Module, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

// The record comes by value, so it stays usable even if a call made here leads to its list node
// being freed. The start time is separate because an ended alarm carries its end time in u32Time.
void CAlarmActiveList::Notify(const ActiveAlarmRecord stRecord, u32 u32Start)
{
    CIvraEquipManager *pEquipMgr = CIvraEquipManager::GetInstance();
    CIvraEquipmentBase *pEquip = (pEquipMgr != nullptr) ? pEquipMgr->FindEquip(stRecord.u16EquipId) : nullptr;
    if (pEquip != nullptr) {
        const AlarmReport stChange = AlarmChangeRecord(stRecord);
        (void)pEquip->OnAlarmReport(0, &stChange);
    }
    // MsgRegister fills the table from the front, so the first 0 ends it.
    for (u32 i = 0; i < ALARM_SUBSCRIBERS_MAX && m_au16Subscribers[i] != 0; ++i) {
        SendReport(m_au16Subscribers[i], stRecord, u32Start);
    }
}

// Must be called only for confirmed alarms and with the level under which they are, or will be,
// counted. The total and the level counter move together, so the level counters add up to
// m_u16Confirmed.
void CAlarmActiveList::Count(const ActiveAlarmRecord &stRecord, s32 s32Delta)
{
    m_u16Confirmed = static_cast<u16>(m_u16Confirmed + s32Delta);
    m_au16LevelCount[LevelOf(stRecord)] = static_cast<u16>(m_au16LevelCount[LevelOf(stRecord)] + s32Delta);
}

// Returns the address of the link instead of the node, so the caller can unlink without knowing
// the predecessor. It is never null itself; *pp is null when nothing matches. Restored alarms are
// found too.
CAlarmActiveList::Node **CAlarmActiveList::FindLink(const EquipAlarmId &stId)
{
    Node **pp = &m_pHead;
    while (*pp != nullptr && !AlarmSameId(AlarmIdOf((*pp)->stRecord), stId)) {
        pp = &(*pp)->pNext;
    }
    return pp;
}

// Entry point for a raised, repeated or ended alarm. An identity already in the list is updated or
// ended, an end without a listed alarm is ignored with 0, and anything else becomes a new node.
// The caller's record is changed on the way: DST bits and, for a new alarm, the serial.
u16 CAlarmActiveList::ProcessRecord(ActiveAlarmRecord *pstRecord)
{
    if (pstRecord == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    ActiveAlarmRecord &r = *pstRecord;
    const bool bDst = AlarmDstNow();
    // An end replaces only the at-end bit, which EndByReport reads afterwards. A start clears both
    // bits first, so nothing left in the caller's record can pass for an end.
    if (IsEnd(r)) {
        r.u8Dst = static_cast<u8>((r.u8Dst & ~ALARM_DST_AT_END) | (bDst ? ALARM_DST_AT_END : 0));
    } else {
        r.u8Dst = static_cast<u8>((r.u8Dst & ~(ALARM_DST_AT_START | ALARM_DST_AT_END)) | (bDst ? ALARM_DST_AT_START : 0));
    }
    r.u8State = static_cast<u8>((r.u8State & ~ALARM_STATE_DST) | (bDst ? ALARM_STATE_DST : 0));
    Node **ppLink = FindLink(AlarmIdOf(r));
    if (*ppLink != nullptr) {
        return IsEnd(r) ? EndByReport(ppLink, r) : UpdateRecord(*ppLink, r);
    }
    if (IsEnd(r)) {
        return 0;
    }
    // The serial is only taken over into m_u32LastSerial once the node exists, so a failed
    // allocation uses none up. With 41 as the last serial, the alarm gets 42.
    r.u32Serial = m_u32LastSerial + 1;
    Node *pNode = static_cast<Node *>(ALARM_ALLOC(sizeof(Node)));
    if (pNode == nullptr) {
        ACT_LOG(IVRA_LOG_ERR, "%#x", IVRA_ALM_ERR_NO_ENTRY);
        return IVRA_ALM_ERR_NO_ENTRY;
    }
    pNode->stRecord = r;
    pNode->pNext = m_pHead;
    m_pHead = pNode;
    Count(r, 1);
    // Has to come before WriteFile, which stores this value in the header. After a failed write
    // the alarm stays listed and counted, but nobody is notified.
    ++m_u32LastSerial;
    const u16 u16Ret = WriteFile(r, kAdd);
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        return u16Ret;
    }
    Notify(r, r.u32Time);
    return 0;
}

// The first report after a start confirms a restored alarm: it is counted and reported even if
// nothing changed. For a confirmed alarm only a different value leads to a write and a report, so
// repeated reports stay silent.
u16 CAlarmActiveList::UpdateRecord(Node *pNode, const ActiveAlarmRecord &stRecord)
{
    ActiveAlarmRecord &n = pNode->stRecord;
    if (Restored(n)) {
        n.u8State = static_cast<u8>(n.u8State & ~ALARM_STATE_RESTORED);
        const bool bSame = LevelOf(n) == LevelOf(stRecord) && n.u32Value == stRecord.u32Value;
        if (!bSame) {
            n.u32Value = stRecord.u32Value;
            n.u8State = static_cast<u8>((n.u8State & ~ALARM_STATE_LEVEL_MASK) | LevelOf(stRecord));
        }
        // Counted after the level has been taken over, so a restored alarm of level 2 that is
        // reported with level 1 lands in the level 1 counter.
        Count(n, 1);
        if (!bSame) {
            const u16 u16Ret = WriteFile(n, kUpdate);
            if (u16Ret != 0) {
                ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
                return u16Ret;
            }
        }
        Notify(n, n.u32Time);
        return 0;
    }
    if (n.u32Value == stRecord.u32Value) {
        return 0;
    }
    n.u32Value = stRecord.u32Value;
    const u16 u16Ret = WriteFile(n, kUpdate);
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        return u16Ret;
    }
    Notify(n, n.u32Time);
    return 0;
}

// Common last part of each end. ppLink must point to a listed node; stCopy and stHistory must be
// separate from it, because the node is freed before they are used for the file and the reports.
u16 CAlarmActiveList::FinishEnded(Node **ppLink, const ActiveAlarmRecord &stCopy, const HistoryAlarmRecord &stHistory)
{
    const bool bHistory = (stCopy.u8State & ALARM_STATE_NO_HISTORY) == 0;
    if (bHistory) {
        if (m_pHistory == nullptr) {
            return IVRA_ALM_ERR_MISSING;
        }
        const u16 u16Ret = m_pHistory->Append(stHistory);
        if (u16Ret != 0) {
            /* the alarm stays active until its end can be recorded */
            ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
            return u16Ret;
        }
    }
    Node *pNode = *ppLink;
    *ppLink = pNode->pNext;
    // The flag is read from the node. A restored alarm was never counted, and subtracting it would
    // take the counters below their true value.
    if (!Restored(pNode->stRecord)) {
        Count(pNode->stRecord, -1);
    }
    ALARM_FREE(pNode);
    /* the slot goes before the watch may start the history-full alarm again: ending that
     * alarm itself, the search by identity would otherwise find its new slot */
    const u16 u16Ret = WriteFile(stCopy, kDelete);
    if (bHistory) {
        // This can raise or end the history-full alarm through ProcessRecord and so change the
        // list. Links taken before FinishEnded must not be used after it.
        CheckHistoryFull(stHistory.u8Flags & ALARM_HIST_LEVEL_MASK);
    }
    // By now the alarm has left the list, and its end is recorded where history applies. The error
    // is returned without a report; Load drops a leftover slot if its serial is still the newest
    // of its level.
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        return u16Ret;
    }
    Notify(stCopy, stHistory.u32Start);
    return 0;
}

// History record and report are built from the listed alarm, so its serial, start time and
// acknowledgement survive; the end report supplies only value, time and DST. The new value goes
// into the node first so that both carry it.
u16 CAlarmActiveList::EndByReport(Node **ppLink, const ActiveAlarmRecord &stEnd)
{
    ActiveAlarmRecord &n = (*ppLink)->stRecord;
    n.u32Value = stEnd.u32Value;
    const bool bDstEnd = (stEnd.u8Dst & ALARM_DST_AT_END) != 0;
    const HistoryAlarmRecord h = HistoryOf(n, stEnd.u32Time, bDstEnd);
    ActiveAlarmRecord c = n;
    c.u32Time = stEnd.u32Time;
    c.u8Dst = static_cast<u8>((c.u8Dst & ~ALARM_DST_AT_END) | (bDstEnd ? ALARM_DST_AT_END : 0));
    // The report shows DST if the alarm started or ended in it, taken from the flags HistoryOf has
    // just worked out.
    c.u8State = static_cast<u8>((c.u8State & ~ALARM_STATE_DST) | (((h.u8Flags & ALARM_HIST_DST) != 0) ? ALARM_STATE_DST : 0));
    c.u8State |= ALARM_STATE_END;
    return FinishEnded(ppLink, c, h);
}

// Ends an alarm without a report from its source, with the value it last had. The node is left
// unchanged, so a failed history append leaves the alarm just as it was. Without history, the
// append and the history-full check are both skipped.
u16 CAlarmActiveList::EndNow(Node **ppLink, u32 u32Now, bool bDstEnd, bool bWithoutHistory)
{
    const ActiveAlarmRecord &n = (*ppLink)->stRecord;
    const HistoryAlarmRecord h = HistoryOf(n, u32Now, bDstEnd);
    ActiveAlarmRecord c = n;
    c.u8State |= ALARM_STATE_END;
    c.u32Time = u32Now;
    if (bWithoutHistory) {
        c.u8State |= ALARM_STATE_NO_HISTORY;
    }
    return FinishEnded(ppLink, c, h);
}

// pNode may already be freed, so it is only compared and never dereferenced; the serial is read
// through a link that is in the list. Null means that the alarm has gone in the meantime.
CAlarmActiveList::Node **CAlarmActiveList::LinkOf(const Node *pNode, u32 u32Serial)
{
    Node **pp = &m_pHead;
    while (*pp != nullptr && *pp != pNode) {
        pp = &(*pp)->pNext;
    }
    /* the same block may hold a newer alarm by now: serials are never given twice */
    return (*pp != nullptr && (*pp)->stRecord.u32Serial == u32Serial) ? pp : nullptr;
}

// With u8RestoredOnly set the equipment id is ignored; otherwise id 0 means all equipment. The
// first failure stops the walk, and the alarms not yet reached stay active.
u16 CAlarmActiveList::EndEquipAlarms(u16 u16EquipId, u8 u8RestoredOnly, u8 u8WithoutHistory)
{
    const u32 u32Now = AlarmNow();
    const bool bDst = AlarmDstNow();
    /* the alarms of this moment: an end may start the history-full alarm at the head,
     * which a walk over the live list would end again for as long as the history is full */
    std::vector<std::pair<const Node *, u32>> vMatch;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        const ActiveAlarmRecord &r = pNode->stRecord;
        if ((u8RestoredOnly != 0) ? Restored(r) : (u16EquipId == 0 || r.u16EquipId == u16EquipId)) {
            vMatch.emplace_back(pNode, r.u32Serial);
        }
    }
    for (const auto &match : vMatch) {
        Node **pp = LinkOf(match.first, match.second);
        if (pp == nullptr) {
            continue;
        }
        const u16 u16Ret = EndNow(pp, u32Now, bDst, u8WithoutHistory != 0);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

// The two ids are equipment and alarm, with 0 as wildcard: {5, 0} clears every confirmed clearable
// alarm of equipment 5, {5, 3} only the first match from the head. The return value is that of
// sending the answer; the number cleared travels in the answer.
u16 CAlarmActiveList::ClearClearable(const u16 *pu16Ids, u32 u32Now, u16 u16Requester, u16 u16Sequence,
                                     AlarmIdEntry **ppOut)
{
    const u16 u16E = pu16Ids[0];
    const u16 u16A = pu16Ids[1];
    std::vector<std::pair<const Node *, u32>> vMatch;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        const ActiveAlarmRecord &r = pNode->stRecord;
        if (!Restored(r) && (r.u8State & ALARM_STATE_CLEARABLE) != 0 &&
            (u16E == 0 || (r.u16EquipId == u16E && (u16A == 0 || r.u16AlarmId == u16A)))) {
            vMatch.emplace_back(pNode, r.u32Serial);
            if (u16A != 0) {
                break;
            }
        }
    }
    u16 u16Cleared = 0;
    // Points at the link to fill next, so entries keep the order in which the alarms were cleared.
    // Entries linked here are left to the caller; without ppOut each one is freed at once.
    AlarmIdEntry **ppTail = ppOut;
    for (const auto &match : vMatch) {
        Node **pp = LinkOf(match.first, match.second);
        if (pp == nullptr) {
            continue;
        }
        const EquipAlarmId stId = AlarmIdOf((*pp)->stRecord);
        if (EndNow(pp, u32Now, AlarmDstNow(), false) != 0) {
            // A failed end stops the clearing, but the answer still goes out with the number
            // cleared so far.
            break;
        }
        ++u16Cleared;
        AlarmIdEntry *pEntry = static_cast<AlarmIdEntry *>(ALARM_ALLOC(sizeof(AlarmIdEntry)));
        if (pEntry != nullptr && ppTail != nullptr) {
            pEntry->stId = stId;
            *ppTail = pEntry;
            ppTail = &pEntry->pNext;
        } else {
            ALARM_FREE(pEntry);
        }
    }
    u8 au8[2];
    u8 *p = au8;
    IVRA_PutU16LE(u16Cleared, &p);
    return AlarmSendAnswer(u16Requester, IVRA_MSG_ALM_CLEAR, u16Sequence, au8, sizeof(au8));
}

u16 CAlarmActiveList::FinishBySerial(u32 u32Serial, u32 u32Now, EquipAlarmId *pstOut)
{
    Node **pp = &m_pHead;
    while (*pp != nullptr && (Restored((*pp)->stRecord) || (*pp)->stRecord.u32Serial != u32Serial)) {
        pp = &(*pp)->pNext;
    }
    if (*pp == nullptr) {
        return IVRA_ALM_ERR_NO_ALARM;
    }
    // The identity has to be copied before EndNow, which frees the node when it succeeds.
    if (pstOut != nullptr) {
        *pstOut = AlarmIdOf((*pp)->stRecord);
    }
    return EndNow(pp, u32Now, AlarmDstNow(), false);
}

// IVRA_ALM_ERR_NO_ALARM covers both an unknown alarm and one that already has this level, because
// the search asks for a different level. A restored alarm is changed and stored, but neither
// counted nor reported.
u16 CAlarmActiveList::SetLevel(const EquipAlarmId &stId, u8 u8Level, u32 *pu32Serial)
{
    u8Level = static_cast<u8>(u8Level & ALARM_STATE_LEVEL_MASK);
    Node *pNode = m_pHead;
    while (pNode != nullptr && !(AlarmSameId(AlarmIdOf(pNode->stRecord), stId) && LevelOf(pNode->stRecord) != u8Level)) {
        pNode = pNode->pNext;
    }
    if (pNode == nullptr) {
        return IVRA_ALM_ERR_NO_ALARM;
    }
    ActiveAlarmRecord &n = pNode->stRecord;
    const bool bConfirmed = !Restored(n);
    if (bConfirmed) {
        // Count takes the level from the record, so the alarm is removed under the old level and
        // added again under the new one. Going from 1 to 3 lowers counter 1 and raises counter 3,
        // and the total ends unchanged.
        Count(n, -1);
    }
    n.u8State = static_cast<u8>((n.u8State & ~ALARM_STATE_LEVEL_MASK) | u8Level);
    if (bConfirmed) {
        Count(n, 1);
    }
    if (pu32Serial != nullptr) {
        *pu32Serial = n.u32Serial;
    }
    const u16 u16Ret = WriteFile(n, kUpdate);
    if (u16Ret == 0 && bConfirmed) {
        Notify(n, n.u32Time);
    }
    return u16Ret;
}

// Works on confirmed alarms only and sends no report. The mark stays in memory even if the write
// fails, in which case the caller gets the error.
u16 CAlarmActiveList::Acknowledge(u32 u32Serial)
{
    for (Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        ActiveAlarmRecord &n = pNode->stRecord;
        if (Restored(n) || n.u32Serial != u32Serial) {
            continue;
        }
        n.u8State |= ALARM_STATE_ACKED;
        const u16 u16Ret = WriteFile(n, kUpdate);
        if (u16Ret != 0) {
            ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        }
        return u16Ret;
    }
    return IVRA_ALM_ERR_NO_ALARM;
}

// Unlike FindRecord and GetInstanceOf, this does not see restored alarms: until a report confirms
// them they count as not active.
u16 CAlarmActiveList::IsActive(const EquipAlarmId &stId) const
{
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (!Restored(pNode->stRecord) && AlarmSameId(AlarmIdOf(pNode->stRecord), stId)) {
            return 1;
        }
    }
    return 0;
}

u16 CAlarmActiveList::FindRecord(const EquipAlarmId &stId, ActiveAlarmRecord *pstOut) const
{
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (AlarmSameId(AlarmIdOf(pNode->stRecord), stId)) {
            if (pstOut != nullptr) {
                *pstOut = pNode->stRecord;
            }
            return 0;
        }
    }
    return IVRA_ALM_ERR_NO_ALARM;
}

// u16N counts from 1 in list order, newest first; 0 never matches, because the counter is raised
// before the comparison. If the matching alarms have sub ids 4 and 2 from the head, u16N = 2 gives
// 2. The output is 0 when there is no such entry.
u16 CAlarmActiveList::GetInstanceOf(u16 u16EquipId, u16 u16AlarmId, u16 u16N, u16 *pu16Out) const
{
    *pu16Out = 0;
    u16 u16Seen = 0;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (pNode->stRecord.u16EquipId == u16EquipId && pNode->stRecord.u16AlarmId == u16AlarmId &&
            ++u16Seen == u16N) {
            *pu16Out = pNode->stRecord.u16SubId;
            return 0;
        }
    }
    return IVRA_ALM_ERR_NO_ORDINAL;
}

// Kind 0 copies the counters of confirmed alarms, kind 1 asks the history; pu32Out needs room for
// ALARM_LEVELS values.
u16 CAlarmActiveList::GetCounts(u8 u8Kind, u32 *pu32Out)
{
    if (u8Kind == 0) {
        for (u32 i = 0; i < ALARM_LEVELS; ++i) {
            pu32Out[i] = m_au16LevelCount[i];
        }
        return 0;
    }
    if (u8Kind != 1) {
        return IVRA_ALM_ERR_UNKNOWN;
    }
    if (m_pHistory == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    const u16 u16Ret = m_pHistory->GetCounts(pu32Out);
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
    }
    return u16Ret;
}

u16 CAlarmActiveList::OnCheckTimer()
{
    // The timer runs once, so it is no longer pending and Reset must not stop it.
    m_bTimer = false;
    // Has to run before the restored alarms are ended. If the history is still full, this confirms
    // a restored history-full alarm, which the next line would otherwise end.
    CheckHistoryFull(-1);
    return EndEquipAlarms(0, 1, 0);
}

/* ---- the history-full watch ---- */

void CAlarmActiveList::CheckHistoryFull(s32 s32Level)
{
    if (m_fRatio == ALARM_FULL_RATIO_OFF || m_pHistory == nullptr) {
        return;
    }
    u32 au32Counters[ALARM_LEVELS] = {0, 0, 0, 0};
    u32 au32Caps[ALARM_LEVELS] = {0, 0, 0, 0};
    (void)m_pHistory->GetCapacities(au32Caps);
    // A level of 0 or more means that one record of that level was just appended and is to be
    // counted; -1 asks for a check of the history as a whole.
    const u16 u16Read = (s32Level >= 0) ? m_pHistory->CountAppend(static_cast<u32>(s32Level), au32Counters)
                                        : m_pHistory->CheckFull(au32Counters);
    // A negative value stands for not full, which is also what a failed read leaves behind.
    s32 s32Value = -1;
    if (u16Read != 0) {
        ACT_LOG(IVRA_LOG_WRN, (s32Level >= 0) ? "%#x" : "%d", u16Read);
    } else {
        s32Value = AlarmHistoryFullValue(au32Counters, au32Caps, m_fRatio);
    }
    const u16 u16Ret = EvaluateHistoryFull((s32Value >= 0) ? static_cast<u32>(s32Value) : 0, s32Value >= 0);
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
    }
}

// Raises, keeps or ends the history-full alarm according to bFull and the configuration. It ends a
// listed one when the history is not full or the alarm is disabled, and does nothing when there is
// none to end.
u16 CAlarmActiveList::EvaluateHistoryFull(u32 u32Value, bool bFull)
{
    bool bFound = false;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (pNode->stRecord.u16AlarmId == ALARM_HISTORY_FULL_ID) {
            bFound = true;
            // The value of the listed alarm replaces the new one, so ProcessRecord sees no change
            // and a full history does not cause a write and a report with each append. If it was
            // raised with 3 and the value is now 4, 3 is passed on.
            u32Value = pNode->stRecord.u32Value;
            break;
        }
    }
    CIvraEquipManager *pEquipMgr = CIvraEquipManager::GetInstance();
    if (pEquipMgr == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    u16 u16Type = 0;
    u16 u16Ret = pEquipMgr->GetEquipTypeId(ALARM_SYSTEM_EQUIP_ID, &u16Type);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 u8Enable = 0;
    u16Ret = pEquipMgr->GetEquipAlarmEnable(ALARM_SYSTEM_EQUIP_ID, ALARM_HISTORY_FULL_ID, &u8Enable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 au8Param[8] = {};
    u16Ret = pEquipMgr->GetTypeAlarmParam(u16Type, ALARM_HISTORY_FULL_ID, au8Param);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // The level comes from the type's parameters, not from the caller, and is masked to the level
    // bits.
    const u8 u8Level = static_cast<u8>(au8Param[6] & ALARM_STATE_LEVEL_MASK);
    if (u8Enable == 1 && bFull) {
        return ReportHistoryFull(u32Value, u8Level, false);
    }
    return bFound ? ReportHistoryFull(u32Value, u8Level, true) : 0;
}

// Takes the same path as a report from equipment, so serial, DST bits, file, history and
// subscribers are handled by ProcessRecord. The clearable flag is not set, so ClearClearable
// passes this alarm by.
u16 CAlarmActiveList::ReportHistoryFull(u32 u32Value, u8 u8Level, bool bEnd)
{
    ActiveAlarmRecord r = {};
    r.u16EquipId = ALARM_SYSTEM_EQUIP_ID;
    r.u16AlarmId = ALARM_HISTORY_FULL_ID;
    r.u32Time = AlarmNow();
    r.u32Value = u32Value;
    r.u8State = static_cast<u8>((u8Level & ALARM_STATE_LEVEL_MASK) | (bEnd ? ALARM_STATE_END : 0));
    return ProcessRecord(&r);
}

// Passes bFull as false, so a listed history-full alarm is ended whatever the fill level. A later
// append or check raises it again if the history is still full.
void CAlarmActiveList::ReEvaluateHistoryFull()
{
    if (m_fRatio == ALARM_FULL_RATIO_OFF) {
        return;
    }
    const u16 u16Ret = EvaluateHistoryFull(0, false);
    if (u16Ret != 0) {
        ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
    }
}

/* ---- messages ---- */

u16 CAlarmActiveList::ProcMsg(const MsgHead *pstMsg)
{
    // The handlers treat bad payloads in two ways: some return an error and send nothing, others
    // answer in an empty or refusing form. An unknown type is an error without an answer.
    if (pstMsg == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_GET_COUNTS:
        return MsgCounts(pstMsg);
    case IVRA_MSG_ALM_GET_ACTIVE:
        return MsgActive(pstMsg);
    case IVRA_MSG_ALM_QUERY:
    case IVRA_MSG_ALM_QUERY2:
        return MsgQuery(pstMsg);
    case IVRA_MSG_ALM_ACKNOWLEDGE:
        return MsgAcknowledge(pstMsg);
    case IVRA_MSG_ALM_REG_REPORT:
        return MsgRegister(pstMsg);
    case IVRA_MSG_ALM_COUNT_CLEARABLE:
        return MsgCountClearable(pstMsg);
    case IVRA_MSG_ALM_DELETE_HISTORY:
        return MsgDeleteHistory(pstMsg);
    case IVRA_MSG_ALM_GET_COUNTS_EX:
        return MsgCountsEx(pstMsg);
    case IVRA_MSG_ALM_ADD_HISTORY:
        return MsgAddHistory(pstMsg);
    case IVRA_MSG_ALM_RESET_FULL:
        return MsgResetFull(pstMsg);
    default:
        return IVRA_ALM_ERR_UNKNOWN;
    }
}

u16 CAlarmActiveList::MsgCounts(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    if (!in.Has(1)) {
        return IVRA_ALM_ERR_NULL;
    }
    const u8 u8Kind = in.U8();
    u32 au32Counts[ALARM_LEVELS] = {0, 0, 0, 0};
    if (u8Kind == 0) {
        (void)GetCounts(0, au32Counts);
    } else if (u8Kind == 1) {
        if (m_pHistory != nullptr && m_pHistory->GetCounts(au32Counts) != 0) {
            ACT_LOG(IVRA_LOG_WRN, "%#x", IVRA_ALM_ERR_READ);
        }
    } else {
        return IVRA_ALM_ERR_UNKNOWN;
    }
    // One byte for the kind and four u16 counters: 1 + 4 * 2 = 9.
    u8 au8[9];
    u8 *p = au8;
    *p++ = u8Kind;
    for (u32 i = 0; i < ALARM_LEVELS; ++i) {
        IVRA_PutU16LE(static_cast<u16>(au32Counts[i]), &p);
    }
    return Answer(pstMsg, au8, sizeof(au8));
}

// Lists confirmed alarms of one equipment, or of all for id 0. Order 0 keeps the list order,
// newest first; order 1 sorts by rising level. A payload that is too short gets the answer with
// count 0.
u16 CAlarmActiveList::MsgActive(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    if (!in.Has(3)) {
        return AnswerU16(pstMsg, 0);
    }
    const u16 u16EquipId = in.U16();
    const u8 u8Order = in.U8();
    std::vector<const Node *> vMatch;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        if (!Restored(pNode->stRecord) && (u16EquipId == 0 || pNode->stRecord.u16EquipId == u16EquipId)) {
            vMatch.push_back(pNode);
        }
    }
    if (u8Order == 1) {
        // One pass per level keeps the list order within each level: levels 2, 0, 2 from the head
        // become 0, 2, 2 with the newer of the two level 2 alarms still first.
        std::vector<const Node *> vByLevel;
        for (u8 u8Level = 0; u8Level < ALARM_LEVELS; ++u8Level) {
            for (const Node *pNode : vMatch) {
                if (LevelOf(pNode->stRecord) == u8Level) {
                    vByLevel.push_back(pNode);
                }
            }
        }
        vMatch.swap(vByLevel);
    }
    /* one answer holds at most as many records as its u16 length allows */
    const u16 u16N = static_cast<u16>((vMatch.size() > ALARM_MAX_ACTIVE_ANSWER) ? ALARM_MAX_ACTIVE_ANSWER : vMatch.size());
    std::vector<u8> vOut(2u + ALARM_ACTIVE_WIRE_RECORD_LEN * u16N, 0);
    u8 *p = vOut.data();
    IVRA_PutU16LE(u16N, &p);
    // Any other order value gets the count with the record area left at zero.
    if (u8Order <= 1) {
        for (u16 i = 0; i < u16N; ++i) {
            AlarmPackActiveWire(vMatch[i]->stRecord, p + ALARM_ACTIVE_WIRE_RECORD_LEN * i);
        }
    }
    return Answer(pstMsg, vOut.data(), static_cast<u16>(vOut.size()));
}

u16 CAlarmActiveList::MsgAcknowledge(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    u16 u16N = in.Has(2) ? in.U16() : 0;
    // The length is tested for all serials at once, before the loop reads them without further
    // tests: a count of 3 needs 12 more bytes.
    if (u16N > ALARM_MAX_SERIAL_COUNT || !in.Has(4u * u16N)) {
        u16N = 0;   /* inconsistent: the empty form, nothing acknowledged */
    }
    std::vector<u8> vOut(6u + 6u * u16N, 0);
    // The results start behind the 6-byte head, which is filled last because its counts are known
    // only after the loop. Three serials with one unknown give the head 0, 2, 1; if none succeeds,
    // the first field is 1.
    u8 *p = vOut.data() + 6;
    u16 u16Ok = 0;
    for (u16 i = 0; i < u16N; ++i) {
        const u32 u32Serial = in.U32();
        const bool bOk = Acknowledge(u32Serial) == 0;
        u16Ok = static_cast<u16>(u16Ok + (bOk ? 1 : 0));
        IVRA_PutU32LE(u32Serial, &p);
        IVRA_PutU16LE(bOk ? 0 : 1, &p);
    }
    u8 *q = vOut.data();
    IVRA_PutU16LE((u16Ok == 0) ? 1 : 0, &q);
    IVRA_PutU16LE(u16Ok, &q);
    IVRA_PutU16LE(static_cast<u16>(u16N - u16Ok), &q);
    return Answer(pstMsg, vOut.data(), static_cast<u16>(vOut.size()));
}

u16 CAlarmActiveList::MsgRegister(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    const bool bSendCurrent = in.Has(2) && in.U16() != 0;
    u32 u32Slot = 0;
    while (u32Slot < ALARM_SUBSCRIBERS_MAX && m_au16Subscribers[u32Slot] != 0) {
        ++u32Slot;
    }
    // Module 0 is refused because 0 marks a free entry; storing it would leave the entry looking
    // unused.
    const bool bRegistered = u32Slot < ALARM_SUBSCRIBERS_MAX && pstMsg->u16SrcModule != 0;
    if (bRegistered) {
        m_au16Subscribers[u32Slot] = pstMsg->u16SrcModule;
    }
    // The answer goes out before the current alarms, which follow as ordinary reports to this
    // module alone.
    const u16 u16Ret = AnswerU16(pstMsg, bRegistered ? 0 : 1);
    if (bRegistered && bSendCurrent) {
        std::vector<const Node *> vNodes;
        for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
            if (!Restored(pNode->stRecord)) {
                vNodes.push_back(pNode);
            }
        }
        // The list has the newest alarm first, so walking it backwards sends them in the order in
        // which they began.
        for (auto it = vNodes.rbegin(); it != vNodes.rend(); ++it) {
            ActiveAlarmRecord r = (*it)->stRecord;
            r.u8State = static_cast<u8>(r.u8State & ~ALARM_STATE_END);
            SendReport(pstMsg->u16SrcModule, r, r.u32Time);
        }
    }
    return u16Ret;
}

u16 CAlarmActiveList::MsgCountClearable(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    // Option 1 counts all confirmed clearable alarms, option 2 only the acknowledged ones. Any
    // other value, or an empty payload, gives 0.
    const u8 u8Option = in.Has(1) ? in.U8() : 0;
    u16 u16Count = 0;
    for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
        const u8 s = pNode->stRecord.u8State;
        if ((s & ALARM_STATE_RESTORED) != 0 || (s & ALARM_STATE_CLEARABLE) == 0) {
            continue;
        }
        if (u8Option == 1 || (u8Option == 2 && (s & ALARM_STATE_ACKED) != 0)) {
            ++u16Count;
        }
    }
    return AnswerU16(pstMsg, u16Count);
}

// Option 0 removes the active alarms, 1 the history, 2 both; other values change nothing. Unlike
// the other user requests here, the factory-test sender is accepted as well.
u16 CAlarmActiveList::MsgDeleteHistory(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    if (!AlarmUserSender(pstMsg->u16SrcModule, true) || !in.Has(1)) {
        return AnswerU16(pstMsg, 1);
    }
    const u8 u8Option = in.U8();
    int iLast = 0;
    struct stat st = {};
    if (u8Option == 0 || u8Option == 2) {
        if (BRD_Stat(ALARM_ACTIVE_FILE, &st) == 0) {
            iLast = IVRA_RemoveFile(ALARM_ACTIVE_FILE);
        }
    }
    if (u8Option == 1 || u8Option == 2) {
        iLast = (m_pHistory != nullptr) ? m_pHistory->DeleteAll() : 1;
        // Runs before the list is freed, because it can only end a history-full alarm that is
        // still listed. That end is itself appended to the history just emptied.
        ReEvaluateHistoryFull();
    }
    if (u8Option == 0 || u8Option == 2) {
        // Freed without end records or reports. The serial counter goes on, and the next WriteFile
        // puts it in the header of the new file.
        FreeAll();
    }
    return AnswerU16(pstMsg, (iLast != 0) ? 1 : 0);
}

u16 CAlarmActiveList::MsgCountsEx(const MsgHead *pstMsg)
{
    Payload in = PayloadOf(pstMsg);
    if (!in.Has(3)) {
        return IVRA_ALM_ERR_NULL;
    }
    const u16 u16EquipId = in.U16();
    const u8 u8Kind = in.U8();
    u32 au32Counts[ALARM_LEVELS] = {0, 0, 0, 0};
    if (u8Kind == 0) {
        // The stored counters are not split by equipment, so the list is walked. Id 0 is no
        // wildcard in this count: ids must be equal.
        for (const Node *pNode = m_pHead; pNode != nullptr; pNode = pNode->pNext) {
            if (!Restored(pNode->stRecord) && pNode->stRecord.u16EquipId == u16EquipId) {
                ++au32Counts[LevelOf(pNode->stRecord)];
            }
        }
    } else if (u8Kind == 1) {
        // The time range follows only for the history, so its 8 bytes are tested separately from
        // the 3 common ones.
        if (!in.Has(8)) {
            return IVRA_ALM_ERR_NULL;
        }
        if (m_pHistory == nullptr) {
            return IVRA_ALM_ERR_MISSING;
        }
        const u32 u32From = in.U32();
        const u32 u32To = in.U32();
        const u16 u16Ret = m_pHistory->CountInRange(u16EquipId, u32From, u32To, au32Counts);
        if (u16Ret != 0) {
            ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
        }
    } else {
        return IVRA_ALM_ERR_UNKNOWN;
    }
    u8 au8[11];
    u8 *p = au8;
    IVRA_PutU16LE(u16EquipId, &p);
    *p++ = u8Kind;
    for (u32 i = 0; i < ALARM_LEVELS; ++i) {
        IVRA_PutU16LE(static_cast<u16>(au32Counts[i]), &p);
    }
    return Answer(pstMsg, au8, sizeof(au8));
}

// Both query types fill the same structure; the shorter one has no upper time limit. A malformed
// request, a failed query and an empty result all give the same 3 zero bytes.
u16 CAlarmActiveList::MsgQuery(const MsgHead *pstMsg)
{
    if (m_pHistory == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    Payload in = PayloadOf(pstMsg);
    HistoryQuery q = {};
    bool bValid = false;
    // 4 + 4 + 2 + 1 = 11 bytes are always there; modes above 3 add an equipment id of two more
    // bytes, which has its own length test.
    if (pstMsg->u16MsgType == IVRA_MSG_ALM_QUERY && in.Has(11)) {
        q.u32From = in.U32();
        q.u32To = 0xFFFFFFFFu;
        q.u32Cursor = in.U32();
        q.u16Count = in.U16();
        q.u8Mode = in.U8();
        bValid = q.u8Mode <= 3 || in.Has(2);
        if (q.u8Mode > 3 && bValid) {
            q.u16EquipId = in.U16();
        }
    } else if (pstMsg->u16MsgType == IVRA_MSG_ALM_QUERY2 && in.Has(17)) {
        q.u16EquipId = in.U16();
        q.u32From = in.U32();
        q.u32To = in.U32();
        q.u32Cursor = in.U32();
        q.u16Count = in.U16();
        q.u8Mode = in.U8();
        bValid = true;
    }
    // The limit must be applied before the buffer is sized, since the requested count decides both
    // the allocation and how many records the query is asked for.
    if (q.u16Count > ALARM_MAX_QUERY_COUNT) {
        q.u16Count = ALARM_MAX_QUERY_COUNT;
    }
    std::vector<u8> vOut(7u + ALARM_WIRE_RECORD_LEN * q.u16Count, 0);
    HistoryQueryResult stResult = {0, 0, 0};
    if (bValid) {
        const u16 u16Ret = m_pHistory->Query(q, pstMsg->u16MsgType, vOut.data() + 7, &stResult);
        if (u16Ret != 0) {
            ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
            // Drops whatever a failed query may have left in the result, so that no partial
            // records are sent.
            stResult = HistoryQueryResult{0, 0, 0};
        }
    }
    if (stResult.u16Count == 0) {
        const u8 au8Empty[3] = {0, 0, 0};
        return Answer(pstMsg, au8Empty, sizeof(au8Empty));
    }
    u8 *p = vOut.data();
    *p++ = static_cast<u8>(stResult.u16More);
    IVRA_PutU16LE(stResult.u16Count, &p);
    IVRA_PutU32LE(stResult.u32Next, &p);
    // The buffer is sized for the requested count but only the part in use is sent: 20 requested
    // and 3 found gives 7 bytes of head and 3 records.
    return Answer(pstMsg, vOut.data(), static_cast<u16>(7u + ALARM_WIRE_RECORD_LEN * stResult.u16Count));
}

u16 CAlarmActiveList::MsgAddHistory(const MsgHead *pstMsg)
{
    if (m_pHistory == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    Payload in = PayloadOf(pstMsg);
    u16 u16N = in.Has(2) ? in.U16() : 0;
    // Whole records that remain after the count field. A request that claims 5 but holds 3 is
    // inconsistent and imports none, rather than the 3 that are there.
    const u16 u16Held = static_cast<u16>(in.u16Left / ALARM_WIRE_RECORD_LEN);
    const bool bConsistent = u16N <= u16Held;
    const bool bAllowed = AlarmUserSender(pstMsg->u16SrcModule, false);
    if (!bConsistent) {
        u16N = 0;
    }
    if (u16N > ALARM_MAX_IMPORT_COUNT) {
        u16N = ALARM_MAX_IMPORT_COUNT;
    }
    std::vector<u8> vOut(2u + 6u * u16N, 0);
    u8 *p = vOut.data();
    IVRA_PutU16LE(u16N, &p);
    for (u16 i = 0; i < u16N; ++i) {
        HistoryAlarmRecord h = {};
        AlarmUnpackWireToHistory(in.p + ALARM_WIRE_RECORD_LEN * i, &h);
        // Preset to failure, so a sender without permission gets its serials back, each with
        // result 1, and the history stays untouched.
        u16 u16Result = 1;
        if (bAllowed) {
            const u16 u16Ret = m_pHistory->Append(h);
            if (u16Ret != 0) {
                ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
            }
            u16Result = (u16Ret == 0) ? 0 : 1;
            // Checked per record with that record's own level, since CountAppend counts one append
            // at a time.
            CheckHistoryFull(h.u8Flags & ALARM_HIST_LEVEL_MASK);
        }
        IVRA_PutU32LE(h.u32Serial, &p);
        IVRA_PutU16LE(u16Result, &p);
    }
    return Answer(pstMsg, vOut.data(), static_cast<u16>(vOut.size()));
}

u16 CAlarmActiveList::MsgResetFull(const MsgHead *pstMsg)
{
    if (m_pHistory == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    if (!AlarmUserSender(pstMsg->u16SrcModule, false)) {
        return AnswerU16(pstMsg, 1);
    }
    u16 u16Answer = 0;
    // With the watch switched off there is nothing to reset, and the answer is 0. Otherwise the
    // listed alarm is ended even if resetting the stored record failed; the answer then tells of
    // the failure.
    if (m_fRatio != ALARM_FULL_RATIO_OFF) {
        const u16 u16Ret = m_pHistory->ResetFullRecord();
        if (u16Ret != 0) {
            ACT_LOG(IVRA_LOG_WRN, "%#x", u16Ret);
            u16Answer = 1;
        }
        ReEvaluateHistoryFull();
    }
    return AnswerU16(pstMsg, u16Answer);
}
