/* The TCU factory and units against scripted units on the master/slave port's queue (module 18). */
#include <map>
#include <string>
#include <vector>

#include "model_fixture.h"
#include "msg_manager.h"
#include "qta.h"
#include "tcu_equipment.h"
#include "tcu_factory.h"

namespace {

// Addresses 0 to 31 on one port. The last address is the one probed first, so 31 heads the probe
// order the tests expect.
const EquipPortCfg kPort = {IVRA_MODULE_PORT_MSP5, 0, 31};

// A frame taken from the port's queue by Pump. The tick is the fixture's own run counter, not
// system time, and the data starts after the command word.
struct Sent {
    u32 u32Tick;
    u8 u8Addr;
    u16 u16Cmd;
    std::vector<u8> data;
};

// Gives the port's module a task to be registered with. It never receives, so the queue keeps its
// messages until the test reads them itself.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Checks both directions against one table. Zero takes the negative branch of the encoder, so 0
// becomes 0x80; -20 becomes 0x80 + 0x14 = 0x94, and 0x95 reads back as -(0x15) = -21.
TEST(TcuPublic, TemperatureCode)
{
    struct Case {
        s32 s32Value;
        u8 u8Code;
    };
    for (const Case &c : {Case{-1, 0x81}, Case{0, 0x80}, Case{25, 0x19}, Case{-20, 0x94}, Case{-5, 0x85},
                          Case{80, 0x50}, Case{1, 0x01}}) {
        EXPECT_EQ(c.u8Code, Tcu_TempCode(c.s32Value)) << c.s32Value;
        EXPECT_EQ(c.s32Value, Tcu_TempDecode(c.u8Code)) << c.s32Value;
    }
    EXPECT_EQ(-21, Tcu_TempDecode(0x95));
    EXPECT_EQ(0, Tcu_TempDecode(0x80));
    EXPECT_EQ(127, Tcu_TempDecode(0x7F));
    EXPECT_EQ(-127, Tcu_TempDecode(0xFF));
    // Both edges of the address range and their outer neighbours, so that an off-by-one in either
    // comparison shows.
    EXPECT_EQ(0x2001u, Tcu_HighThresholdSig(23));
    EXPECT_EQ(0x2001u, Tcu_HighThresholdSig(26));
    EXPECT_EQ(0x2002u, Tcu_HighThresholdSig(22));
    EXPECT_EQ(0x2002u, Tcu_HighThresholdSig(27));
}

// Drives the factory and its units by direct calls and plays the devices itself: frames leave
// through the port's queue and are collected by Pump, while answers are built by Answer and handed
// straight to the handlers. A test has to Pump, directly or through Tick or Create, before it
// looks at m_sent, m_regs or m_unregs.
class TcuTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Static, so the task is created by the first test that gets here and reused by the later
        // ones; the module registration below is repeated for each test.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("TCUIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP5, s_u32Idle, 0x1, 4096));
        m_pFactory = new CTcuEquipFactory(&kPort);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        delete m_pFactory;
        MsgHead *pstMsg = nullptr;
        // Frees what a test left unread, so that no frame of it turns up in the next test's Pump.
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP5, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
    // Collects the present units afresh on each call. The manager's index within a type starts at
    // 1, hence the loop from 1 up to and including the count.
    std::vector<CTcuMSImp *> Units()
    {
        std::vector<CTcuMSImp *> out;
        for (u16 i = 1; i <= m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_TCU); ++i) {
            CIvraEquipmentBase *p = nullptr;
            if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_TCU, i, &p) == 0) {
                out.push_back(dynamic_cast<CTcuMSImp *>(p));
            }
        }
        return out;
    }
    // Looks a unit up by its address signal; the null result is what lets Create report that no
    // unit came into being.
    CTcuMSImp *UnitAt(u8 u8Addr)
    {
        for (CTcuMSImp *p : Units()) {
            if (U32(p, TCU_SIG_ADDR) == u8Addr) {
                return p;
            }
        }
        return nullptr;
    }
    // The slot is 0 for a unit that is alone; with two or more units the slots count from 1 in
    // address order.
    static u16 Slot(CIvraEquipmentBase *p)
    {
        EquipInfo st = {};
        (void)p->GetEquipInfo(&st);
        return st.u16Ordinal;
    }
    // Builds a device's answer: an 8-byte head, then the data. The key goes low byte first, but
    // length and command go high byte first, and the length counts the command word: 5 data bytes
    // give length 7 and a payload of 13 bytes.
    static MsgHead *Answer(u16 u16Key, u8 u8Status, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data, u16 u16Type)
    {
        const u16 u16Len = static_cast<u16>(data.size() + 2);
        std::vector<u8> p = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), u8Status, u8Addr,
                             static_cast<u8>(u16Len >> 8), static_cast<u8>(u16Len), static_cast<u8>(u16Cmd >> 8),
                             static_cast<u8>(u16Cmd)};
        p.insert(p.end(), data.begin(), data.end());
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP5, u16Type, 0, static_cast<u16>(p.size()));
        memcpy(IVRA_MsgPayload(pstMsg), p.data(), p.size());
        return pstMsg;
    }
    // Answers to the factory carry the equipment type as key, where ToUnit uses the unit's id and
    // another message type. The message stays the caller's after the handler returns, so it is
    // freed here.
    u16 ToFactory(u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data, u8 u8Status = 0)
    {
        MsgHead *pstMsg = Answer(IVRA_EQUIP_TYPE_TCU, u8Status, u8Addr, u16Cmd, data, IVRA_MSG_PORT_SEND);
        const u16 u16Ret = m_pFactory->OnDeviceMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    // Calls the unit's handler directly with the unit's own id and address, so a test decides
    // between which two runs the answer arrives.
    u16 ToUnit(CTcuMSImp *pUnit, u16 u16Cmd, const std::vector<u8> &data, u8 u8Status = 0)
    {
        MsgHead *pstMsg = Answer(pUnit->GetEquipId(), u8Status, pUnit->Addr(), u16Cmd, data, IVRA_MSG_PORT_CAN_SEND);
        const u16 u16Ret = pUnit->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    /* One factory call and one run of every unit, then the port's queue is read. */
    void Tick(u32 u32Count = 1, bool bFactory = true)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            // Counted before the calls, so frames of the first run carry tick 1.
            ++m_u32Tick;
            if (bFactory) {
                (void)m_pFactory->CreateEquip();
            }
            // Units are listed after the factory call because that call may add or remove some; an
            // older list could hold a unit that is gone.
            for (CTcuMSImp *p : Units()) {
                (void)p->Run();
            }
            // Reading the queue inside the loop stamps the frames with the run that sent them; one
            // Pump at the end would give them all the last tick.
            Pump();
        }
    }
    // Sorts the queued messages into registrations, unregistrations and sent frames, and frees
    // them all, including those it does not record.
    void Pump()
    {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP5, &pstMsg, 0) == 0) {
            const u8 *p = IVRA_MsgPayload(pstMsg);
            const std::vector<u8> b(p, p + pstMsg->u16PayloadLen);
            if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
                m_regs.push_back(b);
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
                // The size check comes first because bytes 2 to 5 are read below.
                m_unregs.push_back(b);
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && b.size() >= 6 && b[0] == 1) {
                const u16 u16Len = static_cast<u16>((b[2] << 8) | b[3]);
                // An outgoing frame has 4 bytes before the command, and its length counts command
                // and data: a probe with two data bytes has length 4 and 8 bytes in all.
                EXPECT_EQ(u16Len + 4u, b.size());
                m_sent.push_back({m_u32Tick, b[1], static_cast<u16>((b[4] << 8) | b[5]),
                                  std::vector<u8>(b.begin() + 6, b.end())});
            }
            IVRA_MsgFree(pstMsg);
        }
    }
    // Command 0 stands for any command to that address.
    std::vector<Sent> SentTo(u8 u8Addr, u16 u16Cmd = 0) const
    {
        std::vector<Sent> out;
        for (const Sent &s : m_sent) {
            if (s.u8Addr == u8Addr && (u16Cmd == 0 || s.u16Cmd == u16Cmd)) {
                out.push_back(s);
            }
        }
        return out;
    }
    // Counts the occurrences instead of just finding one, so a test can show that a line was
    // logged once and not repeated.
    u32 LogCount(const std::string &text) const
    {
        const std::string log = RunLog();
        u32 n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
    /* A unit answers the probe of the factory. */
    CTcuMSImp *Create(u8 u8Addr)
    {
        // No probe has to be sent first, since the factory takes a version answer at any time. If
        // the address already has a unit, that one is returned. The factory's CreateEquip is not
        // called here, so its own registration and probes stay out of the recorded messages.
        EXPECT_EQ(0, ToFactory(u8Addr, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 1, 5}));
        Pump();
        return UnitAt(u8Addr);
    }

    CTcuEquipFactory *m_pFactory = nullptr;
    std::vector<Sent> m_sent;
    std::vector<std::vector<u8>> m_regs;
    std::vector<std::vector<u8>> m_unregs;
    // Runs on through a whole test; clearing m_sent does not reset it.
    u32 m_u32Tick = 0;
};

