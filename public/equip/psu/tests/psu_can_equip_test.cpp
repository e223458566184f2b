/* One CAN rectifier and the group: reply decoding, controls, the on/off gate, the label, the summaries. */
#include <algorithm>
#include <cmath>

#include "board_time.h"
#include "equip_elabel.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_bus.h"
#include "psu_checks.h"

namespace psutest {
namespace {

// Puts the group equipment on top of the bus rig and lets a test add rectifiers by hand instead of
// having the factory find them. m_rects stays empty here, so PumpOnce records the frames but sends
// no scripted answer; a rectifier hears only what the test posts with PostToPsu.
class PsuCanEquipTest : public PsuBusTest {
protected:
    void SetUp() override
    {
        // The base comes first: it sets up the manager and the queue, and clears the registration
        // count before the group is created.
        PsuBusTest::SetUp();
        ASSERT_EQ(0, Psu_CreateGroupEquip(&kSys));
        ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &m_pGroup));
        m_pGroupEq = dynamic_cast<CEquipPsuGroup *>(m_pGroup);
        ASSERT_NE(nullptr, m_pGroupEq);
    }
    // Builds a rectifier in the order the tests rely on: initialise, enter it in the manager and
    // in the maintenance manager, then hand over its address record. The closing Pump empties the
    // queue, so the registrations are counted and the early frames recorded before the test goes
    // on. TearDown removes the rectifier by its id; the test does not delete it.
    CEquipCanPsu *Add(u16 u16Id, u8 u8Addr, u16 u16Phase = 1, u32 u32Rated = (100u << 16) | (5u << 9))
    {
        const EquipInfo stInfo = {u16Id, PSU_TYPE, u8Addr, {'S', 'N', static_cast<u8>('0' + u8Addr)}};
        CEquipCanPsu *p = new CEquipCanPsu(&stInfo, IVRA_MODULE_PORT_CAN, m_u32Handle);
        EXPECT_EQ(0, p->Init());
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
        PsuCanAddrInfo stRec = {};
        stRec.u32RatedInfo = u32Rated;
        // The year is at bit 22 and the month at bit 18: 21 and 5 become 1 May 2021 in
        // IdentityFillsTheSignals.
        stRec.u32SerialWord = (21u << 22) | (5u << 18) | 7u;
        stRec.u16SwVer = 0x0102;
        stRec.u16SoftAddr = u8Addr;
        stRec.u16Phase = u16Phase;
        memcpy(stRec.acSerial, "ABC123DEF456", 12);
        EXPECT_EQ(0, p->SyncInfo(&stRec));
        Pump();
        return p;
    }
    // Packs one reply of eight bytes, high byte first, with the code in the upper half of the
    // first byte and a 12-bit id behind it. Row(0x175, 53 * 1024, 0, 3) gives 31 75 00 00 00 00 D4
    // 00.
    static std::vector<u8> Row(u16 u16Id, u32 u32Value, u16 u16Mid = 0, u8 u8Code = 0)
    {
        return {static_cast<u8>((u8Code << 4) | (u16Id >> 8)), static_cast<u8>(u16Id), static_cast<u8>(u16Mid >> 8),
                static_cast<u8>(u16Mid),  static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
                static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value)};
    }
    /* A set request of a module into the rectifier, as module 1 takes it from its queue. */
    u16 RequestSet(CEquipCanPsu *p, u16 u16Module, u16 u16Sig, u32 u32Value)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, IVRA_MSG_EQ_SET_SIG, 1, 12);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        // Four 16-bit fields in the machine's byte order, followed by the four bytes of the value:
        // 12 bytes, the size allocated above.
        const u16 au16[4] = {p->GetEquipId(), 1, u16Sig, 4};
        memcpy(pu8, au16, 8);
        memcpy(pu8 + 8, &u32Value, 4);
        const u16 u16Ret = m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    // Ten group runs stand for one second. The rectifiers are not run here, so no poll goes
    // unanswered and their communication state stays as it was.
    void Seconds(u32 u32Count)
    {
        for (u32 i = 0; i < u32Count * 10; ++i) {
            (void)m_pGroup->Run();
        }
    }
    CIvraEquipmentBase *m_pGroup = nullptr;
    CEquipPsuGroup *m_pGroupEq = nullptr;
};

