/* The signature and file check of an unpacked update package (see package_check.h). */
#include "package_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sha256.h"
#include "package_description.h"

// Decides whether an unpacked package folder is what its signed config.txt says.
// PackageCheck_ReadLines splits that text into the signed part, with one digest line per file, and
// the signature in the last line; ConfigSigned collects the digests and checks the signature over
// exactly those bytes. Only then are files hashed and compared, since the digests mean nothing
// before the signature holds. PackageCheck_VerifyWithKey demands that folder and list match file
// for file, while PackageCheck_VerifyShared accepts a folder that also holds other files. Refusals
// by these checks are logged through Refuse, which passes the code on.
#define LOG_PC(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr size_t kSigHexMax = 2048;       /* a 1024-byte signature: RSA up to 8192 bits */
constexpr size_t kKeyFileMax = 16 * 1024;
// The package folder itself is depth 0, so files may lie up to 16 folders below it.
constexpr unsigned kDepthMax = 16;
constexpr size_t kChunk = 64 * 1024;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Writes uLen / 2 bytes, which the caller must provide: 64 digits fill 32 bytes. On false the
// output may be partly written; an odd length is found only at the end.
bool DecodeHex(const char *pc, size_t uLen, u8 *pu8Out)
{
    for (size_t i = 0; i < uLen / 2; ++i) {
        const int iHigh = HexValue(pc[2 * i]);
        const int iLow = HexValue(pc[2 * i + 1]);
        if (iHigh < 0 || iLow < 0) {
            return false;
        }
        pu8Out[i] = static_cast<u8>((iHigh << 4) | iLow);
    }
    return (uLen % 2) == 0;
}

/* A name relative to the package folder: clean components of visible
 * characters other than '=' and '\', no empty, "." or ".." component. */
bool CleanRelativeName(const std::string &name)
{
    if (name.empty() || name.size() > PKG_NAME_MAX || name.front() == '/' || name.back() == '/') {
        return false;
    }
    size_t uStart = 0;
    // Splits at each '/'. For "bin/app" (size 7) the parts start at 0 and 4, then uStart becomes 8
    // and the loop ends. In "a//b" the part at 2 is empty and the name is refused.
    while (uStart <= name.size()) {
        size_t uEnd = name.find('/', uStart);
        if (uEnd == std::string::npos) {
            uEnd = name.size();
        }
        const std::string part = name.substr(uStart, uEnd - uStart);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        uStart = uEnd + 1;
    }
    for (char c : name) {
        // Bytes above 0x7E are refused whether char is signed or not: as negative values they fall
        // below 0x21. Spaces and control characters fail here too.
        if (c < 0x21 || c > 0x7E || c == '=' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Digest by relative name. It is filled while config.txt is being read, before the signature is
// checked, so its content counts only once ConfigSigned has answered 0.
struct Listed {
    std::map<std::string, std::vector<u8>> files;
};

// The callback for PackageCheck_ReadLines; pContext must point to a Listed. A second digest for
// one name would silently replace the first, but the reader refuses repeated names.
void KeepListed(void *pContext, const char *pszName, const u8 au8Digest[32])
{
    static_cast<Listed *>(pContext)->files[pszName].assign(au8Digest, au8Digest + 32);
}

/* The regular files beneath the folder by relative name; false on any other kind, too many or too deep. */
bool WalkFolder(const std::string &root, const std::string &rel, unsigned uDepth, std::vector<std::string> &files,
                size_t &uMembers)
{
    if (uDepth > kDepthMax) {
        return false;
    }
    const std::string folder = rel.empty() ? root : root + "/" + rel;
    DIR *pDir = BRD_OpenDir(folder.c_str());
    if (pDir == nullptr) {
        return false;
    }
    // The names are gathered and the folder closed before descending, so only one folder is open
    // at a time however deep the tree is.
    std::vector<std::string> entries;
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") != 0 && strcmp(pEnt->d_name, "..") != 0) {
            entries.emplace_back(pEnt->d_name);
        }
    }
    closedir(pDir);
    for (const std::string &entry : entries) {
        // One counter runs through the whole recursion and folders count as well, so the limit
        // holds for the tree and not per folder.
        if (++uMembers > PKG_MEMBER_MAX) {
            return false;
        }
        const std::string name = rel.empty() ? entry : rel + "/" + entry;
        struct stat st;
        // Lstat does not follow links, so a link shows up as a link and falls into the refusal
        // below.
        if (BRD_Lstat((root + "/" + name).c_str(), &st) != 0) {
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!WalkFolder(root, name, uDepth + 1, files, uMembers)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            files.push_back(name);
        } else {
            return false;   /* a link, device, FIFO or socket */
        }
    }
    return true;
}

/* libcrypto's SHA-256 for the members: a program of tens of megabytes is hashed at each update. */
bool FileDigest(const std::string &path, u8 au8Digest[IVRA_SHA256_DIGEST_LEN])
{
    const int iFd = BRD_Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    struct stat st;
    // The kind is asked of the open descriptor, so it belongs to the very file that is read next.
    bool bOk = fstat(iFd, &st) == 0 && S_ISREG(st.st_mode);
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[kChunk]);
    bOk = bOk && buf != nullptr && pCtx != nullptr && EVP_DigestInit_ex(pCtx, EVP_sha256(), nullptr) == 1;
    while (bOk) {
        const ssize_t iLen = read(iFd, buf.get(), kChunk);
        if (iLen < 0) {
            bOk = false;
        } else if (iLen == 0) {
            // An empty file ends here at once and gets the SHA-256 of no data, which a digest line
            // can list like any other.
            break;
        } else {
            bOk = EVP_DigestUpdate(pCtx, buf.get(), static_cast<size_t>(iLen)) == 1;
        }
    }
    close(iFd);
    unsigned int uLen = 0;
    // Close and the context's free run on failure as well; the digest is complete only when true
    // is returned.
    bOk = bOk && EVP_DigestFinal_ex(pCtx, au8Digest, &uLen) == 1 && uLen == IVRA_SHA256_DIGEST_LEN;
    EVP_MD_CTX_free(pCtx);
    return bOk;
}

