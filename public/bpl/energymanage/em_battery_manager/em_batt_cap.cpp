/*
 * The remaining-capacity estimate: restore after start from the stored per
 * cent, the reset check, the ampere-hour count through the discharge curve,
 * the full-charge progress and the group's backup time through the rate
 * factor table.
 */
#include "em_batt_cap.h"

#include <math.h>

#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_BC_SRC "../public/bpl/energymanage/em_battery_manager/em_battery_cap"
#define EM_BC_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BC_SRC, __LINE__, __VA_ARGS__)

/* A step counts 10 s. */
#define BCAP_STEP_S 10.0f
#define BCAP_RESET_ALL 0xEFFFu
#define BCAP_RATED_MOVE 0.09f
#define BCAP_CURVE_DEFAULT_POINTS 11u
#define BCAP_CURVE_MAX_POINTS 20u
#define BCAP_FULL_STEPS 17u
#define BCAP_MAX_BACKUP_H 72.0f
#define BCAP_BACKUP_LOG_MOVE 0.5f

namespace {

/* The backup-time factor: discharge rate in multiples of the total rated capacity, and its factor. */
struct RatePoint {
    float fRate;
    float fFactor;
};
// RateFactor walks this table upwards and interpolates between neighbours, so the rates must rise
// from row to row.
const RatePoint kRateFactors[] = {
    {0.05f, 1.05f}, {0.08f, 1.03f}, {0.1f, 1.0f}, {0.125f, 0.95f}, {0.15f, 0.88f}, {0.2f, 0.8f},
    {0.3f, 0.72f},  {0.4f, 0.62f},  {0.6f, 0.52f}, {0.8f, 0.4f},    {1.0f, 0.3f},
};
const u32 kRatePoints = sizeof(kRateFactors) / sizeof(kRateFactors[0]);

bool AtMostTiny(float fValue) { return fabs(static_cast<double>(fValue)) <= 0.001; }

/* Strictly between 0 and the ceiling stays; negative or about 0 is 0; anything else the ceiling. */
float LimitTo(float fValue, float fCeiling)
{
    if (fValue > 0.0f && fValue < fCeiling) {
        return fValue;
    }
    if (fValue < 0.0f || EmBatt_Near(fValue, 0.0f)) {
        return 0.0f;
    }
    return fCeiling;
}

/* The straight line through (x0, y0) and (x1, y1) at x. */
float Interpolate(float fX0, float fY0, float fX1, float fY1, float fX)
{
    // Divides by x1 - x0, so callers must first rule out two points with the same x. Both do so
    // with EmBatt_Near.
    return fY0 + (fX - fX0) * (fY1 - fY0) / (fX1 - fX0);
}

}  // namespace

void CEMBattCap::Bind(const EmBattLink &stLink)
{
    m_stLink = stLink;
    // The string mask is cleared here too, so SetPresence has to come before the first Step. With
    // an empty mask the restore pass finds no string to restore and ends at once.
    m_u32RestorePending = 1;
    m_u32FullCharged = 0;
    m_u32StringMask = 0;
    m_ucStringNum = 0;
    for (float &fSeen : m_afCapSeen) {
        fSeen = 0.0f;
    }
    m_u32InstallTime = 0;
    m_fBackupTime = 0.0f;
    m_usFullChargeTime = 0;
}

void CEMBattCap::Step()
{
    if (m_stLink.pu32Cells == nullptr) {
        return;
    }
    if (m_u32RestorePending == 1) {
        // One string that cannot be restored yet ends the pass with the pending flag still set.
        // The next step starts again at string 0, so strings already done are restored once more.
        for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
            if (Present(i) && !RestoreString(i)) {
                return;
            }
        }
        m_u32RestorePending = 0;
        // Counting waits for the next step, because the restored values went out as set requests
        // and are read back from the cells.
        return;
    }
    u32 u32Mask = 0;
    // Runs before the count. After a reset the step ends, since UpdateRemaining would otherwise
    // work from the old remaining values and send requests that compete with the reset.
    const u32 u32Code = ResetCheck(&u32Mask);
    if (u32Code != BCAP_RESET_NONE) {
        EM_BC_LOG("C>RC %d", static_cast<int>(u32Code));
        ResetStrings(u32Mask);
        return;
    }
    UpdateRemaining();
    UpdateBackupTime();
}

