/*
 * The CAN driver on the simulated board's user-space buses: the sysfs files
 * of a start, frames both ways with a member of the bus playing a device,
 * the wake-up of the registered task, a full ring, the commands and the
 * edge cases of ids and states. The tear-down stops the adapter task and
 * closes and clears the buses a case used.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "eventually.h"
#include "drv_adapter.h"
#include "drv_adp_log.h"
#include "drv_can.h"
#include "qta.h"

namespace {

// Drives the public calls of the driver and checks them from outside: sysfs writes are read back
// as board files, and a Device joined to the same bus plays the far end of the wire. The adapter
// task runs at its own pace, so the cases wait with Eventually on a counter or a log line before
// they read. Counters and log text are compared exactly where the order of events is fixed, and
// only as a minimum where it is not. The variable is set during static initialisation, before the
// first case starts.
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;

/* A 40-byte zero-filled sysfs write of the text. */
std::string Sysfs(const std::string &text)
{
    // For "250000" this is the 6 characters followed by 34 zero bytes. Comparing the whole string
    // checks the padding as well as the text, which must not be longer than 40 characters.
    std::string out(40, '\0');
    memcpy(&out[0], text.data(), text.size());
    return out;
}

/* A device on the bus: a member socket speaking struct can_frame. */
class Device {
public:
    // A failed join shows only in Ok, so each case asserts it before it uses the device.
    explicit Device(u32 u32Bus) : m_iFd(BRD_CanJoin(nullptr, u32Bus)) {}
    ~Device()
    {
        if (m_iFd >= 0) {
            BRD_CanClose(m_iFd);
        }
    }
    bool Ok() const { return m_iFd >= 0; }
    // The identifier goes out as given, bit 31 included, so the caller decides whether the frame
    // carries the extended flag. The data must not be longer than 8 bytes, the room left after the
    // header.
    bool Send(u32 u32RawId, const std::vector<u8> &data)
    {
        u8 au8[16] = {0};
        memcpy(au8, &u32RawId, 4);
        au8[4] = static_cast<u8>(data.size());
        if (!data.empty()) {
            memcpy(au8 + 8, data.data(), data.size());
        }
        return BRD_CanSend(m_iFd, au8, sizeof(au8)) == 16;
    }
    /* One frame as received (16 bytes), or empty after the timeout. */
    std::vector<u8> Receive(int iTimeoutMs = 3000)
    {
        pollfd stPoll{m_iFd, POLLIN, 0};
        if (poll(&stPoll, 1, iTimeoutMs) != 1) {
            return {};
        }
        // Twice the size of a frame, so a message of the wrong length is seen as such and not cut
        // to a correct-looking 16 bytes.
        std::vector<u8> out(32);
        ssize_t got = recv(m_iFd, out.data(), out.size(), MSG_DONTWAIT);
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return out;
    }

private:
    int m_iFd;
};

constexpr u32 kWakeBit = 0x2;
std::atomic<u32> g_u32Wakes{0};

// Never returns; it adds one for each event read that carries the wake bit.
void Waker(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Bits = 0;
        QTA_EventRead(kWakeBit, QTA_EVENT_ANY, 0, &u32Bits);
        if ((u32Bits & kWakeBit) != 0) {
            ++g_u32Wakes;
        }
    }
}

u32 StartWaker()
{
    u32 u32Task = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    EXPECT_EQ(static_cast<u32>(QTA_OK), QTA_TaskCreate("can_waker", &u32Task, Waker, 60, 512, 0, au32Args));
    return u32Task;
}

// Gives 0 for a bad id, so a wait on it runs into its timeout instead of reading a null pointer.
u32 Received(u16 u16Id)
{
    const DrvCanDebug *pstDebug = nullptr;
    if (DRV_CanGetDebug(u16Id, &pstDebug) != 0) {
        return 0;
    }
    // The adapter task raises this counter while the case polls it, so an atomic load makes sure
    // that memory is read each time.
    return __atomic_load_n(&pstDebug->u32FramesReceived, __ATOMIC_RELAXED);
}

