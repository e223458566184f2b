/*
 * One equipment's share of the messages of module 1, and its set requests.
 *
 * Settings are changed by requests: a set request 0x0202 from another
 * module is tested as a whole (every block a setting of the right length,
 * no request of the signal pending, every value within its limits and
 * accepted by its check expression with all requested values in place, the
 * model's veto), queued as one pending request per signal, applied by the
 * base or by the model, and answered once no request of it is pending or
 * when one has waited 38 ticks of the equipment. One equipment asks another
 * through an internal request (StartSetSigRequest), which the model alone
 * judges. A persistent setting reaches its settings file only when its value
 * is applied, that is after the model has accepted it.
 *
 * The manager's dispatch calls CEquipBaseData::ProcMsg in "EQMTASK" with
 * the instance named by the payload's first u16; models call
 * StartSetSigRequest and FinishSetSigRequest, possibly from their own tasks.
 */
#include <cstring>

#include "equip_base.h"
#include "equip_msg_util.h"
#include "equip_report_process.h"
#include "equip_result.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"
#include "sig_expression.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

constexpr u32 kBlockHead = 4;       /* u16 signal id; u16 length */
constexpr u32 kAnswerEntry = 4;     /* u16 signal id; u16 set */

const EquipSigSetAttr *SettingAttr(const EquipSigDesc *pstDesc)
{
    return (pstDesc->u8Kind == SIG_KIND_SETTING) ? static_cast<const EquipSigSetAttr *>(pstDesc->pAttr) : nullptr;
}

/* A setting's attribute flags decide who applies a requested value. */
u16 RequestFlags(const EquipSigDesc *pstDesc)
{
    const EquipSigSetAttr *pstAttr = SettingAttr(pstDesc);
    if (pstAttr == nullptr || (pstAttr->u16Flags & SIG_ATTR_MODEL_SET) == 0) {
        return 0;
    }
    return ((pstAttr->u16Flags & SIG_ATTR_MODEL_SYNC) != 0) ? (EQM_REQ_MODEL | EQM_REQ_MODEL_SYNC) : EQM_REQ_MODEL;
}

bool IsPending(const SetSigRequest *p) { return (p->u16Flags & EQM_REQ_HANDLED) == 0; }
bool IsModel(const SetSigRequest *p) { return (p->u16Flags & EQM_REQ_MODEL) != 0; }
bool IsAsync(const SetSigRequest *p)
{
    return (p->u16Flags & (EQM_REQ_MODEL | EQM_REQ_MODEL_SYNC)) == EQM_REQ_MODEL;
}
bool Succeeded(const SetSigRequest *p)
{
    return (p->u16Flags & (EQM_REQ_HANDLED | EQM_REQ_SUCCEEDED)) == (EQM_REQ_HANDLED | EQM_REQ_SUCCEEDED);
}
bool OfMessage(const SetSigRequest *p, u16 u16Source, u16 u16Sequence)
{
    return p->u16Internal == 0 && p->u16Requester == u16Source && p->u16Sequence == u16Sequence;
}

void MarkHandled(SetSigRequest *p, bool bSucceeded)
{
    p->u16Flags = static_cast<u16>(p->u16Flags | EQM_REQ_HANDLED);
    if (bSucceeded) {
        p->u16Flags = static_cast<u16>(p->u16Flags | EQM_REQ_SUCCEEDED);
    } else {
        p->u16Flags = static_cast<u16>(p->u16Flags & ~EQM_REQ_SUCCEEDED);
    }
}

/* The pending requests of one data block (newest first). */
class CRequestList {
public:
    explicit CRequestList(CEquipBaseData &data) : m_data(data) {}

    SetSigRequest *First(u16 u16SigId, bool bPendingOnly) const
    {
        for (SetSigRequest *p = m_data.RequestHead(); p != nullptr; p = p->pNext) {
            if (p->u16SigId == u16SigId && (!bPendingOnly || IsPending(p))) {
                return p;
            }
        }
        return nullptr;
    }
    SetSigRequest *OfMessageSig(u16 u16Source, u16 u16Sequence, u16 u16SigId) const
    {
        for (SetSigRequest *p = m_data.RequestHead(); p != nullptr; p = p->pNext) {
            if (OfMessage(p, u16Source, u16Sequence) && p->u16SigId == u16SigId) {
                return p;
            }
        }
        return nullptr;
    }
    SetSigRequest *Internal(u16 u16Requester, u16 u16SigId) const
    {
        for (SetSigRequest *p = m_data.RequestHead(); p != nullptr; p = p->pNext) {
            if (p->u16Internal != 0 && p->u16Requester == u16Requester && p->u16SigId == u16SigId) {
                return p;
            }
        }
        return nullptr;
    }
    bool MessageHas(u16 u16Source, u16 u16Sequence, bool bPendingOnly) const
    {
        for (SetSigRequest *p = m_data.RequestHead(); p != nullptr; p = p->pNext) {
            if (OfMessage(p, u16Source, u16Sequence) && (!bPendingOnly || IsPending(p))) {
                return true;
            }
        }
        return false;
    }

