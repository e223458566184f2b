/*
 * The board shell: every shell command of the unit runs here.
 *
 * A command runs in /bin/sh with a PATH that holds only the board's sim/bin:
 * the stand-ins of the tools that would act on the machine or leave it, and
 * links to the plain tools the unit's commands name. Each stand-in is also a
 * function in front of the shell's built-ins. reboot and its kin end the
 * unit through the board; kill, killall and pidof act only on processes of
 * this board, checked from the process itself; date reads the board clock
 * and cannot set anything; network, clock, module and mount tools only note
 * that they were asked, but for the board's PPP link (pppd, `ifconfig
 * ppp0` and ping answer from it, board_ppp.cpp); tftp runs busybox's client
 * towards a loopback address only. Absolute paths in a command are mapped
 * onto the board root.
 *
 * Text from outside (a message, a file) never becomes shell text: the
 * vector entries pass every word as a positional parameter of the shell.
 *
 * Each command is recorded with its exit status in sim/shell.log; a command
 * that holds a pass phrase ("pass:" or "openssl") is recorded without its
 * text.
 */
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

extern char **environ;

namespace {

/* Helpers of every stand-in. A process is of this board when it runs a
 * program that lies under the board root (for a shell: the script it runs)
 * or when the unit started it; both are read from the process itself, never
 * from a board file. */
const char kHelpers[] = R"SH(
__zev_root="$ZEV_BOARD_ROOT"
__zev_sim="$__zev_root/sim"
# appends its input to a board file in one write; a link planted at the file is not followed
__zev_add() {
    dd of="$1" oflag=append,nofollow conv=notrunc bs=65536 iflag=fullblock status=none 2>/dev/null || {
        echo "board path ${1#"$__zev_root"} refused for writing: it leads off the board or is a link" >&2
        echo "${1#"$__zev_root"} refused for writing: it leads off the board or is a link" |
            dd of="$__zev_sim/paths.log" oflag=append,nofollow conv=notrunc status=none 2>/dev/null
    }
}
__zev_note() { printf '    [board] %s\n' "$*" | __zev_add "$__zev_sim/shell.log"; }
__zev_standin() { __zev_note "stand-in: $*"; return 0; }
# the fields of a process's stat line after its name (which may hold ") " itself) in $__zev_st; 1 for a
# process gone, a zombie or a dead one. Read by the shell itself: pidof, kill and killall ask it of
# every process they look at, and a sed and a cut for each took most of their time.
__zev_stat() {
    __zev_st=""
    read -r __zev_st 2>/dev/null < "/proc/$1/stat" || [ -n "$__zev_st" ] || return 1
    __zev_st=${__zev_st##*) }
    case "$__zev_st" in Z\ *|X\ *) return 1 ;; esac
}
__zev_start() { __zev_stat "$1" && set -- $__zev_st && echo "${20}"; }   # none for a zombie
__zev_ppid() { __zev_stat "$1" && set -- $__zev_st && echo "$2"; }
__zev_program() {
    __x=$(readlink -f "/proc/$1/exe" 2>/dev/null) || return 1
    case "${__x##*/}" in
        sh|dash|bash|python*)
            __s=$(tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null | sed -n '2p')
            case "$__s" in
                /*) __x=$(readlink -f "$__s" 2>/dev/null) ;;
                -*|"") ;;
                *) __x=$(cd "/proc/$1/cwd" 2>/dev/null && readlink -f "$__s" 2>/dev/null) ;;
            esac ;;
    esac
    echo "$__x"
}
__zev_of_board() {
    case "$1" in ''|*[!0-9]*) return 1 ;; esac
    [ "$1" != "$ZEV_UNIT_PID" ] || [ "$(__zev_start "$1")" = "$ZEV_UNIT_START" ] || return 1
    case "$(__zev_program "$1")" in "$__zev_root"/*) return 0 ;; esac
    [ -n "$ZEV_UNIT_PID" ] && [ "$(__zev_ppid "$1")" = "$ZEV_UNIT_PID" ] &&
        [ "$(__zev_start "$ZEV_UNIT_PID")" = "$ZEV_UNIT_START" ] && [ -n "$(__zev_start "$1")" ]
}
# the processes of this board named so (the kernel keeps 15 bytes of a name); one grep reads every
# name, where the shell's read took a system call a byte
__zev_pids_of() {
    __want=$(printf '%.15s' "$1")
    case "$__want" in ''|*"
"*) return 0 ;; esac
    for __d in $(grep -s -l -x -F -e "$__want" /proc/[0-9]*/comm); do
        __p="${__d#/proc/}"
        __p="${__p%/comm}"
        [ "$__p" != "$$" ] && __zev_of_board "$__p" && echo "$__p"
    done
}
)SH";

