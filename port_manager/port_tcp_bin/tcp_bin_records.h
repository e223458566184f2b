/*
 * The records of the TCP link to the network-management server:
 *  - TcpBinRegInfo: the binary plug-in's registration (little-endian head
 *    and six signal items {u16 id, u16 length, value});
 *  - the 67-byte registration frame sent on the pre-connection and the
 *    23-byte answer read from it (big-endian);
 *  - TcpBinTlsCfg: the TLS material of the plug-in's certificate manager
 *    (little-endian: request word, option bits, four length-prefixed strings).
 * The parsers are pure: every length is checked against the payload.
 */
#ifndef TCP_BIN_RECORDS_H
#define TCP_BIN_RECORDS_H

#include "qta_types.h"

#define TCP_BIN_ESN_LEN        20u
#define TCP_BIN_SITE_LEN       8u
#define TCP_BIN_REG_FRAME_LEN  67u
#define TCP_BIN_REG_ANSWER_LEN 23u
#define TCP_BIN_REG_COMMAND    23u
#define TCP_BIN_REG_PORT       31220u
#define TCP_BIN_TLS_OPT_MASK   0x1E000000u

/* what a registration sets in the link record */
typedef struct {
    u8 u8EsnSlot;                       /* which ESN slot of the frame holds the ESN */
    u8 u8IpMode;
    u32 u32OwnIp;
    u32 u32Ip0;                         /* primary server, first octet most significant */
    u32 u32Ip1;                         /* backup server */
    u8 au8Esn[TCP_BIN_ESN_LEN];
    u8 au8SiteId[TCP_BIN_SITE_LEN];
    u16 u16RegPort;
} TcpBinReg;

/* 0 parsed; 1 the payload ends before the record does (nothing usable). */
u32 TcpBinParseRegInfo(const u8 *pu8Payload, u32 u32Len, TcpBinReg *pstReg);

/* 1 when all ESN bytes are zero (the registration is not taken). */
u32 TcpBinEsnAllZero(const TcpBinReg *pstReg);

/* The registration frame, a BinLinkFrame of command 23 with a 59-byte body. */
void TcpBinBuildRegFrame(const TcpBinReg *pstReg, u8 au8Frame[TCP_BIN_REG_FRAME_LEN]);

typedef struct {
    u32 u32ServerIp;
    u16 u16Port;                        /* the TLS port when the TLS flag is 1 */
    u8 u8Tls;                           /* 1: TLS */
} TcpBinRegAnswer;

void TcpBinParseRegAnswer(const u8 au8Answer[TCP_BIN_REG_ANSWER_LEN], TcpBinRegAnswer *pstAnswer);

#define TCP_BIN_TLS_CA   0u
#define TCP_BIN_TLS_CERT 1u
#define TCP_BIN_TLS_KEY  2u
#define TCP_BIN_TLS_PASS 3u

/* The accepted TLS material: four NUL-terminated strings in pcBuf, which the
 * caller provides with at least the payload's size. */
typedef struct {
    u32 u32Request;
    u32 u32Options;
    char *pcBuf;
    u32 u32BufLen;
    u16 au16Offset[4];
} TcpBinTlsCfg;

/* 0 accepted; 1 refused (option bit outside TCP_BIN_TLS_OPT_MASK, a length
 * that runs past the payload, bytes left over, or a buffer too small). The
 * request word is set whenever the payload holds it, so a refusal can echo it. */
u32 TcpBinParseTlsCfg(const u8 *pu8Payload, u32 u32Len, TcpBinTlsCfg *pstCfg);

const char *TcpBinTlsString(const TcpBinTlsCfg *pstCfg, u32 u32Which);

/* Wipes the buffer (it holds the pass phrase) before the caller frees it. */
void TcpBinTlsCfgWipe(TcpBinTlsCfg *pstCfg);

#endif
