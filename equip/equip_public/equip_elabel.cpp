/*
 * Electronic-label files: finding, writing, freeing and removing labels.
 */
#include "equip_elabel.h"

#include <stdio.h>

#include <cstring>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

#define ELABEL_LOG(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

struct BlockHead {
    u16 u16FileId;
    u16 u16Key1;
    u16 u16Key2;
    u16 u16Length;
};

/* Closes the file when the operation leaves. */
class CLabelFile {
public:
    explicit CLabelFile(FILE *pFile) : m_pFile(pFile) {}
    ~CLabelFile()
    {
        if (m_pFile != nullptr) {
            fclose(m_pFile);
        }
    }
    CLabelFile(const CLabelFile &) = delete;
    CLabelFile &operator=(const CLabelFile &) = delete;
    FILE *Get() const { return m_pFile; }

private:
    FILE *m_pFile;
};

/* The file is made empty when it does not exist yet. */
u16 EnsureFile(const char *pszName)
{
    FILE *pFile = BRD_FOpen(pszName, "a+");
    if (pFile == nullptr) {
        return ELABEL_ERR_CREATE;
    }
    fclose(pFile);
    return 0;
}

u16 FileSize(FILE *pFile, u32 *pu32Size)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return ELABEL_ERR_SEEK;
    }
    long lSize = ftell(pFile);
    if (lSize < 0 || lSize > 0x7FFFFFFFL) {
        return ELABEL_ERR_SIZE;
    }
    *pu32Size = static_cast<u32>(lSize);
    return 0;
}

u16 ReadHead(FILE *pFile, u32 u32Offset, BlockHead *pstHead)
{
    if (fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) != 0) {
        return ELABEL_ERR_SEEK;
    }
    u8 au8Raw[ELABEL_HEAD_LEN];
    if (fread(au8Raw, 1, ELABEL_HEAD_LEN, pFile) != ELABEL_HEAD_LEN) {
        return ELABEL_ERR_SHORT;
    }
    const u8 *p = au8Raw;
    IVRA_GetU16LE(&p, &pstHead->u16FileId);
    IVRA_GetU16LE(&p, &pstHead->u16Key1);
    IVRA_GetU16LE(&p, &pstHead->u16Key2);
    IVRA_GetU16LE(&p, &pstHead->u16Length);
    return 0;
}

bool WriteAt(FILE *pFile, u32 u32Offset, const void *pData, u32 u32Length)
{
    return fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) == 0 &&
           fwrite(pData, 1, u32Length, pFile) == u32Length && fflush(pFile) == 0;
}

bool WriteHead(FILE *pFile, u32 u32Offset, const BlockHead &stHead)
{
    u8 au8Raw[ELABEL_HEAD_LEN] = {};
    u8 *p = au8Raw;
    IVRA_PutU16LE(stHead.u16FileId, &p);
    IVRA_PutU16LE(stHead.u16Key1, &p);
    IVRA_PutU16LE(stHead.u16Key2, &p);
    IVRA_PutU16LE(stHead.u16Length, &p);
    IVRA_PutU32LE(0, &p);
    return WriteAt(pFile, u32Offset, au8Raw, ELABEL_HEAD_LEN);
}

u32 NextBlock(u32 u32Offset, const BlockHead &stHead) { return u32Offset + ELABEL_HEAD_LEN + stHead.u16Length; }

