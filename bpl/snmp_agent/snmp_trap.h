/*
 * The agent's SNMPv2 notifications: an alarm report of the alarm manager
 * (0x308) that a notification row covers becomes a trap to the targets
 * configured in net-snmp (send_v2trap: v1, v2c and v3 as the settings give
 * them). Every trap sent is numbered from 1 and kept in the sent-trap list
 * of the newest 100; a manager can have them sent again from a number on,
 * or clear the list (numbering again from 1), through a scalar of kind 6.
 * Nothing is kept across a restart. Runs in the agent's task only.
 */
#ifndef SNMP_TRAP_H
#define SNMP_TRAP_H

#include "qta_types.h"

#define SNMP_SENT_TRAPS_MAX  100u
#define SNMP_TRAP_ENDED      0x1000u   /* bit 12 of an alarm report's flags: the alarm ended */

/* A trap to send, and an entry of the sent-trap list. */
struct SnmpTrapRecord {
    u32 trapSeq;
    u32 alarmSerial;
    u16 trapIndex;
    u16 equipId;
    u16 alarmId;
    u8 alarmSlot;
    u32 resend;
};

class CSnmpAgentTrap {
public:
    /* The one service of the process (GetInstance); a test may make its own. */
    CSnmpAgentTrap() {}
    static CSnmpAgentTrap *GetInstance();
    virtual ~CSnmpAgentTrap() {}

    /* 1 when bit 12 is clear and a sent trap has that alarm serial. */
    u16 IsSentSerial(u32 u32Serial, u16 u16Flags) const;
    /* The first notification row in table order for the equipment's type,
     * the alarm id and bit 12 (= binding word 1); its alarm position is kept. */
    u16 FindTrapForAlarm(u16 u16EquipId, u16 u16AlarmId, u16 u16Flags, u16 *pu16Row);
    u8 GetAlarmPosition() const { return m_u8AlarmPosition; }
    /* Numbers and keeps a new trap (not a resend) and sends it; 0. */
    u16 SendTrap(SnmpTrapRecord *pstRecord);
    void ResendFrom(u32 u32Seq);
    u16 HasSequence(u32 u32Seq) const;
    void ClearSentTraps();
    u16 GetSentTrapCount() const { return m_u16Count; }
    /* Entry i of the list, oldest first (tests). */
    const SnmpTrapRecord *GetSentTrap(u16 u16Index) const;
    u32 NextSequence() const { return m_u32NextSeq; }

private:
    u32 m_u32NextSeq = 1;
    u16 m_u16Row = 0;
    u16 m_u16Column = 0;
    u8 m_u8AlarmPosition = 0;
    SnmpTrapRecord m_astSent[SNMP_SENT_TRAPS_MAX] = {};
    u16 m_u16First = 0;
    u16 m_u16Count = 0;
};

#endif
