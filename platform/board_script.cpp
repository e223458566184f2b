/*
 * Package scripts: the one way a script that came inside an update package
 * runs on the simulated board (BRD_PopenScriptArgv, board.h).
 *
 * Such a script is written for the unit's own file system: it names
 * "/mnt/...", "/tmp/...", no board root. It runs in mount and PID
 * namespaces of its own whose root is built afresh for it:
 *   - the host's folders are there read-only, without devices or set-id
 *     programs (their binds made read-only as a whole tree), and the host's
 *     /run is an empty folder (no socket of a host service to reach);
 *   - the board's /mnt, /tmp, /home and /usr/ko are bound in their places,
 *     writable (no devices, no set-id programs);
 *   - /dev holds only null, zero, full, random, urandom and tty, /proc is
 *     the script's own PID namespace's, read-only;
 *   - the old root is gone from the namespace (pivot_root and a detached
 *     unmount), and the capabilities that would undo any of this (mounts,
 *     modules, raw devices, the clock, reboot, network settings, new device
 *     nodes, tracing, chroot) are dropped from the bounding set with no new
 *     privileges to be had.
 * It shares the unit's network namespace when the unit has one of its own;
 * a unit that runs in the host's gives its scripts a namespace of their own
 * (loopback only), so no script's traffic leaves the machine. The script is
 * the namespace's
 * first process: when it ends, whatever it left running ends with it, and
 * when the unit ends so does the script.
 *
 * The unit is a threaded process: everything the child needs is prepared
 * before the fork, and the child makes system calls only.
 */
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/openat2.h>

#include "board.h"
#include "plat_internal.h"

namespace {

/* The board's folders a script writes in place. */
const char *const kWritable[] = {"/mnt", "/tmp", "/home", "/usr/ko"};
/* The host's folders that are not bound as they are. */
const char *const kOwnFolders[] = {"/proc", "/sys", "/dev", "/run"};
/* The device nodes of the script's /dev. */
const char *const kDevices[] = {"null", "zero", "full", "random", "urandom", "tty"};
#define STAGE_FOLDER "/sim/script-root"

/* Capabilities no package script keeps. */
const int kDropped[] = {
    CAP_SYS_ADMIN, CAP_SYS_MODULE, CAP_SYS_RAWIO,  CAP_SYS_BOOT,   CAP_SYS_TIME, CAP_WAKE_ALARM,
    CAP_NET_ADMIN, CAP_NET_RAW,    CAP_MKNOD,      CAP_SYS_PTRACE, CAP_SYS_CHROOT, CAP_SYSLOG,
    CAP_SYS_PACCT, CAP_SYS_TTY_CONFIG, CAP_MAC_ADMIN, CAP_MAC_OVERRIDE, CAP_AUDIT_CONTROL, CAP_SETFCAP,
    CAP_LINUX_IMMUTABLE, CAP_BPF, CAP_PERFMON,
};

enum OpKind {
    kMkdir,      /* a folder of the new root */
    kBindHost,   /* a host folder or file, read-only as a tree */
    kBindDevice, /* a host device node, as it is */
    kBindBoard,  /* a board folder, writable (opened beneath the board root) */
    kSymlink,    /* pszA the link's text */
    kTouch,      /* an empty file to bind onto */
    kTmpfs,
    kProc,
    kReadOnly,   /* the mount at pszB made read-only (not its tree) */
};

struct Op {
    OpKind kind;
    const char *pszA;   /* source, link text or board path */
    const char *pszB;   /* place in the new root (host path under the stage) */
};

/* The plan of one start: its strings live as long as the plan. */
struct Plan {
    std::vector<std::string> texts;
    std::vector<std::pair<OpKind, std::pair<size_t, size_t>>> raw;
    std::vector<Op> ops;
    std::string stage;
    std::string root;

