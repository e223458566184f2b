/*
 * The device kinds of the simulator: the table of kinds and keys, the desc
 * parser, and the devices' behaviour (see devsim.h).
 */
#include "devsim_devices.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "devsim_liboard.h"
#include "devsim_maintain.h"
#include "devsim_efuse.h"
#include "devsim_ioboard.h"
#include "devsim_msp_loader.h"
#include "devsim_msp_master.h"
#include "devsim_modem.h"
#include "devsim_msp_slave.h"
#include "devsim_ssu.h"
#include "devsim_tcu.h"

namespace devsim {

namespace {

using DefaultOf = std::string (*)(int iAddr);

// The default is a function of the address, not a fixed string, so that units on one bus differ:
// can-rect at address 3 gets hw "0x0103" and sn "ZEVR00000003". ParseDevice runs it first and then
// lays the key=value items of the desc over the result.
struct KeyDef {
    const char *pszName;
    DefaultOf def;
};

// One row of kKinds. ParseDevice reads it for the port type, the address rules and the defaults,
// CheckKey for the key names. The last three fields have initial values, so a row may stop after
// its keys.
struct KindDef {
    const char *pszKind;
    bool bCan;
    bool bSerial;
    // Decides for CAN ports alone: on a serial port an address is asked for in any case unless
    // bOwnsLine is set.
    bool bNeedsAddress;
    std::vector<KeyDef> keys;
    bool bItemKeys = false;   /* "0x<item>" keys besides */
    // The highest address on a serial port; on CAN the limit is 127 for whatever kind. ydn-master
    // raises it to 254.
    u32 u32MaxSerialAddr = 30;
    bool bOwnsLine = false;   /* the one device of its serial line, without an address */
};

// Gives the table's lambdas the return type std::string. A lambda that returned the bare literal
// would have the type const char * and would not convert to DefaultOf.
std::string Text(const char *psz) { return psz; }

// The format must take exactly one unsigned. The result is cut to 31 characters; the longest
// default of the table, "ZEVM%016u", makes 20 for an address.
std::string Fmt(const char *pszFormat, unsigned uValue)
{
    char sz[32];
    snprintf(sz, sizeof(sz), pszFormat, uValue);
    return sz;
}

/* clang-format off */
const KindDef kKinds[] = {
    {"listen",   true,  true,  false, {}},
    {"can-rect", true,  false, true, {
        {"hw",     [](int a) { return Fmt("0x%04X", 0x0100u + static_cast<unsigned>(a)); }},
        {"sn",     [](int a) { return Fmt("ZEVR%08u", static_cast<unsigned>(a)); }},
        {"rated",  [](int) { return std::string("0x00640000"); }},
        {"volt",   [](int) { return std::string("53.5"); }},
        {"curr",   [](int) { return std::string("10"); }},
        {"load",   [](int) { return std::string(""); }},
        {"status", [](int) { return std::string("0"); }},
        {"ac",     [](int) { return std::string("230"); }},
        {"silent", [](int) { return std::string(""); }},
        {"reply3", [](int) { return std::string("0"); }},
        {"label",  [](int) { return std::string(""); }},
        {"labellen", [](int) { return std::string("0"); }},
    }},
    {"msp-rect", false, true,  true, {
        {"class",  [](int) { return std::string("0"); }},
        {"sfid",   [](int) { return std::string("1"); }},
        {"ver",    [](int) { return std::string("1.00"); }},
        {"sn",     [](int a) { return Fmt("ZEVM%016u", static_cast<unsigned>(a)); }},
        {"volt",   [](int) { return std::string("53.5"); }},
        {"curr",   [](int) { return std::string("10"); }},
        {"ac",     [](int) { return std::string("230"); }},
        {"silent", [](int) { return std::string(""); }},
        {"label",  [](int) { return std::string(""); }},
        {"labellen", [](int) { return std::string("0"); }},
    }},
    {"msp-minili", false, true, true, {
        {"volt",     [](int) { return Text("52.0"); }},
        {"curr",     [](int) { return Text("0"); }},
        {"soc",      [](int) { return Text("80"); }},
        {"state",    [](int) { return Text("0"); }},
        {"tmax",     [](int) { return Text("25"); }},
        {"tmin",     [](int) { return Text("20"); }},
        {"ver",      [](int) { return Text("1.00"); }},
        {"alarms",   [](int) { return Text("0000000000000000000000000000000000"); }},
        {"announce", [](int) { return Text("0"); }},
        {"silent",   [](int) { return Text(""); }},
    }},
    {"msp-tcu",  false, true,  true, {
        {"type",   [](int) { return Text("0xF7"); }},
        {"temp",   [](int) { return Text("25"); }},
        {"fan",    [](int) { return Text("2000"); }},
        {"ver",    [](int) { return Text("2.07"); }},
        {"silent", [](int) { return Text(""); }},
    }},
    {"msp-efuse", false, true,  true, {
        {"volt",   [](int) { return Text("53.5"); }},
        {"curr",   [](int) { return Text("2"); }},
        {"sn",     [](int a) { return Fmt("ZEVEF%06u", static_cast<unsigned>(a)); }},
        {"silent", [](int) { return Text(""); }},
    }},
    {"can-node", true,  false, true, {
        {"token",  [](int a) { return Fmt("0x%08X", 0x4E000000u + static_cast<unsigned>(a)); }},
        {"fixed",  [](int) { return std::string("0"); }},
        {"prev",   [](int) { return std::string("255"); }},
        {"quiet",  [](int) { return std::string("0"); }},
    }},
    {"can-liboard", true, false, true, {
        {"S",      [](int a) { return Fmt("0x%04X", 0xE000u + static_cast<unsigned>(a)); }},
        {"T",      [](int a) { return Fmt("0x%08X", (1u << 28) | (25u << 22) | (6u << 18) | static_cast<unsigned>(a)); }},
        {"switch", [](int a) { return std::to_string(a); }},
        {"volt",   [](int) { return std::string("52.0"); }},
        {"soc",    [](int) { return std::string("80"); }},
        {"soh",    [](int) { return std::string("98"); }},
        {"cells",  [](int) { return std::string("3.25"); }},
        {"silent", [](int) { return std::string(""); }},
        {"label",  [](int) { return std::string(""); }},
        {"labellen", [](int) { return std::string("0"); }},
    }, true},
    {"can-ssu",  true,  false, true, {
        {"hw",     [](int a) { return Fmt("0x%04X", static_cast<unsigned>(a - 1) & 0xFFu); }},
        {"sn",     [](int a) { return Fmt("ZEVSSU%06u", static_cast<unsigned>(a)); }},
        {"word",   [](int a) { return Fmt("0x%08X", (24u << 22) | (11u << 18) | static_cast<unsigned>(a)); }},
        {"rated",  [](int) { return Text("100"); }},
        {"volt",   [](int) { return Text("53.5"); }},
        {"curr",   [](int) { return Text("10"); }},
        {"pv",     [](int) { return Text("80"); }},
        {"status", [](int) { return Text("0"); }},
        {"silent", [](int) { return Text(""); }},
        {"rediscover", [](int) { return Text("0"); }},
        {"label",  [](int) { return Text(""); }},
        {"labellen", [](int) { return Text("0"); }},
    }},
    {"can-load", true,  false, true, {
        {"value",  [](int) { return Text("12.5"); }},
        {"silent", [](int) { return Text(""); }},
    }},
    {"io-board", true,  false, true, {
        {"proto",  [](int) { return Text("51"); }},
        {"hb",     [](int) { return Text("1"); }},
    }},
    {"can-update", true,  false, true, {
        {"proto",      [](int) { return Text("0x21"); }},
        {"window",     [](int) { return Text("32"); }},
        {"label",      [](int) { return Text(""); }},
        {"labellen",   [](int) { return Text("0"); }},
        {"labelcode",  [](int) { return Text("0"); }},
        {"labelfirst", [](int) { return Text("1"); }},
        {"silent",     [](int) { return Text("0"); }},
        {"endlow",     [](int) { return Text("0"); }},
        {"badconfirm", [](int) { return Text("0"); }},
        {"confirmcmd", [](int) { return Text("213"); }},
    }},
    {"msp-update", false, true,  true, {
        {"label",      [](int) { return Text(""); }},
        {"labellen",   [](int) { return Text("0"); }},
        {"packet",     [](int) { return Text("128"); }},
        {"silent",     [](int) { return Text("0"); }},
        {"count0",     [](int) { return Text("0"); }},
        {"dup",        [](int) { return Text("0"); }},
        {"nak0",       [](int) { return Text("0"); }},
        {"startfail",  [](int) { return Text("0"); }},
        {"answerhigh", [](int) { return Text("0"); }},
    }},
    {"msp-master", false, true, true, {
        {"period",  [](int) { return Text("100"); }},
        {"wait",    [](int) { return Text("300"); }},
        {"connect", [](int) { return Text("1"); }},
    }},
    {"msp-loader", false, true, true, {
        {"file",       [](int) { return Text(""); }},
        {"size",       [](int) { return Text("128"); }},
        {"window",     [](int) { return Text("4"); }},
        {"family",     [](int) { return Text("0xE1"); }},
        {"identity",   [](int) { return Text(""); }},
        {"auto",       [](int) { return Text("1"); }},
        {"activate",   [](int) { return Text("1"); }},
        {"repeat",     [](int) { return Text(""); }},
        {"endafter",   [](int) { return Text(""); }},
        {"actafter",   [](int) { return Text(""); }},
        {"pauseafter", [](int) { return Text(""); }},
        {"pause",      [](int) { return Text("0"); }},
        {"tries",      [](int) { return Text("300"); }},
        {"resends",    [](int) { return Text("3"); }},
        {"period",     [](int) { return Text("20"); }},
        {"wait",       [](int) { return Text("300"); }},
        {"connect",    [](int) { return Text("1"); }},
    }},
    {"ydn-master", false, true, true, {
        {"ver",     [](int) { return Text("0x21"); }},
        {"cid1",    [](int) { return Text("0xEF"); }},
        {"cid2",    [](int) { return Text("0xEE"); }},
        {"period",  [](int) { return Text("200"); }},
        {"wait",    [](int) { return Text("300"); }},
    }, false, 254},
    {"at-modem", false, true, false, {
        {"speed",   [](int) { return Text("115200"); }},
        {"creg",    [](int) { return Text("1"); }},
        {"sim",     [](int) { return Text("1"); }},
        {"boot",    [](int) { return Text("3000"); }},
        {"echo",    [](int) { return Text("1"); }},
        {"stuck",   [](int) { return Text("0"); }},
    }, false, 0, true},
};
/* clang-format on */

const KindDef *KindOf(const std::string &kind)
{
    // An exact match, capitals included. The pointer goes into the static table, so it stays valid
    // and may be kept.
    for (const KindDef &k : kKinds) {
        if (kind == k.pszKind) {
            return &k;
        }
    }
    return nullptr;
}

/* "can0".."can2", "ttyS1".."ttyS5", "CC01".."CC05" (also "0x"), canonical. */
bool PortName(const std::string &text, std::string *pPort)
{
    // The length is compared first, so "can01" or "can10" does not pass for can0 or can1, and
    // text[3] is sure to exist.
    if (text.size() == 4 && text.compare(0, 3, "can") == 0 && text[3] >= '0' && text[3] <= '2') {
        *pPort = text;
        return true;
    }
    if (text.size() == 5 && text.compare(0, 4, "ttyS") == 0 && text[4] >= '1' && text[4] <= '5') {
        *pPort = text;
        return true;
    }
    std::string id = text;
    // Drops a leading "0x", so that "0xCC03", "cc03" and "ttyS3" all end as "ttyS3" and one line
    // has one name in desc.port.
    if (id.size() > 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X')) {
        id = id.substr(2);
    }
    if (id.size() == 4 && (id[0] == 'C' || id[0] == 'c') && (id[1] == 'C' || id[1] == 'c') && id[2] == '0' &&
        id[3] >= '1' && id[3] <= '5') {
        *pPort = std::string("ttyS") + id[3];
        return true;
    }
    return false;
}

// Expects a canonical name from PortName, where a port is either "can" or "ttyS" and a digit.
bool IsCan(const std::string &port) { return port.compare(0, 3, "can") == 0; }

/* Value x 1024 as the unsigned fixed point of the rectifier protocol. */
u32 Fixed10(double dValue)
{
    // Written as a negation so that a NaN ends here as well; "dValue <= 0" would let it through to
    // the cast.
    if (!(dValue > 0)) {
        return 0;
    }
    // Rounds to the nearest step: 53.5 gives 54784, and 0.96 gives 983 (from 983.04).
    double d = std::floor(dValue * 1024.0 + 0.5);
    // Held at the top before the cast, as converting a double beyond the range of u32 is
    // undefined.
    return (d >= 4294967295.0) ? 0xFFFFFFFFu : static_cast<u32>(d);
}

// Checks one key and its value without storing them; Device::Set and ParseDevice store after a
// true. desc.kind must be a kind of the table, since pKind is used without a test for null. pError
// may be null.
bool CheckKey(const DeviceDesc &desc, const std::string &key, const std::string &value, std::string *pError)
{
    const KindDef *pKind = KindOf(desc.kind);
    // The modem checks both names and values by itself, so its row in kKinds serves for the
    // defaults and the port rules.
    if (desc.kind == "at-modem") {
        return AtModemKeyGood(key, value, pError);
    }
    for (const KeyDef &k : pKind->keys) {
        if (key != k.pszName) {
            continue;
        }
        // An empty value switches a feature off: without "silent" a unit goes on answering, and
        // without "load" a can-rect gives its own "curr". For msp-loader an empty value is taken
        // for each of its keys.
        const bool bEmptyOk = (key == "silent" || key == "load" || desc.kind == "msp-loader") && value.empty();
        // These are free text and are taken as they stand, whatever their length. Identity, for
        // one, pads or cuts the serial number when it builds its frames.
        if (key == "sn" || key == "label" || key == "file" || key == "identity" || bEmptyOk ||
            (key == "class" && value == "none")) {
            return true;
        }
        if (key == "alarms") {   /* 17 bytes as 34 hex digits */
            const bool bHex = value.size() == 34 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            if (!bHex && pError != nullptr) {
                *pError = "bad value of alarms (34 hex digits): " + value;
            }
            return bHex;
        }
        u32 u32Value = 0;
        double dValue = 0;
        // Picks the parser by key, and for "ver" by kind too: msp-rect and msp-minili write it as
        // a decimal such as 1.00, while ydn-master has a whole byte such as 0x21.
        bool bReal = key == "volt" || key == "curr" || key == "load" || key == "cells" || key == "value" ||
                     key == "ac" || (key == "ver" && (desc.kind == "msp-rect" || desc.kind == "msp-minili"));
        /* a module's current and temperatures may be negative */
        const bool bSigned = desc.kind == "msp-minili" && (key == "curr" || key == "tmax" || key == "tmin");
        // ParseReal refuses a minus sign, so a negative value gets through for the bSigned keys
        // alone. A key that is neither signed nor real must be an unsigned integer.
        bool bGood = bSigned ? ParseSignedReal(value, &dValue)
                             : (bReal ? ParseReal(value, &dValue) : ParseU32(value, &u32Value));
        /* a byte of a frame's head */
        if (bGood && !bReal && (key == "ver" || key == "cid1" || key == "cid2") && u32Value > 0xFF) {
            bGood = false;
        }
        if (!bGood && pError != nullptr) {
            *pError = "bad value of " + key + ": " + value;
        }
        // The first key of that name settles the answer, so the item keys below are tried just for
        // names the row does not list.
        return bGood;
    }
    u32 u32Item = 0;
    double dValue = 0;
    // The prefix is required because ParseU32 would also take "12" as a number. For can-liboard,
    // "0x1A2=3.5" passes, while "0x1000" is above 0xFFF and falls through to the "no key" error.
    if (pKind->bItemKeys && key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Item) && u32Item <= 0xFFF) {
        if (ParseReal(value, &dValue)) {
            return true;
        }
        if (pError != nullptr) {
            *pError = "bad value of " + key + ": " + value;
        }
        return false;
    }
    if (pError != nullptr) {
        *pError = "no key " + key + " for " + desc.kind;
    }
    return false;
}

/* ---- listen ---- */
class Listen : public MspQueue {
public:
    using MspQueue::MspQueue;
    void OnMsp(const MspFrame &f) override
    {
        // A broadcast gets no answer, and with the queue full the frame is dropped, not put off.
        if (f.addr == kMspBroadcast || Full()) {
            return;
        }
        // Gives the frame back as it came, the same command with the same data.
        Queue(f.cmd, f.data);
    }
};

/* ---- can-rect ---- */
constexpr u8 kRectProto = 0x21;
// Used for the announcement after a kIdReAddress command; the other rectifier frames go out under
// kRectProto.
constexpr u8 kRectAnnounceProto = 0x20;
constexpr u8 kKeyAnnounce = 0x10;
constexpr u8 kKeyQuery = 0x40;
constexpr u8 kKeyProbe = 0x50;
constexpr u8 kKeyControl = 0x80;
constexpr u8 kKeySetting = 0x81;
constexpr u16 kIdOnOff = 0x132;
constexpr u16 kIdLockReset = 0x133;
constexpr u16 kIdIndicator = 0x135;
constexpr u16 kIdReAddress = 0x13A;
// The bit of the "status" key that a kIdLockReset command clears.
constexpr u32 kStatusProtect = 0x08;
// Added by Rows while the unit is off and not stored in the "status" key, so switching on again
// has nothing to undo there.
constexpr u32 kStatusOff = 0x200;

// A rectifier answering on CAN. OnCan sorts the frames: a probe goes to Identity, a query to Rows,
// and controls and settings to Apply. What Apply changes (m_bOn, the "status" key) shows in the
// next Rows, and Get lets a test read it back. Numbers come from m_desc at the time of use, so a
// Set works from the next answer on.
class CanRect : public Device {
public:
    using Device::Device;

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        u8 u8Proto = ProtocolOf(f.id);
        // Taken before the Silenced test: a unit made silent still answers address claims and so
        // keeps its place on the bus.
        if (u8Proto == kProtoAddr) {
            Claim c;
            // Mode 1 with flag 0 asks who is there. The answer carries flag 1, so units do not
            // answer each other's answers.
            if (ClaimParse(f, &c) && c.mode == 1 && c.flag == 0) {
                Claim answer;
                answer.src = Addr();
                answer.flag = 1;
                answer.prev = Addr();
                answer.addr = Addr();
                // Hardware id and address together make the token differ between units: hw 0x0103
                // at address 3 gives 0x52010303.
                answer.token = 0x52000000u + ((Key(m_desc, "hw") & 0xFFFFu) << 8) + Addr();
                answer.mode = 1;
                pOut->push_back(ClaimFrame(answer));
            }
            return;
        }
        RawFields r = RawParse(f);
        // Frames built by Frame() have flag 0, so this test passes over the answers of other
        // simulated rectifiers on the bus.
        if (u8Proto != kRectProto || r.flag == 0 || Silenced()) {
            return;
        }
        bool bMine = (r.addr == Addr());
        switch (r.key) {
        case kCanGetLabel:
            (void)CanLabelAnswer(r, kRectProto, Addr(), LabelText(m_desc), 0, 1, pOut);
            break;
        case kKeyProbe:
            if (bMine && r.data.empty()) {
                Identity(pOut);
            }
            break;
        case kKeyQuery:
            if (bMine) {
                // Counted before the answer. With silent=2 the first two queries are answered; the
                // third finds the count at 2 and gets nothing. silent=0 stops the answers at once.
                ++m_u32Polls;
                Rows(pOut);
            }
            break;
        case kKeyControl:
        case kKeySetting:
            // Address 0 speaks to the whole bus: the command is carried out, but the echo is left
            // out unless the unit itself has that address. The length is tested here because Apply
            // reads up to data byte 7 without a check.
            if ((bMine || r.addr == 0) && r.data.size() == 8) {
                // Runs before the echo, so the announcement that kIdReAddress causes goes out
                // ahead of the echoed command.
                Apply(r, pOut);
                if (bMine) {
                    pOut->push_back(Frame(r.key, r.data));
                }
            }
            break;
        default:
            break;
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        // The base checks and stores first; a refused value leaves the poll count as it was.
        if (!Device::Set(key, value, pOut, pError)) {
            return false;
        }
        if (key == "silent") {
            // "silent=N" counts from the moment it is set. Without the reset, a unit polled 100
            // times would fall silent at once on silent=5.
            m_u32Polls = 0;
        }
        return true;
    }

