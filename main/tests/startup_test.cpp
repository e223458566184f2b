/*
 * sitectl on a fresh simulated board: the normal and the equipment-test
 * start-up, a failing step, and the tick watchdog.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "unit_runner.h"

extern char **environ;

namespace {

using zevtest::UnitRun;

const char *const kStepLines[] = {
    "    Product Version: ZEV V",
    "    iVra    Version: iVRA V100R001C00SPC000B001",
    "    Morvi   Version: ",
    "[SYSTEM_INIT]---IVRA_MsgManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_HeartBeatManagerInit: [0].",
    "PortCanInitOK",
    "PortTcpBinInitOK",
    "PortMgrInitOK",
    "[SYSTEM_INIT]---IVRA_PortInit: [0].",
    "IVRA_SysDiffInit [0]",
    "[SYSTEM_INIT]---IVRA_CfgInit: [0].",
    "[SYSTEM_INIT]---IVRA_EquipManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_FaultManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_TimeManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_PerformManceInit: [0].",
    "[SYSTEM_INIT]---IVRA_AlarmManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_UserManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_LuiInit: [0].",
    "[SYSTEM_INIT]---IVRA_WebInit: [0].",
    "[SYSTEM_INIT]---IVRA_PsuDormantManagerInit: [0].",
    "[SYSTEM_INIT]---IVRA_EnergyManagePluginInit: [0].",
    "[SYSTEM_INIT]---IVRA_UpdateManageInit: [0].",
    "[SYSTEM_INIT]---IVRA_YdnPlugInInit: [0].",
    "[SYSTEM_INIT]---IVRA_MsPluginInit: [0].",
    "[SYSTEM_INIT]---IVRA_BinPluginInit: [0].",
    "[SYSTEM_INIT]---IVRA_SnmpAgentInit: [0].",
    "[SYSTEM_INIT]---IVRA_NtpPluginInit: [0].",
    "[SYSTEM_INIT]---IVRA_TcPluginInit: [0].",
    "[SYSTEM_INIT]---IVRA_PlcInit: [0].",
    "[SYSTEM_INIT]---IVRA_NModbusInit: [0].",
    "[SYSTEM_INIT]---IVRA_AteInit: [0].",
    "[SYSTEM_INIT] Success...",
};

TEST(StartupTest, NormalStartLogsEveryStepInOrder)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    /* the line reaches the console a moment before the run log, and the run log is read whole */
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", 0)) << unit.Console();
    std::string log = unit.RunLog();
    size_t at = log.find("==============System Start==========================");
    ASSERT_NE(std::string::npos, at) << log;
    for (const char *pszLine : kStepLines) {
        size_t next = log.find(pszLine, at);
        ASSERT_NE(std::string::npos, next) << "missing or out of order: " << pszLine << "\n" << log;
        at = next;
    }
    /* the environment, as the unit runs from its software bank */
    EXPECT_NE(std::string::npos, unit.Console().find("IVRA_ROOT_DIR=" BRD_BANK0_ROOT "\n"));
    EXPECT_NE(std::string::npos, unit.Console().find("web_server process kill fail "));
    /* the private settings are made with their defaults, the port flag set */
    EXPECT_EQ(std::string("\x00\x18\x05\x00\x01\x00\x00\x00", 8), unit.ReadFile("/home/sys_cfg/system_private_info.ivra"));
    /* the web bridge started the web server through the board's process service, in the background */
    const std::string shell = unit.ReadFile("/sim/shell.log");
    const size_t started = shell.find(" started pid=");
    ASSERT_NE(std::string::npos, started) << shell;
    EXPECT_NE(std::string::npos, shell.find(" " BRD_BANK0_ROOT "web_server &\n", started)) << shell;
    EXPECT_TRUE(unit.WaitForFile("/sim/web_server.log", "web_server started"));
}

/* The board boots the program of the bank its descriptor names first, a reboot's boot too: the
 * unit takes its software folder from where it runs and starts the web server found there. The
 * settings file of 139 bytes makes the first start reboot the unit. */
