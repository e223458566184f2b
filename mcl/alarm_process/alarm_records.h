/*
 * File and message forms of the alarm records (little-endian, packed field
 * by field), the board files of the alarm manager, and the conversions
 * between the record forms that every part of the manager shares.
 */
#ifndef ALARM_RECORDS_H
#define ALARM_RECORDS_H

#include "ivra_alarm_mgr_base.h"

#define ALARM_ACTIVE_FILE        "/mnt/log/alarmg_active.ivra"
#define ALARM_FULL_RECORD_FILE   "/mnt/log/alarmg_full_record.ivra"
#define ALARM_FILE_VERSION       1u
#define ALARM_ACTIVE_HEADER_LEN  8u    /* u32 version; u32 last serial */
#define ALARM_HISTORY_HEADER_LEN 12u   /* u32 version; u32 count; u32 next */
#define ALARM_FULL_RECORD_LEN    20u   /* u32 version; u32 counter per level */

/* The modules through which a user acts: only they may end, inject, import,
 * delete or mask alarms. */
#define ALARM_USER_SENDER_LUI    20u
#define ALARM_USER_SENDER_WEB    21u
#define ALARM_USER_SENDER_BIN    28u
#define ALARM_USER_SENDER_ATE    25u   /* for 0x30D only */

/* Largest counts whose answers fit the u16 payload length. */
#define ALARM_MAX_ACTIVE_ANSWER  3276u    /* 0x302: 2 + 20 n */
#define ALARM_MAX_QUERY_COUNT    2730u    /* 0x303, 0x313: 7 + 24 n */
#define ALARM_MAX_IMPORT_COUNT   10922u   /* 0x312: 2 + 6 n */
#define ALARM_MAX_SERIAL_COUNT   10921u   /* 0x305: 6 + 6 n; 0x306: 2 + 6 n */

/* The history file of a level, null for a level over 3. */
const char *AlarmHistoryFile(u32 u32Level);

bool AlarmSameId(const EquipAlarmId &a, const EquipAlarmId &b);
EquipAlarmId AlarmIdOf(const ActiveAlarmRecord &stRecord);
EquipAlarmId AlarmIdOf(const AlarmReport &stReport);

void AlarmPackActive(const ActiveAlarmRecord &stRecord, u8 *pu8Out);
void AlarmUnpackActive(const u8 *pu8In, ActiveAlarmRecord *pstRecord);
void AlarmPackHistory(const HistoryAlarmRecord &stRecord, u8 *pu8Out);
void AlarmUnpackHistory(const u8 *pu8In, HistoryAlarmRecord *pstRecord);
void AlarmPackReport(const AlarmReport &stReport, u8 *pu8Out);

/* An AlarmReport as it travels on: serial 0, level, end, clearable, no history. */
ActiveAlarmRecord AlarmReportToRecord(const AlarmReport &stReport);
/* AlarmWireRecord (24 bytes) of an active or ended alarm record with its start time. */
void AlarmPackWireOfActive(const ActiveAlarmRecord &stRecord, u32 u32Start, u8 *pu8Out);
/* ActiveAlarmWireRecord (20 bytes). */
void AlarmPackActiveWire(const ActiveAlarmRecord &stRecord, u8 *pu8Out);
/* AlarmWireRecord (24 bytes) of a history record. */
void AlarmPackWireOfHistory(const HistoryAlarmRecord &stRecord, u8 *pu8Out);
/* The history record of an AlarmWireRecord imported by 0x312. */
void AlarmUnpackWireToHistory(const u8 *pu8In, HistoryAlarmRecord *pstRecord);
/* The 16-byte change record an equipment is told of. */
AlarmReport AlarmChangeRecord(const ActiveAlarmRecord &stRecord);
/* The flag byte of a record injected by 0x30A from its AlarmWireFlags. */
u8 AlarmStateOfWireFlags(u16 u16Flags);

/* Local seconds and the daylight-saving answer of the platform. */
u32 AlarmNow(void);
bool AlarmDstNow(void);

/* The alarm manager's memory handle ("alarm manager"); 0 before it exists. */
u32 AlarmMemHandle(void);
void *AlarmAlloc(u32 u32Size, const char *pszFile, u32 u32Line);
void AlarmFree(void *pBlock, const char *pszFile, u32 u32Line);
#define ALARM_ALLOC(size) AlarmAlloc((size), __FILE__, __LINE__)
#define ALARM_FREE(block) AlarmFree((block), __FILE__, __LINE__)

/* Posts a message from module 2 with the payload; frees it when refused. 0 or the code. */
u16 AlarmSendAnswer(u16 u16Dst, u16 u16Type, u16 u16Sequence, const u8 *pu8Payload, u16 u16Len);

#endif
