/*
 * The system equipment's sampling cycle on a fresh board: the dry-contact
 * functions of 0x2622, the smoke reset, the heater supervision, the
 * mirrors, the DC-voltage alarm step, the load and LLVD-circuit currents,
 * the ambient sensors, the AC copy and smoothing, phase loss, and the
 * load-fuse and breaker senses of a system type's channel assignment.
 * Rectifier group, rectifiers and lithium batteries are stand-ins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "equip_sig_access.h"
#include "ivra_flex_channel.h"
#include "ivra_sys_type_diff.h"
#include "model_fixture.h"
#include "stand_in_device.h"
#include "system_ac_input.h"
#include "system_ambient.h"
#include "system_board_inputs.h"
#include "system_dry_contacts.h"
#include "system_equip.h"
#include "system_equip_factory.h"
#include "system_load_current.h"
#include "system_sampling.h"

namespace {

using modeltest::ModelTest;
using modeltest::StandInDevice;

// The bytes go out least significant first, and the brace list keeps zero bytes as characters:
// 62000 (0xF230) gives 30 F2 00 00, four characters whatever the value.
std::string Le32(u32 u32Value)
{
    return {static_cast<char>(u32Value), static_cast<char>(u32Value >> 8), static_cast<char>(u32Value >> 16),
            static_cast<char>(u32Value >> 24)};
}

class SamplingTest : public ModelTest {
protected:
    // The order matters: the base fixture comes up first, then state left in the sampling, EEPROM
    // and configuration modules is dropped, and only then does the factory create the equipment on
    // top of the initialised configuration. The tests use m_pSystem without a further null check.
    void SetUp() override
    {
        ModelTest::SetUp();
        SysSamplingResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        ASSERT_EQ(0, m_factory.CreateEquip());
        m_pSystem = m_factory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
    }
    // The system-type singleton is reset here and not in SetUp, so a test that installs its own
    // type table does not pass it on to the next one.
    void TearDown() override
    {
        ModelTest::TearDown();
        SysSamplingResetForTest();
        CIvraSysTypeDiff::ResetForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
    }
    /* Board ADC readings: channel 12 is input 0 of the sixth converter, 13..20 the
     * seventh's inputs 0..7, 21 the eighth's input 0. */
    void Adc(u32 u32Channel, i32 i32Reading)
    {
        // The converter number is the zero-based index in the file name. A channel outside 13..21
        // falls through to converter 5, input 0, so 12 is the only one meant to rely on this
        // default.
        u32 u32Dev = 5;
        u32 u32Input = 0;
        if (u32Channel >= 13 && u32Channel <= 20) {
            u32Dev = 6;
            u32Input = u32Channel - 13;
        } else if (u32Channel == 21) {
            u32Dev = 7;
        }
        // The text of a converter grows over the calls because the file is written whole each
        // time. Without it, setting channel 14 would drop the reading given earlier for channel
        // 13.
        std::string &text = m_adc[u32Dev];
        text += std::to_string(u32Input) + " " + std::to_string(i32Reading) + "\n";
        // The driver is initialised again after the write, so the new reading is in place before
        // the next step runs.
        zevtest::WriteBoardFile("/sim/dev/spear-adc" + std::to_string(u32Dev), text);
        (void)DRV_AdcInit(ADC0_ID);
    }
    /* DI lines 0 and 1. */
    void Di(u32 u32Line0, u32 u32Line1)
    {
        // Both lines are written on every call, so a test has to state the one it does not care
        // about too.
        zevtest::WriteBoardFile("/sim/dev/di", "0x0000 " + std::to_string(u32Line0) + "\n0x0001 " +
                                                  std::to_string(u32Line1) + "\n");
        ASSERT_EQ(0, DRV_DiInit());
    }
    // The caller must pass at least 56 words; the image is their 224 bytes in index order. Tests
    // that need several cases change single words of one array and write the block again.
    void Block(const u32 *pu32Words)
    {
        std::string image;
        for (u32 w = 0; w < 56; ++w) {
            image += Le32(pu32Words[w]);
        }
        zevtest::WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
        ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    }
    // A failed ASSERT in this helper leaves the helper only: the test is marked failed but runs
    // on. The signal number is printed in hex to tell which of many calls it was.
    void SetU(u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(m_pSystem, u16Sig, u32Value)) << std::hex << u16Sig; }
    void SetF(u16 u16Sig, float fValue) { ASSERT_EQ(0, EquipSetFloat(m_pSystem, u16Sig, fValue)) << std::hex << u16Sig; }
    /* A rectifier group stand-in with the signals the system reads. */
    StandInDevice *RectGroup()
    {
        m_pRect = new StandInDevice(60, 0x8003, m_u32Handle,
                                    {{0x1001, IVRA_TYPE_FLOAT}, {0x1002, IVRA_TYPE_FLOAT}, {0x1005, IVRA_TYPE_U32},
                                     {0x1006, IVRA_TYPE_FLOAT}, {0x1007, IVRA_TYPE_FLOAT}, {0x1008, IVRA_TYPE_FLOAT},
                                     {0x1009, IVRA_TYPE_FLOAT}, {0x100A, IVRA_TYPE_FLOAT}, {0x100B, IVRA_TYPE_FLOAT},
                                     {0x100C, IVRA_TYPE_U32},   {0x100F, IVRA_TYPE_FLOAT}, {0x1015, IVRA_TYPE_U32},
                                     {0x1016, IVRA_TYPE_U32},   {0x1017, IVRA_TYPE_U32},   {0x1021, IVRA_TYPE_U32},
                                     {0x1058, IVRA_TYPE_FLOAT}, {0x1059, IVRA_TYPE_U32},   {0x2016, IVRA_TYPE_U32}});
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(m_pRect->Add());
        return m_pRect;
    }

    CSystemEquipFactory m_factory;
    // Fetched from m_factory in SetUp and not deleted by the fixture.
    CSystemEquipment *m_pSystem = nullptr;
    StandInDevice *m_pRect = nullptr;
    // One text per converter, indexed like the file names. GoogleTest builds a new fixture object
    // for each test, so the texts start out empty.
    std::string m_adc[8];
};

