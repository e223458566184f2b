/*
 * The YDN port task on the board's pseudo-terminal ttyS1, against a scripted
 * YDN master (devsim::ScriptedLine): frames taken and delivered, link errors
 * answered, frames of other addresses dropped, answers framed, and the
 * port's settings, enable and boot messages.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "devsim_line.h"
#include "drv_uart.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_ydn.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

constexpr u16 kServer = 31;   /* the YDN server's module */
constexpr u16 kPort = 15;
// Sent as the bytes 06 06 in the registration in SetUp; delivered frames come back under this
// message type.
constexpr u16 kReplyType = 0x0606;

// The loop variable is unsigned so that a byte such as 0xFF prints as "ff" and is not
// sign-extended to eight digits.
std::string Hex(const std::string &s)
{
    std::string out;
    char sz[4];
    for (unsigned char c : s) {
        snprintf(sz, sizeof(sz), "%02x", c);
        out += sz;
    }
    return out;
}

// Gives the server module a task to be registered on. It takes no messages itself: the test thread
// polls for them in Next.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const YdnPortPara kPara = {1, 1};
// One row: port 0xCC01 as module 15, on a 9600 bit/s line, with own address 1 from kPara. The
// expected frames and settings below follow from these values.
const PortTableItem kTable[] = {{IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, 0xCC01, kPort, 0, &kLine, &kPara}};

// Board, port task and peer are set up once for the whole suite, so a test that changes the
// address or disables the port has to put it back before it ends.
class YdnPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, IVRA_PortParaInit());
        u32 u32Peer = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kServer, u32Peer, 0x1, 64));
        u8 u8Cursor = 27;
        ASSERT_EQ(0u, IVRA_PortYdnInit(kTable, 1, &u8Cursor));
        // One port moves the cursor down by one, from 27 to 26.
        EXPECT_EQ(26, u8Cursor);
        s_pPeer = new devsim::ScriptedLine("ttyS1");
        ASSERT_TRUE(s_pPeer->Open());
    }
    static void TearDownTestSuite()
    {
        delete s_pPeer;
        s_pPeer = nullptr;
        BRD_StopProcessesOf(BRD_Root(), getpid());
        zevtest::RemoveTree(s_strRoot);
    }
    void SetUp() override
    {
        // Takes away what an earlier test left in the server's queue, so that the first Next of a
        // test sees its own message.
        Drain();
        // The words are low byte first: 00 40 and FF 40 bound the range, 06 06 is the reply type
        // and 34 12 the key that comes back at the head of each delivery.
        Request(IVRA_MSG_PORT_REG, {0, 0x00, 0x40, 0xFF, 0x40, 0x06, 0x06, 0x34, 0x12});   /* 0x4000..0x40FF, key 0x1234 */
    }
    void TearDown() override { Request(IVRA_MSG_PORT_UNREG, {0}); }

    static std::string Ask(const std::string &line) { return s_pPeer->Run(line); }
    /* The master writes characters; what comes back within the time. */
    static std::string Exchange(const std::string &chars, size_t uAnswer, double dSeconds = 1.5)
    {
        // The peer takes its bytes as hexadecimal text. A read answers in the same form, or with
        // "-" when nothing came within the time, which is why expected answers go through Hex.
        EXPECT_EQ("ok", Ask("w " + Hex(chars)));
        return Ask("r " + std::to_string(uAnswer) + " " + std::to_string(dSeconds));
    }
    static void Request(u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kServer, u16Type, 9, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(kPort, pstMsg, 1));
    }
    /* The next message to the server within the time, or an empty one (type 0). */
    static std::pair<u16, Bytes> Next(int iMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(kServer, &pstMsg, 1) == 0) {
                // The payload is copied into the vector before the message is freed.
                std::pair<u16, Bytes> out{pstMsg->u16MsgType,
                                          Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
                IVRA_MsgFree(pstMsg);
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {0, {}};
    }
    static void Drain()
    {
        // Ends after the first 50 ms without a message, so even an empty queue costs that long.
        while (Next(50).first != 0) {
        }
    }
    static std::string s_strRoot;
    static devsim::ScriptedLine *s_pPeer;
};

