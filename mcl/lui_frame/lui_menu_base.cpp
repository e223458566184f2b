/* The menu node and the menu bases' state machines. */
#include "lui_menu_base.h"

#include <cstring>

#include "lui_display.h"
#include "lui_frame.h"

namespace {

u8 KeyOf(const void *pParam) { return (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0; }

void EnterParent(CIvraMenuBase *pParent)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

u16 FrameNeedsLevel(u8 u8Level)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->NeedsHigherLevel(u8Level) : 0;
}

/* Shows a password menu as a child of the menu that asked for it; false without one. */
bool EnterPasswordMenu(CIvraMenuBase *pOwner, CIvraMenuBase *pPassword)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pPassword == nullptr || pFrame == nullptr) {
        return false;
    }
    pPassword->SetParent(pOwner);
    pOwner->SetState(1);
    pFrame->EnterMenu(&pPassword, LUI_EVT_ENTER, nullptr);
    return true;
}

}  // namespace

/* ---- node ---- */

CIvraMenuBase::~CIvraMenuBase()
{
    m_pParent = nullptr;
    m_pNext = nullptr;
    m_pFirstChild = nullptr;
    m_pFocusChild = nullptr;
}

CIvraMenuBase *CIvraMenuBase::GetPrev() const
{
    if (m_pParent == nullptr) {
        return nullptr;
    }
    CIvraMenuBase *p = m_pParent->GetFirstChild();
    if (p == this) {
        return nullptr;
    }
    while (p != nullptr && p->GetNext() != this) {
        p = p->GetNext();
    }
    return p;
}

const char *CIvraMenuBase::GetTitle() const
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    return (pFrame != nullptr && m_s16NodeIndex >= 0) ? pFrame->GetMenuTitle(static_cast<u16>(m_s16NodeIndex)) : nullptr;
}

/* ---- values fetched from another module ---- */

u16 CIvraBaseMenuSample::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    switch (m_u8State) {
    case 0:
        OnEventState0(u8Event, pParam);
        break;
    case 1:
        OnEventState1(u8Event, pParam);
        break;
    case 2:
        OnEventState2(u8Event, pParam);
        break;
    default:
        break;
    }
    return 0;
}

void CIvraBaseMenuSample::OnEscape()
{
    m_u8State = 0;
    OnLeave();
    EnterParent(m_pParent);
}

void CIvraBaseMenuSample::OnEnterKey(const LuiKeyEvent *) {}
void CIvraBaseMenuSample::OnTick() {}

void CIvraBaseMenuSample::OnKey(const LuiKeyEvent *pstKey)
{
    switch (KeyOf(pstKey)) {
    case LUI_KEY_UP:
        OnKeyUp(pstKey);
        break;
    case LUI_KEY_DOWN:
        OnKeyDown(pstKey);
        break;
    case LUI_KEY_ENTER:
        OnEnterKey(pstKey);
        break;
    case LUI_KEY_ESC:
        OnEscape();
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSample::OnEventState0(u8 u8Event, void *)
{
    if (u8Event != LUI_EVT_ENTER) {
        return;
    }
    SendQuery();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, LUI_SAMPLE_REFRESH_TICKS);
    }
    m_u8State = 1;
}

void CIvraBaseMenuSample::OnEventState1(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    case LUI_EVT_REPLY:
        OnReply(pParam);
        break;
    case LUI_EVT_REPLY_TIMEOUT:
        OnReplyTimeout();
        break;
    case LUI_EVT_LEAVE:
        OnLeave();
        m_u8State = 0;
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSample::OnEventState2(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    case LUI_EVT_MENU_TIMEOUT:
        OnRefresh();
        m_u8State = 1;
        break;
    case LUI_EVT_TICK:
        OnTick();
        break;
    case LUI_EVT_LEAVE:
        OnLeave();
        m_u8State = 0;
        break;
    default:
        break;
    }
}

/* ---- a list with a cursor ---- */

u16 CIvraBaseMenuNormal::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_LEAVE) {
        OnLeave();
    }
    switch (m_u8State) {
    case 0:
        OnEventState0(u8Event, pParam);
        break;
    case 1:
        OnEventState1(u8Event, pParam);
        break;
    case 2:
        OnEventState2(u8Event, pParam);
        break;
    case 3:
        OnEventState3(u8Event, pParam);
        break;
    case 4:
        OnEventState4(u8Event, pParam);
        break;
    default:
        break;
    }
    return 0;
}

