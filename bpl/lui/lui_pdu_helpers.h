/*
 * The small helpers the four-line menus share: the row layout of a screen of
 * one to three rows under the title, the bottom-row text, the title row, the
 * visible part of a signal list (the signals' display conditions and the
 * equipment manager's 266 answer), the short operation-log message of the
 * LCD (user "admin", channel 1, 45 bytes) and the conditional-node factory.
 * They keep no state and run only in "LUI_TASK".
 */
#ifndef LUI_PDU_HELPERS_H
#define LUI_PDU_HELPERS_H

#include "lui_frame.h"
#include "lui_menu_base.h"
#include "lui_types.h"
#include "msg_manager.h"
#include "qta.h"

/* The short operation-log payload: name[20], u32 local seconds, u8 channel, then a 20-byte record. */
#define PDU_LUI_OPER_LOG_LEN   45u
#define PDU_LUI_OPER_HEAD_LEN  25u
#define PDU_LUI_OPER_DATA_MAX  13u
#define PDU_LUI_OPER_TEXT_MAX  20u

/* The code record of the operation log: kind, a (equipment type), b (equipment), c (signal), data. */
typedef LuiOperLogRecord LuiOperLogCode;

/* The conditional row's factory: the inner factory's node, of node kind 2; null when it fails. */
CIvraMenuBase *PDU_LUI_NewConditionalMenu(const void *pParam);

/* Clears the screen, then the text as the left-aligned title row with its separator. */
void PDU_LUI_DrawTitleText(const char *pszText);
/* Clears the screen, then the menu's own title as the title row. */
void PDU_LUI_DrawMenuTitle(const CIvraMenuBase *pMenu);
/* The y of row r (0 the title) in a layout of `rows` rows under the title; 0xFFFF beyond it. */
u16 PDU_LUI_RowY(u8 u8Row, u8 u8Rows);
/* One text row of a layout of `rows` (at most 3) rows: inverse 1 white on black; scroll bar 1 keeps
 * the 5-pixel column; alignment 0 left, 1 centre, 2 right. Nothing for a null text or a bad row. */
void PDU_LUI_DrawRowText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar, u8 u8Row, u8 u8Align, u8 u8Rows);
/* The bottom row cleared and the text right-aligned 3 pixels from the edge (flush right when that
 * does not fit, from x 0 when the text is wider than the row). */
void PDU_LUI_DrawBottomText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar);

u16 PDU_LUI_CopySignalIds(const LuiSigRef *pstList, u16 u16Count, u16 *pu16Out, u16 u16OutCount);
double PDU_LUI_Power(float fX, u8 u8N);
/* Byte length of a value list {4-byte head; u16 n; n x (u16 id, u16 length, data)}; 0 for null. */
u16 PDU_LUI_GetValueListLength(const u8 *pu8List);
u16 PDU_LUI_TextInList(const char *const *ppszTexts, u16 u16N, const char *pszText);
/* The distinct display conditions of the signals, in order, up to the room of the output. */
u16 PDU_LUI_CollectSignalConditions(const LuiSigRef *pstRefs, u16 u16Count, const char **ppszOut, u16 u16OutCount);
/* The positions of the visible signals of the list: no condition, or its result in the 266 answer
 * (the conditions as sent) is 1. A null *ppu16Indexes is allocated first (LUI_MemFree). */
u16 PDU_LUI_BuildVisibleSignalList(const MsgHead *pstReply, u16 **ppu16Indexes, const char *const *ppszConditions,
                                   u16 u16Conditions, const LuiSigList *pstList);
u16 PDU_LUI_GetLocalTime(SysTime *pstTime);

/* 1287 with the 45-byte head: "admin", the local seconds, channel 1; null without a message or a time. */
MsgHead *PDU_LUI_AllocOperLog(void);
/* The record at payload byte 25: {u8 kind; u16 a; u16 b; u16 c; data of at most 13 bytes ("! %d" and
 * cut beyond)}. 0, 1 for a null record or no message, else the send error (the message freed). */
u16 PDU_LUI_SendOperLogCode(const LuiOperLogCode *pstRecord, u16 u16Requester);
/* The text at payload byte 25, cut to 20 characters, zero-padded. */
u16 PDU_LUI_SendOperLogText(const char *pszText, u16 u16Requester);

#endif
