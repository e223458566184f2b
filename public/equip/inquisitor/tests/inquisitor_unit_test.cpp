/*
 * The battery cell detectors end to end: sitectl on a fresh board with
 * Modbus pinned on COM5 (CC05, ttyS5) and python3-pymodbus as detectors at
 * slaves 112 and 113, seen through the slave's frames and written
 * registers, the unit's equipment list and the debug console. Time scale 1:
 * the port's 300 ms time-outs stay well above the slave's answer on a loaded host.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bytes.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace {

using zevtest::ModbusSlave;

const char kInfoList[] = "/home/sys_cfg/eqmg_equip_info.ivra";

std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Device);
    zevtest::PutU16(b, u16Type);
    zevtest::PutU16(b, u16Mode);
    b.resize(28, 0);
    return std::string(b.begin(), b.end());
}

u16 EquipIdOf(const std::string &list, u16 u16Type, u8 u8Addr)
{
    for (size_t at = 8; at + 26 <= list.size(); at += 26) {
        const zevtest::Bytes rec(list.begin() + static_cast<long>(at), list.begin() + static_cast<long>(at + 26));
        if (zevtest::U16At(rec, 2) == u16Type && rec[6] == u8Addr) {
            return zevtest::U16At(rec, 0);
        }
    }
    return 0;
}

/* The cell-type register and the 27-register block: 98.50 %, -10.0 A, 25.12, 24 cells from 2.000 V. */
std::map<std::uint16_t, std::uint16_t> DetectorRegs(std::uint16_t u16FirstCell)
{
    std::map<std::uint16_t, std::uint16_t> regs = {{0x8865, 0}, {0x200, 9850}, {0x201, 0x8064}, {0x202, 2512}};
    for (std::uint16_t c = 0; c < 24; ++c) {
        regs[static_cast<std::uint16_t>(0x203 + c)] = static_cast<std::uint16_t>(u16FirstCell + c);
    }
    return regs;
}

class InquisitorUnit : public ::testing::Test {
protected:
    InquisitorUnit() : m_unit(1) {}
    void TearDown() override
    {
        m_slave.Stop();
        m_unit.Stop();
    }
    double Value(u16 u16Id, const char *pszSig)
    {
        char szWhat[32];
        snprintf(szWhat, sizeof(szWhat), "8014,%x,%s", u16Id, pszSig);
        std::string output;
        (void)m_unit.RunProgram({"debugging", "ivra", "v", szWhat}, &output, 30000);
        return zevtest::ConsoleNumber(output, -1000.0);
    }

    zevtest::UnitRun m_unit;
    ModbusSlave m_slave;
};

TEST_F(InquisitorUnit, DetectorsAreFoundWriteTheirCellTypeAndDecodeTheirBlock)
{
    ModbusSlave::RegMap regs;
    regs[112] = DetectorRegs(2000);
    regs[113] = DetectorRegs(2100);
    m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra",
                     PortEntry(0xCC01, 5, 1) + PortEntry(0xCC05, 1, 1) + std::string(84, '\0'));
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(zevtest::Eventually([&] { return m_unit.FileExists("/sim/tty/ttyS5"); }, 60000, 20));
    ASSERT_TRUE(m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), regs));
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();

    /* the first probe asks index 0; the new detector writes cell type 0 (24, code 2) and reads its block. The
     * slave's interpreter, started once the unit made the line, may come after that probe on a loaded host:
     * index 0 is asked again a round of the five indexes later (20 s apart, 100 s) */
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("70 03 88 65 00 01 B5 54"), 150000));
    EXPECT_TRUE(m_slave.WaitWrite(112, 0x8865, 0x1802, 60000));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("70 06 88 65 18 02 33 55")));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("70 03 02 00 00 1B 0E 98"), 60000));
    /* 180 calls after the answer the next index: 113 */
    EXPECT_TRUE(m_slave.WaitWrite(113, 0x8865, 0x1802, 60000));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::WithCrc({0x71, 0x03, 0x02, 0x00, 0x00, 0x1B}), 60000));

    u16 u16Id112 = 0, u16Id113 = 0;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            const std::string list = m_unit.ReadFile(kInfoList);
            u16Id112 = EquipIdOf(list, 0x8014, 112);
            u16Id113 = EquipIdOf(list, 0x8014, 113);
            return u16Id112 != 0 && u16Id113 != 0;
        },
        60000, 100));
    EXPECT_EQ(0.0, Value(u16Id112, "1050"));
    EXPECT_EQ(1.0, Value(u16Id113, "1050"));
    EXPECT_TRUE(zevtest::Eventually([&] { return Value(u16Id113, "1005") > 2.0; }, 60000, 200)) << "decoded";
    EXPECT_NEAR(98.5, Value(u16Id112, "1001"), 1e-3);
    EXPECT_NEAR(-10.0, Value(u16Id112, "1002"), 1e-3) << "0x8064: negative, magnitude 100";
    EXPECT_NEAR(25.12, Value(u16Id112, "1003"), 1e-3);
    EXPECT_NEAR(2.0, Value(u16Id112, "1005"), 1e-3);
    EXPECT_NEAR(2.023, Value(u16Id112, "101c"), 1e-3);
    EXPECT_NEAR(2.1, Value(u16Id113, "1005"), 1e-3);
    EXPECT_NEAR(2.0115, Value(u16Id112, "1038"), 1e-3) << "the string's average";
    EXPECT_EQ(0.0, Value(u16Id112, "101d"));
}

}  // namespace
