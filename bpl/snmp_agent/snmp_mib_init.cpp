/*
 * The MIB walk: descriptor tables and MIB text from the data file's tree
 * (see snmp_mib_init.h).
 */
#include "snmp_mib_init.h"

#include <cstdlib>
#include <cstring>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "snmp_settings.h"

// Turns the parsed object tree into two results in one pass: the global scalar, table and trap
// descriptors, and the text of the MIB module. Walk goes through the nodes depth first without
// recursion, keeping the current identifier in m_au32Path; WriteNode prints a definition while
// AddObject stores the object. NextNode chooses the following node and closes a table or
// notification when its last child is done. Two flags tell AddObject whether an object is a
// column, a reference inside a notification or a scalar. Descriptors are appended, so the arrays
// must be cleared before a walk, which the constructor does.
#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

// 1.3.6.1.4.1 is the standard enterprises branch. Walk copies these arcs to the start of its path
// and adds the root's subId behind them.
const u32 g_au32SnmpPrefix[SNMP_PREFIX_LEN] = {1, 3, 6, 1, 4, 1, ZEV_SNMP_ENTERPRISE, 6};

SnmpScalarDesc g_snmpScalarDescs[SNMP_MAX_SCALARS];
u16 g_snmpScalarCount;
SnmpTableDesc g_snmpTableDescs[SNMP_MAX_TABLES];
// While a table is open this is the index of its slot, not yet counted; NextNode raises it after
// the last column. g_snmpTrapCount works the same way for notifications.
u16 g_snmpTableCount;
SnmpTrapDesc g_snmpTrapDescs[SNMP_MAX_TRAPS_DESC];
u16 g_snmpTrapCount;

