/*
 * CPU time of the LCD task's periodic work on the product's tables and
 * default tree, with the real LCD driver on a bench board (the simulated
 * panel) and a keypad hook: one key scan with no key and the scan that takes
 * a press (the cursor moves, the main menu's list is drawn again), beside the
 * 20 ms scan period; a full redraw of the main menu's screen and one tick,
 * beside the 200 ms tick; one cycle of the running screen (its four answers:
 * the alarm count, two display conditions and the values, and the redraw),
 * beside its 2 s refresh. Printed as time per call and the share of its
 * period.
 */
#include <benchmark/benchmark.h>

#include <string.h>

#include <initializer_list>
#include <vector>

#include "bench_board.h"
#include "drv_key.h"
#include "drv_lcd.h"
#include "ivra_cfg.h"
#include "ivra_cfg_records.h"
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_menu_base.h"
#include "lui_menu_running.h"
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

/* Display conditions for the ACB lithium group's two items: two 0x10A a cycle. */
const char *const kAcbName[CFG_LANGUAGES] = {"ACB", "ACB", "ACB", "ACB", "ACB", "ACB", "ACB", "ACB", "ACB"};
const CfgSampleItem kAcbItems[] = {
    {0x1001, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kAcbName, nullptr, "ACB present", nullptr},
    {0x1003, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kAcbName, nullptr, "ACB present", nullptr},
};
const CfgTypeRecord kAcbGroup = {0x8018, CFG_LANGUAGES, nullptr, nullptr, 2, kAcbItems};

CIvraMenuBase *Find(CIvraMenuBase *p, u16 u16Row)
{
    for (; p != nullptr; p = p->GetNext()) {
        if (p->GetNodeIndex() == u16Row) {
            return p;
        }
        CIvraMenuBase *pIn = Find(p->GetFirstChild(), u16Row);
        if (pIn != nullptr) {
            return pIn;
        }
    }
    return nullptr;
}