    // at() throws for a missing key; ParseDevice puts in a default for "load", so a desc made
    // there has it.
    std::string SharedLoad() const override { return m_desc.keys.at("load"); }
    /* a rectifier that has stopped answering still supplies */
    bool Carries() const override { return m_bOn; }
    // The number of units that share the load; Current() divides by it.
    void SetCarriers(u32 u32Count) override { m_u32Carriers = u32Count; }

    // Live state comes ahead of the desc's keys. The names "on", "current", "blink" and "polls"
    // are answered from members and are no keys that Set would take.
    std::string Get(const std::string &key) const override
    {
        if (key == "on") {
            return m_bOn ? "1" : "0";
        }
        if (key == "current") {
            char sz[32];
            snprintf(sz, sizeof(sz), "%.3f", Current());
            return sz;
        }
        if (key == "blink") {
            return std::to_string(m_u8Blink);
        }
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        // "0x132" reads back the value last written to that id by a control or setting frame, in
        // decimal; "" when nothing has been written to it.
        u32 u32Id = 0;
        if (key.compare(0, 2, "0x") == 0 && ParseU32(key, &u32Id)) {
            auto it = m_values.find(static_cast<u16>(u32Id));
            return (it == m_values.end()) ? "" : std::to_string(it->second);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }

    // Parses the key itself instead of calling Key(), which gives 0 for an empty text: that would
    // mean silent from the start, where empty stands for not silent.
    bool Silenced() const
    {
        auto it = m_desc.keys.find("silent");
        u32 u32After = 0;
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, &u32After) &&
               m_u32Polls >= u32After;
    }

