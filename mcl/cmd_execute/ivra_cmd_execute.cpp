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

#include "csv_transfer.h"
#include "heart_beat.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_CMD_EXECUTE, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// The main task's queue is registered with this bit, so a set bit means at least one message
// waits, not exactly one.
constexpr u32 kEventMsg = 0x1;
constexpr u32 kEventTick = 0x2;
constexpr u32 kEventStopForTest = 0x80000000u;   /* only CmdExecute_ResetForTest writes it */
// Depth of the message queue of module 41. It is independent of the command table's limit below,
// although both are 32.
constexpr u32 kQueueDepth = 32;
constexpr u32 kMaxCommands = 32;
constexpr u32 kFinishedKeepSeconds = 100;
// Counted in SubTask: ticks 1 to 4 only raise its counter, so tick 5 is the first that can run a
// command.
constexpr u32 kQuietTicks = 4;          /* the sub task runs nothing in its first four ticks */
// Room for folder, slash, archive name and the terminating zero; CmdExecute_ParseShellLine refuses
// a line whose path would not fit.
constexpr u32 kArchivePathLen = 160;

/* The shell lines the executor carries out: "tar -zcf <folder>/<name> <folder>\n". */
struct ShellForm {
    const char *pszFolder;
};
// Each entry admits one more form of line. CmdExecute_ParseShellLine builds its prefix in 64
// bytes, and "tar -zcf " plus the slash take 10 of them, so a folder may have at most 53
// characters. The folder pointer is handed out to callers and must stay valid for the whole run.
const ShellForm kShellForms[] = {
    {"/tmp/exportfile"},
};

/* One stored command; the newest is the head of the list. */
struct CmdRecord {
    u16 u16Kind;
    u16 u16DataLen;
    // Length of bytes that belong to the requester: no run reads them, and each answer to a query
    // returns them as they were received.
    u16 u16ExtraLen;
    u16 u16State;
    u8 *pu8Data;        /* owned, never empty */
    u8 *pu8Extra;       /* owned; null when u16ExtraLen is 0 */
    u32 u32CmdId;
    u32 u32Age;         /* seconds since it finished */
    CmdRecord *pstNext;
};

// The whole state of the executor. The mutex guards the command list, the stored count, the id
// counter and the state and age of each record. The texts, task ids and timer are set by
// CmdExecute_Init and are read without it.
struct CmdExecute {
    bool bStarted = false;
    QTA_MUTEX stMutex{};
    u32 u32MainTask = 0;
    u32 u32SubTask = 0;
    u32 u32Timer = 0;
    u32 u32NextId = 0;
    u32 u32Capacity = kMaxCommands;
    u32 u32Stored = 0;
    const ResTextTable *pstTexts = nullptr;
    CmdRecord *pstHead = nullptr;
};

// The object is created on first use and never deleted, so tasks and the timer callback that still
// run while the process ends do not meet a destroyed object.
CmdExecute &Exe()
{
    static CmdExecute *s_pExe = new CmdExecute;
    return *s_pExe;
}

/* The memory handle "cmd excute", made once for the process; false when it cannot be had. */
bool MemHandle(u32 *pu32Handle)
{
    static u32 s_u32Handle = 0;
    // A static initialiser runs once, even with several tasks calling, so its result is final:
    // after a failed attempt each later call logs the same code and returns false.
    static u32 s_u32Ret = QTA_HandleInitialize("cmd excute", &s_u32Handle);
    if (s_u32Ret != 0) {
        LOG_ERR("0x%x", s_u32Ret);
        return false;
    }
    *pu32Handle = s_u32Handle;
    return true;
}

// Returns null both when the handle is missing and when the allocation fails, so callers need only
// one check. The memory has to go back through Free, which uses the same handle.
void *Alloc(u32 u32Size)
{
    u32 u32Handle = 0;
    return MemHandle(&u32Handle) ? QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__) : nullptr;
}

