/*
 * Record files: naming, heads, creation, checks and the keyed reads and
 * writes of layouts A and B.
 *
 * A power cut at any write leaves a file that the next start reads as it
 * was before the operation or as it is after it:
 * - a new file appears whole (written beside it and renamed into place);
 * - an append writes the record in one write before the count that makes
 *   it part of the file, so a cut leaves at most an uncounted tail, which
 *   the start cuts off (CutTail);
 * - a replace of a layout-A record, which moves the later records, writes
 *   the whole new file beside the old one and renames it into place;
 * - a replace of a layout-B record is one write of its data in place.
 */
#include "equip_record_file.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "equip_mem.h"
#include "equip_result.h"
#include "equip_types.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

// Sizes are in bytes. The head length must equal what EquipRecordMakeHead writes for the same
// kind, because Init copies that many bytes and the count starts right behind them: 6 for ALARM is
// a u32 and a u16, 8 for INSTANCE a u32 and two u16. A data size of 0 in the VARIABLE rows means
// that each record carries its own length.
const EquipRecordDesc g_astEquipRecordDesc[EQUIP_RECORD_KIND_COUNT] = {
    /* kind                         name key  head  key  data  layout */
    {EQUIP_RECORD_ALARM,            8,        6,    2,   8,    EQUIP_RECORD_LAYOUT_FIXED},
    {EQUIP_RECORD_ALARM_ENABLE,     8,        4,    8,   2,    EQUIP_RECORD_LAYOUT_FIXED},
    {EQUIP_RECORD_INFO,             8,        4,    0,   26,   EQUIP_RECORD_LAYOUT_LIST},
    {EQUIP_RECORD_INSTANCE,         8,        8,    2,   0,    EQUIP_RECORD_LAYOUT_VARIABLE},
    {EQUIP_RECORD_ALARM_V2,         8,        8,    2,   16,   EQUIP_RECORD_LAYOUT_FIXED},
    {EQUIP_RECORD_ALARM_RELATION,   8,        8,    8,   0,    EQUIP_RECORD_LAYOUT_VARIABLE},
};

namespace {

// Head plus records may take up to 65533 bytes; the 2-byte count brings the largest file to 65535.
constexpr u32 kFixedLimit = 0xFFFDu;   /* a layout-B file stays below 64 KiB */

// A short read counts as failure, while a length of 0 succeeds once the seek does. The seek on
// every call also lets reads and writes alternate on one update stream, which stdio does not allow
// without repositioning.
bool ReadAt(FILE *pFile, u64 u64Offset, void *pBuf, u32 u32Len)
{
    // Offsets stop at 2^31-1, so the cast holds even where long has 32 bits.
    if (u64Offset > 0x7FFFFFFFull || fseek(pFile, static_cast<long>(u64Offset), SEEK_SET) != 0) {
        return false;
    }
    return fread(pBuf, 1, u32Len, pFile) == u32Len;
}

// The flush pushes each write out of the stdio buffer before the next one starts. The order
// "record first, count second" depends on it, and a write error shows up here and not at fclose,
// whose result the callers do not look at.
bool WriteAt(FILE *pFile, u64 u64Offset, const void *pBuf, u32 u32Len)
{
    if (u64Offset > 0x7FFFFFFFull || fseek(pFile, static_cast<long>(u64Offset), SEEK_SET) != 0) {
        return false;
    }
    return fwrite(pBuf, 1, u32Len, pFile) == u32Len && fflush(pFile) == 0;
}

bool ReadU16At(FILE *pFile, u64 u64Offset, u16 *pu16Value)
{
    u8 au8Raw[2];
    if (!ReadAt(pFile, u64Offset, au8Raw, 2)) {
        return false;
    }
    const u8 *p = au8Raw;
    IVRA_GetU16LE(&p, pu16Value);
    return true;
}

bool WriteU16At(FILE *pFile, u64 u64Offset, u16 u16Value)
{
    u8 au8Raw[2];
    u8 *p = au8Raw;
    IVRA_PutU16LE(u16Value, &p);
    return WriteAt(pFile, u64Offset, au8Raw, 2);
}

// Layout A keeps two u32 values behind the head: the record count at the head length and, 4 bytes
// on, the offset just past the last counted record.
bool ReadCountEnd(FILE *pFile, u32 u32Head, u32 *pu32Count, u32 *pu32End)
{
    u8 au8Raw[8];
    if (!ReadAt(pFile, u32Head, au8Raw, 8)) {
        return false;
    }
    const u8 *p = au8Raw;
    IVRA_GetU32LE(&p, pu32Count);
    IVRA_GetU32LE(&p, pu32End);
    return true;
}

// Count and end offset go out in a single 8-byte write, so that no step in between leaves a new
// count beside an old end.
bool WriteCountEnd(FILE *pFile, u32 u32Head, u32 u32Count, u32 u32End)
{
    u8 au8Raw[8];
    u8 *p = au8Raw;
    IVRA_PutU32LE(u32Count, &p);
    IVRA_PutU32LE(u32End, &p);
    return WriteAt(pFile, u32Head, au8Raw, 8);
}

// Leaves the stream positioned at the end of the file; whoever reads next has to seek first, as
// ReadAt does. The result is -1 on failure.
long FileSize(FILE *pFile)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return -1;
    }
    return ftell(pFile);
}

// A key counts as unset when all four fields are zero; one nonzero field is enough to make it set.
bool KeyIsZero(const EquipRecordKey *pstKey)
{
    return pstKey->u16Kind == 0 && pstKey->u16TypeId == 0 && pstKey->u16EquipId == 0 && pstKey->u16VarFlag == 0;
}

