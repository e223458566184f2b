/*
 * Module 3 by message: value, count and record requests, value reset,
 * deletion of the stored statistics and subscription; the reports to the
 * subscribers at every period close and after every change of the values
 * collected.
 *
 * A request shorter than its layout gets its empty answer and changes
 * nothing; counts are cut so that every answer fits a u16 payload length.
 */
#include <cstring>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "perf_backup.h"
#include "perf_internal.h"
#include "perf_ring_file.h"

namespace {

#define PERF_LOG(level, ...) IVRA_LOG(IVRA_MODULE_PERFORMANCE, (level), __VA_ARGS__)

// Each limit is the largest n whose payload still fits a u16 length. Here 12 + 10 * 6552 = 65532;
// one item more gives 65542, which the cast to u16 would turn into 6 while the items were still
// written at full length.
constexpr u32 kMaxRecordItems = 6552;     /* 12 + 10 n */
constexpr u32 kMaxHistoryItems = 4680;    /* 8 + 14 n */
constexpr u32 kMaxResetIds = 16382;       /* 4 + 4 n */
constexpr u32 kMaxChangeList = 10922;     /* 2 + 6 n */
constexpr u32 kMaxReportNodes = 5957;     /* 6 + 11 n */
constexpr u32 kRecordHead = 12;
constexpr u32 kHistoryHead = 8;

/* A request's fixed fields: the payload copied into a zeroed buffer of the
 * layout's size, so that a short request reads zeros and never past its end. */
struct Request {
    // Must hold the largest layout passed to Take, at present the 19 bytes of a record request.
    // Take does not check the layout against this size.
    u8 au8Bytes[32];
    bool bShort;
    const u8 *Cursor() const { return au8Bytes; }
};

// Copies the smaller of payload and layout, so surplus bytes are ignored and absent ones stay
// zero. A handler that sees bShort skips the work but still echoes the fields, which may then be
// partly zero.
Request Take(const MsgHead *pstMsg, u32 u32Layout)
{
    Request stReq{};
    const u32 u32Have = (pstMsg->u16PayloadLen < u32Layout) ? pstMsg->u16PayloadLen : u32Layout;
    memcpy(stReq.au8Bytes, IVRA_MsgPayload(pstMsg), u32Have);
    stReq.bShort = pstMsg->u16PayloadLen < u32Layout;
    return stReq;
}

// Reads 2 + 2 + 1 + 4 + 4 + 4 + 2 = 19 bytes whatever layout was taken. A request taken with 13
// bytes therefore gets its position and maximum count from the zeroed rest of the buffer.
PerfRecordQuery QueryOf(const Request &stReq)
{
    PerfRecordQuery stQuery{};
    const u8 *p = stReq.Cursor();
    IVRA_GetU16LE(&p, &stQuery.u16EquipId);
    IVRA_GetU16LE(&p, &stQuery.u16PerfId);
    stQuery.u8Period = *p++;
    IVRA_GetU32LE(&p, &stQuery.u32From);
    IVRA_GetU32LE(&p, &stQuery.u32To);
    IVRA_GetU32LE(&p, &stQuery.u32Position);
    IVRA_GetU16LE(&p, &stQuery.u16MaxCount);
    return stQuery;
}

void LogReaderError(u32 u32Kind, u16 u16Ret)
{
    // A ring file that does not open is only a warning, because a ring is created by its first
    // stored record and may not exist yet. Other codes mean a bad request or a file that could not
    // be read.
    PERF_LOG((u16Ret == IVRA_PERF_ERR_OPEN) ? IVRA_LOG_WRN : IVRA_LOG_ERR, "%d:%#x", u32Kind, u16Ret);
}

// Takes over the message whatever the outcome: a failed post frees it here, so the caller must not
// use or free it afterwards. The trace has to come before the post, while the message still
// belongs to this side.
u16 Post(u16 u16Dst, MsgHead *pstMsg)
{
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

// The ten ring files and the backup. The ring paths repeat those of kRingFiles in
// perf_ring_file.cpp, so a ring added there has to be added here as well or it would survive a
// deletion.
const char *const kDeletedFiles[] = {
    "/mnt/log/perfmg_1_minute.ivra", "/mnt/log/perfmg_minute.ivra", "/mnt/log/perfmg_15_minute.ivra",
    "/mnt/log/perfmg_30_minute.ivra", "/mnt/log/perfmg_hour.ivra", "/mnt/log/perfmg_day.ivra",
    "/mnt/log/perfmg_week.ivra", "/mnt/log/perfmg_month.ivra", "/mnt/log/perfmg_year.ivra",
    IVRA_PERF_BACKUP_PATH, "/mnt/log/perfmg_uncertain.ivra",
};

}  // namespace

u16 CPerformanceMgr::OnMessages()
{
    if (m_u8Initialised == 0) {
        return IVRA_PERF_ERR_NOT_INIT;
    }
    MsgHead *pstMsg = nullptr;
    // Drains the queue until a receive fails. The handlers only borrow the request, which is freed
    // here after each of them, so none may keep a pointer into its payload. A handler's error is
    // logged and the next message is still served.
    while (IVRA_MsgRecv(IVRA_MODULE_PERFORMANCE, &pstMsg, 1) == 0) {
        u16 u16Ret = HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        if (u16Ret != 0) {
            PERF_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        }
    }
    return 0;
}

u16 CPerformanceMgr::HandleMessage(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return IVRA_PERF_ERR_ARG;
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PERF_GET:           return HandleGet(pstMsg);
    case IVRA_MSG_PERF_QUERY_RANGE:   return HandleQueryRange(pstMsg);
    case IVRA_MSG_PERF_GET_RECENT:    return HandleRecords(pstMsg, false);
    case IVRA_MSG_PERF_GET_RECORDS:   return HandleRecords(pstMsg, true);
    case IVRA_MSG_PERF_SUBSCRIBE:     return HandleSubscribe(pstMsg);
    case IVRA_MSG_PERF_RESET_VALUES:  return HandleReset(pstMsg);
    case IVRA_MSG_PERF_DELETE_FILES:  return HandleDeleteFiles(pstMsg);
    case IVRA_MSG_PERF_GET_HISTORY:   return HandleHistory(pstMsg);
    default:                          return IVRA_PERF_ERR_UNKNOWN;
    }
}

