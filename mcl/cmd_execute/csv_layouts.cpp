/*
 * The CSV rows of the history records, one converter per record file type.
 * Each reads the layout the owning component writes (little-endian, field by
 * field from the file's bytes), looks names and texts up and appends one
 * line per record to the CSV file. Every read is bounded by the file: a
 * count or index that points past it is a short read, which fails the
 * conversion; a record without a name or text is skipped and not numbered.
 */
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "csv_transfer.h"
#include "ivra_cfg.h"
#include "ivra_cmd_execute.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"

// Single outlet for the messages of all converters. Plain record counts go through it at error
// level too, so a line in the log does not by itself mean a failure.
#define LOG_EXPORT(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// Size of one Line buffer. It limits a single CSV row and also the six-line summary of a battery
// test detail, which is built in one buffer.
constexpr u32 kLineSize = 1024;
constexpr u32 kTimeSize = 30;
constexpr u32 kValueSize = 64;
constexpr u32 kNameSize = 128;
// Result of EquipNameOfRecord when no name was found. The converters only test for non-zero and
// skip the record.
constexpr u16 kNoEquipName = 0x271C;

// Head and record sizes are distances in the file, not sizes of C structures: records are taken
// apart byte by byte, so compiler padding plays no part. Some records hold bytes that no converter
// reads.
constexpr u32 kActiveHead = 8;
constexpr u32 kActiveRecord = 20;
constexpr u32 kHistoryHead = 12;
constexpr u32 kHistoryRecord = 24;
constexpr u32 kPerfHead = 8;
constexpr u32 kPerfRecord = 16;
constexpr u32 kUserHead = 8;
constexpr u32 kUserRecord = 108;
constexpr u32 kUserNameLen = 20;
// The parameter fills bytes 24 to 103 of an operation record, and the channel number follows at
// 104.
constexpr u32 kParamLen = 80;
constexpr u32 kParamTextMax = 256;
constexpr u32 kBattHead = 44;
constexpr u32 kBattRecord = 136;
// 31580641 * 136 is 4294967176; one record more would pass 4294967295.
constexpr u32 kBattMaxCount = 31580641;   /* count * 136 still fits 32 bits */
// 48 bytes of head plus 600 samples of 44 bytes. The three constants must change together.
constexpr u32 kDetailRecord = 26448;
constexpr u32 kDetailSamples = 600;
constexpr u32 kDetailSampleLen = 44;
constexpr u32 kStrings = 8;

// Building the value from single bytes gives the same result on any byte order and needs no
// alignment, which the odd offsets in the operation log rely on.
u16 U16At(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// The performance head packs its count and index into three bytes each: C0 D4 01 reads as 120000.
u32 U24At(const u8 *p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16); }
// The top byte is widened before the shift, because a shift by 24 in a signed int could run into
// the sign bit.
u32 U32At(const u8 *p) { return U24At(p) | (static_cast<u32>(p[3]) << 24); }

/* Reads n bytes at an offset; false on a short read. */
bool ReadAt(FILE *pFile, u64 u64Offset, u8 *pu8Out, u32 u32Len)
{
    // The limit is tested before the cast, so a huge offset cannot turn negative in off_t. Seeking
    // past the end can still succeed; such a read is caught below because fread returns fewer
    // bytes than asked for.
    if (u64Offset > 0x7FFFFFFFFFFFull || fseeko(pFile, static_cast<off_t>(u64Offset), SEEK_SET) != 0) {
        return false;
    }
    return fread(pu8Out, 1, u32Len, pFile) == u32Len;
}

long SizeOf(FILE *pFile)
{
    struct stat st;
    // fstat leaves the read position alone. A result of -1 means that the size is unknown, and
    // callers must test for it before they convert it to an unsigned value.
    return (fstat(fileno(pFile), &st) == 0) ? static_cast<long>(st.st_size) : -1;
}

/* Appends the text to the line; a line is never longer than its buffer. */
struct Line {
    // Not initialised: only the first u32Len bytes mean anything, and WriteTo writes no more than
    // those.
    char sz[kLineSize];
    u32 u32Len = 0;
    // The attribute lets the compiler check arguments against the format. The numbers are 2 and 3
    // because the hidden object pointer counts as argument 1.
    void Add(const char *pszFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, pszFormat);
        const int iLen = vsnprintf(sz + u32Len, sizeof(sz) - u32Len, pszFormat, args);
        va_end(args);
        if (iLen > 0) {
            // vsnprintf returns the length the text would have needed, not what it stored. With
            // 1000 bytes used and 50 more wanted, the sum 1050 is cut to 1023, so the next call
            // still gets a valid position and a remaining size of 1.
            u32Len = std::min<u32>(u32Len + static_cast<u32>(iLen), sizeof(sz) - 1);
        }
    }
    bool WriteTo(FILE *pCsv) const { return fwrite(sz, 1, u32Len, pCsv) == u32Len; }
};

const CIvraCfg *Cfg() { return IvraGetCfgInstance(); }

const char *SeverityText(u8 u8Flags, u16 u16Language)
{
    // The mask keeps the text id within 0x2010 to 0x2013 whatever the other flag bits hold, so
    // null can only mean that the text itself is missing.
    return GetResNamebyId(0x2010u + (u8Flags & 0x3u), u16Language);
}

