/*
 * The configuration file both ways on the file-transfer sessions: the
 * upload built equipment by equipment, the download prepared, received and
 * applied record by record, its failures, its size limit and damaged files.
 */
#include "bin_file_transfer.h"
#include "bin_service_support.h"

namespace bintest {
namespace {

constexpr u16 kApp = 0x0102;

/* An item of a configuration file as the unit writes it (little-endian). */
std::string Item(u16 u16Sig, u8 u8Type, const std::string &value)
{
    // An item is a 5-byte head (signal, one type byte, length) followed by the value. The length
    // is taken from the value itself, so an item whose length lies has to be spelled out by hand,
    // as the damaged files of ApplyFailures do.
    return Le16(u16Sig) + S({u8Type}) + Le16(static_cast<u16>(value.size())) + value;
}
std::string Record(u16 u16Type, u16 u16Id, const std::vector<std::string> &items)
{
    // The record head is 5 bytes too. The item count goes into a single byte, so a record built
    // here must hold at most 255 items.
    std::string r = Le16(u16Type) + Le16(u16Id) + S({static_cast<int>(items.size())});
    for (const std::string &i : items) {
        r += i;
    }
    return r;
}
// 12 bytes. The record count is whatever the caller passes and is not tied to the records appended
// after it: FileOfSize puts 0 in front of hundreds of records.
std::string FileHead(u32 u32Count) { return Le32(1) + Le32(u32Count) + Le16(0) + Le16(0); }

class BinConfigFileTest : public BinServiceTest {
protected:
    void SetUp() override
    {
        BinServiceTest::SetUp();
        /* newest first: 0x302 (A), 0x201 (B, no items), 0x301 (A) */
        AnswerList({{kTypeA, {0x301}}, {kTypeB, {0x201}}, {kTypeA, {0x302}}});
        // Throws away what the service sent out on receiving the list, such as its subscriptions,
        // so that each test sees just the messages it causes itself.
        DrainAll();
        m_pMgr = CFileTransfSessionMgr::GetInstance();
    }
    void TearDown() override
    {
        // The session manager is a single shared instance that outlives the fixture. Sessions left
        // in it would still be there for the next test.
        m_pMgr->DeleteAll();
        BinServiceTest::TearDown();
    }
    /* A session start of the NMS, in band. */
    void Start(u16 u16Sid, u8 u8Type)
    {
        Nms(BIN_CMD_FT_START_IN, 0x4000, Str(devsim::NmsFtStartIn(kApp, u8Type, 0, u16Sid, {})));
    }
    u8 StateOf(u16 u16Sid) const
    {
        CFileTransfSession *p = m_pMgr->FindSession(u16Sid);
        // 0xFF stands for "no such session", so a deleted session fails a state comparison instead
        // of crashing on a null pointer.
        return (p != nullptr) ? p->State() : 0xFF;
    }
    /* The end code of a session that reported its end; 0xFF when none did. */
    u8 EndCode(const std::vector<devsim::NmsFrameView> &frames, u16 u16Sid)
    {
        // Several sessions can report in the same batch of frames, so the session id inside the
        // frame decides, and the first matching end frame wins.
        for (const devsim::NmsFrameView &f : frames) {
            if (f.u16Cmd == BIN_CMD_FT_END) {
                const devsim::NmsFtFrame e = devsim::NmsFtParse(BIN_CMD_FT_END, f.data);
                if (e.u16Sid == u16Sid) {
                    return e.u8Code;
                }
            }
        }
        return 0xFF;
    }
    /* The download file in place and its session ended well: state 2. */
    void Received(const std::string &file)
    {
        zevtest::WriteBoardFile(BIN_CFG_DOWN_FILE, file);
        // Skips the transfer itself: the file is written straight to the board and the service is
        // told, through a hand-made head and end code 0, that it arrived. A failing ASSERT here
        // leaves this helper only; the calling test runs on.
        const FileTransfHead stHead = {BIN_CMD_FT_START_IN, 1, kApp, 0x77, BIN_FILE_TYPE_CFG_DOWN, 0};
        ASSERT_EQ(0u, Svc()->OnFileEnd(&stHead, 0));
        ASSERT_EQ(2u, Svc()->DownState());
    }
    std::string Apply(u16 u16Word = 0x5000)
    {
        Nms(BIN_CMD_CFG_APPLY, u16Word);
        std::vector<devsim::NmsFrameView> got = Frames();
        return got.empty() ? std::string("<none>") : Hex(Str(got.back().data));
    }
    std::vector<Reply> SetRequests()
    {
        std::vector<Reply> out;
        // Reading the queue of module 1 also removes what it holds, so messages of other types are
        // lost here, and a second call returns only requests sent since the first.
        for (const Reply &r : At(kEquip)) {
            if (r.type == IVRA_MSG_EQ_SET_SIG) {
                out.push_back(r);
            }
        }
        return out;
    }

