/*
 * The certificate manager of the binary plug-in (see bin_cert_manager.h):
 * the factory key's re-encipherment at the first start, the pass-phrase
 * records, the TLS material for the TLS link and the FTPS transfers, and
 * the check and switch of an imported set.
 *
 * Every certificate and key is read and written through the board's checked
 * open (ivra_pem.h), copies, moves and removals are done in-process, and a
 * pass phrase never leaves the process but to the TLS link in its material.
 */
#include "bin_cert_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "bin_asyn_socket.h"
#include "bin_file_transfer.h"
#include "bin_frame_internal.h"
#include "board.h"
#include "board_banks.h"
#include "ivra_aes.h"
#include "ivra_bin_plugin.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_pem.h"
#include "qta.h"

namespace {

/* The fixed first characters of the pass phrases the manager makes and of
 * the key texts of its records (files rely on it: never change it). */
const char kPwdPrefix[] = "zEv#";
// Four prefix characters and eight hex digits; buffers for it add one byte for the terminator.
constexpr u32 kPwdMadeLen = 12;

// RootDir cuts a longer value at this length. Its callers pass buffers of kRootDirMax + 2 bytes,
// so 31 characters, an added slash and the terminator just fit.
constexpr u32 kRootDirMax = 31;
const char kRootDirMark[] = BRD_BANK_MARK;   /* the software folder is a bank's */
// An entry must end in a slash: UploadPathAllowed skips one that does not. A product's own list
// replaces these two, it does not add to them.
const char *const kDefaultUploadDirs[] = {"/tmp/", "/mnt/usb/"};

const char kFactoryCa[] = "ca.crt";
const char kFactoryCert[] = "tomcat_client.crt";
const char kFactoryKey[] = "tomcat_client.key";
// Doubles as a marker: while this file exists next to a stored pass-phrase record, the
// re-encipherment counts as unfinished and FactoryKeyInit starts it again.
const char kFactoryBack[] = "tomcat_client_back.key";
// The key's new form is written here first and renamed over the key once its pass phrase is on
// record.
const char kFactoryTemp[] = "tomcat_client_temp.key";

// Points at the caller's structure without copying it, so that structure must stay valid while the
// manager is in use. Null selects the defaults.
const BinCertProductCfg *g_pstProduct = nullptr;

/* ---- small helpers ---- */

void PutU16(u8 *pu8, u16 u16V)
{
    // Low byte first whatever the processor's order: 0x0102 is stored as 02 01. The record readers
    // and the index readers put the bytes together the same way.
    pu8[0] = static_cast<u8>(u16V);
    pu8[1] = static_cast<u8>(u16V >> 8);
}

void PutU32(u8 *pu8, u32 u32V)
{
    for (int i = 0; i < 4; ++i) {
        pu8[i] = static_cast<u8>(u32V >> (8 * i));
    }
}

// Falls back to the built-in phrase both when no product configuration was set and when the one
// set leaves the field null.
const char *FactoryPass()
{
    return (g_pstProduct != nullptr && g_pstProduct->pszFactoryKeyPass != nullptr) ? g_pstProduct->pszFactoryKeyPass
                                                                                   : BIN_CERT_FACTORY_KEY_PASS;
}

/* The key text of a record's random number: prefix and 8 lower-case hex digits. */
void KeyText(u32 u32Random, char acOut[kPwdMadeLen + 1])
{
    // The zero padding keeps the length fixed: 0x1a2b gives "zEv#00001a2b". LoadPwd and
    // BinPwdRecordRead rebuild the same text from the stored number, so a change of format would
    // make existing records undecipherable.
    snprintf(acOut, kPwdMadeLen + 1, "%s%08x", kPwdPrefix, static_cast<unsigned>(u32Random));
}

/* A fresh made pass phrase (or key text): 0 or BIN_CERT_ERR_RANDOM. */
u16 MakeRandom(u32 *pu32Random)
{
    // The output is left untouched on failure, so the caller must check the result before it uses
    // the number.
    u8 au8[4] = {0};
    if (IVRA_RandomBytes(au8, sizeof(au8)) != 1) {
        return BIN_CERT_ERR_RANDOM;
    }
    *pu32Random = static_cast<u32>(au8[0]) | (static_cast<u32>(au8[1]) << 8) | (static_cast<u32>(au8[2]) << 16) |
                  (static_cast<u32>(au8[3]) << 24);
    return 0;
}

/* Days from 1970-01-01 of a civil date (any year). */
s64 DaysFromCivil(s64 y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // therefore belong to the year before. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy
    // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= (m <= 2) ? 1 : 0;
    // Integer division rounds towards zero, so a negative year is shifted by 399 first to round
    // down; yoe then stays within 0 to 399.
    const s64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months from March on follow a pattern of 153 days in five months, which the formula turns
    // into the days before the month without a table.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<s64>(doe) - 719468;
}

s64 SecondsOf(const struct tm &stTm)
{
    // The fields are taken as they stand, with no time zone applied, unlike mktime. tm_year counts
    // from 1900 and tm_mon from 0, hence the two corrections; the 64-bit day count keeps dates
    // after 2038 from overflowing.
    return DaysFromCivil(static_cast<s64>(stTm.tm_year) + 1900, static_cast<unsigned>(stTm.tm_mon + 1),
                         static_cast<unsigned>(stTm.tm_mday)) * 86400 +
           stTm.tm_hour * 3600 + stTm.tm_min * 60 + stTm.tm_sec;
}

// A date before 1970 becomes 0 and one beyond the 32-bit range (early 2106) becomes the maximum.
// This is for the stored validity values; the date comparison works on the unclamped numbers.
u32 ClampU32(s64 s64V) { return s64V < 0 ? 0u : (s64V > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<u32>(s64V)); }

/* A whole board file of at most u32Max bytes that is a regular file, opened
 * without following a link at its name: its bytes into a buffer the caller
 * frees with OPENSSL_clear_free, or null. */
u8 *ReadWhole(const char *pszPath, u32 u32Max, u32 *pu32Len)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO, which the type check below then refuses.
    const int iFd = BRD_Open(pszPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
    if (iFd < 0) {
        return nullptr;
    }
    struct stat stStat {};
    // Type and size are taken from the open descriptor, not from the path, so they belong to the
    // very file that is read afterwards.
    if (fstat(iFd, &stStat) != 0 || !S_ISREG(stStat.st_mode) || stStat.st_size < 0 ||
        static_cast<u64>(stStat.st_size) > u32Max) {
        close(iFd);
        return nullptr;
    }
    // One byte more than the file's size, to notice growth: a file of 100 bytes gets room for 101,
    // and if all 101 fill up the file has grown since fstat and is refused. It also gives an empty
    // file a non-null buffer, with length 0.
    const size_t uRoom = static_cast<size_t>(stStat.st_size) + 1;
    u8 *pu8 = static_cast<u8 *>(OPENSSL_malloc(uRoom));
    size_t uLen = 0;
    bool bOk = pu8 != nullptr;
    while (bOk && uLen < uRoom) {
        const ssize_t got = read(iFd, pu8 + uLen, uRoom - uLen);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 is the end of the file and a success; a negative result other than an
        // interrupted call is a failure.
        if (got <= 0) {
            bOk = got == 0;
            break;
        }
        uLen += static_cast<size_t>(got);
    }
    close(iFd);
    if (!bOk || uLen == uRoom) {
        // Wiped as well as freed, since the bytes may be a private key. A null pointer is accepted
        // here, which covers the failed allocation.
        OPENSSL_clear_free(pu8, uRoom);
        return nullptr;
    }
    *pu32Len = static_cast<u32>(uLen);
    return pu8;
}

/* Copies a file in-process: the whole of it, then the name at once. 0 or 1. */
u16 CopyFile(const char *pszFrom, const char *pszTo, mode_t mode)
{
    // The source is read completely before the target is touched, so an unreadable or oversized
    // source leaves the target as it was.
    u32 u32Len = 0;
    u8 *pu8 = ReadWhole(pszFrom, BIN_CERT_UPLOAD_MAX, &u32Len);
    if (pu8 == nullptr) {
        return 1;
    }
    const int iRet = BRD_WriteFileWhole(pszTo, pu8, u32Len, mode, false);
    OPENSSL_clear_free(pu8, static_cast<size_t>(u32Len) + 1);
    return (iRet == 0) ? 0 : 1;
}

// Looks at the name itself: a symbolic link counts as existing even if its target is gone. Any
// failure of the lookup counts as absent.
bool Exists(const char *pszPath)
{
    struct stat stStat {};
    return BRD_Lstat(pszPath, &stStat) == 0;
}

/* An uploaded file's path: under one of the upload folders, canonical (no
 * "." or ".." part, no empty part), no symbolic link on its way below the
 * folder, a regular file of at most 64 KiB. */
bool UploadPathAllowed(const char *pszPath)
{
    const size_t uLen = strlen(pszPath);
    // This bound is also what lets each prefix of the path fit acPart below.
    if (uLen == 0 || uLen > BIN_CERT_PATH_MAX) {
        return false;
    }
    const char *const *ppszDirs = kDefaultUploadDirs;
    u16 u16Dirs = sizeof(kDefaultUploadDirs) / sizeof(kDefaultUploadDirs[0]);
    // The product's list is used alone once it is set; with a count of 0 no folder matches and
    // each path is refused.
    if (g_pstProduct != nullptr && g_pstProduct->ppszUploadDirs != nullptr) {
        ppszDirs = g_pstProduct->ppszUploadDirs;
        u16Dirs = g_pstProduct->u16UploadDirCount;
    }
    size_t uDirLen = 0;
    for (u16 i = 0; i < u16Dirs && uDirLen == 0; ++i) {
        const size_t uThis = (ppszDirs[i] != nullptr) ? strlen(ppszDirs[i]) : 0;
        // The trailing slash makes the match end at a folder boundary, so "/tmp/" does not match
        // "/tmpx/ca.crt". The folder by itself is refused because the path must be longer, and an
        // entry of just "/" is ignored.
        if (uThis > 1 && ppszDirs[i][uThis - 1] == '/' && uThis < uLen && strncmp(pszPath, ppszDirs[i], uThis) == 0) {
            uDirLen = uThis;
        }
    }
    if (uDirLen == 0) {
        return false;
    }
    /* every part below the folder: not empty, not "." or "..", no link */
    char acPart[BIN_CERT_PATH_MAX + 1];
    // For "/mnt/usb/a/ca.crt" the walk starts at 9: "/mnt/usb/a" must be a directory, then from 11
    // the full path must be a regular file. The bound includes uLen so that "/tmp/a/" gets one
    // more pass, finds an empty part and is refused.
    for (size_t uAt = uDirLen; uAt <= uLen;) {
        size_t uEnd = uAt;
        while (uEnd < uLen && pszPath[uEnd] != '/') {
            ++uEnd;
        }
        const size_t uPart = uEnd - uAt;
        if (uPart == 0 || (uPart == 1 && pszPath[uAt] == '.') ||
            (uPart == 2 && pszPath[uAt] == '.' && pszPath[uAt + 1] == '.')) {
            return false;
        }
        // The whole prefix up to this part is copied, as each lookup needs a full path.
        memcpy(acPart, pszPath, uEnd);
        acPart[uEnd] = '\0';
        struct stat stStat {};
        if (BRD_Lstat(acPart, &stStat) != 0 || S_ISLNK(stStat.st_mode)) {
            return false;
        }
        if (uEnd == uLen) {
            return S_ISREG(stStat.st_mode) && static_cast<u64>(stStat.st_size) <= BIN_CERT_UPLOAD_MAX;
        }
        // A part with more path behind it has to be a directory.
        if (!S_ISDIR(stStat.st_mode)) {
            return false;
        }
        uAt = uEnd + 1;
    }
    return false;
}

/* A TLS 1.2 client context of the set with its checks; a status of the
 * import (0, 7 or 8) and the result in *pu16Ret. The context is always freed. */
u8 CheckMaterial(const char *pszCa, const char *pszCert, const char *pszKey, const char *pszPass, u16 *pu16Ret)
{
    // The chain stops at the first step that fails, and *pu16Ret tells which it was, for the log.
    // The status starts as unusable, so a failing step needs to set it only where it differs.
    SSL_CTX *pstCtx = SSL_CTX_new(TLS_client_method());
    u8 u8Status = BIN_CERT_UNUSABLE;
    *pu16Ret = 0;
    if (pstCtx == nullptr) {
        *pu16Ret = BIN_CERT_ERR_CTX;
    } else if (SSL_CTX_set_min_proto_version(pstCtx, TLS1_2_VERSION) != 1 ||
               SSL_CTX_set_max_proto_version(pstCtx, TLS1_2_VERSION) != 1) {
        *pu16Ret = BIN_CERT_ERR_CTX_PROTO;
    } else if (SSL_CTX_set_cipher_list(pstCtx, kAsynSslCipherList) != 1) {
        BIN_LOG(IVRA_LOG_ERR, "set cipher suite fail");
        *pu16Ret = BIN_CERT_ERR_CA;
    } else if (IVRA_TlsLoadCaFile(pstCtx, pszCa) != 1) {
        *pu16Ret = BIN_CERT_ERR_CA;
    } else if (pszPass[0] == '\0') {
        *pu16Ret = BIN_CERT_ERR_NO_PASS;
    } else if (IVRA_TlsUseKeyFile(pstCtx, pszKey, pszPass) != 1) {
        *pu16Ret = BIN_CERT_ERR_KEY;
    } else if (IVRA_TlsUseCertFile(pstCtx, pszCert) != 1) {
        *pu16Ret = BIN_CERT_KEY_MISMATCH;
    } else if (SSL_CTX_check_private_key(pstCtx) != 1) {
        *pu16Ret = BIN_CERT_ERR_KEY_MATCH;
        // The one failure with a status of its own: both files loaded, but the key does not belong
        // to the certificate.
        u8Status = BIN_CERT_KEY_MISMATCH;
    } else {
        u8Status = BIN_CERT_OK;
    }
    // Freeing null does nothing, so this also serves the path where the context was never made.
    SSL_CTX_free(pstCtx);
    // The library's error queue belongs to the thread; entries left here could be taken for the
    // failure of a later, unrelated TLS call.
    ERR_clear_error();
    return u8Status;
}

/* notBefore and notAfter of a certificate file in seconds since 1970 (UTC),
 * read with the library's own time reader (UTCTime and GeneralizedTime
 * alike); false when the certificate or its times cannot be read. */
bool CertTimes(const char *pszPath, s64 *ps64Begin, s64 *ps64End, struct tm *pstBegin, struct tm *pstEnd)
{
    X509 *pstCert = IVRA_PemReadCert(pszPath);
    if (pstCert == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "load cert fail");
        ERR_clear_error();
        return false;
    }
    // The two getters return pointers into the certificate, so the times must be converted before
    // it is freed.
    const bool bOk = ASN1_TIME_to_tm(X509_get0_notBefore(pstCert), pstBegin) == 1 &&
                     ASN1_TIME_to_tm(X509_get0_notAfter(pstCert), pstEnd) == 1;
    X509_free(pstCert);
    ERR_clear_error();
    if (!bOk) {
        return false;
    }
    *ps64Begin = SecondsOf(*pstBegin);
    *ps64End = SecondsOf(*pstEnd);
    return true;
}

