/*
 * CPU time of the dynamic equipment list's refresh at its largest: a list
 * with one per-equipment template and ten conditional children, refreshed
 * (the 269 request at the menu time-out) and rebuilt from an answer of 64
 * instances whose ids differ from the last answer's (every menu of the run
 * deleted and made anew, the real value menus), then its ten conditions'
 * answer (266) taken and the list drawn. Beside the 2 s refresh period:
 * printed as time per refresh and its share of the period. The answers are
 * built and posted untimed; the frame runs on the bench board's idle task
 * with the real LCD driver (the simulated panel).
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
#include "lui_menu_dynamic.h"
#include "lui_menu_running.h"
#include "lui_menu_sample.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

using namespace luifuzz;

constexpr u16 kInstances = LUI_DYNAMIC_MAX_INSTANCES;
// kTree names each element of kConds in a row of its own, so a change here needs the initializers
// and those rows changed too.
constexpr u16 kConditions = 10;
constexpr u16 kRectType = 0x8002;

CIvraMenuBase *NewEquipSample(const void *pParam, u16 u16EquipId)
{
    CBarMenuSample *pMenu = new CBarMenuSample(static_cast<const LuiSigList *>(pParam));
    pMenu->SetEquipId(u16EquipId);
    return pMenu;
}

const LuiSigRef kRectSigs[] = {{0xFFFF, kRectType, 0x1003}, {0xFFFF, kRectType, 0x1008}};
const LuiSigList kRectList = {2, kRectSigs, 0, 0};
const LuiTemplateItem kRectTemplate = {LUI_TEMPLATE_SAMPLE, LUI_NO_FOCUS_SIGNAL, &kRectList};
const LuiConditionalItem kConds[kConditions] = {
    {CMenuBlank::Create, nullptr, "EQSI0 1"}, {CMenuBlank::Create, nullptr, "EQSI1 1"},
    {CMenuBlank::Create, nullptr, "EQSI2 1"}, {CMenuBlank::Create, nullptr, "EQSI3 1"},
    {CMenuBlank::Create, nullptr, "EQSI4 1"}, {CMenuBlank::Create, nullptr, "EQSI5 1"},
    {CMenuBlank::Create, nullptr, "EQSI6 1"}, {CMenuBlank::Create, nullptr, "EQSI7 1"},
    {CMenuBlank::Create, nullptr, "EQSI8 1"}, {CMenuBlank::Create, nullptr, "EQSI9 1"},
};

// Index into kTree, not an id: a row inserted above the list shifts it.
constexpr u16 kRowList = 2;
// The first number of a row is the index of its parent row, -1 for none. Rows 3 to 13 hang under
// row 2, the dynamic list: one template and ten conditional children.
const LuiMenuTreeRow kTree[] = {
    {-1, 0, nullptr, CMenuBlank::Create, nullptr},
    {0, 0, nullptr, CMenuBlank::Create, nullptr},
    {1, 0, nullptr, CMenuDynamicNormal::Create, nullptr},
    {2, 0, nullptr, CMenuByEquipType::Create, &kRectTemplate},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[0]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[1]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[2]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[3]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[4]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[5]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[6]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[7]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[8]},
    {2, 0, nullptr, CMenuByEquipType::CreateConditional, &kConds[9]},
    {-1, 0, nullptr, CMenuBlank::Create, nullptr},
};

// A failed step leaves pList null, and that is what the benchmark tests. The board is the first
// member, so it exists before the constructor's body creates a task on it.
struct DynamicForBench {
    zevbench::BenchBoard board;
    CLuiFrame *pFrame = nullptr;
    CMenuDynamicNormal *pList = nullptr;
    u32 u32Idle = 0;
    DynamicForBench()
    {
        const DrvKeyHook stKey = {KeyInit, KeyRead};
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        // The order matters: the chain stops at the first failure, and the module registration
        // needs the task id that QTA_TaskCreate fills in. The idle task stands as the equipment
        // manager, so the list's requests wait in a queue that the benchmark reads and answers
        // itself.
        if (IVRA_MsgManagerInit() != 0 || QTA_TaskCreate("LUIDYNB", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            DRV_KeyAddHook(&stKey) != 0 || pDisplay == nullptr || pDisplay->Init() != 0 ||
            IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 256) != 0 ||
            CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, NewEquipSample) != 0) {
            return;
        }
        CLuiFrame *p = CLuiFrame::GetInstance();
        p->SetTaskIdForTest(u32Idle);
        p->SetTreeForTest(kTree, sizeof(kTree) / sizeof(kTree[0]));
        if (p->TaskInit() != 0) {
            return;
        }
        p->HandleEvents(LUI_BIT_DEFERRED);
        // The cast gives null when the row is not found or holds another class of menu.
        pList = dynamic_cast<CMenuDynamicNormal *>(Find(p->GetRootMenu(), kRowList));
        pFrame = p;
    }
};

DynamicForBench &Bench()
{
    // The library may call the benchmark function several times to settle the number of
    // iterations, while frame and display are single instances: they are set up once.
    static DynamicForBench s_bench;
    return s_bench;
}

constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER};
std::vector<Request> Drain() { return luifuzz::Drain(kModules, sizeof(kModules) / sizeof(kModules[0])); }

/* One refresh: the request at the time-out, a rebuild of the 64 menus from new ids, the conditions. */
void BM_LuiDynamicRebuild64(benchmark::State &state)
{
    DynamicForBench &b = Bench();
    if (b.pList == nullptr) {
        state.SkipWithError("no dynamic list");
        return;
    }
    CIvraMenuBase *pMenu = b.pList;
    // EnterMenu takes the address of a base class pointer, which &b.pList is not, hence the local
    // copy.
    b.pFrame->EnterMenu(&pMenu, LUI_EVT_LEAVE, nullptr);
    // The two answers start at different ids and take turns, so no refresh finds the equipment of
    // the one before it.
    const std::vector<u8> first = EquipInfoAnswer(kRectType, 0x100, kInstances);
    const std::vector<u8> second = EquipInfoAnswer(kRectType, 0x200, kInstances);
    const std::vector<u8> conditions = TrueConditionsAnswer(kConditions);
    bool bFirst = true;
    u64 u64Rebuilt = 0;
    for (auto _ : state) {
        // Requests left from entering the menu or from the last round would break the check below
        // for exactly one request.
        state.PauseTiming();
        (void)Drain();
        state.ResumeTiming();
        // Timed part one of three: the time-out sends the equipment request.
        b.pList->OnMenuTimeout();
        state.PauseTiming();
        std::vector<Request> sent = Drain();
        const bool bAsked = sent.size() == 1 && sent[0].u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO &&
                            PostAnswer(sent[0], (bFirst ? first : second).data(), (bFirst ? first : second).size());
        state.ResumeTiming();
        // Timed part two: the answer is taken, the menus are replaced and the request for the
        // conditions goes out.
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        sent = Drain();
        const bool bConditions =
            sent.size() == 1 && sent[0].u16Type == IVRA_MSG_EQ_EVAL_EXPR && PostAnswer(sent[0], conditions.data(), conditions.size());
        state.ResumeTiming();
        // Timed part three: the conditions' answer is taken.
        b.pFrame->HandleEvents(LUI_BIT_MSG);
        state.PauseTiming();
        u16 u16Children = 0;
        for (CIvraMenuBase *p = b.pList->GetFirstChild(); p != nullptr; p = p->GetNext()) {
            ++u16Children;
        }
        // The count alone, 64 + 10 = 74, would also fit a list left as it was. The first menu's id
        // tells them apart: 0x100 in the first round, 0x200 in the second.
        const LuiGeneratedMenu *pstGen = b.pList->FindGenerated(b.pList->GetFirstChild());
        u64Rebuilt += (bAsked && bConditions && u16Children == kInstances + kConditions && pstGen != nullptr &&
                       pstGen->u16EquipId == (bFirst ? 0x100 : 0x200))
                          ? 1
                          : 0;
        bFirst = !bFirst;
        // The library stops the timer when the loop ends, so it has to be running again by then.
        state.ResumeTiming();
    }
    // One round that falls short turns the whole run into an error, so no time is reported for
    // work that was not done.
    if (u64Rebuilt != static_cast<u64>(state.iterations())) {
        state.SkipWithError("a refresh did not rebuild the 64 menus and list the ten children");
        return;
    }
    // kIsRate divides by the CPU time and kInvert takes the reciprocal, which leaves time / (2 s *
    // iterations). With 1000 refreshes in 4 s: 2000 / 4 = 500, inverted 0.002, or 0.2 % of the
    // period.
    state.counters["share_of_period"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LuiDynamicRebuild64);

BENCHMARK_MAIN();
