/*
 * The unit's two software banks on the board and the board's boot.
 *
 * Each bank is a whole installation of the program in its program folder
 * "bin_arm": sitectl with what ships beside it (the stand-in web server, the
 * factory account files, the factory certificate set, the SNMP data file and
 * the public update key). The program finds its holds in its own folder
 * (IVRA_ROOT_DIR, the bank folder with a "/"). The bank descriptor names the
 * active bank first and the backup bank second; an update installs into the
 * backup bank and swaps the two lines, and the board boots the program of
 * the first bank line at every start, a reboot's included.
 *
 * These are the one definition of the bank paths: the unit's maintenance,
 * the board's layout and boot, ./zev (through boardboot) and the tests use
 * them by name.
 */
#ifndef ZEV_BOARD_BANKS_H
#define ZEV_BOARD_BANKS_H

#include "qta_types.h"

#define BRD_BANK_MARK             "/mnt/app_bin"            /* where a bank path starts in the descriptor */
#define BRD_BANK0_DIR             "/mnt/app_bin0/bin_arm"
#define BRD_BANK1_DIR             "/mnt/app_bin1/bin_arm"
#define BRD_BANK_DIR_LEN          21u
#define BRD_BANK0_ROOT            BRD_BANK0_DIR "/"         /* IVRA_ROOT_DIR of a unit run from bank 0 */
#define BRD_BANK1_ROOT            BRD_BANK1_DIR "/"
#define BRD_BANK_DESCRIPTOR_DIR   "/mnt/log/update"
#define BRD_BANK_DESCRIPTOR       BRD_BANK_DESCRIPTOR_DIR "/config.kp"
#define BRD_BANK_DESCRIPTOR_TMP   BRD_BANK_DESCRIPTOR_DIR "/configback.kp"   /* the temporary file of a switch */
#define BRD_BANK_PROGRAM          "sitectl"
#define BRD_BANK_WEB_SERVER       "web_server"
/* The descriptor of a fresh board: bank 0 active, bank 1 the backup. */
#define BRD_FRESH_BANK_DESCRIPTOR "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n"
#define BRD_BOOT_LOG              "boot.log"                /* under the board's sim/ */

/* The program folder of bank 0 or 1 (BRD_BANK0_DIR, BRD_BANK1_DIR); null for another. */
const char *BRD_BankDir(u32 u32Bank);

/* The bank whose path the descriptor names first (its first BRD_BANK_MARK
 * followed by the rest of a bank folder's path), read beneath the board root
 * at pszRoot. A descriptor that cannot be read or names no bank there boots
 * bank 0. Each boot is noted in the board's sim/boot.log, with the reason
 * when it falls back to bank 0. */
u32 BRD_BootBank(const char *pszRoot);

/* Lays out both banks of the board at pszRoot from a build's program folder
 * pszBinDir (each file written whole under its name), the CAN bridge daemon
 * in /usr/ko when the build has it, and the fresh descriptor when the board
 * has none. A bank's certificate set is laid out only while the bank has no
 * enciphered key record yet (the unit re-enciphers the key at its first
 * start). 0, or 1 with the cause printed on stderr. */
u32 BRD_InstallBanks(const char *pszRoot, const char *pszBinDir);

#endif