// Largest count that keeps a layout-B file within the limit. For ALARM a record has 2 + 8 = 10
// bytes, so (65533 - 6) / 10 = 6552 records, and the full file has 6 + 2 + 65520 = 65528 bytes. A
// record size of 0 gives 0 and avoids the division.
u32 FixedMaxCount(const EquipRecordDesc *pstDesc)
{
    u32 u32Rec = static_cast<u32>(pstDesc->u16KeyLen) + pstDesc->u16DataLen;
    return (u32Rec == 0) ? 0 : (kFixedLimit - pstDesc->u16HeadLen) / u32Rec;
}

}  // namespace

// The buffer must hold the descriptor's head length. The checks compare these bytes with the file,
// so changing a value here makes existing files of that kind fail them. The kind is taken from the
// descriptor, whereas EquipRecordMakeFileName takes it from the key, so the two have to agree.
u16 EquipRecordMakeHead(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, u8 *pu8Head)
{
    if (pstDesc == nullptr || pstKey == nullptr || pu8Head == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    u8 *p = pu8Head;
    switch (pstDesc->u16Kind) {
        case EQUIP_RECORD_ALARM:
            IVRA_PutU32LE(1, &p);
            IVRA_PutU16LE(pstKey->u16TypeId, &p);
            return 0;
        // No id goes into these heads, which fits kinds whose file name holds no id either.
        case EQUIP_RECORD_ALARM_ENABLE:
        case EQUIP_RECORD_INFO:
            IVRA_PutU32LE(1, &p);
            return 0;
        // Both ids are stored, so CheckVarFile notices an instance file that lies under the name
        // of another instance.
        case EQUIP_RECORD_INSTANCE:
            IVRA_PutU32LE(1, &p);
            IVRA_PutU16LE(pstKey->u16TypeId, &p);
            IVRA_PutU16LE(pstKey->u16EquipId, &p);
            return 0;
        case EQUIP_RECORD_ALARM_V2:
            IVRA_PutU32LE(2, &p);
            IVRA_PutU16LE(pstKey->u16TypeId, &p);
            IVRA_PutU16LE(0, &p);
            return 0;
        case EQUIP_RECORD_ALARM_RELATION:
            IVRA_PutU32LE(2, &p);
            IVRA_PutU32LE(0, &p);
            return 0;
        default:
            return EQM_ERR_REC_KIND;
    }
}

// The buffer must hold EQUIP_RECORD_NAME_LEN bytes. Ids become four lower-case hex digits with
// leading zeros: an INSTANCE key with type 0x12 and equipment 0x3 gives "00120003" between prefix
// and suffix. The kinds with one fixed path ignore the ids.
u16 EquipRecordMakeFileName(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, char *pszPath)
{
    if (pstDesc == nullptr || pstKey == nullptr || pszPath == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    int iLen = -1;
    switch (pstKey->u16Kind) {
        case EQUIP_RECORD_ALARM:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s%04x%s", EQM_ALARM_FILE_PREFIX, pstKey->u16TypeId,
                            EQM_EQUIP_FILE_SUFFIX);
            break;
        case EQUIP_RECORD_ALARM_ENABLE:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s", EQM_ALARM_ENABLE_PATH);
            break;
        case EQUIP_RECORD_INFO:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s", EQM_EQUIP_INFO_PATH);
            break;
        case EQUIP_RECORD_INSTANCE:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s%04x%04x%s", EQM_EQUIP_FILE_PREFIX,
                            pstKey->u16TypeId, pstKey->u16EquipId, EQM_EQUIP_FILE_SUFFIX);
            break;
        case EQUIP_RECORD_ALARM_V2:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s%04x%s", EQM_ALARM_V2_PREFIX, pstKey->u16TypeId,
                            EQM_EQUIP_FILE_SUFFIX);
            break;
        case EQUIP_RECORD_ALARM_RELATION:
            iLen = snprintf(pszPath, EQUIP_RECORD_NAME_LEN, "%s", EQM_ALARM_RELATION_PATH);
            break;
        default:
            return EQM_ERR_REC_KIND;
    }
    // snprintf returns the length it would have needed, so a value at or above the buffer size
    // means that the name was cut. Such a name must not be used, as it could be that of a
    // different file.
    if (iLen < 0 || iLen >= static_cast<int>(EQUIP_RECORD_NAME_LEN)) {
        return EQM_ERR_REC_NAME_LONG;
    }
    return 0;
}

// The head is made first; if that fails, the path buffer stays untouched.
u16 EquipRecordMakeHeadAndName(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, char *pszPath,
                               u8 *pu8Head)
{
    u16 u16Ret = EquipRecordMakeHead(pstDesc, pstKey, pu8Head);
    return (u16Ret != 0) ? u16Ret : EquipRecordMakeFileName(pstDesc, pstKey, pszPath);
}

CEquipRecordFile::CEquipRecordFile() : m_pstDesc(nullptr), m_stKey{}, m_szPath{}, m_au8Head{} {}

CEquipRecordFile::~CEquipRecordFile()
{
    m_pstDesc = nullptr;
    m_stKey = EquipRecordKey{};
}

// Gate for the public operations. Create, FindFixed, FindVar and WalkToIndex use m_pstDesc without
// testing it and rely on a caller that has passed this test, usually through OpenChecked.
bool CEquipRecordFile::KeySet() const { return m_pstDesc != nullptr && !KeyIsZero(&m_stKey); }

// The descriptor is kept as a pointer and must outlive this object; key, path and head are copied.
u16 CEquipRecordFile::Init(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, const char *pszPath,
                           const u8 *pu8Head)
{
    // The limits on head and key length let the other methods read both into fixed stack arrays.
    if (pstDesc == nullptr || pstKey == nullptr || pszPath == nullptr || pu8Head == nullptr ||
        pstDesc->u16Kind >= EQUIP_RECORD_KIND_COUNT || pstDesc->u16HeadLen > EQUIP_RECORD_HEAD_MAX ||
        pstDesc->u16KeyLen > EQUIP_RECORD_KEY_MAX) {
        return EQM_ERR_REC_INIT;
    }
    m_pstDesc = pstDesc;
    m_stKey = *pstKey;
    memset(m_szPath, 0, sizeof(m_szPath));
    // Copies at most EQUIP_RECORD_PATH_MAX - 1 characters; the memset before it provides the
    // terminator when the path fills that space.
    strncpy(m_szPath, pszPath, EQUIP_RECORD_PATH_MAX - 1);
    memset(m_au8Head, 0, sizeof(m_au8Head));
    memcpy(m_au8Head, pu8Head, pstDesc->u16HeadLen);
    return 0;
}

