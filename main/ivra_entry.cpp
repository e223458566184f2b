/*
 * Process entry: the environment of the software and log directories, the
 * web server's start command, the platform start, task "main", and the tick
 * watchdog that the first thread runs for the rest of the process's life.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_main.h"
#include "ivra_modules.h"
#include "ivra_system.h"
#include "ivra_web.h"
#include "qta.h"

volatile u32 UserTickCnt = 0;
s32 g_MorviTickTskId = 0;
volatile u32 g_u32SystemRunning = 1;

namespace {

constexpr u32 kCheckMs = 2000;
constexpr u32 kDumpAt = 15;
constexpr u32 kRebootAbove = 30;
constexpr u32 kTickJumpMax = 1000;
constexpr u32 kTickJumpCount = 100;

QtaU64 g_stPrevTick = {0, 0};
u32 g_u32TickBase = 0;
u32 g_u32TickRemainder = 0;
u32 g_u32FirstCall = 1;
u32 g_u32PlatformStarted = 0;

void LogTickTask(const char *pszCaption)
{
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "%s", pszCaption);
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Morvi Tick Task ID =%d!", static_cast<int>(g_MorviTickTskId));
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "RQ5510_UserTickAdjust =0x%x!",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&RQ5510_UserTickAdjust)));
}

void DumpKernelTasks()
{
    IVRA_System("echo 4 > /proc/sys/kernel/printk");
    IVRA_System("echo 1 > /proc/sys/kernel/sysrq");
    IVRA_System("echo t > /proc/sysrq-trigger");
}

}  // namespace

void IVRA_SetRootDir(const char *pszPath, char *pszOut)
{
    char szDir[IVRA_ROOT_ENV_LEN] = {0};
    size_t len = (pszPath != nullptr) ? strlen(pszPath) : 0;
    /* the directory is the path less the program's name, "sitectl" */
    if (len > 7 && len - 7 <= IVRA_ROOT_ENV_LEN - 1) {
        memcpy(szDir, pszPath, len - 7);
    }
    snprintf(pszOut, IVRA_ROOT_ENV_LEN, "%s=%s", "IVRA_ROOT_DIR", szDir);
    char szCommand[IVRA_WEB_CMD_LEN];
    snprintf(szCommand, sizeof(szCommand), "%sweb_server  &", szDir);
    IVRA_WebSetServerCmd(szCommand);
}

s32 IVRA_GetPidByName(const char *pszName)
{
    char szCommand[512];
    snprintf(szCommand, sizeof(szCommand), "pidof %s", pszName != nullptr ? pszName : "");
    FILE *pPipe = BRD_Popen(szCommand, "r");
    if (pPipe == nullptr) {
        return -1;
    }
    char szLine[512];
    u32 u32EmptyReads = 0;
    pid_t ownPid = getpid();
    for (;;) {
        if (fgets(szLine, sizeof(szLine), pPipe) == nullptr) {
            if (feof(pPipe) || ++u32EmptyReads > 250) {
                break;
            }
            clearerr(pPipe);
            QTA_TaskDelay(20);
            continue;
        }
        u32EmptyReads = 0;
        char *pszSave = nullptr;
        for (char *pszToken = strtok_r(szLine, " \t\r\n", &pszSave); pszToken != nullptr;
             pszToken = strtok_r(nullptr, " \t\r\n", &pszSave)) {
            s32 s32Pid = static_cast<s32>(strtol(pszToken, nullptr, 10));
            if (s32Pid != 0 && s32Pid != ownPid) {
                BRD_Pclose(pPipe);
                return s32Pid;
            }
        }
    }
    BRD_Pclose(pPipe);
    return -1;
}

