/*
 * The software manager with the core in the test's process and a scripted
 * maintenance manager (module 5): the files of a download asked for in
 * their order and received in type-4 sessions, the package list, progress
 * and results with their repetitions, the activation and its polls, the
 * time-outs of requests, sessions and activation, aborts, and list names
 * that would leave "/tmp/".
 */
#include "bin_nms_file_support.h"

#include <algorithm>

namespace bintest {
namespace {

constexpr u16 kEid = kApp;   /* the sessions' app is the download's application id */

// The name has a single length byte in front and no end mark, so an entry takes 4 bytes plus the
// name.
std::string Entry(const std::string &name, u16 u16Type = 0x8004, u8 u8FileType = 180)
{
    return Le16(u16Type) + std::string(1, static_cast<char>(u8FileType)) + std::string(1, static_cast<char>(name.size())) +
           name;
}
std::string List(const std::vector<std::string> &names)
{
    // The leading word is the result, 0 for success, and the count is one byte. A list with
    // "app.bin" is 3 + 4 + 7 = 14 bytes long.
    std::string s = Le16(0) + std::string(1, static_cast<char>(names.size()));
    for (const std::string &n : names) {
        s += Entry(n);
    }
    return s;
}
// The command is 2 + 32 + 2 = 36 bytes with its numbers high byte first, unlike the messages of
// module 5.
std::string ActivateData(u16 u16Eid, u16 u16EquipId) { return Be16(u16Eid) + std::string(32, '\x5A') + Be16(u16EquipId); }

// Runs the software manager between a played NMS and a played module 5. Frames that pass while the
// test waits are kept in m_seen, and Seen() searches them afterwards. A test clears m_seen before
// the step it wants to judge, as older frames would be counted too.
class BinSoftwareTest : public NmsFileTest {
protected:
    CBinSoftwareManager *Mgr() { return CBinSoftwareManager::GetInstance(); }
    // The byte after the application id is required: a command that ends with the id gets no
    // answer.
    void Download(u16 u16Eid = kEid, u16 u16Word = 0x2001) { Nms(BIN_CMD_SW_DOWNLOAD, u16Word, Be16(u16Eid) + '\0'); }
    /* Ticks until the unit asks for a file; its name ("" when none came), the EID checked. */
    std::string NextRequest(int iLimit = 700)
    {
        // The limit of 700 ticks is longer than the 600 between two requests for the same file.
        // Tests also call this just to let time pass, with the frames recorded, when no request is
        // expected.
        for (int i = 0; i < iLimit; ++i) {
            for (const devsim::NmsFrameView &f : TickFrames(1)) {
                m_seen.push_back(f);
                if (f.u16Cmd == BIN_CMD_SW_FILE_REQ) {
                    EXPECT_GE(f.data.size(), 3u);
                    EXPECT_EQ(Be16(kEid), Str(f.data).substr(0, 2));
                    // The name starts at byte 3, after the 2-byte application id and its length
                    // byte.
                    return Str(f.data).substr(3, f.data.empty() ? 0 : f.data[2]);
                }
            }
        }
        return "";
    }
    /* One file sent in a type-4 session, a few ticks between blocks; the end code, -2 when refused at the start. */
    int Deliver(const std::string &name, const std::string &content, u16 u16Sid)
    {
        // A session the manager refuses can still start with 0; the refusal is then the code that
        // Send returns.
        InBandPeer nms = Peer(30);
        if (nms.Start(kEid, BIN_FILE_TYPE_SW, u16Sid, Vec(std::string(1, '\0') + name)) != 0) {
            return -2;
        }
        const int iCode = nms.Send(content);
        /* what the session's end brought */
        m_seen.insert(m_seen.end(), m_queue.begin(), m_queue.end());
        m_queue.clear();
        return iCode;
    }
    /* config.txt, update.sh and bsp_update.sh asked for and received; module 5's 0x714 waiting. */
    void ThroughTheScripts()
    {
        // The state is checked straight after the command, before a tick has passed: the manager
        // is already set to ask for the descriptor. Each file gets a session id of its own, from
        // 0x2001 on.
        Download();
        ASSERT_EQ(BIN_SW_REQ_CONFIG, Mgr()->State());
        u16 u16Sid = 0x2000;
        for (const char *pszName : {BIN_SW_CONFIG_NAME, BIN_SW_SCRIPT_NAME, BIN_SW_BSP_NAME}) {
            SCOPED_TRACE(pszName);
            ASSERT_EQ(pszName, NextRequest());
            ASSERT_EQ(0, Deliver(pszName, std::string("content of ") + pszName, ++u16Sid));
        }
    }
    Reply AnswerModule5(u16 u16Type, const std::string &payload)
    {
        // The answer carries the sequence number of the request, which ties it to the question the
        // manager is waiting on.
        const Reply req = TakeOne(kMaintain, u16Type);
        Send(kMaintain, u16Type, req.seq, payload);
        return req;
    }
    /* A whole download of the listed files, up to the first result report. */
    void DownloadAll(const std::vector<std::string> &names)
    {
        // Once the list is there, each file is asked for within 5 ticks of the one before, so a
        // longer wait here means that the order or the list was not accepted.
        ThroughTheScripts();
        AnswerModule5(IVRA_MSG_UPD_BIN_PATH, List(names));
        u16 u16Sid = 0x3000;
        for (const std::string &name : names) {
            SCOPED_TRACE(name);
            ASSERT_EQ(name, NextRequest(5));
            ASSERT_EQ(0, Deliver(name, Pattern(2500), ++u16Sid));
        }
        ASSERT_EQ(BIN_SW_DOWNLOADED, Mgr()->State());
    }
    /* The data parts of the unit's frames of a command among those seen since an index. */
    std::vector<std::string> Seen(u16 u16Cmd, size_t uFrom = 0)
    {
        std::vector<std::string> out;
        for (size_t i = uFrom; i < m_seen.size(); ++i) {
            if (m_seen[i].u16Cmd == u16Cmd) {
                out.push_back(Str(m_seen[i].data));
            }
        }
        return out;
    }
    /* Module 5's queue full: nothing more can be posted to it. */
    void FillModule5()
    {
        // Nobody reads the queue during this loop, so it ends at the first post that fails. That
        // message was not taken over and has to be freed here.
        for (;;) {
            MsgHead *pstMsg = IVRA_MsgAlloc(kUser, 0x7F7F, 0, 0);
            ASSERT_NE(nullptr, pstMsg);
            if (IVRA_MsgPost(kMaintain, pstMsg, 0) != 0) {
                IVRA_MsgFree(pstMsg);
                return;
            }
        }
    }
    // The operation is 1 for the download and 2 for the activation.
    std::string Result(u8 u8Op, u8 u8Result) { return Be16(kEid) + std::string{static_cast<char>(u8Op), static_cast<char>(u8Result)}; }
};

TEST_F(BinSoftwareTest, APackageOfThreeFilesIsDownloadedReportedAndActivated)
{
    // The answer repeats the word of the command, so an unusual one is used to show that it is not
    // a fixed value.
    Download(kEid, 0x2A2A);
    std::vector<devsim::NmsFrameView> got = Frames();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(BIN_CMD_SW_DOWNLOAD, got[0].u16Cmd);
    EXPECT_EQ(0x2A2A, got[0].u16Word);
    EXPECT_EQ(Hex(Be16(kEid) + "\x01"), Hex(Str(got[0].data)));
    EXPECT_EQ(std::vector<std::string>{"Software download start "}, OperTexts());
    /* the descriptor and the two scripts, then the list */
    u16 u16Sid = 0x2000;
    for (const char *pszName : {BIN_SW_CONFIG_NAME, BIN_SW_SCRIPT_NAME, BIN_SW_BSP_NAME}) {
        ASSERT_EQ(pszName, NextRequest());
        ASSERT_EQ(0, Deliver(pszName, std::string("script ") + pszName, ++u16Sid));
    }
    const Reply path = AnswerModule5(IVRA_MSG_UPD_BIN_PATH, List({"app.bin", "bsp.img", "label.txt"}));
    // The path is sent with its length in front, 0x0F for the 15 characters of "/tmp/config.txt",
    // and a zero byte behind it.
    EXPECT_EQ(Hex(std::string("\x0F/tmp/config.txt") + '\0'), Hex(path.payload));
    /* the listed files in their order; the progress of the last stays below (100 N + 99) / (N + 1) */
    const std::vector<std::string> names = {"app.bin", "bsp.img", "label.txt"};
    std::vector<size_t> starts;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(names[i], NextRequest(5));
        // The index is taken after the request and before the delivery, so the frames from here on
        // belong to this file.
        starts.push_back(m_seen.size());
        // Each file has a length of its own, 3000, 3001 and 3002 bytes, so content stored under a
        // neighbour's name would not match.
        ASSERT_EQ(0, Deliver(names[i], Pattern(3000 + i), static_cast<u16>(0x3001 + i)));
        EXPECT_EQ(Hex(Pattern(3000 + i)), Hex(zevtest::ReadBoardFile("/tmp/" + names[i])));
    }
    std::vector<int> last;
    for (size_t i = starts[2]; i < m_seen.size(); ++i) {
        if (m_seen[i].u16Cmd == BIN_CMD_SW_PROGRESS) {
            last.push_back(m_seen[i].data.at(3));
        }
    }
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(100, last.back()) << "the report before the result";
    last.pop_back();
    // With three files the last one's share runs from 300 / 4 = 75 to 399 / 4 = 99 in whole
    // numbers. The 100 is kept for the report that comes just before the result, which was taken
    // off above.
    for (int iPercent : last) {
        EXPECT_GE(iPercent, 75);
        EXPECT_LE(iPercent, (100 * 3 + 99) / 4);
    }
    EXPECT_EQ(std::vector<std::string>{Result(1, 0)}, Seen(BIN_CMD_SW_RESULT));
    // The length of 7 is given because the text has a zero byte inside and would otherwise end
    // after its first byte.
    EXPECT_EQ(Hex(std::string("\x02\x00\x04/tmp", 7)), Hex(TakeOne(kMaintain, IVRA_MSG_UPD_BIN_DOWNLOAD).payload));

