/*
 * The battery group's performance records: the 32 items it reports, the
 * status record and the per-second list. Nothing is reported during the
 * start-up runs while the sampler settles.
 */
#include <cmath>
#include <cstring>

#include "batt_group_equip.h"
#include "batt_group_perf.h"
#include "batt_histogram.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"

#define LOG_BR(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u8 kMax = 1;
constexpr u8 kSum = 3;
constexpr u8 kLast = 4;
constexpr u8 kU32 = 2;
constexpr u8 kFloat = 3;
constexpr u32 kDayToYear = 0x40008880u;     /* day, week, month, year */
constexpr u32 kEnergyMask = 0xC00088C0u;    /* hour, day, week, month, year and bit 31 */
constexpr u32 kStatusMask = 0xA0000000u;    /* uncertain and bit 31 */

const ProductPerfEntry kGroupPerfEntries[BATT_GROUP_PERF_COUNT] = {
    {0x3002, 0, kLast, kFloat},        {0x301E, 0, kLast, kFloat},        {0x301F, 0, kLast, kFloat},
    {0x300B, kDayToYear, kMax, kFloat}, {0x300C, kDayToYear, kMax, kFloat}, {0x300E, kDayToYear, kSum, kFloat},
    {0x300F, kDayToYear, kSum, kFloat}, {0x3006, kDayToYear, kSum, kFloat}, {0x3010, kDayToYear, kSum, kFloat},
    {0x300D, kDayToYear, kSum, kFloat}, {0x3011, kDayToYear, kSum, kU32},   {0x3012, kDayToYear, kSum, kU32},
    {0x3013, kEnergyMask, kSum, kFloat},
    {0x3020, kDayToYear, kSum, kFloat}, {0x3021, kDayToYear, kSum, kFloat}, {0x3022, kDayToYear, kSum, kFloat},
    {0x3023, kDayToYear, kSum, kFloat}, {0x3024, kDayToYear, kSum, kFloat}, {0x3025, kDayToYear, kSum, kFloat},
    {0x3026, kDayToYear, kSum, kU32},   {0x3027, kDayToYear, kSum, kU32},   {0x3028, kDayToYear, kSum, kU32},
    {0x3029, kDayToYear, kSum, kU32},   {0x302A, kDayToYear, kSum, kU32},   {0x302B, kDayToYear, kSum, kU32},
    {0x302C, kDayToYear, kSum, kFloat}, {0x302D, kDayToYear, kSum, kFloat}, {0x302E, kDayToYear, kSum, kFloat},
    {0x302F, kDayToYear, kSum, kFloat}, {0x3030, kDayToYear, kSum, kFloat}, {0x3031, kDayToYear, kSum, kFloat},
    {0x301C, kStatusMask, kLast, kU32},
};

struct PerSecondRow {
    u16 u16PerfId;
    u16 u16ValueSig;
    u16 u16EnableSig;
    u16 u16PeriodSig;
};

const PerSecondRow kPerSecondRows[] = {
    {0x3002, 0x1060, 0x2110, 0x2111},
    {0x301E, 0x1029, 0x2112, 0x2113},
    {0x301F, 0x10BF, 0x2114, 0x2115},
};

constexpr u16 kStatusEnableSig = 0x20FE;
constexpr u16 kStatusSig = 0x1055;
constexpr u16 kStatusPerfId = 0x301C;

struct RecordStatics {
    BattStatusRecord stStatus{0xFFFF, 0};
    u32 u32LastSecond = 0;
    bool bHaveSecond = false;
    u32 u32PrevStatus = 3;   /* for the start counts */
    u32 u32DischargeMin = 0;
    u32 u32ChargeMin = 0;
    u32 u32EqualizeMin = 0;
    bool bFirstEpisodes = true;   /* restore the stored discharge and charge */
    bool bFirstEqualize = true;   /* restore the stored equalized charge */
    double dEnergy = 0.0;         /* running discharged energy (kWh) */
};

float NoNan(float f) { return std::isnan(f) ? 0.0f : f; }
RecordStatics g_stRec;

}  // namespace

void CBattGroupRecordsResetStatics() { g_stRec = RecordStatics{}; }

const ProductPerfEntry *BattGroupPerfEntries() { return kGroupPerfEntries; }

void CBattGroupEquipment::PerformanceStep()
{
    StatusRecord();
    const u32 u32Now = GetSecondNow();
    if (g_stRec.bHaveSecond && u32Now == g_stRec.u32LastSecond) {
        return;
    }
    /* the first second seen counts as a step of 1 */
    m_u32Seconds += g_stRec.bHaveSecond ? BattSecondsAdvance(g_stRec.u32LastSecond, u32Now) : 1u;
    g_stRec.u32LastSecond = u32Now;
    g_stRec.bHaveSecond = true;
    PerSecondRecords();
    if (m_u32Seconds >= 60) {
        m_u32Seconds = 0;
        MinuteStatistics();
    }
}

