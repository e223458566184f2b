/*
 * File-transfer sessions with a test owner: the start codes, the session
 * machine's control commands, the end report with its re-sends and
 * acknowledgement, the time-outs, and the in-band carrier moving whole files
 * in both directions over a connected link. The NMS's frames come from the
 * scripted NMS's codec; CRCs are checked with its own CRC.
 */
#include "bin_file_transfer_support.h"

#include <algorithm>
#include <set>

#include "child_process.h"

namespace bintest {
namespace {

/* ---- start ---- */

TEST_F(FileTransfTest, StartCodes)
{
    m_owner.answerAtOnce = false;
    /* no owner for the file type: code 3, no session */
    EXPECT_EQ(BIN_FT_RES_NO_OWNER, StartIn(0x0A01, 0, kOtherType));
    std::vector<devsim::NmsFrameView> got = FramesAt(kTcp);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(BIN_CMD_FT_START_IN, got[0].u16Cmd);
    EXPECT_EQ(0x4001, got[0].u16Word);
    devsim::NmsFtFrame a = devsim::NmsFtParse(got[0].u16Cmd, got[0].data);
    EXPECT_EQ((std::vector<int>{1, kApp, kOtherType, 0x0A01, 0, 3}),
              (std::vector<int>{a.ok, a.u16App, a.u8Type, a.u16Sid, a.u8Compress, a.u8Code}));
    EXPECT_EQ(nullptr, m_pMgr->FindSession(0x0A01));
    EXPECT_TRUE(m_owner.events.empty());
    /* five sessions take the five slots; the owner sees its parameter bytes */
    for (u16 sid = 1; sid <= 5; ++sid) {
        EXPECT_EQ(0u, StartIn(sid, 1));
        a = Of(FramesAt(kTcp), BIN_CMD_FT_START_IN).at(0);
        EXPECT_EQ((std::vector<int>{kApp, kType, sid, 1, 0}),
                  (std::vector<int>{a.u16App, a.u8Type, a.u16Sid, a.u8Compress, a.u8Code}));
        EXPECT_EQ(BIN_FT_STARTED, StateOf(sid));
    }
    EXPECT_EQ((NmsBytes{7, 8, 9}), m_owner.params);
    EXPECT_EQ(BIN_CMD_FT_START_IN, m_owner.head.u16Command);
    EXPECT_EQ(0x4001, m_owner.head.u16Sequence);
    /* the sixth: code 4 */
    EXPECT_EQ(BIN_FT_RES_NOT_CREATED, StartIn(6));
    a = Of(FramesAt(kTcp), BIN_CMD_FT_START_IN).at(0);
    EXPECT_EQ(4, a.u8Code);
    EXPECT_EQ(nullptr, m_pMgr->FindSession(6));
    /* a repeated start is answered with 0 and changes nothing */
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND));
    DrainAll();
    const size_t uEvents = m_owner.events.size();
    EXPECT_EQ(0u, StartIn(3, 1, kType, 0x4777));
    got = FramesAt(kTcp);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x4777, got[0].u16Word);
    EXPECT_EQ(0, devsim::NmsFtParse(got[0].u16Cmd, got[0].data).u8Code);
    EXPECT_EQ(BIN_FT_START_PAUSED, StateOf(3));
    EXPECT_EQ(uEvents, m_owner.events.size());
}

TEST_F(FileTransfTest, ShortFramesChangeNothing)
{
    struct Case {
        const char *what;
        u16 cmd;
        NmsBytes data;
    };
    const NmsBytes start = devsim::NmsFtStartIn(kApp, kType, 0, 9, {1, 2, 3});
    const Case kCases[] = {
        {"start without session id", BIN_CMD_FT_START_IN, NmsBytes(start.begin(), start.begin() + 5)},
        {"start whose parameters run past the frame", BIN_CMD_FT_START_IN, NmsBytes(start.begin(), start.end() - 1)},
        {"control without file type", BIN_CMD_FT_ABORT, {0x01, 0x02}},
        {"acknowledgement without session id", BIN_CMD_FT_END, {0x01, 0x02, kType, 0x00}},
        {"data without session id", BIN_CMD_FT_DATA_BLOCK, {0x00}},
    };
    m_owner.answerAtOnce = false;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        (void)NmsCmd(c.cmd, 1, c.data);
        Ticks(1);
        for (u8 i = 0; i < m_pMgr->SlotCount(); ++i) {
            EXPECT_EQ(nullptr, m_pMgr->Slot(i));
        }
        EXPECT_TRUE(m_owner.events.empty());
        for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
            if (f.u16Cmd == BIN_CMD_KEEP_ALIVE) {
                continue;
            }
            /* at most a refusal of the start */
            EXPECT_EQ(BIN_CMD_FT_START_IN, f.u16Cmd);
            EXPECT_NE(0, devsim::NmsFtParse(f.u16Cmd, f.data).u8Code);
        }
    }
}

/* ---- control commands ---- */

