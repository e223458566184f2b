/*
 * QTA_ platform services: tasks, events, queues, timers, locks, memory
 * handles, ticks, board time and time zone, supervision hooks and text
 * helpers. This is the system's own stand-in for the real-time platform
 * library of the unit, built on POSIX threads.
 *
 * Every result is 0 on success unless a function says otherwise.
 *
 * Time: all delays, time-outs, timers, ticks and the board clock run on a
 * virtual clock that advances ZEV_TIME_SCALE times faster than the host's
 * monotonic clock (default 1). The board's system time is kept as an offset
 * to that clock; the host clock is never set.
 */
#ifndef QTA_H
#define QTA_H

#include <pthread.h>

#include "qta_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes of the platform layer ---- */
#define QTA_OK               0u
#define QTA_ERR_PARAM        0x0B01u  /* null pointer or argument out of range */
#define QTA_ERR_FULL         0x0B02u  /* table, queue or partition full */
#define QTA_ERR_TIMEOUT      0x0B03u  /* nothing within the time-out */
#define QTA_ERR_NOT_TASK     0x0B04u  /* service needs a platform task */
#define QTA_ERR_INVALID_ID   0x0B05u  /* unknown task, queue, timer, lock or handle */
#define QTA_ERR_STATE        0x0B06u  /* started twice, not configured, ... */
#define QTA_ERR_SYSTEM       0x0B07u  /* the host refused (thread, file) */
#define QTA_ERR_CONFIG       0x0B08u  /* start file missing or malformed */

/* ---- start ---- */
u32 QTA_CfgdbInitByFsldr(const char *pszStartFile);
u32 QTA_Start(void);
/* Called on every platform tick; returns the number of ticks to count. */
typedef u32 (*QtaTickAdjustHook)(void);
extern QtaTickAdjustHook m_pfnUsrAdjustHook;
u32 QTA_VersionMorviGet(char *pszVersion /* 48 bytes */);

/* ---- tasks ---- */
/* Task ids are never reused; a test binary starts a unit's tasks in every
 * case, so the simulated table is roomier than one unit needs. */
