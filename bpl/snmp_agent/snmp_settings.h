/*
 * The SNMP agent's settings: the protocol versions served, the agent port,
 * the two communities, up to six SNMPv3 users and up to six trap targets.
 *
 * One record in memory (g_stSnmpSettings with its head), kept in
 * /home/sys_cfg/snmpd.conf as a 32-byte head and the 4068-byte record. Two
 * older forms are read as well (the 4068-byte record alone and the 756-byte
 * old record, both with clear pass phrases); a roll-back to the other
 * software bank writes one of them again.
 *
 * Pass phrases are kept encrypted (AES-128-CBC, 16-byte IV first: 32 bytes
 * for a pass phrase of 8..15 characters) with a key formed from the
 * product's fixed key text and the 16-bit key number of the head.
 *
 * Only the agent task touches the record, except the roll-back converter,
 * which works on its own copy of the file.
 */
#ifndef SNMP_SETTINGS_H
#define SNMP_SETTINGS_H

#include "qta_types.h"
#include "snmp_result.h"

#define SNMP_SETTINGS_DIR        "/home/sys_cfg"
#define SNMP_SETTINGS_NAME       "snmpd.conf"
#define SNMP_SETTINGS_PATH       "/home/sys_cfg/snmpd.conf"

#define SNMP_RECORD_LEN          4068u
#define SNMP_HEAD_LEN            32u
#define SNMP_FILE_LEN            (SNMP_HEAD_LEN + SNMP_RECORD_LEN)   /* 4100 */
#define SNMP_OLD_RECORD_LEN      756u
#define SNMP_FORMAT_VERSION      48u

#define SNMP_MAX_USERS           6u
#define SNMP_MAX_TRAPS           6u
#define SNMP_TEXT_FIELD          32u
#define SNMP_PASS_FIELD          32u
#define SNMP_IP_FIELD            16u
#define SNMP_NO_USER             255u
#define SNMP_USERS_REFUSED       255u   /* userCount while a refused request is parsed */

#define SNMP_VERSION_ALL         0u     /* SNMPv1/v2c and SNMPv3 */
#define SNMP_VERSION_V1V2C       1u
#define SNMP_VERSION_V3          2u

#define SNMP_AUTH_MD5            0u
#define SNMP_AUTH_SHA            1u
#define SNMP_PRIV_DES            2u
#define SNMP_PRIV_AES            3u

#define SNMP_TRAP_V1             0u
#define SNMP_TRAP_V2C            1u
#define SNMP_TRAP_V3             2u

/* Change kinds of SaveSettings. */
#define SNMP_CHANGE_COMMUNITIES  1u
#define SNMP_CHANGE_USERS        2u
#define SNMP_CHANGE_BOTH         3u
#define SNMP_CHANGE_TRAPS        4u
#define SNMP_CHANGE_RESET        6u

struct SnmpV3User {
    char szName[SNMP_TEXT_FIELD];
    u32 u32AuthProto;
    u8 au8AuthPass[SNMP_PASS_FIELD];   /* encrypted */
    u32 u32PrivProto;
    u8 au8PrivPass[SNMP_PASS_FIELD];   /* encrypted */
};

struct SnmpTrapTarget {
    char szIp[SNMP_IP_FIELD];
    u16 u16Port;
    u32 u32Kind;
    u8 u8UserIndex;
};

struct SnmpSettings {
    u32 u32Version;
    u8 u8UserCount;
    u8 u8TrapCount;
    u16 u16Port;
    char szRoCommunity[SNMP_TEXT_FIELD];
    char szRwCommunity[SNMP_TEXT_FIELD];
    SnmpV3User astUsers[SNMP_MAX_USERS];
    SnmpTrapTarget astTraps[SNMP_MAX_TRAPS];
};

struct SnmpSettingsHead {
    u32 u32FormatVersion;
    u32 u32KeyNumber;
};

/* The product's texts of the agent (handed over by the start-up). */
struct SnmpProductTexts {
    const char *pszRoCommunity;   /* default read-only community */
    const char *pszRwCommunity;   /* default read-write community */
    const char *pszKeyText;       /* fixed eight characters of the pass-phrase key */
    const char *pszOrganization;  /* ORGANIZATION of the MIB text */
    const char *pszContact;       /* CONTACT-INFO of the MIB text */
};
void SnmpSetProductTexts(const SnmpProductTexts *pstTexts);
const SnmpProductTexts *SnmpGetProductTexts(void);

