/*
 * Fuzz target: the reader of a package's "config.txt". The input is the file
 * as a package source leaves it in "/tmp/update"; the load runs as the
 * manager runs it. Whatever the file holds, every descriptor read is a plain
 * name beneath the package directory with terminated texts of at most 32
 * characters, and there are never more descriptors than the file asked for.
 */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "package_description.h"

namespace {

bool Terminated(const char *psz, size_t uCap) { return memchr(psz, 0, uCap) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 &&
                                 BRD_MkdirAll(PACKAGE_WORK_DIR, 0755) == 0;
    static CPackageDescription s_clPackage;
    if (!s_bReady) {
        return 0;
    }
    FILE *pFile = BRD_FOpen("/tmp/update/config.txt", "wb");
    if (pFile == nullptr) {
        return 0;
    }
    (void)fwrite(pData, 1, uSize, pFile);
    fclose(pFile);
    const u16 u16Ret = s_clPackage.Load(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME);
    if (u16Ret > 1 || s_clPackage.SubFiles().Count() > PACKAGE_MAX_SUB_FILES ||
        !Terminated(s_clPackage.GetBigName(), PACKAGE_TEXT_LEN + 1) ||
        !Terminated(s_clPackage.GetBigVersion(), PACKAGE_TEXT_LEN + 1) ||
        !Terminated(s_clPackage.GetPatch(), PACKAGE_TEXT_LEN + 1)) {
        abort();
    }
    s_clPackage.SubFiles().ForEach([](SubFileDescriptor *p) {
        const size_t uName = strnlen(p->acFileName, sizeof(p->acFileName));
        if (uName == 0 || uName > PACKAGE_TEXT_LEN || strchr(p->acFileName, '/') != nullptr ||
            strcmp(p->acFileName, "..") == 0 || strcmp(p->acFileName, ".") == 0 ||
            strnlen(p->acVersion, sizeof(p->acVersion)) != p->u8VersionLen ||
            strncmp(p->acPath, "/tmp/update/", 12) != 0 || strcmp(p->acPath + 12, p->acFileName) != 0) {
            abort();
        }
    });
    return 0;
}