// Copies a finished payload into a message that carries the request's type and sequence, which
// lets the requester match the two. The length is narrowed to u16, so this suits the small fixed
// answers; the long ones are built directly in their message.
u16 CPerformanceMgr::Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstReq->u16MsgType, pstReq->u16Sequence,
                                    static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    if (u32Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u32Len);
    }
    return Post(pstReq->u16SrcModule, pstMsg);
}

// The latest period start a stored record may have to be reported. While a period is still running
// its start is held back: with a running start of 7200 the bound is 7199. Without an entry there
// is no limit, and a start of 0 gives 0 instead of wrapping round to the maximum.
u32 CPerformanceMgr::BoundOf(u16 u16EquipId, u16 u16PerfId, u8 u8Period) const
{
    const PerfValueEntry *pstEntry = FindEntry(u16EquipId, u16PerfId, u8Period);
    if (pstEntry == nullptr) {
        return 0xFFFFFFFFu;
    }
    return (pstEntry->u32PeriodStart == 0) ? 0 : pstEntry->u32PeriodStart - 1;
}

u16 CPerformanceMgr::HandleGet(const MsgHead *pstMsg)
{
    const Request stReq = Take(pstMsg, 5);
    const u8 *p = stReq.Cursor();
    PerfValueKey stKey{};
    IVRA_GetU16LE(&p, &stKey.u16EquipId);
    IVRA_GetU16LE(&p, &stKey.u16PerfId);
    stKey.u8Period = *p;
    u32 u32Value = 0;
    u32 u32Start = 0;
    // A short request and an unknown value get the same two bytes, a little-endian 1. The full
    // answer opens with 0 in that place, so the requester can tell them apart by the first u16.
    if (stReq.bShort || GetValue(&stKey, &u32Value, &u32Start) != 0) {
        const u8 au8NotFound[2] = {1, 0};
        return Answer(pstMsg, au8NotFound, sizeof(au8NotFound));
    }
    // 2 + 2 + 2 + 1 + 4 + 2 + 4 = 17 bytes; the array has to grow with any field added below.
    u8 au8Out[17];
    u8 *q = au8Out;
    IVRA_PutU16LE(0, &q);
    IVRA_PutU16LE(stKey.u16EquipId, &q);
    IVRA_PutU16LE(stKey.u16PerfId, &q);
    *q++ = stKey.u8Period;
    IVRA_PutU32LE(u32Start, &q);
    IVRA_PutU16LE(4, &q);
    IVRA_PutU32LE(u32Value, &q);
    return Answer(pstMsg, au8Out, sizeof(au8Out));
}

