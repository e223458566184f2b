/*
 * The simulated board: where the unit's absolute paths, shell commands and
 * reboots land on a Linux host.
 *
 * Board root: ZEV_BOARD_ROOT names a host folder that stands for the unit's
 * file system. Every absolute board path ("/home/sys_cfg/...", "/mnt/...",
 * "/tmp/...", "/dev/...", "/proc/...", "/sys/...", "/usr/ko/...") is mapped
 * into it by BRD_MapPath; nothing of the program reaches a host path.
 *
 * Process table (sim/procs): one line "pid start-time name owner" per process
 * of the board; the owner is the unit process that started it ("-" for a
 * unit itself). The start time guards against a reused pid. The table only
 * names candidates: whether a process is of the board is read from the
 * process itself (it runs a program under the board root, for a shell the
 * script it runs, or the unit started it), so a line planted there never
 * makes the unit signal a foreign process.
 *
 * Board shell: every shell command of the unit runs through BRD_System or
 * BRD_Popen, or with an argument vector through BRD_SystemArgv or
 * BRD_PopenArgv; a package's script through BRD_PopenScriptArgv. Paths in the command are mapped, the command and its exit
 * status are recorded in sim/shell.log, the shell's PATH holds only the
 * board's tools, and the commands that would act on the machine or leave it
 * (reboot, kill, killall, pidof, tftp, clock and network tools) are handed to
 * stand-ins that act only on the board and on its own processes.
 */
#ifndef ZEV_BOARD_H
#define ZEV_BOARD_H

#include <dirent.h>
#include <stdio.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "qta_types.h"

#define BRD_PATH_MAX 512u

/* Exit status of sitectl when the unit rebooted; ./zev sim starts it again. */
#define BRD_EXIT_REBOOT 75

/* ---- board root ---- */
/* Sets the root before first use (tests); otherwise ZEV_BOARD_ROOT is read.
 * 0 on success; 1 for a root of / or of a folder holding the host's own
 * /usr or /etc (above them, or its usr or etc the host's folder itself),
 * which is refused and printed. */
u32 BRD_SetRoot(const char *pszHostDir);
/* The host folder of the board root, or null when none is configured. */
const char *BRD_Root(void);
/* Board path -> host path. Relative paths are kept (they follow the current
 * directory, which is itself on the board). ".." never leaves the root.
 * 0 on success; 1 without a root, for a null path or when out is too small. */
u32 BRD_MapPath(const char *pszBoardPath, char *pszHostPath, u32 u32Size);
/* Host path under the root -> board path ("/" for the root itself). 0 on success. */
u32 BRD_UnmapPath(const char *pszHostPath, char *pszBoardPath, u32 u32Size);

/* ---- file services on board paths (results as their POSIX counterparts) ----
 * Every write, create, rename, removal and change of folder of an absolute
 * board path, and every read of the device and settings files (/dev, /sys,
 * /proc, /home/sys_cfg, /mnt/config), is resolved by the kernel beneath the
 * board root itself: the file is opened with openat2 (RESOLVE_BENEATH) and
 * the call's own flags, a name is made, renamed or removed relative to its
 * folder opened so, a stream is the descriptor's. Nothing is checked first
 * and opened after. A link on the way that leads off the board, to a place
 * that is there or not yet, refuses the call with EACCES; the refusal goes
 * to the console and to sim/paths.log. Links that stay on the board,
 * relative or absolute, are followed. */
FILE *BRD_FOpen(const char *pszPath, const char *pszMode);
int BRD_Open(const char *pszPath, int iFlags, mode_t mode);
int BRD_Unlink(const char *pszPath);
int BRD_Rename(const char *pszFrom, const char *pszTo);
int BRD_Mkdir(const char *pszPath, mode_t mode);
int BRD_MkdirAll(const char *pszPath, mode_t mode);
int BRD_Rmdir(const char *pszPath);
int BRD_Stat(const char *pszPath, struct stat *pstStat);
/* What tells a file is as it was when a reader last read it (its identity,
 * size and last change), for readers of a small file many times a second.
 * A stamp is taken only of a file left alone for 50 ms: a file system's
 * clock moves in ticks of a few ms, so a change right after a read could
 * leave the status as it was. */
struct BrdFileStamp {
    bool bTaken;
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtim;
    u64 u64Mark;   /* the board watch's mark when the stamp last held, 0 none */
};
/* Takes the stamp of a file's status (from fstat of the file read); false,
 * and no stamp, while the file changed within the last 50 ms. */
