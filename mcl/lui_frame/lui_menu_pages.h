/*
 * The pages that list menus create for one chosen entry: the performance-data
 * screen of a recorded signal and the configuration menu of one alarm.
 * Escape returns to that list, which links the page as its child (parent
 * set) before entering it.
 */
#ifndef LUI_MENU_PAGES_H
#define LUI_MENU_PAGES_H

#include "lui_menu_base.h"

/* A recorded signal of the performance list, handed whole to its browser. */
typedef struct {
    u16 u16EquipId;
    u16 u16EquipTypeId;
    u16 u16SigId;
    u16 u16Fourth;   /* handed on unchanged */
} LuiPerfSignal;

/* The head of an alarm's configuration record; its template bytes follow. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16AlarmId;
} LuiAlarmCfgRecord;

/* A page of one name under its creator's title: 0 idle, 1 showing. */
class CLuiNamePage : public CIvraMenuBase {
public:
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

protected:
    /* The name shown on the middle line, in a language; null: none. */
    virtual const char *GetName(u8 u8Language) const = 0;
};

/* The latest performance record of one signal (1025 to the performance manager): its time, the
 * signal's short name and the value with its unit; "No Data." for a refused query, "Failed to
 * obtain." without an answer. Base states: 0 idle, 1 waiting, 2 showing. */
class CBarMenuPerfmg : public CIvraBaseMenuSample {
public:
    explicit CBarMenuPerfmg(const LuiPerfSignal &stEntry);
    ~CBarMenuPerfmg() override;
    /* The entry it was made for (all zero once its copy is released). */
    const LuiPerfSignal &GetEntry() const;

    void SendQuery() override;
    void OnLeave() override;
    void OnKeyUp(const LuiKeyEvent *) override {}
    void OnKeyDown(const LuiKeyEvent *) override {}
    void OnReplyTimeout() override;
    void OnReply(void *pMsg) override;
    void OnRefresh() override {}

    u32 GetRecordTime() const { return m_u32Time; }

private:
    void Draw();
    void ShowMessage(u32 u32Text);
    void ReleaseParam();

    LuiPerfSignal *m_pstParam = nullptr;
    u16 m_u16EquipTypeId = 0;
    u16 m_u16EquipId = 0;
    u16 m_u16SigId = 0;
    u8 m_u8Kind = 0;
    u32 m_u32Time = 0;
    u8 m_au8Value[4] = {};
};

class CBarMenuAlarmCfg : public CLuiNamePage {
public:
    CBarMenuAlarmCfg(u16 u16EquipTypeId, u16 u16AlarmId) : m_u16EquipTypeId(u16EquipTypeId), m_u16AlarmId(u16AlarmId) {}
    /* From an alarm's configuration record; null for none. */
    static CIvraMenuBase *Create(const void *pRecord);
    u16 GetEquipTypeId() const { return m_u16EquipTypeId; }
    u16 GetAlarmId() const { return m_u16AlarmId; }

protected:
    const char *GetName(u8 u8Language) const override;

private:
    u16 m_u16EquipTypeId;
    u16 m_u16AlarmId;
};

#endif