const char *TestTypeText(u8 u8Type, u16 u16Language)
{
    // The text ids do not follow the type order, so they are listed: type 0 gives 0x3022 and type
    // 1 gives 0x301D. The 6 below is the length of this list.
    static const u32 kIds[] = {0x3022, 0x301D, 0x301F, 0x3020, 0x3021, 0x302F};
    return (u8Type < 6) ? GetResNamebyId(kIds[u8Type], u16Language) : nullptr;
}

const char *StopReasonText(u8 u8Reason, u16 u16Language)
{
    // Reasons count from 1, so reason 1 maps to 0x3027 and reason 7 to 0x302D. Reason 0 has no
    // text and gives null.
    return (u8Reason >= 1 && u8Reason <= 7) ? GetResNamebyId(0x3027u + (u8Reason - 1u), u16Language) : nullptr;
}

const char *TestResultText(u8 u8Result, u16 u16Language)
{
    // Results count from 0: result 0 maps to 0x3023 and result 3 to 0x3026.
    return (u8Result <= 3) ? GetResNamebyId(0x3023u + u8Result, u16Language) : nullptr;
}

void PeriodText(u8 u8Code, u16 u16Language, char *pszBuf, u32 u32Size)
{
    struct Period {
        u8 u8Code;
        u8 u8Count;
        u32 u32TextId;
    };
    // Code, number in front and unit text: code 3 becomes "15" followed by text 0x6018. The codes
    // have gaps, so the table is searched and not indexed.
    static const Period kPeriods[] = {
        {0, 1, 0x6018}, {1, 5, 0x6018}, {3, 15, 0x6018}, {4, 30, 0x6018}, {6, 1, 0x6017},
        {7, 1, 0x601A}, {11, 1, 0x6029}, {15, 1, 0x601B}, {30, 1, 0x601C},
    };
    // A code found nowhere leaves this empty text, and the performance row is then written with an
    // empty period column.
    pszBuf[0] = '\0';
    // This code is a text without a number in front, so it is handled ahead of the table.
    if (u8Code == 29) {
        snprintf(pszBuf, u32Size, "%s", CsvText(0x602A, u16Language));
        return;
    }
    for (const Period &p : kPeriods) {
        if (p.u8Code == u8Code) {
            snprintf(pszBuf, u32Size, "%d %s", p.u8Count, CsvText(p.u32TextId, u16Language));
            return;
        }
    }
}

/* The equipment's type and instance number: the present equipment, else the
 * list of equipment that was there; false when neither knows it. */
bool EquipInfoOf(u16 u16EquipId, EquipInfo *pstInfo)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return false;
    }
    // The history list is asked only when the equipment is not present now, so the data of present
    // equipment takes precedence.
    if (pManager->GetEquipInfo(u16EquipId, pstInfo) == 0 || pManager->GetHistoryEquipInfo(u16EquipId, pstInfo) == 0) {
        return true;
    }
    LOG_EXPORT("GetHistoryEquipInfo fail, u16Ret:%d; u16EquipId:<0x%x>", 1, u16EquipId);
    return false;
}

/* The product's name of the equipment, or the type's name with the number
 * appended when it is not 0; false (name empty) when there is none. */
bool NameEquip(u16 u16EquipId, u16 u16TypeId, u16 u16HookNumber, u16 u16Number, u16 u16Language, char *pszOut,
               u32 u32Size)
{
    // Set first, so that the caller has a valid empty string even when the function returns false.
    pszOut[0] = '\0';
    IvraEquipNameHook pfnHook = IVRA_GetEquipNameHook();
    if (pfnHook != nullptr) {
        char szName[IVRA_EQUIP_NAME_SIZE] = {};
        // The hook gets u16HookNumber, while the fallback below uses u16Number. The two differ
        // when a history alarm brought its own number.
        const EquipNameRequest stReq = {u16EquipId, u16TypeId, u16HookNumber, u16Language, 0x1, {0, 0, 0}};
        // A non-zero result from the hook is not a failure of the export: the name is then built
        // from the type.
        if (pfnHook(&stReq, szName, sizeof(szName)) == 0) {
            // Ends the text inside the buffer, however much of it the hook filled.
            szName[sizeof(szName) - 1] = '\0';
            snprintf(pszOut, u32Size, "%s", szName);
            return true;
        }
    }
    const char *pszType = (Cfg() != nullptr) ? Cfg()->GetEquipTypeNameByTypeId(u16TypeId, static_cast<u8>(u16Language))
                                            : nullptr;
    if (pszType == nullptr) {
        LOG_EXPORT("GetEquipTypeNameByTypeId fail, u16EquipTypeId:<0x%x>", u16TypeId);
        return false;
    }
    if (u16Number != 0) {
        // Type name "Rectifier" with number 2 gives "Rectifier2", without a space.
        snprintf(pszOut, u32Size, "%s%d", pszType, u16Number);
    } else {
        snprintf(pszOut, u32Size, "%s", pszType);
    }
    return true;
}

/* The equipment name of an alarm or performance record: 0 and the name and
 * type, or 0x271C. u16RecordNumber is a history alarm's stored number (0 none). */
