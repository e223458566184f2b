/*
 * The equipment base: every device the unit supervises is an object of a
 * model class derived from CIvraEquipmentBase, made by a factory and run by
 * the equipment manager in "EQMTASK". The base gives each instance a signal
 * data block (CEquipBaseData): numbered signals built from the model's
 * constant descriptor table, with typed values, range checks, invalid
 * markers, defaults, the instance settings file, change reports, pending set
 * requests and the instance's alarm block.
 *
 * Models read and write their own signals directly (GetSigValue,
 * SetSigValue): an out-of-range value is stored as the data type's invalid
 * marker. Callers outside the models (the debug server, set requests, the
 * north interfaces, menus) use SetSigValueChecked, which refuses such a
 * value and keeps the old one.
 *
 * The instance settings file "/home/sys_cfg/eqmg_equip_" + type id + equipment
 * id (4 lowercase hex digits each) + ".ivra": u32 version 1, u16 equipment id,
 * u16 type id, u16 record count n, u16 data length D, then n records
 * {u16 signal id; u16 length; value}. It holds the settings with attribute
 * flag 0x1 that were set at some time; it only grows.
 *
 * Lookups of the step: a data block finds its signals through an index of
 * signal id to node built with its signals (the later of two rows with one
 * id wins, as in the buckets), keeps its expressions compiled from then on
 * and the list of its sampled expression signals; the instance table it is
 * in learns its state and id changes from it.
 */
#ifndef EQUIP_BASE_H
#define EQUIP_BASE_H

#include <stdio.h>

#include <mutex>

#include "board.h"
#include "equip_alarm.h"
#include "equip_types.h"
#include "msg_manager.h"
#include "sig_expression.h"
#include "unidirectional_list.h"

class CIvraEquipmentBase;
class CEquipManagerFacAndObjManage;

/* Values are set in "EQMTASK" and, directly, in other tasks (the debug server), and a set reports its
 * change before it stores it. This lock holds each set from its reports to its store, and module 1
 * answers each message under it: a subscriber's answer to a report (a set, or a query of the value,
 * through "EQMTASK") comes after the store of the set it answers. */
std::recursive_mutex &EquipSetLock();

#define EQM_SIG_BUCKETS          32u
#define EQM_SIG_SMALL_LEN        4u
#define EQM_CFG_HEAD_LEN         12u
#define EQM_CFG_NAME_LEN         100u
#define EQM_CFG_VERSION          1u
#define EQM_DATA_TICKS_PER_SECOND 10u

/* One signal: its descriptor and value bytes (small values in the node itself). */
struct EquipSigNode {
    EquipSigNode *pNext;
    const EquipSigDesc *pDesc;
    u8 *pu8Value;
    u8 au8Small[EQM_SIG_SMALL_LEN];
};

/* A pending set request (the set-request service creates and ages them).
 * Flags: 0x8 the model applies the value, 0x10 the model answers at once,
 * 0x4 handled, 0x2 with 0x4 succeeded. */
#define EQM_REQ_SUCCEEDED   0x2u
#define EQM_REQ_HANDLED     0x4u
#define EQM_REQ_MODEL       0x8u
#define EQM_REQ_MODEL_SYNC  0x10u
#define EQM_REQ_MAX_AGE     38u     /* data-block ticks a request may wait (3.8 s) */

struct SetSigRequest {
    u16 u16Requester;
    u16 u16SigId;
    u16 u16Sequence;
    u16 u16Age;
    u16 u16Flags;
    u16 u16Internal;
    u8 *pu8Value;
    SetSigRequest *pNext;
};

/* What a model learns of the pending request of one of its signals. */
typedef struct {
    u16 u16Internal;        /* 1: asked by another equipment */
    u16 u16Requester;       /* source module, or the asking equipment's id */
    u16 u16SigId;
    u16 u16Sequence;
    u8 *pu8Value;           /* caller's buffer of the signal's length for the requested value, or null */
} SetSigRequestInfo;

