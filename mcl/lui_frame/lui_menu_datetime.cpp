/* The date and time pages. */
#include "lui_menu_datetime.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "drv_ids.h"
#include "drv_rtc.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"
#include "msg_manager.h"

namespace {

// Shows and changes the date, the time and the time settings through one of two menus chosen by
// the factory. The first asks the time manager by message, filters the configured kinds by the
// answers, steps through them, sends an edited value and queries again after a good answer. Its
// states are 2 waiting for values, 3 choosing, 4 editing and 5 waiting for the result. The second
// edits only date and time and writes the board clock directly. Both own a child edit item in
// m_pFocusChild, rebuild it when the value line is made anew, and read it on Enter.
constexpr u32 kTextYes = 1;
constexpr u32 kTextNo = 2;
constexpr u32 kTextDateAndTime = 20;
// Indexed by kind, like kKindLogName below, so both tables must follow the order of the kinds.
// Users check the kind against LUI_DT_KINDS first, because CurrentKind can return 0xFF.
constexpr u32 kKindLabel[LUI_DT_KINDS] = {20, 22, 23, 24, 25, 26, 27, 28};
constexpr const char *kKindLogName[LUI_DT_KINDS] = {"data time", "timezone", "dst",      "ntp enable",
                                                     "ntp ip",    "ntp back ip", "ntp port", "ntp step"};
constexpr u16 kTextSize = 48;
constexpr u16 kOperLogSize = 20;
// Width the value line gives up on the right when a scroll bar stands beside it.
constexpr u16 kScrollBarStrip = 8;
constexpr u16 kIpX = 20;
constexpr u32 kIntervalMax = 1440;
constexpr u32 kPortMax = 65535;

// Payload numbers arrive low byte first, the same order SendChange writes with the IVRA_Put
// helpers.
u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Rd32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// A null parameter gives key 0, which the callers treat as no key.
u8 KeyOf(const void *pParam) { return (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0; }

// Yields 0 if the clock can't be read or the conversion fails; the page then starts from second 0
// instead of an undefined value.
u32 LocalSeconds()
{
    SysTime stNow = {};
    if (LUI_GetLocalTime(&stNow) != 0) {
        return 0;
    }
    u32 u32High = 0;
    u32 u32Seconds = 0;
    return (QTA_SystimeSecSince1970(&stNow, &u32High, &u32Seconds) == 0) ? u32Seconds : 0u;
}

/* A request of the current menu to the time manager; 0 once posted (a failed send frees it). */
u16 SendToTime(u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    // The queries pass a null payload with length 0, and memcpy must not be given a null pointer
    // even for no bytes.
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    const u16 u16Ret = pFrame->SendMsg(IVRA_MODULE_TIME, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : "";
}

struct LineGeom {
    u16 u16Width;     /* of the value line */
    u16 u16Y;
    u16 u16LineH;
    u16 u16CellW;
    u16 u16CellKey;
};

// Works out the geometry of the value line. False means no display or a cell width of 0, and the
// caller then draws nothing.
bool ValueLine(u8 u8Bar, u16 u16Y, LineGeom *pstG)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return false;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    // The strip is taken off only from a wider screen; otherwise the unsigned difference would
    // wrap to a huge width.
    pstG->u16Width = (u8Bar != 0 && stM.u16Width > kScrollBarStrip) ? static_cast<u16>(stM.u16Width - kScrollBarStrip)
                                                                     : stM.u16Width;
    pstG->u16Y = u16Y;
    // The cell key packs the height in the high byte and the width in the low byte: 0x1008 is 16
    // high and 8 wide, which with a gap of 2 makes a line of 18.
    pstG->u16LineH = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    pstG->u16CellW = static_cast<u16>(stM.u16CellKey & 0xFFu);
    pstG->u16CellKey = stM.u16CellKey;
    return pstG->u16CellW != 0;
}

void DrawAt(u16 u16X, u16 u16Y, u16 u16W, u16 u16H, const char *pszText, u8 u8Inverted, u8 u8Align)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    // An empty text draws nothing at all, so a caller that wants to blank an area has to pass a
    // space, as DrawValueLine does.
    if (pDisplay == nullptr || u16W == 0 || pszText == nullptr || pszText[0] == '\0') {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    LuiRect stRect = {u16X, u16Y, u16W, u16H};
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(u8Align), static_cast<u8>(u8Inverted ? 0xFF : 0),
                            static_cast<u8>(u8Inverted ? 0 : 0xFF), stM.u16FontKey};
    (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

}  // namespace

CIvraMenuBase *LUI_CreateDateTimeMenu(const void *pParam)
{
    const auto *pstParam = static_cast<const LuiDateTimeParam *>(pParam);
    // Mode 0 selects the board clock. A null parameter goes to the message menu, which then shows
    // no more than its title.
    if (pstParam != nullptr && pstParam->u8Mode == 0) {
        return new (std::nothrow) CBarMenuDateTimeRtc;
    }
    return new (std::nothrow) CBarMenuDateTimeMsg(pstParam);
}

/* ---- through the time manager ---- */

CBarMenuDateTimeMsg::CBarMenuDateTimeMsg(const LuiDateTimeParam *pstParam) : m_pstParam(pstParam)
{
    m_u8AccessLevel = 0;
}

CBarMenuDateTimeMsg::~CBarMenuDateTimeMsg()
{
    DeleteEditItem();
    // The array comes from QTA_MemAlloc_F in Show, so it must go back through LUI_MemFree and not
    // through delete.
    LUI_MemFree(m_pu8Visible);
    m_pu8Visible = nullptr;
}

// Hands out the shared instance; no new object is made here.
CIvraMenuBase *CBarMenuDateTimeMsg::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

u8 CBarMenuDateTimeMsg::GetVisibleKind(u8 u8Index) const
{
    // 0xFF stands for no kind: it matches no case in the switches on the kind and fails the test
    // against LUI_DT_KINDS.
    return (m_pu8Visible != nullptr && u8Index < m_u8VisibleCount) ? m_pu8Visible[u8Index] : 0xFFu;
}

u8 CBarMenuDateTimeMsg::CurrentKind() const { return GetVisibleKind(m_u8Index); }

// Widens the field of the current kind to u32, so that one saved value can undo a change of any
// kind. SetCurrentValue is the inverse and needs the same cases.
u32 CBarMenuDateTimeMsg::CurrentValue() const
{
    switch (CurrentKind()) {
    case LUI_DT_KIND_TIME:
        return m_u32TimeValue;
    case LUI_DT_KIND_ZONE:
        return m_u16ZoneId;
    case LUI_DT_KIND_DST:
        return m_u8DstEnable;
    case LUI_DT_KIND_NTP_ENABLE:
        return m_u8NtpEnable;
    case LUI_DT_KIND_NTP_PRIMARY:
        return m_u32NtpPrimary;
    case LUI_DT_KIND_NTP_BACKUP:
        return m_u32NtpBackup;
    case LUI_DT_KIND_NTP_PORT:
        return m_u16NtpPort;
    case LUI_DT_KIND_NTP_INTERVAL:
        return m_u32NtpInterval;
    default:
        return 0;
    }
}

// Writes to whatever kind is current, so m_u8Index must not move between saving a value and
// putting it back. The casts lose nothing for a value that came from CurrentValue.
void CBarMenuDateTimeMsg::SetCurrentValue(u32 u32Value)
{
    switch (CurrentKind()) {
    case LUI_DT_KIND_TIME:
        m_u32TimeValue = u32Value;
        break;
    case LUI_DT_KIND_ZONE:
        m_u16ZoneId = static_cast<u16>(u32Value);
        break;
    case LUI_DT_KIND_DST:
        m_u8DstEnable = static_cast<u8>(u32Value);
        break;
    case LUI_DT_KIND_NTP_ENABLE:
        m_u8NtpEnable = static_cast<u8>(u32Value);
        break;
    case LUI_DT_KIND_NTP_PRIMARY:
        m_u32NtpPrimary = u32Value;
        break;
    case LUI_DT_KIND_NTP_BACKUP:
        m_u32NtpBackup = u32Value;
        break;
    case LUI_DT_KIND_NTP_PORT:
        m_u16NtpPort = static_cast<u16>(u32Value);
        break;
    case LUI_DT_KIND_NTP_INTERVAL:
        m_u32NtpInterval = u32Value;
        break;
    default:
        break;
    }
}

void CBarMenuDateTimeMsg::DeleteEditItem()
{
    CIvraMenuBase *pItem = m_pFocusChild;
    // Cleared before the delete, so the field never points to an item being destroyed. Without an
    // item the delete does nothing.
    m_pFocusChild = nullptr;
    delete pItem;
}

void CBarMenuDateTimeMsg::ClearScrolling()
{
    m_u16ScrollOffset = 0;
    m_u8ScrollActive = 0;
    m_u8ScrollTicks = 0;
}

// Turns the listed kinds into at most three queries, as the five NTP kinds share one message. The
// time needs no query and is read on the spot.
void CBarMenuDateTimeMsg::SendQueries()
{
    bool bZone = false;
    bool bDst = false;
    bool bNtp = false;
    // Goes through the configured list and not the visible one, so the values of hidden kinds are
    // fetched as well.
    for (u8 i = 0; m_pstParam != nullptr && m_pstParam->pu8Kinds != nullptr && i < m_pstParam->u8ItemCount; ++i) {
        const u8 u8Kind = m_pstParam->pu8Kinds[i];
        bZone = bZone || u8Kind == LUI_DT_KIND_ZONE;
        bDst = bDst || u8Kind == LUI_DT_KIND_DST;
        // Relies on the NTP kinds being numbered without a gap from the enable switch to the
        // interval.
        bNtp = bNtp || (u8Kind >= LUI_DT_KIND_NTP_ENABLE && u8Kind <= LUI_DT_KIND_NTP_INTERVAL);
    }
    m_u32TimeValue = LocalSeconds();
    /* a query whose send fails still counts: the page waits, Escape still leaves */
    if (bZone) {
        ++m_u8Pending;
        (void)SendToTime(IVRA_MSG_TIME_GET_CFG, nullptr, 0);
    }
    if (bDst) {
        ++m_u8Pending;
        (void)SendToTime(IVRA_MSG_TIME_B08, nullptr, 0);
    }
    if (bNtp) {
        ++m_u8Pending;
        (void)SendToTime(IVRA_MSG_TIME_GET_NTP, nullptr, 0);
    }
}

void CBarMenuDateTimeMsg::DrawTitle() { LUI_ClearAndDrawTitlePath(this); }

void CBarMenuDateTimeMsg::DrawItemTitle(const char *pszText, u8 u8ScrollBar)
{
    LUI_DrawLineText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

u16 CBarMenuDateTimeMsg::ValueLineY() const { return LUI_LineY(2); }

const char *CBarMenuDateTimeMsg::ZoneName(u16 u16ZoneId, u8 u8Language) const
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetTimeZoneName(u16ZoneId, u8Language) : nullptr;
}

/* The operation log's text holds 19 characters. */
void CBarMenuDateTimeMsg::SendOperLogText(const char *pszText)
{
    char szText[kOperLogSize] = {};
    (void)snprintf(szText, sizeof(szText), "%s", pszText);
    (void)LUI_SendOperLogText(szText, LUI_OWNER_CURRENT);
}

void CBarMenuDateTimeMsg::Show(void *, CIvraMenuBase **)
{
    DrawTitle();
    m_u8Index = 0;
    ClearScrolling();
    // Must be 0 before SendQueries, which only adds to it.
    m_u8Pending = 0;
    SendQueries();
    LUI_MemFree(m_pu8Visible);
    m_pu8Visible = nullptr;
    m_u8VisibleCount = 0;
    if (m_pstParam == nullptr || m_pstParam->pu8Kinds == nullptr) {
        return;
    }
    // An empty list still asks for one byte, so a null result can be read as a failed allocation.
    m_pu8Visible = static_cast<u8 *>(QTA_MemAlloc_F(LUI_MemHandle(), 0,
                                                    (m_pstParam->u8ItemCount != 0) ? m_pstParam->u8ItemCount : 1u,
                                                    __FILE__, __LINE__));
    if (m_pu8Visible == nullptr) {
        return;   /* only the title: state 0 until the inactivity time-out */
    }
    // Holds the unfiltered list until the answers are in. Filter later rewrites the array in place
    // and never needs more room than this.
    memcpy(m_pu8Visible, m_pstParam->pu8Kinds, m_pstParam->u8ItemCount);
    m_u8VisibleCount = m_pstParam->u8ItemCount;
    // With nothing pending, no zone, DST or NTP kind is listed, so there is nothing to wait for or
    // to filter.
    if (m_u8Pending != 0) {
        m_u8State = 2;
        return;
    }
    m_u8State = 3;
    Redraw();
}

void CBarMenuDateTimeMsg::OnLeave(void *, CIvraMenuBase **)
{
    m_u8State = 0;
    LUI_MemFree(m_pu8Visible);
    // Null with count 0 makes CurrentKind return 0xFF, and a later Show or the destructor won't
    // free the old array again.
    m_pu8Visible = nullptr;
    m_u8VisibleCount = 0;
    DeleteEditItem();
    m_u8DstEnable = 0;
    m_u16ZoneId = 0;
    m_u32NtpInterval = 0;
    m_u32NtpPrimary = 0;
    m_u32NtpBackup = 0;
    m_u16NtpPort = 0;
    m_u8NtpEnable = 0;
    m_u32TimeValue = 0;
    m_u32SavedValue = 0;
    m_u8Pending = 0;
    m_u8Index = 0;
    ClearScrolling();
}

void CBarMenuDateTimeMsg::OnQueryTimeout(void *, CIvraMenuBase **)
{
    // Values that did arrive are kept. Filter does not run on this path, so the list remains as it
    // was.
    m_u8Pending = 0;
    const u8 u8Kind = CurrentKind();
    LUI_LOG(IVRA_LOG_ERR, "set %s timeout", (u8Kind < LUI_DT_KINDS) ? kKindLogName[u8Kind] : "");
    m_u8State = 3;
    Redraw();
}

// Decides which kinds are shown from the zone and the NTP switch. With NTP off, the list time, NTP
// enable, primary, port shrinks to time and NTP enable, and an index of 3 falls back to 0.
void CBarMenuDateTimeMsg::Filter()
{
    if (m_pu8Visible == nullptr || m_pstParam == nullptr || m_pstParam->pu8Kinds == nullptr) {
        return;
    }
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    u8 u8Count = 0;
    for (u8 i = 0; i < m_pstParam->u8ItemCount; ++i) {
        // Read from the configured list, not from the array being written, so a kind hidden
        // earlier can come back.
        const u8 u8Kind = m_pstParam->pu8Kinds[i];
        bool bShown = u8Kind == LUI_DT_KIND_TIME || u8Kind == LUI_DT_KIND_ZONE || u8Kind == LUI_DT_KIND_NTP_ENABLE;
        if (u8Kind == LUI_DT_KIND_DST) {
            // DST is offered only for a zone whose flag is 1, so the zone must be known before
            // this runs.
            bShown = pCfg != nullptr && pCfg->GetTimeZoneDstFlag(m_u16ZoneId) == 1;
        } else if (u8Kind >= LUI_DT_KIND_NTP_PRIMARY && u8Kind <= LUI_DT_KIND_NTP_INTERVAL) {
            bShown = m_u8NtpEnable == 1;
        }
        if (bShown) {
            // u8Count never runs ahead of i, so the write stays inside the array allocated for the
            // whole list.
            m_pu8Visible[u8Count++] = u8Kind;
        }
    }
    m_u8VisibleCount = u8Count;
    if (m_u8Index >= m_u8VisibleCount) {
        m_u8Index = 0;
    }
}

void CBarMenuDateTimeMsg::OnQueryReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_TIME_B08:
        // An answer that is too short leaves the old value but still counts as received; otherwise
        // the page would keep waiting for it.
        if (u16Len >= 1) {
            m_u8DstEnable = pu8[0];
        }
        break;
    case IVRA_MSG_TIME_GET_CFG:
        if (u16Len >= 2) {
            m_u16ZoneId = Rd16(pu8);
        }
        break;
    case IVRA_MSG_TIME_GET_NTP:
        // Layout: switch at 0, primary at 1, backup at 5, port at 9, interval at 11, all packed
        // without padding. SendChange writes the same order.
        if (u16Len >= LUI_DT_NTP_LEN) {
            m_u8NtpEnable = pu8[0];
            m_u32NtpPrimary = Rd32(pu8 + 1);
            m_u32NtpBackup = Rd32(pu8 + 5);
            m_u16NtpPort = Rd16(pu8 + 9);
            m_u32NtpInterval = Rd32(pu8 + 11);
        }
        break;
    default:
        // Another message type returns before the countdown, so it can't end the wait early.
        return;
    }
    if (m_u8Pending != 0) {
        --m_u8Pending;
    }
    // Filtering waits for the last answer, since the zone and the NTP data may arrive in either
    // order.
    if (m_u8Pending == 0) {
        Filter();
        m_u8State = 3;
        Redraw();
    }
}