TEST_F(SamplingTest, DryContactsAndTheDoorInputFollowTheirField)
{
    // Even channels read 1 and odd ones 0, so neighbouring inputs differ and an assignment shifted
    // by one would show: 0x1004 takes channel 13 and reads 0, 0x1005 takes channel 14 and reads 1.
    for (u32 c = 13; c <= 18; ++c) {
        Adc(c, (c % 2 == 0) ? 1 : 0);
    }
    Adc(19, 1);
    // Channel 19 stays at 1 throughout, so only bits 14 and 15 of the word decide. Value 0 routes
    // the input to the door signal, 1 routes it to DIN8, and 2 and 3 leave both at 0.
    const struct {
        u32 u32Word;
        u32 u32Door;
        u32 u32Din8;
    } rows[] = {{0x0000, 1, 0}, {0x4000, 0, 1}, {0x8000, 0, 0}, {0xC000, 0, 0}};
    for (const auto &r : rows) {
        SetU(0x2622, r.u32Word);
        SysDryContactStep(m_pSystem);
        EXPECT_EQ(r.u32Door, U32(m_pSystem, 0x1106)) << std::hex << r.u32Word;
        EXPECT_EQ(r.u32Din8, U32(m_pSystem, 0x130B)) << std::hex << r.u32Word;
    }
    for (u16 i = 0; i < 6; ++i) {
        EXPECT_EQ(((13 + i) % 2 == 0) ? 1u : 0u, U32(m_pSystem, static_cast<u16>(0x1004 + i))) << "DIN" << i + 1;
    }
    /* a read error (-1) is out of the 0..1 range */
    m_adc[6].clear();
    // The text was emptied first because Adc appends; otherwise the file would hold two lines for
    // input 0, the old reading before the new one.
    Adc(13, -1);
    SysDryContactStep(m_pSystem);
    EXPECT_TRUE(Invalid(m_pSystem, 0x1004));
}

TEST_F(SamplingTest, WaterAndSmokeInputsFollowTheirFields)
{
    const struct {
        u32 u32Word;
        u32 u32Line0;
        u32 u32Water;
        u32 u32Din7;
    } water[] = {{0x0000, 1, 1, 0}, {0x0000, 0, 0, 0}, {0x1000, 1, 1, 0}, {0x1000, 0, 1, 1},
                 {0x3000, 0, 1, 0}, {0x3000, 1, 1, 0}, {0x2000, 0, 1, 0}};
    for (const auto &r : water) {
        SetU(0x2622, r.u32Word);
        Di(r.u32Line0, 1);
        SysWaterHeaterStep(m_pSystem);
        EXPECT_EQ(r.u32Water, U32(m_pSystem, 0x1107)) << std::hex << r.u32Word << " line " << r.u32Line0;
        EXPECT_EQ(r.u32Din7, U32(m_pSystem, 0x130A)) << std::hex << r.u32Word << " line " << r.u32Line0;
    }
    // Bits 16 and 17 do the same for smoke, but here the line is inverted in both uses: low gives
    // smoke 1 with field 0, and DIN9 1 with field 1. The idle value of the smoke signal is 0,
    // where water has 1.
    const struct {
        u32 u32Word;
        u32 u32Line1;
        u32 u32Smoke;
        u32 u32Din9;
    } smoke[] = {{0x00000, 0, 1, 0}, {0x00000, 1, 0, 0}, {0x10000, 0, 0, 1}, {0x10000, 1, 0, 0}, {0x20000, 0, 0, 0}};
    for (const auto &r : smoke) {
        SetU(0x2622, r.u32Word);
        Di(0, r.u32Line1);
        SysSmokeStep(m_pSystem);
        EXPECT_EQ(r.u32Smoke, U32(m_pSystem, 0x1108)) << std::hex << r.u32Word << " line " << r.u32Line1;
        EXPECT_EQ(r.u32Din9, U32(m_pSystem, 0x130C)) << std::hex << r.u32Word << " line " << r.u32Line1;
    }
}