std::string YdnPortTest::s_strRoot;
devsim::ScriptedLine *YdnPortTest::s_pPeer = nullptr;

TEST_F(YdnPortTest, GoodFrameIsDeliveredAsRecvFrameHead)
{
    EXPECT_EQ("-", Exchange("~2001404F0000FD9F\r", 1, 0.3)) << "no answer of the port itself";
    auto m = Next();
    EXPECT_EQ(kReplyType, m.first);
    // After the key 0x1234, low byte first, and a zero come VER 20, CID1 40 and CID2 4F of the
    // frame. The address is not passed on.
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x20, 0x40, 0x4F, 0, 0}), m.second);
}

TEST_F(YdnPortTest, FramesOfOneBurstAreAllDelivered)
{
    /* three frames, 51 characters, written at once: more than one read of 32 */
    EXPECT_EQ("-", Exchange("~2001404F0000FD9F\r~2001404F0000FD9F\r~2001404F0000FD9F\r", 1, 0.3));
    // Each frame must give a message of its own; a receiver that lost its place between two reads
    // would leave one of the three missing.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        auto m = Next();
        EXPECT_EQ(kReplyType, m.first);
        EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x20, 0x40, 0x4F, 0, 0}), m.second);
    }
}

TEST_F(YdnPortTest, LinkErrorsAreAnsweredForTheOwnAddress)
{
    const struct {
        const char *pszName;
        std::string frame;
        std::string answer;
    } kCases[] = {
        {"bad CHKSUM", "~2001404F0000FD9E\r", "~200140020000FDB7\r"},
        {"bad LCHKSUM", "~2001404F1000FD9F\r", "~200140030000FDB6\r"},
        {"lower-case digit", "~2001404F0000fD9F\r", "~200140020000FDB7\r"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Waits for exactly the 18 characters of the answer, which carry the own address 1 and the
        // RTN of the error: 2, or 3 for LENGTH.
        EXPECT_EQ(Hex(c.answer), Exchange(c.frame, c.answer.size()));
        EXPECT_EQ(0, Next(100).first) << "nothing delivered";
    }
}

TEST_F(YdnPortTest, OtherAddressesAndShortFramesAreDropped)
{
    /* ADR 2, CID2 4F: CHKSUM over "2002404F0000" */
    EXPECT_EQ("-", Exchange("~2002404F0000FD9E\r", 1, 0.3));
    // FD9E above is the right CHKSUM for address 2, so the address alone kept that frame out. FD9D
    // is one off and must stay unanswered too.
    EXPECT_EQ("-", Exchange("~2002404F0000FD9D\r", 1, 0.3)) << "a bad frame of another device gets no answer";
    EXPECT_EQ("-", Exchange("~2001404F\r", 1, 0.3));
    // One check covers the three frames above: none of them may have left a message.
    EXPECT_EQ(0, Next(200).first);
    /* the get-address command 0x50 is taken at any address: "2002405000 00" */
    EXPECT_EQ("-", Exchange("~200240500000FDB3\r", 1, 0.3));
    auto m = Next();
    EXPECT_EQ(kReplyType, m.first);
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0x20, 0x40, 0x50, 0, 0}), m.second);
}

TEST_F(YdnPortTest, SendFramesTheAnswerWithBlanksForInvalidPairs)
{
    /* {unused, VER 0x20, CID1 0x40, RTN 0, c = 4} then {0, 0x12} {1, 0x34} */
    Request(IVRA_MSG_PORT_SEND, {0, 0x20, 0x40, 0x00, 0x00, 0x04, 0, 0x12, 1, 0x34});
    // The port adds its own address 01, which the message does not carry, and the LENGTH: 4 + C is
    // 16, so C004. The count in the message is high byte first, unlike the words of the
    // registration.
    std::string frame = "20014000C00412  ";
    // Summed here and not with YdnChksum, so an error in the codec's sum would show.
    unsigned uSum = 0;
    for (unsigned char c : frame) {
        uSum += c;
    }
    char acChk[5];
    snprintf(acChk, sizeof(acChk), "%04X", (0x10000u - (uSum & 0xFFFF)) & 0xFFFF);
    // 22 characters: SOI, 12 of head, 4 of INFO, 4 of CHKSUM and CR.
    EXPECT_EQ(Hex("~" + frame + acChk + "\r"), Ask("r 22 2"));
    /* a payload that does not match its count is not sent */
    Request(IVRA_MSG_PORT_SEND, {0, 0x20, 0x40, 0x00, 0x00, 0x06, 0, 0x12});
    // The count says 6 but just two pair bytes follow.
    EXPECT_EQ("-", Ask("r 1 0.3"));
}

