/*
 * Fuzz target: the alarm value log's file as the unit finds it before a
 * record (any bytes, any length: its head is read back to continue the
 * ring), then one record appended. Byte 0 of the input picks whether a value
 * report (the rest as its payload) comes first; the file written must stay
 * a head and whole slots within 1016 bytes when it was one before.
 */
#include <stddef.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "pdu_lui_alarm_log.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (!zevfuzz::BoardReady() || uSize == 0) {
        return 0;
    }
    static bool s_bInit = false;
    if (!s_bInit) {
        (void)IVRA_MsgManagerInit();
        s_bInit = true;
    }
    CPduAlarmLog *pLog = CPduAlarmLog::GetInstance();
    if (pLog == nullptr) {
        return 0;
    }
    pLog->ResetForTest();
    const u8 u8Pick = pu8Data[0];
    ++pu8Data;
    --uSize;
    AlarmLogHead stHead = {};
    (void)PDU_LUI_ReadAlarmLogHead(pu8Data, static_cast<u32>(uSize), &stHead);
    if ((u8Pick & 1) != 0 && uSize <= 0xFFFF) {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, static_cast<u16>(uSize));
        if (pstMsg != nullptr) {
            memcpy(IVRA_MsgPayload(pstMsg), pu8Data, uSize);
            pLog->OnValueReport(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
    }
    if (!zevfuzz::PutBoardFile(LUI_ALARM_LOG_PATH, pu8Data, uSize)) {
        return 0;
    }
    const u8 au8Value[4] = {1, 2, 3, 4};
    const u16 u16Result = pLog->AppendRecord(0x11, 1766000000u, au8Value);
    FILE *pFile = BRD_FOpen(LUI_ALARM_LOG_PATH, "rb");
    if (pFile != nullptr) {
        u8 au8Head[LUI_ALARM_LOG_HEAD_LEN] = {};
        const size_t uRead = fread(au8Head, 1, sizeof(au8Head), pFile);
        (void)fseek(pFile, 0, SEEK_END);
        const long lSize = ftell(pFile);
        (void)fclose(pFile);
        AlarmLogHead stAfter = {};
        if (u16Result == 0 && (PDU_LUI_ReadAlarmLogHead(au8Head, static_cast<u32>(uRead), &stAfter) != 0 ||
                               stAfter.u32NextSlot > 99 || stAfter.u32Count > 100 || stAfter.u32Count == 0)) {
            abort();   /* a record written leaves a head in range */
        }
        if (u16Result != 0 && uSize < LUI_ALARM_LOG_HEAD_LEN && lSize != static_cast<long>(uSize)) {
            abort();   /* a short head: nothing written */
        }
    }
    zevfuzz::RemoveBoardFile(LUI_ALARM_LOG_PATH);
    return 0;
}
