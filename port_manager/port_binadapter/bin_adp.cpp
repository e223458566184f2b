/*
 * Binary-protocol adapters: pieces, reassembly, ageing, carrier
 * registration and the task body they share.
 */
#include "bin_adp.h"

#include <string.h>

#include "heart_beat.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "port_modbus_rtu.h"
#include "qta.h"

void BinAdpBuildFrame(u8 *pu8Frame, u16 u16N)
{
    u16 u16L = static_cast<u16>(u16N - 6);
    pu8Frame[0] = 1;
    pu8Frame[1] = static_cast<u8>(u16L >> 8);
    pu8Frame[2] = static_cast<u8>(u16L);
    pu8Frame[3] = 0;
    u16 u16Crc = IVRA_PortCrc16(pu8Frame + 4, u16L);
    pu8Frame[4 + u16L] = static_cast<u8>(u16Crc >> 8);
    pu8Frame[5 + u16L] = static_cast<u8>(u16Crc);
}

BinAdpPiece BinAdpCut(u16 u16N, u16 u16Offset)
{
    u16 u16L = static_cast<u16>(u16N - 6);
    BinAdpPiece stPiece{};
    bool bFirst = u16Offset == 0;
    stPiece.u16Start = bFirst ? 0 : static_cast<u16>(4 + u16Offset);
    if (u16Offset + BIN_ADP_PIECE_BODY < u16L) {
        stPiece.u16Len = static_cast<u16>(BIN_ADP_PIECE_BODY + (bFirst ? 4 : 0));
        stPiece.u16Next = static_cast<u16>(u16Offset + BIN_ADP_PIECE_BODY);
        stPiece.bLast = false;
    } else {
        stPiece.u16Len = static_cast<u16>(u16L - u16Offset + 2 + (bFirst ? 4 : 0));
        stPiece.u16Next = u16L;
        stPiece.bLast = true;
    }
    return stPiece;
}

namespace {

void FreePacket(BinAdapter *pstAdp, BinAdpPacket *pstPkt)
{
    BinAdpFragment *pstFrag = pstPkt->pstFragments;
    while (pstFrag != nullptr) {
        BinAdpFragment *pstNext = pstFrag->pstNext;
        QTA_MemFree_F(pstAdp->u32Handle, pstFrag, __FILE__, __LINE__);
        pstFrag = pstNext;
    }
    QTA_MemFree_F(pstAdp->u32Handle, pstPkt, __FILE__, __LINE__);
}

void Unlink(BinAdapter *pstAdp, BinAdpPacket *pstPkt)
{
    for (BinAdpPacket **pp = &pstAdp->pstPackets; *pp != nullptr; pp = &(*pp)->pstNext) {
        if (*pp == pstPkt) {
            *pp = pstPkt->pstNext;
            return;
        }
    }
}

u16 Deliver(BinAdapter *pstAdp, const BinAdpPacket *pstPkt, u8 u8Last)
{
    u32 u32Sum = 0;
    for (const BinAdpFragment *f = pstPkt->pstFragments; f != nullptr; f = f->pstNext) {
        u32Sum += f->u16Len;
    }
    if (u32Sum + 1 > 0xFFFF) {
        return BIN_ADP_RES_MSG_MEM;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(pstAdp->u16Module, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(u32Sum + 1));
    if (pstMsg == nullptr) {
        return BIN_ADP_RES_MSG_MEM;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = 1;
    for (u8 i = 0; i <= u8Last; i++) {
        const BinAdpFragment *f = pstPkt->pstFragments;
        while (f != nullptr && (f->u8FrameNo & 0x7F) != i) {
            f = f->pstNext;
        }
        if (f == nullptr) {
            IVRA_MsgFree(pstMsg);
            return BIN_ADP_RES_GAP;
        }
        memcpy(pu8, f->au8Piece, f->u16Len);
        pu8 += f->u16Len;
    }
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstAdp->u16Registered, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return 0;
}

}  // namespace

u16 BinAdpRecvFragment(BinAdapter *pstAdp, const u8 *pu8Frag, u16 u16Len)
{
    if (u16Len < BIN_ADP_HEAD || pu8Frag[0] != BIN_ADP_MARKER) {
        return BIN_ADP_RES_MARKER;
    }
    u8 u8FrameNo = pu8Frag[1];
    u8 u8Id = pu8Frag[2];
    BinAdpPacket *pstPkt = pstAdp->pstPackets;
    while (pstPkt != nullptr && pstPkt->u8Id != u8Id) {
        pstPkt = pstPkt->pstNext;
    }
    if (pstPkt == nullptr) {
        pstPkt = static_cast<BinAdpPacket *>(
            QTA_MemAlloc_F(pstAdp->u32Handle, 0, sizeof(BinAdpPacket), __FILE__, __LINE__));
        if (pstPkt == nullptr) {
            return BIN_ADP_RES_PKT_MEM;
        }
        memset(pstPkt, 0, sizeof(BinAdpPacket));
        pstPkt->u8Id = u8Id;
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_INF, "new packet %x", u8Id);
        pstPkt->pstNext = pstAdp->pstPackets;
        pstAdp->pstPackets = pstPkt;
    }
    bool bExists = false;
    for (const BinAdpFragment *f = pstPkt->pstFragments; f != nullptr && !bExists; f = f->pstNext) {
        bExists = f->u8FrameNo == u8FrameNo;
    }
    if (bExists) {
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_ERR, "frame exist %x", u8FrameNo);
    } else {
        u16 u16Piece = static_cast<u16>(u16Len - BIN_ADP_HEAD);
        BinAdpFragment *pstFrag = static_cast<BinAdpFragment *>(
            QTA_MemAlloc_F(pstAdp->u32Handle, 0, sizeof(BinAdpFragment) + u16Piece, __FILE__, __LINE__));
        if (pstFrag == nullptr) {
            return BIN_ADP_RES_FRAG_MEM;
        }
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_INF, "new frame %x, %x", u8Id, u8FrameNo);
        pstFrag->u8FrameNo = u8FrameNo;
        pstFrag->u16Len = u16Piece;
        memcpy(pstFrag->au8Piece, pu8Frag + BIN_ADP_HEAD, u16Piece);
        pstFrag->pstNext = pstPkt->pstFragments;
        pstPkt->pstFragments = pstFrag;
    }
    u32 u32Held = 0;
    int iLast = -1;
    for (const BinAdpFragment *f = pstPkt->pstFragments; f != nullptr; f = f->pstNext) {
        u32Held++;
        if ((f->u8FrameNo & 0x80) != 0) {
            iLast = f->u8FrameNo & 0x7F;
        }
    }
    if (iLast < 0) {
        return 0;
    }
    if (u32Held != static_cast<u32>(iLast) + 1) {
        IVRA_LOG(pstAdp->u16Module, IVRA_LOG_ERR, "frame %d/%d", static_cast<int>(u32Held), iLast + 1);
        return 0;
    }
    u16 u16Result = Deliver(pstAdp, pstPkt, static_cast<u8>(iLast));
    Unlink(pstAdp, pstPkt);
    FreePacket(pstAdp, pstPkt);
    return u16Result;
}

