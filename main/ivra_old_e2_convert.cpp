/*
 * The older firmware's EEPROM configuration into a difference file. The new
 * file is written under a temporary name in the bin directory (a dot file,
 * never listed as a type) and renamed to the old type's name only when it
 * is whole, so a failed conversion leaves nothing behind and is tried again
 * at the next start.
 */
#include "ivra_old_e2_convert.h"

#include <cstring>

#include "board.h"
#include "drv_eeprom.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_diff_interface.h"
#include "ivra_sys_type_tables.h"

#define CONV_LOG(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* Old command types. */
constexpr u32 kCmdSetValue = 1;
constexpr u32 kCmdAlarm = 5;
constexpr u32 kCmdFanTempA = 2100;
constexpr u32 kCmdFanTempB = 2116;
constexpr u32 kCmdFanSpeedA = 2110;
constexpr u32 kCmdFanSpeedB = 2126;
constexpr u32 kFanTemps = 10;
constexpr u32 kFanSpeeds = 6;

/* Old keys (signal id, template id) with a translation of their own. */
constexpr u32 kBattFlexSig = 2452, kBattFlexTemplate = 110;
constexpr u32 kLongAcFailSig = 2853, kLongAcFailTemplate = 1;
constexpr u32 kTcEnableSig = 2008, kTcEnableTemplate = 200;
constexpr u32 kBattNumSig = 2013, kBattNumTemplate = 1;
constexpr u32 kShuntSig = 5555, kShuntTemplate = 1;
constexpr u32 kHeaterSig = 2029;
constexpr u16 kHeaterType = 0x800B;

/* Product markers in row 0 of the mapping. */
constexpr u32 kMarkerThisProduct = 8888;
constexpr u32 kMarkerSibling = 9999;
constexpr u32 kMarkerTemplate = 1;

/* The temperature-control settings and the heater enable. */
constexpr u16 kTcSig1 = 0x2047, kTcType1 = 0x8001;
constexpr u16 kTcSig2 = 0x2048, kTcType2 = 0x8001;
constexpr u16 kTcSig3 = 0x2102, kTcType3 = 0x800B;
constexpr u16 kHeaterEnSig = 0x2101, kHeaterEnType = 0x800B;

constexpr u16 kLongAcFailType = 0x8001, kLongAcFailAlarm = 0x27E4;

struct AteOrder {
    u32 uiAteCmdType;
    u32 uiEquipTemId;
    u32 uiSigID;
    u32 uiBuff1;
    u32 uiBuff2;
    u32 uiBuff3;
};

/* State of one conversion. */
struct Conversion {
    const OldE2Tables *pstTables = nullptr;
    FILE *pFile = nullptr;
    u16 u16SigNum = 0;        /* records written */
    u32 u32ChkSum = 0;        /* byte sum of the records written */
    u32 u32BattNum = 1;
    bool bTc = false;
    bool bHeater = false;
    u32 u32Marker = 0;
};

u8 NewValueType(u32 u32OldType)
{
    switch (u32OldType) {
    case 0:
        return 5;
    case 1:
        return 6;
    case 3:
        return 8;
    default:
        return 0;
    }
}

bool RowUsed(const OldSigMapRow &row) { return row.u16NewEquipTypeId != 0; }

/* Writes one 16-byte record and counts it. */
bool WriteRecord(Conversion &conv, const SysTypeDiffEntry &stEntry)
{
    u8 au8Rec[SYSTYPE_RECORD_LEN];
    if (SysType_EncodeEntry(&stEntry, au8Rec, sizeof(au8Rec)) != sizeof(au8Rec) ||
        fwrite(au8Rec, 1, sizeof(au8Rec), conv.pFile) != sizeof(au8Rec)) {
        return false;
    }
    ++conv.u16SigNum;
    conv.u32ChkSum += SysType_ByteSum(au8Rec, sizeof(au8Rec));
    CONV_LOG("g_u16SysTypeSigNum = %d", conv.u16SigNum);
    CONV_LOG("g_u32IvraBinChkSum = %d", conv.u32ChkSum);
    return true;
}

