/* The LCD's edit items: password cells, date/time, IPv4 address and text. */
#include "lui_edit_items.h"

#include <cstdio>
#include <cstring>

#include "lui_display.h"
#include "lui_frame.h"
#include "lui_public.h"

namespace {

constexpr char kDigits[] = "0123456789";
constexpr char kAlnum[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

LuiTextStyle Style(u8 u8Align, u8 u8Inverted, u16 u16FontKey)
{
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(u8Align), static_cast<u8>((u8Inverted != 0) ? 0xFF : 0),
                            static_cast<u8>((u8Inverted != 0) ? 0 : 0xFF), u16FontKey};
    return stStyle;
}

LuiScreenMetrics Metrics(CLuiDisplay *pDisplay, u8 u8LineGap)
{
    LuiScreenMetrics stM = {};
    if (pDisplay != nullptr) {
        pDisplay->GetMetrics(u8LineGap, &stM);
    }
    return stM;
}

u8 CellWidth(u16 u16CellKey) { return static_cast<u8>(u16CellKey & 0xFFu); }
u8 FontHeight(u16 u16CellKey) { return static_cast<u8>(u16CellKey >> 8); }

void DrawIn(LuiRect stRect, LuiTextStyle stStyle, const char *pszText)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
    }
}

/* Hands a key event to the item's parent (the frame delivers it as the parent's key event). */
void HandKeyTo(CIvraMenuBase *pParent, const LuiKeyEvent *pstKey)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || pParent == nullptr) {
        return;
    }
    LuiKeyEvent stKey = *pstKey;
    pFrame->EnterMenu(&pParent, LUI_EVT_KEY, &stKey);
}

s32 IndexIn(const char *pszSet, u32 u32Len, char c)
{
    for (u32 i = 0; i < u32Len; ++i) {
        if (pszSet[i] == c) {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

}  // namespace

/* ---- password cells ---- */

CItemMenuPassword::CItemMenuPassword(u16 u16CellKey, const LuiRect *pstRect, u16 u16Length, char *pszBuffer,
                                     u16 u16SetIndex)
    : m_u16CellKey(u16CellKey), m_u16Length(u16Length), m_stRect(), m_pszBuffer(pszBuffer),
      m_pszSet((u16SetIndex == LUI_PASSWORD_SET_ALNUM) ? kAlnum : kDigits)
{
    if (pstRect != nullptr) {
        m_stRect = *pstRect;
    }
}

void CItemMenuPassword::Layout()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    const s32 s32Side = FontHeight(m_u16CellKey) + 4;
    const s32 s32X = m_stRect.x + (static_cast<s32>(m_stRect.w) - s32Side * m_u16Length) / 2;
    const s32 s32Y = m_stRect.y + (static_cast<s32>(m_stRect.h) - s32Side) / 2;
    m_stRect.x = static_cast<u16>((s32X > 0) ? s32X : 0);
    m_stRect.y = static_cast<u16>((s32Y > 0) ? s32Y : 0);
    m_stRect.w = static_cast<u16>(s32Side * m_u16Length);
    m_stRect.h = static_cast<u16>(s32Side);
    if (pDisplay == nullptr) {
        return;
    }
    const LuiLineStyle stLine = {0, LUI_LINE_SOLID, 1};
    const LuiFillStyle stFill = {0, 0};
    for (u16 i = 0; i < m_u16Length; ++i) {
        const LuiCornerRect stBox = {static_cast<u16>(m_stRect.x + i * s32Side), m_stRect.y,
                                     static_cast<u16>(m_stRect.x + (i + 1) * s32Side - 2),
                                     static_cast<u16>(m_stRect.y + s32Side - 1)};
        (void)pDisplay->DrawBox(&stBox, &stLine, &stFill);
    }
}

void CItemMenuPassword::DrawCell(u16 u16Cell, char cChar, u8 u8Inverted)
{
    const u16 u16Side = static_cast<u16>(FontHeight(m_u16CellKey) + 4);
    const LuiScreenMetrics stM = Metrics(CLuiDisplay::GetInstance(), 4);
    const char szText[2] = {cChar, '\0'};
    DrawIn({static_cast<u16>(m_stRect.x + u16Cell * u16Side + 2), static_cast<u16>(m_stRect.y + 2),
            static_cast<u16>(u16Side - 5), static_cast<u16>(u16Side - 4)},
           Style(LUI_ALIGN_CENTRE, u8Inverted, stM.u16FontKey), szText);
}

void CItemMenuPassword::HandBack(const LuiKeyEvent *pstKey)
{
    m_u8State = 0;
    HandKeyTo(m_pParent, pstKey);
}

void CItemMenuPassword::OnKey(const LuiKeyEvent *pstKey)
{
    const u32 u32SetLen = static_cast<u32>(strlen(m_pszSet));
    char &cCell = m_pszBuffer[m_u8Cursor];
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
    case LUI_KEY_DOWN: {
        s32 s32Index = IndexIn(m_pszSet, u32SetLen, cCell);
        if (s32Index < 0) {
            s32Index = 0;
        }
        if (pstKey->u8Key == LUI_KEY_UP) {
            s32Index = (s32Index + 1 >= static_cast<s32>(u32SetLen)) ? 0 : s32Index + 1;
        } else {
            s32Index = (s32Index == 0) ? static_cast<s32>(u32SetLen) - 1 : s32Index - 1;
        }
        cCell = m_pszSet[s32Index];
        DrawCell(m_u8Cursor, cCell, 1);
        break;
    }
    case LUI_KEY_ENTER:
        if (pstKey->u32HoldMs != 1) {
            break;
        }
        DrawCell(m_u8Cursor, '*', 0);
        if (m_u8Cursor + 1u < m_u16Length) {
            ++m_u8Cursor;
            DrawCell(m_u8Cursor, '0', 1);
        } else {
            HandBack(pstKey);
        }
        break;
    case LUI_KEY_ESC:
        if (pstKey->u32HoldMs != 1) {
            break;
        }
        if (m_u8Cursor > 0) {
            cCell = '0';
            DrawCell(m_u8Cursor, '0', 0);
            --m_u8Cursor;
            DrawCell(m_u8Cursor, m_pszBuffer[m_u8Cursor], 1);
        } else {
            HandBack(pstKey);
        }
        break;
    default:
        break;
    }
}

