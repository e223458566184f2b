/*
 * The board factory against scripted boards: start-up frames, the address
 * scan, identities and stored ids, address changes, boards replaced and
 * lost, refused identities and frames, and the "Battery Type" gate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acb_bus.h"

namespace acbtest {
namespace {

// The parts of an id show in this one: bits 8 to 15 hold the function, here 0x80, and bits 16 to
// 22 the board address, here 0, which is no board's own address.
constexpr u32 kStartId = 0x1B8080FEu;

class AcbFactoryTest : public AcbBusTest {
protected:
    // Counts the stored records that match both type and id. Record numbers run from 1 to the
    // count inclusive, and a record that can't be read is skipped. With several matches pstOut
    // keeps the last one, so callers check for a count of 1 before they use it.
    u32 RecordsOf(u16 u16Type, u16 u16Id, EquipInfo *pstOut = nullptr)
    {
        u16 u16Num = 0;
        u32 n = 0;
        EXPECT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Num));
        for (u16 i = 1; i <= u16Num; ++i) {
            EquipInfo st = {};
            if (m_pManager->GetEquipInfoRecord(i, &st) == 0 && st.u16EquipTypeId == u16Type && st.u16EquipId == u16Id) {
                ++n;
                if (pstOut != nullptr) {
                    *pstOut = st;
                }
            }
        }
        return n;
    }
    // Packs the second identity word: bit 28 set, year from bit 22, month in bits 18 to 21, serial
    // in the low 18 bits. Nothing is masked, so a serial above 262143 would spill into the month.
    // The four month bits can hold 13 to 15, which the refusal cases rely on.
    static u32 T(u32 u32Year, u32 u32Month, u32 u32Serial) { return (1u << 28) | (u32Year << 22) | (u32Month << 18) | u32Serial; }
    /* A restart frame: every board is asked again. */
    void Restart() { PostToFactory(3, ACB_PROTOCOL_RESET, ACB_FN_ATTENTION, std::vector<u8>(8, 0)); }
};

TEST_F(AcbFactoryTest, StartsWithTwoRegistrationsThreeBroadcastsAndTheGroup)
{
    Tick(1);
    // Must stop the test on failure, because the first two entries of m_regs are indexed below.
    ASSERT_EQ(2u, m_u32Regs);
    /* {layout 1, protocol, first key, last key, address 255, reply type, owner key} little-endian */
    const std::vector<u8> kQuery = {0x01, 0x01, 0x37, 0x50, 0x00, 0x50, 0x00, 0xFF, 0x03, 0x06, 0x19, 0x80};
    // Differs from the query registration only in the protocol and in the key range, which is the
    // single key 0x10 here and 0x50 there.
    const std::vector<u8> kReset = {0x01, 0x01, 0x36, 0x10, 0x00, 0x10, 0x00, 0xFF, 0x03, 0x06, 0x19, 0x80};
    EXPECT_EQ(kQuery, std::vector<u8>(m_regs[0].begin(), m_regs[0].begin() + 12));
    EXPECT_EQ(kReset, std::vector<u8>(m_regs[1].begin(), m_regs[1].begin() + 12));
    ASSERT_NE(nullptr, Group());
    EXPECT_EQ(ACB_GROUP_ID, Group()->GetEquipId());
    EXPECT_EQ(1u, RecordsOf(ACB_GROUP_TYPE, ACB_GROUP_ID));
    // The broadcasts are spread over later ticks, so they are counted only after these 20.
    Tick(20);
    const std::vector<Frame> starts = FramesWithId(kStartId);
    ASSERT_EQ(3u, starts.size());
    for (const Frame &f : starts) {
        EXPECT_EQ((std::vector<u8>{0x01, 0x35, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}), f.data);
        EXPECT_EQ(IVRA_MSG_PORT_SEND, f.u16MsgType);
    }
    EXPECT_EQ(2u, m_u32Regs) << "registered once";
    /* a second factory (a restart of the unit) keeps the one stored group record */
    delete m_pFactory;
    // The group outlives the factory that made it. It is taken out of the manager first and
    // deleted after that, so the manager never holds a dangling pointer. Its stored record stays
    // behind, and the second factory has to find it instead of adding another.
    CIvraEquipmentBase *pGroup = Group();
    ASSERT_EQ(0, m_pManager->DeleteEquip(pGroup));
    delete pGroup;
    m_pFactory = new CAcbFactory(&kPort, &kSys);
    Tick(2);
    ASSERT_NE(nullptr, Group());
    EXPECT_EQ(1u, RecordsOf(ACB_GROUP_TYPE, ACB_GROUP_ID));
}