bool CEMBattCap::RestoreString(u32 u32String)
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    const u16 u16Index = static_cast<u16>(u32String);
    float fRated = 0.0f, fSeen = 0.0f;
    u32 u32Install = 0;
    // Nothing is restored until the rating, the stored rating and the installation time can all be
    // read and the rating is above about 0. Until then the caller tries again each step.
    if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + u16Index), &fRated) != 0 ||
        EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_CAP_SEEN1 + u16Index), &fSeen) != 0 ||
        EmBatt_GetU32(pu32Cells, BC_INSTALL_TIME, &u32Install) != 0 || AtMostTiny(fRated)) {
        return false;
    }
    // Takes over the current rating and installation time as already seen. Otherwise ResetCheck
    // would compare them with the zeros from Bind and set every string to full, losing the stored
    // per cent.
    m_afCapSeen[u32String] = fRated;
    m_u32InstallTime = u32Install;
    if (m_u32StringMask == 0) {
        return false;
    }
    if (fabs(static_cast<double>(fRated) - static_cast<double>(fSeen)) > 0.001) {
        /* the rating changed while the unit was off: the string starts full */
        m_stLink.SetF32(static_cast<u16>(BC_CAP_SEEN1 + u16Index), fRated);
        m_stLink.SetF32(static_cast<u16>(BC_FIXED_CAP1 + u16Index), fRated);
        EM_BC_LOG("C%d>RC", static_cast<int>(u32String));
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_AH1 + u16Index), fRated);
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_CAP1 + u16Index), 100.0f);
        return true;
    }
    float fPercent = 0.0f;
    // The stored per cent is turned back into ampere-hours: a rating of 100 Ah at 60 per cent
    // gives 60 Ah. If it cannot be read, the result is false and the restore is repeated.
    if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_REMAIN_CAP1 + u16Index), &fPercent) == 0) {
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_AH1 + u16Index), fRated * fPercent / 100.0f);
        EM_BC_LOG("C%d>RC", static_cast<int>(u32String));
        return true;
    }
    EM_BC_LOG("C%d>NRC", static_cast<int>(u32String));
    return false;
}

// Reports one cause per step, in the order installation time, command, ratings. A cause further
// down stays pending and is found in a later step.
u32 CEMBattCap::ResetCheck(u32 *pu32Mask)
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    *pu32Mask = 0;
    u32 u32Install = 0;
    if (EmBatt_GetU32(pu32Cells, BC_INSTALL_TIME, &u32Install) == 0 && u32Install != m_u32InstallTime) {
        // Remembered at once, so that one change of the installation time causes one reset.
        m_u32InstallTime = u32Install;
        *pu32Mask = BCAP_RESET_ALL;
        return BCAP_RESET_INSTALL;
    }
    // The reset is repeated on each step for as long as the cell still reads 1.
    if (EmBatt_Is(pu32Cells, BC_CAP_RESET_CMD, 1)) {
        m_stLink.SetU32(BC_CAP_RESET_CMD, 0);
        *pu32Mask = BCAP_RESET_ALL;
        return BCAP_RESET_CMD;
    }
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fRated = 0.0f;
        // The seen rating moves only when a reset is raised, so small changes add up: 100.00 to
        // 100.05 does nothing, but 100.10 is then 0.10 away from 100.00 and resets the string.
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + i), &fRated) == 0 &&
            fabs(static_cast<double>(fRated) - static_cast<double>(m_afCapSeen[i])) > BCAP_RATED_MOVE) {
            m_afCapSeen[i] = fRated;
            m_stLink.SetF32(static_cast<u16>(BC_CAP_SEEN1 + i), fRated);
            *pu32Mask |= (1u << i);
        }
    }
    return (*pu32Mask != 0) ? BCAP_RESET_RATED : BCAP_RESET_NONE;
}

void CEMBattCap::ResetStrings(u32 u32Mask)
{
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fRated = 0.0f;
        // Bit i selects string i, so a mask of 5 resets strings 0 and 2. A selected string whose
        // rating cannot be read is left as it is, for lack of an ampere-hour value to write.
        if ((u32Mask & (1u << i)) == 0 ||
            EmBatt_GetF32(m_stLink.pu32Cells, static_cast<u16>(BC_STRING_CAP1 + i), &fRated) != 0) {
            continue;
        }
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_CAP1 + i), 100.0f);
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_AH1 + i), fRated);
        m_stLink.SetF32(static_cast<u16>(BC_FIXED_CAP1 + i), fRated);
        EM_BC_LOG("C%d>:%.02f", static_cast<int>(i), 100.0);
    }
}

