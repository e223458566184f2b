/* The alarm configuration lists. */
#include "lui_menu_alarm_cfg.h"

#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

// The type list is refreshed every 2 s, so one tick is 200 ms.
constexpr i32 kRefreshTicks = 10;
/* The common text of a list without entries. */
constexpr u32 kNoControlInfoText = 3;

// Low byte first: the bytes 03 01 give 0x0103 = 259. Nothing is checked here, so the caller must
// know that two bytes are there.
u16 U16At(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u8 Language()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
}

// EnterMenu takes the address of a menu pointer. It gets the address of this function's own
// parameter, so a write through it cannot change the caller's m_pFirstChild or m_pFocusChild.
void Enter(CIvraMenuBase *pMenu)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pMenu != nullptr) {
        pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
    }
}

}  // namespace

/* ---- the equipment types present ---- */

CMenuNormalEquipTypeList::CMenuNormalEquipTypeList(const LuiAlarmCfgListItem *pstItem)
    : CIvraBaseMenuNormal((pstItem != nullptr) ? pstItem->u8TitleDepth : 1, LUI_ALIGN_CENTRE, 0), m_pstItem(pstItem)
{
    m_u8AccessLevel = (pstItem != nullptr) ? pstItem->u8AccessLevel : 0;
}

CMenuNormalEquipTypeList::~CMenuNormalEquipTypeList()
{
    DeleteChild();
    delete[] m_pu16Types;
}

CIvraMenuBase *CMenuNormalEquipTypeList::Create(const void *pParam)
{
    // The row is kept as a pointer and not copied, so it must outlive the menu. A null row still
    // gives a list (depth 1, access level 0), but OnEnterKey then opens nothing. Without memory
    // the result is null.
    return new (std::nothrow) CMenuNormalEquipTypeList(static_cast<const LuiAlarmCfgListItem *>(pParam));
}

CIvraMenuBase *CMenuNormalEquipTypeList::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

// The child is owned through m_pFirstChild. m_pFocusChild points to the same object and must be
// cleared with it, or it would dangle.
void CMenuNormalEquipTypeList::DeleteChild()
{
    delete m_pFirstChild;
    m_pFirstChild = nullptr;
    m_pFocusChild = nullptr;
}

void CMenuNormalEquipTypeList::DrawScreen()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    pFrame->DrawTitlePath(0, this, m_u8TitleDepth);
    // Arms the time-out that leads to OnMenuTimeout. OnReturn draws through here too, so the
    // refresh goes on after a child had the screen.
    pFrame->SetTimeout(LUI_TO_MENU, kRefreshTicks);
}

void CMenuNormalEquipTypeList::Show()
{
    DrawScreen();
    (void)LUI_SendAllEquipListQuery(LUI_OWNER_CURRENT);
    SetWindow(0, 0);
    // State 3 stands while an answer is awaited; OnReply and OnReplyTimeout end it with state 2.
    m_u8State = 3;
}

void CMenuNormalEquipTypeList::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_GET_EQUIP_LIST) {
        return;
    }
    // Allocated with the first answer after an entry, because OnLeave frees it. It has the full 80
    // entries at once, so later answers refill it without another allocation.
    if (m_pu16Types == nullptr) {
        m_pu16Types = new (std::nothrow) u16[LUI_ALARM_CFG_MAX_TYPES]();
        if (m_pu16Types == nullptr) {
            return;
        }
    }
    // The wait ends before the contents are checked. An answer that is too short or names too many
    // types therefore leaves the previous list in use and the keys working.
    m_u8State = 2;
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (u32Len < 4) {
        return;
    }
    const u16 u16Types = U16At(pu8 + 2);
    if (u16Types > LUI_ALARM_CFG_MAX_TYPES) {
        return;
    }
    // The type under the cursor is remembered now, as the loop below overwrites the array in
    // place. 0 stands for no list so far.
    const u16 u16Old = (m_u8Cursor < m_u16TypeCount) ? m_pu16Types[m_u8Cursor] : 0;
    u16 u16Count = 0;
    u32 u32At = 4;
    for (u16 t = 0; t < u16Types && u32At + 4u <= u32Len; ++t) {
        const u16 u16Type = U16At(pu8 + u32At);
        const u16 u16N = U16At(pu8 + u32At + 2);
        // A type with 3 equipment ids takes 4 + 2 * 3 = 10 bytes, so the one after a first such
        // type starts at offset 14.
        u32At += 4u + 2u * u16N;
        if (u32At > u32Len) {
            break;   /* the ids of this type run past the answer */
        }
        // A type without equipment is not listed. The entries written cannot exceed u16Types,
        // which was held to the array's 80 above.
        if (u16N != 0) {
            m_pu16Types[u16Count++] = u16Type;
        }
    }
    m_u16TypeCount = u16Count;
    // The cursor stays only when its row still holds the same type. If a new type appears in front
    // and shifts the rows, the list goes back to its start, so that Enter does not open a type the
    // operator did not pick.
    if (m_u8Cursor >= u16Count || m_pu16Types[m_u8Cursor] != u16Old) {
        SetWindow(0, 0);
    }
    RedrawTextItems(m_u16TypeCount);
}