u16 CPerformanceMgr::HandleQueryRange(const MsgHead *pstMsg)
{
    const Request stReq = Take(pstMsg, 13);
    PerfRecordQuery stQuery = QueryOf(stReq);
    stQuery.u32Position = 0;
    stQuery.u16MaxCount = 0;
    u32 u32Number = 0;
    if (!stReq.bShort) {
        const u32 u32Bound = BoundOf(stQuery.u16EquipId, stQuery.u16PerfId, stQuery.u8Period);
        // A range that begins in the running period or later cannot match, so the file is not
        // opened and the answer stays at 0. Otherwise the upper end is lowered to the bound.
        if (stQuery.u32From <= u32Bound) {
            stQuery.u32To = (stQuery.u32To < u32Bound) ? stQuery.u32To : u32Bound;
            u16 u16Ret = PerfRingCount(m_au32RecordCap, stQuery, &u32Number);
            // The requester gets a count of 0 for a reader error too; the difference shows only in
            // the log.
            if (u16Ret != 0) {
                u32Number = 0;
                LogReaderError(2, u16Ret);
            }
        }
    }
    u8 au8Out[9];
    u8 *q = au8Out;
    IVRA_PutU16LE(stQuery.u16EquipId, &q);
    IVRA_PutU16LE(stQuery.u16PerfId, &q);
    *q++ = stQuery.u8Period;
    IVRA_PutU32LE(u32Number, &q);
    return Answer(pstMsg, au8Out, sizeof(au8Out));
}

