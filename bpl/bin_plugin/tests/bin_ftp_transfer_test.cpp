/*
 * Out-band file transfers against real FTP servers on loopback in the test's
 * own network namespace: pyftpdlib as a scripted server for the dialogue and
 * its faults (platform/testing/ftp_server.py), vsftpd for plain FTP and
 * ProFTPD with mod_tls for FTPS with PBSZ, PROT and CCC. The core's ticks
 * come from the test; each transfer is waited for with a limit.
 */
#include "bin_file_transfer_support.h"
#include "bin_ftp_servers.h"

#include <csignal>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_net.h"
#include "child_process.h"
#include "eventually.h"
#include "net_namespace.h"
#include "source_tree.h"
#include "tcp_bin_test_certs.h"

namespace bintest {
namespace {

// One fixed port serves all servers here: the suite runs in its own network namespace, where
// nothing of the host can hold it. It also means that one server must be gone before the next
// starts.
constexpr u16 kFtpPort = 31421;
// Real time, two minutes, for one transfer in RunToEnd; it bounds a hang and is not an expected
// duration.
constexpr int kLimitMs = 120000;
// A file that cannot be opened reads as an empty string, with no failure reported here.
std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* The test's TLS material: the test CA, the client "cli" and its enciphered key. */
u16 TestMaterial(u8 *pu8Buf, u32 u32Size)
{
    // The order is part of the format: CA, client certificate, pass phrase of the key, key. These
    // are board paths, and SetUp puts the files there for each test.
    const std::string strs[4] = {"/mnt/log/ca.pem", "/mnt/log/cli.pem", tcpbintest::kTlsKeyPass, "/mnt/log/cli.key"};
    u32 at = 0;
    for (const std::string &s : strs) {
        // Checked before each string, its two length bytes included, so nothing is written past
        // u32Size; a buffer filled exactly is accepted. On a refusal the strings before it are
        // already in the buffer.
        if (at + 2 + s.size() > u32Size) {
            return 1;
        }
        // The length goes low byte first and the string follows without a terminator.
        // "/mnt/log/ca.pem" has 15 characters, so it is written as 15, 0 and the text, and the
        // next length starts at offset 17.
        pu8Buf[at++] = static_cast<u8>(s.size());
        pu8Buf[at++] = static_cast<u8>(s.size() >> 8);
        memcpy(pu8Buf + at, s.data(), s.size());
        at += static_cast<u32>(s.size());
    }
    return 0;
}

// Fixture for transfers between the unit in this process and a server in a child process. A test
// fills m_owner (local file and direction, 0 upload, 1 download) and m_server (where and as whom),
// starts a server into m_pPeer, sends the start with StartOut and drives the ticks with RunToEnd;
// then it compares files, CRC and the server's log.
class FtpTransfTest : public FileTransfTest {
protected:
    static void SetUpTestSuite()
    {
        // Without this, a write to a connection the server has closed would end the whole test
        // process instead of returning an error.
        signal(SIGPIPE, SIG_IGN);   /* as the unit */
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
        // Made once for the suite and shared by its tests, which work on copies in the board's
        // /mnt/log.
        ASSERT_TRUE(s_certs.Make());
    }
    static void TearDownTestSuite() { s_certs.Remove(); }

    void SetUp() override
    {
        FileTransfTest::SetUp();
        // Comes after the base fixture's set-up and before any start command; the tests' out-band
        // starts depend on this registration.
        ASSERT_EQ(0u, FileTransf_RegisterOutBand());
        FileTransf_SetTlsMaterialSource(TestMaterial);
        for (const char *pszDir : {"/srv/ftp/pub", "/srv/empty", "/mnt/log"}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszDir, 0755)) << pszDir;
        }
        // Copies certificate and key of the CA, the client and the server, six files, from the
        // host to the board paths that TestMaterial and the ProFTPD test name.
        for (const char *pszName : {"ca", "cli", "srv"}) {
            for (const char *pszExt : {"pem", "key"}) {
                zevtest::WriteBoardFile(std::string("/mnt/log/") + pszName + "." + pszExt,
                                        ReadHostFile(s_certs.Path(pszName, pszExt)));
            }
        }
        m_server.u32Ip = 0x7F000001;
        m_server.u16Port = kFtpPort;
        m_server.user = "unit";
        m_server.pass = "secret";
    }
    void TearDown() override
    {
        m_pPeer.reset();   /* stopped by its pid, waited for */
        // The source is a global hook, so it is taken back before the base fixture ends and does
        // not carry over to a later test.
        FileTransf_SetTlsMaterialSource(nullptr);
        FileTransfTest::TearDown();
    }

