/*
 * The board's free-running calendar across restarts.
 *
 * While the unit runs, the calendar is its start value plus the virtual time
 * since; the unit keeps the pair (calendar, host calendar) in the board file
 * /dev/rtc_base, beside the clock files, a few times a second of host time.
 * The next start goes on from the calendar kept there plus the host time the
 * unit was off, so the board's clocks, which stand at an offset to this
 * calendar, keep the time scale's pace across restarts.
 *
 * The file holds two records of 62 bytes, one line each, written in turn in
 * place (no new file, no rename):
 *
 *     <sequence, 10 digits> <calendar ns, 20 digits> <host ns, 20 digits> <check, 8 hex digits>\n
 *
 * The check is the CRC-32 of the 52 bytes before it. A write goes to the
 * record the last write did not use, so a write cut short leaves the other
 * record whole: a start takes the record of the higher sequence among those
 * whose check holds, and ignores a torn one. A missing file, or one in
 * another form, is written whole once (to a name beside it, then renamed);
 * the pair of an older unit ("<calendar ns> <host ns>\n") is still read. A
 * board without a record of a pair of nanosecond counts within the board's
 * u32 calendar starts at the host's calendar.
 */
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "board.h"
#include "plat_internal.h"

namespace plat {
namespace {

constexpr char kBasePath[] = "/dev/rtc_base";
constexpr char kBaseTemp[] = "/dev/rtc_base.new";
constexpr s64 kKeepEveryNs = 250000000ll;   /* host time between two writes */

/* The latest calendar the board can show: the end of its u32 seconds. */
constexpr s64 kLatestNs = 0xFFFFFFFFll * 1000000000ll;

/* The record's layout: field widths, the checked part and the whole line. */
constexpr size_t kSeqDigits = 10;
constexpr size_t kNsDigits = 20;
constexpr size_t kCheckDigits = 8;
constexpr size_t kChecked = kSeqDigits + 1 + kNsDigits + 1 + kNsDigits + 1;
constexpr size_t kRecord = kChecked + kCheckDigits + 1;
constexpr size_t kRecords = 2;
constexpr size_t kFile = kRecord * kRecords;
constexpr u64 kSeqLast = 9999999999ull;

s64 HostCalendarNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<s64>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
}

/* Only the unit keeps the calendar: the program that runs from the board. */
bool IsTheUnit()
{
    const char *pszRoot = BRD_Root();
    char szExe[PATH_MAX];
    if (pszRoot == nullptr || realpath("/proc/self/exe", szExe) == nullptr) {
        return false;
    }
    const size_t len = strlen(pszRoot);
    return strncmp(szExe, pszRoot, len) == 0 && szExe[len] == '/';
}

u32 Crc32(const char *pData, size_t uLen)
{
    u32 u32Crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < uLen; ++i) {
        u32Crc ^= static_cast<u8>(pData[i]);
        for (int iBit = 0; iBit < 8; ++iBit) {
            u32Crc = (u32Crc >> 1) ^ (0xEDB88320u & (0u - (u32Crc & 1u)));
        }
    }
    return ~u32Crc;
}

struct Pair {
    s64 s64Calendar = 0;
    s64 s64Host = 0;
};

/* A calendar or host count of the board: above 0, up to the calendar's end. */
bool InCalendar(u64 u64Ns) { return u64Ns != 0 && u64Ns <= static_cast<u64>(kLatestNs); }

/* Exactly uDigits decimal digits at p (the value fits 64 bits for 20). */
bool FixedDigits(const char *p, size_t uDigits, u64 *pu64Out)
{
    u64 u64Value = 0;
    for (size_t i = 0; i < uDigits; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return false;
        }
        const u64 u64Digit = static_cast<u64>(p[i] - '0');
        if (u64Value > (UINT64_MAX - u64Digit) / 10) {
            return false;
        }
        u64Value = u64Value * 10 + u64Digit;
    }
    *pu64Out = u64Value;
    return true;
}