namespace {

/* Indents of the MIB text: clauses, "FROM" lines, enumeration lines. */
const char kIndent[] = "                                             ";            /* 45 */
const char kFromIndent[] = "                                                 ";    /* 49 */
const char kEnumIndent[] = "                                                     ";/* 53 */
const char kDate[] = "201210240000Z";

// The position in these three lists is the number stored in the data file, so reordering one
// changes the MIB text. A number past the end is written as an empty text.
const char *const kSyntaxNames[] = {"INTEGER", "Integer32", "Unsigned32", "OCTET STRING", "RowStatus"};
const char *const kAccessNames[] = {"read-only", "read-write", "read-create"};
const char *const kStatusNames[] = {"current", "deprecated", "obsolete"};

const char *SyntaxName(u32 u32Syntax) { return u32Syntax < 5 ? kSyntaxNames[u32Syntax] : ""; }
const char *AccessName(u32 u32Access) { return u32Access < 3 ? kAccessNames[u32Access] : ""; }
const char *StatusName(u32 u32Status) { return u32Status < 3 ? kStatusNames[u32Status] : ""; }

// Cuts the text to uSize - 1 bytes and terminates it. uSize must be at least 1, because 0 would
// wrap in the subtraction.
void CopyText(char *pszDst, size_t uSize, const char *pszSrc)
{
    size_t uLen = strnlen(pszSrc, uSize - 1);
    memcpy(pszDst, pszSrc, uLen);
    pszDst[uLen] = '\0';
}

// Writes the import list, in which the semicolon after the last FROM ends the whole clause. A
// further import has to go before it.
void WriteHeader(FILE *pFile)
{
    fprintf(pFile, "IVRA-MIB DEFINITIONS ::= BEGIN\n");
    fprintf(pFile, "%sIMPORTS\n", kIndent);
    fprintf(pFile, "%stolvarUtility\n", kIndent);
    fprintf(pFile, "%sFROM TOLVAR-MIB\n", kFromIndent);
    fprintf(pFile, "%sOBJECT-GROUP, NOTIFICATION-GROUP\n", kIndent);
    fprintf(pFile, "%sFROM SNMPv2-CONF\n", kFromIndent);
    fprintf(pFile, "%sInteger32, Unsigned32, OBJECT-TYPE, MODULE-IDENTITY, NOTIFICATION-TYPE\n", kIndent);
    fprintf(pFile, "%sFROM SNMPv2-SMI\n", kFromIndent);
    fprintf(pFile, "%sTEXTUAL-CONVENTION\n", kIndent);
    fprintf(pFile, "%sFROM SNMPv2-TC;\n", kFromIndent);
    fprintf(pFile, "\n");
}

// SMIv2 wants the module identity directly after the imports, so Walk calls this before any other
// definition. The root node supplies its name and last arc.
void WriteModuleIdentity(FILE *pFile, const SnmpMibNode *pRoot)
{
    const SnmpProductTexts *pstTexts = SnmpGetProductTexts();
    fprintf(pFile, "%s MODULE-IDENTITY\n", pRoot->name);
    fprintf(pFile, "%sLAST-UPDATED \"%s\"\n", kIndent, kDate);
    fprintf(pFile, "%sORGANIZATION \"%s\"\n", kIndent, pstTexts->pszOrganization);
    fprintf(pFile, "%sCONTACT-INFO \"%s\"\n", kIndent, pstTexts->pszContact);
    fprintf(pFile, "%sDESCRIPTION \n", kIndent);
    fprintf(pFile,
            "%s\"IVRA MIB defines MIB objects which provides load and backup management, patch management NMS "
            "interfaces.\n",
            kIndent);
    fprintf(pFile, "%sThe current version is v1.01\"\n", kIndent);
    fprintf(pFile, "%sREVISION \"%s\"\n", kIndent, kDate);
    fprintf(pFile, "%sDESCRIPTION \n", kIndent);
    fprintf(pFile, "%s\"Tolvar ivra mib v1.00\"\n", kIndent);
    fprintf(pFile, "::= { tolvarUtility ");
    fprintf(pFile, "%d }\n", pRoot->subId);
    fprintf(pFile, "\n");
}

// Both lists end with a null pointer, and the loops look one element ahead to find the last: it
// gets the closing quote in a description and loses the comma in an enumeration. A description of
// three lines thus opens its quote on the first and closes it on the third.
void WriteConvention(FILE *pFile, const char *pszName, const char *const *ppszDescription, const char *pszSyntax,
                     const char *const *ppszEnum)
{
    fprintf(pFile, "%s ::= TEXTUAL-CONVENTION\n", pszName);
    fprintf(pFile, "%sSTATUS current\n", kIndent);
    fprintf(pFile, "%sDESCRIPTION \n", kIndent);
    if (ppszDescription == nullptr) {
        fprintf(pFile, "%s\"Description.\"\n", kIndent);
    } else {
        for (u32 i = 0; ppszDescription[i] != nullptr; ++i) {
            fprintf(pFile, "%s%s%s%s\n", kIndent, i == 0 ? "\"" : "", ppszDescription[i],
                    ppszDescription[i + 1] == nullptr ? "\"" : "");
        }
    }
    fprintf(pFile, "%sSYNTAX %s\n", kIndent, pszSyntax);
    if (ppszEnum != nullptr) {
        fprintf(pFile, "%s{\n", kIndent);
        for (u32 i = 0; ppszEnum[i] != nullptr; ++i) {
            fprintf(pFile, "%s%s%s\n", kEnumIndent, ppszEnum[i], ppszEnum[i + 1] != nullptr ? "," : "");
        }
        fprintf(pFile, "%s}\n", kIndent);
    }
    fprintf(pFile, "\n");
}

// These types are defined inside the module, which is why WriteHeader imports just the
// TEXTUAL-CONVENTION macro from SNMPv2-TC.
void WriteConventions(FILE *pFile)
{
    static const char *const kRowStatus[] = {"active(1)",        "notInService(2)", "notReady(3)",
                                             "createAndGo(4)",   "createAndWait(5)", "destroy(6)", nullptr};
    static const char *const kRunStatus[] = {"unknow(1)", "normal(2)", "alarm(3)", nullptr};
    static const char *const kRunText[] = {"(1) unknown - status has not yet been defined",
                                           "(2) normal - there are no activated alarms", "(3) alarm - alarm status",
                                           nullptr};
    static const char *const kTruth[] = {"true(1)", "flase(2)", nullptr};
    fprintf(pFile, "\n");
    WriteConvention(pFile, "DisplayString", nullptr, "OCTET STRING (SIZE (1..64))", nullptr);
    WriteConvention(pFile, "RowStatus", nullptr, "INTEGER", kRowStatus);
    WriteConvention(pFile, "DateAndTime", nullptr, "OCTET STRING (SIZE (8..11))", nullptr);
    WriteConvention(pFile, "RunStatus", kRunText, "INTEGER", kRunStatus);
    WriteConvention(pFile, "MeasuresRange", nullptr, "Integer32", nullptr);
    WriteConvention(pFile, "TruthValue", nullptr, "INTEGER", kTruth);
}

/* The entry name of a table: its name up to "Table" (else "table", else whole) + "Entry". */
void EntryName(const char *pszTable, char *pszEntry, size_t uSize)
{
    // strstr finds the first hit, so the name is cut at its earliest "Table" even when more text
    // follows. The longest node name has 63 characters and becomes 68 with "Entry", which fits the
    // callers' 80 bytes.
    const char *pszCut = strstr(pszTable, "Table");
    if (pszCut == nullptr) {
        pszCut = strstr(pszTable, "table");
    }
    size_t uLen = (pszCut != nullptr) ? static_cast<size_t>(pszCut - pszTable) : strlen(pszTable);
    snprintf(pszEntry, uSize, "%.*sEntry", static_cast<int>(uLen), pszTable);
}

// Writes the range text in the form its syntax needs: as the enumeration list in braces for
// INTEGER, as a size for octets, where "1..64" gives "OCTET STRING (SIZE (1..64))", and as a plain
// range for the rest, such as "Integer32 (0..100)".
void WriteSyntaxLine(FILE *pFile, const SnmpMibNode *pNode)
{
    bool bText = SnmpTextIsSet(pNode->rangeText) != 0;
    if (pNode->syntax == SNMP_SYNTAX_INTEGER) {
        if (bText) {
            fprintf(pFile, "INTEGER\n{\n%s\n}\n", pNode->rangeText);
        } else {
            fprintf(pFile, "INTEGER\n{\n}\n");
        }
    } else if (pNode->syntax == SNMP_SYNTAX_OCTETS) {
        if (bText) {
            fprintf(pFile, "%s (%s(%s))\n", SyntaxName(pNode->syntax), "SIZE ", pNode->rangeText);
        } else {
            fprintf(pFile, "%s\n", SyntaxName(pNode->syntax));
        }
    } else if (bText) {
        fprintf(pFile, "%s (%s)\n", SyntaxName(pNode->syntax), pNode->rangeText);
    } else {
        fprintf(pFile, "%s\n", SyntaxName(pNode->syntax));
    }
}

}  // namespace

