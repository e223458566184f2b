/*
 * Tests of the board shell: path mapping in commands, the shell log, the
 * stand-ins for kill, killall, pidof, date and reboot, and popen/pclose.
 *
 * Every process a test starts is stopped before it ends: the host processes
 * it spawns itself, and whatever the unit registered in sim/procs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "board_internal.h"
#include "qta.h"
#include "qta_test_support.h"
#include "temp_dir.h"

extern char **environ;

namespace {

using namespace qtatest;

/* The fields of /proc/<pid>/stat after the command name: state first. */
std::vector<std::string> ProcStat(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    while (rest >> field) {
        fields.push_back(field);
    }
    return fields;
}

/* Running: there and not a zombie. */
bool Running(pid_t pid)
{
    std::vector<std::string> fields = ProcStat(pid);
    return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

std::string StartTime(pid_t pid)
{
    std::vector<std::string> fields = ProcStat(pid);
    return fields.size() > 19 ? fields[19] : "";
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR *pDir = opendir("/proc");
    if (pDir == nullptr) {
        return children;
    }
    while (dirent *pEntry = readdir(pDir)) {
        pid_t pid = static_cast<pid_t>(atoi(pEntry->d_name));
        if (pid <= 0) {
            continue;
        }
        std::vector<std::string> fields = ProcStat(pid);
        if (fields.size() > 1 && atoi(fields[1].c_str()) == parent) {
            children.push_back(pid);
        }
    }
    closedir(pDir);
    return children;
}

/* Stops a process the test made the unit start, and its children (the
 * stand-ins sleep in a child). The process is held first so that it starts
 * no new child meanwhile; the start time guards against a reused pid. */
struct Stopped {
    pid_t pid;
    std::string start;
};
std::vector<Stopped> HoldWithChildren(pid_t pid, const std::string &start)
{
    std::vector<Stopped> held;
    if (start.empty() || StartTime(pid) != start) {
        return held;
    }
    kill(pid, SIGSTOP);
    held.push_back({pid, start});
    for (pid_t child : ChildrenOf(pid)) {
        held.push_back({child, StartTime(child)});
    }
    return held;
}

void KillHeld(const std::vector<Stopped> &held)
{
    for (const Stopped &p : held) {
        if (!p.start.empty() && StartTime(p.pid) == p.start) {
            kill(p.pid, SIGKILL);
        }
    }
    /* those that were handed to this process as their reaper leave no zombie behind */
    for (const Stopped &p : held) {
        pid_t pid = p.pid;
        Eventually([pid]() { return waitpid(pid, nullptr, WNOHANG) != 0; }, 2000);
    }
}

/* Makes this process the reaper of the orphans of the processes it starts
 * (a stand-in outlives the shell that started it), while it lives. */
struct OrphanReaper {
    OrphanReaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~OrphanReaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

/* True when every named tool is a stand-in of the board shell. The tests
 * check it before they run a tool that would act on the host, so that a
 * stand-in gone missing fails the test instead of reaching the machine. */
bool AreStandIns(const std::string &tools)
{
    const std::string command = "for t in " + tools + "; do type \"$t\" | grep -q function || exit 1; done";
    int iStatus = BRD_System(command.c_str());
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

/* A host process the test spawned itself; killed and reaped at the latest with this. */
struct Spawned {
    pid_t pid = -1;
    Spawned() = default;
    Spawned(Spawned &&other) noexcept : pid(other.pid) { other.pid = -1; }
    Spawned(const Spawned &) = delete;
    Spawned &operator=(const Spawned &) = delete;
    ~Spawned() { Stop(); }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    bool StillRunning()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;   /* ended and reaped: the pid is no longer ours */
        }
        return pid > 0;
    }
};

class BoardShellTest : public zevtest::BoardTest {
protected:
    OrphanReaper m_reaper;   /* outlives TearDown, which stops and reaps */

    void TearDown() override
    {
        /* whatever this process started on this board ends with the test */
        std::ifstream in(zevtest::HostPath("/sim/procs"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);   /* pid start-time name owner */
            int iPid = 0;
            std::string start;
            std::string name;
            int iOwner = 0;
            if (fields >> iPid >> start >> name >> iOwner && iOwner == getpid() && iPid != getpid()) {
                KillHeld(HoldWithChildren(iPid, start));
            }
        }
        zevtest::BoardTest::TearDown();
    }

    static int ExitCode(int iStatus) { return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1000 - iStatus; }

    static int Run(const std::string &command) { return ExitCode(BRD_System(command.c_str())); }

    /* Output and exit code of a command run through BRD_Popen. */
    static std::string Read(const std::string &command, int *piExit)
    {
        FILE *pPipe = BRD_Popen(command.c_str(), "r");
        if (pPipe == nullptr) {
            ADD_FAILURE() << "BRD_Popen(" << command << ") failed";
            *piExit = -1;
            return "";
        }
        std::string out;
        char szBuf[256];
        size_t got = 0;
        while ((got = fread(szBuf, 1, sizeof(szBuf), pPipe)) > 0) {
            out.append(szBuf, got);
        }
        *piExit = ExitCode(BRD_Pclose(pPipe));
        return out;
    }

    static std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::istringstream in(zevtest::ReadBoardFile("/sim/shell.log"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("    [board]", 0) != 0) {   /* notes of the stand-ins */
                lines.push_back(line);
            }
        }
        return lines;
    }
};

