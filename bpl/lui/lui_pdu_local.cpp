/* The four-line contrast, restore, delete-history and change-password menus. */
#include "lui_pdu_local.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "drv_ids.h"
#include "drv_lcd.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_menu_local.h"
#include "lui_menu_password.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_public.h"
#include "msg_manager.h"

namespace {

constexpr u32 kTextYes = 1;
constexpr u32 kTextIncorrect = 14;
constexpr u32 kTextSameAsOld = 15;
constexpr u32 kTextEnterOld = 16;
constexpr u32 kTextEnterNew = 17;
constexpr u32 kTextEnterAgain = 18;
constexpr u32 kTextContrast = 29;
constexpr u32 kTextRestore = 35;
constexpr u32 kTextDeleteHistory = 36;
constexpr char kUser[] = "admin";
constexpr u16 kModifyUserLen = 20;
constexpr u16 kModifyLen = kModifyUserLen + 2 * LUI_PASSWORD_LEN;   /* 32 */
constexpr u8 kRows = 2;

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u16 ResultOf(const MsgHead *pstMsg)
{
    return (pstMsg != nullptr && pstMsg->u16PayloadLen >= 2) ? Rd16(IVRA_MsgPayload(pstMsg)) : 0xFFFFu;
}

u8 LevelOf(const void *pParam) { return (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1u; }

u8 KeyOf(const void *pParam) { return (pParam != nullptr) ? static_cast<const LuiKeyEvent *>(pParam)->u8Key : 0; }

void SetReplyTimeout(i32 i32Ticks)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_REPLY, i32Ticks);
    }
}

/* A request of the current menu: 0 once posted (a failed send frees it). */
u16 Send(u16 u16Type, u16 u16Module, const u8 *pu8Payload, u16 u16Len)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, u16Len);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    const u16 u16Ret = pFrame->SendMsg(u16Module, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : "";
}

/* The prompt in row 1 of two, centred; the value in the bottom row. */
void DrawPromptAndValue(u32 u32Prompt, const char *pszValue, u8 u8Inverse)
{
    PDU_LUI_DrawRowText(Text(u32Prompt), 0, 0, 1, LUI_ALIGN_CENTRE, kRows);
    PDU_LUI_DrawBottomText(pszValue, u8Inverse, 0);
}

/* The driver's result is what tells a refused contrast. */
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

/* The password buffers: six characters, then a zero byte. */
char g_szEntry[LUI_PASSWORD_LEN + 1] = {};
char g_szOld[LUI_PASSWORD_LEN + 1] = {};
char g_szNew[LUI_PASSWORD_LEN + 1] = {};

void Clear(char *pszBuffer) { memset(pszBuffer, 0, LUI_PASSWORD_LEN + 1); }
bool Same(const char *pszA, const char *pszB) { return memcmp(pszA, pszB, LUI_PASSWORD_LEN) == 0; }

void DrawPrompt(u32 u32Prompt)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->DrawTitle(0, Text(u32Prompt), LUI_ALIGN_LEFT);
    }
}

}  // namespace

/* ---- contrast ---- */

CIvraMenuBase *CPduBarMenuContrast::Create(const void *) { return new (std::nothrow) CPduBarMenuContrast; }

CPduBarMenuContrast::CPduBarMenuContrast()
{
    m_u8AccessLevel = 0;
    m_u32Value = StoredContrast();
    m_u32Saved = m_u32Value;
    (void)ApplyContrast(m_u32Value);
}

CIvraMenuBase *CPduBarMenuContrast::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuContrast::Draw()
{
    char szValue[12] = {};
    (void)snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(m_u32Value));
    DrawPromptAndValue(kTextContrast, szValue, (m_u8State != 3) ? 1 : 0);
}

void CPduBarMenuContrast::Show(void *, CIvraMenuBase **)
{
    m_u32Value = StoredContrast();
    m_u32Saved = m_u32Value;
    (void)ApplyContrast(m_u32Value);
    PDU_LUI_DrawMenuTitle(this);
    m_u8State = 3;
    Draw();
}

