/*
 * Fuzz target: the private settings file of the serial ports as any bytes on
 * the board; a read and a write of a record walk it as the port tasks do.
 */
#include <stddef.h>

#include "fuzz_board.h"
#include "ivra_port.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (!zevfuzz::BoardReady() || !zevfuzz::PutBoardFile(IVRA_PORT_PRIVATE_PATH, pu8Data, uSize)) {
        return 0;
    }
    u16 u16Key = uSize > 1 ? static_cast<u16>(pu8Data[uSize - 1] % 64) : 45;
    u8 au8Buf[4] = {0, 0, 0, 0};
    (void)IVRA_PortPrivateRead(u16Key, 2, au8Buf);
    const u8 au8New[2] = {1, 33};
    (void)IVRA_PortPrivateWrite(u16Key, 2, au8New);
    (void)IVRA_PortPrivateRead(u16Key, 2, au8Buf);
    zevfuzz::RemoveBoardFile(IVRA_PORT_PRIVATE_PATH);
    return 0;
}
