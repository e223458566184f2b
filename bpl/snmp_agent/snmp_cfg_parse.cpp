/*
 * The typed table file reader and the tree of the SNMP data file (see
 * snmp_cfg_parse.h).
 */
#include "snmp_cfg_parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Loads a typed table file into one buffer, proves its offsets once, and turns the records of the
// SNMP table into a linked tree of nodes. Load and LoadBytes open a local CDbfParse and hand it to
// LoadFrom, which checks the layout, fills one node per record and then links the nodes by record
// number. The table accessors rely on Check having accepted the buffer. Nodes hold copies of their
// texts, so the tree outlives the buffer. LoadFrom drops the old tree first, and a failure after
// that leaves an empty tree.
#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kHeadLen = 22;
// A directory entry is a 24-byte name and five 32-bit words: data offset, field descriptor offset,
// field count, record size and record count; 24 + 5 * 4 = 44.
constexpr u32 kEntryLen = 44;
// A descriptor ends with its type name, 12 bytes from offset 24.
constexpr u32 kFieldLen = 36;
// The limit keeps the length, and the length plus one, well inside 32 bits.
constexpr u32 kMaxFileLen = 64u * 1024u * 1024u;
// Characters of one binding item that are looked at; the rest of a longer item is ignored.
constexpr u32 kMaxBindingItem = 15;
// A field added to SnmpMibNode at or after parent would be missing from the copies that
// LinkChildren makes.
constexpr u32 kLinkedBytes = offsetof(SnmpMibNode, parent);   /* a node's bytes before its three links */

// A type name as it stands in a field descriptor, and the bytes such a field takes in a record.
struct DbfType {
    const char *pszName;
    u32 u32Size;
};
/* Looked up in this order; a name not in the list counts one byte. */
const DbfType kDbfTypeSizes[] = {
    {"UINT32", 4}, {"INT32", 4}, {"FLOAT32", 4}, {"BYTE", 4}, {"HEX16", 2},
    {"CHAR", 1},   {"CHAR*", 4}, {"CHAR**", 4},  {"CHAR***", 4}, {"UNION32", 8},
};

// Names are compared exactly, with upper and lower case distinct. CHAR* counts four bytes because
// the record holds a file offset there, not a pointer.
u32 TypeSize(const char *pszType)
{
    for (const DbfType &t : kDbfTypeSizes) {
        if (strcmp(t.pszName, pszType) == 0) {
            return t.u32Size;
        }
    }
    return 1;
}

// Puts the value together from single bytes, low byte first, so it depends on neither the
// alignment of p nor the host's byte order: 2C 01 00 00 gives 300.
u32 GetU32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
u16 GetU16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

/* A name field of n bytes as a terminated text, or "" when it has no terminator. */
void NameOf(const u8 *p, u32 n, char *pszOut)
{
    // The copy below includes the terminator, so pszOut needs room for n bytes. A name that fills
    // all 24 bytes of its field counts as having none.
    const void *pEnd = memchr(p, '\0', n);
    if (pEnd == nullptr) {
        pszOut[0] = '\0';
        return;
    }
    memcpy(pszOut, p, static_cast<const u8 *>(pEnd) - p + 1);
}

// The sum is made in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass. Even the
// product of two 32-bit counts plus a 32-bit offset stays below 2^64, provided the caller widens a
// factor before multiplying.
bool Fits(u64 u64At, u64 u64Len, u32 u32Total) { return u64At + u64Len <= u32Total; }

// Cuts a long text and always terminates the copy: a destination of 8 bytes takes at most 7
// characters. uSize must be at least 1.
void CopyText(char *pszDst, size_t uSize, const char *pszSrc)
{
    size_t uLen = strnlen(pszSrc, uSize - 1);
    memcpy(pszDst, pszSrc, uLen);
    pszDst[uLen] = '\0';
}

// The -1 for any other character is what ends a number in SnmpParseBindingList.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

/* ---- the table file ---- */

CDbfParse::~CDbfParse() { (void)Close(); }

