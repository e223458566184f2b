/*
 * Adapter log benchmark: entries per second when 8 tasks log at once, beside
 * the rate of one task alone measured in the same run.
 */
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench_board.h"
#include "drv_adp_log.h"
#include "qta.h"

namespace {

/* The run's board, made on first use and removed at the end of the run. */
void PrepareBoard()
{
    static zevbench::BenchBoard s_board;
}

void BM_AdapterLogOneTask(benchmark::State &state)
{
    PrepareBoard();
    u32 u32Count = 0;
    for (auto _ : state) {
        DRV_AdpLog("UartDriver", __LINE__, "UART%d not open %d", 3, static_cast<int>(++u32Count));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterLogOneTask);

std::atomic<u32> g_u32Done{0};
constexpr u32 kEntriesPerTask = 2000;

void LogTask(u32 u32Index, u32, u32, u32)
{
    for (u32 i = 0; i < kEntriesPerTask; ++i) {
        DRV_AdpLog("UartDriver", __LINE__, "task %u entry %u", u32Index, i);
    }
    g_u32Done.fetch_add(1);
}

void BM_AdapterLogEightTasks(benchmark::State &state)
{
    PrepareBoard();
    for (auto _ : state) {
        g_u32Done.store(0);
        for (u32 u32Index = 0; u32Index < 8; ++u32Index) {
            u32 u32TaskId = 0;
            const u32 au32Args[4] = {u32Index, 0, 0, 0};
            QTA_TaskCreate("ADPLOGBENCH", &u32TaskId, LogTask, 20, 0, 0, au32Args);
        }
        while (g_u32Done.load() < 8) {
            QTA_TaskDelay(1);
        }
    }
    state.SetItemsProcessed(state.iterations() * 8 * kEntriesPerTask);
}
/* each round creates 8 tasks; task ids are never reused, so keep the rounds few */
BENCHMARK(BM_AdapterLogEightTasks)->Iterations(6)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
