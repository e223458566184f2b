/* The checked unpacker (see ivra_unpack.h), through libarchive and the board's file services. */
#include "ivra_unpack.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

/* The member's name as it goes beneath the folder; empty when it is refused. */
std::string CleanName(const char *pszName, bool &bTop)
{
    bTop = false;
    if (pszName == nullptr) {
        return std::string();
    }
    std::string name(pszName);
    while (name.compare(0, 2, "./") == 0) {
        name.erase(0, 2);
        while (!name.empty() && name[0] == '/') {
            name.erase(0, 1);   /* ".//x" as tar may write it */
        }
    }
    if (name.empty() || name == ".") {
        bTop = pszName[0] == '.';   /* the package's own top folder */
        return std::string();
    }
    if (name.back() == '/') {
        name.pop_back();
    }
    if (name.empty() || name.size() > IVRA_UNPACK_NAME_MAX || name[0] == '/') {
        return std::string();
    }
    size_t uStart = 0;
    while (uStart <= name.size()) {
        size_t uEnd = name.find('/', uStart);
        if (uEnd == std::string::npos) {
            uEnd = name.size();
        }
        const std::string part = name.substr(uStart, uEnd - uStart);
        if (part.empty() || part == "." || part == "..") {
            return std::string();
        }
        uStart = uEnd + 1;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return std::string();
        }
    }
    return name;
}

