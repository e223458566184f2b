/*
 * The lithium battery group's sampler on a fresh board: currents from the
 * simulated A/D block (shunt 300 A / 25 mV unless told), the common-mode
 * veto, the dead bands, the calibration record, the inputs in use, the
 * temperatures and the connect and disconnect relays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "acb_samp_ctrl.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "ivra_flex_channel.h"
#include "ivra_public.h"
#include "model_fixture.h"
#include "stand_in_device.h"

namespace {

using modeltest::ModelTest;
using modeltest::StandInDevice;

std::string Le32(u32 u32Value)
{
    return {static_cast<char>(u32Value), static_cast<char>(u32Value >> 8), static_cast<char>(u32Value >> 16),
            static_cast<char>(u32Value >> 24)};
}

/* The raw count of a current through channel 1 (reference scale 1.0, reading
 * scale 2.658 of the default coefficients) against REF 62000 and GND 2000 on a
 * shunt of R A / V mV: I = 2.658 mV x (raw - 2000) / 60000 x R / V. */
u32 RawFor(double dAmps, double dRated = 300.0, double dMv = 25.0)
{
    return static_cast<u32>(std::lround(2000.0 + dAmps * dMv / dRated * 60000.0 / 2.658));
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

const float kDefaults[16] = {1.338f, 1.338f, 1.75f, 0, 0, 0, 1, 1, 1, 1, 1, 2.658f, 7.9637f, 26.4258f, 75.0183f, 2483.4f};

class AcbSampTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CAcbSampCtrl::ResetStatics();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        ASSERT_EQ(0, DRV_DoInit());
        g_u32EtModeActive = 0;
        std::initializer_list<std::pair<u16, u32>> sigs = {
            {0x2040, IVRA_TYPE_FLOAT}, {0x2041, IVRA_TYPE_FLOAT}, {0x2042, IVRA_TYPE_U32}, {0x2043, IVRA_TYPE_U32},
            {0x2011, IVRA_TYPE_U32},   {0x2036, IVRA_TYPE_U32},   {0x1037, IVRA_TYPE_U32}, {0x1038, IVRA_TYPE_U32},
            {0x1039, IVRA_TYPE_FLOAT}, {0x103A, IVRA_TYPE_FLOAT}, {0x1040, IVRA_TYPE_RAW},  {0x1041, IVRA_TYPE_RAW},
            {0x2050, IVRA_TYPE_U32},   {0x2051, IVRA_TYPE_U32},   {0x2052, IVRA_TYPE_U32}, {0x2053, IVRA_TYPE_U32},
            {0x2054, IVRA_TYPE_U32},   {0x2055, IVRA_TYPE_U32},   {0x2056, IVRA_TYPE_U32}, {0x2057, IVRA_TYPE_U32},
            {0x2058, IVRA_TYPE_U32},   {0x2059, IVRA_TYPE_U32},   {0x205A, IVRA_TYPE_U32}, {0x205B, IVRA_TYPE_U32}};
        m_pGroupDev = new StandInDevice(0x60, 0x8018, m_u32Handle, sigs);
        ASSERT_TRUE(m_pGroupDev->Add());
        m_pSysDev = new StandInDevice(1, 0x8001, m_u32Handle,
                                      {{0x1184, IVRA_TYPE_RAW}, {0x1181, IVRA_TYPE_RAW}, {0x2061, IVRA_TYPE_U32},
                                       {0x2060, IVRA_TYPE_U32}});
        ASSERT_TRUE(m_pSysDev->Add());
        Shunt(300.0f, 25.0f, 1);
        G()->SetU(0x2036, 6);
        for (u32 w = 0; w < 56; ++w) {
            m_words[w] = 0;
        }
        for (u32 k = 0; k < 6; ++k) {
            m_words[4 * k] = 2000;
            m_words[4 * k + 1] = 62000;
            m_words[4 * k + 2] = 2000;
            m_words[4 * k + 3] = 1;
        }
        m_words[49] = 2000;
        m_words[50] = 2000;
        m_words[51] = 2000;
        m_words[52] = 62000;
        Block();
    }
    void TearDown() override
    {
        g_u32EtModeActive = 0;
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
        delete m_pGroupDev;
        delete m_pSysDev;
    }
    StandInDevice *G() { return m_pGroupDev; }
    void Shunt(float fRated, float fMv, u32 u32Inputs)
    {
        G()->SetF(0x2040, fRated);
        G()->SetF(0x2041, fMv);
        G()->SetU(0x2042, u32Inputs);
        G()->SetU(0x2043, 1);
    }
    void Block()
    {
        std::string image;
        for (u32 w : m_words) {
            image += Le32(w);
        }
        zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
        (void)DRV_AdcInit(ADC1_ID);
    }
    void Second(CAcbSampCtrl *pSamp, int iSeconds = 1)
    {
        for (int i = 0; i < iSeconds * 10; ++i) {
            pSamp->Step();
        }
    }
    std::map<std::string, long> Relays() const { return zevtest::BoardDeviceState("do"); }
    /* The relay writes recorded by the simulated DO, "<key> <state>" each, without the board time. */
    std::vector<std::string> RelayWrites() const
    {
        std::vector<std::string> writes;
        if (!zevtest::BoardFileExists("/sim/relays.log")) {
            return writes;
        }
        std::istringstream in(zevtest::ReadBoardFile("/sim/relays.log"));
        std::string ms;
        std::string key;
        std::string value;
        while (in >> ms >> key >> value) {
            writes.push_back(key + " " + value);
        }
        return writes;
    }
    /* relay 8, relay 9 as "89" digits */
    std::string RelayPair() const
    {
        auto s = Relays();
        return std::to_string(s["0x0008"]) + std::to_string(s["0x0009"]);
    }
    void GoodRecord(const float *pfCoef)
    {
        std::vector<u8> bytes(64);
        memcpy(bytes.data(), pfCoef, 64);
        u32 u32Sum = 0;
        for (u8 b : bytes) {
            u32Sum += b;
        }
        modeltest::WriteEeprom(ACB_COEF_DEV, ACB_COEF_OFFSET, bytes);
        modeltest::WriteEeprom(ACB_COEF_DEV, ACB_COEF_SUM_OFFSET,
                               {static_cast<u8>(u32Sum), static_cast<u8>(u32Sum >> 8), static_cast<u8>(u32Sum >> 16),
                                static_cast<u8>(u32Sum >> 24)});
    }

    StandInDevice *m_pGroupDev = nullptr;
    StandInDevice *m_pSysDev = nullptr;
    u32 m_words[56] = {};
};