TEST_F(PsuCanEquipTest, TablesHaveTheirRowsOnce)
{
    std::vector<u16> ids;
    for (const EquipSigDesc &d : g_astPsuSigs) {
        ASSERT_NE(0, d.u16SigId);
        ids.push_back(d.u16SigId);
    }
    std::sort(ids.begin(), ids.end());
    // After sorting, equal ids are neighbours, so a duplicate shows up as adjacent_find stopping
    // before the end.
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
    ids.clear();
    for (const EquipSigDesc &d : g_astPsuGroupSigs) {
        ASSERT_NE(0, d.u16SigId);
        ids.push_back(d.u16SigId);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
    u32 u32Kept = 0;
    for (const EquipSigDesc &d : g_astPsuSigs) {
        // Psu_IsKeptSig returns 0 for a kept signal, so the zero results are the ones counted.
        u32Kept += (Psu_IsKeptSig(d.u16SigId) == 0) ? 1u : 0u;
    }
    EXPECT_EQ(22u, u32Kept);
}

TEST_F(PsuCanEquipTest, IdentityFillsTheSignals)
{
    CEquipCanPsu *p = Add(0x1100, 4, 1, (1u << 30) | (1u << 28) | (0x65u << 16) | (9u << 9));
    // The field at bit 16 is 0x65, or 101, and counts half amperes: 50.5 A.
    EXPECT_FLOAT_EQ(50.5f, F(p, PSU_SIG_RATED_CURR));
    EXPECT_EQ(98u, U32(p, PSU_SIG_RATED_EFF));
    EXPECT_EQ(1u, U32(p, PSU_SIG_INPUT_KIND));
    EXPECT_EQ(1u, U32(p, PSU_SIG_SUPPLY_MODE));
    // Four characters plus a terminator; the zero fill provides the terminator. The version 0x0102
    // set in Add reads as V102.
    char acSw[5] = {};
    ASSERT_EQ(0, p->GetSigValue(PSU_SIG_SW_VER, acSw));
    EXPECT_STREQ("V102", acSw);
    u8 au8Hw[4] = {};
    ASSERT_EQ(0, p->GetSigValue(PSU_SIG_HW_VER, au8Hw));
    EXPECT_EQ('A', au8Hw[0]) << "high byte 0 gives A";
    // The serial word carries no day here, so the expected date is the first of the month.
    EXPECT_EQ(zevtest::SecondsOf(SysTime{2021, 5, 1, 0, 0, 0, 0, 0}), U32(p, PSU_SIG_DATE));
    EXPECT_EQ(4u, U32(p, PSU_SIG_ADDR));
    EXPECT_EQ(4u, U32(p, PSU_SIG_SLOT));
    EXPECT_EQ(2u, m_u32Regs) << "keys 64 and 128..130 at the new address";
}

TEST_F(PsuCanEquipTest, RepliesGiveTheirValues)
{
    CEquipCanPsu *p = Add(0x1100, 3, 1);
    // AC type 1 sends the input current to the phase signals, which the 0x172 row needs. The
    // temporary vector lives until the call has returned, so the pointer stays valid during it.
    ASSERT_EQ(0, m_pGroup->SetSigValue(PSG_SIG_AC_TYPE, std::vector<u32>{1}.data()));
    struct Case {
        u16 u16CanId;
        u32 u32Value;
        u16 u16Mid;
        u16 u16Sig;
        float fExpect;      /* NAN: a u32 signal, compare u32Expect */
        u32 u32Expect;
    };
    // Most values count 1/1024 of a unit: 53 * 1024 + 512 is 53.5 V. All rows go to the same
    // rectifier, so their order matters: the line flags in 0x1054 build up from 1 (0x179) to 5
    // (0x17B), and the 0x17A row then has to leave the 5 unchanged.
    const Case cases[] = {
        {0x175, 53 * 1024 + 512, 0, PSU_SIG_OUT_VOLT, 53.5f, 0},
        {0x182, 20 * 1024, 0, PSU_SIG_OUT_CURR, 20.0f, 0},
        {0x181, 1536, 0, PSU_SIG_MOD_CURR, 1.5f, 0},
        {0x170, 1100 * 1024, 0, PSU_SIG_IN_POWER, 1100.0f, 0},
        {0x171, 50 * 1024 + 1023, 0, 0x100D, NAN, 50},          /* truncated */
        {0x173, 1500 * 1024, 0, PSU_SIG_OUT_POWER, NAN, 1500},
        {0x178, 51098, 0, PSU_SIG_AC_VOLT, 0.0f, 0},             /* 49.9 V gives 0 */
        {0x178, 230 * 1024, 0, PSU_SIG_AC_VOLT, 230.0f, 0},
        {0x178, 230 * 1024, 0, 0x1005, 230.0f, 0},               /* phase B */
        {0x180, static_cast<u32>(-5 * 1024), 0, PSU_SIG_TEMP, -5.0f, 0},
        {0x174, 972, 0, 0x1015, 972 * 100.0f / 1024.0f, 0},
        {0x172, 4 * 1024, 0, 0x1025, 4.0f, 0},                   /* phase B of a single-phase rectifier */
        {0x179, 400 * 1024, 1, 0x1054, NAN, 1},
        {0x17B, 400 * 1024, 1, 0x1054, NAN, 5},
        {0x17A, 400 * 1024, 2, 0x1054, NAN, 5},                  /* a line flag of 2 is ignored */
        {0x17A, 401 * 1024, 2, 0x101A, 401.0f, 0},
        {0x132, 0, 1, PSU_SET_ONOFF, NAN, 1},
        {0x183, 0x30000214u, 1, PSU_SIG_STATUS, NAN, 0x30000214u},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(0, PostToPsu(p, Row(c.u16CanId, c.u32Value, c.u16Mid)));
        // NAN compares unequal even to itself, so the marker has to be tested with isnan.
        if (std::isnan(c.fExpect)) {
            EXPECT_EQ(c.u32Expect, U32(p, c.u16Sig)) << std::hex << c.u16CanId;
        } else {
            EXPECT_NEAR(c.fExpect, F(p, c.u16Sig), 1e-3) << std::hex << c.u16CanId;
        }
    }
    // The rectifier was added with phase 1, so its current went to 0x1025 and the signals on
    // either side have never received a value.
    EXPECT_TRUE(Invalid(p, 0x1024));
    EXPECT_TRUE(Invalid(p, 0x1026));
    EXPECT_TRUE(Invalid(p, PSU_SIG_PHASE_VOLT_A));
    // Read after the last row, whose status word 0x30000214 has bits 2, 4, 9, 28 and 29 set; a
    // later status row would change these results.
    EXPECT_EQ(1u, U32(p, PSU_SIG_FAULT));
    EXPECT_EQ(0u, U32(p, PSU_SIG_PROTECT));
    EXPECT_EQ(1u, U32(p, PSU_SIG_OFF));
    EXPECT_EQ(1u, U32(p, PSU_SIG_CUR_LIMITING));
    EXPECT_EQ(1u, U32(p, PSU_SIG_AC_FAIL));
    EXPECT_EQ(1u, U32(p, PSU_SIG_ADDR_ABNORMAL));
    /* AC type 0: the input current goes to 0x1023 only */
    ASSERT_EQ(0, m_pGroup->SetSigValue(PSG_SIG_AC_TYPE, std::vector<u32>{0}.data()));
    ASSERT_EQ(0, PostToPsu(p, Row(0x172, 7 * 1024)));
    EXPECT_FLOAT_EQ(7.0f, F(p, PSU_SIG_IN_CURR));
    // Still the 4 A from the type 1 row: the 7 A reply did not reach the phase signal.
    EXPECT_FLOAT_EQ(4.0f, F(p, 0x1025));
}

TEST_F(PsuCanEquipTest, ReplyCodeThreeOnlyRefreshesCommunicationAndForeignSendersAreRefused)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    // Gives the voltage a value first, so that its being invalid at the end shows the loss of
    // communication and not a signal that was never filled.
    ASSERT_EQ(0, PostToPsu(p, Row(0x175, 53 * 1024)));
    for (u32 i = 0; i < 4; ++i) {
        // Arming before each run makes that run a poll; with no reply in between, four runs are
        // four unanswered polls.
        p->ArmPoll();
        (void)p->Run();
    }
    ASSERT_EQ(PSU_COMM_LOST, p->GetCommState());
    // A refused message returns 1 and must leave the communication state alone, as the next check
    // shows.
    EXPECT_EQ(1, PostToPsu(p, Row(0x175, 40 * 1024), 40)) << "not from the port";
    EXPECT_EQ(PSU_COMM_LOST, p->GetCommState());
    // The fourth argument is the reply code. The message is accepted and restores communication
    // and the failure count, yet its 40 V is not stored.
    ASSERT_EQ(0, PostToPsu(p, Row(0x175, 40 * 1024, 0, 3)));
    EXPECT_EQ(PSU_COMM_OK, p->GetCommState());
    EXPECT_EQ(1u, U32(p, PSU_SIG_COMM));
    EXPECT_EQ(0, p->GetFailCnt());
    EXPECT_TRUE(Invalid(p, PSU_SIG_OUT_VOLT)) << "no value taken from a code-3 reply";
}

