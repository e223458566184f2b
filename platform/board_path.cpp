/*
 * Board root and the one mapping of board paths onto it, with the file
 * services that take board paths.
 */
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

std::atomic<u32> g_u32RootEpoch{0};

/* A board root's folder held open: every absolute board path is opened,
 * made, renamed or removed beneath it by the kernel itself, so that no link
 * can take the call off the board between a check and the call. */
struct RootHandle {
    std::string root;
    int iFd = -1;
    RootHandle() = default;
    RootHandle(const RootHandle &) = delete;
    RootHandle &operator=(const RootHandle &) = delete;
    ~RootHandle()
    {
        if (iFd >= 0) {
            close(iFd);
        }
    }
};

using RootRef = std::shared_ptr<const RootHandle>;

/* The root folder of this process's board, opened once; a call still using
 * it when the root changes keeps it open until it is done. */
struct HeldRoot {
    std::mutex mtx;
    RootRef pHeld;
};

HeldRoot &Held() { return plat::Immortal<HeldRoot>(); }

RootRef OpenRoot(const char *pszRoot)
{
    auto pRoot = std::make_shared<RootHandle>();
    pRoot->root = pszRoot;
    pRoot->iFd = open(pszRoot, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return pRoot;
}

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

/* True when a folder holds the host's own system: it is /usr or /etc or a
 * folder above them, or its usr or etc is the host's folder itself (the same
 * device and inode: a bind mount of the host, a link to it). A board there
 * would have the unit write the host's files. */
bool HoldsHostSystem(const char *pszReal)
{
    const size_t len = strlen(pszReal);
    for (const char *pszSystem : {"/usr", "/etc"}) {
        char szSystem[PATH_MAX];
        if (realpath(pszSystem, szSystem) != nullptr && strncmp(szSystem, pszReal, len) == 0 &&
            (szSystem[len] == '/' || szSystem[len] == '\0')) {
            return true;
        }
        struct stat stHost {};
        struct stat stHere {};
        const std::string here = std::string(pszReal) + pszSystem;
        if (stat(pszSystem, &stHost) == 0 && stat(here.c_str(), &stHere) == 0 && stHost.st_dev == stHere.st_dev &&
            stHost.st_ino == stHere.st_ino) {
            return true;
        }
    }
    return false;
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
    if (len == 0 || len >= BRD_PATH_MAX - 64 || strcmp(szReal, "/") == 0 || !RootCharsSafe(szReal) ||
        strstr(szReal, "/./") != nullptr || strstr(szReal, "/../") != nullptr ||
        (len >= 3 && strcmp(szReal + len - 3, "/..") == 0) || (len >= 2 && strcmp(szReal + len - 2, "/.") == 0)) {
        fprintf(stderr, "board root \"%s\" refused: it must be a folder other than / with a plain path\n", pszDir);
        return 1;
    }
    if (HoldsHostSystem(szReal)) {
        fprintf(stderr, "board root \"%s\" refused: it holds the host's own /usr or /etc\n", pszDir);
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
    g_u32RootEpoch.fetch_add(1);
    setenv("ZEV_BOARD_ROOT", st.szRoot, 1);
    {
        /* a root set again may be a new folder of the same name */
        HeldRoot &held = Held();
        std::lock_guard<std::mutex> heldLock(held.mtx);
        held.pHeld.reset();
    }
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

u32 plat::BoardRootEpoch() { return g_u32RootEpoch.load(); }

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
     * to fit the caller's buffer; on the stack, as a path is mapped at every
     * file access: each segment comes with its slash, and one may trail. */
    const size_t rootLen = strlen(pszRoot);
    const size_t uMost = rootLen + strlen(pszBoardPath) + 2;
    char acLocal[4 * BRD_PATH_MAX];
    std::unique_ptr<char[]> pHeld;
    char *out = acLocal;
    if (uMost > sizeof(acLocal)) {
        pHeld.reset(new (std::nothrow) char[uMost]);
        if (pHeld == nullptr) {
            return 1;
        }
        out = pHeld.get();
    }
    memcpy(out, pszRoot, rootLen);
    size_t len = rootLen;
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
            /* back to the last slash, when that lies past the root */
            size_t cut = len;
            while (cut > 0 && out[cut - 1] != '/') {
                --cut;
            }
            if (cut > 0 && cut - 1 >= rootLen) {
                len = cut - 1;
            }
            continue;
        }
        out[len++] = '/';
        memcpy(out + len, pszStart, segLen);
        len += segLen;
    }
    if (bTrailingSlash && len > rootLen) {
        out[len++] = '/';
    }
    if (len + 1 > u32Size) {
        return 1;
    }
    memcpy(pszHostPath, out, len);
    pszHostPath[len] = '\0';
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

/* The held folder of the root given (this process's root, or another board's
 * for the tools that run one: opened for the call). */
RootRef RootFor(const char *pszRoot)
{
    HeldRoot &held = Held();
    {
        std::lock_guard<std::mutex> lock(held.mtx);
        if (held.pHeld && held.pHeld->root == pszRoot) {
            return held.pHeld;
        }
    }
    RootRef pRoot = OpenRoot(pszRoot);
    const char *pszOwn = BRD_Root();
    if (pRoot->iFd >= 0 && pszOwn != nullptr && strcmp(pszOwn, pszRoot) == 0) {
        std::lock_guard<std::mutex> lock(held.mtx);
        held.pHeld = pRoot;   /* a root not there yet is opened again next time */
    }
    return pRoot;
}

/* openat2 beneath the folder with the call's own flags: a link that would
 * leave it, or ".." above it, fails with EXDEV; so do absolute links, even
 * those that land on the board again (see OpenRel). */
int OpenAt2(int iDir, const char *pszRel, int iFlags, mode_t mode)
{
#ifdef SYS_openat2
    open_how stHow{};
    stHow.flags = static_cast<u64>(static_cast<unsigned>(iFlags));
    const bool bCreates = (iFlags & O_CREAT) != 0 || (iFlags & O_TMPFILE) == O_TMPFILE;
    stHow.mode = bCreates ? (mode & 07777u) : 0u;
    stHow.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int iTry = 0;; ++iTry) {
        const long lFd = syscall(SYS_openat2, iDir, pszRel, &stHow, sizeof(stHow));
        if (lFd >= 0) {
            return static_cast<int>(lFd);
        }
        /* EAGAIN: a rename elsewhere met the walk of ".."; the kernel asks for another go */
        if (errno != EINTR && !(errno == EAGAIN && iTry < 8)) {
            return -1;
        }
    }
#else
    (void)iDir;
    (void)pszRel;
    (void)iFlags;
    (void)mode;
    errno = ENOSYS;   /* no call that resolves beneath a folder: no write on the board at all */
    return -1;
#endif
}

