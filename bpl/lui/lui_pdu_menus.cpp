/* The four-line menu set's classes. */
#include "lui_pdu_menus.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_pdu_helpers.h"
#include "lui_public.h"

namespace {

// Draws and drives the screens of the four-line set: a root that forwards to one of its children,
// a home screen cycling through live signals, lists, value pages, a language wizard and a
// placeholder. The home screen works as a chain of messages in which each reply triggers the next
// request, and its working arrays live in one file-wide set that must be freed on leaving. The
// other menus mostly adapt generic classes by supplying the shared password gate, the row layout
// and the log calls. Screens change through a single helper that sends an enter event to the
// frame, and m_u8State tells whether a screen is active.
constexpr u32 kLanguageNameText = 6;   /* the language's own name */
// Scale between tick events and seconds: the home screen acts on every fifth tick, and the wizard
// multiplies its return time by it.
constexpr u8 kTicksPerSecond = 5;

// Low byte first: the bytes 0x34, 0x12 give 0x1234. Reading byte by byte lets the value stand at
// an odd address in a payload.
u16 U16At(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

// A null menu is ignored, so callers can pass a sibling or parent link without testing it. The
// frame receives the address of the local copy, so whatever it writes there does not reach the
// caller.
void EnterMenu(CIvraMenuBase *pMenu)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pMenu != nullptr) {
        pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
    }
}

// Without a parameter the level is 0 here, not the 1 that the local and maintenance menus use.
u8 AccessLevelOf(const void *pParam) { return (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 0; }

/* The line geometry, on a screen wide enough for the icon and rows of more than 2 pixels. */
bool GetMetrics(LuiLineGeometry *pstOut)
{
    // The two limits protect later unsigned subtractions: the title is drawn u16LineH - 2 high and
    // the width less the icon wide. A line height of 16 gives 14, while a height of 1 would wrap
    // to 65535.
    return LUI_GetLineGeometry(pstOut) && pstOut->stM.u16Width > PDU_ICON_WIDTH && pstOut->u16LineH > 2;
}

}  // namespace

/* ---- the password gate ---- */

CPduMenuVerifyPassword *CPduMenuVerifyPassword::GetInstance()
{
    // Created at the first call and then handed to every gated menu of the set, so anything the
    // gate remembers is common to them. If the allocation fails, the null is kept and returned by
    // later calls too.
    static CPduMenuVerifyPassword *s_pInstance = new (std::nothrow) CPduMenuVerifyPassword;
    return s_pInstance;
}

void CPduMenuVerifyPassword::LogRefused(u16 u16Result) const { LUI_LOG(IVRA_LOG_ERR, "RT 0x%x", u16Result); }

/* ---- the root ---- */

CIvraMenuBase *CPduMenuBlank::Create(const void *) { return new (std::nothrow) CPduMenuBlank; }

// The root shows nothing itself: on entry it passes control to the child two links after the
// first. With children A, B, C that is C. Other events, or fewer than two children, do nothing.
u16 CPduMenuBlank::OnEvent(u8 u8Event, void *, CIvraMenuBase **)
{
    if (u8Event != LUI_EVT_ENTER || m_u8State != 0 || m_pFirstChild == nullptr ||
        m_pFirstChild->GetNext() == nullptr) {
        return 0;
    }
    EnterMenu(m_pFirstChild->GetNext()->GetNext());
    return 0;
}

/* ---- the home screen ---- */

namespace {

/* One set for the program: only the home screen shown uses it; the arrays are freed on leave. */
struct RunningShared {
    // Indexes into the entries of the signal list, not signal ids; {0, 2, 5} means that the
    // entries 0, 2 and 5 can be shown. This array is released with LUI_MemFree, the other two with
    // delete[].
    u16 *pu16Visible = nullptr;
    u16 u16Visible = 0;
    // Only the array of pointers belongs to this set; the condition texts themselves are not freed
    // with it.
    const char **ppszConditions = nullptr;
    u16 u16Conditions = 0;
    // Copy of the whole payload of the last accepted values reply, including its leading result
    // word.
    u8 *pu8Values = nullptr;
    u16 u16ValuesLen = 0;
    u8 u8Ticks = 0;
    // 1 for the time, 0 for the date. It flips with each values reply, and FreeShared leaves it
    // alone, so the alternation carries on after the screen is left.
    u8 u8ShowTime = 1;
    // Blink phase of the alarm icon, inverted: 1 while the icon is dark.
    u8 u8IconOff = 1;
};
RunningShared g_stRun;

/* The alarm icon's 12 rows: the first rows of the LCD's alarm symbol (a set bit unlit). */
const u8 *IconBits() { return g_au8LuiAlarmSymbol; }

}  // namespace

