/*
 * The device simulator: its codecs against the identifiers and sums the
 * protocols give, the device descs, and the devices on a board's bus and
 * line against a member and a master played by the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>

#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "devsim.h"
#include "devsim_wire.h"
#include "eventually.h"
#include "temp_dir.h"
#include "text_pattern.h"

namespace {

using devsim::Bytes;
using devsim::CanFrame;

TEST(DevsimWire, RawIdentifiersOfTheRectifierProtocol)
{
    struct Case {
        u8 u8Addr;
        u8 u8Key;
        u32 u32Id;
    };
    /* the unit's frames: flag 1, tail 0x7E */
    const Case kCases[] = {
        {0, 0x80, 0x108080FEu},     /* broadcast control */
        {0, 0x81, 0x108081FEu},     /* broadcast setting */
        {1, 0x50, 0x108150FEu},     /* probe of address 1 */
        {1, 0x40, 0x108140FEu},     /* its query */
        {126, 0x50, 0x10FE50FEu},   /* probe of the unaddressed */
    };
    for (const Case &c : kCases) {
        devsim::RawFields r;
        r.proto = 0x21;
        r.addr = c.u8Addr;
        r.key = c.u8Key;
        r.flag = 1;
        CanFrame f = devsim::RawFrame(r);
        EXPECT_EQ(c.u32Id, f.id) << std::hex << c.u32Id;
        devsim::RawFields back = devsim::RawParse(f);
        EXPECT_EQ(0x21, back.proto);
        EXPECT_EQ(c.u8Addr, back.addr);
        EXPECT_EQ(c.u8Key, back.key);
        EXPECT_EQ(1, back.flag);
    }
}

TEST(DevsimWire, EnergyLayoutAndClaims)
{
    /* a frame for destination 5, protocol 0x21, flag 1, command 0x12 with two bytes, from 9 */
    devsim::EnergyFields e;
    e.proto = 0x21;
    e.dst = 5;
    e.src = 9;
    e.flag = 1;
    e.cmd = 0x12;
    e.data = {0xAA, 0xBB};
    CanFrame f = devsim::EnergyFrame(e);
    EXPECT_EQ(0x10850000u + (9u << 9) + 0x100u, f.id);
    ASSERT_EQ(3, f.len);
    EXPECT_EQ((Bytes{0x12, 0xAA, 0xBB}), Bytes(f.data, f.data + 3));
    devsim::EnergyFields back;
    ASSERT_TRUE(devsim::EnergyParse(f, &back));
    EXPECT_EQ(0x12, back.cmd);
    EXPECT_EQ(9, back.src);
    EXPECT_EQ(5, back.dst);

    /* a collection answer of the bus tool's example: 1FFF1200#10FF090000000001 */
    devsim::Claim c;
    c.src = 9;
    c.prev = 255;
    c.addr = 9;
    c.token = 0;
    c.mode = 1;
    CanFrame claim = devsim::ClaimFrame(c);
    EXPECT_EQ(0x1FFF1200u, claim.id);
    EXPECT_EQ((Bytes{0x10, 0xFF, 0x09, 0, 0, 0, 0, 0x01}), Bytes(claim.data, claim.data + claim.len));
    /* fixed flag and a little-endian token */
    c.fixed = true;
    c.token = 0x11223344u;
    c.flag = 1;
    claim = devsim::ClaimFrame(c);
    EXPECT_EQ(0x1FFF1300u, claim.id);
    EXPECT_EQ((Bytes{0x10, 0xFF, 0x89, 0x44, 0x33, 0x22, 0x11, 0x01}), Bytes(claim.data, claim.data + claim.len));
    devsim::Claim parsed;
    ASSERT_TRUE(devsim::ClaimParse(claim, &parsed));
    EXPECT_TRUE(parsed.fixed);
    EXPECT_EQ(0x11223344u, parsed.token);
    EXPECT_EQ(9, parsed.addr);
    /* an announcement {3, 5} from 5: command 17, length 3 */
    CanFrame alive = devsim::AliveFrame(5, 3, 5);
    EXPECT_EQ(0x1FFF0A00u, alive.id);
    EXPECT_EQ((Bytes{0x11, 3, 5}), Bytes(alive.data, alive.data + alive.len));
    EXPECT_FALSE(devsim::ClaimParse(alive, &parsed));
}

TEST(DevsimWire, CanWireForm)
{
    u8 au8Raw[16];
    CanFrame f;
    f.id = 0x1FFF1200u;
    f.len = 2;
    f.data[0] = 0x10;
    f.data[1] = 0xFF;
    devsim::CanToWire(f, au8Raw);
    EXPECT_EQ((Bytes{0x00, 0x12, 0xFF, 0x9F, 2, 0, 0, 0, 0x10, 0xFF, 0, 0, 0, 0, 0, 0}), Bytes(au8Raw, au8Raw + 16));
    CanFrame back;
    ASSERT_TRUE(devsim::CanFromWire(au8Raw, 16, &back));
    EXPECT_EQ(f.id, back.id);
    EXPECT_FALSE(devsim::CanFromWire(au8Raw, 15, &back)) << "short";
    au8Raw[3] = 0x1F;
    EXPECT_FALSE(devsim::CanFromWire(au8Raw, 16, &back)) << "a standard frame";
    au8Raw[3] = 0x9F;
    au8Raw[4] = 9;
    EXPECT_FALSE(devsim::CanFromWire(au8Raw, 16, &back)) << "nine bytes";
}

TEST(DevsimWire, MspFramesAndTheNinthBitForm)
{
    devsim::MspFrame f;
    f.addr = 5;
    f.cmd = 0xC901;
    f.data = {0xFF, 0xFF};
    /* L = 4, sum 00 + 04 + C9 + 01 + FF + FF = 0xCC */
    Bytes wire = devsim::MspEncode(f, 0x05);
    EXPECT_EQ((Bytes{0x05, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0xCC}), wire);
    EXPECT_EQ((Bytes{0x05, 0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC}), devsim::MspEscape(wire));

    devsim::LineDecoder dec;
    std::vector<devsim::LineChar> chars;
    const u8 au8A[] = {0xFF, 0x00, 0xC5, 0x00, 0xFF};
    const u8 au8B[] = {0xFF, 0x12, 0xFF, 0x41};
    dec.Feed(au8A, sizeof(au8A), &chars);
    dec.Feed(au8B, sizeof(au8B), &chars);
    ASSERT_EQ(6u, chars.size());
    EXPECT_TRUE(chars[0].ninth);
    EXPECT_EQ(0xC5, chars[0].value);
    EXPECT_EQ(0xFF, chars[2].value) << "FF FF across two reads is one FF";
    EXPECT_FALSE(chars[2].ninth);
    EXPECT_EQ(0x12, chars[3].value);
    EXPECT_EQ(0xFF, chars[4].value) << "FF before another byte: both as they came";
    EXPECT_EQ(0x41, chars[5].value);

    struct Case {
        Bytes after;
        devsim::MspCollector::Result eLast;
        bool bSum;
    };
    const Case kCases[] = {
        {{0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0xCC}, devsim::MspCollector::kDone, true},
        {{0x00, 0x04, 0xC9, 0x01, 0xFF, 0xFF, 0xCD}, devsim::MspCollector::kDone, false},
        {{0x00, 0x03}, devsim::MspCollector::kBad, false},    /* L = 3 */
        {{0x07, 0xD1}, devsim::MspCollector::kBad, false},    /* L = 2001 */
    };
    for (const Case &c : kCases) {
        devsim::MspCollector col;
        col.Start(5);
        devsim::MspCollector::Result eRes = devsim::MspCollector::kMore;
        for (u8 b : c.after) {
            eRes = col.Add(b);
        }
        EXPECT_EQ(c.eLast, eRes);
        EXPECT_EQ(c.bSum, col.SumGood());
    }
}

