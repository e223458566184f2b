/* The configuration menu of one alarm. */
#include "lui_menu_alarm_edit.h"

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
#include "lui_public.h"
#include "qta.h"

namespace {

/* Common texts of the items, their values and the labels. */
constexpr u32 kTextYes = 1;
constexpr u32 kTextNo = 2;
constexpr u32 kTextEnable = 4;
constexpr u32 kTextDisable = 5;
// The first of four texts in the order of the severity values: severity 2 is text 7 + 2 = 9.
constexpr u32 kTextCritical = 7;
constexpr u32 kTextFirstItem = 66;   /* 66..70 "Alarm Enable" .. "Clear Delay" */
constexpr u32 kTextAll = 72;
constexpr u32 kTextNumber = 73;
constexpr u32 kTextSaveConfig = 113;

/* The right margin of the value on line 2, in pixels. */
constexpr u16 kValueMargin = 8;
/* The relay changes of the operation log stop growing at this length. */
constexpr size_t kChangesMax = 70;
/* Operation-log kinds of an enable and of a severity. */
constexpr u8 kLogKindEnable = 2;
constexpr u8 kLogKindSeverity = 1;
/* Causes logged with "prase reply equiplist msg fail %x". */
constexpr u16 kBadAnswer = 1;
constexpr u16 kNoMemory = 2;

// Places in m_au16Params, in the order of the 323 answer and the 321 request. Place 1 has no item
// in this menu; SendParam hands it back as it was read.
constexpr u16 kParamSeverity = 0;
constexpr u16 kParamGenDelay = 2;
constexpr u16 kParamClearDelay = 3;

// Low byte first, without a length check: callers compare the payload length before they read.
u16 U16At(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

CIvraLuiBase *Frame() { return IvraGetLuiInstance(); }

u8 Language()
{
    CIvraLuiBase *pFrame = Frame();
    return (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
}

const char *Text(u32 u32Id)
{
    const char *psz = LUI_GetCommonText(u32Id);
    return (psz != nullptr) ? psz : "";
}

/* A request to the equipment manager of the length, written by the caller: null without one. */
MsgHead *AllocRequest(u16 u16MsgType, u32 u32Len)
{
    CIvraLuiBase *pFrame = Frame();
    return (pFrame != nullptr && u32Len <= 0xFFFFu) ? pFrame->AllocMsg(u16MsgType, static_cast<u16>(u32Len)) : nullptr;
}

// Takes over the message in either case: when it could not be sent it is freed here. A caller must
// not touch or free it afterwards and only looks at the result, 0 for sent.
u16 Post(MsgHead *pstMsg)
{
    CIvraLuiBase *pFrame = Frame();
    const u16 u16Ret = (pFrame != nullptr) ? pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_CURRENT)
                                           : LUI_ERR_NO_MEMORY;
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

/* The sum of the result words of an answer {u16 k; k x (u16; u16; u16 result)} (322, 327), or
 * {u16 status; u16 type; u16 k; k x (u16 alarm; u16 result)} (321, whose non-zero status or other
 * type counts as a failure); an answer shorter than its entries counts one failure more. */
u32 SumResults(const MsgHead *pstMsg, u16 u16EquipTypeId)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    // The shape of 322 and 327: the count at offset 0, entries of 6 bytes from offset 2. The count
    // is the word just before the entries and the result the last word of an entry, so two numbers
    // describe both shapes. For 321 the entries have 4 bytes and start at 6.
    u32 u32Head = 2;
    u32 u32Entry = 6;
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_ALARM_PARAM) {
        if (u32Len < 6) {
            return 1;
        }
        if (U16At(pu8) != 0 || U16At(pu8 + 2) != u16EquipTypeId) {
            // A non-zero status is returned as the number of failures, so it appears in the log; a
            // wrong type with status 0 counts as 1.
            return (U16At(pu8) != 0) ? U16At(pu8) : 1u;
        }
        u32Head = 6;
        u32Entry = 4;
    } else if (u32Len < 2) {
        return 1;
    }
    const u16 u16Count = U16At(pu8 + u32Head - 2);
    u32 u32Sum = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        const u32 u32At = u32Head + u32Entry * i;
        // With k = 2, a 321 answer needs 6 + 2 * 4 = 14 bytes. One of 12 bytes gives the first
        // result plus 1, so a cut answer cannot pass as a success.
        if (u32At + u32Entry > u32Len) {
            return u32Sum + 1;
        }
        u32Sum += U16At(pu8 + u32At + u32Entry - 2);
    }
    return u32Sum;
}

// Moves an index round a list by any number of steps. The steps are reduced first, so that going
// back cannot fall below 0: from index 0 of 3, 7 steps back are 1 step, (0 + 3 - 1) % 3 = 2. An
// empty list gives 0, which also avoids a division by zero.
u16 Wrap(u16 u16Index, u16 u16Steps, u16 u16Count, bool bForward)
{
    if (u16Count == 0) {
        return 0;
    }
    const u32 u32Steps = u16Steps % u16Count;
    return static_cast<u16>(bForward ? (u16Index + u32Steps) % u16Count : (u16Index + u16Count - u32Steps) % u16Count);
}

struct Layout {
    CLuiDisplay *pDisplay;
    LuiScreenMetrics stM;
    u16 u16LineH;
    u16 u16CellW;
};

// False when there is no display or its metrics are of no use. The width must exceed the margin,
// because Draw subtracts the margin from it without a check.
bool GetLayout(Layout *pstL)
{
    pstL->pDisplay = CLuiDisplay::GetInstance();
    if (pstL->pDisplay == nullptr) {
        return false;
    }
    pstL->stM = {};
    pstL->pDisplay->GetMetrics(pstL->pDisplay->GetLineGap(), &pstL->stM);
    // The cell key holds the cell's height in its high byte and its width in the low byte; the
    // line height is the cell's height plus the gap.
    pstL->u16LineH = static_cast<u16>((pstL->stM.u16CellKey >> 8) + pstL->pDisplay->GetLineGap());
    pstL->u16CellW = static_cast<u16>(pstL->stM.u16CellKey & 0xFFu);
    return pstL->stM.u16Width > kValueMargin && pstL->u16LineH != 0;
}