void CBarMenuDateTimeMsg::Redraw()
{
    if (m_pu8Visible == nullptr) {
        return;
    }
    DrawTitle();
    if (m_u8VisibleCount == 0) {
        // No kind is left to show, so the edit item of an earlier draw has to go too.
        DeleteEditItem();
        return;
    }
    const u8 u8Bar = (m_u8VisibleCount >= 2) ? 1 : 0;
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (u8Bar != 0 && pFrame != nullptr) {
        pFrame->DrawScrollBar(m_u8Index, m_u8VisibleCount, 1);
    }
    const u8 u8Kind = CurrentKind();
    if (u8Kind < LUI_DT_KINDS) {
        DrawItemTitle(Text(kKindLabel[u8Kind]), u8Bar);
    }
    // Saved only while choosing. During editing the saved value must remain the one from before,
    // because Escape, a failed change and the time log entry go back to it.
    if (m_u8State == 3) {
        m_u32SavedValue = CurrentValue();
    }
    DrawValueLine(false);
}

// Makes the value line anew: an edit item for date, time and addresses, plain text for the other
// kinds. bFromTick is the only way a long text moves on, so other redraws don't disturb its
// position.
void CBarMenuDateTimeMsg::DrawValueLine(bool bFromTick)
{
    // Ends the life of the current item, so a pointer to it taken before a redraw must not be used
    // afterwards.
    DeleteEditItem();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    LineGeom stG = {};
    const u8 u8Bar = (m_u8VisibleCount >= 2) ? 1 : 0;
    if (pDisplay == nullptr || !ValueLine(u8Bar, ValueLineY(), &stG)) {
        return;
    }
    // Blanks the whole line first, as the new value may be shorter than the old one.
    DrawAt(0, stG.u16Y, stG.u16Width, stG.u16LineH, " ", 0, LUI_ALIGN_CENTRE);
    const u8 u8Kind = CurrentKind();
    CIvraMenuBase *pItem = nullptr;
    if (u8Kind == LUI_DT_KIND_TIME) {
        SysTime stTime = {};
        QTA_SystimeSec2Time(m_u32TimeValue, &stTime);
        const LuiRect stRect = {0, stG.u16Y, stG.u16Width, stG.u16LineH};
        pItem = new (std::nothrow) CItemMenuDateTime(&stRect, &stTime, LUI_DT_LAYOUT_DATE_TIME, LUI_ALIGN_RIGHT);
    } else if (u8Kind == LUI_DT_KIND_NTP_PRIMARY || u8Kind == LUI_DT_KIND_NTP_BACKUP) {
        pItem = new (std::nothrow) CItemMenuIP(stG.u16CellKey, kIpX, stG.u16Y,
                                               (u8Kind == LUI_DT_KIND_NTP_PRIMARY) ? m_u32NtpPrimary : m_u32NtpBackup);
    }
    if (pItem != nullptr) {
        pItem->SetParent(this);
        // This menu owns the item from here on; OnEnterKeyState3 finds it in this field and sends
        // it the enter event.
        m_pFocusChild = pItem;
        return;
    }
    // Reached when the item could not be allocated. The line stays blank, as these kinds have no
    // text form below.
    if (u8Kind == LUI_DT_KIND_TIME || u8Kind == LUI_DT_KIND_NTP_PRIMARY || u8Kind == LUI_DT_KIND_NTP_BACKUP) {
        return;
    }
    char szValue[kTextSize] = {};
    char szRange[kTextSize] = {};
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const u8 u8Language = (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
    switch (u8Kind) {
    case LUI_DT_KIND_ZONE: {
        const char *pszOffset = (pCfg != nullptr) ? pCfg->GetTimeZoneOffsetText(m_u16ZoneId) : nullptr;
        const char *pszPlace = ZoneName(m_u16ZoneId, u8Language);
        (void)snprintf(szValue, sizeof(szValue), "%s%s", (pszOffset != nullptr) ? pszOffset : "",
                       (pszPlace != nullptr) ? pszPlace : "");
        break;
    }
    case LUI_DT_KIND_DST:
    case LUI_DT_KIND_NTP_ENABLE:
        (void)snprintf(szValue, sizeof(szValue), "%s",
                       Text(((u8Kind == LUI_DT_KIND_DST ? m_u8DstEnable : m_u8NtpEnable) != 0) ? kTextYes : kTextNo));
        break;
    case LUI_DT_KIND_NTP_PORT:
        (void)snprintf(szValue, sizeof(szValue), "%d", static_cast<int>(m_u16NtpPort));
        (void)snprintf(szRange, sizeof(szRange), "(%d~%d)", 1, static_cast<int>(kPortMax));
        break;
    case LUI_DT_KIND_NTP_INTERVAL:
        (void)snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(m_u32NtpInterval));
        (void)snprintf(szRange, sizeof(szRange), "%s(%d~%d)", "Min", 1, static_cast<int>(kIntervalMax));
        break;
    default:
        return;
    }
    const u32 u32RangeCells = pDisplay->GetTextCells(szRange);
    const u32 u32ValueCells = pDisplay->GetTextCells(szValue);
    u16 u16X = 0;
    u16 u16ValueW = stG.u16Width;
    // A text that fits is set against the right edge. With 3 value cells and 9 range cells of
    // width 8 on a line of 120, 96 are needed, so the value starts at 24. A line filled exactly
    // counts as too long.
    if ((u32ValueCells + u32RangeCells) * stG.u16CellW < stG.u16Width) {
        u16ValueW = static_cast<u16>(u32ValueCells * stG.u16CellW);
        u16X = static_cast<u16>(stG.u16Width - (u32ValueCells + u32RangeCells) * stG.u16CellW);
        m_u16ScrollOffset = 0;
    } else if (m_u8State == 3) {
        // The first draw of a long text starts at its beginning and only arms the scrolling; ticks
        // move it from then on.
        if (m_u8ScrollActive == 0) {
            m_u8ScrollActive = 1;
            m_u16ScrollOffset = 0;
            m_u8ScrollTicks = 0;
        } else if (bFromTick) {
            const size_t uLen = strlen(szValue);
            // Limited to the text length, so the pointer handed to GetTextCells stays within the
            // string or on its terminator.
            const u16 u16From = static_cast<u16>((m_u16ScrollOffset < uLen) ? m_u16ScrollOffset : uLen);
            const u32 u32Rest = pDisplay->GetTextCells(szValue + u16From);
            // Tests the part now on the screen: if it fits, its end has been seen and the text
            // starts over at 0; otherwise it moves on by 2 bytes.
            m_u16ScrollOffset = ((u32Rest + u32RangeCells) * stG.u16CellW < stG.u16Width)
                                    ? 0u
                                    : static_cast<u16>(m_u16ScrollOffset + 2u);
        }
    }
    const size_t uLen = strlen(szValue);
    // Limited once more, as the offset may just have grown past the end; an offset at the end
    // gives the empty string.
    const char *pszShown = szValue + ((m_u16ScrollOffset < uLen) ? m_u16ScrollOffset : uLen);
    DrawAt(u16X, stG.u16Y, u16ValueW, stG.u16LineH, pszShown, (m_u8State == 4) ? 1 : 0, LUI_ALIGN_LEFT);
    if (szRange[0] != '\0') {
        const u32 u32Shown = pDisplay->GetTextCells(pszShown) * stG.u16CellW;
        // The range follows directly after the visible part and so moves left as the value
        // scrolls.
        const u32 u32RangeX = u16X + ((u32Shown < u16ValueW) ? u32Shown : u16ValueW);
        // Keeps the remaining width above 0; without it the unsigned subtraction below could wrap.
        if (u32RangeX < stG.u16Width) {
            DrawAt(static_cast<u16>(u32RangeX), stG.u16Y, static_cast<u16>(stG.u16Width - u32RangeX), stG.u16LineH,
                   szRange, 0, LUI_ALIGN_LEFT);
        }
    }
}

