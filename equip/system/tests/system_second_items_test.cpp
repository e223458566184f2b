/*
 * The once-per-second site items of the system equipment, driven second by
 * second through the second-count seam: manual-mode time-out, run hours,
 * energy totals, the change log, relay mirrors, power-supply status, the
 * battery-test flag, presence flags, the rectifier-state copy, the fuel-cell
 * current and the LLVD mode rule. Other equipment are small test models.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ivra_product_public.h"
#include "ivra_public.h"
#include "model_fixture.h"
#include "system_equip.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;

// Stands in for the platform's second count. Only SetUp and Seconds change it, so time stands
// still between calls and a test decides exactly which second an item sees.
u32 g_u32FakeSecond = 0;
u32 FakeSecond() { return g_u32FakeSecond; }

#define SAMPLE_U32(id) {id, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr}
#define SAMPLE_F(id) {id, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, nullptr}

const EquipSigDesc kSecondRectSigs[] = {SAMPLE_F(0x1046), SAMPLE_U32(0x1021)};
const EquipSigDesc kSecondBattSigs[] = {SAMPLE_U32(0x10D1), SAMPLE_U32(0x1053), SAMPLE_F(0x10F7)};
const EquipSigDesc kGeneratorSigs[] = {SAMPLE_U32(0x1102)};

// Each test gets one system equipment in a fresh model and adds the other equipment it needs.
// Values go in through SetU and SetF, time passes through Seconds, and results are read back as
// signals or as text in RunLog.
class SystemSecondItemsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_u32FakeSecond = 1000;
        // Installed before the equipment is created, so no step of it can see the real clock.
        SetSecondNowSource(&FakeSecond);
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        m_pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pSystem->Init(&stInfo));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSystem));
    }
    void TearDown() override
    {
        // The time source and the equipment-test flag are globals that outlive the fixture.
        // Resetting them here also covers a test that stopped early at a failed ASSERT.
        SetSecondNowSource(nullptr);
        g_u32EtModeActive = 0;
        ModelTest::TearDown();
    }
    eqmtest::CTestEquip *Add(u16 u16Id, u16 u16Type, const EquipSigDesc *pstSigs, u16 u16Count)
    {
        auto *pEquip = new eqmtest::CTestEquip(u16Id, m_u32Handle, pstSigs, u16Count, u16Type);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the equipment.
        EXPECT_EQ(0, pEquip->m_u16InitResult);
        EXPECT_EQ(0, m_pManager->AddEquip(pEquip));
        return pEquip;
    }
    static void SetU(CIvraEquipmentBase *pEquip, u16 u16Sig, u32 u32Value)
    {
        // A failure here leaves only this helper: the test is marked failed but goes on with its
        // next line.
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &u32Value)) << std::hex << u16Sig;
    }
    static void SetF(CIvraEquipmentBase *pEquip, u16 u16Sig, float fValue)
    {
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &fValue)) << std::hex << u16Sig;
    }
    /* n new platform seconds, each seen by several runs of the step */
    void Seconds(u32 u32Count)
    {
        for (u32 n = 0; n < u32Count; ++n) {
            ++g_u32FakeSecond;
            // Three runs per second prove that the items follow the second count and not the
            // calls. Seconds(3599) makes 10797 calls, and a counter of calls would report hours
            // far too early.
            for (int i = 0; i < 3; ++i) {
                m_pSystem->RunSecondItems();
            }
        }
    }

    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(SystemSecondItemsTest, RunHoursCountWholeHoursOfThisStart)
{
    Seconds(3599);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1158));
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1158));
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS: Run 1 H"));
    /* the same second seen again adds nothing */
    for (int i = 0; i < 5000; ++i) {
        // 5000 runs are more than the 3600 of an hour, so counting calls would show up as a second
        // hour.
        m_pSystem->RunSecondItems();
    }
    EXPECT_EQ(1u, U32(m_pSystem, 0x1158));
}

