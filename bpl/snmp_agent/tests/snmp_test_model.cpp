/*
 * Test support: the SNMP agent's test equipment type (see snmp_test_model.h).
 */
#include "snmp_test_model.h"

#include <cstring>

#include "ivra_public.h"

namespace snmptest {
namespace {

#define NINE(text) text, text, text, text, text, text, text, text, text

const char *const kNames[CFG_LANGUAGES] = {NINE("Model item")};
const char *const kAlarmNameA[CFG_LANGUAGES] = {NINE("Model Fault")};
const char *const kAlarmLongA[CFG_LANGUAGES] = {NINE("Model fault of the test equipment")};
const char *const kAlarmNameB[CFG_LANGUAGES] = {NINE("Model Warn")};
const char *const kAlarmNameC[CFG_LANGUAGES] = {NINE("Model Stop")};
const char *const kOtherAlarmName[CFG_LANGUAGES] = {NINE("Other Fault")};
const char *const kEnumTexts[] = {NINE("Off"), NINE("Half"), NINE("Full")};
const char kEnumMap[] = "[ID0=0]/[ID9=5]/[ID18=9]";

const u8 kU8Max = 200, kU8Min = 0;
const u32 kU32Max = 100000, kU32Min = 0;
const s32 kS32Max = 100000, kS32Min = -100000;
const float kFMax = 1000.0f, kFMin = -1000.0f;
const u8 kSetU8Max = 9, kSetU8Min = 1;
const u32 kSetU8Def = 5;
const s16 kSetS16Max = 300, kSetS16Min = -300;
const u32 kSetU32Max = 100, kSetU32Min = 0, kSetU32Def = 10;
const u32 kEnumMax = 9, kEnumMin = 0;
const s32 kSetS32Max = 50, kSetS32Min = -50;
const float kSetFMax = 100.0f, kSetFMin = 0.0f;
const u32 kCountMax = 10, kCountMin = 0, kCountDef = 2;

/*                                  id      flags max       min       expr     on off */
const EquipSigSampleAttr kAttrU8 = {kU8,    0,    &kU8Max,  &kU8Min,  nullptr, 0, 0};
const EquipSigSampleAttr kAttrU32 = {kU32,  0,    &kU32Max, &kU32Min, nullptr, 0, 0};
const EquipSigSampleAttr kAttrS32 = {kS32,  0,    &kS32Max, &kS32Min, nullptr, 0, 0};
const EquipSigSampleAttr kAttrF = {kFloat,  0,    &kFMax,   &kFMin,   nullptr, 0, 0};

/*                                    id         flags default      max          min          maxexpr minexpr check */
const EquipSigSetAttr kSetAttrU8 =   {kSetU8,    0,    &kSetU8Def,  &kSetU8Max,  &kSetU8Min,  nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrS16 =  {kSetS16,   0,    nullptr,     &kSetS16Max, &kSetS16Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrU32 =  {kSetU32,   0,    &kSetU32Def, &kSetU32Max, &kSetU32Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrEnum = {kSetEnum,  0,    nullptr,     &kEnumMax,   &kEnumMin,   nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrS32 =  {kSetS32,   0,    nullptr,     &kSetS32Max, &kSetS32Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrF =    {kSetFloat, 0,    nullptr,     &kSetFMax,   &kSetFMin,   nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrIp =   {kSetIp,    0,    nullptr,     nullptr,     nullptr,     nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrText = {kSetText,  0,    nullptr,     nullptr,     nullptr,     nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrExpr = {kSetExpr,  0,    nullptr,     nullptr,     nullptr,     "5",     "-5",    nullptr};
const EquipSigSetAttr kSetAttrCount = {kCount,   0,    &kCountDef,  &kCountMax,  &kCountMin,  nullptr, nullptr, nullptr};

const char *const kEnumValues = kEnumMap;
#define SAMPLE(id, type, decimals) {id, CFG_BITS(0, type), decimals, nullptr, kNames, nullptr, nullptr, nullptr}
const CfgSampleItem kSamples[] = {
    SAMPLE(kU8, CFG_TYPE_U8, 0),
    SAMPLE(kS8, CFG_TYPE_S8, 0),
    SAMPLE(kU16, CFG_TYPE_U16, 0),
    SAMPLE(kS16, CFG_TYPE_S16, 0),
    SAMPLE(kU32, CFG_TYPE_U32, 0),
    {kEnum, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, kNames, nullptr, nullptr, &kEnumValues},
    SAMPLE(kS32, CFG_TYPE_S32, 0),
    SAMPLE(kFloat, CFG_TYPE_FLOAT, 1),
    SAMPLE(kTime, CFG_TYPE_TIME, 0),
    SAMPLE(kDate, CFG_TYPE_DATE, 0),
    SAMPLE(kIp, CFG_TYPE_IPV4, 0),
    SAMPLE(kText, CFG_TYPE_TEXT, 0),
    SAMPLE(kRaw, CFG_TYPE_RAW, 0),
    SAMPLE(kFloat2, CFG_TYPE_FLOAT, 2),
};
#undef SAMPLE
/* {id, data type, decimals, enumMap, minimum, maximum, limit expressions} */
#define SETTING(id, type, decimals, enumMap, min, max, maxExpr, minExpr) \
    {id, CFG_BITS(0, type), decimals, nullptr, kNames, nullptr, nullptr, enumMap, min, max, minExpr, maxExpr, nullptr}
const CfgSettingItem kSettings[] = {
    SETTING(kSetU8, CFG_TYPE_U8, 0, nullptr, &kSetU8Min, &kSetU8Max, nullptr, nullptr),
    SETTING(kSetS16, CFG_TYPE_S16, 0, nullptr, &kSetS16Min, &kSetS16Max, nullptr, nullptr),
    SETTING(kSetU32, CFG_TYPE_U32, 0, nullptr, &kSetU32Min, &kSetU32Max, nullptr, nullptr),
    SETTING(kSetEnum, CFG_TYPE_ENUM, 0, &kEnumValues, &kEnumMin, &kEnumMax, nullptr, nullptr),
    SETTING(kSetS32, CFG_TYPE_S32, 0, nullptr, &kSetS32Min, &kSetS32Max, nullptr, nullptr),
    SETTING(kSetFloat, CFG_TYPE_FLOAT, 1, nullptr, &kSetFMin, &kSetFMax, nullptr, nullptr),
    SETTING(kSetIp, CFG_TYPE_IPV4, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(kSetText, CFG_TYPE_TEXT, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
    SETTING(kSetExpr, CFG_TYPE_S32, 0, nullptr, nullptr, nullptr, "5", "-5"),
    SETTING(kCount, CFG_TYPE_U32, 0, nullptr, &kCountMin, &kCountMax, nullptr, nullptr),
};
#undef SETTING
const CfgValueLength kLengths[] = {{kText, 32}, {kRaw, 4}, {kSetText, 16}};
/* default levels: A major (1), B warning (3), C critical (0) */
const CfgAlarmItem kAlarms[] = {
    {kAlarmA, 1, 1, kAlarmLongA, kAlarmNameA, kAlarmLongA, nullptr},
    {kAlarmB, 2, 3, nullptr, kAlarmNameB, kAlarmNameB, nullptr},
    {kAlarmC, 3, 0, nullptr, kAlarmNameC, kAlarmNameC, nullptr},
};
const CfgAlarmItem kOtherAlarms[] = {
    {kOtherAlarm, 1, 2, nullptr, kOtherAlarmName, kOtherAlarmName, nullptr},
};
/* SI0 of an expression: the equipment's own float */
struct ModelRelations {
    u32 u32Count;
    ExprValueRef astEntries[1];
};
const ModelRelations kRelations = {1, {{0, kFloat}}};

}  // namespace

const EquipSigDesc g_astModelSigs[] = {
    /* id        kind              type              length attribute */
    {kU8,        SIG_KIND_SAMPLE,  IVRA_TYPE_U8,     4,     &kAttrU8},
    {kS8,        SIG_KIND_SAMPLE,  IVRA_TYPE_S8,     4,     nullptr},
    {kU16,       SIG_KIND_SAMPLE,  IVRA_TYPE_U16,    4,     nullptr},
    {kS16,       SIG_KIND_SAMPLE,  IVRA_TYPE_S16,    4,     nullptr},
    {kU32,       SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,     &kAttrU32},
    {kEnum,      SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,     nullptr},
    {kS32,       SIG_KIND_SAMPLE,  IVRA_TYPE_S32,    4,     &kAttrS32},
    {kFloat,     SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,  4,     &kAttrF},
    {kTime,      SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,     nullptr},
    {kDate,      SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,    16,    nullptr},
    {kIp,        SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,     nullptr},
    {kText,      SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,    32,    nullptr},
    {kRaw,       SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,    4,     nullptr},
    {kFloat2,    SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,  4,     nullptr},
    {kSetU8,     SIG_KIND_SETTING, IVRA_TYPE_U8,     4,     &kSetAttrU8},
    {kSetS16,    SIG_KIND_SETTING, IVRA_TYPE_S16,    4,     &kSetAttrS16},
    {kSetU32,    SIG_KIND_SETTING, IVRA_TYPE_U32,    4,     &kSetAttrU32},
    {kSetEnum,   SIG_KIND_SETTING, IVRA_TYPE_U32,    4,     &kSetAttrEnum},
    {kSetS32,    SIG_KIND_SETTING, IVRA_TYPE_S32,    4,     &kSetAttrS32},
    {kSetFloat,  SIG_KIND_SETTING, IVRA_TYPE_FLOAT,  4,     &kSetAttrF},
    {kSetIp,     SIG_KIND_SETTING, IVRA_TYPE_U32,    4,     &kSetAttrIp},
    {kSetText,   SIG_KIND_SETTING, IVRA_TYPE_RAW,    16,    &kSetAttrText},
    {kSetExpr,   SIG_KIND_SETTING, IVRA_TYPE_S32,    4,     &kSetAttrExpr},
    {kCount,     SIG_KIND_SETTING, IVRA_TYPE_U32,    4,     &kSetAttrCount},
};
const u16 g_u16ModelSigCount = sizeof(g_astModelSigs) / sizeof(g_astModelSigs[0]);

namespace {
#define RECORD(type, alarms)                                                                              \
    {type,      9, nullptr, kEnumTexts, sizeof(kSamples) / sizeof(kSamples[0]), kSamples,                         \
     sizeof(kSettings) / sizeof(kSettings[0]), kSettings, 0, nullptr, sizeof(alarms) / sizeof(alarms[0]), alarms, \
     sizeof(kLengths) / sizeof(kLengths[0]), kLengths}
const CfgTypeRecord kGroup = RECORD(kModelType, kAlarms);
const CfgTypeRecord kOtherGroup = RECORD(kOtherType, kOtherAlarms);
#undef RECORD
}  // namespace

void RegisterModelItems()
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    pCfg->ResetForTest();
    (void)pCfg->RegisterItem(&kGroup);
    (void)pCfg->RegisterItem(&kOtherGroup);
}

CModelEquip::CModelEquip(u16 u16EquipId, u32 u32Handle, u16 u16TypeId) : CIvraEquipmentBase(nullptr, u32Handle)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
    memcpy(stInfo.au8Name, "model", 5);
    if (GetData() != nullptr) {
        GetData()->StoreInfo(stInfo);
    }
    m_u16InitResult = InitEquipData(g_astModelSigs, g_u16ModelSigCount, 1, &kRelations);
}

u16 CModelEquip::SetSig(u16, u16, const void *) { return 0; }

u16 CModelEquip::ProcEquipMsg(const MsgHead *) { return 0; }

}  // namespace snmptest
