/* The dynamic equipment menus. */
#include "lui_menu_dynamic.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

/* Requests whose answer nobody waits for: no menu gets their reply or time-out. */
constexpr u16 kNoOwner = 2;
// Ten ticks make 2 s, at the 300 ticks a minute that the tick rate gives.
constexpr i32 kRefreshTicks = 10;
constexpr u8 kEquipNameFlags = 3;

// Indexed directly by menu kind, 1 or 2, so slot 0 stays unused. The setters and getters below
// check the kind before they index.
LuiEquipMenuFactory g_apfnMenuFactories[3] = {};
LuiEquipMenuNumberer g_apfnMenuNumberers[3] = {};

}  // namespace

/* ---- the template node ---- */

u16 CMenuByEquipType::OnEvent(u8, void *, CIvraMenuBase **) { return 0; }

CIvraMenuBase *CMenuByEquipType::Create(const void *) { return new (std::nothrow) CMenuByEquipType; }

CIvraMenuBase *CMenuByEquipType::CreateConditional(const void *pRecord)
{
    // The record wraps the factory of the real menu. The menu's own constructor has already set a
    // node kind, so it is overwritten afterwards to make the list treat the child as conditional.
    const auto *pstItem = static_cast<const LuiConditionalItem *>(pRecord);
    if (pstItem == nullptr || pstItem->pfnFactory == nullptr) {
        return nullptr;
    }
    CIvraMenuBase *pMenu = pstItem->pfnFactory(pstItem->pParam);
    if (pMenu != nullptr) {
        pMenu->SetNodeKind(LUI_NODE_CONDITIONAL);
    }
    return pMenu;
}

// Finds the row through the node index, so it works for a template node and also for a generated
// menu, which carries its template's index. The row parameter has no type mark and is cast
// unchecked: pass only nodes whose row holds a LuiTemplateItem, not a conditional or fixed child.
const LuiTemplateItem *CMenuByEquipType::GetTemplateItem(const CIvraMenuBase *pNode)
{
    const CLuiFrame *pFrame = IvraGetLuiFrame();
    if (pNode == nullptr || pFrame == nullptr || pNode->GetNodeIndex() < 0) {
        return nullptr;
    }
    return static_cast<const LuiTemplateItem *>(pFrame->GetRowParam(static_cast<u16>(pNode->GetNodeIndex())));
}

u16 CMenuByEquipType::GetTemplateType(const CIvraMenuBase *pNode)
{
    const LuiTemplateItem *pstItem = GetTemplateItem(pNode);
    const auto *pstList = (pstItem != nullptr) ? static_cast<const LuiSigList *>(pstItem->pMenuParam) : nullptr;
    if (pstList == nullptr || pstList->u16Count == 0 || pstList->pstEntries == nullptr) {
        return 0;
    }
    return pstList->pstEntries[0].u16EquipTypeId;
}

u16 CMenuByEquipType::GetTemplateMenuKind(const CIvraMenuBase *pNode)
{
    const LuiTemplateItem *pstItem = GetTemplateItem(pNode);
    return (pstItem != nullptr) ? pstItem->u16MenuKind : 0;
}

u16 CMenuByEquipType::SetMenuFactory(u16 u16MenuKind, LuiEquipMenuFactory pfnFactory)
{
    if (u16MenuKind != LUI_TEMPLATE_SAMPLE && u16MenuKind != LUI_TEMPLATE_SET) {
        return 1;
    }
    g_apfnMenuFactories[u16MenuKind] = pfnFactory;
    return 0;
}

LuiEquipMenuFactory CMenuByEquipType::GetMenuFactory(u16 u16MenuKind)
{
    return (u16MenuKind == LUI_TEMPLATE_SAMPLE || u16MenuKind == LUI_TEMPLATE_SET) ? g_apfnMenuFactories[u16MenuKind]
                                                                                     : nullptr;
}