    /* acknowledged: waiting for the activation, progress 0 of operation 2 */
    Nms(BIN_CMD_SW_RESULT, 0x2B01);
    EXPECT_EQ(BIN_SW_WAIT_ACTIVATE, Mgr()->State());
    // Nothing is acknowledged or asked for in the 60 ticks that follow, so the one progress report
    // in them comes from the timer.
    m_seen.clear();
    (void)NextRequest(60);
    EXPECT_EQ((std::vector<std::string>{Be16(kEid) + std::string("\x02\x00", 2)}), Seen(BIN_CMD_SW_PROGRESS));
    (void)OperTexts();
    Nms(BIN_CMD_SW_ACTIVATE, 0x2B02, ActivateData(kEid, 0xFFFF));
    got = Frames();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x2B02, got[0].u16Word);
    // The answer repeats the application id and the equipment id and ends with 0 for accepted.
    EXPECT_EQ(Hex(Be16(kEid) + "\xFF\xFF" + std::string(1, '\0')), Hex(Str(got[0].data)));
    EXPECT_EQ(std::vector<std::string>{"Software active start "}, OperTexts());
    const Reply start = AnswerModule5(IVRA_MSG_UPD_BIN_START, Le16(0) + Le16(7));
    // The equipment id 0xFFFF gives operation 0 with 0xFFFF in both id fields. A single equipment
    // gives operation 1 and its id in the second field.
    EXPECT_EQ(Hex(Le16(0) + std::string("\x00\x00", 2) + Le16(0xFFFF) + Le16(0xFFFF) + "\xFF"), Hex(start.payload));
    EXPECT_EQ(BIN_SW_ACTIVATING, Mgr()->State());
    // The task id comes from the second word of module 5's answer, and the polls and the stop
    // message carry it.
    EXPECT_EQ(7, Mgr()->TaskId());
    /* two polls per 5 s; the task's percent is the progress */
    m_seen.clear();
    (void)NextRequest(50);
    std::vector<Reply> polls;
    for (const Reply &r : At(kMaintain)) {
        if (r.type == IVRA_MSG_UPD_BIN_STATE) {
            polls.push_back(r);
        }
    }
    ASSERT_EQ(2u, polls.size());
    EXPECT_EQ(Hex(Le16(7) + "\x02"), Hex(polls[0].payload));
    // The last two bytes are the state of the task and its percent: state 1 is still running, and
    // 0x28 is 40. The first of the two open polls is answered.
    Send(kMaintain, IVRA_MSG_UPD_BIN_STATE, polls[0].seq, Le16(7) + std::string("\x02\x01\x28", 3));
    m_seen.clear();
    (void)NextRequest(50);
    EXPECT_EQ(Hex(Be16(kEid) + std::string("\x02\x28", 2)), Hex(Seen(BIN_CMD_SW_PROGRESS).at(0)));
    (void)OperTexts();
    const Reply poll = TakeOne(kMaintain, IVRA_MSG_UPD_BIN_STATE);
    m_seen.clear();
    // State 0 ends the task with success. The 100 percent goes out before the result, both at once
    // and without waiting for a tick.
    Send(kMaintain, IVRA_MSG_UPD_BIN_STATE, poll.seq, Le16(7) + std::string("\x02\x00\x64", 3));
    got = Frames();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(BIN_CMD_SW_PROGRESS, got[0].u16Cmd);
    EXPECT_EQ(Hex(Be16(kEid) + std::string("\x02\x64", 2)), Hex(Str(got[0].data)));
    EXPECT_EQ(BIN_CMD_SW_RESULT, got[1].u16Cmd);
    EXPECT_EQ(Hex(Result(2, 0)), Hex(Str(got[1].data)));
    EXPECT_EQ(BIN_SW_ACTIVATE_END, Mgr()->State());
    EXPECT_EQ(std::vector<std::string>{"Software upgrade "}, OperTexts());
    // The files are deleted when the activation ends, not when the NMS acknowledges it.
    for (const std::string &name : {std::string("config.txt"), names[0], names[1], names[2]}) {
        EXPECT_FALSE(zevtest::BoardFileExists("/tmp/" + name)) << name;
    }
    /* acknowledged: idle, module 5 told to stop */
    Nms(BIN_CMD_SW_RESULT, 0x2B03);
    EXPECT_EQ(BIN_SW_IDLE, Mgr()->State());
    // The stop message goes out on the acknowledgement, and the application id is cleared with it,
    // so the next download may be another application's.
    EXPECT_EQ(Hex(Le16(7) + "\x01"), Hex(TakeOne(kMaintain, IVRA_MSG_UPD_BIN_STOP).payload));
    EXPECT_EQ(0, Mgr()->Eid());
}