/* The stand-ins of the board shell, one row each: the tools that would act
 * on the machine or leave it. A row without a body only records that it was
 * asked ("stand-in: NAME ARGS" in sim/shell.log) and succeeds. Each becomes
 * a program in the board's sim/bin and, in front of the shell's built-ins,
 * a function of every shell command. */
struct StandIn {
    const char *pszName;
    const char *pszBody;
};

const StandIn kStandIns[] = {
    {"pidof", R"SH(
__out=""
for __a in "$@"; do
    case "$__a" in -*) continue ;; esac
    for __p in $(__zev_pids_of "${__a##*/}"); do __out="$__out $__p"; done
done
[ -n "$__out" ] || exit 1
echo ${__out# }
)SH"},
    {"kill", R"SH(
__sig=""
case "$1" in
    -l|-L) kill "$@"; exit ;;
    -s) __sig="-$2"; shift 2 ;;
    -*) __sig="$1"; shift ;;
esac
__rc=0
for __p in "$@"; do
    if __zev_of_board "$__p"; then
        kill $__sig "$__p" || __rc=1
    else
        echo "kill: ($__p) - not a process of this unit" >&2
        __zev_note "kill $__sig $__p refused: not a process of this unit"
        __rc=1
    fi
done
exit $__rc
)SH"},
    {"killall", R"SH(
__sig=""
case "$1" in
    -s) __sig="-$2"; shift 2 ;;
    -*) __sig="$1"; shift ;;
esac
__rc=1
for __a in "$@"; do
    for __p in $(__zev_pids_of "$__a"); do kill $__sig "$__p" && __rc=0; done
done
[ $__rc = 0 ] || { echo "$*: no process found" >&2; __zev_note "killall $*: no process of this unit"; }
exit $__rc
)SH"},
    /* the request is written aside and moved into place whole: a shell call
     * of another task that ends meanwhile takes it, and must not find it
     * empty or without its task */
    {"reboot", R"SH(
__req="$__zev_sim/.reboot.request.$$"
printf 'reboot %s\ntask %s\n' "$*" "${ZEV_BOARD_TASK:--}" | dd of="$__req" oflag=nofollow status=none 2>/dev/null &&
    mv -f -T "$__req" "$__zev_sim/reboot.request" || rm -f "$__req"
__zev_note "reboot requested"
)SH"},
    {"halt", R"SH(exec "$__zev_sim/bin/reboot" "$@")SH"},
    {"poweroff", R"SH(exec "$__zev_sim/bin/reboot" "$@")SH"},
    {"shutdown", R"SH(exec "$__zev_sim/bin/reboot" "$@")SH"},
    {"date", R"SH(
case " $* " in
    *" -s"*|*" --set"*) echo "date: the board clock is not set by date" >&2; __zev_note "date $* refused"; exit 1 ;;
esac
exec /bin/date -d "@$ZEV_BOARD_EPOCH" "$@"
)SH"},
    /* the board tool that prints the board's version line */
    {"version", R"SH(exec cat "$__zev_sim/version")SH"},
    /* tools that would leave the machine */
    /* busybox's client (ZEV_BUSYBOX) towards a loopback address of the
     * board's own network; any other address is only recorded */
    {"tftp", R"SH(
__host="" __skip=""
for __a in "$@"; do
    if [ -n "$__skip" ]; then __skip=""; continue; fi
    case "$__a" in
        -l|-r|-b) __skip=1 ;;
        -*) ;;
        *) [ -n "$__host" ] || __host="$__a" ;;
    esac
