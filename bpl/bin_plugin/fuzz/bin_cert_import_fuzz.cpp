/*
 * Fuzz target: the certificate manager's reader of the import request
 * (message 0x0E0A from the web bridge). An accepted request holds three
 * paths shorter than 80 bytes and a pass phrase of at most 64, each ending
 * at its terminator; a refused one leaves nothing behind.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "bin_cert_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    /* an exact-size copy so that a read past the message is caught */
    std::vector<u8> payload(pu8Data, pu8Data + uSize);
    BinCertImport stReq;
    memset(&stReq, 0x5A, sizeof(stReq));
    const u32 u32Ret = BinCertParseImport(payload.data(), static_cast<u32>(payload.size()), &stReq);
    if (u32Ret == BIN_CERT_IMPORT_OK) {
        for (const char *pszPath : stReq.aszPath) {
            if (memchr(pszPath, 0, BIN_CERT_PATH_MAX + 1) == nullptr) {
                __builtin_trap();
            }
        }
        if (memchr(stReq.szPass, 0, BIN_PWD_PASS_MAX + 1) == nullptr) {
            __builtin_trap();
        }
    } else {
        const BinCertImport stZero{};
        if (memcmp(&stReq, &stZero, sizeof(stReq)) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
