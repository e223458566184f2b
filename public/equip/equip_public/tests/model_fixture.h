/*
 * Fixture of the equipment models' tests: a fresh board, the log, the
 * message manager, an initialised equipment manager whose task holds its
 * events (tests drive the models themselves), the alarm manager behind the
 * alarm blocks, the performance manager and the run-time system-type
 * descriptor. Everything a test registers is removed again.
 */
#ifndef MODEL_FIXTURE_H
#define MODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alarm_manager.h"
#include "board_fixture.h"
#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "msg_manager.h"
#include "run_log.h"
#include "system_equip_tables.h"

namespace modeltest {

class ModelTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = GetEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, m_pManager->Init());
        /* the alarm manager hands its callbacks to the alarm definitions when it starts */
        ASSERT_NE(nullptr, GetTypeEquipAlarm());
        m_pAlarm = CAlarmManager::GetInstance();
        ASSERT_NE(nullptr, m_pAlarm);
        ASSERT_EQ(0, m_pAlarm->Init(100, 100, 100, 100, 1));
        m_pPerf = CPerformanceMgr::GetInstance();
        ASSERT_NE(nullptr, m_pPerf);
        ASSERT_EQ(0, m_pPerf->Init(kPerfCaps, 1));
        ASSERT_EQ(0, SystemEquip_BuildSysTypeDesc(96));
        ASSERT_EQ(0u, QTA_HandleInitialize("model test", &m_u32Handle));
    }
    void TearDown() override
    {
        u16 au16Ids[EQM_MAX_EQUIPS] = {};
        const u16 u16Num = m_pManager->GetEquipNum();
        ASSERT_EQ(0, m_pManager->GetEquipIdList(au16Ids));
        /* the alarms first: their ends reach the models, which may read each other */
        for (u16 i = 0; i < u16Num; ++i) {
            (void)m_pAlarm->RemoveEquipAlarms(au16Ids[i]);
            (void)m_pPerf->RemoveEquip(au16Ids[i]);
        }
        for (u16 i = u16Num; i > 0; --i) {
            CIvraEquipmentBase *pEquip = m_pManager->FindEquip(au16Ids[i - 1]);
            if (pEquip != nullptr && m_pManager->DeleteEquip(pEquip) == 0 && m_bDeleteRegistered) {
                delete pEquip;
            }
        }
        m_pPerf->StopTimer();
        CAlarmRestrain::GetInstance()->Clear();
        CAlarmFilter::GetInstance()->Clear();
        CAlarmActiveList::GetInstance()->Reset();
        BoardTest::TearDown();
    }
    void Raise(u16 u16EquipId, u16 u16AlarmId, bool bRaise = true)
    {
        const AlarmReport stReport = {u16EquipId, u16AlarmId, 1000, 0, static_cast<u8>(bRaise ? 1 : (1 | ALARM_REPORT_END)), 0, 0};
        ASSERT_EQ(0, m_pAlarm->ReportAlarm(&stReport));
    }
    bool Active(u16 u16EquipId, u16 u16AlarmId) const
    {
        return m_pAlarm->GetActiveList()->IsActive(EquipAlarmId{u16EquipId, u16AlarmId, 0}) == 1;
    }
    /* The latest value of a performance item (float), or false when there is none. */
    bool PerfValue(u16 u16EquipId, u16 u16PerfId, u8 u8Period, float *pfValue) const
    {
        const PerfValueEntry *pstEntry = m_pPerf->FindEntry(u16EquipId, u16PerfId, u8Period);
        if (pstEntry == nullptr) {
            return false;
        }
        memcpy(pfValue, &pstEntry->u32Value, 4);
        return true;
    }
    static u32 U32(CIvraEquipmentBase *pEquip, u16 u16SigId) { return EquipGetU32(pEquip, u16SigId, 0xDEADBEEFu); }
    static float F(CIvraEquipmentBase *pEquip, u16 u16SigId) { return EquipGetFloat(pEquip, u16SigId, -12345.0f); }
    static bool Invalid(CIvraEquipmentBase *pEquip, u16 u16SigId) { return U32(pEquip, u16SigId) == 0xFFFFFFFFu; }

    CIvraEquipManager *m_pManager = nullptr;
    static constexpr u32 kPerfCaps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800,
                                                             0, 0, 0, 12400, 0, 0, 0, 2480, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
    CAlarmManager *m_pAlarm = nullptr;
    CPerformanceMgr *m_pPerf = nullptr;
    u32 m_u32Handle = 0;
    bool m_bDeleteRegistered = true;   /* false while a factory owns what is registered */
};

/* Writes an EEPROM image region of the board. */
void WriteEeprom(u16 u16Dev, u32 u32Offset, const std::vector<u8> &bytes);

}  // namespace modeltest

#endif