TEST_F(BoardShellTest, AbsolutePathsInCommandsAreMappedOntoTheBoard)
{
    const std::string name = UniqueName("shell");
    struct Case {
        std::string command;
        std::string boardFile;
        std::string expect;
    } const cases[] = {
        {"echo x > /tmp/" + name, "/tmp/" + name, "x\n"},
        {"echo 4 > /proc/sys/kernel/printk", "/proc/sys/kernel/printk", "4\n"},
        {"cp /mnt/config/app.cfg /tmp/" + name + ".cfg", "/tmp/" + name + ".cfg",
         zevtest::ReadBoardFile("/mnt/config/app.cfg")},
        {"f=/tmp/" + name + ".var; echo y>$f", "/tmp/" + name + ".var", "y\n"},
        {"(echo z)>/tmp/" + name + ".sub", "/tmp/" + name + ".sub", "z\n"},
        {"echo http://host/a/b > /tmp/" + name + ".url", "/tmp/" + name + ".url", "http://host/a/b\n"},
        {"echo quiet > /dev/null; echo ok > /tmp/" + name + ".null", "/tmp/" + name + ".null", "ok\n"},
    };
    /* the command into /proc runs only once the shell is seen to map it onto the board */
    ASSERT_EQ("echo 4 > " + m_strRoot + "/proc/sys/kernel/printk", BRD_MapCommand("echo 4 > /proc/sys/kernel/printk"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(0, Run(c.command));
        EXPECT_EQ(c.expect, zevtest::ReadBoardFile(c.boardFile));
        if (c.boardFile.rfind("/tmp/", 0) == 0) {
            EXPECT_FALSE(HostExists(c.boardFile)) << "the command wrote the host's /tmp";
        }
    }
    EXPECT_FALSE(HostExists(zevtest::HostPath("/dev/null"))) << "/dev/null is the host's sink";
    int iExit = 0;
    EXPECT_EQ(m_strRoot + "/home/sys_cfg\n", Read("echo /home/sys_cfg", &iExit));
    EXPECT_EQ(0, iExit);
}

TEST_F(BoardShellTest, ShellLogRecordsEveryCommandWithItsExitStatus)
{
    struct Case {
        const char *pszCommand;
        int iExit;
    } const cases[] = {
        {"true", 0},
        {"false", 1},
        {"exit 3", 3},
        {"sh -c 'exit 7'", 7},
        {"ls /no/such/place 2>/dev/null", 2},
        {"echo /tmp/kept_as_written > /dev/null", 0},
    };
    size_t zBefore = LogLines().size();
    for (const Case &c : cases) {
        EXPECT_EQ(c.iExit, Run(c.pszCommand)) << c.pszCommand;
    }
    int iExit = 0;
    Read("echo from popen; exit 5", &iExit);
    EXPECT_EQ(5, iExit);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(zBefore + std::size(cases) + 1, lines.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string expectEnd = " exit=" + std::to_string(cases[i].iExit) + " " + cases[i].pszCommand;
        const std::string &line = lines[zBefore + i];
        ASSERT_GE(line.size(), expectEnd.size()) << line;
        EXPECT_EQ(expectEnd, line.substr(line.size() - expectEnd.size())) << line;
    }
    EXPECT_NE(std::string::npos, lines.back().find(" exit=5 echo from popen; exit 5")) << lines.back();
}

TEST_F(BoardShellTest, CommandsWithAPassPhraseAreLoggedWithoutTheirText)
{
    const char *const apszSecret[] = {
        "echo pass:Hunter2Secret > /dev/null",
        "echo openssl enc -k Hunter2Secret > /dev/null",
        "x=Hunter2Secret; echo user:$x:pass:$x > /dev/null; exit 4",
    };
    for (const char *pszCommand : apszSecret) {
        Run(pszCommand);
    }
    int iExit = 0;
    Read("echo pass:Hunter2Secret", &iExit);
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_EQ(std::string::npos, log.find("Hunter2Secret")) << log;
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(std::size(apszSecret) + 1, lines.size()) << log;
    for (const std::string &line : lines) {
        EXPECT_NE(std::string::npos, line.find("withheld")) << line;
    }
    EXPECT_NE(std::string::npos, lines[2].find(" exit=4 ")) << "the status is still recorded: " << lines[2];
}

/* A host sleep of 30 s; given a program path, under that name. */
Spawned SpawnSleep(const std::string &program = "/bin/sleep")
{
    Spawned sleeper;
    const std::string name = program.substr(program.rfind('/') + 1);
    sleeper.pid = zevtest::SpawnChild(program, {name, "30"});
    return sleeper;
}

/* A host sleep of 30 s that is no child of this process (which is the unit
 * of these tests): started by a parent of its own that waits for it and dies
 * with this process. */
struct Foreign {
    pid_t parent = -1;
    pid_t pid = -1;
    Foreign() = default;
    Foreign(Foreign &&other) noexcept : parent(other.parent), pid(other.pid) { other.parent = other.pid = -1; }
    Foreign(const Foreign &) = delete;
    Foreign &operator=(const Foreign &) = delete;
    ~Foreign() { Stop(); }
    bool StillRunning() const { return pid > 0 && Running(pid); }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);   /* its parent reaps it and ends */
            pid = -1;
        }
        if (parent > 0) {
            waitpid(parent, nullptr, 0);
            parent = -1;
        }
    }
};