u16 EquipNameOfRecord(u16 u16EquipId, u16 u16RecordNumber, bool bAlarm, u16 u16AlarmId, u16 u16Language,
                      char *pszOut, u32 u32Size, u16 *pu16TypeId)
{
    EquipInfo stInfo{};
    u16 u16TypeId = 0;
    u16 u16Number = 0;
    if (EquipInfoOf(u16EquipId, &stInfo)) {
        u16TypeId = stInfo.u16EquipTypeId;
        u16Number = stInfo.u16Ordinal;
    } else if (bAlarm && Cfg() != nullptr) {
        // When neither list knows the equipment, an alarm id can still lead to a type. A
        // performance record has no such way and goes on with type 0.
        u16TypeId = Cfg()->FindAlarmEquipType(u16AlarmId);
    }
    *pu16TypeId = u16TypeId;
    // Taken before the stored number can replace u16Number, so the hook is asked with the
    // equipment's own number, or 0 if the equipment is unknown.
    const u16 u16HookNumber = u16Number;
    // The stored number replaces the looked-up one only for types that carry numbers. A record
    // with number 0 keeps what the look-up gave.
    if (u16RecordNumber != 0 && Cfg() != nullptr && Cfg()->IsNumberedType(u16TypeId) != 0) {
        u16Number = u16RecordNumber;
    }
    return NameEquip(u16EquipId, u16TypeId, u16HookNumber, u16Number, u16Language, pszOut, u32Size) ? 0
                                                                                                    : kNoEquipName;
}

/* ---- operation-log parameters (always language column 0) ---- */

void EquipNameOfParam(u16 u16TypeId, u16 u16EquipId, char *pszOut, u32 u32Size)
{
    pszOut[0] = '\0';
    // Equipment id 0 stands for the type as a whole, so the bare type name is used and the hook is
    // not asked.
    if (u16EquipId == 0) {
        const char *pszType = (Cfg() != nullptr) ? Cfg()->GetEquipTypeNameByTypeId(u16TypeId, 0) : nullptr;
        snprintf(pszOut, u32Size, "%s", (pszType != nullptr) ? pszType : "");
        return;
    }
    EquipInfo stInfo{};
    // Unknown equipment gives number 0, which makes NameEquip return the type name without a
    // number.
    const u16 u16Number = EquipInfoOf(u16EquipId, &stInfo) ? stInfo.u16Ordinal : 0;
    (void)NameEquip(u16EquipId, u16TypeId, u16Number, u16Number, 0, pszOut, u32Size);
}

void ParamText(const u8 *pu8Param, char *pszOut, u32 u32Size)
{
    // Each early return below leaves this empty text. The operation row is still written, with an
    // empty last column.
    pszOut[0] = '\0';
    const u8 u8Kind = pu8Param[0];
    // Kinds 0 to 7 mark a structured parameter. Any larger first byte is already the first
    // character of a plain text that fills the field, so it is printed from byte 0. strnlen stops
    // at 80 because a full field has no terminator.
    if (u8Kind > 7) {
        snprintf(pszOut, u32Size, "%.*s", static_cast<int>(strnlen(reinterpret_cast<const char *>(pu8Param), kParamLen)),
                 reinterpret_cast<const char *>(pu8Param));
        return;
    }
    // After the kind byte come type, equipment and item id with two bytes each, at 1, 3 and 5. The
    // value takes the remaining 73 bytes.
    const u16 u16TypeId = U16At(pu8Param + 1);
    const u16 u16EquipId = U16At(pu8Param + 3);
    const u16 u16SigId = U16At(pu8Param + 5);
    const u8 *pu8Value = pu8Param + 7;
    const u32 u32ValueLen = kParamLen - 7;
    char szEquip[kNameSize];
    // Kind 6 with type 0 belongs to no equipment, so a fixed text takes the place of the name.
    if (u8Kind == 6 && u16TypeId == 0) {
        snprintf(szEquip, sizeof(szEquip), "%s", CsvText(0x500A, 0));
    } else {
        EquipNameOfParam(u16TypeId, u16EquipId, szEquip, sizeof(szEquip));
    }
    const CIvraCfg *pCfg = Cfg();
    const char *pszItem = nullptr;
    // The kind decides where the item name comes from: 0 from the signals, 1 to 5 from the alarms,
    // 6 from the text table at 0x7000 plus the id. Kind 7 selects none, so it ends in the check
    // below with an empty text.
    if (u8Kind == 0) {
        pszItem = (pCfg != nullptr) ? pCfg->GetSigName(u16TypeId, u16EquipId, u16SigId, 0) : nullptr;
    } else if (u8Kind >= 1 && u8Kind <= 5) {
        pszItem = (pCfg != nullptr) ? pCfg->GetAlarmName(u16TypeId, u16EquipId, u16SigId, 0) : nullptr;
    } else if (u8Kind == 6) {
        pszItem = GetResNamebyId(0x7000u + u16SigId, 0);
    }
    if (pszItem == nullptr) {
        LOG_EXPORT("Get sig name fail,sigId = 0x%x", u16SigId);
        return;
    }
    // One byte more than the value field, so a text value that fills all 73 bytes still gets its
    // terminator.
    char szValue[u32ValueLen + 1] = {};
    switch (u8Kind) {
    case 0: {
        const u8 u8Type = (pCfg != nullptr) ? pCfg->GetDataType(u16TypeId, u16SigId) : 0;
        // These two data types hold text, which is copied up to its terminator or the end of the
        // field. Other types are formatted by the configuration.
        if (u8Type == 14 || u8Type == 15) {
            snprintf(szValue, sizeof(szValue), "%.*s",
                     static_cast<int>(strnlen(reinterpret_cast<const char *>(pu8Value), u32ValueLen)),
                     reinterpret_cast<const char *>(pu8Value));
        } else if (pCfg != nullptr) {
            (void)pCfg->ValueToText(u16TypeId, u16SigId, 0, pu8Value, static_cast<u16>(u32ValueLen), szValue,
                                    static_cast<u16>(sizeof(szValue)));
        }
        break;
    }
    case 1: {
        const u16 u16Level = U16At(pu8Value);
        // Levels 0 to 3 have texts; a larger level leaves the value empty but keeps the names in
        // front of it.
        snprintf(szValue, sizeof(szValue), "%s", (u16Level <= 3) ? CsvText(0x2010u + u16Level, 0) : "");
        break;
    }
    case 2:
        // Only 1 and 0 have a text; another value prints as empty.
        snprintf(szValue, sizeof(szValue), "%s", (pu8Value[0] == 1) ? CsvText(0x4037, 0)
                                                 : (pu8Value[0] == 0) ? CsvText(0x4038, 0) : "");
        break;
    case 3: {
        const s16 s16Index = (pCfg != nullptr) ? pCfg->FindDoIndex(U16At(pu8Value)) : -1;
        // An index below 0, meaning no match or no configuration, falls back to the first text of
        // this range, 0x4050.
        const char *pszText = GetResNamebyId(0x4050u + static_cast<u32>((s16Index >= 0) ? s16Index : 0), 0);
        if (pszText == nullptr) {
            return;
        }
        snprintf(szValue, sizeof(szValue), "%s", pszText);
        break;
    }
    case 4:
        snprintf(szValue, sizeof(szValue), "%s", CsvText(0x200D, 0));
        break;
    case 5:
        // Kind 5 shows its value as a number, so it writes the whole text itself and skips the
        // common ending below.
        snprintf(pszOut, u32Size, "%s-%s: %d", szEquip, pszItem, U16At(pu8Value));
        return;
    case 6:
        snprintf(szValue, sizeof(szValue), "%.*s",
                 static_cast<int>(strnlen(reinterpret_cast<const char *>(pu8Value), u32ValueLen)),
                 reinterpret_cast<const char *>(pu8Value));
        break;
    default:
        return;
    }
    // Gives, for example, "Rectifier2-Voltage: 53.5". An empty value still leaves the colon and
    // the blank.
    snprintf(pszOut, u32Size, "%s-%s: %s", szEquip, pszItem, szValue);
}

}  // namespace

