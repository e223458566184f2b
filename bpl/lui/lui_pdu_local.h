/*
 * The small set menus of the four-line set, one operator action each: the
 * LCD contrast (0..10, each step shown at once, stored only on Enter), the
 * restore of the factory settings (port manager, equipment manager, then the
 * system's own defaults and a restart), the deletion of the history alarms,
 * and the change of the "admin" password (old password checked by a login,
 * the new one typed twice). They are the generic pages in the four-line
 * layout: the four-line password gate, the label in row 1 of two rows, the
 * prompts left-aligned and the short operation log (the contrast records
 * none). Runs only in "LUI_TASK".
 */
#ifndef LUI_PDU_LOCAL_H
#define LUI_PDU_LOCAL_H

#include "lui_menu_alarm_maint.h"
#include "lui_menu_local.h"

#define PDU_CONTRAST_MAX LUI_CONTRAST_MAX
/* Ticks each answer of the restore may take (12 s). */
#define PDU_RESTORE_REPLY_TICKS LUI_RESTORE_REPLY_TICKS

/* A generic page of one label and one value as the four-line set draws and logs it. */
template <class TPage>
class CPduLocalPage : public TPage {
public:
    CIvraMenuBase *CreatePasswordMenu() override;

protected:
    void DrawLabel(const char *pszText) override;
    u16 SendOperLogText(const char *pszText) override;
};

class CPduBarMenuContrast : public CPduLocalPage<CBarMenuContrast> {
public:
    static CIvraMenuBase *Create(const void *pParam);
    u32 GetValue() const { return GetCurrent(); }

protected:
    /* The four-line set keeps no record of a contrast. */
    void LogStored(u32, u32) override {}
};

class CPduBarMenuResumeCfg : public CPduLocalPage<CBarMenuResumeCfg> {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);

protected:
    /* Logged only ("0x%x"). */
    void OnEquipRestoreRefused(u16 u16Result) override;
};

class CPduBarMenuDelHistAlarm : public CPduLocalPage<CBarMenuDelHistAlarm> {
public:
    /* The access level is the parameter's first byte, 1 without parameter. */
    static CIvraMenuBase *Create(const void *pParam);
};

class CPduBarMenuChangePassword : public CBarMenuChangePassword {
public:
    static CIvraMenuBase *Create(const void *pParam);

protected:
    void DrawPrompt(const char *pszText) override;
    u16 SendOperLogText(const char *pszText) override;
    /* The frame's default answer time-out. */
    i32 LoginReplyTicks() const override { return 0; }
};

#endif
