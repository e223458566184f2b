/*
 * Energy-management benchmarks: one 0x20A report of the battery group's 234
 * signals into the lead-acid cells (per report and per signal, beside a plain
 * copy of the same 234 values as the baseline), one scheduler Run with ten
 * managers, one 2-s tick of the start-up managers as a share of its
 * period, and one tick of the site's supply and load managers (load routes,
 * two e-fuse boards, mains, diesel generator, air conditioner) with their
 * cells reported, as a share of the same period.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>

#include <vector>

#include "em_ac_aircon_manager.h"
#include "em_diesel_sp_manager.h"
#include "em_efuse_manager.h"
#include "em_lvd_manager.h"
#include "em_mains_manager.h"
#include "em_object_creator.h"
#include "em_plugin.h"
#include "em_public.h"
#include "em_scheduler_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Names the battery group in both the equipment list sent by Plugin and the head of BatteryReport.
// The two have to agree, or the report would carry values for equipment that was never announced.
constexpr u16 kBatteryId = 3;

// Built on the first call and then shared, so managers and cell values carry over from the report
// benchmark to the tick benchmark. It is not deleted. Benchmarks call it before their timed loop
// to keep the start-up out of the measurement.
CEnergyManagePlugin *Plugin()
{
    static CEnergyManagePlugin *s_pPlugin = nullptr;
    if (s_pPlugin == nullptr) {
        IVRA_MsgManagerInit();
        s_pPlugin = new CEnergyManagePlugin;
        // Static, so that the block and the device manager in it stay valid as long as the plug-in
        // that was given its address.
        static EmPluginInitPara s_stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                            new CEMDeviceManager};
        s_pPlugin->InitObjects(&s_stPara);
        s_pPlugin->SendRequests(&s_stPara);
        // Two leading words of 3, then three records of three words each: the type, a 1 and the
        // equipment id. The last record announces type 0x8004 with id 3.
        const u16 au16List[] = {3, 3, 0x8001, 1, 1, 0x8003, 1, 2, 0x8004, 1, kBatteryId};
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, sizeof(au16List));
        memcpy(IVRA_MsgPayload(pstMsg), au16List, sizeof(au16List));
        // Dispatched directly instead of through a queue, so the message still belongs to this
        // function and is freed here.
        s_pPlugin->DispatchMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    return s_pPlugin;
}

/* The battery group's report: every subscribed signal of 0x8004 once. */
MsgHead *BatteryReport(u16 *pu16Count)
{
    std::vector<u16> ids;
    for (const EmSigSubscribeRow &stRow : g_astEmSigRows) {
        if (stRow.u16EquipTypeId == 0x8004) {
            ids.push_back(stRow.u16SigId);
        }
    }
    *pu16Count = static_cast<u16>(ids.size());
    // A 4-byte head and 8 bytes for each signal: 234 signals take 4 + 8 * 234 = 1876 bytes.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0,
                                    static_cast<u16>(4 + 8 * ids.size()));
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 au16Head[] = {kBatteryId, static_cast<u16>(ids.size())};
    memcpy(pu8, au16Head, 4);
    pu8 += 4;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Each record is the signal id, the length 4 and a 4-byte value, here the index. Record 2
        // starts at byte 4 + 2 * 8 = 20, with its id at 20, its length at 22 and the value 2 at
        // 24.
        const u16 au16Rec[] = {ids[i], 4};
        u32 u32Value = static_cast<u32>(i);
        memcpy(pu8, au16Rec, 4);
        memcpy(pu8 + 4, &u32Value, 4);
        pu8 += 8;
    }
    // The caller owns the message and has to free it.
    return pstMsg;
}

void BM_CopyBaseline(benchmark::State &state)
{
    u32 au32Source[234], au32Cells[335];
    for (u32 i = 0; i < 234; ++i) {
        au32Source[i] = i;
    }
    for (auto _ : state) {
        for (u32 i = 0; i < 234; ++i) {
            memcpy(&au32Cells[i], &au32Source[i], 4);
        }
        // Without these two calls the compiler could see that nobody reads the copies and drop the
        // loop being measured.
        benchmark::DoNotOptimize(au32Cells);
        benchmark::ClobberMemory();
    }
    // Counts signals, not passes, so the item rate compares directly with that of the report
    // benchmark.
    state.SetItemsProcessed(state.iterations() * 234);
}
BENCHMARK(BM_CopyBaseline);

void BM_ReportIntoLeadAcidCells(benchmark::State &state)
{
    CEnergyManagePlugin *pPlugin = Plugin();
    u16 u16Count = 0;
    MsgHead *pstMsg = BatteryReport(&u16Count);
    for (auto _ : state) {
        // The same message goes in on each pass, which works because dispatching leaves it with
        // the caller; it is freed once after the loop.
        pPlugin->DispatchMsg(pstMsg);
    }
    IVRA_MsgFree(pstMsg);
    state.SetItemsProcessed(state.iterations() * u16Count);
    state.counters["signals"] = u16Count;
}
BENCHMARK(BM_ReportIntoLeadAcidCells);