/* One record: its sequence and pair when its layout and check hold. */
bool ReadRecord(const char *p, u64 *pu64Seq, Pair *pstPair)
{
    u64 u64Seq = 0;
    u64 u64Calendar = 0;
    u64 u64Host = 0;
    const char *pszCalendar = p + kSeqDigits + 1;
    const char *pszHost = pszCalendar + kNsDigits + 1;
    const char *pszCheck = p + kChecked;
    if (!FixedDigits(p, kSeqDigits, &u64Seq) || p[kSeqDigits] != ' ' || !FixedDigits(pszCalendar, kNsDigits, &u64Calendar) ||
        pszCalendar[kNsDigits] != ' ' || !FixedDigits(pszHost, kNsDigits, &u64Host) || pszHost[kNsDigits] != ' ' ||
        pszCheck[kCheckDigits] != '\n' || u64Seq == 0 || !InCalendar(u64Calendar) || !InCalendar(u64Host)) {
        return false;
    }
    char szCheck[kCheckDigits + 1];
    snprintf(szCheck, sizeof(szCheck), "%08x", static_cast<unsigned>(Crc32(p, kChecked)));
    if (memcmp(szCheck, pszCheck, kCheckDigits) != 0) {
        return false;
    }
    *pu64Seq = u64Seq;
    pstPair->s64Calendar = static_cast<s64>(u64Calendar);
    pstPair->s64Host = static_cast<s64>(u64Host);
    return true;
}

/* The newest whole record of a file in the record form; its sequence, 0 for none. */
u64 NewestRecord(const char *pData, size_t uLen, Pair *pstPair)
{
    u64 u64Newest = 0;
    for (size_t k = 0; uLen == kFile && k < kRecords; ++k) {
        u64 u64Seq = 0;
        Pair stPair;
        if (ReadRecord(pData + k * kRecord, &u64Seq, &stPair) && u64Seq > u64Newest) {
            u64Newest = u64Seq;
            *pstPair = stPair;
        }
    }
    return u64Newest;
}

/* One decimal count of nanoseconds within the board's calendar, then the given end. */
bool ReadNs(const char **ppszAt, char cEnd, s64 *ps64Out)
{
    const char *p = *ppszAt;
    s64 s64Value = 0;
    if (*p < '0' || *p > '9') {
        return false;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        const s64 s64Digit = *p - '0';
        if (s64Value > (kLatestNs - s64Digit) / 10) {
            return false;   /* past the calendar's end */
        }
        s64Value = s64Value * 10 + s64Digit;
    }
    if (*p != cEnd || s64Value == 0) {
        return false;
    }
    *ps64Out = s64Value;
    *ppszAt = p + 1;
    return true;
}

/* The pair of an older unit's file: "<calendar ns> <host ns>\n" and nothing else. */
bool ReadOldPair(const char *pData, size_t uLen, Pair *pstPair)
{
    char szLine[64] = {0};
    if (uLen >= sizeof(szLine) || memchr(pData, '\0', uLen) != nullptr) {
        return false;
    }
    memcpy(szLine, pData, uLen);
    const char *p = szLine;
    Pair stPair;
    if (!ReadNs(&p, ' ', &stPair.s64Calendar) || !ReadNs(&p, '\n', &stPair.s64Host) || *p != '\0') {
        return false;
    }
    *pstPair = stPair;
    return true;
}

void FormatRecord(u64 u64Seq, const Pair &stPair, char *pszOut /* kRecord + 1 */)
{
    snprintf(pszOut, kChecked + 1, "%010llu %020lld %020lld ", static_cast<unsigned long long>(u64Seq),
             static_cast<long long>(stPair.s64Calendar), static_cast<long long>(stPair.s64Host));
    snprintf(pszOut + kChecked, kCheckDigits + 2, "%08x\n", static_cast<unsigned>(Crc32(pszOut, kChecked)));
}

struct KeepState {
    std::mutex mtx;
    bool bChecked = false;
    bool bUnit = false;
    s64 s64LastHostNs = 0;
    int iFd = -1;        /* the record file, open while it holds the record form */
    u64 u64Seq = 0;      /* the sequence of the newest record in it */
    char szRoot[BRD_PATH_MAX] = {0};   /* the board root it was opened on */
    dev_t dev = 0;       /* and the file it is */
    ino_t ino = 0;
};

KeepState &Keep() { return Immortal<KeepState>(); }

/* The whole file anew, both records holding the pair: whole or not at all,
 * a unit killed meanwhile leaves what was there. */