    CFileTransfSessionMgr *m_pMgr = nullptr;
};

// Values as module 1 delivers them, low byte first: 34 12 is 0x1234 and FE FF FF FF is -2.
const std::string kValues302 = Sig(kSigU16, S({0x34, 0x12})) + Sig(kSigText, "abcd") + Sig(kSigS32, S({0xFE, 0xFF, 0xFF, 0xFF}));
const std::string kValues301 = Sig(kSigU16, S({7, 0})) + Sig(kSigText, "wxyz") + Sig(kSigS32, S({9, 0, 0, 0}));

// Items are fetched one equipment at a time: the query for the next goes out only after the answer
// for the one before, and the file is complete after the last answer.
TEST_F(BinConfigFileTest, UploadOverThreeEquipmentOfWhichTwoHaveItems)
{
    Start(0x31, BIN_FILE_TYPE_CFG_UP);
    EXPECT_TRUE(Svc()->UploadPending());
    // Answer takes the waiting request, replies to it and returns it for checking. The reply
    // starts with result 0, then equipment, count and values.
    const Reply q1 = Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(0) + Le16(0x302) + Le16(3) + kValues302);
    EXPECT_EQ(Le16(0x302) + Le16(3) + Le16(kSigU16) + Le16(kSigText) + Le16(kSigS32), q1.payload);
    /* 0x201 has no configuration item: the next query is for 0x301 */
    const Reply q2 = Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(0) + Le16(0x301) + Le16(3) + kValues301);
    EXPECT_EQ(Le16(0x301) + Le16(3) + Le16(kSigU16) + Le16(kSigText) + Le16(kSigS32), q2.payload);
    // Records follow the list order, and the head counts 2, not 3, because 0x201 gets no record.
    // Each record is 5 + 7 + 9 + 9 = 30 bytes, so the file is 12 + 2 * 30 = 72 bytes.
    const std::string want =
        FileHead(2) +
        Record(kTypeA, 0x302, {Item(kSigU16, 2, S({0x34, 0x12})), Item(kSigText, 9, "abcd"), Item(kSigS32, 5, S({0xFE, 0xFF, 0xFF, 0xFF}))}) +
        Record(kTypeA, 0x301, {Item(kSigU16, 2, S({7, 0})), Item(kSigText, 9, "wxyz"), Item(kSigS32, 5, S({9, 0, 0, 0}))});
    EXPECT_EQ(Hex(want), Hex(zevtest::ReadBoardFile(BIN_CFG_UP_FILE)));
    EXPECT_FALSE(Svc()->UploadPending());
    EXPECT_EQ(BIN_FT_READY, StateOf(0x31));
    /* the session carries it to the NMS */
    Nms(BIN_CMD_FT_DATA_REQ, 0x4101, Str(devsim::NmsFtDataRequest(0x31, 1000, 0, 0)));
    std::string got;
    for (const devsim::NmsFrameView &f : Frames()) {
        if (f.u16Cmd == BIN_CMD_FT_DATA_BLOCK) {
            const devsim::NmsFtFrame b = devsim::NmsFtParse(BIN_CMD_FT_DATA_BLOCK, f.data);
            // assign keeps just the latest block, so the comparison below holds only if the 72
            // bytes come in one block.
            got.assign(b.bytes.begin(), b.bytes.end());
        }
    }
    EXPECT_EQ(Hex(want), Hex(got));
}

