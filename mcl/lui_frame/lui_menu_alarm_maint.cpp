/* The alarm maintenance menus: delete the history, end an active alarm by force. */
#include "lui_menu_alarm_maint.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "qta.h"

namespace {

constexpr u32 kTextNoAlarm = 11;
constexpr u32 kTextDeleteHistory = 36;
constexpr u32 kTextClearAlarm = 87;
constexpr u8 kOperKindAlarmEnded = 4;

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u8 LevelOf(const void *pParam) { return (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1u; }

u8 Language()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
}

void SetTimeout(u8 u8Kind, i32 i32Ticks)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(u8Kind, i32Ticks);
    }
}

/* Builds and posts a request of the current menu to the alarm manager; 0 once it is posted. */
template <typename Fill>
u16 SendToAlarmManager(u16 u16Type, u16 u16Len, Fill fill)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    fill(IVRA_MsgPayload(pstMsg));
    const u16 u16Ret = pFrame->SendMsg(IVRA_MODULE_ALARM, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

}  // namespace

u16 LUI_ParseForceFinishReply(const MsgHead *pstReply)
{
    if (pstReply == nullptr || pstReply->u16MsgType != IVRA_MSG_ALM_FORCE_FINISH || pstReply->u16PayloadLen < 8) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    return (Rd16(pu8) == 1) ? Rd16(pu8 + 6) : 1u;
}

/* ---- delete the history ---- */

CBarMenuDelHistAlarm::CBarMenuDelHistAlarm() : CBarMenuConfirm(kTextDeleteHistory, "clear history alm timeout") {}

CIvraMenuBase *CBarMenuDelHistAlarm::Create(const void *pParam)
{
    CBarMenuDelHistAlarm *p = new (std::nothrow) CBarMenuDelHistAlarm;
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

void CBarMenuDelHistAlarm::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    if (SendToAlarmManager(IVRA_MSG_ALM_DELETE_HISTORY, 1, [](u8 *pu8) { pu8[0] = 1; }) == 0) {
        m_u8State = 5;
    }
}

void CBarMenuDelHistAlarm::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_ALM_DELETE_HISTORY) {
        return;
    }
    const u16 u16Result = (pstMsg->u16PayloadLen >= 2) ? Rd16(IVRA_MsgPayload(pstMsg)) : 0xFFFFu;
    if (u16Result == 0) {
        (void)SendOperLogText("Clear history alarm");
        m_u8State = 3;
        Draw();
        return;
    }
    LUI_LOG(IVRA_LOG_ERR, "clear history alm err=%d", u16Result);
    m_u8State = 4;
}

/* ---- force-finish ---- */

CIvraMenuBase *CBarMenuAlarmForceFinish::Create(const void *pParam)
{
    CBarMenuAlarmForceFinish *p = new (std::nothrow) CBarMenuAlarmForceFinish;
    if (p != nullptr) {
        p->SetAccessLevel(LevelOf(pParam));
    }
    return p;
}

CBarMenuAlarmForceFinish::~CBarMenuAlarmForceFinish() { FreeLists(); }

CIvraMenuBase *CBarMenuAlarmForceFinish::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

const LuiForceFinishEntry *CBarMenuAlarmForceFinish::GetAlarm(u16 u16Index) const
{
    return (m_pstAlarms != nullptr && u16Index < m_u16AlarmCount) ? &m_pstAlarms[u16Index] : nullptr;
}

void CBarMenuAlarmForceFinish::FreeLists()
{
    LUI_MemFree(m_pstEquips);
    m_pstEquips = nullptr;
    LUI_MemFree(m_pstAlarms);
    m_pstAlarms = nullptr;
    m_u16AlarmCount = 0;
    m_u16EquipCount = 0;
    m_u16Cursor = 0;
}

void CBarMenuAlarmForceFinish::Refresh()
{
    (void)LUI_SendEquipInfoQuery(0, 0, LUI_OWNER_CURRENT);
    m_u8State = 2;
}

void CBarMenuAlarmForceFinish::Show(void *, CIvraMenuBase **)
{
    SetTimeout(LUI_TO_MENU, LUI_FORCE_FINISH_REFRESH_TICKS);
    Refresh();
}

void CBarMenuAlarmForceFinish::OnLeave(void *, CIvraMenuBase **)
{
    m_u8State = 0;
    FreeLists();
}

void CBarMenuAlarmForceFinish::OnQueryTimeout(void *, CIvraMenuBase **) { m_u8State = 3; }

