/*
 * The pages that list menus create for one chosen entry: the performance-data
 * browser of a recorded signal and the configuration menu of one alarm. For
 * now each shows the title of the list that made it and the signal's or the
 * alarm's name; Escape returns to that list, which links the page as its
 * child (parent set) before entering it.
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

class CBarMenuPerfmg : public CLuiNamePage {
public:
    explicit CBarMenuPerfmg(const LuiPerfSignal &stEntry) : m_stEntry(stEntry) {}
    const LuiPerfSignal &GetEntry() const { return m_stEntry; }

protected:
    const char *GetName(u8 u8Language) const override;

private:
    LuiPerfSignal m_stEntry;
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