TEST_F(FileTransfTest, SuspendAndResumeBeforeAndAfterTheFile)
{
    m_owner.answerAtOnce = false;
    m_owner.direction = 1;
    ASSERT_EQ(0u, StartIn(0x21));
    ASSERT_EQ(BIN_FT_STARTED, StateOf(0x21));
    WireControl(BIN_CMD_FT_SUSPEND);
    EXPECT_EQ(BIN_FT_START_PAUSED, StateOf(0x21));
    WireControl(BIN_CMD_FT_RESUME);
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0x21));
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND));
    DrainAll();
    /* supplied while paused: a download goes straight to suspended, asks nothing */
    EXPECT_EQ(0u, m_pMgr->SetSessionFile(&m_owner.head, 0, "/home/ft_down"));
    EXPECT_EQ(BIN_FT_SUSPENDED, StateOf(0x21));
    EXPECT_TRUE(Of(FramesAt(kTcp), BIN_CMD_FT_DATA_REQ).empty());
    /* resumed: the first request at offset 0 */
    ASSERT_EQ(0u, Control(BIN_CMD_FT_RESUME));
    EXPECT_EQ(BIN_FT_TRANSFER, StateOf(0x21));
    std::vector<devsim::NmsFtFrame> req = Of(FramesAt(kTcp), BIN_CMD_FT_DATA_REQ);
    ASSERT_EQ(1u, req.size());
    EXPECT_EQ((std::vector<u32>{0x21, 1000, 0, 0}), (std::vector<u32>{req[0].u16Sid, req[0].u16Len, req[0].u32Offset, req[0].u8End}));

    /* an upload supplied while paused waits in "ready paused"; resumed, it reports ready */
    zevtest::WriteBoardFile("/home/ft_up", "abc");
    m_owner.direction = 0;
    ASSERT_EQ(0u, StartIn(0x22));
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND));   /* the app's two sessions are both suspended */
    EXPECT_EQ(BIN_FT_SUSPENDED, StateOf(0x21));
    EXPECT_EQ(BIN_FT_START_PAUSED, StateOf(0x22));
    DrainAll();
    EXPECT_EQ(0u, m_pMgr->SetSessionFile(&m_owner.head, 0, "/home/ft_up"));
    EXPECT_EQ(BIN_FT_READY_PAUSED, StateOf(0x22));
    EXPECT_TRUE(Of(FramesAt(kTcp), BIN_CMD_FT_READY).empty());
    ASSERT_EQ(0u, Control(BIN_CMD_FT_RESUME));
    EXPECT_EQ(BIN_FT_READY, StateOf(0x22));
    EXPECT_EQ(1u, Of(FramesAt(kTcp), BIN_CMD_FT_READY).size());
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND));
    EXPECT_EQ(BIN_FT_READY_PAUSED, StateOf(0x22));
    /* ready again: the report goes out again each period, with a fresh word */
    ASSERT_EQ(0u, Control(BIN_CMD_FT_RESUME));
    const std::vector<devsim::NmsFrameView> first = FramesAt(kTcp);
    u16 u16Word = 0;
    for (const devsim::NmsFrameView &f : first) {
        u16Word = (f.u16Cmd == BIN_CMD_FT_READY) ? f.u16Word : u16Word;
    }
    std::vector<devsim::NmsFrameView> again;
    for (const devsim::NmsFrameView &f : TicksCollect(601)) {
        if (f.u16Cmd == BIN_CMD_FT_READY) {
            again.push_back(f);
        }
    }
    ASSERT_EQ(1u, again.size());
    EXPECT_NE(u16Word, again[0].u16Word);
    EXPECT_EQ(0x22, devsim::NmsFtParse(BIN_CMD_FT_READY, again[0].data).u16Sid);
}

TEST_F(FileTransfTest, AbortReachesOwnerThenControlThenAnswer)
{
    m_owner.answerAtOnce = false;
    ASSERT_EQ(0u, StartIn(0x31));
    DrainAll();
    m_owner.onControlFrames = [] { return FramesAt(kTcp); };
    WireControl(BIN_CMD_FT_ABORT);
    EXPECT_EQ((std::vector<std::string>{"start 49", "end 49 224", "control 102 B08"}), m_owner.events);
    EXPECT_TRUE(m_owner.framesBeforeControl.empty());
    const std::vector<devsim::NmsFrameView> got = FramesAt(kTcp);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(BIN_CMD_FT_ABORT, got[0].u16Cmd);
    EXPECT_EQ(0x5001, got[0].u16Word);
    const devsim::NmsFtFrame a = devsim::NmsFtParseControl(got[0].data);
    EXPECT_EQ((std::vector<int>{1, kApp, kType, 0}), (std::vector<int>{a.ok, a.u16App, a.u8Type, a.u8Code}));
    /* no end report for an abort; the next tick deletes the session */
    EXPECT_EQ(BIN_FT_ENDED, StateOf(0x31));
    Ticks(1);
    EXPECT_EQ(nullptr, m_pMgr->FindSession(0x31));
    for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
        EXPECT_EQ(BIN_CMD_KEEP_ALIVE, f.u16Cmd);
    }
}

TEST_F(FileTransfTest, ControlWithoutSessionStillReachesOwner)
{
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND, 0x0777));
    EXPECT_EQ((std::vector<std::string>{"control 777 B02"}), m_owner.events);
    EXPECT_EQ(1u, FramesAt(kTcp).size());
    /* without an owner for the file type nothing is answered */
    EXPECT_EQ(BIN_FT_RES_NO_OWNER, Control(BIN_CMD_FT_SUSPEND, 0x0777, kOtherType));
    EXPECT_TRUE(FramesAt(kTcp).empty());
}