// Asks for both bits, as the driver sets and clears them together.
bool IsUp(const char *pszIf)
{
    short sFlags = 0;
    return BRD_CanGetFlags(pszIf, &sFlags) == 0 && (sFlags & IFF_UP) != 0 && (sFlags & IFF_RUNNING) != 0;
}

// With mask 0 only the mask register is written, not the two filter registers.
const DrvCanPara kPara250k{DRV_CAN_RATE_250K, 0, 0};

class CanDriverTest : public zevtest::BoardTest {
protected:
    // The driver is reset first, so its task has ended before the trace, the configuration and the
    // board are cleared beneath it.
    void TearDown() override
    {
        DRV_CanResetForTest();
        DRV_AdpTraceResetForTest();   /* the cases count the task's trace entries */
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
    std::string Log() const { return ReadBoardFile(DRV_ADP_LOG_PATH); }
};

TEST_F(CanDriverTest, InitWritesTheSysfsFilesAndBringsTheBusUp)
{
    EXPECT_FALSE(IsUp("can0")) << "a fresh interface is down";
    ASSERT_EQ(0, DRV_CanInit(CAN0_ID, &kPara250k));
    EXPECT_EQ(Sysfs("250000"), ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));
    EXPECT_EQ(Sysfs("1000"), ReadBoardFile("/sys/class/net/can0/can_restart_ms"));
    EXPECT_EQ(Sysfs("0x0"), ReadBoardFile("/sys/class/net/can0/can_filters/reg_rxm0"));
    EXPECT_EQ("", ReadBoardFile("/sys/class/net/can0/can_filters/reg_rxfilter0")) << "mask 0: no filter";
    EXPECT_EQ("", ReadBoardFile("/sys/class/net/can0/can_filters/reg_rxfilter1"));
    EXPECT_TRUE(IsUp("can0"));
    EXPECT_FALSE(IsUp("can1"));
    EXPECT_NE(std::string::npos, Log().find("init can0, info=0x"));
    EXPECT_NE(std::string::npos, Log().find("can0 mask=0x0 filter=0x0"));
    // The line is written by the new task itself, some time after DRV_CanInit has returned, hence
    // the wait.
    ASSERT_TRUE(zevtest::Eventually([&] { return Log().find("adp_can_task: tid = ") != std::string::npos; }));

    /* an open bus: a second init touches nothing */
    zevtest::WriteBoardFile("/sys/class/net/can0/can_bittiming/bitrate", "x");
    // Rate, filter and mask all differ from the first call. Had the second call got past the check
    // for an open bus, the x in the bit-rate file would be gone.
    const DrvCanPara stOther{DRV_CAN_RATE_1M, 0x12, 0xFF};
    EXPECT_EQ(0, DRV_CanInit(CAN0_ID, &stOther));
    EXPECT_EQ("x", ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));
}

TEST_F(CanDriverTest, RatesAndFiltersOfEveryCode)
{
    struct Case {
        u16 u16Id;
        u32 u32Code;
        const char *pszRate;
    };
    const Case kCases[] = {
        {CAN0_ID + 0, DRV_CAN_RATE_500K, "500000"},
        {CAN0_ID + 1, DRV_CAN_RATE_125K, "125000"},
        {CAN0_ID + 2, DRV_CAN_RATE_1M, "1000000"},
    };
    for (const Case &c : kCases) {
        // The members are in the order rate, filter, mask. The expectations below show that the
        // mask goes to reg_rxm0 and the filter to both filter registers.
        const DrvCanPara stPara{c.u32Code, 0x1FFF1200, 0x1FFFFF00};
        ASSERT_EQ(0, DRV_CanInit(c.u16Id, &stPara)) << c.pszRate;
        std::string dir = "/sys/class/net/can" + std::to_string(c.u16Id & 0xFF);
        EXPECT_EQ(Sysfs(c.pszRate), ReadBoardFile(dir + "/can_bittiming/bitrate"));
        EXPECT_EQ(Sysfs("0x1fffff00"), ReadBoardFile(dir + "/can_filters/reg_rxm0"));
        EXPECT_EQ(Sysfs("0x1fff1200"), ReadBoardFile(dir + "/can_filters/reg_rxfilter0"));
        EXPECT_EQ(Sysfs("0x1fff1200"), ReadBoardFile(dir + "/can_filters/reg_rxfilter1"));
    }
}