CPduMenuRunning::~CPduMenuRunning()
{
    // The arrays belong to whichever home screen is active, so an object with state 0 must not
    // free them: they may be in use by another one.
    if (m_u8State != 0) {
        FreeShared();
    }
}

CIvraMenuBase *CPduMenuRunning::Create(const void *pParam)
{
    return new (std::nothrow) CPduMenuRunning(static_cast<const LuiSigList *>(pParam));
}

// A missing list and a list without entries both count as 0, which lets the callers size and fill
// their arrays without further tests.
u16 CPduMenuRunning::ListCount() const
{
    return (m_pstList != nullptr && m_pstList->pstEntries != nullptr) ? m_pstList->u16Count : 0;
}

u16 CPduMenuRunning::GetVisibleCount() const { return g_stRun.u16Visible; }
u8 CPduMenuRunning::ShowsTime() { return g_stRun.u8ShowTime; }
u8 CPduMenuRunning::IconShown() { return static_cast<u8>(g_stRun.u8IconOff == 0 ? 1 : 0); }

void CPduMenuRunning::FreeShared()
{
    LUI_MemFree(g_stRun.pu16Visible);
    delete[] g_stRun.ppszConditions;
    delete[] g_stRun.pu8Values;
    // With the pointers null and the counts 0, the arrow keys and DrawSignal find nothing to show
    // and return, and a second call does not free the same memory again.
    g_stRun.pu16Visible = nullptr;
    g_stRun.ppszConditions = nullptr;
    g_stRun.pu8Values = nullptr;
    g_stRun.u16Visible = 0;
    g_stRun.u16Conditions = 0;
    g_stRun.u16ValuesLen = 0;
}

// Starts a full cycle: resets the position, clears the screen, draws the line under the title,
// collects the display conditions and asks for the alarm count. The rest follows in OnReply.
// OnRefresh repeats only the queries, so the picture and the position stay.
void CPduMenuRunning::SendQuery()
{
    m_u16AlarmCount = 0;
    m_u16Position = 0;
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiLineGeometry stG = {};
    if (pDisplay == nullptr || !GetMetrics(&stG)) {
        return;
    }
    (void)pDisplay->ClearScreen();
    const LuiCornerRect stLine = {0, stG.u16LineH, static_cast<u16>(stG.stM.u16Width - 1), stG.u16LineH};
    const LuiLineStyle stStyle = {0, LUI_LINE_SOLID, 1};
    (void)pDisplay->DrawLine(&stLine, &stStyle);
    if (g_stRun.ppszConditions == nullptr) {
        // One element more than the list has, so that an empty list still asks for a non-empty
        // array. An array left from an earlier call is used again.
        g_stRun.ppszConditions = new (std::nothrow) const char *[ListCount() + 1u];
    }
    // Without the array no query goes out, so the chain of replies does not start.
    if (g_stRun.ppszConditions == nullptr) {
        return;
    }
    g_stRun.u16Conditions = (m_pstList != nullptr) ? PDU_LUI_CollectSignalConditions(m_pstList->pstEntries, ListCount(),
                                                                                     g_stRun.ppszConditions, ListCount())
                                                   : 0;
    SendAlarmCount();
}

void CPduMenuRunning::SendAlarmCount()
{
    (void)LUI_SendAlarmCountQuery(IVRA_MSG_ALM_GET_COUNTS, 0, LUI_OWNER_CURRENT);
}

void CPduMenuRunning::SendValues()
{
    // Values are requested only for the entries in the visible list, so that list must be built
    // before this call.
    if (m_pstList != nullptr) {
        (void)LUI_SendSigValuesQuery(m_pstList->pstEntries, g_stRun.pu16Visible, g_stRun.u16Visible, LUI_OWNER_CURRENT);
    }
}

void CPduMenuRunning::OnLeave()
{
    FreeShared();
    m_u8State = 0;
}

