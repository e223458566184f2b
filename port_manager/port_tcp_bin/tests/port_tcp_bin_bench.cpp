/*
 * TCP link benchmark: frames from `openssl s_server` over the TLS link to
 * the PortRecvInd messages of the registered module, beside the link's
 * 300 ms tick. The link reads once a tick, at most 2048 bytes, so a frame's
 * added latency is set against the tick (half a tick on average) and the
 * frame rate against 2048 bytes a tick.
 *
 * Runs in a network namespace of its own (root), with test certificates,
 * the scripted registration service and s_server on loopback.
 */
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_board.h"
#include "board.h"
#include "child_process.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "port_modbus_rtu.h"
#include "qta.h"
#include "tcp_bin_test_certs.h"
#include "source_tree.h"

namespace {

using Bytes = std::vector<u8>;
using Clock = std::chrono::steady_clock;

constexpr u16 kLink = 11;
constexpr u16 kPlugin = 28;
constexpr unsigned kTlsPort = 31400;
constexpr double kTickMs = 300;
constexpr u32 kBody = 64;   /* a frame of 72 bytes */

tcpbintest::TestCerts g_certs;
zevtest::Child *g_pPeer = nullptr;
zevtest::Child *g_pServer = nullptr;
std::string g_strWhy;

const PortTableItem kTable[] = {{IVRA_PORT_LINK_NET, IVRA_PORT_PROTO_TCP_BIN, 0, kLink, 0, nullptr, nullptr}};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

void PutLe(Bytes &b, u32 u32V, int iBytes)
{
    for (int i = 0; i < iBytes; ++i) {
        b.push_back(static_cast<u8>(u32V >> (8 * i)));
    }
}

void Post(u16 u16Type, const Bytes &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kPlugin, u16Type, 1, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    if (IVRA_MsgPost(kLink, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* The first byte of the next message to the plug-in (its kind), -1 after the time. */
int NextKind(int iMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(iMs);
    while (Clock::now() < deadline) {
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(kPlugin, &pstMsg, 1) == 0) {
            int iKind = pstMsg->u16PayloadLen > 0 ? IVRA_MsgPayload(pstMsg)[0] : 0;
            IVRA_MsgFree(pstMsg);
            return iKind;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

std::string Hex(const Bytes &bytes)
{
    std::string out;
    char sz[3];
    for (u8 b : bytes) {
        snprintf(sz, sizeof(sz), "%02x", b);
        out += sz;
    }
    return out;
}

void CleanUp()
{
    delete g_pServer;
    delete g_pPeer;
    g_certs.Remove();
}

bool Up()
{
    signal(SIGPIPE, SIG_IGN);
    if (!zevtest::EnterOwnNetwork(&g_strWhy)) {
        return false;
    }
    /* the board goes after CleanUp, which the exit runs first */
    static zevbench::BenchBoard s_board;
    if (!s_board.Ok()) {
        g_strWhy = "no board";
        return false;
    }
    atexit(CleanUp);
    if (!g_certs.Make()) {
        g_strWhy = "no test certificates";
        return false;
    }
    IVRA_MsgManagerInit();
    u32 u32Task = 0;
    QTA_TaskCreate("BENCHNMS", &u32Task, IdleTask, 20, 0, 0, nullptr);
    IVRA_MsgModuleReg(kPlugin, u32Task, 0x1, 1024);
    g_pPeer = new zevtest::Child(
        {"/usr/bin/python3", zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py"), "31220", "31300"});
    g_pServer = tcpbintest::StartServer(g_certs, "srv", kTlsPort, false);
    if (g_pPeer->Line() != "ready") {
        g_strWhy = "no registration service";
        return false;
    }
    u8 u8Cursor = 21;
    if (IVRA_PortTcpBinInit(kTable, 1, &u8Cursor) != 0) {
        g_strWhy = "no link task";
        return false;
    }
    /* the answer: TLS on kTlsPort */
    Bytes answer{0xF6, 0x34, 1, 0, 15, 0, 0, 24, 0, 0, 0, 0, 0x7F, 0, 0, 1, 0x7A, 0x44, 1,
                 static_cast<u8>(kTlsPort >> 8), static_cast<u8>(kTlsPort), 0, 0};
    g_pPeer->Send("answer " + Hex(answer) + "\n");
    g_pPeer->Line();
    Post(IVRA_MSG_PORT_TLS_CFG, tcpbintest::ClientTlsCfg(g_certs, 1, 0));
    if (NextKind(5000) != 0) {   /* the answer's result 0 */
        g_strWhy = "material refused";
        return false;
    }
    Bytes reg{1, 1, 0};
    const u32 au32Numbers[] = {0x0A000105, 0x7F000001, 0x7F000001};
    for (u32 u32V : au32Numbers) {
        PutLe(reg, 0x1F01, 2);
        PutLe(reg, 4, 2);
        PutLe(reg, u32V, 4);
    }
    PutLe(reg, 0x1F04, 2);
    PutLe(reg, 20, 2);
    reg.insert(reg.end(), 20, 'E');
    PutLe(reg, 0x1F05, 2);
    PutLe(reg, 8, 2);
    reg.insert(reg.end(), 8, 'S');
    PutLe(reg, 0x1F06, 2);
    PutLe(reg, 4, 2);
    PutLe(reg, 31220, 4);
    Post(IVRA_MSG_PORT_REG, reg);
    if (NextKind(15000) != 3) {
        g_strWhy = "the link did not come up";
        return false;
    }
    return true;
}

bool Prepare()
{
    static bool s_bUp = Up();
    return s_bUp;
}

std::string Frames(u32 u32Count)
{
    Bytes body(kBody);
    for (u32 i = 0; i < kBody; ++i) {
        body[i] = static_cast<u8>(i * 3);
    }
    u16 u16Crc = IVRA_PortCrc16(body.data(), static_cast<u16>(body.size()));
    Bytes f{0xF6, 0x34, 1, 0, static_cast<u8>(kBody), 0};
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(static_cast<u8>(u16Crc >> 8));
    f.push_back(static_cast<u8>(u16Crc));
    std::string out;
    for (u32 i = 0; i < u32Count; ++i) {
        out.append(f.begin(), f.end());
    }
    return out;
}

/* One frame at a time: the time from s_server's input to the module's message. */
void BM_TcpBinTlsFrameLatency(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError(g_strWhy.c_str());
        return;
    }
    const std::string frame = Frames(1);
    double dWorstMs = 0;
    u32 u32Round = 0;
    for (auto _ : state) {
        /* each frame at another point of the tick */
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * (u32Round++ % 8)));
        auto start = Clock::now();
        g_pServer->Send(frame);
        if (NextKind(5000) != 1) {
            state.SkipWithError("a frame did not arrive");
            return;
        }
        double dMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        dWorstMs = dMs > dWorstMs ? dMs : dWorstMs;
        state.SetIterationTime(dMs / 1000);
    }
    state.counters["worst_ms"] = dWorstMs;
    state.counters["tick_ms"] = kTickMs;
}
BENCHMARK(BM_TcpBinTlsFrameLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24);

/* A burst of 200 frames: frames per second into PortRecvInd. */
void BM_TcpBinTlsFrameRate(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError(g_strWhy.c_str());
        return;
    }
    constexpr u32 kBurst = 200;
    const std::string burst = Frames(kBurst);
    for (auto _ : state) {
        g_pServer->Send(burst);
        for (u32 i = 0; i < kBurst; ++i) {
            if (NextKind(5000) != 1) {
                state.SkipWithError("a frame did not arrive");
                return;
            }
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBurst),
                                                        benchmark::Counter::kIsRate);
    /* the ceiling of one read of 2048 bytes a tick */
    state.counters["ceiling_frames_per_s"] = (2048 / (kBody + 8)) * 1000.0 / kTickMs;
}
BENCHMARK(BM_TcpBinTlsFrameRate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