// One probe per 20 calls, starting with the first call, puts five probes in 81 calls: at 1, 21,
// 41, 61 and 81. The address wraps from 31 to 0 after the first.
TEST_F(TcuTest, RegistrationAndProbeOrder)
{
    Tick(81);
    ASSERT_EQ(1u, m_regs.size());
    // The command words 0xCC01 and 0xCC02 and the type 0x800F stand low byte first, unlike in the
    // frames. A single entry after 81 calls shows that the factory registers once.
    EXPECT_EQ((std::vector<u8>{0xFF, 0x01, 0xCC, 0x02, 0xCC, 0x03, 0x06, 0x0F, 0x80, 0}), m_regs[0]);
    std::vector<std::pair<u32, u8>> probes;
    for (const Sent &s : m_sent) {
        ASSERT_EQ(TCU_CMD_VERSION, s.u16Cmd);
        EXPECT_EQ((std::vector<u8>{0xFF, 0xFF}), s.data);
        probes.emplace_back(s.u32Tick, s.u8Addr);
    }
    EXPECT_EQ((std::vector<std::pair<u32, u8>>{{1, 31}, {21, 0}, {41, 1}, {61, 2}, {81, 3}}), probes);
    /* units at the next addresses in instance order are skipped over */
    ASSERT_NE(nullptr, Create(4));
    ASSERT_NE(nullptr, Create(5));
    Tick(20);
    // The next probe falls on call 101, the last of these 20. The two new units send on multiples
    // of three runs, so on their 20th run nothing follows the probe and it is the last frame.
    EXPECT_EQ(6u, m_sent.back().u8Addr);
}

