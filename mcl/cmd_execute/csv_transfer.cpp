/*
 * The export run, the CSV head, the conversion by file type and the
 * confined single-file conversion of the history export.
 */
#include "csv_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "board.h"
#include "equip_file_util.h"
#include "ivra_archive.h"
#include "ivra_cmd_execute.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_payload_reader.h"
#include "qta.h"

// LOG_EXPORT and LOG_EXEC differ only in the module they log under. Both use IVRA_LOG_ERR, so even
// the success message of CsvExport_ConvertFile goes out at that level.
#define LOG_EXPORT(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)
#define LOG_EXEC(...) IVRA_LOG(IVRA_MODULE_CMD_EXECUTE, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* One row of the export table: the record files of an export kind. */
struct CsvExportEntry {
    // A kind may own several rows: kind 4 has one for the battery totals and one for the details,
    // and CsvExport_Run handles both in one run.
    u16 u16ExportKind;
    u8 u8FileType;
    const char *pszDir;       /* board folder of the record files */
    // Prefix and suffix must both match. A short prefix catches more than its own records:
    // "alarmg_" also matches alarmg_active.ivra, which is why the history row lists that name in
    // apszLeftOut.
    const char *pszPrefix;
    const char *pszSuffix;
    // Rows of one kind need the same name here, because CsvExport_Run keeps the name of the last
    // row that matched.
    const char *pszArchive;
    // Compared as whole file names, not as prefixes. Unused slots are nullptr and are skipped.
    const char *apszLeftOut[2];   /* copies that are no records of this row */
};

const CsvExportEntry kExportTable[] = {
    {5, EXPORT_FILE_ACTIVE_ALARM,      "/mnt/log",           "alarmg_active",      ".ivra", "ActiveAlarm",       {nullptr, nullptr}},
    {1, EXPORT_FILE_HISTORY_ALARM,     "/mnt/log",           "alarmg_",            ".ivra", "HistoryAlarm",      {"alarmg_active.ivra", "alarmg_full_record.ivra"}},
    {2, EXPORT_FILE_PERFORMANCE,       "/mnt/log",           "perfmg_",            ".ivra", "PerformanceData",   {"perfmg_backup.ivra", nullptr}},
    {3, EXPORT_FILE_USER_LOG,          "/mnt/log",           "usrmg_user_c02_log", ".ivra", "OperateLog",        {nullptr, nullptr}},
    {4, EXPORT_FILE_BATT_TEST_TOTAL,   "/mnt/log/batt_test", "batt_test_total",    ".log",  "BatteryTestRecord", {nullptr, nullptr}},
    {4, EXPORT_FILE_BATT_TEST_DETAIL,  "/mnt/log/batt_test", "batt_test_bt",       ".log",  "BatteryTestRecord", {nullptr, nullptr}},
};
// Archive name for a run over all kinds; a run for one kind replaces it with the name from its
// row.
const char kAllArchive[] = "HistoryData";

/* Column heads per file type (text ids). */
const u32 kHeadActive[] = {0x600A, 0x200E, 0x2008, 0x2009, 0x303D, 0x200A, 0x303E, 0x200C, 0x200B};
// The order here is the order of the cells in the head line. This list has the columns of
// kHeadActive plus 0x3003 and 0x3004 before the last one, so 11 cells instead of 9.
const u32 kHeadHistory[] = {0x600A, 0x200E, 0x2008, 0x2009, 0x303D, 0x200A, 0x303E, 0x200C, 0x3003, 0x3004, 0x200B};
const u32 kHeadPerformance[] = {0x600A, 0x2009, 0x303D, 0x70A3, 0x303F, 0x3007, 0x3008, 0x2006, 0x2007};
const u32 kHeadUserLog[] = {0x600A, 0x1001, 0x301A, 0x300C, 0x300D};
const u32 kHeadBattTotal[] = {0x600A, 0x300E, 0x3003, 0x300F, 0x3010, 0x3011, 0x3012, 0x3013, 0x3014, 0x303B};

/* The converter of each file type and its head (none: the converter writes its own). */
struct CsvConverterEntry {
    u8 u8FileType;
    CsvConverter pfnConvert;
    // With nullptr, CsvExport_ConvertFile skips WriteHead, so neither the byte order mark nor a
    // head line is written before the converter starts.
    const u32 *pu32Head;
    u32 u32HeadCount;
};