u16 TextWidth(const Layout &stL, const char *pszText)
{
    // Computed in 32 bits and held to the screen's width, so a long text cannot wrap the u16.
    const u32 u32W = stL.pDisplay->GetTextCells(pszText) * stL.u16CellW;
    return static_cast<u16>((u32W < stL.stM.u16Width) ? u32W : stL.stM.u16Width);
}

/* The text in the rectangle from x of its own width on line 2. */
void DrawAt(const Layout &stL, u16 u16X, const char *pszText, u8 u8Inverse)
{
    if (pszText == nullptr || pszText[0] == '\0') {
        return;
    }
    LuiRect stRect = {u16X, LUI_LineY(2), TextWidth(stL, pszText), stL.u16LineH};
    // The inverse style swaps the two colour values 0 and 0xFF. It marks what the keys act on at
    // the moment.
    LuiTextStyle stStyle = {LUI_STYLE_FLAGS(LUI_ALIGN_LEFT), static_cast<u8>((u8Inverse != 0) ? 0xFF : 0),
                            static_cast<u8>((u8Inverse != 0) ? 0 : 0xFF), stL.stM.u16FontKey};
    (void)stL.pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
}

}  // namespace

CBarMenuAlarmCfg::CBarMenuAlarmCfg(const AlarmCfgMenuParam &stParam)
    : m_u16EquipTypeId(stParam.u16EquipTypeId), m_u16AlarmId(stParam.u16AlarmId)
{
    bool bFirst = true;
    // Only the value 1 offers an item, so the copy holds just 0 and 1; Draw adds these up to find
    // the scroll bar's position. The menu opens on the first item offered.
    for (u8 i = 0; i < LUI_ALARM_CFG_ITEMS; ++i) {
        m_au8Offered[i] = (stParam.au8Offered[i] == 1) ? 1 : 0;
        if (m_au8Offered[i] != 0) {
            ++m_u8OfferedCount;
            if (bFirst) {
                m_u8Item = i;
                bFirst = false;
            }
        }
    }
    m_u8State = 1;
}

CBarMenuAlarmCfg::~CBarMenuAlarmCfg() { FreeLists(); }

CIvraMenuBase *CBarMenuAlarmCfg::Create(const void *pParam)
{
    if (pParam == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) CBarMenuAlarmCfg(*static_cast<const AlarmCfgMenuParam *>(pParam));
}

// The index may also be that of the "All" entry, which EquipEntries counts when there is one.
const LuiAlarmCfgEquip *CBarMenuAlarmCfg::GetEquip(u16 u16Index) const
{
    return (m_pstEquips != nullptr && u16Index < EquipEntries()) ? &m_pstEquips[u16Index] : nullptr;
}

const LuiAlarmCfgRelay *CBarMenuAlarmCfg::GetRelay(u16 u16Index) const
{
    // One index more than there are relays is allowed: the array ends with the entry for "Save
    // Config".
    return (m_pstRelays != nullptr && u16Index <= m_u16Relays) ? &m_pstRelays[u16Index] : nullptr;
}

u16 CBarMenuAlarmCfg::GetChoice(u16 u16Index) const
{
    return (m_pu16Choices != nullptr && u16Index < m_u16Relays) ? m_pu16Choices[u16Index] : 0;
}

// Used on leaving and by the destructor. Pointers, counts and indexes are reset together, since
// Draw and OnKey take a null list as "nothing read". The equipment list and the relay tables come
// from the LCD's memory and go back to it with LUI_MemFree.
void CBarMenuAlarmCfg::FreeLists()
{
    LUI_MemFree(m_pstEquips);
    LUI_MemFree(m_pstRelays);
    LUI_MemFree(m_pu16Choices);
    m_pstEquips = nullptr;
    m_pstRelays = nullptr;
    m_pu16Choices = nullptr;
    m_u16Equips = 0;
    m_u16Relays = 0;
    m_u16EquipIndex = 0;
    m_u16RelayIndex = 0;
}

void CBarMenuAlarmCfg::LeaveToParent()
{
    FreeLists();
    m_u8State = 1;
    CIvraLuiBase *pFrame = Frame();
    // EnterMenu wants the address of a pointer, so it gets that of a local copy and m_pParent
    // stays out of its reach. Lists and state are reset before the parent is entered, so this menu
    // is ready to be entered anew.
    CIvraMenuBase *pParent = m_pParent;
    if (pFrame != nullptr && pParent != nullptr) {
        pFrame->EnterMenu(&pParent, LUI_EVT_ENTER, nullptr);
    }
}

// State 1 is not entered; 2 waits for the parameters, the equipment and the relations; 3 waits for
// the enables. In 4 the operator chooses an item, in 5 an equipment, in 6 a relay; in 7 a value is
// edited, and 8 waits for the answer to a change. Keys do nothing in 8, and in 2 and 3 only Esc
// works.
u16 CBarMenuAlarmCfg::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    if (u8Event == LUI_EVT_LEAVE) {
        /* entered again, it reads everything anew */
        FreeLists();
        m_u8State = 1;
        return 0;
    }
    const auto *pstMsg = static_cast<const MsgHead *>(pParam);
    switch (m_u8State) {
    case 1:
        if (u8Event == LUI_EVT_ENTER) {
            CIvraCfg *pCfg = IvraGetCfgInstance();
            CIvraLuiBase *pFrame = Frame();
            CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
            if (pDisplay != nullptr) {
                (void)pDisplay->ClearScreen();
            }
            // The name is asked for with equipment id 0, since the alarm is configured for its
            // type and no equipment has been read yet.
            const char *pszName =
                (pCfg != nullptr) ? pCfg->GetAlarmShortName(m_u16EquipTypeId, 0, m_u16AlarmId, Language()) : nullptr;
            if (pFrame != nullptr && pszName != nullptr) {
                pFrame->DrawTitle(0, pszName, LUI_ALIGN_LEFT);
            }
            (void)LUI_SendAlarmCfgQuery(m_u16EquipTypeId, m_u16AlarmId, LUI_OWNER_CURRENT);
            (void)LUI_SendEquipInfoQuery(m_u16EquipTypeId, 0, LUI_OWNER_CURRENT);
            // Both requests are out at once and their answers may come in either order: the
            // parameters are only stored, while the equipment list starts the next request.
            m_u8State = 2;
        }
        break;
    case 2:
    case 3:
        OnLoading(u8Event, pstMsg);
        if (u8Event == LUI_EVT_KEY && pParam != nullptr &&
            static_cast<const LuiKeyEvent *>(pParam)->u8Key == LUI_KEY_ESC) {
            /* answers that do not come keep nobody on this screen */
            LeaveToParent();
        }
        break;
    case 8:
        OnWaiting(u8Event, pstMsg);
        break;
    default:
        if (u8Event == LUI_EVT_KEY && pParam != nullptr) {
            OnKey(static_cast<const LuiKeyEvent *>(pParam));
        }
        break;
    }
    return 0;
}

