/*
 * Real-time monitor of the binary plug-in: which equipment signals reach
 * the NMS as they change. Static subscriptions come from the product's
 * definition table, defined ones from the NMS (0x109) and live in the
 * definitions file, one circular list of 7-byte records grouped by
 * equipment. The monitor registers them with the equipment manager, passes
 * each reported value through the dead-band of its signal, collects what
 * passes and sends it in batches (0x102) that the NMS acknowledges.
 *
 * The definitions file is outside input after a power cut or a hand edit:
 * every walk of its list stops after u16RtSubMax records, and a list that
 * does not close or points outside the slots makes the file anew empty.
 */
#include <cmath>
#include <cstring>
#include <new>

#include "bin_frame_internal.h"
#include "bin_services.h"
#include "board.h"
#include "ivra_cfg.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u16 kEquip = IVRA_MODULE_EQUIP_MANAGER;
constexpr u16 kSubTicks = 50;
constexpr u16 kShort = BIN_RES_CRC;
// As a filter this value selects all equipment. It is also what a list command from the NMS
// carries to get the complete list.
constexpr u16 kAll = 0xFFFF;
// OnTick compares before it increments and still waits at equality, so a limit of 20 lets a batch
// out on the 22nd tick and a limit of 1200 on the 1202nd.
constexpr u16 kBatchTicks = 20;
constexpr u16 kSlowTicks = 1200;
// Signal id (2 bytes), value (4 bytes), both big-endian, then the report mode (1 byte).
constexpr u16 kEntry = 7;   /* an entry of a report buffer */
// Block count (1 byte) and length of the data behind this head (2 bytes, big-endian). The data are
// blocks of equipment id (2), entry count (1) and that many entries.
constexpr u16 kBufHead = 3;

constexpr u16 kResCreate = 3000;
constexpr u16 kResSlots = 3001;
constexpr u16 kResHeadWrite = 3002;
constexpr u16 kResHeadRead = 3003;
constexpr u16 kResRecWrite = 3004;
constexpr u16 kResRecRead = 3005;
constexpr u16 kResSeek = 3006;
constexpr u16 kResFull = 3007;
constexpr u16 kResNotMine = 3008;
constexpr u16 kResValues = 3009;
constexpr u16 kResNoMem = 3010;
constexpr u16 kResMerge = 3011;
constexpr u16 kResRepeatSub = 3013;
constexpr u16 kResMsg = 3018;
constexpr u16 kResReqMem = 3019;
constexpr u16 kResPartial = 3027;
constexpr u16 kResNoReq = 3028;
constexpr u16 kResTooLong = 3045;
constexpr u16 kResValuesMsg = 3054;
constexpr u16 kResPost = 3055;
constexpr u16 kResReport = 3067;
constexpr u16 kResNoWord = 3069;
constexpr u16 kResRepeatValues = 3076;
constexpr u16 kResValuesSend = 3077;
constexpr u16 kResRepeatStart = 3079;
constexpr u16 kResRepeatList = 3080;
constexpr u16 kResListMem = 3082;
constexpr u16 kResNoCore = 1;
constexpr u16 kResSuspendRead = 29;

/* One equipment's part of a 0x109 command, a payload of the request list. */
struct SubEntry {
    u16 u16Sig;
    u8 u8Mode;
    u8 u8Op;   /* 0 subscribe, 1 unsubscribe */
};
// The u16N entries lie directly behind this head in the same allocation. OnSubscribeCmd increments
// the counts and sets state bits without initialising them, so it relies on the list handing out
// zeroed memory. A request is complete once bits 0 and 1 are both set, whatever bits 2 and 3 say
// about success.
struct SubRequest {
    u16 u16Word;
    u16 u16State;   /* bit 0 subscribe done, 1 unsubscribe done, 2 subscribe failed, 3 unsubscribe failed */
    u16 u16EquipId;
    u16 u16N;
    u16 u16SubSeq;
    u16 u16UnsubSeq;
    u8 u8SubCount;
    u8 u8UnsubCount;
    SubEntry *Entries() { return reinterpret_cast<SubEntry *>(this + 1); }
};
static_assert(sizeof(SubEntry) == 4 && sizeof(SubRequest) == 14, "packed by hand");

CBinRealtimeMonitor *Mon() { return CBinRealtimeMonitor::GetInstance(); }

// Returns 0 for a match, the way a comparison function does; Find and RemoveIf of the request list
// are called with it.
u16 PredWord(void *pPayload, u32 u32Word) { return (static_cast<SubRequest *>(pPayload)->u16Word == u32Word) ? 0 : 1; }

u16 Be16(const u8 *p) { return static_cast<u16>((p[0] << 8) | p[1]); }
void SetBe16(u8 *p, u16 v)
{
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}

/* A value of 1 to 4 little-endian bytes as a 4-byte big-endian field, zero-filled in front. */
void PutValueBe(u8 *pu8Field, const u8 *pu8Value, u16 u16Len)
{
    // The value bytes 34 12 become 00 00 12 34. A length above 4 would write in front of the
    // field, so the callers reject such values first.
    memset(pu8Field, 0, 4);
    for (u16 i = 0; i < u16Len; ++i) {
        pu8Field[3 - i] = pu8Value[i];
    }
}

u32 Le32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// The value CheckDeadband keeps in a signal's slot after an invalid reading. It has to fail
// IVRA_IsValidValue for the same type, so that the next valid reading is recognised as a recovery
// and reported whatever its size.
u32 InvalidMarker(u32 u32Type)
{
    switch (u32Type) {
    case 1: return 255;
    case 2: return 127;
    case 3: return 0xFFFF;
    case 4: return 0x7FFF;
    case 7: return 0x7FFFFFFF;
    default: return 0xFFFFFFFFu;
    }
}

// The pending-request callbacks are plain functions; this one and ValuesAnswer just pass the
// answer on to the single monitor instance.
u16 SubscribeAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return Mon()->OnSubscribeAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

u16 ValuesAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return Mon()->OnValuesAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}

// A registration sent by RegisterEquipSignals has no requester waiting for the outcome, so a
// refusal is logged with the equipment id from uCtx and nothing else happens. A timeout is not
// logged.
u16 RegisterAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    if (u8TimedOut == 0) {
        CPayloadReader rd(pstAnswer);
        if (rd.U16() != 0 || !rd.Ok()) {
            BIN_LOG(IVRA_LOG_ERR, "regErr %x", static_cast<unsigned>(uCtx));
        }
    }
    return 0;
}

/* A list being written: null buffer for counting only. */
struct ListWriter {
    // The same calls run twice: first with a null buffer to get the counts, then with a buffer of
    // 3 bytes per equipment and 2 per signal. Equipment 0x0012 with signals 5 and 6 gives 00 12 02
    // 00 05 00 06, which is 3 + 4 = 7 bytes.
    u8 *pu8Out;
    u32 u32Size;
    u32 u32Used = 0;
    u16 u16Equips = 0;
    u16 u16Sigs = 0;
    // Offset of the current entry's count byte, which Sig rewrites with each signal so that it is
    // right whenever the list ends.
    u32 u32CountAt = 0;
    u8 u8InEntry = 0;   /* signals of the entry being written */
    bool bFull = false;

    void Begin(u16 u16EquipId)
    {
        // The size matters when there is a buffer; the counting pass comes with size 0 and must
        // not be reported as full.
        if (u32Used + 3u > u32Size && pu8Out != nullptr) {
            bFull = true;
            return;
        }
        if (pu8Out != nullptr) {
            SetBe16(pu8Out + u32Used, u16EquipId);
            pu8Out[u32Used + 2] = 0;
        }
        u32CountAt = u32Used + 2;
        u32Used += 3;
        u8InEntry = 0;
        ++u16Equips;
    }
    /* at most 255 signals per entry: its count is one byte */
    void Sig(u16 u16Sig)
    {
        // Signals past the 255th are left out in the counting pass as well, so both passes arrive
        // at the same size.
        if (u8InEntry == 255 || bFull) {
            return;
        }
        if (pu8Out != nullptr) {
            if (u32Used + 2u > u32Size) {
                bFull = true;
                return;
            }
            SetBe16(pu8Out + u32Used, u16Sig);
            pu8Out[u32CountAt] = static_cast<u8>(u8InEntry + 1);
        }
        u32Used += 2;
        ++u8InEntry;
        ++u16Sigs;
    }
};

}  // namespace

/* ---- the start record's table ---- */

const BinRtStaticSig *BinRtStaticSignals(const CBinFrame *pCore, u16 u16EquipType, u16 *pu16Count)
{
    *pu16Count = 0;
    // The count is already 0 here, so a missing frame, configuration or table gives an empty
    // result that callers can loop over without a test of the pointer.
    const BinPluginStartCfg *pstCfg = (pCore != nullptr) ? pCore->GetStartCfg() : nullptr;
    for (u16 i = 0; pstCfg != nullptr && pstCfg->pRtDefTable != nullptr && i < pstCfg->u16RtDefCount; ++i) {
        const BinRtDefRow &row = pstCfg->pRtDefTable[i];
        const BinRtStaticSig *pList = static_cast<const BinRtStaticSig *>(row.pList1);
        // The type is read from the first element alone, so a row's list must hold signals of one
        // equipment type. The first row that matches ends the search; a second row of the same
        // type would not be seen.
        if (row.u16Count1 != 0 && pList != nullptr && pList[0].u16EquipType == u16EquipType) {
            *pu16Count = row.u16Count1;
            return pList;
        }
    }
    return nullptr;
}

// The same search over the second list of each row. The position of a dead-band in the returned
// list is also the index of its slot in the equipment node, so CheckDeadband depends on the order
// of this list.
const BinRtDeadband *BinRtDeadbands(const CBinFrame *pCore, u16 u16EquipType, u16 *pu16Count)
{
    *pu16Count = 0;
    const BinPluginStartCfg *pstCfg = (pCore != nullptr) ? pCore->GetStartCfg() : nullptr;
    for (u16 i = 0; pstCfg != nullptr && pstCfg->pRtDefTable != nullptr && i < pstCfg->u16RtDefCount; ++i) {
        const BinRtDefRow &row = pstCfg->pRtDefTable[i];
        const BinRtDeadband *pList = static_cast<const BinRtDeadband *>(row.pList2);
        if (row.u16Count2 != 0 && pList != nullptr && pList[0].u16EquipType == u16EquipType) {
            *pu16Count = row.u16Count2;
            return pList;
        }
    }
    return nullptr;
}

