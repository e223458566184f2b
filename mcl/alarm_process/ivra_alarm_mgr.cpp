/*
 * Alarm manager singleton. It starts and takes reports; its active list and
 * history files are not part of the unit yet, so a report is only logged.
 */
#include "ivra_alarm_mgr_base.h"

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"

void CAlarmManager::SetHistoryFullThreshold(u32 u32Percent)
{
    if (m_bStarted) {
        return;
    }
    if (u32Percent == 0 || u32Percent > 100) {
        IVRA_LOG(IVRA_MODULE_ALARM, IVRA_LOG_WRN, "%d", static_cast<int>(u32Percent));
        return;
    }
    m_u32FullPercent = u32Percent;
}

u16 CAlarmManager::Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8Flag)
{
    (void)u32Critical;
    (void)u32Major;
    (void)u32Minor;
    (void)u32Warning;
    (void)u8Flag;
    m_bStarted = true;
    return 0;
}

u16 CAlarmManager::ReportAlarmNow(const u16 *pu16EventId)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pu16EventId == nullptr) {
        return 1;
    }
    IVRA_LOG(IVRA_MODULE_ALARM, IVRA_LOG_INF, "system event 0x%x active", *pu16EventId);
    return 0;
}

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void)
{
    static CAlarmManager *s_pInstance = new CAlarmManager;
    return s_pInstance;
}