void CEMBattCap::UpdateRemaining()
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    // A completed charge replaces the count for this step. The flag is cleared after one pass,
    // even if a string was skipped because its rating could not be read.
    if (m_u32FullCharged == 1) {
        for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
            float fRated = 0.0f;
            if (!Present(i) || EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + i), &fRated) != 0) {
                continue;
            }
            m_stLink.SetF32(static_cast<u16>(BC_REMAIN_CAP1 + i), 100.0f);
            m_stLink.SetF32(static_cast<u16>(BC_REMAIN_AH1 + i), fRated);
            EM_BC_LOG("C%d>:%.02f Per:%.02f", static_cast<int>(i), static_cast<double>(fRated), 100.0);
        }
        m_u32FullCharged = 0;
        return;
    }
    for (u32 j = 0; j < EM_BATT_STRINGS; ++j) {
        if (!Present(j)) {
            continue;
        }
        const u16 u16Index = static_cast<u16>(j);
        float fRemain = 0.0f;
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_REMAIN_AH1 + u16Index), &fRemain) != 0) {
            EM_BC_LOG("C%d>Ab:%#x", static_cast<int>(j), pu32Cells[BC_REMAIN_AH1 + u16Index]);
            continue;
        }
        // With 60 Ah left of 100 Ah, charging at 10 A with an efficiency of 0.9 adds 10 x 0.9 x 10
        // / 3600 = 0.025 Ah, which gives 60.025 per cent.
        fRemain += StepAmpHours(j);
        float fRated = 0.0f;
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + u16Index), &fRated) != 0) {
            continue;
        }
        /* a rating of about 0 would divide by 0 */
        const float fDivisor = AtMostTiny(fRated) ? 0.01f : fRated;
        float fPercent = fRemain / fDivisor * 100.0f;
        FullChargeProgress(j, &fPercent);
        fPercent = LimitTo(fPercent, 100.0f);
        // Worked out again from the limited per cent, so that both cells agree and a lift by
        // FullChargeProgress also reaches the ampere-hours, which the next step counts on from.
        fRemain = LimitTo(fPercent * fDivisor / 100.0f, fDivisor);
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_CAP1 + u16Index), fPercent);
        m_stLink.SetF32(static_cast<u16>(BC_REMAIN_AH1 + u16Index), fRemain);
    }
}

float CEMBattCap::StepAmpHours(u32 u32String) const
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    float fCur = 0.0f, fRated = 0.0f;
    if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CUR1 + u32String), &fCur) != 0 ||
        EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + u32String), &fRated) != 0) {
        return 0.0f;
    }
    /* a discharge below half a per cent of the rating or below 1 A is measurement noise */
    if (fCur < 0.0f && (fCur > -0.005f * fRated || fCur > -1.0f)) {
        return 0.0f;
    }
    if (fCur > 0.0f) {
        float fEfficiency = 0.0f;
        if (EmBatt_GetF32(pu32Cells, BC_CHG_EFFICIENCY, &fEfficiency) != 0) {
            return 0.0f;
        }
        return fCur * fEfficiency * BCAP_STEP_S / 3600.0f;
    }
    // The curve value is rate times minutes, so current / value is the ampere-hours lost per
    // minute, and 10 / 60 scales that to one step. At 100 Ah and 100 A with 30 minutes this is 100
    // / 30 / 6 = 0.56 Ah, twice the plain 0.28 Ah: fast discharge costs more. The result keeps the
    // negative sign of the current.
    float fCurve = CurveValue(fabsf(fCur), fRated);
    // Keeps the division below from dividing by 0 when the curve yields nothing.
    if (AtMostTiny(fCurve)) {
        fCurve = 0.001f;
    }
    return fCur / fCurve * BCAP_STEP_S / 60.0f;
}