// Writes 9 bytes and moves the cursor behind them: the high byte of the DST and zone word as a
// 16-bit field, six bytes from year to second, then the low byte of that word. The callers have
// this 9 built into their message sizes. The year is sent as two digits, 2031 as 31.
void BinPutTimeStamp(CBinFrame *pCore, u8 **ppu8Cursor)
{
    SysTime stGmt{};
    SysTime stLocal{};
    // If the clock or the zone conversion fails, the unconverted time is sent, so the field keeps
    // its length.
    if (QTA_SystimeGet(&stGmt) != 0 || QTA_TzGmt2LocalTime(&stGmt, &stLocal) != 0) {
        stLocal = stGmt;
    }
    const u16 u16DstZone = pCore->GetDstAndZone();
    u8 *p = *ppu8Cursor;
    IVRA_PutU16BE(static_cast<u16>(u16DstZone >> 8), &p);
    *p++ = static_cast<u8>(stLocal.u16Year % 100u);
    *p++ = stLocal.u8Month;
    *p++ = stLocal.u8Day;
    *p++ = stLocal.u8Hour;
    *p++ = stLocal.u8Minute;
    *p++ = stLocal.u8Second;
    *p++ = static_cast<u8>(u16DstZone & 0xFFu);
    *ppu8Cursor = p;
}

// Allocates a frame for the NMS with room for head and CRC, writes command and word, and returns
// the cursor at the first data byte. u32DataLen must be exact, because the payload length is fixed
// here. On nullptr the cursor is not set.
MsgHead *BinAllocNmsMsg(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, u32 u32DataLen, u8 **ppu8Data)
{
    // Computed in 32 bits so that an oversized frame is noticed here; the message length is a
    // 16-bit field and would be cut silently.
    const u32 u32Payload = BIN_FRAME_HEAD + 4u + u32DataLen + BIN_FRAME_CRC;
    if (u32Payload > 0xFFFFu) {
        return nullptr;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_SEND, pCore->NextMsgSeq(), static_cast<u16>(u32Payload));
    if (pstMsg == nullptr) {
        return nullptr;
    }
    u8 *p = IVRA_MsgPayload(pstMsg) + BIN_FRAME_HEAD;
    IVRA_PutU16BE(u16Cmd, &p);
    IVRA_PutU16BE(u16Word, &p);
    *ppu8Data = p;
    return pstMsg;
}

/* ---- the definitions file ---- */

bool BinRtDefFile::IsSlot(u16 u16Slot) const
{
    // A slot is named by its byte offset in the file, not by an index. With a 12-byte head and
    // 7-byte records the slots are at 12, 19, 26 and so on; an offset in the head, between two
    // records or behind the last one is rejected.
    return u16Slot >= kHeadLen && (u16Slot - kHeadLen) % kRecLen == 0 && (u16Slot - kHeadLen) / kRecLen < m_u16Slots;
}

void BinRtDefFile::Close()
{
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
    // The mirror came from the frame's memory, so the file object must still know its frame when
    // it is closed.
    if (m_pu8Mirror != nullptr && m_pCore != nullptr) {
        QTA_MemFree_F(m_pCore->GetMemHandle(), m_pu8Mirror, __FILE__, __LINE__);
    }
    m_pu8Mirror = nullptr;
}

// Drops the file together with all defined subscriptions. The next access goes through Open, which
// creates an empty file; static subscriptions come from the table and are not affected.
void BinRtDefFile::Delete(u16 u16Result, u32 u32Line)
{
    BIN_LOG(IVRA_LOG_ERR, "DEL %d@%d", u16Result, u32Line);
    Close();
    (void)BinDeleteFile(BIN_RT_DEF_FILE);
}

// Starts over with an empty file and returns kDamaged. Slot offsets and counts a caller still
// holds belong to the deleted list, so on this result StoreDefinitions and RemoveDefinitions leave
// the new head alone.
u16 BinRtDefFile::Damaged(u16 u16At)
{
    BIN_LOG(IVRA_LOG_ERR, "damaged list@%d", u16At);
    Delete(kDamaged, __LINE__);
    (void)Open();
    return kDamaged;
}

u16 BinRtDefFile::Create()
{
    FILE *pFile = BRD_FOpen(BIN_RT_DEF_FILE, "ab");
    if (pFile == nullptr) {
        return kResCreate;
    }
    BIN_LOG(IVRA_LOG_ERR, "init file");
    u8 au8Head[kHeadLen];
    u8 *p = au8Head;
    // The 12-byte head: magic, a zero word, the record count at offset 8 and the offset of the
    // first record at 10. ReadHead and Open use the last two at these fixed offsets.
    IVRA_PutU32LE(kMagic, &p);
    IVRA_PutU32LE(0, &p);
    IVRA_PutU16LE(0, &p);
    IVRA_PutU16LE(kNone, &p);
    u16 u16Ret = 0;
    if (fwrite(au8Head, 1, kHeadLen, pFile) != kHeadLen) {
        u16Ret = kResHeadWrite;
    }
    const u8 au8Free[kRecLen] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (u16 i = 0; i < m_u16Slots && u16Ret == 0; ++i) {
        if (fwrite(au8Free, 1, kRecLen, pFile) != kRecLen) {
            u16Ret = kResSlots;
        }
    }
    // Buffered data may reach the disk just at the close, so its result counts as well. An earlier
    // error keeps its own code.
    if (fclose(pFile) != 0 && u16Ret == 0) {
        u16Ret = kResSlots;
    }
    // A partly written file is removed, so that the next Open creates it again instead of finding
    // a short one.
    if (u16Ret != 0) {
        (void)BinDeleteFile(BIN_RT_DEF_FILE);
    }
    return u16Ret;
}

// Called at the start of the file operations and cheap once the file is open. An open m_pFile
// implies a filled mirror, which is why the failures after the open go through Close.
u16 BinRtDefFile::Open()
{
    if (m_pFile != nullptr) {
        return 0;
    }
    if (m_pCore == nullptr) {
        return kResCreate;
    }
    m_u16Slots = m_pCore->GetStartCfg()->u16RtSubMax;
    const u32 u32Size = kHeadLen + static_cast<u32>(kRecLen) * m_u16Slots;
    // Slot offsets are 16 bits wide, which limits the file. With a 12-byte head and 7-byte records
    // that is (65535 - 12) / 7 = 9360 slots, and the file ends at 65532.
    if (u32Size > 0xFFFFu) {
        m_u16Slots = static_cast<u16>((0xFFFFu - kHeadLen) / kRecLen);
    }
    const u16 u16Size = static_cast<u16>(kHeadLen + kRecLen * m_u16Slots);
    u16 u16Ret = BinPadFile(BIN_RT_DEF_FILE, u16Size);
    if (u16Ret == BIN_RES_PAD_OPEN) {
        u16Ret = Create();
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Update mode keeps the content and lets WriteAt change single records in place.
    m_pFile = BRD_FOpen(BIN_RT_DEF_FILE, "r+b");
    if (m_pFile == nullptr) {
        return kResSlots;
    }
    // Reads are served from this copy of the whole file; WriteAt keeps the copy and the file
    // equal.
    m_pu8Mirror = static_cast<u8 *>(QTA_MemAlloc_F(m_pCore->GetMemHandle(), 0, u16Size, __FILE__, __LINE__));
    if (m_pu8Mirror == nullptr) {
        Close();
        return kResNoMem;
    }
    if (fread(m_pu8Mirror, 1, u16Size, m_pFile) != u16Size) {
        Close();
        return kResHeadRead;
    }
    /* a head with no records holds an empty list, whatever its head offset says */
    const u8 *p = m_pu8Mirror + 8;
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16Count);
    if (u16Count == 0) {
        // This changes the mirror alone. The head in the file is rewritten by the next SetHead.
        m_pu8Mirror[10] = 0xFF;
        m_pu8Mirror[11] = 0xFF;
    }
    return 0;
}

// The file is written and flushed before the mirror, so after a failed write the mirror still
// shows the previous record. Offset 0 is the head and selects the head's error code.
u16 BinRtDefFile::WriteAt(u32 u32At, const u8 *pu8Data, u16 u16Len)
{
    u16 u16Ret = Open();
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (fseek(m_pFile, static_cast<long>(u32At), SEEK_SET) != 0) {
        return kResSeek;
    }
    if (fwrite(pu8Data, 1, u16Len, m_pFile) != u16Len || fflush(m_pFile) != 0) {
        return (u32At == 0) ? kResHeadWrite : kResRecWrite;
    }
    memcpy(m_pu8Mirror + u32At, pu8Data, u16Len);
    return 0;
}

// Works on the mirror and checks the slot, since the offset often comes from the next field of
// another record. On an error *pstRec is left as it was.
u16 BinRtDefFile::ReadRecord(u16 u16Slot, Record *pstRec)
{
    const u16 u16Ret = Open();
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (!IsSlot(u16Slot)) {
        BIN_LOG(IVRA_LOG_ERR, "!%d", u16Slot);
        return kResSeek;
    }
    const u8 *p = m_pu8Mirror + u16Slot;
    IVRA_GetU16LE(&p, &pstRec->u16EquipId);
    IVRA_GetU16LE(&p, &pstRec->u16SigId);
    IVRA_GetU16LE(&p, &pstRec->u16Next);
    pstRec->u8Mode = *p;
    return 0;
}

// Writes equipment id, signal id, next slot and mode, 7 bytes in all. The slot check uses the slot
// count that Open set, so the file must have been opened before. The next field is not checked
// here; reading through it is.
u16 BinRtDefFile::WriteRecord(u16 u16Slot, const Record &stRec)
{
    if (!IsSlot(u16Slot)) {
        return kResSeek;
    }
    u8 au8Rec[kRecLen];
    u8 *p = au8Rec;
    IVRA_PutU16LE(stRec.u16EquipId, &p);
    IVRA_PutU16LE(stRec.u16SigId, &p);
    IVRA_PutU16LE(stRec.u16Next, &p);
    *p = stRec.u8Mode;
    return WriteAt(u16Slot, au8Rec, kRecLen);
}

// Filled with 0xFF the slot has equipment id 0xFFFF, and that is what FindFreeSlot looks for. The
// record must already be out of the list, because its next field is lost too.
u16 BinRtDefFile::FreeSlot(u16 u16Slot)
{
    const u8 au8Free[kRecLen] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return IsSlot(u16Slot) ? WriteAt(u16Slot, au8Free, kRecLen) : kResSeek;
}

