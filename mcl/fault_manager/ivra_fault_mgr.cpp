/*
 * Fault manager: start-up, task "FaultMgr" with its one-second and 20 ms
 * work, the health ring, the error statistics, the message dispatch of
 * module 6 and the dead-loop handler.
 */
#include "ivra_fault_mgr.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <thread>

#include "board.h"
#include "fault_box.h"
#include "fault_debugging.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_ERR(...) IVRA_LOG(IVRA_MODULE_FAULT, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kTaskPriority = 3;
constexpr u32 kTaskStack = 1024;
constexpr u32 kSecondMs = 1000;
constexpr u32 kDebugPollMs = 20;
constexpr u32 kDeadLoopRebootDelayMs = 2000;
constexpr u32 kEventStopForTest = 0x80000000u;   /* only ResetForTest writes it */

/* The health record, cleared at start and refilled at every sample. */
u8 g_au8HealthRecord[FAULT_HEALTH_REC_LEN];

// Slots fill from the front and are freed only by ResetForTest, so the first slot with key 0 ends
// the used part; IVRA_ErrStatInc and IVRA_ErrStatSave stop there.
struct ErrStatSlot {
    u32 u32Key;          /* module id; 0 = free */
    u32 *pu32Counters;
    u32 u32Num;
};
ErrStatSlot g_astErrStat[FAULT_ERR_STAT_SLOTS];
std::mutex g_mtxErrStatReg;

u16 g_u16DeadLoopEnable = 0;

// Head of the ring in the health file. u32Next is the slot the next record goes to, u32Count the
// number of slots filled. Until the ring is full both grow together; after that the count stays at
// the capacity and u32Next goes round.
struct HealthHead {
    u32 u32Format;
    u32 u32Count;
    u32 u32Next;
};

// Writes the fields one by one as little-endian words, so the file depends on neither byte order
// nor padding of the struct. UnpackHead must read them in the same order.
void PackHead(const HealthHead &stHead, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stHead.u32Format, &p);
    IVRA_PutU32LE(stHead.u32Count, &p);
    IVRA_PutU32LE(stHead.u32Next, &p);
}

void UnpackHead(const u8 *pu8In, HealthHead *pstHead)
{
    const u8 *p = pu8In;
    IVRA_GetU32LE(&p, &pstHead->u32Format);
    IVRA_GetU32LE(&p, &pstHead->u32Count);
    IVRA_GetU32LE(&p, &pstHead->u32Next);
}

// Does not check the offset: the caller keeps u32Offset + 4 within FAULT_HEALTH_REC_LEN.
void PutRecordU32(u32 u32Offset, u32 u32Value)
{
    u8 *p = g_au8HealthRecord + u32Offset;
    IVRA_PutU32LE(u32Value, &p);
}

// The timer callbacks only post an event to the task whose id Init gave the timer as argument; the
// work itself is done in TaskLoop, on the task's own stack.
void SecondTimerCb(uintptr_t uArg) { QTA_EventWrite(static_cast<u32>(uArg), FAULT_EVENT_SECOND); }
void DebugTimerCb(uintptr_t uArg) { QTA_EventWrite(static_cast<u32>(uArg), FAULT_EVENT_DEBUG); }

void FaultMgrTaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3)
{
    (void)u32Arg0;
    (void)u32Arg1;
    (void)u32Arg2;
    (void)u32Arg3;
    CFaultManager *pManager = CFaultManager::GetInstance();
    if (pManager != nullptr) {
        pManager->TaskLoop();
    }
}

}  // namespace

// The handle is shared by the manager and the error statistics, so whichever comes first creates
// it.
u16 IVRA_FaultMemHandle(u32 *pu32Handle)
{
    // Initialised once, even with several tasks calling. A failure is kept as 0xFFFFFFFF, so later
    // calls fail too and do not try again.
    static const u32 s_u32Handle = []() {
        u32 u32Handle = 0;
        return (QTA_HandleInitialize(FAULT_MEM_HANDLE_NAME, &u32Handle) == 0) ? u32Handle : 0xFFFFFFFFu;
    }();
    if (pu32Handle == nullptr || s_u32Handle == 0xFFFFFFFFu) {
        return 1;
    }
    *pu32Handle = s_u32Handle;
    return 0;
}