/* ---- loading: 323 and 269, then 328, then 324 ---- */

void CBarMenuAlarmCfg::OnLoading(u8 u8Event, const MsgHead *pstMsg)
{
    if (u8Event != LUI_EVT_REPLY || pstMsg == nullptr) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_GET_ALARM_PARAM:
        /* {u16 type; u16 count 1; u16 alarm; four u16 parameters} */
        if (m_u8State == 2 && pstMsg->u16PayloadLen >= 14 && U16At(pu8) == m_u16EquipTypeId && U16At(pu8 + 2) == 1 &&
            U16At(pu8 + 4) == m_u16AlarmId) {
            for (u8 i = 0; i < 4; ++i) {
                m_au16Params[i] = U16At(pu8 + 6 + 2 * i);
            }
        }
        break;
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        if (m_u8State == 2) {
            OnEquipList(pstMsg);
        }
        break;
    case IVRA_MSG_EQ_GET_ALARM_RELATION:
        if (m_u8State == 2) {
            OnRelations(pstMsg);
        }
        break;
    case IVRA_MSG_EQ_GET_ALARM_ENABLE:
        if (m_u8State == 3) {
            OnEnables(pstMsg);
        }
        break;
    default:
        break;
    }
}

void CBarMenuAlarmCfg::OnEquipList(const MsgHead *pstMsg)
{
    LuiEquipGroup stGroup = {};
    u16 u16Error = 0;
    // An empty group is refused, and so is one that holds fewer entries than it states: the
    // entries read below are counted by u16Stated.
    if (LUI_ReadOnlyEquipGroup(pstMsg, m_u16EquipTypeId, &stGroup) != 0 || stGroup.u16Stated == 0 ||
        stGroup.u16Present != stGroup.u16Stated) {
        u16Error = kBadAnswer;
    }
    const u16 u16Count = stGroup.u16Stated;
    // With two or more equipments one more entry is allocated, for "All": 3 equipments take 4
    // entries, a single one takes 1.
    const u32 u32Entries = u16Count + ((u16Count > 1) ? 1u : 0u);
    LuiAlarmCfgEquip *pstEquips = nullptr;
    if (u16Error == 0) {
        pstEquips = static_cast<LuiAlarmCfgEquip *>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(LuiAlarmCfgEquip) * u32Entries, __FILE__, __LINE__));
        u16Error = (pstEquips == nullptr) ? kNoMemory : 0;
    }
    /* the relays, on the first list only: row 0 of the relay table stands for none */
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const u16 u16DoRows = (pCfg != nullptr) ? pCfg->GetDoCount() : 0;
    // Row 0 is not a relay, so 9 rows give 8 relays. Without a configuration the count is 0, and
    // the loop that uses pCfg below does not run.
    const u16 u16Relays = (u16DoRows >= 2) ? static_cast<u16>(u16DoRows - 1) : 0;
    LuiAlarmCfgRelay *pstRelays = nullptr;
    u16 *pu16Choices = nullptr;
    // A further equipment answer replaces only the equipment list; the relay table and the choices
    // are kept. Both arrays get one entry more than there are relays, so the size is not 0 even
    // without relays.
    if (u16Error == 0 && m_pstRelays == nullptr) {
        pstRelays = static_cast<LuiAlarmCfgRelay *>(QTA_MemAlloc_F(
            LUI_MemHandle(), 0, sizeof(LuiAlarmCfgRelay) * (u16Relays + 1u), __FILE__, __LINE__));
        pu16Choices = static_cast<u16 *>(
            QTA_MemAlloc_F(LUI_MemHandle(), 0, sizeof(u16) * (u16Relays + 1u), __FILE__, __LINE__));
        u16Error = (pstRelays == nullptr || pu16Choices == nullptr) ? kNoMemory : 0;
    }
    // The members are changed only after every allocation has worked. On a failure the new blocks
    // are freed and the lists held before stay as they are.
    if (u16Error != 0) {
        LUI_MemFree(pstEquips);
        LUI_MemFree(pstRelays);
        LUI_MemFree(pu16Choices);
        LUI_LOG(IVRA_LOG_ERR, "prase reply equiplist msg fail %x", u16Error);
        return;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        pstEquips[i] = LuiAlarmCfgEquip{0, 0, 0};
        LUI_GetEquipGroupEntry(&stGroup, i, &pstEquips[i].u16EquipId, &pstEquips[i].u16Ordinal);
    }
    // The "All" entry has id and ordinal 0; its enable is computed by ComputeAll once the enables
    // are known.
    if (u32Entries > u16Count) {
        pstEquips[u16Count] = LuiAlarmCfgEquip{0, 0, 0};
    }
    LUI_MemFree(m_pstEquips);
    m_pstEquips = pstEquips;
    m_u16Equips = u16Count;
    m_u16EquipIndex = 0;
    if (pstRelays != nullptr) {
        for (u16 k = 1; k <= u16Relays; ++k) {
            // Array index k - 1 belongs to table row k. The flag is the setting as it stands in
            // the device, the choice what the operator wants; both start at 0 until the relations
            // arrive.
            pstRelays[k - 1] = LuiAlarmCfgRelay{pCfg->GetDoDevId(k), 0};
            pu16Choices[k - 1] = 0;
        }
        // The closing entry is "Save Config", with no relay id and flag 1. m_u16Relays does not
        // count it, so loops up to that count leave it out.
        pstRelays[u16Relays] = LuiAlarmCfgRelay{0, 1};
        m_pstRelays = pstRelays;
        m_pu16Choices = pu16Choices;
        m_u16Relays = u16Relays;
    }
    // The relations are asked for here because the request lists the equipment ids just read.
    const u16 u16Ret = SendEquipQuery(IVRA_MSG_EQ_GET_ALARM_RELATION);
    if (u16Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "seng query almrelate msg fail %x", u16Ret);
    }
}

