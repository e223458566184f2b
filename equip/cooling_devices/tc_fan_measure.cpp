/* The fan group's speed capture, fault check, fault summary and performance records. */
#include <cstring>

#include "drv_ids.h"
#include "drv_pwm.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "tc_fan_equip.h"
#include "tc_fan_tables.h"

#define FAN_SRC "equip/cooling_devices/src/Fan_equipment"
#define LOG_FAN(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), FAN_SRC, __LINE__, __VA_ARGS__)

namespace {
constexpr u32 kSpeedPerCount = 30;    /* r/min per capture count */
// Differences are in capture counts, so 3 means a change of 90 r/min.
constexpr u32 kAcceptAt = 3;          /* a difference that is taken at once */
constexpr u32 kSmallRepeats = 3;      /* small differences in a row that are taken */
constexpr u32 kOverRepeats = 5;
constexpr u32 kLowChecks = 4;         /* failed once the low-speed count exceeds it */
constexpr u32 kLowDutyLimit = 20;
constexpr u32 kOverSpeedRatio = 80;
constexpr u8 kPerfClass = 2;
constexpr u32 kDefaultEnable = 1;     /* 1: no recording */
constexpr u32 kDefaultPeriod = 1;
constexpr u16 kSigFanFault = 0x1010;
constexpr u16 kSigFanNum = 0x2001;
constexpr u16 kEnableBase = 0x209E;   /* fan n's enable is this + 2 n */
}  // namespace

// Filters each raw count against the last accepted one, so that jitter of one or two counts does
// not move the speed. The stored speed and its signal change only on acceptance, which means
// CheckFault and ClosedLoop work on the filtered value.
void CFanImp::CaptureSpeeds()
{
    const u32 u32Num = (m_u32FanNum < TC_FAN_NUM) ? m_u32FanNum : TC_FAN_NUM;
    for (u32 i = 0; i < u32Num; ++i) {
        u32 u32Count = 0;
        m_abCaptureFailed[i] = false;
        if (DRV_CapRead(GPT0_ID, static_cast<u8>(i), &u32Count) != 0) {
            m_abCaptureFailed[i] = true;
            LOG_FAN(IVRA_LOG_ERR, "DRV_CapRead failed %%>_<%%");
            // An unreadable fan is marked faulty at once, without the repeat counting of
            // CheckFault. ReadRatios then skips its check for this cycle; a later good read lets
            // the check clear the state.
            m_astFans[i].u32State = 1;
            (void)SetSigValue(g_astFanSigIds[i].u16SigState, &m_astFans[i].u32State);
            continue;
        }
        LOG_FAN(IVRA_LOG_INF, "i = %d,u32Capture = %d", static_cast<int>(i), static_cast<int>(u32Count));
        const u32 u32Last = m_au32LastCapture[i];
        // Subtracts the smaller from the larger because the counts are unsigned and would wrap.
        // The sign is lost, so one count up and one count down add to the same run.
        const u32 u32Diff = (u32Count > u32Last) ? u32Count - u32Last : u32Last - u32Count;
        bool bAccept = false;
        if (u32Diff >= kAcceptAt) {
            bAccept = true;
        } else if (u32Diff == 2) {
            // A run must consist of equal differences: 2, 2, 1 clears the run of twos and starts a
            // run of ones.
            ++m_au32TwoCount[i];
            m_au32OneCount[i] = 0;
        } else if (u32Diff == 1) {
            ++m_au32OneCount[i];
            m_au32TwoCount[i] = 0;
        } else {
            m_au32OneCount[i] = 0;
            m_au32TwoCount[i] = 0;
        }
        // With 90 accepted (2700 r/min), three reads of 91 in a row give 2730 on the third, while
        // a single read of 94 gives 2820 at once.
        if (m_au32OneCount[i] >= kSmallRepeats || m_au32TwoCount[i] >= kSmallRepeats) {
            bAccept = true;
        }
        if (bAccept) {
            m_au32OneCount[i] = 0;
            m_au32TwoCount[i] = 0;
            m_au32LastCapture[i] = u32Count;
            m_astFans[i].u32Speed = kSpeedPerCount * u32Count;
            (void)SetSigValue(g_astFanSigIds[i].u16SigSpeed, &m_astFans[i].u32Speed);
        }
    }
    // Fans beyond the configured count show speed 0, and their failure flag is cleared so that an
    // old failure does not linger.
    for (u32 i = u32Num; i < TC_FAN_NUM; ++i) {
        m_abCaptureFailed[i] = false;
        m_astFans[i].u32Speed = 0;
        (void)SetSigValue(g_astFanSigIds[i].u16SigSpeed, &m_astFans[i].u32Speed);
    }
}

