/*
 * lumportd on the simulated board. Board paths, the process table, the
 * system log (sim/syslog) and can1 (the board's user-space bus sim/can/can1,
 * its flags in the board's CAN service) come from the platform's board
 * layer. "/dev/ttySV0".."/dev/ttySV8" are the user-space build of the
 * lumport module (vs_core) between the daemon and the board's ttySV
 * pseudo-terminals, whose other end the unit holds:
 *   - what the unit writes is read from the pseudo-terminal's board end
 *     (sim/tty/ttySVn, opened again when the unit makes a new one) and
 *     packed into items, the ninth-bit form of mark and space parity
 *     decoded;
 *   - each settings call of the unit reaches the port as a datagram of its
 *     termios control flags on the socket sim/tty/ttySVn.termios (the
 *     board's serial service sends it) and queues a settings item, as the
 *     module's set_termios does; the daemon's own settings calls go straight
 *     to it;
 *   - TIOC_WRITE characters go to the pseudo-terminal for the unit to read.
 * Pending settings are taken before pending characters when the daemon
 * reads a port. The private ioctls never reach a host tty. A board file
 * sim/dev/lumport holding "absent 1" stands for a board without the module.
 */
#include "lpd_sys.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "board.h"
#include "board_tty_peer.h"
#include "qta.h"
#include "vs_core.h"

namespace {

constexpr unsigned kXmitSize = 4096;   /* the serial core's transmit buffer */
constexpr u32 kPeerCheckMs = 100;
constexpr u8 kEsc = 0xFF;

struct SimPort {
    int iHandle = -1;        /* what the daemon holds */
    plat::TtyPeer peer{""};  /* the board end of the unit's pseudo-terminal */
    u64 u64CheckedMs = 0;
    int iSettings = -1;      /* the settings socket */
    std::string settingsPath;
    struct termios stTio {};
    unsigned char aucXmit[kXmitSize] = {};
    unsigned uiHead = 0;
    unsigned uiTail = 0;
    int iDecode = 0;         /* 0 plain, 1 after FF, 2 after FF 00 */
};

struct SimState {
    std::recursive_mutex mtx;
    bool bModule = false;
    SimPort aPorts[VS_PORTS];
};

SimState &Sim()
{
    static SimState *pState = new SimState();
    return *pState;
}

u64 NowMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return (static_cast<u64>(u32High) << 32) | u32Low;
}

int LineOfPath(const char *pszPath)
{
    if (pszPath == nullptr || strncmp(pszPath, "/dev/ttySV", 10) != 0 || pszPath[10] < '0' || pszPath[10] > '8' ||
        pszPath[11] != '\0') {
        return -1;
    }
    return pszPath[10] - '0';
}

SimPort *PortOf(int iHandle, unsigned *puLine)
{
    if (iHandle < 0) {
        return nullptr;
    }
    SimState &st = Sim();
    for (unsigned i = 0; i < VS_PORTS; ++i) {
        if (st.aPorts[i].iHandle == iHandle) {
            *puLine = i;
            return &st.aPorts[i];
        }
    }
    return nullptr;
}

std::string HostOf(const std::string &boardPath)
{
    char szHost[BRD_PATH_MAX];
    return (BRD_MapPath(boardPath.c_str(), szHost, sizeof(szHost)) == 0) ? std::string(szHost) : std::string();
}

/* The serial core's rate for the control flags, as uart_get_baud_rate gives
 * it for a driver of 110..921600 bit/s: B0 is 9600, a rate outside is moved
 * just inside. */
