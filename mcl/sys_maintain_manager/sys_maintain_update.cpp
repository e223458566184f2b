/*
 * Update tasks, scheduling and the update state of the maintenance manager.
 *
 * A maintenance request (0x722, or the same record from a package source)
 * becomes the one update task: its targets (file type, version) are offered
 * to the maintained objects, each object that has an older version of that
 * file type gets the package's matching sub files (same equipment type,
 * version and feature code) and waits; the waiting objects are started one
 * at a time, lowest update rank first (rank 4 never), with the equipment of
 * the running object's port held (equipment state 1) meanwhile.
 *
 * Payload of 0x722: u8 operation, u8 source, u16 equipment type id, u16
 * equipment id, u8 count, then count entries {u8 file type, u8 n <= 32, n
 * bytes of version} (count 1..19; 20..254 carry no targets; 255: every file
 * of the loaded package). Answer u16 0 started, 1 refused; none for a
 * request shorter than 7 bytes or with count 0.
 * Answer of 0x71C: u8 state, u8 progress, u8 n, n x {u16 equipment id, u8
 * object state, u8 object progress} for every object that is not idle.
 * Answer of 0x724: u8 1 while an update runs or the unit's own update has
 * finished (states 1 and 5), else 0.
 */
#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "board.h"
#include "ivra_sys_maintain_mgr.h"
#include "monitor_maintain.h"

#include <sys/stat.h>

#define LOG_SU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u8 kTargetsInRequest = 19;    /* counts up to this one carry their entries */

bool SameVersion(const char *pszA, u8 u8LenA, const char *pszB, u8 u8LenB)
{
    return u8LenA == u8LenB && memcmp(pszA, pszB, u8LenA) == 0;
}

/* 0 when the descriptor's file is there with its length. */
u16 CheckSubFilePresent(const SubFileDescriptor *pstFile)
{
    struct stat stInfo = {};
    if (BRD_Stat(pstFile->acPath, &stInfo) != 0 || !S_ISREG(stInfo.st_mode)) {
        return 1;
    }
    return (static_cast<u64>(stInfo.st_size) == pstFile->u32FileLen) ? 0 : 1;
}

}  // namespace

u16 CSysMaintainManager::LoadPackageDescription(const char *pszDirectory, const char *pszFileName)
{
    if (m_clPackage.Load(pszDirectory, pszFileName) != 0) {
        return 1;
    }
    SubFile_DumpList(m_clPackage.SubFiles());
    return 0;
}

/* ---- the state ---- */

void CSysMaintainManager::RefreshUpdateState()
{
    if (m_clTasks.Count() == 0) {
        m_i32UpdateState = SYS_UPDATE_NO_TASK;
        m_i32ReportedState = m_i32UpdateState;
        m_u16Progress = 0;
        return;
    }
    bool bAnyActive = false;
    bool bAnyFailed = false;
    bool bAllDoneOrIdle = true;
    bool bUnitDone = false;
    u64 u64Done = 0;
    u64 u64Total = 0;
    m_clEquips.ForEach([&](CMaintainEquipBase *p) {
        const u8 u8State = p->GetState();
        LOG_SU(IVRA_LOG_INF, "0x%x %d", p->GetEquipId(), u8State);
        if (u8State == MAINTAIN_STATE_IDLE) {
            return;
        }
        bAnyActive = true;
        bAnyFailed = bAnyFailed || u8State == MAINTAIN_STATE_FAILED;
        bAllDoneOrIdle = bAllDoneOrIdle && u8State == MAINTAIN_STATE_DONE;
        bUnitDone = bUnitDone || (p->GetEquipId() == MAINTAIN_UNIT_ID && u8State == MAINTAIN_STATE_DONE);
    });
    if (!bAnyActive) {
        m_i32UpdateState = (m_i32UpdateState == SYS_UPDATE_FAILED) ? SYS_UPDATE_FAILED : SYS_UPDATE_IDLE;
        m_i32ReportedState = m_i32UpdateState;
        m_u16Progress = 0;
        return;
    }
    if (bAnyFailed || m_i32UpdateState == SYS_UPDATE_FAILED) {
        m_i32UpdateState = SYS_UPDATE_FAILED;
        m_i32ReportedState = m_i32UpdateState;
        m_u16Progress = 0;
        return;
    }
    if (bAllDoneOrIdle) {
        m_i32UpdateState = bUnitDone ? SYS_UPDATE_UNIT_DONE : SYS_UPDATE_DONE;
        m_i32ReportedState = m_i32UpdateState;
        m_u16Progress = 100;
        return;
    }
    m_i32UpdateState = SYS_UPDATE_RUNNING;
    m_i32ReportedState = m_i32UpdateState;
    m_clEquips.ForEach([&](CMaintainEquipBase *p) {
        if (p->GetState() != MAINTAIN_STATE_IDLE) {
            u64Done += p->GetDoneLen();
            u64Total += p->GetTotalLen();
        }
    });
    if (u64Total == 0) {
        m_u16Progress = 0;
        return;
    }
    /* in 64 bits: done x 100 of a package beyond 42 MB would wrap in 32 */
    const u64 u64Percent = u64Done * 100u / u64Total;
    const u16 u16New = static_cast<u16>((u64Percent > 0xFFFFu) ? 0xFFFFu : u64Percent);
    if (u16New > m_u16Progress) {
        m_u16Progress = u16New;
    }
}

