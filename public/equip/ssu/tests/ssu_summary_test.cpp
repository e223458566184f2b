/* The SSU summary over modules of its port: aggregation, counts, broadcasts and energy. */
#include "ivra_sys_maintain_mgr.h"
#include "ssu_bus.h"

namespace ssutest {
namespace {

// SetUp registers the summary before any module exists, so each test decides which modules it sees
// and when they appear. The tests call Aggregate, CountModules and Energy directly to check one
// step at a time; only RunsOncePerSecond goes through Run itself.
class SsuSummaryTest : public SsuBusTest {
protected:
    void SetUp() override
    {
        // The base goes first: the manager and the memory handle used below are its members.
        SsuBusTest::SetUp();
        EquipInfo st = {SSU_SUMMARY_ID, IVRA_EQUIP_TYPE_SSU_SUMMARY, 0, {}};
        st.au8Name[0] = IVRA_MODULE_PORT_CAN;
        m_pSum = new CSsuSummary(&st, m_u32Handle);
        ASSERT_EQ(0, m_pSum->Init(&kPort, &kSys));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSum));
    }
    // EXPECT rather than ASSERT, because a gtest ASSERT can only stand in a function returning
    // void. A failed step is recorded and the test goes on with the returned pointer.
    CSsuEquipment *AddModule(u16 u16Id, u16 u16Slot, u8 u8Addr, const SsuPortCfg &stPort = kPort)
    {
        EquipInfo st = {u16Id, IVRA_EQUIP_TYPE_SSU, u16Slot, {}};
        CSsuEquipment *p = new CSsuEquipment(&st, m_u32Handle);
        EXPECT_EQ(0, p->Init(&stPort, &kSys, u8Addr));
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        return p;
    }
    /* A module delivering: output current, rated current, PV voltage, power, flags. */
    void Deliver(CSsuEquipment *p, float fCurr, float fRated, float fPv, float fPower, u32 u32Off = 0, u32 u32Fault = 0,
                 u32 u32Prot = 0, u32 u32Pv = 0)
    {
        // An ASSERT failing here leaves only this helper, not the calling test. Every call also
        // writes SSU_SIG_COMM_FAIL back to 0, so a test that wants a failed module must set the
        // failure after Deliver.
        ASSERT_EQ(0, EquipSetFloat(p, 0x1003, fCurr));
        ASSERT_EQ(0, EquipSetFloat(p, 0x100D, fRated));
        ASSERT_EQ(0, EquipSetFloat(p, 0x1004, fPv));
        ASSERT_EQ(0, EquipSetFloat(p, 0x101D, fPower));
        ASSERT_EQ(0, EquipSetU32(p, 0x1005, u32Off));
        ASSERT_EQ(0, EquipSetU32(p, SSU_SIG_COMM_FAIL, 0));
        ASSERT_EQ(0, EquipSetU32(p, 0x1015, u32Fault));
        ASSERT_EQ(0, EquipSetU32(p, 0x1014, u32Prot));
        ASSERT_EQ(0, EquipSetU32(p, 0x101A, u32Pv));
    }
    // The list is cumulative: frames sent earlier in the test stay in it, so tests compare sizes
    // before and after an action.
    std::vector<Sent> Broadcasts() { Pump(); return SentWith(SSU_CTRL_SET, SSU_BROADCAST_ADDR); }
    CSsuSummary *m_pSum = nullptr;
};

