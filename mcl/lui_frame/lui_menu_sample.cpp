/* The sampled-value menu. */
#include "lui_menu_sample.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_public.h"
#include "qta.h"

namespace {

// Builds the value byte by byte, low byte first, so the pointer needs no alignment and the host's
// byte order does not matter: bytes 0x34 0x12 give 0x1234.
u16 U16At(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }
u32 U32At(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

/* An entry of a 513 answer: {u16 signal id; u16 length; value}. */
constexpr u16 kEntryHead = 4;
/* Room for a formatted number, an enumeration's text or a date. */
constexpr u16 kValueText = 47;
/* The address item's left edge. */
constexpr u16 kAddressX = 20;

}  // namespace

// Equipment id and type come from the first entry alone, so the list is taken to describe one
// equipment. An id of 0xFFFF there marks the equipment as still to be looked up, and it stays so
// until OnEquipInfoReply or SetEquipId replaces it.
CBarMenuSample::CBarMenuSample(const LuiSigList *pstList) : m_pstList(pstList)
{
    if (pstList != nullptr && pstList->pstEntries != nullptr && pstList->u16Count != 0) {
        m_u16EquipId = pstList->pstEntries[0].u16EquipId;
        m_u16EquipTypeId = pstList->pstEntries[0].u16EquipTypeId;
    }
    if (pstList != nullptr) {
        m_u16Ordinal = pstList->u8Ordinal;
        m_u8AccessLevel = pstList->u8AccessLevel;
    }
}

// Frees whatever is held if the menu is deleted while still current. OnLeave resets each pointer
// after freeing it, so a normal leave followed by deletion does not free a block twice.
CBarMenuSample::~CBarMenuSample() { OnLeave(); }

CIvraMenuBase *CBarMenuSample::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuSample(static_cast<const LuiSigList *>(pParam));
}

// Gives 0 for a missing list as well as for missing entries, so callers can size arrays and
// queries with it without testing both pointers themselves.
u16 CBarMenuSample::ListCount() const
{
    return (m_pstList != nullptr && m_pstList->pstEntries != nullptr) ? m_pstList->u16Count : 0;
}

// Starts the chain that ends in Draw: an equipment lookup if needed, then the values, then the
// display conditions if there are some. Until the answers arrive only the title is on the screen.
void CBarMenuSample::SendQuery()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    DrawTitle();
    const u16 u16Count = ListCount();
    // Allocated only when not already held, so a second call before OnLeave reuses the array. The
    // extra element keeps the size above zero for an empty list.
    if (m_pu16SigIds == nullptr) {
        m_pu16SigIds = new (std::nothrow) u16[u16Count + 1u];
    }
    if (m_pu16SigIds == nullptr) {
        return;
    }
    /* a row without a list shows no signal */
    const LuiSigRef *pstEntries = (m_pstList != nullptr) ? m_pstList->pstEntries : nullptr;
    (void)LUI_CopySigIds(pstEntries, u16Count, m_pu16SigIds, u16Count);
    if (m_ppszFormulas == nullptr) {
        m_ppszFormulas = new (std::nothrow) const char *[u16Count + 1u];
    }
    if (m_ppszFormulas == nullptr) {
        return;
    }
    // The array belongs to this menu, but OnLeave frees the array alone and not the texts its
    // elements point to.
    m_u16Formulas = LUI_CollectVisibleFormulas(pstEntries, u16Count, m_ppszFormulas, u16Count);
    m_u16Index = 0;
    // With the id still unknown a value query would name no real equipment, so only the lookup
    // goes out here; OnEquipInfoReply sends the value query once it has the id.
    if (m_u16EquipId == LUI_EQUIP_BY_ORDINAL) {
        (void)LUI_SendEquipInfoQuery(m_u16EquipTypeId, 0, LUI_OWNER_CURRENT);
    } else {
        SendValueQuery();
    }
}

