/*
 * The LCD's USB site maintenance end to end: sitectl on a fresh board at
 * time scale 2 (at 3 and 4 a loaded host let the key scan miss strokes),
 * driven with "lcdpanel press", every stroke seen on the panel, and read
 * glyph by glyph from the panel's picture. A stick is a board folder /mnt/usb/sda1 announced as the USB
 * driver reads it: its line in the board's /proc/self/mounts and its disk
 * /sys/block/sda. Both menu trees hold the menu ("Site Maintenance" behind
 * the password, then "U Disk Upgrade", "U Disk Export File", "U Disk Site
 * Config"), drawn in their own row layouts:
 *   - three lines: the export puts fault_N.tar.gz and Config_N.tar.gz (N =
 *     "NULL" for the fresh board's empty site id, "_" and the time stamp) on
 *     the stick's root; GNU tar lists the exported configuration files at the
 *     archive's top level and the fault files in the folder the fault
 *     manager packs; the exported configuration loaded back from the stick is
 *     imported (0x132 answered 0: "Config Successful"), counts "Rebooting in"
 *     down and restarts the unit through
 *     the reboot service, with admin's "Reboot" in the user log;
 *   - four lines: without a stick "U Disk Not Find"; with one holding a
 *     package GNU tar made with a ".." member and an absolute one, "Config
 *     Failed" and nothing written outside the operation's work folder, which
 *     the result screen removes.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "lcd_glyph_text.h"
#include "lcd_panel_support.h"
#include "sys_type_test_util.h"
#include "temp_dir.h"
#include "text_pattern.h"
#include "unit_runner.h"

namespace {

using lcdglyphs::ShowsText;
using lcdpaneltest::UserLogEntries;

constexpr unsigned kScale = 2;
constexpr int kWaitMs = 60000;
constexpr char kStick[] = "/mnt/usb/sda1";
const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";

/* The names in a board folder, "." and ".." left out. */
std::set<std::string> Names(const zevtest::UnitRun &unit, const std::string &boardFolder)
{
    std::set<std::string> names;
    DIR *pDir = opendir(unit.HostPath(boardFolder).c_str());
    for (struct dirent *pEnt = (pDir != nullptr) ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        const std::string name = pEnt->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return names;
}

/* What GNU tar lists of a gzip archive, one member a line; empty when it refuses the file. */
std::vector<std::string> TarMembers(const std::string &hostFile)
{
    zevtest::Child tar({"/usr/bin/tar", "-tzf", hostFile});
    std::istringstream out(tar.All(30000));
    std::vector<std::string> members;
    for (std::string line; std::getline(out, line);) {
        members.push_back(line);
    }
    return members;
}

class LcdSiteMaint : public ::testing::Test {
protected:
    LcdSiteMaint() : m_unit(kScale) {}
    void TearDown() override { m_unit.Stop(); }

    /* A system-type difference file in the board EEPROM that sets the LCD line count 0x2610 to 4. */
    void MakeFourLineBoard()
    {
        using namespace systypetest;
        std::string image(16384, '\xFF');
        const std::string file = DiffFile("Four Line", {SetRec(0x8001, 0x2610, U32(4), 5)});
        image.replace(2112, file.size(), file);
        m_unit.WriteFile(kE2Image, image);
    }
    /* The stick's folder and its announcement: the mount line and the disk; the driver takes it once two
     * scans 2 s apart agree. */
    void PlugStick()
    {
        m_unit.WriteFile(std::string(kStick) + "/.keep", "");
        m_unit.WriteFile("/sys/block/sda/size", "7864320\n");
        m_unit.WriteFile("/proc/self/mounts",
                         "rootfs / rootfs rw 0 0\n/dev/sda1 /mnt/usb/sda1 vfat rw,relatime 0 0\n");
    }
    void StartUnit()
    {
        ASSERT_TRUE(m_unit.Start());
        ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", kWaitMs)) << m_unit.Console();
    }
    /* The LCD task's lines of the run log, for a failure's message. */
    std::string LuiLog() const
    {
        std::istringstream in(m_unit.RunLog());
        std::string lines;
        for (std::string line; std::getline(in, line);) {
            if (line.find(" M20 ") != std::string::npos || line.find(" M04 ") != std::string::npos) {
                lines += line + "\n";
            }
        }
        return lines;
    }
    std::string Picture() const
    {
        std::string picture;
        (void)zevtest::Eventually(
            [&] {
                picture = m_unit.ReadFile("/sim/dev/lcd");
                return picture.size() == lcdglyphs::kWidth * lcdglyphs::kHeight;
            },
            2000, 10);
        return picture;
    }
    /* The picture as two reads 30 ms apart agree on it (a redraw caught halfway is no new screen). */
    std::string SettledPicture() const
    {
        std::string picture = Picture();
        for (int i = 0; i < 100; ++i) {
            usleep(30000);
            const std::string again = Picture();
            if (again == picture) {
                break;
            }
            picture = again;
        }
        return picture;
    }
    bool Shows(const std::string &text) const { return ShowsText(Picture(), text); }
    /* The text on a row below the title drawn as the cursor's. */
    bool Highlighted(const std::string &text) const
    {
        bool bInverse = false;
        return ShowsText(Picture(), text, 11, lcdglyphs::kHeight, &bInverse) && bInverse;
    }
    /* The text drawn dark on light in the title row (the four-line title at the top, the three-line one
     * a few pixels lower). */
    bool Titled(const std::string &text) const
    {
        bool bInverse = true;
        return ShowsText(Picture(), text, 0, 8, &bInverse) && !bInverse;
    }
    ::testing::AssertionResult WaitShows(const std::string &text, int iLimitMs = kWaitMs) const
    {
        if (zevtest::Eventually([&] { return Shows(text); }, iLimitMs, 50)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "\"" << text << "\" not shown:\n" << lcdpaneltest::PanelText(m_unit);
    }
    /* Presses the stroke that leaves what still() tells for what arrived() tells (again while the
     * screen stays, at most three times). */
    template <typename Still, typename Arrived>
    ::testing::AssertionResult Stroke(const std::string &stroke, Still still, Arrived arrived) const
    {
        if (lcdpaneltest::StrokeTo(m_unit, stroke, still, arrived)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "after " << stroke << ":\n" << lcdpaneltest::PanelText(m_unit) << LuiLog();
    }
    /* Down until the entry is the cursor's, at most a list's length. */
    ::testing::AssertionResult DownTo(const std::string &entry) const
    {
        for (int i = 0; i < 8 && !Highlighted(entry); ++i) {
            if (!Step("down")) {
                break;
            }
        }
        if (Highlighted(entry)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << entry << " not reached:\n" << lcdpaneltest::PanelText(m_unit) << LuiLog();
    }
    /* A stroke that changes the picture, pressed again while the picture stays (a stroke the key scan
     * missed on a loaded host, or the one that only lit the backlight). */
    ::testing::AssertionResult Step(const std::string &stroke) const
    {
        const std::string before = SettledPicture();
        return Stroke(stroke, [&] { return SettledPicture() == before; }, [&] { return SettledPicture() != before; });
    }
    /* The password of "admin" typed on the password screen, each cell stepped up from '0' and taken
     * with Enter, every stroke seen on the panel (typed again after "Incorrect.", at most three times):
     * true once the login is in the user log. */
    bool LogIn() const
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const unsigned uBefore = UserLogEntries(m_unit, "Login");
            for (char c : std::string("640275")) {
                for (int i = 0; i < c - '0'; ++i) {
                    if (!Step("up")) {
                        return false;
                    }
                }
                if (!Step("enter")) {
                    return false;
                }
            }
            if (zevtest::Eventually([&] { return UserLogEntries(m_unit, "Login") > uBefore || Shows("Incorrect."); },
                                    kWaitMs, 50) &&
                UserLogEntries(m_unit, "Login") > uBefore) {
                return true;
            }
            (void)zevtest::Eventually([&] { return !Shows("Incorrect."); }, kWaitMs, 50);
        }
        return false;
    }
    /* From the language wizard of a fresh start, left with Escape, over the running screen to the main
     * menu, down to "Site Maintenance" and in behind the password: its first entry is the cursor's. */
    void ToSiteMaintenance()
    {
        ASSERT_TRUE(zevtest::Eventually([&] { return Highlighted("English"); }, kWaitMs, 50))
            << lcdpaneltest::PanelText(m_unit);
        const auto wizard = [&] { return Highlighted("English"); };
        const auto running = [&] { return !Highlighted("English") && !Shows("Active Alarm"); };
        const auto mainMenu = [&] { return Highlighted("Active Alarm"); };
        ASSERT_TRUE(Stroke("esc", wizard, running));
        ASSERT_TRUE(Stroke("enter", running, mainMenu));
        ASSERT_TRUE(DownTo("Site Maintenance"));
        ASSERT_TRUE(Stroke("enter", [&] { return Highlighted("Site Maintenance"); },
                           [&] { return !Highlighted("Site Maintenance"); }));
        ASSERT_TRUE(LogIn()) << lcdpaneltest::PanelText(m_unit) << LuiLog();
        ASSERT_TRUE(zevtest::Eventually([&] { return Highlighted("U Disk Upgrade"); }, kWaitMs, 50))
            << lcdpaneltest::PanelText(m_unit);
    }
    /* Enter on the entry of the site-maintenance list: the menu's screen with its title. */
    ::testing::AssertionResult Open(const std::string &entry, const std::string &title)
    {
        const ::testing::AssertionResult reached = DownTo(entry);
        if (!reached) {
            return reached;
        }
        return Stroke("enter", [&] { return Highlighted(entry); }, [&] { return Titled(title); });
    }
    /* Escape on a result screen: back on the site-maintenance list. */
    ::testing::AssertionResult Leave(const std::string &shown)
    {
        return Stroke("esc", [&] { return Shows(shown); }, [&] { return Titled("Site Maintenance"); });
    }

    zevtest::UnitRun m_unit;
};

TEST_F(LcdSiteMaint, ThreeLinesExportOntoTheStickThenTheExportedConfigurationLoadedAndTheUnitRestarted)
{
    PlugStick();
    StartUnit();
    ASSERT_TRUE(m_unit.WaitForFile("/mnt/log/adapterlog", "usb in sda1", kWaitMs))
        << m_unit.ReadFile("/mnt/log/adapterlog");
    ToSiteMaintenance();

    /* the export: confirmed with YES, both archives on the stick's root */
    ASSERT_TRUE(Open("U Disk Export File", "U Disk Export"));
    ASSERT_TRUE(WaitShows("Confirm Export"));
    ASSERT_TRUE(Stroke("enter", [&] { return Shows("Confirm Export"); }, [&] { return !Shows("Confirm Export"); }));
    ASSERT_TRUE(WaitShows("Export Successful")) << m_unit.RunLog();
    const zevtest::TextPattern fault("fault_(NULL_[0-9]{14})\\.tar\\.gz");
    const zevtest::TextPattern config("Config_(NULL_[0-9]{14})\\.tar\\.gz");
    std::string faultName;
    std::string configName;
    std::string faultStamp;
    std::string configStamp;
    for (const std::string &name : Names(m_unit, kStick)) {
        zevtest::PatternGroups m;
        if (fault.Matches(name, &m)) {
            faultName = name;
            faultStamp = m[1];
        } else if (config.Matches(name, &m)) {
            configName = name;
            configStamp = m[1];
        }
    }
    ASSERT_FALSE(faultName.empty()) << "fault_NULL_<stamp>.tar.gz on the stick";
    ASSERT_FALSE(configName.empty()) << "Config_NULL_<stamp>.tar.gz on the stick";
    EXPECT_EQ(faultStamp, configStamp) << "one export name";
    EXPECT_EQ(3u, Names(m_unit, kStick).size()) << ".keep, the two archives and nothing else";
    /* GNU tar reads both: the configuration's files at the archive's top level, the fault files under the
     * folder the fault manager packs whole ("tar -zcf /tmp/exportfile/<name> /tmp/exportfile") */
    const std::vector<std::string> configFiles = TarMembers(m_unit.HostPath(std::string(kStick) + "/" + configName));
    ASSERT_FALSE(configFiles.empty());
    for (const std::string &member : configFiles) {
        EXPECT_EQ(std::string::npos, member.find('/')) << member;
        EXPECT_EQ(0u, member.find("eqmg_equip_")) << member;
    }
    const std::vector<std::string> faultFiles = TarMembers(m_unit.HostPath(std::string(kStick) + "/" + faultName));
    const std::set<std::string> faultSet(faultFiles.begin(), faultFiles.end());
    EXPECT_EQ(1u, faultSet.count("tmp/exportfile/run_log.log")) << "the run log among the fault files";
    EXPECT_EQ(1u, faultSet.count("tmp/exportfile/usrmg_user_c02_log.csv")) << "the user log converted";

    /* the exported configuration, the stick's one configuration package, loaded back */
    ASSERT_TRUE(Leave("Export Successful"));
    ASSERT_TRUE(Open("U Disk Site Config", "U Disk Site Config"));
    ASSERT_TRUE(Stroke("enter", [&] { return !Shows("Confirm Site Config"); }, [&] { return Shows("Confirm Site Config"); }));
    ASSERT_TRUE(Stroke("enter", [&] { return Shows("Confirm Site Config"); }, [&] { return !Shows("Confirm Site Config"); }));
    ASSERT_TRUE(WaitShows("Config Successful")) << m_unit.RunLog();
    /* the countdown from 15s, a step every 200-ms tick of 5 (each a second of board time; the steps are
     * checked one by one in process) */
    EXPECT_TRUE(WaitShows("Rebooting in ", 20000));
    int iStatus = 0;
    ASSERT_TRUE(m_unit.WaitForExit(&iStatus, kWaitMs)) << m_unit.Console();
    EXPECT_NE(std::string::npos, m_unit.ReadFile("/sim/reboots.log").find("reboot")) << "through the reboot service";
    EXPECT_EQ(1u, UserLogEntries(m_unit, "Reboot")) << "admin's reboot on the LCD's channel";
}

TEST_F(LcdSiteMaint, FourLinesNoStickThenAHostilePackageRefusedWithNothingWrittenOutsideTheWorkFolder)
{
    MakeFourLineBoard();
    /* on the stick: a package whose members would land beside the work folder and at the root */
    zevtest::TempDir src("hostile");
    m_unit.WriteFile(std::string(kStick) + "/.keep", "");
    {
        zevtest::Child sh({"/bin/sh", "-c", "echo x > \"$0/a\" && echo y > \"$0/b\"", src.Path()});
        (void)sh.All(10000);
    }
    zevtest::Child tar({"/usr/bin/tar", "-P", "--transform", "s,^a$,../../escaped,;s,^b$,/escaped_abs,", "-czf",
                        m_unit.HostPath(std::string(kStick) + "/Config_hostile.tar.gz"), "-C", src.Path(), "a", "b"});
    (void)tar.All(30000);
    const std::vector<std::string> members =
        TarMembers(m_unit.HostPath(std::string(kStick) + "/Config_hostile.tar.gz"));
    ASSERT_EQ((std::vector<std::string>{"../../escaped", "/escaped_abs"}), members) << "GNU tar keeps the names";
    StartUnit();
    ToSiteMaintenance();

    /* no stick announced */
    ASSERT_TRUE(Open("U Disk Site Config", "U Disk Site Config"));
    ASSERT_TRUE(WaitShows("U Disk Not Find"));
    ASSERT_TRUE(Leave("U Disk Not Find"));

    /* the stick announced: its one package listed, confirmed and refused */
    PlugStick();
    ASSERT_TRUE(m_unit.WaitForFile("/mnt/log/adapterlog", "usb in sda1", kWaitMs))
        << m_unit.ReadFile("/mnt/log/adapterlog");
    const std::set<std::string> tmpBefore = Names(m_unit, "/tmp");
    const std::set<std::string> rootBefore = Names(m_unit, "/");
    ASSERT_TRUE(Open("U Disk Site Config", "U Disk Site Config"));
    ASSERT_TRUE(Stroke("enter", [&] { return !Shows("Confirm Site Config"); }, [&] { return Shows("Confirm Site Config"); }));
    ASSERT_TRUE(Stroke("enter", [&] { return Shows("Confirm Site Config"); }, [&] { return !Shows("Confirm Site Config"); }));
    ASSERT_TRUE(WaitShows("Config Failed")) << m_unit.RunLog();
    EXPECT_NE(std::string::npos, m_unit.RunLog().find("decompress import config file fail")) << "refused by the check";
    EXPECT_EQ(std::string::npos, m_unit.RunLog().find("Create site Fail.")) << "nothing handed to the import";
    /* the result screen removed the work folder; nothing else came */
    EXPECT_TRUE(zevtest::Eventually([&] { return Names(m_unit, "/tmp") == tmpBefore; }, kWaitMs, 50));
    EXPECT_EQ(rootBefore, Names(m_unit, "/"));
    EXPECT_FALSE(m_unit.FileExists("/tmp/escaped"));
    EXPECT_FALSE(m_unit.FileExists("/escaped_abs"));
    EXPECT_EQ((std::set<std::string>{".keep", "Config_hostile.tar.gz"}), Names(m_unit, kStick));
    ASSERT_TRUE(Leave("Config Failed"));
}

}  // namespace
