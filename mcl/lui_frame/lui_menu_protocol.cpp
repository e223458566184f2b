/* The protocol-parameter menu and its strategies. */
#include "lui_menu_protocol.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_msg_types.h"
#include "ivra_port_res.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"

namespace {

constexpr u32 kTextBaudRate = 99;
constexpr u32 kTextAddress = 100;
constexpr u32 kTextIpAddress = 101;
constexpr u32 kTextPortNumber = 102;
constexpr u32 kTextParity = 104;
constexpr u32 kTextPhone = 105;
/* the common texts of the parity indexes */
constexpr u32 kParityTexts[] = {108, 107, 106, 109, 110};
// Log names for the parity setting. Like kParityTexts, the table is indexed by the position in the
// port's parity list, not by the parity code, so callers check for an index below 5 first.
const char *const kParityNames[] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr u8 kLogLevel = 4;
// Length limit handed to LogText for the composed log texts; longer ones are cut to 19 characters
// plus the terminator.
constexpr size_t kOperTextLen = 19;
constexpr u16 kTitleSize = 47;
constexpr u16 kPhoneArea = LUI_PROTO_PHONES * LUI_PROTO_PHONE_LEN;   /* 200 */
constexpr u16 kIpItemX = 20;

// Little-endian read, the counterpart of IVRA_PutU16LE: the bytes 0x34 0x12 give 0x1234. It checks
// no length, so the callers test u16PayloadLen beforehand.
u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Rd32(const u8 *p)
{
    // Each byte is widened to u32 before the shift; a plain int shifted by 24 would overflow for a
    // top byte of 0x80 or more.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

const char *Text(u32 u32Id)
{
    // A missing text becomes a blank, so the result can go straight into a %s.
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : " ";
}

void Title(u32 u32Id, char *pszBuf, u16 u16Size)
{
    if (pszBuf != nullptr && u16Size != 0) {
        (void)snprintf(pszBuf, u16Size, "%s", Text(u32Id));
    }
}

/* The position of a code in a list; 0 when it is not there. */
u16 IndexOf(const u8 *pu8List, u8 u8Count, u16 u16Code)
{
    // A null list, an empty list and an unknown code all give 0, so a code the port does not list
    // is shown as the first entry.
    for (u8 i = 0; pu8List != nullptr && i < u8Count; ++i) {
        if (pu8List[i] == u16Code) {
            return i;
        }
    }
    return 0;
}

/* The code at an index of a list; keep when the index is not in the list. */
u16 CodeAt(const u8 *pu8List, u8 u8Count, u16 u16Index)
{
    // Counterpart of IndexOf. With the list {3, 4, 6}, code 6 becomes index 2 on reading and index
    // 2 becomes code 6 again on sending; index 3 gives LUI_PROTO_KEEP, which changes nothing at
    // the port.
    return (pu8List != nullptr && u16Index < u8Count) ? pu8List[u16Index] : LUI_PROTO_KEEP;
}

u16 BaudIndex(u8 u8Type, u16 u16Code)
{
    // The menu holds list positions rather than codes, so that stepping by one moves to the next
    // rate the protocol type supports. BaudCode turns the position back into a code.
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    return (pRes != nullptr) ? IndexOf(pRes->GetBaudList(u8Type), pRes->GetBaudCount(u8Type), u16Code) : 0;
}
u16 BaudCode(u8 u8Type, u16 u16Index)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    return (pRes != nullptr) ? CodeAt(pRes->GetBaudList(u8Type), pRes->GetBaudCount(u8Type), u16Index) : LUI_PROTO_KEEP;
}
u16 ParityIndex(u8 u8Type, u16 u16Code)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    return (pRes != nullptr) ? IndexOf(pRes->GetParityList(u8Type), pRes->GetParityCount(u8Type), u16Code) : 0;
}
u16 ParityCode(u8 u8Type, u16 u16Index)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    return (pRes != nullptr) ? CodeAt(pRes->GetParityList(u8Type), pRes->GetParityCount(u8Type), u16Index)
                             : LUI_PROTO_KEEP;
}
/* 0 .. count - 1 of a list (0 .. 0 for an empty one). */
void ListRange(u8 u8Count, u32 *pu32Max, u32 *pu32Min)
{
    *pu32Max = (u8Count != 0) ? u8Count - 1u : 0;
    *pu32Min = 0;
}
const char *BaudText(u8 u8Type, u16 u16Index)
{
    const u16 u16Code = BaudCode(u8Type, u16Index);
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    // An index outside the list comes back as LUI_PROTO_KEEP, which is no baud code, so the text
    // of code 0 is taken instead.
    return (pRes != nullptr) ? pRes->GetBaudText(static_cast<u8>((u16Code == LUI_PROTO_KEEP) ? 0 : u16Code)) : " ";
}
const char *ProtocolName(u16 u16Protocol)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    // The name lookup takes a u8; a larger protocol number is turned away here, since the cast
    // would cut it down to some other protocol's number.
    const char *psz = (pRes != nullptr && u16Protocol <= 0xFF) ? pRes->GetProtocolName(static_cast<u8>(u16Protocol), 0)
                                                               : nullptr;
    return (psz != nullptr) ? psz : "";
}

