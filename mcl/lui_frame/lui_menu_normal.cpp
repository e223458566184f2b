/* The plain list menu and the language wizard. */
#include "lui_menu_normal.h"

#include <cstdio>
#include <new>

#include "lui_display.h"
#include "lui_frame.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

/* The common text of a language's own name. */
constexpr u32 kLanguageNameText = 6;
constexpr u16 kScrollBarWidth = 5;
constexpr s16 kTicksPerSecond = 5;

u16 CurrentCellKey()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiScreenMetrics stM = {};
    if (pDisplay != nullptr) {
        pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    }
    return stM.u16CellKey;
}

void Enter(CIvraMenuBase *pMenu)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pMenu != nullptr) {
        pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
    }
}

}  // namespace

/* ---- the plain list ---- */

CMenuNormal::CMenuNormal(u8 u8AccessLevel) : CIvraBaseMenuNormal(1, LUI_ALIGN_CENTRE, 0)
{
    m_u8AccessLevel = u8AccessLevel;
    m_u16TitleCellKey = CurrentCellKey();
}

CIvraMenuBase *CMenuNormal::Create(const void *pParam)
{
    const u8 u8Level = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 0;
    return new (std::nothrow) CMenuNormal(u8Level);
}

u16 CMenuNormal::NeedsPassword() { return CIvraBaseMenuNormal::NeedsPassword(); }

CIvraMenuBase *CMenuNormal::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CMenuNormal::DrawScreen()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    pFrame->DrawTitlePath(m_u16TitleCellKey, this, m_u8TitleDepth);
    m_u8State = 2;
    Redraw();
}

void CMenuNormal::Show()
{
    SetWindow(0, 0);
    m_pFocusChild = m_pFirstChild;
    DrawScreen();
}

void CMenuNormal::OnLeave() { m_u8State = 0; }

void CMenuNormal::OnEnterKey(const LuiKeyEvent *)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pChild = m_pFocusChild;
    if (pFrame == nullptr || pChild == nullptr) {
        return;
    }
    m_u8State = 4;
    pFrame->EnterMenu(&pChild, LUI_EVT_ENTER, nullptr);
}

/* Back from the child: the row the user left stays under the cursor. */
void CMenuNormal::OnReturn() { DrawScreen(); }

/* ---- the language wizard ---- */

CBarMenuLanguageWizard::CBarMenuLanguageWizard(const LuiLanguageWizardParam *pstParam)
    : m_u16Languages(static_cast<u16>((pstParam != nullptr && pstParam->s16Languages > 0) ? pstParam->s16Languages : 0)),
      m_s16Countdown(-1)
{
    const s16 s16Seconds = (pstParam != nullptr) ? pstParam->s16ReturnSeconds : -1;
    if (s16Seconds == 0) {
        m_s16Countdown = 5 * kTicksPerSecond;
    } else if (s16Seconds > 0 && s16Seconds <= 0x7FFF / kTicksPerSecond) {
        m_s16Countdown = static_cast<s16>(s16Seconds * kTicksPerSecond);
    } else if (s16Seconds > 0) {
        m_s16Countdown = 0x7FFF;
    }
}

CIvraMenuBase *CBarMenuLanguageWizard::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuLanguageWizard(static_cast<const LuiLanguageWizardParam *>(pParam));
}

u16 CBarMenuLanguageWizard::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (m_u8State == 0) {
        if (u8Event == LUI_EVT_ENTER) {
            m_u8State = 1;
            Show();
        }
        return 0;
    }
    if (m_u8State != 1) {
        return 0;
    }
    switch (u8Event) {
    case LUI_EVT_TICK:
        OnTick();
        break;
    case LUI_EVT_LEAVE:
        m_u8State = 0;
        break;
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    default:
        break;
    }
    return 0;
}

void CBarMenuLanguageWizard::Show()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    m_u8Stored = pFrame->GetStoredLanguage();
    (void)pFrame->SetLanguage(m_u8Stored);
    pFrame->DrawTitlePath(CurrentCellKey(), this, 1);
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const i32 i32Lines = stM.u16Lines;
    m_u8Selected = m_u8Stored;
    m_u8WindowTop = (m_u8Selected >= i32Lines - 2) ? static_cast<u8>(m_u8Selected - i32Lines + 2) : 0;
    DrawList();
}