void CPduMenuRunning::OnKeyUp(const LuiKeyEvent *)
{
    // Before the first values have arrived, or with no visible signal, there is nothing to step
    // through.
    if (g_stRun.pu8Values == nullptr || g_stRun.u16Visible == 0) {
        return;
    }
    // Steps back and wraps to the end: with 3 visible signals position 2 goes to 1 and 0 goes to
    // 2. A position beyond a list that has shrunk, such as 5, also lands on 2.
    m_u16Position = static_cast<u16>((m_u16Position == 0 || m_u16Position >= g_stRun.u16Visible) ? g_stRun.u16Visible - 1
                                                                                               : m_u16Position - 1);
    DrawSignal();
}

void CPduMenuRunning::OnKeyDown(const LuiKeyEvent *)
{
    if (g_stRun.pu8Values == nullptr || g_stRun.u16Visible == 0) {
        return;
    }
    // Steps forward and wraps to the start: with 3 visible signals 0 goes to 1, and 2 goes to 0.
    m_u16Position = static_cast<u16>((m_u16Position + 1u >= g_stRun.u16Visible) ? 0 : m_u16Position + 1);
    DrawSignal();
}

// State 2 is also what a completed values reply sets, so a cycle without an answer ends in the
// same way, with the old picture left standing.
void CPduMenuRunning::OnReplyTimeout() { m_u8State = 2; }

void CPduMenuRunning::OnRefresh()
{
    m_u8State = 1;
    SendAlarmCount();
}

void CPduMenuRunning::OnEscape()
{
    // The shared arrays are freed before the next menu is entered; if that menu is a home screen
    // too, it fills the same set, and freeing afterwards would destroy its data.
    OnLeave();
    EnterMenu(m_pNext);
}

void CPduMenuRunning::OnEnterKey(const LuiKeyEvent *)
{
    // Freed first for the same reason as in OnEscape; Enter goes down to the first child, Escape
    // on to the next sibling.
    OnLeave();
    EnterMenu(m_pFirstChild);
}

// Carries the refresh forward one step per reply: the alarm count leads to the evaluation of the
// conditions, that to the visible list and the values request, and the values to the drawing.
// Other message types are ignored, and so is everything while there is no signal list.
void CPduMenuRunning::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr || m_pstList == nullptr) {
        return;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_GET_COUNTS: {
        // Preset to 0, so that a reply from which the parser takes no count is treated as no
        // alarm.
        u16 u16Count = 0;
        (void)LUI_ParseAlarmCountReply(IVRA_MSG_ALM_GET_COUNTS, 0, pstMsg, &u16Count);
        m_u16AlarmCount = u16Count;
        // With conditions the visible list has to wait for their results. Without any, the
        // evaluation is skipped and the list is built at once, with no reply to consult.
        if (g_stRun.u16Conditions != 0) {
            (void)LUI_SendFormulaEvalRequest(g_stRun.u16Conditions, 0, g_stRun.ppszConditions, LUI_OWNER_CURRENT);
            return;
        }
        g_stRun.u16Visible = PDU_LUI_BuildVisibleSignalList(nullptr, &g_stRun.pu16Visible, nullptr, 0, m_pstList);
        SendValues();
        return;
    }
    case IVRA_MSG_EQ_EVAL_EXPR: {
        /* the position follows the signal shown */
        s32 s32Shown = -1;
        // The entry shown must be noted before the list is rebuilt, because the same array is
        // handed over for replacement. The -1 matches no unsigned index, so it stands for nothing
        // shown.
        if (g_stRun.pu16Visible != nullptr && m_u16Position < g_stRun.u16Visible) {
            s32Shown = g_stRun.pu16Visible[m_u16Position];
        }
        g_stRun.u16Visible = PDU_LUI_BuildVisibleSignalList(pstMsg, &g_stRun.pu16Visible, g_stRun.ppszConditions,
                                                            g_stRun.u16Conditions, m_pstList);
        // Falls back to the first signal if the one shown has disappeared. If {0, 2, 5} at
        // position 1 becomes {2, 5}, entry 2 is found again at position 0; if it becomes {0, 5},
        // the position is 0 as well, but shows entry 0.
        m_u16Position = 0;
        for (u16 i = 0; i < g_stRun.u16Visible; ++i) {
            if (static_cast<s32>(g_stRun.pu16Visible[i]) == s32Shown) {
                m_u16Position = i;
            }
        }
        SendValues();
        return;
    }
    case IVRA_MSG_EQ_GET_SIG_VALUES: {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 u16Len = pstMsg->u16PayloadLen;
        // The payload must hold at least its first word, and that word must be 0. Otherwise the
        // earlier values are kept and drawn again.
        if (u16Len >= 2 && U16At(pu8) == 0) {
            // The buffer is reused while the length stays the same, and replaced only when it
            // changes. If the new allocation fails, the pointer stays null and DrawSignal draws
            // nothing.
            if (g_stRun.pu8Values != nullptr && g_stRun.u16ValuesLen != u16Len) {
                delete[] g_stRun.pu8Values;
                g_stRun.pu8Values = nullptr;
                g_stRun.u16ValuesLen = 0;
            }
            if (g_stRun.pu8Values == nullptr) {
                g_stRun.pu8Values = new (std::nothrow) u8[u16Len];
            }
            if (g_stRun.pu8Values != nullptr) {
                memcpy(g_stRun.pu8Values, pu8, u16Len);
                g_stRun.u16ValuesLen = u16Len;
            }
        }
        // The flip happens before the title is drawn, so the first values reply after start-up
        // turns the initial 1 into 0 and shows the date.
        g_stRun.u8ShowTime = static_cast<u8>(g_stRun.u8ShowTime ^ 1u);
        DrawTitleRow();
        DrawSignal();
        m_u8State = 2;
        return;
    }
    default:
        return;
    }
}

