/*
 * The product's hooks of the SNMP agent (see snmp_product_hooks.h).
 */
#include "snmp_product_hooks.h"

#include <cstdio>
#include <cstring>

#include "board.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "snmp_msg.h"
#include "snmp_web_req.h"

#define HOOK_LOG(level, ...) IVRA_LOG(IVRA_MODULE_SNMP, level, __VA_ARGS__)

namespace {

constexpr u16 kSystemType = 0x8001;
constexpr u16 kSwitchType = 0x8004;
constexpr u16 kDoorType = 0x800A;
constexpr u16 kCoolingType = 0x800B;
constexpr u16 kCabinetType = 0x8022;
constexpr u16 kSystemEquip = 1;
constexpr u16 kSwitchEquip = 4;
constexpr u16 kCoolingEquip = 555;
constexpr u16 kDoorEquip = 0x800A;
constexpr u16 kDoorSig = 0x1001;
constexpr u16 kCoolingModeSig = 0x2013;
constexpr u16 kCabinetKindSig = 0x2010;
constexpr u16 kAcKindSig = 0x2021;
constexpr u16 kDiCountSig = 0x1197;
constexpr u16 kVersionMarker = 0x11;
constexpr u8 kHourlyPeriod = 6;
constexpr u16 kHookSequence = 0;
constexpr u8 kOperChannelSnmp = 10;
constexpr u32 kTextMax = 128;

/* Until the start-up hands the product's texts over: no version, no input names. */
const SnmpProductHookCfg kNoCfg = {"", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
const SnmpProductHookCfg *g_pstCfg = &kNoCfg;

struct Params {
    u16 u16Type;
    u16 u16P1;
    u16 u16P2;
};

bool ParseParams(const char *pszText, Params *pstOut)
{
    char szText[sizeof(SnmpHookRecord::text) + 1] = {0};
    memcpy(szText, pszText, sizeof(SnmpHookRecord::text));
    unsigned uType = 0;
    int iIgnored = 0;
    unsigned uP1 = 0;
    unsigned uP2 = 0;
    if (sscanf(szText, "[0x%x,%d,0x%x,0x%x]", &uType, &iIgnored, &uP1, &uP2) != 4) {
        return false;
    }
    *pstOut = {static_cast<u16>(uType), static_cast<u16>(uP1), static_cast<u16>(uP2)};
    return true;
}

/* A decoded hook value: a number, or a text. */
struct HookValue {
    bool bText = false;
    u32 u32Number = 0;
    char szText[kTextMax + 1] = {0};
};

void Store(const HookValue &stValue, u8 *pu8Out)
{
    if (stValue.bText) {
        memset(pu8Out, 0, SNMP_VALUE_LEN);
        memcpy(pu8Out, stValue.szText, strnlen(stValue.szText, SNMP_VALUE_LEN));
    } else {
        memcpy(pu8Out, &stValue.u32Number, sizeof(stValue.u32Number));
    }
}

/* The value bytes by the data type of (type, signal); false when they do not fit it. */
bool DecodeHookValue(u16 u16Type, u16 u16SigId, const u8 *pu8Raw, u16 u16Len, HookValue *pstOut)
{
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    switch (pCfg->GetDataType(u16Type, u16SigId)) {
        case CFG_TYPE_FLOAT: {
            if (u16Len != 4) {
                return false;
            }
            float fValue = 0.0f;
            memcpy(&fValue, pu8Raw, sizeof(fValue));
            for (u8 i = 0; i < pCfg->GetDecimals(u16Type, u16SigId); ++i) {
                fValue *= 10.0f;
            }
            /* truncated toward zero; beyond 32 bits no number */
            pstOut->u32Number = (fValue > -2147483648.0f && fValue < 2147483648.0f)
                                    ? static_cast<u32>(static_cast<s32>(fValue))
                                    : static_cast<u32>(SNMP_INVALID_VALUE);
            return true;
        }
        case CFG_TYPE_DATE:
        case CFG_TYPE_TEXT:
            if (u16Len > kTextMax) {
                return false;
            }
            pstOut->bText = true;
            memset(pstOut->szText, 0, sizeof(pstOut->szText));
            memcpy(pstOut->szText, pu8Raw, u16Len);
            return true;
        case CFG_TYPE_IPV4: {
            if (u16Len != 4) {
                return false;
            }
            const u32 u32Address = static_cast<u32>(pu8Raw[0]) | (static_cast<u32>(pu8Raw[1]) << 8) |
                                   (static_cast<u32>(pu8Raw[2]) << 16) | (static_cast<u32>(pu8Raw[3]) << 24);
            pstOut->bText = true;
            snprintf(pstOut->szText, 16, "%u.%u.%u.%u", (u32Address >> 24) & 0xFFu, (u32Address >> 16) & 0xFFu,
                     (u32Address >> 8) & 0xFFu, u32Address & 0xFFu);
            return true;
        }
        default:
            pstOut->u32Number = 0;
            for (u16 i = 0; i < u16Len && i < 4; ++i) {
                pstOut->u32Number |= static_cast<u32>(pu8Raw[i]) << (8 * i);
            }
            return true;
    }
}

/* Posts a hook's request (sequence 0) and waits for its answer; null when none came. */
MsgHead *AskHook(u16 u16Dst, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    if (CSnmpAgent::GetInstance() == nullptr) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: IvraGetSnmpAgentInstance return NULL !\n");
        return nullptr;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SNMP, u16Type, kHookSequence, u16Len);
    if (pstMsg == nullptr) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: IVRA_MsgAlloc Failed !\n");
        return nullptr;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    if (SnmpPostMsg(u16Dst, pstMsg) != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: IVRA_MsgPost Failed !\n");
        IVRA_MsgFree(pstMsg);
        return nullptr;
    }
    MsgHead *pstAnswer = nullptr;
    return (SnmpWaitMsg(&pstAnswer, u16Type, kHookSequence, SNMP_REPLY_POLLS) == 0) ? pstAnswer : nullptr;
}

/* Reads a signal of an equipment, decoded by the data type of the pair (decode type, decode signal). */
bool ReadSig(u16 u16EquipId, u16 u16SigId, u16 u16DecodeType, u16 u16DecodeSig, HookValue *pstOut)
{
    u8 au8Payload[6];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16EquipId, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(u16SigId, &p);
    MsgHead *pstAnswer = AskHook(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, au8Payload, sizeof(au8Payload));
    if (pstAnswer == nullptr) {
        return false;
    }
    CPayloadReader reader(pstAnswer);
    const u16 u16Result = reader.U16();
    (void)reader.Skip(6);
    const u16 u16Len = reader.U16();
    const u8 *pu8Raw = reader.Take(u16Len);
    bool bOk = false;
    if (reader.Ok() && u16Result != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: RespCode error!");
    } else if (pu8Raw != nullptr) {
        bOk = DecodeHookValue(u16DecodeType, u16DecodeSig, pu8Raw, u16Len, pstOut);
    }
    IVRA_MsgFree(pstAnswer);
    return bOk;
}

/* A mode, state or count: 0 when it cannot be read. */
u32 ReadNumber(u16 u16EquipId, u16 u16SigId, u16 u16DecodeType, u16 u16DecodeSig)
{
    HookValue stValue;
    return (ReadSig(u16EquipId, u16SigId, u16DecodeType, u16DecodeSig, &stValue) && !stValue.bText) ? stValue.u32Number
                                                                                                   : 0;
}

/* The hourly performance value of the system equipment's item. */
bool ReadPerformance(u16 u16PerfId, HookValue *pstOut)
{
    u8 au8Payload[5];
    u8 *p = au8Payload;
    IVRA_PutU16LE(kSystemEquip, &p);
    IVRA_PutU16LE(u16PerfId, &p);
    *p = kHourlyPeriod;
    MsgHead *pstAnswer = AskHook(IVRA_MODULE_PERFORMANCE, IVRA_MSG_PERF_GET, au8Payload, sizeof(au8Payload));
    if (pstAnswer == nullptr) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: Post msg return NULL!\n");
        return false;
    }
    CPayloadReader reader(pstAnswer);
    const u16 u16Result = reader.U16();
    (void)reader.Skip(2 + 2 + 1 + 4);
    const u16 u16Len = reader.U16();
    const u8 *pu8Raw = reader.Take(u16Len);
    bool bOk = false;
    if (u16Result != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: error from respcode!\n");
    } else if (pu8Raw != nullptr) {
        bOk = DecodeHookValue(kSystemType, u16PerfId, pu8Raw, u16Len, pstOut);
    }
    IVRA_MsgFree(pstAnswer);
    return bOk;
}