    /* pyftpdlib in a fault mode, serving the board folder /srv/ftp. */
    void StartScripted(const std::string &mode)
    {
        // The new child is constructed before reset lets go of an old one. As both would want the
        // same port, a test that starts several servers empties m_pPeer first.
        m_pPeer.reset(new zevtest::Child({"/usr/bin/python3", zevtest::SourceFile("platform/testing/ftp_server.py"),
                                          std::to_string(kFtpPort), zevtest::HostPath("/srv/ftp"),
                                          zevtest::HostPath("/srv/ftp.log"), mode}));
        // Waits for the script's own word that it is up, in place of the port probe used for the
        // real servers. That also keeps a probe's connection out of the log the tests compare line
        // by line.
        ASSERT_EQ("ready", m_pPeer->Line());
    }
    std::vector<std::string> ServerLog() { return FtpLines(zevtest::ReadBoardFile("/srv/ftp.log")); }
    /* The server's log once it has seen the QUIT that the unit sent before its end report. */
    std::vector<std::string> ServerLogToQuit()
    {
        // Outside the lambda, so the last log read is returned even when QUIT did not come, and
        // the caller's comparison then shows what was there. The end report can arrive before the
        // server has written its last line, hence the wait.
        std::vector<std::string> log;
        EXPECT_TRUE(zevtest::Eventually([&] {
            log = ServerLog();
            return !log.empty() && log.back() == "QUIT";
        }));
        return log;
    }

    u16 StartOut(u16 u16Sid, u8 u8Compress = 0)
    {
        // The bytes 5 and 6 are owner parameters, which FreshUploadSendsRestZeroAndNoSize finds
        // again in m_owner.params. The result is that of the command: a start whose server block
        // is refused still returns 0 and reports the refusal in its end report.
        return NmsCmd(BIN_CMD_FT_START_OUT, 0x4101,
                      devsim::NmsFtStartOut(kApp, kType, u8Compress, u16Sid, m_server, {5, 6}));
    }
    /* Ticks, a moment of real time between them for the server, until the
     * session's first end report; the frames of file transfer seen. */
    std::vector<devsim::NmsFrameView> RunToEnd(u16 u16Sid)
    {
        std::vector<devsim::NmsFrameView> seen;
        // A steady clock, so that a change of the host's time neither shortens nor stretches the
        // limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // One tick at a time, so that the loop stops in the tick that brings the end report
            // and the ticks that follow belong to the caller.
            for (const devsim::NmsFrameView &f : TicksCollect(1)) {
                // Stored before the check, so the end report is itself in the result and EndOf can
                // find it there.
                seen.push_back(f);
                // An end report of another session is collected but does not stop the loop; ending
                // on it would leave this session's transfer half done.
                if (f.u16Cmd == BIN_CMD_FT_END && devsim::NmsFtParse(f.u16Cmd, f.data).u16Sid == u16Sid) {
                    return seen;
                }
            }
            // Ticks are the unit's time, while the server needs real time. Without this pause the
            // unit's over-times could run out in an instant, before a healthy server had a chance
            // to answer.
            usleep(300);
        }
        ADD_FAILURE() << "no end report of session " << u16Sid;
        return seen;
    }
    /* The session's own end report: one of an earlier session, finished and not acknowledged,
     * is sent again at each of its periods, in the middle of a long transfer. */
    static devsim::NmsFtFrame EndOf(const std::vector<devsim::NmsFrameView> &frames, u16 u16Sid)
    {
        for (const devsim::NmsFrameView &f : frames) {
            if (f.u16Cmd == BIN_CMD_FT_END) {
                const devsim::NmsFtFrame end = devsim::NmsFtParse(f.u16Cmd, f.data);
                if (end.u16Sid == u16Sid) {
                    return end;
                }
            }
        }
        // The failure is recorded here and an empty frame returned, so that callers can read its
        // fields without a check of their own.
        ADD_FAILURE() << "no end report of session " << u16Sid;
        return devsim::NmsFtFrame{};
    }
    /* The dialogues a real server logged: those the sessions completed, beside those that the
     * unit's over-times cut short. */
    void ExpectDialogues(const std::function<FtpDialogues()> &read, const FtpDialogues &expected)
    {
        // Filled only when the wait fails, with the expected and the seen dialogues and the number
        // of over-times, which then become the message.
        std::string seen;
        EXPECT_TRUE(WaitForFtpDialogues(read, [] { return RunLog(); }, expected, &seen)) << seen;
    }
    static std::vector<std::string> Verbs(const std::vector<std::string> &log)
    {
        std::vector<std::string> out;
        for (const std::string &l : log) {
            // "STOR up.bin" gives "STOR". A line without a space, such as "QUIT", is kept whole,
            // since substr takes npos as up to the end.
            out.push_back(l.substr(0, l.find(' ')));
        }
        return out;
    }

    devsim::NmsFtpServer m_server;
    // Owns the running server; emptying it stops the process and frees the port.
    std::unique_ptr<zevtest::Child> m_pPeer;
    // Static because the suite's set-up and tear-down are static and the certificates outlast the
    // single test.
    static tcpbintest::TestCerts s_certs;
};

