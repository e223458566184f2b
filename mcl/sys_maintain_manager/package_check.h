/*
 * The check of an unpacked update package before anything of it is used:
 * every package source and the tester's update call it on the folder the
 * package was unpacked into, with the top-level files they need.
 *
 * After its keys, "config.txt" holds one line "Sha256=<64 hex> <name>" for
 * every other file of the package (scripts, sub files, archives; names
 * relative to the package folder), and as its last line
 * "Signature=<hex>": the signature (SHA-256, RSA of at least 2048 bits or
 * EC P-256) of all bytes of the file before that line, by the maker's key
 * whose public half ships in the software bank as "update_key.pem". The
 * description reader finds none of its keys in these lines.
 *
 * A package passes only when the signature holds, every listed file is a
 * regular file with its digest, no other file is there and the folder holds
 * nothing but folders and regular files. Without a key every package fails.
 */
#ifndef PACKAGE_CHECK_H
#define PACKAGE_CHECK_H

#include <stddef.h>

#include "qta_types.h"

#define PKG_CHECK_REFUSED   0x1015u   /* bad signature, digest, member or kind; no usable key */
#define PKG_CHECK_MISSING   0x1017u   /* no config.txt, no required file or no signature line */

#define PKG_KEY_NAME        "update_key.pem"
#define PKG_DIGEST_KEY      "Sha256="
#define PKG_SIGNATURE_KEY   "Signature="
#define PKG_MEMBER_MAX      256u      /* files and folders of one package */
#define PKG_NAME_MAX        95u       /* a listed name, relative to the package folder */

/* Checks the package unpacked in the board folder pszFolder with the key
 * "update_key.pem" of the running bank (IVRA_ROOT_DIR). apszRequired names
 * the top-level files the caller needs besides "config.txt". 0 when the
 * package may be used, else PKG_CHECK_MISSING or PKG_CHECK_REFUSED (logged). */
u16 PackageCheck_Verify(const char *pszFolder, const char *const apszRequired[], size_t uRequired);

/* The same with the key file given by its board path (the tester's update
 * and the tests). */
u16 PackageCheck_VerifyWithKey(const char *pszFolder, const char *const apszRequired[], size_t uRequired,
                               const char *pszKeyPath);

/* The check of a package whose files lie among others in a shared folder
 * (the binary protocol's downloads in "/tmp"), with the running bank's key:
 * 0 when the signature of pszFolder's "config.txt" holds and, with bFiles,
 * every file it lists is a regular file with its digest and each name of
 * apszUsed (relative to the folder) is a listed file or no file at all. The
 * folder's other files are not looked at. Else PKG_CHECK_MISSING or
 * PKG_CHECK_REFUSED (logged). */
u16 PackageCheck_VerifyShared(const char *pszFolder, bool bFiles, const char *const apszUsed[], size_t uUsed);

/* The listed files of a "config.txt" held in memory: 0 and each name with
 * its digest handed to pfnEach (in file order) when every digest line is
 * well formed and its name a clean relative name listed once and not
 * "config.txt", and the signature line is the last line (its hex in
 * *ppcSigHex and *puSigHexLen, the signed length in *puSigned); else the code
 * a package check answers. */
typedef void (*PkgDigestEach)(void *pContext, const char *pszName, const u8 au8Digest[32]);
u16 PackageCheck_ReadLines(const char *pcText, size_t uLen, PkgDigestEach pfnEach, void *pContext,
                           size_t *puSigned, const char **ppcSigHex, size_t *puSigHexLen);

#endif
