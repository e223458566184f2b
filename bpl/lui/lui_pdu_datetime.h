/*
 * The date and time menus of the four-line set: the time manager's page
 * (date and time, zone, daylight saving, the NTP client) and, for a row of
 * mode 0, the board clock's page. They behave as the generic pages and draw
 * in the four-line row layout: the item's title on the first row under the
 * title, its value on the second; the zone by its short name; the short
 * operation log of the set. Their access level is 0 (no password). Runs
 * only in "LUI_TASK".
 */
#ifndef LUI_PDU_DATETIME_H
#define LUI_PDU_DATETIME_H

#include "lui_menu_datetime.h"

typedef LuiDateTimeParam DateTimeMenuParam;

/* The rows' factory: the time manager's page for a mode not 0, the board clock's for 0. */
CIvraMenuBase *PDU_LUI_NewDateTimeMenu(const void *pParam);

class CPduBarMenuDateTimeMsg : public CBarMenuDateTimeMsg {
public:
    explicit CPduBarMenuDateTimeMsg(const DateTimeMenuParam *pstParam) : CBarMenuDateTimeMsg(pstParam) {}
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawTitle() override;
    void DrawItemTitle(const char *pszText, u8 u8ScrollBar) override;
    u16 ValueLineY() const override;
    const char *ZoneName(u16 u16ZoneId, u8 u8Language) const override;
    void SendOperLogText(const char *pszText) override;
};

class CPduBarMenuDateTimeRtc : public CBarMenuDateTimeRtc {
protected:
    void DrawTitle() override;
    void DrawItemTitle(const char *pszText) override;
    u16 ValueLineY() const override;
    void SendOperLogText(const char *pszText) override;
};

#endif
