/*
 * Performance ring files: head, records, append with wrap-around, the start
 * check and the record readers.
 */
#include "perf_ring_file.h"

#include <cstring>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"

namespace {

struct RingFile {
    u8 u8Period;
    const char *pszPath;
};

// The one place that ties a period code to its file. A code without a row has no ring. The codes
// also index the capacity table, so they must stay below 31.
const RingFile kRingFiles[] = {
    {IVRA_PERF_PERIOD_1_MINUTE,  "/mnt/log/perfmg_1_minute.ivra"},
    {IVRA_PERF_PERIOD_5_MINUTE,  "/mnt/log/perfmg_minute.ivra"},
    {IVRA_PERF_PERIOD_15_MINUTE, "/mnt/log/perfmg_15_minute.ivra"},
    {IVRA_PERF_PERIOD_30_MINUTE, "/mnt/log/perfmg_30_minute.ivra"},
    {IVRA_PERF_PERIOD_HOUR,      "/mnt/log/perfmg_hour.ivra"},
    {IVRA_PERF_PERIOD_DAY,       "/mnt/log/perfmg_day.ivra"},
    {IVRA_PERF_PERIOD_WEEK,      "/mnt/log/perfmg_week.ivra"},
    {IVRA_PERF_PERIOD_MONTH,     "/mnt/log/perfmg_month.ivra"},
    {IVRA_PERF_PERIOD_UNCERTAIN, "/mnt/log/perfmg_uncertain.ivra"},
    {IVRA_PERF_PERIOD_YEAR,      "/mnt/log/perfmg_year.ivra"},
};

// The depth counts records of the same value, not all records in the ring. The 2016 of code 1
// cover 2016 * 5 minutes = 7 days.
struct LookBack {
    u8 u8Period;
    u32 u32Depth;
};

/* How many records of one value a store-or-correct looks back over. */
const LookBack kLookBack[] = {
    {0, 60}, {1, 2016}, {3, 96}, {4, 60}, {6, 168}, {7, 7}, {11, 5}, {15, 12}, {30, 10},
};

// Start value for the falling limit on period starts. It lets any lower start pass until a first
// record has set a real limit.
constexpr u32 kNoCeiling = 0xFFFFFFFFu;
constexpr u32 kNewest = 0xFFFFFFFFu;

// Keeps the low 24 bits, so counts and indexes in a head can go up to 16777215.
void PutU24(u32 u32Value, u8 *pu8Out)
{
    pu8Out[0] = static_cast<u8>(u32Value);
    pu8Out[1] = static_cast<u8>(u32Value >> 8);
    pu8Out[2] = static_cast<u8>(u32Value >> 16);
}

u32 GetU24(const u8 *pu8In) { return pu8In[0] | (static_cast<u32>(pu8In[1]) << 8) | (static_cast<u32>(pu8In[2]) << 16); }

// The flush makes a full or faulty disk show up here and not in a later close, whose result
// callers may therefore ignore. Between a write and a following read on the same stream, C also
// requires a flush or a seek.
u16 WriteAt(FILE *pFile, long lOffset, const u8 *pu8Data, u32 u32Len)
{
    if (fseek(pFile, lOffset, SEEK_SET) != 0 || fwrite(pu8Data, 1, u32Len, pFile) != u32Len || fflush(pFile) != 0) {
        (void)IVRA_ReportFileFault();
        return IVRA_PERF_ERR_WRITE;
    }
    return 0;
}

u16 WriteHead(FILE *pFile, const PerfFileHead &stHead)
{
    // Byte 0 is the version, bytes 1 to 3 the count and 4 to 6 the next index; the rest of the
    // head is zero.
    u8 au8Head[PERF_HEAD_LEN] = {PERF_HEAD_VERSION};
    PutU24(stHead.u32Count, au8Head + 1);
    PutU24(stHead.u32Next, au8Head + 4);
    return WriteAt(pFile, 0, au8Head, PERF_HEAD_LEN);
}

// The index is not checked here, so it has to come from a consistent head.
u16 WriteRecordAt(FILE *pFile, u32 u32Index, const PerfRecord &stRecord)
{
    u8 au8Record[PERF_RECORD_LEN];
    PerfPackRecord(stRecord, au8Record);
    return WriteAt(pFile, static_cast<long>(PERF_HEAD_LEN + PERF_RECORD_LEN * u32Index), au8Record, PERF_RECORD_LEN);
}

/* A head that the walks can rely on: next inside the ring, and next equal to
 * the count while the ring is not full. */
bool HeadConsistent(const PerfFileHead &stHead, u32 u32Cap)
{
    // Also catches a ring that was filled under a larger capacity than the present one.
    if (stHead.u32Count > u32Cap) {
        return false;
    }
    if (u32Cap == 0) {
        return stHead.u32Count == 0 && stHead.u32Next == 0;
    }
    // With a capacity of 100 and 40 records, next must be 40. With 100 records it may be 0 to 99
    // and is then the index of the oldest one.
    return stHead.u32Next < u32Cap && (stHead.u32Count == u32Cap || stHead.u32Next == stHead.u32Count);
}

// On success the caller owns the open file and must close it. On failure the file is closed here
// and the pointer does not refer to an open one. The capacity is indexed only after PerfRingOpen
// has refused codes from 31 up.
u16 OpenChecked(const u32 *pu32Caps, u8 u8Period, FILE **ppFile, PerfFileHead *pstHead)
{
    u16 u16Ret = PerfRingOpen(pu32Caps, u8Period, ppFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = PerfRingReadHead(*ppFile, pstHead);
    if (u16Ret == 0 && !HeadConsistent(*pstHead, pu32Caps[u8Period])) {
        u16Ret = IVRA_PERF_ERR_READ_HEAD;
    }
    if (u16Ret != 0) {
        fclose(*ppFile);
        *ppFile = nullptr;
    }
    return u16Ret;
}

// The wrap is reached only in a full ring: in a partly filled one the walks begin at next = count
// and take at most count steps, which ends them at index 0.
u32 StepBack(u32 u32Index, u32 u32Cap) { return (u32Index == 0) ? u32Cap - 1 : u32Index - 1; }

// Writes 4 + 2 + 4 = 10 bytes and returns the place for the next item.
u8 *PutItem(u8 *pu8Out, const PerfRecord &stRecord)
{
    IVRA_PutU32LE(stRecord.u32PeriodStart, &pu8Out);
    IVRA_PutU16LE(4, &pu8Out);
    IVRA_PutU32LE(stRecord.u32Value, &pu8Out);
    return pu8Out;
}

bool OfValue(const PerfRecord &stRecord, const PerfRecordQuery &stQuery)
{
    return stRecord.u16EquipId == stQuery.u16EquipId && stRecord.u16PerfId == stQuery.u16PerfId;
}

// Both ends belong to the range; a From above To matches nothing.
bool InRange(u32 u32Start, const PerfRecordQuery &stQuery)
{
    return stQuery.u32From <= u32Start && u32Start <= stQuery.u32To;
}

/* Checks the position of a newest-first request and gives the first index,
 * the ceiling and whether the walk counts records (newest) or runs to a stop. */
u16 StartPosition(FILE *pFile, const PerfFileHead &stHead, u32 u32Cap, const PerfRecordQuery &stQuery, u32 *pu32Pos,
                  u32 *pu32Ceiling, bool *pbNewest)
{
    *pbNewest = stQuery.u32Position == kNewest;
    // The position is the index of the record read last, and the walk goes on with the one before
    // it. The newest mode starts at next, one step past the newest record.
    u32 u32Pos = *pbNewest ? stHead.u32Next : stQuery.u32Position;
    if (stQuery.u16MaxCount == 0) {
        return IVRA_PERF_ERR_BAD_REQUEST;
    }
    const bool bFull = stHead.u32Count == u32Cap;
    // In a full ring each index from 0 to count - 1 has a record before it. In a partly filled one
    // nothing precedes index 0, so the range is 1 to count, where count means starting at the
    // newest.
    if (bFull ? (u32Pos >= stHead.u32Count) : (u32Pos < 1 || u32Pos > stHead.u32Count)) {
        return IVRA_PERF_ERR_BAD_REQUEST;
    }
    *pu32Ceiling = kNoCeiling;
    // Takes up the falling limit again from the record where the previous answer stopped. At
    // position = count there is no record yet to read.
    if (!*pbNewest && u32Pos < stHead.u32Count) {
        PerfRecord stAt;
        u16 u16Ret = PerfRingReadRecord(pFile, u32Pos, &stAt);
        if (u16Ret != 0) {
            return u16Ret;
        }
        *pu32Ceiling = stAt.u32PeriodStart;
    }
    *pu32Pos = u32Pos;
    return 0;
}

/* The newest-first walk shared by the one-value and all-values readers. */
u16 WalkRecent(const u32 *pu32Caps, const PerfRecordQuery &stQuery, bool bAllValues, u8 *pu8Out,
               PerfQueryResult *pstResult)
{
    *pstResult = PerfQueryResult{0, 0, 0};
    FILE *pFile = nullptr;
    PerfFileHead stHead;
    u16 u16Ret = OpenChecked(pu32Caps, stQuery.u8Period, &pFile, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u32 u32Cap = pu32Caps[stQuery.u8Period];
    if (stHead.u32Count == 0) {
        fclose(pFile);
        return IVRA_PERF_ERR_ARG;
    }
    u32 u32Index = 0;
    u32 u32Ceiling = 0;
    bool bNewest = false;
    u16Ret = StartPosition(pFile, stHead, u32Cap, stQuery, &u32Index, &u32Ceiling, &bNewest);
    if (u16Ret != 0) {
        fclose(pFile);
        return u16Ret;
    }
    // The index of the oldest record, where a walk from an explicit position ends. In a ring of
    // 100 that is full with next at 40, the walk reads 39 down to 0, then 99 down to 40. While the
    // ring is not full the oldest is at 0.
    const u32 u32Stop = (stHead.u32Next != stHead.u32Count) ? stHead.u32Next : 0;
    u32 u32Read = 0;
    u32 u32LastRead = 0;
    bool bEnded = false;
    /* an explicit position walks at least one record, so a full ring read from
     * its next index goes all the way round */
    auto remain = [&]() { return bNewest ? (u32Read < stHead.u32Count) : (u32Read == 0 || u32Index != u32Stop); };
    while (pstResult->u16Count < stQuery.u16MaxCount && remain()) {
        u32Index = StepBack(u32Index, u32Cap);
        PerfRecord stRecord;
        u16Ret = PerfRingReadRecord(pFile, u32Index, &stRecord);
        if (u16Ret != 0) {
            fclose(pFile);
            *pstResult = PerfQueryResult{0, 0, 0};
            return u16Ret;
        }
        ++u32Read;
        u32LastRead = u32Index;
        if (bAllValues) {
            // An equal start is accepted here, since different values closed at the same time
            // share it. The limit moves only with records that are given out.
            if (InRange(stRecord.u32PeriodStart, stQuery) && stRecord.u32PeriodStart <= u32Ceiling) {
                IVRA_PutU16LE(stRecord.u16EquipId, &pu8Out);
                IVRA_PutU16LE(stRecord.u16PerfId, &pu8Out);
                pu8Out = PutItem(pu8Out, stRecord);
                ++pstResult->u16Count;
                u32Ceiling = stRecord.u32PeriodStart;
            }
            continue;
        }
        // Only a start below the last one seen counts, so after the clock was set back the later
        // record wins. With starts stored as 100, 200, 300, 200, the walk takes the last 200,
        // skips 300 and the older 200, and takes 100.
        if (!OfValue(stRecord, stQuery) || stRecord.u32PeriodStart >= u32Ceiling) {
            continue;
        }
        if (InRange(stRecord.u32PeriodStart, stQuery)) {
            pu8Out = PutItem(pu8Out, stRecord);
            ++pstResult->u16Count;
        }
        // Lowered for records outside the range too. Once a start is below From, the remaining
        // acceptable ones are lower still, so the walk can end without announcing more.
        u32Ceiling = stRecord.u32PeriodStart;
        if (stRecord.u32PeriodStart < stQuery.u32From) {
            bEnded = true;
            break;
        }
    }
    fclose(pFile);
    // More means that unread records remain, not that one of them matches. The index handed back
    // is the last one read, as StartPosition expects it.
    if (!bEnded && remain()) {
        pstResult->u8More = 1;
        pstResult->u32NextPosition = u32LastRead;
    }
    return 0;
}

// A stretch of the ring in which the value's starts rise without a break. The start is the index
// of its oldest record, and the count covers only this value's records, which others may lie
// between.
struct Run {
    u32 u32Start;
    u32 u32Count;
};

}  // namespace

const char *PerfRingPath(u8 u8Period)
{
    for (const RingFile &file : kRingFiles) {
        if (file.u8Period == u8Period) {
            return file.pszPath;
        }
    }
    return nullptr;
}

// Writes 16 bytes: the ids, period and mark take 6, two zero bytes follow, then the start and the
// value. PerfUnpackRecord skips those two bytes and must follow any change made here.
void PerfPackRecord(const PerfRecord &stRecord, u8 *pu8Out)
{
    IVRA_PutU16LE(stRecord.u16EquipId, &pu8Out);
    IVRA_PutU16LE(stRecord.u16PerfId, &pu8Out);
    *pu8Out++ = stRecord.u8Period;
    *pu8Out++ = stRecord.u8Mark;
    IVRA_PutU16LE(0, &pu8Out);
    IVRA_PutU32LE(stRecord.u32PeriodStart, &pu8Out);
    IVRA_PutU32LE(stRecord.u32Value, &pu8Out);
}

void PerfUnpackRecord(const u8 *pu8In, PerfRecord *pstRecord)
{
    IVRA_GetU16LE(&pu8In, &pstRecord->u16EquipId);
    IVRA_GetU16LE(&pu8In, &pstRecord->u16PerfId);
    pstRecord->u8Period = *pu8In++;
    pstRecord->u8Mark = *pu8In++;
    pu8In += 2;
    IVRA_GetU32LE(&pu8In, &pstRecord->u32PeriodStart);
    IVRA_GetU32LE(&pu8In, &pstRecord->u32Value);
}

u16 PerfRingOpen(const u32 *pu32Caps, u8 u8Period, FILE **ppFile)
{
    const char *pszPath = PerfRingPath(u8Period);
    // Tested before the capacity table is indexed, which has entries for codes 0 to 30. Each
    // failure has its own code, and PerfRingOpenOrCreate creates a file only on
    // IVRA_PERF_ERR_OPEN.
    if (u8Period >= 31 || pszPath == nullptr) {
        return IVRA_PERF_ERR_NO_FILE;
    }
    if (pu32Caps[u8Period] == 0) {
        return IVRA_PERF_ERR_BAD_REQUEST;
    }
    *ppFile = BRD_FOpen(pszPath, "r+b");
    return (*ppFile != nullptr) ? 0 : IVRA_PERF_ERR_OPEN;
}

u16 PerfRingOpenOrCreate(const u32 *pu32Caps, u8 u8Period, FILE **ppFile)
{
    u16 u16Ret = PerfRingOpen(pu32Caps, u8Period, ppFile);
    if (u16Ret != IVRA_PERF_ERR_OPEN) {
        return u16Ret;
    }
    // The mode r+b does not create a file. The new one gets its head and is then closed and opened
    // again, because a stream in append mode would put each later write at the end instead of at
    // its seek position.
    FILE *pNew = BRD_FOpen(PerfRingPath(u8Period), "ab");
    if (pNew == nullptr) {
        u16Ret = IVRA_PERF_ERR_CREATE;
    } else {
        u16Ret = WriteHead(pNew, PerfFileHead{0, 0});
        if (fclose(pNew) != 0 && u16Ret == 0) {
            (void)IVRA_ReportFileFault();
            u16Ret = IVRA_PERF_ERR_WRITE;
        }
        if (u16Ret == 0) {
            u16Ret = PerfRingOpen(pu32Caps, u8Period, ppFile);
        }
    }
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_PERFORMANCE, IVRA_LOG_ERR, "! %#x", u16Ret);
    }
    return u16Ret;
}