// The source needs no terminator within u16Length, since strnlen stops at whichever comes first. A
// refused length leaves the old path in place.
u16 CEquipRecordFile::SetPath(const char *pszPath, u16 u16Length)
{
    if (pszPath == nullptr || u16Length == 0 || u16Length > EQUIP_RECORD_PATH_MAX - 1) {
        return EQM_ERR_REC_PATH;
    }
    memset(m_szPath, 0, sizeof(m_szPath));
    memcpy(m_szPath, pszPath, strnlen(pszPath, u16Length));
    return 0;
}

// Builds the name anew from the key and does not look at m_szPath, so a path given through SetPath
// has no effect on it. The scratch head is there because the helper makes head and name together.
u16 CEquipRecordFile::GetFileName(char *pszPath)
{
    if (!KeySet()) {
        return EQM_ERR_REC_NOT_SET;
    }
    u8 au8Scratch[EQUIP_RECORD_HEAD_MAX] = {0};
    return EquipRecordMakeHeadAndName(m_pstDesc, &m_stKey, pszPath, au8Scratch);
}

u16 CEquipRecordFile::GetPath(char *pszPath)
{
    if (!KeySet() || pszPath == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    memcpy(pszPath, m_szPath, strlen(m_szPath));
    // IVRA_FileExists answers 0 for a file that is there. The path has been copied out by now, so
    // a caller gets it even with EQM_ERR_REC_MISSING.
    return (IVRA_FileExists(m_szPath) == 0) ? 0 : EQM_ERR_REC_MISSING;
}

// An absent file counts as success, so the call can be repeated.
u16 CEquipRecordFile::Delete()
{
    if (!KeySet()) {
        return EQM_ERR_REC_NOT_SET;
    }
    if (IVRA_FileExists(m_szPath) != 0) {
        return 0;
    }
    return (IVRA_RemoveFile(m_szPath) == 0) ? 0 : EQM_ERR_REC_REMOVE;
}

/* An empty file, head and count (and end offset) in place at once; a file
 * that is there already is kept. */
u16 CEquipRecordFile::Create()
{
    // The 8 spare bytes fit the longer trailer, layout A's count and end. The zero fill already
    // supplies layout B's 2-byte count: an empty ALARM file is 6 + 2 = 8 bytes, an empty INSTANCE
    // file 8 + 8 = 16 bytes with its end offset at 16.
    u8 au8File[EQUIP_RECORD_HEAD_MAX + 8] = {0};
    const u32 u32Head = m_pstDesc->u16HeadLen;
    memcpy(au8File, m_au8Head, u32Head);
    u32 u32Len = u32Head + 2;
    // The trailer follows the key's u16VarFlag, whereas CutTail chooses by the descriptor's
    // layout, so a key must carry a nonzero flag exactly for the VARIABLE kinds.
    if (m_stKey.u16VarFlag != 0) {
        u8 *p = au8File + u32Head;
        IVRA_PutU32LE(0, &p);
        IVRA_PutU32LE(u32Head + 8, &p);
        u32Len = u32Head + 8;
    }
    if (BRD_WriteFileWhole(m_szPath, au8File, u32Len, 0666, true) < 0) {
        IVRA_ReportFileFault();
        return EQM_ERR_REC_CREATE_HEAD;
    }
    return 0;
}

// Run before normal use of a file, as it drops bytes that no count covers. The check for the
// layout decides first: a file with a wrong head or an impossible count is left as it is and its
// error returned. What can be repaired is a size that does not match the count.
u16 CEquipRecordFile::CutTail()
{
    FILE *pFile = nullptr;
    if (!KeySet()) {
        return EQM_ERR_REC_NOT_SET;
    }
    if (OpenChecked(&pFile) != 0) {
        return 0;   /* nothing there to repair */
    }
    struct stat stInfo;
    // If fstat fails, the size becomes -1 and the cut further down is skipped.
    const long lSize = (fstat(fileno(pFile), &stInfo) == 0) ? static_cast<long>(stInfo.st_size) : -1;
    u64 u64Keep = (lSize < 0) ? 0 : static_cast<u64>(lSize);
    u16 u16Ret = 0;
    rewind(pFile);   /* the checks read from the start */
    if (m_pstDesc->u16Layout == EQUIP_RECORD_LAYOUT_VARIABLE) {
        u32 u32Count = 0;
        u32 u32End = 0;
        u16Ret = CheckVarFile(pFile);
        // CheckVarFile has just confirmed that walking the counted records ends at u32End, so
        // everything behind that offset is tail.
        if (u16Ret == 0 && ReadCountEnd(pFile, m_pstDesc->u16HeadLen, &u32Count, &u32End)) {
            u64Keep = u32End;
        }
    } else {
        u16Ret = CheckFixedFile(pFile);
        const u32 u32Rec = static_cast<u32>(m_pstDesc->u16KeyLen) + m_pstDesc->u16DataLen;
        u16 u16Count = 0;
        // Of the errors of CheckFixedFile this is the one raised after head and count have passed,
        // so the count can be used to work out the cut.
        if (u16Ret == EQM_ERR_REC_B_SIZE && u32Rec != 0 && ReadU16At(pFile, m_pstDesc->u16HeadLen, &u16Count)) {
            const u64 u64Base = m_pstDesc->u16HeadLen + 2u;
            // For ALARM the base is 8 and a record 10 bytes. With count 3 and size 45, 37 / 10
            // gives 3 whole records and the file is cut to 38. With count 5 and size 30, 22 / 10
            // gives 2, the count is lowered to 2 and the file cut to 28.
            const u64 u64Whole = (static_cast<u64>(lSize) - u64Base) / u32Rec;   /* lSize >= base: the count was read */
            if (u64Whole < u16Count) {
                /* a count beyond the records there: only the whole ones stay counted */
                u16Ret = WriteU16At(pFile, m_pstDesc->u16HeadLen, static_cast<u16>(u64Whole)) ? 0 : EQM_ERR_REC_B_SIZE;
                u16Count = static_cast<u16>(u64Whole);
            } else {
                u16Ret = 0;
            }
            u64Keep = u64Base + static_cast<u64>(u16Count) * u32Rec;
        }
    }
    // A lowered count is already written at this point, so a power cut before the truncation
    // leaves an ordinary tail for the next start. If writing it failed, u16Ret is set and the file
    // keeps its length.
    if (u16Ret == 0 && lSize >= 0 && u64Keep < static_cast<u64>(lSize)) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "cut %s %ld>%lu", m_szPath, lSize,
                 static_cast<unsigned long>(u64Keep));
        // ftruncate works on the descriptor, past the stdio buffer, so buffered output has to go
        // out first.
        if (fflush(pFile) != 0 || ftruncate(fileno(pFile), static_cast<off_t>(u64Keep)) != 0) {
            u16Ret = EQM_ERR_REC_B_SIZE;
        }
    }
    fclose(pFile);
    return u16Ret;
}

