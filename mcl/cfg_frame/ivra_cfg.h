/*
 * Configuration-item registry: the product's item tables (names, units,
 * value formats, limits, enumeration texts and display conditions of the
 * signals and alarms of each equipment type), the type names, relation,
 * time-zone and relay tables, product hooks, and the serial-port resource
 * configuration. The LCD menus read their texts and value formats from it,
 * the fault manager the signal groups of a type and a signal's data type.
 */
#ifndef IVRA_CFG_H
#define IVRA_CFG_H

#include "equip_alarm.h"
#include "equip_types.h"
#include "ivra_port_res.h"
#include "qta.h"

#include <atomic>
#include <mutex>

/* Data-type codes of the registry (GetDataType); 9 to 12 are u32 seconds since 1970. */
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
#define CFG_TYPE_RAW        15u   /* unchecked bytes */
#define CFG_TYPE_STRENGTH   16u   /* signal strength, u32 */

/* Head of a configuration-item table: its equipment type and language count. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16Languages;
} CfgItemTableHead;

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

/* One signal of a signal group: its id, data-type code (1 u8, 2 s8, 3 u16,
 * 4 s16, 5 u32, 7 s32, 8 float, 13 IPv4 address, 14 text) and attribute byte. */
typedef struct {
    u16 u16SigId;
    u8 u8DataType;
    u8 u8Attr;
} CfgSigItem;
#define CFG_SIG_ATTR_NO_FAULT_FILE 0x4u   /* a setting left out of the fault files */

/* A signal group of an equipment type: its sampled signals and its settings. */
typedef struct {
    u16 u16SampleNum;
    const CfgSigItem *pstSamples;
    u16 u16SetNum;
    const CfgSigItem *pstSets;
} CfgSigGroup;

/* Key of a name override: {equipment type; 0xFFFF; signal or alarm id}. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16Reserved;
    u16 u16SigId;
} CfgNameKey;
#define CFG_NAME_TARGET_SIGNAL 1u
#define CFG_NAME_TARGET_ALARM  2u

/* One configuration item (a signal or an alarm) of an equipment type as the
 * front ends offer it: its short (LCD) and long names (one text per language,
 * either may be null), the value texts (one row of nine language texts per
 * offered value), the value map ("[ID<text index>=<value>]/..." with the text
 * index counted over the flat text table) and the highest value. The fields
 * after it are optional (0 or null): the unit (a null entry shows entry 0),
 * the display condition, the data type, decimals and step, and limits that
 * stand in place of the equipment descriptor's. */
#define CFG_LANGUAGES 9u
typedef struct {
    u16 u16SigId;
    const char *const *ppszNames;        /* CFG_LANGUAGES, short (LCD) names */
    const char *const *ppszLongNames;    /* CFG_LANGUAGES */
    const char *const *ppszValueTexts;   /* (u32Max + 1) x CFG_LANGUAGES */
    const char *pszValueMap;
    u32 u32Max;
    const char *const *ppszUnits;        /* CFG_LANGUAGES, or null */
    const char *pszVisibleExpr;          /* display condition, or null */
    u8 u8DataType;                       /* CFG_TYPE_*; 0: the equipment descriptor's */
    u8 u8Decimals;                       /* 0..3 */
    float fStep;                         /* resolution; 0: 10 to the minus decimals */
    const void *pMin;                    /* null: the equipment descriptor's */
    const void *pMax;
    const char *pszMinExpr;              /* null: the equipment descriptor's */
    const char *pszMaxExpr;
} CfgItemDesc;

/* A group of items of one equipment type: its signals, its alarms and the
 * type's signal descriptors, from which data types and limits are read. */
typedef struct {
    CfgItemTableHead stHead;
    const char *const *ppszTypeNames;    /* CFG_LANGUAGES, may be null */
    u32 u32ItemCount;
    const CfgItemDesc *pstItems;
    u32 u32AlarmCount;
    const CfgItemDesc *pstAlarms;
    u32 u32SigDescCount;
    const EquipSigDesc *pstSigDescs;
    u32 u32AlarmDescCount;                 /* the type's alarm descriptors, from which default levels are read */
    const EquipAlarmDesc *pstAlarmDescs;
} CfgItemGroup;