void CBarMenuDateTimeMsg::OnTickState3(void *, CIvraMenuBase **)
{
    // Set by DrawValueLine only for a text too long for the line, so other values are not redrawn
    // on every tick.
    if (m_u8ScrollActive == 0) {
        return;
    }
    if (++m_u8ScrollTicks >= LUI_DT_SCROLL_TICKS) {
        m_u8ScrollTicks = 0;
        DrawValueLine(true);
    }
}

void CBarMenuDateTimeMsg::OnKeyUpState3(void *, CIvraMenuBase **)
{
    // Offset and tick count belong to the text being left; the next kind has to start at its first
    // character.
    ClearScrolling();
    if (m_u8VisibleCount != 0) {
        // Wraps to the last kind from index 0: of 3 kinds, 0 goes to 2. An index beyond the list
        // is brought back the same way.
        m_u8Index = (m_u8Index == 0 || m_u8Index >= m_u8VisibleCount) ? static_cast<u8>(m_u8VisibleCount - 1)
                                                                      : static_cast<u8>(m_u8Index - 1);
    }
    Redraw();
}

void CBarMenuDateTimeMsg::OnKeyDownState3(void *, CIvraMenuBase **)
{
    ClearScrolling();
    if (m_u8VisibleCount != 0) {
        m_u8Index = (m_u8Index + 1u >= m_u8VisibleCount) ? 0u : static_cast<u8>(m_u8Index + 1);
    }
    Redraw();
}

