/*
 * The plain list node: the menu of every tree row whose own class is not
 * part of the unit yet. It shows its title path and its children's titles
 * (an untitled child by its row number), enter opens the child under the
 * cursor and escape returns to the parent, so the whole tree can be walked.
 */
#ifndef LUI_MENU_PLAIN_H
#define LUI_MENU_PLAIN_H

#include "lui_menu_base.h"

class CLuiMenuPlainList : public CIvraBaseMenuNormal {
public:
    CLuiMenuPlainList() : CIvraBaseMenuNormal(2, LUI_ALIGN_LEFT, 2) {}
    /* The factory of a row: the row's parameter is not needed. */
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override { return nullptr; }
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    const char *GetItemTitle(CIvraMenuBase *pChild) override;

private:
    char m_szNumber[8] = {};
};

/* The factory of a conditional row (parameter LuiConditionalItem): the
 * record's factory's node, of node kind 2. */
CIvraMenuBase *LUI_CreateConditionalNode(const void *pParam);

#endif
