/*
 * Converts between message payloads of the CAN port and board frames, and hands frames and
 * registrations to that port. The two directions use different layouts: a received payload carries
 * its key first and data from byte 8, while a sent one starts with the address and has data from
 * byte 6. No state is kept between calls, so each result depends on the arguments and on the
 * message services.
 */
#include "acb_public.h"

#include <cstring>

#include "equip_tool_can.h"
#include "ivra_port.h"

u16 Acb_DecodeFrame(const u8 *pu8Payload, u16 u16Len, AcbRecvFrame *pstFrame)
{
    memset(pstFrame, 0, sizeof(*pstFrame));
    if (pu8Payload == nullptr || u16Len < ACB_RECV_HEAD) {
        return ACB_DECODE_SHORT;
    }
    const u8 u8Protocol = pu8Payload[3];
    const u8 u8Len = pu8Payload[7];
    if (u8Protocol != ACB_PROTOCOL && u8Protocol != ACB_PROTOCOL_RESET) {
        return ACB_DECODE_PROTOCOL;
    }
    if (u8Len > 8) {
        return ACB_DECODE_LENGTH;
    }
    // Tested after the limit of 8, so the copy below stays inside both au8Data and the payload. A
    // 12-byte payload claiming 8 data bytes needs 16 and is refused.
    if (u16Len < ACB_RECV_HEAD + u8Len) {
        return ACB_DECODE_SHORT;
    }
    pstFrame->u16Key = static_cast<u16>(pu8Payload[0] | (pu8Payload[1] << 8));
    pstFrame->u8Addr = pu8Payload[2];
    pstFrame->u8Protocol = u8Protocol;
    pstFrame->u8Function = pu8Payload[4];
    pstFrame->u8Flag7 = pu8Payload[5];
    pstFrame->u8Flag0 = pu8Payload[6];
    pstFrame->u8Len = u8Len;
    memcpy(pstFrame->au8Data, pu8Payload + ACB_RECV_HEAD, u8Len);
    return ACB_DECODE_OK;
}

u16 Acb_SendFrame(u16 u16PortModule, u16 u16MsgType, u8 u8Protocol, u8 u8Addr, u8 u8Function, const u8 *pu8Data)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16MsgType, 0, ACB_FRAME_LEN);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = u8Addr;
    pu8[1] = u8Protocol;
    pu8[2] = u8Function;
    pu8[3] = 1;   /* flag: identifier bit 7 */
    pu8[4] = 0;   /* tail */
    pu8[5] = 8;
    if (pu8Data != nullptr) {
        memcpy(pu8 + 6, pu8Data, 8);
    }
    pstMsg->u16DstModule = u16PortModule;
    IVRA_TraceSendMsg(pstMsg, ACB_FRAME_LEN, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(u16PortModule, pstMsg, 1);
    // A refused post leaves the message with this function, which frees it; after a good post it
    // must not be touched here.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 Acb_PortReg(u16 u16MsgType, u16 u16PortModule, u16 u16Key, u16 u16ReplyType, u16 u16Owner, u8 u8Protocol,
                u8 u8Addr)
{
    PortRegInfo stInfo;
    EquipTool_CanInitRegInfo(&stInfo, u16Key, u16Key, u16ReplyType, u16Owner, 1, u8Protocol, u8Addr);
    return IVRA_PortSendRegMsg(u16MsgType, IVRA_MODULE_EQUIP_MANAGER, u16PortModule, &stInfo);
}
