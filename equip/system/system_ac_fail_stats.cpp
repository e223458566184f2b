/*
 * The system equipment's energy step and its mains-failure statistics: once
 * per elapsed second of the millisecond count the DC load power and the
 * energies of the last second; every ten minutes the 15-day histories of
 * mains-failure alarms and of battery supply, the operating days and the
 * mains-quality class with the failure hours of the last 15 days (0x2206).
 */
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "batt_histogram.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_product_public.h"
#include "ivra_public.h"
#include "system_equip.h"

// Turns the system's present signals into performance items and supply histories, with
// RunPerfItems() as the single entry. Time is measured from the millisecond count and not from the
// number of runs. In a second's step the power signals are computed first, then reported, then the
// configurable records are handled, and last the accumulated totals are copied back to signals.
// The ten-minute step keeps day histories in signals and derives the supply class from them. State
// between runs is held in m_stPerf, while the lengths, counters and histories that are read back
// later are stored as signals.
#define LOG_PF(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kStartupRuns = 200;       /* runs while the counter is at most this do nothing */
constexpr float kTenMinutes = 600.0f;
// Six ten-minute slots an hour for 24 hours.
constexpr u32 kSlotsPerDay = 144;
constexpr u32 kDaysMax = 65535;
constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kBattGroupType = 0x8004;
constexpr u32 kFailSaveSeconds = 300;
// Marks a row whose value is computed in ReportStep() or read from several signals.
constexpr u16 kNoSource = 0;

// One bit per period code: Mask({6}) is 64, and kMaskEnergy becomes 0xC00088C0. Codes must be
// below 32; a larger one is an invalid shift and fails to compile in a constant.
constexpr u32 Mask(std::initializer_list<u32> codes)
{
    u32 u32Mask = 0;
    for (u32 u32Code : codes) {
        u32Mask |= 1u << u32Code;
    }
    return u32Mask;
}

constexpr u32 kMaskEnergy = Mask({6, 7, 11, 15, 30, 31});
constexpr u32 kMaskLong = Mask({7, 11, 15, 30});

/* The performance items of the system equipment. */
const ProductPerfEntry kPerfEntries[SYS_PERF_ENTRIES] = {
    {0x3101, 0, 4, 3},           {0x3102, 0, 4, 3},          {0x3103, kMaskEnergy, 3, 3}, {0x3104, kMaskEnergy, 3, 3},
    {0x3105, kMaskLong, 3, 3},   {0x3106, kMaskLong, 1, 3},  {0x3107, kMaskLong, 2, 3},   {0x3108, kMaskLong, 3, 2},
    {0x3109, kMaskLong, 1, 3},   {0x3110, kMaskLong, 1, 3},  {0x3111, kMaskLong, 2, 3},   {0x3143, kMaskLong, 1, 3},
    {0x3144, kMaskLong, 2, 3},   {0x313C, kMaskLong, 2, 3},  {0x313D, kMaskEnergy, 3, 3}, {0x3136, 0, 4, 3},
    {0x3137, 0, 4, 3},           {0x3138, 0, 4, 3},          {0x3139, 0, 4, 3},           {0x313A, 0, 4, 3},
    {0x313B, 0, 4, 3},           {0x313E, Mask({29, 31}), 4, 2}, {0x3112, Mask({6}), 3, 3}, {0x313F, Mask({6}), 3, 3},
    {0x3140, 0, 4, 3},           {0x3141, 0, 4, 3},          {0x3142, 0, 4, 3},
};

/* The items walked every second, with their source signal. */
struct ReportRow {
    u16 u16PerfId;
    u16 u16SigId;
};
const ReportRow kReportRows[] = {
    {0x3101, 0x1113}, {0x3102, 0x1101}, {0x3103, 0x1152}, {0x3104, 0x1153}, {0x313D, 0x1153}, {0x3105, kNoSource},
    {0x3106, 0x1154}, {0x3107, 0x1154}, {0x3108, kNoSource}, {0x3109, kNoSource}, {0x3110, kNoSource},
    {0x3111, kNoSource}, {0x3143, kNoSource}, {0x3144, kNoSource}, {0x3112, kNoSource}, {0x313F, kNoSource},
    {0x313C, 0x1101}, {0x3136, 0x1103}, {0x3137, 0x1133}, {0x3138, 0x1134}, {0x3139, 0x1135}, {0x313A, 0x1102},
    {0x313B, 0x1114}, {0x3140, 0x1133}, {0x3141, 0x1134}, {0x3142, 0x1135},
};

