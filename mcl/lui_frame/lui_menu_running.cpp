/* The running screen and the root node. */
#include "lui_menu_running.h"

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
#include "lui_public.h"
#include "msg_manager.h"

const u8 g_au8LuiAlarmSymbol[LUI_ALARM_SYMBOL_ROWS * LUI_ALARM_SYMBOL_WIDTH / 8] = {
    0xFF, 0xFF, 0xFF, 0xFF,  /* ................................ */
    0xF9, 0xFF, 0xFF, 0xFF,  /* .....##......................... */
    0xF3, 0xFF, 0xFF, 0xFF,  /* ....##.......................... */
    0xE7, 0xF3, 0xBE, 0xFB,  /* ...##.......##...#.....#.....#.. */
    0xCF, 0xED, 0xBE, 0x73,  /* ..##.......#..#..#.....##...##.. */
    0x81, 0xDE, 0xBE, 0xAB,  /* .######...#....#.#.....#.#.#.#.. */
    0xF3, 0xDE, 0xBE, 0xDB,  /* ....##....#....#.#.....#..#..#.. */
    0xE7, 0xC0, 0xBE, 0xFB,  /* ...##.....######.#.....#.....#.. */
    0xCF, 0xDE, 0xBE, 0xFB,  /* ..##......#....#.#.....#.....#.. */
    0x9F, 0xDE, 0xBE, 0xFB,  /* .##.......#....#.#.....#.....#.. */
    0x3F, 0xDE, 0xBE, 0xFB,  /* ##........#....#.#.....#.....#.. */
    0xFF, 0xDE, 0x82, 0xFB,  /* ..........#....#.#####.#.....#.. */
    0xFF, 0xFF, 0xFF, 0xFF,  /* ................................ */
    0xFF, 0xFF, 0xFF, 0xFF,  /* ................................ */
};

namespace {

// OnTick calls per pass of its body: the first four only count, the fifth blinks the symbol and
// redraws the time.
constexpr u8 kTicksPerSecond = 5;
// Goes into the alarm count query and into the parsing of its answer, so both must use the same
// value.
constexpr u8 kAlarmSelector = 0;
/* An answer entry {u16 equipment id; u16 signal id; u16 length; value}. */
constexpr u16 kPairEntryHead = 6;

// Reads the low byte first and byte by byte, so the payload may lie at an odd address: 0x34, 0x12
// gives 0x1234.
u16 U16At(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }
u32 U32At(const u8 *pu8)
{
    // Each byte is widened before its shift; a plain u8 would promote to a signed int, and a top
    // byte of 0x80 or more shifted by 24 would not fit it.
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

// Screen measures that the drawing methods fetch anew for each drawing, so no copy can go stale.
struct Layout {
    u16 u16Width;
    u16 u16Height;
    u16 u16CharHeight;
    u16 u16Line;       /* character height and line gap */
    // Characters one line holds; DrawCurrentValue compares string lengths with it.
    u16 u16Cells;
    u16 u16FontKey;
};

// False without a display or on a screen too small for this layout; callers must then draw
// nothing, as their coordinates come from unsigned subtractions.
bool GetLayout(Layout *pstOut)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return false;
    }
    LuiScreenMetrics stM = {};
    const u8 u8Gap = pDisplay->GetLineGap();
    pDisplay->GetMetrics(u8Gap, &stM);
    pstOut->u16Width = stM.u16Width;
    pstOut->u16Height = stM.u16Height;
    // The character height is the high byte of the cell key: 0x1008 gives 16. With a gap of 2 a
    // line is then 18 pixels high.
    pstOut->u16CharHeight = static_cast<u16>(stM.u16CellKey >> 8);
    pstOut->u16Line = static_cast<u16>(pstOut->u16CharHeight + u8Gap);
    pstOut->u16Cells = stM.u16Cells;
    pstOut->u16FontKey = stM.u16FontKey;
    // Guards the callers' "width - symbol width" and "line - 2", which would otherwise be empty or
    // wrap round to huge values.
    return stM.u16Width > LUI_ALARM_SYMBOL_WIDTH && pstOut->u16Line > 2;
}

}  // namespace

/* ---- the running screen ---- */

CMenuRunning::~CMenuRunning() { OnLeave(); }

CIvraMenuBase *CMenuRunning::Create(const void *pParam)
{
    return new (std::nothrow) CMenuRunning(static_cast<const LuiSigList *>(pParam));
}

