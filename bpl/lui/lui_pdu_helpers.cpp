/* Row layout, titles, visible signals and the short operation log of the four-line menus. */
#include "lui_pdu_helpers.h"

#include <cstdio>
#include <cstring>

#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_helpers.h"
#include "lui_menu_plain.h"
#include "lui_public.h"
#include "lui_types.h"
#include "qta.h"

namespace {

/* The y of row r of a layout of n rows under the title: the rows spread evenly down the screen. */
s32 RowYOf(const LuiLineGeometry &stG, u8 u8Row, u8 u8Rows)
{
    // Signed arithmetic on purpose: when the lines do not fit, the gap turns negative and the rows
    // overlap instead of wrapping to huge values. Height 64 with lines of 20 and three rows gives
    // a gap of -5 and rows at 15, 29 and 44.
    const s32 s32H = stG.stM.u16Height;
    const s32 s32P = stG.u16LineH;
    const s32 s32N = u8Rows;
    const s32 s32Gap = (s32N != 0) ? (s32H - s32P * (s32N + 1)) / s32N : 0;
    if (u8Row == 0) {
        return 0;
    }
    if (u8Row == 1) {
        return s32P + s32Gap;
    }
    // Later rows are counted up from the bottom edge, so the last one ends exactly on it and the
    // remainder of the gap division falls between rows 1 and 2. Height 64, lines of 15, three
    // rows: gap 1, rows at 16, 33 and 49.
    return s32H - s32P * (s32N - u8Row + 1) - s32Gap * (s32N - u8Row);
}

bool RowGeometry(LuiLineGeometry *pstG)
{
    // A screen with no room beside the scroll bar column, or a zero line height, yields no layout,
    // and both callers stop before computing a position.
    return LUI_GetLineGeometry(pstG) && pstG->stM.u16Width > LUI_SCROLL_BAR_WIDTH + 1 && pstG->u16LineH != 0;
}

/* The four-line menus' operation log: 45 bytes, texts of 20 characters, none without the time. */
const LuiOperLogForm kShortOperLog = {PDU_LUI_OPER_LOG_LEN, PDU_LUI_OPER_TEXT_MAX, 1, "! %d"};

}  // namespace

CIvraMenuBase *PDU_LUI_NewConditionalMenu(const void *pParam) { return LUI_CreateConditionalNode(pParam); }

void PDU_LUI_DrawTitleText(const char *pszText) { LUI_ClearAndDrawTitle(pszText); }

void PDU_LUI_DrawMenuTitle(const CIvraMenuBase *pMenu) { LUI_ClearAndDrawTitlePath(pMenu); }

u16 PDU_LUI_RowY(u8 u8Row, u8 u8Rows)
{
    LuiLineGeometry stG = {};
    if (u8Row > u8Rows || u8Rows > 3 || !RowGeometry(&stG)) {
        return 0xFFFFu;
    }
    const s32 s32Y = RowYOf(stG, u8Row, u8Rows);
    // A line taller than the screen can give a negative y; unclamped, -2 would become 65534 in the
    // cast.
    return static_cast<u16>((s32Y > 0) ? s32Y : 0);
}

void PDU_LUI_DrawRowText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar, u8 u8Row, u8 u8Align, u8 u8Rows)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiLineGeometry stG = {};
    if (pszText == nullptr || pDisplay == nullptr || u8Row > u8Rows || u8Rows > 3 || !RowGeometry(&stG)) {
        return;
    }
    const u16 u16W = stG.stM.u16Width;
    const u16 u16H = stG.stM.u16Height;
    // The strip covers the six rightmost columns from under the title text to the last line, not
    // just this row. It is cleared before the text is drawn, or it would erase the end of a row
    // reaching that far.
    if (u8ScrollBar == 0 && u16H > stG.u16FontH) {
        /* a scroll bar of the screen before is not left beside the rows */
        const LuiCornerRect stBar = {static_cast<u16>(u16W - 6), stG.u16FontH, static_cast<u16>(u16W - 1),
                                     static_cast<u16>(u16H - 1)};
        (void)pDisplay->ClearRect(&stBar);
    }
    const s32 s32Y = RowYOf(stG, u8Row, u8Rows);
    LUI_DrawTextRowAt(pszText, u8Inverse, u8ScrollBar, static_cast<u16>((s32Y > 0) ? s32Y : 0), u8Align);
}

void PDU_LUI_DrawBottomText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

u16 PDU_LUI_CopySignalIds(const LuiSigRef *pstList, u16 u16Count, u16 *pu16Out, u16 u16OutCount)
{
    return LUI_CopySigIds(pstList, u16Count, pu16Out, u16OutCount);
}

double PDU_LUI_Power(float fX, u8 u8N) { return LUI_Power(fX, u8N); }

u16 PDU_LUI_GetValueListLength(const u8 *pu8List)
{
    return (pu8List != nullptr) ? CLuiFrame::GetReplyListLength(pu8List) : 0;
}

u16 PDU_LUI_TextInList(const char *const *ppszTexts, u16 u16N, const char *pszText)
{
    return LUI_IsNameListed(ppszTexts, u16N, pszText);
}

// Pass the same array and the returned count on to PDU_LUI_BuildVisibleSignalList, which looks up
// each signal's result by the conditions as they were sent.
u16 PDU_LUI_CollectSignalConditions(const LuiSigRef *pstRefs, u16 u16Count, const char **ppszOut, u16 u16OutCount)
{
    return LUI_CollectVisibleFormulas(pstRefs, u16Count, ppszOut, u16OutCount);
}

u16 PDU_LUI_BuildVisibleSignalList(const MsgHead *pstReply, u16 **ppu16Indexes, const char *const *ppszConditions,
                                   u16 u16Conditions, const LuiSigList *pstList)
{
    return LUI_BuildVisibleList(pstReply, ppu16Indexes, ppszConditions, u16Conditions, pstList);
}

u16 PDU_LUI_GetLocalTime(SysTime *pstTime) { return LUI_GetLocalTime(pstTime); }

// The three log functions share kShortOperLog so that they agree on the message length and the cut
// of the text: a head of 25 bytes plus a record of 20 makes the 45.
MsgHead *PDU_LUI_AllocOperLog(void) { return LUI_AllocOperLogAs(&kShortOperLog); }

// The kind and three u16 fields take 7 of the record's 20 bytes, which leaves the 13 for data.
u16 PDU_LUI_SendOperLogCode(const LuiOperLogCode *pstRecord, u16 u16Requester)
{
    return LUI_SendOperLogRecordAs(&kShortOperLog, pstRecord, u16Requester);
}

u16 PDU_LUI_SendOperLogText(const char *pszText, u16 u16Requester)
{
    return LUI_SendOperLogTextAs(&kShortOperLog, pszText, u16Requester);
}
