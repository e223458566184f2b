/* The rectifiers' shared run-time rules, shared services and the group's rules that need several rectifiers. */
#include "equip_types.h"
#include "ivra_product_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_bus.h"
#include "psu_checks.h"
#include "system_equip_factory.h"

namespace psutest {
namespace {

// A test starts from the bus of PsuBusTest plus an empty rectifier group. Add puts rectifiers on
// it, Set forces single signals, and Reply feeds frames as if a rectifier had answered. The tests
// then either call one Psu_ rule directly or run the rectifiers and the group. As the rules read
// their input from signals, a test must set what its rule reads before it calls the rule.
class PsuChecksTest : public PsuBusTest {
protected:
    void SetUp() override
    {
        PsuBusTest::SetUp();
        // The base's SetUp has to come first, since the lookup after this goes through m_pManager.
        // A fatal failure here keeps the test body from running with m_pGroup still null.
        ASSERT_EQ(0, Psu_CreateGroupEquip(&kSys));
        ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &m_pGroup));
    }
    // Brings a rectifier to the state the rules expect: initialised, registered with the manager
    // and with system maintenance, then given its rated data and address. The steps use EXPECT
    // because ASSERT cannot stand in a function that returns a value, so a failed step is reported
    // and the test goes on.
    CEquipCanPsu *Add(u16 u16Id, u8 u8Addr)
    {
        // The last member is 'S' and '0' plus the address: "S1" for address 1. Address 10 gives
        // "S:", no digit but still different from the others.
        const EquipInfo stInfo = {u16Id, PSU_TYPE, u8Addr, {'S', static_cast<u8>('0' + u8Addr)}};
        CEquipCanPsu *p = new CEquipCanPsu(&stInfo, IVRA_MODULE_PORT_CAN, m_u32Handle);
        EXPECT_EQ(0, p->Init());
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
        PsuCanAddrInfo stRec = {};
        // The tests below count on this value as a rated current of 50 A per rectifier: the limit
        // test caps at 50, and two rectifiers sum to 100.
        stRec.u32RatedInfo = 100u << 16;
        stRec.u16SoftAddr = u8Addr;
        // Everyone starts in phase 0; a test that needs other phases sets PSU_SIG_PHASE
        // afterwards.
        stRec.u16Phase = 0;
        (void)p->SyncInfo(&stRec);
        return p;
    }
    // A failed ASSERT leaves just this helper: the test is marked as failed but carries on with
    // the old signal value.
    static void Set(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)); }
    u32 Eval(const char *pszExpr, u16 u16EquipId)
    {
        // Starts at zero, so an evaluation that fails without writing a result reads as "no
        // alarm"; the EXPECT then names the expression.
        ExprValueCell stCell = {};
        EXPECT_EQ(0, m_pManager->GetSigExpression()->Evaluate(pszExpr, u16EquipId, &stCell)) << pszExpr;
        return stCell.u32Value;
    }
    // Builds the 8-byte answer: the id in two bytes, two zero bytes and the value in four, high
    // byte first. Measured values carry 1024 steps per unit, so 53 for id 0x175 is 53 * 1024 =
    // 0xD400 and goes out as 01 75 00 00 00 00 D4 00.
    void Reply(CEquipCanPsu *p, u16 u16CanId, u32 u32Value)
    {
        (void)PostToPsu(p, {static_cast<u8>(u16CanId >> 8), static_cast<u8>(u16CanId), 0, 0,
                            static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
                            static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value)});
    }
    CIvraEquipmentBase *m_pGroup = nullptr;
};