// Rows follow the file order, since this file is no ring. Its head is not read at all: the number
// of records comes from the file size.
u16 CsvConvertActiveAlarms(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    const long lSize = SizeOf(pSource);
    if (lSize < 0) {
        return 1;
    }
    // A file shorter than its head counts as empty and succeeds with no rows. The test also
    // protects the subtraction below, which would wrap to a huge count for a size under 8.
    if (lSize <= 7) {
        return 0;
    }
    // The division drops an incomplete record at the end: 4008 bytes give 200 records, and so do
    // 4020.
    const u32 u32Count = static_cast<u32>((static_cast<u64>(lSize) - kActiveHead) / kActiveRecord);
    u32 u32Row = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        u8 au8Rec[kActiveRecord];
        if (!ReadAt(pSource, kActiveHead + static_cast<u64>(kActiveRecord) * i, au8Rec, sizeof(au8Rec))) {
            LOG_EXPORT("[WEB_EXPORT] Read active file QTA_ERRor. File name: %s.", pszSource);
            return 1;
        }
        const u32 u32Serial = U32At(au8Rec);
        const u16 u16EquipId = U16At(au8Rec + 4);
        const u16 u16AlarmId = U16At(au8Rec + 6);
        const u32 u32Time = U32At(au8Rec + 8);
        const u8 u8Flags = au8Rec[16];
        // A record with equipment id 0 is passed over without a log message, unlike the skips
        // below.
        if (u16EquipId == 0) {
            continue;
        }
        const char *pszLevel = SeverityText(u8Flags, u16Language);
        if (pszLevel == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetAlarmLevelRes fail, Level <%d>.", u8Flags & 0x3);
            continue;
        }
        char szEquip[kNameSize];
        u16 u16TypeId = 0;
        // The stored number is passed as 0, so the equipment's own number is used. The type that
        // comes back is needed for the alarm name and the reason number below.
        if (EquipNameOfRecord(u16EquipId, 0, true, u16AlarmId, u16Language, szEquip, sizeof(szEquip), &u16TypeId) != 0) {
            continue;
        }
        const char *pszAlarm = (Cfg() != nullptr) ? Cfg()->GetAlarmName(u16TypeId, u16EquipId, u16AlarmId,
                                                                        static_cast<u8>(u16Language))
                                                  : nullptr;
        if (pszAlarm == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetAlarmName fail, AlarmId <0x%x>, EquipType <0x%x>", u16AlarmId, u16TypeId);
            continue;
        }
        const u16 u16Reason = (Cfg() != nullptr) ? Cfg()->GetAlarmNumber(u16TypeId, u16AlarmId) : 0;
        char szTime[kTimeSize];
        CsvTimeText(u32Time, szTime, sizeof(szTime));
        Line line;
        // The row number is raised only here, after the last possible skip, so the numbers in the
        // CSV have no gaps. The serial number comes from the record and can have them.
        line.Add("%d, %d, %s, %s, 0x%x, %s, 0x%x, %s, %d\n", static_cast<int>(++u32Row), static_cast<int>(u32Serial),
                 pszLevel, szEquip, u16EquipId, pszAlarm, u16AlarmId, szTime, u16Reason);
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Write csv file [%s] QTA_ERRor.", pszCsv);
            return 1;
        }
    }
    return 0;
}