// A missing list or missing entries count as zero items, so loops bounded by this never touch the
// null pointer.
u16 CMenuRunning::ItemCount() const
{
    return (m_pstItems != nullptr && m_pstItems->pstEntries != nullptr) ? m_pstItems->u16Count : 0;
}

// Entry of the screen and start of the first cycle. A cycle asks for the alarm count, then
// evaluates the display conditions, then fetches the values of the visible signals; each answer
// triggers the next request. The conditions are collected once here and reused by the later cycles
// that OnRefresh starts.
void CMenuRunning::SendQuery()
{
    m_u16Position = 0;
    m_u16AlarmCount = 0;
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    DrawSeparator();
    const u16 u16Items = ItemCount();
    if (m_ppszFormulas == nullptr) {
        // One element more than items, so that an empty list still gets a real array. An array
        // left from an earlier call is reused; OnLeave frees it.
        m_ppszFormulas = new (std::nothrow) const char *[u16Items + 1u];
    }
    if (m_pu16FormulaEquip == nullptr) {
        m_pu16FormulaEquip = new (std::nothrow) u16[u16Items + 1u];
    }
    if (m_ppszFormulas == nullptr || m_pu16FormulaEquip == nullptr) {
        return;
    }
    m_u16Formulas = 0;
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Conditions are packed in item order. If items 0 and 2 of three have one, item 0 takes slot 0
    // and item 2 slot 1. RebuildVisibleList walks the items in the same order to find its results,
    // so both loops must keep it.
    for (u16 i = 0; i < u16Items && pCfg != nullptr; ++i) {
        const LuiSigRef &stRef = m_pstItems->pstEntries[i];
        const char *pszExpr = pCfg->GetDisplayCondition(stRef.u16EquipTypeId, stRef.u16SigId);
        if (pszExpr != nullptr) {
            // Only the pointer is kept, for use in every later cycle; the text stays with the
            // configuration and is not freed here.
            m_ppszFormulas[m_u16Formulas] = pszExpr;
            m_pu16FormulaEquip[m_u16Formulas] = stRef.u16EquipId;
            ++m_u16Formulas;
        }
    }
    SendAlarmCount();
}

// First step of each cycle. If the send fails the phase is idle, in which OnReply ignores every
// answer.
void CMenuRunning::SendAlarmCount()
{
    m_u16FormulaResults = 0;
    m_u16FormulaAnswers = 0;
    m_ePhase = (LUI_SendAlarmCountQuery(IVRA_MSG_ALM_GET_COUNTS, kAlarmSelector, LUI_OWNER_CURRENT) == 0) ? kAlarmCount
                                                                                                          : kIdle;
}

// Frees the buffers and returns to the start values. It runs on both ways out and again from the
// destructor, so each pointer is set to null after its delete. SendQuery and the reply handlers
// allocate anew only where they find null.
void CMenuRunning::OnLeave()
{
    delete[] m_ppszFormulas;
    m_ppszFormulas = nullptr;
    delete[] m_pu16FormulaEquip;
    m_pu16FormulaEquip = nullptr;
    delete[] m_pu32FormulaResults;
    m_pu32FormulaResults = nullptr;
    delete[] m_pu16Visible;
    m_pu16Visible = nullptr;
    delete[] m_pu8Answer;
    m_pu8Answer = nullptr;
    m_u16AnswerLen = 0;
    m_u16Visible = 0;
    m_u16Formulas = 0;
    m_u16FormulaAnswers = 0;
    m_u16FormulaResults = 0;
    m_u16Position = 0;
    m_u16AlarmCount = 0;
    m_u8TickDivider = 0;
    // OnValueReply flips this before drawing, so the first completed cycle shows the date and the
    // next one the time.
    m_u8ShowTime = 1;
    // OnTick flips this too, so the first pass with an alarm draws the symbol at once.
    m_u8SymbolOff = 1;
    m_ePhase = kIdle;
    m_u8State = 0;
}

// Steps through the visible signals using the stored answer, without a new request.
void CMenuRunning::OnKeyUp(const LuiKeyEvent *)
{
    if (m_pu8Answer == nullptr || m_u16Visible == 0) {
        return;
    }
    // Wraps from the first to the last: with three visible signals, position 0 goes to 2. The
    // check above keeps an empty list from giving 65535.
    m_u16Position = static_cast<u16>((m_u16Position == 0) ? m_u16Visible - 1 : m_u16Position - 1);
    DrawCurrentValue();
}