/* The names of an equipment type, for a type whose items are not registered. */
typedef struct {
    u16 u16EquipTypeId;
    const char *const *ppszNames;        /* CFG_LANGUAGES */
} CfgTypeName;

/* One value of an enumeration signal (GetEnumList). */
typedef struct {
    u32 u32Value;
    const char *pszText;
} CfgEnumEntry;

/* A product hook: a text for (type, equipment id, signal or alarm id), or
 * null. Entries: 0 signal long name, 1 signal short name, 2 alarm long name,
 * 3 alarm short name, 4 unit. */
typedef const u8 *(*IvraCfgHook)(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId);
#define IVRA_CFG_HOOK_COUNT 5u
#define CFG_HOOK_SIG_NAME        0u
#define CFG_HOOK_SIG_SHORT_NAME  1u
#define CFG_HOOK_ALARM_NAME      2u
#define CFG_HOOK_ALARM_SHORT_NAME 3u
#define CFG_HOOK_UNIT            4u
#define CFG_NO_EQUIP             0xFFFFu   /* equipment id of a look-up that asks no hook */

/* A signal's data type as the registry lists it or, for a signal it does
 * not, as the equipment declares it: the given instance (equipment id not
 * 0), else the type's first present instance; 0 when none knows it. */
u8 CfgSigDataType(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId);

class CIvraCfgModule {
public:
    static CIvraCfgModule *GetInstance();

