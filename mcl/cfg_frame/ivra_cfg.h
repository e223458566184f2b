/*
 * Configuration-item registry as the start-up and the time manager see it:
 * the product's item tables, relation, time-zone and relay tables, product
 * hooks, and the serial-port resource configuration. The fault manager reads
 * the signal groups of a type and a signal's data type from it.
 */
#ifndef IVRA_CFG_H
#define IVRA_CFG_H

#include "qta.h"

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

/* One configuration item of an equipment type as the front ends offer it:
 * its names (one text per language), the value texts (one row of nine
 * language texts per offered value), the value map ("[ID<text index>=<value>]/..."
 * with the text index counted over the flat text table) and the highest value. */
#define CFG_LANGUAGES 9u
typedef struct {
    u16 u16SigId;
    const char *const *ppszNames;        /* CFG_LANGUAGES */
    const char *const *ppszLongNames;    /* CFG_LANGUAGES */
    const char *const *ppszValueTexts;   /* (u32Max + 1) x CFG_LANGUAGES */
    const char *pszValueMap;
    u32 u32Max;
} CfgItemDesc;

/* A group of items of one equipment type. */
typedef struct {
    CfgItemTableHead stHead;
    const char *const *ppszTypeNames;    /* CFG_LANGUAGES, may be null */
    u32 u32ItemCount;
    const CfgItemDesc *pstItems;
} CfgItemGroup;

typedef const u8 *(*IvraCfgHook)(u16 u16EquipTypeId, u16 u16Unused, u16 u16SigId);
#define IVRA_CFG_HOOK_COUNT 5u

/* A signal's data type as the registry lists it or, for a signal it does
 * not, as the equipment declares it: the given instance (equipment id not
 * 0), else the type's first present instance; 0 when none knows it. */
u8 CfgSigDataType(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId);

class CIvraCfgModule {
public:
    static CIvraCfgModule *GetInstance();
    u16 RegisterItem(const CfgItemTableHead *pstTable);
    u16 GetItemCount() const { return m_u16Items; }
    /* Registers items with their descriptions; 1 for null, an empty group or a full list.
     * A later group's item of the same (type, signal) hides the earlier one. */
    u16 RegisterItem(const CfgItemGroup *pstGroup);
    /* The last registered description of a type's item, or null. */
    const CfgItemDesc *FindItem(u16 u16EquipTypeId, u16 u16SigId) const;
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
    /* A signal's data-type code from the type's groups or, for a signal they
     * do not list, from the descriptor of the type's first present instance;
     * 0 for an unknown signal. */
    u8 GetDataType(u16 u16EquipTypeId, u16 u16SigId) const;
    /* A signal's number of decimals (0 to 3); 0 while the registry holds no
     * display formats, as for an unknown signal. */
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

    /* A signal's data-type code from the type's groups alone; 0 when they do not list it. */
    u8 ListedDataType(u16 u16EquipTypeId, u16 u16SigId) const;

private:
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

CIvraCfgModule *IvraGetCfgInstance(void);

/* Serial-port resource configuration. */
class CIvraPortResCfgBase {
public:
    virtual ~CIvraPortResCfgBase() = default;
    virtual u16 Init(const void *pSerialPortTable) = 0;
};
CIvraPortResCfgBase *IvraGetPortResCfgInstance(void);

#endif
