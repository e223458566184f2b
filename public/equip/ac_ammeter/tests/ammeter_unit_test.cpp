/*
 * Both smart ammeters in a running sitectl against a pymodbus slave on the
 * peer end of COM5 (ttyS5, Modbus pinned by the port manager's manual
 * choice): discovery, scaling, the configuration fix, the label chunks and
 * the clock write on the wire; the failure in silence and the recovery; the
 * removal and the rediscovery with the same equipment id, kept across a
 * restart. Time scale
 * 5: the port's 300 ms answer time-out stays well above the slave's pace.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include <unistd.h>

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

ModbusSlave::RegMap Devices()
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

TEST_F(AmmeterUnit, FoundScaledFixedAndLabelReadOnTheWire)
{
    /* local time (UTC+8) 2024-05-06 12:00:00 on the board's clock */
    m_unit.WriteFile("/dev/rtc0", std::to_string(1714968000LL - static_cast<long long>(time(nullptr))) + "\n");
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("01 03 00 00 00 01 84 0A"), 60000)) << "AC discovery";
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("14 03 01 00 00 01 87 33"), 60000)) << "DC discovery";
    const std::string ac = WaitId("800a");
    const std::string dc = WaitId("8010");
    ASSERT_NE("", ac) << m_unit.RunLog();
    ASSERT_NE("", dc) << m_unit.RunLog();
    EXPECT_TRUE(m_unit.WaitFor("Discover All Addr Ac Ammeter", 60000));
    EXPECT_TRUE(m_unit.WaitFor("Discover All Addr Dc Ammeter", 60000));

    /* the configuration fix: only the write of 10 to 0x308, then block 1 */
    ASSERT_TRUE(m_slave.WaitWrite(1, 0x308, 10, 120000));
    ASSERT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("01 03 00 00 00 0C 45 CF"), 120000));
    {
        const std::vector<ModbusSlave::Frame> f = FramesOf(1);
        size_t uWrite = f.size();
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i] == ModbusSlave::Hex("01 06 03 08 00 0A 88 4B")) {
                uWrite = i;
                break;
            }
        }
        ASSERT_LT(uWrite + 1, f.size());
        EXPECT_EQ(ModbusSlave::Hex("01 03 00 00 00 0C 45 CF"), f[uWrite + 1]);
        EXPECT_EQ(ModbusSlave::Hex("01 03 03 00 00 09 85 88"), f[uWrite - 1]) << "after the block-0 read";
    }
    /* scaling */
    const std::string acSig = "800a," + ac + ",";
    EXPECT_TRUE(WaitValue(acSig + "1002", "50.000000", true)) << Console({"v", acSig + "1002"});
    EXPECT_TRUE(WaitValue(acSig + "1014", "12.340000", true)) << Console({"v", acSig + "1014"});
    EXPECT_TRUE(WaitValue(acSig + "1001", "0", false));

    /* the DC label: 201 bytes in chunks of 100 and 1 registers */
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("14 03 04 00 00 64 47 D4"), 120000));
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("14 03 04 64 00 01 C6 20"), 120000));
    const std::string dcSig = "8010," + dc + ",";
    EXPECT_TRUE(WaitValue(dcSig + "1070", "201", false)) << Console({"v", dcSig + "1070"});
    EXPECT_TRUE(WaitValue(dcSig + "1003", "-1.000000", true)) << Console({"v", dcSig + "1003"});

    /* the DC clock every 3000 runs: year, month, day of the board's local time */
    EXPECT_TRUE(m_slave.WaitWrite(20, 0, 2024, 180000));
    EXPECT_TRUE(m_slave.WaitWrite(20, 1, 5));
    EXPECT_TRUE(m_slave.WaitWrite(20, 2, 6));
}

TEST_F(AmmeterUnit, FailureRecoveryDeleteAndTheOldIdAfterRestart)
{
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    const std::string ac = WaitId("800a");
    ASSERT_NE("", ac) << m_unit.RunLog();
    const std::string acSig = "800a," + ac + ",";
    EXPECT_TRUE(WaitValue(acSig + "1002", "50.000000", true));
    EXPECT_EQ(1u, Records(0x800A));

    /* silence: the failure after 150 silent runs, then the answers again */
    ASSERT_TRUE(m_slave.Mute(1, true));
    EXPECT_TRUE(m_unit.WaitFor("Addr 1 Comm Break", 120000));
    EXPECT_TRUE(WaitValue(acSig + "1001", "1", false));
    ASSERT_TRUE(m_slave.Mute(1, false));
    EXPECT_TRUE(WaitValue(acSig + "1001", "0", false));
    EXPECT_TRUE(WaitValue(acSig + "1002", "50.000000", true));

    /* removal (the console sets the removal flag itself: its sets bypass the model, so the
     * delete setting's countdown is the in-process tests'), then found again under its id */
    m_slave.Clear();
    ASSERT_NE(std::string::npos, Console({"a", acSig + "2010,0,1"}).find("Set Sig Val OK!"));
    /* the factory probes an address only while it has no instance: the probe shows the removal */
    EXPECT_TRUE(m_slave.WaitFrame(ModbusSlave::Hex("01 03 00 00 00 01 84 0A"), 120000)) << "removed and probed again";
    EXPECT_EQ(ac, WaitId("800a"));
    EXPECT_EQ(1u, Records(0x800A));

    /* a restart keeps the id (the line is a new one: so is the slave) */
    m_slave.Stop();
    m_unit.Stop();
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    EXPECT_EQ(ac, WaitId("800a"));
    EXPECT_EQ(1u, Records(0x800A));
}

}  // namespace
