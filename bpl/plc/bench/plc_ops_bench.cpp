/*
 * CPU time of one logic cycle: 60 DELAY commands, each with a full history
 * (a new sample every second for the whole 1808-tick window), each
 * recording a new sample and reading 900 s back; first the operator work
 * alone, then the whole evaluation cycle of the plug-in (operands, operator,
 * register outputs, custom alarm words, relay drive). Printed as the median
 * and 99th percentile of one cycle and its share of the 1 s tick (the
 * period measured).
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "ivra_cfg.h"
#include "ivra_public.h"
#include "plc_calc.h"
#include "plc_cfg.h"
#include "plc_eval.h"
#include "plc_ops.h"

namespace {

constexpr double kPeriodS = 1.0;
constexpr u32 kCommands = 60;
constexpr u32 kCycles = 2000;

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_PlcDelayCycle(benchmark::State &state)
{
    std::vector<PlcDelay *> histories(kCommands, nullptr);
    u32 u32Tick = 0;
    PlcValue stR{};
    auto cycle = [&]() {
        for (u32 c = 0; c < kCommands; ++c) {
            const PlcOperands stOps = {{IVRA_TYPE_S32, u32Tick + c}, {IVRA_TYPE_U32, 900}, {IVRA_TYPE_S32, 0},
                                       {IVRA_TYPE_U32, 0}};
            (void)PlcOpDelay(stOps, &histories[c], u32Tick, 0, &stR);
        }
        ++u32Tick;
    };
    for (u32 i = 0; i < PLC_DELAY_WINDOW + 10; ++i) {
        cycle();  /* fill every history to its window */
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kCycles; ++i) {
            const double dStart = Now();
            cycle();
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    benchmark::DoNotOptimize(stR);
    for (PlcDelay *p : histories) {
        PlcFreeDelay(p);
    }
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_us"] = cycles[cycles.size() / 2] * 1e6;
    state.counters["p99_us"] = cycles[cycles.size() * 99 / 100] * 1e6;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["tick_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
BENCHMARK(BM_PlcDelayCycle)->Unit(benchmark::kMillisecond);

void BM_PlcEvaluationCycle(benchmark::State &state)
{
    CPlcCalc calc;
    const PlcRelayRecord stParams = {0x8001, 1, 0x2305, 0, 0, 0, 0x2441, 0x2440, nullptr};
    if (calc.Init(CIvraCfgModule::GetInstance(), &stParams) != 0) {
        state.SkipWithError("no registry");
        return;
    }
    CPlcCmdList list;
    for (u32 c = 0; c < kCommands; ++c) {
        PlcCmd *pCmd = new PlcCmd{};
        pCmd->u16Id = static_cast<u16>(c + 1);
        pCmd->u16Flags = PLC_FLAG_ENABLED;
        pCmd->stIn1 = {PLC_INPUT_TYPE_INT, 0, 0, 0, 0, 0};
        pCmd->stIn2 = {PLC_INPUT_TYPE_INT, 900, 0, 0, 0, 0};
        pCmd->u16LogicType = PLC_LOGIC_TYPE_DELAY;
        pCmd->u16OutType = PLC_OUTPUT_TYPE_REGISTER;
        pCmd->u32OutIndex = c;
        list.Append(pCmd);
    }
    CPlcEval eval;
    eval.CheckAll(list, PLC_CHECK_ALL, &calc, 1);
    u32 u32Tick = 0;
    auto cycle = [&]() {
        ++u32Tick;
        for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
            p->stIn1.u32Param = u32Tick + p->u16Id;   /* a new sample every second */
        }
        if (eval.EvaluateAll(list, &calc, u32Tick) != 0) {
            state.SkipWithError("a command failed");
        }
    };
    for (u32 i = 0; i < PLC_DELAY_WINDOW + 10; ++i) {
        cycle();
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kCycles; ++i) {
            const double dStart = Now();
            cycle();
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    PlcRegister stReg;
    benchmark::DoNotOptimize(calc.RegRead(0, &stReg));
    list.DropAll(nullptr, nullptr, nullptr);
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_us"] = cycles[cycles.size() / 2] * 1e6;
    state.counters["p99_us"] = cycles[cycles.size() * 99 / 100] * 1e6;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["tick_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
BENCHMARK(BM_PlcEvaluationCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