// Only sets the start values; tasks, timers and files come with Init. m_bLock stays false until
// the semaphore exists, and the code that takes the lock tests it first, so the handle value 0 is
// not used.
CFaultManager::CFaultManager(u32 u32MemHandle)
    : m_pfnLeakCheck(nullptr), m_pfnDamageCheck(nullptr), m_apChainHooks{nullptr, nullptr, nullptr, nullptr},
      m_u32HealthRecNum(0), m_u32HealthPeriod(0), m_u32CpuThreshold(0), m_u32HealthQueryNum(0),
      m_u32MemCheckCount(0), m_u32LeakCapacity(0), m_ppszExtraFiles(nullptr), m_u16ExtraFiles(0),
      m_u16ExportItemNum(0), m_pfnWriter(nullptr), m_pDebug(nullptr), m_u32Lock(0), m_bLock(false),
      m_pExportItems(nullptr), m_u16ExportState(FAULT_EXPORT_IDLE), m_u16LoggedState(FAULT_EXPORT_IDLE),
      m_u16CmdSequence(0), m_u16ExportSerial(0), m_pCurrentItem(nullptr), m_u8Language(0), m_u32TarCmdId(0),
      m_szArchiveName{0}, m_u16ExportResult(0), m_u32StateTicks(0), m_u32MemHandle(u32MemHandle), m_u32TaskId(0),
      m_u32SecondTimer(0), m_u32DebugTimer(0), m_u16ErrStatTicks(0), m_u16HealthTicks(0)
{
}

// Gives nullptr on every call if the memory handle could not be made. The object is not deleted,
// and ResetForTest rebuilds it at the same address, so a pointer once obtained stays good.
CFaultManager *CFaultManager::GetInstance()
{
    static CFaultManager *s_pInstance = []() -> CFaultManager * {
        u32 u32Handle = 0;
        if (IVRA_FaultMemHandle(&u32Handle) != 0) {
            return nullptr;
        }
        return new CFaultManager(u32Handle);
    }();
    return s_pInstance;
}

CIvraFaultManagerBase *IvraGetFaultManagerInstance(void) { return CFaultManager::GetInstance(); }

const u8 *CFaultManager::GetHealthRecord() const { return g_au8HealthRecord; }

// Brings the manager up in order of need: the task first, because both timers and the message
// registration take its id, then the health file, the fault box, the dead-loop handler, the
// message queue and the lock.
u16 CFaultManager::Init(const FaultMgrInitPara *pstPara)
{
    m_pDebug = CDebugging::GetInstance();
    CBoxManager *pBox = CBoxManager::GetInstance();
    if (m_pDebug == nullptr || pBox == nullptr) {
        return 1;
    }
    memset(g_au8HealthRecord, 0, sizeof(g_au8HealthRecord));
    // A period or a ring capacity of 0 is refused here, before the task or a timer is started.
    // WriteHealthRecord relies on a capacity of at least 1 to have a slot to write to.
    if (pstPara == nullptr || pstPara->u32HealthPeriod == 0 || pstPara->u32HealthRecNum == 0) {
        return IVRA_ERR_FAULT_PARAM;
    }
    const u32 au32NoArgs[4] = {0, 0, 0, 0};
    if (QTA_TaskCreate(FAULT_TASK_NAME, &m_u32TaskId, FaultMgrTaskEntry, kTaskPriority, kTaskStack, 0,
                       au32NoArgs) != 0) {
        return 1;
    }
    if (QTA_ReltmrCbkStart(&m_u32SecondTimer, m_u32MemHandle, kSecondMs, 0, m_u32TaskId, QTA_TIMER_PERIODIC,
                           SecondTimerCb) != 0) {
        return 1;
    }
    m_u32HealthPeriod = pstPara->u32HealthPeriod;
    m_u32HealthRecNum = pstPara->u32HealthRecNum;
    m_u32HealthQueryNum = pstPara->u32HealthQueryNum;
    m_u32CpuThreshold = pstPara->u32CpuThreshold;
    if (QTA_ReltmrCbkStart(&m_u32DebugTimer, m_u32MemHandle, kDebugPollMs, kDebugPollMs, m_u32TaskId, QTA_TIMER_PERIODIC,
                           DebugTimerCb) != 0) {
        return 1;
    }
    u16 u16Ret = CreateHealthFile();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = IVRA_BoxInstall(pBox);
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_pDebug->ClearConfig();
    QTA_CpupTaskSampleRateSet(15);
    QTA_CpupTaskUseRateStart();
    QTA_RegDeadLoopHandler(IVRA_DeadLoopHandler);
    u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_FAULT, m_u32TaskId, FAULT_EVENT_MSG, FAULT_QUEUE_DEPTH);
    if (u16Ret != 0) {
        return u16Ret;
    }
    s32 s32Ret = QTA_SemaCreate(FAULT_LOCK_NAME, 1, 0, &m_u32Lock);
    if (s32Ret < 0) {
        // The negative error is cut to 16 bits: -1 is returned as 0xFFFF.
        return static_cast<u16>(s32Ret);
    }
    // Set before SetExportProcess below: otherwise an export could pass BeginExport without taking
    // the semaphore and then give it back in EndExport, leaving it one count too high.
    m_bLock = true;
    /* the health file is copied by the configuration export under the lock
     * that keeps this task from writing it (BeginExport, EndExport) */
    CEquipConfig *pExport = CEquipConfig::GetInstance();
    if (pExport != nullptr) {
        pExport->SetExportProcess(this);
    }
    m_u32MemCheckCount = 0;
    return 0;
}

