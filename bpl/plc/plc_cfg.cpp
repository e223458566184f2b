/* The logic command list and its configuration file. */
#include "plc_cfg.h"
#include "plc_ops.h"

#include <string.h>
#include <sys/stat.h>

#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

// Keeps the logic's commands as a linked list in memory and as a binary file: an 8-byte head,
// records of 36 bytes and a block of alarm names at a fixed offset. LoadFile fills a separate
// result, AssignIds gives its commands their ids and ApplyNames makes its names current. WriteAll
// and WriteOne put the records in place before the head, so the stored count does not run ahead of
// them. Checksums cover the head and each record, but not the names. The names buffer is guarded
// by a lock because other tasks read it; the list has none.
#define PLC_ERR(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_ERR, __VA_ARGS__)
#define PLC_WRN(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_WRN, __VA_ARGS__)
#define PLC_DBG(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_DBG, __VA_ARGS__)

namespace {

/* Files are opened per operation and closed on every path. */
class PlcFile {
public:
    // A failed open leaves a null file, so callers must test Get() before use; the destructor
    // accepts null.
    PlcFile(const char *pszPath, const char *pszMode) : m_pFile(BRD_FOpen(pszPath, pszMode)) {}
    ~PlcFile()
    {
        if (m_pFile != nullptr) {
            (void)fflush(m_pFile);
            (void)fclose(m_pFile);
        }
    }
    // A copy would close the same FILE twice, so copying is ruled out.
    PlcFile(const PlcFile &) = delete;
    PlcFile &operator=(const PlcFile &) = delete;
    FILE *Get() const { return m_pFile; }

private:
    FILE *m_pFile;
};

void Seek(FILE *pFile, long lOffset)
{
    if (fseek(pFile, lOffset, SEEK_SET) != 0) {
        PLC_DBG("fseek err");
    }
}

// Positions count from 1, as those of CPlcCmdList::Find do. With 36-byte records, position 1 gives
// 36 - 28 = 8, right behind the head, and position 3 gives 108 - 28 = 80.
long RecordOffset(u16 u16Pos)
{
    return static_cast<long>(PLC_RECORD_LEN) * u16Pos - 28;
}

// The head holds four little-endian 16-bit words: version, record count, function state and
// checksum.
u16 HeadCount(const u8 *pu8Head)
{
    return static_cast<u16>(pu8Head[2] | pu8Head[3] << 8);
}

// Writes 8 bytes and moves the cursor on. The field order is the file format and must match
// UnpackInput.
void PackInput(const PlcInput &stIn, u8 **ppu8Cursor)
{
    IVRA_PutU16LE(stIn.u16Type, ppu8Cursor);
    IVRA_PutU16LE(stIn.u16SigId, ppu8Cursor);
    IVRA_PutU32LE(stIn.u32Param, ppu8Cursor);
}

void UnpackInput(const u8 **ppu8Cursor, PlcInput *pstIn)
{
    IVRA_GetU16LE(ppu8Cursor, &pstIn->u16Type);
    IVRA_GetU16LE(ppu8Cursor, &pstIn->u16SigId);
    IVRA_GetU32LE(ppu8Cursor, &pstIn->u32Param);
}

}  // namespace

// Adds the bytes modulo 256, so 0xFF + 0x02 gives 0x01. The result is widened to 32 bits but stays
// below 256.
u32 PlcSum8(const u8 *pu8Data, u32 u32Len)
{
    u8 u8Sum = 0;
    for (u32 i = 0; i < u32Len; ++i) {
        u8Sum = static_cast<u8>(u8Sum + pu8Data[i]);
    }
    return u8Sum;
}

// Accepts the current and the old version, since CreateOrConvert has to recognise an old file
// before it can convert it. The sum covers the 6 bytes in front of it.
bool PlcHeadOk(const u8 *pu8Head)
{
    const u16 u16Version = static_cast<u16>(pu8Head[0] | pu8Head[1] << 8);
    const u16 u16Sum = static_cast<u16>(pu8Head[6] | pu8Head[7] << 8);
    return (u16Version == PLC_FILE_VERSION || u16Version == PLC_FILE_VERSION_OLD) && u16Sum == PlcSum8(pu8Head, 6);
}

