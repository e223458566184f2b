/*
 * The tester's software update over the master/slave link (MS command 0xF9
 * with the key '#'): a list of software versions the tester reads line by
 * line (the unit's application, board software and system-type
 * configuration, and one line per south device of a configured type), and
 * an update the tester starts: the unit fetches a file by TFTP into a work
 * folder and installs it in a task of its own ("ProbixUp%X%X").
 *
 *   - the unit's application and board software: the file is a package
 *     (gzip-compressed tar) that must pass the unit's one package check
 *     (package_check.h) before its update.sh, or bsp_update.sh with
 *     bsp-upgrade.tar.gz, runs confined in the work folder; exit status 0
 *     installs it;
 *   - the unit's system-type configuration: the file is a system-type
 *     difference file that is checked, copied into the bin folder and
 *     applied; the managers then restore their defaults;
 *   - a south device: the work folder goes to the maintenance service
 *     (module 5), which prepares the package, lists its files and runs the
 *     update while the plug-in polls its progress.
 *
 * Who talks to it: the plug-in's start (Init), the message processor in task
 * "MS_PLUGIN" (the command, the 2 s tick, the equipment manager's lists,
 * changes, reports and version answers, the maintenance service's answers)
 * and the update tasks, which write only their entry's state, busy flag and
 * file name and read its removal mark. Only "MS_PLUGIN" links and frees
 * entries, and an entry is freed only while no task works on it.
 */
#ifndef MS_SOFT_UPDATE_H
#define MS_SOFT_UPDATE_H

#include <stddef.h>

#include <atomic>

#include "ivra_sys_type_diff.h"
#include "msg_manager.h"
#include "qta_types.h"

/* Update states of an entry (the answers carry the low byte). */
#define MS_UPD_IDLE      0xFFu   /* no update since start */
#define MS_UPD_QUEUED    0x5Au   /* the task waits for the entry's lock */
#define MS_UPD_RUNNING   0x55u
#define MS_UPD_FAILED    0xAAu
#define MS_UPD_INSTALLED 0xFAu   /* the unit's own components */
#define MS_UPD_FINISHED  0xAFu   /* a south device, by the maintenance service */

#define MS_UPD_UNIT_TYPE     0x8001u   /* the unit itself; its equipment id is the component */
#define MS_UPD_COMP_APP      0u
#define MS_UPD_COMP_BSP      1u
#define MS_UPD_COMP_CONFIG   2u

#define MS_UPD_KEY           0x23u     /* '#' */
#define MS_UPD_SUB_FIRST     0u
#define MS_UPD_SUB_NEXT      1u
#define MS_UPD_SUB_RESTART   2u
#define MS_UPD_SUB_START     3u

#define MS_UPD_FILE_MAX      64u       /* a remote file name */
#define MS_UPD_SERVER_MAX    15u       /* a dotted IPv4 address */
#define MS_UPD_ATTR_LEN      32u
#define MS_UPD_NAME_LEN      40u
#define MS_UPD_VERSION_LEN   32u

#define MS_UPD_TASK_PRIORITY 40u
#define MS_UPD_TASK_STACK    4096u
#define MS_UPD_WORK_FORMAT   "/tmp/ProbixUp%04X%04X"
#define MS_UPD_LOCK_FORMAT   "AteUpgrade%d"
#define MS_UPD_BIN_DIR       "/mnt/log/bin/"   /* the system-type difference files */
#define MS_UPD_MAX_LOCKS     8u

/* One configured south device type. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16VerSigId;       /* a text signal of that type holding the device's software version */
    u8 u8QueryDelay;       /* ticks of 2 s before the first version query */
    s8 s8LockIndex;        /* the update lock that serialises updates of this type; negative: none */
} MsSoftUpdateCfgRow;

