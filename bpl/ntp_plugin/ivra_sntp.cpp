/*
 * SNTP request and reply checks (the client side of RFC 4330).
 */
#include "ivra_sntp.h"

#include <cstring>

#include "ivra_public.h"

namespace {

constexpr u32 kRequestWord0 = 0x1B0004FAu;   /* LI 0, version 3, mode 3; stratum 0; poll 4; precision -6 */
constexpr u32 kOneSecond16 = 0x00010000u;    /* 1.0 in 16.16 */
constexpr u32 kModeServer = 4;
constexpr u32 kLeapAlarm = 3;
constexpr u32 kOffOriginate = 24;
constexpr u32 kOffReceive = 32;
constexpr u32 kOffTransmit = 40;

u32 GetBE(const u8 *pu8At)
{
    u32 u32Value = 0;
    IVRA_GetU32BE(&pu8At, &u32Value);
    return u32Value;
}

}  // namespace

SntpStamp SNTP_StampOf(u32 u32UnixSeconds, u32 u32Microseconds)
{
    // The two terms approximate micro * 2^32 / 10^6 without leaving 32 bits: 500000 gives
    // 2147000000 + 483642 = 2147483642, six below the exact half. This holds for arguments below
    // 1000000.
    return SntpStamp{u32UnixSeconds + SNTP_UNIX_OFFSET, u32Microseconds * 4294u + ((u32Microseconds * 1981u) >> 11)};
}

void SNTP_BuildRequest(const SntpStamp &stTransmit, u8 *pu8Out)
{
    memset(pu8Out, 0, SNTP_PACKET_LEN);
    u8 *p = pu8Out;
    IVRA_PutU32BE(kRequestWord0, &p);
    IVRA_PutU32BE(kOneSecond16, &p);
    IVRA_PutU32BE(kOneSecond16, &p);
    p = pu8Out + kOffTransmit;
    IVRA_PutU32BE(stTransmit.u32Seconds, &p);
    IVRA_PutU32BE(stTransmit.u32Fraction, &p);
}

SntpVerdict SNTP_CheckReply(const u8 *pu8Reply, u32 u32Length, const SntpStamp &stSent, u32 *pu32UnixSeconds)
{
    // The length is checked first because the reads below go up to byte 47. A reply that fills the
    // buffer may have been cut, so it is refused as well.
    if (pu8Reply == nullptr || u32Length < SNTP_PACKET_LEN || u32Length >= SNTP_REPLY_MAX) {
        return SNTP_REPLY_SHORT;
    }
    u32 u32Word0 = GetBE(pu8Reply);
    if (((u32Word0 >> 24) & 0x7u) != kModeServer) {
        return SNTP_REPLY_NOT_SERVER;
    }
    if ((u32Word0 >> 30) == kLeapAlarm) {
        return SNTP_REPLY_UNSYNCHRONISED;
    }
    if (((u32Word0 >> 16) & 0xFFu) == 0) {
        return SNTP_REPLY_KISS;
    }
    if (GetBE(pu8Reply + kOffTransmit) == 0 && GetBE(pu8Reply + kOffTransmit + 4) == 0) {
        return SNTP_REPLY_NO_TRANSMIT;
    }
    // Both halves must equal what SNTP_BuildRequest put at offset 40, which a server copies to
    // offset 24. A late reply to an earlier request carries another stamp and ends here.
    if (GetBE(pu8Reply + kOffOriginate) != stSent.u32Seconds || GetBE(pu8Reply + kOffOriginate + 4) != stSent.u32Fraction) {
        return SNTP_REPLY_NOT_OURS;
    }
    u32 u32Receive = GetBE(pu8Reply + kOffReceive);
    // Equality is refused too, so an accepted time is at least 1 and the subtraction cannot wrap.
    // That keeps 0 free as QueryServer's sign of failure.
    if (u32Receive <= SNTP_UNIX_OFFSET) {
        return SNTP_REPLY_BEFORE_1970;
    }
    if (pu32UnixSeconds != nullptr) {
        *pu32UnixSeconds = u32Receive - SNTP_UNIX_OFFSET;
    }
    return SNTP_REPLY_OK;
}
