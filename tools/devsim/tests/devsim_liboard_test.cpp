/*
 * The simulator's lithium battery board on a board's bus against a member
 * played by the test: its desc, the identity items, the poll answers and
 * their per-item keys, what it keeps of the unit's frames, silence and the
 * restart frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

#include "board.h"
#include "board_fixture.h"
#include "devsim.h"
#include "devsim_wire.h"

namespace {

using devsim::Bytes;
using devsim::CanFrame;

/* A member of can0 played by the test. */
class LiUnit {
public:
    LiUnit() : m_iFd(BRD_CanJoin(nullptr, 0)) {}
    ~LiUnit() { BRD_CanClose(m_iFd); }
    bool Good() const { return m_iFd >= 0; }
    void Send(u8 u8Addr, u8 u8Key, const Bytes &data, u8 u8Proto = 0x37, u8 u8Flag = 1)
    {
        devsim::RawFields r;
        r.proto = u8Proto;
        r.addr = u8Addr;
        r.key = u8Key;
        r.flag = u8Flag;
        r.data = data;
        u8 au8[16];
        devsim::CanToWire(devsim::RawFrame(r), au8);
        ASSERT_EQ(16, BRD_CanSend(m_iFd, au8, sizeof(au8)));
    }
    /* The next u32Count frames (fewer when none comes for 5 s). */
    std::vector<CanFrame> Heard(u32 u32Count)
    {
        std::vector<CanFrame> out;
        pollfd stPoll{m_iFd, POLLIN, 0};
        while (out.size() < u32Count && poll(&stPoll, 1, 5000) == 1) {
            u8 au8[16];
            CanFrame f;
            if (recv(m_iFd, au8, sizeof(au8), MSG_DONTWAIT) == 16 && devsim::CanFromWire(au8, 16, &f)) {
                out.push_back(f);
            }
        }
        return out;
    }
    /* True when nothing comes within a short while. */
    bool Quiet()
    {
        pollfd stPoll{m_iFd, POLLIN, 0};
        return poll(&stPoll, 1, 300) == 0;
    }

private:
    int m_iFd;
};

u16 ItemOf(const CanFrame &f) { return static_cast<u16>(((f.data[0] & 0x0F) << 8) | f.data[1]); }
u16 Word(const CanFrame &f) { return static_cast<u16>((f.data[2] << 8) | f.data[3]); }
u32 Long(const CanFrame &f) { return (u32(f.data[4]) << 24) | (u32(f.data[5]) << 16) | (u32(f.data[6]) << 8) | f.data[7]; }
float Float(const CanFrame &f)
{
    const u32 u32 = Long(f);
    float fl = 0;
    memcpy(&fl, &u32, 4);
    return fl;
}
const CanFrame *Find(const std::vector<CanFrame> &frames, u16 u16Item)
{
    for (const CanFrame &f : frames) {
        if (ItemOf(f) == u16Item) {
            return &f;
        }
    }
    return nullptr;
}

const Bytes kZeros(8, 0);

class DevsimLiBoardTest : public zevtest::BoardTest {};

TEST(DevsimLiBoardDesc, KeysAndDefaults)
{
    struct Case {
        const char *pszText;
        bool bOk;
        const char *pszKey;
        const char *pszValue;
    };
    const Case kCases[] = {
        {"can-liboard@can0:3", true, "S", "0xE003"},
        {"can-liboard@can0:3", true, "T", "0x16580003"},
        {"can-liboard@can0:3", true, "switch", "3"},
        {"can-liboard@can0:3,S=0xE0AA,T=0x11A00001,switch=9,volt=53.5", true, "volt", "53.5"},
        {"can-liboard@can1:16,0x103=1", true, "0x103", "1"},
        {"can-liboard@can0:2,0x107=51.25,silent=3", true, "0x107", "51.25"},
        {"can-liboard@can0", false, nullptr, nullptr},
        {"can-liboard@ttyS2:3", false, nullptr, nullptr},
        {"can-liboard@can0:3,0x1000=1", false, nullptr, nullptr},
        {"can-liboard@can0:3,0x103=x", false, nullptr, nullptr},
        {"can-liboard@can0:3,cells=-1", false, nullptr, nullptr},
        {"can-liboard@can0:3,bogus=1", false, nullptr, nullptr},
        {"can-rect@can0:3,0x103=1", false, nullptr, nullptr},   /* item keys are the board's */
    };
    for (const Case &c : kCases) {
        devsim::DeviceDesc desc;
        std::string error;
        ASSERT_EQ(c.bOk, devsim::ParseDevice(c.pszText, &desc, &error)) << c.pszText << " " << error;
        if (c.bOk) {
            EXPECT_EQ(c.pszValue, desc.keys[c.pszKey]) << c.pszText;
        }
    }
}

