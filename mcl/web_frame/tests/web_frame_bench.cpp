/*
 * Web bridge benchmarks: the CPU time of one idle poll tick (all seven
 * queue polls finding nothing) beside its 20 ms period, and a 65535-byte
 * message written to and read back from the queues beside the 100 ms the
 * reassembly gives each further fragment (16 of them: 1.6 s).
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/ipc.h>
#include <sys/msg.h>

#include "bench_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_web.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

void RemoveQueues();

CWebFrame *Bridge()
{
    static zevbench::BenchBoard s_board;
    static CWebFrame *s_pWeb = [] {
        (void)IVRA_PrintInit(0x300000);
        (void)IVRA_MsgManagerInit();
        CWebFrame *pWeb = IvraGetWebInstance();
        if (pWeb != nullptr) {
            pWeb->OpenQueues();
            atexit(RemoveQueues);   /* the run's queues go with it */
        }
        return pWeb;
    }();
    return s_pWeb;
}

void RemoveQueues()
{
    CWebFrame *pWeb = Bridge();
    msgctl(pWeb->SendQueueId(), IPC_RMID, nullptr);
    msgctl(pWeb->RecvQueueId(), IPC_RMID, nullptr);
}

void BM_IdlePollTick(benchmark::State &state)
{
    CWebFrame *pWeb = Bridge();
    for (auto _ : state) {
        pWeb->PollTick();
    }
    /* CPU time of one tick divided by the 20 ms period */
    state.counters["share_of_20ms_period"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.020, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdlePollTick)->MeasureProcessCPUTime();

struct Collect {
    u8 au8Texts[17][WEB_TEXT_MAX];
    u32 au32Len[17];
    u32 u32Count;
    u32 u32Next;
};

bool Put(void *pCtx, const u8 *pText, u32 u32Len)
{
    Collect *p = static_cast<Collect *>(pCtx);
    memcpy(p->au8Texts[p->u32Count], pText, u32Len);
    p->au32Len[p->u32Count++] = u32Len;
    return true;
}

s32 Next(void *pCtx, u8 *pText, u32)
{
    Collect *p = static_cast<Collect *>(pCtx);
    if (p->u32Next >= p->u32Count) {
        return -1;
    }
    memcpy(pText, p->au8Texts[p->u32Next], p->au32Len[p->u32Next]);
    return static_cast<s32>(p->au32Len[p->u32Next++]);
}

/* The codec's share of a 65535-byte message each way (no queue, no waits). */
void BM_Message65535EachWay(benchmark::State &state)
{
    (void)Bridge();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, 0x0305, 1, 65535);
    memset(IVRA_MsgPayload(pstMsg), 0x5A, 65535);
    static Collect s_stTexts;
    for (auto _ : state) {
        s_stTexts.u32Count = 0;
        s_stTexts.u32Next = 1;
        (void)WebWriteMessage(pstMsg, Put, &s_stTexts, nullptr);
        MsgHead *pstBack = nullptr;
        (void)WebReadMessage(s_stTexts.au8Texts[0], s_stTexts.au32Len[0], Next, &s_stTexts, &pstBack);
        IVRA_MsgFree(pstBack);
    }
    IVRA_MsgFree(pstMsg);
    state.counters["reassembly_wait_ms"] = 16 * WEB_FRAGMENT_WAIT_MS;
}
BENCHMARK(BM_Message65535EachWay);

}  // namespace

BENCHMARK_MAIN();