void CBarMenuDateTimeMsg::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    ClearScrolling();
    if (m_pu8Visible == nullptr || m_u8VisibleCount == 0) {
        return;
    }
    // Has to be 4 before the redraw: Redraw then leaves the saved value alone and DrawValueLine
    // shows the text inverted.
    m_u8State = 4;
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // Kinds with an edit item hand the editing over to it, without a redraw that would replace it.
    // The others are changed by the key handlers of state 4.
    CIvraMenuBase *pItem = m_pFocusChild;
    if (pItem != nullptr && pFrame != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
        return;
    }
    Redraw();
}

/* Back to editing the value the unit holds: the value line made afresh (an edit item from the old value). */
void CBarMenuDateTimeMsg::ReturnToEditing()
{
    // The old value goes in before the redraw, because the new edit item is built from it.
    SetCurrentValue(m_u32SavedValue);
    ClearScrolling();
    m_u8State = 4;
    Redraw();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // Fetched only now, since the redraw has deleted the former item and made another.
    CIvraMenuBase *pItem = m_pFocusChild;
    if (pItem != nullptr && pFrame != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

void CBarMenuDateTimeMsg::OnEscapeState4(void *, CIvraMenuBase **)
{
    // Must come before the redraw in state 3, which takes the current value as the new saved one.
    SetCurrentValue(m_u32SavedValue);
    m_u8State = 3;
    Redraw();
}

// Moves the current value by one step with wrapping. It changes only the field; the caller redraws
// and nothing is sent before Enter.
void CBarMenuDateTimeMsg::Step(bool bUp)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    switch (CurrentKind()) {
    case LUI_DT_KIND_ZONE: {
        const TimeZoneItem *pstZones = (pCfg != nullptr) ? pCfg->GetTimeZoneTable() : nullptr;
        const u16 u16Zones = (pCfg != nullptr) ? pCfg->GetTimeZoneCount() : 0;
        if (pstZones == nullptr || u16Zones == 0) {
            return;
        }
        u16 u16Row = 0;   /* a zone not in the table counts as the first row */
        for (u16 i = 0; i < u16Zones; ++i) {
            if (pstZones[i].u16ZoneId == m_u16ZoneId) {
                u16Row = i;
                break;
            }
        }
        if (bUp) {
            // Up moves on in the table: with 3 zones, row 2 goes to 0, and Down from 0 goes to 2.
            u16Row = (u16Row + 1u >= u16Zones) ? 0u : static_cast<u16>(u16Row + 1);
        } else {
            u16Row = (u16Row == 0) ? static_cast<u16>(u16Zones - 1) : static_cast<u16>(u16Row - 1);
        }
        m_u16ZoneId = pstZones[u16Row].u16ZoneId;
        break;
    }
    case LUI_DT_KIND_DST:
        // With two values both directions do the same; any non-zero value counts as on and becomes
        // 0.
        m_u8DstEnable = (m_u8DstEnable != 0) ? 0 : 1;
        break;
    case LUI_DT_KIND_NTP_ENABLE:
        m_u8NtpEnable = (m_u8NtpEnable != 0) ? 0 : 1;
        break;
    case LUI_DT_KIND_NTP_PORT:
        if (bUp) {
            // The range is 1 to 65535, so Up from 65535 gives 1. A stored 0 becomes 1 on Up and
            // 65535 on Down.
            m_u16NtpPort = (m_u16NtpPort >= kPortMax) ? 1u : static_cast<u16>(m_u16NtpPort + 1);
        } else {
            m_u16NtpPort = (m_u16NtpPort <= 1) ? static_cast<u16>(kPortMax) : static_cast<u16>(m_u16NtpPort - 1);
        }
        break;
    case LUI_DT_KIND_NTP_INTERVAL:
        if (bUp) {
            // 1440 and anything larger wrap to 1, which also brings an out-of-range stored value
            // back into the range.
            m_u32NtpInterval = (m_u32NtpInterval > kIntervalMax - 1) ? 1u : m_u32NtpInterval + 1;
        } else {
            m_u32NtpInterval = (m_u32NtpInterval <= 1) ? kIntervalMax : m_u32NtpInterval - 1;
        }
        break;
    default:
        break;
    }
}

void CBarMenuDateTimeMsg::OnKeyUpState4(void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const auto *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    // A held key makes several steps at once, depending on how long it is down; without frame or
    // key data it is one step.
    const u16 u16N = (pFrame != nullptr && pstKey != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
    for (u16 i = 0; i < u16N; ++i) {
        Step(true);
    }
    // Drawn once after all the steps, not for each one.
    Redraw();
}

void CBarMenuDateTimeMsg::OnKeyDownState4(void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const auto *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    const u16 u16N = (pFrame != nullptr && pstKey != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
    for (u16 i = 0; i < u16N; ++i) {
        Step(false);
    }
    Redraw();
}

// Builds the message for the current kind and returns 0 once it is posted. Date and address kinds
// are read from their edit item first, so without an item nothing is sent.
u16 CBarMenuDateTimeMsg::SendChange()
{
    CIvraMenuBase *pItem = m_pFocusChild;
    // Sized for the longest message, the NTP set; the others use only its first bytes.
    u8 au8Payload[LUI_DT_NTP_LEN] = {};
    u8 *pu8 = au8Payload;
    switch (CurrentKind()) {
    case LUI_DT_KIND_TIME: {
        if (pItem == nullptr) {
            return 1;
        }
        SysTime stTime = {};
        // The cast relies on DrawValueLine making exactly this item class for this kind; the same
        // holds for the address kinds below.
        static_cast<CItemMenuDateTime *>(pItem)->GetValue(&stTime);
        u32 u32High = 0;
        u32 u32Seconds = 0;
        if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
            return 1;
        }
        // Overwrites the shown value before the answer is known; after a refusal or a time-out
        // ReturnToEditing puts the saved one back.
        m_u32TimeValue = u32Seconds;
        *pu8++ = 0;   /* the seconds are local time */
        IVRA_PutU32LE(u32Seconds, &pu8);
        // 5 bytes: the leading zero and the four bytes of the seconds.
        return SendToTime(IVRA_MSG_TIME_SET, au8Payload, 5);
    }
    case LUI_DT_KIND_ZONE:
        IVRA_PutU16LE(m_u16ZoneId, &pu8);
        return SendToTime(IVRA_MSG_TIME_B09, au8Payload, 2);
    case LUI_DT_KIND_DST:
        au8Payload[0] = m_u8DstEnable;
        return SendToTime(IVRA_MSG_TIME_B07, au8Payload, 1);
    case LUI_DT_KIND_NTP_PRIMARY:
    case LUI_DT_KIND_NTP_BACKUP:
        if (pItem == nullptr) {
            return 1;
        }
        // The address goes straight into the field, so the common block below sends it along with
        // the others.
        static_cast<CItemMenuIP *>(pItem)->GetAddress((CurrentKind() == LUI_DT_KIND_NTP_PRIMARY) ? &m_u32NtpPrimary
                                                                                                 : &m_u32NtpBackup);
        break;
    case LUI_DT_KIND_NTP_ENABLE:
    case LUI_DT_KIND_NTP_PORT:
    case LUI_DT_KIND_NTP_INTERVAL:
        break;
    default:
        return 1;
    }
    *pu8++ = m_u8NtpEnable;
    // The NTP settings travel only as a whole. Changing just the port also sends the switch, both
    // addresses and the interval as last held here, and the order must match what OnQueryReply
    // reads.
    IVRA_PutU32LE(m_u32NtpPrimary, &pu8);
    IVRA_PutU32LE(m_u32NtpBackup, &pu8);
    IVRA_PutU16LE(m_u16NtpPort, &pu8);
    IVRA_PutU32LE(m_u32NtpInterval, &pu8);
    return SendToTime(IVRA_MSG_TIME_SET_NTP, au8Payload, LUI_DT_NTP_LEN);
}

void CBarMenuDateTimeMsg::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_DT_SET_REPLY_TICKS);
    if (SendChange() != 0) {
        /* nothing left: no answer and no time-out will come */
        pFrame->SetTimeout(LUI_TO_REPLY, 0);
        // The state is still 4, so the edited value stays and Enter can try again.
        return;
    }
    // Set only once the message is posted, since leaving state 5 takes an answer or a time-out.
    m_u8State = 5;
}

