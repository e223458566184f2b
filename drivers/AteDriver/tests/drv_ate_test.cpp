/*
 * The ATE simulation mode end to end: a scripted tester on loopback port
 * 4005 (in the test's own network namespace) injects values that the driver
 * services then return, queries the relays the application commanded, and
 * is answered with status 1 for malformed frames. Also the mode's start and
 * stop, a taken port, and the frame, conversion and capture rules on their
 * own. The tear-down stops the mode and resets what a case opened.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ate_store.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_ate.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "drv_pwm.h"
#include "net_namespace.h"

namespace {

// The cases drive both ends of the mode: Tester sends frames built by Frame over a real
// connection, and the driver services show what reached the store. The fixture gives each case its
// own board and network and afterwards stops the mode before it resets the drivers, since flags
// and calibration are process-wide. The AteRules cases need neither socket nor task and call the
// frame-independent functions directly. The time scale is set by a static initialiser, so it is in
// the environment before the first case runs.
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "50", 1) == 0);

using Bytes = std::vector<u8>;

/* A request: length field, four unexamined bytes, op code, id, three unexamined bytes, index [, value]. */
Bytes Frame(u32 u32Id, u8 u8Index, bool bWithValue, u32 u32Value = 0, u8 u8Op = ATE_OP_CODE)
{
    Bytes frame = {0, 0, 0xAA, 0xBB, 0xCC, 0xDD, u8Op, static_cast<u8>(u32Id >> 24), static_cast<u8>(u32Id >> 16),
                   static_cast<u8>(u32Id >> 8), static_cast<u8>(u32Id), 0x11, 0x22, 0x33, u8Index};
    if (bWithValue) {
        for (int shift : {24, 16, 8, 0}) {
            frame.push_back(static_cast<u8>(u32Value >> shift));
        }
    }
    // The length field does not count its own two bytes, so it can be filled in only once the
    // frame is complete.
    frame[0] = static_cast<u8>((frame.size() - 2) >> 8);
    frame[1] = static_cast<u8>(frame.size() - 2);
    return frame;
}

/* A scripted tester: one TCP connection to the unit's port 4005 on loopback. */
class Tester {
public:
    // Success means only that the kernel completed the connection; the task may not have accepted
    // it yet.
    bool Connect()
    {
        m_iFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(DRV_ATE_PORT);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_iFd >= 0 && connect(m_iFd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    }
    // A failed assertion here leaves only Send, not the calling test.
    void Send(const Bytes &frame) { ASSERT_EQ(static_cast<ssize_t>(frame.size()), send(m_iFd, frame.data(), frame.size(), 0)); }
    /* The reply, or nothing when none came within the wait. */
    Bytes Receive(int iTimeoutMs = 10000)
    {
        pollfd pfd{m_iFd, POLLIN, 0};
        if (poll(&pfd, 1, iTimeoutMs) <= 0) {
            return {};
        }
        u8 au8Buf[256];
        // An empty result stands for a timeout, a closed connection and an error alike. One recv
        // is taken as the whole reply, which has 12 or 20 bytes.
        ssize_t got = recv(m_iFd, au8Buf, sizeof(au8Buf), 0);
        return (got > 0) ? Bytes(au8Buf, au8Buf + got) : Bytes();
    }
    Bytes Exchange(const Bytes &frame)
    {
        Send(frame);
        return Receive();
    }
    void Close()
    {
        // Resetting the descriptor lets a case close early and the destructor run later without
        // closing a number that has since been reused.
        if (m_iFd >= 0) {
            close(m_iFd);
            m_iFd = -1;
        }
    }
    ~Tester() { Close(); }

private:
    int m_iFd = -1;
};

class AteDriverTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        std::string why;
        // In a namespace of its own the case can bind port 4005 whatever else on the machine uses
        // it.
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }
    void TearDown() override
    {
        u32 u32Off = 0;
        // The mode is stopped while the board still exists, because DRV_AteCtl goes through
        // DRV_CfgInit and the task is still using its socket. The result is ignored, as many cases
        // end with the mode already off.
        DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32Off);
        /* the task, the calibration and the converters' devices belong to this case's board */
        DRV_AteResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
    void StartMode()
    {
        u32 u32On = 1;
        ASSERT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32On));
    }
    u32 Active()
    {
        // 99 is neither state, so a call that returned 0 without writing the argument would show
        // up.
        u32 u32State = 99;
        EXPECT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_STATE, &u32State));
        return u32State;
    }
};