unsigned BaudOf(tcflag_t cflag)
{
    struct Rate {
        tcflag_t code;
        unsigned uiBaud;
    };
    static const Rate kRates[] = {
        {B0, 0},           {B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
        {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},       {B1200, 1200},
        {B1800, 1800},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
        {B38400, 38400},   {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B500000, 500000}, {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000}, {B1152000, 1152000},
        {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
        {B3500000, 3500000}, {B4000000, 4000000},
    };
    unsigned uiBaud = 9600;
    for (const Rate &r : kRates) {
        if ((cflag & CBAUD) == r.code) {
            uiBaud = r.uiBaud;
            break;
        }
    }
    if (uiBaud == 0) {
        return 9600;
    }
    if (uiBaud < 110) {
        return 111;
    }
    return (uiBaud > 921600) ? 921599 : uiBaud;
}

/* Opens the board end of the unit's pseudo-terminal, again when it made a
 * new one (board_tty_peer.h says which terminal a line is). */
void CheckPeer(SimPort &port)
{
    const u64 u64Now = NowMs();
    if (port.peer.Fd() >= 0 && u64Now - port.u64CheckedMs < kPeerCheckMs) {
        return;
    }
    port.u64CheckedMs = u64Now;
    const bool bWasOpen = port.peer.Fd() >= 0;
    if (port.peer.Check() || (bWasOpen && port.peer.Fd() < 0)) {
        port.iDecode = 0;
    }
}

/* Settings the unit made since the last look, in their order. */
void TakeSettings(unsigned uiLine, SimPort &port)
{
    if (port.iSettings < 0) {
        return;
    }
    u8 au8Rec[8];
    ssize_t got;
    while ((got = recv(port.iSettings, au8Rec, sizeof(au8Rec), MSG_DONTWAIT)) >= 0) {
        if (got != 4) {
            continue;   /* not a record of the serial service */
        }
        const tcflag_t cflag = static_cast<tcflag_t>(au8Rec[0] | (au8Rec[1] << 8) | (au8Rec[2] << 16) |
                                                     (static_cast<u32>(au8Rec[3]) << 24));
        vs_set_termios_core(uiLine, BaudOf(cflag), cflag);
    }
}

/* One received byte of the unit's line in the line's form: the ninth-bit
 * form of mark and space parity is taken apart (board_serial.cpp). */
bool Decode(SimPort &port, u8 ucParity, u8 b, u8 *pOut)
{
    if (ucParity != PARITY_TYPE_MARK && ucParity != PARITY_TYPE_SPACE) {
        *pOut = b;
        return true;
    }
    switch (port.iDecode) {
    case 0:
        if (b == kEsc) {
            port.iDecode = 1;
            return false;
        }
        *pOut = b;
        return true;
    case 1:
        port.iDecode = (b == 0x00) ? 2 : 0;
        *pOut = b;   /* FF FF is a data byte FF */
        return b != 0x00;
    default:
        port.iDecode = 0;
        *pOut = b;
        return true;
    }
}

/* What the unit wrote, packed into items as the module's start_tx does. */
void TakeOutput(unsigned uiLine, SimPort &port)
{
    if (port.peer.Fd() < 0) {
        return;
    }
    VS_SETCOM stSet;
    if (GetComSet(&s_ComMgr, uiLine, &stSet) != 0) {
        return;
    }
    for (;;) {
        const unsigned uiFree = (port.uiTail + kXmitSize - port.uiHead - 1) % kXmitSize;
        if (uiFree == 0) {
            break;
        }
        u8 au8Raw[512];
        const ssize_t got = read(port.peer.Fd(), au8Raw, (uiFree < sizeof(au8Raw)) ? uiFree : sizeof(au8Raw));
        if (got <= 0) {
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                port.peer.HungUp();   /* the unit closed its end: look for its next one */
                port.iDecode = 0;
            }
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            u8 b = 0;
            if (Decode(port, stSet.m_ucEvent, au8Raw[i], &b)) {
                port.aucXmit[port.uiHead] = b;
                port.uiHead = (port.uiHead + 1) % kXmitSize;
            }
        }
        vs_tx_chars_core(uiLine, port.aucXmit, kXmitSize, port.uiHead, &port.uiTail);
    }
}

}  // namespace