u16 CIvraBaseMenuNormal::NeedsPassword() { return FrameNeedsLevel(m_u8AccessLevel); }
void CIvraBaseMenuNormal::OnReply(void *) {}
void CIvraBaseMenuNormal::OnReplyTimeout() {}
void CIvraBaseMenuNormal::OnReturn() {}
void CIvraBaseMenuNormal::OnItemCount(u16) {}
const char *CIvraBaseMenuNormal::GetItemText(u16) { return nullptr; }
void CIvraBaseMenuNormal::OnMenuTimeout() {}

void CIvraBaseMenuNormal::LeaveToParent()
{
    OnLeave();
    EnterParent(m_pParent);
}

u16 CIvraBaseMenuNormal::ScreenLines()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiScreenMetrics stM = {};
    if (pDisplay != nullptr) {
        pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    }
    return (stM.u16Lines != 0) ? stM.u16Lines : 1;
}

u16 CIvraBaseMenuNormal::LastVisibleRow(u16 u16Count) const
{
    const i32 i32Last = static_cast<i32>(m_u8WindowTop) + ScreenLines() - 2;
    const i32 i32End = static_cast<i32>(u16Count) - 1;
    const i32 i32Row = (i32Last < i32End) ? i32Last : i32End;
    return static_cast<u16>((i32Row > 0) ? i32Row : 0);
}

void CIvraBaseMenuNormal::MoveCursorUp(u16 u16Count, u8 u8Wrap)
{
    if (u16Count == 0) {
        return;
    }
    const i32 i32Lines = ScreenLines();
    if (m_u8Cursor > m_u8WindowTop) {
        --m_u8Cursor;
    } else if (m_u8Cursor == m_u8WindowTop && m_u8WindowTop > 0) {
        --m_u8Cursor;
        --m_u8WindowTop;
    } else if (m_u8Cursor == 0 && m_u8WindowTop == 0 && u8Wrap == 1) {
        m_u8Cursor = static_cast<u8>(u16Count - 1);
        m_u8WindowTop = (m_u8Cursor < i32Lines - 2) ? 0 : static_cast<u8>(m_u8Cursor - i32Lines + 2);
    }
}

void CIvraBaseMenuNormal::MoveCursorDown(u16 u16Count, u8 u8Wrap)
{
    if (u16Count == 0) {
        return;
    }
    const u16 u16Last = LastVisibleRow(u16Count);
    if (m_u8Cursor < u16Last) {
        ++m_u8Cursor;
    } else if (m_u8Cursor == u16Last && m_u8Cursor + 1u < u16Count) {
        ++m_u8Cursor;
        ++m_u8WindowTop;
    } else if (m_u8Cursor + 1u == u16Count && u8Wrap == 1) {
        m_u8Cursor = 0;
        m_u8WindowTop = 0;
    }
}

void CIvraBaseMenuNormal::OnKeyUp(const LuiKeyEvent *)
{
    if (m_pFocusChild == nullptr) {
        return;
    }
    u16 u16Width = 0;
    MoveCursorUp(GetItemCountAndWidth(&u16Width), 0);
    CIvraMenuBase *pPrev = m_pFocusChild->GetPrev();
    if (pPrev != nullptr) {
        m_pFocusChild = pPrev;
        Redraw();
    }
}

void CIvraBaseMenuNormal::OnKeyDown(const LuiKeyEvent *)
{
    if (m_pFocusChild == nullptr) {
        return;
    }
    u16 u16Width = 0;
    MoveCursorDown(GetItemCountAndWidth(&u16Width), 0);
    CIvraMenuBase *pNext = m_pFocusChild->GetNext();
    if (pNext != nullptr) {
        m_pFocusChild = pNext;
        Redraw();
    }
}

void CIvraBaseMenuNormal::OnKey(const LuiKeyEvent *pstKey)
{
    switch (KeyOf(pstKey)) {
    case LUI_KEY_UP:
        OnKeyUp(pstKey);
        break;
    case LUI_KEY_DOWN:
        OnKeyDown(pstKey);
        break;
    case LUI_KEY_ENTER:
        OnEnterKey(pstKey);
        break;
    case LUI_KEY_ESC:
        LeaveToParent();
        break;
    default:
        break;
    }
}

