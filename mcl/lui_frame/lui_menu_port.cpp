/* The serial-port menus. */
#include "lui_menu_port.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port_res.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

// Lists the serial ports and edits the mode and protocol of one of them through messages to the
// port manager. The list menu queries all ports, copies the entries from the answer and opens a
// port menu with the values of the chosen entry. In the port menu state 3 browses the items, 4
// edits a value and 5 waits for the answer to a change. m_u16Saved holds the value to fall back
// to, so cancelling, a refusal and a time-out all end in PutBackSaved. Coming back to the list
// queries the ports again.
constexpr u32 kTextNoControlInfo = 3;
constexpr u32 kTextPortMode = 95;
constexpr u32 kTextProtocolType = 96;
constexpr u32 kTextManual = 97;
constexpr u32 kTextAutomatic = 98;
constexpr u8 kLogLevel = 4;
constexpr u8 kMemLogLevel = 3;
/* the operation log keeps a change's text to this many characters */
constexpr size_t kOperTextLen = 19;

// Low byte first: 34 12 in hex reads as 0x1234. The caller must have checked that two bytes are
// there.
u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u8 Language()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    return (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
}

/* A request to the port manager with this menu as owner: 0, or the error (the message freed). */
u16 SendToPortManager(u16 u16Type, const u16 *pu16Words, u16 u16Count)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return LUI_ERR_NULL;
    }
    // Two bytes for each word, so three words make a payload of 6.
    MsgHead *pstMsg = pFrame->AllocMsg(u16Type, static_cast<u16>(2u * u16Count));
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(pu16Words[i], &pu8);
    }
    const u16 u16Ret = pFrame->SendMsg(IVRA_MODULE_PORT_MANAGER, pstMsg, LUI_OWNER_CURRENT);
    // A message that could not be sent is still owned here; after a successful send it must not be
    // touched.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

// Gives a blank instead of null, so the result can go straight to the drawing calls.
const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : " ";
}

}  // namespace

/* ---- the mode and protocol of one port ---- */

CBarMenuProtSet::CBarMenuProtSet(u16 u16PortId, u16 u16Mode, u16 u16Protocol, u8 u8AccessLevel)
    : m_u16Mode(u16Mode), m_u16PortId(u16PortId), m_u16Protocol(u16Protocol)
{
    m_u8AccessLevel = u8AccessLevel;
}

CIvraMenuBase *CBarMenuProtSet::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CBarMenuProtSet::DrawTitleText(const char *pszText) { LUI_ClearAndDrawTitle(pszText); }

void CBarMenuProtSet::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    LUI_DrawLineText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

void CBarMenuProtSet::DrawBottom(const char *pszText, u8 u8Inverse, u8 u8ScrollBar)
{
    LUI_DrawBottomText(pszText, u8Inverse, u8ScrollBar);
}

void CBarMenuProtSet::SendOperLogText(const char *pszText) const
{
    (void)LUI_SendOperLogText(pszText, LUI_OWNER_CURRENT);
}

void CBarMenuProtSet::Show(void *, CIvraMenuBase **)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    const char *pszName = (pRes != nullptr) ? pRes->GetPortName(m_u16PortId, Language()) : nullptr;
    DrawTitleText((pszName != nullptr) ? pszName : " ");
    // The count comes before Draw, which decides on the scroll bar by it; state 3 is also set
    // first, because Draw then records the shown value as the saved one.
    CountItems();
    m_u8State = 3;
    Draw();
}

void CBarMenuProtSet::OnLeave(void *, CIvraMenuBase **) { m_u8State = 0; }

void CBarMenuProtSet::Draw()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    const u8 u8Bar = (m_u8ItemCount >= 2) ? 1 : 0;
    if (u8Bar != 0 && pFrame != nullptr) {
        pFrame->DrawScrollBar(m_u8Item, m_u8ItemCount, 1);
    }
    // While browsing, each drawing saves the value it shows. In state 4 this is skipped, so the
    // saved value survives the steps of the edit: mode 1 stepped to 0 goes back to 1 on Escape.
    if (m_u8State == 3) {
        m_u16Saved = (m_u8Item == 0) ? m_u16Mode : m_u16Protocol;
    }
    const char *pszTitle = nullptr;
    const char *pszValue = nullptr;
    if (m_u8Item == 0) {
        pszTitle = Text(kTextPortMode);
        pszValue = Text((m_u16Mode == 1) ? kTextManual : kTextAutomatic);
    } else {
        const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
        pszTitle = Text(kTextProtocolType);
        pszValue = (pRes != nullptr) ? pRes->GetProtocolName(static_cast<u8>(m_u16Protocol), Language()) : nullptr;
        // The name lookup takes one byte, so protocol 0x101 would be shown under the name of
        // protocol 1; values above 0xFF are left blank.
        if (pszValue == nullptr || m_u16Protocol > 0xFF) {
            pszValue = " ";
        }
    }
    DrawLabel(pszTitle, u8Bar);
    // The value is inverted only while it is being edited.
    DrawBottom(pszValue, (m_u8State == 4) ? 1 : 0, u8Bar);
}