// Silence is treated like a refusal: the old value comes back, ready for editing.
void CBarMenuDateTimeMsg::OnSetTimeout(void *, CIvraMenuBase **) { ReturnToEditing(); }

// Writes one line to the operation log about the accepted change. The kind is looked up through
// m_u8Index, so this has to run before Filter can alter the list.
void CBarMenuDateTimeMsg::LogChange()
{
    char szText[kTextSize] = {};
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    switch (CurrentKind()) {
    case LUI_DT_KIND_TIME: {
        /* the date and time before the change */
        SysTime stBefore = {};
        // The saved value is used because m_u32TimeValue already holds the new time.
        QTA_SystimeSec2Time(m_u32SavedValue, &stBefore);
        (void)snprintf(szText, sizeof(szText), "%d-%02d-%02d %02d:%02d:%02d", stBefore.u16Year, stBefore.u8Month,
                       stBefore.u8Day, stBefore.u8Hour, stBefore.u8Minute, stBefore.u8Second);
        break;
    }
    case LUI_DT_KIND_ZONE: {
        const char *pszOffset = (pCfg != nullptr) ? pCfg->GetTimeZoneOffsetText(m_u16ZoneId) : nullptr;
        (void)snprintf(szText, sizeof(szText), "%s", (pszOffset != nullptr) ? pszOffset : "");
        break;
    }
    case LUI_DT_KIND_DST:
        (void)snprintf(szText, sizeof(szText), "%s %s", "Dst", (m_u8DstEnable != 0) ? "enable" : "disable");
        break;
    case LUI_DT_KIND_NTP_ENABLE:
        (void)snprintf(szText, sizeof(szText), "%s %s", "Ntp", (m_u8NtpEnable != 0) ? "enable" : "disable");
        break;
    case LUI_DT_KIND_NTP_PRIMARY:
    case LUI_DT_KIND_NTP_BACKUP: {
        // Printed from the top byte down, each part padded to three places: "Ntp " and 15
        // characters make 19, just what the log text holds.
        const u32 u32Ip = (CurrentKind() == LUI_DT_KIND_NTP_PRIMARY) ? m_u32NtpPrimary : m_u32NtpBackup;
        (void)snprintf(szText, sizeof(szText), "%s %3d.%3d.%3d.%3d", "Ntp", static_cast<int>((u32Ip >> 24) & 0xFFu),
                       static_cast<int>((u32Ip >> 16) & 0xFFu), static_cast<int>((u32Ip >> 8) & 0xFFu),
                       static_cast<int>(u32Ip & 0xFFu));
        break;
    }
    case LUI_DT_KIND_NTP_PORT:
        (void)snprintf(szText, sizeof(szText), "%s %d", "Ntp port", static_cast<int>(m_u16NtpPort));
        break;
    case LUI_DT_KIND_NTP_INTERVAL:
        (void)snprintf(szText, sizeof(szText), "%s %u", "Ntp step", static_cast<unsigned>(m_u32NtpInterval));
        break;
    default:
        return;
    }
    SendOperLogText(szText);
}

