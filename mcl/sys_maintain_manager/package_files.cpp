/* Package archives, the work folder, the software banks and the update attribute log (see package_files.h). */
#include "package_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_unpack.h"
#include "package_check.h"
#include "package_description.h"

#define LOG_PF(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

bool JoinPath(const char *pszDirectory, const char *pszName, char *pszOut, size_t uCap)
{
    const int iLen = snprintf(pszOut, uCap, "%s/%s", pszDirectory, pszName);
    return iLen > 0 && static_cast<size_t>(iLen) < uCap;
}

bool SyncFolder(const char *pszFolder)
{
    const int iFd = BRD_Open(pszFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    const bool bOk = fsync(iFd) == 0;
    close(iFd);
    return bOk;
}

/* The whole file through a temporary name of the caller's: write, fsync, rename, folder fsync. */
bool ReplaceFile(const char *pszTemp, const char *pszPath, const char *pszFolder, const u8 *pu8Data, size_t uLen,
                 mode_t mode)
{
    const int iFd = BRD_Open(pszTemp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (iFd < 0) {
        return false;
    }
    bool bOk = true;
    size_t uDone = 0;
    while (bOk && uDone < uLen) {
        const ssize_t iLen = write(iFd, pu8Data + uDone, uLen - uDone);
        bOk = iLen > 0;
        uDone += bOk ? static_cast<size_t>(iLen) : 0;
    }
    bOk = bOk && fsync(iFd) == 0;
    bOk = (close(iFd) == 0) && bOk;
    if (!bOk || BRD_Rename(pszTemp, pszPath) != 0) {
        BRD_Unlink(pszTemp);
        return false;
    }
    return SyncFolder(pszFolder);
}

/* At most uMax bytes of a file; false when it cannot be opened. */
bool ReadHead(const char *pszPath, size_t uMax, std::string &out, bool &bLonger)
{
    const int iFd = BRD_Open(pszPath, O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    out.assign(uMax + 1, '\0');
    size_t uDone = 0;
    while (uDone < uMax + 1) {
        const ssize_t iLen = read(iFd, &out[uDone], uMax + 1 - uDone);
        if (iLen <= 0) {
            break;
        }
        uDone += static_cast<size_t>(iLen);
    }
    close(iFd);
    bLonger = uDone > uMax;
    out.resize(bLonger ? uMax : uDone);
    return true;
}

void PutU32(u8 *p, u32 u32Value)
{
    for (unsigned i = 0; i < 4; ++i) {
        p[i] = static_cast<u8>(u32Value >> (8 * i));
    }
}

void PutU16(u8 *p, u16 u16Value)
{
    p[0] = static_cast<u8>(u16Value);
    p[1] = static_cast<u8>(u16Value >> 8);
}

}  // namespace

bool SysMaintain_PlainName(const char *pszName)
{
    if (pszName == nullptr || pszName[0] == '\0' || strcmp(pszName, ".") == 0 || strcmp(pszName, "..") == 0) {
        return false;
    }
    for (const char *pc = pszName; *pc != '\0'; ++pc) {
        if (*pc == '/' || static_cast<unsigned char>(*pc) < 0x20 || *pc == 0x7F) {
            return false;
        }
    }
    return true;
}

bool SysMaintain_PlainFolder(const char *pszDir, const char *pszRoot, bool bRootToo)
{
    if (pszDir == nullptr || pszRoot == nullptr) {
        return false;
    }
    std::string dir(pszDir);
    const std::string root(pszRoot);
    if (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    if (dir.compare(0, root.size(), root) != 0 || (dir.size() != root.size() && dir[root.size()] != '/') ||
        (dir.size() == root.size() && !bRootToo)) {
        return false;
    }
    /* every part a folder of its own name, no link among them */
    std::string walked;
    size_t uStart = 1;
    while (uStart <= dir.size()) {
        size_t uEnd = dir.find('/', uStart);
        if (uEnd == std::string::npos) {
            uEnd = dir.size();
        }
        const std::string part = dir.substr(uStart, uEnd - uStart);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        walked += "/" + part;
        struct stat st;
        if (BRD_Lstat(walked.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
        uStart = uEnd + 1;
    }
    return true;
}

u8 GetArchiveKind(const char *pszName)
{
    if (pszName == nullptr || pszName[0] == '\0') {
        return PKG_KIND_NONE;
    }
    if (strstr(pszName, ".tar.gz") != nullptr) {
        return PKG_KIND_TAR_GZ;
    }
    return (strstr(pszName, ".zip") != nullptr) ? PKG_KIND_ZIP : PKG_KIND_NONE;
}

u16 FileExists(const char *pszDirectory, const char *pszName)
{
    char acPath[PACKAGE_PATH_LEN + 1];
    if (pszDirectory == nullptr || pszName == nullptr || pszDirectory[0] == '\0' || pszName[0] == '\0' ||
        !JoinPath(pszDirectory, pszName, acPath, sizeof(acPath))) {
        return PKG_ERR_NO_FILE;
    }
    struct stat st;
    return (BRD_Stat(acPath, &st) == 0) ? 0 : PKG_ERR_NO_FILE;
}

u16 CheckFileLength(const char *pszDirectory, const char *pszName, u32 u32Expected)
{
    const u16 u16Exists = FileExists(pszDirectory, pszName);
    if (u16Exists != 0) {
        return u16Exists;
    }
    char acPath[PACKAGE_PATH_LEN + 1];
    (void)JoinPath(pszDirectory, pszName, acPath, sizeof(acPath));
    const int iFd = BRD_Open(acPath, O_RDONLY | O_CLOEXEC, 0);
    struct stat st;
    if (iFd < 0) {
        return PKG_ERR_OPEN;
    }
    const bool bStat = fstat(iFd, &st) == 0;
    close(iFd);
    if (!bStat) {
        return PKG_ERR_OPEN;
    }
    return (static_cast<u64>(st.st_size) == u32Expected) ? 0 : PKG_ERR_LENGTH;
}

u16 RemovePackageFile(const char *pszDirectory, const char *pszName)
{
    if (FileExists(pszDirectory, pszName) != 0) {
        return PKG_ERR_NO_FILE;
    }
    char acPath[PACKAGE_PATH_LEN + 1];
    (void)JoinPath(pszDirectory, pszName, acPath, sizeof(acPath));
    return (IVRA_RemoveFile(acPath) == 0) ? 0 : 0xFFFFu;
}

u16 UnpackUpdatePackage(const char *pszArchive)
{
    if (pszArchive == nullptr || pszArchive[0] == '\0') {
        return PKG_ERR_NO_PATH;
    }
    const u8 u8Kind = GetArchiveKind(pszArchive);
    if (u8Kind == PKG_KIND_NONE) {
        LOG_PF(IVRA_LOG_ERR, "not an archive %s", pszArchive);
        return PKG_ERR_FAILED;
    }
    if (IVRA_MakeFreshFolder(PKG_UNPACK_DIR) != 0) {
        LOG_PF(IVRA_LOG_ERR, "! %s", PKG_UNPACK_DIR);
        return PKG_ERR_FAILED;
    }
    if (IVRA_UnpackChecked(pszArchive, u8Kind == PKG_KIND_TAR_GZ ? IVRA_UNPACK_TAR_GZ : IVRA_UNPACK_ZIP,
                           PKG_UNPACK_DIR) != 0) {
        LOG_PF(IVRA_LOG_ERR, "unpack refused %s", pszArchive);
        (void)IVRA_RemoveTree(PKG_UNPACK_DIR);
        return PKG_ERR_FAILED;
    }
    static const char *const s_apszRequired[] = {PKG_UPDATE_SCRIPT};
    const u16 u16Check = PackageCheck_Verify(PKG_UNPACK_DIR, s_apszRequired, 1);
    if (u16Check != 0) {
        (void)IVRA_RemoveTree(PKG_UNPACK_DIR);
        return u16Check;
    }
    /* the checked package takes the work folder's place */
    (void)IVRA_RemoveTree(PKG_OLD_DIR);
    struct stat st;
    if (BRD_Lstat(PACKAGE_WORK_DIR, &st) == 0 && BRD_Rename(PACKAGE_WORK_DIR, PKG_OLD_DIR) != 0) {
        LOG_PF(IVRA_LOG_ERR, "! %s", PACKAGE_WORK_DIR);
        (void)IVRA_RemoveTree(PKG_UNPACK_DIR);
        return PKG_ERR_FAILED;
    }
    if (BRD_Rename(PKG_UNPACK_DIR, PACKAGE_WORK_DIR) != 0) {
        LOG_PF(IVRA_LOG_ERR, "! %s", PACKAGE_WORK_DIR);
        (void)BRD_Rename(PKG_OLD_DIR, PACKAGE_WORK_DIR);
        (void)IVRA_RemoveTree(PKG_UNPACK_DIR);
        return PKG_ERR_FAILED;
    }
    (void)IVRA_RemoveTree(PKG_OLD_DIR);
    return 0;
}

u16 GetBackupBankPath(char *pszOut)
{
    if (pszOut == nullptr) {
        return PKG_ERR_BANKS;
    }
    memset(pszOut, 0, BANK_PATH_CAP);
    std::string text;
    bool bLonger = false;
    if (!ReadHead(BANK_DESCRIPTOR, BANK_READ_MAX, text, bLonger)) {
        return PKG_ERR_OPEN;
    }
    const size_t uFirst = text.find(BANK_MARK);
    const size_t uSecond = (uFirst == std::string::npos) ? std::string::npos : text.find(BANK_MARK, uFirst + 1);
    if (uSecond == std::string::npos || text.size() - uSecond < BANK_PATH_LEN ||
        memchr(text.data() + uSecond, '\0', BANK_PATH_LEN) != nullptr) {
        return PKG_ERR_BANKS;
    }
    memcpy(pszOut, text.data() + uSecond, BANK_PATH_LEN);
    return 0;
}

u16 SwitchSoftwareBank(void)
{
    std::string text;
    bool bLonger = false;
    if (!ReadHead(BANK_DESCRIPTOR, BANK_DESCRIPTOR_MAX, text, bLonger)) {
        return PKG_ERR_OPEN;
    }
    if (bLonger) {
        LOG_PF(IVRA_LOG_ERR, "! %s", BANK_DESCRIPTOR);
        return PKG_ERR_FAILED;
    }
    const size_t uMarkLen = strlen(BANK_MARK);
    size_t uLineStart = 0;
    while (uLineStart < text.size()) {
        size_t uLineEnd = text.find('\n', uLineStart);
        if (uLineEnd == std::string::npos) {
            uLineEnd = text.size();
        }
        if (uLineEnd - uLineStart > BANK_LINE_MAX) {
            LOG_PF(IVRA_LOG_ERR, "! %s", BANK_DESCRIPTOR);
            return PKG_ERR_FAILED;
        }
        const size_t uMark = text.find(BANK_MARK, uLineStart);
        if (uMark != std::string::npos && uMark + uMarkLen < uLineEnd) {
            char &c = text[uMark + uMarkLen];
            c = (c == '0') ? '1' : (c == '1') ? '0' : c;
        }
        uLineStart = uLineEnd + 1;
    }
    if (!ReplaceFile(BANK_DESCRIPTOR_TMP, BANK_DESCRIPTOR, BRD_BANK_DESCRIPTOR_DIR,
                     reinterpret_cast<const u8 *>(text.data()), text.size(), 0644)) {
        LOG_PF(IVRA_LOG_ERR, "! %s", BANK_DESCRIPTOR);
        return PKG_ERR_FAILED;
    }
    return 0;
}

void MakeUpdateAttributeRecord(const SysTime *pstTime, u8 au8Out[UPDATE_ATTR_LEN])
{
    memset(au8Out, 0, UPDATE_ATTR_LEN);
    PutU32(au8Out + 0, 1);
    PutU32(au8Out + 4, 1);
    PutU16(au8Out + 8, pstTime->u16Year);
    au8Out[10] = pstTime->u8Month;
    au8Out[11] = pstTime->u8Day;
    au8Out[12] = pstTime->u8Hour;
    au8Out[13] = pstTime->u8Minute;
    au8Out[14] = pstTime->u8Second;
    au8Out[15] = pstTime->u8Week;
    PutU32(au8Out + 16, pstTime->u32MilliSec);
    PutU16(au8Out + 20, UPDATE_ATTR_LEN);
    PutU16(au8Out + 22, 0);
    PutU32(au8Out + 24, 1);
    memcpy(au8Out + 28, "APP_BIN0", 8);
    memcpy(au8Out + 44, "APP_BIN1", 8);
    char acBackup[BANK_PATH_CAP];
    const bool bBackup0 = GetBackupBankPath(acBackup) == 0 && strcmp(acBackup, BRD_BANK0_DIR) == 0;
    PutU32(au8Out + 60, bBackup0 ? 1u : 0u);
    memcpy(au8Out + 64, BRD_BANK0_ROOT, sizeof(BRD_BANK0_ROOT) - 1);
    memcpy(au8Out + 128, BRD_BANK1_ROOT, sizeof(BRD_BANK1_ROOT) - 1);
    PutU32(au8Out + 192, 1);
    PutU32(au8Out + 196, 1);
    u8 u8Sum = 0;
    for (unsigned i = 20; i < 200; ++i) {
        u8Sum = static_cast<u8>(u8Sum + au8Out[i]);
    }
    au8Out[200] = u8Sum;
}

u16 WriteUpdateAttributeLog(void)
{
    struct stat st;
    if (BRD_Stat(UPDATE_LOG_DIR, &st) != 0 && BRD_Mkdir(UPDATE_LOG_DIR, 0777) != 0) {
        LOG_PF(IVRA_LOG_ERR, "mkdir /mnt/log/updatelog Fail:0x%x", static_cast<unsigned>(errno));
        return 1;
    }
    SysTime stTime = {};
    (void)IVRA_GetLocalTime(&stTime);
    u8 au8Record[UPDATE_ATTR_LEN];
    MakeUpdateAttributeRecord(&stTime, au8Record);
    if (!ReplaceFile(UPDATE_LOG_DIR "/.zev_attr.log.tmp", UPDATE_ATTR_LOG, UPDATE_LOG_DIR, au8Record,
                     sizeof(au8Record), 0644)) {
        LOG_PF(IVRA_LOG_ERR, "open %s Fail", UPDATE_ATTR_LOG);
        return 1;
    }
    LOG_PF(IVRA_LOG_INF, "write %s ok", UPDATE_ATTR_LOG);
    return 0;
}