TEST(DevsimWire, YdnFramesTheirLengthCheckAndSum)
{
    /* the example frame of YD/T 1363.3: VER 20, ADR 01, CID1 40, CID2 43, one INFO byte 00 */
    devsim::YdnFrame f;
    f.ver = 0x20;
    f.adr = 0x01;
    f.cid1 = 0x40;
    f.cid2 = 0x43;
    f.info = {0x00};
    EXPECT_EQ("~20014043E00200FD3B\r", devsim::YdnEncode(f));
    /* a poll without INFO: LENGTH 0000, sum of "2101EFEE0000" = 0x299 */
    devsim::YdnFrame poll;
    poll.ver = 0x21;
    poll.adr = 0x01;
    poll.cid1 = 0xEF;
    poll.cid2 = 0xEE;
    EXPECT_EQ("~2101EFEE0000FD67\r", devsim::YdnEncode(poll));

    struct Case {
        const char *pszText;
        bool bOk;
    };
    const Case kCases[] = {
        {"~20014043E00200FD3B\r", true},
        {"~2101EFEE0000FD67\r", true},
        {"~20014043E00200FD3C\r", false},   /* sum */
        {"~20014043F00200FD3A\r", false},   /* length check (sum fixed for it) */
        {"~20014043E00400FD39\r", false},   /* LENID 4 with 2 characters */
        {"~20014043e00200fd3b\r", false},   /* small letters */
        {"~20014043E00200FD3B", false},       /* no CR */
        {"~2101EFEE\r", false},              /* short */
        {"~21014000C004  12FCFE\r", true},   /* a blank INFO byte */
        {"~21014000C004 112FCED\r", false},  /* one space is no blank */
    };
    for (const Case &c : kCases) {
        devsim::YdnFrame back;
        std::string why;
        EXPECT_EQ(c.bOk, devsim::YdnParse(c.pszText, &back, &why)) << c.pszText << " " << why;
    }
    devsim::YdnFrame blanks;
    ASSERT_TRUE(devsim::YdnParse("~21014000C004  12FCFE\r", &blanks, nullptr));
    EXPECT_EQ((Bytes{0x20, 0x12}), blanks.info);
    EXPECT_EQ((Bytes{1, 0}), blanks.blank);
    devsim::YdnFrame back;
    ASSERT_TRUE(devsim::YdnParse(devsim::YdnEncode(f), &back, nullptr));
    EXPECT_EQ(0x20, back.ver);
    EXPECT_EQ(0x43, back.cid2);
    EXPECT_EQ((Bytes{0x00}), back.info);
    /* a long INFO: LENID 0x0E4 for 114 bytes */
    f.info.assign(114, 0xA5);
    const std::string text = devsim::YdnEncode(f);
    EXPECT_EQ("0E4", text.substr(10, 3));
    ASSERT_TRUE(devsim::YdnParse(text, &back, nullptr));
    EXPECT_EQ(f.info, back.info);
}

TEST(DevsimDesc, Table)
{
    struct Case {
        const char *pszText;
        bool bOk;
        const char *pszPlace;
        const char *pszKey;
        const char *pszValue;
    };
    const Case kCases[] = {
        {"can-rect@can0:3", true, "can0:3", "hw", "0x0103"},
        {"can-rect@can0:3", true, "can0:3", "sn", "ZEVR00000003"},
        {"can-rect@can0:3,curr=20,silent=4,reply3", true, "can0:3", "reply3", "1"},
        {"can-rect@can0:126,hw=0x0205", true, "can0:126", "hw", "0x0205"},
        {"can-node@can1:4,token=0x99,fixed", true, "can1:4", "fixed", "1"},
        {"listen@can0", true, "can0", nullptr, nullptr},
        {"listen@ttyS2:5", true, "ttyS2:5", nullptr, nullptr},
        {"listen@CC05:7", true, "ttyS5:7", nullptr, nullptr},
        {"listen@0xCC02:30", true, "ttyS2:30", nullptr, nullptr},
        {"listen@ttyS2", false, nullptr, nullptr, nullptr},        /* a slave needs its address */
        {"listen@ttyS2:31", false, nullptr, nullptr, nullptr},     /* the broadcast address */
        {"can-rect@can0", false, nullptr, nullptr, nullptr},
        {"can-rect@can0:128", false, nullptr, nullptr, nullptr},
        {"can-rect@ttyS2:3", false, nullptr, nullptr, nullptr},
        {"can-rect@can3:3", false, nullptr, nullptr, nullptr},
        {"can-rect@can0:3,bogus=1", false, nullptr, nullptr, nullptr},
        {"can-rect@can0:3,curr=abc", false, nullptr, nullptr, nullptr},
        {"can-rect@can0:3,curr=-5", false, nullptr, nullptr, nullptr},
        {"can-rect@can0:x", false, nullptr, nullptr, nullptr},
        {"msp-rect@ttyS2:3", true, "ttyS2:3", "sn", "ZEVM0000000000000003"},
        {"msp-rect@0xCC02:3,class=none,ver=0.00", true, "ttyS2:3", "class", "none"},
        {"msp-rect@CC02:11,sfid=6,ac=400.5,silent=3", true, "ttyS2:11", "ver", "1.00"},
        {"msp-rect@can0:3", false, nullptr, nullptr, nullptr},
        {"msp-rect@ttyS2", false, nullptr, nullptr, nullptr},
        {"msp-rect@ttyS2:3,class=some", false, nullptr, nullptr, nullptr},
        {"msp-rect@ttyS2:3,ver=x", false, nullptr, nullptr, nullptr},
        {"msp-minili@0xCC05:27", true, "ttyS5:27", "volt", "52.0"},
        {"msp-minili@CC05:23,tmin=-5,ver=2.05,announce=1,silent=10", true, "ttyS5:23", "tmin", "-5"},
        {"msp-minili@CC05:24,alarms=0000010000000000000000000000000002", true, "ttyS5:24", "announce", "0"},
        {"msp-minili@CC05:24,alarms=01", false, nullptr, nullptr, nullptr},
        {"msp-minili@CC05:24,soc=x", false, nullptr, nullptr, nullptr},
        {"msp-minili@can0:24", false, nullptr, nullptr, nullptr},
        {"can-load@can0:25", true, "can0:25", "value", "12.5"},
        {"can-load@can0:25,value=3.25,silent=2", true, "can0:25", "silent", "2"},
        {"msp-master@CC01:3", true, "ttyS1:3", "period", "100"},
        {"msp-master@ttyS1:3,connect=0,wait=500", true, "ttyS1:3", "connect", "0"},
        {"msp-loader@CC01:3,file=/tmp/p.tar.gz,window=0", true, "ttyS1:3", "window", "0"},
        {"msp-loader@ttyS1:3,identity=QZ_SOLAR_CPUV", true, "ttyS1:3", "repeat", ""},
        {"msp-loader@ttyS1:3,repeat=5,endafter=4", true, "ttyS1:3", "family", "0xE1"},
        {"msp-loader@ttyS1:3,repeat=x", false, nullptr, nullptr, nullptr},
        {"msp-loader@ttyS1", false, nullptr, nullptr, nullptr},
        {"ydn-master@ttyS1:1", true, "ttyS1:1", "cid2", "0xEE"},
        {"ydn-master@ttyS1:200,ver=0x22", true, "ttyS1:200", "ver", "0x22"},
        {"can-load@can0", false, nullptr, nullptr, nullptr},
        {"can-load@ttyS1:3", false, nullptr, nullptr, nullptr},
        {"can-load@can0:25,value=x", false, nullptr, nullptr, nullptr},
        {"msp-master@ttyS1:31", false, nullptr, nullptr, nullptr},
        {"msp-master@can0:3", false, nullptr, nullptr, nullptr},
        {"ydn-master@ttyS1:255", false, nullptr, nullptr, nullptr},
        {"ydn-master@ttyS1:1,ver=0x100", false, nullptr, nullptr, nullptr},
        {"ydn-master@ttyS1:1,send=EE", false, nullptr, nullptr, nullptr},   /* an action, not a key */
        {"can-rect", false, nullptr, nullptr, nullptr},
    };
    for (const Case &c : kCases) {
        devsim::DeviceDesc desc;
        std::string error;
        ASSERT_EQ(c.bOk, devsim::ParseDevice(c.pszText, &desc, &error)) << c.pszText << " " << error;
        if (!c.bOk) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(c.pszPlace, devsim::PlaceOf(desc));
        if (c.pszKey != nullptr) {
            EXPECT_EQ(c.pszValue, desc.keys[c.pszKey]) << c.pszText;
        }
    }
}

