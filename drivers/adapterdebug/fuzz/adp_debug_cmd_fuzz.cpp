/*
 * Fuzz target: the adapter debug queue's command handling over arbitrary
 * message texts, as the debug task hands a received message to it. Replies
 * are counted and dropped; a long dump stops when the sink stops taking
 * fragments, as it does when the tool's queue is gone.
 */
#include <stddef.h>

#include "drv_adp_debug.h"

static bool CountReply(void *pCtx, const char *)
{
    size_t *pCount = static_cast<size_t *>(pCtx);
    return ++*pCount < 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    size_t count = 0;
    DRV_AdpDebugHandle(reinterpret_cast<const char *>(pData), uSize, CountReply, &count);
    return 0;
}
