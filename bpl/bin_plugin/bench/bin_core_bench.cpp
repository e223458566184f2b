/*
 * Binary plug-in benchmark: a frame of the NMS as a port hands it over
 * (0x605) through the checks, the gate and a core handler to the answer it
 * posts to the port (0x603), set against the core's 100 ms tick; and the
 * matching of an answer among 100 requests waiting for theirs.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_board.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr double kTickMs = 100;
constexpr u16 kPort = IVRA_MODULE_PORT_TCP_BIN;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Bench {
    zevbench::BenchBoard board;
    bool bOk = false;
    Bench()
    {
        u32 u32Task = 0;
        bOk = board.Ok() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0 &&
              QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) == 0;
        IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
        for (u16 u16Module : {static_cast<u16>(IVRA_MODULE_EQUIP_MANAGER), static_cast<u16>(IVRA_MODULE_USER), kPort}) {
            bOk = bOk && IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) == 0;
        }
    }
};
Bench &Env()
{
    static Bench s_bench;
    return s_bench;
}

BinPluginStartCfg Cfg()
{
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16TcpPortModule = kPort;
    c.u16FollowedSig = 0xFFFF;
    return c;
}

u16 Crc(const u8 *p, size_t n)
{
    u16 c = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        c = static_cast<u16>(c ^ p[i]);
        for (int b = 0; b < 8; ++b) {
            c = static_cast<u16>((c & 1) ? (c >> 1) ^ 0xA001 : c >> 1);
        }
    }
    return c;
}

void Drain(u16 u16Module)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

/* A login of an unknown digest kind: admitted in state 0 and answered 255 at once. */
void BM_FrameToAnswer(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    CBinFrame core;
    CBinPortAgentMsp agent(kPort);
    const BinPluginStartCfg cfg = Cfg();
    (void)core.Prepare(&cfg);
    (void)core.RegisterPortAgent(&agent);
    std::vector<u8> body = {0x00, 0x04, 0x12, 0x34, 0x00, 0x03, 0x00, 0x09};
    body.insert(body.end(), {'v', 'x', 'r', 'd', 'k', 'o', 'h', 'r', 's', 0x00, 0x20});
    body.insert(body.end(), 32, 0x5A);
    std::vector<u8> payload = {1, 1, 0, static_cast<u8>(body.size()), 0};
    payload.insert(payload.end(), body.begin(), body.end());
    const u16 u16Crc = Crc(body.data(), body.size());
    payload.push_back(static_cast<u8>(u16Crc >> 8));
    payload.push_back(static_cast<u8>(u16Crc));
    for (auto _ : state) {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPort, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(payload.size()));
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)core.DispatchMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        MsgHead *pstAnswer = nullptr;
        if (IVRA_MsgRecv(kPort, &pstAnswer, 0) != 0 || pstAnswer == nullptr) {
            state.SkipWithError("no answer");
            break;
        }
        IVRA_MsgFree(pstAnswer);
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    /* the time of one iteration is a frame's latency, to be set beside the 100 ms tick */
}
BENCHMARK(BM_FrameToAnswer);

u16 Answered(CBinFrame *, u8, MsgHead *, u16, uintptr_t) { return 0; }

/* The answer of the oldest of 100 waiting requests: the walk passes all others. */
void BM_MatchAmong100Pending(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board");
        return;
    }
    CBinFrame core;
    const BinPluginStartCfg cfg = Cfg();
    (void)core.Prepare(&cfg);
    const u8 u8Byte = 0;
    const BinRequestDesc req = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, &u8Byte, 1, 0, 0, 60000, Answered};
    std::vector<u16> seqs;
    auto add = [&] {
        (void)core.SendRequest(&req, __FILE__, __LINE__);
        MsgHead *pstMsg = nullptr;
        if (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            seqs.push_back(pstMsg->u16Sequence);
            IVRA_MsgFree(pstMsg);
        }
    };
    for (int i = 0; i < 100; ++i) {
        add();
    }
    size_t uOldest = 0;
    for (auto _ : state) {
        MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, seqs[uOldest++], 2);
        (void)core.DispatchMessage(pstAnswer);
        IVRA_MsgFree(pstAnswer);
        add();
    }
    state.counters["matches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Drain(IVRA_MODULE_EQUIP_MANAGER);
}
BENCHMARK(BM_MatchAmong100Pending);

}  // namespace

BENCHMARK_MAIN();