TEST_F(PsuChecksTest, RunStatusTakesTheFirstRuleThatApplies)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    struct Case {
        u32 u32Status, u32Off, u32Comm, u32AcFail, u32Supply, u32Expect;
    };
    // The rows fix the precedence by setting several causes at once. Bit 0x10 wins over off, and
    // so does 0x01, which gives 2. With communication lost (2), an AC failure gives 7 on single
    // supply but 3 on dual supply; with communication present (1) it gives 7 on dual supply too.
    // Off alone is 4, nothing set is 0.
    const Case cases[] = {
        {0x10, 1, 1, 0, 1, 1},   /* fault beats off */
        {0, 0, 2, 1, 0, 7},      /* single supply, AC failure and lost communication: power failure */
        {0, 0, 2, 1, 1, 3},      /* dual supply: communication failure */
        {0, 0, 1, 1, 1, 7},
        {0x08, 0, 1, 0, 1, 2},
        {0x01, 1, 1, 0, 1, 2},
        {0, 1, 1, 0, 1, 4},
        {0, 0, 1, 0, 1, 0},
    };
    // One rectifier serves all rows, so each row writes all five signals; one left out would keep
    // the value of the row before.
    for (const Case &c : cases) {
        Set(p, PSU_SIG_STATUS, c.u32Status);
        Set(p, PSU_SIG_OFF, c.u32Off);
        Set(p, PSU_SIG_COMM, c.u32Comm);
        Set(p, PSU_SIG_AC_FAIL, c.u32AcFail);
        Set(p, PSU_SIG_SUPPLY_MODE, c.u32Supply);
        EXPECT_EQ(c.u32Expect, Psu_CalcRunStatus(p)) << c.u32Status << " " << c.u32Off << " " << c.u32Comm;
    }
}

TEST_F(PsuChecksTest, RunStatusDebounce)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    // The counter belongs to the caller and carries the debounce from one call to the next, so the
    // same variable must go into each call for this rectifier.
    u16 u16Cnt = 0;
    (void)p->SetSigInvalid(PSU_SIG_RUN_STATUS);
    Set(p, PSU_SIG_COMM, 1);
    Set(p, PSU_SIG_STATUS, 0x10);
    Set(p, PSU_SIG_AC_FAIL, 0);
    (void)Psu_UpdateRunStatus(p, m_pGroup, &u16Cnt);
    EXPECT_EQ(1u, U32(p, PSU_SIG_RUN_STATUS)) << "an invalid status takes the first value at once";
    Set(p, PSU_SIG_STATUS, 0);
    u32 u32Runs = 0;
    // The limit of 500 ends the loop if the status never changes. The changing call is counted
    // too: 151 means that 150 calls kept the fault and the next one cleared it.
    while (U32(p, PSU_SIG_RUN_STATUS) == 1 && u32Runs < 500) {
        (void)Psu_UpdateRunStatus(p, m_pGroup, &u16Cnt);
        ++u32Runs;
    }
    EXPECT_EQ(151u, u32Runs) << "Fault to Normal";
    // Another status bit than the 0x10 above, and also a fault. Going into fault takes 31 calls,
    // far fewer than coming out of it.
    Set(p, PSU_SIG_STATUS, 0x04);
    u32Runs = 0;
    while (U32(p, PSU_SIG_RUN_STATUS) == 0 && u32Runs < 500) {
        (void)Psu_UpdateRunStatus(p, m_pGroup, &u16Cnt);
        ++u32Runs;
    }
    EXPECT_EQ(31u, u32Runs) << "Normal to Fault";
}