u16 CItemMenuPassword::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (m_pszBuffer == nullptr || m_u16Length == 0) {
        return 0;
    }
    if (m_u8State == 0) {
        if (u8Event == LUI_EVT_ENTER) {
            m_u8Cursor = 0;
            m_u8State = 1;
            Layout();
            for (u16 i = 0; i < m_u16Length; ++i) {
                m_pszBuffer[i] = '0';
                DrawCell(i, '0', 0);
            }
            DrawCell(0, '0', 1);
        }
        return 0;
    }
    if (u8Event == LUI_EVT_LEAVE) {
        m_u8State = 0;
    } else if (u8Event == LUI_EVT_KEY && pParam != nullptr) {
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
    }
    return 0;
}

/* ---- date and time ---- */

namespace {

struct DateTimeLayout {
    u16 u16Id;
    u8 u8SampleLen;
    u8 u8First;
    u8 u8Last;
    u8 u8Offset;
};
constexpr DateTimeLayout kLayouts[] = {
    {LUI_DT_LAYOUT_TIME,       8,  4, 6, 11},   /* "11:45:30" */
    {LUI_DT_LAYOUT_DATE,       10, 1, 3, 0},    /* "2012-11-14" */
    {LUI_DT_LAYOUT_DATE_TIME,  19, 1, 6, 0},    /* "2012-11-14 11:45:30" */
    {LUI_DT_LAYOUT_MONTH_TIME, 11, 2, 5, 5},    /* "11-14 11:45" */
};

/* Field 1..6: its offset in "%04d-%02d-%02d %02d:%02d:%02d" and its characters. */
struct DateTimeField {
    u8 u8Offset;
    u8 u8Chars;
};
constexpr DateTimeField kFields[7] = {{0, 0}, {0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};

constexpr u16 kFullTextLen = 20;

}  // namespace

u8 CItemMenuDateTime::DaysOfMonth(u16 u16Year, u8 u8Month)
{
    static const u8 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (u8Month == 2) {
        const bool bLeap = (u16Year % 4 == 0 && u16Year % 100 != 0) || u16Year % 400 == 0;
        return bLeap ? 29 : 28;
    }
    return (u8Month >= 1 && u8Month <= 12) ? kDays[u8Month - 1] : 31;
}

CItemMenuDateTime::CItemMenuDateTime(const LuiRect *pstRect, const SysTime *pstValue, u16 u16Layout, u16 u16Align)
    : m_stValue(), m_stInitial(), m_stRect()
{
    if (pstValue != nullptr) {
        m_stValue = *pstValue;
        m_stInitial = *pstValue;
    }
    if (pstRect != nullptr) {
        m_stRect = *pstRect;
    }
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || pstRect == nullptr || m_stRect.w == 0 || m_stRect.h == 0) {
        return;
    }
    const LuiCornerRect stClear = {m_stRect.x, m_stRect.y, static_cast<u16>(m_stRect.x + m_stRect.w - 1),
                                   static_cast<u16>(m_stRect.y + m_stRect.h - 1)};
    (void)pDisplay->ClearRect(&stClear);
    for (const DateTimeLayout &stLayout : kLayouts) {
        if (stLayout.u16Id != u16Layout) {
            continue;
        }
        m_u8FirstField = stLayout.u8First;
        m_u8LastField = stLayout.u8Last;
        m_u16Offset = stLayout.u8Offset;
        const LuiScreenMetrics stM = Metrics(pDisplay, pDisplay->GetLineGap());
        const u16 u16W = static_cast<u16>(stLayout.u8SampleLen * CellWidth(stM.u16CellKey));
        const u16 u16H = FontHeight(stM.u16CellKey);
        if (u16W > m_stRect.w || u16H > m_stRect.h) {
            return;
        }
        const u16 u16Y = static_cast<u16>(m_stRect.y + (m_stRect.h - u16H) / 2);
        u16 u16X = static_cast<u16>(m_stRect.x + m_stRect.w - u16W);
        if (u16Align == LUI_ALIGN_LEFT) {
            u16X = m_stRect.x;
        } else if (u16Align == LUI_ALIGN_CENTRE) {
            u16X = static_cast<u16>(m_stRect.x + (m_stRect.w - u16W) / 2);
        }
        m_stRect = {u16X, u16Y, u16W, u16H};
        m_u8Laid = 1;
        DrawValue();
        return;
    }
}

