/*
 * CPU time of the four-line menus' 2-s refreshes, as "LUI_TASK" spends it:
 * one home-screen cycle (the alarm counts 769, the conditions 266, the nine
 * values 265, the title row and the signal drawn) and one rebuild of a
 * four-line dynamic list from an answer of 64 rectifiers whose ids differ
 * from the last answer's (every instance menu deleted and made anew), its
 * conditions' answer taken and the list drawn. Printed as time per refresh
 * and its share of the 2-s period. The answers are built and posted untimed;
 * the frame runs on the bench board's idle task with the real LCD driver
 * (the simulated panel) at line spacing 0.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "bench_board.h"
#include "drv_key.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_frame_drive.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

constexpr u16 kInstances = LUI_DYNAMIC_MAX_INSTANCES;
constexpr u16 kConditions = 10;
constexpr u16 kRectType = 0x8002;

const LuiSigRef kHomeSigs[] = {{1, 0x8001, 0x1101}, {1, 0x8001, 0x1102}, {4, 0x8004, 0x1055},
                               {4, 0x8004, 0x1029}, {96, 0x8018, 0x1001}, {96, 0x8018, 0x1003},
                               {559, 0x9014, 0x1055}, {559, 0x9014, 0x1029}, {1, 0x8001, 0x2101}};
const LuiSigList kHomeList = {9, kHomeSigs, 0, 0};
const LuiSigRef kRectSigs[] = {{0xFFFF, kRectType, 0x1003}, {0xFFFF, kRectType, 0x1008}};
const LuiSigList kRectList = {2, kRectSigs, 0, 0};
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, 0x2005, &kRectList};
const u8 kOpen = 0;
const LuiConditionalItem kConds[kConditions] = {
    {CPduMenuNormal::Create, &kOpen, "EQSI0 1"}, {CPduMenuNormal::Create, &kOpen, "EQSI1 1"},
    {CPduMenuNormal::Create, &kOpen, "EQSI2 1"}, {CPduMenuNormal::Create, &kOpen, "EQSI3 1"},
    {CPduMenuNormal::Create, &kOpen, "EQSI4 1"}, {CPduMenuNormal::Create, &kOpen, "EQSI5 1"},
    {CPduMenuNormal::Create, &kOpen, "EQSI6 1"}, {CPduMenuNormal::Create, &kOpen, "EQSI7 1"},
    {CPduMenuNormal::Create, &kOpen, "EQSI8 1"}, {CPduMenuNormal::Create, &kOpen, "EQSI9 1"},
};

constexpr u16 kRowHome = 1;
constexpr u16 kRowList = 2;
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
    {0, 0, nullptr, CPduMenuRunning::Create, &kHomeList},
    {1, 0, nullptr, CPduMenuDynamicNormal::Create, &kOpen},
    {2, 0, nullptr, CPduMenuByEquipType::Create, &kRectTemplate},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[0]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[1]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[2]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[3]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[4]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[5]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[6]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[7]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[8]},
    {2, 0, nullptr, PDU_LUI_NewConditionalMenu, &kConds[9]},
    {-1, 0, nullptr, CPduMenuBlank::Create, nullptr},
};

struct PduForBench {
    zevbench::BenchBoard board;
    CLuiFrame *pFrame = nullptr;
    CPduMenuRunning *pHome = nullptr;
    CPduMenuDynamicNormal *pList = nullptr;
    u32 u32Idle = 0;
    PduForBench()
    {
        const DrvKeyHook stKey = {KeyInit, KeyRead};
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        if (IVRA_MsgManagerInit() != 0 || QTA_TaskCreate("LUIPDUB", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            DRV_KeyAddHook(&stKey) != 0 || pDisplay == nullptr || pDisplay->Init() != 0 ||
            pDisplay->SetLineGap(0) != 0 || IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 256) != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_ALARM, u32Idle, 0x1, 256) != 0 || PDU_LUI_SetEquipMenuFactories() != 0) {
            return;
        }
        CLuiFrame *p = CLuiFrame::GetInstance();
        p->SetTaskIdForTest(u32Idle);
        p->SetTreeForTest(kTree, sizeof(kTree) / sizeof(kTree[0]));
        if (p->TaskInit() != 0) {
            return;
        }
        p->HandleEvents(LUI_BIT_DEFERRED);
        pHome = dynamic_cast<CPduMenuRunning *>(Find(p->GetRootMenu(), kRowHome));
        pList = dynamic_cast<CPduMenuDynamicNormal *>(Find(p->GetRootMenu(), kRowList));
        pFrame = p;
    }
};

PduForBench &Bench()
{
    static PduForBench s_bench;
    return s_bench;
}

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM};
std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

/* 265: the nine values, 4 bytes each. */
std::vector<u8> ValuesAnswer()
{
    std::vector<u8> b;
    Put(b, 0, 2);
    Put(b, 9, 2);
    for (const LuiSigRef &r : kHomeSigs) {
        Put(b, r.u16EquipId, 2);
        Put(b, r.u16SigId, 2);
        Put(b, 4, 2);
        b.insert(b.end(), {0, 0, 0x40, 0x42});
    }
    return b;
}