std::deque<std::string> Names(const char *pszPath)
{
    std::deque<std::string> names;
    const char *p = pszPath;
    while (*p != '\0') {
        while (*p == '/') {
            ++p;
        }
        const char *pszStart = p;
        while (*p != '\0' && *p != '/') {
            ++p;
        }
        if (p != pszStart) {
            names.emplace_back(pszStart, static_cast<size_t>(p - pszStart));
        }
    }
    return names;
}

enum class Walk { kOnBoard, kOffBoard, kFailed };

/* The path beneath the root with each link on its way replaced by where it
 * leads, so that an absolute link that lands on the board again is followed
 * as before. Only a proposal: the kernel resolves the result beneath the
 * root once more. kOffBoard when a link leads off the board or above its
 * root; kFailed (errno ELOOP) for a chain of links without end. */
Walk FollowOnBoard(const RootHandle &root, std::string *pRel, bool bFollowLast)
{
    const bool bTrailingSlash = !pRel->empty() && pRel->back() == '/';
    std::deque<std::string> todo = Names(pRel->c_str());
    std::vector<std::string> done;
    std::string at;
    u32 u32Links = 0;
    bool bMissing = false;
    while (!todo.empty()) {
        std::string name = std::move(todo.front());
        todo.pop_front();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (done.empty()) {
                return Walk::kOffBoard;
            }
            done.pop_back();
            continue;
        }
        done.push_back(name);
        if (bMissing || (todo.empty() && !bFollowLast && !bTrailingSlash)) {
            continue;
        }
        at.clear();
        for (const std::string &part : done) {
            at += (at.empty() ? "" : "/") + part;
        }
        char szTarget[PATH_MAX];
        const ssize_t iLen = readlinkat(root.iFd, at.c_str(), szTarget, sizeof(szTarget) - 1);
        if (iLen < 0) {
            bMissing = (errno == ENOENT);   /* no link (EINVAL), or nothing further: the open tells */
            continue;
        }
        if (++u32Links > 40) {
            errno = ELOOP;
            return Walk::kFailed;
        }
        szTarget[iLen] = '\0';
        done.pop_back();
        const char *pszRest = szTarget;
        if (szTarget[0] == '/') {
            const size_t rootLen = root.root.size();
            if (strncmp(szTarget, root.root.c_str(), rootLen) != 0 ||
                (szTarget[rootLen] != '\0' && szTarget[rootLen] != '/')) {
                return Walk::kOffBoard;
            }
            done.clear();
            pszRest = szTarget + rootLen;
        }
        std::deque<std::string> target = Names(pszRest);
        todo.insert(todo.begin(), target.begin(), target.end());
    }
    pRel->clear();
    for (const std::string &part : done) {
        *pRel += (pRel->empty() ? "" : "/") + part;
    }
    if (bTrailingSlash && !pRel->empty()) {
        *pRel += '/';
    }
    return Walk::kOnBoard;
}