// Creates units out of address order and checks that the slots are shifted to match: 10 alone has
// slot 0; with 4 it moves to 2, with 7 to 3, and 20 is appended as 4.
TEST_F(TcuTest, SlotsFollowTheAddressOrder)
{
    CTcuMSImp *a = Create(10);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, Slot(a)) << "a single unit";
    CTcuMSImp *b = Create(4);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, Slot(b)) << "the lower address first";
    EXPECT_EQ(2u, Slot(a));
    CTcuMSImp *c = Create(7);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(1u, Slot(b));
    EXPECT_EQ(2u, Slot(c));
    EXPECT_EQ(3u, Slot(a));
    CTcuMSImp *d = Create(20);
    EXPECT_EQ(4u, Slot(d));
    EXPECT_EQ(4u, Units().size());
    /* the address is text byte 0 of the info record; each unit registered its answers */
    EquipInfo st = {};
    ASSERT_EQ(0, c->GetEquipInfo(&st));
    EXPECT_EQ(7u, st.au8Name[0]);
    // Four units, four registrations; the factory's own is absent because its CreateEquip has not
    // run yet. Index 2 is therefore the third unit created, the one at address 7.
    EXPECT_EQ(4u, m_regs.size());
    EXPECT_EQ((std::vector<u8>{7, 0x03, 0xCC, 0xFB, 0xE1, 0x04, 0x06, static_cast<u8>(c->GetEquipId()),
                               static_cast<u8>(c->GetEquipId() >> 8), 0}),
              m_regs[2]);
    /* a second answer of a present unit creates nothing */
    ASSERT_EQ(c, Create(7));
    EXPECT_EQ(4u, Units().size());
    /* removal by the user: 11 runs later the factory removes it and renumbers the rest */
    const u32 u32One = 1;
    ASSERT_EQ(0, c->SetSig(c->GetEquipId(), TCU_SET_REMOVE, &u32One));
    // With the factory left out, the unit's countdown can be watched to its end: the mark is still
    // 0 after 10 runs and 1 after the eleventh, and nothing acts on it meanwhile.
    Tick(10, false);
    EXPECT_EQ(0u, U32(c, TCU_SET_REMOVAL_MARK));
    Tick(1, false);
    EXPECT_EQ(1u, U32(c, TCU_SET_REMOVAL_MARK));
    // The id is read while the unit still exists; c is not touched again after the next tick.
    const u16 u16Gone = c->GetEquipId();
    Tick(1);
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Gone));
    ASSERT_EQ(3u, Units().size());
    // The gap at slot 2 closes: address 10 moves from 3 to 2 and address 20 from 4 to 3.
    EXPECT_EQ(1u, Slot(b));
    EXPECT_EQ(2u, Slot(a));
    EXPECT_EQ(3u, Slot(d));
    ASSERT_EQ(1u, m_unregs.size());
    EXPECT_EQ((std::vector<u8>{0, 1, 7}), m_unregs[0]);
    /* found again: its old id from the persisted record */
    CTcuMSImp *again = Create(7);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(u16Gone, again->GetEquipId());
    // The returning unit is sorted in by address, not appended, so address 10 moves back to 3.
    EXPECT_EQ(2u, Slot(again));
    EXPECT_EQ(3u, Slot(a));
}

TEST_F(TcuTest, LastUnitLeftGetsSlotZero)
{
    CTcuMSImp *a = Create(3);
    CTcuMSImp *b = Create(9);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, Slot(a));
    EXPECT_EQ(2u, Slot(b));
    // Setting the mark directly skips the countdown of the removal request. When one of two units
    // goes, the other falls back from slot 2 to 0, the value of a lone unit, and not to 1.
    ASSERT_EQ(0, EquipSetU32(a, TCU_SET_REMOVAL_MARK, 1));
    Tick(1);
    ASSERT_EQ(1u, Units().size());
    EXPECT_EQ(0u, Slot(b));
}

