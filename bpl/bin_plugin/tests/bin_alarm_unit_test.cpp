/*
 * The alarm service end to end: sitectl on a fresh board at a high time
 * scale, the TLS link's registration service
 * (port_manager/port_tcp_bin/tests/tcp_bin_peer.py) and `openssl s_server`
 * as the NMS's TLS server, all in the test's own network namespace, as in
 * bin_tls_unit_test.cpp; the NMS speaks through s_server with the scripted
 * NMS's codec. An alarm raised in the running unit (custom alarm 1 of the
 * system equipment, set through the debugging console) reaches the NMS as a
 * numbered report 0x504; the unit's active list (0x503) holds it, and the
 * NMS's clearing (0x505) ends it, which the next report tells.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <openssl/sha.h>

#include "board_label.h"
#include "child_process.h"
#include "devsim_nms.h"
#include "eventually.h"
#include "net_namespace.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace {

using devsim::NmsBytes;
using devsim::NmsFrameView;

constexpr unsigned kRegPort = 31220;   /* the factory value of the NMS port setting */
constexpr unsigned kPlainPort = 31402;
constexpr unsigned kTlsPort = 31401;
const char kDevCa[] = ZEV_DEV_CA_DIR;
constexpr u16 kCmdLogin = 0x0004;
constexpr u16 kCmdConnect = 0x0010;
constexpr u16 kCmdSync = 0x0503;
constexpr u16 kCmdReport = 0x0504;
constexpr u16 kCmdClear = 0x0505;
constexpr u16 kCustomAlarm1 = 0x27F7;
constexpr u16 kEnded = 0x1000;   /* flags bit 12 */