/* Opens a path relative to the root beneath it: -1 with errno, EXDEV when
 * the path leads off the board. The kernel answers EAGAIN to a ".." on the
 * way (in a link's target) whenever any rename on the host came during the
 * walk, so on a busy host a link that climbs may never open in a few tries:
 * its way is then followed here, which leaves no ".." for the kernel. */
int OpenRel(const RootHandle &root, std::string rel, int iFlags, mode_t mode)
{
    if (root.iFd < 0) {
        errno = ENOENT;
        return -1;
    }
    const bool bFollowLast = (iFlags & O_NOFOLLOW) == 0 && (iFlags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL);
    for (int iTry = 0; iTry < 4; ++iTry) {
        const int iFd = OpenAt2(root.iFd, rel.empty() ? "." : rel.c_str(), iFlags, mode);
        if (iFd >= 0 || (errno != EXDEV && errno != EAGAIN)) {
            return iFd;
        }
        const int iWhy = errno;
        std::string followed = rel;
        const Walk walk = FollowOnBoard(root, &followed, bFollowLast);
        if (walk == Walk::kFailed) {
            return -1;
        }
        if (walk == Walk::kOffBoard) {
            break;
        }
        if (followed == rel) {
            if (iWhy == EXDEV) {
                break;
            }
            errno = iWhy;   /* nothing left to follow: the kernel's answer stands */
            return -1;
        }
        rel = followed;
    }
    errno = EXDEV;
    return -1;
}

/* The folder part of a path relative to the root, and its last name ("."
 * for the root itself). */
std::string FolderOf(const std::string &rel, std::string *pName)
{
    std::string path = rel;
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    const size_t cut = path.rfind('/');
    *pName = (cut == std::string::npos) ? path : path.substr(cut + 1);
    if (pName->empty()) {
        *pName = ".";
    }
    return (cut == std::string::npos) ? std::string() : path.substr(0, cut);
}

/* A board path as a file service takes it: an absolute one beneath its root,
 * a relative one as given (it follows the current folder, which is on the
 * board). */
struct Mapped {
    bool bBeneath = false;
    RootRef pRoot;
    std::string rel;
    char szHost[BRD_PATH_MAX] = {0};
};

/* Maps one path for a file service; on failure errno is EFAULT or ENAMETOOLONG. */
bool Map(const char *pszPath, char (&szOut)[BRD_PATH_MAX])
{
    if (BRD_MapPath(pszPath, szOut, sizeof(szOut)) != 0) {
        errno = (pszPath == nullptr) ? EFAULT : ENAMETOOLONG;
        return false;
    }
    return true;
}

bool MapOn(const char *pszRoot, const char *pszPath, Mapped *pMapped)
{
    const u32 u32Ret = (pszRoot == nullptr) ? BRD_MapPath(pszPath, pMapped->szHost, sizeof(pMapped->szHost))
                                            : BRD_MapPathOn(pszRoot, pszPath, pMapped->szHost, sizeof(pMapped->szHost));
    if (u32Ret != 0) {
        errno = (pszPath == nullptr) ? EFAULT : ENAMETOOLONG;
        return false;
    }
    pMapped->bBeneath = (pszPath[0] == '/');
    if (!pMapped->bBeneath) {
        return true;
    }
    const char *pszRootUsed = (pszRoot != nullptr) ? pszRoot : BRD_Root();
    const size_t rootLen = (pszRootUsed != nullptr) ? strlen(pszRootUsed) : 0;
    if (pszRootUsed == nullptr || strncmp(pMapped->szHost, pszRootUsed, rootLen) != 0) {
        errno = ENOENT;   /* the root changed under the call */
        return false;
    }
    const char *pszRel = pMapped->szHost + rootLen;
    while (*pszRel == '/') {
        ++pszRel;
    }
    pMapped->rel = pszRel;
    pMapped->pRoot = RootFor(pszRootUsed);
    return true;
}

