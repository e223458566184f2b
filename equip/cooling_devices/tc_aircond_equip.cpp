#include "tc_aircond_equip.h"

#include <cstring>

#include "equip_alarm.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

#define AC_SRC "equip/cooling_devices/src/AirConditioner_equipment"
#define LOG_AC(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), AC_SRC, __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kEvalRuns = 19;    /* evaluated when the counter exceeds it */
constexpr u16 kSigControl = 0x2228;
constexpr u16 kSigControlState = 0x1006;
constexpr u16 kSigFaultInput = 0x1008;
constexpr u16 kSigRecordEnable = 0x20a0;
constexpr u16 kSigWorkTime = 0x20a1;
constexpr u16 kPerfStatus = 0x3001;
constexpr u16 kPerfWorkTime = 0x3002;
constexpr u32 kNoStatus = 0xFFFF;

const ProductPerfEntry kPerfEntries[] = {{kPerfStatus, 0xA0000000u, 4, 2}, {kPerfWorkTime, 0x80000000u, 4, 3}};

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1006, 1u, 0u, nullptr, 0, 0),   /* Control Status */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1008, 1u, 0u, nullptr, 0, 0),   /* fault input active */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1009, 1u, 0u, nullptr, 0, 0),   /* Air Conditioner Fault */
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2223, 0x0, 0u, 1u, 0u, nullptr),        /* Control Mode: 1 manual */
    SIG_SET_ROW(kSetU, 1, 0x2226, 0x1, 600u, 60000u, 0u, nullptr),  /* minimum work time (s) */
    SIG_SET_ROW(kSetU, 2, 0x2227, 0x1, 30u, 60000u, 0u, nullptr),   /* minimum interval stop to start (s) */
    SIG_SET_ROW(kSetU, 3, 0x2228, 0x2, 0u, 1u, 0u, nullptr),        /* Air Conditioner Control */
    SIG_SET_ROW(kSetU, 4, 0x2237, 0x1, 0u, 1u, 0u, nullptr),        /* battery heating function */
    SIG_SET_ROW(kSetU, 5, 0x2235, 0x0, 0u, 3u, 0u, nullptr),        /* power-on state of the plug-in */
    SIG_SET_ROW(kSetU, 6, 0x2236, 0x0, 0u, 50000u, 0u, nullptr),    /* type of the system equipment */
    SIG_SET_ROW(kSetU, 7, 0x2239, 0x1, 0u, 50000u, 0u, nullptr),    /* system setting with the relay number */
    SIG_SET_ROW(kSetU, 8, 0x2238, 0x1, 0u, 50000u, 0u, nullptr),    /* system setting with the fault input */
    SIG_SET_ROW(kSetU, 9, 0x20a0, 0x7, 0u, 1u, 0u, nullptr),        /* Status Record Enable: 0 records */
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2300, 0x1, 1.0f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2231, 0x1, 0.0f, 80.0f, -20.0f, "LNSI3SI4"),    /* Air Conditioner Heat Temperature */
    SIG_SET_ROW(kSetF, 2, 0x2232, 0x1, 10.0f, 80.0f, -20.0f, "LNSI3SI4"),   /* Air Conditioner Heat Stop Temperature */
    SIG_SET_ROW(kSetF, 3, 0x20a1, 0x5, 0.0f, 1000000.0f, 0.0f, nullptr),    /* total working time (h) */
};

const EquipSigDesc kSigs[] = {
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x2223, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2226, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2227, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2228, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2300, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2237, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2231, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2232, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2235, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2236, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2239, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x2238, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
    {0x20a0, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[9].stAttr},
    {0x20a1, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
};

struct AcRelTable {
    u32 u32Count;
    ExprValueRef astEntries[6];
};
/* Equipment 555 is the summary, 0 the air conditioner itself. */
const AcRelTable kRel = {6, {{555, 0x2102}, {0, 0x2223}, {0, 0x2237}, {0, 0x2231}, {0, 0x2232}, {0, 0x1008}}};

const EquipAlarmDesc kAlarms[] = {
    {0x26e5, 0x9, 300, 20, "EQSI5 1", nullptr},   /* Air Conditioner Fault */
};

const TcRelayDeviceDesc kDesc = {
    AC_SRC, 0xBF1B, 0x2236, 0x2239, kSigControl, kSigControlState, kSigFaultInput, 0x1009, 0x2036, 0x26e5, false, false,
    "Get AC_SYSTEM_EQUIP_TYPE failed %>_<%", "Get AC_DO_INDEX_ID failed %>_<%", "m_u32ACDoCfgNum failed %>_<%",
    "ACFreeDoRes failed %>_<%", "ACApplyDoRes failed %>_<%", "PortPutSigValue SAMP_TC_AIRCOND_CTRL_STATE Failed %>_<%",
    "GetAlarmSigValue ALM_TC_AC_FAULT failed %>_<%", "Get SET_TC_AIRCOND_CTRL Failed %>_<%",
    "GetIoResource for ACCond failed  %>_<%",
};

}  // namespace

const EquipSigDesc *const g_pstTcAircondSigs = kSigs;
const u32 g_u32TcAircondSigCount = sizeof(kSigs) / sizeof(kSigs[0]);
const EquipAlarmDesc *const g_pstTcAircondAlarms = kAlarms;
const u32 g_u32TcAircondAlarmCount = sizeof(kAlarms) / sizeof(kAlarms[0]);

