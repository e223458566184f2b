/*
 * The basic I/O board (see devsim_ioboard.h). Its identifier, written from
 * the bus layout: bits 28..23 the protocol (51), 22..16 the board's address
 * word, 15..8 the command (224 settings, 225 data, 226 heartbeat), bit 7 the
 * sender (1 the unit, 0 a board), bits 6..1 all ones, bit 0 more frames
 * follow.
 */
#include "devsim_ioboard.h"

#include <cstdio>

namespace devsim {

namespace {

constexpr u8 kSettings = 224;
constexpr u8 kData = 225;
constexpr u8 kHeartbeat = 226;
constexpr u32 kPorts = 3;

std::string HexOf(const u8 *pu8, size_t len)
{
    std::string out;
    char sz[4];
    for (size_t i = 0; i < len; ++i) {
        snprintf(sz, sizeof(sz), "%02X", pu8[i]);
        out += sz;
    }
    return out;
}

bool FromHex(const std::string &text, Bytes *pOut)
{
    if (text.size() % 2 != 0 || text.size() > 16) {
        return false;
    }
    pOut->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        u32 u32Byte = 0;
        if (!ParseU32("0x" + text.substr(i, 2), &u32Byte)) {
            return false;
        }
        pOut->push_back(static_cast<u8>(u32Byte));
    }
    return true;
}

class IoBoard : public Device {
public:
    using Device::Device;

    void Join(std::vector<CanFrame> *pOut) override { pOut->push_back(Frame(kHeartbeat, {HeartbeatValue()}, false)); }

    void OnCan(const CanFrame &f, std::vector<CanFrame> *) override
    {
        const u8 u8Proto = static_cast<u8>((f.id >> 23) & 0x3F);
        const u8 u8Addr = static_cast<u8>((f.id >> 16) & 0x7F);
        const u8 u8Cmd = static_cast<u8>((f.id >> 8) & 0xFF);
        const bool bFromUnit = ((f.id >> 7) & 1) != 0;
        if (u8Proto != Key(m_desc, "proto") || u8Addr != static_cast<u8>(m_desc.address) || !bFromUnit ||
            f.len == 0) {
            return;
        }
        const u32 u32Port = f.data[0] & 0x0F;
        if (u32Port >= kPorts) {
            return;
        }
        ++m_u32Frames;
        if (u8Cmd == kSettings) {
            m_settings[u32Port] = HexOf(f.data, f.len);
        } else if (u8Cmd == kData) {
            m_data[u32Port] += HexOf(f.data + 1, f.len - 1u);
            m_parity[u32Port] = f.data[0] >> 4;
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (key == "heartbeat") {
            pOut->push_back(Frame(kHeartbeat, {HeartbeatValue()}, false));
            return true;
        }
        if (key == "send" || key == "report") {
            /* "P:HEX": characters its port P received, or the 7 settings bytes of port P */
            Bytes data;
            u32 u32Port = 0;
            const size_t uColon = value.find(':');
            if (uColon == std::string::npos || !ParseU32(value.substr(0, uColon), &u32Port) || u32Port >= kPorts ||
                !FromHex(value.substr(uColon + 1), &data) || data.size() > 7 ||
                (key == "report" && data.size() != 7)) {
                if (pError != nullptr) {
                    *pError = "io-board " + key + ": want PORT:HEX";
                }
                return false;
            }
            data.insert(data.begin(), static_cast<u8>(u32Port));
            pOut->push_back(Frame(key == "send" ? kData : kSettings, data, false));
            return true;
        }
        return Device::Set(key, value, pOut, pError);
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "frames") {
            return std::to_string(m_u32Frames);
        }
        for (u32 p = 0; p < kPorts; ++p) {
            if (key == "settings" + std::to_string(p)) {
                return m_settings[p];
            }
            if (key == "data" + std::to_string(p)) {
                return m_data[p];
            }
            if (key == "parity" + std::to_string(p)) {
                return std::to_string(m_parity[p]);
            }
        }
        return Device::Get(key);
    }

private:
    u8 HeartbeatValue() const { return static_cast<u8>(Key(m_desc, "hb")); }

    CanFrame Frame(u8 u8Cmd, const Bytes &data, bool bMore) const
    {
        CanFrame f;
        f.id = ((Key(m_desc, "proto") & 0x3Fu) << 23) | ((static_cast<u32>(m_desc.address) & 0x7Fu) << 16) |
               (static_cast<u32>(u8Cmd) << 8) | (0x3Fu << 1) | (bMore ? 1u : 0u);
        f.len = static_cast<u8>(data.size());
        for (size_t i = 0; i < data.size() && i < 8; ++i) {
            f.data[i] = data[i];
        }
        return f;
    }

    u32 m_u32Frames = 0;
    std::string m_settings[kPorts];
    std::string m_data[kPorts];
    u32 m_parity[kPorts] = {0, 0, 0};
};

}  // namespace

std::unique_ptr<Device> MakeIoBoard(const DeviceDesc &desc) { return std::unique_ptr<Device>(new IoBoard(desc)); }

}  // namespace devsim