// Serves both record requests, which differ only in the reader called and therefore in the meaning
// of the position: a ring index for the newest-first reader, an ordinal from 1 for the
// oldest-first one. Without records to give, the shorter answer at the end is sent.
u16 CPerformanceMgr::HandleRecords(const MsgHead *pstMsg, bool bOldestFirst)
{
    const Request stReq = Take(pstMsg, 19);
    PerfRecordQuery stQuery = QueryOf(stReq);
    if (stQuery.u16MaxCount > kMaxRecordItems) {
        stQuery.u16MaxCount = kMaxRecordItems;
    }
    const u32 u32Bound = BoundOf(stQuery.u16EquipId, stQuery.u16PerfId, stQuery.u8Period);
    if (!stReq.bShort && stQuery.u32From <= u32Bound) {
        stQuery.u32To = (stQuery.u32To < u32Bound) ? stQuery.u32To : u32Bound;
        // The message is allocated for the full number asked for, so that the reader can write its
        // items straight behind the head without a second copy.
        MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                           static_cast<u16>(kRecordHead + PERF_ITEM_LEN * stQuery.u16MaxCount));
        if (pstAnswer == nullptr) {
            return IVRA_PERF_ERR_NO_MEMORY;
        }
        u8 *pu8Payload = IVRA_MsgPayload(pstAnswer);
        PerfQueryResult stResult{0, 0, 0};
        u16 u16Ret = bOldestFirst ? PerfRingOldest(m_au32RecordCap, stQuery, pu8Payload + kRecordHead, &stResult)
                                  : PerfRingRecent(m_au32RecordCap, stQuery, pu8Payload + kRecordHead, &stResult);
        if (u16Ret != 0) {
            LogReaderError(bOldestFirst ? 10 : 3, u16Ret);
            // The reader may have written some items before it failed; clearing the result
            // discards them and leads to the empty answer.
            stResult = PerfQueryResult{0, 0, 0};
        }
        if (stResult.u16Count != 0) {
            u8 *q = pu8Payload;
            *q++ = stResult.u8More;
            IVRA_PutU16LE(stQuery.u16EquipId, &q);
            IVRA_PutU16LE(stQuery.u16PerfId, &q);
            *q++ = stQuery.u8Period;
            IVRA_PutU16LE(stResult.u16Count, &q);
            IVRA_PutU32LE(stResult.u32NextPosition, &q);
            // Cuts the payload to the items found. With 100 asked for and 3 found, 1012 bytes were
            // allocated and 42 are sent.
            pstAnswer->u16PayloadLen = static_cast<u16>(kRecordHead + PERF_ITEM_LEN * stResult.u16Count);
            return Post(pstMsg->u16SrcModule, pstAnswer);
        }
        IVRA_MsgFree(pstAnswer);
    }
    MsgHead *pstNone = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstMsg->u16MsgType, pstMsg->u16Sequence, 8);
    if (pstNone == nullptr) {
        return IVRA_PERF_ERR_NODE_MEMORY;
    }
    u8 *q = IVRA_MsgPayload(pstNone);
    *q++ = 0;
    IVRA_PutU16LE(stQuery.u16EquipId, &q);
    IVRA_PutU16LE(stQuery.u16PerfId, &q);
    *q = stQuery.u8Period;
    u16 u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstNone, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstNone);
    }
    return u16Ret;
}

u16 CPerformanceMgr::HandleSubscribe(const MsgHead *pstMsg)
{
    u16 u16Result = 1;
    // A slot of 0 is free and the first free one is taken. With no free slot the result stays 1
    // and the table is unchanged.
    for (u16 &u16Slot : m_au16Subscribers) {
        if (u16Slot == 0) {
            u16Slot = pstMsg->u16SrcModule;
            u16Result = 0;
            break;
        }
    }
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstMsg->u16MsgType, pstMsg->u16Sequence, 2);
    if (pstAnswer == nullptr) {
        return IVRA_PERF_ERR_NODE_MEMORY;
    }
    u8 *q = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Result, &q);
    return Post(pstMsg->u16SrcModule, pstAnswer);
}

