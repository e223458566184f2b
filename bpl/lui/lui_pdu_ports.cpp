/* The four-line serial-port menus. */
#include "lui_pdu_ports.h"

#include <new>

#include "lui_display.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_public.h"
#include "lui_types.h"

namespace {

/* Title, the label, the value: two rows under the title. */
constexpr u8 kRows = 2;

}  // namespace

/* ---- a port's mode editor ---- */

CIvraMenuBase *CPduBarMenuProtSet::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

// The three drawing overrides here send the inherited editor's output to the four-line helpers;
// the editor's logic stays in the base class.
void CPduBarMenuProtSet::DrawTitleText(const char *pszText) { PDU_LUI_DrawTitleText(pszText); }

void CPduBarMenuProtSet::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    // Row 1 of the two under the title, centred.
    PDU_LUI_DrawRowText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, kRows);
}

void CPduBarMenuProtSet::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    PDU_LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

// The sender's result is dropped, so a log record that can't be sent doesn't hold up the mode
// change.
void CPduBarMenuProtSet::SendOperLogText(const char *pszText) const
{
    (void)PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}

/* ---- the port list ---- */

CIvraMenuBase *CPduBarMenuPort::NewMenu(const void *pParam)
{
    // One byte is read from the parameter, so a caller may pass any structure that begins with the
    // level.
    const u8 u8Level = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1;
    // Null when memory runs out; the caller has to check.
    return new (std::nothrow) CPduBarMenuPort(u8Level);
}

// One shared gate object, not a new one per menu, so no menu may delete it.
CIvraMenuBase *CPduBarMenuPort::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

CBarMenuProtSet *CPduBarMenuPort::NewPortMenu(u16 u16PortId, u16 u16Mode, u16 u16Protocol)
{
    // Made as the four-line editor but returned as the base type the inherited list works with.
    return new (std::nothrow) CPduBarMenuProtSet(u16PortId, u16Mode, u16Protocol);
}

void CPduBarMenuPort::DrawMenuTitle() { PDU_LUI_DrawMenuTitle(this); }

void CPduBarMenuPort::DrawNoData(const char *pszText) { PDU_LUI_DrawRowText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE, kRows); }

/* ---- a protocol's link parameters ---- */

CPduBarMenuPortocolSet::CPduBarMenuPortocolSet(const PortocolSetParam *pstParam) : CBarMenuPortocolSet(pstParam)
{
    // The base constructor has already run, so its strategy can be asked for here; there may be
    // none.
    if (GetStrategy() != nullptr) {
        GetStrategy()->SetOperLogSender(PDU_LUI_SendOperLogText);
    }
}

CIvraMenuBase *CPduBarMenuPortocolSet::NewMenu(const void *pParam)
{
    return new (std::nothrow) CPduBarMenuPortocolSet(static_cast<const PortocolSetParam *>(pParam));
}

CIvraMenuBase *CPduBarMenuPortocolSet::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuPortocolSet::DrawMenuTitle() { PDU_LUI_DrawMenuTitle(this); }

void CPduBarMenuPortocolSet::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    PDU_LUI_DrawRowText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE, kRows);
}

// Row 2 of 2, directly under the label that DrawLabel puts in row 1.
u16 CPduBarMenuPortocolSet::ValueY() const { return PDU_LUI_RowY(kRows, kRows); }