/* The 0x61A request to a port task, owner the current menu: 0 or the error (the message freed). */
u16 SendLink(u16 u16Module, const u8 *pu8Payload, u16 u16Len)
{
    // Common send path of the strategies' set requests. A nonzero return means that nothing went
    // out and no answer is to be expected, which OnEnterKeyState4 relies on.
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return LUI_ERR_NULL;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_PORT_SET_LINK, u16Len);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    const u16 u16Ret = pFrame->SendMsg(u16Module, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        // Only a failed send leaves the message with this function; after a successful one it must
        // not be touched or freed here.
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

void LogText(CLuiPortocolSet::OperLogSender pfnSend, const char *pszText, size_t uMax)
{
    // Sized for the longest text logged, a whole phone number. uMax + 1 is used as the size for
    // snprintf, so uMax may not exceed LUI_PROTO_PHONE_LEN.
    char szText[LUI_PROTO_PHONE_LEN + 1] = {};
    (void)snprintf(szText, uMax + 1, "%s", pszText);
    (void)((pfnSend != nullptr) ? pfnSend : LUI_SendOperLogText)(szText, LUI_OWNER_CURRENT);
}

// Hands the menu a pointer to the strategy's own member, not a copy. Step writes through it, so an
// edit changes the working value at once and RestoreValues is what undoes it.
void SetField(void **ppValue, u8 *pu8Kind, u8 *pu8Width, void *pValue, u8 u8Kind, u8 u8Width)
{
    *ppValue = pValue;
    *pu8Kind = u8Kind;
    *pu8Width = u8Width;
}

}  // namespace

/* ---- the strategy's defaults ---- */

void CLuiPortocolSet::ParseQueryReply(const MsgHead *) {}
// Reports success although nothing is sent; a strategy that can change something overrides it.
u16 CLuiPortocolSet::SendSetRequest(u16, u16, u8) { return 0; }
void CLuiPortocolSet::LogChange(u8) {}
void CLuiPortocolSet::RestoreValues() {}
void CLuiPortocolSet::SaveValues() {}
// Returns 0 without setting the pointer. Draw and Step therefore preset pValue to null and test it
// as well as the return value.
u16 CLuiPortocolSet::GetItemField(u8, u8 *, u8 *, void **) { return 0; }
u16 CLuiPortocolSet::GetItemRange(u8, u32 *, u32 *) { return 0; }
// Only fields of kind LUI_PROTO_KIND_CHOICE are shown through this text, so a strategy without
// such fields can keep the default.
const char *CLuiPortocolSet::GetValueText(u8, u32) { return ""; }
const char *CLuiPortocolSet::GetExtraText() { return ""; }
void CLuiPortocolSet::GetFieldTitle(u8, char *, u16) {}

/* ---- Modbus, M/S, YDN ---- */

void CLuiPortocolNormal::ParseQueryReply(const MsgHead *pstReply)
{
    // Bytes 4 to 5 hold the baud code and 6 to 7 the address, hence at least 8 bytes. A shorter
    // reply leaves the values held as they are.
    if (pstReply == nullptr || pstReply->u16PayloadLen < 8) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    m_u16Baud = BaudIndex(static_cast<u8>(m_u16Protocol), Rd16(pu8 + 4));
    m_u16Address = Rd16(pu8 + 6);
}

u16 CLuiPortocolNormal::SendSetRequest(u16 u16Module, u16 u16Tag, u8 u8Item)
{
    u8 au8[6];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Tag, &pu8);
    // The request carries the address before the baud code, the other way round from the reply.
    // Only the item under the cursor gets a real value: for item 0 with baud code 5 the fields are
    // tag, LUI_PROTO_KEEP, 5.
    IVRA_PutU16LE((u8Item == 1) ? m_u16Address : LUI_PROTO_KEEP, &pu8);
    IVRA_PutU16LE((u8Item == 0) ? BaudCode(static_cast<u8>(m_u16Protocol), m_u16Baud) : LUI_PROTO_KEEP, &pu8);
    return SendLink(u16Module, au8, sizeof(au8));
}

void CLuiPortocolNormal::LogChange(u8 u8Item)
{
    char szText[64] = {};
    if (u8Item == 0) {
        (void)snprintf(szText, sizeof(szText), "%s %s", ProtocolName(m_u16Protocol),
                       BaudText(static_cast<u8>(m_u16Protocol), m_u16Baud));
    } else {
        (void)snprintf(szText, sizeof(szText), "%s %d", ProtocolName(m_u16Protocol), m_u16Address);
    }
    // Built in 64 bytes first and cut to 19 characters only here, so a long protocol name can push
    // the value out of the logged text.
    LogText(m_pfnOperLog, szText, kOperTextLen);
}

// Goes back to the values of the last SaveValues, which the menu calls when it draws in state 3
// and when a change is accepted.
void CLuiPortocolNormal::RestoreValues()
{
    m_u16Baud = m_u16SavedBaud;
    m_u16Address = m_u16SavedAddress;
}

void CLuiPortocolNormal::SaveValues()
{
    m_u16SavedBaud = m_u16Baud;
    m_u16SavedAddress = m_u16Address;
}

u16 CLuiPortocolNormal::GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue)
{
    if (u8Item == 0) {
        SetField(ppValue, pu8Kind, pu8Width, &m_u16Baud, LUI_PROTO_KIND_CHOICE, 2);
    } else if (u8Item == 1) {
        SetField(ppValue, pu8Kind, pu8Width, &m_u16Address, LUI_PROTO_KIND_U16, 2);
    } else {
        // A nonzero return tells the menu that the item has no field; Draw then shows no value and
        // Step changes nothing.
        return 1;
    }
    return 0;
}