tcpbintest::TestCerts FtpTransfTest::s_certs;

/* ---- a real server's dialogues against those expected ---- */

TEST(FtpDialoguesMatchTest, CompletedAndGivenUpDialoguesBesideTheCutOnesTheOverTimesAllow)
{
    const FtpDialogues kUpload = {{"USER", "PASS", "STOR", "QUIT"}};
    const FtpDialogues kRefused = {{"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC"}};
    struct Case {
        const char *what;
        FtpDialogues got;
        // A reference to one of the two lists above, which outlive the table.
        const FtpDialogues &expected;
        size_t uRestarts;
        bool bMatch;
    } const kCases[] = {
        {"completed", {{"USER", "PASS", "STOR", "QUIT"}}, kUpload, 0, true},
        {"one cut short by an over-time", {{"USER"}, {"USER", "PASS", "STOR", "QUIT"}}, kUpload, 1, true},
        {"a cut one without an over-time", {{"USER"}, {"USER", "PASS", "STOR", "QUIT"}}, kUpload, 0, false},
        {"not completed", {{"USER", "PASS"}}, kUpload, 1, false},
        {"a cut one that is no start of it", {{"PASS"}, {"USER", "PASS", "STOR", "QUIT"}}, kUpload, 1, false},
        {"another completed one", {{"USER", "PASS", "RETR", "QUIT"}}, kUpload, 0, false},
        {"given up as expected", {{"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC"}}, kRefused, 0, true},
        {"given up after two over-times", {{"AUTH"}, {"AUTH"}, {"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC"}},
         kRefused, 2, true},
        {"two cut ones, one over-time", {{"AUTH"}, {"AUTH"}, {"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC"}},
         kRefused, 1, false},
        {"given up before its end", {{"AUTH", "USER", "PASS"}}, kRefused, 1, false},
    };
    // The near misses show what the rule rests on. "not completed" has one cut dialogue and one
    // over-time to excuse it, yet fails because no finished one is left to equal the expected
    // list; "another completed one" ends with QUIT and fails on its third verb.
    for (const Case &c : kCases) {
        EXPECT_EQ(c.bMatch, FtpDialoguesMatch(c.got, c.expected, c.uRestarts)) << c.what;
    }
}

/* ---- the dialogue, against pyftpdlib ---- */