/* ---- the manager ---- */

struct CertSet {
    // The three members hold paths, not contents. SetPaths fills them from a set index.
    char acCa[BIN_CERT_PATH_MAX + 1];
    char acCert[BIN_CERT_PATH_MAX + 1];
    char acKey[BIN_CERT_PATH_MAX + 1];
};

// Times are seconds since 1970, clamped by ClampU32; u32Result holds the status CheckCertDates
// came to.
struct Validity {
    u32 u32Result;
    u32 u32CaBegin;
    u32 u32CaEnd;
    u32 u32CliBegin;
    u32 u32CliEnd;
};

/* What an import restores when it fails. */
struct Held {
    u16 u16Index;
    u16 u16PassLen;
    // The phrase in the clear, which is why OnImport wipes the whole structure after use.
    char acPass[BIN_PWD_PASS_MAX + 1];
    Validity stValidity;
};

// Set 0 is the factory set in the software folder, sets 1 and 2 are the slots for imports. Init
// must succeed up to m_bReady before an import is accepted or Material gives anything out.
class CBinCertManager : public IRemovableModule {
public:
    u16 Init(CBinFrame *pCore) override;
    u16 OnInternalMsg(CBinFrame *pCore, MsgHead *pstMsg, u16 u16Type, u16 *pu16Result) override;
    u16 OnTimer(CBinFrame *pCore) override
    {
        (void)pCore;
        return 0;
    }
    u16 Material(u8 *pu8Out, u16 u16Size, u16 *pu16Len) const;

private:
    u16 RootDir(char *pszOut) const;
    u16 SetPaths(u16 u16Index, CertSet *pstSet) const;
    u16 FactoryPath(const char *pszName, char *pszOut) const;
    u16 FactoryKeyInit();
    u16 ReencipherFactoryKey();
    u16 StorePwd(u16 u16Index, const char *pszPass);
    u16 LoadPwd(u16 u16Index);
    u16 LoadPwdState();
    u8 CheckCertDates(u16 u16Index, Validity *pstOut);
    u16 SendTlsCfg(u16 u16Index);
    u16 OnImport(const MsgHead *pstMsg);
    u8 Import(const BinCertImport &stReq);
    u16 OnTlsAnswer(const MsgHead *pstMsg);
    void Answer(const MsgHead *pstReq, u16 u16Status);
    void Hold(Held *pstHeld) const;
    void Restore(const Held &stHeld);
    void SetPass(const char *pszPass, u16 u16Len);

