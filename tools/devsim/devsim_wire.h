/*
 * The device simulator's own codecs of what travels between the unit and
 * its south devices, written from the wire formats (not with the unit's
 * codecs, so that a mistake shared by both sides cannot pass a test):
 *
 * - a CAN frame on the board's user-space bus: the 16-byte Linux
 *   struct can_frame (identifier with the extended-frame flag 0x80000000,
 *   length, three zero bytes, eight data bytes);
 * - the energy identifier layout: bits 28-23 protocol, 22-16 destination
 *   (127 broadcast), 15-9 source, 8 flag, 5-0 the command word's bits 13-8;
 *   data byte 0 the command word's low byte, then up to 7 data bytes;
 * - the raw identifier layout: bits 28-23 protocol, 22-16 device address,
 *   15-8 key (function) byte, 7 flag, 6-0 tail; up to 8 data bytes;
 * - a master/slave line frame: address byte, big-endian length L (4..2000),
 *   L payload bytes (big-endian command word first), and the 8-bit sum of
 *   the length and payload bytes; on the line the ninth bit travels in the
 *   PARMRK form: FF 00 X is an address byte, FF FF a data byte FF;
 * - a YD/T 1363.3 frame: '~', then in hex characters VER, ADR, CID1, CID2
 *   (RTN in an answer), LENGTH (the 4-bit sum check of LENID above the
 *   12-bit LENID, the count of INFO characters) and INFO, then CHKSUM (the
 *   two's complement of the 16-bit sum of the characters between '~' and
 *   itself) and CR.
 */
#ifndef DEVSIM_WIRE_H
#define DEVSIM_WIRE_H

#include <cstddef>
#include <string>
#include <vector>

#include "qta_types.h"

namespace devsim {

using Bytes = std::vector<u8>;

constexpr u32 kCanEff = 0x80000000u;
constexpr size_t kCanWireSize = 16;
constexpr u8 kCanBroadcast = 127;
constexpr u8 kProtoAddr = 63;      /* address management */
constexpr u16 kCmdClaim = 16;
constexpr u16 kCmdAlive = 17;

/* One CAN frame: 29-bit identifier, length 0..8, data. */
struct CanFrame {
    u32 id = 0;
    u8 len = 0;
    u8 data[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

/* 16 bytes of the bus -> frame; false unless it is an extended frame of
 * at most 8 bytes in exactly 16 bytes. */
bool CanFromWire(const u8 *pu8Raw, size_t len, CanFrame *pFrame);
void CanToWire(const CanFrame &f, u8 au8Raw[kCanWireSize]);

/* The energy layout's fields. */
struct EnergyFields {
    u8 proto = 0;
    u8 dst = 0;
    u8 src = 0;
    u8 flag = 0;
    u16 cmd = 0;       /* 14 bits */
    Bytes data;        /* 0..7 bytes after the command byte */
};
CanFrame EnergyFrame(const EnergyFields &e);
/* False for a frame that cannot be one (length 0 gives command bits 13-8 only). */
bool EnergyParse(const CanFrame &f, EnergyFields *pOut);

/* The raw layout's fields. */
struct RawFields {
    u8 proto = 0;
    u8 addr = 0;
    u8 key = 0;
    u8 flag = 0;
    u8 tail = 0x7E;    /* identifier bits 6-0 */
    Bytes data;        /* 0..8 bytes */
};
CanFrame RawFrame(const RawFields &r);
RawFields RawParse(const CanFrame &f);
inline u8 ProtocolOf(u32 u32Id) { return static_cast<u8>((u32Id >> 23) & 0x3F); }

/* An address claim on protocol 63: {previous, address | fixed << 7, token LE, mode}. */
struct Claim {
    u8 src = 0;
    u8 flag = 0;       /* 1: an answer to a collection request */
    u8 prev = 255;
    u8 addr = 0;
    bool fixed = false;
    u32 token = 0;
    u8 mode = 0;       /* 1: collection request (or its answer) */
};
CanFrame ClaimFrame(const Claim &c);
bool ClaimParse(const CanFrame &f, Claim *pOut);
/* An announcement {previous, address} from the address src. */
CanFrame AliveFrame(u8 u8Src, u8 u8Prev, u8 u8Addr);

/* ---- master/slave line ---- */
constexpr u16 kMspMinLen = 4;
constexpr u16 kMspMaxLen = 2000;
constexpr u8 kMspAck = 0x7F;
constexpr u8 kMspNak = 0x70;
constexpr u8 kMspNothing = 0x73;
constexpr u8 kMspBroadcast = 31;

/* A frame: address (bits 0-4), command word and the data after it. */
struct MspFrame {
    u8 addr = 0;
    u16 cmd = 0;
    Bytes data;
};
/* The frame's L + 4 bytes with the address byte given. */
Bytes MspEncode(const MspFrame &f, u8 u8AddrByte);
/* The line form of data bytes: FF doubled. */
Bytes MspEscape(const Bytes &plain);

/* One received character of the line: value and whether it carried the ninth bit. */
struct LineChar {
    u8 value;
    bool ninth;
};
/* Splits the PARMRK form of a byte stream into characters, across reads. */
class LineDecoder {
public:
    void Feed(const u8 *pu8Data, size_t len, std::vector<LineChar> *pOut);

private:
    u8 m_u8State = 0;   /* 0 plain, 1 after FF, 2 after FF 00 */
};

/* Collects one frame from data characters after an address byte. */
class MspCollector {
public:
    enum Result { kMore, kDone, kBad };
    void Start(u8 u8Addr);
    Result Add(u8 u8Char);
    /* The frame once kDone; bytes so far (for a bad one). */
    const Bytes &Raw() const { return m_raw; }
    bool Frame(MspFrame *pOut) const;
    bool SumGood() const;

private:
    Bytes m_raw;
    size_t m_uWant = 0;
};

/* ---- YD/T 1363.3 line ---- */
struct YdnFrame {
    u8 ver = 0x21;
    u8 adr = 1;
    u8 cid1 = 0;
    u8 cid2 = 0;       /* RTN in an answer */
    Bytes info;
    Bytes blank;       /* of a parsed frame: 1 for each INFO byte sent as two spaces (a blank) */
};
/* '~' ... CR. */
std::string YdnEncode(const YdnFrame &f);
/* The characters of one frame from '~' to CR; false with a reason for a
 * frame whose characters, length, length check or sum are wrong. An INFO
 * byte may be two spaces (a blank): it reads as 0x20 with its blank flag. */
bool YdnParse(const std::string &text, YdnFrame *pOut, std::string *pWhy);

/* Capital hex of bytes, no separator; AppendHex adds it to the end of *pOut. */
std::string Hex(const u8 *pu8, size_t len);
void AppendHex(std::string *pOut, const u8 *pu8, size_t len);
inline std::string Hex(const Bytes &b) { return Hex(b.data(), b.size()); }

}  // namespace devsim

#endif
