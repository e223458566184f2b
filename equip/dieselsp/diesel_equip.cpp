/*
 * Supervises a diesel generator through three configured digital inputs, drives its start relay
 * and raises start, stop and ATS fault signals when a condition lasts too long. Every tenth call
 * of Run evaluates: the inputs are debounced first, then the time since the last evaluation is
 * measured, and the fault checks add it to their timers. The alarm expressions read the resulting
 * fault signals through the relation table. Commands and alarm clears reset a fault together with
 * its timers. Input numbers, levels, mains state and relay number come from the system equipment,
 * which is looked up afresh at each use.
 */
#include "diesel_equip.h"

#include <cstring>

#include "equip_alarm.h"
#include "equip_sig_access.h"
#include "ivra_cfg.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

#define LOG_DG(level, ...) IVRA_LOG(IVRA_MODULE_PLC, (level), __VA_ARGS__)

namespace {

constexpr u16 kEvalRuns = 9;          /* evaluated when the counter exceeds it: once a second */
constexpr u16 kSysType = 0x8001;
constexpr u16 kSysDgFunction = 0x2032;
constexpr u16 kSysMainsFail = 0x1122;
constexpr u16 kSysRelayNum = 0x1170;
constexpr u16 kSysRelayState = 0x2390;
constexpr u16 kSysInputState = 0x1003;
constexpr u16 kSigAts = 0x1101;
constexpr u16 kSigRunning = 0x1102;
constexpr u16 kSigStartFault = 0x1104;
constexpr u16 kSigAtsFault = 0x1105;
constexpr u16 kSigStopFault = 0x1106;
constexpr u16 kSigStartLevel = 0x2108;
constexpr u16 kSigMode = 0x2114;
// Counted in evaluations, not in calls of Run: an input must differ from its published state five
// evaluations in a row.
constexpr u32 kRepeats = 5;
// Ceiling of the fault timers in milliseconds, far above every threshold below, so a timer resting
// on it still counts as expired.
constexpr u32 kTimerCap = 0x0EFFFFFEu;
constexpr u32 kStartFaultMs = 300000;
constexpr u32 kStopFaultMs = 599999;     /* raised above it */
constexpr u32 kAtsNoAcMs = 600000;       /* raised above it */
constexpr u32 kAtsAcMs = 180000;

/* {state signal, system setting with the input number, system setting with its active level} */
struct InputRow {
    u16 u16Target;
    u16 u16NumSig;
    u16 u16LevelSig;
};
// The row order is the index into m_au32Inputs: the fault checks read 0 as the ATS state and 1 as
// the running state. It differs from the order of kSampU, which starts with 0x1102.
const InputRow kInputs[3] = {{0x1101, 0x2041, 0x2042}, {0x1102, 0x2043, 0x2044}, {0x1103, 0x2045, 0x2046}};

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1102, 2u, 0u, nullptr, 0, 0),   /* Running Status */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1101, 2u, 0u, nullptr, 0, 0),   /* ATS AC Status */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1103, 2u, 0u, nullptr, 0, 0),   /* third input */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1104, 1u, 0u, nullptr, 0, 0),   /* start fault */
    SIG_SAMPLE_ROW(kSampU, 4, 0x1105, 1u, 0u, nullptr, 0, 0),   /* ATS fault */
    SIG_SAMPLE_ROW(kSampU, 5, 0x1106, 1u, 0u, nullptr, 0, 0),   /* stop fault */
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2113, 0x5, 12.5f, 100.0f, 1.0f, nullptr),   /* Rated Power */
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2107, 0x5, 2u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 1, 0x2108, 0x5, 1u, 1u, 0u, nullptr),             /* relay level that starts */
    SIG_SET_ROW(kSetU, 2, 0x2109, 0x5, 30u, 90u, 20u, "LNSI2SI3"),       /* Battery Capacity to Start D.G. */
    SIG_SET_ROW(kSetU, 3, 0x2110, 0x5, 90u, 100u, 30u, "LNSI2SI3"),      /* Battery Capacity to Stop D.G. */
    SIG_SET_ROW(kSetU, 4, 0x2111, 0x5, 1u, 5u, 0u, "LNSI4SI5"),          /* Minimum Runtime */
    SIG_SET_ROW(kSetU, 5, 0x2112, 0x5, 12u, 100u, 6u, "LNSI4SI5"),       /* Maximum Runtime */
    SIG_SET_ROW(kSetU, 6, 0x2114, 0x4, 0u, 5u, 0u, nullptr),             /* operating mode */
    SIG_SET_ROW(kSetU, 7, 0x2115, 0x6, 0u, 0u, 0u, nullptr),             /* Clear D.G. Fault Alarm */
    SIG_SET_ROW(kSetU, 8, 0x2116, 0x6, 0u, 0u, 0u, nullptr),             /* Clear ATS Fault Alarm */
    SIG_SET_ROW(kSetU, 9, 0x2117, 0x6, 0u, 1u, 0u, nullptr),             /* start (1) / stop (0) */
    SIG_SET_ROW(kSetU, 10, 0x2118, 0x5, 5u, 100u, 1u, nullptr),          /* Running Duration */
    SIG_SET_ROW(kSetU, 11, 0x2119, 0x5, 5u, 100u, 1u, nullptr),          /* Shutdown Duration */
    SIG_SET_ROW(kSetU, 12, 0x2120, 0x5, 0u, 1u, 0u, nullptr),            /* Scheduled Shutdown */
    SIG_SET_ROW(kSetU, 13, 0x2121, 0x5, 75600u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSetU, 14, 0x2122, 0x5, 18000u, 0xFFFFFFFFu, 0u, nullptr),
};

