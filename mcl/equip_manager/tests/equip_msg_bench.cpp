/*
 * Module 1 by message, against a running "EQMTASK": the round trip of a
 * query 0x0201 of ten signals and of a set request 0x0202 of ten settings
 * from another task, and the fan-out of one signal change to ten 0x0209
 * subscribers, each as median and 99th percentile in microseconds. And one
 * setting set through 0x0202 that reaches the instance settings file,
 * beside the same set of a setting that is not kept, as sets per second and
 * as the median's share of the 10 ms tick (it must stay below 1).
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "test_model.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u16 kEid = 0x1002;
constexpr u16 kClient = 20;                 /* the asking module */
constexpr u16 kFirstSubscriber = 21;        /* modules 21..30 */
constexpr u16 kSubscribers = 10;
constexpr u16 kSignals = 10;
constexpr u16 kFirstSample = 0x1101;
constexpr u16 kFirstSetting = 0x2101;
constexpr u16 kKeptSetting = 0x2201;        /* persistent: every set reaches the settings file */
constexpr u32 kWaitMs = 2000;

const u32 kMax = 1000000;
const u32 kMin = 0;

/* Ten sampled and ten set u32 signals with limits, none persistent, and one persistent setting. */
struct BenchModel {
    std::vector<EquipSigSampleAttr> samples;
    std::vector<EquipSigSetAttr> settings;
    std::vector<EquipSigDesc> descs;
    EquipSigSetAttr kept{kKeptSetting, SIG_ATTR_PERSIST, &kMin, &kMax, &kMin, nullptr, nullptr, nullptr};
    BenchModel()
    {
        samples.reserve(kSignals);
        settings.reserve(kSignals);
        for (u16 i = 0; i < kSignals; ++i) {
            samples.push_back({static_cast<u16>(kFirstSample + i), 0, &kMax, &kMin, nullptr, 0, 0});
            settings.push_back({static_cast<u16>(kFirstSetting + i), 0, &kMin, &kMax, &kMin, nullptr, nullptr, nullptr});
        }
        for (u16 i = 0; i < kSignals; ++i) {
            descs.push_back({samples[i].u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &samples[i]});
            descs.push_back({settings[i].u16SigId, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &settings[i]});
        }
        descs.push_back({kKeptSetting, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kept});
    }
};

std::atomic<u32> g_u32Reports{0};

/* Drains the subscribers' queues, counting the 0x020A it sees. */
void SubscriberTask(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Events = 0;
        QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
        for (u16 i = 0; i < kSubscribers; ++i) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(static_cast<u16>(kFirstSubscriber + i), &pstMsg, 0) == 0) {
                if (pstMsg->u16MsgType == IVRA_MSG_EQ_SIG_REPORT && pstMsg->u16Sequence == 0) {
                    g_u32Reports.fetch_add(1);
                }
                IVRA_MsgFree(pstMsg);
            }
        }
    }
}

/* The asking module's task only takes its events; the benchmark reads its queue. */
void ClientTask(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Events = 0;
        QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
    }
}

class Unit {
public:
    Unit()
    {
        m_bOk = m_board.Ok() && IVRA_PrintInit(0x300000) == 0 && IVRA_LogControl(0, 3, IVRA_LOG_TO_FILE) == 0 &&
                IVRA_MsgManagerInit() == 0 && GetEquipManager() != nullptr &&
                GetEquipManager()->Init() == 0 && PluginRegEquipSigInit() == 0;
        u32 u32Task = 0;
        m_bOk = m_bOk && QTA_TaskCreate("BENCH_CLIENT", &u32Task, ClientTask, 20, 0, 0, nullptr) == 0 &&
                IVRA_MsgModuleReg(kClient, u32Task, 0x1, 256) == 0 &&
                QTA_TaskCreate("BENCH_SUBS", &u32Task, SubscriberTask, 20, 0, 0, nullptr) == 0;
        for (u16 i = 0; m_bOk && i < kSubscribers; ++i) {
            m_bOk = IVRA_MsgModuleReg(static_cast<u16>(kFirstSubscriber + i), u32Task, 0x1, 4096) == 0;
        }
        static BenchModel s_model;
        m_pEquip = new eqmtest::CTestEquip(kEid, eqmtest::TestHandle(), s_model.descs.data(),
                                           static_cast<u16>(s_model.descs.size()));
        m_bOk = m_bOk && m_pEquip->m_u16InitResult == 0 && GetEquipManager()->AddEquip(m_pEquip) == 0 &&
                IVRA_MclStartDispatch() == 0;
        for (u16 i = 0; m_bOk && i < kSubscribers; ++i) {
            m_bOk = Ask(static_cast<u16>(kFirstSubscriber + i), IVRA_MSG_EQ_REG_EQUIP_SIG, Ids(kFirstSample), false);
        }
        /* module 1 takes its queue in order: once this is answered, the subscriptions are in place */
        m_bOk = m_bOk && Ask(kClient, IVRA_MSG_EQ_QUERY_SIG, Ids(kFirstSample));
    }
    bool Ok() const { return m_bOk; }
    eqmtest::CTestEquip *Equip() const { return m_pEquip; }

