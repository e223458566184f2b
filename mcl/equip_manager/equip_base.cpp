/*
 * Signal data block and equipment base: the signal table, get and set with
 * their range checks and invalid markers, defaults, change reports and the
 * data block's 100 ms tick with its once-a-second work.
 */
#include "equip_base.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "equip_fac_obj_manage.h"
#include "equip_mem.h"
#include "equip_result.h"
#include "equip_sample_delay.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"
#include "sig_expression.h"

namespace {

/* The link record at the end of a chunk of small signal nodes. */
struct NodeChunkLink {
    // Size of the whole allocation in bytes, nodes and this link together.
    u32 u32Size;
    // Start of the allocation, which is what must be freed; the link itself lies at its end.
    void *pChunk;
    NodeChunkLink *pNext;
};

// Longer values go to the heap in CValueBuffer, so each user has to test Get() for null.
constexpr u32 kStackValueMax = 64;      /* values up to this length are set without a heap buffer */
constexpr double kFloatWidening = 0.00001;
// SigSlotOf shifts by 32 minus the bits, so the bits must not be 0, as a shift by 32 is undefined.
// With 3 bits the ids 1, 2 and 3 land in slots 4, 1 and 6.
constexpr u32 kMinIndexBits = 3;

/* Fibonacci hashing: the ids of a table are mostly consecutive, and their
 * products spread over the high bits. */
u32 SigSlotOf(u16 u16SigId, u32 u32Bits) { return (static_cast<u32>(u16SigId) * 2654435769u) >> (32u - u32Bits); }

/* Index slots for a table: a power of two above one and a half times its rows. */
u32 IndexBits(u16 u16Count)
{
    // 10 rows need 10 + 5 + 1 = 16 and get 16 slots; 11 rows need 17 and get 32. There are always
    // more slots than rows, and the empty one this leaves is what ends a search for an absent id.
    u32 u32Bits = kMinIndexBits;
    while ((1u << u32Bits) < static_cast<u32>(u16Count) + u16Count / 2u + 1u) {
        ++u32Bits;
    }
    return u32Bits;
}

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

/* A value buffer for one set: on the stack for short values, else on the
 * equipment manager's handle. */
class CValueBuffer {
public:
    explicit CValueBuffer(u32 u32Len)
        : m_pu8Data(u32Len <= kStackValueMax ? m_au8Stack : static_cast<u8 *>(EQM_ALLOC(u32Len)))
    {
    }
    ~CValueBuffer()
    {
        // m_pu8Data may point into the object itself, so only a real heap block is freed. For the
        // same reason copying is deleted: a copy would point into the first object or free its
        // block again.
        if (m_pu8Data != nullptr && m_pu8Data != m_au8Stack) {
            EQM_FREE(m_pu8Data);
        }
    }
    CValueBuffer(const CValueBuffer &) = delete;
    CValueBuffer &operator=(const CValueBuffer &) = delete;
    u8 *Get() { return m_pu8Data; }

private:
    u8 m_au8Stack[kStackValueMax];
    u8 *m_pu8Data;
};

// The value is copied out with memcpy because pValue need not be aligned for its type. For a type
// that is not an integer the result is false and *ps64Out stays unwritten.
bool ReadInteger(u8 u8Type, const void *pValue, s64 *ps64Out)
{
    switch (u8Type) {
        case IVRA_TYPE_U8: { u8 v; memcpy(&v, pValue, 1); *ps64Out = v; return true; }
        case IVRA_TYPE_S8: { s8 v; memcpy(&v, pValue, 1); *ps64Out = v; return true; }
        case IVRA_TYPE_U16: { u16 v; memcpy(&v, pValue, 2); *ps64Out = v; return true; }
        case IVRA_TYPE_S16: { s16 v; memcpy(&v, pValue, 2); *ps64Out = v; return true; }
        case IVRA_TYPE_U32: { u32 v; memcpy(&v, pValue, 4); *ps64Out = v; return true; }
        case IVRA_TYPE_S32: { s32 v; memcpy(&v, pValue, 4); *ps64Out = v; return true; }
        default: return false;
    }
}

float ReadFloat(const void *pValue)
{
    float f = 0;
    memcpy(&f, pValue, 4);
    return f;
}

/* Compared in the signal's type; floats within 1e-05 of a limit are in range. */
bool OutOfRange(u8 u8Type, const void *pValue, const void *pMax, const void *pMin)
{
    if (u8Type == IVRA_TYPE_FLOAT) {
        float f = ReadFloat(pValue);
        // Comparisons with NaN are false, so without this test a NaN would pass as being in range.
        if (std::isnan(f)) {
            return true;
        }
        double d = f;
        // With a maximum of 10.0 a value of 10.000005 is accepted and 10.1 is not.
        return d > static_cast<double>(ReadFloat(pMax)) + kFloatWidening ||
               d < static_cast<double>(ReadFloat(pMin)) - kFloatWidening;
    }
    // s64 holds the full range of both u32 and s32, so 4000000000 does not turn negative in the
    // comparison.
    s64 v = 0;
    s64 vMax = 0;
    s64 vMin = 0;
    if (!ReadInteger(u8Type, pValue, &v) || !ReadInteger(u8Type, pMax, &vMax) || !ReadInteger(u8Type, pMin, &vMin)) {
        return true;   /* a type without range */
    }
    return v > vMax || v < vMin;
}

void CellToBytes(const ExprValueCell &stCell, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stCell.u32Value, &p);
}

