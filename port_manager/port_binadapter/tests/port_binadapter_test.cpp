/*
 * The adapter tasks BAM and BAY between a plug-in module and stand-in
 * carrier modules: registration with the carrier, frames cut into fragment
 * frames, pieces joined for the plug-in, and BAY's answers to polls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "messages.h"
#include "msg_manager.h"
#include "port_binadapter.h"
#include "qta.h"

namespace {

using Bytes = std::vector<u8>;

// Runs the two adapter tasks for real and talks to them purely through messages. The test posts as
// the plug-in or as a carrier, then waits on the other side's mailbox for what the task makes of
// it. BAM pushes its fragments to the carrier at once, whereas BAY holds them in a ring until a
// poll asks for one. The tasks are started once and keep their state between tests, so each test
// reads the messages it causes and leaves the mailboxes empty for the next.
constexpr u16 kPluginModule = 34;
constexpr u16 kMspCarrier = 40;
constexpr u16 kYdnCarrier = 41;
constexpr u16 kBam = 16;
constexpr u16 kBay = 47;

const BinAdpMspPara kBamPara = {0xC9EF, kMspCarrier};
const BinAdpYdnPara kBayPara = {kYdnCarrier};
// One table serves both init calls, and each call starts the task for the row of its own protocol.
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_MSP, 0, kBam, 0, &kBamPara, nullptr},
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_YDN, 0, kBay, 0, &kBayPara, nullptr},
};

struct Msg {
    // Type 0 doubles as "nothing came": Next returns a default Msg when its time runs out.
    u16 u16Type = 0;
    u16 u16Src = 0;
    Bytes payload;
};

class AdapterTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        IVRA_MsgManagerInit();
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("ADPPEERS", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16M : {kPluginModule, kMspCarrier, kYdnCarrier}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16M, u32Task, 0x1, 64));
        }
        u8 u8Cursor = 30;
        ASSERT_EQ(0u, IVRA_PortBinAdpInit(kTable, 2, &u8Cursor));
        ASSERT_EQ(0u, IVRA_PortYdnAdpInit(kTable, 2, &u8Cursor));
        // Each init call took one priority for its one task, 30 down to 28.
        EXPECT_EQ(28, u8Cursor);
    }
    static void Post(u16 u16From, u16 u16To, u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, 0, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(u16To, pstMsg, 1));
    }
    // Polls the mailbox every 2 ms, since the tasks answer from their own threads at a moment the
    // test cannot know. A short iMs suits checks that expect silence, because those wait out the
    // full time.
    static Msg Next(u16 u16Module, int iMs = 2000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (std::chrono::steady_clock::now() < deadline) {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(u16Module, &pstMsg, 1) == 0) {
                Msg m{pstMsg->u16MsgType, pstMsg->u16SrcModule,
                      Bytes(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen)};
                IVRA_MsgFree(pstMsg);
                return m;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    }
    /* A plug-in frame of body length L with a wrong head and CRC. */
    static Bytes PluginFrame(u16 u16L)
    {
        // The 0x5A filling stays in the head and CRC places, so a frame passed on without being
        // rebuilt would show up.
        Bytes f(u16L + 6u, 0x5A);
        for (u16 i = 0; i < u16L; i++) {
            f[4 + i] = static_cast<u8>(i);
        }
        return f;
    }
};

TEST_F(AdapterTaskTest, BamRegistersCutsAndJoins)
{
    Post(kPluginModule, kBam, IVRA_MSG_PORT_REG, {0});
    Msg reg = Next(kMspCarrier);
    EXPECT_EQ(IVRA_MSG_PORT_REG, reg.u16Type);
    EXPECT_EQ(kBam, reg.u16Src);
    // The key 0xC9EF appears twice with its low byte first, while in the data frames below it
    // stands high byte first.
    EXPECT_EQ((Bytes{255, 0xEF, 0xC9, 0xEF, 0xC9, 0x05, 0x06, 0, 0}), reg.payload);

    Post(kPluginModule, kBam, IVRA_MSG_PORT_SEND, PluginFrame(300));
    const u16 kLens[] = {118, 114, 74};
    const u8 kNumbers[] = {0, 1, 0x82};
    Bytes joined;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        Msg m = Next(kMspCarrier);
        ASSERT_EQ(IVRA_MSG_PORT_SEND, m.u16Type);
        ASSERT_EQ(kLens[i] + 12u, m.payload.size());
        // Byte 3 counts what follows it: eight bytes from 0xC9 to the packet id, plus the piece.
        // For 118 that is 126, in a payload of 130.
        EXPECT_EQ((Bytes{1, 255, 0, static_cast<u8>(kLens[i] + 8), 0xC9, 0xEF, 0xFF, 0xFF, 0, 0xFF, kNumbers[i], 1}),
                  Bytes(m.payload.begin(), m.payload.begin() + 12));
        joined.insert(joined.end(), m.payload.begin() + 12, m.payload.end());
    }
    ASSERT_EQ(306u, joined.size());
    // 0x012C is the body length 300, in place of the 0x5A filling.
    EXPECT_EQ((Bytes{1, 0x01, 0x2C, 0}), Bytes(joined.begin(), joined.begin() + 4)) << "head rebuilt";
    // After the piece flagged as last nothing more may come.
    EXPECT_EQ(0, Next(kMspCarrier, 100).u16Type);
    Post(kPluginModule, kBam, IVRA_MSG_PORT_SEND, PluginFrame(10));
    Msg second = Next(kMspCarrier);
    // 12 bytes of head and the 16-byte frame, which fits one piece and so carries number 0x80:
    // index 0 and last at once.
    ASSERT_EQ(28u, second.payload.size());
    EXPECT_EQ(0x80, second.payload[10]);
    EXPECT_EQ(2, second.payload[11]) << "the next frame uses the counter + 1";

    /* from the MSP port: key, type, address, L, command, 2 bytes, fragment */
    Post(kMspCarrier, kBam, IVRA_MSG_PORT_RECV, {0, 0, 0, 3, 0, 10, 0xC9, 0xEF, 0xFF, 0xFF, 0xFF, 0x80, 9, 0xAB, 0xCD});
    Msg in = Next(kPluginModule);
    EXPECT_EQ(IVRA_MSG_PORT_RECV, in.u16Type);
    EXPECT_EQ((Bytes{1, 0xAB, 0xCD}), in.payload);
    /* a failed send (type 3) and a frame too short for the fragment head are ignored */
    Post(kMspCarrier, kBam, IVRA_MSG_PORT_RECV, {0, 0, 3, 3, 0, 10, 0xC9, 0xEF, 0xFF, 0xFF, 0xFF, 0x80, 9, 0xAB});
    Post(kMspCarrier, kBam, IVRA_MSG_PORT_RECV, {0, 0, 0, 3, 0, 6, 0xC9, 0xEF, 0xFF, 0xFF, 0xFF, 0x80});
    // One wait covers both messages above, since either of them being handed on would end it
    // early.
    EXPECT_EQ(0, Next(kPluginModule, 300).u16Type);
}

