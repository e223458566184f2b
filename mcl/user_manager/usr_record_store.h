/*
 * The user record store: the accounts in /home/sys_cfg/usrmg_user_record.ivra
 * (8-byte head {u32 version; u8 count; u8 next; u8 salted; 0}, 86-byte
 * records) and, parallel by index, their 16-byte salts in
 * usrmg_user_psw_salt_record.ivra (32-byte head, 38-byte records).
 *
 * At the first start both files are copied from the factory account files
 * of the software directory (IVRA_ROOT_DIR); files left by older firmware
 * are converted (accounts split per access channel, hashes salted).
 *
 * Each file is read whole and written whole beside itself and renamed into
 * place, so a power cut leaves the old content or the new. A change of
 * both files goes through a journal (the new salt file with the digest of
 * the record file it belongs to), so an account and its salt change
 * together or not at all, also across a power cut.
 */
#ifndef USR_RECORD_STORE_H
#define USR_RECORD_STORE_H

#include "qta_types.h"

#define USR_RECORD_PATH        "/home/sys_cfg/usrmg_user_record.ivra"
#define USR_SALT_PATH          "/home/sys_cfg/usrmg_user_psw_salt_record.ivra"
#define USR_DEFAULT_RECORD_FILE "user_init_cfg.ivra"
#define USR_DEFAULT_SALT_FILE   "user_init_salt.ivra"
#define USR_SALT_JOURNAL_PATH  "/home/sys_cfg/usrmg_user_psw_salt_record.ivra.new"

#define USR_NAME_LEN        20u
#define USR_HASH_LEN        64u
#define USR_SALT_LEN        16u
#define USR_RECORD_HEAD_LEN 8u
#define USR_RECORD_LEN      86u
#define USR_SALT_HEAD_LEN   32u
#define USR_SALT_RECORD_LEN 38u
#define USR_MAX_RECORDS     255u

/* Result codes of the store. */
#define USR_ERR_OPEN          0x2601u
#define USR_ERR_CREATE        0x2602u
#define USR_ERR_READ          0x2603u
#define USR_ERR_WRITE         0x2604u
#define USR_ERR_ARG           0x2606u
#define USR_ERR_NOT_FOUND     0x2608u
#define USR_ERR_SEEK          0x260Du
#define USR_ERR_DELETE        0x260Eu
#define USR_ERR_DELETE_RECORD 0x260Fu
#define USR_ERR_OPTION        0x2611u
#define USR_SALT_FAIL         1u
#define USR_SALT_ERASED       16u

/* An account in working form: kind 1 LCD, 2 web, 3 network management. */
typedef struct {
    char szName[USR_NAME_LEN];
    char acHash[USR_HASH_LEN];
    u8 u8Level;
    u8 u8Kind;      /* low nibble of byte 85, codes 1 and 3 exchanged on disk */
    u8 u8Scheme;    /* 1..8 from bits 4-6 of byte 85 */
    u8 u8Bit7;      /* kept through every change */
} UserRecord;

typedef struct {
    u32 u32Version;
    u8 u8Count;
    u8 u8Next;
    u8 u8Salted;
} UserRecordHead;

typedef struct {
    char szName[USR_NAME_LEN];
    u8 au8Salt[USR_SALT_LEN];
} UserSaltRecord;

struct RecordImage {
    UserRecordHead stHead;
    UserRecord astRecords[USR_MAX_RECORDS];
};

struct SaltImage {
    u32 u32Count;
    UserSaltRecord astRecords[USR_MAX_RECORDS];
};

typedef struct {
    const char *pszName;
    const char *pszPassword;
    u8 u8Level;
    u8 u8Byte85;
} DefaultUserEntry;

typedef struct {
    const DefaultUserEntry *pstEntries;
    u16 u16Count;
} DefaultUserList;

