/*
 * Configuration export 0x0131: the item table, the stamped names and the
 * copies.
 */
#include "equip_config.h"

#include <cstring>
#include <new>

#include "equip_alarm.h"
#include "equip_file_util.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

constexpr u8 kCopied = 1;
constexpr u8 kNoSource = 2;
constexpr u32 kNamePartLen = 22;     /* "_" + 20 + NUL */
constexpr u32 kStampLen = 12;        /* "_MMDDhhmmss" + NUL */

CEquipConfig *g_pEquipConfig = nullptr;

const char *const kActiveFiles[] = {"/mnt/log/alarmg_active.ivra"};
const char *const kHistoryFiles[] = {
    "/mnt/log/alarmg_critical.ivra",
    "/mnt/log/alarmg_major.ivra",
    "/mnt/log/alarmg_minor.ivra",
    "/mnt/log/alarmg_warning.ivra",
};
const char *const kPerformanceFiles[] = {
    "/mnt/log/perfmg_minute.ivra",
    "/mnt/log/perfmg_hour.ivra",
    "/mnt/log/perfmg_day.ivra",
    "/mnt/log/perfmg_month.ivra",
    "/mnt/log/perfmg_year.ivra",
    "/mnt/log/perfmg_1_minute.ivra",
    "/mnt/log/perfmg_15_minute.ivra",
    "/mnt/log/perfmg_30_minute.ivra",
    "/mnt/log/perfmg_week.ivra",
    "/mnt/log/perfmg_uncertain.ivra",
};
const char *const kExecErrorFiles[] = {"/mnt/log/fault_manager_exec_error.ivra"};
const char *const kRunLogFiles[] = {IVRA_RUN_LOG_PATH};
const char *const kUserLogFiles[] = {IVRA_USER_LOG_PATH};
const char *const kHealthFiles[] = {"/mnt/log/fault_manager_health_check.ivra"};
const char *const kAcFailFiles[] = {"/mnt/ac_fail_log.log"};
const char *const kAlarmLogFiles[] = {"/mnt/alarm_log_file.log"};

struct EquipCfgExportItem {
    u8 u8Item;
    u8 u8Files;
    const char *const *ppszFiles;
};

#define EXPORT_ROW(code, files) {(code), static_cast<u8>(sizeof(files) / sizeof((files)[0])), (files)}

const EquipCfgExportItem kExportItems[] = {
    EXPORT_ROW(EQM_EXPORT_ACTIVE_ALARMS,  kActiveFiles),
    EXPORT_ROW(EQM_EXPORT_HISTORY_ALARMS, kHistoryFiles),
    EXPORT_ROW(EQM_EXPORT_PERFORMANCE,    kPerformanceFiles),
    EXPORT_ROW(EQM_EXPORT_EXEC_ERRORS,    kExecErrorFiles),
    EXPORT_ROW(EQM_EXPORT_RUN_LOG,        kRunLogFiles),
    EXPORT_ROW(EQM_EXPORT_USER_LOG,       kUserLogFiles),
    {EQM_EXPORT_EQUIP_CONFIG, 0, nullptr},   /* its files are found at run time */
    EXPORT_ROW(EQM_EXPORT_HEALTH,         kHealthFiles),
    EXPORT_ROW(EQM_EXPORT_AC_FAIL_LOG,    kAcFailFiles),
    EXPORT_ROW(EQM_EXPORT_ALARM_LOG,      kAlarmLogFiles),
};

const EquipCfgExportItem *FindItem(u8 u8Item)
{
    for (const EquipCfgExportItem &row : kExportItems) {
        if (row.u8Item == u8Item) {
            return &row;
        }
    }
    return nullptr;
}

