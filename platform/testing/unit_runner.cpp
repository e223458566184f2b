/*
 * Lays out a board in a temporary folder, runs the unit's program on it in a forked child and runs
 * other programs beside it. Start has the child make its namespaces and report by one byte over a
 * pipe, then opens them as descriptors, through which later helpers reach the same queues and
 * network. The wait methods poll the board's files or the child's exit state. m_pid and m_bReaped
 * together tell whether a process is still to be waited for, and the destructor relies on both the
 * descriptors and the folder until its last steps.
 */
#include "unit_runner.h"

#include "eventually.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_internal.h"
#include "board_fixture.h"
#include "child_process.h"
#include "net_namespace.h"

extern char **environ;

namespace zevtest {

namespace {

/* The environment of a program on the board: the host's without the board
 * variables of this process, and the board root given. */
std::vector<std::string> BoardEnv(const std::string &root)
{
    std::vector<std::string> env;
    for (char **pp = environ; *pp != nullptr; ++pp) {
        // An inherited ZEV_BOARD_ROOT goes with the rest, so the one added below is the only one
        // in the list.
        if (strncmp(*pp, "ZEV_", 4) != 0) {
            env.emplace_back(*pp);
        }
    }
    env.push_back("ZEV_BOARD_ROOT=" + root);
    return env;
}

}  // namespace

UnitRun::UnitRun(unsigned uTimeScale) : m_uTimeScale(uTimeScale)
{
    const char *pszTmp = getenv("TMPDIR");
    std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-unit-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        /* no root: nothing of this run is ever written, read or started (see HostPath) */
        ADD_FAILURE() << "cannot make a board root " << tmpl << ": " << strerror(errno);
        return;
    }
    // Set only after mkdtemp has succeeded: an empty m_strRoot is the mark by which the other
    // methods know that there is no board.
    m_strRoot = tmpl;
    /* a fresh board: the build in both software banks, bank 0 active (as ./zev sim lays it out) */
    EXPECT_EQ(0u, BRD_InstallBanks(m_strRoot.c_str(), ZEV_BIN_DIR)) << "the banks of " << m_strRoot;
}

UnitRun::~UnitRun()
{
    // The order matters: the unit must be gone before its queue and files are, and
    // RemoveDebugQueue needs both the IPC descriptor and the folder, so the closes and RemoveTree
    // come after it.
    Stop();
    RemoveDebugQueue();
    for (int iFd : {m_iIpcNs, m_iNetNs}) {
        if (iFd >= 0) {
            close(iFd);   /* the last hold of the run's namespaces: they end, with their queues */
        }
    }
    RemoveTree(m_strRoot);
}

// Moves the calling thread, and does not bring it back. The IPC namespace is required, while a
// negative m_iNetNs counts as nothing to enter. When the second setns fails, the thread has
// already changed its IPC namespace.
bool UnitRun::EnterUnitNamespaces() const
{
    if (m_iIpcNs < 0 || setns(m_iIpcNs, CLONE_NEWIPC) != 0) {
        return false;
    }
    return m_iNetNs < 0 || setns(m_iNetNs, CLONE_NEWNET) == 0;
}

void UnitRun::RemoveDebugQueue() const
{
    if (m_strRoot.empty()) {
        return;
    }
    /* a queue with this key in any other namespace may be somebody else's */
    const pid_t child = fork();
    if (child == 0) {
        if (m_iIpcNs < 0 || setns(m_iIpcNs, CLONE_NEWIPC) != 0) {
            _exit(1);
        }
        // ftok derives the key from the folder's device and inode, so the folder must still exist.
        // With flags of 0 msgget only finds a queue and makes none, and the queue is removed only
        // when the effective user owns it.
        key_t key = ftok(m_strRoot.c_str(), 109);
        int iQueue = (key == static_cast<key_t>(-1)) ? -1 : msgget(key, 0);
        struct msqid_ds stDs;
        if (iQueue >= 0 && msgctl(iQueue, IPC_STAT, &stDs) == 0 && stDs.msg_perm.uid == geteuid()) {
            msgctl(iQueue, IPC_RMID, nullptr);
        }
        _exit(0);
    }
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
}