void Free(void *p)
{
    u32 u32Handle = 0;
    if (p != nullptr && MemHandle(&u32Handle)) {
        (void)QTA_MemFree_F(u32Handle, p, __FILE__, __LINE__);
    }
}

// Accepts a record whose two buffers are still null, which StoreCommand relies on when an
// allocation fails halfway. The record must already be out of the list, or not yet in it.
void FreeRecord(CmdRecord *pstRec)
{
    Free(pstRec->pu8Data);
    Free(pstRec->pu8Extra);
    Free(pstRec);
}

// Does no work itself: it wakes both tasks, the main task to age commands and the sub task to run
// one. It reads both task ids, so the timer may only run while both tasks exist.
void TimerCb(uintptr_t uArg)
{
    (void)uArg;
    QTA_EventWrite(Exe().u32MainTask, kEventTick);
    QTA_EventWrite(Exe().u32SubTask, kEventTick);
}

// Sends an answer back to the module the request came from. The answer is given away in either
// case: a failed post frees it here, so callers must not touch it after this call.
u16 Post(const MsgHead *pstReq, MsgHead *pstAnswer)
{
    u16 u16Ret = IVRA_MsgPost(pstReq->u16SrcModule, pstAnswer, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return u16Ret;
}

// Answers a refused request with the error code alone, 2 bytes. The code is returned even if
// posting fails, so that CmdExecute_ProcessMsg logs the reason for the refusal.
u16 AnswerError(const MsgHead *pstReq, u16 u16Error)
{
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_CMD_EXECUTE, pstReq->u16MsgType, pstReq->u16Sequence, 2);
    if (pstAnswer == nullptr) {
        return IVRA_ERR_CMDEXE_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Error, &p);
    (void)Post(pstReq, pstAnswer);
    return u16Error;
}

/* One command of a request, as checked. */
struct CmdPart {
    u16 u16Kind;
    u16 u16DataLen;
    const u8 *pu8Data;
    u16 u16ExtraLen;
    const u8 *pu8Extra;
};

/* Stores one command (under the mutex) at the head of the list: its id, or 0
 * when it could not be stored (the table is full or no memory). */
u32 StoreCommand(const CmdPart &stPart)
{
    CmdExecute &exe = Exe();
    // Finished commands count here too until AgeCommands removes them, so a table can be full
    // although nothing is waiting or running.
    if (exe.u32Stored >= exe.u32Capacity) {
        return 0;
    }
    CmdRecord *pstRec = static_cast<CmdRecord *>(Alloc(sizeof(CmdRecord)));
    if (pstRec == nullptr) {
        LOG_ERR("cmdexecute add cmd err=0x%x", IVRA_ERR_CMDEXE_MEMORY);
        return 0;
    }
    *pstRec = CmdRecord{};
    pstRec->pu8Data = static_cast<u8 *>(Alloc(stPart.u16DataLen));
    pstRec->pu8Extra = (stPart.u16ExtraLen != 0) ? static_cast<u8 *>(Alloc(stPart.u16ExtraLen)) : nullptr;
    // The extra pointer is also null when there is no extra data, so null counts as a failure only
    // together with a length above 0.
    if (pstRec->pu8Data == nullptr || (stPart.u16ExtraLen != 0 && pstRec->pu8Extra == nullptr)) {
        FreeRecord(pstRec);
        LOG_ERR("cmdexecute add cmd err=0x%x", IVRA_ERR_CMDEXE_MEMORY);
        return 0;
    }
    // The bytes are copied because the message is freed as soon as its handling ends, while the
    // command may wait for many ticks.
    memcpy(pstRec->pu8Data, stPart.pu8Data, stPart.u16DataLen);
    if (stPart.u16ExtraLen != 0) {
        memcpy(pstRec->pu8Extra, stPart.pu8Extra, stPart.u16ExtraLen);
    }
    pstRec->u16Kind = stPart.u16Kind;
    pstRec->u16DataLen = stPart.u16DataLen;
    pstRec->u16ExtraLen = stPart.u16ExtraLen;
    pstRec->u16State = CMD_EXEC_WAITING;
    // The counter wraps after 0xFFFFFFFF to 0 and is then moved to 1.
    if (++exe.u32NextId == 0) {
        exe.u32NextId = 1;   /* 0 means "not stored" to the requester */
    }
    pstRec->u32CmdId = exe.u32NextId;
    pstRec->pstNext = exe.pstHead;
    exe.pstHead = pstRec;
    ++exe.u32Stored;
    return pstRec->u32CmdId;
}