TEST_F(SsuSummaryTest, AggregationLeavesOutInvalidValues)
{
    CSsuEquipment *a = AddModule(0x1301, 1, 3);
    CSsuEquipment *b = AddModule(0x1302, 2, 4);
    CSsuEquipment *c = AddModule(0x1303, 3, 5);
    /* a module of another port counts nowhere */
    const SsuPortCfg kOther = {13, 8, 0, 1};
    // d has the slot and address of a, so only the port can keep it out. Its large values would
    // show in every sum if it were counted.
    CSsuEquipment *d = AddModule(0x1304, 1, 3, kOther);
    Deliver(a, 10.0f, 50.0f, 80.0f, 0.5f, 0, 1, 0, 0);
    Deliver(b, 12.5f, 50.0f, 95.5f, 0.7f, 1, 0, 1, 1);
    Deliver(c, 99.0f, 25.0f, 150.0f, 9.0f);
    Deliver(d, 500.0f, 500.0f, 199.0f, 99.0f);
    /* c in communication failure: its values invalid, its rated current still known */
    for (u16 u16Sig : {0x1003, 0x1004, 0x101D, 0x1005, 0x101A}) {
        // This must come after Deliver, which writes valid values again. The rated current 0x100D
        // is left valid on purpose, as the total of 125 below needs it.
        ASSERT_EQ(0, c->SetSigInvalid(u16Sig));
    }
    ASSERT_EQ(0, EquipSetU32(c, SSU_SIG_COMM_FAIL, 1));
    m_pSum->Aggregate();
    m_pSum->CountModules();
    // Output current 10 + 12.5 = 22.5; rated current 50 + 50 + 25 = 125, with the failed c
    // included. The PV voltage is the highest valid one, 95.5, not the 150 of c; the power is 0.5
    // + 0.7 = 1.2.
    EXPECT_FLOAT_EQ(22.5f, F(m_pSum, 0x1002));
    EXPECT_FLOAT_EQ(125.0f, F(m_pSum, 0x1003));
    EXPECT_FLOAT_EQ(95.5f, F(m_pSum, 0x1004));
    EXPECT_FLOAT_EQ(1.2f, F(m_pSum, 0x1005));
    // Each count is 1 for one module: c alone has failed, a alone has a fault, and b alone is off,
    // protected and has its PV flag set. 0x1007 counts the modules present, so c belongs to its 3.
    EXPECT_EQ(1u, U32(m_pSum, 0x1008));
    EXPECT_EQ(1u, U32(m_pSum, 0x1009));
    EXPECT_EQ(1u, U32(m_pSum, 0x100A));
    EXPECT_EQ(1u, U32(m_pSum, 0x100C));
    EXPECT_EQ(1u, U32(m_pSum, 0x100E));
    EXPECT_EQ(3u, U32(m_pSum, 0x1007));
    /* available: a has a fault, b is off and protected, c has failed */
    EXPECT_FLOAT_EQ(0.0f, F(m_pSum, 0x100D));
    // With its fault gone, a is the only available module, so the available current is its rated
    // 50.
    ASSERT_EQ(0, EquipSetU32(a, 0x1015, 0));
    m_pSum->Aggregate();
    EXPECT_FLOAT_EQ(50.0f, F(m_pSum, 0x100D));
    /* an unreadable flag counts as set */
    ASSERT_EQ(0, a->SetSigInvalid(0x1014));
    m_pSum->Aggregate();
    EXPECT_FLOAT_EQ(0.0f, F(m_pSum, 0x100D)) << "an invalid marker is not 0";
    /* no valid value at all: the summary's values are invalid */
    for (CSsuEquipment *p : {a, b}) {
        for (u16 u16Sig : {0x1003, 0x1004, 0x101D}) {
            ASSERT_EQ(0, p->SetSigInvalid(u16Sig));
        }
    }
    m_pSum->Aggregate();
    EXPECT_TRUE(Invalid(m_pSum, 0x1002));
    EXPECT_TRUE(Invalid(m_pSum, 0x1004));
    EXPECT_TRUE(Invalid(m_pSum, 0x1005));
    // The rated total survives because no module lost its 0x100D.
    EXPECT_FLOAT_EQ(125.0f, F(m_pSum, 0x1003));
}

