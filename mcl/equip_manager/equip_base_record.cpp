/*
 * The instance settings file of one equipment: creation, check, storing a
 * persistent setting, loading all saved settings at initialisation and after
 * an import, and removal at a factory reset. The file is opened and closed
 * within each operation. A power cut leaves the file as it was or as
 * written: a new file appears whole with its head; a replace is one write of
 * the value in place; an append writes the record before the head that
 * counts it, so a cut leaves an uncounted record that the check passes over
 * and the next append overwrites.
 */
#include <cstring>

#include "board.h"
#include "equip_base.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u32 kRecordHead = 4;

struct CfgHead {
    u32 u32Version;
    u16 u16EquipId;
    u16 u16TypeId;
    u16 u16Count;
    u16 u16DataLen;
};

void PackHead(const CfgHead &stHead, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stHead.u32Version, &p);
    IVRA_PutU16LE(stHead.u16EquipId, &p);
    IVRA_PutU16LE(stHead.u16TypeId, &p);
    IVRA_PutU16LE(stHead.u16Count, &p);
    IVRA_PutU16LE(stHead.u16DataLen, &p);
}

bool ReadHead(FILE *pFile, CfgHead *pstHead)
{
    u8 au8Raw[EQM_CFG_HEAD_LEN];
    if (fseek(pFile, 0, SEEK_SET) != 0 || fread(au8Raw, 1, EQM_CFG_HEAD_LEN, pFile) != EQM_CFG_HEAD_LEN) {
        return false;
    }
    const u8 *p = au8Raw;
    IVRA_GetU32LE(&p, &pstHead->u32Version);
    IVRA_GetU16LE(&p, &pstHead->u16EquipId);
    IVRA_GetU16LE(&p, &pstHead->u16TypeId);
    IVRA_GetU16LE(&p, &pstHead->u16Count);
    IVRA_GetU16LE(&p, &pstHead->u16DataLen);
    return true;
}

bool ReadRecordHead(FILE *pFile, u32 u32Offset, u16 *pu16SigId, u16 *pu16Length)
{
    u8 au8Raw[kRecordHead];
    if (fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) != 0 || fread(au8Raw, 1, kRecordHead, pFile) != kRecordHead) {
        return false;
    }
    const u8 *p = au8Raw;
    IVRA_GetU16LE(&p, pu16SigId);
    IVRA_GetU16LE(&p, pu16Length);
    return true;
}

u16 Le16At(const u8 *pu8Data, u32 u32At)
{
    const u8 *p = pu8Data + u32At;
    u16 u16Value = 0;
    IVRA_GetU16LE(&p, &u16Value);
    return u16Value;
}

/* CEquipBaseData::FileLacksValue on the file's image in memory, with the
 * same answers: the value's record is found by id and length among the
 * counted records, then compared byte by byte. Walked in place, without a
 * stream: an unchanged setting is checked this way at every run. */
u16 ImageLacksValue(const u8 *pu8Image, u32 u32Len, const EquipSigDesc *pstDesc, const u8 *pu8Value, bool *pbLacks)
{
    *pbLacks = true;
    if (u32Len < EQM_CFG_HEAD_LEN) {
        return EQM_ERR_CFG_HEAD_SHORT;
    }
    const u16 u16Count = Le16At(pu8Image, 8);
    u32 u32At = EQM_CFG_HEAD_LEN;
    for (u16 i = 0; i < u16Count; ++i) {
        if (u32At > u32Len || u32Len - u32At < kRecordHead) {
            return EQM_ERR_CFG_SEARCH_SHORT;
        }
        const u16 u16Id = Le16At(pu8Image, u32At);
        const u16 u16Len = Le16At(pu8Image, u32At + 2);
        u32At += kRecordHead;
        if (u16Id == pstDesc->u16SigId && u16Len == pstDesc->u16Length) {
            *pbLacks = false;
            for (u32 k = 0; k < u16Len && !*pbLacks; ++k) {
                if (u32At + k >= u32Len) {
                    return EQM_ERR_CFG_VALUE_SHORT;
                }
                *pbLacks = pu8Image[u32At + k] != pu8Value[k];
            }
            return 0;
        }
        u32At += u16Len;
    }
    return 0;
}

