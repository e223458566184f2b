/*
 * The equipment handler's common part and its queries: the instance rules,
 * the value requests to the equipment manager and the field answers built
 * from its replies. A reply is read entry by entry within its length; an
 * entry that is missing or cut short gives the field's invalid filler.
 */
#include "ms_equip_msg.h"

#include <cstring>
#include <new>

#include "ivra_public.h"
#include "ms_field_coders.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"

namespace {

constexpr u16 kContinuation = 0x8888;
constexpr u16 kTypeBit = 0x8000;
constexpr u16 kReplyHead = 4;       /* {u16 result, u16 n} */
constexpr u16 kEntryHead = 6;       /* {u16 equipment id, u16 signal id, u16 length} */
constexpr u8 kSlotFixGroups = 10;
constexpr u8 kSlotFixLen = 5;
constexpr u8 kFixedSlots = 10;
constexpr u8 kAddressSlotOffset41 = 10;

u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

bool IsMain(u16 u16Selector) { return (u16Selector & kTypeBit) != 0 && u16Selector != kContinuation; }

/* The next entry of a 0x109 reply: its value and length; false when the reply has none left. */
bool TakeEntry(const u8 **ppu8Reply, const u8 *pu8End, const u8 **ppu8Value, u16 *pu16Len)
{
    if (*ppu8Reply == nullptr || pu8End - *ppu8Reply < kEntryHead) {
        return false;
    }
    u16 u16Len = Le16(*ppu8Reply + 4);
    const u8 *pu8Value = *ppu8Reply + kEntryHead;
    if (u16Len > pu8End - pu8Value) {
        u16Len = static_cast<u16>(pu8End - pu8Value);
    }
    *ppu8Value = pu8Value;
    *pu16Len = u16Len;
    *ppu8Reply = pu8Value + u16Len;
    return true;
}

u32 ValueU32(const u8 *pu8Value, u16 u16Len)
{
    u32 u32V = 0;
    for (u16 i = 0; i < u16Len && i < 4; i++) {
        u32V |= static_cast<u32>(pu8Value[i]) << (8 * i);
    }
    return u32V;
}

void PutFiller(u8 u8Type, u8 **ppu8Dst, u8 *pu8End)
{
    MsPutCursor stDst{*ppu8Dst, pu8End};
    (void)MsPutInvalidField(u8Type, &stDst);
    *ppu8Dst = stDst.pu8At;
}

/* Codes one reply value into the answer, through the field's value map unless told not to. */
void CodeValue(const MsFieldDesc &stDesc, bool bPairs, const u8 *pu8Value, u16 u16Len, u8 **ppu8Dst, u8 *pu8End)
{
    MsPutCursor stDst{*ppu8Dst, pu8End};
    MsGetCursor stSrc = MsGetCursorOf(pu8Value, u16Len);
    u16 u16Ret = MS_CODE_OK;
    if (bPairs && MsValueMap(stDesc.u8Map) != nullptr) {
        u16Ret = (u16Len == 0) ? MS_CODE_SHORT : MsEncodePairByte(stDesc.u8Map, &stDst, &stSrc, u16Len);
    } else {
        u16Ret = MsCodeField(MS_CODE_ENCODE, stDesc.u8Type, &stDst, &stSrc, u16Len);
    }
    if (u16Ret != MS_CODE_OK) {
        PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
        return;
    }
    *ppu8Dst = stDst.pu8At;
}

/* Codes the reply's next entry, or the filler when the reply has none left. */
void CodeNextEntry(const MsFieldDesc &stDesc, bool bPairs, const u8 **ppu8Reply, const u8 *pu8ReplyEnd, u8 **ppu8Dst,
                   u8 *pu8End)
{
    const u8 *pu8Value = nullptr;
    u16 u16Len = 0;
    if (!TakeEntry(ppu8Reply, pu8ReplyEnd, &pu8Value, &u16Len)) {
        PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
        return;
    }
    CodeValue(stDesc, bPairs, pu8Value, u16Len, ppu8Dst, pu8End);
}

}  // namespace

CEquipMsgProcess *CEquipMsgProcess::GetInstance()
{
    static CEquipMsgProcess *s_pInstance = new (std::nothrow) CEquipMsgProcess;
    return s_pInstance;
}

void CEquipMsgProcess::ResetForTest()
{
    m_u8Mode = 0;
    m_u8LastControl = MS_CONTROL_BYTE_START;
    m_u8AcceptedControl = MS_CONTROL_BYTE_START;
    m_u8WatchedSwitch = 0;
}

/* ---- answers ---- */

void CEquipMsgProcess::PutAnswerHead(u8 **ppu8Cursor, u8 u8Code, u8 u8AnswerLen, u16 u16ValueWord)
{
    CMsMessageProcessor::PutFrameHead(ppu8Cursor, MS_DEVICE_TYPE, u8Code, static_cast<u16>(u8AnswerLen + 2),
                                      u16ValueWord);
}