    /* A new request at the head with a copy of the value; null without memory. */
    SetSigRequest *Create(u16 u16Requester, u16 u16SigId, u16 u16Sequence, u16 u16Internal, u16 u16Flags,
                          u16 u16Length, const void *pValue)
    {
        u32 u32Handle = m_data.GetMemHandle();
        SetSigRequest *p =
            static_cast<SetSigRequest *>(QTA_MemAlloc_F(u32Handle, 0, sizeof(SetSigRequest), __FILE__, __LINE__));
        if (p == nullptr) {
            return nullptr;
        }
        u8 *pu8Copy = static_cast<u8 *>(QTA_MemAlloc_F(u32Handle, 0, u16Length != 0 ? u16Length : 1, __FILE__, __LINE__));
        if (pu8Copy == nullptr) {
            QTA_MemFree_F(u32Handle, p, __FILE__, __LINE__);
            return nullptr;
        }
        memcpy(pu8Copy, pValue, u16Length);
        *p = {u16Requester, u16SigId, u16Sequence, 0, u16Flags, u16Internal, pu8Copy, m_data.RequestHead()};
        m_data.RequestHead() = p;
        return p;
    }

    template <typename Pred>
    void DropIf(Pred pred)
    {
        SetSigRequest **ppLink = &m_data.RequestHead();
        while (*ppLink != nullptr) {
            SetSigRequest *p = *ppLink;
            if (pred(p)) {
                *ppLink = p->pNext;
                QTA_MemFree_F(m_data.GetMemHandle(), p->pu8Value, __FILE__, __LINE__);
                QTA_MemFree_F(m_data.GetMemHandle(), p, __FILE__, __LINE__);
            } else {
                ppLink = &p->pNext;
            }
        }
    }
    void DropSig(u16 u16SigId)
    {
        DropIf([u16SigId](const SetSigRequest *p) { return p->u16SigId == u16SigId; });
    }
    void DropMessage(u16 u16Source, u16 u16Sequence)
    {
        DropIf([u16Source, u16Sequence](const SetSigRequest *p) { return OfMessage(p, u16Source, u16Sequence); });
    }

private:
    CEquipBaseData &m_data;
};

/* The answer of a set request message: {0; equipment id; c; c x {signal; set}}
 * in list order, newest first. Its requests are dropped also when the answer
 * cannot be had, so that a request never outlives its message. */
u16 AnswerSetMessage(CEquipBaseData &data, u16 u16Source, u16 u16Sequence)
{
    CRequestList requests(data);
    u32 u32Count = 0;
    for (const SetSigRequest *p = data.RequestHead(); p != nullptr; p = p->pNext) {
        u32Count += OfMessage(p, u16Source, u16Sequence) ? 1 : 0;
    }
    u32 u32Len = 6 + kAnswerEntry * u32Count;
    MsgHead *pstAnswer = (u32Len <= 0xFFFFu) ? IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG,
                                                             u16Sequence, static_cast<u16>(u32Len))
                                             : nullptr;
    if (pstAnswer != nullptr) {
        u8 *pu8At = IVRA_MsgPayload(pstAnswer);
        IVRA_PutU16LE(0, &pu8At);
        IVRA_PutU16LE(data.GetInfo().u16EquipId, &pu8At);
        IVRA_PutU16LE(static_cast<u16>(u32Count), &pu8At);
        for (const SetSigRequest *p = data.RequestHead(); p != nullptr; p = p->pNext) {
            if (OfMessage(p, u16Source, u16Sequence)) {
                IVRA_PutU16LE(p->u16SigId, &pu8At);
                IVRA_PutU16LE(Succeeded(p) ? 1 : 0, &pu8At);
            }
        }
    }
    requests.DropMessage(u16Source, u16Sequence);
    return (pstAnswer != nullptr) ? EquipPostMsg(u16Source, pstAnswer) : EQM_ERR_MSG_ALLOC;
}