// Runs the console program again until it exits with 0. The text returned is that of the last run
// that delivered output, even when no run succeeded, so a caller has to look into it. Each run has
// its own limit of 30 s, apart from iLimitMs.
std::string UnitRun::Answer(const std::vector<std::string> &words, int iLimitMs) const
{
    std::vector<std::string> args = {"debugging", "ivra"};
    args.insert(args.end(), words.begin(), words.end());
    std::string output;
    (void)zevtest::Eventually([&] { return RunProgram(args, &output, 30000) == 0; }, iLimitMs, 50);
    return output;
}

// Takes the rest of the line after the first mark: "[Result] : 42\r\n" gives "42". A missing mark
// gives nullopt, whereas a mark with nothing behind it gives an empty string.
std::optional<std::string> ConsoleResult(const std::string &answer)
{
    static const char kMark[] = "[Result] : ";
    const size_t uAt = answer.find(kMark);
    if (uAt == std::string::npos) {
        return std::nullopt;
    }
    const size_t uFrom = uAt + sizeof(kMark) - 1;
    const size_t uEnd = answer.find_first_of("\r\n", uFrom);
    return answer.substr(uFrom, (uEnd == std::string::npos) ? std::string::npos : uEnd - uFrom);
}

// The fallback stands for a missing mark only: atof reads "12ms" as 12 and a result without a
// leading number as 0.
double ConsoleNumber(const std::string &answer, double fallback)
{
    const std::optional<std::string> text = ConsoleResult(answer);
    return text ? std::atof(text->c_str()) : fallback;
}

// Returns the program's exit code, or -1 when it was not started, was ended by a signal or ran
// past the limit. args[0] serves both as the file name below ZEV_BIN_DIR and as argv[0]. Standard
// output and error share one pipe, so pOutput holds both in the order written.
int UnitRun::RunProgram(const std::vector<std::string> &args, std::string *pOutput, int iTimeoutMs) const
{
    if (args.empty() || !HasRoot("run a program")) {
        return -1;
    }
    std::vector<std::string> env = BoardEnv(m_strRoot);
    std::vector<char *> envp = Pointers(env);
    std::vector<std::string> argv = args;
    std::string program = std::string(ZEV_BIN_DIR) + "/" + args[0];
    std::vector<char *> argp = Pointers(argv);
    int aiPipe[2];
    if (pipe2(aiPipe, O_CLOEXEC) != 0) {
        return -1;
    }
    /* beside the unit: in its namespaces, and ended with this process at the latest */
    SpawnSetup setup;
    setup.iOut = aiPipe[1];
    setup.iErr = aiPipe[1];
    setup.pszDir = ZEV_BIN_DIR;
    setup.iIpcNs = m_iIpcNs;
    setup.iNetNs = m_iNetNs;
    const pid_t pid = SpawnProgram(program.c_str(), argp.data(), envp.data(), setup);
    close(aiPipe[1]);
    if (pid < 0) {
        close(aiPipe[0]);
        return -1;
    }
    // Non-blocking, so that one loop can drain the pipe and poll for the exit. Without the
    // draining a program with much output would block on a full pipe and never end. The end is
    // taken from waitpid and not from end of file, so a descendant that keeps the pipe open does
    // not hold up the call.
    fcntl(aiPipe[0], F_SETFL, O_NONBLOCK);
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    int iStatus = 0;
    bool bExited = false;
    while (!bExited) {
        char buf[4096];
        ssize_t len = 0;
        while ((len = read(aiPipe[0], buf, sizeof(buf))) > 0) {
            output.append(buf, static_cast<size_t>(len));
        }
        if (waitpid(pid, &iStatus, WNOHANG) == pid) {
            bExited = true;
            break;
        }
        // Tested after waitpid, so a program that has ended by the deadline still counts as
        // exited.
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &iStatus, 0);
            iStatus = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Output written between the last read and the exit is still in the pipe; this second drain
    // fetches it.
    char buf[4096];
    ssize_t len = 0;
    while ((len = read(aiPipe[0], buf, sizeof(buf))) > 0) {
        output.append(buf, static_cast<size_t>(len));
    }
    close(aiPipe[0]);
    if (pOutput != nullptr) {
        *pOutput = output;
    }
    if (!bExited || !WIFEXITED(iStatus)) {
        return -1;
    }
    return WEXITSTATUS(iStatus);
}

