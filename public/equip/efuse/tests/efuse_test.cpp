/* The e-fuse factory and boards against scripted boards on the master/slave port's queue (module 18). */
#include <string>
#include <vector>

#include "efuse_equipment.h"
#include "efuse_factory.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "model_fixture.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// The factory and the boards under test are given this module as their port, so whatever they send
// lands in the queue that Pump drains.
constexpr u16 kPort = IVRA_MODULE_PORT_MSP5;

// One frame the code under test sent, as Pump took it apart: the tick it was collected in, the
// address, the command with its two bytes joined, and the data behind the command.
struct Sent {
    u32 u32Tick;
    u8 u8Addr;
    u16 u16Cmd;
    std::vector<u8> data;
};

// Registering the port's queue needs a task id, and this task exists to supply one. It must not
// return, so it sleeps in a loop; the test code reads the queue itself.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* The system equipment as the e-fuse reads and writes it. */
class CTestSystem : public CIvraEquipmentBase {
public:
    explicit CTestSystem(const EquipInfo *pstInfo) : CIvraEquipmentBase(pstInfo, 0) {}
    // The overrides are stubs that report 0. The tests and the e-fuse code work on this
    // equipment's signal values, which live in the data set up by InitEquipData.
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};
// Rows are paired with kSysSigs by index and carry the same ids. A signal added to one table must
// be added to the other and to the count of 4 handed to InitEquipData in AddSystem.
const EquipSigSampleAttr kSysAttrs[] = {{0x2101, 0, nullptr, nullptr, nullptr, 0, 0},
                                        {0x2498, 0, nullptr, nullptr, nullptr, 0, 0},
                                        {0x2499, 0, nullptr, nullptr, nullptr, 0, 0},
                                        {0x2510, 0, nullptr, nullptr, nullptr, 0, 0}};
const EquipSigDesc kSysSigs[] = {{0x2101, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[0]},
                                 {0x2498, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[1]},
                                 {0x2499, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[2]},
                                 {0x2510, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[3]}};

