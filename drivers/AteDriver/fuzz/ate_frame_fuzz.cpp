/*
 * Fuzz target: one receive of the factory tester's TCP connection (at most
 * 255 bytes), handled as the tester task handles it: parsed in a zeroed
 * buffer, applied to the simulation store and answered in place. The reply
 * is always a 12-byte answer or a 20-byte relay answer.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ate_store.h"

namespace {

bool QuietStdout()
{
    return freopen("/dev/null", "w", stdout) != nullptr;   /* the unknown-frame print */
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pu8Data, size_t size)
{
    static const bool s_bQuiet = QuietStdout();
    (void)s_bQuiet;
    static AteSimStore s_store;
    u8 au8Buf[ATE_FRAME_BUF] = {0};
    u32 u32Len = static_cast<u32>(size < ATE_FRAME_MAX ? size : ATE_FRAME_MAX);
    memcpy(au8Buf, pu8Data, u32Len);
    u32 u32Reply = AteHandleFrame(s_store, au8Buf, u32Len);
    if ((u32Reply != ATE_REPLY_LEN && u32Reply != ATE_QUERY_LEN) || au8Buf[1] != u32Reply - 2 || au8Buf[7] != ATE_OP_CODE ||
        au8Buf[6] > 1) {
        abort();
    }
    return 0;
}