TEST_F(TcuTest, SixUnitsStopTheProbesNotTheAnnouncements)
{
    for (u8 u8Addr = 1; u8Addr <= 6; ++u8Addr) {
        ASSERT_NE(nullptr, Create(u8Addr));
    }
    m_sent.clear();
    // Long enough for three probes if the limit did not hold them back.
    Tick(60);
    EXPECT_TRUE(SentTo(0, TCU_CMD_VERSION).empty());
    for (const Sent &s : m_sent) {
        // The conditional yields the command just for a probe to an address above 6 and 0
        // otherwise, so a 0xCC02 frame to one of the six units themselves is let pass.
        EXPECT_NE(TCU_CMD_VERSION, s.u16Cmd == TCU_CMD_VERSION && s.u8Addr > 6 ? s.u16Cmd : 0);
    }
    /* an announcement: echoed, and a unit with its board data */
    std::vector<u8> data(19, 0);
    // Byte 6 is the PCB version, byte 14 the sub-version id and bytes 15 to 18 the board id, high
    // byte first: 00 01 02 03 is logged in hex without leading zeros as 10203. Byte 18 is the last
    // one used, hence 19 bytes.
    data[6] = 0x21;
    data[14] = 0x03;
    data[15] = 0x00;
    data[16] = 0x01;
    data[17] = 0x02;
    data[18] = 0x03;
    ASSERT_EQ(0, ToFactory(12, TCU_CMD_ANNOUNCE, data));
    Pump();
    // The limit of 6 holds back the probing; an announcement still creates a seventh unit.
    EXPECT_EQ(7u, Units().size());
    ASSERT_FALSE(SentTo(12, TCU_CMD_ANNOUNCE).empty());
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF}), SentTo(12, TCU_CMD_ANNOUNCE)[0].data);
    EXPECT_EQ(1u, LogCount("PCBVer:21,SubVerID:3,BoardId:10203"));
}

TEST_F(TcuTest, AnswersThatAreNotAnswersCreateNothing)
{
    EXPECT_EQ(1, ToFactory(4, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 1, 5}, 3)) << "the device did not answer";
    // Accepted with 0 although the command is not one that creates a unit; the check at the end
    // shows that nothing came of it.
    EXPECT_EQ(0, ToFactory(4, 0xCC25, {0xFF, 0xFF, 0, 1, 5}));
    EXPECT_EQ(1, ToFactory(40, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 1, 5})) << "outside the port's addresses";
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP5, IVRA_MSG_PORT_SEND, 0, 5);
    // Five bytes cannot hold the 8-byte head, so Tcu_ParseAnswer returns false before any field is
    // used.
    memset(IVRA_MsgPayload(pstMsg), 0, 5);
    EXPECT_EQ(1, m_pFactory->OnDeviceMsg(pstMsg)) << "shorter than the head";
    IVRA_MsgFree(pstMsg);
    EXPECT_TRUE(Units().empty());
}

// Starts with one unit at address 5, which lies outside 23 to 26 and so uses the high threshold
// 0x2002. The frames of its creation are dropped, and its first run will be tick 1.
class TcuUnitTest : public TcuTest {
protected:
    void SetUp() override
    {
        TcuTest::SetUp();
        m_pUnit = Create(5);
        ASSERT_NE(nullptr, m_pUnit);
        m_sent.clear();
    }
    // The type code is data byte 3; the trailing zeros matter, since the answer is refused below 7
    // bytes.
    void SetType(u8 u8Code) { ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TYPE, {0xFF, 0xFF, 0, u8Code, 0, 0, 0})); }
    /* Runs while the unit answers now and then (a 0xCC63 answer carries nothing else). */
    void TickAnswering(u32 u32Count)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            Tick(1, false);
            if ((m_u32Tick % 100) == 0) {
                // An answer without data still counts as a sign of life. One per 100 runs keeps
                // the unit under its limit of 150 silent runs, so long waits do not end in a
                // communication failure.
                ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_UNSENT, {}));
            }
        }
    }
    CTcuMSImp *m_pUnit = nullptr;
};

TEST_F(TcuUnitTest, PollListOneCommandEvery300ms)
{
    // 108 runs make 36 slots of three runs, which take the unit through its list once. The factory
    // is off, so no probe mixes in.
    Tick(108, false);
    std::vector<u16> cmds;
    for (const Sent &s : SentTo(5)) {
        cmds.push_back(s.u16Cmd);
    }
    std::vector<u16> expected;
    for (u16 u16Cmd : g_au16TcuPollList) {
        // An unsent entry uses up its slot without a frame: the slot at run 6 is silent, and the
        // second frame follows at run 9.
        if (u16Cmd != TCU_CMD_UNSENT) {
            expected.push_back(u16Cmd);
        }
    }
    EXPECT_EQ(expected, cmds);
    const std::vector<Sent> sent = SentTo(5);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(3u, sent[0].u32Tick);
    EXPECT_EQ(9u, sent[1].u32Tick) << "the 0xCC63 slot passes without a frame";
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF}), sent[0].data);
    /* the thresholds once per list: 0x2002 (68) and 0x2003 (-20) at address 5 */
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 68, 0x94, 0xFF}), sent.back().data);
}

