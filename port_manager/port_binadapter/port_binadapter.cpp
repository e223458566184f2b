/*
 * BAM and BAY: the adapter ports that carry binary-protocol frames over the
 * master/slave and YDN ports in numbered pieces.
 */
#include "port_binadapter.h"

#include <string.h>

#include "bin_adp.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

// The state of one BAY adapter: the shared part, a ring of built frames and the position within
// the frame now being sent. The ring is empty when u16Read equals u16Write, so one of its 20 slots
// stays unused and it holds 19 frames.
struct BayAdapter {
    // Must stay the first member: BayMessage casts the BinAdapter pointer it is handed straight to
    // BayAdapter.
    BinAdapter stBase;
    u16 u16Capacity;
    u16 u16Read;
    u16 u16Write;
    u8 *apu8Ring[BIN_ADP_YDN_RING];
    u16 au16Len[BIN_ADP_YDN_RING];
    u8 u8PacketId;
    // Number of the next piece and, in u16Offset, its body offset. Both belong to the frame at
    // u16Read and go back to 0 when its last piece has been taken.
    u8 u8PieceIndex;
    u8 u8Ver;
    u16 u16Offset;
};

BinAdapter *s_pstBam = nullptr;
u32 s_u32BamCount = 0;
u32 s_u32BamTimer = 0;
BayAdapter *s_pstBay = nullptr;
u32 s_u32BayCount = 0;
u32 s_u32BayTimer = 0;

// Takes over pstMsg in both outcomes: a successful post hands it to the carrier, a failed one
// frees it here, so callers must not touch it afterwards. The trace comes before the post because
// the message may be gone once it is posted.
u16 PostToCarrier(BinAdapter *pstAdp, MsgHead *pstMsg)
{
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstAdp->u16Carrier, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return BIN_ADP_RES_NOT_SENT;
    }
    return 0;
}

/* ---- BAM ---- */

u16 BamSend(BinAdapter *pstAdp, const MsgHead *pstMsg)
{
    // A frame has 4 head bytes and 2 CRC bytes, so the shortest one accepted, 10 bytes, has a
    // 4-byte body.
    u16 u16N = pstMsg->u16PayloadLen;
    if (u16N <= 9) {
        return BIN_ADP_RES_SHORT;
    }
    // The incoming message is const, and the CRC covers the whole body, so the frame is copied and
    // completed before it is cut into pieces.
    u8 *pu8Frame = static_cast<u8 *>(QTA_MemAlloc_F(pstAdp->u32Handle, 0, u16N, __FILE__, __LINE__));
    if (pu8Frame == nullptr) {
        return BIN_ADP_RES_NOT_SENT;
    }
    memcpy(pu8Frame, IVRA_MsgPayload(pstMsg), u16N);
    BinAdpBuildFrame(pu8Frame, u16N);
    // Stepped once per frame, not per piece: all pieces of a frame carry the same packet id, by
    // which the far end joins them. It wraps from 255 to 0.
    pstAdp->u8Own++;
    u16 u16Offset = 0;
    u16 u16Result = 0;
    // The limit of 128 keeps the index within seven bits, since bit 7 of the frame number marks
    // the last piece.
    for (u8 u8Index = 0; u8Index < BIN_ADP_MAX_PIECES; u8Index++) {
        BinAdpPiece stPiece = BinAdpCut(u16N, u16Offset);
        // The 12 extra bytes are 9 of carrier head and 3 of fragment head. The length field
        // written below counts only what follows it, hence the piece plus 8. A 16-byte frame goes
        // out as one piece: 28 bytes of payload, length field 24, frame number 0x80.
        MsgHead *pstOut = IVRA_MsgAlloc(pstAdp->u16Module, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(stPiece.u16Len + 12));
        if (pstOut == nullptr) {
            u16Result = BIN_ADP_RES_NOT_SENT;
            break;
        }
        u8 *pu8 = IVRA_MsgPayload(pstOut);
        *pu8++ = 1;
        *pu8++ = 255;
        IVRA_PutU16BE(static_cast<u16>(stPiece.u16Len + 8), &pu8);
        IVRA_PutU16BE(pstAdp->u16FirstCmd, &pu8);
        IVRA_PutU16BE(0xFFFF, &pu8);
        *pu8++ = 0;
        *pu8++ = BIN_ADP_MARKER;
        *pu8++ = static_cast<u8>(u8Index | (stPiece.bLast ? 0x80 : 0));
        *pu8++ = pstAdp->u8Own;
        memcpy(pu8, pu8Frame + stPiece.u16Start, stPiece.u16Len);
        u16Result = PostToCarrier(pstAdp, pstOut);
        if (u16Result != 0 || stPiece.bLast) {
            break;
        }
        u16Offset = stPiece.u16Next;
    }
    QTA_MemFree_F(pstAdp->u32Handle, pu8Frame, __FILE__, __LINE__);
    return u16Result;
}