done
case "$__host" in
    *[!0-9.]*|"") ;;
    127.*)
        if [ -n "${ZEV_BUSYBOX:-}" ] && [ -x "$ZEV_BUSYBOX" ]; then
            __zev_note "tftp $*"
            exec "$ZEV_BUSYBOX" tftp "$@"
        fi
        __zev_note "tftp $*: no tftp client on this host (ZEV_BUSYBOX)"
        exit 1 ;;
esac
__zev_standin tftp "$@"
)SH"},
    {"ftpget", nullptr},
    {"ftpput", nullptr},
    {"wget", nullptr},
    {"curl", nullptr},
    {"nc", nullptr},
    {"telnet", nullptr},
    {"ssh", nullptr},
    {"scp", nullptr},
    {"sftp", nullptr},
    /* the PPP link of the modem's dial-up (board_ppp.cpp) */
    {"pppd", plat::kPppdStandIn},
    {"ping", plat::kPingStandIn},
    {"ntpdate", nullptr},
    {"udhcpc", nullptr},
    /* tools that would change the machine */
    {"hwclock", nullptr},
    {"ifconfig", plat::kIfconfigStandIn},
    {"route", nullptr},
    {"ip", nullptr},
    {"iptables", nullptr},
    {"insmod", nullptr},
    {"rmmod", nullptr},
    {"modprobe", nullptr},
    /* without arguments the board's mount table (its /proc/self/mounts); a mount is only noted */
    {"mount", R"SH(
if [ $# -eq 0 ]; then exec cat "$__zev_root/proc/self/mounts"; fi
__zev_standin mount "$@"
)SH"},
    {"umount", nullptr},
    {"sysctl", nullptr},
    {"swapon", nullptr},
    {"swapoff", nullptr},
    {"telinit", nullptr},
    {"init", nullptr},
    {"passwd", nullptr},
    {"chpasswd", nullptr},
    {"crontab", nullptr},
    {"brctl", nullptr},
    {"vconfig", nullptr},
    {"ethtool", nullptr},
};

/* The plain tools the unit's commands name: they act on files and text only
 * (and the board's paths are mapped). Nothing else of the host is on the
 * board shell's PATH. */
const char *const kPlainTools[] = {
    "sh", "cat", "echo", "printf", "test", "[", "true", "false", "sleep", "sync",
    "cp", "mv", "rm", "ln", "mkdir", "rmdir", "ls", "touch", "chmod", "stat", "du", "readlink", "basename", "dirname",
    "tar", "gzip", "gunzip", "zcat",
    "sed", "grep", "cut", "tr", "head", "tail", "wc", "sort", "uniq", "awk", "od", "dd", "cmp", "expr",
    "md5sum", "sha256sum",
};

/* Host folders the plain tools are taken from (not the host's PATH). */
const char *const kToolDirs[] = {"/usr/bin", "/bin"};

/* The start of every shell command: each stand-in in front of the shell's built-ins. */
std::string Prelude()
{
    std::string text = "__zev_bin=\"$ZEV_BOARD_ROOT/sim/bin\"\n";
    for (const StandIn &standIn : kStandIns) {
        text += std::string(standIn.pszName) + "() { \"$__zev_bin/" + standIn.pszName + "\" \"$@\"; }\n";
    }
    return text;
}

bool IsStandIn(const std::string &name)
{
    for (const StandIn &standIn : kStandIns) {
        if (name == standIn.pszName) {
            return true;
        }
    }
    return false;
}

bool IsPlainTool(const std::string &name)
{
    for (const char *pszTool : kPlainTools) {
        if (name == pszTool) {
            return true;
        }
    }
    return false;
}

/* Writes a file of the folder whole under its final name, so that a running
 * command never meets half of it. The names are the folder's own: no link
 * on the way is followed. */