TEST_F(PsuCanEquipTest, FourthUnansweredPollLosesCommunicationOnce)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    ASSERT_EQ(0, PostToPsu(p, Row(0x183, 0x20000215u)));
    ASSERT_EQ(0, PostToPsu(p, Row(0x175, 53 * 1024)));
    // Expected query state after each of the four polls; it is back at 1 on the poll that loses
    // communication.
    const u32 au32Query[] = {1, 2, 2, 1};
    for (u32 i = 0; i < 4; ++i) {
        p->ArmPoll();
        (void)p->Run();
        EXPECT_EQ(au32Query[i], U32(p, PSU_SIG_QUERY_STATE)) << i;
    }
    EXPECT_EQ(PSU_COMM_LOST, p->GetCommState());
    // The newline in the searched text keeps a longer number beginning with 3 from matching.
    EXPECT_EQ(1u, LogCount("CommFail 3\n"));
    // Of 0x20000215, bits 0, 2, 4 and 9 are dropped and bit 29 stays.
    EXPECT_EQ(0x20000000u, U32(p, PSU_SIG_STATUS)) << "only the AC-failure bit survives";
    EXPECT_TRUE(Invalid(p, PSU_SIG_OUT_VOLT));
    // Pumped and then cleared, so the queries of the first four polls do not enter the count of
    // eight below.
    Pump();
    m_frames.clear();
    for (u32 i = 0; i < 8; ++i) {
        p->ArmPoll();
        (void)p->Run();
    }
    Pump();
    EXPECT_EQ(1u, LogCount("CommFail 3\n"));
    EXPECT_EQ(8u, m_frames.size()) << "the query is still sent";
}