// The values are passed by copy, so a caller may take them from the very buffer that is rewritten
// here.
void PlcPackHead(u16 u16Version, u16 u16Count, u16 u16FuncEnable, u8 *pu8Head)
{
    u8 *pu8Cursor = pu8Head;
    IVRA_PutU16LE(u16Version, &pu8Cursor);
    IVRA_PutU16LE(u16Count, &pu8Cursor);
    IVRA_PutU16LE(u16FuncEnable, &pu8Cursor);
    // The sum must be written last, as it is taken over the three words just packed.
    IVRA_PutU16LE(static_cast<u16>(PlcSum8(pu8Head, 6)), &pu8Cursor);
}

// Lays out 36 bytes: the inputs at 0 and 8, the output index at 16, four 16-bit words from 20, the
// hysteresis at 28 and the sum of these 32 bytes at 32.
void PlcPackRecord(const PlcCmd *pCmd, u8 *pu8Record)
{
    u8 *pu8Cursor = pu8Record;
    PackInput(pCmd->stIn1, &pu8Cursor);
    PackInput(pCmd->stIn2, &pu8Cursor);
    IVRA_PutU32LE(pCmd->u32OutIndex, &pu8Cursor);
    IVRA_PutU16LE(pCmd->u16OutType, &pu8Cursor);
    IVRA_PutU16LE(pCmd->u16LogicType, &pu8Cursor);
    // Only the enabled bit is stored. The other flags, such as the output check's result, are
    // runtime state and are worked out again after a load.
    IVRA_PutU16LE(static_cast<u16>(pCmd->u16Flags & PLC_FLAG_ENABLED), &pu8Cursor);
    IVRA_PutU16LE(pCmd->u16HystIsFloat, &pu8Cursor);
    IVRA_PutU32LE(pCmd->u32Hyst, &pu8Cursor);
    IVRA_PutU32LE(PlcSum8(pu8Record, 32), &pu8Cursor);
}

namespace {

bool InputTypeKnown(u16 u16Type)
{
    return u16Type <= PLC_INPUT_TYPE_REGISTER || u16Type == PLC_INPUT_TYPE_NONE;
}

bool InputOk(const PlcInput &stIn)
{
    // Only a register input has its parameter checked here, because it is used as a register
    // number; the other types pass on their type code alone.
    return InputTypeKnown(stIn.u16Type) &&
           (stIn.u16Type != PLC_INPUT_TYPE_REGISTER || stIn.u32Param <= PLC_REGISTER_MAX);
}

bool OutputOk(u16 u16Type, u32 u32Index)
{
    switch (u16Type) {
    case PLC_OUTPUT_TYPE_DO:
        return true;  /* the relay itself is checked against the relay table */
    case PLC_OUTPUT_TYPE_REGISTER:
        return u32Index <= PLC_REGISTER_MAX;
    case PLC_OUTPUT_TYPE_CUSTOM_ALARM:
        return u32Index < PLC_NAME_COUNT;
    default:
        return false;
    }
}

}  // namespace

// Complements the checksum: a record can be intact and still hold a code or an index that the
// logic has no case for.
bool PlcCodesKnown(const PlcCmd &stCmd)
{
    return InputOk(stCmd.stIn1) && InputOk(stCmd.stIn2) && stCmd.u16LogicType <= PLC_LOGIC_TYPE_DELAY &&
           OutputOk(stCmd.u16OutType, stCmd.u32OutIndex);
}

