/*
 * The TCUX and TCUC units in a running sitectl against a pymodbus slave on
 * the peer end of COM5 (ttyS5, Modbus pinned by the port manager's manual
 * choice): probes and their skipping, creation and re-creation under the old
 * equipment id after a restart, the first reads, the TCUX's clock write at
 * 23:30 board-local time (the board's clock, never the host's), the TCUC's
 * re-applied settings on its first read and a single write resent once.
 * Time scale 5: the port's 400 ms read time-out stays above the slave's pace.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "bytes.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace {

using zevtest::ModbusSlave;

constexpr unsigned kScale = 5;

/* The port manager's settings: CC05 in manual mode with Modbus (type 1). */
std::string PinModbusOnCc05()
{
    zevtest::Bytes b;
    zevtest::PutU16(b, 0xCC05);
    zevtest::PutU16(b, 1);
    zevtest::PutU16(b, 1);
    b.resize(140, 0);
    return std::string(b.begin(), b.end());
}

void Fill(std::map<std::uint16_t, std::uint16_t> &regs, std::uint16_t u16First, std::uint16_t u16Count,
          std::uint16_t u16Value = 0)
{
    for (std::uint16_t i = 0; i < u16Count; ++i) {
        regs[static_cast<std::uint16_t>(u16First + i)] = u16Value;
    }
}

/* A TCUX at 31: every block of its map, the clock registers. */
void AddTcux(ModbusSlave::RegMap &map, std::uint8_t u8Unit)
{
    auto &r = map[u8Unit];
    r[0x0003] = 5;
    Fill(r, 0x0006, 14, 0x5458);   /* "TX..." */
    r[0x0420] = 55;
    Fill(r, 0x0460, 5, 350);
    r[0x0460] = 1;
    Fill(r, 0x0300, 5, 1);
    r[0x0150] = 1;
    r[0x0146] = 2;
    r[0x0100] = 253;
    r[0x0101] = 1;
    Fill(r, 0x0120, 16, 250);
    Fill(r, 0x0140, 4, 1500);
    Fill(r, 0x0160, 8, 1);
    r[0x0176] = 0;
    Fill(r, 0x0601, 7);
    Fill(r, 0x0620, 3);
    Fill(r, 0x0690, 6);
    Fill(r, 0x06A0, 4);
    Fill(r, 0x0400, 6);
}

/* A TCUC at 36 with every block, the registers its settings and clock are written to. */
void AddTcuc(ModbusSlave::RegMap &map, std::uint8_t u8Unit)
{
    auto &r = map[u8Unit];
    r[0x9000] = 1;
    r[0x600B] = 0x5443;
    r[0x600C] = 0x5543;
    Fill(r, 0x600D, 3);
    r[0x6010] = 1;
    r[0x6011] = 0x0203;
    r[0x6012] = 0x0101;
    r[0x6013] = 0x0231;
    r[0x6014] = 300;
    r[0x6018] = 7;
    r[0x6019] = 0;
    Fill(r, 0x9001, 32, 0);
    r[0x9002] = 25;
    r[0x9003] = 26;
    Fill(r, 0xA000, 32);
    Fill(r, 0xA020, 20);
    Fill(r, 0x7000, 0x53);   /* 0x7000..0x7052: the settings and the clock */
}

class TcuUnits : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_slave.Stop();
        m_unit.Stop();
    }
    void StartUnit(const ModbusSlave::RegMap &map)
    {
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PinModbusOnCc05());
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        /* the slave's interpreter may take its time on a loaded machine: a few tries */
        bool bStarted = false;
        for (int i = 0; i < 3 && !bStarted; ++i) {
            bStarted = m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), map);
        }
        ASSERT_TRUE(bStarted);
    }
    void Restart(const ModbusSlave::RegMap &map)
    {
        m_slave.Stop();
        m_unit.Stop();
        m_slave.Clear();
        StartUnit(map);
    }
    std::string Console(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    std::string IdOf(const std::string &type)
    {
        const std::string out = Console({"i", type});
        const size_t at = out.find("Equip Id List :0x");
        if (at == std::string::npos) {
            return "";
        }
        const size_t from = at + 17;
        return out.substr(from, out.find_first_of(" \n", from) - from);
    }
    std::string WaitId(const std::string &type)
    {
        std::string id;
        (void)zevtest::Eventually([&] { return !(id = IdOf(type)).empty(); }, 120000, 200);
        return id;
    }
    size_t CountFrame(const ModbusSlave::Frame &frame) const
    {
        size_t n = 0;
        for (const ModbusSlave::Frame &f : m_slave.Frames()) {
            n += (f == frame) ? 1 : 0;
        }
        return n;
    }
    /* Frames that start with the bytes. */
    std::vector<ModbusSlave::Frame> FramesStarting(const ModbusSlave::Frame &head) const
    {
        std::vector<ModbusSlave::Frame> out;
        for (const ModbusSlave::Frame &f : m_slave.Frames()) {
            if (f.size() >= head.size() && std::equal(head.begin(), head.end(), f.begin())) {
                out.push_back(f);
            }
        }
        return out;
    }

    zevtest::UnitRun m_unit{kScale};
    ModbusSlave m_slave;
};