/* A member of can0 played by the test. */
class Member {
public:
    Member() : m_iFd(BRD_CanJoin(nullptr, 0)) {}
    ~Member() { BRD_CanClose(m_iFd); }
    bool Good() const { return m_iFd >= 0; }
    void Send(const CanFrame &f)
    {
        u8 au8[16];
        devsim::CanToWire(f, au8);
        ASSERT_EQ(16, BRD_CanSend(m_iFd, au8, sizeof(au8)));
    }
    /* Frames heard until iQuietMs pass without one. */
    /* The frames heard: the first waited for up to iFirstMs, the next until iQuietMs pass without one. */
    std::vector<CanFrame> Heard(int iFirstMs = 10000, int iQuietMs = 300)
    {
        std::vector<CanFrame> out;
        pollfd stPoll{m_iFd, POLLIN, 0};
        while (poll(&stPoll, 1, out.empty() ? iFirstMs : iQuietMs) == 1) {
            u8 au8[16];
            CanFrame f;
            if (recv(m_iFd, au8, sizeof(au8), MSG_DONTWAIT) == 16 && devsim::CanFromWire(au8, 16, &f)) {
                out.push_back(f);
            }
        }
        return out;
    }

private:
    int m_iFd;
};

CanFrame Unit(u8 u8Addr, u8 u8Key, const Bytes &data)
{
    devsim::RawFields r;
    r.proto = 0x21;
    r.addr = u8Addr;
    r.key = u8Key;
    r.flag = 1;
    r.data = data;
    return devsim::RawFrame(r);
}

u32 Be32(const CanFrame &f) { return (u32(f.data[4]) << 24) | (u32(f.data[5]) << 16) | (u32(f.data[6]) << 8) | f.data[7]; }
u16 IdOf(const CanFrame &f) { return static_cast<u16>(((f.data[0] & 0x0F) << 8) | f.data[1]); }

const CanFrame *Row(const std::vector<CanFrame> &frames, u16 u16Id)
{
    for (const CanFrame &f : frames) {
        if (f.len == 8 && IdOf(f) == u16Id) {
            return &f;
        }
    }
    return nullptr;
}

const Bytes kZero8 = {0, 0, 0, 0, 0, 0, 0, 0};

class DevsimBusTest : public zevtest::BoardTest {};

TEST_F(DevsimBusTest, RectifierAnswersProbesQueriesAndObeysControls)
{
    Member unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-rect@can0:3,curr=20", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;

    /* a probe: identity values 1..6 under key 0x50 at address 3 */
    unit.Send(Unit(3, 0x50, {}));
    std::vector<CanFrame> got = unit.Heard();
    ASSERT_EQ(6u, got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(0x1083507Eu, got[i].id);
        EXPECT_EQ(i + 1, IdOf(got[i]));
    }
    EXPECT_EQ(0x00640000u, Be32(got[0])) << "rated-information word";
    EXPECT_EQ("ZEVR00", std::string(got[2].data + 2, got[2].data + 8));
    EXPECT_EQ("000003", std::string(got[3].data + 2, got[3].data + 8));
    EXPECT_EQ(0x01, got[5].data[2]) << "hardware address 0x0103";
    EXPECT_EQ(0x03, got[5].data[3]);
    EXPECT_TRUE(sim.WaitTrace("can0 U 108350FE 0", 0, 1000)) << "the probe as traced";
    EXPECT_TRUE(sim.WaitTrace("can0 D 1083507E 8 0001000000640000", 0, 1000));

    /* a probe of another address or with data is not for it */
    unit.Send(Unit(4, 0x50, {}));
    unit.Send(Unit(3, 0x50, kZero8));
    EXPECT_TRUE(unit.Heard(200).empty());

    /* a query: the 15 reply rows */
    unit.Send(Unit(3, 0x40, kZero8));
    got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    ASSERT_NE(nullptr, Row(got, 0x182));
    EXPECT_EQ(20u * 1024u, Be32(*Row(got, 0x182))) << "20 A";
    EXPECT_EQ(54784u, Be32(*Row(got, 0x175))) << "53.5 V";
    EXPECT_EQ(0, Row(got, 0x132)->data[3]) << "on";
    EXPECT_EQ(0u, Be32(*Row(got, 0x183)));
    EXPECT_EQ(230u * 1024u, Be32(*Row(got, 0x178))) << "230 V AC";
    EXPECT_EQ(0, got[0].data[0] >> 4) << "reply code 0";

    /* a mains failure set while it runs: no AC, the status word's AC failure bit, no input current */
    ASSERT_TRUE(sim.Set("can0:3", "ac", "0", &error)) << error;
    ASSERT_TRUE(sim.Set("can0:3", "status", "0x20000000", &error)) << error;
    unit.Send(Unit(3, 0x40, kZero8));
    got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    EXPECT_EQ(0u, Be32(*Row(got, 0x178)));
    EXPECT_EQ(0x20000000u, Be32(*Row(got, 0x183)));
    EXPECT_EQ(0u, Be32(*Row(got, 0x172)));
    ASSERT_TRUE(sim.Set("can0:3", "ac", "230", &error)) << error;
    ASSERT_TRUE(sim.Set("can0:3", "status", "0", &error)) << error;

    /* off to its address: answered with the same frame, then no current and the off bit */
    unit.Send(Unit(3, 0x80, {0x01, 0x32, 0x00, 0x01, 0, 0, 0, 0}));
    got = unit.Heard();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x1083807Eu, got[0].id);
    EXPECT_EQ("0", sim.Get("can0:3", "on"));
    unit.Send(Unit(3, 0x40, kZero8));
    got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    EXPECT_EQ(0u, Be32(*Row(got, 0x182)));
    EXPECT_EQ(0x200u, Be32(*Row(got, 0x183)));
    EXPECT_EQ(1, Row(got, 0x132)->data[3]);

    /* broadcasts: obeyed, not answered; a setting is kept */
    unit.Send(Unit(0, 0x80, {0x01, 0x32, 0x00, 0x00, 0, 0, 0, 0}));
    unit.Send(Unit(0, 0x81, {0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00}));
    EXPECT_TRUE(unit.Heard(200).empty());
    EXPECT_EQ("1", sim.Get("can0:3", "on"));
    EXPECT_EQ("1024", sim.Get("can0:3", "0x104"));

    /* re-addressing: it announces itself with key 0x10 on protocol 0x20 */
    unit.Send(Unit(0, 0x80, {0x01, 0x3A, 0x00, 0x01, 0, 0, 0, 0}));
    got = unit.Heard();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x1003107Eu, got[0].id);

    /* frames of other devices (flag clear) are no requests */
    devsim::RawFields other;
    other.proto = 0x21;
    other.addr = 3;
    other.key = 0x40;
    other.flag = 0;
    other.data = kZero8;
    unit.Send(devsim::RawFrame(other));
    EXPECT_TRUE(unit.Heard(200).empty());

    /* reply3: reply code 3 on every row */
    ASSERT_TRUE(sim.Set("can0:3", "reply3", "1", &error)) << error;
    unit.Send(Unit(3, 0x40, kZero8));
    got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    for (const CanFrame &f : got) {
        EXPECT_EQ(3, f.data[0] >> 4);
    }

    /* silent=1: one more query answered, then nothing, probes neither */
    ASSERT_TRUE(sim.Set("can0:3", "silent", "1", &error)) << error;
    unit.Send(Unit(3, 0x40, kZero8));
    EXPECT_EQ(15u, unit.Heard().size());
    unit.Send(Unit(3, 0x40, kZero8));
    unit.Send(Unit(3, 0x50, {}));
    EXPECT_TRUE(unit.Heard(200).empty());
    ASSERT_TRUE(sim.Set("can0:3", "silent", "", &error)) << error;
    unit.Send(Unit(3, 0x50, {}));
    EXPECT_EQ(6u, unit.Heard().size()) << "answering again";
    EXPECT_FALSE(sim.Set("can0:3", "curr", "x", &error));
    EXPECT_FALSE(sim.Set("can0:9", "curr", "1", &error));

    /* a replacement at the same address, while running: the new identity */
    EXPECT_FALSE(sim.Add("can-rect@can0:3", &error)) << "the address is taken";
    ASSERT_TRUE(sim.Remove("can0:3"));
    EXPECT_FALSE(sim.Remove("can0:3"));
    ASSERT_TRUE(sim.Add("can-rect@can0:3,sn=NEWSERIAL001,hw=0x0203", &error)) << error;
    unit.Send(Unit(3, 0x50, {}));
    got = unit.Heard();
    ASSERT_EQ(6u, got.size());
    EXPECT_EQ("NEWSER", std::string(got[2].data + 2, got[2].data + 8));
    EXPECT_EQ("IAL001", std::string(got[3].data + 2, got[3].data + 8));
    EXPECT_EQ(0x02, got[5].data[2]);
    EXPECT_EQ(0x03, got[5].data[3]);
    unit.Send(Unit(3, 0x40, kZero8));
    got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    EXPECT_EQ(10u * 1024u, Be32(*Row(got, 0x182))) << "the default 10 A";
    EXPECT_EQ(0, Row(got, 0x132)->data[3]) << "a new one is on";
}

