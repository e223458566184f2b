/*
 * The agent's net-snmp handlers of its MIB: one scalar object per scalar
 * row ("qzScalarOid"), one table-data table with one INTEGER index per table
 * row ("qzMibTable"), and the rows of the tables by their row source
 * (equipment of a type, a count signal, a fixed count, battery-test records,
 * the alarms of all types, active alarms, a product list), rebuilt when the
 * agent learns of changes. Both are registered once, between net-snmp's
 * agent start and its configuration read, and run in the agent's task
 * inside net-snmp's request processing; a SET waits there for the
 * equipment manager's answer.
 *
 * SNMP error statuses of the handlers are net-snmp's (SNMP_ERR_*).
 */
#ifndef SNMP_HANDLERS_H
#define SNMP_HANDLERS_H

#include "qta_types.h"
#include "snmp_mib_init.h"

struct netsnmp_agent_request_info_s;

#define SNMP_ROWS_MAX        1024u   /* rows a count may give one table */
#define SNMP_PRODUCT_KIND    12u
#define SNMP_PRODUCT_KIND_LAST 29u

/* The row data of a table row. */
struct SnmpRowEntry {
    s32 index;
    s32 rowStatus;   /* 1 active, 2 not in service (written by commits) */
    s32 kept;        /* 1 once a creation is committed or a check failed on the row */
};

/* Rows made for the alarm-list tables (row source 10), all of them. */
extern u16 g_snmpAlarmRowCount;

/* ---- registration (after init_agent, before init_snmp) ---- */
void RegisterScalars();
void RegisterTables();

/* ---- rebuilds the agent asks for ---- */
void RebuildTypeRows(u16 u16EquipType);
void RebuildCountRows(u16 u16EquipId, u16 u16SigId, s32 s32Count);
void RebuildAlarmRows();
void RebuildBattTestRows();
u16 HasTableForType(u16 u16EquipType);
void ClearRows(u16 u16Table);
/* The rows of a table, in index order, at most u16Capacity (tests, the refresh). */
u16 SnmpTableRowIndexes(u16 u16Table, s32 *ps32Indexes, u16 u16Capacity);
/* The rows and tables freed and the registrations forgotten, after net-snmp's end (a test's agent). */
void SnmpForgetTables();

/* ---- shared by the scalars, the tables and the traps ---- */
/* The range check of a SET: 0 passes, 1 refused. bRefuse255 for table
 * cells: 255 of an enumeration is refused at once. */
u16 SnmpRangeCheck(const SnmpSigDesc &stDesc, u32 u32Syntax, s32 s32Value, bool bRefuse255);
/* A product kind's hooks; 0 done, 1 no entry, no operation or a failed hook. */
u16 SnmpCallGetHook(const struct SnmpHookRecord &stRecord, u8 *pu8Value /* 128 */);
u16 SnmpCallSetHook(struct SnmpHookRecord *pstRecord, const u8 *pu8Value /* 128 */);
/* The field text of a scalar of kind 5 (its stored record, else its text). */
void SnmpScalarFieldText(const SnmpScalarDesc &stScalar, char *pszOut /* 128 */);
/* The field text of a kind-5 cell of row r. */
void SnmpCellFieldText(u16 u16Table, u16 u16Column, s32 s32Row, char *pszOut /* 128 */);
/* The signal of a cell of a column (the table's row rule of its kind). */
SnmpSigDesc SnmpColumnCellDesc(u16 u16Table, u16 u16Column, s32 s32Row);
/* The requester of the request being served, for the operation logs. */
void SnmpSetRequester(const struct netsnmp_agent_request_info_s *pstInfo);
/* A formatted free-text operation-log entry (at most 79 characters). */
void SnmpRecordf(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));

#endif
