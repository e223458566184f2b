/*
 * The device kind msp-minili: a mini lithium battery module on a
 * master/slave line (command words 0xC2xx), written from the wire format.
 * It answers the version query 0xC202 (major, minor), the measurement poll
 * 0xC210 (state byte, voltage and current as big-endian IEEE floats, the
 * charge in per cent, lowest and highest temperature as big-endian s16) and
 * the alarm query 0xC211 (17 alarm bytes); with announce=1 it announces
 * itself once (0xC201) before its first answer. Replies carry the two bytes
 * FF FF, a result byte 0 and the values.
 */
#include <cmath>
#include <string>

#include "devsim_msp_slave.h"

namespace devsim {

namespace {

constexpr u16 kCmdAnnounce = 0xC201;
constexpr u16 kCmdVersion = 0xC202;
constexpr u16 kCmdAnalog = 0xC210;
constexpr u16 kCmdAlarm = 0xC211;
constexpr size_t kAlarmBytes = 17;

/* "silent" counts the measurement polls it hears. */
class MspMiniLi : public MspSlave {
public:
    explicit MspMiniLi(const DeviceDesc &desc) : MspSlave(desc)
    {
        if (Key(m_desc, "announce") == 1) {
            Queue(kCmdAnnounce, MspAnswerHead());
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (!MspSlave::Set(key, value, pOut, pError)) {
            return false;
        }
        if (key == "announce" && Key(m_desc, "announce") == 1) {
            Queue(kCmdAnnounce, MspAnswerHead());
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "polls") {
            return std::to_string(SilentCount());
        }
        return MspSlave::Get(key);
    }

private:
    /* quiet once more polls came than "silent" allows */
    bool Quiet(const MspFrame &f) override
    {
        if (f.cmd == kCmdAnalog) {
            CountForSilent();
        }
        u32 u32After = 0;
        return SilentAfter(&u32After) && SilentCount() > u32After;
    }

    bool Answer(const MspFrame &f, Bytes *pd) override
    {
        Bytes &d = *pd;
        switch (f.cmd) {
        case kCmdVersion: {
            const long lVer = std::lround(SignedReal(m_desc, "ver") * 100.0);
            d.push_back(static_cast<u8>(lVer / 100));
            d.push_back(static_cast<u8>(lVer % 100));
            break;
        }
        case kCmdAnalog:
            d.push_back(static_cast<u8>(Key(m_desc, "state")));
            PutBeFloat(&d, SignedReal(m_desc, "volt"));
            PutBeFloat(&d, SignedReal(m_desc, "curr"));
            d.push_back(static_cast<u8>(Key(m_desc, "soc")));
            PutBe16(&d, static_cast<u16>(static_cast<s16>(std::lround(SignedReal(m_desc, "tmin")))));
            PutBe16(&d, static_cast<u16>(static_cast<s16>(std::lround(SignedReal(m_desc, "tmax")))));
            break;
        case kCmdAlarm: {
            const Bytes alarms = AlarmBytes();
            d.insert(d.end(), alarms.begin(), alarms.end());
            break;
        }
        case kCmdAnnounce:
            return false;   /* the unit's acknowledgement */
        default:
            return false;
        }
        return true;
    }

    /* "alarms" as 34 hex digits; missing digits read 0 */
    Bytes AlarmBytes() const
    {
        Bytes out(kAlarmBytes, 0);
        auto it = m_desc.keys.find("alarms");
        const std::string text = (it != m_desc.keys.end()) ? it->second : std::string();
        for (size_t i = 0; i < kAlarmBytes && 2 * i + 1 < text.size(); ++i) {
            u32 u32 = 0;
            if (ParseU32("0x" + text.substr(2 * i, 2), &u32)) {
                out[i] = static_cast<u8>(u32);
            }
        }
        return out;
    }
};

}  // namespace

std::unique_ptr<Device> MakeMspMiniLi(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspMiniLi(desc)); }

}  // namespace devsim
