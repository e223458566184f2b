/*
 * The run log of sitectl. One log serves every task: a call names its
 * module (the message-module numbers, 0..64), a level, the caller's file and
 * line and a printf format. A control byte per module holds the threshold
 * (low 4 bits), console output (0x10) and file output (0x20); level 4 always
 * passes the threshold. File lines go to the size-limited run log, which is
 * rotated once into its backup. Hex traces of messages and buffers go to the
 * console.
 */
#ifndef IVRA_LOG_H
#define IVRA_LOG_H

#include "qta_types.h"

#define IVRA_LOG_DBG 1u
#define IVRA_LOG_INF 2u
#define IVRA_LOG_WRN 3u
#define IVRA_LOG_ERR 4u

#define IVRA_LOG_MODULE_MAX 64u      /* log modules are 0..64 */
#define IVRA_LOG_TO_CONSOLE 0x1u     /* bits of the outputs argument of IVRA_LogControl */
#define IVRA_LOG_TO_FILE    0x2u

#define IVRA_RUN_LOG_PATH        "/mnt/sub_bin/sys_log/run_log.log"
#define IVRA_RUN_LOG_BACKUP_PATH "/mnt/sub_bin/sys_log/run_log_back.log"
#define IVRA_RUN_LOG_FULL_MARK   "/****Log file is full!****/"
#define IVRA_RUN_LOG_DEFAULT_LIMIT 0x100000u

extern u8 LogModuleLevel[IVRA_LOG_MODULE_MAX + 1];

/* Start of the log with the run log's size limit (0: 1 MiB). 0 or 1. */
u16 IVRA_PrintInit(u32 u32Limit);
/* Threshold and outputs of one module (1..64) or of all (0). 0 or 1. */
u16 IVRA_LogControl(u16 u16Module, u8 u8Threshold, u8 u8Outputs);
void IVRA_LogPrint(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
    __attribute__((format(printf, 5, 6)));
/* The same line without the log's lock and without allocating, written at
 * once to the console and the run log (not while suspended): for the memory
 * service's failures, which may come from inside the log itself. */
void IVRA_LogPrintRaw(u16 u16Module, u8 u8Level, const char *pszFile, u32 u32Line, const char *pszFormat, ...)
    __attribute__((format(printf, 5, 6)));
void IVRA_TraceRecvMsg(const void *pMsg, u16 u16Length, const char *pszFile, u32 u32Line);
void IVRA_TraceSendMsg(const void *pMsg, u16 u16Length, const char *pszFile, u32 u32Line);
/* For a message loop that answers its sender: false for a request from the
 * receiving module itself or from an unregistered module, which the loop
 * drops; the first such request of each source is logged. */
bool IVRA_MsgFromPeer(u16 u16Module, const void *pMsg);
void IVRA_TraceBytes(const char *pszCaption, const void *pData, u32 u32Length, const char *pszFile, u32 u32Line);
void IVRA_LogSuspend(void);
void IVRA_LogResume(void);

/* The log lock, for a report that must not mix with log lines (taken and given back by the caller). */
u32 IVRA_LogLockTake(void);
void IVRA_LogLockGive(void);

#define IVRA_LOG(module, level, ...) IVRA_LogPrint((module), (level), __FILE__, __LINE__, __VA_ARGS__)

#endif
