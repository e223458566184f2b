/*
 * Configuration-item registry: the system-wide dictionary of what every
 * equipment type's signals and alarms are called in the nine display
 * languages and how their values are shown (units, data types, decimals,
 * steps, limits, conditions, enumeration texts, value to text). The product
 * configuration registers its static type records at start; the LCD menus,
 * the web bridge, SNMP, the NMS protocol, YDN, the Modbus slave and the
 * exports read them. It also keeps the inputs named by the user
 * (cfg_modify_info.ivra), the relay (DO) table and the time-zone table.
 *
 * Records, names and tables belong to the caller and are referred to, never
 * copied; texts are returned as pointers into them. What changes after the
 * start (name overrides, user names and their decorations, the relay count)
 * is guarded by one lock.
 */
#ifndef IVRA_CFG_H
#define IVRA_CFG_H

#include "equip_types.h"
#include "ivra_port_res.h"
#include "qta.h"

#include <atomic>
#include <mutex>

/* Data-type codes of the registry; 9 to 12 are u32 seconds since 1970. */
#define CFG_TYPE_U8         1u
#define CFG_TYPE_S8         2u
#define CFG_TYPE_U16        3u
#define CFG_TYPE_S16        4u
#define CFG_TYPE_U32        5u
#define CFG_TYPE_ENUM       6u    /* u32 */
#define CFG_TYPE_S32        7u
#define CFG_TYPE_FLOAT      8u
#define CFG_TYPE_TIME       9u    /* "%02d:%02d:%02d" */
#define CFG_TYPE_DATE       10u   /* "%04d-%02d-%02d" */
#define CFG_TYPE_DATE_TIME  11u   /* "%04d-%02d-%02d %02d:%02d:%02d" */
#define CFG_TYPE_MONTH_TIME 12u   /* "%02d-%02d %02d:%02d" */
#define CFG_TYPE_IPV4       13u   /* u32, most significant byte first */
#define CFG_TYPE_TEXT       14u
#define CFG_TYPE_RAW        15u   /* a block shown as an empty text */
#define CFG_TYPE_OTHER4     16u   /* another 4-byte value, shown as an empty text */

/* Language index: 0 English, 1 Chinese, 2 Russian, 3 Spanish, 4 Portuguese,
 * 5 French, 6 Italian, 7 German, 8 Turkish. A multilingual name is an array
 * of language-count text pointers in this order; a null entry: the language
 * has no text of its own. */
#define CFG_LANGUAGES 9u

/* The u16 bit field of a signal descriptor: bits 0-10 flags (the registry
 * passes them on; GetSigKind answers the low 8), bits 11-15 data type. */
#define CFG_BITS(u16Flags, u8DataType) static_cast<u16>(((u16Flags) & 0x7FFu) | ((u8DataType) << 11))
#define CFG_BITS_FLAGS(u16Bits)    static_cast<u16>((u16Bits) & 0x7FFu)
#define CFG_BITS_DATA_TYPE(u16Bits) static_cast<u8>(((u16Bits) >> 11) & 0x1Fu)
/* Flags the readers of the records give a meaning: the NMS configuration
 * service offers a setting whose bit 2 or bit 3 is set. */
#define CFG_FLAG_NMS_ITEMS  0x000Cu
#define CFG_FLAG_NMS_ITEM   0x0008u
/* The u32 attribute word: bits 0-1 decimals; of a setting also bit 2 (the
 * setting flag: the fault files leave the setting out) and bits 3-4 (its class). */
#define CFG_ATTR_DECIMALS       0x3u
#define CFG_ATTR_SETTING_FLAG   0x4u
#define CFG_ATTR_CLASS_SHIFT    3u
#define CFG_ATTR_CLASS_MASK     0x18u
/* The type byte of a hidden signal: bits 0-4 data type, bits 5-6 decimals. */
#define CFG_HIDDEN_TYPE(u8DataType, u8Decimals) static_cast<u8>(((u8DataType) & 0x1Fu) | (((u8Decimals) & 0x3u) << 5))

