/*
 * Alarm manager singleton: its start, the reports of the equipment alarm
 * blocks with the alarm filter's delays, and the in-memory record of active
 * alarms and of the alarms raised and ended. The history files are not
 * written yet.
 *
 * The filter: a report with a delay waits until the delay has run out, and
 * only when it would change whether the alarm is active; a later report of
 * the same alarm in the other direction replaces it (with a delay) or
 * withdraws it (without one), one in the same direction leaves it waiting.
 * Waiting reports are applied on the platform's millisecond clock whenever
 * the manager is next asked or told anything, so the one-second refresh of
 * the alarm blocks keeps them moving without a task of the manager's own.
 */
#include "ivra_alarm_mgr_base.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

u16 CbReportAlarm(const AlarmReport *pstReport)
{
    CAlarmManager *pManager = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    return (pManager != nullptr) ? pManager->ReportAlarm(pstReport) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs)
{
    CAlarmManager *pManager = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    return (pManager != nullptr) ? pManager->ReportToFilter(pstReport, u32DelayMs) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbSetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count)
{
    CAlarmManager *pManager = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    return (pManager != nullptr) ? pManager->SetAlarmAttrs(pstIds, pu8Levels, u16Count) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbGetAlarmState(const EquipAlarmId *pstId, u16 *pu16State)
{
    CAlarmManager *pManager = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    return (pManager != nullptr) ? pManager->GetAlarmState(pstId, pu16State) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbNotifyAlarmEnable(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count)
{
    CAlarmManager *pManager = static_cast<CAlarmManager *>(IvraGetAlarmMgrInstance());
    return (pManager != nullptr) ? pManager->NotifyAlarmEnable(pstIds, pu8Enables, u16Count)
                                 : IVRA_ALM_ERR_NOT_STARTED;
}

const AlarmMgrCallbacks kEquipCallbacks = {
    CbReportAlarm,
    CbReportToFilter,
    CbSetAlarmAttrs,
    CbGetAlarmState,
    CbNotifyAlarmEnable,
};

bool IsEnd(const AlarmReport &stReport) { return (stReport.u8Flags & ALARM_REPORT_END) != 0; }

}  // namespace

CAlarmManager::CAlarmManager() : m_stLock{}, m_astActive{}, m_astWaiting{}, m_astEvents{}, m_astRestrains{}
{
    m_bLock = QTA_MutexInit(&m_stLock, 0) == 0;
}

void CAlarmManager::Lock()
{
    if (m_bLock) {
        (void)QTA_MutexLock(&m_stLock);
    }
}

void CAlarmManager::Unlock()
{
    if (m_bLock) {
        (void)QTA_MutexUnlock(&m_stLock);
    }
}

u32 CAlarmManager::NowMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

bool CAlarmManager::SameAlarm(const EquipAlarmId &a, const EquipAlarmId &b)
{
    return a.u16EquipId == b.u16EquipId && a.u16AlarmId == b.u16AlarmId && a.u16SubId == b.u16SubId;
}

EquipAlarmId CAlarmManager::IdOf(const AlarmReport &stReport)
{
    return EquipAlarmId{stReport.u16EquipId, stReport.u16AlarmId, stReport.u16SubId};
}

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
    return InitEx(u32Critical, u32Major, u32Minor, u32Warning, u8Flag, 0);
}

u16 CAlarmManager::InitEx(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8Flag, u32 u32Extra)
{
    /* the history capacities belong to the history files, which are not written yet */
    (void)u32Critical;
    (void)u32Major;
    (void)u32Minor;
    (void)u32Warning;
    (void)u8Flag;
    (void)u32Extra;
    m_bStarted = true;
    return 0;
}

const AlarmMgrCallbacks *CAlarmManager::GetEquipCallbacks() { return &kEquipCallbacks; }

u16 CAlarmManager::ReportAlarmNow(const u16 *pu16EventId)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pu16EventId == nullptr) {
        return 1;
    }
    IVRA_LOG(IVRA_MODULE_ALARM, IVRA_LOG_INF, "system event 0x%x active", *pu16EventId);
    u32 u32High = 0;
    u32 u32Seconds = 0;
    (void)IVRA_GetLocalSeconds(&u32High, &u32Seconds);
    AlarmReport stReport = {ALARM_SYSTEM_EQUIP_ID, *pu16EventId, u32Seconds, 0, 0, 0, 0};
    return ReportAlarm(&stReport);
}

/* ---- the equipment's reports ---- */

