/*
 * Run time of the unit's own equipment: one Run of the system equipment, one
 * of the battery group with twelve strings registered, and the twelve
 * strings' runs, over 1000 consecutive runs so that every cycle of the
 * group (every 10th and 20th run) is in the figures. Printed beside the
 * manager's run limit of 19 ms: the median and the 99th percentile of one
 * run, and the share of one core when the whole set runs every 100 ms.
 * Also the system equipment's work of one second (its site items and the
 * energy and performance step), its ten-minute statistics step and the
 * battery group's minute statistics during a discharge, each with its
 * share of one core at its own period; the system's run steps outside the
 * sampling cycle, the group's contactor step and its temperature-cycle
 * battery detection.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <ftw.h>
#include <fstream>

#include "alarm_manager.h"
#include "batt_equip_factory.h"
#include "batt_group_sampler.h"
#include "board.h"
#include "drv_adapter.h"
#include "drv_adc.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "ivra_product_public.h"
#include "msg_manager.h"
#include "system_equip_factory.h"

/* Allocation count while g_bCountAllocs is set, outside the sanitizer builds: the C
 * allocations, under the platform's memory handles and the program's operator new. */
namespace {
bool g_bCountAllocs = false;
unsigned long g_ulAllocs = 0;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t n, size_t size);
extern "C" void *__libc_realloc(void *p, size_t size);
extern "C" void *malloc(size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t n, size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_calloc(n, size);
}
extern "C" void *realloc(void *p, size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_realloc(p, size);
}
#endif

namespace {

constexpr double kRunLimitMs = 19.0;
constexpr double kPeriodS = 0.1;
constexpr u32 kRuns = 1000;
const u32 kCfg[BATT_FACTORY_CFG_WORDS] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060,
                                          0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};

using zevbench::BenchBoard;

struct Site {
    BenchBoard board;
    CSystemEquipFactory sysFactory;
    CBattEquipFactory battFactory{kCfg};
    bool bOk = false;
    Site()
    {
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        static const u32 s_au32Caps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800,
                                                               0, 0, 0, 12400, 0, 0, 0, 2480, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 30000, 1240, 10};
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 || CPerformanceMgr::GetInstance()->Init(s_au32Caps, 1) != 0 ||
            SystemEquip_BuildSysTypeDesc(96) != 0 ||
            sysFactory.CreateEquip() != 0 || battFactory.CreateEquip() != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        CBattGroupEquipment *pGroup = battFactory.GetGroup();
        const u32 u32Twelve = 12;
        const u32 u32One = 1;
        (void)pGroup->SetSigValue(0x20DC, &u32Twelve);
        for (u16 i = 0; i < BATT_STRING_MAX; ++i) {
            (void)pGroup->SetSigValue(static_cast<u16>(0x20D0 + i), &u32One);
        }
        pGroup->CapacityCycle();
        bOk = battFactory.CreateEquip() == 0 && pManager->GetTypeEquipNum(BATT_STRING_TYPE) == BATT_STRING_MAX;
    }
};

Site &TheSite()
{
    static Site s_site;
    return s_site;
}

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/* Runs the chosen equipment kRuns times per iteration; percentiles over all single runs. */
template <typename Fn>
void Measure(benchmark::State &state, Fn fnRun, double dPeriodS = kPeriodS)
{
    if (!TheSite().bOk) {
        state.SkipWithError("no site");
        return;
    }
    std::vector<double> runs;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kRuns; ++i) {
            const double dStart = Now();
            fnRun();
            const double d = Now() - dStart;
            runs.push_back(d);
            dTotal += d;
        }
    }
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = runs[runs.size() / 2] * 1e3;
    state.counters["p99_ms"] = runs[runs.size() * 99 / 100] * 1e3;
    state.counters["limit_ms"] = kRunLimitMs;
    state.counters["period_s"] = dPeriodS;
    state.counters["core_percent"] = dTotal / static_cast<double>(runs.size()) / dPeriodS * 100.0;
}