#define QTA_TASK_MAX       256u
#define QTA_TASK_NAME_LEN  32u
typedef void (*QtaTaskEntry)(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
u32 QTA_TaskCreate(const char *pszName, u32 *pu32TaskId, QtaTaskEntry pfnEntry, u32 u32Priority,
                   u32 u32StackBytes, u32 u32Mode, const u32 au32Args[4]);
u32 QTA_TaskDelay(u32 u32Ms);
s32 QTA_TaskCurrentIdGet(void);                 /* -1 outside platform tasks */
const char *QTA_TaskNameGet(u32 u32TaskId);     /* null for an unknown id */
u32 QTA_TaskNumGet(void);                       /* highest task id handed out */
u32 QTA_TaskIdValidate(u32 u32TaskId);          /* 1 for a running task, else 0 */

/* ---- event words ---- */
#define QTA_EVENT_ALL  1u   /* wait until every bit of the mask is set */
#define QTA_EVENT_ANY  2u   /* wait until any bit of the mask is set */
u32 QTA_EventWrite(u32 u32TaskId, u32 u32Bits);
/* u32TimeoutMs 0 waits without limit; returns the matched bits and clears them. */
u32 QTA_EventRead(u32 u32Mask, u32 u32Mode, u32 u32TimeoutMs, u32 *pu32Bits);

/* ---- queues of fixed-size entries ---- */
u32 QTA_QueueCreate(const char *pszName, u32 u32Depth, u32 *pu32QueueId, u32 u32Mode, u32 u32EntrySize);
/* u32TimeoutMs 0 returns at once when the queue is full or empty. */
u32 QTA_QueueWrite(u32 u32QueueId, const void *pEntry, u32 u32Len, u32 u32TimeoutMs);
u32 QTA_QueueRead(u32 u32QueueId, void *pBuf, u32 u32BufLen, u32 *pu32ReadLen, u32 u32TimeoutMs);
u32 QTA_QueueCountGet(u32 u32QueueId, u32 *pu32Count);
/* Takes back the newest queued entry equal to pEntry (a write whose wake-up
 * failed); QTA_ERR_INVALID_ID when no such entry is queued any more. */
u32 QTA_QueueWithdraw(u32 u32QueueId, const void *pEntry, u32 u32Len);

/* ---- relative timers ---- */
#define QTA_TIMER_ONCE      0u
#define QTA_TIMER_PERIODIC  1u
typedef void (*QtaTimerCallback)(uintptr_t uArg);
/* u32FirstMs 0 means one period; the callback runs on the timer thread, outside any task. */
u32 QTA_ReltmrCbkStart(u32 *pu32TimerId, u32 u32MemHandle, u32 u32PeriodMs, u32 u32FirstMs,
                       uintptr_t uArg, u32 u32Mode, QtaTimerCallback pfnCallback);
u32 QTA_ReltmrStop(u32 *pu32TimerId);

/* ---- counting locks, mutexes, task lock ---- */
s32 QTA_SemaCreate(const char *pszName, u32 u32Count, u32 u32Mode, u32 *pu32SemaId); /* <0 on failure */
u32 QTA_SemaP(u32 u32SemaId, u32 u32TimeoutMs);   /* 0 waits without limit */
u32 QTA_SemaV(u32 u32SemaId);
u32 QTA_SemaDelete(u32 u32SemaId);

typedef struct {
    pthread_mutex_t stMutex;
    u32 u32Magic;
} QTA_MUTEX;
u32 QTA_MutexInit(QTA_MUTEX *pstMutex, u32 u32Attr);
u32 QTA_MutexLock(QTA_MUTEX *pstMutex);
u32 QTA_MutexUnlock(QTA_MUTEX *pstMutex);

u32 QTA_SplIMP_APP(void);          /* takes the task lock, returns the level to restore */
void QTA_Splx_APP(u32 u32Level);

/* ---- memory handles ---- */
/* Handles live as long as the process. A test binary builds hundreds of
 * components (a factory per case), so the simulated table is roomier than
 * one unit needs. */
#define QTA_HANDLE_MAX       1024u
#define QTA_HANDLE_NAME_LEN  32u
u32 QTA_HandleInitialize(const char *pszName, u32 *pu32Handle);
void *QTA_MemAlloc_F(u32 u32Handle, u32 u32Partition, u32 u32Size, const char *pszFile, u32 u32Line);
u32 QTA_MemFree_F(u32 u32Handle, void *pBlock, const char *pszFile, u32 u32Line);
u32 QTA_HandleMaxGetSafe(u32 *pu32MaxHandle);
u32 QTA_HandleNameGet(u32 u32Handle, char *pszName, u32 u32Size);

typedef struct {
    u32 u32LiveBlocks;
    u32 u32Reserved;
    u64 u64LiveBytes;
    u64 u64PeakBytes;
    u64 u64Allocs;
    u64 u64Frees;
    u64 u64Refused;
} QtaHandleStat;
u32 QTA_HandleStatGet(u32 u32Handle, QtaHandleStat *pstStat);

/* Damage: guard words before and after every block of the handle. */
u32 QTA_MemDmgScanByHandle(u32 u32Handle, u32 *pu32Damaged);
u32 QTA_MemDbgOptSet(u32 u32Option, u32 u32Value);
/* Leak: blocks that are older than the registered duration. */
typedef u32 (*QtaMemLeakCallback)(u8 u8Partition, void *pBlock, u32 u32Handle, u32 u32LeakMs);
u32 QTA_MemLeakDurationReg(u32 u32DurationMs, QtaMemLeakCallback pfnCallback);
u32 QTA_MemLeakCheckByHandle(u32 u32Handle);
typedef struct {
    u32 u32Size;
    u32 u32Line;
    u32 u32Handle;
    char szFile[32];
} QtaMemBlockInfo;
u32 QTA_GetMemBlockInfo(const void *pBlock, QtaMemBlockInfo *pstInfo);
u32 QTA_MemPtGetUseRate(u32 u32Partition, u32 *pu32Percent);
/* Prints the black-box records (memory faults the platform noticed) on the console. */
u32 QTA_BoxextRecordShow(u32 u32Kind, u32 u32Start, u32 u32Count, u32 u32Flags);

/* ---- ticks and 64-bit word pairs ---- */
typedef struct {
    u32 u32Low;
    u32 u32High;
} QtaU64;
u32 QTA_GetCpuTick(u32 *pu32Low, u32 *pu32High);
u32 QTA_CpuTickBaseSet(u32 u32CpuTicksPerTick);
u32 QTA_CpuTickBaseGet(u32 *pu32CpuTicksPerTick);
u32 QTA_CpuTick2Ms(u32 u32TickLow, u32 u32TickHigh, u32 *pu32MsHigh, u32 *pu32MsLow);
u32 QTA_64Add64(const QtaU64 *pstA, const QtaU64 *pstB, QtaU64 *pstSum);
u32 QTA_64Sub64(const QtaU64 *pstA, const QtaU64 *pstB, QtaU64 *pstDiff);
u32 QTA_64Div32(const QtaU64 *pstDividend, u32 u32Divisor, QtaU64 *pstQuotient, u32 *pu32Remainder);
u32 QTA_MillSecNow(u32 *pu32High, u32 *pu32Low);    /* virtual ms since the platform loaded */
u32 QTA_SecondNow(u32 *pu32Seconds, u32 *pu32Ms);
u32 QTA_TickCountGet(void);                         /* platform ticks counted so far */

/* ---- board time (UTC) and time zone ---- */
typedef struct {
    u16 u16Year;
    u8  u8Month;    /* 1..12 */
    u8  u8Day;
    u8  u8Hour;
    u8  u8Minute;
    u8  u8Second;
    u8  u8Week;     /* 0 = Sunday */
    u32 u32MilliSec;
} SysTime;

typedef struct {
    char    szName[36];     /* all zero: no daylight saving */
    SysTime stStart;        /* local standard time */
    SysTime stEnd;          /* local daylight time */
    u32     u32Shift;       /* seconds */
    u16     u16StartType;   /* 2: n-th weekday of the month, 3: last weekday on or before the day */
    u16     u16EndType;
    u8      u8StartWeek;
    u8      u8StartWeekday;
    u8      u8EndWeek;
    u8      u8EndWeekday;
} TzDstInfo;

u32 QTA_SystimeGet(SysTime *pstTime);
u32 QTA_SystimeSet(const SysTime *pstTime);
u32 QTA_SystimeSecSince1970(const SysTime *pstTime, u32 *pu32High, u32 *pu32Low);
void QTA_SystimeSec2Time(u32 u32Seconds, SysTime *pstTime);
u32 QTA_SystimeWeekDayGet(SysTime *pstTime);
u32 QTA_TzOffsetSet(s32 s32SecondsWest);
u32 QTA_TzDstInfoSet(const TzDstInfo *pstRule);
u32 QTA_TzGmt2LocalTime(const SysTime *pstGmt, SysTime *pstLocal);
u32 QTA_TzLocalTime2Gmt(const SysTime *pstLocal, SysTime *pstGmt);
u32 QTA_TzNowIsDst(u32 *pu32IsDst);

/* ---- supervision ---- */
u32 QTA_CpupTaskSampleRateSet(u32 u32Seconds);
u32 QTA_CpupTaskUseRateStart(void);
u32 QTA_CpupTaskTenThUseRateGet(u32 u32TaskId, u32 *pu32TenThousandths);
u32 QTA_CpupUseRateGet(u32 *pu32Percent);

typedef u32 (*QtaDeadLoopHandler)(u32 u32TaskId, u32 u32LoopMs);
u32 QTA_RegDeadLoopHandler(QtaDeadLoopHandler pfnHandler);
u32 QTA_DeadLoopCheckBegin(void);   /* a round of the calling task's loop starts */
u32 QTA_DeadLoopCheckEnd(void);     /* ... and ends */

/* The handler runs in the faulting task; afterwards the process ends by the signal. */
typedef u32 (*QtaSigcapHandler)(s32 s32Signo, void *pContext);
u32 QTA_SigcapHandleReg(s32 s32Signo, QtaSigcapHandler pfnHandler);
u32 QTA_SigcapHandleSwitch(s32 s32Signo, u32 u32On);

/* ---- text and memory helpers ---- */
u32 QTA_StrLen(const char *pszText);
s32 QTA_nsprintf(char *pszBuf, u32 u32Size, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));
u32 QTA_ErrorNoGet(void);
void *QTA_MemCpy(void *pDst, const void *pSrc, u32 u32Len);
void *QTA_MemSet(void *pDst, u8 u8Value, u32 u32Len);
s32 QTA_MemCmp(const void *pA, const void *pB, u32 u32Len);
char *QTA_StrNCpy(char *pszDst, const char *pszSrc, u32 u32DstSize);   /* always terminated */
char *QTA_StrNCat(char *pszDst, const char *pszSrc, u32 u32DstSize);   /* always terminated */
s32 QTA_StrCmp(const char *pszA, const char *pszB);
char *QTA_StrStr(const char *pszText, const char *pszPart);

#ifdef __cplusplus
}
#endif

#endif
