/*
 * The TCUX unit in a running sitectl: probes and their skipping, its clock
 * write at 23:30 board-local time and its return under its old id.
 */
#include "tcu_units_fixture.h"

namespace {

using namespace tcutest;

TEST_F(TcuUnits, TcuxProbesSkipsItsUnitWritesTheClockOnceAt2330AndComesBackUnderItsId)
{
    /* board-local time (UTC+8) 2024-05-06 23:28:30: 90 board seconds for the start and the discovery
     * before 23:30 (about 10 on a loaded host); an instance made later within 23:30 still writes */
    m_unit.WriteFile("/dev/rtc0", std::to_string(1715009310LL - static_cast<long long>(time(nullptr))) + "\n");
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

}  // namespace
