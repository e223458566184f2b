/*
 * CPU time of one 100 ms cycle of the lithium battery boards: the factory's
 * step (polling, one address query every 3 s), the runs of 16 boards (their
 * polls, clock, cell extremes, reports) and of the group (the sampler's step,
 * the five-second summaries and statistics), and the decoding of the answers
 * the scripted boards post on the CAN port's queue (poll A: 14 items, poll B:
 * 35). The site is built through the factory's own discovery. Printed as the
 * median and 99th percentile of one cycle and the share of one core when a
 * cycle runs every 100 ms (the period measured).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "acb_equipment.h"
#include "acb_factory.h"
#include "acb_group.h"
#include "alarm_manager.h"
#include "drv_adapter.h"
#include "drv_dido.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr double kPeriodS = 0.1;
constexpr u32 kCycles = 1000;
constexpr u8 kBoards = 16;
const AcbPortCfg kPort = {IVRA_MODULE_PORT_CAN, kBoards};
// The type 0x8001 and the signals 0x2101 and 0x2022 have to match the equipment built in Site()
// and its table kSysSigs.
const AcbSysSigCfg kSys = {0x8001, 0x2101, 0x2022, 0};
const u32 kPerfCaps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800, 0, 0, 0,
                                              12400, 0,      0, 0, 2480,  0,     0, 0,     0,     0, 0,
                                              0,     0,      0, 0, 0,     0,     0, 30000, 1240,  10};

using zevbench::BenchBoard;

// Gives the CAN port's queue a task to belong to. It never reads that queue; Site::Bus() empties
// it from the benchmark's own thread.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* The system equipment as the factory and the group read it. */
class CBenchSystem : public CIvraEquipmentBase {
public:
    // The overrides below do nothing, since the one value this equipment is given comes through
    // SetSigValue in Site().
    explicit CBenchSystem(const EquipInfo *pstInfo) : CIvraEquipmentBase(pstInfo, 0) {}
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};
const EquipSigSampleAttr kSysAttrs[] = {{0x2022, 0, nullptr, nullptr, nullptr, 0, 0},
                                        {0x2101, 0, nullptr, nullptr, nullptr, 0, 0}};
// Each descriptor points at the attribute row with the same signal id, so both tables must keep
// the same order. The count 2 given to InitEquipData in Site() must follow their size.
const EquipSigDesc kSysSigs[] = {{0x2022, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[0]},
                                 {0x2101, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysAttrs[1]}};

// Copies the bytes of the float unchanged, as the boards send values in this form: 100.0f becomes
// 0x42C80000.
u32 Bits(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return u32;
}

struct Site {
    BenchBoard board;
    CAcbFactory factory{&kPort, &kSys};
    CIvraEquipManager *pManager = nullptr;
    bool bOk = false;

