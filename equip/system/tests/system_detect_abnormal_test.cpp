/*
 * The abnormal system voltage and current checks of the system equipment:
 * raise and clear times, the time multiple of the current checks, the
 * elapsed time from the millisecond count, the battery-type and SSU rules
 * and the summary signals. The rectifier group, a rectifier, the battery
 * group and an SSU are small test models with the signals the checks read.
 */
#include <gtest/gtest.h>

#include <string>

#include "ivra_product_public.h"
#include "model_fixture.h"
#include "system_equip.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;

u32 g_u32FakeMs = 0;
u32 FakeMs() { return g_u32FakeMs; }

#define SAMPLE_U32(id) {id, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, nullptr}
#define SAMPLE_F(id) {id, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, nullptr}

const EquipSigDesc kRectGroupSigs[] = {
    SAMPLE_U32(0x1005), SAMPLE_U32(0x1013), SAMPLE_U32(0x1021), SAMPLE_U32(0x1025), SAMPLE_U32(0x1026),
    SAMPLE_U32(0x1027), SAMPLE_U32(0x1028), SAMPLE_F(0x1058),   SAMPLE_F(0x2001),
};
const EquipSigDesc kRectSigs[] = {SAMPLE_U32(0x1014)};
const EquipSigDesc kBattGroupSigs[] = {
    SAMPLE_F(0x1039),   SAMPLE_U32(0x1071), SAMPLE_F(0x10B8), SAMPLE_F(0x10B9), SAMPLE_F(0x10C0), SAMPLE_F(0x2002),
    SAMPLE_U32(0x202D), SAMPLE_U32(0x203B), SAMPLE_U32(0x208B), SAMPLE_U32(0x2100), SAMPLE_F(0x21B0),
};

class SystemDetectAbnormalTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_u32FakeMs = 100000;
        SetMillSecNowSource(&FakeMs);
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        m_pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pSystem->Init(&stInfo));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSystem));
        m_pRectGroup = Add(3, 0x8003, kRectGroupSigs, sizeof(kRectGroupSigs) / sizeof(kRectGroupSigs[0]));
        m_pBatt = Add(5, 0x8004, kBattGroupSigs, sizeof(kBattGroupSigs) / sizeof(kBattGroupSigs[0]));
        /* float charging, nothing limiting, the rectifiers set to 53.5 V, the bus at 51.9 V */
        SetU(m_pSystem, 0x2022, 1);
        SetU(m_pSystem, 0x2129, 1);
        SetU(m_pSystem, 0x241A, 0);
        SetF(m_pSystem, 0x1101, 51.9f);
        for (u16 u16Sig : {0x1128, 0x1129, 0x1130, 0x1120}) {
            SetU(m_pSystem, u16Sig, 0);
        }
        SetF(m_pSystem, 0x125F, 0.0f);
        SetF(m_pSystem, 0x1111, 0.0f);
        SetU(m_pRectGroup, 0x1013, 1);
        SetF(m_pRectGroup, 0x2001, 53.5f);
        for (u16 u16Sig : {0x1021, 0x1025, 0x1026, 0x1027, 0x1028, 0x1005}) {
            SetU(m_pRectGroup, u16Sig, 0);
        }
        SetF(m_pRectGroup, 0x1058, 0.0f);
        for (u16 u16Sig : {0x202D, 0x208B, 0x203B, 0x1071}) {
            SetU(m_pBatt, u16Sig, 0);
        }
        SetF(m_pBatt, 0x1039, 0.0f);
        SetF(m_pBatt, 0x10C0, 100.0f);
        SetF(m_pBatt, 0x2002, 200.0f);
        SetF(m_pBatt, 0x21B0, 0.15f);
        SetU(m_pBatt, 0x2100, 1);
        SetF(m_pBatt, 0x10B8, 0.0f);
        SetF(m_pBatt, 0x10B9, 90.0f);   /* beyond the shunt count: never read */
    }
    void TearDown() override
    {
        SetMillSecNowSource(nullptr);
        ModelTest::TearDown();
    }
    eqmtest::CTestEquip *Add(u16 u16Id, u16 u16Type, const EquipSigDesc *pstSigs, u16 u16Count)
    {
        auto *pEquip = new eqmtest::CTestEquip(u16Id, m_u32Handle, pstSigs, u16Count, u16Type);
        EXPECT_EQ(0, pEquip->m_u16InitResult);
        EXPECT_EQ(0, m_pManager->AddEquip(pEquip));
        return pEquip;
    }
    static void SetU(CIvraEquipmentBase *pEquip, u16 u16Sig, u32 u32Value)
    {
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &u32Value)) << std::hex << u16Sig;
    }
    static void SetF(CIvraEquipmentBase *pEquip, u16 u16Sig, float fValue)
    {
        ASSERT_EQ(0, pEquip->SetSigValue(u16Sig, &fValue)) << std::hex << u16Sig;
    }
    /* One detection pass: 2 s of board time and 20 runs of the step. */
    void Passes(u32 u32Count, u32 u32StepMs = 2000)
    {
        for (u32 n = 0; n < u32Count; ++n) {
            g_u32FakeMs += u32StepMs;
            for (int i = 0; i < 20; ++i) {
                m_pSystem->DetectAbnormal();
            }
        }
    }
    u32 Info() const { return U32(m_pSystem, 0x241A); }
    void CurrentCheckAOn()
    {
        SetU(m_pRectGroup, 0x1005, 10);      /* limit 20 A */
        SetF(m_pSystem, 0x1111, -25.0f);
    }

    CSystemEquipment *m_pSystem = nullptr;
    eqmtest::CTestEquip *m_pRectGroup = nullptr;
    eqmtest::CTestEquip *m_pBatt = nullptr;
};