TEST_F(PsuCanEquipTest, ControlsGoToTheRectifierAndSteadyIndicatorToAll)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    // Drops the frames recorded while Add pumped, so that index 0 below is the first control.
    m_frames.clear();
    const u32 u32One = 1, u32Zero = 0;
    EXPECT_EQ(0, p->SetSig(0x1100, PSU_SET_OV_RESET, &u32One));
    EXPECT_EQ(0, p->SetSig(0x1100, PSU_SET_INDICATOR, &u32One));
    EXPECT_EQ(0, p->SetSig(0x1100, PSU_SET_INDICATOR, &u32Zero));
    // These two sets return 1 and put no frame on the bus, which is why five calls leave three
    // frames.
    EXPECT_EQ(1, p->SetSig(0x1100, PSU_SET_OFF_TIME, &u32One));
    EXPECT_EQ(1, p->SetSig(0x1100, 0x2007, &u32One));
    Pump();
    ASSERT_EQ(3u, m_frames.size());
    // The address sits at bit 16 of the identifier: 0x1083 for rectifier 3, against 0x1080 for
    // address 0 in the third frame.
    EXPECT_EQ(0x108380FEu, m_frames[0].u32Id);
    EXPECT_EQ((std::vector<u8>{0x01, 0x33, 0, 1, 0, 0, 0, 0}), m_frames[0].data);
    EXPECT_EQ(0x108380FEu, m_frames[1].u32Id);
    EXPECT_EQ((std::vector<u8>{0x01, 0x35, 0, 1, 0, 0, 0, 0}), m_frames[1].data);
    EXPECT_EQ(0x108080FEu, m_frames[2].u32Id) << "address 0";
    EXPECT_EQ((std::vector<u8>{0x01, 0x35, 0, 0, 0, 0, 0, 0}), m_frames[2].data);
}

