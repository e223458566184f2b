/*
 * Fuzz target: the readers of the bank descriptor config.kp (the unit's and
 * the board's boot) and of the backup bank's version file. The first input
 * byte picks the file, the rest is its content. Whatever config.kp holds,
 * the board boots bank 0 or 1, a backup path is 21 characters at a
 * "/mnt/app_bin" and two switches give the file back; whatever the version
 * file holds, an accepted text is terminated and at most 32 characters long.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "board.h"
#include "board_banks.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "package_files.h"
#include "version_files.h"

namespace {

bool WriteFile(const char *pszPath, const u8 *pData, size_t uSize)
{
    FILE *pFile = BRD_FOpen(pszPath, "wb");
    if (pFile == nullptr) {
        return false;
    }
    (void)fwrite(pData, 1, uSize, pFile);
    fclose(pFile);
    return true;
}

std::string ReadFile(const char *pszPath)
{
    std::string out;
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return out;
    }
    char acBuf[4096];
    for (size_t n; (n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0;) {
        out.append(acBuf, n);
    }
    fclose(pFile);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 &&
                                 BRD_MkdirAll(BRD_BANK_DESCRIPTOR_DIR, 0755) == 0 &&
                                 BRD_MkdirAll(BRD_BANK1_DIR, 0755) == 0;
    if (!s_bReady || uSize < 1) {
        return 0;
    }
    if ((pData[0] & 1) == 0) {
        if (!WriteFile(BANK_DESCRIPTOR, pData + 1, uSize - 1)) {
            return 0;
        }
        if (BRD_BootBank(BRD_Root()) > 1) {
            __builtin_trap();
        }
        zevfuzz::RemoveBoardFile("/sim/" BRD_BOOT_LOG);   /* one line a boot: it would grow for good */
        char acPath[BANK_PATH_CAP];
        if (GetBackupBankPath(acPath) == 0 &&
            (strnlen(acPath, sizeof(acPath)) > BANK_PATH_LEN || strncmp(acPath, BANK_MARK, strlen(BANK_MARK)) != 0)) {
            __builtin_trap();
        }
        const std::string before = ReadFile(BANK_DESCRIPTOR);
        if (SwitchSoftwareBank() == 0) {
            if (SwitchSoftwareBank() != 0 || ReadFile(BANK_DESCRIPTOR) != before) {
                __builtin_trap();
            }
        } else if (ReadFile(BANK_DESCRIPTOR) != before) {
            __builtin_trap();   /* a refused switch changes nothing */
        }
        return 0;
    }
    static const u8 s_au8Banks[] = "A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n";
    if (!WriteFile(BANK_DESCRIPTOR, s_au8Banks, sizeof(s_au8Banks) - 1) ||
        !WriteFile(BRD_BANK1_ROOT "ivra_version.txt", pData + 1, uSize - 1)) {
        return 0;
    }
    char acText[BACKUP_VERSION_MAX + 1];
    u16 u16Len = 0;
    if (ReadBackupVersion(acText, &u16Len) == 0 && (u16Len > BACKUP_VERSION_MAX || acText[u16Len] != '\0')) {
        __builtin_trap();
    }
    return 0;
}
