/*
 * Serial loopback tests: the north port's self loop through a loopback plug,
 * and the loops between two ports wired to each other (PSU and south, south
 * and north). A test sends the pattern 'C' 0 one way, expects it on the other
 * side, and sends it back. Every test sets 9600 bit/s 8N1 raw and the board
 * serial driver's request 0x5433 with 2.
 *
 * The ports are taken when probix starts and held for its whole run: the
 * board's serial nodes are made when they are opened, so a peer (a plug, a
 * wire between two ports) joins them once and stays joined across the tests.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_trace.h"

// Sends a two-byte pattern over serial ports and checks what comes back. The commands call
// Uart_Self_Loop_Test for one port or Uart_Loop_Test for a pair; both go through SetUpPort, which
// takes a port and sets its speed and then its mode, and both hand their ports back at the end.
// The shared state is g_astPorts: UartHoldPorts fills it, UartTakePort gives out its descriptors,
// and UartReleasePort flushes a port found there but closes one that is not.
#define NORTH_PORT "/dev/ttyS1"
#define PSU_PORT   "/dev/ttyS2"
#define SOUTH_PORT "/dev/ttyS5"
#define SERIAL_PRIVATE_REQUEST 0x5433ul

namespace {

const unsigned char Uart_Loop_data[2] = {'C', 0};

// Paired by index with name_arr: 57600 is entry 2 there and B57600 entry 2 here. Change both
// together.
const speed_t speed_arr[] = {B9600, B115200, B57600, B19200, B38400};

struct HeldPort {
    const char *pszNode;
    int iFd;
};
// iFd is -1 until the node is opened; from then on the descriptor is kept.
HeldPort g_astPorts[] = {{NORTH_PORT, -1}, {PSU_PORT, -1}, {GPRS_PORT, -1}, {SOUTH_PORT, -1}};

HeldPort *HeldOf(const char *pszNode)
{
    for (HeldPort &port : g_astPorts) {
        if (strcmp(port.pszNode, pszNode) == 0) {
            return &port;
        }
    }
    return nullptr;
}

void SysErr(const char *pszPrefix) { fprintf(stderr, "%s: %s\n", pszPrefix, strerror(errno)); }

}  // namespace

/* clang-format off */
const int name_arr[5] = {9600,  115200,  57600,  19200,  38400};
/* clang-format on */

int UartTakePort(const char *pszNode)
{
    // A held port gives the descriptor it already has. One that could not be opened at the start
    // is tried again here and then held. A node outside the table gets a descriptor of its own,
    // which UartReleasePort closes.
    HeldPort *pHeld = HeldOf(pszNode);
    if (pHeld != nullptr && pHeld->iFd >= 0) {
        return pHeld->iFd;
    }
    const int iFd = BRD_SerialOpen(pszNode);
    if (iFd >= 0 && pHeld != nullptr) {
        pHeld->iFd = iFd;
    }
    return iFd;
}

// Needs a descriptor that is open: -1 would match a table entry not yet opened. Dropping the
// unread input of a held port keeps leftovers of one test out of the next.
void UartReleasePort(int iFd)
{
    for (const HeldPort &port : g_astPorts) {
        if (port.iFd == iFd) {
            (void)BRD_SerialFlush(iFd, TCIFLUSH);
            return;
        }
    }
    (void)BRD_SerialClose(iFd);
}

// Reads once, so it may return fewer than count bytes. 0 stands for no data: nothing came in time,
// the wait failed, or the read gave EAGAIN. A negative value is another read error.
ssize_t UartReadPort(int iFd, void *pBuf, size_t count)
{
    fd_set stRead;
    FD_ZERO(&stRead);
    FD_SET(iFd, &stRead);
    if (BRD_Select(iFd, &stRead, 500) <= 0) {
        return 0;
    }
    const ssize_t sLen = BRD_SerialRead(iFd, pBuf, count);
    return (sLen < 0 && errno == EAGAIN) ? 0 : sLen;
}

