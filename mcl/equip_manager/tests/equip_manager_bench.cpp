/*
 * Equipment manager benchmarks: one full 100 ms cycle of the periodic step
 * (ten ticks) with 80 instances of a 200-signal model, as CPU time per cycle
 * and as a share of one core; and signal get and set through the equipment
 * base, in calls per second. And the record files' writes that a power cut
 * cannot tear: a relation record replaced (the whole file written anew,
 * synced and renamed into place) beside an enable record replaced (one
 * write in place), in writes per second.
 */
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_board.h"
#include "equip_record_file.h"
#include "test_model.h"

namespace {

using eqmtest::CTestEquip;

constexpr u16 kSignals = 200;
constexpr u32 kSampleMax = 100000;
constexpr u32 kSampleMin = 0;

/* 200 sampled u32 signals with limits, ids 1..200, as a device model samples them. */
struct BenchModel {
    std::vector<EquipSigSampleAttr> attrs;
    std::vector<EquipSigDesc> descs;
    BenchModel()
    {
        attrs.reserve(kSignals);
        for (u16 i = 1; i <= kSignals; ++i) {
            attrs.push_back({i, 0, &kSampleMax, &kSampleMin, nullptr, 0, 0});
        }
        for (u16 i = 1; i <= kSignals; ++i) {
            descs.push_back({i, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &attrs[i - 1]});
        }
    }
};

/* The run's board, made on first use and removed at the end of the run. */
zevbench::BenchBoard &Board()
{
    static zevbench::BenchBoard s_board;
    return s_board;
}

u16 ReportNowhere(u16 u16Slot, const void *pRecord)
{
    return CEquipManagerReportProcess::GetInstance()->Report(u16Slot, pRecord);
}

double ThreadCpuSeconds()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/* One 100 ms cycle = ten ticks; the argument is the number of samples each run writes. */
void BM_PeriodicCycle80x200(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CEquipManagerFacAndObjManage &tables = pManager->GetFacAndObjManage();
    tables.Init(&pManager->GetInfoRecord(), ReportNowhere, nullptr);
    (void)EquipSampleDelayInit();
    static BenchModel s_model;
    std::vector<std::unique_ptr<CTestEquip>> equips;
    for (u16 i = 0; i < EQM_MAX_EQUIPS; ++i) {
        equips.push_back(std::make_unique<CTestEquip>(static_cast<u16>(0x1002 + i), eqmtest::TestHandle(),
                                                      s_model.descs.data(), kSignals));
        equips.back()->m_u16SamplesPerRun = static_cast<u16>(state.range(0));
        tables.AddEquip(equips.back().get());
    }
    double dCpu = 0;
    for (auto _ : state) {
        double dStart = ThreadCpuSeconds();
        for (u32 u32Tick = 0; u32Tick < EQM_PHASES; ++u32Tick) {
            benchmark::DoNotOptimize(tables.PeriodicRun());
        }
        dCpu += ThreadCpuSeconds() - dStart;
    }
    /* share of one core when the cycle repeats every 100 ms */
    state.counters["core_percent"] = dCpu / (static_cast<double>(state.iterations()) * 0.1) * 100.0;
    for (auto &pEquip : equips) {
        tables.DeleteEquip(pEquip.get());
    }
}
BENCHMARK(BM_PeriodicCycle80x200)->Arg(0)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_GetSigValue(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    CTestEquip equip(0x1002, eqmtest::TestHandle());
    u8 au8Value[4];
    u16 u16Sig = eqmtest::kSampU32;
    for (auto _ : state) {
        benchmark::DoNotOptimize(equip.GetSigValue(u16Sig, au8Value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetSigValue);

/* A sampled value that changes on every call: range check, compare, reports, store. */
void BM_SetSigValueChanging(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    CTestEquip equip(0x1002, eqmtest::TestHandle());
    u32 u32Value = 0;
    for (auto _ : state) {
        u32Value = (u32Value + 1) % 1000;
        benchmark::DoNotOptimize(equip.SetSigValue(eqmtest::kSampU32, &u32Value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetSigValueChanging);

/* The outside callers' set of a setting that is not persisted. */
void BM_SetSigValueChecked(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    CTestEquip equip(0x1002, eqmtest::TestHandle());
    u32 u32Value = 0;
    for (auto _ : state) {
        u32Value = (u32Value + 1) % 1000;
        benchmark::DoNotOptimize(equip.SetSigValueChecked(eqmtest::kSetVolatile, &u32Value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetSigValueChecked);

/* Argument 1: a relation record of a file of 20 replaced; 0: an enable record
 * of a file of 20 replaced in place, the baseline of the same run. */
void BM_RecordReplace(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board");
        return;
    }
    const bool bRelation = state.range(0) != 0;
    const EquipRecordKey stKey = bRelation ? EquipRecordKey{EQUIP_RECORD_ALARM_RELATION, 1, 0, 1}
                                           : EquipRecordKey{EQUIP_RECORD_ALARM_ENABLE, 1, 0, 0};
    const EquipRecordDesc *pstDesc = &g_astEquipRecordDesc[stKey.u16Kind];
    char szPath[EQUIP_RECORD_NAME_LEN] = {0};
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    CEquipRecordFile file;
    if (EquipRecordMakeHeadAndName(pstDesc, &stKey, szPath, au8Head) != 0 ||
        file.Init(pstDesc, &stKey, szPath, au8Head) != 0) {
        state.SkipWithError("no record file");
        return;
    }
    (void)file.Delete();
    u8 au8Key[8] = {0};
    u8 au8Data[24] = {0};
    for (u8 i = 0; i < 20; ++i) {
        au8Key[0] = i;
        (void)(bRelation ? file.SetVar(au8Key, sizeof(au8Data), au8Data) : file.SetFixed(au8Key, au8Data));
    }
    u8 u8Round = 0;
    for (auto _ : state) {
        au8Key[0] = static_cast<u8>(u8Round++ % 20);
        au8Data[0] = u8Round;
        if ((bRelation ? file.SetVar(au8Key, sizeof(au8Data), au8Data) : file.SetFixed(au8Key, au8Data)) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["writes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(bRelation ? "relation: whole file, synced, renamed" : "baseline: enable in place");
}
BENCHMARK(BM_RecordReplace)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
