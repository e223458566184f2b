/*
 * User record store: the record and salt files, their conversions and the
 * password salting.
 */
#include "usr_record_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "board.h"
#include "ivra_aes.h"
#include "ivra_log.h"
#include "ivra_md5.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sha256.h"

namespace {

#define USR_LOG(level, ...) IVRA_LOG(IVRA_MODULE_USER, (level), __VA_ARGS__)

constexpr u32 kPathLen = 128;

u8 DiskKind(u8 u8Kind) { return (u8Kind == 1) ? 3 : (u8Kind == 3) ? 1 : u8Kind; }

bool NameEquals(const char *pszA, const char *pszB) { return strncmp(pszA, pszB, USR_NAME_LEN) == 0; }

void HexOf(const u8 *pu8Digest, u32 u32Len, u8 *pu8Hex)
{
    static const char kDigits[] = "0123456789abcdef";
    for (u32 i = 0; i < u32Len; ++i) {
        pu8Hex[2 * i] = static_cast<u8>(kDigits[pu8Digest[i] >> 4]);
        pu8Hex[2 * i + 1] = static_cast<u8>(kDigits[pu8Digest[i] & 0xF]);
    }
}

u16 SyncFolderOf(const char *pszPath)
{
    char szFolder[kPathLen * 2];
    const char *pszSlash = strrchr(pszPath, '/');
    const size_t uLen = (pszSlash != nullptr) ? static_cast<size_t>(pszSlash - pszPath) + 1 : 0;
    if (uLen == 0 || uLen >= sizeof(szFolder)) {
        return USR_ERR_WRITE;
    }
    memcpy(szFolder, pszPath, uLen);
    szFolder[uLen] = '\0';
    const int iFd = BRD_Open(szFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return USR_ERR_WRITE;
    }
    const bool bOk = fsync(iFd) == 0;
    close(iFd);
    return bOk ? 0 : USR_ERR_WRITE;
}

bool DefaultPath(const char *pszFile, char *pszOut)
{
    const char *pszRoot = getenv("IVRA_ROOT_DIR");
    if (pszRoot == nullptr) {
        return false;
    }
    const int iLen = snprintf(pszOut, kPathLen, "%s/%s", pszRoot, pszFile);
    return iLen > 0 && static_cast<u32>(iLen) < kPathLen;
}

u16 CopyDefault(const char *pszFile, const char *pszTarget)
{
    char szPath[kPathLen];
    if (!DefaultPath(pszFile, szPath)) {
        return USR_ERR_ARG;
    }
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_RECORD_FILE_MAX + USR_SALT_FILE_MAX]);
    if (!buf) {
        return USR_ERR_ARG;
    }
    const long lLen = UsrReadFile(szPath, buf.get(), USR_RECORD_FILE_MAX + USR_SALT_FILE_MAX);
    if (lLen < 0) {
        return USR_ERR_OPEN;
    }
    return UsrWriteFile(pszTarget, buf.get(), static_cast<u32>(lLen));
}

}  // namespace

long UsrReadFile(const char *pszPath, u8 *pu8Buf, u32 u32Size)
{
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return -1;
    }
    const size_t uRead = fread(pu8Buf, 1, u32Size, pFile);
    const bool bError = ferror(pFile) != 0;
    fclose(pFile);
    return bError ? -1 : static_cast<long>(uRead);
}

u16 UsrWriteFile(const char *pszPath, const u8 *pu8Data, u32 u32Len)
{
    char szTemp[kPathLen * 2];
    if (snprintf(szTemp, sizeof(szTemp), "%s.tmp", pszPath) >= static_cast<int>(sizeof(szTemp))) {
        return USR_ERR_WRITE;
    }
    FILE *pTemp = BRD_FOpen(szTemp, "wb");
    if (pTemp == nullptr) {
        return USR_ERR_CREATE;
    }
    bool bOk = fwrite(pu8Data, 1, u32Len, pTemp) == u32Len;
    bOk = bOk && fflush(pTemp) == 0 && fsync(fileno(pTemp)) == 0;
    bOk = (fclose(pTemp) == 0) && bOk;
    if (!bOk || BRD_Rename(szTemp, pszPath) != 0) {
        (void)BRD_Unlink(szTemp);
        (void)IVRA_ReportFileFault();
        return USR_ERR_WRITE;
    }
    return SyncFolderOf(pszPath);
}

