/*
 * Builders of the requests that modules send to port tasks, one per message
 * shape: allocate from the source module with sequence 0, fill the payload in
 * the port's format (little-endian), post with time-out 1, free what could
 * not be posted.
 */
#include <string.h>

#include "ivra_log.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "msg_manager.h"

namespace {

u16 Post(u16 u16Dst, MsgHead *pstMsg)
{
    if (IVRA_MsgPost(u16Dst, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

/* Count byte, addresses: the master/slave port's address search and deregistration. */
u16 SendAddrList(u16 u16Type, u8 u8Kind, u16 u16Src, u16 u16Dst, u8 u8Count, const u8 *pu8Addresses)
{
    if (pu8Addresses == nullptr && u8Count != 0) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(u8Count + 2));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = u8Kind;
    pu8[1] = u8Count;
    if (u8Count != 0) {
        memcpy(pu8 + 2, pu8Addresses, u8Count);
    }
    return Post(u16Dst, pstMsg);
}

}  // namespace

u16 IVRA_PortSendRegMsg(u16 u16MsgType, u16 u16Src, u16 u16Dst, const PortRegInfo *pstInfo)
{
    if (pstInfo == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16MsgType, 0, 12);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstInfo->u8Layout;
    *pu8++ = pstInfo->u8Protocol;
    IVRA_PutU16LE(pstInfo->u16FirstKey, &pu8);
    IVRA_PutU16LE(pstInfo->u16LastKey, &pu8);
    *pu8++ = pstInfo->u8Address;
    IVRA_PutU16LE(pstInfo->u16ReplyType, &pu8);
    IVRA_PutU16LE(pstInfo->u16OwnerKey, &pu8);
    return Post(u16Dst, pstMsg);
}

u16 IVRA_PortSendMsRegMsg(u16 u16Src, u16 u16Dst, const MsRegInfo *pstInfo)
{
    if (pstInfo == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_REG, 0, 9);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstInfo->u8Address;
    IVRA_PutU16LE(pstInfo->u16FirstCmd, &pu8);
    IVRA_PutU16LE(pstInfo->u16LastCmd, &pu8);
    IVRA_PutU16LE(pstInfo->u16ReplyType, &pu8);
    IVRA_PutU16LE(pstInfo->u16Key, &pu8);
    return Post(u16Dst, pstMsg);
}

u16 IVRA_PortSendAddrSearch(u16 u16Src, u16 u16Dst, u8 u8Count, const u8 *pu8Addresses)
{
    return SendAddrList(IVRA_MSG_PORT_SEND, 5, u16Src, u16Dst, u8Count, pu8Addresses);
}

u16 IVRA_PortSendAddrUnreg(u16 u16Src, u16 u16Dst, u8 u8Count, const u8 *pu8Addresses)
{
    return SendAddrList(IVRA_MSG_PORT_UNREG, 0, u16Src, u16Dst, u8Count, pu8Addresses);
}

u16 IVRA_PortSendRange(u16 u16MsgType, u16 u16Src, u16 u16Dst, u8 u8First, u8 u8Last)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16MsgType, 0, 2);
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_MsgPayload(pstMsg)[0] = u8First;
    IVRA_MsgPayload(pstMsg)[1] = u8Last;
    return Post(u16Dst, pstMsg);
}

u16 IVRA_PortSendMbFrame(u16 u16MsgType, u16 u16Src, u16 u16Dst, const PortMbFrameRec *pstFrame)
{
    /* n counts the address and the function code: at least those two. */
    if (pstFrame == nullptr || pstFrame->u8Len < 2 || (pstFrame->u8Len > 2 && pstFrame->pu8Data == nullptr)) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16MsgType, 0, static_cast<u16>(pstFrame->u8Len + 7));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(pstFrame->u16Key, &pu8);
    IVRA_PutU16LE(pstFrame->u16Tag, &pu8);
    *pu8++ = pstFrame->u8Len;
    *pu8++ = pstFrame->u8Address;
    *pu8++ = pstFrame->u8Function;
    if (pstFrame->u8Len > 2) {
        memcpy(pu8, pstFrame->pu8Data, pstFrame->u8Len - 2u);
    }
    return Post(u16Dst, pstMsg);
}

u16 IVRA_PortSendRecvInd(u16 u16Src, u16 u16Dst, const PortRecvRec *pstFrame)
{
    if (pstFrame == nullptr || pstFrame->u8Len < 2 || (pstFrame->u8Len > 2 && pstFrame->pu8Data == nullptr)) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(pstFrame->u8Len + 4));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstFrame->u8Kind;
    *pu8++ = pstFrame->u8Len;
    *pu8++ = pstFrame->u8Address;
    *pu8++ = pstFrame->u8Function;
    if (pstFrame->u8Len > 2) {
        memcpy(pu8, pstFrame->pu8Data, pstFrame->u8Len - 2u);
    }
    return Post(u16Dst, pstMsg);
}

u16 IVRA_PortSendCanRaw(u16 u16Src, u16 u16Dst, u16 u16DataLen, const PortCanRawRec *pstRaw)
{
    if (pstRaw == nullptr || (u16DataLen != 0 && pstRaw->pu8Data == nullptr) || u16DataLen > 0xFFFFu - 7u - 12u) {
        return 1;
    }
    u16 u16Len = static_cast<u16>(u16DataLen + 7);
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, IVRA_MSG_PORT_CAN_RAW, 0, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memcpy(pu8, pstRaw->au8Head, 3);
    pu8 += 3;
    IVRA_PutU16LE(pstRaw->u16Word, &pu8);
    if (u16DataLen != 0) {
        memcpy(pu8, pstRaw->pu8Data, u16DataLen);
    }
    IVRA_TraceSendMsg(pstMsg, u16Len, __FILE__, __LINE__);
    return Post(u16Dst, pstMsg);
}