/* The switch pair's operate value: 1, 2, 3, or 255. */
u32 OperateValue(const Params &stParams)
{
    const u32 u32First = ReadNumber(kSwitchEquip, stParams.u16P1, kCoolingType, kCoolingModeSig);
    if (u32First == 1) {
        return 1;
    }
    if (u32First != 0) {
        return 255;
    }
    const u32 u32Second = ReadNumber(kSwitchEquip, stParams.u16P2, kCoolingType, kCoolingModeSig);
    return (u32Second == 1) ? 2 : ((u32Second == 0) ? 3 : 255);
}

void RecordCodeLog(u16 u16Type, u16 u16EquipId, u16 u16SigId, const u8 *pu8Value)
{
    OperLogInfo stInfo{};
    stInfo.u16EquipTypeId = u16Type;
    stInfo.u16EquipId = u16EquipId;
    stInfo.u16SigId = u16SigId;
    stInfo.u16DataLen = 4;
    stInfo.pData = pu8Value;
    stInfo.u8Kind = 0;
    (void)IVRA_RecordOperationLog(IVRA_MODULE_SNMP, kOperChannelSnmp, 0, SnmpRequesterName, &stInfo);
}

/* Sets a signal with 4 value bytes and waits for the equipment manager: 0 when it set it. */
u16 SendSet(u16 u16Type, u16 u16EquipId, u16 u16SigId, const u8 *pu8Value)
{
    u8 au8Payload[12];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16EquipId, &p);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(u16SigId, &p);
    IVRA_PutU16LE(4, &p);
    memcpy(p, pu8Value, 4);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SNMP, IVRA_MSG_EQ_SET_SIG, kHookSequence, sizeof(au8Payload));
    if (pstMsg == nullptr) {
        HOOK_LOG(IVRA_LOG_DBG, "SNMP malloc Type of 0x%x fail%d \n", IVRA_MSG_EQ_SET_SIG, 1);
        return 1;
    }
    memcpy(IVRA_MsgPayload(pstMsg), au8Payload, sizeof(au8Payload));
    const u16 u16Post = SnmpPostMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg);
    if (u16Post != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "SNMP send Msg Type of 0x%x Fail%d!\n", IVRA_MSG_EQ_SET_SIG, u16Post);
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    if (u16Type == kCoolingType) {
        float fValue = 0.0f;
        memcpy(&fValue, pu8Value, sizeof(fValue));
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent Set [0x%x,0x%x,0x%x] %f", u16Type, u16EquipId, u16SigId,
                 static_cast<double>(fValue));
    } else {
        u32 u32Value = 0;
        memcpy(&u32Value, pu8Value, sizeof(u32Value));
        HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent Set [0x%x,0x%x,0x%x] %d", u16Type, u16EquipId, u16SigId,
                 static_cast<int>(u32Value));
    }
    RecordCodeLog(u16Type, u16EquipId, u16SigId, pu8Value);
    /* the equipment manager's answer: {0; equipment; count; {signal; 1 set}}, or {code} refused */
    MsgHead *pstAnswer = nullptr;
    if (SnmpWaitMsg(&pstAnswer, IVRA_MSG_EQ_SET_SIG, kHookSequence, SNMP_REPLY_POLLS) != 0 || pstAnswer == nullptr) {
        return 1;
    }
    CPayloadReader reader(pstAnswer);
    const u16 u16Result = reader.U16();
    const u16 u16AnsEquip = reader.U16();
    (void)reader.U16();
    const u16 u16AnsSig = reader.U16();
    const u16 u16Set = reader.U16();
    const bool bSet = reader.Ok() && u16Result == 0 && u16AnsEquip == u16EquipId && u16AnsSig == u16SigId && u16Set == 1;
    IVRA_MsgFree(pstAnswer);
    return bSet ? 0 : 1;
}