/* {u16 count n; per equipment u16 id, u16 alarm, u16 m, m x (u16 type; u16 id; u16 signal; u16 value)}:
 * the relations of the first equipment name the relays the alarm drives. */
void CBarMenuAlarmCfg::OnRelations(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // The answer must cover as many equipments as were asked for. The relay tables are needed too,
    // so nothing is done before OnEquipList has filled them.
    if (m_pstEquips == nullptr || m_pstRelays == nullptr || u32Len < 2 || U16At(pu8) != m_u16Equips) {
        return;
    }
    if (u32Len >= 8 && U16At(pu8 + 4) == m_u16AlarmId) {
        const u16 u16Relations = U16At(pu8 + 6);
        // A count of 0xFFFF is taken as no relations. Otherwise relation j lies at 8 + 8 * j: the
        // second one fills bytes 16 to 23 and needs a payload of at least 24 bytes. A cut answer
        // gives the relations that are whole.
        for (u32 j = 0; pCfg != nullptr && u16Relations != 0xFFFFu && j < u16Relations; ++j) {
            const u32 u32At = 8u + 8u * j;
            if (u32At + 8u > u32Len) {
                break;
            }
            const CfgSigRef stRef = {U16At(pu8 + u32At), U16At(pu8 + u32At + 2), U16At(pu8 + u32At + 4)};
            // The signal of a relation is turned into a relay id through the configuration. 0
            // means that it is no known relay, and the search is skipped.
            const u16 u16DevId = pCfg->FindDoDevId(&stRef);
            for (u16 k = 0; u16DevId != 0 && k < m_u16Relays; ++k) {
                if (m_pstRelays[k].u16DoDevId == u16DevId) {
                    m_pstRelays[k].u16Flag = 1;
                }
            }
        }
    }
    // The choices must start equal to the flags just read, because a difference between them is
    // what SendRelations sends as a change.
    ResetChoices();
    m_u16RelayIndex = 0;
    m_u16Value = (m_u16Relays != 0) ? m_pstRelays[0].u16Flag : 1u;
    const u16 u16Ret = SendEquipQuery(IVRA_MSG_EQ_GET_ALARM_ENABLE);
    if (u16Ret != 0) {
        LUI_LOG(IVRA_LOG_ERR, "send query alm enable msg fail %x", u16Ret);
        m_u8State = 4;
        return;
    }
    m_u8State = 3;
}

/* {u16 count n; n x (u16 equipment id; u16 alarm; u8 enable)}. */
void CBarMenuAlarmCfg::OnEnables(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    // With 3 equipments at least 2 + 5 * 3 = 17 bytes are needed. An answer that is shorter or has
    // another count is ignored, and the menu stays in state 3.
    if (m_pstEquips == nullptr || u32Len < 2 || U16At(pu8) != m_u16Equips || u32Len < 2u + 5u * m_u16Equips) {
        return;
    }
    for (u16 i = 0; i < m_u16Equips; ++i) {
        m_pstEquips[i].u16EquipId = U16At(pu8 + 2 + 5 * i);
        // Entries are 5 bytes long, the enable being the last: that of entry 1 is at 2 + 5 + 4 =
        // 11.
        m_pstEquips[i].u8Enable = pu8[2 + 5 * i + 4];
    }
    m_u16EquipIndex = 0;
    // Must follow the loop, as it compares the enables just stored. From state 4 on the menu is
    // drawn and takes all its keys.
    ComputeAll();
    m_u8State = 4;
    m_u16RelayIndex = 0;
    LoadValue();
    Draw();
}

u16 CBarMenuAlarmCfg::SendEquipQuery(u16 u16MsgType)
{
    if (m_pstEquips == nullptr || m_u16Equips == 0) {
        return LUI_ERR_NULL;
    }
    // Both queries sent through here have the same body, a count and then id and alarm for every
    // equipment: 3 equipments take 2 + 4 * 3 = 14 bytes.
    MsgHead *pstMsg = AllocRequest(u16MsgType, 2u + 4u * m_u16Equips);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(m_u16Equips, &pu8);
    for (u16 i = 0; i < m_u16Equips; ++i) {
        IVRA_PutU16LE(m_pstEquips[i].u16EquipId, &pu8);
        IVRA_PutU16LE(m_u16AlarmId, &pu8);
    }
    return Post(pstMsg);
}

/* ---- values ---- */

void CBarMenuAlarmCfg::ResetChoices()
{
    // Brings the choices back to the flags. Used after loading, and when the operator leaves the
    // relays or the device did not take the changes.
    for (u16 k = 0; m_pu16Choices != nullptr && m_pstRelays != nullptr && k < m_u16Relays; ++k) {
        m_pu16Choices[k] = m_pstRelays[k].u16Flag;
    }
}

/* "All" shows the enable the equipments share, else disabled. */
void CBarMenuAlarmCfg::ComputeAll()
{
    if (m_pstEquips == nullptr || !HasAll()) {
        return;
    }
    u8 u8Common = m_pstEquips[0].u8Enable;
    for (u16 i = 1; i < m_u16Equips; ++i) {
        if (m_pstEquips[i].u8Enable != u8Common) {
            // Once 0, the value stays 0: a later equipment that is enabled differs from it and
            // sets 0 again. The enables 1, 0, 1 thus give 0, and 1, 1, 1 give 1.
            u8Common = 0;
        }
    }
    m_pstEquips[m_u16Equips].u8Enable = u8Common;
}

