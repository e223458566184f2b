/*
 * Run time of the dormancy's control step with 80 rectifiers (the equipment
 * manager's maximum): one group Run (every rectifier object, the gate, the
 * conditions and the load decision) followed by one selection of a
 * rectifier to put to sleep on the heaviest path (intelligent mode with
 * relative phase balance on three phases). Printed beside the plug-in's
 * cycle of 2 s: the median and the 99th percentile of one cycle and its
 * share of the cycle. The rectifier chosen is woken again outside the
 * measured time, so every cycle sees the same site.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "ivra_dormant_rows.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "psu_dormant_manager.h"
#include "psu_dormant_plugin.h"
#include "qta.h"

namespace {

using zevbench::BenchBoard;

constexpr u16 kPsus = 80;
constexpr double kCycleS = 2.0;
constexpr u32 kCycles = 500;
const u16 kTypes[] = {0x8001, 0x8003, 0x8002, 0x8051};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

void Put(std::vector<u8> *pOut, u16 v)
{
    pOut->push_back(static_cast<u8>(v));
    pOut->push_back(static_cast<u8>(v >> 8));
}

void Deliver(u16 u16Type, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)PsuDormant_OnMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

/* a 0x20A of one equipment: {signal, 4-byte value} items */
void Report(u16 u16Id, const std::vector<std::pair<u16, u32>> &items)
{
    std::vector<u8> p;
    Put(&p, u16Id);
    Put(&p, static_cast<u16>(items.size()));
    for (const auto &kv : items) {
        Put(&p, kv.first);
        Put(&p, 4);
        Put(&p, static_cast<u16>(kv.second));
        Put(&p, static_cast<u16>(kv.second >> 16));
    }
    Deliver(IVRA_MSG_EQ_SIG_REPORT, p);
}

u32 Bits(float f)
{
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}

void DrainModuleOne()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

struct Site {
    BenchBoard board;
    bool bOk = false;
    Site()
    {
        u32 u32Task = 0;
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
            QTA_TaskCreate("BENCHIDLE", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Task, 0x1, 8192) != 0 ||
            PsuDormant_InitObjects(4, kTypes, IVRA_DORMANT_ROW_COUNT, g_astDormantRows) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        std::vector<u8> list;
        Put(&list, static_cast<u16>(3 + kPsus));
        Put(&list, 4);
        for (u16 t : {0x8001, 0x8003, 0x8051}) {
            Put(&list, t);
            Put(&list, 1);
            Put(&list, t == 0x8001 ? 1 : (t == 0x8003 ? 3 : 81));
        }
        Put(&list, 0x8002);
        Put(&list, kPsus);
        for (u16 i = 0; i < kPsus; ++i) {
            Put(&list, static_cast<u16>(101 + i));
        }
        Deliver(IVRA_MSG_EQ_REG_EQUIP_CHANGE, list);
        Report(1, {{0x2101, 0}, {0x1111, Bits(1500.0f)}, {0x2021, 1}, {0x1451, Bits(53.5f)}});
        Report(3, {{0x2003, Bits(121.0f)}, {0x200B, 80}, {0x200C, Bits(2.0f)}, {0x200F, 7}, {0x2010, 1},
                   {0x200D, 0}, {0x2012, 1}, {0x2013, Bits(0.1f)}, {0x2011, 2}, {0x2001, Bits(53.5f)},
                   {0x2032, 20}, {0x2033, 0}});
        Report(81, {{0x200C, 1}, {0x200D, 1}, {0x200E, Bits(300.0f)}, {0x200F, 60}});
        for (u16 i = 0; i < kPsus; ++i) {
            /* phases 0, 1, 2 unevenly: the relative balance has work to do */
            const u32 u32Phase = (i % 7 == 0) ? 0 : i % 3;
            Report(static_cast<u16>(101 + i),
                   {{0x1018, Bits(50.0f)}, {0x1051, 600000u + 977u * i}, {0x1010, u32Phase}, {0x1009, 0},
                    {0x2003, 0}, {0x1028, 90u + i % 5}, {0x1030, 0}, {0x1031, 0}, {0x2007, 0}, {0x1017, 1}});
        }
        PsuDormant_Periodic();   /* the first tick resubscribes */
        DrainModuleOne();
        bOk = PsuDormant_Instance()->pGroup != nullptr && PsuDormant_Instance()->pGroup->PsuCount() == kPsus;
    }
    ~Site() { PsuDormant_Destroy(); }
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

void BM_DormancyCycle80Rectifiers(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no site");
        return;
    }
    CPsuDormantGroupObj *pGroup = PsuDormant_Instance()->pGroup;
    std::vector<double> cycles;
    double dTotal = 0;
    u32 u32Chosen = 0;
    for (auto _ : state) {
        for (u32 n = 0; n < kCycles; ++n) {
            const double dStart = Now();
            pGroup->Run();
            pGroup->Adjust(GRP_SLEEP_ONE);
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
            for (u16 i = 0; i < pGroup->PsuCount(); ++i) {
                CPsuDormantPsuObj *pPsu = pGroup->Psu(i);
                if (pPsu->StoredState() == PSU_ST_TO_SLEEP) {
                    ++u32Chosen;
                    pPsu->Wake(IVRA_LOG_DBG);
                    (void)pPsu->GetState();
                }
            }
            DrainModuleOne();
        }
    }
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_ms"] = cycles[cycles.size() / 2] * 1e3;
    state.counters["p99_ms"] = cycles[cycles.size() * 99 / 100] * 1e3;
    state.counters["cycle_ms"] = kCycleS * 1e3;
    state.counters["cycle_percent"] = dTotal / static_cast<double>(cycles.size()) / kCycleS * 100.0;
    state.counters["chosen_per_cycle"] = static_cast<double>(u32Chosen) / static_cast<double>(cycles.size());
}
BENCHMARK(BM_DormancyCycle80Rectifiers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
