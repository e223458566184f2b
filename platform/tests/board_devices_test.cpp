/*
 * The simulated real-time clock device, the board's Linux clock and the wait
 * for a descriptor on the platform's clock.
 */
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "qta_test_support.h"

namespace {

using qtatest::VirtMs;

// Drives the simulated devices through the BRD_ calls and checks both what the calls return and
// what the board files then hold. Device state lives in files under /dev and /sim/dev, so a test
// changes a device by writing its file, and the next call sees it even on a descriptor opened
// earlier. Clock checks allow two seconds of slack, and waits are measured with VirtMs in platform
// time. The wait test uses a plain socket pair and no board fixture.
class BoardDevicesTest : public zevtest::BoardTest {};

TEST_F(BoardDevicesTest, RtcHoldsItsOffsetAndRunsWithTheBoardClock)
{
    int iFd = BRD_Open("/dev/rtc0", O_RDWR, 0);
    ASSERT_GE(iFd, 0) << "a new board has its clock";
    SysTime stBoard{};
    ASSERT_EQ(0u, QTA_SystimeGet(&stBoard));
    u32 u32High = 0;
    u32 u32Board = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stBoard, &u32High, &u32Board));
    u32 u32Rtc = 0;
    ASSERT_EQ(0, BRD_RtcReadTime(iFd, &u32Rtc));
    EXPECT_NEAR(static_cast<double>(u32Board), u32Rtc, 2.0) << "a new clock stands with an unmoved board clock";

    /* the clock is set a moment before the board's: by the board time between the two sets it runs ahead */
    const u64 u64BeforeSets = VirtMs();
    ASSERT_EQ(0, BRD_RtcSetTime(iFd, 2000000000u));
    ASSERT_EQ(0, BRD_SetTimeOfDay(2000000000u));
    const double dBetweenSets = static_cast<double>(VirtMs() - u64BeforeSets) / 1000.0;
    EXPECT_NE("0\n", zevtest::ReadBoardFile("/dev/rtc0"));
    QTA_TaskDelay(20000);
    ASSERT_EQ(0, BRD_RtcReadTime(iFd, &u32Rtc));
    ASSERT_EQ(0u, QTA_SystimeGet(&stBoard));
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stBoard, &u32High, &u32Board));
    // 2000000000 plus the delay's 20 seconds is 2000000020; one second less is allowed because
    // both readings are whole seconds.
    EXPECT_GE(u32Rtc, 2000000019u) << "twenty seconds of board time later";
    // If the two sets lay 3 seconds apart, the board clock reads 2000000020 when this one reads
    // 2000000023; adding the gap makes them comparable.
    EXPECT_NEAR(static_cast<double>(u32Board) + dBetweenSets, u32Rtc, 2.0) << "the clock keeps the board's pace";

    // The descriptor stays open while the content changes, so the failure shows that the file is
    // read at each call.
    zevtest::WriteBoardFile("/dev/rtc0", "flat\n");
    errno = 0;
    EXPECT_EQ(-1, BRD_RtcReadTime(iFd, &u32Rtc));
    EXPECT_EQ(EINVAL, errno);
    close(iFd);
}

TEST_F(BoardDevicesTest, LinuxClockIsTheBoardClock)
{
    ASSERT_EQ(0, BRD_SetTimeOfDay(1900000000u));
    SysTime stNow{};
    ASSERT_EQ(0u, QTA_SystimeGet(&stNow));
    u32 u32High = 0;
    u32 u32Now = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stNow, &u32High, &u32Now));
    EXPECT_NEAR(1900000000.0, u32Now, 2.0);
    // The value still fits in 32 bits, so it is the clock's own range that refuses it.
    EXPECT_EQ(-1, BRD_SetTimeOfDay(4200000000u)) << "beyond the board clock's years";
}

/* A board without one device: its state file says "absent 1" before the
 * board is laid out. The board is laid out all the same, and only that node
 * fails to open. */
