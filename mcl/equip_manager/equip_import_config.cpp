/*
 * Configuration import 0x0132: finding and checking the files of an export
 * set, converting older alarm files, staging and installing the set, and
 * the reloads that make the running system take it.
 */
#include "equip_import_config.h"

#include <cstring>
#include <new>

#include <sys/stat.h>

#include "board.h"
#include "equip_alarm.h"
#include "equip_base.h"
#include "equip_mem.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

// Both macros log at error level, so plain progress lines appear as errors too. They differ in the
// module the line is logged under: EQM_SEARCH_LOG uses the system maintenance module.
#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)
#define EQM_SEARCH_LOG(...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, __VA_ARGS__)

// Appended straight to the live path, so "x.ivra" is staged as "x.ivratemp" in the same folder.
// That lets InstallFile finish with a rename, which cannot cross file systems.
constexpr char kTempSuffix[] = "temp";
constexpr char kSettingsExportStem[] = "eqmg_equip_";
constexpr u32 kSettingsDataLenAt = 10;   /* u16 D in the settings file's head */
constexpr u32 kTempSuffixLen = sizeof(kTempSuffix) - 1;

// Set by the first GetInstance call and kept from then on; nothing here deletes it.
CEquipImportConfig *g_pImportConfig = nullptr;

/* Where an interrupted import may have left a "temp" file. */
const char *const kTempPrefixes[] = {
    EQM_EQUIP_FILE_PREFIX,
    EQM_ALARM_FILE_PREFIX,
    EQM_ALARM_ENABLE_PATH,
    EQM_ALARM_V2_PREFIX,
};

/* The name of a live file without folder and without ".ivra": the prefix of its export files. */
void ExportStem(const char *pszLive, char *pszOut, u32 u32Size)
{
    // Takes what follows the last "/" and cuts a closing ".ivra": "/home/sys_cfg/x.ivra" gives
    // "x". A name without that ending is kept whole, and the result is cut to u32Size.
    const char *pszSlash = strrchr(pszLive, '/');
    const char *pszName = (pszSlash != nullptr) ? pszSlash + 1 : pszLive;
    size_t uLen = strlen(pszName);
    const size_t uSuffix = strlen(EQM_EQUIP_FILE_SUFFIX);
    if (uLen >= uSuffix && strcmp(pszName + uLen - uSuffix, EQM_EQUIP_FILE_SUFFIX) == 0) {
        uLen -= uSuffix;
    }
    (void)snprintf(pszOut, u32Size, "%.*s", static_cast<int>(uLen), pszName);
}

/* The settings export name of a type's instances up to the rank: "eqmg_equip_T" + type + "N". */
void SettingsRankPrefix(u16 u16TypeId, char *pszOut, u32 u32Size)
{
    (void)snprintf(pszOut, u32Size, "%sT%04xN", kSettingsExportStem, u16TypeId);
}

/* The highest rank of a settings export of the type in the folder, 0 when it holds none. */
u16 HighestExportRank(const char *pszDir, u16 u16TypeId)
{
    // Names carry the rank as four lower-case hex digits behind the prefix. For type 0x0012,
    // "eqmg_equip_T0012N001a" yields rank 0x1a, that is 26. A folder that does not open gives 0,
    // just as one without exports does.
    char szPrefix[EQM_PATH_BUF];
    SettingsRankPrefix(u16TypeId, szPrefix, sizeof(szPrefix));
    const size_t uPrefix = strlen(szPrefix);
    DIR *pDir = BRD_OpenDir(pszDir);
    if (pDir == nullptr) {
        return 0;
    }
    u16 u16Highest = 0;
    for (dirent *pstEntry = readdir(pDir); pstEntry != nullptr; pstEntry = readdir(pDir)) {
        const char *pszName = pstEntry->d_name;
        if (strlen(pszName) > EQM_IMPORT_NAME_MAX || strncmp(pszName, szPrefix, uPrefix) != 0) {
            continue;
        }
        u16 u16Rank = 0;
        bool bHex = true;
        // The loop stops at the first character that is no lower-case hex digit. The closing NUL
        // is one of those, so a name shorter than prefix and rank is not read past its end.
        for (u32 i = 0; i < 4 && bHex; ++i) {
            const char c = pszName[uPrefix + i];
            const int iDigit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            bHex = iDigit >= 0;
            u16Rank = static_cast<u16>((u16Rank << 4) | static_cast<u16>(bHex ? iDigit : 0));
        }
        char szPath[EQM_PATH_BUF];
        struct stat stInfo;
        (void)snprintf(szPath, sizeof(szPath), "%s%s", pszDir, pszName);
        // Links and folders with a fitting name do not count, in line with FindExportFile, which
        // skips them as well.
        if (bHex && BRD_Lstat(szPath, &stInfo) == 0 && S_ISREG(stInfo.st_mode) && u16Rank > u16Highest) {
            u16Highest = u16Rank;
        }
    }
    closedir(pDir);
    return u16Highest;
}

/* A settings file holds the D bytes of records its head counts (the check
 * walks the record heads only, so a file cut inside its last value would
 * pass it). */
bool SettingsContentThere(const char *pszPath)
{
    FILE *pFile = EquipOpenFile(pszPath, "r");
    if (pFile == nullptr) {
        return false;
    }
    // Cleared so that the length is taken from defined bytes even after a short read; bHead then
    // makes the result false.
    u8 au8Head[EQM_CFG_HEAD_LEN] = {0};
    const bool bHead = fread(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head);
    const long lSize = EquipFileSize(pFile);
    fclose(pFile);
    const u8 *p = au8Head + kSettingsDataLenAt;
    u16 u16DataLen = 0;
    IVRA_GetU16LE(&p, &u16DataLen);
    // With D = 300 the file must have at least EQM_CFG_HEAD_LEN + 300 bytes. Extra bytes at the
    // end are accepted.
    return bHead && lSize >= static_cast<long>(EQM_CFG_HEAD_LEN + u16DataLen);
}