void CItemMenuDateTime::GetValue(SysTime *pstValue) const
{
    if (pstValue != nullptr) {
        *pstValue = m_stValue;
    }
}

void CItemMenuDateTime::FullText(char *pszText) const
{
    (void)snprintf(pszText, kFullTextLen, "%04d-%02d-%02d %02d:%02d:%02d", m_stValue.u16Year % 10000,
                   m_stValue.u8Month % 100, m_stValue.u8Day % 100, m_stValue.u8Hour % 100, m_stValue.u8Minute % 100,
                   m_stValue.u8Second % 100);
}

void CItemMenuDateTime::DrawValue()
{
    if (m_u8Laid == 0) {
        return;
    }
    char szText[kFullTextLen] = {};
    FullText(szText);
    DrawIn(m_stRect, Style(LUI_ALIGN_LEFT, 0, 0), szText + m_u16Offset);
}

void CItemMenuDateTime::DrawField(u8 u8Field)
{
    if (m_u8Laid == 0 || u8Field < 1 || u8Field > 6 || kFields[u8Field].u8Offset < m_u16Offset) {
        return;
    }
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    const u8 u8Cell = (pDisplay != nullptr) ? CellWidth(Metrics(pDisplay, pDisplay->GetLineGap()).u16CellKey) : 0;
    char szText[kFullTextLen] = {};
    FullText(szText);
    DrawIn({static_cast<u16>(m_stRect.x + u8Cell * (kFields[u8Field].u8Offset - m_u16Offset)), m_stRect.y,
            static_cast<u16>(kFields[u8Field].u8Chars * u8Cell), m_stRect.h},
           Style(LUI_ALIGN_LEFT, 1, 0), szText + kFields[u8Field].u8Offset);
}

void CItemMenuDateTime::ClampDay()
{
    const u8 u8Last = DaysOfMonth(m_stValue.u16Year, m_stValue.u8Month);
    if (m_stValue.u8Day > u8Last) {
        m_stValue.u8Day = u8Last;
        DrawValue();
    }
}