// Stops the task first, then the timers, and only then frees what they work on. It must not be
// called from task "FaultMgr" itself, which would wait here for its own end.
void CFaultManager::ResetForTest()
{
    if (m_u32TaskId != 0 && QTA_EventWrite(m_u32TaskId, kEventStopForTest) == 0) {
        /* the task ends after the round it is in; its id stays valid until then */
        while (QTA_TaskIdValidate(m_u32TaskId) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (u32 *pu32Timer : {&m_u32SecondTimer, &m_u32DebugTimer}) {
        if (*pu32Timer != 0) {
            (void)QTA_ReltmrStop(pu32Timer);
        }
    }
    FreeExportItems();
    if (m_bLock) {
        (void)QTA_SemaDelete(m_u32Lock);
    }
    {
        // Counters were allocated from the handle of IVRA_FaultMemHandle, the same one GetInstance
        // passed to the constructor, so m_u32MemHandle is right for freeing them.
        std::lock_guard<std::mutex> lock(g_mtxErrStatReg);
        for (ErrStatSlot &slot : g_astErrStat) {
            if (slot.pu32Counters != nullptr) {
                QTA_MemFree_F(m_u32MemHandle, slot.pu32Counters, __FILE__, __LINE__);
            }
            slot = ErrStatSlot{};
        }
    }
    g_u16DeadLoopEnable = 0;
    memset(g_au8HealthRecord, 0, sizeof(g_au8HealthRecord));
    // Copied out because the member may not be read once the destructor has run.
    const u32 u32Handle = m_u32MemHandle;
    this->~CFaultManager();
    // Built in place, so the pointer kept by GetInstance and those held by callers still point to
    // a live object.
    new (this) CFaultManager(u32Handle);
}

// Keeps the pointer, not the strings: the array and its names must outlive the manager's use of
// them. A null or empty list is refused and the earlier list stays.
u16 CFaultManager::SetExtraExportFiles(const char *const *ppszFiles, u16 u16Count)
{
    if (ppszFiles == nullptr || u16Count == 0) {
        return 1;
    }
    m_ppszExtraFiles = ppszFiles;
    m_u16ExtraFiles = u16Count;
    return 0;
}

u16 CFaultManager::SetFaultFileWriter(IvraFaultFileWriter pfnWriter)
{
    m_pfnWriter = pfnWriter;
    return 0;
}

u16 CFaultManager::EnableMemDamageCheck()
{
    m_pfnDamageCheck = IVRA_MemDamageCheck;
    return 0;
}

u16 CFaultManager::EnableMemLeakCheck(u32 u32Capacity)
{
    // The capacity is stored before the function, since MemCheckTick passes it on as soon as it
    // sees the function set.
    m_u32LeakCapacity = u32Capacity;
    m_pfnLeakCheck = IVRA_MemLeakCheck;
    return 0;
}

u16 CFaultManager::SetChainHook1(void *pHook)
{
    m_apChainHooks[0] = pHook;
    return 0;
}

u16 CFaultManager::SetChainHook2(void *pHook)
{
    m_apChainHooks[1] = pHook;
    return 0;
}

u16 CFaultManager::SetChainHook3(void *pHook)
{
    m_apChainHooks[2] = pHook;
    return 0;
}

u16 CFaultManager::SetChainHook4(void *pHook)
{
    m_apChainHooks[3] = pHook;
    return 0;
}

// Takes the lock that OnSecondTick holds while it writes the health file. As long as the export
// keeps it, a due health write blocks the whole task, heartbeat included, so the copy should be
// short and each call needs its EndExport with the same kind. Other kinds pass without locking.
u16 CFaultManager::BeginExport(u8 u8Kind)
{
    if (u8Kind == FAULT_EXPORT_KIND_HEALTH && m_bLock) {
        QTA_SemaP(m_u32Lock, 0);
    }
    return 0;
}

u16 CFaultManager::EndExport(u8 u8Kind)
{
    if (u8Kind == FAULT_EXPORT_KIND_HEALTH && m_bLock) {
        QTA_SemaV(m_u32Lock);
    }
    return 0;
}

// One read can bring several events; they are served in the order message, second, debug poll. The
// stop bit is tested first and ends the task without serving the others.
void CFaultManager::TaskLoop()
{
    IVRA_HeartBeatReg(FAULT_HEARTBEAT_LIMIT);
    for (;;) {
        u32 u32Bits = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Bits) != 0) {
            continue;
        }
        if ((u32Bits & kEventStopForTest) != 0) {
            return;
        }
        if ((u32Bits & FAULT_EVENT_MSG) != 0) {
            ProcMsgQueue();
        }
        if ((u32Bits & FAULT_EVENT_SECOND) != 0) {
            OnSecondTick();
            // Fed only after OnSecondTick has returned, so a hang in the second's work, or in a
            // message before it, shows as a missing heartbeat.
            IVRA_HeartBeatFeed();
            ExportStep();
        }
        if ((u32Bits & FAULT_EVENT_DEBUG) != 0) {
            PollDebugQueue();
        }
    }
}

