/*
 * Shared inside the simulated board's sources only.
 */
#ifndef ZEV_BOARD_INTERNAL_H
#define ZEV_BOARD_INTERNAL_H

#include <string>

#include <sys/types.h>

#include "qta_types.h"

/* The command with its absolute paths mapped onto the board root. */
std::string BRD_MapCommand(const char *pszCommand);
/* Writes the board shell's sim/bin: its stand-ins and the links to the plain tools. 0 on success. */
u32 BRD_ShellLayout(void);
/* Whether a live host process belongs to the board of that root: it runs a
 * program under the root (for a shell, the script it runs), or it is a
 * child of the unit process unitPid (0: none). Read from the process itself. */
bool BRD_IsBoardProcess(pid_t pid, const char *pszRoot, pid_t unitPid);
/* Appends a formatted line to a file under the board's sim/ folder. */
void BRD_SimAppend(const char *pszFile, const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));

#endif
