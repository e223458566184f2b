/*
 * Electronic-label service of the binary plug-in: the NMS names signals of
 * named equipment in a signal list {groups; per group the equipment id, k
 * and k signal ids}, and gets their current values at once (0xC00, through
 * one 0x109 to the equipment manager) or, as an upload of file type 32,
 * signal by signal (0x201) in "/tmp/bin_elec_label.ivra". Groups whose
 * equipment the configuration service does not know are skipped.
 *
 * One upload is built at a time; the file belongs to it until it is handed
 * to its session, and a session refused meanwhile leaves it alone.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "bin_data_services.h"
#include "bin_frame_internal.h"
#include "bin_services.h"
#include "board.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kAnswerTicks = 300;
constexpr u8 kFileValueType = 9;   /* the file carries every value as the equipment answered it */
// Stands for a list or an answer whose counts run past its bytes, and in WalkSigList also for a
// total of more than 65535 signals. It reuses BIN_RES_CRC instead of taking a number from the
// range below.
constexpr u16 kShort = BIN_RES_CRC;

/* Results (only logged). */
constexpr u16 kResNoCore = 1;
constexpr u16 kResNoService = 36;
constexpr u16 kResNoUser = 37;
constexpr u16 kResUserReg = 38;
constexpr u16 kResBusy = 4000;
constexpr u16 kResUpNoGroups = 4001;
constexpr u16 kResUpNoMemory = 4002;
constexpr u16 kResCreate = 4003;
constexpr u16 kResHead = 4004;
constexpr u16 kResNoGroups = 4005;
constexpr u16 kResNoUpload = 4006;
constexpr u16 kResNoEntry = 4007;
constexpr u16 kResQuery = 4008;
constexpr u16 kResCount = 4009;
constexpr u16 kResQueryTimeout = 4010;
constexpr u16 kResQueryRefused = 4011;
constexpr u16 kResOpen = 4012;
constexpr u16 kResSeek = 4013;
constexpr u16 kResNotListed = 4014;
constexpr u16 kResNotOne = 4015;
constexpr u16 kResEntryHead = 4016;
constexpr u16 kResValue = 4017;
constexpr u16 kResFlush = 4018;
constexpr u16 kResValuesAlloc = 4019;
constexpr u16 kResValuesPost = 4020;
constexpr u16 kResValuesTimeout = 4021;
constexpr u16 kResValuesRefused = 4022;
constexpr u16 kResFrameAlloc = 4023;
constexpr u16 kResFrameSend = 4024;
constexpr u16 kResType = 4025;
constexpr u16 kResUnknown = 4026;

// AddPendingRequest and BinRequestDesc take plain functions, so the two callbacks below reach the
// service through the singleton. They make no null check because both requests are sent from
// methods of that instance, so it exists when an answer arrives.
CBinElecLabel *Svc() { return CBinElecLabel::GetInstance(); }

/* The owner of file type 32. */
using CFileUserElecLabel = CBinUploadOwner<CBinElecLabel>;

u16 ValuesAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return Svc()->OnValuesAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

u16 SignalAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return Svc()->OnSignalAnswer(u8TimedOut, pstAnswer, uCtx);
}

// With no configuration service no equipment is known. WalkSigList then still returns 0 for a
// well-formed list, with zero groups and zero signals, so each caller has to test the signal count
// itself.
bool Known(u16 u16EquipId)
{
    CBinConfigService *pCfg = CBinConfigService::GetInstance();
    return pCfg != nullptr && pCfg->FindEquip(u16EquipId) != nullptr;
}

/* The signals of the known groups of a signal list, in list order, to the
 * visitor (none: counted only); 0, the service's "no groups" result or kShort,
 * all of the list checked before the first signal is visited. */
