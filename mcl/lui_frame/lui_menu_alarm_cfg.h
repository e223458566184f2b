/*
 * The two lists that lead to an alarm's configuration: the equipment types
 * present on the site (258, refreshed every 2 s while shown) and, for the
 * chosen type, its alarms as the registry describes them, those whose
 * condition is false on the type's first equipment hidden (259, then 266).
 * Each creates its child itself: the type list the signal list, the signal
 * list the alarm's configuration menu.
 */
#ifndef LUI_MENU_ALARM_CFG_H
#define LUI_MENU_ALARM_CFG_H

#include "lui_menu_alarm_edit.h"
#include "lui_menu_base.h"
#include "msg_manager.h"

#define LUI_ALARM_CFG_MAX_TYPES 80u
/* The child kind that creates the child with the row's factory. */
#define LUI_ALARM_CFG_CHILD_LIST 4u

/* The row parameter of the type list. */
typedef struct {
    u8 u8AccessLevel;
    u8 u8TitleDepth;
    u8 u8ChildKind;                            /* LUI_ALARM_CFG_CHILD_LIST, else no child */
    const AlarmCfgMenuParam *pstTemplate;      /* handed to the signal list; its type and alarm are set there */
    LuiMenuFactory pfnChildFactory;            /* called with a LuiAlarmCfgListArg */
} LuiAlarmCfgListItem;

/* The construction record of a signal list. */
typedef struct {
    u8 u8AccessLevel;
    u8 u8TitleDepth;
    u16 u16EquipTypeId;
    u8 u8ChildKind;
    const AlarmCfgMenuParam *pstTemplate;
} LuiAlarmCfgListArg;

class CMenuNormalEquipTypeList : public CIvraBaseMenuNormal {
public:
    explicit CMenuNormalEquipTypeList(const LuiAlarmCfgListItem *pstItem);
    ~CMenuNormalEquipTypeList() override;
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReply(void *pMsg) override;
    void OnReplyTimeout() override;
    void OnReturn() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    const char *GetItemText(u16 u16Index) override;
    void OnMenuTimeout() override;
    void RestoreChildren() override { DeleteChild(); }

    u16 GetTypeCount() const { return m_u16TypeCount; }
    u16 GetType(u16 u16Index) const { return (m_pu16Types != nullptr && u16Index < m_u16TypeCount) ? m_pu16Types[u16Index] : 0; }

private:
    void DrawScreen();
    void DeleteChild();

    u16 m_u16TypeCount = 0;
    u16 *m_pu16Types = nullptr;
    const LuiAlarmCfgListItem *m_pstItem;
};

class CMenuNormalSignalList : public CIvraBaseMenuNormal {
public:
    explicit CMenuNormalSignalList(const LuiAlarmCfgListArg *pstArg);
    ~CMenuNormalSignalList() override;
    static CIvraMenuBase *Create(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;
    void Show() override;
    void OnLeave() override;
    void OnEnterKey(const LuiKeyEvent *pstKey) override;
    void OnReply(void *pMsg) override;
    void OnReplyTimeout() override;
    void OnReturn() override;
    void OnKeyUp(const LuiKeyEvent *pstKey) override;
    void OnKeyDown(const LuiKeyEvent *pstKey) override;
    const char *GetItemText(u16 u16Index) override;
    void RestoreChildren() override { FreeAll(); }
    void OnEventState3(u8 u8Event, void *pParam) override;

    u16 GetEquipTypeId() const { return m_stArg.u16EquipTypeId; }
    u16 GetShownCount() const { return m_u16ShownCount; }
    u16 GetShownAlarm(u16 u16Index) const { return (u16Index < m_u16ShownCount) ? m_pu16Shown[u16Index] : 0; }
    u16 GetSampleEquipId() const { return m_u16SampleEquipId; }

private:
    /* Every alarm descriptor of the type in group and descriptor order, each once; false to stop. */
    template <typename F> void ForEachAlarm(F fn) const;
    /* The alarms without condition and, with a 266 answer, those whose condition gave 1. */
    void ListAlarms(const MsgHead *pstConditions, bool bAll);
    void DrawTitle();
    void FreeAll();
    /* An answer that leaves no request to time out: the wait still ends after a reply time-out. */
    static void WaitOneReplyTime();

    const char **m_ppszConditions = nullptr;
    s16 m_s16ConditionCount = 0;
    u16 m_u16SampleEquipId;
    u16 m_u16AlarmCount = 0;
    u16 *m_pu16Shown = nullptr;
    LuiAlarmCfgListArg m_stArg;
    u16 m_u16ShownCount = 0;
};

#endif
