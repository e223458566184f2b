/*
 * Support of the fuzz targets whose parser reads a board file or talks to
 * other modules: one fresh board root in a temporary folder for the whole
 * run (removed at exit) and board files written and removed between inputs.
 * Their runs (./zev fuzz and the seed replay) set ZEV_TIME_SCALE=100000, so
 * that the unit's waits cost nothing: the platform reads the scale on its
 * first look at the clock, which comes before any code of a target runs.
 */
#ifndef ZEV_FUZZ_BOARD_H
#define ZEV_FUZZ_BOARD_H

#include <stddef.h>

#include "qta_types.h"

namespace zevfuzz {

/* Makes the board root on first call and lays it out like a new unit; false
 * when that fails (the target then does nothing). */
bool BoardReady();
/* Replaces a board file with the bytes given; false when it cannot be written. */
bool PutBoardFile(const char *pszBoardPath, const u8 *pu8Data, size_t uSize);
/* Writes bytes into a board file at an offset, keeping the rest of it. */
bool PatchBoardFile(const char *pszBoardPath, size_t uOffset, const u8 *pu8Data, size_t uSize);
/* Removes a board file, or every entry of a board folder (not the folder). */
void RemoveBoardFile(const char *pszBoardPath);
void EmptyBoardDir(const char *pszBoardPath);
/* Leaves the host's network: a network namespace of its own with only a
 * loopback that is down, so nothing a fuzzed input names is reached. False
 * when the namespace cannot be had. */
bool LeaveHostNetwork();

}  // namespace zevfuzz

#endif
