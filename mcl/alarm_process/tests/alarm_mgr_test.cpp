/*
 * The alarm manager as the equipment alarm blocks reach it: its start, the
 * alarm filter with its delays, level changes, the state of an alarm, and
 * the notice of changed enables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "qta.h"

namespace {

/* Delays are seconds long; the virtual clock runs 100 times faster here. */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

constexpr u32 kHour = 3600u * 1000u;   /* a delay that never runs out within a test */
constexpr u8 kEnd = ALARM_REPORT_END;

AlarmReport Report(u16 u16Alarm, u8 u8Flags, u16 u16SubId = 0, u16 u16EquipId = 0x1002)
{
    return AlarmReport{u16EquipId, u16Alarm, 1000, 42, u8Flags, 0, u16SubId};
}

u32 NowMs()
{
    u32 u32High = 0;
    u32 u32Ms = 0;
    (void)QTA_MillSecNow(&u32High, &u32Ms);
    return u32Ms;
}

class AlarmMgrTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
        m_pMgr = std::make_unique<CAlarmManager>();
        ASSERT_EQ(0, m_pMgr->Init(12500, 12500, 12500, 12500, 1));
    }
    bool Active(u16 u16Alarm, u16 u16SubId = 0)
    {
        const EquipAlarmId stId = {0x1002, u16Alarm, u16SubId};
        u16 u16State = 0xEE;
        EXPECT_EQ(0, m_pMgr->GetAlarmState(&stId, &u16State));
        EXPECT_TRUE(u16State == 0 || u16State == 1);
        return u16State == 1;
    }
    /* "raise", "end" or "" for the report that waits in the filter. */
    std::string Waiting(u16 u16Alarm)
    {
        const EquipAlarmId stId = {0x1002, u16Alarm, 0};
        AlarmReport stReport = {};
        if (!m_pMgr->GetWaiting(&stId, &stReport, nullptr)) {
            return "";
        }
        return (stReport.u8Flags & kEnd) ? "end" : "raise";
    }
    std::unique_ptr<CAlarmManager> m_pMgr;
};

TEST_F(AlarmMgrTest, NothingIsTakenBeforeTheStart)
{
    CAlarmManager idle;
    const AlarmReport stReport = Report(1, 0);
    const EquipAlarmId stId = {0x1002, 1, 0};
    const u8 u8Value = 0;
    u16 u16State = 0;
    const u16 u16Event = 0xF000;
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ReportToFilter(&stReport, 0));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.SetAlarmAttrs(&stId, &u8Value, 1));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.GetAlarmState(&stId, &u16State));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.NotifyAlarmEnable(&stId, &u8Value, 1));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ReportAlarmNow(&u16Event));
    EXPECT_EQ(0u, idle.GetActiveCount());

    /* the history-full threshold: 1..100, and only before the start */
    idle.SetHistoryFullThreshold(0);
    idle.SetHistoryFullThreshold(101);
    EXPECT_EQ(0u, idle.GetHistoryFullThreshold());
    idle.SetHistoryFullThreshold(80);
    EXPECT_EQ(80u, idle.GetHistoryFullThreshold());
    ASSERT_EQ(0, idle.Init(12500, 12500, 12500, 12500, 1));
    idle.SetHistoryFullThreshold(50);
    EXPECT_EQ(80u, idle.GetHistoryFullThreshold());
}

