/*
 * The system-type object: the name list, the current differences (a
 * compiled row's list or the image of a loaded difference file), the
 * difference-file reader and writer, the backup file and the start-up choice
 * of the type (EEPROM copy, then backup file, then the default row).
 *
 * Files are written beside their target under a temporary name and renamed
 * over it once whole, so a failed write never leaves the unit without its
 * backup. A difference file is checked in full (size, head, name, records,
 * checksum) before anything of the current state changes; a file that fails
 * leaves the previous differences in place.
 */
#include "ivra_sys_type_diff.h"

#include <cstring>

#include <unistd.h>

#include "board.h"
#include "ivra_cfg.h"
#include "ivra_diff_default_val.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define SYSTYPE_LOG(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)
#define SYSTYPE_ALLOC(size) QTA_MemAlloc_F(SysTypeMemHandle(), 0, (size), __FILE__, __LINE__)
#define SYSTYPE_FREE(block) QTA_MemFree_F(SysTypeMemHandle(), (block), __FILE__, __LINE__)

namespace {

constexpr u16 kNoIndex = 0xFFFF;
constexpr u32 kCopyChunk = 512;
constexpr char kRefusedChars[] = "<>;:?*\"'&/\\|";

u32 SysTypeMemHandle()
{
    static u32 s_u32Handle = []() {
        u32 u32Handle = 0;
        (void)QTA_HandleInitialize("SysTypeDiff", &u32Handle);
        return u32Handle;
    }();
    return s_u32Handle;
}

u32 AlignUp(u32 u32Value, u32 u32Align) { return (u32Value + u32Align - 1u) / u32Align * u32Align; }

void CopyName(char *pszOut, const char *pszName) { snprintf(pszOut, SYSTYPE_NAME_LEN, "%s", pszName); }

bool ReadAll(FILE *pFile, void *pBuf, u32 u32Len) { return u32Len == 0 || fread(pBuf, 1, u32Len, pFile) == u32Len; }

bool WriteAll(FILE *pFile, const void *pBuf, u32 u32Len)
{
    return u32Len == 0 || fwrite(pBuf, 1, u32Len, pFile) == u32Len;
}

u16 GetU16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

/* The node of a name in a name list, or null. */
const SysTypeNameNode *FindName(const SysTypeNameNode *pstList, const char *pszName)
{
    for (const SysTypeNameNode *p = pstList; p != nullptr; p = p->pNext) {
        if (strncmp(p->szName, pszName, SYSTYPE_NAME_LEN) == 0) {
            return p;
        }
    }
    return nullptr;
}

/* One record of a loaded image, in the memory form of a compiled row. */
union DiffCell {
    SetSigCfg stSet;
    AlmSigCfg stAlarm;
    FlexChannelCfg stFlex;
    SigNameDiff stName;
    SysTypeRawRecord stRaw;
    SysTypeVarRecord stVar;
};

/* The 14 bytes after the kind of a fixed record into its memory form; a
 * kind-1 value goes to its value slot. */
void DecodeFixed(u16 u16Kind, const u8 *pu8Rec, DiffCell *pstCell, u32 *pu32Slot)
{
    const u8 *p = pu8Rec;
    memset(pstCell, 0, sizeof(*pstCell));
    if (u16Kind == SYSTYPE_KIND_SET) {
        SetSigCfg &st = pstCell->stSet;
        IVRA_GetU16LE(&p, &st.u16EquipTypeID);
        IVRA_GetU16LE(&p, &st.u16SigID);
        IVRA_GetU32LE(&p, pu32Slot);
        IVRA_GetU32LE(&p, &st.u32Reserver);
        st.u8SigValueType = *p++;
        st.u8Reserve = *p;
        st.pSigValue = pu32Slot;
    } else if (u16Kind == SYSTYPE_KIND_ALARM) {
        AlmSigCfg &st = pstCell->stAlarm;
        IVRA_GetU16LE(&p, &st.u16EquipTypeID);
        IVRA_GetU16LE(&p, &st.u16SigID);
        IVRA_GetU16LE(&p, &st.u16GenerateDelay);
        IVRA_GetU16LE(&p, &st.u16ClearDelay);
        IVRA_GetU16LE(&p, &st.u16PhysicRelayId);
        IVRA_GetU16LE(&p, &st.u16RelayMask);
        st.u8AlarmLevel = *p++;
        st.u8AlarmEnable = *p;
    } else if (u16Kind == SYSTYPE_KIND_FLEX) {
        memcpy(pstCell->stFlex.au8Codes, pu8Rec, SYSTYPE_FIXED_LEN);
    } else if (u16Kind == SYSTYPE_KIND_NAME) {
        SigNameDiff &st = pstCell->stName;
        IVRA_GetU16LE(&p, &st.u16EquipTypeID);
        IVRA_GetU16LE(&p, &st.u16SigID);
        IVRA_GetU16LE(&p, &st.u16Target);
        IVRA_GetU16LE(&p, &st.u16TextRow);
    } else {
        memcpy(pstCell->stRaw.au8Data, pu8Rec, SYSTYPE_FIXED_LEN);
    }
}

/* The temporary file of a target: "." + its name + ".tmp" in the same folder,
 * so that a directory listing that skips dot files never sees it. */
bool TempPathOf(const char *pszTarget, char *pszOut, size_t size)
{
    const char *pszSlash = strrchr(pszTarget, '/');
    int iDir = (pszSlash != nullptr) ? static_cast<int>(pszSlash - pszTarget + 1) : 0;
    int iLen = snprintf(pszOut, size, "%.*s.%s.tmp", iDir, pszTarget, pszTarget + iDir);
    return iLen > 0 && static_cast<size_t>(iLen) < size;
}

/* Makes a written temporary file durable and moves it over the target; on
 * any failure the temporary file goes and the target stays as it was. */
u16 CommitTemp(FILE *pTemp, const char *pszTemp, const char *pszTarget)
{
    bool bOk = fflush(pTemp) == 0 && fsync(fileno(pTemp)) == 0;
    bOk = (fclose(pTemp) == 0) && bOk;
    if (bOk && BRD_Rename(pszTemp, pszTarget) == 0) {
        return 0;
    }
    BRD_Unlink(pszTemp);
    return IVRA_ERR_SYSTYPE_WRITE_SHORT;
}

/* Copies the whole of an open file (at most SYSTYPE_FILE_MAX bytes) to another. */
u16 CopyStream(FILE *pFrom, FILE *pTo)
{
    u32 u32Size = 0;
    if (SysType_FileSize(pFrom, SYSTYPE_FILE_MAX, &u32Size) != 0) {
        return IVRA_ERR_SYSTYPE_TOO_LARGE;
    }
    if (fseek(pFrom, 0, SEEK_SET) != 0 || fseek(pTo, 0, SEEK_SET) != 0) {
        return IVRA_ERR_SYSTYPE_READ_SHORT;
    }
    u8 au8Chunk[kCopyChunk];
    for (u32 u32Done = 0; u32Done < u32Size;) {
        u32 u32Len = (u32Size - u32Done < kCopyChunk) ? u32Size - u32Done : kCopyChunk;
        if (!ReadAll(pFrom, au8Chunk, u32Len)) {
            return IVRA_ERR_SYSTYPE_READ_SHORT;
        }
        if (!WriteAll(pTo, au8Chunk, u32Len)) {
            return IVRA_ERR_SYSTYPE_WRITE_SHORT;
        }
        u32Done += u32Len;
    }
    return 0;
}

}  // namespace