Foreign SpawnForeignSleep(const std::string &program)
{
    Foreign foreign;
    int aiPipe[2];
    if (pipe(aiPipe) != 0) {
        return foreign;
    }
    const pid_t self = getpid();
    foreign.parent = fork();
    if (foreign.parent == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != self) {
            _exit(1);
        }
        /* the sleep dies with this parent, which dies with the test */
        const pid_t pid = zevtest::SpawnChild(program, {program.substr(program.rfind('/') + 1), "30"});
        ssize_t written = write(aiPipe[1], &pid, sizeof(pid));
        (void)written;
        if (pid > 0) {
            waitpid(pid, nullptr, 0);
        }
        _exit(0);
    }
    close(aiPipe[1]);
    if (foreign.parent > 0 && read(aiPipe[0], &foreign.pid, sizeof(foreign.pid)) != sizeof(foreign.pid)) {
        foreign.pid = -1;
    }
    close(aiPipe[0]);
    return foreign;
}

TEST_F(BoardShellTest, KillOfAHostProcessIsRefusedAndItLivesOn)
{
    /* The host process has a name of its own, so that a stand-in that let
     * killall through could end no host process but this one. */
    const std::string name = "zsl" + std::to_string(getpid());
    const std::string program = zevtest::HostPath("/tmp/" + name);
    ASSERT_EQ(0, symlink("/bin/sleep", program.c_str()));
    Foreign sleeper = SpawnForeignSleep(program);
    ASSERT_GT(sleeper.pid, 0);
    const std::string pid = std::to_string(sleeper.pid);
    ASSERT_TRUE(AreStandIns("kill killall pidof"));
    for (const std::string &command : {"kill " + pid, "kill -9 " + pid, "kill -s KILL " + pid, "kill -TERM " + pid,
                                       "kill -9 " + pid + " 2>/dev/null || exit 9", "killall -9 " + name,
                                       "killall " + name}) {
        int iExit = Run(command);
        EXPECT_NE(0, iExit) << command;
        EXPECT_TRUE(sleeper.StillRunning()) << command << " reached a process the unit did not start";
        if (!sleeper.StillRunning()) {
            return;
        }
    }
    int iExit = 0;
    EXPECT_EQ("", Read("pidof " + name, &iExit)) << "pidof sees a host process";
    EXPECT_EQ(1, iExit);
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, log.find("kill -9 " + pid + " refused")) << log;
    sleeper.Stop();
}

