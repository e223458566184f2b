/* The battery-test records. */
#include "lui_menu_batt_test.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_public.h"
#include "qta.h"

namespace {

// Reads the log in two steps: the head gives a record count, which sizes a second request, and the
// records stay in one heap buffer until the menu is left. The state byte picks the handler: 0
// idle, 3 waiting for file data, 1 list, 2 detail. List and detail share the cursor; the list adds
// a window top, the detail an item number. Both views find a record by its order byte, not by its
// place in the file. Leaving goes through Reset, so the next entry reads the log afresh.
constexpr u32 kTextRecordNo = 39;
constexpr u32 kTextNoRecord = 65;
// Compared as raw bits before any conversion: taken as a float this pattern is a NaN, which equals
// nothing.
constexpr u32 kNoValue = 0xFFFFFFFFu;
/* the detail items' labels */
constexpr u32 kLabels[LUI_BATT_TEST_ITEMS] = {46, 52, 40, 57, 47, 53, 54, 55, 56};
/* test type, result and stop reason texts by code */
constexpr u32 kTypeTexts[] = {45, 41, 42, 43, 88, 44};
constexpr u32 kResultTexts[] = {48, 49, 50, 51};
/* a stop reason above the table's shows as "No Cause", as no known reason */
constexpr u32 kStopTexts[] = {89, 58, 59, 60, 61, 62, 63, 64};

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// Each byte is widened to u32 before its shift; a byte promoted to int and shifted by 24 could run
// into the sign bit.
u32 Rd32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// Never null, so callers can pass the result straight to %s or to a draw call.
const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : " ";
}

// The length is deduced from the array, so a longer table accepts more codes by itself. A code
// outside it takes entry 0: result code 7 against four texts shows text 48.
template <size_t N>
const char *CodeText(const u32 (&au32Table)[N], u8 u8Code)
{
    return Text(au32Table[(u8Code < N) ? u8Code : 0]);
}

void DateTimeText(u32 u32Seconds, char *pszBuf, u16 u16Size)
{
    SysTime stTime = {};
    QTA_SystimeSec2Time(u32Seconds, &stTime);
    (void)snprintf(pszBuf, u16Size, "%d-%02d-%02d %02d:%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day,
                   stTime.u8Hour, stTime.u8Minute);
}

// Takes the four file bytes as the bit pattern of a float: 0x42480000 with unit "V" prints
// "50.0V".
void FloatText(u32 u32Bits, const char *pszUnit, char *pszBuf, u16 u16Size)
{
    if (u32Bits == kNoValue) {
        (void)snprintf(pszBuf, u16Size, "NA");
        return;
    }
    float f = 0.0f;
    // memcpy moves the bits without the aliasing violation a pointer cast would be.
    memcpy(&f, &u32Bits, sizeof(f));
    (void)snprintf(pszBuf, u16Size, "%.1f%s", static_cast<double>(f), pszUnit);
}

void TemperatureText(u32 u32Bits, char *pszBuf, u16 u16Size)
{
    float f = 0.0f;
    memcpy(&f, &u32Bits, sizeof(f));
    // lround is defined only for results that fit a long, so NaN, infinities and huge magnitudes
    // have to be turned away before it.
    if (u32Bits == kNoValue || !std::isfinite(f) || std::fabs(f) > 1.0e6f) {
        (void)snprintf(pszBuf, u16Size, "NA");
        return;
    }
    /* to the nearest whole degree, halves away from zero */
    (void)snprintf(pszBuf, u16Size, "%ld%s", std::lround(static_cast<double>(f)), "degC");
}

// Asked again at each call, so a changed line gap counts from the next draw on. Without a display
// or usable metrics the answer is 1, never 0.
u16 ScreenLines()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiScreenMetrics stM = {};
    if (pDisplay != nullptr) {
        pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    }
    return (stM.u16Lines != 0) ? stM.u16Lines : 1;
}

}  // namespace

// The path pointer is kept, not copied, so the string has to live as long as the menu.
CBarMenuBattTest::CBarMenuBattTest(const char *pszPath)
    : m_pszPath((pszPath != nullptr) ? pszPath : LUI_BATT_TEST_LOG_PATH)
{
}

CBarMenuBattTest::~CBarMenuBattTest() { Reset(); }