// Returns 2 when the file cannot be opened, 1 when it cannot be measured, held or read in full,
// and otherwise the result of Check. Anything opened before is closed first, so the object can be
// used again.
u16 CDbfParse::Open(const char *pszPath)
{
    (void)Close();
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return 2;
    }
    if (fseek(pFile, 0, SEEK_END) != 0) {
        fclose(pFile);
        return 1;
    }
    long lLen = ftell(pFile);
    // ftell reports failure as a negative number, so the sign is tested before the cast to
    // unsigned.
    if (lLen < 0 || static_cast<unsigned long>(lLen) > kMaxFileLen || fseek(pFile, 0, SEEK_SET) != 0) {
        fclose(pFile);
        return 1;
    }
    m_u32Len = static_cast<u32>(lLen);
    m_pu8Buf = new (std::nothrow) u8[m_u32Len + 1];
    if (m_pu8Buf == nullptr || fread(m_pu8Buf, 1, m_u32Len, pFile) != m_u32Len) {
        fclose(pFile);
        (void)Close();
        return 1;
    }
    fclose(pFile);
    return Check();
}

// Works on its own copy, so the caller may release its bytes after the call. A length of 0 skips
// the copy and is then refused by Check as shorter than the head.
u16 CDbfParse::OpenBytes(const u8 *pu8Data, u32 u32Len)
{
    (void)Close();
    m_u32Len = u32Len;
    m_pu8Buf = new (std::nothrow) u8[u32Len + 1];
    if (m_pu8Buf == nullptr) {
        return 1;
    }
    if (u32Len > 0) {
        memcpy(m_pu8Buf, pu8Data, u32Len);
    }
    return Check();
}

// Every offset the accessors follow later is tested here, which is why they do no range checks on
// table data. It returns 4 for a bad head or end mark and 6 for something that reaches outside the
// file; each refusal also closes the buffer.
u16 CDbfParse::Check()
{
    if (m_u32Len < kHeadLen) {
        (void)Close();
        return 4;
    }
    u32 u32End = GetU32(m_pu8Buf + 14);
    // The test for at least 2 comes first because the end mark is read at the two bytes before the
    // end offset: for 500, bytes 498 and 499 must be 0x0D. Bytes after the end offset are
    // tolerated.
    if (u32End < 2 || u32End > m_u32Len || m_pu8Buf[u32End - 1] != 0x0D || m_pu8Buf[u32End - 2] != 0x0D) {
        (void)Close();
        return 4;
    }
    m_u16TableCount = GetU16(m_pu8Buf + 5);
    m_u16SecondCount = GetU16(m_pu8Buf + 7);
    // The directory must lie inside the buffer before an entry is read; one table needs 22 + 44 =
    // 66 bytes.
    if (!Fits(kHeadLen, static_cast<u64>(kEntryLen) * m_u16TableCount, m_u32Len)) {
        (void)Close();
        return 6;
    }
    for (u32 t = 0; t < m_u16TableCount; ++t) {
        const u8 *pEntry = m_pu8Buf + kHeadLen + t * kEntryLen;
        u32 u32Data = GetU32(pEntry + 24);
        u32 u32Fields = GetU32(pEntry + 28);
        u32 u32FieldCount = GetU32(pEntry + 32);
        u32 u32RecordSize = GetU32(pEntry + 36);
        u32 u32RecordCount = GetU32(pEntry + 40);
        if (!Fits(u32Fields, static_cast<u64>(kFieldLen) * u32FieldCount, m_u32Len) ||
            !Fits(u32Data, static_cast<u64>(u32RecordSize) * u32RecordCount, m_u32Len)) {
            (void)Close();
            return 6;
        }
        // Position of the current field inside a record, the sum of the sizes before it: with
        // four-byte fields, field 7 starts at 28.
        u64 u64FieldAt = 0;
        for (u32 f = 0; f < u32FieldCount; ++f) {
            // One byte more than the type name and zeroed, so a name that uses all 12 bytes is
            // still terminated.
            char szType[13] = {0};
            memcpy(szType, m_pu8Buf + u32Fields + f * kFieldLen + 24, 12);
            u32 u32Size = TypeSize(szType);
            if (strcmp(szType, "CHAR*") == 0) {
                /* every text a record points at is a terminated text in the file */
                if (u64FieldAt + 4 > u32RecordSize) {
                    (void)Close();
                    return 6;
                }
                for (u32 r = 0; r < u32RecordCount; ++r) {
                    // The cast keeps the record's position in 64 bits while it is multiplied.
                    u32 u32Text = GetU32(m_pu8Buf + u32Data + static_cast<u64>(r) * u32RecordSize + u64FieldAt);
                    if (Text(u32Text) == nullptr) {
                        (void)Close();
                        return 6;
                    }
                }
            }
            u64FieldAt += u32Size;
        }
    }
    return 0;
}