// Rebuilds the scan order from the recorded ids, then measures the spacing of the single queries
// that follow once polling has begun.
TEST_F(AcbFactoryTest, ScanQueriesEveryAddressThenOneEveryThreeSeconds)
{
    ASSERT_TRUE(UntilPoll());
    const u32 u32PollStart = m_u32Tick;
    /* 1..16, then one call that only wraps, then 1..15 */
    std::vector<u32> order;
    for (const Frame &f : m_frames) {
        if (((f.u32Id >> 8) & 0xFF) == ACB_FN_ADDR_QUERY) {
            // The mask drops bit 23, which is set in these ids: 0x1B81 gives 0x81 and so address
            // 1, 0x1B90 gives 0x90 and so address 16.
            order.push_back((f.u32Id >> 16) & 0x7F);
            EXPECT_EQ(std::vector<u8>(8, 0), f.data);
        }
    }
    // 16 queries in the first round and 15 in the second make 31. The second round ends before
    // address 16, which is why that id is found only once below.
    ASSERT_EQ(31u, order.size());
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(i + 1, order[i]);
    }
    EXPECT_EQ(1u, order[16]);
    EXPECT_EQ(AcbId(1, 0x50), 0x1B8150FEu);
    EXPECT_EQ(1u, FramesWithId(0x1B9050FEu).size()) << "address 16 once in the scan";
    // 90 ticks hold three queries at 30 ticks each. With three seconds between queries, a second
    // is ten ticks.
    Tick(90);
    std::vector<u32> ticks;
    for (const Frame &f : m_frames) {
        // The tick limit keeps the scan's own queries out, as they carry the same function code.
        if (((f.u32Id >> 8) & 0xFF) == ACB_FN_ADDR_QUERY && f.u32Tick > u32PollStart) {
            ticks.push_back(f.u32Tick);
        }
    }
    ASSERT_EQ(3u, ticks.size());
    EXPECT_EQ(30u, ticks[1] - ticks[0]);
    EXPECT_EQ(30u, ticks[2] - ticks[1]);
}

