/*
 * The mini lithium battery group on a fresh board: its tables, the current
 * inputs in use (one input with its use flag, two inputs by the count), the
 * over-voltage check on the voltage inputs, the presence start on a cause
 * set, the disconnect pulse, the 0x2056 gate, the clear request and the
 * discharged energy. Currents come from the simulated A/D block (shunt
 * 300 A / 25 mV, the group's defaults).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "ivra_flex_channel.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"
#include "ivra_public.h"
#include "mini_libatt_group.h"
#include "model_fixture.h"
#include "stand_in_device.h"

namespace {

using modeltest::StandInDevice;

// Drives one real group object by hand: a test changes m_words, Block() turns them into the
// simulated converter image, and Seconds() steps the group and the fake clock together. Results
// are read back as signals, as relay states of the simulated board, or as stored performance
// values. Settings go in either directly with the EquipSet helpers or as a message through the
// manager, the path on which the sender matters. The clock, the driver state and the class statics
// are shared by the whole process, so the fixture resets them for each test.
u32 g_u32FakeMs = 1000;
u32 FakeMs() { return g_u32FakeMs; }

// Lowest byte first: 62000 (0xF230) becomes 30 F2 00 00. The braces select the string's
// initializer-list constructor, so zero bytes are kept as data.
std::string Le32(u32 u32Value)
{
    return {static_cast<char>(u32Value), static_cast<char>(u32Value >> 8), static_cast<char>(u32Value >> 16),
            static_cast<char>(u32Value >> 24)};
}

/* The raw count of a current through channel 1 with the default coefficients (see the sampler's tests). */
u32 RawFor(double dAmps, double dRated = 300.0, double dMv = 25.0)
{
    // 2000 counts stand for 0 A. -50 A on a 300 A / 25 mV shunt is -4.1667 mV, which gives 2000 -
    // 94055.7, rounded to -92056. The cast to u32 wraps the negative count into its two's
    // complement form, so discharge currents are large words in the image.
    return static_cast<u32>(std::lround(2000.0 + dAmps * dMv / dRated * 60000.0 / 2.658));
}
u32 InputCount(double dVolts)
{
    // With the default scale 1 V adds about 1128.6 counts to the zero point, so InputCount(1.0) is
    // 3129.
    return static_cast<u32>(std::lround(2000.0 + dVolts * 1000.0 * 60000.0 / (2483.4 * 21.408163265306122)));
}

class MiniLiGroupTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Statics outlive a test's objects, so they are cleared before the new group is built;
        // otherwise a test would start with the state of the one before it.
        CAcbSampCtrl::ResetStatics();
        CMiniLiBattGroup::ResetStatics();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        ASSERT_EQ(0, DRV_DoInit());
        g_u32EtModeActive = 0;
        g_u32FakeMs = 1000;
        // Installed before the group is built, so that time taken during its construction and
        // Init() already comes from the fake clock.
        SetMillSecNowSource(FakeMs);
        m_pSys = new StandInDevice(1, 0x8001, m_u32Handle,
                                   {{0x2101, IVRA_TYPE_U32}, {0x2061, IVRA_TYPE_U32}, {0x2060, IVRA_TYPE_U32},
                                    {0x1184, IVRA_TYPE_RAW}, {0x1181, IVRA_TYPE_RAW}});
        ASSERT_TRUE(m_pSys->Add());
        m_pSys->SetU(0x2101, 0);
        // Four words for each of the first six channels. The first word is the one the tests
        // overwrite with a reading, and 2000 there means zero.
        for (u32 k = 0; k < 6; ++k) {
            m_words[4 * k] = 2000;
            m_words[4 * k + 1] = 62000;
            m_words[4 * k + 2] = 2000;
            m_words[4 * k + 3] = 1;
        }
        m_words[49] = m_words[50] = m_words[51] = 2000;
        m_words[52] = 62000;
        // The image has to exist before the group's Init() and its first Run().
        Block();
        EquipInfo stInfo = {};
        stInfo.u16EquipId = MINI_LIBATT_GROUP_ID;
        stInfo.u16EquipTypeId = MINI_LIBATT_GROUP_TYPE;
        m_pGroup = new CMiniLiBattGroup(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pGroup->Init());
        ASSERT_EQ(0, m_pManager->AddEquip(m_pGroup));
    }
    void TearDown() override
    {
        SetMillSecNowSource(nullptr);
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
        delete m_pSys;
    }
    // Changing m_words has no effect until this has written the image and initialised the
    // converter driver again.
    void Block()
    {
        std::string image;
        for (u32 w : m_words) {
            image += Le32(w);
        }
        zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
        (void)DRV_AdcInit(ADC1_ID);
    }
    // Ten runs per second, each followed by a 100 ms step of the clock: Seconds(2) is 20 runs and
    // 2000 ms.
    void Seconds(int iSeconds)
    {
        for (int i = 0; i < iSeconds * 10; ++i) {
            (void)m_pGroup->Run();
            g_u32FakeMs += 100;
        }
    }
    // The connect output comes first and the disconnect output second, so "10" is a connect pulse
    // and "01" a disconnect pulse. An output missing from the board state reads as 0, because the
    // map creates the entry.
    std::string RelayPair() const
    {
        std::map<std::string, long> state = zevtest::BoardDeviceState("do");
        return std::to_string(state["0x0008"]) + std::to_string(state["0x0009"]);
    }
    // Sends a setting as module u16Module would. The 12-byte payload is four u16 words in host
    // byte order followed by the u32 value, and the message is freed here after processing.
    u16 RequestSet(u16 u16Module, u16 u16Sig, u32 u32Value)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, IVRA_MSG_EQ_SET_SIG, 1, 12);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 au16[4] = {MINI_LIBATT_GROUP_ID, 1, u16Sig, 4};
        memcpy(pu8, au16, 8);
        memcpy(pu8 + 8, &u32Value, 4);
        const u16 u16Ret = m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }

    StandInDevice *m_pSys = nullptr;
    CMiniLiBattGroup *m_pGroup = nullptr;
    u32 m_words[56] = {};
};

TEST_F(MiniLiGroupTest, TablesAndDefaults)
{
    std::set<u16> ids;
    for (const EquipSigDesc &d : g_astMiniLiGroupSigs) {
        // A repeated id makes insert() report false, so duplicates in the table fail here with the
        // id printed.
        EXPECT_TRUE(ids.insert(d.u16SigId).second) << std::hex << d.u16SigId;
        const EquipSigDesc *pDesc = nullptr;
        EXPECT_EQ(0, m_pGroup->GetSigDesc(d.u16SigId, &pDesc)) << std::hex << d.u16SigId;
    }
    EXPECT_EQ(103u, ids.size());
    std::set<u16> alarms;
    for (const EquipAlarmDesc &a : g_astMiniLiGroupAlarms) {
        alarms.insert(a.u16AlarmId);
    }
    EXPECT_EQ(11u, alarms.size());
    // The set is sorted, so these are the lowest and highest ids. 0x3977 - 0x396D is 10, and with
    // 11 distinct ids the range has no gap.
    EXPECT_EQ(0x396Du, *alarms.begin());
    EXPECT_EQ(0x3977u, *alarms.rbegin());
    EXPECT_EQ(1u, U32(m_pGroup, 0x20D0));
    EXPECT_EQ(0u, U32(m_pGroup, 0x20D1));
    EXPECT_EQ(1u, U32(m_pGroup, 0x2056));
    EXPECT_EQ(1u, U32(m_pGroup, 0x2006));
    EXPECT_EQ(1u, U32(m_pGroup, 0x200C));
    EXPECT_FLOAT_EQ(300.0f, F(m_pGroup, 0x2009));
    EXPECT_FLOAT_EQ(25.0f, F(m_pGroup, 0x2008));
    EXPECT_FLOAT_EQ(54.0f, F(m_pGroup, 0x2200));
    EXPECT_FLOAT_EQ(43.2f, F(m_pGroup, 0x2030));
    EXPECT_EQ(480u, U32(m_pGroup, 0x2031));
    EXPECT_EQ(1262304000u, U32(m_pGroup, 0x2083));
}

