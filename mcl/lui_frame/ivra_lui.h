/* The LCD frame and display as the start-up sees them. */
#ifndef IVRA_LUI_H
#define IVRA_LUI_H

#include "msg_manager.h"
#include "qta_types.h"

class CLuiDisplay {
public:
    u16 Init();
    u16 RegisterFont(const void *pFont);
    u16 SetLanguageList(u8 u8Count, const void *pTable);
    u16 SetLanguage(u8 u8Language);
    u8 GetLanguage() const { return m_u8Language; }

private:
    u8 m_u8Languages = 0;
    u8 m_u8Language = 0;
};

class CLuiFrame {
public:
    void SetFourLineLayout(bool bFourLines) { m_bFourLines = bFourLines; }
    u16 Init(const void *pMenuTree, u16 u16Size);
    u16 SetTitleTable(const void *pTable, u16 u16Rows, u8 u8Languages);
    MsgHead *AllocMsg(u16 u16MsgType, u16 u16PayloadLen);
    u16 SendMsg(u16 u16DstModule, MsgHead *pstMsg, u32 u32Timeout);

private:
    bool m_bFourLines = false;
    u16 m_u16MenuSize = 0;
};

CLuiFrame *IvraGetLuiInstance(void);
CLuiDisplay *IvraGetLuiDisplayInstance(void);
/* 1 unless the language count is the display's 9. */
u16 LUI_RegisterCommonTextTable(const void *pTable, u16 u16Rows, u8 u8Languages);

#endif