void LUI_DrawLanguageRows(u16 u16First, u16 u16Last, u16 u16Cursor, u16 u16Width, u8 u8Shown)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    const u8 u8Gap = pDisplay->GetLineGap();
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(u8Gap, &stM);
    u16 u16Y = static_cast<u16>((stM.u16CellKey >> 8) + u8Gap);
    for (u32 i = u16First; i <= u16Last; ++i) {
        (void)pFrame->SetLanguage(static_cast<u8>(i));
        LuiScreenMetrics stLang = {};
        pDisplay->GetMetrics(u8Gap, &stLang);
        const u16 u16Pitch = static_cast<u16>((stLang.u16CellKey >> 8) + u8Gap);
        LuiRect stCell = {0, u16Y, u16Width, u16Pitch};
        LuiRect stText = stCell;
        const bool bCursor = (i == u16Cursor);
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_CENTRE), static_cast<u8>(bCursor ? 0xFF : 0),
                                static_cast<u8>(bCursor ? 0 : 0xFF), stLang.u16FontKey};
        const char *pszName = LUI_GetCommonText(kLanguageNameText);
        (void)pDisplay->DrawText(&stCell, &stText, &stStyle, (pszName != nullptr) ? pszName : "");
        u16Y = static_cast<u16>(u16Y + u16Pitch);
    }
    (void)pFrame->SetLanguage(u8Shown);
}

void CBarMenuLanguageWizard::DrawList()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || m_u16Languages == 0) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const i32 i32Lines = stM.u16Lines;
    const i32 i32LastShown = static_cast<i32>(m_u8WindowTop) + i32Lines - 2;
    const i32 i32Last = (i32LastShown < m_u16Languages - 1) ? i32LastShown : m_u16Languages - 1;
    const bool bScroll = m_u16Languages > i32Lines - 1;
    LUI_DrawLanguageRows(m_u8WindowTop, static_cast<u16>((i32Last > 0) ? i32Last : 0), m_u8Selected,
                         static_cast<u16>(bScroll ? stM.u16Width - kScrollBarWidth : stM.u16Width), m_u8Stored);
    if (bScroll) {
        LUI_DrawPageScrollBar(0, m_u8WindowTop, m_u16Languages);
    }
}

void CBarMenuLanguageWizard::OnKey(const LuiKeyEvent *pstKey)
{
    if (pstKey == nullptr || pstKey->u8Key == LUI_KEY_NONE) {
        return;
    }
    /* the first key ends the automatic return for the life of the wizard */
    m_s16Countdown = 0;
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const i32 i32Lines = stM.u16Lines;
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
        if (m_u8WindowTop != 0 && m_u8WindowTop == m_u8Selected) {
            --m_u8WindowTop;
        }
        if (m_u8Selected != 0) {
            --m_u8Selected;
        }
        DrawList();
        break;
    case LUI_KEY_DOWN:
        if (m_u8WindowTop + i32Lines - 1 < m_u16Languages && m_u8WindowTop + i32Lines == m_u8Selected + 2) {
            ++m_u8WindowTop;
        }
        if (m_u8Selected + 1 < m_u16Languages) {
            ++m_u8Selected;
        }
        DrawList();
        break;
    case LUI_KEY_ENTER: {
        (void)pFrame->SetLanguage(m_u8Stored);
        const char *pszOld = LUI_GetCommonText(kLanguageNameText);
        (void)pFrame->SetLanguage(m_u8Selected);
        (void)pFrame->SaveLanguage(m_u8Selected);
        const char *pszNew = LUI_GetCommonText(kLanguageNameText);
        char szLog[80] = {};
        (void)snprintf(szLog, sizeof(szLog), "Modify language:%s -> %s", (pszOld != nullptr) ? pszOld : "",
                       (pszNew != nullptr) ? pszNew : "");
        (void)LUI_SendOperLogText(szLog, LUI_OWNER_CURRENT);
        m_u8Stored = m_u8Selected;
        Leave();
        break;
    }
    case LUI_KEY_ESC:
        (void)pFrame->SetLanguage(m_u8Stored);
        Leave();
        break;
    default:
        break;
    }
}

CIvraMenuBase *CBarMenuLanguageWizard::ReturnTarget() const
{
    CIvraMenuBase *pPrev = GetPrev();
    if (pPrev == nullptr) {
        return nullptr;
    }
    CIvraMenuBase *pBefore = pPrev->GetPrev();
    /* a wizard placed second has no list before it: its one sibling is the way back */
    return (pBefore != nullptr) ? pBefore : pPrev;
}

void CBarMenuLanguageWizard::Leave()
{
    m_u8State = 0;
    CIvraMenuBase *pTarget = ReturnTarget();
    Enter((pTarget != nullptr) ? pTarget : m_pParent);
}

void CBarMenuLanguageWizard::OnTick()
{
    if (m_s16Countdown == 0 || m_s16Countdown == -1) {
        return;
    }
    --m_s16Countdown;
    if (m_s16Countdown != 0) {
        return;
    }
    CIvraMenuBase *pTarget = ReturnTarget();
    if (pTarget != nullptr) {
        m_u8State = 0;
        Enter(pTarget);
    }
}