TEST_F(BinSoftwareTest, ARepeatedDownloadCommandIsAnsweredAndAnotherApplicationRefused)
{
    Download();
    ASSERT_EQ(BIN_SW_CONFIG_NAME, NextRequest());
    (void)Frames();
    (void)OperTexts();
    // A repeated command for the same application is answered and logged like the first, but the
    // run goes on where it was.
    Download(kEid, 0x2002);
    std::vector<devsim::NmsFrameView> got = Frames();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(Hex(Be16(kEid) + "\x01"), Hex(Str(got[0].data)));
    EXPECT_EQ(std::vector<std::string>{"Software download start "}, OperTexts());
    Download(0x0999, 0x2003);
    got = Frames();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x2003, got[0].u16Word);
    EXPECT_EQ(Hex(Be16(0x0999) + "\xFF"), Hex(Str(got[0].data)));
    EXPECT_TRUE(OperTexts().empty());
    // The refusal is kept as an error code, while the state and the application id of the running
    // download stay as they were.
    EXPECT_EQ(BIN_SW_ERR_OTHER_EID, Mgr()->ErrCode());
    EXPECT_EQ(BIN_SW_REQ_CONFIG, Mgr()->State());
    EXPECT_EQ(kEid, Mgr()->Eid());
    /* a command cut short is not answered */
    Nms(BIN_CMD_SW_DOWNLOAD, 0x2004, Be16(kEid));
    EXPECT_TRUE(Frames().empty());
}

