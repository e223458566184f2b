/*
 * Turns stored fan settings and measured speeds into duty writes for two output groups, with the
 * record index modulo 2 picking the group. Run paces the work and calls Cycle, which reads the
 * configuration, captures speeds, refreshes ratios with a fault check, logs changes and drives the
 * outputs; later steps use what earlier ones stored, so the order matters. The fan records and
 * m_u32Divider carry state from one cycle to the next. SetSig acts between cycles, mainly by
 * storing signals that the next cycle picks up.
 */
#include "tc_fan_equip.h"

#include <cstring>

#include "drv_ids.h"
#include "drv_pwm.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "tc_fan_tables.h"
#include "tc_summary_equip.h"

#define FAN_SRC "equip/cooling_devices/src/Fan_equipment"
#define LOG_FAN(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), FAN_SRC, __LINE__, __VA_ARGS__)

namespace {
constexpr u32 kStartRuns = 100;       /* runs of the start-up pace */
// A divider counts the Run calls skipped between two cycles, so 10 gives a cycle on every eleventh
// call.
constexpr u32 kStartDivider = 10;
constexpr u32 kInitDivider = 20;
constexpr u32 kSmallStepDivider = 20;
constexpr u32 kBigStepDivider = 40;
constexpr u32 kInitMaxSpeed = 5300;
constexpr u32 kStopRatio = 2;         /* the ratio of a stopped group */
constexpr s32 kJump = 50;             /* a target further than this from the duty halves the gap */
constexpr u32 kDutyFullScale = 250;
constexpr u32 kSpeedLogCycles = 5;
constexpr u16 kSigFanNum = 0x2001;
constexpr u16 kSigRatio[2] = {0x2003, 0x2004};
constexpr u16 kSigMode = 0x2005;
constexpr u16 kSigMax1 = 0x2006;
constexpr u16 kSigBothRatios = 0x2247;
constexpr u16 kSigMax2 = 0x2300;
constexpr u16 kSigMax2Own = 0x2301;
constexpr u16 kSummaryIndoorTemp = 0x1001;
// Printed through "%s", so the percent signs stay single; messages used directly as formats need
// them doubled.
const char *const kRatioFail[2] = {"Get SET_FAN_SPEED_RATIO1 failed %>_<%", "Get SET_FAN_SPEED_RATIO2 failed %>_<%"};

/* A running fan never gets less than 15 percent; 2 stops it. */
s32 ClampDuty(s32 s32Duty)
{
    // A fan leaving the stop value 2 by a step of 5 gets 7, which is lifted straight to 15. Steps
    // down from 15 also end at 15, so a running fan reaches 2 only through a target of 2 or less
    // in ClosedLoop.
    if (s32Duty <= 2) {
        return 2;
    }
    if (s32Duty <= 15) {
        return 15;
    }
    return (s32Duty > 99) ? 100 : s32Duty;
}
}  // namespace

CFanImp::CFanImp(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_astFans{},
      m_u32FanNum(0),
      m_u32Mode(0),
      m_u32MaxSpeed1(kInitMaxSpeed),
      m_u32MaxSpeed2(kInitMaxSpeed),
      m_u32Divider(0),
      m_stPerf{g_astFanPerfEntries, TC_FAN_NUM, TC_FAN_ID},
      m_au32PerfEnable{},
      m_au32PerfPeriod{},
      m_u32RunCount(0),
      m_u32StartRuns(0),
      m_au32LastCapture{},
      m_au32OneCount{},
      m_au32TwoCount{},
      m_au32OverCount{},
      m_abCaptureFailed{},
      m_u32LoggedFanNum(0),
      m_au32LoggedMax{},
      m_u32LoggedMode(0),
      m_au32LoggedSpeed{},
      m_fLoggedTemp(0.0f),
      m_u32LogCycles(0)
{
    for (TcFanRecord &stFan : m_astFans) {
        stFan.u32Ratio = 50;
        stFan.u32Output = 50;
    }
}

u16 CFanImp::Init()
{
    m_u32FanNum = 0;
    m_u32Divider = kInitDivider;
    m_u32Mode = 0;
    m_u32MaxSpeed1 = kInitMaxSpeed;
    m_u32MaxSpeed2 = kInitMaxSpeed;
    // The signals come first because the loop below stores the fan states in them and
    // ReadPerfSettings reads the periods and enables back.
    if (InitEquipData(g_astFanSigs, TC_FAN_SIG_COUNT, 1, &g_stFanRelTable) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "Init Fan Equip Data failed %%>_<%%");
        return 1;
    }
    if (InitEquipAlarmData(g_astFanAlarms, TC_FAN_ALARM_COUNT, 1, nullptr) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "Init Fan Equip Alarm Data failed %%>_<%%");
        return 1;
    }
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        m_astFans[i] = TcFanRecord{50, 0, 0, 0, 50};
        const u32 u32State = 0;
        (void)SetSigValue(g_astFanSigIds[i].u16SigState, &u32State);
    }
    // The constructor used the fixed TC_FAN_ID; the instance's own id replaces it, matching the
    // keys built by ModifyEnable and ModifyPeriod.
    m_stPerf = ProductPerfTable{g_astFanPerfEntries, TC_FAN_NUM, GetEquipId()};
    ReadPerfSettings();
    return 0;
}

