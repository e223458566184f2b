/*
 * sitectl confined to its board: every file the running unit writes, each
 * behind a link planted before the start that leads off the board to a
 * place not there yet, and a board that lacks one of its devices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "eventually.h"
#include "temp_dir.h"
#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

/* The level of the alarm restored at a start (it ends into that level's
 * history 60 s after the start: no equipment reports it again), or none. */
constexpr int kNoAlarm = -1;

/* One start of the unit and the files planted for it. A file the unit
 * cannot start without is planted alone (the start ends at it); the others
 * share a start. */
struct PlantedStart {
    int iRestoredAlarmLevel;
    std::vector<const char *> files;
};

const PlantedStart kStarts[] = {
    /* the files without which the start ends */
    {kNoAlarm, {"/mnt/sub_bin/sys_log/run_log.log"}},
    {kNoAlarm, {"/home/sys_cfg/timemg_cfg.ivra"}},
    {kNoAlarm, {"/home/sys_cfg/eqmg_equip_info.ivra"}},
    {kNoAlarm, {"/mnt/log/usrmg_user_c02_log.ivra"}},
    {kNoAlarm, {"/sys/class/net/can0/can_bittiming/bitrate"}},
    {kNoAlarm, {"/sys/class/net/can0/can_restart_ms"}},
    /* settings, accounts, equipment files and the critical history */
    {0,
     {"/mnt/log/alarmg_critical.ivra", "/home/sys_cfg/system_private_info.ivra", "/home/sys_cfg/plc_cfg.ivra",
      "/home/sys_cfg/usrmg_user_record.ivra", "/home/sys_cfg/usrmg_user_psw_salt_record.ivra",
      "/home/sys_cfg/eqmg_equip_80010001.ivra", "/home/sys_cfg/eqmg_equip_almenable.ivra"}},
    /* the performance rings, the rest of the equipment files and the major history */
    {1,
     {"/mnt/log/alarmg_major.ivra", "/home/sys_cfg/eqmg_equip_almrelation.ivra",
      "/home/sys_cfg/eqmg_equip_almv2_8001.ivra", "/mnt/log/perfmg_minute.ivra", "/mnt/log/perfmg_hour.ivra",
      "/mnt/log/perfmg_backup.ivra", "/mnt/log/perfmg_uncertain.ivra"}},
    /* the adapter log, the fault files, the clocks, an equipment's own file and the minor history */
    {2,
     {"/mnt/log/alarmg_minor.ivra", "/mnt/log/adapterlog", "/mnt/log/fault_manager_error_info_stat.ivra",
      "/mnt/log/fault_manager_health_check.ivra", "/dev/rtc_base", "/dev/rtc0", "/home/sys_cfg/eqmg_equip_80040004.ivra"}},
    /* the board's own records, device states and lines, and the warning history */
    {3,
     {"/mnt/log/alarmg_warning.ivra", "/sim/shell.log", "/sim/relays.log", "/sim/procs", "/sim/web_server.log",
      "/sim/dev/do", "/sim/dev/pca0", "/sim/tty/ttyS1"}},
    /* the history counters (after an append to a level file) and the active alarms */
    {2, {"/mnt/log/alarmg_full_record.ivra"}},
    {kNoAlarm, {"/mnt/log/alarmg_active.ivra"}},
};

std::string U16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }

/* The active-alarm file holding one alarm of an equipment the board lacks. */
std::string RestoredAlarm(int iLevel)
{
    return U32(1) + U32(20) + U32(5) + U16(0x7777) + U16(0x21) + U32(500) + U32(9) +
           std::string(1, static_cast<char>(iLevel)) + std::string(1, '\0') + U16(0);
}

std::string LinkOf(const std::string &host)
{
    char szTarget[4096];
    const ssize_t iLen = readlink(host.c_str(), szTarget, sizeof(szTarget) - 1);
    return (iLen < 0) ? std::string() : std::string(szTarget, static_cast<size_t>(iLen));
}

bool Refused(const UnitRun &unit, const std::string &boardPath)
{
    std::istringstream log(unit.ReadFile("/sim/paths.log"));
    for (std::string line; std::getline(log, line);) {
        if (line.rfind(boardPath + " refused for ", 0) == 0) {
            return true;
        }
    }
    return false;
}

/* What became of a planted link: the unit met it when it refused it (the
 * link stands, its refusal is recorded) or when it put its own file in its
 * place (a whole-file write takes the name itself); nothing went through it. */
enum class Met { kNotYet, kRefused, kReplaced };

