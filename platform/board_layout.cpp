/*
 * The factory layout of a fresh board, the table of processes the unit
 * started, and the reboot of the simulated board.
 *
 * BRD_Init lays out what the unit ships with (folders, the platform start
 * file, the stand-in web server, blank device images) without touching
 * anything that exists, so a board keeps its state across restarts.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace {

struct LayoutFile {
    const char *pszPath;
    mode_t mode;
    const char *pszContent;
};

const char *const kLayoutDirs[] = {
    "/home/sys_cfg",
    "/mnt/config",
    BRD_BANK0_DIR,
    BRD_BANK1_DIR,
    "/mnt/log",
    "/mnt/sub_bin/sys_log",
    "/mnt/usb",
    "/tmp",
    "/tmp/log",
    "/dev",
    "/proc/sys/kernel",
    "/sys",
    "/usr/ko",
    "/var",
    "/sim",
    "/sim/dev",
    "/sim/tty",
    "/sim/can/can0",
    "/sim/can/can1",
    "/sim/can/can2",
    "/sys/class/net/can0/can_bittiming",
    "/sys/class/net/can1/can_bittiming",
    "/sys/class/net/can2/can_bittiming",
    "/sys/class/leds/led_green",
    "/sys/class/leds/led_red",
    "/sys/class/leds/led_yellow",
    "/sys/class/leds/blacklight_led",
    "/mnt/kp/etc",
    "/mnt/kp/ipdata",
    "/usr/local/etc",
    "/usr/local/sbin",
    "/proc/self",
    "/sys/block",
    "/sys/bus/platform/drivers/spear-ehci",
    "/proc/net/vlan",
    "/bin",
    "/sbin",
    "/sys/class/net/eth0",
};

const char kAppCfg[] =
    "# Start file of the platform: read once at start.\n"
    "tick_ms = 10\n"
    "dead_loop_ms = 60000\n"
    "partition_kb = 262144\n";

/* The stand-ins' "add FILE": appends its input to the board file sim/FILE
 * in one write with dd, which follows no link planted at the file; such a
 * file is refused and recorded instead. */
#define STANDIN_ADD                                                                                                   \
    "add() { dd of=\"$ZEV_BOARD_ROOT/sim/$1\" oflag=append,nofollow conv=notrunc bs=65536 iflag=fullblock status=none " \
    "2>/dev/null ||\n"                                                                                                 \
    "        { echo \"board path /sim/$1 refused for writing: it leads off the board or is a link\" >&2;\n"              \
    "          echo \"/sim/$1 refused for writing: it leads off the board or is a link\" |\n"                             \
    "          dd of=\"$ZEV_BOARD_ROOT/sim/paths.log\" oflag=append,nofollow conv=notrunc status=none 2>/dev/null; }; }\n"

/* The web server is a separate program; on the simulated board a stand-in
 * records that it was started and is the bridge's queue peer while the unit
 * lives: it sends a heartbeat every board second on the 'P' queue and writes
 * each message it takes from the 'R' queue as one line "mtype hex-text" to
 * sim/web_server.log. */
const char kWebServerStandIn[] = R"PY(#!/usr/bin/python3
# Stand-in web server of the simulated board: the web bridge's queue peer.
import os, signal, sys, time
root = os.environ.get("ZEV_BOARD_ROOT", "")
unit = os.environ.get("ZEV_UNIT_PID", "")
def add(name, text, refusal=True):
    # appends to a board file; a link planted at the file is not followed
    try:
        fd = os.open(os.path.join(root, "sim", name), os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_NOFOLLOW, 0o644)
    except OSError:
        if refusal:
            add("paths.log", "/sim/%s refused for writing: it leads off the board or is a link\n" % name, False)
            sys.stderr.write("board path /sim/%s refused for writing: it leads off the board or is a link\n" % name)
            sys.stderr.flush()
        return
    with os.fdopen(fd, "a") as f:
        f.write(text)
def unit_alive():
    if not unit:
        return True
    try:
        os.kill(int(unit), 0)
        return True
    except (OSError, ValueError):
        return False
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
with open("/proc/self/stat") as f:
    start = f.read().rsplit(") ", 1)[1].split()[19]
add("procs", "%d %s web_server %s\n" % (os.getpid(), start, unit))
try:
    now = int(os.environ["ZEV_BOARD_EPOCH"])   # the board's clock at the start
except (KeyError, ValueError):
    now = int(time.time())
