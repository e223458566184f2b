/*
 * Board paths that come from requesters, and in-process copies of board
 * files, for the equipment manager's file service and the configuration
 * export and import. Paths reach module 1 from every plug-in and, through
 * the web bridge, from outside the unit: before any file is touched a path
 * is put into its canonical form and confined to the writable areas the
 * requester may name, with no ".." and no symbolic link on the way, and
 * files are opened without following a link in their last component.
 *
 * Everything goes through the board's file services; no shell command ever
 * sees a requester's name.
 */
#ifndef EQUIP_FILE_UTIL_H
#define EQUIP_FILE_UTIL_H

#include <stdio.h>

#include "qta_types.h"

/* The writable areas of the board. */
#define EQM_AREA_SYS_CFG        0x1u    /* "/home/sys_cfg/" */
#define EQM_AREA_LOG            0x2u    /* "/mnt/log/" */
#define EQM_AREA_TMP            0x4u    /* "/tmp/" */
#define EQM_AREA_USB            0x8u    /* "/mnt/usb/" */
#define EQM_AREAS_FILE_SERVICE  (EQM_AREA_SYS_CFG | EQM_AREA_LOG | EQM_AREA_TMP | EQM_AREA_USB)
/* Where configuration exports are written and imports read from. */
#define EQM_AREAS_CFG_TRANSFER  (EQM_AREA_TMP | EQM_AREA_USB)

#define EQM_PATH_BUF            256u    /* a canonical path of at most 255 characters */

/* The canonical form of a path within the areas: absolute, "." and doubled
 * slashes dropped; refused for "..", a control character, an empty name, a
 * symbolic link on the way or a path that does not fit. A folder (bFolder)
 * ends in "/" and may be an area itself; a file lies below an area and,
 * when it exists, is a regular file. 0 or EQM_ERR_PATH_REFUSED. */
u16 EquipConfinePath(const char *pszPath, u8 u8Areas, bool bFolder, char *pszOut, u32 u32OutSize);

/* Opens a board file without following a link in its last component; modes
 * "r", "r+", "a+" (created when missing, kept when there), "w" (created or
 * emptied) and "wx" (created, refused when the name exists). Only regular
 * files open. Null when it cannot be opened. */
FILE *EquipOpenFile(const char *pszPath, const char *pszMode);

/* The size of an open file, or -1. */
long EquipFileSize(FILE *pFile);

/* Copies the whole of an open source onto an open destination at its
 * position, flushed; false on a short read or write or without memory. */
bool EquipCopyOpenFile(FILE *pSource, FILE *pDest);

/* Copies a regular board file over a destination, then checks that the
 * destination opens for reading and writing: 0, or EQM_ERR_COPY. The
 * destination's old name is removed first and the copy is a new file, so a
 * copy never writes through a link to some other file. */
u16 EquipCopyFile(const char *pszSource, const char *pszDest);

/* Puts the entries of the folder that holds a board file (a rename, a new
 * name) on the medium: 0, or EQM_ERR_COPY. */
u16 EquipSyncFolderOf(const char *pszPath);

#endif
