/*
 * What lumportd does to the machine, in one place. Two builds: on the
 * simulated board (lpd_sys_board.cpp, the program build/bin/lumportd) the
 * ports are the user-space build of the lumport module between the daemon
 * and the board's ttySV pseudo-terminals, can1 is the board's user-space
 * bus, and every path, process and log goes through the platform's board
 * layer; in the virtual machine of ./zev guest (lpd_sys_linux.cpp, a static
 * program never run on the host) they are the real nodes, SocketCAN and the
 * system log.
 */
#ifndef LPD_SYS_H
#define LPD_SYS_H

#include <cstdio>
#include <ctime>

#include <sys/time.h>
#include <sys/types.h>
#include <termios.h>

#include "lumport_abi.h"

/* Prepares the build's services; false (with a line on standard error) when
 * the daemon cannot run here (the board build without a board root). */
bool LPD_SysInit();

/* ---- the virtual ports ---- */
int LPD_PortOpen(const char *pszPath);   /* read-write, no controlling tty, non-blocking; -1 */
int LPD_PortGetAttr(int iFd, struct termios *pstTio);
int LPD_PortSetAttr(int iFd, const struct termios *pstTio);
/* A private ioctl (TIOC_READ ...) with its record: the module's result
 * (0, or a negative code as the module gives it; -1 with errno for the
 * tty layer's own refusals). */
int LPD_PortIoctl(int iFd, unsigned int uiCode, RWBUFK *pstRec);
void LPD_PortClose(int iFd);

/* ---- the CAN interface ---- */
/* A raw CAN socket bound to the interface, non-blocking; *piBufResult the
 * result of setting its receive buffer. -1 when no socket could be had. */
int LPD_CanOpen(const char *pszIf, int iRcvBuf, int *piBufResult);
/* 1 readable, 0 time-out, -1 wait error. */
int LPD_CanWait(int iFd, unsigned int uiTimeoutMs);
ssize_t LPD_CanRead(int iFd, void *pFrame, size_t len);
ssize_t LPD_CanWrite(int iFd, const void *pFrame, size_t len);
/* Interface flags (IFF_UP ...): 0, or -1. */
int LPD_IfGetFlags(const char *pszIf, short *psFlags);
int LPD_IfSetFlags(const char *pszIf, short sFlags);

/* ---- process ---- */
/* How many processes other than this one run a program of that name
 * (-1 when it cannot be told). */
int LPD_OthersNamed(const char *pszName);
/* The daemon's child after the fork: standard descriptors 0..19 to the
 * null device, the root folder as working folder. */
void LPD_DetachStd();
int LPD_ChdirRoot();
/* A line of the system log (ident "FrameParseDispense"). */
void LPD_OpenSyslog();
void LPD_Syslog(int iPriority, const char *pszText);
/* This process as a board process of the unit that started it. */
void LPD_NoteStarted();

/* ---- files of the trace log ---- */
/* Opened for appending and created, never through a symbolic link. */
FILE *LPD_LogOpen(const char *pszPath);
int LPD_MkdirAll(const char *pszPath);
int LPD_Remove(const char *pszPath);
int LPD_Rename(const char *pszFrom, const char *pszTo);

/* ---- time ---- */
/* Wall clock of the (board's) system, seconds and microseconds. */
void LPD_Now(struct timeval *pstNow);
/* Seconds of a clock that never steps. */
time_t LPD_MonoSeconds();
void LPD_SleepUs(unsigned int uiUs);

#endif
