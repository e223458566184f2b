/*
 * The smart ammeters' cost in "EQMTASK": the decode of one AC channel block
 * answer (24 registers into 20 signals with their performance reports), as
 * answers per second beside the one answer per 2.6 s a running ammeter
 * gets; and the CPU time of one 100 ms cycle of both models' Run with a
 * device that answers every request at once, as a share of the cycle (the
 * period measured against is printed beside it).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "ac_ammeter_equip.h"
#include "alarm_manager.h"
#include "dc_ammeter_equip.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_perf_mgr.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr double kPeriodS = 0.1;
// One block request goes out per 26 runs, and 26 runs of 0.1 s make 2.6 s.
constexpr double kAnswerEveryS = 2.6;
// 3000 runs stand for 300 s of operation. A round of the AC model's seven default blocks takes 26
// * 6 + 50 = 206 runs, so about 14 rounds are measured, both quiet runs and runs with a decode.
constexpr u32 kCycles = 3000;
constexpr u32 kPerfCaps[IVRA_PERF_PARAM_COUNT] = {10000, 120000, 0, 10000, 10000, 0, 99000, 24800, 0, 0, 0,
                                                  12400, 0, 0, 0, 2480, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 30000, 1240, 10};

// This task only lends its id to the registration of the port's message queue. It never receives;
// Serve empties the queue from the benchmark thread instead.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Reads the CPU time of the calling thread, so preemption and sleep do not count, and neither does
// work done in other tasks. Only differences between two calls on the same thread mean anything.
double CpuNow()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Builds a good answer as the port delivers it: key and tag low byte first, result 0, the frame
// length in one byte, then the frame from byte 6. The one-byte length limits a frame to 255 bytes;
// a 24-register block needs 3 + 48 = 51. Returns null when no message can be allocated; otherwise
// the caller frees it.
MsgHead *Answer(u16 u16Type, u16 u16Key, u16 u16Tag, const std::vector<u8> &frame)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, u16Type, 0, static_cast<u16>(frame.size() + 10));
    if (pstMsg == nullptr) {
        return nullptr;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = static_cast<u8>(u16Key);
    pu8[1] = static_cast<u8>(u16Key >> 8);
    pu8[2] = static_cast<u8>(u16Tag);
    pu8[3] = static_cast<u8>(u16Tag >> 8);
    pu8[4] = 0;
    pu8[5] = static_cast<u8>(frame.size());
    memcpy(pu8 + 6, frame.data(), frame.size());
    return pstMsg;
}

// Holds both instances and the simulated devices behind them. The benchmarks may use the instances
// only when bOk is set, because the constructor returns early on a failure and leaves the pointers
// null or the instances not fully set up.
struct Site {
    zevbench::BenchBoard board;
    CAcAmmeterEquipment *pAc = nullptr;
    CDcAmmeterEquipment *pDc = nullptr;
    // Keyed by slave address, then by register. A lookup of a register that was not filled creates
    // it with 0, so Serve has a value for whatever is read.
    std::map<u8, std::map<u16, u16>> regs;
    bool bOk = false;

    Site()
    {
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        CPerformanceMgr *pPerf = CPerformanceMgr::GetInstance();
        u32 u32Idle = 0;
        u32 u32Handle = 0;
        // The order matters, as evaluation stops at the first failure: logging, messages and the
        // managers come up before the instances that use them, and the task must exist before its
        // id is used to register the module.
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 || pPerf == nullptr || pPerf->Init(kPerfCaps, 1) != 0 ||
            QTA_TaskCreate("AMMBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_MODBUS5, u32Idle, 0x1, 4096) != 0 ||
            QTA_HandleInitialize("ammeter bench", &u32Handle) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        const EquipInfo stAc = {0x1101, AC_AMMETER_TYPE, 0, {1}};
        const EquipInfo stDc = {0x1201, DC_AMMETER_TYPE, 0, {20}};
        pAc = new CAcAmmeterEquipment(&stAc, IVRA_MODULE_PORT_MODBUS5, u32Handle);
        pDc = new CDcAmmeterEquipment(&stDc, IVRA_MODULE_PORT_MODBUS5, u32Handle);
        if (pAc->Init(1) != 0 || pManager->AddEquip(pAc) != 0 || pDc->Init(20) != 0 || pManager->AddEquip(pDc) != 0) {
            return;
        }
        // The values the AC model requires in 0x300 to 0x309. With another value in a kept
        // register the model would send correction writes and the cycle time would include them.
        const u16 au16Cfg[10] = {1, 0, 0, 0, 3, 1, 0, 1, 10, 0};
        for (u16 i = 0; i < 10; ++i) {
            regs[1][static_cast<u16>(0x300 + i)] = au16Cfg[i];
        }
        for (u16 r = 0; r < 0x71; ++r) {
            regs[1][r] = static_cast<u16>(1000 + r);
        }
        regs[1][0x100] = 3;
        regs[1][0x101] = 1105;
        regs[20][0x100] = 400;
        for (u16 r = 0; r < 1024; ++r) {
            regs[20][static_cast<u16>(0x400 + r)] = r;
        }
        for (u16 c = 1; c <= 4; ++c) {
            for (u16 r = 0; r < 8; ++r) {
                regs[20][static_cast<u16>(0x1000 * c + r)] = static_cast<u16>(r * 100);
            }
        }
        bOk = true;
    }
    /* The devices answer every read the models sent (writes are taken without an answer). */
    void Serve()
    {
        MsgHead *pstMsg = nullptr;
        // The zero time-out ends the loop as soon as the queue is empty. A request sent while an
        // answer is being processed is picked up by the same loop.
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_MODBUS5, &pstMsg, 0) == 0) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            // In a request the key and tag are low byte first, while the Modbus frame from byte 7
            // carries register and count high byte first.
            const u16 u16Key = static_cast<u16>(pu8[0] | pu8[1] << 8);
            const u16 u16Tag = static_cast<u16>(pu8[4] | pu8[5] << 8);
            const u8 u8Slave = pu8[7];
            const u16 u16Reg = static_cast<u16>(pu8[9] << 8 | pu8[10]);
            const u16 u16Count = static_cast<u16>(pu8[11] << 8 | pu8[12]);
            const bool bRead = pu8[8] == 3;
            // The fields were copied out above because pu8 points into the message released here.
            IVRA_MsgFree(pstMsg);
            if (!bRead) {
                continue;
            }
            std::vector<u8> frame{u8Slave, 3, static_cast<u8>(2 * u16Count)};
            for (u16 i = 0; i < u16Count; ++i) {
                const u16 v = regs[u8Slave][static_cast<u16>(u16Reg + i)];
                frame.push_back(static_cast<u8>(v >> 8));
                frame.push_back(static_cast<u8>(v));
            }
            MsgHead *pstAns = Answer(IVRA_MSG_PORT_MB_WRITE, u16Key, u16Tag, frame);
            if (pstAns != nullptr) {
                (void)((u8Slave == 1) ? pAc->ProcEquipMsg(pstAns) : pDc->ProcEquipMsg(pstAns));
                IVRA_MsgFree(pstAns);
            }
        }
    }
};

