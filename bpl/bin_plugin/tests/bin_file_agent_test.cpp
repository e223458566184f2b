/*
 * The general file-transfer agent with the product's two file kinds and a
 * stand-in logic plug-in (module 32): an export of file type 65 waits for
 * the owner's 0x0E08 answer before the session carries the file, an import
 * of type 64 hands the received file to the owner with 0x0E07, and the
 * local files go when they have served.
 */
#include "bin_nms_file_support.h"

namespace bintest {
namespace {

// Plays both neighbours of the file agent: the NMS through an in-band peer, and the owning plug-in
// at kPlc, whose requests are taken and answered by hand. An export goes from the NMS's start to
// the owner's request, its answer and then the transfer; an import runs the transfer first and
// asks the owner last. Each test follows the local file and the agent's transfer record to their
// end, on success, refusal, abort or timeout. An answer must carry the sequence number of the
// request it belongs to, so the tests keep that request.
constexpr u8 kExport = 65;
// The type and the session id are part of the local file's name in hex: 65 is 41 and 64 is 40, so
// import session 0x0C0D uses /tmp/bin_file_general_40_0C0D.
constexpr u8 kImport = 64;

/* The 0x0E08 request: {u8 type; u16 path length; path; u16 parameter length; parameters}. */
struct AgentRequest {
    bool bOk = false;
    u8 u8Type = 0;
    std::string path;
    std::string params;
};
// Reads both requests: 0x0E08 with bParams, 0x0E07 without, as that one ends after the path. Any
// length that does not fit leaves bOk false, so check it before using the other fields.
AgentRequest ParseRequest(const std::string &p, bool bParams)
{
    AgentRequest r;
    if (p.size() < 3) {
        return r;
    }
    r.u8Type = static_cast<u8>(p[0]);
    const size_t uPath = static_cast<u8>(p[1]) | (static_cast<u8>(p[2]) << 8);
    if (p.size() < 3 + uPath) {
        return r;
    }
    r.path = p.substr(3, uPath);
    size_t uAt = 3 + uPath;
    if (bParams) {
        if (p.size() < uAt + 2) {
            return r;
        }
        // The casts to u8 matter: a plain char of 0x80 or more could be negative and spoil the
        // length.
        const size_t uParams = static_cast<u8>(p[uAt]) | (static_cast<u8>(p[uAt + 1]) << 8);
        r.params = p.substr(uAt + 2, uParams);
        uAt += 2 + uParams;
    }
    // Must match exactly, so spare bytes fail too. A parameter length past the end is also caught
    // here, since substr merely shortens the text. With a 29-byte path and 3 parameter bytes the
    // total is 3 + 29 + 2 + 3 = 37.
    r.bOk = uAt == p.size();
    return r;
}

class BinFileAgentTest : public NmsFileTest {};

TEST_F(BinFileAgentTest, AnExportStartsOnlyAfterTheOwnerAnsweredAndItsFileGoesAtTheEnd)
{
    const std::string path = "/tmp/bin_file_general_41_1A2B";
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kExport, 0x1A2B, {0xAA, 0xBB, 0xCC}));
    const Reply req = TakeOne(kPlc, IVRA_MSG_FILE_AGENT_REQ);
    const AgentRequest r = ParseRequest(req.payload, true);
    ASSERT_TRUE(r.bOk) << Hex(req.payload);
    EXPECT_EQ(kExport, r.u8Type);
    EXPECT_EQ(path, r.path);
    // Guards the length sent on the wire: a terminating zero counted in would make it 30.
    EXPECT_EQ(29u, r.path.size());
    EXPECT_EQ("\xAA\xBB\xCC", r.params);
    /* nothing of the file before the owner answers */
    EXPECT_TRUE(Of(TickFrames(100), BIN_CMD_FT_READY).empty());
    const std::string content = Pattern(2100);
    // The test writes the file in the owner's place, and does so before answering, because the
    // answer is what starts the transfer.
    zevtest::WriteBoardFile(path, content);
    Send(kPlc, IVRA_MSG_FILE_AGENT_REQ, req.seq, Le16(0));
    EXPECT_NE(std::string::npos, RunLog().find("prepare 0"));
    // Frames caused by the answer are kept in m_queue, so that they are not lost before the peer's
    // Fetch.
    for (const devsim::NmsFrameView &f : Frames()) {
        m_queue.push_back(f);
    }
    std::string got;
    ASSERT_EQ(0, nms.Fetch(&got));
    EXPECT_EQ(Hex(content), Hex(got));
    EXPECT_FALSE(zevtest::BoardFileExists(path)) << "deleted at the session's end";
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x1A2B));
}

