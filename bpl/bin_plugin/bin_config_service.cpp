/*
 * Configuration service of the binary plug-in: the plug-in's list of the
 * unit's equipment (from the equipment manager's list and its change
 * reports), the NMS's configuration read and set, equipment relations, the
 * change counter, reports of configuration changes and of equipment added
 * or removed, and the configuration file both ways (file types 19 and 18).
 *
 * Every answer of module 1 and every frame of the NMS is read through a
 * bounded reader; the downloaded file too: each record and item is checked
 * against the file's size before it is read.
 */
#include <cstring>
#include <new>

#include "bin_frame_internal.h"
#include "bin_services.h"
#include "ivra_cfg.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "board.h"
#include "qta.h"

namespace {

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kListTicks = 2000;
constexpr u16 kAnswerTicks = 600;
// Cap in bytes on a value prepared for the logs. HostValue cuts to it, and the text buffers are
// one byte larger for the terminator, 74 in all.
constexpr u16 kValueText = 73;
constexpr u16 kShort = BIN_RES_CRC;   /* an answer or frame shorter than its fields */
// Bounds the failure list of one apply answer. The answer buffers are sized from it: 3 head bytes
// plus 10 entries of 5 bytes give 53.
constexpr u16 kMaxFailList = 10;
// Tells "the registry holds no groups of this type" apart from a count of 0. CfgItems stops
// counting at 0xFFFE, so a real count cannot take this value.
constexpr u16 kNoGroups = 0xFFFF;

/* Results (only logged). */
constexpr u16 kResNoCore = 1;
constexpr u16 kResListAlloc = 17;
constexpr u16 kResListPost = 18;
constexpr u16 kResNoUser = 20;
constexpr u16 kResUserReg = 21;
constexpr u16 kResListTimeout = 2001;
constexpr u16 kResAddMem = 2003;
constexpr u16 kResSubNoGroups = 2004;
constexpr u16 kResSubAlloc = 2006;
constexpr u16 kResSubTimeout = 2007;
constexpr u16 kResSubRefused = 2008;
constexpr u16 kResRemove = 2009;
constexpr u16 kResRelAlloc = 2015;
constexpr u16 kResRelPost = 2016;
constexpr u16 kResRelTimeout = 2017;
constexpr u16 kResRelAnsAlloc = 2018;
constexpr u16 kResRelSend = 2019;
constexpr u16 kResUnknownId = 2020;
constexpr u16 kResTypeMismatch = 2023;
constexpr u16 kResQueryMismatch = 2024;
constexpr u16 kResQueryNoId = 2025;
constexpr u16 kResQueryNoGroups = 2026;
constexpr u16 kResNoItems = 2027;
constexpr u16 kResNoLaterItems = 2028;
constexpr u16 kResQueryAlloc = 2029;
constexpr u16 kResQueryPost = 2030;
constexpr u16 kResQueryTimeout = 2031;
constexpr u16 kResQueryRefused = 2032;
constexpr u16 kResQueryFrame = 2033;
constexpr u16 kResQuerySend = 2034;
constexpr u16 kResQueryType = 2035;
constexpr u16 kResMismatchAlloc = 2036;
constexpr u16 kResMismatchSend = 2037;
constexpr u16 kResSetEmpty = 2038;
constexpr u16 kResSetAlloc = 2040;
constexpr u16 kResSetPost = 2041;
constexpr u16 kResSetTimeout = 2042;
constexpr u16 kResSetAnsAlloc = 2044;
constexpr u16 kResSetSend = 2045;
constexpr u16 kResUpEmpty = 2046;
constexpr u16 kResUpCreate = 2047;
constexpr u16 kResUpHead = 2048;
constexpr u16 kResUpTimeout = 2050;
constexpr u16 kResUpRefused = 2051;
constexpr u16 kResUpOpen = 2052;
constexpr u16 kResUpNoItems = 2053;
constexpr u16 kResUpSeek = 2054;
constexpr u16 kResUpRecHead = 2055;
constexpr u16 kResUpType = 2056;
constexpr u16 kResUpItemHead = 2057;
constexpr u16 kResUpValue = 2058;
constexpr u16 kResUpNoHead = 2059;
constexpr u16 kResUpCount = 2060;
constexpr u16 kResUpBusy = 2061;
constexpr u16 kResRepEmpty = 2062;
constexpr u16 kResRepNoEquip = 2063;
constexpr u16 kResRepNoGroups = 2064;
constexpr u16 kResRepNotCfg = 2065;
constexpr u16 kResRepAlloc = 2066;
constexpr u16 kResRepType = 2067;
constexpr u16 kResRepSend = 2068;
constexpr u16 kResDownNotReady = 2069;
constexpr u16 kResUpMem = 2070;
constexpr u16 kResApplyState = 2071;
constexpr u16 kResApplyOpen = 2072;
constexpr u16 kResApplyRecHead = 2073;
constexpr u16 kResApplyItemLen = 2074;
constexpr u16 kResApplyTooBig = 2075;
constexpr u16 kResApplyAlloc = 2076;
constexpr u16 kResApplyItemHead = 2077;
constexpr u16 kResApplyValue = 2078;
constexpr u16 kResApplyPost = 2079;
constexpr u16 kResFailOpen = 2080;
constexpr u16 kResFailRecHead = 2081;
constexpr u16 kResFailItemHead = 2082;
constexpr u16 kResFailAlloc = 2083;
constexpr u16 kResFailSend = 2084;
constexpr u16 kResApplyTimeout = 2085;
constexpr u16 kResApplyRefused = 2086;
constexpr u16 kResApplySigs = 2087;
constexpr u16 kResApplyGone = 2088;
constexpr u16 kResSetMem = 2089;
constexpr u16 kResCounterRead = 2090;
constexpr u16 kResSeek = 2091;
constexpr u16 kResUpSeekItem = 3006;

CBinConfigService *Svc() { return CBinConfigService::GetInstance(); }

/* An entry of module 1's per-signal answer to 0x0202 says 1 for a signal it
 * set and 0 for one it did not (the manager's own form; read the other way
 * every accepted signal was answered to the NMS as refused). */
bool NotSet(u16 u16Entry) { return u16Entry == 0; }

/* The owner of file types 18 and 19. */
class CFileUserConfig : public IFileTransfUser {
public:
    // Returns null when the allocation failed at the first call. Init checks for that before it
    // registers the object with the session manager.
    static CFileUserConfig *GetInstance()
    {
        static CFileUserConfig *s_pInstance = new (std::nothrow) CFileUserConfig;
        return s_pInstance;
    }
    u16 OnStart(const FileTransfHead *pstHead, u16, const u8 *, u8 *pu8Direction, u32 *) override
    {
        return Svc()->OnFileStart(pstHead, pu8Direction);
    }
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override { return Svc()->OnFileEnd(pstHead, u8Code); }
};

// Match function for the equipment list: 0 means the node has this id, 1 means it has not.
u16 PredicateId(void *pPayload, u32 u32Id)
{
    return (static_cast<BinCfgEquipNode *>(pPayload)->u16EquipId == u32Id) ? 0 : 1;
}

// An answer too short to hold its result word yields 0xFFFF, so a caller that tests for 0 takes it
// as a refusal.
u16 AnswerResult(const MsgHead *pstAnswer)
{
    CPayloadReader rd(pstAnswer);
    u16 u16Result = 0;
    return rd.GetU16(&u16Result) ? u16Result : 0xFFFF;
}

/* A request to module 1 waiting for its answer; the message is freed when it cannot be posted. */
u16 PostRequest(CBinFrame *pCore, MsgHead *pstMsg, BinAnswerCallback pfnCb, u16 u16Word, uintptr_t uCtx, u16 u16Ticks)
{
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u16 u16Ret = pCore->AddPendingRequest(kEquip, pstMsg, pfnCb, u16Word, uCtx, u16Ticks);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

/* The value of an item as text for the fail log: a text as itself, else by the registry. */
void ValueToText(u16 u16Type, u16 u16Sig, const u8 *pu8Value, u16 u16Len, char *pszOut)
{
    pszOut[0] = '\0';
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr) {
        return;
    }
    if (pCfg->GetDataType(u16Type, u16Sig) == CFG_TYPE_TEXT) {
        // A text is cut to 73 bytes, which leaves the last byte of the buffer for the terminator.
        const u16 u16N = (u16Len < kValueText) ? u16Len : kValueText;
        memcpy(pszOut, pu8Value, u16N);
        pszOut[u16N] = '\0';
        pszOut[strnlen(pszOut, u16N)] = '\0';
        return;
    }
    (void)pCfg->ValueToText(u16Type, u16Sig, 0, pu8Value, u16Len, pszOut, kValueText + 1);
}

void LogSetFail(CBinFrame *pCore, u16 u16Type, u16 u16Id, u16 u16Sig, const u8 *pu8Value, u16 u16Len)
{
    char szWhat[64];
    char szValue[kValueText + 1];
    snprintf(szWhat, sizeof(szWhat), "set sig e:%#x,q:%#x,s:%#x", u16Type, u16Id, u16Sig);
    ValueToText(u16Type, u16Sig, pu8Value, u16Len, szValue);
    pCore->LogFail(szWhat, szValue);
}

/* The copy of a 0x0306 request: its data (type, id, n, items) and length;
 * the copies waiting for their answers are listed, so that a core that
 * ends takes them along. */
struct SetCopy {
    SetCopy *pNext;
    u32 u32Len;
    u8 au8Data[1];
};
// Head of the list of copies. OnCfgSetCmd pushes a copy, its failure path or BinCfgOnSetAnswer
// unlinks and frees it, and Detach frees those that are left.
SetCopy *s_pstCopies = nullptr;

// Walks the links instead of the nodes, so the head needs no case of its own. It only takes the
// copy off the list; freeing stays with the caller, and a copy that is not listed changes nothing.
void UnlinkCopy(const SetCopy *pstCopy)
{
    for (SetCopy **pp = &s_pstCopies; *pp != nullptr; pp = &(*pp)->pNext) {
        if (*pp == pstCopy) {
            *pp = pstCopy->pNext;
            return;
        }
    }
}

/* The first item of the copy with the signal: its NMS type, value and length; false when none. */
bool FindCopyItem(const SetCopy *pstCopy, u16 u16Sig, u8 *pu8Type, const u8 **ppu8Value, u16 *pu16Len)
{
    CPayloadReader rd(pstCopy->au8Data, pstCopy->u32Len);
    (void)rd.Skip(4);
    // The reader now stands behind the 4 bytes of equipment type and id. Each item that follows
    // has a 5-byte head: signal id, data type and length, then the value.
    const u8 u8N = rd.U8();
    for (u8 i = 0; i < u8N && rd.Ok(); ++i) {
        u16 u16Id = 0;
        u16 u16Len = 0;
        (void)rd.GetU16BE(&u16Id);
        const u8 u8Type = rd.U8();
        (void)rd.GetU16BE(&u16Len);
        const u8 *pu8Value = rd.Take(u16Len);
        // A null value means the item runs past the stored data. It is not reported as found even
        // when its signal id matches.
        if (pu8Value != nullptr && u16Id == u16Sig) {
            *pu8Type = u8Type;
            *ppu8Value = pu8Value;
            *pu16Len = u16Len;
            return true;
        }
    }
    return false;
}

/* The value of an item in the unit's byte order (at most 73 bytes). */
u16 HostValue(const u8 *pu8Value, u16 u16Len, u8 u8Type, u8 *pu8Out)
{
    const u16 u16N = (u16Len < kValueText) ? u16Len : kValueText;
    // CopyValue advances the pointers it is given, so it gets local ones.
    u8 *pDst = pu8Out;
    const u8 *pSrc = pu8Value;
    // A cut value is copied as it stands. Reversing just its first 73 bytes would give neither the
    // NMS's form nor the unit's. Type 9 keeps its byte order anyway.
    if (u8Type == 9 || u16N != u16Len) {
        memcpy(pu8Out, pu8Value, u16N);
    } else {
        CBinConfigService::CopyValue(&pDst, &pSrc, u16N, u8Type);
    }
    return u16N;
}

// Returns 0 when sent, 1 when no frame could be allocated and 2 when sending failed. Callers here
// test for 0 and log a code of their own.
u16 SendAnswer(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, const u8 *pu8Data, u32 u32Len)
{
    u8 *pu8 = nullptr;
    MsgHead *pstMsg = BinAllocNmsMsg(pCore, u16Cmd, u16Word, u32Len, &pu8);
    if (pstMsg == nullptr) {
        return 1;
    }
    // With a length of 0 the data pointer is not used and may be null.
    if (u32Len != 0) {
        memcpy(pu8, pu8Data, u32Len);
    }
    return (pCore->SendNmsMsg(pstMsg) == 0) ? 0 : 2;
}

u16 AnswerByte(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, u8 u8Value)
{
    return pCore->SendNmsAnswerByte(u16Cmd, u16Word, u8Value, __FILE__, __LINE__);
}

/* ---- answer callbacks ---- */

u16 ListAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    if (u8TimedOut != 0) {
        return kResListTimeout;
    }
    CBinConfigService *pSvc = Svc();
    CPayloadReader rd(pstAnswer);
    const u16 u16Equips = rd.U16();
    const u16 u16Types = rd.U16();
    if (!rd.Ok()) {
        return kShort;
    }
    if (u16Equips == 0) {
        return 0;
    }
    for (u16 t = 0; t < u16Types; ++t) {
        const u16 u16Type = rd.U16();
        const u16 u16Count = rd.U16();
        // The room for all ids of the type is checked once here, so the loop below can read them
        // without a check each.
        if (!rd.Has(2u * u16Count)) {
            return kShort;
        }
        if (u16Count == 0) {
            continue;
        }
        // The subscription is per type, not per equipment, so it is made once before the ids of
        // the type are added.
        u16 u16Ret = pSvc->SubscribeTypeCfg(u16Type);
        /* a type the registry holds no groups of has nothing to subscribe: its equipment is listed all the same */
        if (u16Ret != 0 && u16Ret != kResSubNoGroups) {
            return u16Ret;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            u16Ret = pSvc->AddEquip(u16Type, rd.U16());
            if (u16Ret != 0) {
                return u16Ret;
            }
        }
    }
    (void)pCore;
    return 0;
}