/* A sampled expression's value in the signal's type; false for a type without width. */
bool ConvertCell(const ExprValueCell &stCell, u8 u8Type, u8 *pu8Out)
{
    bool bCellFloat = stCell.u32Type == IVRA_TYPE_FLOAT;
    float fCell = 0;
    memcpy(&fCell, &stCell.u32Value, 4);
    s64 s64Cell = 0;
    u8 au8Raw[4];
    CellToBytes(stCell, au8Raw);
    // A cell type that ReadInteger does not know is read as a signed 32-bit number.
    if (!bCellFloat && !ReadInteger(static_cast<u8>(stCell.u32Type), au8Raw, &s64Cell)) {
        s64Cell = static_cast<s32>(stCell.u32Value);
    }
    if (u8Type == IVRA_TYPE_FLOAT) {
        float f = bCellFloat ? fCell : static_cast<float>(s64Cell);
        memcpy(pu8Out, &f, 4);
        return true;
    }
    if (bCellFloat) {
        // NaN has no integer form, so the signal gets its type's invalid marker instead.
        if (std::isnan(fCell)) {
            return IVRA_SetInvalidValue(u8Type, pu8Out) == 0;
        }
        // Converting a double outside the s64 range is undefined, and the largest s64 is about
        // 9.22e18, so the value is held within 9.0e18 first. The cast then cuts towards zero: 2.9
        // becomes 2 and -2.9 becomes -2.
        double d = std::fmax(std::fmin(static_cast<double>(fCell), 9.0e18), -9.0e18);
        s64Cell = static_cast<s64>(d);
    }
    u32 u32Word = static_cast<u32>(s64Cell);
    switch (u8Type) {
        case IVRA_TYPE_U8:
        case IVRA_TYPE_S8: pu8Out[0] = static_cast<u8>(u32Word); return true;
        case IVRA_TYPE_U16:
        case IVRA_TYPE_S16: { u16 v = static_cast<u16>(u32Word); memcpy(pu8Out, &v, 2); return true; }
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32: memcpy(pu8Out, &u32Word, 4); return true;
        default: return false;
    }
}

// The kind decides which structure pAttr points to, so the cast is made only for a setting. Null
// means another kind or a row without attributes.
const EquipSigSetAttr *SetAttrOf(const EquipSigDesc *pstDesc)
{
    return (pstDesc->u8Kind == SIG_KIND_SETTING) ? static_cast<const EquipSigSetAttr *>(pstDesc->pAttr) : nullptr;
}

const EquipSigSampleAttr *SampleAttrOf(const EquipSigDesc *pstDesc)
{
    return (pstDesc->u8Kind == SIG_KIND_SAMPLE) ? static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr) : nullptr;
}

/* Every expression text of a signal table, in row order (a text may come twice). */
template <typename F>
void ForEachExprText(const EquipSigDesc *pstTable, u16 u16Count, F fn)
{
    // CompileExpressions runs this twice, first to count and then to fill an array of that size,
    // so both runs must visit the same texts.
    for (u16 i = 0; i < u16Count; ++i) {
        const EquipSigSampleAttr *pstSample = SampleAttrOf(&pstTable[i]);
        const EquipSigSetAttr *pstSet = SetAttrOf(&pstTable[i]);
        const char *apszTexts[3] = {(pstSample != nullptr) ? pstSample->pszExpr : nullptr,
                                    (pstSet != nullptr) ? pstSet->pszMaxExpr : nullptr,
                                    (pstSet != nullptr) ? pstSet->pszMinExpr : nullptr};
        for (const char *pszText : apszTexts) {
            if (pszText != nullptr) {
                fn(pszText);
            }
        }
        if (pstSet != nullptr && pstSet->pszCheckExpr != nullptr) {
            fn(pstSet->pszCheckExpr);
        }
    }
}

/* The system type's default of a setting, at most 4 bytes of it. */
bool ProviderDefault(u16 u16TypeId, const EquipSigDesc *pstDesc, u8 *pu8Out)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraDefaultValueIf *pProvider = (pManager != nullptr) ? pManager->GetDefaultValueIf() : nullptr;
    const void *pDefault = nullptr;
    if (pProvider == nullptr || pProvider->GetDefaultValueRef(u16TypeId, pstDesc->u16SigId, &pDefault) != 0 ||
        pDefault == nullptr) {
        return false;
    }
    // Overlays the start of the value: a 2-byte setting takes 2 bytes, while a longer one takes 4
    // and keeps its remaining bytes from the table default.
    memcpy(pu8Out, pDefault, pstDesc->u16Length < 4 ? pstDesc->u16Length : 4);
    return true;
}

}  // namespace

/* ---- data block ---- */

CEquipBaseData::CEquipBaseData(CIvraEquipmentBase *pOwner, const EquipInfo *pstInfo, u32 u32MemHandle)
    : m_pOwner(pOwner),
      m_apBuckets{},
      m_pstIndex(nullptr),
      m_u32IndexBits(0),
      m_pstExprs(nullptr),
      m_u32Exprs(0),
      m_ppSampleExprs(nullptr),
      m_u32SampleExprs(0),
      m_pTable(nullptr),
      m_pstRequests(nullptr),
      m_stInfo{},
      m_pChunks(nullptr),
      m_u32MemHandle(u32MemHandle),
      m_u16State(0),
      m_stAlarm(pOwner),
      m_u16InitParam(0),
      m_pRelTable(nullptr),
      m_u16TickCount(0),
      m_stFileStamp{},
      m_pu8FileImage(nullptr),
      m_u32FileImageLen(0)
{
    if (pstInfo != nullptr) {
        m_stInfo = *pstInfo;
    }
    m_stSampleList.SetMemHandle(u32MemHandle);
}

CEquipBaseData::~CEquipBaseData()
{
    // The value buffer hangs on the request, so it is freed first, and the next pointer is read
    // before the request goes.
    while (m_pstRequests != nullptr) {
        SetSigRequest *pstNext = m_pstRequests->pNext;
        if (m_pstRequests->pu8Value != nullptr) {
            QTA_MemFree_F(m_u32MemHandle, m_pstRequests->pu8Value, __FILE__, __LINE__);
        }
        QTA_MemFree_F(m_u32MemHandle, m_pstRequests, __FILE__, __LINE__);
        m_pstRequests = pstNext;
    }
    FreeSignals();
    m_stSampleList.Clear();
    m_stAlarm.Release();
    DropFileImage();
}