// Takes effect at the next Start, Reboot's included; RunProgram does not pass these values on. Of
// two values for one name the later wins.
void UnitRun::SetEnv(const std::string &name, const std::string &value) { m_env.emplace_back(name, value); }

/* The unit writes into /proc at every start (its kernel settings) and when
 * its tick stalls: only when the board shell maps those writes onto this
 * board does it run. */
bool UnitRun::ShellMapsProcWrites() const
{
    char szReal[PATH_MAX];
    if (m_strRoot.empty() || realpath(m_strRoot.c_str(), szReal) == nullptr) {
        return false;
    }
    // For a root of /tmp/b, "echo t > /proc/sysrq-trigger" must come back as "echo t >
    // /tmp/b/proc/sysrq-trigger". The root is resolved first, and the same resolved string is used
    // for the mapping and for the comparison.
    const std::string root(szReal);
    for (const char *pszFile : {"/proc/sys/kernel/printk", "/proc/sys/kernel/sysrq", "/proc/sysrq-trigger"}) {
        const std::string command = std::string("echo t > ") + pszFile;
        if (BRD_MapCommandOn(root.c_str(), command.c_str()) != "echo t > " + root + pszFile) {
            ADD_FAILURE() << "the board shell would write the host's " << pszFile;
            return false;
        }
    }
    return true;
}