/* A sampled signal (ids 0x1000-0x1FFF). */
typedef struct {
    u16 u16SigId;
    u16 u16Bits;                         /* CFG_BITS */
    u32 u32Attr;                         /* bits 0-1 decimals */
    const char *const *ppszLongNames;    /* or null; a null entry: no long form */
    const char *const *ppszShortNames;   /* the LCD's names */
    const char *const *ppszUnits;        /* or null; a null entry shows entry 0 */
    const char *pszDisplayCond;          /* expression, or null */
    const char *const *ppszEnumMap;     /* "[ID<n>=<v>]/...", or null (data type 6) */
} CfgSampleItem;

/* A setting (ids 0x2000-0x2FFF): the fields of a sampled signal, then its
 * limits (values of its data type; a text's maximum is a u16 length),
 * limit expressions computed at run time and the condition between settings
 * that must hold. */
typedef struct {
    u16 u16SigId;
    u16 u16Bits;
    u32 u32Attr;                         /* bits 0-1 decimals, bit 2 setting flag, bits 3-4 class */
    const char *const *ppszLongNames;
    const char *const *ppszShortNames;
    const char *const *ppszUnits;
    const char *pszDisplayCond;
    const char *const *ppszEnumMap;
    const void *pMin;
    const void *pMax;
    const char *pszMinExpr;
    const char *pszMaxExpr;
    const char *pszCheckExpr;
} CfgSettingItem;

/* A control (ids 0x3000-0x3FFF). */
typedef struct {
    u16 u16SigId;
    u16 u16Bits;
    u32 u32Attr;                         /* bits 0-1 decimals */
    u32 u32ControlWord;
    const char *const *ppszLongNames;
    const char *const *ppszShortNames;
    const char *const *ppszUnits;
    const char *pszDisplayCond;
    const char *const *ppszEnumMap;
} CfgControlItem;

/* An alarm: its running number within its type (shown in exports), its
 * default severity (bits 0-1: 0 critical, 1 major, 2 minor, 3 warning), its
 * names and display condition. */
typedef struct {
    u16 u16AlarmId;
    u8 u8Number;
    u8 u8Level;
    const char *const *ppszLongNames;    /* entries may be null */
    const char *const *ppszShortNames;   /* complete */
    const char *const *ppszFullNames;    /* the agent that reads them uses entry 0 */
    const char *pszDisplayCond;
} CfgAlarmItem;

/* The value length of a signal whose data type has no fixed width. */
typedef struct {
    u16 u16SigId;
    u32 u32Length;
} CfgValueLength;

/* The value step of a signal. */
typedef struct {
    u16 u16SigId;
    float fStep;
} CfgStepEntry;

/* A signal without a descriptor of its own (no name) whose type must be known. */
typedef struct {
    u16 u16SigId;
    u8 u8Type;                           /* CFG_HIDDEN_TYPE */
} CfgHiddenSig;

/* The description of one equipment type, or of a part of one (a type may
 * have several records). Enumeration maps name texts of the text table: a
 * text occupies language-count consecutive entries and is named by the
 * index of its first. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16Languages;
    const char *const *ppszTypeNames;    /* language-count texts */
    const char *const *ppszTexts;        /* the enumeration texts */
    u32 u32SampleCount;
    const CfgSampleItem *pstSamples;
    u32 u32SettingCount;
    const CfgSettingItem *pstSettings;
    u32 u32ControlCount;
    const CfgControlItem *pstControls;
    u32 u32AlarmCount;
    const CfgAlarmItem *pstAlarms;
    u32 u32ValueLengthCount;
    const CfgValueLength *pstValueLengths;
    u32 u32StepCount;
    const CfgStepEntry *pstSteps;
    u32 u32HiddenCount;
    const CfgHiddenSig *pstHidden;
} CfgTypeRecord;

/* A product hook: a text for (type, equipment id, signal or alarm id,
 * language), or null. The registry asks it only for an equipment id that is
 * not CFG_NO_EQUIP. */