// Besides freeing, this resets the pointers and counts that FindSig, ExprCode and
// SampleExpressions test, so they fall back to the buckets, to no code and to an empty list.
void CEquipBaseData::FreeLookups()
{
    if (m_pstIndex != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pstIndex, __FILE__, __LINE__);
    }
    m_pstIndex = nullptr;
    m_u32IndexBits = 0;
    for (u32 i = 0; i < m_u32Exprs; ++i) {
        SigExprFree(m_u32MemHandle, m_pstExprs[i].pstCode);
    }
    if (m_pstExprs != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pstExprs, __FILE__, __LINE__);
    }
    m_pstExprs = nullptr;
    m_u32Exprs = 0;
    if (m_ppSampleExprs != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_ppSampleExprs, __FILE__, __LINE__);
    }
    m_ppSampleExprs = nullptr;
    m_u32SampleExprs = 0;
}

void CEquipBaseData::FreeSignals()
{
    // The index and the sample list point at nodes, so they go before the nodes do.
    FreeLookups();
    // The loop takes each head by reference, which leaves the buckets empty for InitSignals to
    // fill again.
    for (EquipSigNode *&pstHead : m_apBuckets) {
        while (pstHead != nullptr) {
            EquipSigNode *pstNext = pstHead->pNext;
            // A node whose value lies in au8Small is part of a chunk and is released with it
            // below; only the nodes of longer values have an allocation of their own.
            if (pstHead->pu8Value != pstHead->au8Small) {
                QTA_MemFree_F(m_u32MemHandle, pstHead, __FILE__, __LINE__);
            }
            pstHead = pstNext;
        }
    }
    NodeChunkLink *pstLink = static_cast<NodeChunkLink *>(m_pChunks);
    while (pstLink != nullptr) {
        // The link lies inside the chunk it describes, so its next pointer must be read before the
        // free.
        NodeChunkLink *pstNext = pstLink->pNext;
        QTA_MemFree_F(m_u32MemHandle, pstLink->pChunk, __FILE__, __LINE__);
        pstLink = pstNext;
    }
    m_pChunks = nullptr;
}

// Builds the nodes in three layers of value: the row's default, then the system type's, then what
// ResumeFromRecord brings. The nodes keep pointers to the rows of pstTable, so the table must
// outlive them. A failed node allocation undoes everything; missing memory for the index or the
// compiled expressions does not fail the call.
u16 CEquipBaseData::InitSignals(const EquipSigDesc *pstTable, u16 u16Count, u16 u16InitParam, const void *pRelTable)
{
    m_u16InitParam = u16InitParam;
    m_pRelTable = pRelTable;
    if (pstTable == nullptr || u16Count == 0) {
        return EQM_ERR_NO_DESC_TABLE;
    }
    FreeSignals();
    u32 u32Small = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        u32Small += (pstTable[i].u16Length <= EQM_SIG_SMALL_LEN) ? 1 : 0;
    }
    EquipSigNode *pstChunk = nullptr;
    u32 u32NextSmall = 0;
    CEquipSampleDelayBase *pHook = EquipSampleDelayHook();
    /* the index is filled as the nodes are made and answers once they all stand
     * (until then, and without memory for it, the buckets answer) */
    const u32 u32Bits = IndexBits(u16Count);
    const u32 u32IndexSize = (1u << u32Bits) * static_cast<u32>(sizeof(SigIndexSlot));
    SigIndexSlot *pstIndex =
        static_cast<SigIndexSlot *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32IndexSize, __FILE__, __LINE__));
    if (pstIndex != nullptr) {
        memset(pstIndex, 0, u32IndexSize);
    }
    for (u16 i = 0; i < u16Count; ++i) {
        const EquipSigDesc *pstDesc = &pstTable[i];
        EquipSigNode *pstNode = nullptr;
        if (pstDesc->u16Length > EQM_SIG_SMALL_LEN) {
            // A long value lies directly behind its node in the same allocation.
            u32 u32Size = static_cast<u32>(sizeof(EquipSigNode)) + pstDesc->u16Length;
            pstNode = static_cast<EquipSigNode *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Size, __FILE__, __LINE__));
            if (pstNode != nullptr) {
                memset(pstNode, 0, u32Size);
                pstNode->pu8Value = reinterpret_cast<u8 *>(pstNode + 1);
            }
        } else {
            // The first small row allocates one chunk for all of them, with the link behind the
            // last node; later small rows just take the next node.
            if (pstChunk == nullptr) {
                u32 u32Size = u32Small * static_cast<u32>(sizeof(EquipSigNode)) + static_cast<u32>(sizeof(NodeChunkLink));
                pstChunk = static_cast<EquipSigNode *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Size, __FILE__, __LINE__));
                if (pstChunk != nullptr) {
                    memset(pstChunk, 0, u32Size);
                    NodeChunkLink *pstLink = reinterpret_cast<NodeChunkLink *>(pstChunk + u32Small);
                    *pstLink = {u32Size, pstChunk, static_cast<NodeChunkLink *>(m_pChunks)};
                    m_pChunks = pstLink;
                }
            }
            if (pstChunk != nullptr) {
                pstNode = &pstChunk[u32NextSmall++];
                pstNode->pu8Value = pstNode->au8Small;
            }
        }
        if (pstNode == nullptr) {
            // The index is still a local here and not yet a member, so FreeSignals would not
            // release it.
            if (pstIndex != nullptr) {
                QTA_MemFree_F(m_u32MemHandle, pstIndex, __FILE__, __LINE__);
            }
            FreeSignals();
            return EQM_ERR_NO_MEMORY;
        }
        // The mask picks the right bucket only if EQM_SIG_BUCKETS is a power of two. New nodes go
        // to the head, so of two rows with the same id the later one is found first.
        u32 u32Bucket = pstDesc->u16SigId & (EQM_SIG_BUCKETS - 1);
        pstNode->pNext = m_apBuckets[u32Bucket];
        m_apBuckets[u32Bucket] = pstNode;
        pstNode->pDesc = pstDesc;
        if (pstIndex != nullptr) {
            IndexSig(pstIndex, u32Bits, pstNode);
        }
        memset(pstNode->pu8Value, 0, pstDesc->u16Length);
        const EquipSigSetAttr *pstSet = SetAttrOf(pstDesc);
        if (pstSet != nullptr && pstSet->pDefault != nullptr) {
            memcpy(pstNode->pu8Value, pstSet->pDefault, pstDesc->u16Length);
        }
        if (pstDesc->u8Kind == SIG_KIND_SETTING) {
            (void)ProviderDefault(m_stInfo.u16EquipTypeId, pstDesc, pstNode->pu8Value);
        }
        // The hook sees the node with its defaults already in place. Its failure is logged and the
        // signal is kept.
        if (pHook != nullptr) {
            u16 u16Ret = pHook->OnSigCreate(&m_stSampleList, pstNode);
            if (u16Ret != 0) {
                EQM_LOG_ERR("0x%x", u16Ret);
            }
        }
    }
    m_pstIndex = pstIndex;
    m_u32IndexBits = u32Bits;
    CompileExpressions(pstTable, u16Count);
    ListSampleExpressions();
    // Runs last, when nodes, defaults and lookups all stand. An error is logged, and the
    // initialisation still counts as done.
    u16 u16Ret = ResumeFromRecord(2);
    if (u16Ret != 0) {
        EQM_LOG_ERR("0x%x", u16Ret);
    }
    return 0;
}