/* What the product hands in besides the rows (a lower layer cannot reach it). */
typedef struct {
    const char *pszAppVersion;   /* V<nnn>R<nnn>C<nn>SPC<nnn> */
    const char *pszModel;        /* the model word of the line names, "ZEV31T" */
    /* Posts an empty message (the product helper of the equipment models). */
    u16 (*pfnSendEmpty)(u16 u16SrcModule, u16 u16DstModule, u16 u16MsgType);
    /* The built-in system-type tables, searched in this order (the type names). */
    const SysTypeDiffRow *pstTypes;
    u16 u16TypeRows;
    const SysTypeDiffRow *pstOldTypes;
    u16 u16OldTypeRows;
} MsSoftUpdateProduct;

typedef struct {
    u32 u32RowCount;
    const MsSoftUpdateCfgRow *pstRows;
    const MsSoftUpdateProduct *pstProduct;
} MsSoftUpdateCfg;

/* One line of the version list. */
struct MsSoftVerEntry {
    MsSoftVerEntry *pNext;
    u16 u16EquipTypeId;
    u16 u16EquipId;                 /* the component for the unit itself */
    std::atomic<u32> u32State;
    char szAttr[MS_UPD_ATTR_LEN];
    char szName[MS_UPD_NAME_LEN];
    char szVersion[MS_UPD_VERSION_LEN];
    std::atomic<u8> u8Removal;      /* 2: removed while busy; freed once idle */
    std::atomic<u8> u8Busy;         /* 1 while an update task works on it */
    char szFileName[MS_UPD_FILE_MAX + 1];
    const u32 *pu32Lock;            /* the entry's update lock; null: none */
};

/* A south device whose version is still to be read. */
struct MsVerQueryNode {
    MsVerQueryNode *pNext;
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16VerSigId;
    u8 u8Delay;
    u8 u8Ticks;
};

/* A start request's fields (sub-command 3), the texts terminated. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    char szFile[MS_UPD_FILE_MAX + 1];
    char szServer[MS_UPD_SERVER_MAX + 1];
} MsUpdateStart;

/* Reads a start request's data (from the '#'): both texts within the data,
 * the file name 1 to 64 of [A-Za-z0-9._-] not beginning with '-' or '.', the
 * server four decimal numbers 0 to 255 without leading zeros, dots between,
 * at most 15 characters. 0, else 1 (pstOut then undefined). */
u16 MsSoftUpdate_ParseStart(const u8 *pu8Data, size_t uLen, MsUpdateStart *pstOut);

/* The maintenance service's package list (0x710 answer): 0 and the length
 * of its first file's description {u16 type, u8 file type, u8 version
 * length, version}, which follows the count, when the count is not 0 and
 * that description lies within the payload; else 1. */
u16 MsSoftUpdate_FirstFile(const u8 *pu8Payload, size_t uLen, u16 *pu16FileLen);

/* Fetches the remote file into the local board path; 0 when it is there. */
typedef u16 (*MsUpdateFetch)(const char *pszFile, const char *pszServer, const char *pszLocalPath);

class CMsSoftUpdate {
public:
    static CMsSoftUpdate *GetInstance();

    /* Once, from the plug-in's start: the locks "AteUpgrade%d" (count 1 each)
     * and the unit's three lines; the report cursor on the first line. */
    u16 Init(u32 u32LockCount, const MsSoftUpdateCfg *pstCfg);
    /* 0xF9 with data not beginning 0x13: 1 without an answer unless it has
     * more than 11 payload bytes, the '#' and a sub-command 0..3. */
    u16 ProcCmd(const MsgHead *pstMsg);

    /* The 2 s tick, in this order. */
    void PollVersions();
    void SweepRemoved();
    void PollProgress();

    /* The equipment manager's messages. */
    void OnEquipList(const MsgHead *pstMsg);
    void OnEquipChange(const MsgHead *pstMsg);
    void OnSigReport(const MsgHead *pstMsg);
    void OnVersionAnswer(const MsgHead *pstMsg);
    /* The maintenance service's answers (sequence 5). */
    void OnPrepareAnswer(const MsgHead *pstMsg);
    void OnPackageInfo(const MsgHead *pstMsg);
    void OnStartAnswer(const MsgHead *pstMsg);
    void OnProgress(const MsgHead *pstMsg);