// Follows three boards from the scan to their stored records, live signals and serial texts. The
// third has the largest serial that fits in 18 bits and the last valid month.
TEST_F(AcbFactoryTest, ThreeBoardsGetIdsRecordsAndSignals)
{
    m_boards = {{1, 0xE001, T(25, 6, 1001)}, {2, 0xE002, T(25, 7, 1002)}, {5, 0xF0F0, T(26, 12, 262143)}};
    ASSERT_TRUE(UntilPoll());
    // Gives the boards time to be polled, since the voltage and the communication state checked
    // below come from the running boards and not from the scan alone.
    Tick(100);
    ASSERT_EQ(3u, Boards().size());
    for (const Board &b : m_boards) {
        CAcbEquipment *pBoard = BoardAt(b.u8Addr);
        ASSERT_NE(nullptr, pBoard) << int(b.u8Addr);
        EquipInfo stRec = {};
        ASSERT_EQ(1u, RecordsOf(ACB_TYPE, pBoard->GetEquipId(), &stRec));
        // The record's ordinal holds the bus address, so it has to follow a board that moves.
        EXPECT_EQ(b.u8Addr, stRec.u16Ordinal);
        u16 u16S = 0;
        u32 u32T = 0;
        // In the stored record the name field holds the binary identity, two bytes and then four.
        // memcpy is used because the bytes need not be aligned for a u32.
        memcpy(&u16S, stRec.au8Name, 2);
        memcpy(&u32T, stRec.au8Name + 2, 4);
        EXPECT_EQ(b.u16S, u16S);
        EXPECT_EQ(b.u32T, u32T);
        EXPECT_EQ(b.u8Addr, U32(pBoard, ACB_SET_ADDR_COPY));
        EXPECT_EQ(0x11223344u, U32(pBoard, ACB_SIG_ITEM1));
        EXPECT_EQ(3u, U32(pBoard, ACB_SIG_ITEM5));
        EXPECT_EQ(b.u8Addr, U32(pBoard, ACB_SIG_SWITCH_ADDR));
        EXPECT_FLOAT_EQ(100.0f, F(pBoard, ACB_SIG_RATED_CAP));
        // Four characters and a terminator; the zero fill keeps the text terminated for the string
        // comparison.
        char acVer[5] = {};
        ASSERT_EQ(0, pBoard->GetSigValue(ACB_SIG_SW_VER, acVer));
        EXPECT_STREQ("V107", acVer);
        EquipInfo stInfo = {};
        ASSERT_EQ(0, pBoard->GetEquipInfo(&stInfo));
        EXPECT_EQ(m_pManager->FindEquip(ACB_GROUP_ID), Group());
        EXPECT_EQ(1u, U32(pBoard, ACB_SIG_COMM));
        EXPECT_FLOAT_EQ(b.fVolt, F(pBoard, 0x1006));
        // The live name is 20 characters with no room for a terminator, so the copy has one zero
        // byte more.
        char acSerial[21] = {};
        memcpy(acSerial, stInfo.au8Name, 20);
        // The last of these twelve characters is the address as a digit. Adding to '0' works only
        // for addresses below 10, which 1, 2 and 5 are.
        EXPECT_EQ(std::string("ZEVKAPH0000") + char('0' + b.u8Addr), std::string(acSerial, 12));
        EXPECT_TRUE(pBoard->IsRegistered());
    }
    EquipInfo stInfo = {};
    ASSERT_EQ(0, BoardAt(5)->GetEquipInfo(&stInfo));
    /* year 26 -> 'Q', month 12 -> 'C', serial 262143 */
    EXPECT_EQ("QC262143", std::string(reinterpret_cast<const char *>(stInfo.au8Name) + 12, 8));
    ASSERT_EQ(0, BoardAt(1)->GetEquipInfo(&stInfo));
    // Year 25 gives 'P', month 6 gives '6', and serial 1001 is padded to six digits as 001001.
    EXPECT_EQ("P6001001", std::string(reinterpret_cast<const char *>(stInfo.au8Name) + 12, 8));
    // One line per board, although the boards were polled for 100 ticks since: a known board isn't
    // reported as new again.
    EXPECT_EQ(3u, LogCount("NEW Id:0x"));
    EXPECT_EQ(3u, LogCount("Found KAPH "));
    char acLine[64];
    snprintf(acLine, sizeof(acLine), "NEW Id:0x%x,S:0xf0f0 %x", BoardAt(5)->GetEquipId(), m_boards[2].u32T);
    EXPECT_EQ(1u, LogCount(acLine)) << acLine;
}

// The identity decides the equipment id, not the address. A known identity at a new address keeps
// its id, and an unknown one at a held address gets a fresh id.
TEST_F(AcbFactoryTest, MovedBoardKeepsItsIdAndNewBoardAtAHeldAddressReplacesTheOld)
{
    m_boards = {{2, 0xE002, T(25, 7, 1002)}, {3, 0xE003, T(25, 7, 1003)}};
    ASSERT_TRUE(UntilPoll());
    // The ids are saved as numbers, because the rescan may delete the objects they came from.
    const u16 u16Id2 = BoardAt(2)->GetEquipId();
    const u16 u16Id3 = BoardAt(3)->GetEquipId();
    /* the board of address 2 moves to 7; a new board takes address 3 */
    m_boards = {{7, 0xE002, T(25, 7, 1002)}, {3, 0xE0AA, T(25, 8, 77)}};
    Restart();
    ASSERT_TRUE(UntilPoll());
    Tick(5);
    ASSERT_EQ(2u, Boards().size());
    ASSERT_NE(nullptr, BoardAt(7));
    EXPECT_EQ(u16Id2, BoardAt(7)->GetEquipId());
    EXPECT_EQ(7u, U32(BoardAt(7), ACB_SET_ADDR_COPY));
    EquipInfo stRec = {};
    ASSERT_EQ(1u, RecordsOf(ACB_TYPE, u16Id2, &stRec));
    // The move is written to the stored record as well, otherwise the next start would begin from
    // address 2.
    EXPECT_EQ(7u, stRec.u16Ordinal);
    EXPECT_EQ(1u, LogCount("EqNo.2>7R"));
    ASSERT_NE(nullptr, BoardAt(3));
    EXPECT_NE(u16Id3, BoardAt(3)->GetEquipId());
    char acDel[32];
    snprintf(acDel, sizeof(acDel), "Del:0x%x", u16Id3);
    EXPECT_EQ(1u, LogCount(acDel));
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Id3));
    EXPECT_EQ(1u, RecordsOf(ACB_TYPE, u16Id3)) << "the old board's record stays for its return";
    /* the old board comes back at 9: its id again */
    m_boards.push_back({9, 0xE003, T(25, 7, 1003)});
    Restart();
    ASSERT_TRUE(UntilPoll());
    ASSERT_NE(nullptr, BoardAt(9));
    // The record was stored for address 3, yet it is found from address 9, so the lookup goes by
    // identity.
    EXPECT_EQ(u16Id3, BoardAt(9)->GetEquipId());
}