u16 CSysMaintainManager::GetUpdateState(i32 *pi32State, u16 *pu16Progress)
{
    RefreshUpdateState();
    if (pi32State != nullptr) {
        *pi32State = m_i32UpdateState;
    }
    if (pu16Progress != nullptr) {
        *pu16Progress = m_u16Progress;
    }
    LOG_SU(IVRA_LOG_ERR, "%d %d %d", m_i32UpdateState, m_i32ReportedState, m_u16Progress);
    return 0;
}

bool CSysMaintainManager::IsUpdating()
{
    RefreshUpdateState();
    return m_i32UpdateState == SYS_UPDATE_RUNNING;
}

void CSysMaintainManager::IsUpdateBusy(u8 *pu8Flag)
{
    RefreshUpdateState();
    if (pu8Flag != nullptr && (m_i32ReportedState == SYS_UPDATE_RUNNING || m_i32ReportedState == SYS_UPDATE_UNIT_DONE)) {
        *pu8Flag = 1;
    }
}

void CSysMaintainManager::ContinueUpdate(u16 u16Result, u16 u16TaskId)
{
    if (u16Result == MAINTAIN_STATE_FAILED) {
        m_i32UpdateState = SYS_UPDATE_FAILED;
        m_u16Progress = 0;
        LOG_SU(IVRA_LOG_ERR, "!");
        (void)u16TaskId;
        (void)SetPortEquipState(SYS_MAINTAIN_ANY_PORT, 0);
        return;
    }
    StartNextWaiting();
}

/* ---- scheduling ---- */

CMaintainEquipBase *CSysMaintainManager::FindNextWaiting(u16 u16Port) const
{
    CMaintainEquipBase *pBest = nullptr;
    m_clEquips.ForEach([&](CMaintainEquipBase *p) {
        if (p->GetState() != MAINTAIN_STATE_WAITING || p->GetUpdateRank() >= MAINTAIN_RANK_NEVER) {
            return;
        }
        if (u16Port != SYS_MAINTAIN_ANY_PORT && p->GetPort() != u16Port) {
            return;
        }
        if (pBest == nullptr || p->GetUpdateRank() < pBest->GetUpdateRank()) {
            pBest = p;
        }
    });
    return pBest;
}