TEST_F(MiniLiGroupTest, OneCurrentInputCountsOnlyWithItsUseFlag)
{
    m_words[0] = RawFor(-50.0);
    Block();
    Seconds(2);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x101D), 0.1f);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x1023), 0.1f);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x102C), 0.1f);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x1029), 0.1f);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x102A), 0.1f);
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x102B), 0.1f);
    EXPECT_TRUE(Invalid(m_pGroup, 0x101E)) << "input 2 is not in use";
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x200C, 0));
    // The input moves to -20 A after the flag is cleared, so the -50 A still expected in 0x1029
    // can only be the kept value and not a new reading.
    m_words[0] = RawFor(-20.0);
    Block();
    Seconds(3);
    for (u16 u16Sig : {0x101D, 0x1023, 0x102C}) {
        EXPECT_TRUE(Invalid(m_pGroup, u16Sig)) << std::hex << u16Sig;
    }
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x1029), 0.1f) << "the battery current keeps its last value";
}

TEST_F(MiniLiGroupTest, TwoCurrentInputsCountByTheNumberOfInputs)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2006, 2));
    m_words[0] = RawFor(-20.0);
    m_words[4] = RawFor(-30.0);
    // If this input were counted, the sum in 0x1029 would be -90 A instead of -50 A.
    m_words[8] = RawFor(-40.0);   /* a third input, beyond the count */
    Block();
    Seconds(2);
    EXPECT_NEAR(-20.0f, F(m_pGroup, 0x101D), 0.1f);
    EXPECT_NEAR(-30.0f, F(m_pGroup, 0x101E), 0.1f);
    EXPECT_TRUE(Invalid(m_pGroup, 0x101F));
    EXPECT_NEAR(-50.0f, F(m_pGroup, 0x1029), 0.1f);
    EXPECT_EQ(2u, U32(m_pGroup, 0x103E)) << "two inputs x one voltage input each";
}

TEST_F(MiniLiGroupTest, OverVoltageWatchesTheVoltageInputs)
{
    struct Case {
        float fInput;
        u32 u32ModuleSummary;   /* 0x1009: what the check must not read */
        u32 u32Expect;
    };
    // The sign does not matter, and the limit lies between 62.9 and 64. The third row has a normal
    // input with a summary of 100, which would trip the check if 0x1009 were its source.
    const Case cases[] = {{70.0f, 0, 1}, {-64.0f, 0, 1}, {10.0f, 100, 0}, {62.9f, 1, 0}};
    for (const Case &c : cases) {
        ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1032, c.fInput));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1009, c.u32ModuleSummary));
        m_pGroup->Summaries();
        EXPECT_EQ(c.u32Expect, U32(m_pGroup, 0x1058)) << c.fInput;
    }
    /* a disabled input is not looked at; an invalid enabled one ends the walk */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20D0, 0));
    // The same 70 V raised the alarm in the first case, so the cleared 0x20D0 is what makes the
    // difference.
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1032, 70.0f));
    m_pGroup->Summaries();
    EXPECT_EQ(0u, U32(m_pGroup, 0x1058));
}

