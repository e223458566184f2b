/*
 * Fuzz target: the LCD's reply readers over answers of any content. Byte 0
 * picks the answer's message type, bytes 1..4 the ids the reader looks for
 * (equipment, signal; the pair's second id; the expression asked for), byte
 * 5 the capacity of the equipment list and the size of the value buffer; the
 * rest is the payload. Payload and value buffer are blocks of exactly their
 * length so that a read or a write past them is seen.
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

    const u16 u16ValueSize = static_cast<u16>((pData[5] >> 4) * 9u);   /* 0 .. 135 bytes */
    auto *pu8Value = static_cast<u8 *>(malloc((u16ValueSize != 0) ? u16ValueSize : 1));
    if (pu8Value == nullptr) {
        free(pstMsg);
        free(pu8Payload);
        return 0;
    }
    u16 u16Out = 0;
    (void)LUI_ParseSigQueryReply(pstMsg, u16Id1, u16Id2, pu8Value, u16ValueSize);
    free(pu8Value);
    (void)LUI_ParseSetSigReply(pstMsg, u16Id1, u16Id2, &u16Out);
    (void)LUI_ParseAlarmCountReply(IVRA_MSG_ALM_GET_COUNTS, pData[1], pstMsg, &u16Out);
    (void)LUI_ParseAlarmCountReply(LUI_MSG_ALM_HISTORY_COUNT, pData[1], pstMsg, &u16Out);
    LuiEquipEntry astEntries[16];
    (void)LUI_ParseEquipInfoReply(pstMsg, astEntries, u16Capacity);
    (void)LUI_CountEquipInfoEntries(pstMsg);
    LuiEquipGroup stGroup = {};
    if (LUI_ReadOnlyEquipGroup(pstMsg, u16Id1, &stGroup) == 0) {
        for (u16 i = 0; i <= stGroup.u16Stated && i < 64; ++i) {
            u16 u16Equip = 0;
            u16 u16Number = 0;
            LUI_GetEquipGroupEntry(&stGroup, i, &u16Equip, &u16Number);
        }
    }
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
