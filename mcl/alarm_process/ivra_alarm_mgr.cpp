/*
 * Alarm manager: start-up, the report road and the routing of module 2.
 */
#include "alarm_manager.h"

#include <new>

#include "alarm_records.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "mcl_manager.h"

namespace {

#define MGR_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ALARM, (level), __VA_ARGS__)

// The callbacks and event handlers are plain functions without an object, so they find the manager
// through the singleton.
CAlarmManager *Mgr() { return CAlarmManager::GetInstance(); }

u16 CbReportAlarm(const AlarmReport *pstReport)
{
    return (Mgr() != nullptr) ? Mgr()->ReportAlarm(pstReport) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs)
{
    return (Mgr() != nullptr) ? Mgr()->ReportToFilter(pstReport, u32DelayMs) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbSetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count)
{
    return (Mgr() != nullptr) ? Mgr()->SetAlarmAttrs(pstIds, pu8Levels, u16Count) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbGetAlarmState(const EquipAlarmId *pstId, u16 *pu16State)
{
    return (Mgr() != nullptr) ? Mgr()->GetAlarmState(pstId, pu16State) : IVRA_ALM_ERR_NOT_STARTED;
}

u16 CbEnableChanged(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count)
{
    return (Mgr() != nullptr) ? Mgr()->OnAlarmEnableChanged(pstIds, pu8Enables, u16Count) : IVRA_ALM_ERR_NOT_STARTED;
}

// The entries are matched by position. CbSetAlarmAttrs and CbEnableChanged have the same
// signature, so swapping them would still compile and enables would be taken for levels.
const AlarmMgrCallbacks kEquipCallbacks = {
    CbReportAlarm,
    CbReportToFilter,
    CbSetAlarmAttrs,
    CbGetAlarmState,
    CbEnableChanged,
};

void OnMsgEvent() { (void)Mgr()->ProcMsgQueue(); }
void OnCheckEvent() { (void)Mgr()->OnCheckTimer(); }
void OnFilterEvent() { (void)Mgr()->OnFilterTick(); }

}  // namespace

CAlarmManager *CAlarmManager::GetInstance()
{
    // The choice is made at the first call and kept: if the memory handle is 0 then, every later
    // call answers null too.
    static CAlarmManager *s_pInstance = (AlarmMemHandle() != 0) ? new CAlarmManager : nullptr;
    return s_pInstance;
}

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void) { return CAlarmManager::GetInstance(); }

const AlarmMgrCallbacks *CAlarmManager::GetEquipCallbacks() { return &kEquipCallbacks; }

CAlarmManager::~CAlarmManager()
{
    // The three objects are shared singletons that this manager does not own, so the pointers are
    // dropped and nothing is deleted.
    m_pActive = nullptr;
    m_pFilter = nullptr;
    m_pRestrain = nullptr;
}

u16 CAlarmManager::SetActiveCheckDelay(u32 u32Seconds)
{
    // InitEx hands this value to the active list, so it has to be set before the start.
    m_u32CheckDelayS = u32Seconds;
    return 0;
}

u16 CAlarmManager::SetHistoryFullThreshold(u32 u32Percent)
{
    // A percentage outside 1..100 keeps the old ratio, as does a call after the start. Both still
    // answer 0, so the caller cannot tell from the result. A valid 80 is kept as 0.8.
    if (u32Percent == 0 || u32Percent > 100) {
        MGR_LOG(IVRA_LOG_WRN, "%d", static_cast<int>(u32Percent));
        return 0;
    }
    if (m_u8Initialised == 0) {
        m_fRatio = static_cast<float>(u32Percent) / 100.0f;
    }
    return 0;
}

u16 CAlarmManager::Init(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode)
{
    return InitEx(u32Critical, u32Major, u32Minor, u32Warning, u8SerialMode, 0);
}