bool BRD_StampTake(const struct stat *pstStat, BrdFileStamp *pstStamp);
/* True when a stamp was taken and the status is still the stamp's. */
bool BRD_StampHolds(const BrdFileStamp *pstStamp, const struct stat *pstStat);
/* True when a stamp was taken and still holds for the file at that board
 * path now. While the running unit's watch of the board's input and
 * settings folders (sim/dev, home/sys_cfg, mnt/config) has seen no change of
 * the file since the stamp last held, this costs no system call; else it
 * looks at the file's status as BRD_Stat and BRD_StampHolds would. */
bool BRD_StampStillHolds(const char *pszPath, BrdFileStamp *pstStamp);
int BRD_Lstat(const char *pszPath, struct stat *pstStat);
int BRD_Access(const char *pszPath, int iMode);
int BRD_Chdir(const char *pszPath);
int BRD_Truncate(const char *pszPath, off_t length);
int BRD_Chmod(const char *pszPath, mode_t mode);
/* Writes a whole file so that a power cut at any moment leaves it as it was
 * or as written: the bytes go to "." + name + ".tmp" beside it, are synced,
 * take the file's name at once and the folder is synced. With bKeepExisting
 * a file that is already there is kept as it is. 0 written, 1 an existing
 * file kept, -1 failure (the file as it was, no temporary file left). */
int BRD_WriteFileWhole(const char *pszPath, const void *pData, size_t uLen, mode_t mode, bool bKeepExisting);
/* Removes the temporary file a BRD_WriteFileWhole of the path cut short by a
 * power cut left beside it (the next write of the file removes it as well). */
void BRD_RemoveWholeFileTemp(const char *pszPath);
/* The folder of an absolute board path, opened beneath the root as the file
 * services open it, for a writer that cannot map paths when it writes (a
 * signal handler): a descriptor for the *at calls on the name (the caller
 * closes it), the path's last name in pszName. -1 with errno; EACCES, and
 * the refusal recorded, when the folder leads off the board. */
int BRD_OpenFolderOf(const char *pszBoardPath, char *pszName, size_t uNameSize);
DIR *BRD_OpenDir(const char *pszPath);
key_t BRD_Ftok(const char *pszPath, int iProjectId);

/* ---- board shell ---- */
/* Like system(3): the wait status, or -1 when the shell could not be run. */
int BRD_System(const char *pszCommand);
/* Like popen(3) and pclose(3), mode "r" or "w". */
FILE *BRD_Popen(const char *pszCommand, const char *pszMode);
int BRD_Pclose(FILE *pFile);
/* The same with an argument vector (null-terminated), for every command that
 * holds text from outside: no word is read as shell text. apszArgv[0] is a
 * tool of the board shell (a stand-in or a plain tool) or an absolute board
 * path; arguments that are absolute board paths are mapped (a path inside an
 * option word, as "--file=/x", is not: pass it as a word of its own).
 * Anything else is refused (-1 or null, errno EINVAL) and logged. */
int BRD_SystemArgv(const char *const apszArgv[]);
FILE *BRD_PopenArgv(const char *const apszArgv[], const char *pszMode);

/* Runs a script that came inside an update package (only once the package
 * check passed): apszArgv[0] its absolute board path, the rest its
 * arguments, passed as they are (board paths, not mapped). It runs in mount
 * and PID namespaces of its own: the host's folders read-only, the board's
 * /mnt, /tmp, /home and /usr/ko writable in their places, a /dev of null,
 * zero, full, random, urandom and tty, its own /proc; the network namespace
 * is the unit's own (one of the script's own, loopback only, when the unit
 * runs in the host's); no capability to mount, load modules, set the clock,
 * reboot or change the network. Its standard output and error are read from
 * the stream ("r" only); BRD_Pclose gives its wait status. When the
 * namespaces cannot be had nothing runs: null, errno set, the cause in
 * sim/shell.log. */
FILE *BRD_PopenScriptArgv(const char *const apszArgv[], const char *pszMode);
/* The same with the script started in the board folder pszFolder (absolute,
 * inside the script's view of the board) instead of /mnt, for a package
 * that names its files relative to its own folder. A folder the script
 * cannot enter runs nothing (null, the cause in sim/shell.log). */
FILE *BRD_PopenScriptArgvIn(const char *pszFolder, const char *const apszArgv[], const char *pszMode);

/* Starts a board program in the background with an argument vector (as
 * BRD_SystemArgv takes it) and gives its process id; the process is the
 * program itself, so a signal to that id reaches it and nothing else. The
 * start is recorded in sim/shell.log. 0 on success; -1 with errno. */