template <typename Visit>
u16 WalkSigList(const u8 *pu8List, u32 u32Len, u16 u16NoGroups, u16 *pu16Groups, u16 *pu16Signals, Visit visit)
{
    // Pass 0 reads and counts the list, pass 1 reads it again and visits. A list that breaks off
    // in its last group is thus refused before the visitor has written anything. For example,
    // groups 0x10 {1, 5} and 0x20 {7} with 0x20 unknown give 1 group and 2 signals, and the visits
    // are (0, 0x10, 1) and (1, 0x10, 5).
    for (int iPass = 0; iPass < 2; ++iPass) {
        CPayloadReader rd(pu8List, u32Len);
        u16 u16Groups = 0;
        if (!rd.GetU16BE(&u16Groups)) {
            return kShort;
        }
        if (u16Groups == 0) {
            return u16NoGroups;
        }
        *pu16Groups = 0;
        u32 u32Signals = 0;
        for (u16 g = 0; g < u16Groups; ++g) {
            u16 u16Id = 0;
            u16 u16Count = 0;
            // Has() covers all signal ids of the group at once, so the reads in the loop below
            // cannot run short and their result is dropped. The product is unsigned int, so a
            // count of 0xFFFF asks for 131070 bytes without wrapping.
            if (!rd.GetU16BE(&u16Id) || !rd.GetU16BE(&u16Count) || !rd.Has(2u * u16Count)) {
                return kShort;
            }
            const bool bKnown = Known(u16Id);
            *pu16Groups = static_cast<u16>(*pu16Groups + (bKnown ? 1 : 0));
            // The ids of an unknown group are read as well, because the reader has to stand at the
            // next group's head afterwards.
            for (u16 i = 0; i < u16Count; ++i) {
                u16 u16Sig = 0;
                (void)rd.GetU16BE(&u16Sig);
                if (bKnown) {
                    if (iPass == 1) {
                        // The first argument is the running index over known signals only, without
                        // gaps for skipped groups. StartUpload uses it as the array index.
                        visit(static_cast<u16>(u32Signals), u16Id, u16Sig);
                    }
                    ++u32Signals;
                }
            }
        }
        // The total is kept in 32 bits while counting, since several groups together can exceed
        // what the 16-bit result holds. Pass 0 catches this, so the index given to the visitor
        // never wraps.
        if (u32Signals > 0xFFFFu) {
            return kShort;
        }
        *pu16Signals = static_cast<u16>(u32Signals);
    }
    return 0;
}

}  // namespace

// The allocation is tried once. If it fails, the static keeps the null pointer and later calls
// return null too, which BinElabelServiceInit reports as kResNoService.
CBinElecLabel *CBinElecLabel::GetInstance()
{
    static CBinElecLabel *s_pInstance = new (std::nothrow) CBinElecLabel;
    return s_pInstance;
}

u16 BinElabelServiceInit(CBinFrame *pCore)
{
    CBinElecLabel *pSvc = CBinElecLabel::GetInstance();
    return (pSvc != nullptr) ? pSvc->Init(pCore) : kResNoService;
}

// Does nothing for a core other than the one in use, so a late call for an old core cannot drop
// the upload of the new one. The session is not told here; only the service's own copy and file
// go.
void CBinElecLabel::Detach(const CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pFrame) {
        return;
    }
    if (m_pUpload != nullptr) {
        QTA_MemFree_F(m_hMem, m_pUpload, __FILE__, __LINE__);
        m_pUpload = nullptr;
        (void)BinDeleteFile(BIN_ELABEL_FILE);
    }
    m_pFrame = nullptr;
}

u16 CBinElecLabel::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResNoCore;
    }
    // A second Init first drops what the earlier core left. This has to come before m_hMem is
    // replaced, because the upload is freed through the handle it was allocated with.
    Detach(m_pFrame);
    m_pFrame = pCore;
    m_hMem = pCore->GetMemHandle();
    CFileUserElecLabel *pUser = CFileUserElecLabel::GetInstance();
    if (pUser == nullptr) {
        return kResNoUser;
    }
    return (BinRegisterFileUser(BIN_FILE_TYPE_ELABEL, pUser) == 0) ? 0 : kResUserReg;
}

/* ---- 0xC00: the values at once ---- */

