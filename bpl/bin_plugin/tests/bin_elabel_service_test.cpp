/*
 * The electronic-label service: named signals of named equipment answered at
 * once (0xC00, one 0x109 to the equipment manager) and uploaded as file type
 * 32 signal by signal (0x201), with the equipment manager played by the
 * test over the service test's registry and an equipment list of 0x301,
 * 0x302 (type A) and 0x201 (type B).
 */
#include <map>

#include "bin_data_service_support.h"

namespace bintest {
namespace {

// Sends signal lists to the label service and compares the exact bytes that come back, either in
// one 0xC00 frame or in the upload file. On the direct path a single 0x109 covers the signals of
// all known equipment in the list; on the upload path one 0x201 is outstanding at a time, and its
// answer brings out the next until the file is complete. The test answers for the equipment
// manager in little-endian, while the NMS sends and reads big-endian, so the builders below keep
// the two byte orders apart. Both paths depend on the equipment list answered in SetUp, which
// decides the ids that count as known.
struct Group {
    u16 u16Id;
    std::vector<u16> sigs;
};
/* The NMS's signal list (big-endian). */
std::string SigList(const std::vector<Group> &groups)
{
    // Both counts come from the vectors, so a list built here is well formed; the tests make a
    // short one by cutting bytes off the end. One group with one signal takes 2 + 2 + 2 + 2 = 8
    // bytes, and each further signal adds 2.
    std::string s = Be16(static_cast<u16>(groups.size()));
    for (const Group &g : groups) {
        s += Be16(g.u16Id) + Be16(static_cast<u16>(g.sigs.size()));
        for (u16 u16Sig : g.sigs) {
            s += Be16(u16Sig);
        }
    }
    return s;
}
/* An item of a 0x109 answer. */
std::string Value(u16 u16Id, u16 u16Sig, const std::string &v) { return Le16(u16Id) + Sig(u16Sig, v); }
/* An item of the NMS's answer: signal, NMS data type, length, value as the NMS reads it. */
std::string NmsItem(u16 u16Sig, u8 u8Type, const std::string &v) { return Be16(u16Sig) + S({u8Type}) + Be16(static_cast<u16>(v.size())) + v; }
/* Entries of the upload file: the first of a block and the others (little-endian). */
std::string FirstEntry(u16 u16Id, u16 u16InList, u16 u16Sig, const std::string &v)
{
    // The type byte is 9 for numbers as well as text, unlike the 0xC00 answer, which gives 2, 5 or
    // 9 by signal. The value keeps the equipment manager's byte order. u16InList is passed in
    // because it can exceed the number of entries in the block.
    return Le16(u16Id) + Le16(u16InList) + Le16(u16Sig) + S({9}) + Le16(static_cast<u16>(v.size())) + v;
}
// Carries neither equipment id nor count: a reader takes both from the first entry of the block.
std::string NextEntry(u16 u16Sig, const std::string &v) { return Le16(u16Sig) + S({9}) + Le16(static_cast<u16>(v.size())) + v; }

/* A signal list and the answer of the equipment manager to what it asks (none: nothing is to be asked). */
struct ListCase {
    const char *pszName;
    std::string list;
    // Left null when the list must fail before the equipment manager is asked; AnsweredBy then
    // expects no request at all.
    std::function<void(const Reply &)> answer;
};

// 0x1234 as the equipment manager sends it; the NMS must get 12 34 in the 0xC00 answer, while the
// upload file keeps 34 12.
const std::string kU16 = S({0x34, 0x12});
// -2 in little-endian, so a lost sign or an unswapped value shows up in the expected FF FF FF FE.
const std::string kS32 = S({0xFE, 0xFF, 0xFF, 0xFF});
const std::string kText = "LABEL-01";

class BinElabelTest : public BinDataServiceTest {
protected:
    void SetUp() override
    {
        BinDataServiceTest::SetUp();
        // Has to follow the base SetUp, which makes the connection and the registry. Ids outside
        // this list, such as 0x999, are the unknown equipment of the tests.
        AnswerList({{kTypeA, {0x301, 0x302}}, {kTypeB, {0x201}}});
        // Leftover messages of the start-up are dropped here, so the counts of requests and frames
        // in a test cover only what its own steps caused.
        DrainAll();
    }
    CBinElecLabel *Labels() { return CBinElecLabel::GetInstance(); }
    /* The one 0x109 the command asked; fails the test when there is not exactly one. */
    Reply ValuesAsked()
    {
        const std::vector<Reply> asks = Requests(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES);
        EXPECT_EQ(1u, asks.size());
        // EXPECT_EQ does not stop the test, so an empty reply stands in when nothing was asked,
        // instead of an index into an empty vector.
        return asks.empty() ? Reply{0, 0, 0, ""} : asks[0];
    }
    /* The signal queries of an upload answered one at a time with the values of the map; the queries asked. */
    std::vector<std::string> AnswerQueries(const std::map<std::pair<u16, u16>, std::string> &values, size_t uMax = 100)
    {
        std::vector<std::string> asked;
        // Each answer makes the service send the next query, so the loop ends when none is
        // waiting. With uMax = 1 it stops after one answer and leaves the second query queued for
        // a later call; the limit of 100 also ends a run in which queries never stop.
        for (size_t n = 0; n < uMax; ++n) {
            const std::vector<Reply> asks = Requests(kEquip, IVRA_MSG_EQ_QUERY_SIG);
            if (asks.empty()) {
                break;
            }
            EXPECT_EQ(1u, asks.size()) << "one query at a time";
            const Reply &r = asks[0];
            asked.push_back(Hex(r.payload));
            // The query is {u16 id; u16 count; u16 signal}, hence the offsets 0 and 4. A signal
            // missing from the map is answered with an empty value, not skipped, so the upload
            // still moves on.
            const u16 u16Id = zevtest::U16At(r.payload, 0);
            const u16 u16Sig = zevtest::U16At(r.payload, 4);
            const auto it = values.find({u16Id, u16Sig});
            (void)Answer(kEquip, r, Le16(0) + Le16(u16Id) + Le16(1) + Sig(u16Sig, (it != values.end()) ? it->second : ""));
        }
        return asked;
    }
    static std::string Query(u16 u16Id, u16 u16Sig) { return Hex(Le16(u16Id) + Le16(1) + Le16(u16Sig)); }
};

/* ---- 0xC00 ---- */

TEST_F(BinElabelTest, AnUnknownFirstGroupIsSkippedAndTheKnownOneAnswered)
{
    Nms(BIN_CMD_SIG_QUERY, 0xC001, SigList({{0x999, {kSigU16}}, {0x301, {kSigU16, kSigS32}}}));
    const Reply ask = ValuesAsked();
    // The request is a flat list of id and signal pairs: the two signals of 0x301 repeat its id,
    // and the count of 2 leaves out the skipped 0x999.
    EXPECT_EQ(Hex(Le16(2) + Le16(0x301) + Le16(kSigU16) + Le16(0x301) + Le16(kSigS32)), Hex(ask.payload));
    (void)Answer(kEquip, ask, Le16(0) + Le16(2) + Value(0x301, kSigU16, kU16) + Value(0x301, kSigS32, kS32));
    u16 u16Word = 0;
    // The answer goes back to groups: result 0, one group, 0x301 with two items. Counting the
    // skipped group as well would give 2 and make the NMS read past the end.
    EXPECT_EQ(Hex(S({0}) + Be16(1) + Be16(0x301) + Be16(2) + NmsItem(kSigU16, 2, S({0x12, 0x34})) +
                  NmsItem(kSigS32, 5, S({0xFF, 0xFF, 0xFF, 0xFE}))),
              Hex(OneFrame(BIN_CMD_SIG_QUERY, &u16Word)));
    EXPECT_EQ(0xC001, u16Word);
}

TEST_F(BinElabelTest, TheSameEquipmentInTwoSeparateGroupsIsAnsweredInTwoRuns)
{
    Nms(BIN_CMD_SIG_QUERY, 0xC002, SigList({{0x301, {kSigText}}, {0x302, {kSigU16}}, {0x301, {kSigS32}}}));
    const Reply ask = ValuesAsked();
    (void)Answer(kEquip, ask,
                 Le16(0) + Le16(3) + Value(0x301, kSigText, kText) + Value(0x302, kSigU16, kU16) + Value(0x301, kSigS32, kS32));
    // Items are grouped by runs of the same id, not merged by equipment: 0x301, 0x302, 0x301 gives
    // three groups of one item each, in the order of the NMS's list.
    EXPECT_EQ(Hex(S({0}) + Be16(3) + Be16(0x301) + Be16(1) + NmsItem(kSigText, 9, kText) + Be16(0x302) + Be16(1) +
                  NmsItem(kSigU16, 2, S({0x12, 0x34})) + Be16(0x301) + Be16(1) + NmsItem(kSigS32, 5, S({0xFF, 0xFF, 0xFF, 0xFE}))),
              Hex(OneFrame(BIN_CMD_SIG_QUERY)));
}

TEST_F(BinElabelTest, EveryFailureIsAnsweredWith255)
{
    const std::string kList = SigList({{0x301, {kSigU16}}});
    // The first three lists fail before anything is asked. The cut list is 10 bytes long when
    // whole, so 9 bytes lose half of the second signal; the 30 s limit is passed on tick 301, at
    // ten ticks a second.
    const ListCase kCases[] = {
        {"no groups", SigList({}), nullptr},
        {"only unknown equipment", SigList({{0x999, {kSigU16}}, {0x998, {kSigS32}}}), nullptr},
        {"fewer signals than counted", SigList({{0x301, {kSigU16, kSigS32}}}).substr(0, 9), nullptr},
        {"no answer in 30 s", kList, [this](const Reply &) { Ticks(301); }},
        {"refused", kList, [this](const Reply &r) { (void)Answer(kEquip, r, Le16(1)); }},
        {"fewer items than counted", kList, [this](const Reply &r) { (void)Answer(kEquip, r, Le16(0) + Le16(2) + Value(0x301, kSigU16, kU16)); }},
        {"an equipment the service does not know", kList,
         [this](const Reply &r) { (void)Answer(kEquip, r, Le16(0) + Le16(1) + Value(0x777, kSigU16, kU16)); }},
        {"a signal of no data type", kList,
         [this](const Reply &r) { (void)Answer(kEquip, r, Le16(0) + Le16(1) + Value(0x301, 0x1009, kU16)); }},
    };
    for (const ListCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Nms(BIN_CMD_SIG_QUERY, 0xC003, c.list);
        AnsweredBy(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES, c.answer);
        // A failure is the single byte 255, with no groups after it, even when part of the answer
        // could be read.
        EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_SIG_QUERY)));
    }
}