TEST_F(BoardShellTest, ForeignProcessPlantedInTheProcessTableIsNeitherFoundNorSignalled)
{
    /* a host sleep listed as a left-over web server of this unit, with its true start time */
    Foreign sleeper = SpawnForeignSleep("/bin/sleep");
    ASSERT_GT(sleeper.pid, 0);
    ASSERT_TRUE(Eventually([&]() { return !StartTime(sleeper.pid).empty(); }));
    const std::string pid = std::to_string(sleeper.pid);
    {
        std::ofstream out(zevtest::HostPath("/sim/procs"), std::ios::app);
        out << pid << " " << StartTime(sleeper.pid) << " web_server " << getpid() << "\n";
        out << pid << " " << StartTime(sleeper.pid) << " sleep -\n";
    }
    ASSERT_TRUE(AreStandIns("kill killall pidof"));
    int iExit = 0;
    EXPECT_EQ("", Read("pidof web_server", &iExit));
    EXPECT_EQ(1, iExit);
    EXPECT_EQ("", Read("pidof sleep", &iExit)) << "a host sleep is no process of this board";
    for (const std::string &command : {"kill -9 " + pid, std::string("killall -9 web_server"), std::string("killall sleep")}) {
        EXPECT_NE(0, Run(command + " 2>/dev/null")) << command;
        ASSERT_TRUE(sleeper.StillRunning()) << command << " signalled a foreign process";
    }
    /* neither do the sweeps of a reboot or of the tools that run a unit */
    BRD_StopProcessesOf(m_strRoot.c_str(), getpid());
    EXPECT_TRUE(sleeper.StillRunning()) << "the sweep signalled a foreign process";
    sleeper.Stop();
}

/* What a start ends of an earlier run: only a process of that name that a
 * unit recorded as started, that unit no longer running, and that runs a
 * program of this board. */
TEST_F(BoardShellTest, LeftoversAreTheRecordedProcessesOfEndedUnitsOnly)
{
    const std::string program = zevtest::HostPath("/home/web_server");
    {
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(program, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    ASSERT_EQ(0, chmod(program.c_str(), 0755));
    /* an ended unit: a child of this process, exited and reaped */
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    ASSERT_GT(gone, 0);
    ASSERT_EQ(gone, waitpid(gone, nullptr, 0));
    Foreign left = SpawnForeignSleep(program);        /* the ended unit's web_server: ended */
    Foreign ofLiveUnit = SpawnForeignSleep(program);  /* a running unit's */
    Foreign unrecorded = SpawnForeignSleep(program);  /* no unit's */
    Foreign otherName = SpawnForeignSleep(program);   /* the ended unit's, another name */
    Foreign host = SpawnForeignSleep("/bin/sleep");   /* the ended unit's by its line, a host program */
    Foreign liveUnit = SpawnForeignSleep("/bin/sleep");
    for (const Foreign *p : {&left, &ofLiveUnit, &unrecorded, &otherName, &host, &liveUnit}) {
        ASSERT_GT(p->pid, 0);
        ASSERT_TRUE(Eventually([p]() { return !StartTime(p->pid).empty(); }));
    }
    auto line = [](const Foreign &f, const char *pszName, const std::string &owner) {
        return std::to_string(f.pid) + " " + StartTime(f.pid) + " " + pszName + " " + owner + "\n";
    };
    {
        std::ofstream out(zevtest::HostPath("/sim/procs"), std::ios::app);
        out << line(liveUnit, "sitectl", "-") << line(left, "web_server", std::to_string(gone))
            << line(ofLiveUnit, "web_server", std::to_string(liveUnit.pid))
            << line(otherName, "helper", std::to_string(gone)) << line(host, "web_server", std::to_string(gone));
    }
    EXPECT_EQ(1u, BRD_StopLeftovers("web_server"));
    EXPECT_TRUE(Eventually([&left]() { return !left.StillRunning(); }));
    for (const Foreign *p : {&ofLiveUnit, &unrecorded, &otherName, &host, &liveUnit}) {
        EXPECT_TRUE(p->StillRunning()) << p->pid;
    }
    EXPECT_EQ(0u, BRD_StopLeftovers("web_server"));
}

TEST_F(BoardShellTest, PathHoldsOnlyTheBoardsToolsAndNetworkToolsOnlyRecord)
{
    const std::string name = UniqueName("path");
    struct Case {
        std::string command;
        int iExit;
    } const cases[] = {
        {"env true", 127},
        {"exec /usr/bin/env true", 127},
        {"/bin/true", 127},
        {"python3 -c 1", 127},
        {"tftp -g -r firmware.bin 192.0.2.1", 0},
        {"wget http://192.0.2.1/x", 0},
        {"echo ok > /tmp/" + name + " && cat /tmp/" + name + " | grep -q ok", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.iExit, Run(c.command + " 2>/dev/null")) << c.command;
    }
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, log.find("    [board] stand-in: tftp -g -r firmware.bin 192.0.2.1\n")) << log;
    EXPECT_NE(std::string::npos, log.find("    [board] stand-in: wget http://192.0.2.1/x\n")) << log;
    int iExit = 0;
    EXPECT_EQ(m_strRoot + "/sim/bin\n", Read("echo $PATH", &iExit));
    EXPECT_EQ(m_strRoot + "/sim/bin/tftp\n", Read("sh -c 'command -v tftp'", &iExit)) << "tftp is the board's stand-in";
    /* a nested shell keeps the PATH, and the stand-ins are programs there too */
    EXPECT_EQ(0, Run("sh -c 'tftp -p 192.0.2.9'"));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("stand-in: tftp -p 192.0.2.9\n"));
}