    // Frames from the unit carry flag 0, the mark by which OnCan tells answers from requests.
    CanFrame Frame(u8 u8Key, const Bytes &data, u8 u8Proto = kRectProto) const
    {
        RawFields r;
        r.proto = u8Proto;
        r.addr = Addr();
        r.key = u8Key;
        r.flag = 0;
        r.tail = 0x7E;
        r.data = data;
        return RawFrame(r);
    }

    /* Data bytes 0-1 reply code and value id, 2-3 a u16, 3 a byte, 4-7 a u32, big-endian. */
    static Bytes Value(u8 u8Code, u16 u16Id, u16 u16Word, u32 u32Value)
    {
        // The reply code shares byte 0 with the top four bits of the id. Value(0, 0x175, 0,
        // 54784), which is 53.5 V, gives 01 75 00 00 00 00 D6 00; with reply code 3 the first byte
        // is 31.
        return {static_cast<u8>((u8Code << 4) | ((u16Id >> 8) & 0x0F)), static_cast<u8>(u16Id),
                static_cast<u8>(u16Word >> 8),  static_cast<u8>(u16Word),
                static_cast<u8>(u32Value >> 24), static_cast<u8>(u32Value >> 16),
                static_cast<u8>(u32Value >> 8),  static_cast<u8>(u32Value)};
    }