TEST_F(SamplingTest, APendingSmokeResetEndsAtOnceOutsideTheSensorField)
{
    Di(0, 0);
    SetU(0x1168, 1);
    // A pending reset lives in two places, the signal 0x1168 and this static flag. Both are set by
    // hand here, and both must be 0 after the field leaves 0.
    CSystemEquipment::s_u8SmokeReset = 1;
    SetU(0x2622, 0x00000);
    SysSmokeStep(m_pSystem);
    EXPECT_EQ(1, CSystemEquipment::s_u8SmokeReset) << "field 0: the reset runs its timed course";
    SetU(0x2622, 0x10000);
    SysSmokeStep(m_pSystem);
    EXPECT_EQ(0, CSystemEquipment::s_u8SmokeReset);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1168));
    EXPECT_EQ(1u, U32(m_pSystem, 0x130C)) << "DIN9 = 1 with DI bit 1 low";
    EXPECT_EQ(0u, U32(m_pSystem, 0x1108));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/dev/do").find("0x0202 1")) << "relay 22 on";
}

TEST_F(SamplingTest, HeaterFaultOnTheFiftyNinthReadingWithMainsNormalAndTheHeaterOff)
{
    SetU(0x1122, 0);
    SetU(0x1167, 0);
    SetU(0x1130, 0);
    SetU(0x1008, 0);   /* DIN5, the heater status input: off */
    SetU(0x1191, 0);
    Di(1, 1);
    // ASSERT on each of the 58 readings makes an early fault stop the test at the reading where it
    // happened.
    for (int i = 1; i <= 58; ++i) {
        SysWaterHeaterStep(m_pSystem);
        ASSERT_EQ(0u, U32(m_pSystem, 0x1191)) << "reading " << i;
    }
    SysWaterHeaterStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1191)) << "the 59th reading";
    /* one on-reading resets the off count; thirty in a row clear the fault */
    SetU(0x1008, 1);
    for (int i = 1; i <= 29; ++i) {
        SysWaterHeaterStep(m_pSystem);
    }
    SysWaterHeaterStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1191)) << "the AC-normal count restarted with the fault";
    // With the thirty on-readings above this makes sixty: thirty to rebuild the AC-normal count
    // and thirty to clear. The test bounds the moment only: still 1 after thirty, 0 after sixty.
    for (int i = 1; i <= 30; ++i) {
        SysWaterHeaterStep(m_pSystem);
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x1191)) << "thirty on-readings after thirty normal ones";
}

TEST_F(SamplingTest, HeaterStateIsClearedAfterThirtyMainsFailures)
{
    Di(1, 1);
    // The state starts at 1, so that clearing it is a visible change.
    SetU(0x1191, 1);
    SetU(0x1122, 1);
    for (int i = 1; i <= 29; ++i) {
        SysWaterHeaterStep(m_pSystem);
    }
    // A single normal reading breaks the run of failures. If it did not, the first failure of the
    // next loop would be the thirtieth.
    SetU(0x1122, 0);
    SysWaterHeaterStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1191)) << "29 failures then normal: not written";
    // The failures now come from the other signal, with 0x1122 still 0: either of the two counts
    // as a mains failure.
    SetU(0x1167, 1);
    for (int i = 1; i <= 30; ++i) {
        SysWaterHeaterStep(m_pSystem);
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x1191));
}

TEST_F(SamplingTest, MirrorsFollowTheirSources)
{
    SetU(0x1175, 1);
    SysLoadFuseMirrorStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1176));
    // With this alarm active the source falls to 0 but the mirror must hold its 1. Without the
    // alarm the step above has shown that it copies.
    Raise(1, 0x2276);
    SetU(0x1175, 0);
    SysLoadFuseMirrorStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1176)) << "kept while LLVD is disconnected";
    /* no battery group: the breaker-trip mirror is 0 */
    SetU(0x1194, 1);
    SysBreakerTripMirrorStep(m_pSystem);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1194));
    StandInDevice group(4, 0x8004, m_u32Handle, {{0x1057, IVRA_TYPE_U32}});
    ASSERT_TRUE(group.Add());
    group.SetU(0x1057, 1);
    SysBreakerTripMirrorStep(m_pSystem);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1194));
    // The group still reports 1, so the 0 comes from this setting alone.
    SetU(0x2415, 0);
    SysBreakerTripMirrorStep(m_pSystem);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1194));
}

