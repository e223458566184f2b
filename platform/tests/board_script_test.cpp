/*
 * Package scripts on the board: a script writes the board's /mnt, /tmp,
 * /home and /usr/ko in place and nothing of the host, sees only its own
 * processes, keeps no capability to undo that, shares the unit's network
 * namespace only when the unit has one of its own, and takes what it left
 * running along when it ends; where its namespaces cannot be had, or a
 * board folder leads off the board, no script runs.
 *
 * The host is only ever probed for writability (access(2) reports a
 * read-only mount), never written.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "temp_dir.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

/* Runs a board script to its end (started in the folder given, else in /mnt): its output, its wait
 * status in *piStatus; false when it did not start. */
bool RunScript(const std::vector<std::string> &args, std::string *pOutput, int *piStatus, const char *pszFolder = nullptr)
{
    std::vector<const char *> argv;
    for (const std::string &arg : args) {
        argv.push_back(arg.c_str());
    }
    // The entries borrow the characters of args, so args must stay unchanged until the script has
    // started; the closing null is what ends the list for the callee.
    argv.push_back(nullptr);
    FILE *pFile = (pszFolder != nullptr) ? BRD_PopenScriptArgvIn(pszFolder, argv.data(), "r")
                                         : BRD_PopenScriptArgv(argv.data(), "r");
    if (pFile == nullptr) {
        return false;
    }
    char szLine[512];
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again. Reading goes on to the end of the stream before the close, so a script with much
    // output is not cut off while it writes. Nothing clears *pOutput first: callers hand in an
    // empty string.
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        *pOutput += szLine;
    }
    *piStatus = BRD_Pclose(pFile);
    // True says only that the script started and was read to its end; whether it succeeded is in
    // *piStatus.
    return true;
}

// Puts an executable script on the board, making its folder first: "/tmp/update/probe.sh" gives
// "/tmp/update". A failed ASSERT here returns from this helper only, and the calling test goes on.
void WriteScript(const std::string &boardPath, const std::string &text)
{
    ASSERT_EQ(0, BRD_MkdirAll(boardPath.substr(0, boardPath.rfind('/')).c_str(), 0755));
    WriteBoardFile(boardPath, text);
    ASSERT_EQ(0, chmod(zevtest::HostPath(boardPath).c_str(), 0700));
}

/* The capability numbers of the bounding set a /proc status line "CapBnd:\t<hex>" names. */
unsigned long long Bounding(const std::string &output)
{
    const size_t uAt = output.find("CapBnd:");
    // A missing line counts as all capabilities kept, so the checks on the result fail instead of
    // passing on no evidence. The 7 skips "CapBnd:", and stoull passes over the tab by itself.
    return (uAt == std::string::npos) ? ~0ull : std::stoull(output.substr(uAt + 7), nullptr, 16);
}

std::string OwnNetwork()
{
    char szLink[64] = {};
    // readlink(2) writes no terminating NUL, so the string is built from the length it returns.
    const ssize_t len = readlink("/proc/self/ns/net", szLink, sizeof(szLink) - 1);
    return (len > 0) ? std::string(szLink, static_cast<size_t>(len)) : "";
}

/* Processes on the host whose command line is exactly these words. */
size_t HostProcessesRunning(const std::vector<std::string> &words)
{
    std::string wanted;
    for (const std::string &word : words) {
        // /proc/<pid>/cmdline ends each word with a NUL, so {"sleep", "1234.5"} must become
        // "sleep\0" "1234.5\0". The character '\0' appends that byte; a literal "\0" would append
        // nothing.
        wanted += word + '\0';
    }
    size_t uCount = 0;
    DIR *pDir = opendir("/proc");
    if (pDir == nullptr) {
        return 0;
    }
    while (dirent *pEntry = readdir(pDir)) {
        std::ifstream in(std::string("/proc/") + pEntry->d_name + "/cmdline", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        // Entries that are no process, processes that ended meanwhile and zombies all read as
        // empty and so do not match. This needs words to be non-empty, or every one of them would
        // count.
        uCount += (ss.str() == wanted) ? 1u : 0u;
    }
    closedir(pDir);
    return uCount;
}

class BoardScriptTest : public zevtest::BoardTest {};

// Each "written" line is printed only if its write succeeded. $2 is the pid of the test process,
// which kill -0 probes without sending a signal, and the exit status 3 cannot be mistaken for
// plain success or a common failure.
const char kProbe[] = R"SH(#!/bin/sh
echo "pid $$ arg $1"
echo one > /mnt/log/a.txt && echo "mnt written"
echo two > /tmp/b.txt && echo "tmp written"
echo three > /home/c.txt && echo "home written"
echo four > /usr/ko/d.txt && echo "ko written"
for d in / /etc /usr /usr/bin /var /root /sys/kernel /proc/sys/kernel /dev; do
    if [ -w "$d" ]; then echo "$d writable"; else echo "$d read-only"; fi
done
echo "processes $(ls /proc | grep -c '^[0-9][0-9]*$')"
if kill -0 "$2" 2>/dev/null; then echo "test process reached"; else echo "test process out of reach"; fi
grep CapBnd /proc/self/status
echo "net $(readlink /proc/self/ns/net)"
exit 3
)SH";