// Changes the value in memory only; nothing is sent until Enter is pressed in state 4.
void CBarMenuProtSet::Step(bool bUp)
{
    if (m_u8Item == 0) {
        m_u16Mode = (m_u16Mode == 1) ? 0 : 1;
        return;
    }
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    const u8 u8Count = (pRes != nullptr) ? pRes->GetPortProtocolCount(m_u16PortId) : 0;
    const u8 *pu8List = (pRes != nullptr) ? pRes->GetPortProtocols(m_u16PortId) : nullptr;
    if (u8Count == 0 || pu8List == nullptr) {
        return;   /* a port without a protocol list keeps its protocol */
    }
    s32 s32At = -1;
    for (u8 i = 0; i < u8Count; ++i) {
        if (pu8List[i] == m_u16Protocol) {
            s32At = i;
            break;
        }
    }
    // With the list 2, 5, 7, Up from 7 wraps to 2 and Down from 2 wraps to 7. A protocol that is
    // not in the list, such as 9, enters it at 2 on Up and at 7 on Down.
    if (s32At < 0) {
        m_u16Protocol = bUp ? pu8List[0] : pu8List[u8Count - 1];
    } else if (bUp) {
        m_u16Protocol = pu8List[(s32At + 1) % u8Count];
    } else {
        m_u16Protocol = pu8List[(s32At == 0) ? u8Count - 1 : s32At - 1];
    }
}

// Relies on m_u8Item being the item the value was saved for. The state 3 key handlers keep this
// true by redrawing after each move.
void CBarMenuProtSet::PutBackSaved()
{
    if (m_u8Item == 0) {
        m_u16Mode = m_u16Saved;
    } else {
        m_u16Protocol = m_u16Saved;
    }
}

void CBarMenuProtSet::OnKeyUpState4(void *, CIvraMenuBase **)
{
    Step(true);
    Draw();
}

void CBarMenuProtSet::OnKeyDownState4(void *, CIvraMenuBase **)
{
    Step(false);
    Draw();
}

void CBarMenuProtSet::OnEscapeState4(void *, CIvraMenuBase **)
{
    // Must come before the drawing in state 3, which would otherwise save the edited value as the
    // one to fall back to.
    PutBackSaved();
    m_u8State = 3;
    Draw();
}

void CBarMenuProtSet::OnKeyUpState3(void *, CIvraMenuBase **)
{
    if (m_u8ItemCount == 0) {
        return;
    }
    // Up from the first item wraps to the last: item 0 of 2 becomes 1. An item beyond the count
    // also lands on the last one.
    m_u8Item = (m_u8Item == 0 || m_u8Item >= m_u8ItemCount) ? static_cast<u8>(m_u8ItemCount - 1)
                                                          : static_cast<u8>(m_u8Item - 1);
    Draw();
}

void CBarMenuProtSet::OnKeyDownState3(void *, CIvraMenuBase **)
{
    if (m_u8ItemCount == 0) {
        return;
    }
    // Down from the last item, or from one beyond the count, goes to the first.
    m_u8Item = (m_u8Item + 1u >= m_u8ItemCount) ? 0 : static_cast<u8>(m_u8Item + 1);
    Draw();
}

void CBarMenuProtSet::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    // The value saved by the last drawing in state 3 now stays fixed until the edit ends.
    m_u8State = 4;
    Draw();
}

void CBarMenuProtSet::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_PORT_SET_REPLY_TICKS);
    u16 u16Ret = 0;
    // Only the item being shown is sent, the mode with two words and the protocol with three, the
    // port id first in both.
    if (m_u8Item == 0) {
        const u16 au16[] = {m_u16PortId, m_u16Mode};
        u16Ret = SendToPortManager(IVRA_MSG_PORT_SET_COM_MODE, au16, 2);
    } else {
        const u16 au16[] = {m_u16PortId, m_u16Protocol, 1};
        u16Ret = SendToPortManager(IVRA_MSG_PORT_SET_PROTOCOL, au16, 3);
    }
    if (u16Ret != 0) {
        /* nothing went out: no answer will come, so the change fails here */
        PutBackSaved();
        LUI_LOG(kLogLevel, "set port=%d err=%d", m_u16PortId, u16Ret);
        // The state is still 4, so the old value appears inverted and can be changed again.
        Draw();
        return;
    }
    // Reached only when the request was accepted for sending.
    m_u8State = 5;
}