void CBarMenuSample::SendValueQuery()
{
    // The id array is missing when its allocation failed or after OnLeave; no query is sent then.
    if (m_pu16SigIds != nullptr) {
        (void)LUI_SendSigQuery(m_u16EquipId, ListCount(), m_pu16SigIds, LUI_OWNER_CURRENT);
    }
}

void CBarMenuSample::OnRefresh()
{
    /* an equipment not found yet is looked for again: it may have come since */
    if (m_u16EquipId == LUI_EQUIP_BY_ORDINAL) {
        (void)LUI_SendEquipInfoQuery(m_u16EquipTypeId, 0, LUI_OWNER_CURRENT);
    } else {
        SendValueQuery();
    }
}

void CBarMenuSample::DeleteItem()
{
    delete m_pItem;
    m_pItem = nullptr;
}

// The two arrays made with new[] go back through delete[], while the answer copy and the visible
// list come from the LUI helpers and go back through LUI_MemFree; the pairs must not be mixed. A
// looked-up equipment id is kept, so the next entry asks for the values directly.
void CBarMenuSample::OnLeave()
{
    delete[] m_pu16SigIds;
    m_pu16SigIds = nullptr;
    delete[] m_ppszFormulas;
    m_ppszFormulas = nullptr;
    m_u16Formulas = 0;
    LUI_MemFree(m_pu8Answer);
    m_pu8Answer = nullptr;
    m_u16AnswerLen = 0;
    LUI_MemFree(m_pu16Visible);
    m_pu16Visible = nullptr;
    m_u16Visible = 0;
    DeleteItem();
}

void CBarMenuSample::OnKeyUp(const LuiKeyEvent *)
{
    // Covers both the time before the first list and an empty one; without it, 0 visible signals
    // would make the wrap below compute index -1.
    if (m_pu16Visible == nullptr || m_u16Index >= m_u16Visible) {
        return;
    }
    // Wraps at the top: with 3 visible signals, index 0 goes to 2 and index 2 to 1.
    m_u16Index = static_cast<u16>((m_u16Index == 0) ? m_u16Visible - 1 : m_u16Index - 1);
    Draw();
}

void CBarMenuSample::OnKeyDown(const LuiKeyEvent *)
{
    if (m_pu16Visible == nullptr || m_u16Index >= m_u16Visible) {
        return;
    }
    m_u16Index = static_cast<u16>((m_u16Index + 1u >= m_u16Visible) ? 0 : m_u16Index + 1);
    Draw();
}

// Draws from the last good answer, so earlier values stay on the screen when a reply is missing;
// with no answer yet, Draw returns at once. State 2 is the one a completed reply also leads to.
void CBarMenuSample::OnReplyTimeout()
{
    Draw();
    m_u8State = 2;
}

// Each answer triggers the next step of the chain. State 2 is set only at the end of it: after the
// values when there are no display conditions, otherwise after the conditions' results.
void CBarMenuSample::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr) {
        return;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        OnEquipInfoReply(pstMsg);
        break;
    case IVRA_MSG_EQ_QUERY_SIG:
        OnValueReply(pstMsg);
        break;
    case IVRA_MSG_EQ_EVAL_EXPR:
        RebuildVisibleList(pstMsg);
        Draw();
        m_u8State = 2;
        break;
    default:
        break;
    }
}

