/*
 * Equipment info list: slot walking, the repair of the used-slot count at
 * start and the creation of an empty list.
 */
#include "equip_info_record.h"

#include <cstring>

#include "board.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

constexpr u32 kHeadLen = 8;
constexpr u32 kFormatMark = 1;

bool SeekTo(FILE *pFile, u32 u32Offset) { return fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) == 0; }

bool WriteHead(FILE *pFile, u32 u32Count)
{
    u8 au8Head[kHeadLen];
    u8 *p = au8Head;
    IVRA_PutU32LE(kFormatMark, &p);
    IVRA_PutU32LE(u32Count, &p);
    return SeekTo(pFile, 0) && fwrite(au8Head, 1, kHeadLen, pFile) == kHeadLen && fflush(pFile) == 0;
}

/* Number of slots, used or free; the size is computed in 16 bits as the file format has it. */
u16 SlotCount(FILE *pFile, u16 *pu16Slots)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return EQM_ERR_INFO_SIZE;
    }
    long lSize = ftell(pFile);
    if (lSize < static_cast<long>(kHeadLen) || lSize > 0xFFFF || (lSize - kHeadLen) % EQUIP_INFO_LEN != 0) {
        return EQM_ERR_INFO_SIZE;
    }
    *pu16Slots = static_cast<u16>((lSize - kHeadLen) / EQUIP_INFO_LEN);
    return 0;
}

bool ReadSlot(FILE *pFile, u16 u16Slot, u8 *pu8Slot)
{
    return SeekTo(pFile, kHeadLen + EQUIP_INFO_LEN * u16Slot) &&
           fread(pu8Slot, 1, EQUIP_INFO_LEN, pFile) == EQUIP_INFO_LEN;
}

bool WriteSlot(FILE *pFile, u16 u16Slot, const u8 *pu8Slot)
{
    return SeekTo(pFile, kHeadLen + EQUIP_INFO_LEN * u16Slot) &&
           fwrite(pu8Slot, 1, EQUIP_INFO_LEN, pFile) == EQUIP_INFO_LEN && fflush(pFile) == 0;
}

bool SlotUsed(const u8 *pu8Slot)
{
    for (u32 i = 0; i < EQUIP_INFO_LEN; ++i) {
        if (pu8Slot[i] != 0) {
            return true;
        }
    }
    return false;
}

/* Slot number of the index-th used slot (1-based index), and its bytes when
 * pu8Found is given. The slots are read in a row from one seek: a walk
 * with a seek per slot made a system call for every slot of the list. */
u16 FindUsedSlot(FILE *pFile, u16 u16Slots, u16 u16Index, u16 *pu16Slot, u8 *pu8Found = nullptr)
{
    if (!SeekTo(pFile, kHeadLen)) {
        return EQM_ERR_FILE_READ;
    }
    u16 u16Seen = 0;
    for (u16 i = 0; i < u16Slots; ++i) {
        u8 au8Slot[EQUIP_INFO_LEN];
        if (fread(au8Slot, 1, EQUIP_INFO_LEN, pFile) != EQUIP_INFO_LEN) {
            return EQM_ERR_FILE_READ;
        }
        if (SlotUsed(au8Slot) && ++u16Seen == u16Index) {
            *pu16Slot = i;
            if (pu8Found != nullptr) {
                memcpy(pu8Found, au8Slot, EQUIP_INFO_LEN);
            }
            return 0;
        }
    }
    return EQM_ERR_INFO_NO_SLOT;
}

}  // namespace

u16 CEquipInfoRecord::CheckFile()
{
    FILE *pFile = BRD_FOpen(EQM_EQUIP_INFO_PATH, "r+");
    if (pFile == nullptr) {
        /* a new list appears whole, its head in place */
        u8 au8Head[kHeadLen];
        u8 *p = au8Head;
        IVRA_PutU32LE(kFormatMark, &p);
        IVRA_PutU32LE(0, &p);
        if (BRD_WriteFileWhole(EQM_EQUIP_INFO_PATH, au8Head, kHeadLen, 0666, true) < 0) {
            IVRA_ReportFileFault();
            return EQM_ERR_INFO_CREATE_WRITE;
        }
        return 0;
    }
    if (IVRA_FileTooShort(pFile, kHeadLen) != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "eqmf");
        fclose(pFile);
        (void)ResetFile();
        return 0;
    }
    fclose(pFile);
    return 0;
}

u16 CEquipInfoRecord::ResetFile()
{
    if (IVRA_FileExists(EQM_EQUIP_INFO_PATH) == 0 && IVRA_RemoveFile(EQM_EQUIP_INFO_PATH) != 0) {
        return EQM_ERR_INFO_RESET;
    }
    return CheckFile();
}

u16 CEquipInfoRecord::Open(FILE **ppFile, u32 *pu32Count)
{
    u16 u16Ret = CheckFile();
    if (u16Ret != 0) {
        return u16Ret;
    }
    FILE *pFile = BRD_FOpen(EQM_EQUIP_INFO_PATH, "r+");
    if (pFile == nullptr) {
        return EQM_ERR_FILE_OPEN;
    }
    u8 au8Head[kHeadLen];
    if (!SeekTo(pFile, 0) || fread(au8Head, 1, kHeadLen, pFile) != kHeadLen) {
        fclose(pFile);
        return EQM_ERR_FILE_READ;
    }
    const u8 *p = au8Head + 4;
    IVRA_GetU32LE(&p, pu32Count);
    *ppFile = pFile;
    return 0;
}

