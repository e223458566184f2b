/*
 * Alarms as the equipment manager and the signal data blocks see them: the
 * constant alarm definitions of a model, the per-type alarm definitions
 * (CTypeEquipAlarm) and the alarm block of one instance (CEquipAlarmSig).
 *
 * CTypeEquipAlarm keeps, per equipment type, the model's definition rows and
 * a writable parameter entry per alarm (relay, delays, level, two attribute
 * words) that the site may change by message 0x0141/0x0145, through the
 * equipment manager, by the system type and through the alarm relations.
 * Changed parameters persist in "/home/sys_cfg/eqmg_equip_almv2_" + type id
 * + ".ivra"; the older "eqmg_equip_alm_" files are converted when met. It
 * also holds the record files of the alarm enables and relations and the
 * five callbacks of the alarm manager. The first instance of a type hands
 * the definitions over when its alarm block is built; the alarm manager's
 * start-up creates the singleton and hands it the callbacks.
 *
 * CEquipAlarmSig, one per instance inside its data block, evaluates the
 * definitions' expressions every second and reports raises and ends to the
 * alarm manager through its filter, with the delays (kept in tenths of a
 * second) in milliseconds. It holds the instance's alarm enables and its
 * relations to relay outputs, which it holds in the IO-resource manager in
 * shared mode while the relation exists.
 *
 * Enable file "/home/sys_cfg/eqmg_equip_almenable.ivra" (fixed records):
 * key {u16 type id; u16 order of the instance in its type; u16 equipment id;
 * u16 alarm id}, data u16 enable.
 * Relation file "/home/sys_cfg/eqmg_equip_almrelation.ivra" (variable
 * records): key {u16 type id; u16 order; u16 alarm id; u16 equipment id},
 * data {u16 c; c x 8-byte entry}. A record with order and equipment id 0
 * holds the relations of the alarm for every instance of the type (older
 * files, conversions); a record of one instance, which a change writes,
 * takes precedence for that instance, so a change for one instance leaves
 * the others' relations as they were, also after a restart.
 *
 * Everything runs in "EQMTASK" (messages, creation of equipment, imports),
 * except SetAlarmParam, which the system type also calls from its task.
 * Nothing is locked.
 */
#ifndef EQUIP_ALARM_H
#define EQUIP_ALARM_H

#include "equip_record_file.h"
#include "equip_result.h"
#include "ivra_alarm_mgr_base.h"
#include "msg_manager.h"
#include "qta_types.h"
#include "sig_expression.h"

/* Bits of EquipAlarmDesc::u16Flags. */
#define EQUIP_ALARM_FLAG_LEVEL          0x3u
#define EQUIP_ALARM_FLAG_REPORT         0x4u
#define EQUIP_ALARM_FLAG_DEFAULT_ENABLE 0x8u
#define EQUIP_ALARM_FLAG_ATTR_SHIFT     4u      /* bits 4-15: the first attribute word's initial value */

#define EQUIP_ALARM_MAX_TYPES           30u
#define EQUIP_ALARM_PARAM_LEN           16u     /* EquipAlarmParam in the alarm file */
#define EQUIP_ALARM_OLD_PARAM_LEN       8u      /* the first four fields, in the older file and in 0x0143 */
#define EQUIP_ALARM_KEEP                0xFFFFu /* a u16 parameter field that keeps its value */
#define EQUIP_ALARM_KEEP_ATTR           0xFFFFFFFFu
#define EQUIP_ALARM_LOG_SOURCE          "mcl/equip_manager/equip_alarmsig"

typedef struct {
    u16 u16AlarmId;
    u16 u16Flags;           /* bits 0-1 level, bit 2 report flag, bit 3 default enable, 4-15 first attribute */
    u16 u16GenerateDelay;   /* tenths of a second */
    u16 u16ClearDelay;
    const char *pszGenerateExpr;
    const char *pszClearExpr;
} EquipAlarmDesc;