u16 SendSetNumber(u16 u16Type, u16 u16EquipId, u16 u16SigId, u32 u32Value)
{
    u8 au8Value[4];
    u8 *p = au8Value;
    IVRA_PutU32LE(u32Value, &p);
    return SendSet(u16Type, u16EquipId, u16SigId, au8Value);
}

/* ---- the naming file ---- */

void PutRecord(u8 *pu8Out, u16 u16Kind, u16 u16Index, const char *pszName)
{
    memset(pu8Out, 0, SNMP_DO_DI_RECORD_LEN);
    u8 *p = pu8Out;
    IVRA_PutU16LE(u16Kind, &p);
    IVRA_PutU16LE(u16Index, &p);
    if (pszName != nullptr) {
        memcpy(p, pszName, strnlen(pszName, SNMP_DO_DI_NAME_LEN - 1));
    }
}

/* The default content, written whole (to a temporary file first): the DI of
 * the system equipment's input count, then twelve relays. */
u16 WriteDefaults()
{
    const u32 u32Inputs = ReadNumber(kSystemEquip, kDiCountSig, kCoolingType, kCoolingModeSig);
    const u32 u32Di = (u32Inputs > SNMP_DI_MAX) ? SNMP_DI_MAX : u32Inputs;
    u8 au8File[(SNMP_DI_MAX + SNMP_RELAY_COUNT) * SNMP_DO_DI_RECORD_LEN];
    u32 u32Len = 0;
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    CfgModifyRecord astNames[SNMP_EXTRA_DI_NAMES] = {};
    const u16 u16Named = pCfg->GetModifiedNames(astNames, SNMP_EXTRA_DI_NAMES);
    for (u32 i = 0; i < u32Di; ++i) {
        const char *pszName = nullptr;
        if (i < SNMP_EXTRA_DI_NAMES) {
            /* the user's name of the input, else its name as the registry keeps it */
            if (i < u16Named) {
                pszName = (astNames[i].szUserName[0] != '\0') ? astNames[i].szUserName : astNames[i].szDefaultName;
            }
        } else {
            pszName = g_pstCfg->apszExtraDiNames[i - SNMP_EXTRA_DI_NAMES];
        }
        char szName[CFG_NAME_LEN + 1] = {0};
        if (pszName != nullptr) {
            memcpy(szName, pszName, strnlen(pszName, CFG_NAME_LEN));
        }
        PutRecord(au8File + u32Len, SNMP_KIND_DI, static_cast<u16>(i), szName);
        u32Len += SNMP_DO_DI_RECORD_LEN;
    }
    for (u32 i = 0; i < SNMP_RELAY_COUNT; ++i) {
        const u16 u16Key = pCfg->GetDoDevId(static_cast<u16>(i + 1));
        const char *pszName = (u16Key != 0) ? pCfg->GetDoName(u16Key, 0) : nullptr;
        char szName[SNMP_DO_DI_NAME_LEN];
        if (pszName != nullptr) {
            snprintf(szName, sizeof(szName), "%s", pszName);
        } else {
            snprintf(szName, sizeof(szName), "Relay%u", i + 1);
        }
        PutRecord(au8File + u32Len, SNMP_KIND_RELAY, static_cast<u16>(i), szName);
        u32Len += SNMP_DO_DI_RECORD_LEN;
    }
    return (BRD_WriteFileWhole(SNMP_DO_DI_RECORD_PATH, au8File, u32Len, 0644, true) >= 0) ? 0 : 1;
}