    CBinFrame *m_pCore = nullptr;
    // BIN_CERT_WAIT_TLS from a successful import until the TLS link's answer arrives; a further
    // import is refused meanwhile.
    u8 m_u8State = BIN_CERT_IDLE;
    // The key text of the record last built or loaded; StorePwd enciphers with it.
    char m_acKeyText[BIN_PWD_PASS_MAX + 1] = {0};
    u16 m_u16PassLen = 0;
    // The phrase of the key file of the set in force. It must change together with m_u16CurIndex,
    // since SendTlsCfg and Material pair the two.
    char m_acPass[BIN_PWD_PASS_MAX + 1] = {0};
    // The slot an import writes to, chosen so that it is never the one in force.
    u16 m_u16NewIndex = 0;
    u16 m_u16CurIndex = 0;
    bool m_bReady = false;
    Validity m_stValidity = {};
    // Owned by the frame. Null until Init has got it, which OnTlsAnswer checks for.
    const BinPluginStartCfg *m_pstStart = nullptr;
};

CBinCertManager *g_pManager = nullptr;

u16 CBinCertManager::RootDir(char *pszOut) const
{
    const char *pszRoot = getenv("IVRA_ROOT_DIR");
    if (pszRoot == nullptr) {
        return BIN_CERT_ERR_ROOT_DIR;
    }
    // A value longer than 31 characters is cut, not refused.
    size_t uLen = strnlen(pszRoot, kRootDirMax);
    memcpy(pszOut, pszRoot, uLen);
    pszOut[uLen] = '\0';
    // Tested after the cut, so the mark has to lie within the first 31 characters.
    if (strstr(pszOut, kRootDirMark) == nullptr) {
        return BIN_CERT_ERR_ROOT_DIR;
    }
    // With exactly one slash ensured at the end, FactoryPath can append a file name directly.
    if (uLen == 0 || pszOut[uLen - 1] != '/') {
        pszOut[uLen++] = '/';
        pszOut[uLen] = '\0';
    }
    return 0;
}

// pszOut must have room for BIN_CERT_PATH_MAX + 1 bytes.
u16 CBinCertManager::FactoryPath(const char *pszName, char *pszOut) const
{
    char acRoot[kRootDirMax + 2];
    const u16 u16Ret = RootDir(acRoot);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // snprintf returns the length the full text would have had, so a path that was cut off is
    // reported instead of being used.
    const int iLen = snprintf(pszOut, BIN_CERT_PATH_MAX + 1, "%s%s", acRoot, pszName);
    return (iLen < 0 || iLen > static_cast<int>(BIN_CERT_PATH_MAX)) ? BIN_CERT_ERR_PATH_LEN : 0;
}

u16 CBinCertManager::SetPaths(u16 u16Index, CertSet *pstSet) const
{
    // The first status that is not 0 is carried through and the remaining paths are not built, so
    // the caller sees the original error.
    if (u16Index == 0) {
        u16 u16Ret = FactoryPath(kFactoryCa, pstSet->acCa);
        u16Ret = (u16Ret != 0) ? u16Ret : FactoryPath(kFactoryCert, pstSet->acCert);
        return (u16Ret != 0) ? u16Ret : FactoryPath(kFactoryKey, pstSet->acKey);
    }
    if (u16Index > 2) {
        return BIN_CERT_ERR_PATH_LEN;
    }
    // The imported sets lie outside the software folder, so their paths do not depend on
    // IVRA_ROOT_DIR. Index 2 gives "/mnt/log/ca_2.crt", "/mnt/log/client_2.crt" and
    // "/mnt/log/client_2.key".
    snprintf(pstSet->acCa, sizeof(pstSet->acCa), "/mnt/log/ca_%1d.crt", u16Index);
    snprintf(pstSet->acCert, sizeof(pstSet->acCert), "/mnt/log/client_%1d.crt", u16Index);
    snprintf(pstSet->acKey, sizeof(pstSet->acKey), "/mnt/log/client_%1d.key", u16Index);
    return 0;
}

// u16Len may be at most BIN_PWD_PASS_MAX, which the callers ensure. pszPass must not point into
// m_acPass, because the member is wiped before the copy.
void CBinCertManager::SetPass(const char *pszPass, u16 u16Len)
{
    OPENSSL_cleanse(m_acPass, sizeof(m_acPass));
    memcpy(m_acPass, pszPass, u16Len);
    m_acPass[u16Len] = '\0';
    m_u16PassLen = u16Len;
}

/* The record of a pass phrase, written whole: the factory record is the
 * pass-phrase file (replaced at once), an imported set's lies in the
 * settings file, followed by the index. */
