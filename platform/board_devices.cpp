/*
 * Simulated devices of the board that the board drivers reach through a
 * descriptor: the battery-backed real-time clocks and the board-support
 * package's identification device /dev/bsp_prj. Also the board's Linux
 * clock, which is the platform's system time on the simulated board, and
 * the wait for a descriptor on the platform's clock.
 *
 * A clock file holds the clock's offset in seconds to the board's
 * free-running calendar, so the clock keeps pace with the virtual clock while
 * the unit runs and with the host's calendar while it is off, and a test can
 * preset it before the unit starts.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace {

constexpr s64 kNsPerSecond = 1000000000ll;

s64 FreeRunSeconds()
{
    s64 s64Ns = plat::BoardFreeRunUtcNs();
    return (s64Ns >= 0) ? s64Ns / kNsPerSecond : -((-s64Ns + kNsPerSecond - 1) / kNsPerSecond);
}

bool ReadOffset(int iFd, s64 *ps64Offset)
{
    char szText[32] = {0};
    ssize_t got = pread(iFd, szText, sizeof(szText) - 1, 0);
    if (got <= 0) {
        return false;
    }
    szText[got] = '\0';
    char *pszEnd = nullptr;
    errno = 0;
    long long llOffset = strtoll(szText, &pszEnd, 10);
    if (pszEnd == szText || errno != 0) {
        return false;
    }
    while (*pszEnd == '\n' || *pszEnd == ' ' || *pszEnd == '\r' || *pszEnd == '\t') {
        ++pszEnd;
    }
    if (*pszEnd != '\0') {
        return false;
    }
    *ps64Offset = llOffset;
    return true;
}

}  // namespace

int BRD_RtcReadTime(int iFd, u32 *pu32Seconds)
{
    if (iFd < 0 || pu32Seconds == nullptr) {
        errno = EBADF;
        return -1;
    }
    s64 s64Offset = 0;
    if (!ReadOffset(iFd, &s64Offset)) {
        errno = EINVAL;   /* what the kernel says of a clock that lost its time */
        return -1;
    }
    s64 s64Now = FreeRunSeconds() + s64Offset;
    if (s64Now < 0 || s64Now > 0xFFFFFFFFll) {
        errno = EINVAL;
        return -1;
    }
    *pu32Seconds = static_cast<u32>(s64Now);
    return 0;
}

int BRD_RtcSetTime(int iFd, u32 u32Seconds)
{
    if (iFd < 0) {
        errno = EBADF;
        return -1;
    }
    char szText[32];
    int iLen = snprintf(szText, sizeof(szText), "%lld\n", static_cast<long long>(u32Seconds - FreeRunSeconds()));
    if (ftruncate(iFd, 0) != 0 || pwrite(iFd, szText, static_cast<size_t>(iLen), 0) != iLen) {
        return -1;
    }
    return 0;
}

namespace {

/* The board path last found for an open file, with what identifies the file:
 * a device's node is never written, so its device, inode and change time
 * stay while it is the same node. While the board's watch has seen no close,
 * no replacement and no change of status of the node, and no board service
 * handed the descriptor's number out anew, the descriptor still holds it. */
struct FdName {
    dev_t dev;
    ino_t ino;
    timespec ctim;
    std::string root;
    std::string path;
    u64 u64Mark;    /* the watch's mark of the node when it was found, 0 none */
    u32 u32FdGen;   /* the number's hand-out count then */
};

bool SameFile(const FdName &name, const struct stat &st, const char *pszRoot)
{
    return name.dev == st.st_dev && name.ino == st.st_ino && name.ctim.tv_sec == st.st_ctim.tv_sec &&
           name.ctim.tv_nsec == st.st_ctim.tv_nsec && name.root == pszRoot;
}

bool SameIdentity(const struct stat &stA, const struct stat &stB)
{
    return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino && stA.st_ctim.tv_sec == stB.st_ctim.tv_sec &&
           stA.st_ctim.tv_nsec == stB.st_ctim.tv_nsec;
}

}  // namespace

