/* The alarm value log's table, subscriptions, hand-overs and ring file. */
#include "pdu_lui_alarm_log.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_frame.h"
#include "lui_public.h"

namespace {

/* Its lines are filed under the LCD module with the log's own source name. */
#define ALARM_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_LUI, (level), "pdu_lui_alarm_log", __LINE__, __VA_ARGS__)

/* One alarm and the value logged when it starts; only the ids are matched, the types document. */
struct AlarmToValueRow {
    u16 u16LogIndex;
    u16 u16AlarmType;
    u16 u16AlarmEquip;
    u16 u16AlarmId;
    u16 u16ValueType;
    u16 u16ValueEquip;
    u16 u16SigId;
    u32 u32DataType;
    u8 au8Value[4];   /* the latest value reported, 0 at start */
    // The shortest reported value that OnValueReport accepts for the row; a shorter one leaves
    // au8Value as it was.
    u16 u16ValueLen;
};

// Gives each row data type 8, a zero start value and a length of 4, so a row that needs another
// type or length can't use this macro as it stands.
#define ROW(idx, at, ae, aid, vt, ve, sid) {idx, at, ae, aid, vt, ve, sid, 8, {0, 0, 0, 0}, 4}
// Not const, because OnValueReport keeps the latest values in the rows. OnAlarmReport stops at its
// first match, so a pair of alarm equipment and alarm id must appear once only. One signal may
// serve several rows: 0x1101 of equipment 1 feeds five of them.
AlarmToValueRow g_astRows[LUI_ALARM_LOG_ROWS] = {
    ROW(0x01, 0x8001, 1, 0x27A8, 0x8001, 1, 0x1101),
    ROW(0x02, 0x8001, 1, 0x2774, 0x8001, 1, 0x1101),
    ROW(0x03, 0x8001, 1, 0x2278, 0x8001, 1, 0x1101),
    ROW(0x11, 0x8001, 1, 0x0610, 0x8001, 1, 0x1103),
    ROW(0x12, 0x8001, 1, 0x0613, 0x8001, 1, 0x1133),
    ROW(0x13, 0x8001, 1, 0x0614, 0x8001, 1, 0x1134),
    ROW(0x14, 0x8001, 1, 0x0615, 0x8001, 1, 0x1135),
    ROW(0x15, 0x8001, 1, 0x281E, 0x8001, 1, 0x1262),
    ROW(0x16, 0x8001, 1, 0x281F, 0x8001, 1, 0x1263),
    ROW(0x17, 0x8001, 1, 0x2820, 0x8001, 1, 0x1264),
    ROW(0x20, 0x8001, 1, 0x01A0, 0x8001, 1, 0x1113),
    ROW(0x30, 0x8001, 1, 0x27F1, 0x8001, 1, 0x1101),
    ROW(0x31, 0x8001, 1, 0x27F2, 0x8004, 4, 0x1029),
    ROW(0x33, 0x8001, 1, 0xF000, 0x8001, 1, 0x1161),
    ROW(0x40, 0x8005, 5, 0x2A0C, 0x8005, 5, 0x1008),
    ROW(0x50, 0x8004, 4, 0x2775, 0x8001, 1, 0x1101),
    ROW(0x51, 0x8004, 4, 0x02BF, 0x8004, 4, 0x1060),
    ROW(0x52, 0x8004, 4, 0x02C1, 0x8004, 4, 0x1029),
    ROW(0x53, 0x8004, 4, 0x2A2F, 0x8004, 4, 0x10B8),
    ROW(0x54, 0x8004, 4, 0x2A1F, 0x8004, 4, 0x1060),
};
#undef ROW

struct AlarmValueSigRow {
    u16 u16EquipType;
    u16 u16EquipId;
    u16 u16SigId;
};
// Each signal used by the rows, listed once. OnValueReport drops what is not listed here, so a new
// row with a new signal needs an entry too, or its logged value stays 0.
const AlarmValueSigRow kSubscriptions[] = {
    {0x8001, 1, 0x1101}, {0x8001, 1, 0x1103}, {0x8001, 1, 0x1133}, {0x8001, 1, 0x1134}, {0x8001, 1, 0x1135},
    {0x8001, 1, 0x1262}, {0x8001, 1, 0x1263}, {0x8001, 1, 0x1264}, {0x8001, 1, 0x1113}, {0x8001, 1, 0x1161},
    {0x8005, 5, 0x1008},
    {0x8004, 4, 0x1029}, {0x8004, 4, 0x10B8}, {0x8004, 4, 0x1060},
};
// One request goes out for each type listed here; a type found only in kSubscriptions would never
// be subscribed.
const u16 kSubscribedTypes[] = {0x8001, 0x8005, 0x8004};

#define LUI_TYPE_TEXT 14u
#define LUI_TYPE_RAW  15u
#define LUI_ALARM_END_FLAG 0x1000u

CPduAlarmLog *g_pInstance = nullptr;

// Works on its own copy of the pointer, so the caller's position does not move. The caller must
// have checked that two bytes are there.
u16 Le16(const u8 *pu8)
{
    u16 u16 = 0;
    IVRA_GetU16LE(&pu8, &u16);
    return u16;
}

bool IsSubscribed(u16 u16EquipId, u16 u16SigId)
{
    for (const AlarmValueSigRow &r : kSubscriptions) {
        if (r.u16EquipId == u16EquipId && r.u16SigId == u16SigId) {
            return true;
        }
    }
    return false;
}

/* The whole buffer written at an offset of the open file (the end for -1), flushed. */
bool WriteAt(FILE *pFile, long lOffset, const u8 *pu8, size_t uLen)
{
    const int iSeek = (lOffset < 0) ? fseek(pFile, 0, SEEK_END) : fseek(pFile, lOffset, SEEK_SET);
    if (iSeek != 0) {
        ALARM_LOG(IVRA_LOG_ERR, "fseek Fail");
        return false;
    }
    // The flush is part of the result because the callers ignore what fclose returns; a failure to
    // write out buffered bytes has to show here.
    return fwrite(pu8, 1, uLen, pFile) == uLen && fflush(pFile) == 0;
}

}  // namespace