/* Opens the mapped path: -1 with errno, EXDEV when it leads off the board. */
int OpenMapped(const Mapped &path, int iFlags, mode_t mode)
{
    return path.bBeneath ? OpenRel(*path.pRoot, path.rel, iFlags, mode) : open(path.szHost, iFlags, mode);
}

/* Opens the folder of the mapped path (iFlags O_PATH, or O_RDONLY to sync
 * it) for a call on its last name. */
int OpenFolder(const Mapped &path, int iFlags, std::string *pName)
{
    if (path.bBeneath) {
        const std::string folder = FolderOf(path.rel, pName);
        return OpenRel(*path.pRoot, folder, iFlags | O_DIRECTORY | O_CLOEXEC, 0);
    }
    std::string host(path.szHost);
    const std::string folder = FolderOf(host, pName);
    return open(folder.empty() ? "." : folder.c_str(), iFlags | O_DIRECTORY | O_CLOEXEC);
}

/* A descriptor that closes with its owner. */
struct Fd {
    int iFd = -1;
    explicit Fd(int i) : iFd(i) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (iFd >= 0) {
            const int iErr = errno;
            close(iFd);
            errno = iErr;
        }
    }
    bool Ok() const { return iFd >= 0; }
};

/* The board path of a mapped path written plainly ("/" and its place
 * beneath the root; a relative one taken from the current folder), for the
 * board's watch; "" when it has none. */
std::string PlainBoardPath(const Mapped &path)
{
    if (path.bBeneath) {
        return "/" + path.rel;
    }
    char szCwd[PATH_MAX];
    char szBoardCwd[BRD_PATH_MAX];
    if (getcwd(szCwd, sizeof(szCwd)) == nullptr || BRD_UnmapPath(szCwd, szBoardCwd, sizeof(szBoardCwd)) != 0) {
        return "";
    }
    const std::string whole = std::string(szBoardCwd) + "/" + path.szHost;
    Mapped absolute;
    return MapOn(nullptr, whole.c_str(), &absolute) ? "/" + absolute.rel : "";
}

/* A change made: the board's watch counts it before the call returns. */
int Synced(int iRet)
{
    plat::BoardWatchSync();
    return iRet;
}

/* A file about to be opened for writing, for the board's watch: its plain
 * path, "" when the watch does not run. */
std::string WriterOpens(const Mapped &path, bool bChanges)
{
    std::string plain;
    if (bChanges && plat::BoardWatchOn()) {
        plain = PlainBoardPath(path);
        if (!plain.empty()) {
            plat::BoardWatchWriterOpens(plain.c_str());
        }
    }
    return plain;
}

/* The open's outcome for the board's watch. */
int WriterOpened(const std::string &plain, int iFd)
{
    if (iFd < 0 && !plain.empty()) {
        const int iErr = errno;
        plat::BoardWatchWriterFailed(plain.c_str());
        errno = iErr;
    }
    plat::BoardWatchFdHandedOut(iFd);
    return iFd;
}

/* A path that leads off the board: refused (EACCES) and recorded. */
void Refuse(const char *pszPath, const char *pszWhat, const char *pszHost)
{
    char szReal[PATH_MAX] = "?";
    if (realpath(pszHost, szReal) == nullptr) {
        snprintf(szReal, sizeof(szReal), "%s", "a place off the board");
    }
    /* the board's record first: whoever sees the console line finds it there */
    BRD_SimAppend("paths.log", "%s refused for %s: it leads off the board\n", pszPath, pszWhat);
    fprintf(stderr, "board path %s refused for %s: it leads off the board (%s)\n", pszPath, pszWhat, szReal);
    errno = EACCES;
}

