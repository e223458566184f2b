/*
 * Benchmarks of the performance manager, each as a share of the 5 s tick
 * period it must fit into: one tick that closes 4095 entries over five
 * periods, and a 0x40A query over a full 120000-record 5-minute file.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bench_board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "ivra_perf_mgr.h"
#include "perf_ring_file.h"

namespace {

constexpr double kTickSeconds = 5.0;
const u32 kCaps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800, 0, 0, 0, 12400, 0, 0, 0,
                                          2480, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
constexpr u32 kHour0 = 1772618400u;   /* 2026-03-04 10:00 */

/* The run's board, its run log and message manager up, made on first use and
 * removed at the end of the run; the local clock is held where each
 * benchmark puts it. */
void Board()
{
    static zevbench::BenchBoard s_board;
    static const bool s_bUp = [] {
        if (!s_board.Ok()) {
            abort();
        }
        (void)IVRA_PrintInit(0x100000);
        (void)IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        (void)IVRA_MsgManagerInit();
        IVRA_SetLocalTimeMode(0);
        return true;
    }();
    (void)s_bUp;
}

void WriteBoard(const char *pszPath, const std::string &content)
{
    FILE *pFile = BRD_FOpen(pszPath, "wb");
    if (pFile != nullptr) {
        fwrite(content.data(), 1, content.size(), pFile);
        fclose(pFile);
    }
}

void BM_TickClosing4095Entries(benchmark::State &state)
{
    Board();
    CPerformanceMgr mgr;
    IVRA_SetFixedTimeSeconds(kHour0 + 10);
    if (mgr.Init(kCaps, 1) != 0) {
        state.SkipWithError("init");
        return;
    }
    mgr.StopTimer();
    const u8 au8Periods[5] = {0, 1, 3, 4, 6};
    for (u32 i = 0; i < IVRA_PERF_MAX_ENTRIES; ++i) {
        PerfReport r{static_cast<u16>(1 + i / 500), static_cast<u16>(i % 500), 1u << au8Periods[i % 5]};
        u32 v = i;
        (void)mgr.ReportValue(&r, IVRA_PERF_KIND_MAX, &v, IVRA_PERF_TYPE_U32);
    }
    double dSeconds = 0;
    u32 u32Hour = 1;
    for (auto _ : state) {
        state.PauseTiming();
        IVRA_SetFixedTimeSeconds(kHour0 + 3600u * u32Hour - 2);
        (void)mgr.OnTick();
        IVRA_SetFixedTimeSeconds(kHour0 + 3600u * u32Hour + 3);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mgr.OnTick());
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++u32Hour;
    }
    state.counters["entries"] = static_cast<double>(mgr.UsedEntries());
    state.counters["share_of_5s_tick_%"] = 100.0 * dSeconds / static_cast<double>(state.iterations()) / kTickSeconds;
}
BENCHMARK(BM_TickClosing4095Entries)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecordQueryOverFullFile(benchmark::State &state)
{
    Board();
    /* 120000 records of 100 values in turn, 5 minutes apart per value */
    std::string file(8 + 16u * 120000u, '\0');
    file[0] = 2;
    const u32 u32Count = 120000;
    memcpy(&file[1], &u32Count, 3);
    for (u32 i = 0; i < u32Count; ++i) {
        PerfRecord r{1, static_cast<u16>(i % 100), 1, 0, kHour0 - 300u * (u32Count / 100) + 300u * (i / 100), i};
        PerfPackRecord(r, reinterpret_cast<u8 *>(&file[8 + 16u * i]));
    }
    WriteBoard("/mnt/log/perfmg_minute.ivra", file);
    CPerformanceMgr mgr;
    IVRA_SetFixedTimeSeconds(kHour0 + 10);
    if (mgr.Init(kCaps, 1) != 0) {
        state.SkipWithError("init");
        return;
    }
    mgr.StopTimer();
    u8 au8Request[19] = {};
    u8 *p = au8Request;
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(42, &p);
    *p++ = 1;
    IVRA_PutU32LE(0, &p);
    IVRA_PutU32LE(0xFFFFFFFFu, &p);
    IVRA_PutU32LE(1, &p);
    IVRA_PutU16LE(100, &p);
    double dSeconds = 0;
    for (auto _ : state) {
        MsgHead *pstMsg = IVRA_MsgAlloc(21, IVRA_MSG_PERF_GET_RECORDS, 1, sizeof(au8Request));
        memcpy(IVRA_MsgPayload(pstMsg), au8Request, sizeof(au8Request));
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mgr.HandleMessage(pstMsg));
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        IVRA_MsgFree(pstMsg);
    }
    state.counters["share_of_5s_tick_%"] = 100.0 * dSeconds / static_cast<double>(state.iterations()) / kTickSeconds;
}
BENCHMARK(BM_RecordQueryOverFullFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
