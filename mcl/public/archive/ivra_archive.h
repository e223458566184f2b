/*
 * Archives and copies of board files without a shell: the fault export's
 * packing (task "FaultMgr" for the one-click collection, the command
 * executor for the fault export) and its copies. Every path is a board path
 * and goes through the board's file services; names that come from a
 * requester are checked with IVRA_ArchiveNameValid before they get here.
 */
#ifndef IVRA_ARCHIVE_H
#define IVRA_ARCHIVE_H

#include "qta_types.h"

#define IVRA_ARCHIVE_NAME_MAX 100u

/* 1 when a requester's archive name may be used as a file name: 1 to 100
 * characters of A-Z, a-z, 0-9, '.', '_' and '-', not starting with '.' or '-'. */
u16 IVRA_ArchiveNameValid(const char *pszName);

/* Packs the regular files directly in a board folder into a gzip-compressed
 * tar archive (the archive itself is left out when it lies in the folder).
 * Members are named as tar names them: the folder's path without its
 * leading '/', a directory entry first, then "folder/file" in name order.
 * 0, or 1 (a file that cannot be read fails the whole archive, which is
 * then removed). */
u16 IVRA_ArchiveFolder(const char *pszArchive, const char *pszFolder);

/* Packs the regular files directly in a board folder into a gzip-compressed
 * tar archive as "tar -zcf ARCHIVE *" run in that folder names them: the
 * bare file names in name order, no folder entry. 0, or 1 (no file to pack
 * or one that cannot be read; nothing is left at the archive's path). */
u16 IVRA_ArchiveFolderFiles(const char *pszArchive, const char *pszFolder);

/* Packs the named regular files of a board folder, in the order given, into
 * a gzip-compressed tar archive under their bare names (as "tar -zcf ARCHIVE
 * NAME..." run in the folder names them, with no shell involved). A name
 * that is not a plain name of the folder or no regular file there is left
 * out and counted in *pu32Missing, and the others are packed. 0, or 1 when
 * the archive could not be written (nothing is left at its path). */
u16 IVRA_ArchiveNamedFiles(const char *pszArchive, const char *pszFolder, const char *const *apszNames, u32 u32Count,
                           u32 *pu32Missing);

/* Packs one regular board file into a bzip2-compressed tar archive of one
 * member, named as tar names it: the file's path without its leading '/'.
 * 0, or 1 (nothing is left at the archive's path). */
u16 IVRA_ArchiveFileBzip2(const char *pszArchive, const char *pszFile);

/* Copies a regular board file into a board folder under its last path
 * component, replacing a file of that name. 0, or 1. */
u16 IVRA_CopyFileToFolder(const char *pszFile, const char *pszFolder);

/* Removes a board file or folder tree (links are removed, not followed).
 * 0 when nothing is left, also when there was nothing. */
u16 IVRA_RemoveTree(const char *pszPath);

/* Makes a folder afresh: removes whatever has the name, then creates it with
 * mode 0700. 0, or 1. */
u16 IVRA_MakeFreshFolder(const char *pszPath);

#endif
