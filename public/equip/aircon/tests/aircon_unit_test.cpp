/*
 * The air conditioners end to end: sitectl on a fresh board with Modbus
 * pinned on COM5 (CC05, ttyS5) and python3-pymodbus as the two units at
 * slaves 21 and 22 (22 refuses register 14), seen through the slave's frames and written registers,
 * the unit's label file, its equipment list and the debug console. Time
 * scale 1: the port's 300 ms time-outs stay well above the slave's answer on a loaded host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bytes.h"
#include "eventually.h"
#include "modbus_slave.h"
#include "unit_runner.h"

namespace {

using zevtest::ModbusSlave;

constexpr unsigned kScale = 1;
const char kInfoList[] = "/home/sys_cfg/eqmg_equip_info.ivra";

/* An entry of the port settings file: device, selected type, mode (1 by hand). */
std::string PortEntry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Device);
    zevtest::PutU16(b, u16Type);
    zevtest::PutU16(b, u16Mode);
    b.resize(28, 0);
    return std::string(b.begin(), b.end());
}

/* Modbus chosen by hand on CC05 (YDN on CC01). */
std::string PinnedModbus() { return PortEntry(0xCC01, 5, 1) + PortEntry(0xCC05, 1, 1) + std::string(84, '\0'); }

/* The equipment id of the persisted record of a type and address, 0 without one. */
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

std::string HexId(u16 u16) { char sz[8]; snprintf(sz, sizeof(sz), "%x", u16); return sz; }

/* A label of n bytes from register 1024, two characters a register. */
std::vector<std::uint16_t> LabelRegs(const std::string &label)
{
    std::vector<std::uint16_t> regs;
    for (size_t i = 0; i < label.size(); i += 2) {
        const u8 lo = (i + 1 < label.size()) ? static_cast<u8>(label[i + 1]) : 0;
        regs.push_back(static_cast<std::uint16_t>((static_cast<u8>(label[i]) << 8) | lo));
    }
    return regs;
}

std::string Label(size_t n, char first)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(static_cast<char>(first + (i % 20)));
    }
    return s;
}

/* The registers of one unit: the poll rows, the writable settings but register 18, a label. */
std::map<std::uint16_t, std::uint16_t> UnitRegs(const std::string &label)
{
    std::map<std::uint16_t, std::uint16_t> regs;
    const std::pair<std::uint16_t, std::uint16_t> kRows[] = {
        {0x1000, 1}, {0x1006, 1}, {0x1008, 1}, {0x100C, 1}, {0x100E, 1}, {0x1010, 1}, {0x1012, 1}, {0x1014, 1},
        {0x1018, 1}, {0x101C, 2}, {0x1020, 2}, {0x1E1A, 1}, {0x1E1C, 1}, {0x0104, 1}, {0x0300, 9}, {0x030C, 5}};
    for (const auto &row : kRows) {
        for (std::uint16_t i = 0; i < row.second; ++i) {
            regs[static_cast<std::uint16_t>(row.first + i)] = 0;
        }
    }
    regs[0x1000] = 1;
    regs[0x1008] = 245;
    regs[0x0104] = 7;
    for (std::uint16_t r : {7, 10, 12, 14, 16, 20, 22, 28, 30, 0x200, 0x202}) {
        regs[r] = 0;
    }
    regs[0x0100] = static_cast<std::uint16_t>(label.size());
    const std::vector<std::uint16_t> text = LabelRegs(label);
    for (size_t i = 0; i < text.size(); ++i) {
        regs[static_cast<std::uint16_t>(1024 + i)] = text[i];
    }
    return regs;
}

/* The (register, count) of the unit's reads of one slave, in order, repeats of a row folded. */
std::vector<std::pair<int, int>> Reads(const std::vector<ModbusSlave::Frame> &frames, std::uint8_t u8Unit)
{
    std::vector<std::pair<int, int>> out;
    for (const ModbusSlave::Frame &f : frames) {
        if (f.size() != 8 || f[0] != u8Unit || f[1] != 3) {
            continue;
        }
        const std::pair<int, int> read = {(f[2] << 8) | f[3], (f[4] << 8) | f[5]};
        if (out.empty() || out.back() != read) {
            out.push_back(read);
        }
    }
    return out;
}

class AirConUnit : public ::testing::Test {
protected:
    AirConUnit() : m_unit(kScale) {}
    void TearDown() override
    {
        m_slave.Stop();
        m_unit.Stop();
    }
    std::string ConsoleValue(const std::string &what)
    {
        std::string output;
        (void)m_unit.RunProgram({"debugging", "ivra", "v", what}, &output, 30000);
        return zevtest::ConsoleResult(output).value_or(output);
    }
    std::string Writes() const
    {
        std::string out;
        for (const ModbusSlave::Write &w : m_slave.Writes()) {
            out += std::to_string(w.u8Unit) + "/" + std::to_string(w.u16Register) + "=" + std::to_string(w.u16Value) + " ";
        }
        return out;
    }
    size_t CountFrames(const ModbusSlave::Frame &frame) const
    {
        const std::vector<ModbusSlave::Frame> frames = m_slave.Frames();
        return static_cast<size_t>(std::count(frames.begin(), frames.end(), frame));
    }

