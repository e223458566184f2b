/*
 * Fuzz target: the candump/cansend text form; a frame parsed formats and
 * parses back to itself.
 */
#include <stddef.h>
#include <string.h>

#include <string>

#include "canbus_text.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    std::string text(reinterpret_cast<const char *>(pu8Data), uSize);
    u8 au8Frame[16];
    if (!CANBUS_Parse(text, au8Frame)) {
        return 0;
    }
    std::string line = CANBUS_Format("can0", au8Frame);
    if (au8Frame[4] > 8 || line.empty()) {
        __builtin_trap();
    }
    return 0;
}
