/*
 * Fuzz target: the test log's own files as a test's end finds them on the
 * board: the order file of the total log, the checked-test ring's state and
 * its records. The first byte picks the file, the rest is its content; then
 * a checked test ends with the capacity correction due, which reads the
 * order file, stores the month's record and exports the CSV.
 */
#include <stddef.h>
#include <string.h>

#include "board.h"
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
    if (!s_bReady || uSize < 1) {
        return 0;
    }
    static const char *const kFiles[] = {BTL_MANAGE_PATH, BTL_CHECK_MANAGE_PATH, BTL_CHECK_PATH};
    zevfuzz::EmptyBoardDir(BTL_DIR);
    (void)BRD_MkdirAll(BTL_DIR, 0755);
    if (!zevfuzz::PutBoardFile(kFiles[pu8Data[0] % 3u], pu8Data + 1, uSize - 1)) {
        return 0;
    }
    static u32 s_au32Cells[EM_BATT_GROUP_CELLS];
    memset(s_au32Cells, 0xFF, sizeof(s_au32Cells));
    static CEMBattEvent s_clEvent;
    s_clEvent.Init(s_au32Cells, nullptr, nullptr);
    s_clEvent.SetPresence(1, 1);
    s_clEvent.m_u32TestMode = 3;
    s_clEvent.m_u32CheckedTest = 1;
    CEMBattTestLog &clLog = s_clEvent.TestLog();
    clLog.StartTestLog();
    s_clEvent.m_u32TestMode = 0;
    s_clEvent.m_u32StopReason = 3;
    s_clEvent.m_u32CapFixDue = 1;
    clLog.FinishTestLog();
    /* the ring as read back is always within its layout */
    if (clLog.m_stCheckManage.u8Oldest >= BTL_SLOTS || clLog.m_stCheckManage.u8Count > BTL_SLOTS) {
        __builtin_trap();
    }
    for (u8 u8Order : clLog.m_aucSlotOrder) {
        if (u8Order > BTL_SLOTS) {
            __builtin_trap();
        }
    }
    return 0;
}
