/*
 * Benchmark of the ACB lithium group manager: the CPU time of one pass (the
 * events, the state machine, the module balancing and the regulation) with
 * N module managers registered and every cell valid, boost charging with
 * the modules running, module 22 at level 4; in microseconds and as a share
 * of the 2 s period in which one pass runs. The set requests are built and
 * posted as in the unit; module 1 has no queue here, so each is freed again
 * after its post.
 */
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <vector>

#include "em_acbli_group_manage.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"

namespace {

// Scales the share only; the measured loop does not wait for this period.
constexpr double kPeriodUs = 2000000.0;

// Reads the CPU time of the whole process, so time spent asleep or given to other processes is not
// counted. The zeroed struct makes a failed clock call read as 0.
double CpuUs()
{
    timespec stNow = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return static_cast<double>(stNow.tv_sec) * 1e6 + static_cast<double>(stNow.tv_nsec) / 1e3;
}

// T must match how the regulation reads the cell: u32 for words, float for voltages, currents and
// ratios. A plain 0 for a float cell would pick the wrong type. The address is that of a local
// copy, valid only during the call.
template <typename T>
void Put(CEMDeviceInterface *pManager, u16 u16Local, T value)
{
    (void)pManager->OnSignal(u16Local, &value);
}

// Sets up a boost charge below its current limit. With 16 modules the capacity is 800, the allowed
// current 0.4 * 800 = 320 and the measured one 240, a ratio of 0.75, for which the regulation's
// table gives a raise of 0.1 V.
void FillGroup(CEMAcbLiBattGroupManage *pGroup, u32 u32Modules)
{
    const struct {
        u16 u16Local;
        u32 u32Value;
    } kWords[] = {{ACB_MGR_STATE, ACB_ST_BOOST}, {ACB_AC_FAIL, 0},      {ACB_AC_FAIL2, 0},      {ACB_CONNECT_CTRL, 6},
                  {ACB_RESTART_FLAG1, 0},         {ACB_RESTART_FLAG2, 0}, {ACB_ONLINE_NUM, u32Modules},
                  {ACB_SWITCH_ENABLE1, 1},        {ACB_SWITCH_ENABLE2, 1}, {ACB_FIRST_ON_CMD, 0}, {ACB_FLAG_A, 0},
                  {ACB_FLAG_A_OK, 1},             {ACB_FLAG_B, 0},        {ACB_FLAG_B_OK, 1},     {ACB_FLAG_C, 0},
                  {ACB_FLAG_C_OK, 1},             {ACB_SHED_FLAG, 0},     {ACB_HOLD_FLAG, 0},     {ACB_TIME_MULTIPLE_H, 1},
                  {ACB_TIME_MULTIPLE_MIN, 1},     {ACB_ON_OFF_CTRL, 1},   {ACB_SYS_CTRL_MODE, 0},
                  {ACB_RECT_WORK_COUNT, 4},       {ACB_SYS_STATUS_1125, 0}};
    for (const auto &w : kWords) {
        Put(pGroup, w.u16Local, w.u32Value);
    }
    // The 50 must equal ACBM_CAPACITY in FillModule, or the group capacity no longer matches the
    // sum of its modules.
    const float fCap = 50.0f * static_cast<float>(u32Modules);
    const struct {
        u16 u16Local;
        float fValue;
    } kFloats[] = {{ACB_FC_VOLT, 54.5f},        {ACB_EC_VOLT, 56.4f},     {ACB_RECT_MANUAL_VOLT, 54.0f},
                   {ACB_BUS_VOLT, 54.0f},       {ACB_RECT_LIMIT_COEF, 60.0f}, {ACB_OVER_CURR_THR, 0.75f},
                   {ACB_GROUP_CURRENT, 0.3f * fCap}, {ACB_FC_MIN_TIME, 0.0f}, {ACB_MIN_CELL_VOLT, 3.3f},
                   {ACB_RECT_RATED_CUR, 200.0f}, {ACB_LOAD_CURRENT, 30.0f}, {ACB_BLVD_VOLT, 47.0f},
                   {ACB_CURR_LIMIT, 0.4f},      {ACB_CHARGE_EFF, 1.0f},   {ACB_TOTAL_CAP, 48.0f * fCap},
                   {ACB_DOD_LIMIT, 85.0f},      {ACB_REMAIN_PERCENT, 60.0f}, {ACB_ONLINE_CAP, fCap},
                   {ACB_GROUP_VOLT, 54.0f}};
    for (const auto &f : kFloats) {
        Put(pGroup, f.u16Local, f.fValue);
    }
}

// Makes a running module whose current, 15 at capacity 50, is the same 0.3 ratio as the group
// current in FillGroup.
void FillModule(CEMAcbLiBattManage *pModule, u32 u32Index)
{
    const struct {
        u16 u16Local;
        u32 u32Value;
    } kWords[] = {{ACBM_PRESENT, 1}, {ACBM_READY, 1}, {ACBM_RUN_STATE, ACBM_RUNNING}, {ACBM_WORK_MODE, 0},
                  {ACBM_ON_OFF_CMD, ACBM_CMD_ON}, {ACBM_CMD_2005, 1}, {ACBM_ACK, 1}, {ACBM_ACTION_MARK, 0},
                  {ACBM_FIRST_ON_MARK, 1}, {ACBM_VARIANT, 0}, {ACBM_STATUS_BITS, 0}, {ACBM_FAULT_MARK, 0}};
    for (const auto &w : kWords) {
        Put(pModule, w.u16Local, w.u32Value);
    }
    // Spreads the modules apart so that they are not identical: index 0 has 54.0 V and cells of
    // 3.3 to 3.4 V, index 15 has 53.85 V and cells of 3.15 to 3.55 V.
    const float fSpread = 0.01f * static_cast<float>(u32Index);
    Put(pModule, ACBM_VOLT, 54.0f - fSpread);
    Put(pModule, ACBM_CAPACITY, 50.0f);
    Put(pModule, ACBM_MAX_CELL_VOLT, 3.4f + fSpread);
    Put(pModule, ACBM_MIN_CELL_VOLT, 3.3f - fSpread);
    Put(pModule, ACBM_CURRENT, 15.0f);
}

// Builds the signal manager, then the group, then the modules, and times Pass alone. The locals
// are destroyed in reverse order, so the signal manager outlives everything that was subscribed to
// it.
void BM_AcbGroupPass(benchmark::State &state)
{
    (void)IVRA_MsgManagerInit();
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    CEMSignalManager signals;
    (void)signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                       IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle());
    // The library can call this function several times in one process, and static values would
    // otherwise carry over from the run before.
    CEMAcbLiBattGroupManage::ResetShared();
    CEMAcbLiBattGroupManage group;
    const EmDeviceCfg stCfg = {300, 0, 5};
    if (group.Init(&signals, &stCfg) != 0) {
        // SkipWithError marks the run as failed but does not leave the function, hence the return.
        state.SkipWithError("Init failed");
        return;
    }
    (void)signals.SubscribeDevice(0x8018, 0x60, 16, &group);
    (void)signals.SubscribeDevice(0x8003, 3, 16, &group);
    (void)signals.SubscribeDevice(0x8001, 1, 16, &group);
    const u32 u32Modules = static_cast<u32>(state.range(0));
    FillGroup(&group, u32Modules);
    // Held by pointer so that the addresses handed to the signal manager and the group stay the
    // same when the vector grows.
    std::vector<std::unique_ptr<CEMAcbLiBattManage>> modules;
    const EmDeviceCfg stModCfg = {0, 0, 0};
    for (u32 i = 0; i < u32Modules; ++i) {
        modules.push_back(std::make_unique<CEMAcbLiBattManage>());
        if (modules.back()->Init(&signals, &stModCfg) != 0) {
            state.SkipWithError("module Init failed");
            return;
        }
        (void)signals.SubscribeDevice(0x8019, static_cast<u16>(0x61 + i), 17, modules.back().get());
        FillModule(modules.back().get(), i);
        (void)group.RegAcbLiBatt(modules.back().get());
    }
    double dCpuUs = 0.0;
    for (auto _ : state) {
        // Timed by hand to sum process CPU time around Pass; each difference still holds about one
        // clock read.
        const double dStart = CpuUs();
        // The regulation counts time per call, 2 for each pass, and reads no clock, so passes run
        // back to back move its counters as paced ones would.
        group.Pass();
        dCpuUs += CpuUs() - dStart;
    }
    const double dPerPass = dCpuUs / static_cast<double>(state.iterations());
    state.counters["us_per_pass"] = dPerPass;
    state.counters["period_us"] = kPeriodUs;
    // A fraction, not a percentage: 200 us per pass gives 0.0001.
    state.counters["share_of_period"] = dPerPass / kPeriodUs;
    // Takes each module out of the group and the signal manager, with the same address as at
    // subscription, before the vector destroys it and leaves them a dangling pointer.
    for (u32 i = 0; i < u32Modules; ++i) {
        (void)group.UnRegAcbLi(modules[i].get());
        (void)signals.UnsubscribeDevice(0x8019, static_cast<u16>(0x61 + i), modules[i].get());
    }
    (void)signals.UnsubscribeDevice(0x8018, 0x60, &group);
    (void)signals.UnsubscribeDevice(0x8003, 3, &group);
    (void)signals.UnsubscribeDevice(0x8001, 1, &group);
}
/* 16 module managers, the figure; 1 for comparison */
BENCHMARK(BM_AcbGroupPass)->Arg(16)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
