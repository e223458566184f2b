/*
 * The SNMP settings record, its file, its older forms and the protection of
 * its SNMPv3 pass phrases (see snmp_settings.h).
 *
 * Every file of this record is written whole through a temporary name and a
 * rename, mode 0600: a power cut during a write leaves the old file or the
 * new one, never a short file that the next start would refuse.
 */
#include "snmp_settings.h"

#include <cstdio>
#include <cstring>

#include "board.h"
#include "ivra_aes.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_system.h"

#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

SnmpSettings g_stSnmpSettings;
SnmpSettingsHead g_stSnmpSettingsHead;

namespace {

constexpr u32 kUserLen = 104;
constexpr u32 kUsersAt = 76;
constexpr u32 kTrapLen = 28;
constexpr u32 kTrapsAt = 700;
constexpr u32 kOldUserLen = 96;
constexpr u32 kOldUsersAt = 72;
constexpr u32 kOldTrapLen = 18;
constexpr u32 kOldTrapsAt = 648;
constexpr u32 kMaxPassLen = 15;   /* longest clear pass phrase whose encryption fits 32 bytes */
constexpr mode_t kOwnerOnly = 0600;

const SnmpProductTexts kNoTexts = {"", "", "", "", ""};
const SnmpProductTexts *g_pstTexts = &kNoTexts;
CSnmpAgentUsrMgmt::ApplyHook g_pfnApplyHook = nullptr;

void PutU16(u8 *p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void PutU32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<u8>(v >> (8 * i));
    }
}
u16 GetU16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 GetU32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

/* A text field: its bytes as stored, terminated within the field. */
void GetText(const u8 *p, u32 u32Field, char *pszOut)
{
    memcpy(pszOut, p, u32Field);
    pszOut[u32Field - 1] = '\0';
}
/* A text cut to u32Max characters into a zeroed field. */
void PutText(u8 *p, u32 u32Field, const char *pszText, u32 u32Max)
{
    memset(p, 0, u32Field);
    size_t uLen = strnlen(pszText, u32Max);
    memcpy(p, pszText, uLen);
}

bool CountsFit(const SnmpSettings *pstRec)
{
    return pstRec->u8UserCount <= SNMP_MAX_USERS && pstRec->u8TrapCount <= SNMP_MAX_TRAPS;
}

/* Removes user u from the record; the targets keep pointing at their users. */
void DropUser(SnmpSettings *pstRec, u32 u)
{
    for (u32 i = u; i + 1 < pstRec->u8UserCount; ++i) {
        pstRec->astUsers[i] = pstRec->astUsers[i + 1];
    }
    pstRec->u8UserCount = static_cast<u8>(pstRec->u8UserCount - 1);
    memset(&pstRec->astUsers[pstRec->u8UserCount], 0, sizeof(SnmpV3User));
    for (SnmpTrapTarget &stTrap : pstRec->astTraps) {
        if (stTrap.u8UserIndex == u) {
            stTrap.u8UserIndex = SNMP_NO_USER;
        } else if (stTrap.u8UserIndex != SNMP_NO_USER && stTrap.u8UserIndex > u) {
            stTrap.u8UserIndex = static_cast<u8>(stTrap.u8UserIndex - 1);
        }
    }
}

/* Reads a whole board file of at most u32Max bytes; its length, or -1. */
s32 ReadWhole(const char *pszPath, u8 *pu8Buf, u32 u32Max, bool *pbOpened)
{
    *pbOpened = false;
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return -1;
    }
    *pbOpened = true;
    size_t uRead = fread(pu8Buf, 1, u32Max, pFile);
    int iMore = fgetc(pFile);
    fclose(pFile);
    if (iMore != EOF) {
        return static_cast<s32>(u32Max) + 1;   /* longer than any form */
    }
    return static_cast<s32>(uRead);
}

bool SameName(const char *pszA, const char *pszB) { return strncmp(pszA, pszB, SNMP_TEXT_FIELD - 1) == 0; }

}  // namespace

