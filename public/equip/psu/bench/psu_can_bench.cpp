/*
 * CPU time of one 100 ms cycle of the CAN rectifiers: the factory's tick
 * (in Steady, arming one poll every second tick), the runs of 12 rectifiers
 * and of the group, and the decoding of the replies the polled rectifier
 * sends (five reply rows). Twelve scripted rectifiers answer on the CAN
 * port's queue; the site is built through the factory's own discovery.
 * Printed as the median and 99th percentile of one cycle and the share of
 * one core when a cycle runs every 100 ms (the period measured).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <ftw.h>

#include "alarm_manager.h"
#include "board.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "msg_manager.h"
#include "psu_factory_can.h"
#include "psu_group_equip.h"
#include "qta.h"

namespace {

constexpr double kPeriodS = 0.1;
constexpr u32 kCycles = 1000;
constexpr u8 kRects = 12;
const PsuSysSigCfg kSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, PSU_GROUP_TYPE, PSU_GROUP_ID};
const PsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, 0xFF, 0xFF, 10, kRects, 0xFFFF, 0xFFFF,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

using zevbench::BenchBoard;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Site {
    BenchBoard board;
    CPsuFactoryCan factory{&kPort, &kSys};
    CIvraEquipManager *pManager = nullptr;
    CIvraEquipmentBase *pGroup = nullptr;
    bool bOk = false;

    void Post(u16 u16Type, const std::vector<u8> &payload, CIvraEquipmentBase *pTo)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, u16Type, 0, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        if (pTo != nullptr) {
            (void)pTo->ProcEquipMsg(pstMsg);
        } else {
            (void)factory.OnDeviceMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
    }
    static std::vector<u8> Frame(u16 u16Key, u8 u8Addr, u8 u8Proto, u8 u8Func, u16 u16Vid, u16 u16Mid, u32 u32Value)
    {
        return {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), u8Addr, u8Proto, u8Func, 1, 0, 8,
                static_cast<u8>(u16Vid >> 8), static_cast<u8>(u16Vid), static_cast<u8>(u16Mid >> 8),
                static_cast<u8>(u16Mid), static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
                static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value)};
    }
    CEquipCanPsu *At(u8 u8Addr)
    {
        const u16 u16Num = pManager->GetTypeEquipNum(PSU_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            CEquipCanPsu *p = (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0)
                                  ? dynamic_cast<CEquipCanPsu *>(pEquip)
                                  : nullptr;
            if (p != nullptr && p->GetAddr() == u8Addr) {
                return p;
            }
        }
        return nullptr;
    }
    /* The twelve rectifiers answer what the unit sent. */
    void Bus()
    {
        MsgHead *pstMsg = nullptr;
        std::vector<std::vector<u8>> sent;
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
            if (pstMsg->u16MsgType == IVRA_MSG_PORT_CAN_SEND && pstMsg->u16PayloadLen == 14) {
                sent.emplace_back(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + 14);
            }
            IVRA_MsgFree(pstMsg);
        }
        for (const std::vector<u8> &f : sent) {
            const u8 a = f[0];
            if (f[2] == 0x80 && f[6] == 0x01 && f[7] == 0x3A) {
                for (u8 r = 1; r <= kRects; ++r) {
                    Post(IVRA_MSG_PORT_SEND, Frame(PSU_TYPE, r, 0x20, 0x10, 0, 0, 0), nullptr);
                }
            } else if (f[2] == 0x50 && a >= 1 && a <= kRects) {
                const char *pszText = "BENCH0RECT00";
                Post(IVRA_MSG_PORT_SEND, Frame(PSU_TYPE, a, 0x21, 0x50, 1, 0, (100u << 16) | (5u << 9)), nullptr);
                Post(IVRA_MSG_PORT_SEND, Frame(PSU_TYPE, a, 0x21, 0x50, 2, 0, (21u << 22) | (5u << 18) | a), nullptr);
                for (u16 v : {3, 4}) {
                    std::vector<u8> d = Frame(PSU_TYPE, a, 0x21, 0x50, v, 0, 0);
                    memcpy(&d[10], pszText + (v - 3) * 6, 6);
                    Post(IVRA_MSG_PORT_SEND, d, nullptr);
                }
                Post(IVRA_MSG_PORT_SEND, Frame(PSU_TYPE, a, 0x21, 0x50, 6, static_cast<u16>(0x0100 + a), 0), nullptr);
            } else if (f[2] == 0x40) {
                CEquipCanPsu *p = At(a);
                if (p != nullptr) {
                    const u16 k = p->GetEquipId();
                    Post(IVRA_MSG_PORT_CAN_SEND, Frame(k, a, 0x21, 0x40, 0x175, 0, 53 * 1024), p);
                    Post(IVRA_MSG_PORT_CAN_SEND, Frame(k, a, 0x21, 0x40, 0x182, 0, 20 * 1024), p);
                    Post(IVRA_MSG_PORT_CAN_SEND, Frame(k, a, 0x21, 0x40, 0x183, 0, 0), p);
                    Post(IVRA_MSG_PORT_CAN_SEND, Frame(k, a, 0x21, 0x40, 0x178, 0, 230 * 1024), p);
                    Post(IVRA_MSG_PORT_CAN_SEND, Frame(k, a, 0x21, 0x40, 0x180, 0, 30 * 1024), p);
                }
            }
        }
    }
    void Cycle()
    {
        (void)factory.CreateEquip();
        const u16 u16Num = pManager->GetTypeEquipNum(PSU_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) == 0) {
                (void)pEquip->Run();
            }
        }
        if (pGroup != nullptr) {
            (void)pGroup->Run();
        }
        Bus();
    }
    Site()
    {
        pManager = GetEquipManager();
        CAlarmManager *pAlarm = CAlarmManager::GetInstance();
        u32 u32Idle = 0;
        if (!board.Ok() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 || pManager == nullptr ||
            pManager->Init() != 0 || GetTypeEquipAlarm() == nullptr || pAlarm == nullptr ||
            pAlarm->Init(100, 100, 100, 100, 1) != 0 ||
            QTA_TaskCreate("PSUBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, u32Idle, 0x1, 4096) != 0 || factory.Init() != 0) {
            return;
        }
        IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        for (u32 i = 0; i < 4000 && !(factory.GetState() == PSU_CAN_STEADY && i > 100); ++i) {
            Cycle();
            if (pGroup == nullptr) {
                (void)pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &pGroup);
            }
        }
        bOk = pManager->GetTypeEquipNum(PSU_TYPE) == kRects && factory.GetState() == PSU_CAN_STEADY;
    }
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

void BM_CanRectifierCycle(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no site: the factory did not build 12 rectifiers");
        return;
    }
    std::vector<double> cycles;
    double dTotal = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kCycles; ++i) {
            const double dStart = Now();
            site.Cycle();
            const double d = Now() - dStart;
            cycles.push_back(d);
            dTotal += d;
        }
    }
    std::sort(cycles.begin(), cycles.end());
    state.counters["median_ms"] = cycles[cycles.size() / 2] * 1e3;
    state.counters["p99_ms"] = cycles[cycles.size() * 99 / 100] * 1e3;
    state.counters["period_ms"] = kPeriodS * 1e3;
    state.counters["core_percent"] = dTotal / static_cast<double>(cycles.size()) / kPeriodS * 100.0;
}
BENCHMARK(BM_CanRectifierCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