/* Records of instance settings files: a file name for (type id, equipment id). */
u16 EquipCfgFileName(u16 u16TypeId, u16 u16EquipId, char *pszName /* EQM_CFG_NAME_LEN */);
/* The import check of a whole settings file in memory, for a file that no
 * instance reads yet: its head names the type and the version, and the
 * records walk, within the bytes given, to exactly the head's data length.
 * The head's equipment id is not compared. 0, or the check's error code. */
u16 EquipCfgCheckImage(const u8 *pu8Data, u32 u32Len, u16 u16TypeId);

class CEquipBaseData {
public:
    CEquipBaseData(CIvraEquipmentBase *pOwner, const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CEquipBaseData();
    CEquipBaseData(const CEquipBaseData &) = delete;
    CEquipBaseData &operator=(const CEquipBaseData &) = delete;

    u16 InitSignals(const EquipSigDesc *pstTable, u16 u16Count, u16 u16InitParam, const void *pRelTable);
    EquipSigNode *FindSig(u16 u16SigId) const;
    /* The compiled steps of one of the expressions of the signal table, or null (then the text is evaluated). */
    const SigExprCode *ExprCode(const char *pszText) const;
    CIvraEquipmentBase *GetOwner() const { return m_pOwner; }
    const EquipInfo &GetInfo() const { return m_stInfo; }
    void StoreInfo(const EquipInfo &stInfo);
    u16 GetState() const { return m_u16State; }
    u16 SetState(u16 u16State);
    /* The instance table that holds the instance (its own calls), or null. */
    void SetTable(CEquipManagerFacAndObjManage *pTable) { m_pTable = pTable; }
    CEquipManagerFacAndObjManage *GetTable() const { return m_pTable; }
    u32 GetMemHandle() const { return m_u32MemHandle; }
    const void *GetRelTable() const { return m_pRelTable; }
    CEquipAlarmSig &GetAlarmBlock() { return m_stAlarm; }
    CUnidirectionalList &GetSampleList() { return m_stSampleList; }
    SetSigRequest *&RequestHead() { return m_pstRequests; }

    /* Report slots 1 and 3 with the new value (before it is stored). */
    void ReportSigChange(const EquipSigDesc *pstDesc, const void *pNewValue);
    /* Setting range check: 0 in range, 1 out of its limits, 0x21FA limit expressions failed. */
    u16 CheckSettingRange(const EquipSigDesc *pstDesc, const u8 *pu8Value);
    /* Sampled range check: true when out of range. */
    static bool SampleOutOfRange(const EquipSigDesc *pstDesc, const u8 *pu8Value);

    void Tick();
    /* Step 1 of every tick: the pending set requests grow older (set-request service). */
    void AgeSetSigRequests();
    u16 ResumeSetSigDefault(u16 u16Mode);
    u16 ReloadAlarmEnable();
    /* One equipment's share of the messages of module 1: port traffic, the
     * factory reset 0x0105, the query 0x0201, the set request 0x0202 and the
     * subscription 0x0209 (equip_set_request.cpp). */
    u16 ProcMsg(const MsgHead *pstMsg);
    /* 0x020A {equipment id; 1; signal; length; value} from module 1, sequence 0. */
    u16 SendSigReport(u16 u16SigId, u16 u16DstModule, u16 u16Unused, u16 u16Length, const void *pValue);
    /* The current values of n signals (ids little-endian) as one message of
     * the given type and sequence: {[u16 0;] u16 equipment id; u16 n; n x
     * {u16 id; u16 length; value}}, the leading 0 with bLeadingZero. 0x215C
     * for n = 0, 0x214D for an absent signal, 0x2116 when the message cannot
     * be had or would exceed a payload; else the post's result. */
    u16 SendSigValues(u16 u16MsgType, u16 u16Sequence, u16 u16DstModule, bool bLeadingZero, const u8 *pu8Ids,
                      u16 u16Count);
    /* Applying a set value: persisted first when it is a persistent setting,
     * reported when it differs, stored. No range check. */
    u16 ApplySetting(EquipSigNode *pstNode, const u8 *pu8Value);

    /* ---- instance settings file ---- */
    u16 EnsureRecordFile();
    /* The settings file open for reading and writing, made (or made anew when
     * shorter than its head) first; on success *ppFile is the caller's to close. */
    u16 OpenRecordFile(FILE **ppFile);
    u16 CheckRecordFile();
    u16 CheckFileAtPath(const char *pszPath);
    u16 StoreRecordValue(u16 u16SigId, u16 u16Length, const u8 *pu8Value);
    /* First record of the signal: its length and, with a buffer of u16Capacity bytes, its value. */
    static u16 ReadRecordValue(u16 u16TypeId, u16 u16EquipId, u16 u16SigId, u16 *pu16Length, u8 *pu8Buf,
                               u16 u16Capacity);
    static u16 DeleteRecordFile(u16 u16TypeId, u16 u16EquipId);
    /* Mode 2: load without reports; mode 1: report every loaded value. */
    u16 ResumeFromRecord(u16 u16Mode);
    /* Persistence of a setting about to be stored: see the settings file rules. */
    u16 PersistSetting(EquipSigNode *pstNode, const u8 *pu8Value);

private:
    /* A slot of the signal index: an id and its node, no node for a free slot. */
    struct SigIndexSlot {
        u16 u16SigId;
        EquipSigNode *pstNode;
    };
    struct SigExprEntry {
        const char *pszText;
        SigExprCode *pstCode;
    };

    void FreeSignals();
    void FreeLookups();
    static void IndexSig(SigIndexSlot *pstIndex, u32 u32Bits, EquipSigNode *pstNode);
    void CompileExpressions(const EquipSigDesc *pstTable, u16 u16Count);
    void ListSampleExpressions();
    EquipSigNode *FindSigInBuckets(u16 u16SigId) const;
    void SampleExpressions();
    u16 CheckOpenFile(FILE *pFile);
    u16 FindRecordExact(FILE *pFile, u16 u16SigId, u16 u16Length, u32 *pu32Offset, bool *pbFound);
    /* Whether the settings file (or the image of it) lacks the value: *pbLacks. */
    u16 FileLacksValue(FILE *pFile, const EquipSigDesc *pstDesc, const u8 *pu8Value, bool *pbLacks);
    u16 SettingsFileLacks(const EquipSigDesc *pstDesc, const u8 *pu8Value, bool *pbLacks);
    /* Both with m_mtxFileImage held (or from the destructor). */
    void KeepFileImage(FILE *pFile);
    void DropFileImage();
    void CfgName(char *pszName) const;

    CIvraEquipmentBase *m_pOwner;
    EquipSigNode *m_apBuckets[EQM_SIG_BUCKETS];
    /* The index slots, a power of two of them (open addressing, linear probes). */
    SigIndexSlot *m_pstIndex;
    u32 m_u32IndexBits;
    /* The distinct expression texts of the table by address, compiled. */
    SigExprEntry *m_pstExprs;
    u32 m_u32Exprs;
    /* The sampled signals with an expression, in the order the buckets give them. */
    EquipSigNode **m_ppSampleExprs;
    u32 m_u32SampleExprs;
    CEquipManagerFacAndObjManage *m_pTable;
    SetSigRequest *m_pstRequests;
    EquipInfo m_stInfo;
    void *m_pChunks;
    u32 m_u32MemHandle;
    u16 m_u16State;
    CEquipAlarmSig m_stAlarm;
    u16 m_u16InitParam;
    const void *m_pRelTable;
    CUnidirectionalList m_stSampleList;
    u16 m_u16TickCount;
    /* The settings file as last read in a check, kept while its stamp holds:
     * models set many unchanged settings every run, and each must be checked
     * against the file. The console's set checks from another task. */
    std::mutex m_mtxFileImage;
    BrdFileStamp m_stFileStamp;
    u8 *m_pu8FileImage;
    u32 m_u32FileImageLen;
    /* The settings file's name for those checks ("" until made), with the type and id it was made of. */
    char m_szCheckName[EQM_CFG_NAME_LEN] = {0};
    u32 m_u32CheckNameKey = 0;
};

class CIvraEquipmentBase {
public:
    CIvraEquipmentBase(const EquipInfo *pstInfo, u32 u32MemHandle);
    virtual ~CIvraEquipmentBase();
    CIvraEquipmentBase(const CIvraEquipmentBase &) = delete;
    CIvraEquipmentBase &operator=(const CIvraEquipmentBase &) = delete;