// Most significant byte first, the order of numbers in frame data: 0x42560000 becomes 42 56 00 00.
std::vector<u8> Be32(u32 v)
{
    return {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
}
// Copies the bit pattern, where a cast would convert the value: 53.5f gives 0x42560000, not 53.
u32 Bits(float f)
{
    u32 u = 0;
    memcpy(&u, &f, 4);
    return u;
}

// Fixture that plays the port and the boards behind it. Tick runs the factory and the board, Pump
// sorts what they sent into m_regs, m_unregs and m_sent, and Answer, when switched on, feeds
// replies back through ToBoard. ToFactory and ToBoard also let a test inject a single frame by
// hand.
class EfuseTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        static u32 s_u32Idle = 0;
        // The id is static, so the first test creates the task and the later ones in the same
        // process reuse it. The queue and the factory are set up anew for each test.
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EFUSEIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPort, s_u32Idle, 0x1, 4096));
        // The factory covers addresses 12 and 13 and belongs to the fixture, which calls
        // CreateEquip from Tick and deletes it in TearDown.
        m_pFactory = new CEfuseFactory(12, 13, kPort);
    }
    void TearDown() override
    {
        // The ids are copied out before the first deletion, because deleting changes the manager's
        // list and a walk over the live list would skip entries.
        u16 au16Ids[EQM_MAX_EQUIPS] = {};
        const u16 u16Num = m_pManager->GetEquipNum();
        (void)m_pManager->GetEquipIdList(au16Ids);
        for (u16 i = 0; i < u16Num; ++i) {
            (void)SysMaintain_DelEquip(au16Ids[i]);
        }
        ModelTest::TearDown();
        delete m_pFactory;
        MsgHead *pstMsg = nullptr;
        // Messages left over would otherwise turn up in the next test's Pump, since the same port
        // is used again. The zero timeout ends the loop as soon as the queue is empty.
        while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
    // u32TwoBoards goes to 0x2499: 1 gives each address a board of its own, 0 maps both to one
    // board. u32CtrlMode goes to 0x2101: 1 is manual switching, 0 automatic. Call it once per
    // test, before anything that needs the system equipment.
    void AddSystem(u32 u32TwoBoards = 1, u32 u32CtrlMode = 1)
    {
        const EquipInfo st = {1, 0x8001, 0, {}};
        m_pSys = new CTestSystem(&st);
        ASSERT_EQ(0, m_pSys->InitEquipData(kSysSigs, 4, 1, nullptr));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSys));
        ASSERT_EQ(0, EquipSetU32(m_pSys, 0x2499, u32TwoBoards));
        ASSERT_EQ(0, EquipSetU32(m_pSys, 0x2101, u32CtrlMode));
    }
    // Builds a received message: key low byte first, status, address, length and command high byte
    // first, then the data. The caller frees the result.
    static MsgHead *Frame(u16 u16Key, u8 u8Status, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data, u16 u16Type)
    {
        // The length counts the two command bytes as well: three data bytes give 5, in a payload
        // of 8 + 3 = 11 bytes.
        const u16 u16Len = static_cast<u16>(data.size() + 2);
        std::vector<u8> p = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), u8Status, u8Addr,
                             static_cast<u8>(u16Len >> 8), static_cast<u8>(u16Len), static_cast<u8>(u16Cmd >> 8),
                             static_cast<u8>(u16Cmd)};
        p.insert(p.end(), data.begin(), data.end());
        MsgHead *pstMsg = IVRA_MsgAlloc(kPort, u16Type, 0, static_cast<u16>(p.size()));
        memcpy(IVRA_MsgPayload(pstMsg), p.data(), p.size());
        return pstMsg;
    }
    // Frames for the factory carry the equipment type as key, the value the factory registers its
    // commands with. The message stays the caller's after OnDeviceMsg, so it is freed here.
    u16 ToFactory(u8 u8Addr, u16 u16Cmd, u8 u8Status = 0)
    {
        MsgHead *pstMsg = Frame(IVRA_EQUIP_TYPE_EFUSE, u8Status, u8Addr, u16Cmd, {0xFF, 0xFF, 0}, IVRA_MSG_PORT_SEND);
        const u16 u16Ret = m_pFactory->OnDeviceMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    // Frames for a board carry its equipment id as key and its present address, so the helper
    // still fits after a board has been readdressed.
    u16 ToBoard(CEfuseEquipment *pBoard, u16 u16Cmd, const std::vector<u8> &data, u8 u8Status = 0)
    {
        MsgHead *pstMsg = Frame(pBoard->GetEquipId(), u8Status, static_cast<u8>(pBoard->Addr()), u16Cmd, data,
                                IVRA_MSG_PORT_CAN_SEND);
        const u16 u16Ret = pBoard->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    // Empties the port's queue and sorts the messages by type; messages of other types are
    // dropped. It has to run before a test looks at m_sent, m_regs or m_unregs, as frames stay in
    // the queue until then.
    void Pump()
    {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0) {
            const u8 *p = IVRA_MsgPayload(pstMsg);
            const std::vector<u8> b(p, p + pstMsg->u16PayloadLen);
            if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
                m_regs.push_back(b);
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
                m_unregs.push_back(b);
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && b.size() >= 6 && b[0] == 1) {
                // Checks each sent frame's own length field, which counts what follows it: three
                // data bytes and the command make 5, and with the four bytes in front the payload
                // is 9 bytes long.
                EXPECT_EQ(static_cast<size_t>(((b[2] << 8) | b[3]) + 4), b.size());
                m_sent.push_back({m_u32Tick, b[1], static_cast<u16>((b[4] << 8) | b[5]),
                                  std::vector<u8>(b.begin() + 6, b.end())});
            }
            IVRA_MsgFree(pstMsg);
        }
        // Replies are given after the queue has been emptied. Frames the board sends in reaction
        // to them wait in the queue for the next Pump and are stamped with that tick.
        if (m_bAnswer && m_pBoard != nullptr) {
            Answer();
        }
    }
    /* A scripted board: acknowledges queued frames, answers the configuration and the queries. */
    void Answer()
    {
        std::vector<Sent> now;
        now.swap(m_pending);
        // m_uSeen is the index of the first frame not yet answered, so no frame is answered twice.
        // A test that clears m_sent while answering must set m_uSeen back to 0, or new frames
        // below the old index get no reply.
        for (size_t i = m_uSeen; i < m_sent.size(); ++i) {
            now.push_back(m_sent[i]);
        }
        m_uSeen = m_sent.size();
        for (const Sent &s : now) {
            switch (s.u16Cmd) {
                // The third data byte 0 means accepted and the last byte is the number of loads.
                // This reply takes the board from state 0 to 1.
                case EFUSE_CMD_CONFIG: (void)ToBoard(m_pBoard, s.u16Cmd, {0xFF, 0xFF, 0, 0, 1, m_u8Loads}); break;
                case EFUSE_CMD_INPUT_INIT:
                case EFUSE_CMD_LOAD_INIT:
                case EFUSE_CMD_OVERCURRENT:
                    // The first data byte is the queue entry's tag and is echoed, since the board
                    // removes its queue head on a matching tag. With m_bAck off these frames stay
                    // unacknowledged while the other commands are still answered.
                    if (m_bAck) {
                        (void)ToBoard(m_pBoard, s.u16Cmd, {s.data[0], 0xFF, 0});
                    }
                    break;
                case EFUSE_CMD_VOLTAGE: {
                    // Three leading bytes, a count of 1, then the value: 53.5 goes out as 42 56 00
                    // 00.
                    std::vector<u8> d = {0xFF, 0xFF, 0, 1};
                    const std::vector<u8> v = Be32(Bits(53.5f));
                    d.insert(d.end(), v.begin(), v.end());
                    (void)ToBoard(m_pBoard, s.u16Cmd, d);
                    break;
                }
                // State, current and fault queries stay unanswered. The voltage replies alone keep
                // the link from being taken for lost.
                default: break;
            }
        }
    }
    // One tick stands for 100 ms. The factory runs first, then the board, then Pump, so frames of
    // a tick are collected and answered before the next one. bFactory = false keeps the factory's
    // search frames out of tests that made their board directly.
    void Tick(u32 u32Count = 1, bool bFactory = true)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            ++m_u32Tick;
            if (bFactory) {
                (void)m_pFactory->CreateEquip();
            }
            if (m_pBoard != nullptr && m_pManager->FindEquip(m_pBoard->GetEquipId()) == m_pBoard) {
                (void)m_pBoard->Run();
            }
            Pump();
        }
    }
    std::vector<Sent> SentOf(u16 u16Cmd) const
    {
        std::vector<Sent> out;
        for (const Sent &s : m_sent) {
            if (s.u16Cmd == u16Cmd) {
                out.push_back(s);
            }
        }
        return out;
    }
    // The search resumes one character after each hit, so overlapping matches are counted too.
    u32 LogCount(const std::string &text) const
    {
        const std::string log = RunLog();
        u32 n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
    // Null both when the id is not registered and when it belongs to equipment of another kind, so
    // tests use it to check for creation and for removal.
    CEfuseEquipment *Board(u16 u16Id) { return dynamic_cast<CEfuseEquipment *>(m_pManager->FindEquip(u16Id)); }
    /* A board created directly at address 12 (id 49). */
    void MakeBoard()
    {
        // The default arguments put the system in manual mode, so automatic switching adds no
        // frames of its own.
        AddSystem();
        const EquipInfo st = {EFUSE_FIRST_ID, IVRA_EQUIP_TYPE_EFUSE, 1, {}};
        m_pBoard = new CEfuseEquipment(&st, m_u32Handle);
        ASSERT_EQ(0, m_pBoard->Init(kPort, 12));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pBoard));
        // Init has already sent its registrations. They are collected here and the sent list is
        // emptied, so that a test finds its own first frame at index 0.
        Pump();
        m_sent.clear();
        m_uSeen = 0;
    }

    CEfuseFactory *m_pFactory = nullptr;
    CTestSystem *m_pSys = nullptr;
    // Set by MakeBoard alone. In tests that let the factory create the boards it stays null, so
    // Tick does not run those boards and Answer is not called.
    CEfuseEquipment *m_pBoard = nullptr;
    bool m_bAnswer = false;
    bool m_bAck = true;
    u8 m_u8Loads = 10;
    // Belongs to m_sent: the number of its frames Answer has dealt with.
    size_t m_uSeen = 0;
    std::vector<Sent> m_pending;
    std::vector<Sent> m_sent;
    // Raw payloads of the registrations, in the order sent; the factory's own two come before
    // those of a board it creates.
    std::vector<std::vector<u8>> m_regs;
    std::vector<std::vector<u8>> m_unregs;
    // Counts on through a whole test, even when m_sent is cleared, so differences between frame
    // ticks stay meaningful.
    u32 m_u32Tick = 0;
};

TEST_F(EfuseTest, RangeOfAtMostTwoAddresses)
{
    // The low half is the first address and the high half the last. 12 to 14 is three addresses
    // and 13 to 12 runs backwards; both are refused and logged.
    EXPECT_EQ(1, Efuse_RegFactory((14u << 16) | 12u, kPort));
    EXPECT_EQ(1, Efuse_RegFactory((12u << 16) | 13u, kPort));
    EXPECT_EQ(2u, LogCount("EFUSE:Para ERR"));
}

TEST_F(EfuseTest, RegistrationWaitsForTheSystemThenSearchesInTurn)
{
    // This call is made directly and not through Tick, so it does not count in the ticks compared
    // below.
    EXPECT_EQ(1, m_pFactory->CreateEquip());
    Pump();
    EXPECT_TRUE(m_regs.empty());
    EXPECT_TRUE(m_sent.empty()) << "nothing is searched before the system equipment exists";
    AddSystem();
    Tick(60);
    ASSERT_EQ(2u, m_regs.size());
    // Payload layout: address (0xFF here), first and last command, message type 0x603 and key
    // 0x8033, each low byte first, then a 0.
    EXPECT_EQ((std::vector<u8>{0xFF, 0x01, 0xCB, 0x01, 0xCB, 0x03, 0x06, 0x33, 0x80, 0}), m_regs[0]);
    EXPECT_EQ((std::vector<u8>{0xFF, 0x28, 0xCB, 0x28, 0xCB, 0x03, 0x06, 0x33, 0x80, 0}), m_regs[1]);
    std::vector<std::pair<u32, u8>> searches;
    for (const Sent &s : SentOf(EFUSE_CMD_SEARCH)) {
        searches.emplace_back(s.u32Tick, s.u8Addr);
    }
    // One search goes out every 20 calls, for one address at a time, and after the last address
    // the turn comes back to the first.
    EXPECT_EQ((std::vector<std::pair<u32, u8>>{{20, 12}, {40, 13}, {60, 12}}), searches);
}

