/*
 * Shell commands, reboots, configuration resume, operation-log and web
 * notices, and the converter registry.
 */
#include "ivra_system.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Runs shell commands, restarts the unit and carries notices to the user and web modules. Most
// notices are messages: allocated, filled, posted, and freed here only when the post fails. The
// equipment manager's reboot entry is the exception and goes straight into the user log. A
// configuration resume removes the stored settings, logs the action and can then lead into the
// logged reboot. File converters are kept in a linked list that is called from front to back.
constexpr char kSnmpConfPath[] = "/home/sys_cfg/snmpd.conf";
constexpr u16 kWebValueSeq = 4000;
constexpr u16 kWebRecordSeq = 4001;

struct ChannelRow {
    u16 u16Module;
    u8 u8Channel;
};

// Channel 0 must stay out of this table, since IVRA_AccessChannelOf returns it for a module that
// is not listed.
const ChannelRow kChannels[] = {
    {IVRA_MODULE_LUI,           1},
    {IVRA_MODULE_WEB,           2},
    {IVRA_MODULE_BIN,           3},
    {IVRA_MODULE_MS_PLUGIN,     4},
    {IVRA_MODULE_EQUIP_MANAGER, 7},
    {IVRA_MODULE_YDN,           8},
    {IVRA_MODULE_ATE,           9},
};

bool HoldsSecret(const char *pszCommand)
{
    return strstr(pszCommand, "pass:") != nullptr || strstr(pszCommand, "openssl") != nullptr;
}

/* The code form of an entry: kind, type id, equipment id, signal id, data. */
void PackCodeForm(const OperLogInfo &info, u8 *pu8Out)
{
    u8 *p = pu8Out;
    *p++ = info.u8Kind;
    // The kind takes byte 0, so the three ids start at bytes 1, 3 and 5 and the data at byte 7.
    // Nothing is bounded here: callers must first check the data length against
    // IVRA_OPER_LOG_MAX_DATA.
    IVRA_PutU16LE(info.u16EquipTypeId, &p);
    IVRA_PutU16LE(info.u16EquipId, &p);
    IVRA_PutU16LE(info.u16SigId, &p);
    if (info.pData != nullptr && info.u16DataLen > 0) {
        memcpy(p, info.pData, info.u16DataLen);
    }
}

u32 LocalSecondsOrZero()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    u16 u16Ret = IVRA_GetLocalSeconds(&u32High, &u32Low);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "%#x", u16Ret);
        // An entry is still written when the time cannot be read; it then carries time 0.
        return 0;
    }
    return u32Low;
}

/* The equipment manager shares its task with the user manager: it writes
 * its entry into the user log directly. */
u16 WriteEquipUserLog(const char *pszUser, const OperLogInfo &info)
{
    (void)pszUser;
    // Only the code form is checked, because the text form is cut to length further down.
    if (info.u16SigId != 0 && info.u16DataLen > IVRA_OPER_LOG_MAX_DATA) {
        return 1;
    }
    CUsrManager *pUsr = CUsrManager::GetInstance();
    if (pUsr == nullptr) {
        return 1;
    }
    UserLogRecord stRecord{};
    stRecord.u32Time = LocalSecondsOrZero();
    strncpy(stRecord.szName, "Equip", sizeof(stRecord.szName));
    // The same channel that kChannels gives the equipment manager.
    stRecord.u8Channel = 7;
    if (info.u16SigId == 0) {
        const char *pszText = static_cast<const char *>(info.pData);
        // At most 79 characters are taken, which leaves room for the terminating zero after them.
        size_t len = (pszText != nullptr) ? strnlen(pszText, 79) : 0;
        memcpy(stRecord.au8Text, pszText, len);
        stRecord.au8Text[len] = '\0';
    } else {
        PackCodeForm(info, stRecord.au8Text);
    }
    return pUsr->UserLog().WriteRecord(&stRecord);
}

struct ConvertNode {
    IvraConvertFileFunc pfnConvert;
    ConvertNode *pstNext;
};
ConvertNode *g_pstConverters = nullptr;
u32 g_u32ConvertHandle = 0;
bool g_bConvertHandle = false;

}  // namespace

int IVRA_ShellStatus(const char *pszCommand)
{
    struct sigaction stOld;
    struct sigaction stDefault;
    memset(&stDefault, 0, sizeof(stDefault));
    // The shell call has to wait for its child. If SIGCHLD were ignored, the system would reap the
    // child itself and the exit status would be lost. The handler belongs to the whole process, so
    // the old one is put back straight afterwards.
    stDefault.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &stDefault, &stOld);
    int iStatus = BRD_System(pszCommand);
    // Restoring the handler may change errno, and callers need the value the command left.
    int iErrno = errno;
    sigaction(SIGCHLD, &stOld, nullptr);
    errno = iErrno;
    return iStatus;
}