/* A whole small regular file; false when it is missing, not regular or longer than uMax. */
bool ReadSmallFile(const std::string &path, size_t uMax, std::string &out)
{
    const int iFd = BRD_Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd < 0) {
        return false;
    }
    struct stat st;
    bool bOk = fstat(iFd, &st) == 0 && S_ISREG(st.st_mode);
    out.clear();
    char acBuf[4096];
    while (bOk) {
        const ssize_t iLen = read(iFd, acBuf, sizeof(acBuf));
        // The bytes read are counted, not the size the file reports. A file of exactly uMax
        // passes; one byte more fails. On false, out may hold a part of the file.
        if (iLen < 0 || out.size() + static_cast<size_t>(iLen) > uMax) {
            bOk = false;
        } else if (iLen == 0) {
            break;
        } else {
            out.append(acBuf, static_cast<size_t>(iLen));
        }
    }
    close(iFd);
    return bOk;
}

/* The public key, if it is one this unit accepts: RSA of 2048 bits or more, or EC P-256. */
EVP_PKEY *LoadKey(const char *pszKeyPath)
{
    // The BIO below reads straight from this string without a copy, so the string has to outlive
    // it.
    std::string pem;
    if (pszKeyPath == nullptr || !ReadSmallFile(pszKeyPath, kKeyFileMax, pem)) {
        LOG_PC(IVRA_LOG_ERR, "no update key %s", pszKeyPath != nullptr ? pszKeyPath : "");
        return nullptr;
    }
    BIO *pBio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY *pKey = (pBio != nullptr) ? PEM_read_bio_PUBKEY(pBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(pBio);
    if (pKey == nullptr) {
        LOG_PC(IVRA_LOG_ERR, "update key unreadable");
        return nullptr;
    }
    // A key that parses is still refused unless one of the two branches accepts it; other kinds,
    // such as Ed25519, match neither. The caller frees the key returned.
    bool bUsable = false;
    if (EVP_PKEY_get_base_id(pKey) == EVP_PKEY_RSA) {
        bUsable = EVP_PKEY_get_bits(pKey) >= 2048;
    } else if (EVP_PKEY_get_base_id(pKey) == EVP_PKEY_EC) {
        char acGroup[32] = {};
        size_t uGroupLen = 0;
        // "prime256v1" is OpenSSL's name for P-256.
        bUsable = EVP_PKEY_get_group_name(pKey, acGroup, sizeof(acGroup), &uGroupLen) == 1 &&
                  strcmp(acGroup, "prime256v1") == 0;
    }
    if (!bUsable) {
        LOG_PC(IVRA_LOG_ERR, "update key refused");
        EVP_PKEY_free(pKey);
        return nullptr;
    }
    return pKey;
}

// Checks the first uSigned bytes of the text with SHA-256 and the key. With OpenSSL's defaults an
// RSA signature is PKCS#1 v1.5 and an EC one is DER encoded, so the signing side has to produce
// these.
bool SignatureHolds(const char *pszKeyPath, const std::string &text, size_t uSigned, const char *pcSigHex,
                    size_t uSigHexLen)
{
    EVP_PKEY *pKey = LoadKey(pszKeyPath);
    if (pKey == nullptr) {
        return false;
    }
    std::vector<u8> sig(uSigHexLen / 2);
    bool bOk = DecodeHex(pcSigHex, uSigHexLen, sig.data());
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    // Only 1 means that the signature matches; 0 is a mismatch and a negative value an error, so a
    // plain test for non-zero would accept errors.
    bOk = bOk && pCtx != nullptr && EVP_DigestVerifyInit(pCtx, nullptr, EVP_sha256(), nullptr, pKey) == 1 &&
          EVP_DigestVerify(pCtx, sig.data(), sig.size(), reinterpret_cast<const u8 *>(text.data()), uSigned) == 1;
    EVP_MD_CTX_free(pCtx);
    EVP_PKEY_free(pKey);
    return bOk;
}

u16 Refuse(u16 u16Code, const char *pszWhy, const std::string &what)
{
    LOG_PC(IVRA_LOG_ERR, "package refused 0x%x %s %s", u16Code, pszWhy, what.c_str());
    return u16Code;
}

// Builds the key's path from the environment. An unset or relative root gives an empty string,
// which the callers turn into a null path, and LoadKey refuses that.
std::string KeyPathOfBank()
{
    const char *pszRoot = getenv("IVRA_ROOT_DIR");
    if (pszRoot == nullptr || pszRoot[0] != '/') {
        return std::string();
    }
    std::string root(pszRoot);
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root + "/" + PKG_KEY_NAME;
}

}  // namespace