u32 IVRA_OsStart(const char *pszStartFile)
{
    if (pszStartFile == nullptr) {
        return 1;
    }
    if (g_u32PlatformStarted != 0) {
        printf("morvi has already been started!\r");
        return 1;
    }
    printf("Os start...\r");
    u32 u32Ret = QTA_CfgdbInitByFsldr(pszStartFile);
    if (u32Ret != 0) {
        printf("Failed to initialize config, returned (%u)\n", u32Ret);
        return 1;
    }
    u32Ret = QTA_Start();
    if (u32Ret != 0) {
        printf("Failed to start OS, returned (%u)\n", u32Ret);
        return 1;
    }
    g_u32PlatformStarted = 1;
    printf("morvi start OK!\r");
    m_pfnUsrAdjustHook = RQ5510_UserTickAdjust;
    return 0;
}

u32 IVRA_CreateMainTask(void)
{
    u32 u32TaskId = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    u32 u32Ret = QTA_TaskCreate("main", &u32TaskId, IVRA_MainTask, 29, 1024, 0, au32Args);
    if (u32Ret != 0) {
        printf("Creat Task Error code = 0x%x!\r\n", u32Ret);
    }
    return u32Ret;
}

u32 RQ5510_UserTickAdjust(void)
{
    QtaU64 stNow = {0, 0};
    QTA_GetCpuTick(&stNow.u32Low, &stNow.u32High);
    QtaU64 stPrev = g_stPrevTick;
    g_stPrevTick = stNow;
    if (g_u32FirstCall != 0) {
        QTA_CpuTickBaseSet(30000);
        QTA_CpuTickBaseGet(&g_u32TickBase);
        g_MorviTickTskId = static_cast<s32>(syscall(SYS_gettid));
        g_u32FirstCall = 0;
        return 1;
    }
    QtaU64 stElapsed;
    QtaU64 stTotal;
    QtaU64 stQuotient;
    const QtaU64 stRemainder = {g_u32TickRemainder, 0};
    if (QTA_64Sub64(&stNow, &stPrev, &stElapsed) != 0 || QTA_64Add64(&stElapsed, &stRemainder, &stTotal) != 0 ||
        QTA_64Div32(&stTotal, g_u32TickBase, &stQuotient, &g_u32TickRemainder) != 0) {
        return 1;
    }
    u32 u32Ticks = stQuotient.u32Low;
    if (stQuotient.u32Low > kTickJumpMax || stQuotient.u32High != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "tick error : jump %u last(%u,%u) now(%u,%u)", stQuotient.u32Low,
                 stPrev.u32Low, stPrev.u32High, stNow.u32Low, stNow.u32High);
        u32Ticks = kTickJumpCount;
    }
    UserTickCnt = UserTickCnt + u32Ticks;
    return u32Ticks;
}

int IVRA_TickWatchdog(void)
{
    u32 u32Snapshot = UserTickCnt;
    u16 u16Faults = 0;
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "i32SitectlPid = %d g_MorviTickTskId = %d", static_cast<int>(getpid()),
             static_cast<int>(g_MorviTickTskId));
    for (;;) {
        if (g_u32SystemRunning == 0) {
            return 1;
        }
        QTA_TaskDelay(kCheckMs);
        if (UserTickCnt != u32Snapshot) {
            u32Snapshot = UserTickCnt;
            u16Faults = 0;
            continue;
        }
        ++u16Faults;
        if (u16Faults > kRebootAbove) {
            LogTickTask("Task Stack Info2!");
            DumpKernelTasks();
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "tick error, Reset system !");
            IVRA_System("echo `date`: tick err , reset system ! >> /mnt/log/ticklog.log");
            IVRA_System("killall -9 keeper");
            IVRA_System("reboot");
            exit(0);
        }
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "tick error : UserTickCnt = %d FaultTimes=%d",
                 static_cast<int>(UserTickCnt), u16Faults);
        IVRA_System("cat /proc/tick_interface >> /mnt/log/ticklog.log &");
        char szCommand[61];
        snprintf(szCommand, sizeof(szCommand), "cat /proc/%d/task/%d/status >> /mnt/log/ticklog.log &",
                 static_cast<int>(getpid()), static_cast<int>(g_MorviTickTskId));
        IVRA_System(szCommand);
        if (u16Faults == kDumpAt) {
            LogTickTask("Task Stack Info1!");
            DumpKernelTasks();
        }
    }
}