    // Answers a probe with six frames, ids 1 to 6 in that order: rating, serial word, the two
    // halves of the serial number, versions, hardware id.
    void Identity(std::vector<CanFrame> *pOut) const
    {
        std::string sn = m_desc.keys.at("sn");
        // Brings the text to exactly 12 characters, so that both halves of six below stay inside
        // it. "ZEV1" becomes "ZEV100000000"; a longer text loses its end.
        sn.resize(12, '0');
        auto text = [&](u16 u16Id, size_t uFrom) {
            Bytes d = Value(0, u16Id, 0, 0);
            // Writes over bytes 2 to 7 of the value; bytes 0 and 1 keep the code and id.
            for (size_t i = 0; i < 6; ++i) {
                d[2 + i] = static_cast<u8>(sn[uFrom + i]);
            }
            return d;
        };
        // The address fills the low 18 bits, which makes the word differ from unit to unit:
        // address 3 gives 0x06180003.
        u32 u32Serial = (24u << 22) | (6u << 18) | (static_cast<u32>(Addr()) & 0x3FFFFu);
        u16 u16Hw = static_cast<u16>(Key(m_desc, "hw"));
        Bytes versions = Value(0, 5, 0x0100, 0);
        versions[4] = 0x01;   /* software V1.05 */
        versions[5] = 0x05;
        pOut->push_back(Frame(kKeyProbe, Value(0, 1, 0, Key(m_desc, "rated"))));
        pOut->push_back(Frame(kKeyProbe, Value(0, 2, 0, u32Serial)));
        pOut->push_back(Frame(kKeyProbe, text(3, 0)));
        pOut->push_back(Frame(kKeyProbe, text(4, 6)));
        pOut->push_back(Frame(kKeyProbe, versions));
        pOut->push_back(Frame(kKeyProbe, Value(0, 6, u16Hw, 0)));
    }

    /* The output current: 0 when off; with a shared load its part of it,
     * up to the rated current (the rest would come from the battery). */
    double Current() const
    {
        if (!m_bOn) {
            return 0.0;
        }
        if (SharedLoad().empty()) {
            return Real(m_desc, "curr");
        }
        // Bits 16 to 25 of "rated" hold the current in half amperes: the default 0x00640000 gives
        // 0x64 = 100, so 50 A.
        const double dRated = static_cast<double>((Key(m_desc, "rated") >> 16) & 0x3FFu) / 2.0;
        // A load of 120 A over three carriers makes 40 A each; over two it would be 60 A, and the
        // line below holds it at the rated 50. A count of 0 gives no current instead of a division
        // by zero.
        const double dPart = (m_u32Carriers > 0) ? Real(m_desc, "load") / m_u32Carriers : 0.0;
        return (dPart < dRated) ? dPart : dRated;
    }

    // Answers a query from one snapshot: the current is worked out once, and power, input power
    // and input current follow from it, so the rows agree. At 53.5 V and 10 A that is 535 W out,
    // about 557.3 W in and, at 230 V, about 2.42 A of input current. With "ac" at 0 the input
    // current is given as 0.
    void Rows(std::vector<CanFrame> *pOut) const
    {
        // Goes into the top half of byte 0 of each row; "reply3" lets a test see how the other
        // side takes values marked with code 3.
        u8 u8Code = (Key(m_desc, "reply3") != 0) ? 3 : 0;
        double dVolt = Real(m_desc, "volt");
        double dCurr = Current();
        double dPower = dVolt * dCurr;
        // The off bit is joined in at this point, so it follows m_bOn and leaves the "status" key
        // as set.
        u32 u32Status = Key(m_desc, "status") | (m_bOn ? 0 : kStatusOff);
        const double dAcVolt = Real(m_desc, "ac");
        const double kEfficiency = 0.96;
        struct Row {
            u16 u16Id;
            u16 u16Word;
            u32 u32Value;
        };
        const Row kRows[] = {
            {0x171, 0, Fixed10(50.0)},                              /* input frequency */
            {0x173, 0, Fixed10(dPower)},                            /* DC output power */
            {0x170, 0, Fixed10(dPower / kEfficiency)},              /* input power */
            {0x182, 0, Fixed10(dCurr)},                             /* DC output current */
            {0x181, 0, Fixed10(dCurr)},                             /* module current */
            {0x175, 0, Fixed10(dVolt)},                             /* DC output voltage */
            {0x132, static_cast<u16>(m_bOn ? 0 : 1), 0},            /* on/off in byte 3 */
            {0x179, 0, Fixed10(400.0)},                             /* line flag, L1-L2 */
            {0x17A, 0, Fixed10(400.0)},
            {0x17B, 0, Fixed10(400.0)},
            {0x180, 0, Fixed10(30.0)},                              /* temperature */
            {0x174, 0, Fixed10(kEfficiency)},                       /* efficiency */
            {0x172, 0, Fixed10(dAcVolt > 0 ? dPower / kEfficiency / dAcVolt : 0.0)},  /* input current */
            {0x183, 0, u32Status},                                  /* status word */
            {0x178, 0, Fixed10(dAcVolt)},                           /* AC voltage */
        };
        // One frame for each row in table order, so a single query is answered by 15 frames.
        for (const Row &row : kRows) {
            pOut->push_back(Frame(kKeyQuery, Value(u8Code, row.u16Id, row.u16Word, row.u32Value)));
        }
    }