void CItemMenuDateTime::Step(u8 u8Field, bool bUp)
{
    SysTime &v = m_stValue;
    switch (u8Field) {
    case 1:
        if (bUp) {
            v.u16Year = (v.u16Year > LUI_DT_YEAR_MAX - 1) ? LUI_DT_YEAR_MIN : static_cast<u16>(v.u16Year + 1);
        } else {
            v.u16Year = (v.u16Year < LUI_DT_YEAR_MIN + 1) ? LUI_DT_YEAR_MAX : static_cast<u16>(v.u16Year - 1);
        }
        break;
    case 2:
        if (bUp) {
            v.u8Month = (v.u8Month > 11) ? 1 : static_cast<u8>(v.u8Month + 1);
        } else {
            v.u8Month = (v.u8Month < 2) ? 12 : static_cast<u8>(v.u8Month - 1);
        }
        break;
    case 3: {
        const u8 u8Last = DaysOfMonth(v.u16Year, v.u8Month);
        if (bUp) {
            v.u8Day = (v.u8Day >= u8Last) ? 1 : static_cast<u8>(v.u8Day + 1);
        } else {
            v.u8Day = (v.u8Day < 2) ? u8Last : static_cast<u8>(v.u8Day - 1);
        }
        break;
    }
    case 4:
        if (bUp) {
            v.u8Hour = (v.u8Hour > 22) ? 0 : static_cast<u8>(v.u8Hour + 1);
        } else {
            v.u8Hour = (v.u8Hour == 0) ? 23 : static_cast<u8>(v.u8Hour - 1);
        }
        break;
    default: {
        u8 &u8Part = (u8Field == 5) ? v.u8Minute : v.u8Second;
        if (bUp) {
            u8Part = (u8Part > 58) ? 0 : static_cast<u8>(u8Part + 1);
        } else {
            u8Part = (u8Part == 0) ? 59 : static_cast<u8>(u8Part - 1);
        }
        break;
    }
    }
}

void CItemMenuDateTime::Restore(u8 u8Field)
{
    switch (u8Field) {
    case 1:
        m_stValue = m_stInitial;
        break;
    case 2:
        m_stValue.u8Month = m_stInitial.u8Month;
        break;
    case 3:
        m_stValue.u8Day = m_stInitial.u8Day;
        break;
    case 4:
        m_stValue.u8Hour = m_stInitial.u8Hour;
        break;
    case 5:
        m_stValue.u8Minute = m_stInitial.u8Minute;
        break;
    default:
        m_stValue.u8Second = m_stInitial.u8Second;
        break;
    }
}

void CItemMenuDateTime::HandBack(const LuiKeyEvent *pstKey)
{
    m_u8State = 0;
    HandKeyTo(m_pParent, pstKey);
}

u16 CItemMenuDateTime::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_LEAVE) {
        m_u8State = 0;
    }
    if (m_u8State == 0) {
        /* an unknown layout (first 3, last 1) still hands the first Enter or Escape back */
        if (u8Event == LUI_EVT_ENTER) {
            m_u8State = m_u8FirstField;
            DrawField(m_u8State);
        }
        return 0;
    }
    if (u8Event != LUI_EVT_KEY || pParam == nullptr) {
        return 0;
    }
    const auto *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
    case LUI_KEY_DOWN:
        Step(m_u8State, pstKey->u8Key == LUI_KEY_UP);
        ClampDay();
        DrawField(m_u8State);
        break;
    case LUI_KEY_ENTER:
        DrawValue();
        if (m_u8State >= m_u8LastField) {
            HandBack(pstKey);
        } else {
            ++m_u8State;
            DrawField(m_u8State);
        }
        break;
    case LUI_KEY_ESC:
        Restore(m_u8State);
        ClampDay();
        DrawValue();
        if (m_u8State <= m_u8FirstField) {
            HandBack(pstKey);
        } else {
            --m_u8State;
            DrawField(m_u8State);
        }
        break;
    default:
        break;
    }
    return 0;
}

/* ---- IPv4 address ---- */

CItemMenuIP::CItemMenuIP(u16 u16CellKey, u16 u16X, u16 u16Y, u32 u32Address)
    : m_u16CellKey(u16CellKey), m_u16X(u16X), m_u16Y(u16Y)
{
    for (u32 i = 0; i < 4; ++i) {
        m_au8Octets[i] = static_cast<u8>(u32Address >> (24 - 8 * i));
        m_au8Saved[i] = m_au8Octets[i];
    }
    DrawAddress();
}