// Reads the head without judging it: the version byte is looked at only by the start check, and
// callers test the numbers with HeadConsistent.
u16 PerfRingReadHead(FILE *pFile, PerfFileHead *pstHead)
{
    u8 au8Head[PERF_HEAD_LEN];
    if (fseek(pFile, 0, SEEK_SET) != 0 || fread(au8Head, 1, PERF_HEAD_LEN, pFile) != PERF_HEAD_LEN) {
        return IVRA_PERF_ERR_READ_HEAD;
    }
    pstHead->u32Count = GetU24(au8Head + 1);
    pstHead->u32Next = GetU24(au8Head + 4);
    return 0;
}

u16 PerfRingReadRecord(FILE *pFile, u32 u32Index, PerfRecord *pstRecord)
{
    u8 au8Record[PERF_RECORD_LEN];
    const long lOffset = static_cast<long>(PERF_HEAD_LEN + PERF_RECORD_LEN * u32Index);
    if (fseek(pFile, lOffset, SEEK_SET) != 0 || fread(au8Record, 1, PERF_RECORD_LEN, pFile) != PERF_RECORD_LEN) {
        return IVRA_PERF_ERR_READ_RECORD;
    }
    PerfUnpackRecord(au8Record, pstRecord);
    return 0;
}

u16 PerfRingAppend(const u32 *pu32Caps, FILE *pFile, const PerfRecord &stRecord)
{
    // With a capacity of 0 the ring is switched off: the record is dropped and the call still
    // succeeds.
    const u32 u32Cap = (stRecord.u8Period < 31) ? pu32Caps[stRecord.u8Period] : 0;
    if (u32Cap == 0) {
        return 0;
    }
    PerfFileHead stHead;
    u16 u16Ret = PerfRingReadHead(pFile, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (!HeadConsistent(stHead, u32Cap)) {
        return IVRA_PERF_ERR_READ_HEAD;   /* never write outside the ring */
    }
    // The record goes first and the head last. If the head is not written, it still names the same
    // slot and the next append writes there again.
    u16Ret = WriteRecordAt(pFile, stHead.u32Next, stRecord);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // A full ring keeps its count and only moves next, so the oldest record is the one
    // overwritten. With a capacity of 100, next goes from 99 to 0.
    if (stHead.u32Count != u32Cap) {
        ++stHead.u32Count;
    }
    stHead.u32Next = (stHead.u32Next + 1 == u32Cap) ? 0 : stHead.u32Next + 1;
    return WriteHead(pFile, stHead);
}

u16 PerfRingAppendTo(const u32 *pu32Caps, const PerfRecord &stRecord)
{
    FILE *pFile = nullptr;
    u16 u16Ret = PerfRingOpenOrCreate(pu32Caps, stRecord.u8Period, &pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = PerfRingAppend(pu32Caps, pFile, stRecord);
    fclose(pFile);
    return u16Ret;
}

// Walks back from the newest record until the value turns up. A value without a record is no
// error: the call returns 0 and pbFound stays false. The output record is used as the read buffer,
// so it then holds some other value's record.
u16 PerfRingNewestOf(const u32 *pu32Caps, u8 u8Period, u16 u16EquipId, u16 u16PerfId, PerfRecord *pstRecord,
                     bool *pbFound)
{
    *pbFound = false;
    FILE *pFile = nullptr;
    PerfFileHead stHead;
    u16 u16Ret = OpenChecked(pu32Caps, u8Period, &pFile, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Index = stHead.u32Next;
    for (u32 i = 0; i < stHead.u32Count && u16Ret == 0; ++i) {
        u32Index = StepBack(u32Index, pu32Caps[u8Period]);
        u16Ret = PerfRingReadRecord(pFile, u32Index, pstRecord);
        if (u16Ret == 0 && pstRecord->u16EquipId == u16EquipId && pstRecord->u16PerfId == u16PerfId) {
            *pbFound = true;
            break;
        }
    }
    fclose(pFile);
    return u16Ret;
}

// Brings each existing ring to the present head layout and deletes those whose head cannot be
// relied on; a deleted ring is created afresh by the next record stored. One failure does not keep
// the other files from being checked.
u16 PerfRingStartCheck(const u32 *pu32Caps)
{
    u16 u16Result = 0;
    for (const RingFile &file : kRingFiles) {
        FILE *pFile = BRD_FOpen(file.pszPath, "r+b");
        if (pFile == nullptr) {
            continue;
        }
        u8 au8Head[PERF_HEAD_LEN];
        const bool bRead = fread(au8Head, 1, PERF_HEAD_LEN, pFile) == PERF_HEAD_LEN;
        u16 u16Ret = bRead ? 0 : IVRA_PERF_ERR_READ_HEAD;
        if (bRead && au8Head[0] != PERF_HEAD_VERSION) {
            /* the older head: u16 count at 4, u16 next at 6 */
            const u32 u32Count = au8Head[4] | (static_cast<u32>(au8Head[5]) << 8);
            const u32 u32Next = au8Head[6] | (static_cast<u32>(au8Head[7]) << 8);
            // Only the head is rewritten, so the records keep their offsets. The head is then read
            // back, and the converted numbers go through the same check as any others.
            u16Ret = WriteHead(pFile, PerfFileHead{u32Count, u32Next});
        }
        PerfFileHead stHead{0, 0};
        if (u16Ret == 0) {
            u16Ret = PerfRingReadHead(pFile, &stHead);
        }
        fclose(pFile);
        // The check uses the present capacity, so a ring with 5000 records is removed when only
        // 4000 are allowed now, and a ring with any records when the capacity is 0.
        const bool bDamaged = u16Ret != 0 || !HeadConsistent(stHead, pu32Caps[file.u8Period]);
        if (!bDamaged) {
            continue;
        }
        IVRA_LOG(IVRA_MODULE_PERFORMANCE, IVRA_LOG_ERR, "%#x", (u16Ret != 0) ? u16Ret : stHead.u32Count);
        if (BRD_Unlink(file.pszPath) != 0) {
            u16Result = IVRA_PERF_ERR_DELETE;
        }
    }
    return u16Result;
}

// Corrects the value if the same period of the same value is already within the look-back depth,
// and appends otherwise. This way closing a period twice does not leave two records for it.
u16 PerfRingStore(const u32 *pu32Caps, const PerfRecord &stRecord)
{
    FILE *pFile = nullptr;
    u16 u16Ret = PerfRingOpenOrCreate(pu32Caps, stRecord.u8Period, &pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Depth = 0;
    for (const LookBack &row : kLookBack) {
        if (row.u8Period == stRecord.u8Period) {
            u32Depth = row.u32Depth;
        }
    }
    PerfFileHead stHead;
    // A period without a row in kLookBack cannot be stored this way; the error skips both the
    // search and the append, and the file is still closed below.
    u16Ret = (u32Depth == 0) ? IVRA_PERF_ERR_NO_FILE : PerfRingReadHead(pFile, &stHead);
    if (u16Ret == 0 && !HeadConsistent(stHead, pu32Caps[stRecord.u8Period])) {
        u16Ret = IVRA_PERF_ERR_READ_HEAD;
    }
    bool bCorrected = false;
    if (u16Ret == 0) {
        u32 u32Index = stHead.u32Next;
        u32 u32Seen = 0;
        for (u32 i = 0; i < stHead.u32Count && u32Seen < u32Depth; ++i) {
            u32Index = StepBack(u32Index, pu32Caps[stRecord.u8Period]);
            PerfRecord stOld;
            u16Ret = PerfRingReadRecord(pFile, u32Index, &stOld);
            if (u16Ret != 0) {
                break;
            }
            if (stOld.u16EquipId != stRecord.u16EquipId || stOld.u16PerfId != stRecord.u16PerfId ||
                stOld.u8Period != stRecord.u8Period) {
                continue;
            }
            if (stOld.u32PeriodStart == stRecord.u32PeriodStart) {
                // Only the value changes; the mark and the other fields stay as first stored.
                stOld.u32Value = stRecord.u32Value;
                u16Ret = WriteRecordAt(pFile, u32Index, stOld);
                bCorrected = true;
                break;
            }
            // Counts this value's records alone, so the depth does not shrink when many values
            // share the ring. For code 7 the search gives up after seven other days of the same
            // value.
            ++u32Seen;
        }
    }
    if (u16Ret == 0 && !bCorrected) {
        u16Ret = PerfRingAppend(pu32Caps, pFile, stRecord);
    }
    fclose(pFile);
    return u16Ret;
}

// Goes through the slots by index, not by age, which reaches each record since the used slots are
// 0 to count - 1 in either state of the ring. Rings that are absent, switched off or inconsistent
// are passed over. After an error the records already changed stay changed, and a repeated call
// picks up the rest.
u16 PerfRingReplaceEquipId(const u32 *pu32Caps, u16 u16OldId, u16 u16NewId)
{
    for (u8 u8Period = 0; u8Period < 31; ++u8Period) {
        FILE *pFile = nullptr;
        PerfFileHead stHead;
        if (OpenChecked(pu32Caps, u8Period, &pFile, &stHead) != 0) {
            continue;
        }
        for (u32 i = 0; i < stHead.u32Count; ++i) {
            PerfRecord stRecord;
            u16 u16Ret = PerfRingReadRecord(pFile, i, &stRecord);
            if (u16Ret == 0 && stRecord.u16EquipId == u16OldId) {
                stRecord.u16EquipId = u16NewId;
                u16Ret = WriteRecordAt(pFile, i, stRecord);
            }
            if (u16Ret != 0) {
                fclose(pFile);
                return u16Ret;
            }
        }
        fclose(pFile);
    }
    return 0;
}

// Applies the same falling limit and the same early end as the one-value walk in WalkRecent. The
// two must change together, or the count would no longer match the records a reader gives out.
u16 PerfRingCount(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u32 *pu32Count)
{
    *pu32Count = 0;
    FILE *pFile = nullptr;
    PerfFileHead stHead;
    u16 u16Ret = OpenChecked(pu32Caps, stQuery.u8Period, &pFile, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Ceiling = kNoCeiling;
    u32 u32Index = stHead.u32Next;
    for (u32 i = 0; i < stHead.u32Count; ++i) {
        u32Index = StepBack(u32Index, pu32Caps[stQuery.u8Period]);
        PerfRecord stRecord;
        u16Ret = PerfRingReadRecord(pFile, u32Index, &stRecord);
        if (u16Ret != 0) {
            *pu32Count = 0;
            break;
        }
        if (!OfValue(stRecord, stQuery) || stRecord.u32PeriodStart >= u32Ceiling) {
            continue;
        }
        if (InRange(stRecord.u32PeriodStart, stQuery)) {
            ++*pu32Count;
        }
        u32Ceiling = stRecord.u32PeriodStart;
        if (stRecord.u32PeriodStart < stQuery.u32From) {
            break;
        }
    }
    fclose(pFile);
    return u16Ret;
}

u16 PerfRingRecent(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult)
{
    // The caller's buffer must hold u16MaxCount items of 10 bytes.
    return WalkRecent(pu32Caps, stQuery, false, pu8Out, pstResult);
}

u16 PerfRingHistory(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult)
{
    // Each item is preceded by the two ids, so the buffer needs 14 bytes per item.
    return WalkRecent(pu32Caps, stQuery, true, pu8Out, pstResult);
}

// Works in two passes. The first walks back from the newest record and notes runs of valid
// records; the second reads the runs forward, oldest first. Stored starts 100, 200, 300, 200, 250
// give a run of the last two and a run of the first, and the answer is 100, 200, 250. The position
// is the ordinal of a valid record, counted from 1, not a ring index.
u16 PerfRingOldest(const u32 *pu32Caps, const PerfRecordQuery &stQuery, u8 *pu8Out, PerfQueryResult *pstResult)
{
    *pstResult = PerfQueryResult{0, 0, 0};
    if (stQuery.u32Position == 0) {
        return IVRA_PERF_ERR_POSITION_ZERO;
    }
    FILE *pFile = nullptr;
    PerfFileHead stHead;
    u16 u16Ret = OpenChecked(pu32Caps, stQuery.u8Period, &pFile, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (stHead.u32Count == 0) {
        fclose(pFile);
        return IVRA_PERF_ERR_ARG;
    }
    const u32 u32Cap = pu32Caps[stQuery.u8Period];
    /* Runs of the value's records in falling starts, newest run last. */
    Run *pstRuns = nullptr;
    u32 u32Runs = 0;
    u32 u32RunCap = 0;
    u32 u32Ceiling = kNoCeiling;
    bool bBreak = false;
    u32 u32Index = stHead.u32Next;
    for (u32 i = 0; i < stHead.u32Count && u16Ret == 0; ++i) {
        u32Index = StepBack(u32Index, u32Cap);
        PerfRecord stRecord;
        u16Ret = PerfRingReadRecord(pFile, u32Index, &stRecord);
        if (u16Ret != 0 || !OfValue(stRecord, stQuery)) {
            continue;
        }
        // A record replaced by a later one splits the run. The second pass tells records apart
        // only by their ids, so it would give this one out if it lay inside a run.
        if (stRecord.u32PeriodStart >= u32Ceiling) {
            bBreak = true;
            continue;
        }
        if (InRange(stRecord.u32PeriodStart, stQuery)) {
            if (bBreak || u32Runs == 0) {
                if (u32Runs == u32RunCap) {
                    const u32 u32NewCap = (u32RunCap == 0) ? 8 : u32RunCap * 2;
                    Run *pstNew = new (std::nothrow) Run[u32NewCap];
                    if (pstNew == nullptr) {
                        // Leaves only the loop; the runs gathered so far and the file are released
                        // at the end.
                        u16Ret = IVRA_PERF_ERR_NO_MEMORY;
                        break;
                    }
                    if (u32Runs != 0) {
                        memcpy(pstNew, pstRuns, sizeof(Run) * u32Runs);
                    }
                    delete[] pstRuns;
                    pstRuns = pstNew;
                    u32RunCap = u32NewCap;
                }
                pstRuns[u32Runs++] = Run{u32Index, 0};
                bBreak = false;
            }
            ++pstRuns[u32Runs - 1].u32Count;
            // The walk goes towards older records, so the last index written is the run's oldest
            // and the forward pass can start there.
            pstRuns[u32Runs - 1].u32Start = u32Index;
        }
        u32Ceiling = stRecord.u32PeriodStart;
        if (stRecord.u32PeriodStart < stQuery.u32From) {
            break;
        }
    }
    u32 u32Skip = stQuery.u32Position - 1;
    s64 s64Run = static_cast<s64>(u32Runs) - 1;   /* the oldest run is the last one found */
    // Whole runs are skipped by their counts without reading records. With runs of 1 and 2 and
    // position 3, the skip of 2 drops the first run and leaves 1 to pass over in the second.
    while (u16Ret == 0 && s64Run >= 0 && u32Skip >= pstRuns[s64Run].u32Count) {
        u32Skip -= pstRuns[s64Run].u32Count;
        --s64Run;
    }
    if (u16Ret == 0 && s64Run < 0) {
        // Reached when the position lies past the last valid record, and also when no record
        // matched at all.
        u16Ret = IVRA_PERF_ERR_BEYOND;
    }
    bool bDone = false;
    for (; u16Ret == 0 && s64Run >= 0 && !bDone; --s64Run) {
        u32 u32At = pstRuns[s64Run].u32Start;
        u32 u32Given = 0;
        while (u32Given < pstRuns[s64Run].u32Count) {
            PerfRecord stRecord;
            u16Ret = PerfRingReadRecord(pFile, u32At, &stRecord);
            if (u16Ret != 0) {
                break;
            }
            // Moved on before the tests, so that each continue below already points at the next
            // slot.
            u32At = (u32At + 1 == u32Cap) ? 0 : u32At + 1;
            if (!OfValue(stRecord, stQuery)) {
                continue;
            }
            ++u32Given;
            // Tested when a further record has been found, so here more means that at least one
            // valid record is left. From position 1 with a maximum of 50 the next request starts
            // at 51.
            if (pstResult->u16Count == stQuery.u16MaxCount) {
                pstResult->u8More = 1;
                pstResult->u32NextPosition = stQuery.u32Position + stQuery.u16MaxCount;
                bDone = true;
                break;
            }
            if (u32Skip > 0) {
                --u32Skip;
                continue;
            }
            pu8Out = PutItem(pu8Out, stRecord);
            ++pstResult->u16Count;
        }
    }
    delete[] pstRuns;
    fclose(pFile);
    // A read error halfway through discards the items already counted, so a failed call reports no
    // partial result.
    if (u16Ret != 0) {
        *pstResult = PerfQueryResult{0, 0, 0};
    }
    return u16Ret;
}