u16 IVRA_ShellFailed(int iStatus)
{
    // Three outcomes count as failure: the command could not be started (-1), it was killed by a
    // signal, or it ended with a non-zero exit code.
    return (iStatus == -1 || WIFSIGNALED(iStatus) || (WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 0)) ? 1 : 0;
}

u16 IVRA_System(const char *pszCommand)
{
    if (pszCommand == nullptr) {
        return 1;
    }
    int iStatus = IVRA_ShellStatus(pszCommand);
    // Saved before any logging, which could overwrite it ahead of the strerror line.
    int iErrno = errno;
    if (IVRA_ShellFailed(iStatus) == 0) {
        return 0;
    }
    if (iStatus != -1) {
        // The exit code sits in bits 8 to 15 of the status: exit code 3 gives 0x0300, logged as 3.
        // A status of -1 carries no exit code, so it is left out.
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "SysErr:%d", (iStatus >> 8) & 0xFF);
    }
    if (HoldsSecret(pszCommand)) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "SysErr");   /* pass phrases never reach the log */
    } else {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "SysErr:%s", pszCommand);
    }
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "SysErr:%s", strerror(iErrno));
    return 1;
}

void IVRA_Reboot(void)
{
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Reboot...");
    u16 u16Ret = IVRA_System("reboot");
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Reboot Fail:%#x", u16Ret);
    }
}

u8 IVRA_AccessChannelOf(u16 u16Module)
{
    for (const ChannelRow &row : kChannels) {
        if (row.u16Module == u16Module) {
            return row.u8Channel;
        }
    }
    return 0;
}

void IVRA_RebootWithLog(u16 u16Module, const char *pszUser, u8 u8WithLog)
{
    const char szText[] = "Reboot";
    // The length leaves out the terminating zero. Signal id 0 marks the entry as text rather than
    // code form.
    OperLogInfo stInfo{0, 0, 0, static_cast<u16>(sizeof(szText) - 1), szText, 0};
    if (u16Module == IVRA_MODULE_EQUIP_MANAGER) {
        u16 u16Sum = 0;
        if (u8WithLog == 1) {
            u16Sum = static_cast<u16>(u16Sum + WriteEquipUserLog(pszUser, stInfo));
        }
        CUsrManager *pUsr = CUsrManager::GetInstance();
        if (pUsr == nullptr) {
            return;
        }
        // Closed after the entry above has been written. A failure of either step is only logged,
        // and the reboot goes ahead.
        u16Sum = static_cast<u16>(u16Sum + pUsr->CloseUserLog());
        if (u16Sum != 0) {
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "%#x", u16Sum);
        }
    } else {
        u8 u8Channel = IVRA_AccessChannelOf(u16Module);
        // A module without a channel gets no reboot at all.
        if (u8Channel == 0) {
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "!");
            return;
        }
        if (u8WithLog == 1) {
            IVRA_RecordOperationLog(u16Module, u8Channel, 0, pszUser, &stInfo);
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, IVRA_MSG_USR_REBOOT_LOG, 0, 0);
        if (pstMsg == nullptr) {
            return;
        }
        // A successful post hands the message over, so it must not be touched afterwards; after a
        // failed one it still belongs to this function. The reboot follows in both cases.
        if (IVRA_MsgPost(IVRA_MODULE_USER, pstMsg, 1) != 0) {
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "!");
            IVRA_MsgFree(pstMsg);
        }
    }
    // Other modules' notices are handled in another task, which gets this pause to work through
    // them before the unit goes down.
    QTA_TaskDelay(2000);
    IVRA_Reboot();
}

u16 IVRA_CfgResume(u16 u16Module, const char *pszUser)
{
    u8 u8Channel = IVRA_AccessChannelOf(u16Module);
    if (u8Channel == 0) {
        return 1;
    }
    // A failure here, which includes a file that does not exist, is logged and does not stop the
    // resume.
    if (BRD_Unlink(kSnmpConfPath) != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "0x%x", 1);
    }
    u16 u16Ret = IVRA_DeletePrivateInfo();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "0x%x", u16Ret);
    } else {
        const char szText[] = "Cfg resume";
        OperLogInfo stInfo{0, 0, 0, static_cast<u16>(sizeof(szText) - 1), szText, 0};
        IVRA_RecordOperationLog(u16Module, u8Channel, 0, pszUser, &stInfo);
    }
    // Failed deletions were logged above, so the only error a caller sees is a module without a
    // channel.
    return 0;
}