// A supply that does next to nothing: Run counts, the switch calls return 0 without changing the
// state, and the state is a constant. The measured time is therefore almost entirely the
// scheduler's own, and each pass meets the same answers.
class BenchSupply : public CEMSupplyDeviceInterface {
public:
    explicit BenchSupply(u16 u16Priority) : m_u16Priority(u16Priority) {}
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override { ++m_u32Runs; }
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return EM_SUPPLY_RUNNING; }
    u16 GetPriority() override { return m_u16Priority; }
    u32 SwitchOn() override { return 0; }
    u32 SwitchOff() override { return 0; }
    const EmPowerInfo *GetPowerInfo() override { return &m_stInfo; }
    u16 m_u16Priority;
    u32 m_u32Runs = 0;
    EmPowerInfo m_stInfo = {EM_POWER_GENERAL, 2000.0f};
};

// The load counterpart of BenchSupply, with a fixed state as well. Five loads of 1500 add up to
// 7500, against 10000 for the five supplies of 2000.
class BenchLoad : public CEMLoadDeviceInterface {
public:
    explicit BenchLoad(u16 u16Priority) : m_u16Priority(u16Priority) {}
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override { ++m_u32Runs; }
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return 2; }
    u16 GetPriority() override { return m_u16Priority; }
    u32 SwitchOn() override { return 0; }
    u32 SwitchOff() override { return 0; }
    const EmPowerInfo *GetPowerInfo() override { return &m_stInfo; }
    u16 m_u16Priority;
    u32 m_u32Runs = 0;
    EmPowerInfo m_stInfo = {EM_POWER_GENERAL, 1500.0f};
};

void BM_SchedulerRunTenManagers(benchmark::State &state)
{
    CEMScheduler sched;
    // The vectors are complete before the scheduler gets the addresses of their elements. Adding
    // an element later could move the storage and leave the scheduler with dangling pointers. The
    // priorities are unsorted and contain duplicates, such as 300 twice.
    std::vector<BenchSupply> supplies = {BenchSupply(300), BenchSupply(400), BenchSupply(350), BenchSupply(300),
                                         BenchSupply(500)};
    std::vector<BenchLoad> loads = {BenchLoad(400), BenchLoad(500), BenchLoad(450), BenchLoad(500), BenchLoad(300)};
    for (BenchSupply &s : supplies) {
        sched.AddSupply(&s);
    }
    for (BenchLoad &l : loads) {
        sched.AddLoad(&l);
    }
    for (auto _ : state) {
        sched.Run();
    }
    state.counters["managers"] = 10;
}
BENCHMARK(BM_SchedulerRunTenManagers);

void BM_TickShareOfPeriod(benchmark::State &state)
{
    CEnergyManagePlugin *pPlugin = Plugin();
    double dNs = 0;
    for (auto _ : state) {
        auto tStart = std::chrono::steady_clock::now();
        pPlugin->PeriodicRun();
        dNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - tStart).count();
    }
    state.counters["period_ms"] = EM_TICK_MS;
    // Mean nanoseconds per tick divided by the period in nanoseconds. With a period of 2000 ms, a
    // mean of 20000 ns gives 20000 / (2000 * 1e6) = 0.00001.
    state.counters["share_of_period"] = dNs / static_cast<double>(state.iterations()) / (EM_TICK_MS * 1e6);
}
BENCHMARK(BM_TickShareOfPeriod);

// Gives the module registration a task id to name. The task never touches the queue, so
// DrainEquipQueue on the benchmark's own thread gets the messages.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

void DrainEquipQueue()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

// The result is dropped, so a cell number that a manager refuses would go unnoticed here.
void Put(CEMDeviceInterface *pManager, u16 u16Cell, u32 u32Value) { (void)pManager->OnSignal(u16Cell, &u32Value); }
void PutF(CEMDeviceInterface *pManager, u16 u16Cell, float fValue)
{
    // The bits are copied, not converted: 47.0f goes in as 0x423C0000, whereas a plain cast to u32
    // would give 47.
    u32 u32Bits;
    memcpy(&u32Bits, &fValue, 4);
    Put(pManager, u16Cell, u32Bits);
}

