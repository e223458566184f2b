/*
 * The certificate manager of the binary plug-in: a removable module of the
 * core, in the plug-in's task. It keeps the TLS material of the link to the
 * NMS and of the FTPS transfers: the factory set in the software bank
 * (IVRA_ROOT_DIR), or one of two imported sets in /mnt/log/, with the
 * client key enciphered under a pass phrase of the unit's own that is kept
 * enciphered in a pass-phrase record. It hands the current set to the TLS
 * link (module 11, message 0x620) and checks an imported set (message
 * 0x0E0A from the web bridge) before it switches to it.
 *
 * Sets by index (u16 at offset 44 of the plug-in's settings file):
 *   0  IVRA_ROOT_DIR + "ca.crt", "tomcat_client.crt", "tomcat_client.key"
 *   1, 2  "/mnt/log/ca_%1d.crt", "/mnt/log/client_%1d.crt", "/mnt/log/client_%1d.key"
 * Pass-phrase records (BinPwdRecord, 266 bytes, little-endian): u16 cipher
 * length (at most 100); u32 random number; 60 bytes unused (zero); the
 * pass phrase enciphered with IVRA_AesEncrypt at offset 66, under the key
 * text prefix + the random number as 8 lower-case hex digits. The factory
 * key's record is the whole of IVRA_ROOT_DIR + "key_pwd.ivra"; an imported
 * set's lies at offset 46 (index 1) or 312 (index 2) of the settings file,
 * whose byte 578 is 1 once those records are enciphered (0: the older plain
 * form, u16 length and the text).
 *
 * Pass phrases are never logged, traced or put on a command line; the key
 * files and the pass-phrase file are mode 0600.
 */
#ifndef BIN_CERT_MANAGER_H
#define BIN_CERT_MANAGER_H

#include "qta_types.h"

/* The product's settings of the manager (BinCertSetProductCfg before the
 * plug-in starts; without them the factory values below hold). */
typedef struct {
    const char *pszFactoryKeyPass;        /* the pass phrase the factory key ships under */
    const char *const *ppszUploadDirs;    /* folders an imported set may be uploaded to, each ending in "/" */
    u16 u16UploadDirCount;
} BinCertProductCfg;

#define BIN_CERT_FACTORY_KEY_PASS "804937"
void BinCertSetProductCfg(const BinCertProductCfg *pstCfg);

/* The record and the settings file. */
#define BIN_PWD_RECORD_LEN      266u
#define BIN_PWD_CIPHER_AT       66u
#define BIN_PWD_CIPHER_MAX      100u
#define BIN_PWD_PASS_MAX        64u
#define BIN_PWD_FILE            "key_pwd.ivra"
#define BIN_CFG_CERT_INDEX_AT   44u
#define BIN_CFG_PWD_SLOT1_AT    46u
#define BIN_CFG_PWD_SLOT2_AT    312u
#define BIN_CFG_PWD_VERSION_AT  578u
#define BIN_CERT_PATH_MAX       79u
#define BIN_CERT_UPLOAD_MAX     0x10000u   /* an uploaded file's size limit */

