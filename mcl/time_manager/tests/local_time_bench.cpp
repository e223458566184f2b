/*
 * Local-time conversion with daylight saving in force: UTC to local time and
 * back, over instants spread through a year (London's rule installed as the
 * time manager installs it).
 */
#include <benchmark/benchmark.h>

#include "ivra_time_zones.h"
#include "qta.h"

namespace {

const TimeZoneItem *Zone(u16 u16Id)
{
    for (const TimeZoneItem &row : g_astTimeZoneTable) {
        if (row.u16ZoneId == u16Id) {
            return &row;
        }
    }
    return nullptr;
}

void BM_UtcToLocalAndBack(benchmark::State &state)
{
    const TimeZoneItem *pLondon = Zone(99);
    if (pLondon == nullptr || QTA_TzOffsetSet(0) != 0 || QTA_TzDstInfoSet(pLondon->pstDst) != 0) {
        state.SkipWithError("London's rule cannot be installed");
        return;
    }
    constexpr u32 kStart = 1735689600u;   /* 2025-01-01 */
    constexpr u32 kStep = 3 * 3600 + 17;  /* walks every hour of the day through the year */
    u32 u32Utc = kStart;
    u64 u64Conversions = 0;
    for (auto _ : state) {
        SysTime stUtc{};
        SysTime stLocal{};
        SysTime stBack{};
        QTA_SystimeSec2Time(u32Utc, &stUtc);
        QTA_TzGmt2LocalTime(&stUtc, &stLocal);
        QTA_TzLocalTime2Gmt(&stLocal, &stBack);
        benchmark::DoNotOptimize(stBack);
        u32Utc = (u32Utc + kStep < kStart + 365u * 86400u) ? u32Utc + kStep : kStart;
        u64Conversions += 2;
    }
    state.counters["conversions/s"] = benchmark::Counter(static_cast<double>(u64Conversions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UtcToLocalAndBack);

}  // namespace

BENCHMARK_MAIN();