int BRD_StartArgv(const char *const apszArgv[], pid_t *pPid);
/* Ends a process that BRD_StartArgv started: SIGTERM, after u32GraceMs of
 * host time SIGKILL; then reaps it. 1 when it was running, 0 when it had
 * ended by itself (reaped now), -1 when it is no child of this process. */
int BRD_StopStarted(pid_t pid, u32 u32GraceMs);

/* ---- simulated devices ---- */
/* Identification of the simulated board, which is the unit's own board type:
 * the name its board-support package reports, its version code and the
 * board-support version text. A fresh board answers with these; a test may
 * change the board files (sim/dev/bsp_prj, sim/version, /proc/bsp_vers). */
#define BRD_BOARD_NAME          "ZEV31T-MB"
#define BRD_BOARD_VERSION_CODE  "R103C1"
#define BRD_BSP_VERSION         "v1.0.3 SPEAr310"
/* Request of /dev/bsp_prj that answers the board name into a 30-byte buffer. */
#define BRD_BSP_PRJ_GET_NAME    0x10000ul
/* The ioctl of a board device opened with BRD_Open: /dev/bsp_prj answers
 * BRD_BSP_PRJ_GET_NAME with the first line of the board file sim/dev/bsp_prj
 * (at most 29 characters, NUL-terminated); it fails with ENODEV when that
 * file is missing. Other devices and requests fail with ENOTTY. */
int BRD_DevIoctl(int iFd, unsigned long ulRequest, void *pArg);
/* Reads a board device opened with BRD_Open: the simulated ioctl devices
 * below give their samples or pin levels, "/dev/key" its raw byte (see the
 * front panel below); any other descriptor is read as with read(2). */
ssize_t BRD_DevRead(int iFd, void *pBuf, size_t count);

/* The simulated ioctl devices "/dev/spear-adc0".."7", "/dev/lmp90077",
 * "/dev/ads7828_0", "/dev/di", "/dev/do", "/dev/pca0".."7" and "/dev/pwm".
 * Each keeps its state in the board file sim/dev/<node> of "<key> <value>"
 * lines (a key not there reads 0; a file holding "absent 1" makes the node
 * fail to open with ENOENT), rewritten on every change:
 *   spear-adc<n>  a read of 4k bytes gives the i32 samples "0".."k-1";
 *                 BRD_SPEAR_ADC_GLOBAL_CFG (devices 0 and 3) and
 *                 BRD_SPEAR_ADC_DEVICE_CFG are accepted
 *   lmp90077      a read gives the eight i16 samples "0".."7"
 *   ads7828_0     ioctl 0x10000 + channel answers sample "<channel>" (u32)
 *   di            ioctl 0x10000 + (group << 8) + line answers the line's
 *                 key (its level in bit 0), its code as "0x%04x" (e.g.
 *                 "0x0102"); a
 *                 negative value makes the line fail (EIO)
 *   do            the same request sets that key to 0 or 1 from the u32
 *                 (both refuse a line above 31 with ENODEV)
 *   pca<k>        ioctl 0x1000 + pin sets "dir<pin>", 0x2000 + pin
 *                 "out<pin>"; a read of 16 bytes gives one byte per pin
 *                 "0".."15" (its level in bit 0)
 *   pwm           for channel c: 0x10000 + 3c sets "duty<c>" (c 0, 1; a
 *                 duty above 250 is refused), 0x10001 + 3c "out<c>", and
 *                 0x10002 + 3c answers "cap<c>" (c 0..3) */
#define BRD_SPEAR_ADC_GLOBAL_CFG 0x401C4101ul
#define BRD_SPEAR_ADC_DEVICE_CFG 0x40104102ul

