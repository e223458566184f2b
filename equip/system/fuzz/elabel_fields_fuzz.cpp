/* Fuzz target: the manufacturing date and bar code of the monitoring board's label, over any text. */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "system_elabels.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    /* exactly the bytes given, so a read past them is found */
    std::vector<u8> text(pData, pData + uSize);
    u32 u32Seconds = 0xA5A5A5A5u;
    const u16 u16Date = SysElabelDate(text.data(), static_cast<u32>(text.size()), &u32Seconds);
    if (u16Date > 2 || (u16Date == 0 && u32Seconds > 3155760000u)) {   /* before 2070 */
        abort();
    }
    char szBar[SYS_BARCODE_MAX + 1];
    const u16 u16Bar = SysElabelBarCode(text.data(), static_cast<u32>(text.size()), szBar);
    if (u16Bar > 1 || szBar[SYS_BARCODE_MAX] != 0 || strchr(szBar, '\n') != nullptr) {
        abort();
    }
    return 0;
}
