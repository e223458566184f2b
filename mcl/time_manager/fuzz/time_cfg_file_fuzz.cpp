/*
 * Fuzz target: the time settings file "/home/sys_cfg/timemg_cfg.ivra" of
 * any version as the start finds it on the board: checked, brought to the
 * current version, read, and its zone applied.
 */
#include <stddef.h>

#include "fuzz_board.h"
#include "time_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    CTimeManager *pTime = timefuzz::Manager();
    if (pTime == nullptr || !zevfuzz::PutBoardFile(IVRA_TIME_CFG_PATH, pData, uSize)) {
        return 0;
    }
    timefuzz::ReadSettingsFile(pTime);
    return 0;
}