/* The current each rectifier reports to a query (A), in the order of the addresses. */
std::vector<double> Currents(Member *pUnit, const std::vector<u8> &addrs)
{
    std::vector<double> out;
    for (u8 u8Addr : addrs) {
        pUnit->Send(Unit(u8Addr, 0x40, kZero8));
        const std::vector<CanFrame> got = pUnit->Heard();
        const CanFrame *pRow = Row(got, 0x182);
        out.push_back(pRow == nullptr ? -1.0 : Be32(*pRow) / 1024.0);
    }
    return out;
}

TEST_F(DevsimBusTest, RectifiersWithALoadShareItAmongThoseRunning)
{
    Member unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator sim;
    std::string error;
    /* 60 A over three 50 A rectifiers; the fourth has no load and gives its own 10 A */
    for (const char *psz : {"can-rect@can0:1,load=60", "can-rect@can0:2,load=60", "can-rect@can0:3,load=60",
                            "can-rect@can0:4"}) {
        ASSERT_TRUE(sim.Add(psz, &error)) << error;
    }
    ASSERT_TRUE(sim.Start(&error)) << error;
    const Bytes kOff = {0x01, 0x32, 0x00, 0x01, 0, 0, 0, 0};
    const Bytes kOn = {0x01, 0x32, 0x00, 0x00, 0, 0, 0, 0};
    EXPECT_EQ((std::vector<double>{20, 20, 20, 10}), Currents(&unit, {1, 2, 3, 4}));
    EXPECT_EQ("20.000", sim.Get("can0:1", "current"));

    /* one off: its part moves to the two still running */
    unit.Send(Unit(3, 0x80, kOff));
    EXPECT_EQ(1u, unit.Heard().size());
    EXPECT_EQ((std::vector<double>{30, 30, 0, 10}), Currents(&unit, {1, 2, 3, 4}));
    /* the rectifier without a load is no carrier of it */
    unit.Send(Unit(4, 0x80, kOff));
    EXPECT_EQ(1u, unit.Heard().size());
    EXPECT_EQ((std::vector<double>{30, 30, 0, 0}), Currents(&unit, {1, 2, 3, 4}));
    /* one left: no more than its rated 50 A */
    unit.Send(Unit(2, 0x80, kOff));
    EXPECT_EQ(1u, unit.Heard().size());
    EXPECT_EQ((std::vector<double>{50, 0, 0, 0}), Currents(&unit, {1, 2, 3, 4}));
    /* a rectifier that no longer answers still carries its part */
    ASSERT_TRUE(sim.Set("can0:1", "silent", "0", &error)) << error;
    unit.Send(Unit(3, 0x80, kOn));
    EXPECT_EQ(1u, unit.Heard().size());
    EXPECT_EQ((std::vector<double>{0, 30}), Currents(&unit, {2, 3}));
    EXPECT_EQ("30.000", sim.Get("can0:1", "current"));
    /* the load itself changes */
    ASSERT_TRUE(sim.Set("can0:3", "load", "40", &error)) << error;
    EXPECT_EQ((std::vector<double>{40}), Currents(&unit, {3})) << "the only carrier of a load of 40 A";
    EXPECT_FALSE(sim.Set("can0:3", "load", "x", &error));
}

TEST_F(DevsimBusTest, LoadDeviceAnswersItsProbeAndQueryUntilSilenced)
{
    Member unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-load@can0:25,value=12.5,silent=2", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    auto request = [](u8 u8Addr, u8 u8Key, const Bytes &data) {
        devsim::RawFields r;
        r.proto = 0x10;
        r.addr = u8Addr;
        r.key = u8Key;
        r.flag = 1;
        r.data = data;
        return devsim::RawFrame(r);
    };
    /* the probe: key 0x40 back with eight zero bytes */
    unit.Send(request(25, 0x40, {}));
    std::vector<CanFrame> got = unit.Heard();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x0819407Eu, got[0].id);
    EXPECT_EQ(kZero8, Bytes(got[0].data, got[0].data + got[0].len));
    /* other addresses, protocols, answers (flag 0) and commands are not for it */
    unit.Send(request(26, 0x40, {}));
    unit.Send(Unit(25, 0x40, {}));
    CanFrame answer = request(25, 0x42, {});
    answer.id &= ~0x80u;
    unit.Send(answer);
    unit.Send(request(25, 0x81, {0x01, 0xB7, 0x00, 0x01, 0, 0, 0, 0}));
    EXPECT_TRUE(unit.Heard(200).empty());
    /* the query: signal code 201 and the float's bits, most significant first (12.5 = 0x41480000) */
    for (int i = 0; i < 2; ++i) {
        unit.Send(request(25, 0x42, {}));
        got = unit.Heard();
        ASSERT_EQ(1u, got.size()) << i;
        EXPECT_EQ(0x0819427Eu, got[0].id);
        EXPECT_EQ((Bytes{0x00, 201, 0, 0, 0x41, 0x48, 0x00, 0x00}), Bytes(got[0].data, got[0].data + got[0].len));
    }
    EXPECT_EQ("2", sim.Get("can0:25", "polls"));
    /* silent after two queries: neither query nor probe is answered */
    unit.Send(request(25, 0x42, {}));
    unit.Send(request(25, 0x40, {}));
    EXPECT_TRUE(unit.Heard(200).empty());
    ASSERT_TRUE(sim.Set("can0:25", "silent", "5"));
    ASSERT_TRUE(sim.Set("can0:25", "value", "0.5"));
    unit.Send(request(25, 0x42, {}));
    got = unit.Heard();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ((Bytes{0x00, 201, 0, 0, 0x3F, 0x00, 0x00, 0x00}), Bytes(got[0].data, got[0].data + got[0].len));
    EXPECT_TRUE(sim.WaitTrace("can0 U 081942FE 0", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("can0 D 0819427E 8 00C900003F000000", 0, 1000));
}