// Takes the lowest free slot. The position in the file says nothing about the order of the list;
// that comes from the next fields alone. The slot is not reserved, so it has to be written before
// the next search.
u16 BinRtDefFile::FindFreeSlot(u16 *pu16Slot)
{
    const u16 u16Ret = Open();
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 i = 0; i < m_u16Slots; ++i) {
        const u16 u16Slot = static_cast<u16>(kHeadLen + kRecLen * i);
        if (m_pu8Mirror[u16Slot] == 0xFF && m_pu8Mirror[u16Slot + 1] == 0xFF) {
            *pu16Slot = u16Slot;
            return 0;
        }
    }
    return kResFull;
}

// An empty list is reported with the head kNone. Any other head must be a slot; if it is not, the
// file is made anew and the caller gets kDamaged.
u16 BinRtDefFile::ReadHead(u16 *pu16Count, u16 *pu16Head)
{
    const u16 u16Ret = Open();
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u8 *p = m_pu8Mirror + 8;
    IVRA_GetU16LE(&p, pu16Count);
    IVRA_GetU16LE(&p, pu16Head);
    if (*pu16Head != kNone && !IsSlot(*pu16Head)) {
        return Damaged(*pu16Head);
    }
    return 0;
}

// The head is written as a whole, so a caller that changes one of the two values has to pass the
// current other one.
u16 BinRtDefFile::SetHead(u16 u16Count, u16 u16Head)
{
    u8 au8Head[kHeadLen];
    u8 *p = au8Head;
    IVRA_PutU32LE(kMagic, &p);
    IVRA_PutU32LE(0, &p);
    IVRA_PutU16LE(u16Count, &p);
    IVRA_PutU16LE(u16Head, &p);
    return WriteAt(0, au8Head, kHeadLen);
}

// The new record is written first, already pointing to the successor, and the predecessor is
// turned to it afterwards. If the second write fails, the old list is still closed. For A to B and
// a new N this writes N to B, then A to N.
u16 BinRtDefFile::InsertAfter(u16 u16After, u16 u16Slot, Record stRec)
{
    Record stAfter{};
    u16 u16Ret = ReadRecord(u16After, &stAfter);
    if (u16Ret != 0) {
        return u16Ret;
    }
    stRec.u16Next = stAfter.u16Next;
    u16Ret = WriteRecord(u16Slot, stRec);
    if (u16Ret != 0) {
        return u16Ret;
    }
    stAfter.u16Next = u16Slot;
    return WriteRecord(u16After, stAfter);
}

// Adds the first record of an equipment that has no group yet. The record count is not raised
// here; StoreDefinitions does that once for all records of the command.
u16 BinRtDefFile::InsertGroup(u16 u16Slot, Record stRec)
{
    u16 u16Count = 0;
    u16 u16Head = kNone;
    u16 u16Ret = ReadHead(&u16Count, &u16Head);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u16Head == kNone) {
        // A single record points to itself, since the list is circular and has no end mark.
        stRec.u16Next = u16Slot;
        u16Ret = WriteRecord(u16Slot, stRec);
        return (u16Ret != 0) ? u16Ret : SetHead(u16Count, u16Slot);
    }
    /* after the last record of the first group */
    u16 u16Last = kNone;
    u16 u16FirstId = 0;
    // Placing the record behind the first group keeps each group in one piece and the head
    // unchanged: with groups 1 1 2 2, a new 3 gives 1 1 3 2 2. The 1 returned by the visitor just
    // ends the walk; u16Ret is for errors of the walk itself.
    u16Ret = Walk(kNone, [&](u16 u16At, const Record &r) -> u16 {
        if (u16Last == kNone) {
            u16FirstId = r.u16EquipId;
        } else if (r.u16EquipId != u16FirstId) {
            return 1;
        }
        u16Last = u16At;
        return 0;
    });
    if (u16Ret != 0) {
        return u16Ret;
    }
    return InsertAfter(u16Last, u16Slot, stRec);
}

// u16Pred is the slot in front of u16Slot, or kNone when u16Slot is the head. stRec must be the
// current content of the slot, because its next field closes the gap. The count in the head is
// left to RemoveDefinitions.
u16 BinRtDefFile::Remove(u16 u16Pred, u16 u16Slot, const Record &stRec)
{
    u16 u16Ret = 0;
    if (u16Pred == kNone) {
        u16 u16Count = 0;
        u16 u16Head = kNone;
        u16Ret = ReadHead(&u16Count, &u16Head);
        if (u16Ret != 0) {
            return u16Ret;
        }
        u16 u16Last = kNone;
        // Removing the head also changes the last record, which points to it. That record is found
        // by walking once round, before the links are touched.
        u16Ret = Walk(kNone, [&](u16 u16At, const Record &) -> u16 {
            u16Last = u16At;
            return 0;
        });
        if (u16Ret != 0) {
            return u16Ret;
        }
        // A head that points to itself is the only record, and the list becomes empty. Otherwise,
        // with 12 to 19 to 26 and back to 12, removing 12 makes 19 the head and lets 26 point to
        // 19.
        const u16 u16Next = (stRec.u16Next == u16Head) ? kNone : stRec.u16Next;
        u16Ret = SetHead(u16Count, u16Next);
        if (u16Ret == 0 && u16Next != kNone && u16Last != u16Slot) {
            Record stLast{};
            u16Ret = ReadRecord(u16Last, &stLast);
            if (u16Ret == 0) {
                stLast.u16Next = u16Next;
                u16Ret = WriteRecord(u16Last, stLast);
            }
        }
    } else {
        Record stPred{};
        u16Ret = ReadRecord(u16Pred, &stPred);
        if (u16Ret == 0) {
            // This also covers the last record of the list: its next field is the head, so the
            // predecessor then closes the circle.
            stPred.u16Next = stRec.u16Next;
            u16Ret = WriteRecord(u16Pred, stPred);
        }
    }
    // The slot is freed last, when no record leads to it any more; if relinking failed it keeps
    // its content.
    return (u16Ret != 0) ? u16Ret : FreeSlot(u16Slot);
}

/* ---- the monitor ---- */

CBinRealtimeMonitor *CBinRealtimeMonitor::GetInstance()
{
    static CBinRealtimeMonitor *s_pInstance = new (std::nothrow) CBinRealtimeMonitor;
    return s_pInstance;
}

// Returns 19 when there is no monitor instance, otherwise the result of Init.
u16 BinRealtimeMonitorInit(CBinFrame *pCore)
{
    CBinRealtimeMonitor *pMon = CBinRealtimeMonitor::GetInstance();
    return (pMon != nullptr) ? pMon->Init(pCore) : 19;
}

void BinRealtimeMonitorDetach(const CBinFrame *pCore)
{
    CBinRealtimeMonitor *pMon = CBinRealtimeMonitor::GetInstance();
    if (pMon != nullptr) {
        pMon->Detach(pCore);
    }
}

// The buffers go back to the memory handle they were taken from, so this has to run before Init
// stores a new one.
void CBinRealtimeMonitor::FreeReports()
{
    if (m_pPendingReport != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pPendingReport, __FILE__, __LINE__);
    }
    if (m_pSentReport != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pSentReport, __FILE__, __LINE__);
    }
    m_pPendingReport = nullptr;
    m_pSentReport = nullptr;
}

void CBinRealtimeMonitor::Detach(const CBinFrame *pCore)
{
    // A frame that is not the attached one must not stop the monitor for the frame that is.
    if (pCore == nullptr || pCore != m_pBinFrame) {
        return;
    }
    m_RequestList.Clear();
    FreeReports();
    m_DefFile.Close();
    m_u8WaitAck = 0;
    m_u16BatchTicks = 0;
    m_u16ResendTicks = 0;
    m_u16LastWord = 0;
    m_u8Suspended = 0;
    m_u8SlowReport = 0;
    // Cleared last. With no frame, OnNmsCommand, OnTick, OwnsSignalReport and RegisterEquipSignals
    // do nothing, so the monitor stays idle until the next Init.
    m_pBinFrame = nullptr;
}

u16 CBinRealtimeMonitor::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return kResNoCore;
    }
    // Releases what belongs to the earlier frame while its memory handle is still stored; without
    // an earlier frame the call returns at once.
    Detach(m_pBinFrame);
    m_pBinFrame = pCore;
    m_u32MemHandle = pCore->GetMemHandle();
    m_RequestList.SetMemHandle(m_u32MemHandle);
    // The suspend state is kept in the configuration by OnStartSuspendCmd, so it is restored here
    // after a restart.
    if (pCore->ReadCfgInfo(BIN_CFG_AT_SUSPENDED, 1, &m_u8Suspended) != 0) {
        return kResSuspendRead;
    }
    BIN_LOG(IVRA_LOG_WRN, "MonSuspend %d", m_u8Suspended);
    m_DefFile.SetCore(pCore);
    return m_DefFile.Open();
}

// Recognises a command sent again by its word and remembers just the latest one, shared by all
// command types that ask here. Words 7, 7 drop the second command, while 7, 8, 7 run all three. A
// repeated command is not answered a second time.
bool CBinRealtimeMonitor::Repeated(u16 u16Word)
{
    if (u16Word == m_u16LastWord) {
        return true;
    }
    m_u16LastWord = u16Word;
    return false;
}

u16 CBinRealtimeMonitor::OnNmsCommand(MsgHead *pstMsg, u16 u16Cmd)
{
    // The BIN_RECV offsets count from the start of the message, the reader from the start of the
    // payload, hence the subtraction.
    CPayloadReader rd(pstMsg);
    (void)rd.Skip(BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN);
    u16 u16Word = 0;
    if (!rd.GetU16BE(&u16Word) || m_pBinFrame == nullptr) {
        return kShort;
    }
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    // The length field counts four bytes more than the command's data: 10 means 6 bytes of data,
    // and anything below 4 is taken as no data. The result is checked against what was received
    // before a handler sees it.
    const u16 u16Body = Be16(pu8Payload + 2);
    const u32 u32Len = (u16Body >= 4) ? u16Body - 4u : 0u;
    if (u32Len > rd.Left()) {
        return kShort;
    }
    switch (u16Cmd) {
    case BIN_CMD_RT_SUBSCRIBE: return OnSubscribeCmd(rd.Cursor(), u32Len, u16Word);
    case BIN_CMD_RT_LIST: return OnListCmd(rd.Cursor(), u32Len, u16Word);
    case BIN_CMD_RT_VALUES: return OnQueryValuesCmd(u16Word);
    case BIN_CMD_RT_START:
    case BIN_CMD_RT_SUSPEND: return OnStartSuspendCmd(u16Cmd, u16Word);
    // The acknowledgement handler gets the whole message, because it finds its data at its own
    // offset.
    case BIN_CMD_RT_REPORT: return OnReportAck(pstMsg);
    default: return 0;
    }
}