void CEquipBaseData::IndexSig(SigIndexSlot *pstIndex, u32 u32Bits, EquipSigNode *pstNode)
{
    const u16 u16SigId = pstNode->pDesc->u16SigId;
    const u32 u32Mask = (1u << u32Bits) - 1u;
    u32 u32Slot = SigSlotOf(u16SigId, u32Bits);
    // Linear probing with wrap-around: with 8 slots, a clash in slot 7 goes on to slot 0. FindSig
    // has to step in the same way, or it would miss entries.
    while (pstIndex[u32Slot].pstNode != nullptr && pstIndex[u32Slot].u16SigId != u16SigId) {
        u32Slot = (u32Slot + 1u) & u32Mask;
    }
    /* a later row with the same id takes the slot, as it heads its bucket */
    pstIndex[u32Slot] = {u16SigId, pstNode};
}

// Gives each distinct text one compiled code. Texts are told apart by address, so two equal
// strings at different addresses are compiled separately.
void CEquipBaseData::CompileExpressions(const EquipSigDesc *pstTable, u16 u16Count)
{
    u32 u32Texts = 0;
    ForEachExprText(pstTable, u16Count, [&u32Texts](const char *) { ++u32Texts; });
    if (u32Texts == 0) {
        return;
    }
    m_pstExprs = static_cast<SigExprEntry *>(
        QTA_MemAlloc_F(m_u32MemHandle, 0, u32Texts * static_cast<u32>(sizeof(SigExprEntry)), __FILE__, __LINE__));
    if (m_pstExprs == nullptr) {
        return;   /* the texts are evaluated from their texts */
    }
    u32 u32At = 0;
    ForEachExprText(pstTable, u16Count, [this, &u32At](const char *pszText) { m_pstExprs[u32At++] = {pszText, nullptr}; });
    // Sorting by address brings repeated pointers together for the pass below and allows the
    // binary search in ExprCode.
    std::sort(m_pstExprs, m_pstExprs + u32Texts, [](const SigExprEntry &a, const SigExprEntry &b) {
        return reinterpret_cast<std::uintptr_t>(a.pszText) < reinterpret_cast<std::uintptr_t>(b.pszText);
    });
    u32 u32Distinct = 0;
    for (u32 i = 0; i < u32Texts; ++i) {
        // Compacts the array in place: A, A, B becomes A, B with a count of 2. The write position
        // never passes the read position, so no unread entry is lost.
        if (u32Distinct == 0 || m_pstExprs[u32Distinct - 1].pszText != m_pstExprs[i].pszText) {
            m_pstExprs[u32Distinct] = m_pstExprs[i];
            m_pstExprs[u32Distinct].pstCode = SigExprCompile(m_u32MemHandle, m_pstExprs[i].pszText);
            ++u32Distinct;
        }
    }
    m_u32Exprs = u32Distinct;
}

void CEquipBaseData::ListSampleExpressions()
{
    // The limit of 4 bytes matters: SampleExpressions hands SetSigValue a 4-byte buffer, from
    // which the signal's full length is copied.
    auto sampled = [](const EquipSigNode *p) {
        const EquipSigSampleAttr *pstAttr = SampleAttrOf(p->pDesc);
        return pstAttr != nullptr && pstAttr->pszExpr != nullptr && p->pDesc->u16Length <= 4;
    };
    u32 u32Count = 0;
    // The counting and the filling pass use the same test on unchanged buckets, so the array is
    // filled exactly.
    for (EquipSigNode *pstHead : m_apBuckets) {
        for (EquipSigNode *p = pstHead; p != nullptr; p = p->pNext) {
            u32Count += sampled(p) ? 1u : 0u;
        }
    }
    if (u32Count == 0) {
        return;
    }
    m_ppSampleExprs = static_cast<EquipSigNode **>(
        QTA_MemAlloc_F(m_u32MemHandle, 0, u32Count * static_cast<u32>(sizeof(EquipSigNode *)), __FILE__, __LINE__));
    // The count stays 0 here, so SampleExpressions has nothing to walk and these signals are not
    // computed.
    if (m_ppSampleExprs == nullptr) {
        EQM_LOG_ERR("0x%x", EQM_ERR_NO_MEMORY);
        return;
    }
    for (EquipSigNode *pstHead : m_apBuckets) {
        for (EquipSigNode *p = pstHead; p != nullptr; p = p->pNext) {
            if (sampled(p)) {
                m_ppSampleExprs[m_u32SampleExprs++] = p;
            }
        }
    }
}

