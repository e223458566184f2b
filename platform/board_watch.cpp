/*
 * The watch of the board's input and settings folders: what lets a reader
 * of a small board file many times a second know, without a system call,
 * that the file has not changed since it last looked.
 *
 * The running unit (QTA_Start) watches sim/dev (the simulated devices'
 * inputs), home/sys_cfg and mnt/config (the settings), dev (the device
 * nodes the drivers hold open) and sim/tty (where a line's settings
 * listener binds) with one inotify descriptor, read by a thread
 * of its own that sleeps until the kernel reports a change. Every file of
 * those folders has a mark (one of kSlots, by its folder and name) that
 * moves with every change the kernel reports of it: a write, a truncation,
 * a change of its status, its creation, removal or renaming, and for the
 * nodes each close. A reader keeps the mark it saw before it last looked at
 * the file; while the mark stands, the file is as it looked.
 *
 * The unit's own changes are seen at once: a board service that changes a
 * file (a rename, a removal, a whole-file write, a shell command) reads the
 * watch's reports before it returns, and a file the unit opens for writing
 * through the board services has no mark that stands until the kernel
 * reports its close (two writers of one file at once may leave it without a
 * mark for the run, as the kernel may report their closes as one: it is then
 * looked at each time). A change by another program is seen as soon as the
 * watch's thread has read its report.
 *
 * A folder whose watch cannot be trusted any more (it or a folder above it
 * was removed, renamed or replaced, reports were lost to a full queue) has
 * no marks for the rest of the run: its readers look at the files each
 * time, as without a watch. Only a folder reached without links is watched,
 * and only a file that is no link and has no other name gets a mark.
 */
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"
#include "sim_control.h"