    size_t Text(const std::string &text)
    {
        texts.push_back(text);
        return texts.size() - 1;
    }
    void Add(OpKind kind, const std::string &a, const std::string &b) { raw.push_back({kind, {Text(a), Text(b)}}); }
    void Seal()
    {
        ops.clear();
        for (const auto &r : raw) {
            ops.push_back({r.first, texts[r.second.first].c_str(), texts[r.second.second].c_str()});
        }
    }
};

bool IsOneOf(const std::string &path, const char *const *ppList, size_t uCount)
{
    for (size_t i = 0; i < uCount; ++i) {
        if (path == ppList[i]) {
            return true;
        }
    }
    return false;
}

/* A host folder under which a writable board folder lies must be made of its parts. */
bool HoldsWritable(const std::string &path)
{
    for (const char *pszWritable : kWritable) {
        if (strncmp(pszWritable, (path + "/").c_str(), path.size() + 1) == 0) {
            return true;
        }
    }
    return false;
}

/* The new root's copy of a host folder, entry by entry. */
void Compose(Plan &plan, const std::string &host)
{
    DIR *pDir = opendir(host.c_str());
    if (pDir == nullptr) {
        return;
    }
    std::vector<std::string> names;
    while (dirent *pEntry = readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(pDir);
    for (const std::string &name : names) {
        const std::string path = (host == "/") ? "/" + name : host + "/" + name;
        const std::string place = plan.stage + path;
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0 || IsOneOf(path, kWritable, sizeof(kWritable) / sizeof(kWritable[0])) ||
            IsOneOf(path, kOwnFolders, sizeof(kOwnFolders) / sizeof(kOwnFolders[0]))) {
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            char szLink[BRD_PATH_MAX];
            const ssize_t len = readlink(path.c_str(), szLink, sizeof(szLink) - 1);
            if (len > 0) {
                plan.Add(kSymlink, std::string(szLink, static_cast<size_t>(len)), place);
            }
        } else if (S_ISDIR(st.st_mode) && HoldsWritable(path)) {
            plan.Add(kMkdir, "", place);
            Compose(plan, path);
        } else if (S_ISDIR(st.st_mode)) {
            plan.Add(kMkdir, "", place);
            plan.Add(kBindHost, path, place);
        } else if (S_ISREG(st.st_mode)) {
            plan.Add(kTouch, "", place);
            plan.Add(kBindHost, path, place);
        }
    }
}

bool MakePlan(Plan &plan, std::string *pWhy)
{
    const char *pszRoot = BRD_Root();
    char szStage[BRD_PATH_MAX];
    struct stat st{};
    if (pszRoot == nullptr || BRD_MkdirAll(STAGE_FOLDER, 0700) != 0 || BRD_Lstat(STAGE_FOLDER, &st) != 0 ||
        !S_ISDIR(st.st_mode) || BRD_MapPath(STAGE_FOLDER, szStage, sizeof(szStage)) != 0) {
        *pWhy = "no folder " STAGE_FOLDER " on the board";
        return false;
    }
    for (const char *pszWritable : kWritable) {
        if (BRD_MkdirAll(pszWritable, 0755) != 0) {
            *pWhy = std::string("no folder ") + pszWritable + " on the board";
            return false;
        }
    }
    plan.root = pszRoot;
    plan.stage = szStage;
    Compose(plan, "/");
    for (const char *pszWritable : kWritable) {
        /* the folders on the way, where the host has none */
        const std::string path(pszWritable);
        for (size_t uAt = path.find('/', 1); uAt != std::string::npos; uAt = path.find('/', uAt + 1)) {
            plan.Add(kMkdir, "", plan.stage + path.substr(0, uAt));
        }
        plan.Add(kMkdir, "", plan.stage + path);
        plan.Add(kBindBoard, path.substr(1), plan.stage + path);
    }
    plan.Add(kMkdir, "", plan.stage + "/dev");
    plan.Add(kTmpfs, "", plan.stage + "/dev");
    for (const char *pszDevice : kDevices) {
        plan.Add(kTouch, "", plan.stage + "/dev/" + pszDevice);
        plan.Add(kBindDevice, std::string("/dev/") + pszDevice, plan.stage + "/dev/" + pszDevice);
    }
    plan.Add(kSymlink, "/proc/self/fd", plan.stage + "/dev/fd");
    plan.Add(kSymlink, "/proc/self/fd/0", plan.stage + "/dev/stdin");
    plan.Add(kSymlink, "/proc/self/fd/1", plan.stage + "/dev/stdout");
    plan.Add(kSymlink, "/proc/self/fd/2", plan.stage + "/dev/stderr");
    plan.Add(kReadOnly, "", plan.stage + "/dev");
    plan.Add(kMkdir, "", plan.stage + "/proc");
    plan.Add(kProc, "", plan.stage + "/proc");
    plan.Add(kMkdir, "", plan.stage + "/sys");
    plan.Add(kBindHost, "/sys", plan.stage + "/sys");
    plan.Add(kMkdir, "", plan.stage + "/run");
    plan.Add(kTmpfs, "", plan.stage + "/run");
    plan.Add(kReadOnly, "", plan.stage);
    plan.Seal();
    return true;
}

/* ---- the child: system calls only ---- */

struct SetupFailure {
    int iStep;   /* the op's index; the steps after the plan below */
    int iErrno;
};
constexpr int kStepUnshare = -1;
constexpr int kStepFork = -2;
constexpr int kStepPrivate = -3;
constexpr int kStepStage = -4;
constexpr int kStepPivot = -5;
constexpr int kStepCaps = -6;
constexpr int kStepFds = -7;
constexpr int kStepExec = -8;
constexpr int kStepFolder = -9;

[[noreturn]] void Fail(int iStatusFd, int iStep)
{
    const SetupFailure stFail = {iStep, errno};
    (void)!write(iStatusFd, &stFail, sizeof(stFail));
    _exit(127);
}

int SetAttr(const char *pszPath, u64 u64Set, bool bTree)
{
    struct mount_attr stAttr = {};
    stAttr.attr_set = u64Set;
    return mount_setattr(AT_FDCWD, pszPath, bTree ? AT_RECURSIVE : 0, &stAttr, sizeof(stAttr));
}

int RunOp(const Op &op, int iRootFd)
{
    switch (op.kind) {
        case kMkdir:
            return (mkdir(op.pszB, 0755) == 0 || errno == EEXIST) ? 0 : -1;
        case kSymlink:
            return symlink(op.pszA, op.pszB);
        case kTouch: {
            const int iFd = open(op.pszB, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
            return (iFd >= 0) ? close(iFd) : -1;
        }
        case kBindHost:
            if (mount(op.pszA, op.pszB, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
                return -1;
            }
            return SetAttr(op.pszB, MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV, true);
        case kBindDevice:
            return mount(op.pszA, op.pszB, nullptr, MS_BIND, nullptr);
        case kBindBoard: {
            /* the board's folder itself, opened beneath the root: no link on the board leads off it */
            struct open_how stHow = {};
            stHow.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
            stHow.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
            const int iFd = static_cast<int>(syscall(SYS_openat2, iRootFd, op.pszA, &stHow, sizeof(stHow)));
            if (iFd < 0) {
                return -1;
            }
            char szSource[64] = "/proc/self/fd/";
            char szDigits[16];
            int iLen = 0;
            for (int iValue = iFd; iValue > 0 || iLen == 0; iValue /= 10) {
                szDigits[iLen++] = static_cast<char>('0' + iValue % 10);
            }
            size_t uAt = strlen(szSource);
            while (iLen > 0) {
                szSource[uAt++] = szDigits[--iLen];
            }
            szSource[uAt] = '\0';
            const int iRet = mount(szSource, op.pszB, nullptr, MS_BIND, nullptr);
            close(iFd);
            return (iRet == 0) ? SetAttr(op.pszB, MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV, false) : -1;
        }
        case kTmpfs:
            return mount("tmpfs", op.pszB, "tmpfs", MS_NOSUID, "mode=0755,size=1m");
        case kProc:
            return mount("proc", op.pszB, "proc", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr);
        case kReadOnly:
            return SetAttr(op.pszB, MOUNT_ATTR_RDONLY, false);
    }
    errno = EINVAL;
    return -1;
}

bool DropCapabilities()
{
    for (int iCap : kDropped) {
        if (prctl(PR_CAPBSET_DROP, iCap, 0, 0, 0) != 0 && errno != EINVAL) {
            return false;
        }
    }
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
        return false;
    }
    /* nothing inherited across the exec beyond the bounding set */
    __user_cap_header_struct stHead = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct astData[2] = {};
    if (syscall(SYS_capget, &stHead, astData) != 0) {
        return false;
    }
    astData[0].inheritable = 0;
    astData[1].inheritable = 0;
    return syscall(SYS_capset, &stHead, astData) == 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

/* The namespace's first process: builds the root, then becomes the script. */
[[noreturn]] void RunScript(const Plan &plan, const char *pszFolder, char *const apszArgv[], char *const apszEnv[],
                            int iOutFd, int iStatusFd)
{
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Fail(iStatusFd, kStepPrivate);
    }
    const int iRootFd = open(plan.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (iRootFd < 0 || mount("tmpfs", plan.stage.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m") != 0) {
        Fail(iStatusFd, kStepStage);
    }
    for (size_t i = 0; i < plan.ops.size(); ++i) {
        if (RunOp(plan.ops[i], iRootFd) != 0) {
            Fail(iStatusFd, static_cast<int>(i));
        }
    }
    close(iRootFd);
    if (chdir(plan.stage.c_str()) != 0 || syscall(SYS_pivot_root, ".", ".") != 0 || umount2(".", MNT_DETACH) != 0 ||
        chdir("/") != 0) {
        Fail(iStatusFd, kStepPivot);
    }
    if (!DropCapabilities()) {
        Fail(iStatusFd, kStepCaps);
    }
    const int iNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (iNull < 0 || dup2(iNull, STDIN_FILENO) < 0 || dup2(iOutFd, STDOUT_FILENO) < 0 ||
        dup2(iOutFd, STDERR_FILENO) < 0 || dup2(iStatusFd, 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) {
        Fail(iStatusFd, kStepFds);
    }
    (void)close_range(4, ~0u, 0);
    /* where the unit itself runs, or the folder the caller named */
    if (chdir(pszFolder) != 0) {
        Fail(3, kStepFolder);
    }
    execve(apszArgv[0], apszArgv, apszEnv);
    Fail(3, kStepExec);
}

std::string StepText(const Plan &plan, int iStep)
{
    switch (iStep) {
        case kStepUnshare: return "the mount and PID namespaces";
        case kStepFork: return "the namespace's first process";
        case kStepPrivate: return "a private mount tree";
        case kStepStage: return "the new root";
        case kStepPivot: return "the change of root";
        case kStepCaps: return "the capabilities";
        case kStepFds: return "the script's descriptors";
        case kStepExec: return "the start of the script";
        case kStepFolder: return "the script's folder";
        default: break;
    }
    if (iStep >= 0 && static_cast<size_t>(iStep) < plan.ops.size()) {
        const Op &op = plan.ops[static_cast<size_t>(iStep)];
        return std::string("the new root's ") + op.pszB + (op.pszA[0] != '\0' ? std::string(" from ") + op.pszA : "");
    }
    return "the namespace";
}

}  // namespace

namespace plat {

pid_t SpawnPackageScript(const std::vector<std::string> &args, const std::string &folder, int iOutFd,
                         std::string *pWhy)
{
    Plan plan;
    if (args.empty() || !MakePlan(plan, pWhy)) {
        if (args.empty()) {
            *pWhy = "no script";
        }
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> argStrings = args;
    std::vector<char *> argv;
    for (std::string &arg : argStrings) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    std::string home = "HOME=/";
    std::vector<char *> env = {&path[0], &home[0], nullptr};

    const char *pszOwnNetwork = getenv("ZEV_OWN_NETNS");
    const bool bOwnNetwork = pszOwnNetwork != nullptr && strcmp(pszOwnNetwork, "1") == 0;
    int aiStatus[2];
    if (pipe2(aiStatus, O_CLOEXEC) != 0) {
        *pWhy = "no pipe";
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(aiStatus[0]);
        (void)prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        if (unshare(CLONE_NEWNS | CLONE_NEWPID | (bOwnNetwork ? 0 : CLONE_NEWNET)) != 0) {
            Fail(aiStatus[1], kStepUnshare);
        }
        const pid_t first = fork();
        if (first < 0) {
            Fail(aiStatus[1], kStepFork);
        }
        if (first == 0) {
            RunScript(plan, folder.c_str(), argv.data(), env.data(), iOutFd, aiStatus[1]);
        }
        close(aiStatus[1]);
        close(iOutFd);
        /* the script's end is this process's */
        int iStatus = 0;
        while (waitpid(first, &iStatus, 0) != first) {
            if (errno != EINTR) {
                _exit(127);
            }
        }
        _exit(WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus));
    }
    close(aiStatus[1]);
    if (pid < 0) {
        close(aiStatus[0]);
        *pWhy = "no process";
        return -1;
    }
    /* the script runs once its exec closed the last writer; a failure is written before */
    SetupFailure stFail = {0, 0};
    ssize_t got = 0;
    do {
        got = read(aiStatus[0], &stFail, sizeof(stFail));
    } while (got < 0 && errno == EINTR);
    close(aiStatus[0]);
    if (got == 0) {
        return pid;
    }
    int iStatus = 0;
    (void)waitpid(pid, &iStatus, 0);
    *pWhy = StepText(plan, stFail.iStep) + ": " + strerror(stFail.iErrno);
    errno = (stFail.iErrno != 0) ? stFail.iErrno : EPERM;
    return -1;
}

}  // namespace plat