TEST_F(PsuChecksTest, CommunicationFailureIsConfirmedAfterTheLinkLimit)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    Set(m_pGroup, PSG_SIG_OBJ_NUM, 12);
    // The limit depends on the link setting: with 12 rectifiers the failure is raised in call 124
    // for link 1 and in call 172 for link 2.
    for (u32 u32Link : {1u, 2u}) {
        Set(m_pGroup, PSG_SIG_LINK, u32Link);
        Set(p, PSU_SIG_COMM, 2);
        u16 u16Cnt = 0;
        u32 u32Runs = 0;
        // The check runs before the signal is read, because nothing has given PSU_SIG_COMM_FAIL a
        // value before the first pass.
        do {
            (void)Psu_CheckCommFail(p, m_pGroup, &u16Cnt);
            ++u32Runs;
        } while (U32(p, PSU_SIG_COMM_FAIL) == 0 && u32Runs < 500);
        EXPECT_EQ(u32Link == 1 ? 124u : 172u, u32Runs);
        // Recovery has no delay: one call with communication back clears both the failure and the
        // counter. The second pass relies on this to start from a cleared signal.
        Set(p, PSU_SIG_COMM, 1);
        (void)Psu_CheckCommFail(p, m_pGroup, &u16Cnt);
        EXPECT_EQ(0u, U32(p, PSU_SIG_COMM_FAIL));
        EXPECT_EQ(0, u16Cnt);
    }
}

// The clock source is a plain function without arguments, so the time it returns has to live at
// namespace scope. It is in milliseconds and moves only when the test changes it.
u32 g_u32TestMs = 0;
u32 TestMs() { return g_u32TestMs; }

TEST_F(PsuChecksTest, OffTimeAndRunningTimeCountSeconds)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    SetMillSecNowSource(&TestMs);
    // The clock starts at 100 s while both stamps are 0. A first call that counted from its unset
    // stamp would add 100 s and fail the checks for 0.
    g_u32TestMs = 100000;
    u32 u32OffStamp = 0, u32RunStamp = 0;
    Set(p, PSU_SIG_COMM, 1);
    Set(p, PSU_SIG_OFF, 1);
    Set(p, PSU_SET_OFF_TIME, 0);
    (void)Psu_AccumOffTime(p, &u32OffStamp);
    EXPECT_EQ(0u, U32(p, PSU_SET_OFF_TIME)) << "already off at the first run: nothing added";
    g_u32TestMs += 5000;
    (void)Psu_AccumOffTime(p, &u32OffStamp);
    EXPECT_EQ(5u, U32(p, PSU_SET_OFF_TIME));
    /* running time: the first call only takes the stamp; not while off; reset by a loss */
    Set(p, PSU_SIG_OFF, 0);
    Set(p, PSU_SIG_RUN_TIME, 0);
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(0u, U32(p, PSU_SIG_RUN_TIME));
    g_u32TestMs += 19000;
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(0u, U32(p, PSU_SIG_RUN_TIME)) << "19 s or less: nothing";
    // The 19 s that were too short to book are not lost: the stamp stayed where it was, so this
    // call books 19 + 2 = 21 s.
    g_u32TestMs += 2000;
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(21u, U32(p, PSU_SIG_RUN_TIME));
    Set(p, PSU_SIG_OFF, 1);
    g_u32TestMs += 30000;
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(21u, U32(p, PSU_SIG_RUN_TIME)) << "not while off";
    Set(p, PSU_SIG_OFF, 0);
    Set(p, PSU_SIG_COMM, 2);
    // The loss clears the running time and also moves the stamp to now. Hence the later call, 25 s
    // on, gives 25 and not a figure that includes the interruption.
    g_u32TestMs += 30000;
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(0u, U32(p, PSU_SIG_RUN_TIME));
    (void)Psu_AccumOffTime(p, &u32OffStamp);
    EXPECT_EQ(5u, U32(p, PSU_SET_OFF_TIME)) << "no off time while communication is interrupted";
    Set(p, PSU_SIG_COMM, 1);
    g_u32TestMs += 25000;
    (void)Psu_AccumRunTime(&u32RunStamp, p);
    EXPECT_EQ(25u, U32(p, PSU_SIG_RUN_TIME)) << "from 0 again";
    // Other tests in the same process must not go on with the stopped test clock.
    SetMillSecNowSource(nullptr);
}