void CSysMaintainManager::StartNextWaiting()
{
    CMaintainEquipBase *pNext = FindNextWaiting(SYS_MAINTAIN_ANY_PORT);
    if (pNext == nullptr) {
        /* an object of rank 4 is never started: left waiting it would hold the update running
         * for good and refuse every later request, so it takes no part */
        m_clEquips.ForEach([](CMaintainEquipBase *p) {
            if (p->GetState() == MAINTAIN_STATE_WAITING) {
                LOG_SU(IVRA_LOG_ERR, "0x%x %d", p->GetEquipId(), p->GetUpdateRank());
                (void)p->SetState(MAINTAIN_STATE_IDLE);
            }
        });
        (void)SetPortEquipState(SYS_MAINTAIN_ANY_PORT, 0);
        return;
    }
    LOG_SU(IVRA_LOG_ERR, "%#x,%#x,%d,%d,%d,%d,%d", pNext->GetEquipTypeId(), pNext->GetEquipId(), pNext->GetPort(),
           pNext->GetLinkType(), pNext->GetProtocolNo(), pNext->GetAddress(), pNext->GetUpdateRank());
    (void)SetPortEquipState(pNext->GetPort(), 1);
    (void)pNext->SetState(MAINTAIN_STATE_RUNNING);
    pNext->Start();
}

/* ---- tasks ---- */

u16 CSysMaintainManager::StartUpdateTask(MaintainRequest *pstRequest)
{
    if (pstRequest == nullptr) {
        return 1;
    }
    i32 i32State = 0;
    if (GetUpdateState(&i32State, nullptr) != 0 || i32State == SYS_UPDATE_RUNNING) {
        LOG_SU(IVRA_LOG_ERR, "!");
        return 1;
    }
    CMonitorMaintain *pUnit = dynamic_cast<CMonitorMaintain *>(FindMaintainEquip(MAINTAIN_UNIT_ID));
    if (pUnit == nullptr) {
        return 1;
    }
    if (pUnit->IsRestartPending() == 1) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
        return 1;
    }
    m_clTasks.Clear();
    if (pstRequest->u8Count == 0) {
        LOG_SU(IVRA_LOG_ERR, "!");
        return 1;
    }
    CUpdateTask *pTask = new (std::nothrow) CUpdateTask;
    if (pTask == nullptr) {
        return 1;
    }
    pTask->SetKind(0);
    pTask->SetOperation(pstRequest->u8Operation);
    pTask->SetSource(pstRequest->u8Source);
    pTask->SetEquipTypeId(pstRequest->u16EquipTypeId);
    pTask->SetEquipId(pstRequest->u16EquipId);
    pstRequest->u16TaskId = pTask->GetTaskId();
    LOG_SU(IVRA_LOG_INF, "%d %d %d %d %d", pstRequest->u8Operation, pstRequest->u8Source, pstRequest->u16EquipTypeId,
           pstRequest->u16EquipId, pstRequest->u8Count);
    /* count 255: every usable file of the loaded package, as {u16 type, u8 file type, u8 n, n bytes} */
    const bool bPackage = pstRequest->u8Count == SYS_MAINTAIN_ALL_TARGETS;
    u32 u32Count = pstRequest->u8Count;
    CPayloadReader rd(pstRequest->pu8Entries, pstRequest->u32EntriesLen);
    u8 *pu8List = nullptr;
    if (bPackage) {
        u32 u32Sum = 0;
        const u16 u16Files = m_clPackage.SubFiles().Count();
        m_clPackage.SubFiles().ForEach([&u32Sum](SubFileDescriptor *p) { u32Sum += p->u8VersionLen; });
        pu8List = (u16Files == 0) ? nullptr : new (std::nothrow) u8[4u * u16Files + u32Sum];
        if (pu8List == nullptr) {
            LOG_SU(IVRA_LOG_ERR, "!");
            delete pTask;
            return 1;
        }
        u32 u32Len = 0;
        u32Count = 0;
        m_clPackage.SubFiles().ForEach([&](SubFileDescriptor *p) {
            if (CheckSubFilePresent(p) != 0) {
                LOG_SU(IVRA_LOG_INF, "%d", p->u8FileType);
                return;
            }
            u8 *pu8At = pu8List + u32Len;
            pu8At[0] = static_cast<u8>(p->u16EquipTypeId);
            pu8At[1] = static_cast<u8>(p->u16EquipTypeId >> 8);
            pu8At[2] = p->u8FileType;
            pu8At[3] = p->u8VersionLen;
            memcpy(pu8At + 4, p->acVersion, p->u8VersionLen);
            u32Len += 4u + p->u8VersionLen;
            ++u32Count;
        });
        rd = CPayloadReader(pu8List, u32Len);
    }
    LOG_SU(IVRA_LOG_INF, "%d", static_cast<int>(u32Count));
    if (u32Count >= 1 && u32Count <= kTargetsInRequest) {
        for (u32 i = 0; i < u32Count; ++i) {
            if (bPackage) {
                (void)rd.Skip(2);
            }
            const u8 u8FileType = rd.U8();
            const u8 u8Len = rd.U8();
            const u8 *pu8Version = rd.Take(u8Len);
            if (!rd.Ok()) {
                break;
            }
            (void)pTask->AddTarget(u8FileType, pu8Version, u8Len);
        }
    }
    delete[] pu8List;
    if (m_clTasks.PushFront(pTask) != 0) {
        delete pTask;
        return 1;
    }
    (void)RunUpdateTask();
    return 0;
}