    /* 0: the model accepted (for a synchronous signal: applied) the value. */
    virtual u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) = 0;
    virtual u16 Run() = 0;
    virtual u16 ProcEquipMsg(const MsgHead *pstMsg) = 0;
    virtual u16 CheckSetSigs(const void *pBlocks, u16 u16Count);
    virtual u16 ProcQuerySigMsg(const MsgHead *pstMsg);
    virtual u16 ResumeDefault();
    virtual u16 ImportSigValue();
    virtual u16 ReservedHook(u16 u16Arg);
    virtual u16 GetUpdateProtocol(u16 *pu16Protocol);
    virtual u16 GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord);
    virtual u16 GetMaintainFlag();
    virtual u16 ClearCmd(u16 u16AlarmId);
    virtual u16 GetInfoItemNum(u16 *pu16Count);
    virtual u16 GetInfoItem(u16 u16ItemId, void *pItemArg);
    virtual u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length);
    virtual u16 OnSetSigResult(u16 u16EquipId, u16 u16SigId, u8 *pu8Result);
    virtual u16 OnAlarmReport(u16 u16Flag, const void *pAlarmRecord);

    u16 InitEquipData(const EquipSigDesc *pstTable, u16 u16Count, u16 u16InitParam, const void *pRelTable);
    u16 InitEquipAlarmData(const EquipAlarmDesc *pstRows, u16 u16Count, u16 u16Unused, const void *pRelTable);

    u16 GetSigValue(u16 u16SigId, void *pBuf);
    u16 GetSigValueAndDesc(u16 u16SigId, void *pBuf, const EquipSigDesc **ppstDesc);
    u16 GetSigLength(u16 u16SigId, u16 *pu16Length);
    u16 GetSigDesc(u16 u16SigId, const EquipSigDesc **ppstDesc);
    /* The models' own set: out of range stores the invalid marker. */
    u16 SetSigValue(u16 u16SigId, const void *pValue);
    /* The outside callers' check: 0 when the value may be set; 0x2128 when it is out of
     * its limits, an invalid marker or fails its limit expressions; 0x211C, 0x213A, 0x213B. */
    u16 CheckSigValue(u16 u16SigId, const void *pValue);
    /* The outside callers' set: CheckSigValue, then SetSigValue; a refused value changes nothing. */
    u16 SetSigValueChecked(u16 u16SigId, const void *pValue);
    u16 SetSigInvalid(u16 u16SigId);

    /* Set requests between equipment (equip_set_request.cpp). The requesting
     * equipment learns the outcome through its OnSetSigResult. */
    u16 StartSetSigRequest(u16 u16ReqEquipId, u16 u16SigId, u16 u16Length, const void *pValue);
    /* A model has finished an asynchronous set: result 0 succeeded, 1 failed;
     * with compare 1 the applied value must equal the requested one. */
    u16 FinishSetSigRequest(u16 u16SigId, u8 *pu8Result, const void *pValue, u16 u16Compare);
    /* 0 and the request when one for the signal is pending, else 1. */
    u16 GetSetSigRequest(u16 u16SigId, SetSigRequestInfo *pstOut);
    /* The model's check has corrected a requested value: the pending request of the
     * signal applies this value (of the signal's length) instead; 1 when none is pending. */
    u16 ReplaceSetSigRequestValue(u16 u16SigId, const void *pValue);

    u16 GetEquipId() const;
    u16 GetEquipState() const;
    u16 GetEquipInfo(EquipInfo *pstInfo) const;
    u16 SetEquipInfo(const EquipInfo *pstInfo);
    u16 GetAlarmSigValue(u16 u16AlarmId, u16 *pu16State);
    CEquipBaseData *GetData() const { return m_pData; }

private:
    CEquipBaseData *m_pData;
};

#endif
