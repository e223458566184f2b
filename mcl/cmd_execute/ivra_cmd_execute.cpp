/*
 * Command executor: the command table under its mutex, the message side on
 * "cmdexe main task" and the runs on "cmdexe sub task".
 */
#include "ivra_cmd_execute.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "heart_beat.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_CMD_EXECUTE, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kEventMsg = 0x1;
constexpr u32 kEventTick = 0x2;
constexpr u32 kEventStopForTest = 0x80000000u;   /* only CmdExecute_ResetForTest writes it */
constexpr u32 kQueueDepth = 32;
constexpr u32 kMaxCommands = 32;
constexpr u32 kFinishedKeepSeconds = 100;
constexpr u32 kArchivePathLen = 160;

/* The shell lines the executor carries out: "tar -zcf <folder>/<name> <folder>\n". */
struct ShellForm {
    const char *pszFolder;
};
const ShellForm kShellForms[] = {
    {"/tmp/exportfile"},
};

struct CmdRecord {
    bool bUsed;
    u16 u16Kind;
    u16 u16State;
    u32 u32CmdId;
    u32 u32Age;
    char szArchive[kArchivePathLen];
    const char *pszFolder;     /* kind 1: the folder to pack; null for a line that is no command */
};

struct CmdExecute {
    bool bStarted = false;
    QTA_MUTEX stMutex{};
    u32 u32MainTask = 0;
    u32 u32SubTask = 0;
    u32 u32Timer = 0;
    u32 u32NextId = 0;
    u32 u32Capacity = kMaxCommands;
    const ResTextTable *pstTexts = nullptr;
    CmdRecord astCmds[kMaxCommands] = {};
};

CmdExecute &Exe()
{
    static CmdExecute *s_pExe = new CmdExecute;
    return *s_pExe;
}

void TimerCb(uintptr_t uArg)
{
    (void)uArg;
    QTA_EventWrite(Exe().u32MainTask, kEventTick);
    QTA_EventWrite(Exe().u32SubTask, kEventTick);
}

u16 Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_CMD_EXECUTE, pstReq->u16MsgType, pstReq->u16Sequence, u16Len);
    if (pstAnswer == nullptr) {
        return IVRA_ERR_CMDEXE_MEMORY;
    }
    memcpy(IVRA_MsgPayload(pstAnswer), pu8Payload, u16Len);
    u16 u16Ret = IVRA_MsgPost(pstReq->u16SrcModule, pstAnswer, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return u16Ret;
}

u16 AnswerError(const MsgHead *pstReq, u16 u16Error)
{
    u8 au8Payload[2];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16Error, &p);
    Answer(pstReq, au8Payload, sizeof(au8Payload));
    return u16Error;
}

/* Stores one command (under the mutex); its id, or 0 when the table is full. */
u32 StoreCommand(u16 u16Kind, const u8 *pu8Data, u16 u16DataLen)
{
    CmdExecute &exe = Exe();
    for (u32 i = 0; i < exe.u32Capacity; ++i) {
        CmdRecord &rec = exe.astCmds[i];
        if (rec.bUsed) {
            continue;
        }
        memset(&rec, 0, sizeof(rec));
        rec.bUsed = true;
        rec.u16Kind = u16Kind;
        rec.u16State = CMD_EXEC_WAITING;
        if (++exe.u32NextId == 0) {
            exe.u32NextId = 1;   /* 0 means "not stored" to the requester */
        }
        rec.u32CmdId = exe.u32NextId;
        if (u16Kind == CMD_EXEC_KIND_SHELL &&
            CmdExecute_ParseShellLine(reinterpret_cast<const char *>(pu8Data), u16DataLen, rec.szArchive,
                                      sizeof(rec.szArchive), &rec.pszFolder) != 0) {
            rec.pszFolder = nullptr;
        }
        return rec.u32CmdId;
    }
    return 0;
}

