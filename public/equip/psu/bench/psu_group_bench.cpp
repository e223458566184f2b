/*
 * The rectifier group's control step. On CAN, released, with one
 * rectifier: the frames the group hands the CAN port while it repeats the
 * set-points, per second of 100 ms runs (printed beside the 59.4 that three
 * frames of each set-point in 99 runs of 100 give), and the CPU time of
 * one run. On the master/slave link with 12 rectifiers: the CPU time of
 * one run that sends the round-robin frame, and of one run overall. The
 * medians and 99th percentiles of the runs measured, and the share of one
 * core at one run every 100 ms (the period measured).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "alarm_manager.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "psu_can_equip.h"
#include "psu_group_equip.h"
#include "psu_ms_equip.h"
#include "qta.h"

namespace {

// The benchmarks make their runs back to back, not 100 ms apart. This period only turns a number
// of runs into seconds, and CPU time into a share of a core.
constexpr double kPeriodS = 0.1;
constexpr u32 kRuns = 1000;
constexpr u8 kMsRects = 12;
// Two set-points of three frames make 6 frames a run, so 6 * 0.99 / 0.1 gives 59.4.
constexpr double kExpectedFramesPerS = 6.0 * 0.99 / kPeriodS;
const PsuSysSigCfg kSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, PSU_GROUP_TYPE, PSU_GROUP_ID};

using zevbench::BenchBoard;

// Does no work and never returns. Its task id is the one both port modules are registered with in
// Site, so what the group sends stays queued until Drain() takes it.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// CPU time of the calling thread in seconds, so time spent blocked or in other threads does not
// enter a measurement.
double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Takes messages until a receive returns something other than 0. Each one is freed, but only those
// of the given type are counted, so other traffic does not raise the frame rate.
u32 Drain(u16 u16Module, u16 u16Type)
{
    u32 n = 0;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
        n += (pstMsg->u16MsgType == u16Type) ? 1u : 0u;
        IVRA_MsgFree(pstMsg);
    }
    return n;
}

struct Site {
    BenchBoard board;
    CIvraEquipManager *pManager = nullptr;
    CEquipPsuGroup *pGroup = nullptr;
    u32 u32Handle = 0;
    bool bOk = false;

    Site()
    {
        pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        u32 u32Idle = 0;
        CIvraEquipmentBase *pEquip = nullptr;
        // The chain stops at the first step that fails and leaves bOk false, on which both
        // benchmarks skip. The order matters: the group has to be created before it can be looked
        // up as index 1 of its type.
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 ||
            QTA_TaskCreate("PSGBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, u32Idle, 0x1, 8192) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP2, u32Idle, 0x2, 8192) != 0 ||
            QTA_HandleInitialize("PSG bench", &u32Handle) != 0 || Psu_CreateGroupEquip(&kSys) != 0 ||
            pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pEquip) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        // The cast gives null if the equipment found is of another class, and bOk then stays
        // false.
        pGroup = dynamic_cast<CEquipPsuGroup *>(pEquip);
        bOk = pGroup != nullptr;
    }
    // Removes the rectifiers of the previous benchmark. Indexes start at 1 and are walked
    // downwards, so a deletion cannot move an entry that is still to be visited. An object is
    // freed only after the manager has given it up.
    void Clear()
    {
        const u16 u16Num = pManager->GetTypeEquipNum(PSU_TYPE);
        for (u16 i = u16Num; i >= 1; --i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0 && pManager->DeleteEquip(pEquip) == 0) {
                delete pEquip;
            }
        }
    }
    /* The group counts its rectifiers (once a second) and is released. */
    void Settle()
    {
        // 20 runs stand for 2 s at the 100 ms period.
        for (int i = 0; i < 20; ++i) {
            (void)pGroup->Run();
        }
        (void)EquipSetU32(pGroup, 0x2024, 1);
        (void)Drain(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_CAN_SEND);
        (void)Drain(IVRA_MODULE_PORT_MSP2, IVRA_MSG_PORT_SEND);
    }
};

// Built on the first call and shared by both benchmarks, which is why each clears the rectifiers
// and sets the link before it measures.
Site &TheSite()
{
    static Site s_site;
    return s_site;
}

void Report(benchmark::State &state, std::vector<double> &runs, double dTotal, const char *pszMedian,
            const char *pszP99)
{
    std::sort(runs.begin(), runs.end());
    state.counters[pszMedian] = runs[runs.size() / 2] * 1e6;
    state.counters[pszP99] = runs[runs.size() * 99 / 100] * 1e6;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["core_percent"] = dTotal / static_cast<double>(runs.size()) / kPeriodS * 100.0;
}

