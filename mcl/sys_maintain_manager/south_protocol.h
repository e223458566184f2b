/*
 * What the six south transfer protocols share: the posting of module 5's
 * requests to a port task, the master/slave frames and registrations, the
 * Modbus 0x41 requests, and bounded readers of the port tasks' answers:
 * every field is read within its payload, a short answer reads as none.
 *
 * The protocols (registered in the protocol factory by the start-up):
 *   entry 0 CAN download     (south_can_update.h)
 *   entry 1 Modbus download  (south_mb_update.h)
 *   entry 2 master/slave download (south_ms_update.h)
 *   entry 3 CAN upload       (south_can_upload.h)
 *   entry 4 Modbus upload    (south_mb_upload.h)
 *   entry 5 master/slave upload   (south_ms_upload.h)
 * They run on "EQMTASK": the manager's 200 ms tick runs their soft timers
 * and its message loop hands them the port answers whose command lies in
 * their range. A download reports FileFinished (0 done, 2 failed) to its
 * maintained object, a read UploadFinished.
 */
#ifndef SOUTH_PROTOCOL_H
#define SOUTH_PROTOCOL_H

#include <cstdio>

#include "maintain_object.h"
#include "qta_types.h"

/* Results of the south protocols. */
#define SOUTH_ERR_NO_MEMORY  0x2502u   /* a request could not be allocated */
#define SOUTH_ERR_STATE      0x2506u   /* an answer in a state that expects none */
#define SOUTH_ERR_POST       0x2509u   /* a request could not be posted (it was freed) */

#define SOUTH_MB_FUNCTION    0x41u     /* the user-defined Modbus function of maintenance */
#define SOUTH_MB_MAX_DATA    251u      /* data bytes of a 0x41 frame in a port's line buffer */

/* Posts a message of module 5 with that payload to a port task: 0, SOUTH_ERR_NO_MEMORY or SOUTH_ERR_POST. */
u16 South_PostToPort(u16 u16Port, u16 u16Type, u16 u16Sequence, const u8 *pu8Payload, u16 u16Length);

/* A master/slave frame to a device, 0x603 {1; address; u16 length; u16 command; data} (big-endian
 * length and command, the length counting the bytes after itself): as South_PostToPort. */
u16 South_SendMsFrame(u16 u16Port, u8 u8Address, u16 u16Command, const u8 *pu8Data, u16 u16DataLen);
/* The registration of a command range with a master/slave port: any address, answers 0x603, key 0. */
u16 South_RegisterMs(u16 u16Port, u16 u16First, u16 u16Last);

/* A 0x41 request {address; 0x41; sub-function; N; N data bytes} as 0x609 {u16 key; u16 time-out;
 * u16 0; u8 N + 4; frame} (little-endian fields): as South_PostToPort. */
u16 South_SendMb(u16 u16Port, u16 u16Sequence, u16 u16Key, u16 u16Timeout, u8 u8Address, u8 u8Sub,
                 const u8 *pu8Data, u8 u8N);

/* A master/slave answer (0x603 from the port): {u16 key; u8 status; u8 address; u16 length; u16 command;
 * the bytes after it}. False when the payload holds less than the head or than its length says. */
struct SouthMsAnswer {
    u8 u8Status;
    u8 u8Address;
    u16 u16Length;      /* the frame's length field */
    u16 u16Command;
    const u8 *pu8After; /* the length - 2 bytes after the command word */
    u16 u16AfterLen;
};
bool South_ReadMsAnswer(const MsgHead *pstMsg, SouthMsAnswer *pstOut);

/* A Modbus answer (0x609 from the port): {u16; u16; u8 status; u8 length; frame}; the frame of a good
 * status is {address; function; sub-function; N; N data bytes}. False when the status is not 0 or the
 * frame does not hold its head or its N bytes within the payload and the port's length. */
struct SouthMbAnswer {
    u8 u8Address;
    u8 u8Function;
    u8 u8Sub;
    u8 u8N;
    const u8 *pu8Data;
};
bool South_ReadMbAnswer(const MsgHead *pstMsg, u8 *pu8Status, SouthMbAnswer *pstOut);

/* A CAN answer (0x604 from the port): {u16 key; address; protocol; command; m_Ms; m_Cnt; length;
 * 8 data bytes}. False for a payload shorter than its 16 bytes. */
struct SouthCanAnswer {
    u16 u16Key;
    u8 u8Address;
    u8 u8Protocol;
    u8 u8Command;
    u8 u8Ms;
    u8 u8Cnt;
    u8 u8Length;
    const u8 *pu8Data;  /* 8 bytes */
};
bool South_ReadCanAnswer(const MsgHead *pstMsg, SouthCanAnswer *pstOut);

/* Big-endian values of answer data. */
inline u16 South_Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }
inline u32 South_Be32(const u8 *pu8)
{
    return (static_cast<u32>(pu8[0]) << 24) | (static_cast<u32>(pu8[1]) << 16) | (static_cast<u32>(pu8[2]) << 8) |
           pu8[3];
}

/* Opens "%s/%s" of a descriptor's directory and file name for reading and writing ("r+"); null when the
 * path is longer than 95 characters or cannot be opened. The path goes into pszPath (96 bytes). */
struct SubFileDescriptor;
FILE *South_OpenSubFile(const SubFileDescriptor *pstFile, char *pszPath);

#endif