// Judges one fan by its filtered speed and its ratio, with separate counters for running too fast
// and too slow. With maximum 5500 the limits are 4950 and 550 r/min.
void CFanImp::CheckFault(u32 u32Fan)
{
    TcFanRecord &stFan = m_astFans[u32Fan];
    const u64 u64Max = GroupMax(u32Fan % 2);
    // Comparing ten times the speed with the maximum avoids fractions, and 64 bits keep the
    // products from overflowing.
    const u64 u64Speed10 = static_cast<u64>(stFan.u32Speed) * 10u;
    if (stFan.u32Ratio <= kOverSpeedRatio && u64Speed10 > 9u * u64Max) {
        /* faster than 90 percent of maximum at a ratio that does not ask for it */
        stFan.u32FaultCount = 0;
        // The fifth check in a row sets the fault; until then the state stays as it was. A check
        // that is not too fast restarts the count.
        if (++m_au32OverCount[u32Fan] >= kOverRepeats) {
            m_au32OverCount[u32Fan] = 0;
            stFan.u32State = 1;
            (void)SetSigValue(g_astFanSigIds[u32Fan].u16SigState, &stFan.u32State);
        }
        return;
    }
    m_au32OverCount[u32Fan] = 0;
    // Below ratio 20 a slow fan is expected, so slowness is not counted and the state is neither
    // set nor cleared.
    if (stFan.u32Ratio < kLowDutyLimit) {
        stFan.u32FaultCount = 0;
    } else if (u64Speed10 < u64Max) {
        // The count must exceed 4, so the fifth slow check in a row sets the fault. The state then
        // stays 1 until a check at ratio 20 or more finds an acceptable speed.
        if (++stFan.u32FaultCount > kLowChecks) {
            stFan.u32State = 1;
            stFan.u32FaultCount = 0;
        }
    } else {
        stFan.u32State = 0;
        stFan.u32FaultCount = 0;
    }
    (void)SetSigValue(g_astFanSigIds[u32Fan].u16SigState, &stFan.u32State);
}

// Folds the fans' alarm states into one fault signal. It reads the alarms rather than u32State, so
// the signal follows the alarms' own raising and clearing. One active alarm is enough, a fan whose
// alarm cannot be read is passed over, and with no fans configured the result is 0.
void CFanImp::SummariseFaults()
{
    const u32 u32Num = (m_u32FanNum < TC_FAN_NUM) ? m_u32FanNum : TC_FAN_NUM;
    u32 u32Fault = 0;
    for (u32 i = 0; i < u32Num; ++i) {
        u16 u16State = 0;
        if (GetAlarmSigValue(g_astFanSigIds[i].u16Alarm, &u16State) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "GetAlarmSigValue ALM_FAN1_FAULT[%d] failed %%>_<%%", static_cast<int>(i + 1));
            continue;
        }
        if (u16State != 0) {
            u32Fault = 1;
            break;
        }
    }
    if (SetSigValue(kSigFanFault, &u32Fault) != 0) {
        LOG_FAN(IVRA_LOG_ERR, "GetAlarmSigValue SNMP_TC_FAN_FAULT failed %%>_<%%");
    }
}

u16 CFanImp::OnAlarmReport(u16 u16Flag, const void *pAlarmRecord)
{
    (void)pAlarmRecord;
    // Flag 0 refreshes the summary at once; other flags leave it to the next Cycle.
    if (u16Flag == 0) {
        SummariseFaults();
    }
    return 0;
}

