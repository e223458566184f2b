/*
 * The SNMP agent's poll step as its task runs it, beside the task's poll
 * period of 20 ms, in the run's own network namespace with net-snmp's
 * snmpget as the manager:
 * - the CPU of one poll step while nothing comes;
 * - the CPU of the poll steps that serve one snmpget of sysUpTime.0 by an
 *   SNMPv3 user (its engine discovery and its GET: each request waits at
 *   the agent's socket before its step, which reads, answers and sends);
 * - a user change by the web server (0xC02, a new SNMPv3 user each time)
 *   until it is served: from the request to the first snmpget of the new
 *   user that is answered, with the agent stepped every 20 ms meanwhile
 *   (beside it: the request's answer alone, and one snmpget of a user
 *   already served, most of which is the manager's own start).
 * Each prints "poll_period_us" beside its own figure.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/select.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "../tests/snmp_tools.h"
#include "bench_board.h"
#include "board.h"
#include "board_banks.h"
#include "child_process.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_snmp_agent.h"
#include "snmp_netsnmp.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"

namespace {

const SnmpProductTexts kTexts = {"ro", "rw", "Key12345", "Org", "Contact"};
const double kPollPeriodUs = IVRA_SNMP_POLL_MS * 1000.0;

std::string L16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string T16(const std::string &t) { return L16(static_cast<unsigned>(t.size())) + t; }

u16 PostToQueue(u16 u16Dst, MsgHead *pstMsg) { return IVRA_MsgPost(u16Dst, pstMsg, 1); }
u16 NoAnswer(MsgHead **, u16, u16, u32) { return 1; }
const SnmpMsgTransport kNoAnswers = {PostToQueue, NoAnswer};

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* The agent started on a board of the run's own; this thread is its task. */
struct Rig {
    zevbench::BenchBoard board;
    CSnmpAgent *pAgent = nullptr;
    std::string tools;
    bool bOk = false;
    unsigned uUsers = 0;

    Rig()
    {
        std::string why;
        if (!board.Ok() || !snmptest::ToolsInstalled() || !zevtest::EnterOwnNetwork(&why) ||
            IVRA_PrintInit(0x100000) != 0 || IVRA_MsgManagerInit() != 0) {
            return;
        }
        (void)IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);   /* the run log only, no message trace */
        std::ifstream in(ZEV_SNMP_CFG_BIN, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        if (bytes.empty() || BRD_MkdirAll(BRD_BANK0_DIR, 0755) != 0 || BRD_MkdirAll("/mnt/log", 0755) != 0 ||
            BRD_WriteFileWhole(BRD_BANK0_ROOT "snmp_cfg.bin", bytes.data(), static_cast<u32>(bytes.size()), 0644,
                               false) != 0) {
            return;
        }
        setenv("IVRA_ROOT_DIR", BRD_BANK0_DIR, 1);
        setenv("IVRA_LOG_DIR", "/mnt/", 1);
        SnmpSetProductTexts(&kTexts);
        u32 u32Agent = 0;
        u32 u32Web = 0;
        u32 u32Managers = 0;
        if (QTA_TaskCreate("SNMPQUEUE", &u32Agent, IdleTask, 20, 0, 0, nullptr) != 0 ||
            QTA_TaskCreate("WEBPEER", &u32Web, IdleTask, 20, 0, 0, nullptr) != 0 ||
            QTA_TaskCreate("MANAGERS", &u32Managers, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_SNMP, u32Agent, IVRA_SNMP_EVT_MSG, IVRA_SNMP_QUEUE_DEPTH) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_WEB, u32Web, 0x1, 64) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Managers, 0x1, 1024) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_ALARM, u32Managers, 0x2, 64) != 0) {
            return;
        }
        /* the managers take the start's requests and answer none: the agent starts without values */
        SnmpSetTransport(&kNoAnswers);
        pAgent = CSnmpAgent::GetInstance();
        tools = board.Root() + "/tools";
        bOk = pAgent != nullptr && pAgent->StartServing() == 0 && ChangeUser("bench0");
    }
    ~Rig()
    {
        if (bOk) {
            SnmpNetSnmpShutdown();
        }
    }
    static std::vector<std::string> V3(const std::string &user)
    {
        return {"-v3", "-l", "authPriv", "-u", user, "-a", "SHA", "-A", "Bench_pw_1", "-x", "AES", "-X", "Bench_pw_2"};
    }
    /* 0xC02 from the web: the one SNMPv3 user is now this one; handled at once, answered 0. */
    bool ChangeUser(const std::string &user)
    {
        const std::string payload = L16(2) + L16(161) + L16(1) + T16(user) + L16(1) + T16("Bench_pw_1") + L16(3) +
                                    T16("Bench_pw_2");
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, IVRA_MSG_SNMP_SET_CFG, static_cast<u16>(++uUsers),
                                        static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return false;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        if (IVRA_MsgPost(IVRA_MODULE_SNMP, pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
            return false;
        }
        pAgent->HandleEvents(IVRA_SNMP_EVT_MSG);
        MsgHead *pstAnswer = nullptr;
        if (IVRA_MsgRecv(IVRA_MODULE_WEB, &pstAnswer, 1000) != 0 || pstAnswer == nullptr) {
            return false;
        }
        const bool bSaved = pstAnswer->u16PayloadLen == 2 && IVRA_MsgPayload(pstAnswer)[0] == 0;
        IVRA_MsgFree(pstAnswer);
        return bSaved;
    }
    /* Waits until a datagram is at one of net-snmp's sockets. */
    static bool RequestWaiting(int iTimeoutMs)
    {
        fd_set stRead;
        FD_ZERO(&stRead);
        int iFds = 0;
        int iBlock = 0;
        struct timeval stTimeout = {0, 0};
        snmp_select_info(&iFds, &stRead, &stTimeout, &iBlock);
        stTimeout.tv_sec = iTimeoutMs / 1000;
        stTimeout.tv_usec = (iTimeoutMs % 1000) * 1000;
        return select(iFds, &stRead, nullptr, nullptr, &stTimeout) > 0;
    }
};