// The result goes back to the core as a return code; a refused or timed-out subscription is not
// repeated here.
u16 TypeSubAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t)
{
    if (u8TimedOut != 0) {
        return kResSubTimeout;
    }
    return (AnswerResult(pstAnswer) == 0) ? 0 : kResSubRefused;
}

// Turns module 1's answer into the frame for the NMS in two passes: one over a copy of the reader
// to check every item and add up the size, one to write. The second pass relies on the first for
// its bounds.
u16 QueryAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    u16 u16Ret = 0;
    if (u8TimedOut != 0) {
        u16Ret = kResQueryTimeout;
    } else {
        CPayloadReader rd(pstAnswer);
        const u16 u16Result = rd.U16();
        const u16 u16Id = rd.U16();
        const u16 u16N = rd.U16();
        // QueryEquipCfg packs the equipment type into the low 16 bits of the context, because the
        // answer itself carries the id but not the type.
        const u16 u16Type = static_cast<u16>(uCtx & 0xFFFFu);
        if (!rd.Ok() || u16Result != 0) {
            u16Ret = rd.Ok() ? kResQueryRefused : kShort;
        } else if (u16N > 255) {
            u16Ret = kResQueryFrame;
        } else {
            /* first the size and the data types, then the frame */
            CPayloadReader scan = rd;
            // Result byte, type, id and count make 6 bytes; each item adds a 5-byte head and its
            // value. One signal with a 4-byte value gives 6 + 5 + 4 = 15.
            u32 u32Size = 6;
            for (u16 i = 0; i < u16N && u16Ret == 0; ++i) {
                const u16 u16Sig = scan.U16();
                const u16 u16Len = scan.U16();
                if (!scan.Skip(u16Len)) {
                    // The type check below comes in the same pass, so a bad item is found before a
                    // frame is allocated and nothing has to be freed.
                    u16Ret = kShort;
                } else if (CBinConfigService::ToNmsDataType(u16Type, u16Sig) == 255) {
                    u16Ret = kResQueryType;
                }
                u32Size += 5u + u16Len;
            }
            u8 *p = nullptr;
            // Not allocated when the check failed; a null message with u16Ret still 0 therefore
            // means that the allocation itself failed.
            MsgHead *pstMsg = (u16Ret == 0) ? BinAllocNmsMsg(pCore, BIN_CMD_CFG_QUERY, u16Word, u32Size, &p) : nullptr;
            if (u16Ret == 0 && pstMsg == nullptr) {
                u16Ret = kResQueryFrame;
            }
            if (pstMsg != nullptr) {
                *p++ = 0;
                IVRA_PutU16BE(u16Type, &p);
                IVRA_PutU16BE(u16Id, &p);
                *p++ = static_cast<u8>(u16N);
                for (u16 i = 0; i < u16N; ++i) {
                    // rd was not moved by the check, as scan is a copy, so it still stands at the
                    // first item.
                    const u16 u16Sig = rd.U16();
                    const u16 u16Len = rd.U16();
                    const u8 u8Type = CBinConfigService::ToNmsDataType(u16Type, u16Sig);
                    const u8 *pSrc = rd.Take(u16Len);
                    IVRA_PutU16BE(u16Sig, &p);
                    *p++ = u8Type;
                    IVRA_PutU16BE(u16Len, &p);
                    CBinConfigService::CopyValue(&p, &pSrc, u16Len, u8Type);
                }
                if (pCore->SendNmsMsg(pstMsg) != 0) {
                    u16Ret = kResQuerySend;
                }
            }
        }
    }
    // Whatever went wrong, the NMS gets a one-byte answer of 255 under the word of its query.
    if (u16Ret != 0) {
        (void)AnswerByte(pCore, BIN_CMD_CFG_QUERY, u16Word, 255);
    }
    return u16Ret;
}

// Each pair of ids in the answer becomes 6 bytes for the NMS: type, id, related id. Two pairs make
// a frame of 3 + 2 * 6 = 15 bytes.
u16 RelationAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t)
{
    u16 u16Ret = 0;
    if (u8TimedOut != 0) {
        u16Ret = kResRelTimeout;
    } else {
        CPayloadReader rd(pstAnswer);
        const u16 u16N = rd.U16();
        if (!rd.Has(4u * u16N)) {
            u16Ret = kShort;
        }
        u8 *p = nullptr;
        MsgHead *pstMsg = (u16Ret == 0) ? BinAllocNmsMsg(pCore, BIN_CMD_CFG_RELATIONS, u16Word, 3u + 6u * u16N, &p)
                                        : nullptr;
        if (u16Ret == 0 && pstMsg == nullptr) {
            u16Ret = kResRelAnsAlloc;
        }
        if (pstMsg != nullptr) {
            *p++ = 0;
            IVRA_PutU16BE(u16N, &p);
            for (u16 i = 0; i < u16N && u16Ret == 0; ++i) {
                const u16 u16Id = rd.U16();
                const u16 u16Rel = rd.U16();
                // The type is not part of module 1's answer and comes from the plug-in's own list.
                // One id that is not listed gives up the whole answer, since the frame was sized
                // and its count written for all of them.
                const BinCfgEquipNode *pNode = Svc()->FindEquip(u16Id);
                if (pNode == nullptr) {
                    u16Ret = kResUnknownId;
                    break;
                }
                IVRA_PutU16BE(pNode->u16EquipType, &p);
                IVRA_PutU16BE(u16Id, &p);
                // A relation of 0 is sent as the equipment's own id, so the NMS never gets 0 for
                // it unless the id itself is 0.
                IVRA_PutU16BE((u16Rel != 0) ? u16Rel : u16Id, &p);
            }
            // The half-filled frame has not been handed over for sending yet, so it is freed here
            // before the answer 255 goes out.
            if (u16Ret != 0) {
                IVRA_MsgFree(pstMsg);
            } else if (pCore->SendNmsMsg(pstMsg) != 0) {
                u16Ret = kResRelSend;
            }
        }
    }
    if (u16Ret != 0) {
        (void)AnswerByte(pCore, BIN_CMD_CFG_RELATIONS, u16Word, 255);
    }
    return u16Ret;
}

