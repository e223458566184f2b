/*
 * The peer end of a serial line: the terminal of the line's current link is
 * opened, a new line is opened again, and a line that ended, a link that
 * went or a terminal younger than its link is not opened.
 */
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "board_tty_peer.h"

namespace {

class BoardTtyPeerTest : public zevtest::BoardTest {};

/* What the peer reads within a bounded wait. */
std::string ReadPeer(int iFd, size_t want)
{
    std::string out;
    for (int i = 0; i < 200 && out.size() < want; ++i) {
        pollfd fd{iFd, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0) {
            continue;
        }
        char buf[64];
        const ssize_t got = read(iFd, buf, sizeof(buf));
        if (got <= 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

/* The peer's read once the unit closed its end: the terminal hung up. */
bool HungUp(int iFd)
{
    for (int i = 0; i < 200; ++i) {
        pollfd fd{iFd, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0) {
            continue;
        }
        char c;
        const ssize_t got = read(iFd, &c, 1);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            return true;
        }
    }
    return false;
}

TEST_F(BoardTtyPeerTest, EachNewLineIsOpenedOnceAndALineThatHungUpIsNotOpenedAgain)
{
    plat::TtyPeer peer("ttySV8");
    EXPECT_FALSE(peer.Check()) << "no line before the unit opens one";
    EXPECT_LT(peer.Fd(), 0);

    const int iUnit = BRD_SerialOpen("/dev/ttySV8");
    ASSERT_GT(iUnit, 0);
    ASSERT_TRUE(peer.Check());
    const int iFd = peer.Fd();
    ASSERT_GE(iFd, 0);
    EXPECT_FALSE(peer.Check()) << "the same line is kept";
    EXPECT_EQ(iFd, peer.Fd());
    ASSERT_EQ(2, BRD_SerialWrite(iUnit, "ab", 2));
    EXPECT_EQ("ab", ReadPeer(peer.Fd(), 2));

    /* the unit closes its end; its link stays and names a free number */
    ASSERT_EQ(0, BRD_SerialClose(iUnit));
    ASSERT_TRUE(HungUp(peer.Fd()));
    peer.HungUp();
    EXPECT_LT(peer.Fd(), 0);
    struct stat st;
    ASSERT_EQ(0, lstat(zevtest::HostPath("/sim/tty/ttySV8").c_str(), &st)) << "the link outlives its line";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(peer.Check());
        EXPECT_LT(peer.Fd(), 0) << "a line that hung up is not opened again through its link";
    }
    /* another program's terminal given the freed number is not taken either
     * (the host gives the lowest free number, so mostly this one) */
    const int iOther = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(iOther, 0);
    ASSERT_EQ(0, grantpt(iOther));
    ASSERT_EQ(0, unlockpt(iOther));
    char szOther[64] = {0};
    char szLinked[64] = {0};
    ASSERT_EQ(0, ptsname_r(iOther, szOther, sizeof(szOther)));
    ASSERT_GT(readlink(zevtest::HostPath("/sim/tty/ttySV8").c_str(), szLinked, sizeof(szLinked) - 1), 0);
    if (std::string(szOther) == szLinked) {
        EXPECT_FALSE(peer.Check());
        EXPECT_LT(peer.Fd(), 0) << "another program's terminal through the old link";
    }
    close(iOther);

    /* the unit's next line has a link of its own */
    const int iAgain = BRD_SerialOpen("/dev/ttySV8");
    ASSERT_GT(iAgain, 0);
    ASSERT_TRUE(peer.Check());
    ASSERT_EQ(1, BRD_SerialWrite(iAgain, "c", 1));
    EXPECT_EQ("c", ReadPeer(peer.Fd(), 1));

    /* closed by the peer itself, the live line opens again through its link */
    peer.Close();
    EXPECT_LT(peer.Fd(), 0);
    ASSERT_TRUE(peer.Check());
    ASSERT_EQ(1, BRD_SerialWrite(iAgain, "d", 1));
    EXPECT_EQ("d", ReadPeer(peer.Fd(), 1));

    /* the link goes: so does the line */
    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/tty/ttySV8").c_str()));
    EXPECT_FALSE(peer.Check());
    EXPECT_LT(peer.Fd(), 0);
    BRD_SerialClose(iAgain);
}

/* A terminal changed after its link was made is not the one the link was
 * made for (the number was given again): here the unit's own terminal gets
 * its owner set again once the board's clock of change times moved on. */
TEST_F(BoardTtyPeerTest, ATerminalYoungerThanItsLinkIsNotOpened)
{
    const int iUnit = BRD_SerialOpen("/dev/ttySV7");
    ASSERT_GT(iUnit, 0);
    const std::string link = zevtest::HostPath("/sim/tty/ttySV7");
    char szTerm[64] = {0};
    ASSERT_GT(readlink(link.c_str(), szTerm, sizeof(szTerm) - 1), 0);
    struct stat stLink;
    ASSERT_EQ(0, lstat(link.c_str(), &stLink));
    struct stat stTerm;
    bool bYounger = false;
    for (int i = 0; i < 200 && !bYounger; ++i) {
        ASSERT_EQ(0, stat(szTerm, &stTerm));
        ASSERT_EQ(0, chown(szTerm, stTerm.st_uid, stTerm.st_gid));
        ASSERT_EQ(0, stat(szTerm, &stTerm));
        bYounger = stTerm.st_ctim.tv_sec > stLink.st_ctim.tv_sec ||
                   (stTerm.st_ctim.tv_sec == stLink.st_ctim.tv_sec && stTerm.st_ctim.tv_nsec > stLink.st_ctim.tv_nsec);
        if (!bYounger) {
            usleep(5000);
        }
    }
    ASSERT_TRUE(bYounger) << "the terminal's change time never passed its link's";

    plat::TtyPeer peer("ttySV7");
    EXPECT_FALSE(peer.Check());
    EXPECT_LT(peer.Fd(), 0);

    /* a new line (a new link, made after its terminal) is taken */
    ASSERT_EQ(0, BRD_SerialClose(iUnit));
    const int iAgain = BRD_SerialOpen("/dev/ttySV7");
    ASSERT_GT(iAgain, 0);
    EXPECT_TRUE(peer.Check());
    EXPECT_GE(peer.Fd(), 0);
    BRD_SerialClose(iAgain);
}

}  // namespace
