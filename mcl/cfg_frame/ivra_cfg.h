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

#include "equip_types.h"
#include "ivra_port_res.h"
#include "qta.h"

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

/* One relay row of the resource table (22 bytes in the product's layout). */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16ResourceIndex;
    u16 u16NumberCode;
    u16 au16SecondRef[3];
    u16 au16ThirdRef[3];
} CfgResourceRow;

typedef struct {
    u32 u32Rows;
    CfgResourceRow *pstRows;
    void *pCompanion;
} CfgResourceTable;

/* The signal that stands for a relay output of the resource table. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
} CfgSigRef;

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
    u16 RegisterItem(const CfgItemTableHead *pstTable);
    u16 GetItemCount() const { return m_u16Items; }
    /* Registers items with their descriptions; 1 for null, a group without
     * signals and alarms, or a full list. A later group's item of the same
     * (type, signal) hides the earlier one. */
    u16 RegisterItem(const CfgItemGroup *pstGroup);
    /* The last registered description of a type's signal, or null. */
    const CfgItemDesc *FindItem(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The last registered description of a type's alarm, or null. */
    const CfgItemDesc *FindAlarmItem(u16 u16EquipTypeId, u16 u16AlarmId) const;
    /* The item groups of a type in registration order: the index-th, or null past the last. */
    const CfgItemGroup *GetItemGroup(u16 u16EquipTypeId, u16 u16Index) const;
    /* The names of the types whose items are not registered (the table is kept). */
    u16 SetTypeNames(const CfgTypeName *pstTable, u16 u16Rows);

    /* ---- texts and formats of the items; language 0..8 (0 English) ---- */
    /* The type's name: the first of its item groups that names it, else the
     * type-name table; null for an unknown type or a language beyond 8. */
    const char *GetGroupItem(u16 u16EquipTypeId, u8 u8Language) const;
    /* The long, or the short (LCD) name of a signal: the product hook when
     * set and the equipment id is not CFG_NO_EQUIP, else the name override
     * of the system type, else the item's name; the long name falls back to
     * the short one. Null when none. */
    const char *GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    const char *GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    /* The same for an alarm. */
    const char *GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const;
    const char *GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const;
    /* The unit (product hook first, a language without one shows English); null when none. */
    const char *GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const;
    /* The resolution: the item's step, else 10 to the minus decimals; 0 for a signal without item. */
    float GetScale(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The display condition (an expression for the equipment manager), or null. */
    const char *GetSigVisibleExpr(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The lower or upper limit, copied by size of the data type (1 byte for
     * codes 1-2, 2 for 3-4, 4 for 5-13; a text's upper limit is its 2-byte
     * character-set index and it has no lower limit): 0, or 1 when nothing
     * is copied (no limit, an unknown signal or fewer than that many bytes). */
    u16 GetSigMin(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const;
    u16 GetSigMax(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const;
    /* The limit as FormatSigValue writes it in English: 0, or 1 (buffer
     * untouched) for an enumeration or a text, a signal without that limit
     * or an unknown one. */
    u16 GetSigMinText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const;
    u16 GetSigMaxText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const;
    /* The expression of a limit computed at run time; null for a fixed limit. */
    const char *GetSigMinFormula(u16 u16EquipTypeId, u16 u16SigId) const;
    const char *GetSigMaxFormula(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The first type, in registration order, whose items list the signal or alarm id; 0 when none. */
    u16 GetSigEquipType(u16 u16SigId) const;
    /* 1 when the type is in the list of types numbered by their record (SetTypeList), else 0. */
    u8 IsRecordNumberedType(u16 u16EquipTypeId) const;
    /* The number of values of an enumeration signal; 0 without a value map. */
    u16 GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const;
    /* Fills up to the capacity entries {value; text in the language (English
     * where the language has none)} in the order of the value map; returns
     * the map's number of values whatever the capacity. */
    u16 GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut, u16 u16Capacity) const;
    /* The value (bytes of the signal's data type) as text: integers "%d" of
     * the raw value, floats with the signal's decimals, an enumeration as its
     * text, the times, dates and IPv4 addresses in their layouts, a text as
     * itself (at most size - 1 characters, within the signal's length); "NA"
     * for the type's invalid marker; other types an empty text. 0, or 1 with
     * the buffer untouched for a null buffer or value, a zero size, a signal
     * id 0x4000..0x4FFF or an enumeration value without text. */
    u16 FormatSigValue(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                       u16 u16Size) const;
    /* The same for a value of a known length, as a reply holds it: 1 (buffer
     * untouched) when the length is short of the type's width, and a text
     * ends at the length at the latest. */
    u16 FormatSigValueOf(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u16 u16ValueLen,
                         char *pszBuf, u16 u16Size) const;

    /* ---- dry-contact outputs (the relay table) ---- */
    /* The rows of the relay table (0 without one) and the rows themselves, or null. */
    u16 GetDoCount() const { return GetResourceCount(); }
    const CfgResourceRow *GetDoTable() const { return (m_pstResources != nullptr) ? m_pstResources->pstRows : nullptr; }
    /* The relay channel (resource index) of a row; 0 for a row out of range. */
    u16 GetDoChannel(u16 u16Row) const { return GetResourceByRow(u16Row); }
    /* The display name of a relay channel; null for an unknown channel or language. */
    const char *GetDoName(u16 u16Channel, u8 u8Language) const;
    /* Copies {u16 valid; u16 equipment id; u16 signal id} of the channel's state signal: 0, or 1 for an unknown channel. */
    u16 GetDoSignal(u16 u16Channel, u16 *pu16Out) const;

    /* ---- time zones ---- */
    u16 GetTimeZoneCount() const { return m_u16Zones; }
    /* 1 when the zone observes daylight saving, 0 otherwise or unknown. */
    u8 ZoneHasDst(u16 u16ZoneId) const;
    /* The zone's place name (long or short form) in a language; null when unknown. */
    const char *GetTimeZoneName(u16 u16ZoneId, u8 u8Language) const;
    const char *GetTimeZoneShortName(u16 u16ZoneId, u8 u8Language) const;
    /* The offset text such as "UTC +01:00"; null when unknown. */
    const char *GetTimeZoneOffsetText(u16 u16ZoneId) const;
    u16 SetSysRelTable(const void *pTable);
    u16 SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows);
    u16 GetTimeZoneNum() const { return m_u16Zones; }
    const TimeZoneItem *GetTimeZoneTable() const { return m_pstZones; }
    u8 GetTimeZoneCode(u16 u16ZoneId) const;
    const TzDstInfo *GetTimeZoneDst(u16 u16ZoneId) const;
    u16 SetResourceTable(const CfgResourceTable *pstTable);
    u16 GetResourceCount() const;
    u16 GetResourceByRow(u16 u16Row) const;
    /* The 0-based row (among the first GetResourceCount) of a resource index; -1 when none. */
    s32 GetResourceRow(u16 u16Resource) const;
    /* The resource index of the first row of a signal; 0 when none. */
    u16 GetResourceOfSig(const CfgSigRef *pstRef) const;
    /* The signal of the first row of a resource index; 1 when none (out unchanged). */
    u16 GetSigOfResource(CfgSigRef *pstRef, u16 u16Resource) const;
    /* The product relay table handed to the registry, or null. */
    const CfgResourceTable *GetRelayTable() const { return m_pstResources; }
    /* The name of the relay whose row has this number code, in a language
     * (0..8): every language has the English name "ALM<row>" until the text
     * tables exist; null for an unknown code, row 0 (no relay) or language. */
    const char *GetRelayName(u16 u16Code, u8 u8Language) const;
    /* The number of relays offered: 0, or 1 (count unchanged) when the relay
     * table is missing or shorter than count + 1 rows. */
    u16 SetRelayCount(u16 u16Count);
    u16 GetRelayCount() const { return m_u16RelayCount; }
    u16 LoadModifiedNames(const void *pNames, u16 u16Count, u8 u8Languages);
    u16 SetProductHooks(const IvraCfgHook *ppfnHooks);
    IvraCfgHook GetProductHook(u32 u32Entry) const { return (u32Entry < IVRA_CFG_HOOK_COUNT) ? m_apfnHooks[u32Entry] : nullptr; }
    u16 SetTypeList(const u16 *pu16Types, u16 u16Count);
    /* The signal groups of a type (registered by the LCD's item tables): the
     * array and its count, or null (count untouched) for a type without. */
    const CfgSigGroup *const *GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const;
    /* A signal's data-type code (CFG_TYPE_*): the item's own, else from the
     * type's signal groups, else from the signal descriptors registered with
     * its items, else from the descriptor of the type's first present
     * instance; 0 for an unknown signal. */
    u8 GetDataType(u16 u16EquipTypeId, u16 u16SigId) const;
    /* A signal's number of decimals (0 to 3) from its item; 0 for a signal without item. */
    u8 GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const;
    /* The first three fields (equipment type, equipment id, signal) of a
     * relay's row: 0, or 1 when the relay is not in the table (out unchanged). */
    u16 GetRelayItem(u16 *pu16TypeId, u16 *pu16EquipId, u16 *pu16SigId, u16 u16RelayId) const;
    /* Registers the signal groups of a type; 1 for null, a full table or a type registered already. */
    u16 RegisterGroups(u16 u16EquipTypeId, const CfgSigGroup *const *ppstGroups, u16 u16Count);
    /* Name overrides of a signal or an alarm (the system type's): u8Which 1
     * stores the first text set, 0 the second, each one text per language;
     * the entry of a key is created on first use. 0, or 1 for a null key or
     * when no entry can be had. */
    u16 SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    u16 SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    /* The text set of a key's override (target CFG_NAME_TARGET_*), or null. */
    const char *const *GetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which) const;
    /* Tests: forget every registration, so the next case starts from an empty registry. */
    void ResetForTest() { *this = CIvraCfgModule(); }

    /* A signal's data-type code from what is registered (its item, the type's
     * signal groups, the descriptors registered with its items); 0 when none lists it. */
    u8 ListedDataType(u16 u16EquipTypeId, u16 u16SigId) const;

private:
    const CfgItemDesc *FindDesc(u16 u16EquipTypeId, u16 u16Id, bool bAlarm) const;
    /* The signal descriptor registered with the type's items, or null. */
    const EquipSigDesc *FindSigDesc(u16 u16EquipTypeId, u16 u16SigId) const;
    /* That one, else the descriptor of the type's first present instance. */
    const EquipSigDesc *SigDescOf(u16 u16EquipTypeId, u16 u16SigId) const;
    const TimeZoneItem *FindZone(u16 u16ZoneId) const;
    const char *ItemName(u8 u8Target, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const;
    const char *HookedName(u32 u32Hook, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id) const;
    u16 GetLimit(u16 u16EquipTypeId, u16 u16SigId, bool bMax, void *pOut, u16 u16Size) const;
    u16 FormatValue(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u32 u32ValueLen, char *pszBuf,
                    u16 u16Size) const;
    u16 GetLimitText(u16 u16EquipTypeId, u16 u16SigId, bool bMax, char *pszBuf, u16 u16Size) const;
    const CfgTypeName *m_pstTypeNames = nullptr;
    u16 m_u16TypeNames = 0;
    static constexpr u16 kMaxItems = 32;
    const CfgItemTableHead *m_apstItems[kMaxItems] = {};
    u16 m_u16Items = 0;
    static constexpr u16 kMaxGroups = 32;
    const CfgItemGroup *m_apstGroups[kMaxGroups] = {};
    u16 m_u16Groups = 0;
    u16 m_u16RelayCount = 0;
    static constexpr u16 kMaxRelayNames = 32;
    mutable char m_aszRelayNames[kMaxRelayNames][8] = {};   /* filled on first lookup */
    const TimeZoneItem *m_pstZones = nullptr;
    u16 m_u16Zones = 0;
    const CfgResourceTable *m_pstResources = nullptr;
    IvraCfgHook m_apfnHooks[IVRA_CFG_HOOK_COUNT] = {};
    const u16 *m_pu16Types = nullptr;
    u16 m_u16Types = 0;
    struct TypeGroups {
        u16 u16EquipTypeId;
        u16 u16Count;
        const CfgSigGroup *const *ppstGroups;
    };
    static constexpr u16 kMaxGroupTypes = 32;
    TypeGroups m_astGroups[kMaxGroupTypes] = {};
    u16 m_u16GroupTypes = 0;
    struct NameOverride {
        u8 u8Target;
        CfgNameKey stKey;
        const char *const *appszTexts[2];
    };
    u16 SetNameOverride(u8 u8Target, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts);
    static constexpr u16 kMaxNameOverrides = 128;
    NameOverride m_astNames[kMaxNameOverrides] = {};
    u16 m_u16Names = 0;
};

/* The registry under the name its users know it by. */
typedef CIvraCfgModule CIvraCfg;

CIvraCfgModule *IvraGetCfgInstance(void);

#endif
