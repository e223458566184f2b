/*
 * The FTP client's readers of the server's replies, for the out-band carrier
 * and its fuzz target: the reply line built from received chunks, the size
 * of a SIZE reply and the port of a PASV reply. Every reader stays within
 * its buffers whatever the server sends.
 */
#ifndef BIN_FILE_TRANSFER_FTP_H
#define BIN_FILE_TRANSFER_FTP_H

#include "qta_types.h"

constexpr u8 kFtpReplyMax = 100;

/* The reply line so far and the last whole line, for the log of a failure. */
struct FtpReplyReader {
    char acLine[kFtpReplyMax];
    u8 u8Len;
    char szLast[kFtpReplyMax + 1];
};

/* Adds one received chunk. The code of a complete reply: a line longer than
 * 5 bytes with a blank after its 3 digits, ending in CR LF as the last bytes
 * of the chunk (0 when its code is not 3 digits); -1 for none. Other lines,
 * the intermediate ones of a multi-line reply among them, are dropped. */
int FtpReplyFeed(FtpReplyReader *pstReader, const char *pcData, u32 u32Len);
/* "213 <size>": false without digits or above 32 bits. */
bool FtpParseSize(const char *pszLine, u32 *pu32Size);
/* The port bytes (network order) of "227 ... (h1,h2,h3,h4,p1,p2)"; false
 * without two numbers of 0..255 after the last commas, or for port 0. */
bool FtpParsePasvPort(const char *pszLine, u8 au8Port[2]);

#endif