TEST_F(SamplingTest, TheDcOvervoltageAlarmIsRaisedWithoutDelayWhileDelaysAreOff)
{
    SetF(0x1101, 59.0f);   /* above the 58 V threshold */
    // 1 switches the alarm delays off, so a single step is enough to raise.
    SetU(0x248C, 1);
    SysDcAlarmStep(m_pSystem);
    EXPECT_TRUE(Active(1, 0x27A8));
    /* disabled: reported as ended on the next run */
    ASSERT_EQ(0, m_pManager->SetEquipAlarmEnable(1, 0x27A8, 0));
    SysDcAlarmStep(m_pSystem);
    EXPECT_FALSE(Active(1, 0x27A8));
    /* result 2 (between the thresholds) reports nothing: a raised alarm stays */
    ASSERT_EQ(0, m_pManager->SetEquipAlarmEnable(1, 0x27A8, 1));
    SysDcAlarmStep(m_pSystem);
    ASSERT_TRUE(Active(1, 0x27A8));
    // The alarm ends only below 58 - 0.2 = 57.8 V: 57.9 V keeps it and 57.7 V further down ends
    // it.
    SetF(0x1101, 57.9f);   /* within the 0.2 V hysteresis below 58 V */
    SysDcAlarmStep(m_pSystem);
    EXPECT_TRUE(Active(1, 0x27A8));
    SetF(0x1101, 57.7f);
    SysDcAlarmStep(m_pSystem);
    EXPECT_FALSE(Active(1, 0x27A8));
    /* with the delays on, a raise waits its 10 s */
    SetU(0x248C, 0);
    // The alarm has just ended, so this is a new raise and has to start its delay from nothing;
    // one step cannot complete it.
    SetF(0x1101, 59.0f);
    SysDcAlarmStep(m_pSystem);
    EXPECT_FALSE(Active(1, 0x27A8));
}

TEST_F(SamplingTest, AmbientReadingsConvertAndClassify)
{
    // Both scales span 100 units, -20..80 for temperature and 0..100 for humidity, so in the
    // normal rows the temperature is the humidity less 20. A reading of 70 is below the valid
    // range (state 1) and 2300 above it (state 2).
    const struct {
        i32 i32Reading;
        u32 u32State;
        float fTemp;
        float fHumidity;
    } rows[] = {{751, 0, 17.46f, 37.46f}, {1503, 0, 80.0f, 100.0f}, {300, 0, -20.0f, 0.0f},
                {70, 1, 0, 0},           {2300, 2, 0, 0}};
    for (const auto &r : rows) {
        float fTemp = 0;
        float fHum = 0;
        EXPECT_EQ(r.u32State, SysAmbientConvert(r.i32Reading, true, &fTemp)) << r.i32Reading;
        EXPECT_EQ(r.u32State, SysAmbientConvert(r.i32Reading, false, &fHum)) << r.i32Reading;
        // The converted value is compared for state 0 only; nothing is expected of it when the
        // reading is out of range.
        if (r.u32State == 0) {
            EXPECT_NEAR(r.fTemp, fTemp, 0.01) << r.i32Reading;
            EXPECT_NEAR(r.fHumidity, fHum, 0.01) << r.i32Reading;
        }
    }
    /* through the board: temperature on channel 12, humidity on 21 */
    Adc(12, 751);
    // The humidity input is out of range while the temperature is normal, which shows that each
    // step keeps its own state and validity.
    Adc(21, 70);
    SysAmbientTempStep(m_pSystem);
    SysAmbientHumidityStep(m_pSystem);
    EXPECT_NEAR(17.46, F(m_pSystem, 0x1113), 0.01);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1109));
    EXPECT_TRUE(Invalid(m_pSystem, 0x1114));
    EXPECT_EQ(1u, U32(m_pSystem, 0x1110));
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS: Hum State Change To 1,RawVal 70"));
    EXPECT_EQ(std::string::npos, RunLog().find("EQ_SYS: Temper State Change")) << "the first pass logs state 0 not";
    // Disabling makes the value invalid but leaves the state at 0, so an invalid temperature does
    // not by itself mean a sensor fault.
    SetU(0x2030, 0);   /* disabled with a normal reading */
    SysAmbientTempStep(m_pSystem);
    EXPECT_TRUE(Invalid(m_pSystem, 0x1113));
    EXPECT_EQ(0u, U32(m_pSystem, 0x1109));
}

/* A lithium battery group stand-in (battery type 6). */
class LoadTest : public SamplingTest {
protected:
    void SetUp() override
    {
        SamplingTest::SetUp();
        RectGroup();
        m_pBatt = new StandInDevice(61, 0x8018, m_u32Handle, {{0x1003, IVRA_TYPE_FLOAT}, {0x103A, IVRA_TYPE_FLOAT}});
        ASSERT_TRUE(m_pBatt->Add());
        SetU(0x2022, 6);
        // 0 has the load calculated from rectifier and battery currents; tests that set it to 1
        // take the measured current in 0x1260 instead.
        SetU(0x2444, 0);
    }
    // Each device has two current signals, and both get the same value, so the fast and the total
    // load are worked out from the same currents.
    void Currents(float fRect, float fBatt)
    {
        m_pRect->SetF(0x1001, fRect);
        m_pRect->SetF(0x1058, fRect);
        m_pBatt->SetF(0x1003, fBatt);
        m_pBatt->SetF(0x103A, fBatt);
    }
    // One reading is one call of each step and stands for 0.5 s: five readings are the 2.5 s and
    // twenty the 10 s named in the tests below.
    void Readings(int n)
    {
        for (int i = 0; i < n; ++i) {
            SysFastLoadStep(m_pSystem);
            SysTotalLoadStep(m_pSystem);
        }
    }
    StandInDevice *m_pBatt = nullptr;
};