// Built on the first call and shared by both benchmarks, since the managers are process-wide. A
// failed setup is kept as well, so both then report an error instead of running.
Site &TheSite()
{
    static Site s_site;
    return s_site;
}

void BM_AcChannelBlockDecode(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no ammeters");
        return;
    }
    std::vector<u8> frame{1, 3, 48};
    for (u16 r = 0; r < 24; ++r) {
        frame.push_back(static_cast<u8>(r));
        frame.push_back(static_cast<u8>(r * 7));
    }
    // The tag 0x00C selects the block of channel 1. One message serves all iterations, because
    // ProcEquipMsg leaves it to the caller to free.
    MsgHead *pstAns = Answer(IVRA_MSG_PORT_MB_WRITE, site.pAc->GetEquipId(), 0x00C, frame);
    u64 u64Answers = 0;
    const double dStart = CpuNow();
    for (auto _ : state) {
        benchmark::DoNotOptimize(site.pAc->ProcEquipMsg(pstAns));
        ++u64Answers;
    }
    const double dCpu = CpuNow() - dStart;
    IVRA_MsgFree(pstAns);
    state.counters["answers_per_s"] = static_cast<double>(u64Answers) / dCpu;
    state.counters["needed_per_s"] = 1.0 / kAnswerEveryS;
}
BENCHMARK(BM_AcChannelBlockDecode);

void BM_BothAmmetersRunPerCycle(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no ammeters");
        return;
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kCycles; ++i) {
            // The measured span includes Serve, thus the simulated device's lookups and frame
            // building too. The result lies somewhat above the cost of the models alone.
            const double dStart = CpuNow();
            (void)site.pAc->Run();
            (void)site.pDc->Run();
            site.Serve();
            const double d = CpuNow() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    // Sorting makes the percentiles plain indexes: of 3000 cycles the median is entry 1500 and the
    // 99th percentile entry 2970.
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_us"] = cycles[cycles.size() / 2] * 1e6;
    state.counters["p99_us"] = cycles[cycles.size() * 99 / 100] * 1e6;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["cycle_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
// A single iteration already holds 3000 cycles; the fixed count stops the library from repeating
// it to reach its own minimum time.
BENCHMARK(BM_BothAmmetersRunPerCycle)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
