/*
 * Factory-test service benchmark: a tester on loopback of the run's own
 * network namespace and the service's poll as its task runs it. An
 * iteration sends one request, polls until it is handled and reads the
 * reply: the link check and the clock read 0x26, both answered at once.
 * The frames served per second of the poll path are printed beside the
 * service's own pace of one frame per 100 ms tick (10 per second).
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ate_app.h"
#include "ate_net.h"
#include "bench_board.h"
#include "net_namespace.h"
#include "qta.h"

namespace {

constexpr double kTickFramesPerSecond = 10.0;   /* one frame per 100 ms tick */

const unsigned char kLinkCheck[10] = {0x00, 0x08, 0xC9, 0xD4, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
const unsigned char kGetTime[11] = {0x00, 0x09, 0xC9, 0xF9, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x26};

struct Rig {
    zevbench::BenchBoard board;
    CAteNetAdapter adapter;
    AteAppLayer app{};
    int iClient = -1;
    bool bOk = false;

    Rig()
    {
        std::string why;
        u32 u32Handle = 0;
        if (!board.Ok() || !zevtest::EnterOwnNetwork(&why) || QTA_HandleInitialize("Ate bench", &u32Handle) != QTA_OK ||
            AteNet_Open(&adapter) != 0 || AteApp_Init(&app, &adapter, u32Handle) != 0) {
            return;
        }
        AteApp_PollFrame(&app);   /* the first poll listens */
        iClient = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(ATE_NET_PORT);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (iClient < 0 || connect(iClient, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
            return;
        }
        for (int i = 0; i < 1000 && AteNet_ConnId(&adapter) == 0; ++i) {
            AteApp_PollFrame(&app);
        }
        bOk = AteNet_ConnId(&adapter) != 0;
    }
    ~Rig()
    {
        if (iClient >= 0) {
            close(iClient);
        }
        adapter.Conn().CloseAll();
    }
    /* One request served: polls until the reply can be read, then reads it whole. */
    bool Serve(const unsigned char *pu8Frame, size_t uLen)
    {
        if (send(iClient, pu8Frame, uLen, MSG_NOSIGNAL) != static_cast<ssize_t>(uLen)) {
            return false;
        }
        pollfd pfd{iClient, POLLIN, 0};
        for (int i = 0; i < 100000; ++i) {
            AteApp_PollFrame(&app);
            if (poll(&pfd, 1, 0) > 0) {
                unsigned char au8[64];
                return recv(iClient, au8, sizeof(au8), 0) > 0;
            }
        }
        return false;
    }
};

void Run(benchmark::State &state, const unsigned char *pu8Frame, size_t uLen)
{
    static Rig s_rig;
    Rig *pRig = &s_rig;
    if (!pRig->bOk) {
        state.SkipWithError("no board, network namespace or connection");
        return;
    }
    for (auto _ : state) {
        if (!pRig->Serve(pu8Frame, uLen)) {
            state.SkipWithError("no reply");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tick_frames_per_s"] = kTickFramesPerSecond;
}

void BM_AteLinkCheck(benchmark::State &state) { Run(state, kLinkCheck, sizeof(kLinkCheck)); }
void BM_AteGetTime(benchmark::State &state) { Run(state, kGetTime, sizeof(kGetTime)); }

BENCHMARK(BM_AteLinkCheck);
BENCHMARK(BM_AteGetTime);

}  // namespace

BENCHMARK_MAIN();
