/*
 * Configuration-item registry: the digital inputs the user gave names of his
 * own. The names live in cfg_modify_info.ivra, one 82-byte record per input
 * and nothing else; the name look-ups put the user's name in parentheses in
 * front of the names of the signals and alarms that belong to a named input.
 * The web bridge stores a new name (SetModifiedName); the file is written
 * whole beside itself and renamed, so a power cut leaves the old names or
 * the new ones.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "board.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_system.h"

namespace {

constexpr u32 kNameChars = CFG_NAME_LEN - 1u;   /* a name field keeps its terminating NUL */

/* Copies at most 39 characters into a zeroed 40-byte field. */
void SetField(char *pszField, const char *pszText)
{
    memset(pszField, 0, CFG_NAME_LEN);
    size_t uLen = 0;
    while (pszText != nullptr && uLen < kNameChars && pszText[uLen] != '\0') {
        ++uLen;
    }
    if (uLen != 0) {
        memcpy(pszField, pszText, uLen);
    }
}

/* The number of mappings of a row, up to its first empty one. */
u32 MapCount(const CfgRenameEntry &stEntry)
{
    u32 u32Count = 0;
    while (u32Count < CFG_RENAME_MAPS && stEntry.astMaps[u32Count].u16EquipTypeId != 0) {
        ++u32Count;
    }
    return u32Count;
}

/* "(user) name" cut to 39 characters. */
void Decorate(char *pszOut, const char *pszUser, const char *pszName)
{
    char szText[CFG_NAME_LEN * 3] = {0};
    (void)snprintf(szText, sizeof(szText), "(%s) %s", pszUser, pszName);
    SetField(pszOut, szText);
}

/* The short name less its first word: the text after its first blank, or all of it without a blank. */
const char *WithoutFirstWord(const char *pszName)
{
    const char *pszBlank = strchr(pszName, ' ');
    return (pszBlank != nullptr) ? pszBlank + 1 : pszName;
}

}  // namespace

void CfgPackModifyRecord(const CfgModifyRecord *pstRecord, u8 *pu8Out)
{
    pu8Out[0] = static_cast<u8>(pstRecord->u16Index & 0xFFu);
    pu8Out[1] = static_cast<u8>(pstRecord->u16Index >> 8);
    memcpy(pu8Out + 2, pstRecord->szDefaultName, CFG_NAME_LEN);
    memcpy(pu8Out + 2 + CFG_NAME_LEN, pstRecord->szUserName, CFG_NAME_LEN);
}

void CfgUnpackModifyRecord(const u8 *pu8In, CfgModifyRecord *pstRecord)
{
    pstRecord->u16Index = static_cast<u16>(pu8In[0] | (pu8In[1] << 8));
    memcpy(pstRecord->szDefaultName, pu8In + 2, CFG_NAME_LEN);
    memcpy(pstRecord->szUserName, pu8In + 2 + CFG_NAME_LEN, CFG_NAME_LEN);
}

u16 CIvraCfgModule::SaveModifiedNames() const
{
    const size_t uLen = static_cast<size_t>(m_u16Renames) * CFG_MODIFY_RECORD_LEN;
    u8 *pu8File = new (std::nothrow) u8[uLen + 1u];
    if (pu8File == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < m_u16Renames; ++i) {
        CfgPackModifyRecord(&m_pstModified[i], pu8File + static_cast<size_t>(i) * CFG_MODIFY_RECORD_LEN);
    }
    const int iRet = BRD_WriteFileWhole(CFG_MODIFY_NAMES_FILE, pu8File, uLen, 0644, false);
    delete[] pu8File;
    if (iRet != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "file %#x!\n", static_cast<unsigned>(errno));
        return 1;
    }
    return 0;
}