void CBarMenuAlarmForceFinish::OnQueryReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        (void)LUI_ReadEquipList(pstMsg, &m_pstEquips, &m_u16EquipCount);
        (void)LUI_SendActiveAlarmQuery(0, 0, LUI_OWNER_CURRENT);
        return;
    }
    if (pstMsg->u16MsgType != IVRA_MSG_ALM_GET_ACTIVE) {
        return;
    }
    const u16 u16Count = LUI_ParseActiveAlarms(pstMsg, nullptr, nullptr, 0);
    LUI_MemFree(m_pstAlarms);
    m_pstAlarms = nullptr;
    m_u16AlarmCount = 0;
    LuiAlarmEntry *pstRead = nullptr;
    u32 *pu32Serials = nullptr;
    if (u16Count != 0) {
        m_pstAlarms = static_cast<LuiForceFinishEntry *>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(LuiForceFinishEntry) * u16Count, __FILE__, __LINE__));
        pstRead = static_cast<LuiAlarmEntry *>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(LuiAlarmEntry) * u16Count, __FILE__, __LINE__));
        pu32Serials = static_cast<u32 *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(u32) * u16Count, __FILE__, __LINE__));
    }
    if (m_pstAlarms != nullptr && pstRead != nullptr && pu32Serials != nullptr) {
        (void)LUI_ParseActiveAlarms(pstMsg, pstRead, pu32Serials, u16Count);
        for (u16 i = 0; i < u16Count; ++i) {
            m_pstAlarms[i] = {pu32Serials[i], pstRead[i].u16EquipId, pstRead[i].u16AlarmId};
        }
        m_u16AlarmCount = u16Count;
    } else {
        LUI_MemFree(m_pstAlarms);
        m_pstAlarms = nullptr;
    }
    LUI_MemFree(pstRead);
    LUI_MemFree(pu32Serials);
    if (m_u16Cursor >= m_u16AlarmCount) {
        m_u16Cursor = 0;
    }
    m_u8State = 3;
    Draw();
}

void CBarMenuAlarmForceFinish::Draw()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    const LuiForceFinishEntry *pstAlarm = GetAlarm(m_u16Cursor);
    if (pstAlarm == nullptr) {
        const char *pszNo = LUI_GetCommonText(kTextNoAlarm);
        if (pszNo != nullptr) {
            DrawAlarmName(pszNo, 0);
        }
        return;
    }
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const u8 u8Language = Language();
    LuiEquipEntry stEquip = {};
    stEquip.u16EquipTypeId = (pCfg != nullptr) ? pCfg->FindAlarmEquipType(pstAlarm->u16AlarmId) : 0;
    for (u16 i = 0; m_pstEquips != nullptr && i < m_u16EquipCount; ++i) {
        if (m_pstEquips[i].u16EquipId == pstAlarm->u16EquipId) {
            stEquip = m_pstEquips[i];
            break;
        }
    }
    const u8 u8Bar = (m_u16AlarmCount >= 2) ? 1 : 0;
    if (u8Bar != 0) {
        pFrame->DrawScrollBar(m_u16Cursor, m_u16AlarmCount, 1);
    }
    char szTitle[IVRA_EQUIP_NAME_SIZE] = {};
    bool bNamed = false;
    IvraEquipNameHook pfnHook = NamesByHook() ? IVRA_GetEquipNameHook() : nullptr;
    if (pfnHook != nullptr) {
        const EquipNameRequest stReq = {pstAlarm->u16EquipId, stEquip.u16EquipTypeId, stEquip.u16DisplayNumber,
                                        u8Language, 3, {0, 0, 0}};
        bNamed = pfnHook(&stReq, szTitle, sizeof(szTitle)) == 0;
        szTitle[sizeof(szTitle) - 1] = '\0';
    }
    if (!bNamed) {
        const char *pszType = (pCfg != nullptr) ? pCfg->GetEquipTypeNameByTypeId(stEquip.u16EquipTypeId, u8Language) : nullptr;
        if (stEquip.u16DisplayNumber != 0) {
            (void)snprintf(szTitle, sizeof(szTitle), "%s %d", (pszType != nullptr) ? pszType : "",
                           stEquip.u16DisplayNumber);
        } else {
            (void)snprintf(szTitle, sizeof(szTitle), "%s", (pszType != nullptr) ? pszType : "");
        }
    }
    pFrame->DrawTitle(0, szTitle, LUI_ALIGN_LEFT);
    const char *pszName = (pCfg != nullptr) ? pCfg->GetAlarmShortName(stEquip.u16EquipTypeId, pstAlarm->u16EquipId,
                                                                      pstAlarm->u16AlarmId, u8Language)
                                            : nullptr;
    if (pszName != nullptr) {
        DrawAlarmName(pszName, u8Bar);
    }
    const char *pszClear = LUI_GetCommonText(kTextClearAlarm);
    DrawBottom((pszClear != nullptr) ? pszClear : "", (m_u8State == 4) ? 1 : 0, u8Bar);
}