/* Checks one command of a request; 0 or the request's refusal. */
u16 ReadPart(CPayloadReader &reader, CmdPart *pstPart)
{
    *pstPart = CmdPart{};
    if (!reader.GetU16(&pstPart->u16Kind) || !reader.GetU16(&pstPart->u16DataLen)) {
        return IVRA_ERR_CMDEXE_NO_DATA;
    }
    // The kind is checked before the data is taken, so an unknown kind is reported as such even if
    // the rest of the command is cut short.
    if (pstPart->u16Kind < CMD_EXEC_KIND_SHELL || pstPart->u16Kind > CMD_EXEC_KIND_FILE_TO_CSV) {
        return IVRA_ERR_CMDEXE_KIND;
    }
    if (pstPart->u16DataLen == 0) {
        return IVRA_ERR_CMDEXE_NO_DATA;
    }
    pstPart->pu8Data = reader.Take(pstPart->u16DataLen);
    if (pstPart->pu8Data == nullptr || !reader.GetU16(&pstPart->u16ExtraLen)) {
        return IVRA_ERR_CMDEXE_NO_DATA;
    }
    pstPart->pu8Extra = reader.Take(pstPart->u16ExtraLen);
    // The extra length may be 0, so the reader's own state, not the returned pointer, tells
    // whether the bytes were there.
    return reader.Ok() ? 0 : IVRA_ERR_CMDEXE_NO_DATA;
}

// Reads the request twice: the first pass only checks, the second stores. A bad third command
// therefore refuses the first two as well, and the requester never has to work out which part of a
// request was taken.
u16 OnExec(const MsgHead *pstMsg)
{
    /* the whole request is checked before anything is stored */
    CPayloadReader reader(pstMsg);
    const u16 u16Count = reader.U16();
    if (u16Count == 0) {
        return AnswerError(pstMsg, IVRA_ERR_CMDEXE_NO_CMD);
    }
    for (u16 i = 0; i < u16Count; ++i) {
        CmdPart stPart;
        const u16 u16Ret = ReadPart(reader, &stPart);
        if (u16Ret != 0) {
            return AnswerError(pstMsg, u16Ret);
        }
    }
    /* every command takes 7 bytes at least, so the answer always fits a message */
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_CMD_EXECUTE, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(4u + 4u * u16Count));
    // Allocated before anything is stored: if it fails, no command exists whose id the requester
    // was never told.
    if (pstAnswer == nullptr) {
        return IVRA_ERR_CMDEXE_MEMORY;
    }
    // Layout of the answer: result 0, the count, then one 32-bit id per command in request order.
    // A command that could not be stored keeps its place with id 0. The largest request, 65535
    // bytes, holds 9361 commands, which gives 4 + 4 * 9361 = 37448 bytes.
    u8 *q = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(0, &q);
    IVRA_PutU16LE(u16Count, &q);
    CPayloadReader again(pstMsg);
    (void)again.U16();
    for (u16 i = 0; i < u16Count; ++i) {
        CmdPart stPart;
        (void)ReadPart(again, &stPart);
        // The mutex is taken per command, not for the whole request, so the sub task may already
        // start one command while later ones are still being stored.
        QTA_MutexLock(&Exe().stMutex);
        const u32 u32Id = StoreCommand(stPart);
        QTA_MutexUnlock(&Exe().stMutex);
        IVRA_PutU32LE(u32Id, &q);
    }
    return Post(pstMsg, pstAnswer);
}

