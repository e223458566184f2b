/*
 * The board's serial service. Each serial node of the board ("/dev/ttyS1"
 * .. "/dev/ttyS5", "/dev/ttySV0" .. "/dev/ttySV8") is a pseudo-terminal pair
 * made when the unit opens the node: the unit holds the master side, and
 * the other side is published as the link sim/tty/<node> for tests and real
 * serial programs. The unit also keeps that side open itself, so a peer may
 * come and go without the line hanging up, and keeps it raw.
 *
 * Line settings and the board serial driver's private requests stay in the
 * service (the host's tty layer would give 0x100B and 0x5433..0x5437 other
 * meanings): it keeps the termios record, the ninth-bit receive mode and
 * the private values per line.
 *
 * The ninth bit travels in the termios PARMRK form. While a line is set to
 * mark parity every byte sent goes out as FF 00 X; with space parity a data
 * byte FF goes out as FF FF and any other byte as itself. With mark or space
 * parity the received form is decoded: in ninth-bit receive mode the unit
 * reads {character, flag} pairs (flag 1 for FF 00 X), otherwise only the
 * characters. Other parities pass bytes unchanged.
 *
 * The master side never blocks: what a peer does not read is dropped once
 * the pseudo-terminal's buffer is full, as on a wire nobody listens to.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace {

constexpr u32 kLines = 16;
constexpr u8 kEsc = 0xFF;

enum DecodeState : u8 { kPlain, kAfterFf, kAfterFf00 };

struct Line {
    int iMaster = -1;
    int iSlave = -1;
    std::string node;
    termios stTio{};
    bool bNinthRx = false;
    unsigned long aulPrivate[3] = {0, 0, 0};   /* 0x5435, 0x5436, 0x5437 */
    DecodeState eDecode = kPlain;
    /* where its settings calls are told (TellListener): the listener's board path and
     * address, as mapped under the root of that epoch, and a socket kept for them */
    std::string tellBoard;
    int iTellFd = -1;
    bool bTellConnected = false;
    u64 u64TellAbsentMark = 0;   /* the watch's mark of its path when no listener was found */
    u32 u32TellEpoch = 0;
    sockaddr_un stTellAddr{};
};

struct SerialState {
    std::mutex mtx;
    Line astLines[kLines];
};

SerialState &Serial() { return plat::Immortal<SerialState>(); }

Line *Find(SerialState &st, int iFd)
{
    for (Line &line : st.astLines) {
        if (line.iMaster >= 0 && line.iMaster == iFd) {
            return &line;
        }
    }
    return nullptr;
}

bool NodeAllowed(const char *pszNode, std::string *pName)
{
    static const char *const kNodes[] = {"/dev/ttyS1",  "/dev/ttyS2",  "/dev/ttyS3",  "/dev/ttyS4",  "/dev/ttyS5",
                                         "/dev/ttySV0", "/dev/ttySV1", "/dev/ttySV2", "/dev/ttySV3", "/dev/ttySV4",
                                         "/dev/ttySV5", "/dev/ttySV6", "/dev/ttySV7", "/dev/ttySV8"};
    for (const char *pszKnown : kNodes) {
        if (strcmp(pszKnown, pszNode) == 0) {
            *pName = pszKnown + 5;
            return true;
        }
    }
    return false;
}

char ParityOf(const termios &tio)
{
    if ((tio.c_cflag & PARENB) == 0) {
        return 'N';
    }
    if ((tio.c_cflag & CMSPAR) != 0) {
        return ((tio.c_cflag & PARODD) != 0) ? 'M' : 'S';
    }
    return ((tio.c_cflag & PARODD) != 0) ? 'O' : 'E';
}

u32 SpeedOf(const termios &tio)
{
    struct Speed {
        tcflag_t code;
        u32 u32Bits;
    };
    static const Speed kSpeeds[] = {
        {B115200, 115200}, {B57600, 57600}, {B38400, 38400}, {B19200, 19200}, {BRD_SERIAL_B14400, 14400},
        {B9600, 9600},     {B4800, 4800},   {B2400, 2400},   {B1200, 1200},   {B300, 300},
    };
    for (const Speed &s : kSpeeds) {
        if ((tio.c_cflag & CBAUD) == s.code) {
            return s.u32Bits;
        }
    }
    return 0;
}