TEST_F(LoadTest, LoadIsRectifierLessBatteryCurrent)
{
    Currents(52.0f, 12.0f);
    Readings(30);
    EXPECT_NEAR(40.0, F(m_pSystem, 0x1102), 0.01);
    EXPECT_NEAR(40.0, F(m_pSystem, 0x1111), 0.01);
    // Adds the fuel cell as a second source to deduct: 52 - 12 - 5 = 35 A.
    SetU(0x2454, 1);
    SetF(0x126C, 5.0f);
    Readings(30);
    EXPECT_NEAR(35.0, F(m_pSystem, 0x1102), 0.01) << "less the fuel cell";
    SetU(0x2454, 0);
    // Drops the history of the previous case, so the next one starts fresh. The battery current is
    // then negative and adds to the load: 10 - (-15) = 25 A.
    SysSamplingResetForTest();
    Currents(10.0f, -15.0f);
    Readings(30);
    EXPECT_NEAR(25.0, F(m_pSystem, 0x1102), 0.01);
    SysSamplingResetForTest();
    // 5 - 8 = -3 A: only the total is limited at 0.
    Currents(5.0f, 8.0f);
    Readings(30);
    EXPECT_FLOAT_EQ(0.0f, F(m_pSystem, 0x1102)) << "a negative total becomes 0";
    EXPECT_NEAR(-3.0, F(m_pSystem, 0x1111), 0.01) << "the fast value keeps its sign";
}

TEST_F(LoadTest, AFastLoadStepIsTakenOnTheFifthReading)
{
    Currents(52.0f, 12.0f);
    Readings(10);
    ASSERT_NEAR(40.0, F(m_pSystem, 0x1111), 0.01);
    Currents(62.0f, 12.0f);
    // Only the fast step is called, so the loop counts its readings alone. The old 40 A must hold
    // for four of them.
    for (int i = 1; i <= 4; ++i) {
        SysFastLoadStep(m_pSystem);
        ASSERT_NEAR(40.0, F(m_pSystem, 0x1111), 0.01) << "reading " << i;
    }
    SysFastLoadStep(m_pSystem);
    EXPECT_NEAR(50.0, F(m_pSystem, 0x1111), 0.01) << "2.5 s";
}

TEST_F(LoadTest, AMeasuredLoadStepIsTakenOnTheTwentiethReading)
{
    SetU(0x2444, 1);
    SetF(0x1260, 40.0f);
    // 36 is the 20 readings until the jump is accepted plus 16 more, enough to fill all fifteen
    // entries of the mean with 40 A.
    for (int i = 0; i < 36; ++i) {   /* the start from 0 is a jump too: taken on the 20th */
        SysTotalLoadStep(m_pSystem);
    }
    ASSERT_NEAR(40.0, F(m_pSystem, 0x1102), 0.01);
    SetF(0x1260, 50.0f);
    for (int i = 1; i <= 19; ++i) {
        SysTotalLoadStep(m_pSystem);
        ASSERT_NEAR(40.0, F(m_pSystem, 0x1102), 0.01) << "reading " << i;
    }
    SysTotalLoadStep(m_pSystem);
    EXPECT_NEAR(50.0, F(m_pSystem, 0x1102), 0.01) << "10 s";
    /* an invalid measurement makes both invalid */
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1260));
    // One reading is enough: an invalid source is not waited out like a jump. The fast load turns
    // invalid as well, so it too depends on 0x1260 in this mode.
    Readings(1);
    EXPECT_TRUE(Invalid(m_pSystem, 0x1102));
    EXPECT_TRUE(Invalid(m_pSystem, 0x1111));
}

TEST_F(LoadTest, TheTotalKeepsItsValueWithinHalfAnAmpUnlessABatteryTestRuns)
{
    SetU(0x2444, 1);
    SetF(0x1260, 40.0f);
    for (int i = 0; i < 36; ++i) {   /* the start from 0 is a jump too: taken on the 20th */
        SysTotalLoadStep(m_pSystem);
    }
    SetF(0x1260, 40.4f);
    // Sixteen readings replace all fifteen entries, so the mean is 40.4 A by now, and the output
    // stays at 40 only because 0.4 is within the 0.5 A band.
    for (int i = 0; i < 16; ++i) {
        SysTotalLoadStep(m_pSystem);
    }
    EXPECT_NEAR(40.0, F(m_pSystem, 0x1102), 0.001);
    StandInDevice group(4, 0x8004, m_u32Handle, {{0x1053, IVRA_TYPE_U32}});
    ASSERT_TRUE(group.Add());
    // The test flag removes the band. The mean is already at 40.4, so the very next reading shows
    // it.
    group.SetU(0x1053, 1);
    SysTotalLoadStep(m_pSystem);
    EXPECT_NEAR(40.4, F(m_pSystem, 0x1102), 0.001);
    /* never below the LLVD-circuit current while that shunt is enabled */
    SetU(0x244A, 1);
    // 45 A is above the 40.4 A total and replaces it; the log line carries both numbers.
    SetF(0x125F, 45.0f);
    SysTotalLoadStep(m_pSystem);
    EXPECT_NEAR(45.0, F(m_pSystem, 0x1102), 0.001);
    EXPECT_NE(std::string::npos, RunLog().find("curr:llvd 45.00 tl load 40.40"));
}