// Kinds 0 to 11 other than 2, 5 and 9 are plain. AddObject copies a node's default text for the
// remaining kinds, including 12 and above, and leaves the text of a plain one empty.
u16 IsPlainKind(u32 u32Kind) { return (u32Kind <= 11 && u32Kind != 2 && u32Kind != 5 && u32Kind != 9) ? 1 : 0; }
u16 IsEquipBoundKind(u32 u32Kind) { return (u32Kind == 3 || u32Kind == 4) ? 1 : 0; }

// Compares whole names with case and returns the first match. During a walk it sees just the
// scalars added so far, so a notification can refer to a scalar that stands before it in the tree.
s32 FindScalarByName(const char *pszName)
{
    for (u32 s = 0; s < g_snmpScalarCount && s < SNMP_MAX_SCALARS; ++s) {
        if (strcmp(g_snmpScalarDescs[s].name, pszName) == 0) {
            return static_cast<s32>(s);
        }
    }
    return -1;
}

u16 FindColumnByName(const char *pszName, u16 *pu16Table, u16 *pu16Column)
{
    // Runs over the whole array instead of g_snmpTableCount; unused entries have a column count of
    // 0 from the clearing and are passed over. The outputs are written on a match only.
    for (u32 t = 0; t < SNMP_MAX_TABLES; ++t) {
        const SnmpTableDesc &stTable = g_snmpTableDescs[t];
        for (u32 c = 0; c < stTable.columnCount && c < SNMP_MAX_COLUMNS; ++c) {
            if (strcmp(stTable.columns[c].name, pszName) == 0) {
                *pu16Table = static_cast<u16>(t);
                *pu16Column = static_cast<u16>(c);
                return 0;
            }
        }
    }
    return 1;
}

