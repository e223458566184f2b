/*
 * The four-line LCD menu set: the classes the four-line menu-tree table makes
 * when the unit's LCD shows four text lines (the start-up runs it with line
 * spacing 0). The root passes on to the language wizard, which settles on the
 * home screen; lists of the tree's children, lists rebuilt every 2 s from the
 * equipment present (one numbered value or settings menu per instance, a
 * rectifier's locate signal lit while its menu is open), the alarm lists, the
 * equipment-type list, the value and settings screens, the version screen and
 * the one password gate of the set. Where a four-line class behaves as the
 * generic one of the three-line set it takes that class's body and gives it
 * the four-line password gate and per-instance menus. Runs only in "LUI_TASK".
 */
#ifndef LUI_PDU_MENUS_H
#define LUI_PDU_MENUS_H

#include "lui_menu_alarm.h"
#include "lui_menu_alarm_cfg.h"
#include "lui_menu_base.h"
#include "lui_menu_dynamic.h"
#include "lui_menu_normal.h"
#include "lui_menu_password.h"
#include "lui_menu_running.h"
#include "lui_menu_sample.h"
#include "lui_menu_setsig.h"
#include "lui_menu_version.h"
#include "msg_manager.h"

/* Node kinds of the four-line tree. */
#define PDU_NODE_ORDINARY    0u
#define PDU_NODE_TEMPLATE    1u
#define PDU_NODE_CONDITIONAL 2u

/* The row parameter of a per-equipment template: menu kind, locate signal, the instance menu's list. */
typedef LuiTemplateItem LuiEquipTypeMenuParam;
/* The language wizard's row parameter: languages, time-out in seconds (0: 60, -1: none). */
typedef LuiLanguageWizardParam LanguageWizardParam;

/* ---- the password gate ---- */
class CPduMenuVerifyPassword : public CMenuVerifyPassword {
public:
    static CPduMenuVerifyPassword *GetInstance();

protected:
    CPduMenuVerifyPassword() = default;
    u8 LayoutLineGap() const override { return 4; }
    void LogRefused(u16 u16Result) const override;
};

/* ---- the root, and the invisible head of a rebuilt list ---- */
class CPduMenuBlank : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
};

/* ---- the home screen ---- */
#define PDU_ICON_WIDTH  32u
#define PDU_ICON_HEIGHT 12u

class CPduMenuRunning : public CIvraBaseMenuSample {
public:
    explicit CPduMenuRunning(const LuiSigList *pstList) : m_pstList(pstList) {}
    ~CPduMenuRunning() override;
    static CIvraMenuBase *Create(const void *pParam);

    void SendQuery() override;
    void OnLeave() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    void OnReplyTimeout() override;
    void OnReply(void *pMsg) override;
    void OnRefresh() override;
    void OnEscape() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnTick() override;

    /* What the screen holds, for the tests. */
    u16 GetPosition() const { return m_u16Position; }
    u16 GetAlarmCount() const { return m_u16AlarmCount; }
    u16 GetVisibleCount() const;
    static u8 ShowsTime();
    static u8 IconShown();

private:
    u16 ListCount() const;
    void SendAlarmCount();
    void SendValues();
    void FreeShared();
    void DrawTitleRow();
    void DrawSignal();

    u16 m_u16Position = 0;
    u16 m_u16AlarmCount = 0;
    const LuiSigList *m_pstList;
};

/* ---- lists ---- */
class CPduMenuNormal : public CMenuNormal {
public:
    explicit CPduMenuNormal(u8 u8AccessLevel) : CMenuNormal(u8AccessLevel) {}
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
};

class CPduMenuByEquipType : public CMenuByEquipType {
public:
    static CIvraMenuBase *Create(const void *pParam);
};

class CPduMenuDynamicNormal : public CMenuDynamicNormal {
public:
    explicit CPduMenuDynamicNormal(u8 u8AccessLevel) : CMenuDynamicNormal(u8AccessLevel) {}
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    /* An instance: its row title and its ordinal without a space ("%s%d"), the title alone for 0. */
    const char *GetItemTitle(CIvraMenuBase *pChild) override;

private:
    char m_szItemTitle[48] = {};
};

/* ---- alarm lists and the equipment-type list ---- */
#define PDU_ACTIVE_ALARM_REFRESH_TICKS 5

/* The four-line alarm lists title an alarm's equipment "%s %d" (type, display number), no name hook. */
class CPduMenuActiveAlarm : public CMenuActiveAlarm {
public:
    static CIvraMenuBase *Create(const void *pParam);
    /* As the generic list, asked again every second. */
    void Start() override;

protected:
    bool NamesByHook() const override { return false; }
    bool BlankBeforeNumber() const override { return true; }
};

class CPduMenuHistoryAlarm : public CMenuHistoryAlarm {
public:
    static CIvraMenuBase *Create(const void *pParam);

protected:
    bool NamesByHook() const override { return false; }
    bool BlankBeforeNumber() const override { return true; }
};

class CPduMenuNormalEquipTypeList : public CMenuNormalEquipTypeList {
public:
    explicit CPduMenuNormalEquipTypeList(const LuiAlarmCfgListItem *pstItem) : CMenuNormalEquipTypeList(pstItem) {}
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    /* As the generic list; an answer of more than 80 types is logged and the list kept. */
    void OnReply(void *pMsg) override;
};

/* ---- value and settings screens ---- */
class CPduBarMenuSample : public CBarMenuSample {
public:
    explicit CPduBarMenuSample(const LuiSigList *pstList) : CBarMenuSample(pstList) {}
    static CIvraMenuBase *Create(const void *pParam);
    void SetOrdinal(u16 u16Ordinal) { SetNumber(u16Ordinal); }
    u16 GetOrdinal() const { return GetNumber(); }
};

class CPduBarMenuSetSig : public CBarMenuSetSig {
public:
    explicit CPduBarMenuSetSig(const LuiSigList *pstList) : CBarMenuSetSig(pstList) {}
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    void SetOrdinal(u16 u16Ordinal) { SetNumber(u16Ordinal); }
    u16 GetOrdinal() const { return GetNumber(); }

protected:
    /* The short form of the four-line set: {kind 0, type, equipment, signal, value}. */
    void SendOperLog(const LuiOperLogRecord &stRecord) override;
    void OnTimeNotConverted() override;
};

/* ---- version screen and language wizard ---- */
class CPduBarMenuVersion : public CBarMenuVersion {
public:
    explicit CPduBarMenuVersion(const char *pszText) : CBarMenuVersion(pszText) {}
    static CIvraMenuBase *Create(const void *pParam);
};

class CPduBarMenuLanguageWizard : public CIvraMenuBase {
public:
    explicit CPduBarMenuLanguageWizard(const LanguageWizardParam *pstParam);
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    s16 GetTicksLeft() const { return m_s16TicksLeft; }
    u8 GetCursor() const { return m_u8Cursor; }
    u8 GetTop() const { return m_u8Top; }

private:
    void Show();
    void DrawPage();
    void OnKey(const LuiKeyEvent *pstKey);
    void OnTick();
    void Leave();

    u16 m_u16Count;
    s16 m_s16TicksLeft;
    u8 m_u8Current = 0;
    u8 m_u8Cursor = 0;
    u8 m_u8Top = 0;
};

/* ---- the rows whose menu comes later: the title, Escape returns ---- */
class CPduMenuPlaceholder : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
};

/* The per-instance menus of the four-line templates, handed to the dynamic lists; 0 when all took. */
u16 PDU_LUI_SetEquipMenuFactories(void);

#endif
