/*
 * Temperature-control benchmarks: one 2-s control step with 2 fan groups,
 * 1 heater and 11 air conditioners bound and fed, as a share of its period;
 * and one 89-item 0x20A report of the fan group into the fan manager, in
 * reports per second, beside a plain copy of the same 89 values as the
 * baseline.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <vector>

#include "bench_board.h"
#include "bpl_signal_manager.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_tc_plugin.h"
#include "ivra_tc_rows.h"
#include "msg_manager.h"
#include "qta.h"
#include "tc_scheduler.h"
#include "tc_values.h"

namespace {

constexpr u16 kFanId = 556;

// signals comes first so that it is built before the scheduler, which is handed a pointer to it in
// Init.
struct Site {
    CBplSignalManager signals;
    CTempCtlScheduler sched;
};

// The caller owns the result and has to free it, through Deliver or IVRA_MsgFree. The size is cut
// to 16 bits, so a payload must stay below 65536 bytes.
MsgHead *Message(u16 u16Type, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    return pstMsg;
}

void PutU16(std::vector<u8> &b, u16 v)
{
    // Low byte first: 0x800C goes in as 0C 80.
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

/* A report of every given signal with its value. */
MsgHead *Report(u16 u16EquipId, const std::vector<std::pair<u16, u32>> &items)
{
    // Equipment id and item count take two bytes each; an item is signal id, length 4 and the
    // value, low byte first, 8 bytes in all. The fan group's 89 items make 4 + 89 x 8 = 716 bytes.
    std::vector<u8> b;
    PutU16(b, u16EquipId);
    PutU16(b, static_cast<u16>(items.size()));
    for (const auto &it : items) {
        PutU16(b, it.first);
        PutU16(b, 4);
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<u8>(it.second >> (8 * i)));
        }
    }
    return Message(IVRA_MSG_EQ_SIG_REPORT, b);
}

void Deliver(Site &site, MsgHead *pstMsg)
{
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SIG_REPORT) {
        (void)site.signals.OnSigReport(pstMsg);
    } else {
        site.sched.OnMsg(pstMsg);
    }
    // Delivery ends the message's life, so a benchmark that repeats one message calls OnSigReport
    // itself.
    IVRA_MsgFree(pstMsg);
}

/* The fan group's report: every subscribed signal of 0x800C once, in table order. */
MsgHead *FanReport()
{
    std::vector<std::pair<u16, u32>> items;
    const TcPluginInitPara &p = g_stTcPluginInitPara;
    for (u16 r = 0; r < p.u16RowCount; ++r) {
        if (p.pstRows[r].u16EquipTypeId == 0x800C) {
            // 0x2001 goes out as the integer 2, the other signals as the bits of 40.0f.
            items.push_back({p.pstRows[r].u16SigId, (p.pstRows[r].u16SigId == 0x2001) ? 2u : Tc_Bits(40.0f)});
        }
    }
    return Report(kFanId, items);
}