u16 PlcUnpackRecord(const u8 *pu8Record, PlcCmd *pCmd)
{
    const u8 *pu8Cursor = pu8Record;
    u32 u32Sum = 0;
    const u8 *pu8SumAt = pu8Record + 32;
    IVRA_GetU32LE(&pu8SumAt, &u32Sum);
    // Checked before the command is touched, so a bad record leaves it as it was. The compare uses
    // all 32 stored bits. A record of zeros passes, its sum being 0, so the end of the records is
    // known from the head's count and not from this test.
    if (u32Sum != PlcSum8(pu8Record, 32)) {
        return 1;
    }
    *pCmd = PlcCmd{};
    u16 u16Enabled = 0;
    UnpackInput(&pu8Cursor, &pCmd->stIn1);
    UnpackInput(&pu8Cursor, &pCmd->stIn2);
    IVRA_GetU32LE(&pu8Cursor, &pCmd->u32OutIndex);
    IVRA_GetU16LE(&pu8Cursor, &pCmd->u16OutType);
    IVRA_GetU16LE(&pu8Cursor, &pCmd->u16LogicType);
    IVRA_GetU16LE(&pu8Cursor, &u16Enabled);
    IVRA_GetU16LE(&pu8Cursor, &pCmd->u16HystIsFloat);
    IVRA_GetU32LE(&pu8Cursor, &pCmd->u32Hyst);
    pCmd->u16Flags = static_cast<u16>(u16Enabled & PLC_FLAG_ENABLED);
    return 0;
}

/* ---- identifiers ---- */

u16 CPlcIdTable::Take(u16 *pu16Id)
{
    // Hands out the lowest free id, so a freed one is soon used again. The search starts at 1
    // because 0 stands for no id. When all are taken, the output is left unchanged.
    for (u16 i = 1; i <= PLC_ID_MAX; ++i) {
        if (m_au8Marks[i] == 0) {
            m_au8Marks[i] = 1;
            *pu16Id = i;
            return 0;
        }
    }
    return 1;
}

u16 CPlcIdTable::Free(u16 u16Id)
{
    if (u16Id > PLC_ID_MAX) {
        return 1;
    }
    m_au8Marks[u16Id] = 0;
    return 0;
}

void CPlcIdTable::Clear()
{
    memset(m_au8Marks, 0, sizeof(m_au8Marks));
}

/* ---- command list ---- */

u16 CPlcCmdList::Count() const
{
    u16 u16N = 0;
    for (const PlcCmd *p = m_pHead; p != nullptr; p = p->pNext) {
        ++u16N;
    }
    return u16N;
}

// The position counts from 1 in list order, the numbering RecordOffset uses. It is written only
// when the command is found.
PlcCmd *CPlcCmdList::Find(u16 u16Id, u16 *pu16Pos) const
{
    u16 u16Pos = 1;
    for (PlcCmd *p = m_pHead; p != nullptr; p = p->pNext, ++u16Pos) {
        if (p->u16Id == u16Id) {
            if (pu16Pos != nullptr) {
                *pu16Pos = u16Pos;
            }
            return p;
        }
    }
    return nullptr;
}

void CPlcCmdList::Append(PlcCmd *pCmd)
{
    pCmd->pNext = nullptr;
    // Walking the links instead of the nodes makes an empty list an ordinary case: the head
    // pointer is simply the first link.
    PlcCmd **ppLink = &m_pHead;
    while (*ppLink != nullptr) {
        ppLink = &(*ppLink)->pNext;
    }
    *ppLink = pCmd;
}

void CPlcCmdList::InsertBefore(PlcCmd *pBefore, PlcCmd *pCmd)
{
    PlcCmd **ppLink = &m_pHead;
    while (*ppLink != nullptr && *ppLink != pBefore) {
        ppLink = &(*ppLink)->pNext;
    }
    // When pBefore is null or not in the list, the walk ends at the last link and the command is
    // appended.
    pCmd->pNext = *ppLink;
    *ppLink = pCmd;
}

PlcCmd *CPlcCmdList::Unlink(u16 u16Id)
{
    for (PlcCmd **ppLink = &m_pHead; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
        if ((*ppLink)->u16Id == u16Id) {
            PlcCmd *pCmd = *ppLink;
            *ppLink = pCmd->pNext;
            // The caller now owns the command. Its id and its delay state are still in place and
            // must be freed separately.
            pCmd->pNext = nullptr;
            return pCmd;
        }
    }
    return nullptr;
}

// Only the heads change places, so pointers to the commands stay valid and no memory is needed.
void CPlcCmdList::Swap(CPlcCmdList &other)
{
    PlcCmd *pHead = m_pHead;
    m_pHead = other.m_pHead;
    other.m_pHead = pHead;
}

