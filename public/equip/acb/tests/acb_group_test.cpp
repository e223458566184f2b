/*
 * The board group: summaries of the boards, counts, statistics with the
 * cycle counter, the read-back, address conflicts, the state of health per
 * address, distributed controls and the on/off gate.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acb_bus.h"
#include "ivra_msg_types.h"
#include "ivra_product_public.h"

namespace acbtest {
namespace {

// Milliseconds seen by the code under test. They move only when a test adds to them, which makes
// elapsed times exact. It is a global because the time source is a plain function without context.
u32 g_u32FakeMs = 0;
u32 FakeMs() { return g_u32FakeMs; }

class AcbGroupTest : public AcbBusTest {
protected:
    // The base set-up comes first, as it provides the manager and handle used here. The fake clock
    // is in place before the group is built, so no real time can get into its statistics.
    void SetUp() override
    {
        AcbBusTest::SetUp();
        g_u32FakeMs = 1000;
        SetMillSecNowSource(FakeMs);
        EquipInfo stInfo = {ACB_GROUP_ID, ACB_GROUP_TYPE, 0, {}};
        m_pGroup = new CAcbGroup(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pGroup->Init(16, &kSys));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pGroup));
    }
    void TearDown() override
    {
        // Takes the fake clock out again, or later tests in the same program would run on a time
        // that stands still.
        SetMillSecNowSource(nullptr);
        AcbBusTest::TearDown();
    }
    // Builds a board that counts in the summaries: a voltage, communicating unless told otherwise,
    // and not left out. It has to use EXPECT, because ASSERT can't be used in a function that
    // returns a value.
    CAcbEquipment *Make(u16 u16Id, u16 u16Addr, float fVolt, bool bComm = true)
    {
        EquipInfo stInfo = {u16Id, ACB_TYPE, u16Addr, {}};
        CAcbEquipment *p = new CAcbEquipment(&stInfo, m_u32Handle);
        EXPECT_EQ(0, p->Init(&kSys, IVRA_MODULE_PORT_CAN, u16Addr));
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        (void)EquipSetFloat(p, 0x1006, fVolt);
        (void)EquipSetU32(p, ACB_SIG_COMM, bComm ? 1u : 0u);
        (void)EquipSetU32(p, ACB_SIG_LEFT_OUT, 0);
        return p;
    }
    /* The expressions of the group as the manager's tick evaluates them. */
    void Evaluate()
    {
        // Runs one tick more than a second holds, so an evaluation done once a second comes up
        // wherever the tick counter stands.
        for (u32 i = 0; i <= EQM_DATA_TICKS_PER_SECOND; ++i) {
            m_pGroup->GetData()->Tick();
        }
    }
    // Sends a set request for a group signal in the name of a module, the way a real sender would,
    // so the source check applies. SetSig on the group would not carry the module.
    u16 RequestSet(u16 u16Module, u16 u16Sig, u32 u32Value)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, IVRA_MSG_EQ_SET_SIG, 1, 12);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        // Four 16-bit words come before the value; the last one, 4, is the size of the value that
        // follows.
        const u16 au16[4] = {ACB_GROUP_ID, 1, u16Sig, 4};
        memcpy(pu8, au16, 8);
        memcpy(pu8 + 8, &u32Value, 4);
        // Handed directly to the message processing without a queue, so the effect is there on
        // return. The message still belongs to this function, which frees it after taking the
        // result.
        const u16 u16Ret = m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    CAcbGroup *m_pGroup = nullptr;
};

