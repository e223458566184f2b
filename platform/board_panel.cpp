/*
 * The front panel of the simulated board: the graphic LCD "/dev/lcd" and the
 * keypad "/dev/key", reached through descriptors opened with BRD_Open.
 *
 * The LCD keeps its picture in the board file sim/dev/lcd, one byte per pixel
 * (rows top-down); the picture's size tells the panel: 6144 bytes the unit's
 * own 128 x 48 panel, 38400 bytes a 240 x 160 panel. A write on the 128 x 48
 * panel is its driver's frame (four u16 x, y, width, height, then one u16 per
 * pixel) and lands in the picture; every write is counted in sim/dev/lcd.count
 * and kept whole in sim/dev/lcd.last. The control requests are recorded one
 * line each in sim/dev/lcd.log ("ioctl <request> <value>"). Request 2 (the
 * driver's refresh, the display's clear) makes every pixel light (1); the
 * backlight requests 0 (off) and 1 (on) and the contrast request 3 rewrite
 * sim/dev/lcd.state, two lines "backlight N" and "contrast N" (before any of
 * them the panel counts as lit with contrast 5).
 *
 * The keypad answers the raw byte held in sim/dev/key (active-low key bits),
 * unless a stroke is queued: each line "RAW READS" of sim/dev/key.strokes
 * (RAW the active-low byte, written by ./zev lcd press) is taken in turn and
 * answered for READS reads, then 0x0F (no key) for 2 reads, so that one
 * stroke is one press and release for the polling key task at any time scale.
 * A read of 8 bytes or more gets the key driver's record of the same byte:
 * the byte as an s32 code and 4 bytes of zero.
 * The queue is read and written under an exclusive lock of the file.
 */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"

