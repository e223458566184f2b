/*
 * Alarm restrain relations: "A restrains B" means B is not reported while A
 * is active. The relations form a directed graph without cycles, kept in 32
 * buckets by alarm id and registered again by the equipment models at every
 * start. Every report passes ProcessReport, which holds back restrained
 * starts, ends the active alarms a new start restrains, and reports held
 * alarms once nothing restrains them any more. Serves 0x306, 0x30A and 0x30B.
 * The walks mark the nodes they pass and keep a list of them, so a walk's
 * marks are cleared by that list, not by a pass over every node.
 */
#ifndef ALARM_RESTRAIN_H
#define ALARM_RESTRAIN_H

#include "ivra_alarm_mgr_base.h"
#include "msg_manager.h"

#define ALARM_RESTRAIN_BUCKETS 32u

class CAlarmRestrain {
public:
    static CAlarmRestrain *GetInstance();

    u16 AddRelation(const EquipAlarmId *pstRestraining, const EquipAlarmId *pstRestrained);
    u16 ProcessReport(ActiveAlarmRecord *pstRecord);
    u16 RemoveEquip(u16 u16EquipId);
    u16 ClearNode(const EquipAlarmId *pstId);
    u16 ProcMsg(const MsgHead *pstMsg);
    bool IsRestrained(const EquipAlarmId &stId);
    /* 0 idle, 1 active and reported, 2 held back; 0xFF without a node. */
    u8 GetState(const EquipAlarmId &stId) const;
    /* Drops every node and relation (the models register them again). */
    void Clear();

private:
    struct Relation;
    struct Node {
        EquipAlarmId stKey;
        u8 u8Visited;
        u8 u8State;
        Relation *pIn;      /* relations in which this node is restrained */
        Relation *pOut;     /* relations in which this node restrains */
        Node *pNext;
        Node *pNextMarked;  /* the list of marked nodes */
        ActiveAlarmRecord stHeld;
    };
    struct Relation {
        Node *pFrom;        /* restraining */
        Node *pTo;          /* restrained */
        Relation *pNextIn;
        Relation *pNextOut;
    };

    CAlarmRestrain() = default;
    Node *Find(const EquipAlarmId &stId) const;
    Node *FindOrCreate(const EquipAlarmId &stId);
    u16 RemoveRelation(const EquipAlarmId &stFrom, const EquipAlarmId &stTo);
    void DropIfUnrelated(Node *pNode);
    void Mark(Node *pNode);
    void ClearMarks();
    bool Reaches(Node *pFrom, const Node *pTarget);
    bool RestrainedFrom(Node *pNode);
    void Walk(const EquipAlarmId &stId, u8 u8Release);
    void Visit(Node *pNode, u8 u8Release, u32 u32Now);
    u16 MsgForceFinish(const MsgHead *pstMsg);
    u16 MsgInject(const MsgHead *pstMsg);
    u16 MsgClear(const MsgHead *pstMsg);

    Node *m_apBuckets[ALARM_RESTRAIN_BUCKETS] = {};
    Node *m_pMarked = nullptr;
};

#endif