u16 CMenuByEquipType::SetMenuNumberer(u16 u16MenuKind, LuiEquipMenuNumberer pfnNumberer)
{
    if (u16MenuKind != LUI_TEMPLATE_SAMPLE && u16MenuKind != LUI_TEMPLATE_SET) {
        return 1;
    }
    g_apfnMenuNumberers[u16MenuKind] = pfnNumberer;
    return 0;
}

LuiEquipMenuNumberer CMenuByEquipType::GetMenuNumberer(u16 u16MenuKind)
{
    return (u16MenuKind == LUI_TEMPLATE_SAMPLE || u16MenuKind == LUI_TEMPLATE_SET) ? g_apfnMenuNumberers[u16MenuKind]
                                                                                     : nullptr;
}

/* ---- the dynamic list ---- */

CMenuDynamicNormal::CMenuDynamicNormal(u8 u8AccessLevel) : CIvraBaseMenuNormal(1, LUI_ALIGN_CENTRE, 0)
{
    m_u8AccessLevel = u8AccessLevel;
}

// Runs before the base destructor, which therefore finds the tree's own children in the chain and
// not generated menus.
CMenuDynamicNormal::~CMenuDynamicNormal() { FreeAll(); }

CIvraMenuBase *CMenuDynamicNormal::Create(const void *pParam)
{
    const u8 u8Level = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 0;
    return new (std::nothrow) CMenuDynamicNormal(u8Level);
}

CIvraMenuBase *CMenuDynamicNormal::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

// Starts one refresh cycle. State 3 means that an answer is awaited; OnEquipInfo, OnConditions or
// OnReplyTimeout ends it with state 2. The menu timer is set again with each query, and its expiry
// starts the next cycle through OnMenuTimeout.
void CMenuDynamicNormal::SendEquipQuery()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, kRefreshTicks);
    }
    m_u8State = 3;
    (void)LUI_SendEquipInfoQuery(0, 0, LUI_OWNER_CURRENT);
}

void CMenuDynamicNormal::Show()
{
    LUI_ClearAndDrawTitlePath(this);
    /* a second Show without a leave in between gives the tree its children back first */
    FreeAll();
    u16 u16Count = 0;
    for (CIvraMenuBase *p = m_pFirstChild; p != nullptr; p = p->GetNext()) {
        ++u16Count;
    }
    if (u16Count != 0) {
        m_ppTemplates = static_cast<CIvraMenuBase **>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(CIvraMenuBase *) * u16Count, __FILE__, __LINE__));
        // Allocated only after the first array succeeded, so the one null test below covers both.
        // Either both arrays exist or neither does, and FreeAll relies on that when it tests
        // m_ppTemplates alone.
        m_pstRuns = (m_ppTemplates != nullptr)
                        ? static_cast<Run *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(Run) * u16Count, __FILE__, __LINE__))
                        : nullptr;
        if (m_pstRuns == nullptr) {
            LUI_MemFree(m_ppTemplates);
            m_ppTemplates = nullptr;
            LUI_LOG(IVRA_LOG_ERR, "memerr");
            /* nothing to enter: the title stays, Escape leaves */
            m_pFocusChild = nullptr;
            m_u8State = 2;
            return;
        }
        // Zeroed runs have no menu array, no menus and a hidden condition. The first Relink
        // therefore lists just the fixed children until the answers arrive.
        memset(m_pstRuns, 0, sizeof(Run) * u16Count);
        u16 i = 0;
        u16 u16Conditions = 0;
        for (CIvraMenuBase *p = m_pFirstChild; p != nullptr; p = p->GetNext()) {
            m_ppTemplates[i++] = p;
            u16Conditions = static_cast<u16>(u16Conditions + (p->GetNodeKind() == LUI_NODE_CONDITIONAL ? 1 : 0));
        }
        m_u16TemplateCount = u16Count;
        if (u16Conditions != 0) {
            // Sized for every conditional child, though children without a row or condition text
            // take no slot. If the allocation fails the condition count stays 0, no evaluation is
            // requested and the conditional children stay hidden.
            m_ppszConditions = new (std::nothrow) const char *[u16Conditions];
        }
        const CLuiFrame *pFrame = IvraGetLuiFrame();
        for (u16 c = 0; m_ppszConditions != nullptr && c < u16Count; ++c) {
            const CIvraMenuBase *p = m_ppTemplates[c];
            if (p->GetNodeKind() != LUI_NODE_CONDITIONAL || pFrame == nullptr || p->GetNodeIndex() < 0) {
                continue;
            }
            const auto *pstItem =
                static_cast<const LuiConditionalItem *>(pFrame->GetRowParam(static_cast<u16>(p->GetNodeIndex())));
            if (pstItem != nullptr && pstItem->pszCondition != nullptr) {
                // Only the pointer is kept; the text still belongs to the row's record.
                m_ppszConditions[m_u16ConditionCount++] = pstItem->pszCondition;
            }
        }
    }
    Relink();
    SetWindow(0, 0);
    SendEquipQuery();
}