u16 CPerformanceMgr::HandleReset(const MsgHead *pstMsg)
{
    // The time is taken before any work, so the backup saved at the end carries the arrival of the
    // request.
    SysTime stArrival{};
    (void)IVRA_GetLocalTime(&stArrival);
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    if (u32Len >= 2) {
        const u8 *p = pu8Payload;
        IVRA_GetU16LE(&p, &u16EquipId);
    }
    if (u32Len >= 4) {
        const u8 *p = pu8Payload + 2;
        IVRA_GetU16LE(&p, &u16Count);
    }
    // The length must cover the head and every id announced: a count of 3 needs 4 + 2 * 3 = 10
    // bytes. If it does not, no id is handled, not even those that did arrive.
    if (u32Len < 4 || u32Len < 4u + 2u * u16Count) {
        u16Count = 0;   /* a short request changes nothing */
    } else if (u16Count > kMaxResetIds) {
        // Each 2-byte id in the request needs 4 bytes in the answer, so a valid request can ask
        // for more than can be answered. With 20000 ids the first 16382 are reset and listed and
        // the rest are left alone.
        u16Count = kMaxResetIds;
    }
    // Allocated before the table is touched, so that running out of memory leaves the values as
    // they were.
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(4 + 4 * u16Count));
    if (pstAnswer == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    u8 *q = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16EquipId, &q);
    IVRA_PutU16LE(u16Count, &q);
    const u8 *p = pu8Payload + 4;
    for (u16 k = 0; k < u16Count; ++k) {
        u16 u16PerfId = 0;
        IVRA_GetU16LE(&p, &u16PerfId);
        bool bFound = false;
        // There is no early exit: the same pair of ids can be in the table once per period, and
        // each of these entries is set to 0. Its period start stays, so the running period goes on
        // from 0.
        for (u32 i = 0; i < m_u32Capacity; ++i) {
            PerfValueEntry &stEntry = m_pstTable[i];
            if ((stEntry.u8Flags & IVRA_PERF_FLAG_IN_USE) && stEntry.u16EquipId == u16EquipId &&
                stEntry.u16PerfId == u16PerfId) {
                stEntry.u32Value = 0;
                bFound = true;
            }
        }
        IVRA_PutU16LE(u16PerfId, &q);
        IVRA_PutU16LE(bFound ? 0 : 1, &q);
    }
    // Written at once, so that a restart does not bring back the values from before the reset.
    if (u16Count != 0) {
        (void)SaveBackup(stArrival);
    }
    return Post(pstMsg->u16SrcModule, pstAnswer);
}

u16 CPerformanceMgr::HandleDeleteFiles(const MsgHead *pstMsg)
{
    u16 u16Result = 0;
    for (const char *pszPath : kDeletedFiles) {
        // The open serves only as a test for existence, and the handle is closed again before the
        // unlink. A failed unlink sets the result to 1 but the remaining files are still tried,
        // and the table is dropped in either case.
        FILE *pFile = BRD_FOpen(pszPath, "r+b");
        if (pFile == nullptr) {
            continue;   /* absent */
        }
        fclose(pFile);
        if (BRD_Unlink(pszPath) != 0) {
            u16Result = 1;
        }
    }
    DropTable();
    u8 au8Out[2];
    u8 *q = au8Out;
    IVRA_PutU16LE(u16Result, &q);
    return Answer(pstMsg, au8Out, sizeof(au8Out));
}

// Reads the records of all values in one ring. The request names no value, so there is no running
// entry to take a bound from and the range is used as given.
u16 CPerformanceMgr::HandleHistory(const MsgHead *pstMsg)
{
    const Request stReq = Take(pstMsg, 15);
    const u8 *p = stReq.Cursor();
    PerfRecordQuery stQuery{};
    stQuery.u8Period = *p++;
    IVRA_GetU32LE(&p, &stQuery.u32From);
    IVRA_GetU32LE(&p, &stQuery.u32To);
    IVRA_GetU32LE(&p, &stQuery.u32Position);
    IVRA_GetU16LE(&p, &stQuery.u16MaxCount);
    if (stReq.bShort) {
        stQuery.u16MaxCount = 0;
    } else if (stQuery.u16MaxCount > kMaxHistoryItems) {
        stQuery.u16MaxCount = kMaxHistoryItems;
    }
    // Unlike HandleRecords, the payload keeps the length for the number asked for; the count in
    // the head says how many items are filled.
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(kHistoryHead + PERF_HISTORY_ITEM_LEN * stQuery.u16MaxCount));
    if (pstAnswer == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    u8 *pu8Payload = IVRA_MsgPayload(pstAnswer);
    PerfQueryResult stResult{0, 0, 0};
    if (!stReq.bShort) {
        u16 u16Ret = PerfRingHistory(m_au32RecordCap, stQuery, pu8Payload + kHistoryHead, &stResult);
        if (u16Ret != 0) {
            LogReaderError(11, u16Ret);
            stResult = PerfQueryResult{0, 0, 0};
            // Wipes items written before the failure, because the message is sent at its full
            // length.
            memset(pu8Payload + kHistoryHead, 0, PERF_HISTORY_ITEM_LEN * stQuery.u16MaxCount);
        }
    }
    u8 *q = pu8Payload;
    *q++ = stResult.u8More;
    *q++ = stQuery.u8Period;
    IVRA_PutU16LE(stResult.u16Count, &q);
    IVRA_PutU32LE(stResult.u32NextPosition, &q);
    return Post(pstMsg->u16SrcModule, pstAnswer);
}

