/*
 * The board's identification device and its serial service: /dev/bsp_prj
 * answers the board file, the serial nodes become pseudo-terminals
 * published under sim/tty/, other names are refused, and the ninth-bit form
 * is decoded across the pieces a peer writes it in.
 */
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "qta_test_support.h"

namespace {

class BoardSerialTest : public zevtest::BoardTest {};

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
    termios stTio{};
    ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stTio));
    stTio.c_cflag |= PARENB | CMSPAR;   /* space parity */
    stTio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
    ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stTio));
    ASSERT_EQ(0, BRD_SerialIoctl(iFd, BRD_SERIAL_NINTH_ON, 0));
    int iPeer = open(zevtest::HostPath("/sim/tty/ttyS5").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(iPeer, 0);

    auto readAll = [&](size_t want) {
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
    };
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

}  // namespace