Site *TheSite()
{
    static Site *s_pSite = nullptr;
    // The library may call a benchmark function several times to settle its iteration count, so
    // the site is built once, shared, and kept until the process ends.
    if (s_pSite != nullptr) {
        return s_pSite;
    }
    static zevbench::BenchBoard s_board;
    IVRA_MsgManagerInit();
    s_pSite = new Site;
    const TcPluginInitPara &p = g_stTcPluginInitPara;
    (void)s_pSite->signals.Init(p.u16TypeCount, p.pu16Types, p.u16RowCount, p.pstRows, IVRA_MODULE_TEMP_CTL,
                                TempCtl_MemHandle());
    (void)s_pSite->sched.Init(&s_pSite->signals, &p);
    std::vector<u8> list;
    const std::vector<u16> kRelay = {558, 559, 560, 561, 562};
    const std::vector<u16> kModbus = {0x300, 0x301, 0x302, 0x303, 0x304, 0x305};
    // 16 counts the ids, 1 + 1 + 2 + 1 + 5 + 6, and 6 the types; both must change with the list.
    // The two fan groups and 11 air conditioners fill TC_FAN_SLOTS and TC_AC_SLOTS.
    PutU16(list, 16);
    PutU16(list, 6);
    for (const auto &t : std::vector<std::pair<u16, std::vector<u16>>>{{0x8001, {1}},
                                                                       {0x800B, {555}},
                                                                       {0x800C, {kFanId, 563}},
                                                                       {0x8020, {557}},
                                                                       {0x8021, kRelay},
                                                                       {0x8009, kModbus}}) {
        PutU16(list, t.first);
        PutU16(list, static_cast<u16>(t.second.size()));
        for (u16 id : t.second) {
            PutU16(list, id);
        }
    }
    // The list goes first, since the scheduler creates and binds the device objects from it and
    // the reports below are meant for them.
    Deliver(*s_pSite, Message(IVRA_MSG_EQ_REG_EQUIP_CHANGE, list));
    Deliver(*s_pSite, Report(1, {{0x2047, 1}, {0x2251, 1}, {0x1159, 0}, {0x1160, 0}, {0x1122, 0}}));
    Deliver(*s_pSite, Report(555, {{0x1001, Tc_Bits(38.0f)}, {0x2101, 1}, {0x2102, 1}, {0x2013, 2}, {0x1003, 0}}));
    Deliver(*s_pSite, FanReport());
    Deliver(*s_pSite, Report(563, {{0x2001, 2}}));
    Deliver(*s_pSite, Report(557, {{0x2115, Tc_Bits(5.0f)}, {0x2116, Tc_Bits(10.0f)}, {0x1005, 0}}));
    for (u16 id : kRelay) {
        Deliver(*s_pSite, Report(id, {{0x1006, 0}, {0x2235, 3}}));
    }
    for (u16 id : kModbus) {
        Deliver(*s_pSite, Report(id, {{0x1016, 0}, {0x2013, 2}}));
    }
    return s_pSite;
}

void BM_StepShareOfPeriod(benchmark::State &state)
{
    Site *pSite = TheSite();
    double dNs = 0;
    for (auto _ : state) {
        auto tStart = std::chrono::steady_clock::now();
        pSite->sched.Run();
        dNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - tStart).count();
    }
    // The period is 2000 ms x 1e6 = 2e9 ns, so a mean step of 20000 ns would show as 0.00001.
    state.counters["share_of_period"] = dNs / static_cast<double>(state.iterations()) / (TC_TICK_MS * 1e6);
}
BENCHMARK(BM_StepShareOfPeriod);

void BM_CopyBaseline(benchmark::State &state)
{
    MsgHead *pstMsg = FanReport();
    u32 au32Values[TC_FAN_SIGNALS] = {};
    for (auto _ : state) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg) + 4;
        // 89 has to match the number of items FanReport takes from the table. The start at 4 skips
        // id and count, and each value lies 4 bytes into its 8-byte item.
        for (u16 i = 0; i < 89; ++i) {
            memcpy(&au32Values[i], pu8 + 4, 4);
            pu8 += 8;
        }
        // Keeps the compiler from dropping copies whose result is not used.
        benchmark::DoNotOptimize(au32Values);
    }
    state.counters["reports_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                              benchmark::Counter::kIsRate);
    IVRA_MsgFree(pstMsg);
}
BENCHMARK(BM_CopyBaseline);

void BM_FanReport89Items(benchmark::State &state)
{
    // The site is fetched before the loop, so its set-up is not timed. It has already had this
    // same report, so the loop measures reports with unchanged values.
    Site *pSite = TheSite();
    MsgHead *pstMsg = FanReport();
    for (auto _ : state) {
        (void)pSite->signals.OnSigReport(pstMsg);
    }
    state.counters["reports_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                              benchmark::Counter::kIsRate);
    IVRA_MsgFree(pstMsg);
}
BENCHMARK(BM_FanReport89Items);

}  // namespace

int main(int argc, char **argv)
{
    // Set before the benchmarks run, so that log output below the error level does not weigh on
    // the times.
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