u16 CAlarmManager::InitEx(u32 u32Critical, u32 u32Major, u32 u32Minor, u32 u32Warning, u8 u8SerialMode, u32 u32Unused)
{
    (void)u32Unused;
    m_pActive = nullptr;
    m_pFilter = nullptr;
    m_pRestrain = nullptr;
    // A new start lifts any mask set by an earlier 0x-type request, so reports pass again.
    m_u8Masked = 0;
    m_pActive = CAlarmActiveList::GetInstance();
    m_pFilter = CAlarmFilter::GetInstance();
    m_pRestrain = CAlarmRestrain::GetInstance();
    if (m_pActive == nullptr || m_pFilter == nullptr || m_pRestrain == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    // The index is the severity level, so the order must stay critical 0, major 1, minor 2,
    // warning 3.
    const u32 au32Caps[ALARM_LEVELS] = {u32Critical, u32Major, u32Minor, u32Warning};
    // The active list comes first because nothing works without it. If it fails, the filter is not
    // started, no handler is registered, and the flag is cleared so that the operations answer
    // IVRA_ALM_ERR_NOT_STARTED even after an earlier successful start.
    u16 u16Ret = m_pActive->Init(au32Caps, u8SerialMode, m_u32CheckDelayS, m_fRatio);
    if (u16Ret != 0) {
        m_u8Initialised = 0;
        return u16Ret;
    }
    // A filter failure does not stop the start: the manager still becomes initialised and
    // registers its handlers, and the filter's code is returned at the end. A nonzero result of
    // InitEx therefore does not prove that the manager is down.
    const u16 u16Filter = m_pFilter->Start();
    // Set before the registrations below, because every handler and callback is refused while this
    // is 0.
    m_u8Initialised = 1;
    CIvraEquipManager *pEquipMgr = CIvraEquipManager::GetInstance();
    CMclManager *pMcl = CMclManager::GetInstance();
    if (pMcl == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_ALARM_MSG, OnMsgEvent);
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_ALARM_TIMER, OnCheckEvent);
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_ALARM_FILTER, OnFilterEvent);
    // A missing equipment manager is tolerated; only the callbacks stay unregistered.
    if (pEquipMgr != nullptr) {
        (void)pEquipMgr->RegAlarmCallbacks(&kEquipCallbacks);
    }
    return u16Filter;
}

// Skips the delay filter and goes straight to the restrain relations, which decide whether the
// record is passed on.
u16 CAlarmManager::ReportAlarm(const AlarmReport *pstReport)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    // While masked, ends are dropped as well as starts, and the reporter sees success. The test
    // comes before the null check, so a null report also answers 0 then.
    if (m_u8Masked != 0) {
        return 0;
    }
    if (pstReport == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    ActiveAlarmRecord r = AlarmReportToRecord(*pstReport);
    return m_pRestrain->ProcessReport(&r);
}

u16 CAlarmManager::ReportAlarmNow(const u16 *pu16AlarmId)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pu16AlarmId == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    // The zero fill matters: flags 0 mean level critical with the end bit clear, so this is a
    // start, with value 0 and instance 0.
    AlarmReport stReport = {};
    stReport.u16EquipId = ALARM_SYSTEM_EQUIP_ID;
    stReport.u16AlarmId = *pu16AlarmId;
    stReport.u32Time = AlarmNow();
    return ReportAlarm(&stReport);
}

u16 CAlarmManager::ReportToFilter(const AlarmReport *pstReport, u32 u32DelayMs)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (m_u8Masked != 0) {
        return 0;
    }
    if (pstReport == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    return m_pFilter->Submit(AlarmReportToRecord(*pstReport), u32DelayMs);
}

u16 CAlarmManager::AddRestrain(const EquipAlarmId *pstRestraining, const EquipAlarmId *pstRestrained)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    return m_pRestrain->AddRelation(pstRestraining, pstRestrained);
}

u16 CAlarmManager::Reserved(u32 u32Arg)
{
    (void)u32Arg;
    return (m_u8Initialised == 0) ? IVRA_ALM_ERR_NOT_STARTED : 0;
}

u16 CAlarmManager::RemoveEquipAlarms(u16 u16EquipId)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    // The stages are cleared in the order a report travels. A delayed report left in the filter
    // could otherwise come through after the active alarm had been ended. A failing stage returns
    // at once and leaves the later ones untouched.
    u16 u16Ret = m_pFilter->RemoveEquip(u16EquipId, 0);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = m_pRestrain->RemoveEquip(u16EquipId);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return m_pActive->EndEquipAlarms(u16EquipId, 0, 0);
}

