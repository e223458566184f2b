/*
 * Setup runs once per process, and its outcome, success or failure, is kept in function-local
 * statics that later calls return. The board root has to be ready first, since the file helpers
 * pass board paths to the BRD_ calls, which work under the root set there. Between inputs a target
 * can then write, patch or remove files without building the root again.
 */
#include "fuzz_board.h"

#include <dirent.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "board.h"
#include "remove_tree.h"

namespace zevfuzz {

namespace {

std::string g_strRoot;

/* At exit the target's tasks may still write into the board (a log line, a
 * file they keep): the removal goes on past what it meets. */
void RemoveRoot()
{
    zevtest::RemoveTree(g_strRoot);
    g_strRoot.clear();
}

bool MakeRoot()
{
    const char *pszTmp = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X characters in
    // place, so the string must be writable and holds the real path afterwards.
    std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-fuzz-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        perror("fuzz board root");
        return false;
    }
    g_strRoot = tmpl;
    // Registered before the layout starts, so a root whose layout fails is still removed at exit.
    atexit(RemoveRoot);
    if (BRD_SetRoot(g_strRoot.c_str()) != 0 || BRD_Init() != 0) {
        fprintf(stderr, "cannot lay out the fuzz board in %s\n", g_strRoot.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool BoardReady()
{
    static const bool s_bReady = MakeRoot();
    return s_bReady;
}

bool PutBoardFile(const char *pszBoardPath, const u8 *pu8Data, size_t uSize)
{
    FILE *pFile = BRD_FOpen(pszBoardPath, "wb");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = uSize == 0 || fwrite(pu8Data, 1, uSize, pFile) == uSize;
    // Closing comes first in the test so that the file is closed even after a short write;
    // buffered data may also fail only here.
    return (fclose(pFile) == 0) && bOk;
}

bool PatchBoardFile(const char *pszBoardPath, size_t uOffset, const u8 *pu8Data, size_t uSize)
{
    // Unlike "wb", this mode neither truncates nor creates, so a missing file gives false.
    FILE *pFile = BRD_FOpen(pszBoardPath, "r+b");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = fseek(pFile, static_cast<long>(uOffset), SEEK_SET) == 0 &&
               (uSize == 0 || fwrite(pu8Data, 1, uSize, pFile) == uSize);
    return (fclose(pFile) == 0) && bOk;
}

void RemoveBoardFile(const char *pszBoardPath) { BRD_Unlink(pszBoardPath); }

void EmptyBoardDir(const char *pszBoardPath)
{
    DIR *pDir = BRD_OpenDir(pszBoardPath);
    if (pDir == nullptr) {
        return;
    }
    std::string dir(pszBoardPath);
    // Entry names are appended directly: "logs" becomes "logs/", while "logs/" stays as it is.
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        if (strcmp(pEntry->d_name, ".") != 0 && strcmp(pEntry->d_name, "..") != 0) {
            BRD_Unlink((dir + pEntry->d_name).c_str());
        }
    }
    closedir(pDir);
}

bool LeaveHostNetwork()
{
    // unshare moves only the calling thread, and the user namespace is refused once the process
    // has several threads, so call this before any are started.
    static const bool s_bLeft = [] {
        if (unshare(CLONE_NEWNET) == 0) {
            return true;
        }
        /* without root: a user namespace brings the right to a network namespace */
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) {
            return true;
        }
        perror("unshare of the network namespace");
        return false;
    }();
    return s_bLeft;
}

}  // namespace zevfuzz