/* The folders leading to a member, made where missing; each must be a folder of ours. */
bool MakeParents(const std::string &folder, const std::string &name)
{
    for (size_t uAt = name.find('/'); uAt != std::string::npos; uAt = name.find('/', uAt + 1)) {
        const std::string path = folder + "/" + name.substr(0, uAt);
        if (BRD_Mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        struct stat st;
        if (BRD_Lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return false;
        }
    }
    return true;
}

bool WriteAll(int iFd, const char *p, size_t uLen)
{
    while (uLen > 0) {
        const ssize_t iDone = write(iFd, p, uLen);
        if (iDone <= 0) {
            return false;
        }
        p += iDone;
        uLen -= static_cast<size_t>(iDone);
    }
    return true;
}

/* Reads (and, with a descriptor, writes) one member's content within the byte budget. */
bool TakeMember(struct archive *pArchive, struct archive_entry *pEntry, const std::string *pPath, u64 u64Max,
                u64 &u64Bytes, char *pcBuf)
{
    if (archive_entry_size_is_set(pEntry) && (archive_entry_size(pEntry) < 0 ||
                                              static_cast<u64>(archive_entry_size(pEntry)) > u64Max - u64Bytes)) {
        return false;
    }
    int iFd = -1;
    if (pPath != nullptr) {
        const mode_t mode = (archive_entry_perm(pEntry) & 0111) != 0 ? 0700 : 0600;
        iFd = BRD_Open(pPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (iFd < 0) {
            return false;   /* a second member of that name among them */
        }
    }
    bool bOk = true;
    for (;;) {
        const la_ssize_t iLen = archive_read_data(pArchive, pcBuf, kBlock);
        if (iLen < 0) {
            bOk = false;
            break;
        }
        if (iLen == 0) {
            break;
        }
        if (static_cast<u64>(iLen) > u64Max - u64Bytes) {
            bOk = false;
            break;
        }
        u64Bytes += static_cast<u64>(iLen);
        if (iFd >= 0 && !WriteAll(iFd, pcBuf, static_cast<size_t>(iLen))) {
            bOk = false;
            break;
        }
    }
    if (iFd >= 0 && close(iFd) != 0) {
        bOk = false;
    }
    return bOk;
}

/* What the unpack would meet without writing: a file named twice, or a name that is a file and a
 * folder (also as a folder leading to another member), is refused. */
bool NoteMember(const std::string &name, mode_t type, std::set<std::string> &files, std::set<std::string> &folders)
{
    for (size_t uAt = name.find('/'); uAt != std::string::npos; uAt = name.find('/', uAt + 1)) {
        const std::string parent = name.substr(0, uAt);
        if (files.count(parent) != 0) {
            return false;
        }
        (void)folders.insert(parent);
    }
    if (type == AE_IFDIR) {
        (void)folders.insert(name);
        return files.count(name) == 0;
    }
    if (type == AE_IFREG) {
        return folders.count(name) == 0 && files.insert(name).second;
    }
    return false;   /* a link, device, FIFO or socket */
}

/* One pass over the archive under the member rules: with a folder every member is written beneath
 * it, without one nothing is written and only the rules (names unique among the members) and the
 * byte budget are checked. */
u16 Walk(const char *pszArchive, u8 u8Kind, const char *pszFolder, u64 u64Max)
{
    if (pszArchive == nullptr || (pszFolder != nullptr && pszFolder[0] != '/') ||
        (u8Kind != IVRA_UNPACK_TAR_GZ && u8Kind != IVRA_UNPACK_ZIP)) {
        return 1;
    }
    std::string folder(pszFolder != nullptr ? pszFolder : "");
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::set<std::string> files;
    std::set<std::string> folders;
    const int iIn = BRD_Open(pszArchive, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iIn < 0) {
        return 1;
    }
    struct stat stIn;
    if (fstat(iIn, &stIn) != 0 || !S_ISREG(stIn.st_mode)) {
        close(iIn);
        return 1;
    }
    struct archive *pArchive = archive_read_new();
    bool bOk = pArchive != nullptr;
    if (bOk && u8Kind == IVRA_UNPACK_TAR_GZ) {
        bOk = archive_read_support_filter_gzip(pArchive) == ARCHIVE_OK &&
              archive_read_support_format_tar(pArchive) == ARCHIVE_OK;
    } else if (bOk) {
        bOk = archive_read_support_format_zip(pArchive) == ARCHIVE_OK;
    }
    bOk = bOk && archive_read_open_fd(pArchive, iIn, kBlock) == ARCHIVE_OK;
    std::unique_ptr<char[]> buf(new (std::nothrow) char[kBlock]);
    bOk = bOk && buf != nullptr;
    u32 u32Members = 0;
    u64 u64Bytes = 0;
    while (bOk) {
        struct archive_entry *pEntry = nullptr;
        const int iNext = archive_read_next_header(pArchive, &pEntry);
        if (iNext == ARCHIVE_EOF) {
            break;
        }
        if (iNext != ARCHIVE_OK) {
            bOk = false;
            break;
        }
        bool bTop = false;
        const std::string name = CleanName(archive_entry_pathname(pEntry), bTop);
        const mode_t type = archive_entry_filetype(pEntry);
        if (bTop && type == AE_IFDIR) {
            continue;   /* "./" itself */
        }
        if (name.empty() || ++u32Members > IVRA_UNPACK_MEMBER_MAX || archive_entry_hardlink(pEntry) != nullptr ||
            archive_entry_symlink(pEntry) != nullptr || (pszFolder != nullptr && !MakeParents(folder, name))) {
            bOk = false;
            break;
        }
        const std::string path = folder + "/" + name;
        if (pszFolder == nullptr) {
            bOk = NoteMember(name, type, files, folders) &&
                  (type != AE_IFREG || TakeMember(pArchive, pEntry, nullptr, u64Max, u64Bytes, buf.get()));
            continue;
        }
        if (type == AE_IFDIR) {
            struct stat st;
            bOk = (BRD_Mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && BRD_Lstat(path.c_str(), &st) == 0 &&
                  S_ISDIR(st.st_mode);
        } else if (type == AE_IFREG) {
            bOk = TakeMember(pArchive, pEntry, &path, u64Max, u64Bytes, buf.get());
        } else {
            bOk = false;   /* a link, device, FIFO or socket */
        }
    }
    if (pArchive != nullptr) {
        archive_read_free(pArchive);
    }
    close(iIn);
    return bOk ? 0 : 1;
}

}  // namespace

u16 IVRA_UnpackChecked(const char *pszArchive, u8 u8Kind, const char *pszFolder)
{
    return (pszFolder != nullptr) ? Walk(pszArchive, u8Kind, pszFolder, IVRA_UNPACK_BYTES_MAX) : 1;
}

u16 IVRA_UnpackCheck(const char *pszArchive, u8 u8Kind, u64 u64BytesMax)
{
    return Walk(pszArchive, u8Kind, nullptr, u64BytesMax);
}
