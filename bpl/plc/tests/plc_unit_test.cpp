/*
 * The logic in a running sitectl on a fresh simulated board: task
 * "PLC_PLUGIN" starts from a stored configuration whose function is on,
 * holds its relay through the unit's IO-resource manager and drives it, reports
 * its custom alarm words on the system equipment, and a restore requested
 * through the system setting 0x2305 empties it into a fresh file and writes
 * the setting back to 0.
 *
 * The unit's system equipment keeps 8 relays in use by default (0x2062), so
 * the logic's relay is one of 0xBF00..0xBF07: relay 7 (0xBF06), held by no
 * alarm relation, whose state setting 0x2397 starts at 0 while its active
 * level 0x2356 is 1, so only the logic's own report brings the state to 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "eventually.h"
#include "unit_runner.h"

namespace {

using zevtest::Bytes;
using zevtest::UnitRun;

std::string Console(const UnitRun &unit, const std::vector<std::string> &words)
{
    return unit.Answer(words);
}

/* Polls a console read until its output holds the text. The limit is on the whole wait: a unit that
 * has stopped answering fails the wait once, not once per poll. */
bool WaitOutput(const UnitRun &unit, const std::vector<std::string> &words, const std::string &text)
{
    return zevtest::Eventually([&] { return unit.Answer(words, 5000).find(text) != std::string::npos; }, 60000, 50);
}

u8 Sum(const Bytes &b)
{
    u8 u8Sum = 0;
    for (u8 v : b) {
        u8Sum = static_cast<u8>(u8Sum + v);
    }
    return u8Sum;
}

Bytes Record(u16 u16In1Type, u32 u32In1, u16 u16In2Type, u32 u32In2, u32 u32Out, u16 u16OutType, u16 u16Logic)
{
    Bytes b;
    zevtest::PutU16(b, u16In1Type);
    zevtest::PutU16(b, 0);
    zevtest::PutU32(b, u32In1);
    zevtest::PutU16(b, u16In2Type);
    zevtest::PutU16(b, 0);
    zevtest::PutU32(b, u32In2);
    zevtest::PutU32(b, u32Out);
    zevtest::PutU16(b, u16OutType);
    zevtest::PutU16(b, u16Logic);
    zevtest::PutU16(b, 1);   /* enabled */
    zevtest::PutU16(b, 0);
    zevtest::PutU32(b, 0);
    zevtest::PutU32(b, Sum(b));
    return b;
}

/* A stored file with the function on and the given records. */
std::string StoredLogic(const std::vector<Bytes> &records)
{
    Bytes file;
    zevtest::PutU16(file, 0x800F);
    zevtest::PutU16(file, static_cast<u16>(records.size()));
    zevtest::PutU16(file, 1);
    zevtest::PutU16(file, Sum(file));
    for (const Bytes &record : records) {
        file.insert(file.end(), record.begin(), record.end());
    }
    file.resize(2168, 0);
    return std::string(file.begin(), file.end());
}

TEST(PlcUnitTest, TheStoredLogicDrivesItsRelayAndAlarmsUntilARestore)
{
    UnitRun unit(20);
    /* function on; INT 1 AND INT 1 -> relay 0xBF06; INT 1 OR INT 0 -> custom alarm 3 */
    unit.WriteFile("/home/sys_cfg/plc_cfg.ivra",
                   StoredLogic({Record(4, 1, 4, 1, 0xBF06, 0, 0), Record(4, 1, 4, 0, 3, 2, 1)}));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_NE(std::string::npos, Console(unit, {"t"}).find("PLC_PLUGIN"));
    /* custom alarm 3: configured and current */
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2440"}, "[Result] : 8\n")) << Console(unit, {"v", "8001,1,2440"});
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2441"}, "[Result] : 8\n")) << Console(unit, {"v", "8001,1,2441"});
    /* the relay of row 7 is held and reported at its active level (1), away from the state's start value */
    EXPECT_NE(std::string::npos, Console(unit, {"v", "8001,1,2356"}).find("[Result] : 1\n"))
        << Console(unit, {"v", "8001,1,2356"});
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2397"}, "[Result] : 1\n")) << Console(unit, {"v", "8001,1,2397"});

    EXPECT_NE(std::string::npos, Console(unit, {"a", "8001,1,2305,0,1"}).find("Set Sig Val OK!"));
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2305"}, "[Result] : 0\n")) << "written back after the restore" << unit.RunLog();
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2441"}, "[Result] : 0\n"));
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2440"}, "[Result] : 0\n"));
    /* the relay given back at its inactive level */
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2397"}, "[Result] : 0\n")) << Console(unit, {"v", "8001,1,2397"});
    const std::string fresh = unit.ReadFile("/home/sys_cfg/plc_cfg.ivra");
    ASSERT_EQ(2168u, fresh.size());
    EXPECT_EQ(0u, zevtest::U16At(fresh, 2)) << "no commands";
    EXPECT_EQ(1u, zevtest::U16At(fresh, 4)) << "the function switch kept";
    int iStatus = 0;
    EXPECT_FALSE(unit.WaitForExit(&iStatus, 100)) << "the unit still runs";
}

/* The logic applies for its relays once the system equipment exists: a
 * stored command on the first alarm relay must not keep the system
 * equipment (whose alarm relations hold that relay) from being created; the
 * command then waits for the relay as it does when added at run time. */
TEST(PlcUnitTest, AStoredCommandOnAnAlarmRelayLeavesTheSystemEquipmentInPlace)
{
    UnitRun unit(20);
    unit.WriteFile("/home/sys_cfg/plc_cfg.ivra", StoredLogic({Record(4, 1, 4, 1, 0xBF00, 0, 0)}));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_TRUE(WaitOutput(unit, {"v", "8001,1,2305"}, "[Result] : 0\n")) << Console(unit, {"v", "8001,1,2305"});
    EXPECT_EQ(std::string::npos, unit.RunLog().find("EQ_SYS: Init AlmCfg err")) << unit.RunLog();
    int iStatus = 0;
    EXPECT_FALSE(unit.WaitForExit(&iStatus, 100)) << "the unit still runs";
}

}  // namespace
