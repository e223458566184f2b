/*
 * Product system-type storage. Files are copied and written in-process,
 * under a temporary name beside the target that is renamed over it once
 * whole, so no type name ever reaches a shell command and no half-written
 * file is left behind. Type names from the EEPROM become file names only
 * after the same check as every other type name.
 */
#include "ivra_sys_diff_interface.h"

#include <cstring>

#include "board.h"
#include "drv_eeprom.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_old_e2_convert.h"
#include "ivra_plc.h"
#include "ivra_public.h"

#define SYSDIFF_LOG(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

bool AllBlank(const u8 *pu8Data, u32 u32Len)
{
    for (u32 i = 0; i < u32Len; ++i) {
        if (pu8Data[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

/* The 36-byte head of the EEPROM copy; false when it does not answer whole or is blank. */
bool ReadE2Head(u8 *pu8Head)
{
    i32 i32Got = DRV_EepromRead(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_HEAD_AT, pu8Head, SYSTYPE_HEAD_LEN);
    return i32Got == static_cast<i32>(SYSTYPE_HEAD_LEN) && !AllBlank(pu8Head, SYSTYPE_HEAD_LEN);
}

void DeletePlcFile()
{
    int iRet = IVRA_FDelete(IVRA_MODULE_SYSTEM, IVRA_PLC_CFG_PATH, __FILE__, __LINE__);
    SYSDIFF_LOG("Del Plc File %d", iRet);
}

/* The bin directory could not be opened: it is made (in-process, not by a shell). */
void MakeBinDir()
{
    if (BRD_MkdirAll(IVRA_SYSTYPE_BIN_DIR, 0755) != 0) {
        IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_ERR, "mkdir %s failed", IVRA_SYSTYPE_BIN_DIR);
    }
}

/* The n-th listed entry (from 1) of the bin directory into pszName, or the count with u16N 0. */
u16 WalkBinDir(u16 u16N, char *pszName, u16 *pu16Count)
{
    DIR *pDir = BRD_OpenDir(IVRA_SYSTYPE_BIN_DIR);
    if (pDir == nullptr) {
        SYSDIFF_LOG("opendir %s failed \n", IVRA_SYSTYPE_BIN_DIR);
        MakeBinDir();
        return 1;
    }
    u16 u16Count = 0;
    u16 u16Ret = 1;
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        if (pEntry->d_name[0] == '.') {
            continue;
        }
        ++u16Count;
        if (u16N != 0 && u16Count == u16N) {
            if (strlen(pEntry->d_name) < SYSTYPE_NAME_LEN) {
                snprintf(pszName, SYSTYPE_NAME_LEN, "%s", pEntry->d_name);
                u16Ret = 0;
            }
            break;
        }
    }
    closedir(pDir);
    if (pu16Count != nullptr) {
        *pu16Count = u16Count;
    }
    return (u16N == 0) ? 0 : u16Ret;
}

/* Checks a difference file held in memory (the backup on its way to the
 * EEPROM): the records end where the file does and the checksum holds. */
bool BackupImageOk(const u8 *pu8File, u32 u32Size)
{
    SysTypeHeadInfo stHead;
    SysType_UnpackHead(pu8File, &stHead);
    u16 u16Count = static_cast<u16>(stHead.u8CmdNumLow | (stHead.u8CmdNumHigh << 8));
    SYSDIFF_LOG("u16CmdNum = %0x", u16Count);
    u32 u32Sum = SysType_ByteSum(pu8File, SYSTYPE_HEAD_SUM_LEN);
    u32 u32At = SYSTYPE_HEAD_LEN;
    for (u16 i = 0; i < u16Count; ++i) {
        if (u32At + 2u > u32Size) {
            SYSDIFF_LOG("%d", i);
            return false;
        }
        u16 u16Kind = static_cast<u16>(pu8File[u32At] | (pu8File[u32At + 1] << 8));
        u32 u32Len = SYSTYPE_RECORD_LEN;
        if (u16Kind > SYSTYPE_KIND_FIXED_MAX) {
            SYSDIFF_LOG("-------------u16CmdNum = %0x, u16CmdType = %0x", u16Count, u16Kind);
            if (u32At + 4u > u32Size) {
                return false;
            }
            u32Len = 4u + static_cast<u32>(pu8File[u32At + 2] | (pu8File[u32At + 3] << 8));
        } else {
            SYSDIFF_LOG("********u16CmdNum = %0x, u16CmdType = %0x", u16Count, u16Kind);
        }
        if (u32At + u32Len > u32Size) {
            return false;
        }
        u32Sum += SysType_ByteSum(pu8File + u32At, u32Len);
        u32At += u32Len;
    }
    if (u32Sum != stHead.u32ChkSum) {
        SYSDIFF_LOG("%d %d", stHead.u32ChkSum, u32Sum);
        return false;
    }
    return u32At == u32Size;
}

}  // namespace

void IVRA_SysTypeHeadName(const u8 *pu8Head, char *pszName)
{
    char szRaw[SYSTYPE_NAME_LEN + 1] = {0};
    memcpy(szRaw, pu8Head + 4, SYSTYPE_NAME_LEN);
    snprintf(pszName, SYSTYPE_NAME_LEN, "%s", szRaw);
}

u16 CSysDiffInterface::GetBinFileNum()
{
    u16 u16Count = 0;
    return (WalkBinDir(0, nullptr, &u16Count) == 0) ? u16Count : 0;
}

u16 CSysDiffInterface::GetBinFileName(u16 u16N, char *pszName)
{
    if (pszName == nullptr || u16N == 0) {
        return 1;
    }
    return WalkBinDir(u16N, pszName, nullptr);
}

u16 CSysDiffInterface::ReadE2TypeName(char *pszName)
{
    u8 au8Head[SYSTYPE_HEAD_LEN];
    if (pszName == nullptr || !ReadE2Head(au8Head)) {
        return 1;
    }
    IVRA_SysTypeHeadName(au8Head, pszName);
    /* the EEPROM names another type than the backup: the logic written for
     * the old one goes. The names are compared as texts: the older firmware
     * leaves whatever follows the terminator, the backup is zero-filled. */
    FILE *pBackup = BRD_FOpen(IVRA_SYSTYPE_BACKUP_PATH, "r");
    if (pBackup == nullptr) {
        SYSDIFF_LOG("C2E");
        return 0;
    }
    u8 au8Backup[SYSTYPE_HEAD_LEN];
    if (fread(au8Backup, 1, sizeof(au8Backup), pBackup) == sizeof(au8Backup)) {
        char szBackupName[SYSTYPE_NAME_LEN];
        IVRA_SysTypeHeadName(au8Backup, szBackupName);
        if (strcmp(szBackupName, pszName) != 0) {
            DeletePlcFile();
        }
    }
    fclose(pBackup);
    return 0;
}

u16 CSysDiffInterface::ConvertE2ToBin(const char *pszName)
{
    (void)pszName;   /* the file is named by the EEPROM head */
    u8 au8Head[SYSTYPE_HEAD_LEN];
    if (!ReadE2Head(au8Head)) {
        return 1;
    }
    if (au8Head[1] < SYSTYPE_VERSION) {
        SYSDIFF_LOG("Old Zev Ver conver to iVra Ver");
        return TransformToIvraBinFromE2();
    }
    SysTypeHeadInfo stHead;
    SysType_UnpackHead(au8Head, &stHead);
    u32 u32Count = static_cast<u32>(stHead.u8CmdNumLow | (stHead.u8CmdNumHigh << 8));
    u32 u32Size = SYSTYPE_HEAD_LEN + SYSTYPE_RECORD_LEN * u32Count;
    if (u32Size > IVRA_SYSTYPE_E2_MAX) {
        SYSDIFF_LOG("%d", u32Count);
        return 1;
    }
    /* the copy is read once and written from what was checked */
    u8 au8File[IVRA_SYSTYPE_E2_MAX];
    memcpy(au8File, au8Head, SYSTYPE_HEAD_LEN);
    u32 u32Records = u32Size - SYSTYPE_HEAD_LEN;
    if (u32Records != 0) {
        i32 i32Got = DRV_EepromRead(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_RECORDS_AT, au8File + SYSTYPE_HEAD_LEN,
                                    u32Records);
        if (i32Got != static_cast<i32>(u32Records)) {
            SYSDIFF_LOG("%d", static_cast<int>(i32Got));
            return 1;
        }
    }
    u32 u32Sum = SysType_ByteSum(au8File, SYSTYPE_HEAD_SUM_LEN) +
                 SysType_ByteSum(au8File + SYSTYPE_HEAD_LEN, u32Records);
    if (u32Sum != stHead.u32ChkSum) {
        SYSDIFF_LOG("%d %d", stHead.u32ChkSum, u32Sum);
        return 1;
    }
    char szName[SYSTYPE_NAME_LEN];
    IVRA_SysTypeHeadName(au8Head, szName);
    if (SysType_NameIsSafe(szName) == 0) {
        SYSDIFF_LOG("systype name err %s", szName);
        return 1;
    }
    char szPath[SYSTYPE_PATH_LEN];
    snprintf(szPath, sizeof(szPath), "%s%s", IVRA_SYSTYPE_BIN_DIR, szName);
    if (SysType_WriteFile(szPath, au8File, u32Size) != 0) {
        SYSDIFF_LOG("!");
        return 1;
    }
    return 0;
}

u16 CSysDiffInterface::WriteBackupToE2(u32 u32TypeChanged)
{
    FILE *pBackup = BRD_FOpen(IVRA_SYSTYPE_BACKUP_PATH, "r");
    if (pBackup == nullptr) {
        SYSDIFF_LOG("C2E");
        return 1;
    }
    if (u32TypeChanged != 0) {
        DeletePlcFile();
    }
    u8 au8E2Head[SYSTYPE_HEAD_LEN];
    if (DRV_EepromRead(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_HEAD_AT, au8E2Head, SYSTYPE_HEAD_LEN) !=
        static_cast<i32>(SYSTYPE_HEAD_LEN)) {
        SYSDIFF_LOG("E2 Miss!");
        fclose(pBackup);
        return 0;
    }
    u32 u32Size = 0;
    if (SysType_FileSize(pBackup, SYSTYPE_FILE_MAX, &u32Size) != 0 || u32Size > IVRA_SYSTYPE_E2_MAX) {
        SYSDIFF_LOG("backup too large for the E2 %d", static_cast<int>(u32Size));
        fclose(pBackup);
        return 1;
    }
    u8 au8File[IVRA_SYSTYPE_E2_MAX];
    bool bRead = fseek(pBackup, 0, SEEK_SET) == 0 && fread(au8File, 1, u32Size, pBackup) == u32Size;
    fclose(pBackup);
    /* a head without a single record is not worth a copy */
    if (!bRead || u32Size < SYSTYPE_HEAD_LEN + 2u) {
        SYSDIFF_LOG("%d", static_cast<int>(u32Size));
        return 1;
    }
    if (!BackupImageOk(au8File, u32Size)) {
        return 1;
    }
    if (DRV_EepromWrite(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_HEAD_AT, au8File, SYSTYPE_HEAD_LEN) !=
        static_cast<i32>(SYSTYPE_HEAD_LEN)) {
        SYSDIFF_LOG("%d", static_cast<int>(SYSTYPE_HEAD_LEN));
        return 1;
    }
    u32 u32Rest = u32Size - SYSTYPE_HEAD_LEN;
    if (DRV_EepromWrite(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_RECORDS_AT, au8File + SYSTYPE_HEAD_LEN, u32Rest) !=
        static_cast<i32>(u32Rest)) {
        return 1;
    }
    return 0;
}

u16 CSysDiffInterface::CopyBackupToBin(const char *pszName)
{
    if (SysType_NameIsSafe(pszName) == 0) {
        return 1;
    }
    char szTarget[SYSTYPE_PATH_LEN];
    snprintf(szTarget, sizeof(szTarget), "%s%s", IVRA_SYSTYPE_BIN_DIR, pszName);
    return (SysType_CopyFile(IVRA_SYSTYPE_BACKUP_PATH, szTarget) == 0) ? 0 : 1;
}

u16 CSysDiffInterface::GetBackupFilePath(char *pszPath)
{
    if (pszPath == nullptr) {
        return 1;
    }
    snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", IVRA_SYSTYPE_BACKUP_PATH);
    return 0;
}

u16 CSysDiffInterface::GetBinDir(char *pszPath)
{
    if (pszPath == nullptr) {
        return 1;
    }
    snprintf(pszPath, SYSTYPE_PATH_LEN, "%s", IVRA_SYSTYPE_BIN_DIR);
    return 0;
}