EquipSigNode *CEquipBaseData::FindSigInBuckets(u16 u16SigId) const
{
    for (EquipSigNode *p = m_apBuckets[u16SigId & (EQM_SIG_BUCKETS - 1)]; p != nullptr; p = p->pNext) {
        if (p->pDesc->u16SigId == u16SigId) {
            return p;
        }
    }
    return nullptr;
}

EquipSigNode *CEquipBaseData::FindSig(u16 u16SigId) const
{
    if (m_pstIndex == nullptr) {
        return FindSigInBuckets(u16SigId);
    }
    const u32 u32Mask = (1u << m_u32IndexBits) - 1u;
    // An empty slot returns its null pointer as the answer for an absent id. The id kept beside
    // the pointer spares a look into the node on each step.
    for (u32 u32Slot = SigSlotOf(u16SigId, m_u32IndexBits);; u32Slot = (u32Slot + 1u) & u32Mask) {
        const SigIndexSlot &stSlot = m_pstIndex[u32Slot];
        if (stSlot.pstNode == nullptr || stSlot.u16SigId == u16SigId) {
            return stSlot.pstNode;
        }
    }
}

// pszText must be the very pointer from the signal table, as contents are not compared. Null is
// returned if there is no entry for it, and callers therefore pass the text to Evaluate as well.
const SigExprCode *CEquipBaseData::ExprCode(const char *pszText) const
{
    if (pszText == nullptr || m_u32Exprs == 0) {
        return nullptr;
    }
    const SigExprEntry *pstBegin = m_pstExprs;
    const SigExprEntry *pstEnd = m_pstExprs + m_u32Exprs;
    const SigExprEntry *pstAt = std::lower_bound(
        pstBegin, pstEnd, pszText, [](const SigExprEntry &stEntry, const char *pszKey) {
            return reinterpret_cast<std::uintptr_t>(stEntry.pszText) < reinterpret_cast<std::uintptr_t>(pszKey);
        });
    return (pstAt != pstEnd && pstAt->pszText == pszText) ? pstAt->pstCode : nullptr;
}

void CEquipBaseData::StoreInfo(const EquipInfo &stInfo)
{
    // Compared before the assignment below, which would make both sides equal. The table is told
    // only after the new info is stored.
    const bool bKeys = stInfo.u16EquipId != m_stInfo.u16EquipId || stInfo.u16EquipTypeId != m_stInfo.u16EquipTypeId;
    m_stInfo = stInfo;
    if (m_pTable != nullptr && bKeys) {
        m_pTable->OnEquipInfoChange(m_pOwner);
    }
}

u16 CEquipBaseData::SetState(u16 u16State)
{
    if (u16State != m_u16State) {
        // The table hears only of changes between zero and nonzero: 0 to 1 is passed on, 1 to 2 is
        // not, though both are reported as a state. It is called while m_u16State still holds the
        // old value.
        if (m_pTable != nullptr && (u16State != 0) != (m_u16State != 0)) {
            m_pTable->OnEquipBusyChange(m_pOwner, u16State != 0);
        }
        m_u16State = u16State;
        EquipStateReport stReport = {m_stInfo.u16EquipTypeId, m_stInfo.u16EquipId, u16State};
        (void)EquipMgrReport(EQM_REPORT_EQUIP_STATE, &stReport);
    }
    return 0;
}

// Sends the same change twice, once wrapped in a kind for the type-wide report and once with the
// owner for the equipment report. The records are locals and pNewValue is the caller's buffer, so
// both are good only for the duration of the calls.
void CEquipBaseData::ReportSigChange(const EquipSigDesc *pstDesc, const void *pNewValue)
{
    EquipSigChangeRecord stChange = {m_stInfo.u16EquipTypeId, m_stInfo.u16EquipId, pstDesc->u16SigId,
                                     pstDesc->u16Length, pNewValue};
    EquipTypeSigReport stTypeReport = {EQM_REPORT_KIND_SIG_CHANGE, &stChange};
    (void)EquipMgrReport(EQM_REPORT_TYPE_SIG, &stTypeReport);
    EquipSigReport stEquipReport = {m_pOwner, m_stInfo.u16EquipTypeId, m_stInfo.u16EquipId, pstDesc->u16SigId,
                                    pstDesc->u16Length, pNewValue};
    (void)EquipMgrReport(EQM_REPORT_EQUIP_SIG, &stEquipReport);
}

// False also means that there is nothing to check: raw data, no attributes, or one of the two
// limits missing.
bool CEquipBaseData::SampleOutOfRange(const EquipSigDesc *pstDesc, const u8 *pu8Value)
{
    const EquipSigSampleAttr *pstAttr = SampleAttrOf(pstDesc);
    if (pstDesc->u8DataType == IVRA_TYPE_RAW || pstAttr == nullptr || pstAttr->pMax == nullptr ||
        pstAttr->pMin == nullptr) {
        return false;
    }
    return OutOfRange(pstDesc->u8DataType, pu8Value, pstAttr->pMax, pstAttr->pMin);
}