TEST_F(YdnPortTest, SettingsQueryAndChangeMoveTheAddress)
{
    // The first two bytes come back at the front of the answer, which ties it to its query; the
    // later query uses 0x22 instead.
    Request(IVRA_MSG_PORT_GET_INFO, {0x21, 0x00});
    auto m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, m.first);
    EXPECT_EQ((Bytes{0x21, 0, 1, 0, 1, 0, 1, 0}), m.second) << "enabled, 9600 bit/s, address 1";

    /* address 5, speed kept; then a frame for address 5 is taken and one for 1 is not */
    Request(IVRA_MSG_PORT_SET_LINK, {0x01, 0xCC, 5, 0, 0xFF, 0xFF});
    m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_SET_LINK, m.first);
    // The port number 0xCC01, low byte first, then a zero result.
    EXPECT_EQ((Bytes{0x01, 0xCC, 0, 0}), m.second);
    // The digit 5 is four codes above 1, so the good CHKSUM falls from FD9F to FD9B.
    EXPECT_EQ("-", Exchange("~2005404F0000FD9B\r", 1, 0.3));
    EXPECT_EQ(kReplyType, Next().first);
    EXPECT_EQ("-", Exchange("~2001404F0000FD9F\r", 1, 0.3));
    EXPECT_EQ(0, Next(200).first);
    /* address 0 and 255 are refused; back to 1 */
    Request(IVRA_MSG_PORT_SET_LINK, {0x01, 0xCC, 0, 0, 0xFF, 0xFF});
    // The answer is taken off the queue without comparing it; otherwise the next Next would return
    // it in place of the later one.
    Next();
    Request(IVRA_MSG_PORT_SET_LINK, {0x01, 0xCC, 1, 0, 0xFF, 0xFF});
    Next();
    Request(IVRA_MSG_PORT_GET_INFO, {0x22, 0x00});
    // Address 1 is in force again, which the other tests of the suite rely on.
    EXPECT_EQ((Bytes{0x22, 0, 1, 0, 1, 0, 1, 0}), Next().second);
    // Zeroed first, so the ones expected below must come from the stored record.
    u8 au8Rec[2] = {0, 0};
    ASSERT_EQ(0, IVRA_PortPrivateRead(kPort, 2, au8Rec));
    EXPECT_EQ(1, au8Rec[0]);
    EXPECT_EQ(1, au8Rec[1]);
}

TEST_F(YdnPortTest, DisabledPortDropsTheLineAndBootWritesFF)
{
    // The third byte is the switch: 0 disables here, 1 enables at the end of the test.
    Request(IVRA_MSG_PORT_ENABLE, {1, 0, 0, 0});
    auto m = Next();
    EXPECT_EQ(IVRA_MSG_PORT_ENABLE, m.first);
    EXPECT_EQ((Bytes{1, 0, 0, 0}), m.second);
    // The bad CHKSUM is deliberate: an enabled port would send its 18-character answer, so silence
    // shows that the line is being dropped.
    EXPECT_EQ("-", Exchange("~2001404F0000FD9E\r", 1, 0.3)) << "no error answer while disabled";
    EXPECT_EQ(0, Next(200).first);
    // The port is still disabled here, and the FF must go out all the same.
    Request(IVRA_MSG_PORT_BOOT, {});
    EXPECT_EQ("ff", Ask("r 1 2"));
    // Needed for the tests that share this port; the good frame after it proves that reception is
    // back.
    Request(IVRA_MSG_PORT_ENABLE, {1, 0, 1, 0});
    EXPECT_EQ((Bytes{1, 0, 0, 0}), Next().second);
    EXPECT_EQ("-", Exchange("~2001404F0000FD9F\r", 1, 0.3));
    EXPECT_EQ(kReplyType, Next().first);
}

}  // namespace
