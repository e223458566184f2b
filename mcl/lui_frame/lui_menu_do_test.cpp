/* The output relay test. */
#include "lui_menu_do_test.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

constexpr u32 kTextYes = 1;
constexpr u32 kTextNo = 2;
constexpr u32 kTextTestEnable = 90;
constexpr u32 kTextTestDuration = 91;
constexpr u32 kTextAlm = 92;
constexpr u32 kTextOpen = 93;
constexpr u32 kTextClose = 94;
constexpr u8 kLogLevel = 4;
/* the right edge of the duration's number while it is edited */
constexpr u16 kMinutesRightGap = 8;

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : " ";
}

/* The output's state signal {valid; equipment id; signal id}; false when it has none that counts. */
bool StateSignal(u16 u16Row, u16 *pu16Equip, u16 *pu16Sig)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    u16 au16[3] = {};
    if (pCfg == nullptr || pCfg->GetDoTestSignal(pCfg->GetDoDevId(u16Row), au16) != 0 || au16[0] == 0) {
        return false;
    }
    *pu16Equip = au16[1];
    *pu16Sig = au16[2];
    return true;
}

}  // namespace

CBarMenuDoTest::CBarMenuDoTest(u8 u8AccessLevel) { m_u8AccessLevel = u8AccessLevel; }

CBarMenuDoTest::~CBarMenuDoTest() { FreeValues(); }

CIvraMenuBase *CBarMenuDoTest::Create(const void *pParam)
{
    const u8 u8Level = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1;
    return new (std::nothrow) CBarMenuDoTest(u8Level);
}

CIvraMenuBase *CBarMenuDoTest::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CBarMenuDoTest::FreeValues()
{
    delete[] m_pu8Values;
    m_pu8Values = nullptr;
    m_u16Rows = 0;
}

void CBarMenuDoTest::DrawTitle() { LUI_ClearAndDrawTitlePath(this); }

void CBarMenuDoTest::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    LUI_DrawLineText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

void CBarMenuDoTest::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

u16 CBarMenuDoTest::BottomY() const { return LUI_LineY(2); }

const char *CBarMenuDoTest::RelayName(u16 u16DevId, u8 u8Language) const
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetDoName(u16DevId, u8Language) : nullptr;
}

void CBarMenuDoTest::LogStep(const char *pszText, bool) { (void)LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT); }

void CBarMenuDoTest::Show(void *, CIvraMenuBase **)
{
    DrawTitle();
    m_u8State = 3;
    m_u8Shown = 1;
    m_u8Item = 0;
    m_u32Remaining = 0;
    m_u8Outstanding = 0;
    FreeValues();
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const u16 u16Rows = (pCfg != nullptr) ? pCfg->GetDoCount() : 0;
    if (u16Rows < 2 || u16Rows > 0xFE) {
        return;   /* no output: the page shows its title only */
    }
    m_pu8Values = new (std::nothrow) u8[u16Rows + 1u]();
    if (m_pu8Values == nullptr) {
        return;
    }
    m_u16Rows = u16Rows;
    m_pu8Values[1] = 1;
    QueryOutputs();
    if (m_u8Outstanding != 0) {
        m_u8State = 2;
        return;
    }
    Draw();
}