// Index into g_astSysRecordRows. RecordStep() treats this row specially by its position, so
// reordering that table means changing this number too.
constexpr u32 kPowerSupplyRow = 8;
const SysRecordRow *const kRecordRows = g_astSysRecordRows;

// The same codes as in kMaskLong; keep the two in step.
const u8 kLongCodes[] = {7, 11, 15, 30};
const u8 kInvalidCodes[] = {11, 6, 7, 15, 30};

bool IsVoltageExtreme(u16 u16PerfId)
{
    return u16PerfId == 0x3110 || u16PerfId == 0x3111 || u16PerfId == 0x3143 || u16PerfId == 0x3144;
}

/* The item's value of one period no longer counts. */
void MarkInvalid(u16 u16EquipId, u16 u16PerfId, u8 u8Period)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    const PerfValueKey stKey = {u16EquipId, u16PerfId, u8Period, IVRA_PERF_TYPE_FLOAT};
    const u8 u8Off = 0;
    (void)pPerf->SetActive(&stKey, &u8Off, 1);
}

/* Removes the item of one period; a refusal is returned. */
u16 RemovePeriod(u16 u16EquipId, u16 u16PerfId, u8 u8Period)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    const PerfValueKey stKey = {u16EquipId, u16PerfId, u8Period, IVRA_PERF_TYPE_FLOAT};
    const u8 u8Off = 0;
    return pPerf->SetCollected(&stKey, &u8Off, 1);
}

// Stops at the first refusal. Without a performance manager RemovePeriod() returns 1, so the walk
// ends after one attempt.
void RemoveLongPeriods(u16 u16EquipId, u16 u16PerfId)
{
    for (u8 u8Code : kLongCodes) {
        if (RemovePeriod(u16EquipId, u16PerfId, u8Code) != 0) {
            break;
        }
    }
}

bool ValidFloat(float f)
{
    // The validity check works on the raw word, so the bits are copied and not converted.
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

float OrZero(float f) { return ValidFloat(f) ? f : 0.0f; }

CIvraEquipmentBase *FirstOfType(CIvraEquipManager *pManager, u16 u16Type)
{
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(u16Type, 1, &pEquip) != 0) {
        return nullptr;
    }
    return pEquip;
}

/* Day 0 moves to day 1 and so on; day 14 is dropped and today starts at 0. */
void RollDays(u8 au8Days[SYS_HISTORY_DAYS])
{
    // The ranges overlap, which memcpy does not allow. The move comes before the clearing, or
    // today's count would be lost: 5, 2, 0 becomes 0, 5, 2.
    memmove(&au8Days[1], &au8Days[0], SYS_HISTORY_DAYS - 1);
    au8Days[0] = 0;
}

}  // namespace

void CSystemEquipment::RunPerfItems()
{
    /* 1: nothing during the first 201 runs */
    if (m_stPerf.u16StartupRuns <= kStartupRuns) {
        ++m_stPerf.u16StartupRuns;
        return;
    }
    /* 2 */
    if (m_stPerf.u32TableReady == 0) {
        m_stPerf.u32TableReady = 1;
        // Every report call passes this table, so it is filled before the first of them. The
        // record rows' period settings are noted at the same time; a row without a period signal
        // gets 0.
        m_stPerfTable = {kPerfEntries, SYS_PERF_ENTRIES, GetEquipId()};
        for (u32 i = 0; i < SYS_RECORD_ROWS && m_pu32PerfBlock != nullptr; ++i) {
            m_pu32PerfBlock[i] = (kRecordRows[i].u16PeriodSig != 0) ? EquipGetU32(this, kRecordRows[i].u16PeriodSig) : 0;
        }
    }
    /* 3: a count that went back restarts the interval */
    const u32 u32Now = GetMillSecNow();
    // Also covers the first pass and the wrap of the 32-bit count after about 49.7 days. The
    // elapsed time is then 0 and the time since the last step is dropped, where a plain
    // subtraction on a reset count would give a huge interval.
    if (!m_stPerf.bHaveMs || u32Now < m_stPerf.u32LastMs) {
        m_stPerf.u32LastMs = u32Now;
        m_stPerf.bHaveMs = true;
    }
    const u32 u32Elapsed = u32Now - m_stPerf.u32LastMs;
    /* 4 */
    if (u32Elapsed > 999) {
        // The whole gap goes into one step: 1250 ms gives one step of 1.25 s. Nothing is carried
        // over, because the last time is set to now.
        const float fDt = static_cast<float>(u32Elapsed) / 1000.0f;
        m_stPerf.u32LastMs = u32Now;
        m_stPerf.fTenMinuteSeconds = static_cast<float>(static_cast<double>(m_stPerf.fTenMinuteSeconds) + fDt);
        // Must run before ReportStep(), which reports the signals 0x1152 to 0x1154 written here.
        PowerStep();
        ReportStep(fDt);
        RecordStep();
        TotalsStep();
    }
    /* 5 */
    if (m_stPerf.fTenMinuteSeconds >= kTenMinutes) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS: ten min");
        // Subtracting keeps the remainder, so 600.4 s leaves 0.4 s and the slots do not drift.
        // After a long gap the surplus is worked off with one ten-minute step per run.
        m_stPerf.fTenMinuteSeconds -= kTenMinutes;
        TenMinuteStep();
    }
}