/* ---- format helpers ---- */

void SysType_PackHead(const SysTypeHeadInfo *pstHead, u8 *pu8Out)
{
    pu8Out[0] = pstHead->u8DataBegin;
    pu8Out[1] = pstHead->u8VersionInfo;
    pu8Out[2] = pstHead->u8CmdNumLow;
    pu8Out[3] = pstHead->u8CmdNumHigh;
    memcpy(pu8Out + 4, pstHead->szSysTypeName, SYSTYPE_NAME_LEN);
    u8 *p = pu8Out + SYSTYPE_HEAD_SUM_LEN;
    IVRA_PutU32LE(pstHead->u32ChkSum, &p);
}

void SysType_UnpackHead(const u8 *pu8In, SysTypeHeadInfo *pstHead)
{
    pstHead->u8DataBegin = pu8In[0];
    pstHead->u8VersionInfo = pu8In[1];
    pstHead->u8CmdNumLow = pu8In[2];
    pstHead->u8CmdNumHigh = pu8In[3];
    memcpy(pstHead->szSysTypeName, pu8In + 4, SYSTYPE_NAME_LEN);
    const u8 *p = pu8In + SYSTYPE_HEAD_SUM_LEN;
    IVRA_GetU32LE(&p, &pstHead->u32ChkSum);
}

u32 SysType_ByteSum(const void *pData, u32 u32Length)
{
    const u8 *p = static_cast<const u8 *>(pData);
    u32 u32Sum = 0;
    for (u32 i = 0; i < u32Length; ++i) {
        u32Sum += p[i];
    }
    return u32Sum;
}

u32 SysType_EntryFileLen(const SysTypeDiffEntry *pstEntry)
{
    u16 u16Kind = static_cast<u16>(pstEntry->u32Kind);
    if (u16Kind <= SYSTYPE_KIND_FIXED_MAX) {
        return SYSTYPE_RECORD_LEN;
    }
    const SysTypeVarRecord *pstVar = static_cast<const SysTypeVarRecord *>(pstEntry->pRecord);
    return 4u + ((pstVar != nullptr) ? pstVar->u16Length : 0u);
}

u32 SysType_EncodeEntry(const SysTypeDiffEntry *pstEntry, u8 *pu8Out, u32 u32Room)
{
    u32 u32Len = SysType_EntryFileLen(pstEntry);
    if (u32Len > u32Room) {
        return 0;
    }
    memset(pu8Out, 0, u32Len);
    u16 u16Kind = static_cast<u16>(pstEntry->u32Kind);
    u8 *p = pu8Out;
    IVRA_PutU16LE(u16Kind, &p);
    if (pstEntry->pRecord == nullptr) {
        return u32Len;
    }
    if (u16Kind == SYSTYPE_KIND_SET) {
        const SetSigCfg *pst = static_cast<const SetSigCfg *>(pstEntry->pRecord);
        u32 u32Value = 0;
        if (pst->pSigValue != nullptr) {
            memcpy(&u32Value, pst->pSigValue, sizeof(u32Value));
        }
        IVRA_PutU16LE(pst->u16EquipTypeID, &p);
        IVRA_PutU16LE(pst->u16SigID, &p);
        IVRA_PutU32LE(u32Value, &p);
        IVRA_PutU32LE(pst->u32Reserver, &p);
        *p++ = pst->u8SigValueType;
        *p = pst->u8Reserve;
    } else if (u16Kind == SYSTYPE_KIND_ALARM) {
        const AlmSigCfg *pst = static_cast<const AlmSigCfg *>(pstEntry->pRecord);
        IVRA_PutU16LE(pst->u16EquipTypeID, &p);
        IVRA_PutU16LE(pst->u16SigID, &p);
        IVRA_PutU16LE(pst->u16GenerateDelay, &p);
        IVRA_PutU16LE(pst->u16ClearDelay, &p);
        IVRA_PutU16LE(pst->u16PhysicRelayId, &p);
        IVRA_PutU16LE(pst->u16RelayMask, &p);
        *p++ = pst->u8AlarmLevel;
        *p = pst->u8AlarmEnable;
    } else if (u16Kind == SYSTYPE_KIND_FLEX) {
        memcpy(p, static_cast<const FlexChannelCfg *>(pstEntry->pRecord)->au8Codes, SYSTYPE_FIXED_LEN);
    } else if (u16Kind == SYSTYPE_KIND_NAME) {
        const SigNameDiff *pst = static_cast<const SigNameDiff *>(pstEntry->pRecord);
        IVRA_PutU16LE(pst->u16EquipTypeID, &p);
        IVRA_PutU16LE(pst->u16SigID, &p);
        IVRA_PutU16LE(pst->u16Target, &p);
        IVRA_PutU16LE(pst->u16TextRow, &p);
    } else if (u16Kind <= SYSTYPE_KIND_FIXED_MAX) {
        memcpy(p, static_cast<const SysTypeRawRecord *>(pstEntry->pRecord)->au8Data, SYSTYPE_FIXED_LEN);
    } else {
        const SysTypeVarRecord *pst = static_cast<const SysTypeVarRecord *>(pstEntry->pRecord);
        IVRA_PutU16LE(pst->u16Length, &p);
        if (pst->u16Length != 0 && pst->pu8Data != nullptr) {
            memcpy(p, pst->pu8Data, pst->u16Length);
        }
    }
    return u32Len;
}

