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
#include <cstring>
#include <deque>
#include <map>

#include "devsim_devices.h"

namespace devsim {

namespace {

constexpr u16 kCmdAnnounce = 0xC201;
constexpr u16 kCmdVersion = 0xC202;
constexpr u16 kCmdAnalog = 0xC210;
constexpr u16 kCmdAlarm = 0xC211;
constexpr size_t kAlarmBytes = 17;
constexpr size_t kMaxQueued = 31;

void Put16(Bytes *p, u32 u32) { p->insert(p->end(), {static_cast<u8>(u32 >> 8), static_cast<u8>(u32)}); }
void PutFloat(Bytes *p, double d)
{
    const float f = static_cast<float>(d);
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    Put16(p, u32 >> 16);
    Put16(p, u32 & 0xFFFFu);
}

class MspMiniLi : public Device {
public:
    explicit MspMiniLi(const DeviceDesc &desc) : Device(desc)
    {
        if (Key("announce") == 1) {
            Queue(kCmdAnnounce, {0xFF, 0xFF, 0x00});
        }
    }

    void OnMsp(const MspFrame &f) override
    {
        if (f.addr != Addr() || m_answers.size() >= kMaxQueued) {
            return;
        }
        ++m_u32Frames;
        ++m_counts[f.cmd];
        if (f.cmd == kCmdAnalog) {
            ++m_u32Polls;
        }
        if (Silenced()) {
            return;
        }
        Bytes d = {0xFF, 0xFF, 0x00};
        switch (f.cmd) {
        case kCmdVersion: {
            const long lVer = std::lround(Real("ver") * 100.0);
            d.push_back(static_cast<u8>(lVer / 100));
            d.push_back(static_cast<u8>(lVer % 100));
            break;
        }
        case kCmdAnalog:
            d.push_back(static_cast<u8>(Key("state")));
            PutFloat(&d, Real("volt"));
            PutFloat(&d, Real("curr"));
            d.push_back(static_cast<u8>(Key("soc")));
            Put16(&d, static_cast<u16>(static_cast<s16>(std::lround(Real("tmin")))));
            Put16(&d, static_cast<u16>(static_cast<s16>(std::lround(Real("tmax")))));
            break;
        case kCmdAlarm: {
            const Bytes alarms = AlarmBytes();
            d.insert(d.end(), alarms.begin(), alarms.end());
            break;
        }
        case kCmdAnnounce:
            return;   /* the unit's acknowledgement */
        default:
            return;
        }
        Queue(f.cmd, d);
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
        } else if (key == "announce" && Key("announce") == 1) {
            Queue(kCmdAnnounce, {0xFF, 0xFF, 0x00});
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        if (key == "frames") {
            return std::to_string(m_u32Frames);
        }
        u32 u32Cmd = 0;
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
        return (it != m_desc.keys.end() && ParseSignedReal(it->second, &d)) ? d : 0;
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
    bool Silenced() const
    {
        auto it = m_desc.keys.find("silent");
        u32 u32After = 0;
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, &u32After) &&
               m_u32Polls > u32After;
    }
    void Queue(u16 u16Cmd, const Bytes &data)
    {
        MspFrame answer;
        answer.addr = Addr();
        answer.cmd = u16Cmd;
        answer.data = data;
        m_answers.push_back(answer);
    }

    u32 m_u32Polls = 0;
    u32 m_u32Frames = 0;
    std::deque<MspFrame> m_answers;
    std::map<u16, u32> m_counts;
};

}  // namespace

std::unique_ptr<Device> MakeMspMiniLi(const DeviceDesc &desc) { return std::unique_ptr<Device>(new MspMiniLi(desc)); }

}  // namespace devsim