TEST_F(FtpTransfTest, FreshUploadSendsRestZeroAndNoSize)
{
    StartScripted("normal");
    const std::string file = Pattern(123457);
    zevtest::WriteBoardFile("/home/ft_up", file);
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "up.bin";
    ASSERT_EQ(0u, StartOut(0x801));
    // The answer to the start command, read before the ticks begin: it repeats application, type,
    // session and compression, and its code 0 accepts the start.
    const devsim::NmsFtFrame a = Of(FramesAt(kTcp), BIN_CMD_FT_START_OUT).at(0);
    EXPECT_EQ((std::vector<int>{kApp, kType, 0x801, 0, 0}), (std::vector<int>{a.u16App, a.u8Type, a.u16Sid, a.u8Compress, a.u8Code}));
    EXPECT_EQ((NmsBytes{5, 6}), m_owner.params);
    const std::vector<devsim::NmsFrameView> frames = RunToEnd(0x801);
    const devsim::NmsFtFrame end = EndOf(frames, 0x801);
    EXPECT_EQ(0, end.u8Code);
    // The reported CRC is held against one the test computes over the source file by its own
    // routine, so an error in the unit's CRC would not confirm itself.
    EXPECT_EQ(IndependentCrc(file), end.u16Crc);
    const std::vector<devsim::NmsFtFrame> prog = Of(frames, BIN_CMD_FT_PROGRESS);
    ASSERT_FALSE(prog.empty());
    EXPECT_EQ(100, prog.back().u8Progress);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole file content.
    EXPECT_TRUE(zevtest::ReadBoardFile("/srv/ftp/up.bin") == file);
    // The exact commands in order: REST is sent even for offset 0, and SIZE is missing because the
    // length of an upload is known locally.
    EXPECT_EQ((std::vector<std::string>{"USER unit", "PASS secret", "TYPE I", "REST 0", "PASV", "STOR up.bin", "QUIT"}),
              ServerLogToQuit());
    /* the password stands in the log only masked */
    const std::string log = RunLog();
    // Both checks are needed: the first alone would also pass if the command were not logged at
    // all.
    EXPECT_EQ(std::string::npos, log.find("secret"));
    EXPECT_NE(std::string::npos, log.find("sendCmd:PASS ******"));
}

TEST_F(FtpTransfTest, DownloadAsksSizeFirst)
{
    StartScripted("normal");
    const std::string file = Pattern(70001);
    zevtest::WriteBoardFile("/srv/ftp/down.bin", file);
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "down.bin";
    ASSERT_EQ(0u, StartOut(0x802));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x802), 0x802);
    EXPECT_EQ(0, end.u8Code);
    EXPECT_EQ(IndependentCrc(file), end.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == file);
    // SIZE comes before REST and RETR, so the unit knows the length before data arrives; the log
    // line checked below carries the 70001 bytes it learned.
    EXPECT_EQ((std::vector<std::string>{"USER unit", "PASS secret", "TYPE I", "SIZE down.bin", "REST 0", "PASV",
                                        "RETR down.bin", "QUIT"}),
              ServerLogToQuit());
    EXPECT_TRUE(WaitForLog("file len:70001"));
}

TEST_F(FtpTransfTest, EmptyDownloadCompletes)
{
    StartScripted("normal");
    zevtest::WriteBoardFile("/srv/ftp/empty.bin", "");
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "empty.bin";
    ASSERT_EQ(0u, StartOut(0x803));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x803), 0x803);
    EXPECT_EQ(0, end.u8Code);
    // The CRC reported for a file of no bytes. It differs from the 0 that a failed session
    // reports, so an empty file can be told from a transfer that did not happen.
    EXPECT_EQ(0xFFFF, end.u16Crc);
}

