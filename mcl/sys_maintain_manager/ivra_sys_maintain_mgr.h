/*
 * The maintenance manager: message module 5 on the shared task "EQMTASK"
 * (event 0x200 its queue, event 0x800 its 200 ms tick). It keeps one
 * maintained object per registered equipment (the unit and every south
 * device), the protocol objects of the ports in use, the update task and
 * the overall update state, and the loaded package description. It routes
 * port traffic to the protocol object that owns the command, turns a
 * maintenance request (0x722) into an update task that starts the
 * maintained objects one at a time by update rank, and answers the state
 * requests (0x71C, 0x724). Equipment models reach it through
 * SysMaintain_GetManager for their file reads and electronic labels.
 * Everything runs on "EQMTASK": no lock.
 *
 * Overall update state: 0 done, 1 running, 2 failed, 3 a task exists but
 * every maintained object is idle, 4 no task, 5 done with the unit's own
 * object done.
 */
#ifndef IVRA_SYS_MAINTAIN_MGR_H
#define IVRA_SYS_MAINTAIN_MGR_H

#include "maintain_equip.h"
#include "maintain_object.h"
#include "maintain_task.h"
#include "msg_manager.h"
#include "package_description.h"
#include "qta_types.h"

#define SYS_MAINTAIN_MAX_EQUIPS     80u        /* the maintained objects a site has at most */
#define SYS_MAINTAIN_MAX_FILE_LEN   4096u      /* the maximum read-back length the start-up sets */
#define SYS_MAINTAIN_MIN_FILE_LEN   1024u
#define SYS_MAINTAIN_TICK_MS        200u
#define SYS_MAINTAIN_ANY_PORT       0xFFFFu
#define SYS_MAINTAIN_ANY_EQUIP      0xFFFFu
#define SYS_MAINTAIN_ALL_TARGETS    255u
#define SYS_MAINTAIN_REQ_HEAD       7u         /* operation, source, u16 type, u16 id, count */

/* Overall update states. */
#define SYS_UPDATE_DONE       0
#define SYS_UPDATE_RUNNING    1
#define SYS_UPDATE_FAILED     2
#define SYS_UPDATE_IDLE       3
#define SYS_UPDATE_NO_TASK    4
#define SYS_UPDATE_UNIT_DONE  5

/* Results of the manager. */
#define SYS_MAINTAIN_ERR_NO_MEMORY   0x2502u
#define SYS_MAINTAIN_ERR_SHORT       0x2504u
#define SYS_MAINTAIN_ERR_NO_TARGETS  0x250Bu
#define SYS_MAINTAIN_ERR_ANSWER      0x2525u

/* A maintenance request as StartUpdateTask takes it (the 0x722 payload with a task id in front). */
struct MaintainRequest {
    u16 u16TaskId;
    u8 u8Operation;           /* 0 every object that needs a target, 1 the one equipment, else nothing */
    u8 u8Source;
    u16 u16EquipTypeId;
    u16 u16EquipId;           /* 0xFFFF: any */
    u8 u8Count;               /* 255: every file of the loaded package */
    const u8 *pu8Entries;     /* count x {u8 file type, u8 n, n bytes of version} */
    u32 u32EntriesLen;
};

class CIvraSysMaintainManagerBase {
public:
    virtual ~CIvraSysMaintainManagerBase() = default;
    virtual u16 Init() = 0;
    /* 0 the object of that equipment started the read, 1 refused or no such object. */
    virtual u16 StartUpload(u16 u16EquipId, u16 u16FileType) = 0;
    /* 0 with the length when the read has finished, 1 while it runs, 2 failed or unknown. */
    virtual u16 GetUploadLen(u16 u16EquipId, u16 u16FileType, u16 *pu16Length) = 0;
    /* 0 copied (the buffer handed out), 1 no buffer, 2 every other case (the buffer stays). */
    virtual u16 GetUploadData(u16 u16EquipId, u16 u16FileType, u16 u16Length, void *pDest) = 0;
    virtual bool IsUpdating() = 0;
    /* 0 stored, 1 nothing received yet, 2 failed or unknown equipment. */
    virtual u16 SaveElabel(u16 u16EquipId, u16 u16FileType) = 0;
};

class CSysMaintainManager : public CIvraSysMaintainManagerBase {
public:
    static CSysMaintainManager *GetInstance();
    ~CSysMaintainManager() override;

    u16 Init() override;
    u16 StartUpload(u16 u16EquipId, u16 u16FileType) override;
    u16 GetUploadLen(u16 u16EquipId, u16 u16FileType, u16 *pu16Length) override;
    u16 GetUploadData(u16 u16EquipId, u16 u16FileType, u16 u16Length, void *pDest) override;
    bool IsUpdating() override;
    u16 SaveElabel(u16 u16EquipId, u16 u16FileType) override;
    /* A maintained object's part of an update has ended: 2 fails the whole update, any other
     * result starts the next waiting object. */
    virtual void ContinueUpdate(u16 u16Result, u16 u16TaskId = 0);

    /* ---- module 5 ---- */
    u16 ProcMsg(const MsgHead *pstMsg);
    void DrainQueue();
    void Tick();
    u32 GetTickCount() const;