/* The front panel. "/dev/lcd": the picture is the board file sim/dev/lcd,
 * one byte per pixel, rows top-down, 6144 bytes for the unit's own 128 x 48
 * panel or 38400 for a 240 x 160 one. A write on the 128 x 48 panel is the
 * frame of four u16 (x, y, width, height) and one u16 per pixel, drawn into
 * the picture; every write is counted (sim/dev/lcd.count) and kept whole
 * (sim/dev/lcd.last). BRD_DevIoctl takes its requests 0 and 1 (backlight
 * off, on), 2 (refresh), 3 (contrast), 5 (format) and 6 (read the 240 x 160
 * picture, packed rows) and records each as "ioctl <request> <value>" in
 * sim/dev/lcd.log. "/dev/key": a read answers the raw byte of sim/dev/key (a
 * read of 8 bytes: the key record, the byte as an s32 code, then 4 zeros,
 * strokes served as for one-byte reads);
 * its request 1 (the LED bits as the argument itself) is recorded as
 * "ioctl 1 <value>" in sim/dev/key.log. "/dev/LED": requests 0x10000 + LED
 * number with a pointer to the u32 state, recorded in sim/dev/LED.log.
 * The sysfs LEDs are the board files /sys/class/leds/<name>/brightness and
 * trigger.
 * "/dev/watchdog": every write is one feed of the board's watchdog, counted
 * in the board file sim/dev/watchdog ("feeds N", "last_ms T" with the board
 * milliseconds of the last feed); the host's own watchdog is never reached.
 * Other descriptors read and write as read(2) and write(2). */
ssize_t BRD_DevWrite(int iFd, const void *pBuf, size_t count);

/* The battery-backed real-time clocks "/dev/rtc0" and "/dev/rtc1". Each is a
 * board file holding, as decimal text, how many seconds the clock stands
 * ahead of the board's free-running calendar (where the last run of the unit
 * left it, kept in /dev/rtc_base, plus the host time since; on a new board
 * the host's calendar; then the virtual time since the platform loaded). So
 * a clock runs at the board's time scale while the unit runs, keeps its time
 * while the unit is off and goes on from there at the next start; a new
 * board's clock ("0") shows the host's calendar. A file that
 * holds no number stands for a clock that cannot be read. The two calls are
 * the clock's RTC_RD_TIME and RTC_SET_TIME on a descriptor of the device
 * (BRD_Open, read-write): 0, or -1 with errno set. */
int BRD_RtcReadTime(int iFd, u32 *pu32Seconds);
int BRD_RtcSetTime(int iFd, u32 u32Seconds);
/* The board's Linux clock, which settimeofday sets on the unit. On the
 * simulated board it is the platform's system time itself (the one board
 * clock); this sets it to the whole second given. The host clock is never
 * set. 0, or -1 for a time the board clock cannot take. */
int BRD_SetTimeOfDay(u32 u32Seconds);

/* ---- serial lines ---- */
/* The board's serial nodes "/dev/ttyS1".."/dev/ttyS5" and "/dev/ttySV0"..
 * "/dev/ttySV8" are pseudo-terminals: BRD_SerialOpen makes the pair, hands
 * the unit the master side (never blocking) and publishes the other side as
 * the link sim/tty/<node> (raw). Line settings and the board serial driver's
 * private requests stay in the board's serial service (see board_serial.cpp
 * for the ninth-bit form on the line). Results as their POSIX counterparts. */
#define BRD_SERIAL_B14400        0x100Bu    /* the board serial driver's code of 14400 bit/s */
#define BRD_SERIAL_NINTH_ON      0x5431ul   /* receive {character, ninth bit} pairs */
#define BRD_SERIAL_NINTH_OFF     0x5433ul   /* receive characters only */
#define BRD_SERIAL_PRIVATE_5435  0x5435ul
#define BRD_SERIAL_PRIVATE_5436  0x5436ul
#define BRD_SERIAL_PRIVATE_5437  0x5437ul
struct termios;
int BRD_SerialOpen(const char *pszNode);
int BRD_SerialClose(int iFd);
int BRD_SerialGetAttr(int iFd, struct termios *pstTio);
int BRD_SerialSetAttr(int iFd, const struct termios *pstTio);
int BRD_SerialFlush(int iFd, int iQueue);
int BRD_SerialIoctl(int iFd, unsigned long ulRequest, unsigned long ulArg);
/* Reads what the line received (-1 with EAGAIN when nothing). */
ssize_t BRD_SerialRead(int iFd, void *pBuf, size_t count);
/* Sends the bytes; what the peer's buffer cannot take is dropped. The count given. */
ssize_t BRD_SerialWrite(int iFd, const void *pData, size_t count);
/* What the serial service keeps of a line (for tests and tools). */
typedef struct {
    u32 u32Speed;      /* bit/s, 0 for a code outside the board's table */
    u8 u8DataBits;
    u8 u8StopBits;
    char cParity;      /* 'N', 'O', 'E', 'M', 'S' */
    u8 u8NinthRx;      /* ninth-bit receive mode */
    u8 u8Raw;          /* no line editing, echo, signals or output processing */
    u8 u8Vmin;
    unsigned long aulPrivate[3];   /* last arguments of 0x5435, 0x5436, 0x5437 */
} BrdSerialLine;
int BRD_SerialLineGet(const char *pszNode, BrdSerialLine *pstLine);
/* Every settings call of the unit on a serial node is also told to the
 * listener of the line, when one is bound at the socket
 * sim/tty/<node>.termios: a datagram of the termios control flags (u32,
 * little-endian). On a virtual port "/dev/ttySV<n>" that is the board's
 * lumport module (the CAN bridge daemon's user-space build); on another a
 * scripted device that follows the line's speed (devsim's AT modem). */
