/*
 * debugging: a one-shot console command for service staff. It reads its
 * names from debug_define.conf, turns its command line into one request of
 * sitectl's debug message queue, waits for the reply and prints it.
 *
 *   debugging ivra MODULE LEVEL    set a module's log level
 *   debugging ivra v TYPE,EQUIP,SIG             get a signal value
 *   debugging ivra a TYPE,EQUIP,SIG,KIND,VALUE  set a signal value
 *   debugging ivra i TYPE | s TYPE | t | k | l | d | h
 *
 * The queue is the unit's (the key of ftok("/", 109) on the board whose root
 * ZEV_BOARD_ROOT names): the console opens it but never creates it, and it
 * talks only to a queue owned by its own user or by root.
 */
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "board.h"
#include "debug_console.h"

namespace {

constexpr u32 kPollMs = 20;

int OpenQueue()
{
    key_t key = BRD_Ftok(DEBUG_QUEUE_PATH, DEBUG_QUEUE_PROJECT);
    if (key == static_cast<key_t>(-1)) {
        return -1;
    }
    int iQueue = msgget(key, 0);
    if (iQueue < 0) {
        return -1;
    }
    struct msqid_ds stDs;
    memset(&stDs, 0, sizeof(stDs));
    if (msgctl(iQueue, IPC_STAT, &stDs) != 0 || (stDs.msg_perm.uid != geteuid() && stDs.msg_perm.uid != 0)) {
        return -1;
    }
    return iQueue;
}

/* debug_define.conf from the current folder, else from beside the program. */
bool ReadConf(CDebugConsole &console)
{
    if (console.ReadConf(DEBUG_CONF_FILE)) {
        return true;
    }
    char szExe[PATH_MAX];
    ssize_t iLen = readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
    if (iLen <= 0) {
        return false;
    }
    szExe[iLen] = '\0';
    char *pszSlash = strrchr(szExe, '/');
    if (pszSlash == nullptr) {
        return false;
    }
    char szConf[PATH_MAX];
    snprintf(szConf, sizeof(szConf), "%.*s/%s", static_cast<int>(pszSlash - szExe), szExe, DEBUG_CONF_FILE);
    FILE *pFile = fopen(szConf, "r");   /* the program's own folder, not a board path */
    if (pFile == nullptr) {
        return false;
    }
    console.ReadConfStream(pFile);
    fclose(pFile);
    return true;
}

}  // namespace

int main(int iArgc, char **ppszArgv)
{
    static CDebugConsole s_console;
    s_console.Clear();
    s_console.LoadLevels(DEBUGGING_CFG_FILE);
    if (!ReadConf(s_console)) {
        printf("Failed to parse conf file!\n");
        return 1;
    }
    DebugRequest stReq{};
    int iStatus = 1;
    DebugAction eAction = s_console.Build(iArgc, ppszArgv, &stReq, &iStatus, stdout);
    if (eAction == DEBUG_ACTION_EXIT) {
        return iStatus;
    }
    int iQueue = OpenQueue();
    if (eAction == DEBUG_ACTION_DELETE) {
        if (iQueue < 0) {
            printf("no queue\n");
            return 1;
        }
        msgctl(iQueue, IPC_RMID, nullptr);
        printf("Succeed to delete queue. id = %d\n", iQueue);
        return 1;
    }
    if (iQueue < 0) {
        printf("OpenQueue exec err\n");
        return 1;
    }
    /* the tag makes the reply this console's own */
    stReq.u16Tag = static_cast<u16>(getpid() % 0xFFFF + 1);
    DebugRequestMsg stMsg{};
    DebugPackRequest(&stReq, &stMsg);
    static DebugReplyMsg s_reply;
    memset(&s_reply, 0, sizeof(s_reply));
    /* neither a full queue nor a unit that does not answer keeps the console waiting for good */
    bool bSent = false;
    ssize_t iLen = -1;
    for (u32 u32Waited = 0; u32Waited < DEBUG_CONSOLE_WAIT_MS; u32Waited += kPollMs) {
        if (!bSent) {
            if (msgsnd(iQueue, &stMsg, DEBUG_REQ_LEN, IPC_NOWAIT) == 0) {
                bSent = true;
            } else if (errno != EAGAIN && errno != EINTR) {
                printf("send msg err\n");
                return 1;
            }
        }
        if (bSent) {
            iLen = msgrcv(iQueue, &s_reply, DEBUG_REPLY_LEN, DebugReplyType(stReq.lType, stReq.u16Tag), IPC_NOWAIT);
            if (iLen >= 0) {
                break;
            }
            if (errno != ENOMSG && errno != EINTR) {
                printf("read msg queue err\n");
                return 1;
            }
        }
        usleep(kPollMs * 1000u);
    }
    if (iLen < 0) {
        if (bSent) {
            printf("no reply of the unit within %u s\n", DEBUG_CONSOLE_WAIT_MS / 1000u);
        } else {
            printf("send msg err: the queue stays full\n");
        }
        return 1;
    }
    s_reply.lType = stReq.lType + 1;   /* the reply as the printer knows it, without the tag */
    s_console.PrintResult(&s_reply, stdout);
    fflush(stdout);
    return 0;
}
