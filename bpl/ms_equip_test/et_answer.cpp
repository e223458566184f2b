/*
 * Builds, marks and posts the answers of the test mode and locates the data of a request. A
 * handler allocates an answer, packs the head, which presets success, writes its data at the
 * advanced cursor, marks a failure if one occurs, and posts. The same answer length must go to the
 * allocation and to the head, or the frame's length field and payload disagree.
 */
#include "et_answer.h"

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"

void EtPackFrameHead(u8 **ppu8Cursor, u8 u8DevType, u8 u8CmdCode, u16 u16AnswerLen)
{
    u8 *pu8 = *ppu8Cursor;
    // The four extra bytes are device type, command code and the 0xFFFF word: answer length 7 is
    // sent as 11 in a payload of 15.
    const u16 u16Length = static_cast<u16>(u16AnswerLen + 4u);
    pu8[0] = 1;
    pu8[1] = 0;
    pu8[2] = static_cast<u8>(u16Length >> 8);
    pu8[3] = static_cast<u8>(u16Length);
    pu8[4] = u8DevType;
    pu8[5] = u8CmdCode;
    pu8[6] = 0xFF;
    pu8[7] = 0xFF;
    if (u16AnswerLen == 0) {
        *ppu8Cursor = pu8 + 8;
        return;
    }
    pu8[ET_RESULT_OFFSET] = ET_RESULT_OK;
    *ppu8Cursor = pu8 + ET_ANSWER_HEAD_LEN;
}

void EtSetAnswerFail(MsgHead *pstMsg)
{
    if (pstMsg != nullptr && pstMsg->u16PayloadLen > ET_RESULT_OFFSET) {
        IVRA_MsgPayload(pstMsg)[ET_RESULT_OFFSET] = ET_RESULT_FAIL;
    }
}

MsgHead *EtAllocAnswer(u16 u16AnswerLen)
{
    return IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, 0,
                         static_cast<u16>(u16AnswerLen + ET_ANSWER_EXTRA));
}

// The message must not be null, and the caller must not touch it afterwards, whatever the result.
u16 EtPostAnswer(MsgHead *pstMsg)
{
    pstMsg->u16DstModule = IVRA_MODULE_PORT_MSP1;
    IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_PORT_MSP1, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

const u8 *EtRequestData(const MsgHead *pstMsg, u16 *pu16Len)
{
    const u16 u16Payload = pstMsg->u16PayloadLen;
    *pu16Len = (u16Payload > ET_REQ_DATA) ? static_cast<u16>(u16Payload - ET_REQ_DATA) : 0;
    // The pointer is formed even when the length is 0, so callers must check the length before
    // reading.
    return IVRA_MsgPayload(pstMsg) + ET_REQ_DATA;
}