// Rebuilds the chain from m_ppTemplates, which keeps the table order whatever is visible. With
// fixed A, template T holding two menus and a hidden conditional C, the chain becomes A, T1, T2; T
// itself is not listed. The focus goes to the head, and OnItemCount later sets it again from the
// cursor.
void CMenuDynamicNormal::Relink()
{
    CIvraMenuBase *pHead = nullptr;
    CIvraMenuBase *pTail = nullptr;
    auto Append = [&](CIvraMenuBase *p) {
        // Cuts the link left from an earlier chain, so that the last node appended ends the list
        // and does not lead on to a hidden or deleted one.
        p->SetNext(nullptr);
        if (pTail == nullptr) {
            pHead = p;
        } else {
            pTail->SetNext(p);
        }
        pTail = p;
    };
    for (u16 i = 0; i < m_u16TemplateCount; ++i) {
        CIvraMenuBase *p = m_ppTemplates[i];
        const Run &stRun = m_pstRuns[i];
        if (p->GetNodeKind() == LUI_NODE_FIXED) {
            Append(p);
        } else if (p->GetNodeKind() == LUI_NODE_TEMPLATE) {
            for (u16 k = 0; k < stRun.u16Count; ++k) {
                Append(stRun.pstMenus[k].pMenu);
            }
        } else if (stRun.u8Shown != 0) {
            Append(p);
        }
    }
    m_pFirstChild = pHead;
    m_pFocusChild = pHead;
}

// Deletes the menus but keeps the array for the next fill; FreeAll releases it. The visible chain
// and the focus may still point to the deleted menus, so the caller must rebuild both before
// anything walks them.
void CMenuDynamicNormal::DeleteRun(Run &stRun)
{
    for (u16 k = 0; k < stRun.u16Count; ++k) {
        delete stRun.pstMenus[k].pMenu;
        stRun.pstMenus[k] = LuiGeneratedMenu{};
    }
    stRun.u16Count = 0;
}