/* A failure of the mapped path's resolution: recorded when it left the board. */
int Failed(const char *pszPath, const char *pszWhat, const Mapped &path)
{
    if (errno == EXDEV && path.bBeneath) {
        Refuse(pszPath, pszWhat, path.szHost);
    }
    return -1;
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

bool FlagsChange(int iFlags)
{
    return (iFlags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

/* The open flags of an fopen mode ("r", "w+", "ab", "wx", "re", ...). */
bool FlagsOfMode(const char *pszMode, int *piFlags)
{
    if (pszMode == nullptr) {
        errno = EINVAL;
        return false;
    }
    int iFlags = 0;
    switch (pszMode[0]) {
        case 'r':
            iFlags = O_RDONLY;
            break;
        case 'w':
            iFlags = O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case 'a':
            iFlags = O_WRONLY | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return false;
    }
    for (const char *p = pszMode + 1; *p != '\0' && *p != ','; ++p) {
        if (*p == '+') {
            iFlags = (iFlags & ~O_ACCMODE) | O_RDWR;
        } else if (*p == 'x') {
            iFlags |= O_EXCL;
        } else if (*p == 'e') {
            iFlags |= O_CLOEXEC;
        }
    }
    *piFlags = iFlags;
    return true;
}

/* Makes a folder and those above it beneath the root; one that is there (as
 * a folder on the board) is fine. */
int MkdirAllRel(const RootHandle &root, const std::string &rel, mode_t mode, u32 u32Depth)
{
    Fd there(OpenRel(root, rel, O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (there.Ok()) {
        return 0;
    }
    if (errno != ENOENT || u32Depth > BRD_PATH_MAX) {
        return -1;
    }
    std::string name;
    const std::string folder = FolderOf(rel, &name);
    Fd parent(OpenRel(root, folder, O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (!parent.Ok()) {
        if (errno != ENOENT || folder.empty() || MkdirAllRel(root, folder, mode, u32Depth + 1) != 0) {
            return -1;
        }
        parent.iFd = OpenRel(root, folder, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
        if (!parent.Ok()) {
            return -1;
        }
    }
    return (mkdirat(parent.iFd, name.c_str(), mode) == 0 || errno == EEXIST) ? 0 : -1;
}

}  // namespace

int BRD_OpenBeneath(const char *pszRoot, const char *pszBoardPath, int iFlags, mode_t mode)
{
    Mapped path;
    if (pszBoardPath == nullptr || pszBoardPath[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    return MapOn(pszRoot, pszBoardPath, &path) ? OpenRel(*path.pRoot, path.rel, iFlags, mode) : -1;
}

int BRD_OpenFolderBeneath(const char *pszRoot, const char *pszBoardPath, bool bReadable, std::string *pName)
{
    Mapped path;
    if (pszBoardPath == nullptr || pszBoardPath[0] != '/' || pName == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return MapOn(pszRoot, pszBoardPath, &path) ? OpenFolder(path, bReadable ? O_RDONLY : O_PATH, pName) : -1;
}

void BRD_NoteOffBoard(const char *pszBoardPath, const char *pszWhat)
{
    char szHost[BRD_PATH_MAX];
    if (Map(pszBoardPath, szHost)) {
        Refuse(pszBoardPath, pszWhat, szHost);
    }
    errno = EACCES;
}

FILE *BRD_FOpen(const char *pszPath, const char *pszMode)
{
    int iFlags = 0;
    if (!FlagsOfMode(pszMode, &iFlags)) {
        return nullptr;
    }
    const bool bChanges = FlagsChange(iFlags);
    if (!bChanges && !ReadChecked(pszPath)) {
        /* a plain read, as any reader of the board's files */
        char szHost[BRD_PATH_MAX];
        FILE *pFile = Map(pszPath, szHost) ? fopen(szHost, pszMode) : nullptr;
        plat::BoardWatchFdHandedOut(pFile != nullptr ? fileno(pFile) : -1);
        return pFile;
    }
    Mapped path;
    if (!MapOn(nullptr, pszPath, &path)) {
        return nullptr;
    }
    const std::string plain = WriterOpens(path, bChanges);
    const int iFd = WriterOpened(plain, OpenMapped(path, iFlags, 0666));
    if (iFd < 0) {
        (void)Failed(pszPath, bChanges ? "writing" : "reading", path);
        return nullptr;
    }
    FILE *pFile = fdopen(iFd, pszMode);
    if (pFile == nullptr) {
        const int iErr = errno;
        close(iFd);
        errno = iErr;
    }
    return pFile;
}

int BRD_Open(const char *pszPath, int iFlags, mode_t mode)
{
    if (BRD_SimDevIsNode(pszPath) && BRD_SimDevAbsent(pszPath)) {
        errno = ENOENT;   /* the node of a device the board does not have */
        return -1;
    }
    const bool bChanges = FlagsChange(iFlags);
    if (!bChanges && !ReadChecked(pszPath)) {
        char szHost[BRD_PATH_MAX];
        return WriterOpened("", Map(pszPath, szHost) ? open(szHost, iFlags, mode) : -1);
    }
    Mapped path;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    const std::string plain = WriterOpens(path, bChanges);
    const int iFd = WriterOpened(plain, OpenMapped(path, iFlags, mode));
    return (iFd >= 0) ? iFd : Failed(pszPath, bChanges ? "writing" : "reading", path);
}

int BRD_Unlink(const char *pszPath)
{
    /* the board can be told to refuse the removal of one file, to show a removal failing */
    const char *pszRefused = getenv("ZEV_SIM_REFUSE_REMOVE");
    if (pszRefused != nullptr && pszPath != nullptr && strcmp(pszRefused, pszPath) == 0) {
        errno = EIO;
        return -1;
    }
    Mapped path;
    std::string name;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd folder(OpenFolder(path, O_PATH, &name));
    if (!folder.Ok()) {
        return Failed(pszPath, "removal", path);
    }
    return Synced(unlinkat(folder.iFd, name.c_str(), 0));
}

int BRD_Rename(const char *pszFrom, const char *pszTo)
{
    Mapped from;
    Mapped to;
    std::string fromName;
    std::string toName;
    if (!MapOn(nullptr, pszFrom, &from) || !MapOn(nullptr, pszTo, &to)) {
        return -1;
    }
    Fd fromFolder(OpenFolder(from, O_PATH, &fromName));
    if (!fromFolder.Ok()) {
        return Failed(pszFrom, "renaming", from);
    }
    /* a rename within one folder (the usual temporary name) opens it once */
    std::string unused;
    const bool bSameFolder = from.bBeneath && to.bBeneath && from.pRoot == to.pRoot &&
                             FolderOf(from.rel, &unused) == FolderOf(to.rel, &toName);
    Fd toFolder(bSameFolder ? -1 : OpenFolder(to, O_PATH, &toName));
    if (!bSameFolder && !toFolder.Ok()) {
        return Failed(pszTo, "renaming", to);
    }
    return Synced(renameat(fromFolder.iFd, fromName.c_str(), bSameFolder ? fromFolder.iFd : toFolder.iFd, toName.c_str()));
}

int BRD_Mkdir(const char *pszPath, mode_t mode)
{
    Mapped path;
    std::string name;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd folder(OpenFolder(path, O_PATH, &name));
    if (!folder.Ok()) {
        return Failed(pszPath, "a new folder", path);
    }
    return Synced(mkdirat(folder.iFd, name.c_str(), mode));
}

int BRD_MkdirAll(const char *pszPath, mode_t mode) { return BRD_MkdirAllBeneath(nullptr, pszPath, mode); }

int BRD_MkdirAllBeneath(const char *pszRoot, const char *pszPath, mode_t mode)
{
    Mapped path;
    if (!MapOn(pszRoot, pszPath, &path)) {
        return -1;
    }
    if (path.bBeneath) {
        return Synced((MkdirAllRel(*path.pRoot, path.rel, mode, 0) == 0) ? 0 : Failed(pszPath, "a new folder", path));
    }
    char *pszHost = path.szHost;
    for (char *p = pszHost + 1; *p != '\0'; ++p) {
        if (*p != '/') {
            continue;
        }
        *p = '\0';
        if (mkdir(pszHost, mode) != 0 && errno != EEXIST) {
            return -1;
        }
        *p = '/';
    }
    return Synced((mkdir(pszHost, mode) == 0 || errno == EEXIST) ? 0 : -1);
}

int BRD_Rmdir(const char *pszPath)
{
    Mapped path;
    std::string name;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd folder(OpenFolder(path, O_PATH, &name));
    if (!folder.Ok()) {
        return Failed(pszPath, "removal", path);
    }
    return Synced(unlinkat(folder.iFd, name.c_str(), AT_REMOVEDIR));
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
    Mapped path;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd folder(OpenMapped(path, O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (!folder.Ok()) {
        return Failed(pszPath, "the working folder", path);
    }
    return fchdir(folder.iFd);
}

int BRD_Truncate(const char *pszPath, off_t length)
{
    Mapped path;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd file(OpenMapped(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!file.Ok()) {
        return Failed(pszPath, "writing", path);
    }
    return Synced(ftruncate(file.iFd, length));
}

int BRD_Chmod(const char *pszPath, mode_t mode)
{
    Mapped path;
    if (!MapOn(nullptr, pszPath, &path)) {
        return -1;
    }
    Fd file(OpenMapped(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!file.Ok()) {
        return Failed(pszPath, "a change of mode", path);
    }
    return Synced(fchmod(file.iFd, mode));
}

namespace {

bool WriteAllTo(int iFd, const void *pData, size_t uLen)
{
    const char *p = static_cast<const char *>(pData);
    return plat::MoveWhole(uLen, [&](size_t uDone) { return write(iFd, p + uDone, uLen - uDone); });
}

/* The temporary name of a whole-file write beside the file. */
bool WholeFileTemp(const Mapped &path, std::string *pTemp)
{
    const char *pszSlash = strrchr(path.szHost, '/');
    const char *pszName = (pszSlash != nullptr) ? pszSlash + 1 : path.szHost;
    if (pszName[0] == '\0') {
        errno = EISDIR;
        return false;
    }
    *pTemp = std::string(".") + pszName + ".tmp";
    if (strlen(path.szHost) + 5 >= BRD_PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

}  // namespace

void BRD_RemoveWholeFileTemp(const char *pszPath)
{
    Mapped path;
    std::string name;
    std::string temp;
    if (!MapOn(nullptr, pszPath, &path) || !WholeFileTemp(path, &temp)) {
        return;
    }
    Fd folder(OpenFolder(path, O_PATH, &name));
    if (!folder.Ok()) {
        (void)Failed(pszPath, "removal", path);
        return;
    }
    (void)Synced(unlinkat(folder.iFd, temp.c_str(), 0));
}

int BRD_WriteFileWhole(const char *pszPath, const void *pData, size_t uLen, mode_t mode, bool bKeepExisting)
{
    Mapped path;
    std::string name;
    std::string temp;
    if ((pData == nullptr && uLen != 0) || !MapOn(nullptr, pszPath, &path) || !WholeFileTemp(path, &temp)) {
        return -1;
    }
    /* readable: the folder is synced once the name is the new file's */
    Fd folder(OpenFolder(path, O_RDONLY, &name));
    if (!folder.Ok()) {
        return Failed(pszPath, "writing", path);
    }
    (void)unlinkat(folder.iFd, temp.c_str(), 0);   /* left by a write that was cut short */
    const int iFd = openat(folder.iFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (iFd < 0) {
        return -1;
    }
    bool bOk = WriteAllTo(iFd, pData, uLen) && fsync(iFd) == 0;
    bOk = (close(iFd) == 0) && bOk;
    int iRet = bOk ? 0 : -1;
    if (bOk && bKeepExisting) {
        /* a link never replaces a name that is there */
        if (linkat(folder.iFd, temp.c_str(), folder.iFd, name.c_str(), 0) != 0) {
            iRet = (errno == EEXIST) ? 1 : -1;
        }
        (void)unlinkat(folder.iFd, temp.c_str(), 0);
    } else if (bOk) {
        if (renameat(folder.iFd, temp.c_str(), folder.iFd, name.c_str()) != 0) {
            iRet = -1;
        }
    }
    if (iRet == -1) {
        const int iErr = errno;
        (void)unlinkat(folder.iFd, temp.c_str(), 0);
        errno = iErr;
        return Synced(-1);
    }
    if (iRet == 0 && fsync(folder.iFd) != 0) {
        return Synced(-1);
    }
    return Synced(iRet);
}

int BRD_OpenFolderOf(const char *pszBoardPath, char *pszName, size_t uNameSize)
{
    Mapped path;
    std::string name;
    if (pszName == nullptr || uNameSize == 0 || pszBoardPath == nullptr || pszBoardPath[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    if (!MapOn(nullptr, pszBoardPath, &path)) {
        return -1;
    }
    const int iFolder = OpenFolder(path, O_PATH, &name);
    if (iFolder < 0) {
        return Failed(pszBoardPath, "writing", path);
    }
    if (name.size() >= uNameSize) {
        close(iFolder);
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(pszName, name.c_str(), name.size() + 1);
    return iFolder;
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