bool WriteSet(Conversion &conv, u16 u16Type, u16 u16Sig, u32 u32Value, u8 u8ValueType)
{
    const SetSigCfg stSet = {u16Type, u16Sig, &u32Value, 0xFFFFFFFFu, u8ValueType, 0xFF};
    return WriteRecord(conv, {SYSTYPE_KIND_SET, &stSet});
}

bool WriteAlarm(Conversion &conv, u16 u16Type, u16 u16Alarm, u16 u16Relay, u8 u8Level, u8 u8Enable)
{
    const AlmSigCfg stAlarm = {u16Type, u16Alarm, 0xFFFF, 0xFFFF, u16Relay, 0xFFFF, u8Level, u8Enable};
    return WriteRecord(conv, {SYSTYPE_KIND_ALARM, &stAlarm});
}

/* The last mapping row of an old key; null when none. */
const OldSigMapRow *MapRow(const Conversion &conv, u32 u32Sig, u32 u32Template)
{
    const OldSigMapRow *pstFound = nullptr;
    for (u16 i = 0; i < conv.pstTables->u16MapRows; ++i) {
        const OldSigMapRow &row = conv.pstTables->pstMap[i];
        if (RowUsed(row) && row.u32OldSigId == u32Sig && row.u32OldTemplateId == u32Template) {
            pstFound = &row;
        }
    }
    return pstFound;
}

void WriteTcSetSig(Conversion &conv, u16 u16Sig, u16 u16Type, u32 u32Value)
{
    CONV_LOG("stTcSetSig.u16SigType                  = %d", SYSTYPE_KIND_SET);
    CONV_LOG("stTcSetSig.SetSigCfg.u16EquipTypeID    = %d", u16Type);
    CONV_LOG("stTcSetSig.SetSigCfg.u16SigID          = %d", u16Sig);
    CONV_LOG("stTcSetSig.SetSigCfg.u32SigValue       = %d", u32Value);
    if (!WriteSet(conv, u16Type, u16Sig, u32Value, 6)) {
        /* logged, not counted; the conversion goes on */
        CONV_LOG("Error:TcSig.SetSigCfg Fail %X!", u16Sig);
    }
}

bool TransformSetSigToNewStruct(Conversion &conv, const AteOrder &order)
{
    const OldSigMapRow *pstRow = MapRow(conv, order.uiSigID, order.uiEquipTemId);
    if (pstRow == nullptr) {
        CONV_LOG("No Map SigId = %d, TemId = %d", order.uiSigID, order.uiEquipTemId);
        return true;
    }
    if (order.uiSigID == kBattNumSig && order.uiEquipTemId == kBattNumTemplate) {
        conv.u32BattNum = order.uiBuff2;
    }
    if (order.uiSigID == kHeaterSig && pstRow->u16NewEquipTypeId == kHeaterType) {
        conv.bHeater = true;
    }
    return WriteSet(conv, pstRow->u16NewEquipTypeId, pstRow->u16NewSigId, order.uiBuff2, NewValueType(order.uiBuff1));
}

bool TransformAlmSigToNewStruct(Conversion &conv, const AteOrder &order)
{
    const OldSigMapRow *pstRow = MapRow(conv, order.uiSigID, order.uiEquipTemId);
    if (pstRow == nullptr) {
        CONV_LOG("No Map AlmId = %d, TemId = %d", order.uiSigID, order.uiEquipTemId);
        return true;
    }
    u16 u16Relay = 0;
    if (conv.u32Marker == kMarkerThisProduct) {
        u16Relay = static_cast<u16>(order.uiBuff3);
        if (order.uiBuff3 >= 9 && order.uiBuff3 <= 12) {
            /* the older firmware numbered the extension relays 9..12 */
            u16Relay = static_cast<u16>(order.uiBuff3 + 17);
            CONV_LOG("--------------------ALM 9-----------------:%d", u16Relay);
        }
    } else if (conv.u32Marker == kMarkerSibling) {
        u16Relay = (order.uiBuff3 != 0) ? static_cast<u16>(order.uiBuff3 + 14) : 0;
    }
    return WriteAlarm(conv, pstRow->u16NewEquipTypeId, pstRow->u16NewSigId, u16Relay,
                      static_cast<u8>(order.uiBuff2 & 0xFFu), static_cast<u8>(order.uiBuff1 & 0xFFu));
}