// Makes sure the file exists without reading its content. Mode "r+" neither creates nor empties a
// file, and when the open fails for some other reason, Create still keeps a file that is there.
u16 CEquipRecordFile::Prepare()
{
    if (!KeySet()) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = BRD_FOpen(m_szPath, "r+");
    if (pFile != nullptr) {
        fclose(pFile);
        return 0;
    }
    return Create();
}

// What is checked is the key, not the content of the file. On success the caller owns the handle
// and must close it.
u16 CEquipRecordFile::OpenChecked(FILE **ppFile)
{
    if (!KeySet()) {
        return EQM_ERR_REC_NOT_SET;
    }
    *ppFile = BRD_FOpen(m_szPath, "r+");
    return (*ppFile != nullptr) ? 0 : EQM_ERR_REC_OPEN;
}

/* Prepare and open in one: the file is opened once when it is there. */
u16 CEquipRecordFile::OpenOrCreate(FILE **ppFile)
{
    u16 u16Ret = OpenChecked(ppFile);
    // Creation follows a failed open and nothing else; an unset key goes straight back, since
    // Create would use the descriptor.
    if (u16Ret != EQM_ERR_REC_OPEN) {
        return u16Ret;
    }
    u16Ret = Create();
    return (u16Ret != 0) ? u16Ret : OpenChecked(ppFile);
}

/* ---- layout B ---- */

