/* The pages of one chosen entry. */
#include "lui_menu_pages.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_public.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Fetches the latest performance record of one signal and shows it. SendQuery sends the ids of the
// entry copy, OnReply checks the answer and unpacks it into the members, and Draw formats those
// members with names and units from the configuration. A refusal, a short answer or a time-out
// ends in ShowMessage instead. The entry copy belongs to the page and is released in OnLeave,
// after which neither SendQuery nor Draw can do its work, so a page serves one visit.
constexpr u32 kTextNoData = 111;
constexpr u32 kTextFailed = 112;
// Two 16-bit ids and the kind byte: 2 + 2 + 1.
constexpr u16 kPerfQueryLen = 5;
// 2 + 2 + 2 + 1 + 4 + 2 + 4 bytes, the full record that OnReply describes.
constexpr u16 kPerfAnswerLen = 17;

}  // namespace

/* ---- the performance-data screen ---- */

CBarMenuPerfmg::CBarMenuPerfmg(const LuiPerfSignal &stEntry) : m_u16EquipTypeId(stEntry.u16EquipTypeId)
{
    // The allocation may fail; the pointer then stays null, which SendQuery, Draw and GetEntry
    // each test.
    m_pstParam = static_cast<LuiPerfSignal *>(
        QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(LuiPerfSignal), __FILE__, __LINE__));
    if (m_pstParam != nullptr) {
        *m_pstParam = stEntry;
    }
}

CBarMenuPerfmg::~CBarMenuPerfmg() { ReleaseParam(); }

const LuiPerfSignal &CBarMenuPerfmg::GetEntry() const
{
    // Static, so the returned reference stays valid when there is no copy to refer to.
    static const LuiPerfSignal kNone = {};
    return (m_pstParam != nullptr) ? *m_pstParam : kNone;
}

void CBarMenuPerfmg::ReleaseParam()
{
    LUI_MemFree(m_pstParam);
    m_pstParam = nullptr;
}

void CBarMenuPerfmg::SendQuery()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || m_pstParam == nullptr) {
        return;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_PERF_GET, kPerfQueryLen);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // The put helper moves the pointer on, so the order of the writes is the layout: equipment at
    // 0, signal at 2, kind at 4.
    IVRA_PutU16LE(m_pstParam->u16EquipId, &pu8);
    IVRA_PutU16LE(m_pstParam->u16SigId, &pu8);
    *pu8 = static_cast<u8>(m_pstParam->u16Fourth & 0xFFu);   /* the record kind */
    // A message that was not accepted still belongs to this method and is freed here; after a
    // successful send it must not be touched.
    if (pFrame->SendMsg(IVRA_MODULE_PERFORMANCE, pstMsg, LUI_OWNER_CURRENT) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void CBarMenuPerfmg::OnLeave()
{
    m_u8State = 0;
    ReleaseParam();
    m_u16EquipId = 0;
    m_u16SigId = 0;
    m_u8Kind = 0;
    m_u32Time = 0;
    memset(m_au8Value, 0, sizeof(m_au8Value));
}

void CBarMenuPerfmg::ShowMessage(u32 u32Text)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    const char *pszText = LUI_GetCommonText(u32Text);
    if (pszText != nullptr) {
        LUI_DrawLineText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE);
    }
}

void CBarMenuPerfmg::OnReplyTimeout()
{
    ShowMessage(kTextFailed);
    m_u8State = 2;
}

/* {u16 status; u16 equipment; u16 signal; u8 kind; u32 time; u16 value length; 4-byte value}. */
void CBarMenuPerfmg::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PERF_GET) {
        return;
    }
    // Set before the checks, so a refused, short or complete answer ends the waiting alike.
    m_u8State = 2;
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    // A missing or non-zero status means no data; status 0 with, say, 10 bytes in all passes here
    // and fails the length test below.
    if (u16Len < 2 || (pu8[0] | (pu8[1] << 8)) != 0) {
        ShowMessage(kTextNoData);
        return;
    }
    if (u16Len < kPerfAnswerLen) {
        ShowMessage(kTextFailed);   /* a record cut short is none */
        return;
    }
    m_u16EquipId = static_cast<u16>(pu8[2] | (pu8[3] << 8));
    m_u16SigId = static_cast<u16>(pu8[4] | (pu8[5] << 8));
    m_u8Kind = pu8[6];
    // Each byte is widened before its shift, otherwise a top byte of 0x80 or more would be shifted
    // into the sign bit of an int.
    m_u32Time = static_cast<u32>(pu8[7]) | (static_cast<u32>(pu8[8]) << 8) | (static_cast<u32>(pu8[9]) << 16) |
                (static_cast<u32>(pu8[10]) << 24);
    // The value begins at 13, behind the two length bytes at 11 and 12, which are not used.
    memcpy(m_au8Value, pu8 + 13, sizeof(m_au8Value));
    Draw();
}

void CBarMenuPerfmg::Draw()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pCfg == nullptr || m_pstParam == nullptr || pDisplay == nullptr || pFrame == nullptr) {
        ShowMessage(kTextFailed);
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    (void)pDisplay->ClearScreen();
    SysTime stTime = {};
    QTA_SystimeSec2Time(m_u32Time, &stTime);
    char szTime[32] = {};
    (void)snprintf(szTime, sizeof(szTime), "%04d-%02d-%02d %02d:%02d:%02d", stTime.u16Year, stTime.u8Month,
                   stTime.u8Day, stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
    LUI_DrawLineText(szTime, 0, 0, 0, LUI_ALIGN_LEFT);
    const u8 u8Language = pFrame->GetLanguage();
    const char *pszName = pCfg->GetSigShortName(m_u16EquipTypeId, m_u16EquipId, m_u16SigId, u8Language);
    if (pszName != nullptr) {
        LUI_DrawLineText(pszName, 0, 0, 1, LUI_ALIGN_CENTRE);
    }
    /* the value in as many bytes as the display has columns, the unit after it when both fit */
    const u16 u16Size = (stM.u16Cells != 0) ? stM.u16Cells : 1u;
    // The size is at least 1, so the terminator written at u16Size - 1 stays inside the buffer
    // even when the display reports no columns.
    char *pszValue = static_cast<char *>(QTA_MemAlloc_F(LUI_MemHandle(), 0, u16Size, __FILE__, __LINE__));
    if (pszValue == nullptr) {
        return;
    }
    // Cleared first because the result of ValueToText is ignored: if it writes nothing, an empty
    // text is drawn.
    memset(pszValue, 0, u16Size);
    (void)pCfg->ValueToText(m_u16EquipTypeId, m_u16SigId, u8Language, m_au8Value, pszValue, u16Size);
    pszValue[u16Size - 1] = '\0';
    const char *pszUnit = pCfg->GetSigUnit(m_u16EquipTypeId, m_u16EquipId, m_u16SigId, u8Language);
    // The strict comparison leaves room for the terminator: with 16 columns "230.5" and "V" make 6
    // and are joined, while a sum of 16 would need 17 bytes.
    if (pszUnit != nullptr && strcmp(pszValue, "NA") != 0 && strlen(pszValue) + strlen(pszUnit) < u16Size) {
        strcat(pszValue, pszUnit);
    }
    LUI_DrawBottomText(pszValue, 0, 0);
    LUI_MemFree(pszValue);
}