CIvraMenuBase *CBarMenuBattTest::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuBattTest(static_cast<const char *>(pParam));
}

// May run repeatedly, since delete[] on null does nothing. Buffer and count are dropped together
// because HasRecords and FindRecord rely on both.
void CBarMenuBattTest::Reset()
{
    delete[] m_pu8Records;
    m_pu8Records = nullptr;
    m_u16Item = 0;
    m_u16Top = 0;
    m_u16Cursor = 0;
    m_u16Count = 0;
    m_u8State = 0;
}

void CBarMenuBattTest::Leave()
{
    // The buffer is freed and the state idle before the parent takes control.
    Reset();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

u16 CBarMenuBattTest::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    // Handled ahead of the state switch, so a leave event cleans up in whatever state the menu is.
    if (u8Event == LUI_EVT_LEAVE) {
        Reset();
        return 0;
    }
    const u8 u8Key = (u8Event == LUI_EVT_KEY && pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0;
    switch (m_u8State) {
    case 0:
        if (u8Event == LUI_EVT_ENTER) {
            // The waiting state is set before the request and taken back if sending fails, as then
            // no answer would end the wait. The list state without records shows the empty message
            // and still obeys Escape.
            m_u8State = 3;
            if (LUI_SendReadFileRequest(m_pszPath, 0, LUI_BATT_TEST_HEAD_LEN, LUI_OWNER_CURRENT) != 0) {
                m_u8State = 1;
                DrawList();
            }
        }
        break;
    case 3:
        if (u8Event == LUI_EVT_REPLY) {
            OnReply(static_cast<const MsgHead *>(pParam));
        } else if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
            // A time-out after the head leaves a count but no buffer; HasRecords wants both, so
            // the empty message is drawn.
            DrawList();
            m_u8State = 1;
        } else if (u8Key == LUI_KEY_ESC) {
            Leave();
        }
        break;
    case 1:
        if (u8Event == LUI_EVT_KEY) {
            OnKeyList(u8Key);
        }
        break;
    case 2:
        if (u8Event == LUI_EVT_KEY) {
            OnKeyDetail(u8Key);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Serves both answers of the exchange and tells them apart by data length: the head has 44 bytes,
// the records count * 136, which can never be 44.
void CBarMenuBattTest::OnReply(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_PLUGIN_READ_FILE) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    const u32 u32PathLen = (u32Len >= 3) ? pu8[2] : 0;
    const size_t uOwnLen = strlen(m_pszPath) + 1;
    /* {u16 result; u8 path length; path; u32 offset; u16 length; data}, read within the payload */
    const bool bHead = u32Len >= 3u + u32PathLen + 6u;
    // The length limit, the own path with its terminator, keeps memcmp inside m_pszPath. A path
    // sent with or without the final zero matches.
    const bool bOwnPath = bHead && u32PathLen != 0 && u32PathLen <= uOwnLen &&
                          memcmp(pu8 + 3, m_pszPath, u32PathLen) == 0;
    if (!bHead || Rd16(pu8) != 0 || !bOwnPath) {
        m_u16Count = 0;
        DrawList();
        m_u8State = 1;
        return;
    }
    const u8 *pu8Data = pu8 + 3 + u32PathLen + 6;
    const u32 u32DataLen = Rd16(pu8 + 3 + u32PathLen + 4);
    if (3u + u32PathLen + 6u + u32DataLen > u32Len) {
        return;   /* data beyond the payload: not an answer this page can read */
    }
    if (u32DataLen == LUI_BATT_TEST_HEAD_LEN) {
        u32 u32Count = Rd32(pu8Data + 4) & 0xFFFFu;
        // The cap is 65535 / 136 = 481 records, or 65416 bytes, so the product still fits the u16
        // length of the next request.
        if (u32Count > LUI_BATT_TEST_MAX_RECORDS) {
            u32Count = LUI_BATT_TEST_MAX_RECORDS;
        }
        m_u16Count = static_cast<u16>(u32Count);
        if (m_u16Count == 0) {
            DrawList();
            m_u8State = 1;
            return;
        }
        // Starts right behind the head. State 3 stays, so the second answer comes back to this
        // method.
        if (LUI_SendReadFileRequest(m_pszPath, LUI_BATT_TEST_HEAD_LEN,
                                    static_cast<u16>(m_u16Count * LUI_BATT_TEST_RECORD_LEN), LUI_OWNER_CURRENT) != 0) {
            m_u16Count = 0;
            DrawList();
            m_u8State = 1;
        }
        return;
    }
    // Only an answer of exactly the requested size is taken; after any other the wait goes on
    // until a time-out or Escape.
    if (m_u16Count == 0 || u32DataLen != static_cast<u32>(m_u16Count) * LUI_BATT_TEST_RECORD_LEN) {
        return;
    }
    delete[] m_pu8Records;
    m_pu8Records = new (std::nothrow) u8[u32DataLen];
    if (m_pu8Records == nullptr) {
        m_u16Count = 0;
        return;
    }
    memcpy(m_pu8Records, pu8Data, u32DataLen);
    DrawList();
    m_u8State = 1;
}

const u8 *CBarMenuBattTest::FindRecord(u16 u16Index) const
{
    if (m_pu8Records == nullptr) {
        return nullptr;
    }
    for (u32 i = 0; i < m_u16Count; ++i) {
        const u8 *pu8 = m_pu8Records + i * LUI_BATT_TEST_RECORD_LEN;
        // The order byte counts from 1, so list index 0 looks for 1. If it occurs twice, the first
        // in the file wins.
        if (pu8[0] == u16Index + 1u) {
            return pu8;
        }
    }
    return nullptr;
}

u16 CBarMenuBattTest::LastShown() const
{
    // One line belongs to the title and the last index is inclusive, hence minus 2: with 3 lines
    // and top 4 the window shows 4 and 5. With only 5 records the result is cut to 4.
    const u32 u32Last = static_cast<u32>(m_u16Top) + ScreenLines() - 2u;
    const u32 u32End = (m_u16Count != 0) ? m_u16Count - 1u : 0u;
    return static_cast<u16>((u32Last < u32End) ? u32Last : u32End);
}

void CBarMenuBattTest::DrawListRow(const char *pszText, u8 u8Inverse, u8 u8Row)
{
    LUI_DrawLineText(pszText, u8Inverse, 1, u8Row, LUI_ALIGN_CENTRE);
}

void CBarMenuBattTest::DrawNoRecords()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
        LUI_DrawLineText(Text(kTextNoRecord), 0, 0, 1, LUI_ALIGN_CENTRE);
    }
}

