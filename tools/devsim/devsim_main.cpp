/*
 * devsim: scripted south devices beside a running unit.
 *   devsim --board DIR [--site FILE] [--trace FILE] [--for SECONDS] DEVICE...
 *   devsim --board DIR --site FILE --lay-out
 *   devsim [--board DIR] --event NAME
 *   devsim [--board DIR] --key up|down|enter|escape
 * DEVICE as "kind@port[:address][,key=value]..." (see devsim.h); a site
 * (devsim_site.h) adds its devices before them; devices of a site that share
 * a place run in simulators of their own, traced to FILE.2, FILE.3, ... The trace goes to FILE, or
 * to standard output without one. It runs until the time is up, or until it
 * is ended (TERM, INT). With --lay-out it writes the site's files on the
 * board and ends. With --event it plays an event of the site running on the
 * board (ZEV_BOARD_ROOT without --board) and ends once the site took it
 * (devsim_control.h): status 0, 1 when no site took it, 2 for no such event.
 * With --key it presses a key of the board's panel once (devsim_keys.h).
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "devsim.h"
#include "devsim_control.h"
#include "devsim_keys.h"
#include "devsim_site.h"

namespace {

volatile sig_atomic_t g_iStop = 0;

void OnSignal(int) { g_iStop = 1; }

int Usage()
{
    fprintf(stderr, "usage: devsim --board DIR [--site FILE] [--trace FILE] [--for SECONDS] DEVICE...\n"
                    "       devsim --board DIR --site FILE --lay-out\n"
                    "       devsim [--board DIR] --event NAME\n"
                    "       devsim [--board DIR] --key up|down|enter|escape\n");
    return 2;
}

/* The board root for this process (and what it starts): refused, as the
 * unit refuses it, when it is / or holds the host's own /usr or /etc. */
bool TakeBoard(const std::string &board)
{
    if (BRD_SetRoot(board.c_str()) != 0) {
        fprintf(stderr, "devsim: board %s refused\n", board.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string board;
    std::string trace = "-";
    double dFor = -1;
    std::string sitePath;
    bool bLayOut = false;
    std::string event;
    std::string key;
    std::vector<std::string> devices;
    std::vector<std::vector<std::string>> groups;
    std::unique_ptr<devsim::Site> pSite;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--board" || arg == "--trace" || arg == "--for" || arg == "--site" || arg == "--event" ||
             arg == "--key") &&
            i + 1 >= argc) {
            return Usage();
        }
        if (arg == "--board") {
            board = argv[++i];
        } else if (arg == "--site") {
            sitePath = argv[++i];
        } else if (arg == "--event") {
            event = argv[++i];
        } else if (arg == "--key") {
            key = argv[++i];
        } else if (arg == "--lay-out") {
            bLayOut = true;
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
    if (!key.empty()) {
        const char *pszRoot = getenv("ZEV_BOARD_ROOT");
        if (board.empty() && pszRoot != nullptr) {
            board = pszRoot;
        }
        if (board.empty() || !event.empty() || bLayOut || !sitePath.empty() || !devices.empty() || dFor >= 0) {
            return Usage();
        }
        return devsim::PressPanelKey(argv[0], board, key);
    }
    if (!event.empty()) {
        const char *pszRoot = getenv("ZEV_BOARD_ROOT");
        if (board.empty() && pszRoot != nullptr) {
            board = pszRoot;
        }
        if (board.empty() || bLayOut || !sitePath.empty() || !devices.empty() || dFor >= 0 || trace != "-") {
            return Usage();
        }
        if (!TakeBoard(board)) {
            return 2;
        }
        std::string error;
        const int iRet = devsim::SendEvent(event, 10000, &error);
        if (iRet != 0) {
            fprintf(stderr, "devsim: %s\n", error.c_str());
        }
        return iRet;
    }
    if (board.empty() || (bLayOut && (sitePath.empty() || !devices.empty()))) {
        return Usage();
    }
    /* the board's paths, buses and lines are those of this root */
    if (!TakeBoard(board)) {
        return 2;
    }
    if (!sitePath.empty()) {
        devsim::Site site;
        std::string error;
        if (!devsim::LoadSite(sitePath, &site, &error)) {
            fprintf(stderr, "devsim: %s\n", error.c_str());
            return 2;
        }
        if (bLayOut) {
            if (!devsim::LayOutSite(site, &error)) {
                fprintf(stderr, "devsim: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
        groups = devsim::SimulatorsOf(site);
        pSite.reset(new devsim::Site(site));
    }
    if (groups.empty()) {
        groups.emplace_back();
    }
    groups[0].insert(groups[0].end(), devices.begin(), devices.end());
    if (groups[0].empty()) {
        return Usage();
    }

    /* devices sharing a place go to simulators of their own, each a member of
     * the bus with its own trace (FILE.2, FILE.3, ...) */
    std::vector<std::unique_ptr<devsim::Simulator>> sims;
    for (size_t k = 0; k < groups.size(); ++k) {
        const std::string path = (k == 0 || trace == "-") ? trace : trace + "." + std::to_string(k + 1);
        sims.emplace_back(new devsim::Simulator(path));
        sims.back()->KeepTrace(false);   /* the trace is read from its file */
        for (const std::string &d : groups[k]) {
            std::string error;
            if (!sims.back()->Add(d, &error)) {
                fprintf(stderr, "devsim: %s\n", error.c_str());
                return 2;
            }
        }
    }
    for (auto &sim : sims) {
        std::string error;
        if (!sim->Start(&error)) {
            fprintf(stderr, "devsim: %s\n", error.c_str());
            return 1;
        }
    }
    struct sigaction stAct {};
    stAct.sa_handler = OnSignal;
    sigaction(SIGTERM, &stAct, nullptr);
    sigaction(SIGINT, &stAct, nullptr);
    /* a site takes its events while it runs */
    std::unique_ptr<devsim::SiteControl> pControl;
    if (pSite) {
        std::vector<devsim::Simulator *> members;
        for (auto &sim : sims) {
            members.push_back(sim.get());
        }
        pControl.reset(new devsim::SiteControl(*pSite, members, groups));
        pControl->Begin();
    }
    double dLeft = dFor;
    while (g_iStop == 0 && (dFor < 0 || dLeft > 0)) {
        usleep(20000);
        dLeft -= 0.02;
        if (pControl) {
            pControl->Poll();
        }
    }
    for (auto &sim : sims) {
        sim->Stop();
    }
    return 0;
}