void CItemMenuIP::GetAddress(u32 *pu32Address) const
{
    if (pu32Address != nullptr) {
        *pu32Address = (static_cast<u32>(m_au8Octets[0]) << 24) | (static_cast<u32>(m_au8Octets[1]) << 16) |
                       (static_cast<u32>(m_au8Octets[2]) << 8) | m_au8Octets[3];
    }
}

void CItemMenuIP::DrawAddress()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    auto *pszText = static_cast<char *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, 16, __FILE__, __LINE__));
    if (pszText == nullptr) {
        return;
    }
    (void)snprintf(pszText, 16, "%3d.%3d.%3d.%3d", m_au8Octets[0], m_au8Octets[1], m_au8Octets[2], m_au8Octets[3]);
    const u16 u16W = static_cast<u16>(strlen(pszText) * CellWidth(m_u16CellKey));
    const u16 u16H = static_cast<u16>(FontHeight(m_u16CellKey) + pDisplay->GetLineGap());
    DrawIn({m_u16X, m_u16Y, u16W, u16H},
           Style(LUI_ALIGN_RIGHT, 0, Metrics(pDisplay, pDisplay->GetLineGap()).u16FontKey), pszText);
    LUI_MemFree(pszText);
}

void CItemMenuIP::DrawOctet(u8 u8Index, u8 u8Inverted)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || u8Index > 3) {
        return;
    }
    auto *pszText = static_cast<char *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, 16, __FILE__, __LINE__));
    if (pszText == nullptr) {
        return;
    }
    (void)snprintf(pszText, 16, "%3d", m_au8Octets[u8Index]);
    const u8 u8Cell = CellWidth(m_u16CellKey);
    DrawIn({static_cast<u16>(m_u16X + 4 * u8Index * u8Cell), m_u16Y, static_cast<u16>(3 * u8Cell),
            static_cast<u16>(FontHeight(m_u16CellKey) + pDisplay->GetLineGap())},
           Style(LUI_ALIGN_RIGHT, u8Inverted, Metrics(pDisplay, pDisplay->GetLineGap()).u16FontKey), pszText);
    LUI_MemFree(pszText);
}

void CItemMenuIP::HandBack(u8 u8Key)
{
    m_u8State = 0;
    if (m_pParent != nullptr) {
        const LuiKeyEvent stKey = {u8Key, 1};
        HandKeyTo(m_pParent, &stKey);
    }
}

u16 CItemMenuIP::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (m_u8State == 0) {
        if (u8Event == LUI_EVT_ENTER) {
            m_u8State = 1;
            DrawOctet(0, 1);
        }
        return 0;
    }
    if (u8Event != LUI_EVT_KEY || pParam == nullptr || m_u8State > 4) {
        return 0;
    }
    const auto *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    const u8 u8Index = static_cast<u8>(m_u8State - 1);
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
    case LUI_KEY_DOWN: {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        const u16 u16Steps = (pFrame != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
        for (u16 i = 0; i < u16Steps; ++i) {
            m_au8Octets[u8Index] = static_cast<u8>(m_au8Octets[u8Index] + ((pstKey->u8Key == LUI_KEY_UP) ? 1 : -1));
        }
        DrawOctet(u8Index, 1);
        break;
    }
    case LUI_KEY_ENTER:
        DrawAddress();
        if (m_u8State < 4) {
            ++m_u8State;
            DrawOctet(static_cast<u8>(m_u8State - 1), 1);
        } else {
            memcpy(m_au8Saved, m_au8Octets, sizeof(m_au8Saved));
            HandBack(LUI_KEY_ENTER);
        }
        break;
    case LUI_KEY_ESC:
        m_au8Octets[u8Index] = m_au8Saved[u8Index];
        DrawAddress();
        if (m_u8State == 1) {
            HandBack(LUI_KEY_ESC);
        } else {
            --m_u8State;
            DrawOctet(static_cast<u8>(m_u8State - 1), 1);
        }
        break;
    default:
        break;
    }
    return 0;
}

/* ---- text ---- */

