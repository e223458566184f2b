/* The version records of the banks, the revision query and the rollback (see version_files.h). */
#include "version_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "ivra_system.h"
#include "package_description.h"
#include "package_files.h"
#include "update_script.h"

#define LOG_VF(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr size_t kPathCap = 128;
constexpr size_t kBuildVersionLen = VERSION_TEXT_LEN - 5;   /* after "Ivra " */

char g_acVersionText[VERSION_TEXT_LEN + 1] = "";

/* The path of a file in the running bank's program directory; false without IVRA_ROOT_DIR or when too long. */
bool RootPath(const char *pszName, char *pszOut)
{
    const char *pszRoot = getenv("IVRA_ROOT_DIR");
    if (pszRoot == nullptr || pszRoot[0] != '/') {
        return false;
    }
    const size_t uRoot = strlen(pszRoot);
    const char *pszSep = (uRoot > 0 && pszRoot[uRoot - 1] == '/') ? "" : "/";
    const int iLen = snprintf(pszOut, kPathCap, "%s%s%s", pszRoot, pszSep, pszName);
    return iLen > 0 && static_cast<size_t>(iLen) < kPathCap;
}

/* The first line of a file without its line end; empty when it cannot be read. */
std::string FirstLine(const char *pszPath)
{
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return std::string();
    }
    char acLine[BSP_VERSION_LINE_MAX + 2] = {};
    const bool bRead = fgets(acLine, sizeof(acLine), pFile) != nullptr;
    fclose(pFile);
    if (!bRead) {
        return std::string();
    }
    std::string line(acLine);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

bool ReadExact(FILE *pFile, void *pOut, size_t uLen, const char *pszWhat)
{
    const size_t uDone = fread(pOut, 1, uLen, pFile);
    if (uDone != uLen) {
        LOG_VF(IVRA_LOG_ERR, pszWhat, static_cast<int>(uDone));
        return false;
    }
    return true;
}

u32 GetU32(const u8 *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
u16 GetU16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

}  // namespace

u16 SysMaintain_SetSoftwareVersion(const char *pszVersion)
{
    if (pszVersion == nullptr || strlen(pszVersion) != kBuildVersionLen) {
        return 1;
    }
    snprintf(g_acVersionText, sizeof(g_acVersionText), "Ivra %s", pszVersion);
    return 0;
}

const char *SysMaintain_SoftwareVersionText(void) { return g_acVersionText; }

void WriteBspVersionFile(void)
{
    char acLine[BSP_VERSION_LINE_MAX + 1] = {};
    static const char *const s_apszVersion[] = {"version", nullptr};
    FILE *pPipe = BRD_PopenArgv(s_apszVersion, "r");
    if (pPipe != nullptr) {
        if (fgets(acLine, sizeof(acLine), pPipe) == nullptr) {
            acLine[0] = '\0';
        }
        /* the rest of the output is not wanted */
        char acRest[256];
        while (fgets(acRest, sizeof(acRest), pPipe) != nullptr) {
        }
        (void)BRD_Pclose(pPipe);
    }
    LOG_VF(IVRA_LOG_ERR, "%s", acLine);
    char acPath[kPathCap];
    if (!RootPath(BSP_VERSION_FILE_NAME, acPath)) {
        return;
    }
    LOG_VF(IVRA_LOG_ERR, "%s", acPath);
    (void)BRD_WriteFileWhole(acPath, acLine, strlen(acLine), 0644, false);
}

void WriteVersionFile(void)
{
    char acPath[kPathCap];
    if (!RootPath(VERSION_FILE_NAME, acPath)) {
        LOG_VF(IVRA_LOG_ERR, "app dir null");
        return;
    }
    LOG_VF(IVRA_LOG_ERR, "ivra ver. file name %s", acPath);
    u8 au8File[VERSION_FILE_LEN] = {};
    au8File[4] = 1;                  /* one record, file version 0 */
    au8File[10] = VERSION_TEXT_LEN;  /* record type 0, text length 26 */
    memcpy(au8File + 12, g_acVersionText, strnlen(g_acVersionText, VERSION_TEXT_LEN));
    if (BRD_WriteFileWhole(acPath, au8File, sizeof(au8File), 0644, false) < 0) {
        LOG_VF(IVRA_LOG_ERR, "file %s create fail", acPath);
    }
}

u16 CompareBankBspVersions(void)
{
    return (FirstLine(BANK0_BSP_VERSION_FILE) == FirstLine(BANK1_BSP_VERSION_FILE)) ? 0 : 1;
}

