/*
 * The board's user-space CAN buses: a frame reaches every other member of its
 * bus, never its sender nor another bus; a member that joins later hears the
 * next frame, one that has left is no longer sent to; the unit's interface
 * sends and hears nothing while it is down.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include "board.h"
#include "board_fixture.h"

namespace {

class BoardCanTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        for (const char *pszBus : {"/sim/can/can0", "/sim/can/can1"}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszBus, 0755));
        }
    }
};

/* A frame whose first data byte tells it apart. */
std::vector<u8> Frame(u8 u8Mark)
{
    std::vector<u8> f(BRD_CAN_FRAME_SIZE, 0);
    f[0] = 0x01;
    f[3] = 0x80;   /* extended identifier 0x80000001 */
    f[4] = 1;
    f[8] = u8Mark;
    return f;
}

/* The marks of the frames the member has heard, waiting up to iFirstMs for the first and 100 ms for each next. */
std::vector<u8> Heard(int iFd, int iFirstMs = 2000)
{
    std::vector<u8> out;
    pollfd stPoll{iFd, POLLIN, 0};
    while (poll(&stPoll, 1, out.empty() ? iFirstMs : 100) == 1) {
        u8 au8[BRD_CAN_FRAME_SIZE];
        if (BRD_CanRecv(iFd, au8, sizeof(au8)) == static_cast<ssize_t>(sizeof(au8))) {
            out.push_back(au8[8]);
        }
    }
    return out;
}

bool Send(int iFd, u8 u8Mark)
{
    const std::vector<u8> f = Frame(u8Mark);
    return BRD_CanSend(iFd, f.data(), f.size()) == static_cast<ssize_t>(f.size());
}

TEST_F(BoardCanTest, AFrameReachesEveryOtherMemberOfItsBusAsMembersComeAndGo)
{
    const int iA = BRD_CanJoin(nullptr, 0);
    const int iB = BRD_CanJoin(nullptr, 0);
    const int iOther = BRD_CanJoin(nullptr, 1);
    ASSERT_GE(iA, 0);
    ASSERT_GE(iB, 0);
    ASSERT_GE(iOther, 0);

    ASSERT_TRUE(Send(iA, 1));
    EXPECT_EQ(std::vector<u8>({1}), Heard(iB));
    EXPECT_TRUE(Heard(iA, 200).empty()) << "the sender does not hear itself";
    EXPECT_TRUE(Heard(iOther, 200).empty()) << "nor does another bus";

    /* a member joining after the first frames hears the next one */
    const int iC = BRD_CanJoin(nullptr, 0);
    ASSERT_GE(iC, 0);
    ASSERT_TRUE(Send(iA, 2));
    EXPECT_EQ(std::vector<u8>({2}), Heard(iB));
    EXPECT_EQ(std::vector<u8>({2}), Heard(iC));

    /* one that left is skipped; the others still hear every frame, in order */
    ASSERT_EQ(0, BRD_CanClose(iB));
    ASSERT_TRUE(Send(iA, 3));
    ASSERT_TRUE(Send(iC, 4));
    EXPECT_EQ(std::vector<u8>({3}), Heard(iC));
    EXPECT_EQ(std::vector<u8>({4}), Heard(iA));

    EXPECT_EQ(0, BRD_CanClose(iA));
    EXPECT_EQ(0, BRD_CanClose(iC));
    EXPECT_EQ(0, BRD_CanClose(iOther));
}

TEST_F(BoardCanTest, TheUnitsInterfaceSendsAndHearsNothingWhileDown)
{
    const int iUnit = BRD_CanSocket();
    ASSERT_GE(iUnit, 0);
    ASSERT_EQ(0, BRD_CanBind(iUnit, BRD_CanIfIndex("can0")));
    const int iPeer = BRD_CanJoin(nullptr, 0);
    ASSERT_GE(iPeer, 0);

    errno = 0;
    EXPECT_FALSE(Send(iUnit, 1));
    EXPECT_EQ(ENETDOWN, errno);
    ASSERT_TRUE(Send(iPeer, 2));
    EXPECT_TRUE(Heard(iUnit, 300).empty()) << "what arrives while down is dropped";

    ASSERT_EQ(0, BRD_CanSetFlags("can0", IFF_UP | IFF_RUNNING));
    ASSERT_TRUE(Send(iUnit, 3));
    EXPECT_EQ(std::vector<u8>({3}), Heard(iPeer));
    ASSERT_TRUE(Send(iPeer, 4));
    EXPECT_EQ(std::vector<u8>({4}), Heard(iUnit));

    ASSERT_EQ(0, BRD_CanSetFlags("can0", 0));
    EXPECT_EQ(0, BRD_CanClose(iUnit));
    EXPECT_EQ(0, BRD_CanClose(iPeer));
}

}  // namespace