/* MsRecvFrameHead: key, connection type, address, L, command word, 2 bytes, fragment */
u16 BamRecv(BinAdapter *pstAdp, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 3 || pu8[2] != 0) {
        return 0;
    }
    if (pstMsg->u16PayloadLen < 10 + BIN_ADP_HEAD) {
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_ERR, "short %d", pstMsg->u16PayloadLen);
        return 0;
    }
    return BinAdpRecvFragment(pstAdp, pu8 + 10, static_cast<u16>(pstMsg->u16PayloadLen - 10));
}

// Entry point for the messages of a BAM adapter. Other message types are ignored, and a nonzero
// result is only logged, never sent back to the sender. The message itself is not freed here.
void BamMessage(BinAdapter *pstAdp, const MsgHead *pstMsg)
{
    IVRA_TraceRecvMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    u16 u16Result = 0;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_REG:
        u16Result = BinAdpRegister(pstAdp, pstMsg);
        break;
    case IVRA_MSG_PORT_SEND:
        u16Result = BamSend(pstAdp, pstMsg);
        break;
    case IVRA_MSG_PORT_RECV:
        u16Result = BamRecv(pstAdp, pstMsg);
        break;
    default:
        break;
    }
    if (u16Result != 0) {
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_ERR, "msg %x, %d", pstMsg->u16MsgType, u16Result);
    }
}

const BinAdapterOps kBamOps = {BamMessage, BinAdpAgePackets};

/* ---- BAY ---- */

u16 BaySend(BayAdapter *pstBay, const MsgHead *pstMsg)
{
    u16 u16N = pstMsg->u16PayloadLen;
    if (u16N <= 9) {
        return BIN_ADP_RES_SHORT;
    }
    u8 *pu8Frame = static_cast<u8 *>(QTA_MemAlloc_F(pstBay->stBase.u32Handle, 0, u16N, __FILE__, __LINE__));
    if (pu8Frame == nullptr) {
        return BIN_ADP_RES_NO_BUF;
    }
    memcpy(pu8Frame, IVRA_MsgPayload(pstMsg), u16N);
    BinAdpBuildFrame(pu8Frame, u16N);
    // Checks for a full ring before storing: with u16Read 0 and u16Write 19, (19 + 1) % 20 is 0,
    // so the new frame is freed and the 19 older ones stay. Returning 0 keeps this out of the
    // error log.
    if ((pstBay->u16Write + 1) % pstBay->u16Capacity == pstBay->u16Read) {
        QTA_MemFree_F(pstBay->stBase.u32Handle, pu8Frame, __FILE__, __LINE__);
        return 0;
    }
    // From here the ring owns the buffer; BayAnswer frees it with the same handle after the last
    // piece.
    pstBay->apu8Ring[pstBay->u16Write] = pu8Frame;
    pstBay->au16Len[pstBay->u16Write] = u16N;
    pstBay->u16Write = static_cast<u16>((pstBay->u16Write + 1) % pstBay->u16Capacity);
    return 0;
}