void BinAdpAgePackets(BinAdapter *pstAdp)
{
    BinAdpPacket **pp = &pstAdp->pstPackets;
    while (*pp != nullptr) {
        BinAdpPacket *pstPkt = *pp;
        if (++pstPkt->u16Age > BIN_ADP_MAX_AGE) {
            *pp = pstPkt->pstNext;
            FreePacket(pstAdp, pstPkt);
        } else {
            pp = &pstPkt->pstNext;
        }
    }
}

void BinAdpFreePackets(BinAdapter *pstAdp)
{
    while (pstAdp->pstPackets != nullptr) {
        BinAdpPacket *pstPkt = pstAdp->pstPackets;
        pstAdp->pstPackets = pstPkt->pstNext;
        FreePacket(pstAdp, pstPkt);
    }
}

u16 BinAdpRegister(BinAdapter *pstAdp, const MsgHead *pstMsg)
{
    pstAdp->u16Registered = pstMsg->u16SrcModule;
    MsgHead *pstReg = IVRA_MsgAlloc(pstAdp->u16Module, IVRA_MSG_PORT_REG, 0, 9);
    if (pstReg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstReg);
    *pu8++ = 255;
    IVRA_PutU16LE(pstAdp->u16FirstCmd, &pu8);
    IVRA_PutU16LE(pstAdp->u16LastCmd, &pu8);
    IVRA_PutU16LE(IVRA_MSG_PORT_RECV, &pu8);
    IVRA_PutU16LE(0, &pu8);
    IVRA_TraceSendMsg(pstReg, static_cast<u16>(sizeof(MsgHead) + 9), __FILE__, __LINE__);
    u16 u16Ret = IVRA_MsgPost(pstAdp->u16Carrier, pstReg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstReg);
    }
    return u16Ret;
}

u16 BinAdpTaskCreate(BinAdapter *pstAdp, const char *pszName, u8 u8Priority, void (*pfnEntry)(u32, u32, u32, u32),
                     u32 u32Index)
{
    IVRA_PortEventBitReset();
    pstAdp->u32MsgBit = 0x1;
    pstAdp->u32TickBit = 0x2;
    if (QTA_HandleInitialize(pszName, &pstAdp->u32Handle) != 0) {
        return IVRA_ERR_PORT_HANDLE;
    }
    u32 u32Task = 0;
    const u32 au32Args[4] = {u32Index, 0, 0, 0};
    if (QTA_TaskCreate(pszName, &u32Task, pfnEntry, u8Priority, 1280, 0, au32Args) != 0) {
        return IVRA_ERR_PORT_TASK;
    }
    pstAdp->u32TaskId = u32Task;
    if (IVRA_MsgModuleReg(pstAdp->u16Module, u32Task, pstAdp->u32MsgBit, 32) != 0) {
        return IVRA_ERR_PORT_MODULE_REG;
    }
    return 0;
}

void BinAdpTaskRun(BinAdapter *pstAdp)
{
    IVRA_HeartBeatReg(120);
    if (pstAdp == nullptr) {
        IVRA_LOG(0, IVRA_LOG_ERR, "ptr");
        for (;;) {
            QTA_TaskDelay(1000000);
        }
    }
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(pstAdp->u32MsgBit | pstAdp->u32TickBit, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        IVRA_DeadLoopCheckBegin();
        if ((u32Events & pstAdp->u32MsgBit) != 0) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(pstAdp->u16Module, &pstMsg, 1) == 0) {
                pstAdp->pstOps->pfnMessage(pstAdp, pstMsg);
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
        if ((u32Events & pstAdp->u32TickBit) != 0) {
            pstAdp->pstOps->pfnTick(pstAdp);
        }
        IVRA_DeadLoopCheckEnd();
        if ((u32Events & pstAdp->u32TickBit) != 0 && ++pstAdp->u16Ticks > 10) {
            pstAdp->u16Ticks = 0;
            IVRA_HeartBeatFeed();
        }
    }
}