u16 IVRA_CfgResumeAndReboot(u16 u16Module, const char *pszUser)
{
    u16 u16Ret = IVRA_CfgResume(u16Module, pszUser);
    // The settings file is gone before the reboot, so the next IVRA_LoadPrivateInfo finds none and
    // writes the defaults.
    if (u16Ret == 0) {
        IVRA_RebootWithLog(u16Module, pszUser, 1);
    }
    return u16Ret;
}

u16 IVRA_RecordOperationLog(u16 u16Module, u8 u8Channel, u16 u16Sequence, const char *pszUser,
                            const OperLogInfo *pstInfo)
{
    if (pstInfo == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, IVRA_MSG_USR_OPER_LOG, u16Sequence, IVRA_OPER_LOG_MSG_LEN);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    if (pszUser != nullptr) {
        // Bytes 0 to 19 hold the user name; one of 20 characters or more fills them with no
        // terminating zero. The time follows at 20 to 23, the channel at 24, and the text or code
        // form from 25.
        memcpy(pu8Payload, pszUser, strnlen(pszUser, 20));
    }
    u8 *p = pu8Payload + 20;
    IVRA_PutU32LE(LocalSecondsOrZero(), &p);
    pu8Payload[24] = u8Channel;
    if (pstInfo->u16SigId == 0) {
        const char *pszText = static_cast<const char *>(pstInfo->pData);
        if (pszText != nullptr) {
            memcpy(pu8Payload + 25, pszText, strnlen(pszText, 80));
        }
    } else {
        // Checked before packing, because PackCodeForm copies the full data length into the
        // fixed-size message.
        if (pstInfo->u16DataLen > IVRA_OPER_LOG_MAX_DATA) {
            IVRA_MsgFree(pstMsg);
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "!");
            return 1;
        }
        PackCodeForm(*pstInfo, pu8Payload + 25);
    }
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_USER, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 IVRA_NotifyWeb(u8 u8Kind, const void *pData)
{
    // Starts as failure, so a null pointer, an unknown kind and a failed allocation all reach the
    // shared log line below.
    u16 u16Ret = 1;
    if (pData != nullptr && (u8Kind == 1 || u8Kind == 2)) {
        bool bValue = (u8Kind == 1);
        // pData must point to at least this many bytes: 2 for kind 1, a whole record for kind 2.
        u16 u16Len = bValue ? 2 : IVRA_WEB_RECORD_LEN;
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SYSTEM, bValue ? IVRA_MSG_WEB_NOTIFY_VALUE : IVRA_MSG_WEB_NOTIFY_RECORD,
                                        bValue ? kWebValueSeq : kWebRecordSeq, u16Len);
        if (pstMsg != nullptr) {
            memcpy(IVRA_MsgPayload(pstMsg), pData, u16Len);
            u16Ret = IVRA_MsgPost(IVRA_MODULE_WEB, pstMsg, 1);
            if (u16Ret != 0) {
                IVRA_MsgFree(pstMsg);
            }
        }
    }
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "%d", u16Ret);
    }
    return u16Ret;
}

u16 IVRA_RegConvertFileFunc(IvraConvertFileFunc pfnConvert)
{
    if (pfnConvert == nullptr) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "pfConvertFileFunc is null");
        return 1;
    }
    // The handle is made on the first registration. If that fails the flag stays false, and the
    // next registration tries again.
    if (!g_bConvertHandle) {
        u32 u32Ret = QTA_HandleInitialize("convert file", &g_u32ConvertHandle);
        if (u32Ret != 0) {
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "ConvertFileFormant,err:%d", static_cast<int>(u32Ret));
            return 1;
        }
        g_bConvertHandle = true;
    }
    ConvertNode *pstNode =
        static_cast<ConvertNode *>(QTA_MemAlloc_F(g_u32ConvertHandle, 0, sizeof(ConvertNode), __FILE__, __LINE__));
    if (pstNode == nullptr) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "pNode is null");
        return 1;
    }
    pstNode->pfnConvert = pfnConvert;
    // New nodes go to the front, so converters run in reverse order of registration: after A and
    // then B, B runs first. A function registered twice is called twice.
    pstNode->pstNext = g_pstConverters;
    g_pstConverters = pstNode;
    return 0;
}

u16 IVRA_ConvertFileFormat(const char *pszNewVersion, u32 u32NewLength, const char *pszOldVersion, u32 u32OldLength)
{
    u16 u16Sum = 0;
    for (ConvertNode *pstNode = g_pstConverters; pstNode != nullptr; pstNode = pstNode->pstNext) {
        // A failing converter does not stop the others. The sum tells that something failed but
        // not which one: results 1, 0 and 1 give 2.
        u16Sum = static_cast<u16>(u16Sum + pstNode->pfnConvert(pszNewVersion, static_cast<u16>(u32NewLength),
                                                               pszOldVersion, static_cast<u16>(u32OldLength)));
    }
    return u16Sum;
}