typedef struct {
    u16 u16Relay;           /* IO resource index of the relay output, 0 for none */
    u16 u16GenerateDelay;   /* tenths of a second */
    u16 u16ClearDelay;
    u16 u16Level;
    u32 u32Attr1;
    u32 u32Attr2;
} EquipAlarmParam;

/* The 16 little-endian bytes of an entry, as the alarm file holds them. */
void EquipAlarmParamPack(const EquipAlarmParam *pstParam, u8 *pu8Out);
void EquipAlarmParamUnpack(const u8 *pu8In, EquipAlarmParam *pstParam);

class CIvraEquipmentBase;

/* ---- relations ---- */

#define EQUIP_ALARM_RELATION_ENTRY_LEN 8u   /* {u16 type id; u16 equipment id; u16 signal id; u16 operation} */
#define EQUIP_ALARM_RELATION_CHUNK     10u
#define EQUIP_ALARM_RELATION_ADD       0u
#define EQUIP_ALARM_RELATION_REMOVE    1u

/* One relay output by the signal that stands for it; all zero is an empty slot. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16Operation;       /* in requests 0 add, 1 remove; 0 when stored */
} AlarmRelationEntry;

struct AlarmRelationChunk {
    AlarmRelationEntry astEntries[EQUIP_ALARM_RELATION_CHUNK];
    AlarmRelationChunk *pNext;
};

/* The relations of one alarm of one instance. */
struct AlarmRelationHead {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16AlarmId;
    u16 u16Count;           /* non-empty slots */
    AlarmRelationChunk stFirst;
};

/* A relation head as GetAlarmRelationHead gives it. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16AlarmId;
    u16 u16Count;
} AlarmRelationHeadInfo;

/* A model's own default relations (the last argument of InitEquipAlarmData). */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16Unused;
    u16 u16AlarmId;
    u16 u16Count;
    const AlarmRelationEntry *pstEntries;
    u32 u32Unused;
} EquipAlarmRelationRow;

typedef struct {
    u16 u16Count;
    const EquipAlarmRelationRow *pstRows;
} EquipAlarmRelationTable;

/* ---- what the start-up supplies ---- */

/* The system type's values of one alarm; EQUIP_ALARM_KEEP where it keeps the definition's. */
typedef struct {
    u16 u16Relay;           /* relay driver id, 0 for none */
    u16 u16GenerateDelay;
    u16 u16ClearDelay;
    u16 u16Level;
} EquipAlarmDefaultAttr;

/* The relays the system type relates to an alarm. */
typedef struct {
    u16 u16Relay;           /* IO resource index, 0: the mask selects the relays */
    u16 u16RelayMask;       /* bit i - 1 selects row i of the relay table */
} EquipAlarmDefaultRelays;

/* The alarm values of the current system type. Every lookup answers 0 when
 * the type gives a value and 1 when it does not. */
class CIvraAlarmDefaultIf {
public:
    virtual ~CIvraAlarmDefaultIf() = default;
    virtual u16 GetDefaultAlarmAttr(u16 u16EquipTypeId, u16 u16AlarmId, EquipAlarmDefaultAttr *pstAttr) = 0;
    /* 0 or 1, or 255 when the type keeps the definition's enable. */
    virtual u16 GetDefaultAlarmEnable(u16 u16EquipTypeId, u16 u16AlarmId, u8 *pu8Enable) = 0;
    virtual u16 GetDefaultAlarmRelays(u16 u16EquipTypeId, u16 u16AlarmId, EquipAlarmDefaultRelays *pstRelays) = 0;
};

/* The signal that stands for a relay output. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
} AlarmSigRef;

/* The relay table of the configuration registry: which signal stands for which relay output. */
class CIvraRelayRegistryIf {
public:
    virtual ~CIvraRelayRegistryIf() = default;
    virtual u16 GetResourceCount() = 0;
    /* The resource index of a 0-based row; 0 beyond the table. */
    virtual u16 GetResourceByRow(u16 u16Row) = 0;
    /* The 0-based row of a resource index; -1 when no row has it. */
    virtual s32 GetResourceRow(u16 u16Resource) = 0;
    /* The resource index of a signal; 0 when no row has it. */
    virtual u16 GetResourceOfSig(const AlarmSigRef *pstRef) = 0;
    /* The signal of a resource index; 1 when no row has it (out unchanged). */
    virtual u16 GetSigOfResource(AlarmSigRef *pstRef, u16 u16Resource) = 0;
};

