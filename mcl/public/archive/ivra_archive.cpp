/*
 * Archives through libarchive, copies and folder helpers over the board's
 * file services.
 */
#include "ivra_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"

namespace {

// Buffer size for packing and copying; the buffers are vectors, so they take heap and not task
// stack.
constexpr size_t kCopyChunk = 16 * 1024;

bool WriteAll(int iFd, const char *p, size_t len)
{
    // write may take less than it was given: of 16384 bytes with 10000 taken, p moves on by 10000
    // and 6384 remain. A return of 0 counts as failure, as the loop could otherwise run without
    // progress.
    while (len > 0) {
        ssize_t iDone = write(iFd, p, len);
        if (iDone <= 0) {
            return false;
        }
        p += iDone;
        len -= static_cast<size_t>(iDone);
    }
    return true;
}

std::string LastComponent(const std::string &path)
{
    // "/tmp/a" gives "a" and "a" gives itself, while "/tmp/a/" gives an empty string, which
    // IVRA_CopyFileToFolder refuses.
    size_t slash = path.find_last_of('/');
    return (slash == std::string::npos) ? path : path.substr(slash + 1);
}

std::string Trimmed(const char *pszFolder)
{
    std::string folder(pszFolder);
    // "/tmp/x//" becomes "/tmp/x". The size test keeps the root "/" as it is and keeps back() from
    // being called on an empty string.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

/* Regular files directly in the folder, in name order. */
bool ListFiles(const std::string &folder, std::vector<std::string> &names)
{
    DIR *pDir = BRD_OpenDir(folder.c_str());
    if (pDir == nullptr) {
        return false;
    }
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") == 0 || strcmp(pEnt->d_name, "..") == 0) {
            continue;
        }
        struct stat st;
        // lstat keeps symbolic links out of the list. An entry that cannot be examined is passed
        // over and does not fail the listing.
        if (BRD_Lstat((folder + "/" + pEnt->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.emplace_back(pEnt->d_name);
        }
    }
    closedir(pDir);
    // readdir promises no order, so sorting makes the member order repeatable. The comparison is
    // by character value: "B" comes before "a".
    std::sort(names.begin(), names.end());
    return true;
}

bool AddFile(struct archive *pArchive, const std::string &boardPath, const std::string &member)
{
    int iFd = BRD_Open(boardPath.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (iFd < 0) {
        return false;
    }
    struct stat st;
    // Type, size, mode and time come from the open descriptor, so header and content belong to the
    // same file even if the path is changed after the caller looked at it.
    if (fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(iFd);
        return false;
    }
    struct archive_entry *pEntry = archive_entry_new();
    archive_entry_set_pathname(pEntry, member.c_str());
    archive_entry_set_filetype(pEntry, AE_IFREG);
    archive_entry_set_perm(pEntry, st.st_mode & 0777);
    archive_entry_set_size(pEntry, st.st_size);
    archive_entry_set_mtime(pEntry, st.st_mtime, 0);
    // Anything but ARCHIVE_OK fails the member, a libarchive warning included.
    bool bOk = archive_write_header(pArchive, pEntry) == ARCHIVE_OK;
    archive_entry_free(pEntry);
    std::vector<char> buf(kCopyChunk);
    // Counts down the size given in the header: 20000 bytes go in as 16384 and then 3616. A file
    // that shrank meanwhile makes read return 0 with bytes still due, and the member fails,
    // because its content would be shorter than its header says.
    la_int64_t i64Left = st.st_size;
    while (bOk && i64Left > 0) {
        ssize_t iLen = read(iFd, buf.data(), buf.size());
        if (iLen <= 0) {
            bOk = false;
            break;
        }
        /* the file may grow while it is packed: the header's size is what goes in */
        if (iLen > i64Left) {
            iLen = static_cast<ssize_t>(i64Left);
        }
        bOk = archive_write_data(pArchive, buf.data(), static_cast<size_t>(iLen)) == iLen;
        i64Left -= iLen;
    }
    close(iFd);
    return bOk;
}

}  // namespace

u16 IVRA_ArchiveNameValid(const char *pszName)
{
    // Refusing a leading '.' also covers "." and "..", and a leading '-' could be taken for an
    // option by a command.
    if (pszName == nullptr || pszName[0] == '\0' || pszName[0] == '.' || pszName[0] == '-') {
        return 0;
    }
    size_t len = 0;
    for (const char *p = pszName; *p != '\0'; ++p, ++len) {
        char c = *p;
        bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '_' || c == '-';
        // len is the number of characters already accepted, so the 100th is tested with len 99 and
        // passes, while the 101st meets len 100 and is refused.
        if (!bOk || len >= IVRA_ARCHIVE_NAME_MAX) {
            return 0;
        }
    }
    return 1;
}

namespace {

/* A gzip-compressed tar writer on the open archive file. */
bool OpenGzipTar(struct archive *pArchive, int iFd)
{
    // The chain stops at the first failure. Filter and format have to be set before the open.
    // libarchive does not close a descriptor opened this way, so it stays with the caller until
    // CloseWriter.
    return pArchive != nullptr && archive_write_add_filter_gzip(pArchive) == ARCHIVE_OK &&
           archive_write_set_format_pax_restricted(pArchive) == ARCHIVE_OK &&
           archive_write_open_fd(pArchive, iFd) == ARCHIVE_OK;
}

/* Closes writer and file: false when either fails. */
bool CloseWriter(struct archive *pArchive, int iFd)
{
    bool bOk = true;
    if (pArchive != nullptr) {
        // Closing writes out the remaining compressed data and the end of the archive, so a full
        // disk may show up first here. It has to come before close(iFd).
        bOk = archive_write_close(pArchive) == ARCHIVE_OK;
        archive_write_free(pArchive);
    }
    // close stands on the left of && so that the descriptor is released also when the writer has
    // failed.
    return (close(iFd) == 0) && bOk;
}

/* The gzip tar of the folder's regular files; with a prefix ("folder") a
 * folder entry comes first and the members are "folder/file". */
u16 PackFolder(const char *pszArchive, const char *pszFolder, bool bPrefixed)
{
    if (pszArchive == nullptr || pszFolder == nullptr || pszFolder[0] != '/') {
        return 1;
    }
    std::string folder = Trimmed(pszFolder);
    std::vector<std::string> names;
    // The listing comes before the archive is opened, so a missing folder leaves an older archive
    // at that path untouched. With a prefix an empty folder is still packed, as its folder entry
    // alone.
    if (!ListFiles(folder, names) || (!bPrefixed && names.empty())) {
        return 1;
    }
    int iFd = BRD_Open(pszArchive, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (iFd < 0) {
        return 1;
    }
    struct stat stArchive;
    // stArchive is filled only when fstat succeeds. Otherwise bOk is false from the start and the
    // loop that compares with it does not run.
    const bool bKnowsItself = fstat(iFd, &stArchive) == 0;   /* else the archive could not be told apart */
    struct archive *pArchive = archive_write_new();
    bool bOk = bKnowsItself && OpenGzipTar(pArchive, iFd);
    // The trimmed folder "/tmp/pack" gives the prefix "tmp/pack/".
    const std::string prefix = bPrefixed ? folder.substr(1) + "/" : std::string();
    if (bOk && bPrefixed) {
        struct archive_entry *pEntry = archive_entry_new();
        archive_entry_set_pathname(pEntry, prefix.c_str());
        archive_entry_set_filetype(pEntry, AE_IFDIR);
        archive_entry_set_perm(pEntry, 0700);
        bOk = archive_write_header(pArchive, pEntry) == ARCHIVE_OK;
        archive_entry_free(pEntry);
    }
    for (size_t i = 0; bOk && i < names.size(); ++i) {
        std::string path = folder + "/" + names[i];
        struct stat st;
        // Device and inode identify the file however its path is written. The archive is in the
        // list when a file of its name existed before the call. If stat fails, AddFile decides
        // about the entry.
        if (BRD_Stat(path.c_str(), &st) == 0 && st.st_dev == stArchive.st_dev && st.st_ino == stArchive.st_ino) {
            continue;   /* the archive being written */
        }
        bOk = AddFile(pArchive, path, prefix + names[i]);
    }
    if (!CloseWriter(pArchive, iFd)) {
        bOk = false;
    }
    if (!bOk) {
        // The open has already truncated an older archive at this path, so after a failure here
        // neither the old nor a partial one remains.
        BRD_Unlink(pszArchive);
        return 1;
    }
    return 0;
}

}  // namespace

u16 IVRA_ArchiveFolder(const char *pszArchive, const char *pszFolder)
{
    return PackFolder(pszArchive, pszFolder, true);
}

u16 IVRA_ArchiveFolderFiles(const char *pszArchive, const char *pszFolder)
{
    return PackFolder(pszArchive, pszFolder, false);
}

u16 IVRA_ArchiveNamedFiles(const char *pszArchive, const char *pszFolder, const char *const *apszNames, u32 u32Count,
                           u32 *pu32Missing)
{
    // Reset before the argument checks, so a refused call does not leave an earlier count behind.
    if (pu32Missing != nullptr) {
        *pu32Missing = 0;
    }
    if (pszArchive == nullptr || pszFolder == nullptr || pszFolder[0] != '/' || (apszNames == nullptr && u32Count != 0)) {
        return 1;
    }
    const std::string folder = Trimmed(pszFolder);
    int iFd = BRD_Open(pszArchive, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (iFd < 0) {
        return 1;
    }
    struct archive *pArchive = archive_write_new();
    bool bOk = OpenGzipTar(pArchive, iFd);
    for (u32 i = 0; bOk && i < u32Count; ++i) {
        // A null entry becomes an empty name and is counted as missing like any other unusable
        // name.
        const std::string name = (apszNames[i] != nullptr) ? apszNames[i] : "";
        struct stat st;
        /* only plain names of the folder: nothing outside it is packed */
        const bool bPlain = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
        const std::string path = folder + "/" + name;
        // bPlain is tested first, so a name such as "../outside" is not even looked up. A name
        // refused here is only counted, but a file that passes and then fails in AddFile fails the
        // whole archive.
        if (!bPlain || BRD_Lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (pu32Missing != nullptr) {
                ++*pu32Missing;
            }
            continue;
        }
        bOk = AddFile(pArchive, path, name);
    }
    if (!CloseWriter(pArchive, iFd)) {
        bOk = false;
    }
    if (!bOk) {
        BRD_Unlink(pszArchive);
        return 1;
    }
    return 0;
}

u16 IVRA_ArchiveFileBzip2(const char *pszArchive, const char *pszFile)
{
    // The path "/" is refused because nothing would be left as member name once the slash is
    // dropped.
    if (pszArchive == nullptr || pszFile == nullptr || pszFile[0] != '/' || pszFile[1] == '\0') {
        return 1;
    }
    int iFd = BRD_Open(pszArchive, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (iFd < 0) {
        return 1;
    }
    struct archive *pArchive = archive_write_new();
    bool bOk = pArchive != nullptr && archive_write_add_filter_bzip2(pArchive) == ARCHIVE_OK &&
               archive_write_set_format_pax_restricted(pArchive) == ARCHIVE_OK &&
               archive_write_open_fd(pArchive, iFd) == ARCHIVE_OK;
    // The source is first opened here, after the archive was created, so a missing source also
    // costs an older archive at that path.
    bOk = bOk && AddFile(pArchive, pszFile, pszFile + 1);
    if (!CloseWriter(pArchive, iFd)) {
        bOk = false;
    }
    if (!bOk) {
        BRD_Unlink(pszArchive);
        return 1;
    }
    return 0;
}

u16 IVRA_CopyFileToFolder(const char *pszFile, const char *pszFolder)
{
    if (pszFile == nullptr || pszFolder == nullptr) {
        return 1;
    }
    std::string name = LastComponent(pszFile);
    if (name.empty() || name == "." || name == "..") {
        return 1;
    }
    int iIn = BRD_Open(pszFile, O_RDONLY, 0);
    if (iIn < 0) {
        return 1;
    }
    struct stat st;
    // Checked before the target is touched: a refused source leaves the old file in the folder as
    // it was.
    if (fstat(iIn, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(iIn);
        return 1;
    }
    std::string target = Trimmed(pszFolder) + "/" + name;
    // Unlinking first and creating with O_EXCL gives a new file, so nothing is written through a
    // link or into another name of the old file. The result is not needed: if the name is still
    // taken, by a folder for example, the open fails.
    BRD_Unlink(target.c_str());
    int iOut = BRD_Open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (iOut < 0) {
        close(iIn);
        return 1;
    }
    std::vector<char> buf(kCopyChunk);
    bool bOk = true;
    for (;;) {
        ssize_t iLen = read(iIn, buf.data(), buf.size());
        if (iLen < 0) {
            bOk = false;
            break;
        }
        if (iLen == 0) {
            break;
        }
        if (!WriteAll(iOut, buf.data(), static_cast<size_t>(iLen))) {
            bOk = false;
            break;
        }
    }
    close(iIn);
    // A delayed write error may be reported only by close, so its result counts towards the copy.
    if (close(iOut) != 0) {
        bOk = false;
    }
    if (!bOk) {
        BRD_Unlink(target.c_str());
        return 1;
    }
    return 0;
}

u16 IVRA_RemoveTree(const char *pszPath)
{
    if (pszPath == nullptr) {
        return 1;
    }
    struct stat st;
    if (BRD_Lstat(pszPath, &st) != 0) {
        // Nothing there counts as success, which lets IVRA_MakeFreshFolder work on a name not yet
        // used.
        return (errno == ENOENT) ? 0 : 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        return (BRD_Unlink(pszPath) == 0) ? 0 : 1;
    }
    std::string folder = Trimmed(pszPath);
    DIR *pDir = BRD_OpenDir(folder.c_str());
    if (pDir == nullptr) {
        return 1;
    }
    // The names are collected and the folder closed before anything is removed, so entries do not
    // vanish under readdir and the recursion holds no folder open at each level.
    std::vector<std::string> entries;
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") != 0 && strcmp(pEnt->d_name, "..") != 0) {
            entries.emplace_back(pEnt->d_name);
        }
    }
    closedir(pDir);
    u16 u16Ret = 0;
    for (const std::string &entry : entries) {
        // A failure is kept in the result but the other entries are still removed. The rmdir then
        // fails as well if something is left inside.
        u16Ret |= IVRA_RemoveTree((folder + "/" + entry).c_str());
    }
    if (BRD_Rmdir(folder.c_str()) != 0) {
        u16Ret = 1;
    }
    return u16Ret;
}

u16 IVRA_MakeFreshFolder(const char *pszPath)
{
    // A null path already returns 1 here, so it does not reach BRD_Mkdir. A missing parent folder
    // passes this step and fails at the mkdir.
    if (IVRA_RemoveTree(pszPath) != 0) {
        return 1;
    }
    return (BRD_Mkdir(pszPath, 0700) == 0) ? 0 : 1;
}
