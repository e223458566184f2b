/*
 * CAN port benchmarks on the simulated board's user-space bus: the time
 * from the port's start to the allocation complete, beside the 2.4 s of the
 * start sequence (two rounds of the 1.2 s allocation timer); and the frames
 * per second a scripted device gets through the bus, the driver's ring and
 * the receive task to a registered module without loss, in bursts of the
 * 250-frame ring.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench_board.h"
#include "board.h"
#include "can_frames.h"
#include "drv_can.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "port_can.h"
#include "qta.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u16 kUser = 31;
const DrvCanPara kLink = {DRV_CAN_RATE_125K, 0, 0};
const CanPortPara kPara = {0xFFFFFFFFu, 1, 0, 1, 8, 0, 0};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kPara},
};

// Set once by the successful start and reported by the first benchmark.
double g_dStartSeconds = 0;
// Atomic because the consumer task counts while the benchmark thread reads.
std::atomic<u32> g_u32Delivered{0};

// Empties the module's queue for the whole run and frees every message it takes, but counts only
// type 0x710, the reply type that StartPort registers.
void Consumer(u32, u32, u32, u32)
{
    for (;;) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kUser, &pstMsg, 100) == 0) {
            if (pstMsg->u16MsgType == 0x710) {
                ++g_u32Delivered;
            }
            IVRA_MsgFree(pstMsg);
        }
    }
}

// Starts the board, consumer and port once per process, so either benchmark can run alone or after
// the other. Only a complete start is remembered.
bool StartPort()
{
    static bool s_bStarted = false;
    if (s_bStarted) {
        return true;
    }
    static zevbench::BenchBoard s_board;   /* removed at the end of the run */
    if (!s_board.Ok() || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("CONSUME", &u32Task, Consumer, 30, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kUser, u32Task, 0x1, 4096) != 0) {
        return false;
    }
    u8 u8Cursor = 40;
    // Taken after the board and the consumer are ready, so their setup is not part of the measured
    // time.
    auto t0 = Clock::now();
    if (IVRA_PortCanInit(kTable, 1, &u8Cursor) != 0) {
        return false;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, IVRA_MSG_PORT_REG, 0, 11);
    // Protocol 0x21, commands 0x0000 to 0x00FF from any address, reply type 0x0710, owner key 1;
    // the command 0x0030 sent later lies within it.
    const u8 au8Reg[11] = {CAN_LAYOUT_ENERGY, 0x21, 0x00, 0x00, 0xFF, 0x00, 255, 0x10, 0x07, 0x01, 0x00};
    memcpy(IVRA_MsgPayload(pstMsg), au8Reg, sizeof(au8Reg));
    IVRA_MsgPost(IVRA_MODULE_PORT_CAN, pstMsg, 1);
    u8 u8Complete = 0;
    // A failing state call counts as not complete yet. The 1 ms sleep below bounds how finely the
    // start is timed, little beside seconds.
    while (IVRA_PortCanState(nullptr, nullptr, &u8Complete) != 0 || u8Complete == 0) {
        if (Clock::now() - t0 > std::chrono::seconds(30)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_dStartSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    s_bStarted = true;
    return true;
}

void BM_StartToAllocationComplete(benchmark::State &state)
{
    for (auto _ : state) {
        if (!StartPort()) {
            state.SkipWithError("the port did not start");
            return;
        }
    }
    state.counters["start_to_complete_s"] = g_dStartSeconds;
    state.counters["expected_s"] = 2.4;
}
// One iteration, because a second would find the port already started and measure nothing.
BENCHMARK(BM_StartToAllocationComplete)->Iterations(1)->UseRealTime();

void BM_FramesToRegisteredModule(benchmark::State &state)
{
    if (!StartPort()) {
        state.SkipWithError("the port did not start");
        return;
    }
    // The destination must be the address the allocation settled on, which is known only at run
    // time.
    u8 u8Own = 0;
    IVRA_PortCanState(&u8Own, nullptr, nullptr);
    int iFd = BRD_CanJoin(nullptr, 0);
    // Seven data bytes and the command byte fill the frame to eight.
    DrvCanFrame f = CAN_EnergyFrame(0x21, u8Own, 9, 0, 0x0030, reinterpret_cast<const u8 *>("\1\2\3\4\5\6\7"), 7);
    u8 au8[16] = {0};
    // The buffer has the layout of a Linux can_frame: identifier in bytes 0 to 3, length in byte
    // 4, data from byte 8. Bit 31 marks the identifier as extended.
    u32 u32Id = f.id | 0x80000000u;
    memcpy(au8, &u32Id, 4);
    au8[4] = f.length;
    memcpy(au8 + 8, f.data, 8);
    u64 u64Sent = 0;
    // The counter is never reset, so the run works with differences from this value.
    u32 u32Before = g_u32Delivered.load();
    auto t0 = Clock::now();
    for (auto _ : state) {
        // One burst fills the ring at most, and the next waits until everything sent has been
        // delivered. After a loss the total can no longer be reached, and each later burst waits
        // out its five seconds.
        for (u32 i = 0; i < DRV_CAN_RING; ++i) {
            BRD_CanSend(iFd, au8, sizeof(au8));
        }
        u64Sent += DRV_CAN_RING;
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (g_u32Delivered.load() - u32Before < u64Sent && Clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
    double dSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    u64 u64Got = g_u32Delivered.load() - u32Before;
    BRD_CanClose(iFd);
    state.counters["frames_per_s"] = static_cast<double>(u64Got) / dSeconds;
    state.counters["lost"] = static_cast<double>(u64Sent - u64Got);
    // Shown beside the total loss to tell frames dropped at the driver's ring from those lost
    // elsewhere.
    state.counters["dropped_by_ring"] = DRV_CanDropped(CAN0_ID);
    state.counters["ring_frames"] = DRV_CAN_RING;
    /* 125 kbit/s: a 8-byte extended frame is about 130 bits on the wire */
    state.counters["bus_frames_per_s"] = 125000.0 / 130.0;
}
BENCHMARK(BM_FramesToRegisteredModule)->Iterations(40)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