// On a return of 1 the caller's head is left untouched. The four words are read in file order,
// each call moving pu8 on by four bytes.
u16 PDU_LUI_ReadAlarmLogHead(const u8 *pu8Data, u32 u32Len, AlarmLogHead *pstHead)
{
    if (pu8Data == nullptr || pstHead == nullptr || u32Len < LUI_ALARM_LOG_HEAD_LEN) {
        return 1;
    }
    const u8 *pu8 = pu8Data;
    IVRA_GetU32LE(&pu8, &pstHead->u32NextSlot);
    IVRA_GetU32LE(&pu8, &pstHead->u32Count);
    IVRA_GetU32LE(&pu8, &pstHead->u32LastOffset);
    IVRA_GetU32LE(&pu8, &pstHead->u32Reserved);
    return 0;
}

// Must keep the field order of PDU_LUI_ReadAlarmLogHead. The reserved word is written back as it
// was read, so an append preserves it.
void PDU_LUI_WriteAlarmLogHead(const AlarmLogHead *pstHead, u8 au8Out[LUI_ALARM_LOG_HEAD_LEN])
{
    u8 *pu8 = au8Out;
    IVRA_PutU32LE(pstHead->u32NextSlot, &pu8);
    IVRA_PutU32LE(pstHead->u32Count, &pu8);
    IVRA_PutU32LE(pstHead->u32LastOffset, &pu8);
    IVRA_PutU32LE(pstHead->u32Reserved, &pu8);
}

CPduAlarmLog *CPduAlarmLog::GetInstance()
{
    if (g_pInstance == nullptr) {
        g_pInstance = new (std::nothrow) CPduAlarmLog;
    }
    return g_pInstance;
}

// The file is not touched: the next AppendRecord loads the head from it again and goes on from
// there.
void CPduAlarmLog::ResetForTest()
{
    m_stHead = {};
    for (AlarmToValueRow &r : g_astRows) {
        memset(r.au8Value, 0, sizeof(r.au8Value));
    }
}