// Passes the stored speed of each configured fan with recording on to the performance store. The
// settings are read again on each pass, which also refreshes the cached periods and enables. A
// setting that cannot be read ends the pass, whereas an unreadable speed skips that fan alone.
void CFanImp::ReportSpeeds()
{
    const u32 u32Num = (m_u32FanNum < TC_FAN_NUM) ? m_u32FanNum : TC_FAN_NUM;
    for (u32 i = 0; i < u32Num; ++i) {
        const TcFanSigs &stIds = g_astFanSigIds[i];
        if (GetSigValue(stIds.u16SigPerfEnable, &m_au32PerfEnable[i]) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED_PERFO_ENABLE failed %%>_<%%");
            return;
        }
        if (GetSigValue(stIds.u16SigPerfPeriod, &m_au32PerfPeriod[i]) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED_PERFO_PERIOD failed %%>_<%%");
            return;
        }
        if (m_au32PerfEnable[i] != 0) {
            continue;
        }
        u32 u32Speed = 0;
        if (GetSigValue(stIds.u16SigSpeed, &u32Speed) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "GetSigValue Fan[%d]PerSpeed failed %%>_<%%", static_cast<int>(i + 1));
            continue;
        }
        // The period is a bit number: period 1 gives mask 2. Shifting a 32-bit value by 32 or more
        // is undefined in C++, so such periods give 0.
        const u32 u32Mask = (m_au32PerfPeriod[i] < 32) ? (1u << m_au32PerfPeriod[i]) : 0u;
        (void)ReportPerformance(&m_stPerf, stIds.u16PerfId, &u32Speed, u32Mask);
    }
}

// Starts or stops collection for one fan. The key contains the cached period, so m_au32PerfPeriod
// must still hold the period the collector knows when this is called.
u16 CFanImp::ModifyEnable(u32 u32Fan, u32 u32Enable)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    const PerfValueKey stKey = {GetEquipId(), g_astFanSigIds[u32Fan].u16PerfId, static_cast<u8>(m_au32PerfPeriod[u32Fan]),
                                kPerfClass};
    // The setting is inverted: enable 0 means record, so it becomes start 1.
    const u8 u8Start = (u32Enable == 0) ? 1 : 0;
    return pPerf->SetCollected(&stKey, &u8Start, 1);
}

// Finds the record by its old period and moves it to the new one, so callers update
// m_au32PerfPeriod only after this call.
u16 CFanImp::ModifyPeriod(u32 u32Fan, u32 u32OldPeriod, u32 u32NewPeriod)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    const PerfValueKey stKey = {GetEquipId(), g_astFanSigIds[u32Fan].u16PerfId, static_cast<u8>(u32OldPeriod), kPerfClass};
    const u8 u8New = static_cast<u8>(u32NewPeriod);
    return pPerf->ChangePeriods(&stKey, &u8New, 1);
}

// Called by SetSig for every non-null setting; an id that belongs to no fan's period or enable
// falls through and returns 0.
u16 CFanImp::HandlePerfSetting(u16 u16SigId, u32 u32Value)
{
    u16 u16Ret = 0;
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        const TcFanSigs &stIds = g_astFanSigIds[i];
        if (u16SigId == stIds.u16SigPerfPeriod) {
            LOG_FAN(IVRA_LOG_ERR, "Period change from %d to %d,i = %d", static_cast<int>(m_au32PerfPeriod[i]),
                    static_cast<int>(u32Value), static_cast<int>(i));
            // The collector is changed first, and the cached period and the signal follow only on
            // success, so a refusal leaves both at the old period.
            if (ModifyPeriod(i, m_au32PerfPeriod[i], u32Value) == 0) {
                m_au32PerfPeriod[i] = u32Value;
                (void)SetSigValue(u16SigId, &u32Value);
            } else {
                LOG_FAN(IVRA_LOG_ERR, "ModifyFan[%d] Period Err ", static_cast<int>(i + 1));
                u16Ret = 1;
            }
        }
        if (u16SigId == stIds.u16SigPerfEnable) {
            LOG_FAN(IVRA_LOG_ERR, "u16SigId %d", static_cast<int>(u16SigId));
            u32 u32Num = 0;
            (void)GetSigValue(kSigFanNum, &u32Num);
            // With two fans the limit is 0x209E + 4 = 0x20A2, the enable of fan 2, so the enables
            // of fans 3 and 4 are forced to 1.
            if (u16SigId > kEnableBase + 2u * u32Num) {
                /* a fan that is not there records nothing: the request stores 1 as well */
                u32Value = kDefaultEnable;
                (void)ReplaceSetSigRequestValue(u16SigId, &u32Value);
            }
            LOG_FAN(IVRA_LOG_ERR, "Enable Status change to %d, i = %d", (u32Value == 0) ? 1 : 0, static_cast<int>(i));
            if (ModifyEnable(i, u32Value) == 0) {
                m_au32PerfEnable[i] = u32Value;
                (void)SetSigValue(u16SigId, &u32Value);
            } else {
                LOG_FAN(IVRA_LOG_ERR, "ModifyFan[%d] Enable Err ", static_cast<int>(i + 1));
                u16Ret = 1;
            }
        }
    }
    return u16Ret;
}