// The caller must hold the mutex and may use the returned record only until it lets go, since
// AgeCommands can free a finished one afterwards.
const CmdRecord *FindCommand(u32 u32Id)
{
    for (const CmdRecord *pstRec = Exe().pstHead; pstRec != nullptr; pstRec = pstRec->pstNext) {
        if (pstRec->u32CmdId == u32Id) {
            return pstRec;
        }
    }
    return nullptr;
}

// Answers the state of each id asked for. The request is walked once to size the answer and once
// to fill it. The answer starts with the count, not with a result code as in OnExec.
u16 OnQuery(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Count = reader.U16();
    /* a count that runs past the ids is answered as a count of 0 */
    if (reader.Take(4u * u16Count) == nullptr) {
        u16Count = 0;
    }
    // Held from sizing to filling: if a command were removed in between, the length worked out
    // here would no longer match what is written.
    QTA_MutexLock(&Exe().stMutex);
    CPayloadReader ids(pstMsg);
    (void)ids.U16();
    u32 u32Len = 2;
    for (u16 i = 0; i < u16Count; ++i) {
        const CmdRecord *pstRec = FindCommand(ids.U32());
        // Each id takes 8 bytes (id, state, extra length) plus its extra data, also when it is
        // unknown or asked for twice. One unknown id and one with 10 extra bytes give 2 + 8 + 18 =
        // 28.
        u32Len += 8u + ((pstRec != nullptr) ? pstRec->u16ExtraLen : 0u);
    }
    if (u32Len > 0xFFFFu) {
        u16Count = 0;   /* the extra data of that many ids does not fit one answer */
        u32Len = 2;
    }
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_CMD_EXECUTE, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(u32Len));
    if (pstAnswer == nullptr) {
        QTA_MutexUnlock(&Exe().stMutex);
        return IVRA_ERR_CMDEXE_MEMORY;
    }
    u8 *q = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Count, &q);
    CPayloadReader again(pstMsg);
    (void)again.U16();
    for (u16 i = 0; i < u16Count; ++i) {
        const u32 u32Id = again.U32();
        const CmdRecord *pstRec = FindCommand(u32Id);
        IVRA_PutU32LE(u32Id, &q);
        IVRA_PutU16LE((pstRec != nullptr) ? pstRec->u16State : static_cast<u16>(CMD_EXEC_UNKNOWN), &q);
        const u16 u16Extra = (pstRec != nullptr) ? pstRec->u16ExtraLen : 0;
        IVRA_PutU16LE(u16Extra, &q);
        if (u16Extra != 0) {
            memcpy(q, pstRec->pu8Extra, u16Extra);
            q += u16Extra;
        }
    }
    // The answer holds copies by now, so posting needs no lock.
    QTA_MutexUnlock(&Exe().stMutex);
    return Post(pstMsg, pstAnswer);
}