TEST_F(CanDriverTest, ABadCodeFailsAndTheBusCanBeInitialisedAgain)
{
    // 500000 is a rate in bits per second and not one of the codes, so the lookup fails before any
    // sysfs file is written.
    const DrvCanPara stBad{500000, 0, 0};
    EXPECT_EQ(-1, DRV_CanInit(CAN0_ID + 1, &stBad));
    EXPECT_NE(std::string::npos, Log().find("CAN1 set baudrate err -1"));
    EXPECT_FALSE(zevtest::BoardFileExists("/sys/class/net/can1/can_bittiming/bitrate"));
    EXPECT_EQ(-1, DRV_CanRead(CAN0_ID + 1, nullptr, 1)) << "not open";
    EXPECT_EQ(-1, DRV_CanCtl(CAN0_ID + 1, DRV_CAN_CMD_RESTART, nullptr)) << "not open";
    // Works because the failed call closed its socket and stored nothing, so the bus still counts
    // as not open.
    EXPECT_EQ(0, DRV_CanInit(CAN0_ID + 1, &kPara250k));
    EXPECT_TRUE(IsUp("can1"));
}

TEST_F(CanDriverTest, ABoardWithoutFilterRegistersStillInitialises)
{
    // Without the folder the driver finds no mask register, skips the filter and still brings the
    // interface up.
    zevtest::RemoveTree(zevtest::HostPath("/sys/class/net/can2/can_filters"));
    const DrvCanPara stPara{DRV_CAN_RATE_125K, 0x5, 0xFF};
    EXPECT_EQ(0, DRV_CanInit(CAN0_ID + 2, &stPara));
    EXPECT_NE(std::string::npos, Log().find("no can_filters"));
    EXPECT_TRUE(IsUp("can2"));
}

TEST_F(CanDriverTest, BadBusesAndCounts)
{
    DrvCanFrame astFrames[2];
    // Bus 3 is the first one past can0 to can2.
    EXPECT_EQ(-1, DRV_CanRead(CAN0_ID + 3, astFrames, 2));
    EXPECT_NE(std::string::npos, Log().find("CAN3 not exist!"));
    EXPECT_EQ(-1, DRV_CanWrite(CAN0_ID + 3, astFrames, 1));
    // The bus is checked before the argument, so the null pointer does not matter here.
    EXPECT_EQ(-1, DRV_CanCtl(CAN0_ID + 3, DRV_CAN_CMD_NOTIFY, nullptr));
    EXPECT_EQ(-1, DRV_CanInit(CAN0_ID + 3, &kPara250k));
    ASSERT_EQ(0, DRV_CanInit(CAN0_ID, &kPara250k));
    EXPECT_EQ(0, DRV_CanRead(CAN0_ID, astFrames, 0)) << "max 0";
    EXPECT_EQ(0, DRV_CanRead(CAN0_ID, astFrames, 2)) << "nothing received";
}

