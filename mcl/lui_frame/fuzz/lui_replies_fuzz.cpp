/*
 * Fuzz target: the LCD's reply readers over answers of any content. Byte 0
 * picks the answer's message type, bytes 1..4 the ids the reader looks for
 * (equipment, signal; the pair's second id; the expression asked for), byte
 * 5 the capacity of the equipment list; the rest is the payload, in a block
 * of exactly its length so that a read past it is seen.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_public.h"
#include "msg_manager.h"

namespace {

bool SetUp() { return zevfuzz::BoardReady() && IVRA_PrintInit(0x300000) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 6 || uSize - 6 > 0x2000u) {
        return 0;
    }
    static const u16 s_au16Types[] = {IVRA_MSG_EQ_GET_EQUIP_INFO, IVRA_MSG_EQ_EVAL_EXPR, IVRA_MSG_EQ_QUERY_SIG,
                                      IVRA_MSG_EQ_SET_SIG,        IVRA_MSG_ALM_GET_COUNTS, LUI_MSG_ALM_HISTORY_COUNT,
                                      IVRA_MSG_EQ_GET_SIG_VALUES, 0x7777};
    const u16 u16Type = s_au16Types[pData[0] % (sizeof(s_au16Types) / sizeof(s_au16Types[0]))];
    const u16 u16Id1 = static_cast<u16>(pData[1] | (pData[2] << 8));
    const u16 u16Id2 = static_cast<u16>(pData[3] | (pData[4] << 8));
    const u16 u16Capacity = static_cast<u16>(pData[5] % 16);
    const u16 u16Len = static_cast<u16>(uSize - 6);

    auto *pstMsg = static_cast<MsgHead *>(malloc(sizeof(MsgHead) + u16Len));
    auto *pu8Payload = static_cast<u8 *>(malloc((u16Len != 0) ? u16Len : 1));
    if (pstMsg == nullptr || pu8Payload == nullptr) {
        free(pstMsg);
        free(pu8Payload);
        return 0;
    }
    *pstMsg = MsgHead{IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_LUI, u16Type, 0, 0, u16Len};
    memcpy(IVRA_MsgPayload(pstMsg), pData + 6, u16Len);
    memcpy(pu8Payload, pData + 6, u16Len);

    u8 au8Value[LUI_SIG_VALUE_MAX];
    u16 u16Out = 0;
    (void)LUI_ParseSigQueryReply(pstMsg, u16Id1, u16Id2, au8Value);
    (void)LUI_ParseSetSigReply(pstMsg, u16Id1, u16Id2, &u16Out);
    (void)LUI_ParseAlarmCountReply(IVRA_MSG_ALM_GET_COUNTS, pData[1], pstMsg, &u16Out);
    (void)LUI_ParseAlarmCountReply(LUI_MSG_ALM_HISTORY_COUNT, pData[1], pstMsg, &u16Out);
    LuiEquipEntry astEntries[16];
    (void)LUI_ParseEquipInfoReply(pstMsg, astEntries, u16Capacity);
    (void)LUI_CountEquipInfoEntries(pstMsg);
    u8 *pu8Copy = LUI_CopyReplyData(pstMsg);
    LUI_MemFree(pu8Copy);

    static const char *const s_apszTexts[] = {"EQSI1 1", "EQSI2 1", "EQSI3 1", "EQSI4 1"};
    (void)LUI_GetFormulaResult(pu8Payload, u16Len, s_apszTexts, 4, s_apszTexts[pData[3] % 4]);
    (void)LUI_FindIdPairEntry(pu8Payload, u16Len, u16Id1, u16Id2);
    (void)LUI_FindReplyEntry(pu8Payload, u16Len, u16Id1);

    free(pu8Payload);
    free(pstMsg);
    return 0;
}
