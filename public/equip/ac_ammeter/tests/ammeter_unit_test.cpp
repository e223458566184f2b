/*
 * Both smart ammeters in a running sitectl against a pymodbus slave on COM5:
 * discovery, scaling, the configuration fix, the label chunks and the clock
 * write on the wire (ammeter_unit_fixture.h).
 */
#include <ctime>

#include "ammeter_unit_fixture.h"

namespace ammetertest {
namespace {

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

}  // namespace
}  // namespace ammetertest