TEST_F(AcbSampTest, CurrentsFromTheBlock)
{
    struct Case {
        double dAmps;
        float fRated;
        float fMv;
        float fExpect;
    };
    const Case kCases[] = {
        {0.0, 300.0f, 25.0f, 0.0f},     {50.0, 300.0f, 25.0f, 50.0f}, {-80.0, 300.0f, 25.0f, -80.0f},
        {120.0, 200.0f, 50.0f, 120.0f}, {1.2, 300.0f, 25.0f, 0.0f},   /* below the 1.5 A band of 300 A */
        {400.0, 300.0f, 25.0f, 300.0f}, /* clamped to the rating */
    };
    for (const Case &c : kCases) {
        CAcbSampCtrl::ResetStatics();
        CAcbSampCtrl samp(G()->Get());
        samp.Start();
        Shunt(c.fRated, c.fMv, 1);
        m_words[0] = RawFor(c.dAmps, c.fRated, c.fMv);
        Block();
        Second(&samp);
        EXPECT_NEAR(c.fExpect, samp.Current(0).fFiltered, 0.05f) << c.dAmps << " A";
        EXPECT_NEAR(c.fExpect, samp.Current(0).fAverage, 0.05f + (c.fExpect == 0.0f ? 1.2f : 0.0f)) << c.dAmps;
    }
}