u16 CBinCertManager::StorePwd(u16 u16Index, const char *pszPass)
{
    // A new number for each record, so the same phrase stored twice is enciphered under different
    // key texts. The method leaves m_acPass alone; callers use SetPass themselves.
    u32 u32Random = 0;
    u16 u16Ret = MakeRandom(&u32Random);
    if (u16Ret != 0) {
        return u16Ret;
    }
    KeyText(u32Random, m_acKeyText);
    u8 au8Cipher[IVRA_AES_ENCRYPTED_LEN(BIN_PWD_PASS_MAX)];
    u32 u32CipherLen = 0;
    if (IVRA_AesEncrypt(reinterpret_cast<const u8 *>(pszPass), static_cast<u32>(strlen(pszPass)), au8Cipher,
                        &u32CipherLen, m_acKeyText) != 1) {
        return BIN_CERT_ERR_ENCIPHER;
    }
    // Keeps the copy below within the record's cipher field.
    if (u32CipherLen > BIN_PWD_CIPHER_MAX) {
        return BIN_CERT_ERR_CIPHER_SIZE;
    }
    /* the unused bytes are zero: nothing of an older record stays behind */
    u8 au8Record[BIN_PWD_RECORD_LEN] = {0};
    // Layout: cipher length in bytes 0 and 1, the random number in bytes 2 to 5, the cipher from
    // BIN_PWD_CIPHER_AT. LoadPwd and BinPwdRecordRead depend on it.
    PutU16(au8Record, static_cast<u16>(u32CipherLen));
    PutU32(au8Record + 2, u32Random);
    memcpy(au8Record + BIN_PWD_CIPHER_AT, au8Cipher, u32CipherLen);
    if (u16Index == 0) {
        char acPath[BIN_CERT_PATH_MAX + 1];
        u16Ret = FactoryPath(BIN_PWD_FILE, acPath);
        if (u16Ret == 0 && BRD_WriteFileWhole(acPath, au8Record, sizeof(au8Record), 0600, false) != 0) {
            u16Ret = BIN_CERT_ERR_PWD_LEN_PUT;
        }
        return u16Ret;
    }
    const u16 u16At = (u16Index == 1) ? BIN_CFG_PWD_SLOT1_AT : BIN_CFG_PWD_SLOT2_AT;
    // The record goes in before the index, so that the index does not name the slot until its
    // record has been written.
    if (m_pCore->WriteCfgInfo(u16At, sizeof(au8Record), au8Record) != 0) {
        return BIN_CERT_ERR_PWD_LEN_PUT;
    }
    u8 au8Index[2];
    PutU16(au8Index, u16Index);
    return (m_pCore->WriteCfgInfo(BIN_CFG_CERT_INDEX_AT, 2, au8Index) != 0) ? BIN_CERT_ERR_PWD_PUT : 0;
}

// Changes m_acPass and m_acKeyText only once the record has been read and deciphered; on failure
// both keep their earlier values.
u16 CBinCertManager::LoadPwd(u16 u16Index)
{
    u8 au8Record[BIN_PWD_RECORD_LEN] = {0};
    u16 u16Ret = 0;
    if (u16Index == 0) {
        char acPath[BIN_CERT_PATH_MAX + 1];
        u16Ret = FactoryPath(BIN_PWD_FILE, acPath);
        if (u16Ret == 0 && BinReadFileAt(acPath, 0, sizeof(au8Record), au8Record) != 0) {
            u16Ret = BIN_CERT_ERR_RAND_READ;
        }
    } else {
        const u16 u16At = (u16Index == 1) ? BIN_CFG_PWD_SLOT1_AT : BIN_CFG_PWD_SLOT2_AT;
        if (m_pCore->ReadCfgInfo(u16At, sizeof(au8Record), au8Record) != 0) {
            u16Ret = BIN_CERT_ERR_RAND_READ;
        }
    }
    char acPass[BIN_PWD_PASS_MAX + 1];
    u16 u16Len = 0;
    if (u16Ret == 0) {
        u16Ret = BinPwdRecordRead(au8Record, acPass, &u16Len);
    }
    if (u16Ret == 0) {
        SetPass(acPass, u16Len);
        const u32 u32Random = static_cast<u32>(au8Record[2]) | (static_cast<u32>(au8Record[3]) << 8) |
                              (static_cast<u32>(au8Record[4]) << 16) | (static_cast<u32>(au8Record[5]) << 24);
        KeyText(u32Random, m_acKeyText);
    }
    // Reached on success and failure alike, so no copy of the phrase or its record stays on the
    // stack.
    OPENSSL_cleanse(acPass, sizeof(acPass));
    OPENSSL_cleanse(au8Record, sizeof(au8Record));
    return u16Ret;
}

// The order matters: new key to the temporary file, its phrase on record, rename over the key,
// backup removed. If the unit stops after the record is written, the next start finds a length and
// a backup and begins again from the shipped key; if it stops before, the length is still 0 and
// the key itself is still the shipped one.
u16 CBinCertManager::ReencipherFactoryKey()
{
    u32 u32Random = 0;
    if (MakeRandom(&u32Random) != 0) {
        return BIN_CERT_ERR_RANDOM;
    }
    char acNew[kPwdMadeLen + 1];
    KeyText(u32Random, acNew);
    char acKey[BIN_CERT_PATH_MAX + 1];
    char acTemp[BIN_CERT_PATH_MAX + 1];
    char acBack[BIN_CERT_PATH_MAX + 1];
    if (FactoryPath(kFactoryKey, acKey) != 0 || FactoryPath(kFactoryTemp, acTemp) != 0 ||
        FactoryPath(kFactoryBack, acBack) != 0) {
        return 1;
    }
    EVP_PKEY *pstKey = IVRA_PemReadKey(acKey, FactoryPass());
    // A key that could not be read counts as a failed write, so one test below covers both.
    const u32 u32Write = (pstKey != nullptr) ? IVRA_PemWriteKey(acTemp, pstKey, acNew) : 1u;
    EVP_PKEY_free(pstKey);
    ERR_clear_error();
    if (u32Write != 0) {
        OPENSSL_cleanse(acNew, sizeof(acNew));
        return 1;
    }
    BIN_LOG(IVRA_LOG_INF, "encrpyt original key file");
    const u16 u16Ret = StorePwd(0, acNew);
    if (u16Ret != 0) {
        OPENSSL_cleanse(acNew, sizeof(acNew));
        return u16Ret;
    }
    SetPass(acNew, static_cast<u16>(strlen(acNew)));
    OPENSSL_cleanse(acNew, sizeof(acNew));
    BIN_LOG(IVRA_LOG_INF, "save key passwd");
    // The rename swaps the name in one step: the key file holds either the old form or the
    // complete new one.
    if (BRD_Rename(acTemp, acKey) != 0) {
        return 1;
    }
    BIN_LOG(IVRA_LOG_INF, "cover default key file ok");
    // Last, because removing the backup is what marks the work as finished. A failure here counts
    // as failure of the whole, and the caller puts the shipped key back.
    if (BRD_Unlink(acBack) != 0) {
        return 1;
    }
    BIN_LOG(IVRA_LOG_INF, "change default key file ok");
    return 0;
}

