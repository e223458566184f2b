/*
 * Test support of the ammeters end to end: a running sitectl against a
 * pymodbus slave on the peer end of COM5 (ttyS5, Modbus pinned by the port
 * manager's manual choice) with both smart ammeters' registers, the console's
 * reads and the slave's frames. Time scale 10: the port's 300 ms answer
 * time-out, 30 ms of host time, stays well above the slave's pace of a few
 * ms (the DC clock write of every 3000 runs then comes after 30 s). Each
 * binary that includes it starts a unit of its own, so the suite runs them
 * side by side.
 */
#ifndef AMMETER_UNIT_FIXTURE_H
#define AMMETER_UNIT_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "bytes.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace ammetertest {

using zevtest::ModbusSlave;

constexpr unsigned kScale = 10;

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

inline ModbusSlave::RegMap Devices()
{
    ModbusSlave::RegMap regs;
    auto &ac = regs[1];
    const u16 au16Cfg[10] = {1, 0, 0, 0, 3, 1, 0, 1, 5, 0};   /* current ratio 5: to be fixed to 10 */
    for (u16 i = 0; i < 10; ++i) {
        ac[static_cast<u16>(0x300 + i)] = au16Cfg[i];
    }
    for (u16 r = 0; r < 0x6C + 5; ++r) {
        ac[r] = 0;
    }
    ac[0x000] = 49600;
    ac[0x00C] = 1234;
    ac[0x100] = 3;
    ac[0x101] = 1105;
    auto &dc = regs[20];
    dc[0x100] = 201;
    for (u16 r = 0x101; r <= 0x104; ++r) {
        dc[r] = r;
    }
    for (u16 i = 0; i < 101; ++i) {
        dc[static_cast<u16>(0x400 + i)] = static_cast<u16>(('0' + i % 10) << 8 | 'x');
    }
    for (u16 c = 1; c <= 4; ++c) {
        for (u16 r = 0; r < 8; ++r) {
            dc[static_cast<u16>(0x1000 * c + r)] = 0;
        }
    }
    dc[0x1002] = 0xFFFF;   /* -1.00 A */
    dc[0x1003] = 0xFF9C;
    for (u16 r = 0; r < 6; ++r) {
        dc[r] = 0;
    }
    return regs;
}

class AmmeterUnit : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_slave.Stop();
        m_unit.Stop();
    }
    void StartUnit()
    {
        m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PinModbusOnCc05());
        /* the link of an earlier run names a pseudo-terminal that is gone: the slave waits for the new one */
        (void)unlink(m_unit.HostPath("/sim/tty/ttyS5").c_str());
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        if (!m_slave.Running()) {
            ASSERT_TRUE(m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), Devices()));
        }
    }
    std::string Console(const std::vector<std::string> &words)
    {
        std::vector<std::string> args = {"debugging", "ivra"};
        args.insert(args.end(), words.begin(), words.end());
        std::string output;
        (void)m_unit.RunProgram(args, &output, 30000);
        return output;
    }
    /* Waits until the console shows the signal's value: alone, or in its untyped form
     * "<as integer>:<as float>:<as text>" for a type the configuration items do not name. */
    bool WaitValue(const std::string &sig, const std::string &value, bool bFloat)
    {
        return zevtest::Eventually(
            [&] {
                const std::string out = Console({"v", sig});
                return out.find("[Result] : " + value + "\n") != std::string::npos ||
                       (bFloat ? out.find(":" + value + ":") : out.find("[Result] : " + value + ":")) != std::string::npos;
            },
            120000, 200);
    }
    /* The one equipment id of the type in hex ("1002"), "" while there is none. */
    std::string IdOf(const std::string &type)
    {
        const std::string out = Console({"i", type});
        const size_t at = out.find("Equip Id List :0x");
        if (at == std::string::npos) {
            return "";
        }
        const size_t from = at + 17;
        return out.substr(from, out.find(' ', from) - from);
    }
    std::string WaitId(const std::string &type)
    {
        std::string id;
        (void)zevtest::Eventually([&] { return !(id = IdOf(type)).empty(); }, 120000, 200);
        return id;
    }
    /* Frames of one unit in arrival order. */
    std::vector<ModbusSlave::Frame> FramesOf(u8 u8Unit) const
    {
        std::vector<ModbusSlave::Frame> out;
        for (const ModbusSlave::Frame &f : m_slave.Frames()) {
            if (!f.empty() && f[0] == u8Unit) {
                out.push_back(f);
            }
        }
        return out;
    }
    size_t Records(unsigned uType) const
    {
        const std::string list = m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra");
        size_t n = 0;
        for (size_t at = 8; at + 26 <= list.size(); at += 26) {
            const unsigned uId = static_cast<u8>(list[at]) | static_cast<u8>(list[at + 1]) << 8;
            const unsigned uT = static_cast<u8>(list[at + 2]) | static_cast<u8>(list[at + 3]) << 8;
            n += (uId != 0 && uT == uType) ? 1 : 0;
        }
        return n;
    }

    zevtest::UnitRun m_unit{kScale};
    ModbusSlave m_slave;
};

}  // namespace ammetertest

#endif
