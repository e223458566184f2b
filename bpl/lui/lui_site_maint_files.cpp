/*
 * The file operations of the site-maintenance menu (see lui_site_maint.h):
 * the USB export (site id, fault export, configuration export, packing and
 * copies onto the stick) and the USB site configuration (copy, check,
 * unpack, import, countdown and the logged reboot), with the removal of the
 * operation's private folder. No name from the stick, the site id or the
 * package reaches a shell: only "sync" runs there, as a fixed line.
 */
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_system.h"
#include "ivra_unpack.h"
#include "lui_frame.h"
#include "lui_public.h"
#include "lui_site_maint.h"
#include "qta.h"

namespace {

#define SM_LOG(...) LUI_LOG(IVRA_LOG_ERR, __VA_ARGS__)

/* The package is unpacked into this folder of the work folder, whatever its name: the equipment
 * manager's import takes the folder and an export file's name (up to 58 characters) as one path of at
 * most 100 bytes, which a folder named after a package of up to 79 characters would overrun. */
constexpr char kImportFolder[] = "/cfg";

void RebootUnit() { IVRA_RebootWithLog(IVRA_MODULE_LUI, "admin", 1); }
void (*g_pfnReboot)(void) = RebootUnit;

/* One row of the fault export's file list: path, conversion kind, convert flag. */
struct FaultFile {
    std::string path;
    u8 u8Kind;
    u8 u8Convert;
};

std::vector<FaultFile> FaultFiles()
{
    std::vector<FaultFile> files;
    for (const char *psz : {"critical", "major", "minor", "warning"}) {
        files.push_back({std::string("/mnt/log/alarmg_") + psz + ".ivra", 0xA2, 1});
    }
    files.push_back({"/mnt/log/alarmg_active.ivra", 0xA1, 1});
    files.push_back({"/mnt/log/alarmg_history.db", 0xA2, 0});
    for (const char *psz : {"1_minute", "minute", "15_minute", "30_minute", "hour", "day", "week", "month", "year",
                            "uncertain"}) {
        files.push_back({std::string("/mnt/log/perfmg_") + psz + ".ivra", 0xFF, 0});
    }
    files.push_back({"/mnt/log/usrmg_user_log.ivra", 0xFF, 0});
    files.push_back({"/mnt/log/usrmg_user_c02_log.ivra", 0xA9, 1});
    for (const char *psz : {"/mnt/sub_bin/sys_log/run_log.log", "/mnt/sub_bin/sys_log/run_log_back.log",
                            "/tmp/log/ivra_fault_", "/mnt/log/fault_manager_error_info_stat.ivra",
                            "/mnt/log/fault_manager_health_check.ivra", "/mnt/log/fault_manager_except_sys_info.ivra",
                            "/mnt/log/fault_manager_except_user_info.ivra", "/mnt/sub_bin/sys_log/web_run_log.log",
                            "/mnt/sub_bin/sys_log/web_run_log_back.log", "/home/update/update.log",
                            "/home/update/update_bak.log", "/mnt/log/keeper.log"}) {
        files.push_back({psz, 0xFF, 0});
    }
    files.push_back({"/mnt/log/batt_test/batt_test_total.log", 0xB5, 1});
    for (int i = 1; i <= 36; ++i) {
        files.push_back({"/mnt/log/batt_test/batt_test_bt" + std::to_string(i) + ".log", 0xB6, 1});
    }
    for (int i = 1; i <= 36; ++i) {
        files.push_back({"/mnt/log/batt_test/batt_test_bv" + std::to_string(i) + ".log", 0xFF, 0});
    }
    for (const char *psz : {"check", "check_manage", "manage", "first"}) {
        files.push_back({std::string("/mnt/log/batt_test/batt_test_") + psz + ".log", 0xFF, 0});
    }
    files.push_back({"/mnt/log/kernel_messages", 0xFF, 0});
    for (int i = 0; i <= 5; ++i) {
        files.push_back({"/mnt/log/kernel_messages." + std::to_string(i), 0xFF, 0});
    }
    return files;
}

void PutU16(std::string &s, u16 u16Value)
{
    s.push_back(static_cast<char>(u16Value & 0xFF));
    s.push_back(static_cast<char>(u16Value >> 8));
}

u16 Le16(const MsgHead *pstMsg, u16 u16At)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    return (pstMsg->u16PayloadLen >= u16At + 2) ? static_cast<u16>(pu8[u16At] | (pu8[u16At + 1] << 8)) : 0xFFFFu;
}

const MsgHead *Answer(u8 u8Event, void *pParam, u16 u16Type)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    return (u8Event == LUI_EVT_REPLY && pstMsg != nullptr && pstMsg->u16MsgType == u16Type) ? pstMsg : nullptr;
}

/* "sync", then "sync" again: a fixed line, no outside text. */
u16 Sync()
{
    if (IVRA_System("sync") != 0) {
        SM_LOG("sync failed");
        return 1;
    }
    if (IVRA_System("sync") != 0) {
        SM_LOG("sync again failed");
        return 1;
    }
    return 0;
}

