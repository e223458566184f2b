/*
 * The configuration of one alarm of one equipment type, as both menu sets
 * open it from the alarm list of a type: up to five items (the alarm's
 * enable per equipment or for all of them at once, its severity, the alarm
 * relays it drives, its generation and clear delays), read from the
 * equipment manager when the menu is entered (323, 269, 328, 324) and each
 * change sent back to it (322, 321, 327) and, once confirmed, recorded in
 * the operation log. Runs only in "LUI_TASK".
 *
 * States: 1 start, 2 loading, 3 waiting for the enables, 4 choosing the
 * item, 5 choosing the equipment, 6 choosing the relay, 7 editing the value,
 * 8 waiting for the answer of a change.
 */
#ifndef LUI_MENU_ALARM_EDIT_H
#define LUI_MENU_ALARM_EDIT_H

#include "lui_menu_base.h"
#include "msg_manager.h"

#define LUI_ALARM_CFG_ITEMS 5u
#define LUI_ALARM_CFG_ITEM_ENABLE 0u
#define LUI_ALARM_CFG_ITEM_SEVERITY 1u
#define LUI_ALARM_CFG_ITEM_RELAY 2u
#define LUI_ALARM_CFG_ITEM_GEN_DELAY 3u
#define LUI_ALARM_CFG_ITEM_CLEAR_DELAY 4u
/* The longest delay, in seconds. */
#define LUI_ALARM_CFG_DELAY_MAX 600u

/* What the alarm list hands the menu: the alarm and the items offered (1 each). */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16AlarmId;
    u8 au8Offered[LUI_ALARM_CFG_ITEMS];
} AlarmCfgMenuParam;

/* One equipment of the type: its enable of the alarm (the last entry stands for "All" when
 * there are several). */
typedef struct {
    u16 u16EquipId;
    u16 u16Ordinal;
    u8 u8Enable;
} LuiAlarmCfgEquip;

/* One alarm relay: its DO device id and whether the alarm drives it (the closing entry,
 * "Save Config", has the flag 1). */
typedef struct {
    u16 u16DoDevId;
    u16 u16Flag;
} LuiAlarmCfgRelay;

class CBarMenuAlarmCfg : public CIvraMenuBase {
public:
    explicit CBarMenuAlarmCfg(const AlarmCfgMenuParam &stParam);
    ~CBarMenuAlarmCfg() override;
    /* From an AlarmCfgMenuParam; null for none. */
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    /* What the menu stands on, for the tests. */
    u16 GetEquipTypeId() const { return m_u16EquipTypeId; }
    u16 GetAlarmId() const { return m_u16AlarmId; }
    u8 GetItem() const { return m_u8Item; }
    u8 GetOfferedCount() const { return m_u8OfferedCount; }
    u16 GetValue() const { return m_u16Value; }
    u16 GetEquipIndex() const { return m_u16EquipIndex; }
    u16 GetRelayIndex() const { return m_u16RelayIndex; }
    /* The equipment entries (the equipments, then "All" when there are several) and the relays. */
    u16 GetEquipEntries() const { return (m_pstEquips != nullptr) ? EquipEntries() : 0; }
    const LuiAlarmCfgEquip *GetEquip(u16 u16Index) const;
    u16 GetRelayCount() const { return m_u16Relays; }
    const LuiAlarmCfgRelay *GetRelay(u16 u16Index) const;
    u16 GetChoice(u16 u16Index) const;
    /* Severity, second word, generation and clear delay as the equipment manager gave them. */
    u16 GetParam(u8 u8Index) const { return (u8Index < 4) ? m_au16Params[u8Index] : 0; }

private:
    void OnLoading(u8 u8Event, const MsgHead *pstMsg);
    void OnEquipList(const MsgHead *pstMsg);
    void OnRelations(const MsgHead *pstMsg);
    void OnEnables(const MsgHead *pstMsg);
    void OnKey(const LuiKeyEvent *pstKey);
    void OnChoosingItem(u8 u8Key);
    void OnChoosingEquip(u8 u8Key, u16 u16Steps);
    void OnChoosingRelay(u8 u8Key, u16 u16Steps);
    void OnEditing(u8 u8Key, u16 u16Steps);
    void OnWaiting(u8 u8Event, const MsgHead *pstMsg);
    void Save();
    void Apply();
    void LoadValue();
    void ResetChoices();
    void ComputeAll();
    void Draw();
    void LeaveToParent();
    void FreeLists();
    bool HasAll() const { return m_u16Equips > 1; }
    u16 EquipEntries() const { return static_cast<u16>(m_u16Equips + (HasAll() ? 1u : 0u)); }
    u16 ValueMax() const;
    /* 324 or 328: n x (equipment id; alarm id) for every equipment. */
    u16 SendEquipQuery(u16 u16MsgType);
    u16 SendEnable();
    u16 SendParam();
    u16 SendRelations();
    /* The state the edited value goes back to (5 for the enable of several equipments, 6 for the
     * relays, else 4). */
    u8 ChoosingState() const;
    const char *ItemLogName() const;

    u8 m_u8Item = 0;
    u8 m_u8OfferedCount = 0;
    u16 m_u16EquipTypeId;
    u16 m_u16AlarmId;
    u16 m_u16Equips = 0;
    LuiAlarmCfgEquip *m_pstEquips = nullptr;
    u16 m_au16Params[4] = {};
    u16 m_u16EquipIndex = 0;
    u16 m_u16Value = 0;
    u8 m_au8Offered[LUI_ALARM_CFG_ITEMS] = {};
    u16 m_u16Relays = 0;
    LuiAlarmCfgRelay *m_pstRelays = nullptr;   /* m_u16Relays + 1 entries */
    u16 m_u16RelayIndex = 0;
    u16 *m_pu16Choices = nullptr;              /* m_u16Relays entries */
    u8 m_u8RelaySave = 0;
};

#endif