void UsrPackRecord(const UserRecord &stRecord, u8 *pu8Out);
void UsrUnpackRecord(const u8 *pu8In, UserRecord *pstRecord);
/* Record and salt files from bytes; a tail that holds no whole record is cut. */
u16 UsrParseRecordFile(const u8 *pu8Data, u32 u32Len, RecordImage *pstImage);
void UsrParseSaltFile(const u8 *pu8Data, u32 u32Len, SaltImage *pstImage);
/* The bytes of the files. *pu32Len gets the length; the buffer holds the largest file. */
u32 UsrRecordFileBytes(const RecordImage &stImage, u8 *pu8Out);
u32 UsrSaltFileBytes(const SaltImage &stImage, u8 *pu8Out);
#define USR_RECORD_FILE_MAX (USR_RECORD_HEAD_LEN + USR_RECORD_LEN * USR_MAX_RECORDS)
#define USR_SALT_FILE_MAX   (USR_SALT_HEAD_LEN + USR_SALT_RECORD_LEN * USR_MAX_RECORDS)

/* Password forms. */
u8 UsrUpgradeScheme(u8 u8Scheme);
/* 64 lower-case hexadecimal digits of the SHA-256 of a text (up to its zero); 1 for an empty text. */
u16 UsrSha256Text(const char *pszText, u32 u32Max, u8 *pu8Hex);
/* The older form in place: MD5 of the 64 digits as 32 digits, then 32 zero bytes. */
void UsrOlderForm(u8 *pu8Value);
/* Salts a 64-byte value in place by scheme: 0, USR_SALT_ERASED or USR_SALT_FAIL. */
u16 UsrSaltWith(const u8 *pu8Salt, u8 *pu8Value, u8 u8Scheme);
/* A new salt from the random-bytes service: 0, or USR_SALT_FAIL when it is not strong. */
u16 UsrRandomSalt(u8 *pu8Salt);

class CUserRecordStore {
public:
    u16 Init(const DefaultUserList *pstDefaults, u8 u8PerKind, u8 u8AdminSplit);
    u16 Reload();
    u8 RecordCount() const { return m_u8Count; }
    u8 NextIndex() const { return m_u8Next; }
    u8 PerKind() const { return m_u8PerKind; }

    u16 LoadRecords(RecordImage *pstImage) const;
    u16 LoadSalts(SaltImage *pstImage) const;
    u16 SaveRecords(const RecordImage &stImage);
    u16 SaveSalts(const SaltImage &stImage);
    /* Both files, as one change: see SaveBoth in the source. */
    u16 SaveBoth(const RecordImage &stRecords, const SaltImage &stSalts, const SaltImage &stOldSalts);
    /* Finishes or drops a change of both files that a power cut interrupted. */
    u16 FinishInterruptedChange();
    /* Index of the account (name over 20 characters, and kind with the per-kind option), or -1. */
    int FindUser(const RecordImage &stImage, const char *pszName, u8 u8Kind) const;
    /* Salts a value with the salt of the account at an index, read from the salt file. */
    u16 SaltHash(u8 u8Index, u8 *pu8Value, u8 u8Scheme) const;
    u16 RestoreNmsDefault();
    u16 DeleteRecordFile();

private:
    u16 CreateFromDefaults(const UserRecordHead &stHead);
    u16 ConvertPerKind(RecordImage *pstImage);
    u16 Resalt(RecordImage *pstImage);

    u8 m_u8Count = 0;
    u8 m_u8Next = 0;
    u8 m_u8PerKind = 1;
    u8 m_u8AdminSplit = 1;
    const DefaultUserList *m_pstDefaults = nullptr;
    u8 m_u8SaltCount = 0;
    u8 m_u8SaltNext = 0;
};

/* Reads a whole board file into a buffer: its length, or -1. */
long UsrReadFile(const char *pszPath, u8 *pu8Buf, u32 u32Size);
/* Writes a whole board file beside itself, fsyncs and renames it into place. */
u16 UsrWriteFile(const char *pszPath, const u8 *pu8Data, u32 u32Len);

#endif