/* ---- record callbacks ---- */

class CTypeEquipAlarm;
class CEquipAlarmSig;

/* Stored parameters of a type into its entries (argument: the type id). */
class CEquipAlarmParameterRecordInterface : public CEquipRecordOperateInterface {
public:
    explicit CEquipAlarmParameterRecordInterface(CTypeEquipAlarm *pOwner) : m_pOwner(pOwner) {}
    u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) override;

private:
    CTypeEquipAlarm *m_pOwner;
};

/* A record of an older alarm file into the target alarm file, attribute words 0. */
class CEquipAlarmTranferRecordInterface : public CEquipRecordOperateInterface {
public:
    explicit CEquipAlarmTranferRecordInterface(CTypeEquipAlarm *pOwner) : m_pOwner(pOwner) {}
    void SetTarget(CEquipRecordFile *pTarget)
    {
        m_pTarget = pTarget;
        m_u16FirstFailure = 0;
    }
    u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) override;
    /* The first failed write into the target since SetTarget (the file walk does not look at it). */
    u16 FirstFailure() const { return m_u16FirstFailure; }

private:
    CTypeEquipAlarm *m_pOwner;
    CEquipRecordFile *m_pTarget = nullptr;
    u16 m_u16FirstFailure = 0;
};

/* The relay of an alarm-file record into a relation record of the type (argument: the type id). */
class CEquipAlarmAttributeRecordInterface : public CEquipRecordOperateInterface {
public:
    explicit CEquipAlarmAttributeRecordInterface(CTypeEquipAlarm *pOwner) : m_pOwner(pOwner) {}
    void SetTarget(CEquipRecordFile *pTarget)
    {
        m_pTarget = pTarget;
        m_u16FirstFailure = 0;
    }
    u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) override;
    /* The first failed write into the target since SetTarget (the file walk does not look at it). */
    u16 FirstFailure() const { return m_u16FirstFailure; }

private:
    CTypeEquipAlarm *m_pOwner;
    CEquipRecordFile *m_pTarget = nullptr;
    u16 m_u16FirstFailure = 0;
};

/* Records of the enable file into one alarm block (argument: the mode). */
class CEquipAlarmEnableRecordInterface : public CEquipRecordOperateInterface {
public:
    explicit CEquipAlarmEnableRecordInterface(CEquipAlarmSig *pOwner) : m_pOwner(pOwner) {}
    u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) override;

private:
    CEquipAlarmSig *m_pOwner;
};

/* ---- per-type alarm definitions ---- */

class CIvraTypeEquipAlarmBase {
public:
    virtual ~CIvraTypeEquipAlarmBase() = default;
    virtual u16 DeleteTypeAlarmFile(u16 u16TypeId) = 0;
    virtual u16 GetAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8) = 0;
    virtual u16 SetAlarmParam(u16 u16TypeId, u16 u16AlarmId, const EquipAlarmParam *pstParam) = 0;
    virtual u16 ReleaseAlarmResource(u16 u16Resource) = 0;
};

class CTypeEquipAlarm : public CIvraTypeEquipAlarmBase {
public:
    /* The definitions singleton once it exists; null until the alarm definitions are started. */
    static CTypeEquipAlarm *GetExisting();
    /* Creates the singleton with its memory handle "TypeEquipAlarm" on the first call; null when it cannot be had. */
    static CTypeEquipAlarm *GetInstance();
    /* Destroys the singleton (its types and callbacks; the files stay), so that
     * the next GetInstance builds the definitions anew from the files as a
     * restarted unit does. The unit never drops it; the tests of a restart do,
     * after the equipment that used it is gone. */
    static void DropInstance();
    explicit CTypeEquipAlarm(u32 u32MemHandle);
    ~CTypeEquipAlarm() override;
    CTypeEquipAlarm(const CTypeEquipAlarm &) = delete;
    CTypeEquipAlarm &operator=(const CTypeEquipAlarm &) = delete;