u16 CBinElecLabel::OnQueryCmd(const MsgHead *pstMsg)
{
    u16 u16Word = 0;
    CPayloadReader rd(nullptr, 0);
    // A frame too short to yield its word gets no answer, as there is nothing to answer to.
    // Failures after this point are answered with the byte 255 at the end of the method.
    if (m_pFrame == nullptr || !BinNmsCmdData(pstMsg, &u16Word, &rd)) {
        return kShort;
    }
    // Position and length are kept because the list is walked twice: once to size the request,
    // once to fill it.
    const u8 *pu8Data = rd.Cursor();
    const u32 u32Len = rd.Left();
    u16 u16Groups = 0;
    u16 u16Signals = 0;
    u16 u16Ret = WalkSigList(pu8Data, u32Len, kResNoGroups, &u16Groups, &u16Signals, [](u16, u16, u16) {});
    /* nothing of a known equipment to ask: the equipment manager answers no empty request */
    if (u16Ret == 0 && u16Signals == 0) {
        u16Ret = kResNoGroups;
    }
    MsgHead *pstReq = nullptr;
    if (u16Ret == 0) {
        // A count and 4 bytes per signal. The payload length is a 16-bit field, so 16383 signals
        // (65534 bytes) still fit and 16384 (65538 bytes) are refused as a failed allocation,
        // before the cast could cut the length.
        const u32 u32Payload = 2u + 4u * u16Signals;
        pstReq = (u32Payload <= 0xFFFFu)
                     ? IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_GET_SIG_VALUES, m_pFrame->NextMsgSeq(), static_cast<u16>(u32Payload))
                     : nullptr;
        u16Ret = (pstReq == nullptr) ? kResValuesAlloc : 0;
    }
    if (u16Ret == 0) {
        u8 *p = IVRA_MsgPayload(pstReq);
        IVRA_PutU16LE(u16Signals, &p);
        (void)WalkSigList(pu8Data, u32Len, kResNoGroups, &u16Groups, &u16Signals, [&](u16, u16 u16Id, u16 u16Sig) {
            // Same bytes and same configuration as in the first walk, so exactly u16Signals pairs
            // are written and the payload is filled to its end.
            IVRA_PutU16LE(u16Id, &p);
            IVRA_PutU16LE(u16Sig, &p);
        });
        IVRA_TraceSendMsg(pstReq, pstReq->u16PayloadLen, __FILE__, __LINE__);
        // The NMS word and the number of known groups travel with the request and come back in
        // OnValuesAnswer, so no query state is kept in the service and several queries can wait at
        // once. The message is still ours when the call fails, hence the free.
        if (m_pFrame->AddPendingRequest(kEquip, pstReq, ValuesAnswer, u16Word, u16Groups, kAnswerTicks) != 0) {
            IVRA_MsgFree(pstReq);
            u16Ret = kResValuesPost;
        }
    }
    if (u16Ret != 0) {
        (void)m_pFrame->SendNmsAnswerByte(BIN_CMD_SIG_QUERY, u16Word, 255, __FILE__, __LINE__);
    }
    return u16Ret;
}