void CBattGroupEquipment::StatusRecord()
{
    if (EquipGetU32(this, kStatusEnableSig) != 0) {
        return;
    }
    const u32 u32Status = EquipGetU32(this, kStatusSig);
    if (BattStatusRecordStep(&g_stRec.stStatus, u32Status) == 0) {
        return;
    }
    const u16 u16Ret = ReportPerformance(&m_stPerf, kStatusPerfId, &u32Status, 0);
    if (u16Ret != 0) {
        LOG_BR(IVRA_LOG_INF, "Ret Err(%d)!", static_cast<int>(u16Ret));
    }
}

void CBattGroupEquipment::PerSecondRecords()
{
    for (const PerSecondRow &row : kPerSecondRows) {
        if (EquipGetU32(this, row.u16EnableSig) != 0) {
            continue;
        }
        const float fValue = EquipGetFloat(this, row.u16ValueSig);
        const u16 u16Ret =
            ReportPerformance(&m_stPerf, row.u16PerfId, &fValue, BattPeriodMask(EquipGetU32(this, row.u16PeriodSig)));
        if (u16Ret != 0) {
            LOG_BR(IVRA_LOG_ERR, "ReportPerformance err %d", static_cast<int>(u16Ret));
        }
    }
}

bool CBattGroupEquipment::BatteryPresent()
{
    return !(EquipGetU32(this, 0x102A) == 2 || EquipGetU32(this, 0x2042) <= 5 || EquipGetU32(this, 0x2070) == 0);
}

void CBattGroupEquipment::ReportFloat(u16 u16PerfId, float fValue)
{
    const u16 u16Ret = ReportPerformance(&m_stPerf, u16PerfId, &fValue, 0);
    if (u16Ret != 0) {
        LOG_BR(IVRA_LOG_ERR, "ReportPerformance err %d", static_cast<int>(u16Ret));
    }
}

void CBattGroupEquipment::ReportU32(u16 u16PerfId, u32 u32Value)
{
    const u16 u16Ret = ReportPerformance(&m_stPerf, u16PerfId, &u32Value, 0);
    if (u16Ret != 0) {
        LOG_BR(IVRA_LOG_ERR, "ReportPerformance err %d", static_cast<int>(u16Ret));
    }
}

/* Lifetime hours, energy, start counts, episodes, charge modes and high temperature. */
void CBattGroupEquipment::MinuteStatistics()
{
    const u32 u32S = EquipGetU32(this, 0x208B);
    const bool bPresent = BatteryPresent();
    const bool bCharging = (u32S == 0 || u32S == 1) && bPresent;
    /* 1: lifetime hours */
    if (bCharging) {
        (void)EquipSetFloat(this, 0x2095, EquipGetFloat(this, 0x2095) + BATT_PERF_MINUTE_H);
    }
    if (u32S == 3) {
        (void)EquipSetFloat(this, 0x2094, EquipGetFloat(this, 0x2094) + BATT_PERF_MINUTE_H);
    }
    ReportFloat(0x3006, (u32S == 2) ? BATT_PERF_MINUTE_H : 0.0f);
    /* 2: energy; an invalid voltage or current (NaN) counts as 0 */
    float fV = 0.0f;
    if (GetSysSig(0x1101, &fV) == 0) {
        fV = NoNan(fV);
        const float fI = NoNan(EquipGetFloat(this, 0x1029));
        ReportFloat(0x3013, (u32S == 2) ? std::fabs(fV * fI / 60.0f) / 1000.0f : 0.0f);
    }
    /* 3: start counts */
    if (!bPresent) {
        g_stRec.u32PrevStatus = 3;
        ReportU32(0x3012, 0);
        ReportU32(0x3011, 0);
    } else {
        const u32 u32Prev = g_stRec.u32PrevStatus;
        const bool bChargeStart = u32Prev != 0 && u32Prev != 1 && (u32S == 0 || u32S == 1);
        ReportU32(0x3011, bChargeStart ? 1u : 0u);
        if (bChargeStart) {
            (void)EquipSetU32(this, 0x2071, EquipGetU32(this, 0x2071) + 1);
        }
        const bool bDischargeStart = u32Prev != 2 && u32S == 2;
        ReportU32(0x3012, bDischargeStart ? 1u : 0u);
        if (bDischargeStart) {
            (void)EquipSetU32(this, 0x2072, EquipGetU32(this, 0x2072) + 1);
        }
        g_stRec.u32PrevStatus = u32S;
    }
    /* 4: episodes, only with the system equipment */
    if (m_pSystem != nullptr) {
        Episodes(u32S, bPresent);
    }
    /* 5: charge modes */
    ReportFloat(0x300F, (u32S == 0 && bPresent) ? BATT_PERF_MINUTE_H : 0.0f);
    ReportFloat(0x300E, (u32S == 1) ? BATT_PERF_MINUTE_H : 0.0f);
    ReportFloat(0x3010, (u32S == 3) ? BATT_PERF_MINUTE_H : 0.0f);
    /* 6: high temperature */
    ReportFloat(0x300D, EquipAlarmActive(this, 0x02BF) ? BATT_PERF_MINUTE_H : 0.0f);
}

