/*
 * The mini lithium battery group's one-second step (the sampling with its
 * seven block reads, and the summaries over eight modules) in microseconds,
 * printed beside the one-second period it runs in and its share of one core.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "mini_libatt_group.h"
#include "msg_manager.h"
#include "stand_in_device.h"

namespace {

// Seconds on the monotonic clock, which does not jump when the wall clock is set; only differences
// between two calls mean anything.
double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using zevbench::BenchBoard;

void BM_MiniLiGroupSecond(benchmark::State &state)
{
    BenchBoard board;
    u32 u32Handle = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
        pManager->Init() != 0 || QTA_HandleInitialize("mini li bench", &u32Handle) != 0) {
        state.SkipWithError("no site");
        return;
    }
    IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
    // The system device and the eight modules below are what the group looks up by type:
    // BatterySummaries goes through up to 4 x 8 = 32 module lookups per second.
    modeltest::StandInDevice sys(1, 0x8001, u32Handle,
                                 {{0x2101, IVRA_TYPE_U32}, {0x2061, IVRA_TYPE_U32}, {0x2060, IVRA_TYPE_U32}});
    std::vector<modeltest::StandInDevice *> modules;
    for (u16 i = 0; i < 8; ++i) {
        modules.push_back(new modeltest::StandInDevice(static_cast<u16>(0x1200 + i), 0x9015, u32Handle,
                                                       {{0x1009, IVRA_TYPE_U32}}));
    }
    bool bAdded = sys.Add();
    for (modeltest::StandInDevice *p : modules) {
        // Once one Add has failed, the && skips the remaining ones and the run is given up below.
        bAdded = bAdded && p->Add();
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipId = MINI_LIBATT_GROUP_ID;
    stInfo.u16EquipTypeId = MINI_LIBATT_GROUP_TYPE;
    CMiniLiBattGroup group(&stInfo, u32Handle);
    if (!bAdded || group.Init() != 0 || pManager->AddEquip(&group) != 0) {
        state.SkipWithError("no group");
        return;
    }
    std::string image;
    for (u32 w = 0; w < 56; ++w) {
        // Words 0 to 23 repeat the four values 5950, 62000, 2000, 1; of the rest, word 52 is 62000
        // and the others are 2000.
        const u32 u32Word = (w < 24) ? ((w % 4 == 0) ? 5950u : (w % 4 == 1) ? 62000u : (w % 4 == 2) ? 2000u : 1u)
                                     : (w == 52) ? 62000u : 2000u;
        for (int b = 0; b < 4; ++b) {
            // Low byte first: 5950 is 0x173E and is stored as 3E 17 00 00. The 56 words make 224
            // bytes.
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
    // Counters kept outside the objects go back to their start, so a repeated run of this function
    // begins in the same state.
    CAcbSampCtrl::ResetStatics();
    CMiniLiBattGroup::ResetStatics();
    std::vector<double> seconds;
    for (auto _ : state) {
        // Nine calls only advance the group's counters. They stay outside the hand-taken time but
        // inside the library's own iteration time, so median_us is the figure for one step.
        for (int i = 0; i < 9; ++i) {
            (void)group.Run();
        }
        const double dStart = Now();
        (void)group.Run();   /* the tenth call samples and summarises */
        seconds.push_back(Now() - dStart);
    }
    (void)pManager->DeleteEquip(&group);
    // Each device leaves the manager before it is deleted, so the manager is not left with a
    // pointer to a dead object.
    for (modeltest::StandInDevice *p : modules) {
        (void)pManager->DeleteEquip(p->Get());
        delete p->Get();
        delete p;
    }
    (void)pManager->DeleteEquip(sys.Get());
    delete sys.Get();
    std::sort(seconds.begin(), seconds.end());
    // The timed loop has run at least once, so the sorted list is not empty. With 100 entries this
    // takes index 50, and the p99 below index 99, the largest.
    const double dMedian = seconds[seconds.size() / 2];
    state.counters["median_us"] = dMedian * 1e6;
    state.counters["p99_us"] = seconds[seconds.size() * 99 / 100] * 1e6;
    state.counters["period_us"] = 1e6;
    // The median in seconds over a period of one second: 0.0005 s gives 0.05 percent.
    state.counters["core_share_pct"] = dMedian / 1.0 * 100.0;
    state.counters["modules"] = 8;
}
BENCHMARK(BM_MiniLiGroupSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
