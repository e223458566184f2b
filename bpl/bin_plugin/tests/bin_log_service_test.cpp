/*
 * The log service with the core in the test's process: 0x0701 asks the
 * fault manager (a stand-in module 6) for its one-click export, the package
 * it names under "/tmp/log/" is offered as "ivra" and fetched in a type-51
 * session by the scripted NMS; refused fetches, failed exports, names that
 * would leave the package folder, and the daily export at 02:30 local time.
 */
#include "bin_nms_file_support.h"

#include "ivra_public.h"

namespace bintest {
namespace {

const char kPackage[] = "ivra_fault_20250520023000.tar.gz";
// The offer is 28 bytes: type 51, 14 zero bytes, the flag 1, seven 0xFF, the name length 4 and
// "ivra". The zero bytes need the count constructor, as a plain literal would end at its first
// zero.
const std::string kOffer = std::string(1, 51) + std::string(14, '\0') + std::string(1, 1) + std::string(7, '\xFF') +
                           std::string(1, 4) + "ivra";
// The same 15 leading bytes as kOffer, then 0 in place of the 1, and nothing after it: 16 bytes.
const std::string kNoLog = std::string(1, 51) + std::string(14, '\0') + std::string(1, 0);
/* The parameters of a fetch: file type (BE), name length, name. */
NmsBytes FetchParams(u16 u16Type = 51, const std::string &name = "ivra", u8 u8Len = 4)
{
    // The length byte is independent of the name's real size, so a test can make the two disagree.
    // The defaults give 00 33 04 "ivra"; ("iv", 4) claims four bytes and carries two.
    return Vec(Be16(u16Type) + std::string(1, static_cast<char>(u8Len)) + name);
}

class BinLogTest : public NmsFileTest {
protected:
    CBinLogService *Svc() { return CBinLogService::GetInstance(); }
    /* The fault manager's answer to the one 0x0A01 waiting at module 6. */
    void AnswerExport(u16 u16Result, const std::string &name)
    {
        // The request is taken first because the answer has to carry its sequence number.
        const Reply req = TakeOne(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT);
        EXPECT_EQ("", req.payload) << "0x0A01 carries nothing";
        Send(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT, req.seq, Le16(u16Result) + name);
    }
    /* A package the fault manager made, offered after 0x0701 with the word. */
    void Offer(const std::string &content, u16 u16Word = 0x0701, const char *pszName = kPackage)
    {
        // The file is written before the request, so call this only while no package is offered: a
        // request in BIN_LOG_READY deletes the kept package, which under the same name would be
        // the file just written.
        zevtest::WriteBoardFile(std::string("/tmp/log/") + pszName, content);
        Nms(BIN_CMD_LOG_REQUEST, u16Word);
        AnswerExport(0, pszName);
        u16 u16Seen = 0;
        EXPECT_EQ(Hex(kOffer), Hex(OneOffer(BIN_CMD_LOG_REQUEST, &u16Seen)));
        EXPECT_EQ(u16Word, u16Seen);
        // An ASSERT in a helper returns from the helper only; the calling test still runs on after
        // a failed offer.
        ASSERT_EQ(BIN_LOG_READY, Svc()->State());
    }
    // Expects exactly one frame of the command and returns its data, and its word if asked for.
    std::string OneOffer(u16 u16Cmd, u16 *pu16Word = nullptr)
    {
        const std::vector<devsim::NmsFrameView> got = Of(Frames(), u16Cmd);
        EXPECT_EQ(1u, got.size()) << std::hex << u16Cmd;
        if (got.empty()) {
            return "<none>";
        }
        if (pu16Word != nullptr) {
            *pu16Word = got[0].u16Word;
        }
        return Str(got[0].data);
    }
};

TEST_F(BinLogTest, TheExportedPackageIsOfferedFetchedWholeAndStaysOffered)
{
    const std::string content = Pattern(2500);
    // An arbitrary word instead of the default 0x0701 shows that the answer repeats the request's
    // word.
    Offer(content, 0x1357);
    // The second round runs without a new request or export, so it passes only if the first fetch
    // left the package offered.
    for (u16 u16Sid : {0x0A0A, 0x0A0B}) {
        SCOPED_TRACE(u16Sid);
        InBandPeer nms = Peer();
        ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, u16Sid, FetchParams()));
        EXPECT_EQ(BIN_LOG_UPLOADING, Svc()->State());
        /* a request during the fetch: no answer, no export */
        Nms(BIN_CMD_LOG_REQUEST, 0x0F0F);
        EXPECT_TRUE(Of(Frames(), BIN_CMD_LOG_REQUEST).empty());
        EXPECT_TRUE(At(kFault).empty());
        std::string got;
        ASSERT_EQ(0, nms.Fetch(&got));
        EXPECT_EQ(Hex(content), Hex(got));
        EXPECT_EQ(IndependentCrc(content), nms.crc);
        EXPECT_EQ(BIN_LOG_READY, Svc()->State()) << "the package stays offered";
        // Comparing the whole list also proves that the fetch logged one entry only; the trailing
        // space belongs to the text.
        EXPECT_EQ(std::vector<std::string>{"Upload run log file "}, OperTexts());
    }
    EXPECT_TRUE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage));
}