// Works on the text alone: no file is opened and no signature checked. pfnEach is called while
// lines are still being read, so after a non-zero result the caller must discard what it
// collected. The signature handed back points into pcText and lives as long as that text.
u16 PackageCheck_ReadLines(const char *pcText, size_t uLen, PkgDigestEach pfnEach, void *pContext, size_t *puSigned,
                           const char **ppcSigHex, size_t *puSigHexLen)
{
    /* the last line, without one line end */
    size_t uEnd = uLen;
    // Just one "\n" or "\r\n" is dropped. With a further blank line at the end the last line is
    // empty, and the signature counts as missing.
    if (uEnd > 0 && pcText[uEnd - 1] == '\n') {
        --uEnd;
        if (uEnd > 0 && pcText[uEnd - 1] == '\r') {
            --uEnd;
        }
    }
    size_t uLineStart = uEnd;
    while (uLineStart > 0 && pcText[uLineStart - 1] != '\n') {
        --uLineStart;
    }
    const size_t uKeyLen = strlen(PKG_SIGNATURE_KEY);
    // The length is compared first, so memcmp stays within the text; an empty text ends here too.
    if (uEnd - uLineStart < uKeyLen || memcmp(pcText + uLineStart, PKG_SIGNATURE_KEY, uKeyLen) != 0) {
        return PKG_CHECK_MISSING;
    }
    const char *pcHex = pcText + uLineStart + uKeyLen;
    const size_t uHexLen = uEnd - uLineStart - uKeyLen;
    // An odd number of digits cannot be whole bytes. The upper limit also bounds the memory that
    // SignatureHolds takes for the signature.
    if (uHexLen == 0 || uHexLen > kSigHexMax || (uHexLen % 2) != 0) {
        return PKG_CHECK_REFUSED;
    }
    for (size_t i = 0; i < uHexLen; ++i) {
        if (HexValue(pcHex[i]) < 0) {
            return PKG_CHECK_REFUSED;
        }
    }
    /* the digest lines of the signed part */
    std::vector<std::string> names;
    const size_t uDigestKeyLen = strlen(PKG_DIGEST_KEY);
    size_t uAt = 0;
    // Everything before the signature line is signed, its last line end included: if that line
    // starts at byte 500, bytes 0 to 499 are covered. Lines without the digest key are passed over
    // here, though the signature covers them.
    while (uAt < uLineStart) {
        size_t uNl = uAt;
        while (uNl < uLineStart && pcText[uNl] != '\n') {
            ++uNl;
        }
        size_t uLineEnd = uNl;
        if (uLineEnd > uAt && pcText[uLineEnd - 1] == '\r') {
            --uLineEnd;
        }
        const size_t uLineLen = uLineEnd - uAt;
        if (uLineLen >= uDigestKeyLen && memcmp(pcText + uAt, PKG_DIGEST_KEY, uDigestKeyLen) == 0) {
            const char *pc = pcText + uAt + uDigestKeyLen;
            const size_t uRest = uLineLen - uDigestKeyLen;
            u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
            // The smallest rest is 64 digits, a space and one character of name, 66 in all. This
            // test comes first, so the reads of the space and the digits stay inside the line.
            if (uRest < IVRA_SHA256_HEX_LEN + 2 || pc[IVRA_SHA256_HEX_LEN] != ' ' ||
                !DecodeHex(pc, IVRA_SHA256_HEX_LEN, au8Digest)) {
                return PKG_CHECK_REFUSED;
            }
            const std::string name(pc + IVRA_SHA256_HEX_LEN + 1, uRest - IVRA_SHA256_HEX_LEN - 1);
            // config.txt cannot list itself, as writing its digest into it would change the
            // digest; the signature covers it instead.
            if (!CleanRelativeName(name) || name == PACKAGE_CONFIG_NAME || names.size() >= PKG_MEMBER_MAX) {
                return PKG_CHECK_REFUSED;
            }
            // Compares with each name before it; PKG_MEMBER_MAX keeps the list and so this search
            // bounded.
            for (const std::string &seen : names) {
                if (seen == name) {
                    return PKG_CHECK_REFUSED;
                }
            }
            names.push_back(name);
            if (pfnEach != nullptr) {
                pfnEach(pContext, name.c_str(), au8Digest);
            }
        }
        uAt = uNl + 1;
    }
    // The results are written only on success, and a caller may pass null for those it does not
    // need.
    if (puSigned != nullptr) {
        *puSigned = uLineStart;
    }
    if (ppcSigHex != nullptr) {
        *ppcSigHex = pcHex;
    }
    if (puSigHexLen != nullptr) {
        *puSigHexLen = uHexLen;
    }
    return 0;
}