u16 UploadAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return Svc()->OnUploadAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

u16 ApplyAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return Svc()->OnApplyAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

/* The size of a file of the board, -1 when it cannot be had. */
long FileSize(FILE *pFile)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return -1;
    }
    return ftell(pFile);
}

// Gives kResSeek for a failed seek and the caller's own code for a short read; *pu16Ret stays as
// it was on success. The file position is then right behind the bytes read, which ApplyRecord uses
// to read a value without another seek.
bool ReadAt(FILE *pFile, long lAt, void *pBuf, size_t uLen, u16 *pu16Ret, u16 u16Short)
{
    if (fseek(pFile, lAt, SEEK_SET) != 0) {
        *pu16Ret = kResSeek;
        return false;
    }
    if (fread(pBuf, 1, uLen, pFile) != uLen) {
        *pu16Ret = u16Short;
        return false;
    }
    return true;
}

}  // namespace

/* ---- the service ---- */

CBinConfigService *CBinConfigService::GetInstance()
{
    static CBinConfigService *s_pInstance = new (std::nothrow) CBinConfigService;
    return s_pInstance;
}

// Returns 19 when the service object itself could not be allocated, otherwise the result of Init.
u16 BinConfigServiceInit(CBinFrame *pCore)
{
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : 19;
}

void BinConfigServiceDetach(const CBinFrame *pCore)
{
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    if (pSvc != nullptr) {
        pSvc->Detach(pCore);
    }
}

// Releases everything that belongs to the attached core. The blocks go back through m_hMem, the
// handle they were allocated with, so this has to run before Init stores a new handle.
void CBinConfigService::Detach(const CBinFrame *pCore)
{
    // A call for a core that is no longer the attached one is ignored, so a late detach cannot
    // clear the state of its successor.
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    m_EquipList.Clear();
    // The answer callback of a set request holds the address of its copy as context, so it must
    // not run for these copies any more once they are freed.
    while (s_pstCopies != nullptr) {
        SetCopy *pstCopy = s_pstCopies;
        s_pstCopies = pstCopy->pNext;
        QTA_MemFree_F(m_hMem, pstCopy, __FILE__, __LINE__);
    }
    if (m_pUploadHead != nullptr) {
        QTA_MemFree_F(m_hMem, m_pUploadHead, __FILE__, __LINE__);
        m_pUploadHead = nullptr;
    }
    // State 3 means that there is no downloaded file to apply. A new core has to go through
    // prepare and transfer again.
    m_u16DownState = 3;
    m_pFrame = nullptr;
}

// Attaches the service to a core, asks module 1 for the equipment and for its change reports,
// loads the change counter and takes over the two file types. The list is still empty on return;
// ListAnswer fills it when the answer arrives.
u16 CBinConfigService::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResNoCore;
    }
    // Comes before m_pFrame and m_hMem are replaced, so what an earlier attachment left is freed
    // with its own handle. With no core attached it does nothing.
    Detach(m_pFrame);
    m_pFrame = pCore;
    m_hMem = pCore->GetMemHandle();
    m_EquipList.SetMemHandle(m_hMem);
    const u16 u16Seq = pCore->NextMsgSeq();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_REG_EQUIP_CHANGE, u16Seq, 0);
    if (pstMsg == nullptr) {
        return kResListAlloc;
    }
    if (PostRequest(pCore, pstMsg, ListAnswer, 0, u16Seq, kListTicks) != 0) {
        return kResListPost;
    }
    u8 au8Count[4] = {};
    if (pCore->ReadCfgInfo(BIN_CFG_AT_CHANGE_COUNT, 4, au8Count) != 0) {
        return kResCounterRead;
    }
    const u8 *p = au8Count;
    IVRA_GetU32LE(&p, &m_u32ChangeCount);
    // Each start counts as a change. A stored 41 becomes 42 in memory; the new value reaches the
    // settings file when the NMS next reads the counter.
    ++m_u32ChangeCount;
    BIN_LOG(IVRA_LOG_ERR, "# %d", m_u32ChangeCount);
    CFileUserConfig *pUser = CFileUserConfig::GetInstance();
    if (pUser == nullptr) {
        return kResNoUser;
    }
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    // One object serves both directions; OnFileStart and OnFileEnd tell them apart by the file
    // type in the head.
    if (pMgr->RegisterUser(BIN_FILE_TYPE_CFG_UP, pUser) != 0 || pMgr->RegisterUser(BIN_FILE_TYPE_CFG_DOWN, pUser) != 0) {
        return kResUserReg;
    }
    return 0;
}

// The node stays in the list's ownership, so the pointer must not be kept beyond a change of the
// list.
BinCfgEquipNode *CBinConfigService::FindEquip(u16 u16EquipId) const
{
    return static_cast<BinCfgEquipNode *>(m_EquipList.Find(PredicateId, u16EquipId));
}

// Steps through the list by id instead of by node. The upload waits for an answer between two
// steps, and a node pointer kept over that wait could be stale.
BinCfgEquipNode *CBinConfigService::NextEquip(u16 u16EquipId) const
{
    BinCfgEquipNode *pNode = FindEquip(u16EquipId);
    // An id that is not listed gives null, which callers treat the same as the end of the list.
    if (pNode == nullptr) {
        return nullptr;
    }
    return static_cast<BinCfgEquipNode *>(
        CUnidirectionalList::Payload(CUnidirectionalList::GetNext(CUnidirectionalList::NodeOfPayload(pNode))));
}

// Checks the pair sent by the NMS against the list: 0 when the id is listed with this type,
// otherwise a code that tells an unknown id from a wrong type.
u16 CBinConfigService::CheckEquip(u16 u16EquipType, u16 u16EquipId) const
{
    const BinCfgEquipNode *pNode = FindEquip(u16EquipId);
    if (pNode == nullptr) {
        return kResUnknownId;
    }
    return (pNode->u16EquipType == u16EquipType) ? 0 : kResTypeMismatch;
}

u16 CBinConfigService::AddEquip(u16 u16EquipType, u16 u16EquipId)
{
    // Stays 0 when no deadbands are found for the type; the node then consists of type and id
    // alone.
    u16 u16Slots = 0;
    (void)BinRtDeadbands(m_pFrame, u16EquipType, &u16Slots);
    // Type and id take 4 bytes and each deadband slot another 4, so a type with 3 slots gets a
    // payload of 16 bytes.
    BinCfgEquipNode *pNode = static_cast<BinCfgEquipNode *>(m_EquipList.Insert(static_cast<u16>(4u + 4u * u16Slots)));
    if (pNode == nullptr) {
        return kResAddMem;
    }
    pNode->u16EquipType = u16EquipType;
    pNode->u16EquipId = u16EquipId;
    BIN_LOG(IVRA_LOG_ERR, "add@%x,%x", u16EquipType, u16EquipId);
    return 0;
}

u16 CBinConfigService::RemoveEquip(u16 u16EquipId)
{
    // Anything but exactly one removed node counts as an error, an id that was not listed
    // included.
    if (m_EquipList.RemoveIf(PredicateId, u16EquipId) != 1) {
        return kResRemove;
    }
    BIN_LOG(IVRA_LOG_ERR, "del@%x", u16EquipId);
    return 0;
}

// Meant to be called twice: with a null buffer for the count, then with a buffer of that size. The
// return value is the full count even when the buffer is smaller, so it must not be read as the
// number of ids written. kNoGroups means that the registry is not available or does not know the
// type.
u16 CBinConfigService::CfgItems(u16 u16EquipType, u16 *pu16Out, u16 u16Capacity)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    u16 u16Groups = 0;
    const CfgTypeRecord *const *ppGroups = (pCfg != nullptr) ? pCfg->GetGroup(u16EquipType, &u16Groups) : nullptr;
    if (ppGroups == nullptr) {
        return kNoGroups;
    }
    u16 u16N = 0;
    for (u16 g = 0; g < u16Groups; ++g) {
        const CfgTypeRecord *pGroup = ppGroups[g];
        if (pGroup == nullptr || pGroup->pstSettings == nullptr) {
            continue;
        }
        // The limit keeps the count below kNoGroups, whatever the size of the groups.
        for (u32 i = 0; i < pGroup->u32SettingCount && u16N < 0xFFFE; ++i) {
            const CfgSettingItem &item = pGroup->pstSettings[i];
            // An item counts when one of the NMS flags is set and its signal id is not 0.
            if ((CFG_BITS_FLAGS(item.u16Bits) & CFG_FLAG_NMS_ITEMS) != 0 && item.u16SigId != 0) {
                if (pu16Out != nullptr && u16N < u16Capacity) {
                    pu16Out[u16N] = item.u16SigId;
                }
                ++u16N;
            }
        }
    }
    return u16N;
}

