/*
 * Performance manager (module 3): statistics of measured values per period.
 *
 * Equipment models report a value (a performance id of one equipment) with
 * the set of periods whose statistics they want; the manager keeps one
 * running aggregate per value and period (maximum, minimum, sum or latest
 * value), and when a period ends on the local calendar it appends the
 * aggregate to that period's ring file under /mnt/log, tells the subscribed
 * modules and starts the period afresh. A backup file keeps the running
 * aggregates across a restart.
 *
 * It has no task of its own: "EQMTASK" calls it through event bit 0x4
 * (messages of module 3) and 0x20 (its 5 s tick). The equipment models call
 * the operations below directly, on that task.
 */
#ifndef IVRA_PERF_MGR_H
#define IVRA_PERF_MGR_H

#include "msg_manager.h"
#include "qta.h"

#define IVRA_PERF_PARAM_COUNT 32u       /* entries of the capacity table handed to Init */
#define IVRA_PERF_PERIOD_COUNT 32u

/* Period codes; code n is also bit n of a period mask. */
#define IVRA_PERF_PERIOD_1_MINUTE   0u
#define IVRA_PERF_PERIOD_5_MINUTE   1u
#define IVRA_PERF_PERIOD_15_MINUTE  3u
#define IVRA_PERF_PERIOD_30_MINUTE  4u
#define IVRA_PERF_PERIOD_HOUR       6u
#define IVRA_PERF_PERIOD_DAY        7u
#define IVRA_PERF_PERIOD_WEEK       11u
#define IVRA_PERF_PERIOD_MONTH      15u
#define IVRA_PERF_PERIOD_UNCERTAIN  29u   /* written at once, no aggregate */
#define IVRA_PERF_PERIOD_YEAR       30u
#define IVRA_PERF_PERIOD_NONE       31u   /* kept in the table and the backup only */

/* Statistic kinds. */
#define IVRA_PERF_KIND_MAX     1u
#define IVRA_PERF_KIND_MIN     2u
#define IVRA_PERF_KIND_SUM     3u
#define IVRA_PERF_KIND_LATEST  4u

/* Data types of the values (4 raw bytes each). */
#define IVRA_PERF_TYPE_S32    1u
#define IVRA_PERF_TYPE_U32    2u
#define IVRA_PERF_TYPE_FLOAT  3u

/* The value table never holds more entries than this. */
#define IVRA_PERF_MAX_ENTRIES 4095u

/* ---- result codes ---- */
#define IVRA_PERF_ERR_OPEN           0x2401u  /* a ring file or the backup does not open */
#define IVRA_PERF_ERR_CREATE         0x2402u  /* a ring file cannot be created */
#define IVRA_PERF_ERR_READ_HEAD      0x2403u  /* a head or backup record read short */
#define IVRA_PERF_ERR_WRITE          0x2404u  /* a short write (file fault reported) */
#define IVRA_PERF_ERR_NO_FILE        0x2406u  /* period code 31 or above, or one without a ring file */
#define IVRA_PERF_ERR_UNKNOWN        0x2407u  /* unknown message type, data type or kind */
#define IVRA_PERF_ERR_ARG            0x2408u  /* missing argument, no MCL host, empty ring file */
#define IVRA_PERF_ERR_NO_MEMORY      0x2409u  /* no memory or no message */
#define IVRA_PERF_ERR_BAD_REQUEST    0x240Au  /* period not allowed, capacity 0, bad position, empty request */
#define IVRA_PERF_ERR_NO_ENTRY       0x240Cu  /* no such entry */
#define IVRA_PERF_ERR_TIMER          0x240Eu  /* the timer does not start */
#define IVRA_PERF_ERR_NOT_INIT       0x2410u  /* not initialised */
#define IVRA_PERF_ERR_DELETE         0x2411u  /* a ring file cannot be deleted */
#define IVRA_PERF_ERR_EXISTS         0x2412u  /* the entry exists already */
#define IVRA_PERF_ERR_BEYOND         0x2413u  /* a record position beyond the matching records */
#define IVRA_PERF_ERR_TIME           0x2414u  /* the local time cannot be read at Init */
#define IVRA_PERF_ERR_NO_SLOT        0x2415u  /* no free slot although used < capacity */
#define IVRA_PERF_ERR_TABLE_FULL     0x2416u  /* the value table cannot grow */
#define IVRA_PERF_ERR_RTC            0x2417u  /* the clock cannot be set from the backup */
#define IVRA_PERF_ERR_RETIRED        0x2418u  /* a restored value was retired */
/* Codes of the alarm manager's range that some paths give. */
#define IVRA_PERF_ERR_READ_RECORD    0x2003u  /* a ring-file record read short */
#define IVRA_PERF_ERR_REPORT         0x2006u  /* a report was not sent */
#define IVRA_PERF_ERR_POSITION_ZERO  0x2007u  /* a record request with position 0 */
#define IVRA_PERF_ERR_NODE_MEMORY    0x2008u  /* no memory for a report node or a short answer */