/* ---- end report, acknowledgement, time-outs ---- */

TEST_F(FileTransfTest, RefusedFileEndsWithCode3)
{
    struct Case {
        const char *what;
        u8 failed;
        std::string path;
    };
    const Case kCases[] = {
        {"the owner refuses", 1, "/home/ft_up"},
        {"a path of 255 bytes", 0, "/home/" + std::string(249, 'p')},
        {"a file that is not there", 0, "/home/none"},
    };
    u16 sid = 0x40;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        m_owner.events.clear();
        m_owner.direction = 0;
        m_owner.failed = c.failed;
        m_owner.path = c.path;
        ASSERT_EQ(0u, StartIn(++sid));
        EXPECT_EQ(1u, m_owner.setFileResult);
        EXPECT_EQ(BIN_FT_FINISHED, StateOf(sid));
        const std::vector<devsim::NmsFtFrame> end = Of(FramesAt(kTcp), BIN_CMD_FT_END);
        ASSERT_EQ(1u, end.size());
        EXPECT_EQ((std::vector<int>{kApp, kType, sid, 0, 3}),
                  (std::vector<int>{end[0].u16App, end[0].u8Type, end[0].u16Sid, end[0].u16Crc, end[0].u8Code}));
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 0x6001, devsim::NmsFtAck(kApp, kType, sid, 0)));
        EXPECT_EQ((std::vector<std::string>{"start " + std::to_string(sid), "end " + std::to_string(sid) + " 3"}),
                  m_owner.events);
    }
    /* a 254-byte path is taken */
    const std::string longPath = "/home/" + std::string(248, 'p');
    zevtest::WriteBoardFile(longPath, "x");
    m_owner.path = longPath;
    m_owner.failed = 0;
    ASSERT_EQ(0u, StartIn(0x4F));
    EXPECT_EQ(0u, m_owner.setFileResult);
    EXPECT_EQ(BIN_FT_READY, StateOf(0x4F));
}

TEST_F(FileTransfTest, UnacknowledgedReportGoesOutFiveTimes)
{
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    zevtest::WriteBoardFile("/home/ft_up", "");
    ASSERT_EQ(0u, StartIn(0x51));
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 0x7001, devsim::NmsFtDataRequest(0x51, 1000, 0, 1)));
    std::vector<devsim::NmsFtFrame> end = Of(FramesAt(kTcp), BIN_CMD_FT_END);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(0xFFFF, end[0].u16Crc);   /* an empty file */
    EXPECT_EQ(0, end[0].u8Code);
    /* again at the end of periods 1 to 4 of 601 ticks, each with a fresh sequence */
    std::vector<u16> words;
    for (int period = 1; period <= 4; ++period) {
        std::vector<devsim::NmsFrameView> got = TicksCollect(600);
        EXPECT_TRUE(Of(got, BIN_CMD_FT_END).empty()) << period;
        got = TicksCollect(1);
        ASSERT_EQ(1u, got.size()) << period;
        EXPECT_EQ(BIN_CMD_FT_END, got[0].u16Cmd);
        words.push_back(got[0].u16Word);
        EXPECT_EQ(0xFFFF, devsim::NmsFtParse(BIN_CMD_FT_END, got[0].data).u16Crc);
    }
    EXPECT_EQ(4u, std::set<u16>(words.begin(), words.end()).size());
    EXPECT_EQ((std::vector<std::string>{"start 81"}), m_owner.events);
    /* the 5th period ends the session with 232, sending nothing */
    EXPECT_TRUE(TicksCollect(601).empty());
    EXPECT_EQ((std::vector<std::string>{"start 81", "end 81 232"}), m_owner.events);
    Ticks(1);
    EXPECT_EQ(nullptr, m_pMgr->FindSession(0x51));
}

TEST_F(FileTransfTest, AcknowledgementResultReplacesCodeZero)
{
    struct Case {
        const char *what;
        u8 unitCode;    /* 0: a complete upload, 3: a refused file */
        u8 nmsResult;
        std::string end;
    };
    const Case kCases[] = {
        {"success, NMS 0", 0, 0, "0"},
        {"success, NMS 7", 0, 7, "7"},
        {"refused, NMS 7", 3, 7, "3"},
    };
    zevtest::WriteBoardFile("/home/ft_up", "hello");
    u16 sid = 0x60;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        m_owner.events.clear();
        m_owner.direction = 0;
        m_owner.path = "/home/ft_up";
        m_owner.failed = c.unitCode;
        ASSERT_EQ(0u, StartIn(++sid));
        if (c.unitCode == 0) {
            ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 1, devsim::NmsFtDataRequest(sid, 1000, 0, 1)));
        }
        ASSERT_EQ(BIN_FT_FINISHED, StateOf(sid));
        /* an acknowledgement of another session changes nothing */
        EXPECT_EQ(BIN_FT_RES_NO_SESSION, NmsCmd(BIN_CMD_FT_END, 2, devsim::NmsFtAck(kApp, kType, 0x7FFF, 0)));
        EXPECT_EQ(BIN_FT_FINISHED, StateOf(sid));
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 3, devsim::NmsFtAck(kApp, kType, sid, c.nmsResult)));
        EXPECT_EQ("end " + std::to_string(sid) + " " + c.end, m_owner.events.back());
        EXPECT_EQ(BIN_FT_ENDED, StateOf(sid));
        Ticks(1);
    }
}