TEST_F(BinSoftwareTest, FifteenUnansweredRequestsEndTheDownloadAtTheSixteenthCycle)
{
    Download();
    std::vector<int> at;
    // Single ticks are needed here to note the exact moment of each request. 9000 ticks are 15
    // minutes.
    for (int iTick = 1; iTick <= 9000; ++iTick) {
        for (const devsim::NmsFrameView &f : TickFrames(1)) {
            if (f.u16Cmd == BIN_CMD_SW_FILE_REQ) {
                // The literal is split after the length byte because "c" is a hex digit: "\x0Ac"
                // would be read as one character.
                EXPECT_EQ(Hex(Be16(kEid) + "\x0A" + "config.txt"), Hex(Str(f.data)));
                at.push_back(iTick);
            }
            EXPECT_NE(BIN_CMD_SW_RESULT, f.u16Cmd) << iTick;
        }
    }
    ASSERT_EQ(15u, at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        // The requests fall on ticks 1, 601 and so on up to 8401. The next would be due at tick
        // 9001, and there the download ends with a result in its place.
        EXPECT_EQ(1 + 600 * static_cast<int>(i), at[i]);
    }
    const std::vector<devsim::NmsFrameView> end = Of(TickFrames(1), BIN_CMD_SW_RESULT);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(Hex(Result(1, 255)), Hex(Str(end[0].data)));
    EXPECT_EQ(BIN_SW_FAILED, Mgr()->State());
    EXPECT_EQ(BIN_SW_ERR_SILENT, Mgr()->ErrCode());
}

TEST_F(BinSoftwareTest, ASessionSilentForFifteenMinutesEndsTheDownload)
{
    Download();
    ASSERT_EQ(BIN_SW_CONFIG_NAME, NextRequest());
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kEid, BIN_FILE_TYPE_SW, 0x2101, Vec(std::string(1, '\0') + "config.txt")));
    ASSERT_EQ(BIN_SW_GET_CONFIG, Mgr()->State());
    /* the NMS suspends the session and says nothing more */
    Nms(BIN_CMD_FT_SUSPEND, 0x2102, Str(devsim::NmsFtControl(kEid, BIN_FILE_TYPE_SW)));
    EXPECT_EQ((std::vector<std::string>{"Software download start ", "Software download suspend "}), OperTexts());
    // The suspend command is the last sign of life, so all 9000 ticks stay quiet and the following
    // one brings the result.
    EXPECT_TRUE(Of(TickFrames(9000), BIN_CMD_SW_RESULT).empty());
    const std::vector<devsim::NmsFrameView> end = Of(TickFrames(1), BIN_CMD_SW_RESULT);
    ASSERT_EQ(1u, end.size());
    EXPECT_EQ(Hex(Result(1, 255)), Hex(Str(end[0].data)));
    EXPECT_EQ(BIN_SW_ERR_SILENT, Mgr()->ErrCode());
    EXPECT_NE(std::string::npos, RunLog().find(">10"));
}

