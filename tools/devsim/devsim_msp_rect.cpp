/*
 * The device kind msp-rect: a rectifier on a master/slave line (command
 * words 0xC8xx), written from the wire format. It answers the unit's scan
 * (0xC845 class, 0xC841 bar code and dates, 0xC802 versions and type code)
 * and its polls (0xC823 status, 0xC824 output, 0xC846 analog values),
 * obeys the on/off frame 0xC829 and keeps the group frame 0xC842 and the
 * rated current limit 0xC844 it is sent. Replies carry the two bytes FF FF,
 * a result byte 0 and the values, big-endian.
 */
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

#include "devsim_devices.h"

namespace devsim {

namespace {

constexpr u16 kCmdInfo = 0xC802;
constexpr u16 kCmdStatus = 0xC823;
constexpr u16 kCmdOutput = 0xC824;
constexpr u16 kCmdOnOff = 0xC829;
constexpr u16 kCmdBarcode = 0xC841;
constexpr u16 kCmdGroup = 0xC842;
constexpr u16 kCmdRated = 0xC844;
constexpr u16 kCmdClass = 0xC845;
constexpr u16 kCmdAnalog = 0xC846;
constexpr u8 kStateOn = 0x55;
constexpr u8 kStateOff = 0xAA;

void Put16(Bytes *p, u32 u32) { p->insert(p->end(), {static_cast<u8>(u32 >> 8), static_cast<u8>(u32)}); }
void Put32(Bytes *p, u32 u32)
{
    Put16(p, u32 >> 16);
    Put16(p, u32 & 0xFFFFu);
}

/* Value x 100 as an integer, rounded. */
u32 Hundred(double d) { return static_cast<u32>(static_cast<long long>(std::floor(d * 100.0 + 0.5))); }

class MspRect : public Device {
public:
    using Device::Device;

    void OnMsp(const MspFrame &f) override
    {
        if (f.addr != Addr() || m_answers.size() >= 31) {
            return;
        }
        ++m_u32Frames;
        m_last[f.cmd] = f.data;
        ++m_counts[f.cmd];
        if (Silenced()) {
            return;
        }
        /* room for the longest answer first: GCC 12 at -O3 takes the growth of a
         * 3-byte vector for a copy out of its bounds */
        Bytes d;
        d.reserve(64);
        d.assign({0xFF, 0xFF, 0x00});
        switch (f.cmd) {
        case kCmdClass: {
            const std::string cls = m_desc.keys.at("class");
            if (cls == "none") {
                return;
            }
            d.push_back(static_cast<u8>(Key("class")));
            break;
        }
        case kCmdBarcode: {
            d.resize(44, 0x20);
            const char kDate[] = "24-06-15";
            for (size_t i = 0; i < 8; ++i) {
                d[8 + i] = static_cast<u8>(kDate[i]);
            }
            std::string sn = m_desc.keys.at("sn");
            sn.resize(20, '0');
            for (size_t i = 0; i < 20; ++i) {
                d[21 + i] = static_cast<u8>(sn[i]);
            }
            d[43] = 0;   /* AC input present */
            break;
        }
        case kCmdInfo: {
            d.resize(47, 0);
            const u32 u32Ver = Hundred(Real("ver"));
            d[3] = static_cast<u8>(u32Ver / 100);   /* major */
            d[4] = static_cast<u8>(u32Ver % 100);   /* minor */
            d[5] = 1;                               /* hardware A */
            d[7] = 24;
            d[8] = 6;
            d[9] = 16;
            d[45] = static_cast<u8>(Key("sfid"));
            d[46] = 6;
            break;
        }
        case kCmdStatus:
            ++m_u32Polls;
            d.insert(d.end(), {0, 0, 0});
            break;
        case kCmdOutput:
            ++m_u32Polls;
            Put16(&d, Hundred(Real("volt")));
            Put16(&d, m_bOn ? Hundred(Real("curr")) : 0u);
            break;
        case kCmdAnalog: {
            ++m_u32Polls;
            const double dOut = m_bOn ? Real("volt") * Real("curr") : 0.0;
            const double dAc = Real("ac");
            Put16(&d, Hundred(dAc));
            Put16(&d, (dAc > 0) ? Hundred(dOut / 0.96 / dAc) : 0u);
            Put16(&d, 5000);
            Put32(&d, Hundred(dOut / 0.96));
            Put32(&d, Hundred(dOut));
            Put16(&d, 9600);
            Put16(&d, 3000);
            break;
        }
        case kCmdOnOff:
            if (f.data.size() >= 3) {
                m_bOn = f.data[2] == 0;
            }
            d[2] = m_bOn ? kStateOn : kStateOff;
            d.push_back(0);
            break;
        case kCmdGroup:
        case kCmdRated:
            break;
        default:
            return;
        }
        MspFrame answer;
        answer.addr = Addr();
        answer.cmd = f.cmd;
        answer.data = d;
        m_answers.push_back(answer);
    }

    bool MspHead(MspFrame *pOut) const override
    {
        if (m_answers.empty()) {
            return false;
        }
        *pOut = m_answers.front();
        return true;
    }

    void MspDone() override
    {
        if (!m_answers.empty()) {
            m_answers.pop_front();
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (!Device::Set(key, value, pOut, pError)) {
            return false;
        }
        if (key == "silent") {
            m_u32Polls = 0;
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "on") {
            return m_bOn ? "1" : "0";
        }
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        if (key == "frames") {
            return std::to_string(m_u32Frames);
        }
        u32 u32Cmd = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Cmd)) {
            auto it = m_last.find(static_cast<u16>(u32Cmd));
            return (it == m_last.end()) ? "" : Hex(it->second);
        }
        if (key.compare(0, 1, "n") == 0 && ParseU32(key.substr(1), &u32Cmd)) {
            auto it = m_counts.find(static_cast<u16>(u32Cmd));
            return std::to_string((it == m_counts.end()) ? 0u : it->second);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }
    u32 Key(const char *pszKey) const
    {
        u32 u32 = 0;
        auto it = m_desc.keys.find(pszKey);
        return (it != m_desc.keys.end() && ParseU32(it->second, &u32)) ? u32 : 0;
    }
    double Real(const char *pszKey) const
    {
        double d = 0;
        auto it = m_desc.keys.find(pszKey);
        return (it != m_desc.keys.end() && ParseReal(it->second, &d)) ? d : 0;
    }
    bool Silenced() const
    {
        auto it = m_desc.keys.find("silent");
        u32 u32After = 0;
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, &u32After) &&
               m_u32Polls >= u32After;
    }

    bool m_bOn = true;
    u32 m_u32Polls = 0;
    u32 m_u32Frames = 0;
    std::deque<MspFrame> m_answers;
    std::map<u16, Bytes> m_last;
    std::map<u16, u32> m_counts;
};

}  // namespace

std::unique_ptr<Device> MakeMspRect(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspRect(desc)); }

}  // namespace devsim