void CMenuRunning::OnKeyDown(const LuiKeyEvent *)
{
    if (m_pu8Answer == nullptr || m_u16Visible == 0) {
        return;
    }
    // Wraps from the last to the first: with three visible signals, position 2 goes to 0.
    m_u16Position = static_cast<u16>((m_u16Position + 1u >= m_u16Visible) ? 0 : m_u16Position + 1);
    DrawCurrentValue();
}

/* A cycle whose answer can no longer come (a request not sent, a stray answer that took its place)
 * would leave the screen waiting for good: the refresh time starts the next cycle instead. */
void CMenuRunning::OnEventState1(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_MENU_TIMEOUT) {
        OnRefresh();
        return;
    }
    CIvraBaseMenuSample::OnEventState1(u8Event, pParam);
}

// Gives up the running cycle. With the phase idle a late answer is ignored, and the state is the
// one a completed cycle ends in.
void CMenuRunning::OnReplyTimeout()
{
    m_ePhase = kIdle;
    m_u8State = 2;
}

// Starts a cycle without clearing the screen or the position, so the last values stay readable
// until the new answer arrives.
void CMenuRunning::OnRefresh()
{
    m_u8State = 1;
    SendAlarmCount();
}

// Releases this screen's buffers before the next menu is entered. EnterMenu gets the address of a
// local copy, so the link in the menu tree cannot be changed through it.
void CMenuRunning::OnEscape()
{
    OnLeave();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pNext = m_pNext;
    if (pFrame != nullptr && pNext != nullptr) {
        pFrame->EnterMenu(&pNext, LUI_EVT_ENTER, nullptr);
    }
}

// As OnEscape, but leads to the first child.
void CMenuRunning::OnEnterKey(const LuiKeyEvent *)
{
    OnLeave();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pChild = m_pFirstChild;
    if (pFrame != nullptr && pChild != nullptr) {
        pFrame->EnterMenu(&pChild, LUI_EVT_ENTER, nullptr);
    }
}

void CMenuRunning::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr) {
        return;
    }
    /* each answer only in the step of the cycle that asked for it */
    if (pstMsg->u16MsgType == IVRA_MSG_ALM_GET_COUNTS && m_ePhase == kAlarmCount) {
        OnAlarmCountReply(pstMsg);
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_EVAL_EXPR && m_ePhase == kFormulas) {
        OnFormulaReply(pstMsg);
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_SIG_VALUES && m_ePhase == kValues) {
        OnValueReply(pstMsg);
    }
}

void CMenuRunning::OnAlarmCountReply(const MsgHead *pstMsg)
{
    // Stays zero, meaning no alarm symbol, if the parser stores no count.
    u16 u16Count = 0;
    (void)LUI_ParseAlarmCountReply(IVRA_MSG_ALM_GET_COUNTS, kAlarmSelector, pstMsg, &u16Count);
    m_u16AlarmCount = u16Count;
    // With no conditions to evaluate the cycle goes straight to the values.
    if (m_u16Formulas == 0) {
        RebuildVisibleList();
        SendValueQuery();
        return;
    }
    if (m_pu32FormulaResults == nullptr) {
        // Sized by the items, which the conditions can never outnumber. SendFormulas clears the
        // array by the same expression, so the two sizes must change together.
        m_pu32FormulaResults = new (std::nothrow) u32[ItemCount() + 1u];
    }
    if (m_pu32FormulaResults == nullptr || m_ppszFormulas == nullptr || m_pu16FormulaEquip == nullptr) {
        m_ePhase = kIdle;
        return;
    }
    SendFormulas();
}

void CMenuRunning::SendFormulas()
{
    /* a condition whose answer does not come (or does not match) hides its value in this cycle
     * instead of keeping the last cycle's result */
    memset(m_pu32FormulaResults, 0, sizeof(u32) * (ItemCount() + 1u));
    m_u16FormulaAnswers = 0;
    m_u16FormulaResults = 0;
    // Set before the requests go out, since OnReply accepts condition answers only in this phase.
    m_ePhase = kFormulas;
    for (u16 i = 0; i < m_u16Formulas; ++i) {
        (void)LUI_SendFormulaEvalRequest(1, m_pu16FormulaEquip[i], &m_ppszFormulas[i], LUI_OWNER_CURRENT);
    }
}