void BM_SiteManagersTickShareOfPeriod(benchmark::State &state)
{
    // The library may call this function several times with growing iteration counts. The static
    // id keeps the task from being created again, while the scheduler and managers below are new
    // on each call.
    static u32 s_u32Idle = 0;
    IVRA_MsgManagerInit();
    if (s_u32Idle == 0) {
        (void)QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr);
    }
    (void)IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 256);
    // The factories are registered before the equipment list arrives, as the list is what brings
    // the managers into being.
    EmCreator_SetFactory(EM_KIND_MAINS, EmNewMainsManager);
    EmCreator_SetFactory(EM_KIND_DIESEL, EmNewDieselManager);
    EmCreator_SetFactory(EM_KIND_LOADS, EmNewLoadManager);
    EmCreator_SetFactory(EM_KIND_AC_AIRCON, EmNewAcAirconManager);
    EmCreator_SetFactory(EM_KIND_EFUSE, EmNewEfuseManager);
    CEMSignalManager signals;
    CEMScheduler sched;
    CEMDeviceManager devices;
    (void)signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, IVRA_MODULE_ENERGY_MANAGE,
                       EmPublic_MemHandle());
    (void)EmCreator_AddBinding(&devices, &signals, &sched);
    (void)devices.Init();
    // Five records after the two leading words, 17 words or 34 bytes in all. Type 0x8033 appears
    // twice, with ids 30 and 31, for the two e-fuse boards.
    const u16 au16List[] = {5, 5, 0x8001, 1, 1, 0x800E, 1, 20, 0x8033, 1, 30, 0x8033, 1, 31, 0x8021, 1, 40};
    devices.OnEquipList(reinterpret_cast<const u8 *>(au16List), sizeof(au16List));
    DrainEquipQueue();
    /* an AC failure on a site at 47 V with its settings reported: every manager works its conditions */
    for (u16 d = 0; d < devices.DeviceCount(); ++d) {
        CEMDeviceInterface *pManager = devices.Device(d);
        // The names are compared exactly, including case and spaces. A manager that matches none
        // of the branches gets no values, without any message.
        const char *pszName = pManager->GetName();
        if (strcmp(pszName, "efuse") == 0) {
            Put(pManager, 101, 0);
            Put(pManager, 115, 0);
            Put(pManager, 124, 1);
            PutF(pManager, 116, 47.0f);
            PutF(pManager, 117, 12.0f);
            // The cells lie in blocks of ten, one cell per index in each block: i = 3 fills cells
            // 3, 13, 23, 33 and 43. The second block alternates between 0 and 1.
            for (u16 i = 0; i < 10; ++i) {
                Put(pManager, i, 1);
                Put(pManager, static_cast<u16>(10 + i), i % 2);
                Put(pManager, static_cast<u16>(20 + i), 30);
                PutF(pManager, static_cast<u16>(30 + i), 44.0f);
                PutF(pManager, static_cast<u16>(40 + i), 50.0f);
            }
        } else if (strcmp(pszName, "DieselSp") == 0) {
            Put(pManager, 7, 3);
            Put(pManager, 5, 0);
            Put(pManager, 4, 2);
            Put(pManager, 12, 1);
            Put(pManager, 13, 75600);
            Put(pManager, 14, 18000);
        } else if (strcmp(pszName, "load") == 0) {
            Put(pManager, 1, 0);
            Put(pManager, 50, 0);
            Put(pManager, 63, 1);
            PutF(pManager, 52, 47.0f);
            Put(pManager, 6, 1);
            Put(pManager, 7, 0);
            PutF(pManager, 9, 45.0f);
        } else if (strcmp(pszName, "Ac Aircon") == 0) {
            Put(pManager, 0, 1);
            PutF(pManager, 1, 2.0f);
        }
    }
    double dNs = 0;
    for (auto _ : state) {
        // The clock spans Run alone, so the share excludes the draining below, although the
        // library's own time per iteration includes it.
        auto tStart = std::chrono::steady_clock::now();
        sched.Run();
        dNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - tStart).count();
        /* the set requests would go to the equipment manager's task */
        DrainEquipQueue();
    }
    state.counters["managers"] = devices.DeviceCount();
    state.counters["period_ms"] = EM_TICK_MS;
    state.counters["share_of_period"] = dNs / static_cast<double>(state.iterations()) / (EM_TICK_MS * 1e6);
    // Takes device 0 each time because the count shrinks with each removal. A manager leaves the
    // device manager before it is deleted, so no pointer to a dead object stays in the list.
    while (devices.DeviceCount() > 0) {
        CEMDeviceInterface *pManager = devices.Device(0);
        (void)devices.RemoveDevice(pManager);
        delete pManager;
    }
    // The binding was made with the addresses of local objects, so it has to go before they are
    // destroyed on return.
    EmCreator_RemoveBinding(&devices);
}
BENCHMARK(BM_SiteManagersTickShareOfPeriod);

}  // namespace

int main(int argc, char **argv)
{
    // Set before anything runs, so that log output below the error level does not weigh on the
    // timings.
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