TEST_F(CanDriverTest, FramesTravelBothWaysAndWakeTheRegisteredTask)
{
    ASSERT_EQ(0, DRV_CanInit(CAN0_ID, &kPara250k));
    // The order is that of the notify command: first the task, then the event bits.
    u32 au32Notify[2] = {StartWaker(), kWakeBit};
    ASSERT_EQ(0, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_NOTIFY, au32Notify));
    Device dev(0);
    Device other(0);
    Device elsewhere(1);
    ASSERT_TRUE(dev.Ok() && other.Ok() && elsewhere.Ok());

    /* the unit sends: every other member of can0 hears it, with the extended flag */
    DrvCanFrame stOut{0x1FFF1200, {0x10, 0xFF, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01}, 8};
    EXPECT_EQ(1, DRV_CanWrite(CAN0_ID, &stOut, 1));
    // The identifier is 0x1FFF1200 with bit 31 added, 0x9FFF1200, stored low byte first as 00 12
    // FF 9F. Then come the length 8, three bytes of padding and the eight data bytes.
    const std::vector<u8> kWire = {0x00, 0x12, 0xFF, 0x9F, 8, 0, 0, 0, 0x10, 0xFF, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(kWire, dev.Receive());
    EXPECT_EQ(kWire, other.Receive());
    EXPECT_TRUE(elsewhere.Receive(100).empty()) << "another bus hears nothing";

    /* a device sends two frames; bit 31 is cleared on receive */
    ASSERT_TRUE(dev.Send(0x90850102u, {0x01, 0x02, 0x03}));
    // This identifier comes without bit 31 and the one before with it. Both are read back below
    // with the bit clear: 0x90850102 becomes 0x10850102.
    ASSERT_TRUE(dev.Send(0x10850103u, {}));
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(CAN0_ID) >= 2; }));
    // One wake is enough here, since how often the waker runs depends on scheduling. The exact
    // number is checked with the driver's notification counter below.
    ASSERT_TRUE(zevtest::Eventually([&] { return g_u32Wakes.load() >= 1; })) << "the registered task is woken";
    DrvCanFrame astIn[4] = {};
    ASSERT_EQ(2, DRV_CanRead(CAN0_ID, astIn, 4));
    EXPECT_EQ(0x10850102u, astIn[0].id);
    EXPECT_EQ(3, astIn[0].length);
    EXPECT_EQ(0x03, astIn[0].data[2]);
    EXPECT_EQ(0x10850103u, astIn[1].id);
    EXPECT_EQ(0, astIn[1].length);
    EXPECT_TRUE(other.Receive(100).size() == 16) << "members hear each other";
    EXPECT_EQ(0, DRV_CanRead(CAN0_ID, astIn, 4)) << "a read takes the frames once";

    const DrvCanDebug *pstDebug = nullptr;
    ASSERT_EQ(0, DRV_CanGetDebug(CAN0_ID, &pstDebug));
    EXPECT_EQ(2u, pstDebug->u32FramesReceived);
    EXPECT_EQ(2u, pstDebug->u32Notifications);
    EXPECT_EQ(2u, pstDebug->u32FramesDelivered);
    EXPECT_EQ(1u, pstDebug->u32WriteCalls);
    EXPECT_EQ(1u, pstDebug->u32FramesWritten);
    // The read that took both frames and the one that found the ring empty.
    EXPECT_GE(pstDebug->u32ReadCalls, 2u);
}

TEST_F(CanDriverTest, AFullRingKeepsWhatItHoldsAndCountsTheRest)
{
    ASSERT_EQ(0, DRV_CanInit(CAN0_ID, &kPara250k));
    Device dev(0);
    ASSERT_TRUE(dev.Ok());
    // Nothing is read during this loop, so the ring fills up: 249 frames fit and the remaining 11
    // are dropped.
    for (u32 i = 0; i < 260; ++i) {
        ASSERT_TRUE(dev.Send(0x80000000u | i, {static_cast<u8>(i)}));
    }
    // The received counter includes dropped frames, so reaching 260 means that the task is through
    // with all of them.
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(CAN0_ID) >= 260; })) << Received(CAN0_ID);
    std::vector<DrvCanFrame> got;
    DrvCanFrame astIn[100];
    // Reads of at most 100 give 100, 100 and 49 frames, then 0, which ends the loop.
    for (i32 n; (n = DRV_CanRead(CAN0_ID, astIn, 100)) > 0;) {
        got.insert(got.end(), astIn, astIn + n);
    }
    /* a ring of 250 entries per bus; one entry tells a full ring from an empty one */
    ASSERT_EQ(249u, got.size());
    for (u32 i = 0; i < got.size(); ++i) {
        ASSERT_EQ(i, got[i].id) << "the oldest frames, in order";
    }
    // 260 frames sent less the 249 kept.
    EXPECT_EQ(11u, DRV_CanDropped(CAN0_ID));

    /* room again: the next frame is taken */
    ASSERT_TRUE(dev.Send(0x80000999u, {}));
    // After 249 frames and a full read, head and tail both stand at 249. This frame takes the last
    // slot and head wraps to 0, so the case also crosses the end of the ring.
    ASSERT_TRUE(zevtest::Eventually([&] { return Received(CAN0_ID) >= 261; }));
    ASSERT_EQ(1, DRV_CanRead(CAN0_ID, astIn, 100));
    EXPECT_EQ(0x999u, astIn[0].id);
}