u16 CAlarmManager::SetAlarmAttrs(const EquipAlarmId *pstIds, const u8 *pu8Levels, u16 u16Count)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    // Null arrays are accepted when the count is 0, since the loop then reads nothing.
    if (u16Count != 0 && (pstIds == nullptr || pu8Levels == nullptr)) {
        return IVRA_ALM_ERR_NULL;
    }
    // An alarm may be waiting in the filter, be active, or be neither, so both places are told.
    // The active list's result is dropped for that reason, and the serial is only there to satisfy
    // the call.
    for (u16 i = 0; i < u16Count; ++i) {
        m_pFilter->SetLevel(pstIds[i], pu8Levels[i]);
        u32 u32Serial = 0;
        (void)m_pActive->SetLevel(pstIds[i], pu8Levels[i], &u32Serial);
    }
    return 0;
}

u16 CAlarmManager::RemoveEquipAlarmsEx(u16 u16EquipId)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    MGR_LOG(IVRA_LOG_ERR, "%#x", u16EquipId);
    // Same stages and order as RemoveEquipAlarms; the 1 passed here and to EndEquipAlarms is what
    // sets this variant apart.
    u16 u16Ret = m_pFilter->RemoveEquip(u16EquipId, 1);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = m_pRestrain->RemoveEquip(u16EquipId);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return m_pActive->EndEquipAlarms(u16EquipId, 0, 1);
}

u16 CAlarmManager::ChangeHistoryEquipId(u16 u16OldId, u16 u16NewId)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    MGR_LOG(IVRA_LOG_ERR, "%#x %#x", u16OldId, u16NewId);
    // The history files are reached through the active list. Only they are changed here: the
    // filter, the relations and the active alarms are not touched.
    CHistoryAlarmMgrFile *pHistory = m_pActive->GetHistory();
    const u16 u16Ret = (pHistory != nullptr) ? pHistory->ChangeEquipId(u16OldId, u16NewId) : IVRA_ALM_ERR_MISSING;
    if (u16Ret != 0) {
        MGR_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
    }
    return u16Ret;
}

u16 CAlarmManager::GetAlarmCounts(u8 u8Kind, u32 *pu32Out, u8 u8OutCount)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    // GetCounts is not told the size of the array, so the room for four levels has to be checked
    // here. Too small an array answers IVRA_ALM_ERR_NULL, a null one IVRA_ALM_ERR_MISSING.
    if (u8OutCount <= 3) {
        return IVRA_ALM_ERR_NULL;
    }
    if (pu32Out == nullptr) {
        return IVRA_ALM_ERR_MISSING;
    }
    return m_pActive->GetCounts(u8Kind, pu32Out);
}

u16 CAlarmManager::GetAlarmInstance(u16 u16EquipId, u16 u16AlarmId, u16 u16N, u16 *pu16Instance)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pu16Instance == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    return m_pActive->GetInstanceOf(u16EquipId, u16AlarmId, u16N, pu16Instance);
}

u16 CAlarmManager::GetAlarmState(const EquipAlarmId *pstId, u16 *pu16State)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstId == nullptr || pu16State == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    *pu16State = m_pActive->IsActive(*pstId);
    return 0;
}

u16 CAlarmManager::OnAlarmEnableChanged(const EquipAlarmId *pstIds, const u8 *pu8Enables, u16 u16Count)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstIds == nullptr || pu8Enables == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        // Only one change has an effect: the history-full alarm of equipment 1 being disabled,
        // whatever its instance. The manager raises that alarm itself, so its end is reported here
        // too.
        if (pu8Enables[i] != 0 || pstIds[i].u16EquipId != ALARM_SYSTEM_EQUIP_ID ||
            pstIds[i].u16AlarmId != ALARM_HISTORY_FULL_ID) {
            continue;
        }
        ActiveAlarmRecord r = {};
        // If the alarm is not active there is nothing to end.
        if (m_pActive->FindRecord(pstIds[i], &r) != 0) {
            continue;
        }
        AlarmReport stEnd = {};
        stEnd.u16EquipId = r.u16EquipId;
        stEnd.u16AlarmId = r.u16AlarmId;
        stEnd.u32Value = r.u32Value;
        stEnd.u16SubId = r.u16SubId;
        stEnd.u32Time = AlarmNow();
        // State bits and report bits differ, so they are translated one by one; only the level
        // bits sit in the same place. State 0x51 (major, clearable, no history) gives 0x01 | 0x04
        // = 0x05, then 0x0D with clearable and 0x2D with no history. Copied as it is, the
        // clearable bit 0x10 would read as ALARM_REPORT_DST_END.
        u8 u8Flags = static_cast<u8>((r.u8State & ALARM_STATE_LEVEL_MASK) | ALARM_REPORT_END);
        u8Flags |= ((r.u8State & ALARM_STATE_CLEARABLE) != 0) ? ALARM_REPORT_CLEARABLE : 0;
        u8Flags |= ((r.u8State & ALARM_STATE_NO_HISTORY) != 0) ? ALARM_REPORT_NO_HISTORY : 0;
        stEnd.u8Flags = u8Flags;
        (void)ReportToFilter(&stEnd, 0);
    }
    return 0;
}