namespace {

/* The folder's path without a final '/' in root: 0 when it holds a config.txt, else the refusal (logged). */
u16 ConfigPresent(const char *pszFolder, std::string &root)
{
    if (pszFolder == nullptr || pszFolder[0] != '/') {
        return Refuse(PKG_CHECK_MISSING, "folder", "");
    }
    root = pszFolder;
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    struct stat st;
    // Only tells an absent config.txt (missing) from a bad one (refused). A link or folder of that
    // name passes here and fails in ReadSmallFile.
    if (BRD_Lstat((root + "/" + PACKAGE_CONFIG_NAME).c_str(), &st) != 0) {
        return Refuse(PKG_CHECK_MISSING, "no", PACKAGE_CONFIG_NAME);
    }
    return 0;
}

/* The folder's config.txt read, its listed files taken and its signature checked with the key:
 * 0, or the code of the refusal (logged). */
u16 ConfigSigned(const std::string &root, const char *pszKeyPath, Listed &listed)
{
    std::string text;
    if (!ReadSmallFile(root + "/" + PACKAGE_CONFIG_NAME, PACKAGE_FILE_MAX, text)) {
        return Refuse(PKG_CHECK_REFUSED, "unreadable", PACKAGE_CONFIG_NAME);
    }
    size_t uSigned = 0;
    const char *pcSigHex = nullptr;
    size_t uSigHexLen = 0;
    // uSigned and pcSigHex refer to the local text, which therefore stays alive until the
    // signature has been checked.
    const u16 u16Lines =
        PackageCheck_ReadLines(text.data(), text.size(), KeepListed, &listed, &uSigned, &pcSigHex, &uSigHexLen);
    if (u16Lines != 0) {
        return Refuse(u16Lines, "lines", PACKAGE_CONFIG_NAME);
    }
    if (!SignatureHolds(pszKeyPath, text, uSigned, pcSigHex, uSigHexLen)) {
        return Refuse(PKG_CHECK_REFUSED, "signature", PACKAGE_CONFIG_NAME);
    }
    return 0;
}

bool DigestHolds(const std::string &path, const std::vector<u8> &expected)
{
    u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
    // The expected value is 32 bytes long, as KeepListed stores it; a file that cannot be read
    // counts as a mismatch.
    return FileDigest(path, au8Digest) && memcmp(au8Digest, expected.data(), sizeof(au8Digest)) == 0;
}

}  // namespace