// No answer came: the types of the last good answer stay listed.
void CMenuNormalEquipTypeList::OnReplyTimeout() { m_u8State = 2; }

void CMenuNormalEquipTypeList::OnMenuTimeout()
{
    m_u8State = 3;
    (void)LUI_SendAllEquipListQuery(LUI_OWNER_CURRENT);
}

const char *CMenuNormalEquipTypeList::GetItemText(u16 u16Index)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (m_pu16Types == nullptr || u16Index >= m_u16TypeCount || pCfg == nullptr) {
        return nullptr;
    }
    return pCfg->GetEquipTypeNameByTypeId(m_pu16Types[u16Index], Language());
}

void CMenuNormalEquipTypeList::OnKeyUp(const LuiKeyEvent *)
{
    MoveCursorUp(m_u16TypeCount, 1);
    RedrawTextItems(m_u16TypeCount);
}

void CMenuNormalEquipTypeList::OnKeyDown(const LuiKeyEvent *)
{
    MoveCursorDown(m_u16TypeCount, 1);
    RedrawTextItems(m_u16TypeCount);
}

void CMenuNormalEquipTypeList::OnEnterKey(const LuiKeyEvent *)
{
    // A child that was left stays allocated until the next Enter, OnLeave, RestoreChildren or the
    // destructor; here it makes room for the new one.
    DeleteChild();
    if (m_pu16Types == nullptr || m_pstItem == nullptr || m_u8Cursor >= m_u16TypeCount ||
        m_pstItem->u8ChildKind != LUI_ALARM_CFG_CHILD_LIST || m_pstItem->pfnChildFactory == nullptr) {
        return;
    }
    // The record lives on this stack frame, so the factory's menu must copy it, as
    // CMenuNormalSignalList does with m_stArg. The template in it is passed on as a pointer and
    // must stay valid.
    const LuiAlarmCfgListArg stArg = {m_pstItem->u8AccessLevel, m_u8TitleDepth, m_pu16Types[m_u8Cursor],
                                      m_pstItem->u8ChildKind, m_pstItem->pstTemplate};
    CIvraMenuBase *pList = m_pstItem->pfnChildFactory(&stArg);
    if (pList == nullptr) {
        return;
    }
    // The parent is set before the child is entered, because it is where the child goes back to.
    pList->SetParent(this);
    m_pFirstChild = pList;
    m_pFocusChild = pList;
    m_u8State = 4;
    Enter(pList);
}

void CMenuNormalEquipTypeList::OnReturn()
{
    m_u8State = 2;
    DrawScreen();
    RedrawTextItems(m_u16TypeCount);
}

void CMenuNormalEquipTypeList::OnLeave()
{
    m_u8State = 0;
    // The next Show starts without a list, and the first answer allocates it again.
    delete[] m_pu16Types;
    m_pu16Types = nullptr;
    m_u16TypeCount = 0;
    DeleteChild();
}

/* ---- the alarms of one type ---- */

