#include "devsim_tcu.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

namespace devsim {

namespace {

/* The unit's temperature byte: v > 0 as v, v <= 0 as 0x80 + (-v). */
u8 TempCode(long lValue) { return static_cast<u8>((lValue > 0) ? lValue : 0x80 + (-lValue)); }

class MspTcu : public Device {
public:
    using Device::Device;

    void OnMsp(const MspFrame &f) override
    {
        if (f.addr != Addr() || m_answers.size() >= 31) {
            return;
        }
        ++m_counts[f.cmd];
        m_last[f.cmd] = f.data;
        if (Silenced()) {
            return;
        }
        ++m_u32Answered;
        Bytes d = {0xFF, 0xFF, 0x00};
        switch (f.cmd) {
        case 0xCC02: {
            const double dVer = Real("ver");
            const long lHundred = static_cast<long>(std::floor(dVer * 100.0 + 0.5));
            d.insert(d.end(), {static_cast<u8>(lHundred / 100), static_cast<u8>(lHundred % 100)});
            break;
        }
        case 0xCC4E: d.insert(d.end(), {static_cast<u8>(Num("type")), 0, 0, 0}); break;
        case 0xCC20: d.insert(d.end(), {0, TempCode(static_cast<long>(Real("temp")))}); break;
        case 0xCC25: d.resize(17, 0); break;
        case 0xCC62: d.resize(13, 0); break;
        case 0xCC2D: {
            d.resize(12, 0);
            const u32 u32Fan = Num("fan");
            d[8] = static_cast<u8>(u32Fan >> 8);
            d[9] = static_cast<u8>(u32Fan);
            d[10] = static_cast<u8>(u32Fan >> 8);
            d[11] = static_cast<u8>(u32Fan);
            break;
        }
        case 0xCC26: d.resize(7, 0); break;
        case 0xCC28:
        case 0xCC03: break;
        case 0xE1FB:
            if (f.data.size() < 5) {
                return;
            }
            if (f.data[2] == 1) {
                d.insert(d.end(), {1, 0, 1});
            } else {
                const std::string text = "[Board]\r\nBarCode=ZEVTCU" + std::to_string(Addr()) + "\r\n";
                d.insert(d.end(), {2, f.data[3], f.data[4], 0, 0, static_cast<u8>(text.size())});
                d.insert(d.end(), text.begin(), text.end());
            }
            break;
        default: return;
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
            m_u32Answered = 0;
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        u32 u32 = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32)) {
            auto it = m_last.find(static_cast<u16>(u32));
            return (it == m_last.end()) ? "" : Hex(it->second);
        }
        if (key.compare(0, 1, "n") == 0 && ParseU32(key.substr(1), &u32)) {
            auto it = m_counts.find(static_cast<u16>(u32));
            return std::to_string((it == m_counts.end()) ? 0u : it->second);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }
    u32 Num(const char *pszKey) const
    {
        auto it = m_desc.keys.find(pszKey);
        u32 u32 = 0;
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
               m_u32Answered >= u32After;
    }

    u32 m_u32Answered = 0;
    std::deque<MspFrame> m_answers;
    std::map<u16, Bytes> m_last;
    std::map<u16, u32> m_counts;
};

}  // namespace

std::unique_ptr<Device> MakeMspTcu(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspTcu(desc)); }

}  // namespace devsim