s32 CAlarmManager::FindActive(const EquipAlarmId &stId) const
{
    for (u32 i = 0; i < m_u32Active; ++i) {
        if (SameAlarm(m_astActive[i].stId, stId)) {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 CAlarmManager::FindWaiting(const EquipAlarmId &stId) const
{
    for (u32 i = 0; i < m_u32Waiting; ++i) {
        if (SameAlarm(IdOf(m_astWaiting[i].stReport), stId)) {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

void CAlarmManager::RemoveWaiting(u32 u32Index)
{
    for (u32 i = u32Index; i + 1 < m_u32Waiting; ++i) {
        m_astWaiting[i] = m_astWaiting[i + 1];
    }
    --m_u32Waiting;
}

void CAlarmManager::NoteEvent(const EquipAlarmId &stId, u8 u8Level, bool bEnded, u32 u32Time, u32 u32Value)
{
    AlarmEventRecord &stEvent = m_astEvents[m_u32Events % kEventsKept];
    stEvent = AlarmEventRecord{stId, u8Level, static_cast<u8>(bEnded ? 1 : 0), u32Time, u32Value};
    ++m_u32Events;
    IVRA_LOG(IVRA_MODULE_ALARM, IVRA_LOG_DBG, "%s ei0x%x ai0x%x si0x%x l%d", bEnded ? "end" : "raise",
             stId.u16EquipId, stId.u16AlarmId, stId.u16SubId, u8Level);
}

u16 CAlarmManager::ApplyLocked(const AlarmReport &stReport)
{
    const EquipAlarmId stId = IdOf(stReport);
    const s32 s32At = FindActive(stId);
    const u8 u8Level = static_cast<u8>(stReport.u8Flags & ALARM_REPORT_LEVEL_MASK);
    if (IsEnd(stReport)) {
        if (s32At < 0) {
            return 0;
        }
        const ActiveAlarm stEnded = m_astActive[s32At];
        for (u32 i = static_cast<u32>(s32At); i + 1 < m_u32Active; ++i) {
            m_astActive[i] = m_astActive[i + 1];
        }
        --m_u32Active;
        NoteEvent(stId, stEnded.u8Level, true, stReport.u32Time, stReport.u32Value);
        return 0;
    }
    if (s32At >= 0) {
        return 0;   /* active already */
    }
    if (m_u32Active >= kMaxActive) {
        return IVRA_ALM_ERR_NO_ENTRY;
    }
    m_astActive[m_u32Active++] = ActiveAlarm{stId, u8Level, stReport.u32Time, stReport.u32Value};
    NoteEvent(stId, u8Level, false, stReport.u32Time, stReport.u32Value);
    return 0;
}

void CAlarmManager::ProcessFilterLocked()
{
    const u32 u32Now = NowMs();
    u32 i = 0;
    while (i < m_u32Waiting) {
        /* wrap-safe: a due time not after now has come */
        if (static_cast<s32>(u32Now - m_astWaiting[i].u32DueMs) >= 0) {
            const AlarmReport stReport = m_astWaiting[i].stReport;
            RemoveWaiting(i);
            (void)ApplyLocked(stReport);
        } else {
            ++i;
        }
    }
}

void CAlarmManager::ProcessFilter()
{
    Lock();
    ProcessFilterLocked();
    Unlock();
}

u16 CAlarmManager::ReportAlarm(const AlarmReport *pstReport)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstReport == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    Lock();
    ProcessFilterLocked();
    u16 u16Ret = ApplyLocked(*pstReport);
    Unlock();
    return u16Ret;
}

u16 CAlarmManager::ReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (m_bSuppressed) {
        return 0;
    }
    if (pstReport == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    Lock();
    ProcessFilterLocked();
    const EquipAlarmId stId = IdOf(*pstReport);
    u16 u16Ret = 0;
    const s32 s32Waiting = FindWaiting(stId);
    if (s32Waiting >= 0 && IsEnd(m_astWaiting[s32Waiting].stReport) == IsEnd(*pstReport)) {
        Unlock();
        return 0;   /* the same direction waits already */
    }
    if (s32Waiting >= 0) {
        RemoveWaiting(static_cast<u32>(s32Waiting));
    }
    const bool bActive = FindActive(stId) >= 0;
    const bool bChanges = IsEnd(*pstReport) ? bActive : !bActive;
    if (u32DelayMs == 0) {
        u16Ret = ApplyLocked(*pstReport);
    } else if (bChanges) {
        if (m_u32Waiting >= kMaxWaiting) {
            u16Ret = IVRA_ALM_ERR_NO_ENTRY;
        } else {
            m_astWaiting[m_u32Waiting++] = WaitingReport{*pstReport, NowMs() + u32DelayMs};
        }
    }
    Unlock();
    return u16Ret;
}

u16 CAlarmManager::SetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (u16Count != 0 && (pstIds == nullptr || pu8Levels == nullptr)) {
        return IVRA_ALM_ERR_NULL;
    }
    Lock();
    ProcessFilterLocked();
    for (u16 i = 0; i < u16Count; ++i) {
        const u8 u8Level = static_cast<u8>(pu8Levels[i] & ALARM_REPORT_LEVEL_MASK);
        s32 s32At = FindWaiting(pstIds[i]);
        if (s32At >= 0) {
            u8 &u8Flags = m_astWaiting[s32At].stReport.u8Flags;
            u8Flags = static_cast<u8>((u8Flags & ~ALARM_REPORT_LEVEL_MASK) | u8Level);
        }
        s32At = FindActive(pstIds[i]);
        if (s32At >= 0) {
            m_astActive[s32At].u8Level = u8Level;
        }
    }
    Unlock();
    return 0;
}

u16 CAlarmManager::GetAlarmState(const EquipAlarmId *pstId, u16 *pu16State)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstId == nullptr || pu16State == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    Lock();
    ProcessFilterLocked();
    *pu16State = (FindActive(*pstId) >= 0) ? 1 : 0;
    Unlock();
    return 0;
}

u16 CAlarmManager::NotifyAlarmEnable(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstIds == nullptr || pu8Enables == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (pu8Enables[i] != 0 || pstIds[i].u16EquipId != ALARM_SYSTEM_EQUIP_ID ||
            pstIds[i].u16AlarmId != ALARM_FORCED_END_ID) {
            continue;
        }
        Lock();
        ProcessFilterLocked();
        const s32 s32At = FindActive(pstIds[i]);
        AlarmReport stEnd = {};
        if (s32At >= 0) {
            const ActiveAlarm &stActive = m_astActive[s32At];
            u32 u32High = 0;
            u32 u32Seconds = 0;
            (void)IVRA_GetLocalSeconds(&u32High, &u32Seconds);
            stEnd = AlarmReport{stActive.stId.u16EquipId, stActive.stId.u16AlarmId, u32Seconds, stActive.u32Value,
                                static_cast<u8>(stActive.u8Level | ALARM_REPORT_END), 0, stActive.stId.u16SubId};
        }
        Unlock();
        if (s32At >= 0) {
            (void)ReportToFilter(&stEnd, 0);
        }
    }
    return 0;
}

/* ---- the record ---- */

u32 CAlarmManager::GetActiveCount()
{
    Lock();
    ProcessFilterLocked();
    const u32 u32Count = m_u32Active;
    Unlock();
    return u32Count;
}

bool CAlarmManager::GetActiveLevel(const EquipAlarmId *pstId, u8 *pu8Level)
{
    if (pstId == nullptr) {
        return false;
    }
    Lock();
    ProcessFilterLocked();
    const s32 s32At = FindActive(*pstId);
    if (s32At >= 0 && pu8Level != nullptr) {
        *pu8Level = m_astActive[s32At].u8Level;
    }
    Unlock();
    return s32At >= 0;
}

bool CAlarmManager::GetWaiting(const EquipAlarmId *pstId, AlarmReport *pstReport, u32 *pu32LeftMs)
{
    if (pstId == nullptr) {
        return false;
    }
    Lock();
    ProcessFilterLocked();
    const s32 s32At = FindWaiting(*pstId);
    if (s32At >= 0) {
        if (pstReport != nullptr) {
            *pstReport = m_astWaiting[s32At].stReport;
        }
        if (pu32LeftMs != nullptr) {
            *pu32LeftMs = m_astWaiting[s32At].u32DueMs - NowMs();
        }
    }
    Unlock();
    return s32At >= 0;
}

u32 CAlarmManager::GetEventCount()
{
    Lock();
    ProcessFilterLocked();
    const u32 u32Count = (m_u32Events > kEventsKept) ? kEventsKept : m_u32Events;
    Unlock();
    return u32Count;
}

bool CAlarmManager::GetEvent(u32 u32Index, AlarmEventRecord *pstEvent)
{
    Lock();
    ProcessFilterLocked();
    const u32 u32First = (m_u32Events > kEventsKept) ? m_u32Events - kEventsKept : 0;
    const bool bThere = pstEvent != nullptr && u32Index < m_u32Events - u32First;
    if (bThere) {
        *pstEvent = m_astEvents[(u32First + u32Index) % kEventsKept];
    }
    Unlock();
    return bThere;
}

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void)
{
    static CAlarmManager *s_pInstance = new CAlarmManager;
    return s_pInstance;
}

u16 CAlarmManager::AddRestrain(const EquipAlarmId *pstA, const EquipAlarmId *pstB)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstA == nullptr || pstB == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    Lock();
    u16 u16Ret = 0;
    bool bKnown = false;
    for (u32 i = 0; i < m_u32Restrains; ++i) {
        if (SameAlarm(m_astRestrains[i][0], *pstA) && SameAlarm(m_astRestrains[i][1], *pstB)) {
            bKnown = true;
            break;
        }
    }
    if (!bKnown) {
        if (m_u32Restrains >= kMaxActive) {
            u16Ret = IVRA_ALM_ERR_NO_ENTRY;
        } else {
            m_astRestrains[m_u32Restrains][0] = *pstA;
            m_astRestrains[m_u32Restrains][1] = *pstB;
            ++m_u32Restrains;
        }
    }
    Unlock();
    return u16Ret;
}

u16 CAlarmManager::RemoveEquipAlarms(u16 u16EquipId)
{
    if (!m_bStarted) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    Lock();
    u32 i = 0;
    while (i < m_u32Waiting) {
        if (m_astWaiting[i].stReport.u16EquipId == u16EquipId) {
            RemoveWaiting(i);
        } else {
            ++i;
        }
    }
    u32 u32Kept = 0;
    for (i = 0; i < m_u32Active; ++i) {
        if (m_astActive[i].stId.u16EquipId != u16EquipId) {
            m_astActive[u32Kept++] = m_astActive[i];
        }
    }
    m_u32Active = u32Kept;
    Unlock();
    return 0;
}
