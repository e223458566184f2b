/*
 * Fault and log export of the fault manager, on task "FaultMgr":
 *
 * - the fault export (0xA07 from the web bridge, progress by 0xA08): the
 *   requested files are copied into "/tmp/exportfile", history files are
 *   handed to the command executor (module 41) for CSV conversion, and the
 *   executor packs the folder into the archive named by the requester;
 * - the one-click collection (0xA01 from the network-management protocol):
 *   the fixed file set and the fault files packed into
 *   "/tmp/log/ivra_fault_<stamp>.tar.gz";
 * - the one-path collection (0xA02 from the web bridge): the same set copied
 *   into "/tmp/onepath";
 * - the size of what a collection copies (0xA06).
 *
 * What a requester names never reaches a shell: an item must be one of the
 * files this export knows (the fixed set and the product's extra files) or a
 * file under the export's folders ("/mnt/log/", "/home/sys_cfg/", "/tmp/",
 * "/mnt/usb/", confined as the file service confines its paths), else the
 * item alone fails; an archive name is a plain file name, the copies and
 * archives are made by the board's file services, and the executor runs its
 * packing from a fixed command form. Work folders are made afresh with mode
 * 0700.
 */
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "equip_file_util.h"
#include "ivra_archive.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_ERR, __VA_ARGS__)
#define LOG_DBG(...) IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_DBG, __VA_ARGS__)

