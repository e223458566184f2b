/* The settings menu of the LCD. */
#include "lui_menu_setsig.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_display.h"
#include "lui_edit_items.h"
#include "lui_frame.h"
#include "lui_helpers.h"
#include "lui_menu_password.h"
#include "lui_public.h"
#include "qta.h"

namespace {

constexpr u16 kTextSize = 47;
constexpr u32 kTextNoControlInfo = 3;
constexpr u16 kEquipByLookup = 0xFFFFu;
constexpr u8 kLogLevel = 4;

/* The storage of the current settings menu, from its Show to its OnLeave. */
struct SetSigStore {
    // Signal ids in list order, as sent in the value query.
    u16 *pu16SigIds = nullptr;
    u16 u16SigCount = 0;
    // The display conditions come first, then the limit expressions that are not already among
    // them. The texts themselves are not freed with the array.
    const char **ppszExprs = nullptr;
    u16 u16ExprCount = 0;
    // How many of the leading expressions are display conditions; RebuildVisible passes only
    // these, so a limit's result is not taken for a condition.
    u16 u16VisibleExprs = 0;
    u8 *pu8Work = nullptr;       /* payload of the last good 513 answer, edited */
    u8 *pu8Saved = nullptr;      /* the same, as the equipment holds it */
    u16 u16ValuesLen = 0;        /* bytes of both copies */
    u8 *pu8ExprAnswer = nullptr; /* payload of the last 266 answer */
    u16 u16ExprAnswerLen = 0;
};
// One storage shared by the settings menus, so only the menu that last ran Show may use it.
// g_pStoreOwner records which one that is, and a menu checks it before freeing.
SetSigStore g_stStore;
/* The menu whose Show built the storage (a menu deleted before it left frees it). */
const CIvraMenuBase *g_pStoreOwner = nullptr;

// A request for 0 bytes becomes 1, so a null result means a failed allocation and not an empty
// list.
void *Alloc(u32 u32Bytes)
{
    return QTA_MemAlloc_F(LUI_MemHandle(), 0, (u32Bytes != 0) ? u32Bytes : 1u, __FILE__, __LINE__);
}

// Resets the pointers, counts and lengths together and gives up ownership, so no length outlives
// its buffer and a later OnLeave or destructor does not free the blocks again.
void FreeStore()
{
    LUI_MemFree(g_stStore.pu16SigIds);
    LUI_MemFree(static_cast<void *>(g_stStore.ppszExprs));
    LUI_MemFree(g_stStore.pu8Work);
    LUI_MemFree(g_stStore.pu8Saved);
    LUI_MemFree(g_stStore.pu8ExprAnswer);
    g_stStore = SetSigStore{};
    g_pStoreOwner = nullptr;
}

u16 Rd16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Rd32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
// Writes low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void Wr32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<u8>(v >> (8 * i));
    }
}

/* Bytes of a value of a stepped type; 0 for the others. */
u16 WidthOf(u8 u8Type)
{
    switch (u8Type) {
    case CFG_TYPE_U8:
    case CFG_TYPE_S8:
        return 1;
    case CFG_TYPE_U16:
    case CFG_TYPE_S16:
        return 2;
    case CFG_TYPE_U32:
    case CFG_TYPE_ENUM:
    case CFG_TYPE_S32:
    case CFG_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

/* A little-endian value of its type's width widened to 32 bits: u8, u16 without sign, s8, s16 with. */
s32 Widen(u8 u8Type, u32 u32Raw)
{
    switch (u8Type) {
    case CFG_TYPE_U8:
        return static_cast<s32>(u32Raw & 0xFFu);
    // The cast through s8 extends the sign: raw 0xFE becomes -2 here but 254 as an unsigned byte.
    case CFG_TYPE_S8:
        return static_cast<s8>(u32Raw & 0xFFu);
    case CFG_TYPE_U16:
        return static_cast<s32>(u32Raw & 0xFFFFu);
    case CFG_TYPE_S16:
        return static_cast<s16>(u32Raw & 0xFFFFu);
    default:
        // An unsigned 32-bit value above 0x7FFFFFFF would come out negative, which is why Step
        // does not send CFG_TYPE_U32 through here.
        return static_cast<s32>(u32Raw);
    }
}

// Reads up to four bytes without extending the sign; a width of 0 gives 0. Widen applies the sign
// afterwards where the type has one.
u32 ReadLe(const u8 *p, u16 u16Width)
{
    u32 v = 0;
    for (u16 i = 0; i < u16Width; ++i) {
        v |= static_cast<u32>(p[i]) << (8 * i);
    }
    return v;
}
// Keeps only the low bytes of the value, so a negative number fits its own width: -2 with width 1
// is stored as 0xFE.
void WriteLe(u8 *p, u16 u16Width, u32 v)
{
    for (u16 i = 0; i < u16Width; ++i) {
        p[i] = static_cast<u8>(v >> (8 * i));
    }
}

// Copies the bit pattern instead of casting the pointer, which would break the aliasing rules of
// C++. BitsOf is the inverse.
float FloatOf(u32 u32Bits)
{
    float f = 0.0f;
    memcpy(&f, &u32Bits, sizeof(f));
    return f;
}
u32 BitsOf(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, sizeof(f));
    return u32Bits;
}

/* A registry limit (host bytes of the type's width) as the raw 32-bit value of the setting. */
u32 RegistryLimit(u16 u16Type, u16 u16SigId, u8 u8DataType, bool bMax)
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    // A type without a width has no numeric limit and gives 0, the same result as a failed
    // registry read; callers cannot tell either from a real limit of 0.
    const u16 u16Width = WidthOf(u8DataType);
    if (pCfg == nullptr || u16Width == 0) {
        return 0;
    }
    u8 au8Buf[4] = {};
    const u16 u16Ret = bMax ? pCfg->GetMaxValue(u16Type, u16SigId, au8Buf, u16Width)
                            : pCfg->GetMinValue(u16Type, u16SigId, au8Buf, u16Width);
    if (u16Ret != 0) {
        return 0;
    }
    if (u16Width == 1) {
        return au8Buf[0];
    }
    // The registry writes in host order, so the bytes are read back through a variable of the same
    // width; reading them as 32 bits would misplace a narrow value on a big-endian host.
    if (u16Width == 2) {
        u16 u16V = 0;
        memcpy(&u16V, au8Buf, sizeof(u16V));
        return u16V;
    }
    u32 u32V = 0;
    memcpy(&u32V, au8Buf, sizeof(u32V));
    return u32V;
}

/* The raw 32-bit value of an expression's result in the setting's type: a float result for an
 * integer setting is truncated, an integer result for a float setting converted. */