TEST_F(TcuUnits, TcuxProbesSkipsItsUnitWritesTheClockOnceAt2330AndComesBackUnderItsId)
{
    /* board-local time (UTC+8) 2024-05-06 23:27:00: time for the start and the discovery before 23:30 */
    m_unit.WriteFile("/dev/rtc0", std::to_string(1715009220LL - static_cast<long long>(time(nullptr))) + "\n");
    ModbusSlave::RegMap map;
    AddTcux(map, 31);
    ASSERT_NO_FATAL_FAILURE(StartUnit(map));
    const ModbusSlave::Frame kProbe31 = ModbusSlave::Hex("1F 03 00 03 00 01 77 B4");
    const ModbusSlave::Frame kProbe32 = ModbusSlave::Hex("20 03 00 03 00 01 72 BB");
    EXPECT_TRUE(m_slave.WaitFrame(kProbe31, 60000));
    EXPECT_TRUE(m_unit.WaitFor("CreateTcuxquip Addr = 31 Ver = 5", 60000)) << m_unit.RunLog();
    EXPECT_TRUE(m_unit.WaitFor("CreatNewEquip", 60000));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("1F 03 00 06 00 0E 27 B1"), 60000)) << "the first read";
    const std::string id = WaitId("8022");
    ASSERT_NE("", id) << m_unit.RunLog();

    /* 23:30: a write of 0x0400..0x0405, confirmed, and none after the confirmation in that minute.
     * Until an answer comes the write is repeated at each check (every 100 runs, 10 board seconds):
     * on a slow host a repeat may already be on its way when the first answer arrives. */
    const ModbusSlave::Frame kClock = ModbusSlave::Hex("1F 10 04 00 00 06 0C 07 E8 00 05 00 06 00 17 00 1E");
    const ModbusSlave::Frame kClockWrite = ModbusSlave::Hex("1F 10 04 00");
    ASSERT_TRUE(zevtest::Eventually([&] { return !FramesStarting(kClock).empty(); }, 180000, 100)) << m_unit.RunLog();
    ASSERT_TRUE(m_unit.WaitFor("Sync Time ok!", 60000));
    EXPECT_TRUE(m_slave.WaitWrite(31, 0x0400, 2024, 10000));
    EXPECT_TRUE(m_slave.WaitWrite(31, 0x0402, 6, 10000));
    /* a write sent before the answer came has gone out once the line carried a few reads more */
    ASSERT_TRUE(m_slave.WaitFrames(31, 3, m_slave.Count(31, 3) + 5, 60000));
    const std::size_t uWrites = FramesStarting(kClockWrite).size();
    EXPECT_GE(uWrites, 1u);
    /* past 23:31 (some 60 s of board time, about 85 reads) */
    const std::size_t uReads = m_slave.Count(31, 3);
    ASSERT_TRUE(m_slave.WaitFrames(31, 3, uReads + 100, 240000));
    EXPECT_EQ(uWrites, FramesStarting(kClockWrite).size()) << "no write after the confirmation";

    /* with 31 present only 32 is probed (the unit's own read of 0x0003 has the probe's bytes,
     * but only in the passes at all levels, long over by now) */
    const size_t u31 = CountFrame(kProbe31);
    const size_t u32 = CountFrame(kProbe32);
    ASSERT_TRUE(zevtest::Eventually([&] { return CountFrame(kProbe32) >= u32 + 3; }, 120000, 50));
    EXPECT_EQ(u31, CountFrame(kProbe31));

    /* a restart: the unit under its old id */
    ASSERT_NO_FATAL_FAILURE(Restart(map));
    EXPECT_TRUE(m_unit.WaitFor("CreatOneRecordEquip", 60000)) << m_unit.RunLog();
    EXPECT_EQ(id, WaitId("8022")) << Console({"i", "8022"}) << m_unit.RunLog().substr(m_unit.RunLog().size() > 3000 ? m_unit.RunLog().size() - 3000 : 0);
}