TEST(StartupTest, TheBoardBootsTheBankItsDescriptorNamesFirstAlsoAfterAReboot)
{
    UnitRun unit;
    unit.WriteFile(BRD_BANK_DESCRIPTOR, "A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n");
    unit.WriteFile("/home/sys_cfg/port_mgr_info.ivra", std::string(139, '\0'));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.Reboot(30000)) << unit.Console();
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_TRUE(unit.WaitFor("IVRA_ROOT_DIR=" BRD_BANK1_ROOT "\n", 1000)) << unit.Console();
    EXPECT_TRUE(unit.WaitForFile("/sim/shell.log", " " BRD_BANK1_ROOT "web_server &\n")) << unit.ReadFile("/sim/shell.log");
    EXPECT_EQ("boot bank 1: " BRD_BANK1_ROOT BRD_BANK_PROGRAM "\nboot bank 1: " BRD_BANK1_ROOT BRD_BANK_PROGRAM "\n",
              unit.ReadFile("/sim/" BRD_BOOT_LOG));
    EXPECT_EQ(std::string::npos, unit.ReadFile("/sim/shell.log").find(BRD_BANK0_ROOT "web_server")) << "bank 0 idle";
    unit.Stop();
}

std::string NamespaceOf(const std::string &pid, const char *pszKind)
{
    char szLink[128] = {0};
    ssize_t len = readlink(("/proc/" + pid + "/ns/" + pszKind).c_str(), szLink, sizeof(szLink) - 1);
    return (len > 0) ? std::string(szLink, static_cast<size_t>(len)) : std::string();
}

TEST(StartupTest, UnitRunsInNetworkAndIpcNamespacesOfItsOwn)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    ASSERT_TRUE(unit.Namespaced()) << "the machine allows no namespace here";
    const std::string pid = std::to_string(unit.Pid());
    for (const char *pszKind : {"net", "ipc"}) {
        EXPECT_NE("", NamespaceOf(pid, pszKind)) << pszKind;
        EXPECT_NE(NamespaceOf("self", pszKind), NamespaceOf(pid, pszKind)) << pszKind;
    }
    /* a program run beside it shares them: the debug console reaches the unit */
    std::string output;
    EXPECT_EQ(0, unit.RunProgram({"debugging", "ivra", "t"}, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("FaultMgr")) << output;
}

/* A folder off the board for the links a test plants, removed with the test. */
struct OutsideFolder {
    std::string path;
    OutsideFolder()
    {
        const char *pszTmp = getenv("TMPDIR");
        std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-outside-XXXXXX";
        if (mkdtemp(&tmpl[0]) != nullptr) {
            path = tmpl;
        }
    }
    ~OutsideFolder() { zevtest::RemoveTree(path); }
    std::string Listing() const
    {
        std::string names;
        DIR *pDir = opendir(path.c_str());
        while (dirent *pEntry = (pDir != nullptr) ? readdir(pDir) : nullptr) {
            names += std::string(pEntry->d_name) + " ";
        }
        if (pDir != nullptr) {
            closedir(pDir);
        }
        return names;
    }
};

TEST(StartupTest, LinkOffTheBoardIsRefusedAndNothingIsWrittenThere)
{
    /* a log file of the unit planted as a link to a file off the board */
    OutsideFolder outside;
    ASSERT_FALSE(outside.path.empty());
    std::ofstream(outside.path + "/victim") << "outside";
    UnitRun unit;
    unit.WriteFile("/mnt/log/.keep", "");
    ASSERT_EQ(0, symlink((outside.path + "/victim").c_str(), unit.HostPath("/mnt/log/fault_manager_error_info_stat.ivra").c_str()));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_TRUE(unit.WaitFor("board path /mnt/log/fault_manager_error_info_stat.ivra refused for writing: it leads off the board"))
        << unit.Console();
    EXPECT_NE(std::string::npos, unit.ReadFile("/sim/paths.log").find("/mnt/log/fault_manager_error_info_stat.ivra refused"));
    unit.Stop();
    std::ifstream in(outside.path + "/victim");
    EXPECT_EQ("outside", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));

    /* the board's log folder itself planted as a link off the board: the unit does not start on it */
    OutsideFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string before = folder.Listing();
    UnitRun linked;
    zevtest::RemoveTree(linked.HostPath("/mnt/log"));   /* the fresh board's bank descriptor with it */
    ASSERT_EQ(0, symlink(folder.path.c_str(), linked.HostPath("/mnt/log").c_str()));
    ASSERT_TRUE(linked.Start());
    int iStatus = 0;
    ASSERT_TRUE(linked.WaitForExit(&iStatus));
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1) << iStatus;
    EXPECT_NE(std::string::npos, linked.Console().find("board path /mnt/log refused for a new folder: it leads off the board"))
        << linked.Console();
    EXPECT_EQ(before, folder.Listing()) << "the unit wrote off the board";
}