/* ---- the user-space build's side of the module handlers ---- */
extern "C" {

int vs_copy_from_user(void *pDst, unsigned long ulSrc, unsigned long ulLen)
{
    if (pDst == nullptr || ulSrc == 0) {
        return 1;
    }
    memcpy(pDst, reinterpret_cast<const void *>(ulSrc), ulLen);
    return 0;
}

int vs_copy_to_user(unsigned long ulDst, const void *pSrc, unsigned long ulLen)
{
    if (ulDst == 0 || pSrc == nullptr) {
        return 1;
    }
    memcpy(reinterpret_cast<void *>(ulDst), pSrc, ulLen);
    return 0;
}

/* the module is inside the daemon itself: its one caller */
int vs_may_inject(void) { return 1; }

void vs_rx_chars(unsigned int uiLine, const unsigned char *pucChars, unsigned int uiLen)
{
    if (uiLine >= VS_PORTS || pucChars == nullptr) {
        return;
    }
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    SimPort &port = st.aPorts[uiLine];
    CheckPeer(port);
    if (port.peer.Fd() < 0 || uiLen == 0) {
        return;
    }
    VS_SETCOM stSet;
    const u8 ucParity = (GetComSet(&s_ComMgr, uiLine, &stSet) == 0) ? stSet.m_ucEvent : static_cast<u8>(PARITY_TYPE_NONE);
    std::string wire;
    for (unsigned i = 0; i < uiLen; ++i) {
        if (ucParity == PARITY_TYPE_MARK) {
            wire += static_cast<char>(kEsc);
            wire += '\0';
        }
        wire += static_cast<char>(pucChars[i]);
        if (ucParity == PARITY_TYPE_SPACE && pucChars[i] == kEsc) {
            wire += static_cast<char>(kEsc);
        }
    }
    /* what the unit's buffer cannot take is lost, as on a line */
    ssize_t n = write(port.peer.Fd(), wire.data(), wire.size());
    (void)n;
}

}  // extern "C"

bool LPD_SysInit()
{
    if (BRD_Root() == nullptr) {
        fprintf(stderr, "lumportd: no board root: set ZEV_BOARD_ROOT to the folder of the simulated board\n");
        return false;
    }
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    char szState[32] = {0};
    FILE *pFile = BRD_FOpen("/sim/dev/lumport", "r");
    if (pFile != nullptr) {
        size_t got = fread(szState, 1, sizeof(szState) - 1, pFile);
        szState[got] = '\0';
        fclose(pFile);
    }
    st.bModule = strncmp(szState, "absent 1", 8) != 0 && Com_Init() == 0;
    return true;
}