std::string plat::BoardPathOfFd(int iFd)
{
    /* the drivers ask for every line of a device: a name found once is kept per
     * thread while the descriptor still holds that same file under that root */
    thread_local std::unordered_map<int, FdName> t_names;
    thread_local u32 t_u32RootEpoch = 0;
    if (t_u32RootEpoch != plat::BoardRootEpoch()) {
        t_names.clear();
        t_u32RootEpoch = plat::BoardRootEpoch();
    }
    auto it = t_names.find(iFd);
    if (it != t_names.end() && iFd < plat::kBoardWatchFds && plat::BoardWatchSame(it->second.path.c_str(), it->second.u64Mark) &&
        plat::BoardWatchFdGen(iFd) == it->second.u32FdGen) {
        return it->second.path;
    }
    const u32 u32FdGen = plat::BoardWatchFdGen(iFd);
    const char *pszRoot = BRD_Root();
    struct stat st;
    plat::BoardWatchNoteLook();
    if (pszRoot == nullptr || fstat(iFd, &st) != 0) {
        return "";
    }
    if (it != t_names.end() && SameFile(it->second, st, pszRoot)) {
        /* still the same: the watch's mark taken now, and the descriptor
         * looked at once more after it, vouch for it from here on */
        const u64 u64Mark = plat::BoardWatchMark(it->second.path.c_str());
        struct stat stAfter;
        it->second.u64Mark = (u64Mark != 0 && fstat(iFd, &stAfter) == 0 && SameIdentity(st, stAfter)) ? u64Mark : 0;
        it->second.u32FdGen = u32FdGen;
        return it->second.path;
    }
    char szLink[64];
    snprintf(szLink, sizeof(szLink), "/proc/self/fd/%d", iFd);
    char szHost[BRD_PATH_MAX];
    ssize_t len = readlink(szLink, szHost, sizeof(szHost) - 1);
    if (len <= 0) {
        return "";
    }
    szHost[len] = '\0';
    /* the kernel names the open file by its real place already: only the root is taken off */
    const size_t rootLen = strlen(pszRoot);
    if (strncmp(szHost, pszRoot, rootLen) != 0 || szHost[rootLen] != '/') {
        return "";
    }
    std::string path(szHost + rootLen);
    t_names[iFd] = FdName{st.st_dev, st.st_ino, st.st_ctim, pszRoot, path, 0, u32FdGen};
    return path;
}

namespace {

int BspPrjName(char *pszName)
{
    constexpr size_t kNameBuf = 30;
    FILE *pFile = BRD_FOpen("/sim/dev/bsp_prj", "r");
    if (pFile == nullptr) {
        errno = ENODEV;
        return -1;
    }
    char szLine[kNameBuf] = {0};
    if (fgets(szLine, sizeof(szLine), pFile) == nullptr) {
        szLine[0] = '\0';
    }
    fclose(pFile);
    szLine[strcspn(szLine, "\r\n")] = '\0';
    memcpy(pszName, szLine, kNameBuf);
    return 0;
}

}  // namespace

int BRD_DevIoctl(int iFd, unsigned long ulRequest, void *pArg)
{
    if (iFd < 0) {
        errno = EBADF;
        return -1;
    }
    const std::string path = plat::BoardPathOfFd(iFd);
    if (path == "/dev/bsp_prj" && ulRequest == BRD_BSP_PRJ_GET_NAME && pArg != nullptr) {
        return BspPrjName(static_cast<char *>(pArg));
    }
    if (BRD_SimDevIsNode(path.c_str())) {
        return BRD_SimDevIoctl(path.c_str(), ulRequest, pArg);
    }
    if (path == "/dev/lcd") {
        return plat::LcdIoctl(ulRequest, pArg);
    }
    if (path == "/dev/LED" || path == "/dev/key") {
        return plat::PanelIoctl(path, ulRequest, pArg);
    }
    errno = ENOTTY;
    return -1;
}

ssize_t BRD_DevRead(int iFd, void *pBuf, size_t count)
{
    if (iFd < 0) {
        errno = EBADF;
        return -1;
    }
    const std::string path = plat::BoardPathOfFd(iFd);
    if (BRD_SimDevIsNode(path.c_str())) {
        return BRD_SimDevRead(path.c_str(), pBuf, count);
    }
    if (path == "/dev/key") {
        return plat::KeyRead(pBuf, count);
    }
    return read(iFd, pBuf, count);
}

int BRD_SetTimeOfDay(u32 u32Seconds)
{
    SysTime stTime{};
    QTA_SystimeSec2Time(u32Seconds, &stTime);
    stTime.u32MilliSec = 0;
    return (QTA_SystimeSet(&stTime) == QTA_OK) ? 0 : -1;
}

int BRD_WaitReadable(int iFd, u32 u32TimeoutMs)
{
    if (iFd < 0) {
        errno = EBADF;
        return -1;
    }
    auto tpDeadline = plat::RealDeadlineAfterMs(u32TimeoutMs);
    for (;;) {
        s64 s64NsLeft = std::chrono::duration_cast<std::chrono::nanoseconds>(tpDeadline - plat::RealClock::now()).count();
        if (s64NsLeft < 0) {
            s64NsLeft = 0;
        }
        /* host milliseconds, rounded up so that a short wait still waits */
        s64 s64WaitMs = (s64NsLeft + 999999) / 1000000;
        pollfd stPoll{iFd, POLLIN, 0};
        int iRet = poll(&stPoll, 1, static_cast<int>(s64WaitMs < 0x7FFFFFFF ? s64WaitMs : 0x7FFFFFFF));
        plat::NoteWoke();
        if (iRet > 0) {
            return ((stPoll.revents & POLLNVAL) != 0) ? -1 : 1;
        }
        if (iRet == 0 && plat::RealClock::now() >= tpDeadline) {
            return 0;
        }
        if (iRet < 0 && errno != EINTR) {
            return -1;
        }
    }
}