    zevtest::UnitRun m_unit;
    ModbusSlave m_slave;
};

TEST_F(AirConUnit, UnitsAreCreatedWrittenPolledAndReadTheirLabels)
{
    const std::string label21 = Label(450, 'a');
    const std::string label22 = Label(151, 'A');
    ModbusSlave::RegMap regs;
    regs[21] = UnitRegs(label21);
    regs[22] = UnitRegs(label22);
    regs[22].erase(14);
    m_unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", PinnedModbus());
    ASSERT_TRUE(m_unit.Start());
    /* the line's peer end appears when the port task opens it, before the factories run */
    ASSERT_TRUE(zevtest::Eventually([&] { return m_unit.FileExists("/sim/tty/ttyS5"); }, 60000, 20));
    ASSERT_TRUE(m_slave.Start(m_unit.HostPath("/sim/tty/ttyS5"), regs));
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();

    /* the probe, then the two temperature writes land in the device: 28.0 and 60.0 */
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("15 03 01 04 00 01 C7 23"), 60000));
    EXPECT_TRUE(m_slave.WaitWrite(21, 10, 280, 60000));
    EXPECT_TRUE(m_slave.WaitWrite(21, 14, 600, 60000));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("15 06 00 0A 01 18 AB 46")));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("15 06 00 0E 02 58 EB 87")));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("16 03 01 04 00 01 C7 10"), 60000));
    EXPECT_TRUE(m_slave.WaitWrite(22, 10, 280, 60000));

    /* the labels, stored in the label file of the type */
    EXPECT_TRUE(m_unit.WaitForFile("/mnt/log/elable_0x8009", label21, 120000));
    EXPECT_TRUE(m_unit.WaitForFile("/mnt/log/elable_0x8009", label22, 120000));

    /* the slave's frames reach the test through its output, which a loaded host may hand on after the unit
     * stored what the answers carried: the last label chunk of each unit is waited for */
    const auto Read = [&](int iUnit, std::pair<int, int> chunk) {
        const std::vector<std::pair<int, int>> got = Reads(m_slave.Frames(), iUnit);
        return std::find(got.begin(), got.end(), chunk) != got.end();
    };
    EXPECT_TRUE(zevtest::Eventually([&] { return Read(21, {1224, 25}); }, 10000, 20));
    EXPECT_TRUE(zevtest::Eventually([&] { return Read(22, {1024, 76}); }, 10000, 20))
        << "151 bytes: one chunk of 76 registers";

    /* the polls of unit 21: the 16 rows in order, the label's length and its chunks of 100, 100, 25 */
    const std::vector<std::pair<int, int>> reads = Reads(m_slave.Frames(), 21);
    const std::vector<std::pair<int, int>> kRows = {
        {0x1000, 1}, {0x1006, 1}, {0x1008, 1}, {0x100C, 1}, {0x100E, 1}, {0x1010, 1}, {0x1012, 1}, {0x1014, 1},
        {0x1018, 1}, {0x101C, 2}, {0x1020, 2}, {0x1E1A, 1}, {0x1E1C, 1}, {0x0104, 1}, {0x0300, 9}, {0x030C, 5}};
    std::vector<std::pair<int, int>> polls, chunks;
    for (size_t i = 1; i < reads.size(); ++i) {   /* after the probe */
        if (reads[i].first == 0x0100) {
            continue;
        }
        if (reads[i].first >= 1024 && reads[i].first < 0x1000) {
            chunks.push_back(reads[i]);
        } else if (polls.size() < kRows.size()) {
            polls.push_back(reads[i]);
        }
    }
    EXPECT_EQ(kRows, polls);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1024, 100}, {1124, 100}, {1224, 25}}), chunks);

    const u16 u16Id21 = EquipIdOf(m_unit.ReadFile(kInfoList), 0x8009, 21);
    ASSERT_NE(0, u16Id21);
    EXPECT_NE(0, EquipIdOf(m_unit.ReadFile(kInfoList), 0x8009, 22));
    EXPECT_EQ("24.5", ConsoleValue("8009," + HexId(u16Id21) + ",1003").substr(0, 4)) << "register 0x1008 = 245";

    /* unit 22 has no register 14: its write of 0x2005 goes out twice, then the polls go on */
    const ModbusSlave::Frame refused = ModbusSlave::WithCrc({0x16, 0x06, 0x00, 0x0E, 0x02, 0x58});
    EXPECT_EQ(2u, CountFrames(refused)) << Writes();
    EXPECT_TRUE(m_slave.WaitFrames(22, 3, m_slave.Count(22, 3) + 4, 60000));
    EXPECT_EQ(2u, CountFrames(refused));
}

}  // namespace
