/*
 * CPU time of the SSU summary's once-a-second step over the largest port
 * the equipment manager can hold: as many modules as it has room for beside
 * the summary (79 of its 80 instances; a port's slots would allow 125), with
 * values set (one in ten in communication failure), the summary's aggregation of the 9 rows and the available rated
 * current, and its module count. Printed as aggregation steps per second and
 * the share of one core the step takes when it runs once a second (the
 * period measured).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <ctime>

#include "alarm_manager.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "ssu_equipment.h"
#include "ssu_summary.h"

namespace {

constexpr u16 kModules = EQM_MAX_EQUIPS - 1;
constexpr double kPeriodS = 1.0;
const SsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, SSU_MAX_SLOT, 1, 1};
const SsuSysSigRef kSys = {0x8001, 1, 0x2101};

using zevbench::BenchBoard;

struct Site {
    BenchBoard board;
    CSsuSummary *pSummary = nullptr;
    bool bOk = false;

    Site()
    {
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        u32 u32Handle = 0;
        (void)QTA_HandleInitialize("SsuEquip bench", &u32Handle);
        EquipInfo stSum = {SSU_SUMMARY_ID, IVRA_EQUIP_TYPE_SSU_SUMMARY, 0, {}};
        stSum.au8Name[0] = IVRA_MODULE_PORT_CAN;
        pSummary = new CSsuSummary(&stSum, u32Handle);
        if (pSummary->Init(&kPort, &kSys) != 0 || pManager->AddEquip(pSummary) != 0) {
            return;
        }
        for (u16 i = 1; i <= kModules; ++i) {
            const EquipInfo stInfo = {static_cast<u16>(0x1400 + i), IVRA_EQUIP_TYPE_SSU, i, {}};
            CSsuEquipment *p = new CSsuEquipment(&stInfo, u32Handle);
            if (p->Init(&kPort, &kSys, static_cast<u8>(i)) != 0 || pManager->AddEquip(p) != 0) {
                return;
            }
            const bool bFailed = (i % 10) == 0;
            (void)EquipSetU32(p, SSU_SIG_COMM_FAIL, bFailed ? 1u : 0u);
            if (!bFailed) {
                (void)EquipSetFloat(p, 0x1003, 10.0f + 0.01f * i);
                (void)EquipSetFloat(p, 0x1004, 80.0f + 0.1f * i);
                (void)EquipSetFloat(p, 0x101D, 0.5f);
                for (u16 u16Sig : {0x1005, 0x1014, 0x1015, 0x101A}) {
                    (void)EquipSetU32(p, u16Sig, 0);
                }
            }
            (void)EquipSetFloat(p, 0x100D, 50.0f);
        }
        pSummary->Aggregate();
        pSummary->CountModules();
        bOk = EquipGetU32(pSummary, 0x1007) == kModules && EquipGetU32(pSummary, 0x1008) == kModules / 10;
    }
};

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_SsuSummaryAggregation(benchmark::State &state)
{
    static Site s_site;
    if (!s_site.bOk) {
        state.SkipWithError("no site: the modules and their summary could not be built");
        return;
    }
    u64 u64Steps = 0;
    const double dStart = Now();
    for (auto _ : state) {
        s_site.pSummary->Aggregate();
        s_site.pSummary->CountModules();
        ++u64Steps;
    }
    const double dCpu = Now() - dStart;
    const double dPerStep = (u64Steps > 0) ? dCpu / static_cast<double>(u64Steps) : 0.0;
    state.counters["steps_per_s"] = (dPerStep > 0.0) ? 1.0 / dPerStep : 0.0;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["core_percent"] = dPerStep / kPeriodS * 100.0;
    state.counters["modules"] = kModules;
}
BENCHMARK(BM_SsuSummaryAggregation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