TEST_F(BinSoftwareTest, AnUnacknowledgedResultIsRepeatedSixtyTimesAndTheFilesDeleted)
{
    DownloadAll({"app.bin"});
    EXPECT_TRUE(zevtest::BoardFileExists("/tmp/app.bin"));
    (void)At(kMaintain);
    // The result is repeated every 51 ticks. One tick short of 60 * 51 = 3060 there are 59
    // repetitions, and the run still waits for its acknowledgement.
    std::vector<devsim::NmsFrameView> got = Of(TickFrames(60 * 51 - 1), BIN_CMD_SW_RESULT);
    EXPECT_EQ(59u, got.size());
    EXPECT_EQ(BIN_SW_DOWNLOADED, Mgr()->State());
    got = Of(TickFrames(1), BIN_CMD_SW_RESULT);
    ASSERT_EQ(1u, got.size()) << "the 60th repetition";
    EXPECT_EQ(Hex(Result(1, 0)), Hex(Str(got[0].data)));
    // The last repetition ends the run at once, without another 51 ticks of waiting.
    EXPECT_EQ(BIN_SW_IDLE, Mgr()->State());
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/app.bin"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/config.txt"));
    // No task was started, so module 5 has nothing to stop.
    EXPECT_TRUE(At(kMaintain).empty()) << "no stop message";
    EXPECT_TRUE(Of(TickFrames(200), BIN_CMD_SW_RESULT).empty());
}

TEST_F(BinSoftwareTest, AnAbortReturnsToIdleAtOnceWithoutAResult)
{
    Download();
    ASSERT_EQ(BIN_SW_CONFIG_NAME, NextRequest());
    ASSERT_EQ(0, Deliver(BIN_SW_CONFIG_NAME, "descriptor", 0x2201));
    ASSERT_EQ(BIN_SW_SCRIPT_NAME, NextRequest(5));
    ASSERT_TRUE(zevtest::BoardFileExists("/tmp/config.txt"));
    (void)OperTexts();
    // The requests made before the abort must not count in the checks below. The 1300 ticks after
    // it cover more than two request intervals of 600.
    m_seen.clear();
    Nms(BIN_CMD_FT_ABORT, 0x2202, Str(devsim::NmsFtControl(kEid, BIN_FILE_TYPE_SW)));
    EXPECT_EQ(BIN_SW_IDLE, Mgr()->State());
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/config.txt"));
    EXPECT_EQ(std::vector<std::string>{"Software download abort "}, OperTexts());
    (void)NextRequest(1300);
    EXPECT_TRUE(Seen(BIN_CMD_SW_RESULT).empty());
    EXPECT_TRUE(Seen(BIN_CMD_SW_FILE_REQ).empty());
    EXPECT_TRUE(Seen(BIN_CMD_SW_PROGRESS).empty());
}