/* Fan commands carry two 16-bit values per word from offset 4: the high half first. */
bool TransformFanSigToNewStruct(Conversion &conv, const AteOrder &order, u32 u32Values)
{
    const u32 au32Words[5] = {order.uiEquipTemId, order.uiSigID, order.uiBuff1, order.uiBuff2, order.uiBuff3};
    const bool bTemps = (u32Values == kFanTemps);
    u32 u32Row = 0;
    for (u32 j = 0; j < u32Values; ++j) {
        u16 u16Type = 0;
        u16 u16Sig = 0;
        for (; u32Row < conv.pstTables->u16MapRows; ++u32Row) {
            const OldSigMapRow &row = conv.pstTables->pstMap[u32Row];
            if (RowUsed(row) && row.u32OldSigId == order.uiAteCmdType) {
                u16Type = row.u16NewEquipTypeId;
                u16Sig = row.u16NewSigId;
                ++u32Row;
                break;
            }
        }
        u32 u32Word = au32Words[j / 2];
        u32 u32Half = (j % 2 == 0) ? (u32Word >> 16) : (u32Word & 0xFFFFu);
        u32 u32Value = u32Half;
        if (bTemps) {
            /* hundredths of a degree; the setting is a float and keeps the fraction */
            float fValue = static_cast<float>(u32Half) / 100.0f;
            memcpy(&u32Value, &fValue, sizeof(u32Value));
        }
        const SetSigCfg stSet = {u16Type, u16Sig, &u32Value, 0xFFFFFFFFu, static_cast<u8>(bTemps ? 8 : 5), 0xFF};
        /* an item without a row keeps kind 0 */
        if (!WriteRecord(conv, {u16Type != 0 ? SYSTYPE_KIND_SET : 0u, &stSet})) {
            CONV_LOG("WriteFanSig Fail %d", j);
            return false;
        }
    }
    return true;
}

bool TransformBattFlexNumToBattSig(Conversion &conv, const AteOrder &order)
{
    const u32 u32Num = order.uiBuff2;
    u32 u32Written = 0;
    for (u16 i = 0; i < conv.pstTables->u16MapRows && u32Written < u32Num; ++i) {
        const OldSigMapRow &row = conv.pstTables->pstMap[i];
        if (!RowUsed(row) || row.u32OldSigId != kBattFlexSig || row.u32OldTemplateId != kBattFlexTemplate) {
            continue;
        }
        if (!WriteSet(conv, row.u16NewEquipTypeId, row.u16NewSigId, 1, 6)) {
            return false;
        }
        ++u32Written;
    }
    const u32 u32PerShunt = (conv.u32BattNum != 0) ? u32Num / conv.u32BattNum : 0;
    for (u16 i = 0; i < conv.pstTables->u16MapRows; ++i) {
        const OldSigMapRow &row = conv.pstTables->pstMap[i];
        if (RowUsed(row) && row.u32OldSigId == kShuntSig && row.u32OldTemplateId == kShuntTemplate &&
            !WriteSet(conv, row.u16NewEquipTypeId, row.u16NewSigId, u32PerShunt, 5)) {
            return false;
        }
    }
    return true;
}

void TransformTcEnToTcSetSig(Conversion &conv, const AteOrder &order)
{
    const u32 a = order.uiBuff2;
    WriteTcSetSig(conv, kTcSig1, kTcType1, (a >= 1 && a <= 6) ? a : 0);
    WriteTcSetSig(conv, kTcSig2, kTcType2, (a >= 1 && a <= 4) ? a : 0);
    WriteTcSetSig(conv, kTcSig3, kTcType3, (a >= 3 && a <= 6) ? a : 0);
    conv.bTc = true;
}

