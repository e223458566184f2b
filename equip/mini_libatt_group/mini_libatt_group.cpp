/* The mini lithium battery group: its schedule, summaries, energy report, relays and setting gates. */
#include "mini_libatt_group.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_product_public.h"
#include "ivra_public.h"

#define LOG_MLG(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "mini_libatt_group", __LINE__, __VA_ARGS__)

namespace {

// Calls of Run per round. The three tick counters start at zero and use the same limit, so
// sampling, summaries and relay control fall due in the same call, the tenth, twentieth and so on.
constexpr s16 kEvery = 10;
// Every 50th call of EnergyReport sends nothing. The time stamp is left alone then, so the next
// report covers the skipped interval too.
constexpr u16 kPerfSkip = 50;
constexpr u32 kAllPeriods = 0x80000000u;
constexpr u8 kKindSum = 3;
constexpr u8 kTypeFloat = 3;
constexpr double kBusVolts = 48.0;
constexpr u32 kConnected = 6;
constexpr u32 kMgrOff = 4;
constexpr u16 kSysType = 0x8001;
constexpr u16 kSysCtrlMode = 0x2101;
constexpr u16 kModuleType = 0x9015;
constexpr float kOverVolt = 63.0f;
constexpr u16 kAlmFuseBreak = 0x396D;
// Fallback for signals that cannot be read. It equals none of the values tested for, so an
// unreadable signal fails those comparisons.
constexpr u32 kInvalid = 0xFFFFFFFFu;

/* group signal: the modules' alarm */
const u16 kSummaries[4][2] = {{0x1008, 0x34BE}, {0x1009, 0x34BF}, {0x100A, 0x34C0}, {0x100B, 0x34BD}};

// Shared by all group objects, unlike the tick counters, which belong to each object.
u16 g_u16PerfCalls = 0;

// Finds the first device of the system type; indexes count from 1. Callers must expect null, both
// without a manager and without such a device.
CIvraEquipmentBase *SystemEquip()
{
    CIvraEquipManager *pMgr = GetEquipManager();
    CIvraEquipmentBase *pSys = nullptr;
    if (pMgr == nullptr || pMgr->GetEquipByTypeIndex(kSysType, 1, &pSys) != 0) {
        return nullptr;
    }
    return pSys;
}

}  // namespace

/* clang-format off */
const AcbSampProfile g_stMiniLiSampProfile = {
    0x2009, 0x2008, 0x2006, 0x2007, 0x20D0, 0x103E, 0x1012,
    0x1029, 0x102A, 0x102B,
    0x1060, 0x1059, 0x1003, 0x1004, true,
    0x1040, 0x1057, 0x1032, 0x101D, 0x200C,
    "Comm Mode Volt Sample Disivor is Zero! ",
};
/* clang-format on */

void CMiniLiBattGroup::ResetStatics() { g_u16PerfCalls = 0; }

CMiniLiBattGroup::CMiniLiBattGroup(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle), m_clSampler(this, &g_stMiniLiSampProfile)
{
}

// Alarms are set up before signals, and the sampler starts only when both have succeeded, since it
// runs on the signals.
u16 CMiniLiBattGroup::Init()
{
    if (InitEquipAlarmData(g_astMiniLiGroupAlarms, MLG_ALARM_NUM, 1, nullptr) != 0) {
        LOG_MLG(IVRA_LOG_ERR, "InitEquipAlarmData Failed!");
        return 1;
    }
    const u16 u16Ret = InitEquipData(g_astMiniLiGroupSigs, MLG_SIG_NUM, 1, g_pMiniLiGroupRelTable);
    if (u16Ret == 0) {
        m_clSampler.Start();
    }
    return u16Ret;
}

u16 CMiniLiBattGroup::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CMiniLiBattGroup::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    u32 u32Value = 0;
    // Copied before the id is known, so pValue must point to four readable bytes for every
    // setting, float ones included. memcpy also copes with an unaligned pointer.
    memcpy(&u32Value, pValue, 4);
    switch (u16SigId) {
    case MLG_SET_CAUSE:
        m_clSampler.StartPresenceNow();
        // Uses the cause from this request, where Run reads the stored one.
        RelayControl(u32Value);
        return 0;
    case MLG_SET_ONOFF: {
        SetSigRequestInfo stReq = {};
        // An external request from the energy management is accepted at once. Any other needs the
        // system's 0x2101 to read 1; a missing system device or an unreadable signal refuses it.
        if (GetSetSigRequest(MLG_SET_ONOFF, &stReq) == 0 && stReq.u16Internal == 0 &&
            stReq.u16Requester == IVRA_MODULE_ENERGY_MANAGE) {
            return 0;
        }
        CIvraEquipmentBase *pSys = SystemEquip();
        return (pSys != nullptr && EquipGetU32(pSys, kSysCtrlMode, kInvalid) == 1) ? 0 : 1;
    }
    case MLG_SET_CLEAR:
        (void)EquipSetU32(this, MLG_SET_DELETE, u32Value);
        return 0;
    default:
        return 0;
    }
}

u16 CMiniLiBattGroup::Run()
{
    // Sampling comes before the summaries, so those work on values taken in the same call.
    if (++m_sSampleTick >= kEvery) {
        m_sSampleTick = 0;
        m_clSampler.Sample();
    }
    if (++m_sSecondTick >= kEvery) {
        m_sSecondTick = 0;
        Summaries();
    }
    EnergyReport();
    if (++m_usRelayTick >= static_cast<u16>(kEvery)) {
        m_usRelayTick = 0;
        // If the cause cannot be read it counts as connected, and RelayControl then passes false.
        RelayControl(EquipGetU32(this, MLG_SET_CAUSE, kConnected));
    }
    m_clSampler.RelayHold();
    return 0;
}