// The descriptors are global, so constructing another instance empties the results of an earlier
// walk.
CSnmpAgentMibInit::CSnmpAgentMibInit() { ClearTables(); }

void CSnmpAgentMibInit::ClearTables()
{
    // Zeroing matters beyond the three counts: AddObject appends at columnCount and objectCount
    // inside the entries and leaves the text of plain kinds untouched.
    memset(g_snmpScalarDescs, 0, sizeof(g_snmpScalarDescs));
    memset(g_snmpTableDescs, 0, sizeof(g_snmpTableDescs));
    memset(g_snmpTrapDescs, 0, sizeof(g_snmpTrapDescs));
    g_snmpScalarCount = 0;
    g_snmpTableCount = 0;
    g_snmpTrapCount = 0;
}

u16 CSnmpAgentMibInit::CreateMib()
{
    u16 u16Ret = m_cCfgParse.Load();
    if (u16Ret != 0) {
        SNMP_LOG("SnmpAgent::Init Bin File Failed!");
        return u16Ret;
    }
    const char *pszLogDir = getenv("IVRA_LOG_DIR");
    if (pszLogDir == nullptr) {
        // Walk releases the tree on success and on failure, so the exits before it have to do so
        // themselves.
        m_cCfgParse.Free();
        return IVRA_ERR_SNMP_NO_LOG_DIR;
    }
    char szPath[256];
    // No separator is put before "log/", so IVRA_LOG_DIR has to end with a slash: "/x/" leads to a
    // file under /x/log/.
    snprintf(szPath, sizeof(szPath), "%slog/%s", pszLogDir, SNMP_MIB_TEXT_NAME);
    FILE *pFile = BRD_FOpen(szPath, "w+");
    if (pFile == nullptr) {
        m_cCfgParse.Free();
        SNMP_LOG("SnmpAgent::Create Mib File Failed!");
        return IVRA_ERR_SNMP_CREATE;
    }
    // The file is closed whatever the walk returns; after an error it holds the text written up to
    // that point, without the final END.
    u16Ret = Walk(pFile);
    fclose(pFile);
    return u16Ret;
}

// Runs the same walk over bytes in memory. pFile stays the caller's and is not closed here.
u16 CSnmpAgentMibInit::CreateMibFromBytes(const u8 *pu8Data, u32 u32Len, FILE *pFile)
{
    u16 u16Ret = m_cCfgParse.LoadBytes(pu8Data, u32Len);
    if (u16Ret != 0) {
        SNMP_LOG("SnmpAgent::Init Bin File Failed!");
        return u16Ret;
    }
    return Walk(pFile);
}

