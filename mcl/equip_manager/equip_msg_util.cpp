/* Answers of module 1 and the first field of a payload. */
#include "equip_msg_util.h"

#include "equip_result.h"
#include "ivra_modules.h"

bool EquipMsgFirstU16(const MsgHead *pstMsg, u16 *pu16Value)
{
    CPayloadReader reader(pstMsg);
    return reader.GetU16(pu16Value);
}

MsgHead *EquipAllocAnswer(const MsgHead *pstRequest, u32 u32PayloadLen)
{
    if (pstRequest == nullptr || u32PayloadLen > 0xFFFFu) {
        return nullptr;
    }
    return IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, pstRequest->u16MsgType, pstRequest->u16Sequence,
                         static_cast<u16>(u32PayloadLen));
}

u16 EquipPostMsg(u16 u16DstModule, MsgHead *pstMsg)
{
    u16 u16Ret = IVRA_MsgPost(u16DstModule, pstMsg, EQM_POST_TIMEOUT_MS);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 EquipAnswerCode(const MsgHead *pstRequest, u16 u16Code)
{
    MsgHead *pstAnswer = EquipAllocAnswer(pstRequest, 2);
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *p = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Code, &p);
    return EquipPostMsg(pstRequest->u16SrcModule, pstAnswer);
}

bool EquipIsModuleId(u16 u16Module) { return u16Module < IVRA_MSG_MODULE_MAX; }