// A board has to communicate and not be left out to enter the average. Each condition is switched
// off in turn, on different boards.
TEST_F(AcbGroupTest, AveragesTheVoltageOfTheBoardsThatCount)
{
    CAcbEquipment *p1 = Make(0x1201, 1, 52.0f);
    CAcbEquipment *p2 = Make(0x1202, 2, 53.0f);
    m_pGroup->Summaries();
    // Both boards count: (52 + 53) / 2 = 52.5.
    EXPECT_FLOAT_EQ(52.5f, F(m_pGroup, 0x1002));
    (void)EquipSetU32(p2, ACB_SIG_LEFT_OUT, 1);
    m_pGroup->Summaries();
    EXPECT_FLOAT_EQ(52.0f, F(m_pGroup, 0x1002)) << "the board left out";
    EXPECT_EQ(1u, U32(m_pGroup, 0x101C));
    (void)EquipSetU32(p2, ACB_SIG_LEFT_OUT, 0);
    (void)EquipSetU32(p1, ACB_SIG_COMM, 0);
    m_pGroup->Summaries();
    EXPECT_FLOAT_EQ(53.0f, F(m_pGroup, 0x1002)) << "the silent board";
    // One board communicates, but the total stays at 2 in both signals below, since a silent board
    // still exists.
    EXPECT_EQ(1u, U32(m_pGroup, 0x1017));
    EXPECT_EQ(2u, U32(m_pGroup, 0x101F));
    EXPECT_EQ(2u, U32(m_pGroup, 0x2010));
}

TEST_F(AcbGroupTest, SummaryRowsTakeTheirOperations)
{
    CAcbEquipment *p1 = Make(0x1211, 1, 52.0f);
    CAcbEquipment *p2 = Make(0x1212, 2, 53.0f);
    // This board is silent. Its values are chosen to show which rows include every board and which
    // take only the communicating ones.
    CAcbEquipment *p3 = Make(0x1213, 3, 54.0f, false);
    // One value for one board; bFloat tells which of the two value fields is used, and the other
    // stays 0.
    struct Set {
        CAcbEquipment *p;
        u16 u16Sig;
        float f;
        u32 u;
        bool bFloat;
    };
    const Set kSets[] = {
        {p1, 0x1009, 21.0f, 0, true},  {p2, 0x1009, 35.0f, 0, true},  {p3, 0x1009, 40.0f, 0, true},
        {p1, 0x1032, 0, 97, false},    {p2, 0x1032, 0, 91, false},    {p3, 0x1032, 0, 95, false},
        {p1, 0x1036, 100.0f, 0, true}, {p2, 0x1036, 50.0f, 0, true},  {p3, 0x1036, 200.0f, 0, true},
        {p1, 0x103C, 3.41f, 0, true},  {p2, 0x103C, 3.44f, 0, true},  {p1, 0x1040, 3.21f, 0, true},
        {p2, 0x1040, 3.19f, 0, true},  {p1, 0x100E, 0, 0x40, false},  {p2, 0x100E, 0, 0x400, false},
        {p3, 0x100E, 0, 0x8000, false}, {p1, 0x1002, 0, 0, false},    {p2, 0x1002, 0, 1, false},
    };
    for (const Set &s : kSets) {
        if (s.bFloat) {
            ASSERT_EQ(0, EquipSetFloat(s.p, s.u16Sig, s.f));
        } else {
            ASSERT_EQ(0, EquipSetU32(s.p, s.u16Sig, s.u));
        }
    }
    m_pGroup->Summaries();
    // The 40 comes from the silent board; without it the maximum would be 35.
    EXPECT_FLOAT_EQ(40.0f, F(m_pGroup, 0x1004)) << "maximum of every board";
    EXPECT_EQ(91u, U32(m_pGroup, 0x1007)) << "minimum state of health";
    EXPECT_EQ(1u, U32(m_pGroup, 0x1010));
    // 100 + 50 = 150; the silent board's 200 is not added.
    EXPECT_FLOAT_EQ(150.0f, F(m_pGroup, 0x100B)) << "rated capacity of the communicating boards";
    EXPECT_FLOAT_EQ(3.44f, F(m_pGroup, 0x101A));
    // The lowest of 3.21 and 3.19, while the row above takes the highest of 3.41 and 3.44.
    EXPECT_FLOAT_EQ(3.19f, F(m_pGroup, 0x101B));
    // 0x40 or 0x400 gives 0x440. The 0x8000 of the silent board has to be absent.
    EXPECT_EQ(0x440u, U32(m_pGroup, 0x100D)) << "fault bits of the communicating boards";
    EXPECT_EQ(2u, U32(m_pGroup, 0x1017));
    EXPECT_EQ(3u, U32(m_pGroup, 0x101F));
    // The two flags below are expressions over the fault bits, so they follow only when evaluated
    // after Summaries.
    Evaluate();
    EXPECT_EQ(1u, U32(m_pGroup, 0x1013)) << "bit 6 of the fault bits";
    EXPECT_EQ(1u, U32(m_pGroup, 0x1014)) << "bit 10";
}