void CBarMenuProtSet::LogChange() const
{
    // Longer texts are cut: "Port mode Manual" has 16 characters and fits, while "Protocol " takes
    // 9 and leaves 10 for the name.
    char szText[kOperTextLen + 1] = {};
    if (m_u8Item == 0) {
        (void)snprintf(szText, sizeof(szText), "%s %s", "Port mode", (m_u16Mode == 1) ? "Manual" : "Auto");
    } else {
        const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
        // The log takes the name in language 0, whatever language the display uses.
        const char *pszName = (pRes != nullptr && m_u16Protocol <= 0xFF)
                                  ? pRes->GetProtocolName(static_cast<u8>(m_u16Protocol), 0)
                                  : nullptr;
        (void)snprintf(szText, sizeof(szText), "%s %s", "Protocol", (pszName != nullptr) ? pszName : "");
    }
    SendOperLogText(szText);
}

void CBarMenuProtSet::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const bool bWhole = pstMsg->u16PayloadLen >= 4;
    // The result is at 0 and the port at 2. An answer under 4 bytes counts as result 0xFFFF and so
    // takes the refusal path.
    const u16 u16Result = bWhole ? Rd16(pu8) : 0xFFFFu;
    const u16 u16Port = bWhole ? Rd16(pu8 + 2) : 0;
    if (u16Result != 0 || u16Port != m_u16PortId) {
        /* a refusal, or the answer for another port: this port's change is not known to be made */
        m_u8State = 4;
        PutBackSaved();
        LUI_LOG(kLogLevel, "set port=%d err=%d", m_u16PortId, u16Result);
        Draw();
        return;
    }
    // The accepted value becomes the one to fall back to, and it is logged while the item and its
    // value are still those of the request.
    m_u16Saved = (m_u8Item == 0) ? m_u16Mode : m_u16Protocol;
    LogChange();
    CountItems();
    m_u8State = 3;
    Draw();
}

// Handled like a refusal: the old value returns and the item stays in editing, so Enter can send
// again.
void CBarMenuProtSet::OnSetTimeout(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    LUI_LOG(kLogLevel, "set port=%d timeout", m_u16PortId);
    PutBackSaved();
    Draw();
}

/* ---- the port list ---- */

CBarMenuPort::CBarMenuPort(u8 u8AccessLevel) : CIvraBaseMenuNormal(1, LUI_ALIGN_CENTRE, 0)
{
    m_u8AccessLevel = u8AccessLevel;
}

// The entry copy and the last port menu both belong to the list.
CBarMenuPort::~CBarMenuPort()
{
    FreeEntries();
    delete m_pPortMenu;
    m_pPortMenu = nullptr;
}

CIvraMenuBase *CBarMenuPort::Create(const void *pParam)
{
    // The parameter is one byte, the access level; without it the level is 1.
    const u8 u8Level = (pParam != nullptr) ? *static_cast<const u8 *>(pParam) : 1;
    return new (std::nothrow) CBarMenuPort(u8Level);
}

CIvraMenuBase *CBarMenuPort::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

// Clears the count together with the pointer, as the key handlers and GetItemText rely on the two
// agreeing.
void CBarMenuPort::FreeEntries()
{
    delete[] m_pu8Entries;
    m_pu8Entries = nullptr;
    m_u16Ports = 0;
}

void CBarMenuPort::SendQuery()
{
    const u16 au16[] = {0, 0};   /* every port */
    // When the query cannot be sent, the no-data text is shown at once instead of waiting for an
    // answer.
    if (SendToPortManager(IVRA_MSG_PORT_GET_INFO, au16, 2) != 0) {
        ShowNoData();
    }
}

// Draws no rows itself: state 3 waits, and OnReply draws the list once the ports are known.
void CBarMenuPort::Show()
{
    SetWindow(0, 0);
    m_u8State = 3;
    SendQuery();
}

void CBarMenuPort::OnLeave()
{
    m_u8State = 0;
    // Only the entries go; the port menu is kept until the next Enter or the destructor.
    FreeEntries();
}

void CBarMenuPort::ShowNoData()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    DrawNoData(Text(kTextNoControlInfo));
}

void CBarMenuPort::DrawNoData(const char *pszText) { LUI_DrawLineText(pszText, 0, 0, 1, LUI_ALIGN_CENTRE); }