/* Lists module 5 answers that end the download: only plain names of 1 to 32 characters pass. */
TEST_F(BinSoftwareTest, AListThatCannotBeUsedFailsTheDownload)
{
    const std::string k32(32, 'n');
    // The list with "app.bin" is cut at byte 9, two letters into its name. In the row with a count
    // past the entries, the one entry present is complete and the second is missing.
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: none within 10 s */
        u8 u8Err;
    } kCases[] = {
        {"a name up out of /tmp", List({"app.bin", "../etc/passwd"}), BIN_SW_ERR_LIST},
        {"a name of 33 characters", List({k32 + "x"}), BIN_SW_ERR_LIST},
        {"a name into a folder", List({"sub/app.bin"}), BIN_SW_ERR_LIST},
        {"a hidden name", List({".profile"}), BIN_SW_ERR_LIST},
        {"an empty name", List({""}), BIN_SW_ERR_LIST},
        {"a blank in the name", List({"app bin"}), BIN_SW_ERR_LIST},
        {"an entry cut short", List({"app.bin"}).substr(0, 9), BIN_SW_ERR_LIST},
        {"a count past the entries", Le16(0) + "\x02" + Entry("app.bin"), BIN_SW_ERR_LIST},
        {"no result word", std::string(1, '\0'), BIN_SW_ERR_LIST},
        {"the descriptor refused", Le16(1) + std::string(1, '\0'), BIN_SW_ERR_LIST},
        {"no file listed", List({}), BIN_SW_ERR_EMPTY_LIST},
        {"no answer", "", BIN_SW_ERR_NO_LIST},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ThroughTheScripts();
        // The requests for the three scripts were recorded on the way here and would spoil the
        // check that no listed file is asked for.
        m_seen.clear();
        const Reply req = TakeOne(kMaintain, IVRA_MSG_UPD_BIN_PATH);
        if (!c.answer.empty()) {
            Send(kMaintain, IVRA_MSG_UPD_BIN_PATH, req.seq, c.answer);
        } else {
            // The waiting time may run out completely before the run fails, so at this point the
            // state is still that of the last script.
            EXPECT_TRUE(NextRequest(BIN_SW_MODULE5_TICKS).empty());
            EXPECT_EQ(BIN_SW_GET_BSP_SCRIPT, Mgr()->State());
        }
        (void)NextRequest(110);
        EXPECT_EQ(BIN_SW_FAILED, Mgr()->State());
        EXPECT_EQ(c.u8Err, Mgr()->ErrCode());
        EXPECT_TRUE(Seen(BIN_CMD_SW_FILE_REQ).empty());
        const std::vector<std::string> results = Seen(BIN_CMD_SW_RESULT);
        // The 110 ticks can hold repetitions as well, so the first result is compared and their
        // number is left open.
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(Hex(Result(1, 255)), Hex(results[0]));
        EXPECT_FALSE(zevtest::BoardFileExists("/tmp/config.txt"));
        // The acknowledgement brings the run back to idle; until then the download command of the
        // next case would meet the old run.
        Nms(BIN_CMD_SW_RESULT, 0x2301);
        ASSERT_EQ(BIN_SW_IDLE, Mgr()->State());
        DrainAll();
        (void)At(kMaintain);
    }
    /* 32 characters are a name */
    ThroughTheScripts();
    AnswerModule5(IVRA_MSG_UPD_BIN_PATH, List({k32}));
    EXPECT_EQ(k32, NextRequest(5));
}

/* A list request module 5 cannot even receive counts as its time-out. */
TEST_F(BinSoftwareTest, AListRequestThatCannotBePostedFailsAtOnce)
{
    Download();
    u16 u16Sid = 0x2400;
    for (const char *pszName : {BIN_SW_CONFIG_NAME, BIN_SW_SCRIPT_NAME}) {
        ASSERT_EQ(pszName, NextRequest());
        ASSERT_EQ(0, Deliver(pszName, "s", ++u16Sid));
    }
    ASSERT_EQ(BIN_SW_BSP_NAME, NextRequest());
    // The queue has to be full before the last script is delivered, because the end of that
    // session is what makes the manager ask for the list.
    FillModule5();
    m_seen.clear();
    ASSERT_EQ(0, Deliver(BIN_SW_BSP_NAME, "s", ++u16Sid));
    EXPECT_EQ(BIN_SW_FAILED, Mgr()->State());
    EXPECT_EQ(BIN_SW_ERR_NO_LIST, Mgr()->ErrCode());
    // The result was sent within the delivery itself and is found because Deliver moves the queued
    // frames to m_seen.
    EXPECT_EQ(std::vector<std::string>{Result(1, 255)}, Seen(BIN_CMD_SW_RESULT));
}

TEST_F(BinSoftwareTest, SessionsOfOtherFilesOrASecondSessionAreRefused)
{
    Download();
    ASSERT_EQ(BIN_SW_CONFIG_NAME, NextRequest());
    /* a name without the expected file's */
    InBandPeer other = Peer();
    ASSERT_EQ(0, other.Start(kEid, BIN_FILE_TYPE_SW, 0x2501, Vec(std::string(1, '\0') + "update.sh")));
    EXPECT_EQ(BIN_FT_END_NOT_READY, other.Send("x"));
    EXPECT_EQ(BIN_SW_REQ_CONFIG, Mgr()->State()) << "the run is untouched";
    EXPECT_NE(std::string::npos, RunLog().find("N_F"));
    /* the right one, with a path before the name; then a second one while it is open */
    InBandPeer first = Peer();
    ASSERT_EQ(0, first.Start(kEid, BIN_FILE_TYPE_SW, 0x2502, Vec(std::string(1, '\0') + "pkg/config.txt")));
    // The name is matched without its folder, and the content is still stored as
    // "/tmp/config.txt".
    EXPECT_EQ(BIN_SW_GET_CONFIG, Mgr()->State());
    InBandPeer second = Peer();
    ASSERT_EQ(0, second.Start(kEid, BIN_FILE_TYPE_SW, 0x2503, Vec(std::string(1, '\0') + "config.txt")));
    EXPECT_EQ(BIN_FT_END_NOT_READY, second.Send("y"));
    EXPECT_EQ(BIN_SW_GET_CONFIG, Mgr()->State());
    /* the first session's block requests, which the second's peer passed by */
    m_queue.insert(m_queue.begin(), second.others.begin(), second.others.end());
    EXPECT_EQ(0, first.Send("descriptor"));
    EXPECT_EQ("descriptor", zevtest::ReadBoardFile("/tmp/config.txt"));
    EXPECT_EQ(BIN_SW_SCRIPT_NAME, NextRequest(5));
}