// The file is a ring with its count at byte 4 and the next write slot at byte 8. Walking backwards
// from that slot puts the newest alarm first.
u16 CsvConvertHistoryAlarms(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    u8 au8Head[kHistoryHead];
    if (!ReadAt(pSource, 0, au8Head, sizeof(au8Head))) {
        LOG_EXPORT("[WEB_EXPORT] Read history file QTA_ERRor. File name: %s.", pszSource);
        return 1;
    }
    const u32 u32Count = U32At(au8Head + 4);
    u32 u32Index = U32At(au8Head + 8);
    LOG_EXPORT("[WEB_EXPORT] HistoryAlarm RecordNum : %d.", static_cast<int>(u32Count));
    u32 u32Row = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        // The step comes before the read, because the stored index names the slot to be written
        // next. With count 12500 and index 4321 the order is 4320 down to 0, then 12499 down to
        // 4321. A count of 0 never enters the loop, so count - 1 cannot wrap.
        u32Index = (u32Index == 0) ? u32Count - 1 : u32Index - 1;
        u8 au8Rec[kHistoryRecord];
        // The offset is computed in 64 bits, so a damaged index cannot wrap round to a wrong place
        // near the start of the file; it runs past the end and fails the read.
        if (!ReadAt(pSource, kHistoryHead + static_cast<u64>(kHistoryRecord) * u32Index, au8Rec, sizeof(au8Rec))) {
            LOG_EXPORT("[WEB_EXPORT] Read history file QTA_ERRor. File name: %s.", pszSource);
            return 1;
        }
        const u32 u32Serial = U32At(au8Rec);
        const u16 u16EquipId = U16At(au8Rec + 4);
        const u16 u16AlarmId = U16At(au8Rec + 6);
        const u32 u32Start = U32At(au8Rec + 8);
        const u32 u32End = U32At(au8Rec + 12);
        // Bits 0 and 1 hold the severity and bit 2 the confirmation: 0x05 means severity 1,
        // confirmed.
        const u8 u8Flags = au8Rec[20];
        const u16 u16Number = U16At(au8Rec + 22);
        char szEquip[kNameSize];
        u16 u16TypeId = 0;
        // Unlike for an active alarm, the number stored in the record is passed on, so a numbered
        // type is shown with the number the alarm was recorded with.
        if (EquipNameOfRecord(u16EquipId, u16Number, true, u16AlarmId, u16Language, szEquip, sizeof(szEquip),
                              &u16TypeId) != 0) {
            LOG_EXPORT("[WEB_EXPORT] GetEquipName fail, Level <%d>.", u16EquipId);
            continue;
        }
        const char *pszLevel = SeverityText(u8Flags, u16Language);
        if (pszLevel == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetAlarmLevelRes fail, Level <%d>.", u8Flags & 0x3);
            continue;
        }
        const char *pszAlarm = (Cfg() != nullptr) ? Cfg()->GetAlarmName(u16TypeId, u16EquipId, u16AlarmId,
                                                                        static_cast<u8>(u16Language))
                                                  : nullptr;
        if (pszAlarm == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetAlarmName fail, AlarmId <0x%x>, EquipType <0x%x>", u16AlarmId, u16TypeId);
            continue;
        }
        const u8 u8Confirmed = (u8Flags >> 2) & 0x1u;
        const char *pszConfirm = GetResNamebyId((u8Confirmed != 0) ? 0x3017u : 0x3018u, u16Language);
        if (pszConfirm == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetAlarmConfirm resource fail, ConfirmState <%d>", u8Confirmed);
            continue;
        }
        const u16 u16Reason = (Cfg() != nullptr) ? Cfg()->GetAlarmNumber(u16TypeId, u16AlarmId) : 0;
        char szStart[kTimeSize];
        char szEnd[kTimeSize];
        CsvTimeText(u32Start, szStart, sizeof(szStart));
        CsvTimeText(u32End, szEnd, sizeof(szEnd));
        Line line;
        // As for active alarms, the number is raised only for a record that passed all look-ups.
        // This row has the end time and the confirmation in addition.
        line.Add("%d, %d, %s, %s, 0x%x, %s, 0x%x, %s, %s, %s, %d\n", static_cast<int>(++u32Row),
                 static_cast<int>(u32Serial), pszLevel, szEquip, u16EquipId, pszAlarm, u16AlarmId, szStart, szEnd,
                 pszConfirm, u16Reason);
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Write to csv file [%s] QTA_ERRor.", pszCsv);
            return 1;
        }
    }
    return 0;
}