// Needs at most LUI_DYNAMIC_MAX_INSTANCES pairs, the size of the run's array; OnEquipInfo caps
// them. Pairs with equipment id 0 are skipped.
bool CMenuDynamicNormal::UpdateRun(u16 u16Child, const u16 *pu16Ids, const u16 *pu16Numbers, u16 u16Pairs)
{
    Run &stRun = m_pstRuns[u16Child];
    CIvraMenuBase *pTemplate = m_ppTemplates[u16Child];
    u16 u16Wanted = 0;
    for (u16 k = 0; k < u16Pairs; ++k) {
        u16Wanted = static_cast<u16>(u16Wanted + (pu16Ids[k] != 0 ? 1 : 0));
    }
    // Compares ids in order. With a run of 5, 7 the ids 5, 0, 7 count as the same and the menus
    // are kept, while 7, 5 makes the whole run be deleted and built anew.
    bool bSame = stRun.u16Count == u16Wanted;
    for (u16 k = 0, n = 0; bSame && k < u16Pairs; ++k) {
        if (pu16Ids[k] != 0) {
            bSame = stRun.pstMenus[n++].u16EquipId == pu16Ids[k];
        }
    }
    bool bShrunk = false;
    if (!bSame) {
        // Must be taken before DeleteRun, which sets the count to 0.
        bShrunk = u16Wanted < stRun.u16Count;
        DeleteRun(stRun);
        if (stRun.pstMenus == nullptr && u16Wanted != 0) {
            stRun.pstMenus = new (std::nothrow) LuiGeneratedMenu[LUI_DYNAMIC_MAX_INSTANCES]();
        }
        const LuiTemplateItem *pstItem = CMenuByEquipType::GetTemplateItem(pTemplate);
        const LuiEquipMenuFactory pfn =
            (pstItem != nullptr) ? CMenuByEquipType::GetMenuFactory(pstItem->u16MenuKind) : nullptr;
        for (u16 k = 0; k < u16Pairs && stRun.pstMenus != nullptr && u16Wanted != 0; ++k) {
            if (pu16Ids[k] == 0) {
                continue;
            }
            CIvraMenuBase *pMenu = (pfn != nullptr) ? pfn(pstItem->pMenuParam, pu16Ids[k]) : nullptr;
            // Ends the run with the menus made so far. As it is then shorter than wanted, the
            // comparison above fails at the next answer and the build is tried again.
            if (pMenu == nullptr) {
                LUI_LOG(IVRA_LOG_WRN, "memerr");
                break;
            }
            pMenu->SetNodeKind(LUI_NODE_TEMPLATE);
            // With the template's index, GetTemplateItem finds the same row for the generated
            // menu, which the title and the focus signal need.
            pMenu->SetNodeIndex(pTemplate->GetNodeIndex());
            pMenu->SetParent(this);
            stRun.pstMenus[stRun.u16Count++] = {pMenu, pu16Ids[k], 0};
        }
        if (stRun.pstMenus == nullptr && u16Wanted != 0) {
            LUI_LOG(IVRA_LOG_WRN, "memerr");
        }
    }
    /* display numbers: a lone menu shows its number (0: none), several their number or position; the
     * menu itself shows it after its title */
    const LuiTemplateItem *pstTemplate = CMenuByEquipType::GetTemplateItem(pTemplate);
    const LuiEquipMenuNumberer pfnNumber =
        (pstTemplate != nullptr) ? CMenuByEquipType::GetMenuNumberer(pstTemplate->u16MenuKind) : nullptr;
    // Done for an unchanged run too, since numbers can change while the ids do not. k walks the
    // pairs and n the menus, so skipped ids do not shift the match, and n stops at a run that was
    // cut short.
    for (u16 k = 0, n = 0; k < u16Pairs && n < stRun.u16Count; ++k) {
        if (pu16Ids[k] == 0) {
            continue;
        }
        const u16 u16Number = pu16Numbers[k];
        // Two menus with numbers 0 and 4 show 1 and 4; a lone menu with number 0 keeps 0 and shows
        // none.
        stRun.pstMenus[n].u16DisplayNumber =
            (stRun.u16Count > 1 && u16Number == 0) ? static_cast<u16>(n + 1) : u16Number;
        if (pfnNumber != nullptr) {
            pfnNumber(stRun.pstMenus[n].pMenu, stRun.pstMenus[n].u16DisplayNumber);
        }
        ++n;
    }
    return bShrunk;
}

