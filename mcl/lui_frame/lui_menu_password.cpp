/* The password gate. */
#include "lui_menu_password.h"

#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_public.h"
#include "msg_manager.h"

namespace {

// Asks for the password, has it checked by a login request and goes back to the menu that entered
// it. State 0 is idle, 1 is editing and 2 is waiting for the answer; OnEvent hands each event to
// the handler of the state. Enter builds the edit item as focus child over m_szPassword, the Enter
// key sends that buffer, and the answer either raises the user level or starts another attempt
// through Retry. The parent must be set before the gate is entered, as EnterParent has no other
// way back.
constexpr u32 kTitleEnterPassword = 13;
constexpr u32 kTitleIncorrect = 14;
constexpr u32 kTitleLoginFailed = 19;
constexpr u16 kCharSetDigitsAndLetters = LUI_PASSWORD_SET_ALNUM;
constexpr char kUser[] = "admin";

void DrawTitleText(u32 u32Text)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const char *pszTitle = LUI_GetCommonText(u32Text);
    if (pFrame != nullptr && pszTitle != nullptr) {
        pFrame->DrawTitle(0, pszTitle, LUI_ALIGN_CENTRE);
    }
}

}  // namespace

CMenuVerifyPassword *CMenuVerifyPassword::GetInstance()
{
    // Initialised once, on the first call; every later call returns the same pointer, so callers
    // share its state and must allow for null.
    static CMenuVerifyPassword *s_pInstance = new (std::nothrow) CMenuVerifyPassword;
    return s_pInstance;
}

CMenuVerifyPassword::~CMenuVerifyPassword() { DeleteItem(); }

void CMenuVerifyPassword::ResetForTest()
{
    DeleteItem();
    m_pParent = nullptr;
    memset(m_szPassword, 0, sizeof(m_szPassword));
}

u16 CMenuVerifyPassword::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    // In state 0 only the enter event counts, so an answer or time-out that comes after DeleteItem
    // has no effect.
    switch (m_u8State) {
    case 0:
        if (u8Event == LUI_EVT_ENTER) {
            Enter();
        }
        break;
    case 1:
        OnEditing(u8Event, pParam);
        break;
    case 2:
        OnWaiting(u8Event, pParam);
        break;
    default:
        break;
    }
    return 0;
}

void CMenuVerifyPassword::Enter()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    const u8 u8Gap = LayoutLineGap();
    pDisplay->GetMetrics(u8Gap, &stM);
    (void)pDisplay->ClearScreen();
    DrawTitleText(kTitleEnterPassword);
    memset(m_szPassword, 0, sizeof(m_szPassword));
    // DeleteItem also sets state 0, so state 1 has to be set after it.
    DeleteItem();
    m_u8State = 1;
    // The high byte of the cell key is the cell height. The box is centred between the first and
    // the last text line: height 16, gap 0 and a 64-high screen give 16 + (64 - 48) / 2 = 24. The
    // sum is signed because a very low screen makes it negative, which is then clamped to 0.
    const i32 i32Line = (stM.u16CellKey >> 8) + u8Gap;
    const i32 i32Y = i32Line + (static_cast<i32>(stM.u16Height) - 3 * i32Line) / 2;
    const LuiRect stRect = {0, static_cast<u16>((i32Y > 0) ? i32Y : 0),
                            static_cast<u16>((stM.u16Width > 3) ? stM.u16Width - 3 : 0), static_cast<u16>(i32Line)};
    CIvraMenuBase *pItem = new (std::nothrow)
        CItemMenuPassword(stM.u16CellKey, &stRect, LUI_PASSWORD_LEN, m_szPassword, kCharSetDigitsAndLetters);
    // Without an item there is nothing to edit, so the gate goes idle before it hands control
    // back.
    if (pItem == nullptr) {
        m_u8State = 0;
        EnterParent();
        return;
    }
    // The parent and the focus child are set before the item is entered, so that both links stand
    // once it runs.
    pItem->SetParent(this);
    m_pFocusChild = pItem;
    pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
}

void CMenuVerifyPassword::OnEditing(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_LEAVE) {
        DeleteItem();
        return;
    }
    if (u8Event != LUI_EVT_KEY || pParam == nullptr) {
        return;
    }
    const u8 u8Key = static_cast<const LuiKeyEvent *>(pParam)->u8Key;
    if (u8Key == LUI_KEY_ESC) {
        DeleteItem();
        EnterParent();
        return;
    }
    if (u8Key != LUI_KEY_ENTER) {
        return;
    }
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    // The timer and state 2 are in place before the request goes out, because only OnWaiting
    // handles the answer.
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_LOGIN_REPLY_TICKS);
    m_u8State = 2;
    if (LUI_SendLoginRequest(kUser, m_szPassword, LUI_OWNER_CURRENT) != 0) {
        /* a request that did not leave gets no answer and no time-out: fail the attempt now */
        pFrame->SetTimeout(LUI_TO_REPLY, 0);
        LUI_LOG(IVRA_LOG_ERR, "check user login msg timeout");
        Retry(kTitleLoginFailed);
    }
}

void CMenuVerifyPassword::OnWaiting(u8 u8Event, void *pParam)
{
    switch (u8Event) {
    case LUI_EVT_REPLY: {
        const auto *pstMsg = static_cast<const MsgHead *>(pParam);
        // Another kind of answer is ignored and the wait goes on.
        if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_USR_LOGIN) {
            return;
        }
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        /* an answer too short to hold its result is refused like a wrong password */
        const u16 u16Result = (pstMsg->u16PayloadLen >= 2) ? static_cast<u16>(pu8[0] | (pu8[1] << 8)) : 0xFFFFu;
        if (u16Result == 0) {
            CIvraLuiBase *pFrame = IvraGetLuiInstance();
            if (pFrame != nullptr) {
                // The level must be raised before the parent is entered, since the gated menu
                // checks it again on entry and would otherwise still find it too low.
                pFrame->SetUserLevel(1);
            }
            DeleteItem();
            EnterParent();
            return;
        }
        LogRefused(u16Result);
        Retry(kTitleIncorrect);
        return;
    }
    case LUI_EVT_REPLY_TIMEOUT:
        LUI_LOG(IVRA_LOG_ERR, "check user login msg timeout");
        Retry(kTitleLoginFailed);
        return;
    case LUI_EVT_LEAVE:
        DeleteItem();
        return;
    default:
        return;
    }
}

u8 CMenuVerifyPassword::LayoutLineGap() const
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    return (pDisplay != nullptr) ? pDisplay->GetLineGap() : 0;
}

void CMenuVerifyPassword::LogRefused(u16 u16Result) const
{
    LUI_LOG(IVRA_LOG_ERR, "receive check user login check failed! Ret = %x", u16Result);
}

// Reuses the existing item instead of building a new one: back to editing, the buffer cleared, the
// new title drawn, then the item entered again. Used for a refusal, a time-out and a request that
// could not be sent.
void CMenuVerifyPassword::Retry(u32 u32TitleText)
{
    m_u8State = 1;
    memset(m_szPassword, 0, sizeof(m_szPassword));
    DrawTitleText(u32TitleText);
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pItem = m_pFocusChild;
    if (pFrame != nullptr && pItem != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

// Besides freeing the item this makes the gate idle; a caller that wants another state sets it
// afterwards. Calling it twice does no harm, as the pointer is null the second time.
void CMenuVerifyPassword::DeleteItem()
{
    m_u8State = 0;
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
}

void CMenuVerifyPassword::EnterParent()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}
