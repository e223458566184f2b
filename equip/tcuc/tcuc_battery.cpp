/* The TCUC's battery supervision, clear command, system mirroring, battery-type watch and exception counting. */
#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "tcuc_equip.h"

#define LOG_TB(module, level, ...) IVRA_LogPrint((module), (level), "tcuc_battery", __LINE__, __VA_ARGS__)

namespace {
constexpr float kNoValue = 32767.0f;
constexpr float kPresentVolts = 5.0f;
// Findings must come in an unbroken row: the first 40 only raise a count to this limit, and the
// 41st acts.
constexpr u32 kCountLimit = 40;
constexpr u16 kTop = 0x1029;
constexpr u16 kCommon = 0x1016;
/* the three inner taps of each string */
constexpr u16 kInner[TCUC_STRINGS][3] = {
    {0x1017, 0x1018, 0x1019},
    {0x1020, 0x1021, 0x1022},
    {0x1023, 0x1024, 0x1025},
    {0x1026, 0x1027, 0x1028},
};
constexpr u16 kMidSigs[TCUC_STRINGS] = {0x1101, 0x1102, 0x1103, 0x1104};
// The ids count in decimal digits, 0x1090 following 0x1089, so they are listed and cannot be
// computed from an index.
constexpr u16 kCellSigs[16] = {0x1085, 0x1086, 0x1087, 0x1088, 0x1089, 0x1090, 0x1091, 0x1092,
                               0x1093, 0x1094, 0x1095, 0x1096, 0x1097, 0x1098, 0x1099, 0x1100};
constexpr u16 kSysType = 0x8001;
constexpr u16 kBattGroupType = 0x8004;
constexpr u16 kBattStringType = 0x8005;
constexpr u32 kTypeWatchRuns = 9000;
constexpr u32 kExcWindow = 3000;
constexpr u32 kExcLimit = 99;
constexpr u32 kExcLogEvery = 35999;
constexpr u32 kResetValue = 0x55AA;

/* A value the unit measured: not the failure mark and not an invalid signal. */
bool Measured(float fValue) { return fValue != kNoValue && std::isfinite(fValue); }

// Without the equipment, or when the alarm cannot be read, the caller's state keeps its last
// value. A value other than 1 counts as 0.
void AlarmState(CIvraEquipmentBase *pEquip, u16 u16AlarmId, u16 *pu16State)
{
    u16 u16Value = 0;
    if (pEquip != nullptr && pEquip->GetAlarmSigValue(u16AlarmId, &u16Value) == 0) {
        *pu16State = (u16Value == 1) ? 1 : 0;
    }
}
}  // namespace

void CTcuc::ReadExternalStates()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const u16 u16Strings = pManager->GetTypeEquipNum(kBattStringType);
    // The flag is rebuilt only when there are string equipments; with none it keeps its former
    // state. Type indexes start at 1.
    if (u16Strings > 0) {
        m_stBatt.u16StringAlarm = 0;
        for (u16 n = 1; n <= u16Strings; ++n) {
            CIvraEquipmentBase *pString = nullptr;
            if (pManager->GetEquipByTypeIndex(kBattStringType, n, &pString) == 0 && EquipAlarmActive(pString, 0x2A06)) {
                m_stBatt.u16StringAlarm = 1;
            }
        }
    }
    CIvraEquipmentBase *pSystem = MbUnit_FirstOfType(pManager, kSysType);
    AlarmState(pSystem, 0x2A12, &m_stBatt.u16SystemAlarm);
    AlarmState(pSystem, 0x060E, &m_stBatt.u16MainsFailure);
    AlarmState(MbUnit_FirstOfType(pManager, kBattGroupType), 0x2777, &m_stBatt.u16Disconnect);
}