u16 SysType_NameIsSafe(const char *pszName)
{
    if (pszName == nullptr || pszName[0] == '\0' || pszName[0] == '.') {
        return 0;
    }
    size_t len = strnlen(pszName, SYSTYPE_NAME_LEN);
    if (len >= SYSTYPE_NAME_LEN) {
        return 0;
    }
    for (size_t i = 0; i < len; ++i) {
        char c = pszName[i];
        bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                   c == '_' || c == '+' || c == '.' || c == '-';
        if (!bOk) {
            return 0;
        }
    }
    return 1;
}

u16 SysType_FileSize(FILE *pFile, u32 u32Limit, u32 *pu32Size)
{
    if (pFile == nullptr || pu32Size == nullptr || fseek(pFile, 0, SEEK_END) != 0) {
        return 1;
    }
    long lSize = ftell(pFile);
    if (lSize < 0 || static_cast<unsigned long>(lSize) > u32Limit) {
        return 1;
    }
    *pu32Size = static_cast<u32>(lSize);
    return 0;
}

u16 SysType_CopyFile(const char *pszFrom, const char *pszTo)
{
    if (pszFrom == nullptr || pszTo == nullptr) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    FILE *pFrom = BRD_FOpen(pszFrom, "r");
    if (pFrom == nullptr) {
        return IVRA_ERR_SYSTYPE_BACKUP_OPEN;
    }
    u16 u16Ret = SysType_CopyOpenFile(pFrom, pszTo);
    fclose(pFrom);
    return u16Ret;
}

u16 SysType_CopyOpenFile(FILE *pFrom, const char *pszTo)
{
    char szTemp[BRD_PATH_MAX];
    if (pFrom == nullptr || pszTo == nullptr || !TempPathOf(pszTo, szTemp, sizeof(szTemp))) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    FILE *pTemp = BRD_FOpen(szTemp, "w");
    if (pTemp == nullptr) {
        return IVRA_ERR_SYSTYPE_BACKUP_CREATE;
    }
    u16 u16Ret = CopyStream(pFrom, pTemp);
    if (u16Ret != 0) {
        fclose(pTemp);
        BRD_Unlink(szTemp);
        return u16Ret;
    }
    return CommitTemp(pTemp, szTemp, pszTo);
}

u16 SysType_WriteFile(const char *pszPath, const void *pData, u32 u32Length)
{
    char szTemp[BRD_PATH_MAX];
    if (pszPath == nullptr || (pData == nullptr && u32Length != 0) || !TempPathOf(pszPath, szTemp, sizeof(szTemp))) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    FILE *pTemp = BRD_FOpen(szTemp, "w");
    if (pTemp == nullptr) {
        return IVRA_ERR_SYSTYPE_BACKUP_CREATE;
    }
    if (!WriteAll(pTemp, pData, u32Length)) {
        fclose(pTemp);
        BRD_Unlink(szTemp);
        return IVRA_ERR_SYSTYPE_WRITE_SHORT;
    }
    return CommitTemp(pTemp, szTemp, pszPath);
}

FILE *SysType_OpenTemp(const char *pszTarget, char *pszTemp)
{
    if (pszTarget == nullptr || pszTemp == nullptr || !TempPathOf(pszTarget, pszTemp, BRD_PATH_MAX)) {
        return nullptr;
    }
    return BRD_FOpen(pszTemp, "w+");
}

u16 SysType_CommitTemp(FILE *pTemp, const char *pszTemp, const char *pszTarget)
{
    return CommitTemp(pTemp, pszTemp, pszTarget);
}

void SysType_DropTemp(FILE *pTemp, const char *pszTemp)
{
    if (pTemp != nullptr) {
        fclose(pTemp);
    }
    BRD_Unlink(pszTemp);
}

/* ---- the object ---- */

/* A loaded difference file: entries, their records, the kind-1 value slots
 * and the bytes of variable records, in one block. */
struct CIvraSysTypeDiff::Image {
    void *pBlock = nullptr;
    u16 u16Capacity = 0;
    SysTypeDiffEntry *pstEntries = nullptr;
    DiffCell *pstCells = nullptr;
    u32 *pu32Values = nullptr;
    u8 *pu8Var = nullptr;
    u32 u32VarRoom = 0;
    u32 u32VarUsed = 0;
};

CIvraSysTypeDiff::CIvraSysTypeDiff()
    : m_u16TypeNum(0),
      m_pstNames(nullptr),
      m_u16DiffNum(0),
      m_pImage(nullptr),
      m_pRetiredImage(nullptr),
      m_pstTable(nullptr),
      m_u16TableRows(0),
      m_pstDiffs(nullptr),
      m_u32ImageFlag(0),
      m_szCurName{},
      m_u32E2MissFlag(0),
      m_pInterface(nullptr)
{
    SYSTYPE_LOG("CIvraSysTypeDiff Creat!");
}

u16 CIvraSysTypeDiff::GetInstance(CIvraSysTypeDiff **ppInstance, u32 u32Index)
{
    static CIvraSysTypeDiff *s_apInstances[SYSTYPE_INSTANCES] = {};
    static std::mutex s_mtx;
    if (u32Index >= SYSTYPE_INSTANCES) {
        return IVRA_ERR_SYSTYPE_INSTANCE;
    }
    if (ppInstance == nullptr) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    std::lock_guard<std::mutex> lock(s_mtx);
    if (s_apInstances[u32Index] == nullptr) {
        s_apInstances[u32Index] = new CIvraSysTypeDiff;
        if (s_apInstances[u32Index] == nullptr) {
            return IVRA_ERR_SYSTYPE_NO_MEMORY;
        }
    }
    *ppInstance = s_apInstances[u32Index];
    return 0;
}