extern SnmpSettings g_stSnmpSettings;
extern SnmpSettingsHead g_stSnmpSettingsHead;

/* ---- record and file layouts ---- */
void SnmpPackRecord(const SnmpSettings *pstRec, u8 *pu8Out /* 4068 */);
void SnmpUnpackRecord(const u8 *pu8In /* 4068 */, SnmpSettings *pstRec);
void SnmpPackHead(const SnmpSettingsHead *pstHead, u8 *pu8Out /* 32 */);
void SnmpUnpackHead(const u8 *pu8In /* 32 */, SnmpSettingsHead *pstHead);
void SnmpPackOldRecord(const SnmpSettings *pstRec, u8 *pu8Out /* 756 */);
/* The old form's fields: MD5/DES users and SNMPv2c targets. */
void SnmpUnpackOldRecord(const u8 *pu8In /* 756 */, SnmpSettings *pstRec);

/* Reads the bytes of a settings file in any of its three forms into the
 * record and a head (zero for the forms without head). 0 or 0x6C02. */
u16 SnmpParseSettingsFile(const u8 *pu8Data, u32 u32Len, SnmpSettings *pstRec, SnmpSettingsHead *pstHead);

/* ---- the pass-phrase key and its use ---- */
/* The key text "%s%d" of the product's fixed text and the key number. */
void SnmpFormKey(u32 u32KeyNumber, char *pszKey /* 16 */);
/* Replaces a clear pass phrase (up to 15 characters) by its encryption with
 * the current key; 1 when it does not fit the field (nothing changed). */
u16 SnmpEncryptPass(u8 *pu8Field /* 32 */);
/* The clear text of an encrypted field (current key), terminated; "" when
 * it cannot be decrypted. */
void SnmpDecryptPass(const u8 *pu8Field /* 32 */, char *pszOut /* 33 */);
void SnmpDecryptPassWithKey(u32 u32KeyNumber, const u8 *pu8Field, char *pszOut /* 33 */);

/* ---- texts that go into net-snmp's configuration ---- */
/* 1 when the text is one word net-snmp's configuration reader takes as it
 * is: printable ASCII without blank, quote, backslash or '#', not empty. */
u16 SnmpIsPlainWord(const char *pszText, u32 u32MaxLen);
/* The pass-phrase rule of the web requests: 0 acceptable, 1 refused. */
u16 SnmpIsPassAcceptable(const char *pszText);

/* ---- the settings owner ---- */
class CSnmpAgentUsrMgmt {
public:
    /* The agent's net-snmp side of a save: its text configuration, its
     * users and its trap sessions from the record; 0 or 0x6C03. None in a
     * process without the agent (then only the record and its file change). */
    typedef u16 (*ApplyHook)(const SnmpSettings *pstRec);

    CSnmpAgentUsrMgmt();
    virtual ~CSnmpAgentUsrMgmt() {}

    static void SetApplyHook(ApplyHook pfnHook);

    u16 StartUserMgmt();
    u16 LoadSettings();
    u16 ReadSettingsFile();
    u16 WriteDefaultConfig();
    u16 SaveSettings(u16 u16Kind, const SnmpSettings *pstNew);
    void ApplySettings(u16 u16Kind, const SnmpSettings *pstNew);
    static void ResetSettings(SnmpSettings *pstRec);
    u32 IsPortChanged() const { return m_uiPortChanged; }
    u16 GetSettingsCopy(SnmpSettings *pstOut) const;
    u16 FindUserIndex(const char *pszName, u8 *pu8Index) const;
    u16 FindUserAuth(const char *pszName, u32 *pu32Proto, u8 *pu8Pass) const;
    u16 FindUserPriv(const char *pszName, u32 *pu32Proto, u8 *pu8Pass) const;
    static u16 SettingsRollback(const char *pszNewVersion, u16 u16NewLen, const char *pszOldVersion, u16 u16OldLen);

private:
    void CopyTrapUserIndexes(const SnmpSettings *pstNew);
    u32 m_uiPortChanged;
};

/* Encrypts every clear pass phrase of a record read from an older form;
 * a user whose pass phrase does not fit the field is left out (logged). */
void SnmpEncryptAllPass(SnmpSettings *pstRec);
void SnmpDecryptAllPass(u32 u32KeyNumber, SnmpSettings *pstRec);

#endif