// Runs after each decoded tap, not once per answer. With 14 taps in a block the counts advance by
// up to 14 per answer, so 41 findings in a row take three answers. The differences are formed from
// stored signals, so a pass in mid-block combines new taps with those of the previous answer.
void CTcuc::BatteryCheck()
{
    if (EquipGetU32(this, TCUC_SIG_STRINGS) == 0) {
        return;
    }
    ReadExternalStates();
    // Only both alarms together withdraw the voltages; either one alone leaves the measurement in
    // use.
    const bool bNoValues = m_stBatt.u16SystemAlarm == 1 && m_stBatt.u16MainsFailure == 1;
    const float fTop = EquipGetFloat(this, kTop);
    const float fCommon = EquipGetFloat(this, kCommon);
    m_stBatt.fTotal = bNoValues ? kNoValue : fTop - fCommon;
    for (u16 s = 0; s < TCUC_STRINGS; ++s) {
        const float fIn1 = EquipGetFloat(this, kInner[s][0]);
        const float fIn2 = EquipGetFloat(this, kInner[s][1]);
        const float fIn3 = EquipGetFloat(this, kInner[s][2]);
        // The inner taps run from the highest to the lowest. Taps of 53.2, 39.9, 26.6 and 13.3 V
        // over a common of 0 give four cells of 13.3 V, and the mid-point is the second inner tap,
        // 26.6 V.
        const float afCells[4] = {fTop - fIn1, fIn1 - fIn2, fIn2 - fIn3, fIn3 - fCommon};
        m_stBatt.afVolts[s] = bNoValues ? kNoValue : fIn2 - fCommon;
        (void)EquipSetFloat(this, kMidSigs[s], m_stBatt.afVolts[s]);
        for (u16 c = 0; c < 4; ++c) {
            const u16 u16Cell = static_cast<u16>(4 * s + c);
            // The array holds the four mid-points first and the 16 cells after them: the first
            // cell of the second string is at 4 + 4 = 8.
            m_stBatt.afVolts[TCUC_STRINGS + u16Cell] = bNoValues ? kNoValue : afCells[c];
            (void)EquipSetFloat(this, kCellSigs[u16Cell], m_stBatt.afVolts[TCUC_STRINGS + u16Cell]);
        }
    }
    for (u16 s = 0; s < TCUC_STRINGS; ++s) {
        const float fMid = m_stBatt.afVolts[s];
        /* without a measured mid-point a string is neither low nor stable */
        if (!Measured(fMid)) {
            // The counts are left as they are, so a gap in the measurement neither advances nor
            // restarts them, and the string's cell or mid-point check is skipped too.
            continue;
        }
        if (fMid < kPresentVolts) {
            ++m_stBatt.au32Low[s];
            m_stBatt.au32Stable[s] = 0;
        } else {
            m_stBatt.au32Low[s] = 0;
            // The count reaches 41 before the else branch is taken, so a string is taken as
            // present on the 42nd pass in a row at 5 V or more.
            if (m_stBatt.au32Stable[s] <= kCountLimit) {
                ++m_stBatt.au32Stable[s];
            } else {
                m_stBatt.au8Present[s] = 1;
                m_stBatt.au32Stable[s] = 0;
            }
        }
        // Mode 0 compares single cells, mode 1 the mid-points; another mode checks neither. Each
        // mode has its own threshold signal.
        if (EquipGetU32(this, TCUC_SIG_MODE) == 0) {
            const double dThreshold = EquipGetFloat(this, 0x2129);
            for (u16 c = 0; c < 4; ++c) {
                CellCheck(s, c, dThreshold);
            }
        } else if (EquipGetU32(this, TCUC_SIG_MODE) == 1) {
            MidCheck(s, EquipGetFloat(this, 0x2131));
        }
    }
    UpdateMissing();
}