FILE *OpenNames()
{
    FILE *pFile = BRD_FOpen(SNMP_DO_DI_RECORD_PATH, "rb+");
    if (pFile != nullptr) {
        return pFile;
    }
    if (WriteDefaults() != 0) {
        return nullptr;
    }
    return BRD_FOpen(SNMP_DO_DI_RECORD_PATH, "rb+");
}

/* The record's place; -1 when the file lacks it. */
long FindName(FILE *pFile, u16 u16Kind, u16 u16Index, u8 *pu8Record)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "fseek Fail");
        return -1;
    }
    const long lSize = ftell(pFile);
    if (lSize < 0 || fseek(pFile, 0, SEEK_SET) != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "fseek Fail");
        return -1;
    }
    const long lRecords = lSize / static_cast<long>(SNMP_DO_DI_RECORD_LEN);
    for (long r = 0; r < lRecords; ++r) {
        if (fread(pu8Record, 1, SNMP_DO_DI_RECORD_LEN, pFile) != SNMP_DO_DI_RECORD_LEN) {
            return -1;
        }
        const u16 u16RecKind = static_cast<u16>(pu8Record[0] | (pu8Record[1] << 8));
        const u16 u16RecIndex = static_cast<u16>(pu8Record[2] | (pu8Record[3] << 8));
        if (u16RecKind == u16Kind && u16RecIndex == u16Index) {
            return r * static_cast<long>(SNMP_DO_DI_RECORD_LEN);
        }
    }
    return -1;
}

const char *KindText(u16 u16Kind) { return (u16Kind == SNMP_KIND_DI) ? "DI" : "DO"; }

}  // namespace

void SnmpSetProductHookCfg(const SnmpProductHookCfg *pstCfg) { g_pstCfg = (pstCfg != nullptr) ? pstCfg : &kNoCfg; }