// Fixed limits take precedence, and the limit expressions are evaluated only if a fixed one is
// missing. Callers test just for nonzero, since the result is 1 for fixed limits but
// EQM_ERR_LIMIT_EXPR for computed ones. With neither pair complete every value is accepted.
u16 CEquipBaseData::CheckSettingRange(const EquipSigDesc *pstDesc, const u8 *pu8Value)
{
    const EquipSigSetAttr *pstAttr = SetAttrOf(pstDesc);
    if (pstDesc->u8DataType == IVRA_TYPE_RAW || pstAttr == nullptr) {
        return 0;
    }
    if (pstAttr->pMax != nullptr && pstAttr->pMin != nullptr) {
        return OutOfRange(pstDesc->u8DataType, pu8Value, pstAttr->pMax, pstAttr->pMin) ? 1 : 0;
    }
    if (pstAttr->pszMaxExpr == nullptr || pstAttr->pszMinExpr == nullptr) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CSigExpression *pExpr = (pManager != nullptr) ? pManager->GetSigExpression() : nullptr;
    ExprValueCell stMax = {};
    ExprValueCell stMin = {};
    if (pExpr == nullptr ||
        pExpr->Evaluate(ExprCode(pstAttr->pszMaxExpr), pstAttr->pszMaxExpr, m_stInfo.u16EquipId, &stMax) != 0 ||
        pExpr->Evaluate(ExprCode(pstAttr->pszMinExpr), pstAttr->pszMinExpr, m_stInfo.u16EquipId, &stMin) != 0) {
        return EQM_ERR_LIMIT_EXPR;
    }
    // The limits are compared in the signal's own type, so a U32 result cannot serve as the limit
    // of a float or U16 signal; it is refused, not converted.
    if (stMax.u32Type != pstDesc->u8DataType || stMin.u32Type != pstDesc->u8DataType) {
        return EQM_ERR_LIMIT_EXPR;
    }
    u8 au8Max[4];
    u8 au8Min[4];
    CellToBytes(stMax, au8Max);
    CellToBytes(stMin, au8Min);
    return OutOfRange(pstDesc->u8DataType, pu8Value, au8Max, au8Min) ? EQM_ERR_LIMIT_EXPR : 0;
}

void CEquipBaseData::Tick()
{
    AgeSetSigRequests();
    CEquipSampleDelayBase *pHook = EquipSampleDelayHook();
    if (pHook != nullptr) {
        pHook->OnTick(&m_stSampleList, this);
    }
    // The counter starts at 0 and is raised after this test. With N ticks per second the work
    // first runs on tick N + 1; the reset and the increment below then leave it at 1, so it runs
    // again every N ticks.
    if (m_u16TickCount > EQM_DATA_TICKS_PER_SECOND - 1) {
        (void)m_stAlarm.RefreshAlarms();
        SampleExpressions();
        m_u16TickCount = 0;
    }
    ++m_u16TickCount;
}

// Sets each computed sample through the owner, so it passes the same range check, delay hook and
// change report as any other value.
void CEquipBaseData::SampleExpressions()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CSigExpression *pExpr = (pManager != nullptr) ? pManager->GetSigExpression() : nullptr;
    if (pExpr == nullptr || m_pOwner == nullptr) {
        return;
    }
    for (u32 i = 0; i < m_u32SampleExprs; ++i) {
        const EquipSigNode *p = m_ppSampleExprs[i];
        const char *pszText = SampleAttrOf(p->pDesc)->pszExpr;
        ExprValueCell stCell = {};
        u8 au8Value[4] = {0};
        // A failed evaluation or conversion skips this signal for the round; its last value stays.
        if (pExpr->Evaluate(ExprCode(pszText), pszText, m_stInfo.u16EquipId, &stCell) != 0 ||
            !ConvertCell(stCell, p->pDesc->u8DataType, au8Value)) {
            continue;
        }
        // Missing memory ends the round, while other errors affect just the one signal.
        if (m_pOwner->SetSigValue(p->pDesc->u16SigId, au8Value) == EQM_ERR_NO_MEMORY) {
            return;
        }
    }
}

u16 CEquipBaseData::ResumeSetSigDefault(u16 u16Mode)
{
    for (EquipSigNode *pstHead : m_apBuckets) {
        for (EquipSigNode *p = pstHead; p != nullptr; p = p->pNext) {
            const EquipSigSetAttr *pstAttr = SetAttrOf(p->pDesc);
            // Mode 1 restores only settings marked SIG_ATTR_PERSIST. A setting without a default
            // in its row is skipped, even if the system type has one.
            if (pstAttr == nullptr || pstAttr->pDefault == nullptr ||
                (u16Mode == 1 && (pstAttr->u16Flags & SIG_ATTR_PERSIST) == 0)) {
                continue;
            }
            CValueBuffer buffer(p->pDesc->u16Length);
            if (buffer.Get() == nullptr) {
                return EQM_ERR_NO_MEMORY;
            }
            memcpy(buffer.Get(), pstAttr->pDefault, p->pDesc->u16Length);
            (void)ProviderDefault(m_stInfo.u16EquipTypeId, p->pDesc, buffer.Get());
            // Reported even if the default equals the present value, and before the node takes it.
            // The value goes straight into the node, past the range check and PersistSetting.
            ReportSigChange(p->pDesc, buffer.Get());
            memcpy(p->pu8Value, buffer.Get(), p->pDesc->u16Length);
        }
    }
    return 0;
}

// The order matters: the refresh puts every enable back to its default, and the stored records
// then go on top. The other way round the defaults would wipe them out.
u16 CEquipBaseData::ReloadAlarmEnable()
{
    (void)m_stAlarm.RefreshAlarmEnable();
    return m_stAlarm.LoadAlarmEnable(1);
}

/* ---- equipment base ---- */

CIvraEquipmentBase::CIvraEquipmentBase(const EquipInfo *pstInfo, u32 u32MemHandle) : m_pData(nullptr)
{
    // A constructor has no result to return, so a failed allocation shows only as a null m_pData,
    // which the methods below test before use.
    void *pBlock = QTA_MemAlloc_F(u32MemHandle, 0, sizeof(CEquipBaseData), __FILE__, __LINE__);
    if (pBlock != nullptr) {
        m_pData = new (pBlock) CEquipBaseData(this, pstInfo, u32MemHandle);
    }
}