TEST_F(AlarmMgrTest, TheFilterKeepsOnlyReportsThatWouldChangeTheState)
{
    struct Step {
        u8 u8Flags;
        u32 u32DelayMs;
    };
    struct Case {
        const char *pszName;
        std::vector<Step> steps;
        bool bActive;
        const char *pszWaiting;
    };
    const Case astCases[] = {
        {"raise at once", {{0, 0}}, true, ""},
        {"raise, then end at once", {{0, 0}, {kEnd, 0}}, false, ""},
        {"raise with a delay waits", {{0, kHour}}, false, "raise"},
        {"a second raise leaves the first waiting", {{0, kHour}, {0, 5}}, false, "raise"},
        {"an end with a delay takes back a waiting raise", {{0, kHour}, {kEnd, kHour}}, false, ""},
        {"an end at once takes back a waiting raise", {{0, kHour}, {kEnd, 0}}, false, ""},
        {"a raise of an active alarm does not wait", {{0, 0}, {0, kHour}}, true, ""},
        {"an end of an active alarm waits", {{0, 0}, {kEnd, kHour}}, true, "end"},
        {"a raise takes back a waiting end", {{0, 0}, {kEnd, kHour}, {0, kHour}}, true, ""},
        {"an end of an alarm that is not active does not wait", {{kEnd, kHour}}, false, ""},
    };
    u16 u16Alarm = 0x0100;
    for (const Case &c : astCases) {
        ++u16Alarm;
        for (const Step &s : c.steps) {
            const AlarmReport stReport = Report(u16Alarm, s.u8Flags);
            ASSERT_EQ(0, m_pMgr->ReportToFilter(&stReport, s.u32DelayMs)) << c.pszName;
        }
        EXPECT_EQ(c.bActive, Active(u16Alarm)) << c.pszName;
        EXPECT_EQ(c.pszWaiting, Waiting(u16Alarm)) << c.pszName;
    }
    /* the sub id tells two alarms of one id apart */
    const AlarmReport stOther = Report(0x0101, 0, 3);
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stOther, 0));
    EXPECT_TRUE(Active(0x0101, 3));
    EXPECT_TRUE(Active(0x0101, 0));
    const AlarmReport stEnd = Report(0x0101, kEnd, 3);
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stEnd, 0));
    EXPECT_FALSE(Active(0x0101, 3));
    EXPECT_TRUE(Active(0x0101, 0));

    /* while reports are suppressed nothing changes */
    m_pMgr->SetReportSuppression(true);
    const AlarmReport stRaise = Report(0x0200, 0);
    EXPECT_EQ(0, m_pMgr->ReportToFilter(&stRaise, 0));
    EXPECT_FALSE(Active(0x0200));
    m_pMgr->SetReportSuppression(false);
    EXPECT_EQ(0, m_pMgr->ReportToFilter(&stRaise, 0));
    EXPECT_TRUE(Active(0x0200));
    EXPECT_EQ(IVRA_ALM_ERR_NULL, m_pMgr->ReportToFilter(nullptr, 0));
}

TEST_F(AlarmMgrTest, AWaitingReportTakesEffectWhenItsDelayHasRunOut)
{
    const AlarmReport stRaise = Report(0x0301, 2);
    const u32 u32Start = NowMs();
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stRaise, 20000));
    const EquipAlarmId stId = {0x1002, 0x0301, 0};
    u32 u32Left = 0;
    ASSERT_TRUE(m_pMgr->GetWaiting(&stId, nullptr, &u32Left));
    EXPECT_LE(u32Left, 20000u);
    for (int i = 0; i < 600 && !Active(0x0301); ++i) {
        (void)QTA_TaskDelay(100);
    }
    ASSERT_TRUE(Active(0x0301));
    EXPECT_GE(NowMs() - u32Start, 20000u);
    u8 u8Level = 0xEE;
    ASSERT_TRUE(m_pMgr->GetActiveLevel(&stId, &u8Level));
    EXPECT_EQ(2, u8Level);
    ASSERT_EQ(1u, m_pMgr->GetEventCount());
    AlarmEventRecord stEvent = {};
    ASSERT_TRUE(m_pMgr->GetEvent(0, &stEvent));
    EXPECT_EQ(0, stEvent.u8Ended);
    EXPECT_EQ(42u, stEvent.u32Value);
    EXPECT_EQ(1000u, stEvent.u32Time);
}