    u16 DeleteTypeAlarmFile(u16 u16TypeId) override;
    /* The 8 little-endian bytes {relay; generate delay; clear delay; level}. */
    u16 GetAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8) override;
    /* Level, relay and delays of 0xFFFF keep their values; the attribute words always do. */
    u16 SetAlarmParam(u16 u16TypeId, u16 u16AlarmId, const EquipAlarmParam *pstParam) override;
    /* Takes a relay output out of every relation that holds it. */
    u16 ReleaseAlarmResource(u16 u16Resource) override;

    /* The alarm manager's callbacks: an AlarmMgrCallbacks record, copied. */
    u16 SetAlarmCallbacks(const void *pCallbacks);
    u16 GetAlarmCallbacks(AlarmMgrCallbacks *pstOut) const;
    const AlarmMgrCallbacks &Callbacks() const { return m_stCallbacks; }

    u16 AddTypeAlarms(u16 u16TypeId, const EquipAlarmDesc *pstRows, u16 u16Count);
    u16 FindAlarm(u16 u16TypeId, u16 u16AlarmId, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    u16 GetAlarmNum(u16 u16TypeId, u16 *pu16Count);
    u16 GetAlarmByOrder(u16 u16TypeId, u16 u16Order, EquipAlarmParam **ppstParam, const EquipAlarmDesc **ppstDesc);
    /* The definitions of a type in order, block by block, each with its generate
     * and clear expressions compiled when the block was added (ppCodes[2i] and
     * ppCodes[2i + 1], null for no text or no memory: then the text is evaluated). */
    struct AlarmRowsView {
        u32 u32Count;
        const EquipAlarmDesc *pstRows;
        SigExprCode *const *ppCodes;
    };
    /* 0 and block u32Block of the type; 1 beyond its last block. */
    u16 GetAlarmRows(u16 u16TypeId, u32 u32Block, AlarmRowsView *pstView);
    u16 GetAlarmOrder(u16 u16TypeId, u16 u16AlarmId, u16 *pu16Order);
    u16 GetTypeNum() const { return m_u16Types; }
    /* The type ids in registration order into an array of GetTypeNum entries. */
    u16 GetTypeList(u16 *pu16Types) const;
    u16 SetAlarmRelay(u16 u16TypeId, u16 u16AlarmId, u16 u16Relay);
    u16 SetAlarmAttr(u16 u16TypeId, u16 u16AlarmId, u32 u32Attr1, u32 u32Attr2);
    u16 DeleteTypeAlarmFiles();
    /* Every type's alarm file and older alarm file go (the factory reset); memory stays. */
    u16 ResetTypeAlarms();
    u16 ReloadTypeAlarm(u16 u16TypeId);
    /* The live alarm file of a type into a buffer of EQUIP_RECORD_NAME_LEN bytes. */
    u16 GetTypeAlarmFileName(u16 u16TypeId, char *pszPath);
    u16 GetOldAlarmFileName(u16 u16TypeId, char *pszPath);
    u16 CheckTypeAlarmFile(u16 u16TypeId, const char *pszPath);
    u16 ConvertOldAlarmFile(u16 u16TypeId, const char *pszOldPath, const char *pszNewPath);
    /* The alarm-parameter and attribute messages 0x0141, 0x0143, 0x0145, 0x0146; 1 for another type. */
    u16 ProcAlarmCfgMsg(const MsgHead *pstMsg);

    /* ---- enables and relations of the instances ---- */
    u16 CheckEnableFile(const char *pszPath);
    u16 ReloadRelations();
    u16 CheckImportRelationFile(const char *pszPath);
    u16 ConvertOldAlarmRelations(u16 u16TypeId, const char *pszOldPath, const char *pszRelationPath);
    CEquipRecordFile *GetEnableRecordFile() { return &m_stEnableFile; }
    CEquipRecordFile *GetRelationRecordFile() { return &m_stRelationFile; }
    /* The alarm file of a type opened as the type's first instance does (created, converted or renewed). */
    u16 OpenTypeAlarmFile(CEquipRecordFile *pFile, u16 u16TypeId);
    /* The relation file checked (renewed when damaged), or built from the types' alarm files when missing. */
    u16 PrepareRelationFile();

    /* What the record callbacks do. */
    u16 ApplyStoredParam(u16 u16TypeId, const EquipRecordView *pstView);
    u16 AddRelationFromRelay(CEquipRecordFile *pRelations, u16 u16TypeId, const EquipRecordView *pstView);

private:
    struct AlarmBlock {
        u32 u32Count;
        const EquipAlarmDesc *pstRows;
        EquipAlarmParam *pstParams;
        SigExprCode **ppCodes;
    };
    struct TypeRecord {
        u16 u16TypeId;
        CEquipRecordFile stFile;
        u32 u32Blocks;
        AlarmBlock **ppBlocks;
    };

    TypeRecord *FindType(u16 u16TypeId);
    u16 AddBlock(TypeRecord *pstType, const EquipAlarmDesc *pstRows, u16 u16Count);
    void ApplySystemTypeAttrs(u16 u16TypeId, const EquipAlarmDesc *pstRows, u16 u16Count);
    u16 LoadStoredParams(TypeRecord *pstType);
    /* The newer alarm file of a type built from an older one beside its path and renamed into place whole. */
    u16 ConvertIntoNewFile(CEquipRecordFile *pOld, u16 u16TypeId, const char *pszNewPath);
    u16 CheckRelationContents();
    u16 CheckSystemTypeRelations(const u8 *pu8Covered, u16 u16Records);
    void *Alloc(u32 u32Size);
    void Free(void *p);

    AlarmMgrCallbacks m_stCallbacks;
    u16 m_u16Types;
    TypeRecord m_astTypes[EQUIP_ALARM_MAX_TYPES];
    CEquipRecordFile m_stEnableFile;
    CEquipRecordFile m_stRelationFile;
    CEquipAlarmParameterRecordInterface m_stParamCallback;
    CEquipAlarmTranferRecordInterface m_stTransferCallback;
    CEquipAlarmAttributeRecordInterface m_stAttrCallback;
    u32 m_u32Handle;
};

