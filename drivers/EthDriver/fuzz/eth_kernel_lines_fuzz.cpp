/*
 * Fuzz target: the kernel's lines the Ethernet driver parses. The first
 * byte picks the parser (the VLAN listing, a line of /proc/net/route, the
 * EGRESS line of a VLAN file); the rest is the line, cut to the length the
 * driver reads of it.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "drv_eth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pu8Data, size_t uSize)
{
    if (uSize == 0) {
        return 0;
    }
    static const size_t kLens[3] = {60, 130, 256};
    const u32 u32Pick = pu8Data[0] % 3u;
    char szLine[256];
    size_t uLen = uSize - 1;
    if (uLen > kLens[u32Pick] - 1) {
        uLen = kLens[u32Pick] - 1;
    }
    memcpy(szLine, pu8Data + 1, uLen);
    szLine[uLen] = '\0';
    u32 u32Value = 0;
    switch (u32Pick) {
    case 0: DRV_EthParseVlanLine(szLine, &u32Value); break;
    case 1: DRV_EthParseRouteLine(szLine, &u32Value); break;
    default: DRV_EthParseEgressLine(szLine, &u32Value); break;
    }
    return 0;
}