void CBarMenuSample::OnEquipInfoReply(const MsgHead *pstMsg)
{
    // 0xFFFF doubles as "not found", the same value that marks an equipment still to be looked up.
    u16 u16Found = LUI_EQUIP_BY_ORDINAL;
    /* the entry of the menu's ordinal; with ordinal 0 also a group of exactly one entry */
    LuiEquipGroup stGroup;
    if (LUI_ReadOnlyEquipGroup(pstMsg, m_u16EquipTypeId, &stGroup) == 0) {
        for (u16 i = 0; i < stGroup.u16Present; ++i) {
            u16 u16Id = 0;
            u16 u16Number = 0;
            LUI_GetEquipGroupEntry(&stGroup, i, &u16Id, &u16Number);
            // The match is on the entry's number, not on its place: with ordinal 2 and entries (id
            // 10, number 1) and (id 11, number 2), id 11 is taken.
            if (u16Number == m_u16Ordinal) {
                u16Found = u16Id;
                break;
            }
        }
        // Both the count stated in the message and the count of entries present must be 1, so a
        // group with more equipments than it carries is not mistaken for a single one.
        if (u16Found == LUI_EQUIP_BY_ORDINAL && m_u16Ordinal == 0 && stGroup.u16Stated == 1 &&
            stGroup.u16Present == 1) {
            LUI_GetEquipGroupEntry(&stGroup, 0, &u16Found, nullptr);
        }
    }
    // The menu's id stays 0xFFFF here, which makes OnRefresh repeat the lookup at the next
    // time-out.
    if (u16Found == LUI_EQUIP_BY_ORDINAL) {
        LUI_LOG(IVRA_LOG_ERR, "!Can't Find EquipId");
        return;
    }
    m_u16EquipId = u16Found;
    SendValueQuery();
}

void CBarMenuSample::OnValueReply(const MsgHead *pstMsg)
{
    // The copy is made before the old answer is released, so a failed copy leaves the previous
    // values to draw from. A copy is needed because Draw runs again later, on keys and after the
    // conditions' results.
    u8 *pu8Copy = LUI_CopyReplyData(pstMsg);
    if (pu8Copy != nullptr) {
        LUI_MemFree(m_pu8Answer);
        m_pu8Answer = pu8Copy;
        m_u16AnswerLen = pstMsg->u16PayloadLen;
    }
    // Drawing waits for the conditions' results, since they decide which signals may be shown.
    if (m_u16Formulas != 0 && m_ppszFormulas != nullptr) {
        (void)LUI_SendFormulaEvalRequest(m_u16Formulas, m_u16EquipId, m_ppszFormulas, LUI_OWNER_CURRENT);
        return;
    }
    RebuildVisibleList(pstMsg);
    Draw();
    m_u8State = 2;
}

// Keeps the same signal on the screen when the list changes. Its id is remembered rather than its
// position: with 5, 7, 9 visible and 7 shown at index 1, hiding 5 moves 7 to index 0, and the
// index follows. If the signal has gone, the first one is shown.
void CBarMenuSample::RebuildVisibleList(const MsgHead *pstMsg)
{
    u16 u16Shown = 0;
    if (m_pu16Visible != nullptr && m_u16Index < m_u16Visible && m_pu16SigIds != nullptr) {
        u16Shown = m_pu16SigIds[m_pu16Visible[m_u16Index]];
    }
    m_u16Visible = LUI_BuildVisibleList(pstMsg, &m_pu16Visible, m_ppszFormulas, m_u16Formulas, m_pstList);
    m_u16Index = 0;
    for (u16 i = 0; i < m_u16Visible && m_pu16SigIds != nullptr; ++i) {
        if (m_pu16SigIds[m_pu16Visible[i]] == u16Shown) {
            m_u16Index = i;
            break;
        }
    }
}

// Chooses the title in three steps: the name hook's text if the hook is set and returns 0, then
// the menu's own title with the number appended (a title "Rect" and number 3 give "Rect3"), then
// the title path.
void CBarMenuSample::DrawTitle()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pFrame == nullptr || pDisplay == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    char szTitle[IVRA_EQUIP_NAME_SIZE] = {};
    IvraEquipNameHook pfnHook = IVRA_GetEquipNameHook();
    if (pfnHook != nullptr) {
        const EquipNameRequest stRequest = {m_u16EquipId, m_u16EquipTypeId, m_u16Number, pFrame->GetLanguage(), 3,
                                            {0, 0, 0}};
        if (pfnHook(&stRequest, szTitle, sizeof(szTitle)) == 0) {
            szTitle[sizeof(szTitle) - 1] = '\0';
            pFrame->DrawTitle(stM.u16CellKey, szTitle, LUI_ALIGN_LEFT);
            return;
        }
        memset(szTitle, 0, sizeof(szTitle));
    }
    if (m_u16Number != 0) {
        const char *pszTitle = GetTitle();
        (void)snprintf(szTitle, sizeof(szTitle), "%s%d", (pszTitle != nullptr) ? pszTitle : "", m_u16Number);
        pFrame->DrawTitle(stM.u16CellKey, szTitle, LUI_ALIGN_LEFT);
        return;
    }
    pFrame->DrawTitlePath(stM.u16CellKey, this, 1);
}