/* ---- file type 32 ---- */

TEST_F(BinElabelTest, ThreeAndTwoSignalsMakeTwoBlocks)
{
    // Code 0 only says that the start was accepted; the file is still to be built, and a later
    // failure shows in the session's end code.
    ASSERT_EQ(0u, StartSession(0xB1, BIN_FILE_TYPE_ELABEL,
                               SigList({{0x301, {kSigU16, kSigText, kSigS32}}, {0x302, {kSigU16, kSigS32}}})));
    EXPECT_TRUE(Labels()->UploadPending());
    const std::vector<std::string> asked = AnswerQueries({{{0x301, kSigU16}, kU16}, {{0x301, kSigText}, kText},
                                                          {{0x301, kSigS32}, kS32}, {{0x302, kSigU16}, S({1, 0})},
                                                          {{0x302, kSigS32}, S({2, 0, 0, 0})}});
    EXPECT_EQ((std::vector<std::string>{Query(0x301, kSigU16), Query(0x301, kSigText), Query(0x301, kSigS32),
                                        Query(0x302, kSigU16), Query(0x302, kSigS32)}),
              asked);
    // The head counts blocks, not signals: 2 for the five entries here. The 3 and the 2 in the
    // first entries are the signals asked of each equipment.
    const std::string file = FileHead(1, 2) + FirstEntry(0x301, 3, kSigU16, kU16) + NextEntry(kSigText, kText) +
                             NextEntry(kSigS32, kS32) + FirstEntry(0x302, 2, kSigU16, S({1, 0})) +
                             NextEntry(kSigS32, S({2, 0, 0, 0}));
    EXPECT_EQ(Hex(file), Hex(Board(BIN_ELABEL_FILE)));
    EXPECT_FALSE(Labels()->UploadPending());
    EXPECT_EQ(BIN_FT_READY, StateOf(0xB1));
    EXPECT_EQ(Hex(file), Hex(Fetch(0xB1)));
    AckEnd(0xB1, BIN_FILE_TYPE_ELABEL);
    // The file outlives the transfer itself and goes only when the acknowledged end reaches the
    // service.
    EXPECT_FALSE(zevtest::BoardFileExists(BIN_ELABEL_FILE));
}