u16 CEquipRecordFile::CheckFixedFile(FILE *pFile)
{
    if (m_pstDesc == nullptr || pFile == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    const u32 u32Head = m_pstDesc->u16HeadLen;
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    // Reads from the current position without seeking, so the caller must hand over the stream at
    // its start; CutTail rewinds for this.
    if (fread(au8Head, 1, u32Head, pFile) != u32Head) {
        return EQM_ERR_REC_B_SHORT;
    }
    /* the second-format alarm file keeps a free word at the end of its head */
    u32 u32Compare = (m_pstDesc->u16Kind == EQUIP_RECORD_ALARM_V2) ? u32Head - 2 : u32Head;
    if (memcmp(au8Head, m_au8Head, u32Compare) != 0) {
        return EQM_ERR_REC_B_HEAD;
    }
    u16 u16Count = 0;
    if (!ReadU16At(pFile, u32Head, &u16Count)) {
        return EQM_ERR_REC_B_SHORT;
    }
    // Tested before the size, so an impossible count gets its own error and CutTail does not treat
    // it as a repairable length.
    if (u16Count > FixedMaxCount(m_pstDesc)) {
        return EQM_ERR_REC_B_COUNT;
    }
    // The size must match exactly: ALARM_ENABLE with 3 records takes 4 + 2 + 3 * 10 = 36 bytes.
    // Both a tail and a shortfall end in EQM_ERR_REC_B_SIZE.
    u64 u64Expected = u32Head + 2 + static_cast<u64>(u16Count) * (m_pstDesc->u16KeyLen + m_pstDesc->u16DataLen);
    long lSize = FileSize(pFile);
    if (lSize < 0 || static_cast<u64>(lSize) != u64Expected) {
        return EQM_ERR_REC_B_SIZE;
    }
    return 0;
}

// Linear search over the counted records, where the first match wins. On a miss the offset points
// just past the last counted record, which is where SetFixed appends: with two ALARM records it
// goes 8, 18 and ends at 28.
u16 CEquipRecordFile::FindFixed(FILE *pFile, const u8 *pu8Key, u32 *pu32Offset, bool *pbFound)
{
    const u32 u32Head = m_pstDesc->u16HeadLen;
    const u32 u32Key = m_pstDesc->u16KeyLen;
    const u32 u32Rec = u32Key + m_pstDesc->u16DataLen;
    u16 u16Count = 0;
    if (!ReadU16At(pFile, u32Head, &u16Count)) {
        return EQM_ERR_REC_COUNT_READ;
    }
    u32 u32Offset = u32Head + 2;
    for (u16 i = 0; i < u16Count; ++i, u32Offset += u32Rec) {
        if (u32Key > EQUIP_RECORD_KEY_MAX) {
            return EQM_ERR_REC_KEY_LONG;
        }
        u8 au8Key[EQUIP_RECORD_KEY_MAX];
        if (!ReadAt(pFile, u32Offset, au8Key, u32Key)) {
            return EQM_ERR_REC_B_RECORD_READ;
        }
        if (memcmp(au8Key, pu8Key, u32Key) == 0) {
            *pu32Offset = u32Offset;
            *pbFound = true;
            return 0;
        }
    }
    *pu32Offset = u32Offset;
    *pbFound = false;
    return 0;
}

// A missing file is created empty and the key then reported as absent, so a read can leave a new
// file behind. The data buffer must hold the descriptor's data length.
u16 CEquipRecordFile::GetFixed(const u8 *pu8Key, u8 *pu8Data)
{
    if (pu8Key == nullptr || pu8Data == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Offset = 0;
    bool bFound = false;
    u16Ret = FindFixed(pFile, pu8Key, &u32Offset, &bFound);
    if (u16Ret == 0 && !bFound) {
        u16Ret = EQM_ERR_REC_B_ABSENT;
    }
    if (u16Ret == 0 && !ReadAt(pFile, u32Offset + m_pstDesc->u16KeyLen, pu8Data, m_pstDesc->u16DataLen)) {
        u16Ret = EQM_ERR_REC_B_DATA_SHORT;
    }
    fclose(pFile);
    return u16Ret;
}

// Replaces the data of a known key or appends a new record. Limits are tested before the first
// write, so a refused call leaves the records as they were.
u16 CEquipRecordFile::SetFixed(const u8 *pu8Key, const u8 *pu8Data)
{
    if (pu8Key == nullptr || pu8Data == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u32 u32Head = m_pstDesc->u16HeadLen;
    u32 u32Offset = 0;
    bool bFound = false;
    u16 u16Count = 0;
    u16Ret = FindFixed(pFile, pu8Key, &u32Offset, &bFound);
    if (u16Ret == 0 && !bFound) {
        /* an append beyond the maximum would push the file past 64 KiB */
        if (!ReadU16At(pFile, u32Head, &u16Count)) {
            u16Ret = EQM_ERR_REC_B_COUNT_READ;
        } else if (u16Count >= FixedMaxCount(m_pstDesc)) {
            u16Ret = EQM_ERR_REC_B_COUNT;
        }
    }
    /* a replace is one write of the data in place; an append one write of the whole record */
    u8 au8Record[EQUIP_RECORD_KEY_MAX + EQUIP_RECORD_CONVERT_DATA_MAX];
    const u32 u32Key = m_pstDesc->u16KeyLen;
    const u32 u32Data = m_pstDesc->u16DataLen;
    // The bound protects au8Record, but it applies to replaces as well, although they do not use
    // the buffer.
    if (u16Ret == 0 && u32Key + u32Data > sizeof(au8Record)) {
        u16Ret = EQM_ERR_REC_KEY_LONG;
    }
    // Key and count stay as they are, so the write starts behind the key.
    if (u16Ret == 0 && bFound && !WriteAt(pFile, u32Offset + u32Key, pu8Data, u32Data)) {
        IVRA_ReportFileFault();
        u16Ret = EQM_ERR_REC_B_DATA_WRITE;
    }
    if (u16Ret == 0 && !bFound) {
        memcpy(au8Record, pu8Key, u32Key);
        memcpy(au8Record + u32Key, pu8Data, u32Data);
        // Goes to the offset from FindFixed, over any uncounted bytes that lie there. If it fails,
        // the count has not moved and the record is not part of the file.
        if (!WriteAt(pFile, u32Offset, au8Record, u32Key + u32Data)) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_REC_B_DATA_WRITE;
        }
    }
    // The count comes last: raised earlier, it would cover a record that a power cut might have
    // kept from being written.
    if (u16Ret == 0 && !bFound) {
        if (!ReadU16At(pFile, u32Head, &u16Count)) {
            u16Ret = EQM_ERR_REC_B_COUNT_READ;
        } else if (!WriteU16At(pFile, u32Head, static_cast<u16>(u16Count + 1))) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_REC_B_COUNT_WRITE;
        }
    }
    fclose(pFile);
    return u16Ret;
}

// Lets the callback rewrite the key of each record in place. Key changes alone reach the file;
// changes to the data or the lengths in the view are dropped, and the callback's return value is
// ignored. The first error ends the loop, and records converted up to then stay converted.
u16 CEquipRecordFile::ConvertKeys(CEquipRecordOperateInterface *pCallback, u32 u32Arg)
{
    if (pCallback == nullptr) {
        return EQM_ERR_REC_NO_CALLBACK;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u32 u32Key = m_pstDesc->u16KeyLen;
    const u32 u32Data = m_pstDesc->u16DataLen;
    u16 u16Count = 0;
    if (!ReadU16At(pFile, m_pstDesc->u16HeadLen, &u16Count)) {
        fclose(pFile);
        return EQM_ERR_REC_COUNT_READ;
    }
    u32 u32Offset = m_pstDesc->u16HeadLen + 2u;
    for (u16 i = 0; i < u16Count && u16Ret == 0; ++i, u32Offset += u32Key + u32Data) {
        u8 au8Key[EQUIP_RECORD_KEY_MAX];
        u8 au8Copy[EQUIP_RECORD_KEY_MAX];
        u8 au8Data[EQUIP_RECORD_CONVERT_DATA_MAX];
        if (u32Key > EQUIP_RECORD_KEY_MAX) {
            u16Ret = EQM_ERR_REC_KEY_LONG;
        } else if (u32Data > EQUIP_RECORD_CONVERT_DATA_MAX || !ReadAt(pFile, u32Offset, au8Key, u32Key) ||
                   !ReadAt(pFile, u32Offset + u32Key, au8Data, u32Data)) {
            u16Ret = EQM_ERR_REC_B_RECORD_READ;
        } else {
            // The copy shows afterwards whether the callback changed the key, so untouched records
            // cost no write.
            memcpy(au8Copy, au8Key, u32Key);
            // The view points into buffers of this loop pass, so the callback must not keep the
            // pointers, nor write beyond the lengths given.
            EquipRecordView stView = {static_cast<u16>(u32Key), au8Key, static_cast<u16>(u32Data), au8Data};
            (void)pCallback->OperateRecord(u32Arg, &stView);
            if (memcmp(au8Copy, au8Key, u32Key) != 0 && !WriteAt(pFile, u32Offset, au8Key, u32Key)) {
                u16Ret = EQM_ERR_REC_KEY_WRITE;
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}

// Also resets the file: if the head differs or the count cannot be read, the file is deleted and
// created empty, its records are gone, and the caller gets 0 records with a success code if both
// steps work.
u16 CEquipRecordFile::ReadFixedCount(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    bool bHeadRead = ReadAt(pFile, 0, au8Head, m_pstDesc->u16HeadLen);
    bool bHeadSame = bHeadRead && memcmp(au8Head, m_au8Head, m_pstDesc->u16HeadLen) == 0;
    if (bHeadRead && !bHeadSame) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "et");
    }
    u16 u16Count = 0;
    if (bHeadSame && ReadU16At(pFile, m_pstDesc->u16HeadLen, &u16Count)) {
        fclose(pFile);
        *pu16Count = u16Count;
        return 0;
    }
    fclose(pFile);
    u16Ret = Delete();
    // Create keeps a file that is there, so the new head gets in place only after the deletion has
    // succeeded.
    if (u16Ret == 0) {
        u16Ret = Create();
    }
    *pu16Count = 0;
    return u16Ret;
}

/* ---- layout A ---- */

u16 CEquipRecordFile::CheckVarFile(FILE *pFile)
{
    // Walks every counted record by its stored length and compares where it arrives with the
    // stored end.
    if (!KeySet() || pFile == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    const u32 u32Head = m_pstDesc->u16HeadLen;
    const u32 u32Key = m_pstDesc->u16KeyLen;
    u8 au8Head[EQUIP_RECORD_HEAD_MAX] = {0};
    if (!ReadAt(pFile, 0, au8Head, u32Head) || memcmp(au8Head, m_au8Head, u32Head) != 0) {
        return EQM_ERR_REC_A_HEAD;
    }
    u32 u32Count = 0;
    u32 u32End = 0;
    if (!ReadCountEnd(pFile, u32Head, &u32Count, &u32End)) {
        return EQM_ERR_REC_A_END_READ;
    }
    // The first record follows the head and the 8 bytes of count and end. The offset has 64 bits
    // so that adding a length cannot wrap before it is tested.
    u64 u64Offset = u32Head + 8;
    for (u32 i = 0; i < u32Count; ++i) {
        u8 au8Key[EQUIP_RECORD_KEY_MAX];
        u16 u16Len = 0;
        if (u64Offset > 0x7FFFFFFFull || fseek(pFile, static_cast<long>(u64Offset), SEEK_SET) != 0) {
            return EQM_ERR_REC_A_SEEK;
        }
        if (fread(au8Key, 1, u32Key, pFile) != u32Key) {
            return EQM_ERR_REC_A_KEY_READ;
        }
        if (!ReadU16At(pFile, u64Offset + u32Key, &u16Len)) {
            return EQM_ERR_REC_A_LEN_READ;
        }
        // A record is key, 2-byte length and data. For ALARM_RELATION with data of 4 and 6 bytes
        // the walk goes 16, 16 + 14 = 30, 30 + 16 = 46, and the stored end must be 46.
        u64Offset += u32Key + 2 + u16Len;
    }
    return (u64Offset == u32End) ? 0 : EQM_ERR_REC_A_END;
}

// On a hit the offset is the start of the record, at its key; on a miss it is the place behind the
// last counted record, where SetVar appends, and the length is left unset.
u16 CEquipRecordFile::FindVar(FILE *pFile, const u8 *pu8Key, u32 *pu32Offset, u16 *pu16Length, bool *pbFound)
{
    const u32 u32Head = m_pstDesc->u16HeadLen;
    const u32 u32Key = m_pstDesc->u16KeyLen;
    u32 u32Count = 0;
    u32 u32End = 0;
    if (!ReadCountEnd(pFile, u32Head, &u32Count, &u32End)) {
        return EQM_ERR_REC_A_END_READ;
    }
    u8 au8Key[EQUIP_RECORD_KEY_MAX];   /* Init bounds the key length */
    u16 u16Ret = 0;
    u64 u64Offset = u32Head + 8;
    *pbFound = false;
    for (u32 i = 0; i < u32Count; ++i) {
        u16 u16Len = 0;
        if (u64Offset > 0xFFFFFFFFull) {
            u16Ret = EQM_ERR_REC_A_END;
            break;
        }
        if (!ReadAt(pFile, u64Offset, au8Key, u32Key)) {
            u16Ret = EQM_ERR_REC_A_KEY_READ;
            break;
        }
        if (!ReadU16At(pFile, u64Offset + u32Key, &u16Len)) {
            u16Ret = EQM_ERR_REC_A_LEN_READ;
            break;
        }
        if (memcmp(au8Key, pu8Key, u32Key) == 0) {
            *pbFound = true;
            *pu16Length = u16Len;
            break;
        }
        u64Offset += u32Key + 2 + u16Len;
    }
    // The step over the last record is not tested inside the loop, so this test comes before the
    // offset is narrowed to 32 bits.
    if (u16Ret == 0 && u64Offset > 0xFFFFFFFFull) {
        u16Ret = EQM_ERR_REC_A_END;
    }
    *pu32Offset = static_cast<u32>(u64Offset);
    return u16Ret;
}

u16 CEquipRecordFile::WriteVarRecord(FILE *pFile, u32 u32Offset, const u8 *pu8Key, u16 u16Length,
                                     const u8 *pu8Data)
{
    /* the whole record in one write, ahead of the count that makes it part of the file */
    const u32 u32Key = m_pstDesc->u16KeyLen;
    const u32 u32Len = u32Key + 2u + u16Length;
    // On the heap because the data alone may have up to 65535 bytes.
    u8 *pu8Record = static_cast<u8 *>(EQM_ALLOC(u32Len));
    if (pu8Record == nullptr) {
        return EQM_ERR_REC_A_MEMORY;
    }
    memcpy(pu8Record, pu8Key, u32Key);
    u8 *p = pu8Record + u32Key;
    IVRA_PutU16LE(u16Length, &p);
    // SetVar allows a null data pointer with length 0, and memcpy must not be given a null pointer
    // even for 0 bytes.
    if (u16Length != 0) {
        memcpy(p, pu8Data, u16Length);
    }
    const bool bOk = WriteAt(pFile, u32Offset, pu8Record, u32Len);
    EQM_FREE(pu8Record);
    if (!bOk) {
        IVRA_ReportFileFault();
        return EQM_ERR_REC_A_DATA_WRITE;
    }
    return 0;
}

// Does not create an absent file. A null pointer is accepted; the call then just tells whether the
// file opens and its count can be read.
u16 CEquipRecordFile::GetVarCount(u16 *pu16Count)
{
    FILE *pFile = nullptr;
    u16 u16Ret = OpenChecked(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Count = 0;
    u32 u32End = 0;
    if (!ReadCountEnd(pFile, m_pstDesc->u16HeadLen, &u32Count, &u32End)) {
        u16Ret = EQM_ERR_REC_A_END_READ;
    } else if (pu16Count != nullptr) {
        *pu16Count = static_cast<u16>(u32Count);
    }
    fclose(pFile);
    return u16Ret;
}

// Records have no index table, so each lookup walks from the first record, reading the lengths and
// skipping keys and data.
u16 CEquipRecordFile::WalkToIndex(FILE *pFile, u16 u16Index, u32 *pu32Offset, u16 *pu16Length)
{
    const u32 u32Key = m_pstDesc->u16KeyLen;
    u32 u32Count = 0;
    u32 u32End = 0;
    if (!ReadCountEnd(pFile, m_pstDesc->u16HeadLen, &u32Count, &u32End)) {
        return EQM_ERR_REC_A_END_READ;
    }
    // Narrows the count in the same way as GetVarCount, so the accepted indexes match the number a
    // caller got from there.
    if (u16Index >= static_cast<u16>(u32Count)) {
        return EQM_ERR_REC_A_INDEX;
    }
    u64 u64Offset = m_pstDesc->u16HeadLen + 8u;
    // The loop needs no end condition: the index is below the count, so it ends at that record or
    // at a failed read.
    for (u32 i = 0;; ++i) {
        u16 u16Len = 0;
        if (!ReadU16At(pFile, u64Offset + u32Key, &u16Len)) {
            // The code tells whether the wanted record's own length was unreadable or the walk
            // broke off at an earlier one.
            return (i == u16Index) ? EQM_ERR_REC_A_LEN_READ : EQM_ERR_REC_A_WALK;
        }
        if (i == u16Index) {
            *pu32Offset = static_cast<u32>(u64Offset);
            *pu16Length = u16Len;
            return 0;
        }
        u64Offset += u32Key + 2 + u16Len;
        if (u64Offset > 0xFFFFFFFFull) {
            return EQM_ERR_REC_A_WALK;
        }
    }
}

// Gives the length without the data, so that a caller can size the buffer for ReadVarByIndex.
u16 CEquipRecordFile::GetVarLenByIndex(u16 u16Index, u16 *pu16Length)
{
    if (pu16Length == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenChecked(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Offset = 0;
    u16Ret = WalkToIndex(pFile, u16Index, &u32Offset, pu16Length);
    fclose(pFile);
    return u16Ret;
}

// The key buffer must hold the descriptor's key length. The length is set on full success, while
// key and data buffers may already be partly filled when an error comes back.
u16 CEquipRecordFile::ReadVarByIndex(u16 u16Index, u16 *pu16Length, u8 *pu8Key, u8 *pu8Data, u16 u16Capacity)
{
    if (pu16Length == nullptr || pu8Key == nullptr || pu8Data == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenChecked(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Offset = 0;
    u16 u16Len = 0;
    u16Ret = WalkToIndex(pFile, u16Index, &u32Offset, &u16Len);
    const u32 u32Key = m_pstDesc->u16KeyLen;
    if (u16Ret == 0 && !ReadAt(pFile, u32Offset, pu8Key, u32Key)) {
        u16Ret = EQM_ERR_REC_A_KEY_READ;
    }
    /* a damaged length never writes past the caller's buffer */
    if (u16Ret == 0 && (u16Len > u16Capacity || !ReadAt(pFile, u32Offset + u32Key + 2, pu8Data, u16Len))) {
        u16Ret = EQM_ERR_REC_A_LEN_READ;
    }
    if (u16Ret == 0) {
        *pu16Length = u16Len;
    }
    fclose(pFile);
    return u16Ret;
}

// Like GetFixed, and unlike the reads by index, this creates an absent file and then reports the
// key as absent. Data longer than u16Capacity is refused before anything is copied out.
u16 CEquipRecordFile::GetVar(const u8 *pu8Key, u16 *pu16Length, u8 *pu8Data, u16 u16Capacity)
{
    if (pu8Key == nullptr || pu16Length == nullptr || pu8Data == nullptr) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Offset = 0;
    u16 u16Len = 0;
    bool bFound = false;
    u16Ret = FindVar(pFile, pu8Key, &u32Offset, &u16Len, &bFound);
    if (u16Ret == 0 && !bFound) {
        u16Ret = EQM_ERR_REC_A_ABSENT;
    }
    if (u16Ret == 0) {
        if (u16Len > u16Capacity) {
            u16Ret = EQM_ERR_REC_A_LEN_READ;
        } else {
            *pu16Length = u16Len;
            if (!ReadAt(pFile, u32Offset + m_pstDesc->u16KeyLen + 2u, pu8Data, u16Len)) {
                u16Ret = 1;
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}

// The record moves to the end, so indexes of the later records drop by one; an index taken before
// a replace may name another record afterwards.
u16 CEquipRecordFile::ReplaceVar(FILE *pFile, u32 u32Offset, u16 u16OldLen, const u8 *pu8Key, u16 u16Length,
                                  const u8 *pu8Data)
{
    const u32 u32Head = m_pstDesc->u16HeadLen;
    const u32 u32Key = m_pstDesc->u16KeyLen;
    const u32 u32OldSize = u32Key + 2u + u16OldLen;
    const u32 u32NewSize = u32Key + 2u + u16Length;
    u32 u32Count = 0;
    u32 u32End = 0;
    if (!ReadCountEnd(pFile, u32Head, &u32Count, &u32End)) {
        return EQM_ERR_REC_A_END_READ;
    }
    // These bounds keep the moves below inside the image: the trailer must fit, and the old record
    // must end at or before the stored end.
    if (u32End > 0x7FFFFFFFu || u32End < u32Head + 8 || static_cast<u64>(u32Offset) + u32OldSize > u32End) {
        return EQM_ERR_REC_A_END;
    }
    // Example for INSTANCE: records at 16 (4 data bytes, 8 in all) and 24 (10 in all), end 34.
    // Replacing the first with 10 data bytes, 14 in all, gives 34 - 8 + 14 = 40.
    const u32 u32NewEnd = u32End - u32OldSize + u32NewSize;
    if (u32NewEnd > 0x7FFFFFFFu) {
        return EQM_ERR_REC_A_END;
    }
    // The buffer holds first the old image and then the new one, so it takes the larger of the two
    // sizes.
    u8 *pu8File = static_cast<u8 *>(EQM_ALLOC((u32End > u32NewEnd) ? u32End : u32NewEnd));
    if (pu8File == nullptr) {
        return EQM_ERR_REC_A_MEMORY;
    }
    u16 u16Ret = 0;
    // Reading stops at the stored end, so an uncounted tail does not get into the new file.
    if (!ReadAt(pFile, 0, pu8File, u32End)) {
        u16Ret = EQM_ERR_REC_A_READ;
    } else {
        // Closes the gap: in the example above, 34 - 16 - 8 = 10 bytes move from 24 to 16, and the
        // new record starts at 34 - 8 = 26. The areas may overlap, hence memmove.
        memmove(pu8File + u32Offset, pu8File + u32Offset + u32OldSize, u32End - u32Offset - u32OldSize);
        u8 *p = pu8File + u32End - u32OldSize;
        memcpy(p, pu8Key, u32Key);
        p += u32Key;
        IVRA_PutU16LE(u16Length, &p);
        if (u16Length != 0) {
            memcpy(p, pu8Data, u16Length);
        }
        // The end offset lies 4 bytes behind the head. The count before it stays, as one record
        // leaves and one comes in.
        p = pu8File + u32Head + 4;
        IVRA_PutU32LE(u32NewEnd, &p);
        // The last argument is false here, where Create passes true, because the existing file is
        // meant to be replaced.
        if (BRD_WriteFileWhole(m_szPath, pu8File, u32NewEnd, 0666, false) != 0) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_REC_A_WRITE;
        }
    }
    EQM_FREE(pu8File);
    return u16Ret;
}

u16 CEquipRecordFile::SetVar(const u8 *pu8Key, u16 u16Length, const u8 *pu8Data)
{
    // Null data is fine for an empty record, which is stored as key and length 0.
    if (pu8Key == nullptr || (pu8Data == nullptr && u16Length != 0)) {
        return EQM_ERR_REC_NOT_SET;
    }
    FILE *pFile = nullptr;
    u16 u16Ret = OpenOrCreate(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u32 u32Head = m_pstDesc->u16HeadLen;
    const u32 u32Key = m_pstDesc->u16KeyLen;
    u32 u32Offset = 0;
    u16 u16OldLen = 0;
    bool bFound = false;
    u32 u32Count = 0;
    u32 u32End = 0;
    u16Ret = FindVar(pFile, pu8Key, &u32Offset, &u16OldLen, &bFound);
    if (u16Ret == 0 && !bFound) {
        u16Ret = WriteVarRecord(pFile, u32Offset, pu8Key, u16Length, pu8Data);
    } else if (u16Ret == 0) {
        /* a replaced record leaves its place and is written anew at the end,
         * in a new image of the whole file that takes the old one's place at once */
        u16Ret = ReplaceVar(pFile, u32Offset, u16OldLen, pu8Key, u16Length, pu8Data);
        // The handle still belongs to the replaced file, so nothing more may be written through
        // it; the new end is already in the image, and the count step below is skipped.
        fclose(pFile);
        return u16Ret;
    }
    if (u16Ret == 0) {
        /* the appended record becomes part of the file with this one write */
        if (!ReadCountEnd(pFile, u32Head, &u32Count, &u32End)) {
            u16Ret = EQM_ERR_REC_A_END_READ;
        } else if (static_cast<u64>(u32End) + u16Length + u32Key + 2 > 0xFFFFFFFFull) {
            u16Ret = EQM_ERR_REC_A_END;
        } else {
            // The new end adds key, length field and data: an INSTANCE file with end 24 and 5 new
            // data bytes gets 24 + 2 + 5 + 2 = 33. If this write is not reached, the record stays
            // an uncounted tail, which CutTail removes or the next append overwrites.
            if (!WriteCountEnd(pFile, u32Head, u32Count + 1, u32End + u32Key + u16Length + 2)) {
                u16Ret = EQM_ERR_REC_A_END_WRITE;
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}