void CEquipMsgProcess::SendStatusAnswer(MsPendingCmd **ppstCmd, u8 u8Status)
{
    if (ppstCmd == nullptr || *ppstCmd == nullptr) {
        return;
    }
    MsPendingCmd *pstCmd = *ppstCmd;
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    /* a command without a protocol row has no answer length to answer with */
    if (pPlugin != nullptr && pstRow != nullptr) {
        MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, pstCmd->u16Seq,
                                        static_cast<u16>(pstRow->u8AnswerLen + 6));
        if (pstAns != nullptr) {
            u8 *pu8 = IVRA_MsgPayload(pstAns);
            PutAnswerHead(&pu8, pstRow->u8Code, pstRow->u8AnswerLen, pstCmd->u16ValueWord);
            *pu8 = u8Status;
            (void)pPlugin->SendMsg(pstAns, pstCmd->u16ReplyModule);
        }
    }
    CMsPluginCmdList::GetInstance()->Remove(ppstCmd);
}

void CEquipMsgProcess::SendOkAnswer(MsPendingCmd **ppstCmd) { SendStatusAnswer(ppstCmd, 0); }
void CEquipMsgProcess::SendFailAnswer(MsPendingCmd **ppstCmd) { SendStatusAnswer(ppstCmd, 1); }

bool CEquipMsgProcess::NewAnswer(const MsPendingCmd *pstCmd, AnswerFrame *pstFrame) const
{
    const MsCmdTableRow *pstRow = (pstCmd != nullptr) ? MsCmdRowAt(pstCmd->u16TableIndex) : nullptr;
    if (pstRow == nullptr) {
        return false;
    }
    MsgHead *pstAns =
        IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(pstRow->u8AnswerLen + 6));
    if (pstAns == nullptr) {
        return false;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    PutAnswerHead(&pu8, pstRow->u8Code, pstRow->u8AnswerLen, pstCmd->u16ValueWord);
    *pstFrame = {pstAns, pstRow, pu8, IVRA_MsgPayload(pstAns) + pstAns->u16PayloadLen};
    return true;
}

void CEquipMsgProcess::PostAnswer(MsgHead *pstAns, MsPendingCmd **ppstCmd)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin != nullptr) {
        (void)pPlugin->SendMsg(pstAns, (*ppstCmd)->u16ReplyModule);
    } else {
        IVRA_MsgFree(pstAns);
    }
    CMsPluginCmdList::GetInstance()->Remove(ppstCmd);
}

u16 CEquipMsgProcess::RequestDataLen(const MsgHead *pstReq)
{
    return (pstReq != nullptr && pstReq->u16PayloadLen > MS_RX_DATA)
               ? static_cast<u16>(pstReq->u16PayloadLen - MS_RX_DATA)
               : 0;
}

void CEquipMsgProcess::CopyRequestData(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    u16 u16Len = RequestDataLen(pstReq);
    if (u16Len > MS_WORK_AREA_LEN) {
        u16Len = MS_WORK_AREA_LEN;   /* the dispatch refuses longer data; kept to the area all the same */
    }
    if (u16Len > 0) {
        memcpy(pstCmd->au8Work, IVRA_MsgPayload(pstReq) + MS_RX_DATA, u16Len);
    }
    pstCmd->u8EqDataLen = static_cast<u8>(u16Len);
}

bool CEquipMsgProcess::BeginCommand(MsPendingCmd *pstCmd, const MsgHead *pstReq, u8 u8Mode)
{
    if (pstCmd == nullptr || m_pProcessor == nullptr) {
        return false;
    }
    m_u8Mode = u8Mode;
    ResetSelection(pstCmd, u8Mode);
    CopyRequestData(pstCmd, pstReq);
    return true;
}

u8 CEquipMsgProcess::RowCodeOf(const MsPendingCmd *pstCmd)
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    return pstRow != nullptr ? pstRow->u8Code : 0;
}

/* ---- field lists ---- */

CEquipMsgProcess::FieldList CEquipMsgProcess::RowFields(const MsPendingCmd *pstCmd) const
{
    FieldList stList{nullptr, nullptr, 0};
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pstRow == nullptr || pstRow->pstFields == nullptr || pPlugin == nullptr || pPlugin->CmdCfg() == nullptr) {
        return stList;
    }
    stList.pstCfg = static_cast<const MsFieldCfg *>(pPlugin->CmdCfg()[pstCmd->u16CfgIndex].pFields);
    stList.pstDesc = pstRow->pstFields;
    stList.u8Count = pstRow->u8FieldCount;
    return stList;
}