void SnmpSetProductTexts(const SnmpProductTexts *pstTexts) { g_pstTexts = (pstTexts != nullptr) ? pstTexts : &kNoTexts; }
const SnmpProductTexts *SnmpGetProductTexts(void) { return g_pstTexts; }

/* ---- layouts ---- */

void SnmpPackRecord(const SnmpSettings *pstRec, u8 *pu8Out)
{
    memset(pu8Out, 0, SNMP_RECORD_LEN);
    PutU32(pu8Out, pstRec->u32Version);
    pu8Out[4] = pstRec->u8UserCount;
    pu8Out[5] = pstRec->u8TrapCount;
    PutU16(pu8Out + 8, pstRec->u16Port);
    PutText(pu8Out + 12, SNMP_TEXT_FIELD, pstRec->szRoCommunity, SNMP_TEXT_FIELD - 1);
    PutText(pu8Out + 44, SNMP_TEXT_FIELD, pstRec->szRwCommunity, SNMP_TEXT_FIELD - 1);
    for (u32 u = 0; u < SNMP_MAX_USERS; ++u) {
        const SnmpV3User &stUser = pstRec->astUsers[u];
        u8 *p = pu8Out + kUsersAt + u * kUserLen;
        PutText(p, SNMP_TEXT_FIELD, stUser.szName, SNMP_TEXT_FIELD - 1);
        PutU32(p + 32, stUser.u32AuthProto);
        memcpy(p + 36, stUser.au8AuthPass, SNMP_PASS_FIELD);
        PutU32(p + 68, stUser.u32PrivProto);
        memcpy(p + 72, stUser.au8PrivPass, SNMP_PASS_FIELD);
    }
    for (u32 t = 0; t < SNMP_MAX_TRAPS; ++t) {
        const SnmpTrapTarget &stTrap = pstRec->astTraps[t];
        u8 *p = pu8Out + kTrapsAt + t * kTrapLen;
        PutText(p, SNMP_IP_FIELD, stTrap.szIp, SNMP_IP_FIELD - 1);
        PutU16(p + 16, stTrap.u16Port);
        PutU32(p + 20, stTrap.u32Kind);
        p[24] = stTrap.u8UserIndex;
    }
}

void SnmpUnpackRecord(const u8 *pu8In, SnmpSettings *pstRec)
{
    memset(pstRec, 0, sizeof(*pstRec));
    pstRec->u32Version = GetU32(pu8In);
    pstRec->u8UserCount = pu8In[4];
    pstRec->u8TrapCount = pu8In[5];
    pstRec->u16Port = GetU16(pu8In + 8);
    GetText(pu8In + 12, SNMP_TEXT_FIELD, pstRec->szRoCommunity);
    GetText(pu8In + 44, SNMP_TEXT_FIELD, pstRec->szRwCommunity);
    for (u32 u = 0; u < SNMP_MAX_USERS; ++u) {
        SnmpV3User &stUser = pstRec->astUsers[u];
        const u8 *p = pu8In + kUsersAt + u * kUserLen;
        GetText(p, SNMP_TEXT_FIELD, stUser.szName);
        stUser.u32AuthProto = GetU32(p + 32);
        memcpy(stUser.au8AuthPass, p + 36, SNMP_PASS_FIELD);
        stUser.u32PrivProto = GetU32(p + 68);
        memcpy(stUser.au8PrivPass, p + 72, SNMP_PASS_FIELD);
    }
    for (u32 t = 0; t < SNMP_MAX_TRAPS; ++t) {
        SnmpTrapTarget &stTrap = pstRec->astTraps[t];
        const u8 *p = pu8In + kTrapsAt + t * kTrapLen;
        GetText(p, SNMP_IP_FIELD, stTrap.szIp);
        stTrap.u16Port = GetU16(p + 16);
        stTrap.u32Kind = GetU32(p + 20);
        stTrap.u8UserIndex = p[24];
    }
}