u16 CIvraBaseMenuNormal::GetItemCountAndWidth(u16 *pu16Width)
{
    u16 u16Count = 0;
    u16 u16Width = 0;
    for (CIvraMenuBase *p = m_pFirstChild; p != nullptr; p = p->GetNext()) {
        ++u16Count;
        const char *pszTitle = GetItemTitle(p);
        const size_t uLen = (pszTitle != nullptr) ? strlen(pszTitle) : 0;
        if (uLen > u16Width) {
            u16Width = static_cast<u16>(uLen);
        }
    }
    if (pu16Width != nullptr) {
        *pu16Width = u16Width;
    }
    return u16Count;
}

const char *CIvraBaseMenuNormal::GetItemTitle(CIvraMenuBase *pChild)
{
    return (pChild != nullptr) ? pChild->GetTitle() : nullptr;
}

void CIvraBaseMenuNormal::DrawChildRows(u16 u16First, u16 u16Last, u16 u16FontKey, LuiRect *pstText, LuiRect *pstCell)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    CIvraMenuBase *pChild = m_pFirstChild;
    for (u16 i = 0; i < u16First && pChild != nullptr; ++i) {
        pChild = pChild->GetNext();
    }
    for (u32 i = u16First; i <= u16Last && pChild != nullptr; ++i, pChild = pChild->GetNext()) {
        const bool bCursor = (i == m_u8Cursor);
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(m_u8ItemAlign), static_cast<u8>(bCursor ? 0xFF : 0),
                                static_cast<u8>(bCursor ? 0 : 0xFF), u16FontKey};
        const char *pszTitle = GetItemTitle(pChild);
        if (pszTitle == nullptr) {
            break;
        }
        (void)pDisplay->DrawText(pstCell, pstText, &stStyle, pszTitle);
        pstCell->y = static_cast<u16>(pstCell->y + pstCell->h);
        pstText->y = static_cast<u16>(pstText->y + pstText->h);
    }
}

void CIvraBaseMenuNormal::DrawTextRows(u16 u16First, u16 u16Last, LuiRect *pstText, LuiRect *pstCell)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    for (u32 i = u16First; i <= u16Last; ++i) {
        const bool bCursor = (i == m_u8Cursor);
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_CENTRE), static_cast<u8>(bCursor ? 0xFF : 0),
                                static_cast<u8>(bCursor ? 0 : 0xFF), 0};
        const char *pszText = GetItemText(static_cast<u16>(i));
        if (pszText == nullptr) {
            break;
        }
        (void)pDisplay->DrawText(pstCell, pstText, &stStyle, pszText);
        pstCell->y = static_cast<u16>(pstCell->y + pstCell->h);
        pstText->y = static_cast<u16>(pstText->y + pstText->h);
    }
}

namespace {

/* The row rectangles of a list of n items; false when nothing is to be drawn. */
bool ListLayout(u16 u16Count, u16 u16Top, u16 u16Indent, u8 u8Align, u16 u16LastVisible, LuiRect *pstText,
                LuiRect *pstCell, u16 *pu16Last, bool *pbScroll, u16 *pu16FontKey)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || u16Count == 0) {
        return false;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16Pitch = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    *pbScroll = stM.u16Lines >= 1 && u16Count > stM.u16Lines - 1;
    const u16 u16Width = static_cast<u16>(*pbScroll ? stM.u16Width - 5 : stM.u16Width);
    *pu16Last = *pbScroll ? u16LastVisible : static_cast<u16>(u16Count - 1);
    *pstCell = LuiRect{0, u16Pitch, u16Width, u16Pitch};
    *pstText = *pstCell;
    if (u8Align == LUI_ALIGN_LEFT) {
        pstText->x = u16Indent;
        pstText->w = static_cast<u16>((u16Width > u16Indent) ? u16Width - u16Indent : 0);
    }
    *pu16FontKey = stM.u16FontKey;
    (void)u16Top;
    return true;
}

}  // namespace