// A 0xCC28 frame carries both thresholds, so changing one sends the other's current value along.
// Setting low to -5 gives 68 and 0x85, the high value staying as it was.
TEST_F(TcuUnitTest, ThresholdsAndTheirAnswers)
{
    struct Case {
        u16 u16Sig;
        s32 s32Value;
        std::vector<u8> params;
    };
    // SetSig sends the frame but does not store the value, and no answer is given here. That is
    // why the third row still expects 0x94 (-20) after the first two rows asked for -5 and 0.
    const Case kCases[] = {
        {0x2003, -5, {68, 0x85, 0xFF}},
        {0x2003, 0, {68, 0x80, 0xFF}},
        {0x2002, 70, {70, 0x94, 0xFF}},   /* with the current low threshold -20 */
        {0x2001, 30, {30, 0x94, 0xFF}},
    };
    for (const Case &c : kCases) {
        m_sent.clear();
        ASSERT_EQ(0, m_pUnit->SetSig(m_pUnit->GetEquipId(), c.u16Sig, &c.s32Value));
        // Pump instead of Tick: without a run the unit polls nothing, and the threshold frame is
        // the single one.
        Pump();
        ASSERT_EQ(1u, m_sent.size());
        EXPECT_EQ(TCU_CMD_THRESHOLDS, m_sent[0].u16Cmd);
        std::vector<u8> data = {0xFF, 0xFF};
        data.insert(data.end(), c.params.begin(), c.params.end());
        EXPECT_EQ(data, m_sent[0].data) << std::hex << c.u16Sig << " " << c.s32Value;
    }
    /* a request stays pending until the 0xCC28 answer: a failed one keeps the old value */
    const s32 s32New = -10;
    ASSERT_EQ(0, m_pUnit->StartSetSigRequest(0x4444, 0x2003, 4, &s32New));
    SetSigRequestInfo stReq = {};
    EXPECT_EQ(0, m_pUnit->GetSetSigRequest(0x2003, &stReq));
    // Data byte 2 is the result. A 1 ends the request without storing, so the low threshold stays
    // -20; the 0 further down stores -10.
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_THRESHOLDS, {0xFF, 0xFF, 1}));
    EXPECT_EQ(1, m_pUnit->GetSetSigRequest(0x2003, &stReq));
    s32 s32Low = 0;
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x2003, &s32Low));
    EXPECT_EQ(-20, s32Low);
    ASSERT_EQ(0, m_pUnit->StartSetSigRequest(0x4444, 0x2003, 4, &s32New));
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_THRESHOLDS, {0xFF, 0xFF, 0}));
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x2003, &s32Low));
    EXPECT_EQ(-10, s32Low);
    /* reset, then a signal outside the unit's settings */
    Pump();
    m_sent.clear();
    const u32 u32Zero = 0;
    EXPECT_EQ(0, m_pUnit->SetSig(m_pUnit->GetEquipId(), 0x2004, &u32Zero));
    Pump();
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(TCU_CMD_RESET, m_sent[0].u16Cmd);
    // The removal mark cannot be set through SetSig; other tests write it directly with
    // EquipSetU32.
    EXPECT_EQ(1, m_pUnit->SetSig(m_pUnit->GetEquipId(), 0x2006, &u32Zero));
}

TEST_F(TcuTest, UnitAtAddress24WritesItsOwnThreshold)
{
    CTcuMSImp *p = Create(24);
    ASSERT_NE(nullptr, p);
    m_sent.clear();
    Tick(108, false);
    const std::vector<Sent> sent = SentTo(24, TCU_CMD_THRESHOLDS);
    ASSERT_EQ(1u, sent.size());
    // Address 24 takes its high limit from 0x2001, which holds 50 here, and not the 68 of 0x2002.
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 50, 0x94, 0xFF}), sent[0].data);
}