void CBarMenuDateTimeMsg::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    // An answer too short for a result code becomes 0xFFFF and so counts as a failure.
    const u16 u16Result = (pstMsg->u16PayloadLen >= 2) ? Rd16(IVRA_MsgPayload(pstMsg)) : 0xFFFFu;
    if (u16Result != 0) {
        const u8 u8Kind = CurrentKind();
        LUI_LOG(IVRA_LOG_ERR, "set %s err=%d", (u8Kind < LUI_DT_KINDS) ? kKindLogName[u8Kind] : "", u16Result);
        ReturnToEditing();
        return;
    }
    // Comes before the new queries, whose answers overwrite the values being logged.
    LogChange();
    m_u8Pending = 0;
    // All values are fetched again, and Filter then runs once more, since a new zone or NTP switch
    // can add or remove kinds.
    SendQueries();
    m_u8State = 2;
    // If only the date and time are listed no query goes out and no answer would end state 2, so
    // the page is shown at once.
    if (m_u8Pending == 0) {
        Filter();
        m_u8State = 3;
        Redraw();
    }
}

/* ---- the board clock ---- */

CBarMenuDateTimeRtc::~CBarMenuDateTimeRtc() { DeleteEditItem(); }

// The edit item belongs to this page; the method may be called when there is none.
void CBarMenuDateTimeRtc::DeleteEditItem()
{
    CIvraMenuBase *pItem = m_pFocusChild;
    m_pFocusChild = nullptr;
    delete pItem;
}