Met WhatBecameOf(const UnitRun &unit, const std::string &boardPath, const std::string &target)
{
    if (LinkOf(unit.HostPath(boardPath)) != target) {
        return Met::kReplaced;
    }
    return Refused(unit, boardPath) ? Met::kRefused : Met::kNotYet;
}

std::vector<std::string> Listing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().string());
    }
    return names;
}

TEST(BoardConfinementTest, EveryFileTheUnitWritesBehindADanglingLinkOffTheBoard)
{
    zevtest::TempDir outside("outside");
    ASSERT_FALSE(outside.Path().empty());
    unsigned uPlanted = 0;
    for (const PlantedStart &start : kStarts) {
        UnitRun unit;
        ASSERT_FALSE(unit.Root().empty());
        std::vector<std::string> targets;
        for (const char *pszFile : start.files) {
            const std::string host = unit.HostPath(pszFile);
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            targets.push_back(outside.Path() + "/not_yet_" + std::to_string(++uPlanted));
            ASSERT_EQ(0, symlink(targets.back().c_str(), host.c_str())) << pszFile;
        }
        if (start.iRestoredAlarmLevel != kNoAlarm) {
            unit.WriteFile("/mnt/log/alarmg_active.ivra", RestoredAlarm(start.iRestoredAlarmLevel));
        }
        ASSERT_TRUE(unit.Start());
        /* until the unit met every link (or ended, which a start without one of its files may) */
        int iStatus = 0;
        /* a refusal is recorded before it is printed: met once its console line is there too */
        auto printed = [&](size_t i) {
            return unit.Console().find(std::string("board path ") + start.files[i] + " refused for ") !=
                   std::string::npos;
        };
        auto metAll = [&] {
            for (size_t i = 0; i < start.files.size(); ++i) {
                const Met met = WhatBecameOf(unit, start.files[i], targets[i]);
                if (met == Met::kNotYet || (met == Met::kRefused && !printed(i))) {
                    return false;
                }
            }
            return true;
        };
        const bool bMetAll = zevtest::Eventually([&] { return metAll() || unit.WaitForExit(&iStatus, 0); }, 120000, 20);
        unit.Stop();
        EXPECT_TRUE(bMetAll && metAll()) << unit.Console();
        for (size_t i = 0; i < start.files.size(); ++i) {
            const Met met = WhatBecameOf(unit, start.files[i], targets[i]);
            EXPECT_NE(Met::kNotYet, met) << start.files[i] << ": never written, nor refused";
            if (met == Met::kRefused) {
                EXPECT_TRUE(printed(i)) << start.files[i] << ": the refusal is printed as well";
            }
        }
        EXPECT_EQ(std::vector<std::string>(), Listing(outside.Path())) << "the unit wrote off its board";
    }
}

/* A device node marked absent before the start: only that device fails to
 * open, the unit starts and its other devices work. */
TEST(BoardConfinementTest, AnAbsentDeviceFailsAloneAndTheUnitStarts)
{
    UnitRun unit;
    unit.WriteFile("/sim/dev/pca7", "absent 1\n");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    EXPECT_TRUE(zevtest::Eventually([&] { return unit.ReadFile("/mnt/log/adapterlog").find("Open pca7 err -1") != std::string::npos; }))
        << unit.ReadFile("/mnt/log/adapterlog");
    /* the other expander is set up: its pins' directions are written */
    EXPECT_TRUE(zevtest::Eventually([&] { return unit.ReadFile("/sim/dev/pca0").find("dir0 ") != std::string::npos; }))
        << unit.ReadFile("/sim/dev/pca0");
    EXPECT_EQ("absent 1\n", unit.ReadFile("/sim/dev/pca7")) << "nothing was set on the missing device";
}

/* A board root that holds the host's own /etc is refused before anything is
 * laid out on it (the unit writes nothing of /etc, so even a unit that took
 * the root would leave the host's files alone). */
TEST(BoardConfinementTest, TheUnitRefusesABoardRootHoldingTheHostsSystem)
{
    UnitRun unit;
    ASSERT_FALSE(unit.Root().empty());
    ASSERT_EQ(0, symlink("/etc", unit.HostPath("/etc").c_str()));
    ASSERT_TRUE(unit.Start());
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 60000)) << unit.Console();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) != 0) << iStatus;
    EXPECT_NE(std::string::npos, unit.Console().find("refused: it holds the host's own /usr or /etc")) << unit.Console();
    EXPECT_FALSE(unit.FileExists("/mnt/config/app.cfg")) << "the board was laid out";
}

}  // namespace
