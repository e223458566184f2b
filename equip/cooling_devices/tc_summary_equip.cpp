/*
 * Copies two temperatures and their sensor states from the system equipment into own signals,
 * smoothing them on the way, and reports a missing air conditioner. Run is the periodic entry and
 * starts Evaluate on a fraction of its calls. Evaluate first refreshes m_u32SysType, because
 * FindSystem uses it for the lookups that follow. Then it passes both channels through FilterTemp
 * and DebounceSensor and ends with SuperviseAirCond. The counters persist between passes, so the
 * thresholds count evaluations, not runs.
 */
#include "tc_summary_equip.h"

#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "tc_summary_tables.h"

#define TC_SRC "equip/cooling_devices/src/Cooling_devices_equipment"
#define LOG_TC(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), TC_SRC, __LINE__, __VA_ARGS__)

namespace {
constexpr u32 kEvalRuns = 20;
constexpr float kBigStep = 2.0f;
constexpr u32 kSmallChanges = 4;     /* published once the counter exceeds it */
constexpr u32 kStateRepeats = 5;
constexpr u32 kAcPresentRepeats = 10;
constexpr u32 kAcAbsentRepeats = 150;
constexpr u16 kModbusAirCondType = 0x8009;
constexpr u16 kSigTemp[2] = {0x1001, 0x1002};
constexpr u16 kSigState[2] = {0x1003, 0x1004};
constexpr u16 kSigAcMissing = 0x1005;
constexpr u16 kSigSysType = 0x2301;
constexpr u16 kSysTemp[2] = {0x1180, 0x1181};
constexpr u16 kSysState[2] = {0x1182, 0x1183};
constexpr u16 kSysAcConfig = 0x2251;

// Rounds halves away from zero, so both signs behave alike: 2.5 becomes 3 and -2.5 becomes -3.
float RoundHalfAway(float fValue)
{
    return (fValue >= 0.0f) ? std::trunc(fValue + 0.5f) : std::trunc(fValue - 0.5f);
}
}  // namespace

CTcSummaryImp::CTcSummaryImp(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_u32RunCount(0),
      m_u32SysType(0x8001),
      m_afLastTemp{},
      m_au32ChangeCount{},
      m_au32StateCount{},
      m_u32AcPresentCount(0),
      m_u32AcAbsentCount(0)
{
}

// Signals come first; if their block cannot be built, the alarm block is not attempted.
u16 CTcSummaryImp::Init()
{
    if (InitEquipData(g_astTcSummarySigs, TC_SUMMARY_SIG_COUNT, 1, &g_stTcSummaryRelTable) != 0) {
        LOG_TC(IVRA_LOG_ERR, "Init Tc Equip Data failed %%>_<%%");
        return 1;
    }
    if (InitEquipAlarmData(g_astTcSummaryAlarms, TC_SUMMARY_ALARM_COUNT, 1, nullptr) != 0) {
        LOG_TC(IVRA_LOG_ERR, "Init Tc Equip Alarm Data failed %%>_<%%");
        return 1;
    }
    return 0;
}

// Accepts any set call with 0 and stores nothing.
u16 CTcSummaryImp::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    (void)u16SigId;
    (void)pValue;
    return 0;
}

u16 CTcSummaryImp::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CTcSummaryImp::Run()
{
    // The test comes before the increment: the first evaluation is in run 21, and later ones
    // follow every 20 runs, in 41, 61 and so on.
    if (m_u32RunCount == kEvalRuns) {
        m_u32RunCount = 0;
        Evaluate();
    }
    ++m_u32RunCount;
    return 0;
}

CIvraEquipmentBase *CTcSummaryImp::FindSystem()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_TC(IVRA_LOG_ERR, "!");
        return nullptr;
    }
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager->GetEquipByTypeIndex(static_cast<u16>(m_u32SysType), 1, &pSystem) != 0 || pSystem == nullptr) {
        return nullptr;
    }
    return pSystem;
}

