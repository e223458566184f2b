/*
 * The SNMP agent's client of the other modules of sitectl: signal values
 * and settings, equipment lists per type, expressions and limits, alarm
 * levels, the active alarms, the battery-test total log, equipment
 * ordinals, the equipment types and the software version. Every request is
 * a message from module 27 to the equipment manager (1), the alarm manager
 * (2) or the maintenance side; the answer is awaited in the agent's task
 * with the agent's reply wait, decoded through a bounded reader and freed.
 *
 * The sequence m_seq runs 1..65535 (never 0, which the product hooks use):
 * it advances after every posted request, whatever the wait gave, and not
 * when the request could not be allocated or posted.
 *
 * Values reach the handlers in a 128-byte buffer: a 32-bit integer in its
 * first four bytes (0x7FFFFFFF for an invalid value), or a text for dates,
 * addresses and texts.
 *
 * Only the agent's task calls it. A change report handled during a wait may
 * change the type lists: the id pointer GetTypeEquipIds gives is good only
 * until the next exchange.
 */
#ifndef SNMP_MSG_H
#define SNMP_MSG_H

#include "msg_manager.h"
#include "qta_types.h"
#include "snmp_mib_init.h"
#include "snmp_signal_differ.h"

#define SNMP_VALUE_LEN          128u
#define SNMP_TYPE_LIST_IDS      100u
#define SNMP_MAX_TYPES          50u
#define SNMP_REPLY_POLLS        100u
#define SNMP_BATT_HEAD_LEN      44u
#define SNMP_BATT_RECORD_LEN    136u
#define SNMP_BATT_SLOTS         36u
#define SNMP_ALARM_TIME_LEN     30u
#define SNMP_VERSION_LEN        48u

/* Signal 4468 of the system equipment holds the unit's software version. */
#define SNMP_SYSTEM_EQUIP_TYPE  0x8001u
#define SNMP_SYSTEM_EQUIP_ID    1u
#define SNMP_VERSION_SIG        0x1174u

struct SnmpTypeEquipList {
    u16 equipTypeId;
    u16 equipIds[SNMP_TYPE_LIST_IDS];
    u16 count;
    SnmpTypeEquipList *next;
};

struct SnmpActiveAlarm {
    u16 alarmId;
    char startTime[SNMP_ALARM_TIME_LEN];
};

struct SnmpSigCache {
    u16 sigId;
    u8 value[SNMP_VALUE_LEN];
};

/* One equipment's cached signals: one 0x201 request fills them all. */
struct SnmpSigBatch {
    u16 equipId;
    u16 sigCount;
    SnmpSigCache *sigs;
};

struct SnmpAlarmLevel {
    u16 alarmId;
    u16 level;
};

struct SnmpAlarmLevelMap {
    u16 equipType;
    u16 alarmCount;
    SnmpAlarmLevel *levels;
};

/* What the client posts and waits with: the message manager and the agent's
 * reply wait, or a test's or fuzz target's own. */
struct SnmpMsgTransport {
    u16 (*pfnPost)(u16 u16Dst, MsgHead *pstMsg);
    u16 (*pfnWait)(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty);
};
void SnmpSetTransport(const SnmpMsgTransport *pstTransport);   /* null: the default */
/* Through the transport; a failed post leaves the message to the caller. */
u16 SnmpPostMsg(u16 u16Dst, MsgHead *pstMsg);
u16 SnmpWaitMsg(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty);

/* The registry's data type and decimals of a signal (0 without registry). */
u8 SnmpSigDataType(u16 u16EquipType, u16 u16SigId);
u8 SnmpSigDecimals(u16 u16EquipType, u16 u16SigId);
/* Decodes one signal value by its data type into the 128-byte buffer; 0, or
 * 1 when the length does not fit the type (nothing written). Conversion of
 * mode 0 when bConvert. */
u16 SnmpDecodeValue(const SnmpSigDesc &stDesc, const u8 *pu8Raw, u32 u32Len, bool bConvert, u8 *pu8Out);

class CSnmpMsg {
public:
    static CSnmpMsg *GetInstance();
    virtual ~CSnmpMsg();

    void NextSequence();
    u16 GetSequence() const { return m_seq; }
    void SetSequence(u16 u16Seq) { m_seq = (u16Seq == 0) ? 1 : u16Seq; }   /* tests */
    /* The conversion switch of the agent (m_ucSignalDiffer). */
    void SetSignalDiffer(u8 u8On) { m_u8Differ = u8On; }
    u8 SignalDiffer() const { return m_u8Differ; }

    u16 PostRequest(u16 u16Src, u16 u16Dst, u16 u16Type, const u8 *pu8Payload, u16 u16Len);
    u16 RegisterTypeSignal(u16 u16EquipType, u16 u16SigId);