void UsrPackRecord(const UserRecord &stRecord, u8 *pu8Out)
{
    memcpy(pu8Out, stRecord.szName, USR_NAME_LEN);
    memcpy(pu8Out + 20, stRecord.acHash, USR_HASH_LEN);
    pu8Out[84] = stRecord.u8Level;
    pu8Out[85] = static_cast<u8>((DiskKind(stRecord.u8Kind) & 0x0F) | (((stRecord.u8Scheme - 1) & 0x07) << 4) |
                                 (stRecord.u8Bit7 ? 0x80 : 0));
}

void UsrUnpackRecord(const u8 *pu8In, UserRecord *pstRecord)
{
    memcpy(pstRecord->szName, pu8In, USR_NAME_LEN);
    memcpy(pstRecord->acHash, pu8In + 20, USR_HASH_LEN);
    pstRecord->u8Level = pu8In[84];
    pstRecord->u8Kind = DiskKind(pu8In[85] & 0x0F);
    pstRecord->u8Scheme = static_cast<u8>(((pu8In[85] >> 4) & 0x07) + 1);
    pstRecord->u8Bit7 = (pu8In[85] & 0x80) ? 1 : 0;
}

u16 UsrParseRecordFile(const u8 *pu8Data, u32 u32Len, RecordImage *pstImage)
{
    memset(&pstImage->stHead, 0, sizeof(pstImage->stHead));
    if (u32Len < USR_RECORD_HEAD_LEN) {
        return USR_ERR_READ;
    }
    const u8 *p = pu8Data;
    IVRA_GetU32LE(&p, &pstImage->stHead.u32Version);
    pstImage->stHead.u8Count = pu8Data[4];
    pstImage->stHead.u8Next = pu8Data[5];
    pstImage->stHead.u8Salted = pu8Data[6];
    /* records the file does not hold whole are cut off, and next follows the count */
    const u32 u32Whole = (u32Len - USR_RECORD_HEAD_LEN) / USR_RECORD_LEN;
    if (pstImage->stHead.u8Count > u32Whole) {
        pstImage->stHead.u8Count = static_cast<u8>(u32Whole);
    }
    pstImage->stHead.u8Next = pstImage->stHead.u8Count;
    for (u32 i = 0; i < pstImage->stHead.u8Count; ++i) {
        UsrUnpackRecord(pu8Data + USR_RECORD_HEAD_LEN + USR_RECORD_LEN * i, &pstImage->astRecords[i]);
    }
    return 0;
}

void UsrParseSaltFile(const u8 *pu8Data, u32 u32Len, SaltImage *pstImage)
{
    pstImage->u32Count = 0;
    if (u32Len < USR_SALT_HEAD_LEN) {
        return;
    }
    u32 u32Whole = (u32Len - USR_SALT_HEAD_LEN) / USR_SALT_RECORD_LEN;
    u32Whole = (u32Whole > USR_MAX_RECORDS) ? USR_MAX_RECORDS : u32Whole;
    for (u32 i = 0; i < u32Whole; ++i) {
        const u8 *p = pu8Data + USR_SALT_HEAD_LEN + USR_SALT_RECORD_LEN * i;
        memcpy(pstImage->astRecords[i].szName, p, USR_NAME_LEN);
        memcpy(pstImage->astRecords[i].au8Salt, p + USR_NAME_LEN, USR_SALT_LEN);
    }
    pstImage->u32Count = u32Whole;
}

u32 UsrRecordFileBytes(const RecordImage &stImage, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stImage.stHead.u32Version, &p);
    pu8Out[4] = stImage.stHead.u8Count;
    pu8Out[5] = stImage.stHead.u8Count;
    pu8Out[6] = stImage.stHead.u8Salted;
    pu8Out[7] = 0;
    for (u32 i = 0; i < stImage.stHead.u8Count; ++i) {
        UsrPackRecord(stImage.astRecords[i], pu8Out + USR_RECORD_HEAD_LEN + USR_RECORD_LEN * i);
    }
    return USR_RECORD_HEAD_LEN + USR_RECORD_LEN * stImage.stHead.u8Count;
}