TEST_F(BinFileAgentTest, AnImportIsHandedToTheOwnerAndDeletedOnceItAnswered)
{
    const std::string path = "/tmp/bin_file_general_40_0C0D";
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kImport, 0x0C0D, {}));
    const std::string content = Pattern(1500);
    ASSERT_EQ(0, nms.Send(content));
    EXPECT_EQ(Hex(content), Hex(zevtest::ReadBoardFile(path)));
    const Reply req = TakeOne(kPlc, IVRA_MSG_PLC_IMPORT);
    const AgentRequest r = ParseRequest(req.payload, false);
    ASSERT_TRUE(r.bOk) << Hex(req.payload);
    EXPECT_EQ(kImport, r.u8Type);
    EXPECT_EQ(path, r.path);
    EXPECT_TRUE(zevtest::BoardFileExists(path)) << "kept until the owner answers";
    // The first word is not 0, and the file goes all the same: for an import any answer ends the
    // agent's need of it, whereas an export's answer decides whether the session continues.
    Send(kPlc, IVRA_MSG_PLC_IMPORT, req.seq, Le16(2) + Le16(1) + Le16(0x2305));
    EXPECT_FALSE(zevtest::BoardFileExists(path));
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x0C0D));
}

TEST_F(BinFileAgentTest, AnImportTheOwnerNeverAnswersIsDeletedAfter180Seconds)
{
    const std::string path = "/tmp/bin_file_general_40_0C0E";
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kImport, 0x0C0E, {}));
    ASSERT_EQ(0, nms.Send("cfg"));
    (void)TakeOne(kPlc, IVRA_MSG_PLC_IMPORT);
    (void)TickFrames(BIN_AGENT_IMPORT_TICKS);
    // The limit itself still keeps the file; the one tick after it deletes file and record.
    EXPECT_TRUE(zevtest::BoardFileExists(path));
    (void)TickFrames(1);
    EXPECT_FALSE(zevtest::BoardFileExists(path));
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x0C0E));
}

TEST_F(BinFileAgentTest, AnAbortedImportSendsNothingAndDeletesThePartialFile)
{
    const std::string path = "/tmp/bin_file_general_40_0C0F";
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kImport, 0x0C0F, {}));
    /* the first of three blocks, then the NMS aborts */
    const std::vector<devsim::NmsFrameView> asked = Of(std::vector<devsim::NmsFrameView>(m_queue.begin(), m_queue.end()),
                                                       BIN_CMD_FT_DATA_REQ);
    // The import asks for its data as soon as it starts, and the block below has to carry the word
    // of that request.
    ASSERT_EQ(1u, asked.size());
    m_queue.clear();
    Nms(BIN_CMD_FT_DATA_BLOCK, asked[0].u16Word, Str(devsim::NmsFtDataBlock(0x0C0F, 0, NmsBytes(1000, 'p'), 0)));
    // Blocks reach the file as they come in, so an abort has a partial file to remove.
    EXPECT_TRUE(zevtest::BoardFileExists(path));
    Nms(BIN_CMD_FT_ABORT, 0x7001, Str(devsim::NmsFtControl(kApp, kImport)));
    EXPECT_FALSE(zevtest::BoardFileExists(path));
    (void)TickFrames(50);
    // Checked after 50 more ticks, so a request sent late would be seen as well.
    EXPECT_TRUE(At(kPlc).empty()) << "no 0x0E07";
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x0C0F));
}