TEST_F(AcbSampTest, CommonModeVetoesTheCurrent)
{
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    m_words[0] = RawFor(50.0);
    /* 0.6 V: 2483.4 x 41 x (c - 2000) / 60000 / 1000 = 0.6 */
    m_words[50] = static_cast<u32>(2000 + std::lround(0.6 * 1000.0 * 60000.0 / (2483.4 * 41.0)));
    Block();
    Second(&samp);
    EXPECT_NEAR(0.6f, samp.CommVolt(1), 0.01f);
    EXPECT_EQ(0.0f, samp.Current(0).fAverage);
    EXPECT_NE(std::string::npos, RunLog().find("CommVolt[2]= 0.6"));
    m_words[50] = 2000;
    Block();
    Second(&samp, 3);
    EXPECT_NEAR(50.0f, samp.Current(0).fAverage, 0.05f) << "the veto ends with the common-mode voltage";
}

TEST_F(AcbSampTest, DeadBandCases)
{
    EXPECT_EQ(0.0f, CAcbSampCtrl::DeadBand(0.8f, 0.0f, 200.0f));
    EXPECT_EQ(1.2f, CAcbSampCtrl::DeadBand(1.2f, 1.2f, 200.0f));
    EXPECT_EQ(0.0f, CAcbSampCtrl::DeadBand(1.2f, 1.2f, 300.0f));
    EXPECT_EQ(0.0f, CAcbSampCtrl::DeadBand(1.4f, 0.0f, 200.0f)) << "leaving zero needs 1.5 A";
    EXPECT_EQ(1.6f, CAcbSampCtrl::DeadBand(1.6f, 0.0f, 200.0f));
    EXPECT_EQ(0.0f, CAcbSampCtrl::DeadBand(1.9f, 1.9f, 500.0f));
    EXPECT_EQ(0.0f, CAcbSampCtrl::DeadBand(2.4f, 0.0f, 500.0f));
    EXPECT_EQ(2.1f, CAcbSampCtrl::DeadBand(2.1f, 2.1f, 500.0f));
}

TEST_F(AcbSampTest, BatteryCurrentFilter)
{
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    Shunt(200.0f, 25.0f, 1);
    m_words[0] = RawFor(0.8, 200.0);
    Block();
    Second(&samp, 5);
    EXPECT_EQ(0.0f, F(G()->Get(), 0x1039)) << "0.8 A from 0 stays 0 on a 200 A shunt";
    EXPECT_NEAR(0.8f, F(G()->Get(), 0x103A), 0.05f);
    m_words[0] = RawFor(20.0, 200.0);
    Block();
    Second(&samp);
    EXPECT_EQ(0.0f, F(G()->Get(), 0x1039)) << "one 20 A sample is the largest of five and left out";
    Second(&samp);
    /* trimmed mean of 0.8, 0.8, 0.8, 20, 20: a change over 2.5 A passes unfiltered */
    EXPECT_NEAR(7.2f, F(G()->Get(), 0x1039), 0.05f);
    EXPECT_NEAR(7.2f, F(G()->Get(), 0x103A), 0.05f);
    Second(&samp, 2);
    EXPECT_NEAR(20.0f, F(G()->Get(), 0x1039), 0.05f);
    Second(&samp, 3);
    EXPECT_NEAR(20.0f, F(G()->Get(), 0x1039), 0.05f) << "steady, the fifteen-entry filter holds it";
}

TEST_F(AcbSampTest, ZeroShuntVoltageKeepsTheRecord)
{
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    m_words[0] = RawFor(50.0);
    Block();
    Second(&samp);
    ASSERT_NEAR(50.0f, samp.Current(0).fFiltered, 0.05f);
    G()->SetF(0x2041, 0.0f);
    m_words[0] = RawFor(10.0);
    Block();
    Second(&samp);
    EXPECT_NE(std::string::npos, RunLog().find("Shunt Coef !"));
    EXPECT_NEAR(50.0f, samp.Current(0).fFiltered, 0.05f);
}