/* Tells a requesting equipment how its internal request ended; 1 when it is not present. */
u16 TellRequester(u16 u16Requester, u16 u16SetEquipId, u16 u16SigId, u8 u8Result)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pRequester = (pManager != nullptr) ? pManager->FindEquip(u16Requester) : nullptr;
    if (pRequester == nullptr) {
        return 1;
    }
    u8 u8Told = u8Result;
    (void)pRequester->OnSetSigResult(u16SetEquipId, u16SigId, &u8Told);
    return 0;
}

/* 1 when the cell holds the value 1 in its own type. */
bool CellIsOne(const ExprValueCell &stCell)
{
    u8 au8Raw[4];
    u8 *p = au8Raw;
    IVRA_PutU32LE(stCell.u32Value, &p);
    switch (stCell.u32Type) {
        case IVRA_TYPE_U8:
        case IVRA_TYPE_S8: return au8Raw[0] == 1;
        case IVRA_TYPE_U16:
        case IVRA_TYPE_S16: return au8Raw[0] == 1 && au8Raw[1] == 0;
        case IVRA_TYPE_FLOAT: {
            float f = 0;
            memcpy(&f, au8Raw, 4);
            return f == 1.0f;
        }
        default: return stCell.u32Value == 1;
    }
}

/* One block of a set request, read in place. */
struct SetBlock {
    u16 u16SigId;
    u16 u16Length;
    const u8 *pu8Value;
};

bool ReadBlock(CPayloadReader &reader, SetBlock *pstBlock)
{
    if (!reader.GetU16(&pstBlock->u16SigId) || !reader.GetU16(&pstBlock->u16Length)) {
        return false;
    }
    pstBlock->pu8Value = reader.Take(pstBlock->u16Length);
    return pstBlock->pu8Value != nullptr;
}

/* Step 2 of a set request, block by block: the signal exists, is a setting of
 * the block's length (which the payload holds), has no pending request and is
 * not named twice. Every block names a distinct existing setting before the
 * first repetition, so the repetition search stays within the model's size. */
u16 CheckSetBlocks(CEquipBaseData &data, const u8 *pu8Blocks, u32 u32Len, u16 u16Count)
{
    CRequestList requests(data);
    CPayloadReader reader(pu8Blocks, u32Len);
    for (u16 i = 0; i < u16Count; ++i) {
        SetBlock stBlock = {};
        if (!reader.GetU16(&stBlock.u16SigId) || !reader.GetU16(&stBlock.u16Length)) {
            return EQM_ERR_SET_NOT_SETTING;
        }
        EquipSigNode *pstNode = data.FindSig(stBlock.u16SigId);
        if (pstNode == nullptr) {
            return EQM_ERR_SET_SIG_ABSENT;
        }
        if (pstNode->pDesc->u8Kind != SIG_KIND_SETTING || pstNode->pDesc->u16Length != stBlock.u16Length ||
            reader.Take(stBlock.u16Length) == nullptr) {
            return EQM_ERR_SET_NOT_SETTING;
        }
        if (requests.First(stBlock.u16SigId, false) != nullptr) {
            return EQM_ERR_SET_PENDING;
        }
        CPayloadReader earlier(pu8Blocks, u32Len);
        for (u16 j = 0; j < i; ++j) {
            SetBlock stEarlier = {};
            (void)ReadBlock(earlier, &stEarlier);
            if (stEarlier.u16SigId == stBlock.u16SigId) {
                return EQM_ERR_SET_PENDING;
            }
        }
    }
    return 0;
}

/* Step 3: every value within its limits and accepted by its check
 * expression, judged with all requested values in memory, so that limits
 * and checks that refer to each other see the new values together. Memory
 * is restored whatever the outcome. */