/* Ages the finished commands and removes those kept 100 seconds. */
void AgeCommands()
{
    CmdExecute &exe = Exe();
    QTA_MutexLock(&exe.stMutex);
    // Points at the link that leads to the current record, so the head and a middle record are
    // unlinked alike. After a removal that link already names the next record and must not be
    // advanced.
    CmdRecord **ppstAt = &exe.pstHead;
    while (*ppstAt != nullptr) {
        CmdRecord *pstRec = *ppstAt;
        const bool bFinished = pstRec->u16State == CMD_EXEC_DONE || pstRec->u16State == CMD_EXEC_FAILED;
        // RunOne sets the age to 0 at the finish, so the record goes at the 100th tick after it.
        // Waiting and running commands do not age, however long they take.
        if (bFinished && ++pstRec->u32Age >= kFinishedKeepSeconds) {
            *ppstAt = pstRec->pstNext;
            FreeRecord(pstRec);
            --exe.u32Stored;
        } else {
            ppstAt = &pstRec->pstNext;
        }
    }
    QTA_MutexUnlock(&exe.stMutex);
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
            // Empties the queue, because one event may stand for several messages. The message is
            // freed here, as CmdExecute_ProcessMsg leaves it to its caller.
            while (IVRA_MsgRecv(IVRA_MODULE_CMD_EXECUTE, &pstMsg, 1) == 0 && pstMsg != nullptr) {
                IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
                (void)CmdExecute_ProcessMsg(pstMsg);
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

/* Kind 1: only the fixed command forms, carried out here; 0 or 1. */
u16 RunShellLine(const u8 *pu8Data, u16 u16Len)
{
    char szArchive[kArchivePathLen];
    const char *pszFolder = nullptr;
    // The data carries its length and need not end in a zero byte, so the length is passed along.
    if (CmdExecute_ParseShellLine(reinterpret_cast<const char *>(pu8Data), u16Len, szArchive, sizeof(szArchive),
                                  &pszFolder) != 0) {
        LOG_ERR("cmd exe: refused a line that is no command of this unit");
        return 1;
    }
    return IVRA_ArchiveFolder(szArchive, pszFolder);
}

// Maps each kind to its worker; any result other than 0 marks the command as failed. The data was
// only checked for its length so far, its content is checked by the workers.
u16 RunCommand(u16 u16Kind, const u8 *pu8Data, u16 u16Len)
{
    switch (u16Kind) {
    case CMD_EXEC_KIND_SHELL:
        return RunShellLine(pu8Data, u16Len);
    case CMD_EXEC_KIND_HISTORY_EXPORT: {
        CPayloadReader reader(pu8Data, u16Len);
        const u16 u16ExportKind = reader.U16();
        const u16 u16Language = reader.U16();
        // Fewer than 4 bytes of data fail here without starting an export.
        return reader.Ok() ? CsvExport_Run(u16ExportKind, u16Language) : 1;
    }
    case CMD_EXEC_KIND_FILE_TO_CSV:
        return CsvExport_FileByCommand(pu8Data, u16Len);
    default:
        return 1;
    }
}

/* Runs the most recently stored waiting command, outside the mutex. */
void RunOne()
{
    CmdExecute &exe = Exe();
    CmdRecord *pstRun = nullptr;
    QTA_MutexLock(&exe.stMutex);
    for (CmdRecord *pstRec = exe.pstHead; pstRec != nullptr; pstRec = pstRec->pstNext) {
        // The list starts with the newest record, so of two waiting commands the later one runs
        // first.
        if (pstRec->u16State == CMD_EXEC_WAITING && pstRec->u16DataLen != 0) {
            // Marked while the mutex is held: from here on AgeCommands leaves the record alone and
            // queries report it as running. The run itself holds no lock, so requests are still
            // answered during a long export.
            pstRec->u16State = CMD_EXEC_RUNNING;
            pstRun = pstRec;
            break;
        }
    }
    QTA_MutexUnlock(&exe.stMutex);
    if (pstRun == nullptr) {
        return;
    }
    /* a running command is never removed, so its data stays valid */
    const u16 u16Ret = RunCommand(pstRun->u16Kind, pstRun->pu8Data, pstRun->u16DataLen);
    if (u16Ret != 0) {
        LOG_ERR("system cmd execute err=0x%x", u16Ret);
    }
    QTA_MutexLock(&exe.stMutex);
    // Age and final state change under one lock, so AgeCommands never sees a finished command with
    // an old age.
    pstRun->u32Age = 0;
    pstRun->u16State = (u16Ret == 0) ? CMD_EXEC_DONE : CMD_EXEC_FAILED;
    QTA_MutexUnlock(&exe.stMutex);
}

// Runs at most one command per wake-up. The heartbeat is not fed while RunOne is busy, and the
// value registered here is far above the main task's 120.
void SubTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(1800);
    u32 u32Ticks = 0;
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(kEventTick | kEventStopForTest, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
            continue;
        }
        if ((u32Bits & kEventStopForTest) != 0) {
            return;
        }
        if (u32Ticks < kQuietTicks) {
            ++u32Ticks;
        } else {
            RunOne();
        }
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
    // Stops at a zero byte or at the given length, whichever comes first; a text of 256 characters
    // or more is refused rather than cut.
    u32 u32Text = static_cast<u32>(strnlen(pszLine, u32Len));
    if (u32Text >= sizeof(szLine)) {
        return 1;
    }
    memcpy(szLine, pszLine, u32Text);
    szLine[u32Text] = '\0';
    // Only one newline is dropped; a second one would stay and make the suffix comparison fail.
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
        // The length test comes first: it makes the name at least one character long and keeps
        // prefix and suffix from overlapping, so neither the suffix pointer nor the name length
        // can run below its start.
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
        // Prefix and suffix say nothing about the text between them, which could hold spaces or
        // further slashes, so the name has to pass its own check.
        if (IVRA_ArchiveNameValid(szName) == 0) {
            return 1;
        }
        // snprintf returns the length the full path needs; a value at or above the buffer size
        // means it was cut, and a cut path is refused.
        if (snprintf(pszArchive, u32ArchiveSize, "%s/%s", form.pszFolder, szName) >= static_cast<int>(u32ArchiveSize)) {
            return 1;
        }
        *ppszFolder = form.pszFolder;
        return 0;
    }
    return 1;
}