    /* The number of the system type's difference bin: its head's second byte
     * less 63, or 1 for a type only in the built-in tables; 0, else 1. */
    u16 GetDiffBinVersion(const char *pszName, u32 *pu32Number) const;

    /* ---- tests ---- */
    /* Back to all zero: lists freed, locks deleted. No update task may run. */
    void ResetForTest();
    /* Replaces the TFTP fetch (null restores it). */
    static void SetFetchForTest(MsUpdateFetch pfnFetch);
    const MsSoftVerEntry *FirstEntry() const { return m_pstFirstEntry; }
    const MsVerQueryNode *FirstQuery() const { return m_pstFirstQuery; }
    const MsSoftVerEntry *Cursor() const { return m_pstCursor; }
    const MsSoftVerEntry *FindEntry(u16 u16EquipTypeId, u16 u16EquipId) const;
    u32 PollFlag() const { return m_u32PollProgress; }
    /* Running update tasks (they end by themselves). */
    static u32 TasksRunning();

    const MsSoftUpdateProduct *Product() const { return m_pstCfg != nullptr ? m_pstCfg->pstProduct : nullptr; }

private:
    CMsSoftUpdate() = default;

    void AddUnitLines();
    MsSoftVerEntry *NewEntry(u16 u16EquipTypeId, u16 u16EquipId);
    void AppendEntry(MsSoftVerEntry *pstEntry);
    void AppendQuery(u16 u16EquipTypeId, u16 u16EquipId, const MsSoftUpdateCfgRow &stRow);
    void RemoveQuery(u16 u16EquipTypeId, u16 u16EquipId);
    MsSoftVerEntry *FindEntryRw(u16 u16EquipTypeId, u16 u16EquipId) const;
    void UnlinkEntry(MsSoftVerEntry *pstEntry);
    void DropEntry(MsSoftVerEntry *pstEntry);
    const MsSoftUpdateCfgRow *RowOf(u16 u16EquipTypeId) const;
    const u32 *LockOf(const MsSoftUpdateCfgRow &stRow) const;
    void SetVersionText(MsSoftVerEntry *pstEntry, const u8 *pu8Value, u16 u16Len) const;

    u16 StartUpdate(const MsgHead *pstMsg, u8 *pu8Result);
    bool SendReport(const MsgHead *pstReq, u8 u8Sub, const MsSoftVerEntry *pstEntry, u8 u8Result);
    MsSoftVerEntry *RunningEntry() const;
    void FailRunning(MsSoftVerEntry *pstEntry);
    void EndRunning(MsSoftVerEntry *pstEntry, u32 u32State);

    const MsSoftUpdateCfg *m_pstCfg = nullptr;
    u32 m_u32LockCount = 0;
    u32 m_au32Locks[MS_UPD_MAX_LOCKS] = {};
    bool m_abLockMade[MS_UPD_MAX_LOCKS] = {};
    MsVerQueryNode *m_pstFirstQuery = nullptr;
    MsVerQueryNode *m_pstLastQuery = nullptr;
    MsSoftVerEntry *m_pstFirstEntry = nullptr;
    MsSoftVerEntry *m_pstLastEntry = nullptr;
    u32 m_u32PollProgress = 0;
    MsSoftVerEntry *m_pstCursor = nullptr;
};

/* The work folder of an entry ("/tmp/ProbixUp%04X%04X") into 32 bytes. */
void MsSoftUpdate_WorkDir(u16 u16EquipTypeId, u16 u16EquipId, char acOut[32]);
/* Releases an update lock (null: none). */
void MsSoftUpdate_Release(const u32 *pu32Lock);

#endif