// An accepted set command is answered with 12 bytes: length 10, four fixed bytes, status 0 at byte
// 6, the op code at byte 7 and the id echoed in the last four.
void ExpectAccepted(const Bytes &reply, u32 u32Id)
{
    ASSERT_EQ(12u, reply.size());
    EXPECT_EQ((Bytes{0, 10, 0xC9, 0xF9, 0xFF, 0xFF, 0, 0x18, static_cast<u8>(u32Id >> 24), static_cast<u8>(u32Id >> 16),
                     static_cast<u8>(u32Id >> 8), static_cast<u8>(u32Id)}),
              reply);
}

TEST_F(AteDriverTest, InjectedValuesAreWhatTheDriverServicesReturn)
{
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    // This is the reading that channel 21 gives again once the mode is off; while the mode is on
    // it must stay hidden.
    zevtest::WriteBoardFile("/sim/dev/spear-adc7", "0 4321\n");
    StartMode();
    EXPECT_EQ(1u, Active());
    Tester tester;
    ASSERT_TRUE(tester.Connect());

    ExpectAccepted(tester.Exchange(Frame(12, 40, true, 1234)), 12);
    EXPECT_EQ(1234, DRV_AdcReadChannel(ADC0_ID, 31)) << "index 40 is taken as channel 31";
    EXPECT_EQ(0, DRV_AdcReadChannel(ADC0_ID, 21)) << "the converter itself is not read";

    // All 32 bits of the value are set, yet only input 3 may turn on: the value is a state for one
    // input, not a mask. Index 200 is limited to 159, which is bit 31 of word 4.
    ExpectAccepted(tester.Exchange(Frame(11, 3, true, 0xFFFFFFFF)), 11);
    ExpectAccepted(tester.Exchange(Frame(11, 200, true, 1)), 11);
    u32 au32Words[8];
    // The pattern fills three words more than the store has, so a copy that ran too far would be
    // seen.
    memset(au32Words, 0x77, sizeof(au32Words));
    ASSERT_EQ(0, DRV_DiRead(au32Words, 8));
    EXPECT_EQ(1u << 3, au32Words[0]);
    EXPECT_EQ(0x80000000u, au32Words[4]) << "index 200 is taken as input 159";
    EXPECT_EQ(0x77777777u, au32Words[5]) << "five words only";

    // The negative value travels as 0xFFFFFFF9 and has to come back signed.
    ExpectAccepted(tester.Exchange(Frame(39, 2, true, static_cast<u32>(-7))), 39);
    EXPECT_EQ(-7, DRV_AdcReadChannel(ADC2_ID, 2));

    // Injected values count in steps of 0.0001, so 50000 stands for 5.0.
    ExpectAccepted(tester.Exchange(Frame(13, 0, true, 50000)), 13);
    ExpectAccepted(tester.Exchange(Frame(13, 6, true, 77)), 13);
    std::vector<u16> block(112, 0);
    ASSERT_EQ(0, DRV_AdcRead(ADC1_ID, block.data(), 112)) << "no device needed while simulated";
    std::vector<u32> words(56);
    // The 112 half words are read as 56 words of 32 bits. Each of the six channels takes four of
    // them, with the range code in the fourth, so channel 1 has its code in word 7 and the plain
    // values begin at word 24.
    memcpy(words.data(), block.data(), 224);
    EXPECT_EQ(51200u, words[1]);
    EXPECT_EQ(32766u, words[2]);
    EXPECT_EQ(2u, words[3]) << "5.0 lies in range 1 (up to 7.9637), code 1 + offset 1";
    EXPECT_GT(words[0], 32766u);
    EXPECT_LT(words[0], 51200u);
    EXPECT_EQ(1u, words[7]) << "channel 1 with value 0 takes range 0";
    EXPECT_EQ(77u, words[24]) << "the words after the six channels are the values from index 6";

    ExpectAccepted(tester.Exchange(Frame(35, 0, true, 3000)), 35);
    u32 u32Speed = 0;
    // The speed follows the duty out of 250: 3000 * 125 / 250 = 1500. A duty of 20 lies below the
    // limit of 30 and reads as standstill.
    ASSERT_EQ(0, DRV_PwmDutyWrite(GPT0_ID, 0, 125));
    ASSERT_EQ(0, DRV_CapRead(GPT0_ID, 0, &u32Speed));
    EXPECT_EQ(1500u, u32Speed);
    ASSERT_EQ(0, DRV_PwmDutyWrite(GPT0_ID, 0, 20));
    ASSERT_EQ(0, DRV_CapRead(GPT0_ID, 0, &u32Speed));
    EXPECT_EQ(0u, u32Speed);
    // Bit 31 in slot 1 detaches channel 0 from the duty: the reading is the low 31 bits, 0xBB8 =
    // 3000, although the duty is still 20.
    ExpectAccepted(tester.Exchange(Frame(35, 1, true, 0x80000BB8)), 35);
    ASSERT_EQ(0, DRV_CapRead(GPT0_ID, 0, &u32Speed));
    EXPECT_EQ(3000u, u32Speed);

    tester.Close();
    u32 u32Off = 0;
    ASSERT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32Off));
    EXPECT_EQ(0u, Active());
    EXPECT_EQ(4321, DRV_AdcReadChannel(ADC0_ID, 21)) << "the converter again";
    EXPECT_EQ(-1, DRV_AdcReadChannel(ADC0_ID, 31)) << "row 3 has 22 channels";
}