void SnmpPackHead(const SnmpSettingsHead *pstHead, u8 *pu8Out)
{
    memset(pu8Out, 0, SNMP_HEAD_LEN);
    PutU32(pu8Out + 4, pstHead->u32FormatVersion);
    PutU32(pu8Out + 20, pstHead->u32KeyNumber);
}

void SnmpUnpackHead(const u8 *pu8In, SnmpSettingsHead *pstHead)
{
    pstHead->u32FormatVersion = GetU32(pu8In + 4);
    pstHead->u32KeyNumber = GetU32(pu8In + 20);
}

void SnmpPackOldRecord(const SnmpSettings *pstRec, u8 *pu8Out)
{
    memset(pu8Out, 0, SNMP_OLD_RECORD_LEN);
    PutU32(pu8Out, pstRec->u32Version);
    pu8Out[4] = pstRec->u8UserCount;
    pu8Out[5] = pstRec->u8TrapCount;
    PutU16(pu8Out + 6, pstRec->u16Port);
    PutText(pu8Out + 8, SNMP_TEXT_FIELD, pstRec->szRoCommunity, SNMP_TEXT_FIELD - 1);
    PutText(pu8Out + 40, SNMP_TEXT_FIELD, pstRec->szRwCommunity, SNMP_TEXT_FIELD - 1);
    for (u32 u = 0; u < SNMP_MAX_USERS; ++u) {
        const SnmpV3User &stUser = pstRec->astUsers[u];
        u8 *p = pu8Out + kOldUsersAt + u * kOldUserLen;
        PutText(p, SNMP_TEXT_FIELD, stUser.szName, SNMP_TEXT_FIELD - 1);
        PutText(p + 32, SNMP_TEXT_FIELD, reinterpret_cast<const char *>(stUser.au8AuthPass), SNMP_TEXT_FIELD - 1);
        PutText(p + 64, SNMP_TEXT_FIELD, reinterpret_cast<const char *>(stUser.au8PrivPass), SNMP_TEXT_FIELD - 1);
    }
    for (u32 t = 0; t < SNMP_MAX_TRAPS; ++t) {
        u8 *p = pu8Out + kOldTrapsAt + t * kOldTrapLen;
        PutText(p, SNMP_IP_FIELD, pstRec->astTraps[t].szIp, SNMP_IP_FIELD - 1);
        PutU16(p + 16, pstRec->astTraps[t].u16Port);
    }
}

void SnmpUnpackOldRecord(const u8 *pu8In, SnmpSettings *pstRec)
{
    memset(pstRec, 0, sizeof(*pstRec));
    pstRec->u32Version = GetU32(pu8In);
    pstRec->u8UserCount = pu8In[4];
    pstRec->u8TrapCount = pu8In[5];
    pstRec->u16Port = GetU16(pu8In + 6);
    GetText(pu8In + 8, SNMP_TEXT_FIELD, pstRec->szRoCommunity);
    GetText(pu8In + 40, SNMP_TEXT_FIELD, pstRec->szRwCommunity);
    for (u32 u = 0; u < SNMP_MAX_USERS; ++u) {
        SnmpV3User &stUser = pstRec->astUsers[u];
        const u8 *p = pu8In + kOldUsersAt + u * kOldUserLen;
        GetText(p, SNMP_TEXT_FIELD, stUser.szName);
        stUser.u32AuthProto = SNMP_AUTH_MD5;
        GetText(p + 32, SNMP_PASS_FIELD, reinterpret_cast<char *>(stUser.au8AuthPass));
        stUser.u32PrivProto = SNMP_PRIV_DES;
        GetText(p + 64, SNMP_PASS_FIELD, reinterpret_cast<char *>(stUser.au8PrivPass));
    }
    for (u32 t = 0; t < SNMP_MAX_TRAPS; ++t) {
        const u8 *p = pu8In + kOldTrapsAt + t * kOldTrapLen;
        GetText(p, SNMP_IP_FIELD, pstRec->astTraps[t].szIp);
        pstRec->astTraps[t].u16Port = GetU16(p + 16);
        pstRec->astTraps[t].u32Kind = SNMP_TRAP_V2C;
        pstRec->astTraps[t].u8UserIndex = 0;
    }
}