u16 CBinElecLabel::OnValuesAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    if (m_pFrame == nullptr) {
        return kResNoCore;
    }
    u16 u16Ret = (u8TimedOut != 0) ? kResValuesTimeout : 0;
    // After a time-out the answer is not touched at all; the empty reader and a non-zero result
    // make the steps below fall through to the 255 answer.
    CPayloadReader rd((u8TimedOut != 0) ? nullptr : IVRA_MsgPayload(pstAnswer), (u8TimedOut != 0) ? 0 : pstAnswer->u16PayloadLen);
    u16 u16Items = 0;
    if (u16Ret == 0) {
        // Starts as 1 so that an answer too short to hold a result counts as refused.
        u16 u16Result = 1;
        u16Ret = (rd.GetU16(&u16Result) && u16Result == 0) ? 0 : kResValuesRefused;
        if (u16Ret == 0 && !rd.GetU16(&u16Items)) {
            u16Ret = kShort;
        }
    }
    /* the frame's size, and every equipment and data type known, before it is built */
    u32 u32Size = 3;
    // The copy reads ahead over all items while rd stays at the first one for the building loop.
    // Both loops have to agree on where a group begins, or the size would not match what is
    // written.
    CPayloadReader scan = rd;
    u16 u16Prev = 0;
    u16 u16Type = 0;
    for (u16 i = 0; i < u16Items && u16Ret == 0; ++i) {
        const u16 u16Id = scan.U16();
        const u16 u16Sig = scan.U16();
        const u16 u16Len = scan.U16();
        // Checks the value bytes of the item. Once this loop has ended without an error, the
        // second loop may read the same items with no checks.
        if (!scan.Skip(u16Len)) {
            u16Ret = kShort;
            break;
        }
        // Items of one equipment are taken as a group only while they follow each other. The type
        // is looked up once per group and kept for the following items.
        if (i == 0 || u16Id != u16Prev) {
            const BinCfgEquipNode *pNode = CBinConfigService::GetInstance()->FindEquip(u16Id);
            if (pNode == nullptr) {
                BIN_LOG(IVRA_LOG_ERR, "Type@0x%x", u16Id);
                u16Ret = kResUnknown;
                break;
            }
            u16Type = pNode->u16EquipType;
            u32Size += 4;
        }
        if (CBinConfigService::ToNmsDataType(u16Type, u16Sig) == 255) {
            BIN_LOG(IVRA_LOG_ERR, "Type@0x%x@0x%x", u16Type, u16Sig);
            u16Ret = kResType;
        }
        // Signal id, type byte and length make 5 bytes before the value. Example: equipment 5 with
        // values of 2 and 4 bytes, then equipment 7 with 1 byte, gives 3 + 4 + 7 + 9 + 4 + 6 = 33
        // bytes.
        u32Size += 5u + u16Len;
        u16Prev = u16Id;
    }
    u8 *p = nullptr;
    MsgHead *pstMsg = (u16Ret == 0) ? BinAllocNmsMsg(m_pFrame, BIN_CMD_SIG_QUERY, u16Word, u32Size, &p) : nullptr;
    if (u16Ret == 0 && pstMsg == nullptr) {
        u16Ret = kResFrameAlloc;
    }
    if (pstMsg != nullptr) {
        *p++ = 0;
        // After the result byte 0 comes the group count that OnQueryCmd stored with the request;
        // it is not counted from the answer.
        IVRA_PutU16BE(static_cast<u16>(uCtx), &p);
        u8 *pu8GroupCount = nullptr;
        u16 u16InGroup = 0;
        for (u16 i = 0; i < u16Items; ++i) {
            const u16 u16Id = rd.U16();
            const u16 u16Sig = rd.U16();
            const u16 u16Len = rd.U16();
            // The null test marks the first item. u16Prev cannot do that alone, as it still holds
            // the last equipment id of the loop above.
            if (pu8GroupCount == nullptr || u16Id != u16Prev) {
                if (pu8GroupCount != nullptr) {
                    IVRA_PutU16BE(u16InGroup, &pu8GroupCount);
                }
                IVRA_PutU16BE(u16Id, &p);
                // The number of signals is known only when the group ends, so its two bytes are
                // left open here and filled in when the next group starts or after the loop.
                pu8GroupCount = p;
                p += 2;
                u16InGroup = 0;
                // The node is used without a null check because the loop above has already found
                // every id, and nothing else runs in this task in between.
                u16Type = CBinConfigService::GetInstance()->FindEquip(u16Id)->u16EquipType;
            }
            const u8 u8Type = CBinConfigService::ToNmsDataType(u16Type, u16Sig);
            const u8 *pu8Value = rd.Take(u16Len);
            IVRA_PutU16BE(u16Sig, &p);
            *p++ = u8Type;
            IVRA_PutU16BE(u16Len, &p);
            CBinConfigService::CopyValue(&p, &pu8Value, u16Len, u8Type);
            ++u16InGroup;
            u16Prev = u16Id;
        }
        if (pu8GroupCount != nullptr) {
            IVRA_PutU16BE(u16InGroup, &pu8GroupCount);
        }
        // BinSendNmsMsg frees a message it cannot post, so there is no free here, only the 255
        // answer below.
        if (BinSendNmsMsg(m_pFrame, pstMsg) != 0) {
            u16Ret = kResFrameSend;
        }
    }
    if (u16Ret != 0) {
        (void)m_pFrame->SendNmsAnswerByte(BIN_CMD_SIG_QUERY, u16Word, 255, __FILE__, __LINE__);
    }
    return u16Ret;
}

/* ---- file type 32 ---- */

u16 CBinElecLabel::OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params)
{
    // The upload in progress is tested first, so a second session is refused without touching
    // m_pUpload or the file being built.
    const u16 u16Ret = (m_pFrame == nullptr) ? kResNoCore
                       : (m_pUpload != nullptr) ? kResBusy
                                                : StartUpload(pstHead, pu8Params, u16ParamLen);
    if (u16Ret != 0) {
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(pstHead, 1, BIN_ELABEL_FILE);
        BIN_LOG(IVRA_LOG_ERR, "err@%x", u16Ret);
        // The session has already been refused through SetSessionFile, which sends the NMS its end
        // report. StartOwner ignores this return value.
        return 1;
    }
    return 0;
}