TEST_F(LoadTest, TheTotalIsTheTrimmedMeanOfTheLastFifteenReadings)
{
    SetU(0x2444, 1);
    SetF(0x1260, 40.0f);
    for (int i = 0; i < 36; ++i) {   /* taken on the 20th: all fifteen entries 40 A */
        SysTotalLoadStep(m_pSystem);
    }
    ASSERT_NEAR(40.0, F(m_pSystem, 0x1102), 0.001);
    /* 42 A, not a jump, replaces one entry a reading: with k entries of 42 A the
     * mean without one largest and one smallest entry is 40 + 2 (k - 1) / 13; the
     * output follows it only when it is more than 0.5 A from the present value */
    SetF(0x1260, 42.0f);
    // With four entries of 42 A the mean is 40 + 6 / 13 = 40.46, within the band, so 40 stays; the
    // fifth gives 40.62 and is taken. The next change has to exceed 0.5 A from there, which takes
    // four more readings. At reading 16 the mean is 42, but the output holds 41.85, only 0.15
    // away.
    const struct {
        int iReading;
        double dTotal;
    } rows[] = {{1, 40.0},           {4, 40.0},           {5, 40.0 + 8.0 / 13},  {8, 40.0 + 8.0 / 13},
                {9, 40.0 + 16.0 / 13}, {12, 40.0 + 16.0 / 13}, {13, 40.0 + 24.0 / 13}, {16, 40.0 + 24.0 / 13}};
    int iReading = 0;
    for (const auto &r : rows) {
        // The reading count carries on from row to row, so the rows must be in rising order.
        while (iReading < r.iReading) {
            SysTotalLoadStep(m_pSystem);
            ++iReading;
        }
        EXPECT_NEAR(r.dTotal, F(m_pSystem, 0x1102), 0.001) << "reading " << r.iReading << " of 42 A";
    }
}

TEST_F(LoadTest, BatteryTypesWithoutABatteryEquipmentGiveInvalidLoads)
{
    for (u32 u32Type : {4u, 5u}) {
        SetU(0x2022, u32Type);
        Readings(1);
        EXPECT_TRUE(Invalid(m_pSystem, 0x1102)) << u32Type;
        EXPECT_TRUE(Invalid(m_pSystem, 0x1111)) << u32Type;
    }
}

TEST_F(SamplingTest, LlvdCircuitCurrentHasAZeroBandByRatedCurrent)
{
    SetU(0x244A, 1);
    u32 au32Words[56] = {};
    // Words 17 and 18 are the upper and lower reference of this measurement: 62000 - 2000 = 60000
    // counts is the divisor.
    au32Words[17] = 62000;
    au32Words[18] = 2000;
    au32Words[19] = 1;
    au32Words[52] = 62000;
    au32Words[51] = 2000;
    // The band is wider for the larger rating: at 300 A it ends between 1.4 and 1.6 A, at 600 A
    // between 1.9 and 2.2 A. Currents inside it are shown as 0.
    const struct {
        float fRated;
        double dAmps;
        float fShown;
    } rows[] = {{300.0f, 1.4, 0.0f}, {300.0f, 1.6, 1.6f}, {600.0f, 1.9, 0.0f}, {600.0f, 2.2, 2.2f}};
    for (const auto &r : rows) {
        SysLoadCurrentResetForTest();
        // Made invalid first, so that a value left by the previous row cannot pass for this one.
        ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x125F));
        SetF(0x2449, r.fRated);
        /* I = rated x 2.658 mV x (m - 2000) / 60000 / 25 mV */
        au32Words[16] = static_cast<u32>(2000.0 + r.dAmps * 60000.0 * 25.0 / (2.658 * r.fRated) + 0.5);
        Block(au32Words);
        SysLlvdCurrentStep(m_pSystem);
        EXPECT_NEAR(r.fShown, F(m_pSystem, 0x125F), 0.01) << r.dAmps << " A at " << r.fRated;
    }
    /* a degenerate reference keeps the value */
    au32Words[17] = 2000;
    // Word 17 now equals word 18, which makes the divisor 0. The step logs this and leaves the 2.2
    // A of the last row in place.
    Block(au32Words);
    SysLlvdCurrentStep(m_pSystem);
    EXPECT_NEAR(2.2, F(m_pSystem, 0x125F), 0.01);
    EXPECT_NE(std::string::npos, RunLog().find("Load Sample Curr's Divisor is zero!"));
}

