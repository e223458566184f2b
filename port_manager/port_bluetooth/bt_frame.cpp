/*
 * Frames, receiver, peer records and send table of the Bluetooth port.
 */
#include "bt_frame.h"

#include <string.h>

#include "port_modbus_rtu.h"

namespace {

// Turns messages into line frames and back, and keeps the books on peers and open requests.
// Sending cuts a message into segments and hands each finished frame to a callback. Receiving
// collects bytes until the length field is met, checks the frame and appends its segment to the
// message of one peer until the last segment brings the CRC. Peer records and send entries sit in
// small arrays ordered by age, oldest at index 0, and the removals close the gap to keep that
// order. There is no locking, so one task must own each structure.
void SendFrame(const u8 au8Own[BT_ADDR_LEN], const u8 au8Peer[BT_ADDR_LEN], const u8 *pu8Seg, u16 u16Seg, bool bLast,
               u16 u16Crc, BtFrameFn pfnFrame, void *pCtx)
{
    u8 au8Frame[BT_FRAME_MAX];
    u16 u16Len = static_cast<u16>(BT_HEAD + u16Seg + (bLast ? 2 : 0));
    au8Frame[0] = BT_SOF;
    au8Frame[1] = static_cast<u8>(u16Len >> 8);
    au8Frame[2] = static_cast<u8>(u16Len);
    au8Frame[3] = static_cast<u8>((u16Len ^ BT_SOF) & 0xFF);
    memcpy(au8Frame + 4, au8Own, BT_ADDR_LEN);
    memcpy(au8Frame + 10, au8Peer, BT_ADDR_LEN);
    au8Frame[16] = 0;
    au8Frame[17] = static_cast<u8>(bLast ? BT_FLAG_LAST : BT_FLAG_MORE);
    if (u16Seg > 0) {
        memcpy(au8Frame + BT_HEAD, pu8Seg, u16Seg);
    }
    if (bLast) {
        au8Frame[BT_HEAD + u16Seg] = static_cast<u8>(u16Crc);
        au8Frame[BT_HEAD + u16Seg + 1] = static_cast<u8>(u16Crc >> 8);
    }
    pfnFrame(pCtx, au8Frame, u16Len);
}

bool SameAddr(const u8 *pu8A, const u8 *pu8B) { return memcmp(pu8A, pu8B, BT_ADDR_LEN) == 0; }

/* The record of the address in the list, or -1. */
int Find(const BtPeerList &stList, const u8 au8Addr[BT_ADDR_LEN])
{
    for (u32 i = 0; i < stList.u32Count; ++i) {
        if (SameAddr(stList.astRec[i].au8Addr, au8Addr)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Moves the later records down by one, which keeps the list in order of insertion; Add relies on
// that to find the oldest at index 0. u32At must be below the count.
void Remove(BtPeerList &stList, u32 u32At)
{
    memmove(&stList.astRec[u32At], &stList.astRec[u32At + 1], (stList.u32Count - u32At - 1) * sizeof(BtPeerRecord));
    stList.u32Count--;
}

void RemoveAddr(BtPeerList &stList, const u8 au8Addr[BT_ADDR_LEN])
{
    int iAt = Find(stList, au8Addr);
    if (iAt >= 0) {
        Remove(stList, static_cast<u32>(iAt));
    }
}

/* A new record; a full list gives up its oldest. */
void Add(BtPeerList &stList, const u8 au8Addr[BT_ADDR_LEN], u8 u8Value, u32 u32Now)
{
    if (stList.u32Count == BT_PEERS) {
        Remove(stList, 0);
    }
    // No check for a duplicate: BtPeersDecide removes the address from the lists before it adds.
    BtPeerRecord &stRec = stList.astRec[stList.u32Count++];
    stRec.u32Time = u32Now;
    stRec.u8Value = u8Value;
    memcpy(stRec.au8Addr, au8Addr, BT_ADDR_LEN);
}

// The limit itself counts as too old: with 240 a record of age 239 still holds, one of age 240
// does not.
bool Younger(const BtPeerRecord &stRec, u32 u32Now, u32 u32Limit)
{
    /* a clock set back makes a record new again rather than ageless */
    return u32Now >= stRec.u32Time ? u32Now - stRec.u32Time < u32Limit : true;
}

/* A frame in au8Frame: head checked, segment joined. */
u8 TakeFrame(BtRx *pstRx, const u8 au8Own[BT_ADDR_LEN])
{
    const u8 *pu8 = pstRx->au8Frame;
    u16 u16Len = pstRx->u16Count;
    // Reset before the checks, so every way out leaves the receiver ready for the next frame. The
    // segments joined so far are not touched by a refused frame.
    pstRx->u16Count = 0;
    pstRx->u16Expected = 0;
    if (u16Len < BT_HEAD || pu8[0] != BT_SOF || static_cast<u16>(pu8[1] << 8 | pu8[2]) != u16Len ||
        pu8[3] != static_cast<u8>((u16Len ^ BT_SOF) & 0xFF) || !SameAddr(pu8 + 10, au8Own)) {
        return BT_RX_DISCARDED;
    }
    u16 u16Flag = static_cast<u16>(pu8[16] << 8 | pu8[17]);
    if (u16Flag != BT_FLAG_MORE && u16Flag != BT_FLAG_LAST) {
        return BT_RX_DISCARDED;
    }
    if (pstRx->bPeer && !SameAddr(pu8 + 4, pstRx->au8Peer)) {
        return BT_RX_DISCARDED;   /* another peer's segment */
    }
    u16 u16Seg = static_cast<u16>(u16Len - BT_HEAD);
    // Checked before the copy, since the segments of one message add up without another bound on
    // au8Msg.
    if (pstRx->u16MsgLen + u16Seg > BT_MSG_MAX) {
        return BT_RX_DISCARDED;
    }
    // The peer is fixed by the first segment that passes the checks above, so a refused frame
    // cannot claim the receiver.
    if (!pstRx->bPeer) {
        memcpy(pstRx->au8Peer, pu8 + 4, BT_ADDR_LEN);
        pstRx->bPeer = true;
    }
    memcpy(pstRx->au8Msg + pstRx->u16MsgLen, pu8 + BT_HEAD, u16Seg);
    pstRx->u16MsgLen = static_cast<u16>(pstRx->u16MsgLen + u16Seg);
    if (u16Flag == BT_FLAG_MORE) {
        return BT_RX_SEGMENT;
    }
    u16 u16Msg = pstRx->u16MsgLen;
    // The length test comes first, because with fewer than two bytes the subtraction would wrap.
    // The CRC is the last two bytes of the joined message, low byte first, and covers the segments
    // together, not each frame.
    if (u16Msg < 2 ||
        IVRA_PortCrc16(pstRx->au8Msg, static_cast<u16>(u16Msg - 2)) !=
            static_cast<u16>(pstRx->au8Msg[u16Msg - 2] | pstRx->au8Msg[u16Msg - 1] << 8)) {
        BtRxClear(pstRx);
        return BT_RX_BAD_CRC;
    }
    return BT_RX_MESSAGE;
}

}  // namespace

void BtSendMessage(const u8 au8Own[BT_ADDR_LEN], const u8 au8Peer[BT_ADDR_LEN], const u8 *pu8Msg, u16 u16Len,
                   BtFrameFn pfnFrame, void *pCtx)
{
    // Taken over the whole message before cutting. 200 bytes go out as 94, 94 and a last 12 with
    // the CRC; an empty message still gives one last frame holding the CRC alone.
    u16 u16Crc = IVRA_PortCrc16(pu8Msg, u16Len);
    u16 u16Off = 0;
    while (static_cast<u32>(u16Len - u16Off) > BT_LAST_MAX) {
        /* 93 bytes left: one segment of 93, then an empty last one with the CRC */
        u16 u16Seg = static_cast<u32>(u16Len - u16Off) == BT_LAST_MAX + 1 ? static_cast<u16>(BT_LAST_MAX + 1)
                                                                          : static_cast<u16>(BT_SEGMENT_MAX);
        SendFrame(au8Own, au8Peer, pu8Msg + u16Off, u16Seg, false, 0, pfnFrame, pCtx);
        u16Off = static_cast<u16>(u16Off + u16Seg);
    }
    SendFrame(au8Own, au8Peer, pu8Msg + u16Off, static_cast<u16>(u16Len - u16Off), true, u16Crc, pfnFrame, pCtx);
}

void BtRxClear(BtRx *pstRx) { memset(pstRx, 0, sizeof(*pstRx)); }

// Asks for the first three bytes, which include the length, and then for the rest of that frame. A
// length of 112 gives 3 and then 109, so a read never runs into the next frame. It cannot be 0, as
// BtRxFeed accepts no length below BT_HEAD and resets the count when a frame is full.
u16 BtRxWanted(const BtRx *pstRx)
{
    if (pstRx->u16Count < 3) {
        return static_cast<u16>(3 - pstRx->u16Count);
    }
    return static_cast<u16>(pstRx->u16Expected - pstRx->u16Count);
}

u8 BtRxFeed(BtRx *pstRx, const u8 au8Own[BT_ADDR_LEN], const u8 *pu8, u16 u16Len)
{
    // Holds the latest event of the call: a discarded byte followed by a good start byte still
    // reports BT_RX_DISCARDED.
    u8 u8Result = BT_RX_MORE_BYTES;
    for (u16 i = 0; i < u16Len; ++i) {
        pstRx->au8Frame[pstRx->u16Count++] = pu8[i];
        if (pstRx->u16Count == 1 && pu8[i] != BT_SOF) {
            /* not a frame start: thrown away at once */
            pstRx->u16Count = 0;
            u8Result = BT_RX_DISCARDED;
            continue;
        }
        if (pstRx->u16Count == 3) {
            pstRx->u16Expected = static_cast<u16>(pstRx->au8Frame[1] << 8 | pstRx->au8Frame[2]);
            // This range check is what keeps the writes to au8Frame inside the buffer. A refused
            // length drops the three bytes together.
            if (pstRx->u16Expected < BT_HEAD || pstRx->u16Expected > BT_FRAME_MAX) {
                /* no frame of the line is that long or that short */
                pstRx->u16Count = 0;
                pstRx->u16Expected = 0;
                u8Result = BT_RX_DISCARDED;
                continue;
            }
        }
        if (pstRx->u16Count >= 3 && pstRx->u16Count == pstRx->u16Expected) {
            u8Result = TakeFrame(pstRx, au8Own);
            if (u8Result == BT_RX_MESSAGE) {
                return u8Result;   /* the rest waits until the message is taken */
            }
        }
    }
    return u8Result;
}

void BtPeersDecide(BtPeers *pstPeers, const u8 au8Addr[BT_ADDR_LEN], u8 u8Decision, u8 u8Value, u32 u32Now)
{
    // The old counter is read before the records go, so that a further COUNT decision continues
    // it; a peer without one starts at 1.
    u8 u8Counter = 0;
    int iAt = Find(pstPeers->stCounted, au8Addr);
    if (iAt >= 0) {
        u8Counter = pstPeers->stCounted.astRec[iAt].u8Value;
    }
    // Clearing the three lists first keeps an address in at most one of them, which
    // BtPeersClassify depends on when it stops at the first hit.
    RemoveAddr(pstPeers->stAdmitted, au8Addr);
    RemoveAddr(pstPeers->stCounted, au8Addr);
    RemoveAddr(pstPeers->stBlocked, au8Addr);
    if (u8Decision == BT_DECISION_ADMIT) {
        Add(pstPeers->stAdmitted, au8Addr, u8Value, u32Now);
    } else if (u8Decision == BT_DECISION_COUNT) {
        Add(pstPeers->stCounted, au8Addr, static_cast<u8>(u8Counter + 1), u32Now);
    } else {
        Add(pstPeers->stBlocked, au8Addr, u8Value, u32Now);
    }
}

u8 BtPeersClassify(BtPeers *pstPeers, const u8 au8Addr[BT_ADDR_LEN], u32 u32Now, u8 *pu8Byte)
{
    *pu8Byte = 0;
    int iAt = Find(pstPeers->stAdmitted, au8Addr);
    if (iAt >= 0) {
        const BtPeerRecord &stRec = pstPeers->stAdmitted.astRec[iAt];
        if (Younger(stRec, u32Now, BT_ADMIT_SECONDS)) {
            *pu8Byte = stRec.u8Value;
            return BT_CLASS_ADMITTED;
        }
        // An expired admission is removed and the peer is treated as unknown, with byte 0.
        Remove(pstPeers->stAdmitted, static_cast<u32>(iAt));
        return BT_CLASS_OTHER;
    }
    iAt = Find(pstPeers->stCounted, au8Addr);
    if (iAt >= 0) {
        BtPeerRecord &stRec = pstPeers->stCounted.astRec[iAt];
        if (Younger(stRec, u32Now, BT_COUNT_SECONDS)) {
            // Each message raises the counter but leaves the time alone, so the record still runs
            // out counted from the decision. A counter of 1 goes out as 2 with the next message,
            // and a COUNT decision then stores 3.
            stRec.u8Value++;
            *pu8Byte = stRec.u8Value;
        } else {
            Remove(pstPeers->stCounted, static_cast<u32>(iAt));
        }
        return BT_CLASS_OTHER;
    }
    iAt = Find(pstPeers->stBlocked, au8Addr);
    if (iAt >= 0) {
        if (Younger(pstPeers->stBlocked.astRec[iAt], u32Now, BT_BLOCK_SECONDS)) {
            return BT_CLASS_BLOCKED;
        }
        Remove(pstPeers->stBlocked, static_cast<u32>(iAt));
    }
    return BT_CLASS_OTHER;
}

bool BtSendTableAdd(BtSendTable *pstTable, const u8 au8Addr[BT_ADDR_LEN], u32 *pu32Request)
{
    if (pstTable->u32Count >= BT_SEND_TABLE) {
        return false;
    }
    BtSendEntry &stEntry = pstTable->astEntry[pstTable->u32Count++];
    stEntry.u32Request = pstTable->u32NextRequest++;
    memcpy(stEntry.au8Addr, au8Addr, BT_ADDR_LEN);
    *pu32Request = stEntry.u32Request;
    return true;
}

bool BtSendTableFind(BtSendTable *pstTable, u16 u16Request)
{
    for (u32 i = 0; i < pstTable->u32Count; ++i) {
        if (static_cast<u16>(pstTable->astEntry[i].u32Request) == u16Request) {
            // Brings the match to index 0, where the caller reads the address. With requests 5, 6
            // and 7 open, an answer to 6 leaves 6 and 7.
            memmove(&pstTable->astEntry[0], &pstTable->astEntry[i], (pstTable->u32Count - i) * sizeof(BtSendEntry));
            pstTable->u32Count -= i;
            return true;
        }
    }
    BtSendTableDropHead(pstTable);
    return false;
}

void BtSendTableDropHead(BtSendTable *pstTable)
{
    // BtSendTableFind can come here with an empty table, and the count below would wrap.
    if (pstTable->u32Count == 0) {
        return;
    }
    memmove(&pstTable->astEntry[0], &pstTable->astEntry[1], (pstTable->u32Count - 1) * sizeof(BtSendEntry));
    pstTable->u32Count--;
}
