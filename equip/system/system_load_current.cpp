/*
 * Load and LLVD-circuit currents (equipment-manager task only; one system
 * equipment, so the filters are process-wide).
 */
#include "system_load_current.h"

#include <cmath>
#include <cstring>

#include "drv_adc.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "system_equip.h"

// Raw currents are turned into steady published signals by rings of recent readings, jump counters
// and small hold bands. The fast and total steps follow the same path: choose the source by
// 0x2444, accept or hold back the reading, average the ring, then write the signal. They share
// g_stF, and a failed read in either one empties the fast ring. The LLVD step has its own state in
// g_stL, and the total step reads its result 0x125F as a lower limit. Because the total step runs
// before the LLVD step, that limit dates from the preceding run.
#define LOG_LC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kBattGroupType = 0x8004;
constexpr u32 kFastRing = 5;
constexpr u32 kRectRing = 10;
constexpr u32 kLoadRing = 15;
constexpr u32 kLlvdRing = 5;
constexpr u32 kBlockWords = 56;
constexpr u32 kInvalid = 0xFFFFFFFFu;

// Each index is the next slot to overwrite and stays below its ring's length. The two Last values
// hold the latest accepted reading, not the latest one seen, and the jump counters count
// consecutive readings more than 3 A away from them.
struct Filters {
    float afFast[kFastRing];
    u16 u16FastIdx;
    u16 u16FastJumps;
    float fFastLast;
    float afRect[kRectRing];
    u16 u16RectIdx;
    float afLoad[kLoadRing];
    u16 u16LoadIdx;
    u16 u16LoadJumps;
    float fLoadLast;
};
Filters g_stF;

// u8Fill counts the used slots, up to the ring's length, and u8Idx is the next slot. Both start at
// 0 together, so the first u8Fill entries are the filled ones.
struct Llvd {
    float afRing[kLlvdRing];
    u8 u8Fill;
    u8 u8Idx;
    u16 au16Block[kBlockWords * 2];
};
Llvd g_stL;

// The check works on the raw bits; memcpy gets them without breaking the aliasing rules.
bool Valid(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

// All bits set is a NaN as a float, which compares unequal even to itself, so callers must test
// the result with Valid and not with ==.
float InvalidF()
{
    float f;
    memcpy(&f, &kInvalid, 4);
    return f;
}

CIvraEquipmentBase *First(CIvraEquipManager *pManager, u16 u16Type)
{
    CIvraEquipmentBase *pEquip = nullptr;
    return (pManager->GetEquipByTypeIndex(u16Type, 1, &pEquip) == 0) ? pEquip : nullptr;
}

/* The fuel cell's current when one is connected, else 0. */
float FuelCell(CSystemEquipment *pSystem)
{
    return (EquipGetU32(pSystem, 0x2454) != 0) ? EquipGetFloat(pSystem, 0x126C) : 0.0f;
}

// u32Word counts 32-bit words, not the block's u16 elements: word 16 starts at byte 64. It must
// stay below kBlockWords.
u32 Word(const u16 *pu16Block, u32 u32Word)
{
    const u8 *p = reinterpret_cast<const u8 *>(pu16Block) + u32Word * sizeof(u32);
    u32 u32Value = 0;
    IVRA_GetU32LE(&p, &u32Value);
    return u32Value;
}

}  // namespace