TEST_F(DevsimLiBoardTest, AnswersQueriesAndPollsAndKeepsWhatItIsSent)
{
    LiUnit unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-liboard@can0:4,S=0xE0A4,T=0x11A40009,switch=12,volt=53.5,soc=77,soh=91,cells=3.3,0x103=1,0x10F=0x800",
                        &error))
        << error;
    ASSERT_TRUE(sim.Start(&error)) << error;

    /* an address query: items 1-8 under key 0x50 at address 4 */
    unit.Send(4, 0x50, kZeros);
    std::vector<CanFrame> got = unit.Heard(8);
    ASSERT_EQ(8u, got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(0x1B84507Eu, got[i].id) << "protocol 0x37, address 4, key 0x50, flag clear";
        EXPECT_EQ(i + 1, got[i].data[1]);
        EXPECT_EQ(0, got[i].data[0] >> 4);
    }
    EXPECT_EQ(0xE0A4, Word(got[1]));
    EXPECT_EQ(0x11A40009u, Long(got[1]));
    EXPECT_EQ("ZEVKAP", std::string(got[2].data + 2, got[2].data + 8));
    EXPECT_EQ("000004", std::string(got[3].data + 2, got[3].data + 8));
    EXPECT_EQ(1, got[4].data[5]) << "major";
    EXPECT_EQ(7, got[4].data[7]) << "minor";
    EXPECT_EQ(12, got[5].data[3]) << "the address switch";
    EXPECT_FLOAT_EQ(100.0f, Float(got[7])) << "rated capacity";
    EXPECT_TRUE(sim.WaitTrace("can0 U 1B8450FE 8 0000000000000000", 0, 5000));

    /* poll A: items 0x102-0x10F */
    unit.Send(4, 0x40, kZeros);
    got = unit.Heard(14);
    ASSERT_EQ(14u, got.size());
    EXPECT_EQ(0x1B84407Eu, got[0].id);
    EXPECT_EQ(5, Word(*Find(got, 0x102)));
    EXPECT_EQ(1, Word(*Find(got, 0x103))) << "its own key";
    EXPECT_FLOAT_EQ(53.5f, Float(*Find(got, 0x107)));
    EXPECT_EQ(77, Word(*Find(got, 0x109)));
    EXPECT_EQ(0x800u, Long(*Find(got, 0x10F)));
    /* poll B: cells, temperatures, state of health */
    unit.Send(4, 0x60, kZeros);
    got = unit.Heard(35);
    ASSERT_EQ(35u, got.size());
    EXPECT_FLOAT_EQ(3.3f, Float(*Find(got, 0x160)));
    EXPECT_FLOAT_EQ(3.3f, Float(*Find(got, 0x16F)));
    EXPECT_EQ(25, Word(*Find(got, 0x15F)));
    EXPECT_EQ(91, Word(*Find(got, 0x172)));
    EXPECT_EQ("2", sim.Get("can0:4", "polls"));

    /* a key changed while running */
    ASSERT_TRUE(sim.Set("can0:4", "0x107", "48.5", &error)) << error;
    unit.Send(4, 0x40, kZeros);
    got = unit.Heard(14);
    ASSERT_EQ(14u, got.size());
    EXPECT_FLOAT_EQ(48.5f, Float(*Find(got, 0x107)));

    /* not for it: another address, another protocol, another device's answer */
    unit.Send(5, 0x40, kZeros);
    unit.Send(4, 0x40, kZeros, 0x21);
    unit.Send(4, 0x40, kZeros, 0x37, 0);
    EXPECT_TRUE(unit.Quiet());

    /* the clock, the date and controls (to its address or to 0) are kept, not answered */
    unit.Send(4, 0x81, {0x01, 0x00, 26, 12, 11, 14, 40, 0});
    unit.Send(4, 0x81, {0x01, 0x01, 10, 1, 1, 0, 0, 0});
    unit.Send(0, 0x80, {0x01, 0x35, 0x00, 0x01, 0, 0, 0, 0});
    unit.Send(4, 0x80, {0x01, 0x36, 0x00, 0x01, 0, 0, 0, 0});
    EXPECT_TRUE(unit.Quiet());
    ASSERT_TRUE(sim.WaitTrace("can0 U 1B8480FE 8 0136000100000000", 0, 5000));
    EXPECT_EQ("01001A0C0B0E2800", sim.Get("can0:4", "clock"));
    EXPECT_EQ("01010A0101000000", sim.Get("can0:4", "date"));
    EXPECT_EQ("1", sim.Get("can0:4", "0x135"));
    EXPECT_EQ("1", sim.Get("can0:4", "0x136"));

    /* restart: protocol 0x36, key 0x10 */
    ASSERT_TRUE(sim.Set("can0:4", "restart", "1", &error)) << error;
    got = unit.Heard(1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x1B04107Eu, got[0].id);

    /* silent=1: one more answered, then nothing */
    ASSERT_TRUE(sim.Set("can0:4", "silent", "1", &error)) << error;
    unit.Send(4, 0x50, kZeros);
    EXPECT_EQ(8u, unit.Heard(8).size());
    unit.Send(4, 0x40, kZeros);
    unit.Send(4, 0x50, kZeros);
    EXPECT_TRUE(unit.Quiet());
}

