/*
 * Record forms of the alarm manager: pack and unpack over byte cursors, the
 * conversions between them, and the small services every part shares.
 */
#include "alarm_records.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Indexed by alarm level, 0 for critical up to 3 for warning, so the order of the strings must
// follow the level numbers. AlarmHistoryFile checks the level before it indexes here.
const char *const kHistoryFiles[ALARM_LEVELS] = {
    "/mnt/log/alarmg_critical.ivra",
    "/mnt/log/alarmg_major.ivra",
    "/mnt/log/alarmg_minor.ivra",
    "/mnt/log/alarmg_warning.ivra",
};

// Reads one byte and moves the cursor past it, so that it can be mixed freely with the IVRA_Get
// calls on the same cursor.
u8 GetU8(const u8 **ppu8)
{
    const u8 u8Value = **ppu8;
    ++*ppu8;
    return u8Value;
}

void PutU8(u8 u8Value, u8 **ppu8)
{
    **ppu8 = u8Value;
    ++*ppu8;
}

u16 Bit(bool bSet, u16 u16Bit) { return bSet ? u16Bit : 0; }

}  // namespace

const char *AlarmHistoryFile(u32 u32Level) { return (u32Level < ALARM_LEVELS) ? kHistoryFiles[u32Level] : nullptr; }

// An alarm is identified by equipment, alarm and sub id together. Two records that differ in the
// sub id alone are different alarms, and the restrain table relies on this when it searches a
// bucket.
bool AlarmSameId(const EquipAlarmId &a, const EquipAlarmId &b)
{
    return a.u16EquipId == b.u16EquipId && a.u16AlarmId == b.u16AlarmId && a.u16SubId == b.u16SubId;
}

EquipAlarmId AlarmIdOf(const ActiveAlarmRecord &stRecord)
{
    return EquipAlarmId{stRecord.u16EquipId, stRecord.u16AlarmId, stRecord.u16SubId};
}

EquipAlarmId AlarmIdOf(const AlarmReport &stReport)
{
    return EquipAlarmId{stReport.u16EquipId, stReport.u16AlarmId, stReport.u16SubId};
}

// Writes 20 bytes: 4 + 2 + 2 + 4 + 4 + 1 + 1 + 2. No length is passed, so the caller must provide
// that much room. The order of the calls is the layout; AlarmUnpackActive has to change with it.
void AlarmPackActive(const ActiveAlarmRecord &stRecord, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Serial, &p);
    IVRA_PutU16LE(stRecord.u16EquipId, &p);
    IVRA_PutU16LE(stRecord.u16AlarmId, &p);
    IVRA_PutU32LE(stRecord.u32Time, &p);
    IVRA_PutU32LE(stRecord.u32Value, &p);
    PutU8(stRecord.u8State, &p);
    PutU8(stRecord.u8Dst, &p);
    IVRA_PutU16LE(stRecord.u16SubId, &p);
}

void AlarmUnpackActive(const u8 *pu8In, ActiveAlarmRecord *pstRecord)
{
    const u8 *p = pu8In;
    IVRA_GetU32LE(&p, &pstRecord->u32Serial);
    IVRA_GetU16LE(&p, &pstRecord->u16EquipId);
    IVRA_GetU16LE(&p, &pstRecord->u16AlarmId);
    IVRA_GetU32LE(&p, &pstRecord->u32Time);
    IVRA_GetU32LE(&p, &pstRecord->u32Value);
    pstRecord->u8State = GetU8(&p);
    pstRecord->u8Dst = GetU8(&p);
    IVRA_GetU16LE(&p, &pstRecord->u16SubId);
}

// Writes 24 bytes, four more than an active record, because start and end time are both kept.
// AlarmUnpackHistory reads the fields back in the same order.
void AlarmPackHistory(const HistoryAlarmRecord &stRecord, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Serial, &p);
    IVRA_PutU16LE(stRecord.u16EquipId, &p);
    IVRA_PutU16LE(stRecord.u16AlarmId, &p);
    IVRA_PutU32LE(stRecord.u32Start, &p);
    IVRA_PutU32LE(stRecord.u32End, &p);
    IVRA_PutU32LE(stRecord.u32Value, &p);
    PutU8(stRecord.u8Flags, &p);
    PutU8(stRecord.u8Dst, &p);
    IVRA_PutU16LE(stRecord.u16SubId, &p);
}

void AlarmUnpackHistory(const u8 *pu8In, HistoryAlarmRecord *pstRecord)
{
    const u8 *p = pu8In;
    IVRA_GetU32LE(&p, &pstRecord->u32Serial);
    IVRA_GetU16LE(&p, &pstRecord->u16EquipId);
    IVRA_GetU16LE(&p, &pstRecord->u16AlarmId);
    IVRA_GetU32LE(&p, &pstRecord->u32Start);
    IVRA_GetU32LE(&p, &pstRecord->u32End);
    IVRA_GetU32LE(&p, &pstRecord->u32Value);
    pstRecord->u8Flags = GetU8(&p);
    pstRecord->u8Dst = GetU8(&p);
    IVRA_GetU16LE(&p, &pstRecord->u16SubId);
}