u32 UsrSaltFileBytes(const SaltImage &stImage, u8 *pu8Out)
{
    memset(pu8Out, 0, USR_SALT_HEAD_LEN);
    pu8Out[4] = 1;
    for (u32 i = 0; i < stImage.u32Count; ++i) {
        u8 *p = pu8Out + USR_SALT_HEAD_LEN + USR_SALT_RECORD_LEN * i;
        memcpy(p, stImage.astRecords[i].szName, USR_NAME_LEN);
        memcpy(p + USR_NAME_LEN, stImage.astRecords[i].au8Salt, USR_SALT_LEN);
        p[36] = 0;
        p[37] = 0;
    }
    return USR_SALT_HEAD_LEN + USR_SALT_RECORD_LEN * stImage.u32Count;
}

u8 UsrUpgradeScheme(u8 u8Scheme) { return (u8Scheme == 1) ? 3 : (u8Scheme == 2) ? 4 : u8Scheme; }

u16 UsrSha256Text(const char *pszText, u32 u32Max, u8 *pu8Hex)
{
    const u32 u32Len = static_cast<u32>(strnlen(pszText, u32Max));
    if (u32Len == 0) {
        return USR_SALT_FAIL;
    }
    IvraSha256Ctx stCtx;
    u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, reinterpret_cast<const u8 *>(pszText), u32Len);
    IVRA_Sha256Final(au8Digest, &stCtx);
    HexOf(au8Digest, IVRA_SHA256_DIGEST_LEN, pu8Hex);
    return 0;
}

void UsrOlderForm(u8 *pu8Value)
{
    u8 au8Digest[IVRA_MD5_DIGEST_LEN];
    MD5_Digest(au8Digest, pu8Value, USR_HASH_LEN);
    HexOf(au8Digest, IVRA_MD5_DIGEST_LEN, pu8Value);
    memset(pu8Value + 32, 0, 32);
}

u16 UsrSaltWith(const u8 *pu8Salt, u8 *pu8Value, u8 u8Scheme)
{
    bool bErased = true;
    for (u32 i = 0; i < USR_SALT_LEN; ++i) {
        bErased = bErased && pu8Salt[i] == 0xFF;
    }
    if (bErased) {
        return USR_SALT_ERASED;
    }
    char acBuf[USR_HASH_LEN + USR_SALT_LEN + 1];
    memcpy(acBuf, pu8Value, USR_HASH_LEN);
    if (u8Scheme == 1 || u8Scheme == 2) {
        for (u32 i = 0; i < USR_HASH_LEN; ++i) {
            acBuf[i] = static_cast<char>(acBuf[i] | pu8Salt[i % USR_SALT_LEN]);
        }
        acBuf[USR_HASH_LEN] = '\0';
    } else {
        memcpy(acBuf + USR_HASH_LEN, pu8Salt, USR_SALT_LEN);
        acBuf[USR_HASH_LEN + USR_SALT_LEN] = '\0';
    }
    if (UsrSha256Text(acBuf, sizeof(acBuf), pu8Value) != 0) {
        USR_LOG(IVRA_LOG_ERR, "SHA256 err");
        return USR_SALT_FAIL;
    }
    return 0;
}

u16 UsrRandomSalt(u8 *pu8Salt)
{
    if (IVRA_RandomBytes(pu8Salt, USR_SALT_LEN) != 1) {
        USR_LOG(IVRA_LOG_ERR, "make random num err");
        return USR_SALT_FAIL;
    }
    return 0;
}

u16 CUserRecordStore::LoadRecords(RecordImage *pstImage) const
{
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_RECORD_FILE_MAX]);
    if (!buf) {
        return USR_ERR_ARG;
    }
    const long lLen = UsrReadFile(USR_RECORD_PATH, buf.get(), USR_RECORD_FILE_MAX);
    if (lLen < 0) {
        return USR_ERR_OPEN;
    }
    return UsrParseRecordFile(buf.get(), static_cast<u32>(lLen), pstImage);
}

u16 CUserRecordStore::LoadSalts(SaltImage *pstImage) const
{
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_SALT_FILE_MAX]);
    if (!buf) {
        return USR_ERR_ARG;
    }
    const long lLen = UsrReadFile(USR_SALT_PATH, buf.get(), USR_SALT_FILE_MAX);
    if (lLen < 0) {
        return USR_ERR_OPEN;
    }
    UsrParseSaltFile(buf.get(), static_cast<u32>(lLen), pstImage);
    return 0;
}