CIvraEquipmentBase::~CIvraEquipmentBase()
{
    if (m_pData != nullptr) {
        // The handle is kept in the block itself, so it has to be read before the destructor runs.
        u32 u32Handle = m_pData->GetMemHandle();
        m_pData->~CEquipBaseData();
        QTA_MemFree_F(u32Handle, m_pData, __FILE__, __LINE__);
        m_pData = nullptr;
    }
}

// Plain answers of the base class, 0 or 1 depending on the method. None of them writes through its
// pointer, so a caller needs an initial value of its own even where the result is 0, as with
// GetInfoItemNum.
u16 CIvraEquipmentBase::CheckSetSigs(const void *, u16) { return 0; }
u16 CIvraEquipmentBase::ResumeDefault() { return 0; }
u16 CIvraEquipmentBase::ImportSigValue() { return 0; }
u16 CIvraEquipmentBase::ReservedHook(u16) { return 0; }
u16 CIvraEquipmentBase::GetUpdateProtocol(u16 *) { return 0; }
u16 CIvraEquipmentBase::GetAlarmReportValue(u16, void *) { return 1; }
u16 CIvraEquipmentBase::GetMaintainFlag() { return 0; }
u16 CIvraEquipmentBase::ClearCmd(u16) { return 0; }
u16 CIvraEquipmentBase::GetInfoItemNum(u16 *) { return 0; }
u16 CIvraEquipmentBase::GetInfoItem(u16, void *) { return 1; }
u16 CIvraEquipmentBase::GetInfoItemLen(u16, u16 *) { return 1; }
u16 CIvraEquipmentBase::OnSetSigResult(u16, u16, u8 *) { return 0; }
u16 CIvraEquipmentBase::OnAlarmReport(u16, const void *) { return 0; }

u16 CIvraEquipmentBase::InitEquipData(const EquipSigDesc *pstTable, u16 u16Count, u16 u16InitParam,
                                      const void *pRelTable)
{
    return (m_pData != nullptr) ? m_pData->InitSignals(pstTable, u16Count, u16InitParam, pRelTable)
                                : EQM_ERR_NO_MEMORY;
}

u16 CIvraEquipmentBase::InitEquipAlarmData(const EquipAlarmDesc *pstRows, u16 u16Count, u16 u16Unused,
                                           const void *pRelTable)
{
    (void)u16Unused;
    if (m_pData == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    // The ids come from the stored equipment info and must be set by now, as Init refuses a type
    // or equipment id of 0.
    const EquipInfo &stInfo = m_pData->GetInfo();
    return m_pData->GetAlarmBlock().Init(pstRows, u16Count, stInfo.u16EquipId, stInfo.u16EquipTypeId, 0, pRelTable);
}

// Copies the signal's full length without knowing the size of pBuf; the caller has to provide
// enough room, which GetSigLength tells.
u16 CIvraEquipmentBase::GetSigValue(u16 u16SigId, void *pBuf)
{
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr || pBuf == nullptr) {
        return 1;
    }
    memcpy(pBuf, pstNode->pu8Value, pstNode->pDesc->u16Length);
    return 0;
}

u16 CIvraEquipmentBase::GetSigValueAndDesc(u16 u16SigId, void *pBuf, const EquipSigDesc **ppstDesc)
{
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr || pBuf == nullptr || ppstDesc == nullptr) {
        return 1;
    }
    memcpy(pBuf, pstNode->pu8Value, pstNode->pDesc->u16Length);
    *ppstDesc = pstNode->pDesc;
    return 0;
}

u16 CIvraEquipmentBase::GetSigLength(u16 u16SigId, u16 *pu16Length)
{
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr || pu16Length == nullptr) {
        return EQM_ERR_SIG_ABSENT_LEN;
    }
    *pu16Length = pstNode->pDesc->u16Length;
    return 0;
}

// Hands out the row of the signal table itself, not a copy.
u16 CIvraEquipmentBase::GetSigDesc(u16 u16SigId, const EquipSigDesc **ppstDesc)
{
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr || ppstDesc == nullptr) {
        return EQM_ERR_SIG_ABSENT_DESC;
    }
    *ppstDesc = pstNode->pDesc;
    return 0;
}

/* One lock for all instances, so that a report hook setting another instance's signal can never take
 * two locks in another task's order. */
std::recursive_mutex &EquipSetLock()
{
    // Recursive because ReportSigChange runs while the lock is held: a report hook that sets a
    // signal enters SetSigValue again on the same thread and would otherwise block itself.
    static std::recursive_mutex s_lock;
    return s_lock;
}

