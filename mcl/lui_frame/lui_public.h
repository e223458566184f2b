/*
 * The LCD's request builders and reply readers, its log and its operation
 * log. Requests go out through the frame's SendMsg with the caller's owner
 * (0 current menu, 1 background menu); a failed post frees the message and
 * returns its error. Replies are outside data: every count and length is
 * checked against the payload length before it is read, and an answer that
 * runs short gives the reader's failure result.
 *
 * Results: 0 success; 1 a missing or oversized argument (a path of 255
 * characters or more, a value above 124 bytes, an output buffer smaller than
 * the answer's value) or, where said, no message; 0x2207 no message; 0x2208
 * a missing list or text; 0x2209 another answer type or no output; 0x220A an
 * answer with a non-zero status or of another equipment; 0x220B the signal is
 * not in the answer.
 */
#ifndef LUI_PUBLIC_H
#define LUI_PUBLIC_H

#include "lui_frame.h"
#include "msg_manager.h"
#include "qta.h"

/* "user=%s. <text>" under the LCD's user name ("admin" when nobody is logged
 * in), the text at most 199 characters; a longer text, or one that does not
 * format, logs "user=%s. vsnprintf_s err = %d" with the formatting result. */
void LUI_Log(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
    __attribute__((format(printf, 5, 6)));
#define LUI_LOG(level, ...) LUI_Log(IVRA_MODULE_LUI, (level), __FILE__, __LINE__, __VA_ARGS__)

/* 1282 {char user[20]; char password[6]}, NUL-padded, to module 4; 1 for a missing text, a name over
 * 20 or a password over 6 characters, or no message. */
u16 LUI_SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner);
/* 1286 {char user[20]}, NUL-padded, to module 4; 1 for no name, one over 20 characters, or no message. */
u16 LUI_SendLogoutRequest(const char *pszUser, u16 u16Owner);
/* 513 {u16 equipment id; u16 n; n x u16 signal id} to module 1; 0x2208 for no list. */
u16 LUI_SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner);
/* 514 {u16 equipment id; u16 1; the entry {u16 signal id; u16 length; value} copied whole} to module 1;
 * 1 for no entry or a value above LUI_SET_VALUE_MAX bytes. */
u16 LUI_SendSetSigRequest(u16 u16EquipId, const void *pEntry, u16 u16Owner);
/* The entry of a value of at most LUI_SET_VALUE_MAX bytes, sent with LUI_SendSetSigRequest;
 * 1 for no value or a longer one. */
u16 LUI_SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner);
/* {u8 selector} of the given type (769 or 780) to module 2; 1 without a message, else 0 whatever the
 * post did (a failed post frees the message). */
u16 LUI_SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner);
/* 770 {u16 equipment id, 0 every; u8 order} to module 2: 1 without a message, else the send result. */
u16 LUI_SendActiveAlarmQuery(u16 u16EquipId, u8 u8Order, u16 u16Owner);
/* 258 without payload to module 1; 1 without a message. */
u16 LUI_SendAllEquipListQuery(u16 u16Owner);
/* 259 {u16 equipment type} to module 1; 1 without a message. */
u16 LUI_SendEquipIdListQuery(u16 u16EquipTypeId, u16 u16Owner);
/* 267 {u16 equipment type; u16 n; n x u16 signal id} to module 1; 1 for no list or n = 0. */
u16 LUI_SendSigChangeSubscribe(u16 u16EquipTypeId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner);
/* 323 {u16 equipment type; u16 1; u16 alarm id} to module 1; 1 without a message. */
u16 LUI_SendAlarmCfgQuery(u16 u16EquipTypeId, u16 u16AlarmId, u16 u16Owner);
/* 328 {u16 n; n x (u16 equipment id; u16 alarm id)} to module 1; 1 for a missing list or n = 0. */
u16 LUI_SendEquipSigPairQuery(const u16 *pu16EquipIds, const u16 *pu16AlarmIds, u16 u16Count, u16 u16Owner);
/* 265 {u16 n; n x (u16 equipment id; u16 signal id)} of the entries of a list at the indexes given
 * (none for no indexes) to module 1: 1 without a message or a list, else the send result. */
u16 LUI_SendSigValuesQuery(const LuiSigRef *pstEntries, const u16 *pu16Indexes, u16 u16Count, u16 u16Owner);
/* 269 {u16 equipment type, 0 all; u16 selector, 0 the present equipment} to module 1: 1 without a
 * message, else the send result. */
u16 LUI_SendEquipInfoQuery(u16 u16EquipTypeId, u16 u16Selector, u16 u16Owner);
/* 266 {u16 n; u16 equipment id; n x (u16 length; text without terminator)} to module 1;
 * 0x2208 for no list or a null text. */
u16 LUI_SendFormulaEvalRequest(u16 u16Count, u16 u16EquipId, const char *const *ppszTexts, u16 u16Owner);
/* 340 {u8 path length with terminator; path and terminator; u32 offset; u16 length} to module 1;
 * 1 for no path or one of 255 characters or more. */
u16 LUI_SendReadFileRequest(const char *pszPath, u32 u32Offset, u16 u16Len, u16 u16Owner);

/* The entry {u16 id; u16 length; data} of an id in a list {4-byte head; u16 n;
 * n entries} of u16Len bytes: a pointer to its id field, null when absent or
 * when an entry would run past the list. */
const u8 *LUI_FindReplyEntry(const u8 *pu8Payload, u16 u16Len, u16 u16Id);
/* The value of a signal from a 513 reply {u16 status; u16 equipment id; u16 n; n x {u16 signal id;
 * u16 length; value}}: the first entry's bytes copied to the output of u16OutSize bytes, 0. 0x2209
 * without output or for another type; 0x220A for a non-zero status, another equipment or a payload
 * too short for both; 0x220B when the signal is absent or the walk to it runs past the payload; 1
 * when its value is longer than the output (nothing copied). */
