/*
 * Fuzz target: the board texts the clock and version commands read: the
 * first line of the "version" program (at most 31 characters), the first
 * 128 bytes of the version file, and the mount table. Every result must lie
 * inside the text given; the short version holds only digits and blanks.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "probix.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    char szLine[32] = {0};
    memcpy(szLine, pData, uSize < 31 ? uSize : 31);
    const char *pszBsp = BspVersionOf(szLine);
    if (pszBsp != nullptr && (pszBsp < szLine + 1 || pszBsp > szLine + strlen(szLine))) {
        __builtin_trap();
    }
    const size_t uLen = uSize < 128 ? uSize : 128;
    char acBytes[128];
    memcpy(acBytes, pData, uLen);
    char szShort[5];
    const char *pszFull = nullptr;
    size_t uFullLen = 0;
    if (AppVersionOf(acBytes, uLen, szShort, &pszFull, &uFullLen)) {
        if (pszFull < acBytes + 1 || pszFull + uFullLen != acBytes + uLen || szShort[4] != '\0') {
            __builtin_trap();
        }
        for (int i = 0; i < 4; ++i) {
            if (szShort[i] != ' ' && (szShort[i] < '0' || szShort[i] > '9')) {
                __builtin_trap();
            }
        }
    }
    if (uSize > 0) {
        FILE *pIn = fmemopen(const_cast<unsigned char *>(pData), uSize, "r");
        if (pIn != nullptr) {
            (void)MountListed(pIn, "/mnt/usb/sda1");
            fclose(pIn);
        }
    }
    return 0;
}