// Writes 16 bytes: 2 + 2 + 4 + 4 + 1 + 1 + 2. A report carries no serial, so it starts with the
// equipment id.
void AlarmPackReport(const AlarmReport &stReport, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU16LE(stReport.u16EquipId, &p);
    IVRA_PutU16LE(stReport.u16AlarmId, &p);
    IVRA_PutU32LE(stReport.u32Time, &p);
    IVRA_PutU32LE(stReport.u32Value, &p);
    PutU8(stReport.u8Flags, &p);
    PutU8(stReport.u8Reserved, &p);
    IVRA_PutU16LE(stReport.u16SubId, &p);
}

// The flags are translated one by one because report and state bytes have their own bit constants.
// Serial, u8Dst and the acknowledged bit stay 0 from the initialiser.
ActiveAlarmRecord AlarmReportToRecord(const AlarmReport &stReport)
{
    ActiveAlarmRecord stRecord = {};
    stRecord.u16EquipId = stReport.u16EquipId;
    stRecord.u16AlarmId = stReport.u16AlarmId;
    stRecord.u32Time = stReport.u32Time;
    stRecord.u32Value = stReport.u32Value;
    stRecord.u16SubId = stReport.u16SubId;
    u8 u8State = static_cast<u8>(stReport.u8Flags & ALARM_REPORT_LEVEL_MASK);
    if ((stReport.u8Flags & ALARM_REPORT_END) != 0) {
        u8State |= ALARM_STATE_END;
    }
    if ((stReport.u8Flags & ALARM_REPORT_CLEARABLE) != 0) {
        u8State |= ALARM_STATE_CLEARABLE;
    }
    if ((stReport.u8Flags & ALARM_REPORT_NO_HISTORY) != 0) {
        u8State |= ALARM_STATE_NO_HISTORY;
    }
    stRecord.u8State = u8State;
    return stRecord;
}

namespace {

// Builds the 16-bit message flags from two bytes: level and alarm bits come from u8State, while
// daylight saving at start and at end comes from u8Dst. AlarmStateOfWireFlags is the way back for
// the u8State part.
u16 WireFlagsOfState(u8 u8State, u8 u8Dst)
{
    u16 u16Flags = static_cast<u16>((u8State & ALARM_STATE_LEVEL_MASK) << ALARM_WIRE_LEVEL_SHIFT);
    u16Flags |= Bit((u8State & ALARM_STATE_ACKED) != 0, ALARM_WIRE_ACKED);
    u16Flags |= Bit((u8State & ALARM_STATE_END) != 0, ALARM_WIRE_ENDED);
    u16Flags |= Bit((u8State & ALARM_STATE_CLEARABLE) != 0, ALARM_WIRE_CLEARABLE);
    u16Flags |= Bit((u8State & ALARM_STATE_DST) != 0, ALARM_WIRE_DST);
    u16Flags |= Bit((u8Dst & ALARM_DST_AT_START) != 0, ALARM_WIRE_DST_START);
    u16Flags |= Bit((u8Dst & ALARM_DST_AT_END) != 0, ALARM_WIRE_DST_END);
    u16Flags |= Bit((u8State & ALARM_STATE_NO_HISTORY) != 0, ALARM_WIRE_NO_HISTORY);
    return u16Flags;
}

}  // namespace

// An active record has a single time field, which holds the end time once the end bit is set. The
// start must therefore be handed in separately. Writes 24 bytes, the same layout as
// AlarmPackWireOfHistory.
void AlarmPackWireOfActive(const ActiveAlarmRecord &stRecord, u32 u32Start, u8 *pu8Out)
{
    const bool bEnded = (stRecord.u8State & ALARM_STATE_END) != 0;
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Serial, &p);
    IVRA_PutU16LE(stRecord.u16EquipId, &p);
    IVRA_PutU16LE(stRecord.u16AlarmId, &p);
    IVRA_PutU32LE(u32Start, &p);
    // While the alarm is still active the end field carries the marker ALARM_WIRE_END_ACTIVE,
    // since u32Time is then no end time.
    IVRA_PutU32LE(bEnded ? stRecord.u32Time : ALARM_WIRE_END_ACTIVE, &p);
    IVRA_PutU32LE(stRecord.u32Value, &p);
    IVRA_PutU16LE(WireFlagsOfState(stRecord.u8State, stRecord.u8Dst), &p);
    IVRA_PutU16LE(stRecord.u16SubId, &p);
}