void CBattGroupEquipment::CloseDischarge(float fHours, float fEnergy)
{
    const u16 u16Class = static_cast<u16>(BattDurationClass(fHours));
    ReportU32(static_cast<u16>(0x3026 + u16Class), 1);
    ReportFloat(static_cast<u16>(0x3020 + u16Class), fHours);
    ReportFloat(static_cast<u16>(0x302C + u16Class), fEnergy);
    (void)BattHistogramAdd(this, 11 + BattHistogramBin(fHours), 1);
}

void CBattGroupEquipment::Episodes(u32 u32S, bool bPresent)
{
    /* a: the episodes running at the restart end on its first minute */
    if (g_stRec.bFirstEpisodes) {
        g_stRec.bFirstEpisodes = false;
        const u32 u32StoredMin = EquipGetU32(this, 0x211A);
        if (u32StoredMin != 0) {
            const float fHours = static_cast<float>(u32StoredMin) / 60.0f;
            CloseDischarge(fHours, NoNan(EquipGetFloat(this, 0x211B)));
            ReportFloat(0x300C, fHours);
            (void)EquipSetU32(this, 0x211A, 0);
            (void)EquipSetFloat(this, 0x211B, 0.0f);
        }
        const u32 u32StoredCharge = EquipGetU32(this, 0x2122);
        if (u32StoredCharge != 0) {
            ReportFloat(0x300B, static_cast<float>(u32StoredCharge) / 60.0f);
            (void)EquipSetU32(this, 0x2122, 0);
        }
    }
    /* b: discharge */
    if (u32S == 2) {
        ++g_stRec.u32DischargeMin;
        float fV = 0.0f;
        (void)GetSysSig(0x1101, &fV);
        const double dPower = static_cast<double>(NoNan(fV)) * NoNan(EquipGetFloat(this, 0x1029));
        g_stRec.dEnergy += std::fabs(dPower * BATT_PERF_MINUTE_H) / 1000.0;
        if (g_stRec.u32DischargeMin % 5 == 0) {
            (void)EquipSetFloat(this, 0x211B, static_cast<float>(g_stRec.dEnergy));
            (void)EquipSetU32(this, 0x211A, g_stRec.u32DischargeMin);
        }
        ReportFloat(0x300C, 0.0f);
    } else {
        float fHours = 0.0f;
        if (g_stRec.u32DischargeMin != 0) {
            (void)EquipSetU32(this, 0x211A, 0);
            (void)EquipSetFloat(this, 0x211B, 0.0f);
            fHours = static_cast<float>(g_stRec.u32DischargeMin) / 60.0f;
            CloseDischarge(fHours, static_cast<float>(g_stRec.dEnergy));
        }
        ReportFloat(0x300C, fHours);
        g_stRec.u32DischargeMin = 0;
        g_stRec.dEnergy = 0.0;
    }
    /* d: the class items of every minute */
    for (u16 u16Id = 0x3020; u16Id <= 0x3031; ++u16Id) {
        if (u16Id >= 0x3026 && u16Id <= 0x302B) {
            ReportU32(u16Id, 0);
        } else {
            ReportFloat(u16Id, 0.0f);
        }
    }
    /* e: charge */
    if ((u32S == 0 || u32S == 1) && bPresent) {
        if (++g_stRec.u32ChargeMin % 5 == 0) {
            (void)EquipSetU32(this, 0x2122, g_stRec.u32ChargeMin);
        }
        ReportFloat(0x300B, 0.0f);
    } else {
        float fHours = 0.0f;
        if (g_stRec.u32ChargeMin != 0) {
            (void)EquipSetU32(this, 0x2122, 0);
            fHours = static_cast<float>(g_stRec.u32ChargeMin) / 60.0f;
        }
        ReportFloat(0x300B, fHours);
        g_stRec.u32ChargeMin = 0;
    }
    /* f: equalized charge */
    if (g_stRec.bFirstEqualize) {
        g_stRec.bFirstEqualize = false;
        const u32 u32Stored = EquipGetU32(this, 0x2124);
        if (u32Stored != 0) {
            (void)BattHistogramAdd(this, 1 + BattHistogramBin(static_cast<float>(u32Stored) / 60.0f), 1);
            (void)EquipSetU32(this, 0x2124, 0);
        }
    }
    if (u32S == 1 && bPresent) {
        if (++g_stRec.u32EqualizeMin % 5 == 0) {
            (void)EquipSetU32(this, 0x2124, g_stRec.u32EqualizeMin);
        }
    } else if (g_stRec.u32EqualizeMin != 0) {
        (void)EquipSetU32(this, 0x2124, 0);
        (void)BattHistogramAdd(this, 1 + BattHistogramBin(static_cast<float>(g_stRec.u32EqualizeMin) / 60.0f), 1);
        g_stRec.u32EqualizeMin = 0;
    }
}

