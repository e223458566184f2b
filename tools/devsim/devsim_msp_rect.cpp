/*
 * The device kind msp-rect: a rectifier on a master/slave line (command
 * words 0xC8xx), written from the wire format. It answers the unit's scan
 * (0xC845 class, 0xC841 bar code and dates, 0xC802 versions and type code)
 * and its polls (0xC823 status, 0xC824 output, 0xC846 analog values),
 * obeys the on/off frame 0xC829 and keeps the group frame 0xC842 and the
 * rated current limit 0xC844 it is sent. Replies carry the two bytes FF FF,
 * a result byte 0 and the values, big-endian.
 */
#include <string>

#include "devsim_maintain.h"
#include "devsim_msp_slave.h"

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

/* "silent" counts the polls it answers. */
class MspRect : public MspSlave {
public:
    using MspSlave::MspSlave;

    std::string Get(const std::string &key) const override
    {
        if (key == "on") {
            return m_bOn ? "1" : "0";
        }
        if (key == "polls") {
            return std::to_string(SilentCount());
        }
        return MspSlave::Get(key);
    }

private:
    bool Quiet(const MspFrame &) override { return Silenced(); }

    bool Answer(const MspFrame &f, Bytes *pd) override
    {
        Bytes &d = *pd;
        switch (f.cmd) {
        case kMspMaintainLabel:
            return PutMaintainLabel(f.data, LabelText(m_desc), 128, false, 0xFFFF, &d);
        case kCmdClass: {
            const std::string cls = m_desc.keys.at("class");
            if (cls == "none") {
                return false;
            }
            d.push_back(static_cast<u8>(Key(m_desc, "class")));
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
            const u32 u32Ver = Hundredths(Real(m_desc, "ver"));
            d[3] = static_cast<u8>(u32Ver / 100);   /* major */
            d[4] = static_cast<u8>(u32Ver % 100);   /* minor */
            d[5] = 1;                               /* hardware A */
            d[7] = 24;
            d[8] = 6;
            d[9] = 16;
            d[45] = static_cast<u8>(Key(m_desc, "sfid"));
            d[46] = 6;
            break;
        }
        case kCmdStatus:
            CountForSilent();
            d.insert(d.end(), {0, 0, 0});
            break;
        case kCmdOutput:
            CountForSilent();
            PutBe16(&d, Hundredths(Real(m_desc, "volt")));
            PutBe16(&d, m_bOn ? Hundredths(Real(m_desc, "curr")) : 0u);
            break;
        case kCmdAnalog: {
            CountForSilent();
            const double dOut = m_bOn ? Real(m_desc, "volt") * Real(m_desc, "curr") : 0.0;
            const double dAc = Real(m_desc, "ac");
            PutBe16(&d, Hundredths(dAc));
            PutBe16(&d, (dAc > 0) ? Hundredths(dOut / 0.96 / dAc) : 0u);
            PutBe16(&d, 5000);
            PutBe32(&d, Hundredths(dOut / 0.96));
            PutBe32(&d, Hundredths(dOut));
            PutBe16(&d, 9600);
            PutBe16(&d, 3000);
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
            return false;
        }
        return true;
    }

    bool m_bOn = true;
};

}  // namespace

std::unique_ptr<Device> MakeMspRect(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspRect(desc)); }

}  // namespace devsim