// The short form has one time field and sends u32Time as it stands, so the reader needs the ended
// flag to know which time it is. At 20 bytes a record, 3276 of them with a 2-byte count make 65522
// bytes; one more would overflow a u16 length.
void AlarmPackActiveWire(const ActiveAlarmRecord &stRecord, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Serial, &p);
    IVRA_PutU16LE(stRecord.u16EquipId, &p);
    IVRA_PutU16LE(stRecord.u16AlarmId, &p);
    IVRA_PutU32LE(stRecord.u32Time, &p);
    IVRA_PutU32LE(stRecord.u32Value, &p);
    IVRA_PutU16LE(WireFlagsOfState(stRecord.u8State, stRecord.u8Dst), &p);
    IVRA_PutU16LE(stRecord.u16SubId, &p);
}

void AlarmPackWireOfHistory(const HistoryAlarmRecord &stRecord, u8 *pu8Out)
{
    const u8 f = stRecord.u8Flags;
    u16 u16Flags = static_cast<u16>((f & ALARM_HIST_LEVEL_MASK) << ALARM_WIRE_LEVEL_SHIFT);
    u16Flags |= Bit((f & ALARM_HIST_ACKED) != 0, ALARM_WIRE_ACKED);
    u16Flags |= Bit((f & ALARM_HIST_ENDED) != 0, ALARM_WIRE_ENDED);
    u16Flags |= Bit((f & ALARM_HIST_CLEARABLE) != 0, ALARM_WIRE_CLEARABLE);
    u16Flags |= Bit((f & ALARM_HIST_DST) != 0, ALARM_WIRE_DST);
    u16Flags |= Bit((f & ALARM_HIST_DST_START) != 0, ALARM_WIRE_DST_START);
    // Daylight saving at the end is the one flag taken from u8Dst; the others, including the one
    // for the start, are in u8Flags.
    u16Flags |= Bit((stRecord.u8Dst & ALARM_HIST_DST_END) != 0, ALARM_WIRE_DST_END);
    u16Flags |= Bit((f & ALARM_HIST_NO_HISTORY) != 0, ALARM_WIRE_NO_HISTORY);
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Serial, &p);
    IVRA_PutU16LE(stRecord.u16EquipId, &p);
    IVRA_PutU16LE(stRecord.u16AlarmId, &p);
    IVRA_PutU32LE(stRecord.u32Start, &p);
    IVRA_PutU32LE(stRecord.u32End, &p);
    IVRA_PutU32LE(stRecord.u32Value, &p);
    IVRA_PutU16LE(u16Flags, &p);
    IVRA_PutU16LE(stRecord.u16SubId, &p);
}

// Reads 24 bytes without checking a length, so the caller must have made sure that they are there.
// The cursor moves through the layout AlarmPackWireOfHistory writes.
void AlarmUnpackWireToHistory(const u8 *pu8In, HistoryAlarmRecord *pstRecord)
{
    const u8 *p = pu8In;
    u16 u16Flags = 0;
    IVRA_GetU32LE(&p, &pstRecord->u32Serial);
    IVRA_GetU16LE(&p, &pstRecord->u16EquipId);
    IVRA_GetU16LE(&p, &pstRecord->u16AlarmId);
    IVRA_GetU32LE(&p, &pstRecord->u32Start);
    IVRA_GetU32LE(&p, &pstRecord->u32End);
    IVRA_GetU32LE(&p, &pstRecord->u32Value);
    IVRA_GetU16LE(&p, &u16Flags);
    IVRA_GetU16LE(&p, &pstRecord->u16SubId);
    // Shifting brings the level down to bit 0, and the mask then removes whatever flag bits lie
    // above it.
    u8 u8Flags = static_cast<u8>((u16Flags >> ALARM_WIRE_LEVEL_SHIFT) & ALARM_HIST_LEVEL_MASK);
    u8Flags |= ((u16Flags & ALARM_WIRE_ACKED) != 0) ? ALARM_HIST_ACKED : 0;
    u8Flags |= ((u16Flags & ALARM_WIRE_ENDED) != 0) ? ALARM_HIST_ENDED : 0;
    u8Flags |= ((u16Flags & ALARM_WIRE_CLEARABLE) != 0) ? ALARM_HIST_CLEARABLE : 0;
    u8Flags |= ((u16Flags & ALARM_WIRE_DST) != 0) ? ALARM_HIST_DST : 0;
    u8Flags |= ((u16Flags & ALARM_WIRE_NO_HISTORY) != 0) ? ALARM_HIST_NO_HISTORY : 0;
    pstRecord->u8Flags = u8Flags;
    pstRecord->u8Dst = 0;
}

