/*
 * Start of the platform from its start file, its version texts and the small
 * text helpers.
 *
 * The start file (on the board: /mnt/config/app.cfg) holds "name = value"
 * lines; '#' starts a comment. Known names:
 *   tick_ms          virtual period of the platform tick (1..1000)
 *   dead_loop_ms     loop round that counts as a dead loop (>= 100)
 *   partition_kb     size of memory partition 0
 *   min_stack_kb     smallest host stack given to a task
 * An unknown name or a malformed line refuses the start file.
 *
 * The start puts every thread of the unit on one CPU, as the board has one
 * core: threads that share a CPU hand the CPU to each other on a wake-up
 * instead of waking a sleeping CPU. The CPU is picked among those the
 * process may use by the board root, so units of parallel tests spread over
 * them; ZEV_UNIT_CPU=N takes CPU N instead, ZEV_UNIT_CPU=all none. It
 * also starts the watch of the board's input and settings folders
 * (board_watch.cpp), for the board root set then.
 */
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace plat {
namespace {

std::atomic<bool> g_bConfigured{false};
std::atomic<bool> g_bStarted{false};
thread_local u32 t_u32LastError = 0;

const char kMorviVersion[] = "Morvi-sim V100R001C00SPC000";

bool ParseUnsigned(const char *pszText, u64 u64Min, u64 u64Max, u64 *pu64Out)
{
    char *pszEnd = nullptr;
    errno = 0;
    unsigned long long ullValue = strtoull(pszText, &pszEnd, 10);
    if (errno != 0 || pszEnd == pszText || *pszEnd != '\0' || ullValue < u64Min || ullValue > u64Max) {
        return false;
    }
    *pu64Out = ullValue;
    return true;
}

char *Trim(char *pszText)
{
    while (*pszText == ' ' || *pszText == '\t') {
        ++pszText;
    }
    size_t len = strlen(pszText);
    while (len > 0 && (pszText[len - 1] == ' ' || pszText[len - 1] == '\t' || pszText[len - 1] == '\r' ||
                       pszText[len - 1] == '\n')) {
        pszText[--len] = '\0';
    }
    return pszText;
}

bool ApplySetting(Config &cfg, const char *pszName, const char *pszValue)
{
    u64 u64Value = 0;
    if (strcmp(pszName, "tick_ms") == 0 && ParseUnsigned(pszValue, 1, 1000, &u64Value)) {
        cfg.u32TickMs = static_cast<u32>(u64Value);
    } else if (strcmp(pszName, "dead_loop_ms") == 0 && ParseUnsigned(pszValue, 100, 0xFFFFFFFFull, &u64Value)) {
        cfg.u32DeadLoopMs = static_cast<u32>(u64Value);
    } else if (strcmp(pszName, "partition_kb") == 0 && ParseUnsigned(pszValue, 1024, 64ull << 20, &u64Value)) {
        cfg.u64PartitionBytes = u64Value << 10;
    } else if (strcmp(pszName, "min_stack_kb") == 0 && ParseUnsigned(pszValue, 16, 65536, &u64Value)) {
        cfg.u32MinStackBytes = static_cast<u32>(u64Value << 10);
    } else {
        return false;
    }
    return true;
}

/* -1 not looked at yet, else whether the process may run on one CPU only. */
std::atomic<int> g_iOneCpu{-1};

/* The n-th CPU of the set (n counted from 0), -1 when the set has fewer. */
int NthCpu(const cpu_set_t &set, int iNth)
{
    for (int iCpu = 0; iCpu < CPU_SETSIZE; ++iCpu) {
        if (CPU_ISSET(iCpu, &set) && iNth-- == 0) {
            return iCpu;
        }
    }
    return -1;
}

/* The CPU that ZEV_UNIT_CPU names, -1 for none named, -2 for "all". */
int NamedCpu(const cpu_set_t &allowed)
{
    const char *pszWant = getenv("ZEV_UNIT_CPU");
    if (pszWant == nullptr || *pszWant == '\0') {
        return -1;
    }
    if (strcmp(pszWant, "all") == 0) {
        return -2;
    }
    u64 u64Cpu = 0;
    if (!ParseUnsigned(pszWant, 0, CPU_SETSIZE - 1, &u64Cpu) || !CPU_ISSET(static_cast<int>(u64Cpu), &allowed)) {
        Console("ZEV_UNIT_CPU=%s is not a CPU this process may use; the platform picks one\n", pszWant);
        return -1;
    }
    return static_cast<int>(u64Cpu);
}

/* One of the allowed CPUs, the same for every start on one board root. */
int CpuOfBoard(const cpu_set_t &allowed)
{
    const char *pszRoot = BRD_Root();
    u32 u32Hash = 2166136261u;   /* FNV-1a of the root, else of the process id */
    if (pszRoot != nullptr) {
        for (const char *p = pszRoot; *p != '\0'; ++p) {
            u32Hash = (u32Hash ^ static_cast<u8>(*p)) * 16777619u;
        }
    } else {
        u32Hash ^= static_cast<u32>(getpid());
    }
    return NthCpu(allowed, static_cast<int>(u32Hash % static_cast<u32>(CPU_COUNT(&allowed))));
}

}  // namespace

Config &Cfg() { return Immortal<Config>(); }

bool OnOneCpu()
{
    int iOne = g_iOneCpu.load(std::memory_order_relaxed);
    if (iOne < 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        iOne = (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) == 1) ? 1 : 0;
        g_iOneCpu.store(iOne, std::memory_order_relaxed);
    }
    return iOne == 1;
}

void PinToOneCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) == 0) {
        return;
    }
    int iCpu = NamedCpu(allowed);
    if (iCpu == -2) {
        g_iOneCpu.store(CPU_COUNT(&allowed) == 1 ? 1 : 0);
        return;
    }
    if (iCpu < 0) {
        iCpu = CpuOfBoard(allowed);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(iCpu, &one);
    /* the threads started before the platform (later ones take their creator's CPU) */
    if (DIR *pDir = opendir("/proc/self/task")) {
        while (const dirent *pstEntry = readdir(pDir)) {
            const pid_t tid = static_cast<pid_t>(atoi(pstEntry->d_name));
            if (tid > 0) {
                (void)sched_setaffinity(tid, sizeof(one), &one);
            }
        }
        closedir(pDir);
    }
    if (sched_setaffinity(0, sizeof(one), &one) == 0) {
        g_iOneCpu.store(1);
    }
}

}  // namespace plat

using namespace plat;

extern "C" {

u32 QTA_CfgdbInitByFsldr(const char *pszStartFile)
{
    if (pszStartFile == nullptr) {
        return QTA_ERR_PARAM;
    }
    if (g_bStarted.load()) {
        return QTA_ERR_STATE;
    }
    FILE *pFile = BRD_FOpen(pszStartFile, "r");
    if (pFile == nullptr) {
        t_u32LastError = static_cast<u32>(errno);
        return QTA_ERR_CONFIG;
    }
    Config cfg;
    char szLine[256];
    u32 u32LineNo = 0;
    bool bOk = true;
    while (bOk && fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        ++u32LineNo;
        /* A line longer than the buffer is read to its end here: only its
         * comment may run past the buffer. */
        bool bWhole = strchr(szLine, '\n') != nullptr || feof(pFile);
        if (!bWhole) {
            int iChar = 0;
            while ((iChar = fgetc(pFile)) != EOF && iChar != '\n') {
            }
        }
        char *pszHash = strchr(szLine, '#');
        if (pszHash != nullptr) {
            *pszHash = '\0';
        } else if (!bWhole) {
            bOk = false;
            break;
        }
        char *pszLine = Trim(szLine);
        if (*pszLine == '\0') {
            continue;
        }
        char *pszEq = strchr(pszLine, '=');
        if (pszEq == nullptr) {
            bOk = false;
            break;
        }
        *pszEq = '\0';
        bOk = ApplySetting(cfg, Trim(pszLine), Trim(pszEq + 1));
    }
    fclose(pFile);
    if (!bOk) {
        Console("start file %s: line %u not understood\n", pszStartFile, u32LineNo);
        return QTA_ERR_CONFIG;
    }
    Cfg() = cfg;
    g_bConfigured.store(true);
    return QTA_OK;
}

u32 QTA_Start(void)
{
    if (!g_bConfigured.load()) {
        return QTA_ERR_CONFIG;
    }
    bool bExpected = false;
    if (!g_bStarted.compare_exchange_strong(bExpected, true)) {
        return QTA_ERR_STATE;
    }
    PinToOneCpu();
    StartBoardWatch();
    StartSupervisor();
    return StartTickThread();
}

u32 QTA_VersionMorviGet(char *pszVersion)
{
    if (pszVersion == nullptr) {
        return QTA_ERR_PARAM;
    }
    snprintf(pszVersion, 48, "%s", kMorviVersion);
    return QTA_OK;
}

u32 QTA_StrLen(const char *pszText) { return (pszText != nullptr) ? static_cast<u32>(strlen(pszText)) : 0u; }

s32 QTA_nsprintf(char *pszBuf, u32 u32Size, const char *pszFormat, ...)
{
    if (pszBuf == nullptr || u32Size == 0 || pszFormat == nullptr) {
        return -1;
    }
    va_list args;
    va_start(args, pszFormat);
    int iLen = vsnprintf(pszBuf, u32Size, pszFormat, args);
    va_end(args);
    if (iLen < 0) {
        pszBuf[0] = '\0';
        return -1;
    }
    /* the count of characters actually in the buffer */
    return (static_cast<u32>(iLen) >= u32Size) ? static_cast<s32>(u32Size - 1) : iLen;
}

u32 QTA_ErrorNoGet(void) { return t_u32LastError != 0 ? t_u32LastError : static_cast<u32>(errno); }

void *QTA_MemCpy(void *pDst, const void *pSrc, u32 u32Len)
{
    if (pDst == nullptr || pSrc == nullptr) {
        return nullptr;
    }
    return memmove(pDst, pSrc, u32Len);
}

void *QTA_MemSet(void *pDst, u8 u8Value, u32 u32Len)
{
    if (pDst == nullptr) {
        return nullptr;
    }
    return memset(pDst, u8Value, u32Len);
}

s32 QTA_MemCmp(const void *pA, const void *pB, u32 u32Len)
{
    if (pA == nullptr || pB == nullptr) {
        return (pA == pB) ? 0 : (pA == nullptr ? -1 : 1);
    }
    return memcmp(pA, pB, u32Len);
}

char *QTA_StrNCpy(char *pszDst, const char *pszSrc, u32 u32DstSize)
{
    if (pszDst == nullptr || u32DstSize == 0) {
        return nullptr;
    }
    if (pszSrc == nullptr) {
        pszDst[0] = '\0';
        return pszDst;
    }
    size_t len = strnlen(pszSrc, u32DstSize - 1);
    memcpy(pszDst, pszSrc, len);
    pszDst[len] = '\0';
    return pszDst;
}

char *QTA_StrNCat(char *pszDst, const char *pszSrc, u32 u32DstSize)
{
    if (pszDst == nullptr || u32DstSize == 0) {
        return nullptr;
    }
    size_t used = strnlen(pszDst, u32DstSize);
    if (used >= u32DstSize) {
        pszDst[u32DstSize - 1] = '\0';
        return pszDst;
    }
    if (pszSrc != nullptr) {
        QTA_StrNCpy(pszDst + used, pszSrc, static_cast<u32>(u32DstSize - used));
    }
    return pszDst;
}

s32 QTA_StrCmp(const char *pszA, const char *pszB)
{
    if (pszA == nullptr || pszB == nullptr) {
        return (pszA == pszB) ? 0 : (pszA == nullptr ? -1 : 1);
    }
    return strcmp(pszA, pszB);
}

char *QTA_StrStr(const char *pszText, const char *pszPart)
{
    if (pszText == nullptr || pszPart == nullptr) {
        return nullptr;
    }
    return const_cast<char *>(strstr(pszText, pszPart));
}

}  // extern "C"