void CBarMenuPort::DrawMenuTitle() { LUI_ClearAndDrawTitlePath(this); }

// The port menu inherits the access level of the list, and so the same password gate.
CBarMenuProtSet *CBarMenuPort::NewPortMenu(u16 u16PortId, u16 u16Mode, u16 u16Protocol)
{
    return new (std::nothrow) CBarMenuProtSet(u16PortId, u16Mode, u16Protocol, m_u8AccessLevel);
}

void CBarMenuPort::OnReply(void *pMsg)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pMsg);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_GET_INFO) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    // The result is at 2, the count at 4 and the entries start at 6. An answer too short for the
    // result counts as failed.
    const u16 u16Result = (u16Len >= 4) ? Rd16(pu8 + 2) : 0xFFFFu;
    const u16 u16Count = (u16Len >= 6) ? Rd16(pu8 + 4) : 0;
    const u16 u16Room = (u16Len >= 6) ? static_cast<u16>((u16Len - 6u) / LUI_PORT_ENTRY_LEN) : 0;
    // The stated count is limited to the entries the payload really holds: a count of 5 with room
    // for 3 takes 3, so the copy below never reads past the message.
    const u16 u16Take = (u16Count < u16Room) ? u16Count : u16Room;
    if (u16Result != 0 || u16Take == 0) {
        ShowNoData();
        return;
    }
    // The new block is obtained before the old entries are freed, so a failed allocation does not
    // destroy them.
    u8 *pu8Copy = new (std::nothrow) u8[u16Take * LUI_PORT_ENTRY_LEN];
    if (pu8Copy == nullptr) {
        LUI_LOG(kMemLogLevel, "memerr");
        ShowNoData();
        return;
    }
    FreeEntries();
    // The entries are copied because drawing and Enter need them after this call has ended.
    memcpy(pu8Copy, pu8 + 6, u16Take * LUI_PORT_ENTRY_LEN);
    m_pu8Entries = pu8Copy;
    m_u16Ports = u16Take;
    // The cursor is kept when its row still exists; with the cursor at 4 and only 3 ports in the
    // answer, the list starts from the top.
    if (m_u8Cursor >= m_u16Ports) {
        SetWindow(0, 0);
    }
    m_u8State = 2;
    DrawMenuTitle();
    RedrawTextItems(m_u16Ports);
}

void CBarMenuPort::OnReplyTimeout() { ShowNoData(); }

// Queries again because the port menu may have changed a mode or protocol. Unlike Show it does not
// reset the window, so the cursor can stay on the same port.
void CBarMenuPort::OnReturn()
{
    m_u8State = 3;
    SendQuery();
    DrawMenuTitle();
}

void CBarMenuPort::OnEnterKey(const LuiKeyEvent *)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr || m_pu8Entries == nullptr || m_u8Cursor >= m_u16Ports) {
        return;
    }
    const u8 *pu8Entry = m_pu8Entries + m_u8Cursor * LUI_PORT_ENTRY_LEN;
    delete m_pPortMenu;
    // In an entry the port id is at 0, the mode at 2 and the protocol at 5; the byte at 4 is
    // skipped.
    m_pPortMenu = NewPortMenu(Rd16(pu8Entry), Rd16(pu8Entry + 2), Rd16(pu8Entry + 5));
    // On a failed allocation the state is left as it was and the list stays usable.
    if (m_pPortMenu == nullptr) {
        return;
    }
    // Set before entering, as the port menu returns through its parent.
    m_pPortMenu->SetParent(this);
    m_u8State = 4;
    CIvraMenuBase *pMenu = m_pPortMenu;
    pFrame->EnterMenu(&pMenu, LUI_EVT_ENTER, nullptr);
}

void CBarMenuPort::OnKeyUp(const LuiKeyEvent *)
{
    MoveCursorUp(m_u16Ports, 0);
    RedrawTextItems(m_u16Ports);
}

void CBarMenuPort::OnKeyDown(const LuiKeyEvent *)
{
    MoveCursorDown(m_u16Ports, 0);
    RedrawTextItems(m_u16Ports);
}

const char *CBarMenuPort::GetItemText(u16 u16Index)
{
    // Null marks an index without an entry, while a port that has no name gets a blank row.
    if (m_pu8Entries == nullptr || u16Index >= m_u16Ports) {
        return nullptr;
    }
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    const char *pszName =
        (pRes != nullptr) ? pRes->GetPortName(Rd16(m_pu8Entries + u16Index * LUI_PORT_ENTRY_LEN), Language()) : nullptr;
    return (pszName != nullptr) ? pszName : " ";
}