TEST_F(EfuseTest, BoardsAreCreatedUnderTheirIds)
{
    AddSystem(1);
    // One factory call with the system equipment present, before any answer is handed in.
    Tick(1);
    ASSERT_EQ(0, ToFactory(12, EFUSE_CMD_SEARCH));
    CEfuseEquipment *a = Board(EFUSE_FIRST_ID);
    ASSERT_NE(nullptr, a);
    EquipInfo st = {};
    ASSERT_EQ(0, a->GetEquipInfo(&st));
    EXPECT_EQ(1u, st.u16Ordinal);
    EXPECT_EQ(12u, U32(a, EFUSE_SIG_ADDR));
    EXPECT_EQ(1u, U32(a, EFUSE_SIG_BOARD_NO));
    // The present mask has one bit per board: 1 for the first alone, 3 once the second has been
    // created as well.
    EXPECT_EQ(1u, U32(m_pSys, EFUSE_SYS_PRESENT));
    EXPECT_EQ(1u, U32(m_pSys, EFUSE_SYS_CHANGED));
    EXPECT_TRUE(SysMaintain_GetManager()->HasEquip(EFUSE_FIRST_ID));
    Pump();
    /* the six command ranges of its address, answers to module 1 under its id */
    ASSERT_EQ(2u + 6u, m_regs.size());
    const u16 kRanges[6][2] = {{0xCB28, 0xCB28}, {0xCB30, 0xCB49}, {0xCB4B, 0xCB4F},
                               {0xCB51, 0xCB5D}, {0xCB60, 0xCB61}, {0xE1FB, 0xE1FB}};
    for (size_t i = 0; i < 6; ++i) {
        // Skips the factory's own two registrations, which were sent in the first tick.
        const std::vector<u8> &b = m_regs[2 + i];
        EXPECT_EQ(12u, b[0]);
        EXPECT_EQ(kRanges[i][0], b[1] | (b[2] << 8));
        EXPECT_EQ(kRanges[i][1], b[3] | (b[4] << 8));
        EXPECT_EQ(0x604u, b[5] | (b[6] << 8));
        EXPECT_EQ(EFUSE_FIRST_ID, b[7] | (b[8] << 8));
    }
    /* the last address: only a second answer 50 to 150 calls after the first */
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    EXPECT_TRUE(m_pFactory->LastPending());
    Tick(30);
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    EXPECT_EQ(nullptr, Board(EFUSE_SECOND_ID)) << "too soon";
    // 30 + 20 = 50 calls after the first answer. The early answer at 30 neither created the board
    // nor restarted the count, otherwise this one would be at 20 and too soon as well.
    Tick(20);
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    CEfuseEquipment *b = Board(EFUSE_SECOND_ID);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(0, b->GetEquipInfo(&st));
    EXPECT_EQ(2u, st.u16Ordinal);
    EXPECT_EQ(3u, U32(m_pSys, EFUSE_SYS_PRESENT));
    EXPECT_FALSE(m_pFactory->LastPending());
}

TEST_F(EfuseTest, PendingLastAddressExpires)
{
    AddSystem(1);
    Tick(1);
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    // 152 calls are past the window's end at 150, so the waiting state is dropped and the next
    // answer counts as a first one.
    Tick(152);
    EXPECT_FALSE(m_pFactory->LastPending());
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    EXPECT_EQ(nullptr, Board(EFUSE_SECOND_ID)) << "a first answer again";
}

TEST_F(EfuseTest, OneBoardModeMapsBothAddressesToOneBoard)
{
    AddSystem(0);
    Tick(1);
    ASSERT_EQ(0, ToFactory(12, EFUSE_CMD_SEARCH));
    CEfuseEquipment *a = Board(EFUSE_FIRST_ID);
    ASSERT_NE(nullptr, a);
    EquipInfo st = {};
    ASSERT_EQ(0, a->GetEquipInfo(&st));
    // The ordinal is 0 when there is a single board, against 1 and 2 when there are two.
    EXPECT_EQ(0u, st.u16Ordinal);
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    Tick(50);
    // The last address needs its second answer in this mode too. It moves the existing board to 13
    // and creates no second one.
    ASSERT_EQ(0, ToFactory(13, EFUSE_CMD_SEARCH));
    EXPECT_EQ(1u, m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_EFUSE));
    EXPECT_EQ(13u, a->Addr()) << "readdressed";
    EXPECT_EQ(13u, U32(a, EFUSE_SIG_ADDR));
    Pump();
    ASSERT_FALSE(m_unregs.empty());
    // The last byte is the address given up, the old 12, so frames for it no longer reach the
    // board.
    EXPECT_EQ((std::vector<u8>{0, 1, 12}), m_unregs.back());
}

TEST_F(EfuseTest, AnnouncementResetsTheBoardOutOfRangeIsIgnored)
{
    AddSystem(1);
    Tick(1);
    ASSERT_EQ(0, ToFactory(12, EFUSE_CMD_SEARCH));
    CEfuseEquipment *a = Board(EFUSE_FIRST_ID);
    ASSERT_NE(nullptr, a);
    Pump();
    m_sent.clear();
    EXPECT_EQ(1, ToFactory(14, EFUSE_CMD_ANNOUNCE));
    Pump();
    EXPECT_TRUE(m_sent.empty()) << "no answer outside the range";
    // Takes the board to state 1 first, so that the return to 0 after the announcement can be
    // seen.
    ASSERT_EQ(0, ToBoard(a, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 4}));
    EXPECT_EQ(1u, a->InitState());
    EXPECT_EQ(0, ToFactory(12, EFUSE_CMD_ANNOUNCE));
    Pump();
    // The factory answers an announcement with the same command, sent to the address that
    // announced itself.
    ASSERT_EQ(1u, SentOf(EFUSE_CMD_ANNOUNCE).size());
    EXPECT_EQ(12u, SentOf(EFUSE_CMD_ANNOUNCE)[0].u8Addr);
    EXPECT_EQ(0u, a->InitState()) << "reset";
}

