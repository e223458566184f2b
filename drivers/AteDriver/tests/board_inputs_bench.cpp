/*
 * Board-input benchmarks through the simulated devices: DRV_AdcRead of the
 * 112-word block of the block converter and DRV_DiRead of the unit's inputs
 * (32 line requests of /dev/di), each as calls per second beside the rate
 * the equipment models need (one call per 100 ms equipment cycle).
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_dido.h"

namespace {

constexpr double kCycleCallsPerSecond = 10.0;   /* one call per 100 ms cycle */

std::string g_strRoot;

bool Prepare()
{
    if (!g_strRoot.empty()) {
        return true;
    }
    char szTemplate[] = "/tmp/zev-bench-XXXXXX";
    g_strRoot = mkdtemp(szTemplate);
    BRD_SetRoot(g_strRoot.c_str());
    BRD_Init();
    atexit([]() {
        BRD_StopProcessesOf(g_strRoot.c_str(), getpid());
        nftw(g_strRoot.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    });
    return DRV_AdcInit(ADC1_ID) == 0 && DRV_DiInit() == 0;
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