void CBattGroupEquipment::InitPerfContext()
{
    m_stPerf = ProductPerfTable{kGroupPerfEntries, BATT_GROUP_PERF_COUNT, GetEquipId()};
    /* the longest charge and discharge of the day start from no episode */
    ReportFloat(0x300B, 0.0f);
    ReportFloat(0x300C, 0.0f);
}

void CBattGroupEquipment::InitRecordPeriods()
{
    for (u32 i = 0; i < BATT_GROUP_PER_SECOND_ROWS; ++i) {
        m_au8PerfPeriod[i] = static_cast<u8>(EquipGetU32(this, kPerSecondRows[i].u16PeriodSig));
    }
}

bool CBattGroupEquipment::RecordSetSig(u16 u16SigId, const void *pValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, 4);
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (u16SigId == kStatusEnableSig) {
        if (u32Value == 1 && pPerf != nullptr) {
            const PerfValueKey stKey = {GetEquipId(), kStatusPerfId, 29, kU32};
            const u8 u8Off = 0;
            (void)pPerf->SetCollected(&stKey, &u8Off, 1);
        }
        return true;
    }
    for (u32 i = 0; i < BATT_GROUP_PER_SECOND_ROWS; ++i) {
        const PerSecondRow &row = kPerSecondRows[i];
        if (u16SigId == row.u16PeriodSig) {
            const PerfValueKey stKey = {GetEquipId(), row.u16PerfId, m_au8PerfPeriod[i], kFloat};
            const u8 u8New = static_cast<u8>(u32Value);
            const u16 u16Ret = (pPerf == nullptr) ? 1 : pPerf->ChangePeriods(&stKey, &u8New, 1);
            if (u16Ret != 0) {
                LOG_BR(IVRA_LOG_ERR, "MMMModify perf Period err %d", static_cast<int>(u16Ret));
            }
            m_au8PerfPeriod[i] = u8New;
            return true;
        }
        if (u16SigId == row.u16EnableSig) {
            if (u32Value == 1) {
                const PerfValueKey stKey = {GetEquipId(), row.u16PerfId,
                                           static_cast<u8>(EquipGetU32(this, row.u16PeriodSig)), kFloat};
                const u8 u8Off = 0;
                const u16 u16Ret = (pPerf == nullptr) ? 1 : pPerf->SetCollected(&stKey, &u8Off, 1);
                if (u16Ret != 0) {
                    LOG_BR(IVRA_LOG_ERR, "MMMModifyEnable err %d", static_cast<int>(u16Ret));
                }
            }
            return true;
        }
    }
    return false;
}

u16 CBattGroupEquipment::ResumeDefault()
{
    LOG_BR(IVRA_LOG_DBG, "ppppperfperiod resume to default");
    const u32 u32One = 1;
    const u32 u32Zero = 0;
    for (const PerSecondRow &row : kPerSecondRows) {
        (void)SetSig(GetEquipId(), row.u16PeriodSig, &u32One);
        (void)SetSig(GetEquipId(), row.u16EnableSig, &u32Zero);
    }
    (void)SetSig(GetEquipId(), kStatusEnableSig, &u32Zero);
    return 0;
}

u16 CBattGroupEquipment::ImportSigValue()
{
    LOG_BR(IVRA_LOG_ERR, "ImportSigValue");
    ShuntTopology();
    for (const PerSecondRow &row : kPerSecondRows) {
        const u32 u32Period = EquipGetU32(this, row.u16PeriodSig);
        const u32 u32Enable = EquipGetU32(this, row.u16EnableSig);
        (void)SetSig(GetEquipId(), row.u16PeriodSig, &u32Period);
        (void)SetSig(GetEquipId(), row.u16EnableSig, &u32Enable);
    }
    const u32 u32Status = EquipGetU32(this, kStatusEnableSig);
    (void)SetSig(GetEquipId(), kStatusEnableSig, &u32Status);
    return 0;
}
