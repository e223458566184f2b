/*
 * The password gate of the LCD: one menu for the process that every gated
 * menu enters as its child. It asks for the six characters of the password,
 * logs the user "admin" in at the user manager and, when the password is
 * taken, raises the frame's user level to 1 and returns to the gated menu,
 * which then shows itself. Escape at the first character goes back to the
 * gated menu, which finds the level still too low and returns to its parent.
 */
#ifndef LUI_MENU_PASSWORD_H
#define LUI_MENU_PASSWORD_H

#include "lui_menu_base.h"

#define LUI_PASSWORD_LEN 6u
/* Ticks the login answer may take. */
#define LUI_LOGIN_REPLY_TICKS 25

class CMenuVerifyPassword : public CIvraMenuBase {
public:
    /* The one password menu; null when it cannot be had. */
    static CMenuVerifyPassword *GetInstance();
    ~CMenuVerifyPassword() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    const char *GetPassword() const { return m_szPassword; }
    CIvraMenuBase *GetItem() const { return m_pFocusChild; }
    /* Tests: as constructed, the item deleted. */
    void ResetForTest();

protected:
    CMenuVerifyPassword() = default;
    /* The line gap the prompt's layout is taken at; the display's current one. */
    virtual u8 LayoutLineGap() const;
    /* Logs a login the user manager refused. */
    virtual void LogRefused(u16 u16Result) const;

private:
    void Enter();
    void OnEditing(u8 u8Event, void *pParam);
    void OnWaiting(u8 u8Event, void *pParam);
    /* A new attempt under a title: digits cleared, the item entered again. */
    void Retry(u32 u32TitleText);
    void DeleteItem();
    void EnterParent();

    char m_szPassword[LUI_PASSWORD_LEN + 1] = {};
};

#endif
