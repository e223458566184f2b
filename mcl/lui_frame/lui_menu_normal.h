/*
 * The plain list menu and the language wizard of the three-line menu set.
 * CMenuNormal lists its children in the tree (the main menu, the parameter
 * groups), moves a cursor over them and enters the chosen one, behind the
 * password gate of its access level. CBarMenuLanguageWizard lists the nine
 * display languages, each in its own script, and sets and stores the LCD's
 * language; under the root it returns to the running screen by itself after
 * its time, until the first key.
 */
#ifndef LUI_MENU_NORMAL_H
#define LUI_MENU_NORMAL_H

#include "lui_menu_base.h"

class CMenuNormal : public CIvraBaseMenuNormal {
public:
    explicit CMenuNormal(u8 u8AccessLevel);
    /* The factory of a row: the parameter is one byte, the access level (null: 0). */
    static CIvraMenuBase *Create(const void *pParam);
    u16 NeedsPassword() override;
    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReturn() override;

private:
    void DrawScreen();
    u16 m_u16TitleCellKey = 0;
};

/* The parameter of a wizard row: the language count and the return time in seconds (-1: none). */
typedef struct {
    s16 s16Languages;
    s16 s16ReturnSeconds;
} LuiLanguageWizardParam;

/* Rows of the languages first to last below the title, each name (common text 6) in its own language
 * and font, the cursor's inverted, in the given width; the display's language is u8Shown after. */
void LUI_DrawLanguageRows(u16 u16First, u16 u16Last, u16 u16Cursor, u16 u16Width, u8 u8Shown);

class CBarMenuLanguageWizard : public CIvraMenuBase {
public:
    explicit CBarMenuLanguageWizard(const LuiLanguageWizardParam *pstParam);
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    s16 GetCountdown() const { return m_s16Countdown; }
    u8 GetSelected() const { return m_u8Selected; }
    u8 GetWindowTop() const { return m_u8WindowTop; }

private:
    void Show();
    void DrawList();
    void OnKey(const LuiKeyEvent *pstKey);
    void OnTick();
    void Leave();
    /* The previous sibling of the previous sibling: where the wizard returns to. */
    CIvraMenuBase *ReturnTarget() const;

    u16 m_u16Languages;
    s16 m_s16Countdown;
    u8 m_u8Stored = 0;
    u8 m_u8Selected = 0;
    u8 m_u8WindowTop = 0;
};

#endif