    void Post(const std::vector<u8> &payload, CIvraEquipmentBase *pTo)
    {
        // Without a target the message goes to the factory under the type for port messages,
        // otherwise to the given equipment under the CAN type. The handler is called directly, so
        // it has finished before the message is freed here.
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, pTo != nullptr ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND,
                                        0, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        if (pTo != nullptr) {
            (void)pTo->ProcEquipMsg(pstMsg);
        } else {
            (void)factory.OnDeviceMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
    }
    // Builds the 16-byte received form that Acb_DecodeFrame reads: key low byte first, then item,
    // word and value high byte first. Item 0x107 gives data bytes 0x01 and 0x07, and the zero high
    // nibble of the first marks a good reply.
    static std::vector<u8> Frame(u16 u16Key, u8 u8Addr, u8 u8Func, u16 u16Item, u16 u16Word, u32 u32Value)
    {
        return {static_cast<u8>(u16Key),         static_cast<u8>(u16Key >> 8),    u8Addr, 0x37, u8Func, 0, 0, 8,
                static_cast<u8>(u16Item >> 8),   static_cast<u8>(u16Item),        static_cast<u8>(u16Word >> 8),
                static_cast<u8>(u16Word),        static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
                static_cast<u8>(u32Value >> 8),  static_cast<u8>(u32Value)};
    }
    CIvraEquipmentBase *At(u8 u8Addr)
    {
        // Type indices start at 1. The search compares the address signal, as a board's index need
        // not equal its address.
        const u16 u16Num = pManager->GetTypeEquipNum(ACB_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *p = nullptr;
            if (pManager->GetEquipByTypeIndex(ACB_TYPE, i, &p) == 0 &&
                EquipGetU32Raw(p, ACB_SIG_ADDR) == u8Addr) {
                return p;
            }
        }
        return nullptr;
    }
    static u32 EquipGetU32Raw(CIvraEquipmentBase *p, u16 u16Sig)
    {
        // Preset so that a failed read does not return an undefined value.
        u32 u32 = IVRA_INVALID_U32;
        (void)p->GetSigValue(u16Sig, &u32);
        return u32;
    }
    /* The sixteen boards answer what the unit sent. */
    void Bus()
    {
        MsgHead *pstMsg = nullptr;
        // The queue is emptied before any reply is delivered, so a frame posted by a handler
        // during the replies waits for the next cycle.
        std::vector<std::vector<u8>> sent;
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
            // Only payloads of ACB_FRAME_LEN are taken as board frames; other messages are freed
            // unanswered.
            if (pstMsg->u16PayloadLen == 14) {
                sent.emplace_back(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + 14);
            }
            IVRA_MsgFree(pstMsg);
        }
        for (const std::vector<u8> &f : sent) {
            // Offsets follow the layout written by Acb_SendFrame: byte 0 is the address, byte 2
            // the function.
            const u8 a = f[0];
            if (a < 1 || a > kBoards) {
                continue;
            }
            if (f[2] == ACB_FN_ADDR_QUERY) {
                // Query answers carry the board type as key and go to the factory, because an
                // equipment for the address may not exist yet.
                Post(Frame(ACB_TYPE, a, 0x50, 1, 0, 0x11223344), nullptr);
                // The address is mixed into the word and the value so that the sixteen boards
                // answer differently: address 3 gives 0xE003 and 0x16580003.
                Post(Frame(ACB_TYPE, a, 0x50, 2, 0xE000 + a, (1u << 28) | (25u << 22) | (6u << 18) | a), nullptr);
                Post(Frame(ACB_TYPE, a, 0x50, 5, 3, 0x00010007), nullptr);
                Post(Frame(ACB_TYPE, a, 0x50, 6, a, 0), nullptr);
                Post(Frame(ACB_TYPE, a, 0x50, 8, 0, Bits(100.0f)), nullptr);
                continue;
            }
            CIvraEquipmentBase *p = At(a);
            if (p == nullptr) {
                continue;
            }
            // Poll answers carry the equipment's own id as key, unlike the query answers above.
            const u16 k = p->GetEquipId();
            if (f[2] == ACB_FN_POLL_A) {
                for (u16 u16Item = 0x102; u16Item <= 0x10F; ++u16Item) {
                    // The value of item 0x107 varies with the address, from 52.1 at board 1 to
                    // 53.6 at board 16, so the boards do not all report the same figure.
                    const u32 u32Value = (u16Item == 0x107) ? Bits(52.0f + 0.1f * a) : 0;
                    Post(Frame(k, a, 0x40, u16Item, (u16Item == 0x102) ? 5 : 25, u32Value), p);
                }
            } else if (f[2] == ACB_FN_POLL_B) {
                // Sixteen passes with two items each and the three items after the loop make the
                // 35 answers.
                for (u16 c = 0; c < 16; ++c) {
                    Post(Frame(k, a, 0x60, static_cast<u16>(0x150 + c), 25, 0), p);
                    Post(Frame(k, a, 0x60, static_cast<u16>(0x160 + c), 0, Bits(3.3f)), p);
                }
                Post(Frame(k, a, 0x60, 0x170, 0, 1), p);
                Post(Frame(k, a, 0x60, 0x171, 0, 2), p);
                Post(Frame(k, a, 0x60, 0x172, 97, 0), p);
            }
        }
    }
    // The count is read after the factory's step, so a board created in that step already runs in
    // the same cycle. Bus() comes last, so the answers to this cycle's frames are first seen by
    // the runs of the next one.
    void Cycle()
    {
        (void)factory.CreateEquip();
        const u16 u16Num = pManager->GetTypeEquipNum(ACB_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(ACB_TYPE, i, &pEquip) == 0) {
                (void)pEquip->Run();
            }
        }
        if (factory.GetGroup() != nullptr) {
            (void)factory.GetGroup()->Run();
        }
        Bus();
    }
    Site()
    {
        pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        CPerformanceMgr *pPerf = CPerformanceMgr::GetInstance();
        u32 u32Idle = 0;
        // The conditions run left to right and stop at the first failure, so their order is the
        // start-up order. The task has to be created before the queue is registered, because that
        // fills in u32Idle. Any early return leaves bOk false.
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 || pPerf == nullptr || pPerf->Init(kPerfCaps, 1) != 0 ||
            QTA_TaskCreate("ACBBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, u32Idle, 0x1, 4096) != 0 || DRV_CfgInit() != 0 ||
            DRV_DoInit() != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        const EquipInfo stSys = {1, 0x8001, 0, {}};
        CBenchSystem *pSys = new CBenchSystem(&stSys);
        const u32 u32Six = 6;
        // Signal 0x2022 must hold 6, the value of ACB_BATT_TYPE_LI, before the first cycle lets
        // the factory read it.
        if (pSys->InitEquipData(kSysSigs, 2, 1, nullptr) != 0 || pManager->AddEquip(pSys) != 0 ||
            pSys->SetSigValue(0x2022, &u32Six) != 0) {
            return;
        }
        // Discovery ends as soon as the factory reaches its polling state; the limit of 400 cycles
        // keeps a failed discovery from looping forever.
        for (u32 i = 0; i < 400 && factory.GetState() != ACB_ST_POLL; ++i) {
            Cycle();
        }
        /* a few polls answered before measuring */
        for (u32 i = 0; i < 700; ++i) {
            Cycle();
        }
        // Checked after the warm-up, so a site that lost a board or left the polling state in the
        // meantime is refused as well.
        bOk = pManager->GetTypeEquipNum(ACB_TYPE) == kBoards && factory.GetState() == ACB_ST_POLL;
        pPerf->StopTimer();
    }
};