void CBarMenuDateTimeRtc::EnterParent()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // EnterMenu takes the address of a menu pointer, so it gets a local copy and not the member
    // itself.
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

void CBarMenuDateTimeRtc::DrawTitle() { LUI_ClearAndDrawTitlePath(this); }

void CBarMenuDateTimeRtc::DrawItemTitle(const char *pszText) { LUI_DrawLineText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE); }

u16 CBarMenuDateTimeRtc::ValueLineY() const { return LUI_LineY(2); }

void CBarMenuDateTimeRtc::SendOperLogText(const char *pszText) { (void)LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT); }

/* The edit item of the shown time in the bottom line and the label; the title first when asked. */
void CBarMenuDateTimeRtc::Open(bool bWithTitle)
{
    if (bWithTitle) {
        DrawTitle();
    }
    // The new item starts from m_stShown, so that must be up to date before this method is called.
    DeleteEditItem();
    LineGeom stG = {};
    // Asks for the narrower line, so the strip at the right edge stays free. Without a display
    // there is neither item nor label.
    if (!ValueLine(1, ValueLineY(), &stG)) {
        return;
    }
    const LuiRect stRect = {0, stG.u16Y, stG.u16Width, stG.u16LineH};
    CIvraMenuBase *pItem = new (std::nothrow) CItemMenuDateTime(&stRect, &m_stShown, LUI_DT_LAYOUT_DATE_TIME,
                                                                LUI_ALIGN_RIGHT);
    if (pItem != nullptr) {
        pItem->SetParent(this);
        m_pFocusChild = pItem;
    }
    DrawItemTitle(Text(kTextDateAndTime));
}

