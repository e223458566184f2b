/*
 * Shared inside the simulated board's sources only.
 */
#ifndef ZEV_BOARD_INTERNAL_H
#define ZEV_BOARD_INTERNAL_H

#include <string>

/* The command with its absolute paths mapped onto the board root. */
std::string BRD_MapCommand(const char *pszCommand);
/* Appends a formatted line to a file under the board's sim/ folder. */
void BRD_SimAppend(const char *pszFile, const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));

#endif