TEST(StartupTest, StartKillsAWebServerLeftOverOnTheBoard)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success..."));
    unit.Stop();
    /* a web server that outlived its unit: it lives as long as this test does */
    std::string program = unit.HostPath(BRD_BANK0_ROOT "web_server");
    std::string rootEnv = "ZEV_BOARD_ROOT=" + unit.Root();
    std::string ownerEnv = "ZEV_UNIT_PID=" + std::to_string(getpid());
    std::string pathEnv = std::string("PATH=") + getenv("PATH");
    const pid_t leftover = zevtest::SpawnChild(program, {program}, {rootEnv, ownerEnv, pathEnv});
    ASSERT_GT(leftover, 0);
    for (int i = 0; i < 400 && unit.ReadFile("/sim/procs").find(" web_server " + std::to_string(getpid())) == std::string::npos; ++i) {
        usleep(5000);
    }
    size_t at = unit.RunLog().size();
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", at));
    /* found in the board's process table as an earlier unit's, not by its name */
    std::string shell = unit.ReadFile("/sim/shell.log");
    EXPECT_EQ(std::string::npos, shell.find("pidof")) << shell;
    EXPECT_EQ(std::string::npos, shell.find("kill -9")) << shell;
    EXPECT_NE(std::string::npos, unit.Console().find("web_server process kill ok "));
    int iStatus = 0;
    pid_t reaped = 0;
    for (int i = 0; i < 2000 && reaped == 0; ++i) {
        reaped = waitpid(leftover, &iStatus, WNOHANG);
        usleep(reaped == 0 ? 5000 : 0);
    }
    if (reaped == 0) {
        kill(leftover, SIGKILL);   /* ours: the unit did not end it */
        waitpid(leftover, &iStatus, 0);
    }
    EXPECT_EQ(leftover, reaped);
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGKILL);
}

