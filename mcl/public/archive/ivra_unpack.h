/*
 * The checked unpacker of update packages that come from outside (the web
 * server, a USB stick, the network management): a gzip-compressed tar or a
 * zip archive is read in-process and only folders and regular files with
 * clean relative names are written, beneath a folder the caller has just
 * made. Nothing of the archive reaches a shell or an outside program.
 */
#ifndef IVRA_UNPACK_H
#define IVRA_UNPACK_H

#include "qta_types.h"

#define IVRA_UNPACK_TAR_GZ       0u
#define IVRA_UNPACK_ZIP          1u

#define IVRA_UNPACK_MEMBER_MAX   256u                  /* files and folders */
#define IVRA_UNPACK_BYTES_MAX    (64ul * 1024 * 1024)  /* content of all files */
#define IVRA_UNPACK_NAME_MAX     255u

/* Unpacks the archive (board path, of kind IVRA_UNPACK_TAR_GZ or
 * IVRA_UNPACK_ZIP) into the existing, empty board folder pszFolder. Member
 * names lose a leading "./"; a name that is absolute, has an empty, "." or
 * ".." part or is longer than IVRA_UNPACK_NAME_MAX, a link (symbolic or
 * hard), a device, a FIFO or a socket, a second member of one name, more
 * than IVRA_UNPACK_MEMBER_MAX members or more than IVRA_UNPACK_BYTES_MAX
 * bytes of content fail the whole unpack. Folders get mode 0700, files 0700
 * when the member is executable, else 0600. 0, or 1 (what was written stays
 * in the folder for the caller to remove). */
u16 IVRA_UnpackChecked(const char *pszArchive, u8 u8Kind, const char *pszFolder);

/* Checks a whole archive by the rules above, with at most u64BytesMax bytes
 * of content, and writes nothing: so a caller can refuse a package before
 * anything of it is unpacked. 0 when IVRA_UnpackChecked would take every
 * member, else 1. */
u16 IVRA_UnpackCheck(const char *pszArchive, u8 u8Kind, u64 u64BytesMax);

#endif
