/*
 * Fuzz target: the payloads of the logic command requests as the plug-in
 * reads them. The first byte picks the reader: add or modify ({u16 id; body;
 * name}), or import or export ({u8 kind; u16 length; path}); the rest is the
 * payload. A path that passes is checked to be confined.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "plc_requests.h"

namespace {

/* Below a transfer area, with no ".." component (a name like "..o" is fine). */
bool Confined(const char *pszPath)
{
    const size_t uLen = strlen(pszPath);
    if (strstr(pszPath, "/../") != nullptr || (uLen >= 3 && strcmp(pszPath + uLen - 3, "/..") == 0)) {
        return false;
    }
    return strncmp(pszPath, "/tmp/", 5) == 0 || strncmp(pszPath, "/mnt/usb/", 9) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x300000) == 0;
    if (!s_bReady || uSize < 1 || uSize > 0x10000) {
        return 0;
    }
    /* an exact-size copy, so a read past the payload is caught */
    std::vector<u8> payload(pData + 1, pData + uSize);
    const u32 u32Len = static_cast<u32>(payload.size());
    const u8 *pu8 = payload.empty() ? nullptr : payload.data();
    if ((pData[0] & 1) == 0) {
        PlcCmd stCmd{};
        PlcName stName;
        u16 u16Id = 0;
        if (PlcParseEdit(pu8, u32Len, &u16Id, &stCmd, &stName) == 0 && stName.u32Len > PLC_NAME_LEN) {
            __builtin_trap();
        }
    } else {
        char szPath[PLC_PATH_BUF] = {0};
        if (PlcParsePath(pu8, u32Len, szPath, sizeof(szPath)) == 0 && !Confined(szPath)) {
            __builtin_trap();
        }
    }
    return 0;
}