// Answers one poll with at most one piece, or with 0xED and no data while the ring is empty. A
// 200-byte frame takes two polls: 118 bytes with frame number 0x00, then 82 bytes with 0x81.
u16 BayAnswer(BayAdapter *pstBay)
{
    BinAdapter *pstAdp = &pstBay->stBase;
    bool bWaiting = pstBay->u16Read != pstBay->u16Write;
    BinAdpPiece stPiece{};
    const u8 *pu8Frame = nullptr;
    u8 u8FrameNo = 0;
    if (bWaiting) {
        pu8Frame = pstBay->apu8Ring[pstBay->u16Read];
        stPiece = BinAdpCut(pstBay->au16Len[pstBay->u16Read], pstBay->u16Offset);
        u8FrameNo = static_cast<u8>(pstBay->u8PieceIndex | (stPiece.bLast ? 0x80 : 0));
    }
    // Each fragment byte counts as two characters and takes two payload bytes, a zero and the byte
    // itself. A 16-byte frame in one piece gives 2 * (16 + 3) = 38, and the message adds 6 head
    // bytes, 44 in all.
    u16 u16Chars = bWaiting ? static_cast<u16>(2 * (stPiece.u16Len + BIN_ADP_HEAD)) : 0;
    MsgHead *pstOut = IVRA_MsgAlloc(pstAdp->u16Module, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(u16Chars + 6));
    if (pstOut != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstOut);
        *pu8++ = 1;
        *pu8++ = pstBay->u8Ver;
        *pu8++ = 0xEF;
        *pu8++ = bWaiting ? 0xEE : 0xED;
        IVRA_PutU16BE(u16Chars, &pu8);
        if (bWaiting) {
            const u8 au8Head[BIN_ADP_HEAD] = {BIN_ADP_MARKER, u8FrameNo, pstBay->u8PacketId};
            for (u8 u8 : au8Head) {
                *pu8++ = 0;
                *pu8++ = u8;
            }
            for (u16 i = 0; i < stPiece.u16Len; i++) {
                *pu8++ = 0;
                *pu8++ = pu8Frame[stPiece.u16Start + i];
            }
        }
    }
    if (bWaiting) {
        // After the last piece the position returns to 0 and the packet id moves on, so the next
        // frame cannot be joined to this one. Until then the frame stays at u16Read, because later
        // polls still cut from it.
        if (stPiece.bLast) {
            pstBay->u16Offset = 0;
            pstBay->u8PieceIndex = 0;
            pstBay->u8PacketId++;
            QTA_MemFree_F(pstAdp->u32Handle, pstBay->apu8Ring[pstBay->u16Read], __FILE__, __LINE__);
            pstBay->apu8Ring[pstBay->u16Read] = nullptr;
            pstBay->u16Read = static_cast<u16>((pstBay->u16Read + 1) % pstBay->u16Capacity);
        } else {
            pstBay->u16Offset = stPiece.u16Next;
            pstBay->u8PieceIndex++;
        }
    }
    return pstOut == nullptr ? BIN_ADP_RES_NOT_SENT : PostToCarrier(pstAdp, pstOut);
}

/* YdnRecvFrameHead: key, 0, VER, command, count, INFO */
u16 BayRecv(BayAdapter *pstBay, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // Six bytes reach to the end of the command word, which is all a poll needs; the longer
    // minimum for data commands is checked only after the poll has been handled.
    if (pstMsg->u16PayloadLen < 6 || pu8[2] != 0) {
        return 0;
    }
    // Kept so that BayAnswer replies under the version of the poll: a poll with 0x22 is answered
    // with 0x22.
    pstBay->u8Ver = pu8[3];
    u16 u16Cmd = static_cast<u16>(pu8[4] << 8 | pu8[5]);
    if (u16Cmd == BIN_ADP_YDN_POLL) {
        return BayAnswer(pstBay);
    }
    if (pstMsg->u16PayloadLen < 8 + BIN_ADP_HEAD) {
        IVRA_LOG(pstBay->stBase.u16Module, IVRA_LOG_ERR, "short %d", pstMsg->u16PayloadLen);
        return 0;
    }
    return BinAdpRecvFragment(&pstBay->stBase, pu8 + 8, static_cast<u16>(pstMsg->u16PayloadLen - 8));
}