TEST_F(BoardShellTest, ArgumentVectorIsNeverShellText)
{
    const std::string name = UniqueName("argv");
    const std::string marker = "/tmp/" + name + ".spliced";
    const std::string hostile = "x; touch " + marker + " $(touch " + marker + ") `touch " + marker + "`";
    {
        const char *apszArgv[] = {"echo", hostile.c_str(), nullptr};
        FILE *pPipe = BRD_PopenArgv(apszArgv, "r");
        ASSERT_NE(nullptr, pPipe);
        char szBuf[512] = {0};
        size_t got = fread(szBuf, 1, sizeof(szBuf) - 1, pPipe);
        EXPECT_EQ(0, ExitCode(BRD_Pclose(pPipe)));
        EXPECT_EQ(hostile + "\n", std::string(szBuf, got)) << "the words came back as they went in";
    }
    EXPECT_FALSE(zevtest::BoardFileExists(marker)) << "outside text ran as shell text";

    /* absolute board paths among the words are mapped; the program may be a board program */
    const std::string file = "/tmp/" + name + ".txt";
    const char *apszWrite[] = {"cp", "/mnt/config/app.cfg", file.c_str(), nullptr};
    EXPECT_EQ(0, ExitCode(BRD_SystemArgv(apszWrite)));
    EXPECT_EQ(zevtest::ReadBoardFile("/mnt/config/app.cfg"), zevtest::ReadBoardFile(file));
    const char *apszStandIn[] = {"tftp", "-g", "-r", "a b;c", "192.0.2.1", nullptr};
    EXPECT_EQ(0, ExitCode(BRD_SystemArgv(apszStandIn)));
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, log.find(" exit=0 tftp -g -r 'a b;c' 192.0.2.1\n")) << log;

    /* no shell built-in, no relative path, no host program */
    const std::vector<std::vector<const char *>> refused = {
        {"eval", ("touch " + marker).c_str(), nullptr}, {"exec", "true", nullptr}, {".", "/tmp/x", nullptr},
        {"../../bin/true", nullptr}, {"env", "true", nullptr}, {"", nullptr}, {nullptr}};
    for (const auto &argv : refused) {
        errno = 0;
        EXPECT_EQ(-1, BRD_SystemArgv(argv.data())) << (argv[0] != nullptr ? argv[0] : "(null)");
        EXPECT_EQ(EINVAL, errno);
        EXPECT_EQ(nullptr, BRD_PopenArgv(argv.data(), "r"));
    }
    EXPECT_EQ(-1, BRD_SystemArgv(nullptr));
    const char *apszHost[] = {"/usr/bin/id", nullptr};
    EXPECT_EQ(127, ExitCode(BRD_SystemArgv(apszHost))) << "an absolute program path is a board path";
    EXPECT_FALSE(zevtest::BoardFileExists(marker));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/shell.log").find("refused: eval is no tool of the board"));
}

TEST_F(BoardShellTest, KillallAndDateSetAreRefused)
{
    const time_t hostBefore = time(nullptr);
    /* were the stand-in to let it through, the clock would be set to about what it is */
    const std::string now = std::to_string(hostBefore);
    struct Case {
        std::string command;
        int iExit;
        std::string note;
    } const cases[] = {
        {"killall -9 keeper", 1, "killall keeper: no process of this unit"},
        {"date -s @" + now, 1, "date -s @" + now + " refused"},
        {"date --set=@" + now, 1, "date --set=@" + now + " refused"},
        {"date -u -s @" + now + " +%s", 1, "date -u -s @" + now + " +%s refused"},
        {"hwclock -w", 0, "stand-in: hwclock -w"},
        {"ifconfig eth0 192.0.2.1", 0, "stand-in: ifconfig eth0 192.0.2.1"},
    };
    ASSERT_TRUE(AreStandIns("killall date hwclock ifconfig"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.iExit, Run(c.command + " 2>/dev/null"));
    }
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    for (const Case &c : cases) {
        EXPECT_NE(std::string::npos, log.find("    [board] " + c.note + "\n")) << c.command << "\n" << log;
    }
    EXPECT_LE(time(nullptr) - hostBefore, 2);
}

TEST_F(BoardShellTest, DateReadsTheBoardClock)
{
    SysTime set{};
    set.u16Year = 2031;
    set.u8Month = 5;
    set.u8Day = 6;
    set.u8Hour = 7;
    ASSERT_EQ(QTA_OK, QTA_SystimeSet(&set));
    int iExit = 0;
    EXPECT_EQ("2031-05-06\n", Read("date -u +%Y-%m-%d", &iExit));
    EXPECT_EQ(0, iExit);
    EXPECT_EQ(0, Run("date > /dev/null"));
}