u16 SnmpParseSettingsFile(const u8 *pu8Data, u32 u32Len, SnmpSettings *pstRec, SnmpSettingsHead *pstHead)
{
    *pstHead = SnmpSettingsHead{};
    if (u32Len == 0) {
        SNMP_LOG("snmp config file length err");
        return IVRA_ERR_SNMP_BAD_FILE;
    }
    SnmpSettings stRead{};
    if (u32Len == SNMP_FILE_LEN) {
        SnmpUnpackHead(pu8Data, pstHead);
        SnmpUnpackRecord(pu8Data + SNMP_HEAD_LEN, &stRead);
    } else if (u32Len == SNMP_RECORD_LEN) {
        SnmpUnpackRecord(pu8Data, &stRead);
    } else if (u32Len == SNMP_OLD_RECORD_LEN) {
        SnmpUnpackOldRecord(pu8Data, &stRead);
    } else {
        SNMP_LOG("config file err!");
        return IVRA_ERR_SNMP_BAD_FILE;
    }
    /* every loop over users and targets stays within the six of each */
    if (!CountsFit(&stRead)) {
        SNMP_LOG("config file err!");
        return IVRA_ERR_SNMP_BAD_FILE;
    }
    *pstRec = stRead;
    return 0;
}

/* ---- pass phrases ---- */

void SnmpFormKey(u32 u32KeyNumber, char *pszKey)
{
    snprintf(pszKey, 16, "%s%d", g_pstTexts->pszKeyText, static_cast<int>(u32KeyNumber & 0xFFFFu));
}

u16 SnmpEncryptPass(u8 *pu8Field)
{
    u32 u32Len = static_cast<u32>(strnlen(reinterpret_cast<const char *>(pu8Field), SNMP_PASS_FIELD));
    if (u32Len > kMaxPassLen) {
        return 1;
    }
    char szKey[16];
    SnmpFormKey(g_stSnmpSettingsHead.u32KeyNumber, szKey);
    u8 au8Out[IVRA_AES_ENCRYPTED_LEN(kMaxPassLen)];
    u32 u32OutLen = 0;
    if (IVRA_AesEncrypt(pu8Field, u32Len, au8Out, &u32OutLen, szKey) != 1 || u32OutLen > SNMP_PASS_FIELD) {
        return 1;
    }
    memset(pu8Field, 0, SNMP_PASS_FIELD);
    memcpy(pu8Field, au8Out, u32OutLen);
    return 0;
}

void SnmpDecryptPassWithKey(u32 u32KeyNumber, const u8 *pu8Field, char *pszOut)
{
    char szKey[16];
    SnmpFormKey(u32KeyNumber, szKey);
    u8 au8Out[SNMP_PASS_FIELD] = {0};
    u32 u32OutLen = 0;
    pszOut[0] = '\0';
    if (IVRA_AesDecrypt(pu8Field, SNMP_PASS_FIELD, au8Out, &u32OutLen, szKey) == 1 && u32OutLen <= kMaxPassLen) {
        memcpy(pszOut, au8Out, u32OutLen);
        pszOut[u32OutLen] = '\0';
    }
}

void SnmpDecryptPass(const u8 *pu8Field, char *pszOut)
{
    SnmpDecryptPassWithKey(g_stSnmpSettingsHead.u32KeyNumber, pu8Field, pszOut);
}