u16 PackageCheck_VerifyWithKey(const char *pszFolder, const char *const apszRequired[], size_t uRequired,
                               const char *pszKeyPath)
{
    std::string root;
    const u16 u16Present = ConfigPresent(pszFolder, root);
    if (u16Present != 0) {
        return u16Present;
    }
    struct stat st;
    // Done before the signature, so a package without a required file answers missing and not
    // refused. Presence alone proves nothing yet; the digests follow below.
    for (size_t i = 0; i < uRequired; ++i) {
        if (apszRequired[i] == nullptr || BRD_Lstat((root + "/" + apszRequired[i]).c_str(), &st) != 0) {
            return Refuse(PKG_CHECK_MISSING, "no", apszRequired[i] != nullptr ? apszRequired[i] : "");
        }
        if (!S_ISREG(st.st_mode)) {
            return Refuse(PKG_CHECK_REFUSED, "kind", apszRequired[i]);
        }
    }
    Listed listed;
    const u16 u16Config = ConfigSigned(root, pszKeyPath, listed);
    if (u16Config != 0) {
        return u16Config;
    }
    std::vector<std::string> files;
    size_t uMembers = 0;
    // The whole tree is walked before anything is hashed, so a link or device anywhere refuses the
    // package without reading its files.
    if (!WalkFolder(root, std::string(), 0, files, uMembers)) {
        return Refuse(PKG_CHECK_REFUSED, "member", root);
    }
    size_t uFound = 0;
    for (const std::string &name : files) {
        // Skips only the config.txt at the top, whose content the signature covers. One in a
        // subfolder has a longer relative name and must be listed.
        if (name == PACKAGE_CONFIG_NAME) {
            continue;
        }
        auto it = listed.files.find(name);
        if (it == listed.files.end()) {
            return Refuse(PKG_CHECK_REFUSED, "unlisted", name);
        }
        if (!DigestHolds(root + "/" + name, it->second)) {
            return Refuse(PKG_CHECK_REFUSED, "digest", name);
        }
        ++uFound;
    }
    // Each file found was listed and is counted once, so equal counts mean that no listed file is
    // absent: 5 listed and 4 found is refused.
    if (uFound != listed.files.size()) {
        return Refuse(PKG_CHECK_REFUSED, "missing", "listed file");
    }
    return 0;
}

// For a folder that may hold files of others: it is not walked, and unlisted files matter only if
// named in apszUsed. With bFiles false the signature of config.txt is the whole check, and no file
// is hashed.
u16 PackageCheck_VerifyShared(const char *pszFolder, bool bFiles, const char *const apszUsed[], size_t uUsed)
{
    const std::string key = KeyPathOfBank();
    std::string root;
    Listed listed;
    u16 u16Config = ConfigPresent(pszFolder, root);
    if (u16Config == 0) {
        u16Config = ConfigSigned(root, key.empty() ? nullptr : key.c_str(), listed);
    }
    if (u16Config != 0 || !bFiles) {
        return u16Config;
    }
    // A listed file that is absent fails here as well, since it cannot be opened for its digest.
    for (const auto &file : listed.files) {
        if (!DigestHolds(root + "/" + file.first, file.second)) {
            return Refuse(PKG_CHECK_REFUSED, "digest", file.first);
        }
    }
    for (size_t i = 0; i < uUsed; ++i) {
        struct stat st;
        // A used file may be absent, but one that is present without a digest line is refused.
        // Listed names have already passed the loop above, and null entries are skipped.
        if (apszUsed[i] != nullptr && listed.files.count(apszUsed[i]) == 0 &&
            BRD_Lstat((root + "/" + apszUsed[i]).c_str(), &st) == 0) {
            return Refuse(PKG_CHECK_REFUSED, "unlisted", apszUsed[i]);
        }
    }
    return 0;
}

u16 PackageCheck_Verify(const char *pszFolder, const char *const apszRequired[], size_t uRequired)
{
    const std::string key = KeyPathOfBank();
    // Without a usable root the key path is null, so the check ends in a refusal and never goes on
    // without a signature.
    return PackageCheck_VerifyWithKey(pszFolder, apszRequired, uRequired, key.empty() ? nullptr : key.c_str());
}
