/* The four-line battery-test records view. */
#include "lui_pdu_batt_test.h"

#include <cstdio>
#include <new>

#include "lui_display.h"
#include "lui_frame.h"
#include "lui_pdu_helpers.h"
#include "lui_public.h"
#include "lui_types.h"
#include "qta.h"

namespace {

constexpr u32 kTextNoRecord = 65;
/* the highest stop reason with a text */
constexpr u8 kLastStopReason = 7;
constexpr u8 kListRows = 3;
constexpr u8 kDetailRows = 2;

const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : " ";
}

u32 Rd32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

}  // namespace

CIvraMenuBase *CPduBarMenuBattTest::Create(const void *) { return new (std::nothrow) CPduBarMenuBattTest; }

void CPduBarMenuBattTest::FormatItem(u16 u16Item, char *pszBuf, u16 u16Size) const
{
    const u8 *pu8 = FindRecord(m_u16Cursor);
    if (u16Item == 3 && pu8 != nullptr && pszBuf != nullptr && u16Size != 0 && pu8[4] > kLastStopReason) {
        (void)snprintf(pszBuf, u16Size, "%d", pu8[4]);
        return;
    }
    CBarMenuBattTest::FormatItem(u16Item, pszBuf, u16Size);
}

void CPduBarMenuBattTest::DrawList()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr) {
        return;
    }
    if (!HasRecords()) {
        (void)pDisplay->ClearScreen();
        PDU_LUI_DrawRowText(Text(kTextNoRecord), 0, 0, 1, LUI_ALIGN_CENTRE, kDetailRows);
        return;
    }
    PDU_LUI_DrawMenuTitle(this);
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    if (m_u16Count >= stM.u16Lines) {
        LUI_DrawPageScrollBar(0, m_u16Top, m_u16Count);
    }
    const u16 u16Last = LastShown();
    u8 u8Row = 1;
    for (u32 i = m_u16Top; i <= u16Last && u8Row <= kListRows; ++i, ++u8Row) {
        const u8 *pu8 = FindRecord(static_cast<u16>(i));
        if (pu8 == nullptr) {
            break;
        }
        SysTime stTime = {};
        QTA_SystimeSec2Time(Rd32(pu8 + 8), &stTime);
        char szText[32] = {};
        (void)snprintf(szText, sizeof(szText), "%2d.%d-%02d-%02d", static_cast<int>(i + 1), stTime.u16Year,
                       stTime.u8Month, stTime.u8Day);
        PDU_LUI_DrawRowText(szText, (i == m_u16Cursor) ? 1 : 0, 1, u8Row, LUI_ALIGN_CENTRE, kListRows);
    }
}

/* From the last record to the first on the first page, from the first to the last on the last page. */
void CPduBarMenuBattTest::MoveCursor(bool bDown)
{
    if (bDown) {
        if (m_u16Cursor + 1u >= m_u16Count) {
            m_u16Cursor = 0;
            m_u16Top = 0;
        } else {
            if (m_u16Cursor == LastShown()) {
                ++m_u16Top;
            }
            ++m_u16Cursor;
        }
    } else if (m_u16Cursor == 0) {
        m_u16Cursor = static_cast<u16>(m_u16Count - 1u);
        m_u16Top = (m_u16Count >= kListRows) ? static_cast<u16>(m_u16Count - kListRows) : 0u;
    } else {
        if (m_u16Cursor == m_u16Top) {
            --m_u16Top;
        }
        --m_u16Cursor;
    }
}