TEST_F(BinSoftwareTest, ASessionOfAnotherApplicationIsRefusedAndItsEndFailsTheRun)
{
    Download();
    ASSERT_EQ(BIN_SW_CONFIG_NAME, NextRequest());
    InBandPeer nms = Peer();
    // The file name is the expected one, so the application id is the sole reason for the refusal.
    // 0x0777 is the 1911 of the log line.
    ASSERT_EQ(0, nms.Start(0x0777, BIN_FILE_TYPE_SW, 0x2601, Vec(std::string(1, '\0') + "config.txt")));
    EXPECT_EQ(BIN_FT_END_NOT_READY, nms.Send("x"));
    EXPECT_NE(std::string::npos, RunLog().find("EId1911"));
    // Unlike a session with a wrong file name, which leaves the run as it was, this one ends it.
    EXPECT_EQ(BIN_SW_FAILED, Mgr()->State());
    EXPECT_EQ(BIN_SW_ERR_SESSION, Mgr()->ErrCode());
}

TEST_F(BinSoftwareTest, ActivationAnswersAndRefusals)
{
    DownloadAll({"app.bin"});
    DrainAll();
    (void)At(kMaintain);
    /* before the download's result is acknowledged: no answer */
    Nms(BIN_CMD_SW_ACTIVATE, 0x2701, ActivateData(kEid, 5));
    EXPECT_TRUE(Frames().empty());
    Nms(BIN_CMD_SW_RESULT, 0x2702);
    ASSERT_EQ(BIN_SW_WAIT_ACTIVATE, Mgr()->State());
    /* another application's: 255, nothing asked of module 5 */
    Nms(BIN_CMD_SW_ACTIVATE, 0x2703, ActivateData(0x0999, 5));
    // The answer repeats the ids of the command, not those of the run.
    std::vector<devsim::NmsFrameView> got = Frames();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(Hex(Be16(0x0999) + Be16(5) + "\xFF"), Hex(Str(got[0].data)));
    EXPECT_TRUE(At(kMaintain).empty());
    /* cut short: no answer */
    Nms(BIN_CMD_SW_ACTIVATE, 0x2704, ActivateData(kEid, 5).substr(0, 35));
    EXPECT_TRUE(Frames().empty());
    /* equipment 5: operation 1 for that one equipment */
    Nms(BIN_CMD_SW_ACTIVATE, 0x2705, ActivateData(kEid, 5));
    EXPECT_EQ(Hex(Be16(kEid) + Be16(5) + std::string(1, '\0')), Hex(Str(Frames().at(0).data)));
    const Reply start = AnswerModule5(IVRA_MSG_UPD_BIN_START, Le16(0) + Le16(9));
    EXPECT_EQ(Hex(Le16(0) + std::string("\x01\x00", 2) + Le16(0xFFFF) + Le16(5) + "\xFF"), Hex(start.payload));
    /* repeated while the task runs: answered 0, nothing new asked */
    Nms(BIN_CMD_SW_ACTIVATE, 0x2706, ActivateData(kEid, 5));
    EXPECT_EQ(Hex(Be16(kEid) + Be16(5) + std::string(1, '\0')), Hex(Str(Frames().at(0).data)));
    // The repeated command must not start a second task beside number 9.
    EXPECT_TRUE(At(kMaintain).empty());
    EXPECT_EQ(BIN_SW_ACTIVATING, Mgr()->State());
    /* the task fails: result 1 */
    (void)NextRequest(50);
    const Reply poll = TakeOne(kMaintain, IVRA_MSG_UPD_BIN_STATE);
    m_seen.clear();
    // State 2 ends the task as failed, and its percent is not reported.
    Send(kMaintain, IVRA_MSG_UPD_BIN_STATE, poll.seq, Le16(9) + std::string("\x02\x02\x00", 3));
    got = Frames();
    ASSERT_EQ(1u, got.size()) << "no progress before a failed result";
    EXPECT_EQ(Hex(Result(2, 1)), Hex(Str(got[0].data)));
    EXPECT_EQ(BIN_SW_ACTIVATE_END, Mgr()->State());
    EXPECT_EQ(BIN_SW_ERR_TASK_END, Mgr()->ErrCode());
}