void CBarMenuSample::Draw()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Both a visible list and an answer are needed, so a key pressed before the first full chain
    // draws nothing.
    if (m_pu16Visible == nullptr || m_pu8Answer == nullptr || pCfg == nullptr || pFrame == nullptr ||
        pDisplay == nullptr || m_pu16SigIds == nullptr) {
        return;
    }
    if (m_u16Visible == 0 || m_u16Index >= m_u16Visible) {
        DeleteItem();
        (void)pDisplay->ClearScreen();
        DrawTitle();
        return;
    }
    const LuiSigRef &stRef = m_pstList->pstEntries[m_pu16Visible[m_u16Index]];
    LuiScreenMetrics stM = {};
    const u8 u8Gap = pDisplay->GetLineGap();
    pDisplay->GetMetrics(u8Gap, &stM);
    // The high byte of the cell key serves as the character height: 0x1008 with a gap of 2 gives a
    // line of 18 pixels.
    const u16 u16Line = static_cast<u16>((stM.u16CellKey >> 8) + u8Gap);
    const u8 u8ScrollBar = (m_u16Visible > 1) ? 1 : 0;
    const u16 u16Avail =
        (u8ScrollBar != 0 && stM.u16Width >= LUI_SCROLL_BAR_WIDTH) ? stM.u16Width - LUI_SCROLL_BAR_WIDTH : stM.u16Width;
    const char *pszName = pCfg->GetSigShortName(m_u16EquipTypeId, m_u16EquipId, stRef.u16SigId, pFrame->GetLanguage());
    if (pszName == nullptr) {
        return;
    }
    LUI_DrawLineText(pszName, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
    // The old item goes before DrawValue may store a new one in m_pItem; otherwise the old one
    // would be lost without being freed.
    DeleteItem();
    DrawValue(stRef.u16SigId, LUI_LineY(2), u16Avail, u16Line, u8ScrollBar);
    if (u8ScrollBar != 0) {
        pFrame->DrawScrollBar(m_u16Index, m_u16Visible, 1);
    }
}