TEST_F(BinLogTest, ASecondRequestDuringTheExportIsNotAnswered)
{
    Nms(BIN_CMD_LOG_REQUEST, 0x0001);
    // The second word must not replace the first: the one answer at the end still has to carry
    // 0x0001.
    Nms(BIN_CMD_LOG_REQUEST, 0x0002);
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(BIN_LOG_EXPORTING, Svc()->State());
    zevtest::WriteBoardFile(std::string("/tmp/log/") + kPackage, "x");
    AnswerExport(0, kPackage);   /* exactly one export was asked for */
    u16 u16Word = 0;
    EXPECT_EQ(Hex(kOffer), Hex(OneOffer(BIN_CMD_LOG_REQUEST, &u16Word)));
    EXPECT_EQ(0x0001, u16Word) << "the first request's answer";
}

TEST_F(BinLogTest, ARequestWhileReadyDeletesTheOldPackageFirst)
{
    Offer("old");
    Nms(BIN_CMD_LOG_REQUEST, 0x0702);
    // Checked before the export is answered, so the deletion belongs to the request and not to the
    // arrival of the new package.
    EXPECT_FALSE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage)) << "gone before the new export";
    EXPECT_EQ(BIN_LOG_EXPORTING, Svc()->State());
    // A new name and new content tell the new package from the old one, both in PackageName() and
    // in the fetched bytes.
    const char kNew[] = "ivra_fault_20250520023500.tar.gz";
    zevtest::WriteBoardFile(std::string("/tmp/log/") + kNew, "new");
    AnswerExport(0, kNew);
    EXPECT_EQ(Hex(kOffer), Hex(OneOffer(BIN_CMD_LOG_REQUEST)));
    EXPECT_STREQ(kNew, Svc()->PackageName());
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, 0x0C01, FetchParams()));
    std::string got;
    ASSERT_EQ(0, nms.Fetch(&got));
    EXPECT_EQ("new", got);
}