TEST_F(PsuChecksTest, CurrentLimitNeverAboveTheRatedCurrent)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    // The group's setting is a percentage of the rated 50 A: 120 % would be 60 A and is cut to 50
    // A, 60 % gives 30 A.
    const float f120 = 120.0f, f60 = 60.0f;
    ASSERT_EQ(0, m_pGroup->SetSigValue(PSG_SET_MAX_CURR, &f120));
    (void)Psu_UpdateCurrentLimit(p, m_pGroup);
    EXPECT_FLOAT_EQ(50.0f, F(p, PSU_SIG_CURR_LIMIT));
    ASSERT_EQ(0, m_pGroup->SetSigValue(PSG_SET_MAX_CURR, &f60));
    (void)Psu_UpdateCurrentLimit(p, m_pGroup);
    EXPECT_FLOAT_EQ(30.0f, F(p, PSU_SIG_CURR_LIMIT));
}

TEST_F(PsuChecksTest, AlarmExpressionsReadTheRectifierAndTheGroup)
{
    CEquipCanPsu *p = Add(0x1100, 1);
    // These signals feed the expressions below, so they get defined values first; each step then
    // changes one condition.
    Set(m_pGroup, PSG_SIG_FAULT_SUM, 0);
    Set(p, PSU_SIG_COMM_FAIL, 0);
    Set(p, PSU_SIG_POWER_FAIL, 0);
    Set(p, PSU_SIG_ADDR_ABNORMAL, 0);
    Set(p, PSU_SIG_STATUS, 0x04);
    // Alarms are picked by their position in the table, here and below, so reordering the table
    // breaks this test.
    const char *pszFault = g_astPsuAlarms[0].pszGenerateExpr;
    EXPECT_EQ(1u, Eval(pszFault, 0x1100));
    Set(p, 0x200C, 1);
    EXPECT_EQ(0u, Eval(pszFault, 0x1100)) << "masked";
    Set(p, 0x200C, 0);
    // The status still holds the fault bit, yet a rectifier that no longer communicates raises its
    // communication alarm in place of the fault alarm.
    Set(p, PSU_SIG_COMM_FAIL, 1);
    EXPECT_EQ(0u, Eval(pszFault, 0x1100));
    EXPECT_EQ(1u, Eval(g_astPsuAlarms[2].pszGenerateExpr, 0x1100)) << "Rect. Comm. Failure";
    Set(m_pGroup, PSG_SIG_FAULT_SUM, 8);
    EXPECT_EQ(0u, Eval(g_astPsuAlarms[2].pszGenerateExpr, 0x1100)) << "all lost: the group's alarm instead";
    Set(p, PSU_SIG_COMM_FAIL, 0);
    // The group's code is still 8 here, which shows that it holds back the communication alarm but
    // not the address alarm.
    Set(p, PSU_SIG_ADDR_ABNORMAL, 1);
    EXPECT_EQ(1u, Eval(g_astPsuAlarms[6].pszGenerateExpr, 0x1100)) << "Rect Addr Abnormal";
    /* the group's own: all rectifiers lost while not all in AC failure */
    Set(m_pGroup, PSG_SIG_ALL_AC_FAIL, 0);
    EXPECT_EQ(1u, Eval(g_astPsuGroupAlarms[5].pszGenerateExpr, PSU_GROUP_ID));
    Set(m_pGroup, PSG_SIG_ALL_AC_FAIL, 1);
    EXPECT_EQ(0u, Eval(g_astPsuGroupAlarms[5].pszGenerateExpr, PSU_GROUP_ID));
}