u16 CUserRecordStore::SaveRecords(const RecordImage &stImage)
{
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_RECORD_FILE_MAX]);
    if (!buf) {
        return USR_ERR_ARG;
    }
    const u32 u32Len = UsrRecordFileBytes(stImage, buf.get());
    u16 u16Ret = UsrWriteFile(USR_RECORD_PATH, buf.get(), u32Len);
    if (u16Ret == 0) {
        m_u8Count = stImage.stHead.u8Count;
        m_u8Next = stImage.stHead.u8Count;
    }
    return u16Ret;
}

u16 CUserRecordStore::SaveSalts(const SaltImage &stImage)
{
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_SALT_FILE_MAX]);
    if (!buf) {
        return USR_ERR_ARG;
    }
    const u32 u32Len = UsrSaltFileBytes(stImage, buf.get());
    u16 u16Ret = UsrWriteFile(USR_SALT_PATH, buf.get(), u32Len);
    if (u16Ret == 0) {
        m_u8SaltCount = static_cast<u8>(stImage.u32Count);
        m_u8SaltNext = m_u8SaltCount;
    }
    return u16Ret;
}

/* The salts of a change are first written whole as a journal, headed by
 * the SHA-256 of the record file they belong to; then the record file is
 * put in place, then the salt file, and the journal goes. After a power cut
 * the next start puts the journal's salts in place when the record file is
 * the one they belong to, and drops them otherwise. */
u16 CUserRecordStore::SaveBoth(const RecordImage &stRecords, const SaltImage &stSalts, const SaltImage &stOldSalts)
{
    (void)stOldSalts;
    std::unique_ptr<u8[]> records(new (std::nothrow) u8[USR_RECORD_FILE_MAX]);
    std::unique_ptr<u8[]> journal(new (std::nothrow) u8[IVRA_SHA256_DIGEST_LEN + USR_SALT_FILE_MAX]);
    if (!records || !journal) {
        return USR_ERR_ARG;
    }
    const u32 u32RecordLen = UsrRecordFileBytes(stRecords, records.get());
    IvraSha256Ctx stCtx;
    IVRA_Sha256Init(&stCtx);
    IVRA_Sha256Update(&stCtx, records.get(), u32RecordLen);
    IVRA_Sha256Final(journal.get(), &stCtx);
    const u32 u32SaltLen = UsrSaltFileBytes(stSalts, journal.get() + IVRA_SHA256_DIGEST_LEN);
    u16 u16Ret = UsrWriteFile(USR_SALT_JOURNAL_PATH, journal.get(), IVRA_SHA256_DIGEST_LEN + u32SaltLen);
    if (u16Ret == 0) {
        u16Ret = UsrWriteFile(USR_RECORD_PATH, records.get(), u32RecordLen);
        if (u16Ret != 0) {
            (void)BRD_Unlink(USR_SALT_JOURNAL_PATH);   /* the records stay old: so do the salts */
            return u16Ret;
        }
        m_u8Count = m_u8Next = stRecords.stHead.u8Count;
        u16Ret = UsrWriteFile(USR_SALT_PATH, journal.get() + IVRA_SHA256_DIGEST_LEN, u32SaltLen);
    }
    if (u16Ret != 0) {
        return u16Ret;   /* a journal left behind is finished at the next start */
    }
    m_u8SaltCount = m_u8SaltNext = static_cast<u8>(stSalts.u32Count);
    (void)BRD_Unlink(USR_SALT_JOURNAL_PATH);
    return 0;
}