bool WriteAt(FILE *pFile, u32 u32Offset, const void *pData, u32 u32Len)
{
    return fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) == 0 && fwrite(pData, 1, u32Len, pFile) == u32Len &&
           fflush(pFile) == 0;
}

}  // namespace

u16 EquipCfgFileName(u16 u16TypeId, u16 u16EquipId, char *pszName)
{
    if (pszName == nullptr) {
        return 1;
    }
    int iLen = snprintf(pszName, EQM_CFG_NAME_LEN, "%s%04x%04x%s", EQM_EQUIP_FILE_PREFIX, u16TypeId, u16EquipId,
                        EQM_EQUIP_FILE_SUFFIX);
    return (iLen > 0 && iLen < static_cast<int>(EQM_CFG_NAME_LEN)) ? 0 : 1;
}

u16 EquipCfgCheckImage(const u8 *pu8Data, u32 u32Len, u16 u16TypeId)
{
    if (pu8Data == nullptr || u32Len < EQM_CFG_HEAD_LEN) {
        return EQM_ERR_CFG_HEAD_SHORT;
    }
    CfgHead stHead = {};
    const u8 *p = pu8Data;
    IVRA_GetU32LE(&p, &stHead.u32Version);
    IVRA_GetU16LE(&p, &stHead.u16EquipId);
    IVRA_GetU16LE(&p, &stHead.u16TypeId);
    IVRA_GetU16LE(&p, &stHead.u16Count);
    IVRA_GetU16LE(&p, &stHead.u16DataLen);
    if (stHead.u16TypeId != u16TypeId) {
        return EQM_ERR_CFG_TYPE;
    }
    if (stHead.u32Version != EQM_CFG_VERSION) {
        return EQM_ERR_CFG_VERSION;
    }
    const u32 u32Body = u32Len - EQM_CFG_HEAD_LEN;
    u32 u32Walked = 0;
    for (u16 i = 0; i < stHead.u16Count; ++i) {
        if (u32Body - u32Walked < kRecordHead) {
            return EQM_ERR_CFG_CHECK_SHORT;
        }
        const u8 *pu8Record = pu8Data + EQM_CFG_HEAD_LEN + u32Walked;
        const u32 u32RecLen = static_cast<u32>(pu8Record[2]) | (static_cast<u32>(pu8Record[3]) << 8);
        if (u32Body - u32Walked - kRecordHead < u32RecLen) {
            return EQM_ERR_CFG_CHECK_SHORT;
        }
        u32Walked += kRecordHead + u32RecLen;
    }
    return (u32Walked == stHead.u16DataLen) ? 0 : EQM_ERR_CFG_LENGTH;
}

void CEquipBaseData::CfgName(char *pszName) const
{
    (void)EquipCfgFileName(m_stInfo.u16EquipTypeId, m_stInfo.u16EquipId, pszName);
}

u16 CEquipBaseData::EnsureRecordFile()
{
    FILE *pFile = nullptr;
    const u16 u16Ret = OpenRecordFile(&pFile);
    if (pFile != nullptr) {
        fclose(pFile);
    }
    return u16Ret;
}

