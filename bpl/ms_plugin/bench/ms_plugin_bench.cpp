/*
 * Master/slave plug-in benchmark: the task "MS_PLUGIN" as the unit runs it,
 * with a fake port module (10) in place of the port task and a fake
 * equipment manager (module 1) with ten rectifiers at addresses 1 to 10.
 * An iteration posts one request to module 24 as the port would deliver it
 * and waits for the answer frame: the device information 0x02, answered by
 * the plug-in alone, and the rectifier data 0x50 (50 fields), whose values
 * request the fake manager answers on the way. The frames answered per
 * second and the latency of an answer (median and 99th percentile, host
 * time) are printed beside the plug-in's tick of 2 s.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_bench_support.h"
#include "ms_equip_records.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_test_frames.h"
#include "ms_test_records.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u8 kLinkUp[3] = {0, 0, 9};
/* {key 0, request, address 3, length 4, C9, 02, value word} */
constexpr u8 kDevInfo[10] = {0, 0, 0, 0x03, 0x00, 0x04, 0xC9, 0x02, 0xFF, 0xFF};
/* the same for 0x50 */
constexpr u8 kRectData[10] = {0, 0, 0, 0x03, 0x00, 0x04, 0xC9, 0x50, 0xFF, 0xFF};
constexpr u16 kRectifiers = 10;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

bool PostFrom(u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, u16Len);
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

bool Post(const u8 *pu8, u16 u16Len) { return PostFrom(mstest::kPort, IVRA_MSG_PORT_SEND, 0, pu8, u16Len); }

bool PostFrom(u16 u16Src, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    return PostFrom(u16Src, u16Type, u16Seq, reinterpret_cast<const u8 *>(payload.data()),
                    static_cast<u16>(payload.size()));
}

/* The fake equipment manager: answers the next values request of a pending command (sequence 6 or
 * above) with a 4-byte value for each pair; the list registration and the subscription are passed over. */
bool AnswerValues(u32 u32LimitMs)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, u32LimitMs) == 0) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 u16Seq = pstMsg->u16Sequence;
        if (pstMsg->u16MsgType != IVRA_MSG_EQ_GET_SIG_VALUES || u16Seq < MS_SEQ_FIRST || pstMsg->u16PayloadLen < 2) {
            IVRA_MsgFree(pstMsg);
            continue;
        }
        const u16 u16N = static_cast<u16>(pu8[0] | (pu8[1] << 8));
        std::string reply = mstest::Le16(0) + mstest::Le16(u16N);
        for (u16 i = 0; i < u16N && 2u + 4u * i + 4u <= pstMsg->u16PayloadLen; i++) {
            reply.append(reinterpret_cast<const char *>(pu8 + 2 + 4 * i), 4);
            reply += mstest::Le16(4) + mstest::Le32(1u + i);
        }
        IVRA_MsgFree(pstMsg);
        return PostFrom(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, reply);
    }
    return false;
}

/* The next answer frame of the code to the fake port (its registrations and other messages are passed over). */
bool NextAnswer(u32 u32LimitMs, u8 u8Code = 0x02)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(mstest::kPort, &pstMsg, u32LimitMs) == 0) {
        const bool bFrame = pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && pstMsg->u16PayloadLen > 5 &&
                            IVRA_MsgPayload(pstMsg)[5] == u8Code;
        IVRA_MsgFree(pstMsg);
        if (bFrame) {
            return true;
        }
    }
    return false;
}

bool SetUp()
{
    if (IVRA_MsgManagerInit() != 0) {
        return false;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("BENCHPORT", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(mstest::kPort, u32Task, 0x1, 256) != 0 ||
        IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Task, 0x1, 256) != 0) {
        return false;
    }
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr || pPlugin->Init(mseqtest::kCmds, &mseqtest::kPortCfg, &mstest::kEquipCfg) != 0) {
        return false;
    }
    /* the plug-in registers a second after its start; then the link comes up */
    MsgHead *pstReg = nullptr;
    if (IVRA_MsgRecv(mstest::kPort, &pstReg, 10000) != 0) {
        return false;
    }
    IVRA_MsgFree(pstReg);
    /* the equipment: the system, ten rectifiers in the slots of their addresses */
    std::vector<u16> ids;
    std::vector<std::pair<u16, u8>> addresses;
    for (u16 i = 0; i < kRectifiers; i++) {
        ids.push_back(static_cast<u16>(21 + i));
        addresses.push_back({static_cast<u16>(21 + i), static_cast<u8>(1 + i)});
    }
    if (!PostFrom(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
                  mstest::EquipList({{0x8001, {1}}, {0x8002, ids}, {0x8003, {3}}, {0x8004, {4}}})) ||
        !PostFrom(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, MS_SEQ_ADDRESS, mstest::Addresses(addresses))) {
        return false;
    }
    return Post(kLinkUp, sizeof(kLinkUp)) && Post(kDevInfo, sizeof(kDevInfo)) && NextAnswer(10000);
}

/* Times each iteration's round (a request and its answer) and prints the rate and the latencies. */
void MeasureRounds(benchmark::State &state, bool (*pfnRound)())
{
    if (!msbench::PrepareOnce(SetUp)) {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto tpStart = std::chrono::steady_clock::now();
        if (!pfnRound()) {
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

void BM_MsDeviceInfoAnswer(benchmark::State &state)
{
    MeasureRounds(state, [] { return Post(kDevInfo, sizeof(kDevInfo)) && NextAnswer(10000); });
}
BENCHMARK(BM_MsDeviceInfoAnswer)->UseRealTime()->Iterations(5000);

void BM_MsRectifierDataAnswer(benchmark::State &state)
{
    MeasureRounds(state, [] {
        return Post(kRectData, sizeof(kRectData)) && AnswerValues(10000) && NextAnswer(10000, 0x50);
    });
}
BENCHMARK(BM_MsRectifierDataAnswer)->UseRealTime()->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
