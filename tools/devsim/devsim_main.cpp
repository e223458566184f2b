/*
 * devsim: scripted south devices beside a running unit.
 *   devsim --board DIR [--trace FILE] [--for SECONDS] DEVICE...
 * DEVICE as "kind@port[:address][,key=value]..." (see devsim.h). The trace
 * goes to FILE, or to standard output without one. It runs until the time
 * is up, or until it is ended (TERM, INT).
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "devsim.h"

namespace {

volatile sig_atomic_t g_iStop = 0;

void OnSignal(int) { g_iStop = 1; }

int Usage()
{
    fprintf(stderr, "usage: devsim --board DIR [--trace FILE] [--for SECONDS] DEVICE...\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string board;
    std::string trace = "-";
    double dFor = -1;
    std::vector<std::string> devices;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--board" || arg == "--trace" || arg == "--for") && i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--board") {
            board = argv[++i];
        } else if (arg == "--trace") {
            trace = argv[++i];
        } else if (arg == "--for") {
            char *pEnd = nullptr;
            dFor = strtod(argv[++i], &pEnd);
            if (pEnd == nullptr || *pEnd != '\0' || !(dFor >= 0)) {
                return Usage();
            }
        } else if (arg.compare(0, 2, "--") == 0) {
            return Usage();
        } else {
            devices.push_back(arg);
        }
    }
    if (board.empty() || devices.empty()) {
        return Usage();
    }
    /* the board's paths, buses and lines are those of this root */
    setenv("ZEV_BOARD_ROOT", board.c_str(), 1);

    devsim::Simulator sim(trace);
    for (const std::string &d : devices) {
        std::string error;
        if (!sim.Add(d, &error)) {
            fprintf(stderr, "devsim: %s\n", error.c_str());
            return 2;
        }
    }
    std::string error;
    if (!sim.Start(&error)) {
        fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    struct sigaction stAct {};
    stAct.sa_handler = OnSignal;
    sigaction(SIGTERM, &stAct, nullptr);
    sigaction(SIGINT, &stAct, nullptr);
    double dLeft = dFor;
    while (g_iStop == 0 && (dFor < 0 || dLeft > 0)) {
        usleep(20000);
        dLeft -= 0.02;
    }
    sim.Stop();
    return 0;
}