// Sets m_u16Value, the value on the screen, from what is stored for the current item, which drops
// an edit that was not saved. For the enable it also goes back to the first equipment, so a caller
// that wants to keep the chosen one must read its enable itself.
void CBarMenuAlarmCfg::LoadValue()
{
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_ENABLE:
        m_u16EquipIndex = 0;
        m_u16Value = (m_pstEquips != nullptr) ? m_pstEquips[0].u8Enable : 0;
        break;
    case LUI_ALARM_CFG_ITEM_SEVERITY:
        m_u16Value = m_au16Params[kParamSeverity];
        break;
    case LUI_ALARM_CFG_ITEM_RELAY:
        /* a relay shows its choice (its flag until a choice was made), "Save Config" its flag 1 */
        m_u16Value = (m_u16RelayIndex < m_u16Relays) ? GetChoice(m_u16RelayIndex) : 1u;
        break;
    case LUI_ALARM_CFG_ITEM_GEN_DELAY:
        m_u16Value = m_au16Params[kParamGenDelay];
        break;
    default:
        m_u16Value = m_au16Params[kParamClearDelay];
        break;
    }
}

u16 CBarMenuAlarmCfg::ValueMax() const
{
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_SEVERITY:
        return 3;
    case LUI_ALARM_CFG_ITEM_GEN_DELAY:
    case LUI_ALARM_CFG_ITEM_CLEAR_DELAY:
        return LUI_ALARM_CFG_DELAY_MAX;
    // Enable and relay are yes or no.
    default:
        return 1;
    }
}

// The state Esc leads back to from editing: the equipment list for an enable with "All", the relay
// list for a relay, else the choice of the item.
u8 CBarMenuAlarmCfg::ChoosingState() const
{
    if (m_u8Item == LUI_ALARM_CFG_ITEM_ENABLE && HasAll()) {
        return 5;
    }
    return (m_u8Item == LUI_ALARM_CFG_ITEM_RELAY) ? 6 : 4;
}

/* ---- keys ---- */

void CBarMenuAlarmCfg::OnKey(const LuiKeyEvent *pstKey)
{
    // Checked before the lists are, so that the operator can leave even when nothing was read.
    // LeaveToParent frees the lists, so nothing may be drawn after it.
    if (pstKey->u8Key == LUI_KEY_ESC && m_u8State == 4) {
        LeaveToParent();
        return;
    }
    if (m_pstEquips == nullptr || m_pstRelays == nullptr) {
        return;   /* nothing was read: nothing to choose or change */
    }
    CIvraLuiBase *pFrame = Frame();
    // A key held down moves by several steps at once; the frame derives their number from the time
    // it was held. Without a frame it is one step.
    const u16 u16Steps = (pFrame != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1u;
    switch (m_u8State) {
    case 4:
        OnChoosingItem(pstKey->u8Key);
        break;
    case 5:
        OnChoosingEquip(pstKey->u8Key, u16Steps);
        break;
    case 6:
        OnChoosingRelay(pstKey->u8Key, u16Steps);
        break;
    case 7:
        OnEditing(pstKey->u8Key, u16Steps);
        break;
    default:
        return;
    }
    // One redraw after the key covers whatever the handler changed, including the step to state 8
    // after a save.
    if (m_u8State >= 4 && m_u8State <= 8) {
        Draw();
    }
}

void CBarMenuAlarmCfg::OnChoosingItem(u8 u8Key)
{
    if (u8Key == LUI_KEY_UP || u8Key == LUI_KEY_DOWN) {
        u8 u8Item = m_u8Item;
        // Passes over the items that are not offered. It takes at most one full round, which ends
        // on the current item; the loop thus ends even if no item is offered, and m_u8Item is then
        // left alone.
        for (u8 i = 0; i < LUI_ALARM_CFG_ITEMS; ++i) {
            u8Item = static_cast<u8>((u8Key == LUI_KEY_DOWN) ? (u8Item + 1u) % LUI_ALARM_CFG_ITEMS
                                                             : (u8Item + LUI_ALARM_CFG_ITEMS - 1u) % LUI_ALARM_CFG_ITEMS);
            if (m_au8Offered[u8Item] != 0) {
                break;
            }
        }
        if (m_au8Offered[u8Item] != 0) {
            m_u8Item = u8Item;
        }
        m_u16RelayIndex = 0;
        LoadValue();
    } else if (u8Key == LUI_KEY_ENTER) {
        // An enable is edited at once when there is a single equipment; with several the operator
        // first chooses one or "All". A relay is chosen before its value as well.
        if (m_u8Item == LUI_ALARM_CFG_ITEM_ENABLE && HasAll()) {
            m_u8State = 5;
        } else {
            m_u8State = (m_u8Item == LUI_ALARM_CFG_ITEM_RELAY) ? 6 : 7;
        }
    }
}

void CBarMenuAlarmCfg::OnChoosingEquip(u8 u8Key, u16 u16Steps)
{
    if (u8Key == LUI_KEY_UP || u8Key == LUI_KEY_DOWN) {
        m_u16EquipIndex = Wrap(m_u16EquipIndex, u16Steps, EquipEntries(), u8Key == LUI_KEY_DOWN);
        // The "All" entry is brought up to date before its enable may be shown.
        ComputeAll();
        m_u16Value = m_pstEquips[m_u16EquipIndex].u8Enable;
    } else if (u8Key == LUI_KEY_ENTER) {
        m_u8State = 7;
    } else if (u8Key == LUI_KEY_ESC) {
        // Back at the items, the first equipment is shown again.
        m_u16EquipIndex = 0;
        m_u16Value = m_pstEquips[0].u8Enable;
        m_u8State = 4;
    }
}

void CBarMenuAlarmCfg::OnChoosingRelay(u8 u8Key, u16 u16Steps)
{
    if (u8Key == LUI_KEY_UP || u8Key == LUI_KEY_DOWN) {
        // The list has one entry after the relays, "Save Config": with 8 relays the index runs
        // from 0 to 8, and Down on 8 leads to 0. That entry has no choice to load, and Draw shows
        // "Yes" for it without looking at the value.
        m_u16RelayIndex = Wrap(m_u16RelayIndex, u16Steps, static_cast<u16>(m_u16Relays + 1u), u8Key == LUI_KEY_DOWN);
        if (m_u16RelayIndex < m_u16Relays) {
            m_u16Value = m_pu16Choices[m_u16RelayIndex];
        }
    } else if (u8Key == LUI_KEY_ENTER) {
        m_u8State = 7;
    } else if (u8Key == LUI_KEY_ESC) {
        m_u16RelayIndex = 0;
        // Leaving the relay list without "Save Config" drops every choice noted so far.
        ResetChoices();
        LoadValue();
        m_u8State = 4;
    }
}

void CBarMenuAlarmCfg::OnEditing(u8 u8Key, u16 u16Steps)
{
    const u32 u32Max = ValueMax();
    if (u8Key == LUI_KEY_UP) {
        // Added in 32 bits, so a large step cannot wrap. Past the maximum the value becomes 0,
        // whatever the excess: a severity of 2 and 3 steps give 5 > 3, so 0.
        const u32 u32Value = static_cast<u32>(m_u16Value) + u16Steps;
        m_u16Value = static_cast<u16>((u32Value > u32Max) ? 0u : u32Value);
    } else if (u8Key == LUI_KEY_DOWN) {
        // Going down past 0 lands on the maximum in the same way: a severity of 1 and 2 steps give
        // 3. The comparison comes first, because the difference would wrap in a u16.
        m_u16Value = (m_u16Value < u16Steps) ? static_cast<u16>(u32Max) : static_cast<u16>(m_u16Value - u16Steps);
    } else if (u8Key == LUI_KEY_ENTER) {
        Save();
    } else if (u8Key == LUI_KEY_ESC) {
        m_u8State = ChoosingState();
        // The equipment chosen must stay chosen, and LoadValue would go back to the first one, so
        // the enable is read directly.
        if (m_u8State == 5) {
            m_u16Value = m_pstEquips[m_u16EquipIndex].u8Enable;
        } else {
            LoadValue();
        }
    }
}

/* ---- saving ---- */

void CBarMenuAlarmCfg::Save()
{
    u16 u16Ret = 0;
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_ENABLE:
        u16Ret = SendEnable();
        break;
    case LUI_ALARM_CFG_ITEM_RELAY:
        if (m_u16RelayIndex < m_u16Relays) {
            /* a relay's choice is only noted; "Save Config" sends them all */
            m_pu16Choices[m_u16RelayIndex] = m_u16Value;
            m_u8State = 6;
            return;
        }
        m_u8RelaySave = 1;
        u16Ret = SendRelations();
        break;
    default:
        u16Ret = SendParam();
        break;
    }
    m_u8RelaySave = 0;
    // State 8 begins only when the request went out. Otherwise the menu stays in editing with the
    // value kept, and Enter tries again.
    if (u16Ret == 0) {
        m_u8State = 8;
    }
}