/* The date (toggle 0) or the time (1), right-aligned right of the icon. */
void CPduMenuRunning::DrawTitleRow()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiLineGeometry stG = {};
    SysTime stTime = {};
    if (pDisplay == nullptr || !GetMetrics(&stG) || PDU_LUI_GetLocalTime(&stTime) != 0) {
        return;
    }
    char szText[24] = {};
    if (g_stRun.u8ShowTime == 0) {
        (void)snprintf(szText, sizeof(szText), "%d-%02d-%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day);
    } else {
        (void)snprintf(szText, sizeof(szText), "%02d:%02d:%02d", stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
    }
    LuiRect stRect = {PDU_ICON_WIDTH, 0, static_cast<u16>(stG.stM.u16Width - PDU_ICON_WIDTH),
                      static_cast<u16>(stG.u16LineH - 2)};
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_RIGHT), 0, 0xFF, stG.stM.u16FontKey};
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, szText);
}

void CPduMenuRunning::DrawSignal()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    LuiLineGeometry stG = {};
    // m_pstList needs no test of its own: the values are stored only by OnReply, which does
    // nothing while the list is null. The position is checked against the count because the
    // visible list can shrink.
    if (pCfg == nullptr || pFrame == nullptr || g_stRun.pu8Values == nullptr || g_stRun.pu16Visible == nullptr ||
        g_stRun.u16Visible == 0 || m_u16Position >= g_stRun.u16Visible || !GetMetrics(&stG)) {
        return;
    }
    const LuiSigRef &stRef = m_pstList->pstEntries[g_stRun.pu16Visible[m_u16Position]];
    // The reply is searched by equipment and signal id, not by position, so its order need not
    // match the list. A signal without an entry leaves the rows as they are.
    const u8 *pu8Entry = LUI_FindIdPairEntry(g_stRun.pu8Values, g_stRun.u16ValuesLen, stRef.u16EquipId, stRef.u16SigId);
    if (pu8Entry == nullptr) {
        return;
    }
    // One signal needs no scroll bar. The same flag goes to the drawing of both rows, so that name
    // and value agree with the bar.
    const u8 u8ScrollBar = (g_stRun.u16Visible > 1) ? 1 : 0;
    CLuiFrame *pLui = CLuiFrame::GetInstance();
    if (u8ScrollBar != 0 && pLui != nullptr) {
        pLui->DrawScrollBar(m_u16Position, g_stRun.u16Visible, 1);
    }
    const u8 u8Language = pFrame->GetLanguage();
    const char *pszName = pCfg->GetSigShortName(stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, u8Language);
    PDU_LUI_DrawRowText((pszName != nullptr) ? pszName : "", 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, 2);
    /* the value as its own bytes, zero-padded: a short entry never lets the formatter read past it */
    u8 au8Value[LUI_SIG_VALUE_MAX + 1] = {};
    // An entry has the value's length in bytes 4 and 5 and the value from byte 6 on. A length of 4
    // copies bytes 6 to 9; a length above LUI_SIG_VALUE_MAX is cut to that size, which keeps the
    // last byte of the buffer zero.
    const u16 u16ValueLen = U16At(pu8Entry + 4);
    memcpy(au8Value, pu8Entry + 6, (u16ValueLen < LUI_SIG_VALUE_MAX) ? u16ValueLen : LUI_SIG_VALUE_MAX);
    char szValue[LUI_RUNNING_TEXT_MAX + 1] = {};
    (void)pCfg->ValueToText(stRef.u16EquipTypeId, stRef.u16SigId, u8Language, au8Value, szValue, sizeof(szValue));
    const char *pszUnit = pCfg->GetSigUnit(stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, u8Language);
    char szLine[LUI_RUNNING_TEXT_MAX + 1] = {};
    // The unit is added only if both texts fit into the cells of a row: "53.5" and "V" need 5.
    // When they do not fit, the value stands alone rather than losing digits, and "NA" never gets
    // a unit.
    if (pszUnit != nullptr && strcmp(szValue, "NA") != 0 && strlen(szValue) + strlen(pszUnit) <= stG.stM.u16Cells) {
        (void)snprintf(szLine, sizeof(szLine), "%s%s", szValue, pszUnit);
    } else {
        (void)snprintf(szLine, sizeof(szLine), "%s", szValue);
    }
    PDU_LUI_DrawBottomText(szLine, 0, u8ScrollBar);
}