TEST_F(CanDriverTest, CommandsReportTheirResult)
{
    ASSERT_EQ(0, DRV_CanInit(CAN0_ID, &kPara250k));
    Device dev(0);
    ASSERT_TRUE(dev.Ok());
    DrvCanFrame stOut{0x123, {1}, 1};

    u32 u32Off = 0;
    EXPECT_EQ(0, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_ENABLE, &u32Off));
    EXPECT_FALSE(IsUp("can0"));
    EXPECT_NE(std::string::npos, Log().find("DisEnable Can0"));
    // The result is 0 and not -1 because the socket is still open: command 8 takes down the
    // interface alone.
    EXPECT_EQ(0, DRV_CanWrite(CAN0_ID, &stOut, 1)) << "a bus that is down sends nothing";
    EXPECT_TRUE(dev.Receive(100).empty());
    ASSERT_TRUE(dev.Send(0x80000001u, {}));
    // There is no event to wait for when a frame should not arrive, so a fixed pause gives it time
    // to turn up wrongly before the bus comes up again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    u32 u32On = 1;
    EXPECT_EQ(0, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_ENABLE, &u32On));
    EXPECT_TRUE(IsUp("can0"));
    EXPECT_NE(std::string::npos, Log().find("Enable Can0"));
    DrvCanFrame astIn[4];
    EXPECT_EQ(0, DRV_CanRead(CAN0_ID, astIn, 4)) << "what came while down is not received";
    EXPECT_EQ(1, DRV_CanWrite(CAN0_ID, &stOut, 1));
    EXPECT_EQ(16u, dev.Receive().size());

    EXPECT_EQ(0, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_RESTART, nullptr));
    EXPECT_TRUE(IsUp("can0"));
    u32 u32Rate = DRV_CAN_RATE_125K;
    EXPECT_EQ(0, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_BITRATE, &u32Rate));
    EXPECT_EQ(Sysfs("125000"), ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));
    // A rate in place of a code: it is refused before the interface is taken down, so the file
    // keeps the value written before.
    u32 u32Bad = 125000;
    EXPECT_EQ(-1, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_BITRATE, &u32Bad)) << "the command's failure is reported";
    EXPECT_EQ(Sysfs("125000"), ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));

    /* a sysfs step that fails: the bit-rate file cannot be written */
    zevtest::RemoveTree(zevtest::HostPath("/sys/class/net/can0/can_bittiming"));
    zevtest::WriteBoardFile("/sys/class/net/can0/can_bittiming", "not a folder");
    // The code is valid this time, but a plain file now stands where the folder was, so the
    // bit-rate file beneath it cannot be opened.
    EXPECT_EQ(-1, DRV_CanCtl(CAN0_ID, DRV_CAN_CMD_BITRATE, &u32Rate));
    EXPECT_NE(std::string::npos, Log().find("open err!"));
    // The driver had taken the interface down for the write and returns before bringing it up.
    EXPECT_FALSE(IsUp("can0")) << "the interface stays down";

    // None of these values has a case of its own in DRV_CanCtl. The argument is 1 and the
    // interface is down, so a value wrongly taken for the enable command would bring it up and
    // fail the last check.
    for (u8 u8Cmd : {1, 3, 5, 9, 255}) {
        EXPECT_EQ(0, DRV_CanCtl(CAN0_ID, u8Cmd, &u32On)) << "command " << static_cast<int>(u8Cmd);
    }
    EXPECT_FALSE(IsUp("can0")) << "other commands have no effect";
}

}  // namespace
