/*
 * Two "Running Control" menus of the four-line set, behind the password:
 * the clearing of an active alarm by hand (the list of active alarms with
 * their equipment, refreshed every 2 s, "Clear Alarm" confirmed, the alarm
 * ended at the alarm manager and the operation logged as a code record) and
 * the relay test (test mode on, duration holding the screen, each relay
 * closed or opened by hand, the mode back to normal on leaving). They behave
 * as the generic menus and draw in the four-line row layout. Runs only in
 * "LUI_TASK".
 */
#ifndef LUI_PDU_MAINT_H
#define LUI_PDU_MAINT_H

#include "lui_menu_alarm_maint.h"
#include "lui_menu_do_test.h"

class CPduBarMenuAlarmForceFinish : public CBarMenuAlarmForceFinish {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *NewMenu(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawAlarmName(const char *pszText, u8 u8ScrollBar) override;
    void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar) override;
    bool NamesByHook() const override { return false; }
    void SendOperLog(const LuiOperLogRecord &stRecord) override;
};

class CPduBarMenuDoTest : public CBarMenuDoTest {
public:
    explicit CPduBarMenuDoTest(u8 u8AccessLevel) : CBarMenuDoTest(u8AccessLevel) {}
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *NewMenu(const void *pParam);
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawTitle() override;
    void DrawLabel(const char *pszText, u8 u8ScrollBar) override;
    void DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar) override;
    u16 BottomY() const override;
    const char *RelayName(u16 u16DevId, u8 u8Language) const override;
    /* Only a relay write is logged. */
    void LogStep(const char *pszText, bool bRelay) override;
};

#endif