u16 CheckSetValues(CEquipBaseData &data, const u8 *pu8Blocks, u32 u32Len, u16 u16Count)
{
    CIvraEquipmentBase *pOwner = data.GetOwner();
    if (pOwner == nullptr) {
        return EQM_ERR_SET_SIG_ABSENT;
    }
    u8 *pu8Saved = static_cast<u8 *>(QTA_MemAlloc_F(data.GetMemHandle(), 0, u32Len != 0 ? u32Len : 1, __FILE__, __LINE__));
    if (pu8Saved == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    CPayloadReader reader(pu8Blocks, u32Len);
    u32 u32Saved = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        SetBlock stBlock = {};
        (void)ReadBlock(reader, &stBlock);
        EquipSigNode *pstNode = data.FindSig(stBlock.u16SigId);
        memcpy(pu8Saved + u32Saved, pstNode->pu8Value, stBlock.u16Length);
        memcpy(pstNode->pu8Value, stBlock.pu8Value, stBlock.u16Length);
        u32Saved += stBlock.u16Length;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CSigExpression *pExpr = (pManager != nullptr) ? pManager->GetSigExpression() : nullptr;
    u16 u16Ret = 0;
    reader = CPayloadReader(pu8Blocks, u32Len);
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i) {
        SetBlock stBlock = {};
        (void)ReadBlock(reader, &stBlock);
        EquipSigNode *pstNode = data.FindSig(stBlock.u16SigId);
        if (pstNode == nullptr) {
            u16Ret = EQM_ERR_SET_SIG_ABSENT;
            break;
        }
        if (pOwner->CheckSigValue(stBlock.u16SigId, stBlock.pu8Value) != 0) {
            u16Ret = EQM_ERR_OUT_OF_RANGE;
            break;
        }
        const EquipSigSetAttr *pstAttr = SettingAttr(pstNode->pDesc);
        if (pstAttr == nullptr || pstAttr->pszCheckExpr == nullptr) {
            continue;
        }
        ExprValueCell stCell = {};
        if (pExpr == nullptr || pExpr->Evaluate(data.ExprCode(pstAttr->pszCheckExpr), pstAttr->pszCheckExpr,
                                                data.GetInfo().u16EquipId, &stCell) != 0) {
            EQM_LOG_ERR("si0x%x ex %s", stBlock.u16SigId, pstAttr->pszCheckExpr);
            u16Ret = EQM_ERR_SET_CHECK_EXPR;
        } else if (!CellIsOne(stCell)) {
            u16Ret = EQM_ERR_SET_CHECK_EXPR;
        }
    }
    reader = CPayloadReader(pu8Blocks, u32Len);
    u32Saved = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        SetBlock stBlock = {};
        (void)ReadBlock(reader, &stBlock);
        EquipSigNode *pstNode = data.FindSig(stBlock.u16SigId);
        memcpy(pstNode->pu8Value, pu8Saved + u32Saved, stBlock.u16Length);
        u32Saved += stBlock.u16Length;
    }
    QTA_MemFree_F(data.GetMemHandle(), pu8Saved, __FILE__, __LINE__);
    return u16Ret;
}

/* The set request 0x0202 of one equipment. */
u16 ProcSetSigRequest(CEquipBaseData &data, const MsgHead *pstMsg)
{
    const u16 u16Source = pstMsg->u16SrcModule;
    const u16 u16Sequence = pstMsg->u16Sequence;
    CPayloadReader reader(pstMsg);
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16EquipId);
    if (!reader.GetU16(&u16Count) || u16Count == 0) {
        (void)EquipAnswerCode(pstMsg, EQM_ERR_SET_NO_BLOCKS);
        return EQM_ERR_SET_NO_BLOCKS;
    }
    const u8 *pu8Blocks = reader.Cursor();
    const u32 u32Len = reader.Left();
    u16 u16Ret = CheckSetBlocks(data, pu8Blocks, u32Len, u16Count);
    if (u16Ret == 0) {
        u16Ret = CheckSetValues(data, pu8Blocks, u32Len, u16Count);
    }
    if (u16Ret != 0) {
        (void)EquipAnswerCode(pstMsg, u16Ret);
        return u16Ret;
    }

    /* one pending request per block; the walk below visits them newest first */
    CRequestList requests(data);
    u16 *pu16Walk = static_cast<u16 *>(
        QTA_MemAlloc_F(data.GetMemHandle(), 0, static_cast<u32>(u16Count) * sizeof(u16), __FILE__, __LINE__));
    bool bMemory = pu16Walk != nullptr;
    reader = CPayloadReader(pu8Blocks, u32Len);
    for (u16 i = 0; i < u16Count && bMemory; ++i) {
        SetBlock stBlock = {};
        (void)ReadBlock(reader, &stBlock);
        EquipSigNode *pstNode = data.FindSig(stBlock.u16SigId);
        bMemory = requests.Create(u16Source, stBlock.u16SigId, u16Sequence, 0, RequestFlags(pstNode->pDesc),
                                  stBlock.u16Length, stBlock.pu8Value) != nullptr;
        pu16Walk[u16Count - 1 - i] = stBlock.u16SigId;
    }
    if (!bMemory) {
        requests.DropMessage(u16Source, u16Sequence);
        if (pu16Walk != nullptr) {
            QTA_MemFree_F(data.GetMemHandle(), pu16Walk, __FILE__, __LINE__);
        }
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_NO_MEMORY;
    }
    CIvraEquipmentBase *pOwner = data.GetOwner();
    if (pOwner->CheckSetSigs(pu8Blocks, u16Count) != 0) {
        requests.DropMessage(u16Source, u16Sequence);
        QTA_MemFree_F(data.GetMemHandle(), pu16Walk, __FILE__, __LINE__);
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_SET_MODEL_CHECK;
    }

    u16Ret = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16SigId = pu16Walk[i];
        SetSigRequest *p = requests.OfMessageSig(u16Source, u16Sequence, u16SigId);
        if (p == nullptr) {
            break;   /* answered meanwhile by the model */
        }
        EquipSigNode *pstNode = data.FindSig(u16SigId);
        if (!IsModel(p)) {
            MarkHandled(p, data.ApplySetting(pstNode, p->pu8Value) == 0);
            continue;
        }
        u16 u16Model = pOwner->SetSig(data.GetInfo().u16EquipId, u16SigId, p->pu8Value);
        p = requests.OfMessageSig(u16Source, u16Sequence, u16SigId);
        if (p == nullptr) {
            break;
        }
        if (IsAsync(p)) {
            if (u16Model != 0) {
                MarkHandled(p, false);
            }
        } else if (u16Model == 0) {
            MarkHandled(p, true);
            if (data.ApplySetting(pstNode, p->pu8Value) != 0) {
                MarkHandled(p, false);
            }
        } else {
            QTA_MemFree_F(data.GetMemHandle(), pu16Walk, __FILE__, __LINE__);
            (void)AnswerSetMessage(data, u16Source, u16Sequence);
            return EQM_ERR_SET_SYNC_REFUSED;
        }
    }
    QTA_MemFree_F(data.GetMemHandle(), pu16Walk, __FILE__, __LINE__);
    if (requests.MessageHas(u16Source, u16Sequence, false) && !requests.MessageHas(u16Source, u16Sequence, true)) {
        u16Ret = AnswerSetMessage(data, u16Source, u16Sequence);
    }
    return u16Ret;
}