const MsSubCmdCfg *CEquipMsgProcess::SubCmdCfgs(const MsPendingCmd *pstCmd) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr || pPlugin->CmdCfg() == nullptr) {
        return nullptr;
    }
    return static_cast<const MsSubCmdCfg *>(pPlugin->CmdCfg()[pstCmd->u16CfgIndex].pFields);
}

CEquipMsgProcess::FieldList CEquipMsgProcess::SubFields(const MsPendingCmd *pstCmd, u8 u8Index) const
{
    FieldList stList{nullptr, nullptr, 0};
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    if (pstRow == nullptr || pstRow->pstSubCmds == nullptr || u8Index >= pstRow->u8FieldCount) {
        return stList;
    }
    const MsSubCmdCfg *pstSubs = SubCmdCfgs(pstCmd);
    stList.pstCfg = (pstSubs != nullptr) ? pstSubs[u8Index].pstFields : nullptr;
    stList.pstDesc = pstRow->pstSubCmds[u8Index].pstFields;
    stList.u8Count = pstRow->pstSubCmds[u8Index].u8FieldCount;
    return stList;
}

u8 CEquipMsgProcess::SubCodeWidth(const MsCmdTableRow &stRow)
{
    return (stRow.pstSubCmds != nullptr && stRow.u8FieldCount > 0 && stRow.pstSubCmds[0].u8SubCodeWidth != 0) ? 2 : 1;
}

u16 CEquipMsgProcess::SubCodeOf(const MsCmdTableRow &stRow, const u8 *pu8Data)
{
    return SubCodeWidth(stRow) == 2 ? static_cast<u16>((pu8Data[0] << 8) | pu8Data[1]) : pu8Data[0];
}

/* ---- instances ---- */

void CEquipMsgProcess::ResetSelection(MsPendingCmd *pstCmd, u8 u8Mode) const
{
    pstCmd->u8EqMode = u8Mode;
    pstCmd->u8EqContinuation = 0;
    pstCmd->u8EqListIndex = MS_EQ_NO_LIST;
    pstCmd->u8EqAddressOrdered = 0;
    pstCmd->u16EqInstances = 0;
    pstCmd->u16EqListType = 0;
    pstCmd->u8EqSent = 0;
    memset(pstCmd->au16EqSlots, 0, sizeof(pstCmd->au16EqSlots));
}

/* Keeps a copy of the type's list with the command: its answer is read as its request was built. */
bool CEquipMsgProcess::SelectTypeList(MsPendingCmd *pstCmd, u16 u16Type) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsPluginEquipCfg *pstEquip = (pPlugin != nullptr) ? pPlugin->EquipCfg() : nullptr;
    const MsEquipTypeList *pstLists = (m_pProcessor != nullptr) ? m_pProcessor->Lists() : nullptr;
    if (pstEquip == nullptr || pstEquip->pstTypes == nullptr || pstLists == nullptr) {
        return false;
    }
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count && i < MS_EQ_NO_LIST; i++) {
        if (pstEquip->pstTypes->pstEntries[i].u16Type != u16Type) {
            continue;
        }
        pstCmd->u8EqListIndex = static_cast<u8>(i);
        pstCmd->u8EqAddressOrdered = (m_pProcessor->AddressOrderedIndex() == i) ? 1 : 0;
        static_assert(sizeof(pstCmd->au16EqSlots) == sizeof(pstLists[i].au16Ids), "a list copy holds every slot");
        memcpy(pstCmd->au16EqSlots, pstLists[i].au16Ids, sizeof(pstCmd->au16EqSlots));
        pstCmd->u16EqInstances = pstLists[i].u16Count;
        return true;
    }
    return false;
}

void CEquipMsgProcess::SelectInstances(MsPendingCmd *pstCmd, const FieldList &stList, bool bDataQuery) const
{
    u16 u16Type = 0;
    u16 u16Mains = 0;
    for (u8 i = 0; stList.pstCfg != nullptr && i < stList.u8Count; i++) {
        const u16 u16Sel = stList.pstCfg[i].u16Selector;
        if ((u16Sel & kTypeBit) == 0) {
            continue;
        }
        if (u16Sel == kContinuation) {
            pstCmd->u8EqContinuation = 1;
        } else {
            u16Type = u16Sel;
            u16Mains++;
        }
    }
    if (u16Type == 0) {
        return;
    }
    pstCmd->u16EqListType = u16Type;
    if (!SelectTypeList(pstCmd, u16Type)) {
        pstCmd->u16EqInstances = 0;
        return;
    }
    const u8 u8Code = RowCodeOf(pstCmd);
    if (bDataQuery && (u8Code == 0x40 || u8Code == 0x50 || u8Code == 0xF8) && pstCmd->u16EqInstances > 10) {
        pstCmd->u16EqInstances = 10;
    }
    if (pstCmd->u16EqInstances > u16Mains) {
        pstCmd->u16EqInstances = u16Mains;
    }
}