/* ---- files ---- */
#define IVRA_PERF_BACKUP_PATH "/mnt/log/perfmg_backup.ivra"

/* One aggregate of the value table (16 bytes). */
typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u8 u8Period;
    u8 u8Kind;        /* statistic kind of the last report (0 until the first) */
    u8 u8Flags;       /* bits 0-4 data type, 5 mark, 6 in use, 7 retire */
    u8 u8Pad;
    u32 u32PeriodStart;
    u32 u32Value;     /* the aggregate's 4 raw bytes, or the invalid marker */
} PerfValueEntry;
static_assert(sizeof(PerfValueEntry) == 16, "a value entry is 16 bytes");

#define IVRA_PERF_FLAG_TYPE    0x1Fu
#define IVRA_PERF_FLAG_MARK    0x20u
#define IVRA_PERF_FLAG_IN_USE  0x40u
#define IVRA_PERF_FLAG_RETIRE  0x80u

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u8 u8Period;
    u8 u8DataType;    /* used where an entry is created */
} PerfValueKey;

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u32 u32PeriodMask;
} PerfReport;

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u32 u32PeriodStart;
    u8 u8Period;
} PerfStoreRequest;

class CIvraPerformanceMgrBase {
public:
    virtual ~CIvraPerformanceMgrBase() = default;
    virtual u16 Init(const u32 *pu32Capacities, u8 u8SkipClockRestore) = 0;
    virtual u16 ReportValue(const PerfReport *pstReport, u8 u8Kind, const void *pValue, u8 u8DataType) = 0;
    virtual u16 GetValue(const PerfValueKey *pstKey, void *pValue, u32 *pu32PeriodStart) = 0;
    virtual u16 ChangePeriods(const PerfValueKey *pstKeys, const u8 *pu8NewPeriods, u16 u16Count) = 0;
    virtual u16 SetCollected(const PerfValueKey *pstKeys, const u8 *pu8On, u16 u16Count) = 0;
    virtual u16 SetBackupPeriod(u8 u8Period) = 0;
    virtual u16 StoreRecord(const PerfStoreRequest *pstRequest, const void *pValue) = 0;
    virtual u16 ReplaceEquipId(u16 u16OldId, u16 u16NewId) = 0;
    virtual u16 ResetValues(const PerfValueKey *pstKeys, u16 u16Count) = 0;
    virtual u16 SetActive(const PerfValueKey *pstKeys, const u8 *pu8Active, u16 u16Count) = 0;
    virtual u16 RemoveEquip(u16 u16EquipId) = 0;
};

struct PerfReportNode;

class CPerformanceMgr : public CIvraPerformanceMgrBase {
public:
    static CPerformanceMgr *GetInstance();
    CPerformanceMgr();
    ~CPerformanceMgr() override;