u16 CFanImp::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CFanImp::Run()
{
    // The first 100 calls ignore m_u32Divider and give nine cycles, at calls 11, 22 and so on to
    // 99. After that the divider chosen last by ClosedLoop applies; open loop leaves it unchanged.
    u32 u32Divider = m_u32Divider;
    if (m_u32StartRuns < kStartRuns) {
        ++m_u32StartRuns;
        u32Divider = kStartDivider;
    }
    if (m_u32RunCount < u32Divider) {
        ++m_u32RunCount;
        return 0;
    }
    m_u32RunCount = 0;
    Cycle();
    return 0;
}

void CFanImp::Cycle()
{
    ControlCycle();
    ReportSpeeds();
    SummariseFaults();
}

void CFanImp::ControlCycle()
{
    // The count read here bounds the loops that follow, and the maximum speeds scale both the
    // fault limits and the closed-loop target. Speeds are captured before ReadRatios because its
    // fault check judges the new speed and looks at m_abCaptureFailed.
    ReadConfig();
    CaptureSpeeds();
    ReadRatios();
    LogChanges();
    DriveOutputs();
}

void CFanImp::ReadConfig()
{
    // A count above four is only logged here; loops over the records cap it before indexing, and
    // DriveOutputs handles it in its default case.
    if (GetSigValue(kSigFanNum, &m_u32FanNum) != 0 || m_u32FanNum > TC_FAN_NUM) {
        LOG_FAN(IVRA_LOG_ERR, "GetCfgFanNum  err %%>_<%%");
    }
    if (GetSigValue(kSigMax1, &m_u32MaxSpeed1) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "Err");
    }
    u32 u32Own = 0;
    // Fans 2 and 4 have their own maximum only while the flag reads 1; otherwise, or if the flag
    // cannot be read, they follow the maximum of fans 1 and 3.
    if (GetSigValue(kSigMax2Own, &u32Own) == 0 && u32Own == 1) {
        if (GetSigValue(kSigMax2, &m_u32MaxSpeed2) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Err");
        }
    } else {
        m_u32MaxSpeed2 = m_u32MaxSpeed1;
    }
    if (GetSigValue(kSigMode, &m_u32Mode) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "Err");
    }
}

void CFanImp::ReadRatios()
{
    /* a count above four cannot be stored; the records hold four fans */
    const u32 u32Num = (m_u32FanNum < TC_FAN_NUM) ? m_u32FanNum : TC_FAN_NUM;
    for (u32 i = 0; i < u32Num; ++i) {
        if (GetSigValue(kSigRatio[i % 2], &m_astFans[i].u32Ratio) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "%s", kRatioFail[i % 2]);
            // A failed ratio read ends the loop, so this fan and the later ones get no fault check
            // in this cycle.
            break;
        }
        /* a fan whose speed could not be read keeps the fault its read set: its speed is stale */
        if (!m_abCaptureFailed[i]) {
            CheckFault(i);
        }
    }
    for (u32 i = u32Num; i < TC_FAN_NUM; ++i) {
        m_astFans[i].u32FaultCount = 0;
        m_astFans[i].u32Ratio = kStopRatio;
        m_astFans[i].u32State = 2;
        (void)SetSigValue(g_astFanSigIds[i].u16SigState, &m_astFans[i].u32State);
    }
}

// Scales percent to the driver's range with integer division: 50 becomes 125, 15 becomes 37 and
// the stop ratio 2 becomes 5.
void CFanImp::WriteGroup(u32 u32Group, u32 u32Ratio)
{
    if (DRV_PwmDutyWrite(GPT0_ID, static_cast<u8>(u32Group), u32Ratio * kDutyFullScale / 100u) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "DRV_PwmDutyWrite ERR!");
    }
}

// Writes the group's ratio signal as the duty without looking at the measured speed. If the ratio
// cannot be read, the group is stopped.
void CFanImp::OpenLoop(u32 u32Group)
{
    u32 u32Ratio = kStopRatio;
    if (GetSigValue(kSigRatio[u32Group], &u32Ratio) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "%s", kRatioFail[u32Group]);
        u32Ratio = kStopRatio;
    }
    WriteGroup(u32Group, u32Ratio);
}