/* A file of the set that matched but cannot be taken: the whole set is refused. */
bool Unusable(u16 u16Result) { return u16Result == EQM_ERR_IMPORT_FILE || u16Result == EQM_ERR_IMPORT_NAME_LONG; }

// Several matches still prove that the set carries such a file, so an ambiguous result counts as
// found. ProcImportMsg uses this to decide whether relations and enables must be there too.
bool Found(u16 u16Result) { return u16Result == 0 || u16Result == EQM_ERR_IMPORT_AMBIGUOUS; }

}  // namespace

CEquipImportConfig *CEquipImportConfig::GetInstance()
{
    if (g_pImportConfig == nullptr) {
        g_pImportConfig = new CEquipImportConfig;
    }
    return g_pImportConfig;
}

// A plain function, since that is what Init hands to the equipment manager as its callback; it
// passes the message on to the single import object.
u16 EquipCfgImportHook(const MsgHead *pstMsg)
{
    CEquipImportConfig *pImport = CEquipImportConfig::GetInstance();
    return (pImport != nullptr) ? pImport->ProcImportMsg(pstMsg) : 1;
}

// Only a missing object is reported. The result of Init, which tells whether the temp folders
// could be opened, is dropped and does not make the start fail.
u16 EquipImportConfigInit(void)
{
    CEquipImportConfig *pImport = CEquipImportConfig::GetInstance();
    if (pImport == nullptr) {
        return 1;
    }
    (void)pImport->Init();
    return 0;
}

u16 CEquipImportConfig::Init()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        pManager->SetCfgImportCallback(EquipCfgImportHook);
    }
    (void)FinishMarkedImport();
    return RemoveTempFiles();
}

namespace {

/* A marker line names a live file the import may replace: one of the
 * prefixes' files in their folder, no other folder, no "..". */
bool MarkedLivePath(const char *pszLine, size_t uLen)
{
    // The line must leave room for the "temp" suffix under the same limit that StageFile applies,
    // so a path that could be staged also passes here. A NUL inside would make the path shorter
    // than the line that was checked.
    if (uLen == 0 || uLen + kTempSuffixLen >= EQM_IMPORT_NAME_MAX || memchr(pszLine, '\0', uLen) != nullptr) {
        return false;
    }
    for (const char *pszPrefix : kTempPrefixes) {
        const size_t uPrefix = strlen(pszPrefix);
        const char *pszSlash = strrchr(pszPrefix, '/');
        const size_t uDir = static_cast<size_t>(pszSlash - pszPrefix) + 1;
        // The prefix fixes the folder, and no further "/" may follow that folder part. The line
        // therefore names an entry of the folder itself, not something in a folder below it.
        if (uLen >= uPrefix && strncmp(pszLine, pszPrefix, uPrefix) == 0 &&
            memchr(pszLine + uDir, '/', uLen - uDir) == nullptr) {
            return true;
        }
    }
    return false;
}

/* The marker of a staged set: its live paths, one a line, written whole. */
u16 WriteMarker(const char *const *ppszLive, u32 u32Count)
{
    // EQM_IMPORT_NAME_MAX per line is enough: StageFile accepts a live path only when it stays
    // below that limit with "temp" added, which leaves room for the newline.
    const u32 u32Size = u32Count * EQM_IMPORT_NAME_MAX + 1;
    char *pszText = static_cast<char *>(EQM_ALLOC(u32Size));
    if (pszText == nullptr) {
        return EQM_ERR_COPY;
    }
    u32 u32Len = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        const int iLen = snprintf(pszText + u32Len, u32Size - u32Len, "%s\n", ppszLive[i]);
        // snprintf returns the length it would have needed, so a value that reaches the remaining
        // room means a cut line. A cut path in the marker would name the wrong file, so nothing is
        // written then.
        if (iLen <= 0 || static_cast<u32>(iLen) >= u32Size - u32Len) {
            EQM_FREE(pszText);
            return EQM_ERR_COPY;
        }
        u32Len += static_cast<u32>(iLen);
    }
    const int iRet = BRD_WriteFileWhole(EQM_IMPORT_MARKER_PATH, pszText, u32Len, 0600, false);
    EQM_FREE(pszText);
    return (iRet == 0) ? 0 : EQM_ERR_COPY;
}

// The folder is synced after the unlink so that the marker does not come back after a power cut.
void RemoveMarker()
{
    if (BRD_Unlink(EQM_IMPORT_MARKER_PATH) == 0) {
        (void)EquipSyncFolderOf(EQM_IMPORT_MARKER_PATH);
    }
}

}  // namespace