// Decides from two facts, the length in the pass-phrase file and the presence of the backup:
// length 0 is a first start, a length without a backup is finished work, a length with a backup is
// work to be repeated.
u16 CBinCertManager::FactoryKeyInit()
{
    char acPwd[BIN_CERT_PATH_MAX + 1];
    char acKey[BIN_CERT_PATH_MAX + 1];
    char acBack[BIN_CERT_PATH_MAX + 1];
    char acTemp[BIN_CERT_PATH_MAX + 1];
    u16 u16Ret = FactoryPath(BIN_PWD_FILE, acPwd);
    u16Ret = (u16Ret != 0) ? u16Ret : FactoryPath(kFactoryKey, acKey);
    u16Ret = (u16Ret != 0) ? u16Ret : FactoryPath(kFactoryBack, acBack);
    u16Ret = (u16Ret != 0) ? u16Ret : FactoryPath(kFactoryTemp, acTemp);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* made whole when missing (an existing one is kept), then padded to the record */
    const u8 au8Empty[BIN_PWD_RECORD_LEN] = {0};
    if (BRD_WriteFileWhole(acPwd, au8Empty, sizeof(au8Empty), 0600, true) < 0 ||
        BinPadFile(acPwd, BIN_PWD_RECORD_LEN) != 0) {
        return BIN_CERT_ERR_PWD_FILE;
    }
    u8 au8Len[2] = {0};
    if (BinReadFileAt(acPwd, 0, sizeof(au8Len), au8Len) != 0) {
        return BIN_CERT_ERR_CIPHER_READ;
    }
    // A file just made holds zeros, so a length of 0 means that no phrase has been recorded yet.
    const u16 u16Len = static_cast<u16>(au8Len[0] | (au8Len[1] << 8));
    if (u16Len == 0) {
        /* the first start: keep the shipped key until its new form is in place */
        if (CopyFile(acKey, acBack, 0600) != 0) {
            BIN_LOG(IVRA_LOG_ERR, "back file fail");
            return 1;
        }
        BIN_LOG(IVRA_LOG_INF, "back default key file");
    } else if (!Exists(acBack)) {
        // The key already has its own phrase on record; LoadPwdState reads it later.
        return 0;
    } else {
        /* an earlier re-encipherment did not finish: start it again from the shipped key */
        if (CopyFile(acBack, acKey, 0600) != 0) {
            BIN_LOG(IVRA_LOG_ERR, "back file fail");
            return 1;
        }
        BIN_LOG(IVRA_LOG_INF, "restore default key file");
    }
    if (ReencipherFactoryKey() == 0) {
        return 0;
    }
    BIN_LOG(IVRA_LOG_ERR, "change default key file fail");
    /* the key as shipped, under the factory pass phrase: put the shipped key
     * back, should the failure have come after it was replaced */
    if (Exists(acBack)) {
        (void)CopyFile(acBack, acKey, 0600);
    }
    (void)BRD_Unlink(acTemp);
    // Cut to what m_acPass can hold.
    SetPass(FactoryPass(), static_cast<u16>(strnlen(FactoryPass(), BIN_PWD_PASS_MAX)));
    // The record now holds the factory phrase, so LoadPwd works the same after a failed change and
    // the start goes on. The backup is not removed here, so as long as it exists the next start
    // tries the change again.
    return StorePwd(0, m_acPass);
}

