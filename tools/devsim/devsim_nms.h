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

}  // namespace devsim

#endif