void CBarMenuAlarmForceFinish::DrawAlarmName(const char *pszText, u8 u8ScrollBar)
{
    LUI_DrawLineText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

void CBarMenuAlarmForceFinish::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

void CBarMenuAlarmForceFinish::SendOperLog(const LuiOperLogRecord &stRecord)
{
    (void)LUI_SendOperLogRecord(&stRecord, LUI_OWNER_CURRENT);
}

void CBarMenuAlarmForceFinish::OnKeyUpState3(void *, CIvraMenuBase **)
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    m_u16Cursor = (m_u16Cursor == 0 || m_u16Cursor > m_u16AlarmCount) ? static_cast<u16>(m_u16AlarmCount - 1)
                                                                      : static_cast<u16>(m_u16Cursor - 1);
    Draw();
}

void CBarMenuAlarmForceFinish::OnKeyDownState3(void *, CIvraMenuBase **)
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    m_u16Cursor = (m_u16Cursor + 1u >= m_u16AlarmCount) ? 0u : static_cast<u16>(m_u16Cursor + 1);
    Draw();
}

void CBarMenuAlarmForceFinish::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    if (m_u16AlarmCount == 0) {
        return;
    }
    /* the list's refresh rests while an alarm is confirmed: its time-out would drop the 774 answer */
    SetTimeout(LUI_TO_MENU, 0);
    m_u8State = 4;
    Draw();
}

void CBarMenuAlarmForceFinish::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    const LuiForceFinishEntry *pstAlarm = GetAlarm(m_u16Cursor);
    if (pstAlarm == nullptr) {
        return;
    }
    SetTimeout(LUI_TO_REPLY, LUI_FORCE_FINISH_REPLY_TICKS);
    const u32 u32Serial = pstAlarm->u32Serial;
    if (SendToAlarmManager(IVRA_MSG_ALM_FORCE_FINISH, 6, [u32Serial](u8 *pu8) {
            IVRA_PutU16LE(1, &pu8);
            IVRA_PutU32LE(u32Serial, &pu8);
        }) == 0) {
        m_u8State = 5;
    }
}

void CBarMenuAlarmForceFinish::OnEscapeState4(void *, CIvraMenuBase **)
{
    SetTimeout(LUI_TO_MENU, LUI_FORCE_FINISH_REFRESH_TICKS);
    m_u8State = 3;
    Draw();
}

void CBarMenuAlarmForceFinish::OnSetTimeout(void *, CIvraMenuBase **)
{
    const LuiForceFinishEntry *pstAlarm = GetAlarm(m_u16Cursor);
    LUI_LOG(IVRA_LOG_ERR, "force finish almid=%x timeout", (pstAlarm != nullptr) ? pstAlarm->u16AlarmId : 0u);
    m_u8State = 4;
    Draw();
}

void CBarMenuAlarmForceFinish::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_ALM_FORCE_FINISH) {
        return;
    }
    const LuiForceFinishEntry *pstAlarm = GetAlarm(m_u16Cursor);
    const u16 u16Result = LUI_ParseForceFinishReply(pstMsg);
    if (u16Result == 0 && pstAlarm != nullptr) {
        const CIvraCfg *pCfg = IvraGetCfgInstance();
        LuiOperLogRecord stRecord = {};
        stRecord.u8Kind = kOperKindAlarmEnded;
        stRecord.u16Value1 = (pCfg != nullptr) ? pCfg->FindAlarmEquipType(pstAlarm->u16AlarmId) : 0;
        for (u16 i = 0; m_pstEquips != nullptr && i < m_u16EquipCount; ++i) {
            if (m_pstEquips[i].u16EquipId == pstAlarm->u16EquipId) {
                stRecord.u16Value1 = m_pstEquips[i].u16EquipTypeId;
                break;
            }
        }
        stRecord.u16Value2 = pstAlarm->u16EquipId;
        stRecord.u16Value3 = pstAlarm->u16AlarmId;
        SendOperLog(stRecord);
        m_u16Cursor = 0;
        SetTimeout(LUI_TO_MENU, LUI_FORCE_FINISH_REFRESH_TICKS);
        Refresh();
        return;
    }
    LUI_LOG(IVRA_LOG_ERR, "force finish almid=%x err=%x", (pstAlarm != nullptr) ? pstAlarm->u16AlarmId : 0u,
            u16Result);
    m_u8State = 4;
    Draw();
}

void CBarMenuAlarmForceFinish::OnMenuTimeoutState3(void *, CIvraMenuBase **) { Refresh(); }