TEST_F(AcbSampTest, ShortBlockIsSkipped)
{
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    m_words[0] = RawFor(50.0);
    Block();
    Second(&samp);
    zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(100, '\0'));
    Second(&samp);
    EXPECT_NE(std::string::npos, RunLog().find("Batt Curr A/D Sample Failed!"));
    EXPECT_NEAR(50.0f, samp.Current(0).fFiltered, 0.05f);
    /* a channel number beyond the coefficient table is refused like a zero divisor */
    m_words[0] = RawFor(10.0);
    m_words[3] = 200;
    Block();
    Second(&samp);
    EXPECT_NE(std::string::npos, RunLog().find("Batt Sample Curr's Divisor is zero!"));
    EXPECT_NEAR(50.0f, samp.Current(0).fFiltered, 0.05f);
    /* a zero divisor: REF x coefficient = GND */
    const size_t before = Count(RunLog(), "Batt Sample Curr's Divisor is zero!");
    m_words[3] = 1;
    m_words[1] = 2000;
    Block();
    Second(&samp);
    EXPECT_EQ(before + 1, Count(RunLog(), "Batt Sample Curr's Divisor is zero!"));
    EXPECT_NEAR(50.0f, samp.Current(0).fFiltered, 0.05f);
}

TEST_F(AcbSampTest, InputsInUse)
{
    struct Case {
        u32 u32Currents, u32PerCurrent, u32Expect;
    };
    for (const Case &c : {Case{2, 8, 12}, Case{3, 5, 12}, Case{2, 3, 6}, Case{0, 4, 0}}) {
        for (u16 i = 0; i < 12; ++i) {
            G()->SetU(static_cast<u16>(0x2050 + i), 1);
        }
        G()->SetU(0x2042, c.u32Currents);
        G()->SetU(0x2043, c.u32PerCurrent);
        CAcbSampCtrl samp(G()->Get());
        samp.Step();
        EXPECT_EQ(c.u32Expect, U32(G()->Get(), 0x1038));
        for (u32 i = 0; i < 12; ++i) {
            EXPECT_EQ(i < c.u32Expect ? 1u : 0u, U32(G()->Get(), static_cast<u16>(0x2050 + i))) << i;
        }
    }
}

/* The count of a battery input at V volts (divider 21.408163265306122, reference 2483.4 mV
 * over REF 62000 - GND 2000). */
u32 InputCount(double dVolts)
{
    return static_cast<u32>(std::lround(2000.0 + dVolts * 1000.0 * 60000.0 / (2483.4 * 21.408163265306122)));
}

TEST_F(AcbSampTest, InputVoltagesAndPresenceBits)
{
    FlexLoadChannelCfg();   /* the default codes: battery inputs at positions 0..5 */
    G()->SetU(0x2042, 1);
    G()->SetU(0x2043, 6);
    for (u16 i = 0; i < 6; ++i) {
        G()->SetU(static_cast<u16>(0x2050 + i), 1);
    }
    const double kVolts[6] = {1.0, 1.0, 0.1, 0.35, 0.0, 0.5};
    for (u32 i = 0; i < 6; ++i) {
        m_words[24 + i] = InputCount(kVolts[i]);
    }
    Block();
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    Second(&samp, 60);
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_NEAR(kVolts[i], samp.InputVolt(i), 0.005) << i;
    }
    EXPECT_EQ(0u, U32(G()->Get(), 0x1037)) << "the first 60 checks only count";
    Second(&samp);
    EXPECT_EQ(0x23u, U32(G()->Get(), 0x1037));
    /* not connected: nothing is set; 0.35 V keeps its bit, 0.1 V clears it */
    G()->SetU(0x2036, 1);
    m_words[24 + 0] = InputCount(0.35);
    m_words[24 + 1] = InputCount(0.1);
    m_words[24 + 2] = InputCount(1.0);
    Block();
    Second(&samp);
    EXPECT_EQ(0x21u, U32(G()->Get(), 0x1037));
    /* a disabled input reads 0 and loses its bit */
    G()->SetU(0x2055, 0);
    Second(&samp);
    EXPECT_EQ(0.0f, samp.InputVolt(5));
    EXPECT_EQ(0x01u, U32(G()->Get(), 0x1037));
}

