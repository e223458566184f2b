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
std::string Text(const NmsBytes &b, size_t at, size_t n)
{
    std::string s(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    return s.substr(0, s.find('\0'));
}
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
            const bool lsb = (crc & 1) != 0;
            crc = static_cast<u16>(crc >> 1);
            if (lsb) {
                crc = static_cast<u16>(crc ^ 0xA001);
            }
        }
    }
    return crc;
}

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
    if (data.size() != 94) {
        return req;
    }
    req.esn1 = Text(data, 0, 20);
    req.version = Text(data, 20, 32);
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

}  // namespace devsim