    u16 Init(const u32 *pu32Capacities, u8 u8SkipClockRestore) override;
    u16 ReportValue(const PerfReport *pstReport, u8 u8Kind, const void *pValue, u8 u8DataType) override;
    u16 GetValue(const PerfValueKey *pstKey, void *pValue, u32 *pu32PeriodStart) override;
    u16 ChangePeriods(const PerfValueKey *pstKeys, const u8 *pu8NewPeriods, u16 u16Count) override;
    u16 SetCollected(const PerfValueKey *pstKeys, const u8 *pu8On, u16 u16Count) override;
    u16 SetBackupPeriod(u8 u8Period) override;
    u16 StoreRecord(const PerfStoreRequest *pstRequest, const void *pValue) override;
    u16 ReplaceEquipId(u16 u16OldId, u16 u16NewId) override;
    u16 ResetValues(const PerfValueKey *pstKeys, u16 u16Count) override;
    u16 SetActive(const PerfValueKey *pstKeys, const u8 *pu8Active, u16 u16Count) override;
    u16 RemoveEquip(u16 u16EquipId) override;

    /* Event handlers of "EQMTASK": messages of module 3 (0x4) and the 5 s tick (0x20). */
    u16 OnMessages();
    u16 OnTick();
    /* Handles one request of module 3 (the drain calls it per message). */
    u16 HandleMessage(const MsgHead *pstMsg);

    /* Read-only views for tests and the system helpers. */
    u32 UsedEntries() const { return m_u32Used; }
    u32 Capacity() const { return m_u32Capacity; }
    const PerfValueEntry *FindEntry(u16 u16EquipId, u16 u16PerfId, u8 u8Period) const;
    u32 RecordCapacity(u8 u8Period) const { return (u8Period < 31) ? m_au32RecordCap[u8Period] : 0; }
    /* Saves the backup now with the given local time. */
    u16 SaveBackup(const SysTime &stNow);
    /* Stops the tick timer (tests). */
    void StopTimer();

private:
    PerfValueEntry *Find(u16 u16EquipId, u16 u16PerfId, u8 u8Period);
    u16 AddEntry(const PerfValueEntry &stEntry);
    void RemoveEntry(PerfValueEntry *pstEntry);
    void DropTable();
    u16 CreateEmpty(const PerfValueKey &stKey, u8 u8Period, u32 u32Now);
    u16 CloseEntry(PerfValueEntry *pstEntry);
    u16 ClosePeriod(u8 u8Period, u32 u32NewStart);
    u16 Restore(u8 u8SkipClockRestore);
    u16 SendReport(const PerfReportNode *pstNodes, u32 u32Count, u32 u32Time);
    u16 SendChangeList(u16 u16Type, const PerfValueKey *pstKeys, const u8 *pu8Bytes, const u8 *pu8Accepted,
                       u16 u16Count, u16 u16Accepted);
    u16 Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len);
    u16 HandleGet(const MsgHead *pstMsg);
    u16 HandleQueryRange(const MsgHead *pstMsg);
    u16 HandleRecords(const MsgHead *pstMsg, bool bOldestFirst);
    u16 HandleSubscribe(const MsgHead *pstMsg);
    u16 HandleReset(const MsgHead *pstMsg);
    u16 HandleDeleteFiles(const MsgHead *pstMsg);
    u16 HandleHistory(const MsgHead *pstMsg);
    u32 BoundOf(u16 u16EquipId, u16 u16PerfId, u8 u8Period) const;

    u16 m_au16Subscribers[10];
    PerfValueEntry *m_pstTable;
    u32 m_u32Capacity;
    u32 m_u32Used;
    u32 m_au32RecordCap[31];
    u32 m_u32TimerId;
    SysTime m_stLastTick;
    u8 m_u8Initialised;
    u8 m_u8BackupPeriod;
    u16 m_u16Sequence;
    u8 m_au8PeriodUsed[IVRA_PERF_PERIOD_COUNT];
    u32 m_u32TaskId;
};

CIvraPerformanceMgrBase *IvraGetPerformanceMgrInstance(void);

#endif