u16 GetPsuBattCurrent(CSystemEquipment *pSystem, float *pfRect, float *pfBatt, u16 u16Pair)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    // The battery type decides which equipment and signal supply the battery current; the pair
    // then picks one of two signals on each side.
    const u32 u32Type = EquipGetU32(pSystem, 0x2022, 1);
    u16 u16BattType = 0;
    u16 u16BattSig = 0;
    switch (u32Type) {
    case 1:
    case 3:
        u16BattType = kBattGroupType;
        u16BattSig = (u16Pair == 1) ? 0x1029 : 0x1039;
        break;
    case 2:
        u16BattType = 0x9014;
        u16BattSig = (u16Pair == 1) ? 0x1029 : 0x102A;
        break;
    case 6:
        u16BattType = 0x8018;
        u16BattSig = (u16Pair == 1) ? 0x1003 : 0x103A;
        break;
    default:
        return 1;
    }
    const u16 u16RectSig = (u16Pair == 1) ? 0x1001 : 0x1058;
    float fRect = EquipGetFloat(First(pManager, kRectGroupType), u16RectSig, 0.0f);
    float fBatt = EquipGetFloat(First(pManager, u16BattType), u16BattSig, 0.0f);
    // One valid current is enough: the other then counts as 0. With neither, the outputs are left
    // untouched, so callers must look at the return value first.
    if (!Valid(fRect) && !Valid(fBatt)) {
        return 1;
    }
    *pfRect = Valid(fRect) ? fRect : 0.0f;
    *pfBatt = Valid(fBatt) ? fBatt : 0.0f;
    return 0;
}

void SysFastLoadStep(CSystemEquipment *pSystem)
{
    float fRect = 0.0f;
    float fBatt = 0.0f;
    float fLoad = 0.0f;
    // Any value of 0x2444 other than 0 and 1 leaves the load at 0, which then passes through the
    // filter like a reading.
    switch (EquipGetU32(pSystem, 0x2444)) {
    case 0:
        if (GetPsuBattCurrent(pSystem, &fRect, &fBatt, 0) != 0) {
            // Only the samples are cleared; index, jump counter and last accepted value stay, so
            // filling resumes where it stopped.
            std::memset(g_stF.afFast, 0, sizeof(g_stF.afFast));
            (void)pSystem->SetSigInvalid(0x1111);
            return;
        }
        // The battery current is positive while charging: 50 A from the rectifiers with 10 A into
        // the battery is a 40 A load, and 0 A with -20 A is a 20 A load.
        fLoad = fRect - fBatt - FuelCell(pSystem);
        break;
    case 1:
        fLoad = EquipGetFloat(pSystem, 0x1260, InvalidF());
        if (!Valid(fLoad)) {
            (void)pSystem->SetSigInvalid(0x1111);
            return;
        }
        break;
    default:
        break;
    }
    // The comparison is with the last accepted value, so a slow ramp of up to 3 A per run passes
    // at once. From 10 A to 40 A, four readings are held back while the old average stays
    // published; the fifth fills the ring with 40. The five need not agree with each other, only
    // stay more than 3 A from 10.
    if (std::fabs(fLoad - g_stF.fFastLast) > 3.0f) {
        LOG_LC(IVRA_LOG_WRN, "L %.02f->%.02f P %.02f B %.02f %d", static_cast<double>(g_stF.fFastLast),
               static_cast<double>(fLoad), static_cast<double>(fRect), static_cast<double>(fBatt),
               static_cast<int>(g_stF.u16FastJumps));
        if (++g_stF.u16FastJumps > 4) {
            g_stF.u16FastJumps = 0;
            for (float &f : g_stF.afFast) {
                f = fLoad;
            }
            g_stF.u16FastIdx = 0;
            g_stF.fFastLast = fLoad;
        }
    } else {
        // One reading near the accepted value restarts the count, so the jumps must be
        // consecutive.
        g_stF.u16FastJumps = 0;
        g_stF.afFast[g_stF.u16FastIdx] = fLoad;
        g_stF.u16FastIdx = static_cast<u16>((g_stF.u16FastIdx + 1) % kFastRing);
        g_stF.fFastLast = fLoad;
    }
    float fValue = CalcAvgExceptMaxMin(g_stF.afFast, kFastRing);
    // Only small positive values are zeroed; a negative average is published as it is.
    if (fValue >= 0.0f && fValue < 0.3f) {
        fValue = 0.0f;
    }
    (void)EquipSetFloat(pSystem, 0x1111, fValue);
}

