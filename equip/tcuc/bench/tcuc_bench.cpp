/*
 * Decoding of the TCUC's register block 4 (0x9001, 32 registers: vent
 * temperatures, the 14 battery voltage taps, fan speeds), each tap followed
 * by the battery checks of four strings, as ProcEquipMsg takes a port
 * answer. Printed as answers per second, beside the same answers decoded
 * with the supervision off (string number 0) in the same run and the rate
 * the unit needs: six units, one block-4 answer each per pass of seven
 * reads of 700 ms.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "alarm_manager.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "tcuc_equip.h"

namespace {

constexpr u32 kAnswers = 2000;
constexpr double kNeededPerS = 6.0 / (7 * 0.7);

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Site {
    zevbench::BenchBoard board;
    CTcuc *pUnit = nullptr;
    std::vector<u8> answer;
    bool bOk = false;

    Site()
    {
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        u32 u32Idle = 0;
        u32 u32Handle = 0;
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 ||
            QTA_TaskCreate("TCUCBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_MODBUS5, u32Idle, 0x1, 4096) != 0 ||
            QTA_HandleInitialize("TCUC bench", &u32Handle) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        IVRA_LogControl(IVRA_MODULE_EQUIP_MANAGER, 4, IVRA_LOG_TO_FILE);
        const EquipInfo stInfo = {0x1201, TCUC_TYPE, 36, {36, 0}};
        pUnit = new CTcuc(&stInfo, IVRA_MODULE_PORT_MODBUS5, u32Handle);
        if (pUnit->Init(36) != 0 || pManager->AddEquip(pUnit) != 0) {
            return;
        }
        /* four strings of four 13.3 V cells, cell 1 of string 2 off */
        const u16 au16Taps[14] = {0, 3990, 2660, 1330, 3900, 2660, 1330, 3990, 2660, 1330, 3990, 2660, 1330, 5320};
        std::vector<u16> regs(32, 0);
        regs[1] = 250;
        regs[2] = 260;
        for (u16 i = 0; i < 14; ++i) {
            regs[5 + i] = au16Taps[i];
        }
        answer = {0x01, 0x12, 0x01, 0x90, 0, 67, 36, 3, 64};
        for (u16 r : regs) {
            answer.push_back(static_cast<u8>(r >> 8));
            answer.push_back(static_cast<u8>(r));
        }
        bOk = Answer() == 0;
    }
    u16 Answer()
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, IVRA_MSG_PORT_MB_WRITE, 0,
                                        static_cast<u16>(answer.size()));
        if (pstMsg == nullptr) {
            return 1;
        }
        memcpy(IVRA_MsgPayload(pstMsg), answer.data(), answer.size());
        const u16 u16Ret = pUnit->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    void Strings(u32 u32Strings) { (void)pUnit->SetSigValue(TCUC_SIG_STRINGS, &u32Strings); }
};

Site &TheSite()
{
    static Site s_site;
    return s_site;
}

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/* CPU seconds of n answers. */
double Decode(Site &site, u32 u32Strings, u32 n)
{
    site.Strings(u32Strings);
    const double dStart = Now();
    for (u32 i = 0; i < n; ++i) {
        (void)site.Answer();
    }
    return Now() - dStart;
}

void BM_TcucBlock4WithBatteryChecks(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no unit");
        return;
    }
    double dChecks = 0;
    double dPlain = 0;
    u32 u32Done = 0;
    for (auto _ : state) {
        dChecks += Decode(site, 4, kAnswers);
        dPlain += Decode(site, 0, kAnswers);
        u32Done += kAnswers;
    }
    state.counters["answers_per_s"] = u32Done / dChecks;
    state.counters["answers_per_s_no_checks"] = u32Done / dPlain;
    state.counters["needed_per_s"] = kNeededPerS;
}
BENCHMARK(BM_TcucBlock4WithBatteryChecks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