// True means that the fork worked, not that the unit runs: a failed exec shows later as exit code
// 127 in WaitForExit. An earlier process must have ended and been reaped before, as Reboot sees
// to, because m_pid is overwritten.
bool UnitRun::Start(void (*pfnBeforeExec)())
{
    if (!HasRoot("start the unit") || !ShellMapsProcWrites()) {
        return false;
    }
    std::vector<std::string> env = BoardEnv(m_strRoot);
    env.push_back("ZEV_TIME_SCALE=" + std::to_string(m_uTimeScale));
    /* the CPU choice of the units of a whole run, when the run names one */
    if (const char *pszCpu = getenv("ZEV_UNIT_CPU")) {
        // BoardEnv dropped this with the other ZEV_ names, so it is put back by hand.
        env.push_back(std::string("ZEV_UNIT_CPU=") + pszCpu);
    }
    for (const auto &kv : m_env) {
        /* the run's value in place of the host's: a program takes the first it finds */
        const std::string prefix = kv.first + "=";
        // The "=" in the prefix keeps longer names apart: FOO removes FOO=1 but leaves FOOBAR=1.
        // As this comes after the entries above, a SetEnv value also replaces ZEV_TIME_SCALE or
        // ZEV_BOARD_ROOT.
        for (auto it = env.begin(); it != env.end();) {
            it = (it->compare(0, prefix.size(), prefix) == 0) ? env.erase(it) : it + 1;
        }
        env.push_back(prefix + kv.second);
    }
    std::vector<char *> envp = Pointers(env);
    /* the unit is told when its network namespace is its own (made before the fork: the child only execs) */
    std::vector<std::string> ownEnv = env;
    ownEnv.push_back("ZEV_OWN_NETNS=1");
    std::vector<char *> ownEnvp = Pointers(ownEnv);

    /* the board boots the program of the bank its descriptor names first */
    std::string program = m_strRoot + BRD_BankDir(BRD_BootBank(m_strRoot.c_str())) + "/" BRD_BANK_PROGRAM;
    std::string console = m_strRoot + "/sim/console.log";
    // Both logs can hold text of earlier starts, the console being opened with O_APPEND. With 500
    // bytes there now, WaitFor searches from offset 500 and does not take an old line for a new
    // one. Must be read before the fork, or early output of the child would be skipped.
    m_uRunLogFrom = RunLog().size();
    m_uConsoleFrom = Console().size();
    char *apszArgv[] = {&program[0], nullptr};
    const pid_t parent = getpid();
    /* forked by hand, not spawned, so the unit dies with a test process that
     * is killed (a time-out, a sanitizer abort) instead of running on */
    /* the child makes its namespaces and says so before it runs the unit */
    int aiReady[2];
    if (pipe2(aiReady, O_CLOEXEC) != 0) {
        return false;
    }
    const bool bOwnNetwork = m_bOwnNetwork;
    m_pid = fork();
    if (m_pid == 0) {
        close(aiReady[0]);
        int iFd = open(console.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // PR_SET_PDEATHSIG acts only on a death after the call; the getppid test catches a parent
        // that died between the fork and the prctl. The signal follows the end of the forking
        // thread, so Start belongs on a thread that outlives the unit.
        if (iFd < 0 || dup2(iFd, STDOUT_FILENO) < 0 || dup2(iFd, STDERR_FILENO) < 0 || chdir(m_strRoot.c_str()) != 0 ||
            prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        // 'n' does not stop the unit: it runs all the same, and the parent then holds no namespace
        // descriptors.
        char cReady = 'n';
        if (unshare(CLONE_NEWIPC | (bOwnNetwork ? CLONE_NEWNET : 0)) == 0 && (!bOwnNetwork || LoopbackUp())) {
            cReady = 'y';
        }
        if (write(aiReady[1], &cReady, 1) != 1) {
            _exit(127);
        }
        close(aiReady[1]);
        // Runs in the child only, after the redirection and the namespaces, so its output lands in
        // console.log and what it sets on the process carries over the exec.
        if (pfnBeforeExec != nullptr) {
            pfnBeforeExec();
        }
        execve(program.c_str(), apszArgv, (bOwnNetwork && cReady == 'y') ? ownEnvp.data() : envp.data());
        _exit(127);
    }
    // Closed before the read: when the child exits without writing, the read then returns 0
    // instead of blocking for ever.
    close(aiReady[1]);
    char cReady = 'n';
    const bool bStarted = m_pid > 0 && read(aiReady[0], &cReady, 1) == 1;
    close(aiReady[0]);
    // Descriptors of an earlier start would keep its namespaces alive and send helpers to the
    // wrong unit.
    for (int *piFd : {&m_iIpcNs, &m_iNetNs}) {
        if (*piFd >= 0) {
            close(*piFd);
            *piFd = -1;
        }
    }
    if (bStarted && cReady == 'y') {
        const std::string ns = "/proc/" + std::to_string(m_pid) + "/ns/";
        // Opened only after the child's byte, since before its unshare these names lead to the
        // test's own namespaces. An open descriptor keeps the namespace after the unit's end, so
        // its queue can still be removed.
        m_iIpcNs = open((ns + "ipc").c_str(), O_RDONLY | O_CLOEXEC);
        m_iNetNs = bOwnNetwork ? open((ns + "net").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    } else if (bStarted) {
        fprintf(stderr, "the unit runs in the test's namespaces: the machine allows no namespace of its own\n");
    }
    m_bReaped = false;
    return m_pid > 0;
}

// Searches the run log and the console, reading both afresh every 5 ms. A limit of 0 returns false
// without a look.
bool UnitRun::WaitFor(const std::string &text, int iTimeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        /* from this start's first byte on; a log rotated or removed since is read whole */
        const std::string log = RunLog();
        const std::string console = Console();
        if (log.find(text, (log.size() >= m_uRunLogFrom) ? m_uRunLogFrom : 0) != std::string::npos ||
            console.find(text, (console.size() >= m_uConsoleFrom) ? m_uConsoleFrom : 0) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// uFrom is taken as it is, unlike in WaitFor: a log that has shrunk to uFrom bytes or fewer does
// not match until it has grown past them.
bool UnitRun::WaitForInRunLog(const std::string &text, size_t uFrom, int iTimeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string log = RunLog();
        if (log.size() > uFrom && log.find(text, uFrom) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A missing file reads as empty, so this also waits for a file that is still to be made.
bool UnitRun::WaitForFile(const std::string &boardPath, const std::string &text, int iTimeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadFile(boardPath).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Records an exit status that was collected elsewhere. From then on Stop neither signals nor waits
// for the pid, and WaitForExit answers at once.
void UnitRun::Ended(int iStatus)
{
    m_bReaped = true;
    m_iExitStatus = iStatus;
}

// Starts again only when the unit left by itself with BRD_EXIT_REBOOT; on a time-out it is left
// running. Start asks for the boot bank anew, so a descriptor changed before the exit decides
// which program comes up.
bool UnitRun::Reboot(int iTimeoutMs)
{
    int iStatus = 0;
    if (!WaitForExit(&iStatus, iTimeoutMs) || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != BRD_EXIT_REBOOT) {
        return false;
    }
    return Start();
}

// piStatus receives the raw wait status, to be read with WIFEXITED and its kin. The status is
// kept, as a child can be waited for only once, so a later call returns it again. A limit of 0
// still polls once.
bool UnitRun::WaitForExit(int *piStatus, int iTimeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (m_pid > 0 && !m_bReaped) {
        int iStatus = 0;
        pid_t got = waitpid(m_pid, &iStatus, WNOHANG);
        if (got == m_pid) {
            m_bReaped = true;
            m_iExitStatus = iStatus;
            if (piStatus != nullptr) {
                *piStatus = iStatus;
            }
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_bReaped && piStatus != nullptr) {
        *piStatus = m_iExitStatus;
    }
    return m_bReaped;
}

void UnitRun::Stop()
{
    // A reaped pid may by now belong to another process, so it gets no signal. The blocking wait
    // makes sure that the unit writes nothing more once Stop goes on.
    if (m_pid > 0 && !m_bReaped) {
        kill(m_pid, SIGKILL);
        int iStatus = 0;
        waitpid(m_pid, &iStatus, 0);
        m_bReaped = true;
    }
    // Done for a unit that ended by itself as well, since processes it started can outlive it.
    if (m_pid > 0 && !m_strRoot.empty()) {
        BRD_StopProcessesOf(m_strRoot.c_str(), m_pid);
    }
}

bool UnitRun::HasRoot(const char *pszWhat) const
{
    if (m_strRoot.empty()) {
        ADD_FAILURE() << "no board root to " << pszWhat << " on";
        return false;
    }
    return true;
}

std::string UnitRun::HostPath(const std::string &boardPath) const
{
    /* never the board path itself on the host: without a root, or for a path
     * that is no absolute board path, a name no call can open */
    if (m_strRoot.empty() || boardPath.empty() || boardPath[0] != '/') {
        return "";
    }
    // With the root /tmp/b, "/mnt/x" becomes "/tmp/b/mnt/x", while "mnt/x" was turned away above.
    return m_strRoot + boardPath;
}

// A file that cannot be opened gives "", the same as an empty one; FileExists tells the two apart.
std::string UnitRun::ReadFile(const std::string &boardPath) const
{
    std::ifstream in(HostPath(boardPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void UnitRun::WriteFile(const std::string &boardPath, const std::string &content) const
{
    std::string dir = HostPath(boardPath);
    if (dir.empty()) {
        ADD_FAILURE() << "board file " << boardPath << " not written: no board root, or no absolute board path";
        return;
    }
    // Makes the parent folders one by one, starting past the root: for /mnt/a/f these are /mnt and
    // /mnt/a below it, and f stays a file. The result of mkdir is ignored because a folder may
    // already be there.
    for (size_t slash = dir.find('/', m_strRoot.size() + 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
        mkdir(dir.substr(0, slash).c_str(), 0755);
    }
    std::ofstream out(HostPath(boardPath), std::ios::binary | std::ios::trunc);
    out << content;
}

bool UnitRun::FileExists(const std::string &boardPath) const
{
    const std::string host = HostPath(boardPath);
    return !host.empty() && access(host.c_str(), F_OK) == 0;
}

std::string UnitRun::RunLog() const { return ReadFile("/mnt/sub_bin/sys_log/run_log.log"); }

std::string UnitRun::Console() const { return ReadFile("/sim/console.log"); }

std::string LogTail(const std::string &log, size_t uMost)
{
    if (log.size() <= uMost) {
        return log;
    }
    // Cuts at a line start: "one\ntwo\nthree" with uMost 7 starts looking at offset 6, finds the
    // line end at 7 and returns "three". Without a line end in that stretch the last uMost bytes
    // are returned as they are.
    const size_t at = log.find('\n', log.size() - uMost);
    return log.substr(at == std::string::npos ? log.size() - uMost : at + 1);
}

}  // namespace zevtest