/* A value that was not confirmed never stays on the display. */
void CPduBarMenuContrast::OnLeave(void *, CIvraMenuBase **)
{
    m_u8State = 0;
    m_u32Value = m_u32Saved;
    (void)ApplyContrast(m_u32Value);
}

void CPduBarMenuContrast::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    Draw();
}

void CPduBarMenuContrast::OnKeyUpState4(void *, CIvraMenuBase **)
{
    m_u32Value = (m_u32Value > PDU_CONTRAST_MAX - 1) ? 0u : m_u32Value + 1;
    (void)ApplyContrast(m_u32Value);
    Draw();
}

void CPduBarMenuContrast::OnKeyDownState4(void *, CIvraMenuBase **)
{
    m_u32Value = (m_u32Value == 0) ? PDU_CONTRAST_MAX : m_u32Value - 1;
    (void)ApplyContrast(m_u32Value);
    Draw();
}

void CPduBarMenuContrast::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    if (ApplyContrast(m_u32Value) == 0) {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        if (pFrame != nullptr) {
            (void)pFrame->SaveContrast(static_cast<u8>(m_u32Value & 0xFFu));
        }
        m_u32Saved = m_u32Value;
        m_u8State = 3;
    } else {
        m_u32Value = m_u32Saved;
    }
    Draw();
}

void CPduBarMenuContrast::OnEscapeState4(void *, CIvraMenuBase **)
{
    m_u32Value = m_u32Saved;
    (void)ApplyContrast(m_u32Value);
    m_u8State = 3;
    Draw();
}

/* ---- the confirm menus ---- */

CIvraMenuBase *CPduBarMenuConfirm::CreatePasswordMenu() { return CPduMenuVerifyPassword::GetInstance(); }

void CPduBarMenuConfirm::Draw() { DrawPromptAndValue(m_u32Prompt, Text(kTextYes), (m_u8State != 3) ? 1 : 0); }

void CPduBarMenuConfirm::Show(void *, CIvraMenuBase **)
{
    m_u8State = 3;
    PDU_LUI_DrawMenuTitle(this);
    Draw();
}

void CPduBarMenuConfirm::OnLeave(void *, CIvraMenuBase **) { m_u8State = 0; }

void CPduBarMenuConfirm::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    Draw();
}

void CPduBarMenuConfirm::OnEscapeState4(void *, CIvraMenuBase **)
{
    m_u8State = 3;
    Draw();
}

/* No answer: "Yes" stays highlighted and the next Enter sends again. */
void CPduBarMenuConfirm::OnSetTimeout(void *, CIvraMenuBase **) { m_u8State = 4; }

/* ---- restore settings ---- */

CPduBarMenuResumeCfg::CPduBarMenuResumeCfg() : CPduBarMenuConfirm(kTextRestore) {}

CIvraMenuBase *CPduBarMenuResumeCfg::Create(const void *pParam)
{
    CPduBarMenuResumeCfg *p = new (std::nothrow) CPduBarMenuResumeCfg;
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

void CPduBarMenuResumeCfg::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    SetReplyTimeout(PDU_RESTORE_REPLY_TICKS);
    if (Send(IVRA_MSG_PORT_RESTORE_DEFAULT, IVRA_MODULE_PORT_MANAGER, nullptr, 0) != 0) {
        SetReplyTimeout(PDU_RESTORE_REPLY_TICKS);
        (void)Send(IVRA_MSG_EQ_RESTORE_DEFAULT, IVRA_MODULE_EQUIP_MANAGER, nullptr, 0);
    }
    m_u8State = 5;
}

/* Port settings, equipment configuration, then the system's own and the restart: a failed port
 * reset is only logged, a failed equipment reset stops before the system's. */