// The unit type decides how the later answers are read, so SetType comes before the groups that
// depend on it, and the order of the steps matters.
TEST_F(TcuUnitTest, AnswersAreDecoded)
{
    /* version */
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 0x1A, 0x05}));
    char acVer[5] = {};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1016, acVer));
    // The text fits hex digits cut to four characters: 0x1A and 0x05 would spell V1A05, and the
    // last digit is dropped. The bytes 2 and 7 give V207 in full.
    EXPECT_STREQ("V1A0", acVer);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 2, 7}));
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1016, acVer));
    EXPECT_STREQ("V207", acVer);
    /* unit types */
    struct TypeCase {
        u8 u8Code;
        u32 u32Type;
    };
    for (const TypeCase &c : {TypeCase{0xC6, 1}, TypeCase{0xC7, 1}, TypeCase{0xF6, 1}, TypeCase{0xF8, 1},
                              TypeCase{0xFD, 1}, TypeCase{0xF7, 0}, TypeCase{0xFC, 0}, TypeCase{0xFB, 2},
                              TypeCase{2, 2}, TypeCase{0, 0}}) {
        SetType(c.u8Code);
        EXPECT_EQ(c.u32Type, U32(m_pUnit, TCU_SIG_TYPE)) << std::hex << int(c.u8Code);
    }
    /* temperatures: type 0 return air, type 1 exhaust vent */
    SetType(0xF7);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 0x80}));
    EXPECT_EQ(0u, U32(m_pUnit, 0x100A));
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 0x95}));
    // U32 returns the signal's raw 32 bits, so the negative temperature is compared in its
    // unsigned form.
    EXPECT_EQ(static_cast<u32>(-21), U32(m_pUnit, 0x100A));
    SetType(0xC6);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 30}));
    EXPECT_EQ(30u, U32(m_pUnit, 0x100B));
    EXPECT_EQ(static_cast<u32>(-21), U32(m_pUnit, 0x100A)) << "type 1 never sets the return air";
    /* a failed exhaust sensor invalidates both */
    ASSERT_EQ(0, EquipSetU32(m_pUnit, 0x100D, 1));
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 30}));
    EXPECT_EQ(0x7FFFFFFFu, U32(m_pUnit, 0x100A));
    EXPECT_EQ(0x7FFFFFFFu, U32(m_pUnit, 0x100B));
    /* alarms, type 1: the exhaust sensor from bit 1 */
    std::vector<u8> alarms(17, 0);
    // Sets bits 1 and 2 together. Type 1 then reports just the exhaust sensor 0x100D, while type
    // 2, given the same bytes further down, reports 0x100C as well.
    alarms[4] = 0x06;
    alarms[5] = 0x02;
    alarms[6] = 1;
    alarms[7] = 1;
    alarms[9] = 1;
    alarms[16] = 0x03;
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_ALARMS, alarms));
    const std::map<u16, u32> kAlarms = {{0x100C, 0}, {0x100D, 1}, {0x1008, 0}, {0x1009, 1},
                                        {0x1010, 1}, {0x1015, 1}, {0x1011, 1}, {0x1019, 1}};
    for (const auto &kv : kAlarms) {
        EXPECT_EQ(kv.second, U32(m_pUnit, kv.first)) << std::hex << kv.first;
    }
    SetType(0xFB);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_ALARMS, alarms));
    EXPECT_EQ(1u, U32(m_pUnit, 0x100C)) << "type 2: bit 1 and bit 2";
    EXPECT_EQ(1u, U32(m_pUnit, 0x100D));
    /* sensors */
    std::vector<u8> sensors(13, 0);
    sensors[6] = 1;
    sensors[8] = 1;
    sensors[12] = 1;
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_SENSORS, sensors));
    EXPECT_EQ(1u, U32(m_pUnit, 0x1014));
    EXPECT_EQ(0u, U32(m_pUnit, 0x1013));
    EXPECT_EQ(1u, U32(m_pUnit, 0x1012));
    EXPECT_EQ(1u, U32(m_pUnit, 0x101B));
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_SENSORS, sensors));
    EXPECT_EQ(1u, LogCount("EQ_TCU:  cmd cc62 para 1~7 Value is")) << "logged when they change";
    /* fans, type 2: all four from 0xCC2D */
    const std::vector<u8> fans = {0xFF, 0xFF, 0, 0, 0x0B, 0xB8, 0x0F, 0xA0, 0x07, 0xD0, 0x03, 0xE8};
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_FANS, fans));
    EXPECT_EQ(3000u, U32(m_pUnit, 0x1006));
    EXPECT_EQ(4000u, U32(m_pUnit, 0x1007));
    EXPECT_EQ(2000u, U32(m_pUnit, 0x1003));
    EXPECT_EQ(1000u, U32(m_pUnit, 0x1004));
    EXPECT_EQ(0u, U32(m_pUnit, 0x101A));
    /* 0xCC26 counts only once 0xCC2D says so */
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_FANS_OLD, {0xFF, 0xFF, 0, 0x01, 0xF4, 0x01, 0x2C}));
    EXPECT_EQ(2000u, U32(m_pUnit, 0x1003));
    // A 1 in data byte 2 raises 0x101A and hands fan speeds over to 0xCC26; this form is accepted
    // with 3 bytes. After it, 0x01F4 is taken as 500 and 0x012C as 300.
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_FANS, {0xFF, 0xFF, 1}));
    EXPECT_EQ(1u, U32(m_pUnit, 0x101A));
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_FANS_OLD, {0xFF, 0xFF, 0, 0x01, 0xF4, 0x01, 0x2C}));
    EXPECT_EQ(500u, U32(m_pUnit, 0x1003));
    EXPECT_EQ(300u, U32(m_pUnit, 0x1004));
}