    /* ---- registration and look-ups; language 0..8 (0 English), below the
     * language count of the record that describes the item ---- */
    /* Registers an item record of its type's group (at most 32 types; a
     * type's records are searched in registration order, the first that
     * describes an id wins): 0; 1 for null, a record without signals and
     * alarms, the same lists registered for the type already, a 33rd type
     * (logged) or no memory. */
    u16 RegisterItem(const CfgItemGroup *pstGroup);
    /* The record heads of the equipment types, in the product's order. */
    u16 RegisterItem(const CfgItemTableHead *pstTable);
    u16 GetItemCount() const { return m_u16Items; }
    /* Copies the five hooks (CFG_HOOK_*); 1 for null. */
    u16 SetProductHooks(const IvraCfgHook *ppfnHooks);
    IvraCfgHook GetProductHook(u32 u32Entry) const { return (u32Entry < IVRA_CFG_HOOK_COUNT) ? m_apfnHooks[u32Entry] : nullptr; }
    /* The type's name: the first of its records that names it, else the
     * type-name table; null for an unknown type or language. */
    const char *GetEquipTypeNameByTypeId(u16 u16EquipTypeId, u8 u8Language) const;
    /* The long, or the short (LCD) name of a signal: the product hook when
     * set and the equipment id is not CFG_NO_EQUIP, else the name of an
     * input the user named in front of it, else the raw name. Null when none. */
    const char *GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    const char *GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    /* The unit: the product hook first, else GetSigUnitRaw. */
    const char *GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    /* The width of the signal's value: 1, 2 or 4 by data type, else the
     * length its descriptor declares; 0 when unknown. */
    u16 GetValueLength(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The resolution: the item's step, else 10 to the minus decimals; 0 for a signal without item. */
    float GetScale(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The display condition (an expression for the equipment manager), or null. */
    const char *GetDisplayCondition(u16 u16EquipTypeId, u16 u16SigId) const;
    /* A signal's data-type code (CFG_TYPE_*): the item's own, else from the
     * type's signal groups, else from the signal descriptors registered with
     * its items, else from the descriptor of the type's first present
     * instance; 0 for an unknown signal. */
    u8 GetDataType(u16 u16EquipTypeId, u16 u16SigId) const;
    /* A signal's number of decimals (0 to 3) from its item; 0 for a signal without item. */
    u8 GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The lower or upper limit, copied by size of the data type (1 byte for
     * codes 1-2, 2 for 3-4, 4 for 5-13; a text's upper limit is its 2-byte
     * character-set index and it has no lower limit): 0, or 1 when nothing
     * is copied (no limit, an unknown signal or fewer than that many bytes). */
    u16 GetMinValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const;
    u16 GetMaxValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const;
    /* The limit as ValueToText writes it in English: 0, or 1 (buffer
     * untouched) for an enumeration or a text, a signal without that limit
     * or an unknown one. */
    u16 GetMinText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const;
    u16 GetMaxText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const;
    /* The expression of a limit computed at run time; null for a fixed limit. */
    const char *GetMaxExpression(u16 u16EquipTypeId, u16 u16SigId) const;
    const char *GetMinExpression(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The condition between settings that a setting's value must meet, or null. */
    const char *GetCheckExpression(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The types shown as their type name followed by the instance's number; 1 for null. */
    u16 SetNumberedTypes(const u16 *pu16Types, u16 u16Count);
    u8 IsNumberedType(u16 u16EquipTypeId) const;
    /* Hands the numbering of the system signals that expressions name to the equipment manager; 1 for null. */
    u16 SetExprSignalTable(const void *pTable);
    const char *GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const;
    const char *GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const;
    /* The alarm's display condition, or null. */
    const char *GetAlarmCondition(u16 u16EquipTypeId, u16 u16AlarmId) const;
    /* The number of alarms of all records of the type; 0 for an unregistered type. */
    u16 GetAlarmCount(u16 u16EquipTypeId) const;
    /* Writes the alarm ids of the type's records, record by record (the
     * caller sizes the array with GetAlarmCount): 0; 1 for an unregistered
     * type or a null array. */
    u16 GetAlarmIdList(u16 *pu16Out, u16 u16EquipTypeId) const;
    /* The alarm's default severity (0 critical .. 3 warning) from the alarm descriptors of the
     * record that describes it; 0 when none. */
    u8 GetAlarmDefaultLevel(u16 u16EquipTypeId, u16 u16AlarmId) const;
    /* The first type, in registration order, one of whose records lists the alarm id; 0 when none. */
    u16 FindAlarmEquipType(u16 u16AlarmId) const;
    /* The number of values of an enumeration signal; 0 without a value map. */
    u16 GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const;
    /* Fills up to the capacity entries {value; text in the language (English
     * where the language has none)} in the order of the value map; returns
     * the map's number of values whatever the capacity. */
    u16 GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut, u16 u16Capacity) const;
    /* The value (bytes of the signal's data type) as text: integers "%d" of
     * the raw value, floats with the signal's decimals, an enumeration as its
     * text (English where the language has none), the times, dates and IPv4
     * addresses in their layouts, a text as itself (at most size - 1
     * characters, within the signal's length); "NA" for the type's invalid
     * marker; other types an empty text. 0, or 1 with the buffer untouched
     * for a null buffer or value, a zero size, a signal id 0x4000..0x4FFF, a
     * language beyond the record's or an enumeration value without text. */
    u16 ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                    u16 u16Size) const;
    /* The same for a value of a known length, as a reply holds it: 1 (buffer
     * untouched) when the length is short of the type's width, and a text
     * ends at the length at the latest. */
    u16 ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u16 u16ValueLen,
                    char *pszBuf, u16 u16Size) const;
    /* Name overrides of a signal or an alarm (the system type's): u8Which 1
     * replaces the long, 0 the short names of the key's node, one text per
     * language; a node is created on first use. 0, or 1 for a null key or
     * no memory. */
    u16 SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    u16 SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    /* The names without hook and decoration: the override's text, else the
     * item's; a long name falls back to the short one. Null when none. */
    const char *GetSigNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const;
    const char *GetSigShortNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const;
    const char *GetAlarmNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const;
    const char *GetAlarmShortNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const;
    /* The unit entry of the language, else the English one; null without units. */
    const char *GetSigUnitRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const;
    /* The language count of the first registered record; 0 when none. */
    u16 GetLanguageCount() const;

    /* ---- inputs named by the user (cfg_modify_info.ivra) ---- */
    /* Keeps the input-naming table, reads the file (a file of another size
     * or with another default name in any record is deleted and rebuilt
     * with empty user names): 0; 1 for a null table or no memory. */
    u16 LoadModifiedNames(const CfgRenameEntry *pstTable, u16 u16Count, u8 u8Languages);
    /* The records (a copy under the lock, at most u16Capacity) and their number; 0 before loading. */
    u16 GetModifiedNames(CfgModifyRecord *pstOut, u16 u16Capacity) const;
    /* Stores a user name (39 characters at most) of the record's index,
     * saves the file whole and announces the record to the web bridge: 0;
     * 1 for an index beyond the inputs or a failed save (logged, nothing
     * announced). */
    u16 SetModifiedName(const CfgModifyRecord *pstRecord);
    /* The input-naming table and its rows; 0 (pointer unchanged) without one. */
    u16 GetRenameTable(const CfgRenameEntry **ppstOut) const;

    /* ---- relays (DO); key = DO device id, index = row ---- */
    void SetDoTable(const CfgDoTable *pstTable);
    /* The rows in use: 0 without table, the table's rows until SetDoCount. */
    u16 GetDoCount() const;
    const CfgDoRow *GetDoRows() const;
    /* The first row in use with the key; -1 when none. */
    s16 FindDoIndex(u16 u16Key) const;
    /* The key of a row in use; 0 otherwise. */
    u16 GetDoDevId(u16 u16Index) const;
    u16 GetDoTextId(u16 u16Key) const;
    /* The names of the relay's name signal; null for an unknown key. */
    const char *GetDoName(u16 u16Key, u8 u8Language) const;
    const char *GetDoShortName(u16 u16Key, u8 u8Language) const;
    u16 FindDoPairValue(u16 u16Key1, u16 u16Key2) const;
    /* Rows in use become n + 1 (only shrinking) and the web bridge is told n: 0; 1 otherwise. */
    u16 SetDoCount(u16 u16Count);
    /* Copies the state-signal triple of the key's row: 0; 1 for an unknown key. */
    u16 GetDoTestSignal(u16 u16Key, u16 *pu16Out) const;
    /* The four severity triples and 4; null and 0 without table. */
    u16 GetDoExtraSignals(const u16 (**ppau16Out)[3]) const;
    /* The key of the first row in use whose setting is the signal; 0 when none. */
    u16 FindDoDevId(const CfgSigRef *pstRef) const;
    /* Copies the setting of the key's row: 0; 1 for an unknown key or without table. */
    u16 GetDoSignal(CfgSigRef *pstRef, u16 u16Key) const;

    /* ---- time zones ---- */
    void SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows);
    u16 GetTimeZoneCount() const { return m_u16Zones; }
    const TimeZoneItem *GetTimeZoneTable() const { return m_pstZones; }
    /* 48 + 4 x hours east of UTC; 255 for an unknown zone. */
    u8 GetTimeZoneOffsetCode(u16 u16ZoneId) const;
    /* The zone's daylight-saving rule, or null. */
    const TzDstInfo *GetTimeZoneDstRule(u16 u16ZoneId) const;
    /* 1 when the zone observes daylight saving, 0 otherwise or unknown. */
    u8 GetTimeZoneDstFlag(u16 u16ZoneId) const;
    const char *GetTimeZoneName(u16 u16ZoneId, u8 u8Language) const;
    const char *GetTimeZoneShortName(u16 u16ZoneId, u8 u8Language) const;
    /* The offset text such as "UTC +01:00"; null when unknown. */
    const char *GetTimeZoneOffsetText(u16 u16ZoneId) const;