int LPD_PortOpen(const char *pszPath)
{
    const int iLine = LineOfPath(pszPath);
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    if (iLine < 0 || !st.bModule) {
        errno = ENOENT;
        return -1;
    }
    SimPort &port = st.aPorts[iLine];
    if (port.iHandle >= 0) {
        errno = EBUSY;
        return -1;
    }
    port.iHandle = eventfd(0, EFD_CLOEXEC);
    if (port.iHandle < 0) {
        return -1;
    }
    port.stTio = termios{};
    port.stTio.c_cflag = B9600 | CS8 | CREAD | HUPCL | CLOCAL;
    port.uiHead = port.uiTail = 0;
    port.peer = plat::TtyPeer("ttySV" + std::to_string(iLine));
    /* the settings socket of the line; a stale one of an earlier daemon is replaced */
    BRD_MkdirAll("/sim/tty", 0755);
    port.settingsPath = HostOf("/sim/tty/ttySV" + std::to_string(iLine) + ".termios");
    sockaddr_un stAddr{};
    stAddr.sun_family = AF_UNIX;
    if (!port.settingsPath.empty() && port.settingsPath.size() < sizeof(stAddr.sun_path)) {
        memcpy(stAddr.sun_path, port.settingsPath.c_str(), port.settingsPath.size() + 1);
        port.iSettings = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        unlink(port.settingsPath.c_str());
        if (port.iSettings >= 0 && bind(port.iSettings, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
            close(port.iSettings);
            port.iSettings = -1;
        }
    }
    CheckPeer(port);
    return port.iHandle;
}

int LPD_PortGetAttr(int iFd, struct termios *pstTio)
{
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    unsigned uLine = 0;
    SimPort *pPort = PortOf(iFd, &uLine);
    if (pPort == nullptr || pstTio == nullptr) {
        errno = EBADF;
        return -1;
    }
    *pstTio = pPort->stTio;
    return 0;
}

int LPD_PortSetAttr(int iFd, const struct termios *pstTio)
{
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    unsigned uLine = 0;
    SimPort *pPort = PortOf(iFd, &uLine);
    if (pPort == nullptr || pstTio == nullptr) {
        errno = EBADF;
        return -1;
    }
    pPort->stTio = *pstTio;
    vs_set_termios_core(uLine, BaudOf(pstTio->c_cflag), pstTio->c_cflag);
    return 0;
}

int LPD_PortIoctl(int iFd, unsigned int uiCode, RWBUFK *pstRec)
{
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    unsigned uLine = 0;
    SimPort *pPort = PortOf(iFd, &uLine);
    if (pPort == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (uiCode == TIOC_READ) {
        CheckPeer(*pPort);
        TakeSettings(uLine, *pPort);
        TakeOutput(uLine, *pPort);
    }
    const long lRet = vs_ioctl_core(uLine, uiCode, reinterpret_cast<unsigned long>(pstRec));
    if (lRet == -VS_ENOIOCTLCMD) {
        errno = ENOTTY;   /* as the tty layer answers a request nobody takes */
        return -1;
    }
    if (lRet == -VS_EFAULT) {
        errno = EFAULT;
        return -1;
    }
    return static_cast<int>(lRet);
}

void LPD_PortClose(int iFd)
{
    SimState &st = Sim();
    std::lock_guard<std::recursive_mutex> lock(st.mtx);
    unsigned uLine = 0;
    SimPort *pPort = PortOf(iFd, &uLine);
    if (pPort == nullptr) {
        return;
    }
    pPort->peer.Close();
    if (pPort->iSettings >= 0) {
        close(pPort->iSettings);
        unlink(pPort->settingsPath.c_str());
    }
    close(pPort->iHandle);
    *pPort = SimPort{};
}

int LPD_CanOpen(const char *pszIf, int iRcvBuf, int *piBufResult)
{
    const int iIndex = BRD_CanIfIndex(pszIf);
    if (iIndex < 0) {
        return -1;
    }
    /* the board's start-up brings the interface up before the daemon runs */
    short sFlags = 0;
    if (BRD_CanGetFlags(pszIf, &sFlags) == 0 && (sFlags & IFF_UP) == 0) {
        BRD_CanSetFlags(pszIf, static_cast<short>(sFlags | IFF_UP | IFF_RUNNING));
    }
    const std::string folder = std::string("/sim/can/") + pszIf;
    BRD_MkdirAll(folder.c_str(), 0755);
    const int iFd = BRD_CanSocket();
    if (iFd < 0) {
        return -1;
    }
    if (BRD_CanBind(iFd, iIndex) != 0) {
        const int iErr = errno;
        BRD_CanClose(iFd);
        errno = iErr;
        return -1;
    }
    fcntl(iFd, F_SETFL, fcntl(iFd, F_GETFL) | O_NONBLOCK);
    *piBufResult = setsockopt(iFd, SOL_SOCKET, SO_RCVBUF, &iRcvBuf, sizeof(iRcvBuf));
    return iFd;
}

int LPD_CanWait(int iFd, unsigned int uiTimeoutMs)
{
    if (iFd < 0) {
        QTA_TaskDelay(uiTimeoutMs);
        return 0;
    }
    return BRD_WaitReadable(iFd, uiTimeoutMs);
}

ssize_t LPD_CanRead(int iFd, void *pFrame, size_t len) { return BRD_CanRecv(iFd, pFrame, len); }

ssize_t LPD_CanWrite(int iFd, const void *pFrame, size_t len)
{
    if (iFd < 0) {
        errno = EBADF;
        return -1;
    }
    return BRD_CanSend(iFd, pFrame, len);
}

int LPD_IfGetFlags(const char *pszIf, short *psFlags) { return BRD_CanGetFlags(pszIf, psFlags); }

int LPD_IfSetFlags(const char *pszIf, short sFlags) { return BRD_CanSetFlags(pszIf, sFlags); }

int LPD_OthersNamed(const char *pszName)
{
    if (pszName == nullptr || *pszName == '\0') {
        return -1;
    }
    /* the board's pidof: only processes of this board, the name one word */
    const char *const apszArgv[] = {"pidof", pszName, nullptr};
    FILE *pCmd = BRD_PopenArgv(apszArgv, "r");
    if (pCmd == nullptr) {
        return -1;
    }
    int iOthers = 0;
    char szLine[512];
    if (fgets(szLine, sizeof(szLine), pCmd) != nullptr) {
        char *pszSave = nullptr;
        for (char *pszWord = strtok_r(szLine, " \t\n", &pszSave); pszWord != nullptr;
             pszWord = strtok_r(nullptr, " \t\n", &pszSave)) {
            if (atoi(pszWord) != getpid()) {
                ++iOthers;
            }
        }
    }
    BRD_Pclose(pCmd);
    return iOthers;
}

void LPD_DetachStd()
{
    /* the standard descriptors only: the platform's own stay open */
    const int iNull = open("/dev/null", O_RDWR | O_CLOEXEC);   /* a host sink, as the board shell keeps it */
    if (iNull < 0) {
        return;
    }
    for (int i = 0; i <= 2; ++i) {
        dup2(iNull, i);
    }
    if (iNull > 2) {
        close(iNull);
    }
}

int LPD_ChdirRoot() { return BRD_Chdir("/"); }

void LPD_OpenSyslog() {}

void LPD_Syslog(int, const char *pszText)
{
    char szTime[32];
    struct timeval stNow;
    LPD_Now(&stNow);
    struct tm stTm;
    time_t tSec = stNow.tv_sec;
    gmtime_r(&tSec, &stTm);
    strftime(szTime, sizeof(szTime), "%b %e %H:%M:%S", &stTm);
    char szLine[512];
    snprintf(szLine, sizeof(szLine), "%s FrameParseDispense[%d]: %s\n", szTime, static_cast<int>(getpid()), pszText);
    const int iFd = BRD_Open("/sim/syslog", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (iFd >= 0) {
        ssize_t n = write(iFd, szLine, strlen(szLine));
        (void)n;
        close(iFd);
    }
}

void LPD_NoteStarted()
{
    BRD_NoteBoardProgram("lumportd");
    /* the board goes off with its unit: a detached daemon ends when the unit that started it has ended */
    const char *pszUnit = getenv("ZEV_UNIT_PID");
    const pid_t unit = (pszUnit != nullptr) ? static_cast<pid_t>(atoi(pszUnit)) : 0;
    if (unit > 0 && unit != getpid()) {
        std::thread([unit] {
            while (kill(unit, 0) == 0 || errno == EPERM) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            _exit(0);
        }).detach();
    }
}

FILE *LPD_LogOpen(const char *pszPath)
{
    const int iFd = BRD_Open(pszPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (iFd < 0) {
        return nullptr;
    }
    FILE *pFile = fdopen(iFd, "a");
    if (pFile == nullptr) {
        close(iFd);
    }
    return pFile;
}

int LPD_MkdirAll(const char *pszPath) { return BRD_MkdirAll(pszPath, 0755); }
int LPD_Remove(const char *pszPath) { return BRD_Unlink(pszPath); }
int LPD_Rename(const char *pszFrom, const char *pszTo) { return BRD_Rename(pszFrom, pszTo); }

void LPD_Now(struct timeval *pstNow)
{
    SysTime stNow{};
    QTA_SystimeGet(&stNow);
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low);
    pstNow->tv_sec = static_cast<time_t>((static_cast<u64>(u32High) << 32) | u32Low);
    pstNow->tv_usec = static_cast<suseconds_t>(stNow.u32MilliSec) * 1000;
}

time_t LPD_MonoSeconds() { return static_cast<time_t>(NowMs() / 1000u); }

void LPD_SleepUs(unsigned int uiUs)
{
    if (uiUs >= 1000) {
        QTA_TaskDelay(uiUs / 1000);
    } else {
        usleep(uiUs);
    }
}