u16 SnmpProductGetDoDiName(u16 u16Kind, u16 u16Index, char *pszOut)
{
    if (pszOut == nullptr) {
        return 1;
    }
    FILE *pFile = OpenNames();
    if (pFile == nullptr) {
        return 1;
    }
    u8 au8Record[SNMP_DO_DI_RECORD_LEN];
    const long lAt = FindName(pFile, u16Kind, u16Index, au8Record);
    fclose(pFile);
    if (lAt < 0) {
        return 1;
    }
    memcpy(pszOut, au8Record + 4, SNMP_DO_DI_NAME_LEN);
    pszOut[SNMP_DO_DI_NAME_LEN - 1] = '\0';
    return 0;
}

u16 SnmpProductSetDoDiName(u16 u16Kind, u16 u16Index, const char *pszText)
{
    if (pszText == nullptr) {
        return 1;
    }
    FILE *pFile = OpenNames();
    if (pFile == nullptr) {
        return 1;
    }
    u8 au8Record[SNMP_DO_DI_RECORD_LEN];
    const long lAt = FindName(pFile, u16Kind, u16Index, au8Record);
    if (lAt < 0) {
        fclose(pFile);
        return 1;
    }
    PutRecord(au8Record, u16Kind, u16Index, pszText);
    bool bWritten = false;
    if (fseek(pFile, lAt, SEEK_SET) != 0) {
        HOOK_LOG(IVRA_LOG_ERR, "fseek Fail");
    } else {
        bWritten = fwrite(au8Record, 1, sizeof(au8Record), pFile) == sizeof(au8Record);
    }
    bWritten = (fclose(pFile) == 0) && bWritten;
    if (!bWritten) {
        return 1;
    }
    const char *pszName = reinterpret_cast<const char *>(au8Record + 4);
    HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent:Set %s%d name to %s.\n", KindText(u16Kind), u16Index + 1, pszName);
    char szLog[80] = {0};
    snprintf(szLog, sizeof(szLog), "Modify SNMP Set %s%d->%s.", KindText(u16Kind), u16Index + 1, pszName);
    SnmpRecordOperation(szLog);
    return 0;
}

u16 SnmpProductGetValue(const SnmpHookRecord *pstRecord, u8 *pu8Value)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    Params stParams{};
    if (pstRecord->sourceKind != 12 || pu8Value == nullptr || !ParseParams(pstRecord->text, &stParams)) {
        return 0;
    }
    HookValue stValue;
    const u16 u16P1 = stParams.u16P1;
    const u16 u16P2 = stParams.u16P2;
    switch (stParams.u16Type) {
        case kSystemType: {
            if (u16P1 == u16P2 && (u16P1 == SNMP_KIND_DI || u16P1 == SNMP_KIND_RELAY)) {
                char szName[SNMP_DO_DI_NAME_LEN] = {0};
                if (pstRecord->equipId >= 1 &&
                    SnmpProductGetDoDiName(u16P1, static_cast<u16>(pstRecord->equipId - 1), szName) == 0) {
                    memset(pu8Value, 0, SNMP_DO_DI_NAME_LEN);
                    memcpy(pu8Value, szName, SNMP_DO_DI_NAME_LEN);
                }
                return 0;
            }
            if (u16P1 == kVersionMarker && u16P2 == kVersionMarker) {
                memset(pu8Value, 0, SNMP_PRODUCT_VERSION_LEN);
                const char *pszVersion = (g_pstCfg->pszVersion != nullptr) ? g_pstCfg->pszVersion : "";
                memcpy(pu8Value, pszVersion, strnlen(pszVersion, SNMP_PRODUCT_VERSION_LEN - 1));
                return 0;
            }
            if ((u16P1 == 0x1133 && u16P2 == 0x1103) || (u16P1 == 0x1136 && u16P2 == 0x1132)) {
                const u16 u16Sig = (ReadNumber(kSystemEquip, kAcKindSig, kSystemType, kAcKindSig) != 0) ? u16P1 : u16P2;
                if (ReadSig(kSystemEquip, u16Sig, kSystemType, u16Sig, &stValue)) {
                    Store(stValue, pu8Value);
                }
                return 0;
            }
            if (ReadPerformance(u16P1, &stValue)) {
                Store(stValue, pu8Value);
            }
            return 0;
        }
        case kSwitchType: stValue.u32Number = OperateValue(stParams); Store(stValue, pu8Value); return 0;
        case kDoorType:
            stValue.u32Number = (ReadNumber(kDoorEquip, kDoorSig, kDoorType, kDoorSig) != 0) ? 2 : 1;
            Store(stValue, pu8Value);
            return 0;
        case kCoolingType: {
            const u32 u32Mode = ReadNumber(kCoolingEquip, kCoolingModeSig, kCoolingType, kCoolingModeSig);
            if (u32Mode != 1 && u32Mode != 2) {
                return 0;
            }
            const u16 u16Sig = (u32Mode == 1) ? u16P1 : u16P2;
            if (ReadSig(kCoolingEquip, u16Sig, kCoolingType, u16Sig, &stValue)) {
                HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: Cooling Devices Get Operate Value[%d!] EquipTypeId[0x%x] SigID[0x%x]\n",
                         static_cast<int>(stValue.u32Number), kCoolingType, u16Sig);
                Store(stValue, pu8Value);
            }
            return 0;
        }
        case kCabinetType: {
            const u16 u16Equip = pstRecord->equipId;
            const u32 u32Kind = ReadNumber(u16Equip, kCabinetKindSig, kCabinetType, kCabinetKindSig);
            if (u32Kind != 1 && u32Kind != 2) {
                return 0;
            }
            const u16 u16Sig = (u32Kind == 1) ? u16P1 : u16P2;
            if (ReadSig(u16Equip, u16Sig, kCabinetType, u16Sig, &stValue)) {
                HOOK_LOG(IVRA_LOG_ERR, "Product'SNMP Agent: Battery Cabinet Get Operate Value[%d!] EquipTypeId[0x%x] SigID[0x%x]\n",
                         static_cast<int>(stValue.u32Number), kCabinetType, u16Sig);
                Store(stValue, pu8Value);
            }
            return 0;
        }
        default: return 0;
    }
}

