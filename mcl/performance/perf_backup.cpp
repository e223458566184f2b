/*
 * Backup of the running aggregates: load, save, erase.
 */
#include "perf_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "board.h"
#include "ivra_public.h"

namespace {

const char kTempPath[] = IVRA_PERF_BACKUP_PATH ".tmp";
const char kFolder[] = "/mnt/log/";

void PackTime(const SysTime &stTime, u8 **ppu8Out)
{
    IVRA_PutU16LE(stTime.u16Year, ppu8Out);
    u8 *p = *ppu8Out;
    *p++ = stTime.u8Month;
    *p++ = stTime.u8Day;
    *p++ = stTime.u8Hour;
    *p++ = stTime.u8Minute;
    *p++ = stTime.u8Second;
    *p++ = stTime.u8Week;
    *ppu8Out = p;
    IVRA_PutU32LE(stTime.u32MilliSec, ppu8Out);
}

void UnpackTime(const u8 *p, SysTime *pstTime)
{
    IVRA_GetU16LE(&p, &pstTime->u16Year);
    pstTime->u8Month = *p++;
    pstTime->u8Day = *p++;
    pstTime->u8Hour = *p++;
    pstTime->u8Minute = *p++;
    pstTime->u8Second = *p++;
    pstTime->u8Week = *p++;
    IVRA_GetU32LE(&p, &pstTime->u32MilliSec);
}

void PackRecord(const PerfBackupRecord &stRecord, u8 *p)
{
    memset(p, 0, PERF_BACKUP_RECORD_LEN);
    u8 *q = p;
    IVRA_PutU16LE(stRecord.u16EquipId, &q);
    IVRA_PutU16LE(stRecord.u16PerfId, &q);
    p[4] = stRecord.u8Period;
    p[5] = stRecord.u8Mark;
    q = p + 8;
    IVRA_PutU32LE(stRecord.u32PeriodStart, &q);
    IVRA_PutU32LE(stRecord.u32Value, &q);
    p[16] = stRecord.u8Kind;
    p[17] = stRecord.u8DataType;
    p[18] = stRecord.u8Retire & 1u;
}

void UnpackRecord(const u8 *p, PerfBackupRecord *pstRecord)
{
    const u8 *q = p;
    IVRA_GetU16LE(&q, &pstRecord->u16EquipId);
    IVRA_GetU16LE(&q, &pstRecord->u16PerfId);
    pstRecord->u8Period = p[4];
    pstRecord->u8Mark = p[5];
    q = p + 8;
    IVRA_GetU32LE(&q, &pstRecord->u32PeriodStart);
    IVRA_GetU32LE(&q, &pstRecord->u32Value);
    pstRecord->u8Kind = p[16];
    pstRecord->u8DataType = p[17];
    pstRecord->u8Retire = p[18] & 1u;
}

PerfBackupRecord RecordOf(const PerfValueEntry &stEntry)
{
    return PerfBackupRecord{stEntry.u16EquipId,
                            stEntry.u16PerfId,
                            stEntry.u8Period,
                            static_cast<u8>((stEntry.u8Flags & IVRA_PERF_FLAG_MARK) ? 1 : 0),
                            stEntry.u32PeriodStart,
                            stEntry.u32Value,
                            stEntry.u8Kind,
                            static_cast<u8>(stEntry.u8Flags & IVRA_PERF_FLAG_TYPE),
                            static_cast<u8>((stEntry.u8Flags & IVRA_PERF_FLAG_RETIRE) ? 1 : 0)};
}

bool SameKey(const PerfBackupRecord &stRecord, u16 u16EquipId, u16 u16PerfId, u8 u8Period)
{
    return stRecord.u16EquipId == u16EquipId && stRecord.u16PerfId == u16PerfId && stRecord.u8Period == u8Period;
}

u16 SyncFolder()
{
    const int iFd = BRD_Open(kFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return IVRA_PERF_ERR_WRITE;
    }
    const bool bOk = fsync(iFd) == 0;
    close(iFd);
    return bOk ? 0 : IVRA_PERF_ERR_WRITE;
}

u16 WriteWhole(const u8 *pu8Data, u32 u32Len)
{
    FILE *pTemp = BRD_FOpen(kTempPath, "wb");
    if (pTemp == nullptr) {
        return IVRA_PERF_ERR_OPEN;
    }
    bool bOk = fwrite(pu8Data, 1, u32Len, pTemp) == u32Len;
    bOk = bOk && fflush(pTemp) == 0 && fsync(fileno(pTemp)) == 0;
    bOk = (fclose(pTemp) == 0) && bOk;
    if (!bOk || BRD_Rename(kTempPath, IVRA_PERF_BACKUP_PATH) != 0) {
        (void)BRD_Unlink(kTempPath);
        (void)IVRA_ReportFileFault();
        return IVRA_PERF_ERR_WRITE;
    }
    return SyncFolder();
}

}  // namespace

