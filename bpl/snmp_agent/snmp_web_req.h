/*
 * The web server's SNMP settings requests, relayed by the web bridge:
 * 0xC01 reads the settings (never a pass phrase), 0xC02 changes versions,
 * port, communities and SNMPv3 users, 0xC03 reads the trap targets, 0xC04
 * changes them. Payload numbers are little-endian.
 *
 * A request is read through a bounded reader: a field that is not in the
 * payload refuses it. Communities, user names and pass phrases are plain
 * words (printable ASCII without blank, quote, backslash or '#') of their
 * lengths; pass phrases also follow the pass-phrase rule; names are
 * unique; the port is not 0. A refused request changes nothing.
 */
#ifndef SNMP_WEB_REQ_H
#define SNMP_WEB_REQ_H

#include "qta_types.h"
#include "snmp_settings.h"

/* 0 and the new record with its change kind, or 1 (refused, logged). */
u16 SnmpParseSetConfig(const u8 *pu8Payload, u32 u32Len, const CSnmpAgentUsrMgmt &rMgmt, SnmpSettings *pstNew,
                       u16 *pu16Kind);
u16 SnmpParseSetTraps(const u8 *pu8Payload, u32 u32Len, const CSnmpAgentUsrMgmt &rMgmt, SnmpSettings *pstNew);
/* The answer payloads of 0xC01 and 0xC03; their lengths. */
u32 SnmpGetAnswerLength(u16 u16Type, const SnmpSettings *pstRec);
void SnmpBuildGetConfig(const SnmpSettings *pstRec, u8 *pu8Out);
void SnmpBuildGetTraps(const SnmpSettings *pstRec, u8 *pu8Out);
/* The trap targets of the new users, by name (the current record's targets). */
void SnmpReassignTrapUsers(const SnmpSettings *pstCur, SnmpSettings *pstNew);

/* ---- the small shared services ---- */
#define SNMP_FIELD_RECORD_PATH   "/home/sys_cfg/snmp_field_record.ivra"
#define SNMP_FIELD_RECORD_LEN    68u
u16 SnmpGetFieldName(u16 u16Key, u16 u16Sub, char *pszOut /* 128 */);
u16 SnmpSetFieldName(u16 u16Key, u16 u16Sub, const char *pszText);
u16 SnmpIpTextToU32(const char *pszText, u32 *pu32Out);
void SnmpRecordOperation(const char *pszText);

#endif