TEST_F(FtpTransfTest, ScriptedServerFaults)
{
    struct Case {
        const char *mode;
        u8 direction;
        std::vector<std::string> verbs;   /* the commands the server saw; empty: not checked */
    };
    // Each mode departs from the plain dialogue in one respect and must still end with code 0.
    // Only the verbs are compared, as the paths differ with the direction.
    const Case kCases[] = {
        /* 230 to USER: no PASS */
        {"user230", 0, {"USER", "TYPE", "REST", "PASV", "STOR", "QUIT"}},
        /* multi-line replies are taken by their final line */
        {"multiline", 0, {"USER", "PASS", "TYPE", "REST", "PASV", "STOR", "QUIT"}},
        /* a PASV reply naming another host: the data still goes to the server of the start */
        {"pasvhost", 1, {"USER", "PASS", "TYPE", "SIZE", "REST", "PASV", "RETR", "QUIT"}},
    };
    u16 sid = 0x810;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.mode);
        // Raised before use, so the first case is session 0x811 (2065) with a file of 40000 + 2065
        // = 42065 bytes. Each case has another length, so a file left by the case before cannot
        // pass for the new one.
        ++sid;
        // Emptied while no server runs, so that the wait for QUIT cannot be met by the last line
        // of the case before.
        zevtest::WriteBoardFile("/srv/ftp.log", "");
        StartScripted(c.mode);
        const std::string file = Pattern(40000 + sid);
        m_owner.direction = c.direction;
        if (c.direction == 0) {
            zevtest::WriteBoardFile("/home/ft_up", file);
            m_owner.path = "/home/ft_up";
            m_server.path = "got.bin";
        } else {
            zevtest::WriteBoardFile("/srv/ftp/src.bin", file);
            m_owner.path = "/home/ft_down";
            m_server.path = "src.bin";
        }
        ASSERT_EQ(0u, StartOut(sid));
        const devsim::NmsFtFrame end = EndOf(RunToEnd(sid), sid);
        EXPECT_EQ(0, end.u8Code);
        EXPECT_EQ(IndependentCrc(file), end.u16Crc);
        EXPECT_TRUE(zevtest::ReadBoardFile(c.direction == 0 ? "/srv/ftp/got.bin" : "/home/ft_down") == file);
        EXPECT_EQ(c.verbs, Verbs(ServerLogToQuit()));
        // The port has to be free before the next case starts its server.
        m_pPeer.reset();
        // An end report that is not acknowledged is sent again at each of its periods, which would
        // put this session's frames among those of the next case. The tick after it lets the
        // acknowledgement take effect.
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 1, devsim::NmsFtAck(kApp, kType, sid, 0)));
        Ticks(1);
    }
}

TEST_F(FtpTransfTest, CutDataConnectionResumesWithRest)
{
    StartScripted("cutdata");
    const std::string file = Pattern(60000);
    zevtest::WriteBoardFile("/srv/ftp/down.bin", file);
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "down.bin";
    ASSERT_EQ(0u, StartOut(0x820));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x820), 0x820);
    EXPECT_EQ(0, end.u8Code);
    // The CRC covers the whole file although its two halves came over separate data connections,
    // so it has to be carried on across the restart.
    EXPECT_EQ(IndependentCrc(file), end.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == file);
    EXPECT_TRUE(WaitForLog("session 0820 OVER TIME IN 30"));
    /* the second dialogue asks from where the first stopped */
    const std::vector<std::string> log = ServerLogToQuit();
    std::vector<std::string> rests;
    for (const std::string &l : log) {
        // rfind with position 0 looks at the start of the line only, so this is a test for the
        // prefix.
        if (l.rfind("REST ", 0) == 0) {
            rests.push_back(l);
        }
    }
    // The first connection brought 30000 of the 60000 bytes, and the second asks for the rest from
    // there. A second "REST 0" would mean that the part already stored was thrown away.
    EXPECT_EQ((std::vector<std::string>{"REST 0", "REST 30000"}), rests);
}