TEST_F(SsuSummaryTest, AllModulesFailedIsTheCountOfFailures)
{
    CSsuEquipment *a = AddModule(0x1301, 1, 3);
    CSsuEquipment *b = AddModule(0x1302, 2, 4);
    for (CSsuEquipment *p : {a, b}) {
        ASSERT_EQ(0, EquipSetU32(p, SSU_SIG_COMM_FAIL, 1));
    }
    // Failed modules still count as present: 0x1008 and 0x1007 are both 2. After b recovers,
    // Aggregate alone brings 0x1008 down to 1, without another CountModules.
    m_pSum->Aggregate();
    m_pSum->CountModules();
    EXPECT_EQ(2u, U32(m_pSum, 0x1008));
    EXPECT_EQ(2u, U32(m_pSum, 0x1007));
    ASSERT_EQ(0, EquipSetU32(b, SSU_SIG_COMM_FAIL, 0));
    m_pSum->Aggregate();
    EXPECT_EQ(1u, U32(m_pSum, 0x1008));
}

TEST_F(SsuSummaryTest, NewModuleRaisesTheExpectedCountAndSwitchesAllOn)
{
    AddModule(0x1301, 1, 3);
    AddModule(0x1302, 2, 4);
    m_pSum->CountModules();
    EXPECT_EQ(2u, U32(m_pSum, SSU_SUM_SET_EXPECTED));
    std::vector<Sent> sets = Broadcasts();
    ASSERT_EQ(1u, sets.size());
    // The first two bytes are protocol signal 0x132, high byte first. Its word is 0 here, while
    // setting 0x2001 to 1 sends the same signal with word 1.
    EXPECT_EQ((std::vector<u8>{0x01, 0x32, 0, 0, 0, 0, 0, 0}), sets[0].data);
    /* no growth, no broadcast */
    m_pSum->CountModules();
    EXPECT_EQ(1u, Broadcasts().size());
    /* clearing: 0x200E goes to 0, and one second later back to the present count */
    const u32 u32One = 1;
    EXPECT_EQ(0, m_pSum->SetSig(SSU_SUMMARY_ID, 0x2003, &u32One));
    EXPECT_EQ(0u, U32(m_pSum, SSU_SUM_SET_EXPECTED));
    // Ten steps make up the second after which the summary counts its modules again.
    Tick(10);
    EXPECT_EQ(2u, U32(m_pSum, SSU_SUM_SET_EXPECTED));
    /* ending the lost-module alarm by hand does the same; other alarms nothing */
    ASSERT_EQ(0, EquipSetU32(m_pSum, SSU_SUM_SET_EXPECTED, 5));
    EXPECT_EQ(0, m_pSum->ClearCmd(0x2294));
    EXPECT_EQ(5u, U32(m_pSum, SSU_SUM_SET_EXPECTED));
    EXPECT_EQ(0, m_pSum->ClearCmd(SSU_ALARM_LOST));
    EXPECT_EQ(0u, U32(m_pSum, SSU_SUM_SET_EXPECTED));
}

