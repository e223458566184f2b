/* The scripted network-management system's codec. */
#include "devsim_nms.h"

namespace devsim {

namespace {

void Be16(NmsBytes &b, u16 v)
{
    b.push_back(static_cast<u8>(v >> 8));
    b.push_back(static_cast<u8>(v));
}
u16 Be16At(const u8 *p) { return static_cast<u16>((p[0] << 8) | p[1]); }
// Reads a fixed-width field up to its first NUL, or all n bytes when it has none. The caller must
// have checked that at + n lies within b.
std::string Text(const NmsBytes &b, size_t at, size_t n)
{
    std::string s(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    return s.substr(0, s.find('\0'));
}
// Writes a 16-bit length and then the bytes: "ab" becomes 00 02 61 62. An empty field is just 00
// 00.
void Field(NmsBytes &b, const u8 *p, size_t n)
{
    Be16(b, static_cast<u16>(n));
    b.insert(b.end(), p, p + n);
}

}  // namespace

u16 NmsCrc(const u8 *pu8Data, size_t uLen)
{
    u16 crc = 0xFFFF;
    for (size_t i = 0; i < uLen; ++i) {
        crc = static_cast<u16>(crc ^ pu8Data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit must be read before the shift drops it, as it decides whether the
            // polynomial is applied.
            const bool lsb = (crc & 1) != 0;
            crc = static_cast<u16>(crc >> 1);
            if (lsb) {
                crc = static_cast<u16>(crc ^ 0xA001);
            }
        }
    }
    return crc;
}

// The length counts command, word and data, but neither the four head bytes nor the CRC. A
// keep-alive with word 5 has the body 00 01 00 05, so its length is 4 and the frame takes 10
// bytes.
NmsBytes NmsFrame(u16 u16Cmd, u16 u16Word, const NmsBytes &data, u8 u8Flag, u8 u8Version)
{
    NmsBytes body;
    Be16(body, u16Cmd);
    Be16(body, u16Word);
    body.insert(body.end(), data.begin(), data.end());
    NmsBytes frame = {u8Version};
    Be16(frame, static_cast<u16>(body.size()));
    frame.push_back(u8Flag);
    frame.insert(frame.end(), body.begin(), body.end());
    Be16(frame, NmsCrc(body.data(), body.size()));
    return frame;
}

// NmsParse takes frames without this marker: given a wire frame, it would read F6 as the version
// and refuse it.
NmsBytes NmsWireFrame(const NmsBytes &frame)
{
    NmsBytes wire = {0xF6, 0x34};
    wire.insert(wire.end(), frame.begin(), frame.end());
    return wire;
}

NmsFrameView NmsParse(const u8 *pu8Frame, size_t uLen)
{
    NmsFrameView view;
    if (uLen < 4) {
        return view;
    }
    view.u8Version = pu8Frame[0];
    const size_t uBody = Be16At(pu8Frame + 1);
    view.u8Flag = pu8Frame[3];
    // The order matters: the length must match before the CRC is read from behind the body. A body
    // of at least 4 bytes guarantees command and word. On refusal ok stays false, though version
    // and flag are already filled in.
    if (view.u8Version != 1 || uBody < 4 || uLen != 4 + uBody + 2 ||
        Be16At(pu8Frame + 4 + uBody) != NmsCrc(pu8Frame + 4, uBody)) {
        return view;
    }
    view.u16Cmd = Be16At(pu8Frame + 4);
    view.u16Word = Be16At(pu8Frame + 6);
    view.data.assign(pu8Frame + 8, pu8Frame + 4 + uBody);
    view.ok = true;
    return view;
}

NmsBytes NmsLoginData(u16 u16Kind, const std::string &name, const NmsBytes &digest)
{
    NmsBytes b;
    Be16(b, u16Kind);
    Field(b, reinterpret_cast<const u8 *>(name.data()), name.size());
    Field(b, digest.data(), digest.size());
    return b;
}

NmsBytes NmsChangePwdData(u16 u16Kind, const std::string &name, const NmsBytes &digest, const NmsBytes &newDigest)
{
    NmsBytes b = NmsLoginData(u16Kind, name, digest);
    Field(b, newDigest.data(), newDigest.size());
    return b;
}

// Yields 27 bytes: seven for the clock, with 2024 sent as 24, and the zone, zero-filled or cut to
// 20.
NmsBytes NmsClockData(u16 u16Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Minute, u8 u8Second, const NmsBytes &zone)
{
    NmsBytes b = {static_cast<u8>(u16Year - 2000), u8Month, u8Day, u8Hour, u8Minute, u8Second, 0};
    NmsBytes z = zone;
    z.resize(20, 0);
    b.insert(b.end(), z.begin(), z.end());
    return b;
}

NmsBytes NmsConnectAnswer(u16 u16Word, u8 u8Result) { return NmsFrame(0x0010, u16Word, {}, u8Result); }
NmsBytes NmsKeepAlive(u16 u16Word) { return NmsFrame(0x0001, u16Word, {}); }

NmsConnectRequest NmsParseConnect(const NmsBytes &data)
{
    NmsConnectRequest req;
    // The exact length covers every fixed offset below, the last being byte 93, so no later read
    // needs its own check.
    if (data.size() != 94) {
        return req;
    }
    req.esn1 = Text(data, 0, 20);
    req.version = Text(data, 20, 32);
    // Each byte is widened to u32 first; otherwise it would promote to int, and a top byte of 0x80
    // or more would shift into the sign bit.
    req.u32DevType = (static_cast<u32>(data[52]) << 24) | (static_cast<u32>(data[53]) << 16) |
                     (static_cast<u32>(data[54]) << 8) | data[55];
    for (int i = 0; i < 3; ++i) {
        req.au8DevCodes[i] = data[56 + i];
    }
    req.siteId = Text(data, 59, 8);
    req.u8PwdKind = data[67];
    req.u8EsnPosition = data[68];
    req.esn2 = Text(data, 69, 20);
    req.u32Addr = (static_cast<u32>(data[89]) << 24) | (static_cast<u32>(data[90]) << 16) |
                  (static_cast<u32>(data[91]) << 8) | data[92];
    req.u8AddrMode = data[93];
    req.ok = true;
    return req;
}

/* ---- file-transfer sessions ---- */

namespace {

void Be32(NmsBytes &b, u32 v)
{
    Be16(b, static_cast<u16>(v >> 16));
    Be16(b, static_cast<u16>(v));
}
u32 Be32At(const u8 *p) { return (static_cast<u32>(Be16At(p)) << 16) | Be16At(p + 2); }
// The length prefix here is a single byte, unlike the two bytes Field writes.
void Short(NmsBytes &b, const std::string &s)
{
    b.push_back(static_cast<u8>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// The six bytes both start requests share. Compress stands before the session id here, while in
// the unit's start answer it comes after it.
NmsBytes SessionHead(u16 u16App, u8 u8Type, u8 u8Compress, u16 u16Sid)
{
    NmsBytes b;
    Be16(b, u16App);
    b.push_back(u8Type);
    b.push_back(u8Compress);
    Be16(b, u16Sid);
    return b;
}

}  // namespace

NmsBytes NmsFtStartIn(u16 u16App, u8 u8Type, u8 u8Compress, u16 u16Sid, const NmsBytes &params)
{
    NmsBytes b = SessionHead(u16App, u8Type, u8Compress, u16Sid);
    Field(b, params.data(), params.size());
    return b;
}

// The fixed part is 14 bytes: the session head, security, a zero byte, address and port. The
// default address goes out as 7F 00 00 01 and port 21 as 00 15. The three strings and the
// parameters follow, each with its own length.
NmsBytes NmsFtStartOut(u16 u16App, u8 u8Type, u8 u8Compress, u16 u16Sid, const NmsFtpServer &server,
                       const NmsBytes &params)
{
    NmsBytes b = SessionHead(u16App, u8Type, u8Compress, u16Sid);
    b.push_back(server.u8Security);
    b.push_back(0);
    Be32(b, server.u32Ip);
    Be16(b, server.u16Port);
    Short(b, server.user);
    Short(b, server.pass);
    Short(b, server.path);
    Field(b, params.data(), params.size());
    return b;
}

NmsBytes NmsFtControl(u16 u16App, u8 u8Type)
{
    NmsBytes b;
    Be16(b, u16App);
    b.push_back(u8Type);
    return b;
}

// Extends the three control bytes by session id and result to 6 bytes.
NmsBytes NmsFtAck(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Result)
{
    NmsBytes b = NmsFtControl(u16App, u8Type);
    Be16(b, u16Sid);
    b.push_back(u8Result);
    return b;
}

NmsBytes NmsFtDataRequest(u16 u16Sid, u16 u16Len, u32 u32Offset, u8 u8End)
{
    NmsBytes b;
    Be16(b, u16Sid);
    Be16(b, u16Len);
    Be32(b, u32Offset);
    b.push_back(u8End);
    return b;
}

// A block without bytes is still 6 long, the minimum that NmsFtParse accepts for 0x0B06.
NmsBytes NmsFtDataBlock(u16 u16Sid, u8 u8Error, const NmsBytes &bytes, u8 u8Last)
{
    NmsBytes b;
    Be16(b, u16Sid);
    b.push_back(u8Error);
    Field(b, bytes.data(), bytes.size());
    b.push_back(u8Last);
    return b;
}

// Each case checks the length before it reads through p, so empty data is refused without a read.
// Only a case that breaks out of the switch reaches ok = true; a wrong length or an unlisted
// command returns early with ok false.
NmsFtFrame NmsFtParse(u16 u16Cmd, const NmsBytes &data)
{
    NmsFtFrame f;
    const u8 *p = data.data();
    const size_t n = data.size();
    switch (u16Cmd) {
    case 0x0B01:
    case 0x0B07:   /* start answer: app, type, sid, compress, code */
        if (n != 7) {
            return f;
        }
        f.u16App = Be16At(p);
        f.u8Type = p[2];
        f.u16Sid = Be16At(p + 3);
        f.u8Compress = p[5];
        f.u8Code = p[6];
        break;
    case 0x0B03:   /* app, type, sid, progress */
        if (n != 6) {
            return f;
        }
        f.u16App = Be16At(p);
        f.u8Type = p[2];
        f.u16Sid = Be16At(p + 3);
        f.u8Progress = p[5];
        break;
    case 0x0B04:   /* app, type, sid, CRC, code */
        if (n != 8) {
            return f;
        }
        f.u16App = Be16At(p);
        f.u8Type = p[2];
        f.u16Sid = Be16At(p + 3);
        f.u16Crc = Be16At(p + 5);
        f.u8Code = p[7];
        break;
    case 0x0B05:   /* sid, length, offset, end */
        if (n != 9) {
            return f;
        }
        f.u16Sid = Be16At(p);
        f.u16Len = Be16At(p + 2);
        f.u32Offset = Be32At(p + 4);
        f.u8End = p[8];
        break;
    case 0x0B06: { /* sid, error, length, bytes, last */
        if (n < 6) {
            return f;
        }
        f.u16Sid = Be16At(p);
        f.u8Error = p[2];
        const size_t uLen = Be16At(p + 3);
        // The length field must account for the whole frame: 10 bytes of content need n = 16, with
        // the last flag at p[15]. On a mismatch the session id and error are already set, but ok
        // remains false.
        if (n != 6 + uLen) {
            return f;
        }
        f.bytes.assign(p + 5, p + 5 + uLen);
        f.u8Last = p[5 + uLen];
        break;
    }
    case 0x0B10:   /* sid */
        if (n != 2) {
            return f;
        }
        f.u16Sid = Be16At(p);
        break;
    default:
        return f;
    }
    f.ok = true;
    return f;
}

// Control answers have a parser of their own because NmsFtParse has no case for their commands.
// The command is not passed in, so the caller must choose this parser by it; only the size of 4 is
// checked here.
NmsFtFrame NmsFtParseControl(const NmsBytes &data)
{
    NmsFtFrame f;
    if (data.size() != 4) {
        return f;
    }
    f.u16App = Be16At(data.data());
    f.u8Type = data[2];
    f.u8Code = data[3];
    f.ok = true;
    return f;
}

}  // namespace devsim
