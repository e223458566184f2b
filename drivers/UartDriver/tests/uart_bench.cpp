/*
 * UART benchmarks on the simulated board's pseudo-terminal: the time from a
 * byte written by the peer to the wake-up of the registered port task
 * (median and 99th percentile), beside the time one byte takes on the wire
 * at 115200 bit/s and the time a 300-byte ring lasts at that speed; and the
 * rate the driver sustains without losing a byte, beside 115200 bit/s
 * (11520 bytes/s).
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "bench_board.h"
#include "drv_uart.h"
#include "qta.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kWakeBit = 0x20;
constexpr double kWireBytesPerSecond = 11520.0;   /* 115200 bit/s, 10 bits a byte */
const u16 kPort = UART0_ID + 1;

int g_iPeer = -1;
std::atomic<u32> g_u32Wakes{0};
std::atomic<u64> g_u64WokenNs{0};
std::atomic<bool> g_bConsume{false};
std::atomic<u64> g_u64Consumed{0};

u64 NowNs() { return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count()); }

/* The port task: woken by the driver, it notes the time and, when asked, empties the ring. */
void PortTask(u32, u32, u32, u32)
{
    u8 au8Buf[300];
    for (;;) {
        u32 u32Bits = 0;
        QTA_EventRead(kWakeBit, QTA_EVENT_ANY, 0, &u32Bits);
        g_u64WokenNs.store(NowNs());
        g_u32Wakes.fetch_add(1);
        if (g_bConsume.load()) {
            i32 i32Got = 0;
            while ((i32Got = DRV_UartRead(kPort, au8Buf, sizeof(au8Buf))) > 0) {
                g_u64Consumed.fetch_add(static_cast<u64>(i32Got));
            }
        }
    }
}

/* Opens the port, registers its task and opens the peer's end of the line. */
bool OpenLine()
{
    const DrvUartPara stPara{115200, 0, 0, DRV_UART_PARITY_NONE};
    if (DRV_UartInit(kPort, &stPara) != 0) {
        return false;
    }
    u32 u32Task = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    QTA_TaskCreate("bench_port", &u32Task, PortTask, 60, 512, 0, au32Args);
    u32 au32Notify[2] = {u32Task, kWakeBit};
    DRV_UartCtl(kPort, DRV_UART_CMD_NOTIFY, au32Notify);
    char szPeer[BRD_PATH_MAX];
    BRD_MapPath("/sim/tty/ttyS1", szPeer, sizeof(szPeer));
    g_iPeer = open(szPeer, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (g_iPeer >= 0) {
        termios stRaw{};
        tcgetattr(g_iPeer, &stRaw);
        cfmakeraw(&stRaw);
        tcsetattr(g_iPeer, TCSANOW, &stRaw);
    }
    return g_iPeer >= 0;
}

/* The run's board and line, made on first use; the board is removed at the end of the run. */
bool Prepare()
{
    static zevbench::BenchBoard s_board;
    static const bool s_bReady = s_board.Ok() && OpenLine();
    return s_bReady;
}

void BM_PeerByteToWokenPortTask(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("no serial line");
        return;
    }
    g_bConsume.store(true);
    std::vector<double> latencies;
    const u8 u8Byte = 0x55;
    for (auto _ : state) {
        u32 u32Before = g_u32Wakes.load();
        u64 u64Sent = NowNs();
        if (write(g_iPeer, &u8Byte, 1) != 1) {
            state.SkipWithError("peer write failed");
            return;
        }
        while (g_u32Wakes.load() == u32Before) {
        }
        latencies.push_back(static_cast<double>(g_u64WokenNs.load() - u64Sent) / 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["wire_byte_us"] = 1e6 / kWireBytesPerSecond;
    state.counters["ring_lasts_us"] = 299.0 * 1e6 / kWireBytesPerSecond;
}
BENCHMARK(BM_PeerByteToWokenPortTask)->Iterations(2000)->UseRealTime();

/* Sends u32Bytes paced at dRate bytes/s in 32-byte pieces; true when none was lost. */
bool SendPaced(double dRate, u32 u32Bytes)
{
    u32 u32DroppedBefore = DRV_UartDropped(kPort);
    u64 u64Start = g_u64Consumed.load();
    std::vector<u8> piece(32, 0xA5);
    auto tpStart = Clock::now();
    for (u32 u32Sent = 0; u32Sent < u32Bytes; u32Sent += static_cast<u32>(piece.size())) {
        auto tpDue = tpStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(u32Sent / dRate));
        while (Clock::now() < tpDue) {
            std::this_thread::yield();
        }
        if (write(g_iPeer, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
            return false;
        }
    }
    auto tpLimit = Clock::now() + std::chrono::seconds(5);
    while (g_u64Consumed.load() + (DRV_UartDropped(kPort) - u32DroppedBefore) < u64Start + u32Bytes &&
           Clock::now() < tpLimit) {
        std::this_thread::yield();
    }
    return DRV_UartDropped(kPort) == u32DroppedBefore && g_u64Consumed.load() >= u64Start + u32Bytes;
}

/* The highest of the rates 1, 2, 4 .. 256 times the wire's that loses nothing. */
void BM_SustainedRateWithoutLoss(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("no serial line");
        return;
    }
    g_bConsume.store(true);
    double dBest = 0;
    for (auto _ : state) {
        dBest = 0;
        for (double dFactor = 1; dFactor <= 256; dFactor *= 2) {
            double dRate = kWireBytesPerSecond * dFactor;
            if (!SendPaced(dRate, static_cast<u32>(dRate / 10))) {   /* a tenth of a second of traffic */
                break;
            }
            dBest = dRate;
        }
    }
    state.counters["lossless_bytes_per_s"] = dBest;
    state.counters["wire_bytes_per_s"] = kWireBytesPerSecond;
    state.counters["times_the_wire"] = dBest / kWireBytesPerSecond;
}
BENCHMARK(BM_SustainedRateWithoutLoss)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