TEST_F(SystemSecondItemsTest, EnergyReachesTheTotalsOnSecond302AndThenEvery301)
{
    /* 53.5 V x 100 A = 5.35 kW: 0.0014861 kWh a second; the rectifiers take 3.6 kW: 0.001 kWh */
    auto *pRect = Add(3, 0x8003, kSecondRectSigs, 2);
    // 3600 W for one second is 1 Wh, so this total grows by 0.001 kWh a second, which makes 0.302
    // after 302 seconds.
    SetF(pRect, 0x1046, 3600.0f);
    SetF(m_pSystem, 0x1101, 53.5f);
    SetF(m_pSystem, 0x1102, 100.0f);
    // The energy is gathered apart from the signals: they still read exactly 0 after 301 seconds,
    // then second 302 brings all 302 seconds at once, 302 x 5.35 / 3600 = 0.4488 kWh.
    Seconds(301);
    EXPECT_EQ(0.0f, F(m_pSystem, 0x2208));
    EXPECT_EQ(0.0f, F(m_pSystem, 0x2209));
    Seconds(1);
    // The tolerance absorbs float rounding but is far below one second's share of 0.0015 kWh, so a
    // lost or doubled second fails the test.
    EXPECT_NEAR(302 * 5.35 / 3600.0, F(m_pSystem, 0x2208), 1e-4);
    EXPECT_NEAR(0.302, F(m_pSystem, 0x2209), 1e-4);
    Seconds(300);
    EXPECT_NEAR(302 * 5.35 / 3600.0, F(m_pSystem, 0x2208), 1e-4);
    // Second 603 is the 301st after the first transfer. The new total is 603 x 5.35 / 3600 =
    // 0.8961 kWh, so the seconds in between were kept.
    Seconds(1);
    EXPECT_NEAR(603 * 5.35 / 3600.0, F(m_pSystem, 0x2208), 1e-4);
    EXPECT_NEAR(0.603, F(m_pSystem, 0x2209), 1e-4);
}

TEST_F(SystemSecondItemsTest, InvalidVoltageCurrentOrPowerCountAsZero)
{
    struct Case {
        const char *pszWhat;
        bool bVoltInvalid;
        bool bCurrInvalid;
        double dExpected;   /* kWh after 302 s */
    };
    const Case kCases[] = {
        {"bus not measured yet", true, false, 0.0},
        {"current invalid", false, true, 0.0},
        {"both invalid", true, true, 0.0},
    };
    auto *pRect = Add(3, 0x8003, kSecondRectSigs, 2);
    // The rectifier power stays invalid through all cases, which is why 0x2209 is expected to
    // remain 0 each time.
    ASSERT_EQ(0, pRect->SetSigInvalid(0x1046));
    for (const Case &c : kCases) {
        // The cases share one equipment, so the total is cleared and both readings are written
        // anew before a case invalidates its own.
        SetF(m_pSystem, 0x2208, 0.0f);
        SetF(m_pSystem, 0x1101, 53.5f);
        SetF(m_pSystem, 0x1102, 100.0f);
        if (c.bVoltInvalid) {
            ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1101));
        }
        if (c.bCurrInvalid) {
            ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1102));
        }
        // Transfers fall on seconds 302, 603 and 904 of the test, so each window of 302 seconds
        // contains one and the zero is a transferred result.
        Seconds(302);
        const float fTotal = F(m_pSystem, 0x2208);
        // Checked on its own because a NaN added once would stay in the total through all later
        // additions.
        EXPECT_FALSE(std::isnan(fTotal)) << c.pszWhat;
        EXPECT_NEAR(c.dExpected, fTotal, 1e-6) << c.pszWhat;
        EXPECT_EQ(0.0f, F(m_pSystem, 0x2209)) << c.pszWhat;
    }
}