void CPlcCmdList::DropAll(CPlcIdTable *pIds, ReleaseHook pfnRelease, void *pArg)
{
    while (m_pHead != nullptr) {
        PlcCmd *pCmd = m_pHead;
        // The command leaves the list before the hook runs, so a hook that walks the list no
        // longer meets it.
        m_pHead = pCmd->pNext;
        pCmd->pNext = nullptr;
        // Only the mark in the table is cleared. The command keeps its id value, so the release
        // hook can still tell which command owned the relay.
        if (pIds != nullptr && pCmd->u16Id != 0) {
            (void)pIds->Free(pCmd->u16Id);
        }
        if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO && pfnRelease != nullptr) {
            pfnRelease(pCmd, pArg);
        }
        // The delay state belongs to the command and goes with it, after the hook has had its last
        // look.
        PlcFreeDelay(pCmd->pDelay);
        delete pCmd;
    }
}

// Gives every command a new id without freeing an old one, so it is meant for a list whose ids are
// not marked as taken. When the table is full, the remaining commands get 0.
void CPlcCmdList::AssignIds(CPlcIdTable *pIds)
{
    for (PlcCmd *p = m_pHead; p != nullptr; p = p->pNext) {
        if (pIds->Take(&p->u16Id) != 0) {
            p->u16Id = 0;
        }
    }
}

/* ---- the file ---- */

u16 CPlcCfg::Init(u8 *pu8Names, u16 u16Count, u16 u16Len, PlcPublishHook pfnPublish)
{
    // The copies below use the fixed sizes, so a buffer of any other shape is refused.
    if (pu8Names == nullptr || u16Count != PLC_NAME_COUNT || u16Len != PLC_NAME_LEN) {
        return 1;
    }
    // The lock is created once and survives a repeated Init.
    if (!m_bLockReady) {
        if (QTA_MutexInit(&m_stLock, 0) != 0) {
            return 1;
        }
        m_bLockReady = true;
    }
    // Only the pointer is kept; the buffer stays the caller's and must live as long as this
    // object.
    m_pu8Names = pu8Names;
    m_u16Count = u16Count;
    m_u16Len = u16Len;
    m_pfnPublish = pfnPublish;
    return CreateOrConvert();
}

// Every operation opens the path anew, so a change takes effect with the next one. A path longer
// than the member is cut off.
void CPlcCfg::SetPath(const char *pszPath)
{
    (void)snprintf(m_szPath, sizeof(m_szPath), "%s", pszPath);
}