// Each row takes its attributes from kSampU, kSetF or kSetU by position, so a row inserted in one
// of those shifts the indexes used here.
const EquipSigDesc kSigs[] = {
    {0x1102, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1101, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1103, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x1104, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[3].stAttr},
    {0x1105, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[4].stAttr},
    {0x1106, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[5].stAttr},
    {0x2113, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2107, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2108, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2109, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2110, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2111, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2112, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2114, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2115, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x2116, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
    {0x2117, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[9].stAttr},
    {0x2118, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[10].stAttr},
    {0x2119, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[11].stAttr},
    {0x2120, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[12].stAttr},
    {0x2121, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[13].stAttr},
    {0x2122, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[14].stAttr},
};

struct DieselRelTable {
    u32 u32Count;
    ExprValueRef astEntries[10];
};
/* Equipment 1 is the system equipment, 0 the generator itself. */
const DieselRelTable kRel = {10, {{1, 0x2032}, {0, 0x2120}, {0, 0x2109}, {0, 0x2110}, {0, 0x2111}, {0, 0x2112},
                                  {0, 0x1103}, {0, 0x1104}, {0, 0x1106}, {0, 0x1105}}};

const EquipAlarmDesc kAlarms[] = {
    {0x2bc0, 0x1, 50, 50, "EQSI6 2", nullptr},
    {0x2bc1, 0x8, 0, 0, "EQSI7 1", "EQSI7 0"},   /* Diesel Generator Start Fault */
    {0x2bc2, 0x8, 0, 0, "EQSI8 1", "EQSI8 0"},   /* Diesel Generator Stop Fault */
    {0x2bc3, 0x8, 0, 0, "EQSI9 1", "EQSI9 0"},   /* ATS Fault */
};

// Adds without wrapping past the cap. When the elapsed time exceeds the cap, the subtraction
// itself wraps, which is why the second test is needed. Example: 299000 plus 1000 gives 300000,
// while a timer already at the cap stays there.
u32 AddCapped(u32 u32Timer, u32 u32Elapsed)
{
    return (u32Timer >= kTimerCap - u32Elapsed || u32Elapsed > kTimerCap) ? kTimerCap : u32Timer + u32Elapsed;
}

}  // namespace