u32 ExprValueAs(u8 u8DataType, const u8 *pu8Result)
{
    // A result is a two-byte type followed by a four-byte value, both low byte first.
    const u16 u16ResultType = Rd16(pu8Result);
    const u32 u32Value = Rd32(pu8Result + 2);
    const bool bResultFloat = u16ResultType == CFG_TYPE_FLOAT;
    if (u8DataType == CFG_TYPE_FLOAT) {
        // The integer is taken as signed before the conversion: 5 gives the bits of 5.0 and
        // 0xFFFFFFFF those of -1.0.
        return bResultFloat ? u32Value : BitsOf(static_cast<float>(static_cast<s32>(u32Value)));
    }
    if (bResultFloat) {
        const float f = FloatOf(u32Value);
        // Converting a float outside the s32 range, or one that is not finite, is undefined in
        // C++, so such results become 0. Within the range the fraction is dropped: 12.7 gives 12
        // and -3.9 gives -3.
        return (std::isfinite(f) && f > -2147483648.0f && f < 2147483648.0f) ? static_cast<u32>(static_cast<s32>(f))
                                                                             : 0u;
    }
    return u32Value;
}

// Prefers the name hook's text, then the menu title with its number, then the title path. The
// hook's text is used only when it returns 0, and it is terminated here whatever the hook wrote.
void DrawTitleOf(const CIvraMenuBase *pMenu, u16 u16EquipId, u16 u16Type, u16 u16Number, u16 u16FontKey)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pFrame == nullptr) {
        return;
    }
    char szTitle[IVRA_EQUIP_NAME_SIZE] = {};
    IvraEquipNameHook pfnHook = IVRA_GetEquipNameHook();
    if (pfnHook != nullptr) {
        const EquipNameRequest stReq = {u16EquipId, u16Type, u16Number, pFrame->GetLanguage(), 3, {0, 0, 0}};
        if (pfnHook(&stReq, szTitle, sizeof(szTitle)) == 0) {
            szTitle[sizeof(szTitle) - 1] = '\0';
            pFrame->DrawTitle(u16FontKey, szTitle, LUI_ALIGN_LEFT);
            return;
        }
    }
    const char *pszTitle = pMenu->GetTitle();
    if (u16Number != 0 && pszTitle != nullptr) {
        (void)snprintf(szTitle, sizeof(szTitle), "%s%d", pszTitle, u16Number);
        pFrame->DrawTitle(u16FontKey, szTitle, LUI_ALIGN_LEFT);
        return;
    }
    pFrame->DrawTitlePath(u16FontKey, pMenu, 1);
}

// Inverting swaps the two colour bytes, so the same text is drawn with foreground and background
// exchanged.
LuiTextStyle TextStyle(u8 u8Inverted, u16 u16FontKey)
{
    return {LUI_STYLE_FLAGS(LUI_ALIGN_CENTRE), static_cast<u8>(u8Inverted ? 0xFF : 0), static_cast<u8>(u8Inverted ? 0 : 0xFF),
            u16FontKey};
}

// Clears from row u16Y down to the last row of a screen u16Height high, not a block of that
// height: y 48 and height 64 clear rows 48 to 63.
void ClearFrom(u16 u16X0, u16 u16Y, u16 u16X1, u16 u16Height)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay == nullptr || u16Height == 0 || u16X1 < u16X0) {
        return;
    }
    const LuiCornerRect stRect = {u16X0, u16Y, u16X1, static_cast<u16>(u16Height - 1)};
    (void)pDisplay->ClearRect(&stRect);
}

}  // namespace

CIvraMenuBase *CBarMenuSetSig::Create(const void *pParam)
{
    return new (std::nothrow) CBarMenuSetSig(static_cast<const LuiSigList *>(pParam));
}

// Takes equipment id and type from the first entry, so the list is expected to cover one
// equipment. Show starts the queries; nothing is sent or allocated here.
CBarMenuSetSig::CBarMenuSetSig(const LuiSigList *pstList) : m_pstList(pstList)
{
    m_u8State = 0;
    if (pstList != nullptr) {
        m_u8AccessLevel = pstList->u8AccessLevel;
        m_u16Ordinal = pstList->u8Ordinal;
        if (pstList->u16Count != 0 && pstList->pstEntries != nullptr) {
            m_u16EquipId = pstList->pstEntries[0].u16EquipId;
            m_u16EquipTypeId = pstList->pstEntries[0].u16EquipTypeId;
        }
    }
}

CBarMenuSetSig::~CBarMenuSetSig()
{
    // Another menu's Show may have taken over the shared storage in the meantime; freeing it
    // without this test would pull the buffers from under that menu.
    if (g_pStoreOwner == this) {
        FreeStore();
    }
    DeleteEditItem();
    LUI_MemFree(m_pu16Visible);
}

// Hands out the instance that GetInstance gives; no menu is allocated here, unlike in Create.
CIvraMenuBase *CBarMenuSetSig::CreatePasswordMenu() { return CMenuVerifyPassword::GetInstance(); }

// Turns the position among the visible settings into a list entry: with visible indexes 0, 2, 5
// and position 1 it gives entry 2. Both indexes are checked, so null stands for "nothing selected"
// and the other methods need test only that.
const LuiSigRef *CBarMenuSetSig::CurrentRef() const
{
    if (m_pstList == nullptr || m_pstList->pstEntries == nullptr || m_pu16Visible == nullptr ||
        m_u16Current >= m_u16VisibleCount) {
        return nullptr;
    }
    const u16 u16Entry = m_pu16Visible[m_u16Current];
    return (u16Entry < m_pstList->u16Count) ? &m_pstList->pstEntries[u16Entry] : nullptr;
}

u16 CBarMenuSetSig::GetCurrentSigId() const
{
    const LuiSigRef *pstRef = CurrentRef();
    return (pstRef != nullptr) ? pstRef->u16SigId : 0;
}

// Returns a pointer into the working copy, so writing through it edits the value to be sent. An
// entry is id, length and value, with the value at offset 4. The pointer must not be kept across a
// new value answer, which replaces the buffer.
u8 *CBarMenuSetSig::CurrentEntry() const
{
    const LuiSigRef *pstRef = CurrentRef();
    if (pstRef == nullptr || g_stStore.pu8Work == nullptr) {
        return nullptr;
    }
    return const_cast<u8 *>(LUI_FindReplyEntry(g_stStore.pu8Work, g_stStore.u16ValuesLen, pstRef->u16SigId));
}

// Returns the full length even if the caller's buffer took fewer bytes, so a result above u16Size
// tells of a cut value. A null buffer asks for the length only.
u16 CBarMenuSetSig::GetWorkingValue(u8 *pu8Out, u16 u16Size) const
{
    const u8 *pu8Entry = CurrentEntry();
    if (pu8Entry == nullptr) {
        return 0;
    }
    const u16 u16Len = Rd16(pu8Entry + 2);
    if (pu8Out != nullptr) {
        memcpy(pu8Out, pu8Entry + 4, (u16Len < u16Size) ? u16Len : u16Size);
    }
    return u16Len;
}