TEST_F(FileTransfTest, FifteenSilentPeriodsEndWithCode1)
{
    m_owner.answerAtOnce = false;
    ASSERT_EQ(0u, StartIn(0x71));
    /* state 1 has no time-out */
    EXPECT_TRUE(Of(TicksCollect(15 * 601 + 10), BIN_CMD_FT_END).empty());
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0x71));
    /* suspended before the file: 15 periods of 601 ticks */
    ASSERT_EQ(0u, Control(BIN_CMD_FT_SUSPEND));
    DrainAll();
    EXPECT_TRUE(Of(TicksCollect(15 * 601 - 1), BIN_CMD_FT_END).empty());
    EXPECT_EQ(BIN_FT_START_PAUSED, StateOf(0x71));
    const std::vector<devsim::NmsFtFrame> end = Of(TicksCollect(1), BIN_CMD_FT_END);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(1, end[0].u8Code);
    EXPECT_EQ(0, end[0].u16Crc);
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x71));
}

TEST_F(FileTransfTest, AbortByTypeAndDeleteAll)
{
    m_owner.answerAtOnce = false;
    ASSERT_EQ(0u, StartIn(0x81));
    const FileTransfHead stFirst = m_owner.head;
    ASSERT_EQ(0u, StartIn(0x82));
    ASSERT_EQ(0u, m_pMgr->RegisterUser(kOtherType, &m_owner));
    ASSERT_EQ(0u, StartIn(0x83, 0, kOtherType));
    DrainAll();
    m_pMgr->AbortByType(kType);
    const std::vector<devsim::NmsFtFrame> end = Of(FramesAt(kTcp), BIN_CMD_FT_END);
    ASSERT_EQ(2u, end.size());
    EXPECT_EQ((std::vector<int>{0x81, 233, 0x82, 233}), (std::vector<int>{end[0].u16Sid, end[0].u8Code, end[1].u16Sid, end[1].u8Code}));
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0x83));
    /* a file supplied after the abort leaves the finished session as it is */
    EXPECT_EQ(1u, m_pMgr->SetSessionFile(&stFirst, 0, "/home/ft_file"));
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x81));
    EXPECT_EQ(233, m_pMgr->FindSession(0x81)->Code());
    EXPECT_TRUE(Of(FramesAt(kTcp), BIN_CMD_FT_END).empty());
    /* DeleteAll: no reports, no OnEnd */
    m_owner.events.clear();
    m_pMgr->DeleteAll();
    for (u8 i = 0; i < m_pMgr->SlotCount(); ++i) {
        EXPECT_EQ(nullptr, m_pMgr->Slot(i));
    }
    EXPECT_TRUE(m_owner.events.empty());
    EXPECT_TRUE(FramesAt(kTcp).empty());
}

TEST_F(FileTransfTest, LoginOnAnotherPortDeletesSessions)
{
    m_owner.answerAtOnce = false;
    ASSERT_EQ(0u, StartIn(0x91));
    ASSERT_NE(nullptr, m_pMgr->FindSession(0x91));
    /* the link drops and the NMS logs in over the bin adapter */
    ASSERT_EQ(0u, Send(kTcp, IVRA_MSG_PORT_RECV, 0, "\x04"));
    Login(kBam);
    EXPECT_EQ(nullptr, m_pMgr->FindSession(0x91));
    EXPECT_TRUE(m_owner.events.size() == 1u);
}

/* ---- in-band transfers ---- */

/* The NMS's side of a download: it answers each data request with the next
 * bytes of its file; the last block (shorter or empty) carries the last flag. */
struct Download {
    u16 sid;
    std::string file;
};

