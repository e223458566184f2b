/*
 * The battery group's topology and capacities: shunts (current sensors) and
 * fuses (one per string), turned every second into rated, remaining and
 * actual capacities, percentages, the state of health, fuse and shunt fault
 * flags, the overcurrent flags and the high-temperature flag.
 */
#include <cmath>
#include <cstring>

#include "batt_group_equip.h"
#include "batt_group_sampler.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define LOG_CAP(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, __VA_ARGS__)

namespace {

// Absolute tolerance, used both for equality and as the test for zero. From 128 upwards
// neighbouring floats lie about 1.5e-5 or more apart, so for such capacities the smallest change
// already counts.
constexpr float kEps = 1e-5f;
constexpr u32 kFuseBreakSkipMax = 60;
constexpr u32 kHighTempSetCount = 25;
constexpr u32 kHighTempClearCount = 6;

/* Class statics of the one instance. */
struct CapacityStatics {
    // Start values far from a real capacity total, so the first CapacityCycle after a start or
    // reset sees a change and writes its results. The -1 below does the same for the connected
    // count, which is 0 or more.
    float fPrevRemain = -9999.0f;
    float fPrevActual = -9998.0f;
    s32 s32PrevConnected = -1;
    u32 u32FuseBreakSkips = 0;
    u32 u32HighSet = 0;
    u32 u32HighClear = 0;
};
CapacityStatics g_stCap;

bool Valid(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

u16 Sig(u16 u16Base, u32 u32Index) { return static_cast<u16>(u16Base + u32Index); }

}  // namespace

// Puts the start values back, so the next cycle writes its signals again and the fuse and
// temperature counters begin at 0.
void CBattGroupCapacityResetStatics() { g_stCap = CapacityStatics{}; }

// With one shunt the total is the connected count times the value per string: 4 strings of 100
// give 400. With two or more shunts the value is written as it is, and without a shunt nothing is
// written. ControlSetSig turns 0x211E back into 0x2002 by the same rule, so the two must change
// together.
void CBattGroupEquipment::ApplyTotalRatedCapacity(float fPerString)
{
    const u32 u32Shunts = EquipGetU32(this, 0x2100);
    if (u32Shunts == 1) {
        (void)EquipSetFloatInRange(this, 0x211E, static_cast<float>(EquipGetU32(this, 0x2001)) * fPerString);
    } else if (u32Shunts >= 2) {
        (void)EquipSetFloatInRange(this, 0x211E, fPerString);
    }
}

// Needs m_u32FuseNum, which ShuntTopology sets. Flags past that number are forced to 0, and a
// setting counts as connected when it is exactly 1.
void CBattGroupEquipment::RecountConnected()
{
    u32 u32Count = 0;
    for (u32 k = 0; k < BATT_STRING_MAX; ++k) {
        if (k < m_u32FuseNum) {
            m_au8Connected[k] = static_cast<u8>(EquipGetU32(this, Sig(0x20D0, k)) == 1 ? 1 : 0);
            u32Count += m_au8Connected[k];
        } else {
            m_au8Connected[k] = 0;
        }
    }
    (void)EquipSetU32(this, 0x2001, u32Count);
    // 0x2001 has to be stored before this, because ApplyTotalRatedCapacity reads the count back
    // from it. While the count stays the same, 0x211D and 0x211E are left alone.
    if (static_cast<s32>(u32Count) != g_stCap.s32PrevConnected) {
        ApplyTotalRatedCapacity(EquipGetFloat(this, 0x2002));
        (void)EquipSetU32(this, 0x211D, u32Count);
        g_stCap.s32PrevConnected = static_cast<s32>(u32Count);
    }
}

// Recounts first, so the flag it tests matches the present settings. An unconnected or
// out-of-range fuse gives 0, so sums over fuses include connected strings alone: three of four
// connected at 100 give 300.
float CBattGroupEquipment::FuseCapacity(u32 u32Fuse)
{
    RecountConnected();
    const float fCap = (u32Fuse < BATT_STRING_MAX && m_au8Connected[u32Fuse] == 1) ? EquipGetFloat(this, 0x2002) : 0.0f;
    LOG_CAP("#####Fuse[%d] Cap[%.02f]", static_cast<int>(u32Fuse + 1), fCap);
    return fCap;
}

// The steps build on each other: the fuse count must be known before FuseCapacity is called, since
// the recount inside it stops at that count.
void CBattGroupEquipment::ShuntTopology()
{
    /* 1: fuse/shunt mode */
    m_u32ShuntNum = EquipGetU32(this, 0x2100);
    m_u32FusesPerShunt = EquipGetU32(this, 0x20DC);
    // One shunt gives mode 0 whatever its fuses; several shunts with one fuse each give mode 1.
    // Other combinations keep the mode from before.
    if (m_u32ShuntNum == 1) {
        m_u32Mode = 0;
    } else if (m_u32FusesPerShunt == 1) {
        m_u32Mode = 1;
    }
    LOG_CAP("@@@Fuse/Shunt=[%d]", static_cast<int>(m_u32Mode));
    (void)EquipSetU32(this, 0x1071, m_u32Mode);
    /* 2: fuse count */
    const u32 u32Product = m_u32ShuntNum * m_u32FusesPerShunt;
    m_u32FuseNum = (u32Product < BATT_STRING_MAX) ? u32Product : BATT_STRING_MAX;
    (void)EquipSetU32(this, 0x1070, m_u32FuseNum);
    // Clears the connected settings of fuses that do not exist, so that MaintainBattStrings does
    // not build strings for them later.
    for (u32 k = m_u32FuseNum; k < BATT_STRING_MAX; ++k) {
        (void)EquipSetU32(this, Sig(0x20D0, k), 0);
    }
    /* 3: rated capacity behind each shunt */
    for (u32 j = 0; j < BATT_SHUNT_MAX; ++j) {
        if (j >= m_u32ShuntNum) {
            (void)SetSigInvalid(Sig(0x10A6, j));
            continue;
        }
        // Fuses are dealt to shunts in consecutive blocks: with 3 per shunt, the shunt at index 1
        // starts at fuse index 3 and ends at 5.
        const u32 u32First = j * m_u32FusesPerShunt;
        LOG_CAP("#####shunt[%d] FuseStart[%d] Num[%d]", static_cast<int>(j + 1), static_cast<int>(u32First + 1),
                static_cast<int>(m_u32FusesPerShunt));
        float fSum = 0;
        for (u32 k = u32First; k < u32First + m_u32FusesPerShunt && k < BATT_STRING_MAX; ++k) {
            fSum += FuseCapacity(k);
        }
        LOG_CAP("shunt[%d] Cap[%.02f]", static_cast<int>(j + 1), fSum);
        // Invalid marks a shunt with no connected string. CapacityCycle and both overcurrent
        // checks skip it; a plain 0 would make a limit of 0, which the smallest positive current
        // exceeds.
        if (std::fabs(fSum) <= kEps) {
            (void)SetSigInvalid(Sig(0x10A6, j));
        } else {
            (void)EquipSetFloat(this, Sig(0x10A6, j), fSum);
        }
    }
}

// Refreshes the topology before summing. StatusCycle works with the shunt number, mode and shunt
// capacities left behind here.
void CBattGroupEquipment::CapacityCycle()
{
    ShuntTopology();
    /* 4: total rated capacity */
    float fRated = 0;
    for (u32 k = 0; k < m_u32FuseNum; ++k) {
        fRated += FuseCapacity(k);
    }
    LOG_CAP("~~~TotalCapRated[%.02f]", fRated);
    (void)EquipSetFloat(this, 0x10C0, fRated);
    /* 5: remaining and actual over the shunts with a capacity */
    float fRemain = 0;
    float fActual = 0;
    for (u32 j = 0; j < m_u32ShuntNum && j < BATT_SHUNT_MAX; ++j) {
        if (!Valid(EquipGetFloat(this, Sig(0x10A6, j)))) {
            continue;
        }
        fRemain += EquipGetFloat(this, Sig(0x20DD, j));
        fActual += EquipGetFloat(this, Sig(0x20F6, j));
    }
    LOG_CAP("!!!TotalCapRemain[%.02f]", fRemain);
    // With the battery disconnected the remaining total is reported as 0, whatever the shunt
    // signals still hold.
    const bool bDisconnected = EquipGetU32(this, 0x2080) == 1;
    if (bDisconnected) {
        fRemain = 0;
    }
    (void)EquipSetFloat(this, 0x10BE, fRemain);
    /* 6: no actual capacity without strings, battery or rated capacity */
    const bool bNoBattery = EquipGetU32(this, 0x2070) == 0;
    if (EquipGetU32(this, 0x2001) == 0 || bNoBattery || std::fabs(fRated) <= kEps) {
        fActual = BATT_NO_VALUE;
    }
    /* 7 */
    const bool bRemainChanged = std::fabs(fRemain - g_stCap.fPrevRemain) > kEps;
    g_stCap.fPrevRemain = fRemain;
    const bool bActualChanged = std::fabs(fActual - g_stCap.fPrevActual) > kEps;
    g_stCap.fPrevActual = fActual;
    /* 8, 9 */
    float fPercent = 0;
    // Caps the percentage at 100 and also catches a rated and remaining total of 0, which step 10
    // then marks invalid. Otherwise 300 of 400 gives 75.
    if (fRated <= fRemain) {
        fPercent = 100;
    } else if (std::fabs(fRated) > kEps) {
        fPercent = fRemain * 100.0f / fRated;
    }
    float fHealth = BATT_NO_VALUE;
    // The marker is tested first, because it is not a capacity and must not enter the division. A
    // real 120 of 400 gives a health of 30.
    if (std::fabs(fActual - BATT_NO_VALUE) <= kEps) {
        fHealth = BATT_NO_VALUE;
    } else if (fActual >= fRated) {
        fHealth = 100;
    } else if (std::fabs(fRated) > kEps) {
        fHealth = fActual * 100.0f / fRated;
    }
    /* 10 */
    if (bRemainChanged) {
        // 0x10FB is forced to 0 when there is no battery, while 0x10BF takes the computed
        // percentage.
        if (std::fabs(fRated) <= kEps) {
            (void)SetSigInvalid(0x10BF);
            (void)SetSigInvalid(0x10FB);
        } else {
            (void)EquipSetFloat(this, 0x10FB, (bDisconnected || bNoBattery) ? 0.0f : fPercent);
            (void)EquipSetFloat(this, 0x10BF, fPercent);
        }
    }
    /* 11: without capacity data the health and its judgement are both unknown */
    if (bActualChanged) {
        // A health of 0 is treated as unknown as well. The judgement is 0 from 50 up, 1 from 30 to
        // below 50 and 2 below 30, so 30 gives 1 and 29 gives 2.
        if (std::fabs(fHealth) <= kEps || std::fabs(fHealth - BATT_NO_VALUE) <= kEps) {
            (void)SetSigInvalid(0x10F4);
            (void)SetSigInvalid(0x10F5);
        } else {
            (void)EquipSetFloat(this, 0x10F4, fHealth);
            (void)EquipSetU32(this, 0x10F5, (fHealth >= 50) ? 0u : (fHealth >= 30) ? 1u : 2u);
        }
    }
}

// Waits until ContactorEvaluation has run once, but for no more than 60 calls, so that detection
// starts even without it.
void CBattGroupEquipment::FuseBreakDetection()
{
    if (m_u8ContactorEvaluated == 0 && g_stCap.u32FuseBreakSkips < kFuseBreakSkipMax) {
        ++g_stCap.u32FuseBreakSkips;
        return;
    }
    const float fThres = EquipGetFloat(this, 0x220C);
    const bool bDisconnected = EquipGetU32(this, 0x2080) == 1;
    for (u32 k = 0; k < BATT_STRING_MAX; ++k) {
        const float fV = std::fabs(EquipGetFloat(this, Sig(0x1009, k)));
        u32 u32Broken = 0;
        // The band of 0.1 below the threshold keeps the alarm's present state. With a threshold of
        // 0.5, 0.35 clears, 0.55 sets and 0.45 changes nothing. A disconnected battery cannot
        // raise a new break, as a high reading then falls to the last branch.
        if (fV < fThres - 0.1f) {
            u32Broken = 0;
        } else if (fV > fThres && !bDisconnected) {
            u32Broken = 1;
        } else {
            u32Broken = EquipAlarmActive(StringBySlot(k), 0x2A06) ? 1u : 0u;
        }
        (void)EquipSetU32(this, Sig(0x1080, k), u32Broken);
    }
}

void CBattGroupEquipment::ShuntFuseBreakFlags()
{
    // With a single shunt, one broken fuse flags that shunt and the others are cleared. In mode 1
    // fuse and shunt share an index, so the flags are copied one to one.
    if (m_u32Mode == 0) {
        u32 u32Any = 0;
        for (u32 k = 0; k < m_u32FuseChannels && k < BATT_STRING_MAX; ++k) {
            if (EquipGetU32(this, Sig(0x1080, k)) == 1) {
                u32Any = 1;
            }
        }
        (void)EquipSetU32(this, 0x10C2, u32Any);
        for (u32 j = 1; j < BATT_SHUNT_MAX; ++j) {
            (void)EquipSetU32(this, Sig(0x10C2, j), 0);
        }
    } else if (m_u32Mode == 1) {
        for (u32 j = 0; j < BATT_SHUNT_MAX; ++j) {
            (void)EquipSetU32(this, Sig(0x10C2, j), EquipGetU32(this, Sig(0x1080, j)));
        }
    }
    for (u32 j = 0; j < BATT_SHUNT_MAX; ++j) {
        LOG_CAP("KKK shunt fuse break %d %d", static_cast<int>(j), static_cast<int>(EquipGetU32(this, Sig(0x10C2, j))));
    }
}

// One shunt above the upper factor sets the flag, but clearing needs every rated shunt at or below
// the lower one. With capacity 100 and factors 0.2 and 0.1, a current of 21 sets, 15 keeps and 9
// clears. Bits 2 and 3 of the mask switch the check off and clear the flag. During fast charging
// the flag is not newly set, but can clear.
void CBattGroupEquipment::ChargeOvercurrent()
{
    u32 u32Mask = 0;
    (void)GetSysSig(0x241A, &u32Mask);
    if ((u32Mask & 0xCu) != 0) {
        (void)EquipSetU32(this, 0x10AC, 0);
        return;
    }
    const float fOver = EquipGetFloat(this, 0x2043);
    const float fLimit = EquipGetFloat(this, 0x200A);
    const bool bFast = EquipGetU32(this, 0x20C1) == 1;
    bool bAllClear = true;
    for (u32 j = 0; j < m_u32ShuntNum && j < BATT_SHUNT_MAX; ++j) {
        const float fQ = EquipGetFloat(this, Sig(0x10A6, j));
        const float fI = EquipGetFloat(this, Sig(0x10A0, j));
        if (!Valid(fQ)) {
            continue;
        }
        if (fI > fQ * fOver && !bFast) {
            (void)EquipSetU32(this, 0x10AC, 1);
            return;
        }
        // The negated form makes a NaN current count as not clear, so it cannot reset the flag.
        if (!(fI <= fQ * fLimit)) {
            bAllClear = false;
        }
    }
    if (bAllClear) {
        (void)EquipSetU32(this, 0x10AC, 0);
    }
}

// Uses one factor with a gap of 1.0 for clearing: capacity 200 and factor 0.5 set the flag above
// 100 and clear it at 99 or less.
void CBattGroupEquipment::FastChargeOvercurrent()
{
    const float fK = (EquipGetU32(this, 0x20C1) == 1) ? EquipGetFloat(this, 0x20C2) : EquipGetFloat(this, 0x200A);
    bool bAllClear = true;
    for (u32 j = 0; j < m_u32ShuntNum && j < BATT_SHUNT_MAX; ++j) {
        const float fQ = EquipGetFloat(this, Sig(0x10A6, j));
        const float fI = EquipGetFloat(this, Sig(0x10A0, j));
        if (!Valid(fQ)) {
            continue;
        }
        if (fI > fQ * fK) {
            (void)EquipSetU32(this, 0x10C1, 1);
            return;
        }
        if (!(fQ * fK - 1.0f >= fI)) {
            bAllClear = false;
        }
    }
    if (bAllClear) {
        (void)EquipSetU32(this, 0x10C1, 0);
    }
}

// A reading must persist: 25 hot runs in a row set the flag and 6 cool ones clear it, since each
// kind resets the other's counter. While the flag is set, the last 2 degrees below the limit count
// as hot. With a limit of 50, 49 keeps a set flag but counts as cool when it is not set.
void CBattGroupEquipment::HighTemperatureFlag()
{
    const float fT = EquipGetFloat(this, 0x1060);
    const float fH = EquipGetFloat(this, 0x2038);
    const bool bSet = EquipGetU32(this, 0x102B) == 1;
    if (fT > fH || (fT > fH - 2.0f && fT <= fH && bSet)) {
        g_stCap.u32HighClear = 0;
        if (g_stCap.u32HighSet < kHighTempSetCount) {
            ++g_stCap.u32HighSet;
        }
        if (g_stCap.u32HighSet == kHighTempSetCount) {
            (void)EquipSetU32(this, 0x102B, 1);
        }
    } else {
        g_stCap.u32HighSet = 0;
        if (g_stCap.u32HighClear < kHighTempClearCount) {
            ++g_stCap.u32HighClear;
        }
        if (g_stCap.u32HighClear == kHighTempClearCount) {
            (void)EquipSetU32(this, 0x102B, 0);
        }
    }
}

void CBattGroupEquipment::MissingStringFlag()
{
    (void)EquipSetU32(this, 0x1DFF, AnyStringAlarm(0x2A12, false) ? 1u : 0u);
}

void CBattGroupEquipment::StatusCycle()
{
    // Must run before ShuntFuseBreakFlags, which reads the per-string flags written here.
    FuseBreakDetection();
    ShuntFuseBreakFlags();
    (void)EquipSetU32(this, 0x10C8, AnyStringAlarm(0x2A06, false) ? 1u : 0u);
    ChargeOvercurrent();
    FastChargeOvercurrent();
    AlarmBatteryStatus();
    HighTemperatureFlag();
    MissingStringFlag();
}

// Completes the request that ClearCommand leaves as a bit in 0x20EA. Each call with the bit set
// clears the missing signal and the sampler's memory again, until the alarm 0x2A12 has ended and
// the bit itself is dropped.
void CBattGroupEquipment::ResetStringLatch(u32 u32String)
{
    if (u32String >= BATT_STRING_MAX) {
        return;
    }
    const u32 u32Bit = 1u << u32String;
    const u32 u32Requests = EquipGetU32(this, 0x20EA);
    if ((u32Requests & u32Bit) != 0) {
        if (!EquipAlarmActive(StringBySlot(u32String), 0x2A12)) {
            (void)EquipSetU32(this, 0x20EB, EquipGetU32(this, 0x20EB) & ~u32Bit);
            (void)EquipSetU32(this, 0x20EA, u32Requests & ~u32Bit);
        }
        // The missing signals lie in two ranges: strings 0 to 5 start at 0x1021 and later ones at
        // 0x10E4, so string 7 uses 0x10E5.
        const u16 u16Missing = (u32String < 6) ? Sig(0x1021, u32String) : Sig(0x10E4, u32String - 6);
        (void)EquipSetU32(this, u16Missing, 0);
        BattSamplerClearPresentSeen(u32String);
    }
}