TEST_F(BinSoftwareTest, ATaskModule5DoesNotStartFailsTheActivation)
{
    struct Case {
        const char *pszName;
        std::string answer;   /* empty: none */
        bool bPosted;
    } kCases[] = {
        {"refused", Le16(1) + Le16(0), true},
        {"cut short", Le16(0), true},
        {"no answer", "", true},
        {"not even posted", "", false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        DownloadAll({"app.bin"});
        Nms(BIN_CMD_SW_RESULT, 0x2801);
        (void)At(kMaintain);
        if (!c.bPosted) {
            // Filled after the download, which still needs module 5 for the list, and before the
            // command that posts the start request.
            FillModule5();
        }
        m_seen.clear();
        Nms(BIN_CMD_SW_ACTIVATE, 0x2802, ActivateData(kEid, 0xFFFF));
        // The command can bring its answer and a result before a tick has passed. NextRequest
        // records just what comes with ticks, so these frames are taken over here.
        m_seen = Frames();
        if (!c.bPosted) {
            EXPECT_EQ(std::vector<std::string>{Result(2, 1)}, Seen(BIN_CMD_SW_RESULT)) << "at once";
        } else {
            const Reply req = TakeOne(kMaintain, IVRA_MSG_UPD_BIN_START);
            if (!c.answer.empty()) {
                Send(kMaintain, IVRA_MSG_UPD_BIN_START, req.seq, c.answer);
            }
        }
        (void)NextRequest(BIN_SW_MODULE5_TICKS + 2);
        EXPECT_EQ(BIN_SW_FAILED, Mgr()->State());
        EXPECT_EQ(BIN_SW_ERR_NO_TASK, Mgr()->ErrCode());
        EXPECT_EQ(Hex(Result(2, 1)), Hex(Seen(BIN_CMD_SW_RESULT).at(0)));
        Nms(BIN_CMD_SW_RESULT, 0x2803);
        ASSERT_EQ(BIN_SW_IDLE, Mgr()->State());
        (void)At(kMaintain);
    }
}

TEST_F(BinSoftwareTest, NoActivationWithinFifteenMinutesFailsIt)
{
    DownloadAll({"app.bin"});
    Nms(BIN_CMD_SW_RESULT, 0x2901);
    m_seen.clear();
    // The wait for the command is 9000 ticks. The two checks leave 50 ticks on either side of it,
    // and the second ends before a repetition of the result is due.
    EXPECT_TRUE(Of(TickFrames(8950), BIN_CMD_SW_RESULT).empty());
    const std::vector<devsim::NmsFrameView> got = Of(TickFrames(100), BIN_CMD_SW_RESULT);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(Hex(Result(2, 1)), Hex(Str(got[0].data)));
    EXPECT_NE(std::string::npos, RunLog().find("ATO"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/app.bin"));
}

/* An abort during the activation: a poll answered afterwards brings back nothing. */
TEST_F(BinSoftwareTest, AnAnswerAfterAnAbortDoesNotReviveTheRun)
{
    DownloadAll({"app.bin"});
    Nms(BIN_CMD_SW_RESULT, 0x2A01);
    Nms(BIN_CMD_SW_ACTIVATE, 0x2A02, ActivateData(kEid, 0xFFFF));
    AnswerModule5(IVRA_MSG_UPD_BIN_START, Le16(0) + Le16(3));
    (void)NextRequest(50);
    const Reply poll = TakeOne(kMaintain, IVRA_MSG_UPD_BIN_STATE);
    // The abort comes between a poll and its answer, so the answer below finds the run already
    // gone.
    Nms(BIN_CMD_FT_ABORT, 0x2A03, Str(devsim::NmsFtControl(kEid, BIN_FILE_TYPE_SW)));
    ASSERT_EQ(BIN_SW_IDLE, Mgr()->State());
    DrainAll();
    // State 0 with 100 percent would end a live run with a result, which makes it the answer most
    // likely to show a run brought back.
    Send(kMaintain, IVRA_MSG_UPD_BIN_STATE, poll.seq, Le16(3) + std::string("\x02\x00\x64", 3));
    EXPECT_EQ(BIN_SW_IDLE, Mgr()->State());
    m_seen.clear();
    (void)NextRequest(200);
    EXPECT_TRUE(Seen(BIN_CMD_SW_RESULT).empty());
}

}  // namespace
}  // namespace bintest