// Asks module 1 for reports on all configuration signals of a type. kResSubNoGroups is kept apart
// from the real failures because both callers go on after it.
u16 CBinConfigService::SubscribeTypeCfg(u16 u16EquipType)
{
    const u16 u16N = CfgItems(u16EquipType, nullptr, 0);
    if (u16N == kNoGroups) {
        return kResSubNoGroups;
    }
    if (u16N == 0) {
        return 0;
    }
    // The payload length is a u16. At the limit of 32765 ids it is 4 + 2 * 32765 = 65534; one more
    // id would no longer fit.
    if (u16N > (0xFFFFu - 4u) / 2u) {
        return kResSubAlloc;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_REG_TYPE_SIG, m_pFrame->NextMsgSeq(),
                                    static_cast<u16>(4u + 2u * u16N));
    if (pstMsg == nullptr) {
        return kResSubAlloc;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipType, &p);
    IVRA_PutU16LE(u16N, &p);
    // The ids are collected in an aligned array of their own and then written byte by byte, so the
    // message is little-endian whatever the order of the processor.
    u16 *pu16Ids = static_cast<u16 *>(QTA_MemAlloc_F(m_hMem, 0, 2u * u16N, __FILE__, __LINE__));
    if (pu16Ids == nullptr) {
        // The message has not been posted at this point, so it is still this function's to free.
        IVRA_MsgFree(pstMsg);
        return kResSubAlloc;
    }
    (void)CfgItems(u16EquipType, pu16Ids, u16N);
    for (u16 i = 0; i < u16N; ++i) {
        IVRA_PutU16LE(pu16Ids[i], &p);
    }
    QTA_MemFree_F(m_hMem, pu16Ids, __FILE__, __LINE__);
    // Returns the core's own code when posting fails, not one of the service's results.
    return PostRequest(m_pFrame, pstMsg, TypeSubAnswer, 0, u16EquipType, kListTicks);
}

// Maps the registry's data type to the one used on the NMS link. 255 means that there is none; the
// callers then drop the frame or the upload, as the NMS could not read the value.
u8 CBinConfigService::ToNmsDataType(u16 u16EquipType, u16 u16SigId)
{
    static const u8 kNmsTypes[16] = {255, 0, 1, 2, 3, 4, 6, 5, 7, 8, 8, 8, 8, 10, 9, 9};
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Without a registry the type is taken as 0, which leads to 255 as well.
    const u8 u8Type = (pCfg != nullptr) ? pCfg->GetDataType(u16EquipType, u16SigId) : 0;
    const u8 u8Nms = (u8Type < 16) ? kNmsTypes[u8Type] : 255;
    if (u8Nms == 255) {
        BIN_LOG(IVRA_LOG_ERR, "Typ@%d,%x,%x", u8Type, u16EquipType, u16SigId);
    }
    return u8Nms;
}

// Copies one value and reverses its bytes, except for type 9. Reversal is its own inverse, so the
// same function serves both directions: 12 34 56 78 becomes 78 56 34 12 and back. Both pointers
// are moved past the value, ready for the next field. Source and target must not overlap.
void CBinConfigService::CopyValue(u8 **ppu8Dst, const u8 **ppu8Src, u16 u16Len, u8 u8NmsType)
{
    if (u8NmsType == 9) {
        memcpy(*ppu8Dst, *ppu8Src, u16Len);
    } else {
        for (u16 i = 0; i < u16Len; ++i) {
            (*ppu8Dst)[u16Len - 1u - i] = (*ppu8Src)[i];
        }
    }
    *ppu8Dst += u16Len;
    *ppu8Src += u16Len;
}

// Translates a result of module 1 into the error byte of the NMS. Results without an entry, such
// as the 0xFFFF that stands for a timeout, become 255.
u8 CBinConfigService::MapSetError(u16 u16Result)
{
    switch (u16Result) {
    case 0: return 0;
    case 0x2124: return 32;
    case 0x2128:
    case 0x212A: return 33;
    case 0x2125: return 34;
    case 0x2129: return 35;
    default: return 255;
    }
}

/* ---- messages ---- */

u16 CBinConfigService::OnEquipChange(MsgHead *pstMsg)
{
    // Counted before the message is read, so additions and removals alike raise the counter, also
    // when a later step fails.
    ++m_u32ChangeCount;
    CPayloadReader rd(pstMsg);
    const u16 u16Added = rd.U16();
    const u16 u16Type = rd.U16();
    const u16 u16Id = rd.U16();
    if (!rd.Ok()) {
        return kShort;
    }
    // Exactly 1 means added; any other value is handled as a removal.
    if (u16Added == 1) {
        u16 u16Ret = AddEquip(u16Type, u16Id);
        if (u16Ret == 0) {
            u16Ret = SubscribeTypeCfg(u16Type);
            /* without groups in the registry there is nothing to subscribe; the equipment is still told */
            u16Ret = (u16Ret == kResSubNoGroups) ? 0 : u16Ret;
        }
        if (u16Ret == 0) {
            u16Ret = CBinRealtimeMonitor::GetInstance()->RegisterEquipSignals(u16Id);
        }
        // The NMS is told about the equipment only after it is listed, its type is subscribed and
        // its signals are registered with the real-time monitor.
        if (u16Ret != 0) {
            return u16Ret;
        }
        u8 au8Data[4];
        u8 *p = au8Data;
        IVRA_PutU16BE(u16Type, &p);
        IVRA_PutU16BE(u16Id, &p);
        // The frame is not an answer to a command, so it goes out under a new sequence number of
        // the NMS link.
        return m_pFrame->SendNmsFrame(BIN_CMD_CFG_EQUIP_ADDED, m_pFrame->NextNmsSeq(), au8Data, 4, __FILE__, __LINE__);
    }
    const u16 u16Ret = RemoveEquip(u16Id);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // A removal is told by the id alone, without the type.
    u8 au8Data[2];
    u8 *p = au8Data;
    IVRA_PutU16BE(u16Id, &p);
    return m_pFrame->SendNmsFrame(BIN_CMD_CFG_EQUIP_GONE, m_pFrame->NextNmsSeq(), au8Data, 2, __FILE__, __LINE__);
}

