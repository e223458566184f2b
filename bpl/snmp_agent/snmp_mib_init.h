/*
 * The agent's MIB as data: one walk of the data file's tree fills the
 * descriptor tables of scalars, tables with their columns and
 * notifications with their objects, and writes the MIB module the unit
 * serves as SMIv2 text to "log/ivra_snmp.mib" under IVRA_LOG_DIR. The
 * handlers, the refresh and the traps work on the tables by index.
 *
 * Every identifier starts with 1.3.6.1.4.1.E.6, E the maker's enterprise
 * number (the build constant ZEV_SNMP_ENTERPRISE).
 */
#ifndef SNMP_MIB_INIT_H
#define SNMP_MIB_INIT_H

#include <cstdio>

#include "qta_types.h"
#include "snmp_cfg_parse.h"
#include "snmp_result.h"

#ifndef ZEV_SNMP_ENTERPRISE
#define ZEV_SNMP_ENTERPRISE 64999
#endif

#define SNMP_MIB_TEXT_NAME      "ivra_snmp.mib"
#define SNMP_OID_MAX            128u
#define SNMP_PREFIX_LEN         8u
#define SNMP_MAX_SCALARS        256u
#define SNMP_MAX_TABLES         64u
#define SNMP_MAX_COLUMNS        128u
#define SNMP_MAX_TRAPS_DESC     256u
#define SNMP_MAX_TRAP_OBJECTS   20u

#define SNMP_SYNTAX_INTEGER     0u
#define SNMP_SYNTAX_INTEGER32   1u
#define SNMP_SYNTAX_UNSIGNED32  2u
#define SNMP_SYNTAX_OCTETS      3u
#define SNMP_SYNTAX_ROWSTATUS   4u

#define SNMP_ACCESS_RO          0u
#define SNMP_ACCESS_RW          1u
#define SNMP_ACCESS_RC          2u

#define SNMP_STATUS_CURRENT     0u

/* The eight arcs every identifier of the unit starts with. */
extern const u32 g_au32SnmpPrefix[SNMP_PREFIX_LEN];

struct SnmpSigDesc {
    u16 equipType;
    u16 equipId;
    u16 sigId;
};

struct SnmpScalarDesc {
    u16 oidLen;
    u32 access;
    u32 syntax;
    u32 status;
    u32 sourceKind;
    SnmpSigDesc desc;
    u32 oid[SNMP_OID_MAX];
    char name[64];
    char text[128];
    u8 value[128];
};

struct SnmpColumnDesc {
    u16 subId;
    u32 access;
    u32 syntax;
    u32 status;
    u32 sourceKind;
    SnmpBinding binding;
    char name[64];
    char text[128];
    u8 value[128];
};

struct SnmpTableDesc {
    u16 oidLen;
    u16 columnCount;
    u32 rowSource;
    SnmpSigDesc desc;
    u32 oid[SNMP_OID_MAX];
    SnmpColumnDesc columns[SNMP_MAX_COLUMNS];
};

struct SnmpTrapObject {
    u32 kind;   /* 0 scalar, 1 column */
    u16 index;
    u16 column;
};

struct SnmpTrapDesc {
    u8 objectCount;
    u16 oidLen;
    SnmpBinding binding;
    u32 oid[SNMP_OID_MAX];
    SnmpTrapObject objects[SNMP_MAX_TRAP_OBJECTS];
};

extern SnmpScalarDesc g_snmpScalarDescs[SNMP_MAX_SCALARS];
extern u16 g_snmpScalarCount;
extern SnmpTableDesc g_snmpTableDescs[SNMP_MAX_TABLES];
extern u16 g_snmpTableCount;
extern SnmpTrapDesc g_snmpTrapDescs[SNMP_MAX_TRAPS_DESC];
extern u16 g_snmpTrapCount;

/* Kinds 0..11 except 2, 5 and 9: kinds that keep no text. */
u16 IsPlainKind(u32 u32Kind);
u16 IsEquipBoundKind(u32 u32Kind);
/* First match by name; -1 when none. */
s32 FindScalarByName(const char *pszName);
/* 0 and (table row, column); 1 when none. */
u16 FindColumnByName(const char *pszName, u16 *pu16Table, u16 *pu16Column);

class CSnmpAgentMibInit {
public:
    CSnmpAgentMibInit();
    virtual ~CSnmpAgentMibInit() {}

    /* Loads the data file, walks it, writes the MIB text; 0 on success. */
    u16 CreateMib();
    /* The same from a data file's bytes, the text written to pFile (tests, fuzzing). */
    u16 CreateMibFromBytes(const u8 *pu8Data, u32 u32Len, FILE *pFile);
    /* Zeroes the descriptor tables and the walker (the agent makes one walk a process). */
    static void ClearTables();

private:
    u16 Walk(FILE *pFile);
    void WriteNode(FILE *pFile, const SnmpMibNode *pNode);
    void WriteTable(FILE *pFile, const SnmpMibNode *pNode);
    u16 AddObject(const SnmpMibNode *pNode);
    SnmpMibNode *NextNode(SnmpMibNode *pNode);

    CSnmpAgentCfgParse m_cCfgParse;
    u32 m_au32Path[SNMP_OID_MAX];
    u32 m_u32Depth;
    u16 m_u16Columns;
    u8 m_u8Objects;
    u32 m_u32InTable;
    u32 m_u32InNotify;
};

#endif
