/*
 * The system equipment, the battery group and its strings in a running
 * sitectl on a fresh simulated board, read and set through the debugging
 * console the way a maintenance engineer does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventually.h"
#include "unit_runner.h"

namespace {

class SystemBattUnit : public ::testing::Test {
protected:
    void SetUp() override { StartUnit(); }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.RunLog();
        ASSERT_TRUE(WaitOutput({"i", "8005"}, "0x05")) << m_unit.RunLog();
    }
    std::string Console(const std::vector<std::string> &words)
    {
        return m_unit.Answer(words);
    }
    /* Asks a console command until its output holds (or, with bAbsent, lacks) the text. */
    bool WaitOutput(const std::vector<std::string> &words, const std::string &text, bool bAbsent = false)
    {
        return zevtest::Eventually(
            [&] { return (Console(words).find(text) != std::string::npos) != bAbsent; }, 60000, 50);
    }
    zevtest::UnitRun m_unit{100};
};

/* The persisted equipment list: u32 mark 1, u32 record count, 26-byte records {id; type; slot; 20-byte name}. */
std::string InfoFile(const std::vector<std::vector<unsigned>> &records)
{
    std::string file("\x01\x00\x00\x00", 4);
    file += static_cast<char>(records.size());
    file += std::string(3, '\0');
    for (const std::vector<unsigned> &r : records) {
        for (unsigned field : r) {
            file += static_cast<char>(field & 0xFF);
            file += static_cast<char>(field >> 8);
        }
        file += std::string(20, '\0');
    }
    return file;
}

TEST_F(SystemBattUnit, BlankBoardHasSystemGroupAndFirstString)
{
    EXPECT_NE(std::string::npos, Console({"i", "8001"}).find("Equip Id List :0x01 \n"));
    EXPECT_NE(std::string::npos, Console({"i", "8004"}).find("Equip Id List :0x04 \n"));
    EXPECT_NE(std::string::npos, Console({"i", "8005"}).find("Equip Id List :0x05 \n"));
    EXPECT_NE(std::string::npos, Console({"v", "8001,1,2111"}).find("[Result] : 58.000000"));
    /* the Init lines of a blank EEPROM, in order */
    const char *const kLines[] = {
        ("divi_coef 21.408163 21.408163 21.408163 21.408163 21.408163 21.408163 21.408163 21.408163 21.408163 "
         "21.408163 21.408163 21.408163 21.408163"),
        "EQ_SYS: Hardware Version",   /* "= <letter>", or "Err" while the board's version inputs give none */
        "XML lenth invalid ! ,u32FileLen= 65535",
        "u32FileLen = 65533",
        "EQ_SYS: SYS Type = ",
        "m_u32Cnt15Days = 0",
    };
    const std::string log = m_unit.RunLog();
    size_t at = 0;
    for (const char *pszLine : kLines) {
        const size_t next = log.find(pszLine, at);
        ASSERT_NE(std::string::npos, next) << "missing or out of order: " << pszLine;
        at = next;
    }
    /* the refused label length left the default */
    const std::string length = Console({"v", "8001,1,2445"});
    EXPECT_NE(std::string::npos, length.find("[Result] : 4096")) << length;
    EXPECT_NE(std::string::npos, m_unit.ReadFile("/sim/shell.log").find("exit=0 rm -rf /mnt/log/elable_0x8001"));
    EXPECT_EQ(InfoFile({{4, 0x8004, 0}, {5, 0x8005, 1}}), m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra"));
}

TEST_F(SystemBattUnit, ThresholdSetKeepsItsRangeAndSurvivesARestart)
{
    EXPECT_NE(std::string::npos, Console({"a", "8001,1,2111,1,61"}).find("Set Sig Val Err"));
    EXPECT_NE(std::string::npos, Console({"v", "8001,1,2111"}).find("[Result] : 58.000000"));
    EXPECT_NE(std::string::npos, Console({"a", "8001,1,2111,1,57.5"}).find("Set Sig Val OK!"));
    EXPECT_NE(std::string::npos, Console({"v", "8001,1,2111"}).find("[Result] : 57.500000"));
    m_unit.Stop();
    StartUnit();
    /* the stored value, once the system equipment has resumed its settings */
    EXPECT_TRUE(WaitOutput({"v", "8001,1,2111"}, "[Result] : 57.500000")) << Console({"v", "8001,1,2111"});
}

TEST_F(SystemBattUnit, StringsFollowTheGroupsTopologyAndConnections)
{
    EXPECT_NE(std::string::npos, Console({"a", "8004,4,20dc,0,2"}).find("Set Sig Val OK!"));
    ASSERT_TRUE(WaitOutput({"v", "8004,4,1070"}, "[Result] : 2\n"));
    EXPECT_NE(std::string::npos, Console({"a", "8004,4,20d1,0,1"}).find("Set Sig Val OK!"));
    ASSERT_TRUE(WaitOutput({"i", "8005"}, "Equip Id List :0x05 0x06 \n"));
    ASSERT_TRUE(WaitOutput({"v", "8005,6,1018"}, "[Result] : 2\n"));
    const std::string withTwo = InfoFile({{4, 0x8004, 0}, {5, 0x8005, 1}, {6, 0x8005, 2}});
    EXPECT_EQ(withTwo, m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra"));
    EXPECT_NE(std::string::npos, Console({"a", "8004,4,20d1,0,0"}).find("Set Sig Val OK!"));
    ASSERT_TRUE(WaitOutput({"i", "8005"}, "0x06", true));
    /* created again from its stored record: the list does not grow */
    EXPECT_NE(std::string::npos, Console({"a", "8004,4,20d1,0,1"}).find("Set Sig Val OK!"));
    ASSERT_TRUE(WaitOutput({"i", "8005"}, "Equip Id List :0x05 0x06 \n"));
    EXPECT_EQ(withTwo, m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra"));
    m_unit.Stop();
    StartUnit();
    ASSERT_TRUE(WaitOutput({"i", "8005"}, "Equip Id List :0x05 0x06 \n"));
    EXPECT_EQ(withTwo, m_unit.ReadFile("/home/sys_cfg/eqmg_equip_info.ivra"));
}

}  // namespace

namespace {

TEST(SystemBattEtMode, EquipmentTestStartMakesNoEquipmentBeforeTheTestersTypeChoice)
{
    /* the test mode sets its equipment up only after the tester's system-type choice (0xF9 20 2E);
     * left alone it ends itself after 30 minutes without having made any */
    zevtest::UnitRun unit{400};
    unit.WriteFile("/home/sys_cfg/system_private_info.ivra", std::string("\x00\x18\x05\x01\x01\x00\x00\x00", 8));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("Probix Init Ok", 60000)) << unit.RunLog();
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 120000)) << unit.RunLog();
    /* the time-out's restart; the run log holds its line (the reboot's last words may be other tasks' lines) */
    EXPECT_NE(std::string::npos, unit.ReadFile("/sim/reboots.log").find("task MS_PLUGIN;"));
    EXPECT_NE(std::string::npos, (unit.ReadFile("/mnt/sub_bin/sys_log/run_log_back.log") + unit.RunLog())
                                     .find("ProcessTimeEvent System Restart"));
    EXPECT_EQ(std::string::npos, unit.RunLog().find("IVRA_SysDiffInit [")) << "no set-up";
    EXPECT_EQ(std::string::npos, unit.RunLog().find("m_u32Cnt15Days")) << "no battery equipment";
    EXPECT_FALSE(unit.FileExists("/home/sys_cfg/eqmg_equip_info.ivra")) << "no equipment stored";
}