// Also a ring, but read forwards: it starts at the stored index and wraps at the count, the
// opposite direction to the alarm history.
u16 CsvConvertPerformance(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    (void)pszCsv;   /* a failed write names the source, as the other layouts' logs are read */
    u8 au8Head[kPerfHead];
    if (!ReadAt(pSource, 0, au8Head, sizeof(au8Head))) {
        LOG_EXPORT("[WEB_EXPORT] Read performace file fail <%s>.", pszSource);
        return 1;
    }
    // Count and index are three bytes each, at bytes 1 and 4.
    const u32 u32Count = U24At(au8Head + 1);
    u32 u32Index = U24At(au8Head + 4);
    LOG_EXPORT("[WEB_EXPORT] Performance RecordNum : %d.", static_cast<int>(u32Count));
    // An index equal to the count points one past the last record, so reading starts at slot 0.
    if (u32Index == u32Count) {
        u32Index = 0;
    }
    const CIvraCfg *pCfg = Cfg();
    const u8 u8Language = static_cast<u8>(u16Language);
    u32 u32Row = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        u8 au8Rec[kPerfRecord];
        if (!ReadAt(pSource, kPerfHead + static_cast<u64>(kPerfRecord) * u32Index, au8Rec, sizeof(au8Rec))) {
            LOG_EXPORT("[WEB_EXPORT] Read performance file QTA_ERRor. File name: %s.", pszSource);
            return 1;
        }
        // Moved on before the first possible skip; behind a continue, the loop would read the same
        // record again. With count 10000 the slot after 9999 is 0.
        u32Index = (u32Index + 1 == u32Count) ? 0 : u32Index + 1;
        const u16 u16EquipId = U16At(au8Rec);
        const u16 u16SigId = U16At(au8Rec + 2);
        const u8 u8Period = au8Rec[4];
        const u32 u32Start = U32At(au8Rec + 8);
        char szEquip[kNameSize];
        u16 u16TypeId = 0;
        // No stored number and no alarm id are passed, so a record whose equipment is unknown has
        // type 0 and depends on the name hook or a name for that type.
        if (EquipNameOfRecord(u16EquipId, 0, false, 0, u16Language, szEquip, sizeof(szEquip), &u16TypeId) != 0) {
            continue;
        }
        const char *pszSig = (pCfg != nullptr) ? pCfg->GetSigName(u16TypeId, u16EquipId, u16SigId, u8Language) : nullptr;
        if (pszSig == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] GetSigNameFull fail. EquipTypeId <0x%x>, PerSigId <0x%x>, ", u16TypeId, u16SigId);
            continue;
        }
        char szPeriod[kValueSize];
        PeriodText(u8Period, u16Language, szPeriod, sizeof(szPeriod));
        char szTime[kTimeSize];
        CsvTimeText(u32Start, szTime, sizeof(szTime));
        const u8 u8Type = (pCfg != nullptr) ? pCfg->GetDataType(u16TypeId, u16SigId) : 0;
        // Only data types 5 to 8 are exported. Without a configuration the type is 0, so this also
        // ends the record before pCfg is used unchecked below.
        if (u8Type < 5 || u8Type > 8) {
            LOG_EXPORT("[WEB_EXPORT] Get sig value fail, EquipTypeId: 0x%x, PerSigId: 0x%x", u16TypeId, u16SigId);
            continue;
        }
        char szValue[kValueSize] = {};
        (void)pCfg->ValueToText(u16TypeId, u16SigId, u8Language, au8Rec + 12, 4, szValue, sizeof(szValue));
        // "NA" is what the value text holds when there is no value; it is replaced by text 0x303C
        // in the language of the export.
        if (strcmp(szValue, "NA") == 0) {
            snprintf(szValue, sizeof(szValue), "%s", CsvText(0x303C, u16Language));
        }
        const char *pszUnit = pCfg->GetSigUnit(u16TypeId, u16EquipId, u16SigId, u8Language);
        Line line;
        // A missing unit is no reason to skip the record: the column gets a single blank.
        line.Add("%d, %s, 0x%x, %s, 0x%x, %s, %s, %s, %s\n", static_cast<int>(++u32Row), szEquip, u16EquipId, pszSig,
                 u16SigId, szPeriod, szTime, szValue, (pszUnit != nullptr) ? pszUnit : " ");
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Write csv file [%s] fail.", pszSource);
            return 1;
        }
    }
    return 0;
}

// A ring read backwards like the alarm history, but with a 16-bit count and index at bytes 4 and
// 6. The parameter texts keep language column 0 whatever language is exported.
u16 CsvConvertUserLog(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    (void)pszSource;
    (void)u16Language;
    u8 au8Head[kUserHead];
    if (!ReadAt(pSource, 0, au8Head, sizeof(au8Head))) {
        LOG_EXPORT("[WEB_EXPORT] User log record head read fail.");
        return 1;
    }
    const u16 u16Count = U16At(au8Head + 4);
    u16 u16Index = U16At(au8Head + 6);
    LOG_EXPORT("[WEB_EXPORT] Operate RecordNum : %d.", u16Count);
    CIvraUsrMgrBase *pUsers = IvraGetUsrMgrInstance();
    u32 u32Row = 0;
    for (u32 i = 0; i < u16Count; ++i) {
        // Index 0 wraps to the last slot: with 3000 records and index 0 the first one read is
        // 2999.
        u16Index = (u16Index == 0) ? static_cast<u16>(u16Count - 1) : static_cast<u16>(u16Index - 1);
        u8 au8Rec[kUserRecord];
        if (!ReadAt(pSource, kUserHead + static_cast<u64>(kUserRecord) * u16Index, au8Rec, sizeof(au8Rec))) {
            LOG_EXPORT("[WEB_EXPORT] User log record read fail.");
            return 1;
        }
        char szTime[kTimeSize];
        CsvTimeText(U32At(au8Rec), szTime, sizeof(szTime));
        // A user name of 20 characters fills its field without a terminator, so the copy has one
        // byte more and is ended by hand.
        char szUser[kUserNameLen + 1];
        memcpy(szUser, au8Rec + 4, kUserNameLen);
        szUser[kUserNameLen] = '\0';
        // An unknown channel does not drop the record; its column stays empty.
        const char *pszSourceName = (pUsers != nullptr) ? pUsers->GetChannelName(au8Rec[104]) : nullptr;
        char szParam[kParamTextMax];
        ParamText(au8Rec + 24, szParam, sizeof(szParam));
        Line line;
        // No record of this log is skipped, so the row numbers run from 1 to the stored count.
        line.Add("%d,\t%s, %s, %s, %s\n", static_cast<int>(++u32Row), szUser, szTime,
                 (pszSourceName != nullptr) ? pszSourceName : "", szParam);
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Write csv file [%s] QTA_ERRor.", pszCsv);
            return 1;
        }
    }
    return 0;
}

