/*
 * Certificate manager benchmark: how long it holds the plug-in's task, set
 * beside the core's 100 ms tick and the task watchdog's 240 s:
 *  - the first start's re-encipherment of the factory key (the manager's
 *    Init on a bank with the build's factory set and no pass-phrase record);
 *  - the check and switch of an imported set (one 0x0E0A message, answered
 *    0), the link's answer in between.
 * Each reports its longest hold (hold_max_ms) beside tick_ms and watchdog_s.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_board.h"
#include "bin_bench_bank.h"
#include "bin_cert_manager.h"
#include "board_banks.h"
#include "ivra_bin_plugin.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr double kTickMs = 100;
constexpr double kWatchdogS = 240;
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Bench {
    zevbench::BenchBoard board;
    bool bOk = false;
    std::string aFiles[3];
    Bench()
    {
        u32 u32Task = 0;
        bOk = board.Ok() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0 &&
              QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) == 0;
        IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
        for (u16 u16Module : {static_cast<u16>(IVRA_MODULE_PORT_TCP_BIN), static_cast<u16>(IVRA_MODULE_WEB)}) {
            bOk = bOk && IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) == 0;
        }
        bOk = bOk && zevbench::InstallFactoryBank() && BRD_MkdirAll("/tmp/up", 0755) == 0;
        for (int i = 0; i < 3 && bOk; ++i) {
            aFiles[i] = zevbench::SlurpHost(std::string(ZEV_BIN_DIR) + "/" + zevbench::kBankFiles[i]);
            bOk = zevbench::PutBoardFile(std::string("/tmp/up/") + zevbench::kBankFiles[i], aFiles[i]);
        }
    }
};
Bench &Env()
{
    static Bench s_bench;
    return s_bench;
}

BinPluginStartCfg Cfg()
{
    BinPluginStartCfg c{};
    c.u16SysEquipId = 1;
    c.u16TcpPortModule = IVRA_MODULE_PORT_TCP_BIN;
    c.u16FollowedSig = 0xFFFF;
    return c;
}

void Drain(u16 u16Module)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void Report(benchmark::State &state, double dMaxMs)
{
    state.counters["hold_max_ms"] = dMaxMs;
    state.counters["tick_ms"] = kTickMs;
    state.counters["watchdog_s"] = kWatchdogS;
}

/* The first start: the factory key read under the factory pass phrase and written under a new one. */
void BM_FirstStartReencipher(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board or no factory set in the build");
        return;
    }
    CBinFrame core;
    const BinPluginStartCfg cfg = Cfg();
    if (core.Prepare(&cfg) != 0 || core.CheckCfgInfo() != 0) {
        state.SkipWithError("no core");
        return;
    }
    IRemovableModule *pManager = BinCertManager();
    double dMaxMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        /* a fresh bank: the shipped key, no record */
        (void)BRD_Unlink(BRD_BANK0_ROOT "key_pwd.ivra");
        (void)zevbench::PutBoardFile(BRD_BANK0_ROOT "tomcat_client.key", Env().aFiles[2]);
        Drain(IVRA_MODULE_PORT_TCP_BIN);
        state.ResumeTiming();
        const auto tp0 = std::chrono::steady_clock::now();
        const u16 u16Ret = pManager->Init(&core);
        const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tp0).count();
        dMaxMs = dMs > dMaxMs ? dMs : dMaxMs;
        if (u16Ret != 0) {
            state.SkipWithError("the start failed");
            break;
        }
    }
    Report(state, dMaxMs);
}
BENCHMARK(BM_FirstStartReencipher)->Unit(benchmark::kMillisecond);

/* An import of a good set: copies, dates, the TLS 1.2 context, the key re-enciphered, the records. */
void BM_ImportCheck(benchmark::State &state)
{
    if (!Env().bOk) {
        state.SkipWithError("no board or no factory set in the build");
        return;
    }
    CBinFrame core;
    const BinPluginStartCfg cfg = Cfg();
    if (core.Prepare(&cfg) != 0 || core.CheckCfgInfo() != 0 || core.RegisterRemovableModule(BinCertManager()) != 0 ||
        BinCertManager()->Init(&core) != 0) {
        state.SkipWithError("no core");
        return;
    }
    std::string payload(4, '\0');
    for (const char *pszPart : {"/tmp/up/ca.crt", "/tmp/up/tomcat_client.crt", "/tmp/up/tomcat_client.key",
                                BIN_CERT_FACTORY_KEY_PASS}) {
        const size_t n = strlen(pszPart);
        payload += static_cast<char>(n);
        payload += static_cast<char>(n >> 8);
        payload += pszPart;
    }
    double dMaxMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        /* the link has taken the last set: the manager is idle again */
        MsgHead *pstLink = IVRA_MsgAlloc(IVRA_MODULE_PORT_TCP_BIN, IVRA_MSG_PORT_TLS_CFG, 0, 6);
        memset(IVRA_MsgPayload(pstLink), 0, 6);
        (void)core.DispatchMessage(pstLink);
        IVRA_MsgFree(pstLink);
        Drain(IVRA_MODULE_PORT_TCP_BIN);
        Drain(IVRA_MODULE_WEB);
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, IVRA_MSG_CERT_ANSWER, 1, static_cast<u16>(payload.size()));
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        state.ResumeTiming();
        const auto tp0 = std::chrono::steady_clock::now();
        (void)core.DispatchMessage(pstMsg);
        const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tp0).count();
        state.PauseTiming();
        IVRA_MsgFree(pstMsg);
        dMaxMs = dMs > dMaxMs ? dMs : dMaxMs;
        MsgHead *pstAnswer = nullptr;
        int iStatus = -1;
        if (IVRA_MsgRecv(IVRA_MODULE_WEB, &pstAnswer, 0) == 0 && pstAnswer != nullptr && pstAnswer->u16PayloadLen == 2) {
            iStatus = IVRA_MsgPayload(pstAnswer)[0] | (IVRA_MsgPayload(pstAnswer)[1] << 8);
        }
        IVRA_MsgFree(pstAnswer);
        state.ResumeTiming();
        if (iStatus != 0) {
            state.SkipWithError(("the import was answered " + std::to_string(iStatus)).c_str());
            break;
        }
    }
    Report(state, dMaxMs);
}
BENCHMARK(BM_ImportCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