TEST_F(EfuseTest, DeleteRequestRemovesTheBoardAtTheNextSearch)
{
    AddSystem(1);
    Tick(1);
    ASSERT_EQ(0, ToFactory(12, EFUSE_CMD_SEARCH));
    CEfuseEquipment *a = Board(EFUSE_FIRST_ID);
    ASSERT_NE(nullptr, a);
    const u32 u32Zero = 0;
    EXPECT_EQ(0, a->SetSig(EFUSE_FIRST_ID, 0x2144, &u32Zero));
    // SetSig only marks the board; the factory removes it in its search step. With the one tick
    // above, these 19 calls reach the 20th, where that step runs.
    Tick(19);
    EXPECT_EQ(nullptr, Board(EFUSE_FIRST_ID));
    EXPECT_EQ(1u, LogCount("EF[0x31]DeEq"));
    // The removal must leave nothing behind: the board is gone from both managers and its bit from
    // the present mask.
    EXPECT_EQ(0u, U32(m_pSys, EFUSE_SYS_PRESENT));
    EXPECT_FALSE(SysMaintain_GetManager()->HasEquip(EFUSE_FIRST_ID));
}

TEST_F(EfuseTest, FailedCreationUndoesEveryStep)
{
    AddSystem(1);
    Tick(1);
    /* the maintenance manager refuses: nothing stays with the manager */
    SysMaintain_GetManager()->RefuseAddsForTest(true);
    // The factory reports 0 although the creation failed; the failure shows in what is missing
    // afterwards.
    ASSERT_EQ(0, ToFactory(12, EFUSE_CMD_SEARCH));
    SysMaintain_GetManager()->RefuseAddsForTest(false);
    EXPECT_EQ(nullptr, m_pManager->FindEquip(EFUSE_FIRST_ID));
    EXPECT_EQ(0u, U32(m_pSys, EFUSE_SYS_PRESENT));
    Pump();
    ASSERT_FALSE(m_unregs.empty()) << "its address dropped again";
    EXPECT_EQ((std::vector<u8>{0, 1, 12}), m_unregs.back());
}

TEST_F(EfuseTest, StartUpSequenceWithAcknowledgements)
{
    MakeBoard();
    m_bAnswer = true;
    Tick(200, false);
    EXPECT_TRUE(m_pBoard->InitDone());
    /* the order of the first frame of each kind */
    std::vector<u16> order;
    // Merges neighbouring frames of one kind. A kind that came back after another had started
    // would add a further entry and fail the comparison.
    for (const Sent &s : m_sent) {
        if ((s.u16Cmd == EFUSE_CMD_CONFIG || s.u16Cmd == EFUSE_CMD_INPUT_INIT || s.u16Cmd == EFUSE_CMD_LOAD_INIT ||
             s.u16Cmd == EFUSE_CMD_OVERCURRENT) &&
            (order.empty() || order.back() != s.u16Cmd)) {
            order.push_back(s.u16Cmd);
        }
    }
    EXPECT_EQ((std::vector<u16>{EFUSE_CMD_CONFIG, EFUSE_CMD_INPUT_INIT, EFUSE_CMD_LOAD_INIT, EFUSE_CMD_OVERCURRENT}),
              order);
    const std::vector<Sent> inputs = SentOf(EFUSE_CMD_INPUT_INIT);
    ASSERT_EQ(1u, inputs.size()) << "acknowledged at once";
    // Expected input frame: tag and two zeros, the limits 58 and 42, two bytes 0xAA, then 60 and
    // 36, 3 + 8 + 2 + 8 = 21 bytes in all.
    std::vector<u8> expected = {0, 0, 0};
    for (float f : {58.0f, 42.0f}) {
        const std::vector<u8> v = Be32(Bits(f));
        expected.insert(expected.end(), v.begin(), v.end());
    }
    expected.push_back(0xAA);
    expected.push_back(0xAA);
    for (float f : {60.0f, 36.0f}) {
        const std::vector<u8> v = Be32(Bits(f));
        expected.insert(expected.end(), v.begin(), v.end());
    }
    // The tag depends on the entry's place in the queue, which is not under test here, so it is
    // taken from the frame itself.
    expected[0] = inputs[0].data[0];
    EXPECT_EQ(expected, inputs[0].data);
    const std::vector<Sent> loads = SentOf(EFUSE_CMD_LOAD_INIT);
    ASSERT_EQ(10u, loads.size());
    for (u8 n = 0; n < 10; ++n) {
        EXPECT_EQ(20u, loads[n].data.size());
        EXPECT_EQ(n, loads[n].data[1]);
        EXPECT_EQ(n, loads[n].data[2]);
        EXPECT_EQ(0x55, loads[n].data[3]);
        EXPECT_EQ(0xFF, loads[n].data[19]);
    }
    const std::vector<Sent> thres = SentOf(EFUSE_CMD_OVERCURRENT);
    ASSERT_EQ(10u, thres.size());
    // Load 9's threshold follows the tag and two more bytes: 15.0 is 41 70 00 00.
    EXPECT_EQ(Be32(Bits(15.0f)), std::vector<u8>(thres[9].data.begin() + 3, thres[9].data.end()));
    EXPECT_TRUE(m_pBoard->Queue().Empty());
    EXPECT_EQ(1u, LogCount("EF[0x31]EquipInit"));
    /* the queries: 0xCB31, 0xCB36, 0xCB37 each every 3 s, 0xCB38 every 30 s */
    m_sent.clear();
    m_uSeen = 0;
    // 600 ticks are 60 s: 60 / 3 = 20 frames for each of the quick queries and 60 / 30 = 2 for the
    // slow one.
    Tick(600, false);
    EXPECT_EQ(20u, SentOf(EFUSE_CMD_STATES).size());
    EXPECT_EQ(20u, SentOf(EFUSE_CMD_CURRENTS).size());
    EXPECT_EQ(20u, SentOf(EFUSE_CMD_VOLTAGE).size());
    EXPECT_EQ(2u, SentOf(EFUSE_CMD_FAULTS).size());
    EXPECT_EQ(1u, U32(m_pBoard, EFUSE_SIG_COMM));
    EXPECT_FLOAT_EQ(53.5f, F(m_pBoard, 0x1102));
}

TEST_F(EfuseTest, QueueResendsTheHeadTenTimesAndTakesOnlyItsOwnEcho)
{
    MakeBoard();
    m_bAnswer = true;
    m_bAck = false;
    // State 3 is reached although no queued frame is acknowledged, so the sequence advances
    // without waiting for its queue to empty. The bound of 100 ticks keeps a stuck sequence from
    // looping for ever.
    for (u32 i = 0; i < 100 && m_pBoard->InitState() < 3; ++i) {
        Tick(1, false);
    }
    ASSERT_EQ(3u, m_pBoard->InitState());
    ASSERT_FALSE(m_pBoard->Queue().Empty());
    /* a wrong echo leaves the queue as it is */
    const u16 u16Head = m_pBoard->Queue().Head();
    // The tag is one too high, as if the reply belonged to another entry.
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_INPUT_INIT, {static_cast<u8>(u16Head + 1), 0xFF, 0}));
    EXPECT_EQ(u16Head, m_pBoard->Queue().Head());
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_INPUT_INIT, {static_cast<u8>(u16Head), 0xFF, 1}));
    EXPECT_EQ(u16Head, m_pBoard->Queue().Head()) << "a refusal is no acknowledgement";
    m_sent.clear();
    m_uSeen = 0;
    Tick(60, false);
    /* the unacknowledged head goes out every 500 ms, ten times in all, then it is dropped */
    const std::vector<Sent> heads = SentOf(EFUSE_CMD_INPUT_INIT);
    // Sends made before the list was cleared are missing here, so fewer than ten may be seen; more
    // than ten would mean the head was not dropped in time.
    EXPECT_LE(heads.size(), 10u);
    EXPECT_GE(heads.size(), 8u);
    for (size_t i = 1; i < heads.size(); ++i) {
        EXPECT_EQ(5u, heads[i].u32Tick - heads[i - 1].u32Tick);
    }
    EXPECT_NE(u16Head, m_pBoard->Queue().Head());
}