void CIvraSysTypeDiff::ResetForTest()
{
    for (u32 u32Index = 0; u32Index < SYSTYPE_INSTANCES; ++u32Index) {
        CIvraSysTypeDiff *pDiff = nullptr;
        if (GetInstance(&pDiff, u32Index) != 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(pDiff->m_mtx);
        while (pDiff->m_pstNames != nullptr) {
            SysTypeNameNode *pstNext = pDiff->m_pstNames->pNext;
            SYSTYPE_FREE(pDiff->m_pstNames);
            pDiff->m_pstNames = pstNext;
        }
        for (void *pBlock : {pDiff->m_pImage, pDiff->m_pRetiredImage}) {
            if (pBlock != nullptr) {
                SYSTYPE_FREE(pBlock);
            }
        }
        pDiff->m_u16TypeNum = 0;
        pDiff->m_u16DiffNum = 0;
        pDiff->m_pImage = nullptr;
        pDiff->m_pRetiredImage = nullptr;
        pDiff->m_pstTable = nullptr;
        pDiff->m_u16TableRows = 0;
        pDiff->m_pstDiffs = nullptr;
        pDiff->m_u32ImageFlag = 0;
        memset(pDiff->m_szCurName, 0, sizeof(pDiff->m_szCurName));
        pDiff->m_u32E2MissFlag = 0;
        pDiff->m_pInterface = nullptr;
    }
}

u16 CIvraSysTypeDiff::SetDiffInterface(CIvraSysDiffInterfaceBase *pInterface)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    m_pInterface = pInterface;
    return 0;
}

u16 CIvraSysTypeDiff::Init(const SysTypeDiffRow *pstTable, u16 u16Rows, const char *pszDefaultName)
{
    if (pstTable == nullptr || u16Rows == 0 || pszDefaultName == nullptr) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    SYSTYPE_LOG("TypeDiff Init Start Num %d!", u16Rows);
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_pstTable = pstTable;
        m_u16TableRows = u16Rows;
    }
    char szDefault[SYSTYPE_NAME_LEN];
    CopyName(szDefault, pszDefaultName);
    u16 u16Ret = InitFromE2();
    if (u16Ret != 0) {
        SYSTYPE_LOG("%d", u16Ret);
        MakeCurrent(szDefault);
    }
    char szName[SYSTYPE_NAME_LEN];
    GetCurTypeName(szName);
    if (LoadSysType(szName) != 0) {
        MakeCurrent(szDefault);
        return ReadCppToMem(szDefault);
    }
    SYSTYPE_LOG("%s", szName);
    SYSTYPE_LOG("TypeDiff Init end!");
    return 0;
}

u16 CIvraSysTypeDiff::InitFromE2()
{
    for (u16 i = 0; i < m_u16TableRows; ++i) {
        (void)AddName(m_pstTable[i].szName, m_pstTable[i].u16TypeIndex);
    }
    if (m_pInterface != nullptr) {
        u16 u16Files = m_pInterface->GetBinFileNum();
        for (u16 i = 1; i <= u16Files; ++i) {
            char szName[SYSTYPE_NAME_LEN] = {0};
            u16 u16Ret = m_pInterface->GetBinFileName(i, szName);
            if (u16Ret == 0) {
                u16Ret = AddTypeName(szName);
            }
            if (u16Ret != 0) {
                SYSTYPE_LOG("Bin Err %d:%d,%s", u16Files, i, szName);
            }
        }
    }
    char szName[SYSTYPE_NAME_LEN] = {0};
    u16 u16Ret = ReadDiffTypeName(szName);
    SYSTYPE_LOG("TypeDiff ReadE2 Ans :%#x, %s", u16Ret, szName);
    if (u16Ret != 0) {
        SYSTYPE_LOG("%d!", u16Ret);
        m_u32E2MissFlag = 1;
        return ReadFlashBackUpSysType();
    }
    MakeCurrent(szName);
    u16Ret = WriteBackupFile(szName);
    if (u16Ret != 0) {
        /* reported; the EEPROM's type stays the choice and its load decides,
         * the backup keeps what it held */
        SYSTYPE_LOG("TypeDiff WriteBackupFile %#x", u16Ret);
    }
    return 0;
}

u16 CIvraSysTypeDiff::ReadDiffTypeName(char *pszName)
{
    if (m_pInterface == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_IF_E2;
    }
    u16 u16Ret = m_pInterface->ReadE2TypeName(pszName);
    SYSTYPE_LOG("TypeDiff ReadDiffTypeName %s", pszName);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (GetTypeIndex(pszName) != kNoIndex) {
        return 0;
    }
    u16Ret = m_pInterface->ConvertE2ToBin(pszName);
    SYSTYPE_LOG("TypeDiff ConverMemoryToBinFile %#x", u16Ret);
    if (u16Ret == 0) {
        u16Ret = AddTypeName(pszName);
    }
    return u16Ret;
}

u16 CIvraSysTypeDiff::ReadFlashBackUpSysType()
{
    u16 u16Ret = ReadBackupFile();
    SYSTYPE_LOG("TypeDiff ReadFlashBackUpSysType :%#x", u16Ret);
    return u16Ret;
}

