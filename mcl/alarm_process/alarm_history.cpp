/*
 * History ring files per severity level, their queries and the counter file
 * of the history-full watch.
 *
 * A query walks every present level file from its newest record backwards
 * and cuts it into runs of falling end times (a run starts wherever the end
 * time rises, as after a clock change); the merged order takes the run with
 * the latest end time, the lower level and then the newer run first on a tie.
 * Files are read through a small block cache, never loaded whole.
 */
#include "alarm_history.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "alarm_records.h"
#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

namespace {

#define HIST_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ALARM, (level), __VA_ARGS__)

// The decoded form of the header at the start of a level file. u32Next is the slot the next append
// writes, and u32Count grows until it reaches the capacity and then stays there. ReadHeader and
// WriteHeader convert field by field in little-endian order, so the struct's layout in memory
// never reaches the file.
struct HistoryHeader {
    u32 u32Version;
    u32 u32Count;
    u32 u32Next;
};

bool FileExists(const char *pszPath)
{
    struct stat st = {};
    return BRD_Stat(pszPath, &st) == 0;
}

/* A level file opened for reading; null when missing, and when something
 * other than a file stands in its place (it holds no history: the level is
 * read as empty, and its appends fail). */
FILE *OpenLevelFile(const char *pszPath)
{
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    struct stat st = {};
    // On Linux a directory can be opened for reading and only the later reads fail, so the type is
    // tested here. fstat asks about the object that was opened, not whatever the path names by
    // now.
    if (pFile != nullptr && (fstat(fileno(pFile), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(pFile);
        pFile = nullptr;
    }
    return pFile;
}

// Returns -1 when stat fails, which keeps a missing file apart from an empty one of size 0; the
// full-record methods treat the two differently.
long FileSize(const char *pszPath)
{
    struct stat st = {};
    return (BRD_Stat(pszPath, &st) == 0) ? static_cast<long>(st.st_size) : -1;
}

/* Bytes read at the offset; fewer on a short file. */
size_t ReadAt(FILE *pFile, long lOffset, u8 *pu8Buf, size_t uLen)
{
    // The seek is needed even when the position is already right: on a stream opened for update, C
    // requires a reposition between a write and a following read, and ChangeEquipId alternates the
    // two.
    if (std::fseek(pFile, lOffset, SEEK_SET) != 0) {
        return 0;
    }
    return std::fread(pu8Buf, 1, uLen, pFile);
}

size_t WriteAt(FILE *pFile, long lOffset, const u8 *pu8Buf, size_t uLen)
{
    if (std::fseek(pFile, lOffset, SEEK_SET) != 0) {
        return 0;
    }
    const size_t uDone = std::fwrite(pu8Buf, 1, uLen, pFile);
    // The data may still sit in the stdio buffer after fwrite, so a failed flush is reported as 0
    // bytes and callers that compare the length see the write as failed.
    return (std::fflush(pFile) == 0) ? uDone : 0;
}

bool ReadHeader(FILE *pFile, HistoryHeader *pstHeader)
{
    u8 au8[ALARM_HISTORY_HEADER_LEN];
    // A short file leaves *pstHeader untouched, so a caller that zeroed it beforehand still sees a
    // count of 0.
    if (ReadAt(pFile, 0, au8, sizeof(au8)) != sizeof(au8)) {
        return false;
    }
    const u8 *p = au8;
    IVRA_GetU32LE(&p, &pstHeader->u32Version);
    IVRA_GetU32LE(&p, &pstHeader->u32Count);
    IVRA_GetU32LE(&p, &pstHeader->u32Next);
    return true;
}

bool WriteHeader(FILE *pFile, const HistoryHeader &stHeader)
{
    u8 au8[ALARM_HISTORY_HEADER_LEN];
    u8 *p = au8;
    IVRA_PutU32LE(stHeader.u32Version, &p);
    IVRA_PutU32LE(stHeader.u32Count, &p);
    IVRA_PutU32LE(stHeader.u32Next, &p);
    return WriteAt(pFile, 0, au8, sizeof(au8)) == sizeof(au8);
}

// With the 12-byte header and 24-byte records, slot 0 starts at byte 12 and slot 2 at 12 + 48 =
// 60.
long SlotOffset(u32 u32Slot) { return static_cast<long>(ALARM_HISTORY_HEADER_LEN + ALARM_HISTORY_RECORD_LEN * u32Slot); }

/* One open level file read backwards through a block of slots. */
class LevelReader {
public:
    // Slots per block. At 24 bytes each the buffer takes 6144 bytes inside every reader, and a
    // LevelSet, which Query keeps on its stack, holds four of them.
    static constexpr u32 kBlock = 256;

    ~LevelReader() { Close(); }
    /* false for a missing file; *pbBad for an unreadable header. */
    bool Open(u32 u32Level, u32 u32Capacity, bool *pbBad)
    {
        *pbBad = false;
        m_u32Level = u32Level;
        m_u32Capacity = u32Capacity;
        m_pFile = OpenLevelFile(AlarmHistoryFile(u32Level));
        // After a failed open the header keeps its initial zeros, so Count() gives 0 and a walk
        // over this reader simply finds no records.
        if (m_pFile == nullptr) {
            return false;
        }
        if (!ReadHeader(m_pFile, &m_stHeader)) {
            *pbBad = true;
            Close();
            return false;
        }
        // Without this cap, ages past the capacity would wrap in SlotOfAge and deliver the same
        // slots a second time.
        if (m_stHeader.u32Count > m_u32Capacity) {
            m_stHeader.u32Count = m_u32Capacity;
        }
        return true;
    }
    void Close()
    {
        if (m_pFile != nullptr) {
            std::fclose(m_pFile);
            m_pFile = nullptr;
        }
        // An empty cached range is enough to force a reload; m_u32First has no meaning while the
        // length is 0.
        m_u32Cached = 0;
    }
    u32 Count() const { return m_stHeader.u32Count; }
    u32 Level() const { return m_u32Level; }
    /* The slot of the i-th newest record (0 the newest). */
    u32 SlotOfAge(u32 u32Age) const
    {
        // An out-of-range next slot counts as 0, the same choice Append makes. The capacity is
        // added before subtracting so the unsigned value cannot drop below 0. With capacity 100
        // and next 3, age 0 gives slot 2, age 2 gives slot 0 and age 3 wraps to slot 99. The
        // capacity must not be 0 here, which is why callers do not open such levels.
        const u32 u32Next = (m_stHeader.u32Next < m_u32Capacity) ? m_stHeader.u32Next : 0;
        return (u32Next + m_u32Capacity - 1 - (u32Age % m_u32Capacity)) % m_u32Capacity;
    }
    bool Read(u32 u32Slot, HistoryAlarmRecord *pstRecord)
    {
        // Runs of the same level share this one block, so a merge that alternates between distant
        // runs may reload it for every record.
        if (u32Slot < m_u32First || u32Slot >= m_u32First + m_u32Cached) {
            /* walking backwards (the queries) the block ends at the slot, forwards it starts there */
            const bool bForward = m_u32Cached != 0 && u32Slot == m_u32First + m_u32Cached;
            // Going backwards to slot 299 loads slots 44 to 299, so the next 255 steps down need
            // no file access; slot 100 loads from slot 0. Going forwards, slot 256 after a cached
            // block 0 to 255 starts a new block at 256.
            m_u32First = bForward ? u32Slot : ((u32Slot + 1 > kBlock) ? u32Slot + 1 - kBlock : 0);
            const size_t uGot = ReadAt(m_pFile, SlotOffset(m_u32First), m_au8Block, sizeof(m_au8Block));
            // A record cut off at the end of the file is dropped by the division, so only whole
            // records count as cached.
            m_u32Cached = static_cast<u32>(uGot / ALARM_HISTORY_RECORD_LEN);
            // The header promised more records than the file holds. Callers turn this into a read
            // error and do not treat it as the end of the history.
            if (u32Slot >= m_u32First + m_u32Cached) {
                return false;
            }
        }
        AlarmUnpackHistory(m_au8Block + ALARM_HISTORY_RECORD_LEN * (u32Slot - m_u32First), pstRecord);
        return true;
    }

private:
    FILE *m_pFile = nullptr;
    u32 m_u32Level = 0;
    u32 m_u32Capacity = 0;
    HistoryHeader m_stHeader = {0, 0, 0};
    u32 m_u32First = 0;
    u32 m_u32Cached = 0;
    u8 m_au8Block[kBlock * ALARM_HISTORY_RECORD_LEN];
};

/* A run of falling end times in one level file, newest record first. */
struct HistoryRun {
    u32 u32Key;
    u32 u32Left;
    u32 u32Place;   /* level << 30 | slot of its current record */
    u32 u32Age;     /* age of its current record in its file */
    HistoryRun *pNext;
};

/* The merged walk over a set of levels. */
class MergedWalk {
public:
    // The readers are borrowed, indexed by level, and must outlive the walk; only the run nodes
    // belong to it. Both level bounds are inclusive, so passing the same level twice walks a
    // single file.
    MergedWalk(LevelReader *pReaders, u32 u32First, u32 u32Last) : m_pReaders(pReaders)
    {
        m_u32First = u32First;
        m_u32Last = u32Last;
    }
    ~MergedWalk()
    {
        // Runs remain here whenever a page fills before the history ends, or when Build gives up
        // halfway.
        while (m_pRuns != nullptr) {
            HistoryRun *pNext = m_pRuns->pNext;
            ALARM_FREE(m_pRuns);
            m_pRuns = pNext;
        }
    }
    /* Cuts the files of the levels into runs; 0, 0x2003 or 0x2008. */
    u16 Build()
    {
        HistoryRun **ppTail = &m_pRuns;
        for (u32 u32Level = m_u32First; u32Level <= m_u32Last; ++u32Level) {
            LevelReader &rd = m_pReaders[u32Level];
            u32 u32PrevKey = 0;
            for (u32 u32Age = 0; u32Age < rd.Count(); ++u32Age) {
                HistoryAlarmRecord stRecord = {};
                const u32 u32Slot = rd.SlotOfAge(u32Age);
                if (!rd.Read(u32Slot, &stRecord)) {
                    return IVRA_ALM_ERR_READ;
                }
                // Newest first, end times 50, 40, 45, 30 become the runs 50, 40 and 45, 30, which
                // merge to 50, 45, 40, 30. Equal end times stay in one run. Age 0 forces a new
                // run, so a level never continues the run of the level before it.
                if (u32Age == 0 || stRecord.u32End > u32PrevKey) {
                    // u32Left and pNext are not set below: the count and the end of the list
                    // depend on ALARM_ALLOC handing out zeroed memory.
                    HistoryRun *pRun = static_cast<HistoryRun *>(ALARM_ALLOC(sizeof(HistoryRun)));
                    if (pRun == nullptr) {
                        return IVRA_ALM_ERR_NO_ENTRY;
                    }
                    pRun->u32Key = stRecord.u32End;
                    pRun->u32Place = ALARM_CURSOR(u32Level, u32Slot);
                    pRun->u32Age = u32Age;
                    *ppTail = pRun;
                    ppTail = &pRun->pNext;
                    m_pLastBuilt = pRun;
                }
                ++m_pLastBuilt->u32Left;
                u32PrevKey = stRecord.u32End;
            }
        }
        return 0;
    }
    /* The next record in merged order; false when none is left (or on a read failure). */
    bool Next(HistoryAlarmRecord *pstRecord, u32 *pu32Place)
    {
        HistoryRun **ppBest = nullptr;
        for (HistoryRun **pp = &m_pRuns; *pp != nullptr; pp = &(*pp)->pNext) {
            // The strict comparison keeps the earlier run in the list on equal keys, which gives
            // the lower level, then the newer run. Changing it to >= would reverse the ties and
            // make slot cursors resume at the wrong record.
            if (ppBest == nullptr || (*pp)->u32Key > (*ppBest)->u32Key) {
                ppBest = pp;
            }
        }
        if (ppBest == nullptr) {
            return false;
        }
        HistoryRun *pRun = *ppBest;
        LevelReader &rd = m_pReaders[ALARM_CURSOR_LEVEL(pRun->u32Place)];
        if (!rd.Read(ALARM_CURSOR_INDEX(pRun->u32Place), pstRecord)) {
            m_bFailed = true;
            return false;
        }
        *pu32Place = pRun->u32Place;
        // The node is unlinked through the pointer that leads to it, so the head of the list needs
        // no special case.
        if (--pRun->u32Left == 0) {
            *ppBest = pRun->pNext;
            ALARM_FREE(pRun);
        } else {
            HistoryAlarmRecord stNext = {};
            ++pRun->u32Age;
            const u32 u32Slot = rd.SlotOfAge(pRun->u32Age);
            // The run's next record is read at once because its end time is needed as the key for
            // the next choice. If that read fails, false is returned although *pstRecord is
            // already filled; callers then check Failed() and drop the whole page.
            if (!rd.Read(u32Slot, &stNext)) {
                m_bFailed = true;
                return false;
            }
            pRun->u32Key = stNext.u32End;
            pRun->u32Place = ALARM_CURSOR(rd.Level(), u32Slot);
        }
        return true;
    }
    /* Key of the next record, false when none is left. */
    bool PeekKey(u32 *pu32Key) const
    {
        // This must choose exactly as Next does, ties included, so that the key a caller tests
        // belongs to the record that Next then delivers. It lets a loop stop at the time limit
        // without consuming a record.
        const HistoryRun *pBest = nullptr;
        for (const HistoryRun *p = m_pRuns; p != nullptr; p = p->pNext) {
            if (pBest == nullptr || p->u32Key > pBest->u32Key) {
                pBest = p;
            }
        }
        if (pBest != nullptr) {
            *pu32Key = pBest->u32Key;
        }
        return pBest != nullptr;
    }
    // Next returns false both at the end and on a read failure, so every loop over it has to ask
    // here afterwards.
    bool Failed() const { return m_bFailed; }

private:
    LevelReader *m_pReaders;
    u32 m_u32First = 0;
    u32 m_u32Last = 0;
    HistoryRun *m_pRuns = nullptr;
    HistoryRun *m_pLastBuilt = nullptr;
    bool m_bFailed = false;
};

/* The readers of all four levels, opened for one query. */
struct LevelSet {
    LevelReader astReaders[ALARM_LEVELS];
    bool abPresent[ALARM_LEVELS] = {false, false, false, false};
    void Open(const u32 *pu32Capacities)
    {
        for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
            bool bBad = false;
            // Levels with capacity 0 are not opened. An unreadable header also leaves the level
            // absent, so queries see it as empty, whereas CountInRange reports it as an error.
            abPresent[u32Level] = pu32Capacities[u32Level] != 0 &&
                                  astReaders[u32Level].Open(u32Level, pu32Capacities[u32Level], &bBad);
        }
    }
};

// Put does not check for room: the caller must test Full() first, and the output buffer must hold
// u16Max wire records.
struct PageWriter {
    u8 *pu8Out;
    u16 u16Max;
    u16 u16Count = 0;
    bool Full() const { return u16Count >= u16Max; }
    void Put(const HistoryAlarmRecord &stRecord)
    {
        AlarmPackWireOfHistory(stRecord, pu8Out + ALARM_WIRE_RECORD_LEN * u16Count);
        ++u16Count;
    }
};

bool PassesFilter(const HistoryQuery &q, const HistoryAlarmRecord &r)
{
    return q.u16EquipId == 0 || q.u16EquipId == r.u16EquipId;
}

/* Merged order after a slot (modes 0 and 4). */
u16 QueryAfterSlot(LevelSet &set, const HistoryQuery &q, PageWriter &page, HistoryQueryResult *pstResult)
{
    // The cursor is the place of the last record delivered. Each page rebuilds the walk from the
    // newest record and discards everything up to and including that place. Only u32From bounds
    // this mode; u32To is not consulted.
    MergedWalk walk(set.astReaders, 0, ALARM_LEVELS - 1);
    u16 u16Ret = walk.Build();
    if (u16Ret != 0) {
        return u16Ret;
    }
    bool bOutput = q.u32Cursor == ALARM_CURSOR_NONE;
    HistoryAlarmRecord r = {};
    u32 u32Place = 0;
    u32 u32Key = 0;
    // The order of the tests matters: a full page or a key below u32From ends the loop before Next
    // consumes anything. Stopping at the first key below u32From is sound because keys only fall
    // within a run and this is the highest of all runs.
    while (!page.Full() && walk.PeekKey(&u32Key) && u32Key >= q.u32From && walk.Next(&r, &u32Place)) {
        if (!bOutput) {
            bOutput = u32Place == q.u32Cursor;
            continue;
        }
        if (PassesFilter(q, r)) {
            page.Put(r);
            pstResult->u32Next = u32Place;
        }
    }
    if (walk.Failed()) {
        return IVRA_ALM_ERR_READ;
    }
    // The walk ran out before the page filled, so there is nothing to continue from. A 0 is also
    // the place of level 0, slot 0, so the reader of the result should go by u16More and not by
    // this value.
    if (!page.Full()) {
        pstResult->u32Next = 0;
    }
    return 0;
}

/* Level by level from a level and a number of matches to skip (modes 1, 3). */
u16 QueryByLevel(LevelSet &set, const HistoryQuery &q, u32 u32StartLevel, u32 u32Skip, PageWriter &page,
                 HistoryQueryResult *pstResult)
{
    // The skip belongs to the starting level only and is cleared on every step, also when the
    // starting level turns out to be absent. A page left partly filled by one level is continued
    // with the next.
    for (u32 u32Level = u32StartLevel; u32Level < ALARM_LEVELS; ++u32Level, u32Skip = 0) {
        if (!set.abPresent[u32Level]) {
            continue;
        }
        MergedWalk walk(set.astReaders, u32Level, u32Level);
        u16 u16Ret = walk.Build();
        if (u16Ret != 0) {
            return u16Ret;
        }
        u32 u32Matches = 0;
        HistoryAlarmRecord r = {};
        u32 u32Place = 0;
        u32 u32Key = 0;
        while (walk.PeekKey(&u32Key) && u32Key >= q.u32From && walk.Next(&r, &u32Place)) {
            // A record later than u32To is passed over, not a reason to stop, since the walk goes
            // on to earlier end times that may lie in range.
            if (!PassesFilter(q, r) || r.u32End > q.u32To) {
                continue;
            }
            ++u32Matches;
            if (u32Matches <= u32Skip) {
                continue;
            }
            page.Put(r);
            // Testing after Put relies on a page size of at least 1, which Query guarantees by
            // refusing a count of 0.
            if (page.Full()) {
                // The cursor counts the matches used up in this level, including those skipped.
                // Skipping 10 and filling a page of 5 gives 15. If that was the level's last
                // match, the next page skips all 15 and goes on to the next level.
                pstResult->u32Next = ALARM_CURSOR(u32Level, u32Matches);
                return 0;
            }
        }
        if (walk.Failed()) {
            return IVRA_ALM_ERR_READ;
        }
    }
    pstResult->u32Next = 0;
    return 0;
}

/* Positions p .. p + count - 1 in merged order (mode 2). */
u16 QueryByPosition(LevelSet &set, const HistoryQuery &q, PageWriter &page, HistoryQueryResult *pstResult)
{
    // Positions start at 1, so 0 is refused.
    if (q.u32Cursor == 0) {
        return IVRA_ALM_ERR_NULL;
    }
    MergedWalk walk(set.astReaders, 0, ALARM_LEVELS - 1);
    u16 u16Ret = walk.Build();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Matches = 0;
    HistoryAlarmRecord r = {};
    u32 u32Place = 0;
    u32 u32Key = 0;
    while (!page.Full() && walk.PeekKey(&u32Key) && u32Key >= q.u32From && walk.Next(&r, &u32Place)) {
        if (!PassesFilter(q, r) || r.u32End > q.u32To) {
            continue;
        }
        ++u32Matches;
        // For position 3 and a page of 2, matches 1 and 2 are only counted, and 3 and 4 are put
        // before the page is full.
        if (u32Matches >= q.u32Cursor) {
            page.Put(r);
            // This is a level and slot. For IVRA_MSG_ALM_QUERY2, Query replaces it with the next
            // position.
            pstResult->u32Next = u32Place;
        }
    }
    if (walk.Failed()) {
        return IVRA_ALM_ERR_READ;
    }
    if (!page.Full()) {
        pstResult->u32Next = 0;
    }
    return 0;
}

/* Position in level order (mode 3): find the level that holds position p. */
u16 QueryByLevelPosition(LevelSet &set, const HistoryQuery &q, PageWriter &page, HistoryQueryResult *pstResult)
{
    u32 u32P = q.u32Cursor;
    if (u32P == 0) {
        return IVRA_ALM_ERR_NULL;
    }
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        if (!set.abPresent[u32Level]) {
            // An absent warning level ends the search with its own result code, while any other
            // absent level is just passed over.
            if (u32Level == ALARM_LEVEL_WARNING) {
                return IVRA_ALM_ERR_EMPTY;
            }
            continue;
        }
        LevelReader &rd = set.astReaders[u32Level];
        u32 u32Matches = 0;
        for (u32 u32Age = 0; u32Age < rd.Count(); ++u32Age) {
            HistoryAlarmRecord r = {};
            if (!rd.Read(rd.SlotOfAge(u32Age), &r)) {
                return IVRA_ALM_ERR_READ;
            }
            // The test must accept the same records as QueryByLevel, or the skip handed to it
            // would land on another record. Counting can go by age without a merged walk because
            // order does not affect the number.
            if (PassesFilter(q, r) && r.u32End >= q.u32From && r.u32End <= q.u32To) {
                ++u32Matches;
            }
        }
        if (u32Matches >= u32P) {
            // With 10 matches in level 0 and 7 in level 1, position 13 becomes 3 after level 0, so
            // level 1 is read with 2 matches skipped.
            return QueryByLevel(set, q, u32Level, u32P - 1, page, pstResult);
        }
        u32P -= u32Matches;
    }
    // The position lies past the last match of all levels.
    return IVRA_ALM_ERR_NULL;
}

}  // namespace