// Takes one condition answer. An answer does not name its condition, so it is assigned by order:
// the n-th answer belongs to the n-th request, with the equipment id as a cross-check.
void CMenuRunning::OnFormulaReply(const MsgHead *pstMsg)
{
    if (m_pu32FormulaResults == nullptr || m_ppszFormulas == nullptr || m_pu16FormulaEquip == nullptr ||
        m_u16FormulaAnswers >= m_u16Formulas) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    // If conditions were sent for equipment 5 and then 9, the first answer must carry 5. One
    // carrying another id uses up the turn, and slot 0 keeps the zero set by SendFormulas.
    const u16 u16Turn = m_u16FormulaAnswers;
    /* {u16 n = 1; u16 equipment id; u16 error; u16 data type; u32 value} */
    if (u16Len >= 12 && U16At(pu8) == 1 && U16At(pu8 + 2) == m_pu16FormulaEquip[u16Turn]) {
        const u16 u16Error = U16At(pu8 + 4);
        u32 u32Value = 0;
        if (u16Error != 0) {
            LUI_LOG(IVRA_LOG_DBG, "! %x", u16Error);
        } else {
            u32Value = U32At(pu8 + 8);
            LUI_LOG(IVRA_LOG_DBG, "! %x %x", m_pu16FormulaEquip[u16Turn], u32Value);
        }
        /* the result of a condition stays at its condition's place */
        m_pu32FormulaResults[u16Turn] = u32Value;
        m_u16FormulaResults = static_cast<u16>(u16Turn + 1);
    }
    ++m_u16FormulaAnswers;
    // The last answer releases the next step. All slots now count as results; those without a
    // usable answer hold zero and hide their signal.
    if (m_u16FormulaAnswers == m_u16Formulas) {
        m_u16FormulaResults = m_u16Formulas;
        RebuildVisibleList();
        SendValueQuery();
    }
}

// Builds the list of item indexes to show and keeps the user on the same signal where possible.
void CMenuRunning::RebuildVisibleList()
{
    const u16 u16Items = ItemCount();
    // Remembers the item, not the position, because positions shift. With items 0, 2, 5 visible
    // and 5 shown, hiding 2 moves the position from 2 to 1; if 5 itself is hidden the position
    // falls back to 0.
    s32 s32Shown = -1;
    if (m_pu16Visible != nullptr && m_u16Position < m_u16Visible) {
        s32Shown = m_pu16Visible[m_u16Position];
    }
    if (m_pu16Visible == nullptr) {
        m_pu16Visible = new (std::nothrow) u16[u16Items + 1u];
    }
    m_u16Visible = 0;
    m_u16Position = 0;
    if (m_pu16Visible == nullptr) {
        return;
    }
    CIvraCfg *pCfg = IvraGetCfgInstance();
    u16 u16Result = 0;
    for (u16 i = 0; i < u16Items && pCfg != nullptr; ++i) {
        const LuiSigRef &stRef = m_pstItems->pstEntries[i];
        const bool bHasCondition = pCfg->GetDisplayCondition(stRef.u16EquipTypeId, stRef.u16SigId) != nullptr;
        bool bVisible = true;
        if (bHasCondition) {
            // Only a result of exactly 1 shows the signal; zero, any other value or a missing
            // result hides it.
            bVisible = m_pu32FormulaResults != nullptr && u16Result < m_u16FormulaResults &&
                       m_pu32FormulaResults[u16Result] == 1;
            // Advances for every item with a condition, shown or not; otherwise the following
            // items would read their neighbour's result.
            ++u16Result;
        }
        /* a signal the registry has no item for could be shown only without a name, and its
         * equipment may be absent from the site: one absent equipment fails the whole value answer */
        if (pCfg->GetSigShortName(stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, 0) == nullptr) {
            bVisible = false;
        }
        if (bVisible) {
            if (static_cast<s32>(i) == s32Shown) {
                m_u16Position = m_u16Visible;
            }
            m_pu16Visible[m_u16Visible++] = i;
        }
    }
}

// Last request of the cycle. The values phase is entered only if the send succeeded.
void CMenuRunning::SendValueQuery()
{
    m_ePhase = kIdle;
    const LuiSigRef *pstEntries = (m_pstItems != nullptr) ? m_pstItems->pstEntries : nullptr;
    if (LUI_SendSigValuesQuery(pstEntries, m_pu16Visible, m_u16Visible, LUI_OWNER_CURRENT) == 0) {
        m_ePhase = kValues;
    }
}