/* An unacknowledged frame goes out ten times, one send step (500 ms) apart; the step after its
 * tenth send drops it and sends the frame behind it. */
TEST_F(EfuseTest, AnUnacknowledgedFrameGoesOutTenTimesThenTheNextOneFollows)
{
    MakeBoard();
    const float fFirst = 16.0f;
    const float fSecond = 18.0f;
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x203A, &fFirst));    /* load 0 */
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x203B, &fSecond));   /* load 1 */
    Tick(70, false);   /* 7 s: the link is not lost yet (11 s) */
    std::vector<Sent> first;
    std::vector<Sent> second;
    // A threshold frame has 7 data bytes: tag, load number in byte 1, one more byte, and the
    // float. Byte 1 tells the two writes apart.
    for (const Sent &s : SentOf(EFUSE_CMD_OVERCURRENT)) {
        ASSERT_EQ(7u, s.data.size());
        (s.data[1] == 0 ? first : second).push_back(s);
    }
    ASSERT_EQ(10u, first.size());
    for (size_t i = 1; i < first.size(); ++i) {
        EXPECT_EQ(5u, first[i].u32Tick - first[i - 1].u32Tick) << i;
    }
    ASSERT_FALSE(second.empty());
    // If the first frame starts at tick t, its tenth send is at t + 45 and the second frame
    // follows at t + 50, which fits into the 70 ticks run above.
    EXPECT_EQ(first.back().u32Tick + 5, second.front().u32Tick) << "the next frame at the step after the tenth send";
    EXPECT_EQ(first.front().data[0] + 1, second.front().data[0]) << "each frame carries its own entry";
}

TEST(EfuseQueue, RingOfTwentyUsableEntries)
{
    u32 u32Handle = 0;
    ASSERT_EQ(0u, QTA_HandleInitialize("efuse queue test", &u32Handle));
    CEfuseSendQueue q;
    EXPECT_EQ(20u, q.Free());
    u8 d[3] = {0, 1, 2};
    for (u16 i = 0; i < 20; ++i) {
        // The caller writes the tail index into the first data byte before Push. It names the slot
        // the entry will take, and the echo is later compared with it.
        d[0] = static_cast<u8>(q.Tail());
        ASSERT_EQ(0, q.Push(12, 0xCB42, d, 3, u32Handle)) << i;
        EXPECT_EQ(static_cast<u16>(19 - i), q.Free());
    }
    EXPECT_EQ(1, q.Push(12, 0xCB42, d, 3, u32Handle)) << "full at 20";
    // 20 entries less 12 leaves 8 in use and 12 free.
    for (u16 i = 0; i < 12; ++i) {
        q.DropHead(u32Handle);
    }
    EXPECT_EQ(12u, q.Free());
    // Four more make 12 in use. The pushes run past the end of the ring, so the free count must
    // also be right across the wrap.
    for (u16 i = 0; i < 4; ++i) {
        ASSERT_EQ(0, q.Push(12, 0xCB42, d, 3, u32Handle));
    }
    EXPECT_EQ(8u, q.Free()) << "wrapped: head + 20 - tail";
    // There is room for 8 entries here, so the refusal comes from the length 0 and not from a full
    // queue.
    EXPECT_EQ(1, q.Push(12, 0xCB42, d, 0, u32Handle)) << "no data";
    q.Flush(u32Handle);
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(20u, q.Free());
}

TEST_F(EfuseTest, BatchesNeedTenFreeEntries)
{
    MakeBoard();
    /* twelve threshold writes fill the queue so far that no batch starts */
    for (u16 n = 0; n < 12; ++n) {
        const float f = 10.0f;
        // n % 10 covers loads 0 to 9 and then 0 and 1 again. A repeated write to a load takes an
        // entry of its own, so 20 - 12 = 8 remain.
        ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, static_cast<u16>(0x203A + (n % 10)), &f));
    }
    EXPECT_EQ(8u, m_pBoard->Queue().Free());
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 10}));
    // 3 s is less than the 5 s the head needs for its ten sends, so no entry is dropped and the
    // free count stays at 8, below the ten a batch needs.
    Tick(30, false);
    EXPECT_EQ(1u, m_pBoard->InitState()) << "no 0xCB5C queued";
    const float f = 5.0f;
    // Writing the threshold of all ten loads at once is a batch too and is refused as a whole.
    EXPECT_EQ(1, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2039, &f));
}

TEST_F(EfuseTest, LossAfterElevenSecondsAndRestart)
{
    MakeBoard();
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 10}));
    std::vector<u8> d = {0xFF, 0xFF, 0, 1};
    const std::vector<u8> v = Be32(Bits(54.0f));
    d.insert(d.end(), v.begin(), v.end());
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_VOLTAGE, d));
    Tick(1, false);
    ASSERT_FALSE(m_pBoard->Queue().Empty()) << "the input frame waits";
    // 101 ticks since the last frame are 10.1 s, still inside the limit; the ten ticks below make
    // 11.1 s.
    Tick(100, false);   /* 10 s */
    EXPECT_EQ(1u, U32(m_pBoard, EFUSE_SIG_COMM));
    EXPECT_FLOAT_EQ(54.0f, F(m_pBoard, 0x1102));
    Tick(10, false);
    EXPECT_EQ(0u, U32(m_pBoard, EFUSE_SIG_COMM));
    // On loss the measured values turn invalid and the queue is emptied, so no old reading and no
    // stale frame outlives the link.
    EXPECT_TRUE(Invalid(m_pBoard, 0x1102));
    EXPECT_TRUE(m_pBoard->Queue().Empty());
    EXPECT_TRUE(m_pBoard->CommLost());
    /* writes that need the board are refused */
    const float f = 10.0f;
    EXPECT_EQ(1, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x203A, &f));
    EXPECT_EQ(1, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2141, &f));
    /* the first frame after the loss starts the link over at 0xCB30 */
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_VOLTAGE, d));
    // The state falls back to 0 because the board may have restarted and lost its settings; the
    // whole start-up sequence has to run again.
    EXPECT_EQ(0u, m_pBoard->InitState());
    m_sent.clear();
    Tick(10, false);
    EXPECT_FALSE(SentOf(EFUSE_CMD_CONFIG).empty());
    EXPECT_EQ(1u, U32(m_pBoard, EFUSE_SIG_COMM));
}