s32 AlarmHistoryFullValue(const u32 *pu32Counters, const u32 *pu32Capacities, float fRatio)
{
    // The exact comparison works because 4294967296 is 2 to the 32nd, which a float holds without
    // rounding.
    if (fRatio == ALARM_FULL_RATIO_OFF) {
        return -1;
    }
    s32 s32Smallest = -1;
    u32 u32Full = 0;
    // Counting down leaves the smallest full level in s32Smallest: if levels 1 and 3 are full, 3
    // is stored first and then replaced by 1.
    for (s32 s32Level = ALARM_LEVELS - 1; s32Level >= 0; --s32Level) {
        const u32 u32Cap = pu32Capacities[s32Level];
        // A level with capacity 0 is never full, which avoids the division by 0 and also means the
        // all-full value 4 cannot appear while such a level exists. With ratio 0.5 and capacity
        // 100, a counter of 50 is already full.
        if (u32Cap != 0 && static_cast<float>(pu32Counters[s32Level]) / static_cast<float>(u32Cap) >= fRatio) {
            s32Smallest = s32Level;
            ++u32Full;
        }
    }
    return (u32Full == ALARM_LEVELS) ? static_cast<s32>(ALARM_LEVELS) : s32Smallest;
}

u16 CHistoryAlarmMgrFile::CheckLevelFile(u32 u32Level)
{
    const char *pszPath = AlarmHistoryFile(u32Level);
    struct stat st = {};
    // A level without a file is normal; Append creates it with the first record.
    if (BRD_Stat(pszPath, &st) != 0) {
        return 0;
    }
    FILE *pFile = OpenLevelFile(pszPath);
    if (pFile == nullptr) {
        return IVRA_ALM_ERR_READ;   /* there, but no file that opens */
    }
    u8 au8[ALARM_HISTORY_HEADER_LEN];
    const size_t uGot = ReadAt(pFile, 0, au8, sizeof(au8));
    std::fclose(pFile);
    if (uGot != sizeof(au8)) {
        HIST_LOG(IVRA_LOG_ERR, "%d", static_cast<int>(uGot));
        return (IVRA_RemoveFile(pszPath) == 0) ? 0 : IVRA_ALM_ERR_DAMAGED_DEL;
    }
    // The first 4 bytes are the version, which is not compared here.
    const u8 *p = au8 + 4;
    u32 u32Count = 0;
    u32 u32Next = 0;
    IVRA_GetU32LE(&p, &u32Count);
    IVRA_GetU32LE(&p, &u32Next);
    /* a next slot past the capacity would grow the file past it as surely as a count */
    const u32 u32Cap = m_au32Capacity[u32Level];
    // With capacity 100 the valid next slots are 0 to 99. A capacity lowered from 500 to 300
    // therefore removes a file holding 400 records; it is not trimmed. With capacity 0 no next
    // slot could be valid, so only the count is tested.
    if (u32Count > u32Cap || (u32Cap != 0 && u32Next >= u32Cap)) {
        HIST_LOG(IVRA_LOG_ERR, "%d", static_cast<int>(u32Count));
        return (IVRA_RemoveFile(pszPath) == 0) ? 0 : IVRA_ALM_ERR_OVERSIZE_DEL;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::Init(const u32 *pu32Capacities, u8 u8SerialMode, float fRatio)
{
    (void)fRatio;
    if (pu32Capacities == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    /* only the system's mode, in which the active list numbers the alarms */
    if (u8SerialMode != 1) {
        return IVRA_ALM_ERR_UNKNOWN;
    }
    // The capacities must be in place before the loop, since CheckLevelFile measures each header
    // against them. The caller's array needs ALARM_LEVELS entries.
    std::memcpy(m_au32Capacity, pu32Capacities, sizeof(m_au32Capacity));
    m_u8SerialMode = u8SerialMode;
    m_u32OwnSerial = 0;
    /* every file is checked: a damaged one does not stop the check of the
     * next, and one that cannot be opened, read or removed is logged and left
     * out (its history is not kept) rather than ending the start */
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        const u16 u16Ret = CheckLevelFile(u32Level);
        if (u16Ret != 0) {
            HIST_LOG(IVRA_LOG_ERR, "!%s %#x", AlarmHistoryFile(u32Level), u16Ret);
        }
    }
    // This comes after the level files, so that counters rebuilt here come from the files that
    // survived their check.
    const u16 u16Ret = CheckFullRecord();
    if (u16Ret != 0) {
        HIST_LOG(IVRA_LOG_ERR, "!%s %#x", ALARM_FULL_RECORD_FILE, u16Ret);
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::GetCounts(u32 *pu32Out)
{
    // All outputs are cleared before any file is read, so missing files, and levels not reached
    // because of an error, read as 0.
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        pu32Out[u32Level] = 0;
    }
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        FILE *pFile = OpenLevelFile(AlarmHistoryFile(u32Level));
        if (pFile == nullptr) {
            continue;
        }
        HistoryHeader stHeader = {};
        const bool bRead = ReadHeader(pFile, &stHeader);
        std::fclose(pFile);
        if (!bRead) {
            return IVRA_ALM_ERR_READ;
        }
        // The count is passed on as stored, without the cap that LevelReader applies, and levels
        // with capacity 0 are read as well.
        pu32Out[u32Level] = stHeader.u32Count;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::CountInRange(u16 u16EquipId, u32 u32From, u32 u32To, u32 *pu32Out)
{
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        pu32Out[u32Level] = 0;
    }
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        if (m_au32Capacity[u32Level] == 0) {
            continue;
        }
        LevelReader rd;
        bool bBad = false;
        if (!rd.Open(u32Level, m_au32Capacity[u32Level], &bBad)) {
            if (bBad) {
                return IVRA_ALM_ERR_READ;
            }
            continue;
        }
        // Used slots are always 0 to count - 1, whether or not the ring has wrapped, so a tally
        // can ignore age and read forwards.
        for (u32 u32Slot = 0; u32Slot < rd.Count(); ++u32Slot) {
            HistoryAlarmRecord r = {};
            if (!rd.Read(u32Slot, &r)) {
                return IVRA_ALM_ERR_READ;
            }
            if ((u16EquipId == 0 || u16EquipId == r.u16EquipId) && u32From <= r.u32End && r.u32End <= u32To) {
                // The tally goes by the level in the record's own flags, not by the level of the
                // file it was found in.
                ++pu32Out[r.u8Flags & ALARM_HIST_LEVEL_MASK];
            }
        }
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::Query(const HistoryQuery &stQuery, u16 u16MsgType, u8 *pu8Out,
                                HistoryQueryResult *pstResult)
{
    *pstResult = HistoryQueryResult{0, 0, 0};
    if (stQuery.u16Count == 0) {
        return IVRA_ALM_ERR_NULL;
    }
    HistoryQuery q = stQuery;
    u8 u8Mode = 0;
    if (u16MsgType == IVRA_MSG_ALM_QUERY) {
        if (q.u8Mode > 7) {
            return IVRA_ALM_ERR_UNKNOWN;
        }
        // Modes 4 to 7 are modes 0 to 3 with the equipment filter: mode 5 runs walk 1 for one
        // equipment, and mode 1 runs it for all because the id is cleared here.
        if (q.u8Mode < 4) {
            q.u16EquipId = 0;
        }
        u8Mode = static_cast<u8>(q.u8Mode & 3u);
    } else if (u16MsgType == IVRA_MSG_ALM_QUERY2) {
        if (q.u8Mode > 1) {
            return IVRA_ALM_ERR_UNKNOWN;
        }
        u8Mode = (q.u8Mode == 0) ? 2 : 3;
    } else {
        return IVRA_ALM_ERR_UNKNOWN;
    }
    // All level files stay open until this set goes out of scope, which closes them on every
    // return below.
    LevelSet set;
    set.Open(m_au32Capacity);
    PageWriter page{pu8Out, q.u16Count};
    u16 u16Ret = 0;
    switch (u8Mode) {
    case 0:
        u16Ret = QueryAfterSlot(set, q, page, pstResult);
        break;
    case 1: {
        // A cursor of 0x4000000A means level 1 with 10 matches to skip; ALARM_CURSOR_NONE starts
        // at level 0 with none skipped.
        const u32 u32Level = (q.u32Cursor == ALARM_CURSOR_NONE) ? 0 : ALARM_CURSOR_LEVEL(q.u32Cursor);
        const u32 u32Skip = (q.u32Cursor == ALARM_CURSOR_NONE) ? 0 : ALARM_CURSOR_INDEX(q.u32Cursor);
        u16Ret = QueryByLevel(set, q, u32Level, u32Skip, page, pstResult);
        break;
    }
    case 2:
        u16Ret = QueryByPosition(set, q, page, pstResult);
        break;
    default:
        u16Ret = QueryByLevelPosition(set, q, page, pstResult);
        break;
    }
    // The result is cleared on failure, but pu8Out may already hold records of the abandoned page.
    if (u16Ret != 0) {
        *pstResult = HistoryQueryResult{0, 0, 0};
        return u16Ret;
    }
    pstResult->u16Count = page.u16Count;
    // A full page only says that more may follow; when the last match fills it exactly, the next
    // query comes back empty or with an error code.
    pstResult->u16More = page.Full() ? 1 : 0;
    if (u16MsgType == IVRA_MSG_ALM_QUERY2) {
        // Position 1 with 20 records gives 21, the first position not yet delivered.
        pstResult->u32Next = stQuery.u32Cursor + page.u16Count;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::GetLastSerials(u32 *pu32Out)
{
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        pu32Out[u32Level] = 0;
        if (m_au32Capacity[u32Level] == 0) {
            continue;
        }
        LevelReader rd;
        bool bBad = false;
        // A level that is missing, has an unreadable header or holds no records keeps the serial 0
        // set above.
        if (!rd.Open(u32Level, m_au32Capacity[u32Level], &bBad) || rd.Count() == 0) {
            continue;
        }
        HistoryAlarmRecord r = {};
        if (!rd.Read(rd.SlotOfAge(0), &r)) {
            return IVRA_ALM_ERR_READ;
        }
        pu32Out[u32Level] = r.u32Serial;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::Append(const HistoryAlarmRecord &stRecord)
{
    const u32 u32Level = stRecord.u8Flags & ALARM_HIST_LEVEL_MASK;
    const u32 u32Cap = m_au32Capacity[u32Level];
    // Capacity 0 means the level keeps no history, so dropping the record counts as success.
    if (u32Cap == 0) {
        return 0;
    }
    const char *pszPath = AlarmHistoryFile(u32Level);
    FILE *pFile = BRD_FOpen(pszPath, "rb+");
    if (pFile == nullptr) {
        // Append mode creates the file but, unlike "wb", never empties one that exists.
        pFile = BRD_FOpen(pszPath, "ab+");
        if (pFile == nullptr) {
            return IVRA_ALM_ERR_CREATE;
        }
        const bool bWritten = WriteHeader(pFile, HistoryHeader{ALARM_FILE_VERSION, 0, 0});
        std::fclose(pFile);
        if (!bWritten) {
            (void)IVRA_ReportFileFault();
            return IVRA_ALM_ERR_WRITE;
        }
        // In append mode every write goes to the end of the file whatever the seek, so slots and
        // header can only be rewritten through a fresh "rb+" stream.
        pFile = BRD_FOpen(pszPath, "rb+");
        if (pFile == nullptr) {
            return IVRA_ALM_ERR_REOPEN;
        }
    }
    HistoryHeader stHeader = {};
    if (!ReadHeader(pFile, &stHeader)) {
        std::fclose(pFile);
        return IVRA_ALM_ERR_READ;
    }
    if (stHeader.u32Next >= u32Cap) {
        stHeader.u32Next = 0;
    }
    u8 au8[ALARM_HISTORY_RECORD_LEN];
    AlarmPackHistory(stRecord, au8);
    // The record goes out before the header, so a failed record write leaves count and next as
    // they were.
    if (WriteAt(pFile, SlotOffset(stHeader.u32Next), au8, sizeof(au8)) != sizeof(au8)) {
        std::fclose(pFile);
        (void)IVRA_ReportFileFault();
        return IVRA_ALM_ERR_WRITE;
    }
    // Once the ring is full the count stays at the capacity, and each append replaces the oldest
    // record.
    if (stHeader.u32Count < u32Cap) {
        ++stHeader.u32Count;
    }
    // With capacity 3 the next slot runs 0, 1, 2, 0.
    stHeader.u32Next = (stHeader.u32Next + 1 == u32Cap) ? 0 : stHeader.u32Next + 1;
    const bool bHeader = WriteHeader(pFile, stHeader);
    std::fclose(pFile);
    if (!bHeader) {
        (void)IVRA_ReportFileFault();
        return IVRA_ALM_ERR_WRITE;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::ChangeEquipId(u16 u16Old, u16 u16New)
{
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        FILE *pFile = BRD_FOpen(AlarmHistoryFile(u32Level), "rb+");
        if (pFile == nullptr) {
            continue;
        }
        HistoryHeader stHeader = {};
        u16 u16Ret = ReadHeader(pFile, &stHeader) ? 0 : IVRA_ALM_ERR_READ;
        // If the header could not be read the count here is 0, so the loop is skipped and the
        // error is returned after the file is closed.
        const u32 u32Count = (stHeader.u32Count < m_au32Capacity[u32Level]) ? stHeader.u32Count : m_au32Capacity[u32Level];
        for (u32 u32Slot = 0; u16Ret == 0 && u32Slot < u32Count; ++u32Slot) {
            u8 au8[ALARM_HISTORY_RECORD_LEN];
            if (ReadAt(pFile, SlotOffset(u32Slot), au8, sizeof(au8)) != sizeof(au8)) {
                u16Ret = IVRA_ALM_ERR_READ;
                break;
            }
            HistoryAlarmRecord r = {};
            AlarmUnpackHistory(au8, &r);
            if (r.u16EquipId != u16Old) {
                continue;
            }
            // Records are changed in their own slots and the header is not touched, so the order
            // of the history and slot cursors stay valid.
            r.u16EquipId = u16New;
            AlarmPackHistory(r, au8);
            if (WriteAt(pFile, SlotOffset(u32Slot), au8, sizeof(au8)) != sizeof(au8)) {
                (void)IVRA_ReportFileFault();
                u16Ret = IVRA_ALM_ERR_WRITE;
            }
        }
        std::fclose(pFile);
        // The first failing level ends the call: levels before it already carry the new id, while
        // those after it keep the old one.
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::DeleteAll()
{
    // The return value is the number of files that could not be removed, 0 to 5, not an error
    // code. Files that do not exist are not counted.
    u16 u16Sum = 0;
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        if (FileExists(AlarmHistoryFile(u32Level))) {
            u16Sum = static_cast<u16>(u16Sum + (IVRA_RemoveFile(AlarmHistoryFile(u32Level)) != 0 ? 1 : 0));
        }
    }
    if (FileExists(ALARM_FULL_RECORD_FILE)) {
        u16Sum = static_cast<u16>(u16Sum + (IVRA_RemoveFile(ALARM_FULL_RECORD_FILE) != 0 ? 1 : 0));
    }
    return u16Sum;
}

u16 CHistoryAlarmMgrFile::GetCapacities(u32 *pu32Out)
{
    if (pu32Out == nullptr) {
        return 1;
    }
    std::memcpy(pu32Out, m_au32Capacity, sizeof(m_au32Capacity));
    return 0;
}

/* ---- the history-full watch ---- */

u16 CHistoryAlarmMgrFile::WriteFullRecord(const u32 *pu32Counters)
{
    // The record is 20 bytes: the version and then one counter per level, lowest level first.
    u8 au8[ALARM_FULL_RECORD_LEN];
    u8 *p = au8;
    IVRA_PutU32LE(ALARM_FILE_VERSION, &p);
    for (u32 u32Level = 0; u32Level < ALARM_LEVELS; ++u32Level) {
        IVRA_PutU32LE(pu32Counters[u32Level], &p);
    }
    /* a valid record is rewritten in place: a power cut never leaves it emptied */
    FILE *pFile = BRD_FOpen(ALARM_FULL_RECORD_FILE, "rb+");
    if (pFile == nullptr) {
        pFile = BRD_FOpen(ALARM_FULL_RECORD_FILE, "wb");
    }
    if (pFile == nullptr) {
        return IVRA_ALM_ERR_CREATE;
    }
    const bool bWritten = WriteAt(pFile, 0, au8, sizeof(au8)) == sizeof(au8);
    std::fclose(pFile);
    if (!bWritten) {
        (void)IVRA_ReportFileFault();
        return IVRA_ALM_ERR_WRITE;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::CheckFullRecord()
{
    const long lSize = FileSize(ALARM_FULL_RECORD_FILE);
    // A missing record is left missing; CountAppend makes it when the next append is counted.
    if (lSize < 0 || lSize == static_cast<long>(ALARM_FULL_RECORD_LEN)) {
        return 0;
    }
    // The file has to go before it is rewritten: WriteFullRecord overwrites in place and would
    // leave the extra bytes of a longer file, so its size would stay wrong.
    HIST_LOG(IVRA_LOG_WRN, "%d", static_cast<int>(lSize));
    (void)IVRA_RemoveFile(ALARM_FULL_RECORD_FILE);
    u32 au32Counts[ALARM_LEVELS] = {0, 0, 0, 0};
    const u16 u16Ret = GetCounts(au32Counts);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return WriteFullRecord(au32Counts);
}

// Call this after Append has stored the record, since the rebuild path takes the counters from the
// level headers and adds nothing itself.
u16 CHistoryAlarmMgrFile::CountAppend(u32 u32Level, u32 *pu32Counters)
{
    const long lSize = FileSize(ALARM_FULL_RECORD_FILE);
    if (lSize != static_cast<long>(ALARM_FULL_RECORD_LEN)) {
        if (lSize >= 0) {
            HIST_LOG(IVRA_LOG_WRN, "%d", static_cast<int>(lSize));
            (void)IVRA_RemoveFile(ALARM_FULL_RECORD_FILE);
        }
        /* the level counts already hold the new record */
        u16 u16Ret = GetCounts(pu32Counters);
        if (u16Ret == 0) {
            u16Ret = WriteFullRecord(pu32Counters);
        }
        return u16Ret;
    }
    FILE *pFile = BRD_FOpen(ALARM_FULL_RECORD_FILE, "rb+");
    if (pFile == nullptr) {
        return IVRA_ALM_ERR_READ;
    }
    u8 au8[ALARM_FULL_RECORD_LEN];
    if (ReadAt(pFile, 0, au8, sizeof(au8)) != sizeof(au8)) {
        std::fclose(pFile);
        return IVRA_ALM_ERR_READ;
    }
    const u8 *p = au8 + 4;
    for (u32 i = 0; i < ALARM_LEVELS; ++i) {
        IVRA_GetU32LE(&p, &pu32Counters[i]);
    }
    // Unlike a header count, this counter does not stop at the capacity; it goes on counting
    // appends until it is reset. Counters 7, 0, 0, 0 and an append at level 0 give 8, 0, 0, 0.
    ++pu32Counters[u32Level & ALARM_HIST_LEVEL_MASK];
    // Only the counters are replaced; the version bytes go back as they were read.
    u8 *q = au8 + 4;
    for (u32 i = 0; i < ALARM_LEVELS; ++i) {
        IVRA_PutU32LE(pu32Counters[i], &q);
    }
    const bool bWritten = WriteAt(pFile, 0, au8, sizeof(au8)) == sizeof(au8);
    std::fclose(pFile);
    if (!bWritten) {
        (void)IVRA_ReportFileFault();
        return IVRA_ALM_ERR_WRITE;
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::CheckFull(u32 *pu32Counters)
{
    FILE *pFile = BRD_FOpen(ALARM_FULL_RECORD_FILE, "rb");
    // Without a record the header counts stand in. This method only reads, and leaves rebuilding
    // to CountAppend and CheckFullRecord.
    if (pFile == nullptr) {
        return GetCounts(pu32Counters);
    }
    u8 au8[ALARM_FULL_RECORD_LEN];
    const size_t uGot = ReadAt(pFile, 0, au8, sizeof(au8));
    std::fclose(pFile);
    if (uGot != sizeof(au8)) {
        return IVRA_ALM_ERR_READ;
    }
    const u8 *p = au8 + 4;
    for (u32 i = 0; i < ALARM_LEVELS; ++i) {
        IVRA_GetU32LE(&p, &pu32Counters[i]);
    }
    return 0;
}

u16 CHistoryAlarmMgrFile::ResetFullRecord()
{
    const long lSize = FileSize(ALARM_FULL_RECORD_FILE);
    if (lSize < 0) {
        return 0;
    }
    // A record of the wrong size is removed first, because the in-place rewrite cannot shorten a
    // file.
    if (lSize != static_cast<long>(ALARM_FULL_RECORD_LEN)) {
        (void)IVRA_RemoveFile(ALARM_FULL_RECORD_FILE);
    }
    // Only the counters of the watch are cleared; the level files and their records stay as they
    // are.
    const u32 au32Zero[ALARM_LEVELS] = {0, 0, 0, 0};
    return WriteFullRecord(au32Zero);
}
