#include "devsim_efuse.h"

#include <cstdio>
#include <vector>

#include "devsim_msp_slave.h"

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
constexpr u8 kAllLoads = 0xAA;
constexpr u32 kLoads = 10;

class MspEfuse : public MspSlave {
public:
    using MspSlave::MspSlave;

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
        return MspSlave::Get(key);
    }

private:
    bool Answer(const MspFrame &f, Bytes *pd) override
    {
        Bytes &d = *pd;
        switch (f.cmd) {
        case kSearch: break;
        case kConfig: d.insert(d.end(), {0, 1, static_cast<u8>(kLoads)}); break;
        case kInputInit:
        case kLoadInit:
        case kOvercurrent:
            if (f.data.empty()) {
                return false;
            }
            d[0] = f.data[0];   /* the queue index comes back */
            m_order.push_back(f.cmd);
            break;
        case kInputThres:
            if (f.data.size() < 2) {
                return false;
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
                PutBeFloat(&d, m_abOff[n] ? 0.0 : Real(m_desc, "curr"));
            }
            break;
        case kVoltage:
            d.push_back(1);
            PutBeFloat(&d, Real(m_desc, "volt"));
            break;
        case kFaults: d.resize(17 + 2 * kLoads, 0); break;
        case kSwitch: {
            if (f.data.size() < 2) {
                return false;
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
        case kMspCmdLabel:
            if (!PutLabel(f.data, {0, 1, 0, 0, 0}, "[Board]\r\nBarCode=" + m_desc.keys.at("sn") + "\r\n", &d)) {
                return false;
            }
            break;
        default: return false;
        }
        return true;
    }

    bool m_abOff[kLoads] = {};
    std::vector<u16> m_order;
};

}  // namespace

std::unique_ptr<Device> MakeMspEfuse(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspEfuse(desc)); }

}  // namespace devsim