void CBarMenuSample::DrawValue(u16 u16SigId, u16 u16Y, u16 u16Avail, u16 u16Line, u8 u8ScrollBar)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraCfg *pCfg = IvraGetCfgInstance();
    LuiScreenMetrics stM = {};
    const u8 u8Gap = pDisplay->GetLineGap();
    pDisplay->GetMetrics(u8Gap, &stM);
    const u8 u8Language = pFrame->GetLanguage();
    const LuiCornerRect stLine = {0, u16Y, static_cast<u16>(stM.u16Width - 1), static_cast<u16>(stM.u16Height - 1)};
    const u8 *pu8Entry = LUI_FindReplyEntry(m_pu8Answer, m_u16AnswerLen, u16SigId);
    if (pu8Entry == nullptr || u16Y >= stM.u16Height) {
        /* no value for the signal: the last one's line does not stay as if it were this one's */
        LUI_DrawBottomText("", 0, u8ScrollBar);
        return;
    }
    /* the value as its own bytes, zero-padded: a short entry never lets a reader past it */
    const u16 u16ValueLen = U16At(pu8Entry + 2);
    u8 au8Value[LUI_SIG_VALUE_MAX + 1] = {};
    memcpy(au8Value, pu8Entry + kEntryHead, (u16ValueLen < LUI_SIG_VALUE_MAX) ? u16ValueLen : LUI_SIG_VALUE_MAX);
    LuiRect stRect = {0, u16Y, u16Avail, u16Line};
    const u8 u8Type = pCfg->GetDataType(m_u16EquipTypeId, u16SigId);
    // This test and the one for times rely on the numeric order of the CFG_TYPE constants.
    if (u8Type >= CFG_TYPE_U8 && u8Type <= CFG_TYPE_FLOAT) {
        char szText[kValueText + 1] = {};
        (void)pCfg->ValueToText(m_u16EquipTypeId, u16SigId, u8Language, au8Value, u16ValueLen, szText, kValueText);
        const LuiSigRef &stRef = m_pstList->pstEntries[m_pu16Visible[m_u16Index]];
        const char *pszUnit = pCfg->GetSigUnit(m_u16EquipTypeId, stRef.u16EquipId, u16SigId, u8Language);
        const size_t uText = strlen(szText);
        // The unit is added only to a real value and only if the whole fits both the screen and
        // the buffer: on 16 cells, "230.5" and "V" need 6 and become "230.5V". A unit that does
        // not fit is dropped whole rather than cut.
        if (pszUnit != nullptr && strcmp(szText, "NA") != 0 && uText + strlen(pszUnit) < stM.u16Cells &&
            uText + strlen(pszUnit) < kValueText) {
            memcpy(szText + uText, pszUnit, strlen(pszUnit) + 1);
        }
        LUI_DrawBottomText(szText, 0, u8ScrollBar);
        return;
    }
    (void)pDisplay->ClearRect(&stLine);
    if (u8Type >= CFG_TYPE_TIME && u8Type <= CFG_TYPE_MONTH_TIME) {
        SysTime stTime = {};
        QTA_SystimeSec2Time(U32At(au8Value), &stTime);
        m_pItem = new (std::nothrow) CItemMenuDateTime(&stRect, &stTime, u8Type, LUI_ALIGN_RIGHT);
    } else if (u8Type == CFG_TYPE_IPV4) {
        m_pItem = new (std::nothrow) CItemMenuIP(stM.u16CellKey, kAddressX, u16Y, U32At(au8Value));
    } else if (u8Type == CFG_TYPE_TEXT) {
        // One byte longer than the most that is copied and zeroed beforehand, so the text is
        // terminated even at full length.
        char szText[LUI_SAMPLE_TEXT_MAX + 1] = {};
        memcpy(szText, au8Value, (u16ValueLen < LUI_SAMPLE_TEXT_MAX) ? u16ValueLen : LUI_SAMPLE_TEXT_MAX);
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_RIGHT), 0, 0xFF, stM.u16FontKey};
        (void)pDisplay->DrawTextInRect(&stRect, &stStyle, szText);
    } else if (u8Type == LUI_TYPE_SIGNAL_BARS) {
        stRect.w = static_cast<u16>((stRect.w > LUI_BOTTOM_MARGIN) ? stRect.w - LUI_BOTTOM_MARGIN : 0);
        const u32 u32Value = U32At(au8Value);
        // All four bytes must have come from the equipment, since the zero padding of a shorter
        // entry would otherwise be drawn as a strength.
        if (u16ValueLen >= 4 && IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0) {
            // Moves the bars down by half the gap and makes them a full gap shorter, which centres
            // them: y 48, height 20 and gap 4 give y 50 and height 16.
            stRect.y = static_cast<u16>(stRect.y + u8Gap / 2);
            stRect.h = static_cast<u16>((stRect.h > u8Gap) ? stRect.h - u8Gap : 0);
            (void)LUI_DrawSignalBars(u32Value, LUI_SIGNAL_BARS_MAX, LUI_SIGNAL_BARS_MIN, &stRect, LUI_ALIGN_RIGHT);
        } else {
            LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_RIGHT), 0, 0xFF, stM.u16FontKey};
            (void)pDisplay->DrawTextInRect(&stRect, &stStyle, "NA");
        }
    }
}