TEST_F(EfuseTest, AnswersAreDecodedWithinTheirData)
{
    MakeBoard();
    /* configuration with 11 loads: nothing changes */
    EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 11}));
    // Eleven is more than the ten loads a board can have. The frame is accepted with 0, but
    // neither the load count nor the state moves.
    EXPECT_EQ(0u, m_pBoard->InitState());
    EXPECT_EQ(10u, U32(m_pBoard, EFUSE_SIG_LOADS));
    EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 3}));
    EXPECT_EQ(3u, U32(m_pBoard, EFUSE_SIG_LOADS));
    EXPECT_EQ(1u, m_pBoard->InitState());
    /* currents 0.3, 2.0 and none */
    ASSERT_EQ(0, EquipSetFloat(m_pBoard, 0x1004, 7.0f));
    // Eight bytes precede the values, with the count in byte 3; one float per load follows.
    std::vector<u8> c = {0xFF, 0xFF, 0, 3, 0, 0, 0, 0};
    for (u32 u : {Bits(0.3f), Bits(2.0f), 0xFFFFFFFFu}) {
        const std::vector<u8> v = Be32(u);
        c.insert(c.end(), v.begin(), v.end());
    }
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CURRENTS, c));
    // 0.3 is stored as 0, 2.0 as it is, and the all-ones pattern leaves load 2's old 7.0 alone.
    EXPECT_FLOAT_EQ(0.0f, F(m_pBoard, 0x1002));
    EXPECT_FLOAT_EQ(2.0f, F(m_pBoard, 0x1003));
    EXPECT_FLOAT_EQ(7.0f, F(m_pBoard, 0x1004));
    // The total is 0 + 2.0: the 7.0 kept for load 2 is not part of it.
    EXPECT_FLOAT_EQ(2.0f, F(m_pBoard, 0x1001));
    /* a count beyond the data decodes only what is there */
    std::vector<u8> c2 = {0xFF, 0xFF, 0, 10, 0, 0, 0, 0};
    const std::vector<u8> v5 = Be32(Bits(5.0f));
    c2.insert(c2.end(), v5.begin(), v5.end());
    // The count says ten, but after one full float a single byte is left. That rest is not
    // decoded, so load 1 keeps its 2.0.
    c2.push_back(0x40);
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CURRENTS, c2));
    EXPECT_FLOAT_EQ(5.0f, F(m_pBoard, 0x1002));
    EXPECT_FLOAT_EQ(2.0f, F(m_pBoard, 0x1003));
    /* load states and the status table */
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_STATES, {0xFF, 0xFF, 0, 3, 0, 0, 1, 5, 1, 1}));
    // The data holds a pair per load, disconnected flag and mode: (0,0), (1,5), (1,1). By the
    // status table these give 0, 4 and 5.
    EXPECT_EQ(0u, U32(m_pBoard, 0x1037));
    EXPECT_EQ(1u, U32(m_pBoard, 0x1038));
    EXPECT_EQ(5u, U32(m_pBoard, 0x1042));
    EXPECT_EQ(0u, U32(m_pBoard, 0x100C));
    EXPECT_EQ(4u, U32(m_pBoard, 0x100D));
    EXPECT_EQ(5u, U32(m_pBoard, 0x100E));
    /* faults */
    std::vector<u8> f(23, 0);
    f[2] = 0;
    f[5] = 7;
    f[11] = 5;
    f[17] = 0x00;
    f[18] = 0x41;
    f[21] = 0x01;
    f[22] = 0x02;
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_FAULTS, f));
    EXPECT_EQ(7u, U32(m_pBoard, 0x2104));
    EXPECT_EQ(5u, U32(m_pBoard, 0x2103));
    EXPECT_EQ(0x41u, U32(m_pBoard, 0x2105));
    EXPECT_EQ(0u, U32(m_pBoard, 0x2106));
    EXPECT_EQ(IVRA_INVALID_U32, U32(m_pBoard, 0x2107)) << "above its range of 0..255";
}

TEST_F(EfuseTest, LoadStatusTable)
{
    MakeBoard();
    struct Case {
        // Inputs are the disconnected flag, the mode, the control state and the status held
        // before; the last field is the status expected.
        u32 u32Disc, u32Mode, u32Ctrl, u32Before, u32Status;
    };
    // A connected load gives 0 whatever the rest says. When it is disconnected in mode 2 the
    // control state decides: 1, 2 and 5 give 1, 2 and 3. The other modes here give a status of
    // their own.
    const Case kCases[] = {
        {0, 2, 5, 3, 0}, {1, 2, 1, 0, 1}, {1, 2, 2, 0, 2}, {1, 2, 5, 0, 3}, {1, 2, 4, 0, 6}, {1, 1, 3, 0, 5},
        {1, 5, 0, 0, 4}, {1, 7, 0, 0, 6},
        {1, 2, 3, 3, 3},                     /* row 7 with mode 2 keeps a valid non-zero status */
        {1, 2, 3, 0, 6},                     /* but not 0 */
        {1, 2, 3, IVRA_INVALID_U32, 6},      /* nor an invalid one */
    };
    for (const Case &c : kCases) {
        ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2122, c.u32Ctrl));
        // The earlier status is an input of the rule, so each case sets it first. The invalid
        // state is set through its own call and not written as a value.
        if (c.u32Before == IVRA_INVALID_U32) {
            ASSERT_EQ(0, m_pBoard->SetSigInvalid(0x100C));
        } else {
            ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x100C, c.u32Before));
        }
        m_pBoard->UpdateLoadStatus(0, c.u32Disc, c.u32Mode);
        EXPECT_EQ(c.u32Status, U32(m_pBoard, 0x100C)) << c.u32Disc << " " << c.u32Mode << " " << c.u32Ctrl;
    }
}

TEST_F(EfuseTest, ManualSwitchingAndItsAnswer)
{
    MakeBoard();   /* the system in manual mode */
    // In manual mode this step sends nothing, as the count of one switching frame below confirms.
    m_pBoard->AutoStep();
    const u32 u32One = 1;
    ASSERT_EQ(0, m_pBoard->StartSetSigRequest(0x4444, 0x2031, 4, &u32One));
    Pump();
    std::vector<Sent> sw = SentOf(EFUSE_CMD_SWITCH);
    ASSERT_EQ(1u, sw.size());
    // Load number, kind of operation, load number again, 0x55, then 0xCC for disconnect or 0x33
    // for connect, and 0xFF. The kind is 2 or 3 for the user's connect and disconnect, 0 or 1 for
    // the automatic ones.
    EXPECT_EQ((std::vector<u8>{3, 3, 3, 0x55, 0xCC, 0xFF}), sw[0].data);
    SetSigRequestInfo stReq = {};
    // 0 means the request is still open and 1 that it has finished. The setting's value is checked
    // once the answer, which echoes the first two bytes, has come in.
    EXPECT_EQ(0, m_pBoard->GetSetSigRequest(0x2031, &stReq)) << "until the board answers";
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_SWITCH, {3, 3, 0}));
    EXPECT_EQ(1, m_pBoard->GetSetSigRequest(0x2031, &stReq));
    EXPECT_EQ(1u, U32(m_pBoard, 0x2031));
    // 0x2125 is load 3's control state, 0x2122 + 3; 5 records a disconnection by the user.
    EXPECT_EQ(5u, U32(m_pBoard, 0x2125));
    /* connect, then all loads */
    const u32 u32Zero = 0;
    ASSERT_EQ(0, m_pBoard->StartSetSigRequest(0x4444, 0x2031, 4, &u32Zero));
    Pump();
    EXPECT_EQ((std::vector<u8>{3, 2, 3, 0x55, 0x33, 0xFF}), SentOf(EFUSE_CMD_SWITCH).back().data);
    ASSERT_EQ(0, m_pBoard->StartSetSigRequest(0x4444, 0x202D, 4, &u32One));
    Pump();
    // 0xAA stands in both load number fields when all loads are meant, and one answer then updates
    // the setting and control state of all ten.
    EXPECT_EQ((std::vector<u8>{0xAA, 3, 0xAA, 0x55, 0xCC, 0xFF}), SentOf(EFUSE_CMD_SWITCH).back().data);
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_SWITCH, {0xAA, 3, 0}));
    EXPECT_EQ(1, m_pBoard->GetSetSigRequest(0x202D, &stReq));
    for (u16 n = 0; n < 10; ++n) {
        EXPECT_EQ(1u, U32(m_pBoard, static_cast<u16>(0x202E + n)));
        EXPECT_EQ(5u, U32(m_pBoard, static_cast<u16>(0x2122 + n)));
    }
    /* in automatic mode the user's writes are refused */
    ASSERT_EQ(0, EquipSetU32(m_pSys, 0x2101, 0));
    // Comparing with this count shows that the refused writes sent nothing at all.
    const size_t uBefore = SentOf(EFUSE_CMD_SWITCH).size();
    EXPECT_NE(0, m_pBoard->StartSetSigRequest(0x4444, 0x2032, 4, &u32One));
    EXPECT_EQ(1, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x202D, &u32One));
    Pump();
    EXPECT_EQ(uBefore, SentOf(EFUSE_CMD_SWITCH).size());
}