/* Results of the manager (Init's, and the logged ones of an import). */
#define BIN_CERT_ERR_ALLOC        10001u
#define BIN_CERT_ERR_PWD_LEN_PUT  10002u
#define BIN_CERT_ERR_PWD_RAND_PUT 10003u
#define BIN_CERT_ERR_PWD_PUT      10004u
#define BIN_CERT_ERR_INDEX_READ   10005u
#define BIN_CERT_ERR_VERSION      10006u
#define BIN_CERT_ERR_CIPHER_LEN   10008u
#define BIN_CERT_ERR_RAND_READ    10009u
#define BIN_CERT_ERR_CIPHER_READ  10010u
#define BIN_CERT_ERR_CTX          10011u
#define BIN_CERT_ERR_CTX_PROTO    10012u
#define BIN_CERT_ERR_CA           10013u
#define BIN_CERT_ERR_NO_PASS      10014u
#define BIN_CERT_ERR_KEY          10015u
#define BIN_CERT_ERR_KEY_MATCH    10016u
#define BIN_CERT_ERR_ROOT_DIR     10021u
#define BIN_CERT_ERR_PATH_LEN     10022u
#define BIN_CERT_ERR_BEGIN_TIME   10024u
#define BIN_CERT_ERR_END_TIME     10025u
#define BIN_CERT_ERR_NO_START_CFG 10030u
#define BIN_CERT_ERR_RANDOM       10031u
#define BIN_CERT_ERR_ENCIPHER     10032u
#define BIN_CERT_ERR_DECIPHER     10033u
#define BIN_CERT_ERR_CIPHER_SIZE  10034u
#define BIN_CERT_ERR_PASS_LEN     10035u
#define BIN_CERT_ERR_PWD_FILE     10037u

/* Check statuses of an import (the answer's u16). */
#define BIN_CERT_OK                0u
#define BIN_CERT_CA_UNREADABLE     1u
#define BIN_CERT_CLI_UNREADABLE    2u
#define BIN_CERT_CA_NOT_YET        3u
#define BIN_CERT_CLI_NOT_YET       4u
#define BIN_CERT_CA_EXPIRED        5u
#define BIN_CERT_CLI_EXPIRED       6u
#define BIN_CERT_UNUSABLE          7u
#define BIN_CERT_KEY_MISMATCH      8u
#define BIN_CERT_FAILED            255u

/* Manager states. */
#define BIN_CERT_IDLE              2u
#define BIN_CERT_WAIT_TLS          3u

/* ---- the import request (0x0E0A) ----
 * 4 bytes not read; three fields {u16 length; path} (CA certificate, client
 * certificate, private key; each shorter than 80 bytes); one field {u16
 * length; pass phrase} (at most 64 bytes). */
typedef struct {
    char aszPath[3][BIN_CERT_PATH_MAX + 1];
    char szPass[BIN_PWD_PASS_MAX + 1];
} BinCertImport;

#define BIN_CERT_IMPORT_OK        0u
#define BIN_CERT_IMPORT_BROKEN    1u   /* a field runs past the message, or a path of 80 bytes or more */
#define BIN_CERT_IMPORT_LONG_PASS 2u   /* a pass phrase above 64 bytes */
/* Reads the request without reading past u32Len; on a refusal *pstOut is zeroed. */
u32 BinCertParseImport(const u8 *pu8Payload, u32 u32Len, BinCertImport *pstOut);

/* ---- the pass-phrase record ----
 * The pass phrase of an enciphered record (zero-terminated into pszPass of
 * at least BIN_PWD_PASS_MAX + 1 bytes, *pu16Len its length): 0, or
 * BIN_CERT_ERR_CIPHER_LEN (a cipher length above 100, not read further),
 * BIN_CERT_ERR_DECIPHER. */
u16 BinPwdRecordRead(const u8 au8Record[BIN_PWD_RECORD_LEN], char *pszPass, u16 *pu16Len);
/* The pass phrase of the older plain form (u16 length, the text): 0, or
 * BIN_CERT_ERR_PASS_LEN for a length above 64. */
u16 BinPwdPlainRead(const u8 au8Record[BIN_PWD_RECORD_LEN], char *pszPass, u16 *pu16Len);

/* ---- for the FTPS transfers ----
 * The current set as FtpsTlsMaterial (CA path, certificate path, pass
 * phrase, key path, each {u16 length; bytes}) into pu8Out of u16Size bytes;
 * *pu16Len its length. 0, or 1 when the manager holds no set or it does not fit. */
#define BIN_CERT_MATERIAL_MAX (3u * (2u + BIN_CERT_PATH_MAX) + 2u + BIN_PWD_PASS_MAX)
u16 BinCertGetTlsMaterial(u8 *pu8Out, u16 u16Size, u16 *pu16Len);

#endif