u16 CUserRecordStore::FinishInterruptedChange()
{
    std::unique_ptr<u8[]> journal(new (std::nothrow) u8[IVRA_SHA256_DIGEST_LEN + USR_SALT_FILE_MAX + 1]);
    std::unique_ptr<u8[]> records(new (std::nothrow) u8[USR_RECORD_FILE_MAX + 1]);
    if (!journal || !records) {
        return USR_ERR_ARG;
    }
    const long lJournal = UsrReadFile(USR_SALT_JOURNAL_PATH, journal.get(), IVRA_SHA256_DIGEST_LEN + USR_SALT_FILE_MAX + 1);
    if (lJournal < 0) {
        return 0;
    }
    const long lRecords = UsrReadFile(USR_RECORD_PATH, records.get(), USR_RECORD_FILE_MAX + 1);
    u16 u16Ret = 0;
    if (lRecords >= 0 && lJournal >= static_cast<long>(IVRA_SHA256_DIGEST_LEN + USR_SALT_HEAD_LEN) &&
        lJournal <= static_cast<long>(IVRA_SHA256_DIGEST_LEN + USR_SALT_FILE_MAX)) {
        u8 au8Digest[IVRA_SHA256_DIGEST_LEN];
        IvraSha256Ctx stCtx;
        IVRA_Sha256Init(&stCtx);
        IVRA_Sha256Update(&stCtx, records.get(), static_cast<u32>(lRecords));
        IVRA_Sha256Final(au8Digest, &stCtx);
        if (memcmp(au8Digest, journal.get(), IVRA_SHA256_DIGEST_LEN) == 0) {
            USR_LOG(IVRA_LOG_WRN, "psw salt finished");
            u16Ret = UsrWriteFile(USR_SALT_PATH, journal.get() + IVRA_SHA256_DIGEST_LEN,
                                  static_cast<u32>(lJournal) - IVRA_SHA256_DIGEST_LEN);
        }
    }
    if (u16Ret == 0 && BRD_Unlink(USR_SALT_JOURNAL_PATH) != 0) {
        u16Ret = USR_ERR_DELETE;
    }
    return u16Ret;
}