bool CEquipMsgProcess::IsAddressOrdered(const MsPendingCmd *pstCmd, u16 u16Selector) const
{
    return u16Selector == kContinuation || pstCmd->u8EqAddressOrdered == 1;
}

u16 CEquipMsgProcess::GetInstanceId(const MsPendingCmd *pstCmd, u16 u16Selector, u16 u16Remaining) const
{
    if (u16Remaining > pstCmd->u16EqInstances) {
        return 0;
    }
    const u16 u16K = static_cast<u16>(pstCmd->u16EqInstances - u16Remaining);
    return NthInstance(pstCmd->au16EqSlots, MS_EQ_SLOTS, u16K, IsAddressOrdered(pstCmd, u16Selector),
                       (RowCodeOf(pstCmd) == 0x41) ? kAddressSlotOffset41 : 0);
}

u16 CEquipMsgProcess::NthInstance(const u16 *pu16Slots, u16 u16Slots, u16 u16K, bool bAddressOrdered,
                                  u16 u16FromSlot)
{
    if (!bAddressOrdered) {
        return u16K < u16Slots ? pu16Slots[u16K] : 0;
    }
    u16 u16Seen = 0;
    for (u16 s = u16FromSlot; s < u16Slots; s++) {
        if (pu16Slots[s] == 0) {
            continue;
        }
        if (u16Seen == u16K) {
            return pu16Slots[s];
        }
        u16Seen++;
    }
    return 0;
}

bool CEquipMsgProcess::HasInstance(const MsPendingCmd *pstCmd, const FieldList &stList, u8 u8Field,
                                   u16 u16Remaining) const
{
    const u8 u8Code = RowCodeOf(pstCmd);
    const u16 u16Sel = stList.pstCfg[u8Field].u16Selector;
    if (!IsAddressOrdered(pstCmd, u16Sel)) {
        const u16 u16K = static_cast<u16>(pstCmd->u16EqInstances - u16Remaining);
        return u16Remaining <= pstCmd->u16EqInstances && u16K < MS_EQ_SLOTS && pstCmd->au16EqSlots[u16K] != 0;
    }
    /* by position: the n-th main field of the run is slot n, a continuation field that of its main */
    const u8 u8Start = (u8Code == 0x50 && u8Field > 29) ? 30 : 0;
    int iSlot = -1;
    for (u16 j = u8Start; j <= u8Field; j++) {
        if (IsMain(stList.pstCfg[j].u16Selector)) {
            iSlot++;
        }
    }
    if (iSlot < 0) {
        return false;
    }
    if (u8Code == 0x41) {
        iSlot += kAddressSlotOffset41;
    }
    return iSlot < static_cast<int>(MS_EQ_SLOTS) && pstCmd->au16EqSlots[iSlot] != 0;
}

bool CEquipMsgProcess::IsSelectorPresent(u16 u16Selector) const
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsPluginEquipCfg *pstEquip = (pPlugin != nullptr) ? pPlugin->EquipCfg() : nullptr;
    const MsEquipTypeList *pstLists = (m_pProcessor != nullptr) ? m_pProcessor->Lists() : nullptr;
    if (pstEquip == nullptr || pstEquip->pstTypes == nullptr || pstLists == nullptr) {
        return true;
    }
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count; i++) {
        if (pstEquip->pstTypes->pstEntries[i].u16Selector == u16Selector) {
            return pstLists[i].u16Count != 0;
        }
    }
    return true;
}

/* A second run of groups starts at these fields: the instances are counted again. */
void CEquipMsgProcess::ApplyRestart(const MsPendingCmd *pstCmd, u8 u8Field, Walk *pstWalk)
{
    const u8 u8Code = RowCodeOf(pstCmd);
    if ((u8Code == 0x50 && u8Field == 30) ||
        (u8Code == 0x72 && (u8Field == 9 || u8Field == 13 || u8Field == 17 || u8Field == 21))) {
        pstWalk->u16Remaining = pstCmd->u16EqInstances;
    }
}

/* ---- value requests ---- */

/* The 0x109 pairs of a field list; with no buffer only counted. The answer walk
 * (BuildFieldsAnswer) takes the reply entries by the same rules. A continuation field is
 * asked for with the instance its main field took, and not when that took none: this is the
 * whole of the last group of every run (the 3 x count - 2 and - 1 of three-field groups). */
