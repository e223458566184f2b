/*
 * The battery supply priority: the state machine over charge, health and the
 * distance to a disconnect limit, and the priority word the scheduler reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "em_batt_fixture.h"
#include "qta.h"

namespace embatt {
namespace {

class BattPrioTest : public BattControlTest {
protected:
    void SetUp() override
    {
        BattControlTest::SetUp();
        /* a healthy, float-ready battery of one string */
        Put(BC_B5_SRC, 0);
        Put(BC_OFF_FLAG, 0);
        Put(BC_CONN_STRINGS, 1);
        for (u16 i = 0; i < 12; ++i) {
            Put(static_cast<u16>(BC_B10_FIRST + i), 0);
        }
        Put(BC_INSTALL_TIME, 1000);
        PutF(BC_MIN_STRING_CAP, 100.0f);
        Put(BC_MGR_STATE, BMS_FLOAT);
        Put(BC_CUR_LIMITED, 0);
        PutF(BC_TOTAL_BATT_CUR, 0.5f);
        PutF(BC_BUS_VOLT, 53.5f);
        PutF(BC_RECT_VOLT, 53.5f);
        Put(BC_TM_MIN, 1);
        Put(BC_TM_HOUR, 1);
        PutF(BC_REMAIN_CAP1, 60.0f);
        Put(BC_DG_CTRL_MODE, 1);
        Prio().Bind(m_pBatt->m_pu32Cells, &m_pBatt->m_stDevPara);
        Prio().SetPresence(1, 1);
        m_u16Base = m_pBatt->m_stDevPara.u16Priority;
    }
    CEMBattPriority &Prio() { return m_pBatt->m_clPriority; }
    /* Working steps: two calls each. */
    void Steps(int iCount)
    {
        for (int i = 0; i < 2 * iCount; ++i) {
            Prio().Step();
        }
    }
    u16 Word() const { return m_pBatt->m_stDevPara.u16Priority; }
    u16 m_u16Base = 0;
};

TEST_F(BattPrioTest, OnlyEverySecondCallWorks)
{
    Prio().m_u32PrioState = BPRIO_PARTIAL;
    Prio().Step();
    EXPECT_EQ(m_u16Base, Word()) << "the first call only counts";
    Prio().Step();
    EXPECT_EQ(m_u16Base + 3, Word());
    EXPECT_EQ(2u, Prio().m_usFloatOkTime);
}

TEST_F(BattPrioTest, AnHourFloatReadyGivesCharged)
{
    Prio().m_u32PrioState = BPRIO_PARTIAL;
    Steps(1799);
    EXPECT_EQ(BPRIO_PARTIAL, Prio().m_u32PrioState);
    EXPECT_EQ(m_u16Base + 3, Word());
    Steps(1);
    EXPECT_EQ(BPRIO_CHARGED, Prio().m_u32PrioState);
    EXPECT_EQ(m_u16Base + 5, Word());
    Steps(20);
    EXPECT_EQ(1u, CountInLog("1H"));
}

TEST_F(BattPrioTest, AChangedStringCountResetsTheFloatReadyTimer)
{
    Prio().m_u32PrioState = BPRIO_PARTIAL;
    Steps(10);
    ASSERT_EQ(20u, Prio().m_usFloatOkTime);
    Put(BC_CONN_STRINGS, 2);
    Steps(1);
    EXPECT_EQ(0u, Prio().m_usFloatOkTime);
    Steps(1);
    EXPECT_EQ(2u, Prio().m_usFloatOkTime);
}

TEST_F(BattPrioTest, ACapacityResetRequestIsTakenInTheBlock)
{
    Prio().m_u32PrioState = BPRIO_NEAR_LIMIT;
    Put(BC_CAP_RESET_REQ, 1);
    (void)Sent();
    Steps(1);
    EXPECT_EQ(BPRIO_CHARGED, Prio().m_u32PrioState);
    EXPECT_EQ(0u, Cell(BC_CAP_RESET_REQ));
    EXPECT_TRUE(Sent().empty()) << "no request is sent for it";
}