TEST_F(PsuCanEquipTest, OnOffGateFollowsControlModeAndRequester)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    // A reply comes first, so the rectifier is communicating when the requests arrive.
    ASSERT_EQ(0, PostToPsu(p, Row(0x175, 53 * 1024)));
    struct Case {
        u16 u16Module;
        u32 u32Mode;       /* 0 automatic (no system equipment), 1 manual */
        bool bSent;
    };
    // With no system equipment present, the request from the LUI module is held back, while those
    // from module 29 and from PSU_ONOFF_REQUESTER reach the bus.
    const Case cases[] = {{IVRA_MODULE_LUI, 0, false}, {29, 0, true}, {PSU_ONOFF_REQUESTER, 0, true}};
    for (const Case &c : cases) {
        m_frames.clear();
        (void)RequestSet(p, c.u16Module, PSU_SET_ONOFF, 1);
        Pump();
        // The frame decides, not the return value of the request. The size is tested before
        // data[1] is read, and 0x32 in that byte marks the on/off command.
        const bool bSent = !m_frames.empty() && m_frames.back().data.size() == 8 && m_frames.back().data[1] == 0x32;
        EXPECT_EQ(c.bSent, bSent) << c.u16Module;
        if (bSent) {
            EXPECT_EQ(0x108380FEu, m_frames.back().u32Id);
        }
    }
}

TEST_F(PsuCanEquipTest, LabelSamplerGivesUpAfterFourTriesAndStoresARectifiersLabel)
{
    /* a rectifier that refuses its label, and one that sends it */
    std::string error;
    ASSERT_TRUE(m_reads.Port().AddCan(IVRA_MODULE_PORT_CAN, "can-update@can0:3,proto=0x21,label=X,labelcode=1", &error))
        << error;
    ASSERT_TRUE(m_reads.Port().AddCan(IVRA_MODULE_PORT_CAN, "can-rect@can0:4,label=BarCode=ABC", &error)) << error;
    CEquipCanPsu *p = Add(0x1100, 3);
    for (u32 i = 0; i < 80; ++i) {
        // A reply in each round keeps communication up while the sampler works; Pump then carries
        // its label reads to the simulated devices.
        ASSERT_EQ(0, PostToPsu(p, Row(0x175, 53 * 1024)));
        p->ArmPoll();
        (void)p->Run();
        Pump();
    }
    EXPECT_EQ(1u, LogCount("ElaCnt0x1100"));
    EXPECT_EQ(4u, LogCount("ElaErr0x1100 "));
    // Giving up must also release the shared busy flag, checked here before the second rectifier
    // begins its own read.
    EXPECT_EQ(2, p->GetSampler().GetState());
    EXPECT_EQ(0u, g_u32PsuElabelBusy);
    /* the second rectifier's label is read over the bus */
    CEquipCanPsu *p2 = Add(0x1101, 4);
    for (u32 i = 0; i < 30; ++i) {
        ASSERT_EQ(0, PostToPsu(p2, Row(0x175, 53 * 1024)));
        p2->ArmPoll();
        (void)p2->Run();
        Pump();
    }
    EXPECT_EQ(1u, LogCount("ElaOk0x1101"));
    EXPECT_EQ(1u, U32(p2, PSU_SIG_ELABEL_BUSY));
    const EquipElabelKey stKey = {PSU_ELABEL_FILE, 0x1101, 0};
    u16 u16Len = 0;
    ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Len));
    // BarCode=ABC has 11 characters, so the second frame ends in a zero byte that is stored too.
    EXPECT_EQ(12, u16Len) << "two frames of six";
    u8 au8Stored[12] = {};
    // EquipElabel_Read takes the address of a pointer, which an array name cannot supply.
    u8 *pu8Stored = au8Stored;
    ASSERT_EQ(0, EquipElabel_Read(&stKey, &pu8Stored, sizeof(au8Stored)));
    // The explicit length 12 keeps the final zero in the comparison; built from the literal alone,
    // the string would end after 11 characters.
    EXPECT_EQ(std::string("BarCode=ABC\0", 12), std::string(reinterpret_cast<char *>(au8Stored), 12));
}