TEST_F(FileTransfTest, InBandDownloads)
{
    struct Case {
        size_t size;
        u8 code;
    };
    const Case kCases[] = {{0, 0}, {999, 0}, {1000, 0}, {1001, 0}, {8u << 20, 0}, {(8u << 20) + 1, 255}};
    u16 sid = 0x100;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.size);
        ++sid;
        m_owner.events.clear();
        m_owner.progress.clear();
        m_owner.direction = 1;
        m_owner.path = "/home/ft_down";
        const std::string file = Pattern(c.size);
        ASSERT_EQ(0u, StartIn(sid));
        std::vector<devsim::NmsFtFrame> end;
        size_t uAt = 0;
        int iRounds = 0;
        while (end.empty() && iRounds++ < 10000) {
            std::vector<devsim::NmsFrameView> got = FramesAt(kTcp);
            if (Of(got, BIN_CMD_FT_DATA_REQ).empty() && Of(got, BIN_CMD_FT_END).empty()) {
                /* the last block was taken */
                got = FramesToEnd();
            }
            end = Of(got, BIN_CMD_FT_END);
            EXPECT_TRUE(Of(got, BIN_CMD_FT_PROGRESS).empty());
            std::vector<devsim::NmsFrameView> reqs;
            for (const devsim::NmsFrameView &f : got) {
                if (f.u16Cmd == BIN_CMD_FT_DATA_REQ) {
                    reqs.push_back(f);
                }
            }
            if (!end.empty()) {
                break;
            }
            ASSERT_EQ(1u, reqs.size());
            const devsim::NmsFtFrame r = devsim::NmsFtParse(BIN_CMD_FT_DATA_REQ, reqs[0].data);
            ASSERT_EQ(uAt, r.u32Offset);
            ASSERT_EQ(1000, r.u16Len);
            const size_t n = std::min<size_t>(1000, file.size() - uAt);
            const u8 u8Last = (uAt + n == file.size() && n < 1000) ? 1 : 0;
            const std::string piece = file.substr(uAt, n);
            Wire(BIN_CMD_FT_DATA_BLOCK, reqs[0].u16Word,
                         devsim::NmsFtDataBlock(sid, 0, NmsBytes(piece.begin(), piece.end()), u8Last));
            uAt += n;
            if (iRounds % 97 == 0) {
                Ticks(1);
            }
        }
        ASSERT_EQ(1u, end.size());
        EXPECT_EQ(c.code, end[0].u8Code);
        if (c.code == 0) {
            EXPECT_EQ(IndependentCrc(file), end[0].u16Crc);
            EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == file);
        }
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 9, devsim::NmsFtAck(kApp, kType, sid, 0)));
        EXPECT_EQ("end " + std::to_string(sid) + " " + std::to_string(c.code), m_owner.events.back());
        /* a download shows 2 throughout */
        for (u8 p : m_owner.progress) {
            EXPECT_EQ(2, p);
        }
        Ticks(1);
    }
}

TEST_F(FileTransfTest, InBandUploads)
{
    const size_t kSizes[] = {0, 999, 1000, 1001, (8u << 20) + 1};
    u16 sid = 0x200;
    for (size_t uSize : kSizes) {
        SCOPED_TRACE(uSize);
        ++sid;
        m_owner.events.clear();
        m_owner.direction = 0;
        m_owner.path = "/home/ft_up";
        const std::string file = Pattern(uSize);
        zevtest::WriteBoardFile("/home/ft_up", file);
        ASSERT_EQ(0u, StartIn(sid));
        ASSERT_EQ(1u, Of(FramesAt(kTcp), BIN_CMD_FT_READY).size());
        EXPECT_EQ(BIN_FT_READY, StateOf(sid));
        std::string got;
        bool bLast = false;
        for (int i = 0; !bLast && i < 10000; ++i) {
            Wire(BIN_CMD_FT_DATA_REQ, static_cast<u16>(0x1000 + i),
                 devsim::NmsFtDataRequest(sid, 1000, static_cast<u32>(got.size()), 0));
            const std::vector<devsim::NmsFrameView> frames = FramesAt(kTcp);
            ASSERT_EQ(1u, frames.size());
            ASSERT_EQ(BIN_CMD_FT_DATA_BLOCK, frames[0].u16Cmd);
            ASSERT_EQ(static_cast<u16>(0x1000 + i), frames[0].u16Word);
            const devsim::NmsFtFrame b = devsim::NmsFtParse(BIN_CMD_FT_DATA_BLOCK, frames[0].data);
            ASSERT_TRUE(b.ok);
            EXPECT_EQ(sid, b.u16Sid);
            EXPECT_EQ(0, b.u8Error);
            /* the last flag only on an empty block */
            EXPECT_EQ(b.bytes.empty() ? 1 : 0, b.u8Last);
            bLast = b.u8Last != 0;
            got.append(b.bytes.begin(), b.bytes.end());
        }
        EXPECT_TRUE(got == file) << got.size();
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 0x0999, devsim::NmsFtDataRequest(sid, 1000, static_cast<u32>(got.size()), 1)));
        const std::vector<devsim::NmsFrameView> frames = FramesToEnd();
        const std::vector<devsim::NmsFtFrame> prog = Of(frames, BIN_CMD_FT_PROGRESS);
        ASSERT_EQ(1u, prog.size());
        EXPECT_EQ(100, prog[0].u8Progress);
        const std::vector<devsim::NmsFtFrame> end = Of(frames, BIN_CMD_FT_END);
        ASSERT_EQ(1u, end.size());
        EXPECT_EQ(0, end[0].u8Code);
        EXPECT_EQ(IndependentCrc(file), end[0].u16Crc);
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 9, devsim::NmsFtAck(kApp, kType, sid, 0)));
        Ticks(1);
    }
}

