/*
 * CPU time of the LCD task's periodic work on the product's tables and
 * default tree, with the real LCD driver on a bench board (the simulated
 * panel) and a keypad hook: one key scan with no key and the scan that takes
 * a press (the cursor moves, the list is drawn again), beside the 20 ms scan
 * period; a full redraw of the root list's screen and one tick, beside the
 * 200 ms tick. Printed as time per call and the share of its period.
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"
#include "drv_key.h"
#include "drv_lcd.h"
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_menu_base.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

i32 g_i32Key = 0;
i32 KeyInit() { return 0; }
i32 KeyRead() { return g_i32Key; }

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

struct LuiForBench {
    zevbench::BenchBoard board;
    CLuiFrame *pFrame = nullptr;
    LuiForBench()
    {
        u32 u32Idle = 0;
        const DrvKeyHook stKey = {KeyInit, KeyRead};
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        if (IVRA_MsgManagerInit() != 0 || QTA_TaskCreate("LUIBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            DRV_KeyAddHook(&stKey) != 0 || pDisplay == nullptr || pDisplay->Init() != 0) {
            return;
        }
        for (const LuiFontRow &stFont : g_astLuiFonts) {
            (void)pDisplay->RegisterFont(&stFont);
        }
        (void)pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages);
        (void)pDisplay->SetLanguage(0);
        (void)LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS, IVRA_LUI_LANGUAGE_ROWS);
        CLuiFrame *p = CLuiFrame::GetInstance();
        p->SetTaskIdForTest(u32Idle);
        p->SetTreeForTest(LUI_GetDefaultMenuTree(), LUI_GetDefaultMenuTreeSize());
        (void)p->SetTitleTable(g_astLuiMenuTitles, IVRA_LUI_TITLE_ROWS, IVRA_LUI_LANGUAGE_ROWS);
        if (p->TaskInit() == 0) {
            pFrame = p;
        }
    }
};

LuiForBench &Lui()
{
    static LuiForBench s_lui;
    return s_lui;
}

void Share(benchmark::State &state, double dPeriodS)
{
    state.counters["share_of_period"] =
        benchmark::Counter(dPeriodS * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LuiIdleScan(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    if (pFrame == nullptr) {
        state.SkipWithError("no frame");
        return;
    }
    g_i32Key = 0;
    for (auto _ : state) {
        pFrame->HandleEvents(LUI_BIT_SCAN);
    }
    Share(state, 0.020);
}

/* The scan that takes a press (the fourth equal read): the cursor moves and
 * the list is drawn again. Down and up in turn, so that every press moves;
 * the reads before it and the release are not timed. */
void BM_LuiPressScanRedraws(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    auto *pMenu = (pFrame != nullptr) ? dynamic_cast<CIvraBaseMenuNormal *>(pFrame->GetCurrentMenu()) : nullptr;
    if (pMenu == nullptr) {
        state.SkipWithError("no list on the screen");
        return;
    }
    bool bDown = true;
    u64 u64Moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const u8 u8Before = pMenu->GetCursor();
        g_i32Key = bDown ? LUI_KEY_DOWN : LUI_KEY_UP;
        for (int i = 0; i < 3; ++i) {
            pFrame->HandleEvents(LUI_BIT_SCAN);
        }
        state.ResumeTiming();
        pFrame->HandleEvents(LUI_BIT_SCAN);
        state.PauseTiming();
        u64Moves += (pMenu->GetCursor() != u8Before) ? 1 : 0;
        g_i32Key = 0;
        for (int i = 0; i < 4; ++i) {
            pFrame->HandleEvents(LUI_BIT_SCAN);
        }
        bDown = !bDown;
        state.ResumeTiming();
    }
    if (u64Moves != static_cast<u64>(state.iterations())) {
        state.SkipWithError("a timed scan did not move the cursor");
        return;
    }
    Share(state, 0.020);
}

/* The whole screen of the root list drawn again: clear, title path, rows. */
void BM_LuiFullRedraw(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    auto *pMenu = (pFrame != nullptr) ? dynamic_cast<CIvraBaseMenuNormal *>(pFrame->GetCurrentMenu()) : nullptr;
    if (pMenu == nullptr) {
        state.SkipWithError("no list on the screen");
        return;
    }
    for (auto _ : state) {
        pMenu->Show();
    }
    Share(state, 0.200);
}

void BM_LuiTick(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    if (pFrame == nullptr) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state) {
        pFrame->HandleEvents(LUI_BIT_TICK);
    }
    Share(state, 0.200);
}

}  // namespace

BENCHMARK(BM_LuiIdleScan);
BENCHMARK(BM_LuiPressScanRedraws);
BENCHMARK(BM_LuiFullRedraw);
BENCHMARK(BM_LuiTick);

BENCHMARK_MAIN();
