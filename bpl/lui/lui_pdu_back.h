/*
 * The background menu of both menu trees (their last row): it never becomes
 * the current menu and gets every key, also while the backlight is off. Of
 * the keys it acts on three chords held for a number of consecutive key
 * events: enter and escape (12) for 50 restarts the unit through the reboot
 * service (once per 50 events held, so a restart that did not happen can be
 * asked for again); up and enter (5) and down and enter (6) for 10 step the
 * LCD contrast one step up to 10 or down to 0, applied with LCD command 2
 * and, when that worked, stored with the frame's SaveContrast. Any other key
 * value, the release among them, starts the count again.
 */
#ifndef LUI_PDU_BACK_H
#define LUI_PDU_BACK_H

#include "lui_menu_base.h"

#define LUI_CHORD_RESTART        (LUI_KEY_ENTER | LUI_KEY_ESC)
#define LUI_CHORD_CONTRAST_UP    (LUI_KEY_UP | LUI_KEY_ENTER)
#define LUI_CHORD_CONTRAST_DOWN  (LUI_KEY_DOWN | LUI_KEY_ENTER)
#define LUI_RESTART_EVENTS       50u
#define LUI_CONTRAST_EVENTS      10u
#define LUI_CONTRAST_MAX         10u

class CPduBarMenuBack : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    /* How the unit restarts; the reboot service by default (tests replace it). */
    static void SetRestartHook(void (*pfnRestart)(void));

private:
    void OnKey(const LuiKeyEvent *pstKey);
    void StepContrast(bool bUp);
    u8 m_u8Chord = 0;
    u32 m_u32Count = 0;
};

#endif
