/*
 * Tests of the board's PPP link: the scripts /etc/ppp/ppp-on and ppp-off and
 * the board shell's stand-ins of pppd, ifconfig and ping, which answer from
 * board state (sim/ppp/) and record their argument vectors, never reaching
 * the host's interfaces or routes nor sending a packet.
 *
 * Each test ends the pppd it started (ppp-off, then whatever this process
 * left in sim/procs).
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"

namespace {

// Folds a wait status into one number: a normal exit gives its code, 0 to 255, and anything else a
// value far below zero. Death by SIGKILL, status 9, gives -1009, and a status of -1 gives -999, so
// neither can pass for an exit code a test expects.
int PppExit(int iStatus) { return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1000 - iStatus; }

int PppShell(const std::string &command) { return PppExit(BRD_System(command.c_str())); }

/* Standard output and exit code of a board command. */
std::string PppOutput(const std::string &command, int *piExit)
{
    std::string out;
    FILE *pPipe = BRD_Popen(command.c_str(), "r");
    if (pPipe == nullptr) {
        // ADD_FAILURE because the fatal ASSERT macros only compile in functions returning void;
        // the caller goes on with empty output and exit -1.
        ADD_FAILURE() << command;
        *piExit = -1;
        return out;
    }
    char acBuf[512];
    for (size_t got; (got = fread(acBuf, 1, sizeof(acBuf), pPipe)) > 0;) {
        out.append(acBuf, got);
    }
    *piExit = PppExit(BRD_Pclose(pPipe));
    return out;
}

// pidof exits 0 only when it finds a match.
bool PppdRuns() { return PppShell("pidof pppd > /dev/null") == 0; }

/* The notes of the stand-ins in sim/shell.log. */
std::string PppNotes()
{
    std::istringstream in(zevtest::ReadBoardFile("/sim/shell.log"));
    std::string notes;
    for (std::string line; std::getline(in, line);) {
        // The prefix is 12 characters long, four spaces and "[board] ", hence substr(12) below.
        // getline drops the newline, so it is put back for callers that match whole lines. The log
        // is read afresh on each call, which lets tests poll this.
        if (line.rfind("    [board] ", 0) == 0) {
            notes += line.substr(12) + "\n";
        }
    }
    return notes;
}

class BoardPppTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        /* none of these may be the host's tools */
        ASSERT_EQ(0, PppShell("for t in pppd ifconfig ping route; do type \"$t\" | grep -q function || exit 1; done"));
        struct stat st {};
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(0, stat(zevtest::HostPath("/sim/ppp").c_str(), &st)) << "a fresh board has the link's folder";
        ASSERT_TRUE(S_ISDIR(st.st_mode));
    }
    // A test may stop at any ASSERT, with or without a link, so the exit code of ppp-off is
    // ignored: it is 1 when there is nothing to end. The base class goes last because m_strRoot is
    // still needed to find leftover processes.
    void TearDown() override
    {
        (void)PppShell("/etc/ppp/ppp-off 2>/dev/null");
        BRD_StopProcessesOf(m_strRoot.c_str(), getpid());
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(BoardPppTest, TheLinkComesUpWithTheBoardsAddressAndGoesWithPppOff)
{
    zevtest::WriteBoardFile("/sim/ppp/address", "10.64.1.2\n");
    zevtest::WriteBoardFile("/sim/ppp/silent", "quiet.example\n");
    int iExit = 0;
    EXPECT_EQ("", PppOutput("ifconfig ppp0 2>/dev/null", &iExit));
    EXPECT_EQ(1, iExit) << "no link yet";
    EXPECT_EQ(1, PppShell("ping -s 1 -w 5 www.example.com 2>/dev/null")) << "nothing answers without the link";
    EXPECT_EQ(0, PppShell("route del default"));

    // The arguments are number, APN, user and password. The quotes keep the shell from expanding
    // the asterisks and keep the two empty arguments in place.
    EXPECT_EQ(0, PppShell("/etc/ppp/ppp-on \"*99***1#\" \"CMNET\" \"\" \"\""));
    // ppp-on returns before the link is up, so its exit code 0 proves nothing about the link and
    // the ppp0 file has to be polled for.
    ASSERT_TRUE(zevtest::Eventually([] { return zevtest::BoardFileExists("/sim/ppp/ppp0"); })) << PppNotes();
    EXPECT_TRUE(PppdRuns());
    const std::string shown = PppOutput("ifconfig ppp0", &iExit);
    EXPECT_EQ(0, iExit);
    // Position 0 means the output starts with this text; what follows RUNNING is left open.
    EXPECT_EQ(0u, shown.find("ppp0      Link encap:Point-to-Point Protocol  \n"
                             "          inet addr:10.64.1.2  P-t-P:10.64.64.64  Mask:255.255.255.255\n"
                             "          UP POINTOPOINT RUNNING"))
        << shown;
    EXPECT_EQ(0, PppShell("ping -s 1 -w 5 www.example.com > /dev/null"));
    EXPECT_EQ(1, PppShell("ping -s 1 -w 5 quiet.example > /dev/null")) << "a silent host";
    EXPECT_EQ(2, PppShell("ping -s 1 2>/dev/null")) << "no host";
    /* the procs entry under this unit: its end would end pppd too */
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/procs").find(" pppd " + std::to_string(getpid()) + "\n"));

    // The next checks do not poll: ppp-off must return only once pppd is gone.
    EXPECT_EQ(0, PppShell("/etc/ppp/ppp-off"));
    EXPECT_FALSE(PppdRuns()) << "ppp-off waits for the end of pppd";
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/ppp/ppp0"));
    EXPECT_EQ("", PppOutput("ifconfig ppp0 2>/dev/null", &iExit));
    EXPECT_EQ(1, iExit);
    EXPECT_EQ(1, PppShell("ping -s 1 -w 5 www.example.com 2>/dev/null"));
    EXPECT_EQ(1, PppShell("/etc/ppp/ppp-off 2>/dev/null")) << "no link to end";

    const std::string notes = PppNotes();
    // Each note is searched from the start, so their order is not checked. In the pppd note, every
    // '\'' is a single quote inside a quoted argument: the connect script reads chat -v '' AT OK
    // and so on. An empty password is shown as withheld too.
    for (const char *pszNote : {
             "stand-in: route del default\n",
             "stand-in: /etc/ppp/ppp-on '*99***1#' CMNET '' [withheld]\n",
             "stand-in: pppd /dev/ttyS4 115200 modem noipdefault defaultroute usepeerdns connect "
             "'chat -v '\\'''\\'' AT OK '\\''AT+CGDCONT=1,\"IP\",\"CMNET\"'\\'' OK '\\''ATD*99***1#'\\'' CONNECT' "
             "user '' password [withheld]\n",
             "pppd: ppp0 up at 10.64.1.2\n",
             "stand-in: ifconfig ppp0\n",
             "stand-in: ping -s 1 -w 5 www.example.com\n",
             "stand-in: ping -s 1 -w 5 quiet.example\n",
             "stand-in: /etc/ppp/ppp-off\n",
         }) {
        EXPECT_NE(std::string::npos, notes.find(pszNote)) << pszNote << "\n" << notes;
    }
}

TEST_F(BoardPppTest, APasswordNeverReachesTheNotes)
{
    const char *apszOn[] = {"/etc/ppp/ppp-on", "*99#", "apn", "user", "s3cret", nullptr};
    EXPECT_EQ(0, PppExit(BRD_SystemArgv(apszOn)));
    // Without this wait the search for the password could pass simply because pppd had not been
    // noted yet.
    ASSERT_TRUE(zevtest::Eventually([] { return PppNotes().find("stand-in: pppd") != std::string::npos; }));
    EXPECT_EQ(std::string::npos, PppNotes().find("s3cret")) << PppNotes();
    EXPECT_NE(std::string::npos, PppNotes().find("user user password [withheld]")) << PppNotes();
}

TEST_F(BoardPppTest, ACallThatIsRefusedEndsPppdAtOnceAndNoAddressLeavesTheLinkDown)
{
    zevtest::WriteBoardFile("/sim/ppp/address", "10.64.1.2\n");
    // The file is empty, so its presence alone refuses the call; the unlink below lifts that.
    zevtest::WriteBoardFile("/sim/ppp/refuse", "");
    EXPECT_EQ(0, PppShell("/etc/ppp/ppp-on 1"));
    // Wait for the start first, or "pppd does not run" would already hold before it was launched.
    ASSERT_TRUE(zevtest::Eventually([] { return PppNotes().find("stand-in: pppd") != std::string::npos; }));
    EXPECT_TRUE(zevtest::Eventually([] { return !PppdRuns(); })) << "a refused call ends pppd";
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/ppp/ppp0"));

    /* pppd runs, but the link gets no address */
    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/ppp/refuse").c_str()));
    // Nothing, three octets instead of four, and a valid address with a shell command behind it:
    // the whole content has to be an address, not just its beginning.
    for (const char *pszAddress : {"", "10.64.1\n", "10.64.1.2; reboot\n"}) {
        SCOPED_TRACE(pszAddress);
        zevtest::WriteBoardFile("/sim/ppp/address", pszAddress);
        EXPECT_EQ(0, PppShell("/etc/ppp/ppp-on 1"));
        ASSERT_TRUE(zevtest::Eventually(PppdRuns));
        int iExit = 0;
        EXPECT_EQ("", PppOutput("ifconfig ppp0 2>/dev/null", &iExit));
        EXPECT_EQ(1, iExit);
        // Ends this round's pppd, so that the next PppdRuns cannot be satisfied by an old one.
        EXPECT_EQ(0, PppShell("/etc/ppp/ppp-off"));
        EXPECT_FALSE(PppdRuns());
    }
    // Shows that the text after the semicolon was not run as a command.
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/reboot.request"));
}

TEST_F(BoardPppTest, PppdEndsWithTheUnitThatStartedIt)
{
    zevtest::WriteBoardFile("/sim/ppp/address", "10.64.1.2\n");
    const pid_t unit = zevtest::SpawnChild("/bin/sleep", {"sleep", "60"});
    ASSERT_GT(unit, 0);
    // The assignment holds for this one command and names the sleep process as owner in place of
    // the test process.
    EXPECT_EQ(0, PppShell("ZEV_UNIT_PID=" + std::to_string(unit) + " /etc/ppp/ppp-on 1"));
    ASSERT_TRUE(zevtest::Eventually([] { return zevtest::BoardFileExists("/sim/ppp/ppp0"); }));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/procs").find(" pppd " + std::to_string(unit) + "\n"));
    // SIGKILL cannot be caught, so the unit has no chance to end pppd itself. The child is then
    // reaped, since a zombie would keep its pid in existence.
    kill(unit, SIGKILL);
    (void)zevtest::WaitChild(unit, 5000);
    EXPECT_TRUE(zevtest::Eventually([] { return !PppdRuns(); })) << "pppd outlived its unit";
    // Polled separately, as the file may vanish a little later than the process.
    EXPECT_TRUE(zevtest::Eventually([] { return !zevtest::BoardFileExists("/sim/ppp/ppp0"); }));
}

}  // namespace