CItemMenuString::CItemMenuString(char *pszTarget, u16 u16MaxLen, const LuiRect *pstRect, u8 u8Align, u8 u8SetIndex)
    : m_u16MaxLen(u16MaxLen), m_u8SetIndex((u8SetIndex > LUI_STRING_SET_HEX) ? LUI_STRING_SET_NAME : u8SetIndex),
      m_u8Align(u8Align), m_pszTarget(pszTarget)
{
    switch (m_u8SetIndex) {
    case LUI_STRING_SET_MAIL:
        (void)snprintf(m_szSet, sizeof(m_szSet), "%s@#*-._ ", kAlnum);
        break;
    case LUI_STRING_SET_DIGITS:
        (void)snprintf(m_szSet, sizeof(m_szSet), "%s ", kDigits);
        break;
    case LUI_STRING_SET_HEX:
        (void)snprintf(m_szSet, sizeof(m_szSet), "%sABCDEF ", kDigits);
        break;
    default:
        (void)snprintf(m_szSet, sizeof(m_szSet), "%s_ ", kAlnum);
        break;
    }
    m_u16SetLen = static_cast<u16>(strlen(m_szSet));
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || pstRect == nullptr || pszTarget == nullptr) {
        return;
    }
    m_u16CellWidth = CellWidth(Metrics(pDisplay, pDisplay->GetLineGap()).u16CellKey);
    if (m_u16CellWidth == 0) {
        return;
    }
    m_u16Visible = static_cast<u16>(pstRect->w / m_u16CellWidth);
    const u16 u16BoxW = static_cast<u16>(m_u16Visible * m_u16CellWidth);
    m_stBox = {static_cast<u16>(pstRect->x + pstRect->w - u16BoxW), pstRect->y, u16BoxW, pstRect->h};
    m_pszWork = static_cast<char *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, m_u16MaxLen + 1u, __FILE__, __LINE__));
    if (m_pszWork == nullptr) {
        return;
    }
    memset(m_pszWork, 0, m_u16MaxLen + 1u);
    memcpy(m_pszWork, m_pszTarget, m_u16MaxLen);
    DrawText(0, m_u8Align);
}

CItemMenuString::~CItemMenuString() { LUI_MemFree(m_pszWork); }

u16 CItemMenuString::TextLength() const { return static_cast<u16>(strnlen(m_pszWork, m_u16MaxLen)); }

void CItemMenuString::Reset()
{
    m_u32Ticks = 0;
    m_u16Cursor = 0;
    m_u16Column = 0;
    m_u8State = 0;
}

void CItemMenuString::DrawText(u16 u16From, u8 u8Align)
{
    if (m_stBox.w == 0) {
        return;
    }
    DrawIn(m_stBox, Style(u8Align, 0, 0), m_pszWork + ((u16From <= TextLength()) ? u16From : TextLength()));
}

void CItemMenuString::DrawChar(u16 u16Column, char cChar, u8 u8Inverted)
{
    const char szText[2] = {cChar, '\0'};
    DrawIn({static_cast<u16>(m_stBox.x + u16Column * m_u16CellWidth), m_stBox.y, m_u16CellWidth, m_stBox.h},
           Style(LUI_ALIGN_CENTRE, u8Inverted, 0), szText);
}

void CItemMenuString::HandBack(const LuiKeyEvent *pstKey)
{
    Reset();
    HandKeyTo(m_pParent, pstKey);
}

