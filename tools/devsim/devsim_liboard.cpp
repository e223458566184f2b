#include "devsim_liboard.h"

#include "devsim_maintain.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace devsim {

namespace {

constexpr u8 kProto = 0x37;
constexpr u8 kProtoRestart = 0x36;
constexpr u8 kFnAttention = 0x10;
constexpr u8 kFnPollA = 0x40;
constexpr u8 kFnAddrQuery = 0x50;
constexpr u8 kFnPollB = 0x60;
constexpr u8 kFnControl = 0x80;
constexpr u8 kFnTime = 0x81;

/* What a control (key 0x80) does to the board's own poll A answers: the item that takes the control's value
 * and another item that the value 1 sets. The switch command (0x102: 5 on, 4 off) becomes the run state;
 * the first power-on command (0x103) the ready flag, and the board opens its switch to be brought into
 * service by the group again; 0x104 its flag; the end of the first power-on (0x105) its acknowledgement,
 * and the board is no longer ready. */
struct ControlEffect {
    u16 u16Control;
    u16 u16Item;
    u16 u16OnOne;        /* 0: none */
    u16 u16OnOneValue;
};
constexpr ControlEffect kControlEffects[] = {
    {0x102, 0x102, 0, 0},
    {0x103, 0x103, 0x102, 4},
    {0x104, 0x104, 0, 0},
    {0x105, 0x105, 0x103, 0},
};

/* How an item's value travels: a byte or u16 in data 2-3, a u32 or a float in 4-7. */
enum Kind { K_WORD, K_LONG, K_FLOAT };

Kind KindOfItem(u16 u16Item)
{
    if (u16Item == 0x107 || u16Item == 0x108 || (u16Item >= 0x160 && u16Item <= 0x16F)) {
        return K_FLOAT;
    }
    if (u16Item == 0x10F || u16Item == 0x170 || u16Item == 0x171) {
        return K_LONG;
    }
    return K_WORD;
}

u32 FloatBits(double d)
{
    const float f = static_cast<float>(d);
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return u32;
}

Bytes Value(u16 u16Item, u16 u16Word, u32 u32Long)
{
    return {static_cast<u8>((u16Item >> 8) & 0x0F), static_cast<u8>(u16Item), static_cast<u8>(u16Word >> 8),
            static_cast<u8>(u16Word),               static_cast<u8>(u32Long >> 24), static_cast<u8>(u32Long >> 16),
            static_cast<u8>(u32Long >> 8),          static_cast<u8>(u32Long)};
}

class CanLiBoard : public Device {
public:
    using Device::Device;

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        if (ProtocolOf(f.id) != kProto) {
            return;
        }
        RawFields r = RawParse(f);
        if (r.flag == 0) {
            return;   /* another device's answer */
        }
        if (r.key == kFnControl || r.key == kFnTime) {
            if ((r.addr == Addr() || r.addr == 0) && r.data.size() == 8) {
                Record(r);
            }
            return;
        }
        if (r.addr != Addr() || Silenced()) {
            return;
        }
        if (CanLabelAnswer(r, kProto, Addr(), LabelText(m_desc), 0, 1, pOut)) {
            return;
        }
        if (r.key == kFnAddrQuery) {
            ++m_u32Answered;
            Identity(pOut);
        } else if (r.key == kFnPollA || r.key == kFnPollB) {
            ++m_u32Answered;
            ++m_u32Polls;
            Poll(r.key, pOut);
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (key == "restart") {
            RawFields r;
            r.proto = kProtoRestart;
            r.addr = Addr();
            r.key = kFnAttention;
            r.flag = 0;
            r.data = Bytes(8, 0);
            pOut->push_back(RawFrame(r));
            return true;
        }
        if (!Device::Set(key, value, pOut, pError)) {
            return false;
        }
        if (key == "silent") {
            m_u32Answered = 0;
        }
        u32 u32Item = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Item)) {
            m_live.erase(static_cast<u16>(u32Item));   /* the key given now holds until the next control */
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        if (key == "clock" || key == "date") {
            auto it = m_frames.find(key);
            return (it == m_frames.end()) ? "" : it->second;
        }
        u32 u32Item = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Item)) {
            auto it = m_controls.find(static_cast<u16>(u32Item));
            if (it != m_controls.end()) {
                return std::to_string(it->second);
            }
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
    double Real(const std::string &key) const
    {
        auto it = m_desc.keys.find(key);
        double d = 0;
        return (it != m_desc.keys.end() && ParseReal(it->second, &d)) ? d : 0;
    }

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

    /* The value of an item: what a control made of it, its own key ("0x107=53.1") or the board's default. */
    Bytes ItemValue(u16 u16Item, u16 u16Default, u32 u32Default) const
    {
        auto itLive = m_live.find(u16Item);
        if (itLive != m_live.end()) {
            return Value(u16Item, itLive->second, 0);
        }
        char acKey[8];
        snprintf(acKey, sizeof(acKey), "0x%X", static_cast<unsigned>(u16Item));
        std::string key = acKey;
        if (m_desc.keys.count(key) == 0) {
            for (auto &c : key) {
                c = static_cast<char>((c >= 'A' && c <= 'F') ? c - 'A' + 'a' : c);
            }
            key[1] = 'x';
        }
        if (m_desc.keys.count(key) == 0) {
            return Value(u16Item, u16Default, u32Default);
        }
        const Kind k = KindOfItem(u16Item);
        if (k == K_FLOAT) {
            return Value(u16Item, 0, FloatBits(Real(key)));
        }
        u32 u32 = 0;
        (void)ParseU32(m_desc.keys.at(key), &u32);
        return (k == K_LONG) ? Value(u16Item, 0, u32) : Value(u16Item, static_cast<u16>(u32), 0);
    }

    void Identity(std::vector<CanFrame> *pOut) const
    {
        const u32 u32Switch = Num("switch");
        Bytes text3 = Value(3, 0, 0);
        Bytes text4 = Value(4, 0, 0);
        char acSerial[16];
        snprintf(acSerial, sizeof(acSerial), "ZEVKAP%06u", static_cast<unsigned>(Addr()));
        memcpy(&text3[2], acSerial, 6);
        memcpy(&text4[2], acSerial + 6, 6);
        Bytes versions = Value(5, 3, 0);
        versions[5] = 1;   /* V107 */
        versions[7] = 7;
        pOut->push_back(Frame(kFnAddrQuery, Value(1, 0, 0x11223344)));
        pOut->push_back(Frame(kFnAddrQuery, Value(2, static_cast<u16>(Num("S")), Num("T"))));
        pOut->push_back(Frame(kFnAddrQuery, text3));
        pOut->push_back(Frame(kFnAddrQuery, text4));
        pOut->push_back(Frame(kFnAddrQuery, versions));
        pOut->push_back(Frame(kFnAddrQuery, Value(6, static_cast<u16>(u32Switch), 0)));
        pOut->push_back(Frame(kFnAddrQuery, Value(7, 0, 0)));
        pOut->push_back(Frame(kFnAddrQuery, Value(8, 0, FloatBits(100.0))));
    }

    void Poll(u8 u8Fn, std::vector<CanFrame> *pOut) const
    {
        if (u8Fn == kFnPollA) {
            for (u16 u16Item = 0x102; u16Item <= 0x10F; ++u16Item) {
                u16 u16Word = 0;
                u32 u32Long = 0;
                switch (u16Item) {
                    case 0x102: u16Word = 5; break;                                 /* normal */
                    case 0x107: u32Long = FloatBits(Real("volt")); break;
                    case 0x109: u16Word = static_cast<u16>(Num("soc")); break;
                    case 0x10A:
                    case 0x10B: u16Word = 25; break;                                /* degC */
                    default: break;
                }
                pOut->push_back(Frame(u8Fn, ItemValue(u16Item, u16Word, u32Long)));
            }
            return;
        }
        for (u16 i = 0; i < 16; ++i) {
            pOut->push_back(Frame(u8Fn, ItemValue(static_cast<u16>(0x150 + i), 25, 0)));
            pOut->push_back(Frame(u8Fn, ItemValue(static_cast<u16>(0x160 + i), 0, FloatBits(Real("cells")))));
        }
        pOut->push_back(Frame(u8Fn, ItemValue(0x170, 0, 0)));
        pOut->push_back(Frame(u8Fn, ItemValue(0x171, 0, 0)));
        pOut->push_back(Frame(u8Fn, ItemValue(0x172, static_cast<u16>(Num("soh")), 0)));
    }

    void Record(const RawFields &r)
    {
        const u16 u16Item = static_cast<u16>(((r.data[0] & 0x0F) << 8) | r.data[1]);
        if (r.key == kFnControl) {
            m_controls[u16Item] = r.data[3];
            for (const ControlEffect &e : kControlEffects) {
                if (e.u16Control != u16Item) {
                    continue;
                }
                m_live[e.u16Item] = r.data[3];
                if (e.u16OnOne != 0 && r.data[3] == 1) {
                    m_live[e.u16OnOne] = e.u16OnOneValue;
                }
            }
            return;
        }
        /* 01 00: the clock, 01 01: the date */
        m_frames[(r.data[1] == 0) ? "clock" : "date"] = Hex(r.data);
    }

    u32 m_u32Answered = 0;
    u32 m_u32Polls = 0;
    std::map<u16, u32> m_controls;
    std::map<u16, u16> m_live;   /* poll A items as the controls left them */
    std::map<std::string, std::string> m_frames;
};

}  // namespace

std::unique_ptr<Device> MakeCanLiBoard(const DeviceDesc &desc) { return std::unique_ptr<Device>(new CanLiBoard(desc)); }

}  // namespace devsim