u16 CEquipMsgProcess::BuildValueRequest(const MsPendingCmd *pstCmd, const FieldList &stList, u8 *pu8Pairs,
                                        u16 u16MaxPairs) const
{
    u16 u16N = 0;
    auto put = [&](u16 u16Id, u16 u16Sig) {
        if (pu8Pairs != nullptr && u16N < u16MaxPairs) {
            u8 *pu8 = pu8Pairs + 4u * u16N;
            IVRA_PutU16LE(u16Id, &pu8);
            IVRA_PutU16LE(u16Sig, &pu8);
        }
        u16N++;
    };
    Walk stWalk{pstCmd->u16EqInstances, 0, 0};
    for (u8 i = 0; stList.pstCfg != nullptr && i < stList.u8Count; i++) {
        const u16 u16Sel = stList.pstCfg[i].u16Selector;
        const u16 u16Sig = stList.pstCfg[i].u16SigId;
        if (u16Sel == 0) {
            continue;
        }
        if ((u16Sel & kTypeBit) == 0) {
            if (IsSelectorPresent(u16Sel)) {
                put(u16Sel, u16Sig);
            }
        } else if (u16Sel != kContinuation) {
            ApplyRestart(pstCmd, i, &stWalk);
            stWalk.u8MainTook = 0;
            if (stWalk.u16Remaining != 0) {
                stWalk.u16LastId = GetInstanceId(pstCmd, u16Sel, stWalk.u16Remaining);
                put(stWalk.u16LastId, u16Sig);
                stWalk.u16Remaining--;
                stWalk.u8MainTook = 1;
            }
        } else if (stWalk.u8MainTook == 1) {
            put(stWalk.u16LastId, u16Sig);
        }
    }
    return (pu8Pairs != nullptr && u16N > u16MaxPairs) ? u16MaxPairs : u16N;
}

/* Sized by the pairs the walk writes. Without any (every field absent or not served) the
 * request keeps its n of zero pairs, and the manager's failure becomes the answer's status. */
void CEquipMsgProcess::SendValueRequest(MsPendingCmd *pstCmd, const FieldList &stList, u16 u16FormulaN)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr) {
        return;
    }
    const u16 u16Pairs = BuildValueRequest(pstCmd, stList, nullptr, 0);
    const u16 u16N = (u16Pairs != 0) ? u16Pairs : u16FormulaN;
    u8 *pu8 = nullptr;
    MsgHead *pstMsg = NewValueRequest(pstCmd->u16Seq, u16N, &pu8);
    if (pstMsg == nullptr) {
        return;
    }
    (void)BuildValueRequest(pstCmd, stList, pu8, u16N);
    (void)pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

MsgHead *CEquipMsgProcess::NewValueRequest(u16 u16Seq, u16 u16N, u8 **ppu8Pairs)
{
    if (u16N > (0xFFFFu - 2u) / 4u) {
        return nullptr;
    }
    MsgHead *pstMsg =
        IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, static_cast<u16>(2 + 4 * u16N));
    if (pstMsg != nullptr) {
        *ppu8Pairs = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16N, ppu8Pairs);
    }
    return pstMsg;
}

/* ---- data queries ---- */

void CEquipMsgProcess::ProcDataQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    if (!BeginCommand(pstCmd, pstReq, MS_CODE_ENCODE)) {
        return;
    }
    const FieldList stList = RowFields(pstCmd);
    SelectInstances(pstCmd, stList, true);
    const u8 u8Code = RowCodeOf(pstCmd);
    if (u8Code == 0x50 && pstCmd->u16EqInstances == 0) {
        CMsPluginCmdList::GetInstance()->Remove(&pstCmd);   /* no rectifier: no answer */
        return;
    }
    u16 u16K = 1;
    if (pstCmd->u8EqContinuation == 1) {
        u16K = (u8Code == 0x50) ? 4 : 3;
    } else if (u8Code == 0x72) {
        u16K = 5;
    }
    SendValueRequest(pstCmd, stList,
                     static_cast<u16>(pstCmd->stContext.u8EntryCount + pstCmd->u16EqInstances * u16K));
}

void CEquipMsgProcess::ProcSubCmdQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq)
{
    if (!BeginCommand(pstCmd, pstReq, MS_CODE_ENCODE)) {
        return;
    }
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    if (pstRow == nullptr || pstRow->pstSubCmds == nullptr) {
        SendFailAnswer(&pstCmd);
        return;
    }
    u8 u8Index = MS_EQ_NO_LIST;
    if (pstRow->u8Code == 0xAC) {
        u8Index = 2;
    } else {
        const u16 u16Sub = SubCodeOf(*pstRow, pstCmd->au8Work);
        for (u8 i = 0; i < pstRow->u8FieldCount; i++) {
            if (pstRow->pstSubCmds[i].u16SubCode == u16Sub) {
                u8Index = i;
                break;
            }
        }
    }
    if (u8Index >= pstRow->u8FieldCount) {
        SendFailAnswer(&pstCmd);
        return;
    }
    pstCmd->u8EqSubIndex = u8Index;
    const FieldList stList = SubFields(pstCmd, u8Index);
    SelectInstances(pstCmd, stList, false);
    if (pstRow->u8Code == 0x41) {
        u16 u16N = 0;
        for (u16 s = kAddressSlotOffset41; s < kAddressSlotOffset41 + 10; s++) {
            u16N = static_cast<u16>(u16N + (pstCmd->au16EqSlots[s] != 0 ? 1 : 0));
        }
        pstCmd->u16EqInstances = u16N;
        if (u16N == 0) {
            return;   /* nothing to ask: the command ages out */
        }
    }
    const u16 u16FormulaN = (pstRow->u8Code == 0x41 && u8Index != 0)
                                ? static_cast<u16>(3 * pstCmd->u16EqInstances)
                                : static_cast<u16>(pstCmd->stContext.u8EntryCount + pstCmd->u16EqInstances);
    SendValueRequest(pstCmd, stList, u16FormulaN);
}