// Losing communication and being removed are separate steps: silence only marks the board, and a
// rescan is what deletes it.
TEST_F(AcbFactoryTest, SilentBoardGoesOnlyAtTheNextRescan)
{
    m_boards = {{1, 0xE001, T(25, 6, 1)}, {4, 0xE004, T(25, 6, 4)}};
    ASSERT_TRUE(UntilPoll());
    const u16 u16Id4 = BoardAt(4)->GetEquipId();
    m_boards[1].bGone = true;
    // 304 ticks without an answer are enough for the board to count as silent.
    Tick(49 * 6 + 10);
    ASSERT_NE(nullptr, m_pManager->FindEquip(u16Id4)) << "still there until a rescan";
    EXPECT_EQ(0u, U32(m_pManager->FindEquip(u16Id4), ACB_SIG_COMM));
    // A silent board's readings turn invalid, so the last measured voltage isn't shown as current.
    EXPECT_TRUE(Invalid(m_pManager->FindEquip(u16Id4), 0x1006));
    EXPECT_EQ(1u, U32(BoardAt(1), ACB_SIG_COMM));
    /* "Clear Communication Fail KAPH" asks for the rescan */
    const u32 u32One = 1;
    ASSERT_EQ(0, Group()->SetSig(ACB_GROUP_ID, 0x2005, &u32One));
    EXPECT_EQ(1u, U32(Group(), ACBG_SET_RESCAN));
    // One tick more than the 30 between two polling queries, after which the factory must have
    // left the polling state.
    Tick(31);
    EXPECT_NE(ACB_ST_POLL, m_pFactory->GetState());
    ASSERT_TRUE(UntilPoll());
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Id4));
    ASSERT_NE(nullptr, BoardAt(1));
    // The request is cleared once served; left set, it would keep asking for rescans.
    EXPECT_EQ(0u, U32(Group(), ACBG_SET_RESCAN));
}

TEST_F(AcbFactoryTest, IdentitiesThatFailTheirChecksChangeNothing)
{
    struct Case {
        u16 u16S;
        u32 u32T;
        bool bTaken;
    };
    // The cases sit on the limits: the first word is taken from 0xE000 to 0xFFFF and refused at
    // 0xDFFF, and month 12 is taken while 13 and 15 are refused.
    const Case kCases[] = {
        {0xDFFF, T(25, 6, 1), false}, {0xE000, T(25, 6, 1), true},  {0xFFFF, T(25, 12, 1), true},
        {0xE000, T(25, 13, 1), false}, {0xE000, T(25, 15, 1), false}, {0x0000, 0, false},
    };
    ASSERT_TRUE(UntilPoll());
    // Each case has its own address, so an accepted identity can't replace the one before it.
    u8 u8Addr = 1;
    for (const Case &c : kCases) {
        const u32 u32Before = static_cast<u32>(Boards().size());
        PostToFactory(u8Addr, ACB_PROTOCOL, 0x50, Item(2, c.u16S, c.u32T));
        EXPECT_EQ(c.bTaken ? u32Before + 1 : u32Before, Boards().size()) << std::hex << c.u16S << " " << c.u32T;
        EXPECT_EQ(c.bTaken, BoardAt(u8Addr) != nullptr);
        ++u8Addr;
        // Brings the factory back to polling, so that each case starts from the same state.
        UntilPoll();
    }
    EXPECT_EQ(2u, LogCount("NEW Id:0x"));
}