// Completes an import that was cut off between writing the marker and removing it. The whole set
// had passed its checks and was staged by then, so the remaining temp files are renamed forward
// instead of being thrown away.
u16 CEquipImportConfig::FinishMarkedImport()
{
    BRD_RemoveWholeFileTemp(EQM_IMPORT_MARKER_PATH);   /* a marker cut short: the set was never marked */
    FILE *pFile = BRD_FOpen(EQM_IMPORT_MARKER_PATH, "r");
    // No marker is the normal case at start: nothing was interrupted after staging.
    if (pFile == nullptr) {
        return 0;
    }
    const u32 u32Max = EQM_IMPORT_MAX_FILES * EQM_IMPORT_NAME_MAX;
    char *pszText = static_cast<char *>(EQM_ALLOC(u32Max + 1));
    if (pszText == nullptr) {
        fclose(pFile);
        return EQM_ERR_COPY;
    }
    const size_t uRead = fread(pszText, 1, u32Max, pFile);
    fclose(pFile);
    // The lines below are found by length, not by this NUL; it only closes the text.
    pszText[uRead] = '\0';
    EQM_LOG_ERR("import: finish the set of %s", EQM_IMPORT_MARKER_PATH);
    u16 u16Result = 0;
    for (size_t uAt = 0; uAt < uRead;) {
        const char *pszLine = pszText + uAt;
        const char *pszEnd = static_cast<const char *>(memchr(pszLine, '\n', uRead - uAt));
        // Without a closing newline the rest of the text is taken as the line, so that uAt moves
        // past uRead and the loop ends. The test below then drops that line, as it may be
        // incomplete.
        const size_t uLen = (pszEnd != nullptr) ? static_cast<size_t>(pszEnd - pszLine) : uRead - uAt;
        uAt += uLen + 1;
        if (pszEnd == nullptr || !MarkedLivePath(pszLine, uLen)) {
            continue;   /* not a line the import wrote */
        }
        char szLive[EQM_PATH_BUF];
        char szTemp[EQM_PATH_BUF];
        (void)snprintf(szLive, sizeof(szLive), "%.*s", static_cast<int>(uLen), pszLine);
        (void)snprintf(szTemp, sizeof(szTemp), "%s%s", szLive, kTempSuffix);
        struct stat stTemp;
        if (BRD_Lstat(szTemp, &stTemp) != 0 || !S_ISREG(stTemp.st_mode)) {
            continue;   /* renamed before the cut */
        }
        // A failed rename is noted and the remaining lines are still worked through, so as much of
        // the set as possible is put in place.
        if (BRD_Rename(szTemp, szLive) != 0) {
            EQM_LOG_ERR("import: %s stays staged", szLive);
            u16Result = EQM_ERR_COPY;
        }
    }
    EQM_FREE(pszText);
    // The marker goes only after every rename needed has succeeded and its folder has been synced.
    // Removed earlier, it could vanish while a rename was not yet on the medium.
    if (u16Result == 0 && EquipSyncFolderOf(EQM_IMPORT_MARKER_PATH) == 0) {
        RemoveMarker();
    }
    return u16Result;
}

// Goes through the folder of each prefix and deletes names that start with the prefix's last part
// and end in "temp". A folder that cannot be opened sets the result but does not keep the others
// from being cleaned.
u16 CEquipImportConfig::RemoveTempFiles()
{
    u16 u16Result = 0;
    for (const char *pszPrefix : kTempPrefixes) {
        const char *pszSlash = strrchr(pszPrefix, '/');
        char szDir[EQM_PATH_BUF];
        (void)snprintf(szDir, sizeof(szDir), "%.*s", static_cast<int>(pszSlash - pszPrefix + 1), pszPrefix);
        const char *pszName = pszSlash + 1;
        EQM_LOG_ERR("%s%s", szDir, pszName);
        DIR *pDir = BRD_OpenDir(szDir);
        if (pDir == nullptr) {
            EQM_LOG_ERR("Del err %d", EQM_ERR_IMPORT_DIR_OPEN);
            u16Result = EQM_ERR_IMPORT_DIR_OPEN;
            continue;
        }
        const size_t uPrefix = strlen(pszName);
        for (dirent *pstEntry = readdir(pDir); pstEntry != nullptr; pstEntry = readdir(pDir)) {
            const size_t uLen = strlen(pstEntry->d_name);
            // The length is tested against the suffix first, because the comparison below steps
            // back kTempSuffixLen characters from the end of the name.
            if (uLen > EQM_IMPORT_NAME_MAX || uLen < kTempSuffixLen || strncmp(pstEntry->d_name, pszName, uPrefix) != 0 ||
                strcmp(pstEntry->d_name + uLen - kTempSuffixLen, kTempSuffix) != 0) {
                continue;
            }
            /* the names come from the folder itself and hold no "/" */
            char szPath[EQM_PATH_BUF];
            (void)snprintf(szPath, sizeof(szPath), "%s%s", szDir, pstEntry->d_name);
            EQM_LOG_ERR("%s", szPath);
            (void)BRD_Unlink(szPath);
        }
        closedir(pDir);
    }
    return u16Result;
}

/* ---- finding files ---- */

u16 CEquipImportConfig::TakeDir(const MsgHead *pstMsg, char *pszDir)
{
    // The payload starts with u8 L and L bytes of folder name. A payload that ends too early gets
    // a result of its own, since ProcImportMsg returns on it without sending an answer.
    CPayloadReader reader(pstMsg);
    u8 u8Len = 0;
    (void)reader.GetU8(&u8Len);
    const u8 *pu8Dir = reader.Take(u8Len);
    if (pu8Dir == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u8Len > EQM_IMPORT_DIR_MAX) {
        return EQM_ERR_IMPORT_DIR_LONG;
    }
    char szText[EQM_IMPORT_DIR_MAX + 1] = {0};
    // Copies up to the first NUL, or all L bytes when there is none; the cleared buffer supplies
    // the terminator. An empty text is refused by EquipConfinePath, which wants a leading "/".
    memcpy(szText, pu8Dir, strnlen(reinterpret_cast<const char *>(pu8Dir), u8Len));
    /* the folder comes from the requester: only an export area is read */
    return EquipConfinePath(szText, EQM_AREAS_CFG_TRANSFER, true, pszDir, EQM_PATH_BUF);
}