    /* ---- maintained objects ---- */
    u16 AddMaintainEquip(u16 u16EquipId);
    u16 DelMaintainEquip(u16 u16EquipId);
    CMaintainEquipBase *FindMaintainEquip(u16 u16EquipId) const;
    bool HasEquip(u16 u16EquipId) const { return FindMaintainEquip(u16EquipId) != nullptr; }
    u16 IsPortInUse(u16 u16Port) const;
    u16 SetPortEquipState(u16 u16Port, u8 u8State);
    void SetUnitRebootFlag(u8 u8Value);
    const CMaintainEquipBaseList &Equips() const { return m_clEquips; }

    /* ---- protocol objects ---- */
    u16 EnsureProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);
    CProtocolBase *FindProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload) const;
    CProtocolBase *FindProtocolForCommand(u16 u16LinkType, u16 u16Port, u16 u16Command, u32 u32South,
                                          u32 u32Upload) const;
    u16 GetPortLinkType(u16 u16Port, u16 *pu16LinkType) const;
    void RemovePortProtocols(u16 u16Port);
    /* 1 for none, 0x2502 without a node, else 0 (the protocol is listed at the head). */
    u16 AddProtocol(CProtocolBase *pProtocol);
    const CMaintainList<CProtocolBase> &Protocols() const { return m_clProtocols; }

    /* ---- package, tasks and state ---- */
    u16 LoadPackageDescription(const char *pszDirectory, const char *pszFileName);
    CPackageDescription &Package() { return m_clPackage; }
    u16 StartUpdateTask(MaintainRequest *pstRequest);
    u16 GetUpdateState(i32 *pi32State, u16 *pu16Progress);
    void RefreshUpdateState();
    void IsUpdateBusy(u8 *pu8Flag);
    i32 GetReportedState() const { return m_i32ReportedState; }
    u16 GetProgressValue() const { return m_u16Progress; }

    /* Tests: every list emptied, states as constructed, the tick timer stopped. */
    void ResetForTest();
    /* Tests: AddMaintainEquip refuses (as without memory) while set. */
    void RefuseAddsForTest(bool bRefuse) { m_bRefuseAdds = bRefuse; }

private:
    CSysMaintainManager() = default;

    u16 RoutePortTraffic(const MsgHead *pstMsg);
    u16 RouteNorthSource(const MsgHead *pstMsg);
    u16 OnMaintainRequest(const MsgHead *pstMsg);
    u16 OnGetState(const MsgHead *pstMsg);
    u16 OnBusyQuery(const MsgHead *pstMsg);
    u16 OnRevision(const MsgHead *pstMsg);   /* 0x71A, 0x71B (version_files.cpp) */
    void Answer(const MsgHead *pstRequest, const u8 *pu8Payload, u16 u16Length);
    void DumpEquips() const;
    void DumpProtocols() const;
    CMaintainEquipBase *FindNextWaiting(u16 u16Port) const;
    void StartNextWaiting();
    u16 RunUpdateTask();
    u16 AssignTargets(CUpdateTask *pTask);
    u16 AssignTargetToEquip(CMaintainEquipBase *pEquip, u16 u16EquipTypeId, u16 u16EquipId, u16 u16TaskId,
                            u8 u8FileType, const char *pszVersion, u8 u8VersionLen);
    u16 AssignSubFile(const SubFileDescriptor *pstFile, CMaintainEquipBase *pEquip, u8 u8FileType,
                      const char *pszVersion, u8 u8VersionLen);

    CPackageDescription m_clPackage;
    CMaintainEquipBaseList m_clEquips;
    CMaintainList<CProtocolBase> m_clProtocols;
    CTaskList m_clTasks;
    i32 m_i32UpdateState = SYS_UPDATE_NO_TASK;
    i32 m_i32ReportedState = 7;
    u16 m_u16Progress = 0;
    u32 m_u32TimerId = 0;
    u32 m_u32TaskId = 0;
    CSysMaintainTask m_clSysTask;
    bool m_bRefuseAdds = false;
};

template <>
void MaintainList_Destroy<CProtocolBase>(CProtocolBase *pElement);

/* The targets of a maintenance request, count entries {u8 file type, u8 n, n bytes of version}:
 * true when a count that carries its entries (1..19) has them all in the bytes, each version
 * within 32 bytes; the other counts carry none. */
bool SysMaintain_TargetsFit(const u8 *pu8Entries, u32 u32Len, u8 u8Count);

/* The singleton, created on first use; null when it cannot be had. */
CSysMaintainManager *SysMaintain_GetManager(void);
/* Registers a newly created equipment: 0, or 1 (unknown equipment, no memory). */
u16 SysMaintain_AddEquip(u16 u16EquipId);
/* Removes a maintained equipment before it is deleted: 0, or 1 when it is not maintained. */
u16 SysMaintain_DelEquip(u16 u16EquipId);
/* Lists an already created protocol object (a north one): 1 for none, 0x2502 without memory, 0. */
u16 SysMaintain_AddProtocol(CProtocolBase *pProtocol);
/* The maximum length of a file read back from a device: 0 set, 1 refused below 1024 (it stays). */
u16 SysMaintain_SetMaxFileLen(u16 u16MaxLen);
u16 SysMaintain_GetMaxFileLen(void);
/* Gets the manager and runs its Init: its result. */
u16 SysMaintain_Init(void);

#endif
