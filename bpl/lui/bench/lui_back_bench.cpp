/*
 * CPU time of the background menu as "LUI_TASK" spends it: one 20 ms
 * background tick (the run LED blinking fast and the buzzer sounding, so
 * that every sixth tick switches both) beside its 20 ms period, and one
 * relay pass beside the 1-s refresh that brings it: the answer of 50 active
 * alarms read and the relation query sent, then the relation answer of 50
 * alarms with one relation each counted and the 12 alarm-controlled relays
 * written (the report of a change included every second pass). Answers are
 * built untimed; LEDs, buzzer and relays are the bench board's simulated
 * devices, reached through their drivers as on the unit.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "bench_board.h"
#include "ivra_cfg.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_frame.h"
#include "lui_pdu_back.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kRelays = 12;
constexpr u16 kAlarms = 50;

// Gives the message modules and the frame a task id to belong to. It sleeps in an endless loop
// because the benchmark thread itself calls the menu's handlers.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

// Relays are numbered from 1, so row 0 stands before them and the array holds 13 rows. The rows
// are filled in at run time by the constructor of BackForBench, before the table is handed over.
CfgDoRow g_astRows[kRelays + 1] = {};
CfgDoTable g_stTable = {kRelays + 1, 0, g_astRows, nullptr, {{0x8001, 1, 0x224B}, {0x8001, 1, 0x224C}, {0x8001, 1, 0x224D}, {0x8001, 1, 0x224E}}};

// The second row supplies the background menu. The cast at the end of the setup relies on this,
// and the row count given to SetTreeForTest must follow any change here.
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
    {-1, 0, nullptr, CPduBarMenuBack::Create, nullptr},
};

// Low byte first: 0x2350 is stored as 50 23.
void Put16(std::vector<u8> &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}
void Put32(std::vector<u8> &b, u32 v)
{
    Put16(b, static_cast<u16>(v));
    Put16(b, static_cast<u16>(v >> 16));
}

// The caller owns the returned message and must free it. Null means the allocation failed. The
// length is cut to 16 bits, so a payload must stay below 65536 bytes; the largest here is 2 + 50 *
// 20 = 1002.
MsgHead *Msg(u16 u16Type, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
    if (pstMsg != nullptr) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    return pstMsg;
}

// Discards what the menu sent to the two modules, since no task here serves their queues. The zero
// wait ends each loop once its queue is empty.
void Drain()
{
    for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM}) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
}

// One-time setup that brings the background menu into the state to be measured. Each failing step
// returns early and leaves pBack null, which is how the benchmarks recognise an unusable setup.
struct BackForBench {
    zevbench::BenchBoard board;
    CPduBarMenuBack *pBack = nullptr;
    u32 u32Idle = 0;
    BackForBench()
    {
        for (u16 r = 1; r <= kRelays; ++r) {
            // Relay 1 gets 0x2350, 0xBF00 and 0x2391; relay 12 gets 0x235B, 0xBF0B and 0x239C. The
            // answers built below must use the same numbers.
            g_astRows[r] = {0x8001, 1, static_cast<u16>(0x2350 + r - 1), static_cast<u16>(0xBF00 + r - 1), 0,
                            {0x8001, 1, static_cast<u16>(0x2391 + r - 1)}, {0, 0, 0}};
        }
        g_astRows[0].u16EquipTypeId = 0x8001;
        // The order matters: the task must exist before its id can be used to register the
        // modules.
        if (IVRA_MsgManagerInit() != 0 || QTA_TaskCreate("LUIBACKB", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 256) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_ALARM, u32Idle, 0x1, 256) != 0) {
            return;
        }
        IvraGetCfgInstance()->SetDoTable(&g_stTable);
        CLuiFrame *p = CLuiFrame::GetInstance();
        p->SetTaskIdForTest(u32Idle);
        p->SetTreeForTest(kTree, 2);
        if (p->TaskInit() != 0) {
            return;
        }
        CIvraMenuBase *pMenu = p->GetBackgroundMenu();
        for (int i = 0; i < 11; ++i) {
            (void)pMenu->OnEvent(LUI_EVT_TICK, nullptr, &pMenu);
        }
        // Requests caused by the ticks are dropped; the answers below are handed to the menu
        // directly, not matched to a request.
        Drain();
        /* every relay alarm-controlled, alarm value 1 */
        std::vector<u8> io;
        Put16(io, 0);
        Put16(io, 1);
        Put16(io, 1);
        Put16(io, kRelays);
        std::vector<u8> values;
        Put16(values, 1);
        Put16(values, kRelays);
        for (u16 r = 1; r <= kRelays; ++r) {
            Put16(io, static_cast<u16>(0xBF00 + r - 1));
            Put16(io, 1);
            // Each value entry is the signal id, the length 4 and then four bytes of value.
            Put16(values, static_cast<u16>(0x2350 + r - 1));
            Put16(values, 4);
            Put32(values, 1);
        }
        /* the run LED blinking fast, the buzzer sounding on a critical alarm */
        std::vector<u8> counts = {0, 1, 0, 0, 0, 0, 0, 0, 0};
        std::vector<u8> report(24, 0);
        std::vector<u8> eval;
        Put16(eval, 4);
        Put16(eval, 0);
        for (u32 v : {0u, 1u, 1u, 0u}) {
            Put16(eval, 0);
            Put16(eval, 5);
            Put32(eval, v);
        }
        for (const auto &m : {std::make_pair(IVRA_MSG_EQ_IO_REG_STATUS, io), std::make_pair(IVRA_MSG_EQ_SIG_REPORT, values),
                              std::make_pair(IVRA_MSG_ALM_REPORT, report), std::make_pair(IVRA_MSG_ALM_GET_COUNTS, counts),
                              std::make_pair(IVRA_MSG_EQ_EVAL_EXPR, eval)}) {
            MsgHead *pstMsg = Msg(static_cast<u16>(m.first), m.second);
            if (pstMsg == nullptr) {
                return;
            }
            (void)pMenu->OnEvent(LUI_EVT_REPLY, pstMsg, &pMenu);
            IVRA_MsgFree(pstMsg);
        }
        Drain();
        // Set last, so a non-null pBack means that every answer was delivered.
        pBack = static_cast<CPduBarMenuBack *>(pMenu);
    }
};