u16 CFaultManager::ProcMsgQueue()
{
    MsgHead *pstMsg = nullptr;
    // Empties the queue, since one event may stand for several messages. The message is freed here
    // after the dispatch, so a handler must copy whatever it wants to keep.
    while (IVRA_MsgRecv(IVRA_MODULE_FAULT, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        // A message that does not pass this test is freed without being dispatched or answered.
        if (IVRA_MsgFromPeer(IVRA_MODULE_FAULT, pstMsg)) {
            DispatchMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return 0;
}

u16 CFaultManager::DispatchMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
        case IVRA_MSG_EQ_GET_TYPE_EQUIPS:
        case IVRA_MSG_EQ_GET_EQUIP_INFO:
            // Answers to questions the debug server asked go back to it. These cases need the
            // m_pDebug that Init sets; the other cases do not use it here.
            m_pDebug->OnEquipAnswer(pstMsg);
            return 0;
        case IVRA_MSG_EQ_QUERY_SIG:
            m_pDebug->OnSigValueAnswer(pstMsg);
            return 0;
        case IVRA_MSG_FAULT_ONECLICK_EXPORT:
            return OnOneClickRequest(pstMsg);
        case IVRA_MSG_FAULT_ONEPATH:
            return OnOnePathRequest(pstMsg);
        case IVRA_MSG_FAULT_HEALTH_QUERY:
            return OnHealthQuery(pstMsg);
        case IVRA_MSG_FAULT_GET_STAT:
            return OnExportSizeQuery(pstMsg);
        case IVRA_MSG_FAULT_EXPORT:
            return OnExportRequest(pstMsg);
        case IVRA_MSG_FAULT_QUERY:
            return OnExportQuery(pstMsg);
        case IVRA_MSG_CMD_EXEC:
            return OnCmdExecAnswer(pstMsg);
        case IVRA_MSG_CMD_QUERY:
            return OnCmdQueryAnswer(pstMsg);
        default:
            return 0;   /* dropped without an answer */
    }
}

// Counts seconds for two separate jobs. With a health period of 60, the 60th call samples and
// writes, then the count starts again from 0.
void CFaultManager::OnSecondTick()
{
    ++m_u16ErrStatTicks;
    ++m_u16HealthTicks;
    if (m_u16ErrStatTicks >= FAULT_ERR_STAT_PERIOD) {
        u16 u16Ret = IVRA_ErrStatSave();
        if (u16Ret != 0) {
            LOG_ERR("err %#x", u16Ret);
        }
        m_u16ErrStatTicks = 0;
    }
    if (m_u16HealthTicks >= m_u32HealthPeriod) {
        // Sampling fills only the record in memory, so it stays outside the lock; just the file
        // write has to be kept apart from an export.
        SampleHealth();
        if (m_bLock) {
            QTA_SemaP(m_u32Lock, 0);
        }
        u16 u16Ret = WriteHealthRecord();
        if (m_bLock) {
            QTA_SemaV(m_u32Lock);
        }
        if (u16Ret != 0) {
            LOG_ERR("err code %#x", u16Ret);
        }
        // Reset after a failed write as well: the sample is lost for the file and the next try
        // comes a full period later.
        m_u16HealthTicks = 0;
    }
    MemCheckTick();
}

void CFaultManager::MemCheckTick()
{
    // The count must exceed the period, so the checks run on call FAULT_MEM_CHECK_PERIOD + 1: with
    // a period of 10, on calls 11, 22 and so on.
    if (++m_u32MemCheckCount <= FAULT_MEM_CHECK_PERIOD) {
        return;
    }
    m_u32MemCheckCount = 0;
    if (m_pfnDamageCheck != nullptr) {
        m_pfnDamageCheck();
    }
    if (m_pfnLeakCheck != nullptr) {
        m_pfnLeakCheck(m_u32LeakCapacity);
    }
}

// Ages the pending question at every poll, request or not, so its time limit is counted in polls.
// Takes at most one request per event; a negative Poll leaves nothing to dispatch and gives 1.
u16 CFaultManager::PollDebugQueue()
{
    m_pDebug->AgePending();
    if (m_pDebug->Poll(0) < 0) {
        return 1;
    }
    m_pDebug->Dispatch();
    return 0;
}

void CFaultManager::SampleHealth()
{
    u32 u32Last = QTA_TaskNumGet();
    // The second bound keeps the task index below FAULT_HEALTH_TASKS; tasks with higher ids are
    // left out of the record.
    for (u32 u32Id = 1; u32Id <= u32Last && u32Id < FAULT_HEALTH_TASKS; ++u32Id) {
        if (QTA_TaskIdValidate(u32Id) != 1) {
            continue;   /* an ended task keeps its last value */
        }
        u32 u32Rate = 0;
        QTA_CpupTaskTenThUseRateGet(u32Id, &u32Rate);
        PutRecordU32(FAULT_HEALTH_TASK_OFS + 4 * u32Id, u32Rate);
    }
    u32 u32Cpu = 0;
    u32 u32Mem = 0;
    QTA_CpupUseRateGet(&u32Cpu);
    QTA_MemPtGetUseRate(0, &u32Mem);
    PutRecordU32(4, u32Cpu);
    PutRecordU32(8, u32Mem);
    // The record starts with the overload flag, followed by CPU and memory use at offsets 4 and 8.
    // The flag is the word CountOverloadRecords reads back. The limit itself counts as overload:
    // with a threshold of 90, a use of 90 gives 1 and 89 gives 0.
    PutRecordU32(0, (u32Cpu >= m_u32CpuThreshold) ? 1u : 0u);
}

/* The health file appears whole, head included; one found empty or shorter
 * than its head (a power cut at its first write) is made anew, so that the
 * records of every later minute have a head to go by. */
u16 CFaultManager::CreateHealthFile()
{
    struct stat stFile;
    if (BRD_Stat(FAULT_HEALTH_FILE, &stFile) == 0 && stFile.st_size >= static_cast<off_t>(FAULT_HEALTH_HEAD_LEN)) {
        return 0;
    }
    u8 au8Head[FAULT_HEALTH_HEAD_LEN];
    // Count and next slot 0 mean an empty ring, for which CountOverloadRecords returns an error
    // until the first record is written.
    PackHead(HealthHead{FAULT_HEALTH_FORMAT, 0, 0}, au8Head);
    return (BRD_WriteFileWhole(FAULT_HEALTH_FILE, au8Head, sizeof(au8Head), 0666, false) == 0) ? 0
                                                                                               : IVRA_ERR_FAULT_WRITE;
}

u16 CFaultManager::WriteHealthRecord()
{
    // Mode "rb+" keeps the old records but does not create the file, which is why Init calls
    // CreateHealthFile beforehand.
    FILE *pFile = BRD_FOpen(FAULT_HEALTH_FILE, "rb+");
    if (pFile == nullptr) {
        return IVRA_ERR_FAULT_FILE;
    }
    u8 au8Head[FAULT_HEALTH_HEAD_LEN];
    if (fread(au8Head, 1, sizeof(au8Head), pFile) != sizeof(au8Head)) {
        fclose(pFile);
        return IVRA_ERR_FAULT_READ;
    }
    HealthHead stHead{};
    UnpackHead(au8Head, &stHead);
    /* a head left by another capacity must not send the record past the ring */
    if (stHead.u32Next >= m_u32HealthRecNum) {
        stHead.u32Next = 0;
    }
    if (stHead.u32Count > m_u32HealthRecNum) {
        stHead.u32Count = m_u32HealthRecNum;
    }
    long lOffset = static_cast<long>(FAULT_HEALTH_HEAD_LEN + stHead.u32Next * FAULT_HEALTH_REC_LEN);
    if (fseek(pFile, lOffset, SEEK_SET) != 0) {
        fclose(pFile);
        LOG_ERR("fseek failed:%d\n", static_cast<int>(lOffset));
        return 1;
    }
    // The record goes out before the head. If this write fails, the function returns with the head
    // in the file unchanged, still describing the earlier ring.
    if (fwrite(g_au8HealthRecord, 1, FAULT_HEALTH_REC_LEN, pFile) != FAULT_HEALTH_REC_LEN) {
        fclose(pFile);
        return IVRA_ERR_FAULT_WRITE;
    }
    if (stHead.u32Count != m_u32HealthRecNum) {
        ++stHead.u32Count;
    }
    // With a capacity of 3, a head of count 3 and next 2 puts the record in slot 2, leaves the
    // count at 3 and wraps next to 0, the oldest record, which is overwritten next time.
    stHead.u32Next = (stHead.u32Next + 1 == m_u32HealthRecNum) ? 0 : stHead.u32Next + 1;
    PackHead(stHead, au8Head);
    if (fseek(pFile, 0, SEEK_SET) != 0 || fwrite(au8Head, 1, sizeof(au8Head), pFile) != sizeof(au8Head)) {
        fclose(pFile);
        return IVRA_ERR_FAULT_WRITE;
    }
    fclose(pFile);
    return 0;
}

// Counts the flagged records among the u32Newest latest ones. Takes no lock: for a health query it
// runs on task "FaultMgr", the same one that writes the file, and an export only copies it.
u16 CFaultManager::CountOverloadRecords(u32 u32Newest, u32 *pu32Overloads)
{
    *pu32Overloads = 0;
    FILE *pFile = BRD_FOpen(FAULT_HEALTH_FILE, "rb");
    if (pFile == nullptr) {
        return IVRA_ERR_FAULT_FILE;
    }
    u8 au8Head[FAULT_HEALTH_HEAD_LEN];
    if (fread(au8Head, 1, sizeof(au8Head), pFile) != sizeof(au8Head)) {
        fclose(pFile);
        return IVRA_ERR_FAULT_READ;
    }
    HealthHead stHead{};
    UnpackHead(au8Head, &stHead);
    // Too few records for the question is an error, not a partial count. A next slot beyond the
    // count cannot come from WriteHealthRecord and would lead the walk outside the written
    // records.
    if (stHead.u32Count < u32Newest || stHead.u32Count == 0 || stHead.u32Next > stHead.u32Count) {
        fclose(pFile);
        return 1;
    }
    u32 u32Pos = stHead.u32Next;
    for (u32 i = 0; i < u32Newest; ++i) {
        // Walks back from the newest record. With count 5, next 2 and 3 records wanted, the slots
        // read are 1, 0 and 4. Wrapping at the count is right because the walk only meets slot 0
        // early in a full ring, where count equals capacity.
        u32Pos = (u32Pos == 0) ? stHead.u32Count - 1 : u32Pos - 1;
        long lOffset = static_cast<long>(FAULT_HEALTH_HEAD_LEN + u32Pos * FAULT_HEALTH_REC_LEN);
        if (fseek(pFile, lOffset, SEEK_SET) != 0) {
            LOG_ERR("fseek failed:%d\n", static_cast<int>(lOffset));
            fclose(pFile);
            return 1;
        }
        u8 au8Flag[4];
        if (fread(au8Flag, 1, sizeof(au8Flag), pFile) != sizeof(au8Flag)) {
            fclose(pFile);
            return IVRA_ERR_FAULT_READ;
        }
        const u8 *p = au8Flag;
        u32 u32Flag = 0;
        IVRA_GetU32LE(&p, &u32Flag);
        if (u32Flag == 1) {
            ++*pu32Overloads;
        }
    }
    fclose(pFile);
    return 0;
}

// Reports overload only if all the queried records are flagged: with 5 queried, 4 flagged ones
// still give FAULT_HEALTH_OK. A file that cannot be read or has too few records gives
// FAULT_HEALTH_UNKNOWN.
u16 CFaultManager::OnHealthQuery(const MsgHead *pstMsg)
{
    u32 u32Overloads = 0;
    u16 u16Ret = CountOverloadRecords(m_u32HealthQueryNum, &u32Overloads);
    u32 u32Status = FAULT_HEALTH_OK;
    if (u16Ret != 0) {
        u32Status = FAULT_HEALTH_UNKNOWN;
    } else if (u32Overloads == m_u32HealthQueryNum) {
        u32Status = FAULT_HEALTH_OVERLOAD;
    }
    // Carries the request's sequence, by which the requester can match the answer.
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_FAULT, IVRA_MSG_FAULT_HEALTH_ANSWER, pstMsg->u16Sequence, 4);
    if (pstAnswer == nullptr) {
        return IVRA_ERR_FAULT_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU32LE(u32Status, &p);
    u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1);
    if (u16Ret != 0) {
        // A posted message belongs to the queue; only one that could not be posted is still ours
        // to free.
        IVRA_MsgFree(pstAnswer);
    }
    return u16Ret;
}