u16 CIvraCfgModule::LoadModifiedNames(const CfgRenameEntry *pstTable, u16 u16Count, u8 u8Languages)
{
    if (pstTable == nullptr) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    delete[] m_pstModified;
    delete[] m_pstDecorated;
    m_pstModified = nullptr;
    m_pstDecorated = nullptr;
    m_u16Mapped = 0;
    m_u16Renames = 0;
    m_pstRenames = nullptr;
    CfgModifyRecord *pstNames = new (std::nothrow) CfgModifyRecord[u16Count + 1u]();
    CfgModifyRecord *pstDefaults = new (std::nothrow) CfgModifyRecord[u16Count + 1u]();
    if (pstNames == nullptr || pstDefaults == nullptr) {
        delete[] pstNames;
        delete[] pstDefaults;
        return 1;
    }
    /* the default name of an input: its signal's English name, else the table's */
    for (u16 i = 0; i < u16Count; ++i) {
        const CfgSigRef &stSig = pstTable[i].stDefaultSig;
        const char *pszName = GetSigName(stSig.u16EquipTypeId, stSig.u16EquipId, stSig.u16SigId, 0);
        if (pszName == nullptr) {
            char szOwn[CFG_NAME_LEN] = {0};
            memcpy(szOwn, pstTable[i].szDefaultName, kNameChars);
            SetField(pstDefaults[i].szDefaultName, szOwn);
        } else {
            SetField(pstDefaults[i].szDefaultName, pszName);
        }
        pstDefaults[i].u16Index = pstTable[i].u16Index;
    }
    m_u8NameLanguages = u8Languages;
    m_u16Renames = u16Count;
    m_pstRenames = pstTable;
    m_pstModified = pstNames;

    bool bValid = false;
    FILE *pFile = BRD_FOpen(CFG_MODIFY_NAMES_FILE, "rb");
    if (pFile != nullptr) {
        struct stat stStat = {};
        bValid = fstat(fileno(pFile), &stStat) == 0 &&
                 stStat.st_size == static_cast<off_t>(u16Count) * static_cast<off_t>(CFG_MODIFY_RECORD_LEN);
        for (u16 i = 0; bValid && i < u16Count; ++i) {
            u8 au8Record[CFG_MODIFY_RECORD_LEN] = {0};
            bValid = fread(au8Record, 1, sizeof(au8Record), pFile) == sizeof(au8Record);
            if (bValid) {
                CfgUnpackModifyRecord(au8Record, &pstNames[i]);
                bValid = memcmp(pstNames[i].szDefaultName, pstDefaults[i].szDefaultName, CFG_NAME_LEN) == 0;
                pstNames[i].u16Index = pstTable[i].u16Index;   /* the input's index is the table's */
                pstNames[i].szUserName[kNameChars] = '\0';
            }
        }
        (void)fclose(pFile);
        if (!bValid) {
            (void)BRD_Unlink(CFG_MODIFY_NAMES_FILE);
        }
    }
    if (!bValid) {
        memcpy(pstNames, pstDefaults, sizeof(CfgModifyRecord) * u16Count);
        (void)SaveModifiedNames();
    }
    delete[] pstDefaults;

    u32 u32Mapped = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        u32Mapped += MapCount(pstTable[i]);
    }
    m_u16Mapped = static_cast<u16>(u32Mapped);
    const u32 u32Rows = u32Mapped * u8Languages;
    m_pstDecorated = new (std::nothrow) Decorated[u32Rows + 1u]();
    return (m_pstDecorated != nullptr) ? 0 : 1;
}

u16 CIvraCfgModule::GetModifiedNames(CfgModifyRecord *pstOut, u16 u16Capacity) const
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    if (m_pstModified == nullptr) {
        return 0;
    }
    for (u16 i = 0; pstOut != nullptr && i < m_u16Renames && i < u16Capacity; ++i) {
        pstOut[i] = m_pstModified[i];
    }
    return m_u16Renames;
}

u16 CIvraCfgModule::GetRenameTable(const CfgRenameEntry **ppstOut) const
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    if (m_pstRenames == nullptr || ppstOut == nullptr) {
        return 0;
    }
    *ppstOut = m_pstRenames;
    return m_u16Renames;
}