TEST_F(DevsimBusTest, MembersAnswerCollectionRequestsAndResolveConflicts)
{
    Member unit;
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-rect@can0:2", &error)) << error;
    ASSERT_TRUE(sim.Add("can-node@can0:4,token=100", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    std::vector<CanFrame> got = unit.Heard();
    devsim::Claim c;
    ASSERT_EQ(1u, got.size()) << "the node claims its address when it joins";
    ASSERT_TRUE(devsim::ClaimParse(got[0], &c));
    EXPECT_EQ(4, c.addr);
    EXPECT_EQ(0, c.mode);
    EXPECT_EQ(100u, c.token);

    /* a collection request: both answer, flag 1, mode 1 */
    devsim::Claim request;
    request.src = 1;
    request.prev = 1;
    request.addr = 1;
    request.token = 7;
    request.mode = 1;
    unit.Send(devsim::ClaimFrame(request));
    got = unit.Heard();
    ASSERT_EQ(2u, got.size());
    for (const CanFrame &f : got) {
        ASSERT_TRUE(devsim::ClaimParse(f, &c));
        EXPECT_EQ(1, c.flag);
        EXPECT_EQ(1, c.mode);
        EXPECT_TRUE(c.addr == 2 || c.addr == 4) << int(c.addr);
    }

    /* plain claims of the node's address: the lower token keeps it, the higher yields */
    struct Case {
        u32 u32Token;
        bool bFixed;
        u8 u8Expect;
    };
    const Case kCases[] = {
        {200, false, 4},   /* its token is lower: it keeps 4 and claims it again */
        {100, false, 5},   /* equal: it yields to the next address */
        {50, false, 6},    /* higher own token: yields */
        {500, true, 7},    /* a fixed device: yields */
    };
    u8 u8At = 4;
    for (const Case &k : kCases) {
        devsim::Claim steal;
        steal.src = u8At;
        steal.prev = 255;
        steal.addr = u8At;
        steal.fixed = k.bFixed;
        steal.token = k.u32Token;
        unit.Send(devsim::ClaimFrame(steal));
        got = unit.Heard();
        ASSERT_EQ(1u, got.size());
        ASSERT_TRUE(devsim::ClaimParse(got[0], &c));
        EXPECT_EQ(k.u8Expect, c.addr) << k.u32Token;
        EXPECT_EQ(0, c.mode);
        EXPECT_EQ(k.u8Expect, got[0].id >> 9 & 0x7F) << "from its new address";
        u8At = k.u8Expect;
    }
    /* fixed itself: it never moves */
    ASSERT_TRUE(sim.Set("can0:7", "fixed", "1", &error)) << error;
    devsim::Claim steal;
    steal.src = 7;
    steal.addr = 7;
    steal.fixed = true;
    unit.Send(devsim::ClaimFrame(steal));
    got = unit.Heard();
    ASSERT_EQ(1u, got.size());
    ASSERT_TRUE(devsim::ClaimParse(got[0], &c));
    EXPECT_EQ(7, c.addr);
    EXPECT_TRUE(c.fixed);

    /* moving on request: announcement {7, 3} from 3, then a claim of 3 */
    ASSERT_TRUE(sim.Set("can0:7", "address", "3", &error)) << error;
    got = unit.Heard();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(devsim::AliveFrame(3, 7, 3).id, got[0].id);
    EXPECT_EQ((Bytes{0x11, 7, 3}), Bytes(got[0].data, got[0].data + got[0].len));
    ASSERT_TRUE(devsim::ClaimParse(got[1], &c));
    EXPECT_EQ(3, c.addr);
    EXPECT_EQ(7, c.prev);
    EXPECT_EQ("3", sim.Get("can0:3", "address"));

    /* a bad frame on the bus is traced as such */
    u8 au8Bad[16] = {0};
    sim.FeedCan("can0", au8Bad, 5);
    EXPECT_TRUE(sim.WaitTrace("can0 U bad 0000000000", 0, 1000));
}

/* The collection answers (flag 1) heard by a simulator from sources u8From..u8To. */
size_t AnswersHeard(const devsim::Simulator &sim, unsigned uFrom, unsigned uTo)
{
    size_t uCount = 0;
    for (const std::string &line : sim.Trace()) {
        std::istringstream in(line);
        std::string ms, bus, dir, id;
        in >> ms >> bus >> dir >> id;
        if (dir != "U" || id.size() != 8) {
            continue;
        }
        const unsigned long ulId = std::stoul(id, nullptr, 16);
        const unsigned uSrc = (ulId >> 9) & 0x7Fu;
        if ((ulId >> 16) == 0x1FFFu && (ulId & 0x100u) != 0 && uSrc >= uFrom && uSrc <= uTo) {
            ++uCount;
        }
    }
    return uCount;
}

/* Two simulators on one bus answer a collection request at once, more
 * frames each than a member's queue holds: each must go on reading while its
 * own frames wait for the other, or both wait and the frames are lost. */
/* Every frame and note goes to the trace file; the lines are also kept for Trace and WaitTrace unless the
 * simulator was told not to (the program, which only writes its file). */
TEST_F(DevsimBusTest, TheTraceGoesToItsFileWhetherOrNotItIsKept)
{
    for (const bool bKeep : {true, false}) {
        SCOPED_TRACE(bKeep ? "kept" : "not kept");
        const std::string path = zevtest::HostPath(bKeep ? "/sim/kept.trace" : "/sim/file_only.trace");
        Member unit;
        ASSERT_TRUE(unit.Good());
        {
            devsim::Simulator sim(path);
            sim.KeepTrace(bKeep);
            std::string error;
            ASSERT_TRUE(sim.Add("can-rect@can0:3", &error)) << error;
            ASSERT_TRUE(sim.Start(&error)) << error;
            sim.Note("an event of the site");
            unit.Send(Unit(3, 0x50, {}));
            EXPECT_EQ(6u, unit.Heard().size());
            EXPECT_EQ(bKeep, sim.WaitTrace(" can0 D 1083507E 8 0001000000640000", 0, bKeep ? 5000 : 300));
            EXPECT_EQ(bKeep ? 8u : 0u, sim.TraceSize()) << "the note, the probe and its six answers";
        }
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        ASSERT_EQ(8u, lines.size());
        EXPECT_TRUE(zevtest::TextPattern("[0-9]+ an event of the site").Matches(lines[0])) << lines[0];
        EXPECT_TRUE(zevtest::TextPattern("[0-9]+ can0 U 108350FE 0").Matches(lines[1])) << lines[1];
    }
}

TEST_F(DevsimBusTest, TwoSimulatorsOnOneBusHearEachOthersBursts)
{
    constexpr unsigned kEach = 40;
    Member unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator a;
    devsim::Simulator b;
    std::string error;
    for (unsigned i = 1; i <= kEach; ++i) {
        ASSERT_TRUE(a.Add("can-rect@can0:" + std::to_string(i), &error)) << error;
        ASSERT_TRUE(b.Add("can-rect@can0:" + std::to_string(kEach + i), &error)) << error;
    }
    ASSERT_TRUE(a.Start(&error)) << error;
    ASSERT_TRUE(b.Start(&error)) << error;
    std::atomic<bool> bDone{false};
    std::atomic<size_t> uHeard{0};
    std::thread reader([&] {
        while (!bDone) {
            uHeard += unit.Heard(100, 100).size();
        }
    });
    devsim::Claim request;
    request.src = 100;
    request.prev = 100;
    request.addr = 100;
    request.mode = 1;
    unit.Send(devsim::ClaimFrame(request));
    const bool bAll = zevtest::Eventually([&] {
        return uHeard >= 2 * kEach && AnswersHeard(a, kEach + 1, 2 * kEach) == kEach &&
               AnswersHeard(b, 1, kEach) == kEach;
    });
    bDone = true;
    reader.join();
    EXPECT_TRUE(bAll);
    EXPECT_EQ(2 * kEach, uHeard.load()) << "the unit hears every answer";
    EXPECT_EQ(kEach, AnswersHeard(a, kEach + 1, 2 * kEach)) << "the first hears every answer of the second";
    EXPECT_EQ(kEach, AnswersHeard(b, 1, kEach)) << "the second hears every answer of the first";
}

/* What a non-blocking read gave, from the first byte (waited for up to iFirstMs) until iQuietMs passed without one. */
template <typename ReadFn>
Bytes Gather(ReadFn read, int iFirstMs, int iQuietMs)
{
    Bytes out;
    auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - last <
           std::chrono::milliseconds(out.empty() ? std::max(iFirstMs, iQuietMs) : iQuietMs)) {
        u8 au8[64];
        ssize_t n = read(au8, sizeof(au8));
        if (n > 0) {
            out.insert(out.end(), au8, au8 + n);
            last = std::chrono::steady_clock::now();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return out;
}

/* A master on a board line played by the test: address bytes with mark parity. */
class Master {
public:
    explicit Master(const char *pszNode) : m_iFd(BRD_SerialOpen(pszNode)) { Parity(false); }
    ~Master() { BRD_SerialClose(m_iFd); }
    void Parity(bool bMark)
    {
        termios tio{};
        BRD_SerialGetAttr(m_iFd, &tio);
        tio.c_cflag |= PARENB | CMSPAR;
        if (bMark) {
            tio.c_cflag |= PARODD;
        } else {
            tio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        }
        BRD_SerialSetAttr(m_iFd, &tio);
    }
    void Address(u8 u8Byte)
    {
        Parity(true);
        BRD_SerialWrite(m_iFd, &u8Byte, 1);
        Parity(false);
    }
    void Data(const Bytes &b) { BRD_SerialWrite(m_iFd, b.data(), b.size()); }
    /* What came, from the first byte (waited for up to iFirstMs) until iQuietMs passed without one. */
    Bytes Read(int iFirstMs = 10000, int iQuietMs = 200)
    {
        return Gather([this](u8 *pu8, size_t n) { return BRD_SerialRead(m_iFd, pu8, n); }, iFirstMs, iQuietMs);
    }

private:
    int m_iFd;
};

class DevsimLineTest : public zevtest::BoardTest {};

TEST_F(DevsimLineTest, SlavesEchoAcknowledgeAnswerAndRejoinANewLine)
{
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("listen@ttyS2:5", &error)) << error;
    ASSERT_TRUE(sim.Add("listen@CC02:7", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;   /* before the line exists */
    for (int iRound = 0; iRound < 2; ++iRound) {
        Master master("/dev/ttyS2");
        /* a frame for 5: echo 05, then ACK. The line keeps the address until
         * the simulator has found it (the unit holds the terminal's peer end
         * open), however late: one echo, once. */
        master.Address(0xC5);
        EXPECT_EQ((Bytes{0x05}), master.Read()) << "round " << iRound;
        master.Data({0x00, 0x04, 0xC8, 0x01, 0xFF, 0xFF, 0xCB});
        EXPECT_EQ((Bytes{0x7F}), master.Read()) << "round " << iRound;
        /* a bad sum: NAK */
        master.Address(0xC7);
        EXPECT_EQ((Bytes{0x07}), master.Read());
        master.Data({0x00, 0x04, 0xC8, 0x02, 0x00, 0x01, 0x00});
        EXPECT_EQ((Bytes{0x70}), master.Read());
        /* polls: 5 answers with its frame, 7 has nothing, 9 is nobody */
        master.Address(0x25);
        EXPECT_EQ((Bytes{0x05, 0x00, 0x04, 0xC8, 0x01, 0xFF, 0xFF, 0xCB}), master.Read());
        master.Data({0x70});   /* NAK: again with 0x20 */
        EXPECT_EQ((Bytes{0x25, 0x00, 0x04, 0xC8, 0x01, 0xFF, 0xFF, 0xCB}), master.Read());
        master.Data({0x7F});
        master.Address(0x25);
        EXPECT_EQ((Bytes{0x73}), master.Read()) << "acknowledged: nothing more";
        master.Address(0x27);
        EXPECT_EQ((Bytes{0x73}), master.Read());
        master.Address(0x29);
        master.Address(0xC9);
        EXPECT_TRUE(master.Read(300).empty());
        /* a bad length is given up at its length bytes */
        master.Address(0xC5);
        EXPECT_EQ((Bytes{0x05}), master.Read());
        master.Data({0x00, 0x03});
        EXPECT_TRUE(master.Read(300).empty());
    }
    EXPECT_TRUE(sim.WaitTrace("CC02 U 05 C801 FFFF", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("CC02 D 05 C801 FFFF", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("CC02 U bad 070004C80200010", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("CC02 U bad 050003", 0, 1000));
    size_t uAt = 0;
    ASSERT_TRUE(sim.WaitTrace("CC02 U 05 C801 FFFF", 0, 1000, &uAt));
    EXPECT_TRUE(sim.WaitTrace("CC02 U 05 C801 FFFF", uAt + 1, 1000)) << "the second line was served";
}

/* A pseudo-terminal of another program on the host, raw, its peer end held
 * open as a unit holds its line's. */
class OtherTerminal {
public:
    ~OtherTerminal()
    {
        for (int iFd : {m_iMaster, m_iPeer}) {
            if (iFd >= 0) {
                close(iFd);
            }
        }
    }
    /* Takes the terminal of the name ("/dev/pts/N") once it is free, holding
     * the lower numbers meanwhile (the host gives the lowest one free); false
     * when it stays another's. */
    bool Take(const std::string &name)
    {
        const unsigned long ulWant = strtoul(name.c_str() + strlen("/dev/pts/"), nullptr, 10);
        std::vector<int> held;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_iMaster < 0 && held.size() < 256 && std::chrono::steady_clock::now() < deadline) {
            const int iFd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            char szName[64];
            if (iFd < 0 || ptsname_r(iFd, szName, sizeof(szName)) != 0) {
                if (iFd >= 0) {
                    close(iFd);
                }
                break;
            }
            const unsigned long ulGot = strtoul(szName + strlen("/dev/pts/"), nullptr, 10);
            if (ulGot == ulWant) {
                m_iMaster = iFd;
            } else if (ulGot < ulWant) {
                held.push_back(iFd);
            } else {
                /* the number is another's for now */
                close(iFd);
                for (int iHeld : held) {
                    close(iHeld);
                }
                held.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        for (int iHeld : held) {
            close(iHeld);
        }
        if (m_iMaster < 0) {
            return false;
        }
        /* raw before anyone can open it (the settings of a terminal's master are its peer end's) */
        termios tio{};
        tcgetattr(m_iMaster, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_iMaster, TCSANOW, &tio);
        if (grantpt(m_iMaster) != 0 || unlockpt(m_iMaster) != 0) {
            return false;
        }
        m_iPeer = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return m_iPeer >= 0;
    }
    void Write(const Bytes &b) { ASSERT_EQ(static_cast<ssize_t>(b.size()), write(m_iMaster, b.data(), b.size())); }
    /* What came back to the program, and what waits at the peer end. */
    Bytes Read(int iFirstMs) { return FromFd(m_iMaster, iFirstMs); }
    Bytes Waiting() { return FromFd(m_iPeer, 0); }

private:
    static Bytes FromFd(int iFd, int iFirstMs)
    {
        return Gather([iFd](u8 *pu8, size_t n) { return read(iFd, pu8, n); }, iFirstMs, 50);
    }
    int m_iMaster = -1;
    int m_iPeer = -1;
};

/* Once the unit closed a line, its link stays while the number of its
 * terminal is free for any program's. Whether the simulator saw the line
 * end or started after it had ended, it does not open that program's
 * terminal through the old link (and take and answer its bytes); it goes on
 * to the unit's next line. */
TEST_F(DevsimLineTest, ALineThatEndedIsNotOpenedAgainThroughItsLink)
{
    struct Case {
        const char *pszWhat;
        bool bSimThrough;   /* the simulator running while the line was there */
    };
    const Case kCases[] = {
        {"the simulator saw the line end", true},
        {"the simulator started after the line had ended", false},
    };
    const std::string link = zevtest::HostPath("/sim/tty/ttyS2");
    for (const Case &c : kCases) {
        devsim::Simulator sim;
        std::string error;
        ASSERT_TRUE(sim.Add("listen@ttyS2:5", &error)) << error;
        if (c.bSimThrough) {
            ASSERT_TRUE(sim.Start(&error)) << error;
        }
        char szOld[64] = {};
        struct stat stLink {};
        {
            Master master("/dev/ttyS2");
            ASSERT_GT(readlink(link.c_str(), szOld, sizeof(szOld) - 1), 0);
            ASSERT_EQ(0, lstat(link.c_str(), &stLink));
            if (c.bSimThrough) {
                master.Address(0xC5);
                ASSERT_EQ((Bytes{0x05}), master.Read()) << c.pszWhat;
            }
        }
        /* the other program's terminal is made after the link, on the host's clock of file times */
        ASSERT_TRUE(zevtest::Eventually([&] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
            return now.tv_sec != stLink.st_ctim.tv_sec ? now.tv_sec > stLink.st_ctim.tv_sec
                                                       : now.tv_nsec > stLink.st_ctim.tv_nsec;
        }));
        OtherTerminal other;
        if (!other.Take(szOld)) {
            GTEST_SKIP() << szOld << " stayed another program's";
        }
        other.Write({0xFF, 0x00, 0xC5});   /* an address for 5 in the board's ninth-bit form */
        if (!c.bSimThrough) {
            ASSERT_TRUE(sim.Start(&error)) << error;
        }
        EXPECT_TRUE(other.Read(300).empty()) << c.pszWhat << ": answered on " << szOld;
        Master master("/dev/ttyS2");
        master.Address(0xC5);
        EXPECT_EQ((Bytes{0x05}), master.Read()) << c.pszWhat << ": the next line";
        EXPECT_EQ((Bytes{0xFF, 0x00, 0xC5}), other.Waiting()) << c.pszWhat << ": the bytes on " << szOld << " were taken";
    }
}

/* One frame to the slave at u8Addr and its answer at the next poll (acknowledged), as plain bytes of the line. */
Bytes Ask(Master &master, u8 u8Addr, u16 u16Cmd, const Bytes &data)
{
    Bytes frame = {static_cast<u8>((data.size() + 2) >> 8), static_cast<u8>(data.size() + 2),
                   static_cast<u8>(u16Cmd >> 8), static_cast<u8>(u16Cmd)};
    frame.insert(frame.end(), data.begin(), data.end());
    u8 u8Sum = 0;
    for (u8 b : frame) {
        u8Sum = static_cast<u8>(u8Sum + b);
    }
    frame.push_back(u8Sum);
    /* bytes until the count is there (or, for an answer, its length says it is whole); a generous limit */
    auto gather = [&](bool bAnswer, size_t uCount) {
        Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (bAnswer && got.size() >= 1 && got[0] == 0x73) {
                break;
            }
            if (bAnswer && got.size() >= 3) {
                uCount = static_cast<size_t>((got[1] << 8) | got[2]) + 4u;
            }
            if (got.size() >= uCount) {
                break;
            }
            Bytes more = master.Read(10);
            got.insert(got.end(), more.begin(), more.end());
        }
        return got;
    };
    master.Address(static_cast<u8>(0xC0 + u8Addr));
    (void)gather(false, 1);   /* the echo */
    master.Data(frame);
    (void)gather(false, 1);   /* the acknowledgement */
    master.Address(static_cast<u8>(0x20 + u8Addr));
    Bytes answer = gather(true, 1);
    if (answer.size() > 1) {
        master.Data({0x7F});
    }
    return answer;
}

TEST_F(DevsimLineTest, MasterSlaveRectifierAnswersTheScanAndThePollsAndKeepsWhatItIsSent)
{
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("msp-rect@CC02:3,class=2,sfid=6,ver=1.05,sn=ABC,volt=54,curr=20", &error)) << error;
    ASSERT_TRUE(sim.Add("msp-rect@ttyS2:4,class=none,silent=1", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    Master master("/dev/ttyS2");
    Bytes a = Ask(master, 3, 0xC845, {0xFF, 0xFF});
    EXPECT_EQ((Bytes{0x03, 0x00, 0x06, 0xC8, 0x45, 0xFF, 0xFF, 0x00, 0x02, 0x13}), a);
    a = Ask(master, 3, 0xC802, {0xFF, 0xFF});
    ASSERT_EQ(3u + 49u + 1u, a.size());
    EXPECT_EQ(0x31, a[2]) << "L = 49";
    EXPECT_EQ(1, a[5 + 3]);
    EXPECT_EQ(5, a[5 + 4]);
    EXPECT_EQ(6, a[5 + 45]) << "type code";
    a = Ask(master, 3, 0xC841, {0xFF, 0xFF});
    ASSERT_EQ(3u + 46u + 1u, a.size());
    EXPECT_EQ("24-06-15", std::string(a.begin() + 5 + 8, a.begin() + 5 + 16));
    EXPECT_EQ("ABC00000000000000000", std::string(a.begin() + 5 + 21, a.begin() + 5 + 41));
    EXPECT_EQ(0, a[5 + 43]) << "AC input present";
    a = Ask(master, 3, 0xC824, {0xFF, 0xFF});
    EXPECT_EQ((Bytes{0x03, 0x00, 0x09, 0xC8, 0x24, 0xFF, 0xFF, 0x00, 0x15, 0x18, 0x07, 0xD0}),
              Bytes(a.begin(), a.end() - 1)) << "54 V, 20 A";
    a = Ask(master, 3, 0xC829, {0xFF, 0xFF, 0x01, 0x00});
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xAA, 0x00}), Bytes(a.begin() + 5, a.end() - 1)) << "off";
    EXPECT_EQ("0", sim.Get("ttyS2:3", "on"));
    a = Ask(master, 3, 0xC824, {0xFF, 0xFF});
    EXPECT_EQ(0x00, a[10]);
    EXPECT_EQ(0x00, a[11]) << "no current while off";
    a = Ask(master, 3, 0xC842, {0xFF, 0xFF, 0x14, 0xE6, 0x17, 0xD4});
    EXPECT_EQ("FFFF14E617D4", sim.Get("ttyS2:3", "0xC842"));
    EXPECT_EQ("1", sim.Get("ttyS2:3", "n0xC842"));
    EXPECT_EQ("2", sim.Get("ttyS2:3", "polls"));
    /* no class answer; one poll answered, then silence */
    EXPECT_EQ((Bytes{0x73}), Ask(master, 4, 0xC845, {0xFF, 0xFF}));
    EXPECT_EQ(12u, Ask(master, 4, 0xC823, {0xFF, 0xFF}).size());
    EXPECT_EQ((Bytes{0x73}), Ask(master, 4, 0xC823, {0xFF, 0xFF}));
    EXPECT_TRUE(sim.WaitTrace("CC02 U 03 C842 FFFF14E617D4", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("CC02 D 03 C845 FFFF0002", 0, 1000));
}

/* A line runs at 9600 bit/s with 11 bits a character (start, eight data, the
 * ninth, stop): an answer has not arrived before the wire carried the poll
 * and the answer. Lower bounds only; a busy host only adds to them. */
TEST_F(DevsimLineTest, AnswersArriveNoSoonerThanTheWireCarriesThem)
{
    ASSERT_EQ(nullptr, getenv("ZEV_TIME_SCALE")) << "the line's speed is board time";
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("msp-rect@ttyS2:3", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    Master master("/dev/ttyS2");
    using Ms = std::chrono::duration<double, std::milli>;
    const double dCharMs = 11.0 / 9600.0 * 1000.0;
    /* the characters of a poll's answer as they come; how long after the poll the last one came */
    auto poll = [&](size_t uChars, double *pdMs) {
        Bytes got;
        const auto tpPoll = std::chrono::steady_clock::now();
        auto tpLast = tpPoll;
        master.Address(0x20 + 3);
        while (got.size() < uChars && std::chrono::steady_clock::now() - tpPoll < std::chrono::seconds(10)) {
            const Bytes more = master.Read(1, 0);
            if (!more.empty()) {
                tpLast = std::chrono::steady_clock::now();
                got.insert(got.end(), more.begin(), more.end());
            }
        }
        *pdMs = Ms(tpLast - tpPoll).count();
        return got;
    };
    double dMs = 0;
    /* nothing queued: the poll and its 's' */
    EXPECT_EQ((Bytes{0x73}), poll(1, &dMs));
    EXPECT_GE(dMs, 2 * dCharMs);
    struct Case {
        u16 u16Cmd;
        size_t uAnswer;   /* characters of the answer frame */
    };
    const Case kCases[] = {{0xC845, 10}, {0xC802, 53}};
    for (const Case &c : kCases) {
        /* the frame asked for (echo and acknowledgement collected), then the poll for its answer */
        master.Address(0xC0 + 3);
        ASSERT_EQ((Bytes{3}), master.Read(5000, 0));
        u8 u8Sum = 0;
        Bytes frame = {0x00, 0x04, static_cast<u8>(c.u16Cmd >> 8), static_cast<u8>(c.u16Cmd), 0xFF, 0xFF};
        for (u8 b : frame) {
            u8Sum = static_cast<u8>(u8Sum + b);
        }
        frame.push_back(u8Sum);
        master.Data(frame);
        ASSERT_EQ((Bytes{0x7F}), master.Read(5000, 0));
        const Bytes answer = poll(c.uAnswer, &dMs);
        ASSERT_EQ(c.uAnswer, answer.size()) << std::hex << c.u16Cmd;
        EXPECT_GE(dMs, (1 + c.uAnswer) * dCharMs) << std::hex << c.u16Cmd;
        master.Data({0x7F});
    }
}

TEST_F(DevsimLineTest, MiniLithiumModuleAnswersItsVersionMeasurementsAndAlarms)
{
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("msp-minili@CC05:27,volt=51.5,curr=-10,soc=64,state=2,tmax=31,tmin=-3,ver=2.05,"
                        "alarms=0100000200000000000000000000000003",
                        &error))
        << error;
    ASSERT_TRUE(sim.Add("msp-minili@ttyS5:28,silent=1", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    Master master("/dev/ttyS5");
    Bytes a = Ask(master, 27, 0xC202, {0xFF, 0xFF});
    EXPECT_EQ((Bytes{27, 0x00, 0x07, 0xC2, 0x02, 0xFF, 0xFF, 0x00, 2, 5}), Bytes(a.begin(), a.end() - 1));
    a = Ask(master, 27, 0xC210, {0xFF, 0xFF});
    /* 51.5 = 0x424E0000, -10 = 0xC1200000, -3 and 31 as s16 */
    EXPECT_EQ((Bytes{27, 0x00, 0x13, 0xC2, 0x10, 0xFF, 0xFF, 0x00, 2, 0x42, 0x4E, 0x00, 0x00, 0xC1, 0x20, 0x00, 0x00,
                     64, 0xFF, 0xFD, 0x00, 31}),
              Bytes(a.begin(), a.end() - 1));
    a = Ask(master, 27, 0xC211, {0xFF, 0xFF});
    ASSERT_EQ(5u + 3u + 17u + 1u, a.size());
    EXPECT_EQ(1, a[8]);
    EXPECT_EQ(2, a[11]);
    EXPECT_EQ(3, a[24]);
    EXPECT_EQ("1", sim.Get("ttyS5:27", "polls"));
    /* one measurement answered, then silence */
    EXPECT_EQ(23u, Ask(master, 28, 0xC210, {0xFF, 0xFF}).size());
    EXPECT_EQ((Bytes{0x73}), Ask(master, 28, 0xC210, {0xFF, 0xFF}));
    EXPECT_TRUE(sim.WaitTrace("CC05 U 1B C210 FFFF", 0, 1000));
}

class DevsimProgramTest : public zevtest::BoardTest {
protected:
    static std::string Tool() { return std::string(ZEV_BIN_DIR) + "/devsim"; }
    size_t Members()
    {
        size_t n = 0;
        DIR *pDir = opendir(zevtest::HostPath("/sim/can/can0").c_str());
        while (dirent *pEnt = (pDir != nullptr) ? readdir(pDir) : nullptr) {
            n += (pEnt->d_name[0] != '.') ? 1 : 0;
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        return n;
    }
};

TEST_F(DevsimProgramTest, ServesTheBoardForItsTimeAndWritesTheTrace)
{
    std::string trace = zevtest::HostPath("/sim/devsim.trace");
    pid_t pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_strRoot, "--trace", trace, "--for", "3",
                                             "can-rect@can0:3", "listen@ttyS2:5"});
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Members() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(1u, Members()) << "devsim joined can0";
    /* a unit that comes, goes and comes again is served each time */
    for (int iRound = 0; iRound < 2; ++iRound) {
        Member unit;
        unit.Send(Unit(3, 0x50, {}));
        EXPECT_EQ(6u, unit.Heard().size()) << "round " << iRound;
    }
    int iStatus = zevtest::WaitChild(pid, 10000);
    ASSERT_TRUE(WIFEXITED(iStatus)) << iStatus;
    EXPECT_EQ(0, WEXITSTATUS(iStatus));
    EXPECT_EQ(0u, Members()) << "it left the bus";

    std::ifstream in(trace);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    ASSERT_EQ(14u, lines.size()) << "two probes and their six answers each";
    const zevtest::TextPattern kForm("[0-9]+ can0 [UD] [0-9A-F]{8} [0-8]( [0-9A-F]+)?");
    for (const std::string &l : lines) {
        EXPECT_TRUE(kForm.Matches(l)) << l;
    }
    EXPECT_NE(std::string::npos, lines[0].find(" can0 U 108350FE 0"));
    EXPECT_NE(std::string::npos, lines[1].find(" can0 D 1083507E 8 0001000000640000"));
}

TEST_F(DevsimProgramTest, PlaysAnEventIntoTheSiteRunningOnTheBoard)
{
    const std::string site = zevtest::HostPath("/site");
    {
        std::ofstream out(site);
        out << "device can-rect@can0:3\nevent mains-fail set can-rect ac=0,status=0x20000000\n";
    }
    pid_t pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_strRoot, "--site", site, "--lay-out"});
    ASSERT_GT(pid, 0);
    int iStatus = zevtest::WaitChild(pid, 10000);
    ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    const std::string trace = zevtest::HostPath("/sim/devsim.trace");
    pid_t site_pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_strRoot, "--site", site, "--trace", trace});
    ASSERT_GT(site_pid, 0);

    /* the sender is told once the site took it; an event the site lacks is refused */
    pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_strRoot, "--event", "mains-fail"});
    iStatus = zevtest::WaitChild(pid, 60000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", m_strRoot, "--event", "fire"});
    iStatus = zevtest::WaitChild(pid, 60000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 2) << iStatus;

    /* the rectifier answers with its AC failure */
    Member unit;
    unit.Send(Unit(3, 0x40, kZero8));
    std::vector<CanFrame> got = unit.Heard();
    ASSERT_EQ(15u, got.size());
    EXPECT_EQ(0x20000000u, Be32(*Row(got, 0x183)));
    EXPECT_EQ(0u, Be32(*Row(got, 0x178)));
    kill(site_pid, SIGTERM);
    iStatus = zevtest::WaitChild(site_pid, 10000);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(zevtest::FindsPattern(text, "(^|\n)[0-9]+ event mains-fail\n")) << text;
}

/* The simulator takes no board root the unit would refuse: / or a folder
 * holding the host's own /usr or /etc. Nothing is made there. */
TEST_F(DevsimProgramTest, RefusesABoardRootHoldingTheHostsSystem)
{
    zevtest::TempDir holder("holder");
    ASSERT_FALSE(holder.Path().empty());
    const std::string etcLinked = holder.Path() + "/board";
    ASSERT_EQ(0, mkdir(etcLinked.c_str(), 0755));
    ASSERT_EQ(0, symlink("/etc", (etcLinked + "/etc").c_str()));
    for (const std::string &board : {std::string("/"), etcLinked}) {
        pid_t pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", board, "--for", "1", "listen@can0"});
        ASSERT_GT(pid, 0);
        int iStatus = zevtest::WaitChild(pid, 10000);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 2) << board << ": " << iStatus;
        pid = zevtest::SpawnChild(Tool(), {Tool(), "--board", board, "--event", "mains-fail"});
        ASSERT_GT(pid, 0);
        iStatus = zevtest::WaitChild(pid, 10000);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 2) << board << ": " << iStatus;
    }
    struct stat st {};
    EXPECT_NE(0, lstat((etcLinked + "/sim").c_str(), &st)) << "the simulator laid out its board there";
}

TEST_F(DevsimProgramTest, RefusesBadArguments)
{
    const std::vector<std::vector<std::string>> kCases = {
        {"--board", m_strRoot, "--event"},
        {"--board", m_strRoot, "--event", "mains-fail", "listen@can0"},
        {"--board", m_strRoot, "--event", "mains-fail", "--for", "3"},
        {"--board", m_strRoot},                                   /* no device */
        {"can-rect@can0:3"},                                      /* no board */
        {"--board", m_strRoot, "can-rect@can0:3,volt=x"},
        {"--board", m_strRoot, "--for", "-1", "listen@can0"},
        {"--board", m_strRoot, "--bogus", "listen@can0"},
        {"--board", m_strRoot, "listen@can0", "--for"},
    };
    for (const auto &args : kCases) {
        std::vector<std::string> argv = {Tool()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = zevtest::SpawnChild(Tool(), argv);
        ASSERT_GT(pid, 0);
        int iStatus = zevtest::WaitChild(pid, 5000);
        ASSERT_TRUE(WIFEXITED(iStatus));
        EXPECT_EQ(2, WEXITSTATUS(iStatus)) << argv.back();
    }
}

}  // namespace
