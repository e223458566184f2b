/*
 * Crash box and memory checks of the fault manager.
 *
 * The crash box sets the process's signal actions at start-up: a fatal
 * signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) runs IVRA_BoxSignalHandler
 * in the faulting task through the platform's signal capture, which writes
 * the back-trace into two crash files; the platform then ends the process by
 * the signal. The real-time signals 40 to 43 set the log level of every
 * module (1 to 4, file output); SIGUSR1, SIGUSR2 and SIGPIPE are ignored.
 * The fault export collects the crash files; the debug server shows the
 * first.
 *
 * The handler uses only async-signal-safe calls: the files' host paths are
 * worked out at installation, the back-trace is warmed up there (its first
 * call may load a library), and the texts go out with open, write, close and
 * backtrace_symbols_fd.
 *
 * The memory checks use the platform's per-handle accounting and run in the
 * fault manager's 31-second round on task "FaultMgr": the damage scan of
 * every memory handle, and (when switched on) the leak scan with its report.
 */
#ifndef FAULT_BOX_H
#define FAULT_BOX_H

#include "qta_types.h"

#define FAULT_BOX_HANDLE_NAME    "Box"
#define FAULT_BOX_FRAMES         20
#define FAULT_BOX_SYS_HEADER     "**************** Exception Info Record By sys ****************"
#define FAULT_BOX_USER_HEADER    "**************** Exception Info Record By user ****************"
#define FAULT_BOX_NOT_REG        " This function not reg "
#define FAULT_LOG_SIGNAL_FIRST   40
#define FAULT_LOG_SIGNAL_LAST    43
#define FAULT_LEAK_DURATION_MS   10000u

class CBoxManager {
public:
    /* The singleton; null when the memory handle "Box" cannot be created. */
    static CBoxManager *GetInstance();
    virtual ~CBoxManager() = default;
    u32 GetMemHandle() const { return m_u32MemHandle; }

private:
    explicit CBoxManager(u32 u32MemHandle) : m_u32MemHandle(u32MemHandle) {}
    u32 m_u32MemHandle;
};

/* 0, 2 when a signal capture cannot be registered, else the sum of the capture switches' results. */
u16 IVRA_BoxInstall(CBoxManager *pBox);
/* The crash handler: 1 when both crash files were written, else 0. */
u32 IVRA_BoxSignalHandler(s32 s32Signo, void *pContext);
/* Keeps the user crash information written after the header of the user file. */
u16 IVRA_BoxUserInfoReg(void *pUnused, const void *pInfo, u32 u32Length);
void IVRA_LogLevelSignalHandler(int iSigno);

void IVRA_MemDamageCheck(void);
void IVRA_MemLeakCheck(u32 u32Capacity);
u32 IVRA_MemLeakRecordCb(u8 u8Partition, void *pBlock, u32 u32Handle, u32 u32LeakMs);

#endif