// Each node passes through the loop on entry, when it is marked visited and its children or next
// sibling follow. A node with children is met again on the way up, when its arcs are taken off the
// path. Reaching the root ends the walk with success. The tree is freed on either outcome, so node
// pointers must not be kept.
u16 CSnmpAgentMibInit::Walk(FILE *pFile)
{
    memcpy(m_au32Path, g_au32SnmpPrefix, sizeof(g_au32SnmpPrefix));
    m_u32Depth = SNMP_PREFIX_LEN;
    m_u16Columns = 0;
    m_u8Objects = 0;
    m_u32InTable = 0;
    m_u32InNotify = 0;
    WriteHeader(pFile);

    SnmpMibNode *pRoot = m_cCfgParse.GetNodes();
    WriteModuleIdentity(pFile, pRoot);
    WriteConventions(pFile);
    // The root's arc stays on the path for the whole walk, as the root itself is not climbed back
    // through.
    m_au32Path[m_u32Depth++] = pRoot->subId;
    SnmpMibNode *pNode = pRoot->firstChild;
    /* each node is entered once and climbed back to once: a bound that no
     * tree reaches ends a walk of a malformed one */
    u32 u32Steps = 4u * (m_cCfgParse.GetNodeCount() + SNMP_MAX_CHILD_BLOCKS * SNMP_MAX_CHILDREN) + 16u;
    u16 u16Ret = 0;
    for (;;) {
        // Null comes from a table or notification without children, or from a climb to a missing
        // parent.
        if (pNode == nullptr || u32Steps-- == 0) {
            u16Ret = IVRA_ERR_SNMP_NULL;
            break;
        }
        // Tested before the visited flag, because the root is never marked and would otherwise be
        // entered as an ordinary node.
        if (pNode->nodeKind == SNMP_NODE_ROOT) {
            break;
        }
        if (pNode->visited != 0) {
            // A table put two arcs on the path, its own and the entry's 1, other nodes one. With
            // the table's parent at depth 9, its columns are at depth 11 and the climb returns to
            // 9. The lower bound keeps prefix and root arc in place.
            u32 u32Arcs = (pNode->nodeKind == SNMP_NODE_TABLE) ? 2u : 1u;
            m_u32Depth = (m_u32Depth > SNMP_PREFIX_LEN + u32Arcs) ? m_u32Depth - u32Arcs : SNMP_PREFIX_LEN + 1;
            pNode = NextNode(pNode);
            continue;
        }
        pNode->visited = 1;
        /* every identifier fits its 128 arcs: a column instance adds two more */
        if (m_u32Depth + 4 > SNMP_OID_MAX) {
            u16Ret = IVRA_ERR_SNMP_LIMIT;
            break;
        }
        if (pNode->nodeKind == SNMP_NODE_TABLE) {
            // The flag is cleared when NextNode leaves the last column, so a table met before that
            // lies inside another one. One open table is all that the single slot and flag can
            // describe.
            if (m_u32InTable != 0) {
                u16Ret = IVRA_ERR_SNMP_NESTED_TABLE;
                break;
            }
            if (g_snmpTableCount >= SNMP_MAX_TABLES) {
                u16Ret = IVRA_ERR_SNMP_LIMIT;
                break;
            }
            WriteNode(pFile, pNode);
            // The slot is filled but not counted yet, so AddObject reaches the same entry for the
            // columns that follow.
            SnmpTableDesc &stTable = g_snmpTableDescs[g_snmpTableCount];
            memcpy(stTable.oid, m_au32Path, m_u32Depth * sizeof(u32));
            stTable.oid[m_u32Depth] = pNode->subId;
            // The length ends with the table's own arc; the 1 of the entry is stored behind it,
            // outside the length.
            stTable.oidLen = static_cast<u16>(m_u32Depth + 1);
            stTable.oid[m_u32Depth + 1] = 1;
            stTable.rowSource = pNode->sourceKind;
            stTable.desc = {pNode->binding.au16Words[0], pNode->binding.au16Words[1], pNode->binding.au16Words[2]};
            m_u32InTable = 1;
            m_au32Path[m_u32Depth++] = pNode->subId;
            m_au32Path[m_u32Depth++] = 1;
            pNode = pNode->firstChild;
        } else if (pNode->nodeKind == SNMP_NODE_OBJECT) {
            // Objects below a notification are references to objects defined elsewhere. Their
            // names already stand in its OBJECTS clause, and a second definition would duplicate
            // the identifier.
            if (m_u32InNotify == 0) {
                WriteNode(pFile, pNode);
            }
            u16 u16Add = AddObject(pNode);
            if (u16Add != 0) {
                u16Ret = u16Add;
                break;
            }
            // Has to follow AddObject: for a last child, NextNode clears the table or notification
            // flag by which AddObject decides where the object belongs.
            pNode = NextNode(pNode);
            // A scalar, table or trap count that reaches its array size ends the walk, so one
            // entry stays unused. The column number is already back to 0 here when the table has
            // just been closed.
            if (g_snmpScalarCount > SNMP_MAX_SCALARS - 1 || g_snmpTableCount > SNMP_MAX_TABLES - 1 ||
                m_u16Columns > SNMP_MAX_COLUMNS - 1 || g_snmpTrapCount > SNMP_MAX_TRAPS_DESC - 1) {
                u16Ret = IVRA_ERR_SNMP_LIMIT;
                break;
            }
        } else if (pNode->nodeKind == SNMP_NODE_NOTIFY) {
            if (m_u32InNotify != 0) {
                u16Ret = IVRA_ERR_SNMP_NESTED_NOTIFY;
                break;
            }
            if (g_snmpTrapCount >= SNMP_MAX_TRAPS_DESC) {
                u16Ret = IVRA_ERR_SNMP_LIMIT;
                break;
            }
            WriteNode(pFile, pNode);
            SnmpTrapDesc &stTrap = g_snmpTrapDescs[g_snmpTrapCount];
            memcpy(stTrap.oid, m_au32Path, m_u32Depth * sizeof(u32));
            // The notification's own arc is stored at oid[oidLen], one past the counted length, as
            // for scalars. A reader that needs the full identifier has to take oidLen + 1 arcs.
            stTrap.oid[m_u32Depth] = pNode->subId;
            stTrap.oidLen = static_cast<u16>(m_u32Depth);
            stTrap.binding = pNode->binding;
            m_u32InNotify = 1;
            m_au32Path[m_u32Depth++] = pNode->subId;
            pNode = pNode->firstChild;
        } else {
            WriteNode(pFile, pNode);
            m_au32Path[m_u32Depth++] = pNode->subId;
            // A childless node is not climbed back to, so the arc just added must be removed at
            // once, or its siblings would get identifiers one level too deep.
            if (pNode->firstChild != nullptr) {
                pNode = pNode->firstChild;
            } else {
                --m_u32Depth;
                pNode = NextNode(pNode);
            }
        }
    }
    // The descriptors added before the error remain in the global arrays; a caller must go by the
    // return code and not by the counts.
    if (u16Ret != 0) {
        m_cCfgParse.Free();
        SNMP_LOG("SnmpAgent::Creae Mib Oid Failed!");
        return u16Ret;
    }
    fprintf(pFile, "END\n");
    m_cCfgParse.Free();
    return 0;
}

