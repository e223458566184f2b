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

/* {id, short name, long name, value texts, value map, highest value, unit, display condition, data type, decimals} */
const CfgItemDesc kItems[] = {
    {kU8, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U8},
    {kS8, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S8},
    {kU16, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U16},
    {kS16, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S16},
    {kU32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U32},
    {kEnum, kNames, nullptr, kEnumTexts, kEnumMap, 2, nullptr, nullptr, CFG_TYPE_ENUM},
    {kS32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S32},
    {kFloat, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
    {kTime, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TIME},
    {kDate, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_DATE},
    {kIp, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4},
    {kText, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TEXT},
    {kRaw, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_RAW},
    {kFloat2, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 2},
    {kSetU8, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U8},
    {kSetS16, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S16},
    {kSetU32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U32},
    {kSetEnum, kNames, nullptr, kEnumTexts, kEnumMap, 2, nullptr, nullptr, CFG_TYPE_ENUM},
    {kSetS32, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S32},
    {kSetFloat, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_FLOAT, 1},
    {kSetIp, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4},
    {kSetText, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TEXT},
    {kSetExpr, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_S32},
    {kCount, kNames, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_U32},
};
const CfgItemDesc kAlarms[] = {
    {kAlarmA, kAlarmNameA, kAlarmLongA},
    {kAlarmB, kAlarmNameB, nullptr},
    {kAlarmC, kAlarmNameC, nullptr},
};
const CfgItemDesc kOtherAlarms[] = {
    {kOtherAlarm, kOtherAlarmName, nullptr},
};
/* default levels: A major (1), B warning (3), C critical (0) */
const EquipAlarmDesc kAlarmDescs[] = {
    {kAlarmA, 0x1, 0, 0, nullptr, nullptr},
    {kAlarmB, 0x3, 0, 0, nullptr, nullptr},
    {kAlarmC, 0x0, 0, 0, nullptr, nullptr},
};
/* SI0 of an expression: the equipment's own float */
struct ModelRelations {
    u32 u32Count;
    ExprValueRef astEntries[1];
};
const ModelRelations kRelations = {1, {{0, kFloat}}};

const EquipAlarmDesc kOtherAlarmDescs[] = {
    {kOtherAlarm, 0x2, 0, 0, nullptr, nullptr},
};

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
const CfgItemGroup kGroup = {{kModelType, 9}, nullptr, sizeof(kItems) / sizeof(kItems[0]), kItems,
                             sizeof(kAlarms) / sizeof(kAlarms[0]), kAlarms, g_u16ModelSigCount, g_astModelSigs,
                             sizeof(kAlarmDescs) / sizeof(kAlarmDescs[0]), kAlarmDescs};
const CfgItemGroup kOtherGroup = {{kOtherType, 9}, nullptr, sizeof(kItems) / sizeof(kItems[0]), kItems,
                                  sizeof(kOtherAlarms) / sizeof(kOtherAlarms[0]), kOtherAlarms, g_u16ModelSigCount,
                                  g_astModelSigs, sizeof(kOtherAlarmDescs) / sizeof(kOtherAlarmDescs[0]),
                                  kOtherAlarmDescs};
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
