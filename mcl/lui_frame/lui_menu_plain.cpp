/* The plain list node and the conditional rows' factory. */
#include "lui_menu_plain.h"

#include <cstdio>
#include <new>

#include "lui_display.h"
#include "lui_frame.h"

// Shows a tree node's children as a list and enters the one chosen, and also builds the nodes of
// conditional rows. Show picks a valid focus child, then draws the title path and rows; OnEnterKey
// enters that child.
CIvraMenuBase *CLuiMenuPlainList::Create(const void *) { return new (std::nothrow) CLuiMenuPlainList; }

void CLuiMenuPlainList::Show()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pFrame == nullptr || pDisplay == nullptr) {
        return;
    }
    // A focus child that still belongs to this node is kept, so coming back lands on the same row;
    // otherwise the list starts at the first child.
    if (m_pFocusChild == nullptr || m_pFocusChild->GetParent() != this) {
        m_pFocusChild = m_pFirstChild;
        SetWindow(0, 0);
    }
    (void)pDisplay->ClearScreen();
    pFrame->DrawTitlePath(0, this, m_u8TitleDepth);
    Redraw();
    m_u8State = 2;
}

void CLuiMenuPlainList::OnLeave() { m_u8State = 0; }

void CLuiMenuPlainList::OnEnterKey(const LuiKeyEvent *)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pChild = m_pFocusChild;
    if (pFrame == nullptr || pChild == nullptr) {
        return;
    }
    m_u8State = 0;
    pFrame->EnterMenu(&pChild, LUI_EVT_ENTER, nullptr);
}

const char *CLuiMenuPlainList::GetItemTitle(CIvraMenuBase *pChild)
{
    const char *pszTitle = CIvraBaseMenuNormal::GetItemTitle(pChild);
    if (pszTitle != nullptr || pChild == nullptr) {
        return pszTitle;
    }
    (void)snprintf(m_szNumber, sizeof(m_szNumber), "%d", pChild->GetNodeIndex());
    return m_szNumber;
}

CIvraMenuBase *LUI_CreateConditionalNode(const void *pParam)
{
    const auto *pstItem = static_cast<const LuiConditionalItem *>(pParam);
    if (pstItem == nullptr || pstItem->pfnFactory == nullptr) {
        return nullptr;
    }
    CIvraMenuBase *pMenu = pstItem->pfnFactory(pstItem->pParam);
    if (pMenu != nullptr) {
        // Marked only once the record's factory has delivered a node; a failed creation is passed
        // on as null.
        pMenu->SetNodeKind(2);
    }
    return pMenu;
}