void CTcuc::CellCheck(u16 u16String, u16 u16Cell, double dThreshold)
{
    const u16 u16Index = static_cast<u16>(4 * u16String + u16Cell);
    const double dTotal = m_stBatt.fTotal;
    const float fCell = m_stBatt.afVolts[TCUC_STRINGS + u16Index];
    // The threshold is a percentage of the cell's equal share. At 53.2 V in total the share is
    // 13.3 V, and a threshold of 5 allows 5 x 53.2 / 400 = 0.665 V, so a cell of 12.4 V, 0.9 V
    // off, is a finding. An active string alarm or disconnect suppresses it.
    const bool bFinding = std::fabs(dTotal / 4.0 - fCell) > dThreshold * dTotal / 400.0 &&
                          m_stBatt.u16StringAlarm != 1 && m_stBatt.u16Disconnect != 1 && Measured(fCell);
    u32 &u32Count = m_stBatt.au32CellCount[u16Index];
    if (!bFinding) {
        u32Count = 0;
    } else if (u32Count < kCountLimit) {
        ++u32Count;
    } else {
        u32Count = 0;
        // The bit is latched: a cell back in range only restarts the count. ClearCmd or a missing
        // string removes the bit, and a lasting deviation sets it again after 41 more findings.
        ChangeFaultBit(u16Index, true);
    }
}

void CTcuc::MidCheck(u16 u16String, double dThreshold)
{
    const double dTotal = m_stBatt.fTotal;
    const float fMid = m_stBatt.afVolts[u16String];
    // Same rule for half the total: with 53.2 V and a threshold of 5 the mid-point may be 1.33 V
    // away from 26.6 V.
    const bool bFinding = std::fabs(dTotal / 2.0 - fMid) > dThreshold * dTotal / 200.0 &&
                          m_stBatt.u16StringAlarm != 1 && m_stBatt.u16Disconnect != 1 && Measured(fMid);
    u32 &u32Count = m_stBatt.au32MidCount[u16String];
    if (!bFinding) {
        u32Count = 0;
    } else if (u32Count < kCountLimit) {
        ++u32Count;
    } else {
        u32Count = 0;
        // The fault word holds the cells in bits 0 to 15, the mid-points in 16 to 19 and the
        // missing strings in 21 to 24.
        ChangeFaultBit(16u + u16String, true);
    }
}

void CTcuc::UpdateMissing()
{
    for (u16 s = 0; s < TCUC_STRINGS; ++s) {
        // A string never seen present cannot go missing. Once reported it also stops here, so its
        // bit stays set until the string has been stable long enough to count as present again.
        if (m_stBatt.au8Present[s] == 0) {
            continue;
        }
        const u32 u32Missing = 21u + s;
        if (m_stBatt.au32Low[s] >= kCountLimit) {
            m_stBatt.au8Present[s] = 0;
            ChangeFaultBit(u32Missing, true);
            // The missing alarm replaces the string's cell and mid-point faults.
            for (u32 c = 0; c < 4; ++c) {
                ChangeFaultBit(4u * s + c, false);
            }
            ChangeFaultBit(16u + s, false);
        } else {
            ChangeFaultBit(u32Missing, false);
        }
    }
}

void CTcuc::ChangeFaultBit(u32 u32Bit, bool bSet)
{
    // A shift by 32 or more is undefined for a 32-bit word.
    if (u32Bit > 31) {
        return;
    }
    u32 u32Word = 0;
    (void)GetSigValue(TCUC_SIG_FAULTS, &u32Word);
    const u32 u32New = bSet ? (u32Word | (1u << u32Bit)) : (u32Word & ~(1u << u32Bit));
    if (u32New != u32Word) {
        (void)SetSigValue(TCUC_SIG_FAULTS, &u32New);
    }
}

// Turns an alarm id into its fault bit, for example 0x365D into 15, 0x3662 into 19 and 0x366A into
// 24. Other ids change nothing, and the result is 0 either way.
u16 CTcuc::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId >= 0x364E && u16AlarmId <= 0x365D) {
        ChangeFaultBit(u16AlarmId - 0x364Eu, false);
    } else if (u16AlarmId >= 0x365F && u16AlarmId <= 0x3662) {
        ChangeFaultBit(16u + (u16AlarmId - 0x365Fu), false);
    } else if (u16AlarmId >= 0x3667 && u16AlarmId <= 0x366A) {
        ChangeFaultBit(21u + (u16AlarmId - 0x3667u), false);
    }
    return 0;
}