// First half of a refresh: matches the reported equipment to each template by type. If the answer
// is empty, cannot be parsed or finds no memory, the runs stay as they are and the cycle still
// goes on to the conditions.
void CMenuDynamicNormal::OnEquipInfo(const MsgHead *pstMsg)
{
    const u16 u16Entries = LUI_CountEquipInfoEntries(pstMsg);
    LuiEquipEntry *pstEntries = (u16Entries != 0) ? new (std::nothrow) LuiEquipEntry[u16Entries]() : nullptr;
    const bool bValid = pstEntries != nullptr && LUI_ParseEquipInfoReply(pstMsg, pstEntries, u16Entries) == 0;
    bool bShrunk = false;
    for (u16 c = 0; bValid && c < m_u16TemplateCount; ++c) {
        if (m_ppTemplates[c]->GetNodeKind() != LUI_NODE_TEMPLATE) {
            continue;
        }
        const u16 u16Type = CMenuByEquipType::GetTemplateType(m_ppTemplates[c]);
        u16 au16Ids[LUI_DYNAMIC_MAX_INSTANCES];
        u16 au16Numbers[LUI_DYNAMIC_MAX_INSTANCES];
        u16 u16Pairs = 0;
        bool bFound = false;
        for (u16 e = 0; e < u16Entries; ++e) {
            if (pstEntries[e].u16EquipTypeId != u16Type) {
                continue;
            }
            bFound = true;
            // The cap counts entries with id 0 as well; matching entries beyond it are dropped.
            if (u16Pairs < LUI_DYNAMIC_MAX_INSTANCES) {
                au16Ids[u16Pairs] = pstEntries[e].u16EquipId;
                au16Numbers[u16Pairs] = pstEntries[e].u16Number;
                ++u16Pairs;
            }
        }
        // A type missing from the answer leaves its run untouched. A run is emptied when the
        // entries taken for its type all carry id 0.
        if (bFound && UpdateRun(c, au16Ids, au16Numbers, u16Pairs)) {
            bShrunk = true;
        }
    }
    delete[] pstEntries;
    if (bShrunk) {
        LUI_ClearAndDrawTitlePath(this);
    }
    Relink();
    // Once the request is sent, state 3 lasts on and OnConditions finishes the cycle. Without
    // conditions, or if sending fails, it ends here and conditional children keep their last
    // visibility.
    if (m_u16ConditionCount != 0 &&
        LUI_SendFormulaEvalRequest(m_u16ConditionCount, 0, m_ppszConditions, LUI_OWNER_CURRENT) == 0) {
        return;
    }
    m_u8State = 2;
    Redraw();
}

void CMenuDynamicNormal::OnConditions(const MsgHead *pstMsg)
{
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    const CLuiFrame *pFrame = IvraGetLuiFrame();
    bool bHidden = false;
    for (u16 c = 0; c < m_u16TemplateCount; ++c) {
        const CIvraMenuBase *p = m_ppTemplates[c];
        if (p->GetNodeKind() != LUI_NODE_CONDITIONAL || pFrame == nullptr || p->GetNodeIndex() < 0) {
            continue;
        }
        const auto *pstItem =
            static_cast<const LuiConditionalItem *>(pFrame->GetRowParam(static_cast<u16>(p->GetNodeIndex())));
        const u8 *pu8Result =
            (pstItem != nullptr)
                ? LUI_GetFormulaResult(pu8Payload, pstMsg->u16PayloadLen, m_ppszConditions, m_u16ConditionCount,
                                       pstItem->pszCondition)
                : nullptr;
        // The value is the four bytes from offset 2, lowest first: 01 00 00 00 gives 1. The top
        // byte is cast before its shift to keep it out of the sign bit of an int. A missing result
        // counts as 0 and hides the child.
        const u32 u32Value = (pu8Result != nullptr) ? (pu8Result[2] | (pu8Result[3] << 8) | (pu8Result[4] << 16) |
                                                       (static_cast<u32>(pu8Result[5]) << 24))
                                                    : 0u;
        const u8 u8Shown = (u32Value == 1u) ? 1 : 0;
        // Compares with the previous visibility, so it must come before the new one is stored.
        // Only a child that goes from shown to hidden makes the page be cleared.
        bHidden = bHidden || (m_pstRuns[c].u8Shown != 0 && u8Shown == 0);
        m_pstRuns[c].u8Shown = u8Shown;
    }
    if (bHidden) {
        LUI_ClearAndDrawTitlePath(this);
    }
    Relink();
    m_u8State = 2;
    Redraw();
}