void SnmpEncryptAllPass(SnmpSettings *pstRec)
{
    u32 u = 0;
    while (u < pstRec->u8UserCount && u < SNMP_MAX_USERS) {
        SnmpV3User &stUser = pstRec->astUsers[u];
        u8 au8Auth[SNMP_PASS_FIELD];
        u8 au8Priv[SNMP_PASS_FIELD];
        memcpy(au8Auth, stUser.au8AuthPass, sizeof(au8Auth));
        memcpy(au8Priv, stUser.au8PrivPass, sizeof(au8Priv));
        if (SnmpEncryptPass(au8Auth) != 0 || SnmpEncryptPass(au8Priv) != 0) {
            /* a longer clear pass phrase would not fit its field encrypted */
            SNMP_LOG("snmp user %.31s left out: pass phrase longer than 15 characters", stUser.szName);
            DropUser(pstRec, u);
            continue;
        }
        memcpy(stUser.au8AuthPass, au8Auth, sizeof(au8Auth));
        memcpy(stUser.au8PrivPass, au8Priv, sizeof(au8Priv));
        ++u;
    }
}

void SnmpDecryptAllPass(u32 u32KeyNumber, SnmpSettings *pstRec)
{
    for (u32 u = 0; u < pstRec->u8UserCount && u < SNMP_MAX_USERS; ++u) {
        SnmpV3User &stUser = pstRec->astUsers[u];
        char szClear[SNMP_PASS_FIELD + 1];
        SnmpDecryptPassWithKey(u32KeyNumber, stUser.au8AuthPass, szClear);
        memset(stUser.au8AuthPass, 0, SNMP_PASS_FIELD);
        memcpy(stUser.au8AuthPass, szClear, strlen(szClear));
        SnmpDecryptPassWithKey(u32KeyNumber, stUser.au8PrivPass, szClear);
        memset(stUser.au8PrivPass, 0, SNMP_PASS_FIELD);
        memcpy(stUser.au8PrivPass, szClear, strlen(szClear));
    }
}

/* ---- texts ---- */

u16 SnmpIsPlainWord(const char *pszText, u32 u32MaxLen)
{
    if (pszText == nullptr) {
        return 0;
    }
    size_t uLen = strnlen(pszText, u32MaxLen + 1);
    if (uLen == 0 || uLen > u32MaxLen) {
        return 0;
    }
    for (size_t i = 0; i < uLen; ++i) {
        unsigned char c = static_cast<unsigned char>(pszText[i]);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '#') {
            return 0;
        }
    }
    return 1;
}

u16 SnmpIsPassAcceptable(const char *pszText)
{
    size_t uLen = strlen(pszText);
    bool bLower = false;
    bool bUpper = false;
    bool bDigit = false;
    bool bUnder = false;
    for (size_t i = 0; i < uLen; ++i) {
        char c = pszText[i];
        bLower = bLower || (c >= 'a' && c <= 'z');
        bUpper = bUpper || (c >= 'A' && c <= 'Z');
        bDigit = bDigit || (c >= '0' && c <= '9');
        bUnder = bUnder || (c == '_');
    }
    if (static_cast<int>(bLower) + static_cast<int>(bUpper) + static_cast<int>(bDigit) + static_cast<int>(bUnder) < 2) {
        return 1;
    }
    for (size_t uPart = 1; uPart <= uLen; ++uPart) {
        size_t uCount = 0;
        size_t uAt = 0;
        while (uAt + uPart <= uLen) {
            if (memcmp(pszText + uAt, pszText, uPart) == 0) {
                ++uCount;
                uAt += uPart;
            } else {
                ++uAt;
            }
        }
        if (uCount != 1 && uCount * uPart == uLen) {
            return 1;
        }
    }
    return 0;
}

/* ---- the settings owner ---- */

