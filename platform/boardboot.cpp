/*
 * boardboot: the simulated board's boot, for ./zev.
 *
 *   boardboot install BOARD BIN_DIR   lays out both software banks of the board from a build
 *   boardboot program BOARD           prints the host path of the program the board boots
 *
 * The bank to boot is the descriptor's first bank line (see board_banks.h);
 * each boot is noted in the board's sim/boot.log.
 */
#include <cstdio>
#include <cstring>

#include "board.h"
#include "board_banks.h"

int main(int argc, char **argv)
{
    const bool bInstall = argc == 4 && strcmp(argv[1], "install") == 0;
    const bool bProgram = argc == 3 && strcmp(argv[1], "program") == 0;
    if (!bInstall && !bProgram) {
        fprintf(stderr, "usage: boardboot install BOARD BIN_DIR | boardboot program BOARD\n");
        return 2;
    }
    /* a root of / or one holding the host's own system is refused here as the unit refuses it */
    if (BRD_SetRoot(argv[2]) != 0 || BRD_Root() == nullptr) {
        return 2;
    }
    if (bInstall) {
        return (BRD_InstallBanks(BRD_Root(), argv[3]) == 0) ? 0 : 1;
    }
    printf("%s%s/%s\n", BRD_Root(), BRD_BankDir(BRD_BootBank(BRD_Root())), BRD_BANK_PROGRAM);
    return 0;
}