/* The receiving folder as text: at most 149 bytes, ended by a NUL inside it. */
u16 ReceivingDir(const MsgHead *pstMsg, char *pszDir /* EQM_EXPORT_DIR_MAX + 1 */)
{
    CPayloadReader reader(pstMsg);
    u8 u8Len = 0;
    (void)reader.GetU8(&u8Len);
    const u8 *pu8Dir = reader.Take(u8Len);
    if (pu8Dir == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    if (u8Len > EQM_EXPORT_DIR_MAX) {
        EQM_LOG_ERR("err");
        return EQM_ERR_EXPORT_DIR_LONG;
    }
    memset(pszDir, 0, EQM_EXPORT_DIR_MAX + 1);
    memcpy(pszDir, pu8Dir, strnlen(reinterpret_cast<const char *>(pu8Dir), u8Len));
    return 0;
}

/* The receiving folder + the part of a built name after its last "/", confined to the export areas. */
u16 Destination(const MsgHead *pstMsg, const char *pszBuilt, u16 u16TooLong, char *pszDest)
{
    char szDir[EQM_EXPORT_DIR_MAX + 1];
    u16 u16Ret = ReceivingDir(pstMsg, szDir);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const char *pszSlash = strrchr(pszBuilt, '/');
    if (pszSlash == nullptr) {
        return 1;
    }
    char szJoined[EQM_PATH_BUF];
    int iLen = snprintf(szJoined, sizeof(szJoined), "%s%s", szDir, pszSlash + 1);
    if (iLen < 0 || iLen >= static_cast<int>(EQM_EXPORT_DEST_MAX)) {
        return u16TooLong;
    }
    /* the folder comes from the requester: the copy lands only in an export area */
    return EquipConfinePath(szJoined, EQM_AREAS_CFG_TRANSFER, false, pszDest, EQM_EXPORT_DEST_MAX);
}

bool SourceThere(const char *pszPath)
{
    FILE *pFile = EquipOpenFile(pszPath, "r+");
    if (pFile == nullptr) {
        EQM_LOG_ERR("file noexist %s", pszPath);
        return false;
    }
    fclose(pFile);
    return true;
}

}  // namespace

/* ---- names ---- */

void EquipExportNamePart(const u8 *pu8Name, char *pszOut)
{
    bool bPlain = pu8Name != nullptr;
    for (u32 i = 0; bPlain && i < EQUIP_NAME_LEN; ++i) {
        const u8 c = pu8Name[i];
        bPlain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    pszOut[0] = '_';
    for (u32 i = 0; i < EQUIP_NAME_LEN; ++i) {
        pszOut[1 + i] = bPlain ? static_cast<char>(pu8Name[i]) : '0';
    }
    pszOut[1 + EQUIP_NAME_LEN] = '\0';
}

void EquipExportStamp(char *pszOut)
{
    SysTime stTime = {};
    u16 u16Ret = IVRA_GetLocalTime(&stTime);
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
        stTime = SysTime{};
    }
    (void)snprintf(pszOut, kStampLen, "_%02d%02d%02d%02d%02d", stTime.u8Month % 100, stTime.u8Day % 100,
                   stTime.u8Hour % 100, stTime.u8Minute % 100, stTime.u8Second % 100);
}

/* ---- singleton ---- */

CEquipConfig *CEquipConfig::GetInstance()
{
    if (g_pEquipConfig == nullptr) {
        g_pEquipConfig = new CEquipConfig;
    }
    return g_pEquipConfig;
}

u16 EquipCfgExportHook(const MsgHead *pstMsg)
{
    CEquipConfig *pExport = CEquipConfig::GetInstance();
    return (pExport != nullptr) ? pExport->ProcExportMsg(pstMsg) : 1;
}

u16 EquipCfgTickHook(void) { return 0; }

u16 EquipConfigInit(void)
{
    CEquipConfig *pExport = CEquipConfig::GetInstance();
    if (pExport == nullptr) {
        return 1;
    }
    (void)pExport->Init();
    return 0;
}

u16 CEquipConfig::Init()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    pManager->SetCfgExportCallback(EquipCfgExportHook);
    pManager->SetCfgTickCallback(EquipCfgTickHook);
    return 0;
}