void CPduMenuRunning::OnTick()
{
    // The first four ticks only count; the fifth does the work below and starts the count again.
    if (++g_stRun.u8Ticks < kTicksPerSecond) {
        return;
    }
    g_stRun.u8Ticks = 0;
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiLineGeometry stG = {};
    if (pDisplay == nullptr || !GetMetrics(&stG)) {
        return;
    }
    const LuiCornerRect stIcon = {0, 0, PDU_ICON_WIDTH - 1, 10};
    // Without alarms the phase is set to dark, so that the next alarm lights the icon on its first
    // turn instead of starting with a dark second.
    if (m_u16AlarmCount == 0) {
        g_stRun.u8IconOff = 1;
        (void)pDisplay->ClearRect(&stIcon);
        return;
    }
    g_stRun.u8IconOff = static_cast<u8>(g_stRun.u8IconOff ^ 1u);
    if (g_stRun.u8IconOff == 0) {
        // The height is held below the line height, so that the icon ends above the separating
        // line, which SendQuery draws at y = u16LineH.
        const u16 u16H = static_cast<u16>(stG.u16LineH - 1);
        const LuiRect stRect = {0, 0, PDU_ICON_WIDTH, static_cast<u16>((u16H < PDU_ICON_HEIGHT) ? u16H : PDU_ICON_HEIGHT)};
        (void)pDisplay->WriteRect(&stRect, 0, IconBits());
    } else {
        (void)pDisplay->ClearRect(&stIcon);
    }
    if (g_stRun.u8ShowTime == 1) {
        DrawTitleRow();
    }
}

/* ---- lists ---- */

CIvraMenuBase *CPduMenuNormal::Create(const void *pParam)
{
    return new (std::nothrow) CPduMenuNormal(AccessLevelOf(pParam));
}

CIvraMenuBase *CPduMenuNormal::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

CIvraMenuBase *CPduMenuByEquipType::Create(const void *) { return new (std::nothrow) CPduMenuByEquipType; }

CIvraMenuBase *CPduMenuDynamicNormal::Create(const void *pParam)
{
    return new (std::nothrow) CPduMenuDynamicNormal(AccessLevelOf(pParam));
}

CIvraMenuBase *CPduMenuDynamicNormal::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

// Menus generated at run time get their display number after the title: "Rect" with number 2
// becomes "Rect2", and number 0 adds nothing. The text lies in one member buffer, which the next
// generated child overwrites, so the caller must use it before asking for another title.
const char *CPduMenuDynamicNormal::GetItemTitle(CIvraMenuBase *pChild)
{
    const LuiGeneratedMenu *pstGen = FindGenerated(pChild);
    if (pstGen == nullptr) {
        return CIvraBaseMenuNormal::GetItemTitle(pChild);
    }
    const char *pszTitle = pChild->GetTitle();
    if (pszTitle == nullptr) {
        pszTitle = "";
    }
    memset(m_szItemTitle, 0, sizeof(m_szItemTitle));
    if (pstGen->u16DisplayNumber != 0) {
        (void)snprintf(m_szItemTitle, sizeof(m_szItemTitle) - 1, "%s%d", pszTitle, pstGen->u16DisplayNumber);
    } else {
        (void)snprintf(m_szItemTitle, sizeof(m_szItemTitle) - 1, "%s", pszTitle);
    }
    return m_szItemTitle;
}