/* One 0x201 per equipment that holds state signals of the outputs, each signal once. */
void CBarMenuDoTest::QueryOutputs()
{
    u16 au16Equips[0xFF] = {};
    u16 u16Equips = 0;
    for (u16 r = 1; r < m_u16Rows; ++r) {
        u16 u16Equip = 0;
        u16 u16Sig = 0;
        if (!StateSignal(r, &u16Equip, &u16Sig) || u16Equip == 0) {
            continue;
        }
        bool bKnown = false;
        for (u16 i = 0; i < u16Equips && !bKnown; ++i) {
            bKnown = au16Equips[i] == u16Equip;
        }
        if (!bKnown) {
            au16Equips[u16Equips++] = u16Equip;
        }
    }
    for (u16 e = 0; e < u16Equips; ++e) {
        u16 au16Sigs[0xFF] = {};
        u16 u16Sigs = 0;
        for (u16 r = 1; r < m_u16Rows; ++r) {
            u16 u16Equip = 0;
            u16 u16Sig = 0;
            if (!StateSignal(r, &u16Equip, &u16Sig) || u16Equip != au16Equips[e]) {
                continue;
            }
            bool bKnown = false;
            for (u16 i = 0; i < u16Sigs && !bKnown; ++i) {
                bKnown = au16Sigs[i] == u16Sig;
            }
            if (!bKnown) {
                au16Sigs[u16Sigs++] = u16Sig;
            }
        }
        if (LUI_SendSigQuery(au16Equips[e], u16Sigs, au16Sigs, LUI_OWNER_CURRENT) == 0) {
            ++m_u8Outstanding;
        }
    }
}

void CBarMenuDoTest::OnQueryTimeout(void *, CIvraMenuBase **)
{
    /* the outputs not answered for are shown open */
    m_u8Outstanding = 0;
    m_u8State = 3;
    Draw();
}

void CBarMenuDoTest::OnQueryReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_QUERY_SIG || m_pu8Values == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len >= 6 && Rd16(pu8) == 0) {
        const u16 u16Equip = Rd16(pu8 + 2);
        for (u16 r = 1; r < m_u16Rows; ++r) {
            u16 u16RowEquip = 0;
            u16 u16RowSig = 0;
            if (!StateSignal(r, &u16RowEquip, &u16RowSig) || u16RowEquip != u16Equip) {
                continue;
            }
            /* a state is four bytes, its low byte the output's state */
            const u8 *pu8Entry = LUI_FindReplyEntry(pu8, u16Len, u16RowSig);
            if (pu8Entry != nullptr && Rd16(pu8Entry + 2) == 4) {
                m_pu8Values[r + 1] = pu8Entry[4];
            }
        }
    }
    if (m_u8Outstanding > 0) {
        --m_u8Outstanding;
    }
    if (m_u8Outstanding == 0) {
        m_u8State = 3;
        Draw();
    }
}

void CBarMenuDoTest::OnLeave(void *, CIvraMenuBase **)
{
    FreeValues();
    m_u8Saved = 0;
    m_u8Item = 0;
    m_u8Shown = 1;
    m_u8Outstanding = 0;
    m_u8State = 0;
    /* normal control takes the relays again at its next write; they are not written back here */
    IVRA_SetDoTestMode(0);
}