/* The subscription 0x0209 of one equipment's signals (report slot 3). */
u16 ProcRegSigMsg(CEquipBaseData &data, const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16EquipId);
    (void)reader.GetU16(&u16Count);
    const u8 *pu8Ids = reader.Take(2u * u16Count);
    if (pu8Ids == nullptr) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_MSG_SHORT;
    }
    const u16 u16Source = pstMsg->u16SrcModule;
    if (u16Source == 0 || !EquipIsModuleId(u16Source)) {
        (void)EquipAnswerCode(pstMsg, 1);
        return EQM_ERR_SUB_MODULE;
    }
    CPayloadReader ids(pu8Ids, 2u * u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        (void)ids.GetU16(&u16SigId);
        if (data.FindSig(u16SigId) == nullptr) {
            (void)EquipAnswerCode(pstMsg, 1);
            return EQM_ERR_SUB_SIG_ABSENT;
        }
    }
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    u16 u16Ret = (pReport != nullptr) ? pReport->Register(EQM_REPORT_EQUIP_SIG, pstMsg) : EQM_ERR_REPORT_SLOT_EMPTY;
    if (u16Ret == EQM_ERR_REPORT_SLOT_EMPTY) {
        (void)EquipAnswerCode(pstMsg, 1);   /* no registration object has answered */
    }
    if (u16Ret != 0) {
        return 1;
    }
    (void)EquipAnswerCode(pstMsg, 0);
    u16Ret = data.SendSigValues(IVRA_MSG_EQ_SIG_REPORT, pstMsg->u16Sequence, u16Source, false, pu8Ids, u16Count);
    if (u16Ret != 0) {
        (void)EquipAnswerCode(pstMsg, 1);
    }
    return u16Ret;
}

/* The factory reset 0x0105 of one equipment: its settings file goes, the model restores its defaults. */
u16 ProcRestoreMsg(CEquipBaseData &data)
{
    const EquipInfo &stInfo = data.GetInfo();
    u16 u16Ret = CEquipBaseData::DeleteRecordFile(stInfo.u16EquipTypeId, stInfo.u16EquipId);
    if (u16Ret == 0 && data.GetOwner() != nullptr) {
        u16Ret = data.GetOwner()->ResumeDefault();
    }
    if (u16Ret != 0) {
        EQM_LOG_ERR("ti0x%x ei0x%x 0x%x", stInfo.u16EquipTypeId, stInfo.u16EquipId, u16Ret);
    }
    return u16Ret;
}

}  // namespace

/* ---- messages of one equipment ---- */

