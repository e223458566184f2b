/* The port requests and answer readers of the south protocols (see south_protocol.h). */
#include "south_protocol.h"

#include <cstring>
#include <vector>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "package_description.h"

u16 South_PostToPort(u16 u16Port, u16 u16Type, u16 u16Sequence, const u8 *pu8Payload, u16 u16Length)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, u16Type, u16Sequence, u16Length);
    if (pstMsg == nullptr) {
        return SOUTH_ERR_NO_MEMORY;
    }
    if (u16Length > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Length);
    }
    IVRA_TraceSendMsg(pstMsg, u16Length, __FILE__, __LINE__);
    if (IVRA_MsgPost(u16Port, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return SOUTH_ERR_POST;
    }
    return 0;
}

u16 South_SendMsFrame(u16 u16Port, u8 u8Address, u16 u16Command, const u8 *pu8Data, u16 u16DataLen)
{
    std::vector<u8> payload;
    payload.reserve(6u + u16DataLen);
    const u16 u16Length = static_cast<u16>(u16DataLen + 2u);
    payload.insert(payload.end(), {1, u8Address, static_cast<u8>(u16Length >> 8), static_cast<u8>(u16Length),
                                   static_cast<u8>(u16Command >> 8), static_cast<u8>(u16Command)});
    if (u16DataLen > 0) {
        payload.insert(payload.end(), pu8Data, pu8Data + u16DataLen);
    }
    return South_PostToPort(u16Port, IVRA_MSG_PORT_SEND, 0, payload.data(), static_cast<u16>(payload.size()));
}

u16 South_RegisterMs(u16 u16Port, u16 u16First, u16 u16Last)
{
    const MsRegInfo stInfo = {255, u16First, u16Last, IVRA_MSG_PORT_SEND, 0};
    return IVRA_PortSendMsRegMsg(IVRA_MODULE_SYS_MAINTAIN, u16Port, &stInfo);
}

u16 South_SendMb(u16 u16Port, u16 u16Sequence, u16 u16Key, u16 u16Timeout, u8 u8Address, u8 u8Sub,
                 const u8 *pu8Data, u8 u8N)
{
    if (u8N > SOUTH_MB_MAX_DATA) {
        return SOUTH_ERR_NO_MEMORY;
    }
    std::vector<u8> payload;
    payload.reserve(11u + u8N);
    payload.insert(payload.end(), {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), static_cast<u8>(u16Timeout),
                                   static_cast<u8>(u16Timeout >> 8), 0, 0, static_cast<u8>(u8N + 4u), u8Address,
                                   SOUTH_MB_FUNCTION, u8Sub, u8N});
    if (u8N > 0) {
        payload.insert(payload.end(), pu8Data, pu8Data + u8N);
    }
    return South_PostToPort(u16Port, IVRA_MSG_PORT_MB_WRITE, u16Sequence, payload.data(),
                            static_cast<u16>(payload.size()));
}

bool South_ReadMsAnswer(const MsgHead *pstMsg, SouthMsAnswer *pstOut)
{
    CPayloadReader rd(pstMsg);
    (void)rd.U16();
    pstOut->u8Status = rd.U8();
    pstOut->u8Address = rd.U8();
    if (!rd.GetU16BE(&pstOut->u16Length) || !rd.GetU16BE(&pstOut->u16Command) || pstOut->u16Length < 2) {
        return false;
    }
    pstOut->u16AfterLen = static_cast<u16>(pstOut->u16Length - 2u);
    pstOut->pu8After = rd.Take(pstOut->u16AfterLen);
    return pstOut->pu8After != nullptr || pstOut->u16AfterLen == 0;
}

bool South_ReadMbAnswer(const MsgHead *pstMsg, u8 *pu8Status, SouthMbAnswer *pstOut)
{
    CPayloadReader rd(pstMsg);
    (void)rd.U16();
    (void)rd.U16();
    *pu8Status = rd.U8();
    const u8 u8Length = rd.U8();
    if (rd.Short() || *pu8Status != 0 || u8Length < 4) {
        return false;
    }
    const u8 *pu8Frame = rd.Take(u8Length);
    if (pu8Frame == nullptr || 4u + pu8Frame[3] > u8Length) {
        return false;
    }
    pstOut->u8Address = pu8Frame[0];
    pstOut->u8Function = pu8Frame[1];
    pstOut->u8Sub = pu8Frame[2];
    pstOut->u8N = pu8Frame[3];
    pstOut->pu8Data = pu8Frame + 4;
    return true;
}

bool South_ReadCanAnswer(const MsgHead *pstMsg, SouthCanAnswer *pstOut)
{
    CPayloadReader rd(pstMsg);
    pstOut->u16Key = rd.U16();
    pstOut->u8Address = rd.U8();
    pstOut->u8Protocol = rd.U8();
    pstOut->u8Command = rd.U8();
    pstOut->u8Ms = rd.U8();
    pstOut->u8Cnt = rd.U8();
    pstOut->u8Length = rd.U8();
    pstOut->pu8Data = rd.Take(8);
    return pstOut->pu8Data != nullptr;
}

FILE *South_OpenSubFile(const SubFileDescriptor *pstFile, char *pszPath)
{
    const int iLen = snprintf(pszPath, PACKAGE_PATH_LEN + 1u, "%s/%s", pstFile->acDirectory, pstFile->acFileName);
    if (iLen < 0 || static_cast<u32>(iLen) > PACKAGE_PATH_LEN) {
        return nullptr;
    }
    return BRD_FOpen(pszPath, "r+");
}
