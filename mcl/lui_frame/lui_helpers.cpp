/* Line texts, titles, signal-id lists and the power helper of the LCD menus. */
#include "lui_helpers.h"

#include <cstring>

#include "ivra_cfg.h"
#include "lui_display.h"
#include "lui_frame.h"

namespace {

using LineGeometry = LuiLineGeometry;

// Returns false only when there is no display; *pstG is then left as it was. The high byte of the
// cell key is used as the font height, and a line is that height plus the display's line gap. With
// a cell key of 0x0810 and a gap of 2, the font height is 8 and the line height 10.
bool Geometry(CLuiDisplay *pDisplay, LineGeometry *pstG)
{
    if (pDisplay == nullptr) {
        return false;
    }
    pstG->stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &pstG->stM);
    pstG->u16FontH = static_cast<u16>(pstG->stM.u16CellKey >> 8);
    pstG->u16LineH = static_cast<u16>(pstG->u16FontH + pDisplay->GetLineGap());
    return true;
}

u16 LineY(const LineGeometry &stG, u8 u8Line)
{
    const s32 s32L = stG.u16LineH;
    const s32 s32H = stG.stM.u16Height;
    switch (u8Line) {
    case 0:
        return 0;
    case 1: {
        const s32 s32Y = s32L + (s32H - 3 * s32L) / 2;
        return static_cast<u16>((s32Y > 0) ? s32Y : 0);
    }
    default:
        return static_cast<u16>((s32H > s32L) ? s32H - s32L : 0);
    }
}

// Only the value 1 inverts, which swaps the 0xFF and 0 bytes; any other value draws normally. The
// mask keeps the low five bits of the alignment.
LuiTextStyle Style(u8 u8Align, u8 u8Inverted, u16 u16FontKey)
{
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(u8Align & 0x1Fu), static_cast<u8>((u8Inverted == 1) ? 0xFF : 0),
                            static_cast<u8>((u8Inverted == 1) ? 0 : 0xFF), u16FontKey};
    return stStyle;
}

}  // namespace

// Copies no more than the smaller of the two counts and returns how many ids were written, so a
// short buffer cuts the list without an error.
u16 LUI_CopySigIds(const LuiSigRef *pstEntries, u16 u16Count, u16 *pu16Ids, u16 u16Size)
{
    if (pstEntries == nullptr || pu16Ids == nullptr) {
        return 0;
    }
    const u16 u16N = (u16Count < u16Size) ? u16Count : u16Size;
    for (u16 i = 0; i < u16N; ++i) {
        pu16Ids[i] = pstEntries[i].u16SigId;
    }
    return u16N;
}

// Compares by content, not by pointer; null entries in the list are skipped.
u16 LUI_IsNameListed(const char *const *ppszList, u16 u16Count, const char *pszText)
{
    if (ppszList == nullptr || pszText == nullptr) {
        return 0;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (ppszList[i] != nullptr && strcmp(ppszList[i], pszText) == 0) {
            return 1;
        }
    }
    return 0;
}

// Multiplies in double, so a count of 0 gives 1.0 and base 10 with count 3 gives 1000.
double LUI_Power(float fBase, u8 u8Count)
{
    double dResult = 1.0;
    for (u8 i = 0; i < u8Count; ++i) {
        dResult *= static_cast<double>(fBase);
    }
    return dResult;
}

void LUI_ClearAndDrawTitle(const char *pszText)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    LineGeometry stG = {};
    // Checked before the clear, so that the old screen stays when the new title could not be
    // drawn.
    if (pFrame == nullptr || !Geometry(pDisplay, &stG)) {
        return;
    }
    (void)pDisplay->ClearScreen();
    pFrame->DrawTitle(stG.stM.u16CellKey, pszText, LUI_ALIGN_LEFT);
}

void LUI_ClearAndDrawTitlePath(const CIvraMenuBase *pMenu)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    LineGeometry stG = {};
    if (pFrame == nullptr || !Geometry(pDisplay, &stG)) {
        return;
    }
    (void)pDisplay->ClearScreen();
    pFrame->DrawTitlePath(stG.stM.u16CellKey, pMenu, 1);
}

u16 LUI_LineY(u8 u8Line)
{
    LineGeometry stG = {};
    if (!Geometry(CLuiDisplay::GetInstance(), &stG)) {
        return 0;
    }
    return LineY(stG, u8Line);
}

bool LUI_GetLineGeometry(LuiLineGeometry *pstG)
{
    return pstG != nullptr && Geometry(CLuiDisplay::GetInstance(), pstG);
}

// The text is drawn in a rectangle one line high. With a scroll bar its width is kept free at the
// right edge, unless the display is narrower than the bar, where the subtraction would wrap.
void LUI_DrawTextRowAt(const char *pszText, u8 u8Inverted, u8 u8ScrollBar, u16 u16Y, u8 u8Align)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LineGeometry stG = {};
    if (pszText == nullptr || !Geometry(pDisplay, &stG)) {
        return;
    }
    const u16 u16W = stG.stM.u16Width;
    LuiRect stRect = {0, u16Y,
                      static_cast<u16>((u8ScrollBar != 0 && u16W >= LUI_SCROLL_BAR_WIDTH) ? u16W - LUI_SCROLL_BAR_WIDTH : u16W),
                      stG.u16LineH};
    LuiTextStyle stStyle = Style(u8Align, u8Inverted, stG.stM.u16FontKey);
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

