/*
 * The version records of the software banks and the rollback. At each start
 * the manager writes, into the running bank's program directory
 * (IVRA_ROOT_DIR, ending in "/"), "bspversioninfo.ivra" (the first line the
 * board's "version" command prints) and "ivra_version.txt" (the software
 * version of this build). With the records of both banks it answers the web
 * server's revision query (0x71A) and goes back to the backup bank (0x71B).
 *
 * ivra_version.txt, little-endian: u32 file version 0, u32 record count 1,
 * u16 record type 0, u16 text length 26, then the 26 characters
 * "Ivra V<nnn>R<nnn>C<nn>SPC<nnn>B<nnn>" without terminator (38 bytes).
 * Both files are written whole through a temporary file and a rename.
 */
#ifndef VERSION_FILES_H
#define VERSION_FILES_H

#include "board_banks.h"
#include "qta_types.h"

#define VERSION_TEXT_LEN       26u
#define VERSION_FILE_LEN       38u
#define VERSION_FILE_NAME      "ivra_version.txt"
#define BSP_VERSION_FILE_NAME  "bspversioninfo.ivra"
#define BSP_VERSION_LINE_MAX   63u
#define BANK0_BSP_VERSION_FILE BRD_BANK0_ROOT BSP_VERSION_FILE_NAME
#define BANK1_BSP_VERSION_FILE BRD_BANK1_ROOT BSP_VERSION_FILE_NAME
#define REVERT_SCRIPT_NAME     "revertfileformant.sh"
#define BACKUP_VERSION_MAX     32u

#define VERSION_ERR_OPEN       0x1013u
#define VERSION_ERR_NO_ARG     0x101Au
#define VERSION_ERR_FORMAT     0x101Du

/* The start-up hands the build's version, "V<nnn>R<nnn>C<nn>SPC<nnn>B<nnn>"
 * (21 characters); 0, or 1 for another length (the text stays as it was). */
u16 SysMaintain_SetSoftwareVersion(const char *pszVersion);
/* "Ivra " and the build's version: 26 characters, zero-terminated (empty before the start-up set it). */
const char *SysMaintain_SoftwareVersionText(void);

void WriteBspVersionFile(void);
void WriteVersionFile(void);
/* 0 when the first lines of both banks' bspversioninfo.ivra are equal (a file that cannot be read counts as empty), else 1. */
u16 CompareBankBspVersions(void);
/* The backup bank's version text (pszText of at least 33 bytes, zero-terminated) and its length. 0,
 * VERSION_ERR_NO_ARG, VERSION_ERR_OPEN, VERSION_ERR_FORMAT (also for a text over 32 characters), or a code
 * of GetBackupBankPath. */
u16 ReadBackupVersion(char *pszText, u16 *pu16Length);
/* The rollback of 0x71B: 0 switched to the backup bank, 1 refused (board-support versions differ) or the switch failed. */
u16 SysMaintain_Rollback(void);

#endif