TEST_F(PsuCanEquipTest, GroupFiltersAJumpAndTakesZeroAtOnce)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    // Each round posts a zero status word and 230 V AC before the current, so the group sums a
    // rectifier with no state bit set and with mains present.
    auto feed = [&](u32 u32Amps) {
        ASSERT_EQ(0, PostToPsu(p, Row(0x183, 0)));
        ASSERT_EQ(0, PostToPsu(p, Row(0x178, 230 * 1024)));
        ASSERT_EQ(0, PostToPsu(p, Row(0x182, u32Amps * 1024)));
    };
    for (u32 s = 0; s < 10; ++s) {
        feed(20);
        Seconds(1);
    }
    ASSERT_FLOAT_EQ(20.0f, F(m_pGroup, 0x1001));
    for (u32 s = 1; s <= 6; ++s) {
        feed(40);
        Seconds(1);
        // The step from 20 A to 40 A is held for five seconds. In the sixth the sum reads exactly
        // 40 A, so the older values no longer weigh in the mean.
        EXPECT_FLOAT_EQ((s < 6) ? 20.0f : 40.0f, F(m_pGroup, 0x1001)) << s;
    }
    // A drop to zero is just as large a step, but it must show within one second.
    feed(0);
    Seconds(1);
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x1001));
    EXPECT_EQ(1u, U32(m_pGroup, 0x1005));
    EXPECT_EQ(0u, U32(m_pGroup, 0x1026));
}

/* The group's jump filter on "Total Output Current" (0x1001): from a settled value r, a new sum
 * within 2 A of it (r at most 10 A) or within 0.2 x r (r above 10 A) joins the six accepted values
 * at once; a larger step is held back. */
TEST_F(PsuCanEquipTest, GroupJumpFilterTakesSmallStepsAndHoldsLargerOnes)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    auto feed = [&](float fAmps) {
        ASSERT_EQ(0, PostToPsu(p, Row(0x183, 0)));
        ASSERT_EQ(0, PostToPsu(p, Row(0x178, 230 * 1024)));
        ASSERT_EQ(0, PostToPsu(p, Row(0x182, static_cast<u32>(fAmps * 1024.0f))));
    };
    struct Case {
        float fSettled;
        float fNew;
        bool bTaken;
    };
    // Each pair lies on either side of the limit. From 20 A it is 0.2 x 20 = 4 A, so 3.5 A passes
    // and 4.5 A is held; from 8 A it is 2 A, so 1.5 A passes and 2.5 A is held.
    const Case kCases[] = {
        {20.0f, 23.5f, true}, {20.0f, 24.5f, false}, {20.0f, 16.5f, true}, {20.0f, 15.5f, false},
        {8.0f, 9.5f, true},   {8.0f, 10.5f, false},  {8.0f, 6.5f, true},   {8.0f, 5.5f, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fSettled << " A -> " << c.fNew << " A");
        // Fourteen seconds outlast the five of a held step plus the six accepted values, so
        // nothing of the previous case is left in the mean.
        for (u32 s = 0; s < 14; ++s) {
            feed(c.fSettled);
            Seconds(1);
        }
        ASSERT_FLOAT_EQ(c.fSettled, F(m_pGroup, 0x1001));
        feed(c.fNew);
        Seconds(1);
        /* taken: the mean of five settled values and the new one */
        const float fExpected = c.bTaken ? (5.0f * c.fSettled + c.fNew) / 6.0f : c.fSettled;
        // For 20 A to 23.5 A the mean is (5 x 20 + 23.5) / 6 = 20.583 A; a held step still reads
        // 20 A.
        EXPECT_NEAR(fExpected, F(m_pGroup, 0x1001), 1e-4);
    }
}

