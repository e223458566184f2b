/*
 * Fuzz target: what an FTP server sends the unit's FTP client. The input is
 * cut into chunks as receives would deliver them (each chunk's length is its
 * first byte, at most 99 as one receive takes); every chunk goes through the
 * reply reader, and the last line after a reply through the SIZE and PASV
 * readers, whose results must stay within their bounds.
 */
#include <stddef.h>
#include <string.h>

#include "bin_file_transfer_ftp.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    FtpReplyReader stReader;
    memset(&stReader, 0, sizeof(stReader));
    size_t uAt = 0;
    while (uAt < uSize) {
        size_t uChunk = pData[uAt++] % 100u;
        if (uChunk > uSize - uAt) {
            uChunk = uSize - uAt;
        }
        char acChunk[100];
        memcpy(acChunk, pData + uAt, uChunk);
        uAt += uChunk;
        const int iCode = FtpReplyFeed(&stReader, acChunk, static_cast<u32>(uChunk));
        if (iCode < -1 || iCode > 999 || stReader.u8Len > kFtpReplyMax ||
            strnlen(stReader.szLast, sizeof(stReader.szLast)) > kFtpReplyMax) {
            __builtin_trap();
        }
        if (iCode >= 0) {
            u32 u32Size = 0;
            (void)FtpParseSize(stReader.szLast, &u32Size);
            u8 au8Port[2] = {0, 0};
            if (FtpParsePasvPort(stReader.szLast, au8Port) && au8Port[0] == 0 && au8Port[1] == 0) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