TEST_F(EfuseTest, AutomaticLoadOff)
{
    MakeBoard();
    ASSERT_EQ(0, EquipSetU32(m_pSys, 0x2101, 0));
    /* entering automatic mode: control states and requests cleared, all loads connected once */
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2125, 2));
    m_pBoard->AutoStep();
    Pump();
    ASSERT_EQ(1u, SentOf(EFUSE_CMD_SWITCH).size());
    EXPECT_EQ((std::vector<u8>{0xAA, 0, 0xAA, 0x55, 0x33, 0xFF}), SentOf(EFUSE_CMD_SWITCH)[0].data);
    EXPECT_EQ(0u, U32(m_pBoard, 0x2125));
    /* load 3 is asked off while connected */
    for (u16 n = 0; n < 10; ++n) {
        // The step looks at these inputs, so all loads are first made connected and free of
        // faults.
        ASSERT_EQ(0, EquipSetU32(m_pBoard, static_cast<u16>(0x1037 + n), 0));
        ASSERT_EQ(0, EquipSetU32(m_pBoard, static_cast<u16>(0x2105 + n), 0));
    }
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2125, 5));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x212F, 1));
    // Several calls are made and still one frame is expected: the off request is carried out once
    // and not repeated.
    for (int i = 0; i < 10; ++i) {
        m_pBoard->AutoStep();
    }
    Pump();
    const std::vector<Sent> sw = SentOf(EFUSE_CMD_SWITCH);
    ASSERT_EQ(2u, sw.size());
    EXPECT_EQ((std::vector<u8>{3, 1, 3, 0x55, 0xCC, 0xFF}), sw[1].data);
    // The setting of load 3 follows without any answer from the board, unlike a switch by hand.
    EXPECT_EQ(1u, U32(m_pBoard, 0x2031));
    /* a load that cut itself off (mode 1) is logged once, nothing is sent */
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x212F, 0));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x103A, 1));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x1044, 1));
    for (int i = 0; i < 20; ++i) {
        m_pBoard->AutoStep();
    }
    Pump();
    EXPECT_EQ(2u, SentOf(EFUSE_CMD_SWITCH).size());
    EXPECT_EQ(1u, LogCount("EF[0x31]L[3]Bt Off"));
    /* a fault bit blocks the step */
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x1044, 0));
    // 0x2108 is load 3's fault word, 0x2105 + 3. The load is still reported disconnected and its
    // off request is withdrawn.
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2108, 0x01));
    for (int i = 0; i < 20; ++i) {
        m_pBoard->AutoStep();
    }
    Pump();
    EXPECT_EQ(2u, SentOf(EFUSE_CMD_SWITCH).size());
}

TEST_F(EfuseTest, PowerEnergyAndEnabledSummary)
{
    MakeBoard();
    // A fixed clock makes the intervals exact; the local time mode is put back once the energy
    // checks are done.
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(1700000000u);
    ASSERT_EQ(0, EquipSetFloat(m_pBoard, 0x1102, 53.5f));
    ASSERT_EQ(0, EquipSetFloat(m_pBoard, 0x1002, 2.0f));
    m_pBoard->PowerAndEnergy();   /* the first accumulation */
    const float fStart = F(m_pBoard, 0x2045);
    EXPECT_FLOAT_EQ(107.0f, F(m_pBoard, 0x1017));
    EXPECT_TRUE(Invalid(m_pBoard, 0x1018)) << "no current, no power";
    IVRA_SetFixedTimeSeconds(1700000009u);
    m_pBoard->PowerAndEnergy();
    EXPECT_FLOAT_EQ(fStart, F(m_pBoard, 0x2045)) << "nine seconds: nothing yet";
    IVRA_SetFixedTimeSeconds(1700000010u);
    m_pBoard->PowerAndEnergy();
    // 53.5 V x 2 A = 107 W over 10 s is 1070 J, and 1070 / 3,600,000 = 0.000297 kWh. The interval
    // runs from the first call: the one at nine seconds must not move the starting point, or 1 s
    // would be counted.
    EXPECT_NEAR(0.000297, F(m_pBoard, 0x2045) - fStart, 0.0000005);
    IVRA_SetLocalTimeMode(1);
    /* summary of the enabled loads */
    for (u16 n = 0; n < 10; ++n) {
        ASSERT_EQ(0, EquipSetU32(m_pBoard, static_cast<u16>(0x2002 + n), 0));
    }
    m_pBoard->EnabledSummary();
    // With no load enabled the summary falls back to 35.0 and 6000.
    EXPECT_FLOAT_EQ(35.0f, F(m_pBoard, 0x2146));
    EXPECT_EQ(6000u, U32(m_pBoard, 0x2147));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2004, 1));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2007, 1));
    // Loads 2 and 5 are the enabled ones: their voltages sit at 0x200C + n and their times at
    // 0x2020 + n.
    ASSERT_EQ(0, EquipSetFloat(m_pBoard, 0x200E, 44.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pBoard, 0x2011, 46.5f));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2022, 30));
    ASSERT_EQ(0, EquipSetU32(m_pBoard, 0x2025, 20));
    m_pBoard->EnabledSummary();
    // The summary takes the highest voltage and the shortest time: 46.5 out of 44 and 46.5, and 20
    // out of 30 and 20.
    EXPECT_FLOAT_EQ(46.5f, F(m_pBoard, 0x2146));
    EXPECT_EQ(20u, U32(m_pBoard, 0x2147));
}