/* The answer to the one request sent, posted untimed; false when another or none was sent. */
bool AnswerOne(u16 u16Type, const std::vector<u8> &payload)
{
    const std::vector<Request> sent = Drain();
    return sent.size() == 1 && sent[0].u16Type == u16Type && PostAnswer(sent[0], payload.data(), payload.size());
}

void Share(benchmark::State &state)
{
    state.counters["share_of_period"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/* One home-screen cycle: the refresh at the menu timer, its three answers, the title and the signal drawn. */
void BM_PduHomeCycle(benchmark::State &state)
{
    PduForBench &b = Bench();
    if (b.pHome == nullptr) {
        state.SkipWithError("no home screen");
        return;
    }
    CIvraMenuBase *pMenu = b.pHome;
    b.pFrame->EnterMenu(&pMenu, LUI_EVT_LEAVE, nullptr);
    (void)Drain();
    const std::vector<u8> counts = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<u8> values = ValuesAnswer();
    u64 u64Cycles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)Drain();
        state.ResumeTiming();
        b.pHome->OnRefresh();
        state.PauseTiming();
        bool bDone = AnswerOne(IVRA_MSG_ALM_GET_COUNTS, counts);
        state.ResumeTiming();
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        /* the registry of the bench names no condition: the values follow the counts */
        bDone = bDone && AnswerOne(IVRA_MSG_EQ_GET_SIG_VALUES, values);
        state.ResumeTiming();
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        u64Cycles += (bDone && b.pHome->GetState() == 2 && b.pHome->GetAlarmCount() == 1) ? 1 : 0;
        state.ResumeTiming();
    }
    if (u64Cycles != static_cast<u64>(state.iterations())) {
        state.SkipWithError("a cycle did not reach the showing state with its answers");
        return;
    }
    Share(state);
}

/* One refresh of the four-line dynamic list: 269 at the menu time-out, 64 menus rebuilt, ten conditions. */
void BM_PduDynamicRebuild64(benchmark::State &state)
{
    PduForBench &b = Bench();
    if (b.pList == nullptr) {
        state.SkipWithError("no dynamic list");
        return;
    }
    CIvraMenuBase *pMenu = b.pList;
    b.pFrame->EnterMenu(&pMenu, LUI_EVT_LEAVE, nullptr);
    (void)Drain();
    const std::vector<u8> first = EquipInfoAnswer(kRectType, 0x100, kInstances);
    const std::vector<u8> second = EquipInfoAnswer(kRectType, 0x200, kInstances);
    const std::vector<u8> conditions = TrueConditionsAnswer(kConditions);
    bool bFirst = true;
    u64 u64Rebuilt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)Drain();
        state.ResumeTiming();
        b.pList->OnMenuTimeout();
        state.PauseTiming();
        const bool bAsked = AnswerOne(IVRA_MSG_EQ_GET_EQUIP_INFO, bFirst ? first : second);
        state.ResumeTiming();
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        const bool bConditions = AnswerOne(IVRA_MSG_EQ_EVAL_EXPR, conditions);
        state.ResumeTiming();
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        u16 u16Children = 0;
        for (CIvraMenuBase *p = b.pList->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            ++u16Children;
        }
        const LuiGeneratedMenu *pstGen = b.pList->FindGenerated(b.pList->GetFirstChild());
        u64Rebuilt += (bAsked && bConditions && u16Children == kInstances + kConditions && pstGen != nullptr &&
                       pstGen->u16EquipId == (bFirst ? 0x100 : 0x200))
                          ? 1
                          : 0;
        bFirst = !bFirst;
        state.ResumeTiming();
    }
    if (u64Rebuilt != static_cast<u64>(state.iterations())) {
        state.SkipWithError("a refresh did not rebuild the 64 menus and list the ten children");
        return;
    }
    Share(state);
}

}  // namespace

BENCHMARK(BM_PduHomeCycle);
BENCHMARK(BM_PduDynamicRebuild64);

BENCHMARK_MAIN();