TEST(StartupTest, ForeignProcessListedAsALeftOverWebServerIsNotSignalled)
{
    /* a host sleep the unit did not start, planted in the board's process
     * table as a left-over web server with its true start time */
    UnitRun unit;
    const pid_t foreign = zevtest::SpawnChild("/bin/sleep", {"sleep", "30"});
    ASSERT_GT(foreign, 0);
    std::string start;
    for (int i = 0; i < 400 && start.empty(); ++i) {
        std::ifstream in("/proc/" + std::to_string(foreign) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::vector<std::string> all((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
        start = (all.size() > 19) ? all[19] : "";
        usleep(start.empty() ? 5000 : 0);
    }
    ASSERT_FALSE(start.empty());
    unit.WriteFile("/sim/procs", std::to_string(foreign) + " " + start + " web_server " + std::to_string(getpid()) + "\n");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    std::string shell = unit.ReadFile("/sim/shell.log");
    EXPECT_EQ(std::string::npos, shell.find("pidof")) << shell;
    EXPECT_EQ(std::string::npos, shell.find("kill -9 " + std::to_string(foreign))) << shell;
    EXPECT_NE(std::string::npos, unit.Console().find("web_server process kill fail "));
    EXPECT_EQ(0, waitpid(foreign, nullptr, WNOHANG)) << "the start signalled a foreign process";
    unit.Stop();
    EXPECT_EQ(0, waitpid(foreign, nullptr, WNOHANG)) << "the unit or its sweep signalled a foreign process";
    kill(foreign, SIGKILL);
    waitpid(foreign, nullptr, 0);
}

/* A web_server of the board that no unit recorded as started (its program
 * lies on the board, its name is the web server's): a start leaves it alone. */
TEST(StartupTest, SameNamedProcessNoUnitStartedSurvivesAStart)
{
    UnitRun unit;
    unit.WriteFile("/home/web_server", "");
    const std::string program = unit.HostPath("/home/web_server");
    {
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(program, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    ASSERT_EQ(0, chmod(program.c_str(), 0755));
    const pid_t other = zevtest::SpawnChild(program, {"web_server", "60"});
    ASSERT_GT(other, 0);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_NE(std::string::npos, unit.Console().find("web_server process kill fail "));
    EXPECT_EQ(0, waitpid(other, nullptr, WNOHANG)) << "the start ended a web_server it did not start";
    unit.Stop();
    kill(other, SIGKILL);   /* ours */
    waitpid(other, nullptr, 0);
}

/* The board time of the last "System Start" line of the run log (written before the zone is set: UTC). */
long long LastStartStamp(const std::string &log)
{
    size_t at = log.rfind("==============System Start");
    size_t line = (at == std::string::npos) ? std::string::npos : log.rfind('\n', at);
    line = (line == std::string::npos) ? 0 : line + 1;
    struct tm stTm {};
    if (at == std::string::npos || strptime(log.c_str() + line, "%Y-%m-%d %H:%M:%S", &stTm) == nullptr) {
        return -1;
    }
    return static_cast<long long>(timegm(&stTm));
}

TEST(StartupTest, BoardCalendarGoesOnAcrossRestartsAtTheTimeScale)
{
    UnitRun unit(100);
    const auto tpBefore = std::chrono::steady_clock::now();
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    const long long llFirst = LastStartStamp(unit.RunLog());
    ASSERT_GT(llFirst, 0) << unit.RunLog();
    /* two seconds of host time are 200 s of board time */
    std::this_thread::sleep_for(std::chrono::seconds(2));
    unit.Stop();   /* killed: nothing is saved at the end */
    const size_t at = unit.RunLog().size();
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", at)) << unit.Console();
    const long long llSecond = LastStartStamp(unit.RunLog());
    /* at most the host time of both runs, scaled: a loaded host stretches the stop and the start */
    const long long llHostMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tpBefore).count();
    EXPECT_GE(llSecond - llFirst, 150) << "the second start came up near the host's calendar, not where the board stood";
    EXPECT_LE(llSecond - llFirst, llHostMs * 100 / 1000 + 2) << "the board calendar ran ahead of the time scale";
}

/* A wait after a restart sees this start's lines only: a test that waits for the start to end must not
 * go on at the line the run before it left in the run log or on the console. */
TEST(StartupTest, AWaitAfterARestartLooksAtThisStartsLinesOnly)
{
    UnitRun unit(20);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    unit.Stop();
    /* a line only the earlier run wrote, in both files */
    const std::string kEarlier = "a line of the earlier run";
    unit.WriteFile("/mnt/sub_bin/sys_log/run_log.log", unit.RunLog() + kEarlier + "\n");
    unit.WriteFile("/sim/console.log", unit.Console() + kEarlier + "\n");
    ASSERT_TRUE(unit.WaitFor(kEarlier, 100)) << "before the next start the last run's lines count";
    ASSERT_TRUE(unit.Start());
    EXPECT_FALSE(unit.WaitFor(kEarlier, 200));
    EXPECT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
}

TEST(StartupTest, EquipmentTestFlagRunsTheTestStartOnce)
{
    UnitRun unit;
    unit.WriteFile("/home/sys_cfg/system_private_info.ivra", std::string("\x00\x18\x05\x01\x01\x00\x00\x00", 8));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("==============Et Mode System Start==================")) << unit.Console();
    ASSERT_TRUE(unit.WaitFor("Probix Init Ok")) << unit.RunLog();
    std::string log = unit.RunLog();
    /* the equipment set-up waits for the tester's choice of a system type */
    EXPECT_EQ(std::string::npos, log.find("IVRA_SysDiffInit [")) << log;
    for (const char *pszLine : {"PortModbusInitOK", "PortMgrInitOK", "Dif 0"}) {
        EXPECT_NE(std::string::npos, log.find(pszLine)) << pszLine;
    }
    EXPECT_EQ(std::string::npos, log.find("[SYSTEM_INIT]"));
    /* test mode writes the file only: no console log lines */
    EXPECT_EQ(std::string::npos, unit.Console().find("PortMgrInitOK"));
    /* the flag is cleared on disk; the port flag is kept */
    EXPECT_EQ(std::string("\x00\x18\x05\x00\x01\x00\x00\x00", 8), unit.ReadFile("/home/sys_cfg/system_private_info.ivra"));
    unit.Stop();
    size_t at = unit.RunLog().size();
    ASSERT_TRUE(unit.Start());
    EXPECT_TRUE(unit.WaitForInRunLog("[SYSTEM_INIT] Success...", at)) << "the next start is normal";
}

TEST(StartupTest, FailingStepStopsTheSequenceAndTheProcess)
{
    struct Case {
        const char *pszRefusedHandle;
        const char *pszExpected;
        const char *pszNeverAfter;
    };
    /* the memory handle a step cannot have, the step's failure, the step after it */
    const Case astCases[] = {
        {"msg manager", "[SYSTEM_INIT]---IVRA_MsgManagerInit: [1].", "IVRA_HeartBeatManagerInit"},
        {"public_handle", "Handle Init !:", "==============System Start"},
        {"Fault manager", "[SYSTEM_INIT]---IVRA_FaultManagerInit: [1].", "IVRA_TimeManagerInit"},
        {"alarm manager", "[SYSTEM_INIT]---IVRA_AlarmManagerInit: [1].", "IVRA_UserManagerInit"},
    };
    for (const Case &c : astCases) {
        UnitRun unit;
        unit.SetEnv("ZEV_SIM_REFUSE_HANDLE", c.pszRefusedHandle);
        ASSERT_TRUE(unit.Start());
        int iStatus = 0;
        ASSERT_TRUE(unit.WaitForExit(&iStatus)) << c.pszRefusedHandle;
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 1) << c.pszRefusedHandle << " status " << iStatus;
        std::string all = unit.RunLog() + unit.Console();
        EXPECT_NE(std::string::npos, all.find(c.pszExpected)) << all;
        EXPECT_EQ(std::string::npos, all.find(c.pszNeverAfter)) << all;
        EXPECT_EQ(std::string::npos, all.find("[SYSTEM_INIT] Success..."));
    }
}

TEST(TickWatchdogTest, StalledTickDumpsTasksAtFifteenAndRebootsAfterThirty)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success..."));
    unit.WriteFile("/sim/stall_tick", "");
    int iStatus = 0;
    ASSERT_TRUE(unit.WaitForExit(&iStatus, 60000));
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 75) << iStatus;
    std::string log = unit.RunLog();
    for (int i = 1; i <= 30; ++i) {
        EXPECT_NE(std::string::npos, log.find("FaultTimes=" + std::to_string(i) + "\n")) << i;
    }
    EXPECT_EQ(std::string::npos, log.find("FaultTimes=31"));
    size_t info1 = log.find("Task Stack Info1!");
    size_t fifteen = log.find("FaultTimes=15\n");
    size_t sixteen = log.find("FaultTimes=16\n");
    EXPECT_LT(fifteen, info1);
    EXPECT_LT(info1, sixteen);
    size_t reset = log.find("tick error, Reset system !");
    EXPECT_LT(log.find("Task Stack Info2!"), reset);
    EXPECT_NE(std::string::npos, reset);

    std::string shell = unit.ReadFile("/sim/shell.log");
    auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t p = shell.find(what); p != std::string::npos; p = shell.find(what, p + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(2u, count("exit=0 echo t > /proc/sysrq-trigger")) << "dump at the 15th and before the reboot";
    EXPECT_NE(std::string::npos, shell.find("exit=1 killall -9 keeper"));
    EXPECT_NE(std::string::npos, shell.find("reboot"));
    /* the writes into /proc landed on the board */
    EXPECT_EQ("4\n", unit.ReadFile("/proc/sys/kernel/printk"));
    EXPECT_EQ("t\n", unit.ReadFile("/proc/sysrq-trigger"));
    EXPECT_NE(std::string::npos, unit.ReadFile("/mnt/log/ticklog.log").find("tick err , reset system !"));
    EXPECT_NE(std::string::npos, unit.ReadFile("/sim/reboots.log").find("reboot"));
}

TEST(TickWatchdogTest, AdvancingTickResetsTheCount)
{
    /* a slower clock: the test must act between two checks of the watchdog, also on a busy machine */
    UnitRun unit(20);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success..."));
    unit.WriteFile("/sim/stall_tick", "");
    ASSERT_TRUE(unit.WaitFor("FaultTimes=20\n", 30000));
    ASSERT_EQ(0, remove(unit.HostPath("/sim/stall_tick").c_str()));
    /* the tick runs again for some checks; then a new stall counts from 1 and
     * does not reboot after 31 windows in all */
    usleep(600000);
    size_t at = unit.RunLog().size();
    unit.WriteFile("/sim/stall_tick", "");
    ASSERT_TRUE(unit.WaitForInRunLog("FaultTimes=12\n", at, 30000));
    std::string after = unit.RunLog().substr(at);
    EXPECT_NE(std::string::npos, after.find("FaultTimes=1\n"));
    EXPECT_EQ(std::string::npos, after.find("FaultTimes=21\n"));
    int iStatus = 0;
    EXPECT_FALSE(unit.WaitForExit(&iStatus, 100)) << "the unit still runs";
}

/* The adapter log's entries of one source, in order (the text after "source[tag] "). */
std::vector<std::string> AdapterEntries(const std::string &log, const std::string &source)
{
    std::vector<std::string> out;
    const std::string mark = " " + source + "[";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        size_t text = log.find("] ", at);
        size_t end = log.find('\n', at);
        if (text != std::string::npos && end != std::string::npos && text < end) {
            out.push_back(log.substr(text + 2, end - text - 2));
        }
    }
    return out;
}