// Ends the cycle. The answer is kept so that the keys can redraw from it.
void CMenuRunning::OnValueReply(const MsgHead *pstMsg)
{
    m_ePhase = kIdle;
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    // A leading zero word marks a good answer. After any other the previous copy stays, and its
    // values are drawn again.
    if (u16Len >= 2 && U16At(pu8) == 0) {
        // The buffer is replaced only when the length changes; an equal length is simply
        // overwritten.
        if (m_pu8Answer != nullptr && m_u16AnswerLen != u16Len) {
            delete[] m_pu8Answer;
            m_pu8Answer = nullptr;
        }
        if (m_pu8Answer == nullptr) {
            m_pu8Answer = new (std::nothrow) u8[u16Len];
        }
        m_u16AnswerLen = (m_pu8Answer != nullptr) ? u16Len : 0;
        if (m_pu8Answer != nullptr) {
            memcpy(m_pu8Answer, pu8, u16Len);
        }
    }
    // Flips on every value answer, so date and time take turns from cycle to cycle.
    m_u8ShowTime = static_cast<u8>(m_u8ShowTime ^ 1u);
    DrawTopLine();
    DrawCurrentValue();
    m_u8State = 2;
}

void CMenuRunning::DrawSeparator()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    Layout stL = {};
    if (pDisplay == nullptr || !GetLayout(&stL)) {
        return;
    }
    // Falls in the gap under the top line: with a line of 18 pixels it is row 16, just below the
    // text rows 0 to 15.
    const u16 u16Y = static_cast<u16>(stL.u16Line - 2);
    const LuiCornerRect stLine = {0, u16Y, static_cast<u16>(stL.u16Width - 1), u16Y};
    const LuiLineStyle stStyle = {0, LUI_LINE_SOLID, 1};
    (void)pDisplay->DrawLine(&stLine, &stStyle);
}

void CMenuRunning::ClearSymbol()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    // Corner rectangles include their last row and column, hence the "- 1".
    const LuiCornerRect stArea = {0, 0, LUI_ALARM_SYMBOL_WIDTH - 1, LUI_ALARM_SYMBOL_ROWS - 1};
    (void)pDisplay->ClearRect(&stArea);
}

/* The date (toggle 0) or the time (1), right-aligned right of the symbol's area. */
void CMenuRunning::DrawTopLine()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    Layout stL = {};
    if (pDisplay == nullptr || !GetLayout(&stL)) {
        return;
    }
    SysTime stTime = {};
    if (LUI_GetLocalTime(&stTime) != 0) {
        return;
    }
    char szText[24] = {};
    if (m_u8ShowTime == 0) {
        (void)snprintf(szText, sizeof(szText), "%d-%02d-%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day);
    } else {
        (void)snprintf(szText, sizeof(szText), "%02d:%02d:%02d", stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
    }
    // This rectangle takes a position and a size, not two corners. Its height ends just above the
    // separator, so redrawing the text does not erase it.
    LuiRect stRect = {LUI_ALARM_SYMBOL_WIDTH, 0, static_cast<u16>(stL.u16Width - LUI_ALARM_SYMBOL_WIDTH),
                      static_cast<u16>(stL.u16Line - 2)};
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_RIGHT), 0, 0xFF, stL.u16FontKey};
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, szText);
}

/* The middle and the bottom line and the scroll bar beside them. */
void CMenuRunning::ClearValueLines()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    Layout stL = {};
    if (pDisplay == nullptr || !GetLayout(&stL) || stL.u16Height <= stL.u16Line) {
        return;
    }
    // Starts one full line down, which leaves the top line, the symbol and the separator
    // untouched.
    const LuiCornerRect stArea = {0, stL.u16Line, static_cast<u16>(stL.u16Width - 1),
                                  static_cast<u16>(stL.u16Height - 1)};
    (void)pDisplay->ClearRect(&stArea);
}

