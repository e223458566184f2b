/*
 * The board's identification device and its serial service: /dev/bsp_prj
 * answers the board file, the serial nodes become pseudo-terminals
 * published under sim/tty/, other names are refused, the ninth-bit form
 * is decoded across the pieces a peer writes it in, and the settings calls
 * reach a listener of the line.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "qta_test_support.h"
#include "settings_listener.h"

namespace {

class BoardSerialTest : public zevtest::BoardTest {};

/* What the unit reads from a line, until it has want bytes or a bounded wait ends. */
std::vector<unsigned char> ReadAll(int iFd, size_t want)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < 500 && out.size() < want; ++i) {
        unsigned char buf[64];
        ssize_t got = BRD_SerialRead(iFd, buf, sizeof(buf));
        if (got > 0) {
            out.insert(out.end(), buf, buf + got);
        } else {
            usleep(2000);
        }
    }
    return out;
}

/* Space parity with the ninth-bit receive mode, as the master/slave master keeps its line. */
void SetSpaceNinth(int iFd)
{
    termios stTio{};
    ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stTio));
    stTio.c_cflag |= PARENB | CMSPAR;
    stTio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
    ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stTio));
    ASSERT_EQ(0, BRD_SerialIoctl(iFd, BRD_SERIAL_NINTH_ON, 0));
}

TEST_F(BoardSerialTest, BspPrjAnswersTheFirstLineOfItsBoardFile)
{
    int iFd = BRD_Open("/dev/bsp_prj", O_RDONLY, 0);
    ASSERT_GE(iFd, 0) << "a fresh board has the node";
    char szName[30];
    memset(szName, 'x', sizeof(szName));
    ASSERT_EQ(0, BRD_DevIoctl(iFd, BRD_BSP_PRJ_GET_NAME, szName));
    EXPECT_STREQ(BRD_BOARD_NAME, szName);

    zevtest::WriteBoardFile("/sim/dev/bsp_prj", std::string(40, 'N') + "\nsecond line\n");
    ASSERT_EQ(0, BRD_DevIoctl(iFd, BRD_BSP_PRJ_GET_NAME, szName));
    EXPECT_EQ(std::string(29, 'N'), szName) << "29 characters and the NUL";

    EXPECT_EQ(-1, BRD_DevIoctl(iFd, 0x10001, szName));
    EXPECT_EQ(ENOTTY, errno);
    ASSERT_EQ(0, remove(zevtest::HostPath("/sim/dev/bsp_prj").c_str()));
    EXPECT_EQ(-1, BRD_DevIoctl(iFd, BRD_BSP_PRJ_GET_NAME, szName));
    EXPECT_EQ(ENODEV, errno);
    close(iFd);

    int iOther = BRD_Open("/dev/rtc0", O_RDONLY, 0);
    ASSERT_GE(iOther, 0);
    EXPECT_EQ(-1, BRD_DevIoctl(iOther, BRD_BSP_PRJ_GET_NAME, szName));
    EXPECT_EQ(ENOTTY, errno) << "only /dev/bsp_prj answers the request";
    close(iOther);
}

TEST_F(BoardSerialTest, OnlyTheBoardsSerialNodesOpen)
{
    for (const char *pszNode : {"/dev/ttyS0", "/dev/ttyS6", "/dev/ttySV9", "/dev/tty", "/dev/ttyS1/../ttyS2",
                                "/tmp/ttyS1", "ttyS1"}) {
        EXPECT_EQ(-1, BRD_SerialOpen(pszNode)) << pszNode;
    }
    EXPECT_EQ(-1, BRD_SerialOpen(nullptr));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/tty/ttyS0"));
}