// Refreshes the power in kW and the energies of one second in kWh. For example 54 V and 100 A give
// 5.4 kW in 0x1154 and 5.4 / 3600 = 0.0015 kWh in 0x1152.
void CSystemEquipment::PowerStep()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        const float fAcPower = OrZero(EquipGetFloat(FirstOfType(pManager, kRectGroupType), 0x1046));
        (void)EquipSetFloat(this, 0x1153, static_cast<float>(fAcPower * 0.001 / 3600.0));
    }
    /* an invalid voltage or current counts as 0, as in the energy totals */
    const float fVolt = OrZero(EquipGetFloat(this, 0x1101));
    const float fCurr = OrZero(EquipGetFloat(this, 0x1102));
    const float fPowerKw = static_cast<float>(static_cast<double>(fVolt) * fCurr * 0.001);
    (void)EquipSetFloat(this, 0x1152, static_cast<float>(fPowerKw / 3600.0));
    (void)EquipSetFloat(this, 0x1154, fPowerKw);
}

// Passes the signal's raw word on under the item's id; a signal that cannot be read reports
// nothing.
void CSystemEquipment::ReportSignal(u16 u16PerfId, u16 u16SigId)
{
    u32 u32Raw = 0;
    if (GetSigValue(u16SigId, &u32Raw) != 0) {
        return;
    }
    if (IsVoltageExtreme(u16PerfId)) {
        float fValue;
        memcpy(&fValue, &u32Raw, 4);
        // A phase reading 0 would otherwise enter the voltage extremes as if it were a measured
        // value.
        if (std::fabs(fValue) <= 1e-5f) {
            return;
        }
    }
    (void)ReportPerformance(&m_stPerfTable, u16PerfId, &u32Raw, 0);
}

void CSystemEquipment::ReportFloat(u16 u16PerfId, float fValue)
{
    (void)ReportPerformance(&m_stPerfTable, u16PerfId, &fValue, 0);
}

void CSystemEquipment::CountMainsFailure()
{
    (void)BattHistogramAdd(FirstOfType(GetEquipManager(), kBattGroupType), 0, 1);
}

// Returns hours, and a value other than 0 only in the step where the mains is back. A failure of
// 7200 s returns 0 while it lasts and then 2.0 once. Must be called once per report step, since it
// adds fDt to the running length itself.
float CSystemEquipment::LongestFailure(u32 u32Ok, float fDt)
{
    /* the failure that ran when the program stopped: its saved length once */
    if (m_stPerf.u8FirstCall != 0) {
        m_stPerf.u8FirstCall = 0;
        const float fSaved = EquipGetFloat(this, 0x2456);
        if (ValidFloat(fSaved) && std::fabs(fSaved) > 1e-5f) {
            // Reported and then cleared, so the same saved length is not reported again at the
            // next start.
            ReportFloat(0x3109, fSaved / 3600.0f);
            (void)EquipSetFloat(this, 0x2456, 0.0f);
        }
    }
    float fValue = 0;
    if (u32Ok == 1) {
        fValue = m_stPerf.fFailSeconds / 3600.0f;
        // Limits the write of 0x2456 to the end of a failure; without the test it would be written
        // every second while the mains is good.
        if (m_stPerf.fFailSeconds > 1e-5f) {
            m_stPerf.u32FailSaveCount = 0;
            m_stPerf.fFailSeconds = 0;
            (void)EquipSetFloat(this, 0x2456, 0.0f);
        }
        m_stPerf.fFailSeconds = 0;
    } else {
        m_stPerf.fFailSeconds += fDt;
        // The old count is compared, so the 300th failing step saves the length. With steps of one
        // second that is every five minutes, and a stop loses at most the part since the last
        // save.
        if (m_stPerf.u32FailSaveCount++ == kFailSaveSeconds - 1) {
            m_stPerf.u32FailSaveCount = 0;
            (void)EquipSetFloat(this, 0x2456, m_stPerf.fFailSeconds);
        }
    }
    return fValue;
}

