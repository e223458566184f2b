/*
 * The lithium battery group sampler's one-second sampling step (one block
 * read for the common-mode inputs and one per current input: seven reads)
 * in microseconds, printed beside the one-second period it runs in and its
 * share of one core.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <ftw.h>

#include "acb_samp_ctrl.h"
#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "stand_in_device.h"

namespace {

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using zevbench::BenchBoard;

void BM_AcbSamplingSecond(benchmark::State &state)
{
    BenchBoard board;
    u32 u32Handle = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
        pManager->Init() != 0 || QTA_HandleInitialize("acb bench", &u32Handle) != 0) {
        state.SkipWithError("no site");
        return;
    }
    IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
    modeltest::StandInDevice group(0x60, 0x8018, u32Handle,
                                   {{0x2040, IVRA_TYPE_FLOAT}, {0x2041, IVRA_TYPE_FLOAT}, {0x2042, IVRA_TYPE_U32},
                                    {0x2043, IVRA_TYPE_U32}, {0x2036, IVRA_TYPE_U32}, {0x1037, IVRA_TYPE_U32},
                                    {0x1038, IVRA_TYPE_U32}, {0x1039, IVRA_TYPE_FLOAT}, {0x103A, IVRA_TYPE_FLOAT},
                                    {0x1040, IVRA_TYPE_RAW}, {0x1041, IVRA_TYPE_RAW}});
    if (!group.Add()) {
        state.SkipWithError("no group");
        return;
    }
    group.SetF(0x2040, 300.0f);
    group.SetF(0x2041, 25.0f);
    group.SetU(0x2042, 6);
    group.SetU(0x2043, 2);
    group.SetU(0x2036, 6);
    std::string image;
    for (u32 w = 0; w < 56; ++w) {
        const u32 u32Word = (w < 24) ? ((w % 4 == 0) ? 5950u : (w % 4 == 1) ? 62000u : (w % 4 == 2) ? 2000u : 1u)
                                     : (w == 52) ? 62000u : 2000u;
        for (int b = 0; b < 4; ++b) {
            image += static_cast<char>(u32Word >> (8 * b));
        }
    }
    char szPath[512];
    if (BRD_MapPath("/dev/adc", szPath, sizeof(szPath)) != 0) {
        state.SkipWithError("no board path");
        return;
    }
    std::ofstream(szPath, std::ios::binary) << image;
    (void)DRV_CfgInit();
    (void)DRV_AdcInit(ADC1_ID);
    CAcbSampCtrl::ResetStatics();
    CAcbSampCtrl samp(group.Get());
    samp.Start();
    std::vector<double> seconds;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            samp.Step();
        }
        const double dStart = Now();
        samp.Step();   /* the tenth call samples */
        seconds.push_back(Now() - dStart);
    }
    (void)pManager->DeleteEquip(group.Get());
    std::sort(seconds.begin(), seconds.end());
    const double dMedian = seconds[seconds.size() / 2];
    state.counters["median_us"] = dMedian * 1e6;
    state.counters["p99_us"] = seconds[seconds.size() * 99 / 100] * 1e6;
    state.counters["period_us"] = 1e6;
    state.counters["core_share_pct"] = dMedian / 1.0 * 100.0;
    state.counters["block_reads"] = 7;
}
BENCHMARK(BM_AcbSamplingSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
