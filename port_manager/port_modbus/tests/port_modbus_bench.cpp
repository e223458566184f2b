/*
 * Modbus master round trip: a read of two holding registers from a pymodbus
 * slave on the board's ttyS5 at 9600 bit/s, from the request's post to its
 * answer, back to back (median and 99th percentile), beside the 40 ms line
 * silence plus the 6-tick turnaround that part each exchange from the next
 * and beside the two frames' own time on the line.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>


#include "bench_board.h"
#include "board.h"
#include "child_process.h"
#include "drv_uart.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "qta.h"
#include "source_tree.h"

namespace {

constexpr u16 kUser = 31;
constexpr u16 kMaster = 19;

std::string g_strRoot;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kAdr0 = 0;
const PortTableItem kTable[] = {{IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC05, kMaster, 0, &kLine, &kAdr0}};

bool Prepare()
{
    if (!g_strRoot.empty()) {
        return true;
    }
    static zevbench::BenchBoard s_board;   /* removed at the end of the run */
    if (!s_board.Ok()) {
        return false;
    }
    g_strRoot = s_board.Root();
    u32 u32Peer = 0;
    u8 u8Cursor = 27;
    return IVRA_MsgManagerInit() == 0 && IVRA_PortParaInit() == 0 &&
           QTA_TaskCreate("PEERS", &u32Peer, IdleTask, 20, 0, 0, nullptr) == 0 &&
           IVRA_MsgModuleReg(kUser, u32Peer, 0x1, 64) == 0 && IVRA_PortModbusInit(kTable, 1, &u8Cursor) == 0;
}

/* One read of registers 0 and 1 of slave 1: the answer's status, or -1 when none came. */
int RoundTrip()
{
    const u8 au8Req[] = {0x11, 0x22, 10, 0, 0x33, 0x44, 6, 1, 3, 0, 0, 0, 2};
    MsgHead *pstMsg = IVRA_MsgAlloc(kUser, IVRA_MSG_PORT_MB_QUERY, 1, sizeof(au8Req));
    if (pstMsg == nullptr) {
        return -1;
    }
    std::copy(au8Req, au8Req + sizeof(au8Req), IVRA_MsgPayload(pstMsg));
    if (IVRA_MsgPost(kMaster, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        MsgHead *pstAns = nullptr;
        if (IVRA_MsgRecv(kUser, &pstAns, 1) == 0) {
            int iStatus = pstAns->u16PayloadLen > 4 ? IVRA_MsgPayload(pstAns)[4] : -1;
            IVRA_MsgFree(pstAns);
            return iStatus;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
}

void BM_ModbusMasterRoundTrip(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("the Modbus port could not start");
        return;
    }
    /* the tests' pymodbus slave: unit 1, holding registers 0..9 holding 10..19 */
    const std::string script = zevtest::SourceFile("platform/testing/modbus_slave.py");
    zevtest::Child slave({"/usr/bin/python3", script, g_strRoot + "/sim/tty/ttyS5",
                          "{\"1\": {\"0\": [10, 11, 12, 13, 14, 15, 16, 17, 18, 19]}}"});
    if (slave.Line() != "ready") {
        state.SkipWithError("no pymodbus slave");
        return;
    }
    bool bUp = false;
    for (int i = 0; i < 20 && !bUp; i++) {
        bUp = RoundTrip() == 0;
    }
    if (!bUp) {
        state.SkipWithError("the slave does not answer");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (RoundTrip() != 0) {
            state.SkipWithError("an exchange failed");
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    slave.Stop();
    if (ms.empty()) {
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["silence_turnaround_ms"] = 40 + 60;
    state.counters["frames_on_line_ms"] = (8 + 9) * 10 * 1000.0 / 9600;
}
BENCHMARK(BM_ModbusMasterRoundTrip)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