// Offsets count from the start of the file. The result points into the buffer and is valid until
// Close; null means the offset is outside, or no terminator follows before the end of the buffer.
const char *CDbfParse::Text(u32 u32Offset) const
{
    if (m_pu8Buf == nullptr || u32Offset >= m_u32Len ||
        memchr(m_pu8Buf + u32Offset, '\0', m_u32Len - u32Offset) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(m_pu8Buf + u32Offset);
}

// Returns the first entry of that name, or null. The pointer leads into the buffer and ends with
// Close.
const u8 *CDbfParse::Entry(const char *pszName) const
{
    if (m_pu8Buf == nullptr) {
        return nullptr;
    }
    for (u32 t = 0; t < m_u16TableCount; ++t) {
        const u8 *pEntry = m_pu8Buf + kHeadLen + t * kEntryLen;
        char szName[25] = {0};
        NameOf(pEntry, 24, szName);
        if (strcmp(szName, pszName) == 0) {
            return pEntry;
        }
    }
    return nullptr;
}

const u8 *CDbfParse::GetTable(const char *pszName) const
{
    const u8 *pEntry = Entry(pszName);
    return (pEntry != nullptr) ? m_pu8Buf + GetU32(pEntry + 24) : nullptr;
}

// An unknown table also returns 0 and leaves *pu16Count untouched, so the caller has to preset the
// count or look the table up first; LoadFrom does both.
u16 CDbfParse::GetRecordCount(const char *pszName, u16 *pu16Count) const
{
    if (m_pu8Buf == nullptr) {
        return 1;
    }
    for (u32 t = 0; t < m_u16TableCount; ++t) {
        const u8 *pEntry = m_pu8Buf + kHeadLen + t * kEntryLen;
        char szName[25] = {0};
        NameOf(pEntry, 24, szName);
        if (strcmp(szName, pszName) == 0) {
            *pu16Count = static_cast<u16>(GetU32(pEntry + 40));
        }
    }
    return 0;
}

// On 1 neither output is written.
u16 CDbfParse::GetTableLayout(const char *pszName, u32 *pu32RecordSize, u32 *pu32FieldCount) const
{
    const u8 *pEntry = Entry(pszName);
    if (pEntry == nullptr) {
        return 1;
    }
    *pu32FieldCount = GetU32(pEntry + 32);
    *pu32RecordSize = GetU32(pEntry + 36);
    return 0;
}

const char *CDbfParse::GetFieldType(const char *pszName, u32 u32Field) const
{
    const u8 *pEntry = Entry(pszName);
    if (pEntry == nullptr || u32Field >= GetU32(pEntry + 32)) {
        return nullptr;
    }
    // The result lives in one static buffer that the next call overwrites, so it must be used or
    // copied before then.
    static char s_szType[13];
    memset(s_szType, 0, sizeof(s_szType));
    memcpy(s_szType, m_pu8Buf + GetU32(pEntry + 28) + u32Field * kFieldLen + 24, 12);
    return s_szType;
}

// May be called repeatedly: delete[] accepts null, and the table count of 0 leaves the lookups
// nothing to search.
u16 CDbfParse::Close()
{
    delete[] m_pu8Buf;
    m_pu8Buf = nullptr;
    m_u32Len = 0;
    m_u16TableCount = 0;
    return 0;
}

/* ---- texts and lists ---- */

u16 SnmpTextIsSet(const char *pszText) { return (pszText != nullptr && pszText[0] != '\0' && strcmp(pszText, "/") != 0) ? 1 : 0; }

// Decides how a record's last column is read: 1 means a default text, 0 a list of children.
// FillNode and LinkNodes both ask this function, so one column is never taken both ways.
u16 SnmpIsTextKind(u32 u32SourceKind, u32 u32NodeKind)
{
    return (u32SourceKind == 2 || u32SourceKind == 5 || (u32SourceKind >= 12 && u32SourceKind <= 29) ||
            u32NodeKind == SNMP_NODE_OBJECT)
               ? 1
               : 0;
}

// Reads the numbers between the last '[' and the next ']', or the whole text when there is no '['.
// "[0x10,2,A]" gives 16, 2 and 10. An unset text returns 0 and leaves the binding as it was; fewer
// than three items, or more than SNMP_BINDING_WORDS, is an error.
u16 SnmpParseBindingList(const char *pszText, SnmpBinding *pstBinding)
{
    if (SnmpTextIsSet(pszText) == 0) {
        return 0;
    }
    const char *pszFrom = pszText;
    const char *pszTo = pszText + strlen(pszText);
    const char *pszOpen = strrchr(pszText, '[');
    if (pszOpen != nullptr) {
        pszFrom = pszOpen + 1;
        const char *pszClose = strchr(pszFrom, ']');
        if (pszClose != nullptr) {
            pszTo = pszClose;
        }
    }
    // Collected apart and copied at the end, so an error leaves the caller's binding unchanged,
    // and words without an item are 0.
    SnmpBinding stWords{};
    u32 u32Items = 0;
    const char *p = pszFrom;
    for (;;) {
        const char *pszComma = static_cast<const char *>(memchr(p, ',', pszTo - p));
        const char *pszItemEnd = (pszComma != nullptr) ? pszComma : pszTo;
        if (u32Items >= SNMP_BINDING_WORDS) {
            return IVRA_ERR_SNMP_BINDING;
        }
        /* a hexadecimal number with or without "0x"; it ends at its first other character */
        size_t uLen = static_cast<size_t>(pszItemEnd - p);
        if (uLen > kMaxBindingItem) {
            uLen = kMaxBindingItem;
        }
        const char *q = p;
        const char *pszItemStop = p + uLen;
        if (uLen >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
            q += 2;
        }
        u32 u32Value = 0;
        // An item without a leading hex digit counts as 0, so "1,,3" gives 1, 0, 3. A blank ends a
        // number as well: "1, 2,3" also gives 1, 0, 3.
        while (q < pszItemStop && HexDigit(*q) >= 0) {
            u32Value = (u32Value << 4) | static_cast<u32>(HexDigit(*q));
            ++q;
        }
        stWords.au16Words[u32Items++] = static_cast<u16>(u32Value);
        if (pszComma == nullptr) {
            break;
        }
        p = pszComma + 1;
    }
    if (u32Items < 3) {
        return IVRA_ERR_SNMP_BINDING;
    }
    *pstBinding = stWords;
    return 0;
}

// Understands two forms: a range, where "[2,5]" gives 2, 3, 4, 5, and a plain list such as
// "7,9,12". At most four characters of each number are read, so 9999 is the highest. pu16Children
// must have room for SNMP_MAX_CHILDREN numbers.
u16 SnmpParseChildList(const char *pszText, u16 *pu16Children, u32 *pu32Count)
{
    *pu32Count = 0;
    const char *pszOpen = strchr(pszText, '[');
    if (pszOpen != nullptr) {
        char szA[5] = {0};
        char szB[5] = {0};
        const char *pszComma = strchr(pszOpen, ',');
        if (pszComma == nullptr) {
            return 1;
        }
        const char *pszClose = strchr(pszComma, ']');
        size_t uA = static_cast<size_t>(pszComma - pszOpen - 1);
        size_t uB = (pszClose != nullptr) ? static_cast<size_t>(pszClose - pszComma - 1) : strlen(pszComma + 1);
        memcpy(szA, pszOpen + 1, uA < 4 ? uA : 4);
        memcpy(szB, pszComma + 1, uB < 4 ? uB : 4);
        long lA = atol(szA);
        long lB = atol(szB);
        // A range that runs backwards, such as "[5,2]", means no children and is not an error.
        if (lB < lA) {
            return 0;
        }
        // Tested before the loop writes, since the caller's array holds no more than this.
        if (lB - lA + 1 > static_cast<long>(SNMP_MAX_CHILDREN)) {
            return 1;
        }
        for (long n = lA; n <= lB; ++n) {
            pu16Children[(*pu32Count)++] = static_cast<u16>(n);
        }
        return 0;
    }
    // The extra slot lets a full list still carry a closing 0, which is dropped below before the
    // final length test.
    u16 au16Numbers[SNMP_MAX_CHILDREN + 1];
    u32 u32Count = 0;
    const char *p = pszText;
    for (;;) {
        const char *pszComma = strchr(p, ',');
        size_t uLen = (pszComma != nullptr) ? static_cast<size_t>(pszComma - p) : strlen(p);
        char szNum[5] = {0};
        memcpy(szNum, p, uLen < 4 ? uLen : 4);
        if (u32Count > SNMP_MAX_CHILDREN) {
            return 1;
        }
        au16Numbers[u32Count++] = static_cast<u16>(atoi(szNum));
        if (pszComma == nullptr) {
            break;
        }
        p = pszComma + 1;
    }
    // A first number of 0 means no children, whatever follows it; a childless node is written as
    // "0".
    if (au16Numbers[0] == 0) {
        return 0;
    }
    // This also covers a closing comma: "7,9," reads its empty last item as 0 and yields 7, 9.
    if (au16Numbers[u32Count - 1] == 0) {
        --u32Count;   /* the last number counts only when it is not 0 */
    }
    if (u32Count > SNMP_MAX_CHILDREN) {
        return 1;
    }
    memcpy(pu16Children, au16Numbers, u32Count * sizeof(u16));
    *pu32Count = u32Count;
    return 0;
}

/* ---- the tree ---- */

void CSnmpAgentCfgParse::Free()
{
    // Each array is released through its own pointer and no link is followed, so links between the
    // node array and the blocks do not matter here. Calling it on an empty tree does nothing.
    delete[] m_pNodes;
    m_pNodes = nullptr;
    for (u32 b = 0; b < m_usChildBlockCount; ++b) {
        delete[] m_apChildBlocks[b];
        m_apChildBlocks[b] = nullptr;
    }
    m_usChildBlockCount = 0;
    m_usNodeCount = 0;
}

// When the file does not open, LoadFrom is not reached and a tree loaded earlier stays. The table
// file is a local object, so its buffer is released on each way out.
u16 CSnmpAgentCfgParse::Load()
{
    const char *pszRoot = getenv("IVRA_ROOT_DIR");
    if (pszRoot == nullptr) {
        return IVRA_ERR_SNMP_NO_ROOT_DIR;
    }
    char szPath[128];
    snprintf(szPath, sizeof(szPath), "%s/%s", pszRoot, SNMP_CFG_FILE_NAME);
    CDbfParse stDbf;
    if (stDbf.Open(szPath) != 0) {
        SNMP_LOG("Snmp Parse Dbf File Fail! \n");
        return IVRA_ERR_SNMP_DATA_FILE;
    }
    return LoadFrom(&stDbf);
}

u16 CSnmpAgentCfgParse::LoadBytes(const u8 *pu8Data, u32 u32Len)
{
    CDbfParse stDbf;
    if (stDbf.OpenBytes(pu8Data, u32Len) != 0) {
        SNMP_LOG("Snmp Parse Dbf File Fail! \n");
        return IVRA_ERR_SNMP_DATA_FILE;
    }
    return LoadFrom(&stDbf);
}

u16 CSnmpAgentCfgParse::LoadFrom(CDbfParse *pDbf)
{
    Free();
    if (pDbf->GetHeader() == nullptr) {
        return IVRA_ERR_SNMP_NO_HEADER;
    }
    const u8 *pu8Records = pDbf->GetTable(SNMP_CFG_TABLE_NAME);
    if (pu8Records == nullptr) {
        return IVRA_ERR_SNMP_NO_TABLE;
    }
    // Preset because GetRecordCount writes nothing for a table it does not find.
    u16 u16Count = 0;
    if (pDbf->GetRecordCount(SNMP_CFG_TABLE_NAME, &u16Count) != 0) {
        return IVRA_ERR_SNMP_NO_COUNT;
    }
    /* the records are read as twelve fields of four bytes */
    u32 u32RecordSize = 0;
    u32 u32FieldCount = 0;
    (void)pDbf->GetTableLayout(SNMP_CFG_TABLE_NAME, &u32RecordSize, &u32FieldCount);
    // The result of GetTableLayout can be ignored: without a layout both values are still 0 and
    // this comparison fails.
    bool bLayout = (u32RecordSize == SNMP_CFG_RECORD_LEN && u32FieldCount == SNMP_CFG_FIELDS);
    for (u32 f = 0; bLayout && f < SNMP_CFG_FIELDS; ++f) {
        const char *pszType = pDbf->GetFieldType(SNMP_CFG_TABLE_NAME, f);
        // These columns are name, description, binding, range and default or children. Check
        // proved the texts of CHAR* fields only, so demanding that type here is what lets FillNode
        // use the result of Text without a null test.
        bool bText = (f == 1 || f == 7 || f == 9 || f == 10 || f == 11);
        bLayout = (pszType != nullptr) &&
                  (bText ? strcmp(pszType, "CHAR*") == 0 : (strcmp(pszType, "UINT32") == 0 || strcmp(pszType, "INT32") == 0));
    }
    if (!bLayout) {
        SNMP_LOG("Snmp Parse Dbf File Fail! \n");
        return IVRA_ERR_SNMP_DATA_FILE;
    }
    // Set before BuildNodes, which takes its array size from it.
    m_usNodeCount = u16Count;
    u16 u16Ret = BuildNodes(pDbf, pu8Records);
    if (u16Ret != 0) {
        Free();
        return u16Ret;
    }
    // Linking starts after all nodes are filled, because LinkChildren may copy a node whose record
    // comes later. The file must still be open, as the child lists are read from its buffer.
    if (LinkNodes(pDbf, pu8Records) != 0) {
        Free();
        return IVRA_ERR_SNMP_LINK;
    }
    if (pDbf->Close() != 0) {
        Free();
        return IVRA_ERR_SNMP_CLOSE;
    }
    return 0;
}

u16 CSnmpAgentCfgParse::BuildNodes(CDbfParse *pDbf, const u8 *pu8Records)
{
    if (m_usNodeCount == 0) {
        return IVRA_ERR_SNMP_NO_RECORDS;
    }
    // The parentheses zero every node. LinkChildren relies on this, since a null parent means that
    // a node is not yet in the tree.
    m_pNodes = new (std::nothrow) SnmpMibNode[m_usNodeCount]();
    if (m_pNodes == nullptr) {
        SNMP_LOG("memerr");
        return IVRA_ERR_SNMP_NO_MEMORY;
    }
    // Record i goes to m_pNodes[i], so child number n in a list means m_pNodes[n - 1].
    for (u32 i = 0; i < m_usNodeCount; ++i) {
        u16 u16Ret = FillNode(pDbf, pu8Records + SNMP_CFG_RECORD_LEN * i, &m_pNodes[i]);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

// Copies one record into its node. The links stay null until LinkNodes runs, and after an error
// the caller frees the whole array.
u16 CSnmpAgentCfgParse::FillNode(CDbfParse *pDbf, const u8 *pu8Record, SnmpMibNode *pNode)
{
    u32 au32Field[SNMP_CFG_FIELDS];
    for (u32 f = 0; f < SNMP_CFG_FIELDS; ++f) {
        au32Field[f] = GetU32(pu8Record + 4 * f);
    }
    // Number and sub-id are 32 bits wide in the file but 16 in the node; 65536 would become 0, so
    // it is refused.
    if (au32Field[0] > 0xFFFF || au32Field[2] > 0xFFFF) {
        SNMP_LOG("Snmp u16 num is Out of Range.\n");
        return IVRA_ERR_SNMP_RANGE;
    }
    pNode->id = static_cast<u16>(au32Field[0]);
    CopyText(pNode->name, sizeof(pNode->name), pDbf->Text(au32Field[1]));
    pNode->subId = static_cast<u16>(au32Field[2]);
    pNode->nodeKind = au32Field[3];
    pNode->syntax = au32Field[4];
    pNode->access = au32Field[5];
    pNode->status = au32Field[6];
    CopyText(pNode->description, sizeof(pNode->description), pDbf->Text(au32Field[7]));
    pNode->sourceKind = au32Field[8];
    CopyText(pNode->rangeText, sizeof(pNode->rangeText), pDbf->Text(au32Field[10]));
    // For a table node of source kind 2 the binding column is not parsed, and its binding stays
    // zero.
    if (!(pNode->nodeKind == SNMP_NODE_TABLE && pNode->sourceKind == 2)) {
        u16 u16Ret = SnmpParseBindingList(pDbf->Text(au32Field[9]), &pNode->binding);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    if (SnmpIsTextKind(pNode->sourceKind, pNode->nodeKind) != 0) {
        CopyText(pNode->defaultText, sizeof(pNode->defaultText), pDbf->Text(au32Field[11]));
    }
    return 0;
}

u16 CSnmpAgentCfgParse::LinkNodes(CDbfParse *pDbf, const u8 *pu8Records)
{
    for (u32 i = 0; i < m_usNodeCount; ++i) {
        // Byte 44 is the twelfth field, 11 * 4.
        const char *pszChildren = pDbf->Text(GetU32(pu8Records + SNMP_CFG_RECORD_LEN * i + 44));
        // The column must hold something even for a node that takes it as a default text; an empty
        // one fails the whole load.
        if (pszChildren == nullptr || pszChildren[0] == '\0') {
            return 1;
        }
        if (SnmpIsTextKind(m_pNodes[i].sourceKind, m_pNodes[i].nodeKind) != 0) {
            continue;
        }
        u16 au16Children[SNMP_MAX_CHILDREN];
        u32 u32Count = 0;
        if (SnmpParseChildList(pszChildren, au16Children, &u32Count) != 0 ||
            LinkChildren(&m_pNodes[i], au16Children, u32Count) != 0) {
            return 1;
        }
    }
    return 0;
}

// Hangs the listed nodes under pParent in list order. For "3,4,5", firstChild is record 3 and the
// siblings run 3, 4, 5, null. The list is checked completely before a link is changed.
u16 CSnmpAgentCfgParse::LinkChildren(SnmpMibNode *pParent, const u16 *pu16Children, u32 u32Count)
{
    if (u32Count == 0) {
        return 0;
    }
    /* child numbers are record positions 1..n; none twice, none the root, none the parent itself */
    for (u32 k = 0; k < u32Count; ++k) {
        // Below 2 excludes both 0, which is no record, and 1, the root.
        if (pu16Children[k] < 2 || pu16Children[k] > m_usNodeCount || &m_pNodes[pu16Children[k] - 1] == pParent) {
            SNMP_LOG("Snmp child list Out of Range!. \n");
            return 1;
        }
        for (u32 j = 0; j < k; ++j) {
            if (pu16Children[j] == pu16Children[k]) {
                SNMP_LOG("Snmp child list Out of Range!. \n");
                return 1;
            }
        }
    }
    // The first child decides between linking and copying. If records 6 and 9 both list "3,4",
    // record 6 takes the nodes themselves, and record 9, linked later, gets copies of them.
    SnmpMibNode *pFirst = &m_pNodes[pu16Children[0] - 1];
    if (pFirst->parent == nullptr) {
        /* a node of the tree has one parent: a list whose first child is free takes only free ones */
        for (u32 k = 0; k < u32Count; ++k) {
            if (m_pNodes[pu16Children[k] - 1].parent != nullptr) {
                SNMP_LOG("Snmp child list Out of Range!. \n");
                return 1;
            }
        }
        pParent->firstChild = pFirst;
        for (u32 k = 0; k < u32Count; ++k) {
            SnmpMibNode *pChild = &m_pNodes[pu16Children[k] - 1];
            pChild->parent = pParent;
            pChild->nextSibling = (k + 1 < u32Count) ? &m_pNodes[pu16Children[k + 1] - 1] : nullptr;
        }
        return 0;
    }
    if (m_usChildBlockCount >= SNMP_MAX_CHILD_BLOCKS) {
        SNMP_LOG("Snmp child list Out of Range!. \n");
        return 1;
    }
    SnmpMibNode *pBlock = new (std::nothrow) SnmpMibNode[u32Count]();
    if (pBlock == nullptr) {
        SNMP_LOG("memerr");
        return 1;
    }
    // Only the data is copied. firstChild stays null from the zeroed allocation, so a copy has no
    // children of its own, and its siblings are its neighbours in the block.
    for (u32 k = 0; k < u32Count; ++k) {
        memcpy(static_cast<void *>(&pBlock[k]), &m_pNodes[pu16Children[k] - 1], kLinkedBytes);
        pBlock[k].parent = pParent;
        pBlock[k].nextSibling = (k + 1 < u32Count) ? &pBlock[k + 1] : nullptr;
    }
    pParent->firstChild = &pBlock[0];
    // The block is entered here so that Free can release it; the tree's links do not own it.
    m_apChildBlocks[m_usChildBlockCount++] = pBlock;
    return 0;
}