TEST_F(PsuChecksTest, OnOffInManualModeFromAnyone)
{
    CSystemEquipFactory sysFactory;
    // The control mode is signal 0x2101 of the system equipment, which the fixture does not
    // create.
    ASSERT_EQ(0, sysFactory.CreateEquip());
    CIvraEquipmentBase *pSys = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(0x8001, 1, &pSys));
    CEquipCanPsu *p = Add(0x1100, 1);
    Reply(p, 0x175, 53 * 1024);
    Pump();
    for (u32 u32Mode : {0u, 1u}) {
        ASSERT_EQ(0, EquipSetU32(pSys, 0x2101, u32Mode));
        // Drops the frames of the setup and of the pass before, so the count below covers this
        // command alone.
        m_frames.clear();
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_LUI, IVRA_MSG_EQ_SET_SIG, 1, 12);
        // The payload is these four u16 followed by the u32 value: 8 + 4 = the 12 bytes allocated.
        // In mode 0 the command must put no frame on the bus, in mode 1 exactly one.
        const u16 au16[4] = {0x1100, 1, PSU_SET_ONOFF, 4};
        const u32 u32One = 1;
        memcpy(IVRA_MsgPayload(pstMsg), au16, 8);
        memcpy(IVRA_MsgPayload(pstMsg) + 8, &u32One, 4);
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        Pump();
        EXPECT_EQ(u32Mode == 1 ? 1u : 0u, m_frames.size()) << "mode " << u32Mode;
        EXPECT_EQ(u32Mode, U32(m_pGroup, PSG_SIG_CTRL_MODE));
    }
}

TEST_F(PsuChecksTest, OneLabelUploadAtATimeUntilTheGroupFreesTheFlag)
{
    CEquipCanPsu *p1 = Add(0x1100, 1);
    CEquipCanPsu *p2 = Add(0x1101, 2);
    // Both are polled in step, p1 first, so p1 reaches the start of its upload first and takes the
    // shared flag.
    for (u32 i = 0; i < 21; ++i) {
        for (CEquipCanPsu *p : {p1, p2}) {
            Reply(p, 0x175, 53 * 1024);
            p->ArmPoll();
            (void)p->Run();
        }
    }
    EXPECT_EQ(1, p1->GetSampler().GetState()) << "the first started";
    EXPECT_EQ(0, p2->GetSampler().GetState()) << "the second waits";
    EXPECT_EQ(1u, g_u32PsuElabelBusy);
    /* a loss while the first uploads leaves it running; the second waits until the group frees the flag */
    for (u32 i = 0; i < 4; ++i) {
        p1->ArmPoll();
        (void)p1->Run();
    }
    EXPECT_EQ(PSU_COMM_LOST, p1->GetCommState());
    EXPECT_EQ(1, p1->GetSampler().GetState());
    // The answer goes in before the poll, so the second rectifier stays in communication and the
    // busy flag is what holds it back.
    auto pollSecond = [&] {
        Reply(p2, 0x175, 53 * 1024);
        p2->ArmPoll();
        (void)p2->Run();
    };
    pollSecond();
    EXPECT_EQ(0, p2->GetSampler().GetState());
    // Ten group runs make one second, so this is a minute of group time with the read time-outs
    // ticking once per 0.2 s of it.
    for (u32 i = 0; i < 600; ++i) {
        (void)m_pGroup->Run();
        /* the first read, which no rectifier answers, ends by its time-outs meanwhile */
        if ((i % 2) == 0) {
            m_reads.Tick();
        }
        Pump();
    }
    pollSecond();
    EXPECT_EQ(1, p2->GetSampler().GetState()) << "started once the group cleared the flag";
    EXPECT_EQ(1u, g_u32PsuElabelBusy);
}