u16 CmdExecute_ProcessMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || !Exe().bStarted) {
        return 1;
    }
    const u16 u16Src = pstMsg->u16SrcModule;
    u16 u16Ret = IVRA_ERR_CMDEXE_MSG_TYPE;
    // A message that fails this check counts as handled: it gets no answer and no log line here.
    // An unknown type from a peer is logged but not answered either.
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
    return u16Ret;
}

const char *GetResNamebyId(u32 u32TextId, u16 u16Language)
{
    const ResTextTable *pstTable = Exe().pstTexts;
    if (pstTable == nullptr || pstTable->pstRows == nullptr) {
        LOG_ERR("GetResNamebyId fail");
        return nullptr;
    }
    // The column is checked against the table's own count, since it indexes the text array of the
    // row below.
    if (u16Language >= pstTable->u16Languages) {
        return nullptr;
    }
    for (u16 i = 0; i < pstTable->u16Rows; ++i) {
        const ResTextRow &stRow = pstTable->pstRows[i];
        if (stRow.u32TextId == u32TextId) {
            // The search ends at the first row with this id even if that row has no texts. The
            // returned text belongs to the table and is not to be freed.
            return (stRow.ppszTexts != nullptr) ? stRow.ppszTexts[u16Language] : nullptr;
        }
    }
    return nullptr;
}

// The order matters: the timer stops first so no more ticks are sent, then both tasks end, and
// only then is the list freed, which is why this needs no mutex.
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
    while (exe.pstHead != nullptr) {
        CmdRecord *pstRec = exe.pstHead;
        exe.pstHead = pstRec->pstNext;
        FreeRecord(pstRec);
    }
    exe = CmdExecute{};
}

// Each step needs the ones before it: the tasks use the mutex, the queue is registered with the
// main task's id, and the timer callback wakes both tasks.
u16 CmdExecute_Init(const CmdExecuteCfg *pstCfg)
{
    CmdExecute &exe = Exe();
    if (exe.bStarted) {
        return 0;
    }
    // The configured queue depth limits the stored commands, not the message queue. It can only
    // lower the limit: 16 gives 16, while 0 or 40 leaves 32.
    if (pstCfg != nullptr && pstCfg->u16QueueDepth != 0 && pstCfg->u16QueueDepth < kMaxCommands) {
        exe.u32Capacity = pstCfg->u16QueueDepth;
    }
    if (pstCfg != nullptr) {
        exe.pstTexts = pstCfg->pstTexts;
    }
    u32 u32Handle = 0;
    if (!MemHandle(&u32Handle)) {
        return 1;
    }
    u32 u32Ret = QTA_MutexInit(&exe.stMutex, 0);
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
    // Set last, so CmdExecute_ProcessMsg handles nothing until the queue and the timer are in
    // place.
    exe.bStarted = true;
    IVRA_LOG(IVRA_MODULE_CMD_EXECUTE, IVRA_LOG_DBG, "cmd exe init success!");
    return 0;
}