TEST_F(BinElabelTest, TheSameEquipmentInTwoSeparateGroupsOpensTwoBlocksCountingTheWholeList)
{
    ASSERT_EQ(0u, StartSession(0xB2, BIN_FILE_TYPE_ELABEL,
                               SigList({{0x301, {kSigU16}}, {0x999, {kSigU16}}, {0x302, {kSigU16}}, {0x301, {kSigS32}}})));
    (void)AnswerQueries({{{0x301, kSigU16}, kU16}, {{0x302, kSigU16}, S({1, 0})}, {{0x301, kSigS32}, kS32}});
    // 0x301 has one signal in each of its two blocks, yet both say 2, since the count is taken
    // over the whole list. The head counts three blocks because the unknown 0x999 opens none.
    EXPECT_EQ(Hex(FileHead(1, 3) + FirstEntry(0x301, 2, kSigU16, kU16) + FirstEntry(0x302, 1, kSigU16, S({1, 0})) +
                  FirstEntry(0x301, 2, kSigS32, kS32)),
              Hex(Board(BIN_ELABEL_FILE)));
}

/* One upload is built at a time; a session refused meanwhile leaves the file of the one being built. */
TEST_F(BinElabelTest, ASecondUploadWaitsForTheFirstToBeHandedOver)
{
    const std::string list = SigList({{0x301, {kSigU16, kSigS32}}});
    const std::map<std::pair<u16, u16>, std::string> values = {{{0x301, kSigU16}, kU16}, {{0x301, kSigS32}, kS32}};
    ASSERT_EQ(0u, StartSession(0xB3, BIN_FILE_TYPE_ELABEL, list));
    (void)AnswerQueries(values, 1);
    // Remembers the length of the log, so the search below finds only an error logged by the
    // second start. The log writes the code in hex: fa0 is 4000.
    const size_t uLog = RunLog().size();
    ASSERT_EQ(0u, StartSession(0xB4, BIN_FILE_TYPE_ELABEL, list));
    EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0xB4));
    EXPECT_NE(std::string::npos, RunLog().find("err@fa0", uLog)) << "4000";
    AckEnd(0xB4, BIN_FILE_TYPE_ELABEL);
    (void)AnswerQueries(values);
    // Shows that ending the refused 0xB4 deleted nothing: the entry written before it is still in
    // front of the one added after.
    EXPECT_EQ(Hex(FileHead(1, 1) + FirstEntry(0x301, 2, kSigU16, kU16) + NextEntry(kSigS32, kS32)), Hex(Board(BIN_ELABEL_FILE)));
    EXPECT_EQ(BIN_FT_READY, StateOf(0xB3));
    /* handed over: the next one is taken */
    ASSERT_EQ(0u, StartSession(0xB5, BIN_FILE_TYPE_ELABEL, list));
    EXPECT_TRUE(Labels()->UploadPending());
    // Two queries for two signals: the new upload starts over and inherits nothing from 0xB3,
    // which has not been fetched yet.
    EXPECT_EQ(2u, AnswerQueries(values).size());
    EXPECT_EQ(BIN_FT_READY, StateOf(0xB5));
}