add("web_server.log", time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(now)) + " web_server started (pid %d)\n" % os.getpid())
try:
    import sysv_ipc
except ImportError:
    add("web_server.log", "no sysv_ipc: no queues\n")
    while unit_alive():
        time.sleep(1)
    sys.exit(0)
try:
    scale = max(1, int(os.environ.get("ZEV_TIME_SCALE", "1")))
except ValueError:
    scale = 1
path = os.path.join(root, "home", "sys_cfg")
def queue(project):
    try:
        return sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord(project), silence_warning=True), max_message_size=8192)
    except (sysv_ipc.ExistentialError, OSError):
        return None
beat = (b"\0" * 12) + (b"\x55" * 8)
next_beat = 0.0
send = recv = None
while unit_alive():
    if send is None or recv is None:
        send, recv = queue("R"), queue("P")
    now = time.monotonic()
    if recv is not None and now >= next_beat:
        next_beat = now + 1.0 / scale
        try:
            recv.send(beat, block=False, type=0x10103)
        except sysv_ipc.BusyError:
            pass
        except sysv_ipc.ExistentialError:
            send = recv = None
    try:
        text, mtype = send.receive(block=False) if send is not None else (None, 0)
    except sysv_ipc.BusyError:
        text = None
    except sysv_ipc.ExistentialError:
        send = recv = None
        text = None
    if text is not None:
        add("web_server.log", "%x %s\n" % (mtype, text.hex()))
    else:
        time.sleep(min(0.05, 0.5 / scale))
)PY";

/* The secure-shell server is a separate program; on the simulated board a
 * stand-in records its start and the configuration it found, goes to the
 * background as the server does, and lives as long as the unit. */
const char kSshdStandIn[] =
    "#!/bin/sh\n"
    "# Stand-in secure-shell server of the simulated board.\n"
    "cfg=$(grep '^PermitRootLogin' \"$ZEV_BOARD_ROOT/usr/local/etc/sshd_config\" 2>/dev/null)\n"
    STANDIN_ADD
    "(\n"
    "  echo \"$(date -u '+%Y-%m-%d %H:%M:%S') sshd started: $cfg\" | add sshd.log\n"
    "  while kill -0 \"$ZEV_UNIT_PID\" 2>/dev/null; do sleep 1; done\n"
    ") </dev/null >/dev/null 2>&1 &\n";

const char kSshdRootLogin[] = "# Secure-shell server of the unit: root may log in.\nPermitRootLogin yes\n";
const char kSshdRootNoLogin[] = "# Secure-shell server of the unit: root may not log in.\nPermitRootLogin no\n";

/* The kernel's routes of a new board's network port (see board_eth.h): the
 * default route through 192.168.0.1 and the network of eth0. */