size_t CountLinesEnding(const std::string &text, const std::string &tail)
{
    size_t count = 0;
    for (size_t at = text.find(tail + "\n"); at != std::string::npos; at = text.find(tail + "\n", at + 1)) {
        ++count;
    }
    return count;
}

TEST(StartupTest, TheFirstDriverCallIdentifiesTheBoardAndWritesTheBanner)
{
    UnitRun unit;
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/mnt/log/adapterlog", "boundslib_ver:")) << unit.Console();
    std::vector<std::string> banner = AdapterEntries(unit.ReadFile("/mnt/log/adapterlog"), "adapter");
    ASSERT_EQ(6u, banner.size()) << unit.ReadFile("/mnt/log/adapterlog");
    const char *const apszStarts[] = {"name:ZEV31T-MB", "time:", "adp_ver:V", "bsp_ver:v1.0.3 SPEAr310", "morvi_ver:",
                                      "boundslib_ver:"};
    for (size_t i = 0; i < banner.size(); ++i) {
        EXPECT_EQ(0u, banner[i].find(apszStarts[i])) << banner[i];
    }
    EXPECT_TRUE(unit.WaitForFile("/mnt/log/adapterlog", "adp_debug_task: tid = "));
    /* the identification needed no fall-back: the runs of the version command are the bank's version
     * file's, once the start has passed the maintenance manager, and the tester's version list's, when
     * the master/slave plug-in starts */
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.Console();
    EXPECT_EQ(2u, CountLinesEnding(unit.ReadFile("/sim/shell.log"), " version"));
}

