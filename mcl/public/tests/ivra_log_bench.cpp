/*
 * Log benchmarks: the cost of one line to the run log, and lines per second
 * when 8 tasks log at once.
 */
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench_board.h"
#include "ivra_log.h"
#include "qta.h"

namespace {

/* The run's board, its run log open, made on first use and removed at the end of the run. */
void PrepareBoard()
{
    static zevbench::BenchBoard s_board;
    static const bool s_bLog = IVRA_PrintInit(0x300000) == 0 && IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE) == 0;
    (void)s_bLog;
}

void BM_LogLineToRunLog(benchmark::State &state)
{
    PrepareBoard();
    u32 u32Count = 0;
    for (auto _ : state) {
        IVRA_LogPrint(1, IVRA_LOG_ERR, __FILE__, __LINE__, "equip query time out eid = 0x%x difftime = 0x%x", 0x1002,
                      ++u32Count);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineToRunLog);

std::atomic<u32> g_u32Done{0};
constexpr u32 kLinesPerTask = 2000;

void LogTask(u32 u32Index, u32, u32, u32)
{
    for (u32 i = 0; i < kLinesPerTask; ++i) {
        IVRA_LogPrint(static_cast<u16>(10 + u32Index), IVRA_LOG_ERR, __FILE__, __LINE__, "task %u line %u", u32Index, i);
    }
    g_u32Done.fetch_add(1);
}

void BM_LogEightTasks(benchmark::State &state)
{
    PrepareBoard();
    for (auto _ : state) {
        g_u32Done.store(0);
        for (u32 u32Index = 0; u32Index < 8; ++u32Index) {
            u32 u32TaskId = 0;
            const u32 au32Args[4] = {u32Index, 0, 0, 0};
            QTA_TaskCreate("LOGBENCH", &u32TaskId, LogTask, 20, 0, 0, au32Args);
        }
        while (g_u32Done.load() < 8) {
            QTA_TaskDelay(1);
        }
    }
    state.SetItemsProcessed(state.iterations() * 8 * kLinesPerTask);
}
/* each round creates 8 tasks; task ids are never reused, so keep the rounds few */
BENCHMARK(BM_LogEightTasks)->Iterations(6)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