bool ConvertOneRecord(Conversion &conv, const AteOrder &order)
{
    const u32 u32Type = order.uiAteCmdType;
    if (u32Type == kCmdSetValue) {
        if (order.uiSigID == kBattFlexSig && order.uiEquipTemId == kBattFlexTemplate) {
            return TransformBattFlexNumToBattSig(conv, order);
        }
        if (order.uiSigID == kLongAcFailSig && order.uiEquipTemId == kLongAcFailTemplate) {
            return WriteAlarm(conv, kLongAcFailType, kLongAcFailAlarm, 0, 0xFF, static_cast<u8>(order.uiBuff2 & 0xFFu));
        }
        if (order.uiSigID == kTcEnableSig && order.uiEquipTemId == kTcEnableTemplate) {
            TransformTcEnToTcSetSig(conv, order);
            return true;
        }
        return TransformSetSigToNewStruct(conv, order);
    }
    if (u32Type == kCmdAlarm) {
        return TransformAlmSigToNewStruct(conv, order);
    }
    if (u32Type == kCmdFanTempA || u32Type == kCmdFanTempB) {
        return TransformFanSigToNewStruct(conv, order, kFanTemps);
    }
    if (u32Type == kCmdFanSpeedA || u32Type == kCmdFanSpeedB) {
        return TransformFanSigToNewStruct(conv, order, kFanSpeeds);
    }
    CONV_LOG("Error:Unknow Type In stAteOrder!");
    CONV_LOG("stAteOrder uiAteCmdType = %d", order.uiAteCmdType);
    CONV_LOG("stAteOrder uiEquipTemId = %d", order.uiEquipTemId);
    CONV_LOG("stAteOrder uiSigID      = %d", order.uiSigID);
    return true;
}

/* The old command records, read in one transfer. */
bool ConvertOldCmdRecords(Conversion &conv, u32 u32Count)
{
    if (u32Count == 0) {
        return true;
    }
    const OldSigMapRow &marker = conv.pstTables->pstMap[0];
    if (marker.u32OldTemplateId == kMarkerTemplate && marker.u32OldSigId == kMarkerThisProduct) {
        conv.u32Marker = kMarkerThisProduct;
        CONV_LOG("u32CurrentSys ZEV31T_SYSTEM_SYS_DIFF:%d", conv.u32Marker);
    } else if (marker.u32OldTemplateId == kMarkerTemplate && marker.u32OldSigId == kMarkerSibling) {
        conv.u32Marker = kMarkerSibling;
        CONV_LOG("u32CurrentSys ZEV47R_SYSTEM:%d", conv.u32Marker);
    }
    u8 au8Records[IVRA_OLD_E2_END - IVRA_OLD_E2_RECORDS_AT];
    u32 u32Len = u32Count * IVRA_OLD_E2_RECORD_LEN;
    i32 i32Got = DRV_EepromRead(IVRA_SYSTYPE_E2_DEV, IVRA_OLD_E2_RECORDS_AT, au8Records, u32Len);
    if (i32Got != static_cast<i32>(u32Len)) {
        CONV_LOG("DRV_EepromRead Old Cmd Info Error!i32ReadCount=%d", static_cast<int>(i32Got));
        return false;
    }
    for (u32 i = 0; i < u32Count; ++i) {
        const u8 *p = au8Records + i * IVRA_OLD_E2_RECORD_LEN;
        AteOrder order;
        IVRA_GetU32LE(&p, &order.uiAteCmdType);
        IVRA_GetU32LE(&p, &order.uiEquipTemId);
        IVRA_GetU32LE(&p, &order.uiSigID);
        IVRA_GetU32LE(&p, &order.uiBuff1);
        IVRA_GetU32LE(&p, &order.uiBuff2);
        IVRA_GetU32LE(&p, &order.uiBuff3);
        CONV_LOG("stAteOrder NUM          = %d", i);
        CONV_LOG("stAteOrder uiAteCmdType = %d", order.uiAteCmdType);
        CONV_LOG("stAteOrder uiEquipTemId = %d", order.uiEquipTemId);
        CONV_LOG("stAteOrder uiSigID      = %d", order.uiSigID);
        CONV_LOG("stAteOrder uiBuff1      = %d", order.uiBuff1);
        CONV_LOG("stAteOrder uiBuff2      = %d", order.uiBuff2);
        CONV_LOG("stAteOrder uiBuff3      = %d", order.uiBuff3);
        if (!ConvertOneRecord(conv, order)) {
            CONV_LOG("Write Record Fail %d", i);
            return false;
        }
    }
    if (!conv.bTc) {
        WriteTcSetSig(conv, kTcSig1, kTcType1, 0);
        WriteTcSetSig(conv, kTcSig2, kTcType2, 0);
        WriteTcSetSig(conv, kTcSig3, kTcType3, 0);
    }
    if (!conv.bHeater) {
        WriteTcSetSig(conv, kHeaterEnSig, kHeaterEnType, 0);
    }
    return true;
}