// Looks for the one regular file in the folder whose name starts with the prefix. The rest of the
// name is free, so exports may carry endings of their own. On success pszPath gets a canonical
// path and must have room for it.
u16 CEquipImportConfig::FindExportFile(const char *pszPrefix, const char *pszDir, char *pszPath)
{
    DIR *pDir = (pszPrefix != nullptr && pszDir != nullptr) ? BRD_OpenDir(pszDir) : nullptr;
    if (pDir == nullptr) {
        return EQM_ERR_IMPORT_DIR_OPEN;
    }
    const size_t uPrefix = strlen(pszPrefix);
    // Doubles as the search state: it stays at "no file" until the first match and becomes 0 with
    // it.
    u16 u16Ret = EQM_ERR_IMPORT_NO_FILE;
    for (dirent *pstEntry = readdir(pDir); pstEntry != nullptr; pstEntry = readdir(pDir)) {
        if (strlen(pstEntry->d_name) > EQM_IMPORT_NAME_MAX || strncmp(pstEntry->d_name, pszPrefix, uPrefix) != 0) {
            continue;
        }
        char szJoined[EQM_PATH_BUF];
        int iLen = snprintf(szJoined, sizeof(szJoined), "%s%s", pszDir, pstEntry->d_name);
        // A joined path beyond the limit ends the search even after a match. Unusable recognises
        // this result, so the set is refused.
        if (iLen < 0 || iLen > static_cast<int>(EQM_IMPORT_NAME_MAX)) {
            EQM_SEARCH_LOG("file overflow");
            u16Ret = EQM_ERR_IMPORT_NAME_LONG;
            break;
        }
        char szFound[EQM_PATH_BUF];
        if (EquipConfinePath(szJoined, EQM_AREAS_CFG_TRANSFER, false, szFound, sizeof(szFound)) != 0) {
            continue;   /* a link or a folder is no export file */
        }
        // A second match ends the search, as readdir gives no fixed order by which to choose.
        // pszPath still holds the first match, but callers use it only when the result is 0.
        if (u16Ret == 0) {
            EQM_SEARCH_LOG("more file match");
            u16Ret = EQM_ERR_IMPORT_AMBIGUOUS;
            break;
        }
        memcpy(pszPath, szFound, strlen(szFound) + 1);
        u16Ret = 0;
    }
    closedir(pDir);
    return u16Ret;
}

// Matches by the instance's rank within its type, not by its equipment id: type 0x0012 with rank 2
// looks for "eqmg_equip_T0012N0002". The manager is not tested here; ProcImportMsg skips its
// settings loop when there is none.
u16 CEquipImportConfig::FindSettings(const char *pszDir, const EquipInfo &stInfo, Candidate *pstOut)
{
    CIvraEquipManager *pManager = GetEquipManager();
    char szPrefix[EQM_PATH_BUF];
    const u16 u16Rank = pManager->GetEquipOrderInType(stInfo.u16EquipTypeId, stInfo.u16EquipId);
    (void)snprintf(szPrefix, sizeof(szPrefix), "%sT%04xN%04x", kSettingsExportStem, stInfo.u16EquipTypeId, u16Rank);
    EQM_LOG_ERR("%s", szPrefix);
    EQM_LOG_ERR("%s", pszDir);
    u16 u16Ret = FindExportFile(szPrefix, pszDir, pstOut->szFound);
    if (u16Ret != 0) {
        EQM_LOG_ERR("wild err=%x", u16Ret);
        return u16Ret;
    }
    u16Ret = pManager->CheckEquipCfgFile(stInfo.u16EquipId, pstOut->szFound);
    // Runs after the manager's own check and adds what that one does not look at, the bytes of the
    // last value.
    if (u16Ret == 0 && !SettingsContentThere(pstOut->szFound)) {
        u16Ret = EQM_ERR_CFG_LENGTH;
    }
    if (u16Ret != 0) {
        EQM_LOG_ERR("check err=%x", u16Ret);
        // The exact error goes to the log only. Callers get EQM_ERR_IMPORT_FILE, the value by
        // which Unusable tells a bad file from a missing one.
        return EQM_ERR_IMPORT_FILE;
    }
    pstOut->eKind = kSettings;
    pstOut->u16Id = stInfo.u16EquipId;
    // The live name is built from this unit's own type and id, so the name in the export folder
    // has no say in where the file ends up.
    return EquipCfgFileName(stInfo.u16EquipTypeId, stInfo.u16EquipId, pstOut->szLive) == 0 ? 0 : EQM_ERR_IMPORT_FILE;
}