/* ---- 0x109 ---- */

u16 CBinRealtimeMonitor::OnSubscribeCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word)
{
    // The word is recorded even when the command fails further down, so the NMS has to use a new
    // word for another attempt.
    if (Repeated(u16Word)) {
        return kResRepeatSub;
    }
    CPayloadReader rd(pu8Data, u32Len);
    const u8 u8Equips = rd.U8();
    u16 u16Ret = rd.Ok() ? 0 : kShort;
    for (u8 e = 0; e < u8Equips && u16Ret == 0; ++e) {
        u16 u16Id = 0;
        (void)rd.GetU16BE(&u16Id);
        const u8 u8N = rd.U8();
        // Four bytes per signal: signal id (2, big-endian), operation, report mode. Take returns
        // null when the command is shorter than its count says.
        const u8 *pu8Entries = rd.Take(4u * u8N);
        if (pu8Entries == nullptr) {
            u16Ret = kShort;
            break;
        }
        // One request for each equipment of the command, all with the same word. OnSubscribeAnswer
        // uses the word to see when the command as a whole is complete.
        SubRequest *pReq = static_cast<SubRequest *>(m_RequestList.Insert(static_cast<u16>(sizeof(SubRequest) + 4u * u8N)));
        if (pReq == nullptr) {
            u16Ret = kResReqMem;
            break;
        }
        pReq->u16Word = u16Word;
        pReq->u16EquipId = u16Id;
        pReq->u16N = u8N;
        for (u8 i = 0; i < u8N; ++i) {
            const u8 *p = pu8Entries + 4u * i;
            SubEntry &entry = pReq->Entries()[i];
            entry.u16Sig = Be16(p);
            entry.u8Op = p[2];
            entry.u8Mode = p[3];
            if (entry.u8Op != 0) {
                ++pReq->u8UnsubCount;
            } else {
                ++pReq->u8SubCount;
            }
        }
        // A request has up to two messages to the equipment manager, first the unsubscriptions and
        // then the subscriptions. A part without signals is marked done at once, because no answer
        // will arrive to do it.
        if (pReq->u8UnsubCount != 0) {
            u16Ret = SendSigRequest(0, pReq->u8UnsubCount, pReq);
        } else {
            pReq->u16State |= 2u;
        }
        if (u16Ret == 0 && pReq->u8SubCount != 0) {
            u16Ret = SendSigRequest(IVRA_MSG_EQ_REG_EQUIP_SIG, pReq->u8SubCount, pReq);
        } else if (u16Ret == 0) {
            pReq->u16State |= 1u;
        }
    }
    // One failure gives up the whole command. Answers to messages already queued then find no
    // request and end with kResNoReq.
    if (u16Ret != 0) {
        (void)m_RequestList.RemoveIf(PredWord, u16Word);
    }
    return u16Ret;
}

// u16Type also chooses the entries to send. u8Count must be the exact number of entries of that
// kind, because it sets the message size while the loop below writes all that match; 3 signals
// take 4 + 6 = 10 bytes.
u16 CBinRealtimeMonitor::SendSigRequest(u16 u16Type, u8 u8Count, void *pRequest)
{
    SubRequest *pReq = static_cast<SubRequest *>(pRequest);
    const bool bSub = u16Type == IVRA_MSG_EQ_REG_EQUIP_SIG;
    BIN_LOG(IVRA_LOG_ERR, "%cDyn %x, %d", bSub ? '+' : '-', pReq->u16EquipId, u8Count);
    const u16 u16Seq = m_pBinFrame->NextMsgSeq();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, u16Type, u16Seq, static_cast<u16>(4u + 2u * u8Count));
    if (pstMsg == nullptr) {
        return kResMsg;
    }
    // The sequence number is stored in the request, since it is what later ties the answer to it.
    if (bSub) {
        pReq->u16SubSeq = u16Seq;
    } else {
        pReq->u16UnsubSeq = u16Seq;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(pReq->u16EquipId, &p);
    IVRA_PutU16LE(u8Count, &p);
    for (u16 i = 0; i < pReq->u16N; ++i) {
        const SubEntry &entry = pReq->Entries()[i];
        // True for a subscribe entry in a subscription and for an unsubscribe entry in an
        // unsubscription.
        if ((entry.u8Op != 0) != bSub) {
            IVRA_PutU16LE(entry.u16Sig, &p);
        }
    }
    // The part goes into the upper half, 0 for subscribe and 1 for unsubscribe, and the sequence
    // number into the lower: an unsubscription with sequence 0x25 gives 0x10025. OnSubscribeAnswer
    // takes it apart again.
    const uintptr_t uCtx = (static_cast<uintptr_t>(bSub ? 0u : 1u) << 16) | u16Seq;
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u16 u16Ret = m_pBinFrame->AddPendingRequest(kEquip, pstMsg, SubscribeAnswer, pReq->u16Word, uCtx,
                                                       bSub ? kSubTicks : 0);
    // A message that was not accepted as pending still belongs to this method.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CBinRealtimeMonitor::OnSubscribeAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    const u16 u16Part = static_cast<u16>(uCtx >> 16);
    const u16 u16Seq = static_cast<u16>(uCtx & 0xFFFFu);
    u16 u16Result = 0;
    // Without an answer a subscription has failed, but an unsubscription counts as done, so its
    // definitions are removed from the file all the same.
    if (u8TimedOut != 0) {
        u16Result = (u16Part == 0) ? 1 : 0;
    } else {
        CPayloadReader rd(pstAnswer);
        u16Result = rd.U16();
        u16Result = rd.Ok() ? u16Result : 1;
    }
    SubRequest *pReq = nullptr;
    for (UniListNode *pNode = m_RequestList.GetHead(); pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        SubRequest *p = static_cast<SubRequest *>(CUnidirectionalList::Payload(pNode));
        // All requests of one command share the word, so the sequence number of the matching part
        // singles out the one that was answered.
        if (p->u16Word == u16Word && ((u16Part == 0) ? p->u16SubSeq : p->u16UnsubSeq) == u16Seq) {
            pReq = p;
            break;
        }
    }
    if (pReq == nullptr) {
        return kResNoReq;
    }
    pReq->u16State |= (u16Part == 0) ? 1u : 2u;
    const u16 u16FailBit = (u16Part == 0) ? 4u : 8u;
    // The file follows the equipment manager: definitions are stored or removed after it has
    // accepted the change. A failure to write the file makes the part fail as well.
    if (u16Result == 0) {
        u16Result = (u16Part == 0) ? StoreDefinitions(pReq) : RemoveDefinitions(pReq);
    }
    if (u16Result != 0) {
        pReq->u16State |= u16FailBit;
        BIN_LOG(IVRA_LOG_ERR, "%x fail@ %d", pReq->u16EquipId, u16Result);
    } else {
        pReq->u16State &= static_cast<u16>(~u16FailBit);
    }
    // Sums up the requests of this command and returns early while one still waits for an answer.
    // States 3 and 3 give outcome 0, 3 and 7 give 1, 7 and 11 give 2; one failed part is enough to
    // make a request count as failed.
    bool bAllFailed = true;
    bool bAnyFailed = false;
    for (UniListNode *pNode = m_RequestList.GetHead(); pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        const SubRequest *p = static_cast<const SubRequest *>(CUnidirectionalList::Payload(pNode));
        if (p->u16Word != u16Word) {
            continue;
        }
        if ((p->u16State & 3u) != 3u) {
            return 0;
        }
        const bool bFailed = (p->u16State & 12u) != 0;
        bAnyFailed = bAnyFailed || bFailed;
        bAllFailed = bAllFailed && bFailed;
    }
    return FinishRequest(bAllFailed ? 2 : (bAnyFailed ? 1 : 0), u16Word);
}

// Outcome 0 means all done, 2 means all failed, and both are answered with that single byte.
// Outcome 1 needs the list of failed signals, which is read from the requests, so they are removed
// after the answer is built.
u16 CBinRealtimeMonitor::FinishRequest(u8 u8Outcome, u16 u16Word)
{
    if (m_RequestList.Find(PredWord, u16Word) == nullptr) {
        return kResNoWord;
    }
    u16 u16Ret = 0;
    if (u8Outcome == 1) {
        u16Ret = SendPartialAnswer(u16Word);
    } else {
        (void)m_pBinFrame->SendNmsAnswerByte(BIN_CMD_RT_SUBSCRIBE, u16Word, u8Outcome, __FILE__, __LINE__);
    }
    (void)m_pBinFrame->LogOperation("Sig subscribe", nullptr, u8Outcome);
    BIN_LOG(IVRA_LOG_ERR, "RegEnd %x, %d", u16Word, u8Outcome);
    (void)m_RequestList.RemoveIf(PredWord, u16Word);
    return u16Ret;
}

u16 CBinRealtimeMonitor::SendPartialAnswer(u16 u16Word)
{
    u16 u16Reqs = 0;
    u32 u32Sigs = 0;
    // The first pass finds the size of the answer and the second writes it. Both have to select
    // the same signals: subscribe entries under state bit 2 and unsubscribe entries under bit 3.
    // One failed request with 2 signals takes 2 + 3 + 4 = 9 bytes.
    for (UniListNode *pNode = m_RequestList.GetHead(); pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        const SubRequest *p = static_cast<const SubRequest *>(CUnidirectionalList::Payload(pNode));
        if (p->u16Word == u16Word && (p->u16State & 12u) != 0) {
            ++u16Reqs;
            u32Sigs += ((p->u16State & 4u) ? p->u8SubCount : 0u) + ((p->u16State & 8u) ? p->u8UnsubCount : 0u);
        }
    }
    BIN_LOG(IVRA_LOG_ERR, "handle %x, fail equipNum %d, sigNum %d", u16Word, u16Reqs, u32Sigs);
    u8 *p = nullptr;
    MsgHead *pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_RT_SUBSCRIBE, u16Word, 2u + 3u * u16Reqs + 2u * u32Sigs, &p);
    if (pstMsg == nullptr) {
        return kResPartial;
    }
    *p++ = 1;
    *p++ = static_cast<u8>(u16Reqs);
    for (UniListNode *pNode = m_RequestList.GetHead(); pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        SubRequest *pReq = static_cast<SubRequest *>(CUnidirectionalList::Payload(pNode));
        if (pReq->u16Word != u16Word || (pReq->u16State & 12u) == 0) {
            continue;
        }
        IVRA_PutU16BE(pReq->u16EquipId, &p);
        // The count byte is reserved here and raised as the matching entries are written.
        u8 *pu8Count = p++;
        *pu8Count = 0;
        for (u16 i = 0; i < pReq->u16N; ++i) {
            const SubEntry &entry = pReq->Entries()[i];
            if ((entry.u8Op == 0 && (pReq->u16State & 4u)) || (entry.u8Op != 0 && (pReq->u16State & 8u))) {
                IVRA_PutU16BE(entry.u16Sig, &p);
                ++*pu8Count;
            }
        }
    }
    return (m_pBinFrame->SendNmsMsg(pstMsg) == 0) ? 0 : kResPartial;
}