namespace {

constexpr char kExportDir[] = "/tmp/exportfile";
constexpr char kOneClickDir[] = "/tmp/oneclick";
constexpr char kOnePathDir[] = "/tmp/onepath";
constexpr char kOneClickPrefix[] = "/tmp/log/ivra_fault_";

/* The fixed file set of every collection, in this order. */
const char *const kStandardFiles[] = {
    "/mnt/log/usrmg_user_c02_log.ivra",
    "/mnt/sub_bin/sys_log/run_log.log",
    "/mnt/sub_bin/sys_log/run_log_back.log",
    FAULT_EXEC_ERROR_FILE,
    FAULT_ERR_STAT_FILE,
    FAULT_HEALTH_FILE,
    FAULT_EXCEPT_SYS_FILE,
    FAULT_EXCEPT_USER_FILE,
    "/mnt/sub_bin/sys_log/web_run_log.log",
    "/mnt/sub_bin/sys_log/web_run_log_back.log",
    "/home/update/update.log",
    "/home/update/update_bak.log",
};

constexpr u32 kCsvIdSeconds = 60;
constexpr u32 kTarIdSeconds = 1800;
constexpr u32 kResultSeconds = 60;      /* without any answer of module 41 to a state query */
constexpr u32 kFinishedSeconds = 10;
constexpr u16 kCmdKindShell = 1;
constexpr u16 kCmdKindCsv = 3;
constexpr u16 kCmdDone = 0;
constexpr u16 kCmdQueued = 2;
constexpr u16 kCmdRunning = 3;
constexpr u16 kCmdTextMax = 200;

/* Every file this export knows, the fixed set first, then the product's
 * extra files; stops at the first file the visitor answers false for. */
template <typename Visit>
bool VisitListedFiles(const char *const *ppszExtra, u16 u16Extra, Visit visit)
{
    for (const char *pszFile : kStandardFiles) {
        if (!visit(pszFile)) {
            return false;
        }
    }
    for (u16 i = 0; i < u16Extra; ++i) {
        if (ppszExtra[i] != nullptr && !visit(ppszExtra[i])) {
            return false;
        }
    }
    return true;
}

/* A file counts as present when it can be opened for reading and writing. */
bool FilePresent(const char *pszPath)
{
    struct stat st;
    return BRD_Stat(pszPath, &st) == 0 && S_ISREG(st.st_mode) && BRD_Access(pszPath, R_OK | W_OK) == 0;
}

/* u8Len bytes of the payload as a text into a buffer of u32Size (which must hold them and the zero); false
 * when they are not all there, do not fit or hold a zero. */
bool ReadText(CPayloadReader *pReader, u8 u8Len, char *pszOut, u32 u32Size)
{
    if (u8Len >= u32Size) {
        return false;
    }
    const u8 *p = pReader->Take(u8Len);
    if (p == nullptr) {
        return false;
    }
    memcpy(pszOut, p, u8Len);
    pszOut[u8Len] = '\0';
    return strlen(pszOut) == u8Len;
}

u16 PostAnswer(const MsgHead *pstReq, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_FAULT, u16Type, pstReq->u16Sequence, u16Len);
    if (pstAnswer == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    memcpy(IVRA_MsgPayload(pstAnswer), pu8Payload, u16Len);
    u16 u16Ret = IVRA_MsgPost(pstReq->u16SrcModule, pstAnswer, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return u16Ret;
}

/* "%s/%s.csv" of the export folder and the last component up to its first '.'. */
void CsvPathOf(const char *pszSource, char *pszOut, u32 u32Size)
{
    const char *pszName = strrchr(pszSource, '/');
    pszName = (pszName != nullptr) ? pszName + 1 : pszSource;
    const char *pszDot = strchr(pszName, '.');
    if (pszDot == nullptr) {
        pszOut[0] = '\0';
        return;
    }
    snprintf(pszOut, u32Size, "%s/%.*s.csv", kExportDir, static_cast<int>(pszDot - pszName), pszName);
}

}  // namespace

/* ---- the files this export knows ---- */

u16 CFaultManager::CopyListedFiles(const char *pszFolder)
{
    bool bOk = VisitListedFiles(m_ppszExtraFiles, m_u16ExtraFiles, [pszFolder](const char *pszFile) {
        if (FilePresent(pszFile) && IVRA_CopyFileToFolder(pszFile, pszFolder) != 0) {
            LOG_ERR("%s not exist!", pszFile);
            return false;
        }
        return true;
    });
    return bOk ? 0 : 1;
}

u16 CFaultManager::CollectFaultFiles(const char *pszFolder)
{
    if (pszFolder == nullptr || IVRA_MakeFreshFolder(pszFolder) != 0) {
        return 1;
    }
    u16 u16Ret = CopyListedFiles(pszFolder);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (m_pfnWriter != nullptr) {
        m_pfnWriter(pszFolder);
    }
    return 0;
}

/* ---- one-click, one-path and size ---- */

u16 CFaultManager::OnOneClickRequest(const MsgHead *pstMsg)
{
    char szName[50] = {0};
    u16 u16Result = CollectFaultFiles(kOneClickDir);
    if (u16Result == 0) {
        SysTime stNow{};
        IVRA_GetLocalTime(&stNow);
        char szStamp[24];
        snprintf(szStamp, sizeof(szStamp), "%d%02d%02d%02d%02d%02d", stNow.u16Year, stNow.u8Month, stNow.u8Day,
                 stNow.u8Hour, stNow.u8Minute, stNow.u8Second);
        char szArchive[128];
        snprintf(szArchive, sizeof(szArchive), "%s%s.tar.gz", kOneClickPrefix, szStamp);
        u16Result = IVRA_ArchiveFolder(szArchive, kOneClickDir);
        if (u16Result == 0) {
            snprintf(szName, sizeof(szName), "ivra_fault_%s.tar.gz", szStamp);
        }
    }
    u8 au8Payload[2 + sizeof(szName)];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16Result, &p);
    u16 u16NameLen = static_cast<u16>(strlen(szName));
    memcpy(p, szName, u16NameLen);
    /* the work folder is gone before the requester hears of the archive */
    IVRA_RemoveTree(kOneClickDir);
    return PostAnswer(pstMsg, IVRA_MSG_FAULT_ONECLICK_EXPORT, au8Payload, static_cast<u16>(2 + u16NameLen));
}

u16 CFaultManager::OnOnePathRequest(const MsgHead *pstMsg)
{
    u16 u16Result = CollectFaultFiles(kOnePathDir);
    u8 au8Payload[4 + sizeof(kOnePathDir)];
    u8 *p = au8Payload;
    if (u16Result != 0) {
        /* the requester hears of the failure instead of waiting for nothing */
        IVRA_PutU16LE(u16Result, &p);
        IVRA_PutU16LE(0, &p);
        return PostAnswer(pstMsg, IVRA_MSG_FAULT_ONEPATH, au8Payload, 4);
    }
    const u16 u16PathLen = static_cast<u16>(sizeof(kOnePathDir) - 1);
    IVRA_PutU16LE(0, &p);
    IVRA_PutU16LE(u16PathLen, &p);
    memcpy(p, kOnePathDir, u16PathLen);
    return PostAnswer(pstMsg, IVRA_MSG_FAULT_ONEPATH, au8Payload, static_cast<u16>(4 + u16PathLen));
}

