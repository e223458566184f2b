/* Full-screen prints of the 128 x 48 panel through the simulated device:
 * prints per second, beside a one-pixel print measured in the same run. */
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_board.h"
#include "drv_adapter.h"
#include "drv_lcd.h"

namespace {

struct BoardForBench {
    zevbench::BenchBoard board;
    BoardForBench() { DRV_LcdInit(LCD0_ID); }
};

BoardForBench &Board()
{
    static BoardForBench board;
    return board;
}

void PrintArea(benchmark::State &state, u16 u16Width, u16 u16Height)
{
    Board();
    std::vector<u8> bitmap(static_cast<size_t>(u16Height) * ((u16Width + 7) / 8), 0x5A);
    for (auto _ : state) {
        if (DRV_LcdPrintf(LCD0_ID, 0, 0, u16Width, u16Height, bitmap.data()) != 0) {
            state.SkipWithError("print failed");
            break;
        }
    }
    state.counters["prints_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

void BM_LcdFullScreen(benchmark::State &state) { PrintArea(state, 128, 48); }
void BM_LcdOnePixelBaseline(benchmark::State &state) { PrintArea(state, 1, 1); }

BENCHMARK(BM_LcdFullScreen);
BENCHMARK(BM_LcdOnePixelBaseline);

}  // namespace

BENCHMARK_MAIN();