float CEMBattCap::CurveValue(float fCurrent, float fRated) const
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    u32 u32Points = BCAP_CURVE_DEFAULT_POINTS;
    if (EmBatt_GetU32(pu32Cells, BC_CURVE_POINTS, &u32Points) != 0) {
        u32Points = BCAP_CURVE_DEFAULT_POINTS;
    }
    // At least two points are needed for one segment, and at most 20 fit the arrays below.
    if (u32Points < 2) {
        u32Points = 2;
    } else if (u32Points > BCAP_CURVE_MAX_POINTS) {
        u32Points = BCAP_CURVE_MAX_POINTS;
    }
    float afCur[BCAP_CURVE_MAX_POINTS] = {};
    float afValue[BCAP_CURVE_MAX_POINTS] = {};
    for (u32 k = 0; k < u32Points; ++k) {
        float fRate = 0.0f, fMinutes = 0.0f;
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_CURVE_RATE1 + k), &fRate) != 0 ||
            EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_CURVE_TIME1 + k), &fMinutes) != 0) {
            return 1.0f;
        }
        // The stored rates are multiples of the rating, so they become amperes here and can be
        // compared with the string current.
        afCur[k] = fRate * fRated;
        afValue[k] = fRate * fMinutes;
    }
    /* the points fall in current: beyond either end the end's value holds */
    float fValue = afValue[u32Points - 1];
    if (fCurrent > afCur[0]) {
        fValue = afValue[0];
    } else if (fCurrent < afCur[u32Points - 1]) {
        fValue = afValue[u32Points - 1];
    } else {
        // Finds the first point at or below the current; the point before it lies above. With 100
        // A at 30 and 50 A at 40, a current of 75 A gives 35.
        for (u32 k = 1; k < u32Points; ++k) {
            if (afCur[k] < fCurrent || EmBatt_Near(afCur[k], fCurrent)) {
                // Two points at the same current would divide by 0, so the later one's value is
                // taken as it is.
                fValue = EmBatt_Near(afCur[k - 1], afCur[k])
                             ? afValue[k]
                             : Interpolate(afCur[k - 1], afValue[k - 1], afCur[k], afValue[k], fCurrent);
                break;
            }
        }
    }
    return (fValue < 0.0f) ? 0.0f : fValue;
}

void CEMBattCap::FullChargeProgress(u32 u32String, float *pfPercent)
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    float fCur = 0.0f, fBus = 0.0f, fRated = 0.0f;
    u32 u32State = 0, u32Fuse = 0, u32Strings = 0, u32Mains = 0;
    // If one of these cells cannot be read, the step is skipped: the count so far is kept, neither
    // raised nor cleared.
    if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CUR1 + u32String), &fCur) != 0 ||
        EmBatt_GetU32(pu32Cells, BC_MGR_STATE, &u32State) != 0 ||
        EmBatt_GetU32(pu32Cells, static_cast<u16>(BC_FUSE_BREAK1 + u32String), &u32Fuse) != 0 ||
        EmBatt_GetU32(pu32Cells, BC_CONN_STRINGS, &u32Strings) != 0 ||
        EmBatt_GetF32(pu32Cells, BC_BUS_VOLT, &fBus) != 0 ||
        EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CAP1 + u32String), &fRated) != 0 ||
        EmBatt_GetU32(pu32Cells, BC_MAINS_FAIL, &u32Mains) != 0) {
        return;
    }
    // The limit is in hundredths of an ampere, from 0.5 A to 3 A. Since either current test is
    // enough, a 100 Ah string passes below 3 A, while at 1000 Ah half the rating is larger and
    // allows 5 A.
    float fLimit = fRated * 10.0f / 3.0f;
    if (fLimit < 50.0f) {
        fLimit = 50.0f;
    } else if (fLimit > 300.0f) {
        fLimit = 300.0f;
    }
    const bool bFull = u32State == BMS_FLOAT && u32Fuse == 0 && fBus > 51.0f && u32Strings != 0 &&
                       (fCur > 0.0f || EmBatt_Near(fCur, 0.0f)) && u32Mains == 0 &&
                       (fCur * 100.0f < fRated / 2.0f || fCur * 100.0f < fLimit);
    // The count must be unbroken, so one call that misses a condition starts it again from 0.
    if (!bFull) {
        m_usFullChargeTime = 0;
        return;
    }
    ++m_usFullChargeTime;
    // The comparison is strict, so the 18th counted call acts, and the count then starts over.
    if (m_usFullChargeTime > BCAP_FULL_STEPS) {
        m_usFullChargeTime = 0;
        // The smaller the remaining charge current, the fuller the string: 300 Ah at 2 A gives 2 +
        // 100 - 4 = 98 per cent. The value can only raise the estimate, and the caller cuts it to
        // 100.
        const float fFull = fRated / 150.0f + 100.0f - 2.0f * fCur;
        if (fFull > *pfPercent) {
            *pfPercent = fFull;
        }
    }
}