void BayMessage(BinAdapter *pstAdp, const MsgHead *pstMsg)
{
    // Valid because kBayOps, the only table naming this handler, is installed only in the stBase
    // of a BayAdapter.
    BayAdapter *pstBay = reinterpret_cast<BayAdapter *>(pstAdp);
    IVRA_TraceRecvMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    u16 u16Result = 0;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_REG:
        u16Result = BinAdpRegister(pstAdp, pstMsg);
        break;
    case IVRA_MSG_PORT_SEND:
        u16Result = BaySend(pstBay, pstMsg);
        break;
    case IVRA_MSG_PORT_RECV:
        u16Result = BayRecv(pstBay, pstMsg);
        break;
    default:
        break;
    }
    if (u16Result != 0) {
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_ERR, "msg %x, %d", pstMsg->u16MsgType, u16Result);
    }
}

const BinAdapterOps kBayOps = {BayMessage, BinAdpAgePackets};

/* ---- tasks and init ---- */

void BamTask(u32 u32Index, u32, u32, u32)
{
    BinAdapter *pstFound = u32Index < s_u32BamCount ? &s_pstBam[u32Index] : nullptr;
    if (pstFound != nullptr) {
        pstFound->u32TaskId = static_cast<u32>(QTA_TaskCurrentIdGet());
    }
    if (pstFound != nullptr) {
        IVRA_LOG(pstFound->u16Module, IVRA_LOG_ERR, "go %x", pstFound->u16Module);
    }
    BinAdpTaskRun(pstFound);
}

void BayTask(u32 u32Index, u32, u32, u32)
{
    BinAdapter *pstFound = u32Index < s_u32BayCount ? &s_pstBay[u32Index].stBase : nullptr;
    if (pstFound != nullptr) {
        pstFound->u32TaskId = static_cast<u32>(QTA_TaskCurrentIdGet());
    }
    if (pstFound != nullptr) {
        IVRA_LOG(pstFound->u16Module, IVRA_LOG_ERR, "go %x", pstFound->u16Module);
    }
    BinAdpTaskRun(pstFound);
}

// Timer callback: it only raises the tick event of each adapter and does not touch the packet
// lists itself. Adapters whose task id is still 0 are skipped, as there is no task to signal.
void BamTick(uintptr_t)
{
    for (u32 i = 0; i < s_u32BamCount; i++) {
        if (s_pstBam[i].u32TaskId != 0) {
            QTA_EventWrite(s_pstBam[i].u32TaskId, s_pstBam[i].u32TickBit);
        }
    }
}

void BayTick(uintptr_t)
{
    for (u32 i = 0; i < s_u32BayCount; i++) {
        if (s_pstBay[i].stBase.u32TaskId != 0) {
            QTA_EventWrite(s_pstBay[i].stBase.u32TaskId, s_pstBay[i].stBase.u32TickBit);
        }
    }
}

}  // namespace