// Moves the group's duty one step per cycle, judged by the speed of this one fan. u32Output holds
// the duty reached so far, and the size of the step also sets m_u32Divider, which both groups
// share, so the later call that sets it decides the pace.
void CFanImp::ClosedLoop(u32 u32Fan)
{
    TcFanRecord &stFan = m_astFans[u32Fan];
    const u32 u32Group = u32Fan % 2;
    const s32 s32Target = static_cast<s32>(stFan.u32Ratio);
    s32 s32Duty = static_cast<s32>(stFan.u32Output);
    if (s32Target <= static_cast<s32>(kStopRatio)) {
        WriteGroup(u32Group, kStopRatio);
        stFan.u32Output = kStopRatio;
        return;
    }
    // With target 100 and duty 40 the gap is 60, so the duty goes to 70 and the measured speed is
    // not consulted.
    if (s32Target + kJump < s32Duty || s32Duty + kJump < s32Target) {
        /* far from the target: half the gap at once, then a long settle */
        s32Duty += (s32Target - s32Duty) / 2;
        m_u32Divider = kBigStepDivider;
    } else {
        const s64 s64Max = GroupMax(u32Group);
        // With maximum 5500 and target 50 the wanted speed is 2750. A speed of 2000 is 750 short,
        // more than 10 percent of maximum (550) but not 20 (1100), so the duty rises by 3.
        const s64 s64Want = static_cast<s64>(s32Target) * s64Max / 100;
        const s64 s64Speed = stFan.u32Speed;
        if (s64Speed > s64Want) {
            const s64 s64Err = s64Speed - s64Want;
            if (s64Err > s64Max * 2 / 10) {
                s32Duty -= 5;
                m_u32Divider = kBigStepDivider;
            } else if (s64Err > s64Max / 10) {
                s32Duty -= 3;
                m_u32Divider = kSmallStepDivider;
            } else if (s64Err > s64Max * 5 / 100) {
                // No step is taken while the speed is at most 5 percent of maximum above the
                // wanted speed or 1 percent below it. This band keeps the duty from hunting, and
                // the divider keeps its previous value there.
                s32Duty -= 1;
                m_u32Divider = kSmallStepDivider;
            }
        } else if (s64Speed < s64Want) {
            const s64 s64Err = s64Want - s64Speed;
            if (s64Err > s64Max * 2 / 10) {
                s32Duty += 5;
                m_u32Divider = kBigStepDivider;
            } else if (s64Err > s64Max / 10) {
                s32Duty += 3;
                m_u32Divider = kSmallStepDivider;
            } else if (s64Err > s64Max / 100) {
                s32Duty += 1;
                m_u32Divider = kSmallStepDivider;
            }
        }
    }
    stFan.u32Output = static_cast<u32>(ClampDuty(s32Duty));
    WriteGroup(u32Group, stFan.u32Output);
}

void CFanImp::DriveOutputs()
{
    const bool bOpen = (m_u32Mode == 1);
    switch (m_u32FanNum) {
    case 0:
        WriteGroup(0, kStopRatio);
        WriteGroup(1, kStopRatio);
        break;
    case 1:
        // The second group has no fan. A faulty single fan has no partner to regulate by, so it
        // falls back to the plain ratio.
        WriteGroup(1, kStopRatio);
        if (bOpen || m_astFans[0].u32State != 0) {
            OpenLoop(0);
        } else {
            ClosedLoop(0);
        }
        break;
    case 2:
        if (bOpen) {
            OpenLoop(0);
            OpenLoop(1);
        } else {
            ClosedLoop(0);
            ClosedLoop(1);
        }
        break;
    default:
        if (bOpen) {
            OpenLoop(0);
            OpenLoop(1);
            break;
        }
        /* a failed or stopped fan hands its group's regulation to its partner */
        if (m_astFans[0].u32State != 0 || m_astFans[0].u32Speed == 0) {
            ClosedLoop(2);
            // Both partners keep the duty really written to their shared output, so a later
            // handover continues from it without a jump.
            m_astFans[0].u32Output = m_astFans[2].u32Output;
        } else {
            ClosedLoop(0);
            m_astFans[2].u32Output = m_astFans[0].u32Output;
        }
        // With three fans the fourth record is not configured, so the second fan regulates its
        // group whatever its state.
        if ((m_astFans[1].u32State == 0 && m_astFans[1].u32Speed != 0) || m_u32FanNum == 3) {
            ClosedLoop(1);
            m_astFans[3].u32Output = m_astFans[1].u32Output;
        } else {
            ClosedLoop(3);
            m_astFans[1].u32Output = m_astFans[3].u32Output;
        }
        break;
    }
}