namespace {

// The values index the message tables in both loop tests, so the order must match; entry 0 there
// is a filler for kSetUpOk.
enum SetUpFail { kSetUpOk, kOpenFail, kSpeedFail, kModeFail };

// After a speed or mode failure the port is already released, so callers release only after
// kSetUpOk. set_Parity starts from the current settings and so keeps the speed set before it.
SetUpFail SetUpPort(const char *pszNode, int *piFd)
{
    *piFd = UartTakePort(pszNode);
    if (*piFd < 0) {
        ErrorOut(1, "open %s err\n", pszNode);
        return kOpenFail;
    }
    if (set_speed(*piFd, 9600) != 0) {
        ErrorOut(1, "set %s speed err\n", pszNode);
        UartReleasePort(*piFd);
        return kSpeedFail;
    }
    if (set_Parity(*piFd, 8, 1, 'N') != 0) {
        ErrorOut(1, "set %s mode err\n", pszNode);
        UartReleasePort(*piFd);
        return kModeFail;
    }
    (void)BRD_SerialIoctl(*piFd, SERIAL_PRIVATE_REQUEST, 2);
    return kSetUpOk;
}

/* One direction of the two-port test: 0, or -1 after its console line. */
int OneWay(int iFrom, const char *pszFrom, int iTo, const char *pszTo, bool bFirstWay)
{
    const ssize_t sWritten = BRD_SerialWrite(iFrom, Uart_Loop_data, sizeof(Uart_Loop_data));
    if (sWritten < 2) {
        if (bFirstWay) {
            ErrorOut(1, "the length of date writed in %s is wrong\n ", pszFrom);
            Say("the length of date writed in  %s is wrong", pszFrom);
        } else {
            ErrorOut(1, "the length of date writned successed in %s is: %d\n ", pszFrom, static_cast<int>(sWritten));
            Say("the length of date writned successed in %sis: %d", pszFrom, static_cast<int>(sWritten));
        }
        return -1;
    }
    // At 9600 bit/s with 10 bits a byte the pattern takes about 2 ms, so after 50 ms one read can
    // fetch both bytes.
    DelayNmS(50);
    char acBuf[3] = {0};
    const ssize_t sRead = UartReadPort(iTo, acBuf, 2);
    if (sRead <= 0) {
        ErrorOut(1, "can not read data in %s\n ", pszTo);
        Say(bFirstWay ? "can not read data in  %s" : "can not read data in %s", pszTo);
        return -1;
    }
    if (sRead != 2) {
        if (bFirstWay) {
            ErrorOut(1, "the length of %s write is different wtih %s read \n ", pszFrom, pszTo);
        } else {
            ErrorOut(1, "the length of %s write is different with %s read \n ", pszFrom, pszTo);
        }
        Say("the length of %s write is different with %s read", pszFrom, pszTo);
        return -1;
    }
    // With two bytes read, acBuf equals "C" only if the second byte is 0, so this checks the whole
    // pattern. The third byte stays 0 and ends the string whatever arrives.
    if (strcmp(acBuf, "C") != 0) {
        ErrorOut(1, "%s write is different with %s read \n ", pszFrom, pszTo);
        Say("%s write is different with %s read", pszFrom, pszTo);
        return -1;
    }
    return 0;
}

}  // namespace

// A port that fails to open stays at -1 and is left to UartTakePort. Open ports are skipped, so a
// second call does not open them twice.
void UartHoldPorts(void)
{
    for (HeldPort &port : g_astPorts) {
        if (port.iFd < 0) {
            port.iFd = BRD_SerialOpen(port.pszNode);
        }
    }
}

int set_speed(int iFd, int iSpeed)
{
    struct termios stOpt {};
    (void)BRD_SerialGetAttr(iFd, &stOpt);
    for (size_t i = 0; i < sizeof(speed_arr) / sizeof(speed_arr[0]); ++i) {
        (void)BRD_SerialFlush(iFd, TCIOFLUSH);
        if (iSpeed == name_arr[i]) {
            cfsetispeed(&stOpt, speed_arr[i]);
            cfsetospeed(&stOpt, speed_arr[i]);
            if (BRD_SerialSetAttr(iFd, &stOpt) != 0) {
                SysErr("tcsetattr fd1");
                return -1;
            }
        }
    }
    return 0;
}

// Works on a copy of the settings and writes it at the end, so an unsupported data size, parity or
// stop bit count returns -1 with the settings of the port unchanged.
int set_Parity(int iFd, int iDataBits, int iStopBits, int iParity)
{
    struct termios stOpt {};
    if (BRD_SerialGetAttr(iFd, &stOpt) != 0) {
        SysErr("SetupSerial 1");
        return -1;
    }
    // The size is a field of several bits. On Linux CS7 is 0x20 and CS8 is 0x30, so adding CS7 to
    // an old CS8 would leave 8 bits.
    stOpt.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    switch (iDataBits) {
    case 7:
        stOpt.c_cflag |= CS7;
        break;
    case 8:
        stOpt.c_cflag |= CS8;
        break;
    default:
        fprintf(stderr, "Unsupported data size\n");
        return -1;
    }
    switch (iParity) {
    case 'n':
    case 'N':
        stOpt.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        stOpt.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        break;
    case 'o':
    case 'O':
        stOpt.c_cflag |= (PARODD | PARENB);
        stOpt.c_iflag |= INPCK;
        break;
    case 'e':
    case 'E':
        stOpt.c_cflag |= PARENB;
        // PARODD may be left from an earlier odd setting and would turn even parity into odd.
        stOpt.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        stOpt.c_iflag |= INPCK;
        break;
    case 's':
    case 'S':
        stOpt.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        stOpt.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        break;
    default:
        fprintf(stderr, "Unsupported parity\n");
        return -1;
    }
    switch (iStopBits) {
    case 1:
        stOpt.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        break;
    case 2:
        stOpt.c_cflag |= CSTOPB;
        break;
    default:
        fprintf(stderr, "Unsupported stop bits\n");
        return -1;
    }
    stOpt.c_iflag &= (IGNBRK | IGNPAR | IXON | IXOFF);
    stOpt.c_cflag |= (CREAD | CLOCAL);
    // With ICANON a read would wait for a newline, which the pattern lacks; with ECHO the
    // receiving port would send back what it gets and disturb the return way.
    stOpt.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ISIG);
    stOpt.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    (void)BRD_SerialFlush(iFd, TCIFLUSH);
    // VMIN 0 with VTIME 5 lets a read return with what has arrived, or with 0 after half a second
    // of silence.
    stOpt.c_cc[VTIME] = 5;
    stOpt.c_cc[VMIN] = 0;
    if (BRD_SerialSetAttr(iFd, &stOpt) != 0) {
        SysErr("SetupSerial 3");
        return -1;
    }
    return 0;
}