/* The last live block of (key 1, key 2), with the file positioned at its data (at 0 without one). */
u16 FindLabel(FILE *pFile, const EquipElabelKey &stKey, bool *pbFound, u16 *pu16Length)
{
    *pbFound = false;
    *pu16Length = 0;
    u32 u32Size = 0;
    u16 u16Ret = FileSize(pFile, &u32Size);
    u32 u32Data = 0;
    for (u32 u32At = 0; u16Ret == 0 && u32At < u32Size;) {
        BlockHead stHead = {};
        u16Ret = ReadHead(pFile, u32At, &stHead);
        if (u16Ret == 0 && stHead.u16Key1 != 0 && stHead.u16Key1 == stKey.u16Key1 && stHead.u16Key2 == stKey.u16Key2) {
            *pbFound = true;
            *pu16Length = stHead.u16Length;
            u32Data = u32At + ELABEL_HEAD_LEN;
        }
        u32At = NextBlock(u32At, stHead);
    }
    if (u16Ret == 0 && fseek(pFile, static_cast<long>(u32Data), SEEK_SET) != 0) {
        u16Ret = ELABEL_ERR_SEEK;
    }
    if (u16Ret != 0) {
        ELABEL_LOG(IVRA_LOG_ERR, "Err: 0x%X", u16Ret);
    }
    return u16Ret;
}

}  // namespace

void EquipElabel_FileName(u16 u16FileId, char *pszName)
{
    (void)snprintf(pszName, ELABEL_NAME_LEN, "%s0x%X", ELABEL_DIR_PREFIX, u16FileId);
}