TEST_F(BoardScriptTest, AScriptWritesTheBoardInPlaceAndReachesNothingOfTheHost)
{
    WriteScript("/tmp/update/probe.sh", kProbe);
    // The files of the first round are still there in the second, so in that round it is the
    // "written" lines, not the file contents, that show the writes worked again.
    for (const bool bOwnNetwork : {false, true}) {
        SCOPED_TRACE(bOwnNetwork ? "the unit's own network" : "the host's network");
        if (bOwnNetwork) {
            setenv("ZEV_OWN_NETNS", "1", 1);
        } else {
            unsetenv("ZEV_OWN_NETNS");
        }
        std::string output;
        int iStatus = 0;
        ASSERT_TRUE(RunScript({"/tmp/update/probe.sh", "/tmp/update/app.bin", std::to_string(getpid())}, &output,
                              &iStatus))
            << ReadBoardFile("/sim/shell.log");
        unsetenv("ZEV_OWN_NETNS");
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 3) << iStatus;
        // Pid 1 shows the script is the first process of its own PID namespace, and the argument
        // arrives as the board path, not mapped to a host path.
        EXPECT_NE(std::string::npos, output.find("pid 1 arg /tmp/update/app.bin\n")) << output;
        for (const char *pszLine : {"mnt written\n", "tmp written\n", "home written\n", "ko written\n",
                                    "/ read-only\n", "/etc read-only\n", "/usr read-only\n", "/usr/bin read-only\n",
                                    "/var read-only\n", "/root read-only\n", "/sys/kernel read-only\n",
                                    "/proc/sys/kernel read-only\n", "/dev read-only\n",
                                    "test process out of reach\n"}) {
            EXPECT_NE(std::string::npos, output.find(pszLine)) << pszLine << output;
        }
        EXPECT_EQ("one\n", ReadBoardFile("/mnt/log/a.txt"));
        EXPECT_EQ("two\n", ReadBoardFile("/tmp/b.txt"));
        EXPECT_EQ("three\n", ReadBoardFile("/home/c.txt"));
        EXPECT_EQ("four\n", ReadBoardFile("/usr/ko/d.txt"));
        /* the script, the listing and the count: nothing of the host */
        const size_t uProcs = output.find("processes ");
        ASSERT_NE(std::string::npos, uProcs) << output;
        // The 10 skips "processes ". An upper bound is used because the shell may fork once more
        // for the command substitution: script, subshell, ls and grep make 4.
        EXPECT_LE(std::stoul(output.substr(uProcs + 10)), 4u) << output;
        const unsigned long long ullBounding = Bounding(output);
        for (const int iCap : {21 /* SYS_ADMIN */, 16 /* SYS_MODULE */, 17 /* SYS_RAWIO */, 22 /* SYS_BOOT */,
                               25 /* SYS_TIME */, 12 /* NET_ADMIN */, 27 /* MKNOD */, 19 /* SYS_PTRACE */}) {
            // A capability outside the bounding set cannot be gained again by running another
            // program. Number 21, for example, tests bit 0x200000.
            EXPECT_EQ(0ull, ullBounding & (1ull << iCap)) << "capability " << iCap << " kept: " << output;
        }
        const bool bSameNetwork = output.find("net " + OwnNetwork() + "\n") != std::string::npos;
        // Equal link texts mean the same namespace: the script must share the test's network when
        // the variable is set and must not when it is unset.
        EXPECT_EQ(bOwnNetwork, bSameNetwork) << output;
    }
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/shell.log").find("exit=3 script: /tmp/update/probe.sh /tmp/update/app.bin"))
        << ReadBoardFile("/sim/shell.log");
}

