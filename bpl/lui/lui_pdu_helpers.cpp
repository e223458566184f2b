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
#include "lui_public.h"
#include "lui_types.h"
#include "qta.h"

namespace {

struct Geometry {
    LuiScreenMetrics stM;
    u16 u16FontH;
    u16 u16Pitch;   /* font height + line spacing */
};

bool GetGeometry(CLuiDisplay *pDisplay, Geometry *pstG)
{
    if (pDisplay == nullptr) {
        return false;
    }
    pstG->stM = {};
    const u8 u8Gap = pDisplay->GetLineGap();
    pDisplay->GetMetrics(u8Gap, &pstG->stM);
    pstG->u16FontH = static_cast<u16>(pstG->stM.u16CellKey >> 8);
    pstG->u16Pitch = static_cast<u16>(pstG->u16FontH + u8Gap);
    return pstG->stM.u16Width > LUI_SCROLL_BAR_WIDTH + 1 && pstG->u16Pitch != 0;
}

LuiTextStyle Style(u8 u8Align, u8 u8Inverse, u16 u16FontKey)
{
    return {LUI_STYLE_FLAGS(u8Align & 0x1Fu), static_cast<u8>((u8Inverse == 1) ? 0xFF : 0),
            static_cast<u8>((u8Inverse == 1) ? 0 : 0xFF), u16FontKey};
}

s32 RowYOf(const Geometry &stG, u8 u8Row, u8 u8Rows)
{
    const s32 s32H = stG.stM.u16Height;
    const s32 s32P = stG.u16Pitch;
    const s32 s32N = u8Rows;
    const s32 s32Gap = (s32N != 0) ? (s32H - s32P * (s32N + 1)) / s32N : 0;
    if (u8Row == 0) {
        return 0;
    }
    if (u8Row == 1) {
        return s32P + s32Gap;
    }
    return s32H - s32P * (s32N - u8Row + 1) - s32Gap * (s32N - u8Row);
}

}  // namespace

CIvraMenuBase *PDU_LUI_NewConditionalMenu(const void *pParam)
{
    const auto *pstItem = static_cast<const LuiConditionalItem *>(pParam);
    if (pstItem == nullptr || pstItem->pfnFactory == nullptr) {
        return nullptr;
    }
    CIvraMenuBase *pMenu = pstItem->pfnFactory(pstItem->pParam);
    if (pMenu != nullptr) {
        pMenu->SetNodeKind(2);
    }
    return pMenu;
}

void PDU_LUI_DrawTitleText(const char *pszText) { LUI_ClearAndDrawTitle(pszText); }

void PDU_LUI_DrawMenuTitle(const CIvraMenuBase *pMenu) { LUI_ClearAndDrawTitlePath(pMenu); }

u16 PDU_LUI_RowY(u8 u8Row, u8 u8Rows)
{
    Geometry stG = {};
    if (u8Row > u8Rows || u8Rows > 3 || !GetGeometry(CLuiDisplay::GetInstance(), &stG)) {
        return 0xFFFFu;
    }
    const s32 s32Y = RowYOf(stG, u8Row, u8Rows);
    return static_cast<u16>((s32Y > 0) ? s32Y : 0);
}

void PDU_LUI_DrawRowText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar, u8 u8Row, u8 u8Align, u8 u8Rows)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    Geometry stG = {};
    if (pszText == nullptr || u8Row > u8Rows || u8Rows > 3 || !GetGeometry(pDisplay, &stG)) {
        return;
    }
    const u16 u16W = stG.stM.u16Width;
    const u16 u16H = stG.stM.u16Height;
    if (u8ScrollBar == 0 && u16H > stG.u16FontH) {
        const LuiCornerRect stBar = {static_cast<u16>(u16W - 6), stG.u16FontH, static_cast<u16>(u16W - 1),
                                     static_cast<u16>(u16H - 1)};
        (void)pDisplay->ClearRect(&stBar);
    }
    const s32 s32Y = RowYOf(stG, u8Row, u8Rows);
    LuiRect stRect = {0, static_cast<u16>((s32Y > 0) ? s32Y : 0),
                      static_cast<u16>((u8ScrollBar != 0) ? u16W - LUI_SCROLL_BAR_WIDTH : u16W), stG.u16Pitch};
    LuiTextStyle stStyle = Style(u8Align, u8Inverse, stG.stM.u16FontKey);
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

