/*
 * Run time of the unit's own temperature-control devices and the diesel
 * generator: one 100 ms run of the summary, the fan group, the heater, the
 * relay air conditioner and the diesel together, over 1000 consecutive runs
 * so that their 1 s, 2 s and fan-control cycles are in the figures. Printed beside the
 * 100 ms cycle: the median and the 99th percentile of one run and the share
 * of the cycle they take.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <ftw.h>

#include "alarm_manager.h"
#include "board.h"
#include "diesel_sp_factory.h"
#include "drv_dido.h"
#include "drv_pwm.h"
#include "equip_sig_access.h"
#include "io_resource_mgr.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "msg_manager.h"
#include "system_equip_factory.h"
#include "tc_group_factory.h"

namespace {

constexpr double kPeriodS = 0.1;
constexpr u32 kRuns = 1000;
const u32 kTcCfg[TC_FACTORY_CFG_WORDS] = {0x22B, 0x800B, 0x8001, 0x2033, 0x2034, 0x2035, 0x2036};

using zevbench::BenchBoard;

struct Site {
    BenchBoard board;
    CSystemEquipFactory sysFactory;
    CTcGroupFactory tcFactory{kTcCfg};
    CDieselSpFactory dieselFactory;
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
            SystemEquip_BuildSysTypeDesc(96) != 0 || sysFactory.CreateEquip() != 0 || DRV_DoInit() != 0 ||
            IoResourceManagerInit() != 0 || DRV_GpTimerInit(GPT0_ID, 250) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        CIvraEquipmentBase *pSystem = sysFactory.GetEquip();
        (void)EquipSetU32(pSystem, 0x2033, 3);
        (void)EquipSetU32(pSystem, 0x2035, 4);
        (void)EquipSetU32(pSystem, 0x2032, 2);
        (void)EquipSetU32(pSystem, 0x2251, 1);
        bOk = tcFactory.CreateEquip() == 0 && tcFactory.CreateEquip() == 0 && dieselFactory.CreateEquip() == 0 &&
              tcFactory.GetSummary() != nullptr && tcFactory.GetFan() != nullptr && tcFactory.GetHeater() != nullptr &&
              tcFactory.GetAirCond() != nullptr && dieselFactory.GetEquip() != nullptr;
        if (bOk) {
            (void)EquipSetU32(tcFactory.GetAirCond(), 0x2228, 1);
        }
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

void BM_TcDevicesAndDieselRun(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no site");
        return;
    }
    std::vector<double> runs;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kRuns; ++i) {
            const double dStart = Now();
            (void)site.tcFactory.GetSummary()->Run();
            (void)site.tcFactory.GetFan()->Run();
            (void)site.tcFactory.GetHeater()->Run();
            (void)site.tcFactory.GetAirCond()->Run();
            (void)site.dieselFactory.GetEquip()->Run();
            const double d = Now() - dStart;
            runs.push_back(d);
            dTotal += d;
        }
    }
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = runs[runs.size() / 2] * 1e3;
    state.counters["p99_ms"] = runs[runs.size() * 99 / 100] * 1e3;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["cycle_percent"] = dTotal / static_cast<double>(runs.size()) / kPeriodS * 100.0;
}
BENCHMARK(BM_TcDevicesAndDieselRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