void CTcSummaryImp::Evaluate()
{
    u32 u32Type = 0;
    if (GetSigValue(kSigSysType, &u32Type) != 0) {
        LOG_TC(IVRA_LOG_ERR, "Get TC_GROUP_SYSTEM_EQUIP_TYPE failed %%>_<%%");
        return;
    }
    // Keeps the low 16 bits, the width FindSystem passes to the manager.
    m_u32SysType = u32Type & 0xFFFFu;
    if (GetEquipManager() == nullptr) {
        LOG_TC(IVRA_LOG_ERR, "!");
        return;
    }
    CIvraEquipmentBase *pSystem = FindSystem();
    if (pSystem == nullptr) {
        LOG_TC(IVRA_LOG_ERR, "GetEquipInstanceByType failed %%>_<%%");
        return;
    }
    static const char *const kTempFail[2] = {"Get Temp1 failed %>_<%", "Get Temp2 failed %>_<%"};
    for (u32 i = 0; i < 2; ++i) {
        u32 u32Raw = 0;
        if (pSystem->GetSigValue(kSysTemp[i], &u32Raw) != 0) {
            LOG_TC(IVRA_LOG_ERR, "%s", kTempFail[i]);
            u32Raw = 0;
        }
        float fTemp = 0.0f;
        // The signal value carries the float's bit pattern, so the bits are copied: 0x41C80000 is
        // 25.0, while a numeric cast would give about 1.1e9.
        memcpy(&fTemp, &u32Raw, sizeof(fTemp));
        // NaN must be caught here: in FilterTemp it would fail the step and equality tests, count
        // as a small change and finally be stored as the last value.
        FilterTemp(i, fTemp, u32Raw == IVRA_INVALID_FLOAT || !std::isfinite(fTemp));
        u32 u32State = 0;
        if (pSystem->GetSigValue(kSysState[i], &u32State) != 0) {
            LOG_TC(IVRA_LOG_ERR, "%s", (i == 0) ? kTempFail[0] : "Get Temp2 state failed");
            u32State = 0;
        }
        DebounceSensor(i, u32State);
    }
    SuperviseAirCond();
}

// Publishes a rounded temperature at once when it moved by 2 or more, and a change of 1 only after
// five passes. From 20, a reading of 21.6 rounds to 22 and is taken directly; 21.4 rounds to 21
// and has to wait. An invalid reading leaves the last value and the counter untouched.
void CTcSummaryImp::FilterTemp(u32 u32Index, float fValue, bool bInvalid)
{
    if (bInvalid) {
        (void)SetSigInvalid(kSigTemp[u32Index]);
        return;
    }
    const float fRounded = RoundHalfAway(fValue);
    const float fDiff = fRounded - m_afLastTemp[u32Index];
    if (fDiff >= kBigStep || fDiff <= -kBigStep) {
        m_au32ChangeCount[u32Index] = 0;
        (void)SetSigValue(kSigTemp[u32Index], &fRounded);
        m_afLastTemp[u32Index] = fRounded;
        return;
    }
    if (fRounded == m_afLastTemp[u32Index]) {
        m_au32ChangeCount[u32Index] = 0;
        (void)SetSigValue(kSigTemp[u32Index], &fRounded);
        return;
    }
    // Only a difference of exactly 1 gets here, as both values are whole numbers. The direction is
    // not tracked: from 20, readings of 19 and 21 add to the same count.
    if (++m_au32ChangeCount[u32Index] > kSmallChanges) {
        m_au32ChangeCount[u32Index] = 0;
        m_afLastTemp[u32Index] = fRounded;
        (void)SetSigValue(kSigTemp[u32Index], &fRounded);
    }
}

void CTcSummaryImp::DebounceSensor(u32 u32Index, u32 u32State)
{
    // States from 2 upwards share one class, so a 2 followed by a 3 continues the same run.
    const u32 u32Class = (u32State <= 1) ? u32State : 2;
    u32 *pu32Counts = m_au32StateCount[u32Index];
    for (u32 c = 0; c < 3; ++c) {
        if (c != u32Class) {
            pu32Counts[c] = 0;
        }
    }
    if (++pu32Counts[u32Class] >= kStateRepeats) {
        pu32Counts[u32Class] = 0;
        (void)SetSigValue(kSigState[u32Index], &u32State);
    }
}

// Absence needs far longer proof than presence: 150 passes against 10, about 5 minutes against 20
// seconds at one evaluation every 2 s. One pass with the opposite answer restarts the count.
void CTcSummaryImp::SuperviseAirCond()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_TC(IVRA_LOG_ERR, "!");
        return;
    }
    CIvraEquipmentBase *pSystem = FindSystem();
    if (pSystem == nullptr) {
        LOG_TC(IVRA_LOG_ERR, "!!");
        return;
    }
    u32 u32Config = 0;
    if (pSystem->GetSigValue(kSysAcConfig, &u32Config) != 0) {
        LOG_TC(IVRA_LOG_ERR, "Get SYS_SET_AC_CONFIG failed %%>_<%%");
        u32Config = 0;
    }
    // An unreadable configuration ends here too, as it was set to 0 above.
    if (u32Config == 0) {
        return;
    }
    if (pManager->GetTypeEquipNum(kModbusAirCondType) > 0) {
        m_u32AcAbsentCount = 0;
        if (++m_u32AcPresentCount >= kAcPresentRepeats) {
            m_u32AcPresentCount = 0;
            const u32 u32Missing = 0;
            (void)SetSigValue(kSigAcMissing, &u32Missing);
        }
    } else {
        m_u32AcPresentCount = 0;
        if (++m_u32AcAbsentCount >= kAcAbsentRepeats) {
            m_u32AcAbsentCount = 0;
            const u32 u32Missing = 1;
            (void)SetSigValue(kSigAcMissing, &u32Missing);
        }
    }
}