void CBarMenuBattTest::DrawList()
{
    if (!HasRecords()) {
        DrawNoRecords();
        return;
    }
    LUI_ClearAndDrawTitlePath(this);
    // Equality already needs the bar because of the title line: 3 records on 3 lines show only 2
    // at a time.
    if (m_u16Count >= ScreenLines()) {
        LUI_DrawPageScrollBar(0, m_u16Top, m_u16Count);
    }
    const u16 u16Last = LastShown();
    u8 u8Line = 1;
    // Ends at the last visible index, at the row limit of the layout, or at the first missing
    // order number, whichever comes first.
    for (u32 i = m_u16Top; i <= u16Last && u8Line <= ListRows(); ++i, ++u8Line) {
        const u8 *pu8 = FindRecord(static_cast<u16>(i));
        if (pu8 == nullptr) {
            break;
        }
        SysTime stTime = {};
        QTA_SystimeSec2Time(Rd32(pu8 + 8), &stTime);
        char szText[32] = {};
        (void)snprintf(szText, sizeof(szText), "%2d.%d-%02d-%02d", static_cast<int>(i + 1), stTime.u16Year,
                       stTime.u8Month, stTime.u8Day);
        DrawListRow(szText, (i == m_u16Cursor) ? 1 : 0, u8Line);
    }
}