    void Apply(const RawFields &r, std::vector<CanFrame> *pOut)
    {
        // Undoes the packing of Value(): the top half of byte 0 is dropped and 12 bits of id
        // remain, so 01 32 gives 0x132.
        u16 u16Id = static_cast<u16>(((r.data[0] & 0x0F) << 8) | r.data[1]);
        u8 u8Byte = r.data[3];
        u32 u32Value = (static_cast<u32>(r.data[4]) << 24) | (static_cast<u32>(r.data[5]) << 16) |
                       (static_cast<u32>(r.data[6]) << 8) | r.data[7];
        // A setting is just noted for Get("0x..."); it does not change the voltage or current the
        // unit reports.
        if (r.key == kKeySetting) {
            m_values[u16Id] = u32Value;
            return;
        }
        // A control keeps its argument in byte 3, so bytes 4 to 7 are not looked at from here on.
        m_values[u16Id] = u8Byte;
        if (u16Id == kIdOnOff) {
            // 0 is on and anything else is off, the same sense in which Rows reports id 0x132.
            m_bOn = (u8Byte == 0);
        } else if (u16Id == kIdLockReset && u8Byte == 1) {
            // Written straight into the keys without Set: the text is made here in a form Key()
            // can read. A status of 0x18 becomes "0x10".
            m_desc.keys["status"] = Fmt("0x%X", Key(m_desc, "status") & ~kStatusProtect);
        } else if (u16Id == kIdIndicator) {
            m_u8Blink = u8Byte;
        } else if (u16Id == kIdReAddress && u8Byte == 1) {
            u16 u16Hw = static_cast<u16>(Key(m_desc, "hw"));
            // Apply also runs for frames to address 0, so one such frame makes each rectifier that
            // hears it announce itself.
            pOut->push_back(Frame(kKeyAnnounce, Value(0, 0, u16Hw, 0), kRectAnnounceProto));
        }
    }

    bool m_bOn = true;
    u8 m_u8Blink = 0;
    u32 m_u32Polls = 0;
    // Starts at 1, so until SetCarriers is called the unit takes the whole load.
    u32 m_u32Carriers = 1;
    // The last value written to each id, by control (one byte) or setting (32 bits); both kinds
    // share the map, and the later write wins.
    std::map<u16, u32> m_values;
};

/* ---- can-node ---- */
class CanNode : public Device {
public:
    using Device::Device;

    void Join(std::vector<CanFrame> *pOut) override
    {
        // With "quiet" the node does not claim its address on joining, but it still answers the
        // claims that OnCan hears.
        if (Key(m_desc, "quiet") == 0) {
            pOut->push_back(ClaimOf(0, 0));
        }
    }

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        Claim c;
        if (!ClaimParse(f, &c)) {
            return;
        }
        if (c.mode == 1) {
            // Just a question (flag 0) is answered. Answering flag 1 as well would let two nodes
            // reply to each other without end.
            if (c.flag == 0) {
                pOut->push_back(ClaimOf(1, 1));
            }
            return;
        }
        // From here on the claim is one for an address; a claim for another address is no
        // conflict.
        if (c.addr != Addr()) {
            return;
        }
        bool bFixed = Key(m_desc, "fixed") != 0;
        // Two nodes want one address. This one gives way unless it is fixed: to a fixed node, or
        // to one whose token is not higher than its own. Equal tokens make it move as well.
        if (!bFixed && (c.fixed || Key(m_desc, "token") >= c.token)) {
            // Tries the next address in the range 1 to 8: 3 goes to 4, and 8 goes back to 1. If
            // that one is taken too, the claim below brings a new conflict and a further step.
            Move(static_cast<u8>(Addr() % 8 + 1));
        }
        // Sent in both cases: after a move it claims the new address, otherwise it defends the old
        // one.
        pOut->push_back(ClaimOf(0, 0));
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        // "claim" and "announce" are actions: the value is ignored and nothing is stored. They
        // must be caught here, as the base's CheckKey knows no such keys and would refuse them.
        if (key == "claim") {
            pOut->push_back(ClaimOf(0, 0));
            return true;
        }
        if (key == "announce") {
            pOut->push_back(AliveFrame(Addr(), static_cast<u8>(Key(m_desc, "prev")), Addr()));
            return true;
        }
        if (key == "address") {
            u32 u32To = 0;
            // The same upper limit that ParseDevice sets for addresses on CAN.
            if (!ParseU32(value, &u32To) || u32To > 127) {
                if (pError != nullptr) {
                    *pError = "bad address " + value;
                }
                return false;
            }
            // Moves first, so both frames below carry the new address together with the one just
            // left.
            Move(static_cast<u8>(u32To));
            pOut->push_back(AliveFrame(Addr(), static_cast<u8>(Key(m_desc, "prev")), Addr()));
            pOut->push_back(ClaimOf(0, 0));
            return true;
        }
        return Device::Set(key, value, pOut, pError);
    }

    // The address as it is now, after conflicts and "address" commands; it may differ from the one
    // the device was made with.
    std::string Get(const std::string &key) const override
    {
        if (key == "address") {
            return std::to_string(m_desc.address);
        }
        return Device::Get(key);
    }

private:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }

    void Move(u8 u8To)
    {
        // Must come before the address is overwritten: "prev" goes out in the claims as the
        // address the node had before. Until the first move it keeps its default of 255.
        m_desc.keys["prev"] = std::to_string(m_desc.address);
        m_desc.address = u8To;
    }

    // Reads token, fixed and prev from the keys at each call, so a change by Set shows in the next
    // claim.
    CanFrame ClaimOf(u8 u8Flag, u8 u8Mode) const
    {
        Claim c;
        c.src = Addr();
        c.flag = u8Flag;
        c.prev = static_cast<u8>(Key(m_desc, "prev"));
        c.addr = Addr();
        c.fixed = Key(m_desc, "fixed") != 0;
        c.token = Key(m_desc, "token");
        c.mode = u8Mode;
        return ClaimFrame(c);
    }
};

/* ---- can-load ---- */
constexpr u8 kLoadProto = 0x10;
constexpr u8 kLoadProbe = 0x40;
constexpr u8 kLoadQuery = 0x42;
// Stands in data byte 1 of the answer to a query, ahead of the value.
constexpr u8 kLoadCode = 201;

// A load meter on CAN with two answers: eight zero bytes to a probe, and "value" as a float to a
// query. Both stop once the unit is silenced, but just the queries count towards that.
class CanLoad : public Device {
public:
    using Device::Device;

