/*
 * The alarm service end to end: sitectl on a fresh board at a high time
 * scale with its NMS link up over TLS (bin_nms_unit.h: the registration
 * service, `openssl s_server` as the NMS's server, the login and the connect
 * answer, the keep-alives answered). An alarm raised in the running unit
 * (custom alarm 1 of the system equipment, set through the debugging
 * console) reaches the NMS as a numbered report 0x504; the unit's active
 * list (0x503) holds it, and the NMS's clearing (0x505) ends it, which the
 * next report tells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bin_nms_unit.h"
#include "eventually.h"

namespace {

using bintest::Be16At;
using bintest::Be32At;
using bintest::NmsUnit;
using devsim::NmsBytes;
using devsim::NmsFrameView;

constexpr u16 kCmdSync = 0x0503;
constexpr u16 kCmdReport = 0x0504;
constexpr u16 kCmdClear = 0x0505;
constexpr u16 kCustomAlarm1 = 0x27F7;
constexpr u16 kEnded = 0x1000;   /* flags bit 12 */

std::string Be(u32 v, int iBytes)
{
    std::string s;
    for (int i = iBytes - 1; i >= 0; --i) {
        s += static_cast<char>(v >> (8 * i));
    }
    return s;
}
NmsBytes Bytes(const std::string &s) { return NmsBytes(s.begin(), s.end()); }

/* A BinAlarmRecord of an NMS frame. */
struct NmsAlarm {
    u32 u32Serial;
    u16 u16Equip;
    u16 u16Alarm;
    u16 u16Flags;
};
NmsAlarm AlarmAt(const NmsBytes &b, size_t at) { return NmsAlarm{Be32At(b, at), Be16At(b, at + 4), Be16At(b, at + 6), Be16At(b, at + 16)}; }

class BinAlarmUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(NmsUnit::EnterNetwork()); }
    void SetUp() override { ASSERT_TRUE(m_nms.Up()); }

    /* A setting made through the debugging console until it reads back. */
    bool Console(const std::vector<std::string> &set, const std::string &want, const std::vector<std::string> &check)
    {
        return zevtest::Eventually(
            [&] {
                if (m_unit.Answer(check).find(want) != std::string::npos) {
                    return true;
                }
                (void)m_unit.Answer(set);
                return false;
            },
            60000, 500);
    }
    /* The next report of an alarm with or without the end bit; its sequence number and alarm. */
    bool NextReport(u16 u16Alarm, bool bEnded, u32 *pu32Seq, NmsAlarm *pstAlarm)
    {
        for (NmsFrameView f = m_nms.FrameOf(kCmdReport); f.ok; f = m_nms.FrameOf(kCmdReport)) {
            EXPECT_EQ(0, f.u16Word);
            EXPECT_EQ(30u, f.data.size());
            if (f.data.size() != 30) {
                return false;
            }
            const NmsAlarm a = AlarmAt(f.data, 10);
            if (a.u16Alarm == u16Alarm && ((a.u16Flags & kEnded) != 0) == bEnded) {
                EXPECT_EQ(1u, Be32At(f.data, 6)) << "one alarm";
                *pu32Seq = Be32At(f.data, 0);
                *pstAlarm = a;
                return true;
            }
        }
        return false;
    }

    NmsUnit m_nms;
    zevtest::UnitRun &m_unit = m_nms.Unit();
};

TEST_F(BinAlarmUnit, ARaisedAlarmReachesTheNmsIsListedAndIsCleared)
{
    /* custom alarm 1: configured and current */
    ASSERT_TRUE(Console({"a", "8001,1,2440,0,1"}, "[Result] : 1\n", {"v", "8001,1,2440"}));
    ASSERT_TRUE(Console({"a", "8001,1,2441,0,1"}, "[Result] : 1\n", {"v", "8001,1,2441"}));
    u32 u32Seq = 0;
    NmsAlarm raised{};
    ASSERT_TRUE(NextReport(kCustomAlarm1, false, &u32Seq, &raised)) << m_unit.RunLog();
    EXPECT_EQ(1, raised.u16Equip) << "the system equipment";
    EXPECT_NE(0u, u32Seq);
    const std::string stored = m_unit.ReadFile("/home/sys_cfg/bin_plugin_cfg_info.ivra");
    ASSERT_GE(stored.size(), 20u);
    EXPECT_LE(u32Seq, (u32(u8(stored[19])) << 24) | (u32(u8(stored[18])) << 16) | (u32(u8(stored[17])) << 8) | u8(stored[16]))
        << "the number is stored";

    /* not in step: the whole active list, with the raised alarm in it */
    m_nms.ToUnit(kCmdSync, 0x5301, Bytes(Be(0, 4)));
    const NmsFrameView list = m_nms.FrameOf(kCmdSync);
    ASSERT_TRUE(list.ok) << m_unit.RunLog();
    EXPECT_EQ(0x5301, list.u16Word);
    ASSERT_GE(list.data.size(), 11u);
    EXPECT_LE(u32Seq, Be32At(list.data, 0));
    EXPECT_EQ(1, list.data[4]) << "the full list";
    const u32 u32Count = Be32At(list.data, 7);
    ASSERT_EQ(11u + 20u * u32Count, list.data.size());
    bool bListed = false;
    for (u32 i = 0; i < u32Count; ++i) {
        const NmsAlarm a = AlarmAt(list.data, 11 + 20 * i);
        bListed = bListed || (a.u32Serial == raised.u32Serial && a.u16Alarm == kCustomAlarm1);
    }
    EXPECT_TRUE(bListed);

    /* cleared by the NMS: answered 0, and its end reported */
    m_nms.ToUnit(kCmdClear, 0x5501, Bytes(Be(1, 2) + Be(raised.u32Serial, 4)));
    const NmsFrameView cleared = m_nms.FrameOf(kCmdClear);
    ASSERT_TRUE(cleared.ok) << m_unit.RunLog();
    EXPECT_EQ(Bytes(Be(1, 2) + Be(raised.u32Serial, 4) + Be(0, 1)), cleared.data);
    u32 u32EndSeq = 0;
    NmsAlarm ended{};
    ASSERT_TRUE(NextReport(kCustomAlarm1, true, &u32EndSeq, &ended)) << m_unit.RunLog();
    EXPECT_EQ(raised.u32Serial, ended.u32Serial);
    EXPECT_GT(u32EndSeq, u32Seq);
}

}  // namespace