// Builds a separate message for each subscriber, since a posted one is given away. A failed
// allocation or post ends the loop and its code is returned; reports already posted stay posted.
// Nodes beyond the limit are left out.
u16 CPerformanceMgr::SendReport(const PerfReportNode *pstNodes, u32 u32Count, u32 u32Time)
{
    if (u32Count > kMaxReportNodes) {
        u32Count = kMaxReportNodes;
    }
    for (u16 u16Dst : m_au16Subscribers) {
        if (u16Dst == 0) {
            continue;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_REPORT, m_u16Sequence++,
                                        static_cast<u16>(6 + 11 * u32Count));
        if (pstMsg == nullptr) {
            return IVRA_PERF_ERR_REPORT;
        }
        u8 *q = IVRA_MsgPayload(pstMsg);
        IVRA_PutU32LE(u32Time, &q);
        IVRA_PutU16LE(static_cast<u16>(u32Count), &q);
        for (u32 i = 0; i < u32Count; ++i) {
            IVRA_PutU16LE(pstNodes[i].u16EquipId, &q);
            IVRA_PutU16LE(pstNodes[i].u16PerfId, &q);
            *q++ = pstNodes[i].u8Period;
            IVRA_PutU16LE(4, &q);
            IVRA_PutU32LE(pstNodes[i].u32Value, &q);
        }
        u16 u16Ret = Post(u16Dst, pstMsg);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

// Sends the accepted entries of three parallel arrays, indexed alike. The length and the leading
// count come from u16Accepted before any entry is looked at, so that number must equal the nonzero
// flags in pu8Accepted. Of 5 keys with 2 accepted, 2 + 6 * 2 = 14 bytes go out.
u16 CPerformanceMgr::SendChangeList(u16 u16Type, const PerfValueKey *pstKeys, const u8 *pu8Bytes,
                                    const u8 *pu8Accepted, u16 u16Count, u16 u16Accepted)
{
    if (u16Accepted == 0) {
        return 0;
    }
    const u16 u16Listed = (u16Accepted > kMaxChangeList) ? static_cast<u16>(kMaxChangeList) : u16Accepted;
    for (u16 u16Dst : m_au16Subscribers) {
        if (u16Dst == 0) {
            continue;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PERFORMANCE, u16Type, m_u16Sequence++,
                                        static_cast<u16>(2 + 6 * u16Listed));
        if (pstMsg == nullptr) {
            return IVRA_PERF_ERR_NO_MEMORY;
        }
        u8 *q = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Listed, &q);
        u16 u16Put = 0;
        // Stopping at u16Listed keeps the writes inside the payload when the list was cut to its
        // limit.
        for (u16 i = 0; i < u16Count && u16Put < u16Listed; ++i) {
            if (pu8Accepted[i] == 0) {
                continue;
            }
            IVRA_PutU16LE(pstKeys[i].u16EquipId, &q);
            IVRA_PutU16LE(pstKeys[i].u16PerfId, &q);
            *q++ = pstKeys[i].u8Period;
            *q++ = pu8Bytes[i];
            ++u16Put;
        }
        u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
        if (u16Ret != 0) {
            IVRA_MsgFree(pstMsg);
            return u16Ret;
        }
    }
    return 0;
}