/* ---- error statistics ---- */

u16 IVRA_ErrStatReg(u32 u32Key, u32 u32Count)
{
    if (u32Key == 0 || u32Count == 0) {
        return 1;
    }
    // Held from the search to the end, so two tasks registering at once cannot take the same slot.
    std::lock_guard<std::mutex> lock(g_mtxErrStatReg);
    ErrStatSlot *pstFree = nullptr;
    for (ErrStatSlot &slot : g_astErrStat) {
        if (slot.u32Key == u32Key) {
            // A known key counts as success and keeps its counters and their number; the new
            // u32Count is ignored.
            return 0;
        }
        if (slot.u32Key == 0 && pstFree == nullptr) {
            pstFree = &slot;
        }
    }
    if (pstFree == nullptr) {
        return 1;
    }
    pstFree->u32Key = u32Key;
    u32 u32Handle = 0;
    u32 *pu32Counters = nullptr;
    // The limit of 0x10000 counters, 262144 bytes, also keeps u32Count * 4 from overflowing. A
    // larger count ends in the memory error below.
    if (IVRA_FaultMemHandle(&u32Handle) == 0 && u32Count <= 0x10000u) {
        pu32Counters = static_cast<u32 *>(QTA_MemAlloc_F(u32Handle, 0, u32Count * 4, __FILE__, __LINE__));
    }
    if (pu32Counters == nullptr) {
        LOG_ERR("memerr");
        return IVRA_ERR_FAULT_MEMORY;
    }
    memset(pu32Counters, 0, u32Count * 4);
    pstFree->u32Num = u32Count;
    pstFree->pu32Counters = pu32Counters;
    return 0;
}