#define BRD_SERIAL_SETTINGS_SUFFIX ".termios"
/* select(2) for readable descriptors with a timeout of platform time. */
int BRD_Select(int iMaxFd, fd_set *pstRead, u32 u32TimeoutMs);

/* Waits until the descriptor can be read (or has an error to report) or
 * u32TimeoutMs of platform time have passed: 1 readable, 0 time-out, -1
 * failure. For the unit's network peers, whose answers take host time. */
int BRD_WaitReadable(int iFd, u32 u32TimeoutMs);

/* ---- CAN buses ----
 * The board's buses "can0".."can2" are user-space buses: the folder
 * sim/can/can<n>/ under the board root. Every member (the unit, a test, a
 * scripted device, the bus tool) binds one Unix datagram socket in that
 * folder, and a frame is the 16-byte Linux struct can_frame (identifier with
 * the extended-frame flag 0x80000000, length, three zero bytes, eight data
 * bytes) sent to every other member; a member that has gone, or whose queue
 * is full, is skipped. The unit's interfaces, their index and their up and
 * running flags are kept by the board's CAN service (SIOCGIFINDEX,
 * SIOCGIFFLAGS and SIOCSIFFLAGS never reach the host): a frame sent on an
 * interface that is down fails with ENETDOWN, and what arrives while it is
 * down is discarded. Results as their POSIX counterparts. */
#define BRD_CAN_BUSES       3u
#define BRD_CAN_FRAME_SIZE  16u
/* A raw CAN socket of the unit, not yet bound to an interface. */
int BRD_CanSocket(void);
/* The interface index of "can<n>" (n + 1), or -1 with ENODEV. */
int BRD_CanIfIndex(const char *pszIfName);
int BRD_CanGetFlags(const char *pszIfName, short *psFlags);
int BRD_CanSetFlags(const char *pszIfName, short sFlags);
/* Binds a socket of BRD_CanSocket to the interface of that index. */
int BRD_CanBind(int iFd, int iIfIndex);
/* Sends one 16-byte frame on the socket's bus. */
ssize_t BRD_CanSend(int iFd, const void *pFrame, size_t len);
/* Receives one frame (-1 with EAGAIN when none). */
ssize_t BRD_CanRecv(int iFd, void *pFrame, size_t len);
int BRD_CanClose(int iFd);
/* A member of bus n for tests and tools: a datagram socket in the bus
 * folder, with no interface of the unit behind it (BRD_CanSend sends on it
 * at any time). The board root given, or the current one for null. */
int BRD_CanJoin(const char *pszRoot, u32 u32Bus);

/* ---- life of the unit on the board ---- */
/* Prepares the board for this process: lays out a fresh root from the
 * factory template, notes the unit's own process and prunes dead entries of
 * the process table. 0 on success. */
u32 BRD_Init(void);
/* Ends the live processes of a board (given by its host folder) that the
 * unit process iOwnerPid started and that run a program of that board; for
 * the tools that run a unit. */
void BRD_StopProcessesOf(const char *pszRootDir, int iOwnerPid);
/* Ends (SIGKILL) the live processes of that name in this board's process
 * table that an earlier unit started and left behind: their owner is no unit
 * of the table that still runs (nor this process), and they run a program of
 * this board. A same-named process that no unit recorded is left alone. For
 * a start after a unit that ended without ending its children; the number
 * ended. */
u32 BRD_StopLeftovers(const char *pszName);
/* Enters this process, a board program started by the unit (ZEV_UNIT_PID
 * names it), into the process table under that unit, so that the end of the
 * unit ends it too; for a program that detaches itself from its starter. */
void BRD_NoteBoardProgram(const char *pszName);
/* The last words before a reboot, recorded with it (the log keeps it current). */
void BRD_NoteRebootReason(const char *pszText);
/* Records the reboot in sim/reboots.log, stops the processes the unit
 * started and ends the process with BRD_EXIT_REBOOT. */
void BRD_Reboot(const char *pszCause) __attribute__((noreturn));

#endif