CSnmpAgentUsrMgmt::CSnmpAgentUsrMgmt() : m_uiPortChanged(0)
{
    memset(&g_stSnmpSettings, 0, sizeof(g_stSnmpSettings));
    g_stSnmpSettingsHead = SnmpSettingsHead{};
    g_stSnmpSettingsHead.u32FormatVersion = SNMP_FORMAT_VERSION;
    u8 au8Random[2] = {0, 0};
    (void)IVRA_RandomBytes(au8Random, sizeof(au8Random));
    g_stSnmpSettingsHead.u32KeyNumber = static_cast<u32>(au8Random[0]) * 256u + au8Random[1];
}

void CSnmpAgentUsrMgmt::SetApplyHook(ApplyHook pfnHook) { g_pfnApplyHook = pfnHook; }

u16 CSnmpAgentUsrMgmt::StartUserMgmt()
{
    /* net-snmp's store folder, made without a shell; no error when it is there */
    (void)BRD_MkdirAll("/var/net-snmp", 0700);
    u16 u16Ret = LoadSettings();
    if (u16Ret != 0) {
        u16Ret = WriteDefaultConfig();
    }
    return u16Ret;
}

u16 CSnmpAgentUsrMgmt::LoadSettings()
{
    u16 u16Ret = ReadSettingsFile();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 u16Kind = 0;
    switch (g_stSnmpSettings.u32Version) {
        case SNMP_VERSION_ALL:   u16Kind = SNMP_CHANGE_BOTH; break;
        case SNMP_VERSION_V1V2C: u16Kind = SNMP_CHANGE_COMMUNITIES; break;
        case SNMP_VERSION_V3:    u16Kind = SNMP_CHANGE_USERS; break;
        default: break;
    }
    SnmpSettings stCopy = g_stSnmpSettings;
    return SaveSettings(u16Kind, &stCopy);
}

u16 CSnmpAgentUsrMgmt::ReadSettingsFile()
{
    static u8 s_au8File[SNMP_FILE_LEN + 1];
    bool bOpened = false;
    s32 s32Len = ReadWhole(SNMP_SETTINGS_PATH, s_au8File, sizeof(s_au8File) - 1, &bOpened);
    if (!bOpened) {
        return IVRA_ERR_SNMP_NO_FILE;
    }
    SnmpSettingsHead stHead{};
    SnmpSettings stRead{};
    u16 u16Ret = SnmpParseSettingsFile(s_au8File, (s32Len < 0) ? 0u : static_cast<u32>(s32Len), &stRead, &stHead);
    if (u16Ret != 0) {
        return u16Ret;
    }
    g_stSnmpSettings = stRead;
    if (stHead.u32FormatVersion < SNMP_FORMAT_VERSION) {
        SnmpEncryptAllPass(&g_stSnmpSettings);
    } else {
        g_stSnmpSettingsHead.u32KeyNumber = stHead.u32KeyNumber;
    }
    return 0;
}

void CSnmpAgentUsrMgmt::ResetSettings(SnmpSettings *pstRec)
{
    memset(pstRec, 0, sizeof(*pstRec));
    pstRec->u32Version = SNMP_VERSION_V3;
    snprintf(pstRec->szRoCommunity, sizeof(pstRec->szRoCommunity), "%s", g_pstTexts->pszRoCommunity);
    snprintf(pstRec->szRwCommunity, sizeof(pstRec->szRwCommunity), "%s", g_pstTexts->pszRwCommunity);
    pstRec->u16Port = 161;
    pstRec->u8TrapCount = 1;
    snprintf(pstRec->astTraps[0].szIp, sizeof(pstRec->astTraps[0].szIp), "%s", "192.168.0.10");
    pstRec->astTraps[0].u16Port = 162;
    pstRec->u8UserCount = 0;
    for (SnmpTrapTarget &stTrap : pstRec->astTraps) {
        stTrap.u32Kind = SNMP_TRAP_V2C;
        stTrap.u8UserIndex = SNMP_NO_USER;
    }
}

u16 CSnmpAgentUsrMgmt::WriteDefaultConfig()
{
    ResetSettings(&g_stSnmpSettings);
    return (g_pfnApplyHook != nullptr) ? g_pfnApplyHook(&g_stSnmpSettings) : 0;
}