/* ---- alarm lists and the equipment-type list ---- */

CIvraMenuBase *CPduMenuActiveAlarm::Create(const void *) { return new (std::nothrow) CPduMenuActiveAlarm; }

void CPduMenuActiveAlarm::Start()
{
    CMenuActiveAlarm::Start();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        // Set after the base class has started, so that this refresh time holds even if the base
        // sets the same timer.
        pFrame->SetTimeout(LUI_TO_MENU, PDU_ACTIVE_ALARM_REFRESH_TICKS);
    }
}

CIvraMenuBase *CPduMenuHistoryAlarm::Create(const void *) { return new (std::nothrow) CPduMenuHistoryAlarm; }

CIvraMenuBase *CPduMenuNormalEquipTypeList::Create(const void *pParam)
{
    return new (std::nothrow) CPduMenuNormalEquipTypeList(static_cast<const LuiAlarmCfgListItem *>(pParam));
}

CIvraMenuBase *CPduMenuNormalEquipTypeList::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduMenuNormalEquipTypeList::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    // The length is tested before the count in the second word is read, since that word ends at
    // byte 4. Too many types only cause a warning; the base class handles the reply in either
    // case.
    if (pstMsg != nullptr && pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_LIST && pstMsg->u16PayloadLen >= 4 &&
        U16At(IVRA_MsgPayload(pstMsg) + 2) > LUI_ALARM_CFG_MAX_TYPES) {
        LUI_LOG(IVRA_LOG_WRN, "ExceedMaxType");
    }
    CMenuNormalEquipTypeList::OnReply(pMsg);
}

/* ---- value and settings screens ---- */

CIvraMenuBase *CPduBarMenuSample::Create(const void *pParam)
{
    return new (std::nothrow) CPduBarMenuSample(static_cast<const LuiSigList *>(pParam));
}

CIvraMenuBase *CPduBarMenuSetSig::Create(const void *pParam)
{
    return new (std::nothrow) CPduBarMenuSetSig(static_cast<const LuiSigList *>(pParam));
}

CIvraMenuBase *CPduBarMenuSetSig::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuSetSig::OnTimeNotConverted() { LUI_LOG(IVRA_LOG_ERR, "TM!"); }

void CPduBarMenuSetSig::SendOperLog(const LuiOperLogRecord &stRecord)
{
    (void)PDU_LUI_SendOperLogCode(&stRecord, LUI_OWNER_CURRENT);
}

namespace {

CIvraMenuBase *NewInstanceSample(const void *pMenuParam, u16 u16EquipId)
{
    auto *pMenu = new (std::nothrow) CPduBarMenuSample(static_cast<const LuiSigList *>(pMenuParam));
    if (pMenu != nullptr) {
        // The equipment id is not part of the list parameter, so it is set on the new menu; this
        // is what ties one template to a particular equipment.
        pMenu->SetEquipId(u16EquipId);
    }
    return pMenu;
}

CIvraMenuBase *NewInstanceSetSig(const void *pMenuParam, u16 u16EquipId)
{
    auto *pMenu = new (std::nothrow) CPduBarMenuSetSig(static_cast<const LuiSigList *>(pMenuParam));
    if (pMenu != nullptr) {
        pMenu->SetEquipId(u16EquipId);
    }
    return pMenu;
}

// The cast is unchecked and relies on the registration below, which pairs this function with the
// factory that creates CPduBarMenuSample. The same holds for OrdinalSetSig and its class.
void OrdinalSample(CIvraMenuBase *pMenu, u16 u16Ordinal) { static_cast<CPduBarMenuSample *>(pMenu)->SetOrdinal(u16Ordinal); }
void OrdinalSetSig(CIvraMenuBase *pMenu, u16 u16Ordinal) { static_cast<CPduBarMenuSetSig *>(pMenu)->SetOrdinal(u16Ordinal); }

}  // namespace