const EquipSigDesc *const g_pstDieselSigs = kSigs;
const u32 g_u32DieselSigCount = sizeof(kSigs) / sizeof(kSigs[0]);
const EquipAlarmDesc *const g_pstDieselAlarms = kAlarms;
const u32 g_u32DieselAlarmCount = sizeof(kAlarms) / sizeof(kAlarms[0]);

CDieselEquipment::CDieselEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_u16RunCount(0),
      m_au32Inputs{},
      m_au16Debounce{},
      m_u32StartTimer(0),
      m_u32StopTimer(0),
      m_u32AtsNoAcTimer(0),
      m_u32AtsAcTimer(0),
      m_u32LastMs(0),
      m_bHaveLastMs(false)
{
}

// Returns the first error code and leaves the remaining steps undone.
u16 CDieselEquipment::Init()
{
    u16 u16Ret = InitEquipData(kSigs, static_cast<u16>(sizeof(kSigs) / sizeof(kSigs[0])), 1, &kRel);
    if (u16Ret != 0) {
        LOG_DG(IVRA_LOG_ERR, "DieselSp InitEquipData error !");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(kAlarms, static_cast<u16>(sizeof(kAlarms) / sizeof(kAlarms[0])), 1, nullptr);
    if (u16Ret != 0) {
        LOG_DG(IVRA_LOG_ERR, "DieselSp InitEquipAlarmData error !");
        return u16Ret;
    }
    // Puts the relay in the stop position. It has to follow InitEquipData because DriveRelay reads
    // the start level from this equipment's own signals. Without a system equipment or a relay
    // number nothing is driven, and Init still succeeds.
    DriveRelay(0);
    return 0;
}

u16 CDieselEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

// Returns null when there is no manager or the lookup fails. No pointer is kept, so a system
// equipment registered later is found at the next evaluation.
CIvraEquipmentBase *CDieselEquipment::FindSystem()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kSysType, 1, &pSystem) != 0) {
        return nullptr;
    }
    return pSystem;
}

void CDieselEquipment::Put(u16 u16SigId, u32 u32Value) { (void)SetSigValue(u16SigId, &u32Value); }

u16 CDieselEquipment::Run()
{
    // The counter goes from 0 to 10 before it exceeds 9, so nine calls pass and the tenth
    // evaluates.
    if (++m_u16RunCount > kEvalRuns) {
        m_u16RunCount = 0;
        Evaluate();
    }
    return 0;
}

void CDieselEquipment::Evaluate()
{
    // Must come before the fault checks, which work on the debounced copies it stores in
    // m_au32Inputs.
    ReadInputs();
    // Taken once for all checks: ElapsedMs moves its reference time forward, so a second call in
    // the same evaluation would return almost nothing.
    const u32 u32Elapsed = ElapsedMs();
    CIvraEquipmentBase *pSystem = FindSystem();
    StartFault(pSystem, u32Elapsed);
    StopFault(u32Elapsed);
    AtsFault(pSystem, u32Elapsed);
}

void CDieselEquipment::ReadInputs()
{
    CIvraEquipmentBase *pSystem = FindSystem();
    for (u32 i = 0; i < 3; ++i) {
        const InputRow &row = kInputs[i];
        const u32 u32Num = (pSystem != nullptr) ? EquipGetU32(pSystem, row.u16NumSig) : 0;
        // Number 0 means no input; a missing system equipment also reads as 0, so pSystem is not
        // null past this block. The published 0 is neither active (2) nor inactive (1), so no
        // fault condition that tests this input can hold.
        if (u32Num == 0 || u32Num > 7) {
            m_au16Debounce[i] = 0;
            m_au32Inputs[i] = 0;
            Put(row.u16Target, 0);
            continue;
        }
        const u32 u32Level = EquipGetU32(pSystem, row.u16LevelSig);
        // The state signals follow the base id by input number: input 3 is read from 0x1006.
        const u32 u32State = EquipGetU32(pSystem, static_cast<u16>(kSysInputState + u32Num));
        const u32 u32Target = (u32State == u32Level) ? 2u : 1u;
        const u32 u32Current = EquipGetU32(this, row.u16Target);
        if (u32Target == u32Current) {
            // A single reading equal to the published state restarts the count. With 1 published,
            // four active readings and one inactive reading change nothing; five active readings
            // in a row publish 2 on the fifth.
            m_au16Debounce[i] = 0;
        } else if (++m_au16Debounce[i] >= kRepeats) {
            /* cleared with the write: a change right after it is debounced in full again */
            m_au16Debounce[i] = 0;
            Put(row.u16Target, u32Target);
        }
        // Read back from the signal, so the fault checks see the debounced state and not the raw
        // reading.
        m_au32Inputs[i] = EquipGetU32(this, row.u16Target);
    }
}

