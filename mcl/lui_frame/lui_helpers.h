/*
 * The small helpers every LCD menu shares: a text in one of the screen's
 * three text lines (title at the top, the middle line, the bottom line), the
 * screen cleared with a title, and the three helpers that turn a menu's
 * signal list into the list of its signals that are visible now (the
 * signals' display conditions, sent to the equipment manager as 266, and its
 * answer). The local time and the LCD's operation log are in lui_public.h.
 * They keep no state and run only in "LUI_TASK".
 */
#ifndef LUI_HELPERS_H
#define LUI_HELPERS_H

#include "lui_menu_base.h"
#include "lui_public.h"
#include "lui_types.h"
#include "msg_manager.h"

/* Width the scroll bar keeps at the right of a line. */
#define LUI_SCROLL_BAR_WIDTH 5u
/* Margin kept right of a bottom-line text when there is room for it. */
#define LUI_BOTTOM_MARGIN 3u

/* The signal ids of the entries, as many as the smaller count; 0 when a pointer is null. */
u16 LUI_CopySigIds(const LuiSigRef *pstEntries, u16 u16Count, u16 *pu16Ids, u16 u16Size);
/* The display-condition expressions of the entries, each once, in entry order, up to the capacity;
 * their count (0 when a pointer is null). */
u16 LUI_CollectVisibleFormulas(const LuiSigRef *pstEntries, u16 u16Count, const char **ppszList, u16 u16Capacity);
/* 1 when the text equals one of the first count texts of the list, else 0. */
u16 LUI_IsNameListed(const char *const *ppszList, u16 u16Count, const char *pszText);
/* The visible list of a signal list: the indexes of its entries, in entry order, that have no display
 * condition or whose condition's result in the 266 reply (looked up by its position in the u16Names
 * expression texts that were sent) is 1. A null *ppu16Visible is allocated first, one u16 per entry,
 * on LUI_MemHandle (free it with LUI_MemFree). The number of visible entries; 0 when the list
 * cannot be had. */
u16 LUI_BuildVisibleList(const MsgHead *pstReply, u16 **ppu16Visible, const char *const *ppszNames, u16 u16Names,
                         const LuiSigList *pstList);
/* base to the power count in double precision; count 0 gives 1.0. */
double LUI_Power(float fBase, u8 u8Count);

/* ClearScreen, then the title drawn left-aligned. */
void LUI_ClearAndDrawTitle(const char *pszText);
/* ClearScreen, then the menu's title path of depth 1. */
void LUI_ClearAndDrawTitlePath(const CIvraMenuBase *pMenu);
/* The display's metrics at its line gap and the height of a text line (font height + line gap). */
typedef struct {
    LuiScreenMetrics stM;
    u16 u16FontH;
    u16 u16LineH;
} LuiLineGeometry;
/* False without a display. */
bool LUI_GetLineGeometry(LuiLineGeometry *pstG);
/* The y of a text line: 0 the title, 1 the middle line, 2 the bottom line. */
u16 LUI_LineY(u8 u8Line);
/* The text in the line of its height at y (its rectangle is redrawn, nothing else cleared), normal or
 * inverted (1), the full width or the width left of the scroll bar; alignment LUI_ALIGN_*. */
void LUI_DrawTextRowAt(const char *pszText, u8 u8Inverted, u8 u8ScrollBar, u16 u16Y, u8 u8Align);
/* The text in line 0..2 (its rectangle is redrawn, nothing else cleared), normal or inverted
 * (1), the full width or the width left of the scroll bar; alignment LUI_ALIGN_*. */
void LUI_DrawLineText(const char *pszText, u8 u8Inverted, u8 u8ScrollBar, u8 u8Line, u8 u8Align);
/* The bottom line cleared and the text drawn ending 3 pixels before its right edge when there is
 * room for that margin, else at the edge; a text wider than the line from x 0, cut. */
void LUI_DrawBottomText(const char *pszText, u8 u8Inverted, u8 u8ScrollBar);

#endif