void CMiniLiBattGroup::Summaries()
{
    m_clSampler.InputsInUse();
    OverVoltage();
    PresenceBits();
    (void)EquipSetU32(this, 0x1055, EquipGetU32(this, MLG_SET_MGR_STATE, kInvalid));
    BatterySummaries();
}

void CMiniLiBattGroup::OverVoltage()
{
    /* the voltage inputs as sampled; the walk ends at the first enabled input without a value */
    u32 u32Over = 0;
    for (u16 i = 0; i < 12; ++i) {
        if (EquipGetU32(this, static_cast<u16>(0x20D0 + i)) == 0) {
            continue;
        }
        // Read as raw bits because the fallback pattern is a NaN when taken as a float and would
        // never compare equal to itself.
        const u32 u32Raw = EquipGetU32(this, static_cast<u16>(0x1032 + i), kInvalid);
        if (u32Raw == kInvalid) {
            break;
        }
        float fV = 0.0f;
        memcpy(&fV, &u32Raw, 4);
        // Both limits are exclusive: 63.0 V is no over-voltage, 63.1 V and -63.1 V are.
        if (fV > kOverVolt || fV < -kOverVolt) {
            u32Over = 1;
            break;
        }
    }
    (void)EquipSetU32(this, MLG_SIG_OVER_VOLT, u32Over);
}

void CMiniLiBattGroup::PresenceBits()
{
    // When no check is due, the stored presence bits stay as they are.
    if (!m_clSampler.PresenceDue()) {
        return;
    }
    const bool bConnected = EquipGetU32(this, MLG_SET_DISCONNECTED, kInvalid) == 0;
    const bool bFuseBreak = EquipAlarmActive(this, kAlmFuseBreak);
    // Starts from the stored word, so bits 12 and up survive; the loop decides bits 0 to 11 only.
    u32 u32Bits = EquipGetU32(this, MLG_SIG_PRESENCE);
    for (u32 i = 0; i < 12; ++i) {
        const float fV = EquipGetFloat(this, static_cast<u16>(0x1032 + i));
        const float fAbs = (fV < 0.0f) ? -fV : fV;
        // Below 0.3 V the bit is always cleared. 0.35 V counts only during a fuse-break alarm,
        // 0.45 V also while the battery is connected.
        if (fAbs >= 0.3f && ((fAbs > 0.4f && bConnected) || bFuseBreak)) {
            u32Bits |= 1u << i;
        } else {
            u32Bits &= ~(1u << i);
        }
    }
    (void)EquipSetU32(this, MLG_SIG_PRESENCE, u32Bits);
}

void CMiniLiBattGroup::BatterySummaries()
{
    CIvraEquipManager *pMgr = GetEquipManager();
    if (pMgr == nullptr) {
        return;
    }
    const u16 u16Num = pMgr->GetTypeEquipNum(kModuleType);
    (void)EquipSetU32(this, MLG_SIG_COUNT, u16Num);
    for (const auto &row : kSummaries) {
        u32 u32Any = 0;
        // Stops at the first module with the alarm. Without modules the loop does not run and the
        // summary is written as 0.
        for (u16 i = 1; i <= u16Num && u32Any == 0; ++i) {
            CIvraEquipmentBase *pBatt = nullptr;
            if (pMgr->GetEquipByTypeIndex(kModuleType, i, &pBatt) == 0 && EquipAlarmActive(pBatt, row[1])) {
                u32Any = 1;
            }
        }
        (void)EquipSetU32(this, row[0], u32Any);
    }
}

void CMiniLiBattGroup::EnergyReport()
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    if (++g_u16PerfCalls >= kPerfSkip) {
        g_u16PerfCalls = 0;
        return;
    }
    const u32 u32Now = GetMillSecNow();
    u32 u32Ms = 0;
    if (m_bPerfStarted) {   /* the first report only starts the clock */
        u32Ms = (u32Now >= m_ulLastPerfMs) ? u32Now - m_ulLastPerfMs : (0xFFFFFFFFu - m_ulLastPerfMs) + u32Now;
    }
    m_bPerfStarted = true;
    m_ulLastPerfMs = u32Now;
    const double dSec = u32Ms / 1000.0;
    const float fCurr = EquipGetFloat(this, MLG_SIG_BATT_CURR, 0.0f);
    // A negative current is discharge; otherwise 0 is reported. The result is in kWh: -10 A over
    // 100 ms is 480 W x 0.1 s = 48 J, and 48 / 3600000 is about 0.0000133.
    const float fKwh = (fCurr < 0.0f) ? static_cast<float>(fCurr * -kBusVolts * dSec / 3600000.0) : 0.0f;
    const PerfReport stReport = {GetEquipId(), MLG_PERF_DISCHARGE, kAllPeriods};
    const u16 u16Ret = pPerf->ReportValue(&stReport, kKindSum, &fKwh, kTypeFloat);
    if (u16Ret != 0) {
        LOG_MLG(IVRA_LOG_ERR, "%d", u16Ret);
    }
}

void CMiniLiBattGroup::RelayControl(u32 u32Cause)
{
    // True only when all three hold, for example cause 3, manager state 4 and disconnected 1.
    // RelayPulse is called with false as well, so it hears of every round.
    m_clSampler.RelayPulse(u32Cause != kConnected && EquipGetU32(this, MLG_SET_MGR_STATE) == kMgrOff &&
                           EquipGetU32(this, MLG_SET_DISCONNECTED) == 1);
}