u16 CBarMenuAlarmCfg::SendEnable()
{
    // The index after the last equipment is "All". The request then lists every equipment with the
    // same value; otherwise it has one entry, that of the chosen equipment. For 3 equipments "All"
    // takes 2 + 5 * 3 = 17 bytes.
    const bool bAll = HasAll() && m_u16EquipIndex == m_u16Equips;
    const u16 u16Count = bAll ? m_u16Equips : 1u;
    MsgHead *pstMsg = AllocRequest(IVRA_MSG_EQ_SET_ALARM_ENABLE, 2u + 5u * u16Count);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Count, &pu8);
    for (u16 i = 0; i < u16Count; ++i) {
        IVRA_PutU16LE(m_pstEquips[bAll ? i : m_u16EquipIndex].u16EquipId, &pu8);
        IVRA_PutU16LE(m_u16AlarmId, &pu8);
        *pu8++ = static_cast<u8>(m_u16Value);
    }
    return Post(pstMsg);
}

u16 CBarMenuAlarmCfg::SendParam()
{
    // The request carries all four parameters, so the three not edited are sent as they were read.
    // The change is made in a copy; m_au16Params follows in Apply, once the device has accepted
    // it.
    u16 au16Params[4] = {m_au16Params[0], m_au16Params[1], m_au16Params[2], m_au16Params[3]};
    const u16 u16Slot = (m_u8Item == LUI_ALARM_CFG_ITEM_SEVERITY)    ? kParamSeverity
                        : (m_u8Item == LUI_ALARM_CFG_ITEM_GEN_DELAY) ? kParamGenDelay
                                                                     : kParamClearDelay;
    au16Params[u16Slot] = m_u16Value;
    MsgHead *pstMsg = AllocRequest(IVRA_MSG_EQ_SET_ALARM_PARAM, 14);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(m_u16EquipTypeId, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(m_u16AlarmId, &pu8);
    for (u16 u16Param : au16Params) {
        IVRA_PutU16LE(u16Param, &pu8);
    }
    return Post(pstMsg);
}

/* Every equipment with every relay whose choice differs from its flag: added (0) or removed (1). */
u16 CBarMenuAlarmCfg::SendRelations()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr) {
        return LUI_ERR_NULL;
    }
    // Counted first, because both the length of the message and the count written for each
    // equipment depend on it. The loop that writes the entries must skip by the same comparison,
    // or the body would not match its length.
    u16 u16Changed = 0;
    for (u16 k = 0; k < m_u16Relays; ++k) {
        u16Changed = static_cast<u16>(u16Changed + ((m_pu16Choices[k] != m_pstRelays[k].u16Flag) ? 1u : 0u));
    }
    // Each equipment takes 6 bytes and 8 for every changed relay: 2 equipments with 1 change are 2
    // + (6 + 8) * 2 = 30 bytes. AllocRequest refuses a length beyond 65535.
    MsgHead *pstMsg = AllocRequest(IVRA_MSG_EQ_SET_ALARM_RELATION, 2u + (6u + 8u * u16Changed) * m_u16Equips);
    if (pstMsg == nullptr) {
        return LUI_ERR_NO_MEMORY;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(m_u16Equips, &pu8);
    for (u16 i = 0; i < m_u16Equips; ++i) {
        IVRA_PutU16LE(m_pstEquips[i].u16EquipId, &pu8);
        IVRA_PutU16LE(m_u16AlarmId, &pu8);
        IVRA_PutU16LE(u16Changed, &pu8);
        for (u16 k = 0; k < m_u16Relays; ++k) {
            if (m_pu16Choices[k] == m_pstRelays[k].u16Flag) {
                continue;
            }
            CfgSigRef stRef = {0, 0, 0};
            (void)pCfg->GetDoSignal(&stRef, m_pstRelays[k].u16DoDevId);
            IVRA_PutU16LE(stRef.u16EquipTypeId, &pu8);
            IVRA_PutU16LE(stRef.u16EquipId, &pu8);
            IVRA_PutU16LE(stRef.u16SigId, &pu8);
            IVRA_PutU16LE((m_pu16Choices[k] != 0) ? 0u : 1u, &pu8);
        }
    }
    return Post(pstMsg);
}