u16 CBinRealtimeMonitor::StoreDefinitions(void *pRequest)
{
    SubRequest *pReq = static_cast<SubRequest *>(pRequest);
    const u16 u16Id = pReq->u16EquipId;
    u16 u16Group = BinRtDefFile::kNone;
    // Finds the first record of the equipment, if it has a group. Returning 1 stops the walk and
    // is not an error.
    u16 u16Ret = m_DefFile.Walk(BinRtDefFile::kNone, [&](u16 u16At, const BinRtDefFile::Record &r) -> u16 {
        if (r.u16EquipId == u16Id) {
            u16Group = u16At;
            return 1;
        }
        return 0;
    });
    u16 u16Inserted = 0;
    for (u16 i = 0; i < pReq->u16N && u16Ret == 0; ++i) {
        const SubEntry &entry = pReq->Entries()[i];
        if (entry.u8Op != 0) {
            continue;
        }
        bool bHeld = false;
        if (u16Group != BinRtDefFile::kNone) {
            // Looks for the signal within the group alone and stops at the first other equipment,
            // which works because the records of one equipment lie together. A signal already held
            // keeps its record, including the report mode stored earlier.
            u16Ret = m_DefFile.Walk(u16Group, [&](u16, const BinRtDefFile::Record &r) -> u16 {
                if (r.u16EquipId != u16Id) {
                    return 1;
                }
                bHeld = bHeld || r.u16SigId == entry.u16Sig;
                return bHeld ? 1 : 0;
            });
        }
        if (u16Ret != 0 || bHeld) {
            continue;
        }
        u16 u16Slot = 0;
        u16Ret = m_DefFile.FindFreeSlot(&u16Slot);
        if (u16Ret == 0) {
            const BinRtDefFile::Record stRec = {u16Id, entry.u16Sig, 0, entry.u8Mode};
            // The first record of a new group becomes the anchor for the rest. Later ones go
            // directly behind it, so the search above also finds signals stored a moment ago and a
            // signal repeated in the command is stored once.
            if (u16Group == BinRtDefFile::kNone) {
                u16Ret = m_DefFile.InsertGroup(u16Slot, stRec);
                u16Group = u16Slot;
            } else {
                u16Ret = m_DefFile.InsertAfter(u16Group, u16Slot, stRec);
            }
        }
        BIN_LOG(IVRA_LOG_ERR, "%s subscribe sig, equip id 0x%x,sig id 0x%x %s", m_pBinFrame->GetPeerName(), u16Id,
                entry.u16Sig, (u16Ret == 0) ? "suc" : "fail");
        if (u16Ret == 0) {
            ++u16Inserted;
        }
    }
    // Records linked before an error are in the list and have to be counted even if a later one
    // failed. The head is read again because InsertGroup may have set it. The first error is the
    // one returned.
    if (u16Inserted != 0 && u16Ret != BinRtDefFile::kDamaged) {
        u16 u16Count = 0;
        u16 u16Head = 0;
        const u16 u16HeadRet = m_DefFile.ReadHead(&u16Count, &u16Head);
        const u16 u16Write = (u16HeadRet != 0) ? u16HeadRet
                                               : m_DefFile.SetHead(static_cast<u16>(u16Count + u16Inserted), u16Head);
        u16Ret = (u16Ret != 0) ? u16Ret : u16Write;
    }
    return u16Ret;
}

u16 CBinRealtimeMonitor::RemoveDefinitions(void *pRequest)
{
    SubRequest *pReq = static_cast<SubRequest *>(pRequest);
    const u16 u16Id = pReq->u16EquipId;
    u16 u16Group = BinRtDefFile::kNone;
    u16 u16Pred = BinRtDefFile::kNone;
    u16 u16Prev = BinRtDefFile::kNone;
    // Finds the first record of the group and the record in front of it. The predecessor stays
    // kNone when the group starts at the head, which is just how Remove expects it.
    u16 u16Ret = m_DefFile.Walk(BinRtDefFile::kNone, [&](u16 u16At, const BinRtDefFile::Record &r) -> u16 {
        if (r.u16EquipId == u16Id) {
            u16Group = u16At;
            u16Pred = u16Prev;
            return 1;
        }
        u16Prev = u16At;
        return 0;
    });
    u16 u16Removed = 0;
    u16 u16At = u16Group;
    // The loop follows the links itself, because Remove changes them on the way. The number of
    // steps is limited to the number of slots, so a list that does not close cannot hold it. The
    // head is read in each step, since removing the first record moves it.
    for (u16 u16Steps = 0; u16Ret == 0 && u16At != BinRtDefFile::kNone && u16Steps < m_DefFile.SlotCount(); ++u16Steps) {
        u16 u16Count = 0;
        u16 u16Head = 0;
        BinRtDefFile::Record stRec{};
        u16Ret = m_DefFile.ReadHead(&u16Count, &u16Head);
        if (u16Ret == 0) {
            u16Ret = m_DefFile.ReadRecord(u16At, &stRec);
        }
        if (u16Ret != 0 || stRec.u16EquipId != u16Id) {
            break;
        }
        // The successor is taken before Remove fills the slot with 0xFF. Reaching the head again
        // means the circle is complete.
        const u16 u16Next = (stRec.u16Next == u16Head) ? BinRtDefFile::kNone : stRec.u16Next;
        bool bMatch = false;
        for (u16 i = 0; i < pReq->u16N && !bMatch; ++i) {
            bMatch = pReq->Entries()[i].u8Op == 1 && pReq->Entries()[i].u16Sig == stRec.u16SigId;
        }
        if (bMatch) {
            u16Ret = m_DefFile.Remove(u16Pred, u16At, stRec);
            BIN_LOG(IVRA_LOG_ERR, "%s unsubscribe sig, equip id 0x%x,sig id 0x%x %s", m_pBinFrame->GetPeerName(),
                    u16Id, stRec.u16SigId, (u16Ret == 0) ? "suc" : "fail");
            if (u16Ret == 0) {
                ++u16Removed;
            }
        } else {
            // The predecessor moves on just past records that stay; after a removal the same one
            // precedes the next record.
            u16Pred = u16At;
        }
        u16At = u16Next;
    }
    if (u16Removed != 0 && u16Ret != BinRtDefFile::kDamaged) {
        u16 u16Count = 0;
        u16 u16Head = 0;
        const u16 u16HeadRet = m_DefFile.ReadHead(&u16Count, &u16Head);
        // A count in the file that is lower than the number removed gives 0 instead of wrapping
        // round.
        const u16 u16NewCount = (u16Count > u16Removed) ? static_cast<u16>(u16Count - u16Removed) : 0;
        const u16 u16Write = (u16HeadRet != 0) ? u16HeadRet : m_DefFile.SetHead(u16NewCount, u16Head);
        u16Ret = (u16Ret != 0) ? u16Ret : u16Write;
    }
    return u16Ret;
}

/* ---- the subscription list ---- */

u16 CBinRealtimeMonitor::BuildList(u16 u16Filter, u8 *pu8Out, u32 u32Size, u16 *pu16Equips, u16 *pu16Sigs,
                                   u32 *pu32Used)
{
    CBinConfigService *pSvc = CBinConfigService::GetInstance();
    ListWriter w{pu8Out, u32Size};
    /* the groups of the file, of the equipment the configuration service knows */
    u16 u16Current = 0xFFFF;
    // Records of one equipment come in a row, so the lookup is done once at the start of a group.
    // While bListed is false the rest of the group is passed over, either as unknown or as
    // excluded by the filter.
    bool bListed = false;
    u16 u16Ret = m_DefFile.Walk(BinRtDefFile::kNone, [&](u16, const BinRtDefFile::Record &r) -> u16 {
        if (r.u16EquipId != u16Current || !bListed) {
            if (r.u16EquipId == u16Current) {
                return 0;
            }
            u16Current = r.u16EquipId;
            const BinCfgEquipNode *pNode = pSvc->FindEquip(r.u16EquipId);
            bListed = pNode != nullptr && (u16Filter == kAll || u16Filter == r.u16EquipId);
            if (!bListed) {
                return 0;
            }
            // Static signals are placed in front of the stored ones under the same entry, so the
            // equipment has a single entry. Two static signals and one stored signal make 3 + 6 =
            // 9 bytes.
            w.Begin(r.u16EquipId);
            u16 u16N = 0;
            const BinRtStaticSig *pStatic = BinRtStaticSignals(m_pBinFrame, pNode->u16EquipType, &u16N);
            for (u16 i = 0; i < u16N; ++i) {
                w.Sig(pStatic[i].u16SigId);
            }
        }
        w.Sig(r.u16SigId);
        return 0;
    });
    // After an error of the walk the outputs are not set, so callers start them at 0.
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* then the equipment without records that have static signals */
    for (UniListNode *pNode = pSvc->FirstNode(); pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        const BinCfgEquipNode *pEquip = static_cast<const BinCfgEquipNode *>(CUnidirectionalList::Payload(pNode));
        if (u16Filter != kAll && u16Filter != pEquip->u16EquipId) {
            continue;
        }
        u16 u16N = 0;
        const BinRtStaticSig *pStatic = BinRtStaticSignals(m_pBinFrame, pEquip->u16EquipType, &u16N);
        if (u16N == 0) {
            continue;
        }
        bool bInFile = false;
        // Equipment with records got its static signals in the first part; without this search it
        // would be listed twice.
        u16Ret = m_DefFile.Walk(BinRtDefFile::kNone, [&](u16, const BinRtDefFile::Record &r) -> u16 {
            bInFile = r.u16EquipId == pEquip->u16EquipId;
            return bInFile ? 1 : 0;
        });
        if (u16Ret != 0) {
            return u16Ret;
        }
        if (bInFile) {
            continue;
        }
        w.Begin(pEquip->u16EquipId);
        for (u16 i = 0; i < u16N; ++i) {
            w.Sig(pStatic[i].u16SigId);
        }
    }
    *pu16Equips = w.u16Equips;
    *pu16Sigs = w.u16Sigs;
    *pu32Used = w.u32Used;
    return w.bFull ? kResListMem : 0;
}