void CSystemEquipment::ReportStep(float fDt)
{
    /* an unreadable or not yet sampled status counts as no failure */
    u32 u32Failed = EquipGetU32(this, 0x1122);
    // The invalid marker has bit 0 set and would otherwise be taken for a failure.
    if (u32Failed == IVRA_INVALID_U32) {
        u32Failed = 0;
    }
    const u32 u32Ok = 1u - (u32Failed & 1u);
    const u16 u16Equip = GetEquipId();
    for (const ReportRow &row : kReportRows) {
        switch (row.u16PerfId) {
            case 0x3104:
            case 0x313D: {
                const u32 u32Supply = EquipGetU32(this, 0x1190);
                // Both items take their energy from 0x1153, and 0x1190 decides which one receives
                // it: 0 for 0x3104, 1 for 0x313D. With another value both are marked as not
                // counting.
                if (u32Supply == ((row.u16PerfId == 0x3104) ? 0u : 1u)) {
                    ReportSignal(row.u16PerfId, row.u16SigId);
                } else {
                    for (u8 u8Code : kInvalidCodes) {
                        MarkInvalid(u16Equip, row.u16PerfId, u8Code);
                    }
                }
                break;
            }
            case 0x3103:
            case 0x3106:
            case 0x3107:
            case 0x313C:
                ReportSignal(row.u16PerfId, row.u16SigId);
                break;
            case 0x3105:
                // Failure time in hours: a failing step of 1 s adds 1/3600, a good one adds 0.
                ReportFloat(0x3105, static_cast<float>(u32Failed) * 1.0f * fDt / 3600.0f);
                break;
            case 0x3108: {
                u32 u32Start = 0;
                // Only the change from 0 to 1 is a new failure. A failure lasting ten steps
                // reports 1 once and 0 nine times.
                if (u32Failed == 1 && m_stPerf.u32LastFailed == 0) {
                    u32Start = 1;
                    CountMainsFailure();
                }
                (void)ReportPerformance(&m_stPerfTable, 0x3108, &u32Start, 0);
                break;
            }
            case 0x3109:
                ReportFloat(0x3109, LongestFailure(u32Ok, fDt));
                break;
            case 0x3110:
            case 0x3111:
                // The AC type in 0x2021 selects the voltage items. Type 2 uses 0x3143 and 0x3144
                // with three signals, the other types use 0x3110 and 0x3111 with four; the pair
                // not in use has its long periods removed.
                if (EquipGetU32(this, 0x2021) == 2) {
                    RemoveLongPeriods(u16Equip, row.u16PerfId);
                } else {
                    for (u16 u16Sig = 0x1265; u16Sig <= 0x1268; ++u16Sig) {
                        ReportSignal(row.u16PerfId, u16Sig);
                    }
                }
                break;
            case 0x3143:
            case 0x3144:
                if (EquipGetU32(this, 0x2021) == 2) {
                    for (u16 u16Sig = 0x1269; u16Sig <= 0x126B; ++u16Sig) {
                        ReportSignal(row.u16PerfId, u16Sig);
                    }
                } else {
                    RemoveLongPeriods(u16Equip, row.u16PerfId);
                }
                break;
            case 0x3112:
            case 0x313F:
                if (EquipGetU32(this, 0x1190) == ((row.u16PerfId == 0x3112) ? 0u : 1u)) {
                    // Running time in hours for the supply state in use, split between 0x3112 and
                    // 0x313F by the same rule as the energies.
                    ReportFloat(row.u16PerfId, fDt / 3600.0f);
                } else {
                    MarkInvalid(u16Equip, row.u16PerfId, IVRA_PERF_PERIOD_HOUR);
                }
                break;
            // The table's remaining rows have no action in this walk.
            default:
                break;
        }
    }
    // Set after the loop, because the row of 0x3108 compares it with the new status to find the
    // start of a failure.
    m_stPerf.u32LastFailed = u32Failed;
}