void BM_SystemRun(benchmark::State &state)
{
    Measure(state, [] { (void)TheSite().sysFactory.GetEquip()->Run(); });
}
BENCHMARK(BM_SystemRun)->Unit(benchmark::kMillisecond);

void BM_BattGroupRunWith12Strings(benchmark::State &state)
{
    Measure(state, [] { (void)TheSite().battFactory.GetGroup()->Run(); });
}
BENCHMARK(BM_BattGroupRunWith12Strings)->Unit(benchmark::kMillisecond);

/* One A/D cycle of the group's sampler (its tenth call) on a block with six shunt
 * records at 2.1 A and channels at their ground, beside the 1 s period it runs at: its
 * time, the A/D reads it made (at most 9) and the allocations (0). The system's run
 * above includes its sampling cycle, whose once-per-second A/D step is in every tenth run. */
void BM_BattAdCycle(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no site");
        return;
    }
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
    CBattGroupEquipment *pGroup = site.battFactory.GetGroup();
    std::vector<double> cycles;
    u32 u32MaxReads = 0;
    unsigned long ulAllocs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 9; ++i) {
            SampleBattAd(pGroup);
        }
        const u32 u32Reads = BattSamplerAdReads();
        g_ulAllocs = 0;
        g_bCountAllocs = true;
        const double dStart = Now();
        SampleBattAd(pGroup);
        const double d = Now() - dStart;
        g_bCountAllocs = false;
        ulAllocs += g_ulAllocs;
        cycles.push_back(d);
        u32MaxReads = std::max(u32MaxReads, BattSamplerAdReads() - u32Reads);
    }
    /* the counter's own check: one system run allocates its DC-alarm row */
    g_ulAllocs = 0;
    g_bCountAllocs = true;
    (void)site.sysFactory.GetEquip()->Run();
    g_bCountAllocs = false;
    std::sort(cycles.begin(), cycles.end());
    state.counters["system_run_allocations"] = static_cast<double>(g_ulAllocs);
    state.counters["median_ms"] = cycles[cycles.size() / 2] * 1e3;
    state.counters["p99_ms"] = cycles[cycles.size() * 99 / 100] * 1e3;
    state.counters["period_s"] = 1.0;
    state.counters["ad_reads"] = u32MaxReads;
    state.counters["ad_reads_limit"] = 9;
    state.counters["allocations"] = static_cast<double>(ulAllocs);
}
BENCHMARK(BM_BattAdCycle)->Unit(benchmark::kMillisecond);

/* The whole set of one 100 ms period: system, group and the twelve strings. */
void BM_SystemGroupAndStringsPeriod(benchmark::State &state)
{
    Measure(state, [] {
        Site &site = TheSite();
        (void)site.sysFactory.GetEquip()->Run();
        (void)site.battFactory.GetGroup()->Run();
        for (u32 i = 0; i < BATT_STRING_MAX; ++i) {
            (void)site.battFactory.GetString(i)->Run();
        }
    });
}
BENCHMARK(BM_SystemGroupAndStringsPeriod)->Unit(benchmark::kMillisecond);

/* Each call a new platform second and one more second of the millisecond count. */
u32 g_u32BenchSecond = 1000;
u32 BenchSecond() { return g_u32BenchSecond; }
u32 BenchMs() { return g_u32BenchSecond * 1000u; }

void BM_SystemSecondWork(benchmark::State &state)
{
    SetSecondNowSource(&BenchSecond);
    SetMillSecNowSource(&BenchMs);
    CSystemEquipment *pSystem = TheSite().sysFactory.GetEquip();
    for (int i = 0; i < 202 && pSystem != nullptr; ++i) {
        pSystem->RunPerfItems();   /* past the start-up delay */
    }
    Measure(
        state,
        [pSystem] {
            ++g_u32BenchSecond;
            pSystem->RunSecondItems();
            pSystem->RunPerfItems();
        },
        1.0);
    SetSecondNowSource(nullptr);
    SetMillSecNowSource(nullptr);
}
BENCHMARK(BM_SystemSecondWork)->Unit(benchmark::kMillisecond);