// Registers a factory and a numberer for each of the two templates, and the pair must deal with
// the same class. The results are combined with OR, so 0 means that all four calls returned 0,
// while another value may mix several codes.
u16 PDU_LUI_SetEquipMenuFactories(void)
{
    u16 u16Ret = CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, NewInstanceSample);
    u16Ret |= CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SET, NewInstanceSetSig);
    u16Ret |= CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SAMPLE, OrdinalSample);
    u16Ret |= CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SET, OrdinalSetSig);
    return u16Ret;
}

/* ---- version screen ---- */

CIvraMenuBase *CPduBarMenuVersion::Create(const void *pParam)
{
    return new (std::nothrow) CPduBarMenuVersion(static_cast<const char *>(pParam));
}

/* ---- language wizard ---- */

CPduBarMenuLanguageWizard::CPduBarMenuLanguageWizard(const LanguageWizardParam *pstParam)
    : m_u16Count(static_cast<u16>((pstParam != nullptr && pstParam->s16Languages > 0) ? pstParam->s16Languages : 0)),
      m_s16TicksLeft(-1)
{
    // A missing parameter counts as -1, which leaves the countdown off, as any negative time does.
    // 0 selects 60 seconds, or 300 ticks.
    const s16 s16Seconds = (pstParam != nullptr) ? pstParam->s16ReturnSeconds : -1;
    if (s16Seconds == 0) {
        m_s16TicksLeft = 60 * kTicksPerSecond;
    } else if (s16Seconds > 0) {
        // 10 seconds become 50 ticks. The largest time that still fits is 6553 seconds, or 32765
        // ticks; from 6554 on the count is held at 32767 instead of overflowing.
        m_s16TicksLeft = (s16Seconds <= 0x7FFF / kTicksPerSecond) ? static_cast<s16>(s16Seconds * kTicksPerSecond) : 0x7FFF;
    }
}

CIvraMenuBase *CPduBarMenuLanguageWizard::Create(const void *pParam)
{
    return new (std::nothrow) CPduBarMenuLanguageWizard(static_cast<const LanguageWizardParam *>(pParam));
}

u16 CPduBarMenuLanguageWizard::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    // While inactive, the wizard reacts only to being entered; keys and ticks that arrive after it
    // has been left are dropped.
    if (m_u8State == 0) {
        if (u8Event == LUI_EVT_ENTER) {
            Show();
        }
        return 0;
    }
    switch (u8Event) {
    case LUI_EVT_KEY:
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
        break;
    case LUI_EVT_TICK:
        OnTick();
        break;
    case LUI_EVT_LEAVE:
        m_u8State = 0;
        break;
    default:
        break;
    }
    return 0;
}

namespace {

u16 DisplayRows()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiScreenMetrics stM = {};
    if (pDisplay != nullptr) {
        pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    }
    // At least 2, for the title and one language, so that the rows - 2 used by the callers cannot
    // fall below 0. A missing display leaves the metrics at zero and also gives 2.
    return (stM.u16Lines > 1) ? stM.u16Lines : 2;
}

}  // namespace

void CPduBarMenuLanguageWizard::Show()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    m_u8State = 1;
    // The stored language is made current before the title is drawn, so that the title already
    // appears in it.
    m_u8Current = pFrame->GetStoredLanguage();
    (void)pFrame->SetLanguage(m_u8Current);
    PDU_LUI_DrawMenuTitle(this);
    m_u8Cursor = m_u8Current;
    const u16 u16Rows = DisplayRows();
    // Puts the cursor on the last row if it would not fit on the first page. On 4 rows, three of
    // them for languages, cursor 4 gives top 2 and shows 2 to 4; cursor 1 gives top 0.
    m_u8Top = (m_u8Cursor > u16Rows - 2) ? static_cast<u8>(m_u8Cursor - (u16Rows - 2)) : 0;
    DrawPage();
}

void CPduBarMenuLanguageWizard::DrawPage()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || m_u16Count == 0) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16Rows = DisplayRows();
    const bool bScroll = m_u16Count > u16Rows - 1;
    // Last language on the page, limited by the end of the list: on 4 rows with 6 languages, top 1
    // gives 3. The scroll bar appears only when the languages exceed the rows under the title, and
    // then takes its width from the text.
    const u16 u16Last = static_cast<u16>((m_u8Top + u16Rows - 2 < m_u16Count - 1) ? m_u8Top + u16Rows - 2 : m_u16Count - 1);
    LUI_DrawLanguageRows(m_u8Top, u16Last, m_u8Cursor,
                         static_cast<u16>(bScroll ? stM.u16Width - LUI_SCROLL_BAR_WIDTH : stM.u16Width), m_u8Current);
    if (bScroll) {
        LUI_DrawPageScrollBar(0, m_u8Top, m_u16Count);
    }
}

