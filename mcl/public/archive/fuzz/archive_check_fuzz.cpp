/*
 * Fuzz target: the package member check on arbitrary bytes, as a gzip tar
 * (first input byte even) or a zip (odd). The check writes nothing, and it
 * passes an archive exactly when the checked unpack takes it whole.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_archive.h"
#include "ivra_unpack.h"

namespace {

// Depth-first walk that examines entries with lstat, so a symbolic link is seen as a link and
// fails the walk instead of being followed. An entry of another type, or one that cannot be opened
// or examined, clears bOk, and the false passes up through the recursion.
bool OnlyFilesAndFolders(const std::string &folder, unsigned uDepth)
{
    DIR *pDir = BRD_OpenDir(folder.c_str());
    if (pDir == nullptr) {
        return false;
    }
    // The top folder has depth 0. A member name of 255 characters holds at most 128 parts
    // ("a/a/..."), so a folder the unpack made lies well below this limit.
    bool bOk = uDepth < 200;
    for (struct dirent *pEnt = readdir(pDir); bOk && pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") == 0 || strcmp(pEnt->d_name, "..") == 0) {
            continue;
        }
        const std::string path = folder + "/" + pEnt->d_name;
        struct stat st;
        bOk = BRD_Lstat(path.c_str(), &st) == 0 &&
              (S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && OnlyFilesAndFolders(path, uDepth + 1)));
    }
    closedir(pDir);
    return bOk;
}

/* The names in the board's /tmp. */
std::set<std::string> TmpNames()
{
    std::set<std::string> names;
    DIR *pDir = BRD_OpenDir("/tmp");
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        names.insert(pEnt->d_name);
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    // Evaluated on the first input alone; when the setup fails, each later input returns at once.
    static const bool s_bReady = zevfuzz::BoardReady() && BRD_MkdirAll("/tmp", 0755) == 0;
    if (!s_bReady || uSize < 1) {
        return 0;
    }
    FILE *pFile = BRD_FOpen("/tmp/a", "wb");
    if (pFile == nullptr) {
        return 0;
    }
    (void)fwrite(pData + 1, 1, uSize - 1, pFile);
    fclose(pFile);
    if (IVRA_MakeFreshFolder("/tmp/u") != 0) {
        return 0;
    }
    const u8 u8Kind = (pData[0] & 1) ? IVRA_UNPACK_ZIP : IVRA_UNPACK_TAR_GZ;
    // Taken after /tmp/a and /tmp/u exist, so both names are in either set and the comparison
    // shows just what the check added or removed.
    const std::set<std::string> before = TmpNames();
    const u16 u16Check = IVRA_UnpackCheck("/tmp/a", u8Kind, IVRA_UNPACK_BYTES_MAX);
    DIR *pDir = BRD_OpenDir("/tmp/u");
    // Starts false when the folder cannot be opened, so a vanished /tmp/u traps as well.
    bool bEmpty = pDir != nullptr;
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        bEmpty = bEmpty && (strcmp(pEnt->d_name, ".") == 0 || strcmp(pEnt->d_name, "..") == 0);
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    if (!bEmpty || TmpNames() != before) {
        __builtin_trap();   /* the check wrote something */
    }
    const u16 u16Unpack = IVRA_UnpackChecked("/tmp/a", u8Kind, "/tmp/u");
    // Both calls return 0 or 1, so the verdicts compare directly. When both refuse, whatever was
    // written before the refusal must still be plain files and folders.
    if (u16Check != u16Unpack || !OnlyFilesAndFolders("/tmp/u", 0)) {
        __builtin_trap();
    }
    (void)IVRA_RemoveTree("/tmp/u");
    return 0;
}
