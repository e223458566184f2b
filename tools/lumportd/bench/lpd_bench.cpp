/*
 * lumportd benchmarks (./zev bench): characters per second through the
 * daemon, both ways, on the simulated board at time scale 1 (the unit on
 * ttySV3, a member of can1 as board 1), beside what a 115200 bit/s line
 * carries (11520 characters, 1646 frames of 7 characters a second); and
 * ring queue operations per second. Unit to board goes in bursts of 441
 * characters, the 63 items a port's queue holds.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "bench_board.h"
#include "board.h"
#include "ring_queue.h"

namespace {

// Measures a running lumportd between a serial line and a CAN bus, and the ring queue alone in
// memory. The two character benchmarks share one rig, which starts the daemon on first use and
// counts as ready only once a frame came back over the bus. Each of their iterations writes at one
// end and polls the other until the full count arrived or ten seconds passed, so the time covers
// the whole way through the daemon. The queue benchmark needs neither board nor daemon.
constexpr u32 kBoardAddr = 0x78;
constexpr size_t kBurst = 63 * 7;

class DaemonRig {
public:
    DaemonRig()
    {
        // Leaves both descriptors and the pid at -1, so the destructor has nothing to undo, and
        // Ready() stays false.
        if (!m_board.Ok()) {
            return;
        }
        const std::string program = m_board.Root() + "/usr/ko/lumportd";
        {
            std::ifstream in(std::string(ZEV_BIN_DIR) + "/lumportd", std::ios::binary);
            // The block closes the copy before it is run: Linux refuses to execute a file still
            // open for writing, and buffered bytes could be missing.
            std::ofstream out(program, std::ios::binary | std::ios::trunc);
            out << in.rdbuf();
        }
        chmod(program.c_str(), 0755);
        m_iLine = BRD_SerialOpen("/dev/ttySV3");
        m_iBus = BRD_CanJoin(nullptr, 1);
        // Set before popen, because the daemon inherits its environment from this process.
        setenv("ZEV_BOARD_ROOT", m_board.Root().c_str(), 1);
        setenv("ZEV_TIME_SCALE", "1", 1);
        /* detached, level 3: the parent tells the daemon's pid and ends */
        FILE *pStart = popen(program.c_str(), "r");
        char szLine[128];
        // Reads to the end of the output; a line that does not match leaves m_daemon as it was.
        while (pStart != nullptr && fgets(szLine, sizeof(szLine), pStart) != nullptr) {
            sscanf(szLine, "Child Process ID is %d", &m_daemon);
        }
        if (pStart != nullptr) {
            pclose(pStart);
        }
        struct termios tio {};
        tio.c_cflag = B115200 | CS8 | CREAD | CLOCAL;
        BRD_SerialSetAttr(m_iLine, &tio);
        // Without O_NONBLOCK, recv would wait on a silent bus and the deadlines of the polling
        // loops would never be checked.
        fcntl(m_iBus, F_SETFL, fcntl(m_iBus, F_GETFL) | O_NONBLOCK);
        /* board 1's heartbeat, until the daemon answers the settings item with a frame */
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_bReady && std::chrono::steady_clock::now() < tpEnd) {
            SendFrame(0xE2, {1});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Repeated each round, 50 ms after the heartbeat, so an attempt that gets no answer is
            // followed by another until the 20 seconds are up.
            BRD_SerialSetAttr(m_iLine, &tio);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            u8 au8[16];
            while (recv(m_iBus, au8, sizeof(au8), 0) == 16) {
                // The id lies little-endian in bytes 0 to 3: byte 1 is the command, byte 2 the
                // address with the lowest bit of the field above it as 0x80, here 0xF8.
                m_bReady = m_bReady || ((au8[1] == 0xE0) && au8[2] == (0x80 | kBoardAddr));
            }
        }
    }
    ~DaemonRig()
    {
        // The check matters: kill with pid -1 would signal every process this user may signal.
        if (m_daemon > 0) {
            kill(m_daemon, SIGKILL);
        }
        if (m_iBus >= 0) {
            BRD_CanClose(m_iBus);
        }
        if (m_iLine >= 0) {
            BRD_SerialClose(m_iLine);
        }
    }
    bool Ready() const { return m_bReady; }

    void SendFrame(u8 u8Cmd, const std::string &data)
    {
        u8 au8[16] = {0};
        // For command 0xE1 this gives 0x99F8E17E, in memory 7E E1 F8 99. Data starts at byte 8 of
        // 16, so callers must pass at most 8 bytes.
        const u32 u32Id = 0x80000000u | (51u << 23) | (kBoardAddr << 16) | (static_cast<u32>(u8Cmd) << 8) | (63u << 1);
        memcpy(au8, &u32Id, 4);
        au8[4] = static_cast<u8>(data.size());
        memcpy(au8 + 8, data.data(), data.size());
        BRD_CanSend(m_iBus, au8, sizeof(au8));
    }
    void SendFrame(u8 u8Cmd, std::initializer_list<u8> bytes)
    {
        SendFrame(u8Cmd, std::string(bytes.begin(), bytes.end()));
    }

    /* Characters the unit writes, until the board got them all: false on a time-out. */
    bool UnitToBoard(size_t uChars)
    {
        std::string text(uChars, 'u');
        BRD_SerialWrite(m_iLine, text.data(), text.size());
        size_t uGot = 0;
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (uGot < uChars && std::chrono::steady_clock::now() < tpEnd) {
            u8 au8[16];
            if (recv(m_iBus, au8, sizeof(au8), 0) == 16 && au8[1] == 0xE1) {
                // The first data byte is not a character: a frame of length 8 counts 7, and 63 of
                // them make the burst of 441.
                uGot += au8[4] - 1u;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        return uGot >= uChars;
    }

    /* Frames of 7 characters from the board, until the unit read them all. */
    bool BoardToUnit(size_t uFrames)
    {
        size_t uGot = 0;
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (size_t i = 0; i < uFrames; ++i) {
            // The literal is split because \x00 would otherwise take the following b's as hex
            // digits; the length 8 keeps the leading zero byte.
            SendFrame(0xE1, std::string("\x00" "bbbbbbb", 8));
        }
        while (uGot < uFrames * 7 && std::chrono::steady_clock::now() < tpEnd) {
            char buf[512];
            const ssize_t n = BRD_SerialRead(m_iLine, buf, sizeof(buf));
            if (n > 0) {
                uGot += static_cast<size_t>(n);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        return uGot >= uFrames * 7;
    }

private:
    zevbench::BenchBoard m_board;
    int m_iLine = -1;
    int m_iBus = -1;
    pid_t m_daemon = -1;
    bool m_bReady = false;
};

DaemonRig &Rig()
{
    // Built once and kept until exit, since the library may call a benchmark function several
    // times while it settles the iteration count.
    static DaemonRig rig;
    return rig;
}

void BM_UnitToBoardChars(benchmark::State &state)
{
    if (!Rig().Ready()) {
        state.SkipWithError("the daemon did not come up");
        return;
    }
    for (auto _ : state) {
        if (!Rig().UnitToBoard(kBurst)) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError("characters lost");
            return;
        }
    }
    // The library multiplies by the iterations and divides by the time: bursts of 40 ms would show
    // 11025.
    state.counters["chars_per_s"] = benchmark::Counter(static_cast<double>(kBurst), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["line_115200_chars_per_s"] = 11520;
}
// Real time, because the work happens in another process and this one mostly sleeps; CPU time
// would inflate the rates.
BENCHMARK(BM_UnitToBoardChars)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BoardToUnitChars(benchmark::State &state)
{
    if (!Rig().Ready()) {
        state.SkipWithError("the daemon did not come up");
        return;
    }
    constexpr size_t kFrames = 64;
    for (auto _ : state) {
        if (!Rig().BoardToUnit(kFrames)) {
            state.SkipWithError("characters lost");
            return;
        }
    }
    state.counters["chars_per_s"] = benchmark::Counter(static_cast<double>(kFrames * 7), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    // 11520 / 7, rounded up.
    state.counters["line_115200_frames_per_s"] = 1646;
}
BENCHMARK(BM_BoardToUnitChars)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RingQueuePushPop(benchmark::State &state)
{
    RINGQM q;
    memset(&q, 0, sizeof(q));
    RingQM_Init(&q, 512);
    BUF_T item;
    memset(&item, 0x11, sizeof(item));
    BUF_T out[32];
    for (auto _ : state) {
        for (int i = 0; i < 32; ++i) {
            RingQM_PushBack(&q, &item);
        }
        uint32_t u32Count = 0;
        // Takes back as many items as were pushed, so the fill level does not grow from one
        // iteration to the next.
        RingQM_PopNFront(&q, out, 32, &u32Count);
        benchmark::DoNotOptimize(out[0]);
    }
    // 32 pushes plus 32 items popped, though the pop is a single call.
    state.counters["queue_ops_per_s"] = benchmark::Counter(64.0, benchmark::Counter::kIsIterationInvariantRate);
    RingQM_Exit(&q);
}
BENCHMARK(BM_RingQueuePushPop);

}  // namespace

BENCHMARK_MAIN();