void CPduBarMenuLanguageWizard::OnKey(const LuiKeyEvent *pstKey)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pstKey == nullptr || pstKey->u8Key == LUI_KEY_NONE || pFrame == nullptr || m_u16Count == 0) {
        return;
    }
    // Any key that gets this far ends the automatic return for good, since OnTick does nothing at
    // 0.
    m_s16TicksLeft = 0;
    const u16 u16Rows = DisplayRows();
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
        if (m_u8Cursor == 0) {
            m_u8Cursor = static_cast<u8>(m_u16Count - 1);
            // Wrapping to the end shows the last three languages, as many as a four-line display
            // has under the title: 6 languages give cursor 5 and top 3. Fewer than three start at
            // 0.
            m_u8Top = static_cast<u8>((m_u16Count < 3) ? 0 : m_u16Count - 3);
        } else {
            // The page moves only when the cursor is on its first row: top 2 and cursor 2 become 1
            // and 1, while top 1 and cursor 2 leave the page in place.
            if (m_u8Top != 0 && m_u8Top == m_u8Cursor) {
                --m_u8Top;
            }
            --m_u8Cursor;
        }
        DrawPage();
        break;
    case LUI_KEY_DOWN:
        if (m_u8Cursor + 1u >= m_u16Count) {
            m_u8Cursor = 0;
            m_u8Top = 0;
        } else {
            // The page moves only from its last row and only if more languages follow. On 4 rows
            // with 6 languages, top 0 and cursor 2 become 1 and 3.
            if (m_u8Top + u16Rows - 1 < m_u16Count && m_u8Cursor == m_u8Top + u16Rows - 2) {
                ++m_u8Top;
            }
            ++m_u8Cursor;
        }
        DrawPage();
        break;
    case LUI_KEY_ENTER:
        (void)pFrame->SetLanguage(m_u8Cursor);
        (void)pFrame->SaveLanguage(m_u8Cursor);
        m_u8Current = m_u8Cursor;
        Leave();
        break;
    // Nothing has to be undone, because the arrow keys move only the cursor and the language is
    // set on Enter.
    case LUI_KEY_ESC:
        Leave();
        break;
    default:
        break;
    }
}

void CPduBarMenuLanguageWizard::OnTick()
{
    // 0 means stopped or run out, -1 that no return was asked for; both must be caught before the
    // decrement, which would otherwise carry on into negative numbers.
    if (m_s16TicksLeft == 0 || m_s16TicksLeft == -1) {
        return;
    }
    if (--m_s16TicksLeft != 0) {
        return;
    }
    CIvraMenuBase *pPrev = GetPrev();
    if (pPrev != nullptr) {
        // Cleared before the other menu is entered, so that late ticks and keys find the wizard
        // inactive.
        m_u8State = 0;
        EnterMenu(pPrev->GetPrev());
    }
}

// Goes back two siblings, past the one directly before the wizard: in the order A, B, wizard it
// enters A. Without a previous sibling it goes to the parent.
void CPduBarMenuLanguageWizard::Leave()
{
    m_u8State = 0;
    CIvraMenuBase *pPrev = GetPrev();
    if (pPrev == nullptr) {
        EnterMenu(m_pParent);
        return;
    }
    EnterMenu(pPrev->GetPrev());
}

/* ---- placeholder ---- */

CIvraMenuBase *CPduMenuPlaceholder::Create(const void *) { return new (std::nothrow) CPduMenuPlaceholder; }

// Shows only its title and waits for Escape, which leads to the parent. The state test makes it
// ignore a key that arrives before it is entered or after it is left.
u16 CPduMenuPlaceholder::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_ENTER) {
        m_u8State = 1;
        PDU_LUI_DrawMenuTitle(this);
    } else if (u8Event == LUI_EVT_LEAVE) {
        m_u8State = 0;
    } else if (u8Event == LUI_EVT_KEY && m_u8State == 1 && pParam != nullptr &&
               static_cast<const LuiKeyEvent *>(pParam)->u8Key == LUI_KEY_ESC) {
        m_u8State = 0;
        EnterMenu(m_pParent);
    }
    return 0;
}
