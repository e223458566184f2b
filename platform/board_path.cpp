/*
 * Board root and the one mapping of board paths onto it, with the file
 * services that take board paths.
 */
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace {

struct RootState {
    std::mutex mtx;
    bool bResolved = false;
    char szRoot[BRD_PATH_MAX] = {0};
};

RootState &Root() { return plat::Immortal<RootState>(); }

/* The root is spliced into shell commands, so it may hold only plain path characters. */
bool RootCharsSafe(const char *pszDir)
{
    for (const char *p = pszDir; *p != '\0'; ++p) {
        char c = *p;
        bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                   c == '_' || c == '-' || c == '.' || c == '+';
        if (!bOk) {
            return false;
        }
    }
    return true;
}

u32 Resolve(const char *pszDir, char *pszOut)
{
    if (pszDir == nullptr || pszDir[0] == '\0') {
        return 1;
    }
    char szReal[PATH_MAX];
    if (realpath(pszDir, szReal) == nullptr) {
        /* not there yet: take it as given, made absolute */
        if (pszDir[0] == '/') {
            snprintf(szReal, sizeof(szReal), "%s", pszDir);
        } else {
            char szCwd[PATH_MAX];
            if (getcwd(szCwd, sizeof(szCwd)) == nullptr) {
                return 1;
            }
            if (snprintf(szReal, sizeof(szReal), "%s/%s", szCwd, pszDir) >= static_cast<int>(sizeof(szReal))) {
                return 1;
            }
        }
    }
    size_t len = strlen(szReal);
    while (len > 1 && szReal[len - 1] == '/') {
        szReal[--len] = '\0';
    }
    if (len == 0 || len >= BRD_PATH_MAX - 64 || strcmp(szReal, "/") == 0 || !RootCharsSafe(szReal)) {
        fprintf(stderr, "board root \"%s\" refused: it must be a folder other than / with a plain path\n", pszDir);
        return 1;
    }
    memcpy(pszOut, szReal, len + 1);
    return 0;
}

}  // namespace

u32 BRD_SetRoot(const char *pszHostDir)
{
    RootState &st = Root();
    std::lock_guard<std::mutex> lock(st.mtx);
    char szRoot[BRD_PATH_MAX] = {0};
    if (Resolve(pszHostDir, szRoot) != 0) {
        return 1;
    }
    memcpy(st.szRoot, szRoot, sizeof(szRoot));
    st.bResolved = true;
    setenv("ZEV_BOARD_ROOT", st.szRoot, 1);
    return 0;
}

const char *BRD_Root(void)
{
    RootState &st = Root();
    std::lock_guard<std::mutex> lock(st.mtx);
    if (!st.bResolved) {
        st.bResolved = true;
        if (Resolve(getenv("ZEV_BOARD_ROOT"), st.szRoot) != 0) {
            st.szRoot[0] = '\0';
        }
    }
    return (st.szRoot[0] != '\0') ? st.szRoot : nullptr;
}

u32 BRD_MapPath(const char *pszBoardPath, char *pszHostPath, u32 u32Size)
{
    return BRD_MapPathOn(BRD_Root(), pszBoardPath, pszHostPath, u32Size);
}

u32 BRD_MapPathOn(const char *pszRoot, const char *pszBoardPath, char *pszHostPath, u32 u32Size)
{
    if (pszBoardPath == nullptr || pszHostPath == nullptr || u32Size == 0) {
        return 1;
    }
    pszHostPath[0] = '\0';
    if (pszBoardPath[0] != '/') {
        /* relative to the current directory, which lies on the board */
        size_t len = strlen(pszBoardPath);
        if (len >= u32Size) {
            return 1;
        }
        memcpy(pszHostPath, pszBoardPath, len + 1);
        return 0;
    }
    if (pszRoot == nullptr) {
        return 1;
    }
    /* Lexical normalisation: "." is dropped, ".." climbs but never above the
     * root, a trailing slash stays. Built apart, so that only the result has
     * to fit the caller's buffer. */
    std::string out(pszRoot);
    const size_t rootLen = out.size();
    const char *p = pszBoardPath;
    bool bTrailingSlash = false;
    while (*p != '\0') {
        while (*p == '/') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        const char *pszStart = p;
        while (*p != '\0' && *p != '/') {
            ++p;
        }
        size_t segLen = static_cast<size_t>(p - pszStart);
        bTrailingSlash = (*p == '/');
        if (segLen == 1 && pszStart[0] == '.') {
            continue;
        }
        if (segLen == 2 && pszStart[0] == '.' && pszStart[1] == '.') {
            size_t cut = out.rfind('/');
            if (cut != std::string::npos && cut >= rootLen) {
                out.resize(cut);
            }
            continue;
        }
        out += '/';
        out.append(pszStart, segLen);
    }
    if (bTrailingSlash && out.size() > rootLen) {
        out += '/';
    }
    if (out.size() + 1 > u32Size) {
        return 1;
    }
    memcpy(pszHostPath, out.c_str(), out.size() + 1);
    return 0;
}

