/* The performance list. */
#include "lui_menu_perfmg.h"

#include <new>

#include "ivra_cfg.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"

// Lists recorded signals by short name and opens a data page for the one under the cursor. The
// signal list comes from the row's parameter and is only read, while the page is owned here: it is
// replaced on the next Enter and deleted in OnLeave or with the menu. Count guards every access to
// the entries, so a null list acts as an empty one.
CMainMenuPerfmg::~CMainMenuPerfmg() { DeleteBrowser(); }

CIvraMenuBase *CMainMenuPerfmg::Create(const void *pParam)
{
    return new (std::nothrow) CMainMenuPerfmg(static_cast<const LuiPerfSignalList *>(pParam));
}

u16 CMainMenuPerfmg::Count() const
{
    return (m_pstList != nullptr && m_pstList->pstEntries != nullptr) ? m_pstList->u16Count : 0;
}

void CMainMenuPerfmg::DeleteBrowser()
{
    delete m_pBrowser;
    m_pBrowser = nullptr;
}

CIvraMenuBase *CMainMenuPerfmg::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CMainMenuPerfmg::Show()
{
    m_u8State = 2;
    LUI_ClearAndDrawTitlePath(this);
    RedrawTextItems(Count());
}

// Only redraws; the page just left stays allocated until the next Enter, OnLeave or the
// destructor.
void CMainMenuPerfmg::OnReturn() { Show(); }

void CMainMenuPerfmg::OnLeave()
{
    m_u8State = 0;
    SetWindow(0, 0);
    DeleteBrowser();
}

void CMainMenuPerfmg::OnKeyUp(const LuiKeyEvent *)
{
    MoveCursorUp(Count(), 1);
    RedrawTextItems(Count());
}

void CMainMenuPerfmg::OnKeyDown(const LuiKeyEvent *)
{
    MoveCursorDown(Count(), 1);
    RedrawTextItems(Count());
}

const char *CMainMenuPerfmg::GetItemText(u16 u16Index)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // Checked before the array is indexed; an index past the end gives null.
    if (u16Index >= Count() || pCfg == nullptr || pFrame == nullptr) {
        return nullptr;
    }
    const LuiPerfSignal &stEntry = m_pstList->pstEntries[u16Index];
    return pCfg->GetSigShortName(stEntry.u16EquipTypeId, stEntry.u16EquipId, stEntry.u16SigId, pFrame->GetLanguage());
}

void CMainMenuPerfmg::OnEnterKey(const LuiKeyEvent *)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || m_u8Cursor >= Count()) {
        return;
    }
    DeleteBrowser();
    m_u8State = 4;
    const LuiPerfSignal stEntry = m_pstList->pstEntries[m_u8Cursor];
    m_pBrowser = new (std::nothrow) CBarMenuPerfmg(stEntry);
    if (m_pBrowser == nullptr) {
        /* nothing to open: the list stays usable */
        m_u8State = 2;
        return;
    }
    // The page finds its way back through its parent, so the link is set before it is entered.
    m_pBrowser->SetParent(this);
    CIvraMenuBase *pBrowser = m_pBrowser;
    pFrame->EnterMenu(&pBrowser, LUI_EVT_ENTER, nullptr);
}
