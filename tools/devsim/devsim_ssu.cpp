/*
 * Plays one module on a CAN bus by turning request frames into answer frames on the caller's
 * output list. A request is filtered by protocol, flag and address, then recorded as a setting,
 * answered by the label helper, or answered with identity or measured values. Settings are kept by
 * value id together with a count, and the tool's Get reads both back. A count of answered identity
 * and value requests decides when a module with the "silent" key stops replying.
 */
#include "devsim_ssu.h"

#include "devsim_maintain.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace devsim {

namespace {

constexpr u8 kProto = 0x25;
constexpr u8 kProtoBus = 0x1C;
constexpr u8 kFnRediscover = 0x10;
constexpr u8 kFnValues = 0x40;
constexpr u8 kFnIdentity = 0x50;
constexpr u8 kFnSet = 0x80;

/* {value id high nibble free, value id, u16, u32}, all most significant byte first. */
Bytes Value(u16 u16Id, u16 u16Word, u32 u32Long)
{
    // Always 8 bytes: id 0x175 with long 0xD800 gives 01 75 00 00 00 00 D8 00.
    return {static_cast<u8>((u16Id >> 8) & 0x0F), static_cast<u8>(u16Id), static_cast<u8>(u16Word >> 8),
            static_cast<u8>(u16Word),             static_cast<u8>(u32Long >> 24), static_cast<u8>(u32Long >> 16),
            static_cast<u8>(u32Long >> 8),        static_cast<u8>(u32Long)};
}

// Fixed point with 1024 steps per unit, rounded to the nearest: 54.0 becomes 55296. Zero and
// negative input give 0; input must stay below 4194304 to fit 32 bits.
u32 Scaled(double d) { return (d <= 0) ? 0u : static_cast<u32>(std::floor(d * 1024.0 + 0.5)); }

class CanSsu : public Device {
public:
    using Device::Device;

    void Join(std::vector<CanFrame> *pOut) override
    {
        if (Num("rediscover") != 0) {
            RawFields r;
            // Another protocol number than the requests use, so OnCan of this class ignores the
            // frame.
            r.proto = kProtoBus;
            r.addr = Addr();
            r.key = kFnRediscover;
            r.flag = 0;
            r.data = Bytes(8, 0);
            pOut->push_back(RawFrame(r));
        }
    }

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        if (ProtocolOf(f.id) != kProto) {
            return;
        }
        const RawFields r = RawParse(f);
        if (r.flag == 0 || (r.addr != Addr() && r.addr != 0)) {
            return;   /* another module's answer, or not for this one */
        }
        // Settings come before the silence test, so a silent module still records them and
        // switches; it only withholds the answer.
        if (r.key == kFnSet && r.data.size() == 8) {
            const u16 u16Id = static_cast<u16>((r.data[0] << 8) | r.data[1]);
            // Word and long are merged by OR, so a value is kept whichever of the two carries it,
            // as long as the other is zero.
            m_sets[u16Id] = static_cast<u32>((r.data[2] << 8) | r.data[3]) |
                            ((static_cast<u32>(r.data[4]) << 24) | (static_cast<u32>(r.data[5]) << 16) |
                             (static_cast<u32>(r.data[6]) << 8) | r.data[7]);
            ++m_counts[u16Id];
            // Word 0 switches the module on, any other word off; the long plays no part.
            if (u16Id == 0x132) {
                m_bOn = ((r.data[2] << 8) | r.data[3]) == 0;
            }
            // A setting sent to address 0 takes effect without an answer. Setting answers do not
            // count towards "silent".
            if (r.addr == Addr() && !Silenced()) {
                pOut->push_back(Frame(kFnSet, Value(u16Id, 0, 0)));
            }
            return;
        }
        if (Silenced()) {
            return;
        }
        if (CanLabelAnswer(r, kProto, Addr(), LabelText(m_desc), 0, 1, pOut)) {
            return;
        }
        // Identity is answered for address 0 too, values only for the module's own address.
        if (r.key == kFnIdentity) {
            ++m_u32Answered;
            Identity(pOut);
        } else if (r.key == kFnValues && r.addr == Addr()) {
            ++m_u32Answered;
            ++m_u32Reads;
            Values(pOut);
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (!Device::Set(key, value, pOut, pError)) {
            return false;
        }
        // Counting restarts, so the new number applies to requests answered from now on.
        if (key == "silent") {
            m_u32Answered = 0;
        }
        return true;
    }