u32 BRD_UnmapPath(const char *pszHostPath, char *pszBoardPath, u32 u32Size)
{
    const char *pszRoot = BRD_Root();
    if (pszHostPath == nullptr || pszBoardPath == nullptr || u32Size == 0 || pszRoot == nullptr) {
        return 1;
    }
    char szReal[PATH_MAX];
    if (realpath(pszHostPath, szReal) == nullptr) {
        return 1;
    }
    size_t rootLen = strlen(pszRoot);
    if (strncmp(szReal, pszRoot, rootLen) != 0 || (szReal[rootLen] != '\0' && szReal[rootLen] != '/')) {
        return 1;
    }
    const char *pszRest = (szReal[rootLen] == '\0') ? "/" : szReal + rootLen;
    if (strlen(pszRest) >= u32Size) {
        return 1;
    }
    snprintf(pszBoardPath, u32Size, "%s", pszRest);
    return 0;
}

namespace {

/* The root folder held open, for resolving paths beneath it. */
struct RootFolder {
    std::mutex mtx;
    std::string root;
    int iFd = -1;
};

/* 1 when the kernel resolves the path (or its nearest folder that exists)
 * beneath the root without leaving it: one system call where realpath reads
 * every folder's link. 0 when it cannot tell (a link the kernel does not
 * follow beneath a folder, such as an absolute one; an older kernel): the
 * caller then resolves the path itself. */
int ResolvesBeneath(const char *pszRoot, const char *pszHostPath)
{
#ifdef SYS_openat2
    const size_t rootLen = strlen(pszRoot);
    if (strncmp(pszHostPath, pszRoot, rootLen) != 0 || (pszHostPath[rootLen] != '/' && pszHostPath[rootLen] != '\0')) {
        return 0;
    }
    RootFolder &folder = plat::Immortal<RootFolder>();
    std::lock_guard<std::mutex> lock(folder.mtx);
    if (folder.iFd < 0 || folder.root != pszRoot) {
        if (folder.iFd >= 0) {
            close(folder.iFd);
        }
        folder.root = pszRoot;
        folder.iFd = open(pszRoot, O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder.iFd < 0) {
            return 0;
        }
    }
    std::string rel(pszHostPath + rootLen);
    for (;;) {
        while (!rel.empty() && rel.front() == '/') {
            rel.erase(0, 1);
        }
        if (rel.empty()) {
            return 1;   /* the root itself */
        }
        open_how stHow{};
        stHow.flags = O_PATH | O_CLOEXEC;
        stHow.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long lFd = syscall(SYS_openat2, folder.iFd, rel.c_str(), &stHow, sizeof(stHow));
        if (lFd >= 0) {
            close(static_cast<int>(lFd));
            return 1;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            return 0;
        }
        while (!rel.empty() && rel.back() == '/') {
            rel.pop_back();
        }
        const size_t cut = rel.rfind('/');
        rel.resize(cut == std::string::npos ? 0 : cut);
    }
#else
    (void)pszRoot;
    (void)pszHostPath;
    return 0;
#endif
}

}  // namespace

bool BRD_HostPathOnBoard(const char *pszHostPath)
{
    const char *pszRoot = BRD_Root();
    if (pszHostPath == nullptr || pszRoot == nullptr) {
        return false;
    }
    if (ResolvesBeneath(pszRoot, pszHostPath) == 1) {
        return true;
    }
    /* the real place of the path, or of its nearest folder that exists */
    std::string path(pszHostPath);
    char szReal[PATH_MAX];
    for (;;) {
        if (realpath(path.c_str(), szReal) != nullptr) {
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            return false;
        }
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        size_t cut = path.rfind('/');
        if (cut == std::string::npos || cut == 0) {
            return false;
        }
        path.resize(cut);
    }
    const size_t rootLen = strlen(pszRoot);
    return strncmp(szReal, pszRoot, rootLen) == 0 && (szReal[rootLen] == '\0' || szReal[rootLen] == '/');
}