// Runs the opposite way to AlarmReportToRecord. The serial and the acknowledged bit have no place
// in a report and are dropped; the reserved byte stays 0.
AlarmReport AlarmChangeRecord(const ActiveAlarmRecord &stRecord)
{
    AlarmReport stChange = {};
    stChange.u16EquipId = stRecord.u16EquipId;
    stChange.u16AlarmId = stRecord.u16AlarmId;
    stChange.u32Time = stRecord.u32Time;
    stChange.u32Value = stRecord.u32Value;
    stChange.u16SubId = stRecord.u16SubId;
    u8 u8Flags = static_cast<u8>(stRecord.u8State & ALARM_STATE_LEVEL_MASK);
    u8Flags |= ((stRecord.u8State & ALARM_STATE_END) != 0) ? ALARM_REPORT_END : 0;
    u8Flags |= ((stRecord.u8State & ALARM_STATE_CLEARABLE) != 0) ? ALARM_REPORT_CLEARABLE : 0;
    // This flag comes from u8Dst, unlike its neighbours, which come from u8State.
    u8Flags |= ((stRecord.u8Dst & ALARM_DST_AT_END) != 0) ? ALARM_REPORT_DST_END : 0;
    u8Flags |= ((stRecord.u8State & ALARM_STATE_NO_HISTORY) != 0) ? ALARM_REPORT_NO_HISTORY : 0;
    stChange.u8Flags = u8Flags;
    return stChange;
}

// MsgInject uses this for a received alarm. A set ended bit becomes ALARM_STATE_END, which makes
// CAlarmRestrain::ProcessReport treat the record as the end of an alarm. The start and end
// daylight-saving bits belong to u8Dst and are not returned.
u8 AlarmStateOfWireFlags(u16 u16Flags)
{
    u8 u8State = static_cast<u8>((u16Flags >> ALARM_WIRE_LEVEL_SHIFT) & ALARM_STATE_LEVEL_MASK);
    u8State |= ((u16Flags & ALARM_WIRE_ACKED) != 0) ? ALARM_STATE_ACKED : 0;
    u8State |= ((u16Flags & ALARM_WIRE_ENDED) != 0) ? ALARM_STATE_END : 0;
    u8State |= ((u16Flags & ALARM_WIRE_CLEARABLE) != 0) ? ALARM_STATE_CLEARABLE : 0;
    u8State |= ((u16Flags & ALARM_WIRE_DST) != 0) ? ALARM_STATE_DST : 0;
    u8State |= ((u16Flags & ALARM_WIRE_NO_HISTORY) != 0) ? ALARM_STATE_NO_HISTORY : 0;
    return u8State;
}

// The high word is fetched and dropped, as the records store 32-bit times. Both words start at 0,
// so a call that fails without writing them yields 0.
u32 AlarmNow(void)
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    (void)IVRA_GetLocalSeconds(&u32High, &u32Seconds);
    return u32Seconds;
}

// A failed query counts as no daylight saving.
bool AlarmDstNow(void)
{
    u32 u32Dst = 0;
    return QTA_TzNowIsDst(&u32Dst) == 0 && u32Dst != 0;
}

// The handle is made on first use. Until that succeeds each call tries again and returns 0;
// afterwards the stored handle is returned.
u32 AlarmMemHandle(void)
{
    static u32 s_u32Handle = 0;
    static bool s_bMade = false;
    if (!s_bMade) {
        s_bMade = QTA_HandleInitialize("alarm manager", &s_u32Handle) == 0;
    }
    return s_bMade ? s_u32Handle : 0;
}

// Blocks come back zeroed, and callers build on that: a new restrain node starts idle with null
// links without setting them. Returns null when the allocation fails.
void *AlarmAlloc(u32 u32Size, const char *pszFile, u32 u32Line)
{
    void *pBlock = QTA_MemAlloc_F(AlarmMemHandle(), 0, u32Size, pszFile, u32Line);
    if (pBlock != nullptr) {
        std::memset(pBlock, 0, u32Size);
    }
    return pBlock;
}

// Takes null and does nothing. Blocks must come from AlarmAlloc, because the same memory handle is
// used to release them.
void AlarmFree(void *pBlock, const char *pszFile, u32 u32Line)
{
    if (pBlock != nullptr) {
        (void)QTA_MemFree_F(AlarmMemHandle(), pBlock, pszFile, u32Line);
    }
}

u16 AlarmSendAnswer(u16 u16Dst, u16 u16Type, u16 u16Sequence, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ALARM, u16Type, u16Sequence, u16Len);
    if (pstMsg == nullptr) {
        return IVRA_ALM_ERR_NO_ENTRY;
    }
    // With length 0 the copy is skipped, so pu8Payload may then be null.
    if (u16Len != 0) {
        std::memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    // Traced before posting, because after a successful post the message is no longer owned here.
    // Only a refused one is still ours to free.
    IVRA_TraceSendMsg(pstMsg, u16Len, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}