// Uses language 0 instead of the frame's current language; the name goes into log lines, not onto
// the screen.
void CBarMenuSetSig::FullName(char *pszBuf, u16 u16Size) const
{
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const LuiSigRef *pstRef = CurrentRef();
    const char *pszName = (pCfg != nullptr && pstRef != nullptr)
                              ? pCfg->GetSigName(pstRef->u16EquipTypeId, pstRef->u16EquipId, pstRef->u16SigId, 0)
                              : nullptr;
    (void)snprintf(pszBuf, u16Size, "%s", (pszName != nullptr) ? pszName : "");
}

/* ---- reading ---- */

void CBarMenuSetSig::Show(void *, CIvraMenuBase **)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pDisplay == nullptr || pFrame == nullptr) {
        return;
    }
    (void)pDisplay->ClearScreen();
    pFrame->SetTimeout(LUI_TO_MENU, LUI_SET_REFRESH_TICKS);
    // State 2 waits for query answers, 3 is choosing, 4 editing and 5 waiting for the answer to a
    // set.
    m_u8State = 2;
    // Releases what an earlier menu or visit left behind. It also clears the owner, so ownership
    // has to be taken after this call.
    FreeStore();
    g_pStoreOwner = this;
    const u16 u16Count = (m_pstList != nullptr && m_pstList->pstEntries != nullptr) ? m_pstList->u16Count : 0;
    g_stStore.pu16SigIds = static_cast<u16 *>(Alloc(sizeof(u16) * u16Count));
    if (g_stStore.pu16SigIds == nullptr) {
        return;
    }
    g_stStore.u16SigCount = LUI_CopySigIds((u16Count != 0) ? m_pstList->pstEntries : nullptr, u16Count,
                                           g_stStore.pu16SigIds, u16Count);
    // Room for a display condition, an upper and a lower limit expression per signal: 4 signals
    // need at most 12 slots.
    const u16 u16Capacity = static_cast<u16>(3u * u16Count);
    g_stStore.ppszExprs = static_cast<const char **>(Alloc(sizeof(const char *) * u16Capacity));
    if (g_stStore.ppszExprs == nullptr) {
        FreeStore();
        return;
    }
    g_stStore.u16VisibleExprs =
        LUI_CollectVisibleFormulas((u16Count != 0) ? m_pstList->pstEntries : nullptr, u16Count, g_stStore.ppszExprs, u16Count);
    u16 u16Listed = g_stStore.u16VisibleExprs;
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    for (u16 i = 0; i < u16Count && pCfg != nullptr; ++i) {
        const LuiSigRef &stRef = m_pstList->pstEntries[i];
        for (const char *pszExpr : {pCfg->GetMaxExpression(stRef.u16EquipTypeId, stRef.u16SigId),
                                    pCfg->GetMinExpression(stRef.u16EquipTypeId, stRef.u16SigId)}) {
            // A text shared by several limits or conditions is listed once and so evaluated once;
            // results are later found by text, not by signal.
            if (pszExpr != nullptr && u16Listed < u16Capacity &&
                LUI_IsNameListed(g_stStore.ppszExprs, u16Listed, pszExpr) == 0) {
                g_stStore.ppszExprs[u16Listed++] = pszExpr;
            }
        }
    }
    g_stStore.u16ExprCount = u16Listed;
    m_u16Current = 0;
    // An unknown equipment is looked up first; OnEquipInfo then sends the value query that is sent
    // directly in the other case.
    if (m_u16EquipId == kEquipByLookup) {
        (void)LUI_SendEquipInfoQuery(m_u16EquipTypeId, 0, LUI_OWNER_CURRENT);
    } else {
        SendValueQuery();
    }
}

// Depends on the ids gathered by Show in the shared storage. The answer comes to OnQueryReply,
// which goes on to the expressions or to drawing.
void CBarMenuSetSig::SendValueQuery()
{
    (void)LUI_SendSigQuery(m_u16EquipId, g_stStore.u16SigCount, g_stStore.pu16SigIds, LUI_OWNER_CURRENT);
}

/* The first group of the answer, when it is the only one and of the menu's type: the equipment of
 * the menu's ordinal, or the only one when the ordinal is 0. */
void CBarMenuSetSig::OnEquipInfo(const MsgHead *pstMsg)
{
    bool bFound = false;
    LuiEquipGroup stGroup;
    if (LUI_ReadOnlyEquipGroup(pstMsg, m_u16EquipTypeId, &stGroup) == 0) {
        for (u16 i = 0; i < stGroup.u16Present; ++i) {
            u16 u16Id = 0;
            u16 u16Number = 0;
            LUI_GetEquipGroupEntry(&stGroup, i, &u16Id, &u16Number);
            // With an ordinal, the entry carrying that number is taken. With ordinal 0 the first
            // entry counts only if the message states a group of one, so no equipment is picked at
            // random from several.
            if ((m_u16Ordinal != 0 && u16Number == m_u16Ordinal) || (m_u16Ordinal == 0 && stGroup.u16Stated == 1)) {
                m_u16EquipId = u16Id;
                bFound = true;
                break;
            }
        }
    }
    if (!bFound) {
        LUI_LOG(kLogLevel, "parse get equipinfo msg can't find equipid!");
        return;
    }
    SendValueQuery();
}

// Keeps the selected setting across a refresh by remembering its list index, since its position
// may move: with entries 0, 2, 5 visible and 2 selected, hiding 0 moves the position from 1 to 0.
// A setting that vanished gives way to the first.
void CBarMenuSetSig::RebuildVisible(const MsgHead *pstExprReply)
{
    if (m_pstList == nullptr) {
        return;
    }
    // Read before the list is rebuilt, because that call receives the address of m_pu16Visible and
    // may replace the array. 0xFFFF stands for no earlier selection.
    const u16 u16Was = (m_pu16Visible != nullptr && m_u16Current < m_u16VisibleCount) ? m_pu16Visible[m_u16Current]
                                                                                      : 0xFFFFu;
    m_u16VisibleCount = LUI_BuildVisibleList(pstExprReply, &m_pu16Visible, g_stStore.ppszExprs,
                                             g_stStore.u16VisibleExprs, m_pstList);
    u16 u16Current = 0;
    for (u16 i = 0; i < m_u16VisibleCount; ++i) {
        if (m_pu16Visible[i] == u16Was) {
            u16Current = i;
            break;
        }
    }
    // The horizontal scroll is reset only when the position changes; an ordinary refresh leaves
    // it, so a long range text keeps moving.
    if (u16Current != m_u16Current) {
        m_u16ScrollOffset = 0;
        m_u8ScrollFlag = 0;
    }
    m_u16Current = u16Current;
}