void CPduBarMenuResumeCfg::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    const u16 u16Result = ResultOf(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_RESTORE_DEFAULT) {
        (void)PDU_LUI_SendOperLogText((u16Result == 0) ? "Resume portcfg" : "Resume portcfg fail", LUI_OWNER_CURRENT);
        SetReplyTimeout(PDU_RESTORE_REPLY_TICKS);
        (void)Send(IVRA_MSG_EQ_RESTORE_DEFAULT, IVRA_MODULE_EQUIP_MANAGER, nullptr, 0);
        return;
    }
    if (pstMsg->u16MsgType != IVRA_MSG_EQ_RESTORE_DEFAULT) {
        return;
    }
    if (u16Result != 0) {
        m_u8State = 4;
        LUI_Log(IVRA_MODULE_LUI, IVRA_LOG_ERR, "pdu_lui_bar_menu_resume_cfg", __LINE__, "0x%x", u16Result);
        return;
    }
    m_u8State = 3;
    Draw();
    (void)LUI_ResumeAndReboot(IVRA_MODULE_LUI, kUser);
}

/* ---- delete the history alarms ---- */

CPduBarMenuDelHistAlarm::CPduBarMenuDelHistAlarm() : CPduBarMenuConfirm(kTextDeleteHistory) {}

CIvraMenuBase *CPduBarMenuDelHistAlarm::Create(const void *pParam)
{
    CPduBarMenuDelHistAlarm *p = new (std::nothrow) CPduBarMenuDelHistAlarm;
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

void CPduBarMenuDelHistAlarm::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    const u8 au8All[1] = {1};
    if (Send(IVRA_MSG_ALM_DELETE_HISTORY, IVRA_MODULE_ALARM, au8All, 1) == 0) {
        m_u8State = 5;
    }
}

void CPduBarMenuDelHistAlarm::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    if (ResultOf(pstMsg) == 0) {
        (void)PDU_LUI_SendOperLogText("Clear history alarm", LUI_OWNER_CURRENT);
        m_u8State = 3;
        Draw();
        return;
    }
    m_u8State = 4;
}

/* ---- change password ---- */

CIvraMenuBase *CPduBarMenuChangePassword::Create(const void *) { return new (std::nothrow) CPduBarMenuChangePassword; }

CPduBarMenuChangePassword::~CPduBarMenuChangePassword()
{
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
}

const char *CPduBarMenuChangePassword::GetEntry() { return g_szEntry; }
const char *CPduBarMenuChangePassword::GetOldPassword() { return g_szOld; }
const char *CPduBarMenuChangePassword::GetNewPassword() { return g_szNew; }

void CPduBarMenuChangePassword::CleanUp()
{
    m_u8State = 0;
    Clear(g_szEntry);
    Clear(g_szOld);
    Clear(g_szNew);
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
}