u16 CIvraSysTypeDiff::ReadBackupFile()
{
    if (m_pInterface == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_IF_BACKUP;
    }
    char szPath[SYSTYPE_PATH_LEN] = {0};
    m_pInterface->GetBackupFilePath(szPath);
    SYSTYPE_LOG("TypeDiff ReadBackupFilePathAndName :%s", szPath);
    FILE *pFile = BRD_FOpen(szPath, "r");
    if (pFile == nullptr) {
        return IVRA_ERR_SYSTYPE_BACKUP_OPEN;
    }
    SysTypeBinInfo stInfo = {};
    u16 u16Ret = CheckBinFile(pFile, &stInfo);
    fclose(pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (GetTypeIndex(stInfo.szName) != kNoIndex) {
        MakeCurrent(stInfo.szName);
        return 0;
    }
    u16Ret = m_pInterface->CopyBackupToBin(stInfo.szName);
    if (u16Ret == 0) {
        u16Ret = AddTypeName(stInfo.szName);
    }
    SYSTYPE_LOG("TypeDiff ConverBackupFileToBinFile : %#x", u16Ret);
    MakeCurrent(stInfo.szName);
    return u16Ret;
}

u16 CIvraSysTypeDiff::LoadSysType(const char *pszName)
{
    if (m_pInterface == nullptr) {
        return ReadCppToMem(pszName);
    }
    if (SysType_NameIsSafe(pszName) == 0) {
        SYSTYPE_LOG("systype name err %s", pszName != nullptr ? pszName : "");
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    char szDir[SYSTYPE_PATH_LEN] = {0};
    char szPath[2 * SYSTYPE_PATH_LEN];
    m_pInterface->GetBinDir(szDir);
    snprintf(szPath, sizeof(szPath), "%s%s", szDir, pszName);
    FILE *pFile = BRD_FOpen(szPath, "r");
    if (pFile == nullptr) {
        u16 u16Ret = ReadCppToMem(pszName);
        SYSTYPE_LOG("TypeDiff ReadCppToMem %#x", u16Ret);
        return u16Ret;
    }
    SysTypeBinInfo stInfo = {};
    u16 u16Ret = CheckBinFile(pFile, &stInfo);
    if (u16Ret == 0) {
        u16Ret = ReadBinToMem(pFile, &stInfo);
        SYSTYPE_LOG("TypeDiff ReadBinToMem %#x", u16Ret);
    }
    fclose(pFile);
    return u16Ret;
}

const SysTypeDiffRow *CIvraSysTypeDiff::FindRow(const char *pszName) const
{
    if (m_pstTable == nullptr || pszName == nullptr) {
        return nullptr;
    }
    for (u16 i = 0; i < m_u16TableRows; ++i) {
        if (strncmp(m_pstTable[i].szName, pszName, SYSTYPE_NAME_LEN) == 0) {
            return &m_pstTable[i];
        }
    }
    return nullptr;
}

u16 CIvraSysTypeDiff::ReadCppToMem(const char *pszName)
{
    const SysTypeDiffRow *pstRow = FindRow(pszName);
    if (pstRow == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_TABLE_ROW;
    }
    SwapDiffs(pstRow->pstEntries, pstRow->u16EntryNum, nullptr);
    return 0;
}

void CIvraSysTypeDiff::SwapDiffs(const SysTypeDiffEntry *pstEntries, u16 u16Count, void *pImage)
{
    void *pFree = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        if (m_pImage != nullptr) {
            SYSTYPE_LOG("Diff Free");
            pFree = m_pRetiredImage;
            m_pRetiredImage = m_pImage;
        }
        m_pImage = pImage;
        m_pstDiffs = pstEntries;
        m_u16DiffNum = u16Count;
        m_u32ImageFlag = (pImage != nullptr) ? 1u : 0u;
    }
    if (pFree != nullptr) {
        SYSTYPE_FREE(pFree);
    }
}

u16 CIvraSysTypeDiff::ReadBinToMem(FILE *pFile, const SysTypeBinInfo *pstInfo)
{
    /* sizes in 32 bits; the file itself is at most SYSTYPE_FILE_MAX bytes */
    u32 u32Count = pstInfo->u16CmdNum;
    u32 u32CellsAt = AlignUp(u32Count * sizeof(SysTypeDiffEntry), alignof(DiffCell));
    u32 u32ValuesAt = AlignUp(u32CellsAt + u32Count * sizeof(DiffCell), alignof(u32));
    u32 u32VarAt = u32ValuesAt + u32Count * sizeof(u32);
    u32 u32Size = u32VarAt + pstInfo->u32MemSize;
    SYSTYPE_LOG("Diff Malloc %d", m_u32ImageFlag);
    u8 *pu8Block = static_cast<u8 *>(SYSTYPE_ALLOC(u32Size != 0 ? u32Size : 4u));
    if (pu8Block == nullptr) {
        SYSTYPE_LOG("M!");
        return IVRA_ERR_SYSTYPE_NO_MEMORY;
    }
    Image stImage;
    stImage.pBlock = pu8Block;
    stImage.u16Capacity = pstInfo->u16CmdNum;
    stImage.pstEntries = reinterpret_cast<SysTypeDiffEntry *>(pu8Block);
    stImage.pstCells = reinterpret_cast<DiffCell *>(pu8Block + u32CellsAt);
    stImage.pu32Values = reinterpret_cast<u32 *>(pu8Block + u32ValuesAt);
    stImage.pu8Var = pu8Block + u32VarAt;
    stImage.u32VarRoom = pstInfo->u32MemSize;
    SysTypeBinInfo stAgain = {};
    u16 u16Ret = ParseFile(pFile, &stAgain, &stImage);
    if (u16Ret != 0) {
        /* the file changed since its check: nothing of it is taken */
        SYSTYPE_FREE(pu8Block);
        return u16Ret;
    }
    SwapDiffs(stImage.pstEntries, stAgain.u16CmdNum, pu8Block);
    return 0;
}

u16 CIvraSysTypeDiff::CheckBinFile(FILE *pFile, SysTypeBinInfo *pstInfo) { return ParseFile(pFile, pstInfo, nullptr); }

u16 CIvraSysTypeDiff::ParseFile(FILE *pFile, SysTypeBinInfo *pstInfo, Image *pstImage)
{
    if (pFile == nullptr || pstInfo == nullptr) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return IVRA_ERR_SYSTYPE_READ_SHORT;
    }
    long lSize = ftell(pFile);
    if (lSize < 0) {
        return IVRA_ERR_SYSTYPE_READ_SHORT;
    }
    if (lSize < static_cast<long>(SYSTYPE_HEAD_LEN)) {
        return IVRA_SYSTYPE_BLANK;
    }
    if (static_cast<unsigned long>(lSize) > SYSTYPE_FILE_MAX) {
        SYSTYPE_LOG("systype file size %ld", lSize);
        return IVRA_ERR_SYSTYPE_TOO_LARGE;
    }
    const u32 u32FileSize = static_cast<u32>(lSize);
    u8 au8Head[SYSTYPE_HEAD_LEN];
    if (fseek(pFile, 0, SEEK_SET) != 0 || !ReadAll(pFile, au8Head, SYSTYPE_HEAD_LEN)) {
        return IVRA_ERR_SYSTYPE_READ_SHORT;
    }
    bool bBlank = true;
    for (u8 u8Byte : au8Head) {
        bBlank = bBlank && u8Byte == 0xFF;
    }
    if (bBlank) {
        return IVRA_SYSTYPE_BLANK;
    }
    SysTypeHeadInfo stHead;
    SysType_UnpackHead(au8Head, &stHead);
    if (stHead.u8VersionInfo <= SYSTYPE_OLD_VERSION_MAX) {
        return IVRA_ERR_SYSTYPE_VERSION;
    }
    char szName[SYSTYPE_NAME_LEN + 1] = {0};
    memcpy(szName, stHead.szSysTypeName, SYSTYPE_NAME_LEN);
    if (strpbrk(szName, kRefusedChars) != nullptr || SysType_NameIsSafe(szName) == 0) {
        SYSTYPE_LOG("systype name err %s", szName);
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    const u16 u16Count = static_cast<u16>(stHead.u8CmdNumLow | (stHead.u8CmdNumHigh << 8));
    if (pstImage != nullptr && u16Count != pstImage->u16Capacity) {
        return IVRA_ERR_SYSTYPE_FILE_SIZE;
    }
    u32 u32Sum = SysType_ByteSum(au8Head, SYSTYPE_HEAD_SUM_LEN);
    u32 u32MemSize = 0;
    u32 u32End = SYSTYPE_HEAD_LEN;
    bool bVariable = false;
    for (u16 i = 0; i < u16Count; ++i) {
        u8 au8Kind[2];
        if (!ReadAll(pFile, au8Kind, sizeof(au8Kind))) {
            SYSTYPE_LOG("%d", i);
            return IVRA_ERR_SYSTYPE_READ_SHORT;
        }
        u16 u16Kind = GetU16(au8Kind);
        u32Sum += SysType_ByteSum(au8Kind, sizeof(au8Kind));
        DiffCell *pstCell = (pstImage != nullptr) ? &pstImage->pstCells[i] : nullptr;
        if (u16Kind > SYSTYPE_KIND_FIXED_MAX) {
            u8 au8Len[2];
            if (!ReadAll(pFile, au8Len, sizeof(au8Len))) {
                return IVRA_ERR_SYSTYPE_READ_SHORT;
            }
            u16 u16Len = GetU16(au8Len);
            u32Sum += SysType_ByteSum(au8Len, sizeof(au8Len));
            u8 *pu8Dst = nullptr;
            if (pstImage != nullptr) {
                if (pstImage->u32VarUsed + u16Len > pstImage->u32VarRoom) {
                    return IVRA_ERR_SYSTYPE_FILE_SIZE;
                }
                pu8Dst = pstImage->pu8Var + pstImage->u32VarUsed;
                pstImage->u32VarUsed += u16Len;
            }
            u8 au8Chunk[kCopyChunk];
            for (u32 u32Done = 0; u32Done < u16Len;) {
                u32 u32Len = (u16Len - u32Done < kCopyChunk) ? u16Len - u32Done : kCopyChunk;
                u8 *pu8To = (pu8Dst != nullptr) ? pu8Dst + u32Done : au8Chunk;
                if (!ReadAll(pFile, pu8To, u32Len)) {
                    return IVRA_ERR_SYSTYPE_READ_SHORT;
                }
                u32Sum += SysType_ByteSum(pu8To, u32Len);
                u32Done += u32Len;
            }
            /* a record of length 0 counts like any other: kind and length are summed and take a cell */
            u32MemSize += AlignUp(u16Len + 2u, 4u);
            u32End += 4u + u16Len;
            bVariable = true;
            if (pstCell != nullptr) {
                pstCell->stVar.u16Length = u16Len;
                pstCell->stVar.pu8Data = pu8Dst;
            }
        } else {
            if (bVariable) {
                return IVRA_ERR_SYSTYPE_FIXED_AFTER_VAR;
            }
            u8 au8Rec[SYSTYPE_FIXED_LEN];
            if (!ReadAll(pFile, au8Rec, sizeof(au8Rec))) {
                SYSTYPE_LOG("%d", i);
                return IVRA_ERR_SYSTYPE_READ_SHORT;
            }
            u32Sum += SysType_ByteSum(au8Rec, sizeof(au8Rec));
            u32MemSize += SYSTYPE_RECORD_LEN;
            u32End += SYSTYPE_RECORD_LEN;
            if (pstCell != nullptr) {
                DecodeFixed(u16Kind, au8Rec, pstCell, &pstImage->pu32Values[i]);
            }
        }
        if (pstImage != nullptr) {
            pstImage->pstEntries[i].u32Kind = u16Kind;
            pstImage->pstEntries[i].pRecord = pstCell;
        }
    }
    if (u32Sum != stHead.u32ChkSum) {
        SYSTYPE_LOG("%d %d", stHead.u32ChkSum, u32Sum);
        return IVRA_ERR_SYSTYPE_CHECKSUM;
    }
    if (u32End != u32FileSize) {
        return IVRA_ERR_SYSTYPE_FILE_SIZE;
    }
    pstInfo->u16CmdNum = u16Count;
    pstInfo->u32MemSize = u32MemSize;
    pstInfo->u32ChkSum = u32Sum;
    CopyName(pstInfo->szName, szName);
    return 0;
}

u16 CIvraSysTypeDiff::ConverCppToBinFile(const char *pszName, FILE *pFile, u16 u16Count,
                                         const SysTypeDiffEntry *pstEntries)
{
    if (pszName == nullptr || pFile == nullptr || (u16Count != 0 && pstEntries == nullptr)) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    SYSTYPE_LOG("CfgNum %#x, NumHigh %#x, NumLow %#x", u16Count, u16Count >> 8, u16Count & 0xFFu);
    u32 u32Total = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        u32Total += SysType_EntryFileLen(&pstEntries[i]);
    }
    if (SYSTYPE_HEAD_LEN + u32Total > SYSTYPE_FILE_MAX) {
        return IVRA_ERR_SYSTYPE_TOO_LARGE;
    }
    u8 *pu8Block = static_cast<u8 *>(SYSTYPE_ALLOC(u32Total != 0 ? u32Total : 4u));
    if (pu8Block == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_MEMORY;
    }
    u32 u32At = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        u32At += SysType_EncodeEntry(&pstEntries[i], pu8Block + u32At, u32Total - u32At);
    }
    SysTypeHeadInfo stHead = {SYSTYPE_DATA_BEGIN, SYSTYPE_VERSION, static_cast<u8>(u16Count & 0xFFu),
                              static_cast<u8>(u16Count >> 8), {}, 0};
    snprintf(stHead.szSysTypeName, SYSTYPE_NAME_LEN, "%s", pszName);
    u8 au8Head[SYSTYPE_HEAD_LEN];
    SysType_PackHead(&stHead, au8Head);
    stHead.u32ChkSum = SysType_ByteSum(au8Head, SYSTYPE_HEAD_SUM_LEN) + SysType_ByteSum(pu8Block, u32Total);
    SysType_PackHead(&stHead, au8Head);
    u16 u16Ret = 0;
    if (!WriteAll(pFile, au8Head, SYSTYPE_HEAD_LEN) || !WriteAll(pFile, pu8Block, u32Total)) {
        SYSTYPE_LOG("%d", u16Count);
        u16Ret = IVRA_ERR_SYSTYPE_WRITE_SHORT;
    }
    SYSTYPE_FREE(pu8Block);
    return u16Ret;
}