void CBarMenuSetSig::OnQueryReply(void *pParam, CIvraMenuBase **)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pParam);
    if (pstMsg == nullptr) {
        return;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_GET_EQUIP_INFO:
        // Once the id is known, a late or repeated lookup answer is ignored and starts no second
        // value query.
        if (m_u16EquipId == kEquipByLookup) {
            OnEquipInfo(pstMsg);
        }
        break;
    case IVRA_MSG_EQ_QUERY_SIG: {
        const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
        // The leading word must be 0 and at least 6 bytes present; a refused or short answer
        // leaves the previous values in place.
        if (pu8Payload != nullptr && pstMsg->u16PayloadLen >= 6 && Rd16(pu8Payload) == 0) {
            u8 *pu8Work = LUI_CopyReplyData(pstMsg);
            u8 *pu8Saved = LUI_CopyReplyData(pstMsg);
            // Both copies are replaced or neither, because they share one length and RestoreSaved
            // and LogOperation copy that many bytes between them.
            if (pu8Work != nullptr && pu8Saved != nullptr) {
                LUI_MemFree(g_stStore.pu8Work);
                LUI_MemFree(g_stStore.pu8Saved);
                g_stStore.pu8Work = pu8Work;
                g_stStore.pu8Saved = pu8Saved;
                g_stStore.u16ValuesLen = pstMsg->u16PayloadLen;
            } else {
                LUI_MemFree(pu8Work);
                LUI_MemFree(pu8Saved);
            }
        }
        // Drawing waits for the expression results, which decide both the visible settings and the
        // limits shown.
        if (g_stStore.u16ExprCount != 0) {
            (void)LUI_SendFormulaEvalRequest(g_stStore.u16ExprCount, m_u16EquipId, g_stStore.ppszExprs,
                                             LUI_OWNER_CURRENT);
            break;
        }
        RebuildVisible(nullptr);
        m_u8State = 3;
        Draw();
        break;
    }
    case IVRA_MSG_EQ_EVAL_EXPR: {
        RebuildVisible(pstMsg);
        // Kept beyond this call because DrawValueLine and Step look up the limits in it later.
        u8 *pu8Copy = LUI_CopyReplyData(pstMsg);
        if (pu8Copy != nullptr) {
            LUI_MemFree(g_stStore.pu8ExprAnswer);
            g_stStore.pu8ExprAnswer = pu8Copy;
            g_stStore.u16ExprAnswerLen = pstMsg->u16PayloadLen;
        }
        m_u8State = 3;
        Draw();
        break;
    }
    default:
        break;
    }
}

// Goes on to state 3 with whatever was received before, so the next menu time-out asks again.
// Without values or a selection, Draw shows only a message.
void CBarMenuSetSig::OnQueryTimeout(void *, CIvraMenuBase **)
{
    m_u8State = 3;
    Draw();
}

/* ---- drawing ---- */

void CBarMenuSetSig::Draw()
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pDisplay == nullptr || pFrame == nullptr || pCfg == nullptr) {
        return;
    }
    const LuiSigRef *pstRef = CurrentRef();
    // Without a setting or values the edit item goes too, so Enter finds nothing to edit.
    if (pstRef == nullptr || g_stStore.pu8Work == nullptr) {
        DeleteEditItem();
        (void)pDisplay->ClearScreen();
        LUI_DrawLineText(LUI_GetCommonText(kTextNoControlInfo), 0, 0, 1, LUI_ALIGN_CENTRE);
        return;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16LineH = static_cast<u16>((stM.u16CellKey >> 8) + pDisplay->GetLineGap());
    const bool bScrollBar = m_u16VisibleCount > 1;
    // The scroll bar costs 8 pixels of drawing width and 2 text columns: 128 pixels and 16 cells
    // leave 120 and 14.
    const u16 u16Avail = (bScrollBar && stM.u16Width >= 8) ? static_cast<u16>(stM.u16Width - 8) : stM.u16Width;
    const u16 u16Columns = (bScrollBar && stM.u16Cells >= 2) ? static_cast<u16>(stM.u16Cells - 2) : stM.u16Cells;
    // Remembered for DrawValueLine, Step and OnEnterKeyState4, which rely on it matching the
    // selected setting; a change of selection must therefore be followed by Draw.
    m_u8DataType = pCfg->GetDataType(pstRef->u16EquipTypeId, pstRef->u16SigId);
    DrawTitleOf(this, m_u16EquipId, m_u16EquipTypeId, m_u16Number, stM.u16CellKey);
    LUI_DrawLineText(pCfg->GetSigShortName(pstRef->u16EquipTypeId, m_u16EquipId, pstRef->u16SigId, pFrame->GetLanguage()),
                     0, bScrollBar ? 1 : 0, 1, LUI_ALIGN_CENTRE);
    const u16 u16Y = (stM.u16Height > u16LineH) ? static_cast<u16>(stM.u16Height - u16LineH) : 0;
    const u16 u16Cells = DrawValueLine(u16Avail, u16Y, u16LineH);
    if (bScrollBar) {
        pFrame->DrawScrollBar(m_u16Current, m_u16VisibleCount, 1);
    }
    // Decides whether the next time-out scrolls on. With a line of 20 cells and 14 columns the
    // flag stays set for offsets 0 to 5; at offset 6 the end has been shown, so the text starts
    // again from 0.
    if (u16Cells > m_u16ScrollOffset && u16Cells - m_u16ScrollOffset > u16Columns) {
        m_u8ScrollFlag = 1;
    } else {
        m_u8ScrollFlag = 0;
        m_u16ScrollOffset = 0;
    }
}