/* An old type of the older firmware's table: its row becomes the file. */
bool ConvertOldTableType(const OldE2Tables &tables, const char *pszName, const char *pszPath)
{
    const SysTypeDiffRow *pstRow = nullptr;
    for (u16 i = 0; i < tables.u16OldTypeRows && pstRow == nullptr; ++i) {
        if (strncmp(tables.pstOldTypes[i].szName, pszName, SYSTYPE_NAME_LEN) == 0) {
            pstRow = &tables.pstOldTypes[i];
        }
    }
    CIvraSysTypeDiff *pSysDiff = nullptr;
    if (pstRow == nullptr || CIvraSysTypeDiff::GetInstance(&pSysDiff, 0) != 0) {
        return false;
    }
    CONV_LOG("SysName Find");
    char szTemp[BRD_PATH_MAX];
    FILE *pFile = SysType_OpenTemp(pszPath, szTemp);
    if (pFile == nullptr) {
        CONV_LOG("Creat E2 Cmd Info File Err");
        return false;
    }
    if (pSysDiff->ConverCppToBinFile(pstRow->szName, pFile, pstRow->u16EntryNum, pstRow->pstEntries) != 0) {
        CONV_LOG("ConverCppToBinFile Fail!");
        SysType_DropTemp(pFile, szTemp);
        return false;
    }
    return SysType_CommitTemp(pFile, szTemp, pszPath) == 0;
}

}  // namespace