// Measures within the minute only, from seconds and milliseconds, so calls must come less than a
// minute apart. The first call returns 0 because it takes the current time as its reference.
u32 CDieselEquipment::ElapsedMs()
{
    SysTime stNow{};
    (void)IVRA_GetLocalTime(&stNow);
    const u32 u32Now = static_cast<u32>(stNow.u8Second) * 1000u + stNow.u32MilliSec;
    if (!m_bHaveLastMs) {
        m_bHaveLastMs = true;
        m_u32LastMs = u32Now;
    }
    s32 s32Elapsed = static_cast<s32>(u32Now) - static_cast<s32>(m_u32LastMs);
    // The minute has rolled over: from 59500 to 500 the difference is -59000, and adding 60000
    // gives the true 1000 ms.
    if (s32Elapsed < 0) {
        s32Elapsed += 60000;
    }
    m_u32LastMs = u32Now;
    return (s32Elapsed > 60000) ? 1000u : static_cast<u32>(s32Elapsed);
}

void CDieselEquipment::StartFault(CIvraEquipmentBase *pSystem, u32 u32Elapsed)
{
    const u32 u32Function = (pSystem != nullptr) ? EquipGetU32(pSystem, kSysDgFunction) : 0;
    // Only functions 2 and 3 supervise the start. A missing system equipment reads as 0 and leaves
    // here too, so pSystem is valid below.
    if (u32Function != 2 && u32Function != 3) {
        Put(kSigStartFault, 0);
        return;
    }
    const u32 u32MainsFail = EquipGetU32(pSystem, kSysMainsFail);
    // Mains back with the generator running ends the fault. The same mains state resets the timer
    // below, so the fault cannot be raised again in this evaluation.
    if (m_au32Inputs[1] == 2 && u32MainsFail == 0) {
        Put(kSigStartFault, 0);
    }
    const u32 u32Mode = EquipGetU32(this, kSigMode);
    if ((u32Mode == 1 || u32Mode == 2) && u32MainsFail == 1) {
        m_u32StartTimer = AddCapped(m_u32StartTimer, u32Elapsed);
    } else {
        m_u32StartTimer = 0;
    }
    // At one evaluation a second this takes about 300 evaluations without a break; one evaluation
    // outside the condition starts the count over.
    if (m_u32StartTimer >= kStartFaultMs) {
        Put(kSigStartFault, 1);
    }
}

// Times a generator that still runs in mode 0, 3 or 4. Leaving the condition resets the timer but
// not the raised signal, which stays until command 0x2115 or the clear of alarm 0x2bc2.
void CDieselEquipment::StopFault(u32 u32Elapsed)
{
    const u32 u32Mode = EquipGetU32(this, kSigMode);
    if ((u32Mode == 0 || u32Mode == 3 || u32Mode == 4) && m_au32Inputs[1] == 2) {
        m_u32StopTimer = AddCapped(m_u32StopTimer, u32Elapsed);
    } else {
        m_u32StopTimer = 0;
    }
    if (m_u32StopTimer > kStopFaultMs) {
        Put(kSigStopFault, 1);
    }
}