u32 Be32At(const NmsBytes &b, size_t at) { return (u32(b[at]) << 24) | (u32(b[at + 1]) << 16) | (u32(b[at + 2]) << 8) | b[at + 3]; }
u16 Be16At(const NmsBytes &b, size_t at) { return static_cast<u16>((b[at] << 8) | b[at + 1]); }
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
    static void SetUpTestSuite()
    {
        signal(SIGPIPE, SIG_IGN);
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }
    void TearDown() override
    {
        m_unit.Stop();
        m_pServer.reset();
        if (m_pPeer) {
            m_pPeer->Send("q\n");
            m_pPeer.reset();
        }
    }

    /* The registration service answering TLS on kTlsPort of 127.0.0.1, the NMS's server, and the unit. */
    void StartAll()
    {
        m_pPeer.reset(new zevtest::Child({"/usr/bin/python3",
                                          zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py"),
                                          std::to_string(kRegPort), std::to_string(kPlainPort)}));
        ASSERT_EQ("ready", m_pPeer->Line());
        const std::string reg = std::string("\xF6\x34\x01\x00\x0F\x00\x00\x18\x00\x00\xAA\xBB", 12) + Be(0x7F000001, 4) +
                                Be(kPlainPort, 2) + Be(1, 1) + Be(kTlsPort, 2) + "\xCC\xDD";
        std::string hex;
        for (unsigned char c : reg) {
            static const char kDigits[] = "0123456789abcdef";
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        m_pPeer->Send("answer " + hex + "\n");
        ASSERT_EQ("ok", m_pPeer->Line(90000));
        const std::string ca = kDevCa;
        m_pServer.reset(new zevtest::Child({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(kTlsPort),
                                            "-cert", ca + "/nms_server.crt", "-key", ca + "/nms_server.key", "-CAfile",
                                            ca + "/dev_ca.crt", "-Verify", "1", "-quiet"}));
        m_unit.WriteFile(ZEV_BOARD_LABEL_EEPROM,
                         zevtest::BoardLabelImage(0x0800, "[Board Properties]\nBarCode=2102312345ABCDEF\n"
                                                          "Manufactured=2025-05-20\n"));
        m_unit.UseTestNetwork();
        ASSERT_TRUE(m_unit.Start());
        /* failure limits of a loaded host: the plug-in's first start re-enciphers the factory key */
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 120000)) << m_unit.Console();
        ASSERT_TRUE(m_unit.WaitFor("EncryptType", 120000)) << m_unit.RunLog();
        ASSERT_TRUE(Console({"a", "8001,1,2139,0,2130706433"}, "[Result] : 127.0.0.1", {"v", "8001,1,2139"}))
            << "the NMS's primary address";
    }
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
    /* The next frame of a command from the unit; the others read meanwhile are kept for their
     * turn (a report may come before the answer it follows). ok false when none came in time. */
    NmsFrameView FrameOf(u16 u16Cmd, int iLimitMs = 30000)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->u16Cmd == u16Cmd) {
                const NmsFrameView f = *it;
                m_kept.erase(it);
                return f;
            }
        }
        const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        for (;;) {
            const auto iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tpEnd - std::chrono::steady_clock::now()).count();
            const std::string head = m_pServer->Bytes(6, iLeft > 0 ? static_cast<int>(iLeft) : 1);
            if (head.size() != 6 || head[0] != '\xF6' || head[1] != '\x34') {
                return NmsFrameView{};
            }
            const std::string frame = head.substr(2) + m_pServer->Bytes(((u8(head[3]) << 8) | u8(head[4])) + 2u, 10000);
            NmsFrameView f = devsim::NmsParse(reinterpret_cast<const u8 *>(frame.data()), frame.size());
            if (!f.ok || f.u16Cmd == u16Cmd) {
                return f;
            }
            m_kept.push_back(f);
        }
    }
    /* The next report of an alarm with or without the end bit; its sequence number and alarm. */
    bool NextReport(u16 u16Alarm, bool bEnded, u32 *pu32Seq, NmsAlarm *pstAlarm)
    {
        for (NmsFrameView f = FrameOf(kCmdReport); f.ok; f = FrameOf(kCmdReport)) {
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
    void ToUnit(const NmsBytes &frame)
    {
        const NmsBytes wire = devsim::NmsWireFrame(frame);
        m_pServer->Send(std::string(wire.begin(), wire.end()));
    }
    void ToUnit(u16 u16Cmd, u16 u16Word, const NmsBytes &data) { ToUnit(devsim::NmsFrame(u16Cmd, u16Word, data)); }

    zevtest::UnitRun m_unit{100};
    std::vector<NmsFrameView> m_kept;
    std::unique_ptr<zevtest::Child> m_pPeer;
    std::unique_ptr<zevtest::Child> m_pServer;
};

TEST_F(BinAlarmUnit, ARaisedAlarmReachesTheNmsIsListedAndIsCleared)
{
    StartAll();
    const NmsFrameView req = FrameOf(kCmdConnect, 120000);
    ASSERT_TRUE(req.ok) << m_unit.RunLog();
    u8 au8Digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const u8 *>("640275"), 6, au8Digest);
    ToUnit(kCmdLogin, 0x0101, devsim::NmsLoginData(1, "vxrdkohrs", NmsBytes(au8Digest, au8Digest + sizeof(au8Digest))));
    const NmsFrameView login = FrameOf(kCmdLogin);
    ASSERT_TRUE(login.ok) << m_unit.RunLog();
    ASSERT_EQ(NmsBytes{0}, login.data) << "login accepted";
    ToUnit(devsim::NmsConnectAnswer(req.u16Word, 0));
    ASSERT_TRUE(m_unit.WaitFor("connect 0@B", 30000)) << m_unit.RunLog();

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
    ToUnit(kCmdSync, 0x5301, Bytes(Be(0, 4)));
    const NmsFrameView list = FrameOf(kCmdSync);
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
    ToUnit(kCmdClear, 0x5501, Bytes(Be(1, 2) + Be(raised.u32Serial, 4)));
    const NmsFrameView cleared = FrameOf(kCmdClear);
    ASSERT_TRUE(cleared.ok) << m_unit.RunLog();
    EXPECT_EQ(Bytes(Be(1, 2) + Be(raised.u32Serial, 4) + Be(0, 1)), cleared.data);
    u32 u32EndSeq = 0;
    NmsAlarm ended{};
    ASSERT_TRUE(NextReport(kCustomAlarm1, true, &u32EndSeq, &ended)) << m_unit.RunLog();
    EXPECT_EQ(raised.u32Serial, ended.u32Serial);
    EXPECT_GT(u32EndSeq, u32Seq);
}

}  // namespace
