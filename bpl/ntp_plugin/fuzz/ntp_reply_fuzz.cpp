/*
 * Fuzz target: a datagram that arrives on the NTP client's socket, checked
 * as the client checks it against the request it sent. The first 8 bytes
 * are the transmit stamp of that request (seconds, fraction, big-endian),
 * the rest is the datagram.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "ivra_sntp.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize < 8) {
        return 0;
    }
    SntpStamp stSent{};
    stSent.u32Seconds = static_cast<u32>(pData[0]) << 24 | static_cast<u32>(pData[1]) << 16 |
                        static_cast<u32>(pData[2]) << 8 | pData[3];
    stSent.u32Fraction = static_cast<u32>(pData[4]) << 24 | static_cast<u32>(pData[5]) << 16 |
                         static_cast<u32>(pData[6]) << 8 | pData[7];
    /* the client reads into a buffer of SNTP_REPLY_MAX bytes and passes what recv gave */
    size_t uLen = uSize - 8;
    if (uLen > SNTP_REPLY_MAX) {
        uLen = SNTP_REPLY_MAX;
    }
    std::vector<u8> reply(pData + 8, pData + 8 + uLen);
    u32 u32Seconds = 0;
    SNTP_CheckReply(reply.empty() ? nullptr : reply.data(), static_cast<u32>(reply.size()), stSent, &u32Seconds);
    return 0;
}
