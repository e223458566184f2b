#include "devsim_efuse.h"

#include <cstring>
#include <deque>
#include <map>

namespace devsim {

namespace {

constexpr u16 kSearch = 0xCB28;
constexpr u16 kConfig = 0xCB30;
constexpr u16 kStates = 0xCB31;
constexpr u16 kCurrents = 0xCB36;
constexpr u16 kVoltage = 0xCB37;
constexpr u16 kFaults = 0xCB38;
constexpr u16 kSwitch = 0xCB41;
constexpr u16 kOvercurrent = 0xCB42;
constexpr u16 kInputThres = 0xCB43;
constexpr u16 kLoadInit = 0xCB5A;
constexpr u16 kInputInit = 0xCB5C;
constexpr u16 kLabel = 0xE1FB;
constexpr u8 kAllLoads = 0xAA;
constexpr u32 kLoads = 10;

void PutFloat(Bytes *p, double d)
{
    const float f = static_cast<float>(d);
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    p->insert(p->end(), {static_cast<u8>(u32 >> 24), static_cast<u8>(u32 >> 16), static_cast<u8>(u32 >> 8),
                         static_cast<u8>(u32)});
}

class MspEfuse : public Device {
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
        case kSearch: break;
        case kConfig: d.insert(d.end(), {0, 1, static_cast<u8>(kLoads)}); break;
        case kInputInit:
        case kLoadInit:
        case kOvercurrent:
            if (f.data.empty()) {
                return;
            }
            d[0] = f.data[0];   /* the queue index comes back */
            m_order.push_back(f.cmd);
            break;
        case kInputThres:
            if (f.data.size() < 2) {
                return;
            }
            d[0] = f.data[0];
            d[1] = f.data[1];
            break;
        case kStates:
            d.push_back(static_cast<u8>(kLoads));
            for (u32 n = 0; n < kLoads; ++n) {
                d.push_back(m_abOff[n] ? 1 : 0);
                d.push_back(2);
            }
            break;
        case kCurrents:
            d.push_back(static_cast<u8>(kLoads));
            d.insert(d.end(), {0, 0, 0, 0});
            for (u32 n = 0; n < kLoads; ++n) {
                PutFloat(&d, m_abOff[n] ? 0.0 : Real("curr"));
            }
            break;
        case kVoltage:
            d.push_back(1);
            PutFloat(&d, Real("volt"));
            break;
        case kFaults: d.resize(17 + 2 * kLoads, 0); break;
        case kSwitch: {
            if (f.data.size() < 2) {
                return;
            }
            const u8 u8Target = f.data[0];
            const bool bOff = (f.data[1] & 1u) != 0;
            for (u32 n = 0; n < kLoads; ++n) {
                if (u8Target == kAllLoads || u8Target == n) {
                    m_abOff[n] = bOff;
                }
            }
            d = {u8Target, static_cast<u8>((bOff ? 1 : 0) | 2), 0};
            break;
        }
        case kLabel:
            if (f.data.size() < 5) {
                return;
            }
            if (f.data[2] == 1) {
                d.insert(d.end(), {1, 0, 1, 0, 0, 0});
            } else {
                const std::string text = "[Board]\r\nBarCode=" + m_desc.keys.at("sn") + "\r\n";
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
        if (key == "order") {
            std::string out;
            for (u16 u16Cmd : m_order) {
                char ac[8];
                snprintf(ac, sizeof(ac), "%04X ", static_cast<unsigned>(u16Cmd));
                out += ac;
            }
            return out;
        }
        u32 u32 = 0;
        if (key.compare(0, 4, "load") == 0 && ParseU32(key.substr(4), &u32) && u32 < kLoads) {
            return m_abOff[u32] ? "off" : "on";
        }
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

    bool m_abOff[kLoads] = {};
    u32 m_u32Answered = 0;
    std::deque<MspFrame> m_answers;
    std::vector<u16> m_order;
    std::map<u16, Bytes> m_last;
    std::map<u16, u32> m_counts;
};

}  // namespace

std::unique_ptr<Device> MakeMspEfuse(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspEfuse(desc)); }

}  // namespace devsim