// Handles the records whose enabling and period are settings. An enable signal of 0 means on; any
// other value skips the row.
void CSystemEquipment::RecordStep()
{
    for (u32 i = 0; i < SYS_RECORD_ROWS; ++i) {
        const SysRecordRow &row = kRecordRows[i];
        if (i == kPowerSupplyRow) {
            if (EquipGetU32(this, row.u16EnableSig, 1) != 0) {
                continue;
            }
            const u32 u32Supply = EquipGetU32(this, 0x1190, 3);
            // The supply state is recorded on a change only, so a steady state adds no entries.
            if (u32Supply == m_stPerf.u32LastSupply) {
                continue;
            }
            (void)ReportPerformance(&m_stPerfTable, row.u16PerfId, &u32Supply, 0);
            LOG_PF(IVRA_LOG_ERR, "EQ_SYS: PowerSupply=%x", static_cast<unsigned>(u32Supply));
            m_stPerf.u32LastSupply = u32Supply;
            continue;
        }
        const u32 u32Enable = EquipGetU32(this, row.u16EnableSig);
        const u32 u32Period = EquipGetU32(this, row.u16PeriodSig);
        // A shift by 32 or more is undefined, so an invalid or too large period gives an empty
        // mask.
        const u32 u32Mask = (u32Period < 32) ? (1u << u32Period) : 0u;
        if (u32Enable != 0) {
            continue;
        }
        const u32 u32AcType = EquipGetU32(this, 0x2021);
        const u16 u16Id = row.u16PerfId;
        // Each AC type has its own voltage or current records: 0 keeps 0x3136, 1 keeps 0x3137 to
        // 0x3139, and 2 keeps 0x3140 to 0x3142. The items 0x3101 and 0x313B also depend on a
        // setting that must not be 0.
        const bool bOff = (u16Id == 0x3136 && u32AcType != 0) ||
                          ((u16Id == 0x3137 || u16Id == 0x3138 || u16Id == 0x3139) && u32AcType != 1) ||
                          ((u16Id == 0x3140 || u16Id == 0x3141 || u16Id == 0x3142) && u32AcType != 2) ||
                          (u16Id == 0x3101 && EquipGetU32(this, 0x2030) == 0) ||
                          (u16Id == 0x313B && EquipGetU32(this, 0x2031) == 0);
        if (bOff) {
            CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
            if (pPerf == nullptr) {
                // Ends the whole walk and not just this row, since later rows would need the same
                // manager.
                return;
            }
            const PerfValueKey stKey = {GetEquipId(), u16Id, static_cast<u8>(u32Period), IVRA_PERF_TYPE_FLOAT};
            const u8 u8Off = 0;
            (void)pPerf->SetCollected(&stKey, &u8Off, 1);
            continue;
        }
        u32 u32Raw = 0;
        if (GetSigValue(row.u16SigId, &u32Raw) == 0) {
            (void)ReportPerformance(&m_stPerfTable, u16Id, &u32Raw, u32Mask);
        }
    }
}

// Copies the accumulated energies into 0x1328 to 0x132A. It runs after the reports, so the totals
// include the present step; when a value cannot be read the signal keeps its last one.
void CSystemEquipment::TotalsStep()
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    const u16 au16Items[3][2] = {{0x3104, 0x1328}, {0x313D, 0x1329}, {0x3103, 0x132A}};
    for (const auto &item : au16Items) {
        const PerfValueKey stKey = {GetEquipId(), item[0], IVRA_PERF_PERIOD_NONE, IVRA_PERF_TYPE_FLOAT};
        u32 u32Raw = 0;
        u32 u32Start = 0;
        if (pPerf->GetValue(&stKey, &u32Raw, &u32Start) == 0) {
            (void)SetSigValue(item[1], &u32Raw);
        }
    }
}

// The order matters for the last two: ClassifySupply() reads the history 0x2205 and the day count
// that SupplyHistoryStep() has just updated.
void CSystemEquipment::TenMinuteStep()
{
    AlarmHistoryStep();
    SupplyHistoryStep();
    ClassifySupply();
}