    /* ---- kept from the item tables until their records carry them ---- */
    /* The names of the types whose items are not registered (the table is kept). */
    u16 SetTypeNames(const CfgTypeName *pstTable, u16 u16Rows);
    /* The records of a type in registration order: the index-th, or null past the last. */
    const CfgItemGroup *GetItemGroup(u16 u16EquipTypeId, u16 u16Index) const;
    /* The first record's description of a type's signal or alarm, or null. */
    const CfgItemDesc *FindItem(u16 u16EquipTypeId, u16 u16SigId) const;
    const CfgItemDesc *FindAlarmItem(u16 u16EquipTypeId, u16 u16AlarmId) const;
    /* The signal groups of a type (registered by the LCD's item tables): the
     * array and its count, or null (count untouched) for a type without. */
    const CfgSigGroup *const *GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const;
    /* Registers the signal groups of a type; 1 for null, a full table or a type registered already. */
    u16 RegisterGroups(u16 u16EquipTypeId, const CfgSigGroup *const *ppstGroups, u16 u16Count);
    /* The text set of a key's override (target CFG_NAME_TARGET_*), or null. */
    const char *const *GetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which) const;
    /* A signal's data-type code from what is registered (its item, the type's
     * signal groups, the descriptors registered with its items); 0 when none lists it. */
    u8 ListedDataType(u16 u16EquipTypeId, u16 u16SigId) const;

    /* ---- look-ups of the history export (CSV files of the records) ---- */
    /* The second 16-bit field of the alarm's descriptor (its flags word) in
     * the record that describes the alarm; 0 for an unknown alarm. */
    u16 GetAlarmReasonId(u16 u16EquipTypeId, u16 u16AlarmId) const;

    /* Tests: forget every registration, so the next case starts from an empty registry. */
    void ResetForTest();
    ~CIvraCfgModule();