TEST_F(BoardScriptTest, AScriptStartsWhereItsCallerSaysAndInTheUnitsFolderOtherwise)
{
    /* a package naming its files relative to its own folder */
    WriteScript("/tmp/pkg/where.sh", "#!/bin/sh\npwd\ncat ./data.txt\n");
    WriteBoardFile("/tmp/pkg/data.txt", "beside the script\n");
    // Both folders hold a data.txt with different text, so the relative cat shows where the script
    // really started, beside what pwd claims.
    WriteBoardFile("/mnt/data.txt", "in the unit's folder\n");
    struct Case {
        const char *pszFolder;
        std::string output;
    } const cases[] = {
        {"/tmp/pkg", "/tmp/pkg\nbeside the script\n"},
        {nullptr, "/mnt\nin the unit's folder\n"},
    };
    for (const Case &c : cases) {
        std::string output;
        int iStatus = 0;
        ASSERT_TRUE(RunScript({"/tmp/pkg/where.sh"}, &output, &iStatus, c.pszFolder)) << ReadBoardFile("/sim/shell.log");
        EXPECT_EQ(c.output, output);
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    }
    /* a folder the script cannot enter runs nothing */
    WriteScript("/tmp/pkg/ran.sh", "#!/bin/sh\necho ran > /tmp/pkg/ran\n");
    std::string output;
    int iStatus = 0;
    EXPECT_FALSE(RunScript({"/tmp/pkg/ran.sh"}, &output, &iStatus, "/tmp/none"));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/pkg/ran"));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/shell.log").find("the script's folder"))
        << ReadBoardFile("/sim/shell.log");
}

TEST_F(BoardScriptTest, WhatAScriptLeftRunningEndsWithIt)
{
    // The odd duration keeps the host-wide search from counting somebody else's sleep.
    WriteScript("/tmp/update/leave.sh", "#!/bin/sh\nsleep 1234.5 &\necho OK\n");
    std::string output;
    int iStatus = 0;
    ASSERT_TRUE(RunScript({"/tmp/update/leave.sh", "x"}, &output, &iStatus));
    EXPECT_EQ("OK\n", output);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    // Ending is asynchronous, so the check polls for up to 200 x 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && HostProcessesRunning({"sleep", "1234.5"}) != 0; ++i) {
        usleep(10000);
    }
    EXPECT_EQ(0u, HostProcessesRunning({"sleep", "1234.5"}));
}

TEST_F(BoardScriptTest, ABoardFolderLeadingOffTheBoardRunsNoScript)
{
    zevtest::TempDir outside("scriptout");
    ASSERT_FALSE(outside.Path().empty());
    WriteScript("/tmp/update/write.sh", "#!/bin/sh\necho x > /home/planted\necho OK\n");
    // symlink(2) fails on an existing name, so the real folder has to go first.
    zevtest::RemoveTree(zevtest::HostPath("/home"));
    ASSERT_EQ(0, symlink(outside.Path().c_str(), zevtest::HostPath("/home").c_str()));
    std::string output;
    int iStatus = 0;
    EXPECT_FALSE(RunScript({"/tmp/update/write.sh", "x"}, &output, &iStatus));
    EXPECT_EQ("", output);
    EXPECT_NE(0, access((outside.Path() + "/planted").c_str(), F_OK)) << "the script wrote off the board";
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/shell.log").find("refused: script: /tmp/update/write.sh x"))
        << ReadBoardFile("/sim/shell.log");
}

/* A machine that refuses the namespaces (here: unshare refused to the process) runs no script. */
TEST_F(BoardScriptTest, WithoutItsNamespacesNoScriptRuns)
{
    WriteScript("/tmp/update/ran.sh", "#!/bin/sh\necho ran > /tmp/ran\necho OK\n");
    // A seccomp filter cannot be taken off again, so a child installs it and the later tests keep
    // unshare. The child answers by exit code: 0 for a refusal with EPERM, 1 for anything else, 2
    // when the filter could not be installed.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Loads the system call number; on unshare it falls through to the EPERM answer, otherwise
        // it skips one instruction to the allow.
        struct sock_filter astFilter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog stProgram = {static_cast<unsigned short>(sizeof(astFilter) / sizeof(astFilter[0])), astFilter};
        // Without no_new_privs an unprivileged process may not install a filter, so that call
        // comes first.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &stProgram) != 0) {
            _exit(2);
        }
        const char *const apszArgv[] = {"/tmp/update/ran.sh", "x", nullptr};
        FILE *pFile = BRD_PopenScriptArgv(apszArgv, "r");
        // _exit keeps the child from running the test program's exit handlers and flushing its
        // copied stdio buffers a second time.
        _exit((pFile == nullptr && errno == EPERM) ? 0 : 1);
    }
    int iStatus = 0;
    ASSERT_EQ(pid, waitpid(pid, &iStatus, 0));
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/ran"));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/shell.log")
                                     .find("refused: script: /tmp/update/ran.sh x: no confinement for it "
                                           "(the mount and PID namespaces: Operation not permitted)"))
        << ReadBoardFile("/sim/shell.log");
}

}  // namespace