// With nothing to summarise, a 0 would read as a measured value, so these signals have to be
// invalid instead.
TEST_F(AcbGroupTest, WithoutBoardsEverySummaryIsInvalid)
{
    m_pGroup->Summaries();
    m_pGroup->StateOfHealth();
    for (u16 u16Sig : {0x1002, 0x1004, 0x1007, 0x1010, 0x1017, 0x101C, 0x100B, 0x100C, 0x101A, 0x101B}) {
        EXPECT_TRUE(Invalid(m_pGroup, u16Sig)) << std::hex << u16Sig;
    }
    // Fault bits and the board count are the exceptions: no faults and no boards are true values
    // of 0.
    EXPECT_EQ(0u, U32(m_pGroup, 0x100D));
    EXPECT_EQ(0u, U32(m_pGroup, 0x101F));
    for (u16 a = 1; a <= 16; ++a) {
        // The state of health of address a is signal 0x101F + a, so 0x1020 belongs to address 1
        // and 0x102F to address 16.
        EXPECT_TRUE(Invalid(m_pGroup, static_cast<u16>(0x101F + a))) << a;
    }
}

TEST_F(AcbGroupTest, StateOfHealthCoversAllSixteenAddresses)
{
    CAcbEquipment *p1 = Make(0x1221, 1, 52.0f);
    // Addresses 1 and 16 are the two ends of the range, where a loop that is one step short would
    // show.
    CAcbEquipment *p16 = Make(0x1222, 16, 52.0f);
    ASSERT_EQ(0, EquipSetU32(p1, 0x1032, 88));
    ASSERT_EQ(0, EquipSetU32(p16, 0x1032, 77));
    m_pGroup->StateOfHealth();
    EXPECT_EQ(88u, U32(m_pGroup, 0x1020));
    EXPECT_EQ(77u, U32(m_pGroup, 0x102F)) << "KAPH16 SOH";
    // Addresses without a board stay invalid and don't take over a neighbour's value.
    for (u16 a = 2; a <= 15; ++a) {
        EXPECT_TRUE(Invalid(m_pGroup, static_cast<u16>(0x101F + a))) << a;
    }
}

// Compares the addresses set on the boards' switches, not their bus addresses, which are 1, 2 and
// 3 in every case.
TEST_F(AcbGroupTest, AddressConflictsCompareOnlyValidSwitchAddresses)
{
    struct Case {
        u32 au32Switch[3];
        u32 au32Want[3];
    };
    const u32 kNone = IVRA_INVALID_U32;
    const Case kCases[] = {
        {{1, 2, 3}, {0, 0, 0}},
        {{4, 4, 3}, {1, 1, 0}},
        {{kNone, kNone, 3}, {0, 0, 0}},   /* two boards without one are no conflict */
        {{kNone, 5, 5}, {0, 1, 1}},
        {{6, 6, 6}, {1, 1, 1}},
    };
    // The same boards go through all cases, so flags must also be cleared: {4, 4, 3} marks the
    // first two, and the next case expects them back at 0.
    CAcbEquipment *ap[3] = {Make(0x1231, 1, 52.0f), Make(0x1232, 2, 52.0f), Make(0x1233, 3, 52.0f)};
    for (const Case &c : kCases) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(0, EquipSetU32(ap[i], ACB_SIG_SWITCH_ADDR, c.au32Switch[i]));
        }
        m_pGroup->AddressConflicts();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.au32Want[i], U32(ap[i], ACB_SIG_CONFLICT)) << c.au32Switch[0] << " " << c.au32Switch[1] << " "
                                                                    << c.au32Switch[2] << " board " << i;
        }
    }
}

