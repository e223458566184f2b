#include "batt_group_perf.h"

namespace {
constexpr u32 kStatusDischarging = 2;
constexpr u32 kDischargeReportRuns = 45;
}

u32 BattDurationClass(float fHours)
{
    static const float afEdges[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    u32 u32Class = 0;
    while (u32Class < sizeof(afEdges) / sizeof(afEdges[0]) && fHours > afEdges[u32Class]) {
        ++u32Class;
    }
    return u32Class;
}

u32 BattHistogramBin(float fHours)
{
    static const float afEdges[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f};
    u32 u32Bin = 0;
    while (u32Bin < sizeof(afEdges) / sizeof(afEdges[0]) && fHours > afEdges[u32Bin]) {
        ++u32Bin;
    }
    return u32Bin;
}

u32 BattSecondsAdvance(u32 u32Last, u32 u32Now)
{
    const s32 s32Diff = static_cast<s32>(u32Now - u32Last);
    return (s32Diff > 2 || s32Diff < 0) ? 1u : static_cast<u32>(s32Diff);
}

u32 BattPeriodMask(u32 u32Period)
{
    return (u32Period >= 32) ? 0u : (1u << u32Period);
}

void BattStatusRecordInit(BattStatusRecord *pstRecord)
{
    pstRecord->u32LastReported = 0xFFFF;
    pstRecord->u32DischargeRuns = 0;
}

u8 BattStatusRecordStep(BattStatusRecord *pstRecord, u32 u32Status)
{
    if (u32Status != kStatusDischarging) {
        pstRecord->u32DischargeRuns = 0;
    } else if (pstRecord->u32DischargeRuns > kDischargeReportRuns - 1) {
        pstRecord->u32DischargeRuns = kDischargeReportRuns + 1;   /* held past the report */
    } else {
        ++pstRecord->u32DischargeRuns;
    }
    if (u32Status == pstRecord->u32LastReported && pstRecord->u32DischargeRuns != kDischargeReportRuns) {
        return 0;
    }
    pstRecord->u32LastReported = u32Status;
    return (u32Status == kStatusDischarging && pstRecord->u32DischargeRuns < kDischargeReportRuns) ? 0 : 1;
}