    // "0x132" returns the last value set for that id, or empty text if none came; "n0x132" returns
    // how often it was set, 0 if never. Keys that do not parse this way go to the base class.
    std::string Get(const std::string &key) const override
    {
        if (key == "reads") {
            return std::to_string(m_u32Reads);
        }
        if (key == "on") {
            return m_bOn ? "1" : "0";
        }
        u32 u32Id = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Id)) {
            auto it = m_sets.find(static_cast<u16>(u32Id));
            return (it == m_sets.end()) ? "" : std::to_string(it->second);
        }
        if (key.compare(0, 1, "n") == 0 && ParseU32(key.substr(1), &u32Id)) {
            auto it = m_counts.find(static_cast<u16>(u32Id));
            return std::to_string((it == m_counts.end()) ? 0u : it->second);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }
    // A missing or unreadable key counts as 0; Real does the same.
    u32 Num(const char *pszKey) const
    {
        auto it = m_desc.keys.find(pszKey);
        u32 u32 = 0;
        return (it != m_desc.keys.end() && ParseU32(it->second, &u32)) ? u32 : 0;
    }
    double Real(const char *pszKey) const
    {
        auto it = m_desc.keys.find(pszKey);
        double d = 0;
        return (it != m_desc.keys.end() && ParseReal(it->second, &d)) ? d : 0;
    }
    // "silent" is the number of requests still answered: 0 is silent at once, 2 after two answers.
    // Without a readable number the module never falls silent.
    bool Silenced() const
    {
        auto it = m_desc.keys.find("silent");
        u32 u32After = 0;
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, &u32After) &&
               m_u32Answered >= u32After;
    }
    CanFrame Frame(u8 u8Key, const Bytes &data) const
    {
        RawFields r;
        r.proto = kProto;
        r.addr = Addr();
        r.key = u8Key;
        r.flag = 0;
        r.data = data;
        return RawFrame(r);
    }

    void Identity(std::vector<CanFrame> *pOut) const
    {
        // The "sn" key must exist, because at() throws otherwise.
        std::string sn = m_desc.keys.at("sn");
        // Cut or padded to 12 characters: "2102AB" becomes "2102AB000000", six characters for each
        // of the two frames.
        sn.resize(12, '0');
        Bytes text3 = Value(3, 0, 0);
        Bytes text4 = Value(4, 0, 0);
        for (size_t i = 0; i < 6; ++i) {
            text3[2 + i] = static_cast<u8>(sn[i]);
            text4[2 + i] = static_cast<u8>(sn[6 + i]);
        }
        Bytes versions = Value(5, 0x0200, 0);   /* hardware B */
        versions[4] = 1;                        /* V107 */
        versions[5] = 7;
        pOut->push_back(Frame(kFnIdentity, Value(6, static_cast<u16>(Num("hw")), 0)));
        pOut->push_back(Frame(kFnIdentity, Value(1, 0, 0x00C0FFEEu)));
        pOut->push_back(Frame(kFnIdentity, Value(2, static_cast<u16>(Num("rated")), Num("word"))));
        pOut->push_back(Frame(kFnIdentity, text3));
        pOut->push_back(Frame(kFnIdentity, text4));
        pOut->push_back(Frame(kFnIdentity, versions));
    }

    void Values(std::vector<CanFrame> *pOut) const
    {
        // Switched off, current and hence power read 0 while the voltage is still reported.
        const double dCurr = m_bOn ? Real("curr") : 0.0;
        const double dVolt = Real("volt");
        pOut->push_back(Frame(kFnValues, Value(0x175, 0, Scaled(dVolt))));
        pOut->push_back(Frame(kFnValues, Value(0x181, 0, Scaled(dCurr))));
        pOut->push_back(Frame(kFnValues, Value(0x178, 0, Scaled(Real("pv")))));
        pOut->push_back(Frame(kFnValues, Value(0x173, 0, Scaled(dVolt * dCurr))));
        // Off adds bit 0x200 to the "status" key: status 1 is sent as 0x201.
        pOut->push_back(Frame(kFnValues, Value(0x183, 0, Num("status") | (m_bOn ? 0u : 0x200u))));
    }

    bool m_bOn = true;
    u32 m_u32Answered = 0;
    u32 m_u32Reads = 0;
    std::map<u16, u32> m_sets;
    std::map<u16, u32> m_counts;
};

}  // namespace

std::unique_ptr<Device> MakeCanSsu(const DeviceDesc &desc) { return std::unique_ptr<Device>(new CanSsu(desc)); }

}  // namespace devsim