TEST_F(BinConfigFileTest, UploadRefusals)
{
    /* a second start while the first is prepared: refused, the first goes on */
    Start(0x41, BIN_FILE_TYPE_CFG_UP);
    // The query is taken but left unanswered, which keeps the first upload in preparation while
    // the second start arrives.
    const Reply q = TakeOne(kEquip, IVRA_MSG_EQ_QUERY_SIG);
    Start(0x42, BIN_FILE_TYPE_CFG_UP);
    EXPECT_EQ(3, EndCode(Frames(), 0x42));
    EXPECT_TRUE(At(kEquip).empty()) << "nothing asked for the second";
    // Answered by the sequence number kept from above, since the query is no longer in the queue
    // for Answer to find.
    Send(kEquip, IVRA_MSG_EQ_QUERY_SIG, q.seq, Le16(0) + Le16(0x302) + Le16(3) + kValues302);
    Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(0) + Le16(0x301) + Le16(3) + kValues301);
    EXPECT_EQ(BIN_FT_READY, StateOf(0x41));
    m_pMgr->DeleteAll();
    /* a refused query ends the session with code 3 and leaves no file */
    Start(0x43, BIN_FILE_TYPE_CFG_UP);
    Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(1));
    EXPECT_EQ(3, EndCode(Frames(), 0x43));
    // Upload 0x41 used the same file name a moment ago, so this also shows that no earlier file
    // stays behind after a failure.
    EXPECT_FALSE(zevtest::BoardFileExists(BIN_CFG_UP_FILE));
    EXPECT_FALSE(Svc()->UploadPending());
    /* no equipment with configuration items */
    Send(kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTypeA) + Le16(0x301) + std::string(22, '\0'));
    Send(kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTypeA) + Le16(0x302) + std::string(22, '\0'));
    DrainAll();
    Start(0x44, BIN_FILE_TYPE_CFG_UP);
    EXPECT_EQ(3, EndCode(Frames(), 0x44));
    EXPECT_TRUE(At(kEquip).empty());
}

TEST_F(BinConfigFileTest, DownloadStatesAndAnInBandDownload)
{
    /* without 0x0302 a download is refused */
    Start(0x51, BIN_FILE_TYPE_CFG_DOWN);
    EXPECT_EQ(3, EndCode(Frames(), 0x51));
    Nms(BIN_CMD_CFG_DOWN_PREPARE, 0x5101, "anything");
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_CFG_DOWN_PREPARE)));
    // Preparing alone does not move the state. It only lets the next start through, which then
    // sets state 1.
    EXPECT_EQ(0u, Svc()->DownState());
    Start(0x52, BIN_FILE_TYPE_CFG_DOWN);
    EXPECT_EQ(1u, Svc()->DownState());
    // The data block must carry the word of the request it answers, so that word is picked out of
    // the frames here.
    u16 u16ReqWord = 0;
    for (const devsim::NmsFrameView &f : Frames()) {
        if (f.u16Cmd == BIN_CMD_FT_DATA_REQ) {
            u16ReqWord = f.u16Word;
        }
    }
    ASSERT_NE(0u, u16ReqWord) << "the session asks for the file";
    /* 0x0303 before the file has come: refused, and the state is idle */
    EXPECT_EQ(Hex(S({255})), Apply(0x5102));
    EXPECT_EQ(3u, Svc()->DownState());
    /* the file comes all the same: the state becomes 2 and a second 0x0303 applies it */
    const std::string file = FileHead(1) + Record(kTypeA, 0x301, {Item(kSigU16, 2, S({5, 0}))});
    Nms(BIN_CMD_FT_DATA_BLOCK, u16ReqWord, Str(devsim::NmsFtDataBlock(0x52, 0, Vec(file), 1)));
    EXPECT_EQ(0, EndCode(Frames(), 0x52));
    Nms(BIN_CMD_FT_END, 0x5104, Str(devsim::NmsFtAck(kApp, BIN_FILE_TYPE_CFG_DOWN, 0x52, 0)));
    EXPECT_EQ(2u, Svc()->DownState());
    EXPECT_EQ(Hex(file), Hex(zevtest::ReadBoardFile(BIN_CFG_DOWN_FILE)));
    Nms(BIN_CMD_CFG_APPLY, 0x5105);
    // State 3 is entered as soon as applying begins, before module 1 has answered, so the same
    // file is not waiting to be applied a second time.
    EXPECT_EQ(3u, Svc()->DownState());
    const Reply set = Answer(IVRA_MSG_EQ_SET_SIG, Le16(0) + Le16(0x301) + Le16(1) + Le16(kSigU16) + Le16(1));
    EXPECT_EQ(Le16(0x301) + Le16(1) + Sig(kSigU16, S({5, 0})), set.payload);
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_CFG_APPLY)));
}