u16 CEquipInfoRecord::Recount()
{
    FILE *pFile = nullptr;
    u32 u32Count = 0;
    u16 u16Ret = Open(&pFile, &u32Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 u16Slots = 0;
    u16Ret = SlotCount(pFile, &u16Slots);
    u32 u32Used = 0;
    for (u16 i = 0; i < u16Slots && u16Ret == 0; ++i) {
        u8 au8Slot[EQUIP_INFO_LEN];
        if (!ReadSlot(pFile, i, au8Slot)) {
            u16Ret = EQM_ERR_FILE_READ;
        } else if (SlotUsed(au8Slot)) {
            ++u32Used;
        }
    }
    if (u16Ret == 0 && u32Used != u32Count) {
        (void)WriteHead(pFile, u32Used);
    }
    fclose(pFile);
    return u16Ret;
}

u16 CEquipInfoRecord::Init()
{
    u16 u16Ret = CheckFile();
    return (u16Ret != 0) ? u16Ret : Recount();
}

u16 CEquipInfoRecord::Add(const EquipInfo *pstInfo)
{
    if (pstInfo == nullptr || pstInfo->u16EquipId == 0 || pstInfo->u16EquipTypeId == 0) {
        return EQM_ERR_INFO_BAD_RECORD;
    }
    FILE *pFile = nullptr;
    u32 u32Count = 0;
    u16 u16Ret = Open(&pFile, &u32Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 u16Slots = 0;
    u16Ret = SlotCount(pFile, &u16Slots);
    u16 u16Slot = u16Slots;
    for (u16 i = 0; i < u16Slots && u16Ret == 0; ++i) {
        u8 au8Slot[EQUIP_INFO_LEN];
        if (!ReadSlot(pFile, i, au8Slot)) {
            u16Ret = EQM_ERR_FILE_READ;
        } else if (!SlotUsed(au8Slot)) {
            u16Slot = i;
            break;
        }
    }
    if (u16Ret == 0 && kHeadLen + EQUIP_INFO_LEN * (static_cast<u32>(u16Slot) + 1) > 0xFFFFu) {
        u16Ret = EQM_ERR_INFO_SIZE;   /* the list stays below 64 KiB */
    }
    if (u16Ret == 0) {
        u8 au8Slot[EQUIP_INFO_LEN];
        EquipInfoPack(pstInfo, au8Slot);
        if (!WriteSlot(pFile, u16Slot, au8Slot)) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_FILE_WRITE;
        } else if (!WriteHead(pFile, u32Count + 1)) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_FILE_WRITE;
        }
    }
    fclose(pFile);
    return u16Ret;
}

u16 CEquipInfoRecord::GetNum(u16 *pu16Count)
{
    FILE *pFile = nullptr;
    u32 u32Count = 0;
    u16 u16Ret = Open(&pFile, &u32Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    fclose(pFile);
    if (pu16Count != nullptr) {
        *pu16Count = static_cast<u16>(u32Count);
    }
    return 0;
}

u16 CEquipInfoRecord::Get(u16 u16Index, EquipInfo *pstInfo)
{
    FILE *pFile = nullptr;
    u32 u32Count = 0;
    u16 u16Ret = Open(&pFile, &u32Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 u16Slots = 0;
    u16 u16Slot = 0;
    if (u16Index == 0 || u16Index > u32Count || pstInfo == nullptr) {
        u16Ret = EQM_ERR_INFO_INDEX;
    } else if ((u16Ret = SlotCount(pFile, &u16Slots)) == 0) {
        u8 au8Slot[EQUIP_INFO_LEN];
        u16Ret = FindUsedSlot(pFile, u16Slots, u16Index, &u16Slot, au8Slot);
        if (u16Ret == 0) {
            EquipInfoUnpack(au8Slot, pstInfo);
        }
    }
    fclose(pFile);
    return u16Ret;
}

u16 CEquipInfoRecord::Delete(u16 u16Index)
{
    FILE *pFile = nullptr;
    u32 u32Count = 0;
    /* a list that cannot be opened or checked is reported, not taken as deleted */
    u16 u16Ret = Open(&pFile, &u32Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 u16Slots = 0;
    u16 u16Slot = 0;
    if (u16Index == 0 || u16Index > u32Count) {
        u16Ret = EQM_ERR_INFO_DELETE_INDEX;
    } else if ((u16Ret = SlotCount(pFile, &u16Slots)) == 0 &&
               (u16Ret = FindUsedSlot(pFile, u16Slots, u16Index, &u16Slot)) == 0) {
        const u8 au8Zero[EQUIP_INFO_LEN] = {0};
        if (!WriteSlot(pFile, u16Slot, au8Zero)) {
            IVRA_ReportFileFault();
            u16Ret = EQM_ERR_FILE_WRITE;
        } else {
            (void)WriteHead(pFile, u32Count - 1);
        }
    }
    fclose(pFile);
    return u16Ret;
}
