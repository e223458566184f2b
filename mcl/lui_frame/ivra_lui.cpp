/*
 * LCD frame and display singletons. They take their tables; the LCD task,
 * menus and key handling are not part of the unit yet.
 */
#include "ivra_lui.h"

#include <new>

#include "ivra_modules.h"

namespace {
// The number of language columns a table must state; SetTitleTable and LUI_RegisterCommonTextTable
// refuse any other number.
constexpr u8 kLanguages = 9;
}

u16 CLuiDisplay::Init() { return 0; }

u16 CLuiDisplay::RegisterFont(const void *pFont) { return (pFont != nullptr) ? 0 : 1; }

// Only the count is kept, as the limit for SetLanguage; the table itself is just checked for null.
u16 CLuiDisplay::SetLanguageList(u8 u8Count, const void *pTable)
{
    if (pTable == nullptr || u8Count == 0) {
        return 1;
    }
    m_u8Languages = u8Count;
    return 0;
}

u16 CLuiDisplay::SetLanguage(u8 u8Language)
{
    // Valid indexes are 0 to count - 1. A refused index leaves the current language as it was.
    if (u8Language >= m_u8Languages) {
        return 1;
    }
    m_u8Language = u8Language;
    return 0;
}

// Keeps the size of the tree, not the pointer; a null or empty tree changes nothing.
u16 CLuiFrame::Init(const void *pMenuTree, u16 u16Size)
{
    if (pMenuTree == nullptr || u16Size == 0) {
        return 1;
    }
    m_u16MenuSize = u16Size;
    return 0;
}

u16 CLuiFrame::SetTitleTable(const void *pTable, u16 u16Rows, u8 u8Languages)
{
    return (pTable != nullptr && u16Rows != 0 && u8Languages == kLanguages) ? 0 : 1;
}

MsgHead *CLuiFrame::AllocMsg(u16 u16MsgType, u16 u16PayloadLen)
{
    return IVRA_MsgAlloc(IVRA_MODULE_LUI, u16MsgType, 0, u16PayloadLen);
}

u16 CLuiFrame::SendMsg(u16 u16DstModule, MsgHead *pstMsg, u32 u32Timeout)
{
    return IVRA_MsgPost(u16DstModule, pstMsg, u32Timeout);
}

CLuiFrame *IvraGetLuiInstance(void)
{
    // Created at the first call and not deleted, so the pointer stays valid until the process
    // ends.
    static CLuiFrame *s_pInstance = new CLuiFrame;
    return s_pInstance;
}

CLuiDisplay *IvraGetLuiDisplayInstance(void)
{
    static CLuiDisplay *s_pInstance = new CLuiDisplay;
    return s_pInstance;
}

u16 LUI_RegisterCommonTextTable(const void *pTable, u16 u16Rows, u8 u8Languages)
{
    return (pTable != nullptr && u16Rows != 0 && u8Languages == kLanguages) ? 0 : 1;
}
