/* The background menu's key chords. */
#include "lui_pdu_back.h"

#include <new>

#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_system.h"
#include "lui_frame.h"
#include "lui_public.h"

namespace {

void RestartUnit() { IVRA_RebootWithLog(IVRA_MODULE_LUI, "admin", 1); }

void (*g_pfnRestart)(void) = RestartUnit;

}  // namespace

CIvraMenuBase *CPduBarMenuBack::Create(const void *) { return new (std::nothrow) CPduBarMenuBack; }

void CPduBarMenuBack::SetRestartHook(void (*pfnRestart)(void)) { g_pfnRestart = (pfnRestart != nullptr) ? pfnRestart : RestartUnit; }

u16 CPduBarMenuBack::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_KEY && pParam != nullptr) {
        OnKey(static_cast<const LuiKeyEvent *>(pParam));
    }
    return 0;
}

void CPduBarMenuBack::OnKey(const LuiKeyEvent *pstKey)
{
    const u8 u8Key = pstKey->u8Key;
    if (u8Key != LUI_CHORD_RESTART && u8Key != LUI_CHORD_CONTRAST_UP && u8Key != LUI_CHORD_CONTRAST_DOWN) {
        m_u8Chord = 0;
        m_u32Count = 0;
        return;
    }
    if (u8Key != m_u8Chord) {
        m_u8Chord = u8Key;
        m_u32Count = 0;
    }
    ++m_u32Count;
    if (u8Key == LUI_CHORD_RESTART) {
        /* one attempt per 50 events held: a restart that did not happen can be asked for again */
        if (m_u32Count >= LUI_RESTART_EVENTS) {
            m_u32Count = 0;
            LUI_LOG(IVRA_LOG_ERR, "restart by the key chord");
            g_pfnRestart();
        }
        return;
    }
    if (m_u32Count >= LUI_CONTRAST_EVENTS) {
        m_u32Count = 0;
        StepContrast(u8Key == LUI_CHORD_CONTRAST_UP);
    }
}

void CPduBarMenuBack::StepContrast(bool bUp)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    u8 u8Contrast = pFrame->GetStoredContrast();
    if (bUp && u8Contrast < LUI_CONTRAST_MAX) {
        ++u8Contrast;
    } else if (!bUp && u8Contrast > 0) {
        --u8Contrast;
    } else {
        return;
    }
    u32 u32Arg = u8Contrast;
    if (DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg) == 0) {
        (void)pFrame->SaveContrast(u8Contrast);
    }
}
