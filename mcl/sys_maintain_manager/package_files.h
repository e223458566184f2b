/*
 * The file side of a software update: package archives and the work folder
 * "/tmp/update", the two software banks and the bank descriptor
 * "/mnt/log/update/config.kp" that names the active one first, and the
 * update attribute log written after the unit's application was updated.
 * Free functions without state; the package sources, the unit's own update,
 * the description and the rollback call them.
 *
 * A package is unpacked in-process (ivra_unpack.h) into a fresh folder
 * beside the work folder and checked (package_check.h); only a package that
 * passes replaces "/tmp/update", so a refused one changes nothing there.
 * config.kp and the attribute log are rewritten whole through a temporary
 * file and a rename, so a power cut leaves the old file or the new one.
 */
#ifndef PACKAGE_FILES_H
#define PACKAGE_FILES_H

#include "board_banks.h"
#include "qta.h"
#include "qta_types.h"

#define PKG_ERR_NO_FILE     0x1010u   /* no such file, or an empty folder or name */
#define PKG_ERR_BANKS       0x1012u   /* config.kp does not name two banks */
#define PKG_ERR_OPEN        0x1013u   /* a file cannot be opened */
#define PKG_ERR_FAILED      0x1015u   /* unpack, check, rename or command failed; not an archive */
#define PKG_ERR_LENGTH      0x1016u   /* the file's length is not the expected one */
#define PKG_ERR_MEMBER      0x1017u   /* a required member or the signature is missing */
#define PKG_ERR_NO_PATH     0x101Au   /* no package path */

#define PKG_KIND_TAR_GZ     0u
#define PKG_KIND_ZIP        1u
#define PKG_KIND_NONE       2u

#define PKG_UPDATE_SCRIPT   "update.sh"
#define PKG_UNPACK_DIR      "/tmp/update.new"   /* a package being unpacked and checked */
#define PKG_OLD_DIR         "/tmp/update.old"   /* the work folder a checked package replaces */

#define BANK_DESCRIPTOR     BRD_BANK_DESCRIPTOR
#define BANK_DESCRIPTOR_TMP BRD_BANK_DESCRIPTOR_TMP
#define BANK_MARK           BRD_BANK_MARK
#define BANK_PATH_LEN       BRD_BANK_DIR_LEN  /* "/mnt/app_bin0/bin_arm" */
#define BANK_PATH_CAP       32u
#define BANK_READ_MAX       511u
#define BANK_LINE_MAX       95u
#define BANK_DESCRIPTOR_MAX 4096u

#define UPDATE_LOG_DIR      "/mnt/log/updatelog"
#define UPDATE_ATTR_LOG     "/mnt/log/updatelog/zev_attr.log"
#define UPDATE_ATTR_LEN     201u

/* A file name from outside that may be used as one in a folder: not empty, "." or "..", no '/' and
 * no control character. */
bool SysMaintain_PlainName(const char *pszName);
/* A folder named from outside: true when pszDir is pszRoot itself (only with bRootToo) or a
 * folder beneath it, its parts neither empty, "." nor ".." (one final '/' aside), each a folder
 * of the board reached through no link. */
bool SysMaintain_PlainFolder(const char *pszDir, const char *pszRoot, bool bRootToo);

/* 0 ".tar.gz" anywhere in the name, 1 else ".zip" anywhere, 2 neither or empty. */
u8 GetArchiveKind(const char *pszName);
/* 0 when directory "/" name exists, else PKG_ERR_NO_FILE (also for an empty directory or name). */
u16 FileExists(const char *pszDirectory, const char *pszName);
/* 0, PKG_ERR_NO_FILE, PKG_ERR_OPEN or PKG_ERR_LENGTH. */
u16 CheckFileLength(const char *pszDirectory, const char *pszName, u32 u32Expected);
/* PKG_ERR_NO_FILE when it does not exist, 0 removed, 0xFFFF the removal failed. */
u16 RemovePackageFile(const char *pszDirectory, const char *pszName);

/* Unpacks the archive (a board path, of a kind by its name) into a fresh
 * 0700 folder, checks it with the bank's key ("config.txt" and "update.sh"
 * at the top), and only then makes it "/tmp/update". 0; PKG_ERR_NO_PATH;
 * PKG_ERR_MEMBER (no config.txt, update.sh or signature); PKG_ERR_FAILED
 * (not an archive, a member refused, a bad signature or digest). A refusal
 * is logged and leaves "/tmp/update" as it was. */
u16 UnpackUpdatePackage(const char *pszArchive);

/* The backup bank's program directory (the 21 characters at the second
 * "/mnt/app_bin" of config.kp's first 511 bytes) in pszOut (32 bytes,
 * cleared first). 0, PKG_ERR_OPEN or PKG_ERR_BANKS. */
u16 GetBackupBankPath(char *pszOut);
/* Swaps active and backup bank: in each line of config.kp that holds
 * "/mnt/app_bin", its 13th character from there turns 0 into 1 and 1 into
 * 0; other lines and digits stay. 0, PKG_ERR_OPEN, or PKG_ERR_FAILED (a line
 * over 95 characters, a file over 4096 bytes, a failed write or rename:
 * config.kp stays as it was). */
u16 SwitchSoftwareBank(void);
/* Rewrites the 201-byte update attribute log. 0, or 1. */
u16 WriteUpdateAttributeLog(void);
/* The 201 bytes of the log for the given local time (the running-bank word from config.kp). */
void MakeUpdateAttributeRecord(const SysTime *pstTime, u8 au8Out[UPDATE_ATTR_LEN]);

#endif