/* Answers of the fault manager that offer nothing: the no-log answer, nothing kept, state 0. */
TEST_F(BinLogTest, FailedOrUnfitExportsGetTheNoLogAnswer)
{
    /* a file beside the package folder that a name must never reach */
    ASSERT_EQ(0, BRD_MkdirAll("/tmp/log/sub", 0755));
    // "../victim.tar.gz" and "/tmp/victim.tar.gz" both lead to this file if the name is used
    // unchecked, and it ends in .tar.gz so that the suffix alone does not rule it out.
    zevtest::WriteBoardFile("/tmp/victim.tar.gz", "keep");
    zevtest::WriteBoardFile("/tmp/log/sub/x.tar.gz", "keep");
    // A result other than 0 fails the export even with a usable name, and with result 0 the name
    // decides. The longest name has 85 + 7 = 92 characters, 101 with "/tmp/log/" in front.
    struct Case {
        const char *pszName;
        u16 u16Result;
        std::string name;
    } kCases[] = {
        {"export failed", 1, ""},
        {"failed with a name", 0x2B06, kPackage},
        {"no name", 0, ""},
        {"a name up out of the folder", 0, "../victim.tar.gz"},
        {"a name into a folder", 0, "sub/x.tar.gz"},
        {"an absolute path", 0, "/tmp/victim.tar.gz"},
        {"not a package", 0, "run_log.log"},
        {"a hidden name", 0, ".tar.gz"},
        {"a control character", 0, "a\nb.tar.gz"},
        {"too long for the folder", 0, std::string(85, 'a') + ".tar.gz"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The log keeps growing and each case expects the same line, so the search starts at the
        // present end; otherwise the first case's line would satisfy all later ones.
        const size_t uFrom = RunLog().size();
        Nms(BIN_CMD_LOG_REQUEST, 0x0777);
        AnswerExport(c.u16Result, c.name);
        u16 u16Word = 0;
        EXPECT_EQ(Hex(kNoLog), Hex(OneOffer(BIN_CMD_LOG_REQUEST, &u16Word)));
        EXPECT_EQ(0x0777, u16Word);
        EXPECT_EQ(BIN_LOG_IDLE, Svc()->State());
        EXPECT_EQ(nullptr, Svc()->PackageName());
        EXPECT_NE(std::string::npos, RunLog().find("msg:a01,err:5018", uFrom));
    }
    /* a good export and the next request, which deletes the kept package only */
    Offer("good");
    // This request reaches the deletion path with a valid package kept, after all the unfit names,
    // so a name wrongly remembered from them would show as a missing "keep" file.
    Nms(BIN_CMD_LOG_REQUEST, 0x0778);
    EXPECT_EQ("keep", zevtest::ReadBoardFile("/tmp/victim.tar.gz"));
    EXPECT_EQ("keep", zevtest::ReadBoardFile("/tmp/log/sub/x.tar.gz"));
}

TEST_F(BinLogTest, AnExportUnansweredFor30MinutesGetsTheNoLogAnswer)
{
    Nms(BIN_CMD_LOG_REQUEST, 0x0031);
    (void)TakeOne(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT);
    // The limit itself is still inside the wait: 18000 ticks for 30 minutes are 100 ms each, and
    // only the next tick gives up.
    EXPECT_TRUE(Of(TickFrames(BIN_LOG_EXPORT_TICKS), BIN_CMD_LOG_REQUEST).empty());
    EXPECT_EQ(BIN_LOG_EXPORTING, Svc()->State());
    const std::vector<devsim::NmsFrameView> got = Of(TickFrames(1), BIN_CMD_LOG_REQUEST);
    ASSERT_EQ(1u, got.size()) << "on the 18001st tick";
    EXPECT_EQ(Hex(kNoLog), Hex(Str(got[0].data)));
    EXPECT_EQ(BIN_LOG_IDLE, Svc()->State());
}

/* Fetches the service refuses: the session starts and ends with code 3, the operation log marks it failed. */
TEST_F(BinLogTest, RefusedFetchesEndTheSessionWithCodeThree)
{
    // All cases end with the same code and the same operation text, so pszLog, the run log's line,
    // is what tells the reasons apart. The type in it is hexadecimal: 50 appears as 0x32, and
    // empty parameters read as type 0.
    struct Case {
        const char *pszName;
        bool bOffered;
        NmsBytes params;
        const char *pszLog;
    } kCases[] = {
        {"nothing offered yet", false, FetchParams(), "err@1"},
        {"file type 50", true, FetchParams(50), "ErT:0x32,sid:0x"},
        {"the run log, a known name of another kind", true, FetchParams(51, "runl"), "err@138d"},
        {"an unknown name", true, FetchParams(51, "abcd"), "err@1389"},
        {"a name of five", true, FetchParams(51, "ivra", 5), "err@1388"},
        {"no name bytes", true, FetchParams(51, "iv"), "err@1389"},
        {"nothing at all", true, NmsBytes{}, "ErT:0x0,sid:0x"},
    };
    u16 u16Sid = 0x0D00;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The case with nothing offered has to come first, since the offer made for the second
        // case survives each refusal and serves all the rest.
        if (c.bOffered && Svc()->State() != BIN_LOG_READY) {
            Offer("pkg");
            (void)OperTexts();
        }
        const size_t uFrom = RunLog().size();
        InBandPeer nms = Peer();
        // The start succeeds even for parameters that are refused; the refusal shows only as the
        // end code of the fetch.
        ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, ++u16Sid, c.params));
        std::string got;
        EXPECT_EQ(BIN_FT_END_NOT_READY, nms.Fetch(&got));
        EXPECT_EQ("", got);
        EXPECT_NE(std::string::npos, RunLog().find(c.pszLog, uFrom)) << RunLog().substr(uFrom);
        EXPECT_EQ(std::vector<std::string>{"Upload run log file fail"}, OperTexts());
        EXPECT_EQ(c.bOffered ? BIN_LOG_READY : BIN_LOG_IDLE, Svc()->State());
        Ticks(1);   /* the ended session leaves its slot */
    }
}

TEST_F(BinLogTest, APackageGoneBeforeTheFetchIsRefused)
{
    Offer("pkg");
    // The file goes without the service being told, so it still counts the package as offered and
    // the fetch itself has to notice the loss.
    ASSERT_EQ(0, BRD_Unlink((std::string("/tmp/log/") + kPackage).c_str()));
    const size_t uFrom = RunLog().size();
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, 0x0E01, FetchParams()));
    std::string got;
    EXPECT_EQ(BIN_FT_END_NOT_READY, nms.Fetch(&got));
    EXPECT_NE(std::string::npos, RunLog().find("err@1392", uFrom));
}