// Sends one message per equipment type: the type, the number of ids, then the ids, two bytes each.
// Type 0x8001 has ten signals, so its payload is 4 + 2 x 10 = 24 bytes. A failed allocation or
// send skips that type only and is not tried again here.
void CPduAlarmLog::SubscribeValues()
{
    for (u16 u16Type : kSubscribedTypes) {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        if (pFrame == nullptr) {
            return;
        }
        // Sized for the whole table, so the ids fit even if all entries had the same type.
        u16 au16Ids[sizeof(kSubscriptions) / sizeof(kSubscriptions[0])] = {};
        u16 u16N = 0;
        for (const AlarmValueSigRow &r : kSubscriptions) {
            if (r.u16EquipType == u16Type) {
                au16Ids[u16N++] = r.u16SigId;
            }
        }
        if (u16N == 0) {
            continue;
        }
        MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_EQ_REG_TYPE_SIG, static_cast<u16>(4 + 2 * u16N));
        if (pstMsg == nullptr) {
            continue;
        }
        pstMsg->u16PayloadLen = static_cast<u16>(4 + 2 * u16N);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Type, &pu8);
        IVRA_PutU16LE(u16N, &pu8);
        for (u16 i = 0; i < u16N; ++i) {
            IVRA_PutU16LE(au16Ids[i], &pu8);
        }
        // After a failed send the message still belongs to this method and is freed; after a
        // successful one it must not be touched.
        if (pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_BACKGROUND) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

void CPduAlarmLog::OnSubscribeAnswer(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < 2) {
        return;
    }
    const u16 u16Status = Le16(IVRA_MsgPayload(pstMsg));
    if (u16Status != 0) {
        ALARM_LOG(IVRA_LOG_WRN, "EqRegErr 0x%x", u16Status);
    }
}

// The payload is the equipment id and an entry count, then per entry a signal id, a length and the
// value. One entry of four bytes makes 12 bytes: the entry starts at 4, its value at 8, and the
// walk ends at 12.
void CPduAlarmLog::OnValueReport(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < 4) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    const u16 u16EquipId = Le16(pu8);
    const u16 u16N = Le16(pu8 + 2);
    u32 u32At = 4;
    // The count alone is not relied on: the loop also ends when no full four-byte entry header is
    // left.
    for (u16 e = 0; e < u16N && u32At + 4 <= u32Len; ++e) {
        const u16 u16SigId = Le16(pu8 + u32At);
        const u16 u16ValueLen = Le16(pu8 + u32At + 2);
        const u32 u32Value = u32At + 4;
        if (u32Value + u16ValueLen > u32Len) {
            break;   /* an entry that runs past the report */
        }
        if (IsSubscribed(u16EquipId, u16SigId)) {
            // No break after a match, since several rows can log the same signal.
            for (AlarmToValueRow &r : g_astRows) {
                if (r.u16ValueEquip != u16EquipId || r.u16SigId != u16SigId || r.u32DataType == LUI_TYPE_TEXT ||
                    r.u32DataType == LUI_TYPE_RAW || u16ValueLen < r.u16ValueLen) {
                    continue;
                }
                // Copies four bytes whatever the reported length; the length check above keeps
                // this inside the entry. Of a longer value only the first four bytes are kept.
                memcpy(r.au8Value, pu8 + u32Value, sizeof(r.au8Value));
            }
        }
        // Skipped entries are stepped over by their reported length too, or the next one would be
        // read from the wrong place.
        u32At = u32Value + u16ValueLen;
    }
}

// Logs the value last reported before the alarm, without asking for a new one. Alarm 0x27F2 of
// equipment 1, for example, logs signal 0x1029 of equipment 4 under index 0x31.
void CPduAlarmLog::OnAlarmReport(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < 24) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16EquipId = Le16(pu8 + 4);
    const u16 u16AlarmId = Le16(pu8 + 6);
    const u16 u16Flags = Le16(pu8 + 20);
    if ((u16Flags & LUI_ALARM_END_FLAG) != 0) {
        return;
    }
    for (const AlarmToValueRow &r : g_astRows) {
        if (r.u16AlarmEquip != u16EquipId || r.u16AlarmId != u16AlarmId) {
            continue;
        }
        SysTime stNow = {};
        u32 u32High = 0;
        u32 u32Seconds = 0;
        // Without a usable time the record is still written, with 0 seconds.
        if (LUI_GetLocalTime(&stNow) != 0 || QTA_SystimeSecSince1970(&stNow, &u32High, &u32Seconds) != 0) {
            u32Seconds = 0;
        }
        if (r.u32DataType != LUI_TYPE_TEXT && r.u32DataType != LUI_TYPE_RAW) {
            (void)AppendRecord(r.u16LogIndex, u32Seconds, r.au8Value);
        }
        return;
    }
}