u16 CEquipConfig::ItemFileCount(u8 u8Item)
{
    const EquipCfgExportItem *pstItem = FindItem(u8Item);
    if (pstItem == nullptr) {
        return 0;
    }
    if (u8Item != EQM_EXPORT_EQUIP_CONFIG) {
        return pstItem->u8Files;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    return static_cast<u16>(((pManager != nullptr) ? pManager->GetEquipNum() : 0) +
                            ((pAlarms != nullptr) ? pAlarms->GetTypeNum() : 0) + 2u);
}

/* ---- 0x0131 ---- */

u16 CEquipConfig::ProcExportMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_TraceBytes("ex rec:", pstMsg, IVRA_MSG_HEAD_LEN + pstMsg->u16PayloadLen, __FILE__, __LINE__);
    CPayloadReader reader(pstMsg);
    u8 u8Len = 0;
    u8 u8Items = 0;
    (void)reader.GetU8(&u8Len);
    (void)reader.Take(u8Len);
    (void)reader.GetU8(&u8Items);
    const u8 *pu8Items = reader.Take(u8Items);
    if (pu8Items == nullptr) {
        return EQM_ERR_MSG_SHORT;
    }
    u32 u32Sum = 0;
    for (u8 i = 0; i < u8Items; ++i) {
        if (FindItem(pu8Items[i]) == nullptr) {
            return EQM_ERR_EXPORT_ITEM_UNKNOWN;
        }
        u32Sum += ItemFileCount(pu8Items[i]);
    }
    MsgHead *pstAnswer = EquipAllocAnswer(pstMsg, 3u + u8Items + u32Sum);
    if (pstAnswer == nullptr) {
        return 1;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &pu8At);
    *pu8At++ = u8Items;
    bool bFailed = false;
    for (u8 i = 0; i < u8Items; ++i) {
        /* the count is taken again: the same count the answer was sized with */
        const u16 u16Files = ItemFileCount(pu8Items[i]);
        *pu8At++ = static_cast<u8>(u16Files);
        /* the results go straight into the answer, zeroed by its allocation */
        if (ExportItem(pstMsg, pu8Items[i], pu8At) != 0) {
            bFailed = true;
        }
        pu8At += u16Files;
    }
    if (bFailed) {
        pu8At = IVRA_MsgPayload(pstAnswer);
        IVRA_PutU16LE(1, &pu8At);
    }
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

u16 CEquipConfig::ExportItem(const MsgHead *pstMsg, u8 u8Item, u8 *pu8Results)
{
    CUsrManager *pUsers = CUsrManager::GetInstance();
    const EquipCfgExportItem *pstItem = FindItem(u8Item);
    if (pUsers == nullptr || pstItem == nullptr || pu8Results == nullptr) {
        return 1;
    }
    if (u8Item == EQM_EXPORT_EQUIP_CONFIG) {
        return ExportEquipConfig(pstMsg, pu8Results);
    }
    if (u8Item == EQM_EXPORT_USER_LOG) {
        (void)pUsers->CloseUserLog();   /* the user manager opens it again on its next write */
    }
    if (u8Item == EQM_EXPORT_RUN_LOG) {
        IVRA_LogSuspend();
    }
    if (m_pParticipant != nullptr) {
        (void)m_pParticipant->BeginExport(u8Item);
    }
    u16 u16Failed = 0;
    for (u8 i = 0; i < pstItem->u8Files; ++i) {
        const u16 u16Result = ExportFile(pstMsg, pstItem->ppszFiles[i]);
        pu8Results[i] = static_cast<u8>(u16Result);
        if (u16Result != kCopied && u16Result != kNoSource) {
            ++u16Failed;
        }
    }
    if (u8Item == EQM_EXPORT_RUN_LOG) {
        IVRA_LogResume();
    }
    if (m_pParticipant != nullptr) {
        (void)m_pParticipant->EndExport(u8Item);
    }
    return u16Failed;
}

u16 CEquipConfig::ExportFile(const MsgHead *pstMsg, const char *pszSource)
{
    if (pszSource == nullptr || !SourceThere(pszSource)) {
        return kNoSource;
    }
    /* source path less its extension, "_", the site's name, the stamp, ".ivra" */
    char szBuilt[EQM_PATH_BUF];
    const char *pszSlash = strrchr(pszSource, '/');
    const char *pszDot = strrchr(pszSource, '.');
    const size_t uStem = (pszDot != nullptr && (pszSlash == nullptr || pszDot > pszSlash))
                             ? static_cast<size_t>(pszDot - pszSource)
                             : strlen(pszSource);
    EquipInfo stSite = {};
    CIvraEquipManager *pManager = GetEquipManager();
    const bool bSite = pManager != nullptr && pManager->GetEquipInfo(EQM_SYSTEM_EQUIP_ID, &stSite) == 0;
    char szSite[kNamePartLen];
    char szStamp[kStampLen];
    EquipExportNamePart(bSite ? stSite.au8Name : nullptr, szSite);
    EquipExportStamp(szStamp);
    int iLen = snprintf(szBuilt, sizeof(szBuilt), "%.*s%s%s%s", static_cast<int>(uStem), pszSource, szSite, szStamp,
                        EQM_EQUIP_FILE_SUFFIX);
    u16 u16Ret = (iLen < 0 || iLen > static_cast<int>(EQM_EXPORT_NAME_MAX)) ? EQM_ERR_EXPORT_ITEM_NAME : 0;
    char szDest[EQM_EXPORT_DEST_MAX];
    if (u16Ret == 0) {
        u16Ret = Destination(pstMsg, szBuilt, EQM_ERR_EXPORT_ITEM_DEST, szDest);
    }
    if (u16Ret != 0) {
        EQM_LOG_ERR("Rcv Err");
        return u16Ret;
    }
    if (CopyFile(pszSource, szDest) != 0) {
        EQM_LOG_ERR("Cpy Err");
        return EQM_ERR_COPY;
    }
    return kCopied;
}

u16 CEquipConfig::CopyFile(const char *pszSource, const char *pszDest)
{
    if (EquipCopyFile(pszSource, pszDest) != 0) {
        EQM_LOG_ERR("file noexist %s", pszDest);
        EQM_LOG_ERR("Cpy sys src=%s des=%s Err", pszSource, pszDest);
        return EQM_ERR_COPY;
    }
    return 0;
}

/* ---- item 0xA4 ---- */

u16 CEquipConfig::ExportSettingsFile(const MsgHead *pstMsg, u16 u16EquipId, const EquipInfo &stInfo)
{
    char szSource[EQM_CFG_NAME_LEN];
    if (EquipCfgFileName(stInfo.u16EquipTypeId, u16EquipId, szSource) != 0) {
        EQM_LOG_ERR("Get Err");
        return EQM_ERR_COPY;
    }
    if (!SourceThere(szSource)) {
        return kNoSource;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Rank = (pManager != nullptr) ? pManager->GetEquipOrderInType(stInfo.u16EquipTypeId, u16EquipId) : 1;
    char szName[kNamePartLen];
    char szStamp[kStampLen];
    EquipExportNamePart(stInfo.au8Name, szName);
    EquipExportStamp(szStamp);
    char szBuilt[EQM_PATH_BUF];
    int iLen = snprintf(szBuilt, sizeof(szBuilt), "%sT%04xN%04x%s%s%s", EQM_EQUIP_FILE_PREFIX,
                        stInfo.u16EquipTypeId, u16Rank, szName, szStamp, EQM_EQUIP_FILE_SUFFIX);
    u16 u16Ret = (iLen < 0 || iLen > static_cast<int>(EQM_EXPORT_NAME_MAX)) ? EQM_ERR_EXPORT_SETTINGS_NAME : 0;
    char szDest[EQM_EXPORT_DEST_MAX];
    if (u16Ret == 0) {
        u16Ret = Destination(pstMsg, szBuilt, EQM_ERR_EXPORT_SETTINGS_DEST, szDest);
    }
    if (u16Ret != 0) {
        EQM_LOG_ERR("Export Err");
        return u16Ret;
    }
    char szDir[EQM_EXPORT_DIR_MAX + 1] = {0};
    (void)ReceivingDir(pstMsg, szDir);
    EQM_LOG_ERR("Rcv=%s", szDir);
    EQM_LOG_ERR("%s", szBuilt);
    EQM_LOG_ERR("%s", szDest);
    if (CopyFile(szSource, szDest) != 0) {
        EQM_LOG_ERR("Cpy err");
        return EQM_ERR_COPY;
    }
    return kCopied;
}

u16 CEquipConfig::ExportEquipConfig(const MsgHead *pstMsg, u8 *pu8Results)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    const u16 u16Equips = pManager->GetEquipNum();
    u16 au16Ids[EQM_MAX_EQUIPS] = {0};
    const bool bIds = pManager->GetEquipIdList(au16Ids) == 0;
    u16 u16Failed = 0;
    u16 u16At = 0;
    auto Note = [&](u16 u16Result) {
        pu8Results[u16At++] = static_cast<u8>(u16Result);
        if (u16Result != 0 && u16Result != kCopied && u16Result != kNoSource) {
            ++u16Failed;
        }
    };
    for (u16 i = 0; i < u16Equips; ++i) {
        EquipInfo stInfo = {};
        u16 u16Ret = bIds ? pManager->GetEquipInfo(au16Ids[i], &stInfo) : 1;
        if (u16Ret != 0) {
            EQM_LOG_ERR("err0x%x i0x%x", u16Ret, i);
            Note(0);
            continue;
        }
        Note(ExportSettingsFile(pstMsg, au16Ids[i], stInfo));
    }
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        ++u16Failed;   /* without alarm definitions (0x21C2) */
    } else {
        const u16 u16Types = pAlarms->GetTypeNum();
        u16 au16Types[EQUIP_ALARM_MAX_TYPES] = {0};
        (void)pAlarms->GetTypeList(au16Types);
        for (u16 t = 0; t < u16Types; ++t) {
            char szPath[EQUIP_RECORD_NAME_LEN] = {0};
            u16 u16Ret = pAlarms->GetTypeAlarmFileName(au16Types[t], szPath);
            Note((u16Ret != 0) ? u16Ret : ExportFile(pstMsg, szPath));
        }
    }
    Note(ExportFile(pstMsg, EQM_ALARM_ENABLE_PATH));
    Note(ExportFile(pstMsg, EQM_ALARM_RELATION_PATH));
    return u16Failed;
}
