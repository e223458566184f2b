/*
 * Fuzz target: the reader of a package script's output, which judges the
 * script. Whatever the output, it is read to its end; for output without NUL
 * bytes the verdict is that of a line beginning with "OK" in any case,
 * however long the lines.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "update_script.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    /* the lines go to the run log, which is limited and rotated */
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 &&
                                 IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE) == 0;
    if (!s_bReady) {
        return 0;
    }
    const std::string output(reinterpret_cast<const char *>(pData), uSize);
    FILE *pFile = fmemopen(const_cast<char *>(output.data()), output.size(), "r");
    if (uSize == 0 || pFile == nullptr) {
        if (pFile != nullptr) {
            fclose(pFile);
        }
        return 0;
    }
    const bool bVerdict = UpdateScript_ReadOutput(pFile);
    fclose(pFile);
    if (memchr(pData, '\0', uSize) != nullptr) {
        return 0;
    }
    bool bExpected = false;
    for (size_t uAt = 0; uAt < output.size(); uAt = output.find('\n', uAt) + 1) {
        bExpected = bExpected || strncasecmp(output.c_str() + uAt, "ok", 2) == 0;
        if (output.find('\n', uAt) == std::string::npos) {
            break;
        }
    }
    if (bVerdict != bExpected) {
        __builtin_trap();
    }
    return 0;
}