namespace {

constexpr size_t kSmallPicture = 128u * 48u;
constexpr size_t kLargePicture = 240u * 160u;

std::string ReadWhole(const char *pszBoardPath)
{
    std::string content;
    FILE *pFile = BRD_FOpen(pszBoardPath, "rb");
    if (pFile == nullptr) {
        return content;
    }
    char acBuf[4096];
    size_t got = 0;
    while ((got = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0) {
        content.append(acBuf, got);
    }
    fclose(pFile);
    return content;
}

bool PreadAll(int iFd, void *pBuf, size_t uLen, off_t offset)
{
    u8 *pu8 = static_cast<u8 *>(pBuf);
    return plat::MoveWhole(uLen, [&](size_t uDone) {
        return pread(iFd, pu8 + uDone, uLen - uDone, offset + static_cast<off_t>(uDone));
    });
}

bool PwriteAll(int iFd, const void *pData, size_t uLen, off_t offset)
{
    const u8 *pu8 = static_cast<const u8 *>(pData);
    return plat::MoveWhole(uLen, [&](size_t uDone) {
        return pwrite(iFd, pu8 + uDone, uLen - uDone, offset + static_cast<off_t>(uDone));
    });
}

/* The panel's files are the device's own memory, lost at a power cut anyway:
 * plain writes, no sync. Written over in place, cut to length only when the
 * file was longer: a file emptied and written again is flushed to the disk by
 * the host's file system at its close (its guard for files replaced by
 * truncation), a disk write at every frame the panel draws. */
bool WriteOverSized(int iFd, off_t size, const void *pData, size_t uLen)   /* size: the file's before */
{
    return PwriteAll(iFd, pData, uLen, 0) &&
           (size <= static_cast<off_t>(uLen) || ftruncate(iFd, static_cast<off_t>(uLen)) == 0);
}

bool WriteOver(int iFd, const void *pData, size_t uLen)
{
    struct stat stFile;
    return (fstat(iFd, &stFile) == 0) ? WriteOverSized(iFd, stFile.st_size, pData, uLen) : PwriteAll(iFd, pData, uLen, 0);
}

bool WriteWhole(const char *pszBoardPath, const void *pData, size_t uLen)
{
    const int iFd = BRD_Open(pszBoardPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return false;
    }
    const bool bDone = WriteOver(iFd, pData, uLen);
    return (close(iFd) == 0) && bDone;
}

void AppendLine(const char *pszBoardPath, const std::string &line)
{
    FILE *pFile = BRD_FOpen(pszBoardPath, "a");
    if (pFile != nullptr) {
        fputs(line.c_str(), pFile);
        fclose(pFile);
    }
}

/* The files every frame writes (the picture, the last frame, the count),
 * held open while the board root stands and each descriptor still holds the
 * file of its name: the panel draws several frames a board second, each of
 * them then their reads and writes alone, not three opens and closes with
 * their walks of the path and the board watch's account of every writer. A
 * file removed or replaced (no name left to the held one), or a descriptor
 * whose number was handed out anew, is opened again by its name, as every
 * frame did before. Used under g_frameLock. */
struct HeldFile {
    const char *pszPath;
    int iFlags;
    int iFd;
    dev_t dev;
    ino_t ino;
    u32 u32FdGen;
};
enum { kPicture, kLast, kCount, kHeldFiles };
struct HeldFiles {
    u32 u32RootEpoch = 0;
    HeldFile astFiles[kHeldFiles] = {{"/sim/dev/lcd", O_RDWR, -1, 0, 0, 0},
                                     {"/sim/dev/lcd.last", O_WRONLY | O_CREAT, -1, 0, 0, 0},
                                     {"/sim/dev/lcd.count", O_RDWR | O_CREAT, -1, 0, 0, 0}};
};
std::mutex g_frameLock;
HeldFiles g_held;

/* Whether the held descriptor is still the one opened (the same file behind
 * the same number, not handed out since); its status in *pSt. */
bool StillHeld(const HeldFile &file, struct stat *pSt)
{
    return file.iFd >= 0 && fstat(file.iFd, pSt) == 0 && pSt->st_dev == file.dev && pSt->st_ino == file.ino &&
           plat::BoardWatchFdGen(file.iFd) == file.u32FdGen;
}

/* Lets the held descriptor go: closed only while it is still the one opened. */
void LetGo(HeldFile *pFile)
{
    struct stat st;
    if (StillHeld(*pFile, &st)) {
        (void)close(pFile->iFd);
    }
    pFile->iFd = -1;
}

/* The file's descriptor, held or opened again by its name; its status in *pSt. -1 when it cannot be opened. */
int HeldFd(HeldFile *pFile, struct stat *pSt)
{
    const bool bOurs = StillHeld(*pFile, pSt);
    if (bOurs && pSt->st_nlink > 0) {
        return pFile->iFd;
    }
    if (bOurs) {
        (void)close(pFile->iFd);   /* the file its name held has gone */
    }
    pFile->iFd = -1;
    const int iFd = BRD_Open(pFile->pszPath, pFile->iFlags | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return -1;
    }
    if (fstat(iFd, pSt) != 0) {
        (void)close(iFd);
        return -1;
    }
    pFile->iFd = iFd;
    pFile->dev = pSt->st_dev;
    pFile->ino = pSt->st_ino;
    pFile->u32FdGen = plat::BoardWatchFdGen(iFd);
    return iFd;
}

/* The held files of this root: those of a root before are let go. */
HeldFiles &Held()
{
    if (g_held.u32RootEpoch != plat::BoardRootEpoch()) {
        for (HeldFile &file : g_held.astFiles) {
            LetGo(&file);
        }
        g_held.u32RootEpoch = plat::BoardRootEpoch();
    }
    return g_held;
}

/* The count of writes one up (the panel counts every frame it draws). */
void CountWrite(HeldFiles &held)
{
    struct stat stCount;
    const int iFd = HeldFd(&held.astFiles[kCount], &stCount);
    if (iFd < 0) {
        return;
    }
    char acCount[32] = {0};
    const ssize_t iGot = pread(iFd, acCount, sizeof(acCount) - 1, 0);
    acCount[(iGot > 0) ? iGot : 0] = '\0';
    const std::string text = std::to_string(strtoul(acCount, nullptr, 10) + 1) + "\n";
    (void)WriteOverSized(iFd, stCount.st_size, text.data(), text.size());
}

/* The 128 x 48 frame into the picture file (held open as iFd), into the rows
 * it covers alone (a frame is mostly a line of text): 1 drawn, 0 a frame the
 * panel refuses, -1 the picture not read or written. */
int DrawSmall(int iFd, const u8 *pu8Frame, size_t uLen)
{
    if (uLen < 8) {
        return 0;
    }
    u16 au16Head[4];
    memcpy(au16Head, pu8Frame, sizeof(au16Head));
    const u32 x = au16Head[0], y = au16Head[1], w = au16Head[2], h = au16Head[3];
    if (w == 0 || h == 0 || x + w > 128 || y + h > 48 || uLen != 8 + 2u * w * h) {
        return 0;
    }
    char acRows[kSmallPicture];
    const off_t at = static_cast<off_t>(y) * 128;
    const size_t uSpan = static_cast<size_t>(h) * 128;
    bool bOk = PreadAll(iFd, acRows, uSpan, at);
    for (u32 row = 0; bOk && row < h; ++row) {
        for (u32 col = 0; col < w; ++col) {
            u16 u16Pixel;
            memcpy(&u16Pixel, pu8Frame + 8 + 2 * (row * w + col), sizeof(u16Pixel));
            acRows[row * 128 + x + col] = static_cast<char>(u16Pixel & 0xFF);
        }
    }
    bOk = bOk && PwriteAll(iFd, acRows, uSpan, at);
    return bOk ? 1 : -1;
}

/* The panel's state file, rewritten with one value changed. */
void WriteState(const char *pszKey, unsigned long ulValue)
{
    unsigned long ulBacklight = 1;
    unsigned long ulContrast = 5;
    const std::string state = ReadWhole("/sim/dev/lcd.state");
    (void)sscanf(state.c_str(), "backlight %lu contrast %lu", &ulBacklight, &ulContrast);
    if (strcmp(pszKey, "backlight") == 0) {
        ulBacklight = ulValue;
    } else {
        ulContrast = ulValue;
    }
    const std::string text =
        "backlight " + std::to_string(ulBacklight) + "\ncontrast " + std::to_string(ulContrast) + "\n";
    WriteWhole("/sim/dev/lcd.state", text.data(), text.size());
}

/* The stroke being served: its raw byte, then the reads of it and of the release left. */
struct Stroke {
    u8 u8Raw = 0x0F;
    unsigned uPressReads = 0;
    unsigned uReleaseReads = 0;
};
std::mutex g_strokeLock;
Stroke g_stroke;

constexpr u8 kNoKey = 0x0F;
constexpr unsigned kReleaseReads = 2;
constexpr unsigned kMaxStrokeReads = 100000;

/* What the key task polls several times a second while nothing changes: the
 * stroke queue found absent or empty and the raw byte, each as of a mark of
 * the board's watch, looked at again only when the mark moves (or without a
 * watch, at every read). Used under g_strokeLock. */
struct KeyFiles {
    u32 u32RootEpoch = 0;
    u64 u64NoStrokesMark = 0;   /* the queue absent or empty as of this mark */
    u64 u64RawMark = 0;         /* sim/dev/key held raw as of this mark */
    std::string raw;
};
KeyFiles g_keyFiles;

KeyFiles &Known()
{
    if (g_keyFiles.u32RootEpoch != plat::BoardRootEpoch()) {
        g_keyFiles = KeyFiles{};
        g_keyFiles.u32RootEpoch = plat::BoardRootEpoch();
    }
    return g_keyFiles;
}

/* Takes the first queued stroke; false when none is queued (or the line is not one). */
bool TakeStroke(Stroke *pStroke)
{
    const char *pszQueue = "/sim/dev/key.strokes";
    KeyFiles &known = Known();
    if (plat::BoardWatchSame(pszQueue, known.u64NoStrokesMark)) {
        return false;
    }
    /* the mark before the look, so that a stroke queued during it moves the mark; the look a
     * status only (an open for writing would move the mark at its close) */
    const u64 u64Mark = plat::BoardWatchMark(pszQueue);
    plat::BoardWatchNoteLook();
    known.u64NoStrokesMark = 0;
    struct stat stQueue;
    if (BRD_Stat(pszQueue, &stQueue) != 0) {
        known.u64NoStrokesMark = (errno == ENOENT) ? u64Mark : 0;
        return false;
    }
    if (stQueue.st_size == 0) {
        known.u64NoStrokesMark = u64Mark;
        return false;
    }
    int iFd = BRD_Open(pszQueue, O_RDWR, 0);
    if (iFd < 0) {
        return false;
    }
    bool bTaken = false;
    if (flock(iFd, LOCK_EX) == 0) {
        std::string content;
        char acBuf[4096];
        ssize_t got = 0;
        while ((got = read(iFd, acBuf, sizeof(acBuf))) > 0) {
            content.append(acBuf, static_cast<size_t>(got));
        }
        const size_t uEnd = content.find('\n');
        if (!content.empty()) {
            const std::string line = content.substr(0, uEnd);
            const std::string rest = (uEnd == std::string::npos) ? std::string() : content.substr(uEnd + 1);
            unsigned uRaw = 0;
            unsigned uReads = 0;
            if (sscanf(line.c_str(), "%x %u", &uRaw, &uReads) == 2 && uRaw <= 0xFF && uReads >= 1 &&
                uReads <= kMaxStrokeReads) {
                pStroke->u8Raw = static_cast<u8>(uRaw);
                pStroke->uPressReads = uReads;
                pStroke->uReleaseReads = kReleaseReads;
                bTaken = true;
            }
            /* a line that is no stroke is dropped all the same */
            if (ftruncate(iFd, 0) == 0 && !rest.empty()) {
                (void)!pwrite(iFd, rest.data(), rest.size(), 0);
            }
        }
        (void)flock(iFd, LOCK_UN);
    }
    close(iFd);
    return bTaken;
}

/* The byte of a queued stroke for this read; false when no stroke is being served. */
bool StrokeByte(u8 *pu8Byte)
{
    std::lock_guard<std::mutex> guard(g_strokeLock);
    if (g_stroke.uPressReads == 0 && g_stroke.uReleaseReads == 0 && !TakeStroke(&g_stroke)) {
        return false;
    }
    if (g_stroke.uPressReads > 0) {
        --g_stroke.uPressReads;
        *pu8Byte = g_stroke.u8Raw;
    } else {
        --g_stroke.uReleaseReads;
        *pu8Byte = kNoKey;
    }
    return true;
}

/* The answer of one read: the byte itself, or for a read of 8 bytes or more the key driver's
 * record, the byte as an s32 code and 4 bytes of zero (its first byte the byte again). */
constexpr size_t kKeyRecord = 8;
ssize_t KeyAnswer(void *pBuf, size_t count, u8 u8Byte)
{
    if (count < kKeyRecord) {
        static_cast<u8 *>(pBuf)[0] = u8Byte;
        return 1;
    }
    const s32 s32Code = u8Byte;
    memset(pBuf, 0, kKeyRecord);
    memcpy(pBuf, &s32Code, sizeof(s32Code));
    return static_cast<ssize_t>(kKeyRecord);
}

bool IsPath(int iFd, const char *pszBoardPath)
{
    return plat::BoardPathOfFd(iFd) == pszBoardPath;
}

}  // namespace

ssize_t BRD_DevWrite(int iFd, const void *pBuf, size_t count)
{
    if (iFd < 0 || pBuf == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (!IsPath(iFd, "/dev/lcd")) {
        if (IsPath(iFd, "/dev/watchdog")) {
            return plat::WatchdogWrite(pBuf, count);
        }
        return write(iFd, pBuf, count);
    }
    std::lock_guard<std::mutex> guard(g_frameLock);
    HeldFiles &held = Held();
    struct stat stPicture;
    const int iPicture = HeldFd(&held.astFiles[kPicture], &stPicture);
    const off_t size = (iPicture >= 0 && S_ISREG(stPicture.st_mode)) ? stPicture.st_size : 0;
    if (size == static_cast<off_t>(kSmallPicture)) {
        const int iDrawn = DrawSmall(iPicture, static_cast<const u8 *>(pBuf), count);
        if (iDrawn <= 0) {
            errno = (iDrawn == 0) ? EINVAL : EIO;
            return -1;
        }
    } else if (size != static_cast<off_t>(kLargePicture)) {
        errno = ENODEV;
        return -1;
    }
    struct stat stLast;
    const int iLast = HeldFd(&held.astFiles[kLast], &stLast);
    if (iLast >= 0) {
        (void)WriteOverSized(iLast, stLast.st_size, pBuf, count);
    }
    CountWrite(held);
    return static_cast<ssize_t>(count);
}

/* A read of "/dev/key": the raw byte of sim/dev/key. */
ssize_t plat::KeyRead(void *pBuf, size_t count)
{
    if (pBuf == nullptr) {
        errno = EBADF;
        return -1;
    }
    u8 u8Stroke = 0;
    if (count >= 1 && StrokeByte(&u8Stroke)) {
        return KeyAnswer(pBuf, count, u8Stroke);
    }
    std::string raw;
    {
        std::lock_guard<std::mutex> guard(g_strokeLock);
        KeyFiles &known = Known();
        if (!plat::BoardWatchSame("/sim/dev/key", known.u64RawMark)) {
            known.u64RawMark = plat::BoardWatchMark("/sim/dev/key");
            plat::BoardWatchNoteLook();
            known.raw = ReadWhole("/sim/dev/key");
            if (known.raw.empty()) {
                known.u64RawMark = 0;
            }
        }
        raw = known.raw;
    }
    if (raw.empty()) {
        errno = EIO;
        return -1;
    }
    if (count >= kKeyRecord) {
        return KeyAnswer(pBuf, count, static_cast<u8>(raw[0]));
    }
    size_t uLen = (count < raw.size()) ? count : raw.size();
    memcpy(pBuf, raw.data(), uLen);
    return static_cast<ssize_t>(uLen);
}

namespace plat {

/* Requests 0..6 of the LCD; the contrast (3) and format (5) travel either as
 * a pointer (to a byte and to a u32) or as the value itself, which the panel
 * tells apart as the panels' drivers do: a value is below 0x10000. */
int LcdIoctl(unsigned long ulRequest, void *pArg)
{
    const uintptr_t uArg = reinterpret_cast<uintptr_t>(pArg);
    const bool bValue = uArg < 0x10000u;
    unsigned long ulValue = 0;
    switch (ulRequest) {
    case 0:
    case 1:
        WriteState("backlight", ulRequest);
        break;
    case 2: {
        std::string picture = ReadWhole("/sim/dev/lcd");
        if (picture.size() == kSmallPicture || picture.size() == kLargePicture) {
            picture.assign(picture.size(), '\1');
            if (!WriteWhole("/sim/dev/lcd", picture.data(), picture.size())) {
                errno = EIO;
                return -1;
            }
        }
        break;
    }
    case 3:
        ulValue = bValue ? uArg : *static_cast<const u8 *>(pArg);
        WriteState("contrast", ulValue);
        break;
    case 5:
        ulValue = bValue ? uArg : *static_cast<const u32 *>(pArg);
        break;
    case 6: {
        if (bValue) {
            errno = EFAULT;
            return -1;
        }
        std::string picture = ReadWhole("/sim/dev/lcd");
        if (picture.size() != kLargePicture) {
            errno = ENOTTY;
            return -1;
        }
        /* packed rows, leftmost pixel in bit 7 */
        u8 *pu8Out = static_cast<u8 *>(pArg);
        memset(pu8Out, 0, kLargePicture / 8);
        for (size_t i = 0; i < kLargePicture; ++i) {
            if ((picture[i] & 1) != 0) {
                pu8Out[i / 8] |= static_cast<u8>(0x80u >> (i % 8));
            }
        }
        break;
    }
    default:
        errno = ENOTTY;
        return -1;
    }
    AppendLine("/sim/dev/lcd.log", "ioctl " + std::to_string(ulRequest) + " " + std::to_string(ulValue) + "\n");
    return 0;
}

/* The LED device "/dev/LED" (requests 0x10000 + LED number, a pointer to
 * the u32 state) and the key device's LED request 1 (the value itself):
 * recorded one line each in sim/dev/LED.log and sim/dev/key.log. */
int PanelIoctl(const std::string &path, unsigned long ulRequest, void *pArg)
{
    if (path == "/dev/LED" && ulRequest >= 0x10000ul && ulRequest <= 0x100FFul && pArg != nullptr) {
        AppendLine("/sim/dev/LED.log", "ioctl " + std::to_string(ulRequest) + " " +
                                           std::to_string(*static_cast<const u32 *>(pArg)) + "\n");
        return 0;
    }
    if (path == "/dev/key" && ulRequest == 1) {
        AppendLine("/sim/dev/key.log", "ioctl 1 " + std::to_string(reinterpret_cast<uintptr_t>(pArg)) + "\n");
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

}  // namespace plat
