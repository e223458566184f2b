/*
 * The performance list under "Running Information": a fixed list of recorded
 * signals, shown by their names; Up and Down wrap, Enter opens the
 * performance-data browser of the signal under the cursor (a new one each
 * time, the last one deleted), Escape returns to the parent.
 */
#ifndef LUI_MENU_PERFMG_H
#define LUI_MENU_PERFMG_H

#include "lui_menu_base.h"
#include "lui_menu_pages.h"

/* A row's list of recorded signals; the menu never changes it. */
typedef struct {
    u16 u16Count;
    const LuiPerfSignal *pstEntries;
} LuiPerfSignalList;

class CMainMenuPerfmg : public CIvraBaseMenuNormal {
public:
    explicit CMainMenuPerfmg(const LuiPerfSignalList *pstList) : CIvraBaseMenuNormal(1, LUI_ALIGN_CENTRE, 0), m_pstList(pstList) {}
    ~CMainMenuPerfmg() override;
    /* The factory of a row: the parameter is the row's LuiPerfSignalList (null: an empty list). */
    static CIvraMenuBase *Create(const void *pParam);

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReturn() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    const char *GetItemText(u16 u16Index) override;

    /* The browser open now (or left from the last Enter); null when none. */
    CIvraMenuBase *GetBrowser() const { return m_pBrowser; }

private:
    u16 Count() const;
    void DeleteBrowser();

    const LuiPerfSignalList *m_pstList;
    CIvraMenuBase *m_pBrowser = nullptr;
};

#endif
