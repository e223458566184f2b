/*
 * Fuzz target: the outside text the modem tests read: the modem's replies
 * (the registration state after the first comma, the markers "OK" and
 * "%TSIM 1") and the output of `ifconfig ppp0` read line by line for the
 * link's address. A state lies in -1..9; an address is found only where a
 * line holds "inet addr:"; nothing is read past the bytes given.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "probix.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    /* a copy of exactly the bytes given: a read past them is caught */
    std::vector<char> reply(pData, pData + uSize);
    const int iState = RegStateOf(reply.data(), reply.size());
    if (iState < -1 || iState > 9) {
        __builtin_trap();
    }
    (void)ReplyHolds(reply.data(), reply.size(), "OK");
    (void)ReplyHolds(reply.data(), reply.size(), "%TSIM 1");
    if (uSize > 0) {
        FILE *pIn = fmemopen(const_cast<unsigned char *>(pData), uSize, "r");
        if (pIn != nullptr) {
            u8 au8Addr[4] = {0, 0, 0, 0};
            if (PppAddressIn(pIn, au8Addr) && memmem(pData, uSize, "inet addr:", 10) == nullptr) {
                __builtin_trap();
            }
            fclose(pIn);
        }
    }
    return 0;
}