// Runs the list without a buffer. From the two counts the callers work out the exact size, 3 bytes
// per equipment and 2 per signal, for the second run.
u16 CBinRealtimeMonitor::CountList(u16 u16Filter, u16 *pu16Equips, u16 *pu16Sigs)
{
    u32 u32Used = 0;
    const u16 u16Ret = BuildList(u16Filter, nullptr, 0, pu16Equips, pu16Sigs, &u32Used);
    if (u16Ret == 0) {
        BIN_LOG(IVRA_LOG_ERR, "syn %d, %d", *pu16Equips, *pu16Sigs);
    }
    return u16Ret;
}

u16 CBinRealtimeMonitor::OnListCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word)
{
    if (Repeated(u16Word)) {
        return kResRepeatList;
    }
    CPayloadReader rd(pu8Data, u32Len);
    u16 u16Filter = 0;
    if (!rd.GetU16BE(&u16Filter)) {
        (void)m_pBinFrame->SendNmsAnswerByte(BIN_CMD_RT_LIST, u16Word, 1, __FILE__, __LINE__);
        return kShort;
    }
    u16 u16Equips = 0;
    u16 u16Sigs = 0;
    u16 u16Ret = CountList(u16Filter, &u16Equips, &u16Sigs);
    u8 *p = nullptr;
    MsgHead *pstMsg = nullptr;
    if (u16Ret == 0) {
        const u32 u32ListLen = 3u * u16Equips + 2u * u16Sigs;
        pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_RT_LIST, u16Word, 2u + u32ListLen, &p);
        // The number of equipments is sent in one byte, so a list of more than 255 is answered as
        // a failure. The message, if there is one, is released below.
        if (pstMsg == nullptr || u16Equips > 255) {
            u16Ret = kResListMem;
        } else {
            *p++ = 0;
            *p++ = static_cast<u8>(u16Equips);
            u32 u32Used = 0;
            u16Ret = BuildList(u16Filter, p, u32ListLen, &u16Equips, &u16Sigs, &u32Used);
        }
        if (u16Ret == 0) {
            u16Ret = (m_pBinFrame->SendNmsMsg(pstMsg) == 0) ? 0 : kResPost;
            // SendNmsMsg has taken the message over, whatever it returned, so it must not be
            // released below.
            pstMsg = nullptr;
        }
        if (pstMsg != nullptr) {
            IVRA_MsgFree(pstMsg);
        }
    }
    // Failures from counting, memory, building and sending all end here with the one-byte answer
    // 1.
    if (u16Ret != 0) {
        (void)m_pBinFrame->SendNmsAnswerByte(BIN_CMD_RT_LIST, u16Word, 1, __FILE__, __LINE__);
    }
    return u16Ret;
}

/* ---- 0x10A ---- */

u16 CBinRealtimeMonitor::OnQueryValuesCmd(u16 u16Word)
{
    if (Repeated(u16Word)) {
        return kResRepeatValues;
    }
    u16 u16Equips = 0;
    u16 u16Sigs = 0;
    u16 u16Ret = CountList(kAll, &u16Equips, &u16Sigs);
    const u32 u32ListLen = 3u * u16Equips + 2u * u16Sigs;
    // With nothing subscribed no buffer is needed, and the request still goes out with a count of
    // 0, so the NMS gets a regular answer.
    u8 *pu8List = (u16Ret == 0 && u32ListLen != 0)
                      ? static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32ListLen, __FILE__, __LINE__))
                      : nullptr;
    if (u16Ret == 0 && u32ListLen != 0 && pu8List == nullptr) {
        u16Ret = kResListMem;
    }
    u32 u32Used = 0;
    if (u16Ret == 0 && pu8List != nullptr) {
        u16Ret = BuildList(kAll, pu8List, u32ListLen, &u16Equips, &u16Sigs, &u32Used);
    }
    MsgHead *pstMsg = nullptr;
    if (u16Ret == 0) {
        // Two bytes for the count and four per signal have to fit a 16-bit length: 16383 signals
        // take 65534 bytes, one more would not fit.
        pstMsg = (2u + 4u * u16Sigs <= 0xFFFFu) ? IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_GET_SIG_VALUES,
                                                               m_pBinFrame->NextMsgSeq(),
                                                               static_cast<u16>(2u + 4u * u16Sigs))
                                               : nullptr;
        if (pstMsg == nullptr) {
            u16Ret = kResValuesMsg;
        }
    }
    if (pstMsg != nullptr) {
        u8 *p = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Sigs, &p);
        CPayloadReader rd(pu8List, u32Used);
        for (u16 e = 0; e < u16Equips; ++e) {
            u16 u16Id = 0;
            (void)rd.GetU16BE(&u16Id);
            const u8 u8N = rd.U8();
            // The grouped big-endian list is unfolded into little-endian pairs, with the equipment
            // id repeated for each signal.
            for (u8 i = 0; i < u8N; ++i) {
                u16 u16Sig = 0;
                (void)rd.GetU16BE(&u16Sig);
                IVRA_PutU16LE(u16Id, &p);
                IVRA_PutU16LE(u16Sig, &p);
            }
        }
        const uintptr_t uCtx = (static_cast<uintptr_t>(u16Equips) << 16) | pstMsg->u16Sequence;
        IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        if (m_pBinFrame->AddPendingRequest(kEquip, pstMsg, ValuesAnswer, u16Word, uCtx, kSubTicks) != 0) {
            IVRA_MsgFree(pstMsg);
            u16Ret = kResPost;
        }
    }
    if (pu8List != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, pu8List, __FILE__, __LINE__);
    }
    if (u16Ret != 0) {
        /* a failure of the unit's own (memory, sending) keeps the subscriptions */
        (void)m_pBinFrame->SendNmsAnswerByte(BIN_CMD_RT_VALUES, u16Word, 1, __FILE__, __LINE__);
    }
    return u16Ret;
}

u16 CBinRealtimeMonitor::OnValuesAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t)
{
    u16 u16Ret = 0;
    if (u8TimedOut != 0) {
        /* no answer says nothing about the subscriptions: they are kept */
        u16Ret = kResValues;
    } else {
        CPayloadReader rd(pstAnswer);
        const u16 u16Result = rd.U16();
        if (!rd.Ok()) {
            u16Ret = kShort;
        } else if (u16Result != 0) {
            /* the equipment manager refused the list: a stored record names what it does not have */
            u16Ret = kResValues;
            // This removes the defined subscriptions of all equipment, not just the one refused.
            // The file is created empty at the next access.
            m_DefFile.Delete(u16Ret, __LINE__);
        } else {
            u16Ret = SendValuesAnswer(pstAnswer, u16Word, 0);
        }
    }
    if (u16Ret != 0) {
        (void)m_pBinFrame->SendNmsAnswerByte(BIN_CMD_RT_VALUES, u16Word, 1, __FILE__, __LINE__);
    }
    return u16Ret;
}

u16 CBinRealtimeMonitor::SendValuesAnswer(const MsgHead *pstAnswer, u16 u16Word, u16)
{
    CPayloadReader rd(pstAnswer);
    (void)rd.Skip(2);
    const u16 u16N = rd.U16();
    /* first the entries: a new one at every change of equipment (and after 255 values) */
    CPayloadReader scan = rd;
    u16 u16Entries = 0;
    u16 u16Prev = 0;
    u16 u16InEntry = 0;
    for (u16 i = 0; i < u16N; ++i) {
        const u16 u16Id = scan.U16();
        (void)scan.U16();
        const u16 u16Len = scan.U16();
        if (!scan.Skip(u16Len)) {
            return kShort;
        }
        // The answer has a fixed 4-byte field for a value, and PutValueBe does not check the
        // length.
        if (u16Len > 4) {
            return kResTooLong;
        }
        // The condition must divide the values in the same way as the writing loop, because the
        // message size depends on the number of entries. 300 values of one equipment make two
        // entries, of 255 and 45 values.
        if (i == 0 || u16Id != u16Prev || u16InEntry == 255) {
            ++u16Entries;
            u16InEntry = 0;
        }
        ++u16InEntry;
        u16Prev = u16Id;
    }
    if (u16Entries > 255) {
        return kResMsg;
    }
    u8 *p = nullptr;
    // Result, time stamp and entry count take 1 + 9 + 1 = 11 bytes, each entry adds 3 and each
    // value 6. Two equipments with three values together take 11 + 6 + 18 = 35.
    MsgHead *pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_RT_VALUES, u16Word, 11u + 3u * u16Entries + 6u * u16N, &p);
    if (pstMsg == nullptr) {
        return kResMsg;
    }
    *p++ = 0;
    BinPutTimeStamp(m_pBinFrame, &p);
    *p++ = static_cast<u8>(u16Entries);
    u8 *pu8Count = nullptr;
    for (u16 i = 0; i < u16N; ++i) {
        const u16 u16Id = rd.U16();
        const u16 u16Sig = rd.U16();
        const u16 u16Len = rd.U16();
        const u8 *pu8Value = rd.Take(u16Len);
        // The null test opens the first entry. Comparing the ids would not be enough, since
        // u16Prev still holds the last equipment of the scan.
        if (pu8Count == nullptr || u16Id != u16Prev || *pu8Count == 255) {
            IVRA_PutU16BE(u16Id, &p);
            pu8Count = p++;
            *pu8Count = 0;
        }
        u16Prev = u16Id;
        ++*pu8Count;
        IVRA_PutU16BE(u16Sig, &p);
        PutValueBe(p, pu8Value, u16Len);
        p += 4;
    }
    return (m_pBinFrame->SendNmsMsg(pstMsg) == 0) ? 0 : kResValuesSend;
}

/* ---- 0x105 and 0x106 ---- */