TEST_F(BinLogTest, AFetchEndingWithAnErrorLeavesThePackageOffered)
{
    Offer(Pattern(3000));
    (void)OperTexts();
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, 0x0F01, FetchParams()));
    /* the NMS aborts the session half way */
    Nms(BIN_CMD_FT_DATA_REQ, 0x6001, Str(devsim::NmsFtDataRequest(0x0F01, 1000, 0, 0)));
    Nms(BIN_CMD_FT_ABORT, 0x6002, Str(devsim::NmsFtControl(kApp, BIN_FILE_TYPE_LOG)));
    EXPECT_EQ(BIN_LOG_READY, Svc()->State());
    EXPECT_EQ(std::vector<std::string>{"Upload run log file fail"}, OperTexts());
    std::string got;
    // A new session with its own id has to deliver all 3000 bytes from the beginning, not the
    // remainder of the aborted one.
    InBandPeer again = Peer();
    ASSERT_EQ(0, again.Start(kApp, BIN_FILE_TYPE_LOG, 0x0F02, FetchParams()));
    ASSERT_EQ(0, again.Fetch(&got));
    EXPECT_EQ(3000u, got.size());
}

/* The daily export at 02:30 local time (9000 s of the start record), once per matching minute. */
TEST_F(BinLogTest, TheDailyExportRunsOnceAt0230AndSendsNothingWhenItFails)
{
    /* local time is UTC + 8 h on this board */
    ASSERT_EQ(0u, QTA_TzOffsetSet(-8 * 3600));
    IVRA_SetLocalTimeMode(0);
    // Takes local seconds, sets the board's UTC clock 28800 s lower and runs one tick. The clock
    // stands still between calls, so each call is one look at one chosen moment: 02:30 local is
    // 1747708200, set as 1747679400.
    auto at = [&](u32 u32Local) {
        IVRA_SetFixedTimeSeconds(u32Local - 8 * 3600);
        return TickFrames(1);
    };
    const u32 u32Day = 1747699200u;   /* 2025-05-20 00:00 */
    const size_t uFrom = RunLog().size();
    // 7200 + 1740 + 59 = 8999, the last second before the export is due.
    EXPECT_TRUE(at(u32Day + 2 * 3600 + 29 * 60 + 59).empty());
    EXPECT_TRUE(At(kFault).empty()) << "02:29:59";
    EXPECT_TRUE(at(u32Day + 9000).empty());
    const Reply req = TakeOne(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT);
    EXPECT_NE(std::string::npos, RunLog().find("i 5/20", uFrom));
    // The latch is what stops a second export while the clock still shows 02:30; the "i" line
    // marks its setting and the "o" line its release.
    EXPECT_EQ(1u, Svc()->DailyLatch());
    zevtest::WriteBoardFile(std::string("/tmp/log/") + kPackage, "daily");
    Send(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT, req.seq, Le16(0) + kPackage);
    const std::vector<devsim::NmsFrameView> daily = Frames();
    ASSERT_EQ(1u, daily.size());
    EXPECT_EQ(BIN_CMD_LOG_DAILY, daily[0].u16Cmd);
    // No request stands behind this offer, so there is no word to repeat; it also goes out under
    // its own command, with the same data as a requested offer.
    EXPECT_GE(daily[0].u16Word, 20001) << "a word of the unit's own";
    EXPECT_EQ(Hex(kOffer), Hex(Str(daily[0].data)));
    /* not again within the minute */
    EXPECT_TRUE(at(u32Day + 9000 + 30).empty());
    EXPECT_TRUE(at(u32Day + 9000 + 59).empty());
    EXPECT_TRUE(At(kFault).empty()) << "02:30:59";
    EXPECT_EQ(std::string::npos, RunLog().find("o 5/20", uFrom));
    // 9060 s is 02:31:00, the first moment outside the matching minute. Without the release here
    // the next day's export would not start.
    EXPECT_TRUE(at(u32Day + 9000 + 60).empty());
    EXPECT_NE(std::string::npos, RunLog().find("o 5/20", uFrom)) << "the latch released at 02:31";
    EXPECT_EQ(0u, Svc()->DailyLatch());
    /* the next day's export fails: nothing goes to the NMS */
    EXPECT_TRUE(at(u32Day + 86400 + 9000).empty());
    const Reply next = TakeOne(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT);
    EXPECT_FALSE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage)) << "yesterday's package deleted";
    Send(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT, next.seq, Le16(1));
    // A requested export that fails is answered with kNoLog; a failed daily one stays silent, as
    // nobody asked for it.
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(BIN_LOG_IDLE, Svc()->State());
    // Ends the fixed time and the 8 h offset set at the top, so that they do not outlast this
    // test.
    IVRA_SetLocalTimeMode(1);
    ASSERT_EQ(0u, QTA_TzOffsetSet(0));
}