/* ---- answers to value requests ---- */

void CEquipMsgProcess::BuildFieldsAnswer(const MsPendingCmd *pstCmd, const FieldList &stList, u8 u8First,
                                         u8 **ppu8Dst, u8 *pu8End, const u8 **ppu8Reply,
                                         const u8 *pu8ReplyEnd) const
{
    if (stList.pstDesc == nullptr) {
        return;
    }
    const u8 u8Code = RowCodeOf(pstCmd);
    Walk stWalk{pstCmd->u16EqInstances, 0, 0};
    for (u8 i = u8First; i < stList.u8Count; i++) {
        const MsFieldDesc &stDesc = stList.pstDesc[i];
        const u16 u16Sel = (stList.pstCfg != nullptr) ? stList.pstCfg[i].u16Selector : 0;
        if (u16Sel == 0) {
            PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
        } else if ((u16Sel & kTypeBit) == 0) {
            if (!IsSelectorPresent(u16Sel)) {
                PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
            } else if (u8Code == 0x90 && i == 4) {
                /* the control byte the unit took last, not the signal's value */
                const u8 *pu8Value = nullptr;
                u16 u16Len = 0;
                (void)TakeEntry(ppu8Reply, pu8ReplyEnd, &pu8Value, &u16Len);
                if (*ppu8Dst < pu8End) {
                    *(*ppu8Dst)++ = m_u8AcceptedControl;
                }
            } else {
                CodeNextEntry(stDesc, true, ppu8Reply, pu8ReplyEnd, ppu8Dst, pu8End);
            }
        } else if (u16Sel != kContinuation) {
            ApplyRestart(pstCmd, i, &stWalk);
            stWalk.u8MainTook = 0;
            if (stWalk.u16Remaining == 0 || !HasInstance(pstCmd, stList, i, stWalk.u16Remaining)) {
                PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
            } else {
                CodeNextEntry(stDesc, true, ppu8Reply, pu8ReplyEnd, ppu8Dst, pu8End);
                stWalk.u16Remaining--;
                stWalk.u8MainTook = 1;
            }
        } else if (stWalk.u8MainTook == 1) {
            CodeNextEntry(stDesc, true, ppu8Reply, pu8ReplyEnd, ppu8Dst, pu8End);
        } else {
            PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
        }
    }
}

