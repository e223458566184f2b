/*
 * "Restore Settings" of the four-line set end to end (lcd_four_line_support.h):
 * confirmed twice, the port manager's defaults (its settings file removed,
 * "Resume portcfg" in the user log) and the equipment manager's are answered,
 * the SNMP configuration and the private settings are removed, "Cfg resume"
 * is recorded and the unit restarts once. On a board told to refuse the
 * removal of the system equipment's settings file the equipment reset is
 * refused: the unit keeps running, nothing of the system's own is reset and
 * "Yes" stays highlighted for another try.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "ivra_port.h"
#include "lcd_four_line_support.h"

namespace {

using namespace fourline;

class LcdFourLineRestore : public LcdFourLineUnit {
protected:
    /* From the main menu to "Restore Settings" behind the password, "Yes" plain under its prompt. */
    void ToRestore()
    {
        ToMainMenu();
        ASSERT_TRUE(DownTo("Parameters Settings")) << Text();
        ASSERT_TRUE(EnterGated("Parameters Settings")) << Text();
        ASSERT_TRUE(DownTo("Restore Settings", 40)) << Text();
        ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Restore Factory Set.", 12, kHeight); }))
            << Text();
        /* the prompt's rows are drawn one after the other: "Yes" may follow a little later */
        EXPECT_TRUE(zevtest::Eventually(
            [&] {
                const std::string picture = Picture();
                return ShowsText(picture, "Yes", 36, kHeight) && !Highlighted(picture, "Yes");
            },
            kScreenWaitMs, 20))
            << Text();
        ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Yes"); })) << Text();
    }
    /* The equipment settings files of the system equipment on the board. */
    std::string SystemSettingsFile() const
    {
        std::string found;
        DIR *pDir = opendir(m_unit.HostPath("/home/sys_cfg").c_str());
        while (pDir != nullptr) {
            const dirent *pEntry = readdir(pDir);
            if (pEntry == nullptr) {
                break;
            }
            const std::string name = pEntry->d_name;
            if (name.rfind("eqmg_equip_8001", 0) == 0 && name.size() == std::string("eqmg_equip_80010001.ivra").size()) {
                found = "/home/sys_cfg/" + name;
            }
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        return found;
    }
};

TEST_F(LcdFourLineRestore, BothResetsAnsweredThenTheSystemsOwnAndOneRestart)
{
    m_unit.WriteFile(lcdpaneltest::kSnmpConf, "rocommunity public\n");
    StartUnit();
    ASSERT_TRUE(zevtest::Eventually([&] { return m_unit.FileExists(IVRA_PRIVATE_INFO_PATH); }, kScreenWaitMs, 50));
    const bool bPortFile = m_unit.FileExists(IVRA_PORT_MGR_INFO_PATH);
    ToRestore();
    ASSERT_TRUE(StrokeTo("enter", [] { return true; })) << Text();
    EXPECT_TRUE(lcdpaneltest::WaitForUserLog(m_unit, "Resume portcfg")) << m_unit.RunLog();
    EXPECT_TRUE(lcdpaneltest::WaitForUserLog(m_unit, "Cfg resume")) << m_unit.RunLog();
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, kScreenWaitMs)) << m_unit.Console();
    EXPECT_EQ(1u, lcdpaneltest::LineCount(m_unit.ReadFile("/sim/reboots.log"))) << m_unit.ReadFile("/sim/reboots.log");
    EXPECT_FALSE(m_unit.FileExists(IVRA_PRIVATE_INFO_PATH));
    EXPECT_FALSE(m_unit.FileExists(lcdpaneltest::kSnmpConf));
    if (bPortFile) {
        EXPECT_FALSE(m_unit.FileExists(IVRA_PORT_MGR_INFO_PATH)) << "the port settings reset";
    }
    EXPECT_EQ(1u, lcdpaneltest::UserLogEntries(m_unit, "Resume portcfg"));
    EXPECT_EQ(1u, lcdpaneltest::UserLogEntries(m_unit, "Cfg resume"));
    EXPECT_EQ(0u, lcdpaneltest::UserLogEntries(m_unit, "Resume portcfg fail"));
}

TEST_F(LcdFourLineRestore, ARefusedEquipmentResetStopsBeforeTheSystemsOwnAndTheRestart)
{
    /* the first start writes the system equipment's settings file; the second refuses its removal */
    m_unit.WriteFile(lcdpaneltest::kSnmpConf, "rocommunity public\n");
    StartUnit();
    std::string settings;
    ASSERT_TRUE(zevtest::Eventually([&] { return !(settings = SystemSettingsFile()).empty(); }, kScreenWaitMs, 50))
        << "the system equipment's settings file";
    m_unit.Stop();
    m_unit.SetEnv("ZEV_SIM_REFUSE_REMOVE", settings);
    StartUnit();
    ToRestore();
    const size_t uLog = m_unit.RunLog().size();
    /* the screen stays as it is: the stroke is pressed again while the port reset is not recorded */
    bool bSent = false;
    for (int i = 0; i < 3 && !bSent; ++i) {
        ASSERT_TRUE(Press("enter"));
        bSent = zevtest::Eventually([&] { return lcdpaneltest::UserLogEntries(m_unit, "Resume portcfg") != 0; }, 8000, 50);
    }
    ASSERT_TRUE(bSent) << "the port reset answered";
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string log = m_unit.RunLog();
            const size_t uAt = log.find("pdu_lui_bar_menu_resume_cfg", uLog);
            return uAt != std::string::npos && log.find("0x1", uAt) != std::string::npos;
        },
        kScreenWaitMs, 50))
        << "the refusal logged";
    EXPECT_TRUE(zevtest::Eventually([&] { return Highlighted(Picture(), "Yes"); }, kScreenWaitMs, 50))
        << "Yes stays highlighted\n" << Text();
    EXPECT_TRUE(m_unit.FileExists(settings));
    EXPECT_TRUE(m_unit.FileExists(IVRA_PRIVATE_INFO_PATH)) << "the system's own not reset";
    EXPECT_TRUE(m_unit.FileExists(lcdpaneltest::kSnmpConf));
    EXPECT_EQ(0u, lcdpaneltest::UserLogEntries(m_unit, "Cfg resume"));
    int iStatus = 0;
    EXPECT_FALSE(m_unit.WaitForExit(&iStatus, 2000)) << "still running";
    EXPECT_FALSE(m_unit.FileExists("/sim/reboots.log")) << m_unit.ReadFile("/sim/reboots.log");
}

}  // namespace
