/* Package scripts and their task (see update_script.h). */
#include "update_script.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <sys/wait.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define LOG_US(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

/* Shared with the script task: written before it is made, read by it. */
char g_acScriptPath[SCRIPT_PATH_CAP] = {};
char g_acScriptArg[SCRIPT_ARG_CAP] = {};
// Atomic because the script task writes it while another task polls it. It starts as failed, so a
// poll before the first script never reads success.
std::atomic<u8> g_u8ScriptState{SCRIPT_STATE_FAILED};

// Turns a wait status into an exit status: a script that exits with 3 gives 3, while a failed
// close or an end by a signal gives -1.
i32 ExitOf(int iStatus) { return (iStatus != -1 && WIFEXITED(iStatus)) ? WEXITSTATUS(iStatus) : -1; }

void ScriptTask(u32, u32, u32, u32)
{
    if (g_acScriptPath[0] == '\0' || g_acScriptArg[0] == '\0') {
        g_u8ScriptState = SCRIPT_STATE_FAILED;
        return;
    }
    const u16 u16Ret = RunUpdateScript(g_acScriptPath, g_acScriptArg, nullptr);
    if (u16Ret != 0) {
        LOG_US(IVRA_LOG_ERR, "! 0x%x", u16Ret);
    }
    // Written last, when the output is read and the script closed, so a poller that sees a state
    // other than running knows the script is over.
    g_u8ScriptState = (u16Ret == 0) ? SCRIPT_STATE_OK : SCRIPT_STATE_FAILED;
}

}  // namespace

bool UpdateScript_ReadOutput(FILE *pFile)
{
    LOG_US(IVRA_LOG_ERR, "begin");
    bool bOk = false;
    bool bLineStart = true;
    char acLine[SCRIPT_LINE_MAX];
    // Reading goes on after an "OK" until the output ends, so the script is not cut off and its
    // whole output reaches the log.
    while (fgets(acLine, sizeof(acLine), pFile) != nullptr) {
        size_t uLen = strlen(acLine);
        const bool bEnds = uLen > 0 && acLine[uLen - 1] == '\n';
        // Only the first piece of a line counts. A line of 130 characters arrives as 127 and then
        // the rest, and an "OK" at the start of that rest is ignored because bLineStart is false.
        bOk = bOk || (bLineStart && strncasecmp(acLine, "OK", 2) == 0);
        while (uLen > 0 && (acLine[uLen - 1] == '\n' || acLine[uLen - 1] == '\r')) {
            acLine[--uLen] = '\0';
        }
        LOG_US(IVRA_LOG_ERR, "** %s", acLine);
        bLineStart = bEnds;
    }
    LOG_US(IVRA_LOG_ERR, "end");
    return bOk;
}

u16 RunUpdateScript(const char *pszPath, const char *pszArg, i32 *pi32Exit)
{
    // An argument is required here, while RunUpdateScriptIn takes an empty one as no argument.
    if (pszArg == nullptr || pszArg[0] == '\0') {
        if (pi32Exit != nullptr) {
            *pi32Exit = -1;
        }
        LOG_US(IVRA_LOG_ERR, "Cmd err %s,%s", (pszPath != nullptr) ? pszPath : "", "");
        return 1;
    }
    return RunUpdateScriptIn("/mnt", pszPath, pszArg, pi32Exit);
}

u16 RunUpdateScriptIn(const char *pszFolder, const char *pszPath, const char *pszArg, i32 *pi32Exit)
{
    if (pi32Exit != nullptr) {
        *pi32Exit = -1;
    }
    if (pszArg == nullptr) {
        pszArg = "";
    }
    // The limit counts path and argument without the space between them: 100 and 20 characters
    // pass, 100 and 21 do not.
    if (pszFolder == nullptr || pszPath == nullptr || pszPath[0] == '\0' ||
        strlen(pszPath) + strlen(pszArg) > SCRIPT_COMMAND_MAX) {
        LOG_US(IVRA_LOG_ERR, "Cmd err %s,%s", (pszPath != nullptr) ? pszPath : "", pszArg);
        return 1;
    }
    if (BRD_Chmod(pszPath, 0700) != 0) {
        LOG_US(IVRA_LOG_ERR, "chmod err %s", pszPath);
        return 1;
    }
    LOG_US(IVRA_LOG_ERR, "Cmd:%s %s", pszPath, pszArg);
    // An empty argument becomes the terminating null, so the script sees no argument instead of an
    // empty one.
    const char *const apszArgv[] = {pszPath, (pszArg[0] != '\0') ? pszArg : nullptr, nullptr};
    FILE *pFile = BRD_PopenScriptArgvIn(pszFolder, apszArgv, "r");
    if (pFile == nullptr) {
        LOG_US(IVRA_LOG_ERR, "err %s %s!", pszPath, pszArg);
        return 1;
    }
    const bool bOk = UpdateScript_ReadOutput(pFile);
    const i32 i32Exit = ExitOf(BRD_Pclose(pFile));
    if (pi32Exit != nullptr) {
        *pi32Exit = i32Exit;
    }
    // The verdict is the output's alone: a script that exits with 0 but prints no "OK" line gives
    // 1.
    return bOk ? 0 : 1;
}

// The reverse of a package script: the output is only logged and the exit status is the result.
i32 RunBankScript(const char *pszPath)
{
    const char *const apszArgv[] = {pszPath, nullptr};
    FILE *pFile = (pszPath != nullptr) ? BRD_PopenScriptArgv(apszArgv, "r") : nullptr;
    if (pFile == nullptr) {
        LOG_US(IVRA_LOG_ERR, "err %s!", (pszPath != nullptr) ? pszPath : "");
        return -1;
    }
    (void)UpdateScript_ReadOutput(pFile);
    return ExitOf(BRD_Pclose(pFile));
}

// The buffers hold one script, so a caller must not start another while the state is running. A
// return of 0 means only that the task was made; the script's verdict comes through
// UpdateScript_State.
u16 UpdateScript_StartTask(const char *pszTaskName, const char *pszPath, const char *pszArg)
{
    g_u8ScriptState = SCRIPT_STATE_FAILED;
    if (pszPath == nullptr || pszArg == nullptr || strlen(pszPath) >= SCRIPT_PATH_CAP ||
        strlen(pszArg) >= SCRIPT_ARG_CAP) {
        LOG_US(IVRA_LOG_ERR, "Cmd err %s,%s", (pszPath != nullptr) ? pszPath : "", (pszArg != nullptr) ? pszArg : "");
        return 1;
    }
    snprintf(g_acScriptPath, sizeof(g_acScriptPath), "%s", pszPath);
    snprintf(g_acScriptArg, sizeof(g_acScriptArg), "%s", pszArg);
    // Set before the task is made: a quick script could otherwise finish first and have its
    // verdict overwritten by running.
    g_u8ScriptState = SCRIPT_STATE_RUNNING;
    u32 u32TaskId = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    if (QTA_TaskCreate(pszTaskName, &u32TaskId, ScriptTask, SCRIPT_TASK_PRIORITY, SCRIPT_TASK_STACK, 0, au32Args) != 0) {
        g_u8ScriptState = SCRIPT_STATE_FAILED;
        return 1;
    }
    return 0;
}

u8 UpdateScript_State(void) { return g_u8ScriptState; }