u16 CEquipBaseData::OpenRecordFile(FILE **ppFile)
{
    *ppFile = nullptr;
    char szName[EQM_CFG_NAME_LEN];
    CfgName(szName);
    FILE *pFile = BRD_FOpen(szName, "r+");
    if (pFile != nullptr) {
        long lSize = (fseek(pFile, 0, SEEK_END) == 0) ? ftell(pFile) : -1;
        if (lSize >= static_cast<long>(EQM_CFG_HEAD_LEN)) {
            *ppFile = pFile;
            return 0;
        }
        fclose(pFile);
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "etx%x", m_stInfo.u16EquipTypeId);
        if (IVRA_RemoveFile(szName) != 0) {
            return EQM_ERR_CFG_SHORT_REMOVE;
        }
    }
    u8 au8Head[EQM_CFG_HEAD_LEN];
    PackHead({EQM_CFG_VERSION, m_stInfo.u16EquipId, m_stInfo.u16EquipTypeId, 0, 0}, au8Head);
    if (BRD_WriteFileWhole(szName, au8Head, EQM_CFG_HEAD_LEN, 0666, true) < 0) {
        return EQM_ERR_CFG_CREATE_WRITE;
    }
    *ppFile = BRD_FOpen(szName, "r+");
    return (*ppFile != nullptr) ? 0 : EQM_ERR_CFG_OPEN;
}

u16 CEquipBaseData::CheckOpenFile(FILE *pFile)
{
    CfgHead stHead = {};
    if (!ReadHead(pFile, &stHead)) {
        return EQM_ERR_CFG_HEAD_SHORT;
    }
    if (stHead.u16TypeId != m_stInfo.u16EquipTypeId) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "import check err,equipid=0x%x typeid=0x%x num=0x%x",
                 stHead.u16EquipId, stHead.u16TypeId, stHead.u16Count);
        return EQM_ERR_CFG_TYPE;
    }
    if (stHead.u32Version != EQM_CFG_VERSION) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "import check version err,equipid=0x%x typeid=0x%x version=0x%x",
                 stHead.u16EquipId, stHead.u16TypeId, stHead.u32Version);
        return EQM_ERR_CFG_VERSION;
    }
    u32 u32Walked = 0;
    for (u16 i = 0; i < stHead.u16Count; ++i) {
        u16 u16SigId = 0;
        u16 u16Len = 0;
        if (!ReadRecordHead(pFile, EQM_CFG_HEAD_LEN + u32Walked, &u16SigId, &u16Len)) {
            return EQM_ERR_CFG_CHECK_SHORT;
        }
        u32Walked += kRecordHead + u16Len;
    }
    return (u32Walked == stHead.u16DataLen) ? 0 : EQM_ERR_CFG_LENGTH;
}

u16 CEquipBaseData::CheckRecordFile()
{
    char szName[EQM_CFG_NAME_LEN];
    CfgName(szName);
    FILE *pFile = BRD_FOpen(szName, "r+");
    if (pFile == nullptr) {
        return EQM_ERR_CFG_OPEN;
    }
    u16 u16Ret = CheckOpenFile(pFile);
    fclose(pFile);
    return u16Ret;
}

u16 CEquipBaseData::CheckFileAtPath(const char *pszPath)
{
    FILE *pFile = (pszPath != nullptr) ? BRD_FOpen(pszPath, "r+") : nullptr;
    if (pFile == nullptr) {
        return EQM_ERR_CFG_OPEN_PATH;
    }
    u16 u16Ret = CheckOpenFile(pFile);
    fclose(pFile);
    return u16Ret;
}

u16 CEquipBaseData::FindRecordExact(FILE *pFile, u16 u16SigId, u16 u16Length, u32 *pu32Offset, bool *pbFound)
{
    CfgHead stHead = {};
    if (!ReadHead(pFile, &stHead)) {
        return EQM_ERR_CFG_HEAD_SHORT;
    }
    *pbFound = false;
    u32 u32Offset = 0;
    for (u16 i = 0; i < stHead.u16Count; ++i) {
        u16 u16Id = 0;
        u16 u16Len = 0;
        if (!ReadRecordHead(pFile, EQM_CFG_HEAD_LEN + u32Offset, &u16Id, &u16Len)) {
            return EQM_ERR_CFG_SEARCH_SHORT;
        }
        if (u16Id == u16SigId && u16Len == u16Length) {
            *pbFound = true;
            break;
        }
        u32Offset += kRecordHead + u16Len;
    }
    *pu32Offset = u32Offset;
    return 0;
}