Site &TheSite()
{
    // Built once on the first call and kept, so when the library calls the benchmark function
    // again it continues with the same running boards.
    static Site s_site;
    return s_site;
}

double Now()
{
    // Counts CPU time of the calling thread only, so sleeping and the work of other tasks do not
    // enter the figures.
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_LithiumBoardsCycle(benchmark::State &state)
{
    Site &site = TheSite();
    // The first TheSite() call does the whole discovery and warm-up here, ahead of the timed loop.
    if (!site.bOk) {
        state.SkipWithError("no site: the factory did not build 16 boards");
        return;
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        // One iteration is 1000 cycles, so even a single iteration leaves ten samples from the
        // 99th percentile index (990) upwards.
        for (u32 i = 0; i < kCycles; ++i) {
            const double dStart = Now();
            site.Cycle();
            // The interval includes Bus(), so building the scripted answers counts along with
            // decoding them.
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_ms"] = cycles[cycles.size() / 2] * 1e3;
    state.counters["p99_ms"] = cycles[cycles.size() * 99 / 100] * 1e3;
    state.counters["period_ms"] = kPeriodS * 1e3;
    // Uses the mean, not the median: a mean of 0.0005 s over the period of 0.1 s gives 0.5
    // percent.
    state.counters["core_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
// The library's own time column refers to a whole iteration: 500 ms there means 0.5 ms a cycle.
BENCHMARK(BM_LithiumBoardsCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
