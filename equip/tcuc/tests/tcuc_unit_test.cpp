/*
 * The TCUC unit in a running sitectl: its settings re-applied on its first
 * read and an unanswered write resent once.
 */
#include "tcu_units_fixture.h"

namespace {

using namespace tcutest;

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
    /* the next mirroring's write and its one resend go unanswered; the reads are answered all the
     * while, so the unit's link never fails however long the host takes to the next mirroring */
    ASSERT_TRUE(m_slave.IgnoreWrites(36, 0x6019, true));
    const size_t uBefore = CountFrame(kAuto);
    ASSERT_TRUE(zevtest::Eventually([&] { return CountFrame(kAuto) >= uBefore + 2; }, 240000, 50))
        << "the write and its resend";
    EXPECT_TRUE(m_unit.WaitFor("Resend Set Msg Reg 0x6019", 10000));
    ASSERT_TRUE(m_slave.IgnoreWrites(36, 0x6019, false));
    /* sent once more only: some 30 frames later no third copy */
    const size_t uAfter = m_slave.Frames().size();
    ASSERT_TRUE(zevtest::Eventually([&] { return m_slave.Frames().size() >= uAfter + 30; }, 120000, 50));
    EXPECT_EQ(uBefore + 2, CountFrame(kAuto));
}

}  // namespace
