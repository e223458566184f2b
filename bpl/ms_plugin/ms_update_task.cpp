/*
 * The update task of the tester's software update (see ms_update_task.h).
 * Everything runs in-process or through the board shell with an argument
 * vector: the work folder is made and removed here, the file is fetched by
 * busybox's tftp client, a package is unpacked by the checked unpacker and
 * must pass the unit's package check before its script runs, confined, in
 * the work folder.
 */
#include "ms_update_task.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include <dirent.h>
#include <sys/stat.h>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_system.h"
#include "ivra_unpack.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "package_check.h"
#include "qta.h"
#include "update_script.h"

#define UT_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr size_t kFileCap = 256;
constexpr size_t kServerCap = 32;
constexpr size_t kDirCap = 32;
constexpr size_t kPathCap = kDirCap + kFileCap;
constexpr size_t kTypeNameAt = 7;          /* the system type's name begins at the file name's eighth character */
const char kAppScript[] = "update.sh";
const char kBspScript[] = "bsp_update.sh";
const char kBspArchive[] = "bsp-upgrade.tar.gz";
const char kScriptSuffix[] = ".sh";

struct Job {
    const CMsSoftUpdate *pOwner;
    MsSoftVerEntry *pstEntry;
    char acFile[MS_UPD_FILE_MAX + 1];
    char acServer[MS_UPD_SERVER_MAX + 1];
};

std::atomic<u32> g_u32Tasks{0};

/* busybox's client in get mode, the local file in the work folder */
u16 TftpFetch(const char *pszFile, const char *pszServer, const char *pszLocalPath)
{
    UT_LOG("tftp -g -r %s -l %s %s", pszFile, pszLocalPath, pszServer);
    const char *const apszArgv[] = {"tftp", "-g", "-r", pszFile, "-l", pszLocalPath, pszServer, nullptr};
    if (IVRA_ShellFailed(BRD_SystemArgv(apszArgv)) != 0) {
        return 1;
    }
    struct stat st;
    return (BRD_Lstat(pszLocalPath, &st) == 0 && S_ISREG(st.st_mode)) ? 0 : 1;
}

std::atomic<MsUpdateFetch> g_pfnFetch{TftpFetch};

void JoinPath(char *pszOut, size_t uCap, const char *pszDir, const char *pszName)
{
    snprintf(pszOut, uCap, "%s/%s", pszDir, pszName);
}

/* Every top-level ".sh" file of the folder executable for its owner. */
void MakeScriptsExecutable(const char *pszDir)
{
    DIR *pDir = BRD_OpenDir(pszDir);
    if (pDir == nullptr) {
        return;
    }
    const size_t uSuffix = sizeof(kScriptSuffix) - 1;
    while (const dirent *pEntry = readdir(pDir)) {
        const size_t uLen = strlen(pEntry->d_name);
        if (uLen <= uSuffix || strcmp(pEntry->d_name + uLen - uSuffix, kScriptSuffix) != 0) {
            continue;
        }
        char acPath[kPathCap];
        JoinPath(acPath, sizeof(acPath), pszDir, pEntry->d_name);
        struct stat st;
        if (BRD_Lstat(acPath, &st) == 0 && S_ISREG(st.st_mode)) {
            (void)BRD_Chmod(acPath, (st.st_mode & 07777) | S_IXUSR);
        }
    }
    closedir(pDir);
}

/* The unit's application (component 0) or board software (component 1): the
 * downloaded package unpacked in the work folder, checked, its script run there. */
u32 InstallPackage(const char *pszDir, const char *pszFile, u16 u16Component)
{
    char acArchive[kPathCap];
    JoinPath(acArchive, sizeof(acArchive), pszDir, pszFile);
    if (IVRA_UnpackChecked(acArchive, IVRA_UNPACK_TAR_GZ, pszDir) != 0) {
        UT_LOG("unpack refused %s", pszFile);
        return MS_UPD_FAILED;
    }
    /* only the package is left for the check: the archive it came in is not one of its files */
    if (BRD_Unlink(acArchive) != 0) {
        return MS_UPD_FAILED;
    }
    const bool bBsp = (u16Component == MS_UPD_COMP_BSP);
    static const char *const s_apszApp[] = {kAppScript};
    static const char *const s_apszBsp[] = {kBspScript, kBspArchive};
    if (PackageCheck_Verify(pszDir, bBsp ? s_apszBsp : s_apszApp, bBsp ? 2 : 1) != 0) {
        UT_LOG("package refused %s", pszFile);
        return MS_UPD_FAILED;
    }
    MakeScriptsExecutable(pszDir);
    char acScript[kPathCap];
    JoinPath(acScript, sizeof(acScript), pszDir, bBsp ? kBspScript : kAppScript);
    i32 i32Exit = -1;
    (void)RunUpdateScriptIn(pszDir, acScript, bBsp ? kBspArchive : nullptr, &i32Exit);
    UT_LOG("%s exit %d", bBsp ? kBspScript : kAppScript, static_cast<int>(i32Exit));
    return (i32Exit == 0) ? MS_UPD_INSTALLED : MS_UPD_FAILED;
}

