#include "equip_tool_ms.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_modules.h"
#include "msg_manager.h"

#define LOG_MS(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

u16 PostToPort(MsgHead *pstMsg, u16 u16PortModule, bool bLogFailure)
{
    pstMsg->u16DstModule = u16PortModule;
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(u16PortModule, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
        if (bLogFailure) {
            LOG_MS(IVRA_LOG_DBG, "SendErr: 0x%X", u16Ret);
        }
    }
    return u16Ret;
}

}  // namespace

MsRegInfo *EquipTool_MsInitRegInfo(MsRegInfo *pstInfo, u8 u8Address, u16 u16First, u16 u16Last, u16 u16ReplyType,
                                   u16 u16Key)
{
    pstInfo->u8Address = u8Address;
    pstInfo->u16FirstCmd = u16First;
    pstInfo->u16LastCmd = u16Last;
    pstInfo->u16ReplyType = u16ReplyType;
    pstInfo->u16Key = u16Key;
    return pstInfo;
}

MsFrameHead *EquipTool_MsInitFrameHead(MsFrameHead *pstHead, u8 u8Address, u16 u16CmdWord, u16 u16Length)
{
    pstHead->u8Kind = 1;
    pstHead->u8Address = u8Address;
    pstHead->u16Length = u16Length;
    pstHead->u16CmdWord = u16CmdWord;
    return pstHead;
}

u16 EquipTool_MsRegCmdRange(const MsRegInfo *pstInfo, u16 u16PortModule)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_REG, 0, 10);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstInfo->u8Address;
    IVRA_PutU16LE(pstInfo->u16FirstCmd, &pu8);
    IVRA_PutU16LE(pstInfo->u16LastCmd, &pu8);
    IVRA_PutU16LE(pstInfo->u16ReplyType, &pu8);
    IVRA_PutU16LE(pstInfo->u16Key, &pu8);
    *pu8 = 0;
    return PostToPort(pstMsg, u16PortModule, false);
}

u16 EquipTool_MsUnregAddrs(u16 u16PortModule, const u8 *pu8Addresses, u8 u8Count)
{
    if (u8Count == 0 || pu8Addresses == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_UNREG, 0, static_cast<u16>(u8Count + 2));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = 0;
    pu8[1] = u8Count;
    memcpy(pu8 + 2, pu8Addresses, u8Count);
    return PostToPort(pstMsg, u16PortModule, false);
}

u16 EquipTool_MsSendFrame(const MsFrameHead *pstHead, const u8 *pu8Data, u16 u16PortModule)
{
    const u16 u16DataLen = (pstHead->u16Length >= 2) ? static_cast<u16>(pstHead->u16Length - 2) : 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_SEND, 0,
                                    static_cast<u16>(pstHead->u16Length + 4));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    *pu8++ = pstHead->u8Kind;
    *pu8++ = pstHead->u8Address;
    IVRA_PutU16BE(pstHead->u16Length, &pu8);
    IVRA_PutU16BE(pstHead->u16CmdWord, &pu8);
    if (u16DataLen > 0 && pu8Data != nullptr) {
        memcpy(pu8, pu8Data, u16DataLen);
    }
    LOG_MS(IVRA_LOG_INF, "Send:%d,0x%x", pstHead->u8Address, pstHead->u16CmdWord);
    return PostToPort(pstMsg, u16PortModule, true);
}

u16 EquipTool_MsSendCmd(u8 u8Address, u16 u16CmdWord, u16 u16PortModule)
{
    MsFrameHead stHead;
    const u8 au8Data[2] = {0xFF, 0xFF};
    return EquipTool_MsSendFrame(EquipTool_MsInitFrameHead(&stHead, u8Address, u16CmdWord, 4), au8Data, u16PortModule);
}

u16 EquipTool_MsSearchAddr(u8 u8Address, u8 u8PortModule)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_SEND, 0, 3);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = 5;
    pu8[1] = 1;
    pu8[2] = u8Address;
    LOG_MS(IVRA_LOG_INF, "Serch:%d", u8Address);
    return PostToPort(pstMsg, u8PortModule, true);
}