void PDU_LUI_DrawBottomText(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    Geometry stG = {};
    if (pszText == nullptr || !GetGeometry(pDisplay, &stG) || stG.stM.u16Height < stG.u16Pitch) {
        return;
    }
    const u16 u16W = stG.stM.u16Width;
    const u16 u16Avail = static_cast<u16>((u8ScrollBar != 0) ? u16W - LUI_SCROLL_BAR_WIDTH : u16W);
    const u16 u16Y = static_cast<u16>(stG.stM.u16Height - stG.u16Pitch);
    const LuiCornerRect stClear = {0, u16Y, static_cast<u16>((u8ScrollBar != 0) ? u16W - 6 : u16W - 1),
                                   static_cast<u16>(stG.stM.u16Height - 1)};
    (void)pDisplay->ClearRect(&stClear);
    const u32 u32Text = pDisplay->GetTextCells(pszText) * (stG.stM.u16CellKey & 0xFFu);
    LuiRect stRect = {0, u16Y, u16Avail, stG.u16Pitch};
    if (u32Text <= u16Avail) {
        stRect.w = static_cast<u16>(u32Text);
        stRect.x = static_cast<u16>((u32Text + LUI_BOTTOM_MARGIN < u16Avail) ? u16Avail - u32Text - LUI_BOTTOM_MARGIN
                                                                             : u16Avail - u32Text);
    }
    LuiTextStyle stStyle = Style(LUI_ALIGN_LEFT, u8Inverse, stG.stM.u16FontKey);
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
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

MsgHead *PDU_LUI_AllocOperLog(void)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return nullptr;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_USR_OPER_LOG, PDU_LUI_OPER_LOG_LEN);
    if (pstMsg == nullptr) {
        return nullptr;
    }
    SysTime stTime = {};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (PDU_LUI_GetLocalTime(&stTime) != 0 || QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        IVRA_MsgFree(pstMsg);
        return nullptr;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memset(pu8, 0, PDU_LUI_OPER_LOG_LEN);
    memcpy(pu8, "admin", 5);
    u8 *pu8Time = pu8 + LUI_USER_NAME_LEN;
    IVRA_PutU32LE(u32Seconds, &pu8Time);
    pu8[24] = 1;
    return pstMsg;
}

namespace {

u16 SendToUserManager(MsgHead *pstMsg, u16 u16Requester)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const u16 u16Ret = (pFrame != nullptr) ? pFrame->SendMsg(IVRA_MODULE_USER, pstMsg, u16Requester) : 1u;
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

}  // namespace

u16 PDU_LUI_SendOperLogCode(const LuiOperLogCode *pstRecord, u16 u16Requester)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = PDU_LUI_AllocOperLog();
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg) + PDU_LUI_OPER_HEAD_LEN;
    *pu8++ = pstRecord->u8Kind;
    IVRA_PutU16LE(pstRecord->u16Value1, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value2, &pu8);
    IVRA_PutU16LE(pstRecord->u16Value3, &pu8);
    u16 u16Len = pstRecord->u16DataLen;
    if (u16Len > PDU_LUI_OPER_DATA_MAX) {
        LUI_LOG(IVRA_LOG_ERR, "! %d", u16Len);
        u16Len = PDU_LUI_OPER_DATA_MAX;
    }
    if (u16Len != 0 && pstRecord->pu8Data != nullptr) {
        memcpy(pu8, pstRecord->pu8Data, u16Len);
    }
    return SendToUserManager(pstMsg, u16Requester);
}

u16 PDU_LUI_SendOperLogText(const char *pszText, u16 u16Requester)
{
    if (pszText == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = PDU_LUI_AllocOperLog();
    if (pstMsg == nullptr) {
        return 1;
    }
    const size_t uLen = strnlen(pszText, PDU_LUI_OPER_TEXT_MAX);
    memcpy(IVRA_MsgPayload(pstMsg) + PDU_LUI_OPER_HEAD_LEN, pszText, uLen);
    return SendToUserManager(pstMsg, u16Requester);
}
