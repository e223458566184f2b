/*
 * Fault manager, message module 6. It owns task "FaultMgr" and everything
 * that runs on it: the health ring of CPU and memory load, the error
 * statistics that the serial port tasks count into, the platform's dead-loop
 * supervision with the reboot it triggers, the fault and log export
 * (fault_export.cpp), the crash box and memory checks (fault_box.h) and the
 * debug message-queue server of the `debugging` console (fault_debugging.h).
 *
 * The product configuration starts it through IVRA_FaultManagerInit; the
 * web bridge and the network-management protocol reach it only by messages
 * to module 6; the command executor (module 41) answers the export's
 * commands; the equipment manager (module 1) answers the debug server's
 * queries.
 */
#ifndef IVRA_FAULT_MGR_H
#define IVRA_FAULT_MGR_H

#include "file_export_process.h"
#include "qta_types.h"

#include "msg_manager.h"
class CDebugging;
class CBoxManager;

/* ---- result codes ---- */
#define IVRA_ERR_FAULT_FILE     0x2A01u   /* a file cannot be opened or created */
#define IVRA_ERR_FAULT_PARAM    0x2A02u   /* invalid start-up parameters */
#define IVRA_ERR_FAULT_MEMORY   0x2A03u   /* a message or block cannot be allocated */
#define IVRA_ERR_FAULT_WRITE    0x2A04u   /* a short write */
#define IVRA_ERR_FAULT_READ     0x2A05u   /* a short read */

/* ---- fault files ---- */
#define FAULT_HEALTH_FILE       "/mnt/log/fault_manager_health_check.ivra"
#define FAULT_ERR_STAT_FILE     "/mnt/log/fault_manager_error_info_stat.ivra"
#define FAULT_EXCEPT_SYS_FILE   "/mnt/log/fault_manager_except_sys_info.ivra"
#define FAULT_EXCEPT_USER_FILE  "/mnt/log/fault_manager_except_user_info.ivra"
#define FAULT_EXEC_ERROR_FILE   "/mnt/log/fault_manager_exec_error.ivra"

/* ---- task "FaultMgr" ---- */
#define FAULT_TASK_NAME         "FaultMgr"
#define FAULT_LOCK_NAME         "FaultMgr"
#define FAULT_MEM_HANDLE_NAME   "Fault manager"
#define FAULT_EVENT_MSG         0x10000u   /* module 6's queue */
#define FAULT_EVENT_SECOND      0x8000u    /* the one-second timer */
#define FAULT_EVENT_DEBUG       0x4u       /* the 20 ms poll of the debug queue */
#define FAULT_QUEUE_DEPTH       32u
#define FAULT_HEARTBEAT_LIMIT   1800u

/* ---- health ring: a 12-byte head {format 1; count; next}, then 268-byte records ---- */
#define FAULT_HEALTH_FORMAT     1u
#define FAULT_HEALTH_HEAD_LEN   12u
#define FAULT_HEALTH_REC_LEN    268u
#define FAULT_HEALTH_TASKS      32u
#define FAULT_HEALTH_TASK_OFS   140u
#define FAULT_HEALTH_OK         0x55u
#define FAULT_HEALTH_OVERLOAD   0xAAu
#define FAULT_HEALTH_UNKNOWN    0x55AAu

/* ---- error statistics ---- */
#define FAULT_ERR_STAT_SLOTS    32u
#define FAULT_ERR_STAT_PERIOD   60u        /* seconds between two rewrites of the file */
#define FAULT_MEM_CHECK_PERIOD  30u        /* the checks run when the counter exceeds this */

#define FAULT_EXPORT_KIND_HEALTH 0xAAu     /* the configuration export's kind of the health file */

typedef struct {
    u32 u32HealthPeriod;     /* seconds between two health samples */
    u32 u32HealthRecNum;     /* capacity of the ring */
    u32 u32HealthQueryNum;   /* newest records a health query looks at */
    u32 u32CpuThreshold;     /* overall CPU use (%) at or above which a sample is an overload */
} FaultMgrInitPara;