// Leaves a file of the current version behind: a missing one is created without commands, a
// current one is left alone and an old one is converted in place. The result starts as 1 and turns
// 0 only at the end of a successful branch.
u16 CPlcCfg::CreateOrConvert()
{
    u8 *pu8Zeros = new (std::nothrow) u8[PLC_RECORDS_LEN]();
    if (pu8Zeros == nullptr) {
        PLC_WRN("Plc QTA_MemAlloc fail!");
        return 1;
    }
    u16 u16Ret = 1;
    u8 au8Head[PLC_FILE_HEAD_LEN] = {0};
    {
        PlcFile file(m_szPath, "rb+");
        if (file.Get() == nullptr) {
            PLC_WRN("Plc cfg file not exist, here create a file!");
            PlcFile created(m_szPath, "wb+");
            PlcPackHead(PLC_FILE_VERSION, 0, 0, au8Head);
            if (created.Get() == nullptr || fwrite(au8Head, 1, sizeof(au8Head), created.Get()) != sizeof(au8Head) ||
                fwrite(pu8Zeros, 1, PLC_RECORDS_LEN, created.Get()) != PLC_RECORDS_LEN) {
                PLC_ERR("fwrite err!");
            } else {
                u16Ret = 0;
            }
        } else if (fread(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
            PLC_ERR("fread err!");
        } else if (!PlcHeadOk(au8Head)) {
            PLC_ERR("Head Check err!");
        } else if ((au8Head[0] | au8Head[1] << 8) == PLC_FILE_VERSION) {
            u16Ret = 0;
        } else {
            const u16 u16N = HeadCount(au8Head);
            PlcPackHead(PLC_FILE_VERSION, u16N, static_cast<u16>(au8Head[4] | au8Head[5] << 8), au8Head);
            // Besides setting the place, the seek is required by C stdio between a read and a
            // write on the same update stream.
            Seek(file.Get(), 0);
            if (fwrite(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
                PLC_ERR("fwrite err!");
            } else if (u16N > PLC_CMD_MAX) {
                PLC_ERR("plc num err!");
            } else {
                // Everything from the last record to the names block is cleared: with 2 records
                // the fill starts at 8 + 36 * 2 = 80. The names block itself is not written.
                const u32 u32From = PLC_FILE_HEAD_LEN + PLC_RECORD_LEN * u16N;
                Seek(file.Get(), static_cast<long>(u32From));
                if (fwrite(pu8Zeros, 1, PLC_NAMES_OFFSET - u32From, file.Get()) != PLC_NAMES_OFFSET - u32From) {
                    PLC_ERR("fwrite err!");
                } else {
                    u16Ret = 0;
                }
            }
        }
    }
    delete[] pu8Zeros;
    return u16Ret;
}

// Fills only pOut, so a failed load leaves this object's names as they are. Commands appended
// before a failure stay in pOut's list and are its owner's to free.
u16 CPlcCfg::LoadFile(const char *pszPath, PlcLoaded *pOut) const
{
    PlcFile file(pszPath, "rb");
    if (file.Get() == nullptr) {
        PLC_ERR("Unable to open file!");
        return 1;
    }
    struct stat stInfo {};
    // A failed fstat counts as size 0 and is refused as too short.
    const long lSize = (fstat(fileno(file.Get()), &stInfo) == 0) ? static_cast<long>(stInfo.st_size) : 0;
    if (lSize < static_cast<long>(PLC_FILE_HEAD_LEN)) {
        PLC_ERR("file len err %ld", lSize);
        return 1;
    }
    u8 au8Head[PLC_FILE_HEAD_LEN] = {0};
    if (fread(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fread err!");
        return 1;
    }
    if (!PlcHeadOk(au8Head)) {
        PLC_ERR("CheckHeadSum err!");
        return 1;
    }
    u16 u16N = HeadCount(au8Head);
    // A larger count is cut to the limit, because what follows the record area is the names block.
    if (u16N > PLC_CMD_MAX) {
        u16N = PLC_CMD_MAX;
    }
    for (u16 i = 0; i < u16N; ++i) {
        u8 au8Record[PLC_RECORD_LEN] = {0};
        if (fread(au8Record, 1, sizeof(au8Record), file.Get()) != sizeof(au8Record)) {
            PLC_ERR("fread err!");
            return 1;
        }
        PlcCmd stCmd{};
        if (PlcUnpackRecord(au8Record, &stCmd) != 0) {
            PLC_ERR("Check Sum error, record index = %d", i);
            // Reads have a fixed length, so a bad record can be skipped without losing the start
            // of the next one. The commands behind it move up in the list.
            continue;
        }
        if (!PlcCodesKnown(stCmd)) {
            PLC_ERR("Unknown code, record index = %d", i);
            continue;
        }
        PlcCmd *pCmd = new (std::nothrow) PlcCmd(stCmd);
        if (pCmd == nullptr) {
            PLC_ERR("malloc fail !");
            return 1;
        }
        pOut->list.Append(pCmd);
    }
    pOut->u16FuncEnable = static_cast<u16>(au8Head[4] | au8Head[5] << 8);
    // The seek is needed because the names sit at a fixed offset, whatever the number of records.
    Seek(file.Get(), PLC_NAMES_OFFSET);
    const size_t uRead = fread(pOut->au8Names, 1, PLC_NAMES_LEN, file.Get());
    if (uRead < PLC_NAMES_LEN) {
        PLC_ERR("PLC read custom Alm Name err!,read %d", static_cast<int>(uRead));
        // A short read may have filled part of the table, so all of it is cleared. The cleared
        // flag lets ApplyNames take over the blanks without publishing them.
        memset(pOut->au8Names, 0, PLC_NAMES_LEN);
        pOut->bNamesRead = false;
    } else {
        IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_INF, "PLC read custom Alm Name ok!");
        pOut->bNamesRead = true;
    }
    return 0;
}

// The copy is made under the lock and the hook is called after it is given back, so the lock is
// held no longer than the copy takes.
void CPlcCfg::ApplyNames(const PlcLoaded &loaded)
{
    if (m_pu8Names == nullptr) {
        return;
    }
    (void)QTA_MutexLock(&m_stLock);
    memcpy(m_pu8Names, loaded.au8Names, PLC_NAMES_LEN);
    (void)QTA_MutexUnlock(&m_stLock);
    if (loaded.bNamesRead && m_pfnPublish != nullptr) {
        (void)m_pfnPublish();
    }
}

u16 CPlcCfg::WriteNamesBlock(FILE *pFile)
{
    u8 au8Names[PLC_NAMES_LEN] = {0};
    // Works from a local copy taken under the lock, so readers of the names do not wait for the
    // file.
    CopyNames(au8Names);
    Seek(pFile, PLC_NAMES_OFFSET);
    if (fwrite(au8Names, 1, sizeof(au8Names), pFile) != sizeof(au8Names)) {
        PLC_ERR("PLC write custom Alm Name err!");
        return 1;
    }
    return 0;
}

// Rewrites the records from the start, then the names, then the head. Old records behind the new
// end may remain, but the head's count excludes them.
u16 CPlcCfg::WriteAll(const CPlcCmdList &list, u16 u16FuncEnable)
{
    PlcFile file(m_szPath, "rb+");
    if (file.Get() == nullptr) {
        PLC_ERR("Unable to open file!");
        return 1;
    }
    Seek(file.Get(), PLC_FILE_HEAD_LEN);
    u16 u16N = 0;
    // The counter both limits the records to the area and becomes the head's count, so the two
    // agree even when the list is longer.
    for (const PlcCmd *p = list.Head(); p != nullptr && u16N < PLC_CMD_MAX; p = p->pNext, ++u16N) {
        u8 au8Record[PLC_RECORD_LEN];
        PlcPackRecord(p, au8Record);
        if (fwrite(au8Record, 1, sizeof(au8Record), file.Get()) != sizeof(au8Record)) {
            PLC_ERR("fwrite err!");
            return 1;
        }
    }
    (void)WriteNamesBlock(file.Get());
    u8 au8Head[PLC_FILE_HEAD_LEN] = {0};
    Seek(file.Get(), 0);
    if (fread(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fread err!");
        return 1;
    }
    PlcPackHead(PLC_FILE_VERSION, u16N, u16FuncEnable, au8Head);
    Seek(file.Get(), 0);
    if (fwrite(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fwrite head err!");
        return 1;
    }
    return 0;
}

// Overwrites one record, or appends with position 0 or count + 1: with 3 records stored, both 0
// and 4 write the fourth.
u16 CPlcCfg::WriteOne(u16 u16Pos, const PlcCmd *pCmd)
{
    PlcFile file(m_szPath, "rb+");
    if (file.Get() == nullptr) {
        PLC_ERR("Unable to open file!");
        return 1;
    }
    u8 au8Head[PLC_FILE_HEAD_LEN] = {0};
    if (fread(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fread err!");
        return 1;
    }
    if (!PlcHeadOk(au8Head)) {
        PLC_ERR("CheckheadSum err !");
        return 1;
    }
    const u16 u16N = HeadCount(au8Head);
    if (u16Pos == 0) {
        u16Pos = static_cast<u16>(u16N + 1);
    }
    /* a position beyond the record area would write into the names block */
    if (u16Pos > u16N + 1 || u16Pos > PLC_CMD_MAX) {
        PLC_ERR("wrong pos %d", u16Pos);
        return 1;
    }
    u8 au8Record[PLC_RECORD_LEN];
    PlcPackRecord(pCmd, au8Record);
    Seek(file.Get(), RecordOffset(u16Pos));
    if (fwrite(au8Record, 1, sizeof(au8Record), file.Get()) != sizeof(au8Record)) {
        PLC_ERR("fwrite err!");
        return 1;
    }
    // Only an append changes the head, since its checksum does not cover the records. It is
    // written after the record, so an interruption in between leaves the old count and the new
    // record unseen.
    if (u16Pos == u16N + 1) {
        PlcPackHead(static_cast<u16>(au8Head[0] | au8Head[1] << 8), static_cast<u16>(u16N + 1),
                    static_cast<u16>(au8Head[4] | au8Head[5] << 8), au8Head);
        Seek(file.Get(), 0);
        if (fwrite(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
            PLC_ERR("head fwrite err!");
            return 1;
        }
    }
    return 0;
}

u16 CPlcCfg::WriteFuncEnable(u16 u16Value)
{
    PlcFile file(m_szPath, "rb+");
    if (file.Get() == nullptr) {
        PLC_ERR("Unable to open file!");
        return 1;
    }
    u8 au8Head[PLC_FILE_HEAD_LEN] = {0};
    if (fread(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fread err!");
        return 1;
    }
    // The head is packed again as a whole because its checksum includes the function state;
    // version and count are carried over.
    PlcPackHead(static_cast<u16>(au8Head[0] | au8Head[1] << 8), HeadCount(au8Head), u16Value, au8Head);
    Seek(file.Get(), 0);
    if (fwrite(au8Head, 1, sizeof(au8Head), file.Get()) != sizeof(au8Head)) {
        PLC_ERR("fwrite err!");
        return 1;
    }
    return 0;
}

// Changes the name in memory, publishes it and then writes the whole names block. A code of 1 from
// the file step therefore comes when the new name is already in use.
u16 CPlcCfg::SetName(u16 u16Number, const u8 *pu8Text, u32 u32TextLen)
{
    if (u16Number >= PLC_NAME_COUNT || m_pu8Names == nullptr) {
        return 1;
    }
    u8 au8Name[PLC_NAME_LEN] = {0};
    // The length is tested before the byte is read, so the text needs no terminator. The rest
    // stays 0, which removes the tail of a longer old name; a text of 32 bytes fills the entry
    // without a terminator.
    for (u32 i = 0; i < PLC_NAME_LEN && i < u32TextLen && pu8Text[i] != 0; ++i) {
        au8Name[i] = pu8Text[i];
    }
    (void)QTA_MutexLock(&m_stLock);
    memcpy(m_pu8Names + u16Number * PLC_NAME_LEN, au8Name, PLC_NAME_LEN);
    (void)QTA_MutexUnlock(&m_stLock);
    if (m_pfnPublish != nullptr) {
        (void)m_pfnPublish();
    }
    PlcFile file(m_szPath, "rb+");
    if (file.Get() == nullptr) {
        PLC_ERR("Unable to open file!");
        return 1;
    }
    return WriteNamesBlock(file.Get());
}

u16 CPlcCfg::GetName(u16 u16Number, u8 *pu8Out)
{
    if (u16Number >= PLC_NAME_COUNT || m_pu8Names == nullptr) {
        return 1;
    }
    (void)QTA_MutexLock(&m_stLock);
    // Entry 19, the last, starts at 19 * 32 = 608 and ends with the 640-byte table. The output
    // must have room for all 32 bytes.
    memcpy(pu8Out, m_pu8Names + u16Number * PLC_NAME_LEN, PLC_NAME_LEN);
    (void)QTA_MutexUnlock(&m_stLock);
    return 0;
}

void CPlcCfg::CopyNames(u8 *pu8Out)
{
    // Without a names buffer the caller gets zeros instead of an untouched output. The lock is not
    // used on this path, as Init creates it before it sets the pointer.
    if (m_pu8Names == nullptr) {
        memset(pu8Out, 0, PLC_NAMES_LEN);
        return;
    }
    (void)QTA_MutexLock(&m_stLock);
    memcpy(pu8Out, m_pu8Names, PLC_NAMES_LEN);
    (void)QTA_MutexUnlock(&m_stLock);
}