CMenuNormalSignalList::CMenuNormalSignalList(const LuiAlarmCfgListArg *pstArg)
    : CIvraBaseMenuNormal((pstArg != nullptr) ? pstArg->u8TitleDepth : 1, LUI_ALIGN_CENTRE, 0),
      m_u16SampleEquipId(CFG_NO_EQUIP),
      m_stArg((pstArg != nullptr) ? *pstArg : LuiAlarmCfgListArg{0, 1, 0, 0, nullptr})
{
    /* the type list has asked for the password already */
    m_u8AccessLevel = 0;
}

CMenuNormalSignalList::~CMenuNormalSignalList() { FreeAll(); }

CIvraMenuBase *CMenuNormalSignalList::Create(const void *pParam)
{
    // Unlike the type list, this menu is not created without its record, which names the equipment
    // type.
    if (pParam == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) CMenuNormalSignalList(static_cast<const LuiAlarmCfgListArg *>(pParam));
}

CIvraMenuBase *CMenuNormalSignalList::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

template <typename F> void CMenuNormalSignalList::ForEachAlarm(F fn) const
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    u16 u16Groups = 0;
    // Without a configuration the group pointer stays null and the walk below ends before its
    // first step.
    const CfgTypeRecord *const *ppstGroups = (pCfg != nullptr) ? pCfg->GetGroup(m_stArg.u16EquipTypeId, &u16Groups)
                                                               : nullptr;
    /* an alarm described again by a later record is listed once, as the first record has it */
    auto bDescribedBefore = [&](u16 u16Group, u16 u16AlarmId) {
        // Only the records before the current one are searched, so the earliest description wins:
        // alarm 5 in records 0 and 2 is passed on from record 0 and skipped in record 2.
        for (u16 g = 0; g < u16Group; ++g) {
            for (u32 i = 0; ppstGroups[g]->pstAlarms != nullptr && i < ppstGroups[g]->u32AlarmCount; ++i) {
                if (ppstGroups[g]->pstAlarms[i].u16AlarmId == u16AlarmId) {
                    return true;
                }
            }
        }
        return false;
    };
    for (u16 g = 0; ppstGroups != nullptr && g < u16Groups; ++g) {
        const CfgTypeRecord *pstGroup = ppstGroups[g];
        for (u32 i = 0; pstGroup->pstAlarms != nullptr && i < pstGroup->u32AlarmCount; ++i) {
            const CfgAlarmItem &stDesc = pstGroup->pstAlarms[i];
            if (!bDescribedBefore(g, stDesc.u16AlarmId) && !fn(stDesc)) {
                return;
            }
        }
    }
}

void CMenuNormalSignalList::DrawTitle()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const char *pszName = (pCfg != nullptr) ? pCfg->GetEquipTypeNameByTypeId(m_stArg.u16EquipTypeId, Language()) : nullptr;
    LUI_ClearAndDrawTitle((pszName != nullptr) ? pszName : "");
}

// Frees the arrays but not the condition texts: m_ppszConditions holds borrowed pointers to the
// registry's strings. The counts go to 0 with the arrays, so that no index is accepted for freed
// memory.
void CMenuNormalSignalList::FreeAll()
{
    delete[] m_pu16Shown;
    delete[] m_ppszConditions;
    m_pu16Shown = nullptr;
    m_ppszConditions = nullptr;
    m_s16ConditionCount = 0;
    m_u16AlarmCount = 0;
    m_u16ShownCount = 0;
    delete m_pFirstChild;
    m_pFirstChild = nullptr;
    m_pFocusChild = nullptr;
}

