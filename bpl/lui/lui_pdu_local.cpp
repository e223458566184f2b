/* The four-line contrast, restore, delete-history and change-password menus. */
#include "lui_pdu_local.h"

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "lui_frame.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_public.h"

namespace {

/* The label in row 1 of a layout of two rows under the title. */
constexpr u8 kRows = 2;

// The byte is read whatever type pParam points to, so the caller's parameter must begin with the
// level: the bytes 3, 0 give 3, a null pointer gives 1.
u8 LevelOf(const void *pParam) { return (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1u; }

template <class TMenu>
CIvraMenuBase *MakeGated(const void *pParam)
{
    // A failed allocation yields null here instead of an exception, hence the test before the
    // level is set; the null goes back to the caller.
    TMenu *p = new (std::nothrow) TMenu;
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

}  // namespace

template <class TPage>
CIvraMenuBase *CPduLocalPage<TPage>::CreatePasswordMenu()
{
    // This is one object shared with the other gated menus, not a new one per page, so a page does
    // not own it.
    return CPduMenuVerifyPassword::GetInstance();
}

template <class TPage>
void CPduLocalPage<TPage>::DrawLabel(const char *pszText)
{
    PDU_LUI_DrawRowText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE, kRows);
}

template <class TPage>
u16 CPduLocalPage<TPage>::SendOperLogText(const char *pszText)
{
    return PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}

// The member bodies stand here and not in the header, so each page type used as TPage needs its
// own instantiation; without one the linker finds no definitions for its overrides.
template class CPduLocalPage<CBarMenuContrast>;
template class CPduLocalPage<CBarMenuResumeCfg>;
template class CPduLocalPage<CBarMenuDelHistAlarm>;

CIvraMenuBase *CPduBarMenuContrast::Create(const void *) { return new (std::nothrow) CPduBarMenuContrast; }

CIvraMenuBase *CPduBarMenuResumeCfg::Create(const void *pParam) { return MakeGated<CPduBarMenuResumeCfg>(pParam); }

void CPduBarMenuResumeCfg::OnEquipRestoreRefused(u16 u16Result)
{
    LUI_Log(IVRA_MODULE_LUI, IVRA_LOG_ERR, "pdu_lui_bar_menu_resume_cfg", __LINE__, "0x%x", u16Result);
}

CIvraMenuBase *CPduBarMenuDelHistAlarm::Create(const void *pParam)
{
    return MakeGated<CPduBarMenuDelHistAlarm>(pParam);
}

CIvraMenuBase *CPduBarMenuChangePassword::Create(const void *) { return new (std::nothrow) CPduBarMenuChangePassword; }

void CPduBarMenuChangePassword::DrawPrompt(const char *pszText)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pszText != nullptr) {
        pFrame->DrawTitle(0, pszText, LUI_ALIGN_LEFT);
    }
}

u16 CPduBarMenuChangePassword::SendOperLogText(const char *pszText)
{
    return PDU_LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}