TEST_F(BinElabelTest, ASessionThatEndsEarlyDeletesTheFileAndTheNextAnswerFreesTheUpload)
{
    const std::string list = SigList({{0x301, {kSigU16, kSigS32}}});
    ASSERT_EQ(0u, StartSession(0xB6, BIN_FILE_TYPE_ELABEL, list));
    // Taken before the abort and kept unanswered, so that its answer can arrive once the session
    // is gone.
    const Reply late = Requests(kEquip, IVRA_MSG_EQ_QUERY_SIG).at(0);
    Abort(0xB6, BIN_FILE_TYPE_ELABEL);
    EXPECT_FALSE(zevtest::BoardFileExists(BIN_ELABEL_FILE));
    // The abort does not clear the upload, because a query is still out; it is the answer, or its
    // timeout, that lets the next one start.
    EXPECT_TRUE(Labels()->UploadPending());
    // The answer is well formed and still gets 4012, as no session wants it. The second signal of
    // the list must not be asked afterwards.
    EXPECT_EQ(4012u, Answer(kEquip, late, Le16(0) + Le16(0x301) + Le16(1) + Sig(kSigU16, kU16)));
    EXPECT_FALSE(Labels()->UploadPending());
    EXPECT_TRUE(Requests(kEquip, IVRA_MSG_EQ_QUERY_SIG).empty());
    ASSERT_EQ(0u, StartSession(0xB7, BIN_FILE_TYPE_ELABEL, list));
    EXPECT_TRUE(Labels()->UploadPending());
}