const char *CBarMenuAlarmCfg::ItemLogName() const
{
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_ENABLE:
        return "alam enable";
    case LUI_ALARM_CFG_ITEM_SEVERITY:
        return "alam leve";
    case LUI_ALARM_CFG_ITEM_RELAY:
        return "alam relay";
    default:
        return "alam para unknow";
    }
}

void CBarMenuAlarmCfg::OnWaiting(u8 u8Event, const MsgHead *pstMsg)
{
    const bool bRelay = m_u8Item == LUI_ALARM_CFG_ITEM_RELAY;
    if (u8Event == LUI_EVT_REPLY_TIMEOUT) {
        LUI_LOG(IVRA_LOG_ERR, "set %s timeout!typeid=%x almid=%x", ItemLogName(), m_u16EquipTypeId, m_u16AlarmId);
        if (bRelay) {
            // The device is not known to have taken the changes, so the choices go back to the
            // flags.
            ResetChoices();
        }
        m_u8State = bRelay ? 6 : 7;
        LoadValue();
        Draw();
        return;
    }
    if (u8Event != LUI_EVT_REPLY || pstMsg == nullptr) {
        return;
    }
    // Only the answer to the request of the current item counts. One of another kind, such as a
    // late answer to a query, does not end the wait.
    const u16 u16Expected = bRelay                                   ? IVRA_MSG_EQ_SET_ALARM_RELATION
                            : (m_u8Item == LUI_ALARM_CFG_ITEM_ENABLE) ? IVRA_MSG_EQ_SET_ALARM_ENABLE
                                                                      : IVRA_MSG_EQ_SET_ALARM_PARAM;
    if (pstMsg->u16MsgType != u16Expected) {
        return;
    }
    const u32 u32Failures = SumResults(pstMsg, m_u16EquipTypeId);
    if (u32Failures != 0) {
        LUI_LOG(IVRA_LOG_ERR, "set %s typeid=%x almid=%x err=%d", ItemLogName(), m_u16EquipTypeId, m_u16AlarmId,
                static_cast<int>(u32Failures));
        // After a refusal the relay choices are dropped and the relay list is shown. For the other
        // items editing goes on with the refused value still on the screen.
        if (bRelay) {
            ResetChoices();
            m_u8State = 6;
            LoadValue();
        } else {
            m_u8State = 7;
        }
    } else {
        // The stored values change only here, after an answer without failures, so what the menu
        // holds follows what the device accepted.
        Apply();
        m_u8State = 4;
    }
    Draw();
}

void CBarMenuAlarmCfg::Apply()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_ENABLE: {
        const bool bAll = HasAll() && m_u16EquipIndex == m_u16Equips;
        const u8 u8Enable = static_cast<u8>(m_u16Value);
        for (u16 i = 0; i < m_u16Equips; ++i) {
            // With "All" every equipment takes the value, otherwise only the chosen one. One
            // operation-log record is sent for each equipment changed.
            if (!bAll && i != m_u16EquipIndex) {
                continue;
            }
            m_pstEquips[i].u8Enable = u8Enable;
            const LuiOperLogRecord stRecord = {m_u16EquipTypeId, m_pstEquips[i].u16EquipId, m_u16AlarmId, 1,
                                               &u8Enable, kLogKindEnable};
            (void)LUI_SendOperLogRecord(&stRecord, LUI_OWNER_CURRENT);
        }
        // A single change may make the enables equal or different, so the "All" entry is computed
        // again.
        ComputeAll();
        break;
    }
    case LUI_ALARM_CFG_ITEM_SEVERITY: {
        m_au16Params[kParamSeverity] = m_u16Value;
        const u8 u8Severity = static_cast<u8>(m_u16Value);
        const LuiOperLogRecord stRecord = {m_u16EquipTypeId, 0, m_u16AlarmId, 1, &u8Severity, kLogKindSeverity};
        (void)LUI_SendOperLogRecord(&stRecord, LUI_OWNER_CURRENT);
        break;
    }
    case LUI_ALARM_CFG_ITEM_RELAY: {
        char szChanges[kChangesMax + 8] = {};
        size_t uLen = 0;
        // Collects the changes as relay number and letter: relay 1 switched on and relay 3 off
        // give "1Y3N". An entry has at most 6 characters and starts at length 69 or less, so it
        // ends by 75 and fits the 78 bytes with its end mark. Further changes are left out of the
        // log text only.
        for (u16 k = 0; k < m_u16Relays && uLen < kChangesMax; ++k) {
            if (m_pu16Choices[k] != m_pstRelays[k].u16Flag) {
                const int iN = snprintf(szChanges + uLen, sizeof(szChanges) - uLen, "%u%s", k + 1u,
                                        (m_pu16Choices[k] != 0) ? "Y" : "N");
                uLen = (iN > 0) ? strnlen(szChanges, sizeof(szChanges)) : uLen;
            }
        }
        // Must come after the text was built, which needs the difference between choice and flag.
        // From here on the two are equal, so another "Save Config" has no changes to send.
        for (u16 k = 0; k < m_u16Relays; ++k) {
            m_pstRelays[k].u16Flag = m_pu16Choices[k];
        }
        if (uLen != 0 && pCfg != nullptr) {
            // The log text uses the names of language 0, whatever language the LCD shows.
            const char *pszType = pCfg->GetEquipTypeNameByTypeId(m_u16EquipTypeId, 0);
            const char *pszAlarm =
                pCfg->GetAlarmShortName(m_u16EquipTypeId, m_pstEquips[m_u16EquipIndex].u16EquipId, m_u16AlarmId, 0);
            char szText[128] = {};
            (void)snprintf(szText, sizeof(szText), "%s-%s>ALM %s", (pszType != nullptr) ? pszType : "",
                           (pszAlarm != nullptr) ? pszAlarm : "", szChanges);
            (void)LUI_SendOperLogText(szText, LUI_OWNER_CURRENT);
        }
        LoadValue();
        break;
    }
    case LUI_ALARM_CFG_ITEM_GEN_DELAY:
        m_au16Params[kParamGenDelay] = m_u16Value;
        break;
    default:
        m_au16Params[kParamClearDelay] = m_u16Value;
        break;
    }
}

