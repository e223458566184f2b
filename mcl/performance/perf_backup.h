/*
 * The backup of the running aggregates, /mnt/log/perfmg_backup.ivra: a
 * 16-byte head {u32 1; SysTime of the last save} and 20-byte records at
 * 16 + 20 i. An erased record is 20 zero bytes and is reused; the file never
 * shrinks. A save writes the whole file beside it and renames it into
 * place, so a power cut leaves the old backup or the new one.
 */
#ifndef PERF_BACKUP_H
#define PERF_BACKUP_H

#include "ivra_perf_mgr.h"

#define PERF_BACKUP_HEAD_LEN    16u
#define PERF_BACKUP_RECORD_LEN  20u

typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u8 u8Period;
    u8 u8Mark;
    u32 u32PeriodStart;
    u32 u32Value;
    u8 u8Kind;
    u8 u8DataType;
    u8 u8Retire;
} PerfBackupRecord;

/* The whole backup in memory. */
struct PerfBackupImage {
    SysTime stTime;
    bool bHeadRead;
    PerfBackupRecord *pstRecords;
    u32 u32Count;
};

/* Reads the backup file: 0, IVRA_PERF_ERR_OPEN when there is none, or
 * IVRA_PERF_ERR_NO_MEMORY. A file shorter than its head has no records and
 * bHeadRead false. The caller frees pstRecords with delete[]. */
u16 PerfBackupLoad(PerfBackupImage *pstImage);
/* Parses a backup image from bytes (the file reader's core). */
u16 PerfBackupParse(const u8 *pu8Data, u32 u32Len, PerfBackupImage *pstImage);
bool PerfBackupIsFree(const PerfBackupRecord &stRecord);
/* Saves the in-use entries of the table with time stNow. */
u16 PerfBackupSave(const PerfValueEntry *pstTable, u32 u32Capacity, const SysTime &stNow);
/* Overwrites the first record of the key with zeros; a missing file or record is success. */
u16 PerfBackupErase(u16 u16EquipId, u16 u16PerfId, u8 u8Period);
/* Overwrites record i with zeros. */
u16 PerfBackupEraseAt(u32 u32Index);

#endif