// Both ports are set up before anything is sent, so the receiver is ready for the first byte.
// Returns 0 only when both ways pass; the way back is skipped once the first fails.
int Uart_Loop_Test(const char *pszFirst, const char *pszSecond)
{
    static const char *const kFirstLines[] = {"", "open %s error", "set %s speed error", "set %s mode error"};
    int iFirst = -1;
    SetUpFail eFail = SetUpPort(pszFirst, &iFirst);
    if (eFail != kSetUpOk) {
        Say(kFirstLines[eFail], pszFirst);
        return -1;
    }
    int iSecond = -1;
    eFail = SetUpPort(pszSecond, &iSecond);
    if (eFail != kSetUpOk) {
        Say(kFirstLines[eFail], pszSecond);
        // SetUpPort leaves no second port to release after a failure, so just the first remains.
        UartReleasePort(iFirst);
        return -1;
    }
    const int iRet = (OneWay(iFirst, pszFirst, iSecond, pszSecond, true) == 0 &&
                      OneWay(iSecond, pszSecond, iFirst, pszFirst, false) == 0)
                         ? 0
                         : -1;
    UartReleasePort(iFirst);
    UartReleasePort(iSecond);
    return iRet;
}

int Uart_Self_Loop_Test(const char *pszNode)
{
    static const char *const kLines[] = {"", "open err:%s", "set speed err:%s", "set mode err:%s"};
    int iFd = -1;
    const SetUpFail eFail = SetUpPort(pszNode, &iFd);
    if (eFail != kSetUpOk) {
        Say(kLines[eFail], pszNode);
        return -1;
    }
    // Turns 0 only in the last branch; each failure after the setup falls through to the one
    // release at the end.
    int iRet = -1;
    const ssize_t sWritten = BRD_SerialWrite(iFd, Uart_Loop_data, sizeof(Uart_Loop_data));
    if (sWritten < 2) {
        ErrorOut(1, "the length of date writned err in %s is: %d\n ", pszNode, static_cast<int>(sWritten));
        Say("the length of date writned err in%sis%d", pszNode, static_cast<int>(sWritten));
    } else {
        DelayNmS(50);
        char acBuf[3] = {0};
        const ssize_t sRead = UartReadPort(iFd, acBuf, 2);
        if (sRead <= 0) {
            ErrorOut(1, "can not read data in %s\n ", pszNode);
            Say("can not read at:%s", pszNode);
        } else if (sRead != 2) {
            ErrorOut(1, "the length of write data is diffrent with read data in %s\n ", pszNode);
            Say("the length of write data is diffrent with read data");
        } else if (strcmp(acBuf, "C") != 0) {
            ErrorOut(1, "write data is diffrent with read data in %s\n ", pszNode);
            Say("write data is diffrent with read data");
        } else {
            iRet = 0;
        }
    }
    UartReleasePort(iFd);
    return iRet;
}

// Returns 0 whether or not the loop passes; the console line carries the result.
int Probix_North_Uart(int, char *[])
{
    ErrorOut(3, "In function Probix_North_Uart\n");
    Say(Uart_Self_Loop_Test(NORTH_PORT) == 0 ? "probix north rs232 ok" : "probix north rs232 fail");
    return 0;
}

int Probix_South_Psu_Uart(int, char *[])
{
    ErrorOut(3, "In function Probix_South_Psu_Uart\n");
    Say(Uart_Loop_Test(PSU_PORT, SOUTH_PORT) == 0 ? "  probix s_p485 ok" : "  probix s_p485 fail");
    return 0;
}

int Probix_North_South_Uart(int, char *[])
{
    ErrorOut(3, "In function Probix_North_South_Uart\n");
    Say(Uart_Loop_Test(SOUTH_PORT, NORTH_PORT) == 0 ? "  probix n_s485 ok" : "  probix n_s485 fail");
    return 0;
}

// Runs the same test as Probix_South_Psu_Uart but hands the result to its caller, 0 or -1.
int LH_South_Psu_Uart(void)
{
    ErrorOut(3, "In function Probix_South_Psu_Uart\n");
    const int iRet = Uart_Loop_Test(PSU_PORT, SOUTH_PORT);
    Say(iRet == 0 ? "  probix s_p485 ok" : "  probix s_p485 fail");
    return iRet;
}

int Probix_Gprs_Uart(int, char *[])
{
    ErrorOut(3, "In function Probix_Gprs_Uart\n");
    Say(Uart_Self_Loop_Test(GPRS_PORT) == 0 ? "probix gprs232 ok" : "probix gprs232 fail");
    return 0;
}
