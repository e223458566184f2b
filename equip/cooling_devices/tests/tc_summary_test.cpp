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
#include "tc_test_cfg.h"

namespace {

using modeltest::ModelTest;

using tctest::kCfg;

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

/* The summary's alarms as the equipment manager evaluates its alarm block and the alarm manager's filter
 * holds each for its delay (in tenths of a second; the filter ticks every 100 ms). */
class TcSummaryAlarmTest : public TcGroupTest {
protected:
    static constexpr u16 kAlarms[] = {0x26de, 0x26df, 0x26e0, 0x26e1, 0x26e2, 0x26ee};
    void Refresh() { ASSERT_EQ(0, m_pSummary->GetData()->GetAlarmBlock().RefreshAlarms()); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            (void)m_pAlarm->OnFilterTick();
        }
    }
    std::vector<u16> ActiveAlarms()
    {
        std::vector<u16> active;
        for (u16 u16Alarm : kAlarms) {
            if (Active(TC_SUMMARY_ID, u16Alarm)) {
                active.push_back(u16Alarm);
            }
        }
        return active;
    }
    /* Sensors normal and in use, 30 degrees, an air conditioner present. */
    void Neutral()
    {
        SetU(m_pSummary, 0x1003, 0);
        SetU(m_pSummary, 0x1004, 0);
        SetF(m_pSummary, 0x1001, 30.0f);
        SetU(m_pSummary, 0x1005, 0);
        SetU(m_pSummary, 0x2103, 1);
        SetU(m_pSummary, 0x2104, 1);
        SetU(m_pSystem, 0x205d, 1);
        SetU(m_pSystem, 0x205f, 1);
    }
    CTcSummaryImp *m_pSummary = nullptr;
};
constexpr u16 TcSummaryAlarmTest::kAlarms[];

TEST_F(TcSummaryAlarmTest, EachAlarmRaisedByItsExpression)
{
    struct Case {
        const char *pszName;
        std::vector<std::pair<u16, u32>> summary;   /* u32 settings and states of the summary */
        float fIndoor;
        u32 u32IndoorSensorOn;   /* system 0x205d */
        u32 u32OutdoorSensorOn;  /* system 0x205f */
        std::vector<u16> active;
    };
    const Case kCases[] = {
        {"indoor sensor missing", {{0x1003, 1}}, 30.0f, 1, 1, {0x26de}},
        {"indoor sensor missing, not fitted in the system", {{0x1003, 1}}, 30.0f, 0, 1, {}},
        {"indoor sensor missing, not in use", {{0x1003, 1}, {0x2103, 0}}, 30.0f, 1, 1, {}},
        {"outdoor sensor missing", {{0x1004, 1}}, 30.0f, 1, 1, {0x26df}},
        {"outdoor sensor missing, not fitted", {{0x1004, 1}}, 30.0f, 1, 0, {}},
        {"indoor sensor fault", {{0x1003, 2}}, 30.0f, 1, 1, {0x26e0}},
        {"outdoor sensor fault", {{0x1004, 2}}, 30.0f, 1, 1, {0x26e1}},
        {"outdoor sensor fault, not in use", {{0x1004, 2}, {0x2104, 0}}, 30.0f, 1, 1, {}},
        {"indoor at the high threshold", {}, 68.0f, 1, 1, {0x26e2}},
        {"indoor just below it", {}, 67.0f, 1, 1, {}},
        {"indoor high but its sensor missing", {{0x1003, 1}}, 75.0f, 1, 1, {0x26de}},
        {"indoor high, sensor not fitted", {}, 75.0f, 0, 1, {}},
        {"indoor high, sensor not in use", {{0x2103, 0}}, 75.0f, 1, 1, {}},
        {"air conditioner missing", {{0x1005, 1}}, 30.0f, 1, 1, {0x26ee}},
    };
    m_pSummary = MakeSummary();
    ASSERT_NE(nullptr, m_pSummary);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Neutral();
        for (const auto &entry : c.summary) {
            SetU(m_pSummary, entry.first, entry.second);
        }
        SetF(m_pSummary, 0x1001, c.fIndoor);
        SetU(m_pSystem, 0x205d, c.u32IndoorSensorOn);
        SetU(m_pSystem, 0x205f, c.u32OutdoorSensorOn);
        Refresh();
        Ticks(100);
        EXPECT_EQ(c.active, ActiveAlarms());
        /* back to normal: every alarm ends within its clear delay */
        Neutral();
        Refresh();
        Ticks(50);
        EXPECT_EQ(std::vector<u16>{}, ActiveAlarms());
    }
}

TEST_F(TcSummaryAlarmTest, DelaysAndTheHighTemperatureHysteresis)
{
    m_pSummary = MakeSummary();
    ASSERT_NE(nullptr, m_pSummary);
    Neutral();
    /* a missing sensor: raised after 20 tenths, ended 20 tenths after it is back */
    SetU(m_pSummary, 0x1003, 1);
    Refresh();
    Ticks(19);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26de));
    Ticks(1);
    EXPECT_TRUE(Active(TC_SUMMARY_ID, 0x26de));
    SetU(m_pSummary, 0x1003, 0);
    Refresh();
    Ticks(19);
    EXPECT_TRUE(Active(TC_SUMMARY_ID, 0x26de));
    Ticks(1);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26de));
    /* high temperature: raised after 100 tenths at 68 and above */
    SetF(m_pSummary, 0x1001, 70.0f);
    Refresh();
    Ticks(99);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26e2));
    Ticks(1);
    ASSERT_TRUE(Active(TC_SUMMARY_ID, 0x26e2));
    /* between the thresholds it holds */
    SetF(m_pSummary, 0x1001, 66.0f);
    Refresh();
    Ticks(100);
    EXPECT_TRUE(Active(TC_SUMMARY_ID, 0x26e2));
    /* at the clear threshold it ends after 50 tenths */
    SetF(m_pSummary, 0x1001, 65.0f);
    Refresh();
    Ticks(49);
    EXPECT_TRUE(Active(TC_SUMMARY_ID, 0x26e2));
    Ticks(1);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26e2));
    /* 66 again does not raise it: the raise expression wants 68 */
    SetF(m_pSummary, 0x1001, 66.0f);
    Refresh();
    Ticks(100);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26e2));
    /* a raised alarm also ends when its sensor goes missing or out of use */
    SetF(m_pSummary, 0x1001, 70.0f);
    Refresh();
    Ticks(100);
    ASSERT_TRUE(Active(TC_SUMMARY_ID, 0x26e2));
    SetU(m_pSummary, 0x2103, 0);
    Refresh();
    Ticks(50);
    EXPECT_FALSE(Active(TC_SUMMARY_ID, 0x26e2));
}

}  // namespace
