/* The LCD contrast, restore-settings and change-password pages. */
#include "lui_menu_local.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_system.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"
#include "msg_manager.h"

namespace {

constexpr u32 kTextYes = 1;
constexpr u32 kTextContrast = 29;
constexpr u32 kTextRestore = 35;
constexpr u32 kTextIncorrect = 14;
constexpr u32 kTextSameAsOld = 15;
constexpr u32 kTextEnterOld = 16;
constexpr u32 kTextEnterNew = 17;
constexpr u32 kTextEnterAgain = 18;
constexpr char kUser[] = "admin";
constexpr u16 kModifyUserLen = 20;
constexpr u16 kModifyLen = kModifyUserLen + 2 * LUI_PASSWORD_LEN + 2;   /* 34 */

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

/* The leading u16 result of an answer; 0xFFFF when it is too short to hold one. */
u16 ResultOf(const MsgHead *pstMsg)
{
    return (pstMsg != nullptr && pstMsg->u16PayloadLen >= 2) ? Rd16(IVRA_MsgPayload(pstMsg)) : 0xFFFFu;
}

/* A request without payload to a module for the current menu: 0, or the failure (message freed). */
u16 SendEmpty(u16 u16Type, u16 u16Module)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, 0);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    const u16 u16Ret = pFrame->SendMsg(u16Module, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

void SetReplyTimeout(i32 i32Ticks)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_REPLY, i32Ticks);
    }
}

/* ---- contrast ---- */

i32 ApplyContrast(u32 u32Value)
{
    u32 u32Arg = u32Value;
    return DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg);
}

u8 StoredContrast()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->GetStoredContrast() : 5u;
}

/* ---- restore ---- */

LuiResumeHook g_pfnResume = IVRA_CfgResumeAndReboot;

/* ---- change password: the buffers (6 characters, then zero bytes) ---- */

char g_szInput[LUI_PASSWORD_LEN + 1] = {};
char g_szNew[LUI_PASSWORD_LEN + 1] = {};
char g_szOld[LUI_PASSWORD_LEN + 1] = {};

void Clear(char *pszBuffer) { memset(pszBuffer, 0, LUI_PASSWORD_LEN + 1); }
bool SamePassword(const char *pszA, const char *pszB) { return memcmp(pszA, pszB, LUI_PASSWORD_LEN) == 0; }

u8 KeyOf(const void *pParam) { return (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0; }

}  // namespace

void LUI_SetResumeHookForTest(LuiResumeHook pfnHook)
{
    g_pfnResume = (pfnHook != nullptr) ? pfnHook : IVRA_CfgResumeAndReboot;
}

u16 LUI_ResumeAndReboot(u16 u16Module, const char *pszUser) { return g_pfnResume(u16Module, pszUser); }

/* ---- a page of one label and one value ---- */

CIvraMenuBase *CBarMenuLocalPage::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CBarMenuLocalPage::DrawLabel(const char *pszText) { LUI_DrawLineText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE); }

u16 CBarMenuLocalPage::SendOperLogText(const char *pszText) { return LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT); }

void CBarMenuLocalPage::DrawLabelAndValue(u32 u32Label, const char *pszValue)
{
    const char *pszLabel = LUI_GetCommonText(u32Label);
    if (pszLabel != nullptr) {
        DrawLabel(pszLabel);
    }
    LUI_DrawBottomText(pszValue, (m_u8State != 3) ? 1 : 0, 0);
}

/* ---- contrast ---- */

CIvraMenuBase *CBarMenuContrast::Create(const void *) { return new (std::nothrow) CBarMenuContrast; }

CBarMenuContrast::CBarMenuContrast()
{
    m_u8AccessLevel = 0;
    m_u32Current = StoredContrast();
    m_u32Saved = m_u32Current;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when init lcd!  ret = %d", i32Ret);
    }
}

void CBarMenuContrast::Draw()
{
    char szValue[12] = {};
    (void)snprintf(szValue, sizeof(szValue), "%d", static_cast<int>(m_u32Current));
    DrawLabelAndValue(kTextContrast, szValue);
}

void CBarMenuContrast::LogStored(u32 u32Old, u32 u32New)
{
    char szText[32] = {};
    (void)snprintf(szText, sizeof(szText), "contrast %u ->%u", static_cast<unsigned>(u32Old),
                   static_cast<unsigned>(u32New));
    (void)SendOperLogText(szText);
}