u16 CEquipBaseData::StoreRecordValue(u16 u16SigId, u16 u16Length, const u8 *pu8Value)
{
    FILE *pFile = nullptr;
    u16 u16Ret = OpenRecordFile(&pFile);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Offset = 0;
    bool bFound = false;
    u16Ret = FindRecordExact(pFile, u16SigId, u16Length, &u32Offset, &bFound);
    CfgHead stHead = {};
    if (u16Ret == 0 && bFound) {
        if (!WriteAt(pFile, EQM_CFG_HEAD_LEN + u32Offset + kRecordHead, pu8Value, u16Length)) {
            u16Ret = EQM_ERR_CFG_WRITE;
        }
    } else if (u16Ret == 0) {
        if (!ReadHead(pFile, &stHead)) {
            u16Ret = EQM_ERR_CFG_HEAD_SHORT;
        } else if (stHead.u16Count == 0xFFFF ||
                   static_cast<u32>(stHead.u16DataLen) + kRecordHead + u16Length > 0xFFFFu) {
            u16Ret = EQM_ERR_CFG_WRITE;   /* the head's 16-bit fields would wrap */
        } else {
            u8 au8Record[kRecordHead];
            u8 *p = au8Record;
            IVRA_PutU16LE(u16SigId, &p);
            IVRA_PutU16LE(u16Length, &p);
            u32 u32At = EQM_CFG_HEAD_LEN + stHead.u16DataLen;
            stHead.u16Count = static_cast<u16>(stHead.u16Count + 1);
            stHead.u16DataLen = static_cast<u16>(stHead.u16DataLen + kRecordHead + u16Length);
            u8 au8Head[EQM_CFG_HEAD_LEN];
            PackHead(stHead, au8Head);
            if (!WriteAt(pFile, u32At, au8Record, kRecordHead) ||
                !WriteAt(pFile, u32At + kRecordHead, pu8Value, u16Length) ||
                !WriteAt(pFile, 0, au8Head, EQM_CFG_HEAD_LEN)) {
                u16Ret = EQM_ERR_CFG_WRITE;
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}

u16 CEquipBaseData::ReadRecordValue(u16 u16TypeId, u16 u16EquipId, u16 u16SigId, u16 *pu16Length, u8 *pu8Buf,
                                    u16 u16Capacity)
{
    char szName[EQM_CFG_NAME_LEN];
    (void)EquipCfgFileName(u16TypeId, u16EquipId, szName);
    FILE *pFile = BRD_FOpen(szName, "r+");
    if (pFile == nullptr) {
        return EQM_ERR_CFG_OPEN;
    }
    CfgHead stHead = {};
    u16 u16Ret = ReadHead(pFile, &stHead) ? EQM_ERR_CFG_NO_RECORD : EQM_ERR_CFG_HEAD_SHORT;
    u32 u32Offset = 0;
    for (u16 i = 0; i < stHead.u16Count && u16Ret == EQM_ERR_CFG_NO_RECORD; ++i) {
        u16 u16Id = 0;
        u16 u16Len = 0;
        if (!ReadRecordHead(pFile, EQM_CFG_HEAD_LEN + u32Offset, &u16Id, &u16Len)) {
            u16Ret = EQM_ERR_CFG_SEARCH_SHORT;
        } else if (u16Id == u16SigId) {
            u16Ret = 0;
            if (pu16Length != nullptr) {
                *pu16Length = u16Len;
            }
            if (pu8Buf != nullptr && (u16Len > u16Capacity || fread(pu8Buf, 1, u16Len, pFile) != u16Len)) {
                u16Ret = EQM_ERR_CFG_VALUE_SHORT;
            }
        }
        u32Offset += kRecordHead + u16Len;
    }
    fclose(pFile);
    return u16Ret;
}

u16 CEquipBaseData::DeleteRecordFile(u16 u16TypeId, u16 u16EquipId)
{
    char szName[EQM_CFG_NAME_LEN];
    (void)EquipCfgFileName(u16TypeId, u16EquipId, szName);
    if (IVRA_FileExists(szName) != 0) {
        return 0;
    }
    return (IVRA_RemoveFile(szName) == 0) ? 0 : EQM_ERR_RESET_FILE;
}

u16 CEquipBaseData::FileLacksValue(FILE *pFile, const EquipSigDesc *pstDesc, const u8 *pu8Value, bool *pbLacks)
{
    u32 u32Offset = 0;
    bool bFound = false;
    u16 u16Ret = FindRecordExact(pFile, pstDesc->u16SigId, pstDesc->u16Length, &u32Offset, &bFound);
    *pbLacks = !bFound;
    for (u32 i = 0; u16Ret == 0 && bFound && i < pstDesc->u16Length && !*pbLacks; ++i) {
        const int iByte = fgetc(pFile);
        if (iByte == EOF) {
            u16Ret = EQM_ERR_CFG_VALUE_SHORT;
        } else {
            *pbLacks = static_cast<u8>(iByte) != pu8Value[i];
        }
    }
    return u16Ret;
}

u16 CEquipBaseData::SettingsFileLacks(const EquipSigDesc *pstDesc, const u8 *pu8Value, bool *pbLacks)
{
    std::lock_guard<std::mutex> lock(m_mtxFileImage);
    /* the name is made again only when the type or id has changed: the check runs for every unchanged set */
    const u32 u32Key = (static_cast<u32>(m_stInfo.u16EquipTypeId) << 16) | m_stInfo.u16EquipId;
    if (m_szCheckName[0] == '\0' || m_u32CheckNameKey != u32Key) {
        CfgName(m_szCheckName);
        m_u32CheckNameKey = u32Key;
    }
    if (m_pu8FileImage != nullptr && BRD_StampStillHolds(m_szCheckName, &m_stFileStamp) &&
        ImageLacksValue(m_pu8FileImage, m_u32FileImageLen, pstDesc, pu8Value, pbLacks) == 0) {
        return 0;
    }
    DropFileImage();
    FILE *pFile = nullptr;
    u16 u16Ret = OpenRecordFile(&pFile);
    if (u16Ret == 0) {
        u16Ret = FileLacksValue(pFile, pstDesc, pu8Value, pbLacks);
        if (u16Ret == 0 && !*pbLacks) {
            KeepFileImage(pFile);
        }
    }
    if (pFile != nullptr) {
        fclose(pFile);
    }
    return u16Ret;
}

/* The whole file as it is now, while nothing changes it during the read;
 * nothing kept of a file changed moments ago (see BRD_StampTake). */
void CEquipBaseData::KeepFileImage(FILE *pFile)
{
    struct stat stBefore;
    BrdFileStamp stStamp;
    if (fstat(fileno(pFile), &stBefore) != 0 || stBefore.st_size <= 0 ||
        stBefore.st_size > static_cast<off_t>(EQM_CFG_HEAD_LEN + 0xFFFFu) || !BRD_StampTake(&stBefore, &stStamp)) {
        return;
    }
    const u32 u32Len = static_cast<u32>(stBefore.st_size);
    u8 *pu8Image = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Len, __FILE__, __LINE__));
    if (pu8Image == nullptr) {
        return;
    }
    struct stat stAfter;
    if (fseek(pFile, 0, SEEK_SET) != 0 || fread(pu8Image, 1, u32Len, pFile) != u32Len ||
        fstat(fileno(pFile), &stAfter) != 0 || !BRD_StampHolds(&stStamp, &stAfter)) {
        QTA_MemFree_F(m_u32MemHandle, pu8Image, __FILE__, __LINE__);
        return;
    }
    m_stFileStamp = stStamp;
    m_pu8FileImage = pu8Image;
    m_u32FileImageLen = u32Len;
}

void CEquipBaseData::DropFileImage()
{
    if (m_pu8FileImage != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pu8FileImage, __FILE__, __LINE__);
    }
    m_pu8FileImage = nullptr;
    m_u32FileImageLen = 0;
    m_stFileStamp = BrdFileStamp{};
}

