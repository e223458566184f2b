/*
 * The two entries of "Clear Alarm" on the LCD, both behind the password:
 * CBarMenuDelHistAlarm deletes the whole alarm history after a confirmation
 * (781 to the alarm manager), CBarMenuAlarmForceFinish lets the operator pick
 * one active alarm and end it by force (774 with the alarm's serial). Each
 * success goes to the operation log; a refusal or a lost answer is logged and
 * leaves the confirmation up so that Enter retries. Run only in "LUI_TASK".
 */
#ifndef LUI_MENU_ALARM_MAINT_H
#define LUI_MENU_ALARM_MAINT_H

#include "lui_menu_alarm.h"
#include "lui_menu_base.h"
#include "lui_menu_local.h"
#include "lui_public.h"

/* Ticks the answer of a force-finish may take; ticks between two readings of the list. */
#define LUI_FORCE_FINISH_REPLY_TICKS 30
#define LUI_FORCE_FINISH_REFRESH_TICKS 10

class CBarMenuDelHistAlarm : public CBarMenuConfirm {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
    CBarMenuDelHistAlarm();
    ~CBarMenuDelHistAlarm() override = default;

    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;
};

/* An active alarm as the force-finish menu holds it. */
typedef struct {
    u32 u32Serial;
    u16 u16EquipId;
    u16 u16AlarmId;
} LuiForceFinishEntry;

class CBarMenuAlarmForceFinish : public CIvraBaseMenuSetSig {
public:
    static CIvraMenuBase *Create(const void *pParam);
    ~CBarMenuAlarmForceFinish() override;

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnMenuTimeoutState3(void *pParam, CIvraMenuBase **ppSlot) override;

    u16 GetCount() const { return m_u16AlarmCount; }
    u16 GetCursor() const { return m_u16Cursor; }
    const LuiForceFinishEntry *GetAlarm(u16 u16Index) const;

protected:
    /* What a menu set of another layout draws and logs in its own way. */
    virtual void DrawAlarmName(const char *pszText, u8 u8ScrollBar);
    virtual void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar);
    /* Whether the title asks the product's equipment-name hook first. */
    virtual bool NamesByHook() const { return true; }
    virtual void SendOperLog(const LuiOperLogRecord &stRecord);

private:
    void Draw();
    void Refresh();
    void FreeLists();

    LuiEquipEntry *m_pstEquips = nullptr;
    LuiForceFinishEntry *m_pstAlarms = nullptr;
    u16 m_u16AlarmCount = 0;
    u16 m_u16EquipCount = 0;
    u16 m_u16Cursor = 0;
};

/* The result of a 774 answer {u16 count; per alarm u32 serial; u16 result}: the first alarm's
 * result when the count is 1 and it is whole, else 1. */
u16 LUI_ParseForceFinishReply(const MsgHead *pstReply);

#endif
