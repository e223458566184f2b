/*
 * Board-input benchmarks through the simulated devices: DRV_AdcRead of the
 * 112-word block of the block converter and DRV_DiRead of the unit's inputs
 * (32 line requests of /dev/di), each as calls per second beside the rate
 * the equipment models need (one call per 100 ms equipment cycle).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"

namespace {

constexpr double kCycleCallsPerSecond = 10.0;   /* one call per 100 ms cycle */

/* The run's board with both converters open, made on first use and removed at the end of the run. */
bool Prepare()
{
    static zevbench::BenchBoard s_board;
    static const bool s_bReady = s_board.Ok() && DRV_AdcInit(ADC1_ID) == 0 && DRV_DiInit() == 0;
    return s_bReady;
}

void Report(benchmark::State &state)
{
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cycle_calls_per_s"] = kCycleCallsPerSecond;
}

void BM_AdcReadBlock112(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("board not ready");
        return;
    }
    u16 au16Block[112];
    for (auto _ : state) {
        benchmark::DoNotOptimize(DRV_AdcRead(ADC1_ID, au16Block, 112));
    }
    Report(state);
}
BENCHMARK(BM_AdcReadBlock112)->UseRealTime();

void BM_DiRead(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("board not ready");
        return;
    }
    u32 au32Words[5];
    for (auto _ : state) {
        benchmark::DoNotOptimize(DRV_DiRead(au32Words, 5));
    }
    Report(state);
}
BENCHMARK(BM_DiRead)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