CTypeEquipAlarm *GetTypeEquipAlarm(void);

/* ---- the alarm block of one instance ---- */

class CEquipAlarmSig {
public:
    explicit CEquipAlarmSig(CIvraEquipmentBase *pOwner);
    ~CEquipAlarmSig() = default;
    CEquipAlarmSig(const CEquipAlarmSig &) = delete;
    CEquipAlarmSig &operator=(const CEquipAlarmSig &) = delete;

    /* u16Zero is not used; pRelTable is an EquipAlarmRelationTable or null. */
    u16 Init(const EquipAlarmDesc *pstRows, u16 u16Count, u16 u16EquipId, u16 u16TypeId, u16 u16Zero,
             const void *pRelTable);
    void Release();
    u16 RefreshAlarms();
    u16 GetAlarmSigValue(u16 u16AlarmId, u16 *pu16State);
    u16 ReportAlarmState(u16 u16AlarmId, u16 u16State);
    u16 GetAlarmFlag(u16 u16AlarmId, u16 *pu16Flag);
    u16 SetAlarmFlag(u16 u16AlarmId, u16 u16Flag);

    /* ---- enables ---- */
    u16 GetAlarmEnable(u16 u16AlarmId, u8 *pu8Enable);
    u16 SetAlarmEnable(u16 u16AlarmId, u8 u8Enable);
    u16 RefreshAlarmEnable();
    u16 LoadAlarmEnable(u16 u16Mode);
    /* One record of the enable file (the enable-record callback). */
    u16 ApplyEnableRecord(u32 u32Mode, EquipRecordView *pstView);