u16 CFaultManager::OnExportSizeQuery(const MsgHead *pstMsg)
{
    /* what "du -s" reports: the 1-kilobyte blocks the files take */
    u32 u32Total = 0;
    VisitListedFiles(m_ppszExtraFiles, m_u16ExtraFiles, [&u32Total](const char *pszFile) {
        struct stat st;
        if (FilePresent(pszFile) && BRD_Stat(pszFile, &st) == 0) {
            u32Total += static_cast<u32>((st.st_blocks + 1) / 2);
        }
        return true;
    });
    u8 au8Payload[6];
    u8 *p = au8Payload;
    IVRA_PutU16LE(0, &p);
    IVRA_PutU32LE(u32Total, &p);
    return PostAnswer(pstMsg, IVRA_MSG_FAULT_GET_STAT, au8Payload, sizeof(au8Payload));
}

/* ---- the fault export ---- */

void CFaultManager::ChangeExportState(u16 u16State)
{
    m_u16ExportState = u16State;
    m_u32StateTicks = 0;
    if (u16State != m_u16LoggedState) {
        LOG_ERR("fault change state:%d", u16State);
        m_u16LoggedState = u16State;
    }
}

void CFaultManager::FreeExportItems()
{
    FaultExportItem *pItem = m_pExportItems;
    while (pItem != nullptr) {
        FaultExportItem *pNext = pItem->pNext;
        QTA_MemFree_F(m_u32MemHandle, pItem, __FILE__, __LINE__);
        pItem = pNext;
    }
    m_pExportItems = nullptr;
    m_pCurrentItem = nullptr;
}

FaultExportItem *CFaultManager::NextPendingItem(FaultExportItem *pFrom) const
{
    for (FaultExportItem *pItem = pFrom; pItem != nullptr; pItem = pItem->pNext) {
        if (pItem->u8State == 0) {
            return pItem;
        }
    }
    return nullptr;
}

u16 CFaultManager::AnswerExport(const MsgHead *pstReq, u16 u16Result)
{
    u8 au8Payload[4];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16Result, &p);
    IVRA_PutU16LE(m_u16ExportSerial, &p);
    return PostAnswer(pstReq, IVRA_MSG_FAULT_EXPORT, au8Payload, sizeof(au8Payload));
}

