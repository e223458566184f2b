/*
 * The site-maintenance menu of both menu trees: "U Disk Upgrade" (kind 0),
 * "U Disk Export File" (kind 1) and "U Disk Site Config" (kind 2), one
 * table-driven state machine on the LCD frame's events. It lists the
 * packages in a USB stick's root, asks YES/NO, then asks the maintenance
 * manager to install a package, has the fault manager and the equipment
 * manager export the unit's fault files and configuration onto the stick, or
 * loads a site configuration from it and restarts the unit.
 *
 * Every file step runs in the program, never in a shell: the copies, the
 * packing, the package check (regular files and folders with clean relative
 * names, at most 16 MiB), the unpacking and the removal. The temporary files
 * of one operation live in one fresh private folder under /tmp (mode 0700),
 * which the result screen removes. Runs only in "LUI_TASK".
 */
#ifndef LUI_SITE_MAINT_H
#define LUI_SITE_MAINT_H

#include <string>
#include <vector>

#include "lui_menu_base.h"
#include "msg_manager.h"
#include "qta_types.h"

#define SITE_MAINT_KIND_UPGRADE  0u
#define SITE_MAINT_KIND_EXPORT   1u
#define SITE_MAINT_KIND_CONFIG   2u

#define SITE_MAINT_PACKAGES_MAX  255u
#define SITE_MAINT_SITE_ID_MAX   8u
#define SITE_MAINT_PACKAGE_BYTES (16ull * 1024 * 1024)
#define SITE_MAINT_EXPORT_FILES  114u
#define SITE_MAINT_COUNTDOWN     75u
#define SITE_MAINT_TEXTS         29u
#define SITE_MAINT_TEXT_YES      23u
#define SITE_MAINT_TEXT_NO       24u
#define SITE_MAINT_FAULT_DIR     "/tmp/exportfile"

/* Package filters on a bare file name (case-sensitive). */
bool SiteMaint_IsUpgradePackage(const char *pszName);
bool SiteMaint_IsConfigPackage(const char *pszName);
/* The local time as "%d%02d%02d%02d%02d%02d"; empty when there is none. */
std::string SiteMaint_TimeStamp(void);
/* The site id as it goes into file names: at most 8 characters of the value (up to its first NUL),
 * "NULL" when empty, every character but letters, digits, '_' and '-' turned into '_'. */
std::string SiteMaint_FileSiteId(const u8 *pu8Value, u16 u16Len);
/* The menu's own text of an id in a language; "" for a missing one. */
const char *SiteMaint_Text(u8 u8Id, u8 u8Language);

/* Line 0 (the title, the screen cleared first), 1 or 2: the text of an id (29 and above: none)
 * followed by an extra text, cut to 49 bytes, in the display's language. */
void SiteMaint_DrawText(u8 u8Line, u8 u8Id, const char *pszExtra);
/* The text followed by the next of the seven progress-dot strings; the screen's timeouts restart. */
void SiteMaint_DrawProgressDots(u8 u8Line, u8 u8Id);

/* Who tells the stick's state (1 present) and mount path; the start-up hands the product's. */
void SiteMaint_SetUsbSource(u32 (*pfnState)(void), const char *(*pfnPath)(void));
/* Tests: what the restart after a site configuration does (null: the logged reboot). */
void SiteMaint_SetRebootHook(void (*pfnReboot)(void));

class CSiteMaintainMenu : public CIvraMenuBase {
public:
    /* The kind is the parameter's first byte; null when the allocation fails. */
    static CIvraMenuBase *NewMenu(const void *pParam);
    ~CSiteMaintainMenu() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    /* Tests. */
    u8 Kind() const { return m_u8Kind; }
    u8 Step() const { return m_u8Step; }
    const std::vector<std::string> &Packages() const { return m_packages; }
    u8 Cursor() const { return m_u8Cursor; }
    u8 WindowTop() const { return m_u8Top; }
    const std::string &ExportName() const { return m_strExportName; }
    const std::string &WorkFolder() const { return m_strWork; }

private:
    explicit CSiteMaintainMenu(u8 u8Kind) : m_u8Kind(u8Kind) {}

    /* state machine (lui_site_maint.cpp) */
    void SetStep(u8 u8Step);
    void RunStep(u8 u8Event, void *pParam);
    void CheckStateTime(i32 i32Limit);
    void ShowFailure(u8 u8Code);
    void Reset();
    void LeaveToParent();
    void ListPackages();
    void OnList(u8 u8Event, void *pParam);
    void DrawList();
    void PrepareScroll();
    void OnConfirm(u8 u8Event, void *pParam);
    void StartOperation();
    void OnUpgradeVerify(u8 u8Event, void *pParam);
    void OnUpgradeStart(u8 u8Event, void *pParam);
    void OnUpgradeProgress(u8 u8Event, void *pParam);
    void OnResult(u8 u8Event, void *pParam);
    u16 SendUpgradeRequest();
    u16 Send(u16 u16Module, u16 u16Type, const std::string &payload, i32 i32Ticks);
    std::string MountPath() const;

    /* export and import (lui_site_maint_files.cpp) */
    u16 SendSiteIdQuery();
    void OnSiteId(u8 u8Event, void *pParam);
    void OnFaultAccepted(u8 u8Event, void *pParam);
    void OnFaultProgress(u8 u8Event, void *pParam);
    void OnConfigExport(u8 u8Event, void *pParam);
    u16 ImportConfig();
    void OnImport(u8 u8Event, void *pParam);
    void OnCountdown(u8 u8Event, void *pParam);
    u16 MakeWorkFolder();
    u16 RemoveTemporaryFiles();
    u16 FinishFaultExport();

    u8 m_u8Kind = 0;
    u8 m_u8Step = 0;
    u8 m_u8Choice = SITE_MAINT_TEXT_YES;
    u32 m_u32ClockHigh = 0;
    u32 m_u32ClockLow = 0;
    u8 m_u8Events = 0;
    u8 m_u8LastPercent = 0;
    u16 m_u16ExportJob = 0;
    u8 m_u8Countdown = 0;
    std::vector<std::string> m_packages;
    u8 m_u8Cursor = 0;
    u8 m_u8Top = 0;
    u8 m_u8SelectedLen = 0;
    u8 m_u8ScrollAt = 0;
    std::string m_strScroll;
    u32 m_u32CleanupDone = 1;
    u32 m_u32UsbWatchOff = 0;
    std::string m_strExportName;
    std::string m_strWork;   /* the operation's private folder, empty when none */

};

#endif
