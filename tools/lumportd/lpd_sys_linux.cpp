/*
 * lumportd on a Linux system with the lumport module: the real nodes, a raw
 * SocketCAN socket, the interface-flag requests and the system log. Built
 * only into the static program of ./zev guest, which runs in the virtual
 * machine (never on the host: it would reach the host's own interfaces).
 */
#include "lpd_sys.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

// Most functions here hand their arguments straight to one system call and return its result,
// leaving errno to tell the caller why it failed. Those with steps of their own open the CAN
// socket, change interface flags, scan /proc, detach the standard streams, open the log and create
// directories. No state is kept between calls: a descriptor or stream that an open function
// returns belongs to the caller. LPD_CanOpen comes first on the CAN side, then LPD_CanWait paces
// the non-blocking reads.
bool LPD_SysInit() { return true; }

int LPD_PortOpen(const char *pszPath) { return open(pszPath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }
int LPD_PortGetAttr(int iFd, struct termios *pstTio) { return tcgetattr(iFd, pstTio); }
int LPD_PortSetAttr(int iFd, const struct termios *pstTio) { return tcsetattr(iFd, TCSANOW, pstTio); }

int LPD_PortIoctl(int iFd, unsigned int uiCode, RWBUFK *pstRec)
{
    /* the module's codes come back as the call's own result */
    return ioctl(iFd, uiCode, pstRec);
}

void LPD_PortClose(int iFd) { close(iFd); }

int LPD_CanOpen(const char *pszIf, int iRcvBuf, int *piBufResult)
{
    const int iFd = socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (iFd < 0) {
        return -1;
    }
    struct ifreq stIfr;
    memset(&stIfr, 0, sizeof(stIfr));
    snprintf(stIfr.ifr_name, sizeof(stIfr.ifr_name), "%s", pszIf);
    if (ioctl(iFd, SIOCGIFINDEX, &stIfr) != 0) {
        // close may change errno, so the reason of the failed request is kept and put back for the
        // caller.
        const int iErr = errno;
        close(iFd);
        errno = iErr;
        return -1;
    }
    struct sockaddr_can stAddr;
    memset(&stAddr, 0, sizeof(stAddr));
    stAddr.can_family = AF_CAN;
    // Binding to the index limits the socket to this interface; index 0 would take frames from
    // every CAN interface.
    stAddr.can_ifindex = stIfr.ifr_ifindex;
    if (bind(iFd, reinterpret_cast<struct sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        const int iErr = errno;
        close(iFd);
        errno = iErr;
        return -1;
    }
    // From here a read without a waiting frame returns -1 at once, so waiting is left to
    // LPD_CanWait. The receive buffer's result goes to the caller apart: a refused size does not
    // fail the open.
    fcntl(iFd, F_SETFL, fcntl(iFd, F_GETFL) | O_NONBLOCK);
    *piBufResult = setsockopt(iFd, SOL_SOCKET, SO_RCVBUF, &iRcvBuf, sizeof(iRcvBuf));
    return iFd;
}

int LPD_CanWait(int iFd, unsigned int uiTimeoutMs)
{
    // Without a socket the time-out is slept through, so a loop around this call keeps its pace
    // instead of spinning.
    if (iFd < 0) {
        usleep(uiTimeoutMs * 1000u);
        return 0;
    }
    struct pollfd stPoll = {iFd, POLLIN, 0};
    const int iRet = poll(&stPoll, 1, static_cast<int>(uiTimeoutMs));
    // 1 also covers an error pending on the socket, which the next read then reports; a wait
    // broken by a signal gives -1.
    return (iRet > 0) ? 1 : (iRet == 0) ? 0 : -1;
}

ssize_t LPD_CanRead(int iFd, void *pFrame, size_t len) { return read(iFd, pFrame, len); }
ssize_t LPD_CanWrite(int iFd, const void *pFrame, size_t len) { return write(iFd, pFrame, len); }

static int IfFlags(const char *pszIf, short *psFlags, bool bSet)
{
    // The socket is only a handle for the interface request, so the flags can be reached without
    // an open CAN socket.
    const int iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iFd < 0) {
        return -1;
    }
    struct ifreq stIfr;
    memset(&stIfr, 0, sizeof(stIfr));
    snprintf(stIfr.ifr_name, sizeof(stIfr.ifr_name), "%s", pszIf);
    // Setting replaces the whole flag word, so a caller that wants to change one bit must read the
    // flags first.
    stIfr.ifr_flags = bSet ? *psFlags : 0;
    const int iRet = ioctl(iFd, bSet ? SIOCSIFFLAGS : SIOCGIFFLAGS, &stIfr);
    if (!bSet && iRet == 0) {
        *psFlags = stIfr.ifr_flags;
    }
    close(iFd);
    return (iRet == 0) ? 0 : -1;
}

int LPD_IfGetFlags(const char *pszIf, short *psFlags) { return IfFlags(pszIf, psFlags, false); }
int LPD_IfSetFlags(const char *pszIf, short sFlags) { return IfFlags(pszIf, &sFlags, true); }

int LPD_OthersNamed(const char *pszName)
{
    if (pszName == nullptr || *pszName == '\0') {
        return -1;
    }
    DIR *pDir = opendir("/proc");
    if (pDir == nullptr) {
        return -1;
    }
    int iOthers = 0;
    const pid_t self = getpid();
    while (struct dirent *pEnt = readdir(pDir)) {
        char *pEnd = nullptr;
        const long lPid = strtol(pEnt->d_name, &pEnd, 10);
        // Only names made of digits alone are processes: "self" stops at its first character,
        // "12ab" at the "a". The caller's own process is not counted.
        if (pEnd == pEnt->d_name || *pEnd != '\0' || lPid == self) {
            continue;
        }
        char szPath[64];
        snprintf(szPath, sizeof(szPath), "/proc/%ld/comm", lPid);
        FILE *pFile = fopen(szPath, "re");
        // A process may end between the directory read and this open; it is then passed over.
        if (pFile == nullptr) {
            continue;
        }
        char szComm[64] = {0};
        if (fgets(szComm, sizeof(szComm), pFile) != nullptr) {
            szComm[strcspn(szComm, "\n")] = '\0';
            /* the kernel keeps 15 characters of a name */
            if (strncmp(szComm, pszName, 15) == 0) {
                ++iOthers;
            }
        }
        fclose(pFile);
    }
    closedir(pDir);
    return iOthers;
}

void LPD_DetachStd()
{
    const int iNull = open("/dev/null", O_RDWR);
    if (iNull < 0) {
        return;
    }
    // Whatever descriptors 0 to 19 referred to is closed by dup2, so files that must stay open
    // have to be opened after this call.
    for (int i = 0; i < 20; ++i) {
        if (i != iNull) {
            dup2(iNull, i);
        }
    }
    // A null descriptor below 20 is itself one of the redirected ones and must stay open.
    if (iNull >= 20) {
        close(iNull);
    }
}

int LPD_ChdirRoot() { return chdir("/"); }
void LPD_OpenSyslog() { openlog("FrameParseDispense", LOG_PID, LOG_DAEMON); }
void LPD_Syslog(int iPriority, const char *pszText) { syslog(iPriority, "%s", pszText); }
void LPD_NoteStarted() {}

FILE *LPD_LogOpen(const char *pszPath)
{
    const int iFd = open(pszPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (iFd < 0) {
        return nullptr;
    }
    FILE *pFile = fdopen(iFd, "a");
    // On success the stream owns the descriptor and fclose closes both; on failure it is still
    // ours to close.
    if (pFile == nullptr) {
        close(iFd);
    }
    return pFile;
}

int LPD_MkdirAll(const char *pszPath)
{
    char szPath[256];
    snprintf(szPath, sizeof(szPath), "%s", pszPath);
    // Starting at the second character skips a leading slash. "/a/b/c" makes "/a" and "/a/b" here
    // and "/a/b/c" after the loop, whose result alone decides.
    for (char *p = szPath + 1; *p != '\0'; ++p) {
        if (*p == '/') {
            *p = '\0';
            mkdir(szPath, 0755);
            *p = '/';
        }
    }
    return (mkdir(szPath, 0755) == 0 || errno == EEXIST) ? 0 : -1;
}

int LPD_Remove(const char *pszPath) { return unlink(pszPath); }
int LPD_Rename(const char *pszFrom, const char *pszTo) { return rename(pszFrom, pszTo); }

void LPD_Now(struct timeval *pstNow) { gettimeofday(pstNow, nullptr); }

time_t LPD_MonoSeconds()
{
    // This clock does not jump when the date is set, unlike the one behind LPD_Now, so it suits
    // measuring intervals.
    struct timespec stNow;
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return stNow.tv_sec;
}

void LPD_SleepUs(unsigned int uiUs) { usleep(uiUs); }