// Must run after FactoryKeyInit, which may first have to make the record that LoadPwd reads for
// set 0.
u16 CBinCertManager::LoadPwdState()
{
    u8 u8Version = 0;
    if (m_pCore->ReadCfgInfo(BIN_CFG_PWD_VERSION_AT, 1, &u8Version) != 0) {
        return BIN_CERT_ERR_VERSION;
    }
    u8 au8Index[2] = {0};
    if (m_pCore->ReadCfgInfo(BIN_CFG_CERT_INDEX_AT, 2, au8Index) != 0) {
        return BIN_CERT_ERR_INDEX_READ;
    }
    u16 u16Index = static_cast<u16>(au8Index[0] | (au8Index[1] << 8));
    BIN_LOG(IVRA_LOG_INF, "pwd version %d, cert index %d", u8Version, u16Index);
    if (u16Index > 2) {
        /* no set of that index: the factory set */
        BIN_LOG(IVRA_LOG_ERR, "cert index %d refused", u16Index);
        u16Index = 0;
    }
    // Version 0 means the slot still holds its phrase in the clear. The factory set needs no
    // conversion, as FactoryKeyInit has already made its record.
    if (u16Index != 0 && u8Version == 0) {
        /* the slot's plain pass phrase, enciphered in place before the mark says so */
        BIN_LOG(IVRA_LOG_INF, "convert pwd");
        u8 au8Record[BIN_PWD_RECORD_LEN] = {0};
        const u16 u16At = (u16Index == 1) ? BIN_CFG_PWD_SLOT1_AT : BIN_CFG_PWD_SLOT2_AT;
        if (m_pCore->ReadCfgInfo(u16At, sizeof(au8Record), au8Record) != 0) {
            return BIN_CERT_ERR_CIPHER_READ;
        }
        char acPass[BIN_PWD_PASS_MAX + 1];
        u16 u16Len = 0;
        u16 u16Ret = BinPwdPlainRead(au8Record, acPass, &u16Len);
        OPENSSL_cleanse(au8Record, sizeof(au8Record));
        if (u16Ret == 0) {
            // Writes a full-length record over the slot, so the clear phrase is overwritten, and
            // writes the same index again.
            u16Ret = StorePwd(u16Index, acPass);
        }
        OPENSSL_cleanse(acPass, sizeof(acPass));
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    // A failed conversion has returned by now, so the version is not raised over a slot that could
    // not be converted.
    if (u8Version == 0) {
        const u8 u8One = 1;
        if (m_pCore->WriteCfgInfo(BIN_CFG_PWD_VERSION_AT, 1, &u8One) != 0) {
            return BIN_CERT_ERR_VERSION;
        }
    }
    // Reads the record back from storage even right after a conversion, so a record that cannot be
    // deciphered shows up at once.
    const u16 u16Ret = LoadPwd(u16Index);
    if (u16Ret == 0) {
        m_u16CurIndex = u16Index;
    }
    return u16Ret;
}

// Reports the first problem found. The dates in *pstOut are filled in even for an expired or not
// yet valid set, but not when a certificate cannot be read.
u8 CBinCertManager::CheckCertDates(u16 u16Index, Validity *pstOut)
{
    CertSet stSet{};
    if (SetPaths(u16Index, &stSet) != 0) {
        return BIN_CERT_FAILED;
    }
    s64 s64CaBegin = 0;
    s64 s64CaEnd = 0;
    s64 s64CliBegin = 0;
    s64 s64CliEnd = 0;
    struct tm stBegin {};
    struct tm stEnd {};
    // The CA first, then the client certificate; the loop index picks which of the two unreadable
    // statuses is returned.
    const char *apszPaths[2] = {stSet.acCa, stSet.acCert};
    s64 *aps64[2][2] = {{&s64CaBegin, &s64CaEnd}, {&s64CliBegin, &s64CliEnd}};
    for (int i = 0; i < 2; ++i) {
        if (!CertTimes(apszPaths[i], aps64[i][0], aps64[i][1], &stBegin, &stEnd)) {
            return (i == 0) ? BIN_CERT_CA_UNREADABLE : BIN_CERT_CLI_UNREADABLE;
        }
        BIN_LOG(IVRA_LOG_INF, "cert date begin:%4d-%02d-%02d end: %4d-%02d-%02d", stBegin.tm_year + 1900,
                stBegin.tm_mon + 1, stBegin.tm_mday, stEnd.tm_year + 1900, stEnd.tm_mon + 1, stEnd.tm_mday);
    }
    pstOut->u32CaBegin = ClampU32(s64CaBegin);
    pstOut->u32CaEnd = ClampU32(s64CaEnd);
    pstOut->u32CliBegin = ClampU32(s64CliBegin);
    pstOut->u32CliEnd = ClampU32(s64CliEnd);
    SysTime stNow{};
    if (QTA_SystimeGet(&stNow) != 0) {
        return BIN_CERT_FAILED;
    }
    struct tm stTm {};
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    stTm.tm_year = stNow.u16Year - 1900;
    stTm.tm_mon = stNow.u8Month - 1;
    stTm.tm_mday = stNow.u8Day;
    stTm.tm_hour = stNow.u8Hour;
    stTm.tm_min = stNow.u8Minute;
    stTm.tm_sec = stNow.u8Second;
    const s64 s64Now = SecondsOf(stTm);
    u8 u8Status = BIN_CERT_OK;
    // Both limits are exclusive: a certificate is not yet valid in the very second of notBefore
    // and expired in that of notAfter. The start dates are tested before the end dates, so an
    // expired CA with a client certificate not yet valid gives BIN_CERT_CLI_NOT_YET.
    if (!(s64CaBegin < s64Now)) {
        u8Status = BIN_CERT_CA_NOT_YET;
    } else if (!(s64CliBegin < s64Now)) {
        u8Status = BIN_CERT_CLI_NOT_YET;
    } else if (!(s64Now < s64CaEnd)) {
        u8Status = BIN_CERT_CA_EXPIRED;
    } else if (!(s64Now < s64CliEnd)) {
        u8Status = BIN_CERT_CLI_EXPIRED;
    }
    pstOut->u32Result = u8Status;
    return u8Status;
}

// The paths follow the index given, but the phrase is the one in m_acPass, so SetPass must have
// been called for that set first. m_pstStart must be set.
u16 CBinCertManager::SendTlsCfg(u16 u16Index)
{
    CertSet stSet{};
    if (SetPaths(u16Index, &stSet) != 0) {
        return BIN_CERT_ERR_PATH_LEN;
    }
    const char *apszFields[4] = {stSet.acCa, stSet.acCert, stSet.acKey, m_acPass};
    // Two 32-bit words, then four texts with a 16-bit length before each. Imported set 1 with a
    // made phrase needs 8 + (2 + 17) + (2 + 21) + (2 + 21) + (2 + 12) = 87 bytes.
    u16 u16Len = 8;
    for (const char *pszField : apszFields) {
        u16Len = static_cast<u16>(u16Len + 2 + strlen(pszField));
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_TLS_CFG, m_pCore->NextMsgSeq(), u16Len);
    if (pstMsg == nullptr) {
        return BIN_CERT_ERR_ALLOC;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    PutU32(pu8, 0);
    PutU32(pu8 + 4, m_pstStart->u32TlsOptions);
    u8 *pu8At = pu8 + 8;
    for (const char *pszField : apszFields) {
        const u16 u16Field = static_cast<u16>(strlen(pszField));
        PutU16(pu8At, u16Field);
        memcpy(pu8At + 2, pszField, u16Field);
        pu8At += 2 + u16Field;
    }
    /* posted without a trace: the payload holds the pass phrase */
    if (IVRA_MsgPost(m_pstStart->u16TcpPortModule, pstMsg, 1) != 0) {
        // A message that could not be posted is still ours: its phrase is wiped before the memory
        // is given back. After a successful post it is not touched again.
        OPENSSL_cleanse(pu8, u16Len);
        IVRA_MsgFree(pstMsg);
        return BIN_CERT_ERR_ALLOC;
    }
    return 0;
}

/* The FTPS transfers' source of the unit's client identity: the current set. */
u16 FtpsTlsMaterial(u8 *pu8Buf, u32 u32Size)
{
    // A plain function, because the transfers take a callback without an object. The size is
    // capped rather than truncated, since 0x10000 cast to 16 bits would become 0. The total length
    // is not handed on; each field carries its own.
    u16 u16Len = 0;
    return BinCertGetTlsMaterial(pu8Buf, static_cast<u16>((u32Size > 0xFFFFu) ? 0xFFFFu : u32Size), &u16Len);
}

// Sets the state back first, so a repeated call does not go on with an old phrase or index.
u16 CBinCertManager::Init(CBinFrame *pCore)
{
    m_pCore = pCore;
    m_u8State = BIN_CERT_IDLE;
    m_bReady = false;
    m_u16CurIndex = 0;
    m_stValidity = {};
    OPENSSL_cleanse(m_acPass, sizeof(m_acPass));
    m_u16PassLen = 0;
    if (pCore == nullptr) {
        return BIN_CERT_ERR_NO_START_CFG;
    }
    char acRoot[kRootDirMax + 2];
    u16 u16Ret = RootDir(acRoot);
    // Each step runs only if the ones before it gave 0, and the first error is returned.
    u16Ret = (u16Ret != 0) ? u16Ret : FactoryKeyInit();
    u16Ret = (u16Ret != 0) ? u16Ret : LoadPwdState();
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the validity record tells; a set past its dates still goes to the link, as shipped */
    Validity stValidity{};
    stValidity.u32Result = CheckCertDates(m_u16CurIndex, &stValidity);
    m_stValidity = stValidity;
    m_pstStart = pCore->GetStartCfg();
    if (m_pstStart == nullptr) {
        return BIN_CERT_ERR_NO_START_CFG;
    }
    // Set before the source is registered and the set is sent. It stays set if the send fails, so
    // Material still answers then.
    m_bReady = true;
    FileTransf_SetTlsMaterialSource(FtpsTlsMaterial);
    return SendTlsCfg(m_u16CurIndex);
}

// Best effort: without memory or with a failed post the requester gets no answer. The request's
// sequence number is reused so that the two can be matched.
void CBinCertManager::Answer(const MsgHead *pstReq, u16 u16Status)
{
    MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_CERT_ANSWER, pstReq->u16Sequence, 2);
    if (pstAns == nullptr) {
        return;
    }
    PutU16(IVRA_MsgPayload(pstAns), u16Status);
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstAns, 1) != 0) {
        IVRA_MsgFree(pstAns);
    }
}

void CBinCertManager::Hold(Held *pstHeld) const
{
    pstHeld->u16Index = m_u16CurIndex;
    pstHeld->u16PassLen = m_u16PassLen;
    memcpy(pstHeld->acPass, m_acPass, sizeof(pstHeld->acPass));
    pstHeld->stValidity = m_stValidity;
}

// Undoes in memory what Import changed; the index in the settings file is put right by OnImport.
void CBinCertManager::Restore(const Held &stHeld)
{
    m_u16CurIndex = stHeld.u16Index;
    SetPass(stHeld.acPass, stHeld.u16PassLen);
    m_stValidity = stHeld.stValidity;
}