u16 IVRA_ConvertOldE2(const OldE2Tables *pstTables)
{
    CONV_LOG("Enter TransformToIvraBinFromE2");
    if (pstTables == nullptr || pstTables->pstMap == nullptr || pstTables->u16MapRows == 0) {
        return 1;
    }
    u8 au8Old[IVRA_OLD_E2_HEAD_LEN];
    i32 i32Got = DRV_EepromRead(IVRA_SYSTYPE_E2_DEV, IVRA_SYSTYPE_E2_HEAD_AT, au8Old, sizeof(au8Old));
    if (i32Got != static_cast<i32>(sizeof(au8Old))) {
        CONV_LOG("DRV_EepromRead Old Head Error! i32ReadCount = %d", static_cast<int>(i32Got));
        return 1;
    }
    char szName[SYSTYPE_NAME_LEN];
    IVRA_SysTypeHeadName(au8Old, szName);
    CONV_LOG("DRV_EepromRead Old Head u8DataBegin   = %d", au8Old[0]);
    CONV_LOG("DRV_EepromRead Old Head u8VersionInfo = %d", au8Old[1]);
    CONV_LOG("DRV_EepromRead Old Head u8CmdNumHigh  = %d", au8Old[2]);
    CONV_LOG("DRV_EepromRead Old Head u8CmdNumLow   = %d", au8Old[3]);
    CONV_LOG("DRV_EepromRead Old Head szSysTypeName = %s", szName);
    if (au8Old[1] != IVRA_OLD_E2_VERSION || au8Old[0] != SYSTYPE_DATA_BEGIN || szName[0] == '\0') {
        CONV_LOG("Old Head Err %#x %#x", au8Old[0], au8Old[1]);
        return 1;
    }
    /* the old name becomes a file name */
    if (SysType_NameIsSafe(szName) == 0) {
        CONV_LOG("systype name err %s", szName);
        return 1;
    }
    char szPath[SYSTYPE_PATH_LEN];
    snprintf(szPath, sizeof(szPath), "%s%s", IVRA_SYSTYPE_BIN_DIR, szName);
    if (ConvertOldTableType(*pstTables, szName, szPath)) {
        return 0;
    }
    const u32 u32Count = static_cast<u32>(au8Old[2]) * 256u + au8Old[3];
    CONV_LOG("E2 Old Sys Type Cmd Info Num is %d", u32Count);
    if (IVRA_OLD_E2_RECORDS_AT + u32Count * IVRA_OLD_E2_RECORD_LEN > IVRA_OLD_E2_END) {
        CONV_LOG("E2 Old Sys Type Cmd Info Num Err %d", u32Count);
        return 1;
    }
    SysTypeHeadInfo stHead = {SYSTYPE_DATA_BEGIN, SYSTYPE_VERSION, au8Old[3], au8Old[2], {}, 0};
    snprintf(stHead.szSysTypeName, SYSTYPE_NAME_LEN, "%s", szName);
    CONV_LOG("MakeNewBinHead u8DataBegin   = %d", stHead.u8DataBegin);
    CONV_LOG("MakeNewBinHead u8VersionInfo = %d", stHead.u8VersionInfo);
    CONV_LOG("MakeNewBinHead u8CmdNumHigh  = %d", stHead.u8CmdNumHigh);
    CONV_LOG("MakeNewBinHead u8CmdNumLow   = %d", stHead.u8CmdNumLow);
    char szTemp[BRD_PATH_MAX];
    Conversion conv;
    conv.pstTables = pstTables;
    conv.pFile = SysType_OpenTemp(szPath, szTemp);
    if (conv.pFile == nullptr) {
        CONV_LOG("Creat E2 Cmd Info File Err");
        return 1;
    }
    u8 au8Head[SYSTYPE_HEAD_LEN];
    SysType_PackHead(&stHead, au8Head);
    if (fwrite(au8Head, 1, sizeof(au8Head), conv.pFile) != sizeof(au8Head)) {
        CONV_LOG("Write E2 Cmd Info Head to bin file Err");
        SysType_DropTemp(conv.pFile, szTemp);
        return 1;
    }
    if (!ConvertOldCmdRecords(conv, u32Count)) {
        CONV_LOG("ZevToIvraSigTransform Fail");
        SysType_DropTemp(conv.pFile, szTemp);
        return 1;
    }
    if (fseek(conv.pFile, 0, SEEK_SET) != 0) {
        IVRA_LOG(IVRA_MODULE_BIN, IVRA_LOG_ERR, "fseek Fail");
        SysType_DropTemp(conv.pFile, szTemp);
        return 1;
    }
    stHead.u8CmdNumLow = static_cast<u8>(conv.u16SigNum & 0xFFu);
    stHead.u8CmdNumHigh = static_cast<u8>(conv.u16SigNum >> 8);
    SysType_PackHead(&stHead, au8Head);
    stHead.u32ChkSum = conv.u32ChkSum + SysType_ByteSum(au8Head, SYSTYPE_HEAD_SUM_LEN);
    SysType_PackHead(&stHead, au8Head);
    CONV_LOG("ReWrite g_stSysTypeHeadInfo.u8CmdNumHigh = %d", stHead.u8CmdNumHigh);
    CONV_LOG("ReWrite g_stSysTypeHeadInfo.u8CmdNumLow = %d", stHead.u8CmdNumLow);
    CONV_LOG("ReWrite g_stSysTypeHeadInfo.u32ChkSum   = %d", stHead.u32ChkSum);
    if (fwrite(au8Head, 1, sizeof(au8Head), conv.pFile) != sizeof(au8Head)) {
        CONV_LOG("Write E2 Cmd Info Head to bin file Err");
        SysType_DropTemp(conv.pFile, szTemp);
        return 1;
    }
    return (SysType_CommitTemp(conv.pFile, szTemp, szPath) == 0) ? 0 : 1;
}

u16 TransformToIvraBinFromE2(void)
{
    const OldE2Tables stTables = {g_astOldSysTypeTable, IVRA_OLD_SYS_TYPE_ROWS, g_astOldSigMap, IVRA_OLD_SIG_MAP_ROWS};
    return IVRA_ConvertOldE2(&stTables);
}