u16 CEquipBaseData::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return EQM_ERR_PORT_MSG_TYPE;
    }
    const u16 u16Type = pstMsg->u16MsgType;
    if ((u16Type & 0xFF00u) == 0x0600u) {
        if (m_u16State != 0) {
            return EQM_ERR_PORT_MSG_BUSY;
        }
        return (m_pOwner != nullptr) ? m_pOwner->ProcEquipMsg(pstMsg) : EQM_ERR_PORT_MSG_TYPE;
    }
    u16 u16Ret = 0;
    switch (u16Type) {
        case IVRA_MSG_EQ_RESTORE_DEFAULT: u16Ret = ProcRestoreMsg(*this); break;
        case IVRA_MSG_EQ_QUERY_SIG:
            u16Ret = (m_pOwner != nullptr) ? m_pOwner->ProcQuerySigMsg(pstMsg) : EQM_ERR_PORT_MSG_TYPE;
            break;
        case IVRA_MSG_EQ_SET_SIG:
            /* a busy equipment takes no settings; the requester gets no answer */
            u16Ret = (m_u16State != 0 || m_pOwner == nullptr) ? 1 : ProcSetSigRequest(*this, pstMsg);
            break;
        case IVRA_MSG_EQ_REG_EQUIP_SIG: u16Ret = ProcRegSigMsg(*this, pstMsg); break;
        default:
            EQM_LOG_ERR("pi0x%x mt0x%x", pstMsg->u16SrcModule, u16Type);
            u16Ret = EQM_ERR_PORT_MSG_TYPE;
            break;
    }
    if (u16Ret != 0) {
        EQM_LOG_ERR("si0x%x mt0x%x ei0x%x 0x%x", pstMsg->u16SrcModule, u16Type, m_stInfo.u16EquipId, u16Ret);
    }
    return u16Ret;
}

u16 CIvraEquipmentBase::ProcQuerySigMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || m_pData == nullptr) {
        return EQM_ERR_PORT_MSG_TYPE;
    }
    CPayloadReader reader(pstMsg);
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    (void)reader.GetU16(&u16EquipId);
    (void)reader.GetU16(&u16Count);
    u16 u16Ret = 0;
    const u8 *pu8Ids = reader.Take(2u * u16Count);
    if (reader.Short()) {
        u16Ret = EQM_ERR_MSG_SHORT;
    } else if (u16Count == 0) {
        u16Ret = EQM_ERR_QUERY_EMPTY;
    } else {
        u16Ret = m_pData->SendSigValues(pstMsg->u16MsgType, pstMsg->u16Sequence, pstMsg->u16SrcModule, true, pu8Ids,
                                        u16Count);
    }
    if (u16Ret != 0) {
        (void)EquipAnswerCode(pstMsg, 1);
    }
    return u16Ret;
}

u16 CEquipBaseData::SendSigValues(u16 u16MsgType, u16 u16Sequence, u16 u16DstModule, bool bLeadingZero,
                                  const u8 *pu8Ids, u16 u16Count)
{
    if (u16Count == 0 || pu8Ids == nullptr) {
        return EQM_ERR_QUERY_EMPTY;
    }
    u32 u32Len = (bLeadingZero ? 2u : 0u) + 4u;
    const u8 *pu8Id = pu8Ids;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        IVRA_GetU16LE(&pu8Id, &u16SigId);
        EquipSigNode *pstNode = FindSig(u16SigId);
        if (pstNode == nullptr) {
            return EQM_ERR_SIG_ABSENT_LEN;
        }
        u32Len += kBlockHead + pstNode->pDesc->u16Length;
        if (u32Len > 0xFFFFu) {
            return EQM_ERR_MSG_ALLOC;   /* more than one message can carry */
        }
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16MsgType, u16Sequence, static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstMsg);
    if (bLeadingZero) {
        IVRA_PutU16LE(0, &pu8At);
    }
    IVRA_PutU16LE(m_stInfo.u16EquipId, &pu8At);
    IVRA_PutU16LE(u16Count, &pu8At);
    pu8Id = pu8Ids;
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16SigId = 0;
        IVRA_GetU16LE(&pu8Id, &u16SigId);
        const EquipSigNode *pstNode = FindSig(u16SigId);
        IVRA_PutU16LE(u16SigId, &pu8At);
        IVRA_PutU16LE(pstNode->pDesc->u16Length, &pu8At);
        memcpy(pu8At, pstNode->pu8Value, pstNode->pDesc->u16Length);
        pu8At += pstNode->pDesc->u16Length;
    }
    return EquipPostMsg(u16DstModule, pstMsg);
}