// Returns the next sibling or, after the last child, the parent, which is already visited and so
// makes Walk climb. Leaving a table or notification is noticed only here: its flag is cleared and
// its count raised, which turns the open slot into a finished entry.
SnmpMibNode *CSnmpAgentMibInit::NextNode(SnmpMibNode *pNode)
{
    if (pNode->nextSibling != nullptr) {
        return pNode->nextSibling;
    }
    SnmpMibNode *pParent = pNode->parent;
    if (pParent != nullptr && pParent->nodeKind == SNMP_NODE_TABLE && m_u32InTable != 0) {
        m_u32InTable = 0;
        ++g_snmpTableCount;
        m_u16Columns = 0;
    } else if (pParent != nullptr && pParent->nodeKind == SNMP_NODE_NOTIFY && m_u32InNotify != 0) {
        m_u32InNotify = 0;
        ++g_snmpTrapCount;
        m_u8Objects = 0;
    }
    return pParent;
}

// The open container decides the target: a column of the current table, an object of the current
// trap, or else a new scalar. The return is 0 or a limit error that ends the walk.
u16 CSnmpAgentMibInit::AddObject(const SnmpMibNode *pNode)
{
    if (m_u32InTable != 0) {
        SnmpTableDesc &stTable = g_snmpTableDescs[g_snmpTableCount];
        if (stTable.columnCount >= SNMP_MAX_COLUMNS) {
            return IVRA_ERR_SNMP_LIMIT;
        }
        SnmpColumnDesc &stCol = stTable.columns[stTable.columnCount++];
        stCol.subId = pNode->subId;
        stCol.access = pNode->access;
        stCol.syntax = pNode->syntax;
        stCol.status = pNode->status;
        stCol.sourceKind = pNode->sourceKind;
        // A column keeps the whole binding, since source kinds 9 and 30 look up words by row;
        // scalars and tables keep the first three.
        stCol.binding = pNode->binding;
        CopyText(stCol.name, sizeof(stCol.name), pNode->name);
        if (IsPlainKind(pNode->sourceKind) == 0) {
            CopyText(stCol.text, sizeof(stCol.text), pNode->defaultText);
        }
        m_u16Columns = stTable.columnCount;
        return 0;
    }
    if (m_u32InNotify != 0) {
        SnmpTrapDesc &stTrap = g_snmpTrapDescs[g_snmpTrapCount];
        SnmpTrapObject stObject{};
        // Scalars are searched first, so a name shared by a scalar and a column refers to the
        // scalar. The first number of the stored object tells them apart: 0 is followed by a
        // scalar index, 1 by table and column.
        s32 s32Scalar = FindScalarByName(pNode->name);
        u16 u16Table = 0;
        u16 u16Column = 0;
        if (s32Scalar >= 0) {
            stObject = {0, static_cast<u16>(s32Scalar), 0};
        } else if (FindColumnByName(pNode->name, &u16Table, &u16Column) == 0) {
            stObject = {1, u16Table, u16Column};
        } else {
            return 0;   /* found nowhere: the trap carries the others */
        }
        // Too many objects are no error: the surplus is logged and skipped and the walk goes on.
        // The MIB text still names it, as the OBJECTS clause was written from the child list
        // before.
        if (stTrap.objectCount >= SNMP_MAX_TRAP_OBJECTS) {
            SNMP_LOG("notification %u: more than %u objects, %s left out", g_snmpTrapCount, SNMP_MAX_TRAP_OBJECTS,
                     pNode->name);
            return 0;
        }
        stTrap.objects[stTrap.objectCount++] = stObject;
        ++m_u8Objects;
        return 0;
    }
    if (g_snmpScalarCount >= SNMP_MAX_SCALARS) {
        return IVRA_ERR_SNMP_LIMIT;
    }
    SnmpScalarDesc &stScalar = g_snmpScalarDescs[g_snmpScalarCount];
    memcpy(stScalar.oid, m_au32Path, m_u32Depth * sizeof(u32));
    // The length leaves out the scalar's own arc. Directly under the root, with a prefix of 8
    // arcs, the depth is 9: oidLen is 9 and the subId stands at oid[9].
    stScalar.oidLen = static_cast<u16>(m_u32Depth);
    stScalar.oid[m_u32Depth] = pNode->subId;
    stScalar.access = pNode->access;
    stScalar.syntax = pNode->syntax;
    stScalar.status = pNode->status;
    stScalar.sourceKind = pNode->sourceKind;
    stScalar.desc = {pNode->binding.au16Words[0], pNode->binding.au16Words[1], pNode->binding.au16Words[2]};
    CopyText(stScalar.name, sizeof(stScalar.name), pNode->name);
    if (IsPlainKind(pNode->sourceKind) == 0) {
        CopyText(stScalar.text, sizeof(stScalar.text), pNode->defaultText);
    }
    ++g_snmpScalarCount;
    return 0;
}