// The whole table is read into memory first, because the rows are sorted by the order number in
// each record and not by their place in the file.
u16 CsvConvertBattTestTotal(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    (void)pszSource;
    (void)pszCsv;
    u8 au8Head[kBattHead];
    if (!ReadAt(pSource, 0, au8Head, sizeof(au8Head))) {
        LOG_EXPORT("[WEB_EXPORT] Battery test record head read fail.");
        return 1;
    }
    const u32 u32Count = U32At(au8Head + 4);
    LOG_EXPORT("[WEB_EXPORT] BatteryTest RecordNum : %d.", static_cast<int>(u32Count));
    // An empty table and an impossible count both end as success without rows.
    if (u32Count == 0 || u32Count > kBattMaxCount) {
        return 0;
    }
    /* the records must be in the file before they are allocated */
    const long lSize = SizeOf(pSource);
    // For 36 records the file must have at least 44 + 36 * 136 = 4940 bytes. A wrong count then
    // fails here and cannot cause a huge allocation.
    if (lSize < 0 || static_cast<u64>(lSize) < kBattHead + static_cast<u64>(u32Count) * kBattRecord) {
        LOG_EXPORT("[WEB_EXPORT] Battery test record read fail");
        return 1;
    }
    std::vector<u8> records(static_cast<size_t>(u32Count) * kBattRecord);
    if (!ReadAt(pSource, kBattHead, records.data(), static_cast<u32>(records.size()))) {
        LOG_EXPORT("[WEB_EXPORT] Battery test record read fail");
        return 1;
    }
    u32 u32Row = 0;
    /* order numbers are one byte: none matches beyond 255 */
    const u32 u32Orders = (u32Count < 255) ? u32Count : 255;
    // Looks for order 1, then 2 and so on, and takes the first record that carries the number.
    // Missing numbers are passed over, a second record with the same number is not written, and
    // order 0 is never looked for.
    for (u32 u32Order = 1; u32Order <= u32Orders; ++u32Order) {
        const u8 *pu8Rec = nullptr;
        for (u32 i = 0; i < u32Count && pu8Rec == nullptr; ++i) {
            if (records[static_cast<size_t>(i) * kBattRecord] == u32Order) {
                pu8Rec = &records[static_cast<size_t>(i) * kBattRecord];
            }
        }
        if (pu8Rec == nullptr) {
            continue;
        }
        // Type, result and stop reason are at bytes 1, 2 and 4. All three need a text: a value
        // outside its range gives null and the test is skipped with a log message.
        const char *pszType = TestTypeText(pu8Rec[1], u16Language);
        const char *pszResult = TestResultText(pu8Rec[2], u16Language);
        const char *pszReason = StopReasonText(pu8Rec[4], u16Language);
        if (pszType == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] Battery test type text fail, type <%d>.", pu8Rec[1]);
            continue;
        }
        if (pszReason == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] Battery test stop reason text fail, reason <%d>.", pu8Rec[4]);
            continue;
        }
        if (pszResult == nullptr) {
            LOG_EXPORT("[WEB_EXPORT] Battery test result text fail, result <%d>.", pu8Rec[2]);
            continue;
        }
        char szStart[kTimeSize];
        char szEnd[kTimeSize];
        CsvTimeText(U32At(pu8Rec + 8), szStart, sizeof(szStart));
        CsvTimeText(U32At(pu8Rec + 12), szEnd, sizeof(szEnd));
        char szVolt[kValueSize];
        char szCur[kValueSize];
        char szAh[kValueSize];
        char szTemp[kValueSize];
        CsvFloatText(U32At(pu8Rec + 24), szVolt, sizeof(szVolt));
        CsvFloatText(U32At(pu8Rec + 28), szCur, sizeof(szCur));
        CsvFloatText(U32At(pu8Rec + 32), szAh, sizeof(szAh));
        CsvRoundedText(U32At(pu8Rec + 36), szTemp, sizeof(szTemp));
        Line line;
        line.Add("%d, %s, %s, %s, %s, %s,", static_cast<int>(++u32Row), szStart, szEnd, pszType, pszReason, pszResult);
        // Voltage, current, capacity and temperature, read from bytes 24, 28, 32 and 36. The comma
        // after the last value is part of the row format, as in the detail file.
        line.Add("%s,%s,%s,%s,\n", szVolt, szCur, szAh, szTemp);
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Write battery test to new file QTA_ERRor.");
            return 1;
        }
    }
    return 0;
}