bool PerfBackupIsFree(const PerfBackupRecord &stRecord) { return stRecord.u16EquipId == 0 && stRecord.u16PerfId == 0; }

u16 PerfBackupParse(const u8 *pu8Data, u32 u32Len, PerfBackupImage *pstImage)
{
    *pstImage = PerfBackupImage{SysTime{}, false, nullptr, 0};
    if (u32Len < PERF_BACKUP_HEAD_LEN) {
        return 0;
    }
    pstImage->bHeadRead = true;
    UnpackTime(pu8Data + 4, &pstImage->stTime);
    const u32 u32Count = (u32Len - PERF_BACKUP_HEAD_LEN) / PERF_BACKUP_RECORD_LEN;
    if (u32Count == 0) {
        return 0;
    }
    pstImage->pstRecords = new (std::nothrow) PerfBackupRecord[u32Count];
    if (pstImage->pstRecords == nullptr) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    for (u32 i = 0; i < u32Count; ++i) {
        UnpackRecord(pu8Data + PERF_BACKUP_HEAD_LEN + PERF_BACKUP_RECORD_LEN * i, &pstImage->pstRecords[i]);
    }
    pstImage->u32Count = u32Count;
    return 0;
}

u16 PerfBackupLoad(PerfBackupImage *pstImage)
{
    *pstImage = PerfBackupImage{SysTime{}, false, nullptr, 0};
    FILE *pFile = BRD_FOpen(IVRA_PERF_BACKUP_PATH, "rb");
    if (pFile == nullptr) {
        return IVRA_PERF_ERR_OPEN;
    }
    long lSize = (fseek(pFile, 0, SEEK_END) == 0) ? ftell(pFile) : -1;
    if (lSize < 0 || lSize > 0x7FFFFFFF || fseek(pFile, 0, SEEK_SET) != 0) {
        fclose(pFile);
        return IVRA_PERF_ERR_READ_HEAD;
    }
    u8 *pu8Data = new (std::nothrow) u8[static_cast<size_t>(lSize) + 1];
    if (pu8Data == nullptr) {
        fclose(pFile);
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    const size_t uRead = fread(pu8Data, 1, static_cast<size_t>(lSize), pFile);
    fclose(pFile);
    u16 u16Ret = PerfBackupParse(pu8Data, static_cast<u32>(uRead), pstImage);
    delete[] pu8Data;
    return u16Ret;
}

u16 PerfBackupSave(const PerfValueEntry *pstTable, u32 u32Capacity, const SysTime &stNow)
{
    PerfBackupImage stOld;
    u16 u16Ret = PerfBackupLoad(&stOld);
    if (u16Ret != 0 && u16Ret != IVRA_PERF_ERR_OPEN) {
        return u16Ret;
    }
    u32 u32InUse = 0;
    for (u32 i = 0; i < u32Capacity; ++i) {
        u32InUse += (pstTable[i].u8Flags & IVRA_PERF_FLAG_IN_USE) ? 1u : 0u;
    }
    const u32 u32Room = stOld.u32Count + u32InUse;
    PerfBackupRecord *pstRecords = new (std::nothrow) PerfBackupRecord[u32Room + 1];
    if (pstRecords == nullptr) {
        delete[] stOld.pstRecords;
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    if (stOld.u32Count != 0) {
        memcpy(pstRecords, stOld.pstRecords, sizeof(PerfBackupRecord) * stOld.u32Count);
    }
    delete[] stOld.pstRecords;
    u32 u32Count = stOld.u32Count;
    for (u32 i = 0; i < u32Capacity; ++i) {
        const PerfValueEntry &stEntry = pstTable[i];
        if ((stEntry.u8Flags & IVRA_PERF_FLAG_IN_USE) == 0) {
            continue;
        }
        u32 u32Slot = u32Count;
        u32 u32Free = u32Count;
        for (u32 r = 0; r < u32Count; ++r) {
            if (SameKey(pstRecords[r], stEntry.u16EquipId, stEntry.u16PerfId, stEntry.u8Period)) {
                u32Slot = r;
                break;
            }
            if (u32Free == u32Count && PerfBackupIsFree(pstRecords[r])) {
                u32Free = r;
            }
        }
        if (u32Slot == u32Count) {
            u32Slot = u32Free;
        }
        pstRecords[u32Slot] = RecordOf(stEntry);
        if (u32Slot == u32Count) {
            ++u32Count;
        }
    }
    const u32 u32Len = PERF_BACKUP_HEAD_LEN + PERF_BACKUP_RECORD_LEN * u32Count;
    u8 *pu8Data = new (std::nothrow) u8[u32Len];
    if (pu8Data == nullptr) {
        delete[] pstRecords;
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    u8 *p = pu8Data;
    IVRA_PutU32LE(1, &p);
    PackTime(stNow, &p);
    for (u32 r = 0; r < u32Count; ++r) {
        PackRecord(pstRecords[r], pu8Data + PERF_BACKUP_HEAD_LEN + PERF_BACKUP_RECORD_LEN * r);
    }
    delete[] pstRecords;
    u16Ret = WriteWhole(pu8Data, u32Len);
    delete[] pu8Data;
    return u16Ret;
}

u16 PerfBackupEraseAt(u32 u32Index)
{
    FILE *pFile = BRD_FOpen(IVRA_PERF_BACKUP_PATH, "r+b");
    if (pFile == nullptr) {
        return 0;
    }
    const u8 au8Zero[PERF_BACKUP_RECORD_LEN] = {};
    const long lOffset = static_cast<long>(PERF_BACKUP_HEAD_LEN + PERF_BACKUP_RECORD_LEN * u32Index);
    bool bOk = fseek(pFile, lOffset, SEEK_SET) == 0 && fwrite(au8Zero, 1, sizeof(au8Zero), pFile) == sizeof(au8Zero);
    bOk = (fclose(pFile) == 0) && bOk;
    if (!bOk) {
        (void)IVRA_ReportFileFault();
        return IVRA_PERF_ERR_WRITE;
    }
    return 0;
}

u16 PerfBackupErase(u16 u16EquipId, u16 u16PerfId, u8 u8Period)
{
    FILE *pFile = BRD_FOpen(IVRA_PERF_BACKUP_PATH, "rb");
    if (pFile == nullptr) {
        return 0;
    }
    u8 au8Record[PERF_BACKUP_RECORD_LEN];
    bool bFound = false;
    u32 u32Index = 0;
    if (fseek(pFile, PERF_BACKUP_HEAD_LEN, SEEK_SET) == 0) {
        while (fread(au8Record, 1, sizeof(au8Record), pFile) == sizeof(au8Record)) {
            PerfBackupRecord stRecord;
            UnpackRecord(au8Record, &stRecord);
            if (SameKey(stRecord, u16EquipId, u16PerfId, u8Period)) {
                bFound = true;
                break;
            }
            ++u32Index;
        }
    }
    fclose(pFile);
    return bFound ? PerfBackupEraseAt(u32Index) : 0;
}