/* ---- the system's battery type ---- */

void CTcuc::SystemMirror()
{
    CIvraEquipmentBase *pSystem = MbUnit_FirstOfType(GetEquipManager(), kSysType);
    u32 u32Auto = EquipGetU32(pSystem, 0x259A, 1);
    u32 u32Type = EquipGetU32(pSystem, 0x2022, 1);
    (void)SetSig(GetEquipId(), 0x2139, &u32Auto);
    if (u32Auto == 1) {
        // The two sides number the types differently: 1 becomes 0, 3 becomes 1, others pass
        // unchanged. SetSig is used so that the value takes the unit's write path; a failed unit
        // refuses it and the next mirroring tries again.
        u32Type = (u32Type == 1) ? 0 : (u32Type == 3) ? 1 : u32Type;
        (void)SetSig(GetEquipId(), 0x2138, &u32Type);
    }
}

void CTcuc::TypeWatch()
{
    // The first 9000 runs only count; after that the type is compared on each run. The remembered
    // type starts at 0, so a first type of 1 is handled as a change.
    if (m_u32TypeWatch < kTypeWatchRuns) {
        ++m_u32TypeWatch;
        return;
    }
    const u32 u32Type = EquipGetU32(this, 0x1004);
    if (u32Type == m_u32RememberedType) {
        return;
    }
    LOG_TB(IVRA_MODULE_NMODBUS, IVRA_LOG_ERR, "Bat Type:%#x To %#x", m_u32RememberedType, u32Type);
    m_u32RememberedType = u32Type;
    constexpr u16 kBatteryLabel = 2;
    if (u32Type == 1) {
        m_stLabel.au8Status[kBatteryLabel] = TCUC_LBL_PENDING;
        m_stLabel.au32Attempts[kBatteryLabel] = 0;
        m_stLabel.u8Enabled = 1;
        // Only an idle label sequence is started; one already under way keeps its state and finds
        // the label pending.
        if (m_stLabel.u16State == TCUC_LBL_IDLE) {
            m_stLabel.u16State = TCUC_LBL_WAIT;
        }
    } else if (u32Type == 0) {
        static const u8 kZeros[TCUC_LABEL_MAX] = {};
        (void)SetSigValue(0x1122, kZeros);
        m_stLabel.au8Status[kBatteryLabel] = TCUC_LBL_SKIPPED;
    }
}

/* ---- exception answers ---- */

void CTcuc::ExceptionWindow()
{
    // Wraps early to 0, which is also a multiple of the window and so clears the exception count.
    m_u32RunCount = (m_u32RunCount >= 0xFFFFFFFEu) ? 0 : m_u32RunCount + 1;
    ++m_u32ExcLogTimer;
    if (m_u32RunCount % kExcWindow == 0) {
        m_u32ExcCount = 0;
    }
}

void CTcuc::OnErrorAnswer(const MbReplyHead &stHead, const u8 *pu8Data, u16 u16Len)
{
    // In Modbus an exception answer carries the function code with its top bit set, so 0x83 is a
    // refused read of holding registers.
    if (stHead.u8Function != 0x83) {
        return;
    }
    ++m_u32ExcCount;
    // The hundredth refusal within one window triggers this, at most four times in a row;
    // OnReadDecoded gives the attempts back.
    if (m_u32ExcCount > kExcLimit && m_u32ResetAttempts <= 3) {
        /* the setting's one allowed value: nothing changes and nothing is written to the unit */
        const u32 u32Reset = kResetValue;
        (void)SetSigValue(0x2083, &u32Reset);
        ++m_u32ResetAttempts;
        m_u32ExcCount = 0;
    }
    // At most one entry per 36000 runs, so a unit that keeps refusing does not flood the log.
    if (m_u32ExcLogTimer > kExcLogEvery) {
        LOG_TB(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Cmd:%#x, ErrCode:%#x", stHead.u8Function,
               (u16Len > 0 && pu8Data != nullptr) ? pu8Data[0] : 0u);
        m_u32ExcLogTimer = 0;
    }
}