void CBarMenuContrast::Show(void *, CIvraMenuBase **)
{
    m_u32Current = StoredContrast();
    m_u32Saved = m_u32Current;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when init lcd!  ret = %d", i32Ret);
    }
    LUI_ClearAndDrawTitlePath(this);
    m_u8State = 3;
    Draw();
}

void CBarMenuContrast::OnLeave(void *, CIvraMenuBase **)
{
    m_u8State = 0;
    m_u32Current = m_u32Saved;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when leave menu! ret = %d", i32Ret);
    }
}

void CBarMenuContrast::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify contrast err=%d", i32Ret);
        m_u32Current = m_u32Saved;
        Draw();
        return;
    }
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        (void)pFrame->SaveContrast(static_cast<u8>(m_u32Current));
    }
    LogStored(m_u32Saved, m_u32Current);
    m_u32Saved = m_u32Current;
    m_u8State = 3;
    Draw();
}

void CBarMenuContrast::OnEscapeState4(void *, CIvraMenuBase **)
{
    m_u32Current = m_u32Saved;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when process cancelkey! ret = %d", i32Ret);
    }
    m_u8State = 3;
    Draw();
}

void CBarMenuContrast::OnKeyUpState4(void *, CIvraMenuBase **)
{
    m_u32Current = (m_u32Current > LUI_CONTRAST_MAX - 1) ? 0u : m_u32Current + 1;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when process upkey! ret =  %d", i32Ret);
    }
    Draw();
}

void CBarMenuContrast::OnKeyDownState4(void *, CIvraMenuBase **)
{
    m_u32Current = (m_u32Current == 0) ? LUI_CONTRAST_MAX : m_u32Current - 1;
    const i32 i32Ret = ApplyContrast(m_u32Current);
    if (i32Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "modify lcd contrast fail when process downkey! ret = %d", i32Ret);
    }
    Draw();
}

void CBarMenuContrast::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    Draw();
}

/* ---- the confirmation ---- */

void CBarMenuConfirm::Draw()
{
    const char *pszYes = LUI_GetCommonText(kTextYes);
    DrawLabelAndValue(m_u32Prompt, (pszYes != nullptr) ? pszYes : "");
}

void CBarMenuConfirm::Show(void *, CIvraMenuBase **)
{
    m_u8State = 3;
    LUI_ClearAndDrawTitlePath(this);
    Draw();
}

void CBarMenuConfirm::OnLeave(void *, CIvraMenuBase **) { m_u8State = 0; }

void CBarMenuConfirm::OnEscapeState4(void *, CIvraMenuBase **)
{
    m_u8State = 3;
    Draw();
}

void CBarMenuConfirm::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    Draw();
}

void CBarMenuConfirm::OnSetTimeout(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    LUI_LOG(IVRA_LOG_ERR, "%s", m_pszTimeoutLog);
}

/* ---- restore settings ---- */

CBarMenuResumeCfg::CBarMenuResumeCfg() : CBarMenuConfirm(kTextRestore, "resume cfg time out!") {}

CIvraMenuBase *CBarMenuResumeCfg::Create(const void *pParam)
{
    CBarMenuResumeCfg *p = new (std::nothrow) CBarMenuResumeCfg;
    if (p != nullptr) {
        p->m_u8AccessLevel = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1u;
    }
    return p;
}

u16 CBarMenuResumeCfg::SendEquipRestore()
{
    SetReplyTimeout(LUI_RESTORE_REPLY_TICKS);
    return SendEmpty(IVRA_MSG_EQ_RESTORE_DEFAULT, IVRA_MODULE_EQUIP_MANAGER);
}

void CBarMenuResumeCfg::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    SetReplyTimeout(LUI_RESTORE_REPLY_TICKS);
    if (SendEmpty(IVRA_MSG_PORT_RESTORE_DEFAULT, IVRA_MODULE_PORT_MANAGER) != 0) {
        (void)SendEquipRestore();
    }
    m_u8State = 5;
}

void CBarMenuResumeCfg::OnEquipRestoreRefused(u16 u16Result)
{
    (void)SendOperLogText("Resume default config fail");
    LUI_LOG(IVRA_LOG_ERR, "resume default config fail! ret = %x", u16Result);
}