void CEquipMsgProcess::BuildSlotStateAnswer(const MsPendingCmd *pstCmd, u8 *pu8Dst, u8 *pu8End, const u8 *pu8Reply,
                                            const u8 *pu8ReplyEnd) const
{
    u32 au32Fixed[kFixedSlots] = {};
    for (u8 j = 0; j < kFixedSlots; j++) {
        const u8 *pu8Value = nullptr;
        u16 u16Len = 0;
        if (TakeEntry(&pu8Reply, pu8ReplyEnd, &pu8Value, &u16Len)) {
            au32Fixed[j] = ValueU32(pu8Value, u16Len);
        }
    }
    static const u8 kEmpty[9] = {0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (u8 j = 0; j < kFixedSlots && pu8End - pu8Dst >= 9; j++) {
        if (pstCmd->au16EqSlots[j] == 0) {
            memcpy(pu8Dst, kEmpty, sizeof(kEmpty));
            pu8Dst += 9;
            continue;
        }
        const u8 *apu8Value[3] = {nullptr, nullptr, nullptr};
        u16 au16Len[3] = {0, 0, 0};
        bool bWhole = true;
        for (u8 v = 0; v < 3; v++) {
            bWhole = TakeEntry(&pu8Reply, pu8ReplyEnd, &apu8Value[v], &au16Len[v]) && au16Len[v] >= 4 && bWhole;
        }
        if (!bWhole || IVRA_IsValidValue(IVRA_TYPE_FLOAT, apu8Value[1]) == 0 || au32Fixed[j] == 0) {
            memcpy(pu8Dst, kEmpty, sizeof(kEmpty));
            pu8Dst += 9;
            continue;
        }
        *pu8Dst++ = apu8Value[0][0];
        for (u8 v = 1; v < 3; v++) {
            MsPutCursor stDst{pu8Dst, pu8End};
            MsGetCursor stSrc = MsGetCursorOf(apu8Value[v], au16Len[v]);
            (void)MsCodeField(MS_CODE_ENCODE, MS_FIELD_FLOAT, &stDst, &stSrc, au16Len[v]);
            pu8Dst += 4;
        }
    }
}

void CEquipMsgProcess::BuildSubCmdAnswer(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 *pu8Status,
                                         u8 **ppu8Dst, u8 *pu8End, const u8 *pu8Reply,
                                         const u8 *pu8ReplyEnd) const
{
    if (stRow.u8Code == 0xAC) {
        bool abOne[2] = {false, false};
        for (bool &bOne : abOne) {
            const u8 *pu8Value = nullptr;
            u16 u16Len = 0;
            bOne = TakeEntry(&pu8Reply, pu8ReplyEnd, &pu8Value, &u16Len) && ValueU32(pu8Value, u16Len) == 1;
        }
        u8 u8State = 0x55;
        if (abOne[0] && abOne[1]) {
            u8State = 3;
        } else if (abOne[0]) {
            u8State = 1;
        } else if (abOne[1]) {
            u8State = 2;
        }
        if (*ppu8Dst < pu8End) {
            *(*ppu8Dst)++ = u8State;
        }
        BuildFieldsAnswer(pstCmd, SubFields(pstCmd, 2), 2, ppu8Dst, pu8End, &pu8Reply, pu8ReplyEnd);
        return;
    }
    const MsSubCmdCfg *pstSubs = SubCmdCfgs(pstCmd);
    const u16 u16Sub = SubCodeOf(stRow, pstCmd->au8Work);
    u8 u8Index = MS_EQ_NO_LIST;
    for (u8 i = 0; pstSubs != nullptr && i < stRow.u8FieldCount; i++) {
        if (pstSubs[i].u16SubCode == u16Sub) {
            u8Index = i;
            break;
        }
    }
    if (u8Index == MS_EQ_NO_LIST) {
        *pu8Status = 1;
        return;
    }
    const MsSubCmdDesc &stSub = stRow.pstSubCmds[u8Index];
    if (stSub.u8SubCodeWidth != 0 && pu8End - *ppu8Dst >= 2) {
        *(*ppu8Dst)++ = static_cast<u8>(stSub.u16SubCode >> 8);
    }
    if (*ppu8Dst < pu8End) {
        *(*ppu8Dst)++ = static_cast<u8>(stSub.u16SubCode & 0xFF);
    }
    BuildFieldsAnswer(pstCmd, SubFields(pstCmd, u8Index), 0, ppu8Dst, pu8End, &pu8Reply, pu8ReplyEnd);
}

void CEquipMsgProcess::BuildBlockAnswer(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 **ppu8Dst,
                                        u8 *pu8End, const u8 *pu8Reply, const u8 *pu8ReplyEnd) const
{
    if (stRow.u8Code == 0xC2 && pu8End - *ppu8Dst >= 2) {
        *(*ppu8Dst)++ = 0xFF;
        *(*ppu8Dst)++ = 0xFF;
    }
    const FieldList stList = RowFields(pstCmd);
    for (u8 i = 0; stList.pstDesc != nullptr && i < stList.u8Count; i++) {
        const MsFieldDesc &stDesc = stList.pstDesc[i];
        const u16 u16Sel = (stList.pstCfg != nullptr) ? stList.pstCfg[i].u16Selector : 0;
        const u16 u16Step = MsFieldValueLen(stDesc.u8Type);
        if (u16Sel == 0 || pu8ReplyEnd - pu8Reply < kEntryHead + u16Step) {
            PutFiller(stDesc.u8Type, ppu8Dst, pu8End);
            continue;
        }
        CodeValue(stDesc, false, pu8Reply + kEntryHead, u16Step, ppu8Dst, pu8End);
        pu8Reply += kEntryHead + u16Step;
    }
}

void CEquipMsgProcess::OnSigValuesAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply)
{
    if (pstCmd == nullptr || pstReply == nullptr || pstReply->u16Sequence != pstCmd->u16Seq) {
        return;
    }
    AnswerFrame stAns{};
    if (!NewAnswer(pstCmd, &stAns)) {
        return;
    }
    const MsCmdTableRow *pstRow = stAns.pstRow;
    u8 *pu8End = stAns.pu8End;
    u8 *pu8Status = stAns.pu8Data;
    u8 *pu8Dst = pu8Status + 1;
    const u8 *pu8Reply = IVRA_MsgPayload(pstReply);
    const u8 *pu8ReplyEnd = pu8Reply + pstReply->u16PayloadLen;
    *pu8Status = (pstReply->u16PayloadLen >= 2) ? pu8Reply[0] : 1;
    if (*pu8Status == 0) {
        pu8Reply = (pstReply->u16PayloadLen >= kReplyHead) ? pu8Reply + kReplyHead : pu8ReplyEnd;
        switch (MsRowHandlerGroup(*pstRow)) {
        case MS_GROUP_DATA_QUERY:
            if (pstRow->u8Code == 0xF8) {
                BuildSlotStateAnswer(pstCmd, pu8Dst, pu8End, pu8Reply, pu8ReplyEnd);
                break;
            }
            BuildFieldsAnswer(pstCmd, RowFields(pstCmd), 0, &pu8Dst, pu8End, &pu8Reply, pu8ReplyEnd);
            if (pstRow->u8Code == 0x50) {
                /* a slot without a rectifier reads AA 00 00 00 00 to the master */
                for (u8 g = 0; g < kSlotFixGroups && pu8Status + 1 + kSlotFixLen * (g + 1) <= pu8End; g++) {
                    u8 *pu8Group = pu8Status + 1 + kSlotFixLen * g;
                    if (pu8Group[0] == 0xFF) {
                        pu8Group[0] = 0xAA;
                        memset(pu8Group + 1, 0, kSlotFixLen - 1);
                    }
                }
            }
            break;
        case MS_GROUP_SUB_QUERY:
            BuildSubCmdAnswer(pstCmd, *pstRow, pu8Status, &pu8Dst, pu8End, pu8Reply, pu8ReplyEnd);
            break;
        case MS_GROUP_BLOCK_QUERY:
            BuildBlockAnswer(pstCmd, *pstRow, &pu8Dst, pu8End, pu8Reply, pu8ReplyEnd);
            break;
        default:
            break;
        }
    }
    PostAnswer(stAns.pstMsg, &pstCmd);
}

