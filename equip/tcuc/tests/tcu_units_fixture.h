/*
 * The fixture of the TCUX and TCUC units in a running sitectl against a pymodbus slave on
 * the peer end of COM5 (ttyS5, Modbus pinned by the port manager's manual
 * choice): probes and their skipping, creation and re-creation under the old
 * equipment id after a restart, the first reads, the TCUX's clock write at
 * 23:30 board-local time (the board's clock, never the host's), the TCUC's
 * re-applied settings on its first read and a single write resent once.
 * Time scale 5: the port's 400 ms read time-out stays above the slave's pace.
 * Each unit's test is a binary of its own, so that the two run side by side.
 */
#ifndef ZEV_TCU_UNITS_FIXTURE_H
#define ZEV_TCU_UNITS_FIXTURE_H

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "bytes.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace tcutest {

using zevtest::ModbusSlave;

constexpr unsigned kScale = 5;

/* The port manager's settings: CC05 in manual mode with Modbus (type 1). */
inline std::string PinModbusOnCc05()
{
    zevtest::Bytes b;
    zevtest::PutU16(b, 0xCC05);
    zevtest::PutU16(b, 1);
    zevtest::PutU16(b, 1);
    b.resize(140, 0);
    return std::string(b.begin(), b.end());
}

inline void Fill(std::map<std::uint16_t, std::uint16_t> &regs, std::uint16_t u16First, std::uint16_t u16Count,
          std::uint16_t u16Value = 0)
{
    for (std::uint16_t i = 0; i < u16Count; ++i) {
        regs[static_cast<std::uint16_t>(u16First + i)] = u16Value;
    }
}

/* A TCUX at 31: every block of its map, the clock registers. */
inline void AddTcux(ModbusSlave::RegMap &map, std::uint8_t u8Unit)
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
inline void AddTcuc(ModbusSlave::RegMap &map, std::uint8_t u8Unit)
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

}  // namespace tcutest

#endif