/* A south device: the work folder goes to the maintenance service. */
bool SendPrepare(const char *pszDir, const char *pszFile)
{
    const size_t uDir = strlen(pszDir);
    const size_t uFile = strlen(pszFile);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_UPD_WEB_PREPARE, MS_SEQ_SOFT_UPDATE,
                                    static_cast<u16>(2 + uDir + uFile));
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pstMsg == nullptr) {
        return false;
    }
    if (pPlugin == nullptr) {
        IVRA_MsgFree(pstMsg);
        return false;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = static_cast<u8>(uDir);
    memcpy(pu8, pszDir, uDir);
    pu8 += uDir;
    *pu8++ = static_cast<u8>(uFile);
    memcpy(pu8, pszFile, uFile);
    return pPlugin->SendMsg(pstMsg, IVRA_MODULE_SYS_MAINTAIN) == 0;
}

/* The steps after the lock; the state the entry ends the task in (0x55: at the maintenance service). */
u32 RunUpdate(const CMsSoftUpdate *pOwner, MsSoftVerEntry *pstEntry, const char *pszFile, const char *pszServer,
              const char *pszDir)
{
    if (pstEntry->u8Removal.load() != 0) {
        return MS_UPD_FAILED;
    }
    pstEntry->u32State = MS_UPD_RUNNING;
    if (IVRA_MakeFreshFolder(pszDir) != 0) {
        UT_LOG("work dir %s!", pszDir);
        return MS_UPD_FAILED;
    }
    char acLocal[kPathCap];
    JoinPath(acLocal, sizeof(acLocal), pszDir, pszFile);
    if (g_pfnFetch.load()(pszFile, pszServer, acLocal) != 0) {
        UT_LOG("download %s from %s failed", pszFile, pszServer);
        return MS_UPD_FAILED;
    }
    if (pstEntry->u8Removal.load() != 0) {
        return MS_UPD_FAILED;
    }
    if (pstEntry->u16EquipTypeId == MS_UPD_UNIT_TYPE) {
        switch (pstEntry->u16EquipId) {
        case MS_UPD_COMP_APP:
        case MS_UPD_COMP_BSP:
            return InstallPackage(pszDir, pszFile, pstEntry->u16EquipId);
        case MS_UPD_COMP_CONFIG:
            return MsUpdateTask_ActivateSysDiffFile(pOwner->Product(), pszDir, pszFile) == 0 ? MS_UPD_INSTALLED
                                                                                              : MS_UPD_FAILED;
        default:
            return MS_UPD_FAILED;
        }
    }
    snprintf(pstEntry->szFileName, sizeof(pstEntry->szFileName), "%s", pszFile);
    return SendPrepare(pszDir, pszFile) ? MS_UPD_RUNNING : MS_UPD_FAILED;
}

void TaskMain(u32 u32Arg0, u32 u32Arg1, u32, u32)
{
    Job *pstJob = reinterpret_cast<Job *>(static_cast<uintptr_t>((static_cast<u64>(u32Arg1) << 32) | u32Arg0));
    char acFile[kFileCap];
    char acServer[kServerCap];
    snprintf(acFile, sizeof(acFile), "%s", pstJob->acFile);
    snprintf(acServer, sizeof(acServer), "%s", pstJob->acServer);
    const CMsSoftUpdate *pOwner = pstJob->pOwner;
    MsSoftVerEntry *pstEntry = pstJob->pstEntry;
    delete pstJob;

    pstEntry->u8Busy = 1;
    pstEntry->u32State = MS_UPD_QUEUED;
    const u32 *pu32Lock = pstEntry->pu32Lock;
    if (pu32Lock != nullptr) {
        (void)QTA_SemaP(*pu32Lock, 0);
    }
    char acDir[kDirCap];
    MsSoftUpdate_WorkDir(pstEntry->u16EquipTypeId, pstEntry->u16EquipId, acDir);
    const u32 u32State = RunUpdate(pOwner, pstEntry, acFile, acServer, acDir);
    /* a south device's update goes on at the maintenance service, whose answers the plug-in
     * may already be taking: from here only they change its state. Every other end is here. */
    if (u32State != MS_UPD_RUNNING) {
        pstEntry->u32State = u32State;
        (void)IVRA_RemoveTree(acDir);
        MsSoftUpdate_Release(pu32Lock);
    }
    UT_LOG("Soft Update EquipId 0x%X State 0x%X", pstEntry->u16EquipId, static_cast<unsigned>(u32State));
    /* the last touch: from here the plug-in may free the entry */
    pstEntry->u8Busy = 0;
    --g_u32Tasks;
}

}  // namespace