/* Writes all it can without blocking; a unit split by a full buffer is completed. */
void WriteUnits(int iFd, const u8 *pu8Data, size_t len, size_t unit)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(iFd, pu8Data + done, len - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (unit > 1 && done % unit != 0 && done < len) {
        /* finish the escape sequence the peer has half of; a short wait at most */
        size_t rest = unit - done % unit;
        for (int iTry = 0; iTry < 10 && rest > 0; ++iTry) {
            ssize_t n = write(iFd, pu8Data + done, rest);
            if (n > 0) {
                done += static_cast<size_t>(n);
                rest -= static_cast<size_t>(n);
            } else {
                pollfd stPoll{iFd, POLLOUT, 0};
                poll(&stPoll, 1, 1);
            }
        }
    }
}

/* The socket of a line's settings calls, connected to its listener; false
 * when none listens. A connected socket spares each call the lookup of the
 * listener's path (the master/slave master sets its line twice a poll). A
 * line that found no listener looks again only once the board's watch has
 * seen a change of that name (a listener binding there), or at every call
 * where no watch runs. */
bool ConnectTell(Line *pLine, const char *pszBoard)
{
    if (pLine->bTellConnected) {
        return true;
    }
    if (plat::BoardWatchSame(pszBoard, pLine->u64TellAbsentMark)) {
        return false;
    }
    if (pLine->iTellFd < 0) {
        pLine->iTellFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (pLine->iTellFd < 0) {
            return false;
        }
    }
    /* the mark before the look: a listener that binds after it moves the mark */
    const u64 u64Mark = plat::BoardWatchMark(pszBoard);
    plat::BoardWatchNoteLook();
    pLine->bTellConnected =
        connect(pLine->iTellFd, reinterpret_cast<sockaddr *>(&pLine->stTellAddr), sizeof(pLine->stTellAddr)) == 0;
    pLine->u64TellAbsentMark = pLine->bTellConnected ? 0 : u64Mark;
    return pLine->bTellConnected;
}

/* Tells the listener of the line (the board's lumport module on a virtual
 * port, a scripted device on another) of a settings call (see board.h);
 * nothing when none listens. A listener that went away, or came again at
 * its path, is found anew by the next call. */
void TellListener(Line *pLine, const termios &tio)
{
    if (pLine->stTellAddr.sun_family != AF_UNIX || pLine->u32TellEpoch != plat::BoardRootEpoch()) {
        pLine->bTellConnected = false;
        pLine->u64TellAbsentMark = 0;
        pLine->tellBoard = "/sim/tty/" + pLine->node.substr(5) + BRD_SERIAL_SETTINGS_SUFFIX;
        char szHost[BRD_PATH_MAX];
        pLine->stTellAddr = sockaddr_un{};
        if (BRD_MapPath(pLine->tellBoard.c_str(), szHost, sizeof(szHost)) != 0 ||
            strlen(szHost) >= sizeof(pLine->stTellAddr.sun_path)) {
            return;
        }
        memcpy(pLine->stTellAddr.sun_path, szHost, strlen(szHost) + 1);
        pLine->stTellAddr.sun_family = AF_UNIX;
        pLine->u32TellEpoch = plat::BoardRootEpoch();
    }
    const u32 u32Cflag = static_cast<u32>(tio.c_cflag);
    const u8 au8Rec[4] = {static_cast<u8>(u32Cflag), static_cast<u8>(u32Cflag >> 8), static_cast<u8>(u32Cflag >> 16),
                          static_cast<u8>(u32Cflag >> 24)};
    for (int iTry = 0; iTry < 2 && ConnectTell(pLine, pLine->tellBoard.c_str()); ++iTry) {
        if (send(pLine->iTellFd, au8Rec, sizeof(au8Rec), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno == EAGAIN) {
            return;   /* a full queue drops the call, as a send to the path did */
        }
        pLine->bTellConnected = false;   /* the listener closed: the path may hold another by now */
    }
}

}  // namespace