std::string Le32(unsigned u32Value)
{
    return {static_cast<char>(u32Value), static_cast<char>(u32Value >> 8), static_cast<char>(u32Value >> 16),
            static_cast<char>(u32Value >> 24)};
}

/* The value after "[Result] : " of a console read, or -1000. */
double ConsoleValue(zevtest::UnitRun &unit, const std::string &what)
{
    return zevtest::ConsoleNumber(unit.Answer({"v", what}), -1000.0);
}

/* The seeded block: GND 2000, REF 62000, bus input 44000, both common-mode inputs at
 * ground, DC and AC SPD senses 5000 and 4000, and shunt record 0 {sample, 62000, 2000, 1}. */
std::string SeededBlock(unsigned u32ShuntSample)
{
    std::string block;
    for (unsigned w = 0; w < 56; ++w) {
        unsigned value = 0;
        switch (w) {
        case 0: value = u32ShuntSample; break;
        case 1: value = 62000; break;
        case 2: value = 2000; break;
        case 3: value = 1; break;
        case 48: value = 44000; break;
        case 49: case 50: case 51: value = 2000; break;
        case 52: value = 62000; break;
        case 53: value = 5000; break;
        case 54: value = 4000; break;
        default: break;
        }
        block += Le32(value);
    }
    return block;
}

/* Asks for a console value until it lies within the band around the expected figure; the last one read. */
double WaitValue(zevtest::UnitRun &unit, const std::string &what, double dExpected, double dBand)
{
    double dValue = -1000.0;
    (void)zevtest::Eventually(
        [&] {
            dValue = ConsoleValue(unit, what);
            return dValue > dExpected - dBand && dValue < dExpected + dBand;
        },
        60000, 50);
    return dValue;
}

TEST(SystemBattAdBlock, ASeededAdBlockShowsAsSystemVoltageSpdStatesAndBatteryCurrent)
{
    zevtest::UnitRun unit{100};
    unit.WriteFile("/dev/adc", SeededBlock(5950));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.RunLog();
    EXPECT_NEAR(37.22, WaitValue(unit, "8001,1,1101", 37.22, 0.2), 0.01) << unit.RunLog();
    EXPECT_NEAR(37.22, ConsoleValue(unit, "8001,1,1451"), 0.01);
    EXPECT_EQ(1.0, ConsoleValue(unit, "8001,1,1105"));
    EXPECT_EQ(0.0, ConsoleValue(unit, "8001,1,1104"));
    /* 2.658 mV x 3950 / 60000 across a 25 mV / 300 A shunt: 2.10 A, above the 2 A band at 0 */
    EXPECT_NEAR(2.10, WaitValue(unit, "8004,4,10a0", 2.10, 0.2), 0.01) << unit.RunLog();
    EXPECT_NEAR(2.10, WaitValue(unit, "8004,4,1029", 2.10, 0.2), 0.01);
}

TEST(SystemBattAdBlock, ACurrentWithinTheDeadBandIsPublishedAsZero)
{
    zevtest::UnitRun unit{100};
    unit.WriteFile("/dev/adc", SeededBlock(5386));   /* 1.80 A: within 2 A of a published 0 */
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.RunLog();
    ASSERT_NEAR(37.22, WaitValue(unit, "8001,1,1101", 37.22, 0.2), 0.01) << unit.RunLog();
    /* the group has sampled: its average shows the current the dead band held back */
    EXPECT_NEAR(1.80, WaitValue(unit, "8004,4,10b2", 1.80, 0.05), 0.01) << unit.RunLog();
    EXPECT_EQ(0.0, ConsoleValue(unit, "8004,4,10a0"));
}

}  // namespace