void BM_SystemTenMinuteStep(benchmark::State &state)
{
    Measure(state, [] { TheSite().sysFactory.GetEquip()->TenMinuteStep(); }, 600.0);
}
BENCHMARK(BM_SystemTenMinuteStep)->Unit(benchmark::kMillisecond);

/* The run steps outside the sampling cycle, each called as Run calls it: NTC inputs, CAN polling
 * (enabled, no device), LEDs, efficiency, the port query and the e-fuse summary. */
void BM_SystemOtherRunSteps(benchmark::State &state)
{
    CSystemEquipment *pSystem = TheSite().sysFactory.GetEquip();
    const u32 u32On = 1;
    if (pSystem != nullptr) {
        (void)pSystem->SetSigValue(0x2447, &u32On);
    }
    Measure(state, [pSystem] {
        pSystem->QueryPortState();
        pSystem->ReadElabels();
        pSystem->SampleNtcInputs();
        pSystem->PollCanDevice();
        pSystem->DriveLeds();
        pSystem->CalcEfficiency();
        pSystem->SummariseEfuses();
    });
}
BENCHMARK(BM_SystemOtherRunSteps)->Unit(benchmark::kMillisecond);

/* The battery group's contactor step of every run. */
void BM_BattContactorStep(benchmark::State &state)
{
    Measure(state, [] { TheSite().battFactory.GetGroup()->ControlsRunStep(); });
}
BENCHMARK(BM_BattContactorStep)->Unit(benchmark::kMillisecond);

/* The temperature-cycle battery detection (three label reads), at its period of 300 s. */
void BM_BattTcbDetection(benchmark::State &state)
{
    Measure(state, [] { TheSite().battFactory.GetGroup()->DetectTcb(); }, 300.0);
}
BENCHMARK(BM_BattTcbDetection)->Unit(benchmark::kMillisecond);

/* A discharge minute: energy, episode, class and charge-mode records. The
 * group's step of the second that completes a minute is timed, beside its
 * step of an ordinary second as the baseline. */
void BM_BattGroupMinuteStep(benchmark::State &state)
{
    CBattGroupEquipment *pGroup = TheSite().battFactory.GetGroup();
    if (!TheSite().bOk || pGroup == nullptr) {
        state.SkipWithError("no site");
        return;
    }
    SetSecondNowSource(&BenchSecond);
    const u32 u32Discharging = 2;
    const float fCurrent = -25.0f;
    (void)pGroup->SetSigValue(0x208B, &u32Discharging);
    (void)pGroup->SetSigValue(0x1029, &fCurrent);
    for (int i = 0; i < 200; ++i) {
        pGroup->PerformanceStep();   /* past the start-up delay */
    }
    /* times by the second within the minute; the group's own seconds counter
     * decides which of the 60 completes its minute: the slowest one */
    std::vector<std::vector<double>> bySecond(60);
    for (auto _ : state) {
        for (int m = 0; m < 20; ++m) {
            for (int s = 0; s < 60; ++s) {
                ++g_u32BenchSecond;
                const double dStart = Now();
                pGroup->PerformanceStep();
                bySecond[s].push_back(Now() - dStart);
            }
        }
    }
    SetSecondNowSource(nullptr);
    std::vector<double> medians;
    for (std::vector<double> &times : bySecond) {
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
    }
    const size_t uMinute = static_cast<size_t>(std::max_element(medians.begin(), medians.end()) - medians.begin());
    double dMinuteTotal = 0;
    for (double d : bySecond[uMinute]) {
        dMinuteTotal += d;
    }
    std::vector<double> others;
    for (size_t i = 0; i < medians.size(); ++i) {
        if (i != uMinute) {
            others.push_back(medians[i]);
        }
    }
    std::sort(others.begin(), others.end());
    state.counters["median_ms"] = medians[uMinute] * 1e3;
    state.counters["second_step_median_ms"] = others[others.size() / 2] * 1e3;
    state.counters["period_s"] = 60.0;
    state.counters["core_percent"] = dMinuteTotal / static_cast<double>(bySecond[uMinute].size()) / 60.0 * 100.0;
}
BENCHMARK(BM_BattGroupMinuteStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