    /* ---- equipment lists per type ---- */
    void OnEquipChange(u16 u16Added, u16 u16EquipType, u16 u16EquipId);
    void AddTypeEquip(u16 u16EquipType, u16 u16EquipId);
    SnmpTypeEquipList *FindTypeList(u16 u16EquipType) const;
    SnmpTypeEquipList *LoadTypeList(u16 u16EquipType);
    u16 GetTypeEquipIds(u16 u16EquipType, const u16 **ppu16Ids);
    u16 GetTypeOfEquip(u16 u16EquipId) const;
    /* The answer of 0x107 (the start-up subscription): each type a table
     * lists (pfnWanted) gets its ids, then pfnRebuilt of the type. */
    void TakeEquipList(const MsgHead *pstAnswer, u16 (*pfnWanted)(u16), void (*pfnRebuilt)(u16));

    /* ---- signals ---- */
    u16 QuerySignal(const SnmpSigDesc &stDesc, u8 *pu8Value);
    u16 QuerySignalUnchecked(const SnmpSigDesc &stDesc, u32 u32Unused, u8 *pu8Value);
    u16 QueryEquipSignals(u16 u16EquipType, SnmpSigBatch *pstBatch);
    u16 SetSignalText(const SnmpSigDesc &stDesc, const char *pszText, u16 *pu16Seq);
    u16 SetSignalValue(const SnmpSigDesc &stDesc, s32 s32Value, u16 *pu16Seq);
    u16 GetSetResult(const SnmpSigDesc &stDesc, u16 u16Seq);
    void GetLastSetValue(const SnmpSigDesc &stDesc, u8 *pu8Out) const;
    u8 GetSignalDataType(const SnmpSigDesc &stDesc) const { return SnmpSigDataType(stDesc.equipType, stDesc.sigId); }
    u16 EvalExpression(const char *pszText, u16 u16EquipId, s32 *ps32Value, u8 u8Decimals);
    void EvalSignalLimits(u16 u16EquipType, u16 u16SigId, u32 *pu32Upper, u32 *pu32Lower);

    /* ---- alarms ---- */
    const char *GetAlarmName(u16 u16AlarmId) const;
    const char *GetAlarmText(u16 u16AlarmId) const;
    u16 GetAlarmLevel(u16 u16AlarmId, u16 *pu16Level);
    u16 SetAlarmLevel(u16 u16AlarmId, u16 u16Level);
    u16 LoadAlarmLevels(SnmpAlarmLevelMap *pstMap);
    u16 LoadActiveAlarms(u16 *pu16Count);
    u16 GetActiveAlarmCount() const { return m_activeCount; }
    const SnmpActiveAlarm *FindActiveAlarm(u16 u16AlarmId) const;
    const SnmpActiveAlarm *GetActiveAlarm(u16 u16Index) const;

    /* ---- equipment ---- */
    u16 GetEquipOrdinal(u16 u16EquipType, u16 u16EquipId, u16 *pu16Ordinal);
    u16 GetTypeList(u16 *pu16Types, u16 *pu16Count);
    u16 GetSoftwareVersion(char *pszOut /* 48 */);

    /* ---- the battery-test total log ---- */
    u16 LoadBattTestHead();
    u16 LoadBattTestRecords(u16 u16Count);
    u16 GetBattTestCount() const { return m_battCount; }
    const u8 *FindBattTestRecord(u16 u16Order) const;

    /* Forget every list, load and sequence (tests). */
    void Reset();

private:
    CSnmpMsg();
    /* Allocates the request from module 27 with m_seq; null (logged) when none. */
    MsgHead *NewRequest(u16 u16Type, u16 u16Len) const;
    /* Posts, waits for the answer of its type and sequence, advances m_seq.
     * 0 and the answer (the caller frees it); 1 when not posted or none came. */
    u16 Exchange(u16 u16Dst, MsgHead *pstRequest, MsgHead **ppstAnswer);
    u16 Post(u16 u16Dst, MsgHead *pstRequest);
    u16 ReadSignal(const SnmpSigDesc &stDesc, u8 *pu8Value);
    u16 SetSignalBytes(const SnmpSigDesc &stDesc, const u8 *pu8Value, u16 u16Len, u16 *pu16Seq);
    u16 EvalTexts(u16 u16EquipId, const char *const *ppszTexts, u16 u16Count, MsgHead **ppstAnswer);
    void RecordSet(u8 u8Kind, u16 u16EquipType, u16 u16EquipId, u16 u16Id, const u8 *pu8Value, u16 u16Len) const;
    SnmpTypeEquipList *NewTypeList(u16 u16EquipType);
    u16 ReadBattLog(u32 u32Offset, u16 u16Len, u8 *pu8Out);

    SnmpActiveAlarm *m_activeAlarms;
    u16 m_activeCount;
    u8 m_lastSetValue[SNMP_VALUE_LEN];
    u8 m_lastSetType;
    u8 m_battOrder[SNMP_BATT_SLOTS];
    u16 m_battCount;
    u8 *m_battRecords;
    u16 m_battLoaded;
    u16 m_seq;
    SnmpTypeEquipList *m_typeLists;
    CSnmpAgentSignalDiffer m_differ;
    u8 m_u8Differ;
};

#endif