void BM_GroupCanRepeat(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no group");
        return;
    }
    site.Clear();
    const EquipInfo stInfo = {0x1100, PSU_TYPE, 1, {'B'}};
    CEquipCanPsu *pPsu = new CEquipCanPsu(&stInfo, IVRA_MODULE_PORT_CAN, site.u32Handle);
    PsuCanAddrInfo stRec = {};
    // SyncInfo() halves bits 16 to 25, so 100 is a rated current of 50; the zero bits 28 and 29
    // select input kind 0.
    stRec.u32RatedInfo = 100u << 16;
    stRec.u16SoftAddr = 1;
    // Until AddEquip() has succeeded the object belongs to this function; after that Clear() finds
    // and deletes it.
    if (pPsu->Init() != 0 || site.pManager->AddEquip(pPsu) != 0) {
        delete pPsu;
        state.SkipWithError("no rectifier");
        return;
    }
    (void)pPsu->SyncInfo(&stRec);
    site.pGroup->SetLink(PSU_LINK_CAN, IVRA_MODULE_PORT_CAN);
    site.Settle();
    std::vector<double> runs;
    double dTotal = 0;
    u32 u32Frames = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kRuns; ++i) {
            // Only Run() lies between the two clock readings. Draining and storing the result come
            // later, so their cost is not measured.
            const double dStart = Now();
            (void)site.pGroup->Run();
            const double d = Now() - dStart;
            runs.push_back(d);
            dTotal += d;
            u32Frames += Drain(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_CAN_SEND);
        }
    }
    // 1000 runs count as 100 s, so 5940 frames would give 59.4 per second.
    state.counters["frames_per_s"] = static_cast<double>(u32Frames) / (static_cast<double>(runs.size()) * kPeriodS);
    state.counters["expected_frames_per_s"] = kExpectedFramesPerS;
    Report(state, runs, dTotal, "run_median_us", "run_p99_us");
    site.Clear();
}
BENCHMARK(BM_GroupCanRepeat)->Unit(benchmark::kMillisecond);

void BM_GroupMsRoundRobin(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no group");
        return;
    }
    site.Clear();
    for (u8 a = 0; a < kMsRects; ++a) {
        // Addresses run from 0 to 11 while the ordinals run from 1 to 12, and each rectifier has
        // its own equipment id.
        const EquipInfo stInfo = {static_cast<u16>(0x1200 + a), PSU_TYPE, static_cast<u16>(a + 1), {'M'}};
        CEquipMsPsu *pPsu = new CEquipMsPsu(&stInfo, IVRA_MODULE_PORT_MSP2, site.u32Handle);
        if (pPsu->Init() != 0 || site.pManager->AddEquip(pPsu) != 0) {
            delete pPsu;
            state.SkipWithError("no rectifier");
            return;
        }
        PsuMsAddrInfo stRec = {};
        stRec.u8Addr = a;
        stRec.u8SwMajor = 1;
        // Addresses 0, 3, 6 and 9 get 6 and the other eight get 1, so the group handles a mix.
        stRec.u8Sfid = (a % 3 == 0) ? 6 : 1;
        (void)pPsu->SyncInfo(&stRec);
    }
    site.pGroup->SetLink(PSU_LINK_MS, IVRA_MODULE_PORT_MSP2);
    site.Settle();
    std::vector<double> runs, steps;
    double dTotal = 0;
    u32 u32Frames = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kRuns; ++i) {
            const double dStart = Now();
            (void)site.pGroup->Run();
            const double d = Now() - dStart;
            runs.push_back(d);
            dTotal += d;
            const u32 n = Drain(IVRA_MODULE_PORT_MSP2, IVRA_MSG_PORT_SEND);
            // Runs that sent something are also kept apart, because the median over all runs would
            // mostly show the runs without a frame.
            if (n != 0) {
                steps.push_back(d);
            }
            u32Frames += n;
        }
    }
    std::sort(steps.begin(), steps.end());
    // No run may have sent a frame, and an empty vector has no median to index.
    if (!steps.empty()) {
        state.counters["frame_step_median_us"] = steps[steps.size() / 2] * 1e6;
        state.counters["frame_step_p99_us"] = steps[steps.size() * 99 / 100] * 1e6;
    }
    // Uses the same simulated time as the CAN case; the expected value beside it is 12 / 13 / 0.4,
    // about 2.31 frames per second.
    state.counters["frames_per_s"] = static_cast<double>(u32Frames) / (static_cast<double>(runs.size()) * kPeriodS);
    /* one frame every 4th run, one of 13 positions idle */
    state.counters["expected_frames_per_s"] = 12.0 / 13.0 / (4.0 * kPeriodS);
    Report(state, runs, dTotal, "run_median_us", "run_p99_us");
    site.Clear();
}
BENCHMARK(BM_GroupMsRoundRobin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