u16 CBinRealtimeMonitor::OnStartSuspendCmd(u16 u16Cmd, u16 u16Word)
{
    if (Repeated(u16Word)) {
        return kResRepeatStart;
    }
    const u8 u8New = (u16Cmd == BIN_CMD_RT_SUSPEND) ? 1 : 0;
    u8 u8Answer = 0;
    // A command for the state already in force changes nothing and is answered with success.
    if (u8New != m_u8Suspended) {
        const u16 u16Stored = m_pBinFrame->WriteCfgInfo(BIN_CFG_AT_SUSPENDED, 1, &u8New);
        const char *pszWhat = (u8New != 0) ? "suspend" : "start";
        BIN_LOG(IVRA_LOG_ERR, "%s", pszWhat);
        (void)m_pBinFrame->LogOperation("Realtime mointor", pszWhat, u16Stored);
        // The new state takes effect after it has been stored, so the running state and the one
        // read at the next start agree. A failed write is answered with 1 and leaves the state as
        // it was.
        if (u16Stored != 0) {
            u8Answer = 1;
        } else {
            m_u8Suspended = u8New;
            // Starting again registers all subscriptions with the equipment manager and returns to
            // the normal batch interval.
            if (u8New == 0) {
                (void)RegisterEquipSignals(kAll);
                m_u8SlowReport = 0;
            }
        }
    }
    return m_pBinFrame->SendNmsAnswerByte(u16Cmd, u16Word, u8Answer, __FILE__, __LINE__);
}

u16 CBinRealtimeMonitor::RegisterEquipSignals(u16 u16EquipId)
{
    if (m_pBinFrame == nullptr) {
        return 0;
    }
    u16 u16Equips = 0;
    u16 u16Sigs = 0;
    u16 u16Ret = CountList(u16EquipId, &u16Equips, &u16Sigs);
    // With no signal to register there is no message to send and the result is 0.
    if (u16Ret != 0 || u16Sigs == 0) {
        return u16Ret;
    }
    const u32 u32ListLen = 3u * u16Equips + 2u * u16Sigs;
    u8 *pu8List = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32ListLen, __FILE__, __LINE__));
    if (pu8List == nullptr) {
        return kResListMem;
    }
    u32 u32Used = 0;
    u16Ret = BuildList(u16EquipId, pu8List, u32ListLen, &u16Equips, &u16Sigs, &u32Used);
    CPayloadReader rd(pu8List, u32Used);
    // Each equipment gets its own message. A failure ends the loop, and the registrations queued
    // before it stay in place.
    for (u16 e = 0; e < u16Equips && u16Ret == 0; ++e) {
        u16 u16Id = 0;
        (void)rd.GetU16BE(&u16Id);
        const u8 u8N = rd.U8();
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_EQ_REG_EQUIP_SIG, m_pBinFrame->NextMsgSeq(),
                                        static_cast<u16>(4u + 2u * u8N));
        if (pstMsg == nullptr) {
            u16Ret = kResMsg;
            break;
        }
        u8 *p = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Id, &p);
        IVRA_PutU16LE(u8N, &p);
        for (u8 i = 0; i < u8N; ++i) {
            u16 u16Sig = 0;
            (void)rd.GetU16BE(&u16Sig);
            IVRA_PutU16LE(u16Sig, &p);
        }
        IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        // The equipment id goes along as context, for the log entry of RegisterAnswer.
        if (m_pBinFrame->AddPendingRequest(kEquip, pstMsg, RegisterAnswer, 0, u16Id, kSubTicks) != 0) {
            IVRA_MsgFree(pstMsg);
            u16Ret = kResPost;
        }
    }
    QTA_MemFree_F(m_u32MemHandle, pu8List, __FILE__, __LINE__);
    return u16Ret;
}

/* ---- reports ---- */

u16 CBinRealtimeMonitor::GetReportMode(u16 u16EquipId, u16 u16SigId, u8 *pu8Mode)
{
    const BinCfgEquipNode *pNode = CBinConfigService::GetInstance()->FindEquip(u16EquipId);
    if (pNode == nullptr) {
        return kResNotMine;
    }
    u16 u16N = 0;
    // Static signals are looked up first, so their mode wins over a stored record of the same
    // signal, and they go on being reported while the monitor is suspended.
    const BinRtStaticSig *pStatic = BinRtStaticSignals(m_pBinFrame, pNode->u16EquipType, &u16N);
    for (u16 i = 0; i < u16N; ++i) {
        if (pStatic[i].u16SigId == u16SigId) {
            *pu8Mode = pStatic[i].u8Mode;
            return 0;
        }
    }
    if (m_u8Suspended != 0) {
        // Defined signals are not reported during a suspension. The callers take any result other
        // than 0 as not to be reported.
        return 255;
    }
    bool bFound = false;
    const u16 u16Ret = m_DefFile.Walk(BinRtDefFile::kNone, [&](u16, const BinRtDefFile::Record &r) -> u16 {
        if (r.u16EquipId == u16EquipId && r.u16SigId == u16SigId) {
            *pu8Mode = r.u8Mode;
            bFound = true;
            return 1;
        }
        return 0;
    });
    // An error of the walk is passed on as it is; a complete walk without a hit means that the
    // signal is not subscribed here.
    return (u16Ret != 0) ? u16Ret : (bFound ? 0 : kResNotMine);
}

u16 CBinRealtimeMonitor::OwnsSignalReport(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    const u16 u16Id = rd.U16();
    const u16 u16N = rd.U16();
    if (!rd.Ok() || m_pBinFrame == nullptr) {
        return 0;
    }
    // One signal that is not the monitor's makes the whole report someone else's. A report with a
    // count of 0 is accepted.
    for (u16 i = 0; i < u16N; ++i) {
        const u16 u16Sig = rd.U16();
        const u16 u16Len = rd.U16();
        u8 u8Mode = 0;
        if (!rd.Skip(u16Len) || GetReportMode(u16Id, u16Sig, &u8Mode) != 0) {
            return 0;
        }
    }
    return 1;
}

// Returns 1 when the value is to be reported and 0 when it is dropped. The slot holds the value
// last let through and not the last one received, so a slow drift adds up until it reaches the
// threshold. u16Len must not exceed 4; OnSignalReport checks that.
u8 CBinRealtimeMonitor::CheckDeadband(u16 u16EquipId, u16 u16SigId, u16 u16Len, u8 *pu8Value, u16 u16Initial)
{
    BinCfgEquipNode *pNode = CBinConfigService::GetInstance()->FindEquip(u16EquipId);
    if (pNode == nullptr) {
        return 0;
    }
    u16 u16N = 0;
    const BinRtDeadband *pBands = BinRtDeadbands(m_pBinFrame, pNode->u16EquipType, &u16N);
    u16 j = 0;
    while (j < u16N && pBands[j].u16SigId != u16SigId) {
        ++j;
    }
    // A signal without a dead-band is reported at each change and has no slot.
    if (j == u16N) {
        return 1;
    }
    const BinRtDeadband &band = pBands[j];
    u8 au8New[4] = {};
    memcpy(au8New, pu8Value, u16Len);
    const u32 u32New = Le32(au8New);
    u8 au8Slot[4];
    // The slot is read and written as bytes in little-endian order, the same order in which the
    // values arrive.
    memcpy(au8Slot, pNode->Slots() + j, 4);
    const u32 u32Last = Le32(au8Slot);
    auto store = [&](u32 u32Value) {
        u8 au8[4];
        u8 *p = au8;
        IVRA_PutU32LE(u32Value, &p);
        memcpy(pNode->Slots() + j, au8, 4);
    };
    // An initial report passes whatever the difference and sets the value that later ones are
    // compared with.
    if (u16Initial != 0) {
        store(u32New);
        return 1;
    }
    // An invalid reading is reported regardless of the threshold, and the marker in the slot makes
    // the first valid reading after it pass as well.
    if (IVRA_IsValidValue(band.u32DataType, au8New) == 0) {
        store(InvalidMarker(band.u32DataType));
        return 1;
    }
    if (IVRA_IsValidValue(band.u32DataType, au8Slot) == 0) {
        store(u32New);
        return 1;
    }
    switch (band.u32DataType) {
    case 1:
    case 3:
    case 5: {
        // The larger value is the minuend, so the unsigned difference cannot wrap. With 100 in the
        // slot and a threshold of 5, 104 is dropped and 105 is reported and stored.
        const u32 u32Diff = (u32New > u32Last) ? u32New - u32Last : u32Last - u32New;
        if (u32Diff < band.u32Threshold) {
            return 0;
        }
        store(u32New);
        return 1;
    }
    case 2:
    case 4:
    case 7: {
        /* 1 and 2 bytes widen without sign extension */
        const s64 s64New = (u16Len >= 4) ? static_cast<s32>(u32New) : static_cast<s64>(u32New);
        const s64 s64Last = static_cast<s32>(u32Last);
        // 64 bits hold the difference of any two 32-bit values, such as 4294967295 between the two
        // extremes.
        const s64 s64Diff = (s64New > s64Last) ? s64New - s64Last : s64Last - s64New;
        if (s64Diff < static_cast<s32>(band.u32Threshold)) {
            return 0;
        }
        store(u32New);
        return 1;
    }
    case 8: {
        float fNew = 0;
        float fLast = 0;
        float fThreshold = 0;
        // For this type the value, the slot and the threshold all hold the bit pattern of a float,
        // so the bytes are copied and not converted.
        memcpy(&fNew, &u32New, 4);
        memcpy(&fLast, &u32Last, 4);
        memcpy(&fThreshold, &band.u32Threshold, 4);
        if (std::fabs(fNew - fLast) >= fThreshold) {
            store(u32New);
            return 1;
        }
        // A value inside the dead-band that rounds to zero at the signal's number of decimals is
        // still reported once, as an exact 0. With one decimal, a threshold of 0.5 and 0.4 in the
        // slot, 0.03 is sent as 0; a following 0.02 is dropped because the slot is 0 by then.
        CIvraCfg *pCfg = IvraGetCfgInstance();
        const u8 u8Dec = (pCfg != nullptr) ? pCfg->GetDecimals(pNode->u16EquipType, u16SigId) : 0;
        static const float kZeroBelow[4] = {0.5f, 0.05f, 0.005f, 0.0005f};
        if (std::fabs(fNew) < kZeroBelow[(u8Dec < 4) ? u8Dec : 3] && u32Last != 0) {
            memset(pu8Value, 0, u16Len);
            store(0);
            return 1;
        }
        return 0;
    }
    // Values of other types are dropped here; they pass just as an initial report or at a change
    // to or from invalid.
    default: return 0;
    }
}