TEST_F(SystemDetectAbnormalTest, LowBusForThreeMinutesSetsTheVoltageBitAndTheDetailedLog)
{
    Passes(1);                 /* the first pass has no elapsed time */
    EXPECT_EQ(0x10u, U32(m_pSystem, 0x129F));
    EXPECT_EQ(1u, U32(m_pSystem, 0x2453));
    Passes(89);                /* 178 s */
    EXPECT_EQ(0u, Info());
    Passes(1);                 /* 180 s */
    EXPECT_EQ(1u, Info());
    EXPECT_EQ(0x11u, U32(m_pSystem, 0x129F));
    const std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("53.500000 51.900002 172.000000")) << log.substr(0, 2000);
    EXPECT_NE(std::string::npos, log.find("53.500000 51.900002 178.000000"));
    EXPECT_EQ(std::string::npos, log.find("53.500000 51.900002 170.000000"));
    EXPECT_EQ(std::string::npos, log.find("53.500000 51.900002 180.000000"));
    EXPECT_NE(std::string::npos, log.find("Ab St 0x11"));
    /* 0x1330 follows on every 20th call */
    for (int i = 0; i < 19; ++i) {
        m_pSystem->RefreshAbnormalFlag();
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x1330));
    m_pSystem->RefreshAbnormalFlag();
    EXPECT_EQ(1u, U32(m_pSystem, 0x1330));
}

TEST_F(SystemDetectAbnormalTest, VoltageBitClearsAfterThreeMinutesOfNormalOperationOnly)
{
    SetU(m_pSystem, 0x241A, 1);
    SetF(m_pSystem, 0x1101, 52.1f);    /* 1.4 V below the set voltage */
    /* no rectifier works: the clear timer does not run */
    Passes(200);
    EXPECT_EQ(1u, Info());
    EXPECT_EQ(0x01u, U32(m_pSystem, 0x129F));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2453));
    /* one rectifier without limiting or alarms */
    eqmtest::CTestEquip *pRect = Add(4, 0x8002, kRectSigs, 1);
    SetU(pRect, 0x1014, 0);
    Passes(89);
    EXPECT_EQ(1u, Info());
    Passes(1);
    EXPECT_EQ(0u, Info());
}

TEST_F(SystemDetectAbnormalTest, VoltageCheckIsQuietWhenSomethingExplainsTheLowBus)
{
    struct Case {
        const char *pszWhat;
        CIvraEquipmentBase *pEquip;
        u16 u16Sig;
        u32 u32Value;
    };
    const Case kCases[] = {
        {"battery test state", m_pBatt, 0x202D, 5},
        {"battery status", m_pBatt, 0x208B, 1},
        {"battery 0x203B", m_pBatt, 0x203B, 1},
        {"rectifier group 0x1021", m_pRectGroup, 0x1021, 1},
        {"rectifier group 0x1025", m_pRectGroup, 0x1025, 1},
        {"rectifier group 0x1028", m_pRectGroup, 0x1028, 1},
        {"AC null", m_pSystem, 0x1130, 1},
        {"system 0x1128", m_pSystem, 0x1128, 1},
        {"MSP control", m_pRectGroup, 0x1013, 2},
        {"battery state invalid", m_pBatt, 0x202D, 0xFFFFFFFFu},
    };
    for (const Case &c : kCases) {
        SetU(c.pEquip, c.u16Sig, c.u32Value);
        Passes(100);
        EXPECT_EQ(0u, Info()) << c.pszWhat;
        EXPECT_EQ(0u, U32(m_pSystem, 0x129F) & 0x10u) << c.pszWhat;
        SetU(c.pEquip, c.u16Sig, (c.u16Sig == 0x1013) ? 1u : 0u);
    }
    /* a limiting rectifier */
    eqmtest::CTestEquip *pRect = Add(4, 0x8002, kRectSigs, 1);
    SetU(pRect, 0x1014, 1);
    Passes(100);
    EXPECT_EQ(0u, Info());
    /* an invalid bus voltage: the check does not apply and clears its bit */
    SetU(pRect, 0x1014, 0);
    SetU(m_pSystem, 0x241A, 1);
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1101));
    Passes(1);
    EXPECT_EQ(0u, Info());
}

