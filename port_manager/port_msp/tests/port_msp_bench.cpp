/*
 * MSP master benchmark: a poll round over 8 registered slaves on the board's
 * pseudo-terminal, each poll answered 's' by a scripted station in a thread
 * of its own, beside the time the same round takes on the line at 9600 bit/s
 * (two characters of 11 bits a poll: address byte with the ninth bit, 's').
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "bench_board.h"
#include "board.h"
#include "drv_uart.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_msp.h"
#include "qta.h"

namespace {

constexpr u16 kDev = 31;
constexpr u16 kMaster = 14;
constexpr u32 kSlaves = 8;

std::string g_strRoot;
int g_iPeer = -1;
std::atomic<u64> g_u64Polls{0};

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC02, kMaster, 0, &kLine, &g_stMspMasterPara}};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* The slaves: every poll FF 00 (0x20 + address) is answered 's'. */
void Station()
{
    u8 au8[256];
    u32 u32Seen = 0;   /* bytes of FF 00 X matched so far */
    for (;;) {
        ssize_t got = read(g_iPeer, au8, sizeof(au8));
        if (got <= 0) {
            usleep(100);
            continue;
        }
        for (ssize_t i = 0; i < got; i++) {
            u8 b = au8[i];
            if (u32Seen == 0) {
                u32Seen = b == 0xFF ? 1 : 0;
            } else if (u32Seen == 1) {
                u32Seen = b == 0x00 ? 2 : 0;
            } else {
                u32Seen = 0;
                if ((b & 0xE0) == 0x20) {
                    const u8 u8Nothing = MSP_NOTHING;
                    if (write(g_iPeer, &u8Nothing, 1) == 1) {
                        g_u64Polls.fetch_add(1);
                    }
                }
            }
        }
    }
}

bool Prepare()
{
    if (!g_strRoot.empty()) {
        return g_iPeer >= 0;
    }
    static zevbench::BenchBoard s_board;   /* removed at the end of the run */
    if (!s_board.Ok()) {
        return false;
    }
    g_strRoot = s_board.Root();
    if (IVRA_MsgManagerInit() != 0 || IVRA_PortParaInit() != 0) {
        return false;
    }
    u32 u32Task = 0;
    QTA_TaskCreate("BENCHDEV", &u32Task, IdleTask, 20, 0, 0, nullptr);
    IVRA_MsgModuleReg(kDev, u32Task, 0x1, 64);
    u8 u8Cursor = 27;
    if (IVRA_PortMspInit(kTable, 1, &u8Cursor) != 0) {
        return false;
    }
    char szPeer[BRD_PATH_MAX];
    BRD_MapPath("/sim/tty/ttyS2", szPeer, sizeof(szPeer));
    g_iPeer = open(szPeer, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (g_iPeer < 0) {
        return false;
    }
    termios stRaw{};
    tcgetattr(g_iPeer, &stRaw);
    cfmakeraw(&stRaw);
    tcsetattr(g_iPeer, TCSANOW, &stRaw);
    std::thread(Station).detach();
    for (u8 a = 1; a <= kSlaves; a++) {
        MsgHead *pstMsg = IVRA_MsgAlloc(kDev, IVRA_MSG_PORT_REG, 0, 9);
        const u8 au8Reg[9] = {a, 0x00, 0x00, 0xFF, 0xFF, 0x05, 0x06, 0, 0};
        std::copy(au8Reg, au8Reg + 9, IVRA_MsgPayload(pstMsg));
        IVRA_MsgPost(kMaster, pstMsg, 1);
    }
    return true;
}

void BM_MspMasterPollRoundOf8(benchmark::State &state)
{
    if (!Prepare()) {
        state.SkipWithError("no MSP port");
        return;
    }
    for (auto _ : state) {
        u64 u64Target = g_u64Polls.load() + kSlaves;
        while (g_u64Polls.load() < u64Target) {
            usleep(50);
        }
    }
    /* the baseline: the same round on the line at 9600 bit/s */
    state.counters["line_ms_at_9600"] = kSlaves * 2 * 11 * 1000.0 / 9600;
    state.counters["tick_ms"] = 10;
}
BENCHMARK(BM_MspMasterPollRoundOf8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
