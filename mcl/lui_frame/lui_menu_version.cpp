/* The version screen. */
#include "lui_menu_version.h"

#include <cstring>
#include <new>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_public.h"
#include "msg_manager.h"

CBarMenuVersion::~CBarMenuVersion() { FreeText(); }

CIvraMenuBase *CBarMenuVersion::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuVersion(static_cast<const char *>(pParam));
}

void CBarMenuVersion::FreeText()
{
    delete[] m_pszText;
    m_pszText = nullptr;
}

u16 CBarMenuVersion::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return 0;
    }
    if (m_u8State == 0) {
        if (u8Event != LUI_EVT_ENTER) {
            return 0;
        }
        LUI_ClearAndDrawTitlePath(this);
        m_u8State = 1;
        if (m_pszText == nullptr) {
            m_pszText = new (std::nothrow) char[LUI_VERSION_TEXT_LEN];
            if (m_pszText == nullptr) {
                return 0;
            }
        }
        memset(m_pszText, 0, LUI_VERSION_TEXT_LEN);
        if (m_pszSource != nullptr) {
            memcpy(m_pszText, m_pszSource, LUI_VERSION_TEXT_LEN);
            Show();
            return 0;
        }
        MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_UPD_701, 0);
        if (pstMsg != nullptr && pFrame->SendMsg(IVRA_MODULE_SYS_MAINTAIN, pstMsg, LUI_OWNER_CURRENT) != 0) {
            IVRA_MsgFree(pstMsg);
        }
        return 0;
    }
    if (m_u8State != 1) {
        return 0;
    }
    switch (u8Event) {
    case LUI_EVT_REPLY:
        OnReply(pParam);
        break;
    case LUI_EVT_KEY: {
        const u8 u8Key = (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0;
        if (u8Key != LUI_KEY_ENTER && u8Key != LUI_KEY_ESC) {
            break;
        }
        FreeText();
        m_u8State = 0;
        CIvraMenuBase *pPrev = GetPrev();
        if (pPrev != nullptr) {
            pFrame->EnterMenu(&pPrev, LUI_EVT_ENTER, nullptr);
        }
        break;
    }
    case LUI_EVT_LEAVE:
        /* the frame that leaves enters its own target: entering the running screen here as
         * well would enter that screen a second time */
        FreeText();
        m_u8State = 0;
        break;
    default:
        break;
    }
    return 0;
}

void CBarMenuVersion::OnReply(const void *pParam)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr || m_pszText == nullptr) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_UPD_701 && pstMsg->u16PayloadLen >= 2) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u8 u8Len = pu8[1];
        if (pu8[0] != 0 && u8Len < LUI_VERSION_TEXT_LEN && 2u + u8Len <= pstMsg->u16PayloadLen) {
            memcpy(m_pszText, pu8 + 2, u8Len);
        }
    }
    Show();
}

void CBarMenuVersion::Show()
{
    if (m_pszText == nullptr) {
        return;
    }
    m_pszText[LUI_VERSION_TEXT_LEN - 1] = '\0';
    char *pszBlank = strchr(m_pszText, ' ');
    if (pszBlank == nullptr) {
        return;
    }
    *pszBlank = '\0';
    LUI_DrawLineText(m_pszText, 0, 0, 1, LUI_ALIGN_CENTRE);
    LUI_DrawBottomText(pszBlank + 1, 0, 0);
}