    /* ---- relations ---- */
    u16 InitRelations(const void *pRelTable, const EquipAlarmDesc *pstRows, u16 u16Count);
    /* c relation entries of 8 bytes (little-endian) for one alarm. */
    u16 SetAlarmRelations(u16 u16EquipId, u16 u16AlarmId, u16 u16Count, const u8 *pu8Entries);
    u16 GetAlarmRelationHead(u16 u16EquipId, u16 u16AlarmId, AlarmRelationHeadInfo *pstHead);
    /* The head's entries, 8 bytes each, into a buffer of 8 x count bytes. */
    u16 GetAlarmRelationData(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Entries);
    u16 UpdateAlarmRelay(u16 u16EquipId, u16 u16AlarmId);
    /* Rebuilds the relations from the default table, the system type and the relation file. */
    u16 RebuildRelations();
    /* Takes the relay of a signal out of the first entry of each head that holds it. */
    u16 ReleaseRelationsOf(const AlarmSigRef *pstRef);
    u16 GetEquipId() const { return m_u16EquipId; }
    u16 GetTypeId() const { return m_u16TypeId; }

private:
    /* The bit of an alarm in the flag words: its order in the type, from 0. */
    u16 AlarmFlagBit(u16 u16AlarmId, u32 *pu32Bit) const;
    struct EnableTable {
        u32 u32Count;
        const EquipAlarmDesc *pstRows;
        u16 *pu16Enables;
    };

    u16 FindEnable(u16 u16AlarmId, u16 **ppu16Enable);
    u16 AddEnableTable(const EquipAlarmDesc *pstRows, u16 u16Count);
    void FreeEnableTables();
    u16 EvaluateAlarm(const EquipAlarmDesc *pstRow, const SigExprCode *pstGenerate, const SigExprCode *pstClear);
    u16 Order() const;

    AlarmRelationHead *FindHead(u16 u16EquipId, u16 u16AlarmId);
    AlarmRelationHead *FindHeadOfAlarm(u16 u16TypeId, u16 u16AlarmId);
    u16 AddEntry(AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry);
    u16 RemoveEntry(AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry);
    bool HasEntry(const AlarmRelationHead *pstHead, const AlarmRelationEntry &stEntry) const;
    void ClearHead(AlarmRelationHead *pstHead, bool bRelease);
    void FreeHeads();
    u16 HoldEntry(const AlarmRelationEntry &stEntry, u16 u16AlarmId);
    u16 ReleaseEntry(const AlarmRelationEntry &stEntry, u16 u16AlarmId);
    u16 SaveHead(const AlarmRelationHead *pstHead);
    u16 AddDefaultRelations();
    void AddSystemTypeRelations();
    u16 LoadRelationFile(bool bMissingIsEmpty);
    u16 ApplyRelationRecord(u16 u16AlarmId, const u8 *pu8Data, u16 u16Length);
    u16 HoldRelations();

    CIvraEquipmentBase *m_pOwner;
    EnableTable **m_ppEnableTables;
    u32 m_u32EnableTables;
    u32 *m_pu32Flags;
    u16 m_u16FlagWords;
    u16 m_u16EquipId;
    u16 m_u16TypeId;
    CEquipAlarmEnableRecordInterface m_stEnableCallback;
    AlarmRelationHead *m_pstHeads;
    u16 m_u16HeadCount;
    const void *m_pRelTable;
};

/* The value and sub id an equipment gives for its reports of an alarm; both 0 when it gives none. */
void EquipAlarmReportValue(CIvraEquipmentBase *pEquip, u16 u16AlarmId, u32 *pu32Value, u16 *pu16SubId);

/* The relations the system type gives an alarm: up to u16Max entries; their number. */
#define EQUIP_ALARM_SYSTYPE_RELATIONS_MAX 32u
u16 EquipAlarmSystemTypeRelations(u16 u16TypeId, u16 u16AlarmId, AlarmRelationEntry *pstOut, u16 u16Max);

#endif