TEST_F(FileTransfTest, InBandUploadServesAtMost1000AndProgressFollowsRequests)
{
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    const std::string file = Pattern(5000);
    zevtest::WriteBoardFile("/home/ft_up", file);
    ASSERT_EQ(0u, StartIn(0x301));
    DrainAll();
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 1, devsim::NmsFtDataRequest(0x301, 4000, 2500, 0)));
    const devsim::NmsFtFrame b = Of(FramesAt(kTcp), BIN_CMD_FT_DATA_BLOCK).at(0);
    EXPECT_TRUE(std::string(b.bytes.begin(), b.bytes.end()) == file.substr(2500, 1000));
    /* at the 51st tick: 2500 * 98 / 5000 + 2 = 51; after a request back at 0 it falls to 2 */
    std::vector<devsim::NmsFtFrame> prog = Of(TicksCollect(51), BIN_CMD_FT_PROGRESS);
    ASSERT_EQ(1u, prog.size());
    EXPECT_EQ(51, prog[0].u8Progress);
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 2, devsim::NmsFtDataRequest(0x301, 10, 0, 0)));
    EXPECT_EQ(10u, Of(FramesAt(kTcp), BIN_CMD_FT_DATA_BLOCK).at(0).bytes.size());
    prog = Of(TicksCollect(51), BIN_CMD_FT_PROGRESS);
    ASSERT_EQ(1u, prog.size());
    EXPECT_EQ(2, prog[0].u8Progress);
    EXPECT_EQ((std::vector<u8>{51, 2}), m_owner.progress);
    /* a data block in an upload does not fit its direction */
    EXPECT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, 3, devsim::NmsFtDataBlock(0x301, 0, {1}, 0)));
    EXPECT_TRUE(zevtest::WaitForLog("session 0301:cmdId:B06,err:3A"));
}

TEST_F(FileTransfTest, InBandStaleBlockIsIgnored)
{
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    ASSERT_EQ(0u, StartIn(0x401));
    const devsim::NmsFrameView first = FramesAt(kTcp).at(1);   /* the start answer, then the request */
    ASSERT_EQ(BIN_CMD_FT_DATA_REQ, first.u16Cmd);
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, first.u16Word, devsim::NmsFtDataBlock(0x401, 0, NmsBytes(1000, 'a'), 0)));
    const devsim::NmsFrameView second = FramesAt(kTcp).at(0);
    ASSERT_EQ(BIN_CMD_FT_DATA_REQ, second.u16Cmd);
    EXPECT_EQ(1000u, devsim::NmsFtParse(BIN_CMD_FT_DATA_REQ, second.data).u32Offset);
    /* the first block once more, with the first request's sequence: ignored */
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, first.u16Word, devsim::NmsFtDataBlock(0x401, 0, NmsBytes(1000, 'b'), 0)));
    EXPECT_TRUE(zevtest::WaitForLog("session 0401:cmdId:B06,err:3B"));
    EXPECT_TRUE(FramesAt(kTcp).empty());
    /* a block whose length runs past the frame: refused, nothing written */
    NmsBytes cut = devsim::NmsFtDataBlock(0x401, 0, NmsBytes(10, 'c'), 1);
    cut.resize(cut.size() - 2);
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, second.u16Word, cut));
    EXPECT_EQ(BIN_FT_TRANSFER, StateOf(0x401));
    /* the outstanding request is answered and the transfer ends */
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, second.u16Word, devsim::NmsFtDataBlock(0x401, 0, NmsBytes(3, 'z'), 1)));
    const std::vector<devsim::NmsFtFrame> end = Of(FramesAt(kTcp), BIN_CMD_FT_END);
    ASSERT_EQ(1u, end.size());
    const std::string expect = std::string(1000, 'a') + "zzz";
    EXPECT_EQ(IndependentCrc(expect), end[0].u16Crc);
    EXPECT_EQ(expect, zevtest::ReadBoardFile("/home/ft_down"));
}

TEST_F(FileTransfTest, InBandRequestSentAgainEachPeriodAndErrorBlockEnds226)
{
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    ASSERT_EQ(0u, StartIn(0x501));
    const u16 u16First = FramesAt(kTcp).at(1).u16Word;
    EXPECT_TRUE(Of(TicksCollect(600), BIN_CMD_FT_DATA_REQ).empty());
    const std::vector<devsim::NmsFrameView> again = TicksCollect(1);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(BIN_CMD_FT_DATA_REQ, again[0].u16Cmd);
    EXPECT_NE(u16First, again[0].u16Word);
    /* a late answer to the first request is stale now */
    EXPECT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, u16First, devsim::NmsFtDataBlock(0x501, 0, {1, 2}, 1)));
    EXPECT_EQ(BIN_FT_TRANSFER, StateOf(0x501));
    /* an error flagged by the NMS ends the session with 226 */
    EXPECT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, again[0].u16Word, devsim::NmsFtDataBlock(0x501, 9, {}, 0)));
    const std::vector<devsim::NmsFtFrame> end = Of(FramesAt(kTcp), BIN_CMD_FT_END);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(226, end[0].u8Code);
}

/* A host tool run on a file of the board, waited for. */
int RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    return (pid > 0) ? zevtest::WaitChild(pid, 20000) : -1;
}