namespace plat {
namespace {

constexpr u32 kSlots = 1024;
constexpr u32 kOwnWritersMax = 32;
constexpr u32 kFdsMax = static_cast<u32>(kBoardWatchFds);

enum Kind { kEntriesOnly, kFiles, kNodes };

constexpr u32 kEntryMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                           IN_ATTRIB | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr u32 kFileMask = kEntryMask | IN_MODIFY | IN_CLOSE_WRITE;
constexpr u32 kNodeMask = kEntryMask | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE;

struct FolderRow {
    const char *pszBoard;   /* board path, "" for the root */
    int iParent;            /* row of the folder it lies in, -1 for the root */
    const char *pszName;    /* its name there */
    Kind eKind;
};

/* The watched folders, each after the folder it lies in. */
constexpr FolderRow kFolders[] = {
    {"",              -1, "",        kEntriesOnly},   /* 0 */
    {"/sim",           0, "sim",     kEntriesOnly},   /* 1 */
    {"/sim/dev",       1, "dev",     kFiles},         /* 2 */
    {"/home",          0, "home",    kEntriesOnly},   /* 3 */
    {"/home/sys_cfg",  3, "sys_cfg", kFiles},         /* 4 */
    {"/mnt",           0, "mnt",     kEntriesOnly},   /* 5 */
    {"/mnt/config",    5, "config",  kFiles},         /* 6 */
    {"/dev",           0, "dev",     kNodes},         /* 7 */
    {"/sim/tty",       1, "tty",     kFiles},         /* 8: the lines' peer links and settings listeners */
};
constexpr u32 kFolderCount = sizeof(kFolders) / sizeof(kFolders[0]);

struct OwnWriter {
    u32 u32Folder = 0;
    u32 u32Count = 0;
    char szName[NAME_MAX + 1] = {0};
};

struct Watch {
    std::mutex mtx;                          /* the reading of reports and the own writers */
    std::atomic<bool> bRunning{false};
    u32 u32RootEpoch = 0;                    /* the root it watches */
    int iFd = -1;
    int aiWd[kFolderCount] = {0};
    std::atomic<bool> abLost[kFolderCount];
    std::atomic<u32> au32FolderGen[kFolderCount];
    std::atomic<u32> au32Marks[kSlots];
    std::atomic<u32> au32OwnOpen[kSlots];    /* files of the slot open for writing by the unit */
    OwnWriter astWriters[kOwnWritersMax];
    std::atomic<u32> au32FdGen[kFdsMax];     /* descriptors handed out by the board services */
    std::atomic<u32> u32Looks{0};            /* looks at a file's status by its readers, for the tests */
};

Watch &W() { return Immortal<Watch>(); }

u32 SlotOf(u32 u32Folder, const char *pszName, size_t uLen)
{
    u32 u32Hash = 2166136261u ^ u32Folder;
    for (size_t i = 0; i < uLen; ++i) {
        u32Hash = (u32Hash ^ static_cast<u8>(pszName[i])) * 16777619u;
    }
    return u32Hash & (kSlots - 1);
}

void Bump(std::atomic<u32> &u32Mark)
{
    if (u32Mark.fetch_add(1) + 1 == 0) {
        u32Mark.fetch_add(1);   /* 0 is no mark */
    }
}

/* The folder and every folder beneath it get no marks any more. */
void Lose(Watch &w, u32 u32Folder)
{
    w.abLost[u32Folder].store(true);
    for (u32 i = u32Folder + 1; i < kFolderCount; ++i) {
        if (kFolders[i].iParent >= 0 && w.abLost[kFolders[i].iParent].load()) {
            w.abLost[i].store(true);
        }
    }
}

/* Every mark of the folder and of the folders beneath it moves. */
void BumpFolder(Watch &w, u32 u32Folder)
{
    Bump(w.au32FolderGen[u32Folder]);
    for (u32 i = u32Folder + 1; i < kFolderCount; ++i) {
        for (int iUp = kFolders[i].iParent; iUp >= 0; iUp = kFolders[iUp].iParent) {
            if (static_cast<u32>(iUp) == u32Folder) {
                Bump(w.au32FolderGen[i]);
                break;
            }
        }
    }
}

/* Called with the watch's lock held: the close of a file the unit opened for writing. */
void ReleaseWriter(Watch &w, u32 u32Folder, const char *pszName, u32 u32Slot)
{
    for (OwnWriter &stWriter : w.astWriters) {
        if (stWriter.u32Count != 0 && stWriter.u32Folder == u32Folder && strcmp(stWriter.szName, pszName) == 0) {
            --stWriter.u32Count;
            w.au32OwnOpen[u32Slot].fetch_sub(1);
            return;
        }
    }
}

void Take(Watch &w, const inotify_event &ev)
{
    if ((ev.mask & IN_Q_OVERFLOW) != 0) {
        Lose(w, 0);   /* reports were lost: nothing can be vouched for any more */
        return;
    }
    u32 u32Folder = kFolderCount;
    for (u32 i = 0; i < kFolderCount; ++i) {
        if (w.aiWd[i] == ev.wd && w.aiWd[i] > 0) {
            u32Folder = i;
        }
    }
    if (u32Folder == kFolderCount) {
        return;
    }
    if ((ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
        Lose(w, u32Folder);
        return;
    }
    const size_t uLen = (ev.len != 0) ? strnlen(ev.name, ev.len) : 0;
    if (uLen == 0) {
        if ((ev.mask & IN_ATTRIB) != 0) {
            BumpFolder(w, u32Folder);   /* the folder's own mode or owner: its files may read otherwise */
        }
        return;
    }
    for (u32 i = u32Folder + 1; i < kFolderCount; ++i) {
        if (kFolders[i].iParent == static_cast<int>(u32Folder) && strlen(kFolders[i].pszName) == uLen &&
            memcmp(kFolders[i].pszName, ev.name, uLen) == 0) {
            if ((ev.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0) {
                Lose(w, i);   /* the watched folder's name now leads elsewhere */
            } else if ((ev.mask & IN_ATTRIB) != 0) {
                BumpFolder(w, i);
            }
        }
    }
    if (kFolders[u32Folder].eKind == kEntriesOnly) {
        return;
    }
    const u32 u32Slot = SlotOf(u32Folder, ev.name, uLen);
    /* the mark moves before a writer's close is taken off: a reader that
     * finds no writer any more finds the moved mark */
    Bump(w.au32Marks[u32Slot]);
    if ((ev.mask & IN_CLOSE_WRITE) != 0 && kFolders[u32Folder].eKind == kFiles) {
        ReleaseWriter(w, u32Folder, std::string(ev.name, uLen).c_str(), u32Slot);
    }
}

/* Called with the watch's lock held: every report the kernel holds. */
void Drain(Watch &w)
{
    alignas(inotify_event) char acBuf[8192];
    for (;;) {
        const ssize_t got = read(w.iFd, acBuf, sizeof(acBuf));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        for (ssize_t uAt = 0; uAt + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const inotify_event *pstEv = reinterpret_cast<const inotify_event *>(acBuf + uAt);
            Take(w, *pstEv);
            uAt += static_cast<ssize_t>(sizeof(inotify_event) + pstEv->len);
        }
    }
}

void WatchThread()
{
    pthread_setname_np(pthread_self(), "brd_watch");
    Watch &w = W();
    for (;;) {
        pollfd stPoll{w.iFd, POLLIN, 0};
        if (poll(&stPoll, 1, -1) < 0 && errno != EINTR) {
            Lose(w, 0);
            return;
        }
        NoteWoke();
        std::lock_guard<std::mutex> lock(w.mtx);
        Drain(w);
    }
}

/* The watched folder and name of a board path "/<folder>/<name>"; false for
 * any other path (not in a watched folder, or not written plainly). */
bool FolderAndName(const char *pszBoardPath, u32 *pu32Folder, const char **ppszName)
{
    if (pszBoardPath == nullptr || pszBoardPath[0] != '/') {
        return false;
    }
    const char *pszSlash = strrchr(pszBoardPath, '/');
    const char *pszName = pszSlash + 1;
    const size_t uFolderLen = static_cast<size_t>(pszSlash - pszBoardPath);
    if (*pszName == '\0' || strcmp(pszName, ".") == 0 || strcmp(pszName, "..") == 0) {
        return false;
    }
    for (u32 i = 0; i < kFolderCount; ++i) {
        if (kFolders[i].eKind != kEntriesOnly && strlen(kFolders[i].pszBoard) == uFolderLen &&
            memcmp(kFolders[i].pszBoard, pszBoardPath, uFolderLen) == 0) {
            *pu32Folder = i;
            *ppszName = pszName;
            return true;
        }
    }
    return false;
}

bool Trusted(const Watch &w) { return w.bRunning.load(std::memory_order_acquire) && w.u32RootEpoch == BoardRootEpoch(); }

}  // namespace

void StartBoardWatch()
{
    Watch &w = W();
    std::lock_guard<std::mutex> lock(w.mtx);
    if (w.iFd >= 0 || BRD_Root() == nullptr) {
        return;   /* one watch per process, of the root it started on */
    }
    w.u32RootEpoch = BoardRootEpoch();
    for (u32 i = 0; i < kSlots; ++i) {
        w.au32Marks[i].store(1);
    }
    for (u32 i = 0; i < kFolderCount; ++i) {
        w.au32FolderGen[i].store(1);
        w.abLost[i].store(false);
    }
    w.iFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.iFd < 0) {
        return;
    }
    for (u32 i = 0; i < kFolderCount; ++i) {
        char szHost[BRD_PATH_MAX];
        struct stat st;
        const u32 u32Mask = (kFolders[i].eKind == kFiles) ? kFileMask : (kFolders[i].eKind == kNodes) ? kNodeMask : kEntryMask;
        const bool bMapped = (i == 0) ? snprintf(szHost, sizeof(szHost), "%s", BRD_Root()) < static_cast<int>(sizeof(szHost))
                                      : BRD_MapPath(kFolders[i].pszBoard, szHost, sizeof(szHost)) == 0;
        /* a folder reached through a link, or not there, is not watched */
        w.aiWd[i] = (w.abLost[i].load() || !bMapped || lstat(szHost, &st) != 0 || !S_ISDIR(st.st_mode))
                        ? -1
                        : inotify_add_watch(w.iFd, szHost, u32Mask);
        if (w.aiWd[i] < 0) {
            Lose(w, i);
        }
    }
    w.bRunning.store(true, std::memory_order_release);
    std::thread(WatchThread).detach();
}

u64 BoardWatchMark(const char *pszBoardPath)
{
    Watch &w = W();
    u32 u32Folder = 0;
    const char *pszName = nullptr;
    if (!Trusted(w) || !FolderAndName(pszBoardPath, &u32Folder, &pszName) || w.abLost[u32Folder].load()) {
        return 0;
    }
    const u32 u32Slot = SlotOf(u32Folder, pszName, strlen(pszName));
    if (w.au32OwnOpen[u32Slot].load() != 0) {
        return 0;   /* the unit writes a file of the slot: no mark stands until its close is reported */
    }
    /* the folder's generation and the file's mark, neither ever 0 */
    return (static_cast<u64>(w.au32FolderGen[u32Folder].load()) << 32) | w.au32Marks[u32Slot].load();
}

bool BoardWatchOn() { return W().bRunning.load(std::memory_order_acquire); }

bool BoardWatchSame(const char *pszBoardPath, u64 u64Mark)
{
    return u64Mark != 0 && BoardWatchMark(pszBoardPath) == u64Mark;
}

void BoardWatchSync()
{
    Watch &w = W();
    if (!w.bRunning.load(std::memory_order_acquire)) {
        return;
    }
    const int iErr = errno;
    {
        std::lock_guard<std::mutex> lock(w.mtx);
        Drain(w);
    }
    errno = iErr;
}

void BoardWatchWriterOpens(const char *pszBoardPath)
{
    Watch &w = W();
    u32 u32Folder = 0;
    const char *pszName = nullptr;
    if (!w.bRunning.load(std::memory_order_acquire) || !FolderAndName(pszBoardPath, &u32Folder, &pszName) ||
        kFolders[u32Folder].eKind != kFiles || strlen(pszName) > NAME_MAX) {
        return;
    }
    const u32 u32Slot = SlotOf(u32Folder, pszName, strlen(pszName));
    const int iErr = errno;
    std::lock_guard<std::mutex> lock(w.mtx);
    /* the kernel merges a report with the same one still unread: the close
     * of an earlier write is read first, so this open's close is reported
     * apart from it */
    Drain(w);
    errno = iErr;
    OwnWriter *pstFree = nullptr;
    for (OwnWriter &stWriter : w.astWriters) {
        if (stWriter.u32Count != 0 && stWriter.u32Folder == u32Folder && strcmp(stWriter.szName, pszName) == 0) {
            pstFree = &stWriter;
            break;
        }
        if (stWriter.u32Count == 0 && pstFree == nullptr) {
            pstFree = &stWriter;
        }
    }
    if (pstFree == nullptr) {
        Lose(w, u32Folder);   /* more writers than can be followed */
        return;
    }
    if (pstFree->u32Count == 0) {
        pstFree->u32Folder = u32Folder;
        snprintf(pstFree->szName, sizeof(pstFree->szName), "%s", pszName);
    }
    ++pstFree->u32Count;
    w.au32OwnOpen[u32Slot].fetch_add(1);
}

void BoardWatchWriterFailed(const char *pszBoardPath)
{
    Watch &w = W();
    u32 u32Folder = 0;
    const char *pszName = nullptr;
    if (!w.bRunning.load(std::memory_order_acquire) || !FolderAndName(pszBoardPath, &u32Folder, &pszName) ||
        kFolders[u32Folder].eKind != kFiles) {
        return;
    }
    std::lock_guard<std::mutex> lock(w.mtx);
    ReleaseWriter(w, u32Folder, pszName, SlotOf(u32Folder, pszName, strlen(pszName)));
}

void BoardWatchFdHandedOut(int iFd)
{
    if (iFd >= 0 && static_cast<u32>(iFd) < kFdsMax) {
        W().au32FdGen[iFd].fetch_add(1);
    }
}

u32 BoardWatchFdGen(int iFd)
{
    return (iFd >= 0 && static_cast<u32>(iFd) < kFdsMax) ? W().au32FdGen[iFd].load() : 0u;
}

void BoardWatchNoteLook() { W().u32Looks.fetch_add(1, std::memory_order_relaxed); }

}  // namespace plat

extern "C" u32 SIM_BoardFileLooks(void) { return plat::W().u32Looks.load(); }