TEST_F(FtpTransfTest, DialogueRestartedAfterALateReplyReportsItsOwnCrc)
{
    StartScripted("mutetype");
    /* a session refused at its start and never acknowledged: its end report (code 3, CRC 0)
     * comes again at each of its periods, one of them while the next session waits out its
     * over-time */
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "a\r\nDELE b";
    // Returns 0 although the path holds CR LF: the command is taken, and the refusal comes as the
    // end report that this test leaves unacknowledged on purpose.
    ASSERT_EQ(0u, StartOut(0x880));
    /* the download: TYPE unanswered, the dialogue begun again from USER at offset 0 */
    const std::string file = Pattern(45678);
    zevtest::WriteBoardFile("/srv/ftp/down.bin", file);
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "down.bin";
    ASSERT_EQ(0u, StartOut(0x881));
    const std::vector<devsim::NmsFrameView> frames = RunToEnd(0x881);
    const std::vector<devsim::NmsFtFrame> ends = Of(frames, BIN_CMD_FT_END);
    ASSERT_FALSE(ends.empty());
    // Proves that the situation really arose: a report of 0x880 with its own code and CRC lies
    // before that of 0x881 in the frames. EndOf picks by session for this reason.
    EXPECT_EQ(0x880, ends.front().u16Sid) << "the earlier session's report came again meanwhile";
    const devsim::NmsFtFrame end = EndOf(frames, 0x881);
    EXPECT_EQ(0, end.u8Code);
    EXPECT_EQ(IndependentCrc(file), end.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == file);
    EXPECT_EQ(1u, CountInLog("session 0881 OVER TIME IN 17"));
    // The dialogue begins again at USER, not at the unanswered TYPE, and SIZE and REST follow once
    // the second TYPE is answered. No data had come yet, so the offset is 0.
    EXPECT_EQ((std::vector<std::string>{"USER unit", "PASS secret", "TYPE I", "USER unit", "PASS secret", "TYPE I",
                                        "SIZE down.bin", "REST 0", "PASV", "RETR down.bin", "QUIT"}),
              ServerLogToQuit());
}

TEST_F(FtpTransfTest, RefusedPasswordFailsWith228AndTheServersLine)
{
    StartScripted("normal");
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "x";
    m_server.pass = "wrong";
    ASSERT_EQ(0u, StartOut(0x835));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x835), 0x835);
    EXPECT_EQ(228, end.u8Code);
    EXPECT_EQ(0, end.u16Crc);
    EXPECT_TRUE(WaitForLog("session 0835 fail info:530 "));
    // The log is read directly and not with ServerLogToQuit: after the refusal the unit sends no
    // QUIT, and the wait for one would fail.
    EXPECT_EQ((std::vector<std::string>{"USER unit", "PASS wrong"}), ServerLog());
    // The password must not reach the run log when the login is refused either, though the
    // server's reply line is logged.
    EXPECT_EQ(std::string::npos, RunLog().find("wrong"));
}

TEST_F(FtpTransfTest, SilentServerEndsWithCode1AfterFourteenRestarts)
{
    StartScripted("silent");
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "x";
    ASSERT_EQ(0u, StartOut(0x830));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x830), 0x830);
    EXPECT_EQ(1, end.u8Code);
    // The first attempt and fourteen restarts make fifteen, and each runs into its over-time; the
    // fifteenth is not followed by another restart but by the end report with code 1.
    EXPECT_EQ(15u, CountInLog("session 0830 OVER TIME IN 6"));
    /* each restart connected again */
    EXPECT_EQ(15u, ServerLog().size());
}