u16 CEquipBaseData::SendSigReport(u16 u16SigId, u16 u16DstModule, u16 u16Unused, u16 u16Length, const void *pValue)
{
    (void)u16Unused;
    u32 u32Len = 8u + u16Length;
    MsgHead *pstMsg = (u32Len <= 0xFFFFu && (pValue != nullptr || u16Length == 0))
                          ? IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, static_cast<u16>(u32Len))
                          : nullptr;
    if (pstMsg == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(m_stInfo.u16EquipId, &pu8At);
    IVRA_PutU16LE(1, &pu8At);
    IVRA_PutU16LE(u16SigId, &pu8At);
    IVRA_PutU16LE(u16Length, &pu8At);
    if (u16Length != 0) {
        memcpy(pu8At, pValue, u16Length);
    }
    return EquipPostMsg(u16DstModule, pstMsg);
}

u16 CEquipBaseData::ApplySetting(EquipSigNode *pstNode, const u8 *pu8Value)
{
    u16 u16Ret = PersistSetting(pstNode, pu8Value);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (memcmp(pu8Value, pstNode->pu8Value, pstNode->pDesc->u16Length) != 0) {
        ReportSigChange(pstNode->pDesc, pu8Value);
    }
    memcpy(pstNode->pu8Value, pu8Value, pstNode->pDesc->u16Length);
    return 0;
}

/* ---- ageing ---- */

void CEquipBaseData::AgeSetSigRequests()
{
    for (SetSigRequest *p = m_pstRequests; p != nullptr; p = p->pNext) {
        if (IsPending(p) && p->u16Age < 0xFFFFu) {
            ++p->u16Age;
        }
    }
    CRequestList requests(*this);
    for (;;) {
        SetSigRequest *pstOld = m_pstRequests;
        while (pstOld != nullptr && pstOld->u16Age < EQM_REQ_MAX_AGE) {
            pstOld = pstOld->pNext;
        }
        if (pstOld == nullptr) {
            return;
        }
        if (pstOld->u16Internal != 0) {
            const u16 u16Requester = pstOld->u16Requester;
            const u16 u16SigId = pstOld->u16SigId;
            requests.DropSig(u16SigId);
            (void)TellRequester(u16Requester, m_stInfo.u16EquipId, u16SigId, 1);
        } else {
            /* requests still pending count as not set */
            (void)AnswerSetMessage(*this, pstOld->u16Requester, pstOld->u16Sequence);
        }
    }
}

/* ---- internal requests ---- */

