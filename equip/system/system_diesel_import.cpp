/*
 * Installation of an exported diesel-generator settings file after an
 * import. The file is looked for by name prefix in a folder that users
 * fill (upload, USB stick), so it is taken only when the folder holds
 * exactly one such regular file, it is read without following links and
 * bounded in size, and it must pass the settings-file check before it is
 * written in place in one step.
 */
#include "system_diesel_import.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "equip_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define LOG_IMP(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* The folder's one regular file with the prefix; false (logged) for none, several or a link. */
bool FindOne(const char *pszDir, std::string *pPath)
{
    DIR *pDir = BRD_OpenDir(pszDir);
    if (pDir == nullptr) {
        LOG_IMP("EQ_SYS: no diesel config in %s", pszDir);
        return false;
    }
    u32 u32Matches = 0;
    std::string match;
    const size_t uPrefix = strlen(SYS_DIESEL_NAME_PREFIX);
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        if (strncmp(pEntry->d_name, SYS_DIESEL_NAME_PREFIX, uPrefix) != 0) {
            continue;
        }
        ++u32Matches;
        match = std::string(pszDir) + pEntry->d_name;
    }
    closedir(pDir);
    if (u32Matches != 1) {
        LOG_IMP("EQ_SYS: diesel config in %s: %u files", pszDir, static_cast<unsigned>(u32Matches));
        return false;
    }
    struct stat stInfo = {};
    if (BRD_Lstat(match.c_str(), &stInfo) != 0 || !S_ISREG(stInfo.st_mode)) {
        LOG_IMP("EQ_SYS: diesel config %s is not a regular file", match.c_str());
        return false;
    }
    *pPath = match;
    return true;
}

/* The whole file, read without following a link; false when it is larger than a settings file can be. */
bool ReadBounded(const std::string &path, std::vector<u8> *pBytes)
{
    const int iFd = BRD_Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    struct stat stInfo = {};
    bool bOk = fstat(iFd, &stInfo) == 0 && S_ISREG(stInfo.st_mode);
    pBytes->assign(SYS_DIESEL_MAX_BYTES + 1u, 0);
    size_t uGot = 0;
    while (bOk && uGot < pBytes->size()) {
        const ssize_t n = read(iFd, pBytes->data() + uGot, pBytes->size() - uGot);
        if (n < 0) {
            bOk = false;
        } else if (n == 0) {
            break;
        } else {
            uGot += static_cast<size_t>(n);
        }
    }
    close(iFd);
    if (!bOk || uGot > SYS_DIESEL_MAX_BYTES) {
        return false;
    }
    pBytes->resize(uGot);
    return true;
}

bool InstallFrom(const char *pszDir)
{
    std::string path;
    if (!FindOne(pszDir, &path)) {
        return false;
    }
    std::vector<u8> bytes;
    if (!ReadBounded(path, &bytes)) {
        LOG_IMP("EQ_SYS: diesel config %s unreadable or too large", path.c_str());
        return false;
    }
    const u16 u16Check = SysCheckDieselImage(bytes.data(), static_cast<u32>(bytes.size()));
    if (u16Check != 0) {
        LOG_IMP("EQ_SYS: diesel config %s check err %#x", path.c_str(), static_cast<unsigned>(u16Check));
        return false;
    }
    if (BRD_WriteFileWhole(SYS_DIESEL_TARGET, bytes.data(), bytes.size(), 0644, false) != 0) {
        LOG_IMP("EQ_SYS: diesel config %s not installed", path.c_str());
        return false;
    }
    LOG_IMP("EQ_SYS: diesel config %s installed", path.c_str());
    return true;
}

}  // namespace

u16 SysCheckDieselImage(const u8 *pu8Data, u32 u32Len)
{
    return EquipCfgCheckImage(pu8Data, u32Len, SYS_DIESEL_TYPE);
}

u32 SysInstallDieselConfig(void)
{
    u32 u32Installed = 0;
    /* in this order: a stick's file is the one left in place when both hold one */
    u32Installed += InstallFrom(SYS_DIESEL_UPLOAD_DIR) ? 1u : 0u;
    u32Installed += InstallFrom(SYS_DIESEL_USB_DIR) ? 1u : 0u;
    return u32Installed;
}