/* How the unit's board answers its identification, and what the unit makes
 * of it (a missing /dev/bsp_prj is a case of the adapter's own tests: the
 * unit's start lays out a missing node anew). */
struct Identification {
    const char *pszCase;
    const char *pszName;
    const char *pszVersion;
    size_t versionRuns;         /* the drivers' fall-back runs, one for the bank's version file once the
                                 * start has passed the maintenance manager and one for the tester's
                                 * version list once it has passed the master/slave plug-in */
    const char *pszBoardName;   /* "" for none found */
};

void PrintTo(const Identification &c, std::ostream *pOut) { *pOut << c.pszCase; }

class StartupIdentificationTest : public ::testing::TestWithParam<Identification> {};

TEST_P(StartupIdentificationTest, TheVersionCommandIsTheFallBack)
{
    const Identification &c = GetParam();
    UnitRun unit;
    unit.WriteFile("/sim/dev/bsp_prj", c.pszName);
    unit.WriteFile("/sim/version", c.pszVersion);
    ASSERT_TRUE(unit.Start());
    /* a board that stays unknown has no CAN bus or serial ports: the port start-up stops at the first one it
     * opens, the CAN bus */
    const char *pszDone = c.pszBoardName[0] == '\0' ? "Port Can Init Error: 0x4807" : "[SYSTEM_INIT] Success...";
    ASSERT_TRUE(unit.WaitFor(pszDone)) << unit.Console();
    const std::string log = unit.ReadFile("/mnt/log/adapterlog");
    std::vector<std::string> entries = AdapterEntries(log, "adapter");
    EXPECT_EQ(c.versionRuns, CountLinesEnding(unit.ReadFile("/sim/shell.log"), " version"));
    size_t notFound = 0;
    for (const std::string &entry : entries) {
        notFound += (entry == "board not find!") ? 1 : 0;
    }
    if (c.pszBoardName[0] == '\0') {
        EXPECT_EQ(1u, notFound) << log;
        EXPECT_EQ(std::string::npos, log.find("name:")) << log;
        EXPECT_NE(std::string::npos, log.find("] DRV_RTCInit err -1\n")) << log;
    } else {
        EXPECT_EQ(0u, notFound) << log;
        EXPECT_NE(std::string::npos, log.find(std::string("] name:") + c.pszBoardName + "\n")) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, StartupIdentificationTest,
    ::testing::Values(Identification{"EmptyName", "", "SPEAr310 R103C1 v1\n", 1 + 1 + 1, "ZEV31T-MB"},
                      Identification{"UnknownName", "ZEV99X\n", "SPEAr310 R103C1 v1\n", 1 + 1 + 1, "ZEV31T-MB"},
                      Identification{"SilentVersion", "", "", 5, ""}),
    [](const ::testing::TestParamInfo<Identification> &stInfo) { return std::string(stInfo.param.pszCase); });

}  // namespace