int BRD_SerialOpen(const char *pszNode)
{
    std::string name;
    if (pszNode == nullptr || !NodeAllowed(pszNode, &name)) {
        errno = ENOENT;
        return -1;
    }
    int iMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (iMaster < 0) {
        return -1;
    }
    char szSlave[64];
    if (grantpt(iMaster) != 0 || unlockpt(iMaster) != 0 || ptsname_r(iMaster, szSlave, sizeof(szSlave)) != 0) {
        close(iMaster);
        return -1;
    }
    int iSlave = open(szSlave, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (iSlave < 0) {
        close(iMaster);
        return -1;
    }
    termios stRaw{};
    tcgetattr(iSlave, &stRaw);
    cfmakeraw(&stRaw);
    tcsetattr(iSlave, TCSANOW, &stRaw);

    /* the link is made in the board's folder itself, opened beneath the root */
    std::string boardLink = "/sim/tty/" + name;
    BRD_MkdirAll("/sim/tty", 0755);
    std::string linkName;
    const int iFolder = BRD_OpenFolderBeneath(nullptr, boardLink.c_str(), false, &linkName);
    const std::string temp = linkName + ".new";
    if (iFolder >= 0) {
        unlinkat(iFolder, temp.c_str(), 0);
    }
    if (iFolder < 0 || symlinkat(szSlave, iFolder, temp.c_str()) != 0 ||
        renameat(iFolder, temp.c_str(), iFolder, linkName.c_str()) != 0) {
        const int iErr = errno;
        if (iFolder >= 0) {
            unlinkat(iFolder, temp.c_str(), 0);
            close(iFolder);
        } else if (iErr == EXDEV) {
            BRD_NoteOffBoard(boardLink.c_str(), "a new link");
        }
        close(iSlave);
        close(iMaster);
        errno = (iErr == EXDEV) ? EACCES : iErr;
        return -1;
    }
    close(iFolder);

    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    for (Line &line : st.astLines) {
        if (line.iMaster < 0) {
            line = Line{};
            line.iMaster = iMaster;
            line.iSlave = iSlave;
            line.node = pszNode;
            line.stTio.c_cflag = B9600 | CS8 | CREAD | CLOCAL;
            return iMaster;
        }
    }
    close(iSlave);
    close(iMaster);
    errno = EMFILE;
    return -1;
}

int BRD_SerialClose(int iFd)
{
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr) {
        errno = EBADF;
        return -1;
    }
    close(pLine->iSlave);
    close(pLine->iMaster);
    if (pLine->iTellFd >= 0) {
        close(pLine->iTellFd);
    }
    *pLine = Line{};
    return 0;
}

int BRD_SerialGetAttr(int iFd, struct termios *pstTio)
{
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr || pstTio == nullptr) {
        errno = (pLine == nullptr) ? EBADF : EINVAL;
        return -1;
    }
    *pstTio = pLine->stTio;
    return 0;
}

int BRD_SerialSetAttr(int iFd, const struct termios *pstTio)
{
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr || pstTio == nullptr) {
        errno = (pLine == nullptr) ? EBADF : EINVAL;
        return -1;
    }
    pLine->stTio = *pstTio;
    TellListener(pLine, *pstTio);
    return 0;
}

int BRD_SerialFlush(int iFd, int iQueue)
{
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr) {
        errno = EBADF;
        return -1;
    }
    /* what the peer sent and the unit has not read yet: dropped in one call,
     * with the ninth-bit form's decoding begun anew */
    if (iQueue == TCIFLUSH || iQueue == TCIOFLUSH) {
        if (tcflush(pLine->iMaster, TCIFLUSH) != 0) {
            return -1;
        }
        pLine->eDecode = kPlain;
    }
    return 0;
}

int BRD_SerialIoctl(int iFd, unsigned long ulRequest, unsigned long ulArg)
{
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr) {
        errno = EBADF;
        return -1;
    }
    switch (ulRequest) {
    case BRD_SERIAL_NINTH_ON:
        pLine->bNinthRx = true;
        return 0;
    case BRD_SERIAL_NINTH_OFF:
        pLine->bNinthRx = false;
        pLine->eDecode = kPlain;
        return 0;
    case BRD_SERIAL_PRIVATE_5435:
        pLine->aulPrivate[0] = ulArg;
        return 0;
    case BRD_SERIAL_PRIVATE_5436:
        pLine->aulPrivate[1] = ulArg;
        return 0;
    case BRD_SERIAL_PRIVATE_5437:
        pLine->aulPrivate[2] = ulArg;
        return 0;
    default:
        errno = ENOTTY;
        return -1;
    }
}

ssize_t BRD_SerialRead(int iFd, void *pBuf, size_t count)
{
    SerialState &st = Serial();
    std::unique_lock<std::mutex> lock(st.mtx);
    Line *pLine = Find(st, iFd);
    if (pLine == nullptr || pBuf == nullptr) {
        errno = (pLine == nullptr) ? EBADF : EINVAL;
        return -1;
    }
    char cParity = ParityOf(pLine->stTio);
    bool bForm = (cParity == 'M' || cParity == 'S');
    bool bPairs = bForm && pLine->bNinthRx;
    size_t rawMax = bPairs ? count / 2 : count;
    if (rawMax == 0) {
        return 0;
    }
    u8 au8Raw[512];
    if (rawMax > sizeof(au8Raw)) {
        rawMax = sizeof(au8Raw);
    }
    ssize_t got = read(pLine->iMaster, au8Raw, rawMax);
    if (got <= 0 || !bForm) {
        if (got > 0) {
            memcpy(pBuf, au8Raw, static_cast<size_t>(got));
        }
        return got;
    }
    u8 *pu8Out = static_cast<u8 *>(pBuf);
    size_t used = 0;
    auto emit = [&](u8 u8Char, u8 u8Flag) {
        pu8Out[used++] = u8Char;
        if (bPairs) {
            pu8Out[used++] = u8Flag;
        }
    };
    for (ssize_t i = 0; i < got; ++i) {
        u8 b = au8Raw[i];
        switch (pLine->eDecode) {
        case kPlain:
            if (b == kEsc) {
                pLine->eDecode = kAfterFf;
            } else {
                emit(b, 0);
            }
            break;
        case kAfterFf:
            if (b == kEsc) {
                emit(kEsc, 0);
                pLine->eDecode = kPlain;
            } else if (b == 0x00) {
                pLine->eDecode = kAfterFf00;
            } else {
                emit(kEsc, 0);   /* not the form: both bytes as they came */
                emit(b, 0);
                pLine->eDecode = kPlain;
            }
            break;
        case kAfterFf00:
            emit(b, 1);
            pLine->eDecode = kPlain;
            break;
        }
    }
    return static_cast<ssize_t>(used);
}