u16 CIvraCfgModule::SetModifiedName(const CfgModifyRecord *pstRecord)
{
    u8 au8Record[CFG_MODIFY_RECORD_LEN] = {0};
    {
        std::lock_guard<std::recursive_mutex> stLock(m_lock);
        if (pstRecord == nullptr || m_pstModified == nullptr || pstRecord->u16Index >= m_u16Renames) {
            return 1;
        }
        CfgModifyRecord &stStored = m_pstModified[pstRecord->u16Index];
        char szUser[CFG_NAME_LEN] = {0};
        memcpy(szUser, pstRecord->szUserName, kNameChars);
        SetField(stStored.szUserName, szUser);
        if (SaveModifiedNames() != 0) {
            return 1;
        }
        CfgPackModifyRecord(&stStored, au8Record);
    }
    (void)IVRA_NotifyWeb(2, au8Record);
    return 0;
}

const char *CIvraCfgModule::DecoratedName(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const
{
    const u16 u16Kind = u8Kind;
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    if (m_pstDecorated == nullptr || m_pstModified == nullptr || u16EquipTypeId == 0 ||
        u8Language >= m_u8NameLanguages) {
        return nullptr;
    }
    const CfgModifyRecord *pstNamed = nullptr;
    for (u16 i = 0; i < m_u16Renames && pstNamed == nullptr; ++i) {
        const u32 u32Maps = MapCount(m_pstRenames[i]);
        for (u32 k = 0; k < u32Maps; ++k) {
            const CfgRenameMap &stMap = m_pstRenames[i].astMaps[k];
            if (stMap.u16EquipTypeId == u16EquipTypeId && stMap.u16Id == u16Id && stMap.u16Kind == u16Kind &&
                m_pstModified[i].szUserName[0] != '\0') {
                pstNamed = &m_pstModified[i];
                break;
            }
        }
    }
    if (pstNamed == nullptr) {
        return nullptr;
    }
    const u32 u32Rows = static_cast<u32>(m_u16Mapped) * m_u8NameLanguages;
    Decorated *pstRow = nullptr;
    for (u32 r = 0; r < u32Rows && pstRow == nullptr; ++r) {
        Decorated &stRow = m_pstDecorated[r];
        if (stRow.u16EquipTypeId == 0 || (stRow.u16EquipTypeId == u16EquipTypeId && stRow.u16Id == u16Id &&
                                          stRow.u16Kind == u16Kind && stRow.u8Language == u8Language)) {
            pstRow = &stRow;
        }
    }
    if (pstRow == nullptr) {
        return nullptr;
    }
    pstRow->u16EquipTypeId = u16EquipTypeId;
    pstRow->u16Id = u16Id;
    pstRow->u16Kind = u16Kind;
    pstRow->u8Language = u8Language;
    /* a row's text is rewritten only when it reads otherwise, so a text handed out stays as it was */
    const char *pszLong = RawName(u8Kind, u16EquipTypeId, u16Id, u8Language, true);
    const char *pszShort = RawName(u8Kind, u16EquipTypeId, u16Id, u8Language, false);
    char szText[CFG_NAME_LEN] = {0};
    if (pszLong != nullptr) {
        Decorate(szText, pstNamed->szUserName, pszLong);
        if (memcmp(szText, pstRow->szLong, CFG_NAME_LEN) != 0) {
            memcpy(pstRow->szLong, szText, CFG_NAME_LEN);
        }
        pstRow->u8Made |= 1u;
    }
    if (pszShort != nullptr) {
        Decorate(szText, pstNamed->szUserName, WithoutFirstWord(pszShort));
        if (memcmp(szText, pstRow->szShort, CFG_NAME_LEN) != 0) {
            memcpy(pstRow->szShort, szText, CFG_NAME_LEN);
        }
        pstRow->u8Made |= 2u;
    }
    if (bLong) {
        return ((pstRow->u8Made & 1u) != 0) ? pstRow->szLong : nullptr;
    }
    return ((pstRow->u8Made & 2u) != 0) ? pstRow->szShort : nullptr;
}