TEST_F(SystemSecondItemsTest, ManualModeTimesOutEndsOnRequestAndIsForcedInEquipmentTest)
{
    SetU(m_pSystem, 0x2138, 1);
    SetU(m_pSystem, 0x2101, 1);
    // With 0x2138 at 1 the time-out falls on second 3600, so one second earlier neither the mode
    // nor the log may have changed.
    Seconds(3599);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2101));
    EXPECT_EQ(std::string::npos, RunLog().find("EQ_SYS: Mode Change Manual "));
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x2101));
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS: Mode Change Manual "));
    /* automatic resets the count: manual again lasts the full hour */
    Seconds(100);
    SetU(m_pSystem, 0x2101, 1);
    Seconds(3599);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2101));
    /* 0x1120 ends it at the next second */
    SetU(m_pSystem, 0x1120, 1);
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x2101));
    /* equipment test: manual every second */
    g_u32EtModeActive = 1;
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2101));
    // Written back to 0 while the flag is still on: the next second must force manual again, which
    // a step acting only on the flag's change would not do.
    SetU(m_pSystem, 0x2101, 0);
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2101));
}

TEST_F(SystemSecondItemsTest, ChangeLogIsSilentForNineSecondsAndKeepsTheLoggedValue)
{
    SetF(m_pSystem, 0x1101, 53.5f);
    Seconds(9);
    EXPECT_EQ(std::string::npos, RunLog().find("Sig 0x1101"));
    Seconds(1);
    SetF(m_pSystem, 0x1101, 55.0f);    /* 1.5 V: below the threshold */
    Seconds(1);
    EXPECT_EQ(std::string::npos, RunLog().find("Sig 0x1101"));
    SetF(m_pSystem, 0x1101, 57.0f);
    Seconds(1);
    // The entry names 53.5 as the last value, not 55.0. The reference moves only with a logged
    // change, so a slow drift adds up: 1.5 V stayed silent, 3.5 V is reported.
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS:  Sig 0x1101,Val:Last 53.500000,Now 57.000000"));
    /* the 5 V rail has the smaller threshold */
    SetF(m_pSystem, 0x1177, 1.5f);
    Seconds(1);
    // The same step of 1.5 V that was silent on 0x1101 is logged here.
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS:  Sig 0x1177,Val:Last 0.000000,Now 1.500000"));
}

TEST_F(SystemSecondItemsTest, RelayCommandsAreMirrored)
{
    for (u16 i = 0; i < 12; ++i) {
        // The alternating 0 and 1 make a mirror shifted by one relay fail. The ids are consecutive
        // hex numbers, so i = 11 pairs 0x239C with 0x123C.
        SetU(m_pSystem, static_cast<u16>(0x2391 + i), i % 2);
    }
    Seconds(1);
    for (u16 i = 0; i < 12; ++i) {
        EXPECT_EQ(static_cast<u32>(i % 2), U32(m_pSystem, static_cast<u16>(0x1231 + i))) << i;
    }
}

TEST_F(SystemSecondItemsTest, PowerSupplyStatusWithTheGeneratorStableAtItsSeventhReading)
{
    auto *pGen = Add(9, 0x800E, kGeneratorSigs, 1);
    SetU(pGen, 0x1102, 1);
    // The input voltage is good from the start, so the status of 0 in the first checks comes from
    // the generator alone.
    SetF(m_pSystem, 0x1103, 230.0f);
    Seconds(10);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1190));
    SetU(pGen, 0x1102, 2);
    // Six seconds of reading 2 are not enough, the seventh changes the status. The ten seconds at
    // reading 1 do not count towards it.
    Seconds(6);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1190));
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1190));
    SetF(m_pSystem, 0x1103, 40.0f);
    Seconds(1);
    EXPECT_EQ(2u, U32(m_pSystem, 0x1190));
    // Exactly 50.0 still gives status 2.
    SetF(m_pSystem, 0x1103, 50.0f);
    Seconds(1);
    EXPECT_EQ(2u, U32(m_pSystem, 0x1190));
}

