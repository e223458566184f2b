/* The pages of one chosen entry. */
#include "lui_menu_pages.h"

#include <new>

#include "ivra_cfg.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_public.h"

namespace {

/* Any equipment of the type: no product name hook applies. */
constexpr u16 kAnyEquip = 0xFFFFu;

}  // namespace

u16 CLuiNamePage::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return 0;
    }
    if (m_u8State == 0) {
        if (u8Event == LUI_EVT_ENTER) {
            m_u8State = 1;
            LUI_ClearAndDrawTitlePath(m_pParent);
            const char *pszName = GetName(pFrame->GetLanguage());
            if (pszName != nullptr) {
                LUI_DrawLineText(pszName, 0, 0, 1, LUI_ALIGN_CENTRE);
            }
        }
        return 0;
    }
    if (u8Event == LUI_EVT_LEAVE) {
        m_u8State = 0;
    } else if (u8Event == LUI_EVT_KEY && pParam != nullptr &&
               static_cast<const LuiKeyEvent *>(pParam)->u8Key == LUI_KEY_ESC) {
        m_u8State = 0;
        CIvraMenuBase *pParent = m_pParent;
        if (pParent != nullptr) {
            pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
        }
    }
    return 0;
}

const char *CBarMenuPerfmg::GetName(u8 u8Language) const
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetSigShortName(m_stEntry.u16EquipTypeId, m_stEntry.u16EquipId,
                                                     m_stEntry.u16SigId, u8Language)
                             : nullptr;
}

CIvraMenuBase *CBarMenuAlarmCfg::Create(const void *pRecord)
{
    if (pRecord == nullptr) {
        return nullptr;
    }
    const auto *pstRecord = static_cast<const LuiAlarmCfgRecord *>(pRecord);
    return new (std::nothrow) CBarMenuAlarmCfg(pstRecord->u16EquipTypeId, pstRecord->u16AlarmId);
}

const char *CBarMenuAlarmCfg::GetName(u8 u8Language) const
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetAlarmShortName(m_u16EquipTypeId, kAnyEquip, m_u16AlarmId, u8Language)
                             : nullptr;
}