TEST_F(BinElabelTest, AnUploadThatFailsIsRefused)
{
    const std::string list = SigList({{0x301, {kSigU16}}});
    // 0x302 is known equipment but was not asked for here, so being in the registry is not enough
    // for an answer to be taken. In the case before it the length says 8 while 2 bytes follow.
    const ListCase kCases[] = {
        {"no groups", SigList({}), nullptr},
        {"no known equipment", SigList({{0x999, {kSigU16}}}), nullptr},
        {"a list shorter than its counts", list.substr(0, 7), nullptr},
        {"no answer in 30 s", list, [this](const Reply &) { Ticks(301); }},
        {"refused", list, [this](const Reply &r) { (void)Answer(kEquip, r, Le16(1)); }},
        {"two signals in the answer", list, [this](const Reply &r) {
             (void)Answer(kEquip, r, Le16(0) + Le16(0x301) + Le16(2) + Sig(kSigU16, kU16) + Sig(kSigS32, kS32));
         }},
        {"a value past the answer", list,
         [this](const Reply &r) { (void)Answer(kEquip, r, Le16(0) + Le16(0x301) + Le16(1) + Le16(kSigU16) + Le16(8) + kU16); }},
        {"an equipment not in the list", list,
         [this](const Reply &r) { (void)Answer(kEquip, r, Le16(0) + Le16(0x302) + Le16(1) + Sig(kSigU16, kU16)); }},
    };
    for (const ListCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(0u, StartSession(0xB8, BIN_FILE_TYPE_ELABEL, c.list));
        AnsweredBy(kEquip, IVRA_MSG_EQ_QUERY_SIG, c.answer);
        EXPECT_EQ(BIN_FT_END_NOT_READY, CodeOf(0xB8));
        EXPECT_FALSE(Labels()->UploadPending());
        // Frees the slot of 0xB8, which the next case starts again under the same id.
        AckEnd(0xB8, BIN_FILE_TYPE_ELABEL);
        EXPECT_FALSE(zevtest::BoardFileExists(BIN_ELABEL_FILE));
    }
}

}  // namespace
}  // namespace bintest