bool WriteWhole(int iFolder, const std::string &name, const std::string &content, mode_t mode)
{
    const std::string temp = name + ".new";
    int fd = openat(iFolder, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        return false;
    }
    bool bOk = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    bOk = (fchmod(fd, mode) == 0) && bOk;
    close(fd);
    return bOk && renameat(iFolder, temp.c_str(), iFolder, name.c_str()) == 0;
}

bool LinkTool(int iFolder, const char *pszTool)
{
    for (const char *pszDir : kToolDirs) {
        std::string host = std::string(pszDir) + "/" + pszTool;
        if (access(host.c_str(), X_OK) != 0) {
            continue;
        }
        const std::string temp = std::string(pszTool) + ".new";
        unlinkat(iFolder, temp.c_str(), 0);
        return symlinkat(host.c_str(), iFolder, temp.c_str()) == 0 &&
               renameat(iFolder, temp.c_str(), iFolder, pszTool) == 0;
    }
    return true;   /* not on this host: commands naming it fail as on a board without it */
}

bool HoldsSecret(const char *pszCommand)
{
    return strstr(pszCommand, "pass:") != nullptr || strstr(pszCommand, "openssl") != nullptr;
}

/* Device nodes that are plain sinks and sources stay the host's. */
bool IsHostSink(const std::string &path)
{
    return path == "/dev/null" || path == "/dev/zero" || path == "/dev/urandom" || path == "/dev/random" ||
           path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr";
}

bool StartsToken(char cPrev)
{
    return cPrev == ' ' || cPrev == '\t' || cPrev == '\n' || cPrev == '\'' || cPrev == '"' || cPrev == '=' ||
           cPrev == '<' || cPrev == '>' || cPrev == ';' || cPrev == '|' || cPrev == '&' || cPrev == '(' ||
           cPrev == '`';
}

bool EndsToken(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\'' || c == '"' || c == '<' || c == '>' ||
           c == ';' || c == '|' || c == '&' || c == '(' || c == ')' || c == '`';
}

struct PopenEntry {
    FILE *pFile = nullptr;
    pid_t pid = -1;
    std::string command;
};

struct ShellState {
    std::mutex mtx;
    PopenEntry astOpen[32];
    std::mutex mtxLog;
};

ShellState &Shell() { return plat::Immortal<ShellState>(); }

std::string BoardStamp()
{
    SysTime t{};
    QTA_SystimeGet(&t);
    char szStamp[32];
    snprintf(szStamp, sizeof(szStamp), "%04u-%02u-%02u %02u:%02u:%02u", t.u16Year, t.u8Month, t.u8Day, t.u8Hour,
             t.u8Minute, t.u8Second);
    return szStamp;
}

void Record(const char *pszCommand, int iStatus)
{
    char szResult[32];
    if (iStatus == -1) {
        snprintf(szResult, sizeof(szResult), "not-run");
    } else if (WIFEXITED(iStatus)) {
        snprintf(szResult, sizeof(szResult), "exit=%d", WEXITSTATUS(iStatus));
    } else if (WIFSIGNALED(iStatus)) {
        snprintf(szResult, sizeof(szResult), "signal=%d", WTERMSIG(iStatus));
    } else {
        snprintf(szResult, sizeof(szResult), "status=%d", iStatus);
    }
    const char *pszShown = HoldsSecret(pszCommand) ? "[command withheld: it holds a pass phrase]" : pszCommand;
    BRD_SimAppend("shell.log", "%s %s %s\n", BoardStamp().c_str(), szResult, pszShown);
}

/* Environment of the shell: the host's, plus the board's own variables. */
std::string EpochVar()
{
    SysTime t{};
    QTA_SystimeGet(&t);
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_SystimeSecSince1970(&t, &u32High, &u32Low);
    return "ZEV_BOARD_EPOCH=" + std::to_string(u32Low);
}

/* A command to run: shell text, or an argument vector that is never shell text. */
struct Command {
    std::string script;              /* after the prelude */
    std::vector<std::string> args;   /* the script's positional parameters */
    std::string shown;               /* for the shell log */
};

bool LayoutPresent()
{
    char szBin[BRD_PATH_MAX];
    struct stat st{};
    return BRD_MapPath("/sim/bin/kill", szBin, sizeof(szBin)) == 0 && stat(szBin, &st) == 0;
}