u16 CLuiPortocolNormal::GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min)
{
    if (u8Item == 0) {
        const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
        ListRange((pRes != nullptr) ? pRes->GetBaudCount(static_cast<u8>(m_u16Protocol)) : 0, pu32Max, pu32Min);
        return 0;
    }
    if (u8Item == 1) {
        // Full u16 range as the starting point, which stays in force when there is no port
        // resource table to narrow it.
        u16 u16Max = 0xFFFF;
        u16 u16Min = 0;
        const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
        if (pRes != nullptr) {
            (void)pRes->GetAddressRange(static_cast<u8>(m_u16Protocol), &u16Max, &u16Min);
        }
        *pu32Max = u16Max;
        *pu32Min = u16Min;
        return 0;
    }
    return 1;
}

const char *CLuiPortocolNormal::GetValueText(u8 u8Item, u32 u32Value)
{
    // Only the baud rate is a choice with a text; the address is printed as a number by DrawValue.
    return (u8Item == 0) ? BaudText(static_cast<u8>(m_u16Protocol), static_cast<u16>(u32Value)) : " ";
}

void CLuiPortocolNormal::GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size)
{
    Title((u8Item == 0) ? kTextBaudRate : kTextAddress, pszBuf, u16Size);
}

/* ---- EOC serial ---- */

void CLuiPortocolEocTpe::ParseQueryReply(const MsgHead *pstReply)
{
    if (pstReply == nullptr || pstReply->u16PayloadLen < 8) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    // The two codes stand in the order parity, baud, which is also the item order of this
    // strategy: item 0 is the parity, item 1 the baud rate.
    m_u16Parity = ParityIndex(LUI_PROTO_EOC_TPE, Rd16(pu8 + 4));
    m_u16Baud = BaudIndex(LUI_PROTO_EOC_TPE, Rd16(pu8 + 6));
}

u16 CLuiPortocolEocTpe::SendCodes(u16 u16Module, u8 u8Item, u8 u8SendType, const u8 *pu8Extra, u16 u16ExtraLen)
{
    // Room for the 6 header bytes and the 200 bytes of the phone area, 206 in all, so one buffer
    // serves both the serial and the modem request.
    u8 au8[6 + kPhoneArea] = {};
    u8 *pu8 = au8;
    IVRA_PutU16LE(LUI_PROTO_QUERY_TAG, &pu8);
    // u8SendType selects the lists in which the indexes are turned into codes. For an item above 1
    // both codes go as LUI_PROTO_KEEP and only the extra bytes carry a change.
    IVRA_PutU16LE((u8Item == 0) ? ParityCode(u8SendType, m_u16Parity) : LUI_PROTO_KEEP, &pu8);
    IVRA_PutU16LE((u8Item == 1) ? BaudCode(u8SendType, m_u16Baud) : LUI_PROTO_KEEP, &pu8);
    if (pu8Extra != nullptr && u16ExtraLen <= kPhoneArea) {
        memcpy(pu8, pu8Extra, u16ExtraLen);
    }
    return SendLink(u16Module, au8, static_cast<u16>(6u + ((pu8Extra != nullptr) ? u16ExtraLen : 0u)));
}

u16 CLuiPortocolEocTpe::SendSetRequest(u16 u16Module, u16, u8 u8Item)
{
    // The tag passed by the menu is not used; SendCodes puts LUI_PROTO_QUERY_TAG in its place.
    return SendCodes(u16Module, u8Item, LUI_PROTO_EOC_TPE, nullptr, 0);
}

void CLuiPortocolEocTpe::LogChange(u8 u8Item)
{
    char szText[64] = {};
    if (u8Item == 0) {
        (void)snprintf(szText, sizeof(szText), "%s %s", "Eoc parity",
                       (m_u16Parity < 5) ? kParityNames[m_u16Parity] : "");
    } else {
        (void)snprintf(szText, sizeof(szText), "%s %s", "Eoc baud", BaudText(LUI_PROTO_EOC_TPE, m_u16Baud));
    }
    LogText(m_pfnOperLog, szText, kOperTextLen);
}

void CLuiPortocolEocTpe::RestoreValues()
{
    m_u16Parity = m_u16SavedParity;
    m_u16Baud = m_u16SavedBaud;
}

void CLuiPortocolEocTpe::SaveValues()
{
    m_u16SavedParity = m_u16Parity;
    m_u16SavedBaud = m_u16Baud;
}

u16 CLuiPortocolEocTpe::GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue)
{
    if (u8Item > 1) {
        // The modem strategy adds items from 2 on and handles them itself before it comes here.
        return 1;
    }
    SetField(ppValue, pu8Kind, pu8Width, (u8Item == 0) ? &m_u16Parity : &m_u16Baud, LUI_PROTO_KIND_CHOICE, 2);
    return 0;
}

u16 CLuiPortocolEocTpe::GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min)
{
    const CIvraPortResCfg *pRes = IvraGetPortResCfgInstance();
    if (u8Item == 0) {
        // Without a port resource table the count is 0 and the range 0 to 0, so stepping stays on
        // index 0.
        ListRange((pRes != nullptr) ? pRes->GetParityCount(LUI_PROTO_EOC_TPE) : 0, pu32Max, pu32Min);
        return 0;
    }
    if (u8Item == 1) {
        ListRange((pRes != nullptr) ? pRes->GetBaudCount(LUI_PROTO_EOC_TPE) : 0, pu32Max, pu32Min);
        return 0;
    }
    return 1;
}