const CsvConverterEntry kConverterTable[] = {
    {EXPORT_FILE_ACTIVE_ALARM,     CsvConvertActiveAlarms,   kHeadActive,      sizeof(kHeadActive) / sizeof(u32)},
    {EXPORT_FILE_HISTORY_ALARM,    CsvConvertHistoryAlarms,  kHeadHistory,     sizeof(kHeadHistory) / sizeof(u32)},
    {EXPORT_FILE_PERFORMANCE,      CsvConvertPerformance,    kHeadPerformance, sizeof(kHeadPerformance) / sizeof(u32)},
    {EXPORT_FILE_USER_LOG,         CsvConvertUserLog,        kHeadUserLog,     sizeof(kHeadUserLog) / sizeof(u32)},
    {EXPORT_FILE_BATT_TEST_TOTAL,  CsvConvertBattTestTotal,  kHeadBattTotal,   sizeof(kHeadBattTotal) / sizeof(u32)},
    {EXPORT_FILE_BATT_TEST_DETAIL, CsvConvertBattTestDetail, nullptr,          0},
};

/* The folders a kind-3 source and CSV file may lie in. */
const char *const kCsvFolders[] = {"/tmp/exportfile/", "/tmp/upload/"};

// Returns nullptr for a type without a row. The callers treat that differently:
// CsvExport_ConvertFile returns 0 without writing anything, while CsvExport_FileByCommand reports
// a failure.
const CsvConverterEntry *FindConverter(u8 u8FileType)
{
    for (const CsvConverterEntry &row : kConverterTable) {
        if (row.u8FileType == u8FileType) {
            return &row;
        }
    }
    return nullptr;
}

bool StartsWith(const std::string &text, const char *pszPrefix)
{
    // No length check is needed: a text shorter than the prefix, such as "perf" against "perfmg_",
    // compares as unequal.
    return text.compare(0, strlen(pszPrefix), pszPrefix) == 0;
}

bool EndsWith(const std::string &text, const char *pszSuffix)
{
    const size_t uLen = strlen(pszSuffix);
    // The size test must come first, since the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= uLen && text.compare(text.size() - uLen, uLen, pszSuffix) == 0;
}

/* The names of the regular files directly in a board folder, in name order. */
std::vector<std::string> FilesIn(const char *pszFolder)
{
    std::vector<std::string> names;
    DIR *pDir = BRD_OpenDir(pszFolder);
    // A folder that cannot be opened counts as empty, so an export kind without records is no
    // error.
    if (pDir == nullptr) {
        return names;
    }
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        // Skips "." and ".." and also every hidden file.
        if (pEnt->d_name[0] == '.') {
            continue;
        }
        struct stat st;
        const std::string path = std::string(pszFolder) + "/" + pEnt->d_name;
        if (BRD_Lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.emplace_back(pEnt->d_name);
        }
    }
    closedir(pDir);
    // readdir gives no fixed order; sorting makes the order of copying and converting repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

/* Removes every entry of a work folder (the folder stays). */
void EmptyFolder(const char *pszFolder, const char *pszWhat)
{
    DIR *pDir = BRD_OpenDir(pszFolder);
    if (pDir == nullptr) {
        return;
    }
    // The names are collected first and removed after closedir, because deleting while readdir is
    // still walking the folder leaves it unspecified which entries it returns. Hidden entries are
    // included here, unlike in FilesIn.
    std::vector<std::string> entries;
    for (struct dirent *pEnt = readdir(pDir); pEnt != nullptr; pEnt = readdir(pDir)) {
        if (strcmp(pEnt->d_name, ".") != 0 && strcmp(pEnt->d_name, "..") != 0) {
            entries.emplace_back(pEnt->d_name);
        }
    }
    closedir(pDir);
    for (const std::string &entry : entries) {
        if (IVRA_RemoveTree((std::string(pszFolder) + "/" + entry).c_str()) != 0) {
            LOG_EXPORT("%s", pszWhat);
        }
    }
}