TEST_F(PsuChecksTest, InfoRecordSyncKeepsExactlyOneIdenticalRecord)
{
    // Each older record differs from stNew in one member, the address or the text. stOther has the
    // same content under another id, so a sync that matched by content would damage it.
    EquipInfo stNew = {0x1100, PSU_TYPE, 3, {'N', 'E', 'W'}};
    EquipInfo stOld1 = {0x1100, PSU_TYPE, 4, {'N', 'E', 'W'}};
    EquipInfo stOld3 = {0x1100, PSU_TYPE, 3, {'O', 'L', 'D'}};
    EquipInfo stOther = {0x1200, PSU_TYPE, 3, {'N', 'E', 'W'}};
    CEquipInfoRecord &rec = m_pManager->GetInfoRecord();
    (void)rec;
    /* three records of the id (the store replaces by id, so they go in as the file would hold them) */
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stOther));
    ASSERT_EQ(0, Psu_SyncEquipInfoRecord(&stOld1));
    ASSERT_EQ(0, Psu_SyncEquipInfoRecord(&stOld3));
    ASSERT_EQ(0, Psu_SyncEquipInfoRecord(&stNew));
    // The repeated call has nothing to change and must not add a second copy.
    ASSERT_EQ(0, Psu_SyncEquipInfoRecord(&stNew));
    u16 u16Num = 0, u16Mine = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Num));
    // Records are numbered from 1, so the last index is the count itself.
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo st = {};
        ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(i, &st));
        if (st.u16EquipId == 0x1100) {
            ++u16Mine;
            EXPECT_EQ(0, memcmp(&st, &stNew, sizeof(st)));
        }
    }
    EXPECT_EQ(1, u16Mine);
    EXPECT_EQ(2, u16Num) << "the other equipment's record stays";
    /* a second group creation creates nothing */
    const u16 u16Before = m_pManager->GetEquipNum();
    EXPECT_EQ(0, Psu_CreateGroupEquip(&kSys));
    EXPECT_EQ(u16Before, m_pManager->GetEquipNum());
}

TEST_F(PsuChecksTest, GroupAllAcFailureHoldsEightSecondsWithTenRectifiers)
{
    std::vector<CEquipCanPsu *> psus;
    for (u8 a = 1; a <= 10; ++a) {
        psus.push_back(Add(static_cast<u16>(0x1100 + a), a));
    }
    auto feed = [&](u32 u32Status) {
        for (CEquipCanPsu *p : psus) {
            Reply(p, 0x183, u32Status);
            Reply(p, 0x178, 230 * 1024);
        }
    };
    feed(0x20000000u);
    // Two one-second steps of the group, enough for the flag to rise.
    for (u32 i = 0; i < 20; ++i) {
        (void)m_pGroup->Run();
    }
    ASSERT_EQ(10u, U32(m_pGroup, PSG_SIG_OBJ_NUM));
    EXPECT_EQ(1u, U32(m_pGroup, PSG_SIG_ALL_AC_FAIL)) << "rises at once";
    // One recovered rectifier out of ten already ends the condition, so from here on the flag is
    // up just because it is held.
    Reply(psus[0], 0x183, 0);
    u32 u32Seconds = 0;
    while (U32(m_pGroup, PSG_SIG_ALL_AC_FAIL) == 1 && u32Seconds < 30) {
        for (u32 i = 0; i < 10; ++i) {
            (void)m_pGroup->Run();
        }
        ++u32Seconds;
    }
    EXPECT_EQ(9u, u32Seconds) << "falls in the ninth one-second step, 8 s after the first";
}