// Takes the head from the file on each call, writes the record, and only then the new head, so a
// failed record write leaves the stored head as it was.
u16 CPduAlarmLog::AppendRecord(u16 u16LogIndex, u32 u32Seconds, const u8 au8Value[4])
{
    u8 au8Head[LUI_ALARM_LOG_HEAD_LEN] = {};
    FILE *pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "rb");
    if (pFile == nullptr) {
        /* a file made afresh starts with a zero head: it holds no record */
        pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "ab+");
        if (pFile == nullptr) {
            return 1;
        }
        const bool bMade = fwrite(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head) && fflush(pFile) == 0;
        (void)fclose(pFile);
        if (!bMade) {
            return 1;
        }
        pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "rb");
        if (pFile == nullptr) {
            return 1;
        }
    }
    const size_t uRead = fread(au8Head, 1, sizeof(au8Head), pFile);
    (void)fclose(pFile);
    if (PDU_LUI_ReadAlarmLogHead(au8Head, static_cast<u32>(uRead), &m_stHead) != 0) {
        return 1;
    }
    // Keeps the slot within 0 to 99 whatever the file holds, and so the record offset within 16 to
    // 1006.
    if (m_stHead.u32NextSlot > LUI_ALARM_LOG_SLOTS - 1) {
        m_stHead.u32NextSlot = 0;
    }
    ALARM_LOG(IVRA_LOG_DBG, "Read from file! Current total record number=%u, next record number=%u\n",
             m_stHead.u32Count, m_stHead.u32NextSlot);
    // The new head is worked out in a copy; m_stHead takes it over only once the record is
    // written.
    AlarmLogHead stNew = m_stHead;
    stNew.u32LastOffset = LUI_ALARM_LOG_HEAD_LEN + LUI_ALARM_LOG_RECORD_LEN * stNew.u32NextSlot;
    // A count of 42 becomes 43, 99 becomes 100, and 100 or more gives 100.
    stNew.u32Count = (stNew.u32Count > LUI_ALARM_LOG_SLOTS - 1) ? LUI_ALARM_LOG_SLOTS : stNew.u32Count + 1;
    // Slot 98 is followed by 99, and 99 by 0.
    stNew.u32NextSlot = (stNew.u32NextSlot + 1 > LUI_ALARM_LOG_SLOTS - 1) ? 0 : stNew.u32NextSlot + 1;

    u8 au8Record[LUI_ALARM_LOG_RECORD_LEN] = {};
    u8 *pu8 = au8Record;
    IVRA_PutU16LE(u16LogIndex, &pu8);
    IVRA_PutU32LE(u32Seconds, &pu8);
    memcpy(pu8, au8Value, 4);
    // This mode keeps the contents and lets WriteAt overwrite in place; an append mode would put
    // each write at the end, whatever the seek.
    pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "rb+");
    if (pFile == nullptr) {
        return 1;
    }
    /* a full ring overwrites the oldest slot; until then the record goes to the end */
    const long lAt = (stNew.u32Count > LUI_ALARM_LOG_SLOTS - 1) ? static_cast<long>(stNew.u32LastOffset) : -1;
    const bool bWritten = WriteAt(pFile, lAt, au8Record, sizeof(au8Record));
    (void)fclose(pFile);
    if (!bWritten) {
        return 1;
    }
    m_stHead = stNew;
    // The float serves the log line only; the file gets the four bytes as they were reported.
    float fValue = 0;
    memcpy(&fValue, au8Value, sizeof(fValue));
    ALARM_LOG(IVRA_LOG_DBG, "Write to file sucessed! Index=0x%x, Seconds=%u,SignalValue=%f\n",
             u16LogIndex, u32Seconds, static_cast<double>(fValue));
    PDU_LUI_WriteAlarmLogHead(&m_stHead, au8Head);
    pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "rb+");
    if (pFile == nullptr) {
        return 1;
    }
    const bool bHead = WriteAt(pFile, 0, au8Head, sizeof(au8Head));
    (void)fclose(pFile);
    return bHead ? 0 : 1;
}