u16 EquipElabel_GetLength(const EquipElabelKey *pstKey, u16 *pu16Length)
{
    if (pstKey == nullptr || pu16Length == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    *pu16Length = 0;
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(pstKey->u16FileId, szName);
    CLabelFile file(BRD_FOpen(szName, "r+"));
    if (file.Get() == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    bool bFound = false;
    return FindLabel(file.Get(), *pstKey, &bFound, pu16Length);
}

u16 EquipElabel_Read(const EquipElabelKey *pstKey, u8 **ppu8Buf, u16 u16Capacity)
{
    if (pstKey == nullptr || ppu8Buf == nullptr || *ppu8Buf == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(pstKey->u16FileId, szName);
    CLabelFile file(BRD_FOpen(szName, "r+"));
    if (file.Get() == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    bool bFound = false;
    u16 u16Length = 0;
    u16 u16Ret = FindLabel(file.Get(), *pstKey, &bFound, &u16Length);
    if (u16Ret != 0 || !bFound) {
        return u16Ret;
    }
    /* the label may have grown since its length was asked */
    if (u16Length > u16Capacity || fread(*ppu8Buf, 1, u16Length, file.Get()) != u16Length) {
        return ELABEL_ERR_SHORT;
    }
    return 0;
}

u16 EquipElabel_Write(const EquipElabelKey *pstKey, u16 u16Length, const u8 *pu8Data)
{
    if (pstKey == nullptr || (pu8Data == nullptr && u16Length != 0)) {
        return ELABEL_ERR_WRITE;
    }
    const u16 u16Key1 = pstKey->u16Key1;
    ELABEL_LOG(IVRA_LOG_ERR, "elabel %x %d", u16Key1, u16Length);
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(pstKey->u16FileId, szName);
    u16 u16Ret = EnsureFile(szName);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CLabelFile file(BRD_FOpen(szName, "r+"));
    if (file.Get() == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    u32 u32Size = 0;
    if (FileSize(file.Get(), &u32Size) != 0) {
        ELABEL_LOG(IVRA_LOG_ERR, "err0");
        return ELABEL_ERR_NO_PLACE;
    }
    bool bInPlace = false;
    bool bCandidate = false;
    u32 u32Candidate = 0;
    u32 u32At = 0;
    while (u32At < u32Size) {
        BlockHead stHead = {};
        u16Ret = ReadHead(file.Get(), u32At, &stHead);
        if (u16Ret != 0) {
            ELABEL_LOG(IVRA_LOG_ERR, (u16Ret == ELABEL_ERR_SEEK) ? "err0" : "err1");
            return ELABEL_ERR_NO_PLACE;
        }
        if (stHead.u16Key1 == u16Key1 && stHead.u16Key2 == pstKey->u16Key2) {
            if (stHead.u16Length == u16Length) {
                ELABEL_LOG(IVRA_LOG_WRN, "ok %d %x %d", static_cast<int>(u32At), u16Key1, u16Length);
                bInPlace = true;
                break;
            }
            ELABEL_LOG(IVRA_LOG_ERR, "->0 %d %x %d", static_cast<int>(u32At), u16Key1, u16Length);
            BlockHead stFreed = stHead;
            stFreed.u16Key1 = 0;
            if (!WriteHead(file.Get(), u32At, stFreed)) {
                ELABEL_LOG(IVRA_LOG_WRN, "err2");
                return ELABEL_ERR_FREE_WRITE;
            }
        } else if (!bCandidate && stHead.u16Key1 == 0 && stHead.u16Length == u16Length) {
            ELABEL_LOG(IVRA_LOG_ERR, "->V %d %x %d", static_cast<int>(u32At), u16Key1, u16Length);
            bCandidate = true;
            u32Candidate = u32At;
        }
        u32At = NextBlock(u32At, stHead);
    }
    if (!bInPlace) {
        if (bCandidate) {
            ELABEL_LOG(IVRA_LOG_ERR, "!! %d %x %d", static_cast<int>(u32Candidate), u16Key1, u16Length);
        }
        /* u32At is the end of the last block; a last block cut short is thus
         * completed with zeros rather than overlapped by the new one */
        ELABEL_LOG(IVRA_LOG_ERR, "no %d %x %d", static_cast<int>(u32At), u16Key1, u16Length);
        if (bCandidate) {
            u32At = u32Candidate;
        }
    }
    const BlockHead stHead = {pstKey->u16FileId, u16Key1, pstKey->u16Key2, u16Length};
    if (!WriteHead(file.Get(), u32At, stHead) ||
        (u16Length != 0 && !WriteAt(file.Get(), u32At + ELABEL_HEAD_LEN, pu8Data, u16Length))) {
        return ELABEL_ERR_WRITE;
    }
    return 0;
}

u16 EquipElabel_Erase(u16 u16FileId, u16 u16Key1, u16 u16Key2)
{
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(u16FileId, szName);
    u16 u16Ret = EnsureFile(szName);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CLabelFile file(BRD_FOpen(szName, "r+"));
    if (file.Get() == nullptr) {
        return ELABEL_ERR_OPEN;
    }
    u32 u32Size = 0;
    if (FileSize(file.Get(), &u32Size) != 0) {
        ELABEL_LOG(IVRA_LOG_ERR, "err0");
        return 0;
    }
    for (u32 u32At = 0; u32At < u32Size;) {
        BlockHead stHead = {};
        u16Ret = ReadHead(file.Get(), u32At, &stHead);
        if (u16Ret != 0) {
            ELABEL_LOG(IVRA_LOG_ERR, (u16Ret == ELABEL_ERR_SEEK) ? "err0" : "err1");
            return 0;
        }
        if (stHead.u16Key1 == u16Key1 && stHead.u16Key2 == u16Key2) {
            ELABEL_LOG(IVRA_LOG_ERR, "->0 %x", u16Key1);
            BlockHead stFreed = stHead;
            stFreed.u16Key1 = 0;
            stFreed.u16Key2 = 0;
            if (!WriteHead(file.Get(), u32At, stFreed)) {
                ELABEL_LOG(IVRA_LOG_WRN, "err2");
                return ELABEL_ERR_FREE_WRITE;
            }
        }
        u32At = NextBlock(u32At, stHead);
    }
    return 0;
}

u16 EquipElabel_DeleteFile(u16 u16FileId)
{
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(u16FileId, szName);
    if (IVRA_FileExists(szName) != 0) {
        return 0;
    }
    if (IVRA_RemoveFile(szName) != 0) {
        ELABEL_LOG(IVRA_LOG_ERR, "!");
        return ELABEL_ERR_DELETE;
    }
    return 0;
}