// Prepares an older set for one type: when the folder holds the type's old alarm file, the newer
// alarm and relation files are made from it inside the export folder. Results are not returned;
// FindAlarmFile and FindFixedFile simply find what was written, and check it like an exported
// file.
void CEquipImportConfig::ConvertOldFiles(const char *pszDir, u16 u16TypeId)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr || pszDir == nullptr) {
        EQM_LOG_ERR("get receiver dir err");
        return;
    }
    char szName[EQUIP_RECORD_NAME_LEN] = {0};
    char szPrefix[EQM_PATH_BUF];
    char szOld[EQM_PATH_BUF];
    char szFound[EQM_PATH_BUF];
    if (pDefs->GetOldAlarmFileName(u16TypeId, szName) != 0) {
        return;
    }
    ExportStem(szName, szPrefix, sizeof(szPrefix));
    // Without exactly one old file there is nothing to convert, and the relation flags stay as
    // they are.
    if (FindExportFile(szPrefix, pszDir, szOld) != 0) {
        return;
    }
    memset(szName, 0, sizeof(szName));
    const u16 u16NameRet = pDefs->GetTypeAlarmFileName(u16TypeId, szName);
    ExportStem(szName, szPrefix, sizeof(szPrefix));
    if (FindExportFile(szPrefix, pszDir, szFound) != 0) {
        // The new file gets the live file's name within the export folder, so its stem is the
        // prefix FindAlarmFile searches for.
        const char *pszSlash = strrchr(szName, '/');
        char szJoined[EQM_PATH_BUF];
        char szNew[EQM_PATH_BUF];
        (void)snprintf(szJoined, sizeof(szJoined), "%s%s", pszDir, (pszSlash != nullptr) ? pszSlash + 1 : szName);
        EQM_LOG_ERR(" GetAlarmAttributeV2FileName:%#x, name:%s", u16NameRet, szJoined);
        /* what the conversion writes stays in the folder, and never through a link */
        if (EquipConfinePath(szJoined, EQM_AREAS_CFG_TRANSFER, false, szNew, sizeof(szNew)) == 0) {
            (void)pDefs->ConvertOldAlarmFile(u16TypeId, szOld, szNew);
        }
    }
    char szRelationPrefix[EQM_PATH_BUF];
    ExportStem(EQM_ALARM_RELATION_PATH, szRelationPrefix, sizeof(szRelationPrefix));
    // The folder is searched for relations just once per import, before the first conversion. A
    // search for each type would find the file written for the first type and leave out the
    // relations of the others.
    if (m_u8RelationsChecked == 0) {
        if (FindExportFile(szRelationPrefix, pszDir, szFound) != 0) {
            m_u8RelationsPresent = 0;
        }
        m_u8RelationsChecked = 1;
    }
    // Reached for each type with an old file, and every such type is converted into the same
    // relation file.
    if (m_u8RelationsPresent == 0) {
        char szJoined[EQM_PATH_BUF];
        char szRelations[EQM_PATH_BUF];
        (void)snprintf(szJoined, sizeof(szJoined), "%s%s%s", pszDir, szRelationPrefix, EQM_EQUIP_FILE_SUFFIX);
        EQM_LOG_ERR("convert alarm relation:%#x; name:%s", 0, szJoined);
        if (EquipConfinePath(szJoined, EQM_AREAS_CFG_TRANSFER, false, szRelations, sizeof(szRelations)) == 0) {
            (void)pDefs->ConvertOldAlarmRelations(u16TypeId, szOld, szRelations);
        }
    }
}

// GetTypeAlarmFileName gives the live path; its stem is the search prefix and the path itself
// later becomes the install target. The candidate's kind, id and live path are filled in only
// after the file has passed its check.
u16 CEquipImportConfig::FindAlarmFile(const char *pszDir, u16 u16TypeId, Candidate *pstOut)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    char szName[EQUIP_RECORD_NAME_LEN] = {0};
    u16 u16Ret = pDefs->GetTypeAlarmFileName(u16TypeId, szName);
    if (u16Ret != 0) {
        EQM_LOG_ERR("err=0x%x", u16Ret);
        return u16Ret;
    }
    char szPrefix[EQM_PATH_BUF];
    ExportStem(szName, szPrefix, sizeof(szPrefix));
    EQM_LOG_ERR("%s", szPrefix);
    EQM_LOG_ERR("rcv=%s", pszDir);
    u16Ret = FindExportFile(szPrefix, pszDir, pstOut->szFound);
    if (u16Ret != 0) {
        EQM_LOG_ERR("alm wild err=%x", u16Ret);
        return u16Ret;
    }
    u16Ret = pDefs->CheckTypeAlarmFile(u16TypeId, pstOut->szFound);
    // The check's own code is only logged; EQM_ERR_IMPORT_FILE makes the caller refuse the set.
    if (u16Ret != 0) {
        EQM_LOG_ERR("check err=0x%x", u16Ret);
        return EQM_ERR_IMPORT_FILE;
    }
    pstOut->eKind = kAlarms;
    pstOut->u16Id = u16TypeId;
    memcpy(pstOut->szLive, szName, strlen(szName) + 1);
    return 0;
}

// Serves the two files that exist once per unit. Any kind other than kRelations is handled as the
// enables, so call it with these two only.
u16 CEquipImportConfig::FindFixedFile(const char *pszDir, FileKind eKind, Candidate *pstOut)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    const char *pszLive = (eKind == kRelations) ? EQM_ALARM_RELATION_PATH : EQM_ALARM_ENABLE_PATH;
    char szPrefix[EQM_PATH_BUF];
    ExportStem(pszLive, szPrefix, sizeof(szPrefix));
    EQM_LOG_ERR("%s, %s", pszDir, szPrefix);
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    u16 u16Ret = FindExportFile(szPrefix, pszDir, pstOut->szFound);
    if (u16Ret != 0) {
        EQM_LOG_ERR("Alm err!");
        return u16Ret;
    }
    u16Ret = (eKind == kRelations) ? pDefs->CheckImportRelationFile(pstOut->szFound)
                                   : pDefs->CheckEnableFile(pstOut->szFound);
    if (u16Ret != 0) {
        EQM_LOG_ERR("check err=%x", u16Ret);
        return EQM_ERR_IMPORT_FILE;
    }
    pstOut->eKind = eKind;
    // These files belong to no instance or type, and their reloads take no id.
    pstOut->u16Id = 0;
    memcpy(pstOut->szLive, pszLive, strlen(pszLive) + 1);
    return 0;
}

/* ---- putting files in place ---- */