void CBarMenuResumeCfg::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    const u16 u16Result = ResultOf(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_RESTORE_DEFAULT) {
        (void)SendOperLogText((u16Result == 0) ? "Resume portcfg" : "Resume portcfg fail");
        (void)SendEquipRestore();
        return;
    }
    if (pstMsg->u16MsgType != IVRA_MSG_EQ_RESTORE_DEFAULT) {
        return;
    }
    if (u16Result != 0) {
        m_u8State = 4;
        OnEquipRestoreRefused(u16Result);
        return;
    }
    m_u8State = 3;
    Draw();
    (void)LUI_ResumeAndReboot(IVRA_MODULE_LUI, kUser);
}

/* ---- change password ---- */

CIvraMenuBase *CBarMenuChangePassword::Create(const void *) { return new (std::nothrow) CBarMenuChangePassword; }

CBarMenuChangePassword::~CBarMenuChangePassword()
{
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
}

const char *CBarMenuChangePassword::GetInput() { return g_szInput; }
const char *CBarMenuChangePassword::GetOldPassword() { return g_szOld; }
const char *CBarMenuChangePassword::GetNewPassword() { return g_szNew; }

void CBarMenuChangePassword::DrawPrompt(const char *pszText)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr && pszText != nullptr) {
        pFrame->DrawTitle(0, pszText, LUI_ALIGN_CENTRE);
    }
}

u16 CBarMenuChangePassword::SendOperLogText(const char *pszText)
{
    return LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}

i32 CBarMenuChangePassword::LoginReplyTicks() const { return LUI_LOGIN_REPLY_TICKS; }

void CBarMenuChangePassword::Reset()
{
    m_u8State = 0;
    Clear(g_szInput);
    Clear(g_szNew);
    Clear(g_szOld);
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
}

void CBarMenuChangePassword::LeaveToParent()
{
    Reset();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

void CBarMenuChangePassword::Ask(u32 u32Prompt)
{
    DrawPrompt(LUI_GetCommonText(u32Prompt));
    Clear(g_szInput);
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pItem = m_pFocusChild;
    if (pFrame != nullptr && pItem != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

void CBarMenuChangePassword::Open()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    (void)pDisplay->ClearScreen();
    DrawPrompt(LUI_GetCommonText(kTextEnterOld));
    Clear(g_szInput);
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
    const i32 i32Line = (stM.u16CellKey >> 8) + pDisplay->GetLineGap();
    const i32 i32Y = i32Line + (static_cast<i32>(stM.u16Height) - 3 * i32Line) / 2;
    const LuiRect stRect = {0, static_cast<u16>((i32Y > 0) ? i32Y : 0),
                            static_cast<u16>((stM.u16Width > 5) ? stM.u16Width - 5 : 0), static_cast<u16>(i32Line)};
    CIvraMenuBase *pItem = new (std::nothrow)
        CItemMenuPassword(stM.u16CellKey, &stRect, LUI_PASSWORD_LEN, g_szInput, LUI_PASSWORD_SET_ALNUM);
    if (pItem == nullptr) {
        LeaveToParent();
        return;
    }
    pItem->SetParent(this);
    m_pFocusChild = pItem;
    m_u8State = 1;
    pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
}

u16 CBarMenuChangePassword::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_LEAVE) {
        Reset();
        return 0;
    }
    switch (m_u8State) {
    case 0:
        if (u8Event == LUI_EVT_ENTER) {
            Open();
        }
        break;
    case 1:
        OnOld(u8Event, pParam);
        break;
    case 2:
        OnNew(u8Event, pParam);
        break;
    case 3:
        OnConfirm(u8Event, pParam);
        break;
    case 4:
        OnWaiting(u8Event, pParam);
        break;
    default:
        break;
    }
    return 0;
}

