/*
 * Benchmark of the lead-acid manager: the CPU time of one 2 s tick (its Run
 * as a supply and as a load) with every cell of its block valid and module
 * 22 at level 4, in microseconds and as a share of the 2 s period. The set
 * requests are built and posted as in the unit; module 1 has no queue here,
 * so each is freed again after its post.
 */
#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include "em_battery_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"

namespace {

constexpr double kPeriodUs = 2000000.0;

double CpuUs()
{
    timespec stNow = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return static_cast<double>(stNow.tv_sec) * 1e6 + static_cast<double>(stNow.tv_nsec) / 1e3;
}

void PutU32(CEMBattGroupManager *pManager, u16 u16Local, u32 u32Value) { (void)pManager->OnSignal(u16Local, &u32Value); }
void PutF32(CEMBattGroupManager *pManager, u16 u16Local, float fValue) { (void)pManager->OnSignal(u16Local, &fValue); }

/* A battery group of eight strings charging in float (or discharging), on a rectifier group of four. */
void FillCells(CEMBattGroupManager *pManager, bool bDischarging)
{
    for (u16 i = 0; i < EM_BATT_GROUP_CELLS; ++i) {
        PutU32(pManager, i, 0);
    }
    const struct {
        u16 u16Local;
        u32 u32Value;
    } kWords[] = {{BC_TM_DAY, 1},       {BC_TM_HOUR, 1},     {BC_TM_MIN, 1},         {BC_CONN_STRINGS, 8},
                  {BC_STRING_SLOTS, 8}, {BC_CONN_STATE, 6},  {BC_BLVD_CTL, 1},       {BC_AUTO_EC_EN, 1},
                  {BC_SCHED_EC_EN, 1},  {BC_RECT_COUNT, 4},  {BC_RECT_BATT_CTRL, 1}, {BC_TEMP_COUNT, 2},
                  {BC_RECT_LINK, 1},    {BC_WALKIN_EN, 1},   {BC_WALKIN_TIME, 8},    {BC_BATT_CHECK_RESULT, 3}};
    for (const auto &w : kWords) {
        PutU32(pManager, w.u16Local, w.u32Value);
    }
    const struct {
        u16 u16Local;
        float fValue;
    } kFloats[] = {{BC_BUS_VOLT, 53.5f},      {BC_FC_VOLT, 53.5f},        {BC_EC_VOLT, 56.4f},
                   {BC_HIBER_VOLT, 53.0f},    {BC_RECT_VOLT, 53.5f},      {BC_RECT_LIMIT, 121.0f},
                   {BC_TC_COEF, 80.0f},       {BC_NOM_TEMP, 25.0f},       {BC_TC_LOW, 5.0f},
                   {BC_TC_HIGH, 45.0f},       {BC_TEMP_FIRST, 27.0f},     {BC_TEMP_FIRST + 1, 28.0f},
                   {BC_RATED_CUR, 200.0f},    {BC_RATED_CUR2, 200.0f},    {BC_RECT_MAX_AC, 230.0f},
                   {BC_RECT_TOTAL_CUR, 40.0f}, {BC_LOAD_CUR, 30.0f},      {BC_CHG_COEF_USE, 0.1f},
                   {BC_CHG_LIMIT_COEF, 0.1f}, {BC_FAST_COEF, 0.2f},       {BC_OVERCUR_COEF, 0.3f},
                   {BC_CUR_LOW_PCT, 80.0f},   {BC_FC_EC_COEF, 0.05f},     {BC_EC_FC_COEF, 0.01f},
                   {BC_FC_EC_CAP_PCT, 70.0f}, {BC_VHT_ALM_THRES, 50.0f},  {BC_BC_TEMP_LIMIT, 45.0f},
                   {BC_BATT_CAP_CLASS, 300.0f}, {BC_TOTAL_BATT_CUR, 8.0f}, {BC_DC_UV_THRES, 45.0f},
                   {BC_CHG_VOLT_UPPER, 55.5f}, {BC_CHG_VOLT_LOWER, 51.5f}};
    for (const auto &f : kFloats) {
        PutF32(pManager, f.u16Local, f.fValue);
    }
    for (u16 i = 0; i < EM_BATT_STRINGS; ++i) {
        const float fCur = bDischarging ? -10.0f - 0.5f * i : 1.0f + 0.1f * i;
        PutF32(pManager, static_cast<u16>(BC_STRING_CAP1 + i), 100.0f);
        PutF32(pManager, static_cast<u16>(BC_STRING_CUR1 + i), fCur);
        PutF32(pManager, static_cast<u16>(BC_REMAIN_CAP1 + i), 95.0f);
        /* the capacity estimate: its rating taken over, 95 Ah left, the corrected capacity */
        PutF32(pManager, static_cast<u16>(BC_CAP_SEEN1 + i), 100.0f);
        PutF32(pManager, static_cast<u16>(BC_REMAIN_AH1 + i), 95.0f);
        PutF32(pManager, static_cast<u16>(BC_FIXED_CAP1 + i), 100.0f);
    }
    if (bDischarging) {
        PutF32(pManager, BC_TOTAL_BATT_CUR, -108.0f);
    }
    /* the group's default discharge curve: eleven points of falling current */
    const float kRates[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.35f, 0.3f};
    const float kMinutes[] = {21.0f, 25.2f, 30.0f, 45.0f, 60.0f, 90.0f, 120.0f, 180.0f, 300.0f, 600.0f, 1200.0f};
    PutU32(pManager, BC_CURVE_POINTS, 11);
    for (u16 k = 0; k < 11; ++k) {
        PutF32(pManager, static_cast<u16>(BC_CURVE_RATE1 + k), kRates[k]);
        PutF32(pManager, static_cast<u16>(BC_CURVE_TIME1 + k), kMinutes[k]);
    }
    PutF32(pManager, BC_CHG_EFFICIENCY, 0.95f);
    PutU32(pManager, BC_INSTALL_TIME, 1262304000u);
}

void BM_LeadAcidTick(benchmark::State &state)
{
    (void)IVRA_MsgManagerInit();
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    CEMSignalManager signals;
    (void)signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                       IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle());
    CEMBattGroupManager manager;
    const EmDeviceCfg stCfg = {300, 1, 5};
    if (manager.Init(&signals, &stCfg) != 0) {
        state.SkipWithError("Init failed");
        return;
    }
    (void)signals.SubscribeDevice(0x8004, 5, 3, &manager);
    (void)signals.SubscribeDevice(0x8003, 3, 3, &manager);
    (void)signals.SubscribeDevice(0x8001, 1, 3, &manager);
    FillCells(&manager, state.range(0) != 0);
    CEMSupplyDeviceInterface *pSupply = &manager;
    CEMLoadDeviceInterface *pLoad = &manager;
    double dCpuUs = 0.0;
    for (auto _ : state) {
        const double dStart = CpuUs();
        pSupply->Run();
        pLoad->Run();
        dCpuUs += CpuUs() - dStart;
    }
    const double dPerTick = dCpuUs / static_cast<double>(state.iterations());
    state.counters["us_per_tick"] = dPerTick;
    state.counters["period_us"] = kPeriodUs;
    state.counters["share_of_period"] = dPerTick / kPeriodUs;
    (void)signals.UnsubscribeDevice(0x8004, 5, &manager);
    (void)signals.UnsubscribeDevice(0x8003, 3, &manager);
    (void)signals.UnsubscribeDevice(0x8001, 1, &manager);
}
/* 0: charging in float; 1: discharging through the curve */
BENCHMARK(BM_LeadAcidTick)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