TEST_F(BoardShellTest, StandInStartedByTheUnitIsFoundAndCanBeKilled)
{
    ASSERT_EQ(0, Run(BRD_BANK0_ROOT BRD_BANK_WEB_SERVER " &"));
    /* once registered, the fixture stops it whatever happens below */
    ASSERT_TRUE(Eventually([]() { return zevtest::ReadBoardFile("/sim/procs").find(" web_server ") != std::string::npos; }))
        << "the web server never registered in sim/procs";
    int iExit = 1;
    std::string pid = Read("pidof web_server", &iExit);
    ASSERT_EQ(0, iExit) << "pidof does not find the web server";
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ('\n', pid.back());
    pid.pop_back();
    pid_t wsPid = static_cast<pid_t>(atoi(pid.c_str()));
    ASSERT_GT(wsPid, 0) << pid;
    ASSERT_TRUE(Running(wsPid));
    std::ifstream cmdline("/proc/" + pid + "/cmdline");
    std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, args.find("web_server")) << "pidof named another process";
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/procs").find(pid + " ")) << "another pid is in sim/procs";
    /* the whole name, as it is: no pattern, no part of it */
    for (const char *pszNear : {"web.server", "web_", "eb_server", "'web_server*'"}) {
        EXPECT_EQ("", Read(std::string("pidof ") + pszNear, &iExit)) << pszNear;
        EXPECT_EQ(1, iExit) << pszNear;
    }

    std::vector<Stopped> held = HoldWithChildren(wsPid, StartTime(wsPid));
    EXPECT_EQ(0, Run("kill -9 " + pid));
    EXPECT_TRUE(Eventually([wsPid]() { return !Running(wsPid); })) << "kill -9 did not end the web server";
    /* not yet reaped, a zombie is no running web server */
    EXPECT_EQ("", Read("pidof web_server", &iExit));
    EXPECT_EQ(1, iExit) << "pidof still finds the killed web server";
    KillHeld(held);
}

TEST_F(BoardShellTest, PopenReadsAndWritesAndPcloseGivesTheStatus)
{
    struct Case {
        const char *pszCommand;
        std::string expect;
        int iExit;
    } const cases[] = {
        {"echo hello; exit 4", "hello\n", 4},
        {"printf 'a\\nb\\n'", "a\nb\n", 0},
        {"cat /mnt/config/app.cfg", zevtest::ReadBoardFile("/mnt/config/app.cfg"), 0},
        {"true", "", 0},
    };
    for (const Case &c : cases) {
        int iExit = -1;
        EXPECT_EQ(c.expect, Read(c.pszCommand, &iExit)) << c.pszCommand;
        EXPECT_EQ(c.iExit, iExit) << c.pszCommand;
    }

    const std::string file = "/tmp/" + UniqueName("popen");
    FILE *pPipe = BRD_Popen(("cat > " + file + "; exit 6").c_str(), "w");
    ASSERT_NE(nullptr, pPipe);
    fputs("written through the pipe\n", pPipe);
    EXPECT_EQ(6, ExitCode(BRD_Pclose(pPipe)));
    EXPECT_EQ("written through the pipe\n", zevtest::ReadBoardFile(file));

    for (const char *pszMode : {"rw", "x", "", "r+"}) {
        errno = 0;
        EXPECT_EQ(nullptr, BRD_Popen("true", pszMode)) << pszMode;
        EXPECT_EQ(EINVAL, errno) << pszMode;
    }
    EXPECT_EQ(nullptr, BRD_Popen(nullptr, "r"));
    EXPECT_EQ(nullptr, BRD_Popen("true", nullptr));
    errno = 0;
    EXPECT_EQ(-1, BRD_Pclose(nullptr));
    EXPECT_EQ(-1, BRD_System(nullptr));

    /* a stream the shell did not open is left alone */
    FILE *pOther = BRD_FOpen("/tmp/other.txt", "w");
    ASSERT_NE(nullptr, pOther);
    errno = 0;
    EXPECT_EQ(-1, BRD_Pclose(pOther));
    EXPECT_EQ(ECHILD, errno);
    EXPECT_GT(fputs("still open\n", pOther), 0);
    EXPECT_EQ(0, fclose(pOther));
    EXPECT_EQ("still open\n", zevtest::ReadBoardFile("/tmp/other.txt"));
}

/* ---- reboot ---- */

std::atomic<bool> g_bRebootAsked{false};

class BoardRebootTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_FALSE(m_strRebootRoot.empty()) << "no root for the rebooting board";
    }
    std::string RebootFile(const char *pszName) const
    {
        std::ifstream in(m_strRebootRoot + "/sim/" + pszName);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    /* The death-test child's own board: a fresh root that lists the child as
     * the unit (the fixture's root lists the parent, which a reboot would stop). */
    static void BootChildBoard(const std::string &root)
    {
        if (BRD_SetRoot(root.c_str()) != 0 || BRD_Init() != 0) {
            _exit(3);
        }
    }
    static void AddUnitProcess(const std::string &root, const std::string &line)
    {
        std::ofstream out(root + "/sim/procs", std::ios::app);
        out << line;
        if (!out.good()) {
            _exit(5);
        }
    }
    zevtest::TempDir m_rebootRoot{"reboot"};
    const std::string &m_strRebootRoot = m_rebootRoot.Path();
};

TEST_F(BoardRebootTest, RebootCommandEndsTheUnitWithItsExitStatusAndIsRecorded)
{
    GTEST_FLAG_SET(death_test_style, "fast");   /* the child keeps this test's roots */
    /* a program of the board the unit started: the reboot stops it */
    const std::string program = m_strRebootRoot + "/helper";
    {
        std::ifstream in("/bin/sleep", std::ios::binary);
        std::ofstream out(program, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(0, chmod(program.c_str(), 0755));
    Spawned helper = SpawnSleep(program);
    ASSERT_GT(helper.pid, 0);
    ASSERT_TRUE(AreStandIns("reboot"));
    const std::string helperLine = std::to_string(helper.pid) + " " + StartTime(helper.pid) + " helper ";
    const std::string root = m_strRebootRoot;
    EXPECT_EXIT(
        {
            BootChildBoard(root);
            AddUnitProcess(root, helperLine + std::to_string(getpid()) + "\n");   /* started by the child */
            BRD_NoteRebootReason("battery low\nat 03:00");
            BRD_System("sync; reboot");
            _exit(4);   /* not reached when the reboot works */
        },
        ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "");

    std::string log = RebootFile("reboots.log");
    EXPECT_NE(std::string::npos, log.find("reboot: shell command reboot")) << log;
    EXPECT_NE(std::string::npos, log.find("last words: battery low at 03:00\n")) << log;
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_FALSE(HostExists(m_strRebootRoot + "/sim/reboot.request"));
    EXPECT_NE(std::string::npos, RebootFile("shell.log").find(" exit=0 sync; reboot")) << RebootFile("shell.log");
    /* the reboot stopped the unit's processes */
    int iStatus = 0;
    pid_t helperPid = helper.pid;
    ASSERT_TRUE(Eventually([&]() { return waitpid(helperPid, &iStatus, WNOHANG) == helperPid; }))
        << "the reboot left the unit's process running";
    helper.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGKILL);
}

/* A reboot run in the background of one task's command is taken by whatever shell call ends next, here
 * one of a thread that is no task: the record names the task that asked. */
void AskForRebootInTheBackground(u32, u32, u32, u32)
{
    (void)BRD_System("(sleep 0.3; reboot) &");
    g_bRebootAsked = true;
    for (;;) {
        (void)QTA_TaskDelay(1000);
    }
}

TEST_F(BoardRebootTest, TheRecordNamesTheTaskWhoseCommandAskedNotTheOneThatTookIt)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(AreStandIns("reboot"));
    const std::string root = m_strRebootRoot;
    EXPECT_EXIT(
        {
            BootChildBoard(root);
            u32 u32Task = 0;
            if (QTA_TaskCreate("ASKER", &u32Task, AskForRebootInTheBackground, 20, 0, 0, nullptr) != QTA_OK) {
                _exit(5);
            }
            for (int i = 0; i < 3000 && !g_bRebootAsked; ++i) {
                usleep(10000);
            }
            /* the first of these calls that ends after the request takes it */
            for (int i = 0; i < 600; ++i) {
                BRD_System("true");
                usleep(50000);
            }
            _exit(4);
        },
        ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "");
    const std::string log = RebootFile("reboots.log");
    EXPECT_NE(std::string::npos, log.find("reboot: shell command reboot; task ASKER;")) << log;
}

/* Any shell call that ends takes a request it finds: one created under its name and written after would
 * be taken empty by another task's call in between, the record then naming no task. */