pid_t Spawn(const Command &command, int iChildFd, int iParentFd, int iTargetFd)
{
    const char *pszRoot = BRD_Root();
    if (pszRoot == nullptr || (!LayoutPresent() && BRD_ShellLayout() != 0)) {
        return -1;
    }
    std::string script = Prelude() + command.script;
    /* the host's environment, with the board's clock and nothing but the board's tools on the PATH,
     * and the calling task, which a reboot request names */
    const char *pszTask = QTA_TaskNameGet(static_cast<u32>(QTA_TaskCurrentIdGet()));
    std::vector<std::string> extra = {EpochVar(), std::string("PATH=") + pszRoot + "/sim/bin",
                                      std::string("ZEV_BOARD_TASK=") + ((pszTask != nullptr) ? pszTask : "-")};
    std::vector<char *> env;
    for (char **pp = environ; *pp != nullptr; ++pp) {
        if (strncmp(*pp, "ZEV_BOARD_EPOCH=", 16) != 0 && strncmp(*pp, "PATH=", 5) != 0 &&
            strncmp(*pp, "ZEV_BOARD_TASK=", 15) != 0) {
            env.push_back(*pp);
        }
    }
    for (std::string &var : extra) {
        env.push_back(&var[0]);
    }
    env.push_back(nullptr);
    std::vector<char *> argv = {const_cast<char *>("sh"), const_cast<char *>("-c"), &script[0],
                                const_cast<char *>("sh")};
    std::vector<std::string> args = command.args;
    for (std::string &arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (iChildFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, iChildFd, iTargetFd);
        posix_spawn_file_actions_addclose(&actions, iChildFd);
        posix_spawn_file_actions_addclose(&actions, iParentFd);
    }
    pid_t pid = -1;
    int iRet = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return (iRet == 0) ? pid : -1;
}

/* The text form: absolute paths mapped, run as shell text. */
Command TextCommand(const char *pszCommand)
{
    Command command;
    command.script = BRD_MapCommand(pszCommand);
    command.shown = pszCommand;
    return command;
}