void CMenuDynamicNormal::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    // Without the saved children no list is set up, as after OnLeave, so a late answer is dropped.
    if (pstMsg == nullptr || m_ppTemplates == nullptr) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        OnEquipInfo(pstMsg);
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_EVAL_EXPR) {
        OnConditions(pstMsg);
    }
}

void CMenuDynamicNormal::OnReplyTimeout()
{
    // The chain stays as the last Relink left it, so the user goes on with the previous list.
    m_u8State = 2;
    Redraw();
}

void CMenuDynamicNormal::OnMenuTimeout() { SendEquipQuery(); }

void CMenuDynamicNormal::OnItemCount(u16 u16Count)
{
    // The cursor counts from the first item of the list, not from the window's top. If it still
    // lies within the list, the focus goes to the child now in that place, which may be a
    // different one than before.
    if (m_u8Cursor < u16Count) {
        CIvraMenuBase *p = m_pFirstChild;
        for (u16 i = 0; i < m_u8Cursor && p != nullptr; ++i) {
            p = p->GetNext();
        }
        m_pFocusChild = p;
        // Only the last item would remain in the window, so it moves up by one: with top 3 and 4
        // items the top becomes 2.
        if (m_u8WindowTop != 0 && u16Count == m_u8WindowTop + 1u) {
            --m_u8WindowTop;
        }
    } else {
        SetWindow(0, 0);
        m_pFocusChild = m_pFirstChild;
    }
}

// Compares addresses only, so null and fixed or conditional children give null. The record
// returned holds until its run is rebuilt or freed.
const LuiGeneratedMenu *CMenuDynamicNormal::FindGenerated(const CIvraMenuBase *pChild) const
{
    for (u16 c = 0; pChild != nullptr && m_pstRuns != nullptr && c < m_u16TemplateCount; ++c) {
        for (u16 k = 0; k < m_pstRuns[c].u16Count; ++k) {
            if (m_pstRuns[c].pstMenus[k].pMenu == pChild) {
                return &m_pstRuns[c].pstMenus[k];
            }
        }
    }
    return nullptr;
}

// A generated menu's title is built in m_szTitle, which the next call for a generated menu
// overwrites; use the text before asking for another. The name hook comes first, and the menu's
// own title with its number is the fallback.
const char *CMenuDynamicNormal::GetItemTitle(CIvraMenuBase *pChild)
{
    const LuiGeneratedMenu *pstGen = FindGenerated(pChild);
    if (pstGen == nullptr) {
        return CIvraBaseMenuNormal::GetItemTitle(pChild);
    }
    memset(m_szTitle, 0, sizeof(m_szTitle));
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const IvraEquipNameHook pfnHook = IVRA_GetEquipNameHook();
    if (pfnHook != nullptr) {
        const EquipNameRequest stRequest = {pstGen->u16EquipId, CMenuByEquipType::GetTemplateType(pChild),
                                            pstGen->u16DisplayNumber,
                                            static_cast<u16>((pFrame != nullptr) ? pFrame->GetLanguage() : 0),
                                            kEquipNameFlags, {0, 0, 0}};
        if (pfnHook(&stRequest, m_szTitle, IVRA_EQUIP_NAME_SIZE) == 0) {
            m_szTitle[sizeof(m_szTitle) - 1] = '\0';
            return m_szTitle;
        }
        // Removes whatever a failing hook may have written.
        memset(m_szTitle, 0, sizeof(m_szTitle));
    }
    const char *pszTitle = pChild->GetTitle();
    if (pszTitle == nullptr) {
        pszTitle = "";
    }
    // A title "Unit" with number 2 gives "Unit2"; with number 0 it stays "Unit".
    if (pstGen->u16DisplayNumber != 0) {
        (void)snprintf(m_szTitle, IVRA_EQUIP_NAME_SIZE, "%s%d", pszTitle, pstGen->u16DisplayNumber);
    } else {
        (void)snprintf(m_szTitle, IVRA_EQUIP_NAME_SIZE, "%s", pszTitle);
    }
    return m_szTitle;
}