u16 CIvraSysTypeDiff::WriteCppToBackup(FILE *pFile, const char *pszName)
{
    if (m_pstTable == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_TABLE;
    }
    const SysTypeDiffRow *pstRow = FindRow(pszName);
    if (pstRow == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_ROW;
    }
    return ConverCppToBinFile(pstRow->szName, pFile, pstRow->u16EntryNum, pstRow->pstEntries);
}

u16 CIvraSysTypeDiff::WriteBackupFile(const char *pszName)
{
    if (m_pInterface == nullptr) {
        return 0;
    }
    if (SysType_NameIsSafe(pszName) == 0) {
        SYSTYPE_LOG("systype name err %s", pszName != nullptr ? pszName : "");
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    char szBackup[SYSTYPE_PATH_LEN] = {0};
    char szTemp[BRD_PATH_MAX];
    m_pInterface->GetBackupFilePath(szBackup);
    if (!TempPathOf(szBackup, szTemp, sizeof(szTemp))) {
        return IVRA_ERR_SYSTYPE_BACKUP_CREATE;
    }
    FILE *pTemp = BRD_FOpen(szTemp, "w+");
    if (pTemp == nullptr) {
        return IVRA_ERR_SYSTYPE_BACKUP_CREATE;
    }
    char szDir[SYSTYPE_PATH_LEN] = {0};
    char szBin[2 * SYSTYPE_PATH_LEN];
    m_pInterface->GetBinDir(szDir);
    snprintf(szBin, sizeof(szBin), "%s%s", szDir, pszName);
    u16 u16Ret = 0;
    FILE *pBin = BRD_FOpen(szBin, "r");
    if (pBin != nullptr) {
        u16Ret = CopyStream(pBin, pTemp);
        fclose(pBin);
        SYSTYPE_LOG("TypeDiff WriteBinToBackup %#x", u16Ret);
    } else {
        SYSTYPE_LOG("!");
        u16Ret = WriteCppToBackup(pTemp, pszName);
        SYSTYPE_LOG("TypeDiff WriteCppToBackup %#x", u16Ret);
    }
    if (u16Ret == 0 && fflush(pTemp) == 0) {
        /* the backup is replaced only by a difference file that reads back whole */
        SysTypeBinInfo stInfo = {};
        u16Ret = CheckBinFile(pTemp, &stInfo);
    }
    if (u16Ret != 0) {
        fclose(pTemp);
        BRD_Unlink(szTemp);
        return u16Ret;
    }
    return CommitTemp(pTemp, szTemp, szBackup);
}

u16 CIvraSysTypeDiff::SetSysType(u16 u16TypeIndex, u16 u16Apply)
{
    char szName[SYSTYPE_NAME_LEN] = {0};
    char szBefore[SYSTYPE_NAME_LEN] = {0};
    bool bFound = false;
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        for (const SysTypeNameNode *p = m_pstNames; p != nullptr; p = p->pNext) {
            if (p->u16TypeIndex == u16TypeIndex) {
                CopyName(szName, p->szName);
                bFound = true;
                break;
            }
        }
        CopyName(szBefore, m_szCurName);
    }
    if (!bFound) {
        return IVRA_ERR_SYSTYPE_NO_INDEX;
    }
    u16 u16Ret = WriteBackupFile(szName);
    if (u16Ret != 0) {
        SYSTYPE_LOG("%#x", u16Ret);
        return IVRA_ERR_SYSTYPE_SET_BACKUP;
    }
    if (m_pInterface != nullptr) {
        u16Ret = m_pInterface->WriteBackupToE2(strcmp(szBefore, szName) != 0 ? 1u : 0u);
        if (u16Ret != 0) {
            SYSTYPE_LOG("%#x", u16Ret);
            return IVRA_ERR_SYSTYPE_SET_E2;
        }
    }
    MakeCurrent(szName);
    u16Ret = LoadSysType(szName);
    SYSTYPE_LOG("!%#x", u16Ret);
    if (u16Apply == 1) {
        const SysTypeDiffEntry *pstDiffs = nullptr;
        u16 u16Count = 0;
        {
            std::lock_guard<std::mutex> lock(m_mtx);
            pstDiffs = m_pstDiffs;
            u16Count = m_u16DiffNum;
        }
        u16Ret = ApplyDiffToEquips(pstDiffs, u16Count);
        SYSTYPE_LOG("!%#x", u16Ret);
    }
    return 0;
}