void CDieselEquipment::AtsFault(CIvraEquipmentBase *pSystem, u32 u32Elapsed)
{
    const u32 u32Function = (pSystem != nullptr) ? EquipGetU32(pSystem, kSysDgFunction) : 0;
    if (u32Function != 2 && u32Function != 3) {
        Put(kSigAtsFault, 0);
        return;
    }
    const u32 u32MainsFail = EquipGetU32(pSystem, kSysMainsFail);
    // The two conditions exclude each other, since they need opposite ATS and mains states, so at
    // most one of the two timers runs at a time.
    if (m_au32Inputs[0] == 1 && u32MainsFail == 1) {
        m_u32AtsNoAcTimer = AddCapped(m_u32AtsNoAcTimer, u32Elapsed);
    } else {
        m_u32AtsNoAcTimer = 0;
    }
    const u32 u32Mode = EquipGetU32(this, kSigMode);
    if ((u32Mode == 0 || u32Mode == 3 || u32Mode == 4) && m_au32Inputs[0] == 2 && m_au32Inputs[1] == 1 &&
        u32MainsFail == 0) {
        m_u32AtsAcTimer = AddCapped(m_u32AtsAcTimer, u32Elapsed);
    } else {
        m_u32AtsAcTimer = 0;
    }
    // The limits differ at the edge: 600000 ms without AC is not yet a fault, while exactly 180000
    // ms with AC is. The signal is not lowered here when the condition ends.
    if (m_u32AtsNoAcTimer > kAtsNoAcMs || m_u32AtsAcTimer >= kAtsAcMs) {
        Put(kSigAtsFault, 1);
    }
}

void CDieselEquipment::DriveRelay(u32 u32Command)
{
    CIvraEquipmentBase *pSystem = FindSystem();
    const u32 u32Relay = (pSystem != nullptr) ? EquipGetU32(pSystem, kSysRelayNum) : 0;
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (u32Relay == 0 || pCfg == nullptr) {
        return;
    }
    /* row r of the relay table holds relay r's device id */
    const u16 u16Device = pCfg->GetDoDevId(static_cast<u16>(u32Relay));
    const u32 u32Level = EquipGetU32(this, kSigStartLevel);
    // Stop is the inverse of the start level: with level 1, start writes 1 and stop 0; with level
    // 0, start writes 0 and stop 1.
    const u32 u32Output = (u32Command != 0) ? u32Level : ((u32Level == 0) ? 1u : 0u);
    // Without a device id the hardware write is skipped, but the relay state signal is still
    // updated; relay 2 is at 0x2392.
    if (u16Device != 0) {
        (void)IVRA_DoWrite(u16Device, u32Output, 0);
    }
    (void)EquipSetU32(pSystem, static_cast<u16>(kSysRelayState + u32Relay), u32Output);
}

// Acts on three command signals, ignores other ids and returns 0 in every case. The two clear
// commands do not look at the value.
u16 CDieselEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (u16SigId == 0x2115) {
        Put(kSigStartFault, 0);
        Put(kSigStopFault, 0);
        // The timers go with the signals: one left above its limit would raise the fault again at
        // the next evaluation. If the condition persists, the full delay runs again.
        m_u32StartTimer = 0;
        m_u32StopTimer = 0;
    } else if (u16SigId == 0x2116) {
        Put(kSigAtsFault, 0);
        m_u32AtsNoAcTimer = 0;
        m_u32AtsAcTimer = 0;
    } else if (u16SigId == 0x2117 && pValue != nullptr) {
        u32 u32Command = 0;
        // pValue must point to at least four bytes; copying them makes no demand on its alignment.
        memcpy(&u32Command, pValue, sizeof(u32Command));
        DriveRelay(u32Command);
    }
    return 0;
}

// Resets one fault per alarm, where command 0x2115 resets the start and stop faults together.
// Other alarm ids, including 0x2bc0, change nothing.
u16 CDieselEquipment::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId == 0x2bc1) {
        Put(kSigStartFault, 0);
        m_u32StartTimer = 0;
    } else if (u16AlarmId == 0x2bc2) {
        Put(kSigStopFault, 0);
        m_u32StopTimer = 0;
    } else if (u16AlarmId == 0x2bc3) {
        Put(kSigAtsFault, 0);
        m_u32AtsNoAcTimer = 0;
        m_u32AtsAcTimer = 0;
    }
    return 0;
}