CACcondImp::CACcondImp(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CTcRelayDevice(pstInfo, u32MemHandle, &kDesc),
      m_stPerf{kPerfEntries, 2, TC_AIRCOND_ID},
      m_u32LastStatus(kNoStatus),
      m_u32LastSecond(0),
      m_u32Seconds(0)
{
}

u16 CACcondImp::Init()
{
    if (InitEquipData(kSigs, static_cast<u16>(sizeof(kSigs) / sizeof(kSigs[0])), 1, &kRel) != 0) {
        LOG_AC(IVRA_LOG_ERR, "Init AirConditionerEquip Data failed %%>_<%%");
        return 1;
    }
    if (InitEquipAlarmData(kAlarms, 1, 1, nullptr) != 0) {
        LOG_AC(IVRA_LOG_ERR, "Init AirConditionerEquip Alarm Data failed %%>_<%%");
        return 1;
    }
    m_stPerf = ProductPerfTable{kPerfEntries, 2, GetEquipId()};
    return 0;
}

u16 CACcondImp::Run()
{
    FirstRun();
    if (m_u32RunCount > kEvalRuns) {
        m_u32RunCount = 0;
        Evaluate();
    }
    CountWorkingTime();
    ++m_u32RunCount;
    return 0;
}

void CACcondImp::Evaluate()
{
    (void)DriveOutput();
    u32 u32On = 0;
    if (GetSigValue(kSigControlState, &u32On) != 0) {
        LOG_AC(IVRA_LOG_ERR, "Get SAMP_TC_AIRCOND_CTRL_STATE failed %%>_<%%");
    } else if (u32On != 0) {
        /* the fault input only counts while the air conditioner is switched on */
        EvaluateFaultInput();
    }
    RecordStatus();
    MirrorFaultAlarm();
}

void CACcondImp::RecordStatus()
{
    u32 u32Enable = 0;
    if (GetSigValue(kSigRecordEnable, &u32Enable) != 0) {
        LOG_AC(IVRA_LOG_ERR, "Get astACTriggerPerCfg[%d].u16PerEnableSigId failed %%>_<%%", 0);
        return;
    }
    if (u32Enable != 0) {
        return;
    }
    u32 u32Status = 0;
    if (GetSigValue(kSigControlState, &u32Status) != 0 || u32Status == m_u32LastStatus) {
        return;
    }
    m_u32LastStatus = u32Status;
    const u16 u16Ret = ReportPerformance(&m_stPerf, kPerfStatus, &u32Status, 0);
    if (u16Ret != 0) {
        LOG_AC(IVRA_LOG_ERR, "ReportPerformance failed %d", static_cast<int>(u16Ret));
    }
}

void CACcondImp::CountWorkingTime()
{
    const u32 u32Now = GetSecondNow();
    if (u32Now != m_u32LastSecond) {
        m_u32Seconds += u32Now - m_u32LastSecond;
        m_u32LastSecond = u32Now;
    }
    if (m_u32Seconds <= 59) {
        return;
    }
    /* seconds beyond the minute are dropped */
    m_u32Seconds = 0;
    u32 u32On = 0;
    if (GetSigValue(kSigControlState, &u32On) != 0) {
        LOG_AC(IVRA_LOG_ERR, "GetSigValue SAMP_TC_AIRCOND_CTRL_STATE failed %%>_<%%");
        return;
    }
    u32 u32Fault = 0;
    if (GetSigValue(kSigFaultInput, &u32Fault) != 0) {
        LOG_AC(IVRA_LOG_ERR, "GetSigValue SAMP_TC_AIRCOND_FAULT failed %%>_<%%");
        return;
    }
    const float fIncrement = (u32On == 1 && u32Fault == 0) ? 1.0f : 0.0f;
    float fTotal = 0.0f;
    if (GetSigValue(kSigWorkTime, &fTotal) != 0) {
        LOG_AC(IVRA_LOG_ERR, "GetSigValue AC_WORK_TOTAL_TIME failed %%>_<%%");
        return;
    }
    fTotal += fIncrement / 60.0f;
    if (SetSigValue(kSigWorkTime, &fTotal) != 0) {
        LOG_AC(IVRA_LOG_ERR, "PortPutSigValue AC_WORK_TOTAL_TIME failed %%>_<%%");
    }
    if (ReportPerformance(&m_stPerf, kPerfWorkTime, &fTotal, 0) != 0) {
        LOG_AC(IVRA_LOG_ERR, "ReportPerformance AC_PERFO_WORK_ACC failed %%>_<%%");
    }
}

u16 CACcondImp::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 0;
    }
    if (u16SigId == kSigControl) {
        (void)ReadRelayConfig();
        (void)TakeRelay();
        u32 u32Value = 0;
        memcpy(&u32Value, pValue, sizeof(u32Value));
        LOG_AC(IVRA_LOG_WRN, "Someone control the ACCond Manually to %d,m_u32ACDoCfgNum = %d", static_cast<int>(u32Value),
               static_cast<int>(m_u32DoCfgNum));
        FinishControl(pValue);
    }
    if (u16SigId == kSigRecordEnable && SetSigValue(kSigRecordEnable, pValue) != 0) {
        LOG_AC(IVRA_LOG_ERR, "PortPutSigValue AC_WORK_STATE_ENABLE failed %%>_<%%");
        LOG_AC(IVRA_LOG_ERR, "ACPerfTriggerEnableModify Failed %%>_<%%");
        return 1;
    }
    return 0;
}

u16 CACcondImp::ResumeDefault()
{
    const u32 u32Default = 0;
    const u16 u16Ret = SetSigValue(kSigRecordEnable, &u32Default);
    if (u16Ret != 0) {
        LOG_AC(IVRA_LOG_ERR, "ResumeDefaultValue failed i = %d", 0);
    }
    return u16Ret;
}

u16 CACcondImp::ImportSigValue() { return 0; }