void CEMBattCap::UpdateBackupTime()
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    float fCur = 0.0f;
    if (EmBatt_GetF32(pu32Cells, BC_TOTAL_BATT_CUR, &fCur) != 0) {
        return;
    }
    float fSum = 0.0f;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fPercent = 0.0f, fCorrected = 0.0f;
        if (Present(i) && EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_REMAIN_CAP1 + i), &fPercent) == 0 &&
            EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_FIXED_CAP1 + i), &fCorrected) == 0) {
            // Per cent times ampere-hours, so the sum is 100 times too large. The factor 100 in
            // the division below takes that out again.
            fSum += fPercent * fCorrected;
        }
    }
    const float fFactor = RateFactor(fCur);
    float fAbs = fabsf(fCur);
    if (AtMostTiny(fAbs)) {
        fAbs = 0.0001f;
    }
    // One 100 Ah string at 80 per cent with 10 A drawn: the sum is 8000, the rate 0.1 has the
    // factor 1.0, and 8000 / (10 x 100) gives 8 hours.
    float fBackup = fSum * fFactor / (fAbs * 100.0f);
    /* a charging or idle battery holds out as long as the estimate goes */
    if (fCur > 0.0f || EmBatt_Near(fCur, 0.0f)) {
        fBackup = BCAP_MAX_BACKUP_H;
    }
    fBackup = LimitTo(fBackup, BCAP_MAX_BACKUP_H);
    // m_fBackupTime holds the last logged value, not the last result, so a slow drift is logged
    // once it adds up to more than half an hour. The cell is written on every step regardless.
    if (fabs(static_cast<double>(fBackup) - static_cast<double>(m_fBackupTime)) > BCAP_BACKUP_LOG_MOVE) {
        m_fBackupTime = fBackup;
        EM_BC_LOG("C>%.04f RC:%.04f", static_cast<double>(fBackup), static_cast<double>(fSum / 100.0f));
    }
    m_stLink.SetF32(BC_BACKUP_TIME, fBackup);
}

float CEMBattCap::RateFactor(float fCurrent) const
{
    float fTotal = 0.0f;
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        float fRated = 0.0f;
        if (!Present(i)) {
            continue;
        }
        // One present string without a readable rating makes the whole factor 0, and the backup
        // time of a discharging battery then comes out as 0.
        if (EmBatt_GetF32(m_stLink.pu32Cells, static_cast<u16>(BC_STRING_CAP1 + i), &fRated) != 0) {
            return 0.0f;
        }
        fTotal += fRated;
    }
    const float fFirst = kRateFactors[0].fRate * fTotal;
    const float fLast = kRateFactors[kRatePoints - 1].fRate * fTotal;
    float fAbs = fabsf(fCurrent);
    // Pulls the current into the range of the table, so that the search below always has two
    // neighbours to work with.
    if (fAbs < fFirst) {
        fAbs = fFirst;
    } else if (fAbs > fLast) {
        fAbs = fLast;
    }
    for (u32 k = 1; k < kRatePoints; ++k) {
        const float fPrev = kRateFactors[k - 1].fRate * fTotal;
        const float fCur = kRateFactors[k].fRate * fTotal;
        // Takes the first point at or above the current. With 200 Ah in total and 35 A the rate is
        // 0.175, halfway between 0.15 and 0.2, so the factor is 0.84.
        if (fCur > fAbs || EmBatt_Near(fCur, fAbs)) {
            // With a total of 0 all points fall on 0 A, and this test avoids dividing by that zero
            // distance.
            return EmBatt_Near(fPrev, fCur)
                       ? kRateFactors[k].fFactor
                       : Interpolate(fPrev, kRateFactors[k - 1].fFactor, fCur, kRateFactors[k].fFactor, fAbs);
        }
    }
    return kRateFactors[kRatePoints - 1].fFactor;
}