TEST_F(BoardSerialTest, ANodeIsAPseudoTerminalPublishedRawAndMadeAnewAtEachOpen)
{
    int iFd = BRD_SerialOpen("/dev/ttySV8");
    ASSERT_GT(iFd, 0);
    char szTarget[64] = {0};
    ASSERT_GT(readlink(zevtest::HostPath("/sim/tty/ttySV8").c_str(), szTarget, sizeof(szTarget) - 1), 0);
    EXPECT_EQ(0, strncmp(szTarget, "/dev/pts/", 9)) << szTarget;
    int iPeer = open(zevtest::HostPath("/sim/tty/ttySV8").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(iPeer, 0);
    termios stTio{};
    ASSERT_EQ(0, tcgetattr(iPeer, &stTio));
    EXPECT_EQ(0u, stTio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(0u, stTio.c_oflag & OPOST);
    ASSERT_EQ(3, BRD_SerialWrite(iFd, "a\nb", 3));
    char szGot[8] = {0};
    ASSERT_EQ(3, read(iPeer, szGot, sizeof(szGot)));
    EXPECT_EQ(std::string("a\nb"), szGot) << "no translation of line ends";
    close(iPeer);

    ASSERT_EQ(0, BRD_SerialClose(iFd));
    EXPECT_EQ(-1, BRD_SerialWrite(iFd, "x", 1));
    int iAgain = BRD_SerialOpen("/dev/ttySV8");
    ASSERT_GT(iAgain, 0);
    char szNew[64] = {0};
    ASSERT_GT(readlink(zevtest::HostPath("/sim/tty/ttySV8").c_str(), szNew, sizeof(szNew) - 1), 0);
    int iNewPeer = open(zevtest::HostPath("/sim/tty/ttySV8").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(iNewPeer, 0) << "the link names the new line";
    close(iNewPeer);
    BRD_SerialClose(iAgain);
}

/* The peer writes the form in pieces; the service decodes across them. */
TEST_F(BoardSerialTest, TheNinthBitFormIsDecodedAcrossPieces)
{
    int iFd = BRD_SerialOpen("/dev/ttyS5");
    ASSERT_GT(iFd, 0);
    SetSpaceNinth(iFd);
    int iPeer = open(zevtest::HostPath("/sim/tty/ttyS5").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(iPeer, 0);
    auto readAll = [&](size_t want) { return ReadAll(iFd, want); };
    const unsigned char au8First[] = {0x07, 0xFF};
    const unsigned char au8Second[] = {0x00, 0x41, 0xFF};
    const unsigned char au8Third[] = {0xFF, 0xFF, 0x42};
    ASSERT_EQ(2, write(iPeer, au8First, 2));
    EXPECT_EQ((std::vector<unsigned char>{0x07, 0}), readAll(2));
    ASSERT_EQ(3, write(iPeer, au8Second, 3));
    EXPECT_EQ((std::vector<unsigned char>{0x41, 1}), readAll(2)) << "FF | 00 41: an address byte";
    ASSERT_EQ(3, write(iPeer, au8Third, 3));
    EXPECT_EQ((std::vector<unsigned char>{0xFF, 0, 0xFF, 0, 0x42, 0}), readAll(6))
        << "FF | FF: a data byte FF; then FF 42, not the form, as they came";
    close(iPeer);
    BRD_SerialClose(iFd);
}

/* A flush of the input (at each parity change of the master/slave master) drops what the peer
 * sent before it, the half-read ninth-bit form with it, and keeps what comes after; a flush of
 * the output alone leaves the input. */
TEST_F(BoardSerialTest, AFlushOfTheInputDropsWhatCameBeforeItOnly)
{
    struct Case {
        const char *pszName;
        int iQueue;
        bool bDrops;
    };
    const Case kCases[] = {{"TCIFLUSH", TCIFLUSH, true}, {"TCIOFLUSH", TCIOFLUSH, true}, {"TCOFLUSH", TCOFLUSH, false}};
    int iFd = BRD_SerialOpen("/dev/ttyS2");
    ASSERT_GT(iFd, 0);
    SetSpaceNinth(iFd);
    int iPeer = open(zevtest::HostPath("/sim/tty/ttyS2").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(iPeer, 0);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        /* the unit has read a byte and the first half of a form FF 00 X */
        const unsigned char au8Read[] = {0x11, 0xFF};
        ASSERT_EQ(2, write(iPeer, au8Read, 2));
        ASSERT_EQ((std::vector<unsigned char>{0x11, 0}), ReadAll(iFd, 2));
        /* two more have arrived and wait to be read */
        const unsigned char au8Pending[] = {0x22, 0x33};
        ASSERT_EQ(2, write(iPeer, au8Pending, 2));
        pollfd stPoll{iFd, POLLIN, 0};
        ASSERT_EQ(1, poll(&stPoll, 1, 5000)) << "the line holds them";
        ASSERT_EQ(0, BRD_SerialFlush(iFd, c.iQueue));
        const unsigned char au8After[] = {0x00, 0x41};
        ASSERT_EQ(2, write(iPeer, au8After, 2));
        if (c.bDrops) {
            EXPECT_EQ((std::vector<unsigned char>{0x00, 0, 0x41, 0}), ReadAll(iFd, 4))
                << "what came after, not an address byte FF 00 41";
        } else {
            EXPECT_EQ((std::vector<unsigned char>{0xFF, 0, 0x22, 0, 0x33, 0, 0x00, 0, 0x41, 0}), ReadAll(iFd, 10))
                << "the input as it came";
        }
        unsigned char au8Rest[16];
        EXPECT_EQ(-1, BRD_SerialRead(iFd, au8Rest, sizeof(au8Rest)));
        EXPECT_EQ(EAGAIN, errno);
    }
    EXPECT_EQ(-1, BRD_SerialFlush(iFd + 1000, TCIFLUSH));
    EXPECT_EQ(EBADF, errno);
    close(iPeer);
    BRD_SerialClose(iFd);
}

/* A listener bound at the line's settings socket hears every settings call
 * of the unit on it, a virtual port or another; a line without one is not
 * told, and the call succeeds all the same. */
TEST_F(BoardSerialTest, SettingsCallsAreToldToTheLinesListener)
{
    struct Case {
        const char *pszNode;
        bool bListener;
    };
    const Case cases[] = {{"/dev/ttyS4", true}, {"/dev/ttySV0", true}, {"/dev/ttyS2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszNode);
        const std::string socketPath = zevtest::HostPath(std::string("/sim/tty/") + (c.pszNode + 5) +
                                                         BRD_SERIAL_SETTINGS_SUFFIX);
        int iListener = -1;
        if (c.bListener) {
            iListener = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_un stAddr{};
            stAddr.sun_family = AF_UNIX;
            ASSERT_LT(socketPath.size(), sizeof(stAddr.sun_path));
            memcpy(stAddr.sun_path, socketPath.c_str(), socketPath.size() + 1);
            ASSERT_EQ(0, bind(iListener, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)));
        }
        const int iFd = BRD_SerialOpen(c.pszNode);
        ASSERT_GE(iFd, 0);
        termios stTio{};
        ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stTio));
        for (speed_t code : {B57600, B115200}) {
            cfsetospeed(&stTio, code);
            stTio.c_cflag |= CSTOPB;
            ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stTio));
            if (!c.bListener) {
                continue;
            }
            unsigned char au8Rec[8] = {0};
            pollfd stPoll{iListener, POLLIN, 0};
            ASSERT_EQ(1, poll(&stPoll, 1, 5000));
            ASSERT_EQ(4, recv(iListener, au8Rec, sizeof(au8Rec), 0)) << "one datagram per call";
            const u32 u32Cflag = au8Rec[0] | (au8Rec[1] << 8) | (au8Rec[2] << 16) | (static_cast<u32>(au8Rec[3]) << 24);
            EXPECT_EQ(static_cast<u32>(stTio.c_cflag), u32Cflag) << "the control flags, little-endian";
            EXPECT_EQ(static_cast<u32>(code), u32Cflag & CBAUD);
        }
        EXPECT_EQ(0, BRD_SerialClose(iFd));
        if (iListener >= 0) {
            close(iListener);
            unlink(socketPath.c_str());
        }
    }
}

