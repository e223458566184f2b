/*
 * Shared inside the simulated board's sources only.
 */
#ifndef ZEV_BOARD_INTERNAL_H
#define ZEV_BOARD_INTERNAL_H

#include <cerrno>
#include <string>
#include <vector>

#include <sys/types.h>

#include "qta_types.h"

/* The command with its absolute paths mapped onto the board root, or onto
 * the root given (a board of another process, for the tools that run one). */
std::string BRD_MapCommand(const char *pszCommand);
std::string BRD_MapCommandOn(const char *pszRoot, const char *pszCommand);
/* An absolute board path opened beneath the root of the board at pszRoot
 * (null: this process's board) with the call's own flags: the kernel follows
 * the links that stay on the board and refuses the rest. -1 with errno, EXDEV
 * when the path leads off the board; nothing is recorded. */
int BRD_OpenBeneath(const char *pszRoot, const char *pszBoardPath, int iFlags, mode_t mode);
/* The folder of an absolute board path opened beneath the root in the same
 * way (O_PATH, or readable with bReadable to sync it) and the path's last
 * name, for the *at calls on that name. -1 with errno as above. */
int BRD_OpenFolderBeneath(const char *pszRoot, const char *pszBoardPath, bool bReadable, std::string *pName);
/* BRD_MkdirAll beneath the root of the board at pszRoot (null: this process's board). */
int BRD_MkdirAllBeneath(const char *pszRoot, const char *pszBoardPath, mode_t mode);
/* Records and prints the refusal of a board path that leads off the board,
 * as the file services do; errno EACCES. */
void BRD_NoteOffBoard(const char *pszBoardPath, const char *pszWhat);
/* BRD_MapPath onto the root given. */
u32 BRD_MapPathOn(const char *pszRoot, const char *pszBoardPath, char *pszHostPath, u32 u32Size);
/* Writes the board shell's sim/bin: its stand-ins and the links to the plain tools. 0 on success. */
u32 BRD_ShellLayout(void);
/* The text of a board program of the stand-ins: the board shell's helpers,
 * then the body (null: it only records that it was asked). */
std::string BRD_StandInProgram(const char *pszName, const char *pszBody);
/* The PPP link of the board (board_ppp.cpp): the scripts /etc/ppp/ppp-on and
 * ppp-off, written by the shell's layout (0 on success), and the bodies of
 * the shell's stand-ins of pppd, ifconfig and ping. */
u32 BRD_PppLayout(void);
/* Whether a live host process belongs to the board of that root: it runs a
 * program under the root (for a shell, the script it runs), or it is a
 * child of the unit process unitPid (0: none). Read from the process itself. */
bool BRD_IsBoardProcess(pid_t pid, const char *pszRoot, pid_t unitPid);
/* Simulated ioctl devices (board_simdev.cpp): whether a board path is one
 * of their nodes, whether its state file marks it absent, the creation of
 * their nodes in a new board, and their requests and reads by board path. */
bool BRD_SimDevIsNode(const char *pszBoardPath);
bool BRD_SimDevAbsent(const char *pszBoardPath);
u32 BRD_SimDevLayout(void);
int BRD_SimDevIoctl(const char *pszBoardPath, unsigned long ulRequest, void *pArg);
ssize_t BRD_SimDevRead(const char *pszBoardPath, void *pBuf, size_t count);
/* BRD_Reboot recorded for the task named (null: the calling task). */
void BRD_RebootOf(const char *pszCause, const char *pszTask) __attribute__((noreturn));
/* Appends a formatted line to a file under the board's sim/ folder. */
void BRD_SimAppend(const char *pszFile, const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));
/* Enters a process this unit started into the process table, so that the
 * end of the unit ends it too. */
void BRD_NoteStartedProcess(pid_t pid, const char *pszName);

namespace plat {
extern const char kPppdStandIn[];
extern const char kIfconfigStandIn[];
extern const char kPingStandIn[];
/* Moves each time BRD_SetRoot sets a root: what was learnt of the board
 * before holds only while it stands. */
u32 BoardRootEpoch();
/* The watch of the board's input and settings folders (board_watch.cpp),
 * started by QTA_Start for the board root set then. A mark is 0 when a
 * change of the file at that board path ("/<watched folder>/<name>") would
 * not be seen; else it moves with every change of the file. */
void StartBoardWatch();
bool BoardWatchOn();
u64 BoardWatchMark(const char *pszBoardPath);
bool BoardWatchSame(const char *pszBoardPath, u64 u64Mark);
/* After a change the unit made through a board service: every report the
 * kernel holds is read, so the change shows in the marks when this returns. */
void BoardWatchSync();
/* Before the unit opens a file for writing through a board service (the
 * path made plain): the file has no mark until its close is reported. The
 * second call takes that back for an open that failed. */
void BoardWatchWriterOpens(const char *pszBoardPath);
void BoardWatchWriterFailed(const char *pszBoardPath);
/* Descriptors the board services handed out: a number handed out again
 * counts up, so what was learnt of a descriptor holds only while it stands.
 * Followed for the descriptors below kBoardWatchFds. */
constexpr int kBoardWatchFds = 1024;
void BoardWatchFdHandedOut(int iFd);
u32 BoardWatchFdGen(int iFd);
/* A reader looked at a file's status (counted for the tests). */
void BoardWatchNoteLook();

/* Starts a package script (board_script.cpp): args[0] the script's board path, its words as
 * they are, started in the board folder given; its standard output and error to iOutFd. The
 * process to wait for (its end is the script's), or -1 with errno and the cause in *pWhy when
 * the script's namespaces or its folder cannot be had: then nothing of the script ran. */
pid_t SpawnPackageScript(const std::vector<std::string> &args, const std::string &folder, int iOutFd,
                         std::string *pWhy);
/* The board path of a descriptor opened with BRD_Open, "" when it is none. */
std::string BoardPathOfFd(int iFd);
/* A write to the board's "/dev/watchdog": one feed counted (board_watchdog.cpp). */
ssize_t WatchdogWrite(const void *pBuf, size_t count);
/* The control requests of the simulated LCD (board_panel.cpp). */
int LcdIoctl(unsigned long ulRequest, void *pArg);
/* The LED requests of "/dev/LED" and "/dev/key" (board_panel.cpp). */
int PanelIoctl(const std::string &path, unsigned long ulRequest, void *pArg);
/* A read of "/dev/key": the raw byte of the board file sim/dev/key. */
ssize_t KeyRead(void *pBuf, size_t count);

/* A whole transfer of uLen bytes: step(done) moves what it can of the rest,
 * from done on (a write, a read or either at an offset); an interrupted step is
 * taken again. False when a step fails or moves nothing. */
template <typename Step>
bool MoveWhole(size_t uLen, Step step)
{
    size_t uDone = 0;
    while (uDone < uLen) {
        const ssize_t iMoved = step(uDone);
        if (iMoved > 0) {
            uDone += static_cast<size_t>(iMoved);
        } else if (!(iMoved < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}
}  // namespace plat

#endif