u16 CBinElecLabel::StartUpload(const FileTransfHead *pstHead, const u8 *pu8Params, u16 u16ParamLen)
{
    u16 u16Groups = 0;
    u16 u16Signals = 0;
    u16 u16Ret = WalkSigList(pu8Params, u16ParamLen, kResUpNoGroups, &u16Groups, &u16Signals, [](u16, u16, u16) {});
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Head and entries share one block, with the entries directly behind the struct as Entries()
    // expects. The first walk gives their number, so the second one fills the array exactly.
    void *pMem = QTA_MemAlloc_F(m_hMem, 0, sizeof(BinElabelUpload) + sizeof(BinElabelUpload::Entry) * u16Signals,
                                __FILE__, __LINE__);
    if (pMem == nullptr) {
        return kResUpNoMemory;
    }
    m_pUpload = new (pMem) BinElabelUpload{*pstHead, u16Signals, 0};
    BinElabelUpload::Entry *pEntries = m_pUpload->Entries();
    (void)WalkSigList(pu8Params, u16ParamLen, kResUpNoGroups, &u16Groups, &u16Signals,
                      [&](u16 u16At, u16 u16Id, u16 u16Sig) { pEntries[u16At] = BinElabelUpload::Entry{u16Id, u16Sig}; });
    (void)BinDeleteFile(BIN_ELABEL_FILE);
    // The old file is removed first, so append mode starts with an empty one. It has to exist
    // before the first answer, because BinAppendToFile does not create files.
    FILE *pFile = BRD_FOpen(BIN_ELABEL_FILE, "ab");
    if (pFile == nullptr) {
        u16Ret = kResCreate;
    } else {
        const u16 u16Head = m_pFrame->WriteEmptyTransferHead(pFile);
        const bool bClosed = fclose(pFile) == 0;
        u16Ret = (u16Head == 0 && bClosed) ? 0 : kResHead;
    }
    if (u16Ret == 0) {
        // Only the first signal is asked here; each answer then asks for the next. A list whose
        // groups are all unknown, or hold no signals, ends as kResNoEntry.
        u16Ret = (u16Signals == 0) ? kResNoEntry : QueryEntry(0, 0);
    }
    // Released here and not through FailUpload, since OnUploadStart refuses the session for every
    // failure of this method and would otherwise do it twice.
    if (u16Ret != 0) {
        QTA_MemFree_F(m_hMem, m_pUpload, __FILE__, __LINE__);
        m_pUpload = nullptr;
    }
    return u16Ret;
}