void CMenuNormalSignalList::Show()
{
    SetWindow(0, 0);
    // A second Show without a leave in between would otherwise lose the arrays of the first.
    FreeAll();
    DrawTitle();
    u16 u16Alarms = 0;
    u16 u16Conditional = 0;
    // The first walk only counts, to size the arrays; the second collects the conditions. Counting
    // stops at 65535, before the u16 could wrap to 0.
    ForEachAlarm([&](const CfgAlarmItem &stDesc) {
        ++u16Alarms;
        u16Conditional = static_cast<u16>(u16Conditional + (stDesc.pszDisplayCond != nullptr ? 1 : 0));
        return u16Alarms < 0xFFFFu;
    });
    if (u16Alarms != 0) {
        m_pu16Shown = new (std::nothrow) u16[u16Alarms]();
    }
    if (u16Conditional != 0 && m_pu16Shown != nullptr) {
        m_ppszConditions = new (std::nothrow) const char *[u16Conditional];
    }
    // Without memory for the ids the count is 0 and the screen shows the text of an empty list.
    m_u16AlarmCount = (m_pu16Shown != nullptr) ? u16Alarms : 0;
    if (m_ppszConditions != nullptr) {
        // Equal conditions are stored once, so each is evaluated once. For alarms with the
        // conditions A, B, A the array has room for 3 and holds 2. When it could not be allocated
        // the count stays 0 and every alarm is listed.
        ForEachAlarm([&](const CfgAlarmItem &stDesc) {
            if (stDesc.pszDisplayCond != nullptr &&
                LUI_IsNameListed(m_ppszConditions, static_cast<u16>(m_s16ConditionCount), stDesc.pszDisplayCond) == 0 &&
                m_s16ConditionCount < 0x7FFF) {
                m_ppszConditions[m_s16ConditionCount++] = stDesc.pszDisplayCond;
            }
            return true;
        });
    }
    if (m_u16AlarmCount == 0) {
        m_u8State = 2;
        const char *pszText = LUI_GetCommonText(kNoControlInfoText);
        LUI_DrawLineText((pszText != nullptr) ? pszText : "", 0, 0, 1, LUI_ALIGN_CENTRE);
        return;
    }
    // Conditions need two answers in turn: the equipment of the type, then the results on the
    // first of them. Nothing is listed until then.
    if (m_s16ConditionCount != 0) {
        m_u8State = 3;
        (void)LUI_SendEquipIdListQuery(m_stArg.u16EquipTypeId, LUI_OWNER_CURRENT);
        return;
    }
    m_u8State = 2;
    ListAlarms(nullptr, true);
    RedrawTextItems(m_u16ShownCount);
}

void CMenuNormalSignalList::ListAlarms(const MsgHead *pstConditions, bool bAll)
{
    const u8 *pu8Payload = (pstConditions != nullptr) ? IVRA_MsgPayload(pstConditions) : nullptr;
    const u16 u16Len = (pstConditions != nullptr) ? pstConditions->u16PayloadLen : 0;
    m_u16ShownCount = 0;
    ForEachAlarm([&](const CfgAlarmItem &stDesc) {
        // m_pu16Shown has m_u16AlarmCount entries; the walk stops before it would write past them.
        if (m_u16ShownCount >= m_u16AlarmCount) {
            return false;
        }
        bool bShown = bAll || stDesc.pszDisplayCond == nullptr;
        if (!bShown) {
            // The result is looked up by the condition's text in the same array that was sent with
            // the request, so that array must not change between request and answer.
            const u8 *pu8Result = LUI_GetFormulaResult(pu8Payload, u16Len, m_ppszConditions,
                                                       static_cast<u16>(m_s16ConditionCount), stDesc.pszDisplayCond);
            // Bytes 2 to 5 of the result are a 32-bit value, low byte first. Only 01 00 00 00
            // shows the alarm; another value or no result hides it.
            bShown = pu8Result != nullptr && (pu8Result[2] | (pu8Result[3] << 8) | (pu8Result[4] << 16) |
                                              (static_cast<u32>(pu8Result[5]) << 24)) == 1u;
        }
        if (bShown) {
            m_pu16Shown[m_u16ShownCount++] = stDesc.u16AlarmId;
        }
        return true;
    });
}