u16 CIvraEquipmentBase::StartSetSigRequest(u16 u16ReqEquipId, u16 u16SigId, u16 u16Length, const void *pValue)
{
    if (m_pData == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    CEquipBaseData &data = *m_pData;
    CRequestList requests(data);
    const u16 u16OwnId = data.GetInfo().u16EquipId;
    EquipSigNode *pstNode = data.FindSig(u16SigId);
    u16 u16Ret = 0;
    if (pstNode == nullptr) {
        u16Ret = EQM_ERR_SET_SIG_ABSENT;
    } else if (pstNode->pDesc->u8Kind != SIG_KIND_SETTING || pstNode->pDesc->u16Length != u16Length) {
        u16Ret = EQM_ERR_SET_NOT_SETTING;
    } else if (requests.First(u16SigId, false) != nullptr) {
        u16Ret = EQM_ERR_SET_PENDING;
    } else if (pValue == nullptr) {
        u16Ret = EQM_ERR_NULL_VALUE;
    } else if (requests.Create(u16ReqEquipId, u16SigId, 0, 1, RequestFlags(pstNode->pDesc), u16Length, pValue) ==
               nullptr) {
        u16Ret = EQM_ERR_NO_MEMORY;
    }
    if (u16Ret != 0) {
        (void)TellRequester(u16ReqEquipId, u16OwnId, u16SigId, 1);
        return u16Ret;
    }
    u8 *pu8Block =
        static_cast<u8 *>(QTA_MemAlloc_F(data.GetMemHandle(), 0, kBlockHead + u16Length, __FILE__, __LINE__));
    u16 u16Check = EQM_ERR_NO_MEMORY;
    if (pu8Block != nullptr) {
        u8 *pu8At = pu8Block;
        IVRA_PutU16LE(u16SigId, &pu8At);
        IVRA_PutU16LE(u16Length, &pu8At);
        memcpy(pu8At, pValue, u16Length);
        u16Check = (CheckSetSigs(pu8Block, 1) != 0) ? EQM_ERR_INT_MODEL_CHECK : 0;
        QTA_MemFree_F(data.GetMemHandle(), pu8Block, __FILE__, __LINE__);
    }
    if (u16Check != 0) {
        requests.DropSig(u16SigId);
        (void)TellRequester(u16ReqEquipId, u16OwnId, u16SigId, 1);
        return u16Check;
    }
    SetSigRequest *p = requests.Internal(u16ReqEquipId, u16SigId);
    if (p == nullptr) {
        return 0;
    }
    if (!IsModel(p)) {
        MarkHandled(p, data.ApplySetting(pstNode, p->pu8Value) == 0);
    } else {
        u16 u16Model = SetSig(u16OwnId, u16SigId, p->pu8Value);
        p = requests.Internal(u16ReqEquipId, u16SigId);
        if (p == nullptr) {
            return 0;   /* finished meanwhile; the requester has been told */
        }
        if (IsAsync(p)) {
            if (u16Model == 0) {
                return 0;   /* pending until the model finishes or the request ages out */
            }
            requests.DropSig(u16SigId);
            (void)TellRequester(u16ReqEquipId, u16OwnId, u16SigId, 1);
            return EQM_ERR_INT_MODEL_REFUSED;
        }
        MarkHandled(p, u16Model == 0);
        if (u16Model == 0 && data.ApplySetting(pstNode, p->pu8Value) != 0) {
            MarkHandled(p, false);
        }
    }
    const u8 u8Result = Succeeded(p) ? 0 : 1;
    requests.DropSig(u16SigId);
    (void)TellRequester(u16ReqEquipId, u16OwnId, u16SigId, u8Result);
    return 0;
}

u16 CIvraEquipmentBase::FinishSetSigRequest(u16 u16SigId, u8 *pu8Result, const void *pValue, u16 u16Compare)
{
    if (m_pData == nullptr || pu8Result == nullptr) {
        return 1;
    }
    CEquipBaseData &data = *m_pData;
    CRequestList requests(data);
    const EquipInfo &stInfo = data.GetInfo();
    SetSigRequest *p = requests.First(u16SigId, true);
    if (p == nullptr) {
        EQM_LOG_ERR("ti0x%x ei0x%x si0x%x", stInfo.u16EquipTypeId, stInfo.u16EquipId, u16SigId);
        return EQM_ERR_FINISH_NOT_PENDING;
    }
    EquipSigNode *pstNode = data.FindSig(u16SigId);
    if (pstNode == nullptr) {
        return 1;
    }
    if (u16Compare == 1 && (pValue == nullptr || memcmp(pValue, p->pu8Value, pstNode->pDesc->u16Length) != 0)) {
        *pu8Result = 1;
    }
    MarkHandled(p, *pu8Result == 0);
    if (*pu8Result == 0 && data.ApplySetting(pstNode, p->pu8Value) != 0) {
        MarkHandled(p, false);
        *pu8Result = 1;
    }
    if (p->u16Internal == 0) {
        if (requests.MessageHas(p->u16Requester, p->u16Sequence, true)) {
            return 0;
        }
        return AnswerSetMessage(data, p->u16Requester, p->u16Sequence);
    }
    const u16 u16Requester = p->u16Requester;
    const u8 u8Result = Succeeded(p) ? 0 : 1;
    requests.DropSig(u16SigId);
    return TellRequester(u16Requester, stInfo.u16EquipId, u16SigId, u8Result);
}

u16 CIvraEquipmentBase::ReplaceSetSigRequestValue(u16 u16SigId, const void *pValue)
{
    if (m_pData == nullptr || pValue == nullptr) {
        return 1;
    }
    CRequestList requests(*m_pData);
    SetSigRequest *p = requests.First(u16SigId, true);
    const EquipSigNode *pstNode = m_pData->FindSig(u16SigId);
    if (p == nullptr || pstNode == nullptr || p->pu8Value == nullptr) {
        return 1;
    }
    memcpy(p->pu8Value, pValue, pstNode->pDesc->u16Length);
    return 0;
}

u16 CIvraEquipmentBase::GetSetSigRequest(u16 u16SigId, SetSigRequestInfo *pstOut)
{
    if (m_pData == nullptr) {
        return 1;
    }
    CRequestList requests(*m_pData);
    const SetSigRequest *p = requests.First(u16SigId, true);
    if (p == nullptr) {
        return 1;
    }
    if (pstOut != nullptr) {
        pstOut->u16Internal = p->u16Internal;
        pstOut->u16Requester = p->u16Requester;
        pstOut->u16SigId = p->u16SigId;
        pstOut->u16Sequence = p->u16Sequence;
        const EquipSigNode *pstNode = m_pData->FindSig(u16SigId);
        if (pstOut->pu8Value != nullptr && pstNode != nullptr) {
            memcpy(pstOut->pu8Value, p->pu8Value, pstNode->pDesc->u16Length);
        }
    }
    return 0;
}