TEST_F(EfuseTest, SettingsDispatch)
{
    MakeBoard();
    /* the input threshold frame carries both thresholds */
    const float fOv = 59.0f;
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2141, &fOv));
    // No Tick is needed: this frame is sent from within SetSig and does not pass through the send
    // queue.
    Pump();
    ASSERT_EQ(1u, SentOf(EFUSE_CMD_INPUT_THRES).size());
    std::vector<u8> expected = {0x21, 0x41, 1};
    // 59 is the value just written; 42 is the other threshold, sent along unchanged.
    for (float f : {59.0f, 42.0f}) {
        const std::vector<u8> v = Be32(Bits(f));
        expected.insert(expected.end(), v.begin(), v.end());
    }
    EXPECT_EQ(expected, SentOf(EFUSE_CMD_INPUT_THRES)[0].data);
    /* common settings to all loads */
    const float fOff = 44.0f;
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2137, &fOff));
    for (u16 n = 0; n < 10; ++n) {
        EXPECT_FLOAT_EQ(44.0f, F(m_pBoard, static_cast<u16>(0x200C + n)));
    }
    const u32 u32Time = 120;
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2139, &u32Time));
    // 0x2029 belongs to the last load, 0x2020 + 9, so the common time has reached the end of the
    // range.
    EXPECT_EQ(120u, U32(m_pBoard, 0x2029));
    /* all thresholds through internal requests, one queued frame per load */
    ASSERT_EQ(0, EquipSetU32(m_pBoard, EFUSE_SIG_LOADS, 4));
    const float fAll = 12.5f;
    ASSERT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2039, &fAll));
    // Four loads take four entries, 20 - 4 = 16. Load 3 at 0x203D is the last one changed, and
    // load 4 at 0x203E keeps its 15.0.
    EXPECT_EQ(16u, m_pBoard->Queue().Free());
    EXPECT_FLOAT_EQ(12.5f, F(m_pBoard, 0x203D));
    EXPECT_FLOAT_EQ(15.0f, F(m_pBoard, 0x203E));
    /* an unknown setting: nothing to do */
    EXPECT_EQ(0, m_pBoard->SetSig(EFUSE_FIRST_ID, 0x2140, &u32Time));
}

TEST_F(EfuseTest, LabelBlocksAndBarCode)
{
    MakeBoard();
    std::string label = "[Board]\r\nBarCode=21EF0123456789ABCDEFGHIJ\r\nItem=E-Fuse\r\n";
    // 300 characters need three blocks, 128 + 128 + 44, so the last one is partly filled.
    label.resize(300, ' ');
    m_bAnswer = true;   /* the board keeps answering its queries */
    m_sent.clear();
    Tick(100, false);
    EXPECT_TRUE(SentOf(EFUSE_CMD_LABEL).empty());
    Tick(20, false);
    ASSERT_FALSE(SentOf(EFUSE_CMD_LABEL).empty()) << "asked 10 s after the start";
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 1, 0x80, 16, 0xFF, 0xFF}), SentOf(EFUSE_CMD_LABEL)[0].data);
    /* 17 blocks are refused, 3 taken */
    EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_LABEL, {0xFF, 0xFF, 0, 1, 0, 17, 0, 0, 0}));
    // Still state 1: a refused block count leaves the board waiting for a usable answer.
    EXPECT_EQ(1u, m_pBoard->LabelState());
    EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_LABEL, {0xFF, 0xFF, 0, 1, 0, 3, 0, 0, 0}));
    EXPECT_EQ(2u, m_pBoard->LabelState());
    for (u16 b = 0; b < 3; ++b) {
        // Byte 3 is 2 for a block, against 1 for the answer with the count; the block number is in
        // byte 5 and the length in byte 8.
        std::vector<u8> d = {0xFF, 0xFF, 0, 2, 0, static_cast<u8>(b), 0, 0, 128};
        for (u32 i = 0; i < 128; ++i) {
            const u32 at = b * 128u + i;
            d.push_back(static_cast<u8>(at < label.size() ? label[at] : 0));
        }
        if (b == 1) {
            /* another block number first: ignored */
            std::vector<u8> wrong = d;
            // Block 2 arrives while block 1 is due. It must not advance the sequence, and the
            // right block is still taken afterwards.
            wrong[5] = 2;
            EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_LABEL, wrong));
        }
        EXPECT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_LABEL, d));
    }
    EXPECT_EQ(3u, m_pBoard->LabelState());
    // Filled with 1 so that bytes the read did not write cannot pass for label text.
    std::vector<char> text(EFUSE_LABEL_LEN, 1);
    ASSERT_EQ(0, m_pBoard->GetSigValue(EFUSE_SIG_ELABEL, text.data()));
    EXPECT_EQ(label, std::string(text.data(), label.size()));
    char acCode[21] = {};
    ASSERT_EQ(0, m_pBoard->GetSigValue(EFUSE_SIG_BARCODE, acCode));
    // The label holds 24 characters after the equals sign; the first 20 are kept, and the array's
    // 21st byte ends the string.
    EXPECT_EQ("21EF0123456789ABCDEF", std::string(acCode)) << "at most 20 characters";
}

TEST_F(EfuseTest, MalformedFramesChangeNothing)
{
    MakeBoard();
    // A valid configuration first, so that state 1 and ten loads are known values that a wrongly
    // accepted frame would change.
    ASSERT_EQ(0, ToBoard(m_pBoard, EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1, 10}));
    const u16 u16State = m_pBoard->InitState();
    struct Case {
        u16 u16Cmd;
        std::vector<u8> data;
        u8 u8Status;
    };
    // In order: data too short for a value, a missing load count, an unknown command, a float cut
    // in half, currents shorter than their header, a non-zero frame status, and a refusal in the
    // third data byte.
    const Case kCases[] = {
        {EFUSE_CMD_VOLTAGE, {0xFF, 0xFF}, 0},
        {EFUSE_CMD_CONFIG, {0xFF, 0xFF, 0, 0, 1}, 0},
        {0xCB99, {0xFF, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {EFUSE_CMD_VOLTAGE, {0xFF, 0xFF, 0, 1, 0x42, 0x58}, 0},
        {EFUSE_CMD_CURRENTS, {0xFF, 0xFF, 0, 2, 0, 0, 0}, 0},
        {EFUSE_CMD_VOLTAGE, {0xFF, 0xFF, 0, 1, 0x42, 0x58, 0, 0}, 5},
        {EFUSE_CMD_CONFIG, {0xFF, 0xFF, 1, 0, 1, 2}, 0},
    };
    for (const Case &c : kCases) {
        (void)ToBoard(m_pBoard, c.u16Cmd, c.data, c.u8Status);
        // Both values have been invalid since the board was made, so even one decoded frame would
        // show here.
        EXPECT_TRUE(Invalid(m_pBoard, 0x1102)) << std::hex << c.u16Cmd;
        EXPECT_TRUE(Invalid(m_pBoard, 0x1001)) << std::hex << c.u16Cmd;
        EXPECT_EQ(u16State, m_pBoard->InitState()) << std::hex << c.u16Cmd;
        EXPECT_EQ(10u, U32(m_pBoard, EFUSE_SIG_LOADS));
    }
}

}  // namespace