private:
    struct TypeRecords;
    struct Located {
        const CfgItemGroup *pstRecord;
        const CfgItemDesc *pstItem;
    };
    Located Locate(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const;
    const TypeRecords *FindType(u16 u16EquipTypeId) const;
    const CfgItemDesc *FindDesc(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const;
    /* The signal descriptor registered with the type's items, or null. */
    const EquipSigDesc *FindSigDesc(u16 u16EquipTypeId, u16 u16SigId) const;
    /* That one, else the descriptor of the type's first present instance. */
    const EquipSigDesc *SigDescOf(u16 u16EquipTypeId, u16 u16SigId) const;
    const TimeZoneItem *FindZone(u16 u16ZoneId) const;
    const CfgDoRow *FindDoRow(u16 u16Key) const;
    const char *RawName(u8 u8Target, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const;
    const char *HookedName(u32 u32Hook, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id) const;
    const char *DecoratedName(u8 u8Target, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const;
    const char *NameChain(u32 u32Hook, u8 u8Target, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id, u8 u8Language,
                          bool bLong) const;
    u16 GetLimit(u16 u16EquipTypeId, u16 u16SigId, bool bMax, void *pOut, u16 u16Size) const;
    u16 FormatValue(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u32 u32ValueLen, char *pszBuf,
                    u16 u16Size) const;
    u16 GetLimitText(u16 u16EquipTypeId, u16 u16SigId, bool bMax, char *pszBuf, u16 u16Size) const;
    u16 SaveModifiedNames() const;
    u16 SetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    void FreeAll();

    /* registered records, grouped by type in registration order; a model
     * registers a record while other tasks read, so a type's list is replaced
     * whole (the list before stays until the registry ends) and published
     * after it is filled */
    static constexpr u16 kMaxTypes = 32;
    struct RecordList {
        u16 u16Count;
        const CfgItemGroup **ppstRecords;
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
    static constexpr u16 kMaxItems = 32;
    const CfgItemTableHead *m_apstItems[kMaxItems] = {};
    u16 m_u16Items = 0;
    const CfgTypeName *m_pstTypeNames = nullptr;
    u16 m_u16TypeNames = 0;
    /* relays: the rows in use, 0xFFFF for all of the table's */
    const CfgDoTable *m_pstDo = nullptr;
    u16 m_u16DoInUse = 0xFFFF;
    const TimeZoneItem *m_pstZones = nullptr;
    u16 m_u16Zones = 0;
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
    IvraCfgHook m_apfnHooks[IVRA_CFG_HOOK_COUNT] = {};
    struct NameOverride {
        u8 u8Target;
        CfgNameKey stKey;
        const char *const *appszTexts[2];
        NameOverride *pstNext;
    };
    NameOverride *m_pstOverrides = nullptr;
    const u16 *m_pu16Numbered = nullptr;
    u16 m_u16Numbered = 0;
    struct TypeGroups {
        u16 u16EquipTypeId;
        u16 u16Count;
        const CfgSigGroup *const *ppstGroups;
    };
    static constexpr u16 kMaxGroupTypes = 32;
    TypeGroups m_astGroups[kMaxGroupTypes] = {};
    u16 m_u16GroupTypes = 0;
    /* guards what changes after start-up: overrides, user names, decorations, relay count */
    mutable std::recursive_mutex m_lock;
};

/* The registry under the name its users know it by. */
typedef CIvraCfgModule CIvraCfg;

CIvraCfgModule *IvraGetCfgInstance(void);

#endif