const char kRouteNew[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
    "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";

/* A new board's real-time clocks stand at the free-running calendar (see
 * BRD_RtcReadTime). */
const char kRtcNew[] = "0\n";

/* The CAN bridge daemon is a separate program; on the simulated board a
 * stand-in records that it ran and lives as long as the unit does. */
const char kLumportdStandIn[] =
    "#!/bin/sh\n"
    "# Stand-in CAN bridge daemon of the simulated board.\n"
    "start=$(sed 's/^.*) //' /proc/$$/stat | cut -d' ' -f20)\n"
    STANDIN_ADD
    "echo \"$$ $start lumportd $ZEV_UNIT_PID\" | add procs\n"
    "echo \"$(date -u '+%Y-%m-%d %H:%M:%S') lumportd started (pid $$)\" | add lumportd.log\n"
    "while kill -0 \"$ZEV_UNIT_PID\" 2>/dev/null; do sleep 1; done\n";

/* Identification of the board: the board-support package's name (answered
 * by the ioctl of /dev/bsp_prj), its version text, and what the "version"
 * command prints. */
const char kBspName[] = BRD_BOARD_NAME "\n";
const char kBspVersion[] = BRD_BSP_VERSION "\n";
/* within its first 29 characters: the version code and the "v1" text the drivers look for */
const char kVersionLine[] = "version: " BRD_BOARD_VERSION_CODE " " BRD_BSP_VERSION "\n";

const LayoutFile kLayoutFiles[] = {
    {"/mnt/config/app.cfg",     0644, kAppCfg},
    {"/dev/bsp_prj",            0644, ""},
    {"/sim/dev/bsp_prj",        0644, kBspName},
    {"/proc/bsp_vers",          0644, kBspVersion},
    {"/sim/version",            0644, kVersionLine},
    {"/usr/ko/lumportd",        0755, kLumportdStandIn},
    {"/dev/rtc0",               0644, kRtcNew},
    {"/dev/lcd",                0644, ""},
    {"/dev/key",                0644, ""},
    {"/sim/dev/key",            0644, "\x0F"},   /* no key pressed */
    {"/dev/LED",                0644, ""},
    {"/sys/class/leds/led_green/brightness",  0644, "0\n"},
    {"/sys/class/leds/led_green/trigger",     0644, "none\n"},
    {"/sys/class/leds/led_red/brightness",    0644, "0\n"},
    {"/sys/class/leds/led_red/trigger",       0644, "none\n"},
    {"/sys/class/leds/led_yellow/brightness", 0644, "0\n"},
    {"/sys/class/leds/led_yellow/trigger",    0644, "none\n"},
    {"/sys/class/leds/blacklight_led/brightness", 0644, "0\n"},
    {"/sys/class/leds/blacklight_led/trigger",    0644, "none\n"},
    {"/sys/class/leds/led_green/delay_on",        0644, "500\n"},
    {"/sys/class/leds/led_green/delay_off",       0644, "500\n"},
    {"/sys/class/leds/led_red/delay_on",          0644, "500\n"},
    {"/sys/class/leds/led_red/delay_off",         0644, "500\n"},
    {"/sys/class/leds/led_yellow/delay_on",       0644, "500\n"},
    {"/sys/class/leds/led_yellow/delay_off",      0644, "500\n"},
    {"/dev/rtc1",               0644, kRtcNew},
    {BRD_BANK0_ROOT BRD_BANK_WEB_SERVER, 0755, kWebServerStandIn},
    {BRD_BANK1_ROOT BRD_BANK_WEB_SERVER, 0755, kWebServerStandIn},
    {"/usr/local/sbin/sshd",    0755, kSshdStandIn},
    {"/proc/self/mounts",       0644, ""},   /* no stick mounted */
    {"/proc/net/route",         0644, kRouteNew},
    {"/sys/bus/platform/drivers/spear-ehci/bind",   0644, ""},
    {"/sys/bus/platform/drivers/spear-ehci/unbind", 0644, ""},
    {"/usr/local/etc/sshd_config",             0644, kSshdRootLogin},
    {"/usr/local/etc/sshd_config_rootlogin",   0644, kSshdRootLogin},
    {"/usr/local/etc/sshd_config_rootnologin", 0644, kSshdRootNoLogin},
    /* the hardware watchdog: each write feeds it (counted in sim/dev/watchdog) */
    {"/dev/watchdog",           0644, ""},
    {"/sys/class/net/eth0/address", 0644, "00:1e:5a:31:00:01\n"},
    /* board programs named by their absolute paths (the factory test's CAN set-up) */
    {"/bin/echo",               0755, "#!/bin/sh\necho \"$@\"\n"},
    {"/sbin/ifconfig",          0755, "#!/bin/sh\nexec ifconfig \"$@\"\n"},
};

/* Device images of a new board: the kernel's EEPROM files of the board's
 * I2C EEPROMs (8 KiB, all 0xFF when blank) and the sample block of the
 * block-sampled converter (all 0.0). */
struct LayoutImage {
    const char *pszPath;
    u32 u32Size;
    u8 u8Fill;
};

const LayoutImage kLayoutImages[] = {
    {"/sys/class/i2c-adapter/i2c-0/0-0050/eeprom", 8192, 0xFF},
    {"/sys/class/i2c-adapter/i2c-1/1-0055/eeprom", 8192, 0xFF},
    {"/sys/class/i2c-adapter/i2c-1/1-0056/eeprom", 16384, 0xFF},   /* the back board: XML label at 0x2000 */
    {"/sys/class/i2c-adapter/i2c-1/1-0053/eeprom", 8192, 0xFF},
    {"/sys/class/i2c-adapter/i2c-1/1-0050/eeprom", 8192, 0xFF},
    {"/dev/adc",                                   224,  0x00},
    /* the acceptance registers of the CAN controllers, empty until set */
    {"/sys/class/net/can0/can_filters/reg_rxm0",      0, 0x00},
    {"/sys/class/net/can0/can_filters/reg_rxfilter0", 0, 0x00},
    {"/sys/class/net/can0/can_filters/reg_rxfilter1", 0, 0x00},
    {"/sys/class/net/can1/can_filters/reg_rxm0",      0, 0x00},
    {"/sys/class/net/can1/can_filters/reg_rxfilter0", 0, 0x00},
    {"/sys/class/net/can1/can_filters/reg_rxfilter1", 0, 0x00},
    {"/sys/class/net/can2/can_filters/reg_rxm0",      0, 0x00},
    {"/sys/class/net/can2/can_filters/reg_rxfilter0", 0, 0x00},
    {"/sys/class/net/can2/can_filters/reg_rxfilter1", 0, 0x00},
    {"/sim/dev/lcd",                               128 * 48, 0x00},   /* the unit's own panel, dark */
    /* the root file system's flash partition, erased; made sparse (see WriteNewImage) */
    {"/dev/mtd3",                                  6u << 20, 0x00},
};

constexpr u32 kLastWords = 6;

struct BoardState {
    std::mutex mtx;
    char aszLastWords[kLastWords][160] = {};
    u32 u32Next = 0;
};

BoardState &Board() { return plat::Immortal<BoardState>(); }

/* A file the board ships with appears whole or not at all, so that a unit
 * killed at its very first start never leaves, say, an empty clock. */
u32 WriteNew(const LayoutFile &file)
{
    return (BRD_WriteFileWhole(file.pszPath, file.pszContent, strlen(file.pszContent), file.mode, true) >= 0) ? 0u
                                                                                                              : 1u;
}

u32 WriteNewImage(const LayoutImage &image)
{
    std::string dir(image.pszPath, strrchr(image.pszPath, '/') - image.pszPath);
    if (BRD_MkdirAll(dir.c_str(), 0755) != 0) {
        return 1;
    }
    struct stat stThere;
    if (BRD_Stat(image.pszPath, &stThere) == 0) {
        return 0;
    }
    if (image.u8Fill == 0 && image.u32Size >= (1u << 20)) {
        /* a large zero image costs nothing until written: its size is set, not its bytes */
        const std::string temp = std::string(image.pszPath) + ".new";
        const int iFd = BRD_Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (iFd < 0) {
            return 1;
        }
        const bool bSized = ftruncate(iFd, image.u32Size) == 0;
        close(iFd);
        if (!bSized || BRD_Rename(temp.c_str(), image.pszPath) != 0) {
            (void)BRD_Unlink(temp.c_str());
            return 1;
        }
        return 0;
    }
    std::string content(image.u32Size, static_cast<char>(image.u8Fill));
    return (BRD_WriteFileWhole(image.pszPath, content.data(), content.size(), 0644, true) >= 0) ? 0u : 1u;
}

/* Start time of a host process (clock ticks since boot), the guard against a
 * reused pid; none for a process that has ended and is not yet reaped. */
std::string StartTimeOf(pid_t pid)
{
    char szPath[64];
    snprintf(szPath, sizeof(szPath), "/proc/%d/stat", static_cast<int>(pid));
    FILE *pFile = fopen(szPath, "r");
    if (pFile == nullptr) {
        return "";
    }
    char szStat[1024] = {0};
    size_t got = fread(szStat, 1, sizeof(szStat) - 1, pFile);
    fclose(pFile);
    szStat[got] = '\0';
    const char *p = strrchr(szStat, ')');
    if (p == nullptr) {
        return "";
    }
    /* after ") " come the fields from the state on; the start time is the 20th of them */
    p += 2;
    if (*p == 'Z' || *p == 'X') {
        return "";
    }
    for (int i = 1; i < 20 && p != nullptr; ++i) {
        p = strchr(p, ' ');
        if (p != nullptr) {
            ++p;
        }
    }
    if (p == nullptr) {
        return "";
    }
    return std::string(p, strcspn(p, " "));
}

bool Alive(pid_t pid, const std::string &start) { return pid > 0 && !start.empty() && StartTimeOf(pid) == start; }

/* Rewrites the process table of a board root with its live entries; the
 * live processes whose owner is stopOwner (0: none) are ended first. */
void SweepProcesses(const char *pszRoot, pid_t stopOwner)
{
    if (pszRoot == nullptr) {
        return;
    }
    /* the table is rewritten beside itself, beneath that board's root */
    std::string name;
    const int iFolder = BRD_OpenFolderBeneath(pszRoot, "/sim/procs", false, &name);
    if (iFolder < 0) {
        return;
    }
    const int iIn = openat(iFolder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    FILE *pIn = (iIn >= 0) ? fdopen(iIn, "r") : nullptr;
    if (pIn == nullptr) {
        if (iIn >= 0) {
            close(iIn);
        }
        close(iFolder);
        return;
    }
    const std::string temp = name + ".new";
    const int iOut = openat(iFolder, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    FILE *pOut = (iOut >= 0) ? fdopen(iOut, "w") : nullptr;
    if (pOut == nullptr && iOut >= 0) {
        close(iOut);
    }
    char szLine[256];
    while (fgets(szLine, sizeof(szLine), pIn) != nullptr) {
        int iPid = 0;
        char szStart[32] = {0};
        char szName[64] = {0};
        char szOwner[32] = {0};
        if (sscanf(szLine, "%d %31s %63s %31s", &iPid, szStart, szName, szOwner) < 3 || !Alive(iPid, szStart)) {
            continue;
        }
        if (stopOwner > 0 && iPid != getpid() && atoi(szOwner) == stopOwner &&
            BRD_IsBoardProcess(iPid, pszRoot, (stopOwner == getpid()) ? stopOwner : 0)) {
            kill(iPid, SIGKILL);
            continue;
        }
        if (pOut != nullptr) {
            fputs(szLine, pOut);
        }
    }
    fclose(pIn);
    if (pOut != nullptr) {
        fclose(pOut);
        renameat(iFolder, temp.c_str(), iFolder, name.c_str());
    }
    close(iFolder);
}

}  // namespace

void BRD_SimAppend(const char *pszFile, const char *pszFormat, ...)
{
    char szBoardPath[128];
    snprintf(szBoardPath, sizeof(szBoardPath), "/sim/%s", pszFile);
    char szLine[1024];
    va_list args;
    va_start(args, pszFormat);
    int iLen = vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    if (iLen < 0) {
        return;
    }
    if (static_cast<size_t>(iLen) >= sizeof(szLine)) {
        iLen = sizeof(szLine) - 1;
        szLine[iLen - 1] = '\n';
    }
    /* one write per line: lines of several tasks and processes never mix */
    int fd = BRD_OpenBeneath(nullptr, szBoardPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EXDEV && strcmp(pszFile, "paths.log") != 0) {
        BRD_NoteOffBoard(szBoardPath, "writing");   /* the record of paths itself off the board is only left out */
    }
    if (fd >= 0) {
        ssize_t written = write(fd, szLine, static_cast<size_t>(iLen));
        (void)written;
        close(fd);
    }
}

u32 BRD_Init(void)
{
    if (BRD_Root() == nullptr) {
        fprintf(stderr, "no board root: set ZEV_BOARD_ROOT to the folder of the simulated board\n");
        return 1;
    }
    u32 u32Fail = 0;
    for (const char *pszDir : kLayoutDirs) {
        if (BRD_MkdirAll(pszDir, 0755) != 0) {
            ++u32Fail;
        }
    }
    for (const LayoutFile &file : kLayoutFiles) {
        u32Fail += WriteNew(file);
    }
    for (const LayoutImage &image : kLayoutImages) {
        u32Fail += WriteNewImage(image);
    }
    u32Fail += BRD_ShellLayout();
    u32Fail += BRD_SimDevLayout();
    SweepProcesses(BRD_Root(), 0);
    BRD_SimAppend("procs", "%d %s %s -\n", static_cast<int>(getpid()), StartTimeOf(getpid()).c_str(),
                  program_invocation_short_name);
    char szPid[32];
    snprintf(szPid, sizeof(szPid), "%d", static_cast<int>(getpid()));
    setenv("ZEV_UNIT_PID", szPid, 1);
    setenv("ZEV_UNIT_START", StartTimeOf(getpid()).c_str(), 1);
    return (u32Fail == 0) ? 0u : 1u;
}

void BRD_NoteStartedProcess(pid_t pid, const char *pszName)
{
    const std::string start = StartTimeOf(pid);
    if (!start.empty() && pszName != nullptr) {
        BRD_SimAppend("procs", "%d %s %s %d\n", static_cast<int>(pid), start.c_str(), pszName,
                      static_cast<int>(getpid()));
    }
}

void BRD_NoteBoardProgram(const char *pszName)
{
    const char *pszUnit = getenv("ZEV_UNIT_PID");
    const std::string start = StartTimeOf(getpid());
    if (!start.empty() && pszName != nullptr) {
        BRD_SimAppend("procs", "%d %s %s %s\n", static_cast<int>(getpid()), start.c_str(), pszName,
                      (pszUnit != nullptr && *pszUnit != '\0') ? pszUnit : "0");
    }
}

void BRD_StopProcessesOf(const char *pszRootDir, int iOwnerPid)
{
    if (iOwnerPid > 0) {
        SweepProcesses(pszRootDir, iOwnerPid);
    }
}

u32 BRD_StopLeftovers(const char *pszName)
{
    FILE *pIn = (pszName != nullptr) ? BRD_FOpen("/sim/procs", "r") : nullptr;
    if (pIn == nullptr) {
        return 0;
    }
    struct Line {
        int iPid;
        std::string start;
        std::string name;
        std::string owner;
    };
    std::vector<Line> lines;
    char szLine[256];
    while (fgets(szLine, sizeof(szLine), pIn) != nullptr) {
        int iPid = 0;
        char szStart[32] = {0};
        char szName[64] = {0};
        char szOwner[32] = {0};
        if (sscanf(szLine, "%d %31s %63s %31s", &iPid, szStart, szName, szOwner) == 4) {
            lines.push_back({iPid, szStart, szName, szOwner});
        }
    }
    fclose(pIn);
    /* the units of the table that still run: what they started is theirs */
    auto ownerRuns = [&lines](const std::string &owner) {
        for (const Line &unit : lines) {
            if (unit.owner == "-" && std::to_string(unit.iPid) == owner && Alive(unit.iPid, unit.start)) {
                return true;
            }
        }
        return false;
    };
    u32 u32Ended = 0;
    for (const Line &line : lines) {
        if (line.name != pszName || line.owner == "-" || line.iPid == getpid() ||
            line.owner == std::to_string(getpid()) || !Alive(line.iPid, line.start) || ownerRuns(line.owner) ||
            !BRD_IsBoardProcess(line.iPid, BRD_Root(), 0)) {
            continue;
        }
        if (kill(line.iPid, SIGKILL) == 0) {
            ++u32Ended;
        }
    }
    return u32Ended;
}

void BRD_NoteRebootReason(const char *pszText)
{
    if (pszText == nullptr) {
        return;
    }
    BoardState &st = Board();
    std::lock_guard<std::mutex> lock(st.mtx);
    snprintf(st.aszLastWords[st.u32Next % kLastWords], sizeof(st.aszLastWords[0]), "%s", pszText);
    ++st.u32Next;
}

void BRD_Reboot(const char *pszCause) { BRD_RebootOf(pszCause, nullptr); }

void BRD_RebootOf(const char *pszCause, const char *pszTask)
{
    SysTime t{};
    QTA_SystimeGet(&t);
    if (pszTask == nullptr) {
        pszTask = QTA_TaskNameGet(static_cast<u32>(QTA_TaskCurrentIdGet()));
    }
    /* the last words, oldest first, joined on one line */
    char szLast[kLastWords * 164] = {0};
    {
        BoardState &st = Board();
        std::lock_guard<std::mutex> lock(st.mtx);
        u32 u32Count = (st.u32Next < kLastWords) ? st.u32Next : kLastWords;
        size_t used = 0;
        for (u32 i = st.u32Next - u32Count; i < st.u32Next && used + 1 < sizeof(szLast); ++i) {
            int iLen = snprintf(szLast + used, sizeof(szLast) - used, "%s%s", used != 0 ? " | " : "",
                                st.aszLastWords[i % kLastWords]);
            if (iLen > 0) {
                used = std::min(used + static_cast<size_t>(iLen), sizeof(szLast) - 1);
            }
        }
    }
    /* the last words are a log line: keep the record on one line */
    for (char *p = szLast; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\r') {
            *p = ' ';
        }
    }
    BRD_SimAppend("reboots.log", "%04u-%02u-%02u %02u:%02u:%02u reboot: %s; task %s; last words: %s\n", t.u16Year,
                  t.u8Month, t.u8Day, t.u8Hour, t.u8Minute, t.u8Second, pszCause != nullptr ? pszCause : "-",
                  pszTask != nullptr ? pszTask : "-", szLast[0] != '\0' ? szLast : "-");
    SweepProcesses(BRD_Root(), getpid());
    fflush(nullptr);
    _exit(BRD_EXIT_REBOOT);
}