// Writes one test as a summary block, a header row and one row per sample. The source is a single
// record of fixed size, so a shorter file fails even if its stored sample count is small.
u16 CsvConvertBattTestDetail(FILE *pSource, FILE *pCsv, const char *pszSource, const char *pszCsv, u16 u16Language)
{
    // The UTF-8 byte order mark, by which a reader can recognise the encoding. It has to be the
    // first thing in the file, so it goes out before the source is read. The loop stops at 3 to
    // leave out the terminator.
    static const char kMark[] = "\xEF\xBB\xBF";
    for (u32 i = 0; i < 3; ++i) {
        if (fputc(static_cast<u8>(kMark[i]), pCsv) == EOF) {
            LOG_EXPORT("[WEB_EXPORT] Batt test csv file [%s] write fail.", pszCsv);
            return 1;
        }
    }
    // About 26 KB, kept on the heap and not on the stack.
    std::vector<u8> record(kDetailRecord);
    if (!ReadAt(pSource, 0, record.data(), kDetailRecord)) {
        LOG_EXPORT("[WEB_EXPORT] Batt test file [%s] write fail.", pszSource);
        return 1;
    }
    const u8 *pu8 = record.data();
    const u32 u32Samples = U32At(pu8);
    char szStart[kTimeSize];
    char szEnd[kTimeSize];
    CsvTimeText(U32At(pu8 + 8), szStart, sizeof(szStart));
    CsvTimeText(U32At(pu8 + 12), szEnd, sizeof(szEnd));
    // Here a missing type, reason or result text prints as an empty field, while the test table
    // skips such a test.
    const char *pszType = TestTypeText(pu8[4], u16Language);
    const char *pszReason = StopReasonText(pu8[5], u16Language);
    const char *pszResult = TestResultText(pu8[6], u16Language);
    bool abPresent[kStrings];
    for (u32 s = 0; s < kStrings; ++s) {
        // Eight 4-byte words from byte 16 tell which strings were measured. Only the value 1
        // counts as present.
        abPresent[s] = U32At(pu8 + 16 + 4 * s) == 1;
    }
    // All six summary lines share this one buffer and are written in a single call.
    Line summary;
    Line *pLine = &summary;
    pLine->Add("%s, %s,\n", CsvText(0x300E, u16Language), szStart);
    pLine->Add("%s, %s,\n", CsvText(0x3003, u16Language), szEnd);
    pLine->Add("%s, %s,\n", CsvText(0x300F, u16Language), (pszType != nullptr) ? pszType : "");
    pLine->Add("%s, %s,\n", CsvText(0x3010, u16Language), (pszReason != nullptr) ? pszReason : "");
    pLine->Add("%s, %s,\n", CsvText(0x3011, u16Language), (pszResult != nullptr) ? pszResult : "");
    // Shows the count as stored, even when it is above the 600 that the rows below are limited to.
    pLine->Add("%s, %u,\n", CsvText(0x3042, u16Language), u32Samples);
    if (!pLine->WriteTo(pCsv)) {
        LOG_EXPORT("[WEB_EXPORT] Batt test file [%s] write fail.", pszCsv);
        return 1;
    }
    Line head;
    head.Add("%s,", CsvText(0x600A, u16Language));
    head.Add("%s,", CsvText(0x3035, u16Language));
    head.Add("%s%s,", CsvText(0x3037, u16Language), CsvText(0x3034, u16Language));
    // Only present strings get a column, numbered from 1 by their position: with strings 0 and 2
    // present the headings carry 1 and 3.
    for (u32 s = 0; s < kStrings; ++s) {
        if (abPresent[s]) {
            head.Add("%s%d %s,", CsvText(0x3037, u16Language), static_cast<int>(s + 1), CsvText(0x3036, u16Language));
        }
    }
    head.Add("\n");
    if (!head.WriteTo(pCsv)) {
        LOG_EXPORT("[WEB_EXPORT] Batt test file [%s] write fail.", pszCsv);
        return 1;
    }
    /* the record holds 600 samples: a larger count writes those */
    const u32 u32Rows = (u32Samples < kDetailSamples) ? u32Samples : kDetailSamples;
    for (u32 i = 0; i < u32Rows; ++i) {
        // Samples start at byte 48. The last one, i = 599, begins at 26404 and ends exactly at the
        // record size of 26448.
        const u8 *pu8Sample = pu8 + 48 + kDetailSampleLen * i;
        char szValue[kValueSize];
        Line line;
        // Column order must match the header row: sample number, voltage, the rounded value, then
        // the strings.
        line.Add("%u,", U32At(pu8Sample));
        CsvFloatText(U32At(pu8Sample + 4), szValue, sizeof(szValue));
        line.Add("%s,", szValue);
        CsvRoundedText(U32At(pu8Sample + 8), szValue, sizeof(szValue));
        line.Add("%s,", szValue);
        // Uses the same flags as the header, so each value stands under its own heading. The eight
        // values start at byte 12 of the sample, and the last one fills bytes 40 to 43.
        for (u32 s = 0; s < kStrings; ++s) {
            if (abPresent[s]) {
                CsvFloatText(U32At(pu8Sample + 12 + 4 * s), szValue, sizeof(szValue));
                line.Add("%s,", szValue);
            }
        }
        line.Add("\n");
        if (!line.WriteTo(pCsv)) {
            LOG_EXPORT("[WEB_EXPORT] Batt test file [%s] write fail.", pszCsv);
            return 1;
        }
    }
    return 0;
}