TEST_F(PsuCanEquipTest, GroupPausesSummariesWhenTheCommunicatingCountChangesAfterAMinute)
{
    std::vector<CEquipCanPsu *> psus;
    for (u8 a = 1; a <= 5; ++a) {
        psus.push_back(Add(static_cast<u16>(0x1100 + a), a));
    }
    auto feed = [&](u32 u32Volts) {
        for (CEquipCanPsu *p : psus) {
            // A lost rectifier is passed over, because a reply would bring its communication back
            // and undo the loss under test.
            if (p->GetCommState() == PSU_COMM_OK) {
                ASSERT_EQ(0, PostToPsu(p, Row(0x183, 0)));
                ASSERT_EQ(0, PostToPsu(p, Row(0x178, 230 * 1024)));
                ASSERT_EQ(0, PostToPsu(p, Row(0x175, u32Volts * 1024)));
            }
        }
    };
    // Runs past the first minute, since the pause applies to a change of the count after that
    // time.
    for (u32 s = 0; s < 65; ++s) {
        feed(53);
        Seconds(1);
    }
    ASSERT_FLOAT_EQ(53.0f, F(m_pGroup, 0x1055));
    EXPECT_EQ(5u, U32(m_pGroup, 0x1005));
    EXPECT_EQ(1u, U32(m_pGroup, 0x1062));
    /* rectifier 5 stops communicating; the others' voltage changes */
    for (u32 i = 0; i < 4; ++i) {
        // Just rectifier 5 is polled, so the other four keep communicating without having to
        // answer.
        psus[4]->ArmPoll();
        (void)psus[4]->Run();
    }
    ASSERT_EQ(PSU_COMM_LOST, psus[4]->GetCommState());
    u32 u32Paused = 0;
    for (u32 s = 0; s < 30; ++s) {
        feed(54);
        Seconds(1);
        // Counts the seconds in which the old mean is still shown. Feeding 54 V instead of 53 V
        // makes the pause visible: 19 of the 30 seconds hold 53 V, the remaining 11 show 54 V.
        if (F(m_pGroup, 0x1055) == 53.0f) {
            ++u32Paused;
        }
    }
    EXPECT_EQ(19u, u32Paused);
    EXPECT_FLOAT_EQ(54.0f, F(m_pGroup, 0x1055));
    EXPECT_EQ(4u, U32(m_pGroup, 0x1005));
    EXPECT_EQ(1u, U32(m_pGroup, 0x1026));
    EXPECT_EQ(2u, U32(m_pGroup, PSG_SIG_FAULT_SUM)) << "one rectifier failed";
}

TEST_F(PsuCanEquipTest, ElabelQueryIsAnsweredFromTheLabelStore)
{
    CEquipCanPsu *p = Add(0x1100, 3);
    const u16 au16[3] = {0x1100, 1, PSU_SIG_ELABEL};
    // The request names the CAN port module as its sender, so the answers come back to the queue
    // that this test reads.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, IVRA_MSG_EQ_QUERY_SIG, 7, 6);
    memcpy(IVRA_MsgPayload(pstMsg), au16, 6);
    EXPECT_EQ(0, p->ProcQuerySigMsg(pstMsg));
    const EquipElabelKey stKey = {PSU_ELABEL_FILE, 0x1100, 0};
    ASSERT_EQ(0, EquipElabel_Write(&stKey, 5, reinterpret_cast<const u8 *>("HELLO")));
    // The same message is processed a second time, now with a label in the store, and is freed
    // only after that.
    EXPECT_EQ(0, p->ProcQuerySigMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    std::vector<std::vector<u8>> answers;
    MsgHead *pstAns = nullptr;
    // Reads the queue directly, because PumpOnce would free these answers without keeping them.
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstAns, 0) == 0) {
        if (pstAns->u16MsgType == IVRA_MSG_EQ_QUERY_SIG) {
            EXPECT_EQ(7, pstAns->u16Sequence);
            answers.emplace_back(IVRA_MsgPayload(pstAns), IVRA_MsgPayload(pstAns) + pstAns->u16PayloadLen);
        }
        IVRA_MsgFree(pstAns);
    }
    ASSERT_EQ(2u, answers.size());
    // Fields are low byte first: 0x1100 as 00 11 and signal 0x1039 as 39 10. The last two bytes
    // are the label length, 0 before the write; afterwards it is 5 and the text follows.
    EXPECT_EQ((std::vector<u8>{0, 0, 0x00, 0x11, 1, 0, 0x39, 0x10, 0, 0}), answers[0]);
    EXPECT_EQ((std::vector<u8>{0, 0, 0x00, 0x11, 1, 0, 0x39, 0x10, 5, 0, 'H', 'E', 'L', 'L', 'O'}), answers[1]);
}

}  // namespace
}  // namespace psutest