TEST_F(AdapterTaskTest, BayAnswersPollsOnePieceAtATime)
{
    Post(kPluginModule, kBay, IVRA_MSG_PORT_REG, {0});
    Msg reg = Next(kYdnCarrier);
    // 0xEFED and 0xEFEF, low byte first. The commands used below are 0xEFEE for a poll and 0xEFED
    // for data.
    EXPECT_EQ((Bytes{255, 0xED, 0xEF, 0xEF, 0xEF, 0x05, 0x06, 0, 0}), reg.payload);
    const Bytes kPoll20 = {0, 0, 0, 0x20, 0xEF, 0xEE, 0, 0};
    const Bytes kPoll21 = {0, 0, 0, 0x21, 0xEF, 0xEE, 0, 0};
    Post(kYdnCarrier, kBay, IVRA_MSG_PORT_RECV, kPoll20);
    EXPECT_EQ((Bytes{1, 0x20, 0xEF, 0xED, 0, 0}), Next(kYdnCarrier).payload) << "empty ring";

    Post(kPluginModule, kBay, IVRA_MSG_PORT_SEND, PluginFrame(10));
    // The frame and the poll go to the same mailbox, and the test relies on the task taking them
    // in the order posted.
    Post(kYdnCarrier, kBay, IVRA_MSG_PORT_RECV, kPoll21);
    Msg a = Next(kYdnCarrier);
    ASSERT_EQ(6u + 38u, a.payload.size());
    // The answer repeats the poll's 0x21 and gives the length 38 of what follows its first six
    // bytes. With 0xEE it carries a piece, with 0xED it is empty.
    EXPECT_EQ((Bytes{1, 0x21, 0xEF, 0xEE, 0, 38, 0, 0xFF, 0, 0x80, 0, 0}), Bytes(a.payload.begin(), a.payload.begin() + 12));
    Post(kYdnCarrier, kBay, IVRA_MSG_PORT_RECV, kPoll20);
    // The piece left the ring with the previous answer, so the next poll finds nothing.
    EXPECT_EQ((Bytes{1, 0x20, 0xEF, 0xED, 0, 0}), Next(kYdnCarrier).payload);

    /* 20 frames: the ring keeps 19 */
    for (int i = 0; i < 20; i++) {
        Post(kPluginModule, kBay, IVRA_MSG_PORT_SEND, PluginFrame(4));
    }
    int iPieces = 0;
    // More polls than frames, so the count also shows that the ring ends after 19 and the
    // remaining two answers are empty. Each 10-byte frame makes a single piece.
    for (int i = 0; i < 21; i++) {
        Post(kYdnCarrier, kBay, IVRA_MSG_PORT_RECV, kPoll20);
        Msg m = Next(kYdnCarrier);
        ASSERT_EQ(IVRA_MSG_PORT_SEND, m.u16Type);
        if (m.payload[3] == 0xEE) {
            iPieces++;
        }
    }
    EXPECT_EQ(19, iPieces);

    /* a data command carries one fragment for the plug-in */
    Post(kYdnCarrier, kBay, IVRA_MSG_PORT_RECV, {0, 0, 0, 0x20, 0xEF, 0xED, 0, 10, 0xFF, 0x80, 4, 0x11, 0x22});
    EXPECT_EQ((Bytes{1, 0x11, 0x22}), Next(kPluginModule).payload);
}

}  // namespace
