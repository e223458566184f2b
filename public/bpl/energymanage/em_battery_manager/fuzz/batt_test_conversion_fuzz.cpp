/*
 * Fuzz target: the answers of the file service that the test-log conversion
 * reads at start (the head of the total log, its records at the current and
 * the older size, the timed files of both older layouts, the first record).
 * The first byte picks the step the answer belongs to, the second the record
 * count found in the head; the rest is the answer's payload.
 */
#include <stddef.h>
#include <string.h>

#include "em_batt_event.h"
#include "em_batt_test_log.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "msg_manager.h"

namespace {

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 2 || uSize - 2 > 0xFFFFu) {
        return 0;
    }
    static u32 s_au32Cells[EM_BATT_GROUP_CELLS];
    memset(s_au32Cells, 0xFF, sizeof(s_au32Cells));
    static CEMBattEvent s_clEvent;
    s_clEvent.Init(s_au32Cells, nullptr, nullptr);
    CEMBattTestLog &clLog = s_clEvent.TestLog();
    clLog.m_u32ConvCount = pu8Data[1] % 40u;
    const u16 u16Payload = static_cast<u16>(uSize - 2);
    MsgHead *pstMsg = IVRA_MsgAlloc(1, 0x154, static_cast<u16>(32u + pu8Data[0] % 10u), u16Payload);
    if (pstMsg == nullptr) {
        return 0;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Data + 2, u16Payload);
    clLog.OnFileAnswer(pstMsg);
    IVRA_MsgFree(pstMsg);
    /* the decoders on the raw bytes as well */
    BattTestLogHead stHead = {};
    if (uSize >= BTL_HEAD_LEN) {
        BattTestLog_DecodeHead(pu8Data, &stHead);
    }
    BattTestRecord stRecord = {};
    if (uSize >= BTL_RECORD_LEN) {
        BattTestLog_DecodeRecord(pu8Data, &stRecord);
        BattTestLog_DecodeOldRecord(pu8Data, &stRecord);
    }
    static BattTestTimeLog s_stTime;
    (void)BattTestLog_DecodeOldTimeLog(pu8Data, static_cast<u32>(uSize), &s_stTime);
    return 0;
}