TEST_F(BoardDevicesTest, AnAbsentNodeFailsOnlyItsOwnOpen)
{
    for (const char *pszNode : {"/dev/pca7", "/dev/spear-adc3", "/dev/do"}) {
        SCOPED_TRACE(pszNode);
        // The node goes first and the state file is written before BRD_Init, so the layout meets
        // the device as absent.
        zevtest::RemoveTree(zevtest::HostPath(pszNode));
        zevtest::WriteBoardFile(std::string("/sim") + pszNode, "absent 1\n");
        EXPECT_EQ(0u, BRD_Init()) << "a board with one device missing is laid out";
        errno = 0;
        EXPECT_EQ(-1, BRD_Open(pszNode, O_RDWR | O_CLOEXEC, 0));
        EXPECT_EQ(ENOENT, errno);
        // These include a neighbour of each absent node, such as pca0 for pca7 and di for do, so a
        // failure that spread to the whole kind would show.
        for (const char *pszOther : {"/dev/pca0", "/dev/spear-adc0", "/dev/di", "/dev/pwm"}) {
            const int iFd = BRD_Open(pszOther, O_RDWR | O_CLOEXEC, 0);
            EXPECT_GE(iFd, 0) << pszOther;
            if (iFd >= 0) {
                close(iFd);
            }
        }
        /* the device comes back when its file no longer says so */
        zevtest::WriteBoardFile(std::string("/sim") + pszNode, "absent 0\n");
        // BRD_Init is not called again: the changed state file alone has to bring the node back.
        const int iFd = BRD_Open(pszNode, O_RDWR | O_CLOEXEC, 0);
        EXPECT_GE(iFd, 0);
        if (iFd >= 0) {
            close(iFd);
        }
    }
}

TEST(BoardWaitTest, WaitReadableCountsPlatformTime)
{
    int aiPair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_DGRAM, 0, aiPair));
    u64 u64Before = VirtMs();
    // Nothing has been sent yet, so the wait runs out and gives 0; a readable descriptor gives 1
    // and an invalid one -1.
    EXPECT_EQ(0, BRD_WaitReadable(aiPair[0], 3000));
    u64 u64Waited = VirtMs() - u64Before;
    EXPECT_GE(u64Waited, 3000u);
    EXPECT_LT(u64Waited, 60000u) << "platform time, not host time";
    ASSERT_EQ(1, write(aiPair[1], "x", 1));
    EXPECT_EQ(1, BRD_WaitReadable(aiPair[0], 60000));
    EXPECT_EQ(-1, BRD_WaitReadable(-1, 10));
    close(aiPair[0]);
    close(aiPair[1]);
}

}  // namespace

namespace {

class BoardWatchdogTest : public zevtest::BoardTest {};

TEST_F(BoardWatchdogTest, EveryWriteIsOneFeedCountedInTheBoardFile)
{
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/watchdog")) << "a new board's watchdog was never fed";
    const int iFd = BRD_Open("/dev/watchdog", O_RDWR, 0);
    ASSERT_GE(iFd, 0) << "a new board has its watchdog";
    const unsigned char u8Feed = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(1, BRD_DevWrite(iFd, &u8Feed, 1));
    }
    // The three one-byte writes count as three feeds, although the byte itself is 0.
    EXPECT_EQ(3, zevtest::BoardDeviceState("watchdog")["feeds"]);
    EXPECT_EQ("", zevtest::ReadBoardFile("/dev/watchdog")) << "the node itself takes nothing";
    close(iFd);
    /* a later opener goes on counting */
    const int iAgain = BRD_Open("/dev/watchdog", O_RDWR, 0);
    ASSERT_GE(iAgain, 0);
    EXPECT_EQ(1, BRD_DevWrite(iAgain, &u8Feed, 1));
    close(iAgain);
    // The count is kept with the board and not with the descriptor: 3 feeds before the close and 1
    // after the new open make 4.
    EXPECT_EQ(4, zevtest::BoardDeviceState("watchdog")["feeds"]);
}

}  // namespace