/* ---- drawing ---- */

void CBarMenuAlarmCfg::Draw()
{
    Layout stL = {};
    if (m_pstEquips == nullptr || m_pstRelays == nullptr || !GetLayout(&stL)) {
        return;
    }
    const u16 u16W = stL.stM.u16Width;
    const u16 u16Top = LUI_LineY(1);
    if (stL.stM.u16Height > u16Top) {
        const LuiCornerRect stClear = {0, u16Top, static_cast<u16>(u16W - 1), static_cast<u16>(stL.stM.u16Height - 1)};
        (void)stL.pDisplay->ClearRect(&stClear);
    }
    // The scroll bar, and the room the item line leaves for it, are needed only with two or more
    // items.
    const u8 u8Bar = (m_u8OfferedCount >= 2) ? 1 : 0;
    LUI_DrawLineText(Text(kTextFirstItem + m_u8Item), 0, u8Bar, 1, LUI_ALIGN_CENTRE);

    /* the value, right-aligned before the margin; a delay's "s" after it */
    char szValue[16] = {};
    const char *pszValue = szValue;
    switch (m_u8Item) {
    case LUI_ALARM_CFG_ITEM_ENABLE:
        pszValue = Text((m_u16Value != 0) ? kTextEnable : kTextDisable);
        break;
    case LUI_ALARM_CFG_ITEM_SEVERITY:
        // A severity above 3 has no text of its own and is shown with the first one, so the text
        // number stays within 7 to 10.
        pszValue = Text(kTextCritical + ((m_u16Value <= 3) ? m_u16Value : 0u));
        break;
    case LUI_ALARM_CFG_ITEM_RELAY:
        pszValue = Text((m_u16RelayIndex >= m_u16Relays || m_u16Value != 0) ? kTextYes : kTextNo);
        break;
    default:
        (void)snprintf(szValue, sizeof(szValue), "%u", static_cast<unsigned>(m_u16Value));
        break;
    }
    const bool bDelay = m_u8Item == LUI_ALARM_CFG_ITEM_GEN_DELAY || m_u8Item == LUI_ALARM_CFG_ITEM_CLEAR_DELAY;
    const u16 u16Unit = bDelay ? TextWidth(stL, "s") : 0;
    const u16 u16ValueW = TextWidth(stL, pszValue);
    const u16 u16End = static_cast<u16>(u16W - kValueMargin);
    // On a screen 128 pixels wide the value ends at 120. With a value of 16 pixels and an "s" of 8
    // it starts at 120 - 8 - 16 = 96, and the "s" follows at 112. A value too wide for the line
    // starts at 0, as the subtraction would wrap.
    const u16 u16ValueX = (u16ValueW + u16Unit < u16End) ? static_cast<u16>(u16End - u16Unit - u16ValueW) : 0;
    // The value is inverse while it is edited and while its answer is awaited; in states 5 and 6
    // the label on its left is inverse instead.
    DrawAt(stL, u16ValueX, pszValue, (m_u8State == 7 || m_u8State == 8) ? 1 : 0);
    if (bDelay) {
        DrawAt(stL, static_cast<u16>(u16ValueX + u16ValueW), "s", 0);
    }

    if (m_u8Item == LUI_ALARM_CFG_ITEM_ENABLE && HasAll()) {
        char szLabel[32] = {};
        if (m_u16EquipIndex >= m_u16Equips) {
            (void)snprintf(szLabel, sizeof(szLabel), "%s", Text(kTextAll));
        } else {
            const u16 u16Ordinal = m_pstEquips[m_u16EquipIndex].u16Ordinal;
            (void)snprintf(szLabel, sizeof(szLabel), "%s%u", Text(kTextNumber),
                           static_cast<unsigned>((u16Ordinal != 0) ? u16Ordinal : m_u16EquipIndex + 1u));
        }
        DrawAt(stL, 0, szLabel, (m_u8State == 5) ? 1 : 0);
    }
    if (m_u8Item == LUI_ALARM_CFG_ITEM_RELAY) {
        const char *pszName = nullptr;
        if (m_u16RelayIndex >= m_u16Relays) {
            pszName = Text(kTextSaveConfig);
        } else {
            CIvraCfg *pCfg = IvraGetCfgInstance();
            const u16 u16DevId = m_pstRelays[m_u16RelayIndex].u16DoDevId;
            pszName = (pCfg != nullptr) ? pCfg->GetDoShortName(u16DevId, Language()) : nullptr;
            const u16 u16TextId = (pCfg != nullptr) ? pCfg->GetDoTextId(u16DevId) : 0;
            // The configuration's name comes first, and the common text of the relay is used only
            // when there is none.
            if (pszName == nullptr && u16TextId != 0) {
                pszName = LUI_GetCommonText(u16TextId);
            }
            // Without any name the failure is logged and just the value is drawn.
            if (pszName == nullptr || pszName[0] == '\0') {
                LUI_LOG(IVRA_LOG_ERR, "get do name by do driverid fail! do driverid = %x", u16DevId);
                pszName = nullptr;
            }
        }
        if (pszName != nullptr) {
            const u16 u16NameW = TextWidth(stL, pszName);
            const u16 u16Gap = stL.u16CellW;
            const u16 u16NameX =
                (u16NameW + u16Gap < u16ValueX) ? static_cast<u16>(u16ValueX - u16Gap - u16NameW) : 0;
            DrawAt(stL, u16NameX, pszName, (m_u8State == 6) ? 1 : 0);
        }
    }
    if (u8Bar != 0) {
        u16 u16Position = 0;
        for (u8 i = 0; i < m_u8Item; ++i) {
            // The position counts only offered items before the current one: with 1, 0, 1, 1, 0
            // offered, item 3 is at position 1 + 0 + 1 = 2 of 3.
            u16Position = static_cast<u16>(u16Position + m_au8Offered[i]);
        }
        CLuiFrame *pFrame = CLuiFrame::GetInstance();
        if (pFrame != nullptr) {
            pFrame->DrawScrollBar(u16Position, m_u8OfferedCount, 1);
        }
    }
}