TEST_F(MiniLiGroupTest, ACauseSetStartsThePresenceCheckAndTheDisconnectPulseFollowsOnTheThirdSecond)
{
    FlexLoadChannelCfg();
    m_words[24] = InputCount(1.0);
    Block();
    // 50 runs, which stays below the 60 checks that only count.
    Seconds(5);
    EXPECT_EQ(0u, U32(m_pGroup, 0x1012)) << "the first 60 checks only count";
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x201E, 4));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x201C, 1));
    const u32 u32Cause = 4;
    EXPECT_EQ(0, m_pGroup->SetSig(MINI_LIBATT_GROUP_ID, MLG_SET_CAUSE, &u32Cause));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, MLG_SET_CAUSE, u32Cause));
    /* the set is the first of three seconds of the request */
    std::vector<std::string> seen;
    // The clock stands still in this loop. The request advances by runs, ten to a second, and the
    // relay pair is sampled after each ten.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 10; ++i) {
            (void)m_pGroup->Run();
        }
        seen.push_back(RelayPair());
    }
    ASSERT_EQ(2u, seen.size());
    EXPECT_NE("01", seen[0]) << "debounced in the second second";
    EXPECT_EQ("01", seen[1]) << "the disconnect pulse on the third";
    /* disconnected: the present input is not set */
    EXPECT_EQ(0u, U32(m_pGroup, 0x1012));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x201C, 0));
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pGroup, 0x1012)) << "checked at once after the set";
    EXPECT_EQ("10", RelayPair()) << "no longer disconnected: the connect pulse";
}

TEST_F(MiniLiGroupTest, TheOnOffSettingIsGatedByTheSender)
{
    (void)RequestSet(IVRA_MODULE_ENERGY_MANAGE, MLG_SET_ONOFF, 0);
    EXPECT_EQ(0u, U32(m_pGroup, MLG_SET_ONOFF));
    (void)RequestSet(IVRA_MODULE_LUI, MLG_SET_ONOFF, 1);
    EXPECT_EQ(0u, U32(m_pGroup, MLG_SET_ONOFF)) << "automatic mode: only the energy management";
    // Same sender and same value as the refused request; only the system's 0x2101 has changed from
    // 0 to 1.
    m_pSys->SetU(0x2101, 1);
    (void)RequestSet(IVRA_MODULE_LUI, MLG_SET_ONOFF, 1);
    EXPECT_EQ(1u, U32(m_pGroup, MLG_SET_ONOFF));
    /* the clear request lands in the factory's delete request */
    (void)RequestSet(IVRA_MODULE_LUI, MLG_SET_CLEAR, 1);
    EXPECT_EQ(1u, U32(m_pGroup, MLG_SET_DELETE));
}

TEST_F(MiniLiGroupTest, TenAmperesDischargedForAnHourAre048Kwh)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x200C, 0));   /* no input: the battery current stays as set */
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1029, -10.0f));
    // 36001 calls span 36000 steps of 100 ms, one hour. The expected 0.48 kWh is 10 A at 48 V for
    // that hour; one missed step is about 0.000013 kWh, far inside the tolerance.
    for (int i = 0; i <= 36000; ++i) {
        m_pGroup->EnergyReport();
        g_u32FakeMs += 100;
    }
    float fKwh = 0.0f;
    ASSERT_TRUE(PerfValue(MINI_LIBATT_GROUP_ID, MLG_PERF_DISCHARGE, 31, &fKwh));
    /* the last call may be the skipped fiftieth: at most one step of 0.1 s short */
    EXPECT_NEAR(0.48f, fKwh, 0.0005f);
    /* charging adds nothing */
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x1029, 5.0f));
    // 100 s at 5 A and 48 V would be about 0.0067 kWh, more than ten times the tolerance, so
    // charging counted by mistake would show.
    for (int i = 0; i < 1000; ++i) {
        m_pGroup->EnergyReport();
        g_u32FakeMs += 100;
    }
    float fAfter = 0.0f;
    ASSERT_TRUE(PerfValue(MINI_LIBATT_GROUP_ID, MLG_PERF_DISCHARGE, 31, &fAfter));
    EXPECT_NEAR(fKwh, fAfter, 0.0005f);
}

}  // namespace
