#include "tc_heater_equip.h"

#include <cstring>

#include "equip_alarm.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

#define HEATER_SRC "equip/cooling_devices/src/Heater_equipment"

namespace {

constexpr u32 kEvalRuns = 20;
constexpr u16 kSigControl = 0x2119;

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1005, 1u, 0u, nullptr, 0, 0),   /* Heater Control Status */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1007, 1u, 0u, nullptr, 0, 0),   /* fault input active */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1009, 1u, 0u, nullptr, 0, 0),   /* Heater Fault */
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2114, 0x0, 0u, 1u, 0u, nullptr),        /* Control Mode: 1 manual */
    SIG_SET_ROW(kSetU, 1, 0x2117, 0x1, 600u, 60000u, 0u, nullptr),  /* minimum on-time (s) */
    SIG_SET_ROW(kSetU, 2, 0x2118, 0x1, 30u, 60000u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x2119, 0x2, 0u, 1u, 0u, nullptr),        /* Heater Control */
    SIG_SET_ROW(kSetU, 4, 0x2120, 0x0, 0u, 50000u, 0u, nullptr),    /* type of the system equipment */
    SIG_SET_ROW(kSetU, 5, 0x2121, 0x1, 0u, 50000u, 0u, nullptr),    /* system setting with the relay number */
    SIG_SET_ROW(kSetU, 6, 0x2122, 0x1, 0u, 50000u, 0u, nullptr),    /* system setting with the fault input */
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2115, 0x1, 0.0f, 0.0f, -10.0f, "LNSI2SI3"),   /* Heater Start Temperature */
    SIG_SET_ROW(kSetF, 1, 0x2116, 0x1, 5.0f, 15.0f, 5.0f, "LNSI2SI3"),    /* Heater Stop Temperature */
};

const EquipSigDesc kSigs[] = {
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x2114, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2115, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2116, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2117, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2118, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2119, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2120, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2121, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2122, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
};

struct HeaterRelTable {
    u32 u32Count;
    ExprValueRef astEntries[5];
};
/* Equipment 555 is the summary, 0 the heater itself. */
const HeaterRelTable kRel = {5, {{555, 0x2101}, {0, 0x2114}, {0, 0x2115}, {0, 0x2116}, {0, 0x1007}}};

const EquipAlarmDesc kAlarms[] = {
    {0x26e4, 0x9, 300, 20, "EQSI4 1", nullptr},   /* Heater Fault */
};

const TcRelayDeviceDesc kDesc = {
    HEATER_SRC, 0xBF1A, 0x2120, 0x2121, kSigControl, 0x1005, 0x1007, 0x1009, 0x2034, 0x26e4, true, true,
    "Get HEATER_SYSTEM_EQUIP_TYPE failed %>_<%", "Get HEATER_DO_INDEX_ID failed %>_<%",
    "m_u32HeaterDoCfgNum failed %>_<%", "HeaterFreeDoRes failed %>_<%", "HeaterApplyDoRes failed %>_<%",
    "PortPutSigValue SAMP_TC_HEATER_CTRL_STATE Failed %>_<%", "GetAlarmSigValue ALM_TC_HEATER_FAULT failed %>_<%",
    "Get SET_TC_HEATER_CTRL Failed %>_<%", "ApplyResource failed %>_<%",
};

}  // namespace

const EquipSigDesc *const g_pstTcHeaterSigs = kSigs;
const u32 g_u32TcHeaterSigCount = sizeof(kSigs) / sizeof(kSigs[0]);
const EquipAlarmDesc *const g_pstTcHeaterAlarms = kAlarms;
const u32 g_u32TcHeaterAlarmCount = sizeof(kAlarms) / sizeof(kAlarms[0]);

#define LOG_HT(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), HEATER_SRC, __LINE__, __VA_ARGS__)

CHeaterImp::CHeaterImp(const EquipInfo *pstInfo, u32 u32MemHandle) : CTcRelayDevice(pstInfo, u32MemHandle, &kDesc) {}

u16 CHeaterImp::Init()
{
    if (InitEquipData(kSigs, static_cast<u16>(sizeof(kSigs) / sizeof(kSigs[0])), 1, &kRel) != 0) {
        LOG_HT(IVRA_LOG_ERR, "Init HeaterEquip Data failed %%>_<%%");
        return 1;
    }
    if (InitEquipAlarmData(kAlarms, 1, 1, nullptr) != 0) {
        LOG_HT(IVRA_LOG_ERR, "Init HeaterEquip Alarm Data failed %%>_<%%");
        return 1;
    }
    return 0;
}

u16 CHeaterImp::Run()
{
    FirstRun();
    if (m_u32RunCount == kEvalRuns) {
        m_u32RunCount = 0;
        Evaluate();
    }
    ++m_u32RunCount;
    return 0;
}

void CHeaterImp::Evaluate()
{
    (void)DriveOutput();
    EvaluateFaultInput();
    MirrorFaultAlarm();
}

u16 CHeaterImp::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (u16SigId != kSigControl || pValue == nullptr) {
        return 0;
    }
    (void)ReadRelayConfig();
    (void)TakeRelay();
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, sizeof(u32Value));
    LOG_HT(IVRA_LOG_ERR, "Someone control the Heater Manually to %d,m_u32HeaterDoCfgNum = %d", static_cast<int>(u32Value),
           static_cast<int>(m_u32DoCfgNum));
    FinishControl(pValue);
    return 0;
}