void Dots(u8 u8Id) { SiteMaint_DrawProgressDots(1, u8Id); }

}  // namespace

void SiteMaint_SetRebootHook(void (*pfnReboot)(void)) { g_pfnReboot = (pfnReboot != nullptr) ? pfnReboot : RebootUnit; }

/* ---- the private folder ---- */

u16 CSiteMaintainMenu::MakeWorkFolder()
{
    if (!m_strWork.empty()) {
        return 0;
    }
    (void)BRD_MkdirAll("/tmp", 0755);
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    for (u32 i = 0; i < 100; ++i) {
        char sz[64];   /* at most 31 characters: the import's path stays within its limit */
        snprintf(sz, sizeof(sz), "/tmp/site_maint_%x_%x", static_cast<unsigned>(getpid()),
                 static_cast<unsigned>(u32Low + i));
        if (BRD_Mkdir(sz, 0700) == 0) {
            m_strWork = sz;
            return 0;
        }
    }
    SM_LOG("! %d: system build tmp saving config file path fail", 1);
    return 1;
}

u16 CSiteMaintainMenu::RemoveTemporaryFiles()
{
    if (m_strWork.empty()) {
        return 0;
    }
    const u16 u16Ret = IVRA_RemoveTree(m_strWork.c_str());
    if (u16Ret != 0) {
        SM_LOG(m_u8Kind == SITE_MAINT_KIND_EXPORT ? "! %d: system delete export tmp saving file path fail"
                                                  : "! %d: system delete import tmp saving file path fail",
               u16Ret);
        return u16Ret;
    }
    m_strWork.clear();
    return 0;
}

/* ---- export ---- */

u16 CSiteMaintainMenu::SendSiteIdQuery()
{
    std::string payload;
    PutU16(payload, 1);
    PutU16(payload, 1);
    PutU16(payload, 0x2180);
    return Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, payload, 80);
}

void CSiteMaintainMenu::OnSiteId(u8 u8Event, void *pParam)
{
    Dots(20);
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_EQ_GET_SIG_VALUES);
    if (pstMsg == nullptr) {
        return;
    }
    SM_LOG("receive site ID");
    const u16 u16Len = Le16(pstMsg, 8);
    if (Le16(pstMsg, 0) != 0 || u16Len == 0xFFFFu || 10u + u16Len > pstMsg->u16PayloadLen) {
        SM_LOG("receive site ID Fail.");
        ShowFailure(6);
        return;
    }
    m_strExportName = SiteMaint_FileSiteId(IVRA_MsgPayload(pstMsg) + 10, u16Len) + "_" + SiteMaint_TimeStamp();
    const std::string archive = "fault_" + m_strExportName + ".tar.gz";
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    std::string payload;
    PutU16(payload, SITE_MAINT_EXPORT_FILES);
    payload.push_back(static_cast<char>((pFrame != nullptr) ? pFrame->GetLanguage() : 0));
    payload.push_back(static_cast<char>(archive.size()));
    payload += archive;
    payload.push_back(1);   /* the product's fault-file hook too */
    u8 u8Index = 0;
    for (const auto &file : FaultFiles()) {
        payload += {static_cast<char>(++u8Index), static_cast<char>(file.u8Kind), static_cast<char>(file.u8Convert), 0,
                    static_cast<char>(file.path.size())};
        payload += file.path;
    }
    if (Send(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_EXPORT, payload, 5400) != 0) {
        ShowFailure(6);
        return;
    }
    SetStep(5);
}

void CSiteMaintainMenu::OnFaultAccepted(u8 u8Event, void *pParam)
{
    Dots(20);
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_FAULT_EXPORT);
    if (pstMsg == nullptr) {
        return;
    }
    if (Le16(pstMsg, 0) != 0 || pstMsg->u16PayloadLen < 4) {
        ShowFailure(6);
        return;
    }
    m_u16ExportJob = Le16(pstMsg, 2);
    SetStep(6);
}

void CSiteMaintainMenu::OnFaultProgress(u8 u8Event, void *pParam)
{
    if (m_u8Events % 10 == 0) {
        std::string payload;
        PutU16(payload, m_u16ExportJob);
        (void)Send(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_QUERY, payload, 10);
    }
    ++m_u8Events;
    Dots(20);
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_FAULT_QUERY);
    if (pstMsg == nullptr || pstMsg->u16PayloadLen < 4 || Le16(pstMsg, 2) != m_u16ExportJob) {
        return;
    }
    const u16 u16State = Le16(pstMsg, 0);
    if (u16State == 1) {
        ShowFailure(6);
    } else if (u16State == 0) {
        if (FinishFaultExport() != 0) {
            ShowFailure(6);
        } else {
            SetStep(4);
        }
    }
}

