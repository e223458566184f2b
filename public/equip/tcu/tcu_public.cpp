/*
 * Bounds an answer of the master/slave port to the bytes really present, converts the temperature
 * byte code both ways and picks the high-threshold signal by address; the functions keep no state
 * between calls.
 */
#include "tcu_public.h"

#include "msg_manager.h"

bool Tcu_ParseAnswer(const MsgHead *pstMsg, TcuAnswer *pstAnswer)
{
    pstAnswer->pu8Data = nullptr;
    pstAnswer->u16DataLen = 0;
    if (pstMsg == nullptr) {
        return false;
    }
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    const u8 *pu8Data = EquipTool_MsParseFrameHead(pu8Payload, pstMsg->u16PayloadLen, &pstAnswer->stHead);
    if (pu8Data == nullptr) {
        return false;
    }
    const u16 u16Have = static_cast<u16>(pstMsg->u16PayloadLen - MS_TOOL_RECV_HEAD);
    // The claimed length counts the command word's two bytes: a claim of 40 with 4 data bytes
    // present yields 4, not 38.
    const u16 u16Claimed = (pstAnswer->stHead.u16Length >= 2) ? static_cast<u16>(pstAnswer->stHead.u16Length - 2) : 0;
    pstAnswer->pu8Data = pu8Data;
    pstAnswer->u16DataLen = (u16Claimed < u16Have) ? u16Claimed : u16Have;
    return true;
}

u8 Tcu_TempCode(s32 s32Value)
{
    if (s32Value > 0) {
        return static_cast<u8>(s32Value);
    }
    return static_cast<u8>(0x80u + static_cast<u32>(-s32Value));
}

s32 Tcu_TempDecode(u8 u8Code)
{
    return ((u8Code & 0x80u) != 0) ? -static_cast<s32>(u8Code & 0x7Fu) : static_cast<s32>(u8Code);
}

u16 Tcu_HighThresholdSig(u8 u8Addr) { return (u8Addr >= 23 && u8Addr <= 26) ? 0x2001 : 0x2002; }
