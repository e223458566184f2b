/*
 * Debounce of sampled two-state signals: a new 1 or 0 is held back until it
 * has been sampled for its on-delay or off-delay in ticks; any other value
 * (the invalid marker, for instance) is taken at once.
 */
#include "equip_sample_delay.h"

#include <cstring>
#include <new>

#include "equip_base.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

CEquipSampleDelayBase *g_pSampleDelayHook = nullptr;

constexpr u16 kPendingNone = 0;
constexpr u16 kPendingOne = 1;
constexpr u16 kPendingZero = 2;
constexpr u16 kNodePayload = EQM_SAMPLE_ENTRIES_PER_NODE * sizeof(SampleDelayEntry);

const EquipSigSampleAttr *DebouncedAttr(const EquipSigDesc *pstDesc)
{
    if (pstDesc->u8Kind != SIG_KIND_SAMPLE || pstDesc->u8DataType != IVRA_TYPE_U32 || pstDesc->pAttr == nullptr) {
        return nullptr;
    }
    return static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr);
}

SampleDelayEntry *FindEntry(CUnidirectionalList *pList, u16 u16SigId)
{
    for (UniListNode *p = pList->GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        SampleDelayEntry *pstEntries = static_cast<SampleDelayEntry *>(CUnidirectionalList::Payload(p));
        for (u32 i = 0; i < EQM_SAMPLE_ENTRIES_PER_NODE; ++i) {
            if (pstEntries[i].u16SigId == u16SigId) {
                return &pstEntries[i];
            }
        }
    }
    return nullptr;
}

u32 ReadU32(const u8 *pu8Value)
{
    u32 u32Value = 0;
    memcpy(&u32Value, pu8Value, 4);
    return u32Value;
}

}  // namespace

u16 CEquipSampleDelay::OnSigCreate(CUnidirectionalList *pList, EquipSigNode *pstNode)
{
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    const EquipSigSampleAttr *pstAttr = static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr);
    if (pstDesc->u8Kind != SIG_KIND_SAMPLE || pstAttr == nullptr ||
        (pstAttr->u16OnDelay == 0 && pstAttr->u16OffDelay == 0)) {
        return 0;
    }
    SampleDelayEntry *pstFree = FindEntry(pList, 0);
    if (pstFree == nullptr) {
        pstFree = static_cast<SampleDelayEntry *>(pList->Insert(kNodePayload));
        if (pstFree == nullptr) {
            return EQM_ERR_NO_MEMORY;
        }
    }
    pstFree->u16SigId = pstDesc->u16SigId;
    return 0;
}

u16 CEquipSampleDelay::OnSampleSet(CUnidirectionalList *pList, EquipSigNode *pstNode, const EquipSigSampleAttr *pstAttr,
                                   const u8 *pu8Value)
{
    if (DebouncedAttr(pstNode->pDesc) == nullptr || pstAttr == nullptr ||
        (pstAttr->u16OnDelay == 0 && pstAttr->u16OffDelay == 0)) {
        return 0;
    }
    SampleDelayEntry *pstEntry = FindEntry(pList, pstNode->pDesc->u16SigId);
    if (pstEntry == nullptr) {
        return 0;
    }
    if (memcmp(pu8Value, pstNode->pu8Value, pstNode->pDesc->u16Length) == 0) {
        pstEntry->u16Ticks = 0;
        pstEntry->u16Pending = kPendingNone;
        return 0;
    }
    u32 u32New = ReadU32(pu8Value);
    if (u32New != 0 && u32New != 1) {
        return 0;
    }
    u16 u16Pending = (u32New == 1) ? kPendingOne : kPendingZero;
    /* repeated samples of the same new value keep counting; a turn to the other value starts anew */
    if (pstEntry->u16Pending != u16Pending) {
        pstEntry->u16Ticks = 0;
    }
    pstEntry->u16Pending = u16Pending;
    return EQM_SAMPLE_HELD_BACK;
}

void CEquipSampleDelay::OnTick(CUnidirectionalList *pList, CEquipBaseData *pData)
{
    for (UniListNode *p = pList->GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        SampleDelayEntry *pstEntries = static_cast<SampleDelayEntry *>(CUnidirectionalList::Payload(p));
        for (u32 i = 0; i < EQM_SAMPLE_ENTRIES_PER_NODE; ++i) {
            SampleDelayEntry &stEntry = pstEntries[i];
            if (stEntry.u16SigId == 0) {
                continue;
            }
            EquipSigNode *pstNode = pData->FindSig(stEntry.u16SigId);
            if (pstNode == nullptr) {
                IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "si0x%x", stEntry.u16SigId);
                return;
            }
            const EquipSigSampleAttr *pstAttr = DebouncedAttr(pstNode->pDesc);
            if (pstAttr == nullptr || stEntry.u16Pending == kPendingNone) {
                continue;
            }
            ++stEntry.u16Ticks;
            bool bTake = (stEntry.u16Pending == kPendingOne && stEntry.u16Ticks >= pstAttr->u16OnDelay) ||
                         (stEntry.u16Pending == kPendingZero && stEntry.u16Ticks >= pstAttr->u16OffDelay);
            if (!bTake) {
                continue;
            }
            u8 au8New[4];
            u8 *pu8Cursor = au8New;
            IVRA_PutU32LE((stEntry.u16Pending == kPendingOne) ? 1u : 0u, &pu8Cursor);
            stEntry.u16Pending = kPendingNone;
            stEntry.u16Ticks = 0;
            if (memcmp(au8New, pstNode->pu8Value, 4) != 0) {
                pData->ReportSigChange(pstNode->pDesc, au8New);
                memcpy(pstNode->pu8Value, au8New, 4);
            }
        }
    }
}

u16 EquipSampleDelayInit(void)
{
    CEquipSampleDelay *pHook = new CEquipSampleDelay;
    if (pHook == nullptr) {
        return 1;
    }
    g_pSampleDelayHook = pHook;
    return 0;
}

CEquipSampleDelayBase *EquipSampleDelayHook(void) { return g_pSampleDelayHook; }

void EquipSampleDelaySetHook(CEquipSampleDelayBase *pHook) { g_pSampleDelayHook = pHook; }