void CBarMenuChangePassword::OnOld(u8 u8Event, void *pParam)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (u8Event == LUI_EVT_KEY) {
        const u8 u8Key = KeyOf(pParam);
        if (u8Key == LUI_KEY_ESC) {
            LeaveToParent();
        } else if (u8Key == LUI_KEY_ENTER && pFrame != nullptr) {
            pFrame->SetTimeout(LUI_TO_REPLY, LoginReplyTicks());
            if (LUI_SendLoginRequest(kUser, g_szInput, LUI_OWNER_CURRENT) != 0) {
                /* a request that did not leave gets no answer: the attempt fails now */
                pFrame->SetTimeout(LUI_TO_REPLY, 0);
                LUI_LOG(IVRA_LOG_ERR, "change passwd timeout");
                Ask(kTextIncorrect);
            }
        }
        return;
    }
    if (u8Event == LUI_EVT_REPLY) {
        const auto *pstMsg = static_cast<const MsgHead *>(pParam);
        if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_USR_LOGIN) {
            return;
        }
        const u16 u16Result = ResultOf(pstMsg);
        /* only a login result 0 verifies the old password; no other answer of the user manager means it */
        if (u16Result == 0) {
            memcpy(g_szOld, g_szInput, sizeof(g_szOld));
            m_u8State = 2;
            if (pFrame != nullptr) {
                pFrame->SetUserLevel(1);
            }
            Ask(kTextEnterNew);
            return;
        }
        LUI_LOG(IVRA_LOG_ERR, "change passwd err=%x", u16Result);
        Ask(kTextIncorrect);
        return;
    }
    if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
        LUI_LOG(IVRA_LOG_ERR, "change passwd timeout");
        Ask(kTextIncorrect);
    }
}

void CBarMenuChangePassword::OnNew(u8 u8Event, void *pParam)
{
    if (u8Event != LUI_EVT_KEY) {
        return;
    }
    const u8 u8Key = KeyOf(pParam);
    if (u8Key == LUI_KEY_ESC) {
        LeaveToParent();
        return;
    }
    if (u8Key != LUI_KEY_ENTER) {
        return;
    }
    if (SamePassword(g_szInput, g_szOld)) {
        Ask(kTextSameAsOld);
        return;
    }
    memcpy(g_szNew, g_szInput, sizeof(g_szNew));
    m_u8State = 3;
    Ask(kTextEnterAgain);
}

void CBarMenuChangePassword::OnConfirm(u8 u8Event, void *pParam)
{
    if (u8Event != LUI_EVT_KEY) {
        return;
    }
    const u8 u8Key = KeyOf(pParam);
    if (u8Key == LUI_KEY_ESC) {
        Clear(g_szNew);
        m_u8State = 2;
        Ask(kTextEnterNew);
        return;
    }
    if (u8Key != LUI_KEY_ENTER) {
        return;
    }
    if (!SamePassword(g_szInput, g_szNew)) {
        Clear(g_szNew);
        m_u8State = 2;
        Ask(kTextIncorrect);
        return;
    }
    if (SendModify() != 0) {
        /* nothing left: no answer can come, so the new password is asked again */
        Clear(g_szNew);
        m_u8State = 2;
        Ask(kTextIncorrect);
        return;
    }
    m_u8State = 4;
}

/* The user manager reads the level and the account kind after the new password: a request without them
 * is refused, so both menu sets send them. */
u16 CBarMenuChangePassword::SendModify()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || strlen(kUser) > kModifyUserLen || strlen(g_szOld) > LUI_PASSWORD_LEN ||
        strlen(g_szNew) >= LUI_PASSWORD_LEN + 1) {
        return 1;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_USR_MODIFY, kModifyLen);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memset(pu8, 0, kModifyLen);
    memcpy(pu8, kUser, strlen(kUser));
    memcpy(pu8 + kModifyUserLen, g_szOld, strlen(g_szOld));
    memcpy(pu8 + kModifyUserLen + LUI_PASSWORD_LEN, g_szNew, strlen(g_szNew));
    pu8[kModifyLen - 2] = 3;
    pu8[kModifyLen - 1] = 1;
    const u16 u16Ret = pFrame->SendMsg(IVRA_MODULE_USER, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

void CBarMenuChangePassword::OnWaiting(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_REPLY) {
        const auto *pstMsg = static_cast<const MsgHead *>(pParam);
        if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_USR_MODIFY) {
            return;
        }
        const u16 u16Result = ResultOf(pstMsg);
        if (u16Result == 0) {
            CIvraLuiBase *pFrame = IvraGetLuiInstance();
            if (pFrame != nullptr) {
                pFrame->SetUserLevel(1);
            }
            (void)SendOperLogText("Modify Password");
            LeaveToParent();
            return;
        }
        LUI_LOG(IVRA_LOG_ERR, "change password err=%d", u16Result);
    } else if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
        LUI_LOG(IVRA_LOG_ERR, "change passwd timeout");
    } else {
        return;
    }
    m_u8State = 2;
    Clear(g_szNew);
    Ask(kTextIncorrect);
}