void CMenuRunning::DrawCurrentValue()
{
    /* a value that is hidden now or missing from the answer leaves no other value's lines behind */
    ClearValueLines();
    if (m_pu16Visible == nullptr || m_u16Visible == 0 || m_u16Position >= m_u16Visible || m_pu8Answer == nullptr) {
        return;
    }
    // Two steps: the position selects an entry of the visible list, and that entry is the index
    // into the items. A non-empty visible list implies that the items exist.
    const LuiSigRef &stRef = m_pstItems->pstEntries[m_pu16Visible[m_u16Position]];
    const u8 *pu8Entry = LUI_FindIdPairEntry(m_pu8Answer, m_u16AnswerLen, stRef.u16EquipId, stRef.u16SigId);
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    Layout stL = {};
    if (pu8Entry == nullptr || pCfg == nullptr || pFrame == nullptr || !GetLayout(&stL)) {
        return;
    }
    /* the value as its own bytes, zero-padded: a short entry never lets the formatter read past it */
    u8 au8Value[LUI_SIG_VALUE_MAX + 1] = {};
    const u16 u16ValueLen = U16At(pu8Entry + 4);
    // Copies at most LUI_SIG_VALUE_MAX bytes into a buffer one byte larger, so a zero always
    // follows, even after a value of full length.
    memcpy(au8Value, pu8Entry + kPairEntryHead, (u16ValueLen < LUI_SIG_VALUE_MAX) ? u16ValueLen : LUI_SIG_VALUE_MAX);
    const u8 u8Language = pFrame->GetLanguage();
    const char *pszName = pCfg->GetSigShortName(stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, u8Language);
    char szValue[LUI_RUNNING_TEXT_MAX + 1] = {};
    (void)pCfg->ValueToText(stRef.u16EquipTypeId, stRef.u16SigId, u8Language, au8Value, szValue, sizeof(szValue));
    const char *pszUnit = pCfg->GetSigUnit(stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId, u8Language);
    char szLine[LUI_RUNNING_TEXT_MAX + 1] = {};
    // The unit is added only if value and unit fit the line together; otherwise the value stands
    // alone instead of being cut. In 16 cells "230.5" and "V" need 6 and are joined. "NA" never
    // gets a unit.
    if (pszUnit != nullptr && strcmp(szValue, "NA") != 0 && strlen(szValue) + strlen(pszUnit) <= stL.u16Cells) {
        (void)snprintf(szLine, sizeof(szLine), "%s%s", szValue, pszUnit);
    } else {
        (void)snprintf(szLine, sizeof(szLine), "%s", szValue);
    }
    // Both text lines are told about the scroll bar, which is drawn only when there is more than
    // one signal to scroll through.
    const u8 u8Scroll = (m_u16Visible > 1) ? 1 : 0;
    LUI_DrawLineText((pszName != nullptr) ? pszName : "", 0, u8Scroll, 1, LUI_ALIGN_CENTRE);
    LUI_DrawBottomText(szLine, 0, u8Scroll);
    CLuiFrame *pLui = CLuiFrame::GetInstance();
    if (u8Scroll != 0 && pLui != nullptr) {
        pLui->DrawScrollBar(m_u16Position, m_u16Visible, 1);
    }
}

void CMenuRunning::OnTick()
{
    if (++m_u8TickDivider < kTicksPerSecond) {
        return;
    }
    m_u8TickDivider = 0;
    if (m_u16AlarmCount == 0) {
        m_u8SymbolOff = 1;
        ClearSymbol();
        return;
    }
    // Flips once per pass, so the symbol is shown for five ticks and hidden for the next five.
    m_u8SymbolOff = static_cast<u8>(m_u8SymbolOff ^ 1u);
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (m_u8SymbolOff == 0 && pDisplay != nullptr) {
        const LuiRect stRect = {0, 0, LUI_ALARM_SYMBOL_WIDTH, LUI_ALARM_SYMBOL_ROWS};
        (void)pDisplay->WriteRect(&stRect, 0, g_au8LuiAlarmSymbol);
    } else {
        ClearSymbol();
    }
    // Keeps the time running between value answers; the date is drawn only by OnValueReply.
    if (m_u8ShowTime == 1) {
        DrawTopLine();
    }
}

/* ---- the root ---- */

CIvraMenuBase *CMenuBlank::Create(const void *) { return new (std::nothrow) CMenuBlank; }

// Acts only on the enter event in state 0 and passes control straight on to the third child,
// reached as the first child's second successor. With fewer than three children nothing happens;
// the result is 0 in every case.
u16 CMenuBlank::OnEvent(u8 u8Event, void *, CIvraMenuBase **)
{
    if (u8Event != LUI_EVT_ENTER || m_u8State != 0 || m_pFirstChild == nullptr ||
        m_pFirstChild->GetNext() == nullptr) {
        return 0;
    }
    CIvraMenuBase *pThird = m_pFirstChild->GetNext()->GetNext();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pThird != nullptr && pFrame != nullptr) {
        pFrame->EnterMenu(&pThird, LUI_EVT_ENTER, nullptr);
    }
    return 0;
}