    static std::string Ids(u16 u16First)
    {
        std::string payload;
        Put(&payload, kEid);
        Put(&payload, kSignals);
        for (u16 i = 0; i < kSignals; ++i) {
            Put(&payload, static_cast<u16>(u16First + i));
        }
        return payload;
    }
    static void Put(std::string *pOut, u16 u16Value)
    {
        pOut->push_back(static_cast<char>(u16Value & 0xFF));
        pOut->push_back(static_cast<char>(u16Value >> 8));
    }
    /* Posts a request from a module to module 1; with bWait the answer is
     * awaited on the client's queue and checked for success. */
    static bool Ask(u16 u16Src, u16 u16Type, const std::string &payload, bool bWait = true)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 1, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return false;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, kWaitMs) != 0) {
            IVRA_MsgFree(pstMsg);
            return false;
        }
        if (!bWait) {
            return true;
        }
        MsgHead *pstAnswer = nullptr;
        if (IVRA_MsgRecv(u16Src, &pstAnswer, kWaitMs) != 0) {
            return false;
        }
        bool bOk = pstAnswer->u16MsgType == u16Type && pstAnswer->u16PayloadLen >= 2 && IVRA_MsgPayload(pstAnswer)[0] == 0;
        IVRA_MsgFree(pstAnswer);
        return bOk;
    }

private:
    zevbench::BenchBoard m_board;
    bool m_bOk = false;
    eqmtest::CTestEquip *m_pEquip = nullptr;
};

Unit &TheUnit()
{
    /* the unit's tasks run until the process ends; its board folder goes when the process exits */
    static Unit s_unit;
    return s_unit;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void Report(benchmark::State &state, std::vector<double> &latencies)
{
    if (latencies.empty()) {
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

void BM_QueryRoundTrip10Signals(benchmark::State &state)
{
    Unit &unit = TheUnit();
    if (!unit.Ok()) {
        state.SkipWithError("no unit");
        return;
    }
    const std::string payload = Unit::Ids(kFirstSample);
    std::vector<double> latencies;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        if (!Unit::Ask(kClient, IVRA_MSG_EQ_QUERY_SIG, payload)) {
            state.SkipWithError("query not answered");
            break;
        }
        latencies.push_back(Micros(Clock::now() - start));
    }
    Report(state, latencies);
}
BENCHMARK(BM_QueryRoundTrip10Signals)->UseRealTime();

void BM_SetRoundTrip10Settings(benchmark::State &state)
{
    Unit &unit = TheUnit();
    if (!unit.Ok()) {
        state.SkipWithError("no unit");
        return;
    }
    std::vector<double> latencies;
    static u32 s_u32Value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        u32 u32Value = ++s_u32Value % 1000;   /* every request changes every value */
        std::string payload;
        Unit::Put(&payload, kEid);
        Unit::Put(&payload, kSignals);
        for (u16 i = 0; i < kSignals; ++i) {
            Unit::Put(&payload, static_cast<u16>(kFirstSetting + i));
            Unit::Put(&payload, 4);
            payload.append(reinterpret_cast<const char *>(&u32Value), 4);
        }
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        if (!Unit::Ask(kClient, IVRA_MSG_EQ_SET_SIG, payload)) {
            state.SkipWithError("set not answered");
            break;
        }
        latencies.push_back(Micros(Clock::now() - start));
    }
    Report(state, latencies);
}
BENCHMARK(BM_SetRoundTrip10Settings)->UseRealTime();

/* One setting set through 0x0202: argument 1 the persistent one, whose every
 * set writes the settings file; 0 the same set of one that is not kept. */
void BM_SetOneSettingToItsFile(benchmark::State &state)
{
    Unit &unit = TheUnit();
    if (!unit.Ok()) {
        state.SkipWithError("no unit");
        return;
    }
    const u16 u16Sig = (state.range(0) != 0) ? kKeptSetting : kFirstSetting;
    std::vector<double> latencies;
    static u32 s_u32Value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        u32 u32Value = ++s_u32Value % 1000;
        std::string payload;
        Unit::Put(&payload, kEid);
        Unit::Put(&payload, 1);
        Unit::Put(&payload, u16Sig);
        Unit::Put(&payload, 4);
        payload.append(reinterpret_cast<const char *>(&u32Value), 4);
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        if (!Unit::Ask(kClient, IVRA_MSG_EQ_SET_SIG, payload)) {
            state.SkipWithError("set not answered");
            break;
        }
        latencies.push_back(Micros(Clock::now() - start));
    }
    state.counters["sets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Report(state, latencies);
    if (!latencies.empty()) {
        state.counters["share_of_10ms_tick"] = state.counters["median_us"] / 10000.0;
    }
    state.SetLabel((state.range(0) != 0) ? "reaches the settings file" : "baseline: not kept");
}
BENCHMARK(BM_SetOneSettingToItsFile)->Arg(0)->Arg(1)->UseRealTime();

/* From the change in the model to the tenth subscriber's 0x020A. */
void BM_FanOutTo10Subscribers(benchmark::State &state)
{
    Unit &unit = TheUnit();
    if (!unit.Ok()) {
        state.SkipWithError("no unit");
        return;
    }
    std::vector<double> latencies;
    static u32 s_u32Value = 0;   /* a new value on every change, across the runs of the benchmark */
    for (auto _ : state) {
        u32 u32Before = g_u32Reports.load();
        u32 u32Value = ++s_u32Value % 100000;
        Clock::time_point start = Clock::now();
        (void)unit.Equip()->SetSigValue(kFirstSample, &u32Value);
        Clock::time_point deadline = start + std::chrono::milliseconds(kWaitMs);
        while (g_u32Reports.load() < u32Before + kSubscribers && Clock::now() < deadline) {
        }
        if (g_u32Reports.load() < u32Before + kSubscribers) {
            state.SkipWithError("reports missing");
            break;
        }
        latencies.push_back(Micros(Clock::now() - start));
    }
    Report(state, latencies);
}
BENCHMARK(BM_FanOutTo10Subscribers)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