u16 IVRA_ErrStatInc(u32 u32Key, u32 u32Index)
{
    for (ErrStatSlot &slot : g_astErrStat) {
        if (slot.u32Key == 0) {
            break;
        }
        if (slot.u32Key == u32Key) {
            // A slot without counters, or an index past the registered number, is refused: with 8
            // counters the indexes 0 to 7 are valid.
            if (slot.pu32Counters == nullptr || u32Index >= slot.u32Num) {
                return 1;
            }
            ++slot.pu32Counters[u32Index];
            return 0;
        }
    }
    return 1;
}

// Writes one line per registered key. Key 6 with the counters 3 and 0 becomes "ModleId=6 Num=2 3 0
// ", with a space after each number, then a newline.
u16 IVRA_ErrStatSave(void)
{
    /* rewritten whole: the file holds exactly the current table */
    FILE *pFile = BRD_FOpen(FAULT_ERR_STAT_FILE, "wb");
    if (pFile == nullptr) {
        return IVRA_ERR_FAULT_FILE;
    }
    for (const ErrStatSlot &slot : g_astErrStat) {
        if (slot.u32Key == 0) {
            break;
        }
        char szLine[64];
        int iLen = snprintf(szLine, sizeof(szLine), "ModleId=%d Num=%d ", static_cast<int>(slot.u32Key),
                            static_cast<int>(slot.u32Num));
        bool bOk = fwrite(szLine, 1, static_cast<size_t>(iLen), pFile) == static_cast<size_t>(iLen);
        for (u32 i = 0; bOk && slot.pu32Counters != nullptr && i < slot.u32Num; ++i) {
            iLen = snprintf(szLine, sizeof(szLine), "%d ", static_cast<int>(slot.pu32Counters[i]));
            bOk = fwrite(szLine, 1, static_cast<size_t>(iLen), pFile) == static_cast<size_t>(iLen);
        }
        if (!bOk || fputc('\n', pFile) == EOF) {
            fclose(pFile);
            return IVRA_ERR_FAULT_WRITE;
        }
    }
    // Buffered data may reach the file only at the close, so a full disk can show up first here.
    return (fclose(pFile) == 0) ? 0 : IVRA_ERR_FAULT_WRITE;
}