const char *CLuiPortocolEocTpe::GetValueText(u8 u8Item, u32 u32Value)
{
    if (u8Item == 0) {
        // The bound is the size of kParityTexts; an index beyond it is shown as a blank.
        return (u32Value < 5) ? Text(kParityTexts[u32Value]) : " ";
    }
    return (u8Item == 1) ? BaudText(LUI_PROTO_EOC_TPE, static_cast<u16>(u32Value)) : " ";
}

void CLuiPortocolEocTpe::GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size)
{
    Title((u8Item == 0) ? kTextParity : kTextBaudRate, pszBuf, u16Size);
}

/* ---- EOC modem ---- */

void CLuiPortocolEocModem::ParseQueryReply(const MsgHead *pstReply)
{
    // The parity and baud rate lie where the serial reply has them. The phones follow from byte 8,
    // so they need a reply of 208 bytes; a reply of 8 to 207 bytes updates the two codes and keeps
    // the phones.
    CLuiPortocolEocTpe::ParseQueryReply(pstReply);
    if (pstReply != nullptr && pstReply->u16PayloadLen >= 8u + kPhoneArea) {
        memcpy(m_aszPhones, IVRA_MsgPayload(pstReply) + 8, kPhoneArea);
    }
}

u16 CLuiPortocolEocModem::SendSetRequest(u16 u16Module, u16, u8 u8Item)
{
    // The whole phone area goes with each change, even one of parity or baud rate, so m_aszPhones
    // must hold the current numbers whenever a request is sent.
    return SendCodes(u16Module, u8Item, LUI_PROTO_EOC_MODEM, reinterpret_cast<const u8 *>(&m_aszPhones[0][0]), kPhoneArea);
}

void CLuiPortocolEocModem::LogChange(u8 u8Item)
{
    if (u8Item >= 2 && u8Item < 2 + LUI_PROTO_PHONES) {
        // A phone field can fill its whole width without a terminator. The copy has one byte more,
        // zeroed, so that it can be logged as a string.
        char szPhone[LUI_PROTO_PHONE_LEN + 1] = {};
        memcpy(szPhone, m_aszPhones[u8Item - 2], LUI_PROTO_PHONE_LEN);
        LogText(m_pfnOperLog, szPhone, LUI_PROTO_PHONE_LEN);
        return;
    }
    CLuiPortocolEocTpe::LogChange(u8Item);
}

void CLuiPortocolEocModem::RestoreValues()
{
    CLuiPortocolEocTpe::RestoreValues();
    memcpy(m_aszPhones, m_aszSavedPhones, sizeof(m_aszPhones));
}

void CLuiPortocolEocModem::SaveValues()
{
    CLuiPortocolEocTpe::SaveValues();
    // The phones are saved and restored as one block, so giving up the edit of one number puts all
    // of them back to the last saved state.
    memcpy(m_aszSavedPhones, m_aszPhones, sizeof(m_aszPhones));
}

u16 CLuiPortocolEocModem::GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue)
{
    if (u8Item < 2) {
        return CLuiPortocolEocTpe::GetItemField(u8Item, pu8Kind, pu8Width, ppValue);
    }
    if (u8Item >= 2 + LUI_PROTO_PHONES) {
        return 1;
    }
    // Items from 2 on are the phones, so item 2 is m_aszPhones[0]. The width is the size of the
    // field, which the text item gets as its length.
    SetField(ppValue, pu8Kind, pu8Width, m_aszPhones[u8Item - 2], LUI_PROTO_KIND_TEXT, LUI_PROTO_PHONE_LEN);
    return 0;
}

void CLuiPortocolEocModem::GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size)
{
    if (u8Item < 2) {
        CLuiPortocolEocTpe::GetFieldTitle(u8Item, pszBuf, u16Size);
    } else if (pszBuf != nullptr && u16Size != 0) {
        (void)snprintf(pszBuf, u16Size, "%s%d", Text(kTextPhone), u8Item - 1);
    }
}

/* ---- EOC TCP ---- */

void CLuiPortocolEocTcp::ParseQueryReply(const MsgHead *pstReply)
{
    // The port is at bytes 3 to 4 and the address at 5 to 8, which makes 9 bytes the least. These
    // offsets are odd, so the values are put together byte by byte.
    if (pstReply == nullptr || pstReply->u16PayloadLen < 9) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstReply);
    m_u16Port = Rd16(pu8 + 3);
    m_u32Address = Rd32(pu8 + 5);
}

u16 CLuiPortocolEocTcp::SendSetRequest(u16 u16Module, u16, u8)
{
    /* every port number is a valid one: both values always go */
    u8 au8[8];
    u8 *pu8 = au8;
    // 2 bytes of tag, 2 of port and 4 of address fill the 8 bytes exactly. The order is port, then
    // address, although the address is item 0 in the menu.
    IVRA_PutU16LE(LUI_PROTO_QUERY_TAG, &pu8);
    IVRA_PutU16LE(m_u16Port, &pu8);
    IVRA_PutU32LE(m_u32Address, &pu8);
    return SendLink(u16Module, au8, sizeof(au8));
}