u16 CSysMaintainManager::RunUpdateTask()
{
    LOG_SU(IVRA_LOG_ERR, "!");
    DumpProtocols();
    DumpEquips();
    m_i32UpdateState = SYS_UPDATE_DONE;
    m_u16Progress = 0;
    CUpdateTask *pTask = nullptr;
    (void)m_clTasks.WalkUntil([&pTask](CTask *p) {
        CUpdateTask *pUpdate = dynamic_cast<CUpdateTask *>(p);
        if (pUpdate != nullptr && (pUpdate->GetOperation() == 0 || pUpdate->GetOperation() == 1)) {
            pTask = pUpdate;
            return true;
        }
        return false;
    });
    if (pTask == nullptr) {
        return 0;
    }
    if (pTask->GetOperation() == 0) {
        LOG_SU(IVRA_LOG_ERR, "!");
        m_clEquips.ForEach([](CMaintainEquipBase *p) { (void)p->Reset(); });
        if (AssignTargets(pTask) == 1) {
            LOG_SU(IVRA_LOG_ERR, "%d", 1);
        }
        StartNextWaiting();
        pTask->SetState(MAINTAIN_STATE_RUNNING);
        return 0;
    }
    CMaintainEquipBase *pEquip = FindMaintainEquip(pTask->GetEquipId());
    LOG_SU(IVRA_LOG_INF, "%#x", pTask->GetEquipId());
    if (pEquip == nullptr) {
        LOG_SU(IVRA_LOG_ERR, "%d ", pTask->GetEquipId());
        return 1;
    }
    (void)pEquip->Reset();
    if (AssignTargets(pTask) == 1) {
        LOG_SU(IVRA_LOG_ERR, "%d", 1);
    }
    pEquip->Start();
    pTask->SetState(MAINTAIN_STATE_RUNNING);
    return 0;
}

u16 CSysMaintainManager::AssignTargets(CUpdateTask *pTask)
{
    for (u8 i = 0; i < UPDATE_TASK_TARGETS; ++i) {
        u8 u8FileType = 0;
        char acVersion[UPDATE_TASK_VERSION_LEN] = {};
        u8 u8Len = 0;
        if (pTask->GetTargetFileType(i, &u8FileType) != 0 ||
            pTask->GetTargetVersion(i, acVersion, UPDATE_TASK_VERSION_LEN, &u8Len) != 0) {
            continue;
        }
        (void)m_clEquips.WalkUntil([&](CMaintainEquipBase *p) {
            return AssignTargetToEquip(p, pTask->GetEquipTypeId(), pTask->GetEquipId(), pTask->GetTaskId(),
                                       u8FileType, acVersion, u8Len) == 1;
        });
    }
    return 0;
}