// Returns the cells of value, unit and whole range, or 0 for a line that does not scroll. The
// width does not shrink with the scroll offset, since Draw subtracts that itself.
u16 CBarMenuSetSig::DrawValueLine(u16 u16Avail, u16 u16Y, u16 u16LineH)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const LuiSigRef *pstRef = CurrentRef();
    // Any item from the last drawing is dropped first, so an item is built afresh from the working
    // copy each time.
    DeleteEditItem();
    if (pDisplay == nullptr || pFrame == nullptr || pCfg == nullptr || pstRef == nullptr) {
        return 0;
    }
    LuiScreenMetrics stM = {};
    pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
    const u16 u16H = stM.u16Height;
    // Relies on the order of the CFG_TYPE constants: types above the float one have no text form
    // with limits and are shown by an edit item instead.
    if (m_u8DataType > CFG_TYPE_FLOAT) {
        ClearFrom(0, u16Y, static_cast<u16>(stM.u16Width - 1), u16H);
        CreateEditItem(u16Avail, u16Y, u16LineH);
        return 0;
    }
    const u8 *pu8Entry = CurrentEntry();
    const u16 u16Type = pstRef->u16EquipTypeId;
    const u16 u16Sig = pstRef->u16SigId;
    const u8 u8Language = pFrame->GetLanguage();
    char szValue[kTextSize] = {};
    if (pu8Entry == nullptr ||
        pCfg->ValueToText(u16Type, u16Sig, u8Language, pu8Entry + 4, Rd16(pu8Entry + 2), szValue, sizeof(szValue)) != 0) {
        return 0;
    }
    const u16 u16CellW = stM.u16CellKey & 0xFFu;
    const u16 u16FontKey = stM.u16FontKey;
    // A value that is not available stands alone at the right edge; a unit or range beside it
    // would suggest a real number.
    if (strcmp(szValue, "NA") == 0) {
        ClearFrom(0, u16Y, static_cast<u16>(stM.u16Width - 1), u16H);
        const u32 u32W = pDisplay->GetTextCells(szValue) * u16CellW;
        LuiRect stRect = {static_cast<u16>((u32W < u16Avail) ? u16Avail - u32W : 0), u16Y, static_cast<u16>(u32W), u16LineH};
        LuiTextStyle stStyle = TextStyle(0, u16FontKey);
        (void)pDisplay->DrawTextInRect(&stRect, &stStyle, szValue);
        return 0;
    }
    const char *pszUnit = pCfg->GetSigUnit(u16Type, m_u16EquipId, u16Sig, u8Language);
    if (pszUnit == nullptr) {
        pszUnit = "";
    }
    const u32 u32ValueCells = pDisplay->GetTextCells(szValue);
    const u32 u32UnitCells = (pszUnit[0] != '\0') ? pDisplay->GetTextCells(pszUnit) : 0;
    const u32 u32V = u32ValueCells + u32UnitCells;
    // Only the value is inverted while editing; unit and range keep the normal colours.
    const u8 u8Inverted = (m_u8State == 4) ? 1 : 0;
    // Skips empty pieces and those starting beyond the right edge, so the callers below need not
    // check for a missing unit or an overlong value.
    auto DrawPiece = [&](u16 u16X, u32 u32Cells, const char *pszText, u8 u8Inv) {
        if (u32Cells == 0 || u16X >= stM.u16Width) {
            return;
        }
        LuiRect stRect = {u16X, u16Y, static_cast<u16>(u32Cells * u16CellW), u16LineH};
        LuiTextStyle stStyle = TextStyle(u8Inv, u16FontKey);
        (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszText);
    };
    if (m_u8DataType == CFG_TYPE_ENUM) {
        ClearFrom(0, u16Y, static_cast<u16>(stM.u16Width - 1), u16H);
        const u32 u32W = u32V * u16CellW;
        // Right-aligned while it fits: 4 cells of 8 pixels on 120 give x 88. A wider text starts
        // at 0 instead of wrapping below zero.
        const u16 u16X = (u32W <= u16Avail) ? static_cast<u16>(u16Avail - u32W) : 0;
        DrawPiece(u16X, u32ValueCells, szValue, u8Inverted);
        DrawPiece(static_cast<u16>(u16X + u32ValueCells * u16CellW), u32UnitCells, pszUnit, 0);
        return 0;
    }
    /* the limits: an expression's result when the setting has one, else the registry's */
    char aszLimit[2][kTextSize] = {};
    for (int i = 0; i < 2; ++i) {
        const bool bMax = i == 1;
        const char *pszExpr = bMax ? pCfg->GetMaxExpression(u16Type, u16Sig) : pCfg->GetMinExpression(u16Type, u16Sig);
        if (pszExpr != nullptr) {
            // The result is found by the expression's text, so it does not matter which setting
            // put the text into the list.
            const u8 *pu8Result = LUI_GetFormulaResult(g_stStore.pu8ExprAnswer, g_stStore.u16ExprAnswerLen,
                                                       g_stStore.ppszExprs, g_stStore.u16ExprCount, pszExpr);
            if (pu8Result != nullptr) {
                u8 au8Value[4] = {};
                WriteLe(au8Value, 4, ExprValueAs(m_u8DataType, pu8Result));
                (void)pCfg->ValueToText(u16Type, u16Sig, u8Language, au8Value, WidthOf(m_u8DataType), aszLimit[i],
                                             kTextSize);
            } else {
                /* no usable result: the range shows it as unknown; stepping uses 0 */
                (void)snprintf(aszLimit[i], kTextSize, "%s", "--");
            }
        } else if (bMax) {
            (void)pCfg->GetMaxText(u16Type, u16Sig, aszLimit[i], kTextSize);
        } else {
            (void)pCfg->GetMinText(u16Type, u16Sig, aszLimit[i], kTextSize);
        }
    }
    // Limits "0" and "100" give "(0~100)". Two long limits may exceed the buffer, and snprintf
    // then cuts the text and still terminates it.
    char szRange[kTextSize] = {};
    (void)snprintf(szRange, sizeof(szRange), "(%s~%s)", aszLimit[0], aszLimit[1]);
    const u32 u32RangeCells = pDisplay->GetTextCells(szRange);
    const u32 u32T = u32V + u32RangeCells;
    const u32 u32TW = u32T * u16CellW;
    const u16 u16X = (u32TW <= u16Avail) ? static_cast<u16>(u16Avail - u32TW) : 0;
    // A shorter line starts further right than a longer one did, so the strip to its left is
    // cleared of old characters.
    if (u16X > 0) {
        ClearFrom(0, u16Y, u16X, u16H);
    }
    // Value and unit come first; the range is drawn only if they leave some room.
    if (u32V * u16CellW < u16Avail) {
        DrawPiece(u16X, u32ValueCells, szValue, u8Inverted);
        const u16 u16UnitX = static_cast<u16>(u16X + u32ValueCells * u16CellW);
        DrawPiece(u16UnitX, u32UnitCells, pszUnit, 0);
        const u16 u16RangeX = static_cast<u16>(u16UnitX + u32UnitCells * u16CellW);
        // Scrolling drops characters from the front of the range alone, while value and unit stay
        // put. The offset is clamped to the text's length, so the pointer does not pass the
        // terminator.
        const size_t uSkip = (m_u16ScrollOffset < strlen(szRange)) ? m_u16ScrollOffset : strlen(szRange);
        const char *pszShown = szRange + uSkip;
        if (u16RangeX < u16Avail && pszShown[0] != '\0') {
            const u32 u32ShownW = pDisplay->GetTextCells(pszShown) * u16CellW;
            const u16 u16Rest = static_cast<u16>(u16Avail - u16RangeX);
            LuiRect stRect = {u16RangeX, u16Y, static_cast<u16>((u32ShownW < u16Rest) ? u32ShownW : u16Rest), u16LineH};
            LuiTextStyle stStyle = TextStyle(0, u16FontKey);
            (void)pDisplay->DrawTextInRect(&stRect, &stStyle, pszShown);
        }
    } else {
        DrawPiece(u16X, u32ValueCells, szValue, u8Inverted);
        DrawPiece(static_cast<u16>(u16X + u32ValueCells * u16CellW), u32UnitCells, pszUnit, 0);
    }
    return static_cast<u16>(u32T);
}

