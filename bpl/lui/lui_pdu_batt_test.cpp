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

u8 CPduBarMenuBattTest::ListRows() const { return kListRows; }

void CPduBarMenuBattTest::DrawListRow(const char *pszText, u8 u8Inverse, u8 u8Row)
{
    PDU_LUI_DrawRowText(pszText, u8Inverse, 1, u8Row, LUI_ALIGN_CENTRE, kListRows);
}

/* The message centred in the two rows of the details' layout. */
void CPduBarMenuBattTest::DrawNoRecords()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
        PDU_LUI_DrawRowText(Text(kTextNoRecord), 0, 0, 1, LUI_ALIGN_CENTRE, kDetailRows);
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