bool WriteWholeFile(const Pair &stPair)
{
    char szFile[kFile + 1];
    FormatRecord(2, stPair, szFile);             /* record 0: sequence 2 */
    FormatRecord(1, stPair, szFile + kRecord);   /* record 1: sequence 1 */
    const int iFd = BRD_Open(kBaseTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return false;
    }
    const bool bOk = write(iFd, szFile, kFile) == static_cast<ssize_t>(kFile);
    close(iFd);
    if (!bOk || BRD_Rename(kBaseTemp, kBasePath) != 0) {
        BRD_Unlink(kBaseTemp);
        return false;
    }
    return true;
}

/* Opens the record file when it holds the record form; the sequence of its newest record. */
bool OpenRecords(KeepState &st)
{
    const int iFd = BRD_Open(kBasePath, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    char szFile[kFile + 1];
    const ssize_t got = pread(iFd, szFile, sizeof(szFile), 0);
    Pair stPair;
    const u64 u64Seq = (got == static_cast<ssize_t>(kFile)) ? NewestRecord(szFile, kFile, &stPair) : 0;
    struct stat stFile;
    if (u64Seq == 0 || u64Seq >= kSeqLast || fstat(iFd, &stFile) != 0) {
        close(iFd);
        return false;
    }
    st.dev = stFile.st_dev;
    st.ino = stFile.st_ino;
    st.iFd = iFd;
    st.u64Seq = u64Seq;
    snprintf(st.szRoot, sizeof(st.szRoot), "%s", BRD_Root() != nullptr ? BRD_Root() : "");
    return true;
}

void CloseRecords(KeepState &st)
{
    if (st.iFd >= 0) {
        close(st.iFd);
    }
    st.iFd = -1;
}

}  // namespace

s64 BoardCalendarStartNs()
{
    const s64 s64HostNow = HostCalendarNs();
    FILE *pFile = BRD_FOpen(kBasePath, "r");
    if (pFile == nullptr) {
        return s64HostNow;
    }
    char szData[kFile + 1] = {0};
    const size_t got = fread(szData, 1, sizeof(szData), pFile);
    fclose(pFile);
    Pair stPair;
    if (NewestRecord(szData, got, &stPair) == 0 && !ReadOldPair(szData, got, &stPair)) {
        return s64HostNow;
    }
    /* the time the unit was off, by the host's calendar (none when it went back) */
    const s64 s64Off = (s64HostNow > stPair.s64Host) ? s64HostNow - stPair.s64Host : 0;
    return (s64Off < kLatestNs - stPair.s64Calendar) ? stPair.s64Calendar + s64Off : kLatestNs;
}

void WriteBoardCalendar(s64 s64Calendar, s64 s64Host)
{
    KeepState &st = Keep();
    std::lock_guard<std::mutex> lock(st.mtx);
    const Pair stPair{s64Calendar, s64Host};
    const char *pszRoot = BRD_Root();
    struct stat stNow;
    if (st.iFd >= 0 && (pszRoot == nullptr || strcmp(pszRoot, st.szRoot) != 0 || BRD_Stat(kBasePath, &stNow) != 0 ||
                        stNow.st_dev != st.dev || stNow.st_ino != st.ino)) {
        CloseRecords(st);   /* a board root set anew, or the file replaced or removed: taken anew */
    }
    if (st.iFd < 0 && !OpenRecords(st)) {
        /* no record form yet: the whole file, which holds the pair already */
        (void)(WriteWholeFile(stPair) && OpenRecords(st));
        return;
    }
    char szRecord[kRecord + 1];
    const u64 u64Seq = st.u64Seq + 1;
    FormatRecord(u64Seq, stPair, szRecord);
    const off_t offset = static_cast<off_t>((u64Seq % kRecords) * kRecord);
    if (u64Seq >= kSeqLast || pwrite(st.iFd, szRecord, kRecord, offset) != static_cast<ssize_t>(kRecord)) {
        CloseRecords(st);   /* the file is taken anew at the next write */
        return;
    }
    st.u64Seq = u64Seq;
}

void KeepBoardCalendar()
{
    KeepState &st = Keep();
    {
        std::lock_guard<std::mutex> lock(st.mtx);
        if (!st.bChecked) {
            st.bChecked = true;
            st.bUnit = IsTheUnit();
        }
        const s64 s64HostNow = HostCalendarNs();
        if (!st.bUnit || (st.s64LastHostNs != 0 && s64HostNow - st.s64LastHostNs < kKeepEveryNs)) {
            return;
        }
        st.s64LastHostNs = s64HostNow;
    }
    WriteBoardCalendar(BoardFreeRunUtcNs(), HostCalendarNs());
}

}  // namespace plat