void CIvraSysTypeDiff::MakeCurrent(const char *pszName)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    CopyName(m_szCurName, pszName);
}

u16 CIvraSysTypeDiff::GetCurTypeName(char *pszName)
{
    if (pszName == nullptr) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    std::lock_guard<std::mutex> lock(m_mtx);
    CopyName(pszName, m_szCurName);
    return 0;
}

u16 CIvraSysTypeDiff::GetCurTypeIndex()
{
    char szName[SYSTYPE_NAME_LEN];
    GetCurTypeName(szName);
    return GetTypeIndex(szName);
}

u16 CIvraSysTypeDiff::GetTypeIndex(const char *pszName)
{
    if (pszName == nullptr) {
        return kNoIndex;
    }
    std::lock_guard<std::mutex> lock(m_mtx);
    const SysTypeNameNode *pstNode = FindName(m_pstNames, pszName);
    return (pstNode != nullptr) ? pstNode->u16TypeIndex : kNoIndex;
}

/* A known name stays as it is; kNoIndex gives a new name the index after
 * the highest so far, found under the same lock as the addition. */
u16 CIvraSysTypeDiff::AddName(const char *pszName, u16 u16Index)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    if (FindName(m_pstNames, pszName) != nullptr) {
        return 0;
    }
    if (u16Index == kNoIndex) {
        u16Index = 0;
        for (const SysTypeNameNode *p = m_pstNames; p != nullptr; p = p->pNext) {
            if (p->u16TypeIndex >= u16Index) {
                u16Index = static_cast<u16>(p->u16TypeIndex + 1u);
            }
        }
    }
    SysTypeNameNode *pstNode = static_cast<SysTypeNameNode *>(SYSTYPE_ALLOC(sizeof(SysTypeNameNode)));
    if (pstNode == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_MEMORY;
    }
    CopyName(pstNode->szName, pszName);
    pstNode->u16TypeIndex = u16Index;
    pstNode->pNext = m_pstNames;
    m_pstNames = pstNode;
    ++m_u16TypeNum;
    return 0;
}