u16 CSysMaintainManager::AssignTargetToEquip(CMaintainEquipBase *pEquip, u16 u16EquipTypeId, u16 u16EquipId,
                                             u16 u16TaskId, u8 u8FileType, const char *pszVersion, u8 u8VersionLen)
{
    (void)u16EquipTypeId;
    (void)pEquip->ClearFileRecords();
    if (pEquip->LoadEquipInfo() != 0) {
        (void)pEquip->SetState(MAINTAIN_STATE_FAILED);
        return 1;
    }
    if (u16EquipId != SYS_MAINTAIN_ANY_EQUIP && u16EquipId != pEquip->GetEquipId()) {
        return 0;
    }
    LOG_SU(IVRA_LOG_ERR, "0x%x 0x%x", u8FileType, u16EquipId);
    if (pEquip->HasFileType(u8FileType) == 0) {
        return 0;
    }
    char acCurrent[UPDATE_TASK_VERSION_LEN + 1] = {};
    u8 u8CurrentLen = 0;
    if (pEquip->GetCurrentVersion(u8FileType, acCurrent, UPDATE_TASK_VERSION_LEN, &u8CurrentLen) != 0) {
        return 1;
    }
    char acTarget[UPDATE_TASK_VERSION_LEN + 1] = {};
    memcpy(acTarget, pszVersion, u8VersionLen);
    LOG_SU(IVRA_LOG_ERR, "%s %d %s %d", acCurrent, u8CurrentLen, acTarget, u8VersionLen);
    if (SameVersion(acCurrent, u8CurrentLen, pszVersion, u8VersionLen)) {
        LOG_SU(IVRA_LOG_ERR, "!");
        return 0;
    }
    pEquip->Job().SetTaskId(u16TaskId);
    (void)m_clPackage.SubFiles().WalkUntil([&](SubFileDescriptor *p) {
        return AssignSubFile(p, pEquip, u8FileType, pszVersion, u8VersionLen) == 1;
    });
    return 0;
}

u16 CSysMaintainManager::AssignSubFile(const SubFileDescriptor *pstFile, CMaintainEquipBase *pEquip, u8 u8FileType,
                                       const char *pszVersion, u8 u8VersionLen)
{
    if (pstFile->u8VersionLen > UPDATE_TASK_VERSION_LEN) {
        LOG_SU(IVRA_LOG_ERR, "%d %d", pstFile->u8VersionLen, UPDATE_TASK_VERSION_LEN);
        return 1;
    }
    char acTarget[UPDATE_TASK_VERSION_LEN + 1] = {};
    memcpy(acTarget, pszVersion, u8VersionLen);
    LOG_SU(IVRA_LOG_INF, "%s,%s", pstFile->acVersion, acTarget);
    u16 u16FileEquipType = 0;
    const bool bHasFileType = pEquip->GetFileEquipType(pstFile->u8FileType, &u16FileEquipType) == 0;
    const bool bConcerns = pstFile->u16EquipTypeId == pEquip->GetEquipTypeId() ||
                           (bHasFileType && pstFile->u16EquipTypeId == u16FileEquipType);
    if (!bConcerns || !SameVersion(pstFile->acVersion, pstFile->u8VersionLen, pszVersion, u8VersionLen)) {
        return 0;
    }
    u32 u32Code = PACKAGE_ANY_FEATURE;
    (void)pEquip->GetFeatureCode(u8FileType, &u32Code);
    LOG_SU(IVRA_LOG_ERR, "0x%x 0x%x", u32Code, pstFile->u32FeatureCode);
    const bool bFeature = u32Code == PACKAGE_ANY_FEATURE || pstFile->u32FeatureCode == PACKAGE_ANY_FEATURE ||
                          u32Code == pstFile->u32FeatureCode;
    if (pstFile->u8FileType != u8FileType || !bFeature || CheckSubFilePresent(pstFile) != 0) {
        return 0;
    }
    SubFileDescriptor *pstCopy = new (std::nothrow) SubFileDescriptor(*pstFile);
    if (pstCopy == nullptr) {
        return 1;
    }
    pstCopy->u32TransferState = SUB_FILE_ASSIGNED;
    if (pEquip->FileList().PushFront(pstCopy) != 0) {
        delete pstCopy;
        return 1;
    }
    (void)pEquip->SetState(MAINTAIN_STATE_WAITING);
    LOG_SU(IVRA_LOG_ERR, "0x%x %d", pEquip->GetEquipId(), pEquip->GetAddress());
    return 0;
}

/* ---- the messages ---- */