u16 CBinElecLabel::QueryEntry(u16 u16Index, u16 u16PrevEquip)
{
    const BinElabelUpload::Entry &stEntry = m_pUpload->Entries()[u16Index];
    u8 au8Req[6];
    u8 *p = au8Req;
    IVRA_PutU16LE(stEntry.u16EquipId, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(stEntry.u16SigId, &p);
    // The progress of the upload lives in the request context: the entry index in the low 16 bits,
    // the equipment of the previous answer in the next 16. Index 3 after equipment 0x12 gives
    // 0x00120003.
    const uintptr_t uCtx = u16Index | (static_cast<uintptr_t>(u16PrevEquip) << 16);
    const BinRequestDesc stReq = {kEquip, IVRA_MSG_EQ_QUERY_SIG, au8Req, sizeof(au8Req), 0, uCtx, kAnswerTicks,
                                  SignalAnswer};
    return BinSendPending(m_pFrame, stReq, kResQuery, kResQuery);
}

void CBinElecLabel::FailUpload()
{
    if (m_pUpload != nullptr) {
        BinElabelUpload *pUp = m_pUpload;
        // The pointer is cleared before the session is called, so the service already counts as
        // idle. The memory is freed last because the session manager still reads the head in it.
        m_pUpload = nullptr;
        (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&pUp->stHead, 1, BIN_ELABEL_FILE);
        QTA_MemFree_F(m_hMem, pUp, __FILE__, __LINE__);
    }
}

u16 CBinElecLabel::AppendSignal(const MsgHead *pstAnswer, u16 u16PrevEquip, u16 *pu16Equip)
{
    CPayloadReader rd(pstAnswer);
    u16 u16Result = 1;
    if (!rd.GetU16(&u16Result) || u16Result != 0) {
        return kResQueryRefused;
    }
    const u16 u16Id = rd.U16();
    const u16 u16Count = rd.U16();
    const u16 u16Sig = rd.U16();
    const u16 u16Len = rd.U16();
    const u8 *pu8Value = rd.Take(u16Len);
    // One check after all reads is enough for the fixed fields and the value. Exactly one signal
    // was asked for, so another count is refused.
    if (!rd.Ok() || u16Count != 1) {
        return kResNotOne;
    }
    // At most 9 bytes: 4 for the block head (equipment id, number of its signals) and 5 for the
    // entry head (signal id, value type, length).
    u8 au8Head[9];
    u8 *p = au8Head;
    const bool bNewBlock = u16Id != u16PrevEquip;
    if (bNewBlock) {
        u16 u16InList = 0;
        // The block head goes out before the later answers are known, so its count is taken from
        // the entry list. With entries 0x10, 0x10, 0x20 the first answer writes id 0x10 and count
        // 2, and the second writes only its entry.
        for (u16 i = 0; i < m_pUpload->u16Count; ++i) {
            u16InList = static_cast<u16>(u16InList + ((m_pUpload->Entries()[i].u16EquipId == u16Id) ? 1 : 0));
        }
        if (u16InList == 0) {
            return kResNotListed;
        }
        IVRA_PutU16LE(u16Id, &p);
        IVRA_PutU16LE(u16InList, &p);
    }
    IVRA_PutU16LE(u16Sig, &p);
    *p++ = kFileValueType;
    IVRA_PutU16LE(u16Len, &p);
    const BinAppendStep eStep = BinAppendToFile(BIN_ELABEL_FILE, au8Head, static_cast<size_t>(p - au8Head), pu8Value, u16Len);
    // Relies on the order of BinAppendStep: from kAppendFirst on, the file was open and positioned
    // and a write or the flush failed.
    if (eStep >= kAppendFirst) {
        BIN_LOG(IVRA_LOG_ERR, "file err@%x,%x", u16PrevEquip, u16Id);
    }
    switch (eStep) {
    case kAppendOk: break;
    case kAppendOpen: return kResOpen;
    case kAppendSeek: return kResSeek;
    case kAppendFirst: return kResEntryHead;
    case kAppendSecond: return kResValue;
    default: return kResFlush;
    }
    if (bNewBlock) {
        ++m_pUpload->u16Blocks;
    }
    *pu16Equip = u16Id;
    return 0;
}

u16 CBinElecLabel::OnSignalAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx)
{
    // An answer that arrives after the upload failed or the core was detached ends here.
    if (m_pUpload == nullptr || m_pFrame == nullptr) {
        return kResNoUpload;
    }
    const u16 u16Index = static_cast<u16>(uCtx & 0xFFFFu);
    u16 u16Equip = 0;
    u16 u16Ret = (u8TimedOut != 0) ? kResQueryTimeout
                 : (u16Index >= m_pUpload->u16Count) ? kResNoUpload
                                                      : AppendSignal(pstAnswer, static_cast<u16>(uCtx >> 16), &u16Equip);
    if (u16Ret == 0 && u16Index + 1u < m_pUpload->u16Count) {
        u16Ret = QueryEntry(static_cast<u16>(u16Index + 1u), u16Equip);
    } else if (u16Ret == 0) {
        // Reached after the last entry. The file began with an empty head, and only now is the
        // number of blocks known.
        u16Ret = m_pFrame->SetTransferCount(BIN_ELABEL_FILE, m_pUpload->u16Blocks);
        if (u16Ret != 0) {
            BIN_LOG(IVRA_LOG_ERR, "err@%x", u16Ret);
            u16Ret = kResCount;
        } else {
            // From here on the file belongs to the session. As in FailUpload, the pointer goes
            // first and the memory last.
            BinElabelUpload *pUp = m_pUpload;
            m_pUpload = nullptr;
            (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&pUp->stHead, 0, BIN_ELABEL_FILE);
            QTA_MemFree_F(m_hMem, pUp, __FILE__, __LINE__);
        }
    }
    if (u16Ret != 0) {
        FailUpload();
    }
    return u16Ret;
}

// For the session whose upload is still being built, m_pUpload stays and only the file goes. The
// next answer then cannot open the file, AppendSignal returns kResOpen and FailUpload frees the
// upload, so an aborted session ends the chain of requests at its next answer.
u16 CBinElecLabel::OnUploadEnd(const FileTransfHead *pstHead, u8)
{
    /* a session refused while another's upload is built leaves that one's file alone */
    if (m_pUpload == nullptr || m_pUpload->stHead.u16SessionId == pstHead->u16SessionId) {
        (void)BinDeleteFile(BIN_ELABEL_FILE);
    }
    return 0;
}