// Runs its own three states, 0 idle, 1 showing and 2 editing, and leaves the drawing of the value
// to the item made by Open.
u16 CBarMenuDateTimeRtc::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    // Honoured in every state, so an edit in progress is dropped without touching the clock.
    if (u8Event == LUI_EVT_LEAVE) {
        m_u8State = 0;
        DeleteEditItem();
        m_stShown = SysTime{};
        return 0;
    }
    const u8 u8Key = (u8Event == LUI_EVT_KEY) ? KeyOf(pParam) : 0;
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    switch (m_u8State) {
    case 0:
        if (u8Event == LUI_EVT_ENTER) {
            m_u8State = 1;
            (void)LUI_GetLocalTime(&m_stShown);
            Open(true);
        }
        break;
    case 1:
        // Without an edit item Enter does nothing, while Escape still leaves the page.
        if (u8Key == LUI_KEY_ENTER && m_pFocusChild != nullptr && pFrame != nullptr) {
            CIvraMenuBase *pItem = m_pFocusChild;
            // Set before control passes to the item, so that the next Enter is taken as the end of
            // the edit.
            m_u8State = 2;
            pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
        } else if (u8Key == LUI_KEY_ESC) {
            // Item and time are cleared first, as the parent takes over within EnterParent.
            m_u8State = 0;
            DeleteEditItem();
            m_stShown = SysTime{};
            EnterParent();
        }
        break;
    case 2:
        if (u8Key == LUI_KEY_ENTER) {
            // Read before the clock is written, because the log entry gives the time from before
            // the change.
            SysTime stBefore = {};
            (void)LUI_GetLocalTime(&stBefore);
            if (m_pFocusChild != nullptr) {
                static_cast<CItemMenuDateTime *>(m_pFocusChild)->GetValue(&m_stShown);
            }
            if (DRV_RtcWrite(RTC0_ID, &m_stShown) == 0) {
                char szText[kTextSize] = {};
                (void)snprintf(szText, sizeof(szText), "%d-%02d-%02d %02d:%02d:%02d", stBefore.u16Year,
                               stBefore.u8Month, stBefore.u8Day, stBefore.u8Hour, stBefore.u8Minute, stBefore.u8Second);
                // Cuts the text to 19 characters, which a date with a four-digit year fills
                // exactly.
                szText[kOperLogSize - 1] = '\0';
                // Only a successful write is logged. After a failed one the clock is read again,
                // so the page shows the real time and not the rejected edit; if that fails too,
                // the page stays in editing.
                SendOperLogText(szText);
            } else if (LUI_GetLocalTime(&m_stShown) != 0) {
                break;
            }
            m_u8State = 1;
            Open(false);
        } else if (u8Key == LUI_KEY_ESC) {
            // The edit lives only in the item until Enter copies it, so rebuilding from m_stShown
            // discards it. The title is still on the screen and isn't drawn again.
            m_u8State = 1;
            Open(false);
        }
        break;
    default:
        break;
    }
    return 0;
}