u16 CEquipImportConfig::CopyFile(const char *pszSource, const char *pszDest)
{
    if (EquipCopyFile(pszSource, pszDest) != 0) {
        EQM_LOG_ERR("noexist %s", pszDest);
        EQM_LOG_ERR("cpy src=%s des=%s Err", pszSource, pszDest);
        return EQM_ERR_COPY;
    }
    return 0;
}

// Copies the found file beside its live file under the temp name. The live file is not touched, so
// a set can still be given up without trace after any number of these calls.
u16 CEquipImportConfig::StageFile(const char *pszLive, const char *pszFound)
{
    char szTemp[EQM_PATH_BUF];
    int iLen = snprintf(szTemp, sizeof(szTemp), "%s%s", pszLive, kTempSuffix);
    if (iLen < 0 || iLen >= static_cast<int>(EQM_IMPORT_NAME_MAX)) {
        EQM_LOG_ERR("err");
        EQM_LOG_ERR("get err=%x", 1);
        return 1;
    }
    // The caller cleans up only the files it has counted as staged, and this one is not among
    // them, so a partial copy has to be removed here.
    if (CopyFile(pszFound, szTemp) != 0) {
        EQM_LOG_ERR("Copy err=%x", EQM_ERR_IMPORT_FILE);
        (void)BRD_Unlink(szTemp);
        return EQM_ERR_IMPORT_FILE;
    }
    return 0;
}

// Expects StageFile to have succeeded for the same live path: it builds the temp name again
// without testing the length. A failure removes the temp file, and the live file stays as it was.
u16 CEquipImportConfig::InstallFile(const char *pszLive)
{
    char szTemp[EQM_PATH_BUF];
    (void)snprintf(szTemp, sizeof(szTemp), "%s%s", pszLive, kTempSuffix);
    /* a rename puts the whole file in place at once: the live file is the old one or the new one */
    if (BRD_Rename(szTemp, pszLive) != 0) {
        EQM_LOG_ERR("Copy err=%x", EQM_ERR_IMPORT_FILE);
        (void)BRD_Unlink(szTemp);
        return EQM_ERR_IMPORT_FILE;
    }
    /* the new name must be on the medium before the running system relies on it */
    (void)EquipSyncFolderOf(pszLive);
    return 0;
}

/* ---- reloads ---- */

u16 CEquipImportConfig::ReloadSettings(u16 u16EquipId)
{
    // Both the stored data and the equipment object must exist before anything is changed.
    CIvraEquipManager *pManager = GetEquipManager();
    CEquipBaseData *pData = pManager->GetEquipData(u16EquipId);
    CIvraEquipmentBase *pEquip = pManager->FindEquip(u16EquipId);
    if (pData == nullptr || pEquip == nullptr) {
        return EQM_ERR_EQUIP_ABSENT;
    }
    // The three steps depend on their order: defaults first, then the recorded values over them,
    // then the equipment object takes the result. Defaults applied later would wipe out the
    // records. A step that fails ends the reload.
    u16 u16Ret = pData->ResumeSetSigDefault(1);
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
        return EQM_ERR_IMPORT_RESUME;
    }
    u16Ret = pData->ResumeFromRecord(1);
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
        return EQM_ERR_IMPORT_RESUME;
    }
    u16Ret = pEquip->ImportSigValue();
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
        return EQM_ERR_IMPORT_MODEL;
    }
    return 0;
}

u16 CEquipImportConfig::ReloadEnables()
{
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Equips = pManager->GetEquipNum();
    u16 au16Ids[EQM_MAX_EQUIPS] = {0};
    // When the id list cannot be had, each round below ends in error 1, so the function fails
    // instead of using the cleared ids.
    const bool bIds = pManager->GetEquipIdList(au16Ids) == 0;
    u16 u16Result = 0;
    for (u16 i = 0; i < u16Equips; ++i) {
        EquipInfo stInfo = {};
        u16 u16Ret = bIds ? pManager->GetEquipInfo(au16Ids[i], &stInfo) : 1;
        CEquipBaseData *pData = (u16Ret == 0) ? pManager->GetEquipData(au16Ids[i]) : nullptr;
        if (u16Ret != 0 || pData == nullptr) {
            // Keeps the manager's error if there was one; otherwise the instance was known but had
            // no data.
            u16Ret = (u16Ret != 0) ? u16Ret : EQM_ERR_EQUIP_ABSENT;
            EQM_LOG_ERR("get err=0x%x i=0x%x", u16Ret, i);
        } else {
            u16Ret = pData->ReloadAlarmEnable();
        }
        /* every instance must take the enables for the file to count as imported */
        u16Result = (u16Result != 0) ? u16Result : u16Ret;
    }
    return u16Result;
}

/* ---- 0x0132 ---- */

void CEquipImportConfig::Classify(u16 u16Result, Step *pstStep, u32 *pu32Found)
{
    // Sorts one result into its step. 0 raises the counter, "no file" changes nothing, ambiguity
    // replaces the status and then stays, and any other error adds 1, so two bad results take a
    // status from 0 to 2. In the search phase the counter is also the index of the next free
    // candidate slot.
    if (u16Result == 0) {
        ++*pu32Found;
    } else if (u16Result == EQM_ERR_IMPORT_AMBIGUOUS) {
        pstStep->u16Status = EQM_ERR_IMPORT_AMBIGUOUS;
    } else if (u16Result != EQM_ERR_IMPORT_NO_FILE && pstStep->u16Status != EQM_ERR_IMPORT_AMBIGUOUS) {
        pstStep->u16Status = static_cast<u16>(pstStep->u16Status + 1);
    }
}