// Passes a change of configuration signals on to the NMS. The report is checked in full first;
// counter and frame follow only when every signal in it is a configuration item of the type.
u16 CBinConfigService::OnSigReport(MsgHead *pstMsg)
{
    // Messages with a sequence number other than 0 are left alone without an error.
    if (pstMsg->u16Sequence != 0) {
        return 0;
    }
    CPayloadReader rd(pstMsg);
    const u16 u16Id = rd.U16();
    const u16 u16N = rd.U16();
    if (!rd.Ok()) {
        return kShort;
    }
    // The frame holds the number of signals in one byte, so 1 to 255 can be passed on.
    if (u16N == 0 || u16N > 255) {
        return kResRepEmpty;
    }
    const BinCfgEquipNode *pNode = FindEquip(u16Id);
    if (pNode == nullptr) {
        return kResRepNoEquip;
    }
    const u16 u16Type = pNode->u16EquipType;
    const u16 u16Items = CfgItems(u16Type, nullptr, 0);
    // Stays null when the type has no groups or no items, or when memory runs out. The search
    // below then finds nothing and the report is dropped.
    u16 *pu16Items = (u16Items != kNoGroups && u16Items != 0)
                         ? static_cast<u16 *>(QTA_MemAlloc_F(m_hMem, 0, 2u * u16Items, __FILE__, __LINE__))
                         : nullptr;
    if (pu16Items != nullptr) {
        (void)CfgItems(u16Type, pu16Items, u16Items);
    }
    u16 u16Ret = 0;
    // Type, id and count take 5 bytes and each signal 5 plus its value. Two 4-byte values give 5 +
    // 9 + 9 = 23.
    u32 u32Size = 5;
    CPayloadReader scan = rd;
    for (u16 i = 0; i < u16N && u16Ret == 0; ++i) {
        const u16 u16Sig = scan.U16();
        const u16 u16Len = scan.U16();
        if (!scan.Skip(u16Len)) {
            u16Ret = kShort;
            break;
        }
        u32Size += 5u + u16Len;
        bool bCfg = false;
        for (u16 k = 0; pu16Items != nullptr && k < u16Items && !bCfg; ++k) {
            bCfg = pu16Items[k] == u16Sig;
        }
        // A single signal outside the configuration items drops the whole report. That is no
        // error, hence the return of 0, and the change counter stays as it is.
        if (!bCfg) {
            BIN_LOG(IVRA_LOG_INF, "# %x", (u16Items == kNoGroups) ? kResRepNoGroups : kResRepNotCfg);
            if (pu16Items != nullptr) {
                QTA_MemFree_F(m_hMem, pu16Items, __FILE__, __LINE__);
            }
            return 0;
        }
    }
    // The short-message case leaves the loop by break and not by return, so the id array is freed
    // here for it too.
    if (pu16Items != nullptr) {
        QTA_MemFree_F(m_hMem, pu16Items, __FILE__, __LINE__);
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    ++m_u32ChangeCount;
    u8 *p = nullptr;
    MsgHead *pstFrame = BinAllocNmsMsg(m_pFrame, BIN_CMD_CFG_REPORT, m_pFrame->NextNmsSeq(), u32Size, &p);
    if (pstFrame == nullptr) {
        return kResRepAlloc;
    }
    IVRA_PutU16BE(u16Type, &p);
    IVRA_PutU16BE(u16Id, &p);
    *p++ = static_cast<u8>(u16N);
    for (u16 i = 0; i < u16N; ++i) {
        // The lengths were checked through scan, so these reads stay within the message.
        const u16 u16Sig = rd.U16();
        const u16 u16Len = rd.U16();
        const u8 *pSrc = rd.Take(u16Len);
        const u8 u8Type = ToNmsDataType(u16Type, u16Sig);
        // Data types are looked up while the frame is being written, so the unfinished frame has
        // to be freed on this way out.
        if (u8Type == 255) {
            IVRA_MsgFree(pstFrame);
            return kResRepType;
        }
        IVRA_PutU16BE(u16Sig, &p);
        *p++ = u8Type;
        IVRA_PutU16BE(u16Len, &p);
        CopyValue(&p, &pSrc, u16Len, u8Type);
    }
    return (m_pFrame->SendNmsMsg(pstFrame) == 0) ? 0 : kResRepSend;
}

/* ---- NMS commands ---- */

u16 CBinConfigService::OnNmsCommand(MsgHead *pstMsg, u16 u16Cmd)
{
    CPayloadReader rd(pstMsg);
    (void)rd.Skip(BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN);
    u16 u16Word = 0;
    // After Detach there is no core to answer through, so the command is given up here as well.
    if (!rd.GetU16BE(&u16Word) || m_pFrame == nullptr) {
        return kShort;
    }
    /* the data runs to the body's end, before the CRC */
    const u8 *pu8Data = rd.Cursor();
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    // The body length is a big-endian u16 in the frame. It includes 4 bytes that stand before the
    // data, so a body of 9 leaves 5 bytes of data.
    u16 u16Body = static_cast<u16>((pu8Payload[2] << 8) | pu8Payload[3]);
    // A body shorter than those 4 bytes counts as no data; the subtraction would otherwise wrap to
    // a huge length.
    const u32 u32Len = (u16Body >= 4) ? u16Body - 4u : 0u;
    // The length comes from the sender, so it is compared with what was really received before a
    // handler gets it.
    if (u32Len > rd.Left()) {
        return kShort;
    }
    switch (u16Cmd) {
    case BIN_CMD_CFG_QUERY: return OnCfgQueryCmd(pu8Data, u32Len, u16Word);
    case BIN_CMD_CFG_SET: return OnCfgSetCmd(pstMsg, pu8Data, u32Len, u16Word);
    case BIN_CMD_CFG_RELATIONS: return OnRelationCmd(u16Word);
    case BIN_CMD_CFG_COUNTER: return OnChangeCountCmd(u16Word);
    case BIN_CMD_CFG_FIXED_A: {
        const u8 au8Data[3] = {2, 0xFF, 0xFF};
        return m_pFrame->SendNmsFrame(u16Cmd, u16Word, au8Data, 3, __FILE__, __LINE__);
    }
    case BIN_CMD_CFG_FIXED_B: return AnswerByte(m_pFrame, u16Cmd, u16Word, 2);
    case BIN_CMD_CFG_DOWN_PREPARE: return OnDownPrepareCmd(u16Word);
    case BIN_CMD_CFG_APPLY: return OnApplyCmd(u16Word);
    default: return 0;
    }
}

// Asks module 1 for all configuration items of one equipment. u16Flag is 0 for a query of the NMS;
// in an upload it is the number of the record being fetched, starting at 1, and equipment without
// items is then passed over. The type used is the one in the list, not the argument.
u16 CBinConfigService::QueryEquipCfg(u16 u16EquipType, u16 u16EquipId, u16 u16Word, BinAnswerCallback pfnCb, u16 u16Flag)
{
    (void)u16EquipType;
    BinCfgEquipNode *pNode = FindEquip(u16EquipId);
    if (pNode == nullptr) {
        return kResQueryNoId;
    }
    for (;;) {
        const u16 u16N = CfgItems(pNode->u16EquipType, nullptr, 0);
        // A query ends here with an error, while an upload goes on to the search for the next
        // equipment below.
        if (u16N == kNoGroups && u16Flag == 0) {
            return kResQueryNoGroups;
        }
        if (u16N != kNoGroups && u16N != 0) {
            // The same limit as for a subscription: 4 bytes of head and 2 per id have to fit a
            // 16-bit length.
            if (u16N > (0xFFFFu - 4u) / 2u) {
                return kResQueryAlloc;
            }
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_QUERY_SIG, m_pFrame->NextMsgSeq(),
                                            static_cast<u16>(4u + 2u * u16N));
            if (pstMsg == nullptr) {
                return kResQueryAlloc;
            }
            u8 *p = IVRA_MsgPayload(pstMsg);
            IVRA_PutU16LE(pNode->u16EquipId, &p);
            IVRA_PutU16LE(u16N, &p);
            (void)CfgItems(pNode->u16EquipType, reinterpret_cast<u16 *>(p), u16N);
            /* the ids were written in the unit's order; make them little-endian in place */
            for (u16 i = 0; i < u16N; ++i) {
                u16 u16Sig = 0;
                // Each id is read out before its own two bytes are overwritten, so no second
                // buffer is needed.
                memcpy(&u16Sig, p + 2u * i, 2);
                u8 *q = p + 2u * i;
                IVRA_PutU16LE(u16Sig, &q);
            }
            // Record number in the high half, equipment type in the low half: record 3 of type
            // 0x0101 gives 0x00030101. The type is that of the node really asked, which in an
            // upload may come later in the list than the id passed in.
            const uintptr_t uCtx = (static_cast<uintptr_t>(u16Flag) << 16) | pNode->u16EquipType;
            return (PostRequest(m_pFrame, pstMsg, pfnCb, u16Word, uCtx, kAnswerTicks) == 0) ? 0 : kResQueryPost;
        }
        /* no items; an upload (flag not 0) moves on to the next equipment, one without groups too */
        if (u16Flag == 0) {
            return kResNoItems;
        }
        pNode = NextEquip(pNode->u16EquipId);
        // A result of its own, because for NextUpload the end of the list is a normal finish and
        // not a failure.
        if (pNode == nullptr) {
            return kResNoLaterItems;
        }
    }
}

u16 CBinConfigService::OnCfgQueryCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word)
{
    CPayloadReader rd(pu8Data, u32Len);
    u16 u16Type = 0;
    u16 u16Id = 0;
    (void)rd.GetU16BE(&u16Type);
    (void)rd.GetU16BE(&u16Id);
    // Type and id must both fit the list. A short command and a mismatch both get the answer 255;
    // only the logged result differs.
    if (!rd.Ok() || CheckEquip(u16Type, u16Id) != 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_QUERY, u16Word, 255);
        return rd.Ok() ? kResQueryMismatch : kShort;
    }
    const u16 u16Ret = QueryEquipCfg(u16Type, u16Id, u16Word, QueryAnswer, 0);
    // Equipment without configuration items is no error for the NMS: it gets result 0, type, id
    // and a count of 0, 6 bytes in all.
    if (u16Ret == kResNoItems) {
        u8 au8Data[6];
        u8 *p = au8Data;
        *p++ = 0;
        IVRA_PutU16BE(u16Type, &p);
        IVRA_PutU16BE(u16Id, &p);
        *p++ = 0;
        return m_pFrame->SendNmsFrame(BIN_CMD_CFG_QUERY, u16Word, au8Data, 6, __FILE__, __LINE__);
    }
    if (u16Ret != 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_QUERY, u16Word, 255);
    }
    return u16Ret;
}

// Converts a set command into a request to module 1 and keeps a copy of the data for the answer.
// Once the request is posted, the copy belongs to BinCfgOnSetAnswer; on every failure before that
// it is unlinked and freed here.
u16 CBinConfigService::OnCfgSetCmd(MsgHead *, const u8 *pu8Data, u32 u32Len, u16 u16Word)
{
    CPayloadReader rd(pu8Data, u32Len);
    u16 u16Type = 0;
    u16 u16Id = 0;
    (void)rd.GetU16BE(&u16Type);
    (void)rd.GetU16BE(&u16Id);
    const u8 u8N = rd.U8();
    if (!rd.Ok()) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_SET, u16Word, 255);
        return kShort;
    }
    const u16 u16Check = CheckEquip(u16Type, u16Id);
    if (u16Check != 0) {
        BIN_LOG(IVRA_LOG_ERR, "Err:0x%x", u16Check);
        // Room for the largest answer: result, count and 255 entries of 3 bytes, 767 in all. The
        // count is a u8, so it cannot exceed this.
        u8 au8Data[2 + 255 * 3];
        u8 *p = au8Data;
        *p++ = 255;
        *p++ = u8N;
        // The refusal has one entry per item the command announced, but the items are not read, so
        // the signal id is given as 0xFFFF.
        for (u8 i = 0; i < u8N; ++i) {
            IVRA_PutU16BE(0xFFFF, &p);
            *p++ = 16;
        }
        // Once the refusal has been sent the command counts as handled, so the mismatch itself is
        // only logged.
        return (SendAnswer(m_pFrame, BIN_CMD_CFG_SET, u16Word, au8Data, static_cast<u32>(p - au8Data)) == 0)
                   ? 0
                   : kResMismatchAlloc;
    }
    SetCopy *pstCopy =
        static_cast<SetCopy *>(QTA_MemAlloc_F(m_hMem, 0, static_cast<u32>(sizeof(SetCopy)) + u32Len, __FILE__, __LINE__));
    if (pstCopy == nullptr) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_SET, u16Word, 255);
        return kResSetMem;
    }
    pstCopy->u32Len = u32Len;
    memcpy(pstCopy->au8Data, pu8Data, u32Len);
    // Linked before the request is posted, so there is no moment at which a waiting copy is
    // missing from the list that Detach clears.
    pstCopy->pNext = s_pstCopies;
    s_pstCopies = pstCopy;
    u16 u16Ret = 0;
    // The request starts with 4 bytes, id and count. An item needs 4 bytes plus its value, one
    // less than in the frame, because the NMS data type is not passed on: 9 bytes with a 4-byte
    // value become 8.
    u32 u32Size = 4;
    CPayloadReader scan = rd;
    for (u8 i = 0; i < u8N; ++i) {
        (void)scan.Skip(3);
        // Reset in each round, so an item that could not be read adds no stale length. The
        // reader's state is tested once after the loop.
        u16 u16Len = 0;
        (void)scan.GetU16BE(&u16Len);
        (void)scan.Skip(u16Len);
        u32Size += 4u + u16Len;
    }
    MsgHead *pstMsg = nullptr;
    if (u8N == 0) {
        u16Ret = kResSetEmpty;
    } else if (!scan.Ok()) {
        u16Ret = kShort;
    } else if (u32Size > 0xFFFFu ||
               (pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_SET_SIG, m_pFrame->NextMsgSeq(),
                                       static_cast<u16>(u32Size))) == nullptr) {
        u16Ret = kResSetAlloc;
    } else {
        u8 *p = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Id, &p);
        IVRA_PutU16LE(u8N, &p);
        for (u8 i = 0; i < u8N; ++i) {
            u16 u16Sig = 0;
            u16 u16Len = 0;
            (void)rd.GetU16BE(&u16Sig);
            // The data type sent by the NMS decides whether the value is reversed; the registry is
            // not asked here.
            const u8 u8Type = rd.U8();
            (void)rd.GetU16BE(&u16Len);
            const u8 *pSrc = rd.Take(u16Len);
            IVRA_PutU16LE(u16Sig, &p);
            IVRA_PutU16LE(u16Len, &p);
            CopyValue(&p, &pSrc, u16Len, u8Type);
        }
        // The address of the copy travels as the context and comes back to the callback.
        if (PostRequest(m_pFrame, pstMsg, BinCfgOnSetAnswer, u16Word, reinterpret_cast<uintptr_t>(pstCopy),
                        kAnswerTicks) != 0) {
            u16Ret = kResSetPost;
        }
    }
    // A message that could not be posted is already freed by PostRequest; what is left is the
    // answer to the NMS and the copy.
    if (u16Ret != 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_SET, u16Word, 255);
        UnlinkCopy(pstCopy);
        QTA_MemFree_F(m_hMem, pstCopy, __FILE__, __LINE__);
    }
    return u16Ret;
}