// Changes the index, phrase and validity in force from step 6 on and does not undo them itself;
// the caller must use Hold before and Restore after a failure.
u8 CBinCertManager::Import(const BinCertImport &stReq)
{
    // From 0 or 2 the import goes to slot 1, from 1 to slot 2. The files in force are therefore
    // not overwritten and remain usable if the import fails.
    m_u16NewIndex = (m_u16CurIndex == 1) ? 2 : 1;
    const u16 u16New = m_u16NewIndex;
    CertSet stNew{};
    if (SetPaths(u16New, &stNew) != 0) {
        return BIN_CERT_FAILED;
    }
    /* 1: the uploaded files into the other slot */
    for (const char *pszPath : stReq.aszPath) {
        // All three paths are checked before the first copy is made.
        if (!UploadPathAllowed(pszPath)) {
            BIN_LOG(IVRA_LOG_ERR, "cert file refused");
            return BIN_CERT_FAILED;
        }
    }
    // Order of the paths: CA, client certificate, key. The key alone is readable by its owner
    // only.
    if (CopyFile(stReq.aszPath[0], stNew.acCa, 0644) != 0 || CopyFile(stReq.aszPath[1], stNew.acCert, 0644) != 0 ||
        CopyFile(stReq.aszPath[2], stNew.acKey, 0600) != 0) {
        BIN_LOG(IVRA_LOG_ERR, "copy cert file fail");
        return BIN_CERT_FAILED;
    }
    /* 2: the dates */
    Validity stValidity{};
    // This and the next check work on the copies in the slot, so what is checked is what will be
    // used, even if the uploaded files change meanwhile.
    u8 u8Status = CheckCertDates(u16New, &stValidity);
    if (u8Status != BIN_CERT_OK) {
        BIN_LOG(IVRA_LOG_ERR, "check cert valide date:%d", u8Status);
        return u8Status;
    }
    /* 3: usable with TLS 1.2 */
    u16 u16Ret = 0;
    // Uses the uploader's phrase, as the copied key is still enciphered under it.
    u8Status = CheckMaterial(stNew.acCa, stNew.acCert, stNew.acKey, stReq.szPass, &u16Ret);
    if (u8Status != BIN_CERT_OK) {
        BIN_LOG(IVRA_LOG_ERR, "check cert private key %d result:%d", u16New, u16Ret);
        return u8Status;
    }
    /* 4: the uploaded key in place under a pass phrase of the unit's own */
    u32 u32Random = 0;
    if (MakeRandom(&u32Random) != 0) {
        BIN_LOG(IVRA_LOG_ERR, "retry encrypt cert private key  %d result:%d", u16New, BIN_CERT_ERR_RANDOM);
        return BIN_CERT_FAILED;
    }
    char acNew[kPwdMadeLen + 1];
    KeyText(u32Random, acNew);
    EVP_PKEY *pstKey = IVRA_PemReadKey(stNew.acKey, stReq.szPass);
    // Rewriting in place is acceptable because this slot is not in force: a failure here spoils
    // only the copy.
    const u32 u32Write = (pstKey != nullptr) ? IVRA_PemWriteKey(stNew.acKey, pstKey, acNew) : 1u;
    EVP_PKEY_free(pstKey);
    ERR_clear_error();
    if (u32Write != 0) {
        OPENSSL_cleanse(acNew, sizeof(acNew));
        BIN_LOG(IVRA_LOG_ERR, "retry encrypt cert private key  %d result:%d", u16New, BIN_CERT_ERR_KEY);
        return BIN_CERT_UNUSABLE;
    }
    BIN_LOG(IVRA_LOG_INF, "encrypt import key file ok");
    /* 5: its record and the index */
    u16Ret = StorePwd(u16New, acNew);
    if (u16Ret != 0) {
        OPENSSL_cleanse(acNew, sizeof(acNew));
        return BIN_CERT_FAILED;
    }
    /* 6: the new set is current */
    m_u16CurIndex = u16New;
    // Must come before SendTlsCfg, which takes the phrase from the member.
    SetPass(acNew, static_cast<u16>(strlen(acNew)));
    OPENSSL_cleanse(acNew, sizeof(acNew));
    BIN_LOG(IVRA_LOG_INF, "new cert index:%d", u16New);
    // The dates already passed in step 2; only BIN_CERT_FAILED (paths or clock) stops the import
    // here.
    if (CheckCertDates(u16New, &stValidity) == BIN_CERT_FAILED) {
        return BIN_CERT_FAILED;
    }
    m_stValidity = stValidity;
    /* 7: to the TLS link */
    if (SendTlsCfg(u16New) != 0) {
        return BIN_CERT_FAILED;
    }
    return BIN_CERT_OK;
}

// Returns 0 in each case, refusals included: the outcome goes to the requester in the answer
// message.
u16 CBinCertManager::OnImport(const MsgHead *pstMsg)
{
    if (pstMsg->u16SrcModule != IVRA_MODULE_WEB) {
        /* a set is imported only as the web server uploads it */
        BIN_LOG(IVRA_LOG_ERR, "cert import from %d refused", pstMsg->u16SrcModule);
        return 0;
    }
    if (m_u8State == BIN_CERT_WAIT_TLS || !m_bReady) {
        Answer(pstMsg, BIN_CERT_FAILED);
        return 0;
    }
    BinCertImport stReq{};
    const u32 u32Parse = BinCertParseImport(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stReq);
    if (u32Parse != BIN_CERT_IMPORT_OK) {
        BIN_LOG(IVRA_LOG_ERR, "cert import refused:%d", (u32Parse == BIN_CERT_IMPORT_LONG_PASS) ? BIN_CERT_ERR_PASS_LEN : 1);
        Answer(pstMsg, BIN_CERT_FAILED);
        return 0;
    }
    Held stHeld{};
    Hold(&stHeld);
    const u8 u8Status = Import(stReq);
    // The request holds the uploader's phrase in the clear.
    OPENSSL_cleanse(&stReq, sizeof(stReq));
    if (u8Status != BIN_CERT_OK) {
        /* the set, index and pass phrase in force stay so, on the file as in memory */
        u8 au8Index[2];
        PutU16(au8Index, stHeld.u16Index);
        u8 au8Now[2] = {0};
        // Most early failures leave the stored index alone, so it is read first and written only
        // if it differs or cannot be read, which saves a write to the settings file.
        if (m_pCore->ReadCfgInfo(BIN_CFG_CERT_INDEX_AT, 2, au8Now) != 0 || memcmp(au8Now, au8Index, 2) != 0) {
            (void)m_pCore->WriteCfgInfo(BIN_CFG_CERT_INDEX_AT, 2, au8Index);
        }
        Restore(stHeld);
    } else {
        // The requester is answered below without waiting for the TLS link; the state just blocks
        // another import until the link reports.
        m_u8State = BIN_CERT_WAIT_TLS;
    }
    OPENSSL_cleanse(&stHeld, sizeof(stHeld));
    Answer(pstMsg, u8Status);
    return 0;
}

u16 CBinCertManager::OnTlsAnswer(const MsgHead *pstMsg)
{
    // The answer to the configuration sent by Init normally arrives in the idle state and is
    // dropped here.
    if (m_pstStart == nullptr || pstMsg->u16SrcModule != m_pstStart->u16TcpPortModule || m_u8State != BIN_CERT_WAIT_TLS) {
        return 0;
    }
    CPayloadReader reader(pstMsg);
    const u16 u16Result = reader.U16();
    // Back to idle whatever the link reports, even with a payload too short to read; otherwise no
    // further import would be accepted.
    m_u8State = BIN_CERT_IDLE;
    /* the requester was answered with the import's own result: the link's is logged */
    BIN_LOG(reader.Ok() && u16Result == 0 ? IVRA_LOG_INF : IVRA_LOG_ERR, "tls cfg result:%d", reader.Ok() ? u16Result : -1);
    return 0;
}