// Follows one discharge at a fixed current through the cycle share, the completed cycle and the
// wrap of the clock, then switches to charging. Every step builds on the values left by the one
// before.
TEST_F(AcbGroupTest, CycleCounterAndDischargedCapacity)
{
    CAcbEquipment *p = Make(0x1241, 1, 50.0f);
    ASSERT_EQ(0, EquipSetFloat(p, ACB_SIG_RATED_CAP, 100.0f));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2011, 4));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1039, -80.0f));
    // Summaries brings the rated capacity from the board and Evaluate brings the current.
    // Statistics needs both, so they are asserted before its first run.
    m_pGroup->Summaries();
    Evaluate();
    ASSERT_FLOAT_EQ(-80.0f, F(m_pGroup, 0x1003));
    ASSERT_FLOAT_EQ(100.0f, F(m_pGroup, 0x100B));
    m_pGroup->Statistics();   /* the first run counts no time */
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x2015));
    /* -80 A for 5 s on 100 Ah at 0.8: 80 x 5 / (100 x 0.8 x 36) per run */
    for (int i = 1; i <= 3; ++i) {
        g_u32FakeMs += 5000;
        m_pGroup->Statistics();
        // 400 / 2880 is 0.13889 percent per run, so three runs reach 0.41667. The 36 is 3600
        // seconds divided by 100 for percent.
        EXPECT_NEAR(0.13889 * i, F(m_pGroup, 0x2015), 1e-4) << i;
    }
    // Statistics writes to the performance store; the group's own signals show the totals only
    // after this read-back.
    m_pGroup->PerfReadBack();
    EXPECT_NEAR(3 * 80.0 * 5 / 3600.0, F(m_pGroup, 0x100E), 1e-4) << "discharged Ah read back";
    EXPECT_EQ(0u, U32(m_pGroup, 0x1008));
    /* past 85 %: one cycle, and the share starts again */
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2015, 84.95f));
    g_u32FakeMs += 5000;
    m_pGroup->Statistics();
    // The share restarts at exactly 0; the 0.089 above the limit isn't carried over.
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x2015));
    m_pGroup->PerfReadBack();
    EXPECT_EQ(1u, U32(m_pGroup, 0x1008));
    /* the millisecond clock wraps */
    g_u32FakeMs = 0xFFFFFFFFu - 1000;
    // Moves the group's last time to just before the wrap. The share is read only after this run,
    // so the large jump in time doesn't matter.
    m_pGroup->Statistics();
    // From 0xFFFFFFFF - 1000 to 4000 is 5001 ms in unsigned 32-bit arithmetic, so the run adds
    // nearly the same share as a normal 5 s step.
    g_u32FakeMs = 4000;
    const float fBefore = F(m_pGroup, 0x2015);
    m_pGroup->Statistics();
    EXPECT_NEAR(fBefore + 0.13889f, F(m_pGroup, 0x2015), 1e-3);
    /* charging: no share; a charge after a discharge counts once */
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1039, 20.0f));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2011, 2));
    // Statistics reads the evaluated current, so without this it would still see the discharge.
    Evaluate();
    const float fShare = F(m_pGroup, 0x2015);
    g_u32FakeMs += 5000;
    m_pGroup->Statistics();
    EXPECT_FLOAT_EQ(fShare, F(m_pGroup, 0x2015));
    const PerfValueEntry *pstCharges = m_pPerf->FindEntry(ACB_GROUP_ID, 0x3009, 7);
    ASSERT_NE(nullptr, pstCharges);
    EXPECT_EQ(1u, pstCharges->u32Value);
    g_u32FakeMs += 5000;
    m_pGroup->Statistics();
    // The entry is looked up again, so the check doesn't depend on the earlier pointer still being
    // valid.
    EXPECT_EQ(1u, m_pPerf->FindEntry(ACB_GROUP_ID, 0x3009, 7)->u32Value) << "still charging: no new count";
}