TEST_F(AteDriverTest, ARelayQueryGivesTheRecordedStateAndTheRelayIsUntouched)
{
    ASSERT_EQ(0, DRV_DoInit());
    StartMode();
    // Written after the start, so the simulation takes the command and the device file must not
    // show it.
    ASSERT_EQ(0, DRV_DoWrite(Do0_ID + 9, 1));
    Tester tester;
    ASSERT_TRUE(tester.Connect());
    Bytes reply = tester.Exchange(Frame(10, 9, false));
    ASSERT_EQ(20u, reply.size());
    // A relay answer repeats the id and the index and ends with the state, each as four bytes with
    // the high byte first.
    EXPECT_EQ((Bytes{0, 18, 0xC9, 0xF9, 0xFF, 0xFF, 0, 0x18, 0, 0, 0, 10, 0, 0, 0, 9, 0, 0, 0, 1}), reply);
    reply = tester.Exchange(Frame(10, 8, false));
    ASSERT_EQ(20u, reply.size());
    EXPECT_EQ(0u, reply[19]);
    EXPECT_EQ(std::string::npos, zevtest::ReadBoardFile("/sim/dev/do").find("0x0009")) << "relay 9 was only recorded";
}

TEST_F(AteDriverTest, MalformedFramesAreRefusedAndChangeNothing)
{
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    StartMode();
    Tester tester;
    ASSERT_TRUE(tester.Connect());
    // The field says 18 while 17 bytes follow it.
    Bytes wrongLength = Frame(12, 1, true, 55);
    wrongLength[1] = 18;
    Bytes extraByte = Frame(12, 1, true, 55);
    extraByte.push_back(0);
    extraByte[1] = 17;   /* 18 bytes follow, but the id 12 needs a 19-byte frame */
    // The set commands among these aim 55 at channel 1, so the zero read afterwards shows that
    // none of them was applied. The two-byte frame has a length field that agrees with its size
    // and is refused all the same, with a reply longer than the request.
    const Bytes kFrames[] = {
        wrongLength,
        Frame(12, 1, true, 55, 0x17),
        Frame(14, 1, true, 55),
        Frame(12, 1, false),   /* a set command without its value */
        extraByte,
        Bytes{0, 0},
    };
    for (const Bytes &frame : kFrames) {
        // Waiting for each reply before the next send keeps two frames from arriving in one
        // receive of the task.
        Bytes reply = tester.Exchange(frame);
        ASSERT_EQ(12u, reply.size()) << frame.size();
        EXPECT_EQ(1u, reply[6]) << frame.size();
        EXPECT_EQ(0x18u, reply[7]);
    }
    EXPECT_EQ(0, DRV_AdcReadChannel(ADC0_ID, 1));
    ExpectAccepted(tester.Exchange(Frame(12, 1, true, 55)), 12);   /* the connection stays open */
    EXPECT_EQ(55, DRV_AdcReadChannel(ADC0_ID, 1));
}