TEST_F(FileTransfTest, InBandCompressedBothWays)
{
    /* upload: the NMS receives the gzip file of the owner's file; gunzip gives it back */
    const std::string file = Pattern(30000) + std::string(30000, 'x');
    zevtest::WriteBoardFile("/home/ft_up", file);
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    ASSERT_EQ(0u, StartIn(0x601, 1));
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/bin_session_0601.gz"));
    /* the compression has a time budget a tick: on a loaded host it goes on over the next ticks */
    for (int i = 0; i < 5000 && StateOf(0x601) != BIN_FT_READY; ++i) {
        (void)TicksCollect(1);
    }
    ASSERT_EQ(BIN_FT_READY, StateOf(0x601));
    std::string gz;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 1, devsim::NmsFtDataRequest(0x601, 1000, static_cast<u32>(gz.size()), 0)));
        const devsim::NmsFtFrame b = Of(FramesAt(kTcp), BIN_CMD_FT_DATA_BLOCK).at(0);
        if (b.u8Last != 0) {
            break;
        }
        gz.append(b.bytes.begin(), b.bytes.end());
    }
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_REQ, 1, devsim::NmsFtDataRequest(0x601, 1000, static_cast<u32>(gz.size()), 1)));
    const devsim::NmsFtFrame end = Of(FramesToEnd(), BIN_CMD_FT_END).at(0);
    EXPECT_EQ(0, end.u8Code);
    EXPECT_EQ(IndependentCrc(gz), end.u16Crc);   /* the CRC of what travelled */
    EXPECT_LT(gz.size(), file.size());
    zevtest::WriteBoardFile("/home/got.gz", gz);
    ASSERT_EQ(0, RunTool({"/usr/bin/gzip", "-d", "-f", zevtest::HostPath("/home/got.gz")}));
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/got") == file);
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_END, 9, devsim::NmsFtAck(kApp, kType, 0x601, 0)));
    Ticks(1);
    /* the last session gone: no temporary file stays */
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/bin_session_0601.gz"));

    /* download: the NMS sends a file gzip made; the owner gets it decompressed */
    const std::string down = Pattern(2500) + std::string(7000, 'q');
    zevtest::WriteBoardFile("/home/src", down);
    ASSERT_EQ(0, RunTool({"/usr/bin/gzip", "-f", "-n", zevtest::HostPath("/home/src")}));
    const std::string downGz = zevtest::ReadBoardFile("/home/src.gz");
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    ASSERT_EQ(0u, StartIn(0x602, 1));
    size_t uAt = 0;
    for (int i = 0; i < 100; ++i) {
        const std::vector<devsim::NmsFrameView> got = FramesAt(kTcp);
        const devsim::NmsFrameView *pReq = nullptr;
        for (const devsim::NmsFrameView &f : got) {
            if (f.u16Cmd == BIN_CMD_FT_DATA_REQ) {
                pReq = &f;
            }
        }
        if (pReq == nullptr) {
            break;
        }
        const size_t n = std::min<size_t>(1000, downGz.size() - uAt);
        const std::string piece = downGz.substr(uAt, n);
        ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, pReq->u16Word,
                             devsim::NmsFtDataBlock(0x602, 0, NmsBytes(piece.begin(), piece.end()), n < 1000 ? 1 : 0)));
        uAt += n;
        if (n < 1000) {
            break;
        }
    }
    const devsim::NmsFtFrame end2 = Of(FramesToEnd(), BIN_CMD_FT_END).at(0);
    EXPECT_EQ(0, end2.u8Code);
    EXPECT_EQ(IndependentCrc(downGz), end2.u16Crc);   /* taken over the received .gz */
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == down);
}

TEST_F(FileTransfTest, InBandCompressedDownloadThatIsNotGzipFails)
{
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    ASSERT_EQ(0u, StartIn(0x701, 1));
    const devsim::NmsFrameView req = FramesAt(kTcp).at(1);
    ASSERT_EQ(0u, NmsCmd(BIN_CMD_FT_DATA_BLOCK, req.u16Word, devsim::NmsFtDataBlock(0x701, 0, {'p', 'l', 'a', 'i', 'n'}, 1)));
    const devsim::NmsFtFrame end = Of(FramesToEnd(), BIN_CMD_FT_END).at(0);
    EXPECT_EQ(255, end.u8Code);
    EXPECT_FALSE(zevtest::BoardFileExists("/home/ft_down"));
}

/* An 8 MiB compressed session: compressing the upload and, for a download, the
 * CRC and the decompression go on over ticks after the command that started
 * them, the session moving on when the work is done; an abort meanwhile
 * ends it and leaves no temporary file. */