typedef const char *(*CfgNameHook)(u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id, u16 u16Language);
typedef struct {
    CfgNameHook pfnSigName;
    CfgNameHook pfnSigShortName;
    CfgNameHook pfnAlarmName;
    CfgNameHook pfnAlarmShortName;
    CfgNameHook pfnUnit;
} CfgProductHooks;
#define CFG_NO_EQUIP 0xFFFFu   /* equipment id of a look-up that asks no hook */

/* Key of a name override: {equipment type; equipment id, CFG_NO_EQUIP for
 * any; signal or alarm id}. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
} CfgNameKey;

/* One value of an enumeration signal (GetEnumList). */
typedef struct {
    s32 s32Value;
    const char *pszText;
} CfgEnumEntry;

/* One zone of the time-zone table. */
typedef struct {
    u16 u16ZoneId;
    u8 u8OffsetCode;          /* 48 + 4 x hours east of UTC */
    u8 u8DstFlag;
    const char *const *ppszLongNames;    /* 9 languages */
    const char *const *ppszShortNames;   /* 9 languages */
    const char *pszLabel;
    const TzDstInfo *pstDst;
} TimeZoneItem;

/* One relay (DO) row: the relay's setting, its DO device id (0xBF00 + output;
 * 0 in row 0, which stands for no relay), the common-text id of its display
 * name, its state signal and the signal whose name is the relay's name. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16DoDevId;
    u16 u16TextId;
    u16 au16StateSig[3];
    u16 au16NameSig[3];
} CfgDoRow;

typedef struct {
    u16 u16Key1;
    u16 u16Key2;
    u16 u16Value;
} CfgDoPair;

/* The relay table: its rows, a list of pairs, and the four settings that
 * choose the relay of each alarm severity (critical, major, minor, warning). */
#define CFG_DO_SEVERITIES 4u
typedef struct {
    u16 u16Rows;
    u16 u16Pairs;
    CfgDoRow *pstRows;
    const CfgDoPair *pstPairs;
    u16 aau16Severity[CFG_DO_SEVERITIES][3];
} CfgDoTable;

/* A signal as {equipment type; equipment id; signal id}. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
} CfgSigRef;

/* One renamable input: its index, the default name used when the registry
 * has no name for its signal, the signals and alarms that carry its name
 * (kind 0 signal, 1 alarm; a type 0 ends the list) and the signal whose
 * English name is the default name. */
#define CFG_RENAME_MAPS 20u
#define CFG_NAME_LEN 40u
typedef struct {
    u16 u16EquipTypeId;
    u16 u16Id;
    u16 u16Kind;
} CfgRenameMap;
typedef struct {
    u16 u16Index;
    char szDefaultName[CFG_NAME_LEN];
    CfgRenameMap astMaps[CFG_RENAME_MAPS];
    CfgSigRef stDefaultSig;
} CfgRenameEntry;

/* One record of the user-modified names, in memory; its file layout is 82
 * bytes {u16 LE index; 40-byte default name; 40-byte user name}, NUL-padded. */
#define CFG_MODIFY_RECORD_LEN 82u
#define CFG_MODIFY_NAMES_FILE "/home/sys_cfg/cfg_modify_info.ivra"
typedef struct {
    u16 u16Index;
    char szDefaultName[CFG_NAME_LEN];
    char szUserName[CFG_NAME_LEN];
} CfgModifyRecord;
/* The 82 bytes of a record as the file and the web bridge carry it. */
void CfgPackModifyRecord(const CfgModifyRecord *pstRecord, u8 *pu8Out);
void CfgUnpackModifyRecord(const u8 *pu8In, CfgModifyRecord *pstRecord);


/* The registry's operations. Language 0..8 (0 English), below the language
 * count of the record that describes the item, else no text. Results 0 / 1
 * mean success / failure. */