void CLuiPortocolEocTcp::LogChange(u8 u8Item)
{
    char szText[64] = {};
    // The top byte of the value is the first octet. With each octet padded to three places the
    // text is 4 + 15 = 19 characters, just what kOperTextLen lets through.
    if (u8Item == 0) {
        (void)snprintf(szText, sizeof(szText), "%s %3d.%3d.%3d.%3d", "Eoc", static_cast<int>(m_u32Address >> 24),
                       static_cast<int>((m_u32Address >> 16) & 0xFFu), static_cast<int>((m_u32Address >> 8) & 0xFFu),
                       static_cast<int>(m_u32Address & 0xFFu));
    } else {
        (void)snprintf(szText, sizeof(szText), "%s %d", "Eoc port", m_u16Port);
    }
    LogText(m_pfnOperLog, szText, kOperTextLen);
}

void CLuiPortocolEocTcp::RestoreValues()
{
    m_u32Address = m_u32SavedAddress;
    m_u16Port = m_u16SavedPort;
}

void CLuiPortocolEocTcp::SaveValues()
{
    m_u32SavedAddress = m_u32Address;
    m_u16SavedPort = m_u16Port;
}

u16 CLuiPortocolEocTcp::GetItemField(u8 u8Item, u8 *pu8Kind, u8 *pu8Width, void **ppValue)
{
    if (u8Item == 0) {
        SetField(ppValue, pu8Kind, pu8Width, &m_u32Address, LUI_PROTO_KIND_IPV4, 4);
    } else if (u8Item == 1) {
        SetField(ppValue, pu8Kind, pu8Width, &m_u16Port, LUI_PROTO_KIND_U16, 2);
    } else {
        return 1;
    }
    return 0;
}

u16 CLuiPortocolEocTcp::GetItemRange(u8 u8Item, u32 *pu32Max, u32 *pu32Min)
{
    // The address has no numeric range: it is edited octet by octet in its own item, and the
    // nonzero return keeps Step away from it.
    if (u8Item != 1) {
        return 1;
    }
    *pu32Max = 65535;
    *pu32Min = 1;
    return 0;
}

void CLuiPortocolEocTcp::GetFieldTitle(u8 u8Item, char *pszBuf, u16 u16Size)
{
    Title((u8Item == 0) ? kTextIpAddress : kTextPortNumber, pszBuf, u16Size);
}

/* ---- the menu ---- */

CBarMenuPortocolSet::CBarMenuPortocolSet(const LuiProtocolMenuParam *pstParam)
    : m_u16UartId((pstParam != nullptr) ? pstParam->u16UartId : 0),
      m_u16Module((pstParam != nullptr) ? pstParam->u16Module : 0),
      m_u8Protocol((pstParam != nullptr) ? pstParam->u8ProtocolType : 0)
{
    // Without a parameter the menu gets access level 1 and no option byte.
    m_u8AccessLevel = (pstParam != nullptr) ? pstParam->u8AccessLevel : 1;
    const u8 *pu8Option = (pstParam != nullptr) ? pstParam->pu8Option : nullptr;
    switch (m_u8Protocol) {
    case PORT_RES_PROTO_MODBUS:
        m_pStrategy = new (std::nothrow) CLuiPortocolNormal(m_u8Protocol);
        // Item 0 is the baud rate and item 1 the address, so a count of 1 hides the address. Here
        // that happens with no option byte or with a 0.
        m_u8Items = (pu8Option == nullptr || *pu8Option == 0) ? 1 : 2;
        break;
    case PORT_RES_PROTO_MS:
    case PORT_RES_PROTO_YDN:
        // Without the option byte these two protocols get no strategy and the menu stays empty.
        // With it, the value 2 hides the address and any other value shows both items.
        if (pu8Option != nullptr) {
            m_pStrategy = new (std::nothrow) CLuiPortocolNormal(m_u8Protocol);
            m_u8Items = (*pu8Option == 2) ? 1 : 2;
        }
        break;
    case LUI_PROTO_EOC_TPE:
        m_pStrategy = new (std::nothrow) CLuiPortocolEocTpe;
        m_u8Items = 2;
        break;
    case LUI_PROTO_EOC_TCP:
        m_pStrategy = new (std::nothrow) CLuiPortocolEocTcp;
        m_u8Items = 2;
        break;
    case LUI_PROTO_EOC_MODEM:
        m_pStrategy = new (std::nothrow) CLuiPortocolEocModem;
        // Parity and baud rate come first, then one item for each phone, matching the item numbers
        // in CLuiPortocolEocModem.
        m_u8Items = 2 + LUI_PROTO_PHONES;
        break;
    default:
        break;
    }
    // Covers an unknown protocol as well as a failed allocation. With 0 items the cursor keys do
    // nothing, and the other handlers test m_pStrategy for null.
    if (m_pStrategy == nullptr) {
        m_u8Items = 0;
    }
}

CBarMenuPortocolSet::~CBarMenuPortocolSet()
{
    // The edit item goes first, because a text item was given a pointer into the strategy's phone
    // buffer.
    DeleteEditItem();
    delete m_pStrategy;
    m_pStrategy = nullptr;
}

CIvraMenuBase *CBarMenuPortocolSet::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuPortocolSet(static_cast<const LuiProtocolMenuParam *>(pParam));
}

CIvraMenuBase *CBarMenuPortocolSet::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

void CBarMenuPortocolSet::DeleteEditItem()
{
    // The edit item is also linked as first child; the link is cleared before the delete so that
    // it does not point to freed memory.
    if (m_pFirstChild == m_pEdit) {
        m_pFirstChild = nullptr;
    }
    delete m_pEdit;
    m_pEdit = nullptr;
}

void CBarMenuPortocolSet::DrawMenuTitle() { LUI_ClearAndDrawTitlePath(this); }