TEST_F(AlarmMgrTest, LevelsChangeInTheFilterAndInTheActiveList)
{
    const AlarmReport stActive = Report(0x0401, 0);
    const AlarmReport stWaiting = Report(0x0402, 0);
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stActive, 0));
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stWaiting, kHour));
    const EquipAlarmId astIds[] = {{0x1002, 0x0401, 0}, {0x1002, 0x0402, 0}, {0x1002, 0x0403, 0}};
    const u8 au8Levels[] = {3, 0x06, 1};   /* only the two low bits count */
    ASSERT_EQ(0, m_pMgr->SetAlarmAttrs(astIds, au8Levels, 3));
    u8 u8Level = 0xEE;
    ASSERT_TRUE(m_pMgr->GetActiveLevel(&astIds[0], &u8Level));
    EXPECT_EQ(3, u8Level);
    AlarmReport stReport = {};
    ASSERT_TRUE(m_pMgr->GetWaiting(&astIds[1], &stReport, nullptr));
    EXPECT_EQ(2, stReport.u8Flags & ALARM_REPORT_LEVEL_MASK);
    EXPECT_FALSE(Active(0x0403)) << "a level change raises nothing";
}

TEST_F(AlarmMgrTest, OnlyTheSystemsOwnAlarmEndsWhenItIsDisabled)
{
    const AlarmReport stSystem = Report(ALARM_FORCED_END_ID, 1, 0, ALARM_SYSTEM_EQUIP_ID);
    const AlarmReport stOther = Report(0x0501, 1);
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stSystem, 0));
    ASSERT_EQ(0, m_pMgr->ReportToFilter(&stOther, 0));
    const EquipAlarmId stSystemId = {ALARM_SYSTEM_EQUIP_ID, ALARM_FORCED_END_ID, 0};
    const EquipAlarmId astIds[] = {stSystemId, {0x1002, 0x0501, 0}};
    const u8 au8On[] = {1, 0};
    ASSERT_EQ(0, m_pMgr->NotifyAlarmEnable(astIds, au8On, 2));
    EXPECT_EQ(2u, m_pMgr->GetActiveCount()) << "enabled again, or another alarm: nothing ends";
    const u8 au8Off[] = {0, 0};
    ASSERT_EQ(0, m_pMgr->NotifyAlarmEnable(astIds, au8Off, 2));
    EXPECT_FALSE(m_pMgr->GetActiveLevel(&stSystemId, nullptr));
    EXPECT_TRUE(Active(0x0501));
    EXPECT_EQ(IVRA_ALM_ERR_NULL, m_pMgr->NotifyAlarmEnable(nullptr, au8Off, 1));
}

TEST_F(AlarmMgrTest, TheCallbacksReachTheStartedSingleton)
{
    CAlarmManager *pMgr = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    ASSERT_NE(nullptr, pMgr);
    const AlarmMgrCallbacks *pCallbacks = CAlarmManager::GetEquipCallbacks();
    ASSERT_NE(nullptr, pCallbacks);
    ASSERT_EQ(0, pMgr->Init(12500, 12500, 12500, 12500, 1));
    const AlarmReport stReport = Report(0x0601, 1, 9);
    const EquipAlarmId stId = {0x1002, 0x0601, 9};
    u16 u16State = 0xEE;
    ASSERT_EQ(0, pCallbacks->pfnReportToFilter(&stReport, 0));
    ASSERT_EQ(0, pCallbacks->pfnGetAlarmState(&stId, &u16State));
    EXPECT_EQ(1, u16State);
    const u8 u8Level = 3;
    ASSERT_EQ(0, pCallbacks->pfnSetAlarmAttrs(&stId, &u8Level, 1));
    u8 u8Got = 0;
    ASSERT_TRUE(pMgr->GetActiveLevel(&stId, &u8Got));
    EXPECT_EQ(3, u8Got);
    const u16 u16Event = 0xF000;
    ASSERT_EQ(0, pMgr->ReportAlarmNow(&u16Event));
    const EquipAlarmId stFault = {ALARM_SYSTEM_EQUIP_ID, 0xF000, 0};
    EXPECT_TRUE(pMgr->GetActiveLevel(&stFault, nullptr));
    const AlarmReport stEnd = Report(0x0601, kEnd, 9);
    ASSERT_EQ(0, pCallbacks->pfnReportAlarm(&stEnd));
    ASSERT_EQ(0, pCallbacks->pfnGetAlarmState(&stId, &u16State));
    EXPECT_EQ(0, u16State);
}

}  // namespace