// Built on the first call, before that benchmark's timed loop, and then shared: the menu's state
// carries over from one benchmark run to the next, and a failed setup is not retried.
BackForBench &Bench()
{
    static BackForBench s_bench;
    return s_bench;
}

void BM_BackgroundTick20ms(benchmark::State &state)
{
    BackForBench &b = Bench();
    // Without a sounding buzzer the tick would have less to switch and the figure would look too
    // good, so the run is refused.
    if (b.pBack == nullptr || b.pBack->GetIndicatorState(3) == nullptr ||
        b.pBack->GetIndicatorState(3)->u16Pattern != LUI_PATTERN_ON) {
        state.SkipWithError("no running background menu with a sounding buzzer");
        return;
    }
    CIvraMenuBase *pMenu = b.pBack;
    for (auto _ : state) {
        (void)pMenu->OnEvent(LUI_EVT_BACK_FAST, nullptr, &pMenu);
    }
    // The inverted rate is CPU time divided by (0.02 s * iterations): 20 us per tick gives 0.001.
    state.counters["share_of_period"] = benchmark::Counter(0.02 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RelayPass12Relays50Alarms(benchmark::State &state)
{
    BackForBench &b = Bench();
    // Asking for the last relay shows that the table was taken up to its end.
    if (b.pBack == nullptr || b.pBack->GetRelayState(kRelays) == nullptr) {
        state.SkipWithError("no relay table");
        return;
    }
    std::vector<u8> active;
    std::vector<u8> relations[2];
    Put16(active, kAlarms);
    for (auto &r : relations) {
        Put16(r, kAlarms);
    }
    for (u16 i = 0; i < kAlarms; ++i) {
        std::vector<u8> rec(20, 0);
        // Bytes 4 and 6 carry the same two numbers that open this alarm's relation entry. The
        // largest are 50 and 0x41, so the high bytes can stay zero.
        rec[4] = static_cast<u8>(i + 1);
        rec[6] = static_cast<u8>(0x10 + i);
        active.insert(active.end(), rec.begin(), rec.end());
        for (int k = 0; k < 2; ++k) {
            Put16(relations[k], static_cast<u16>(i + 1));
            Put16(relations[k], static_cast<u16>(0x10 + i));
            /* every second pass the alarms point at other relays: levels change and are reported */
            Put16(relations[k], (k == 0 || i % 2 == 0) ? 1 : 0);
            // Must match the count written just before, or the reader would lose its place in the
            // entries that follow.
            if (k == 0 || i % 2 == 0) {
                Put16(relations[k], 0x8001);
                Put16(relations[k], 1);
                // In set 0 the 50 alarms cover all 12 relays. In set 1 only even i keep a
                // relation, and i % 12 is then even too, so the six relays at odd offsets (0x2351
                // to 0x235B) have no alarm.
                Put16(relations[k], static_cast<u16>(0x2350 + i % kRelays));
                Put16(relations[k], 0);
            }
        }
    }
    CIvraMenuBase *pMenu = b.pBack;
    u64 u64Pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MsgHead *pstActive = Msg(IVRA_MSG_ALM_GET_ACTIVE, active);
        // Alternating the sets makes those six relays change level from pass to pass; repeating
        // one set would leave nothing to switch or report.
        MsgHead *pstRelations = Msg(IVRA_MSG_EQ_GET_ALARM_RELATION, relations[u64Pass++ % 2]);
        state.ResumeTiming();
        (void)pMenu->OnEvent(LUI_EVT_REPLY, pstActive, &pMenu);
        (void)pMenu->OnEvent(LUI_EVT_REPLY, pstRelations, &pMenu);
        state.PauseTiming();
        IVRA_MsgFree(pstActive);
        IVRA_MsgFree(pstRelations);
        // The pass has queued a relation query and perhaps change reports; left there, they would
        // pile up over the iterations.
        Drain();
        state.ResumeTiming();
    }
    // Same calculation against the 1 s refresh: 1 ms per pass gives 0.001.
    state.counters["share_of_period"] = benchmark::Counter(1.0 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BackgroundTick20ms);
BENCHMARK(BM_RelayPass12Relays50Alarms);

BENCHMARK_MAIN();