void LUI_DrawLineText(const char *pszText, u8 u8Inverted, u8 u8ScrollBar, u8 u8Line, u8 u8Align)
{
    // Larger numbers must be dropped here, since LineY would place them on the bottom row.
    if (u8Line <= 2) {
        LUI_DrawTextRowAt(pszText, u8Inverted, u8ScrollBar, LUI_LineY(u8Line), u8Align);
    }
}

void LUI_DrawBottomText(const char *pszText, u8 u8Inverted, u8 u8ScrollBar)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LineGeometry stG = {};
    if (pszText == nullptr || !Geometry(pDisplay, &stG)) {
        return;
    }
    const u16 u16W = stG.stM.u16Width;
    const u16 u16H = stG.stM.u16Height;
    const u16 u16Avail = (u8ScrollBar != 0 && u16W >= LUI_SCROLL_BAR_WIDTH) ? u16W - LUI_SCROLL_BAR_WIDTH : u16W;
    const u16 u16Y = LineY(stG, 2);
    // The corners below are inclusive, so a zero width or height would turn into 65535 after the
    // subtraction of 1.
    if (u16Avail == 0 || u16H == 0) {
        return;
    }
    const LuiCornerRect stClear = {0, u16Y, static_cast<u16>(u16Avail - 1), static_cast<u16>(u16H - 1)};
    (void)pDisplay->ClearRect(&stClear);
    // The low byte of the cell key serves as the width of one cell.
    const u32 u32Text = pDisplay->GetTextCells(pszText) * (stG.stM.u16CellKey & 0xFFu);
    LuiRect stRect = {0, u16Y, u16Avail, stG.u16LineH};
    // Text that fits gets a rectangle of just its own width, pushed right: 5 cells of 8 on 128
    // free columns take 40 and start at 88 less the margin, or at 88 if the margin does not fit.
    // Wider text keeps the whole row.
    if (u32Text <= u16Avail) {
        stRect.w = static_cast<u16>(u32Text);
        stRect.x = static_cast<u16>((u32Text + LUI_BOTTOM_MARGIN < u16Avail) ? u16Avail - u32Text - LUI_BOTTOM_MARGIN
                                                                             : u16Avail - u32Text);
    }
    LuiTextStyle stStyle = Style(LUI_ALIGN_CENTRE, u8Inverted, stG.stM.u16FontKey);
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

/* ---- visible signals ---- */

namespace {

// Null also when there is no configuration; LUI_BuildVisibleList then treats the entry as
// unconditional.
const char *VisibleExpr(const LuiSigRef &stRef)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetDisplayCondition(stRef.u16EquipTypeId, stRef.u16SigId) : nullptr;
}

}  // namespace

// Lists each distinct formula once, in entry order, and stops when the list is full. The list
// holds the configuration's own pointers, not copies.
u16 LUI_CollectVisibleFormulas(const LuiSigRef *pstEntries, u16 u16Count, const char **ppszList, u16 u16Capacity)
{
    if (pstEntries == nullptr || ppszList == nullptr) {
        return 0;
    }
    u16 u16Listed = 0;
    for (u16 i = 0; i < u16Count && u16Listed < u16Capacity; ++i) {
        const char *pszExpr = VisibleExpr(pstEntries[i]);
        if (pszExpr != nullptr && LUI_IsNameListed(ppszList, u16Listed, pszExpr) == 0) {
            ppszList[u16Listed++] = pszExpr;
        }
    }
    return u16Listed;
}

// Writes the indexes of the visible entries, not their signal ids: if only entry 1 of four is
// hidden, the list is 0, 2, 3 and the result 3. The buffer is allocated when *ppu16Visible is null
// and reused otherwise, so one passed in must have room for all entries of pstList. Unused slots
// are 0, which is also a valid index, so readers must go by the returned count.
u16 LUI_BuildVisibleList(const MsgHead *pstReply, u16 **ppu16Visible, const char *const *ppszNames, u16 u16Names,
                         const LuiSigList *pstList)
{
    if (ppu16Visible == nullptr || pstList == nullptr || (pstList->pstEntries == nullptr && pstList->u16Count != 0)) {
        return 0;
    }
    if (*ppu16Visible == nullptr) {
        *ppu16Visible = static_cast<u16 *>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(u16) * ((pstList->u16Count != 0) ? pstList->u16Count : 1u),
                           __FILE__, __LINE__));
        if (*ppu16Visible == nullptr) {
            return 0;
        }
    }
    u16 *pu16Visible = *ppu16Visible;
    memset(pu16Visible, 0, sizeof(u16) * pstList->u16Count);
    const u8 *pu8Payload = (pstReply != nullptr) ? IVRA_MsgPayload(pstReply) : nullptr;
    const u16 u16Len = (pstReply != nullptr) ? pstReply->u16PayloadLen : 0;
    u16 u16Shown = 0;
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        const char *pszExpr = VisibleExpr(pstList->pstEntries[i]);
        // An entry without a formula shows even when there is no reply.
        bool bVisible = pszExpr == nullptr;
        if (!bVisible) {
            const u8 *pu8Result = LUI_GetFormulaResult(pu8Payload, u16Len, ppszNames, u16Names, pszExpr);
            // The result value is four bytes from offset 2, low byte first, and must equal exactly
            // 1; a formula without a result hides its entry. The top byte is widened to u32 so
            // that its shift cannot run into the sign bit.
            bVisible = pu8Result != nullptr && (pu8Result[2] | (pu8Result[3] << 8) | (pu8Result[4] << 16) |
                                                (static_cast<u32>(pu8Result[5]) << 24)) == 1u;
        }
        if (bVisible) {
            pu16Visible[u16Shown++] = i;
        }
    }
    return u16Shown;
}