/* The fault archive onto the stick, then the configuration export into the private folder. */
u16 CSiteMaintainMenu::FinishFaultExport()
{
    const std::string mount = MountPath();
    if (mount.empty()) {
        return 1;
    }
    const std::string fault = std::string(SITE_MAINT_FAULT_DIR "/fault_") + m_strExportName + ".tar.gz";
    if (IVRA_CopyFileToFolder(fault.c_str(), mount.c_str()) != 0) {
        SM_LOG("! %d: system copy export fault file fail", 1);
        return 1;
    }
    if (Sync() != 0) {
        return 1;
    }
    if (MakeWorkFolder() != 0) {
        return 1;
    }
    m_u32CleanupDone = 0;
    const std::string folder = m_strWork + "/Config_" + m_strExportName + "/";
    if (BRD_Mkdir(folder.c_str(), 0700) != 0 || folder.size() > 0xFF) {
        SM_LOG("! %d: system build tmp saving config file path fail", 1);
        return 1;
    }
    std::string payload(1, static_cast<char>(folder.size()));
    payload += folder;
    payload += {1, static_cast<char>(0xA4)};
    return Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_CFG_EXPORT, payload, 600);
}

void CSiteMaintainMenu::OnConfigExport(u8 u8Event, void *pParam)
{
    Dots(20);
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_EQ_CFG_EXPORT);
    if (pstMsg == nullptr) {
        return;
    }
    if (Le16(pstMsg, 0) != 0) {
        SM_LOG("Export Config File Fail.");
        ShowFailure(6);
        return;
    }
    /* the files at the archive's top level, as "tar -zcf" run in the folder makes them */
    const std::string folder = m_strWork + "/Config_" + m_strExportName;
    const std::string archive = folder + ".tar.gz";
    const std::string mount = MountPath();
    bool bOk = IVRA_ArchiveFolderFiles(archive.c_str(), folder.c_str()) == 0;
    if (bOk && (mount.empty() || IVRA_CopyFileToFolder(archive.c_str(), mount.c_str()) != 0)) {
        SM_LOG("! %d: system copy export config file fail", 1);
        bOk = false;
    }
    if (!bOk || Sync() != 0) {
        SM_LOG("compress export config file Fail.");
        ShowFailure(6);
        return;
    }
    SiteMaint_DrawText(1, 21, nullptr);
    SetStep(12);
}

/* ---- site configuration ---- */

u16 CSiteMaintainMenu::ImportConfig()
{
    const std::string mount = MountPath();
    if (mount.empty() || m_u8Cursor >= m_packages.size()) {
        return 1;
    }
    const std::string &name = m_packages[m_u8Cursor];
    if (MakeWorkFolder() != 0) {
        return 1;
    }
    const std::string from = mount + "/" + name;
    if (IVRA_CopyFileToFolder(from.c_str(), m_strWork.c_str()) != 0) {
        SM_LOG("%s failed", "copy");
        return 1;
    }
    if (Sync() != 0) {
        return 1;
    }
    m_u32CleanupDone = 0;
    const std::string package = m_strWork + "/" + name;
    const std::string folder = m_strWork + kImportFolder;
    /* the whole package is checked before anything of it is written */
    if (IVRA_UnpackCheck(package.c_str(), IVRA_UNPACK_TAR_GZ, SITE_MAINT_PACKAGE_BYTES) != 0) {
        SM_LOG("! %d: decompress import config file fail", 2);
        return 1;
    }
    if (BRD_Mkdir(folder.c_str(), 0700) != 0) {
        SM_LOG("%s failed", "mkdir");
        return 1;
    }
    const u16 u16Ret = IVRA_UnpackChecked(package.c_str(), IVRA_UNPACK_TAR_GZ, folder.c_str());
    if (u16Ret != 0) {
        SM_LOG("! %d: decompress import config file fail", u16Ret);
        return 1;
    }
    const std::string path = folder + "/";
    if (path.size() > 0xFF) {
        return 1;
    }
    std::string payload(1, static_cast<char>(path.size()));
    payload += path;
    return Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_CFG_IMPORT, payload, 1200);
}

void CSiteMaintainMenu::OnImport(u8 u8Event, void *pParam)
{
    Dots(14);
    const MsgHead *pstMsg = Answer(u8Event, pParam, IVRA_MSG_EQ_CFG_IMPORT);
    if (pstMsg == nullptr) {
        return;
    }
    if (Le16(pstMsg, 0) != 0) {
        SM_LOG("Create site Fail.");
        ShowFailure(7);
        return;
    }
    SiteMaint_DrawText(1, 15, nullptr);
    m_u8Countdown = SITE_MAINT_COUNTDOWN;
    SetStep(8);
}

void CSiteMaintainMenu::OnCountdown(u8 u8Event, void *pParam)
{
    (void)u8Event;
    (void)pParam;
    if (m_u8Countdown > 0) {
        if (m_u8Countdown % 5 == 0) {
            char sz[8];
            snprintf(sz, sizeof(sz), "%02ds", m_u8Countdown / 5);
            SiteMaint_DrawText(2, 17, sz);
        }
        --m_u8Countdown;
    }
    if (m_u8Countdown == 0) {
        /* the logged reboot closes the user log and records the restart */
        g_pfnReboot();
        SetStep(12);
    }
}