TEST_F(BinConfigFileTest, ApplyFailures)
{
    const std::string rec1 = Record(kTypeA, 0x301, {Item(kSigU16, 2, S({1, 0})), Item(kSigS32, 5, S({2, 0, 0, 0}))});
    // One more than the ten failures that an answer lists, so the cut-off at ten becomes visible.
    std::vector<std::string> eleven;
    for (u16 i = 0; i < 11; ++i) {
        eleven.push_back(Item(static_cast<u16>(0x2100 + i), 2, S({i, 0})));
    }
    const std::string rec11 = Record(kTypeA, 0x302, eleven);
    const std::string rec3 = Record(kTypeA, 0x303, {Item(0x2201, 2, S({3, 0})), Item(0x2202, 2, S({4, 0})), Item(0x2203, 2, S({5, 0}))});
    const std::string ok1 = Le16(0) + Le16(0x301) + Le16(2) + Le16(kSigU16) + Le16(1) + Le16(kSigS32) + Le16(1);
    // The failure list is 2, a two-byte count and five bytes per signal: equipment, signal,
    // reason. Ten entries make 3 + 10 * 5 = 53 bytes; the eleventh signal, 0x210A, is left out.
    std::string listed33 = S({2, 0, 10});
    std::string listed34 = S({2, 0, 10});
    for (u16 i = 0; i < 10; ++i) {
        listed33 += Be16(0x302) + Be16(static_cast<u16>(0x2100 + i)) + S({33});
        listed34 += Be16(0x302) + Be16(static_cast<u16>(0x2100 + i)) + S({34});
    }
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> answers;   /* module 1's answers, record by record */
        std::string result;                 /* the answer 0x0303 */
    };
    // Applying stops at the first failing record and earlier ones stay applied. Result 0x2128 is
    // reported as reason 33 and 0x2125 as 34 for the signals of that record, while a signal
    // refused alone gets 255. For a record without items, 0x2127 counts as success. A file with no
    // usable record, or one that ends in a damaged one, is answered with a bare 255.
    const Case kCases[] = {
        {"head only", FileHead(0), {}, S({255})},
        {"a record with n = 0", FileHead(1) + Record(kTypeA, 0x301, {}), {Le16(0x2127)}, S({0})},
        {"0x2128 in the second of three records", FileHead(3) + rec1 + rec11 + rec3, {ok1, Le16(0x2128)}, listed33},
        {"0x2125 for a whole record", FileHead(2) + rec11 + rec1, {Le16(0x2125)}, listed34},
        {"one signal refused",
         FileHead(2) + rec3 + rec1,
         {Le16(0) + Le16(0x303) + Le16(3) + Le16(0x2201) + Le16(1) + Le16(0x2202) + Le16(0) + Le16(0x2203) + Le16(1)},
         S({2, 0, 1}) + Be16(0x303) + Be16(0x2202) + S({255})},
        /* damaged files: nothing past what the file holds is read */
        {"an item longer than the file", FileHead(1) + Le16(kTypeA) + Le16(0x301) + S({1}) + Le16(kSigU16) + S({2}) + Le16(40) + "xy",
         {}, S({255})},
        {"more items than the file holds", FileHead(1) + Le16(kTypeA) + Le16(0x301) + S({3}) + Item(kSigU16, 2, S({1, 0})), {},
         S({255})},
        {"a short record after a good one", FileHead(2) + rec1 + S({1, 2, 3}), {ok1}, S({255})},
    };
    u16 u16Word = 0x5200;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Received(c.file);
        // A new word per case, so that an answer left over from the case before cannot pass for
        // this one.
        Nms(BIN_CMD_CFG_APPLY, ++u16Word);
        for (const std::string &a : c.answers) {
            Answer(IVRA_MSG_EQ_SET_SIG, a);
        }
        EXPECT_TRUE(SetRequests().empty()) << "no record after the failing one";
        u16 u16Answered = 0;
        EXPECT_EQ(Hex(c.result), Hex(OneFrame(BIN_CMD_CFG_APPLY, &u16Answered)));
        EXPECT_EQ(u16Word, u16Answered);
    }
}