/* A word of the argument vector as the shell log shows it. */
std::string Shown(const char *pszWord)
{
    std::string word(pszWord);
    if (!word.empty() && word.find_first_of(" \t\n'\"\\$`;&|<>()*?[]#~=%") == std::string::npos) {
        return word;
    }
    std::string out = "'";
    for (char c : word) {
        out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

/* The vector form: the program is a stand-in, a plain tool or a board
 * program (an absolute board path); arguments that are absolute board paths
 * are mapped, every word is passed as it is. False for anything else. */
bool VectorCommand(const char *const apszArgv[], Command *pCommand)
{
    if (apszArgv == nullptr || apszArgv[0] == nullptr || apszArgv[0][0] == '\0') {
        return false;
    }
    std::string program(apszArgv[0]);
    if (program[0] == '/') {
        char szHost[BRD_PATH_MAX];
        if (BRD_MapPath(program.c_str(), szHost, sizeof(szHost)) != 0) {
            return false;
        }
        program = szHost;
    } else if (!IsStandIn(program) && !IsPlainTool(program)) {
        return false;   /* no shell built-in (eval, exec, ...), no relative path */
    }
    pCommand->script = "\"$@\"";
    pCommand->args.push_back(program);
    pCommand->shown = Shown(apszArgv[0]);
    for (size_t i = 1; apszArgv[i] != nullptr; ++i) {
        std::string arg(apszArgv[i]);
        char szHost[BRD_PATH_MAX];
        if (arg[0] == '/' && !IsHostSink(arg) && BRD_MapPath(arg.c_str(), szHost, sizeof(szHost)) == 0) {
            arg = szHost;
        }
        pCommand->args.push_back(arg);
        pCommand->shown += " " + Shown(apszArgv[i]);
    }
    return true;
}

int Wait(pid_t pid)
{
    int iStatus = 0;
    for (;;) {
        if (waitpid(pid, &iStatus, 0) == pid) {
            return iStatus;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

/* The task named on the request's "task" line, "" when it names none. */
std::string RequestingTask()
{
    int iFd = BRD_Open("/sim/reboot.request", O_RDONLY | O_NOFOLLOW, 0);
    if (iFd < 0) {
        return "";
    }
    char acText[256];
    ssize_t iLen = read(iFd, acText, sizeof(acText) - 1);
    (void)close(iFd);
    std::string text(acText, (iLen > 0) ? static_cast<size_t>(iLen) : 0);
    size_t uAt = text.find("\ntask ");
    if (uAt == std::string::npos) {
        return "";
    }
    uAt += 6;
    return text.substr(uAt, text.find('\n', uAt) - uAt);
}

/* A "reboot" in the command asks the board to end the unit. Any shell call that ends after it takes
 * the request (a reboot run in the background is followed too); the record names the task whose
 * command asked, not the one that happened to take it. */
void FollowRebootRequest()
{
    if (BRD_Access("/sim/reboot.request", F_OK) != 0) {
        return;
    }
    const std::string task = RequestingTask();
    /* the request is taken by removing it */
    if (BRD_Unlink("/sim/reboot.request") == 0) {
        BRD_RebootOf("shell command reboot", task.empty() ? nullptr : task.c_str());
    }
}

}  // namespace

std::string BRD_StandInProgram(const char *pszName, const char *pszBody)
{
    std::string text = "#!/bin/sh\n# Stand-in of the simulated board.\n";
    text += kHelpers;
    if (pszBody == nullptr) {
        text += std::string("__zev_standin ") + pszName + " \"$@\"\n";
    } else {
        text += pszBody;
        text += "\n";
    }
    return text;
}

std::string BRD_MapCommand(const char *pszCommand) { return BRD_MapCommandOn(BRD_Root(), pszCommand); }

std::string BRD_MapCommandOn(const char *pszRoot, const char *pszCommand)
{
    std::string out;
    if (pszCommand == nullptr) {
        return out;
    }
    size_t len = strlen(pszCommand);
    out.reserve(len + 64);
    for (size_t i = 0; i < len;) {
        char cPrev = (i == 0) ? ' ' : pszCommand[i - 1];
        if (pszCommand[i] != '/' || !StartsToken(cPrev)) {
            out += pszCommand[i++];
            continue;
        }
        size_t end = i;
        while (!EndsToken(pszCommand[end])) {
            ++end;
        }
        std::string path(pszCommand + i, end - i);
        char szHost[BRD_PATH_MAX];
        if (IsHostSink(path) || BRD_MapPathOn(pszRoot, path.c_str(), szHost, sizeof(szHost)) != 0) {
            out += path;
        } else {
            out += szHost;
        }
        i = end;
    }
    return out;
}

namespace {

int RunCommand(const Command &command)
{
    pid_t pid = Spawn(command, -1, -1, -1);
    int iStatus = (pid > 0) ? Wait(pid) : -1;
    Record(command.shown.c_str(), iStatus);
    FollowRebootRequest();
    return iStatus;
}

/* The stream of a started command's pipe end, entered in the table BRD_Pclose reads. */
FILE *AdoptOpened(pid_t pid, int iParentFd, const char *pszMode, const std::string &shown)
{
    FILE *pFile = fdopen(iParentFd, pszMode);
    if (pFile == nullptr) {
        close(iParentFd);
        Record(shown.c_str(), Wait(pid));
        return nullptr;
    }
    ShellState &sh = Shell();
    std::lock_guard<std::mutex> lock(sh.mtx);
    for (PopenEntry &entry : sh.astOpen) {
        if (entry.pFile == nullptr) {
            entry.pFile = pFile;
            entry.pid = pid;
            entry.command = shown;
            return pFile;
        }
    }
    /* no slot: finish the command at once rather than lose its child */
    fclose(pFile);
    Record(shown.c_str(), Wait(pid));
    errno = EMFILE;
    return nullptr;
}

FILE *OpenCommand(const Command &command, const char *pszMode)
{
    if (pszMode == nullptr || (pszMode[0] != 'r' && pszMode[0] != 'w') || pszMode[1] != '\0') {
        errno = EINVAL;
        return nullptr;
    }
    bool bRead = (pszMode[0] == 'r');
    int aiPipe[2];
    if (pipe2(aiPipe, O_CLOEXEC) != 0) {
        return nullptr;
    }
    int iParentFd = bRead ? aiPipe[0] : aiPipe[1];
    int iChildFd = bRead ? aiPipe[1] : aiPipe[0];
    pid_t pid = Spawn(command, iChildFd, iParentFd, bRead ? STDOUT_FILENO : STDIN_FILENO);
    close(iChildFd);
    if (pid <= 0) {
        close(iParentFd);
        Record(command.shown.c_str(), -1);
        return nullptr;
    }
    return AdoptOpened(pid, iParentFd, pszMode, command.shown);
}

}  // namespace

int BRD_System(const char *pszCommand)
{
    if (pszCommand == nullptr) {
        return -1;
    }
    const int iStatus = RunCommand(TextCommand(pszCommand));
    plat::BoardWatchSync();   /* what the command changed shows at once */
    return iStatus;
}

int BRD_SystemArgv(const char *const apszArgv[])
{
    Command command;
    if (!VectorCommand(apszArgv, &command)) {
        BRD_SimAppend("shell.log", "%s refused: %s is no tool of the board\n", BoardStamp().c_str(),
                      (apszArgv != nullptr && apszArgv[0] != nullptr) ? Shown(apszArgv[0]).c_str() : "(none)");
        errno = EINVAL;
        return -1;
    }
    const int iStatus = RunCommand(command);
    plat::BoardWatchSync();
    return iStatus;
}

int BRD_StartArgv(const char *const apszArgv[], pid_t *pPid)
{
    Command command;
    if (pPid == nullptr || !VectorCommand(apszArgv, &command)) {
        BRD_SimAppend("shell.log", "%s refused: %s is no tool of the board\n", BoardStamp().c_str(),
                      (apszArgv != nullptr && apszArgv[0] != nullptr) ? Shown(apszArgv[0]).c_str() : "(none)");
        errno = EINVAL;
        return -1;
    }
    command.script = "exec \"$@\"";   /* the process is the program itself, not a shell around it */
    const pid_t pid = Spawn(command, -1, -1, -1);
    if (pid <= 0) {
        Record(command.shown.c_str(), -1);
        return -1;
    }
    *pPid = pid;
    const char *pszName = strrchr(apszArgv[0], '/');
    BRD_NoteStartedProcess(pid, (pszName != nullptr) ? pszName + 1 : apszArgv[0]);
    BRD_SimAppend("shell.log", "%s started pid=%d %s &\n", BoardStamp().c_str(), static_cast<int>(pid),
                  command.shown.c_str());
    return 0;
}

int BRD_StopStarted(pid_t pid, u32 u32GraceMs)
{
    if (pid <= 0) {
        return -1;
    }
    int iStatus = 0;
    pid_t got = waitpid(pid, &iStatus, WNOHANG);
    if (got == pid) {
        return 0;   /* it had ended by itself: reaped now */
    }
    if (got < 0) {
        return -1;  /* no child of this process (never started here, or reaped before) */
    }
    (void)kill(pid, SIGTERM);
    for (u32 u32Waited = 0; u32Waited < u32GraceMs; u32Waited += 10) {
        if (waitpid(pid, &iStatus, WNOHANG) == pid) {
            return 1;
        }
        usleep(10000);
    }
    (void)kill(pid, SIGKILL);
    (void)Wait(pid);
    return 1;
}

FILE *BRD_Popen(const char *pszCommand, const char *pszMode)
{
    if (pszCommand == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    return OpenCommand(TextCommand(pszCommand), pszMode);
}

FILE *BRD_PopenScriptArgv(const char *const apszArgv[], const char *pszMode)
{
    return BRD_PopenScriptArgvIn("/mnt", apszArgv, pszMode);
}

FILE *BRD_PopenScriptArgvIn(const char *pszFolder, const char *const apszArgv[], const char *pszMode)
{
    if (pszFolder == nullptr || pszFolder[0] != '/' || apszArgv == nullptr || apszArgv[0] == nullptr ||
        apszArgv[0][0] != '/' || pszMode == nullptr || strcmp(pszMode, "r") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::vector<std::string> args;
    std::string shown = "script:";
    for (size_t i = 0; apszArgv[i] != nullptr; ++i) {
        args.emplace_back(apszArgv[i]);
        shown += " " + Shown(apszArgv[i]);
    }
    int aiPipe[2];
    if (pipe2(aiPipe, O_CLOEXEC) != 0) {
        return nullptr;
    }
    std::string why;
    const pid_t pid = plat::SpawnPackageScript(args, pszFolder, aiPipe[1], &why);
    const int iErr = errno;
    close(aiPipe[1]);
    if (pid <= 0) {
        close(aiPipe[0]);
        BRD_SimAppend("shell.log", "%s refused: %s: no confinement for it (%s)\n", BoardStamp().c_str(), shown.c_str(),
                      why.c_str());
        errno = iErr;
        return nullptr;
    }
    return AdoptOpened(pid, aiPipe[0], pszMode, shown);
}

FILE *BRD_PopenArgv(const char *const apszArgv[], const char *pszMode)
{
    Command command;
    if (!VectorCommand(apszArgv, &command)) {
        BRD_SimAppend("shell.log", "%s refused: %s is no tool of the board\n", BoardStamp().c_str(),
                      (apszArgv != nullptr && apszArgv[0] != nullptr) ? Shown(apszArgv[0]).c_str() : "(none)");
        errno = EINVAL;
        return nullptr;
    }
    return OpenCommand(command, pszMode);
}

u32 BRD_ShellLayout(void)
{
    if (BRD_MkdirAll("/sim/bin", 0755) != 0) {
        return 1;
    }
    /* the folder itself, opened beneath the root: its names are written through it */
    std::string name;
    const int iParent = BRD_OpenFolderBeneath(nullptr, "/sim/bin", false, &name);
    const int iFolder = (iParent >= 0) ? openat(iParent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (iParent >= 0) {
        close(iParent);
    }
    if (iFolder < 0) {
        return 1;
    }
    u32 u32Fail = 0;
    for (const StandIn &standIn : kStandIns) {
        const std::string text = BRD_StandInProgram(standIn.pszName, standIn.pszBody);
        u32Fail += WriteWhole(iFolder, standIn.pszName, text, 0755) ? 0u : 1u;
    }
    for (const char *pszTool : kPlainTools) {
        u32Fail += LinkTool(iFolder, pszTool) ? 0u : 1u;
    }
    u32Fail += BRD_PppLayout();
    /* nothing of an older layout stays on the PATH */
    const int iList = dup(iFolder);
    if (DIR *pDir = (iList >= 0) ? fdopendir(iList) : nullptr) {
        while (dirent *pEntry = readdir(pDir)) {
            std::string entry(pEntry->d_name);
            if (entry != "." && entry != ".." && !IsStandIn(entry) && !IsPlainTool(entry)) {
                unlinkat(iFolder, entry.c_str(), 0);
            }
        }
        closedir(pDir);
    } else if (iList >= 0) {
        close(iList);
    }
    close(iFolder);
    return (u32Fail == 0) ? 0u : 1u;
}

int BRD_Pclose(FILE *pFile)
{
    if (pFile == nullptr) {
        errno = EINVAL;
        return -1;
    }
    PopenEntry found;
    {
        ShellState &sh = Shell();
        std::lock_guard<std::mutex> lock(sh.mtx);
        for (PopenEntry &entry : sh.astOpen) {
            if (entry.pFile == pFile) {
                found = entry;
                entry = PopenEntry{};
                break;
            }
        }
    }
    if (found.pFile == nullptr) {
        errno = ECHILD;
        return -1;
    }
    fclose(pFile);
    int iStatus = Wait(found.pid);
    plat::BoardWatchSync();
    Record(found.command.c_str(), iStatus);
    FollowRebootRequest();
    return iStatus;
}