// Makes the item that shows, and in state 4 edits, a date or time, an address or a text. Other
// types and values too short for their type get none, and the line stays empty.
void CBarMenuSetSig::CreateEditItem(u16 u16Avail, u16 u16Y, u16 u16LineH)
{
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const LuiSigRef *pstRef = CurrentRef();
    u8 *pu8Entry = CurrentEntry();
    if (pDisplay == nullptr || pCfg == nullptr || pstRef == nullptr || pu8Entry == nullptr) {
        return;
    }
    const u16 u16Len = Rd16(pu8Entry + 2);
    LuiRect stRect = {0, u16Y, u16Avail, u16LineH};
    CIvraMenuBase *pItem = nullptr;
    if (m_u8DataType >= CFG_TYPE_TIME && m_u8DataType <= CFG_TYPE_MONTH_TIME && u16Len >= 4) {
        SysTime stTime = {};
        QTA_SystimeSec2Time(Rd32(pu8Entry + 4), &stTime);
        pItem = new (std::nothrow) CItemMenuDateTime(&stRect, &stTime, m_u8DataType, LUI_ALIGN_RIGHT);
    } else if (m_u8DataType == CFG_TYPE_IPV4 && u16Len >= 4) {
        LuiScreenMetrics stM = {};
        pDisplay->GetMetrics(pDisplay->GetLineGap(), &stM);
        pItem = new (std::nothrow) CItemMenuIP(stM.u16CellKey, 20, u16Y, Rd32(pu8Entry + 4));
    } else if (m_u8DataType == CFG_TYPE_TEXT && u16Len != 0) {
        u16 u16Set = 0;
        (void)pCfg->GetMaxValue(pstRef->u16EquipTypeId, pstRef->u16SigId, &u16Set, sizeof(u16Set));
        // A text item is given the address of the value inside the working copy, whereas the
        // others get a converted value. OnEnterKeyState4 therefore reads those back but leaves a
        // text alone.
        pItem = new (std::nothrow) CItemMenuString(reinterpret_cast<char *>(pu8Entry + 4), u16Len, &stRect,
                                                   LUI_ALIGN_RIGHT, static_cast<u8>(u16Set));
    }
    if (pItem != nullptr) {
        // The item becomes this menu's child but stays its property; DeleteEditItem releases it.
        pItem->SetParent(this);
        m_pFirstChild = pItem;
    }
}

void CBarMenuSetSig::DeleteEditItem()
{
    CIvraMenuBase *pItem = m_pFirstChild;
    // Cleared before the delete, so the member does not point at the item while it is being
    // destroyed.
    m_pFirstChild = nullptr;
    delete pItem;
}

/* ---- choosing ---- */

void CBarMenuSetSig::OnKeyUpState3(void *, CIvraMenuBase **)
{
    if (m_u16VisibleCount == 0) {
        return;
    }
    // Wraps to the last setting from the first: of 4 visible ones, position 0 goes to 3. A
    // position beyond the end also lands on the last.
    m_u16Current = (m_u16Current == 0 || m_u16Current >= m_u16VisibleCount) ? static_cast<u16>(m_u16VisibleCount - 1)
                                                                          : static_cast<u16>(m_u16Current - 1);
    m_u16ScrollOffset = 0;
    m_u8ScrollFlag = 0;
    Draw();
}

void CBarMenuSetSig::OnKeyDownState3(void *, CIvraMenuBase **)
{
    if (m_u16VisibleCount == 0) {
        return;
    }
    m_u16Current = (m_u16Current + 1u >= m_u16VisibleCount) ? 0 : static_cast<u16>(m_u16Current + 1);
    m_u16ScrollOffset = 0;
    m_u8ScrollFlag = 0;
    Draw();
}

void CBarMenuSetSig::OnMenuTimeoutState3(void *, CIvraMenuBase **)
{
    // Moves the range by one character per time-out. The new offset becomes visible when the
    // answer to the query below leads to a Draw.
    if (m_u8ScrollFlag != 0) {
        ++m_u16ScrollOffset;
    }
    m_u8State = 2;
    SendValueQuery();
}

void CBarMenuSetSig::OnEnterKeyState3(void *, CIvraMenuBase **)
{
    m_u16ScrollOffset = 0;
    m_u8ScrollFlag = 0;
    // The saved copy is required too, since Escape and a failed set restore the value from it.
    if (g_stStore.pu8Work == nullptr || g_stStore.pu8Saved == nullptr || m_pu16Visible == nullptr ||
        CurrentRef() == nullptr) {
        return;
    }
    // Set before Draw, which inverts the value only in state 4.
    m_u8State = 4;
    Draw();   /* the value inverted; an edit item made afresh from the working value */
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // A local copy is passed because EnterMenu takes the pointer's address; m_pFirstChild, which
    // owns the item, is thus out of its reach. Stepped types have no item, and their Up and Down
    // are handled by this menu's state 4.
    CIvraMenuBase *pItem = m_pFirstChild;
    if (pItem != nullptr && pFrame != nullptr) {
        pFrame->EnterMenu(&pItem, LUI_EVT_ENTER, nullptr);
    }
}

/* ---- editing ---- */