u16 CSnmpAgentUsrMgmt::SaveSettings(u16 u16Kind, const SnmpSettings *pstNew)
{
    m_uiPortChanged = 0;
    ApplySettings(u16Kind, pstNew);
    if (g_pfnApplyHook != nullptr) {
        u16 u16Ret = g_pfnApplyHook(&g_stSnmpSettings);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    u8 au8File[SNMP_FILE_LEN];
    SnmpPackHead(&g_stSnmpSettingsHead, au8File);
    SnmpPackRecord(&g_stSnmpSettings, au8File + SNMP_HEAD_LEN);
    if (BRD_WriteFileWhole(SNMP_SETTINGS_PATH, au8File, sizeof(au8File), kOwnerOnly, false) != 0) {
        SNMP_LOG("write snmp config file body failed!");
        return IVRA_ERR_SNMP_WRITE;
    }
    return 0;
}

void CSnmpAgentUsrMgmt::ApplySettings(u16 u16Kind, const SnmpSettings *pstNew)
{
    SnmpSettings &stCur = g_stSnmpSettings;
    switch (u16Kind) {
        case SNMP_CHANGE_COMMUNITIES:
        case SNMP_CHANGE_USERS:
        case SNMP_CHANGE_BOTH:
            m_uiPortChanged = (stCur.u16Port != pstNew->u16Port) ? 1u : 0u;
            stCur.u32Version = pstNew->u32Version;
            stCur.u16Port = pstNew->u16Port;
            if (u16Kind != SNMP_CHANGE_USERS) {
                memcpy(stCur.szRoCommunity, pstNew->szRoCommunity, sizeof(stCur.szRoCommunity));
                memcpy(stCur.szRwCommunity, pstNew->szRwCommunity, sizeof(stCur.szRwCommunity));
            }
            if (u16Kind != SNMP_CHANGE_COMMUNITIES) {
                stCur.u8UserCount = pstNew->u8UserCount;
                memcpy(stCur.astUsers, pstNew->astUsers, sizeof(stCur.astUsers));
                CopyTrapUserIndexes(pstNew);
            }
            break;
        case SNMP_CHANGE_TRAPS:
            stCur.u8TrapCount = pstNew->u8TrapCount;
            memcpy(stCur.astTraps, pstNew->astTraps, sizeof(stCur.astTraps));
            break;
        case SNMP_CHANGE_RESET:
            ResetSettings(&stCur);
            break;
        default:
            break;
    }
}

void CSnmpAgentUsrMgmt::CopyTrapUserIndexes(const SnmpSettings *pstNew)
{
    for (u32 t = 0; t < g_stSnmpSettings.u8TrapCount && t < SNMP_MAX_TRAPS; ++t) {
        g_stSnmpSettings.astTraps[t].u8UserIndex = pstNew->astTraps[t].u8UserIndex;
    }
}

u16 CSnmpAgentUsrMgmt::GetSettingsCopy(SnmpSettings *pstOut) const
{
    if (pstOut == nullptr) {
        return IVRA_ERR_SNMP_NULL;
    }
    *pstOut = g_stSnmpSettings;
    return 0;
}

u16 CSnmpAgentUsrMgmt::FindUserIndex(const char *pszName, u8 *pu8Index) const
{
    if (pszName == nullptr) {
        return 1;
    }
    for (u32 u = 0; u < g_stSnmpSettings.u8UserCount && u < SNMP_MAX_USERS; ++u) {
        if (SameName(g_stSnmpSettings.astUsers[u].szName, pszName)) {
            *pu8Index = static_cast<u8>(u);
            return 0;
        }
    }
    return 1;
}

u16 CSnmpAgentUsrMgmt::FindUserAuth(const char *pszName, u32 *pu32Proto, u8 *pu8Pass) const
{
    u8 u8Index = 0;
    if (FindUserIndex(pszName, &u8Index) != 0) {
        return 1;
    }
    *pu32Proto = g_stSnmpSettings.astUsers[u8Index].u32AuthProto;
    memcpy(pu8Pass, g_stSnmpSettings.astUsers[u8Index].au8AuthPass, SNMP_PASS_FIELD);
    return 0;
}

u16 CSnmpAgentUsrMgmt::FindUserPriv(const char *pszName, u32 *pu32Proto, u8 *pu8Pass) const
{
    u8 u8Index = 0;
    if (FindUserIndex(pszName, &u8Index) != 0) {
        return 1;
    }
    *pu32Proto = g_stSnmpSettings.astUsers[u8Index].u32PrivProto;
    memcpy(pu8Pass, g_stSnmpSettings.astUsers[u8Index].au8PrivPass, SNMP_PASS_FIELD);
    return 0;
}

u16 CSnmpAgentUsrMgmt::SettingsRollback(const char *pszNewVersion, u16 u16NewLen, const char *pszOldVersion,
                                        u16 u16OldLen)
{
    (void)u16NewLen;
    (void)u16OldLen;
    if (pszNewVersion == nullptr || pszOldVersion == nullptr) {
        return 1;
    }
    FILE *pFile = BRD_FOpen(SNMP_SETTINGS_PATH, "rb");
    if (pFile == nullptr) {
        return 0;
    }
    u8 au8Head[SNMP_HEAD_LEN];
    if (fread(au8Head, 1, sizeof(au8Head), pFile) != sizeof(au8Head)) {
        SNMP_LOG("snmp config file roll back, file head err");
        fclose(pFile);
        return 1;
    }
    static u8 s_au8Record[SNMP_RECORD_LEN];
    if (fread(s_au8Record, 1, sizeof(s_au8Record), pFile) != sizeof(s_au8Record)) {
        SNMP_LOG("snmp config file roll back, fread file err");
        fclose(pFile);
        return 1;
    }
    fclose(pFile);
    SnmpSettingsHead stHead{};
    SnmpUnpackHead(au8Head, &stHead);
    SnmpSettings stCopy{};
    SnmpUnpackRecord(s_au8Record, &stCopy);
    if (!CountsFit(&stCopy)) {
        SNMP_LOG("snmp config file roll back, fread file err");
        return 1;
    }
    if (stHead.u32FormatVersion == SNMP_FORMAT_VERSION) {
        SnmpDecryptAllPass(stHead.u32KeyNumber, &stCopy);
    }
    bool bOldForm = true;
    for (u32 t = 0; t < stCopy.u8TrapCount; ++t) {
        bOldForm = bOldForm && stCopy.astTraps[t].u32Kind == SNMP_TRAP_V2C;
    }
    for (u32 u = 0; u < stCopy.u8UserCount; ++u) {
        bOldForm = bOldForm && stCopy.astUsers[u].u32AuthProto == SNMP_AUTH_MD5 &&
                   stCopy.astUsers[u].u32PrivProto == SNMP_PRIV_DES;
    }
    if (stCopy.u8UserCount == 0) {
        bOldForm = true;
    }
    if (bOldForm) {
        u8 au8Old[SNMP_OLD_RECORD_LEN];
        SnmpPackOldRecord(&stCopy, au8Old);
        if (BRD_WriteFileWhole(SNMP_SETTINGS_PATH, au8Old, sizeof(au8Old), kOwnerOnly, false) != 0) {
            SNMP_LOG("snmp config file roll back, fwrite c00 file err");
        }
    } else {
        SnmpPackRecord(&stCopy, s_au8Record);
        if (BRD_WriteFileWhole(SNMP_SETTINGS_PATH, s_au8Record, sizeof(s_au8Record), kOwnerOnly, false) != 0) {
            SNMP_LOG("snmp config file roll back, fwrite file err");
        }
    }
    return 0;
}