TEST_F(FtpTransfTest, ServerBlockThatWouldAddCommandsIsRefused)
{
    struct Case {
        const char *what;
        std::string user;
        std::string pass;
        std::string path;
    };
    // CR and LF would end a command line early and let the rest pass as a further command. The NUL
    // case gives its length, as a string built from the literal alone would stop after "a".
    const Case kCases[] = {
        {"CR in the user", "unit\rDELE x", "secret", "a"},
        {"LF in the password", "unit", "se\ncret", "a"},
        {"CR LF in the path", "unit", "secret", "a\r\nDELE b"},
        {"NUL in the path", "unit", "secret", std::string("a\0b", 3)},
        {"a command line above 255 bytes", "unit", "secret", std::string(249, 'p')},
    };
    StartScripted("normal");
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    u16 sid = 0x840;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ++sid;
        // The events of the case before are dropped, so the check at the end of the loop speaks
        // for this session alone.
        m_owner.events.clear();
        m_owner.direction = 0;
        m_owner.path = "/home/ft_up";
        m_server.user = c.user;
        m_server.pass = c.pass;
        m_server.path = c.path;
        ASSERT_EQ(0u, StartOut(sid));
        // Plain ticks are enough here, as the session has no server to wait for. Exactly one end
        // report is expected within them, so a repeated one would fail the case.
        const std::vector<devsim::NmsFtFrame> end = Of(TicksCollect(300), BIN_CMD_FT_END);
        ASSERT_EQ(1u, end.size());
        EXPECT_EQ(3, end[0].u8Code);
        EXPECT_EQ(BIN_FT_FINISHED, StateOf(sid));
        // One server runs through all cases, so the log must still be empty after each; a command
        // let through by any earlier case would show as well.
        EXPECT_TRUE(ServerLog().empty());   /* no connection was opened */
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 1, devsim::NmsFtAck(kApp, kType, sid, 0)));
        Ticks(1);
        EXPECT_TRUE(m_owner.events.empty());   /* the owner never started */
    }
    /* a 248-byte path still fits */
    m_server.user = "unit";
    m_server.pass = "secret";
    // The longest path that fits: "STOR " with 5 bytes, 248 of path and CR LF make 255. The 249 of
    // the last case above make 256 and are refused.
    m_server.path = std::string(248, 'p');
    ASSERT_EQ(0u, StartOut(0x84F));
    EXPECT_EQ(0, EndOf(RunToEnd(0x84F), 0x84F).u8Code);
    EXPECT_EQ((std::vector<std::string>{"USER unit", "PASS secret", "TYPE I", "REST 0", "PASV",
                                        "STOR " + std::string(248, 'p'), "QUIT"}),
              ServerLogToQuit());
}

TEST_F(FtpTransfTest, SuspendDuringLoginClosesAndResumeStartsAgain)
{
    StartScripted("silent");
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "x";
    ASSERT_EQ(0u, StartOut(0x850));
    // Ticks are given inside the wait, since the session moves on with them. Suspending before
    // this log line would hit the session ahead of the login.
    ASSERT_TRUE(zevtest::Eventually([&] {
        Ticks(1);
        return RunLog().find("sess 0850:state ftp 6@") != std::string::npos;
    }));
    WireControl(BIN_CMD_FT_SUSPEND);
    EXPECT_EQ(BIN_FT_SUSPENDED, StateOf(0x850));
    // Nothing had been transferred, so the resume has no data to go on from and logs in anew.
    EXPECT_TRUE(WaitForLog("suspend at offset:0"));
    WireControl(BIN_CMD_FT_RESUME);
    ASSERT_TRUE(zevtest::Eventually([&] {
        Ticks(1);
        // One line from the connection before the suspend and one from that after the resume. The
        // server is mute in this mode, so the test ends here and waits for no end report.
        return ServerLog().size() == 2;   /* connected again */
    }));
}

/* ---- real servers ---- */

