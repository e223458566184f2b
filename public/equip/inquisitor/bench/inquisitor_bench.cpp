/*
 * The cell detector's block: one answer of 27 registers (cell type 2, four
 * strings of four 12 V blocks, one cell out of balance in each string)
 * decoded into the head values, the 16 cells and the four averages, then
 * the fiftieth run's work (the copies of strings 2 to 4 and the imbalance
 * check of the four strings). Printed as blocks per second of one core
 * beside the rate the unit needs: five detectors, one block each every
 * 200 runs of 100 ms.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <cstring>
#include <vector>

#include "alarm_manager.h"
#include "equip_sig_access.h"
#include "inquisitor_equip.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr double kNeededPerS = 5.0 / (INQ_POLL_EVERY * 0.1);
const InquisitorCfg kCfg = {IVRA_MODULE_PORT_MODBUS5, 112, 2};

using zevbench::BenchBoard;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Rig {
    BenchBoard board;
    CInquisitorEquip *pDetector = nullptr;
    MsgHead *pstBlock = nullptr;
    bool bOk = false;

    Rig()
    {
        CIvraEquipManager *pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        u32 u32Idle = 0, u32Handle = 0;
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 ||
            QTA_TaskCreate("INQBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_MODBUS5, u32Idle, 0x1, 4096) != 0 ||
            QTA_HandleInitialize("inquisitor bench", &u32Handle) != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        const EquipInfo stInfo = {0x1200, INQ_TYPE, 0, {112}};
        pDetector = new CInquisitorEquip(&stInfo, u32Handle);
        u32 u32Four = 4;
        if (pDetector->Init(&kCfg) != 0 || pManager->AddEquip(pDetector) != 0 ||
            EquipSetU32InRange(pDetector, INQ_SIG_STRINGS, 4) != 0 ||
            pDetector->SetSig(pDetector->GetEquipId(), INQ_SIG_STRINGS, &u32Four) != 0) {
            return;
        }
        /* head, then per string four cells and two skipped registers */
        std::vector<u16> regs = {9850, 0x8064, 2512};
        for (u16 s = 0; s < 4; ++s) {
            regs.insert(regs.end(), {12000, 12100, 11900, static_cast<u16>(20000 + 100 * s), 0, 0});
        }
        regs.resize(INQ_BLOCK_COUNT);
        std::vector<u8> payload = {static_cast<u8>(stInfo.u16EquipId), static_cast<u8>(stInfo.u16EquipId >> 8), 0x00,
                                   0x02, 0, static_cast<u8>(3 + 2 * regs.size()), 112, 3,
                                   static_cast<u8>(2 * regs.size())};
        for (u16 r : regs) {
            payload.push_back(static_cast<u8>(r >> 8));
            payload.push_back(static_cast<u8>(r));
        }
        pstBlock = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, IVRA_MSG_PORT_MB_WRITE, INQ_SEQ_READ,
                                 static_cast<u16>(payload.size()));
        if (pstBlock == nullptr) {
            return;
        }
        memcpy(IVRA_MsgPayload(pstBlock), payload.data(), payload.size());
        /* the block as the check sees it: four imbalanced cells */
        (void)pDetector->ProcEquipMsg(pstBlock);
        pDetector->CheckStrings();
        bOk = EquipGetU32(pDetector, INQ_SIG_IMBALANCE) == 0x8888u;
    }
};

Rig &TheRig()
{
    static Rig s_rig;
    return s_rig;
}

void BM_DetectorBlockAndImbalanceCheck(benchmark::State &state)
{
    Rig &rig = TheRig();
    if (!rig.bOk) {
        state.SkipWithError("no detector: the set-up or the check of the block failed");
        return;
    }
    for (auto _ : state) {
        (void)rig.pDetector->ProcEquipMsg(rig.pstBlock);
        rig.pDetector->CheckStrings();
    }
    state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["needed_per_s"] = kNeededPerS;
}
BENCHMARK(BM_DetectorBlockAndImbalanceCheck);

}  // namespace

BENCHMARK_MAIN();