TEST_F(PsuChecksTest, GroupPowerRuleMinimumAndRatedFigures)
{
    CEquipCanPsu *p1 = Add(0x1101, 1);
    CEquipCanPsu *p2 = Add(0x1102, 2);
    // Feeds one second: the power is split evenly over the two rectifiers in 1024ths, then the
    // group runs ten times. Use even figures, as the halving drops a remainder: 1014 gives 507 for
    // each.
    auto second = [&](u32 u32Power) {
        for (CEquipCanPsu *p : {p1, p2}) {
            Reply(p, 0x183, 0);
            Reply(p, 0x178, 230 * 1024);
            Reply(p, 0x173, (u32Power / 2) << 10);
        }
        for (u32 i = 0; i < 10; ++i) {
            (void)m_pGroup->Run();
        }
    };
    for (u32 s = 0; s < 10; ++s) {
        second(1000);
    }
    ASSERT_EQ(1000u, U32(m_pGroup, 0x100D));
    // 1014 - 1000 = 14 W is less than the 20 W step, so the stored 1000 stays however long it
    // lasts.
    for (u32 s = 0; s < 10; ++s) {
        second(1014);
    }
    EXPECT_EQ(1000u, U32(m_pGroup, 0x100D)) << "a change below 20 W is not stored";
    for (u32 s = 0; s < 10; ++s) {
        second(48);
    }
    EXPECT_EQ(0u, U32(m_pGroup, 0x100D)) << "below 50 W is 0";
    /* the minimum voltage when the first rectifier has none */
    (void)p1->SetSigInvalid(PSU_SIG_OUT_VOLT);
    Reply(p2, 0x175, 54 * 1024);
    // This feeds no output voltage, so p1's stays invalid. The minimum must skip it and take the
    // 54 V of p2.
    second(0);
    EXPECT_FLOAT_EQ(54.0f, F(m_pGroup, 0x1056));
    /* rated current: a rectifier in AC failure counts in 0x1054, not in 0x105F */
    Reply(p1, 0x183, 0x20000000u);
    for (u32 i = 0; i < 10; ++i) {
        (void)m_pGroup->Run();
    }
    EXPECT_FLOAT_EQ(100.0f, F(m_pGroup, 0x1054));
    EXPECT_FLOAT_EQ(50.0f, F(m_pGroup, 0x105F));
}

}  // namespace
}  // namespace psutest

namespace psutest {
namespace {

TEST_F(PsuChecksTest, GroupSlotIndicatorsPhaseFlagsAndAllLost)
{
    std::vector<CEquipCanPsu *> psus;
    for (u8 a = 1; a <= 3; ++a) {
        psus.push_back(Add(static_cast<u16>(0x1100 + a), a));
        // Overrides the phase 0 from Add: addresses 1, 2 and 3 go to phases A, B and C, one
        // rectifier each.
        Set(psus.back(), PSU_SIG_PHASE, a - 1u);
    }
    CSystemEquipFactory sysFactory;
    ASSERT_EQ(0, sysFactory.CreateEquip());
    CIvraEquipmentBase *pSys = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(0x8001, 1, &pSys));
    ASSERT_EQ(0, EquipSetU32(pSys, 0x2021, 1));   /* three phases */
    Set(m_pGroup, 0x2018, 1);                       /* slot 1 assigned */
    Set(m_pGroup, 0x2019, 1);                       /* slot 2 assigned */
    auto seconds = [&](u32 u32Count, u32 u32StatusOfB) {
        for (u32 s = 0; s < u32Count; ++s) {
            for (CEquipCanPsu *p : psus) {
                // An answer would bring a lost rectifier back, so those without communication are
                // left out. Later this keeps the two others lost after the first has returned.
                if (p->GetCommState() == PSU_COMM_OK) {
                    Reply(p, 0x183, (p == psus[1]) ? u32StatusOfB : 0u);
                    Reply(p, 0x178, 230 * 1024);
                }
            }
            for (u32 i = 0; i < 10; ++i) {
                (void)m_pGroup->Run();
            }
        }
    };
    // Run status 1 is the fault and 3 the communication failure; they are set directly, without
    // going through the debounce.
    Set(psus[0], PSU_SIG_RUN_STATUS, 1);
    Set(psus[1], PSU_SIG_RUN_STATUS, 3);
    seconds(25, 0x20000000u);
    EXPECT_EQ(0xA5u, U32(m_pGroup, 0x2025)) << "slot 1 in fault";
    EXPECT_EQ(0xAAu, U32(m_pGroup, 0x2026)) << "slot 2 without communication";
    EXPECT_EQ(0u, U32(m_pGroup, 0x2027)) << "slot 3 not assigned";
    EXPECT_EQ(0u, U32(m_pGroup, 0x1018));
    EXPECT_EQ(1u, U32(m_pGroup, 0x1019)) << "phase B's only rectifier in AC failure";
    EXPECT_EQ(0u, U32(m_pGroup, 0x1020));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_FAULT_SUM)) << "a rectifier lost by its phase's failure is no fault";
    seconds(2, 0);
    EXPECT_EQ(0u, U32(m_pGroup, 0x1019));
    /* none communicates: code 8; after one returns it stays 8 for 20 s */
    for (CEquipCanPsu *p : psus) {
        for (u32 i = 0; i < 4; ++i) {
            p->ArmPoll();
            (void)p->Run();
        }
    }
    seconds(1, 0);
    EXPECT_EQ(8u, U32(m_pGroup, PSG_SIG_FAULT_SUM));
    EXPECT_EQ(2u, U32(m_pGroup, 0x1026));
    Reply(psus[0], 0x175, 53 * 1024);
    u32 u32Held = 0;
    // The step in which the code changes is counted as well: 20 s of holding and the step that
    // ends it make 21.
    for (u32 s = 0; s < 40 && U32(m_pGroup, PSG_SIG_FAULT_SUM) == 8; ++s) {
        seconds(1, 0);
        ++u32Held;
    }
    EXPECT_EQ(21u, u32Held);
    EXPECT_EQ(4u, U32(m_pGroup, PSG_SIG_FAULT_SUM)) << "two rectifiers still lost";
}

