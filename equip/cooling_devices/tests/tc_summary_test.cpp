/*
 * The temperature-control group factory and the summary: creation as the
 * system settings enable it, the temperature filter, the sensor-state
 * debounce and the air-conditioner supervision, on a fresh board with the
 * system equipment in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model_fixture.h"
#include "system_equip_factory.h"
#include "tc_group_factory.h"

namespace {

using modeltest::ModelTest;

const u32 kCfg[TC_FACTORY_CFG_WORDS] = {0x22B, 0x800B, 0x8001, 0x2033, 0x2034, 0x2035, 0x2036};

class TcGroupTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_pFactory = new CTcGroupFactory(kCfg);
    }
    void TearDown() override
    {
        /* the factory owns the summary: the fixture unregisters it, the factory frees it */
        m_bDeleteRegistered = false;
        ModelTest::TearDown();
        delete m_pFactory;
    }
    void MakeSystem()
    {
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
    }
    CTcSummaryImp *MakeSummary()
    {
        MakeSystem();
        EXPECT_EQ(0, m_pFactory->CreateEquip());
        return m_pFactory->GetSummary();
    }
    void SetU(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)) << std::hex << u16Sig; }
    void SetF(CIvraEquipmentBase *p, u16 u16Sig, float fValue) { ASSERT_EQ(0, EquipSetFloat(p, u16Sig, fValue)) << std::hex << u16Sig; }

    CSystemEquipFactory m_sysFactory;
    CTcGroupFactory *m_pFactory = nullptr;
    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(TcGroupTest, TypeListNamesTheFourDevices)
{
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pFactory->GetTypeNum(&u16Num));
    ASSERT_EQ(4, u16Num);
    u16 au16Types[4] = {};
    ASSERT_EQ(0, m_pFactory->GetTypeList(au16Types));
    EXPECT_EQ(0x800B, au16Types[0]);
    EXPECT_EQ(0x800C, au16Types[1]);
    EXPECT_EQ(0x8020, au16Types[2]);
    EXPECT_EQ(0x8021, au16Types[3]);
}

TEST_F(TcGroupTest, SummaryOnlyWhileTemperatureControlIsOnAndCreatedOnce)
{
    MakeSystem();
    SetU(m_pSystem, 0x2047, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, m_pFactory->CreateEquip());
        EXPECT_EQ(nullptr, m_pFactory->GetSummary());
        EXPECT_EQ(0, m_pManager->GetTypeEquipNum(TC_SUMMARY_TYPE));
    }
    /* switched on later: created at the next call */
    SetU(m_pSystem, 0x2047, 1);
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    CTcSummaryImp *pSummary = m_pFactory->GetSummary();
    ASSERT_NE(nullptr, pSummary);
    EXPECT_EQ(555, pSummary->GetEquipId());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_SUMMARY_TYPE));
    EXPECT_EQ(0x8001u, U32(pSummary, 0x2301));
    EXPECT_EQ(1u, U32(pSummary, 0x2101));
    EXPECT_EQ(1u, U32(pSummary, 0x2102));
    EXPECT_EQ(2u, U32(pSummary, 0x2013));
    EXPECT_FLOAT_EQ(38.0f, F(pSummary, 0x2224));
    /* never a second one, and never removed when the switch goes off again */
    SetU(m_pSystem, 0x2047, 0);
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(TC_SUMMARY_TYPE));
    EXPECT_EQ(pSummary, m_pFactory->GetSummary());
}

TEST_F(TcGroupTest, SystemRegisteredAfterTheFirstCallIsFoundLater)
{
    /* no system equipment yet: the call fails and is retried */
    EXPECT_EQ(1, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetSummary());
    EXPECT_NE(std::string::npos, RunLog().find("GetEquipInstanceByType failed %>_<%"));
    EXPECT_NE(std::string::npos, RunLog().find("Create TcuSammary Fail"));
    MakeSystem();
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_NE(nullptr, m_pFactory->GetSummary());
}

TEST_F(TcGroupTest, FirstEvaluationAtTheTwentyFirstRunThenEveryTwenty)
{
    CTcSummaryImp *pSummary = MakeSummary();
    ASSERT_NE(nullptr, pSummary);
    SetF(m_pSystem, 0x1180, 30.0f);
    for (int i = 0; i < 20; ++i) {
        (void)pSummary->Run();
    }
    EXPECT_NE(30.0f, F(pSummary, 0x1001));
    (void)pSummary->Run();
    EXPECT_FLOAT_EQ(30.0f, F(pSummary, 0x1001));
    /* the next evaluation 20 runs later */
    SetF(m_pSystem, 0x1180, 40.0f);
    for (int i = 0; i < 19; ++i) {
        (void)pSummary->Run();
    }
    EXPECT_FLOAT_EQ(30.0f, F(pSummary, 0x1001));
    (void)pSummary->Run();
    EXPECT_FLOAT_EQ(40.0f, F(pSummary, 0x1001));
}