TEST_F(TcuUnits, TcucReappliesItsSettingsOnItsFirstReadAndResendsAnUnansweredWriteOnce)
{
    ModbusSlave::RegMap map;
    AddTcuc(map, 36);
    ASSERT_NO_FATAL_FAILURE(StartUnit(map));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("24 03 60 11 00 01 CD 3A"), 60000));
    EXPECT_TRUE(m_unit.WaitFor("CreateTcucEquip Addr = 36 Ver = 515", 60000)) << m_unit.RunLog();
    const std::string id = WaitId("8023");
    ASSERT_NE("", id) << m_unit.RunLog();
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("24 03 90 00 00 01 AE 3F"), 60000)) << "the first read";
    ASSERT_TRUE(m_slave.WaitFrames(36, 3, 20, 120000));
    for (const ModbusSlave::Write &w : m_slave.Writes()) {
        EXPECT_NE(0x7004, w.u16Register) << "not asked to re-apply";
    }

    /* asked to re-apply after a restart of the unit: the first read of 0x9000 does */
    const std::string sig = "8023," + id + ",";
    ASSERT_NE(std::string::npos, Console({"a", sig + "2142,0,1"}).find("Set Sig Val OK!"));
    ASSERT_NO_FATAL_FAILURE(Restart(map));
    EXPECT_TRUE(m_unit.WaitFor("CreatOneRecordEquip", 60000)) << m_unit.RunLog();
    EXPECT_EQ(id, WaitId("8023"));
    EXPECT_TRUE(m_slave.WaitWrite(36, 0x7004, 1, 60000)) << "0x2005";
    EXPECT_TRUE(m_slave.WaitWrite(36, 0x7005, 0, 60000)) << "0x2006";
    EXPECT_TRUE(m_slave.WaitWrite(36, 0x702C, 1, 60000)) << "0x2045";
    EXPECT_TRUE(m_slave.WaitWrite(36, 0x9000, 1, 60000)) << "0x2095";
    EXPECT_TRUE(zevtest::Eventually([&] { return !FramesStarting(ModbusSlave::Hex("24 10 70 4D 00 06 0C")).empty(); },
                                    60000, 50))
        << "the clock";

    /* the mirrored auto-sensing goes to 0x6019 every 601 runs; one write left unanswered is sent once more */
    const ModbusSlave::Frame kAuto = ModbusSlave::WithCrc(ModbusSlave::Hex("24 06 60 19 00 00"));
    ASSERT_TRUE(zevtest::Eventually([&] { return CountFrame(kAuto) >= 1; }, 240000, 50)) << "the first mirroring";
    auto writesOfAuto = [this] {
        size_t n = 0;
        for (const ModbusSlave::Write &w : m_slave.Writes()) {
            n += (w.u8Unit == 36 && w.u16Register == 0x6019) ? 1 : 0;
        }
        return n;
    };
    bool bResent = false;
    for (int iTurn = 0; iTurn < 4 && !bResent; ++iTurn) {
        const size_t uBefore = CountFrame(kAuto);
        const size_t uWritten = writesOfAuto();
        /* silent some 150 runs before the next mirroring: too short for the failure (250) */
        const std::size_t uReads = m_slave.Count(36, 3);
        ASSERT_TRUE(m_slave.WaitFrames(36, 3, uReads + 60, 240000));
        if (CountFrame(kAuto) != uBefore) {
            continue;   /* the machine was slow: the next turn */
        }
        ASSERT_TRUE(m_slave.Mute(36, true));
        const size_t uMuted = CountFrame(kAuto);
        const bool bWaited = zevtest::Eventually([&] { return CountFrame(kAuto) >= uMuted + 2; }, 120000, 50);
        ASSERT_TRUE(m_slave.Mute(36, false));
        if (!bWaited || uMuted != uBefore || writesOfAuto() != uWritten) {
            continue;   /* the write came before the silence, or the silence lasted into the failure */
        }
        EXPECT_TRUE(m_unit.WaitFor("Resend Set Msg Reg 0x6019", 10000));
        /* answered again: some 30 frames later no third copy */
        const size_t uAfter = m_slave.Frames().size();
        ASSERT_TRUE(zevtest::Eventually([&] { return m_slave.Frames().size() >= uAfter + 30; }, 120000, 50));
        EXPECT_EQ(uMuted + 2, CountFrame(kAuto));
        bResent = true;
    }
    EXPECT_TRUE(bResent);
}

}  // namespace
