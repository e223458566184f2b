/* The scripted NMS's stream reader and log text (devsim_nms_stream.h). */
#include "devsim_nms_stream.h"

#include <cstdio>

namespace devsim {

namespace {

constexpr size_t kWireHead = 6;     /* marker, version, length, flag */
constexpr size_t kHexMax = 64;
constexpr u16 kCmdKeepAlive = 0x0001;
constexpr u16 kCmdLogin = 0x0004;
constexpr u16 kCmdConnect = 0x0010;
constexpr u16 kCmdAlarmReport = 0x0504;
// 4 + 2 + 4 bytes of sequence number, time-zone byte and count, then one record of 20.
constexpr size_t kAlarmReportLen = 30;

// The caller must have checked that four bytes are there. The casts keep a first byte of 0x80 or
// more out of the sign bit of an int.
u32 Be32At(const u8 *p)
{
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}
u16 Be16At(const u8 *p) { return static_cast<u16>((p[0] << 8) | p[1]); }

// 100 bytes give the first 64 as hex and then "... (100 bytes)", which keeps a log line short.
std::string Hex(const NmsBytes &b)
{
    std::string out;
    char sz[4];
    for (size_t i = 0; i < b.size() && i < kHexMax; ++i) {
        snprintf(sz, sizeof(sz), "%02x", b[i]);
        out += sz;
    }
    if (b.size() > kHexMax) {
        out += "... (" + std::to_string(b.size()) + " bytes)";
    }
    return out;
}

}  // namespace

// Only collects; the work is done in Next(), which the caller repeats until it returns false.
void NmsStreamReader::Feed(const u8 *pu8Data, size_t uLen) { m_buf.append(reinterpret_cast<const char *>(pu8Data), uLen); }

// Takes uLen bytes off the front of the stream. The callers pass no more than m_buf holds, which
// keeps the count true.
void NmsStreamReader::Skip(size_t uLen)
{
    /* what is kept of the skipped bytes is bounded: the count tells the rest */
    if (m_skipped.size() < 4096) {
        m_skipped += m_buf.substr(0, uLen);
    }
    m_uSkipped += uLen;
    m_buf.erase(0, uLen);
}

// Loops until a whole valid frame stands at the front or more bytes are needed. On false the begun
// frame stays in m_buf and is looked at again after the next Feed().
bool NmsStreamReader::Next(NmsFrameView *pFrame)
{
    while (m_buf.size() >= 2) {
        if (m_buf[0] != '\xF6' || m_buf[1] != '\x34') {
            // Searches from 1 because position 0 has just been ruled out.
            size_t uAt = m_buf.find("\xF6\x34", 1);
            if (uAt == std::string::npos) {
                /* a last F6 may begin the next marker */
                uAt = (m_buf.back() == '\xF6') ? m_buf.size() - 1 : m_buf.size();
            }
            Skip(uAt);
            continue;
        }
        if (m_buf.size() < kWireHead) {
            return false;
        }
        // Marker, version, length and flag are 6 bytes and the CRC 2, so L = 15 makes 23 bytes on
        // the wire. The casts to u8 are needed where char is signed. Under 12 means L is less than
        // 4, which is refused.
        const size_t uWant = ((static_cast<size_t>(static_cast<u8>(m_buf[3])) << 8) | static_cast<u8>(m_buf[4])) + 8;
        if (m_buf[2] != '\x01' || uWant < 12) {
            // Drops the marker alone, not the length it claims, so that a real frame starting
            // inside those bytes is still found.
            Skip(2);
            continue;
        }
        if (m_buf.size() < uWant) {
            return false;
        }
        // The marker is no part of what NmsParse takes, so it starts 2 bytes in and is 2 bytes
        // shorter.
        NmsFrameView f = NmsParse(reinterpret_cast<const u8 *>(m_buf.data()) + 2, uWant - 2);
        if (!f.ok) {
            Skip(2);
            continue;
        }
        m_buf.erase(0, uWant);
        *pFrame = f;
        return true;
    }
    return false;
}

NmsAlarmReport NmsParseAlarmReport(const NmsBytes &data)
{
    /* {seq; time-zone byte (u16); count 1; serial; equipment; alarm; start; value; flags; third} */
    NmsAlarmReport r;
    // The length is tested first, as the count and all the fixed offsets below rely on 30 bytes.
    // Any other length or count leaves ok false.
    if (data.size() != kAlarmReportLen || Be32At(data.data() + 6) != 1) {
        return r;
    }
    const u8 *p = data.data();
    r.u32Seq = Be32At(p);
    r.u32Serial = Be32At(p + 10);
    r.u16Equip = Be16At(p + 14);
    r.u16Alarm = Be16At(p + 16);
    r.u32Start = Be32At(p + 18);
    r.u32Value = Be32At(p + 22);
    r.u16Flags = Be16At(p + 26);
    r.bEnded = (r.u16Flags & 0x1000u) != 0;
    r.ok = true;
    return r;
}

// The direction is part of the meaning: 0x0010 from the unit is a connect request, to the unit it
// is the answer. Data that does not fit its command's form falls through to the hex at the end.
std::string NmsLogText(char cWay, const NmsFrameView &frame)
{
    char szHead[32];
    snprintf(szHead, sizeof(szHead), "%c %04x/%04x ", cWay, frame.u16Cmd, frame.u16Word);
    std::string line = szHead;
    char sz[160];
    if (cWay == 'U' && frame.u16Cmd == kCmdAlarmReport) {
        const NmsAlarmReport r = NmsParseAlarmReport(frame.data);
        if (r.ok) {
            snprintf(sz, sizeof(sz), "alarm report %u: equipment 0x%04x alarm 0x%04x %s value %u serial %u", r.u32Seq,
                     r.u16Equip, r.u16Alarm, r.bEnded ? "ended" : "raised", r.u32Value, r.u32Serial);
            return line + sz;
        }
        return line + "alarm report (unreadable) " + Hex(frame.data);
    }
    if (cWay == 'U' && frame.u16Cmd == kCmdConnect) {
        const NmsConnectRequest c = NmsParseConnect(frame.data);
        if (c.ok) {
            return line + "connect request esn " + c.esn1 + " version " + c.version + " site " + c.siteId;
        }
    }
    if (cWay == 'D' && frame.u16Cmd == kCmdConnect) {
        return line + (frame.u8Flag == 0 ? "connect accepted" : "connect refused " + std::to_string(frame.u8Flag));
    }
    if (cWay == 'D' && frame.u16Cmd == kCmdLogin && frame.data.size() >= 4) {
        // The name's length stands at byte 2 and the name at byte 4. It is checked against the
        // data before the name is cut out: 9 characters need at least 13 bytes. What follows the
        // name is left out of the line.
        const size_t uName = Be16At(frame.data.data() + 2);
        if (4 + uName <= frame.data.size()) {
            return line + "login as " + std::string(frame.data.begin() + 4, frame.data.begin() + 4 + static_cast<long>(uName));
        }
    }
    if (frame.u16Cmd == kCmdKeepAlive) {
        return line + "keep-alive";
    }
    if (cWay == 'U' && frame.u16Cmd == kCmdLogin && frame.data.size() == 1) {
        return line + (frame.data[0] == 0 ? "login accepted" : "login refused " + std::to_string(frame.data[0]));
    }
    return line + Hex(frame.data);
}

}  // namespace devsim