void CItemMenuString::OnKeyEditing(const LuiKeyEvent *pstKey)
{
    char &cAt = m_pszWork[m_u16Cursor];
    switch (pstKey->u8Key) {
    case LUI_KEY_UP:
    case LUI_KEY_DOWN: {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        const u16 u16Steps = (pFrame != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
        s32 s32Index = IndexIn(m_szSet, m_u16SetLen, cAt);
        if (s32Index < 0) {
            s32Index = 0;
        }
        for (u16 i = 0; i < u16Steps; ++i) {
            if (pstKey->u8Key == LUI_KEY_UP) {
                /* the set's last character, the blank, is reached only downwards */
                s32Index = (s32Index + 1 >= m_u16SetLen - 1) ? 0 : s32Index + 1;
            } else {
                s32Index = (s32Index - 1 < 0) ? m_u16SetLen - 1 : s32Index - 1;
            }
        }
        cAt = m_szSet[s32Index];
        DrawChar(m_u16Column, cAt, 1);
        break;
    }
    case LUI_KEY_ENTER:
        if (cAt == ' ') {
            cAt = '\0';
            memset(m_pszTarget, 0, m_u16MaxLen);
            memcpy(m_pszTarget, m_pszWork, TextLength());
            DrawText(0, LUI_ALIGN_RIGHT);
            HandBack(pstKey);
        } else if (m_u16Cursor + 1u >= m_u16MaxLen) {
            memcpy(m_pszTarget, m_pszWork, m_u16MaxLen);
            HandBack(pstKey);
        } else {
            ++m_u16Cursor;
            if (m_pszWork[m_u16Cursor] == '\0') {
                m_pszWork[m_u16Cursor] = ' ';
                m_pszWork[m_u16Cursor + 1] = '\0';
            }
            if (m_u16Column + 1u < m_u16Visible) {
                DrawChar(m_u16Column, m_pszWork[m_u16Cursor - 1], 0);
                ++m_u16Column;
            } else {
                const s32 s32From = static_cast<s32>(m_u16Cursor) - m_u16Visible + 1;
                DrawText(static_cast<u16>((s32From > 0) ? s32From : 0), LUI_ALIGN_RIGHT);
            }
            DrawChar(m_u16Column, m_pszWork[m_u16Cursor], 1);
        }
        break;
    case LUI_KEY_ESC:
        if (m_u16Cursor > 0) {
            --m_u16Cursor;
            if (m_u16Column > 0) {
                DrawChar(m_u16Column, m_pszWork[m_u16Cursor + 1], 0);
                --m_u16Column;
            } else {
                DrawText(m_u16Cursor, LUI_ALIGN_RIGHT);
            }
            DrawChar(m_u16Column, m_pszWork[m_u16Cursor], 1);
        } else {
            memset(m_pszWork, 0, m_u16MaxLen + 1u);
            memcpy(m_pszWork, m_pszTarget, m_u16MaxLen);
            DrawText(0, LUI_ALIGN_RIGHT);
            HandBack(pstKey);
        }
        break;
    default:
        break;
    }
}

u16 CItemMenuString::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (m_pszWork == nullptr || m_u16Visible == 0 || m_u16MaxLen == 0) {
        return 0;
    }
    if (u8Event == LUI_EVT_LEAVE) {
        Reset();
    }
    const auto *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    switch (m_u8State) {
    case 0:
        if (u8Event != LUI_EVT_ENTER) {
            break;
        }
        if (TextLength() > m_u16Visible) {
            m_u8State = 1;
            break;
        }
        m_u16Column = static_cast<u16>(m_u16Visible - TextLength());
        if (TextLength() == 0) {
            m_pszWork[0] = ' ';
            m_pszWork[1] = '\0';
            m_u16Column = static_cast<u16>(m_u16Visible - 1);
        }
        DrawChar(m_u16Column, m_pszWork[m_u16Cursor], 1);
        m_u8State = 2;
        break;
    case 1:
        if (u8Event == LUI_EVT_TICK) {
            ++m_u32Ticks;
            if (m_u16Cursor == 0 && m_u32Ticks >= 2 && m_u32Ticks <= 6) {
                DrawText(0, LUI_ALIGN_LEFT);
            } else if (m_u32Ticks % 2 == 0) {
                DrawText(m_u16Cursor, LUI_ALIGN_LEFT);
                if (m_u16Cursor + m_u16Visible >= TextLength()) {
                    m_u16Cursor = 0;
                    m_u32Ticks = 0;
                } else {
                    ++m_u16Cursor;
                }
            }
        } else if (u8Event == LUI_EVT_KEY && pstKey != nullptr && pstKey->u8Key == LUI_KEY_ENTER) {
            m_u16Cursor = 0;
            m_u16Column = 0;
            DrawText(0, LUI_ALIGN_CENTRE);
            DrawChar(0, m_pszWork[0], 1);
            m_u8State = 2;
        } else if (u8Event == LUI_EVT_KEY && pstKey != nullptr && pstKey->u8Key == LUI_KEY_ESC) {
            HandBack(pstKey);
        }
        break;
    default:
        if (u8Event == LUI_EVT_KEY && pstKey != nullptr) {
            OnKeyEditing(pstKey);
        }
        break;
    }
    return 0;
}
