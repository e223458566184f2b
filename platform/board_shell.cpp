/*
 * The board shell: every shell command of the unit runs here.
 *
 * A command is run by /bin/sh after a prelude that puts board stand-ins in
 * front of the tools that would act on the machine: reboot and its kin end
 * the unit through the board; kill, killall and pidof see only the processes
 * the unit itself started (sim/procs); date reads the board clock and cannot
 * set anything; network, clock, module and mount tools only note that they
 * were asked. Absolute paths in the command are mapped onto the board root.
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

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

extern char **environ;

namespace {

const char kPrelude[] = R"SH(
__zev_sim="$ZEV_BOARD_ROOT/sim"
__zev_note() { printf '    [board] %s\n' "$*" >> "$__zev_sim/shell.log"; }
__zev_start() { sed -n 's/^.*) \([^ZX]\) /\1 /p' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }   # none for a zombie
__zev_alive() { [ -n "$1" ] && [ -n "$2" ] && [ "$(__zev_start "$1")" = "$2" ]; }
__zev_pids_of() {
    [ -r "$__zev_sim/procs" ] || return 0
    while read -r __p __s __n __o; do
        [ "$__n" = "$1" ] && __zev_alive "$__p" "$__s" && echo "$__p"
    done < "$__zev_sim/procs"
}
__zev_is_unit_pid() {
    [ -r "$__zev_sim/procs" ] || return 1
    while read -r __up __us __un __uo; do
        [ "$__up" = "$1" ] && __zev_alive "$__up" "$__us" && return 0
    done < "$__zev_sim/procs"
    return 1
}
pidof() {
    __out=""
    for __a in "$@"; do
        case "$__a" in -*) continue ;; esac
        for __p in $(__zev_pids_of "${__a##*/}"); do __out="$__out $__p"; done
    done
    [ -n "$__out" ] || return 1
    echo ${__out# }
}
kill() {
    __sig=""
    case "$1" in
        -l|-L) command kill "$@"; return ;;
        -s) __sig="-$2"; shift 2 ;;
        -*) __sig="$1"; shift ;;
    esac
    __rc=0
    for __p in "$@"; do
        if __zev_is_unit_pid "$__p"; then
            command kill $__sig "$__p" || __rc=1
        else
            echo "kill: ($__p) - not a process of this unit" >&2
            __zev_note "kill $__sig $__p refused: not a process of this unit"
            __rc=1
        fi
    done
    return $__rc
}
killall() {
    __sig=""
    case "$1" in
        -s) __sig="-$2"; shift 2 ;;
        -*) __sig="$1"; shift ;;
    esac
    __rc=1
    for __a in "$@"; do
        for __p in $(__zev_pids_of "$__a"); do command kill $__sig "$__p" && __rc=0; done
    done
    [ $__rc = 0 ] || { echo "$*: no process found" >&2; __zev_note "killall $*: no process of this unit"; }
    return $__rc
}
reboot() { echo "reboot $*" > "$__zev_sim/reboot.request"; __zev_note "reboot requested"; }
halt() { reboot "$@"; }
poweroff() { reboot "$@"; }
shutdown() { reboot "$@"; }
date() {
    case " $* " in
        *" -s"*|*" --set"*) echo "date: the board clock is not set by date" >&2; __zev_note "date $* refused"; return 1 ;;
    esac
    command date -d "@$ZEV_BOARD_EPOCH" "$@"
}
tftp() {
    for __a in "$@"; do
        case "$__a" in
            127.*|localhost) ;;
            [0-9]*.[0-9]*.[0-9]*.[0-9]*) echo "tftp: $__a is off the board's loopback" >&2; __zev_note "tftp $* refused"; return 1 ;;
        esac
    done
    command tftp "$@"
}
version() { echo "version: V100R001C00B01"; }   # the board tool's version line
__zev_standin() { __zev_note "stand-in: $*"; return 0; }
for __t in hwclock ifconfig route ip iptables insmod rmmod modprobe mount umount sysctl swapon swapoff \
           udhcpc ntpdate telinit init passwd chpasswd crontab brctl vconfig ethtool; do
    eval "$__t() { __zev_standin $__t \"\$@\"; }"