TEST_F(AteDriverTest, ASecondTesterWaitsUntilTheFirstLeaves)
{
    StartMode();
    Tester first;
    Tester second;
    ASSERT_TRUE(first.Connect());
    ExpectAccepted(first.Exchange(Frame(12, 0, true, 1)), 12);
    ASSERT_TRUE(second.Connect()) << "waits in the backlog";
    // The frame waits in the socket's receive buffer and is answered after the first tester's
    // close, without being sent again.
    second.Send(Frame(12, 0, true, 2));
    EXPECT_TRUE(second.Receive(300).empty()) << "not served while the first is connected";
    first.Close();
    Bytes reply = second.Receive();
    ExpectAccepted(reply, 12);
    // The store belongs to the run and not to the connection, so the second tester overwrites the
    // 1 left by the first.
    EXPECT_EQ(2, DRV_AdcReadChannel(ADC0_ID, 0));
}

TEST_F(AteDriverTest, StartTwiceAndStopWhileStoppedDoNothing)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc0", "0 4321\n");
    u32 u32Off = 0;
    // Stopping a stopped mode must return at once; there is no task that could answer the request.
    EXPECT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32Off));
    EXPECT_EQ(0u, Active());
    EXPECT_EQ(4321, DRV_AdcReadChannel(ADC0_ID, 0)) << "not simulated: the converter answers";
    StartMode();
    StartMode();
    EXPECT_EQ(1u, Active());
    Tester tester;
    ASSERT_TRUE(tester.Connect());
    ExpectAccepted(tester.Exchange(Frame(12, 0, true, 9)), 12);
    EXPECT_EQ(9, DRV_AdcReadChannel(ADC0_ID, 0)) << "the second start kept the store";
    tester.Close();
    ASSERT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32Off));
    EXPECT_EQ(0u, Active());
    StartMode();
    EXPECT_EQ(0, DRV_AdcReadChannel(ADC0_ID, 0)) << "a new run starts from a cleared store";
    u32 u32Arg = 0;
    EXPECT_EQ(-1, DRV_AteCtl(ATE0_ID + 1, DRV_ATE_CMD_STATE, &u32Arg));
}

TEST_F(AteDriverTest, ATakenPortFailsTheStartAndALaterStartSucceeds)
{
    int iFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(DRV_ATE_PORT);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(iFd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)));
    // The socket has to listen: the driver binds with SO_REUSEADDR, and on Linux a listening
    // socket still blocks that, even though this one holds only the loopback address.
    ASSERT_EQ(0, listen(iFd, 1));
    u32 u32On = 1;
    EXPECT_EQ(-1, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32On));
    EXPECT_EQ(0u, Active());
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile(DRV_ADP_LOG_PATH).find("bind to port 4005 failure!"));
    close(iFd);
    // Works only if the failed start left neither a run nor an open socket behind.
    StartMode();
    EXPECT_EQ(1u, Active());
    Tester tester;
    ASSERT_TRUE(tester.Connect());
    ExpectAccepted(tester.Exchange(Frame(12, 0, true, 3)), 12);
}