TEST_F(SamplingTest, AcValuesAreCopiedAndPhaseCurrentsInvalidInThreePhaseMode)
{
    StandInDevice *pRect = RectGroup();
    pRect->SetF(0x1002, 230.0f);
    pRect->SetF(0x1006, 231.0f);
    pRect->SetF(0x1009, 12.0f);
    pRect->SetU(0x100C, 50);
    ASSERT_EQ(0, pRect->Get()->SetSigInvalid(0x1007));
    // AC type 1 is the single-phase case, in which the phase current is copied. Source 0x1006
    // feeds two signals, and an invalid 0x1007 makes both of its copies invalid instead of leaving
    // old values.
    SetU(0x2021, 1);
    SysAcCopyStep(m_pSystem);
    EXPECT_FLOAT_EQ(230.0f, F(m_pSystem, 0x1103));
    EXPECT_FLOAT_EQ(231.0f, F(m_pSystem, 0x1133));
    EXPECT_FLOAT_EQ(231.0f, F(m_pSystem, 0x1262));
    EXPECT_TRUE(Invalid(m_pSystem, 0x1134));
    EXPECT_TRUE(Invalid(m_pSystem, 0x1263));
    EXPECT_FLOAT_EQ(12.0f, F(m_pSystem, 0x1136));
    EXPECT_EQ(50u, U32(m_pSystem, 0x1221));
    // The source still holds a valid 12 A, so the invalid copy comes from the three-phase type
    // alone.
    SetU(0x2021, 2);
    SysAcCopyStep(m_pSystem);
    EXPECT_TRUE(Invalid(m_pSystem, 0x1136));
}

TEST_F(SamplingTest, ASmoothedVoltageWaitsOutAThirtyVoltStep)
{
    StandInDevice *pRect = RectGroup();
    pRect->SetF(0x1006, 230.0f);
    // Seven calls let each set work exactly once per pass. Five passes are 10.5 s, so a pass is
    // 2.1 s and a call 0.3 s.
    auto pass = [this]() {
        for (int i = 0; i < 7; ++i) {   /* each set works on every seventh call */
            SysAcSmoothSetA(m_pSystem);
            SysAcSmoothSetB(m_pSystem);
        }
    };
    for (int i = 0; i < 4; ++i) {
        pass();
    }
    /* the first pass sees a jump from 0: it settles, then five passes fill the ring */
    for (int i = 0; i < 5; ++i) {
        pass();
    }
    ASSERT_FLOAT_EQ(230.0f, F(m_pSystem, 0x1266));
    ASSERT_FLOAT_EQ(230.0f, F(m_pSystem, 0x1269));
    pRect->SetF(0x1006, 260.0f);
    pass();   /* the step: one outlier, the ring restarts */
    // The old 230 V must hold while the ring refills; the fifth pass completes it and the output
    // goes to 260 V in one move, with no values in between.
    for (int i = 1; i <= 4; ++i) {
        pass();
        ASSERT_FLOAT_EQ(230.0f, F(m_pSystem, 0x1266)) << "pass " << i << " after the step";
    }
    pass();
    EXPECT_FLOAT_EQ(260.0f, F(m_pSystem, 0x1266)) << "five passes after the step settled (10.5 s)";
    EXPECT_FLOAT_EQ(260.0f, F(m_pSystem, 0x1269));
}

class PhaseTest : public SamplingTest {
protected:
    void SetUp() override
    {
        SamplingTest::SetUp();
        RectGroup();
        // Type 2 is the three-phase mode; with type 1 the phase-loss signal is 0 whatever the
        // code.
        SetU(0x2021, 2);
        m_pRect->SetF(0x1001, 60.0f);
        m_pRect->SetU(0x1005, 3);
        m_pRect->SetU(0x1015, 1);
        m_pRect->SetU(0x1016, 1);
        m_pRect->SetU(0x1017, 1);
    }
    /* n readings of a phase code; the readings at which 0x1213 changed, with its values. */
    std::string Codes(u32 u32Code, int n)
    {
        std::string changes;
        m_pRect->SetU(0x1059, u32Code);
        for (int i = 1; i <= n; ++i) {
            const u32 u32Before = U32(m_pSystem, 0x1213);
            SysPhaseLossStep(m_pSystem);
            const u32 u32After = U32(m_pSystem, 0x1213);
            if (u32After != u32Before) {
                changes += std::to_string(i) + ":" + std::to_string(u32After) + " ";
            }
        }
        return changes;
    }
};

TEST_F(PhaseTest, BitsAreSetOnTheTwentyFifthMatchAndClearedInTurn)
{
    SetU(0x1213, 0);
    EXPECT_EQ("25:1 ", Codes(5, 25));
    // Code 7 matches none of the three bits. The 80 readings run past the 73rd, so a later change
    // would show up in the string too.
    EXPECT_EQ("73:0 ", Codes(7, 80)) << "rows 3 and 6 reach their miss limit on the 24th and 48th";
    EXPECT_EQ("25:1 ", Codes(5, 25));
    EXPECT_EQ("25:3 ", Codes(3, 25));
    EXPECT_EQ("25:7 ", Codes(6, 25));
    // Codes 5, 3 and 6 have set bits 0, 1 and 2. They are cleared one at a time, 24 readings
    // apart: 7 to 6 on the 25th, to 4 on the 49th, to 0 on the 73rd.
    EXPECT_EQ("25:6 49:4 73:0 ", Codes(7, 80));
}