    void OnCan(const CanFrame &f, std::vector<CanFrame> *pOut) override
    {
        if (ProtocolOf(f.id) != kLoadProto) {
            return;
        }
        RawFields r = RawParse(f);
        // Frames with flag 0 are answers, this unit's own form among them, and are passed over.
        if (r.flag == 0 || r.addr != static_cast<u8>(m_desc.address) || Silenced()) {
            return;
        }
        if (r.key == kLoadProbe) {
            ++m_u32Probes;
            pOut->push_back(Frame(kLoadProbe, Bytes(8, 0)));
        } else if (r.key == kLoadQuery) {
            ++m_u32Polls;
            const float fValue = static_cast<float>(Real(m_desc, "value"));
            u32 u32Raw = 0;
            // Copies the bits of the float, which then go out highest byte first: 12.5 is
            // 0x41480000, so the data are 00 C9 00 00 41 48 00 00.
            memcpy(&u32Raw, &fValue, sizeof(u32Raw));
            pOut->push_back(Frame(kLoadQuery, {0x00, kLoadCode, 0, 0, static_cast<u8>(u32Raw >> 24),
                                               static_cast<u8>(u32Raw >> 16), static_cast<u8>(u32Raw >> 8),
                                               static_cast<u8>(u32Raw)}));
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (!Device::Set(key, value, pOut, pError)) {
            return false;
        }
        if (key == "silent") {
            // As in CanRect, "silent=N" counts the queries from the moment it is set.
            m_u32Polls = 0;
        }
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        if (key == "probes") {
            return std::to_string(m_u32Probes);
        }
        return Device::Get(key);
    }

private:
    bool Silenced() const
    {
        // An empty or missing "silent" means the unit goes on answering; otherwise it stops once
        // that many queries have been answered.
        auto it = m_desc.keys.find("silent");
        u32 u32After = 0;
        return it != m_desc.keys.end() && !it->second.empty() && ParseU32(it->second, &u32After) &&
               m_u32Polls >= u32After;
    }

    CanFrame Frame(u8 u8Key, const Bytes &data) const
    {
        RawFields r;
        r.proto = kLoadProto;
        r.addr = static_cast<u8>(m_desc.address);
        r.key = u8Key;
        r.flag = 0;
        r.data = data;
        return RawFrame(r);
    }

    u32 m_u32Polls = 0;
    u32 m_u32Probes = 0;
};

/* ---- ydn-master ---- */
constexpr size_t kYdnMaxChars = 4200;   /* LENID is 12 bits */

// The asking side of a serial line. Tick sends a frame, or a whole burst, and sets m_bWaiting;
// Heard puts the answers together from the bytes and ends the wait, or Tick ends it at the
// deadline. While the wait lasts nothing new is sent.
class YdnMaster : public Device {
public:
    using Device::Device;
    bool IsMaster() const override { return true; }

    // Two clocks are at work: the pace of the polls follows board time, the time allowed for an
    // answer follows host time. The two must not be compared with each other.
    void Tick(u64 u64BoardMs, u64 u64HostMs, MasterIo *pIo) override
    {
        if (m_bWaiting) {
            if (u64HostMs >= m_u64Deadline) {
                // An answer that began but did not end in time is traced as bad and dropped, so
                // that its bytes do not run into the next one.
                if (!m_text.empty()) {
                    pIo->trace.push_back("U bad " + Hex(reinterpret_cast<const u8 *>(m_text.data()), m_text.size()));
                    m_text.clear();
                }
                m_bWaiting = false;
            }
            // Returns even when the wait has just ended; the next frame goes out with a later Tick
            // at the earliest.
            return;
        }
        if (u64BoardMs < m_u64NextPoll) {
            return;
        }
        // Counted from now and not from the time the poll was due, so after a long wait the missed
        // polls are not made up in a rush.
        m_u64NextPoll = u64BoardMs + Key(m_desc, "period");
        // A burst goes ahead of the queue and of the regular poll; commands queued by "send" stay
        // for the turns after it.
        if (!m_burst.empty()) {
            /* the frames of a burst in one write, then the wait for all their answers */
            for (const auto &cmd : m_burst) {
                const YdnFrame f = Frame(cmd.first, cmd.second);
                const std::string text = YdnEncode(f);
                pIo->out.insert(pIo->out.end(), text.begin(), text.end());
                pIo->trace.push_back("D " + Head(f));
            }
            // Taken before the burst is cleared. Heard counts it down and ends the wait with the
            // last answer.
            m_u32Expected = static_cast<u32>(m_burst.size());
            m_burst.clear();
            m_text.clear();
            m_bWaiting = true;
            m_u64Deadline = u64HostMs + Key(m_desc, "wait");
            return;
        }
        YdnFrame f = Frame(static_cast<u8>(Key(m_desc, "cid2")), Bytes());
        // A queued command takes the place of the regular poll, one in each turn. m_u32Polls
        // counts the regular polls alone.
        if (!m_queue.empty()) {
            f.cid2 = m_queue.front().first;
            f.info = m_queue.front().second;
            m_queue.pop_front();
        } else {
            ++m_u32Polls;
        }
        const std::string text = YdnEncode(f);
        pIo->out.insert(pIo->out.end(), text.begin(), text.end());
        pIo->trace.push_back("D " + Head(f));
        m_text.clear();
        m_bWaiting = true;
        m_u32Expected = 1;
        m_u64Deadline = u64HostMs + Key(m_desc, "wait");
    }