u16 CBinCertManager::OnInternalMsg(CBinFrame *pCore, MsgHead *pstMsg, u16 u16Type, u16 *pu16Result)
{
    (void)pCore;
    // The same message type serves both directions: it brings the import request here, and Answer
    // sends the result with it. IVRA_MSG_PORT_TLS_CFG below is likewise both the configuration and
    // its answer.
    if (u16Type == IVRA_MSG_CERT_ANSWER) {
        *pu16Result = OnImport(pstMsg);
        return 1;
    }
    if (u16Type == IVRA_MSG_PORT_TLS_CFG) {
        *pu16Result = OnTlsAnswer(pstMsg);
        return 1;
    }
    return 0;
}

// Gives out paths and the phrase, not file contents. The phrase comes before the key path here,
// while SendTlsCfg puts it last, and there are no leading words.
u16 CBinCertManager::Material(u8 *pu8Out, u16 u16Size, u16 *pu16Len) const
{
    CertSet stSet{};
    if (!m_bReady || pu8Out == nullptr || pu16Len == nullptr || SetPaths(m_u16CurIndex, &stSet) != 0) {
        return 1;
    }
    const char *apszFields[4] = {stSet.acCa, stSet.acCert, m_acPass, stSet.acKey};
    u32 u32Len = 0;
    for (const char *pszField : apszFields) {
        u32Len += 2 + static_cast<u32>(strlen(pszField));
    }
    // The size is summed in 32 bits and checked before the first byte is written, so a buffer that
    // is too small is left untouched.
    if (u32Len > u16Size) {
        return 1;
    }
    u8 *pu8At = pu8Out;
    for (const char *pszField : apszFields) {
        const u16 u16Field = static_cast<u16>(strlen(pszField));
        PutU16(pu8At, u16Field);
        memcpy(pu8At + 2, pszField, u16Field);
        pu8At += 2 + u16Field;
    }
    *pu16Len = static_cast<u16>(u32Len);
    return 0;
}

}  // namespace

/* ---- the records and the request, pure ---- */

u16 BinPwdRecordRead(const u8 au8Record[BIN_PWD_RECORD_LEN], char *pszPass, u16 *pu16Len)
{
    // The outputs are emptied first, so a caller that gets an error holds an empty phrase. pszPass
    // needs BIN_PWD_PASS_MAX + 1 bytes.
    pszPass[0] = '\0';
    *pu16Len = 0;
    const u16 u16CipherLen = static_cast<u16>(au8Record[0] | (au8Record[1] << 8));
    // The length comes from storage and must be bounded before it is used to read from the record.
    if (u16CipherLen > BIN_PWD_CIPHER_MAX) {
        return BIN_CERT_ERR_CIPHER_LEN;
    }
    const u32 u32Random = static_cast<u32>(au8Record[2]) | (static_cast<u32>(au8Record[3]) << 8) |
                          (static_cast<u32>(au8Record[4]) << 16) | (static_cast<u32>(au8Record[5]) << 24);
    char acKeyText[kPwdMadeLen + 1];
    KeyText(u32Random, acKeyText);
    u8 au8Plain[BIN_PWD_CIPHER_MAX];
    u32 u32Len = 0;
    if (IVRA_AesDecrypt(au8Record + BIN_PWD_CIPHER_AT, u16CipherLen, au8Plain, &u32Len, acKeyText) != 1 ||
        u32Len > BIN_PWD_PASS_MAX) {
        OPENSSL_cleanse(au8Plain, sizeof(au8Plain));
        return BIN_CERT_ERR_DECIPHER;
    }
    memcpy(pszPass, au8Plain, u32Len);
    pszPass[u32Len] = '\0';
    *pu16Len = static_cast<u16>(u32Len);
    OPENSSL_cleanse(au8Plain, sizeof(au8Plain));
    return 0;
}

// The older form of a slot: a 16-bit length and then the text in the clear from byte 2, with no
// random number between them.
u16 BinPwdPlainRead(const u8 au8Record[BIN_PWD_RECORD_LEN], char *pszPass, u16 *pu16Len)
{
    pszPass[0] = '\0';
    *pu16Len = 0;
    const u16 u16Len = static_cast<u16>(au8Record[0] | (au8Record[1] << 8));
    if (u16Len > BIN_PWD_PASS_MAX) {
        return BIN_CERT_ERR_PASS_LEN;
    }
    memcpy(pszPass, au8Record + 2, u16Len);
    // The length reported below ends at the first zero byte: a stored length of 8 over "abc" and
    // zeros gives 3.
    pszPass[u16Len] = '\0';
    *pu16Len = static_cast<u16>(strnlen(pszPass, u16Len));
    return 0;
}

u32 BinCertParseImport(const u8 *pu8Payload, u32 u32Len, BinCertImport *pstOut)
{
    // The zero fill also terminates the texts: they are copied without a terminator, and each
    // length is bounded first.
    memset(pstOut, 0, sizeof(*pstOut));
    CPayloadReader reader(pu8Payload, u32Len);
    (void)reader.Skip(4);
    u32 u32Ret = BIN_CERT_IMPORT_OK;
    for (int i = 0; i < 3 && u32Ret == BIN_CERT_IMPORT_OK; ++i) {
        const u16 u16Len = reader.U16();
        const u8 *pu8 = (reader.Ok() && u16Len <= BIN_CERT_PATH_MAX) ? reader.Take(u16Len) : nullptr;
        // A zero byte inside a text is refused, because later string calls would see a shorter
        // path than the message stated: 12 bytes holding "/tmp/a", a zero and "b.crt" would be
        // checked as "/tmp/a".
        if (pu8 == nullptr || memchr(pu8, '\0', u16Len) != nullptr) {
            u32Ret = BIN_CERT_IMPORT_BROKEN;
        } else {
            memcpy(pstOut->aszPath[i], pu8, u16Len);
        }
    }
    if (u32Ret == BIN_CERT_IMPORT_OK) {
        const u16 u16Len = reader.U16();
        if (!reader.Ok()) {
            u32Ret = BIN_CERT_IMPORT_BROKEN;
        } else if (u16Len > BIN_PWD_PASS_MAX) {
            // Kept apart from a broken request for the log; OnImport answers both with the same
            // status.
            u32Ret = BIN_CERT_IMPORT_LONG_PASS;
        } else {
            const u8 *pu8 = reader.Take(u16Len);
            if (pu8 == nullptr || memchr(pu8, '\0', u16Len) != nullptr) {
                u32Ret = BIN_CERT_IMPORT_BROKEN;
            } else {
                memcpy(pstOut->szPass, pu8, u16Len);
            }
        }
    }
    if (u32Ret != BIN_CERT_IMPORT_OK) {
        // A failed parse hands back nothing, neither paths nor part of a phrase, so OnImport can
        // return early without wiping.
        OPENSSL_cleanse(pstOut, sizeof(*pstOut));
    }
    return u32Ret;
}

/* ---- the module and its accessors ---- */

void BinCertSetProductCfg(const BinCertProductCfg *pstCfg) { g_pstProduct = pstCfg; }

IRemovableModule *BinCertManager(void)
{
    // Made on first use and then kept. If memory runs out the caller gets null, and the next call
    // tries again.
    if (g_pManager == nullptr) {
        g_pManager = new (std::nothrow) CBinCertManager;
    }
    return g_pManager;
}

u16 BinCertGetTlsMaterial(u8 *pu8Out, u16 u16Size, u16 *pu16Len)
{
    // Without a manager the result is 1, the same as for one that is not ready, and *pu16Len is
    // not written.
    return (g_pManager != nullptr) ? g_pManager->Material(pu8Out, u16Size, pu16Len) : 1;
}
