/*
 * Fuzz target: the Modbus RTU receive rules over any bytes from the line, as
 * the port task applies them: the expected length after every byte, the cut
 * at length + 4, the check against an outstanding request in master mode and
 * in slave form.
 */
#include <stddef.h>
#include <string.h>

#include "port_modbus_rtu.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 2) {
        return 0;
    }
    for (u8 u8Slave = 0; u8Slave < 2; u8Slave++) {
        PortMbRx stRx{};
        stRx.u8SlaveMode = u8Slave;
        u16 u16Expected = 0;
        bool bKnown = false;
        for (size_t i = 2; i < uSize && stRx.u16Count < PORT_MB_RX_MAX; i++) {
            stRx.au8Buf[stRx.u16Count++] = pu8Data[i];
            if (!bKnown && stRx.u16Count > 2) {
                u16Expected = IVRA_PortMbExpectedLen(&stRx);
                bKnown = u16Expected != 0;
            }
            if (bKnown && stRx.u16Count >= u16Expected + 4) {
                stRx.u16Count = static_cast<u16>(u16Expected + 4);
                break;
            }
        }
        PortMbFrameTrans stTrans = {pu8Data[0], pu8Data[1], 0, 0};
        u8 u8Result = IVRA_PortMbCheckFrame(&stRx, &stTrans);
        if (u8Result != PORT_MB_CHECK_IGNORE && stTrans.u16DataLen + 2u != stRx.u16Count) {
            __builtin_trap();
        }
        if (u8Result == PORT_MB_CHECK_GOOD && IVRA_PortMbCheckFcs(stTrans.u16DataLen, stRx.au8Buf) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
