/*
 * The active-alarm list: the alarms that are active now, newest serial first,
 * mirrored slot by slot in "/mnt/log/alarmg_active.ivra" ({1, last serial},
 * then 20-byte ActiveAlarmRecord slots) so that they survive a restart. It
 * numbers new alarms, keeps the per-level counts, tells the alarm's equipment
 * and up to ten subscriber modules (0x308) of every change, moves ended alarms
 * into the history store and serves the module-2 messages that read, count,
 * acknowledge and delete alarms. Fed by the restrain relations.
 */
#ifndef ALARM_ACTIVE_LIST_H
#define ALARM_ACTIVE_LIST_H

#include "alarm_history.h"
#include "ivra_alarm_mgr_base.h"
#include "msg_manager.h"

#define ALARM_SUBSCRIBERS_MAX 10u

/* One identity in the chain that ClearClearable hands back. */
struct AlarmIdEntry {
    EquipAlarmId stId;
    AlarmIdEntry *pNext;
};

class CAlarmActiveList {
public:
    static CAlarmActiveList *GetInstance();

    /* Creates the history store, loads the active file and starts the check timer. */
    u16 Init(const u32 *pu32Capacities, u8 u8SerialMode, u32 u32CheckDelayS, float fRatio);
    /* A start or end from the restrain relations (r's flags and serial are set here). */
    u16 ProcessRecord(ActiveAlarmRecord *pstRecord);
    /* Ends the alarms of an equipment (0 all), or only the restored ones. */
    u16 EndEquipAlarms(u16 u16EquipId, u8 u8RestoredOnly, u8 u8WithoutHistory);
    u16 ClearClearable(const u16 *pu16Ids, u32 u32Now, u16 u16Requester, u16 u16Sequence, AlarmIdEntry **ppOut);
    u16 FinishBySerial(u32 u32Serial, u32 u32Now, EquipAlarmId *pstOut);
    u16 SetLevel(const EquipAlarmId &stId, u8 u8Level, u32 *pu32Serial);
    u16 Acknowledge(u32 u32Serial);
    /* 1 when a confirmed alarm has the identity. */
    u16 IsActive(const EquipAlarmId &stId) const;
    /* The record of the first alarm with the identity, restored ones included; 0x200C none. */
    u16 FindRecord(const EquipAlarmId &stId, ActiveAlarmRecord *pstOut) const;
    u16 GetInstanceOf(u16 u16EquipId, u16 u16AlarmId, u16 u16N, u16 *pu16Out) const;
    u16 GetCounts(u8 u8Kind, u32 *pu32Out);
    u16 ProcMsg(const MsgHead *pstMsg);
    /* Event 0x80: the history-full check, then restored alarms nobody re-reported end. */
    u16 OnCheckTimer();

    /* ---- the history-full watch ---- */
    void CheckHistoryFull(s32 s32Level);   /* -1: the periodic form */
    u16 EvaluateHistoryFull(u32 u32Value, bool bFull);
    u16 ReportHistoryFull(u32 u32Value, u8 u8Level, bool bEnd);
    void ReEvaluateHistoryFull();

    CHistoryAlarmMgrFile *GetHistory() const { return m_pHistory; }
    u16 GetConfirmedCount() const { return m_u16Confirmed; }
    u32 GetLastSerial() const { return m_u32LastSerial; }
    /* Frees every node and the history store (a later Init starts afresh). */
    void Reset();

private:
    struct Node {
        ActiveAlarmRecord stRecord;
        Node *pNext;
    };
    enum FileOp { kDelete = 0, kAdd = 1, kUpdate = 2 };

    CAlarmActiveList() = default;
    u16 Load();
    u16 WriteFile(const ActiveAlarmRecord &stRecord, FileOp eOp);
    /* By value: the equipment told first may end the alarm and free its node. */
    void Notify(ActiveAlarmRecord stRecord, u32 u32Start);
    void SendReport(u16 u16Module, const ActiveAlarmRecord &stRecord, u32 u32Start);
    void Count(const ActiveAlarmRecord &stRecord, s32 s32Delta);
    u16 EndByReport(Node **ppLink, const ActiveAlarmRecord &stEnd);
    u16 EndNow(Node **ppLink, u32 u32Now, bool bDstEnd, bool bWithoutHistory);
    u16 FinishEnded(Node **ppLink, const ActiveAlarmRecord &stCopy, const HistoryAlarmRecord &stHistory);
    u16 UpdateRecord(Node *pNode, const ActiveAlarmRecord &stRecord);
    void FreeAll();
    Node **FindLink(const EquipAlarmId &stId);
    Node **LinkOf(const Node *pNode, u32 u32Serial);

    u16 MsgCounts(const MsgHead *pstMsg);
    u16 MsgActive(const MsgHead *pstMsg);
    u16 MsgAcknowledge(const MsgHead *pstMsg);
    u16 MsgRegister(const MsgHead *pstMsg);
    u16 MsgCountClearable(const MsgHead *pstMsg);
    u16 MsgDeleteHistory(const MsgHead *pstMsg);
    u16 MsgCountsEx(const MsgHead *pstMsg);
    u16 MsgQuery(const MsgHead *pstMsg);
    u16 MsgAddHistory(const MsgHead *pstMsg);
    u16 MsgResetFull(const MsgHead *pstMsg);

    u16 m_u16Sequence = 0;
    u16 m_u16Confirmed = 0;
    u16 m_au16LevelCount[ALARM_LEVELS] = {0, 0, 0, 0};
    u16 m_au16Subscribers[ALARM_SUBSCRIBERS_MAX] = {};
    u32 m_u32LastSerial = 0;
    float m_fRatio = ALARM_FULL_RATIO_OFF;
    CHistoryAlarmMgrFile *m_pHistory = nullptr;
    u32 m_u32CheckTimer = 0;
    bool m_bTimer = false;
    Node *m_pHead = nullptr;
};

/* 1 when the module is one through which a user acts (0x30D also the factory test). */
bool AlarmUserSender(u16 u16Module, bool bWithFactoryTest);

#endif
