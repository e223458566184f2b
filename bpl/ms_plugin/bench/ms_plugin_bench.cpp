/*
 * Master/slave plug-in benchmark: the task "MS_PLUGIN" as the unit runs it,
 * with a fake port module (10) in place of the port task. Each iteration
 * posts one device-information request 0x02 to module 24 as the port would
 * deliver it and waits for the answer frame; the frames answered per second
 * and the latency of an answer (median and 99th percentile, host time) are
 * printed beside the plug-in's tick of 2 s.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_board.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_plugin.h"
#include "ms_test_records.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u8 kLinkUp[3] = {0, 0, 9};
/* {key 0, request, address 3, length 4, C9, 02, value word} */
constexpr u8 kDevInfo[10] = {0, 0, 0, 0x03, 0x00, 0x04, 0xC9, 0x02, 0xFF, 0xFF};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

bool Post(const u8 *pu8, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(mstest::kPort, IVRA_MSG_PORT_SEND, 0, u16Len);
    if (pstMsg == nullptr) {
        return false;
    }
    std::copy(pu8, pu8 + u16Len, IVRA_MsgPayload(pstMsg));
    if (IVRA_MsgPost(IVRA_MODULE_MS_PLUGIN, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

/* The next answer frame to the fake port (its registrations and other messages are passed over). */
bool NextAnswer(u32 u32LimitMs)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(mstest::kPort, &pstMsg, u32LimitMs) == 0) {
        const bool bFrame = pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen > 5 &&
                            IVRA_MsgPayload(pstMsg)[5] == 0x02;
        IVRA_MsgFree(pstMsg);
        if (bFrame) {
            return true;
        }
    }
    return false;
}

bool Prepare()
{
    static int s_iReady = -1;
    if (s_iReady >= 0) {
        return s_iReady == 1;
    }
    s_iReady = 0;
    static zevbench::BenchBoard s_board;   /* removed at the end of the run */
    if (!s_board.Ok() || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("BENCHPORT", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(mstest::kPort, u32Task, 0x1, 256) != 0) {
        return false;
    }
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr || pPlugin->Init(mstest::kCmds, &mstest::kPortCfg, &mstest::kEquipCfg) != 0) {
        return false;
    }
    /* the plug-in registers a second after its start; then the link comes up */
    MsgHead *pstReg = nullptr;
    if (IVRA_MsgRecv(mstest::kPort, &pstReg, 10000) != 0) {
        return false;
    }
    IVRA_MsgFree(pstReg);
    if (!Post(kLinkUp, sizeof(kLinkUp)) || !Post(kDevInfo, sizeof(kDevInfo)) || !NextAnswer(10000)) {
        return false;
    }
    s_iReady = 1;
    return true;
}

void BM_MsDeviceInfoAnswer(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto tpStart = std::chrono::steady_clock::now();
        if (!Post(kDevInfo, sizeof(kDevInfo)) || !NextAnswer(10000)) {
            state.SkipWithError("no answer");
            return;
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - tpStart).count());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(latencies.size()), benchmark::Counter::kIsRate);
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["tick_ms"] = MS_TICK_MS;
}
BENCHMARK(BM_MsDeviceInfoAnswer)->UseRealTime()->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