u16 SnmpProductSetValue(SnmpHookRecord *pstRecord, const u8 *pu8Value)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    Params stParams{};
    if (pstRecord->sourceKind != 12 || pu8Value == nullptr) {
        return 0;
    }
    if (!ParseParams(pstRecord->text, &stParams)) {
        return 1;   /* nothing it could set */
    }
    u32 u32Value = 0;
    memcpy(&u32Value, pu8Value, sizeof(u32Value));
    switch (stParams.u16Type) {
        case kSwitchType:
            if (u32Value == 1) {
                return SendSetNumber(kSwitchType, kSwitchEquip, stParams.u16P1, 1);
            }
            if (u32Value == 2) {
                return SendSetNumber(kSwitchType, kSwitchEquip, stParams.u16P2, 1);
            }
            if (u32Value == 3) {
                const u32 u32Now = OperateValue(stParams);
                if (u32Now == 1) {
                    return SendSetNumber(kSwitchType, kSwitchEquip, stParams.u16P1, 0);
                }
                if (u32Now == 2) {
                    return SendSetNumber(kSwitchType, kSwitchEquip, stParams.u16P2, 0);
                }
            }
            return 1;   /* nothing to switch */
        case kCoolingType: {
            const u32 u32Mode = ReadNumber(kCoolingEquip, kCoolingModeSig, kCoolingType, kCoolingModeSig);
            if (u32Mode != 1 && u32Mode != 2) {
                return 1;
            }
            const u16 u16Sig = (u32Mode == 1) ? stParams.u16P1 : stParams.u16P2;
            const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
            if (pCfg->GetDataType(kCoolingType, u16Sig) != CFG_TYPE_FLOAT) {
                return 1;   /* only a float setting is sent */
            }
            float fValue = static_cast<float>(static_cast<s32>(u32Value));
            for (u8 i = 0; i < pCfg->GetDecimals(kCoolingType, u16Sig); ++i) {
                fValue *= 0.1f;
            }
            u8 au8Float[4];
            memcpy(au8Float, &fValue, sizeof(fValue));
            return SendSet(kCoolingType, kCoolingEquip, u16Sig, au8Float);
        }
        case kSystemType:
            if (stParams.u16P1 == stParams.u16P2 &&
                (stParams.u16P1 == SNMP_KIND_DI || stParams.u16P1 == SNMP_KIND_RELAY) && pstRecord->equipId >= 1) {
                char szText[SNMP_DO_DI_NAME_LEN] = {0};
                memcpy(szText, pu8Value, SNMP_DO_DI_NAME_LEN - 1);
                return SnmpProductSetDoDiName(stParams.u16P1, static_cast<u16>(pstRecord->equipId - 1), szText);
            }
            return 1;
        default: return 1;
    }
}