/* Writes the product's fault files (versions and signal dumps) into a folder. */
typedef void (*IvraFaultFileWriter)(const char *pszFolder);

class CIvraFaultManagerBase {
public:
    virtual ~CIvraFaultManagerBase() = default;
    virtual u16 Init(const FaultMgrInitPara *pstPara) = 0;
    virtual u16 SetExtraExportFiles(const char *const *ppszFiles, u16 u16Count) = 0;
    virtual u16 SetFaultFileWriter(IvraFaultFileWriter pfnWriter) = 0;
    virtual u16 EnableMemDamageCheck() = 0;
    virtual u16 EnableMemLeakCheck(u32 u32Capacity) = 0;
};

/* ---- the fault export (0xA07/0xA08) ---- */
#define FAULT_EXPORT_PATH_LEN   128u
#define FAULT_ARCHIVE_NAME_LEN  255u

enum FaultExportState : u16 {
    FAULT_EXPORT_IDLE = 0,
    FAULT_EXPORT_COPY = 1,
    FAULT_EXPORT_WAIT_CSV_ID = 2,
    FAULT_EXPORT_WAIT_CSV_RESULT = 3,
    FAULT_EXPORT_PACK = 4,
    FAULT_EXPORT_WAIT_TAR_ID = 5,
    FAULT_EXPORT_WAIT_TAR_RESULT = 6,
    FAULT_EXPORT_FINISHED = 7,
};

/* One file of a fault export, in request order. */
struct FaultExportItem {
    u8 u8ItemId;
    u8 u8FileType;
    u8 u8Kind;        /* 1: convert to CSV through the command executor; other: copy */
    u8 u8State;       /* 0 pending, 1 done, 2 failed */
    char szPath[FAULT_EXPORT_PATH_LEN];
    u32 u32CmdId;
    FaultExportItem *pNext;
};

class CFaultManager : public CIvraFaultManagerBase, public CFileExportProcessBase {
public:
    /* The singleton; null when the memory handle "Fault manager" cannot be created. */
    static CFaultManager *GetInstance();
    ~CFaultManager() override = default;

    u16 Init(const FaultMgrInitPara *pstPara) override;
    u16 SetExtraExportFiles(const char *const *ppszFiles, u16 u16Count) override;
    u16 SetFaultFileWriter(IvraFaultFileWriter pfnWriter) override;
    u16 EnableMemDamageCheck() override;
    u16 EnableMemLeakCheck(u32 u32Capacity) override;
    /* A hook chain that nothing in the system sets or runs; kept for the component's interface. */
    virtual u16 SetChainHook1(void *pHook);
    virtual u16 SetChainHook2(void *pHook);
    virtual u16 SetChainHook3(void *pHook);
    virtual u16 SetChainHook4(void *pHook);
    u16 BeginExport(u8 u8Kind) override;
    u16 EndExport(u8 u8Kind) override;

    /* ---- on task "FaultMgr" ---- */
    void TaskLoop();
    u16 ProcMsgQueue();
    u16 DispatchMsg(const MsgHead *pstMsg);
    void OnSecondTick();
    u16 PollDebugQueue();
    void SampleHealth();
    u16 WriteHealthRecord();
    u16 CreateHealthFile();
    u16 CountOverloadRecords(u32 u32Newest, u32 *pu32Overloads);
    u16 OnHealthQuery(const MsgHead *pstMsg);
    void MemCheckTick();

    /* ---- fault and log export ---- */
    u16 OnExportRequest(const MsgHead *pstMsg);
    u16 OnExportQuery(const MsgHead *pstMsg);
    u16 OnOneClickRequest(const MsgHead *pstMsg);
    u16 OnOnePathRequest(const MsgHead *pstMsg);
    u16 OnExportSizeQuery(const MsgHead *pstMsg);
    u16 OnCmdExecAnswer(const MsgHead *pstMsg);
    u16 OnCmdQueryAnswer(const MsgHead *pstMsg);
    void ExportStep();
    u16 CollectFaultFiles(const char *pszFolder);