namespace {

/* Maps one path for a file service; on failure errno is ENOENT. */
bool Map(const char *pszPath, char (&szOut)[BRD_PATH_MAX])
{
    if (BRD_MapPath(pszPath, szOut, sizeof(szOut)) != 0) {
        errno = (pszPath == nullptr) ? EFAULT : ENAMETOOLONG;
        return false;
    }
    return true;
}

/* Maps a path that is to be changed (or, for a device or settings file,
 * read): an absolute board path whose real place, after its links, leaves
 * the board root is refused (EACCES) and recorded. */
bool MapChecked(const char *pszPath, const char *pszWhat, char (&szOut)[BRD_PATH_MAX])
{
    if (!Map(pszPath, szOut)) {
        return false;
    }
    if (pszPath[0] != '/' || BRD_HostPathOnBoard(szOut)) {
        return true;
    }
    char szReal[PATH_MAX] = "?";
    if (realpath(szOut, szReal) == nullptr) {
        snprintf(szReal, sizeof(szReal), "%s", "a place off the board");
    }
    /* the board's record first: whoever sees the console line finds it there */
    BRD_SimAppend("paths.log", "%s refused for %s: it leads off the board\n", pszPath, pszWhat);
    fprintf(stderr, "board path %s refused for %s: it leads off the board (%s)\n", pszPath, pszWhat, szReal);
    errno = EACCES;
    return false;
}

/* Reads of these files are checked too: the board's devices and settings. */
bool ReadChecked(const char *pszPath)
{
    const char *const apszPrefixes[] = {"/dev/", "/sys/", "/proc/", "/home/sys_cfg/", "/mnt/config/"};
    if (pszPath == nullptr) {
        return false;
    }
    for (const char *pszPrefix : apszPrefixes) {
        if (strncmp(pszPath, pszPrefix, strlen(pszPrefix)) == 0) {
            return true;
        }
    }
    return false;
}

bool ModeChanges(const char *pszMode)
{
    return pszMode != nullptr && (strpbrk(pszMode, "wa+") != nullptr);
}

bool FlagsChange(int iFlags)
{
    return (iFlags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

}  // namespace

FILE *BRD_FOpen(const char *pszPath, const char *pszMode)
{
    char szHost[BRD_PATH_MAX];
    bool bChecked = ModeChanges(pszMode) || ReadChecked(pszPath);
    bool bOk = bChecked ? MapChecked(pszPath, ModeChanges(pszMode) ? "writing" : "reading", szHost) : Map(pszPath, szHost);
    return bOk ? fopen(szHost, pszMode) : nullptr;
}

int BRD_Open(const char *pszPath, int iFlags, mode_t mode)
{
    if (BRD_SimDevIsNode(pszPath) && BRD_SimDevAbsent(pszPath)) {
        errno = ENOENT;   /* the node of a device the board does not have */
        return -1;
    }
    char szHost[BRD_PATH_MAX];
    bool bChecked = FlagsChange(iFlags) || ReadChecked(pszPath);
    bool bOk = bChecked ? MapChecked(pszPath, FlagsChange(iFlags) ? "writing" : "reading", szHost) : Map(pszPath, szHost);
    return bOk ? open(szHost, iFlags, mode) : -1;
}

int BRD_Unlink(const char *pszPath)
{
    char szHost[BRD_PATH_MAX];
    return MapChecked(pszPath, "removal", szHost) ? unlink(szHost) : -1;
}

int BRD_Rename(const char *pszFrom, const char *pszTo)
{
    char szFrom[BRD_PATH_MAX];
    char szTo[BRD_PATH_MAX];
    return (MapChecked(pszFrom, "renaming", szFrom) && MapChecked(pszTo, "renaming", szTo)) ? rename(szFrom, szTo) : -1;
}

int BRD_Mkdir(const char *pszPath, mode_t mode)
{
    char szHost[BRD_PATH_MAX];
    return MapChecked(pszPath, "a new folder", szHost) ? mkdir(szHost, mode) : -1;
}

int BRD_MkdirAll(const char *pszPath, mode_t mode)
{
    char szHost[BRD_PATH_MAX];
    if (!MapChecked(pszPath, "a new folder", szHost)) {
        return -1;
    }
    for (char *p = szHost + 1; *p != '\0'; ++p) {
        if (*p != '/') {
            continue;
        }
        *p = '\0';
        if (mkdir(szHost, mode) != 0 && errno != EEXIST) {
            return -1;
        }
        *p = '/';
    }
    return (mkdir(szHost, mode) == 0 || errno == EEXIST) ? 0 : -1;
}

int BRD_Rmdir(const char *pszPath)
{
    char szHost[BRD_PATH_MAX];
    return MapChecked(pszPath, "removal", szHost) ? rmdir(szHost) : -1;
}

int BRD_Stat(const char *pszPath, struct stat *pstStat)
{
    char szHost[BRD_PATH_MAX];
    return Map(pszPath, szHost) ? stat(szHost, pstStat) : -1;
}

int BRD_Lstat(const char *pszPath, struct stat *pstStat)
{
    char szHost[BRD_PATH_MAX];
    return Map(pszPath, szHost) ? lstat(szHost, pstStat) : -1;
}

int BRD_Access(const char *pszPath, int iMode)
{
    char szHost[BRD_PATH_MAX];
    return Map(pszPath, szHost) ? access(szHost, iMode) : -1;
}

int BRD_Chdir(const char *pszPath)
{
    char szHost[BRD_PATH_MAX];
    return MapChecked(pszPath, "the working folder", szHost) ? chdir(szHost) : -1;
}

int BRD_Truncate(const char *pszPath, off_t length)
{
    char szHost[BRD_PATH_MAX];
    return MapChecked(pszPath, "writing", szHost) ? truncate(szHost, length) : -1;
}

namespace {

int SyncHostFolder(const char *pszHostFolder)
{
    const int iFd = open(pszHostFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0) {
        return -1;
    }
    const int iRet = fsync(iFd);
    close(iFd);
    return iRet;
}

bool WriteAllTo(int iFd, const void *pData, size_t uLen)
{
    const char *p = static_cast<const char *>(pData);
    while (uLen > 0) {
        const ssize_t iDone = write(iFd, p, uLen);
        if (iDone < 0 && errno == EINTR) {
            continue;
        }
        if (iDone <= 0) {
            return false;
        }
        p += iDone;
        uLen -= static_cast<size_t>(iDone);
    }
    return true;
}

/* The folder of a host path and the temporary name of a whole-file write beside it. */
bool WholeFileTemp(const char *pszHost, std::string *pFolder, std::string *pTemp)
{
    const char *pszSlash = strrchr(pszHost, '/');
    if (pszSlash == nullptr || pszSlash[1] == '\0') {
        errno = EISDIR;
        return false;
    }
    *pFolder = std::string(pszHost, static_cast<size_t>(pszSlash - pszHost) + 1);
    *pTemp = *pFolder + "." + (pszSlash + 1) + ".tmp";
    if (pTemp->size() >= BRD_PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

}  // namespace

void BRD_RemoveWholeFileTemp(const char *pszPath)
{
    char szHost[BRD_PATH_MAX];
    std::string folder;
    std::string temp;
    if (MapChecked(pszPath, "removal", szHost) && WholeFileTemp(szHost, &folder, &temp)) {
        (void)unlink(temp.c_str());
    }
}

int BRD_WriteFileWhole(const char *pszPath, const void *pData, size_t uLen, mode_t mode, bool bKeepExisting)
{
    char szHost[BRD_PATH_MAX];
    std::string folder;
    std::string temp;
    if ((pData == nullptr && uLen != 0) || !MapChecked(pszPath, "writing", szHost) ||
        !WholeFileTemp(szHost, &folder, &temp)) {
        return -1;
    }
    (void)unlink(temp.c_str());   /* left by a write that was cut short */
    const int iFd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (iFd < 0) {
        return -1;
    }
    bool bOk = WriteAllTo(iFd, pData, uLen) && fsync(iFd) == 0;
    bOk = (close(iFd) == 0) && bOk;
    int iRet = bOk ? 0 : -1;
    if (bOk && bKeepExisting) {
        /* a link never replaces a name that is there */
        if (link(temp.c_str(), szHost) != 0) {
            iRet = (errno == EEXIST) ? 1 : -1;
        }
        (void)unlink(temp.c_str());
    } else if (bOk) {
        if (rename(temp.c_str(), szHost) != 0) {
            iRet = -1;
        }
    }
    if (iRet == -1) {
        const int iErr = errno;
        (void)unlink(temp.c_str());
        errno = iErr;
        return -1;
    }
    if (iRet == 0 && SyncHostFolder(folder.c_str()) != 0) {
        return -1;
    }
    return iRet;
}

DIR *BRD_OpenDir(const char *pszPath)
{
    char szHost[BRD_PATH_MAX];
    return Map(pszPath, szHost) ? opendir(szHost) : nullptr;
}

key_t BRD_Ftok(const char *pszPath, int iProjectId)
{
    char szHost[BRD_PATH_MAX];
    return Map(pszPath, szHost) ? ftok(szHost, iProjectId) : static_cast<key_t>(-1);
}