TEST_F(PhaseTest, AlternatingCodesAndSinglePhaseSitesSetNothing)
{
    // Sixty readings in all, thirty of each code, yet neither gets to 25, because the matches have
    // to follow each other.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ("", Codes(5, 1));
        EXPECT_EQ("", Codes(3, 1));
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x1213));
    /* all running rectifiers in slots 1, 4, 7: one phase */
    StandInDevice r1(62, 0x8002, m_u32Handle, {{0x1052, IVRA_TYPE_U32}, {0x1002, IVRA_TYPE_U32}});
    StandInDevice r2(63, 0x8002, m_u32Handle, {{0x1052, IVRA_TYPE_U32}, {0x1002, IVRA_TYPE_U32}});
    StandInDevice r3(64, 0x8002, m_u32Handle, {{0x1052, IVRA_TYPE_U32}, {0x1002, IVRA_TYPE_U32}});
    ASSERT_TRUE(r1.Add() && r2.Add() && r3.Add());
    // Slots three apart share a phase: 1, 4 and 7 all leave 1 when divided by 3. Moving one to
    // slot 8, which leaves 2, is enough to end the single-phase finding.
    r1.SetU(0x1002, 1);
    r2.SetU(0x1002, 4);
    r3.SetU(0x1002, 7);
    m_pRect->SetU(0x2016, 1);
    EXPECT_EQ(1, SysRectifierPhaseCheck(m_pSystem, 3));
    EXPECT_EQ("", Codes(5, 30));
    r3.SetU(0x1002, 8);
    EXPECT_EQ(0, SysRectifierPhaseCheck(m_pSystem, 3)) << "mixed phases";
    // The full 25 readings are needed, so the thirty made while the site counted as single-phase
    // have added nothing.
    EXPECT_EQ("25:1 ", Codes(5, 25));
    /* AC type 1: 0 whatever the code */
    SetU(0x2021, 1);
    // Bit 0 is still set from the line above, so the first reading changes 1 to 0 and the other 29
    // change nothing.
    EXPECT_EQ("1:0 ", Codes(5, 30));
}

/* A system type whose assignment gives position 6 kind 2 with order 3, position 0
 * kind 2 with order 24, and positions 1 and 2 kind 4 (orders 0 and 1). */
const FlexChannelCfg kFlex = {{0xC2, 0x04, 0x0C, 0x21, 0x29, 0x31, 0x1A, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}};
// The entry holds the address of kFlex, so the assignment has to live as long as the table; both
// are constants at namespace scope.
const SysTypeDiffEntry kEntries[] = {{SYSTYPE_KIND_FLEX, &kFlex}};
const SysTypeDiffRow kTable[] = {SYSTYPE_ROW("Flex", 0, kEntries)};

TEST_F(SamplingTest, LoadFusesSetTheBitOfTheirOrderAndBreakersReadTheirFirstChannel)
{
    CIvraSysTypeDiff *pSysDiff = nullptr;
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pSysDiff, 0));
    // The name must match the row of the table for its entries to apply. The channel assignment is
    // loaded after this, and both come before the first sampling step.
    ASSERT_EQ(0, pSysDiff->Init(kTable, 1, "Flex"));
    FlexLoadChannelCfg();
    u32 au32Words[56] = {};
    // Words 24 to 50 start at the lower reference of 2000, that is 0 V, so only the channels
    // raised below can set a bit.
    for (u32 w = 24; w < 51; ++w) {
        au32Words[w] = 2000;
    }
    au32Words[51] = 2000;
    au32Words[52] = 62000;
    au32Words[24 + 6] = 15543;   /* 12 V on the fuse of order 3 */
    au32Words[24 + 0] = 15543;   /* 12 V on order 24: never a fuse */
    au32Words[24 + 1] = 2000;    /* the first kind-4 channel: 0 V, tripped */
    au32Words[24 + 2] = 15543;   /* the second: 12 V */
    Block(au32Words);
    SysLoadFuseStep(m_pSystem);
    // 1 << 3 = 0x8: the bit comes from the order and not from position 6. The exact comparison
    // also proves that order 24 has set no bit of its own.
    EXPECT_EQ(0x8u, U32(m_pSystem, 0x1162)) << "Load Fuse3 Break.";
    // The second channel of kind 4 carries 12 V, so it would read as not tripped; both results are
    // 1 because the first is at 0 V.
    SysBreakerSenseStep(m_pSystem, 4, 0x1241, 0x1242);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1242));
    EXPECT_EQ(1u, U32(m_pSystem, 0x1241)) << "the first channel of the kind decides";
}

}  // namespace