/* ---- one device by its index (0x53) ---- */

void CEquipMsgProcess::QueryByAddress(MsPendingCmd *pstCmd, u16 u16EquipId)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pstCmd == nullptr || pPlugin == nullptr) {
        return;
    }
    ResetSelection(pstCmd, MS_CODE_ENCODE);
    const FieldList stList = RowFields(pstCmd);
    u16 u16N = 0;
    for (u8 i = 0; stList.pstCfg != nullptr && i < stList.u8Count; i++) {
        u16N = static_cast<u16>(u16N + (stList.pstCfg[i].u16SigId != 0xFFFF ? 1 : 0));
    }
    u8 *pu8 = nullptr;
    MsgHead *pstMsg = NewValueRequest(pstCmd->u16Seq, u16N, &pu8);
    if (pstMsg == nullptr) {
        return;
    }
    for (u8 i = 0; stList.pstCfg != nullptr && i < stList.u8Count; i++) {
        if (stList.pstCfg[i].u16SigId != 0xFFFF) {
            IVRA_PutU16LE(u16EquipId, &pu8);
            IVRA_PutU16LE(stList.pstCfg[i].u16SigId, &pu8);
        }
    }
    (void)pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

void CEquipMsgProcess::SendAddressAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply)
{
    AnswerFrame stAns{};
    if (!NewAnswer(pstCmd, &stAns)) {
        return;
    }
    MsgHead *pstAns = stAns.pstMsg;
    u8 *pu8End = stAns.pu8End;
    u8 *pu8Dst = stAns.pu8Data;
    const u8 u8Status = (pstReply == nullptr) ? 0 : (pstReply->u16PayloadLen >= 2 ? IVRA_MsgPayload(pstReply)[0] : 1);
    *pu8Dst++ = u8Status;
    *pu8Dst++ = pstCmd->au8Work[0];
    if (pstReply == nullptr) {
        *pu8Dst = 0xAA;   /* no device in the slot */
        PostAnswer(pstAns, &pstCmd);
        return;
    }
    *pu8Dst++ = 0xFF;
    const FieldList stList = RowFields(pstCmd);
    const u8 *pu8Reply = IVRA_MsgPayload(pstReply);
    const u8 *pu8ReplyEnd = pu8Reply + pstReply->u16PayloadLen;
    pu8Reply = (pstReply->u16PayloadLen >= kReplyHead) ? pu8Reply + kReplyHead : pu8ReplyEnd;
    const MsCmdTableRow &stRow = *stAns.pstRow;
    for (u8 i = 0; u8Status == 0 && stRow.pstFields != nullptr && i < stRow.u8FieldCount; i++) {
        const MsFieldDesc &stDesc = stRow.pstFields[i];
        if (stList.pstCfg == nullptr || stList.pstCfg[i].u16SigId == 0xFFFF) {
            PutFiller(stDesc.u8Type, &pu8Dst, pu8End);
        } else {
            CodeNextEntry(stDesc, true, &pu8Reply, pu8ReplyEnd, &pu8Dst, pu8End);
        }
    }
    PostAnswer(pstAns, &pstCmd);
}