TEST_F(BattPrioTest, AVoltageNearTheBlvdLimitHoldsFromTheFifthEvaluation)
{
    Put(BC_BLVD_EN, 1);
    Put(BC_BLVD_MODE, 0);
    PutF(BC_BLVD_VOLT, 45.0f);
    PutF(BC_BUS_VOLT, 45.9f);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(Prio().NearLimit()) << i;
    }
    EXPECT_TRUE(Prio().NearLimit());
    EXPECT_EQ(1u, CountInLog("VOLT"));
    PutF(BC_BUS_VOLT, 46.0f);
    EXPECT_FALSE(Prio().NearLimit()) << "at the limit the counter restarts";
}

TEST_F(BattPrioTest, WithoutAnEnabledRowTheLimitIs42Volts)
{
    PutF(BC_BUS_VOLT, 42.5f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(Prio().NearLimit()) << i;
    }
    PutF(BC_BUS_VOLT, 41.9f);
    for (int i = 0; i < 4; ++i) {
        (void)Prio().NearLimit();
    }
    EXPECT_TRUE(Prio().NearLimit());
}

TEST_F(BattPrioTest, AShortBlvdTimeIsRaisedToTwelveMinutes)
{
    Put(BC_BLVD_EN, 1);
    Put(BC_BLVD_MODE, 1);
    PutF(BC_BLVD_VOLT, 40.0f);
    Put(BC_BLVD_TIME, 8);
    Put(BC_BLVD_TIME_SHARED, 118);
    EXPECT_FALSE(Prio().NearLimit());
    Put(BC_BLVD_TIME_SHARED, 120);
    EXPECT_TRUE(Prio().NearLimit());
    EXPECT_EQ(1u, CountInLog("TMR"));
}

TEST_F(BattPrioTest, ALowStringTakesTheChargedStateToPartial)
{
    Prio().m_u32PrioState = BPRIO_CHARGED;
    PutF(BC_TOTAL_BATT_CUR, -10.0f);   /* not float-ready */
    Put(BC_DG_START_CAP, 30);
    Put(BC_DG_CTRL_MODE, 0);   /* no diesel control: a charged state stays */
    Steps(1);
    EXPECT_EQ(m_u16Base + 5, Word());
    PutF(BC_REMAIN_CAP1, 29.0f);
    Steps(1);
    EXPECT_EQ(BPRIO_PARTIAL, Prio().m_u32PrioState);
    EXPECT_EQ(m_u16Base + 3, Word());
    EXPECT_EQ(1u, CountInLog("LOW"));
}

TEST_F(BattPrioTest, ADisabledGroupParksAndComesBack)
{
    Prio().m_u32PrioState = BPRIO_CHARGED;
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    Put(BC_DG_CTRL_MODE, 0);
    Steps(1);
    ASSERT_EQ(BPRIO_CHARGED, Prio().m_u32PrioState);
    Put(BC_OFF_FLAG, 1);
    Steps(1);
    EXPECT_EQ(BPRIO_DISABLED, Prio().m_u32PrioState);
    EXPECT_EQ(m_u16Base + 1, Word());
    EXPECT_EQ(1u, CountInLog("0->1"));
    Put(BC_OFF_FLAG, 0);
    Steps(1);
    EXPECT_EQ(BPRIO_PARTIAL, Prio().m_u32PrioState);
    EXPECT_EQ(2u, CountInLog("AB"));
}

TEST_F(BattPrioTest, SixEnabledHoursLeaveTheNearLimitState)
{
    Prio().m_u32PrioState = BPRIO_NEAR_LIMIT;
    PutF(BC_TOTAL_BATT_CUR, -10.0f);
    Put(BC_TM_HOUR, 60);   /* 360 s */
    Steps(179);
    EXPECT_EQ(BPRIO_NEAR_LIMIT, Prio().m_u32PrioState);
    Steps(1);
    EXPECT_EQ(BPRIO_PARTIAL, Prio().m_u32PrioState);
    EXPECT_EQ(1u, CountInLog("6H"));
}

}  // namespace
}  // namespace embatt