// Prints one node's definition and does not descend; for notifications and tables it reads the
// children ahead to list them. Names and descriptions are written as they stand in the tree,
// without quoting.
void CSnmpAgentMibInit::WriteNode(FILE *pFile, const SnmpMibNode *pNode)
{
    const SnmpMibNode *pParent = pNode->parent;
    switch (pNode->nodeKind) {
        case SNMP_NODE_TABLE:
            WriteTable(pFile, pNode);
            break;
        case SNMP_NODE_OBJECT: {
            fprintf(pFile, "%s OBJECT-TYPE\n", pNode->name);
            fprintf(pFile, "SYNTAX ");
            WriteSyntaxLine(pFile, pNode);
            fprintf(pFile, "MAX-ACCESS %s\n", AccessName(pNode->access));
            fprintf(pFile, "STATUS %s\n", StatusName(pNode->status));
            fprintf(pFile, "DESCRIPTION\n");
            fprintf(pFile, "\"%s\"\n", pNode->description);
            fprintf(pFile, " ::= ");
            if (pParent != nullptr) {
                // In SMI a column hangs below the entry and not the table, so the parent's name is
                // turned into the entry name that WriteTable has already defined.
                if (pParent->nodeKind == SNMP_NODE_TABLE) {
                    char szEntry[80];
                    EntryName(pParent->name, szEntry, sizeof(szEntry));
                    fprintf(pFile, "{ %s %d }\n", szEntry, pNode->subId);
                } else {
                    fprintf(pFile, "{ %s %d }\n", pParent->name, pNode->subId);
                }
            }
            fprintf(pFile, "\n");
            break;
        }
        case SNMP_NODE_NOTIFY: {
            fprintf(pFile, "%s NOTIFICATION-TYPE\n", pNode->name);
            fprintf(pFile, "OBJECTS ");
            fprintf(pFile, "{ ");
            for (const SnmpMibNode *pChild = pNode->firstChild; pChild != nullptr; pChild = pChild->nextSibling) {
                fprintf(pFile, "%s%s", pChild->name, pChild->nextSibling != nullptr ? "," : "");
            }
            fprintf(pFile, "}\n");
            fprintf(pFile, "STATUS %s\n", StatusName(pNode->status));
            fprintf(pFile, "DESCRIPTION\n");
            fprintf(pFile, "\n\"%s\"\n", pNode->description);
            fprintf(pFile, " ::= ");
            if (pParent != nullptr) {
                fprintf(pFile, "{ %s %d }\n", pParent->name, pNode->subId);
            }
            fprintf(pFile, "\n");
            break;
        }
        default:
            fprintf(pFile, "%s OBJECT IDENTIFIER ::= ", pNode->name);
            if (pParent != nullptr) {
                fprintf(pFile, "{ %s %d }\n", pParent->name, pNode->subId);
                fprintf(pFile, "\n");
            }
            break;
    }
}

