/*
 * The frame the LCD fuzz targets drive themselves: started on an idle task of
 * the fuzzer with the modules their menus ask, on the drivers and with the
 * test font of lui_frame_drive.h in one language; keys and answers handed to
 * it and handled at once.
 */
#ifndef ZEV_LUI_FUZZ_DRIVERS_H
#define ZEV_LUI_FUZZ_DRIVERS_H

#include <vector>

#include "drv_key.h"
#include "drv_lcd.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_frame_drive.h"
#include "lui_menu_base.h"
#include "msg_manager.h"
#include "qta.h"

namespace luifuzz {

/* The frame of a fuzz target, the task it runs on and the font it draws with. */
struct Lui {
    CLuiFrame *pFrame = nullptr;
    u32 u32Task = 0;
    CIvraMenuBase *pParent = nullptr;
    std::vector<u8> font;
    LuiFontRow stFont = {};
};

/* The board, the log, the messages, an idle task that owns the modules and module 20, the key and LCD
 * hooks and the display with the test font in one language: false on any failure. */
inline bool StartLui(Lui *pLui, const u16 *pu16Modules, size_t uModules)
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        QTA_TaskCreate("LUIFUZZ", &pLui->u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (size_t i = 0; i < uModules; ++i) {
        if (IVRA_MsgModuleReg(pu16Modules[i], pLui->u32Task, 0x1, 64) != 0) {
            return false;
        }
    }
    if (IVRA_MsgModuleReg(IVRA_MODULE_LUI, pLui->u32Task, LUI_BIT_MSG, LUI_QUEUE_DEPTH) != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_LUI, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    const DrvKeyHook stKey = {KeyInit, KeyRead};
    const DrvLcdHook stLcd = {LcdInit, LcdCtl, LcdPrint, LcdRead};
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    pLui->pFrame = CLuiFrame::GetInstance();
    if (DRV_KeyAddHook(&stKey) != 0 || DRV_LcdAddHook(&stLcd) != 0 || pDisplay == nullptr || pLui->pFrame == nullptr ||
        pDisplay->Init() != 0) {
        return false;
    }
    pLui->font = TestGlyphs();
    pLui->stFont = {LUI_FONT_NARROW, 0, LUI_FONT_6X12, static_cast<u16>(pLui->font.size() / 15), 0, pLui->font.data()};
    static const LuiLanguageRow kLanguage[] = {{0, 1, LUI_FONT_6X12}};
    if (pDisplay->RegisterFont(&pLui->stFont) != 0 || pDisplay->SetLanguageList(1, kLanguage) != 0 ||
        pDisplay->SetLanguage(0) != 0) {
        return false;
    }
    pLui->pFrame->SetTaskIdForTest(pLui->u32Task);
    return true;
}

/* The menus entered meanwhile get their entry, as the task would give it. */
inline void Settle(const Lui &lui)
{
    for (int i = 0; i < 8; ++i) {
        lui.pFrame->HandleEvents(LUI_BIT_DEFERRED);
    }
}

inline void Key(const Lui &lui, u8 u8Key, u32 u32Hold = 1)
{
    CIvraMenuBase *pCurrent = lui.pFrame->GetCurrentMenu();
    LuiKeyEvent stKey = {u8Key, u32Hold};
    if (pCurrent != nullptr) {
        (void)pCurrent->OnEvent(LUI_EVT_KEY, &stKey, nullptr);
    }
    Settle(lui);
}

/* An answer of the request's type and sequence from its module, handled at once. */
inline void Answer(const Lui &lui, const Request &stReq, const u8 *pu8, size_t uLen)
{
    if (PostAnswer(stReq, pu8, uLen)) {
        lui.pFrame->HandleEvents(LUI_BIT_MSG);
        Settle(lui);
    }
}

}  // namespace luifuzz

#endif