void CBarMenuDoTest::Draw()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pFrame == nullptr || pDisplay == nullptr || m_pu8Values == nullptr) {
        return;
    }
    const u8 u8Bar = (m_u8Shown > 1) ? 1 : 0;
    if (u8Bar != 0) {
        pFrame->DrawScrollBar(m_u8Item, m_u8Shown, 1);
    }
    if (m_u8State == 3) {
        m_u8Saved = m_pu8Values[m_u8Item];
    }
    const u8 u8Value = m_pu8Values[m_u8Item];
    char szLabel[48] = {};
    char szValue[24] = {};
    if (m_u8Item == 0) {
        (void)snprintf(szLabel, sizeof(szLabel), "%s", Text(kTextTestEnable));
        (void)snprintf(szValue, sizeof(szValue), "%s", Text((u8Value == 1) ? kTextYes : kTextNo));
    } else if (m_u8Item == 1) {
        (void)snprintf(szLabel, sizeof(szLabel), "%s", Text(kTextTestDuration));
        (void)snprintf(szValue, sizeof(szValue), "%d%s", u8Value, "Min");
    } else {
        const CIvraCfg *pCfg = IvraGetCfgInstance();
        const char *pszName = (pCfg != nullptr)
                                  ? RelayName(pCfg->GetDoDevId(static_cast<u16>(m_u8Item - 1)), pFrame->GetLanguage())
                                  : nullptr;
        if (pszName != nullptr && pszName[0] != '\0') {
            (void)snprintf(szLabel, sizeof(szLabel), "%s", pszName);
        } else {
            (void)snprintf(szLabel, sizeof(szLabel), "%s%d", Text(kTextAlm), m_u8Item - 1);
        }
        (void)snprintf(szValue, sizeof(szValue), "%s", Text((u8Value == 1) ? kTextClose : kTextOpen));
    }
    DrawLabel(szLabel, u8Bar);
    if (m_u8Item != 1 || m_u8State != 4) {
        DrawBottom(szValue, (m_u8State == 4) ? 1 : 0, u8Bar);
        return;
    }
    /* only the number inverted: the whole text inverted, then the unit over its end in normal colours */
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16CellW = static_cast<u16>(stM.u16CellKey & 0xFFu);
    const u16 u16LineH = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    const u16 u16Right = static_cast<u16>((stM.u16Width > kMinutesRightGap) ? stM.u16Width - kMinutesRightGap : 0);
    const u16 u16Y = BottomY();
    LuiTextStyle stNormal = {LUI_STYLE_FLAGS(LUI_ALIGN_LEFT), 0, 0xFF, stM.u16FontKey};
    LuiTextStyle stInverted = {LUI_STYLE_FLAGS(LUI_ALIGN_LEFT), 0xFF, 0, stM.u16FontKey};
    LuiRect stBlank = {0, u16Y, u16Right, u16LineH};
    (void)pDisplay->DrawTextInRect(&stBlank, &stNormal, " ");
    const u32 u32TextW = pDisplay->GetTextCells(szValue) * u16CellW;
    const u32 u32UnitW = pDisplay->GetTextCells("Min") * u16CellW;
    if (u32TextW > u16Right) {
        return;
    }
    LuiRect stText = {static_cast<u16>(u16Right - u32TextW), u16Y, static_cast<u16>(u32TextW), u16LineH};
    (void)pDisplay->DrawTextInRect(&stText, &stInverted, szValue);
    LuiRect stUnit = {static_cast<u16>(u16Right - u32UnitW), u16Y, static_cast<u16>(u32UnitW), u16LineH};
    (void)pDisplay->DrawTextInRect(&stUnit, &stNormal, "Min");
}

void CBarMenuDoTest::OnKeyUpState3(void *, CIvraMenuBase **)
{
    if (m_u8Shown == 0) {
        return;
    }
    m_u8Item = (m_u8Item == 0 || m_u8Item >= m_u8Shown) ? static_cast<u8>(m_u8Shown - 1) : static_cast<u8>(m_u8Item - 1);
    Draw();
}

void CBarMenuDoTest::OnKeyDownState3(void *, CIvraMenuBase **)
{
    if (m_u8Shown == 0) {
        return;
    }
    m_u8Item = (m_u8Item + 1u >= m_u8Shown) ? 0 : static_cast<u8>(m_u8Item + 1);
    Draw();
}

void CBarMenuDoTest::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    if (m_pu8Values == nullptr) {
        return;
    }
    m_u8State = 4;
    Draw();
}

void CBarMenuDoTest::OnKeyUpState4(void *, CIvraMenuBase **)
{
    if (m_pu8Values == nullptr) {
        return;
    }
    u8 &u8Value = m_pu8Values[m_u8Item];
    if (m_u8Item == 1) {
        u8Value = (u8Value >= LUI_DO_TEST_MAX_MIN) ? 1 : static_cast<u8>(u8Value + 1);
    } else {
        u8Value = (u8Value == 1) ? 0 : 1;
    }
    Draw();
}

