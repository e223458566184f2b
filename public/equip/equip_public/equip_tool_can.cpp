#include "equip_tool_can.h"

#include <cmath>
#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"

PortRegInfo *EquipTool_CanInitRegInfo(PortRegInfo *pstInfo, u16 u16FirstKey, u16 u16LastKey, u16 u16ReplyType,
                                      u16 u16OwnerKey, u8 u8Flag, u8 u8Protocol, u8 u8Address)
{
    pstInfo->u16FirstKey = u16FirstKey;
    pstInfo->u16LastKey = u16LastKey;
    pstInfo->u16ReplyType = u16ReplyType;
    pstInfo->u16OwnerKey = u16OwnerKey;
    pstInfo->u8Layout = u8Flag;
    pstInfo->u8Protocol = u8Protocol;
    pstInfo->u8Address = u8Address;
    return pstInfo;
}

CanFrame *EquipTool_CanInitFrameHead(CanFrame *pstFrame, u8 u8Protocol, u8 u8Address, u8 u8Control, u8 u8Length)
{
    pstFrame->au8Head[0] = u8Protocol;
    pstFrame->au8Head[1] = u8Address;
    pstFrame->au8Head[2] = u8Control;
    pstFrame->au8Head[3] = 3;
    pstFrame->au8Head[4] = 0;
    pstFrame->au8Head[5] = u8Length;
    return pstFrame;
}

static void PutSigId(u16 u16SigId, CanFrame *pstFrame)
{
    pstFrame->au8Data[0] = static_cast<u8>(u16SigId >> 8);
    pstFrame->au8Data[1] = static_cast<u8>(u16SigId);
}

void EquipTool_CanSetSigU32(u16 u16SigId, u32 u32Value, CanFrame *pstFrame)
{
    PutSigId(u16SigId, pstFrame);
    pstFrame->au8Data[4] = static_cast<u8>(u32Value >> 24);
    pstFrame->au8Data[5] = static_cast<u8>(u32Value >> 16);
    pstFrame->au8Data[6] = static_cast<u8>(u32Value >> 8);
    pstFrame->au8Data[7] = static_cast<u8>(u32Value);
}

void EquipTool_CanSetSigFloat(u16 u16SigId, float fValue, CanFrame *pstFrame)
{
    const double dScaled = static_cast<double>(fValue) * 1024.0;
    u32 u32Value = 0;
    if (!(dScaled > 0.0)) {
        u32Value = 0;
    } else if (dScaled >= 4294967296.0) {
        u32Value = 0xFFFFFFFFu;
    } else {
        u32Value = static_cast<u32>(dScaled);
    }
    EquipTool_CanSetSigU32(u16SigId, u32Value, pstFrame);
}

void EquipTool_CanSetSigU8(u16 u16SigId, u8 u8Value, CanFrame *pstFrame)
{
    PutSigId(u16SigId, pstFrame);
    pstFrame->au8Data[3] = u8Value;
}

void EquipTool_CanSetSigU16(u16 u16SigId, u16 u16Value, CanFrame *pstFrame)
{
    PutSigId(u16SigId, pstFrame);
    pstFrame->au8Data[2] = static_cast<u8>(u16Value >> 8);
    pstFrame->au8Data[3] = static_cast<u8>(u16Value);
}

void EquipTool_CanPackFrame(u8 *pu8Dest, const CanFrame *pstFrame)
{
    pu8Dest[0] = pstFrame->au8Head[1];
    pu8Dest[1] = pstFrame->au8Head[0];
    memcpy(pu8Dest + 2, pstFrame->au8Head + 2, 4);
    memcpy(pu8Dest + 6, pstFrame->au8Data, 8);
}

u16 EquipTool_CanSendFrame(const CanFrame *pstFrame, u16 u16PortModule)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_CAN_SEND, 0, CAN_TOOL_FRAME_LEN);
    if (pstMsg == nullptr) {
        return 1;
    }
    EquipTool_CanPackFrame(IVRA_MsgPayload(pstMsg), pstFrame);
    pstMsg->u16DstModule = u16PortModule;
    IVRA_TraceSendMsg(pstMsg, CAN_TOOL_FRAME_LEN, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(u16PortModule, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

bool EquipTool_CanParseFrame(CanRecvFrame *pstFrame, const u8 *pu8Payload, u16 u16Length)
{
    memset(pstFrame, 0, sizeof(*pstFrame));
    if (pu8Payload == nullptr || u16Length < CAN_TOOL_RECV_HEAD) {
        return false;
    }
    const u8 u8Claimed = pu8Payload[7];
    if (u8Claimed > 8 || u16Length < CAN_TOOL_RECV_HEAD + u8Claimed) {
        return false;
    }
    pstFrame->u16Key = static_cast<u16>(pu8Payload[0] | (pu8Payload[1] << 8));
    memcpy(pstFrame->au8Head, pu8Payload + 2, 6);
    memcpy(pstFrame->au8Data, pu8Payload + CAN_TOOL_RECV_HEAD, u8Claimed);
    return true;
}

u8 EquipTool_CanGetErrCode(const CanRecvFrame *pstFrame) { return static_cast<u8>(pstFrame->au8Data[0] >> 4); }

u16 EquipTool_CanGetSigId(const CanRecvFrame *pstFrame)
{
    return static_cast<u16>(((pstFrame->au8Data[0] & 0x0Fu) << 8) | pstFrame->au8Data[1]);
}

u32 EquipTool_CanGetU32(const CanRecvFrame *pstFrame, u32 u32Offset)
{
    if (u32Offset > 4) {
        return 0;
    }
    const u8 *p = pstFrame->au8Data + u32Offset;
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

u16 EquipTool_CanGetU16(const CanRecvFrame *pstFrame, u32 u32Offset)
{
    if (u32Offset > 6) {
        return 0;
    }
    return static_cast<u16>((pstFrame->au8Data[u32Offset] << 8) | pstFrame->au8Data[u32Offset + 1]);
}
