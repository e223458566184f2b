/* Fuzz target: the check of an exported diesel settings file, over any bytes. */
#include <stdlib.h>

#include <vector>

#include "system_diesel_import.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize > SYS_DIESEL_MAX_BYTES) {
        return 0;
    }
    std::vector<u8> bytes(pData, pData + uSize);
    const u16 u16Ret = SysCheckDieselImage(bytes.data(), static_cast<u32>(bytes.size()));
    if (u16Ret == 0 && (uSize < 12 || bytes[6] != 0x0E || bytes[7] != 0x80)) {
        abort();   /* accepted without a head of type 0x800E */
    }
    return 0;
}