const u8 *EquipTool_MsParseFrameHead(const u8 *pu8Payload, u16 u16PayloadLen, MsRecvFrameHead *pstHead)
{
    memset(pstHead, 0, sizeof(*pstHead));
    if (pu8Payload == nullptr || u16PayloadLen < MS_TOOL_RECV_HEAD) {
        return nullptr;
    }
    const u8 *pu8 = pu8Payload;
    IVRA_GetU16LE(&pu8, &pstHead->u16Key);
    pstHead->u8ConnType = *pu8++;
    pstHead->u8Address = *pu8++;
    IVRA_GetU16BE(&pu8, &pstHead->u16Length);
    IVRA_GetU16BE(&pu8, &pstHead->u16CmdWord);
    u8 au8Shown[8] = {};
    const u16 u16Have = static_cast<u16>(u16PayloadLen - MS_TOOL_RECV_HEAD);
    memcpy(au8Shown, pu8, (u16Have < 8) ? u16Have : 8);
    LOG_MS(IVRA_LOG_INF, "Recv:%d,%d,%02x:%02x %02x %02x %02x %02x %02x %02x %02x", pstHead->u8Address,
           pstHead->u8ConnType, pstHead->u16CmdWord, au8Shown[0], au8Shown[1], au8Shown[2], au8Shown[3], au8Shown[4],
           au8Shown[5], au8Shown[6], au8Shown[7]);
    return pu8;
}

namespace {

/* Payload bytes 0-12: key, time-out and tag LE, then the frame without its CRC. */
u8 *PutMbHead(const MbRequest &stReq, u8 *pu8)
{
    IVRA_PutU16LE(stReq.u16Key, &pu8);
    IVRA_PutU16LE(stReq.u16Timeout, &pu8);
    IVRA_PutU16LE(stReq.u16Tag, &pu8);
    *pu8++ = stReq.u8FrameLen;
    *pu8++ = stReq.u8Slave;
    *pu8++ = stReq.u8Function;
    IVRA_PutU16BE(stReq.u16Register, &pu8);
    IVRA_PutU16BE(stReq.u16Count, &pu8);
    return pu8;
}

u16 PostMb(MsgHead *pstMsg, u16 u16PortModule)
{
    pstMsg->u16DstModule = u16PortModule;
    const u16 u16Ret = IVRA_MsgPost(u16PortModule, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

}  // namespace

u16 EquipTool_MbSendReq(const MbRequest *pstReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType)
{
    if (pstReq == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16MsgType, u16Sequence, MB_TOOL_REQ_LEN);
    if (pstMsg == nullptr) {
        return 1;
    }
    (void)PutMbHead(*pstReq, IVRA_MsgPayload(pstMsg));
    return PostMb(pstMsg, u16PortModule);
}

u16 EquipTool_MbSendReqFields(MbRequest stReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType)
{
    return EquipTool_MbSendReq(&stReq, u16PortModule, u16Sequence, u16MsgType);
}

u16 EquipTool_MbSendWriteMulti(MbRequest stReq, u16 u16PortModule, u16 u16Sequence, u16 u16MsgType,
                               const u16 *pu16Values)
{
    const u32 u32Len = MB_TOOL_REQ_LEN + 1u + 2u * stReq.u16Count;
    if (u32Len > 0xFFFFu || (stReq.u16Count != 0 && pu16Values == nullptr)) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16MsgType, u16Sequence, static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = PutMbHead(stReq, IVRA_MsgPayload(pstMsg));
    *pu8++ = static_cast<u8>(2u * stReq.u16Count);
    for (u16 i = 0; i < stReq.u16Count; ++i) {
        IVRA_PutU16BE(pu16Values[i], &pu8);
    }
    return PostMb(pstMsg, u16PortModule);
}

u16 EquipTool_MbGetReplyHead(const u8 **ppu8Cursor, u16 u16PayloadLen, MbReplyHead *pstHead)
{
    memset(pstHead, 0, sizeof(*pstHead));
    if (ppu8Cursor == nullptr || *ppu8Cursor == nullptr || u16PayloadLen < MB_TOOL_REPLY_HEAD) {
        return 1;
    }
    const u8 *pu8 = *ppu8Cursor;
    IVRA_GetU16LE(&pu8, &pstHead->u16Key);
    IVRA_GetU16LE(&pu8, &pstHead->u16Tag);
    pstHead->u8Result = *pu8++;
    pstHead->u8Length = *pu8++;
    pstHead->u8Slave = *pu8++;
    pstHead->u8Function = *pu8++;
    *ppu8Cursor = pu8;
    return 0;
}

u16 EquipTool_MbReplyDataLen(const MbReplyHead *pstHead, u16 u16PayloadLen)
{
    if (pstHead == nullptr || u16PayloadLen < MB_TOOL_REPLY_HEAD || pstHead->u8Length < 2) {
        return 0;
    }
    const u16 u16InFrame = static_cast<u16>(pstHead->u8Length - 2);
    const u16 u16InPayload = static_cast<u16>(u16PayloadLen - MB_TOOL_REPLY_HEAD);
    return (u16InFrame < u16InPayload) ? u16InFrame : u16InPayload;
}
