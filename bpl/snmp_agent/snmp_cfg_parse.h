/*
 * The SNMP data file snmp_cfg.bin: the agent's object tree as a typed table
 * file. CDbfParse reads such a file whole and checks its bounds;
 * CSnmpAgentCfgParse turns the records of its table "snmp_cfg" into nodes
 * linked as a tree (parent, first child, next sibling) for the MIB walk.
 *
 * Text fields ("CHAR*") hold file offsets of NUL-terminated texts; the
 * reader resolves them against its buffer when asked, so no address is ever
 * stored in a 4-byte field. Every offset, every text, every record area,
 * the record size 48 of "snmp_cfg", child numbers, 128 children a list and
 * 34 binding items are checked: a file that breaks one is refused.
 */
#ifndef SNMP_CFG_PARSE_H
#define SNMP_CFG_PARSE_H

#include "qta_types.h"
#include "snmp_result.h"

#define SNMP_CFG_FILE_NAME      "snmp_cfg.bin"
#define SNMP_CFG_TABLE_NAME     "snmp_cfg"
#define SNMP_CFG_RECORD_LEN     48u
#define SNMP_CFG_FIELDS         12u
#define SNMP_BINDING_WORDS      34u
#define SNMP_MAX_CHILDREN       128u
#define SNMP_MAX_CHILD_BLOCKS   256u

/* Node kinds, syntaxes, accesses and statuses of the data file. */
#define SNMP_NODE_ROOT          0u
#define SNMP_NODE_IDENT         1u
#define SNMP_NODE_TABLE         2u
#define SNMP_NODE_OBJECT        3u
#define SNMP_NODE_NOTIFY        4u

struct SnmpBinding {
    u16 au16Words[SNMP_BINDING_WORDS];
};

struct SnmpMibNode {
    u16 id;
    char name[64];
    u16 subId;
    u32 nodeKind;
    u32 syntax;
    u32 access;
    u32 status;
    char description[1024];
    u32 sourceKind;
    SnmpBinding binding;
    char rangeText[512];
    char defaultText[128];
    u32 visited;
    SnmpMibNode *parent;
    SnmpMibNode *nextSibling;
    SnmpMibNode *firstChild;
};

/* The general reader of the program's typed table files. */
class CDbfParse {
public:
    CDbfParse() {}
    virtual ~CDbfParse();
    CDbfParse(const CDbfParse &) = delete;
    CDbfParse &operator=(const CDbfParse &) = delete;

    /* 0; 2 the file cannot be opened; 1 short read; 4 bad end mark;
     * 6 a directory entry, field list, record area or text outside the file. */
    u16 Open(const char *pszPath);
    /* The same over bytes already in memory (copied). */
    u16 OpenBytes(const u8 *pu8Data, u32 u32Len);
    const u8 *GetHeader() const { return m_pu8Buf; }
    /* The table's first record, or null. */
    const u8 *GetTable(const char *pszName) const;
    /* 0 and the low 16 bits of the table's record count (the last entry of
     * that name); 1 without buffer. */
    u16 GetRecordCount(const char *pszName, u16 *pu16Count) const;
    /* The directory entry's record size and field types; 1 when none. */
    u16 GetTableLayout(const char *pszName, u32 *pu32RecordSize, u32 *pu32FieldCount) const;
    /* The type name of field i of a table, or null. */
    const char *GetFieldType(const char *pszName, u32 u32Field) const;
    /* The text at a file offset, or null when it is not a terminated text in the file. */
    const char *Text(u32 u32Offset) const;
    u16 Close();

private:
    u16 Check();
    const u8 *Entry(const char *pszName) const;
    u8 *m_pu8Buf = nullptr;
    u32 m_u32Len = 0;
    u16 m_u16TableCount = 0;
    u16 m_u16SecondCount = 0;
};

/* The data file's records as a tree of nodes. */
class CSnmpAgentCfgParse {
public:
    CSnmpAgentCfgParse() {}
    virtual ~CSnmpAgentCfgParse() { Free(); }

    /* Reads "%s/%s" of IVRA_ROOT_DIR and snmp_cfg.bin: 0 or an error code. */
    u16 Load();
    /* The same from a data file's bytes (tests, fuzzing). */
    u16 LoadBytes(const u8 *pu8Data, u32 u32Len);
    SnmpMibNode *GetNodes() const { return m_pNodes; }
    u16 GetNodeCount() const { return m_usNodeCount; }
    void Free();

private:
    u16 LoadFrom(CDbfParse *pDbf);
    u16 BuildNodes(CDbfParse *pDbf, const u8 *pu8Records);
    u16 FillNode(CDbfParse *pDbf, const u8 *pu8Record, SnmpMibNode *pNode);
    u16 LinkNodes(CDbfParse *pDbf, const u8 *pu8Records);
    u16 LinkChildren(SnmpMibNode *pParent, const u16 *pu16Children, u32 u32Count);

    u16 m_usNodeCount = 0;
    SnmpMibNode *m_pNodes = nullptr;
    SnmpMibNode *m_apChildBlocks[SNMP_MAX_CHILD_BLOCKS] = {nullptr};
    u16 m_usChildBlockCount = 0;
};

/* 1 when the text is neither empty nor "/" (the data file's empty column). */
u16 SnmpTextIsSet(const char *pszText);
/* 1 for a node whose field 11 is its default text, not its child list. */
u16 SnmpIsTextKind(u32 u32SourceKind, u32 u32NodeKind);
/* The binding list: 0, 0x6C16 fewer than three or more than 34 items. */
u16 SnmpParseBindingList(const char *pszText, SnmpBinding *pstBinding);
/* The child list: 0 and the numbers, 1 for more than 128 children. */
u16 SnmpParseChildList(const char *pszText, u16 *pu16Children, u32 *pu32Count);

#endif