int CUserRecordStore::FindUser(const RecordImage &stImage, const char *pszName, u8 u8Kind) const
{
    for (u32 i = 0; i < stImage.stHead.u8Count; ++i) {
        const UserRecord &stRecord = stImage.astRecords[i];
        if (NameEquals(stRecord.szName, pszName) && (m_u8PerKind == 0 || stRecord.u8Kind == u8Kind)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

u16 CUserRecordStore::SaltHash(u8 u8Index, u8 *pu8Value, u8 u8Scheme) const
{
    if (pu8Value == nullptr) {
        USR_LOG(IVRA_LOG_ERR, "null");
        return USR_SALT_FAIL;
    }
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    if (!salts || LoadSalts(salts.get()) != 0) {
        USR_LOG(IVRA_LOG_ERR, "open psw salt err");
        return USR_SALT_FAIL;
    }
    if (u8Index >= salts->u32Count) {
        USR_LOG(IVRA_LOG_ERR, "find psw salt err %d", u8Index);
        return USR_SALT_FAIL;
    }
    return UsrSaltWith(salts->astRecords[u8Index].au8Salt, pu8Value, u8Scheme);
}

u16 CUserRecordStore::Init(const DefaultUserList *pstDefaults, u8 u8PerKind, u8 u8AdminSplit)
{
    m_pstDefaults = pstDefaults;
    m_u8Count = m_u8Next = m_u8SaltCount = m_u8SaltNext = 0;
    if (u8PerKind > 1) {
        return USR_ERR_OPTION;
    }
    m_u8PerKind = u8PerKind;
    m_u8AdminSplit = u8AdminSplit;
    const UserRecordHead stHead{u8PerKind ? 2u : 1u, 0, 0, 1};
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    if (!image) {
        return USR_ERR_ARG;
    }
    u16 u16Ret = FinishInterruptedChange();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = LoadRecords(image.get());
    if (u16Ret == USR_ERR_OPEN) {
        u16Ret = CreateFromDefaults(stHead);
    } else if (u16Ret != 0 || image->stHead.u32Version == 0) {
        USR_LOG(IVRA_LOG_ERR, "err");
        if (BRD_Unlink(USR_RECORD_PATH) != 0) {
            return USR_ERR_DELETE;
        }
        u16Ret = CreateFromDefaults(stHead);
    } else {
        m_u8Count = image->stHead.u8Count;
        m_u8Next = image->stHead.u8Count;
        if (image->stHead.u32Version == 1 && m_u8PerKind == 1) {
            u16Ret = ConvertPerKind(image.get());
        }
        if (u16Ret == 0 && image->stHead.u8Salted == 0) {
            USR_LOG(IVRA_LOG_INF, "renew file");
            u16Ret = Resalt(image.get());
        }
    }
    m_u8SaltCount = m_u8Count;
    m_u8SaltNext = m_u8Next;
    return u16Ret;
}

u16 CUserRecordStore::Reload() { return Init(m_pstDefaults, m_u8PerKind, m_u8AdminSplit); }

u16 CUserRecordStore::CreateFromDefaults(const UserRecordHead &stHead)
{
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    if (!image || !salts) {
        return USR_ERR_ARG;
    }
    /* the salt file starts anew: its head only, in place of whatever was there */
    salts->u32Count = 0;
    u16 u16Start = SaveSalts(*salts);
    if (u16Start != 0) {
        USR_LOG(IVRA_LOG_ERR, "init psw salt err %#x", u16Start);
        return u16Start;
    }
    USR_LOG(IVRA_LOG_INF, "psw salt init");
    if (m_pstDefaults != nullptr) {
        image->stHead = stHead;
        salts->u32Count = 0;
        const u16 u16Count = (m_pstDefaults->u16Count > USR_MAX_RECORDS) ? USR_MAX_RECORDS : m_pstDefaults->u16Count;
        for (u16 i = 0; i < u16Count; ++i) {
            const DefaultUserEntry &stEntry = m_pstDefaults->pstEntries[i];
            UserRecord &stRecord = image->astRecords[i];
            memset(&stRecord, 0, sizeof(stRecord));
            strncpy(stRecord.szName, stEntry.pszName, USR_NAME_LEN);
            UserSaltRecord &stSalt = salts->astRecords[i];
            memcpy(stSalt.szName, stRecord.szName, USR_NAME_LEN);
            u16 u16Ret = UsrRandomSalt(stSalt.au8Salt);
            u8 au8Value[USR_HASH_LEN];
            if (u16Ret == 0 && (stEntry.pszPassword == nullptr || UsrSha256Text(stEntry.pszPassword, 256, au8Value) != 0)) {
                u16Ret = USR_ERR_ARG;
            }
            if (u16Ret == 0) {
                u16Ret = UsrSaltWith(stSalt.au8Salt, au8Value, 3);
            }
            if (u16Ret != 0) {
                return u16Ret;
            }
            memcpy(stRecord.acHash, au8Value, USR_HASH_LEN);
            stRecord.u8Level = stEntry.u8Level;
            stRecord.u8Kind = DiskKind(stEntry.u8Byte85 & 0x0F);
            stRecord.u8Scheme = UsrUpgradeScheme(static_cast<u8>(((stEntry.u8Byte85 >> 4) & 0x07) + 1));
            stRecord.u8Bit7 = (stEntry.u8Byte85 & 0x80) ? 1 : 0;
            image->stHead.u8Count = static_cast<u8>(i + 1);
            salts->u32Count = i + 1u;
        }
        const SaltImage stNoSalts{0, {}};
        return SaveBoth(*image, *salts, stNoSalts);
    }
    u16 u16Ret = CopyDefault(USR_DEFAULT_SALT_FILE, USR_SALT_PATH);
    if (u16Ret == 0) {
        u16Ret = CopyDefault(USR_DEFAULT_RECORD_FILE, USR_RECORD_PATH);
    }
    if (u16Ret != 0) {
        USR_LOG(IVRA_LOG_ERR, "copy user cfg fail %#x", u16Ret);
        return u16Ret;
    }
    u16Ret = LoadRecords(image.get());
    if (u16Ret != 0) {
        return u16Ret;
    }
    image->stHead.u32Version = stHead.u32Version;
    image->stHead.u8Salted = stHead.u8Salted;
    return SaveRecords(*image);
}

u16 CUserRecordStore::ConvertPerKind(RecordImage *pstImage)
{
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!salts || !oldSalts) {
        return USR_ERR_ARG;
    }
    const bool bSalted = pstImage->stHead.u8Salted != 0;
    if (bSalted && LoadSalts(salts.get()) != 0) {
        return USR_ERR_OPEN;
    }
    *oldSalts = *salts;
    const u8 u8Start = pstImage->stHead.u8Count;
    for (u8 i = 0; i < u8Start; ++i) {
        UserRecord &stRecord = pstImage->astRecords[i];
        if (stRecord.u8Kind == 3) {
            continue;
        }
        if (m_u8AdminSplit != 0 && !NameEquals(stRecord.szName, "admin")) {
            stRecord.u8Kind = 2;
            continue;
        }
        stRecord.u8Kind = 1;
        const u8 u8Copy = pstImage->stHead.u8Count;
        if (u8Copy >= USR_MAX_RECORDS) {
            return USR_ERR_WRITE;
        }
        pstImage->astRecords[u8Copy] = stRecord;
        pstImage->astRecords[u8Copy].u8Kind = 2;
        pstImage->stHead.u8Count = static_cast<u8>(u8Copy + 1);
        if (bSalted) {
            /* the copy's hash was salted with the account's salt: its own record holds the same salt */
            if (i >= salts->u32Count || salts->u32Count != u8Copy) {
                return USR_SALT_FAIL;
            }
            salts->astRecords[salts->u32Count] = salts->astRecords[i];
            ++salts->u32Count;
        }
    }
    pstImage->stHead.u32Version = 2;
    return bSalted ? SaveBoth(*pstImage, *salts, *oldSalts) : SaveRecords(*pstImage);
}

u16 CUserRecordStore::Resalt(RecordImage *pstImage)
{
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!salts || !oldSalts) {
        return USR_ERR_ARG;
    }
    if (LoadSalts(oldSalts.get()) != 0) {
        oldSalts->u32Count = 0;
    }
    salts->u32Count = pstImage->stHead.u8Count;
    for (u32 i = 0; i < pstImage->stHead.u8Count; ++i) {
        UserRecord &stRecord = pstImage->astRecords[i];
        UserSaltRecord &stSalt = salts->astRecords[i];
        memcpy(stSalt.szName, stRecord.szName, USR_NAME_LEN);
        /* the first failure ends the conversion and leaves the file unsalted, so the next start tries again */
        u16 u16Ret = UsrRandomSalt(stSalt.au8Salt);
        const u8 u8Scheme = UsrUpgradeScheme(stRecord.u8Scheme);
        if (u16Ret == 0) {
            u16Ret = UsrSaltWith(stSalt.au8Salt, reinterpret_cast<u8 *>(stRecord.acHash), u8Scheme);
        }
        if (u16Ret != 0) {
            return u16Ret;
        }
        stRecord.u8Scheme = u8Scheme;
    }
    pstImage->stHead.u8Salted = 1;
    return SaveBoth(*pstImage, *salts, *oldSalts);
}

u16 CUserRecordStore::RestoreNmsDefault()
{
    char szRecords[kPathLen];
    char szSalts[kPathLen];
    if (!DefaultPath(USR_DEFAULT_RECORD_FILE, szRecords) || !DefaultPath(USR_DEFAULT_SALT_FILE, szSalts)) {
        return USR_ERR_ARG;
    }
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[USR_RECORD_FILE_MAX]);
    std::unique_ptr<RecordImage> defaults(new (std::nothrow) RecordImage);
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> defaultSalts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!buf || !defaults || !image || !defaultSalts || !salts || !oldSalts) {
        return USR_ERR_ARG;
    }
    const long lLen = UsrReadFile(szRecords, buf.get(), USR_RECORD_FILE_MAX);
    if (lLen < 0) {
        USR_LOG(IVRA_LOG_ERR, "open file fail:%s", szRecords);
        return USR_ERR_OPEN;
    }
    u16 u16Ret = UsrParseRecordFile(buf.get(), static_cast<u32>(lLen), defaults.get());
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = LoadRecords(image.get());
    if (u16Ret != 0) {
        return USR_ERR_OPEN;
    }
    for (u32 i = 0; i < defaults->stHead.u8Count; ++i) {
        const UserRecord &stDefault = defaults->astRecords[i];
        if (stDefault.u8Kind != 3) {
            continue;
        }
        const int iIndex = FindUser(*image, stDefault.szName, 3);
        if (iIndex < 0) {
            return USR_ERR_NOT_FOUND;
        }
        image->astRecords[iIndex] = stDefault;
        const long lSaltLen = UsrReadFile(szSalts, buf.get(), USR_RECORD_FILE_MAX);
        if (lSaltLen < 0) {
            USR_LOG(IVRA_LOG_ERR, "open file fail:%s", szSalts);
            return SaveRecords(*image);
        }
        UsrParseSaltFile(buf.get(), static_cast<u32>(lSaltLen), defaultSalts.get());
        if (LoadSalts(salts.get()) != 0 || i >= defaultSalts->u32Count || static_cast<u32>(iIndex) >= salts->u32Count) {
            return USR_SALT_FAIL;
        }
        *oldSalts = *salts;
        salts->astRecords[iIndex] = defaultSalts->astRecords[i];
        return SaveBoth(*image, *salts, *oldSalts);
    }
    return 0;
}

u16 CUserRecordStore::DeleteRecordFile()
{
    return (BRD_Unlink(USR_RECORD_PATH) == 0) ? 0 : USR_ERR_DELETE_RECORD;
}
