/*
 * The LCD's request builders and reply readers, its log and its operation
 * log. Requests go out through the frame's SendMsg with the caller's owner
 * (0 current menu, 1 background menu); a failed post frees the message and
 * returns its error. Replies are read within their payload length.
 */
#ifndef LUI_PUBLIC_H
#define LUI_PUBLIC_H

#include "lui_frame.h"
#include "msg_manager.h"
#include "qta.h"

/* "user=%s. <text>" under the frame's user name, the text at most 199 characters. */
void LUI_Log(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
    __attribute__((format(printf, 5, 6)));
#define LUI_LOG(level, ...) LUI_Log(IVRA_MODULE_LUI, (level), __FILE__, __LINE__, __VA_ARGS__)

u16 LUI_SendLoginRequest(const char *pszUser, const char *pszPassword, u16 u16Owner);
u16 LUI_SendSigQuery(u16 u16EquipId, u16 u16Count, const u16 *pu16SigIds, u16 u16Owner);
u16 LUI_SendSetSigValue(u16 u16EquipId, u16 u16SigId, const void *pValue, u16 u16Len, u16 u16Owner);
u16 LUI_SendAlarmCountQuery(u16 u16MsgType, u8 u8Selector, u16 u16Owner);

/* The entry {u16 id; u16 length; data} of an id in a list {4-byte head; u16 n;
 * n entries} of u16Len bytes: a pointer to its id field, null when absent or
 * when an entry would run past the list. */
const u8 *LUI_FindReplyEntry(const u8 *pu8Payload, u16 u16Len, u16 u16Id);
/* The value of a signal from a 513 reply of that equipment: its bytes copied to the output, which holds
 * LUI_SIG_VALUE_MAX bytes; a longer value is not copied (0x220B, as when absent). */
u16 LUI_ParseSigQueryReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, void *pOut);
/* The result of a signal from a 514 reply of that equipment: 0, or 1. */
u16 LUI_ParseSetSigReply(const MsgHead *pstReply, u16 u16EquipId, u16 u16SigId, u16 *pu16Result);
u16 LUI_ParseAlarmCountReply(u16 u16MsgType, u8 u8Selector, const MsgHead *pstReply, u16 *pu16Count);

/* The operation log of the LCD: user "admin" on channel 1. */
MsgHead *LUI_AllocOperLogMsg(void);
u16 LUI_SendOperLogRecord(const LuiOperLogRecord *pstRecord, u16 u16Owner);
u16 LUI_SendOperLogText(const char *pszText, u16 u16Owner);
u16 LUI_GetLocalTime(SysTime *pstTime);

#define LUI_OPER_LOG_LEN     105u
#define LUI_OPER_DATA_MAX    13u
#define LUI_MSG_ALM_HISTORY_COUNT 780u

#endif