u16 CFaultManager::OnExportRequest(const MsgHead *pstMsg)
{
    if (m_u16ExportState != FAULT_EXPORT_IDLE) {
        LOG_ERR("fault export :%x, %d", pstMsg->u16SrcModule, 2);
        return AnswerExport(pstMsg, 2);
    }
    bool bOk = IVRA_MakeFreshFolder(kExportDir) == 0;
    CPayloadReader reader(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Count = 0;
    u8 u8NameLen = 0;
    u8 u8FaultFiles = 0;
    memset(m_szArchiveName, 0, sizeof(m_szArchiveName));
    bOk = bOk && reader.GetU16(&u16Count) && u16Count != 0 && reader.GetU8(&m_u8Language) && reader.GetU8(&u8NameLen) &&
          ReadText(&reader, u8NameLen, m_szArchiveName, sizeof(m_szArchiveName)) &&
          IVRA_ArchiveNameValid(m_szArchiveName) != 0 && reader.GetU8(&u8FaultFiles);
    FaultExportItem **ppTail = &m_pExportItems;
    for (u16 i = 0; bOk && i < u16Count; ++i) {
        u8 au8Head[4];
        u8 u8PathLen = 0;
        char szPath[FAULT_EXPORT_PATH_LEN];
        bOk = reader.GetU8(&au8Head[0]) && reader.GetU8(&au8Head[1]) && reader.GetU8(&au8Head[2]) &&
              reader.GetU8(&au8Head[3]) && reader.GetU8(&u8PathLen) && ReadText(&reader, u8PathLen, szPath, sizeof(szPath));
        if (!bOk) {
            break;
        }
        /* the requester chooses the files: a listed file of this export, or
         * any file under its folders, confined as the file service confines
         * its paths; any other path fails its own item and is never read */
        const bool bListed = !VisitListedFiles(m_ppszExtraFiles, m_u16ExtraFiles,
                                               [&szPath](const char *pszFile) { return strcmp(pszFile, szPath) != 0; });
        char szConfined[FAULT_EXPORT_PATH_LEN] = {0};
        const bool bAllowed =
            bListed || EquipConfinePath(szPath, EQM_AREAS_FILE_SERVICE, false, szConfined, sizeof(szConfined)) == 0;
        if (!bAllowed) {
            LOG_ERR("fault export: item %d refused: not a file under the export's folders", au8Head[0]);
        }
        FaultExportItem *pItem =
            static_cast<FaultExportItem *>(QTA_MemAlloc_F(m_u32MemHandle, 0, sizeof(FaultExportItem), __FILE__, __LINE__));
        if (pItem == nullptr) {
            LOG_ERR("malloc err");
            bOk = false;
            break;
        }
        memset(pItem, 0, sizeof(*pItem));
        pItem->u8ItemId = au8Head[0];
        pItem->u8FileType = au8Head[1];
        pItem->u8Kind = au8Head[2];
        if (bAllowed) {
            memcpy(pItem->szPath, bListed ? szPath : szConfined, sizeof(pItem->szPath));
        } else {
            pItem->u8State = 2;
        }
        *ppTail = pItem;
        ppTail = &pItem->pNext;
    }
    if (!bOk) {
        LOG_ERR("fault sucess export :%x, %d, %s", pstMsg->u16SrcModule, 1,
                IVRA_ArchiveNameValid(m_szArchiveName) != 0 ? m_szArchiveName : "");
        FreeExportItems();
        IVRA_RemoveTree(kExportDir);
        ChangeExportState(FAULT_EXPORT_IDLE);
        return AnswerExport(pstMsg, 1);
    }
    if (u8FaultFiles == 1 && m_pfnWriter != nullptr) {
        m_pfnWriter(kExportDir);
    }
    m_u16ExportItemNum = u16Count;
    m_u16ExportResult = 2;
    LOG_ERR("fault sucess export :%x, %d, %s", pstMsg->u16SrcModule, 0, m_szArchiveName);
    ChangeExportState(FAULT_EXPORT_COPY);
    ++m_u16ExportSerial;
    return AnswerExport(pstMsg, 0);
}

u16 CFaultManager::OnExportQuery(const MsgHead *pstMsg)
{
    CPayloadReader reader(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Serial = 0;
    reader.GetU16(&u16Serial);
    u16 u16Count = m_u16ExportItemNum;
    if (u16Serial != m_u16ExportSerial) {
        /* an export that is over or never was: answered as failed, without items */
        u16Count = 0;
    } else if (m_u16ExportState == FAULT_EXPORT_IDLE) {
        m_u16ExportResult = 1;
    } else if (m_u16ExportState != FAULT_EXPORT_FINISHED) {
        m_u16ExportResult = 2;
    }
    u16 u16Result = (u16Serial != m_u16ExportSerial) ? 1 : m_u16ExportResult;
    u32 u32Len = 6u + 2u * u16Count;
    if (u32Len > 0xFFFFu) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_QUERY, pstMsg->u16Sequence,
                                       static_cast<u16>(u32Len));
    if (pstAnswer == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Result, &p);
    IVRA_PutU16LE(u16Serial, &p);
    IVRA_PutU16LE(u16Count, &p);
    FaultExportItem *pItem = m_pExportItems;
    for (u16 i = 0; i < u16Count; ++i) {
        *p++ = (pItem != nullptr) ? pItem->u8ItemId : 0;
        *p++ = (pItem != nullptr) ? pItem->u8State : 0;
        pItem = (pItem != nullptr) ? pItem->pNext : nullptr;
    }
    LOG_ERR("send fault query :%x, %d, %d", pstMsg->u16SrcModule, u16Serial, m_u16ExportSerial);
    u16 u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return u16Ret;
}

u16 CFaultManager::PostToCmdExecute(MsgHead *pstMsg)
{
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_CMD_EXECUTE, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CFaultManager::SendCsvCommand(const FaultExportItem *pItem)
{
    char szCsv[FAULT_EXPORT_PATH_LEN];
    CsvPathOf(pItem->szPath, szCsv, sizeof(szCsv));
    const u16 u16Src = static_cast<u16>(strlen(pItem->szPath));
    const u16 u16Csv = static_cast<u16>(strlen(szCsv));
    const u16 u16Data = static_cast<u16>(u16Src + u16Csv + 4);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_FAULT, IVRA_MSG_CMD_EXEC, ++m_u16CmdSequence,
                                    static_cast<u16>(u16Data + 8));
    if (pstMsg == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(kCmdKindCsv, &p);
    IVRA_PutU16LE(u16Data, &p);
    *p++ = m_u8Language;
    *p++ = static_cast<u8>(u16Src);
    memcpy(p, pItem->szPath, u16Src);
    p += u16Src;
    *p++ = pItem->u8FileType;
    *p++ = static_cast<u8>(u16Csv);
    memcpy(p, szCsv, u16Csv);
    p += u16Csv;
    IVRA_PutU16LE(0, &p);
    LOG_DBG("send to Csv:%s,%s", pItem->szPath, szCsv);
    return PostToCmdExecute(pstMsg);
}

u16 CFaultManager::SendTarCommand()
{
    char szCmd[kCmdTextMax];
    int iLen = snprintf(szCmd, sizeof(szCmd), "tar -zcf %s/%s %s\n", kExportDir, m_szArchiveName, kExportDir);
    if (iLen < 0 || iLen >= static_cast<int>(sizeof(szCmd))) {
        return 1;
    }
    const u16 u16Text = static_cast<u16>(iLen + 1);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_FAULT, IVRA_MSG_CMD_EXEC, ++m_u16CmdSequence,
                                    static_cast<u16>(u16Text + 8));
    if (pstMsg == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(kCmdKindShell, &p);
    IVRA_PutU16LE(u16Text, &p);
    memcpy(p, szCmd, u16Text);
    p += u16Text;
    IVRA_PutU16LE(0, &p);
    return PostToCmdExecute(pstMsg);
}

u16 CFaultManager::SendCmdQuery(u32 u32CmdId)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_FAULT, IVRA_MSG_CMD_QUERY, ++m_u16CmdSequence, 6);
    if (pstMsg == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU32LE(u32CmdId, &p);
    return PostToCmdExecute(pstMsg);
}

void CFaultManager::ExportCopyStep()
{
    for (FaultExportItem *pItem = m_pExportItems; pItem != nullptr; pItem = pItem->pNext) {
        if (pItem->u8Kind == 1 || pItem->u8State != 0) {
            continue;
        }
        /* a file that is not there or cannot be copied is reported as failed */
        if (!FilePresent(pItem->szPath) || IVRA_CopyFileToFolder(pItem->szPath, kExportDir) != 0) {
            LOG_DBG("%s not exist!", pItem->szPath);
            pItem->u8State = 2;
        } else {
            pItem->u8State = 1;
        }
    }
    m_pCurrentItem = NextPendingItem(m_pExportItems);
    if (m_pCurrentItem == nullptr) {
        ChangeExportState(FAULT_EXPORT_PACK);
        return;
    }
    if (!FilePresent(m_pCurrentItem->szPath) || SendCsvCommand(m_pCurrentItem) != 0) {
        m_pCurrentItem->u8State = 2;   /* the next second takes the next item */
        return;
    }
    ChangeExportState(FAULT_EXPORT_WAIT_CSV_ID);
}

void CFaultManager::FinishExportAfterCsv()
{
    m_pCurrentItem = NextPendingItem(m_pExportItems);
    ChangeExportState(m_pCurrentItem != nullptr ? FAULT_EXPORT_COPY : FAULT_EXPORT_PACK);
}

void CFaultManager::ExportStep()
{
    switch (m_u16ExportState) {
        case FAULT_EXPORT_COPY:
            ExportCopyStep();
            break;
        case FAULT_EXPORT_WAIT_CSV_ID:
            if (++m_u32StateTicks >= kCsvIdSeconds) {
                m_u16ExportResult = 1;
                ChangeExportState(FAULT_EXPORT_FINISHED);
            }
            break;
        case FAULT_EXPORT_WAIT_CSV_RESULT:
        case FAULT_EXPORT_WAIT_TAR_RESULT:
            if (++m_u32StateTicks >= kResultSeconds) {
                LOG_ERR("run tar resp:%d, %d", m_u16ExportState, static_cast<int>(m_u32StateTicks));
                m_u16ExportResult = 1;
                ChangeExportState(FAULT_EXPORT_FINISHED);
                break;
            }
            if (m_u16ExportState == FAULT_EXPORT_WAIT_CSV_RESULT && m_pCurrentItem != nullptr) {
                LOG_DBG("query Cmd:%d", static_cast<int>(m_pCurrentItem->u32CmdId));
                SendCmdQuery(m_pCurrentItem->u32CmdId);
            } else {
                SendCmdQuery(m_u32TarCmdId);
            }
            break;
        case FAULT_EXPORT_PACK:
            LOG_ERR("Time Tar");
            if (SendTarCommand() != 0) {
                m_u16ExportResult = 1;
                ChangeExportState(FAULT_EXPORT_FINISHED);
            } else {
                ChangeExportState(FAULT_EXPORT_WAIT_TAR_ID);
            }
            break;
        case FAULT_EXPORT_WAIT_TAR_ID:
            if (++m_u32StateTicks >= kTarIdSeconds) {
                LOG_ERR("run tar resp:%d, %d", m_u16ExportState, static_cast<int>(m_u32StateTicks));
                m_u16ExportResult = 1;
                ChangeExportState(FAULT_EXPORT_FINISHED);
            }
            break;
        case FAULT_EXPORT_FINISHED:
            if (++m_u32StateTicks >= kFinishedSeconds) {
                LOG_ERR("run tar resp:%d, %d", m_u16ExportState, static_cast<int>(m_u32StateTicks));
                IVRA_RemoveTree(kExportDir);
                ChangeExportState(FAULT_EXPORT_IDLE);
                FreeExportItems();
            }
            break;
        default:
            break;
    }
}

u16 CFaultManager::OnCmdExecAnswer(const MsgHead *pstMsg)
{
    if (pstMsg->u16Sequence != m_u16CmdSequence) {
        return 0;   /* the answer to a command this export no longer waits for */
    }
    m_u32StateTicks = 0;
    CPayloadReader reader(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Result = 1;
    u16 u16Count = 0;
    u32 u32CmdId = 0;
    if (!reader.GetU16(&u16Result)) {
        u16Result = 1;   /* no result: not taken */
    }
    bool bTaken = u16Result == 0 && reader.GetU16(&u16Count) && u16Count != 0 && reader.GetU32(&u32CmdId) && u32CmdId != 0;
    if (m_u16ExportState == FAULT_EXPORT_WAIT_CSV_ID && m_pCurrentItem != nullptr) {
        if (!bTaken) {
            /* the executor refused the conversion: that item failed, the export goes on */
            m_pCurrentItem->u8State = 2;
            FinishExportAfterCsv();
            return 0;
        }
        m_pCurrentItem->u32CmdId = u32CmdId;
        ChangeExportState(FAULT_EXPORT_WAIT_CSV_RESULT);
    } else if (m_u16ExportState == FAULT_EXPORT_WAIT_TAR_ID) {
        if (!bTaken) {
            m_u16ExportResult = 1;
            ChangeExportState(FAULT_EXPORT_FINISHED);
            return 0;
        }
        m_u32TarCmdId = u32CmdId;
        ChangeExportState(FAULT_EXPORT_WAIT_TAR_RESULT);
    }
    return 0;
}

u16 CFaultManager::OnCmdQueryAnswer(const MsgHead *pstMsg)
{
    if (pstMsg->u16Sequence != m_u16CmdSequence) {
        return 0;
    }
    CPayloadReader reader(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    u16 u16Count = 0;
    u32 u32CmdId = 0;
    u16 u16State = 0;
    if (!reader.GetU16(&u16Count) || u16Count == 0 || !reader.GetU32(&u32CmdId) || !reader.GetU16(&u16State)) {
        return 0;
    }
    if (m_u16ExportState == FAULT_EXPORT_WAIT_CSV_RESULT && m_pCurrentItem != nullptr &&
        u32CmdId == m_pCurrentItem->u32CmdId) {
        m_u32StateTicks = 0;
        if (u16State == kCmdQueued || u16State == kCmdRunning) {
            return 0;
        }
        m_pCurrentItem->u8State = (u16State == kCmdDone) ? 1 : 2;
        FinishExportAfterCsv();
    } else if (m_u16ExportState == FAULT_EXPORT_WAIT_TAR_RESULT && u32CmdId == m_u32TarCmdId) {
        m_u32StateTicks = 0;
        if (u16State == kCmdQueued || u16State == kCmdRunning) {
            m_u16ExportResult = 2;
            return 0;
        }
        m_u16ExportResult = (u16State == kCmdDone) ? 0 : 1;
        LOG_ERR("Tar Res=%d, %d", u16State, m_u16ExportResult);
        ChangeExportState(FAULT_EXPORT_FINISHED);
    }
    return 0;
}