void SysTotalLoadStep(CSystemEquipment *pSystem)
{
    float fRect = 0.0f;
    float fBatt = 0.0f;
    float fLoad = 0.0f;
    switch (EquipGetU32(pSystem, 0x2444)) {
    case 0:
        if (GetPsuBattCurrent(pSystem, &fRect, &fBatt, 1) != 0) {
            /* the fast ring is emptied, as the fast step does */
            std::memset(g_stF.afFast, 0, sizeof(g_stF.afFast));
            (void)pSystem->SetSigInvalid(0x1102);
            return;
        }
        // The rectifier current is smoothed over its own ring before the subtraction, while the
        // battery current enters unsmoothed. A failed read above leaves this ring as it was.
        g_stF.afRect[g_stF.u16RectIdx] = fRect;
        g_stF.u16RectIdx = static_cast<u16>((g_stF.u16RectIdx + 1) % kRectRing);
        fRect = CalcAvgExceptMaxMin(g_stF.afRect, kRectRing);
        fLoad = fRect - fBatt - FuelCell(pSystem);
        if (fLoad < 0.0f) {
            fLoad = 0.0f;
        }
        break;
    case 1:
        fLoad = EquipGetFloat(pSystem, 0x1260, InvalidF());
        if (!Valid(fLoad)) {
            (void)pSystem->SetSigInvalid(0x1102);
            return;
        }
        break;
    default:
        break;
    }
    const float fStep = std::fabs(fLoad - g_stF.fLoadLast);
    // Same acceptance rule as the fast step, but twenty consecutive readings are needed. Jumps
    // between 3 A and 6 A are counted without a log line.
    if (fStep > 3.0f) {
        if (fStep > 6.0f) {
            LOG_LC(IVRA_LOG_ERR, "Curr:Load %.02f->%.02f Psu %.02f Batt %.02f cnt%d", static_cast<double>(g_stF.fLoadLast),
                   static_cast<double>(fLoad), static_cast<double>(fRect), static_cast<double>(fBatt),
                   static_cast<int>(g_stF.u16LoadJumps));
        }
        if (++g_stF.u16LoadJumps > 19) {
            g_stF.u16LoadJumps = 0;
            for (float &f : g_stF.afLoad) {
                f = fLoad;
            }
            g_stF.u16LoadIdx = 0;
            g_stF.fLoadLast = fLoad;
        }
    } else {
        g_stF.u16LoadJumps = 0;
        g_stF.afLoad[g_stF.u16LoadIdx] = fLoad;
        g_stF.u16LoadIdx = static_cast<u16>((g_stF.u16LoadIdx + 1) % kLoadRing);
        g_stF.fLoadLast = fLoad;
    }
    float fAvg = CalcAvgExceptMaxMin(g_stF.afLoad, kLoadRing);
    if (fAvg < 0.3f) {
        fAvg = 0.0f;
    }
    float fPresent = EquipGetFloat(pSystem, 0x1102, InvalidF());
    // With no valid value published yet, the average stands in for it, so the comparison below
    // sees no difference.
    if (!Valid(fPresent)) {
        fPresent = fAvg;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    const bool bRectFail = pManager != nullptr && EquipGetU32(First(pManager, kRectGroupType), 0x1021) == 1;
    const bool bTest = pManager != nullptr && EquipGetU32(First(pManager, kBattGroupType), 0x1053) == 1;
    float fOut = fPresent;
    // The published value is held while the average stays within 0.5 A: at 20.0, an average of
    // 20.4 changes nothing and 20.6 is taken. Status 1 in 0x1021 or 0x1053 switches the hold off.
    // An average of zero also passes at once, since otherwise a published 0.4 A would remain after
    // the load is gone.
    if (std::fabs(fPresent - fAvg) > 0.5f || bRectFail || bTest || std::fabs(fAvg) <= 1e-5f) {
        fOut = fAvg;
    }
    // The total is raised to the LLVD circuit's current when that is larger: 12 A against a total
    // of 10 A publishes 12 A.
    if (EquipGetU32(pSystem, 0x244A) == 1 && Valid(fOut)) {
        const float fLlvd = EquipGetFloat(pSystem, 0x125F, InvalidF());
        if (Valid(fLlvd) && fLlvd > fOut) {
            LOG_LC(IVRA_LOG_WRN, "curr:llvd %.02f tl load %.02f", static_cast<double>(fLlvd), static_cast<double>(fOut));
            fOut = fLlvd;
        }
    }
    (void)EquipSetFloat(pSystem, 0x1102, fOut);
}

void SysLlvdCurrentStep(CSystemEquipment *pSystem)
{
    // Leaving here, or on a failed sample below, keeps 0x125F and the ring unchanged.
    if (EquipGetU32(pSystem, 0x244A) == 0) {
        return;
    }
    if (DRV_AdcRead(ADC1_ID, g_stL.au16Block, static_cast<u16>(kBlockWords * 2)) < 0) {
        LOG_LC(IVRA_LOG_ERR, "Batt Curr A/D Sample Failed!");
        return;
    }
    const float *pfCoef = pSystem->GetAdCoef();
    // Words 16 to 19 are record 4 when records of four words are counted from 0. Only the low half
    // of the last word is the range code.
    const u32 m = Word(g_stL.au16Block, 16);
    const u32 r = Word(g_stL.au16Block, 17);
    const u32 z = Word(g_stL.au16Block, 18);
    const u32 k = Word(g_stL.au16Block, 19) & 0xFFFFu;
    /* range codes 0..5 have coefficients; any other is refused like a degenerate reference */
    const float fDivisor = (k <= 5) ? static_cast<float>(r) * pfCoef[5 + k] - static_cast<float>(z) : 0.0f;
    // This return also protects the next line, because a range code above 5 gives a divisor of 0
    // and never gets to index the coefficients.
    if (std::fabs(fDivisor) <= 1e-5f) {
        LOG_LC(IVRA_LOG_ERR, "Load Sample Curr's Divisor is zero!");
        return;
    }
    // The unsigned difference wraps and the cast restores its sign: m = 100 and z = 150 give -50,
    // so a reverse current comes out negative.
    const float fShuntMv = pfCoef[10 + k] * static_cast<float>(static_cast<i32>(m - z)) / fDivisor;
    float fRatedV = EquipGetFloat(pSystem, 0x2448);
    // A rated voltage of zero would divide by zero below, so 5 is used instead.
    if (std::fabs(fRatedV) <= 1e-5f) {
        fRatedV = 5.0f;
    }
    const float fRatedI = EquipGetFloat(pSystem, 0x2449);
    // Scales the shunt reading by the rating: 300 A at 5 with a reading of 2.5 gives 150 A. The
    // result is then limited to the rated current in both directions.
    float fCurrent = fRatedI * fShuntMv / fRatedV;
    if (fCurrent > fRatedI) {
        fCurrent = fRatedI;
    } else if (fCurrent < -fRatedI) {
        fCurrent = -fRatedI;
    }
    if (g_stL.u8Fill < kLlvdRing) {
        ++g_stL.u8Fill;
    }
    g_stL.afRing[g_stL.u8Idx] = fCurrent;
    g_stL.u8Idx = static_cast<u8>((g_stL.u8Idx + 1) % kLlvdRing);
    // Averaging only the filled slots keeps the zeros of an empty ring out of the first results.
    const float fAvg = CalcAvgExceptMaxMin(g_stL.afRing, g_stL.u8Fill);
    const float fPresent = EquipGetFloat(pSystem, 0x125F, InvalidF());
    // Changes of up to 0.5 A keep the published value, so the signal does not flicker.
    float fValue = (Valid(fPresent) && std::fabs(fAvg - fPresent) <= 0.5f) ? fPresent : fAvg;
    // The dead band grows with the rating and applies to both signs: at 300 A it is 1.5 A, so 1.4
    // and -1.4 both become 0.
    const float fBand = (fRatedI <= 220.0f) ? 1.0f : (fRatedI <= 320.0f) ? 1.5f : 2.0f;
    if (std::fabs(fValue) < fBand) {
        fValue = 0.0f;
    }
    (void)EquipSetFloat(pSystem, 0x125F, fValue);
}

void SysLoadCurrentInit()
{
    // Leaves g_stF alone, so the fast and total filters keep their contents.
    std::memset(&g_stL, 0, sizeof(g_stL));
}

void SysLoadCurrentResetForTest()
{
    std::memset(&g_stF, 0, sizeof(g_stF));
    std::memset(&g_stL, 0, sizeof(g_stL));
}