bool SysMaintain_TargetsFit(const u8 *pu8Entries, u32 u32Len, u8 u8Count)
{
    if (u8Count > kTargetsInRequest) {
        return true;
    }
    CPayloadReader rd(pu8Entries, u32Len);
    for (u8 i = 0; i < u8Count; ++i) {
        (void)rd.U8();
        const u8 u8Len = rd.U8();
        if (!rd.Skip(u8Len) || u8Len > UPDATE_TASK_VERSION_LEN) {
            return false;
        }
    }
    return true;
}

u16 CSysMaintainManager::OnMaintainRequest(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    MaintainRequest stReq = {};
    stReq.u8Operation = rd.U8();
    stReq.u8Source = rd.U8();
    stReq.u16EquipTypeId = rd.U16();
    stReq.u16EquipId = rd.U16();
    stReq.u8Count = rd.U8();
    if (!rd.Ok()) {
        return SYS_MAINTAIN_ERR_SHORT;
    }
    LOG_SU(IVRA_LOG_ERR, "%d %d %d 0x%x 0x%x %d", stReq.u16TaskId, stReq.u8Operation, stReq.u8Source,
           stReq.u16EquipTypeId, stReq.u16EquipId, stReq.u8Count);
    if (stReq.u8Count == 0) {
        return SYS_MAINTAIN_ERR_NO_TARGETS;
    }
    if (stReq.u8Count != SYS_MAINTAIN_ALL_TARGETS) {
        stReq.pu8Entries = rd.Cursor();
        stReq.u32EntriesLen = rd.Left();
    }
    /* the entries a request names must all lie in it: a request that breaks this is refused
     * before anything changes */
    u16 u16Ret = SysMaintain_TargetsFit(rd.Cursor(), rd.Left(), stReq.u8Count) ? 0 : 1;
    if (u16Ret == 0) {
        u16Ret = StartUpdateTask(&stReq);
    }
    LOG_SU(IVRA_LOG_ERR, "tsk%d %#x %d", u16Ret, stReq.u16EquipTypeId, stReq.u8Count);
    const u8 au8Answer[2] = {static_cast<u8>((u16Ret == 0) ? 0 : 1), 0};
    Answer(pstMsg, au8Answer, sizeof(au8Answer));
    return 0;
}

u16 CSysMaintainManager::OnGetState(const MsgHead *pstMsg)
{
    const u16 u16Objects = m_clEquips.Count();
    const u32 u32Len = 3u + 4u * u16Objects;
    u8 *pu8Answer = new (std::nothrow) u8[u32Len];
    if (pu8Answer == nullptr) {
        LOG_SU(IVRA_LOG_ERR, "!");
        return SYS_MAINTAIN_ERR_ANSWER;
    }
    RefreshUpdateState();
    u8 u8Count = 0;
    u8 *pu8At = pu8Answer + 3;
    m_clEquips.ForEach([&](CMaintainEquipBase *p) {
        const u8 u8State = p->GetState();
        if (u8State == MAINTAIN_STATE_IDLE || u8Count == 0xFF) {
            return;
        }
        const u16 u16Id = p->GetEquipId();
        const u8 u8Progress = p->GetProgress();
        pu8At[0] = static_cast<u8>(u16Id);
        pu8At[1] = static_cast<u8>(u16Id >> 8);
        pu8At[2] = u8State;
        pu8At[3] = u8Progress;
        pu8At += 4;
        ++u8Count;
        LOG_SU(IVRA_LOG_INF, "EId:%d,%d,%d", u16Id, u8State, u8Progress);
    });
    pu8Answer[0] = static_cast<u8>(m_i32ReportedState);
    pu8Answer[1] = static_cast<u8>(m_u16Progress);
    pu8Answer[2] = u8Count;
    LOG_SU(IVRA_LOG_ERR, "%d,%d,%d", m_i32ReportedState, m_u16Progress, u8Count);
    Answer(pstMsg, pu8Answer, static_cast<u16>(3u + 4u * u8Count));
    delete[] pu8Answer;
    return 0;
}

u16 CSysMaintainManager::OnBusyQuery(const MsgHead *pstMsg)
{
    u8 u8Flag = 0;
    IsUpdateBusy(&u8Flag);
    Answer(pstMsg, &u8Flag, 1);
    return 0;
}