    // Works byte by byte with m_text kept between calls, so an answer may come in pieces, and one
    // call may hold several answers. m_bWaiting is not asked: an answer after the deadline is
    // still traced and counted.
    void Heard(const u8 *pu8, size_t len, u64, MasterIo *pIo) override
    {
        for (size_t i = 0; i < len; ++i) {
            const char c = static_cast<char>(pu8[i]);
            // A new start drops whatever was gathered before it without a trace. Bytes ahead of
            // the first '~' are passed over, because m_text is still empty.
            if (c == '~') {
                m_text = "~";
            } else if (!m_text.empty() && m_text.size() < kYdnMaxChars) {
                m_text += c;
            }
            if (c != '\r' || m_text.empty()) {
                continue;
            }
            YdnFrame f;
            if (YdnParse(m_text, &f, nullptr)) {
                pIo->trace.push_back("U " + Head(f));
                ++m_u32Answers;
                // The return code, then the data if there are any, as in "00 1234"; Get("last")
                // hands it out. A bad frame leaves it as it was.
                m_last = Hex(&f.cid2, 1) + (f.info.empty() ? "" : " " + InfoText(f));
            } else {
                pIo->trace.push_back("U bad " + Hex(reinterpret_cast<const u8 *>(m_text.data()), m_text.size()));
            }
            m_text.clear();
            // A frame that did not parse counts here as well, so a garbled answer ends its wait at
            // once and not at the deadline.
            if (m_u32Expected > 1) {
                --m_u32Expected;
            } else {
                m_bWaiting = false;
            }
        }
    }

    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override
    {
        if (key == "burst") {
            /* commands joined by '+', sent in one write in place of the next poll */
            std::vector<std::pair<u8, Bytes>> burst;
            size_t at = 0;
            // The "<=" gives an empty value, or one that ends in '+', a last empty piece, which
            // Command refuses; with "<" the trailing '+' would pass unseen.
            while (at <= value.size()) {
                const size_t plus = value.find('+', at);
                const std::string one = value.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
                Bytes bytes;
                if (!Command(one, &bytes)) {
                    if (pError != nullptr) {
                        *pError = "bad command " + one;
                    }
                    return false;
                }
                // "EE+EF01" makes two commands: EE without data, and EF with the data byte 01.
                // Command has made sure that bytes[0] exists.
                burst.emplace_back(bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
                if (plus == std::string::npos) {
                    break;
                }
                at = plus + 1;
            }
            // One burst at a time, and no longer than the queue may be. Nothing has been stored up
            // to here, so a refusal leaves the pending burst whole.
            if (!m_burst.empty() || burst.size() > kMasterQueue) {
                if (pError != nullptr) {
                    *pError = "a burst is pending";
                }
                return false;
            }
            m_burst = burst;
            return true;
        }
        if (key != "send") {
            return Device::Set(key, value, pOut, pError);
        }
        Bytes bytes;
        if (!Command(value, &bytes) || m_queue.size() >= kMasterQueue) {
            if (pError != nullptr) {
                *pError = "bad command " + value;
            }
            return false;
        }
        // Waits for its turn in Tick; commands go out in the order they were sent.
        m_queue.emplace_back(bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
        return true;
    }

    std::string Get(const std::string &key) const override
    {
        if (key == "polls") {
            return std::to_string(m_u32Polls);
        }
        if (key == "answers") {
            return std::to_string(m_u32Answers);
        }
        if (key == "last") {
            return m_last;
        }
        if (key == "queued") {
            return std::to_string(m_queue.size());
        }
        return Device::Get(key);
    }

private:
    /* A command: CID2 and INFO in hex. */
    static bool Command(const std::string &hex, Bytes *pBytes)
    {
        // The 12-bit length counts hex characters, at most 4095, which makes 2047 whole bytes of
        // data; with the CID2 in front a command has 2048 at most. BytesOfHex takes an empty text,
        // hence the test for empty here.
        return BytesOfHex(hex, pBytes) && !pBytes->empty() && pBytes->size() <= 1 + 0xFFF / 2;
    }
    // Reads the head from the keys for each frame, so a Set of "ver" or "cid1" shows in the next
    // one sent.
    YdnFrame Frame(u8 u8Cid2, const Bytes &info) const
    {
        YdnFrame f;
        f.ver = static_cast<u8>(Key(m_desc, "ver"));
        f.adr = static_cast<u8>(m_desc.address);
        f.cid1 = static_cast<u8>(Key(m_desc, "cid1"));
        f.cid2 = u8Cid2;
        f.info = info;
        return f;
    }
    /* "ydn VER ADR CID1 CID2 [INFO]" in capital hex. */
    static std::string Head(const YdnFrame &f)
    {
        const u8 au8[4] = {f.ver, f.adr, f.cid1, f.cid2};
        return "ydn " + Hex(au8, 4) + (f.info.empty() ? "" : " " + InfoText(f));
    }
    /* INFO in capital hex, a blank byte as "__". */
    static std::string InfoText(const YdnFrame &f)
    {
        std::string out;
        for (size_t i = 0; i < f.info.size(); ++i) {
            // The size is compared first because blank may be shorter than info; the bytes beyond
            // it are written as hex.
            out += (i < f.blank.size() && f.blank[i] != 0) ? "__" : Hex(&f.info[i], 1);
        }
        return out;
    }

    bool m_bWaiting = false;
    // In board time; starting at 0, it lets the first Tick send at once.
    u64 m_u64NextPoll = 0;
    // In host time, unlike m_u64NextPoll.
    u64 m_u64Deadline = 0;
    u32 m_u32Polls = 0;
    u32 m_u32Answers = 0;
    std::string m_text;
    std::string m_last;
    // Commands from "send" as CID2 and data, held to kMasterQueue entries by Set.
    std::deque<std::pair<u8, Bytes>> m_queue;
    std::vector<std::pair<u8, Bytes>> m_burst;
    u32 m_u32Expected = 1;   /* answers the current wait is for */
};

}  // namespace

/* Hex text of whole bytes -> bytes; false for anything else. */
bool BytesOfHex(const std::string &text, Bytes *pOut)
{
    // Half a byte at the end is refused. An empty text passes and gives no bytes.
    if (text.size() % 2 != 0) {
        return false;
    }
    // Cleared before the digits are checked, so after a false the caller may find the bytes ahead
    // of the bad one and should not use them.
    pOut->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        u32 u32Byte = 0;
        const std::string two = "0x" + text.substr(i, 2);
        // Both characters are tested before the number is read. The cast matters: isxdigit is
        // undefined for a negative char.
        if (!isxdigit(static_cast<unsigned char>(text[i])) || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !ParseU32(two, &u32Byte)) {
            return false;
        }
        pOut->push_back(static_cast<u8>(u32Byte));
    }
    return true;
}

// One trace line, such as "U 03 0142" followed by the data in hex; without data no blank is left
// at the end. The buffer leaves 23 characters for pszDir.
std::string FrameText(const char *pszDir, u8 u8Addr, u16 u16Cmd, const Bytes &data)
{
    char sz[32];
    snprintf(sz, sizeof(sz), "%s %02X %04X", pszDir, static_cast<unsigned>(u8Addr), static_cast<unsigned>(u16Cmd));
    return data.empty() ? std::string(sz) : std::string(sz) + " " + Hex(data);
}

bool ParseU32(const std::string &text, u32 *pValue)
{
    // strtoull would take "-1" and turn it into a huge number, so signs are refused up front.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        return false;
    }
    // strtoull sets errno on an overflow but does not clear it, so an old error would otherwise be
    // taken for one of this call.
    errno = 0;
    char *pEnd = nullptr;
    // Base 0 goes by the prefix: "0x10" is 16, "10" is 10 and "010" is 8. "08" fails, as 8 is no
    // octal digit.
    unsigned long long ull = strtoull(text.c_str(), &pEnd, 0);
    // The whole text must be used up, so "12V" is refused. On false *pValue is left untouched.
    if (errno != 0 || pEnd == nullptr || *pEnd != '\0' || ull > 0xFFFFFFFFull) {
        return false;
    }
    *pValue = static_cast<u32>(ull);
    return true;
}

bool ParseSignedReal(const std::string &text, double *pValue)
{
    // Takes off one minus and leaves the rest to ParseReal, which refuses a second one. The range
    // is thus -1e6 to 1e6.
    const bool bMinus = !text.empty() && text[0] == '-';
    if (!ParseReal(bMinus ? text.substr(1) : text, pValue)) {
        return false;
    }
    *pValue = bMinus ? -*pValue : *pValue;
    return true;
}

bool ParseReal(const std::string &text, double *pValue)
{
    if (text.empty() || text[0] == ' ') {
        return false;
    }
    errno = 0;
    char *pEnd = nullptr;
    double d = strtod(text.c_str(), &pEnd);
    // strtod also reads "nan" and "inf". isfinite is needed for the first, since a NaN passes both
    // range comparisons.
    if (errno != 0 || pEnd == nullptr || *pEnd != '\0' || !std::isfinite(d) || d < 0 || d > 1e6) {
        return false;
    }
    *pValue = d;
    return true;
}

// The base sends no frames, so the list goes unnamed; kinds that react with frames override this.
// A refused value leaves the old one in place.
bool Device::Set(const std::string &key, const std::string &value, std::vector<CanFrame> *, std::string *pError)
{
    if (!CheckKey(m_desc, key, value, pError)) {
        return false;
    }
    m_desc.keys[key] = value;
    return true;
}