void CPduBarMenuChangePassword::LeaveToParent()
{
    CleanUp();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

/* The prompt, the entry zeroed, the edit item entered again at its first position. */
void CPduBarMenuChangePassword::Ask(u32 u32Prompt)
{
    DrawPrompt(u32Prompt);
    Clear(g_szEntry);
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    CIvraMenuBase *pItem = m_pFocusChild;
    if (pFrame != nullptr && pItem != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

void CPduBarMenuChangePassword::Open()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    (void)pDisplay->ClearScreen();
    DrawPrompt(kTextEnterOld);
    Clear(g_szEntry);
    delete m_pFocusChild;
    m_pFocusChild = nullptr;
    const i32 i32Line = (stM.u16CellKey >> 8) + pDisplay->GetLineGap();
    const i32 i32Y = i32Line + (static_cast<i32>(stM.u16Height) - 3 * i32Line) / 2;
    const LuiRect stRect = {0, static_cast<u16>((i32Y > 0) ? i32Y : 0),
                            static_cast<u16>((stM.u16Width > 5) ? stM.u16Width - 5 : 0), static_cast<u16>(i32Line)};
    CIvraMenuBase *pItem = new (std::nothrow)
        CItemMenuPassword(stM.u16CellKey, &stRect, LUI_PASSWORD_LEN, g_szEntry, LUI_PASSWORD_SET_ALNUM);
    if (pItem == nullptr) {
        LeaveToParent();
        return;
    }
    pItem->SetParent(this);
    m_pFocusChild = pItem;
    m_u8State = 1;
    pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
}

u16 CPduBarMenuChangePassword::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_LEAVE) {
        CleanUp();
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

void CPduBarMenuChangePassword::OnOld(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_KEY) {
        const u8 u8Key = KeyOf(pParam);
        if (u8Key == LUI_KEY_ESC) {
            LeaveToParent();
        } else if (u8Key == LUI_KEY_ENTER) {
            /* a request that could not be posted: the next Enter sends it again */
            (void)LUI_SendLoginRequest(kUser, g_szEntry, LUI_OWNER_CURRENT);
        }
        return;
    }
    if (u8Event == LUI_EVT_REPLY) {
        /* Only result 0 is a right password: the user manager never answers 2 for one, so 2 must
         * neither pass nor raise the user level. */
        if (ResultOf(static_cast<const MsgHead *>(pParam)) == 0) {
            memcpy(g_szOld, g_szEntry, sizeof(g_szOld));
            m_u8State = 2;
            CIvraLuiBase *pFrame = IvraGetLuiInstance();
            if (pFrame != nullptr) {
                pFrame->SetUserLevel(1);
            }
            Ask(kTextEnterNew);
            return;
        }
        Ask(kTextIncorrect);
        return;
    }
    if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
        Ask(kTextIncorrect);
    }
}

void CPduBarMenuChangePassword::OnNew(u8 u8Event, void *pParam)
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
    if (Same(g_szEntry, g_szOld)) {
        Ask(kTextSameAsOld);
        return;
    }
    memcpy(g_szNew, g_szEntry, sizeof(g_szNew));
    m_u8State = 3;
    Ask(kTextEnterAgain);
}

void CPduBarMenuChangePassword::OnConfirm(u8 u8Event, void *pParam)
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
    if (!Same(g_szEntry, g_szNew)) {
        Clear(g_szNew);
        m_u8State = 2;
        Ask(kTextIncorrect);
        return;
    }
    /* a change that could not be posted gets no answer: the menu waits until it is left */
    (void)SendModify();
    m_u8State = 4;
}

u16 CPduBarMenuChangePassword::SendModify()
{
    if (strlen(kUser) > kModifyUserLen || strlen(g_szOld) > LUI_PASSWORD_LEN || strlen(g_szNew) > LUI_PASSWORD_LEN) {
        return 1;
    }
    u8 au8Payload[kModifyLen] = {};
    memcpy(au8Payload, kUser, strlen(kUser));
    memcpy(au8Payload + kModifyUserLen, g_szOld, strlen(g_szOld));
    memcpy(au8Payload + kModifyUserLen + LUI_PASSWORD_LEN, g_szNew, strlen(g_szNew));
    return Send(IVRA_MSG_USR_MODIFY, IVRA_MODULE_USER, au8Payload, kModifyLen);
}

void CPduBarMenuChangePassword::OnWaiting(u8 u8Event, void *pParam)
{
    if (u8Event == LUI_EVT_REPLY && ResultOf(static_cast<const MsgHead *>(pParam)) == 0) {
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        if (pFrame != nullptr) {
            pFrame->SetUserLevel(1);
        }
        (void)PDU_LUI_SendOperLogText("Modify Password", LUI_OWNER_CURRENT);
        LeaveToParent();
        return;
    }
    if (u8Event != LUI_EVT_REPLY && u8Event != LUI_EVT_REPLY_TIMEOUT) {
        return;
    }
    Clear(g_szNew);
    m_u8State = 2;
    Ask(kTextIncorrect);
}