/* The board as the first power-on drives it: switched off and not ready at first, the switch command
 * becomes its run state, the first power-on command makes it ready and switches it off, and the end of the
 * first power-on is acknowledged and takes the ready flag back; a key given while running holds until the
 * next control. */
TEST_F(DevsimLiBoardTest, ControlsDriveTheRunStateTheReadyFlagAndTheAcknowledgement)
{
    LiUnit unit;
    ASSERT_TRUE(unit.Good());
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-liboard@can0:6,0x102=4", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;

    struct Step {
        u8 u8Addr;           /* the control's address: the board's or 0 */
        u16 u16Control;      /* 0: no control, only a poll */
        u8 u8Value;
        u16 u16Run, u16Ready, u16Ack;   /* poll A items 0x102, 0x103, 0x105 after it */
    };
    const Step kSteps[] = {
        {6, 0,     0, 4, 0, 0},   /* as configured: off, not ready */
        {6, 0x103, 1, 4, 1, 0},   /* first power-on command: ready, off */
        {6, 0x102, 5, 5, 1, 0},   /* switched on */
        {0, 0x102, 4, 4, 1, 0},   /* off again by a broadcast */
        {6, 0x102, 5, 5, 1, 0},
        {6, 0x135, 1, 5, 1, 0},   /* other controls change no answer */
        {6, 0x105, 1, 5, 0, 1},   /* the end of the first power-on: acknowledged, no longer ready */
        {6, 0x103, 1, 4, 1, 1},   /* a new first power-on: ready again, and off until switched on */
        {6, 0x102, 5, 5, 1, 1},
        {6, 0x103, 0, 5, 0, 1},   /* 0 is no first power-on: not ready, the switch stays */
        {6, 0x105, 0, 5, 0, 0},   /* 0 ends nothing */
    };
    for (const Step &st : kSteps) {
        if (st.u16Control != 0) {
            unit.Send(st.u8Addr, 0x80, {static_cast<u8>(st.u16Control >> 8), static_cast<u8>(st.u16Control), 0,
                                        st.u8Value, 0, 0, 0, 0});
        }
        unit.Send(6, 0x40, kZeros);
        const std::vector<CanFrame> got = unit.Heard(14);
        ASSERT_EQ(14u, got.size()) << std::hex << st.u16Control;
        EXPECT_EQ(st.u16Run, Word(*Find(got, 0x102))) << std::hex << st.u16Control << " " << int(st.u8Value);
        EXPECT_EQ(st.u16Ready, Word(*Find(got, 0x103))) << std::hex << st.u16Control << " " << int(st.u8Value);
        EXPECT_EQ(st.u16Ack, Word(*Find(got, 0x105))) << std::hex << st.u16Control << " " << int(st.u8Value);
    }

    /* a key given while running holds until the next control of its item */
    ASSERT_TRUE(sim.Set("can0:6", "0x102", "2", &error)) << error;
    unit.Send(6, 0x40, kZeros);
    std::vector<CanFrame> got = unit.Heard(14);
    ASSERT_EQ(14u, got.size());
    EXPECT_EQ(2, Word(*Find(got, 0x102)));
    unit.Send(6, 0x80, {0x01, 0x02, 0, 5, 0, 0, 0, 0});
    unit.Send(6, 0x40, kZeros);
    got = unit.Heard(14);
    ASSERT_EQ(14u, got.size());
    EXPECT_EQ(5, Word(*Find(got, 0x102)));
    EXPECT_EQ("5", sim.Get("can0:6", "0x102")) << "the last control of the item";
}

}  // namespace