ssize_t BRD_SerialWrite(int iFd, const void *pData, size_t count)
{
    int iMaster = -1;
    char cParity = 'N';
    {
        SerialState &st = Serial();
        std::lock_guard<std::mutex> lock(st.mtx);
        Line *pLine = Find(st, iFd);
        if (pLine == nullptr || pData == nullptr) {
            errno = (pLine == nullptr) ? EBADF : EINVAL;
            return -1;
        }
        iMaster = pLine->iMaster;
        cParity = ParityOf(pLine->stTio);
    }
    const u8 *pu8Data = static_cast<const u8 *>(pData);
    if (cParity == 'M') {
        std::string wire;
        wire.reserve(count * 3);
        for (size_t i = 0; i < count; ++i) {
            wire += static_cast<char>(kEsc);
            wire += '\0';
            wire += static_cast<char>(pu8Data[i]);
        }
        WriteUnits(iMaster, reinterpret_cast<const u8 *>(wire.data()), wire.size(), 3);
    } else if (cParity == 'S') {
        /* FF doubles; write byte runs so a doubled FF never splits */
        std::string wire;
        wire.reserve(count * 2);
        for (size_t i = 0; i < count; ++i) {
            wire += static_cast<char>(pu8Data[i]);
            if (pu8Data[i] == kEsc) {
                wire += static_cast<char>(kEsc);
            }
        }
        WriteUnits(iMaster, reinterpret_cast<const u8 *>(wire.data()), wire.size(), 1);
    } else {
        WriteUnits(iMaster, pu8Data, count, 1);
    }
    return static_cast<ssize_t>(count);
}

int BRD_SerialLineGet(const char *pszNode, BrdSerialLine *pstLine)
{
    if (pszNode == nullptr || pstLine == nullptr) {
        errno = EINVAL;
        return -1;
    }
    SerialState &st = Serial();
    std::lock_guard<std::mutex> lock(st.mtx);
    for (Line &line : st.astLines) {
        if (line.iMaster >= 0 && line.node == pszNode) {
            const termios &tio = line.stTio;
            pstLine->u32Speed = SpeedOf(tio);
            u32 au32Size[4] = {5, 6, 7, 8};
            pstLine->u8DataBits = static_cast<u8>(au32Size[(tio.c_cflag & CSIZE) >> 4]);
            pstLine->u8StopBits = ((tio.c_cflag & CSTOPB) != 0) ? 2 : 1;
            pstLine->cParity = ParityOf(tio);
            pstLine->u8NinthRx = line.bNinthRx ? 1 : 0;
            pstLine->u8Raw = ((tio.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (tio.c_oflag & OPOST) == 0) ? 1 : 0;
            pstLine->u8Vmin = tio.c_cc[VMIN];
            for (u32 i = 0; i < 3; ++i) {
                pstLine->aulPrivate[i] = line.aulPrivate[i];
            }
            return 0;
        }
    }
    errno = ENOENT;
    return -1;
}

int BRD_Select(int iMaxFd, fd_set *pstRead, u32 u32TimeoutMs)
{
    auto tpDeadline = plat::RealDeadlineAfterMs(u32TimeoutMs);
    s64 s64NsLeft = std::chrono::duration_cast<std::chrono::nanoseconds>(tpDeadline - plat::RealClock::now()).count();
    if (s64NsLeft < 0) {
        s64NsLeft = 0;
    }
    timeval stWait{static_cast<time_t>(s64NsLeft / 1000000000ll), static_cast<suseconds_t>((s64NsLeft % 1000000000ll) / 1000)};
    return select(iMaxFd + 1, pstRead, nullptr, nullptr, &stWait);
}
