/*
 * The SNTP packets of the NTP client: the 48-byte client request (version 3,
 * mode 3) and the checks a server's reply must pass before its time is taken.
 * All fields are in network byte order.
 */
#ifndef IVRA_SNTP_H
#define IVRA_SNTP_H

#include "qta_types.h"

#define SNTP_PACKET_LEN     48u
#define SNTP_REPLY_MAX      1300u
#define SNTP_UNIX_OFFSET    2208988800u   /* NTP seconds at 1970-01-01 00:00 UTC */

/* An NTP timestamp: seconds since 1900 and a binary fraction of a second. */
typedef struct {
    u32 u32Seconds;
    u32 u32Fraction;
} SntpStamp;

/* What a reply is found to be. */
enum SntpVerdict : u32 {
    SNTP_REPLY_OK = 0,
    SNTP_REPLY_SHORT = 1,          /* fewer than 48 bytes, or filled the whole buffer */
    SNTP_REPLY_NOT_SERVER = 2,     /* mode other than 4 */
    SNTP_REPLY_UNSYNCHRONISED = 3, /* leap indicator 3: the server has no time */
    SNTP_REPLY_KISS = 4,           /* stratum 0: kiss-o'-death */
    SNTP_REPLY_NO_TRANSMIT = 5,    /* transmit timestamp 0 */
    SNTP_REPLY_NOT_OURS = 6,       /* originate timestamp is not what was sent: stale or forged */
    SNTP_REPLY_BEFORE_1970 = 7,    /* receive timestamp not after 1970 */
};

/* The timestamp of a Unix time with microseconds (the fraction as the unit's clients compute it). */
SntpStamp SNTP_StampOf(u32 u32UnixSeconds, u32 u32Microseconds);
/* The 48-byte request with the transmit timestamp. */
void SNTP_BuildRequest(const SntpStamp &stTransmit, u8 *pu8Out);
/* Checks a reply to the request sent with stSent; on SNTP_REPLY_OK gives the
 * seconds of its receive timestamp as seconds since 1970. */
SntpVerdict SNTP_CheckReply(const u8 *pu8Reply, u32 u32Length, const SntpStamp &stSent, u32 *pu32UnixSeconds);

#endif