// Loads the settings of all four fans, configured or not, because the cached period is the old key
// for later changes.
void CFanImp::ReadPerfSettings()
{
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        if (GetSigValue(g_astFanSigIds[i].u16SigPerfPeriod, &m_au32PerfPeriod[i]) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED_PERFO_PERIOD failed %%>_<%%");
        }
        if (GetSigValue(g_astFanSigIds[i].u16SigPerfEnable, &m_au32PerfEnable[i]) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED1_PERFO_ENABLE failed %%>_<%%");
        }
    }
}

// Turns recording off and returns the period to 1 for each fan. A collector failure makes the
// result 1 but does not stop the loop, and the defaults are cached and stored regardless.
u16 CFanImp::ResumeDefault()
{
    u16 u16Ret = 0;
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        const TcFanSigs &stIds = g_astFanSigIds[i];
        // Collection is stopped under the old period, before that period is replaced below.
        if (ModifyEnable(i, kDefaultEnable) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "ModifyFan[%d] Enable Err ", static_cast<int>(i + 1));
            u16Ret = 1;
        }
        m_au32PerfEnable[i] = kDefaultEnable;
        (void)SetSigValue(stIds.u16SigPerfEnable, &kDefaultEnable);
        if (ModifyPeriod(i, m_au32PerfPeriod[i], kDefaultPeriod) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "ResumeDefaultValue ModifyFan[%d] Period Err ", static_cast<int>(i + 1));
            u16Ret = 1;
        }
        m_au32PerfPeriod[i] = kDefaultPeriod;
        (void)SetSigValue(stIds.u16SigPerfPeriod, &kDefaultPeriod);
    }
    return u16Ret;
}

// Brings the collector into line with the settings now in the signals. A failed signal read
// returns 1 at once and leaves the remaining fans untouched, while a collector failure is
// remembered and the loop goes on.
u16 CFanImp::ImportSigValue()
{
    u16 u16Ret = 0;
    u32 u32Num = 0;
    (void)GetSigValue(kSigFanNum, &u32Num);
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        const TcFanSigs &stIds = g_astFanSigIds[i];
        u32 u32Enable = 0;
        if (GetSigValue(stIds.u16SigPerfEnable, &u32Enable) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED_PERFO_ENABLE failed %%>_<%%");
            return 1;
        }
        // Fans beyond the configured count get recording off, and the signal is corrected to
        // match.
        if (i >= u32Num) {
            u32Enable = kDefaultEnable;
        }
        if (ModifyEnable(i, u32Enable) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "ModifyFan[%d] Enable Err ", static_cast<int>(i + 1));
            u16Ret = 1;
        }
        m_au32PerfEnable[i] = u32Enable;
        (void)SetSigValue(stIds.u16SigPerfEnable, &u32Enable);
    }
    // Periods follow in a second loop, after the enables were applied under the old cached
    // periods. The signal already holds the new period, so only the cache is updated.
    for (u32 i = 0; i < TC_FAN_NUM; ++i) {
        u32 u32Period = 0;
        if (GetSigValue(g_astFanSigIds[i].u16SigPerfPeriod, &u32Period) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "Get FAN_SPEED_PERFO_PERIOD failed %%>_<%%");
            return 1;
        }
        if (ModifyPeriod(i, m_au32PerfPeriod[i], u32Period) != 0) {
            LOG_FAN(IVRA_LOG_ERR, "ModifyFan[%d] Period Err ", static_cast<int>(i + 1));
            u16Ret = 1;
        }
        m_au32PerfPeriod[i] = u32Period;
    }
    return u16Ret;
}