TEST_F(PsuChecksTest, AlarmValueIsTheActiveAlarmsInstanceElseTheSlot)
{
    CEquipCanPsu *p = Add(0x1100, 7);
    u8 au8Record[8] = {};
    // With no active alarm the record carries the rectifier's address, 7, in its fifth byte.
    ASSERT_EQ(0, p->GetAlarmReportValue(0x0644, au8Record));
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0, 7, 0, 0, 0}), std::vector<u8>(au8Record, au8Record + 8));
    // The last member is the instance. Once this alarm is active, its 0x55 takes the place of the
    // 7.
    const AlarmReport stReport = {0x1100, 0x0644, 1000, 0, 1, 0, 0x55};
    ASSERT_EQ(0, m_pAlarm->ReportAlarm(&stReport));
    ASSERT_EQ(0, p->GetAlarmReportValue(0x0644, au8Record));
    EXPECT_EQ((std::vector<u8>{0, 0, 0, 0, 0x55, 0, 0, 0}), std::vector<u8>(au8Record, au8Record + 8));
}

TEST_F(PsuChecksTest, InfoItemDescribesTheUpdateInterface)
{
    CEquipCanPsu *p = Add(0x1100, 7);
    u16 u16Num = 0, u16Len = 0;
    ASSERT_EQ(0, p->GetInfoItemNum(&u16Num));
    EXPECT_EQ(1, u16Num);
    ASSERT_EQ(0, p->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48, u16Len);
    // The reported length of 48 does not include the 8-byte head, so the buffer needs room for
    // both.
    u8 au8Item[8 + 48] = {};
    ASSERT_EQ(0, p->GetInfoItem(1, au8Item));
    EXPECT_EQ((std::vector<u8>{0x00, 0x11, 0xB0, 0xB0, 0x00, 0x00, 0x21, 0x00}), std::vector<u8>(au8Item, au8Item + 8));
    const u8 *c = au8Item + 8;
    EXPECT_EQ((std::vector<u8>{12, 0, 10, 0, 7, 4, 0x21, 0}), std::vector<u8>(c, c + 8));
    EXPECT_EQ(std::string("V000"), std::string(reinterpret_cast<const char *>(c + 8)));
    EXPECT_EQ((std::vector<u8>{0x08, 0x20, 0, 0, 0x00, 0x00, 0x64, 0x00}), std::vector<u8>(c + 40, c + 48));
}

}  // namespace
}  // namespace psutest
