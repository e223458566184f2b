/*
 * A scripted network-management system for the unit's binary link, written
 * from the wire format (not with the unit's codec): frames of version 1
 * with a big-endian body length L, a flag byte, the body (big-endian
 * command, word, data) and the CRC-16/MODBUS of the body alone, high byte
 * first; on the TLS link a marker F6 34 leads, inside the unit it does not.
 * It builds the NMS's login (kind, name, password digest), its connect
 * answers and keep-alives, and reads the unit's frames back.
 */
#ifndef DEVSIM_NMS_H
#define DEVSIM_NMS_H

#include <cstddef>
#include <string>
#include <vector>

#include "qta_types.h"

namespace devsim {

using NmsBytes = std::vector<u8>;

/* CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR. */
u16 NmsCrc(const u8 *pu8Data, size_t uLen);

/* A frame from its version byte on (as a port hands it to the unit, after the kind byte). */
NmsBytes NmsFrame(u16 u16Cmd, u16 u16Word, const NmsBytes &data, u8 u8Flag = 0, u8 u8Version = 1);
/* The same with the marker in front, as on the TLS link. */
NmsBytes NmsWireFrame(const NmsBytes &frame);

/* A frame read back; ok false when version, length or CRC do not hold. */
struct NmsFrameView {
    bool ok = false;
    u8 u8Version = 0;
    u8 u8Flag = 0;
    u16 u16Cmd = 0;
    u16 u16Word = 0;
    NmsBytes data;
};
NmsFrameView NmsParse(const u8 *pu8Frame, size_t uLen);

/* Data parts of the NMS's frames. */
NmsBytes NmsLoginData(u16 u16Kind, const std::string &name, const NmsBytes &digest);
NmsBytes NmsChangePwdData(u16 u16Kind, const std::string &name, const NmsBytes &digest, const NmsBytes &newDigest);
/* Clock: year - 2000, month, day, hour, minute, second, a skipped byte, 20 time-zone bytes. */
NmsBytes NmsClockData(u16 u16Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Minute, u8 u8Second, const NmsBytes &zone);
/* The connect answer: command 0x0010 whose flag is the result (0 accepted). */
NmsBytes NmsConnectAnswer(u16 u16Word, u8 u8Result);
NmsBytes NmsKeepAlive(u16 u16Word);

/* The fields of the unit's 94-byte connect request. */
struct NmsConnectRequest {
    bool ok = false;
    std::string esn1;
    std::string version;
    u32 u32DevType = 0;
    u8 au8DevCodes[3] = {};
    std::string siteId;
    u8 u8PwdKind = 0;
    u8 u8EsnPosition = 0;
    std::string esn2;
    u32 u32Addr = 0;
    u8 u8AddrMode = 0;
};
NmsConnectRequest NmsParseConnect(const NmsBytes &data);

/* File-transfer sessions: the NMS's data parts, all fields big-endian. */
/* The FTP server named in an out-band start: security 1 = FTPS. */
struct NmsFtpServer {
    u8 u8Security = 0;
    u32 u32Ip = 0x7F000001;   /* host order */
    u16 u16Port = 21;
    std::string user;
    std::string pass;
    std::string path;
};
/* 0x0B07: app, file type, compress, session id, parameter length and bytes. */
NmsBytes NmsFtStartIn(u16 u16App, u8 u8Type, u8 u8Compress, u16 u16Sid, const NmsBytes &params);
/* 0x0B01: the same with the server block after the session id. */
NmsBytes NmsFtStartOut(u16 u16App, u8 u8Type, u8 u8Compress, u16 u16Sid, const NmsFtpServer &server,
                       const NmsBytes &params);
/* 0x0B02, 0x0B09, 0x0B08: app, file type. */
NmsBytes NmsFtControl(u16 u16App, u8 u8Type);
/* 0x0B04 from the NMS: app, file type, session id, result. */
NmsBytes NmsFtAck(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Result);
/* 0x0B05: session id, length, offset, end flag. */
NmsBytes NmsFtDataRequest(u16 u16Sid, u16 u16Len, u32 u32Offset, u8 u8End);
/* 0x0B06: session id, error, length, bytes, last flag. */
NmsBytes NmsFtDataBlock(u16 u16Sid, u8 u8Error, const NmsBytes &bytes, u8 u8Last);

/* A file-transfer frame of the unit read back; ok false when its length does not fit the command. */
struct NmsFtFrame {
    bool ok = false;
    u16 u16App = 0;
    u8 u8Type = 0;
    u16 u16Sid = 0;
    u8 u8Compress = 0;
    u8 u8Code = 0;        /* start answer, end report */
    u8 u8Progress = 0;    /* 0x0B03 */
    u16 u16Crc = 0;       /* 0x0B04 */
    u16 u16Len = 0;       /* 0x0B05 */
    u32 u32Offset = 0;    /* 0x0B05 */
    u8 u8End = 0;         /* 0x0B05 */
    u8 u8Error = 0;       /* 0x0B06 */
    NmsBytes bytes;       /* 0x0B06 */
    u8 u8Last = 0;        /* 0x0B06 */
};
/* By the command: the start answer (0x0B01, 0x0B07), 0x0B03, 0x0B04, 0x0B05, 0x0B06, 0x0B10;
 * the 4-byte answer of a control command by NmsFtParseControl. */
NmsFtFrame NmsFtParse(u16 u16Cmd, const NmsBytes &data);
NmsFtFrame NmsFtParseControl(const NmsBytes &data);

}  // namespace devsim

#endif