TEST_F(TcuUnitTest, MalformedAnswersChangeNothing)
{
    SetType(0xF7);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 20}));
    struct Case {
        u16 u16Cmd;
        std::vector<u8> data;
    };
    // The rows from temperature to version are each one byte short of the length their command
    // needs, such as 4 bytes for a temperature in byte 4. The remaining two are an unknown command
    // and a label answer without its fields.
    const Case kCases[] = {
        {TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0}},
        {TCU_CMD_TYPE, {0xFF, 0xFF, 0, 0xFB, 0, 0}},
        {TCU_CMD_ALARMS, std::vector<u8>(16, 0xFF)},
        {TCU_CMD_SENSORS, std::vector<u8>(12, 1)},
        {TCU_CMD_FANS, {0xFF, 0xFF, 0, 0, 1, 2, 3, 4, 5, 6, 7}},
        {TCU_CMD_FANS_OLD, {0xFF, 0xFF, 0, 1, 2, 3}},
        {TCU_CMD_VERSION, {0xFF, 0xFF, 0, 1}},
        {0xCC99, {0xFF, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {TCU_CMD_LABEL, {0xFF, 0xFF, 0}},
    };
    // The reference is 20, from the valid answer above; the other signals start at 0, so a value
    // taken from a refused row would show.
    const u32 u32Temp = U32(m_pUnit, 0x100A);
    for (const Case &c : kCases) {
        EXPECT_EQ(1, ToUnit(m_pUnit, c.u16Cmd, c.data)) << std::hex << c.u16Cmd;
        EXPECT_EQ(u32Temp, U32(m_pUnit, 0x100A));
        EXPECT_EQ(0u, U32(m_pUnit, TCU_SIG_TYPE));
        EXPECT_EQ(0u, U32(m_pUnit, 0x1010));
        EXPECT_EQ(0u, U32(m_pUnit, 0x1012));
        EXPECT_EQ(0u, U32(m_pUnit, 0x1003));
    }
    /* a claimed length longer than the payload reads only what is there */
    std::vector<u8> p = {static_cast<u8>(m_pUnit->GetEquipId()), static_cast<u8>(m_pUnit->GetEquipId() >> 8), 0, 5,
                         0, 40, 0xCC, 0x20, 0xFF, 0xFF, 0, 0};
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP5, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(p.size()));
    memcpy(IVRA_MsgPayload(pstMsg), p.data(), p.size());
    EXPECT_EQ(1, m_pUnit->ProcEquipMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(u32Temp, U32(m_pUnit, 0x100A));
}

TEST_F(TcuUnitTest, CommunicationFailureAfter150RunsWithoutAnAnswer)
{
    SetType(0xF7);
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 20}));
    Tick(100, false);
    /* answers with a non-zero status are not answers */
    EXPECT_EQ(1, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 20}, 3));
    // The limit is 150 runs since the last valid answer. The refused one after run 100 does not
    // restart the count, so run 150 still passes and run 151 fails.
    Tick(50, false);
    EXPECT_EQ(0u, U32(m_pUnit, TCU_SIG_COMM_FAIL));
    EXPECT_EQ(20u, U32(m_pUnit, 0x100A));
    Tick(1, false);
    EXPECT_EQ(1u, U32(m_pUnit, TCU_SIG_COMM_FAIL));
    EXPECT_EQ(0x7FFFFFFFu, U32(m_pUnit, 0x100A));
    EXPECT_EQ(0xFFFFFFFFu, U32(m_pUnit, 0x1003));
    // The interval is counted in runs of 100 ms: 50 while the unit is silent, 3 otherwise. In the
    // 100 runs below that makes two frames.
    EXPECT_EQ(50u, m_pUnit->PollInterval());
    m_sent.clear();
    Tick(100, false);
    EXPECT_EQ(2u, SentTo(5).size()) << "every 5 s";
    // One valid answer is enough to clear the failure, restore the fast polling and replace the
    // invalid temperature.
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_TEMP, {0xFF, 0xFF, 0, 0, 21}));
    EXPECT_EQ(0u, U32(m_pUnit, TCU_SIG_COMM_FAIL));
    EXPECT_EQ(3u, m_pUnit->PollInterval());
    EXPECT_EQ(21u, U32(m_pUnit, 0x100A));
}

TEST_F(TcuUnitTest, LabelInBlocks)
{
    /* the unit answers every label request; three blocks of 128 */
    std::string label;
    for (int i = 0; i < 384; ++i) {
        label.push_back(static_cast<char>('A' + i % 26));
    }
    u32 u32Requests = 0;
    // Ends with the first label request, or after 400 runs if none comes. The answers in between
    // keep the communication failure from setting in during the wait.
    for (u32 i = 0; i < 400 && m_pUnit->LabelStep() == 1 && u32Requests == 0; ++i) {
        TickAnswering(1);
        u32Requests = static_cast<u32>(SentTo(5, TCU_CMD_LABEL).size());
    }
    const std::vector<Sent> first = SentTo(5, TCU_CMD_LABEL);
    ASSERT_EQ(1u, first.size());
    EXPECT_GT(first[0].u32Tick, 300u) << "30 s after creation";
    EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 1, 0x80, 0x10, 0xFF, 0xFF}), first[0].data);
    // Answers step 1 with the number of blocks, high byte first (0, 3); the unit then moves to
    // step 2 and asks for the blocks one by one.
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_LABEL, {0xFF, 0xFF, 0, 1, 0, 3}));
    EXPECT_EQ(2u, m_pUnit->LabelStep());
    for (u16 u16Block = 0; u16Block < 3; ++u16Block) {
        m_sent.clear();
        Tick(3, false);
        const std::vector<Sent> req = SentTo(5, TCU_CMD_LABEL);
        ASSERT_EQ(1u, req.size()) << u16Block;
        EXPECT_EQ((std::vector<u8>{0xFF, 0xFF, 2, 0, static_cast<u8>(u16Block), 0xFF, 0xFF}), req[0].data);
        // Nine bytes precede the text: step 2 and the block number are repeated from the request,
        // and the last of the nine is the block's length, 128.
        std::vector<u8> d = {0xFF, 0xFF, 0, 2, 0, static_cast<u8>(u16Block), 0, 0, 128};
        d.insert(d.end(), label.begin() + u16Block * 128, label.begin() + (u16Block + 1) * 128);
        ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_LABEL, d));
    }
    // Filled with ones, so the zeros expected after the label prove that the unit clears the rest:
    // 500 - 3 * 128 = 116 bytes.
    std::vector<char> text(TCU_ELABEL_LEN, 1);
    ASSERT_EQ(0, m_pUnit->GetSigValue(TCU_SIG_ELABEL, text.data()));
    EXPECT_EQ(label, std::string(text.data(), 384));
    EXPECT_EQ(std::vector<char>(116, 0), std::vector<char>(text.begin() + 384, text.end()));
    EXPECT_FALSE(m_pUnit->LabelBuffered());
    m_sent.clear();
    Tick(30, false);
    EXPECT_TRUE(SentTo(5, TCU_CMD_LABEL).empty()) << "read once";
}

