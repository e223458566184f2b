/*
 * devsim_nms: the scripted NMS of a simulated site (devsim_nms_server.h).
 *   devsim_nms --board DIR --ca DIR --log FILE [--address A]
 * DIR of --ca holds the build's development certificates (dev_ca.crt,
 * nms_server.crt, nms_server.key); A is the registration address (default
 * the unit's factory NMS address 192.168.0.10). It runs until it is ended
 * (TERM, INT).
 */
#include <csignal>
#include <cstdio>
#include <string>

#include "board.h"
#include "devsim_nms_server.h"

namespace {

volatile sig_atomic_t g_iStop = 0;

void OnSignal(int) { g_iStop = 1; }

int Usage()
{
    fprintf(stderr, "usage: devsim_nms --board DIR --ca DIR --log FILE [--address A]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string board;
    std::string ca;
    devsim::NmsServerConfig cfg;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--board") {
            board = argv[++i];
        } else if (arg == "--ca") {
            ca = argv[++i];
        } else if (arg == "--log") {
            cfg.logPath = argv[++i];
        } else if (arg == "--address") {
            cfg.regAddress = argv[++i];
        } else {
            return Usage();
        }
    }
    if (board.empty() || ca.empty() || cfg.logPath.empty()) {
        return Usage();
    }
    /* the network seam records its refusals on this board */
    if (BRD_SetRoot(board.c_str()) != 0) {
        fprintf(stderr, "devsim_nms: board %s refused\n", board.c_str());
        return 2;
    }
    cfg.certFile = ca + "/nms_server.crt";
    cfg.keyFile = ca + "/nms_server.key";
    cfg.caFile = ca + "/dev_ca.crt";
    struct sigaction stAct {};
    stAct.sa_handler = OnSignal;
    sigaction(SIGTERM, &stAct, nullptr);
    sigaction(SIGINT, &stAct, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return devsim::RunNmsServer(cfg, &g_iStop);
}