TEST_F(TcGroupTest, TemperatureFilter)
{
    struct Step {
        float fInput;
        float fPublished;
    };
    struct Case {
        const char *pszName;
        std::vector<Step> steps;
    };
    const Case kCases[] = {
        {"halves away from zero", {{25.5f, 26.0f}, {-0.5f, -1.0f}, {24.4f, 24.0f}, {-2.5f, -3.0f}}},
        {"a step of exactly 2 at once", {{30.0f, 30.0f}, {32.0f, 32.0f}, {30.0f, 30.0f}}},
        {"a near-zero first value waits", {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}},
        {"a small step after five differing evaluations",
         {{30.0f, 30.0f}, {31.0f, 30.0f}, {31.0f, 30.0f}, {29.0f, 30.0f}, {31.0f, 30.0f}, {31.0f, 31.0f}}},
        {"an equal value restarts the count",
         {{30.0f, 30.0f}, {31.0f, 30.0f}, {31.0f, 30.0f}, {30.0f, 30.0f}, {31.0f, 30.0f}, {31.0f, 30.0f},
          {31.0f, 30.0f}, {31.0f, 30.0f}, {31.0f, 31.0f}}},
        {"1.4 rounds to the published value", {{30.0f, 30.0f}, {30.4f, 30.0f}, {30.4f, 30.0f}, {30.4f, 30.0f},
                                               {30.4f, 30.0f}, {30.4f, 30.0f}, {30.4f, 30.0f}}},
    };
    CTcSummaryImp *pSummary = MakeSummary();
    ASSERT_NE(nullptr, pSummary);
    float fLast = 0.0f;
    for (const Case &c : kCases) {
        /* back to a known published value first: far away, then to 0 again */
        SetF(m_pSystem, 0x1181, 50.0f);
        pSummary->Evaluate();
        SetF(m_pSystem, 0x1181, 0.0f);
        pSummary->Evaluate();
        ASSERT_FLOAT_EQ(0.0f, F(pSummary, 0x1002)) << c.pszName;
        size_t n = 0;
        for (const Step &s : c.steps) {
            SetF(m_pSystem, 0x1181, s.fInput);
            pSummary->Evaluate();
            EXPECT_FLOAT_EQ(s.fPublished, F(pSummary, 0x1002)) << c.pszName << " step " << n;
            ++n;
        }
        fLast = F(pSummary, 0x1002);
    }
    (void)fLast;
}

TEST_F(TcGroupTest, InvalidTemperatureIsInvalidAtOnce)
{
    CTcSummaryImp *pSummary = MakeSummary();
    ASSERT_NE(nullptr, pSummary);
    SetF(m_pSystem, 0x1180, 30.0f);
    pSummary->Evaluate();
    ASSERT_FLOAT_EQ(30.0f, F(pSummary, 0x1001));
    ASSERT_EQ(0, m_pSystem->SetSigInvalid(0x1180));
    pSummary->Evaluate();
    EXPECT_TRUE(Invalid(pSummary, 0x1001));
    /* a valid value comes back */
    SetF(m_pSystem, 0x1180, 30.0f);
    pSummary->Evaluate();
    EXPECT_FLOAT_EQ(30.0f, F(pSummary, 0x1001));
}

TEST_F(TcGroupTest, SensorStateAfterFiveEqualEvaluations)
{
    CTcSummaryImp *pSummary = MakeSummary();
    ASSERT_NE(nullptr, pSummary);
    SetU(m_pSystem, 0x1182, 0);
    SetU(m_pSystem, 0x1183, 0);
    for (int i = 0; i < 5; ++i) {
        pSummary->Evaluate();
    }
    ASSERT_EQ(0u, U32(pSummary, 0x1003));
    ASSERT_EQ(0u, U32(pSummary, 0x1004));
    /* missing: four evaluations are not enough, the fifth is */
    SetU(m_pSystem, 0x1182, 1);
    for (int i = 0; i < 4; ++i) {
        pSummary->Evaluate();
        EXPECT_EQ(0u, U32(pSummary, 0x1003)) << i;
    }
    pSummary->Evaluate();
    EXPECT_EQ(1u, U32(pSummary, 0x1003));
    EXPECT_EQ(0u, U32(pSummary, 0x1004));
    /* a state that flips every evaluation never arrives */
    for (int i = 0; i < 20; ++i) {
        SetU(m_pSystem, 0x1183, (i % 2 == 0) ? 2u : 1u);
        pSummary->Evaluate();
        EXPECT_EQ(0u, U32(pSummary, 0x1004)) << i;
    }
    /* fault on the outdoor sensor after five in a row */
    SetU(m_pSystem, 0x1183, 2);
    for (int i = 0; i < 5; ++i) {
        pSummary->Evaluate();
    }
    EXPECT_EQ(2u, U32(pSummary, 0x1004));
}

TEST_F(TcGroupTest, AirConditionerMissingAfterOneHundredFiftyEvaluations)
{
    CTcSummaryImp *pSummary = MakeSummary();
    ASSERT_NE(nullptr, pSummary);
    const u32 u32Before = U32(pSummary, 0x1005);
    /* not configured: the state is left alone */
    SetU(m_pSystem, 0x2251, 0);
    for (int i = 0; i < 200; ++i) {
        pSummary->Evaluate();
    }
    EXPECT_EQ(u32Before, U32(pSummary, 0x1005));
    SetU(m_pSystem, 0x2251, 1);
    for (int i = 0; i < 149; ++i) {
        pSummary->Evaluate();
    }
    EXPECT_EQ(u32Before, U32(pSummary, 0x1005));
    pSummary->Evaluate();
    EXPECT_EQ(1u, U32(pSummary, 0x1005));
}

}  // namespace