done
)SH";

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

pid_t Spawn(const char *pszCommand, int iChildFd, int iParentFd, int iTargetFd)
{
    std::string script = std::string(kPrelude) + BRD_MapCommand(pszCommand);
    std::string epoch = EpochVar();
    size_t count = 0;
    while (environ[count] != nullptr) {
        ++count;
    }
    char **ppEnv = static_cast<char **>(calloc(count + 2, sizeof(char *)));
    if (ppEnv == nullptr) {
        return -1;
    }
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (strncmp(environ[i], "ZEV_BOARD_EPOCH=", 16) != 0) {
            ppEnv[used++] = environ[i];
        }
    }
    ppEnv[used++] = const_cast<char *>(epoch.c_str());
    ppEnv[used] = nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (iChildFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, iChildFd, iTargetFd);
        posix_spawn_file_actions_addclose(&actions, iChildFd);
        posix_spawn_file_actions_addclose(&actions, iParentFd);
    }
    const char *apszArgv[] = {"sh", "-c", script.c_str(), nullptr};
    pid_t pid = -1;
    int iRet = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char *const *>(apszArgv), ppEnv);
    posix_spawn_file_actions_destroy(&actions);
    free(ppEnv);
    return (iRet == 0) ? pid : -1;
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

/* A "reboot" in the command asks the board to end the unit. */
void FollowRebootRequest()
{
    char szRequest[BRD_PATH_MAX];
    if (BRD_MapPath("/sim/reboot.request", szRequest, sizeof(szRequest)) != 0 || access(szRequest, F_OK) != 0) {
        return;
    }
    unlink(szRequest);
    BRD_Reboot("shell command reboot");
}

}  // namespace

std::string BRD_MapCommand(const char *pszCommand)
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
        if (IsHostSink(path) || BRD_MapPath(path.c_str(), szHost, sizeof(szHost)) != 0) {
            out += path;
        } else {
            out += szHost;
        }
        i = end;
    }
    return out;
}

int BRD_System(const char *pszCommand)
{
    if (pszCommand == nullptr) {
        return -1;
    }
    pid_t pid = Spawn(pszCommand, -1, -1, -1);
    int iStatus = (pid > 0) ? Wait(pid) : -1;
    Record(pszCommand, iStatus);
    FollowRebootRequest();
    return iStatus;
}

FILE *BRD_Popen(const char *pszCommand, const char *pszMode)
{
    if (pszCommand == nullptr || pszMode == nullptr || (pszMode[0] != 'r' && pszMode[0] != 'w') || pszMode[1] != '\0') {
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
    pid_t pid = Spawn(pszCommand, iChildFd, iParentFd, bRead ? STDOUT_FILENO : STDIN_FILENO);
    close(iChildFd);
    if (pid <= 0) {
        close(iParentFd);
        Record(pszCommand, -1);
        return nullptr;
    }
    FILE *pFile = fdopen(iParentFd, pszMode);
    if (pFile == nullptr) {
        close(iParentFd);
        Record(pszCommand, Wait(pid));
        return nullptr;
    }
    ShellState &sh = Shell();
    std::lock_guard<std::mutex> lock(sh.mtx);
    for (PopenEntry &entry : sh.astOpen) {
        if (entry.pFile == nullptr) {
            entry.pFile = pFile;
            entry.pid = pid;
            entry.command = pszCommand;
            return pFile;
        }
    }
    /* no slot: finish the command at once rather than lose its child */
    fclose(pFile);
    Record(pszCommand, Wait(pid));
    errno = EMFILE;
    return nullptr;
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
    Record(found.command.c_str(), iStatus);
    FollowRebootRequest();
    return iStatus;
}
