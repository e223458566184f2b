/*
 * Confinement of requesters' paths and in-process copies of board files.
 */
#include "equip_file_util.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "equip_mem.h"
#include "equip_result.h"
#include "qta.h"

namespace {

// Ties one area bit to its folder. Each prefix ends in "/", so a neighbour such as "/tmpx/a" does
// not match "/tmp/".
struct AreaRow {
    u8 u8Area;
    const char *pszPrefix;
};

const AreaRow kAreas[] = {
    {EQM_AREA_SYS_CFG, "/home/sys_cfg/"},
    {EQM_AREA_LOG,     "/mnt/log/"},
    {EQM_AREA_TMP,     "/tmp/"},
    {EQM_AREA_USB,     "/mnt/usb/"},
};

// Read size of EquipCopyOpenFile, whose block comes from the heap instead of the stack.
constexpr u32 kCopyBlock = 4096;

/* Rebuilds the path from its names; false for "..", control characters or no room. */
bool Canonical(const char *pszPath, bool bFolder, char *pszOut, u32 u32OutSize)
{
    // A relative path is refused outright because there is no base folder to put it under.
    if (pszPath == nullptr || pszPath[0] != '/' || u32OutSize < 2) {
        return false;
    }
    u32 u32At = 0;
    const char *p = pszPath;
    while (*p != '\0') {
        while (*p == '/') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        const char *pszName = p;
        while (*p != '\0' && *p != '/') {
            const u8 u8Char = static_cast<u8>(*p);
            // The byte is compared unsigned, so characters from 0x80 up, as in UTF-8 names, pass;
            // a signed char would be negative and be refused here.
            if (u8Char < 0x20u || u8Char == 0x7Fu) {
                return false;
            }
            ++p;
        }
        const u32 u32Len = static_cast<u32>(p - pszName);
        if (u32Len == 1 && pszName[0] == '.') {
            continue;
        }
        // ".." is refused, not resolved. Names that merely start with dots, such as "..." or
        // "..a", are ordinary names and stay.
        if (u32Len == 2 && pszName[0] == '.' && pszName[1] == '.') {
            return false;
        }
        // Room is needed for the "/", the name and a closing NUL: with 256 bytes and nothing
        // written yet, a name of 254 characters just fits.
        if (u32At + 1 + u32Len + 1 > u32OutSize) {
            return false;
        }
        pszOut[u32At++] = '/';
        memcpy(pszOut + u32At, pszName, u32Len);
        u32At += u32Len;
    }
    if (bFolder) {
        if (u32At + 2 > u32OutSize) {
            return false;
        }
        pszOut[u32At++] = '/';
    }
    pszOut[u32At] = '\0';
    // A bare "/" is refused in both forms: as a file nothing was written (0), as a folder only the
    // slash was (1).
    return u32At > 1;
}

bool WithinAreas(const char *pszCanon, u8 u8Areas, bool bFolder)
{
    const size_t uLen = strlen(pszCanon);
    for (const AreaRow &row : kAreas) {
        if ((u8Areas & row.u8Area) == 0) {
            continue;
        }
        const size_t uPrefix = strlen(row.pszPrefix);
        // Only a folder may equal the prefix. A file given as "/tmp/" has become "/tmp" by now and
        // fails the comparison.
        if (strncmp(pszCanon, row.pszPrefix, uPrefix) == 0 && (uLen > uPrefix || bFolder)) {
            return true;
        }
    }
    return false;
}

/* No symbolic link from the root down; the last name, when it is there, of the right kind. */
bool NoLinksOnTheWay(const char *pszCanon, bool bFolder)
{
    char szPart[EQM_PATH_BUF];
    const size_t uLen = strlen(pszCanon);
    if (uLen >= sizeof(szPart)) {
        return false;
    }
    /* the end of the last name: a folder's trailing "/" follows it */
    const size_t uEnd = bFolder ? uLen - 1 : uLen;
    // Checks each leading part in turn, starting behind the root slash. "/tmp/a/" as a folder has
    // length 7 and uEnd 6, so "/tmp" (i = 4) and then "/tmp/a" (i = 6, the last) are looked at.
    for (size_t i = 1; i <= uEnd; ++i) {
        if (i != uEnd && pszCanon[i] != '/') {
            continue;
        }
        const bool bLast = (i == uEnd);
        memcpy(szPart, pszCanon, i);
        szPart[i] = '\0';
        struct stat stInfo;
        if (BRD_Lstat(szPart, &stInfo) != 0) {
            /* nothing further down exists either */
            return errno == ENOENT;
        }
        if (S_ISLNK(stInfo.st_mode)) {
            return false;
        }
        if (!bLast && !S_ISDIR(stInfo.st_mode)) {
            return false;
        }
        // An existing last name must match what was asked for, so a device, pipe or socket is
        // refused as a file.
        if (bLast && (bFolder ? !S_ISDIR(stInfo.st_mode) : !S_ISREG(stInfo.st_mode))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The order of the tests matters: szCanon holds text only once Canonical has succeeded, and the
// later tests read it. The result is built locally, so pszOut is left untouched on refusal.
u16 EquipConfinePath(const char *pszPath, u8 u8Areas, bool bFolder, char *pszOut, u32 u32OutSize)
{
    char szCanon[EQM_PATH_BUF];
    if (pszOut == nullptr || !Canonical(pszPath, bFolder, szCanon, sizeof(szCanon)) ||
        !WithinAreas(szCanon, u8Areas, bFolder) || !NoLinksOnTheWay(szCanon, bFolder) ||
        strlen(szCanon) + 1 > u32OutSize) {
        return EQM_ERR_PATH_REFUSED;
    }
    memcpy(pszOut, szCanon, strlen(szCanon) + 1);
    return 0;
}

FILE *EquipOpenFile(const char *pszPath, const char *pszMode)
{
    if (pszPath == nullptr || pszMode == nullptr) {
        return nullptr;
    }
    int iFlags = 0;
    // The stdio mode differs from the caller's only for "wx": O_EXCL already does the exclusive
    // part at the open, so fdopen gets plain "w".
    const char *pszStdio = pszMode;
    if (strcmp(pszMode, "r") == 0) {
        iFlags = O_RDONLY;
    } else if (strcmp(pszMode, "r+") == 0) {
        iFlags = O_RDWR;
    } else if (strcmp(pszMode, "a+") == 0) {
        iFlags = O_RDWR | O_CREAT | O_APPEND;
    } else if (strcmp(pszMode, "w") == 0) {
        iFlags = O_WRONLY | O_CREAT | O_TRUNC;
    } else if (strcmp(pszMode, "wx") == 0) {
        iFlags = O_WRONLY | O_CREAT | O_EXCL;
        pszStdio = "w";
    } else {
        return nullptr;
    }
    int iFd = BRD_Open(pszPath, iFlags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return nullptr;
    }
    struct stat stInfo;
    // The type is read from the descriptor, not the path, so it is that of the very file that was
    // opened.
    if (fstat(iFd, &stInfo) != 0 || !S_ISREG(stInfo.st_mode)) {
        close(iFd);
        return nullptr;
    }
    FILE *pFile = fdopen(iFd, pszStdio);
    // When fdopen fails the descriptor is still ours to close; on success it belongs to the stream
    // and goes with fclose.
    if (pFile == nullptr) {
        close(iFd);
    }
    return pFile;
}

// Bytes still waiting in the stream's buffer are not counted, so flush first when the file has
// just been written. The stream's position does not move.
long EquipFileSize(FILE *pFile)
{
    struct stat stInfo;
    if (pFile == nullptr || fstat(fileno(pFile), &stInfo) != 0) {
        return -1;
    }
    return static_cast<long>(stInfo.st_size);
}

// The source is rewound first, the destination is not. A source of 10000 bytes is read as 4096,
// 4096 and 1808, then 0 ends the loop; an empty source copies successfully.
bool EquipCopyOpenFile(FILE *pSource, FILE *pDest)
{
    u8 *pu8Block = static_cast<u8 *>(EQM_ALLOC(kCopyBlock));
    if (pu8Block == nullptr) {
        return false;
    }
    bool bOk = fseek(pSource, 0, SEEK_SET) == 0;
    while (bOk) {
        size_t uRead = fread(pu8Block, 1, kCopyBlock, pSource);
        if (uRead == 0) {
            // A read of 0 bytes is either the end of the file or an error, and ferror tells them
            // apart.
            bOk = ferror(pSource) == 0;
            break;
        }
        bOk = fwrite(pu8Block, 1, uRead, pDest) == uRead;
    }
    EQM_FREE(pu8Block);
    return bOk && fflush(pDest) == 0;
}

u16 EquipCopyFile(const char *pszSource, const char *pszDest)
{
    if (pszSource == nullptr || pszDest == nullptr || strcmp(pszSource, pszDest) == 0) {
        return EQM_ERR_COPY;
    }
    // The source is opened before the old destination is removed, so a missing source costs
    // nothing.
    FILE *pSource = EquipOpenFile(pszSource, "r");
    if (pSource == nullptr) {
        return EQM_ERR_COPY;
    }
    struct stat stDest;
    if (BRD_Lstat(pszDest, &stDest) == 0 && (S_ISDIR(stDest.st_mode) || BRD_Unlink(pszDest) != 0)) {
        fclose(pSource);
        return EQM_ERR_COPY;
    }
    FILE *pDest = EquipOpenFile(pszDest, "wx");
    bool bOk = pDest != nullptr && EquipCopyOpenFile(pSource, pDest);
    if (pDest != nullptr) {
        /* the copy must be on the medium before anyone relies on it */
        bOk = bOk && fflush(pDest) == 0 && fsync(fileno(pDest)) == 0;
        // fclose stands first so that it runs even when an earlier step failed; a close that fails
        // also fails the copy.
        bOk = (fclose(pDest) == 0) && bOk;
    }
    fclose(pSource);
    FILE *pCheck = bOk ? EquipOpenFile(pszDest, "r+") : nullptr;
    if (pCheck == nullptr) {
        return EQM_ERR_COPY;
    }
    fclose(pCheck);
    return 0;
}

// The folder part keeps its slash: for "/tmp/a" the slash is at index 4, so 5 characters are
// copied and "/tmp/" is synced. A path without a slash is refused.
u16 EquipSyncFolderOf(const char *pszPath)
{
    const char *pszSlash = (pszPath != nullptr) ? strrchr(pszPath, '/') : nullptr;
    char szFolder[EQM_PATH_BUF];
    if (pszSlash == nullptr || static_cast<size_t>(pszSlash - pszPath) + 2 > sizeof(szFolder)) {
        return EQM_ERR_COPY;
    }
    const size_t uLen = static_cast<size_t>(pszSlash - pszPath) + 1;
    memcpy(szFolder, pszPath, uLen);
    szFolder[uLen] = '\0';
    const int iFd = BRD_Open(szFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return EQM_ERR_COPY;
    }
    const bool bOk = fsync(iFd) == 0;
    close(iFd);
    return bOk ? 0 : EQM_ERR_COPY;
}