TEST_F(SsuSummaryTest, SettingsBecomeBroadcasts)
{
    struct Case {
        u16 u16Sig;
        bool bFloat;
        float fValue;
        u16 u16ProtoSig;
        u16 u16Word;   /* data 2-3 */
        u32 u32Long;   /* data 4-7 */
    };
    // Float settings go out scaled by 1024: 53.5 gives 54784 and 48.0 gives 49152. 0x2006 is first
    // divided by 100, so 50 gives 0.5 x 1024 = 512. 0x2009 sends 50 for 0 and 1 alike, whereas
    // 0x200A sends its value unchanged.
    const Case kCases[] = {
        {0x2001, false, 1, 0x132, 1, 0},       {0x2002, false, 1, 0x133, 1, 0},
        {0x200F, false, 1, 0x135, 1, 0},       {0x2005, true, 53.5f, 0x100, 0, 54784},
        {0x2007, true, 48.0f, 0x101, 0, 49152}, {0x2006, true, 50.0f, 0x103, 0, 512},
        {0x2008, true, 59.5f, 0x102, 0, 60928}, {0x2009, false, 0, 0x10B, 0, 50},
        {0x2009, false, 1, 0x10B, 0, 50},      {0x200A, false, 120, 0x10B, 0, 120},
        {0x200B, false, 1, 0x10C, 0, 8},       {0x200C, false, 100, 0x10C, 0, 100},
        {0x200D, false, 5, 0x10D, 0, 5},
    };
    for (const Case &c : kCases) {
        // SetSig takes a pointer to four raw bytes, so a float setting needs its bit pattern and
        // an integer setting the converted number.
        u32 u32Raw = static_cast<u32>(c.fValue);
        if (c.bFloat) {
            memcpy(&u32Raw, &c.fValue, 4);
        }
        const size_t uBefore = Broadcasts().size();
        EXPECT_EQ(0, m_pSum->SetSig(SSU_SUMMARY_ID, c.u16Sig, &u32Raw)) << std::hex << c.u16Sig;
        const std::vector<Sent> sets = Broadcasts();
        // Exactly one new frame per setting; being the newest, it is the last in the list.
        ASSERT_EQ(uBefore + 1, sets.size()) << std::hex << c.u16Sig;
        const Sent &s = sets.back();
        EXPECT_EQ(c.u16ProtoSig, s.ProtoSig()) << std::hex << c.u16Sig;
        EXPECT_EQ(c.u16Word, (s.data[2] << 8) | s.data[3]) << std::hex << c.u16Sig;
        EXPECT_EQ(c.u32Long, s.Long()) << std::hex << c.u16Sig;
    }
    /* stored-only settings send nothing */
    const size_t uBefore = Broadcasts().size();
    for (u16 u16Sig : {0x2010, 0x2011, 0x2012, 0x2013, 0x2014}) {
        const u32 u32Raw = 1;
        EXPECT_EQ(0, m_pSum->SetSig(SSU_SUMMARY_ID, u16Sig, &u32Raw));
    }
    EXPECT_EQ(uBefore, Broadcasts().size());
}

TEST_F(SsuSummaryTest, EnergyAndPerformanceReports)
{
    CSsuEquipment *a = AddModule(0x1301, 1, 3);
    Deliver(a, 20.0f, 50.0f, 80.0f, 2.0f);
    m_pSum->Aggregate();
    // The first call contributes no energy; after the second the total is 2.0 x 1800 / 3600 = 1.0,
    // seen both in the report 0x3002 and in signal 0x1001.
    m_pSum->Energy(0.0f);
    m_pSum->Energy(1800.0f);   /* 2 kW for half an hour */
    float fValue = 0.0f;
    ASSERT_TRUE(PerfValue(SSU_SUMMARY_ID, 0x3001, 7, &fValue));
    EXPECT_FLOAT_EQ(80.0f, fValue);
    ASSERT_TRUE(PerfValue(SSU_SUMMARY_ID, 0x3003, 1, &fValue));
    EXPECT_FLOAT_EQ(20.0f, fValue);
    ASSERT_TRUE(PerfValue(SSU_SUMMARY_ID, 0x3002, 31, &fValue));
    EXPECT_FLOAT_EQ(1.0f, fValue);
    EXPECT_FLOAT_EQ(1.0f, F(m_pSum, 0x1001));
    /* without valid values nothing is reported */
    ASSERT_EQ(0, a->SetSigInvalid(0x101D));
    m_pSum->Aggregate();
    m_pSum->Energy(3600.0f);
    ASSERT_TRUE(PerfValue(SSU_SUMMARY_ID, 0x3002, 31, &fValue));
    EXPECT_FLOAT_EQ(1.0f, fValue);
}

TEST_F(SsuSummaryTest, RunsOncePerSecond)
{
    AddModule(0x1301, 1, 3);
    ASSERT_EQ(0, m_pSum->Run());
    EXPECT_EQ(1u, U32(m_pSum, 0x1007));
    AddModule(0x1302, 2, 4);
    // The first Run counts at once. The second module is still unseen after nine more runs and
    // appears with the tenth.
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(0, m_pSum->Run());
    }
    EXPECT_EQ(1u, U32(m_pSum, 0x1007));
    ASSERT_EQ(0, m_pSum->Run());
    EXPECT_EQ(2u, U32(m_pSum, 0x1007));
}

}  // namespace
}  // namespace ssutest