// Finishes a set command. A timeout or an unreadable answer gives 255; a refusal of the whole
// request gives one error for every signal; otherwise the entries are sorted signal by signal into
// refused and set. The copy is released at the end in each case, so no path may return early.
u16 BinCfgOnSetAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    SetCopy *pstCopy = reinterpret_cast<SetCopy *>(uCtx);
    CPayloadReader req(pstCopy->au8Data, pstCopy->u32Len);
    u16 u16Type = 0;
    u16 u16Id = 0;
    (void)req.GetU16BE(&u16Type);
    (void)req.GetU16BE(&u16Id);
    const u8 u8N = req.U8();
    u16 u16Ret = 0;
    u8 au8Answer[2 + 255 * 3];
    u8 *p = au8Answer;
    if (u8TimedOut != 0) {
        u16Ret = kResSetTimeout;
    } else {
        CPayloadReader rd(pstAnswer);
        const u16 u16Result = rd.U16();
        if (!rd.Ok()) {
            u16Ret = kShort;
        } else if (u16Result != 0) {
            *p++ = 255;
            *p++ = u8N;
            // The refusal names no signals, so they are taken from the copy, and all get the same
            // mapped error.
            for (u8 i = 0; i < u8N; ++i) {
                u16 u16Sig = 0;
                u16 u16Len = 0;
                (void)req.GetU16BE(&u16Sig);
                const u8 u8Type = req.U8();
                (void)req.GetU16BE(&u16Len);
                const u8 *pu8Value = req.Take(u16Len);
                u8 au8Value[kValueText];
                // An item that cannot be read is logged with an empty value rather than with the
                // content of the buffer.
                const u16 u16N = (pu8Value != nullptr) ? HostValue(pu8Value, u16Len, u8Type, au8Value) : 0;
                LogSetFail(pCore, u16Type, u16Id, u16Sig, au8Value, u16N);
                IVRA_PutU16BE(u16Sig, &p);
                *p++ = CBinConfigService::MapSetError(u16Result);
            }
            if (SendAnswer(pCore, BIN_CMD_CFG_SET, u16Word, au8Answer, static_cast<u32>(p - au8Answer)) != 0) {
                u16Ret = kResSetSend;
            }
        } else {
            (void)rd.U16();
            const u16 u16M = rd.U16();
            u8 u8Refused = 0;
            // Result and count depend on the entries, so their two bytes are left free and filled
            // in after the loop.
            p = au8Answer + 2;
            for (u16 i = 0; i < u16M && rd.Ok(); ++i) {
                const u16 u16Sig = rd.U16();
                const u16 u16Entry = rd.U16();
                if (!rd.Ok()) {
                    break;
                }
                u8 u8Type = 0;
                const u8 *pu8Value = nullptr;
                u16 u16Len = 0;
                // An entry for a signal that was not in the command has no value to log and is
                // passed over.
                if (!FindCopyItem(pstCopy, u16Sig, &u8Type, &pu8Value, &u16Len)) {
                    continue;
                }
                u8 au8Value[kValueText];
                const u16 u16N = HostValue(pu8Value, u16Len, u8Type, au8Value);
                if (NotSet(u16Entry)) {
                    LogSetFail(pCore, u16Type, u16Id, u16Sig, au8Value, u16N);
                    // The count is one byte and the buffer holds 255 entries, so further refusals
                    // are written to the log but not to the answer.
                    if (u8Refused < 255) {
                        IVRA_PutU16BE(u16Sig, &p);
                        *p++ = 255;
                        ++u8Refused;
                    }
                } else {
                    // A signal that was set goes to the operation log with its new value. The
                    // record points at the local buffer, which lasts for this round of the loop.
                    const BinOperLogItem stItem = {u16Type, u16Id, u16Sig, u16N, au8Value, 0};
                    (void)pCore->SendOperationLogRecord(&stItem);
                }
            }
            au8Answer[0] = (u8Refused == 0) ? 0 : 255;
            au8Answer[1] = u8Refused;
            // Full success is the single byte 0. Two refused signals give 255, 2 and two entries
            // of 3 bytes, 8 bytes in all.
            const u32 u32Len = (u8Refused == 0) ? 1u : static_cast<u32>(p - au8Answer);
            if (SendAnswer(pCore, BIN_CMD_CFG_SET, u16Word, au8Answer, u32Len) != 0) {
                u16Ret = kResSetSend;
            }
        }
    }
    if (u16Ret != 0) {
        (void)AnswerByte(pCore, BIN_CMD_CFG_SET, u16Word, 255);
    }
    // Taken off the list before it is freed; Detach would otherwise free it a second time.
    UnlinkCopy(pstCopy);
    QTA_MemFree_F(pCore->GetMemHandle(), pstCopy, __FILE__, __LINE__);
    return u16Ret;
}

u16 CBinConfigService::OnRelationCmd(u16 u16Word)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_GET_RELATIONS, m_pFrame->NextMsgSeq(), 0);
    u16 u16Ret = 0;
    if (pstMsg == nullptr) {
        u16Ret = kResRelAlloc;
    } else if (PostRequest(m_pFrame, pstMsg, RelationAnswer, u16Word, 0, kAnswerTicks) != 0) {
        u16Ret = kResRelPost;
    }
    if (u16Ret != 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_RELATIONS, u16Word, 255);
    }
    return u16Ret;
}

// Answers from memory first and saves the counter afterwards, so a failing settings file does not
// keep the NMS from its answer.
u16 CBinConfigService::OnChangeCountCmd(u16 u16Word)
{
    u8 au8Data[5];
    u8 *p = au8Data;
    *p++ = 0;
    IVRA_PutU32BE(m_u32ChangeCount, &p);
    (void)m_pFrame->SendNmsFrame(BIN_CMD_CFG_COUNTER, u16Word, au8Data, 5, __FILE__, __LINE__);
    u8 au8Stored[4] = {};
    if (m_pFrame->ReadCfgInfo(BIN_CFG_AT_CHANGE_COUNT, 4, au8Stored) != 0) {
        return kResCounterRead;
    }
    const u8 *q = au8Stored;
    u32 u32Stored = 0;
    IVRA_GetU32LE(&q, &u32Stored);
    // An unchanged counter is not written. Saving it only on a read still shows a restart: with 42
    // read and stored, five changes and then a restart give 43 and not 47, which differs from 42
    // all the same.
    if (u32Stored == m_u32ChangeCount) {
        return 0;
    }
    u8 au8New[4];
    p = au8New;
    IVRA_PutU32LE(m_u32ChangeCount, &p);
    const u16 u16Ret = m_pFrame->WriteCfgInfo(BIN_CFG_AT_CHANGE_COUNT, 4, au8New);
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "! %x,%d", u16Ret, m_u32ChangeCount);
    }
    return u16Ret;
}

/* ---- configuration file: upload (type 19) ---- */

u16 CBinConfigService::OnFileStart(const FileTransfHead *pstHead, u8 *pu8Direction)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pstHead->u8FileType == BIN_FILE_TYPE_CFG_DOWN) {
        // A download must be announced by the prepare command, which sets state 0. Each
        // announcement is good for one transfer, as the state moves on to 1 here.
        if (m_u16DownState != 0) {
            (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
            return kResDownNotReady;
        }
        *pu8Direction = 1;
        m_u16DownState = 1;
        (void)pMgr->SetSessionFile(pstHead, 0, BIN_CFG_DOWN_FILE);
        // The length is that of the text without its terminator. A failure is logged but does not
        // stop the transfer.
        const u16 u16Log = m_pFrame->SendOperationLog("config file down", 16);
        if (u16Log != 0) {
            BIN_LOG(IVRA_LOG_ERR, "log:0x%x", u16Log);
        }
        return 0;
    }
    *pu8Direction = 0;
    /* one upload at a time: a second start while the first is prepared is
     * refused, so the first session keeps its head and gets its file */
    if (m_pUploadHead != nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, BIN_CFG_UP_FILE);
        return kResUpBusy;
    }
    // The head is copied because it is needed again when the last answer arrives, long after this
    // call has returned.
    m_pUploadHead = static_cast<FileTransfHead *>(QTA_MemAlloc_F(m_hMem, 0, sizeof(FileTransfHead), __FILE__, __LINE__));
    if (m_pUploadHead == nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, BIN_CFG_UP_FILE);
        return kResUpMem;
    }
    *m_pUploadHead = *pstHead;
    const u16 u16Ret = StartUpload(pstHead->u16Sequence);
    if (u16Ret != 0) {
        // Refuses the session, frees the copied head and deletes what was written of the file.
        CancelUpload();
        return u16Ret;
    }
    const u16 u16Log = m_pFrame->SendOperationLog("config file up", 14);
    if (u16Log != 0) {
        BIN_LOG(IVRA_LOG_ERR, "log:0x%x", u16Log);
    }
    return 0;
}

