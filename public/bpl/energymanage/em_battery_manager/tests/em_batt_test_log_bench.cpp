/*
 * Benchmark of the battery test log: the CPU time that a running test adds
 * to one 2 s tick (one accumulation pass and the sampling of both Runs),
 * beside the 2 s period; and the time from the end of a test to the write of
 * the order file, with the file service answering every request of the chain
 * on a board root in a temporary folder (the 37th test: delete, move and
 * write of both sample files).
 */
#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include "bench_board.h"
#include "em_batt_event.h"
#include "em_batt_test_log.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

u16 EquipFileMsgHook(const MsgHead *pstMsg);

namespace {

constexpr double kPeriodUs = 2000000.0;

double CpuUs()
{
    timespec stNow = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return static_cast<double>(stNow.tv_sec) * 1e6 + static_cast<double>(stNow.tv_nsec) / 1e3;
}

double WallUs()
{
    timespec stNow = {};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return static_cast<double>(stNow.tv_sec) * 1e6 + static_cast<double>(stNow.tv_nsec) / 1e3;
}

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

void Fill(u32 *pu32Cells)
{
    memset(pu32Cells, 0, EM_BATT_GROUP_CELLS * 4u);
    const float fBus = 50.0f, fCur = -12.5f;
    memcpy(&pu32Cells[BC_BUS_VOLT], &fBus, 4);
    memcpy(&pu32Cells[BC_TOTAL_BATT_CUR], &fCur, 4);
    for (u16 i = 0; i < EM_BATT_STRINGS; ++i) {
        memcpy(&pu32Cells[BC_STRING_CUR1 + i], &fCur, 4);
        const float fCap = 100.0f;
        memcpy(&pu32Cells[BC_STRING_CAP1 + i], &fCap, 4);
    }
    pu32Cells[BC_TM_MIN] = 1;
    pu32Cells[BC_TEMP_COUNT] = 2;
}

void BM_TestLogPerTick(benchmark::State &state)
{
    (void)IVRA_MsgManagerInit();
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    static u32 s_au32Cells[EM_BATT_GROUP_CELLS];
    Fill(s_au32Cells);
    static CEMBattEvent s_clEvent;
    s_clEvent.Init(s_au32Cells, nullptr, nullptr);
    s_clEvent.SetPresence(0xFF, 8);
    s_clEvent.m_u32TestMode = 3;
    s_clEvent.m_u32CheckedTest = 1;
    CEMBattTestLog &clLog = s_clEvent.TestLog();
    clLog.StartTestLog();
    double dCpuUs = 0.0;
    u32 u32Tick = 0;
    for (auto _ : state) {
        /* a slowly falling voltage: a voltage-step sample now and then */
        const float fBus = 50.0f - static_cast<float>(u32Tick++ % 3000u) * 0.001f;
        memcpy(&s_au32Cells[BC_BUS_VOLT], &fBus, 4);
        const double dStart = CpuUs();
        clLog.AccumulateTestLog();
        clLog.SampleTestLog();
        clLog.SampleTestLog();
        dCpuUs += CpuUs() - dStart;
    }
    const double dPerTick = dCpuUs / static_cast<double>(state.iterations());
    state.counters["us_per_tick"] = dPerTick;
    state.counters["period_us"] = kPeriodUs;
    state.counters["share_of_period"] = dPerTick / kPeriodUs;
}
BENCHMARK(BM_TestLogPerTick);

void BM_FinishToOrderFile(benchmark::State &state)
{
    zevbench::BenchBoard board;
    static u32 s_u32Idle = 0;
    if (!board.Ok() || IVRA_MsgManagerInit() != 0) {
        state.SkipWithError("no board");
        return;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    if (s_u32Idle == 0) {
        (void)QTA_TaskCreate("BTLIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr);
    }
    if (IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 256) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_ENERGY_MANAGE, s_u32Idle, 0x2, 256) != 0 || EquipFileProcessInit() != 0) {
        state.SkipWithError("no queues");
        return;
    }
    static u32 s_au32Cells[EM_BATT_GROUP_CELLS];
    Fill(s_au32Cells);
    static CEMBattEvent s_clEvent;
    s_clEvent.Init(s_au32Cells, nullptr, nullptr);
    s_clEvent.SetPresence(0xFF, 8);
    CEMBattTestLog &clLog = s_clEvent.TestLog();
    /* both ends of the chain in this thread: the file service, then the log's answer handler */
    auto RunChain = [&clLog]() {
        for (;;) {
            bool bMoved = false;
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                bMoved = true;
                (void)EquipFileMsgHook(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
            while (IVRA_MsgRecv(IVRA_MODULE_ENERGY_MANAGE, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                bMoved = true;
                clLog.OnFileAnswer(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
            if (!bMoved) {
                return;
            }
        }
    };
    auto Begin = [&]() {
        s_clEvent.m_u32TestMode = 3;
        clLog.StartTestLog();
        s_clEvent.m_u32TestMode = 0;
        s_clEvent.m_u32StopReason = 7;
    };
    for (int k = 0; k < 36; ++k) {
        Begin();
        clLog.FinishTestLog();
        RunChain();
    }
    double dWallUs = 0.0;
    for (auto _ : state) {
        Begin();
        const double dStart = WallUs();
        clLog.FinishTestLog();
        RunChain();
        dWallUs += WallUs() - dStart;
    }
    state.counters["us_finish_to_order_file"] = dWallUs / static_cast<double>(state.iterations());
    state.counters["period_us"] = kPeriodUs;
}
BENCHMARK(BM_FinishToOrderFile)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