// An unknown key and a key with an empty value both give "".
std::string Device::Get(const std::string &key) const
{
    auto it = m_desc.keys.find(key);
    return (it == m_desc.keys.end()) ? "" : it->second;
}

// Reads "KIND@PORT[:ADDRESS][,KEY=VALUE...]", for instance "can-rect@can0:3,volt=54,silent=5". The
// order counts: the kind decides the rules for port and address, and the address goes into the
// defaults. *pDesc is written at the very end, so a failure leaves it as it was.
bool ParseDevice(const std::string &text, DeviceDesc *pDesc, std::string *pError)
{
    std::string error;
    auto fail = [&](const std::string &why) {
        // Joins the whole desc to the reason, so the message shows which of several devices is
        // meant: "no kind foo: foo@can0".
        if (pError != nullptr) {
            *pError = why + ": " + text;
        }
        return false;
    };
    size_t uAt = text.find('@');
    if (uAt == std::string::npos) {
        return fail("no @port");
    }
    DeviceDesc desc;
    desc.kind = text.substr(0, uAt);
    const KindDef *pKind = KindOf(desc.kind);
    if (pKind == nullptr) {
        return fail("no kind " + desc.kind);
    }
    size_t uComma = text.find(',', uAt);
    std::string place = text.substr(uAt + 1, (uComma == std::string::npos) ? std::string::npos : uComma - uAt - 1);
    size_t uColon = place.find(':');
    // Without a colon uColon is npos, and substr then gives the whole place.
    if (!PortName(place.substr(0, uColon), &desc.port)) {
        return fail("no port " + place.substr(0, uColon));
    }
    bool bCan = IsCan(desc.port);
    if ((bCan && !pKind->bCan) || (!bCan && !pKind->bSerial)) {
        return fail(desc.kind + " does not live on " + desc.port);
    }
    // Tested ahead of the range, so "at-modem@ttyS2:0" is refused too, though 0 is within its
    // limit.
    if (uColon != std::string::npos && pKind->bOwnsLine) {
        return fail(desc.kind + " takes no address");
    }
    if (uColon != std::string::npos) {
        u32 u32Addr = 0;
        if (!ParseU32(place.substr(uColon + 1), &u32Addr) || u32Addr > (bCan ? 127u : pKind->u32MaxSerialAddr)) {
            return fail("bad address");
        }
        desc.address = static_cast<int>(u32Addr);
    }
    // A negative address means that none was given. On CAN "listen" gets by without one; on a
    // serial line just a kind that owns the line does.
    if (desc.address < 0 && (pKind->bNeedsAddress || (!bCan && !pKind->bOwnsLine))) {
        return fail("no address");
    }
    // Comes after the address is known, as some defaults are made from it; those kinds all need an
    // address, so they do not see a negative one.
    for (const KeyDef &k : pKind->keys) {
        desc.keys[k.pszName] = k.def(desc.address);
    }
    while (uComma != std::string::npos) {
        size_t uNext = text.find(',', uComma + 1);
        std::string item = text.substr(uComma + 1, (uNext == std::string::npos) ? std::string::npos : uNext - uComma - 1);
        // Splits at the first '=', so a value may hold further ones, but no comma. A key without
        // '=' stands for 1: "quiet" is the same as "quiet=1".
        size_t uEq = item.find('=');
        std::string key = item.substr(0, uEq);
        std::string value = (uEq == std::string::npos) ? "1" : item.substr(uEq + 1);
        if (!CheckKey(desc, key, value, &error)) {
            return fail(error);
        }
        // Replaces the default; when a key comes twice, the later one holds.
        desc.keys[key] = value;
        uComma = uNext;
    }
    *pDesc = desc;
    return true;
}

// The form "can0:3", or just "ttyS2" for a device without an address. SiteControl names the device
// to a simulator by it when it sets keys.
std::string PlaceOf(const DeviceDesc &desc)
{
    return (desc.address < 0) ? desc.port : desc.port + ":" + std::to_string(desc.address);
}

// A missing key, an empty text and a text that is no integer all give 0. Where empty must differ
// from 0, as for "silent", the caller has to parse the text itself.
u32 Key(const DeviceDesc &desc, const char *pszKey)
{
    u32 u32Value = 0;
    auto it = desc.keys.find(pszKey);
    return (it != desc.keys.end() && ParseU32(it->second, &u32Value)) ? u32Value : 0;
}

// Gives 0 for a negative text as well, since ParseReal refuses it; keys that may be negative are
// read with SignedReal.
double Real(const DeviceDesc &desc, const char *pszKey)
{
    double dValue = 0;
    auto it = desc.keys.find(pszKey);
    return (it != desc.keys.end() && ParseReal(it->second, &dValue)) ? dValue : 0;
}

double SignedReal(const DeviceDesc &desc, const char *pszKey)
{
    double dValue = 0;
    auto it = desc.keys.find(pszKey);
    return (it != desc.keys.end() && ParseSignedReal(it->second, &dValue)) ? dValue : 0;
}

// A new kind needs both a row in kKinds and a branch here: with the row alone, ParseDevice takes
// the desc and this function then ends in "no kind". The desc is not checked again, and CanRect
// for one counts on keys such as "sn" being there, so it should come from ParseDevice.
std::unique_ptr<Device> MakeDevice(const DeviceDesc &desc, std::string *pError)
{
    if (desc.kind == "listen") {
        return std::unique_ptr<Device>(new Listen(desc));
    }
    if (desc.kind == "can-rect") {
        return std::unique_ptr<Device>(new CanRect(desc));
    }
    if (desc.kind == "msp-rect") {
        return MakeMspRect(desc);
    }
    if (desc.kind == "msp-minili") {
        return MakeMspMiniLi(desc);
    }
    if (desc.kind == "msp-tcu") {
        return MakeMspTcu(desc);
    }
    if (desc.kind == "msp-efuse") {
        return MakeMspEfuse(desc);
    }
    if (desc.kind == "can-node") {
        return std::unique_ptr<Device>(new CanNode(desc));
    }
    if (desc.kind == "can-liboard") {
        return MakeCanLiBoard(desc);
    }
    if (desc.kind == "can-ssu") {
        return MakeCanSsu(desc);
    }
    if (desc.kind == "can-load") {
        return std::unique_ptr<Device>(new CanLoad(desc));
    }
    if (desc.kind == "io-board") {
        return MakeIoBoard(desc);
    }
    if (desc.kind == "can-update") {
        return MakeCanUpdate(desc);
    }
    if (desc.kind == "msp-update") {
        return MakeMspUpdate(desc);
    }
    if (desc.kind == "msp-master") {
        return std::unique_ptr<Device>(new MspMaster(desc));
    }
    if (desc.kind == "msp-loader") {
        return MakeMspLoader(desc);
    }
    if (desc.kind == "ydn-master") {
        return std::unique_ptr<Device>(new YdnMaster(desc));
    }
    if (desc.kind == "at-modem") {
        return MakeAtModem(desc);
    }
    if (pError != nullptr) {
        *pError = "no kind " + desc.kind;
    }
    return nullptr;
}

}  // namespace devsim