u16 MsUpdateTask_Start(const CMsSoftUpdate *pOwner, MsSoftVerEntry *pstEntry, const char *pszFile,
                       const char *pszServer)
{
    Job *pstJob = new (std::nothrow) Job();
    if (pstJob == nullptr) {
        return 1;
    }
    pstJob->pOwner = pOwner;
    pstJob->pstEntry = pstEntry;
    snprintf(pstJob->acFile, sizeof(pstJob->acFile), "%s", pszFile);
    snprintf(pstJob->acServer, sizeof(pstJob->acServer), "%s", pszServer);
    char acName[QTA_TASK_NAME_LEN];
    snprintf(acName, sizeof(acName), "ProbixUp%X%X", pstEntry->u16EquipTypeId, pstEntry->u16EquipId);
    const uintptr_t uJob = reinterpret_cast<uintptr_t>(pstJob);
    const u32 au32Args[4] = {static_cast<u32>(uJob), static_cast<u32>(static_cast<u64>(uJob) >> 32), 0, 0};
    ++g_u32Tasks;
    u32 u32TaskId = 0;
    if (QTA_TaskCreate(acName, &u32TaskId, TaskMain, MS_UPD_TASK_PRIORITY, MS_UPD_TASK_STACK, 0, au32Args) != 0) {
        --g_u32Tasks;
        delete pstJob;
        UT_LOG("task %s!", acName);
        return 1;
    }
    return 0;
}

u16 MsUpdateTask_ActivateSysDiffFile(const MsSoftUpdateProduct *pstProduct, const char *pszWorkDir,
                                     const char *pszFile)
{
    CIvraSysTypeDiff *pDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pDiff, 0) != 0 || pDiff == nullptr) {
        return 1;
    }
    const size_t uFileLen = strlen(pszFile);
    const char *pszName = pszFile + (uFileLen > kTypeNameAt ? kTypeNameAt : uFileLen);
    const size_t uNameLen = strcspn(pszName, "_");
    char acName[SYSTYPE_NAME_LEN] = {};
    if (uNameLen == 0 || uNameLen >= SYSTYPE_NAME_LEN) {
        UT_LOG("sys type name of %s refused", pszFile);
        return 1;
    }
    memcpy(acName, pszName, uNameLen);
    if (SysType_NameIsSafe(acName) == 0) {
        UT_LOG("sys type name of %s refused", pszFile);
        return 1;
    }
    char acFrom[kPathCap];
    char acRenamed[kPathCap];
    JoinPath(acFrom, sizeof(acFrom), pszWorkDir, pszFile);
    JoinPath(acRenamed, sizeof(acRenamed), pszWorkDir, acName);
    if (BRD_Rename(acFrom, acRenamed) != 0) {
        return 1;
    }
    FILE *pFile = BRD_FOpen(acRenamed, "rb");
    if (pFile == nullptr) {
        return 1;
    }
    SysTypeBinInfo stInfo = {};
    u16 u16Ret = pDiff->CheckBinFile(pFile, &stInfo);
    if (u16Ret == 0) {
        char acBin[sizeof(MS_UPD_BIN_DIR) + SYSTYPE_NAME_LEN];
        snprintf(acBin, sizeof(acBin), "%s%s", MS_UPD_BIN_DIR, acName);
        (void)BRD_MkdirAll(MS_UPD_BIN_DIR, 0755);
        /* the file copied is the one just checked */
        u16Ret = SysType_CopyOpenFile(pFile, acBin);
    }
    fclose(pFile);
    if (u16Ret != 0) {
        UT_LOG("sys diff file %s refused 0x%x", acName, u16Ret);
        return 1;
    }
    const u16 u16Load = pDiff->AddTypeName(acName);
    const u16 u16Apply = pDiff->SetSysType(pDiff->GetTypeIndex(acName), 1);
    if (u16Load != 0 || u16Apply != 0) {
        UT_LOG("sys diff file %s load 0x%x apply 0x%x", acName, u16Load, u16Apply);
        return 1;
    }
    if (pstProduct != nullptr && pstProduct->pfnSendEmpty != nullptr) {
        (void)pstProduct->pfnSendEmpty(IVRA_MODULE_ANONYMOUS, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT);
        (void)pstProduct->pfnSendEmpty(IVRA_MODULE_ANONYMOUS, IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT);
    }
    (void)IVRA_CfgResume(IVRA_MODULE_MS_PLUGIN, "admin");
    UT_LOG("Active Sys Diff File Success !");
    return 0;
}

void CMsSoftUpdate::SetFetchForTest(MsUpdateFetch pfnFetch) { g_pfnFetch = (pfnFetch != nullptr) ? pfnFetch : TftpFetch; }

u32 CMsSoftUpdate::TasksRunning() { return g_u32Tasks.load(); }