// Does nothing for null, for a child that is not generated and for a template without a focus
// signal, so callers pass the focus child unchecked.
void CMenuDynamicNormal::SetFocusSignal(CIvraMenuBase *pChild, u32 u32Value)
{
    const LuiGeneratedMenu *pstGen = FindGenerated(pChild);
    const LuiTemplateItem *pstItem = (pstGen != nullptr) ? CMenuByEquipType::GetTemplateItem(pChild) : nullptr;
    if (pstItem == nullptr || pstItem->u16FocusSigId == LUI_NO_FOCUS_SIGNAL) {
        return;
    }
    (void)LUI_SendSetSigValue(pstGen->u16EquipId, pstItem->u16FocusSigId, &u32Value, sizeof(u32Value), kNoOwner);
}

void CMenuDynamicNormal::OnEnterKey(const LuiKeyEvent *)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pChild = m_pFocusChild;
    if (pFrame == nullptr || pChild == nullptr) {
        return;
    }
    m_u8State = 4;
    // EnterMenu gets the address of a local copy, so a change it makes to that slot leaves
    // m_pFocusChild on the list's own child, which the next call needs.
    pFrame->EnterMenu(&pChild, LUI_EVT_ENTER, nullptr);
    SetFocusSignal(m_pFocusChild, 1);
}

void CMenuDynamicNormal::OnReturn()
{
    // Takes back the 1 set in OnEnterKey while the focus is still on the child that was open; the
    // query below leads to a Relink that moves the focus.
    SetFocusSignal(m_pFocusChild, 0);
    LUI_ClearAndDrawTitlePath(this);
    SendEquipQuery();
}

// Gives the tree back its own children and drops all that Show and the answers built. The
// generated menus belong to this list and are deleted; the saved children belong to the tree and
// are only linked again. A repeated call finds no saved children and leaves the chain alone.
void CMenuDynamicNormal::FreeAll()
{
    if (m_ppTemplates != nullptr) {
        for (u16 c = 0; c < m_u16TemplateCount; ++c) {
            DeleteRun(m_pstRuns[c]);
            delete[] m_pstRuns[c].pstMenus;
        }
        /* the tree's own children, in table order */
        for (u16 c = 0; c < m_u16TemplateCount; ++c) {
            // Relink changed these links and left hidden children and templates out of the chain,
            // so each one is set again.
            m_ppTemplates[c]->SetNext((c + 1u < m_u16TemplateCount) ? m_ppTemplates[c + 1] : nullptr);
        }
        m_pFirstChild = (m_u16TemplateCount != 0) ? m_ppTemplates[0] : nullptr;
        m_pFocusChild = m_pFirstChild;
    }
    LUI_MemFree(m_ppTemplates);
    LUI_MemFree(m_pstRuns);
    // Frees the array alone; the texts belong to the rows.
    delete[] m_ppszConditions;
    m_ppTemplates = nullptr;
    m_pstRuns = nullptr;
    m_ppszConditions = nullptr;
    m_u16TemplateCount = 0;
    m_u16ConditionCount = 0;
    memset(m_szTitle, 0, sizeof(m_szTitle));
}

void CMenuDynamicNormal::OnLeave()
{
    // State 0 means that the list has already been left. The signal must go out before FreeAll,
    // which deletes the record holding the equipment id.
    if (m_u8State != 0) {
        SetFocusSignal(m_pFocusChild, 0);
    }
    m_u8State = 0;
    FreeAll();
}