TEST_F(AcbSampTest, Calibration)
{
    const float kOwn[16] = {1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 5.316f, 7, 8, 9, 2500.0f};
    GoodRecord(kOwn);
    {
        CAcbSampCtrl samp(G()->Get());
        samp.Start();
        EXPECT_EQ(0, memcmp(kOwn, samp.Coefficients(), 64));
        m_words[0] = RawFor(50.0);   /* twice the reading scale of the defaults: 100 A */
        Block();
        Second(&samp);
        EXPECT_NEAR(100.0f, samp.Current(0).fFiltered, 0.1f);
    }
    EXPECT_EQ(std::string::npos, RunLog().find("CRC Check failed"));
    modeltest::WriteEeprom(ACB_COEF_DEV, ACB_COEF_SUM_OFFSET, {1, 0, 0, 0});
    CAcbSampCtrl samp(G()->Get());
    samp.Start();
    EXPECT_NE(std::string::npos, RunLog().find("CRC Check failed :1! "));
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(kDefaults[i], samp.Coefficients()[i]) << i;
    }
}

TEST_F(AcbSampTest, Temperatures)
{
    struct Case {
        float fT1, fT2;
        u32 u32Use1, u32Use2;
        bool bValid;
        float fHigh, fLow;
    };
    const Case kCases[] = {{25.0f, 30.0f, 0, 1, true, 30.0f, 30.0f},
                           {25.0f, 30.0f, 1, 1, true, 30.0f, 25.0f},
                           {25.0f, 30.0f, 1, 0, true, 25.0f, 25.0f},
                           {25.0f, 30.0f, 0, 0, false, 0, 0}};
    for (const Case &c : kCases) {
        m_pSysDev->SetF(0x1184, c.fT1);
        m_pSysDev->SetF(0x1181, c.fT2);
        m_pSysDev->SetU(0x2061, c.u32Use1);
        m_pSysDev->SetU(0x2060, c.u32Use2);
        CAcbSampCtrl samp(G()->Get());
        Second(&samp);
        if (!c.bValid) {
            EXPECT_TRUE(Invalid(G()->Get(), 0x1040));
            EXPECT_TRUE(Invalid(G()->Get(), 0x1041));
            continue;
        }
        EXPECT_EQ(c.fHigh, F(G()->Get(), 0x1040));
        EXPECT_EQ(c.fLow, F(G()->Get(), 0x1041));
    }
}

TEST_F(AcbSampTest, RelaysOfADisconnectRequestAndItsEnd)
{
    CAcbSampCtrl samp(G()->Get());
    G()->SetU(0x2036, 1);
    G()->SetU(0x2011, 1);
    std::vector<std::string> seen;
    for (int s = 0; s < 5; ++s) {
        Second(&samp);
        seen.push_back(RelayPair());
    }
    /* first two seconds debounced, both released; third: 8 off, 9 on; then released by the
     * hold (10 steps) before the next trigger three seconds later */
    EXPECT_EQ((std::vector<std::string>{"00", "00", "01", "00", "00"}), seen);
    EXPECT_EQ((std::vector<std::string>{"0x0008 0", "0x0009 1", "0x0008 0", "0x0009 0"}), RelayWrites())
        << "nothing written while the request is debounced";
    G()->SetU(0x2011, 0);
    samp.Step();
    for (int i = 0; i < 9; ++i) {
        samp.Step();
    }
    EXPECT_EQ("10", RelayPair()) << "the end of the request connects";
    for (int i = 0; i < 11; ++i) {
        samp.Step();
    }
    EXPECT_EQ("10", RelayPair()) << "re-triggered every second, the connect relay stays";
}

TEST_F(AcbSampTest, NoRelayInEquipmentTestMode)
{
    g_u32EtModeActive = 1;
    CAcbSampCtrl samp(G()->Get());
    Second(&samp, 4);
    EXPECT_TRUE(RelayWrites().empty());
    g_u32EtModeActive = 0;
    Second(&samp);
    EXPECT_EQ((std::vector<std::string>{"0x0009 0", "0x0008 1"}), RelayWrites()) << "the record works";
}

}  // namespace