TEST_F(SystemSecondItemsTest, BatteryTestFlagHoldsForTwoMinutesAfterATest)
{
    auto *pBatt = Add(5, 0x8004, kSecondBattSigs, 3);
    struct Step {
        u32 u32Reason;
        u32 u32Status;
        u32 u32Seconds;
        u32 u32Flag;
    };
    // The steps build on each other, as the hold left by one step runs on into the next. The 125
    // seconds let the first hold expire, so the manual test starts from a clear state.
    const Step kSteps[] = {
        {0, 0, 5, 0},     /* idle */
        {5, 1, 30, 0},    /* an AC-fail test */
        {0, 0, 125, 0},   /* its end holds 120 s too; clear after */
        {3, 1, 30, 1},    /* a manual test */
        {0, 0, 120, 1},   /* ended: held 120 s */
        {0, 0, 1, 0},
    };
    for (const Step &s : kSteps) {
        SetU(pBatt, 0x10D1, s.u32Reason);
        SetU(pBatt, 0x1053, s.u32Status);
        Seconds(s.u32Seconds);
        EXPECT_EQ(s.u32Flag, U32(m_pSystem, 0x224F)) << s.u32Reason << " " << s.u32Status << " " << s.u32Seconds;
    }
    /* disabled: 0 */
    SetU(pBatt, 0x10D1, 3);
    SetU(pBatt, 0x1053, 1);
    // Reason 3 with status 1 set the flag in the table above, so the 0 expected now comes from
    // this setting.
    SetU(m_pSystem, 0x2415, 0);
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x224F));
}

TEST_F(SystemSecondItemsTest, RectifierStateReachesTheCopyAfter570SecondsOfOneAndTenOfOther)
{
    auto *pRect = Add(3, 0x8003, kSecondRectSigs, 2);
    SetU(pRect, 0x1021, 0);
    // The copy starts at the opposite value, otherwise the change to 0 on the tenth second could
    // not be seen.
    SetU(m_pSystem, 0x1210, 1);
    Seconds(9);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1210));
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1210));
    SetU(pRect, 0x1021, 1);
    // The delays differ by direction: a 1 must last 570 seconds before it is copied, a 0 only ten.
    Seconds(569);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1210));
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1210));
    SetU(pRect, 0x1021, 0);
    Seconds(9);
    EXPECT_EQ(1u, U32(m_pSystem, 0x1210));
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x1210));
}

TEST_F(SystemSecondItemsTest, PresenceFlagsFuelCellCurrentAndTheLlvdModeRule)
{
    Seconds(1);
    EXPECT_EQ(0u, U32(m_pSystem, 0x2250));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2889));
    EXPECT_EQ(0.0f, F(m_pSystem, 0x126C));
    // Only the type of these two matters here, so they borrow the generator's signal table.
    Add(10, 0x800F, kGeneratorSigs, 1);
    Add(11, 0x8011, kGeneratorSigs, 1);
    auto *pBatt = Add(5, 0x8004, kSecondBattSigs, 3);
    SetF(pBatt, 0x10F7, 4.5f);
    Seconds(1);
    EXPECT_EQ(1u, U32(m_pSystem, 0x2250));
    EXPECT_EQ(1u, U32(m_pSystem, 0x2889));
    EXPECT_EQ(4.5f, F(m_pSystem, 0x126C));
    ASSERT_EQ(0, pBatt->SetSigInvalid(0x10F7));
    Seconds(1);
    // An invalid current gives 0 and does not keep the last 4.5.
    EXPECT_EQ(0.0f, F(m_pSystem, 0x126C));
    /* capacity mode of LLVD: kept for type 1, reset for types 2 and 6 */
    struct Case {
        u32 u32Type;
        u32 u32Expected;
    };
    const Case kCases[] = {{1, 2}, {2, 0}, {6, 0}, {3, 2}};
    for (const Case &c : kCases) {
        SetU(m_pSystem, 0x2022, c.u32Type);
        // Both modes are set to 2 again for each type, because a case that resets them leaves 0
        // behind.
        SetU(m_pSystem, 0x2103, 2);
        SetU(m_pSystem, 0x2153, 2);
        Seconds(1);
        EXPECT_EQ(c.u32Expected, U32(m_pSystem, 0x2103)) << c.u32Type;
        EXPECT_EQ(c.u32Expected, U32(m_pSystem, 0x2153)) << c.u32Type;
    }
}

}  // namespace