TEST_F(AcbFactoryTest, RefusesBadFramesTextsAndOtherSenders)
{
    m_boards = {{1, 0xE001, T(25, 6, 1)}};
    ASSERT_TRUE(UntilPoll());
    CAcbEquipment *pBoard = BoardAt(1);
    ASSERT_NE(nullptr, pBoard);
    // Both copies start zeroed because the whole structures are compared byte by byte below.
    EquipInfo stBefore = {};
    ASSERT_EQ(0, pBoard->GetEquipInfo(&stBefore));
    /* a character outside 0-9, a-z, A-Z in item 3 or 4 */
    for (u8 c : {static_cast<u8>(' '), static_cast<u8>('-'), static_cast<u8>(0), static_cast<u8>(0xC4)}) {
        // The payload is a two-byte item number and six characters. The bad one stands in the
        // middle for item 3 and first for item 4, so checking a single position wouldn't be
        // enough.
        PostToFactory(1, ACB_PROTOCOL, 0x50, {0, 3, 'A', 'B', c, 'D', 'E', 'F'});
        PostToFactory(1, ACB_PROTOCOL, 0x50, {0, 4, c, 'B', 'C', 'D', 'E', 'F'});
    }
    EquipInfo stAfter = {};
    ASSERT_EQ(0, pBoard->GetEquipInfo(&stAfter));
    EXPECT_EQ(0, memcmp(&stBefore, &stAfter, sizeof(EquipInfo)));
    /* another protocol, a length above 8, another sender: no identity taken */
    PostToFactory(6, 0x21, 0x50, Item(2, 0xE006, T(25, 6, 6)));
    // The last two arguments are the sender and the length. Each of these frames breaks one rule
    // and carries an otherwise acceptable identity, so a refusal can only come from that rule.
    PostToFactory(6, ACB_PROTOCOL, 0x50, Item(2, 0xE006, T(25, 6, 6)), 12, 9);
    PostToFactory(6, ACB_PROTOCOL, 0x50, Item(2, 0xE006, T(25, 6, 6)), 5);
    EXPECT_EQ(nullptr, BoardAt(6));
    EXPECT_EQ(1u, Boards().size());
    /* a short payload */
    PostToFactory(6, ACB_PROTOCOL, 0x50, {0, 2, 0xE0}, 12, 8);
    // The frame claims eight bytes but carries three, ending in the middle of the first identity
    // word.
    EXPECT_EQ(nullptr, BoardAt(6));
    /* item 5: minor 25 gives V125 */
    PostToFactory(1, ACB_PROTOCOL, 0x50, {0, 5, 0, 3, 0, 1, 0, 25});
    // The last two words of item 5 are 1 and 25, which join to V125. The minor part has two
    // digits, as V107 shows for the scripted boards.
    char acVer[5] = {};
    ASSERT_EQ(0, pBoard->GetSigValue(ACB_SIG_SW_VER, acVer));
    EXPECT_STREQ("V125", acVer);
}

// The gate covers both the factory's own sending and the frames it receives, and closing it later
// doesn't remove boards already found.
TEST_F(AcbFactoryTest, NothingHappensWhileTheBatteryTypeIsNotLithium)
{
    m_pSys->SetU(0x2022, 1);
    m_boards = {{1, 0xE001, T(25, 6, 1)}};
    Tick(300);
    // Posted straight to the factory, since with no queries sent no board would answer by itself.
    PostToFactory(1, ACB_PROTOCOL, 0x50, Item(2, 0xE001, T(25, 6, 1)));
    EXPECT_EQ(0u, m_u32Regs);
    EXPECT_TRUE(m_frames.empty());
    EXPECT_EQ(nullptr, Group());
    EXPECT_TRUE(Boards().empty());
    /* boards found meanwhile stay when the type changes */
    m_pSys->SetU(0x2022, 6);
    ASSERT_TRUE(UntilPoll());
    ASSERT_EQ(1u, Boards().size());
    // Marks where the later frames begin, so the scan made while the gate was open isn't counted.
    const size_t uFrames = m_frames.size();
    m_pSys->SetU(0x2022, 1);
    Tick(200);
    EXPECT_EQ(1u, Boards().size());
    // Boards already found may go on sending, so only the two kinds of frame the factory itself
    // sends are ruled out.
    for (size_t i = uFrames; i < m_frames.size(); ++i) {
        EXPECT_NE(ACB_FN_ADDR_QUERY, (m_frames[i].u32Id >> 8) & 0xFF) << "the factory sends nothing";
        EXPECT_NE(IVRA_MSG_PORT_SEND, m_frames[i].u16MsgType);
    }
}

}  // namespace
}  // namespace acbtest