/* With the product's u16LogOption 0 a software download leaves the log service alone. */
TEST_F(BinLogTest, AHoldChangesNothingWithoutTheLogOption)
{
    Offer("pkg");
    // The argument 0 starts a hold and 1 ends it.
    EXPECT_EQ(0u, Svc()->UpdateHold(0));
    EXPECT_EQ(BIN_LOG_READY, Svc()->State());
    EXPECT_TRUE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage));
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, 0x0B0B, FetchParams()));
    std::string got;
    EXPECT_EQ(0, nms.Fetch(&got));
}

/* With the option set: a hold refuses requests (no-log), ends fetches with 233, and drops a late export. */
class BinLogHoldTest : public BinLogTest {
protected:
    // The option is part of the start configuration, so it needs a fixture of its own; the tests
    // of BinLogTest keep running without it.
    void Configure(BinPluginStartCfg *pstCfg) override { pstCfg->u16LogOption = 1; }
};

TEST_F(BinLogHoldTest, AHoldEndsTheFetchDeletesThePackageAndRefusesRequests)
{
    Offer(Pattern(3000));
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, BIN_FILE_TYPE_LOG, 0x0B01, FetchParams()));
    ASSERT_EQ(BIN_LOG_UPLOADING, Svc()->State());
    EXPECT_EQ(0u, Svc()->UpdateHold(0));
    // What the unit sent on the hold is put into m_queue before Fetch() runs, which must then
    // return the unit's abort.
    for (const devsim::NmsFrameView &f : Frames()) {
        m_queue.push_back(f);
    }
    std::string got;
    EXPECT_EQ(BIN_FT_END_UNIT_ABORT, nms.Fetch(&got));
    EXPECT_EQ(BIN_LOG_HELD, Svc()->State());
    EXPECT_FALSE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage));
    // During a hold the answer comes at once and with the request's own word, and the fault
    // manager is not asked at all.
    Nms(BIN_CMD_LOG_REQUEST, 0x0909);
    u16 u16Word = 0;
    EXPECT_EQ(Hex(kNoLog), Hex(OneOffer(BIN_CMD_LOG_REQUEST, &u16Word)));
    EXPECT_EQ(0x0909, u16Word);
    EXPECT_TRUE(At(kFault).empty());
    EXPECT_EQ(0u, Svc()->UpdateHold(1));
    // The state is idle and not ready, because the hold deleted the package; a new export has to
    // be requested, as the last offer does.
    EXPECT_EQ(BIN_LOG_IDLE, Svc()->State());
    Offer("after");
}

TEST_F(BinLogHoldTest, AnExportAnsweredDuringAHoldIsDroppedWithItsPackage)
{
    Nms(BIN_CMD_LOG_REQUEST, 0x0A0A);
    const Reply req = TakeOne(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT);
    // The hold answers the waiting request immediately instead of leaving it to the export's
    // result.
    EXPECT_EQ(0u, Svc()->UpdateHold(0));
    u16 u16Word = 0;
    EXPECT_EQ(Hex(kNoLog), Hex(OneOffer(BIN_CMD_LOG_REQUEST, &u16Word)));
    EXPECT_EQ(0x0A0A, u16Word);
    // Written only after the hold began, so the hold itself could not have deleted it; the late
    // answer's name has to be used to remove the file, though it is never offered.
    zevtest::WriteBoardFile(std::string("/tmp/log/") + kPackage, "late");
    Send(kFault, IVRA_MSG_FAULT_ONECLICK_EXPORT, req.seq, Le16(0) + kPackage);
    EXPECT_TRUE(Frames().empty()) << "no offer";
    EXPECT_EQ(BIN_LOG_HELD, Svc()->State());
    EXPECT_EQ(nullptr, Svc()->PackageName());
    EXPECT_FALSE(zevtest::BoardFileExists(std::string("/tmp/log/") + kPackage));
}

}  // namespace
}  // namespace bintest