TEST_F(BoardRebootTest, TheRequestAppearsUnderItsNameOnlyWhole)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(AreStandIns("reboot"));
    const std::string root = m_strRebootRoot;
    ASSERT_TRUE(mkdir((root + "/sim").c_str(), 0755) == 0 || errno == EEXIST);
    const int iWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(iWatch, 0);
    ASSERT_GE(inotify_add_watch(iWatch, (root + "/sim").c_str(), IN_CREATE | IN_MOVED_TO), 0);
    EXPECT_EXIT(
        {
            BootChildBoard(root);
            u32 u32Task = 0;
            if (QTA_TaskCreate("ASKER", &u32Task, AskForRebootInTheBackground, 20, 0, 0, nullptr) != QTA_OK) {
                _exit(5);
            }
            for (int i = 0; i < 6000; ++i) {
                BRD_System("true");
            }
            _exit(4);
        },
        ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "");
    int iCreated = 0;
    int iMoved = 0;
    alignas(struct inotify_event) char acEvents[1 << 16];
    for (;;) {
        const ssize_t got = read(iWatch, acEvents, sizeof(acEvents));
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const struct inotify_event *pstEvent = reinterpret_cast<const struct inotify_event *>(acEvents + at);
            if (pstEvent->len > 0 && strcmp(pstEvent->name, "reboot.request") == 0) {
                iCreated += (pstEvent->mask & IN_CREATE) != 0 ? 1 : 0;
                iMoved += (pstEvent->mask & IN_MOVED_TO) != 0 ? 1 : 0;
            }
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + pstEvent->len);
        }
    }
    (void)close(iWatch);
    EXPECT_EQ(0, iCreated) << "the request was created under its own name";
    EXPECT_EQ(1, iMoved);
    const std::string log = RebootFile("reboots.log");
    EXPECT_NE(std::string::npos, log.find("reboot: shell command reboot; task ASKER;")) << log;
    DIR *pDir = opendir((root + "/sim").c_str());
    ASSERT_NE(nullptr, pDir);
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        EXPECT_EQ(nullptr, strstr(pEntry->d_name, "reboot.request")) << pEntry->d_name << " left behind";
    }
    (void)closedir(pDir);
}

TEST_F(BoardRebootTest, HaltAndItsKinRebootToo)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(AreStandIns("halt poweroff shutdown reboot"));
    for (const char *pszCommand : {"halt", "poweroff", "shutdown -h now", "reboot -f"}) {
        SCOPED_TRACE(pszCommand);
        const std::string root = m_strRebootRoot;
        EXPECT_EXIT(
            {
                BootChildBoard(root);
                BRD_System(pszCommand);
                _exit(4);
            },
            ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "");
    }
    std::string log = RebootFile("reboots.log");
    EXPECT_EQ(4, std::count(log.begin(), log.end(), '\n')) << log;
    /* a command that only mentions the word does not reboot */
    int iStatus = BRD_System("echo reboot > /dev/null");
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
}

TEST_F(BoardShellTest, TftpRunsBusyboxOnlyTowardsALoopbackAddress)
{
    const char *pszHad = getenv("ZEV_BUSYBOX");
    const std::string had = (pszHad != nullptr) ? pszHad : "";
    unsetenv("ZEV_BUSYBOX");
    EXPECT_EQ(1, Run("tftp -g -r a.txt -l /tmp/a.txt 127.0.0.1 2>/dev/null")) << "no client: nothing fetched";
    EXPECT_EQ(0, Run("tftp -g -r a.txt 127.0.0.1.example.com"));
    EXPECT_EQ(0, Run("sftp 192.0.2.1"));
    std::string log = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, log.find("no tftp client on this host (ZEV_BUSYBOX)")) << log;
    EXPECT_NE(std::string::npos, log.find("    [board] stand-in: tftp -g -r a.txt 127.0.0.1.example.com\n")) << log;
    EXPECT_NE(std::string::npos, log.find("    [board] stand-in: sftp 192.0.2.1\n")) << log;
    /* a client standing in for busybox gets the words as they were, the local path mapped */
    const std::string client = m_strRoot + "/client.sh";
    {
        std::ofstream out(client);
        out << "#!/bin/sh\necho \"$@\" > \"" << m_strRoot << "/client.args\"\n";
    }
    chmod(client.c_str(), 0755);
    setenv("ZEV_BUSYBOX", client.c_str(), 1);
    const char *apszTftp[] = {"tftp", "-g", "-r", "b.txt", "-l", "/tmp/b.txt", "127.0.0.1", nullptr};
    EXPECT_EQ(0, ExitCode(BRD_SystemArgv(apszTftp)));
    std::ifstream in(m_strRoot + "/client.args");
    std::string args;
    std::getline(in, args);
    EXPECT_EQ("tftp -g -r b.txt -l " + m_strRoot + "/tmp/b.txt 127.0.0.1", args);
    if (had.empty()) {
        unsetenv("ZEV_BUSYBOX");
    } else {
        setenv("ZEV_BUSYBOX", had.c_str(), 1);
    }
}

}  // namespace