void CMenuNormalSignalList::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr || m_u16AlarmCount == 0) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_TYPE_EQUIPS) {
        /* {u16 type; u16 n; n x u16 equipment id}: the first equipment is the sample */
        if (pstMsg->u16PayloadLen >= 6 && U16At(pu8) == m_stArg.u16EquipTypeId && U16At(pu8 + 2) != 0) {
            // Kept beyond the request: GetItemText passes it on when it asks for the alarm names.
            m_u16SampleEquipId = U16At(pu8 + 4);
            // A request that went out ends the step here, and its answer comes back as
            // IVRA_MSG_EQ_EVAL_EXPR. If it could not be sent, or the type has no equipment, the
            // menu time-out below ends the wait.
            if (LUI_SendFormulaEvalRequest(static_cast<u16>(m_s16ConditionCount), m_u16SampleEquipId,
                                           m_ppszConditions, LUI_OWNER_CURRENT) == 0) {
                return;
            }
        }
        WaitOneReplyTime();
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_EVAL_EXPR) {
        ListAlarms(pstMsg, false);
        // When no alarm is left to show, the menu stays in state 3 for one more reply time, and
        // OnReplyTimeout then lists all alarms.
        if (m_u16ShownCount != 0) {
            m_u8State = 2;
            RedrawTextItems(m_u16ShownCount);
        } else {
            WaitOneReplyTime();
        }
    }
}

void CMenuNormalSignalList::WaitOneReplyTime()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, LUI_DEFAULT_REPLY_TICKS);
    }
}

// The time-out set by WaitOneReplyTime arrives as a menu time-out and not as a reply time-out. It
// is led to the same handler, so both end state 3 alike.
void CMenuNormalSignalList::OnEventState3(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_MENU_TIMEOUT) {
        OnReplyTimeout();
        return;
    }
    CIvraBaseMenuNormal::OnEventState3(u8Event, pParam);
}

void CMenuNormalSignalList::OnReplyTimeout()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        // Sets back the time-out WaitOneReplyTime may have left, now that the wait is over.
        pFrame->SetTimeout(LUI_TO_MENU, 0);
    }
    m_u8State = 2;
    if (m_u16AlarmCount != 0) {
        // Without results the conditions cannot be judged, so the alarms that have one are listed
        // as well.
        ListAlarms(nullptr, true);
    }
    RedrawTextItems(m_u16ShownCount);
}

const char *CMenuNormalSignalList::GetItemText(u16 u16Index)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (m_pu16Shown == nullptr || u16Index >= m_u16ShownCount || pCfg == nullptr) {
        return nullptr;
    }
    return pCfg->GetAlarmShortName(m_stArg.u16EquipTypeId, m_u16SampleEquipId, m_pu16Shown[u16Index], Language());
}

void CMenuNormalSignalList::OnKeyUp(const LuiKeyEvent *)
{
    MoveCursorUp(m_u16ShownCount, 1);
    RedrawTextItems(m_u16ShownCount);
}

void CMenuNormalSignalList::OnKeyDown(const LuiKeyEvent *)
{
    MoveCursorDown(m_u16ShownCount, 1);
    RedrawTextItems(m_u16ShownCount);
}

void CMenuNormalSignalList::OnEnterKey(const LuiKeyEvent *)
{
    delete m_pFirstChild;
    m_pFirstChild = nullptr;
    m_pFocusChild = nullptr;
    if (m_u16ShownCount == 0 || m_u8Cursor >= m_u16ShownCount) {
        return;
    }
    // The template is copied first and the type and alarm are set in the copy, so it stays
    // unchanged for the next alarm. The copy may end with this call, as the new menu takes the
    // values it needs in its constructor.
    AlarmCfgMenuParam stParam = {};
    if (m_stArg.pstTemplate != nullptr) {
        stParam = *m_stArg.pstTemplate;
    }
    stParam.u16EquipTypeId = m_stArg.u16EquipTypeId;
    stParam.u16AlarmId = m_pu16Shown[m_u8Cursor];
    CIvraMenuBase *pMenu = CBarMenuAlarmCfg::Create(&stParam);
    if (pMenu == nullptr) {
        return;
    }
    pMenu->SetParent(this);
    m_pFirstChild = pMenu;
    m_pFocusChild = pMenu;
    m_u8State = 4;
    Enter(pMenu);
}

void CMenuNormalSignalList::OnReturn()
{
    m_u8State = 2;
    DrawTitle();
    RedrawTextItems(m_u16ShownCount);
}

void CMenuNormalSignalList::OnLeave()
{
    m_u8State = 0;
    FreeAll();
}