/* Makes a work folder with mode 0700 when it is missing; false when it is no folder. */
bool EnsureFolder(const char *pszFolder)
{
    struct stat st;
    // An existing folder keeps the mode it has; 0700 is only requested for a new one. Only the
    // last path level is created, so the parent must exist.
    if (BRD_Lstat(pszFolder, &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    return BRD_Mkdir(pszFolder, 0700) == 0;
}

void RemoveCsv(const char *pszCsv)
{
    // A missing file is no failure, since a conversion can fail before the CSV was ever created.
    if (BRD_Unlink(pszCsv) != 0 && errno != ENOENT) {
        LOG_EXEC("0x%x", static_cast<u32>(errno));
    }
}

/* Copies and converts the record files of one export-table row. */
void ExportRow(const CsvExportEntry &row, u16 u16Language)
{
    for (const std::string &name : FilesIn(row.pszDir)) {
        if (!StartsWith(name, row.pszPrefix) || !EndsWith(name, row.pszSuffix) ||
            (row.apszLeftOut[0] != nullptr && name == row.apszLeftOut[0]) ||
            (row.apszLeftOut[1] != nullptr && name == row.apszLeftOut[1])) {
            continue;
        }
        // A failed copy is logged and the loop goes on, so one unreadable record file does not
        // stop the rest of the row.
        if (IVRA_CopyFileToFolder((std::string(row.pszDir) + "/" + name).c_str(), CSV_COPY_DIR) != 0) {
            LOG_EXPORT("[WEB_EXPORT] System cmd cp execute fail!");
        }
    }
    // Every file in the copy folder is converted with this row's type. The folder must therefore
    // hold nothing from another row, which is why it is emptied at the end of each call.
    for (const std::string &name : FilesIn(CSV_COPY_DIR)) {
        const std::string source = std::string(CSV_COPY_DIR) + "/" + name;
        // Cuts the suffix to build the CSV name: "alarmg_active.ivra" has 18 characters, less 5
        // for ".ivra" leaves 13, giving "alarmg_active.csv". The min keeps the unsigned
        // subtraction from wrapping on a short name.
        const size_t uStem = name.size() - std::min(name.size(), strlen(row.pszSuffix));
        const std::string csv = std::string(CSV_EXPORT_DIR) + "/" + name.substr(0, uStem) + ".csv";
        if (CsvExport_ConvertFile(source.c_str(), csv.c_str(), u16Language, row.u8FileType) != 0) {
            // Removes a partly written CSV, which would otherwise be packed into the archive with
            // the good ones.
            RemoveCsv(csv.c_str());
        }
    }
    EmptyFolder(CSV_COPY_DIR, "delete copy path fail");
}

bool WriteText(FILE *pFile, const char *pszText)
{
    const size_t uLen = strlen(pszText);
    return fwrite(pszText, 1, uLen, pFile) == uLen;
}

// Writes the UTF-8 byte order mark, then each head text followed by a comma, then a newline. Five
// columns give five commas, so the line ends with one. After the first failed write bOk skips the
// remaining writes, but the file is still closed. Returns 0 on success and 1 on failure.
u16 WriteHead(const char *pszCsv, u16 u16Language, const u32 *pu32Head, u32 u32Count)
{
    // Append mode keeps existing content, so a head goes behind whatever the file already holds.
    // CsvExport_Run empties the export folder beforehand and so starts each CSV fresh.
    FILE *pCsv = EquipOpenFile(pszCsv, "a+");
    if (pCsv == nullptr) {
        LOG_EXPORT("[WEB_EXPORT] Open csv file QTA_ERRor.");
        return 1;
    }
    static const char kMark[] = "\xEF\xBB\xBF";
    bool bOk = WriteText(pCsv, kMark);
    if (!bOk) {
        LOG_EXPORT("[WEB_EXPORT] Write csv head QTA_ERRor!");
    }
    for (u32 i = 0; bOk && i < u32Count; ++i) {
        bOk = WriteText(pCsv, CsvText(pu32Head[i], u16Language)) && WriteText(pCsv, ",");
        if (!bOk) {
            LOG_EXPORT("[WEB_EXPORT] Write csv head QTA_ERRor.");
        }
    }
    if (bOk && !WriteText(pCsv, "\n")) {
        LOG_EXPORT("[WEB_EXPORT] Write csv head QTA_ERRor!");
        bOk = false;
    }
    // Buffered data may reach the disk only at close, so a full disk can show up here for the
    // first time.
    if (fclose(pCsv) != 0) {
        bOk = false;
    }
    return bOk ? 0 : 1;
}

/* A path of a kind-3 command, confined: 0 and the canonical path, or 1. */
u16 ConfineCsvPath(const char *pszPath, char *pszOut, u32 u32Size)
{
    if (EquipConfinePath(pszPath, EQM_AREA_TMP, false, pszOut, u32Size) != 0) {
        return 1;
    }
    for (const char *pszFolder : kCsvFolders) {
        // The test runs on the canonical path, not on the text received. The trailing slash in the
        // folder names keeps "/tmp/uploadx/a.csv" from matching "/tmp/upload/", and the length
        // test refuses the bare folder.
        if (strncmp(pszOut, pszFolder, strlen(pszFolder)) == 0 && strlen(pszOut) > strlen(pszFolder)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

// Never returns nullptr, so WriteText can take its length directly. An unknown text id yields an
// empty cell, and the columns after it keep their place.
const char *CsvText(u32 u32TextId, u16 u16Language)
{
    const char *pszText = GetResNamebyId(u32TextId, u16Language);
    return (pszText != nullptr) ? pszText : "";
}

// A four-digit year gives 19 characters, such as "2024-03-05 07:08:09", so the buffer needs 20
// bytes; snprintf cuts the text if it is smaller.
void CsvTimeText(u32 u32Seconds, char *pszBuf, u32 u32Size)
{
    SysTime stTime{};
    QTA_SystimeSec2Time(u32Seconds, &stTime);
    snprintf(pszBuf, u32Size, "%d-%02d-%02d %02d:%02d:%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day,
             stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
}

// Takes the raw bits of a float, not a number to convert: 0x41480000 is 12.5 and prints as "12.5".
// All bits set means no value and prints as "NA".
void CsvFloatText(u32 u32Bits, char *pszBuf, u32 u32Size)
{
    if (u32Bits == 0xFFFFFFFFu) {
        snprintf(pszBuf, u32Size, "NA");
        return;
    }
    float fValue = 0.0f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, which a pointer
    // cast would do.
    memcpy(&fValue, &u32Bits, sizeof(fValue));
    snprintf(pszBuf, u32Size, "%.1f", static_cast<double>(fValue));
}

void CsvRoundedText(u32 u32Bits, char *pszBuf, u32 u32Size)
{
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, sizeof(fValue));
    const double dValue = static_cast<double>(fValue);
    /* a value an int cannot hold would make the truncation undefined */
    if (u32Bits == 0xFFFFFFFFu || !std::isfinite(dValue) || std::fabs(dValue) >= 2147483647.0) {
        snprintf(pszBuf, u32Size, "NA");
        return;
    }
    // The cast to int drops the fraction, so half is added away from zero first: 2.5 becomes 3.0
    // and prints 3, -2.5 becomes -3.0 and prints -3. Zero becomes -0.5 and still prints 0.
    const double dRounded = (dValue > 0.0) ? dValue + 0.5 : dValue - 0.5;
    snprintf(pszBuf, u32Size, "%d", static_cast<int>(dRounded));
}

// Writes the head, then reopens the CSV in append mode so the converter's rows follow it. The head
// comes before the source is opened, so a missing source leaves a CSV with only a head; on a
// non-zero result both callers in this file delete the CSV.
u16 CsvExport_ConvertFile(const char *pszSource, const char *pszCsv, u16 u16Language, u8 u8FileType)
{
    if (pszSource == nullptr || pszCsv == nullptr || u16Language >= CSV_LANGUAGES) {
        return 1;
    }
    const CsvConverterEntry *pstRow = FindConverter(u8FileType);
    if (pstRow == nullptr) {
        return 0;
    }
    if (pstRow->pu32Head != nullptr && WriteHead(pszCsv, u16Language, pstRow->pu32Head, pstRow->u32HeadCount) != 0) {
        LOG_EXPORT("[WEB_EXPORT] Failed to write csv file head!");
        return 1;
    }
    FILE *pSource = EquipOpenFile(pszSource, "r");
    if (pSource == nullptr) {
        LOG_EXPORT("[WEB_EXPORT] Failed to open source file <%s>!", pszSource);
        LOG_EXPORT("[WEB_EXPORT] Failed to open source file!");
        return 1;
    }
    FILE *pCsv = EquipOpenFile(pszCsv, "a+");
    if (pCsv == nullptr) {
        LOG_EXPORT("[WEB_EXPORT] Failed to open csv file <%s>!", pszCsv);
        fclose(pSource);
        LOG_EXPORT("[WEB_EXPORT] Failed to open source file!");
        return 1;
    }
    u16 u16Ret = pstRow->pfnConvert(pSource, pCsv, pszSource, pszCsv, u16Language);
    fclose(pSource);
    // A failed close counts as a failed conversion, because the last buffered rows may be lost.
    if (fclose(pCsv) != 0) {
        u16Ret = 1;
    }
    if (u16Ret != 0) {
        LOG_EXPORT("[WEB_EXPORT] Failed to open source file!");
        return 1;
    }
    LOG_EXPORT("Transform File [%s] Succeed!", pszSource);
    return 0;
}

// Clears the work folders, lets ExportRow fill the export folder for each matching row, then packs
// that folder into one archive in the upload folder. The result is that of the archiving step
// alone; files that failed to copy or convert are only logged.
u16 CsvExport_Run(u16 u16ExportKind, u16 u16Language)
{
    if (u16ExportKind > CSV_EXPORT_KIND_MAX || u16Language >= CSV_LANGUAGES) {
        LOG_EXPORT("[WEB_EXPORT] export kind %u or language %u unknown", u16ExportKind, u16Language);
        return 1;
    }
    if (!EnsureFolder(CSV_UPLOAD_DIR) || !EnsureFolder(CSV_COPY_DIR) || !EnsureFolder(CSV_EXPORT_DIR)) {
        LOG_EXPORT("[WEB_EXPORT] Failed to Open copy path!\n");
        return 1;
    }
    // Leftovers of an interrupted run would otherwise be converted under the wrong type or packed
    // into this archive.
    EmptyFolder(CSV_COPY_DIR, "delete copy path fail");
    EmptyFolder(CSV_EXPORT_DIR, "del export path fail");
    const char *pszArchive = kAllArchive;
    for (const CsvExportEntry &row : kExportTable) {
        if (u16ExportKind == CSV_EXPORT_KIND_ALL || row.u16ExportKind == u16ExportKind) {
            ExportRow(row, u16Language);
            if (u16ExportKind != CSV_EXPORT_KIND_ALL) {
                pszArchive = row.pszArchive;
            }
        }
    }
    EmptyFolder(CSV_COPY_DIR, "delete copy path fail");
    char szArchive[96];
    snprintf(szArchive, sizeof(szArchive), "%s/%s.tar.gz", CSV_UPLOAD_DIR, pszArchive);
    /* an archive of an earlier run never stands for this one */
    (void)BRD_Unlink(szArchive);
    const u16 u16Ret = IVRA_ArchiveFolderFiles(szArchive, CSV_EXPORT_DIR);
    if (u16Ret != 0) {
        LOG_EXPORT("[WEB_EXPORT] System cmd tar execute QTA_ERRor!");
    }
    // The CSV files are dropped whether or not archiving succeeded; only the archive is meant to
    // remain.
    EmptyFolder(CSV_EXPORT_DIR, "del export path fail");
    return u16Ret;
}

// The payload is read strictly in order: language, source length, source path, file type, CSV
// length, CSV path. Paths of 20 and 22 characters thus take 4 + 20 + 22 = 46 bytes. The paths
// carry no terminator.
u16 CsvExport_FileByCommand(const u8 *pu8Data, u16 u16Len)
{
    CPayloadReader reader(pu8Data, u16Len);
    const u8 u8Language = reader.U8();
    const u8 u8SrcLen = reader.U8();
    const u8 *pu8Src = reader.Take(u8SrcLen);
    const u8 u8FileType = reader.U8();
    const u8 u8CsvLen = reader.U8();
    const u8 *pu8Csv = reader.Take(u8CsvLen);
    // One check covers all reads above, and it must stay ahead of the memcpy calls that use the
    // two pointers.
    if (!reader.Ok()) {
        LOG_EXEC("ExportFileProcbyByFileName: names run past the command");
        return 1;
    }
    // A one-byte length is at most 255, so 256 bytes always hold the path and its terminator.
    char szSrc[256];
    char szCsv[256];
    memcpy(szSrc, pu8Src, u8SrcLen);
    szSrc[u8SrcLen] = '\0';
    memcpy(szCsv, pu8Csv, u8CsvLen);
    szCsv[u8CsvLen] = '\0';
    char szSrcPath[256];
    char szCsvPath[256];
    /* a name with a zero inside is not the name it claims */
    if (strlen(szSrc) != u8SrcLen || strlen(szCsv) != u8CsvLen ||
        EquipConfinePath(szSrc, EQM_AREAS_FILE_SERVICE, false, szSrcPath, sizeof(szSrcPath)) != 0 ||
        ConfineCsvPath(szCsv, szCsvPath, sizeof(szCsvPath)) != 0) {
        LOG_EXEC("ExportFileProcbyByFileName: path refused");
        return 1;
    }
    u16 u16Ret = 1;
    // Tested here because CsvExport_ConvertFile returns 0 for an unknown type, which would report
    // success to the sender without any CSV.
    if (FindConverter(u8FileType) == nullptr) {
        LOG_EXEC("u8FileType is not available");
    } else {
        u16Ret = CsvExport_ConvertFile(szSrcPath, szCsvPath, u8Language, u8FileType);
    }
    if (u16Ret != 0) {
        RemoveCsv(szCsvPath);
        LOG_EXEC("ExportFileProcbyByFileName is faile, delete pszCsvFileName");
        LOG_EXEC("pszSrcFileName:%s,pszCsvFileName:%s,u8LanguegeId:%d,u8FileType:%d", szSrcPath, szCsvPath,
                 u8Language, u8FileType);
    }
    return u16Ret;
}