// Spreads one common ratio over the ratio signals of the groups that have fans; the outputs follow
// in the next cycle. With no fans nothing is stored and both outputs are stopped at once.
void CFanImp::ApplyRatioToGroups(u32 u32Ratio)
{
    u32 u32Num = 0;
    (void)GetSigValue(kSigFanNum, &u32Num);
    if (u32Num == 0) {
        WriteGroup(0, kStopRatio);
        WriteGroup(1, kStopRatio);
        return;
    }
    (void)SetSigValue(kSigRatio[0], &u32Ratio);
    if (u32Num >= 2) {
        (void)SetSigValue(kSigRatio[1], &u32Ratio);
    }
}

u16 CFanImp::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 0;
    }
    u32 u32Value = 0;
    // Copies four bytes, so pValue needs no alignment but must point to at least that many.
    memcpy(&u32Value, pValue, sizeof(u32Value));
    if (u16SigId == kSigBothRatios) {
        ApplyRatioToGroups(u32Value);
    } else if (u16SigId == kSigMode && u32Value == 1) {
        u32 u32Ratio = 0;
        if (GetSigValue(kSigBothRatios, &u32Ratio) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get SET_FAN_SPEED_RATIO failed %%>_<%%");
        } else {
            ApplyRatioToGroups(u32Ratio);
        }
    }
    if (HandlePerfSetting(u16SigId, u32Value) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "FanPeriodEnableModify ERR!");
        return 1;
    }
    return 0;
}

void CFanImp::LogChanges()
{
    if (m_u32FanNum != m_u32LoggedFanNum) {
        LOG_FAN(IVRA_LOG_ERR, "CfgFanNum was changed from %d to %d", static_cast<int>(m_u32LoggedFanNum),
                static_cast<int>(m_u32FanNum));
        m_u32LoggedFanNum = m_u32FanNum;
    }
    for (u32 g = 0; g < 2; ++g) {
        if (GroupMax(g) != m_au32LoggedMax[g]) {
            LOG_FAN(IVRA_LOG_ERR, "FanMaxSpeed[%d] was changed from %d to %d", static_cast<int>(g),
                    static_cast<int>(m_au32LoggedMax[g]), static_cast<int>(GroupMax(g)));
            m_au32LoggedMax[g] = GroupMax(g);
        }
    }
    if (m_u32Mode != m_u32LoggedMode) {
        LOG_FAN(IVRA_LOG_ERR, "FanCtrlMode was changed from %d to %d", static_cast<int>(m_u32LoggedMode),
                static_cast<int>(m_u32Mode));
        m_u32LoggedMode = m_u32Mode;
    }
    // Count, maximum and mode are compared on each cycle, speeds and temperature only on every
    // fifth.
    if (++m_u32LogCycles < kSpeedLogCycles) {
        return;
    }
    m_u32LogCycles = 0;
    const u32 u32Num = (m_u32FanNum < TC_FAN_NUM) ? m_u32FanNum : TC_FAN_NUM;
    for (u32 i = 0; i < u32Num; ++i) {
        u32 u32Speed = 0;
        if (GetSigValue(g_astFanSigIds[i].u16SigSpeed, &u32Speed) != 0) {
            continue;
        }
        const float fBand = 0.2f * static_cast<float>(GroupMax(i % 2));
        const float fDiff = static_cast<float>(u32Speed) - static_cast<float>(m_au32LoggedSpeed[i]);
        // With maximum 5500 the band is 1100: after 3000 was logged, 4000 stays silent and 4100 is
        // logged.
        if (fDiff >= fBand || -fDiff >= fBand) {
            LOG_FAN(IVRA_LOG_ERR, "FanSpeed[%d] was changed from %d to %d", static_cast<int>(i + 1),
                    static_cast<int>(m_au32LoggedSpeed[i]), static_cast<int>(u32Speed));
            // A speed inside the band is remembered as 0, so the next message needs a rise to the
            // full band, not merely band above a small value.
            m_au32LoggedSpeed[i] = (static_cast<float>(u32Speed) < fBand) ? 0 : u32Speed;
        }
    }
    // 1.0 is used when the summary equipment is not found; against the initial 0 it stays below
    // the 5.0 threshold.
    float fTemp = 1.0f;
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSummary = nullptr;
    if (pManager != nullptr && pManager->GetEquipByTypeIndex(TC_SUMMARY_TYPE, 1, &pSummary) == 0 && pSummary != nullptr) {
        (void)pSummary->GetSigValue(kSummaryIndoorTemp, &fTemp);
    }
    const float fTempDiff = fTemp - m_fLoggedTemp;
    if (fTempDiff >= 5.0f || fTempDiff <= -5.0f) {
        LOG_FAN(IVRA_LOG_ERR, "Temp1 was changed from %f to %f", static_cast<double>(m_fLoggedTemp),
                static_cast<double>(fTemp));
        m_fLoggedTemp = fTemp;
    }
}
