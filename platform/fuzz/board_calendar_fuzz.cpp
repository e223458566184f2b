/*
 * Fuzz target: the board calendar file "/dev/rtc_base" as a start finds it:
 * the calendar the last run kept and the host time it was kept at, in its two
 * checked records or in an older unit's pair.
 */
#include <stddef.h>

#include "fuzz_board.h"
#include "plat_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!zevfuzz::BoardReady() || !zevfuzz::PutBoardFile("/dev/rtc_base", pData, uSize)) {
        return 0;
    }
    volatile s64 s64Start = plat::BoardCalendarStartNs();
    (void)s64Start;
    return 0;
}