TEST_F(BinConfigFileTest, ApplyThatTimesOut)
{
    Received(FileHead(1) + Record(kTypeA, 0x301, {Item(kSigU16, 2, S({1, 0})), Item(kSigS32, 5, S({2, 0, 0, 0}))}));
    Nms(BIN_CMD_CFG_APPLY, 0x5300);
    // Takes the request without answering it, so the wait runs out: 600 ticks pass in silence and
    // the 601st brings the answer.
    EXPECT_EQ(1u, SetRequests().size());
    Ticks(600);
    EXPECT_TRUE(Frames().empty());
    Ticks(1);
    // On a timeout the signals of the open record are listed one by one with reason 255.
    EXPECT_EQ(Hex(S({2, 0, 2}) + Be16(0x301) + Be16(kSigU16) + S({255}) + Be16(0x301) + Be16(kSigS32) + S({255})),
              Hex(OneFrame(BIN_CMD_CFG_APPLY)));
}

/* Records of one 100-byte item, the last one's item cut to make the file's size. */
std::string FileOfSize(size_t uSize, size_t *puRecords)
{
    // The count stays 0 although records follow. The test expects all of them applied, so the
    // service has to go by the bytes of the file, not by this count.
    std::string file = FileHead(0);
    size_t n = 0;
    // A full record is 5 + 5 + 100 = 110 bytes, and the extra 10 keep room for the heads of the
    // last one. For 65535 bytes the loop adds 595 records (65,462 bytes), leaving 73: a last
    // record with 63 bytes of value.
    while (file.size() + 110 + 10 <= uSize) {
        file += Record(kTypeA, 0x301, {Item(kSigU16, 2, std::string(100, 'v'))});
        ++n;
    }
    // Between 10 and 119 once the loop ends, provided uSize is at least 22; below that the
    // subtraction of 10 would wrap around.
    const size_t uLeft = uSize - file.size();
    file += Record(kTypeA, 0x301, {Item(kSigU16, 2, std::string(uLeft - 10, 'w'))});
    *puRecords = n + 1;
    return file;
}

TEST_F(BinConfigFileTest, LargestFileAndOneByteMore)
{
    size_t uRecords = 0;
    /* 65,536 bytes cannot be addressed: refused whole, nothing applied */
    Received(FileOfSize(65536, &uRecords));
    ASSERT_EQ(65536u, zevtest::ReadBoardFile(BIN_CFG_DOWN_FILE).size());
    Nms(BIN_CMD_CFG_APPLY, 0x5400);
    EXPECT_TRUE(SetRequests().empty());
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_APPLY)));
    /* 65,535 bytes: every record applied, the last one too */
    Received(FileOfSize(65535, &uRecords));
    Nms(BIN_CMD_CFG_APPLY, 0x5401);
    size_t uApplied = 0;
    std::string last;
    // Each answer must bring exactly one further request. The loop ends when none comes, and the
    // bound on uApplied stops it if requests never cease.
    for (std::vector<Reply> got = SetRequests(); got.size() == 1 && uApplied <= uRecords; got = SetRequests()) {
        ++uApplied;
        last = got[0].payload;
        ASSERT_TRUE(Frames().empty()) << "answered before the end, at record " << uApplied;
        Send(kEquip, IVRA_MSG_EQ_SET_SIG, got[0].seq, Le16(0) + Le16(0x301) + Le16(1) + Le16(kSigU16) + Le16(1));
    }
    EXPECT_EQ(uRecords, uApplied);
    // Only the last record is filled with 'w', so this proves that the shortened record reached
    // module 1 up to its final byte.
    EXPECT_EQ('w', last.back());
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_CFG_APPLY)));
}

}  // namespace
}  // namespace bintest