TEST_F(FileTransfTest, BigCompressedFilesAreWorkedOverTicks)
{
    const std::string big = Pattern(8u << 20);
    zevtest::WriteBoardFile("/home/ft_up", big);
    m_owner.direction = 0;
    m_owner.path = "/home/ft_up";
    ASSERT_EQ(0u, StartIn(0x801, 1));
    EXPECT_EQ(BIN_FT_STARTED, StateOf(0x801)) << "still compressing after the start";
    EXPECT_TRUE(Of(FramesAt(kTcp), BIN_CMD_FT_READY).empty());
    int iTicks = 0;
    std::vector<devsim::NmsFrameView> frames;
    while (Of(frames, BIN_CMD_FT_READY).empty() && iTicks++ < 5000) {
        frames = TicksCollect(1);
    }
    ASSERT_EQ(1u, Of(frames, BIN_CMD_FT_READY).size());
    EXPECT_GT(iTicks, 1) << "compressed over more than one tick";
    EXPECT_EQ(BIN_FT_READY, StateOf(0x801));
    /* what the NMS would fetch is the gzip file of the owner's file */
    zevtest::WriteBoardFile("/home/up.gz", zevtest::ReadBoardFile("/tmp/bin_session_0801.gz"));
    ASSERT_EQ(0, RunTool({"/usr/bin/gzip", "-d", "-f", zevtest::HostPath("/home/up.gz")}));
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/up") == big);
    WireControl(BIN_CMD_FT_ABORT);
    Ticks(1);

    /* aborted while compressing: the owner is told, nothing stays */
    m_owner.events.clear();
    ASSERT_EQ(0u, StartIn(0x802, 1));
    ASSERT_EQ(BIN_FT_STARTED, StateOf(0x802));
    WireControl(BIN_CMD_FT_ABORT);
    EXPECT_EQ("end 2050 224", m_owner.events.at(1));
    Ticks(1);
    EXPECT_EQ(0xFF, StateOf(0x802)) << "deleted";
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/bin_session_0802.gz"));

    /* a download (of a file that compresses to less than the 8 MiB an in-band download may
     * write): after its last block the end report waits for the CRC and the decompression */
    std::string text(8u << 20, 'a');
    for (size_t i = 0; i < text.size(); i += 3) {
        text[i] = big[i];
    }
    zevtest::WriteBoardFile("/home/src", text);
    ASSERT_EQ(0, RunTool({"/usr/bin/gzip", "-1", "-f", "-n", zevtest::HostPath("/home/src")}));
    const std::string gz = zevtest::ReadBoardFile("/home/src.gz");
    m_owner.direction = 1;
    m_owner.path = "/home/ft_down";
    ASSERT_EQ(0u, StartIn(0x803, 1));
    size_t uAt = 0;
    for (int i = 0; i < 10000 && uAt < gz.size(); ++i) {
        std::vector<devsim::NmsFrameView> reqs;
        for (const devsim::NmsFrameView &f : FramesAt(kTcp)) {
            if (f.u16Cmd == BIN_CMD_FT_DATA_REQ) {
                reqs.push_back(f);
            }
        }
        ASSERT_EQ(1u, reqs.size());
        const size_t n = std::min<size_t>(1000, gz.size() - uAt);
        const std::string piece = gz.substr(uAt, n);
        uAt += n;
        Wire(BIN_CMD_FT_DATA_BLOCK, reqs[0].u16Word,
             devsim::NmsFtDataBlock(0x803, 0, NmsBytes(piece.begin(), piece.end()), uAt == gz.size() ? 1 : 0));
    }
    EXPECT_EQ(BIN_FT_FINISHED, StateOf(0x803));
    EXPECT_TRUE(Of(FramesAt(kTcp), BIN_CMD_FT_END).empty()) << "no end report before the CRC";
    const std::vector<devsim::NmsFtFrame> end = Of(FramesToEnd(), BIN_CMD_FT_END);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(0, end[0].u8Code);
    EXPECT_EQ(IndependentCrc(gz), end[0].u16Crc);
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/ft_down") == text);
}

/* The work itself: piece by piece with no budget left, each Step moves on by one piece. */
TEST_F(FileTransfTest, WorkGoesPieceByPiece)
{
    const std::string file = Pattern(100000);
    zevtest::WriteBoardFile("/home/w", file);
    CFileTransfWork work;
    ASSERT_EQ(0u, work.Start(CFileTransfWork::kCrc, "/home/w", nullptr));
    int iSteps = 0;
    u16 u16Ret = CFileTransfWork::kMore;
    while (u16Ret == CFileTransfWork::kMore && iSteps++ < 1000) {
        u16Ret = work.Step(0);
    }
    EXPECT_EQ(0u, u16Ret);
    EXPECT_GT(iSteps, 2);
    EXPECT_EQ(IndependentCrc(file), work.Crc());
    EXPECT_FALSE(work.Busy());
    /* gzip piece by piece; gunzip reads it */
    ASSERT_EQ(0u, work.Start(CFileTransfWork::kGzip, "/home/w", "/home/w.gz"));
    for (iSteps = 0, u16Ret = CFileTransfWork::kMore; u16Ret == CFileTransfWork::kMore && iSteps < 1000; ++iSteps) {
        u16Ret = work.Step(0);
    }
    EXPECT_EQ(0u, u16Ret);
    EXPECT_GT(iSteps, 2);
    ASSERT_EQ(0, RunTool({"/usr/bin/gzip", "-d", "-f", zevtest::HostPath("/home/w.gz")}));
    EXPECT_TRUE(zevtest::ReadBoardFile("/home/w") == file);
    /* a file that is not gzip is refused before the output is touched; a missing one fails at once */
    zevtest::WriteBoardFile("/home/out", "kept");
    EXPECT_EQ(1u, work.Start(CFileTransfWork::kGunzip, "/home/w", "/home/out"));
    EXPECT_EQ("kept", zevtest::ReadBoardFile("/home/out"));
    EXPECT_EQ(BIN_FT_CRC_NOT_OPENED, work.Start(CFileTransfWork::kCrc, "/home/none", nullptr));
    EXPECT_FALSE(work.Busy());
}

}  // namespace
}  // namespace bintest