u16 OnExec(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u32 u32Left = pstMsg->u16PayloadLen;
    u16 u16Count = 0;
    if (u32Left < 2) {
        return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_CMD);
    }
    IVRA_GetU16LE(&p, &u16Count);
    u32Left -= 2;
    if (u16Count == 0 || u16Count > kMaxCommands) {
        return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_CMD);
    }
    /* the whole request is checked before anything is stored */
    struct Part {
        u16 u16Kind;
        u16 u16Len;
        const u8 *pu8Data;
    } astParts[kMaxCommands];
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Extra = 0;
        if (u32Left < 4) {
            return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_DATA);
        }
        IVRA_GetU16LE(&p, &astParts[i].u16Kind);
        IVRA_GetU16LE(&p, &astParts[i].u16Len);
        u32Left -= 4;
        if (astParts[i].u16Kind < CMD_EXEC_KIND_SHELL || astParts[i].u16Kind > CMD_EXEC_KIND_FILE_TO_CSV) {
            return AnswerError(pstMsg, IVRA_ERR_CMDEXE_KIND);
        }
        if (astParts[i].u16Len == 0 || astParts[i].u16Len > u32Left) {
            return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_DATA);
        }
        astParts[i].pu8Data = p;
        p += astParts[i].u16Len;
        u32Left -= astParts[i].u16Len;
        if (u32Left < 2) {
            return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_DATA);
        }
        IVRA_GetU16LE(&p, &u16Extra);
        u32Left -= 2;
        if (u16Extra > u32Left) {
            return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_DATA);
        }
        p += u16Extra;
        u32Left -= u16Extra;
    }
    u8 au8Answer[4 + 4 * kMaxCommands];
    u8 *q = au8Answer;
    IVRA_PutU16LE(0, &q);
    IVRA_PutU16LE(u16Count, &q);
    QTA_MutexLock(&Exe().stMutex);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU32LE(StoreCommand(astParts[i].u16Kind, astParts[i].pu8Data, astParts[i].u16Len), &q);
    }
    QTA_MutexUnlock(&Exe().stMutex);
    return Answer(pstMsg, au8Answer, static_cast<u16>(q - au8Answer));
}

u16 OnQuery(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u16 u16Count = 0;
    if (pstMsg->u16PayloadLen >= 2) {
        IVRA_GetU16LE(&p, &u16Count);
    }
    if (u16Count > kMaxCommands || 2u + 4u * u16Count > pstMsg->u16PayloadLen) {
        u16Count = 0;
    }
    u8 au8Answer[2 + 8 * kMaxCommands];
    u8 *q = au8Answer;
    IVRA_PutU16LE(u16Count, &q);
    QTA_MutexLock(&Exe().stMutex);
    for (u16 i = 0; i < u16Count; ++i) {
        u32 u32Id = 0;
        IVRA_GetU32LE(&p, &u32Id);
        u16 u16State = CMD_EXEC_UNKNOWN;
        for (const CmdRecord &rec : Exe().astCmds) {
            if (rec.bUsed && u32Id != 0 && rec.u32CmdId == u32Id) {
                u16State = rec.u16State;
            }
        }
        IVRA_PutU32LE(u32Id, &q);
        IVRA_PutU16LE(u16State, &q);
        IVRA_PutU16LE(0, &q);   /* no extra data kept */
    }
    QTA_MutexUnlock(&Exe().stMutex);
    return Answer(pstMsg, au8Answer, static_cast<u16>(q - au8Answer));
}

void AgeCommands()
{
    QTA_MutexLock(&Exe().stMutex);
    for (CmdRecord &rec : Exe().astCmds) {
        if (rec.bUsed && (rec.u16State == CMD_EXEC_DONE || rec.u16State == CMD_EXEC_FAILED) &&
            ++rec.u32Age >= kFinishedKeepSeconds) {
            rec.bUsed = false;
        }
    }
    QTA_MutexUnlock(&Exe().stMutex);
}

void MainTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(kEventMsg | kEventTick | kEventStopForTest, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
            continue;
        }
        if ((u32Bits & kEventStopForTest) != 0) {
            return;
        }
        if ((u32Bits & kEventMsg) != 0) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(IVRA_MODULE_CMD_EXECUTE, &pstMsg, 1) == 0 && pstMsg != nullptr) {
                IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
                u16 u16Src = pstMsg->u16SrcModule;
                u16 u16Ret = IVRA_ERR_CMDEXE_MSG_TYPE;
                if (!IVRA_MsgFromPeer(IVRA_MODULE_CMD_EXECUTE, pstMsg)) {
                    u16Ret = 0;
                } else if (pstMsg->u16MsgType == IVRA_MSG_CMD_EXEC) {
                    u16Ret = OnExec(pstMsg);
                } else if (pstMsg->u16MsgType == IVRA_MSG_CMD_QUERY) {
                    u16Ret = OnQuery(pstMsg);
                }
                if (u16Ret != 0) {
                    LOG_ERR("cmdexecute process msg sid=0x%x err=0x%x", u16Src, u16Ret);
                }
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
        if ((u32Bits & kEventTick) != 0) {
            AgeCommands();
            IVRA_HeartBeatFeed();
        }
    }
}

/* Runs the first waiting command, outside the mutex. */
void RunOne()
{
    CmdExecute &exe = Exe();
    CmdRecord stRun{};
    CmdRecord *pstRec = nullptr;
    QTA_MutexLock(&exe.stMutex);
    for (CmdRecord &rec : exe.astCmds) {
        if (rec.bUsed && rec.u16State == CMD_EXEC_WAITING) {
            rec.u16State = CMD_EXEC_RUNNING;
            stRun = rec;
            pstRec = &rec;
            break;
        }
    }
    QTA_MutexUnlock(&exe.stMutex);
    if (pstRec == nullptr) {
        return;
    }
    u16 u16State = CMD_EXEC_FAILED;
    if (stRun.u16Kind == CMD_EXEC_KIND_SHELL && stRun.pszFolder != nullptr) {
        u16State = (IVRA_ArchiveFolder(stRun.szArchive, stRun.pszFolder) == 0) ? CMD_EXEC_DONE : CMD_EXEC_FAILED;
    } else if (stRun.u16Kind == CMD_EXEC_KIND_SHELL) {
        LOG_ERR("cmd exe: refused a line that is no command of this unit");
    }
    QTA_MutexLock(&exe.stMutex);
    if (pstRec->bUsed && pstRec->u32CmdId == stRun.u32CmdId) {
        pstRec->u16State = u16State;
        pstRec->u32Age = 0;
    }
    QTA_MutexUnlock(&exe.stMutex);
}

void SubTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(1800);
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(kEventTick | kEventStopForTest, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
            continue;
        }
        if ((u32Bits & kEventStopForTest) != 0) {
            return;
        }
        RunOne();
        IVRA_HeartBeatFeed();
    }
}

}  // namespace

u16 CmdExecute_ParseShellLine(const char *pszLine, u32 u32Len, char *pszArchive, u32 u32ArchiveSize,
                              const char **ppszFolder)
{
    if (pszLine == nullptr || pszArchive == nullptr || ppszFolder == nullptr) {
        return 1;
    }
    char szLine[256];
    u32 u32Text = static_cast<u32>(strnlen(pszLine, u32Len));
    if (u32Text >= sizeof(szLine)) {
        return 1;
    }
    memcpy(szLine, pszLine, u32Text);
    szLine[u32Text] = '\0';
    if (u32Text > 0 && szLine[u32Text - 1] == '\n') {
        szLine[--u32Text] = '\0';
    }
    for (const ShellForm &form : kShellForms) {
        char szPrefix[64];
        char szSuffix[64];
        snprintf(szPrefix, sizeof(szPrefix), "tar -zcf %s/", form.pszFolder);
        snprintf(szSuffix, sizeof(szSuffix), " %s", form.pszFolder);
        size_t prefixLen = strlen(szPrefix);
        size_t suffixLen = strlen(szSuffix);
        if (u32Text <= prefixLen + suffixLen || strncmp(szLine, szPrefix, prefixLen) != 0 ||
            strcmp(szLine + u32Text - suffixLen, szSuffix) != 0) {
            continue;
        }
        char szName[IVRA_ARCHIVE_NAME_MAX + 1];
        size_t nameLen = u32Text - prefixLen - suffixLen;
        if (nameLen >= sizeof(szName)) {
            return 1;
        }
        memcpy(szName, szLine + prefixLen, nameLen);
        szName[nameLen] = '\0';
        if (IVRA_ArchiveNameValid(szName) == 0) {
            return 1;
        }
        if (snprintf(pszArchive, u32ArchiveSize, "%s/%s", form.pszFolder, szName) >= static_cast<int>(u32ArchiveSize)) {
            return 1;
        }
        *ppszFolder = form.pszFolder;
        return 0;
    }
    return 1;
}