void CIvraBaseMenuNormal::Redraw()
{
    u16 u16Width = 0;
    const u16 u16Count = GetItemCountAndWidth(&u16Width);
    OnItemCount(u16Count);
    LuiRect stText = {};
    LuiRect stCell = {};
    u16 u16Last = 0;
    bool bScroll = false;
    u16 u16FontKey = 0;
    if (!ListLayout(u16Count, m_u8WindowTop, m_u16Indent, m_u8ItemAlign, LastVisibleRow(u16Count), &stText, &stCell,
                    &u16Last, &bScroll, &u16FontKey)) {
        return;
    }
    DrawChildRows(m_u8WindowTop, u16Last, u16FontKey, &stText, &stCell);
    if (bScroll) {
        LUI_DrawPageScrollBar(u16FontKey, m_u8WindowTop, u16Count);
    }
}

void CIvraBaseMenuNormal::RedrawTextItems(u16 u16Count)
{
    LuiRect stText = {};
    LuiRect stCell = {};
    u16 u16Last = 0;
    bool bScroll = false;
    u16 u16FontKey = 0;
    /* text items are always centred; the indent still narrows their rectangle */
    if (!ListLayout(u16Count, m_u8WindowTop, m_u16Indent, m_u8ItemAlign, LastVisibleRow(u16Count), &stText, &stCell,
                    &u16Last, &bScroll, &u16FontKey)) {
        return;
    }
    DrawTextRows(m_u8WindowTop, u16Last, &stText, &stCell);
    if (bScroll) {
        LUI_DrawPageScrollBar(u16FontKey, m_u8WindowTop, u16Count);
    }
}

void CIvraBaseMenuNormal::OnEventState0(u8 u8Event, void *)
{
    if (u8Event != LUI_EVT_ENTER) {
        return;
    }
    if (NeedsPassword() != 0) {
        (void)EnterPasswordMenu(this, CreatePasswordMenu());
        return;
    }
    Show();
}

void CIvraBaseMenuNormal::OnEventState1(u8 u8Event, void *)
{
    if (u8Event != LUI_EVT_ENTER) {
        return;
    }
    if (NeedsPassword() != 0) {
        m_u8State = 0;
        EnterParent(m_pParent);
        return;
    }
    Show();
}

void CIvraBaseMenuNormal::OnEventState2(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_KEY) {
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
    } else if (u8Event == LUI_EVT_MENU_TIMEOUT) {
        OnMenuTimeout();
    }
}

void CIvraBaseMenuNormal::OnEventState3(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_REPLY) {
        OnReply(pParam);
    } else if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
        OnReplyTimeout();
    } else if (u8Event == LUI_EVT_KEY && KeyOf(pParam) == LUI_KEY_ESC) {
        LeaveToParent();
    }
}

void CIvraBaseMenuNormal::OnEventState4(u8 u8Event, void *)
{
    if (u8Event == LUI_EVT_ENTER) {
        OnReturn();
    }
}

/* ---- a screen that changes something ---- */

u16 CIvraBaseMenuSetSig::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    switch (m_u8State) {
    case 0:
        OnEventState0(u8Event, pParam, ppSlot);
        break;
    case 1:
        OnEventState1(u8Event, pParam, ppSlot);
        break;
    case 2:
        OnEventState2(u8Event, pParam, ppSlot);
        break;
    case 3:
        OnEventState3(u8Event, pParam, ppSlot);
        break;
    case 4:
        OnEventState4(u8Event, pParam, ppSlot);
        break;
    case 5:
        OnEventState5(u8Event, pParam, ppSlot);
        break;
    default:
        break;
    }
    return 0;
}