u16 CEquipBaseData::PersistSetting(EquipSigNode *pstNode, const u8 *pu8Value)
{
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    const EquipSigSetAttr *pstAttr = static_cast<const EquipSigSetAttr *>(pstDesc->pAttr);
    if (pstAttr == nullptr || (pstAttr->u16Flags & SIG_ATTR_PERSIST) == 0) {
        return 0;
    }
    const u16 u16Len = pstDesc->u16Length;
    bool bStore = memcmp(pu8Value, pstNode->pu8Value, u16Len) != 0;
    if (!bStore) {
        /* unchanged in memory: still written when the file lacks it or holds another value */
        const u16 u16Ret = SettingsFileLacks(pstDesc, pu8Value, &bStore);
        if (u16Ret != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "check sig err=%#x", u16Ret);
            return 0;
        }
    }
    if (!bStore) {
        return 0;
    }
    u16 u16Ret = StoreRecordValue(pstDesc->u16SigId, u16Len, pu8Value);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "0x%x", u16Ret);
    }
    return u16Ret;
}

u16 CEquipBaseData::ResumeFromRecord(u16 u16Mode)
{
    u16 u16Ret = EnsureRecordFile();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "init record err=%x in resume record", u16Ret);
        return u16Ret;
    }
    u16Ret = CheckRecordFile();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "check record err=%x in resume record", u16Ret);
        return u16Ret;
    }
    char szName[EQM_CFG_NAME_LEN];
    CfgName(szName);
    FILE *pFile = BRD_FOpen(szName, "r+");
    if (pFile == nullptr) {
        return EQM_ERR_CFG_OPEN;
    }
    CfgHead stHead = {};
    if (!ReadHead(pFile, &stHead)) {
        u16Ret = EQM_ERR_CFG_HEAD_SHORT;
    }
    u32 u32Offset = EQM_CFG_HEAD_LEN;
    for (u16 i = 0; i < stHead.u16Count && u16Ret == 0; ++i) {
        u16 u16SigId = 0;
        u16 u16Len = 0;
        if (!ReadRecordHead(pFile, u32Offset, &u16SigId, &u16Len)) {
            u16Ret = EQM_ERR_CFG_LOAD_SHORT;
            break;
        }
        EquipSigNode *pstNode = FindSig(u16SigId);
        if (pstNode == nullptr || pstNode->pDesc->u16Length != u16Len) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "sig resume from record err etid=0x%x eid=0x%x  sigid=0x%x",
                     m_stInfo.u16EquipTypeId, m_stInfo.u16EquipId, u16SigId);
            u32Offset += kRecordHead + u16Len;
            continue;
        }
        u8 *pu8Value = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u16Len != 0 ? u16Len : 1, __FILE__, __LINE__));
        if (pu8Value == nullptr) {
            u16Ret = EQM_ERR_NO_MEMORY;
            break;
        }
        if (fread(pu8Value, 1, u16Len, pFile) != u16Len) {
            u16Ret = EQM_ERR_CFG_LOAD_SHORT;
        } else {
            if (pstNode->pDesc->u8Kind == SIG_KIND_SETTING) {
                u16 u16Range = CheckSettingRange(pstNode->pDesc, pu8Value);
                if (u16Range != 0 && u16Range != EQM_ERR_LIMIT_EXPR) {
                    (void)IVRA_SetInvalidValue(pstNode->pDesc->u8DataType, pu8Value);
                }
            }
            if (u16Mode == 1) {
                ReportSigChange(pstNode->pDesc, pu8Value);
            }
            memcpy(pstNode->pu8Value, pu8Value, u16Len);
        }
        QTA_MemFree_F(m_u32MemHandle, pu8Value, __FILE__, __LINE__);
        u32Offset += kRecordHead + u16Len;
    }
    fclose(pFile);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "resume record to mem err=%x", u16Ret);
    }
    return u16Ret;
}