/* The listener of a line may come after its first calls, go away and come
 * again at the same path (a scripted device started anew): each call made
 * while one listens reaches the one listening then. */
TEST_F(BoardSerialTest, SettingsCallsReachTheListenerOfTheMoment)
{
    using serialtest::BindListener;
    using serialtest::HeardFlags;
    const std::string sockPath = serialtest::ListenerPath("ttyS3");
    const int iFd = BRD_SerialOpen("/dev/ttyS3");
    ASSERT_GE(iFd, 0);
    termios stTio{};
    ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stTio));
    const auto set = [&](speed_t code) {
        cfsetospeed(&stTio, code);
        return BRD_SerialSetAttr(iFd, &stTio);
    };
    EXPECT_EQ(0, set(B9600)) << "nobody listens yet";

    const int iFirst = BindListener(sockPath);
    ASSERT_GE(iFirst, 0);
    ASSERT_EQ(0, set(B19200));
    EXPECT_EQ(static_cast<u32>(B19200), HeardFlags(iFirst) & CBAUD);
    close(iFirst);
    unlink(sockPath.c_str());
    EXPECT_EQ(0, set(B38400)) << "the listener went away";

    const int iSecond = BindListener(sockPath);
    ASSERT_GE(iSecond, 0);
    for (speed_t code : {B57600, B115200}) {
        ASSERT_EQ(0, set(code));
        EXPECT_EQ(static_cast<u32>(code), HeardFlags(iSecond) & CBAUD) << "the listener bound anew hears every call";
    }
    EXPECT_EQ(0u, HeardFlags(iSecond)) << "one datagram per call";
    close(iSecond);
    unlink(sockPath.c_str());
    EXPECT_EQ(0, BRD_SerialClose(iFd));
}

}  // namespace
