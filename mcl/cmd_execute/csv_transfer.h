/*
 * CSV export of history data, run by the command executor's sub task: the
 * record files of the alarm, performance, user and battery-test components
 * under /mnt/log/ become CSV files (UTF-8 with a byte-order mark) whose texts
 * are in one of nine languages, packed into one archive under /tmp/upload/
 * (kind 2), or one named record file becomes one CSV file (kind 3).
 *
 * Nothing here runs a shell: copies, removals and the packing are made by
 * the board's file services and libarchive. The names of a kind-3 command
 * come from another module and are confined before anything is opened.
 * Export texts are logged under module 1, the executor's under module 41.
 */
#ifndef CSV_TRANSFER_H
#define CSV_TRANSFER_H

#include <cstdio>

#include "qta_types.h"

/* File types of the record files (the file type of a kind-3 command). */
enum ExportFileType : u8 {
    EXPORT_FILE_ACTIVE_ALARM = 161,
    EXPORT_FILE_HISTORY_ALARM = 162,
    EXPORT_FILE_PERFORMANCE = 163,
    EXPORT_FILE_USER_LOG = 169,
    EXPORT_FILE_BATT_TEST_TOTAL = 181,
    EXPORT_FILE_BATT_TEST_DETAIL = 182,
};

/* Export kinds of a kind-2 command. */
#define CSV_EXPORT_KIND_ALL 0u
#define CSV_EXPORT_KIND_MAX 5u
#define CSV_LANGUAGES 9u

#define CSV_UPLOAD_DIR "/tmp/upload"
#define CSV_COPY_DIR   "/tmp/upload/CopyFile"
#define CSV_EXPORT_DIR "/tmp/upload/ExportFile"

/* Kind 2: converts the record files of the export kind (0 all) into CSV
 * files in language column u16Language and packs them into
 * /tmp/upload/<archive name>.tar.gz. 0 when the archive was written; 1 for
 * an export kind above 5, a language of 9 or more, or no archive. */
u16 CsvExport_Run(u16 u16ExportKind, u16 u16Language);

/* Kind 3: the command data {u8 language; u8 n; n bytes source; u8 file
 * type; u8 m; m bytes CSV path}. The source must be a file under /mnt/log/,
 * /home/sys_cfg/, /tmp/ or /mnt/usb/, the CSV path one under
 * /tmp/exportfile/ or /tmp/upload/ (canonical, no link on the way);
 * otherwise 1 and nothing is read, written or removed. A failed conversion
 * removes the CSV file. 0 or 1. */
u16 CsvExport_FileByCommand(const u8 *pu8Data, u16 u16Len);

/* The conversion of one record file by its file type: the CSV head (for the
 * types that have one), then the rows appended to the CSV file. 0, or 1
 * (the CSV file is left as the failure left it). */
u16 CsvExport_ConvertFile(const char *pszSource, const char *pszCsv, u16 u16Language, u8 u8FileType);

/* ---- the converters of the record layouts (csv_layouts.cpp) ---- */
typedef u16 (*CsvConverter)(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertActiveAlarms(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertHistoryAlarms(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertPerformance(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertUserLog(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertBattTestTotal(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);
u16 CsvConvertBattTestDetail(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language);

/* ---- text helpers shared by the layouts ---- */
/* "%d-%02d-%02d %02d:%02d:%02d" of seconds since 1970, no zone shift. */
void CsvTimeText(u32 u32Seconds, char *pszBuf, u32 u32Size);
/* "%.1f", or "NA" for a value whose 32 bits are all set. */
void CsvFloatText(u32 u32Bits, char *pszBuf, u32 u32Size);
/* The value rounded half away from zero, "%d"; "NA" for all bits set or a
 * value that is no number an int holds. */
void CsvRoundedText(u32 u32Bits, char *pszBuf, u32 u32Size);
/* The text of a resource id in column L, "" when the table has none. */
const char *CsvText(u32 u32TextId, u16 u16Language);

#endif