void CSystemEquipment::AlarmHistoryStep()
{
    u32 u32Counter = EquipGetU32(this, 0x2184) + 1;
    // The array starts at zero, so a history that cannot be read counts as empty days.
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2185, au8Days);
    if (EquipAlarmActive(this, 0x060E) || EquipAlarmActive(this, 0x27E4)) {
        // At most one count per slot, so a day reaches 144 at the highest and fits in a byte.
        ++au8Days[0];
    }
    // Checked after the slot was counted, so slot 144 still belongs to the ending day.
    if ((u32Counter & 0xFFu) == kSlotsPerDay) {
        u32Counter = 0;
        RollDays(au8Days);
    }
    LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Perform Day = %d\n", static_cast<int>(u32Counter));
    for (u32 i = 0; i < SYS_HISTORY_DAYS; ++i) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Ac Fail Time Day%d = %d\n", static_cast<int>(i), au8Days[i]);
    }
    (void)EquipSetU32(this, 0x2184, u32Counter);
    (void)SetSigValue(0x2185, au8Days);
}

void CSystemEquipment::SupplyHistoryStep()
{
    CIvraEquipmentBase *pBatt = FirstOfType(GetEquipManager(), kBattGroupType);
    // Without a battery group the slot is not counted at all, and neither the counter nor the
    // history moves.
    if (pBatt == nullptr) {
        return;
    }
    const u32 u32Status = EquipGetU32(pBatt, 0x1055);
    const u32 u32OffReason = EquipGetU32(pBatt, 0x2042);
    u32 u32Counter = EquipGetU32(this, 0x2186) + 1;
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2205, au8Days);
    if (u32Status == 2 || u32OffReason <= 2) {
        ++au8Days[0];
    }
    if ((u32Counter & 0xFFu) >= kSlotsPerDay) {
        m_u32Cnt15Days = EquipGetU32(this, 0x2606);
        // Saturates instead of wrapping: 65533 becomes 65534, and from there it goes to 65535 and
        // stays. A wrap to 0 would make ClassifySupply() treat an old site as new.
        m_u32Cnt15Days = (m_u32Cnt15Days >= kDaysMax - 1) ? kDaysMax : m_u32Cnt15Days + 1;
        (void)EquipSetU32(this, 0x2606, m_u32Cnt15Days);
        u32Counter = 0;
        RollDays(au8Days);
    }
    for (u32 i = 0; i < SYS_HISTORY_DAYS; ++i) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS:  Elec Fail Time Day%d = %d\n", static_cast<int>(i), au8Days[i]);
    }
    (void)EquipSetU32(this, 0x2186, u32Counter);
    (void)SetSigValue(0x2205, au8Days);
}

void CSystemEquipment::ClassifySupply()
{
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2205, au8Days);
    u32 u32Slots = 0;
    for (u8 u8Day : au8Days) {
        u32Slots += u8Day;
    }
    // Six slots make an hour: 45 slots are 7.5 h, stored as 8 in 0x2206. The full range is 15 x
    // 144 = 2160 slots, or 360 h.
    const float fHours = static_cast<float>(u32Slots / 6.0);
    const u32 u32Whole = static_cast<u32>(fHours + 0.5f);
    const bool bFewDays = m_u32Cnt15Days <= 15;
    if (bFewDays) {
        (void)SetSigInvalid(0x2206);
    } else {
        (void)EquipSetU32(this, 0x2206, u32Whole);
    }
    u32 u32Class = 4;
    // The class is taken from the unrounded hours: 181 slots are 30.17 h, which is stored as 30
    // but falls in class 3. Exactly 5 h is still class 1, exactly 30 h class 2, and exactly 120 h
    // already class 4.
    if (fHours <= 5.0f) {
        u32Class = 1;
    } else if (fHours <= 30.0f) {
        u32Class = 2;
    } else if (fHours < 120.0f) {
        u32Class = 3;
    }
    // Up to 15 operating days the history is not full, so class 3 replaces the computed one and
    // 0x2206 is left invalid. The sixteenth day is the first with a real result.
    if (bFewDays) {
        u32Class = 3;
    }
    LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Elec Type = %d,u32ElecFailTime = %d,m_u32Cnt15Days = %d", static_cast<int>(u32Class),
           static_cast<int>(u32Whole), static_cast<int>(m_u32Cnt15Days));
    (void)EquipSetU32(this, 0x1157, u32Class);
}