u16 CIvraBaseMenuSetSig::NeedsPassword() { return FrameNeedsLevel(m_u8AccessLevel); }
void CIvraBaseMenuSetSig::Show(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnLeave(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnQueryTimeout(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnQueryReply(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnEnterKeyState4(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnEscapeState4(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnKeyUpState4(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnKeyDownState4(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnKeyUpState3(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnKeyDownState3(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnEnterKeyState3(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnSetTimeout(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnSetReply(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnTickState3(void *, CIvraMenuBase **) {}
void CIvraBaseMenuSetSig::OnMenuTimeoutState3(void *, CIvraMenuBase **) {}

void CIvraBaseMenuSetSig::OnEscape(void *pParam, CIvraMenuBase **ppSlot)
{
    OnLeave(pParam, ppSlot);
    EnterParent(m_pParent);
}

void CIvraBaseMenuSetSig::OnEventState0(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    if (u8Event == LUI_EVT_ENTER) {
        OnEnter(pParam, ppSlot);
    }
}

void CIvraBaseMenuSetSig::OnEnter(void *pParam, CIvraMenuBase **ppSlot)
{
    if (NeedsPassword() == 0) {
        Show(pParam, ppSlot);
        return;
    }
    (void)EnterPasswordMenu(this, CreatePasswordMenu());
}

void CIvraBaseMenuSetSig::OnEventState1(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    if (u8Event == LUI_EVT_ENTER) {
        OnPasswordDone(pParam, ppSlot);
    } else if (u8Event == LUI_EVT_LEAVE) {
        OnLeave(pParam, ppSlot);
    }
}

void CIvraBaseMenuSetSig::OnPasswordDone(void *pParam, CIvraMenuBase **ppSlot)
{
    if (NeedsPassword() == 0) {
        Show(pParam, ppSlot);
        return;
    }
    m_u8State = 0;
    OnLeave(pParam, ppSlot);
    EnterParent(m_pParent);
}

void CIvraBaseMenuSetSig::OnEventState2(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKeyState2(pParam, ppSlot);
        break;
    case LUI_EVT_REPLY:
        OnQueryReply(pParam, ppSlot);
        break;
    case LUI_EVT_REPLY_TIMEOUT:
        OnQueryTimeout(pParam, ppSlot);
        break;
    case LUI_EVT_LEAVE:
        OnLeave(pParam, ppSlot);
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSetSig::OnKeyState2(void *pParam, CIvraMenuBase **ppSlot)
{
    if (KeyOf(pParam) == LUI_KEY_ESC) {
        OnEscape(pParam, ppSlot);
    }
}

void CIvraBaseMenuSetSig::OnEventState3(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKeyState3(pParam, ppSlot);
        break;
    case LUI_EVT_MENU_TIMEOUT:
        OnMenuTimeoutState3(pParam, ppSlot);
        break;
    case LUI_EVT_TICK:
        OnTickState3(pParam, ppSlot);
        break;
    case LUI_EVT_LEAVE:
        OnLeave(pParam, ppSlot);
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSetSig::OnKeyState3(void *pParam, CIvraMenuBase **ppSlot)
{
    switch (KeyOf(pParam)) {
    case LUI_KEY_UP:
        OnKeyUpState3(pParam, ppSlot);
        break;
    case LUI_KEY_DOWN:
        OnKeyDownState3(pParam, ppSlot);
        break;
    case LUI_KEY_ENTER:
        OnEnterKeyState3(pParam, ppSlot);
        break;
    case LUI_KEY_ESC:
        OnEscape(pParam, ppSlot);
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSetSig::OnEventState4(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    if (u8Event == LUI_EVT_KEY) {
        OnKeyState4(pParam, ppSlot);
    } else if (u8Event == LUI_EVT_LEAVE) {
        OnLeave(pParam, ppSlot);
    }
}

void CIvraBaseMenuSetSig::OnKeyState4(void *pParam, CIvraMenuBase **ppSlot)
{
    switch (KeyOf(pParam)) {
    case LUI_KEY_UP:
        OnKeyUpState4(pParam, ppSlot);
        break;
    case LUI_KEY_DOWN:
        OnKeyDownState4(pParam, ppSlot);
        break;
    case LUI_KEY_ENTER:
        OnEnterKeyState4(pParam, ppSlot);
        break;
    case LUI_KEY_ESC:
        OnEscapeState4(pParam, ppSlot);
        break;
    default:
        break;
    }
}

void CIvraBaseMenuSetSig::OnEventState5(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    switch (u8Event) {
    case LUI_EVT_REPLY_TIMEOUT:
        OnSetTimeout(pParam, ppSlot);
        break;
    case LUI_EVT_LEAVE:
        OnLeave(pParam, ppSlot);
        break;
    case LUI_EVT_REPLY:
        OnSetReply(pParam, ppSlot);
        break;
    default:
        break;
    }
}
