/* Fuzz target: the parser of the board tool's "version" line, over any text. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "system_equip.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    const std::string line(reinterpret_cast<const char *>(pData), uSize);
    char acOut[SYS_VERSION_LINE_MAX + 1];
    memset(acOut, 0x5A, sizeof(acOut));
    const u16 u16Len = SysParseVersionLine(line.c_str(), acOut);
    if (u16Len > SYS_VERSION_LINE_MAX || strlen(acOut) != u16Len) {
        abort();
    }
    if (u16Len > 0 && strstr(line.c_str(), acOut) == nullptr) {
        abort();
    }
    return 0;
}