void CBarMenuPortocolSet::DrawLabel(const char *pszText, u8 u8ScrollBar)
{
    LUI_DrawLineText(pszText, 0, u8ScrollBar, 1, LUI_ALIGN_CENTRE);
}

u16 CBarMenuPortocolSet::ValueY() const { return LUI_LineY(2); }

// The states set by this menu are 2 (waiting for the values), 3 (moving between items), 4
// (editing) and 5 (waiting for the answer to a change); OnLeave goes back to 0. Show asks the port
// task for the values and draws them only when the answer or the timeout comes.
void CBarMenuPortocolSet::Show(void *, CIvraMenuBase **)
{
    DrawMenuTitle();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    MsgHead *pstMsg = (pFrame != nullptr) ? pFrame->AllocMsg(IVRA_MSG_PORT_GET_INFO, 2) : nullptr;
    if (pstMsg != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(LUI_PROTO_QUERY_TAG, &pu8);
        if (pFrame->SendMsg(m_u16Module, pstMsg, LUI_OWNER_CURRENT) == 0) {
            m_u8State = 2;
            return;
        }
        // The send failed, so the message is still owned here.
        IVRA_MsgFree(pstMsg);
    }
    /* nothing went out: the values held are shown at once */
    m_u8State = 3;
    Draw();
}

void CBarMenuPortocolSet::OnLeave(void *, CIvraMenuBase **)
{
    DeleteEditItem();
    // The next visit starts at the first item again.
    m_u8Cursor = 0;
    m_u8State = 0;
}

void CBarMenuPortocolSet::OnQueryTimeout(void *, CIvraMenuBase **)
{
    // Without an answer the values held so far are shown, and the menu can be used with them.
    m_u8State = 3;
    Draw();
}

void CBarMenuPortocolSet::OnQueryReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    // An answer of another type is ignored and the state stays 2, so the menu goes on waiting.
    if (m_pStrategy == nullptr || pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_GET_INFO) {
        return;
    }
    // The new values are parsed before the state becomes 3, because Draw in state 3 also saves
    // them as the point to return to.
    m_pStrategy->ParseQueryReply(pstMsg);
    m_u8State = 3;
    Draw();
}

void CBarMenuPortocolSet::Draw()
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pFrame == nullptr || pDisplay == nullptr) {
        return;
    }
    const u8 u8Bar = (m_u8Items > 1) ? 1 : 0;
    if (u8Bar != 0) {
        pFrame->DrawScrollBar(m_u8Cursor, m_u8Items, 1);
    }
    if (m_pStrategy == nullptr) {
        return;
    }
    if (m_u8State == 3) {
        // What is shown in state 3 is what a later Escape or refused change returns to. In state 4
        // this must not run, or the half-edited value would replace the saved one.
        m_pStrategy->SaveValues();
    }
    char szTitle[kTitleSize] = {};
    m_pStrategy->GetFieldTitle(m_u8Cursor, szTitle, sizeof(szTitle));
    szTitle[kTitleSize - 1] = '\0';
    DrawLabel((szTitle[0] != '\0') ? szTitle : " ", u8Bar);
    u8 u8Kind = 0;
    u8 u8Width = 0;
    void *pValue = nullptr;
    if (m_pStrategy->GetItemField(m_u8Cursor, &u8Kind, &u8Width, &pValue) != 0 || pValue == nullptr) {
        // An item left over from the previous field would otherwise stay linked as child and be
        // entered by the next Enter.
        DeleteEditItem();
        return;
    }
    DrawValue(u8Kind, u8Width, pValue, u8Bar);
}