// A table needs three definitions: the table itself, its entry with the index, and the sequence
// type that lists the columns. The columns' own definitions follow later, when Walk reaches them.
void CSnmpAgentMibInit::WriteTable(FILE *pFile, const SnmpMibNode *pNode)
{
    char szEntry[80];
    EntryName(pNode->name, szEntry, sizeof(szEntry));
    char szType[80];
    snprintf(szType, sizeof(szType), "%s", szEntry);
    // ASN.1 type names begin with a capital and value names with a small letter, so "alarmTable"
    // gives the entry "alarmEntry" of type "AlarmEntry".
    if (szType[0] >= 'a' && szType[0] <= 'z') {
        szType[0] = static_cast<char>(szType[0] - 'a' + 'A');
    }
    const auto NotAccessible = [&]() {
        fprintf(pFile, "MAX-ACCESS not-accessible\n");
        fprintf(pFile, "%sSTATUS current\n", kIndent);
        fprintf(pFile, "%sDESCRIPTION\n", kIndent);
    };
    fprintf(pFile, "%s OBJECT-TYPE\n", pNode->name);
    fprintf(pFile, "SYNTAX SEQUENCE OF ");
    fprintf(pFile, "%s\n", szType);
    NotAccessible();
    fprintf(pFile, "\"%s\"\n", pNode->description);
    fprintf(pFile, " ::= ");
    if (pNode->parent == nullptr) {
        return;
    }
    fprintf(pFile, "{ %s %d }\n", pNode->parent->name, pNode->subId);
    fprintf(pFile, "\n");
    fprintf(pFile, "%s", szEntry);
    fprintf(pFile, " OBJECT-TYPE\n");
    fprintf(pFile, "SYNTAX %s\n", szType);
    NotAccessible();
    fprintf(pFile, "\"%s\"\n", pNode->description);
    fprintf(pFile, "INDEX ");
    const SnmpMibNode *pFirst = pNode->firstChild;
    // Without a first column there is no index to name; the text breaks off, and Walk then ends
    // with an error on the null child.
    if (pFirst == nullptr) {
        return;
    }
    // The first column is the table's single index, so the order of the children in the data file
    // matters.
    fprintf(pFile, "{ %s }\n", pFirst->name);
    fprintf(pFile, " ::= ");
    // The fixed 1 matches the arc that Walk puts on the path between a table and its columns.
    fprintf(pFile, "{ %s 1 }\n", pNode->name);
    fprintf(pFile, "\n");
    fprintf(pFile, "%s", szType);
    fprintf(pFile, " ::= ");
    fprintf(pFile, "SEQUENCE {\n");
    for (const SnmpMibNode *pCol = pFirst; pCol != nullptr; pCol = pCol->nextSibling) {
        fprintf(pFile, "%s", pCol->name);
        fprintf(pFile, "\n ");
        // Just the base syntax goes into the sequence; the range follows in the column's own
        // definition.
        fprintf(pFile, "%s", SyntaxName(pCol->syntax));
        if (pCol->nextSibling != nullptr) {
            fprintf(pFile, ",");
        }
        fprintf(pFile, "\n");
    }
    fprintf(pFile, "}\n");
    fprintf(pFile, "\n");
}