class CIvraCfg {
public:
    /* Registers a type record; records of a type are searched in
     * registration order, the first that describes an id wins. 0; 1 for
     * null, the same four lists registered for the type already, a 33rd
     * type (logged) or no memory. */
    virtual u16 RegisterItem(const CfgTypeRecord *pstRecord) = 0;
    /* Copies the five hooks; 1 for null. */
    virtual u16 SetProductHooks(const CfgProductHooks *pstHooks) = 0;
    /* The records of a type in registration order, and their number (written
     * only for a known type); null for an unknown type. */
    virtual const CfgTypeRecord *const *GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const = 0;
    /* The type name of the type's first record. */
    virtual const char *GetEquipTypeNameByTypeId(u16 u16EquipTypeId, u8 u8Language) const = 0;
    /* The long or short name of a signal: the product hook (an equipment id
     * other than CFG_NO_EQUIP), else the name of an input the user named in
     * front of it, else the raw name. */
    virtual const char *GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const = 0;
    virtual const char *GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const = 0;
    /* The unit: the product hook first, else GetSigUnitRaw. */
    virtual const char *GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const = 0;
    /* 1, 2 or 4 by data type, else the value-length entry of the record that
     * describes the signal; 0 when unknown. */
    virtual u16 GetValueLength(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The signal's step, else 10 to the minus decimals; 0 for a signal no record describes. */
    virtual float GetScale(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The display condition (an expression for the equipment manager), or null. */
    virtual const char *GetDisplayCondition(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The low 8 of the descriptor's 11 flag bits; 0 without descriptor. */
    virtual u8 GetSigKind(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The descriptor's data type, else the hidden entry's; 0 when unknown. */
    virtual u8 GetDataType(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The descriptor's decimals (0..3), else the hidden entry's; 0 when unknown. */
    virtual u8 GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* Bit 2 of the setting's attribute word; 0 without the setting. */
    virtual u8 GetSettingFlag(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The control's control word; 0 without the control. */
    virtual u32 GetControlWord(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* Copies the setting's minimum or maximum by the width of its data type
     * (1 byte for 1-2, 2 for 3-4, 4 for 5-13; a text's maximum is 2 bytes):
     * 0; 1 with nothing copied for another type, a missing setting or limit
     * or an output smaller than the width. */
    virtual u16 GetMinValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const = 0;
    virtual u16 GetMaxValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const = 0;
    /* The limit as ValueToText writes it in English: 0; 1 with the buffer
     * untouched without limit or for an enumeration. */
    virtual u16 GetMinText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const = 0;
    virtual u16 GetMaxText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const = 0;
    /* The expressions of a setting's limits and its check; null without one. */
    virtual const char *GetMaxExpression(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    virtual const char *GetMinExpression(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    virtual const char *GetCheckExpression(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* Bits 3-4 of the setting's attribute word; 0 without the setting. */
    virtual u8 GetSettingClass(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* The types shown as their type name followed by the instance's number; 1 for null. */
    virtual u16 SetNumberedTypes(const u16 *pu16Types, u16 u16Count) = 0;
    virtual u8 IsNumberedType(u16 u16EquipTypeId) const = 0;
    /* Hands the numbering of the system signals that expressions name to the equipment manager; 1 for null. */
    virtual u16 SetExprSignalTable(const void *pTable) = 0;
    virtual const char *GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const = 0;
    virtual const char *GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId,
                                          u8 u8Language) const = 0;
    /* The alarm's display condition, or null. */
    virtual const char *GetAlarmCondition(u16 u16EquipTypeId, u16 u16AlarmId) const = 0;
    /* The alarm's running number within its type; 0 without descriptor. */
    virtual u8 GetAlarmNumber(u16 u16EquipTypeId, u16 u16AlarmId) const = 0;
    /* The alarm's full name; null without it. */
    virtual const char *GetAlarmFullName(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const = 0;
    /* The default severity (0 critical .. 3 warning); 0 without descriptor. */
    virtual u8 GetAlarmDefaultLevel(u16 u16EquipTypeId, u16 u16AlarmId) const = 0;
    /* The number of alarms of all records of the type. */
    virtual u16 GetAlarmCount(u16 u16EquipTypeId) const = 0;
    /* Writes the alarm ids of the type's records, record by record (sized by
     * GetAlarmCount): 0; 1 for an unregistered type or a null array. */
    virtual u16 GetAlarmIdList(u16 *pu16Out, u16 u16EquipTypeId) const = 0;
    /* The first type, in registration order, one of whose records lists the alarm; 0 when none. */
    virtual u16 FindAlarmEquipType(u16 u16AlarmId) const = 0;
    /* The number of entries of the signal's enumeration map; 0 without one. */
    virtual u16 GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const = 0;
    /* Fills up to the capacity entries {value; text in the language, English
     * where it has none} in map order; returns GetEnumCount. */
    virtual u16 GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut,
                            u16 u16Capacity) const = 0;
    /* The value (bytes of the signal's data type) as text: 0; 1 with the
     * buffer untouched for a signal id 0x4000..0x4FFF, a null value or
     * buffer, a language beyond the record's or an enumeration value without text. */
    virtual u16 ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                            u16 u16Size) const = 0;
    /* Name overrides: u8Which 1 replaces the long, 0 the short names of the
     * key's node, which is made on first use. 0; 1 for a null key or no memory. */
    virtual u16 SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts) = 0;
    virtual u16 SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts) = 0;
    /* The names without hook and decoration: the override's text, else the
     * descriptor's; a long name falls back to the short one. */
    virtual const char *GetSigNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const = 0;
    virtual const char *GetSigShortNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const = 0;
    virtual const char *GetAlarmNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const = 0;
    virtual const char *GetAlarmShortNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const = 0;
    /* The unit in the language, else the English one; null without units. */
    virtual const char *GetSigUnitRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const = 0;
    /* The language count of the first record; 0 when none. */
    virtual u16 GetLanguageCount() const = 0;

    /* ---- inputs named by the user (cfg_modify_info.ivra) ---- */
    /* Keeps the input-naming table and reads the file (one of another size
     * or with another default name in any record is deleted and rebuilt with
     * empty user names): 0; 1 for a null table or no memory. */
    virtual u16 LoadModifiedNames(const CfgRenameEntry *pstTable, u16 u16Count, u8 u8Languages) = 0;
    /* A copy of the records (at most u16Capacity) and their number; 0 before loading. */
    virtual u16 GetModifiedNames(CfgModifyRecord *pstOut, u16 u16Capacity) const = 0;
    /* Stores a user name (39 characters kept), saves the file whole and
     * announces the record to the web bridge: 0; 1 for an index beyond the
     * inputs or a failed save (logged, nothing announced). */
    virtual u16 SetModifiedName(const CfgModifyRecord *pstRecord) = 0;
    /* The input-naming table and its rows; 0 (pointer unchanged) without one. */
    virtual u16 GetRenameTable(const CfgRenameEntry **ppstOut) const = 0;

    /* ---- relays (DO); key = DO device id, index = row ---- */
    virtual void SetDoTable(const CfgDoTable *pstTable) = 0;
    /* The rows in use: 0 without table, the table's rows until SetDoCount. */
    virtual u16 GetDoCount() const = 0;
    virtual const CfgDoRow *GetDoRows() const = 0;
    /* The first row in use with the key; -1 when none. */
    virtual s16 FindDoIndex(u16 u16Key) const = 0;
    /* The key of a row in use; 0 otherwise. */
    virtual u16 GetDoDevId(u16 u16Index) const = 0;
    virtual u16 GetDoTextId(u16 u16Key) const = 0;
    /* The names of the relay's name signal; null for an unknown key. */
    virtual const char *GetDoName(u16 u16Key, u8 u8Language) const = 0;
    virtual const char *GetDoShortName(u16 u16Key, u8 u8Language) const = 0;
    virtual u16 FindDoPairValue(u16 u16Key1, u16 u16Key2) const = 0;
    /* Rows in use become n + 1 (only shrinking) and the web bridge is told n: 0; 1 otherwise. */
    virtual u16 SetDoCount(u16 u16Count) = 0;
    /* Copies the state-signal triple of the key's row: 0; 1 for an unknown key. */
    virtual u16 GetDoTestSignal(u16 u16Key, u16 *pu16Out) const = 0;
    /* The four severity triples and 4; null and 0 without table. */
    virtual u16 GetDoExtraSignals(const u16 (**ppau16Out)[3]) const = 0;
    /* The key of the first row in use whose setting is the signal; 0 when none. */
    virtual u16 FindDoDevId(const CfgSigRef *pstRef) const = 0;
    /* Copies the setting of the key's row: 0; 1 for an unknown key or without table. */
    virtual u16 GetDoSignal(CfgSigRef *pstRef, u16 u16Key) const = 0;

    /* ---- time zones ---- */
    virtual void SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows) = 0;
    virtual u16 GetTimeZoneCount() const = 0;
    virtual const TimeZoneItem *GetTimeZoneTable() const = 0;
    /* 48 + 4 x hours east of UTC; 255 for an unknown zone. */
    virtual u8 GetTimeZoneOffsetCode(u16 u16ZoneId) const = 0;
    /* The zone's daylight-saving rule, or null. */
    virtual const TzDstInfo *GetTimeZoneDstRule(u16 u16ZoneId) const = 0;
    /* 1 when the zone observes daylight saving, 0 otherwise or unknown. */
    virtual u8 GetTimeZoneDstFlag(u16 u16ZoneId) const = 0;
    virtual const char *GetTimeZoneName(u16 u16ZoneId, u8 u8Language) const = 0;
    virtual const char *GetTimeZoneShortName(u16 u16ZoneId, u8 u8Language) const = 0;
    /* The offset text such as "UTC +01:00"; null when unknown. */
    virtual const char *GetTimeZoneOffsetText(u16 u16ZoneId) const = 0;

    /* Does nothing: 0. */
    virtual u16 ReservedOp(void *pArg, u8 u8Arg) = 0;

    /* Not an operation: ValueToText of a value of a known length, as a reply
     * or a file holds it. 1 with the buffer untouched when the length is
     * short of the signal's width; a text ends at the length at the latest. */
    u16 ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u16 u16ValueLen,
                    char *pszBuf, u16 u16Size) const;
};

class CIvraCfgModule : public CIvraCfg {
public:
    static CIvraCfgModule *GetInstance();

    u16 RegisterItem(const CfgTypeRecord *pstRecord) override;
    u16 SetProductHooks(const CfgProductHooks *pstHooks) override;
    const CfgTypeRecord *const *GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const override;
    const char *GetEquipTypeNameByTypeId(u16 u16EquipTypeId, u8 u8Language) const override;
    const char *GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const override;
    const char *GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const override;
    const char *GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const override;
    u16 GetValueLength(u16 u16EquipTypeId, u16 u16SigId) const override;
    float GetScale(u16 u16EquipTypeId, u16 u16SigId) const override;
    const char *GetDisplayCondition(u16 u16EquipTypeId, u16 u16SigId) const override;
    u8 GetSigKind(u16 u16EquipTypeId, u16 u16SigId) const override;
    u8 GetDataType(u16 u16EquipTypeId, u16 u16SigId) const override;
    u8 GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const override;
    u8 GetSettingFlag(u16 u16EquipTypeId, u16 u16SigId) const override;
    u32 GetControlWord(u16 u16EquipTypeId, u16 u16SigId) const override;
    u16 GetMinValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const override;
    u16 GetMaxValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const override;
    u16 GetMinText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const override;
    u16 GetMaxText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const override;
    const char *GetMaxExpression(u16 u16EquipTypeId, u16 u16SigId) const override;
    const char *GetMinExpression(u16 u16EquipTypeId, u16 u16SigId) const override;
    const char *GetCheckExpression(u16 u16EquipTypeId, u16 u16SigId) const override;
    u8 GetSettingClass(u16 u16EquipTypeId, u16 u16SigId) const override;
    u16 SetNumberedTypes(const u16 *pu16Types, u16 u16Count) override;
    u8 IsNumberedType(u16 u16EquipTypeId) const override;
    u16 SetExprSignalTable(const void *pTable) override;
    const char *GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const override;
    const char *GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const override;
    const char *GetAlarmCondition(u16 u16EquipTypeId, u16 u16AlarmId) const override;
    u8 GetAlarmNumber(u16 u16EquipTypeId, u16 u16AlarmId) const override;
    const char *GetAlarmFullName(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const override;
    u8 GetAlarmDefaultLevel(u16 u16EquipTypeId, u16 u16AlarmId) const override;
    u16 GetAlarmCount(u16 u16EquipTypeId) const override;
    u16 GetAlarmIdList(u16 *pu16Out, u16 u16EquipTypeId) const override;
    u16 FindAlarmEquipType(u16 u16AlarmId) const override;
    u16 GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const override;
    u16 GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut,
                    u16 u16Capacity) const override;
    using CIvraCfg::ValueToText;
    u16 ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                    u16 u16Size) const override;
    u16 SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts) override;
    u16 SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts) override;
    const char *GetSigNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const override;
    const char *GetSigShortNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const override;
    const char *GetAlarmNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const override;
    const char *GetAlarmShortNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const override;
    const char *GetSigUnitRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const override;
    u16 GetLanguageCount() const override;

    u16 LoadModifiedNames(const CfgRenameEntry *pstTable, u16 u16Count, u8 u8Languages) override;
    u16 GetModifiedNames(CfgModifyRecord *pstOut, u16 u16Capacity) const override;
    u16 SetModifiedName(const CfgModifyRecord *pstRecord) override;
    u16 GetRenameTable(const CfgRenameEntry **ppstOut) const override;

    void SetDoTable(const CfgDoTable *pstTable) override;
    u16 GetDoCount() const override;
    const CfgDoRow *GetDoRows() const override;
    s16 FindDoIndex(u16 u16Key) const override;
    u16 GetDoDevId(u16 u16Index) const override;
    u16 GetDoTextId(u16 u16Key) const override;
    const char *GetDoName(u16 u16Key, u8 u8Language) const override;
    const char *GetDoShortName(u16 u16Key, u8 u8Language) const override;
    u16 FindDoPairValue(u16 u16Key1, u16 u16Key2) const override;
    u16 SetDoCount(u16 u16Count) override;
    u16 GetDoTestSignal(u16 u16Key, u16 *pu16Out) const override;
    u16 GetDoExtraSignals(const u16 (**ppau16Out)[3]) const override;
    u16 FindDoDevId(const CfgSigRef *pstRef) const override;
    u16 GetDoSignal(CfgSigRef *pstRef, u16 u16Key) const override;

    void SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows) override;
    u16 GetTimeZoneCount() const override;
    const TimeZoneItem *GetTimeZoneTable() const override;
    u8 GetTimeZoneOffsetCode(u16 u16ZoneId) const override;
    const TzDstInfo *GetTimeZoneDstRule(u16 u16ZoneId) const override;
    u8 GetTimeZoneDstFlag(u16 u16ZoneId) const override;
    const char *GetTimeZoneName(u16 u16ZoneId, u8 u8Language) const override;
    const char *GetTimeZoneShortName(u16 u16ZoneId, u8 u8Language) const override;
    const char *GetTimeZoneOffsetText(u16 u16ZoneId) const override;

    u16 ReservedOp(void *pArg, u8 u8Arg) override;

    /* Tests: forget every registration, so the next case starts from an empty registry. */
    void ResetForTest();
    virtual ~CIvraCfgModule();

private:
    /* The uniform view of a sampled signal, setting or control. */
    struct SigInfo {
        u16 u16Bits;
        u8 u8Decimals;
        const char *const *ppszLongNames;
        const char *const *ppszShortNames;
        const char *const *ppszUnits;
        const char *pszDisplayCond;
        const char *const *ppszEnumMap;
    };
    /* The descriptor of a signal and the record it was found in. */
    struct Located {
        const CfgTypeRecord *pstRecord;
        SigInfo stInfo;
        const CfgSettingItem *pstSetting;
        const CfgControlItem *pstControl;
    };
    /* The first entry of a list with the id. */
    template <typename Item>
    static const Item *FindById(const Item *pstItems, u32 u32Count, u16 u16SigId)
    {
        for (u32 i = 0; pstItems != nullptr && i < u32Count; ++i) {
            if (pstItems[i].u16SigId == u16SigId) {
                return &pstItems[i];
            }
        }
        return nullptr;
    }
    struct TypeRecords;
    const TypeRecords *FindType(u16 u16EquipTypeId) const;
    bool GetSigInfo(u16 u16EquipTypeId, u16 u16SigId, Located *pstOut) const;
    const CfgAlarmItem *FindAlarm(u16 u16EquipTypeId, u16 u16AlarmId, const CfgTypeRecord **ppstRecord) const;
    const CfgHiddenSig *FindHidden(u16 u16EquipTypeId, u16 u16SigId, const CfgTypeRecord **ppstRecord) const;
    const CfgSettingItem *FindSetting(u16 u16EquipTypeId, u16 u16SigId) const;
    const TimeZoneItem *FindZone(u16 u16ZoneId) const;
    const CfgDoRow *FindDoRow(u16 u16Key) const;
    const char *const *OverrideTexts(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Which) const;
    const char *RawName(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const;
    const char *HookedName(CfgNameHook pfnHook, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id, u8 u8Language) const;
    const char *DecoratedName(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const;
    const char *NameChain(CfgNameHook CfgProductHooks::*pHook, u8 u8Kind, u16 u16EquipTypeId, u16 u16EquipId,
                          u16 u16Id, u8 u8Language, bool bLong) const;
    u16 GetLimit(u16 u16EquipTypeId, u16 u16SigId, bool bMax, void *pOut, u16 u16Size) const;
    u16 GetLimitText(u16 u16EquipTypeId, u16 u16SigId, bool bMax, char *pszBuf, u16 u16Size) const;
    u16 SaveModifiedNames() const;
    u16 SetNameOverride(u8 u8Kind, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    void FreeAll();

    /* registered records, grouped by type in registration order; a model
     * registers a record while other tasks read, so a type's list is replaced
     * whole (the list before stays until the registry ends) and published
     * after it is filled */
    static constexpr u16 kMaxTypes = 32;
    struct RecordList {
        u16 u16Count;
        const CfgTypeRecord **ppstRecords;
        RecordList *pstRetired;   /* the list this one replaced */
    };
    struct TypeRecords {
        u16 u16EquipTypeId;
        std::atomic<RecordList *> pstList;
    };
    static const RecordList *ListOf(const TypeRecords *pstType)
    {
        return (pstType != nullptr) ? pstType->pstList.load(std::memory_order_acquire) : nullptr;
    }
    TypeRecords m_astTypes[kMaxTypes] = {};
    std::atomic<u16> m_u16Types{0};
    /* relays: the rows in use, 0xFFFF for all of the table's */
    const CfgDoTable *m_pstDo = nullptr;
    u16 m_u16DoInUse = 0xFFFF;
    u16 m_u16Zones = 0;
    const TimeZoneItem *m_pstZones = nullptr;
    /* inputs named by the user */
    u8 m_u8NameLanguages = 0;
    u16 m_u16Renames = 0;
    const CfgRenameEntry *m_pstRenames = nullptr;
    CfgModifyRecord *m_pstModified = nullptr;
    u16 m_u16Mapped = 0;
    struct Decorated {
        u16 u16EquipTypeId;   /* 0: free */
        u16 u16Id;
        u16 u16Kind;
        u8 u8Language;
        char szLong[CFG_NAME_LEN];
        char szShort[CFG_NAME_LEN];
        u8 u8Made;   /* bit 0 long, bit 1 short text made */
    };
    mutable Decorated *m_pstDecorated = nullptr;
    CfgProductHooks m_stHooks = {};
    struct NameOverride {
        u16 u16Kind;   /* 0 signal, 1 alarm */
        CfgNameKey stKey;
        const char *const *appszTexts[2];   /* [0] short, [1] long */
        NameOverride *pstNext;
    };
    NameOverride *m_pstOverrides = nullptr;
    u16 m_u16Numbered = 0;
    const u16 *m_pu16Numbered = nullptr;
    /* guards what changes after start-up: overrides, user names, decorations, relay count */
    mutable std::recursive_mutex m_lock;
};

/* The registry as its users reach it. */
CIvraCfg *IvraGetCfgInstance(void);

#endif