void CBarMenuBattTest::FormatItem(u16 u16Item, char *pszBuf, u16 u16Size) const
{
    if (pszBuf == nullptr || u16Size == 0) {
        return;
    }
    // Set first, so a missing record or an unknown item leaves an empty string. The case numbers
    // follow the order of kLabels; change both together.
    pszBuf[0] = '\0';
    const u8 *pu8 = FindRecord(m_u16Cursor);
    if (pu8 == nullptr) {
        return;
    }
    switch (u16Item) {
    case 0:
        DateTimeText(Rd32(pu8 + 8), pszBuf, u16Size);
        break;
    case 1:
        DateTimeText(Rd32(pu8 + 12), pszBuf, u16Size);
        break;
    case 2:
        (void)snprintf(pszBuf, u16Size, "%s", CodeText(kTypeTexts, pu8[1]));
        break;
    case 3:
        (void)snprintf(pszBuf, u16Size, "%s", CodeText(kStopTexts, pu8[4]));
        break;
    case 4:
        (void)snprintf(pszBuf, u16Size, "%s", CodeText(kResultTexts, pu8[2]));
        break;
    case 5:
        FloatText(Rd32(pu8 + 24), "V", pszBuf, u16Size);
        break;
    case 6:
        FloatText(Rd32(pu8 + 28), "A", pszBuf, u16Size);
        break;
    case 7:
        FloatText(Rd32(pu8 + 32), "Ah", pszBuf, u16Size);
        break;
    case 8:
        TemperatureText(Rd32(pu8 + 36), pszBuf, u16Size);
        break;
    default:
        break;
    }
}

void CBarMenuBattTest::DrawDetail()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    char szTitle[48] = {};
    (void)snprintf(szTitle, sizeof(szTitle), "%s: %d", Text(kTextRecordNo), m_u16Cursor + 1);
    pFrame->DrawTitle(stM.u16CellKey, szTitle, LUI_ALIGN_LEFT);
    if (FindRecord(m_u16Cursor) != nullptr && m_u16Item < LUI_BATT_TEST_ITEMS) {
        char szValue[48] = {};
        FormatItem(m_u16Item, szValue, sizeof(szValue));
        LUI_DrawLineText(Text(kLabels[m_u16Item]), 0, 1, 1, LUI_ALIGN_CENTRE);
        LUI_DrawBottomText(szValue, 0, 1);
    }
    pFrame->DrawScrollBar(m_u16Item, LUI_BATT_TEST_ITEMS, 1);
}

void CBarMenuBattTest::OnKeyList(u8 u8Key)
{
    // Checked before the record test, so that an empty log can be left.
    if (u8Key == LUI_KEY_ESC) {
        Leave();
        return;
    }
    if (!HasRecords()) {
        return;
    }
    switch (u8Key) {
    case LUI_KEY_DOWN:
    case LUI_KEY_UP:
        MoveCursor(u8Key == LUI_KEY_DOWN);
        DrawList();
        break;
    case LUI_KEY_ENTER:
        m_u8State = 2;
        DrawDetail();
        break;
    default:
        break;
    }
}

// With 3 lines and 5 records, Down from top 0, cursor 0 gives cursor 1, the last shown row. The
// next Down moves both, to top 1, cursor 2, keeping the cursor on the bottom row. At cursor 4
// nothing moves. Up mirrors this at the window top.
void CBarMenuBattTest::MoveCursor(bool bDown)
{
    if (bDown) {
        if (m_u16Cursor != LastShown()) {
            ++m_u16Cursor;
        } else if (m_u16Cursor + 1u < m_u16Count) {
            ++m_u16Top;
            ++m_u16Cursor;
        }
    } else if (m_u16Cursor == m_u16Top && m_u16Top > 0) {
        --m_u16Top;
        --m_u16Cursor;
    } else if (m_u16Cursor != m_u16Top) {
        --m_u16Cursor;
    }
}

void CBarMenuBattTest::OnKeyDetail(u8 u8Key)
{
    switch (u8Key) {
    case LUI_KEY_DOWN:
        // Unlike the list cursor, the items wrap: 8 is followed by 0, and Up from 0 goes to 8.
        m_u16Item = (m_u16Item + 1u >= LUI_BATT_TEST_ITEMS) ? 0 : static_cast<u16>(m_u16Item + 1);
        DrawDetail();
        break;
    case LUI_KEY_UP:
        m_u16Item = (m_u16Item == 0) ? static_cast<u16>(LUI_BATT_TEST_ITEMS - 1) : static_cast<u16>(m_u16Item - 1);
        DrawDetail();
        break;
    case LUI_KEY_ESC:
        // The next record opens at its first item, while cursor and window top stay for the list.
        m_u16Item = 0;
        m_u8State = 1;
        DrawList();   /* the title path first, then the list */
        break;
    default:
        break;
    }
}