u16 CAlarmManager::OnCheckTimer()
{
    return (m_u8Initialised == 0) ? IVRA_ALM_ERR_NOT_STARTED : m_pActive->OnCheckTimer();
}

u16 CAlarmManager::OnFilterTick()
{
    return (m_u8Initialised == 0) ? IVRA_ALM_ERR_NOT_STARTED : m_pFilter->OnTick();
}

u16 CAlarmManager::ProcMsgQueue()
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    MsgHead *pstMsg = nullptr;
    // One event empties the queue. A message that fails is logged and the next one is still taken,
    // so the result is 0 regardless of such failures.
    while (IVRA_MsgRecv(IVRA_MODULE_ALARM, &pstMsg, 1) == 0) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        const u16 u16Ret = ProcMsg(pstMsg);
        // The message is gone after this, so no handler may keep a pointer into it.
        IVRA_MsgFree(pstMsg);
        if (u16Ret != 0) {
            MGR_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        }
    }
    return 0;
}

u16 CAlarmManager::ProcMsg(const MsgHead *pstMsg)
{
    if (m_u8Initialised == 0) {
        return IVRA_ALM_ERR_NOT_STARTED;
    }
    if (pstMsg == nullptr) {
        return IVRA_ALM_ERR_NULL;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_ALM_INJECT:
        // An injected alarm is held to the mask just as a report is. The two types below are
        // routed even while masked.
        if (m_u8Masked != 0) {
            return 0;
        }
        return m_pRestrain->ProcMsg(pstMsg);
    case IVRA_MSG_ALM_FORCE_FINISH:
    case IVRA_MSG_ALM_CLEAR:
        return m_pRestrain->ProcMsg(pstMsg);
    case IVRA_MSG_ALM_SET_MASK:
        return ProcSetMask(pstMsg);
    // Every other type ends up at the active list, including types this switch does not know.
    default:
        return m_pActive->ProcMsg(pstMsg);
    }
}

u16 CAlarmManager::ProcSetMask(const MsgHead *pstMsg)
{
    // The answer starts as refused and becomes 0 only for an accepted sender with at least one
    // payload byte. A refused request leaves the mask as it was.
    u16 u16Answer = 1;
    if (AlarmUserSender(pstMsg->u16SrcModule, false) && pstMsg->u16PayloadLen >= 1) {
        // The report checks test for nonzero, so any value but 0 masks. Only 1 also clears the
        // filter and ends alarms: a 2 stops new reports and leaves the active alarms standing.
        m_u8Masked = IVRA_MsgPayload(pstMsg)[0];
        u16Answer = 0;
        if (m_u8Masked == 1) {
            // Waiting reports go first so that none can start an alarm after the ending below.
            // That ending calls the active list directly, because an end sent through ReportAlarm
            // would now be dropped by the mask. If it fails the answer turns back to 1, yet the
            // mask stays set.
            m_pFilter->Clear();
            if (m_pActive->EndEquipAlarms(0, 0, 0) != 0) {
                u16Answer = 1;
            }
        }
    }
    u8 au8[2];
    u8 *p = au8;
    IVRA_PutU16LE(u16Answer, &p);
    // Refused requests are answered too, with the request's own type and sequence so that the
    // sender can match them.
    return AlarmSendAnswer(pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence, au8, sizeof(au8));
}