void CBarMenuDoTest::OnKeyDownState4(void *, CIvraMenuBase **)
{
    if (m_pu8Values == nullptr) {
        return;
    }
    u8 &u8Value = m_pu8Values[m_u8Item];
    if (m_u8Item == 1) {
        u8Value = (u8Value <= 1) ? LUI_DO_TEST_MAX_MIN : static_cast<u8>(u8Value - 1);
    } else {
        u8Value = (u8Value == 1) ? 0 : 1;
    }
    Draw();
}

void CBarMenuDoTest::OnEscapeState4(void *, CIvraMenuBase **)
{
    if (m_pu8Values == nullptr) {
        return;
    }
    m_u8State = 3;
    m_pu8Values[m_u8Item] = m_u8Saved;
    Draw();
}

void CBarMenuDoTest::ApplyEnable()
{
    m_u8State = 3;
    const u8 u8On = (m_pu8Values[0] == 1) ? 1 : 0;
    IVRA_SetDoTestMode(u8On);
    m_u8Shown = (u8On != 0) ? static_cast<u8>(m_u16Rows + 1u) : 1;
    char szText[24] = {};
    (void)snprintf(szText, sizeof(szText), "%s %s", "Test DO", (u8On != 0) ? "Enable" : "Disable");
    LogStep(szText, false);
}

void CBarMenuDoTest::ApplyDuration()
{
    m_u8State = 3;
    char szText[24] = {};
    (void)snprintf(szText, sizeof(szText), "Test DO %dMin", m_pu8Values[1]);
    LogStep(szText, false);
    m_u32Remaining = static_cast<u32>(m_pu8Values[1]) * LUI_DO_TEST_TICKS_PER_MIN;
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->ResetTimeoutCounter(LUI_TO_RETURN);
        pFrame->ResetTimeoutCounter(LUI_TO_PERIOD);
    }
}

void CBarMenuDoTest::WriteOutput()
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const u16 u16Row = static_cast<u16>(m_u8Item - 1);
    const u8 u8Value = m_pu8Values[m_u8Item];
    const char *pszState = (u8Value == 1) ? "close" : "open";
    const u16 u16Channel = (pCfg != nullptr) ? pCfg->GetDoDevId(u16Row) : 0;
    if (IVRA_DoWrite(u16Channel, u8Value, 1) != 0) {
        LUI_LOG(kLogLevel, "do%d %s test fail", u16Row, pszState);
        m_pu8Values[m_u8Item] = m_u8Saved;
        return;
    }
    u16 u16Equip = 0;
    u16 u16Sig = 0;
    if (StateSignal(u16Row, &u16Equip, &u16Sig)) {
        /* the system's output status follows the test */
        const u32 u32State = u8Value;
        (void)LUI_SendSetSigValue(u16Equip, u16Sig, &u32State, sizeof(u32State), LUI_OWNER_CURRENT);
    }
    char szText[20] = {};
    (void)snprintf(szText, sizeof(szText), "Test DO %d %s", u16Row, pszState);
    LogStep(szText, true);
    m_u8State = 3;
}

void CBarMenuDoTest::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    if (m_pu8Values == nullptr) {
        return;
    }
    if (m_u8Item == 0) {
        ApplyEnable();
    } else if (m_u8Item == 1) {
        ApplyDuration();
    } else {
        WriteOutput();
    }
    Draw();
}

void CBarMenuDoTest::Countdown()
{
    if (m_u32Remaining == 0) {
        return;
    }
    --m_u32Remaining;
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->ResetTimeoutCounter(LUI_TO_RETURN);
        pFrame->ResetTimeoutCounter(LUI_TO_PERIOD);
    }
}

void CBarMenuDoTest::OnTickState3(void *, CIvraMenuBase **) { Countdown(); }

void CBarMenuDoTest::OnEventState4(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot)
{
    CIvraBaseMenuSetSig::OnEventState4(u8Event, pParam, ppSlot);
    if (u8Event == LUI_EVT_TICK) {
        Countdown();
    }
}
