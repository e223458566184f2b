/*
 * YDN benchmark: the DC analog command 0x42/0x41 (every system instance)
 * from its frame written on the pseudo-terminal ttyS1 to the whole answer
 * frame read back, through the YDN port task, the server's task and the
 * command set, with a stand-in equipment manager that answers the value
 * request at once from this process. Median and 99th percentile beside the
 * server's 1 s tick and the 5 to 6 s a command may wait for its internal
 * answer.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench_board.h"
#include "devsim_line.h"
#include "devsim_wire.h"
#include "drv_uart.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_ydn.h"
#include "ivra_ydn_cfg.h"
#include "msg_manager.h"
#include "port_ydn.h"
#include "qta.h"
#include "ydn_server.h"

namespace {

// Never returns. The benchmark needs its task id to register the peer modules; their messages are
// not handled here but polled by Peers.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

// Low byte first, the order Peers reads too: 0x8004 becomes 0x04, 0x80.
void Put16(std::vector<u8> *p, u16 u)
{
    p->push_back(static_cast<u8>(u));
    p->push_back(static_cast<u8>(u >> 8));
}

// Sends the payload back with source and destination swapped, under the request's own type and
// sequence. The request stays with the caller, who frees it.
void Answer(const MsgHead *pstReq, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(pstReq->u16DstModule, pstReq->u16MsgType, pstReq->u16Sequence,
                                    static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return;
    }
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    // A message that could not be posted still belongs to this function; after a successful post
    // it must not be touched.
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* The equipment and alarm managers as the server needs them: the system and a battery group, values of 0. */
void Peers(std::atomic<bool> *pbStop)
{
    while (!pbStop->load()) {
        MsgHead *pstMsg = nullptr;
        bool bAny = false;
        for (u16 u16Module : {u16(1), u16(2)}) {
            while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                bAny = true;
                std::vector<u8> a;
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_INFO) {
                    // Four zero bytes and a count of 2, then one record per type: type 0x8001, one
                    // instance, the pair (1, 0) and 20 zero bytes. The second record is 0x8004
                    // with the pair (4, 0), 62 bytes in all.
                    a = {0, 0, 0, 0, 2, 0, 0x01, 0x80, 1, 0, 1, 0, 0, 0};
                    a.insert(a.end(), 20, 0);
                    std::vector<u8> bg = {0x04, 0x80, 1, 0, 4, 0, 0, 0};
                    a.insert(a.end(), bg.begin(), bg.end());
                    a.insert(a.end(), 20, 0);
                } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_SIG_VALUES && pstMsg->u16PayloadLen >= 2) {
                    const u16 n = static_cast<u16>(pu8[0] | pu8[1] << 8);
                    Put16(&a, 0);
                    Put16(&a, n);
                    // The length test keeps the reads inside the request: with 10 payload bytes, i
                    // = 1 ends exactly at 10 and passes, while i = 2 would need 14.
                    for (u16 i = 0; i < n && 2u + 4u * i + 4u <= pstMsg->u16PayloadLen; i++) {
                        // Each value entry is 10 bytes: the four id bytes echoed, a length of 4
                        // and four zero bytes.
                        a.insert(a.end(), pu8 + 2 + 4 * i, pu8 + 6 + 4 * i);
                        Put16(&a, 4);
                        a.insert(a.end(), 4, 0);
                    }
                } else {
                    a = {0, 0};
                }
                Answer(pstMsg, a);
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
        // Sleeps only after a pass that found both queues empty, so a waiting request can add at
        // least 200 microseconds to a sample.
        if (!bAny) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const YdnPortPara kPara = {1, 1};
const PortTableItem kTable[] = {{IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, 0xCC01, 15, 0, &kLine, &kPara}};

void BM_YdnDcAnalogOnTheLine(benchmark::State &state)
{
    zevbench::BenchBoard board;
    if (!board.Ok() || IVRA_MsgManagerInit() != 0 || IVRA_PortParaInit() != 0) {
        state.SkipWithError("no board");
        return;
    }
    u32 u32Task = 0;
    (void)QTA_TaskCreate("YDNBENCH", &u32Task, IdleTask, 20, 0, 0, nullptr);
    for (u16 u16Module : {u16(1), u16(2), u16(4), u16(7)}) {
        (void)IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 1000);
    }
    u8 u8Cursor = 27;
    if (IVRA_PortYdnInit(kTable, 1, &u8Cursor) != 0) {
        state.SkipWithError("no YDN port");
        return;
    }
    std::atomic<bool> bStop{false};
    // Started before the server's Init, so requests are answered from the start. It must be joined
    // on every way out: it reads bStop on this stack, and destroying a joinable thread ends the
    // process.
    std::thread peers(Peers, &bStop);
    CYdnServerEX *pServer = IvraGetYdnServerInstance();
    pServer->SetProductInterface(new CYdnPluginInterface);
    if (pServer->Init(&g_stYdnServerCfg, &g_stYdnPortList) != 0) {
        bStop = true;
        peers.join();
        state.SkipWithError("no server");
        return;
    }
    devsim::ScriptedLine line("ttyS1");
    devsim::YdnFrame f;
    f.ver = 0x21;
    f.adr = 1;
    f.cid1 = 0x42;
    f.cid2 = 0x41;
    f.info = {0xFF};
    const std::string text = devsim::YdnEncode(f);
    const std::vector<u8> frame(text.begin(), text.end());
    /* DATAFLAG, count and one block of 231: LENID 466 */
    const size_t uAnswer = 18 + 2 * (1 + 1 + 231);
    std::vector<double> samples;
    bool bReady = line.Open();
    /* the server registers with the port once it has started: until then no answer */
    for (int i = 0; bReady && i < 100; i++) {
        // Drops what an earlier try left behind, so that a late answer is not counted for this
        // one.
        line.Flush();
        (void)line.Write(frame);
        if (line.Read(uAnswer, 500).size() == uAnswer) {
            break;
        }
    }
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        (void)line.Write(frame);
        const std::vector<u8> got = line.Read(uAnswer, 6000);
        auto t1 = std::chrono::steady_clock::now();
        // A short answer fails on its size, and the run ends without recording its time.
        if (got.size() != uAnswer || got.back() != '\r') {
            state.SkipWithError("no whole answer");
            break;
        }
        const double dSeconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(dSeconds);
        samples.push_back(dSeconds * 1000.0);
    }
    bStop = true;
    peers.join();
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_ms"] = samples[samples.size() / 2];
        // With 50 samples the median is index 25 and this is index 49, the largest sample.
        state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    state.counters["tick_ms"] = YDN_TICK_MS;
    state.counters["pending_age_min_s"] = YDN_PENDING_AGE - 1;
    state.counters["pending_age_max_s"] = YDN_PENDING_AGE;
    // Ten bits per character: start, eight data and stop, without parity. A 20-character request
    // and the 484-character answer take 525 ms; this is reported beside the measured time, not
    // added to it.
    state.counters["line_ms_at_9600"] = (frame.size() + uAnswer) * 10 * 1000.0 / 9600;
    BRD_StopProcessesOf(BRD_Root(), getpid());
}
// The fixed count keeps the library from calling the function again to find one, which would
// repeat the whole setup.
BENCHMARK(BM_YdnDcAnalogOnTheLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
