/*
 * Builds a reply's data for a known command word, either from values in the device description or
 * as zeros of a fixed length. Answer overrides the MspSlave hook and appends to the caller's
 * buffer; false means the command word has no answer here. MakeMspTcu hands the object out as a
 * plain Device.
 */
#include "devsim_tcu.h"

#include <string>

#include "devsim_msp_slave.h"

namespace devsim {

namespace {

/* The unit's temperature byte: v > 0 as v, v <= 0 as 0x80 + (-v). */
u8 TempCode(long lValue) { return static_cast<u8>((lValue > 0) ? lValue : 0x80 + (-lValue)); }

class MspTcu : public MspSlave {
public:
    using MspSlave::MspSlave;

private:
    bool Answer(const MspFrame &f, Bytes *pd) override
    {
        Bytes &d = *pd;
        switch (f.cmd) {
        case 0xCC02: {
            const u32 u32Hundred = Hundredths(Real(m_desc, "ver"));
            d.insert(d.end(), {static_cast<u8>(u32Hundred / 100), static_cast<u8>(u32Hundred % 100)});
            break;
        }
        case 0xCC4E: d.insert(d.end(), {static_cast<u8>(Key(m_desc, "type")), 0, 0, 0}); break;
        // The cast drops the fraction before coding: 25.9 goes out as 25, -5.7 as 0x85 and -0.5 as
        // 0x80.
        case 0xCC20: d.insert(d.end(), {0, TempCode(static_cast<long>(Real(m_desc, "temp")))}); break;
        case 0xCC25: d.resize(17, 0); break;
        case 0xCC62: d.resize(13, 0); break;
        case 0xCC2D: {
            d.resize(12, 0);
            // The value is sent twice, high byte first: 300 gives 01 2C 01 2C after eight zero
            // bytes.
            const u32 u32Fan = Key(m_desc, "fan");
            d[8] = static_cast<u8>(u32Fan >> 8);
            d[9] = static_cast<u8>(u32Fan);
            d[10] = static_cast<u8>(u32Fan >> 8);
            d[11] = static_cast<u8>(u32Fan);
            break;
        }
        case 0xCC26: d.resize(7, 0); break;
        case 0xCC28:
        case 0xCC03: break;
        case kMspCmdLabel:
            if (!PutLabel(f.data, {0, 1}, "[Board]\r\nBarCode=ZEVTCU" + std::to_string(Addr()) + "\r\n", &d)) {
                return false;
            }
            break;
        default: return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<Device> MakeMspTcu(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspTcu(desc)); }

}  // namespace devsim
