/*
 * CPU time of the operator work of one logic cycle: 60 DELAY commands, each
 * with a full history (a new sample every second for the whole 1808-tick
 * window), each recording a new sample and reading 900 s back. Printed as
 * the median and 99th percentile of one cycle and its share of the 1 s tick
 * (the period measured).
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "ivra_public.h"
#include "plc_ops.h"

namespace {

constexpr double kPeriodS = 1.0;
constexpr u32 kCommands = 60;
constexpr u32 kCycles = 2000;

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_PlcDelayCycle(benchmark::State &state)
{
    std::vector<PlcDelay *> histories(kCommands, nullptr);
    u32 u32Tick = 0;
    PlcValue stR{};
    auto cycle = [&]() {
        for (u32 c = 0; c < kCommands; ++c) {
            const PlcOperands stOps = {{IVRA_TYPE_S32, u32Tick + c}, {IVRA_TYPE_U32, 900}, {IVRA_TYPE_S32, 0},
                                       {IVRA_TYPE_U32, 0}};
            (void)PlcOpDelay(stOps, &histories[c], u32Tick, 0, &stR);
        }
        ++u32Tick;
    };
    for (u32 i = 0; i < PLC_DELAY_WINDOW + 10; ++i) {
        cycle();  /* fill every history to its window */
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kCycles; ++i) {
            const double dStart = Now();
            cycle();
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    benchmark::DoNotOptimize(stR);
    for (PlcDelay *p : histories) {
        PlcFreeDelay(p);
    }
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_us"] = cycles[cycles.size() / 2] * 1e6;
    state.counters["p99_us"] = cycles[cycles.size() * 99 / 100] * 1e6;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["tick_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
BENCHMARK(BM_PlcDelayCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