u16 LUI_ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut, u16 u16OutSize);
/* The result of a signal from a 514 reply of that equipment: 0, or 1. */
u16 LUI_ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result);
/* 769 {u8 selector; 4 x u16 level count}: the count is 0, then the sum of the four counts when the
 * first byte is the selector (else 1); 780 {u16 count}: the count; 0. 1 for another type, a reply of
 * another type or a payload too short for its counts (the count then 0). */
u16 LUI_ParseAlarmCountReply(u16 u16MsgType, u8 u8Selector, const MsgHead *pstReply, u16 *pu16Count);

/* An equipment as the LCD menus hold it (28 bytes). */
typedef struct {
    char szName[20];       /* as the answer gives it: not terminated when 20 characters long */
    u16 u16EquipId;
    u16 u16EquipTypeId;
    u16 u16Number;
    u16 u16DisplayNumber;
} LuiEquipEntry;
/* Unpacks every entry of all groups of a 269 reply {u16 status; u16 selector; u16 groups; per group
 * u16 type, u16 n, n x (u16 equipment id; u16 number; char name[20])}: 0, or 1 without output, for
 * another type, a non-zero status, no group, more entries than the capacity or a group running past
 * the payload (the entries filled stay). The display number is the number, but for a group of
 * several present equipment (selector 0) a number 0 gives the position in the group from 1. */
u16 LUI_ParseEquipInfoReply(const MsgHead *pstReply, LuiEquipEntry *pstOut, u16 u16Capacity);
/* Entries a 269 reply holds within its payload (0 for another type or a non-zero status). */
u16 LUI_CountEquipInfoEntries(const MsgHead *pstReply);
/* The only group of a 269 reply, as the menus that look an equipment up by type and ordinal read it:
 * the count the group states and the entries of 24 bytes that lie within the payload. */
typedef struct {
    u16 u16Stated;
    u16 u16Present;
    const u8 *pu8Entries;
} LuiEquipGroup;
/* 0 when the reply is of status 0 with exactly one group, of that type; 1 otherwise (a null reply or
 * output, another message type, a payload shorter than the group's head). */
u16 LUI_ReadOnlyEquipGroup(const MsgHead *pstReply, u16 u16EquipTypeId, LuiEquipGroup *pstGroup);
/* The equipment id and number (ordinal) of entry i of the group; 0 for both beyond the entries present. */
void LUI_GetEquipGroupEntry(const LuiEquipGroup *pstGroup, u16 u16Index, u16 *pu16EquipId, u16 *pu16Number);
/* The result of a text in a 266 reply {u16 n; u16 equipment id; n x (u16 status; u16 type; u32 value)}
 * of u16Len bytes: the text's index among the first u16ListCount texts of the request list selects
 * the entry; status 0 gives the address of its data type (the u32 value follows it), another status
 * is logged ("! %x") and gives null; null when the text is not among the first n, or the entry runs
 * past the payload. */
const u8 *LUI_GetFormulaResult(const u8 *pu8Payload, u16 u16Len, const char *const *ppszList, u16 u16ListCount,
                               const char *pszText);
/* A copy of the payload of a 266 reply or of a reply whose leading u16 status is 0, on the LCD's
 * memory handle (free it with LUI_MemFree); null otherwise, or "memerr" without memory. */
u8 *LUI_CopyReplyData(const MsgHead *pstReply);
void LUI_MemFree(void *pData);
/* The entry {u16 id1; u16 id2; u16 length; data} of a pair in a list {u16 status; u16 n; entries}
 * of u16Len bytes; null when absent, or when an entry would run past the list. */
const u8 *LUI_FindIdPairEntry(const u8 *pu8Payload, u16 u16Len, u16 u16Id1, u16 u16Id2);
/* The memory handle of the LCD's helpers (copies, lists). */
u32 LUI_MemHandle(void);

/* The operation log of the LCD (1287 to the user manager): user "admin", the local seconds, channel 1,
 * then at byte 25 a code record {u8 kind; u16 a; u16 b; u16 c; at most 13 data bytes} or a text. A
 * form gives the payload's length, the longest text, whether a message without the local time is
 * dropped (else it is stamped 0) and the line that logs a record's data cut to 13 bytes. */
typedef struct {
    u16 u16PayloadLen;
    u16 u16TextMax;
    u8 u8NeedsTime;
    const char *pszDataCut;   /* a format of the data length */
} LuiOperLogForm;
/* The message with its head; null without a message (or without the time when the form needs it). */
MsgHead *LUI_AllocOperLogAs(const LuiOperLogForm *pstForm);
/* 0, 1 for a null record or text or no message, else the send error (the message freed). */
u16 LUI_SendOperLogRecordAs(const LuiOperLogForm *pstForm, const LuiOperLogRecord *pstRecord, u16 u16Owner);
u16 LUI_SendOperLogTextAs(const LuiOperLogForm *pstForm, const char *pszText, u16 u16Owner);
/* The generic menus' form: 105 bytes, texts of 79 characters. */
MsgHead *LUI_AllocOperLogMsg(void);
u16 LUI_SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner);
u16 LUI_SendOperLogText(const char *pszText, u16 u16Owner);
u16 LUI_GetLocalTime(SysTime *pstTime);

#define LUI_OPER_LOG_LEN     105u
#define LUI_OPER_DATA_MAX    13u
#define LUI_MSG_ALM_HISTORY_COUNT 780u
#define LUI_SET_VALUE_MAX    124u

#endif