void CBarMenuSetSig::Step(bool bUp)
{
    // Moves the working value one step and writes it back in place. Nothing is sent until Enter,
    // and the saved copy is untouched. A value shorter than its type is left alone.
    const CIvraCfg *pCfg = IvraGetCfgInstance();
    const LuiSigRef *pstRef = CurrentRef();
    u8 *pu8Entry = CurrentEntry();
    const u16 u16Width = WidthOf(m_u8DataType);
    if (pCfg == nullptr || pstRef == nullptr || pu8Entry == nullptr || u16Width == 0 || Rd16(pu8Entry + 2) < u16Width) {
        return;
    }
    const u16 u16Type = pstRef->u16EquipTypeId;
    const u16 u16Sig = pstRef->u16SigId;
    u8 *pu8Value = pu8Entry + 4;
    u32 au32Limit[2] = {};   /* lower, upper: raw values of the setting's type */
    for (int i = 0; i < 2; ++i) {
        const bool bMax = i == 1;
        const char *pszExpr = bMax ? pCfg->GetMaxExpression(u16Type, u16Sig) : pCfg->GetMinExpression(u16Type, u16Sig);
        if (pszExpr != nullptr) {
            const u8 *pu8Result = LUI_GetFormulaResult(g_stStore.pu8ExprAnswer, g_stStore.u16ExprAnswerLen,
                                                       g_stStore.ppszExprs, g_stStore.u16ExprCount, pszExpr);
            // A limit whose expression gave no result counts as 0 here, although the screen shows
            // it as "--".
            au32Limit[i] = (pu8Result != nullptr) ? ExprValueAs(m_u8DataType, pu8Result) : 0u;
        } else {
            au32Limit[i] = RegistryLimit(u16Type, u16Sig, m_u8DataType, bMax);
        }
    }
    // The registry's scale is the size of one step; for an enumeration it counts positions in the
    // list.
    const float fScale = pCfg->GetScale(u16Type, u16Sig);
    const u32 u32Raw = ReadLe(pu8Value, u16Width);
    switch (m_u8DataType) {
    case CFG_TYPE_U8:
    case CFG_TYPE_S8:
    case CFG_TYPE_U16:
    case CFG_TYPE_S16:
    case CFG_TYPE_U32:
    case CFG_TYPE_S32: {
        /* compared as 32-bit numbers, signed but for an unsigned 32-bit value, whose limits above
         * 0x7FFFFFFF could not be reached as signed numbers; 64-bit arithmetic keeps the sum from
         * overflowing */
        const s64 s64Step = (fScale > 0.0f && fScale < 4294967296.0f) ? static_cast<s64>(static_cast<u32>(fScale)) : 0;
        const bool bUnsigned32 = m_u8DataType == CFG_TYPE_U32;
        const s64 s64Value = bUnsigned32 ? static_cast<s64>(u32Raw) : Widen(m_u8DataType, u32Raw);
        const s64 s64Lower = bUnsigned32 ? static_cast<s64>(au32Limit[0]) : Widen(m_u8DataType, au32Limit[0]);
        const s64 s64Upper = bUnsigned32 ? static_cast<s64>(au32Limit[1]) : Widen(m_u8DataType, au32Limit[1]);
        s64 s64New = s64Value;
        if (bUp) {
            // Stops at the limit first and wraps only from there: with limits 0 to 100 and step
            // 10, 95 goes to 100 and then to 0. A value already above the upper limit also goes to
            // the lower.
            if (s64Value < s64Upper) {
                s64New = (s64Value + s64Step >= s64Upper) ? s64Upper : s64Value + s64Step;
            } else {
                s64New = s64Lower;
            }
        } else {
            // The mirror of stepping up: 5 goes to 0 and then to 100.
            if (s64Value > s64Lower) {
                s64New = (s64Value - s64Step <= s64Lower) ? s64Lower : s64Value - s64Step;
            } else {
                s64New = s64Upper;
            }
        }
        WriteLe(pu8Value, u16Width, static_cast<u32>(s64New));
        break;
    }
    case CFG_TYPE_ENUM: {
        const u16 u16N = pCfg->GetEnumCount(u16Type, u16Sig);
        if (u16N == 0) {
            break;
        }
        CfgEnumEntry *pstList = static_cast<CfgEnumEntry *>(Alloc(sizeof(CfgEnumEntry) * u16N));
        if (pstList == nullptr) {
            break;
        }
        CIvraLuiBase *pFrame = IvraGetLuiInstance();
        const u16 u16Got = pCfg->GetEnumList(u16Type, u16Sig, (pFrame != nullptr) ? pFrame->GetLanguage() : 0, pstList, u16N);
        // The call may report more entries than the buffer has room for, so the smaller count
        // bounds the loop.
        const u16 u16Listed = (u16Got < u16N) ? u16Got : u16N;
        const u32 u32Step = (fScale > 0.0f && fScale < 65536.0f) ? static_cast<u32>(fScale) : 0;
        for (u16 i = 0; i < u16Listed; ++i) {
            // The current value is looked up by its code, since steps count list positions and the
            // codes need not be consecutive. A value not in the list stays unchanged.
            if (static_cast<u32>(pstList[i].s32Value) != u32Raw) {
                continue;
            }
            const u32 u32Last = u16Listed - 1u;
            u32 u32Pos = i;
            if (bUp) {
                // Clamps to the last entry before wrapping: with 5 entries and step 2, position 3
                // goes to 4 and then to 0. Down works the same way, from 1 to 0 and then to 4.
                u32Pos = (i == u32Last) ? 0 : ((i + u32Step > u32Last) ? u32Last : i + u32Step);
            } else {
                u32Pos = (i == 0) ? u32Last : ((u32Step > i) ? 0 : i - u32Step);
            }
            WriteLe(pu8Value, u16Width, static_cast<u32>(pstList[u32Pos].s32Value));
            break;
        }
        LUI_MemFree(pstList);
        break;
    }
    case CFG_TYPE_FLOAT: {
        const float fValue = FloatOf(u32Raw);
        const float fLower = FloatOf(au32Limit[0]);
        const float fUpper = FloatOf(au32Limit[1]);
        float fNew = fValue;
        if (bUp) {
            // Within half a step of the limit the value counts as being on it, since float sums
            // seldom hit it exactly. With upper limit 54 and step 0.5, 53.5 goes to 54, while 53.8
            // is near enough to wrap to the lower limit.
            fNew = (std::fabs(fUpper - fValue) > fScale / 2.0f) ? ((fValue + fScale >= fUpper) ? fUpper : fValue + fScale)
                                                                : fLower;
        } else {
            fNew = (std::fabs(fValue - fLower) > fScale / 2.0f) ? ((fValue - fScale <= fLower) ? fLower : fValue - fScale)
                                                                : fUpper;
        }
        // Rounds to the setting's decimals so that repeated steps do not pile up float errors:
        // with 2 decimals, 1.2300001 is scaled to about 123, rounded and stored as 1.23. Scaled
        // values beyond the 32-bit range are stored unrounded.
        const double dFactor = LUI_Power(10.0f, pCfg->GetDecimals(u16Type, u16Sig));
        const double dScaled = static_cast<double>(fNew) * dFactor;
        if (dScaled >= -2147483648.0 && dScaled <= 2147483648.0) {
            fNew = static_cast<float>(std::round(dScaled) / dFactor);
        }
        WriteLe(pu8Value, u16Width, BitsOf(fNew));
        break;
    }
    default:
        break;
    }
}

void CBarMenuSetSig::OnKeyUpState4(void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const LuiKeyEvent *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    // A held key is worth several steps; without a frame or key event it counts as one.
    const u16 u16N = (pFrame != nullptr && pstKey != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
    // Each repeat stops and wraps on its own: three steps of 10 from 95 within 0 to 100 give 100,
    // 0 and 10. The screen is drawn once, after the last.
    for (u16 i = 0; i < u16N; ++i) {
        Step(true);
    }
    Draw();
}

// Works as for Up, with steps downwards; the repeat count again depends on how long the key was
// held.
void CBarMenuSetSig::OnKeyDownState4(void *pParam, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const LuiKeyEvent *pstKey = static_cast<const LuiKeyEvent *>(pParam);
    const u16 u16N = (pFrame != nullptr && pstKey != nullptr) ? pFrame->GetKeyRepeatCount(pstKey->u32HoldMs) : 1;
    for (u16 i = 0; i < u16N; ++i) {
        Step(false);
    }
    Draw();
}

// Copies the whole answer back, not just the current entry. The buffers stay the same, so entry
// pointers into the working copy remain valid.
void CBarMenuSetSig::RestoreSaved()
{
    if (g_stStore.pu8Work != nullptr && g_stStore.pu8Saved != nullptr) {
        memcpy(g_stStore.pu8Work, g_stStore.pu8Saved, g_stStore.u16ValuesLen);
    }
}

void CBarMenuSetSig::OnEscapeState4(void *, CIvraMenuBase **)
{
    // Comes before Draw, which builds the value line or a new edit item from the working copy.
    RestoreSaved();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, LUI_SET_REFRESH_TICKS);
    }
    m_u8State = 3;
    Draw();
}

