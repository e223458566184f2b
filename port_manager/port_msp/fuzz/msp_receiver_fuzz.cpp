/*
 * The MSP frame collector on arbitrary bytes: every frame it completes has
 * a length in range and fits its buffer.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "port_msp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MspRx stRx;
    stRx.u16Count = 0;
    for (size_t i = 0; i < size; i++) {
        u8 u8Ev = MspRxFeed(&stRx, data[i]);
        if (u8Ev == MSP_RX_COMPLETE) {
            u16 u16L = static_cast<u16>(stRx.au8Frame[1] << 8 | stRx.au8Frame[2]);
            if (u16L < MSP_L_MIN || u16L > MSP_L_MAX || stRx.u16Count != u16L + 4u) {
                abort();
            }
            (void)MspRxValid(&stRx);
            stRx.u16Count = 0;
        }
    }
    return 0;
}