void CBarMenuPortocolSet::DrawValue(u8 u8Kind, u8 u8Width, void *pValue, u8 u8Bar)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16Y = ValueY();
    // The cell key packs the height in the high byte and the width in the low byte: 0x1008 means
    // 16 pixels high and 8 wide.
    const u16 u16LineH = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    // With more than one item, the rightmost 8 pixels belong to the scroll bar. A 128 pixel screen
    // leaves 120 for the value, and the cleared area ends at column 119.
    const u16 u16Avail = static_cast<u16>((u8Bar != 0 && stM.u16Width > 8) ? stM.u16Width - 8 : stM.u16Width);
    const u16 u16CellW = static_cast<u16>(stM.u16CellKey & 0xFFu);
    if (u16Avail == 0 || stM.u16Height <= u16Y) {
        return;
    }
    const LuiCornerRect stClear = {0, u16Y, static_cast<u16>(u16Avail - 1), static_cast<u16>(stM.u16Height - 1)};
    (void)pDisplay->ClearRect(&stClear);
    // The item is built anew on each draw. Pointers to the old one are invalid afterwards, so
    // m_pEdit has to be read again after a Draw.
    DeleteEditItem();
    const u8 u8Inverted = (m_u8State == 4) ? 1 : 0;
    if (u8Kind == LUI_PROTO_KIND_TEXT) {
        LuiRect stRect = {0, u16Y, u16Avail, u16LineH};
        m_pEdit = new (std::nothrow)
            CItemMenuString(static_cast<char *>(pValue), u8Width, &stRect, LUI_ALIGN_CENTRE, LUI_STRING_SET_DIGITS);
    } else if (u8Kind == LUI_PROTO_KIND_IPV4) {
        u32 u32Address = 0;
        memcpy(&u32Address, pValue, sizeof(u32Address));
        m_pEdit = new (std::nothrow) CItemMenuIP(stM.u16CellKey, kIpItemX, u16Y, u32Address);
    }
    // Text and address fields are left to their edit item, linked here as child so that Enter can
    // pass control to it. The drawing further down is for numbers and choices.
    if (m_pEdit != nullptr) {
        m_pEdit->SetParent(this);
        m_pFirstChild = m_pEdit;
        return;
    }
    u32 u32Value = 0;
    if (u8Width == 2) {
        // Copied by width, so that a 2-byte field is read as 2 bytes and does not take in the
        // member next to it.
        u16 u16Narrow = 0;
        memcpy(&u16Narrow, pValue, sizeof(u16Narrow));
        u32Value = u16Narrow;
    } else if (u8Width == 4) {
        memcpy(&u32Value, pValue, sizeof(u32Value));
    }
    char szValue[24] = {};
    char szRange[32] = {};
    if (u8Kind == LUI_PROTO_KIND_CHOICE) {
        const char *pszText = m_pStrategy->GetValueText(m_u8Cursor, u32Value);
        (void)snprintf(szValue, sizeof(szValue), "%s", (pszText != nullptr && pszText[0] != '\0') ? pszText : " ");
    } else {
        (void)snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(u32Value));
        u32 u32Max = 0;
        u32 u32Min = 0;
        if (m_pStrategy->GetItemRange(m_u8Cursor, &u32Max, &u32Min) == 0) {
            (void)snprintf(szRange, sizeof(szRange), "(%u~%u)", static_cast<unsigned>(u32Min),
                           static_cast<unsigned>(u32Max));
        }
    }
    /* value and range right-aligned together, the range always in normal colours */
    const u32 u32ValueW = pDisplay->GetTextCells(szValue) * u16CellW;
    const u32 u32RangeW = (szRange[0] != '\0') ? pDisplay->GetTextCells(szRange) * u16CellW : 0;
    const u32 u32Total = u32ValueW + u32RangeW;
    u32 u32X = 0;
    if (u32Total <= u16Avail) {
        // The margin is kept only when it fits; otherwise the text sits flush right, and one too
        // wide starts at 0 and is cut. For 8 cells of 8 pixels in 120, x is 56 less the margin.
        u32X = (u32Total + LUI_BOTTOM_MARGIN < u16Avail) ? u16Avail - u32Total - LUI_BOTTOM_MARGIN : u16Avail - u32Total;
    }
    auto Piece = [&](u32 u32At, u32 u32W, const char *pszText, u8 u8Inv) {
        if (u32W == 0 || u32At >= u16Avail) {
            return;
        }
        // Cuts the rectangle at the right limit: a piece of 40 pixels at x 100 gets 20 when 120
        // are available, and the scroll bar is not overwritten.
        const u32 u32Fit = (u32At + u32W <= u16Avail) ? u32W : u16Avail - u32At;
        LuiRect stRect = {static_cast<u16>(u32At), u16Y, static_cast<u16>(u32Fit), u16LineH};
        LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_LEFT), static_cast<u8>(u8Inv ? 0xFF : 0),
                                static_cast<u8>(u8Inv ? 0 : 0xFF), stM.u16FontKey};
        (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
    };
    Piece(u32X, u32ValueW, szValue, u8Inverted);
    Piece(u32X + u32ValueW, u32RangeW, szRange, 0);
}

void CBarMenuPortocolSet::Step(bool bUp, const LuiKeyEvent *pstKey)
{
    u8 u8Kind = 0;
    u8 u8Width = 0;
    void *pValue = nullptr;
    u32 u32Max = 0;
    u32 u32Min = 0;
    // Accepts only numbers and choices of 2 or 4 bytes that have a range. Text and address fields
    // are refused because their own items edit them.
    if (m_pStrategy == nullptr || m_pStrategy->GetItemField(m_u8Cursor, &u8Kind, &u8Width, &pValue) != 0 ||
        pValue == nullptr ||
        (u8Kind != LUI_PROTO_KIND_U16 && u8Kind != LUI_PROTO_KIND_NUMBER && u8Kind != LUI_PROTO_KIND_CHOICE) ||
        (u8Width != 2 && u8Width != 4) || m_pStrategy->GetItemRange(m_u8Cursor, &u32Max, &u32Min) != 0) {
        return;
    }
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // A key held down steps several times in one call, the number coming from the hold time;
    // without a key event it is a single step.
    const u16 u16N = (pFrame != nullptr && pstKey != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
    u32 u32Value = 0;
    if (u8Width == 2) {
        u16 u16Narrow = 0;
        memcpy(&u16Narrow, pValue, sizeof(u16Narrow));
        u32Value = u16Narrow;
    } else {
        memcpy(&u32Value, pValue, sizeof(u32Value));
    }
    for (u16 i = 0; i < u16N; ++i) {
        if (bUp) {
            // Wraps at both ends: in the range 0 to 2, up from 2 gives 0 and down from 0 gives 2.
            // A value outside the range is brought back too: in 1 to 247, 0 becomes 1 going up and
            // 247 going down.
            u32Value = (u32Value < u32Max) ? u32Value + 1 : u32Min;
        } else {
            u32Value = (u32Value > u32Min) ? u32Value - 1 : u32Max;
        }
    }
    if (u8Width == 2) {
        const u16 u16Narrow = static_cast<u16>(u32Value);
        memcpy(pValue, &u16Narrow, sizeof(u16Narrow));
    } else {
        memcpy(pValue, &u32Value, sizeof(u32Value));
    }
}

void CBarMenuPortocolSet::OnKeyUpState4(void *pParam, CIvraMenuBase **)
{
    Step(true, static_cast<const LuiKeyEvent *>(pParam));
    Draw();
}

void CBarMenuPortocolSet::OnKeyDownState4(void *pParam, CIvraMenuBase **)
{
    Step(false, static_cast<const LuiKeyEvent *>(pParam));
    Draw();
}

void CBarMenuPortocolSet::OnEscapeState4(void *, CIvraMenuBase **)
{
    if (m_pStrategy != nullptr) {
        // Must come before the Draw in state 3, which saves the working values; the other order
        // would make the abandoned edit the new saved state.
        m_pStrategy->RestoreValues();
    }
    m_u8State = 3;
    Draw();
}

void CBarMenuPortocolSet::OnKeyUpState3(void *, CIvraMenuBase **)
{
    if (m_u8Items == 0) {
        return;
    }
    // Moves back with wrap, so with 2 items 0 goes to 1. A cursor past the end is also set to the
    // last item.
    m_u8Cursor = (m_u8Cursor == 0 || m_u8Cursor >= m_u8Items) ? static_cast<u8>(m_u8Items - 1)
                                                              : static_cast<u8>(m_u8Cursor - 1);
    Draw();
}

void CBarMenuPortocolSet::OnKeyDownState3(void *, CIvraMenuBase **)
{
    if (m_u8Items == 0) {
        return;
    }
    m_u8Cursor = (m_u8Cursor + 1u >= m_u8Items) ? 0 : static_cast<u8>(m_u8Cursor + 1);
    Draw();
}

void CBarMenuPortocolSet::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    if (m_pStrategy == nullptr) {
        return;
    }
    // From here on the keys change the value. For a number or choice, Draw then shows it inverted
    // and no longer saves it.
    m_u8State = 4;
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (m_pEdit != nullptr && pFrame != nullptr) {
        // EnterMenu takes the address of a base-class pointer, so a local one is passed in place
        // of m_pEdit. Draw is skipped on this path, as it would delete the item about to be
        // entered.
        CIvraMenuBase *pItem = m_pEdit;
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
        return;
    }
    Draw();
}