u16 CBinConfigService::OnFileEnd(const FileTransfHead *pstHead, u8 u8Code)
{
    if (pstHead->u8FileType == BIN_FILE_TYPE_CFG_DOWN) {
        // Only a transfer that ended with code 0 reaches state 2, the one state OnApplyCmd
        // accepts. After any other code the file is deleted and a new prepare command is needed.
        if (u8Code == 0) {
            m_u16DownState = 2;
        } else {
            m_u16DownState = 3;
            (void)BinDeleteFile(BIN_CFG_DOWN_FILE);
        }
        return 0;
    }
    /* a session that ends while its file is prepared takes its head along */
    if (m_pUploadHead != nullptr && m_pUploadHead->u16SessionId == pstHead->u16SessionId) {
        QTA_MemFree_F(m_hMem, m_pUploadHead, __FILE__, __LINE__);
        m_pUploadHead = nullptr;
    }
    (void)BinDeleteFile(BIN_CFG_UP_FILE);
    return 0;
}

// Creates the upload file and asks for the first record. The rest runs from answer to answer:
// OnUploadAnswer appends a record and NextUpload asks for the next, until FinishUpload hands the
// file over.
u16 CBinConfigService::StartUpload(u16 u16Word)
{
    UniListNode *pFirst = m_EquipList.GetHead();
    if (pFirst == nullptr) {
        return kResUpEmpty;
    }
    (void)BinDeleteFile(BIN_CFG_UP_FILE);
    FILE *pFile = BRD_FOpen(BIN_CFG_UP_FILE, "ab");
    if (pFile == nullptr) {
        return kResUpCreate;
    }
    // Reserves the head of the file. The number of records is not known yet and is put in by
    // SetTransferCount at the end.
    const u16 u16Head = m_pFrame->WriteEmptyTransferHead(pFile);
    // Closed before either result is tested, so the file is not left open on an error. fclose may
    // also be the first to report that buffered data could not be written.
    const bool bClosed = fclose(pFile) == 0;
    if (u16Head != 0 || !bClosed) {
        return kResUpHead;
    }
    const BinCfgEquipNode *pNode = static_cast<const BinCfgEquipNode *>(CUnidirectionalList::Payload(pFirst));
    // The flag 1 makes this record number 1 and lets the search move past equipment without items.
    return QueryEquipCfg(pNode->u16EquipType, pNode->u16EquipId, u16Word, UploadAnswer, 1);
}

// Appends one equipment to the upload file: type, id and a one-byte count, then per signal its id,
// NMS data type, length and value. Heads are little-endian and values stay in the unit's order,
// the form ApplyRecord reads.
u16 CBinConfigService::OnUploadAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    const u16 u16Count = static_cast<u16>(uCtx >> 16);
    const u16 u16Type = static_cast<u16>(uCtx & 0xFFFFu);
    u16 u16Ret = 0;
    u16 u16Id = 0;
    if (u8TimedOut != 0) {
        u16Ret = kResUpTimeout;
    } else {
        CPayloadReader rd(pstAnswer);
        const u16 u16Result = rd.U16();
        // The id is taken from the answer, as the request may have gone to later equipment than
        // the one first chosen. NextUpload continues from it.
        u16Id = rd.U16();
        const u16 u16N = rd.U16();
        FILE *pFile = nullptr;
        if (!rd.Ok() || u16Result != 0) {
            u16Ret = kResUpRefused;
        } else if ((pFile = BRD_FOpen(BIN_CFG_UP_FILE, "r+b")) == nullptr) {
            // The mode does not create a file. If the session ended meanwhile, OnFileEnd has
            // deleted the file and the chain stops here.
            u16Ret = kResUpOpen;
        } else {
            u8 au8Head[5];
            u8 *p = au8Head;
            IVRA_PutU16LE(u16Type, &p);
            IVRA_PutU16LE(u16Id, &p);
            *p = static_cast<u8>(u16N);
            if (u16N == 0) {
                u16Ret = kResUpNoItems;
            } else if (fseek(pFile, 0, SEEK_END) != 0) {
                u16Ret = kResUpSeek;
            } else if (u16N > 255 || fwrite(au8Head, 1, 5, pFile) != 5) {
                u16Ret = kResUpRecHead;
            }
            for (u16 i = 0; i < u16N && u16Ret == 0; ++i) {
                const u16 u16Sig = rd.U16();
                const u16 u16Len = rd.U16();
                const u8 *pu8Value = rd.Take(u16Len);
                const u8 u8Type = ToNmsDataType(u16Type, u16Sig);
                u8 au8Item[5];
                p = au8Item;
                IVRA_PutU16LE(u16Sig, &p);
                *p++ = u8Type;
                IVRA_PutU16LE(u16Len, &p);
                // The item is checked before its head is written, so a value that runs past the
                // answer does not get into the file.
                if (pu8Value == nullptr) {
                    u16Ret = kResUpRefused;
                } else if (u8Type == 255) {
                    u16Ret = kResUpType;
                } else if (fseek(pFile, 0, SEEK_END) != 0) {
                    u16Ret = kResUpSeekItem;
                } else if (fwrite(au8Item, 1, 5, pFile) != 5) {
                    u16Ret = kResUpItemHead;
                } else if (u16Len != 0 && fwrite(pu8Value, 1, u16Len, pFile) != u16Len) {
                    u16Ret = kResUpValue;
                }
            }
            // A failed close means data that did not reach the file. It counts as an error, but
            // does not replace an earlier one.
            if (fclose(pFile) != 0 && u16Ret == 0) {
                u16Ret = kResUpValue;
            }
        }
    }
    if (u16Ret == 0) {
        u16Ret = NextUpload(u16Count, u16Id, u16Word);
    }
    // Any failure ends the whole upload; a file with some of the equipment is not offered to the
    // NMS.
    if (u16Ret != 0) {
        CancelUpload();
    }
    return u16Ret;
}

// u16Count records are in the file so far. The next request carries the number one higher, which
// becomes the count when its answer has been written.
u16 CBinConfigService::NextUpload(u16 u16Count, u16 u16EquipId, u16 u16Word)
{
    const BinCfgEquipNode *pNext = NextEquip(u16EquipId);
    if (pNext == nullptr) {
        return FinishUpload(u16Count);
    }
    const u16 u16Ret = QueryEquipCfg(pNext->u16EquipType, pNext->u16EquipId, u16Word, UploadAnswer,
                                     static_cast<u16>(u16Count + 1u));
    // If none of the remaining equipment has items, the number asked for was not used and the old
    // count stands. With three units of which the last has no items, the file ends with 2.
    return (u16Ret == kResNoLaterItems) ? FinishUpload(u16Count) : u16Ret;
}

u16 CBinConfigService::FinishUpload(u16 u16Count)
{
    // The session ended while its file was being prepared, so nobody is left to send it to.
    if (m_pUploadHead == nullptr) {
        (void)BinDeleteFile(BIN_CFG_UP_FILE);
        return kResUpNoHead;
    }
    // On a failure the head stays in place, so that CancelUpload, called by OnUploadAnswer, can
    // still refuse the session with it.
    if (m_pFrame->SetTransferCount(BIN_CFG_UP_FILE, u16Count) != 0) {
        (void)BinDeleteFile(BIN_CFG_UP_FILE);
        return kResUpCount;
    }
    FileTransfHead *pHead = m_pUploadHead;
    // Cleared before the session is told. Should that call lead back into OnFileEnd, the head is
    // not found there and is not freed twice.
    m_pUploadHead = nullptr;
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pHead, 0, BIN_CFG_UP_FILE);
    QTA_MemFree_F(m_hMem, pHead, __FILE__, __LINE__);
    return 0;
}

// Can be called at any stage: without a head it just deletes the file. The head is taken out of
// the member before the session is refused, in the same order as in FinishUpload.
void CBinConfigService::CancelUpload()
{
    if (m_pUploadHead != nullptr) {
        FileTransfHead *pHead = m_pUploadHead;
        m_pUploadHead = nullptr;
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pHead, 1, BIN_CFG_UP_FILE);
        QTA_MemFree_F(m_hMem, pHead, __FILE__, __LINE__);
    }
    (void)BinDeleteFile(BIN_CFG_UP_FILE);
}

/* ---- configuration file: download (type 18) and apply ---- */

u16 CBinConfigService::OnDownPrepareCmd(u16 u16Word)
{
    // States of a download: 0 announced, 1 transfer running, 2 file complete, 3 nothing to apply.
    // This command leads to 0 from any of them.
    m_u16DownState = 0;
    return AnswerByte(m_pFrame, BIN_CMD_CFG_DOWN_PREPARE, u16Word, 0);
}

u16 CBinConfigService::AnswerApply(u16 u16Word, const u8 *pu8Data, u16 u16Len)
{
    return m_pFrame->SendNmsFrame(BIN_CMD_CFG_APPLY, u16Word, pu8Data, u16Len, __FILE__, __LINE__);
}

// Starts applying the downloaded file. The answer to the NMS comes after the last record or at the
// first failure, from OnApplyAnswer.
u16 CBinConfigService::OnApplyCmd(u16 u16Word)
{
    const u16 u16State = m_u16DownState;
    // Set before anything can fail, so a file can be applied once. A repeated command finds state
    // 3 and is answered with 255.
    m_u16DownState = 3;
    if (u16State != 2) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
        return kResApplyState;
    }
    /* the records are addressed with 16-bit offsets: a longer file would end
     * early and be answered as applied, so it is refused whole */
    FILE *pFile = BRD_FOpen(BIN_CFG_DOWN_FILE, "rb");
    const long lSize = (pFile != nullptr) ? FileSize(pFile) : -1;
    if (pFile != nullptr) {
        fclose(pFile);
    }
    u16 u16Ret = 0;
    if (pFile == nullptr) {
        u16Ret = kResApplyOpen;
    } else if (lSize < 0 || lSize > static_cast<long>(BIN_CFG_FILE_MAX)) {
        BIN_LOG(IVRA_LOG_ERR, "big %ld", lSize);
        u16Ret = kResApplyTooBig;
    } else {
        // The records start at offset 12, behind the head of the file. Later ones start where the
        // one before them ended.
        u16Ret = ApplyRecord(12, u16Word);
    }
    if (u16Ret != 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
    }
    return u16Ret;
}

