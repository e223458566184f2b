/*
 * Fuzz target: the certificate manager's readers of a stored pass-phrase
 * record (the pass-phrase file, or a slot of the settings file): the
 * enciphered form and the older plain form. The input fills the 266-byte
 * record (zero behind a short one); a pass phrase read is at most 64 bytes
 * and ends at its terminator.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "bin_cert_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    /* an exact-size record so that a read past it is caught */
    std::vector<u8> record(BIN_PWD_RECORD_LEN, 0);
    memcpy(record.data(), pu8Data, uSize < BIN_PWD_RECORD_LEN ? uSize : BIN_PWD_RECORD_LEN);
    char acPass[BIN_PWD_PASS_MAX + 1];
    u16 u16Len = 0xFFFF;
    for (int iForm = 0; iForm < 2; ++iForm) {
        const u16 u16Ret = (iForm == 0) ? BinPwdRecordRead(record.data(), acPass, &u16Len)
                                        : BinPwdPlainRead(record.data(), acPass, &u16Len);
        if (u16Ret == 0 && (u16Len > BIN_PWD_PASS_MAX || acPass[u16Len] != '\0')) {
            __builtin_trap();
        }
        if (u16Ret != 0 && u16Len != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