// Works in phases: search and check every file, stage the set, write the marker, then rename and
// reload file by file, and answer. Up to the marker the live files are untouched, so any problem
// before it can still refuse the set as a whole.
u16 CEquipImportConfig::ProcImportMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    char szDir[EQM_PATH_BUF] = {0};
    const u16 u16Dir = TakeDir(pstMsg, szDir);
    // Only a payload too short to hold the folder ends here without an answer. A folder that is
    // too long or not allowed goes on and takes the place of each search result below, so the
    // requester is told of the failure.
    if (u16Dir == EQM_ERR_MSG_SHORT) {
        return u16Dir;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    Candidate *pstFiles = static_cast<Candidate *>(EQM_ALLOC(sizeof(Candidate) * EQM_IMPORT_MAX_FILES));
    // One status per kind of file: 0 settings, 1 alarms, 2 relations, 3 enables.
    Step astSteps[4] = {};
    u32 u32Found = 0;
    u32 u32Imported = 0;
    // Without a manager or memory the request is treated as a refused set, which skips the loops
    // and still sends an answer.
    bool bRefused = pManager == nullptr || pstFiles == nullptr;
    bool bMissing = false;   /* the set itself shows that a file of it is gone */
    if (pstFiles != nullptr) {
        memset(pstFiles, 0, sizeof(Candidate) * EQM_IMPORT_MAX_FILES);
    }
    /* 1: the settings file of every present instance */
    const u16 u16Equips = (pManager != nullptr) ? pManager->GetEquipNum() : 0;
    u16 au16Ids[EQM_MAX_EQUIPS] = {0};
    const bool bIds = pManager != nullptr && pManager->GetEquipIdList(au16Ids) == 0;
    for (u16 i = 0; !bRefused && i < u16Equips; ++i) {
        EquipInfo stInfo = {};
        u16 u16Ret = bIds ? pManager->GetEquipInfo(au16Ids[i], &stInfo) : 1;
        if (u16Ret != 0) {
            EQM_LOG_ERR("get err=0x%x i=0x%x", u16Ret, i);
            continue;
        }
        // A failed search may leave the slot partly filled. u32Found does not move then, so the
        // next search writes over it. EQM_IMPORT_MAX_FILES has to cover every instance, every
        // alarm type and the two fixed files.
        u16Ret = (u16Dir != 0) ? u16Dir : FindSettings(szDir, stInfo, &pstFiles[u32Found]);
        /* an instance added after the export ranks above every export of its
         * type; a rank below the highest one exported is a file the set lost */
        const u16 u16Rank = pManager->GetEquipOrderInType(stInfo.u16EquipTypeId, stInfo.u16EquipId);
        // With ranks 1 to 3 on the unit, a set holding 1 and 3 lacks rank 2, since 3 > 2. In a set
        // holding 1 and 2, rank 3 is above the highest and counts as a later addition.
        if (u16Ret == EQM_ERR_IMPORT_NO_FILE && HighestExportRank(szDir, stInfo.u16EquipTypeId) > u16Rank) {
            EQM_LOG_ERR("set lacks T%04xN%04x", stInfo.u16EquipTypeId, u16Rank);
            // Kept apart from bRefused, which would end the loop: the search goes on, and the log
            // names each file that is lacking.
            bMissing = true;
        }
        bRefused = Unusable(u16Ret);
        Classify(u16Ret, &astSteps[0], &u32Found);
    }
    /* 2: the alarm file of every type, older files converted first */
    bool bAlarmFiles = false;
    // Missing alarm definitions do not refuse the set. The settings files can still be installed,
    // but the status set here makes the answer a failure.
    if (pDefs == nullptr) {
        astSteps[1].u16Status = EQM_ERR_ALARM_NO_DEFS;
    } else {
        const u16 u16Types = pDefs->GetTypeNum();
        u16 au16Types[EQUIP_ALARM_MAX_TYPES] = {0};
        (void)pDefs->GetTypeList(au16Types);
        for (u16 t = 0; !bRefused && t < u16Types; ++t) {
            // Conversion has to come before the search, because the search is meant to find the
            // file it writes.
            if (u16Dir == 0) {
                ConvertOldFiles(szDir, au16Types[t]);
            }
            u16 u16Ret = (u16Dir != 0) ? u16Dir : FindAlarmFile(szDir, au16Types[t], &pstFiles[u32Found]);
            bAlarmFiles = bAlarmFiles || Found(u16Ret);
            /* a set that holds settings of the type was made with its alarm file */
            if (u16Ret == EQM_ERR_IMPORT_NO_FILE && HighestExportRank(szDir, au16Types[t]) != 0) {
                EQM_LOG_ERR("set lacks alarms of %04x", au16Types[t]);
                bMissing = true;
            }
            bRefused = Unusable(u16Ret);
            Classify(u16Ret, &astSteps[1], &u32Found);
        }
    }
    /* an older set brings no relation file (it was converted above) and maybe no enables */
    const bool bOlderSet = m_u8RelationsPresent == 0;
    // Reset after each import, refused or not. Left as they are, the flags would carry this set's
    // answer about relations into the next one; bOlderSet has kept the value still needed below.
    m_u8RelationsChecked = 0;
    m_u8RelationsPresent = 1;
    /* 3 and 4: the relations and the enables, which a set with alarm files holds */
    const FileKind aeFixed[] = {kRelations, kEnables};
    for (u32 k = 0; k < 2 && !bRefused; ++k) {
        u16 u16Ret = (u16Dir != 0) ? u16Dir : FindFixedFile(szDir, aeFixed[k], &pstFiles[u32Found]);
        if (u16Ret == EQM_ERR_IMPORT_NO_FILE && bAlarmFiles && (aeFixed[k] == kRelations || !bOlderSet)) {
            EQM_LOG_ERR("set lacks %s", (aeFixed[k] == kRelations) ? "relations" : "enables");
            bMissing = true;
        }
        bRefused = Unusable(u16Ret);
        // k = 0 goes to step 2, the relations, and k = 1 to step 3, the enables.
        Classify(u16Ret, &astSteps[2 + k], &u32Found);
    }
    // The search is over, so a lacking file now counts like a bad one, and a single flag guards
    // the phases below.
    bRefused = bRefused || bMissing;
    /* only a set whose every file passed its check is put in place, as a whole */
    u32 u32Staged = 0;
    // u32Staged counts only files whose copy is complete. If the third of five fails it stands at
    // 2, and just those two temp files are removed below.
    while (!bRefused && u32Staged < u32Found) {
        if (StageFile(pstFiles[u32Staged].szLive, pstFiles[u32Staged].szFound) != 0) {
            bRefused = true;
            break;
        }
        ++u32Staged;
    }
    /* the staged set is recorded, durably, before its first rename */
    if (!bRefused && u32Found != 0) {
        const char **ppszLive = static_cast<const char **>(EQM_ALLOC(u32Found * sizeof(const char *)));
        u16 u16Marked = EQM_ERR_COPY;
        if (ppszLive != nullptr) {
            for (u32 i = 0; i < u32Found; ++i) {
                // The array borrows the paths inside pstFiles, so only the array itself is freed
                // and pstFiles has to outlive the call.
                ppszLive[i] = pstFiles[i].szLive;
            }
            // EquipCopyFile has synced the contents of the temp files but not their names. The
            // folder is synced first, so that the marker does not reach the medium before the
            // files it speaks of.
            u16Marked = (EquipSyncFolderOf(EQM_IMPORT_MARKER_PATH) == 0) ? WriteMarker(ppszLive, u32Found) : EQM_ERR_COPY;
            EQM_FREE(ppszLive);
        }
        if (u16Marked != 0) {
            EQM_LOG_ERR("import: no marker %x", u16Marked);
            bRefused = true;
        }
    }
    if (bRefused) {
        EQM_LOG_ERR("import refused, nothing installed");
        for (u32 i = 0; i < u32Staged; ++i) {
            char szTemp[EQM_PATH_BUF];
            (void)snprintf(szTemp, sizeof(szTemp), "%s%s", pstFiles[i].szLive, kTempSuffix);
            (void)BRD_Unlink(szTemp);
        }
        // With no files left, the install loop and the removal of the marker are skipped.
        u32Found = 0;
    }
    // Files are installed in the order they were found: settings, alarms, relations, enables. The
    // enables are thus reloaded after the alarm definitions and relations have been taken.
    for (u32 i = 0; i < u32Found; ++i) {
        const Candidate &stFile = pstFiles[i];
        Step *pstStep = &astSteps[(stFile.eKind == kSettings) ? 0 : (stFile.eKind == kAlarms) ? 1
                                                                 : (stFile.eKind == kRelations) ? 2 : 3];
        if (InstallFile(stFile.szLive) != 0) {
            // Adds 1 to the step's status and leaves the count of imported files alone; the
            // remaining files are still installed.
            Classify(EQM_ERR_IMPORT_FILE, pstStep, &u32Imported);
            continue;
        }
        u16 u16Ret = 0;
        switch (stFile.eKind) {
            // The results of the settings and alarm reloads are dropped, so such a file counts as
            // imported once it is in place. Relations and enables count only when their reload
            // returns 0.
            case kSettings: (void)ReloadSettings(stFile.u16Id); break;
            // pDefs is not tested again: the last three kinds become candidates only when the
            // alarm definitions exist.
            case kAlarms: (void)pDefs->ReloadTypeAlarm(stFile.u16Id); break;
            case kRelations: u16Ret = pDefs->ReloadRelations(); break;
            case kEnables: u16Ret = ReloadEnables(); break;
        }
        Classify(u16Ret, pstStep, &u32Imported);
    }
    // The marker stays until the last file has been handled. If power fails before this,
    // FinishMarkedImport completes the renames at the next Init.
    if (u32Found != 0) {
        RemoveMarker();
    }
    // A folder without any matching file leaves all four steps at 0. This makes the last one 1, so
    // that importing nothing is not answered as a success.
    if (u32Imported == 0 && astSteps[3].u16Status != EQM_ERR_IMPORT_AMBIGUOUS) {
        astSteps[3].u16Status = static_cast<u16>(astSteps[3].u16Status + 1);
    }
    if (pstFiles != nullptr) {
        EQM_FREE(pstFiles);
    }
    /* a refused set is a failure, whatever else the steps met */
    u16 u16Status = bRefused ? 1u : 0u;
    for (const Step &stStep : astSteps) {
        if (bRefused) {
            break;
        }
        // Ambiguity in any step wins over a plain failure: statuses 2, 0,
        // EQM_ERR_IMPORT_AMBIGUOUS, 0 are answered with the ambiguous code, while 2, 0, 0, 1 give
        // 1.
        if (stStep.u16Status == EQM_ERR_IMPORT_AMBIGUOUS) {
            u16Status = EQM_ERR_IMPORT_AMBIGUOUS;
        } else if (stStep.u16Status != 0 && u16Status == 0) {
            u16Status = 1;
        }
    }
    // Three bytes: the u16 status and the low 8 bits of the number of imported files.
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 3);
    if (pstAnswer == nullptr) {
        // The import itself is done at this point; only the answer is lost.
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Status, &pu8At);
    *pu8At = static_cast<u8>(u32Imported & 0xFFu);
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}