u16 IVRA_PortBinAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    // The row count is handed on as a u8, so it is capped first; a plain cast would turn 256 rows
    // into 0. Rows past the 255th are not looked at.
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_BIN_ADP_MSP);
    if (u8Count == 0) {
        return IVRA_ERR_PORT_NO_ADP_ROW;
    }
    BinAdapter *pstAll = static_cast<BinAdapter *>(
        QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, sizeof(BinAdapter) * u8Count, __FILE__, __LINE__));
    if (pstAll == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    // Zeroed state matters: no packets are held, and task id 0 makes BamTick pass over an adapter
    // that has no task yet.
    memset(static_cast<void *>(pstAll), 0, sizeof(BinAdapter) * u8Count);
    // Published before the first BinAdpTaskCreate, because BamTask looks itself up here. The array
    // has to stay allocated while tasks and the timer refer to it.
    s_pstBam = pstAll;
    s_u32BamCount = u8Count;
    u32 k = 0;
    for (u16 i = 0; i < u8Rows; i++) {
        if (pstTable[i].u8ProtocolType != IVRA_PORT_PROTO_BIN_ADP_MSP) {
            continue;
        }
        const BinAdpMspPara *pstPara = static_cast<const BinAdpMspPara *>(pstTable[i].pLinkPara);
        if (pstPara == nullptr) {
            return IVRA_ERR_PORT_PARAM;
        }
        BinAdapter &stAdp = pstAll[k];
        stAdp.u16Module = pstTable[i].u16PortModule;
        stAdp.pstOps = &kBamOps;
        stAdp.u16Carrier = pstPara->u16Carrier;
        // First and last command are the same, so a BAM adapter covers a single command word,
        // while a BAY adapter covers the range 0xEFED to 0xEFEF.
        stAdp.u16FirstCmd = pstPara->u16Command;
        stAdp.u16LastCmd = pstPara->u16Command;
        // The adapter must be filled in by now, since its task can start at once. Each created
        // adapter lowers the caller's priority cursor by one, so the next task gets a different
        // priority.
        u16 u16Ret = BinAdpTaskCreate(&stAdp, "BAM", *pu8Priority, BamTask, k++);
        if (u16Ret != 0) {
            return u16Ret;
        }
        (*pu8Priority)--;
    }
    // Started last, once all adapters have their tasks. The period of 100 ms is the unit of the
    // packet age, so the limit of 100 ticks is about 10 seconds.
    if (QTA_ReltmrCbkStart(&s_u32BamTimer, IVRA_GetPublicHandle(), 100, 0, 0, QTA_TIMER_PERIODIC, BamTick) != 0) {
        return IVRA_ERR_PORT_TIMER;
    }
    return 0;
}

u16 IVRA_PortYdnAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_BIN_ADP_YDN);
    if (u8Count == 0) {
        return IVRA_ERR_PORT_NO_ADP_ROW;
    }
    BayAdapter *pstAll = static_cast<BayAdapter *>(
        QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, sizeof(BayAdapter) * u8Count, __FILE__, __LINE__));
    if (pstAll == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    memset(static_cast<void *>(pstAll), 0, sizeof(BayAdapter) * u8Count);
    s_pstBay = pstAll;
    s_u32BayCount = u8Count;
    u32 k = 0;
    for (u16 i = 0; i < u8Rows; i++) {
        if (pstTable[i].u8ProtocolType != IVRA_PORT_PROTO_BIN_ADP_YDN) {
            continue;
        }
        const BinAdpYdnPara *pstPara = static_cast<const BinAdpYdnPara *>(pstTable[i].pLinkPara);
        if (pstPara == nullptr) {
            return IVRA_ERR_PORT_PARAM;
        }
        BayAdapter &stBay = pstAll[k];
        stBay.stBase.u16Module = pstTable[i].u16PortModule;
        stBay.stBase.pstOps = &kBayOps;
        stBay.stBase.u16Carrier = pstPara->u16Carrier;
        stBay.stBase.u16FirstCmd = BIN_ADP_YDN_FIRST;
        stBay.stBase.u16LastCmd = BIN_ADP_YDN_LAST;
        // Needed before the task runs: BaySend and BayAnswer take ring positions modulo this
        // value, and the zero left by memset would mean a division by zero.
        stBay.u16Capacity = BIN_ADP_YDN_RING;
        u16 u16Ret = BinAdpTaskCreate(&stBay.stBase, "BAY", *pu8Priority, BayTask, k++);
        if (u16Ret != 0) {
            return u16Ret;
        }
        (*pu8Priority)--;
    }
    if (QTA_ReltmrCbkStart(&s_u32BayTimer, IVRA_GetPublicHandle(), 100, 0, 0, QTA_TIMER_PERIODIC, BayTick) != 0) {
        return IVRA_ERR_PORT_TIMER;
    }
    return 0;
}