TEST_F(TcuUnitTest, LabelOfManyBlocksReadsNoMoreThanItKeeps)
{
    TickAnswering(303);
    ASSERT_EQ(1u, SentTo(5, TCU_CMD_LABEL).size());
    // Claims 65535 blocks; the unit cuts that to 4, since 4 * 128 = 512 bytes already cover the
    // 500 it keeps.
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_LABEL, {0xFF, 0xFF, 0, 1, 0xFF, 0xFF}));
    EXPECT_EQ(4u, m_pUnit->LabelBlocks());
    for (u16 u16Block = 0; u16Block < 4; ++u16Block) {
        m_sent.clear();
        Tick(3, false);
        ASSERT_EQ(1u, SentTo(5, TCU_CMD_LABEL).size()) << u16Block;
        std::vector<u8> d = {0xFF, 0xFF, 0, 2, 0, static_cast<u8>(u16Block), 0, 0, 128};
        // A letter of its own per block, so text copied to the wrong offset would be noticed.
        d.resize(d.size() + 128, static_cast<u8>('a' + u16Block));
        ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_LABEL, d));
    }
    EXPECT_FALSE(m_pUnit->LabelBuffered()) << "the fourth block ends the label";
    std::vector<char> text(TCU_ELABEL_LEN, 1);
    ASSERT_EQ(0, m_pUnit->GetSigValue(TCU_SIG_ELABEL, text.data()));
    // The fourth block starts at 384 and has room for 116 of its 128 bytes; the remaining 12 are
    // dropped.
    EXPECT_EQ(std::string(128, 'd').substr(0, 116), std::string(text.data() + 384, 116));
    m_sent.clear();
    Tick(30, false);
    EXPECT_TRUE(SentTo(5, TCU_CMD_LABEL).empty());
}

// A refused answer makes the unit repeat the request in its next slot, three runs later. The third
// refusal ends the reading: no fourth request, and one log line for all three attempts.
TEST_F(TcuUnitTest, LabelFailsAfterThreeRefusedAnswers)
{
    TickAnswering(303);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1u, SentTo(5, TCU_CMD_LABEL).size()) << i;
        m_sent.clear();
        EXPECT_EQ(1, ToUnit(m_pUnit, TCU_CMD_LABEL, {0xFF, 0xFF, 0, 1, 0, 3}, 3));
        Tick(3, false);
    }
    EXPECT_TRUE(SentTo(5, TCU_CMD_LABEL).empty());
    EXPECT_EQ(1u, LogCount("EQ_TCU:  Read Elabel ERR"));
}

TEST_F(TcuUnitTest, InformationItem)
{
    ASSERT_EQ(0, ToUnit(m_pUnit, TCU_CMD_VERSION, {0xFF, 0xFF, 0, 2, 7}));
    // An 8-byte head and 48 bytes of content; the reported item length of 48 leaves the head out.
    // Item 1 is the one the unit has, and item 2 is refused.
    u8 au8[8 + 48] = {};
    ASSERT_EQ(0, m_pUnit->GetInfoItem(1, au8));
    EXPECT_EQ(static_cast<u8>(m_pUnit->GetEquipId()), au8[0]);
    EXPECT_EQ(0xB0, au8[2]);
    EXPECT_EQ(0xB0, au8[3]);
    EXPECT_EQ((std::vector<u8>{IVRA_MODULE_PORT_MSP5, 0, 2, 0, 5, 4}), std::vector<u8>(au8 + 8, au8 + 14));
    // Compares 5 bytes so that the terminating zero is checked too.
    EXPECT_EQ(0, memcmp("V207", au8 + 16, 5));
    u16 u16Len = 0;
    EXPECT_EQ(0, m_pUnit->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48u, u16Len);
    EXPECT_EQ(1, m_pUnit->GetInfoItem(2, au8));
}

// Runs without the fixture, so no manager is set up by it. The three calls cover a last address 5
// below the first 10, a count other than 1 and a null list.
TEST(TcuRegFactory, RefusesBadPorts)
{
    const EquipPortCfg kBad = {IVRA_MODULE_PORT_MSP5, 10, 5};
    EXPECT_EQ(1, Tcu_RegFactory(1, &kBad));
    EXPECT_EQ(1, Tcu_RegFactory(2, &kPort));
    EXPECT_EQ(1, Tcu_RegFactory(1, nullptr));
}

}  // namespace