void CBarMenuPortocolSet::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (m_pStrategy == nullptr || pFrame == nullptr) {
        return;
    }
    u8 u8Kind = 0;
    u8 u8Width = 0;
    void *pValue = nullptr;
    if (m_pStrategy->GetItemField(m_u8Cursor, &u8Kind, &u8Width, &pValue) == 0 && u8Kind == LUI_PROTO_KIND_IPV4 &&
        pValue != nullptr && m_pEdit != nullptr) {
        u32 u32Address = 0;
        // The address item was built from a plain number, so its result must be fetched before the
        // request is put together; the text item got the phone buffer itself. The cast holds
        // because DrawValue makes only a CItemMenuIP for this kind.
        static_cast<CItemMenuIP *>(m_pEdit)->GetAddress(&u32Address);
        memcpy(pValue, &u32Address, sizeof(u32Address));
    }
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_PROTO_SET_REPLY_TICKS);
    // The UART id goes in as the tag, which the Modbus, M/S and YDN strategy sends on and the EOC
    // ones ignore. The cursor tells which item has changed.
    const u16 u16Ret = m_pStrategy->SendSetRequest(m_u16Module, m_u16UartId, m_u8Cursor);
    if (u16Ret != 0) {
        Failed(u16Ret);   /* nothing went out, no answer will come */
        return;
    }
    // Reached only when the request is out; the working value is neither saved nor logged until
    // OnSetReply finds a result of 0.
    m_u8State = 5;
}

/* A refused change: the values shown before the edit, editing again (a text or address item
 * is entered anew, with the restored value, only after it was drawn). */
void CBarMenuPortocolSet::Failed(u16 u16Result)
{
    LUI_LOG(kLogLevel, "set modid=%x uartid=%x err=%d", m_u16Module, m_u16UartId, u16Result);
    // Set before the Draw below, so that the restored value appears as being edited.
    m_u8State = 4;
    if (m_pStrategy != nullptr) {
        m_pStrategy->RestoreValues();
    }
    Draw();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (m_pEdit != nullptr && pFrame != nullptr) {
        CIvraMenuBase *pItem = m_pEdit;
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

void CBarMenuPortocolSet::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_SET_LINK || m_pStrategy == nullptr) {
        return;
    }
    // The result is at bytes 2 to 3 of the answer and 0 means accepted. An answer too short to
    // hold it counts as refused, with 0xFFFF as the logged error.
    const u16 u16Result = (pstMsg->u16PayloadLen >= 4) ? Rd16(IVRA_MsgPayload(pstMsg) + 2) : 0xFFFFu;
    if (u16Result != 0) {
        Failed(u16Result);
        return;
    }
    // The accepted values become the ones a later Escape returns to. The cursor still names the
    // changed item, so LogChange writes just that one to the operation log.
    m_pStrategy->SaveValues();
    m_pStrategy->LogChange(m_u8Cursor);
    m_u8State = 3;
    Draw();
}

void CBarMenuPortocolSet::OnSetTimeout(void *, CIvraMenuBase **)
{
    m_u8State = 4;
    if (m_pStrategy != nullptr) {
        // No answer counts as not accepted: the saved values come back, and the operation log gets
        // no entry.
        m_pStrategy->RestoreValues();
    }
    Draw();
    LUI_LOG(kLogLevel, "set modid=%x uartid=%x timeout", m_u16Module, m_u16UartId);
}
