/*
 * The AC ammeter in a running sitectl against a pymodbus slave on COM5: the
 * failure in silence and the recovery; the removal and the rediscovery with
 * the same equipment id, kept across a restart (ammeter_unit_fixture.h).
 */
#include "ammeter_unit_fixture.h"

namespace ammetertest {
namespace {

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
}  // namespace ammetertest