TEST_F(AteDriverTest, TheBlockUsesTheCalibrationRecordOfEeprom0)
{
    /* record 1 at offset 0x40: range 0 up to 10.0, so 5.0 takes range 0 (code 1) */
    u8 au8Record[68] = {0};
    const float afGain[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float afMax[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    // Gains start at byte 24 and range limits at byte 44; bytes 64 to 67 hold the sum of the 64
    // bytes before them.
    memcpy(au8Record + 24, afGain, sizeof(afGain));
    memcpy(au8Record + 44, afMax, sizeof(afMax));
    u32 u32Sum = 0;
    for (int i = 0; i < 64; ++i) {
        u32Sum += au8Record[i];
    }
    memcpy(au8Record + 64, &u32Sum, 4);
    const char *pszImage = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";
    std::string image = zevtest::ReadBoardFile(pszImage);
    ASSERT_GE(image.size(), 0x40u + sizeof(au8Record));
    image.replace(0x40, sizeof(au8Record), reinterpret_cast<const char *>(au8Record), sizeof(au8Record));
    // The image must be in place before StartMode, since the record is read once, at the first
    // start after a reset.
    zevtest::WriteBoardFile(pszImage, image);
    StartMode();
    Tester tester;
    ASSERT_TRUE(tester.Connect());
    ExpectAccepted(tester.Exchange(Frame(13, 0, true, 50000)), 13);
    u16 au16Block[8] = {0};
    ASSERT_EQ(0, DRV_AdcRead(ADC1_ID, au16Block, 8));
    u32 au32Words[4];
    memcpy(au32Words, au16Block, sizeof(au32Words));
    // With the built-in table the same 5.0 gives code 2, so a 1 proves that the record's limit of
    // 10.0 was used.
    EXPECT_EQ(1u, au32Words[3]);
}

TEST_F(AteDriverTest, DriverCallsDuringStartsAndStopsNeverMeetAFreedStore)
{
    std::atomic<bool> bRun{true};
    std::atomic<u32> u32Calls{0};
    // The thread calls the simulated operations directly and ignores their results: -1 is normal
    // between two runs. A store freed too early would show as a crash or a sanitizer report.
    std::thread reader([&] {
        u32 au32Words[5];
        u16 au16Block[16];
        u32 au32Duty[2] = {125, 125};
        u32 u32Value = 0;
        while (bRun.load()) {
            (void)DRV_AteDiRead(au32Words, 5);
            (void)DRV_AteAdcReadBlock(ADC1_ID, au16Block, 16);
            (void)DRV_AteCapRead(0, au32Duty, &u32Value);
            (void)DRV_AteDoWrite(Do0_ID + 3, 1);
            u32Calls.fetch_add(1);
        }
    });
    for (int i = 0; i < 5; ++i) {
        StartMode();
        u32 u32Off = 0;
        ASSERT_EQ(0, DRV_AteCtl(ATE0_ID, DRV_ATE_CMD_SWITCH, &u32Off));
    }
    bRun.store(false);
    reader.join();
    // Guards against a pass in which the reader never got to run.
    EXPECT_GT(u32Calls.load(), 0u);
}

/* ---- the rules on their own ---- */

TEST(AteRules, CaptureFollowsTheDutyUnlessItsSlotHoldsBit31)
{
    // Channel c has its own slot c + 1, which counts only with bit 31 set; otherwise slot 0 is
    // scaled by a duty. At duty 30 that gives 3000 * 30 / 250 = 360, at 29 it gives 0. Channel 2
    // follows duty 0 and ignores bit 31 of slot 0, and channel 9 is taken as channel 3.
    const struct {
        u32 au32Fan[5];
        u32 au32Duty[2];
        u8 u8Channel;
        u32 u32Expected;
    } kCases[] = {
        {{3000, 0, 0, 0, 0}, {125, 0}, 0, 1500},
        {{3000, 0, 0, 0, 0}, {29, 0}, 0, 0},
        {{3000, 0, 0, 0, 0}, {30, 0}, 0, 360},
        {{3000, 0x80000BB8, 0, 0, 0}, {0, 0}, 0, 3000},
        {{3000, 0, 0, 0, 0}, {0, 250}, 1, 3000},
        {{0x80000BB8, 0, 0, 0, 0}, {250, 0}, 2, 3000},
        {{3000, 0, 0, 0, 0x80000010}, {0, 0}, 3, 16},
        {{3000, 0, 0, 0, 0x80000010}, {0, 0}, 9, 16},
    };
    for (const auto &c : kCases) {
        EXPECT_EQ(c.u32Expected, AteCaptureOf(c.au32Fan, c.au32Duty, c.u8Channel)) << int(c.u8Channel);
    }
}

TEST(AteRules, TheCalibrationRecordIsUsedOnlyWhenItsSumHolds)
{
    u8 au8Record[68] = {0};
    const float afGain[4] = {1.5f, 1.0f, 1.0f, 1.0f};
    const float afMax[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    memcpy(au8Record + 24, afGain, sizeof(afGain));
    memcpy(au8Record + 44, afMax, sizeof(afMax));
    u32 u32Sum = 0;
    for (int i = 0; i < 64; ++i) {
        u32Sum += au8Record[i];
    }
    memcpy(au8Record + 64, &u32Sum, 4);
    AteCalib calib = AteCalibFor(3, au8Record, sizeof(au8Record));
    EXPECT_EQ(4u, calib.u8Ranges);
    EXPECT_EQ(6u, calib.u8Channels);
    EXPECT_EQ(1u, calib.u8Offset);
    EXPECT_FLOAT_EQ(1.5f, calib.afGain[0]);
    EXPECT_FLOAT_EQ(40.0f, calib.afRangeMax[3]);

    // One changed bit makes the sum differ by 1, and the gain returns from the record's 1.5 to the
    // built-in 1.0.
    au8Record[0] ^= 1;
    calib = AteCalibFor(3, au8Record, sizeof(au8Record));
    EXPECT_FLOAT_EQ(1.0f, calib.afGain[0]);
    EXPECT_FLOAT_EQ(7.9637f, calib.afRangeMax[1]);
    // 40 bytes would still contain the four gains, but a record is taken whole or not at all.
    calib = AteCalibFor(3, au8Record, 40);
    EXPECT_FLOAT_EQ(75.0183f, calib.afRangeMax[3]) << "a short record";

    calib = AteCalibFor(5, nullptr, 0);
    EXPECT_EQ(3u, calib.u8Ranges);
    EXPECT_FLOAT_EQ(26.4258f, calib.afRangeMax[1]);
    calib = AteCalibFor(0, nullptr, 0);
    EXPECT_EQ(2u, calib.u8Channels);
    EXPECT_FLOAT_EQ(2457.6f, calib.afRangeMax[4]);
    // A board without a table gets zero ranges instead of the values of some other board.
    EXPECT_EQ(0u, AteCalibFor(7, nullptr, 0).u8Ranges);
}

TEST(AteRules, TheBlockTakesTheFirstRangeThatHoldsTheValue)
{
    AteCalib calib = AteCalibFor(3, nullptr, 0);
    const struct {
        i32 i32Value;
        u32 u32Code;
    } kCases[] = {{0, 1}, {26580, 1}, {26581, 2}, {50000, 2}, {-50000, 2}, {264258, 3}, {750183, 4}, {2000000, 4}};
    for (const auto &c : kCases) {
        i32 ai32Values[ATE_ADS_VALUES] = {c.i32Value};
        u16 au16Block[24] = {0};
        AteConvertBlock(calib, ai32Values, au16Block, 24);
        u32 au32Words[12];
        memcpy(au32Words, au16Block, sizeof(au32Words));
        EXPECT_EQ(c.u32Code, au32Words[3]) << c.i32Value;
    }
    i32 ai32Values[ATE_ADS_VALUES] = {0};
    // Five half words hold two whole 32-bit words, so the fifth must keep its 5, as must the
    // sixth, which lies outside the count.
    u16 au16Short[6] = {1, 2, 3, 4, 5, 6};
    AteConvertBlock(calib, ai32Values, au16Short, 5);
    EXPECT_EQ(5u, au16Short[4]) << "nothing is written past the whole words of the block";
    EXPECT_EQ(6u, au16Short[5]);
}

}  // namespace