void CBarMenuSetSig::OnEnterKeyState4(void *, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    u8 *pu8Entry = CurrentEntry();
    if (pFrame == nullptr || pu8Entry == nullptr) {
        return;
    }
    CIvraMenuBase *pItem = m_pFirstChild;
    // Collects the value from the item into the working copy. Stepped types have no item, as Step
    // has already written theirs, and a text is edited in place.
    if (pItem != nullptr && m_u8DataType != CFG_TYPE_TEXT && Rd16(pu8Entry + 2) >= 4) {
        u32 u32Value = Rd32(pu8Entry + 4);
        if (m_u8DataType == CFG_TYPE_IPV4) {
            // The cast holds because Draw sets m_u8DataType in the same pass in which
            // CreateEditItem picks the item's class by it.
            static_cast<CItemMenuIP *>(pItem)->GetAddress(&u32Value);
        } else if (m_u8DataType >= CFG_TYPE_TIME && m_u8DataType <= CFG_TYPE_MONTH_TIME) {
            SysTime stTime = {};
            static_cast<CItemMenuDateTime *>(pItem)->GetValue(&stTime);
            u32 u32High = 0;
            if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Value) != 0) {
                OnTimeNotConverted();
            }
        }
        Wr32(pu8Entry + 4, u32Value);
    }
    // The menu time-out is set to 0 while the set is pending; OnSetReply and OnSetTimeout give it
    // its refresh ticks again.
    pFrame->SetTimeout(LUI_TO_MENU, 0);
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_SET_REPLY_TICKS);
    // State 5 is entered only if the request went out; otherwise the menu stays in editing and
    // Enter can be pressed again.
    if (LUI_SendSetSigRequest(m_u16EquipId, pu8Entry, LUI_OWNER_CURRENT) == 0) {
        m_u8State = 5;
    }
}

/* ---- the answer to the set ---- */

void CBarMenuSetSig::LogOperation()
{
    if (g_stStore.pu8Work != nullptr && g_stStore.pu8Saved != nullptr) {
        // The equipment has accepted the value, so the working copy becomes the one a later Escape
        // or failed set returns to.
        memcpy(g_stStore.pu8Saved, g_stStore.pu8Work, g_stStore.u16ValuesLen);
    }
    const LuiSigRef *pstRef = CurrentRef();
    const u8 *pu8Entry = CurrentEntry();
    if (pstRef == nullptr || pu8Entry == nullptr) {
        return;
    }
    const u16 u16Len = Rd16(pu8Entry + 2);
    LuiOperLogRecord stRecord = {};
    stRecord.u16Value1 = m_u16EquipTypeId;
    stRecord.u16Value2 = m_u16EquipId;
    stRecord.u16Value3 = pstRef->u16SigId;
    stRecord.u16DataLen = u16Len;   /* the log keeps the first 13 bytes of a longer value */
    // Points into the working copy, so the record has to be sent before that buffer is replaced;
    // SendOperLog is called right below.
    stRecord.pu8Data = pu8Entry + 4;
    stRecord.u8Kind = 0;
    SendOperLog(stRecord);
}

void CBarMenuSetSig::OnTimeNotConverted() {}

// The result is dropped on purpose of the flow: the value is already set, and a log record that
// could not be sent does not change that.
void CBarMenuSetSig::SendOperLog(const LuiOperLogRecord &stRecord)
{
    (void)LUI_SendOperLogRecord(&stRecord, LUI_OWNER_CURRENT);
}

// Goes through the Enter handling of state 3, which sets state 4, redraws and enters a new edit
// item. The working copy must be restored first, as the item is built from it.
void CBarMenuSetSig::ReturnToEditing()
{
    LuiKeyEvent stKey = {LUI_KEY_ENTER, 0};
    OnEnterKeyState3(&stKey, nullptr);
}

void CBarMenuSetSig::OnSetReply(void *pParam, CIvraMenuBase **)
{
    const MsgHead *pstMsg = static_cast<const MsgHead *>(pParam);
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // Other messages are ignored without touching the timers or the state, so the wait for the
    // set's answer goes on.
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_SET_SIG) {
        return;
    }
    u16 u16Result = 0;
    // Equipment and signal are passed along so that the answer is matched against the setting that
    // was sent.
    const u16 u16Ret = LUI_ParseSetSigReply(pstMsg, m_u16EquipId, GetCurrentSigId(), &u16Result);
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, LUI_SET_REFRESH_TICKS);
    }
    /* the manager answers 1 for a signal it set, 0 for one it refused */
    if (u16Ret == 0 && u16Result == LUI_SET_SUCCEEDED) {
        // Saved and logged before the new query, whose answer will replace both copies. The query
        // then shows what the equipment really holds after the set.
        LogOperation();
        m_u8State = 2;
        SendValueQuery();
        return;
    }
    // A refused set, or an answer that cannot be parsed, puts the old value back; the user is
    // returned to editing and starts from there.
    RestoreSaved();
    char szName[kTextSize] = {};
    FullName(szName, sizeof(szName));
    LUI_LOG(kLogLevel, "%s set failed total ret = %d,set result = %d", szName, u16Ret, u16Result);
    ReturnToEditing();
}

// A missing answer is treated like a refusal: the old value returns and editing goes on. If the
// equipment did take the value, the next value query will show it.
void CBarMenuSetSig::OnSetTimeout(void *, CIvraMenuBase **)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_MENU, LUI_SET_REFRESH_TICKS);
    }
    RestoreSaved();
    char szName[kTextSize] = {};
    FullName(szName, sizeof(szName));
    LUI_LOG(kLogLevel, "set %s timeout", szName);
    ReturnToEditing();
}

void CBarMenuSetSig::OnLeave(void *, CIvraMenuBase **)
{
    m_u8State = 0;
    // Only the owner may free the shared storage, because another menu's Show may already have
    // filled it. The visible list and the edit item are members and are released in either case.
    if (g_pStoreOwner == this) {
        FreeStore();
    }
    LUI_MemFree(m_pu16Visible);
    m_pu16Visible = nullptr;
    DeleteEditItem();
    // The selection starts over at the next Show, but an equipment id found by lookup is kept, so
    // that Show can ask for the values at once.
    m_u16VisibleCount = 0;
    m_u16Current = 0;
    m_u16ScrollOffset = 0;
    m_u8DataType = 0;
    m_u8ScrollFlag = 0;
}