Rig *TheRig(benchmark::State &state)
{
    static Rig s_rig;
    if (!s_rig.bOk) {
        state.SkipWithError("no board, network namespace, snmpget (Debian package snmp) or agent start");
        return nullptr;
    }
    return &s_rig;
}

void BM_PollStepIdle(benchmark::State &state)
{
    Rig *pRig = TheRig(state);
    if (pRig == nullptr) {
        return;
    }
    for (auto _ : state) {
        pRig->pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
    }
    state.counters["poll_period_us"] = kPollPeriodUs;
}

void BM_PollStepServingSnmpget(benchmark::State &state)
{
    Rig *pRig = TheRig(state);
    if (pRig == nullptr) {
        return;
    }
    /* the settings serve SNMPv3 only: the manager is the current user (an engine discovery, then the GET) */
    std::vector<std::string> args = Rig::V3("bench" + std::to_string(pRig->uUsers - 1));
    for (const char *psz : {"-r", "0", "-t", "5", "-On", "udp:127.0.0.1:161", ".1.3.6.1.2.1.1.3.0"}) {
        args.push_back(psz);
    }
    pRig->pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);   /* the users made */
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> bDone{false};
        snmptest::ToolRun stRun;
        std::thread tool([&] {
            stRun = snmptest::RunTool(pRig->tools, "snmpget", args);
            bDone = true;
        });
        /* each request of the manager waits at the socket, then one timed step serves it */
        int iTimed = 0;
        while (!bDone) {
            if (!Rig::RequestWaiting(100)) {
                continue;
            }
            state.ResumeTiming();
            pRig->pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
            state.PauseTiming();
            ++iTimed;
        }
        tool.join();
        state.ResumeTiming();
        if (!stRun.Ok()) {
            state.SkipWithError(("snmpget not answered: " + stRun.out).c_str());
            break;
        }
        state.counters["steps_per_get"] = iTimed;
    }
    state.counters["poll_period_us"] = kPollPeriodUs;
}

/* One snmpget while this thread steps the agent every 20 ms, as its task does. */
bool GetWhilePolling(Rig *pRig, const std::vector<std::string> &args)
{
    std::atomic<bool> bDone{false};
    snmptest::ToolRun stRun;
    std::thread tool([&] {
        stRun = snmptest::RunTool(pRig->tools, "snmpget", args);
        bDone = true;
    });
    while (!bDone) {
        (void)QTA_TaskDelay(IVRA_SNMP_POLL_MS);
        pRig->pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
    }
    tool.join();
    return stRun.Ok();
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/* Printed beside the change: the 0xC02 answer alone, the tries of the new
 * user, and one snmpget of a user already served (the manager's own cost). */
void BM_UserChangeUntilServed(benchmark::State &state)
{
    Rig *pRig = TheRig(state);
    if (pRig == nullptr) {
        return;
    }
    double dAnsweredMs = 0;
    double dAloneMs = 0;
    double dTries = 0;
    for (auto _ : state) {
        const std::string user = "bench" + std::to_string(pRig->uUsers);
        std::vector<std::string> args = Rig::V3(user);
        for (const char *psz : {"-r", "0", "-t", "1", "-On", "udp:127.0.0.1:161", ".1.3.6.1.2.1.1.3.0"}) {
            args.push_back(psz);
        }
        const auto start = std::chrono::steady_clock::now();
        if (!pRig->ChangeUser(user)) {
            state.SkipWithError("the user change was refused");
            break;
        }
        dAnsweredMs += MsSince(start);
        bool bServed = false;
        for (int iTry = 0; iTry < 20 && !bServed; ++iTry) {
            bServed = GetWhilePolling(pRig, args);
            ++dTries;
        }
        if (!bServed) {
            state.SkipWithError("the new user was never answered");
            break;
        }
        state.SetIterationTime(MsSince(start) / 1000.0);
        state.PauseTiming();
        const auto alone = std::chrono::steady_clock::now();
        if (!GetWhilePolling(pRig, args)) {
            state.SkipWithError("a served user was not answered again");
            break;
        }
        dAloneMs += MsSince(alone);
        state.ResumeTiming();
    }
    const double n = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["poll_period_us"] = kPollPeriodUs;
    state.counters["answered_us"] = dAnsweredMs * 1000.0 / n;
    state.counters["snmpget_alone_us"] = dAloneMs * 1000.0 / n;
    state.counters["tries"] = dTries / n;
}

}  // namespace

BENCHMARK(BM_PollStepIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollStepServingSnmpget)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_UserChangeUntilServed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