u16 CBinRealtimeMonitor::OnSignalReport(const MsgHead *pstMsg, u16 u16Seq)
{
    CPayloadReader rd(pstMsg);
    const u16 u16Id = rd.U16();
    const u16 u16N = rd.U16();
    if (!rd.Ok()) {
        return kShort;
    }
    // Room for the case that all signals of the report are new entries of 7 bytes.
    u8 *pu8Scratch = (u16N != 0) ? static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, 7u * u16N, __FILE__, __LINE__))
                                 : nullptr;
    if (u16N != 0 && pu8Scratch == nullptr) {
        return kResNoMem;
    }
    u16 u16Ret = 0;
    u16 u16New = 0;
    for (u16 i = 0; i < u16N && u16Ret == 0; ++i) {
        const u16 u16Sig = rd.U16();
        const u16 u16Len = rd.U16();
        const u8 *pu8Src = rd.Take(u16Len);
        if (pu8Src == nullptr) {
            u16Ret = kShort;
            break;
        }
        if (u16Len > 4) {
            u16Ret = kResTooLong;
            break;
        }
        u8 au8Value[4] = {};
        memcpy(au8Value, pu8Src, u16Len);
        // The sequence number doubles as the mark of an initial report: anything but 0 lets the
        // values pass the dead-band. The value may be replaced by zero, so the copy and not the
        // message is used from here on.
        if (CheckDeadband(u16Id, u16Sig, u16Len, au8Value, u16Seq) == 0) {
            continue;
        }
        /* an entry of this signal waiting in the pending report takes the new value */
        u8 *pu8Entry = nullptr;
        if (m_pPendingReport != nullptr) {
            const u8 u8Blocks = m_pPendingReport[0];
            u8 *p = m_pPendingReport + kBufHead;
            // All blocks are searched, since an equipment with more than 255 entries has several.
            // A batch thus holds the latest value of a signal and not its history.
            for (u8 b = 0; b < u8Blocks && pu8Entry == nullptr; ++b) {
                const u16 u16BlockId = Be16(p);
                const u8 u8Count = p[2];
                p += 3;
                for (u8 k = 0; k < u8Count && u16BlockId == u16Id && pu8Entry == nullptr; ++k) {
                    if (Be16(p + kEntry * k) == u16Sig) {
                        pu8Entry = p + kEntry * k;
                    }
                }
                p += kEntry * u8Count;
            }
        }
        if (pu8Entry != nullptr) {
            PutValueBe(pu8Entry + 2, au8Value, u16Len);
            continue;
        }
        u8 u8Mode = 0;
        u16Ret = GetReportMode(u16Id, u16Sig, &u8Mode);
        // A signal that is not to be reported ends the processing, and the entries collected so
        // far are released without being merged.
        if (u16Ret != 0) {
            break;
        }
        u8 *q = pu8Scratch + kEntry * u16New;
        SetBe16(q, u16Sig);
        PutValueBe(q + 2, au8Value, u16Len);
        q[6] = u8Mode;
        ++u16New;
    }
    if (u16Ret == 0 && u16New != 0) {
        // Merge takes at most 255 entries, the limit of a block's count byte: 600 new entries go
        // in as 255, 255 and 90.
        u16Ret = Merge(u16Id, pu8Scratch, static_cast<u8>((u16New > 255) ? 255 : u16New));
        for (u16 u16Done = 255; u16Ret == 0 && u16Done < u16New; u16Done = static_cast<u16>(u16Done + 255)) {
            const u16 u16Left = static_cast<u16>(u16New - u16Done);
            u16Ret = Merge(u16Id, pu8Scratch + kEntry * u16Done, static_cast<u8>((u16Left > 255) ? 255 : u16Left));
        }
    }
    if (pu8Scratch != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, pu8Scratch, __FILE__, __LINE__);
    }
    return u16Ret;
}

// Builds a new buffer from the pending one and the new entries, and replaces the old one at the
// very end. If memory or space runs out, the pending report stays as it was.
u16 CBinRealtimeMonitor::Merge(u16 u16EquipId, const u8 *pu8Entries, u8 u8Count)
{
    const u32 u32OldData = (m_pPendingReport != nullptr) ? Be16(m_pPendingReport + 1) : 0u;
    const u8 u8Blocks = (m_pPendingReport != nullptr) ? m_pPendingReport[0] : 0u;
    /* the block of the equipment, if one has room for the new entries */
    u32 u32BlockAt = 0;
    bool bBlock = false;
    for (u32 u32At = kBufHead, b = 0; b < u8Blocks; ++b) {
        const u8 u8InBlock = m_pPendingReport[u32At + 2];
        // A block is used just when all new entries fit its one-byte count; otherwise a further
        // block of the same equipment is added.
        if (Be16(m_pPendingReport + u32At) == u16EquipId && u8InBlock + u8Count <= 255) {
            u32BlockAt = u32At;
            bBlock = true;
            break;
        }
        u32At += 3u + kEntry * u8InBlock;
    }
    // An added block costs 3 bytes for id and count. With 17 bytes of old data and two new entries
    // the result is 31 bytes in an existing block and 34 with a new one.
    const u32 u32NewData = u32OldData + kEntry * u8Count + (bBlock ? 0u : 3u);
    // The length must fit 16 bits with some room for what is sent around the data, and the number
    // of blocks is a single byte.
    if (u32NewData + 20u > 0xFFFFu || (!bBlock && u8Blocks == 255)) {
        return kResMerge;
    }
    u8 *pu8New = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, kBufHead + u32NewData, __FILE__, __LINE__));
    if (pu8New == nullptr) {
        return kResMerge;
    }
    const u8 *pu8Old = m_pPendingReport;
    if (bBlock) {
        /* the new entries right after the block's count, before its older ones */
        const u32 u32Split = u32BlockAt + 3u;
        memcpy(pu8New, pu8Old, u32Split);
        memcpy(pu8New + u32Split, pu8Entries, kEntry * u8Count);
        memcpy(pu8New + u32Split + kEntry * u8Count, pu8Old + u32Split, kBufHead + u32OldData - u32Split);
        pu8New[u32BlockAt + 2] = static_cast<u8>(pu8New[u32BlockAt + 2] + u8Count);
    } else {
        if (pu8Old != nullptr) {
            memcpy(pu8New, pu8Old, kBufHead + u32OldData);
        }
        u8 *p = pu8New + kBufHead + u32OldData;
        SetBe16(p, u16EquipId);
        p[2] = u8Count;
        memcpy(p + 3, pu8Entries, kEntry * u8Count);
        // In the other branch the number of blocks came along with the copied head; here it has to
        // be raised.
        pu8New[0] = static_cast<u8>(u8Blocks + 1);
    }
    SetBe16(pu8New + 1, static_cast<u16>(u32NewData));
    if (m_pPendingReport != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pPendingReport, __FILE__, __LINE__);
    }
    m_pPendingReport = pu8New;
    return 0;
}

u16 CBinRealtimeMonitor::SendReport()
{
    if (m_pSentReport == nullptr) {
        return 0;
    }
    // The length excludes the 3-byte head of the buffer. Time stamp and block count take 9 + 1 =
    // 10 bytes in front of the blocks.
    const u16 u16Data = Be16(m_pSentReport + 1);
    u8 *p = nullptr;
    // A repeated report gets a new sequence number and a new time stamp. The buffer is kept, so
    // the same data can be sent again.
    MsgHead *pstMsg = BinAllocNmsMsg(m_pBinFrame, BIN_CMD_RT_REPORT, m_pBinFrame->NextNmsSeq(), 10u + u16Data, &p);
    if (pstMsg == nullptr) {
        return kResReport;
    }
    BinPutTimeStamp(m_pBinFrame, &p);
    *p++ = m_pSentReport[0];
    memcpy(p, m_pSentReport + kBufHead, u16Data);
    return m_pBinFrame->SendNmsMsg(pstMsg);
}

void CBinRealtimeMonitor::OnTick(u8 u8LinkState)
{
    if (m_pBinFrame == nullptr) {
        return;
    }
    // Without a link nothing is kept for later: both buffers go and no acknowledgement is expected
    // any more.
    if (u8LinkState != BIN_LINK_CONNECTED) {
        m_u8WaitAck = 0;
        m_u16ResendTicks = 0;
        FreeReports();
        return;
    }
    // While an acknowledgement is outstanding no new batch is started; changes collect in the
    // pending report. After the long interval the same report is sent again.
    if (m_u8WaitAck != 0) {
        if (m_u16ResendTicks++ <= kSlowTicks) {
            return;
        }
        m_u16ResendTicks = 0;
    } else {
        const u16 u16Limit = (m_u8SlowReport != 0) ? kSlowTicks : kBatchTicks;
        if (m_u16BatchTicks++ <= u16Limit) {
            return;
        }
        m_u16BatchTicks = 0;
        // The previous report has been kept until now so that the NMS could ask for it again; the
        // new batch takes its place.
        if (m_pSentReport != nullptr) {
            QTA_MemFree_F(m_u32MemHandle, m_pSentReport, __FILE__, __LINE__);
        }
        // Passes the buffer on without copying. The next change starts a new pending report, and
        // if nothing was pending there is nothing to send.
        m_pSentReport = m_pPendingReport;
        m_pPendingReport = nullptr;
    }
    if (m_pSentReport != nullptr) {
        (void)SendReport();
        u8 u8Wait = 0;
        const u8 u8Blocks = m_pSentReport[0];
        const u8 *p = m_pSentReport + kBufHead;
        for (u8 b = 0; b < u8Blocks && u8Wait == 0; ++b) {
            const u8 u8Count = p[2];
            p += 3;
            for (u8 k = 0; k < u8Count; ++k) {
                // One entry with mode 1 is enough to make the whole report wait for an
                // acknowledgement. The flag is set even if sending failed, so the resend interval
                // covers that case too.
                u8Wait = (p[kEntry * k + 6] == 1) ? 1 : u8Wait;
            }
            p += kEntry * u8Count;
        }
        m_u8WaitAck = u8Wait;
    }
}

u16 CBinRealtimeMonitor::OnReportAck(MsgHead *pstMsg)
{
    // Starts the resend interval again, also when the NMS asks for a repetition, so that the timer
    // does not send the report once more right after it.
    m_u16ResendTicks = 0;
    CPayloadReader rd(pstMsg);
    (void)rd.Skip(BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN);
    u8 u8Value = 0;
    if (!rd.GetU8(&u8Value)) {
        return 1;
    }
    switch (u8Value) {
    case 0:
    case 2:
        m_u8WaitAck = 0;
        m_u8SlowReport = 0;
        return 0;
    case 1:
        m_u8WaitAck = 0;
        // The NMS has the report but wants fewer of them: the next batches wait for the long
        // interval until another acknowledgement or a start command ends it.
        m_u8SlowReport = 1;
        return 0;
    // Sends the kept report again at once. The wait flag is not touched, so a report that needs an
    // acknowledgement still waits for one.
    case 3: (void)SendReport(); return 0;
    default: return 1;
    }
}
