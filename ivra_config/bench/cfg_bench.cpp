/*
 * CPU time of the registry look-ups of one home-screen refresh: for each of
 * its nine signals the name, the unit and the value as text, over the
 * product's records as the configuration's start registers them. Printed as
 * time per refresh and the share of the LCD's 2 s refresh period.
 */
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_board.h"
#include "ivra_cfg.h"
#include "ivra_config.h"
#include "msg_manager.h"

namespace {

/* The home screen's signals: {type, signal}. */
struct HomeSig {
    u16 u16Type;
    u16 u16Equip;
    u16 u16Sig;
};
const HomeSig kHome[9] = {
    {0x8001, 1, 0x1101},   {0x8001, 1, 0x1102},   {0x8004, 4, 0x1055},   {0x8004, 4, 0x1029}, {0x8018, 96, 0x1001},
    {0x8018, 96, 0x1003},  {0x9014, 559, 0x1055}, {0x9014, 559, 0x1029}, {0x8001, 1, 0x2101},
};

struct CfgForBench {
    zevbench::BenchBoard board;
    bool bReady = false;
    CfgForBench()
    {
        bReady = board.Ok() && IVRA_MsgManagerInit() == 0 && IVRA_CfgInit() == 0;
    }
};

CfgForBench &Cfg()
{
    static CfgForBench s_cfg;
    return s_cfg;
}

void BM_CfgHomeRefresh(benchmark::State &state)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (!Cfg().bReady || pCfg == nullptr) {
        state.SkipWithError("the configuration's start failed");
        return;
    }
    const float fValue = 53.5f;
    u8 au8Value[4] = {0};
    memcpy(au8Value, &fValue, sizeof(au8Value));
    char szText[48] = {0};
    u64 u64Named = 0;
    for (auto _ : state) {
        for (const HomeSig &s : kHome) {
            const char *pszName = pCfg->GetSigName(s.u16Type, s.u16Equip, s.u16Sig, 0);
            const char *pszUnit = pCfg->GetSigUnit(s.u16Type, s.u16Equip, s.u16Sig, 0);
            benchmark::DoNotOptimize(pszUnit);
            (void)pCfg->ValueToText(s.u16Type, s.u16Sig, 0, au8Value, sizeof(au8Value), szText, sizeof(szText));
            benchmark::DoNotOptimize(szText);
            u64Named += (pszName != nullptr) ? 1u : 0u;
        }
    }
    if (u64Named == 0) {
        state.SkipWithError("no signal of the home screen has a name");
    }
    state.counters["share_of_period"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CfgHomeRefresh);

}  // namespace

BENCHMARK_MAIN();