/* ---- dead loops ---- */

void IVRA_DeadLoopCheckEnable(void) { g_u16DeadLoopEnable = 1; }

// Does nothing until IVRA_DeadLoopCheckEnable has been called; the same holds for
// IVRA_DeadLoopCheckEnd.
void IVRA_DeadLoopCheckBegin(void)
{
    if (g_u16DeadLoopEnable != 0) {
        QTA_DeadLoopCheckBegin();
    }
}

void IVRA_DeadLoopCheckEnd(void)
{
    if (g_u16DeadLoopEnable != 0) {
        QTA_DeadLoopCheckEnd();
    }
}

// Registered by Init. An id without a task name is ignored and causes no reboot.
u32 IVRA_DeadLoopHandler(u32 u32TaskId, u32 u32LoopMs)
{
    const char *pszName = QTA_TaskNameGet(u32TaskId);
    if (pszName == nullptr) {
        return 0;
    }
    LOG_ERR("System Will be Rebooted by Task DeadLoop");
    LOG_ERR("Task %s,ID %d,Deadloop %dms", pszName, static_cast<int>(u32TaskId), static_cast<int>(u32LoopMs));
    // Comes after both log lines, which gives them two seconds to be written before the reboot.
    QTA_TaskDelay(kDeadLoopRebootDelayMs);
    IVRA_System("reboot");
    return 0;
}