// Does not refuse a value out of range but stores the invalid marker in its place;
// SetSigValueChecked is the way to have it refused. The node changes only if the sample hook or
// PersistSetting returns 0.
u16 CIvraEquipmentBase::SetSigValue(u16 u16SigId, const void *pValue)
{
    if (pValue == nullptr) {
        return EQM_ERR_NULL_VALUE;
    }
    std::lock_guard<std::recursive_mutex> stLock(EquipSetLock());
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr) {
        return EQM_ERR_SIG_ABSENT_SET;
    }
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    const u16 u16Len = pstDesc->u16Length;
    CValueBuffer buffer(u16Len);
    u8 *pu8Buf = buffer.Get();
    if (pu8Buf == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    // Works on a copy, since the invalid marker may be written over the value and the caller's
    // data is const.
    memcpy(pu8Buf, pValue, u16Len);
    u16 u16Ret = 0;
    if (pstDesc->u8Kind == SIG_KIND_SAMPLE) {
        const EquipSigSampleAttr *pstAttr = SampleAttrOf(pstDesc);
        if (pstAttr != nullptr) {
            if (CEquipBaseData::SampleOutOfRange(pstDesc, pu8Buf)) {
                (void)IVRA_SetInvalidValue(pstDesc->u8DataType, pu8Buf);
            }
            CEquipSampleDelayBase *pHook = EquipSampleDelayHook();
            if (pHook != nullptr) {
                // A nonzero result from the hook keeps the new value out of the node and is
                // returned to the caller.
                u16Ret = pHook->OnSampleSet(&m_pData->GetSampleList(), pstNode, pstAttr, pu8Buf);
            }
        }
    } else if (pstDesc->u8Kind == SIG_KIND_SETTING) {
        if (m_pData->CheckSettingRange(pstDesc, pu8Buf) != 0) {
            (void)IVRA_SetInvalidValue(pstDesc->u8DataType, pu8Buf);
        }
        // Persisting comes before the node is changed, so after a failure the value in use is
        // still the old one.
        u16Ret = m_pData->PersistSetting(pstNode, pu8Buf);
    } else {
        return EQM_ERR_SIG_KIND;
    }
    if (u16Ret == 0) {
        // Only a real change is reported, judged byte by byte. The report comes before the copy,
        // so a hook that reads the signal still gets the old value, and the new one is in the
        // report.
        if (memcmp(pu8Buf, pstNode->pu8Value, u16Len) != 0) {
            m_pData->ReportSigChange(pstDesc, pu8Buf);
        }
        memcpy(pstNode->pu8Value, pu8Buf, u16Len);
    }
    return u16Ret;
}

// Tests a value without storing it, with the limits SetSigValue uses, but answers with an error
// where that one stores a marker.
u16 CIvraEquipmentBase::CheckSigValue(u16 u16SigId, const void *pValue)
{
    if (pValue == nullptr) {
        return EQM_ERR_NULL_VALUE;
    }
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr) {
        return EQM_ERR_SIG_ABSENT_SET;
    }
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    if (pstDesc->u8Kind != SIG_KIND_SAMPLE && pstDesc->u8Kind != SIG_KIND_SETTING) {
        return EQM_ERR_SIG_KIND;
    }
    // Raw data has neither limits nor a marker, so it is accepted here.
    if (pstDesc->u8DataType == IVRA_TYPE_RAW) {
        return 0;
    }
    const u8 *pu8Value = static_cast<const u8 *>(pValue);
    /* a marker from outside would be stored, and persisted, as if it were a value */
    if (IVRA_IsValidValue(pstDesc->u8DataType, pu8Value) == 0) {
        return EQM_ERR_OUT_OF_RANGE;
    }
    bool bRefused = (pstDesc->u8Kind == SIG_KIND_SETTING) ? m_pData->CheckSettingRange(pstDesc, pu8Value) != 0
                                                          : CEquipBaseData::SampleOutOfRange(pstDesc, pu8Value);
    return bRefused ? EQM_ERR_OUT_OF_RANGE : 0;
}

u16 CIvraEquipmentBase::SetSigValueChecked(u16 u16SigId, const void *pValue)
{
    u16 u16Ret = CheckSigValue(u16SigId, pValue);
    return (u16Ret != 0) ? u16Ret : SetSigValue(u16SigId, pValue);
}

u16 CIvraEquipmentBase::SetSigInvalid(u16 u16SigId)
{
    EquipSigNode *pstNode = (m_pData != nullptr) ? m_pData->FindSig(u16SigId) : nullptr;
    if (pstNode == nullptr || pstNode->pDesc->u8DataType == IVRA_TYPE_RAW) {
        return 1;
    }
    const u16 u16Len = pstNode->pDesc->u16Length;
    // The marker is written directly into the node below, so the old bytes are saved first to tell
    // whether anything changed.
    CValueBuffer oldValue(u16Len);
    if (oldValue.Get() == nullptr) {
        return 1;
    }
    memcpy(oldValue.Get(), pstNode->pu8Value, u16Len);
    if (IVRA_SetInvalidValue(pstNode->pDesc->u8DataType, pstNode->pu8Value) != 0) {
        return 1;
    }
    // A signal that is already invalid causes no second report. Unlike in SetSigValue, the node
    // already holds the new value when the report goes out.
    if (memcmp(oldValue.Get(), pstNode->pu8Value, u16Len) != 0) {
        m_pData->ReportSigChange(pstNode->pDesc, pstNode->pu8Value);
    }
    return 0;
}

u16 CIvraEquipmentBase::GetEquipId() const { return (m_pData != nullptr) ? m_pData->GetInfo().u16EquipId : 0; }

u16 CIvraEquipmentBase::GetEquipState() const { return (m_pData != nullptr) ? m_pData->GetState() : 0; }

u16 CIvraEquipmentBase::GetEquipInfo(EquipInfo *pstInfo) const
{
    if (pstInfo == nullptr || m_pData == nullptr) {
        return 1;
    }
    *pstInfo = m_pData->GetInfo();
    return 0;
}

u16 CIvraEquipmentBase::SetEquipInfo(const EquipInfo *pstInfo)
{
    if (pstInfo == nullptr || m_pData == nullptr) {
        return 1;
    }
    // The report goes out before the new info is stored, so GetEquipInfo still gives the old one
    // during it. StoreInfo runs in either case and decides for itself whether the table must be
    // told.
    if (memcmp(pstInfo, &m_pData->GetInfo(), sizeof(EquipInfo)) != 0) {
        EquipInfo stNew = *pstInfo;
        (void)EquipMgrReport(EQM_REPORT_INFO_CHANGE, &stNew);
    }
    m_pData->StoreInfo(*pstInfo);
    return 0;
}

u16 CIvraEquipmentBase::GetAlarmSigValue(u16 u16AlarmId, u16 *pu16State)
{
    return (m_pData != nullptr) ? m_pData->GetAlarmBlock().GetAlarmSigValue(u16AlarmId, pu16State)
                                : EQM_ERR_ALARM_NO_DEFS;
}
