/* The four-line date and time menus. */
#include "lui_pdu_datetime.h"

#include <new>

#include "ivra_cfg.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_public.h"
#include "lui_types.h"

namespace {

/* Title, the item's title, its value: two rows under the title. */
constexpr u8 kRows = 2;

}  // namespace

CIvraMenuBase *PDU_LUI_NewDateTimeMenu(const void *pParam)
{
    const auto *pstParam = static_cast<const DateTimeMenuParam *>(pParam);
    // A null parameter is not taken as mode 0: it falls through to the time manager's page, whose
    // constructor then receives the null.
    if (pstParam != nullptr && pstParam->u8Mode == 0) {
        return new (std::nothrow) CPduBarMenuDateTimeRtc;
    }
    return new (std::nothrow) CPduBarMenuDateTimeMsg(pstParam);
}

CIvraMenuBase *CPduBarMenuDateTimeMsg::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

// Drawing the title clears the whole screen, so it has to run before the item's title and value.
void CPduBarMenuDateTimeMsg::DrawTitle() { PDU_LUI_DrawMenuTitle(this); }

void CPduBarMenuDateTimeMsg::DrawItemTitle(const char *pszText, u8 u8ScrollBar)
{
    PDU_LUI_DrawRowText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, kRows);
}

// Row 2 of the same two-row layout that DrawItemTitle uses for row 1, so both must keep kRows. On
// a screen 64 high with lines of 16 the title lands at y 24 and the value at 48.
u16 CPduBarMenuDateTimeMsg::ValueLineY() const { return PDU_LUI_RowY(2, kRows); }

const char *CPduBarMenuDateTimeMsg::ZoneName(u16 u16ZoneId, u8 u8Language) const
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetTimeZoneShortName(u16ZoneId, u8Language) : nullptr;
}

void CPduBarMenuDateTimeMsg::SendOperLogText(const char *pszText)
{
    (void)PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}

void CPduBarMenuDateTimeRtc::DrawTitle() { PDU_LUI_DrawMenuTitle(this); }

void CPduBarMenuDateTimeRtc::DrawItemTitle(const char *pszText)
{
    // Without a scroll bar the helper also blanks the bar's column below the title.
    PDU_LUI_DrawRowText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE, kRows);
}

u16 CPduBarMenuDateTimeRtc::ValueLineY() const { return PDU_LUI_RowY(2, kRows); }

void CPduBarMenuDateTimeRtc::SendOperLogText(const char *pszText)
{
    (void)PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}