const char *GetResNamebyId(u32 u32TextId, u16 u16Language)
{
    const ResTextTable *pstTable = Exe().pstTexts;
    if (pstTable == nullptr || pstTable->pstRows == nullptr) {
        LOG_ERR("GetResNamebyId fail");
        return nullptr;
    }
    if (u16Language >= pstTable->u16Languages) {
        return nullptr;
    }
    for (u16 i = 0; i < pstTable->u16Rows; ++i) {
        const ResTextRow &stRow = pstTable->pstRows[i];
        if (stRow.u32TextId == u32TextId) {
            return (stRow.ppszTexts != nullptr) ? stRow.ppszTexts[u16Language] : nullptr;
        }
    }
    return nullptr;
}

void CmdExecute_ResetForTest(void)
{
    CmdExecute &exe = Exe();
    if (exe.bStarted) {
        (void)QTA_ReltmrStop(&exe.u32Timer);
        /* each task ends after the round it is in (a running command first); its id stays valid until then */
        for (u32 u32Task : {exe.u32MainTask, exe.u32SubTask}) {
            if (QTA_EventWrite(u32Task, kEventStopForTest) == 0) {
                while (QTA_TaskIdValidate(u32Task) != 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
    }
    exe = CmdExecute{};
}

u16 CmdExecute_Init(const CmdExecuteCfg *pstCfg)
{
    CmdExecute &exe = Exe();
    if (exe.bStarted) {
        return 0;
    }
    if (pstCfg != nullptr && pstCfg->u16QueueDepth != 0 && pstCfg->u16QueueDepth < kMaxCommands) {
        exe.u32Capacity = pstCfg->u16QueueDepth;
    }
    if (pstCfg != nullptr) {
        exe.pstTexts = pstCfg->pstTexts;
    }
    u32 u32Handle = 0;
    u32 u32Ret = QTA_HandleInitialize("cmd excute", &u32Handle);
    if (u32Ret != 0) {
        LOG_ERR("0x%x", u32Ret);
        return 1;
    }
    u32Ret = QTA_MutexInit(&exe.stMutex, 0);
    if (u32Ret != 0) {
        LOG_ERR("cmd execute Init mutex err=0x%x", u32Ret);
        return IVRA_ERR_CMDEXE_MUTEX;
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32Ret = QTA_TaskCreate("cmdexe main task", &exe.u32MainTask, MainTask, 16, 1280, 0, au32Args);
    if (u32Ret != 0) {
        LOG_ERR("cmdexe main task creat err=0x%x", u32Ret);
        return IVRA_ERR_CMDEXE_MAIN_TASK;
    }
    u32Ret = QTA_TaskCreate("cmdexe sub task", &exe.u32SubTask, SubTask, 17, 61440, 0, au32Args);
    if (u32Ret != 0) {
        LOG_ERR("cmdexe sub task creat err=0x%x", u32Ret);
        return IVRA_ERR_CMDEXE_SUB_TASK;
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_CMD_EXECUTE, exe.u32MainTask, kEventMsg, kQueueDepth);
    if (u16Ret != 0) {
        LOG_ERR("cmdexe reg msg err=0x%x", u16Ret);
        return u16Ret;
    }
    u32Ret = QTA_ReltmrCbkStart(&exe.u32Timer, u32Handle, 1000, 0, 0, QTA_TIMER_PERIODIC, TimerCb);
    if (u32Ret != 0) {
        LOG_ERR("cmd exe timer start err 0x%x", u32Ret);
        return IVRA_ERR_CMDEXE_TIMER;
    }
    exe.bStarted = true;
    IVRA_LOG(IVRA_MODULE_CMD_EXECUTE, IVRA_LOG_DBG, "cmd exe init success!");
    return 0;
}