TEST_F(AcbGroupTest, NoCycleReportWithoutCapacityOrCurrent)
{
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1039, -80.0f));
    Evaluate();
    // Without boards the rated capacity is invalid, and the share can't be divided by it.
    m_pGroup->Summaries();   /* no boards: no rated capacity */
    m_pGroup->Statistics();
    g_u32FakeMs += 5000;
    // The second run has 5 s behind it, so it is the lack of a capacity and not of elapsed time
    // that keeps the share at 0.
    m_pGroup->Statistics();
    EXPECT_FLOAT_EQ(0.0f, F(m_pGroup, 0x2015));
    // No entry may exist at all, not even one with the value 0.
    EXPECT_EQ(nullptr, m_pPerf->FindEntry(ACB_GROUP_ID, 0x300E, 31));
}

TEST_F(AcbGroupTest, OnOffGateAcceptsTheEnergyManagementOrManualMode)
{
    Make(0x1251, 1, 52.0f);
    /* automatic mode: the LCD (module 20) is refused, the energy management accepted */
    ASSERT_EQ(0u, U32(m_pSys->Get(), 0x2101));
    (void)RequestSet(20, 0x2002, 0);
    EXPECT_EQ(1u, U32(m_pGroup, 0x2002));
    // The log line gives the module in hex (0x14 is 20), the requested value, and 1 for a refused
    // or 0 for an accepted request.
    EXPECT_EQ(1u, LogCount("Ctrl:0x14 0 1"));
    (void)RequestSet(IVRA_MODULE_ENERGY_MANAGE, 0x2002, 0);
    // The same request as before from another module, so only the sender explains the different
    // result.
    EXPECT_EQ(0u, U32(m_pGroup, 0x2002));
    EXPECT_EQ(1u, LogCount("Ctrl:0x16 0 0"));
    /* manual mode: anyone */
    m_pSys->SetU(0x2101, 1);
    (void)RequestSet(20, 0x2002, 1);
    // The module refused above now gets its request through, and the signal goes from 0 back to 1.
    EXPECT_EQ(1u, U32(m_pGroup, 0x2002));
    EXPECT_EQ(1u, LogCount("Ctrl:0x14 1 0"));
}

TEST_F(AcbGroupTest, ControlsArePassedToEveryBoard)
{
    CAcbEquipment *p1 = Make(0x1261, 1, 52.0f);
    CAcbEquipment *p2 = Make(0x1262, 2, 52.0f);
    // Sends out what the new boards queued at their start, so that only frames caused by the
    // requests are counted.
    Pump();
    m_frames.clear();
    struct Case {
        u16 u16GroupSig;
        u32 u32Value;
        u8 u8Func;
        u16 u16Item;
    };
    // Each group signal is paired with the function code and item number its frame to a board must
    // have.
    const Case kCases[] = {{0x2001, 1, ACB_FN_CONTROL, 0x136}, {0x2004, 1, ACB_FN_CONTROL, 0x103},
                           {0x2016, 1262304000, ACB_FN_TIME, 0x101}};
    for (const Case &c : kCases) {
        m_frames.clear();
        /* (the answer to the LCD finds no queue here) */
        (void)RequestSet(20, c.u16GroupSig, c.u32Value);
        /* the boards take the requests on their next tick */
        p1->GetData()->Tick();
        p2->GetData()->Tick();
        MsgHead *pstMsg = nullptr;
        // Handles what the ticks left in the manager's queue. The wait time of 0 ends the loop as
        // soon as the queue is empty, and each message is freed here after use.
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        Pump();
        for (u8 u8Addr : {1, 2}) {
            const std::vector<Frame> f = FramesWithId(AcbId(u8Addr, c.u8Func));
            // Exactly one frame per board: none means the request was not passed on, two that it
            // was sent twice.
            ASSERT_EQ(1u, f.size()) << std::hex << c.u16GroupSig << " at " << int(u8Addr);
            // The item number is the first two bytes of the frame, high byte first: 0x01 and 0x36
            // give 0x136.
            EXPECT_EQ(c.u16Item, (f[0].data[0] << 8) | f[0].data[1]);
        }
    }
    /* "Clear Communication Fail KAPH" asks the factory for a rescan */
    (void)RequestSet(20, 0x2005, 1);
    EXPECT_EQ(1u, U32(m_pGroup, ACBG_SET_RESCAN));
}

}  // namespace
}  // namespace acbtest