u16 ReadBackupVersion(char *pszText, u16 *pu16Length)
{
    if (pszText == nullptr || pu16Length == nullptr) {
        return VERSION_ERR_NO_ARG;
    }
    char acBank[BANK_PATH_CAP];
    const u16 u16Bank = GetBackupBankPath(acBank);
    if (u16Bank != 0) {
        LOG_VF(IVRA_LOG_ERR, "get bak path %d", u16Bank);
        return u16Bank;
    }
    char acPath[kPathCap];
    snprintf(acPath, sizeof(acPath), "%s/%s", acBank, VERSION_FILE_NAME);
    LOG_VF(IVRA_LOG_ERR, "file name:%s", acPath);
    FILE *pFile = BRD_FOpen(acPath, "rb");
    if (pFile == nullptr) {
        LOG_VF(IVRA_LOG_ERR, "FILE OPEN FAIL");
        return VERSION_ERR_OPEN;
    }
    u16 u16Ret = VERSION_ERR_FORMAT;
    u8 au8Head[8];
    u8 au8Word[2];
    if (ReadExact(pFile, au8Head, sizeof(au8Head), "File Read Fail, Ret num : %d")) {
        const u32 u32FileVersion = GetU32(au8Head);
        const u32 u32Records = GetU32(au8Head + 4);
        if (u32FileVersion != 0 || u32Records == 0) {
            LOG_VF(IVRA_LOG_ERR, "File Read Fail, FileVersion %d, RecordNum %d", static_cast<int>(u32FileVersion),
                   static_cast<int>(u32Records));
        } else if (ReadExact(pFile, au8Word, 2, "File Read Fail, Ret num: %d")) {
            const u16 u16Type = GetU16(au8Word);
            if (u16Type != 0) {
                LOG_VF(IVRA_LOG_ERR, "File Read Fail, Type: %d", u16Type);
            } else if (ReadExact(pFile, au8Word, 2, "File Read Fail, Ret num: %d")) {
                const u16 u16Len = GetU16(au8Word);
                if (u16Len > BACKUP_VERSION_MAX) {
                    LOG_VF(IVRA_LOG_ERR, "File Read Fail, Len: %d", u16Len);
                } else if (ReadExact(pFile, pszText, u16Len, "File Read Fail, Ret num: %d")) {
                    pszText[u16Len] = '\0';
                    *pu16Length = u16Len;
                    LOG_VF(IVRA_LOG_ERR, "ver. descrip info [ver:%d,num:%d,type:%d,len:%d,target ivra ver.:%s]",
                           static_cast<int>(u32FileVersion), static_cast<int>(u32Records), u16Type, u16Len, pszText);
                    u16Ret = 0;
                }
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}

u16 SysMaintain_Rollback(void)
{
    const u16 u16Compare = CompareBankBspVersions();
    LOG_VF(IVRA_LOG_ERR, "!%d", u16Compare);
    if (u16Compare != 0) {
        return 1;
    }
    char acBackup[BACKUP_VERSION_MAX + 1] = {};
    u16 u16BackupLen = 0;
    if (ReadBackupVersion(acBackup, &u16BackupLen) != 0) {
        LOG_VF(IVRA_LOG_ERR, "get bak irva ver fail");
        memset(acBackup, 0, sizeof(acBackup));
        u16BackupLen = 0;
    }
    LOG_VF(IVRA_LOG_ERR, "target irva ver.%s, Len:%d", acBackup, u16BackupLen);
    if (SwitchSoftwareBank() != 0) {
        LOG_VF(IVRA_LOG_ERR, "!");
        return 1;
    }
    /* the running bank's revert script, by its absolute path, when the bank has one */
    char acScript[kPathCap];
    struct stat st;
    if (RootPath(REVERT_SCRIPT_NAME, acScript) && BRD_Stat(acScript, &st) == 0 && S_ISREG(st.st_mode)) {
        /* written for the unit's own file system: it runs as a package's script does */
        if (RunBankScript(acScript) != 0) {
            LOG_VF(IVRA_LOG_ERR, "!");
        }
    }
    if (IVRA_ConvertFileFormat(g_acVersionText, VERSION_TEXT_LEN, acBackup, u16BackupLen) != 0) {
        LOG_VF(IVRA_LOG_ERR, "convert file fail");
    }
    return 0;
}

u16 CSysMaintainManager::OnRevision(const MsgHead *pstMsg)
{
    u16 u16Result = 1;
    if (pstMsg->u16MsgType == IVRA_MSG_UPD_MANU_REVS_QUERY) {
        LOG_VF(IVRA_LOG_ERR, "ManuRevsQuery");
        u16Result = CompareBankBspVersions();
    } else {
        u16Result = SysMaintain_Rollback();
    }
    LOG_VF(IVRA_LOG_ERR, "%d", u16Result);
    const u8 au8Answer[3] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8), IVRA_FILE_TYPE_APP};
    Answer(pstMsg, au8Answer, sizeof(au8Answer));
    return 0;
}