u16 CIvraSysTypeDiff::AddTypeName(const char *pszName)
{
    /* a listed name becomes a file name when it is selected */
    if (SysType_NameIsSafe(pszName) == 0) {
        return IVRA_ERR_SYSTYPE_ARGUMENT;
    }
    return AddName(pszName, kNoIndex);
}

u16 CIvraSysTypeDiff::GetTypeNum()
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_u16TypeNum;
}

const SysTypeNameNode *CIvraSysTypeDiff::GetTypeList()
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_pstNames;
}

u16 CIvraSysTypeDiff::GetDiffNum()
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_u16DiffNum;
}

const SysTypeDiffEntry *CIvraSysTypeDiff::GetDiffList()
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_pstDiffs;
}

u32 CIvraSysTypeDiff::GetE2MissFlag() { return m_u32E2MissFlag; }

u16 CIvraSysTypeDiff::FindDiff(u16 u16EquipTypeId, u16 u16Id, u16 u16Kind, SysTypeDiffEntry *pstOut)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    if (m_pstDiffs == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_DIFFS;
    }
    if (pstOut == nullptr || (u16Kind != SYSTYPE_KIND_SET && u16Kind != SYSTYPE_KIND_ALARM)) {
        return 1;
    }
    for (u16 i = 0; i < m_u16DiffNum; ++i) {
        const SysTypeDiffEntry &stEntry = m_pstDiffs[i];
        if (static_cast<u16>(stEntry.u32Kind) != u16Kind || stEntry.pRecord == nullptr) {
            continue;
        }
        u16 u16Type = 0;
        u16 u16RecId = 0;
        if (u16Kind == SYSTYPE_KIND_SET) {
            const SetSigCfg *pst = static_cast<const SetSigCfg *>(stEntry.pRecord);
            u16Type = pst->u16EquipTypeID;
            u16RecId = pst->u16SigID;
        } else {
            const AlmSigCfg *pst = static_cast<const AlmSigCfg *>(stEntry.pRecord);
            u16Type = pst->u16EquipTypeID;
            u16RecId = pst->u16SigID;
        }
        if (u16Type == u16EquipTypeId && u16RecId == u16Id) {
            *pstOut = stEntry;
            return 0;
        }
    }
    return 1;
}

u16 CIvraSysTypeDiff::RegSigNameDiffs(const char *const *ppszTexts1, const char *const *ppszTexts2, u16 u16TextRows,
                                      u16 u16Languages)
{
    const SysTypeDiffEntry *pstDiffs = nullptr;
    u16 u16Count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        pstDiffs = m_pstDiffs;
        u16Count = m_u16DiffNum;
    }
    if (pstDiffs == nullptr) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_INF, "!");
        return IVRA_ERR_SYSTYPE_NO_DIFFS;
    }
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (static_cast<u16>(pstDiffs[i].u32Kind) != SYSTYPE_KIND_NAME || pstDiffs[i].pRecord == nullptr) {
            continue;
        }
        const SigNameDiff *pst = static_cast<const SigNameDiff *>(pstDiffs[i].pRecord);
        /* a text row comes from a file too: rows beyond the product's tables have no texts */
        if (ppszTexts1 == nullptr || ppszTexts2 == nullptr || pst->u16TextRow >= u16TextRows) {
            SYSTYPE_LOG("name row %#x", pst->u16TextRow);
            continue;
        }
        const CfgNameKey stKey = {pst->u16EquipTypeID, 0xFFFF, pst->u16SigID};
        const char *const *ppszFirst = ppszTexts1 + static_cast<u32>(pst->u16TextRow) * u16Languages;
        const char *const *ppszSecond = ppszTexts2 + static_cast<u32>(pst->u16TextRow) * u16Languages;
        if (pst->u16Target == 1) {
            pCfg->SetSigNameOverride(&stKey, 0, ppszSecond);
            pCfg->SetSigNameOverride(&stKey, 1, ppszFirst);
        } else if (pst->u16Target == 2) {
            pCfg->SetAlarmNameOverride(&stKey, 0, ppszSecond);
            pCfg->SetAlarmNameOverride(&stKey, 1, ppszFirst);
        }
    }
    return 0;
}
