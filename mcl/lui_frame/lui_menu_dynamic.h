/*
 * The site's own menus inside the fixed tree. CMenuDynamicNormal is the list
 * that, each time it is shown and every 2 s while it is browsed, asks the
 * equipment manager for the equipment present (269) and puts one value or
 * settings menu per instance in place of each per-equipment template child
 * (CMenuByEquipType), and lists a conditional child only while its signal
 * expression evaluates to 1 (266). A generated menu whose template names a
 * focus signal sets it to 1 on its equipment while it is open, 0 after.
 */
#ifndef LUI_MENU_DYNAMIC_H
#define LUI_MENU_DYNAMIC_H

#include "lui_menu_base.h"
#include "msg_manager.h"

/* Node kinds of a list's children. */
#define LUI_NODE_FIXED       0u
#define LUI_NODE_TEMPLATE    1u   /* a template, or a menu generated from one */
#define LUI_NODE_CONDITIONAL 2u

/* Menu kinds of a template. */
#define LUI_TEMPLATE_SAMPLE  1u   /* sampled-value menu */
#define LUI_TEMPLATE_SET     2u   /* set-parameter menu */

#define LUI_NO_FOCUS_SIGNAL  0xFFFFu
/* Instances of one equipment type a template turns into menus. */
#define LUI_DYNAMIC_MAX_INSTANCES 64u

/* The parameter of a template row. */
typedef struct {
    u16 u16MenuKind;          /* LUI_TEMPLATE_* */
    u16 u16FocusSigId;        /* LUI_NO_FOCUS_SIGNAL: none */
    const void *pMenuParam;   /* the created menu's parameter: its LuiSigList, whose first entry gives the type */
} LuiTemplateItem;

/* Creates the menu of one equipment from a template's menu parameter; null on failure. */
typedef CIvraMenuBase *(*LuiEquipMenuFactory)(const void *pMenuParam, u16 u16EquipId);
/* Gives a menu of one equipment the number shown after its title (0: none). */
typedef void (*LuiEquipMenuNumberer)(CIvraMenuBase *pMenu, u16 u16Number);

class CMenuByEquipType : public CIvraMenuBase {
public:
    CMenuByEquipType() { m_u8NodeKind = LUI_NODE_TEMPLATE; }
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    static CIvraMenuBase *Create(const void *pParam);
    /* The factory of a conditional row (LuiConditionalItem): the record's factory's menu, node kind 2. */
    static CIvraMenuBase *CreateConditional(const void *pRecord);
    /* The row parameter of a template node; null without. */
    static const LuiTemplateItem *GetTemplateItem(const CIvraMenuBase *pNode);
    /* The template's equipment type (0 without parameter or signal list) and menu kind (0 without). */
    static u16 GetTemplateType(const CIvraMenuBase *pNode);
    static u16 GetTemplateMenuKind(const CIvraMenuBase *pNode);
    /* The makers of the menus of kind 1 and 2, handed over by the start-up; 1 for another kind. */
    static u16 SetMenuFactory(u16 u16MenuKind, LuiEquipMenuFactory pfnFactory);
    static LuiEquipMenuFactory GetMenuFactory(u16 u16MenuKind);
    /* Who gives the menus of kind 1 and 2 their display number, handed over by the start-up; 1 for another kind. */
    static u16 SetMenuNumberer(u16 u16MenuKind, LuiEquipMenuNumberer pfnNumberer);
    static LuiEquipMenuNumberer GetMenuNumberer(u16 u16MenuKind);
};

/* One menu generated for an equipment. */
typedef struct {
    CIvraMenuBase *pMenu;
    u16 u16EquipId;
    u16 u16DisplayNumber;
} LuiGeneratedMenu;

class CMenuDynamicNormal : public CIvraBaseMenuNormal {
public:
    explicit CMenuDynamicNormal(u8 u8AccessLevel);
    ~CMenuDynamicNormal() override;
    /* The factory of a row: the parameter is one byte, the access level (null: 0). */
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReply(void *pMsg) override;
    void OnReplyTimeout() override;
    void OnReturn() override;
    const char *GetItemTitle(CIvraMenuBase *pChild) override;
    void OnItemCount(u16 u16Count) override;
    void OnMenuTimeout() override;
    void RestoreChildren() override { FreeAll(); }

    /* Tests: the generated menu of a child, null for another child. */
    const LuiGeneratedMenu *FindGenerated(const CIvraMenuBase *pChild) const;

private:
    struct Run {
        LuiGeneratedMenu *pstMenus;   /* LUI_DYNAMIC_MAX_INSTANCES, allocated on first use */
        u16 u16Count;
        u8 u8Shown;                   /* a conditional child: its condition evaluated to 1 */
    };
    void SendEquipQuery();
    void OnEquipInfo(const MsgHead *pstMsg);
    void OnConditions(const MsgHead *pstMsg);
    /* Rebuilds the template's run from the pairs; 1 when menus were removed from a longer run. */
    bool UpdateRun(u16 u16Child, const u16 *pu16Ids, const u16 *pu16Numbers, u16 u16Pairs);
    void DeleteRun(Run &stRun);
    /* The visible chain from the saved children: fixed ones, runs, conditional ones shown. */
    void Relink();
    void SetFocusSignal(CIvraMenuBase *pChild, u32 u32Value);
    void FreeAll();

    char m_szTitle[48] = {};
    CIvraMenuBase **m_ppTemplates = nullptr;
    Run *m_pstRuns = nullptr;
    const char **m_ppszConditions = nullptr;
    u16 m_u16TemplateCount = 0;
    u16 m_u16ConditionCount = 0;
};

#endif