TEST_F(SystemDetectAbnormalTest, TimeMultipleSpeedsOnlyTheCurrentChecks)
{
    SetU(m_pSystem, 0x2129, 60);
    Passes(1);
    CurrentCheckAOn();
    Passes(1);                 /* 2 s x 60 = 120 s */
    EXPECT_EQ(0u, Info() & 0x4u);
    Passes(1);                 /* 240 s */
    EXPECT_EQ(0x4u, Info());   /* the voltage check still needs 180 s of its own */
    EXPECT_EQ(0x54u, U32(m_pSystem, 0x129F));
    /* the condition gone: cleared after 180 s of multiplied time */
    SetF(m_pSystem, 0x1111, -5.0f);
    Passes(1);
    EXPECT_EQ(0x4u, Info());
    Passes(1);
    EXPECT_EQ(0u, Info());
}

TEST_F(SystemDetectAbnormalTest, CurrentCheckARequiresValidInputs)
{
    SetU(m_pSystem, 0x2129, 60);
    CurrentCheckAOn();
    SetU(m_pRectGroup, 0x1026, 1);     /* the group's 0x1026 explains the current */
    Passes(10);
    EXPECT_EQ(0u, Info() & 0x4u);
    SetU(m_pRectGroup, 0x1026, 0);
    Passes(3);
    ASSERT_EQ(0x4u, Info() & 0x4u);
    ASSERT_EQ(0, m_pBatt->SetSigInvalid(0x1039));
    Passes(1);
    EXPECT_EQ(0u, Info() & 0x4u);
}

TEST_F(SystemDetectAbnormalTest, CurrentCheckBRaisesAfterTenMinutesAndClearsAfterTwoSeconds)
{
    /* 100 Ah x 0.15 = 15 A; 26 A exceeds it by more than 10 A while charging */
    SetF(m_pSystem, 0x1101, 53.5f);
    SetU(m_pSystem, 0x1120, 1);
    SetF(m_pBatt, 0x10B8, 26.0f);
    Passes(1);
    Passes(299);               /* 598 s */
    EXPECT_EQ(0u, Info() & 0x8u);
    Passes(1);                 /* 600 s */
    EXPECT_EQ(0x8u, Info() & 0x8u);
    SetF(m_pBatt, 0x10B8, 14.0f);
    Passes(1);
    EXPECT_EQ(0u, Info() & 0x8u);
    /* not charging: no raise */
    SetU(m_pSystem, 0x1120, 0);
    SetF(m_pBatt, 0x10B8, 26.0f);
    Passes(400);
    EXPECT_EQ(0u, Info() & 0x8u);
    /* mode 1 takes the rated capacity 0x2002: 200 Ah x 0.15 + 10 = 40 A */
    SetU(m_pSystem, 0x1120, 1);
    SetU(m_pBatt, 0x1071, 1);
    Passes(400);
    EXPECT_EQ(0u, Info() & 0x8u);
    /* mode 2 has no capacity: the check does not apply and clears its bit */
    SetU(m_pSystem, 0x241A, 0x8);
    SetU(m_pBatt, 0x1071, 2);
    Passes(1);
    EXPECT_EQ(0u, Info());
}

TEST_F(SystemDetectAbnormalTest, BatteryTypeOutsideTheChecksClearsTheWholeWord)
{
    SetU(m_pSystem, 0x241A, 0xF);
    SetU(m_pSystem, 0x2022, 2);
    Passes(1);
    EXPECT_EQ(0u, Info());
}

TEST_F(SystemDetectAbnormalTest, SsuSuspendsAllChecks)
{
    Passes(1);
    SetU(m_pSystem, 0x241A, 0xF);
    Add(7, 0x8012, kRectSigs, 1);
    Passes(1);
    EXPECT_EQ(0x2u, Info());   /* bit 1 belongs to no check of this build */
    EXPECT_EQ(0x2u, U32(m_pSystem, 0x129F));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2453));
}

TEST_F(SystemDetectAbnormalTest, BackwardMillisecondStepRestartsTheIntervalWithoutTime)
{
    Passes(50);                /* 98 s */
    g_u32FakeMs -= 60000;
    Passes(1, 0);              /* the count went back: no time */
    Passes(40);                /* 178 s */
    EXPECT_EQ(0u, Info());
    Passes(1);
    EXPECT_EQ(1u, Info());
}

}  // namespace