// Sends one record of the file to module 1. The first pass adds up the lengths and checks them
// against the file, the second copies the items into a message of exactly that size. The file is
// opened anew for each record, as an answer has to arrive in between.
u16 CBinConfigService::ApplyRecord(u16 u16Offset, u16 u16Word)
{
    FILE *pFile = BRD_FOpen(BIN_CFG_DOWN_FILE, "rb");
    if (pFile == nullptr) {
        return kResApplyOpen;
    }
    u16 u16Ret = 0;
    const long lSize = FileSize(pFile);
    u8 au8Head[5];
    u32 u32Size = 4;
    // Items start behind the 5 bytes of type, id and count. For a record at 12 with one 4-byte
    // value, u32At goes from 17 to 26 and u32Size from 4 to 12.
    u32 u32At = u16Offset + 5u;
    u8 u8N = 0;
    u16 u16Id = 0;
    if (lSize < 0) {
        u16Ret = kResSeek;
    } else if (ReadAt(pFile, u16Offset, au8Head, 5, &u16Ret, kResApplyRecHead)) {
        u16Id = static_cast<u16>(au8Head[2] | (au8Head[3] << 8));
        u8N = au8Head[4];
        for (u8 i = 0; i < u8N && u16Ret == 0; ++i) {
            u8 au8Len[2];
            // The length stands behind the 2 bytes of the signal id and the data type byte.
            if (!ReadAt(pFile, static_cast<long>(u32At + 3u), au8Len, 2, &u16Ret, kResApplyItemLen)) {
                break;
            }
            const u16 u16Len = static_cast<u16>(au8Len[0] | (au8Len[1] << 8));
            u32At += 5u + u16Len;
            u32Size += 4u + u16Len;
            /* the item must lie inside the file */
            if (u32At > static_cast<u32>(lSize)) {
                u16Ret = kResApplyItemLen;
            }
        }
    }
    MsgHead *pstMsg = nullptr;
    // u32At is now the offset of the next record and has to fit the 16 bits it gets in the context
    // below.
    if (u16Ret == 0 && (u32Size > 0xFFFFu || u32At > BIN_CFG_FILE_MAX ||
                        (pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_SET_SIG, m_pFrame->NextMsgSeq(),
                                                static_cast<u16>(u32Size))) == nullptr)) {
        u16Ret = kResApplyAlloc;
    }
    if (pstMsg != nullptr) {
        u8 *p = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Id, &p);
        IVRA_PutU16LE(u8N, &p);
        u32 u32Item = u16Offset + 5u;
        for (u8 i = 0; i < u8N && u16Ret == 0; ++i) {
            u8 au8Item[5];
            if (!ReadAt(pFile, static_cast<long>(u32Item), au8Item, 5, &u16Ret, kResApplyItemHead)) {
                break;
            }
            const u16 u16Len = static_cast<u16>(au8Item[3] | (au8Item[4] << 8));
            // The signal id is little-endian in the file and in the message, so its bytes are
            // copied unchanged. The data type byte between id and length is left out.
            memcpy(p, au8Item, 2);
            p += 2;
            IVRA_PutU16LE(u16Len, &p);
            // ReadAt left the position behind the item's head, which is where the value starts.
            if (u16Len != 0 && fread(p, 1, u16Len, pFile) != u16Len) {
                u16Ret = kResApplyValue;
            }
            p += u16Len;
            u32Item += 5u + u16Len;
        }
    }
    fclose(pFile);
    if (u16Ret != 0) {
        if (pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
        }
        return u16Ret;
    }
    // High half: the offset of the equipment id in this record, for a failure report. Low half:
    // the offset of the next record. The record at 12 that ends at 26 gives 14 and 26.
    const uintptr_t uCtx = (static_cast<uintptr_t>(u16Offset + 2u) << 16) | u32At;
    return (PostRequest(m_pFrame, pstMsg, ApplyAnswer, u16Word, uCtx, kAnswerTicks) == 0) ? 0 : kResApplyPost;
}

// Tells the NMS which signals a refused record held. u16At is the offset of the equipment id, not
// of the record. The signals are read again from the file, as the refusal does not name them, and
// all get the same error.
u16 CBinConfigService::ReportRecordFailure(u16 u16At, u16 u16Word, u16 u16Error)
{
    FILE *pFile = BRD_FOpen(BIN_CFG_DOWN_FILE, "rb");
    if (pFile == nullptr) {
        return kResFailOpen;
    }
    u16 u16Ret = 0;
    u8 au8Head[3];
    u8 au8Answer[3 + kMaxFailList * 5];
    // The 3 head bytes are filled in last, when the number of entries is known.
    u8 *p = au8Answer + 3;
    u16 u16N = 0;
    if (ReadAt(pFile, u16At, au8Head, 3, &u16Ret, kResFailRecHead)) {
        const u16 u16Id = static_cast<u16>(au8Head[0] | (au8Head[1] << 8));
        // At most 10 signals are reported; further ones in the record are left out.
        const u16 u16Items = (au8Head[2] < kMaxFailList) ? au8Head[2] : kMaxFailList;
        long lItem = u16At + 3L;
        for (; u16N < u16Items; ++u16N) {
            u8 au8Item[5];
            if (!ReadAt(pFile, lItem, au8Item, 5, &u16Ret, kResFailItemHead)) {
                break;
            }
            IVRA_PutU16BE(u16Id, &p);
            IVRA_PutU16BE(static_cast<u16>(au8Item[0] | (au8Item[1] << 8)), &p);
            *p++ = MapSetError(u16Error);
            // Past the 5 bytes of the item's head and the value, whose length is in the last two
            // of them.
            lItem += 5L + (au8Item[3] | (au8Item[4] << 8));
        }
    }
    fclose(pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Code 2, the count, then 5 bytes per signal: equipment id, signal id and error. Two signals
    // make an answer of 13 bytes.
    u8 *q = au8Answer;
    *q++ = 2;
    IVRA_PutU16BE(u16N, &q);
    return (SendAnswer(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, au8Answer, static_cast<u32>(p - au8Answer)) == 0)
               ? 0
               : kResFailAlloc;
}

// Carries on the apply from record to record. A timeout, a refusal or a single signal that was not
// set ends it with a report; the records applied before remain in force.
u16 CBinConfigService::OnApplyAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    const u16 u16At = static_cast<u16>(uCtx >> 16);
    const u16 u16Next = static_cast<u16>(uCtx & 0xFFFFu);
    if (u8TimedOut != 0) {
        // The report to the NMS is made inside the argument of the log call, so taking out the log
        // line would take out the answer too.
        BIN_LOG(IVRA_LOG_ERR, "Err@%x", ReportRecordFailure(u16At, u16Word, 0xFFFF));
        return kResApplyTimeout;
    }
    CPayloadReader rd(pstAnswer);
    const u16 u16Result = rd.U16();
    if (!rd.Ok()) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
        return kShort;
    }
    if (u16Result == 0) {
        const u16 u16Id = rd.U16();
        const u16 u16M = rd.U16();
        u8 au8Answer[3 + kMaxFailList * 5];
        u8 *p = au8Answer + 3;
        u16 u16K = 0;
        for (u16 i = 0; i < u16M && rd.Ok(); ++i) {
            const u16 u16Sig = rd.U16();
            const u16 u16Entry = rd.U16();
            // More than 10 refused signals are not listed, which keeps the entries within the
            // buffer.
            if (rd.Ok() && NotSet(u16Entry) && u16K < kMaxFailList) {
                IVRA_PutU16BE(u16Id, &p);
                IVRA_PutU16BE(u16Sig, &p);
                *p++ = 255;
                ++u16K;
            }
        }
        // The other signals of this record are set by now, but the records behind it are not sent
        // any more.
        if (u16K != 0) {
            u8 *q = au8Answer;
            *q++ = 2;
            IVRA_PutU16BE(u16K, &q);
            return (SendAnswer(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, au8Answer, static_cast<u32>(p - au8Answer)) == 0)
                       ? kResApplySigs
                       : kResFailAlloc;
        }
    } else if (u16Result != 0x2127) {
        // As with the timeout, the argument of the log call is what sends the answer. Result
        // 0x2127 does not come here; it is treated like an applied record.
        BIN_LOG(IVRA_LOG_ERR, "Err@%x", ReportRecordFailure(u16At, u16Word, u16Result));
        return kResApplyRefused;
    }
    /* the record is applied: the next one, or the answer that all are */
    FILE *pFile = BRD_FOpen(BIN_CFG_DOWN_FILE, "rb");
    if (pFile == nullptr) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
        return kResApplyGone;
    }
    const long lSize = FileSize(pFile);
    fclose(pFile);
    if (lSize < 0) {
        (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
        return kResSeek;
    }
    // The next offset equals the file size after the last record. In a file of 26 bytes with one
    // record at 12, 26 is not greater than 26 and the apply is finished.
    if (lSize > u16Next) {
        const u16 u16Ret = ApplyRecord(u16Next, u16Word);
        if (u16Ret != 0) {
            (void)AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 255);
        }
        return u16Ret;
    }
    // The only answer of 0, sent under the word of the apply command, which was passed along from
    // record to record.
    return AnswerByte(m_pFrame, BIN_CMD_CFG_APPLY, u16Word, 0);
}