/* Module 32 silent for 180 s: the session is refused, the record freed, a later answer dropped. */
TEST_F(BinFileAgentTest, AnExportLeftUnansweredIsRefusedAndALateAnswerDropped)
{
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kExport, 0x0E0E, {}));
    const Reply req = TakeOne(kPlc, IVRA_MSG_FILE_AGENT_REQ);
    // 1800 ticks are exactly 180 s and must pass without an end report; the refusal comes on the
    // next one.
    EXPECT_TRUE(Of(TickFrames(1800), BIN_CMD_FT_END).empty());
    const std::vector<devsim::NmsFrameView> ended = Of(TickFrames(1), BIN_CMD_FT_END);
    ASSERT_EQ(1u, ended.size()) << "refused on the 1801st tick";
    EXPECT_EQ(BIN_FT_END_NOT_READY, devsim::NmsFtParse(BIN_CMD_FT_END, ended[0].data).u8Code);
    EXPECT_NE(std::string::npos, RunLog().find("prepare 1"));
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x0E0E));
    // With the file in place and an answer of 0, everything a transfer needs is there except the
    // record, so only its absence holds the session back.
    zevtest::WriteBoardFile("/tmp/bin_file_general_41_0E0E", "late");
    Send(kPlc, IVRA_MSG_FILE_AGENT_REQ, req.seq, Le16(0));
    EXPECT_TRUE(Of(Frames(), BIN_CMD_FT_READY).empty()) << "the late answer starts nothing";
}

TEST_F(BinFileAgentTest, AnExportTheOwnerRefusesEndsWithCodeThree)
{
    InBandPeer nms = Peer();
    ASSERT_EQ(0, nms.Start(kApp, kExport, 0x0E0F, {}));
    const Reply req = TakeOne(kPlc, IVRA_MSG_FILE_AGENT_REQ);
    // A half-written file is left on purpose, to show that the refusal removes it although the
    // session never carried it.
    zevtest::WriteBoardFile("/tmp/bin_file_general_41_0E0F", "half");
    Send(kPlc, IVRA_MSG_FILE_AGENT_REQ, req.seq, Le16(1));
    for (const devsim::NmsFrameView &f : Frames()) {
        m_queue.push_back(f);
    }
    std::string got;
    // Fetch gives back the end code here, where a completed transfer gives 0.
    EXPECT_EQ(BIN_FT_END_NOT_READY, nms.Fetch(&got));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/bin_file_general_41_0E0F")) << "nothing of a refused export stays";
}

/* A file type outside the table, even with the agent as its registered owner, is refused. */
TEST_F(BinFileAgentTest, AFileTypeOutsideTheTableIsRefused)
{
    // Without this registration the start would not reach the agent, and the refusal would say
    // nothing about its own table of kinds.
    ASSERT_EQ(0u, CFileTransfSessionMgr::GetInstance()->RegisterUser(66, CFileTransferAgentUser::GetInstance()));
    InBandPeer nms = Peer();
    // The start is still accepted with 0; the refusal follows as an end report, which Fetch
    // returns.
    ASSERT_EQ(0, nms.Start(kApp, 66, 0x0F0F, {}));
    std::string got;
    EXPECT_EQ(BIN_FT_END_NOT_READY, nms.Fetch(&got));
    EXPECT_TRUE(At(kPlc).empty());
    EXPECT_EQ(nullptr, FileAgent_FindTransfer(0x0F0F));
    EXPECT_EQ(nullptr, FileAgent_FindKind(66));
    ASSERT_NE(nullptr, FileAgent_FindKind(kImport));
    EXPECT_EQ(1, FileAgent_FindKind(kImport)->u8Direction);
}

}  // namespace
}  // namespace bintest