struct LuiForBench {
    zevbench::BenchBoard board;
    CLuiFrame *pFrame = nullptr;
    CIvraBaseMenuNormal *pMainMenu = nullptr;
    CMenuRunning *pRunning = nullptr;
    u32 u32Idle = 0;
    LuiForBench()
    {
        const DrvKeyHook stKey = {KeyInit, KeyRead};
        CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        if (IVRA_MsgManagerInit() != 0 || QTA_TaskCreate("LUIBENCH", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0 ||
            DRV_KeyAddHook(&stKey) != 0 || pDisplay == nullptr || pDisplay->Init() != 0 || pCfg == nullptr) {
            return;
        }
        for (u16 u16Module : {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER}) {
            if (IVRA_MsgModuleReg(u16Module, u32Idle, 0x1, 64) != 0) {
                return;
            }
        }
        /* the conditions first: the first record that describes a signal wins */
        (void)pCfg->RegisterItem(&kAcbGroup);
        const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
        for (u32 i = 0; pstRecords != nullptr && i < IVRA_CFG_RECORD_TYPES; ++i) {
            (void)pCfg->RegisterItem(&pstRecords[i]);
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
        if (p->TaskInit() != 0) {
            return;
        }
        p->HandleEvents(LUI_BIT_DEFERRED);   /* the root passed on to the language wizard */
        pMainMenu = dynamic_cast<CIvraBaseMenuNormal *>(Find(p->GetRootMenu(), 4));
        pRunning = dynamic_cast<CMenuRunning *>(Find(p->GetRootMenu(), 1));
        pFrame = p;
    }
    /* Makes a menu the current one, as its parent would. */
    void Show(CIvraMenuBase *pMenu)
    {
        pFrame->EnterMenu(&pMenu, LUI_EVT_LEAVE, nullptr);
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
    CIvraBaseMenuNormal *pMenu = (pFrame != nullptr) ? Lui().pMainMenu : nullptr;
    if (pMenu != nullptr) {
        Lui().Show(pMenu);
    }
    if (pMenu == nullptr || pFrame->GetCurrentMenu() != pMenu) {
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

/* The whole screen of the main menu's list drawn again: clear, title path, rows. */
void BM_LuiFullRedraw(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    CIvraBaseMenuNormal *pMenu = (pFrame != nullptr) ? Lui().pMainMenu : nullptr;
    if (pMenu != nullptr) {
        Lui().Show(pMenu);
    }
    if (pMenu == nullptr || pFrame->GetCurrentMenu() != pMenu) {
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

/* The requests the LCD sent to module 1 and 2, in order. */
struct Sent {
    u16 u16Type;
    u16 u16Seq;
    std::vector<u8> payload;
};
std::vector<Sent> Drain()
{
    std::vector<Sent> out;
    for (u16 u16Module : {IVRA_MODULE_ALARM, IVRA_MODULE_EQUIP_MANAGER}) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            out.push_back({pstMsg->u16MsgType, pstMsg->u16Sequence, std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    return out;
}

void Put16(std::vector<u8> &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}

/* The answer of a module to a request, as the site gives it: alarms active, conditions true, values. */
MsgHead *AnswerOf(const Sent &r)
{
    std::vector<u8> b;
    if (r.u16Type == IVRA_MSG_ALM_GET_COUNTS) {
        b = {0, 2, 0, 1, 0, 0, 0, 0, 0};
    } else if (r.u16Type == IVRA_MSG_EQ_EVAL_EXPR && r.payload.size() >= 4) {
        b = {1, 0, r.payload[2], r.payload[3], 0, 0, 5, 0, 1, 0, 0, 0};
    } else if (r.u16Type == IVRA_MSG_EQ_GET_SIG_VALUES && r.payload.size() >= 2) {
        const u16 u16Pairs = static_cast<u16>(r.payload[0] | (r.payload[1] << 8));
        Put16(b, 0);
        Put16(b, u16Pairs);
        const float fValue = 53.5f;
        u8 au8Value[4];
        memcpy(au8Value, &fValue, 4);
        for (u16 i = 0; i < u16Pairs && 6u + 4u * i <= r.payload.size(); ++i) {
            b.insert(b.end(), r.payload.begin() + 2 + 4 * i, r.payload.begin() + 6 + 4 * i);
            Put16(b, 4);
            b.insert(b.end(), au8Value, au8Value + 4);
        }
    }
    const u16 u16From = (r.u16Type == IVRA_MSG_ALM_GET_COUNTS) ? IVRA_MODULE_ALARM : IVRA_MODULE_EQUIP_MANAGER;
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, r.u16Type, r.u16Seq, static_cast<u16>(b.size()));
    if (pstMsg != nullptr && !b.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), b.data(), b.size());
    }
    return pstMsg;
}

/* One cycle of the running screen: the alarm count's, the two display conditions' and the values'
 * answers taken and the screen drawn from them (the answers are built and posted untimed). */
void BM_LuiRunningCycle(benchmark::State &state)
{
    CLuiFrame *pFrame = Lui().pFrame;
    CMenuRunning *pRunning = (pFrame != nullptr) ? Lui().pRunning : nullptr;
    if (pRunning == nullptr) {
        state.SkipWithError("no running screen");
        return;
    }
    Lui().Show(pRunning);
    u64 u64Answers = 0;
    u64 u64Drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)Drain();
        pRunning->OnRefresh();
        for (int step = 0; step < 3; ++step) {
            const std::vector<Sent> sent = Drain();
            for (const Sent &r : sent) {
                MsgHead *pstMsg = AnswerOf(r);
                if (pstMsg != nullptr && IVRA_MsgPost(IVRA_MODULE_LUI, pstMsg, 0) != 0) {
                    IVRA_MsgFree(pstMsg);
                } else if (pstMsg != nullptr) {
                    ++u64Answers;
                }
            }
            state.ResumeTiming();
            pFrame->HandleEvents(LUI_BIT_MSG);
            state.PauseTiming();
        }
        u64Drawn += (pRunning->GetState() == 2) ? 1 : 0;
        state.ResumeTiming();
    }
    if (u64Drawn != static_cast<u64>(state.iterations()) || u64Answers != 4u * static_cast<u64>(state.iterations())) {
        state.SkipWithError("a cycle did not take its four answers and draw");
        return;
    }
    Share(state, 2.0);
}

}  // namespace

BENCHMARK(BM_LuiIdleScan);
BENCHMARK(BM_LuiPressScanRedraws);
BENCHMARK(BM_LuiFullRedraw);
BENCHMARK(BM_LuiTick);
BENCHMARK(BM_LuiRunningCycle);

BENCHMARK_MAIN();