TEST_F(FtpTransfTest, VsftpdUploadAndDownload)
{
    /* anonymous uploads and downloads in /srv/ftp/pub, its protocol log */
    if (!FtpServerUnpacked("vsftpd")) {
        GTEST_SKIP() << "vsftpd not unpacked (./zev setup)";
    }
    zevtest::WriteBoardFile("/srv/ftp/pub/down.bin", Pattern(54321));
    std::string why;
    // Its log lands in the parent of the served folder, the board's /srv/vsftpd.log, which is read
    // back at the end.
    m_pPeer = StartVsftpd(zevtest::HostPath("/srv/ftp"), kFtpPort, nullptr, &why);
    ASSERT_TRUE(m_pPeer) << why;
    // This server has no local users, so the login set up by the fixture would be refused.
    m_server.user = "anonymous";
    m_server.pass = "unit@";
    /* upload */
    const std::string up = Pattern(98765);
    zevtest::WriteBoardFile("/home/ft_up", up);
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    // Below pub/, as the anonymous root itself is not writable.
    m_server.path = "pub/up.bin";
    ASSERT_EQ(0u, StartOut(0x860));
    const devsim::NmsFtFrame upEnd = EndOf(RunToEnd(0x860), 0x860);
    EXPECT_EQ(0, upEnd.u8Code);
    EXPECT_EQ(IndependentCrc(up), upEnd.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/srv/ftp/pub/up.bin") == up);
    /* download */
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "pub/down.bin";
    // The upload's end report has not been acknowledged, so it may turn up among the frames of
    // this download; RunToEnd and EndOf go by the session number.
    ASSERT_EQ(0u, StartOut(0x861));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x861), 0x861);
    EXPECT_EQ(0, end.u8Code);
    EXPECT_EQ(IndependentCrc(Pattern(54321)), end.u16Crc);
    // The check that follows expects the upload's dialogue before the download's, grouped by
    // server process, with cut ones accepted up to the number of over-times.
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == Pattern(54321));
    /* the commands in the server's own log */
    ExpectDialogues([] { return VsftpdDialogues(zevtest::ReadBoardFile("/srv/vsftpd.log")); },
                    {{"USER", "PASS", "TYPE", "REST", "PASV", "STOR", "QUIT"},
                     {"USER", "PASS", "TYPE", "SIZE", "REST", "PASV", "RETR", "QUIT"}});
}

TEST_F(FtpTransfTest, ProftpdFtpsWithPbszProtAndCcc)
{
    if (!FtpServerUnpacked("proftpd")) {
        GTEST_SKIP() << "proftpd not unpacked (./zev setup)";
    }
    zevtest::WriteBoardFile("/srv/ftp/down.bin", Pattern(33333));
    // bRsa is left at false, so the server's certificate and key are named to ProFTPD as EC ones.
    const FtpTls stTls = {zevtest::HostPath("/mnt/log/srv.pem"), zevtest::HostPath("/mnt/log/srv.key"),
                          zevtest::HostPath("/mnt/log/ca.pem")};
    std::string why;
    m_pPeer = StartProftpd(zevtest::HostPath("/srv/ftp"), kFtpPort, stTls, &why);
    ASSERT_TRUE(m_pPeer) << why;
    // Set for both sessions of this test. It turns the dialogue into explicit TLS: AUTH comes
    // before USER, and PBSZ, PROT and CCC follow the password.
    m_server.u8Security = 1;
    const std::string up = Pattern(77777);
    zevtest::WriteBoardFile("/home/ft_up", up);
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    m_server.path = "up.bin";
    ASSERT_EQ(0u, StartOut(0x870));
    const devsim::NmsFtFrame upEnd = EndOf(RunToEnd(0x870), 0x870);
    // The server's own TLS log is added to a failure, since the end code does not tell why a
    // handshake was refused.
    EXPECT_EQ(0, upEnd.u8Code) << zevtest::ReadBoardFile("/srv/proftpd.tls");
    EXPECT_EQ(IndependentCrc(up), upEnd.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/srv/ftp/up.bin") == up);
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    m_server.path = "down.bin";
    ASSERT_EQ(0u, StartOut(0x871));
    const devsim::NmsFtFrame end = EndOf(RunToEnd(0x871), 0x871);
    EXPECT_EQ(0, end.u8Code);
    EXPECT_EQ(IndependentCrc(Pattern(33333)), end.u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == Pattern(33333));
    // The whole sequence must appear in both dialogues: the second session negotiates TLS anew and
    // takes nothing over from the first. The commands after CCC are logged like those before it.
    ExpectDialogues([] { return ProftpdDialogues(zevtest::ReadBoardFile("/srv/proftpd.cmds")); },
                    {{"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC", "TYPE", "REST", "PASV", "STOR", "QUIT"},
                     {"AUTH", "USER", "PASS", "PBSZ", "PROT", "CCC", "TYPE", "SIZE", "REST", "PASV", "RETR", "QUIT"}});
}

}  // namespace
}  // namespace bintest