    u16 GetExportState() const { return m_u16ExportState; }
    u16 GetExportSerial() const { return m_u16ExportSerial; }
    u32 GetMemHandle() const { return m_u32MemHandle; }
    u32 GetTaskId() const { return m_u32TaskId; }
    const u8 *GetHealthRecord() const;

    /* Tests: ends task "FaultMgr" and its timers, deletes its lock, forgets
     * the export, the error-statistics slots and the dead-loop watch, and
     * makes the manager as new (its memory handle stays). */
    void ResetForTest();

private:
    explicit CFaultManager(u32 u32MemHandle);

    void ChangeExportState(u16 u16State);
    void ExportCopyStep();
    void FreeExportItems();
    FaultExportItem *NextPendingItem(FaultExportItem *pFrom) const;
    u16 SendCsvCommand(const FaultExportItem *pItem);
    u16 SendTarCommand();
    u16 SendCmdQuery(u32 u32CmdId);
    u16 PostToCmdExecute(MsgHead *pstMsg);
    u16 CopyListedFiles(const char *pszFolder);
    u16 AnswerExport(const MsgHead *pstReq, u16 u16Result);
    void FinishExportAfterCsv();

    void (*m_pfnLeakCheck)(u32 u32Capacity);
    void (*m_pfnDamageCheck)();
    void *m_apChainHooks[4];
    u32 m_u32HealthRecNum;
    u32 m_u32HealthPeriod;
    u32 m_u32CpuThreshold;
    u32 m_u32HealthQueryNum;
    u32 m_u32MemCheckCount;
    u32 m_u32LeakCapacity;
    const char *const *m_ppszExtraFiles;
    u16 m_u16ExtraFiles;
    u16 m_u16ExportItemNum;
    IvraFaultFileWriter m_pfnWriter;
    CDebugging *m_pDebug;
    u32 m_u32Lock;
    bool m_bLock;
    /* export fields */
    FaultExportItem *m_pExportItems;
    u16 m_u16ExportState;
    u16 m_u16LoggedState;
    u16 m_u16CmdSequence;
    u16 m_u16ExportSerial;
    FaultExportItem *m_pCurrentItem;
    u8 m_u8Language;
    u32 m_u32TarCmdId;
    char m_szArchiveName[FAULT_ARCHIVE_NAME_LEN + 1];
    u16 m_u16ExportResult;
    u32 m_u32StateTicks;
    /* task and counters */
    u32 m_u32MemHandle;
    u32 m_u32TaskId;
    u32 m_u32SecondTimer;
    u32 m_u32DebugTimer;
    u16 m_u16ErrStatTicks;
    u16 m_u16HealthTicks;
};

/* The manager as its base (null when the memory handle cannot be created). */
CIvraFaultManagerBase *IvraGetFaultManagerInstance(void);

/* ---- error statistics: slots keyed by a module id, each with u32 counters ---- */
u16 IVRA_ErrStatReg(u32 u32Key, u32 u32Count);
u16 IVRA_ErrStatInc(u32 u32Key, u32 u32Index);
u16 IVRA_ErrStatSave(void);

/* ---- dead-loop supervision of other tasks' loops ---- */
void IVRA_DeadLoopCheckEnable(void);
void IVRA_DeadLoopCheckBegin(void);
void IVRA_DeadLoopCheckEnd(void);
/* Called by the platform for a task whose loop round does not end: logs it and reboots. */
u32 IVRA_DeadLoopHandler(u32 u32TaskId, u32 u32LoopMs);

/* The memory handle "Fault manager" (created on first use); 0 and the id, or 1. */
u16 IVRA_FaultMemHandle(u32 *pu32Handle);

#endif
