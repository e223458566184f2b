/*
 * The battery group's sampler (equipment-manager task only; one group
 * instance exists, so the filters and debounce counters are process-wide).
 */
#include "batt_group_sampler.h"

#include <cmath>
#include <cstring>

#include "batt_group_equip.h"
#include "drv_adc.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "system_equip.h"

#define LOG_SMP(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kEvery = 10;
constexpr u32 kStrings = BATT_STRING_MAX;
constexpr u32 kShunts = BATT_SHUNT_MAX;
constexpr u32 kShuntRing = 5;
constexpr u32 kTotalRing = 15;
constexpr u32 kBlockWords = 56;
constexpr u32 kWordChannel0 = 24;
constexpr u32 kChanAcb = 7;
constexpr u32 kChanComm = 25;
constexpr u32 kChanGnd = 27;
constexpr u32 kChanRef = 28;
constexpr u32 kCalRefFactor = 10;
constexpr u32 kCalRefVoltage = 15;
constexpr float kDefaultDivider = 21.408163f;
constexpr float kEps = 0.00001f;
constexpr u32 kInvalidU32 = 0xFFFFFFFFu;
constexpr u32 kInvalidS32 = 0x7FFFFFFFu;
constexpr u16 kSysType = 0x8001;
constexpr u16 kStringType = BATT_STRING_TYPE;
constexpr u16 kCabinetType = 0x8022;
constexpr u16 kTcucType = 0x8023;
constexpr float kTempMax = 200.0f;
constexpr float kTempMin = -300.0f;
constexpr float kNoMax = -9999.0f;
constexpr float kNoMin = 9999.0f;

/* Members of the group instance: cleared when the group is made. */
struct Members {
    u16 u16AdCycle;
    u16 u16StateCycle;
    u16 au16Block[kBlockWords * 2];
    float aafShuntRing[kShunts][kShuntRing];
    u8 au8ShuntCount[kShunts];
    u8 au8ShuntIdx[kShunts];
    float afTotalRing[kTotalRing];
    u8 u8TotalCount;
    u8 u8TotalIdx;
    u32 u32ControlMode;
    u32 u32Sensor1State;
    u32 u32Sensor2State;
    u32 u32Sensor2Enabled;
    u32 u32Sensor1Enabled;
    float fTemp1;
    float fTemp2;
    u32 u32FuseChannels;
    u32 u32MidChannels;
    u32 au32PresentSeen[kStrings];
    u32 au32PrevPresent[kStrings];
};

/* Process-wide state: 0 with the program. */
struct Statics {
    u32 au32CommFlag[2];
    float aafHoldRing[kShunts][kShuntRing];
    u8 au8HoldCount[kShunts];
    u8 au8HoldIdx[kShunts];
    u8 au8Hold[kShunts];
    u32 au32Absent[kStrings];
    u32 au32ZeroCap[kStrings];
    u8 u8MidDebounce;
    u8 u8CellDebounce;
    u32 u32AdReads;
};

Members g_stM;
Statics g_stS;

bool ValidF(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

float InvalidF()
{
    float f;
    memcpy(&f, &kInvalidU32, 4);
    return f;
}

u16 Sig(u16 u16Base, u32 u32Offset) { return static_cast<u16>(u16Base + u32Offset); }

/* The per-string signal of string i: strings 1..6 in the first range, 7..12 in the second. */
u16 StringSig(u16 u16First, u16 u16Second, u32 i) { return (i < 6) ? Sig(u16First, i) : Sig(u16Second, i - 6); }
u16 MidSig(u32 i) { return StringSig(0x1003, 0x10D2, i); }
u16 PresentSig(u32 i) { return StringSig(0x1015, 0x10D8, i); }
u16 MidImbSig(u32 i) { return StringSig(0x101B, 0x10DE, i); }
u16 MissingSig(u32 i) { return StringSig(0x1021, 0x10E4, i); }
u16 Missing2Sig(u32 i) { return StringSig(0x103A, 0x10EA, i); }

/* A count held in a float setting, cut to 0..12. */
u32 CountOf(float f)
{
    if (!(f > 0.0f)) {
        return 0;
    }
    return (f >= static_cast<float>(kStrings)) ? kStrings : static_cast<u32>(f);
}

u32 Min(u32 a, u32 b) { return (a < b) ? a : b; }

u32 Word(const u16 *pu16Block, u32 u32Word)
{
    const u8 *p = reinterpret_cast<const u8 *>(pu16Block) + u32Word * sizeof(u32);
    u32 u32Value = 0;
    IVRA_GetU32LE(&p, &u32Value);
    return u32Value;
}

u32 Channel(const u16 *pu16Block, u32 u32Channel) { return Word(pu16Block, kWordChannel0 + u32Channel); }

i32 ReadBlock(u16 *pu16Block)
{
    ++g_stS.u32AdReads;
    return DRV_AdcRead(ADC1_ID, pu16Block, static_cast<u16>(kBlockWords * 2));
}

u16 FlexSamples(u32 u32Kind, u32 u32Count, u32 *pu32Values, u32 *pu32Orders, u8 *pu8Positions)
{
    ++g_stS.u32AdReads;
    return FlexGetSampleValue(u32Kind, u32Count, pu32Values, pu32Orders, pu8Positions);
}

/* The reference divisor D = factor x REF - GND from unsigned samples. */
float Divisor(float fFactor, u32 u32Ref, u32 u32Gnd)
{
    return fFactor * static_cast<float>(u32Ref) - static_cast<float>(u32Gnd);
}

/* Reference voltage (mV) x divider x (sample - GND, signed) / D / 1000. */
float Convert(float fRefMv, float fDivider, u32 u32Sample, u32 u32Gnd, float fDivisor)
{
    const i32 i32Diff = static_cast<i32>(u32Sample - u32Gnd);
    return fRefMv * fDivider * static_cast<float>(i32Diff) / fDivisor / 1000.0f;
}

CSystemEquipment *SystemEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kSysType, 1, &pSystem) != 0) {
        return nullptr;
    }
    /* type 0x8001 is made only by the system factory */
    return static_cast<CSystemEquipment *>(pSystem);
}

/* Divider coefficient of a channel position: positions 0..5 entries 1..6, 18..23 entries 7..12. */
float PositionDivider(u32 u32Pos)
{
    u32 u32Entry = 0;
    if (u32Pos <= 5) {
        u32Entry = 1 + u32Pos;
    } else if (u32Pos >= 18 && u32Pos <= 23) {
        u32Entry = 7 + (u32Pos - 18);
    } else {
        return kDefaultDivider;
    }
    CSystemEquipment *pSystem = SystemEquip();
    return (pSystem == nullptr) ? kDefaultDivider : pSystem->GetDivider().afCoef[u32Entry];
}

float DividerEntry(u32 u32Entry)
{
    CSystemEquipment *pSystem = SystemEquip();
    return (pSystem == nullptr || u32Entry >= SYS_DIVIDER_COEF_NUM) ? kDefaultDivider
                                                                      : pSystem->GetDivider().afCoef[u32Entry];
}

CIvraEquipmentBase *Instance(u16 u16Type, u32 u32N)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(u16Type, static_cast<u16>(u32N), &pEquip) != 0) {
        return nullptr;
    }
    return pEquip;
}

u16 TypeNum(u16 u16Type)
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager == nullptr) ? 0 : pManager->GetTypeEquipNum(u16Type);
}

/* Signal first + (k mod m) of battery cabinet k / m, m = 0x1024 of the first cabinet.
 * false without a cabinet or a usable m. */
bool CabinetValue(u32 k, u16 u16First, float *pfValue)
{
    CIvraEquipmentBase *pFirst = Instance(kCabinetType, 1);
    if (pFirst == nullptr) {
        return false;
    }
    const u32 m = EquipGetU32(pFirst, 0x1024, 0);
    if (m == 0 || m == kInvalidU32) {
        return false;
    }
    CIvraEquipmentBase *pCab = Instance(kCabinetType, k / m + 1);
    if (pCab == nullptr) {
        return false;
    }
    *pfValue = EquipGetFloat(pCab, Sig(u16First, k % m), 0.0f);
    return true;
}

float TrimmedMean(const float *pf, u32 n) { return CalcAvgExceptMaxMin(pf, n); }

void SetLatchBit(CBattGroupEquipment *pGroup, u16 u16Sig, u32 u32Mask, bool bSet)
{
    const u32 u32Old = EquipGetU32(pGroup, u16Sig);
    const u32 u32New = bSet ? (u32Old | u32Mask) : (u32Old & ~u32Mask);
    if (u32New != u32Old) {
        (void)EquipSetU32(pGroup, u16Sig, u32New);
    }
}

/* ---- A/D cycle ---- */

void AcbAndCommonMode(CBattGroupEquipment *pGroup)
{
    u16 au16Block[kBlockWords * 2];
    if (ReadBlock(au16Block) < 0) {
        return;
    }
    const float *pfCal = pGroup->GetAdCoef();
    const u32 u32Gnd = Channel(au16Block, kChanGnd);
    const u32 u32Ref = Channel(au16Block, kChanRef);
    const float fD = Divisor(pfCal[kCalRefFactor], u32Ref, u32Gnd);
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_WRN, "ACB Volt Sample Disivor is Zero! ");
    } else {
        const float fV = Convert(pfCal[kCalRefVoltage], kDefaultDivider, Channel(au16Block, kChanAcb), u32Gnd, fD);
        (void)EquipSetU32(pGroup, 0x1057, (fV > 6.0f) ? 1u : 0u);
    }
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_WRN, "Comm Mode Volt Sample Disivor is Zero! ");
        return;
    }
    for (u32 m = 0; m < 2; ++m) {
        const u32 u32Sample = Channel(au16Block, kChanComm + m);
        const float fV = Convert(pfCal[kCalRefVoltage], 41.0f, u32Sample, u32Gnd, fD);
        (void)EquipSetFloat(pGroup, Sig(0x1058, m), fV);
        const u32 u32Flag = (std::fabs(fV) > 0.5f) ? 1u : 0u;
        if (u32Flag != g_stS.au32CommFlag[m]) {
            LOG_SMP(IVRA_LOG_WRN, "CommVolt[%d]= %f,REF=%d,GND=%d,COMM=%d,Coef=%f", static_cast<int>(m + 1),
                    static_cast<double>(fV), static_cast<int>(u32Ref), static_cast<int>(u32Gnd),
                    static_cast<int>(u32Sample), static_cast<double>(pfCal[kCalRefVoltage]));
            g_stS.au32CommFlag[m] = u32Flag;
        }
    }
}

void HoldReset(u32 j) { g_stS.au8Hold[j] = 0; }

float HoldStableCurrent(u32 j, float fA, float fPrev)
{
    g_stS.aafHoldRing[j][g_stS.au8HoldIdx[j]] = fA;
    if (g_stS.au8HoldCount[j] < kShuntRing) {
        ++g_stS.au8HoldCount[j];
    }
    g_stS.au8HoldIdx[j] = static_cast<u8>((g_stS.au8HoldIdx[j] + 1) % kShuntRing);
    ++g_stS.au8Hold[j];
    if (g_stS.au8Hold[j] <= 29) {
        return fPrev;
    }
    g_stS.au8Hold[j] = 0;
    return TrimmedMean(g_stS.aafHoldRing[j], g_stS.au8HoldCount[j]);
}

bool FuelCellShunt(CBattGroupEquipment *pGroup, u32 j)
{
    u32 u32FuelCell = 0;
    (void)pGroup->GetSysSig(0x2454, &u32FuelCell);
    return (EquipGetU32(pGroup, 0x2121) & (1u << j)) != 0 && u32FuelCell == 1;
}

float PreviousPublished(CBattGroupEquipment *pGroup, u32 j)
{
    return EquipGetFloat(pGroup, FuelCellShunt(pGroup, j) ? 0x10F7 : Sig(0x10A0, j), InvalidF());
}

/* The 5-sample ring and the hold filter; sets the average A. */
float FilterShuntCurrent(CBattGroupEquipment *pGroup, u32 j, float fI, float *pfAvg)
{
    if (std::fabs(EquipGetFloat(pGroup, 0x1058)) > 0.5f || std::fabs(EquipGetFloat(pGroup, 0x1059)) > 0.5f) {
        fI = 0.0f;
    }
    g_stM.aafShuntRing[j][g_stM.au8ShuntIdx[j]] = fI;
    if (g_stM.au8ShuntCount[j] < kShuntRing) {
        ++g_stM.au8ShuntCount[j];
    }
    g_stM.au8ShuntIdx[j] = static_cast<u8>((g_stM.au8ShuntIdx[j] + 1) % kShuntRing);
    const float fA = TrimmedMean(g_stM.aafShuntRing[j], g_stM.au8ShuntCount[j]);
    *pfAvg = fA;
    const float fPrev = PreviousPublished(pGroup, j);
    if (ValidF(fPrev) && std::fabs(fA - fPrev) <= 0.5f) {
        return HoldStableCurrent(j, fA, fPrev);
    }
    HoldReset(j);
    return fA;
}

void PublishShuntCurrent(CBattGroupEquipment *pGroup, u32 j, float fR, float fI, float fA, float fRated)
{
    const float fPrev = PreviousPublished(pGroup, j);
    fR = BattApplyCurrentDeadBand(fR, fPrev, fRated);
    u32 u32FuelCell = 0;
    (void)pGroup->GetSysSig(0x2454, &u32FuelCell);
    if (u32FuelCell == 0) {
        (void)pGroup->SetSigInvalid(0x10F8);
        (void)pGroup->SetSigInvalid(0x10F6);
        (void)pGroup->SetSigInvalid(0x10F7);
    }
    const u32 n = EquipGetU32(pGroup, 0x2100);
    const bool bPublished = (n == 1 && j == 0 && EquipGetU32(pGroup, 0x2001) != 0) ||
                            (n >= 2 && j < n && pGroup->GetConnected(j) == 1);
    if (bPublished) {
        (void)EquipSetFloat(pGroup, Sig(0x10B8, j), fI);
        (void)EquipSetFloat(pGroup, Sig(0x10B2, j), fA);
        (void)EquipSetFloat(pGroup, Sig(0x10A0, j), fR);
        return;
    }
    (void)pGroup->SetSigInvalid(Sig(0x10B8, j));
    (void)pGroup->SetSigInvalid(Sig(0x10B2, j));
    (void)pGroup->SetSigInvalid(Sig(0x10A0, j));
    if (FuelCellShunt(pGroup, j)) {
        (void)EquipSetFloat(pGroup, 0x10F8, fI);
        (void)EquipSetFloat(pGroup, 0x10F6, fA);
        (void)EquipSetFloat(pGroup, 0x10F7, fR);
    }
}

/* One shunt: 0, or the step that ended it. */
u16 SampleShunt(CBattGroupEquipment *pGroup, u32 j)
{
    if (ReadBlock(g_stM.au16Block) < 0) {
        LOG_SMP(IVRA_LOG_ERR, "Batt Curr A/D Sample Fail");
        return 1;
    }
    const float *pfCal = pGroup->GetAdCoef();
    const u32 s = Word(g_stM.au16Block, 4 * j);
    const u32 r = Word(g_stM.au16Block, 4 * j + 1);
    const u32 g = Word(g_stM.au16Block, 4 * j + 2);
    /* range codes select calibration entries 5 + k and 10 + k: a code above 5
     * has no coefficients and is refused like a degenerate reference */
    const u32 k = Word(g_stM.au16Block, 4 * j + 3);
    const float fD = (k <= 5) ? Divisor(pfCal[k + 5], r, g) : 0.0f;
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_WRN, "Batt Sample Curr's Divisor is zero!");
        return 2;
    }
    const float fU = pfCal[k + 10] * static_cast<float>(static_cast<i32>(s - g)) / fD;
    const float fUr = EquipGetFloat(pGroup, 0x2032);
    const float fIr = EquipGetFloat(pGroup, 0x2033);
    if (std::fabs(fUr) <= kEps) {
        LOG_SMP(IVRA_LOG_ERR, "Shunt Coef !");
        return 3;
    }
    float fI = fU * fIr / fUr;
    LOG_SMP(IVRA_LOG_WRN, "SH %.02f %.02f", static_cast<double>(fUr), static_cast<double>(fIr));
    LOG_SMP(IVRA_LOG_WRN, "M %d %.02f %.02f %d %d %d", static_cast<int>(j), static_cast<double>(fI),
            static_cast<double>(pfCal[k + 5]), static_cast<int>(s), static_cast<int>(r), static_cast<int>(g));
    const float fLimit = std::fabs(fIr);
    if (fI > fLimit) {
        fI = fLimit;
    } else if (fI < -fLimit) {
        fI = -fLimit;
    }
    float fA = 0.0f;
    const float fR = FilterShuntCurrent(pGroup, j, fI, &fA);
    PublishShuntCurrent(pGroup, j, fR, fI, fA, fIr);
    return 0;
}

void ShuntCurrents(CBattGroupEquipment *pGroup)
{
    for (u32 j = 0; j < kShunts; ++j) {
        const u16 u16Ret = SampleShunt(pGroup, j);
        if (u16Ret != 0) {
            LOG_SMP(IVRA_LOG_DBG, "##### Return ERR [%d]", static_cast<int>(u16Ret));
        }
    }
}

}  // namespace

u16 SyncSigValue(CBattGroupEquipment *pGroup, u16 u16Link, u16 u16Target, u32 u32Type, u32 *pu32Place)
{
    if (u32Type != IVRA_TYPE_U32 && u32Type != IVRA_TYPE_FLOAT) {
        LOG_SMP(IVRA_LOG_DBG, "SyncSigValue err,val type %d", static_cast<int>(u32Type));
        return 1;
    }
    if (SystemEquip() == nullptr) {
        return 1;
    }
    u32 u32Id = 0;
    u32 u32Value = 0;
    u16 u16Ret = pGroup->GetSigValue(u16Link, &u32Id);
    u16Ret = static_cast<u16>(u16Ret + pGroup->GetSysSig(static_cast<u16>(u32Id), &u32Value));
    u16Ret = static_cast<u16>(u16Ret + pGroup->SetSigValue(u16Target, &u32Value));
    *pu32Place = u32Value;
    return u16Ret;
}

namespace {

bool TemperatureLimited(float *pf)
{
    if (*pf > kTempMax) {
        *pf = kTempMax;
    } else if (*pf < kTempMin) {
        *pf = kTempMin;
    }
    return true;
}

/* TCUs of the type in 0x106C: the largest valid candidate; false when none. */
bool TcuSource(CBattGroupEquipment *pGroup, float *pfValue)
{
    u32 u32Type = 0;
    u32 u32Sig = 0;
    bool bFound = false;
    i32 i32Max = 0;
    if (pGroup->GetSigValue(0x106C, &u32Type) == 0 && pGroup->GetSigValue(0x106D, &u32Sig) == 0) {
        const u16 u16Num = TypeNum(static_cast<u16>(u32Type));
        for (u16 n = 1; n <= u16Num; ++n) {
            CIvraEquipmentBase *pTcu = Instance(static_cast<u16>(u32Type), n);
            if (pTcu == nullptr) {
                continue;
            }
            const u32 u32Mode = EquipGetU32(pTcu, 0x1001);
            u32 au32Cand[2] = {kInvalidS32, kInvalidS32};
            if (u32Mode != 1) {
                au32Cand[0] = EquipGetU32(pTcu, 0x100A, kInvalidS32);
            }
            if (u32Mode != 0) {
                au32Cand[1] = EquipGetU32(pTcu, static_cast<u16>(u32Sig), kInvalidS32);
            }
            for (u32 u32Cand : au32Cand) {
                if (u32Cand == kInvalidS32) {
                    continue;
                }
                const i32 i32Value = static_cast<i32>(u32Cand);
                if (!bFound || i32Value > i32Max) {
                    i32Max = i32Value;
                }
                bFound = true;
            }
        }
    }
    *pfValue = static_cast<float>(i32Max);
    (void)TemperatureLimited(pfValue);
    LOG_SMP(IVRA_LOG_DBG, "tcu sen st[%d][%0.2f]", bFound ? 0 : 1, static_cast<double>(*pfValue));
    return bFound;
}

/* Cabinets of the type in 0x10F2: the largest valid float of the signal in 0x10F3. */
bool CabinetSource(CBattGroupEquipment *pGroup, float *pfValue)
{
    u32 u32Type = 0;
    u32 u32Sig = 0;
    bool bFound = false;
    float fMax = 0.0f;
    if (pGroup->GetSigValue(0x10F2, &u32Type) == 0 && pGroup->GetSigValue(0x10F3, &u32Sig) == 0) {
        const u16 u16Num = TypeNum(static_cast<u16>(u32Type));
        for (u16 n = 1; n <= u16Num; ++n) {
            const float f = EquipGetFloat(Instance(static_cast<u16>(u32Type), n), static_cast<u16>(u32Sig), InvalidF());
            if (ValidF(f) && (!bFound || f > fMax)) {
                fMax = f;
                bFound = true;
            }
        }
    }
    *pfValue = fMax;
    (void)TemperatureLimited(pfValue);
    LOG_SMP(IVRA_LOG_DBG, "batt Cab st[%d][%0.2f]", bFound ? 0 : 1, static_cast<double>(*pfValue));
    return bFound;
}

/* TCUC units whose 0x1119 is 1: the largest and smallest selected temperature. */
bool TcucSource(float *pfMax, float *pfMin)
{
    float fMax = kNoMax;
    float fMin = kNoMin;
    bool bMax = false;
    bool bMin = false;
    const u16 u16Num = TypeNum(kTcucType);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pTcuc = Instance(kTcucType, n);
        const u32 u32On = EquipGetU32(pTcuc, 0x1119);
        LOG_SMP(IVRA_LOG_INF, "Cabnit[%d]:%d", static_cast<int>(n), static_cast<int>(u32On));
        if (u32On != 1) {
            continue;
        }
        const u32 u32Sel = EquipGetU32(pTcuc, 0x1117);
        if (u32Sel > 1) {
            continue;
        }
        const float f = EquipGetFloat(pTcuc, (u32Sel == 0) ? 0x1118 : 0x1012, InvalidF());
        if (!ValidF(f)) {
            continue;
        }
        if (f > fMax) {
            fMax = f;
            bMax = true;
        }
        if (f < fMin) {
            fMin = f;
            bMin = true;
        }
    }
    LOG_SMP(IVRA_LOG_INF, "Max:%f, Min:%f, Invalid:%f", static_cast<double>(fMax), static_cast<double>(fMin),
            static_cast<double>(kNoMax));
    if (bMax && bMin) {
        (void)TemperatureLimited(&fMax);
        (void)TemperatureLimited(&fMin);
    }
    *pfMax = fMax;
    *pfMin = fMin;
    const bool bValid = bMax && bMin;
    LOG_SMP(IVRA_LOG_DBG, "tcuc sen st[%d][%f][%f]", bValid ? 0 : 1, static_cast<double>(fMax),
            static_cast<double>(fMin));
    return bValid;
}

void Temperatures(CBattGroupEquipment *pGroup)
{
    if (SystemEquip() == nullptr) {
        return;
    }
    SyncSigValFromSysEquip(pGroup);
    u32 u32Id = 0;
    if (g_stM.u32Sensor2Enabled == 1 && pGroup->GetSigValue(0x1065, &u32Id) == 0) {
        float f = InvalidF();
        (void)pGroup->GetSysSig(static_cast<u16>(u32Id), &f);
        (void)EquipSetFloat(pGroup, 0x1002, f);
        g_stM.fTemp2 = f;
    } else {
        (void)pGroup->SetSigInvalid(0x1002);
    }
    if (g_stM.u32Sensor1Enabled == 1 && pGroup->GetSigValue(0x1064, &u32Id) == 0) {
        float f = InvalidF();
        (void)pGroup->GetSysSig(static_cast<u16>(u32Id), &f);
        (void)EquipSetFloat(pGroup, 0x1001, f);
        g_stM.fTemp1 = f;
    } else {
        (void)pGroup->SetSigInvalid(0x1001);
    }
    float fTcu = 0.0f;
    const bool bTcu = TcuSource(pGroup, &fTcu);
    float fCab = 0.0f;
    const bool bCab = CabinetSource(pGroup, &fCab);
    float fTcucMax = 0.0f;
    float fTcucMin = 0.0f;
    const bool bTcuc = TcucSource(&fTcucMax, &fTcucMin);
    float fMax = kNoMax;
    float fMin = kNoMin;
    u32 u32Count = 0;
    auto widen = [&](float fHigh, float fLow) {
        ++u32Count;
        fMax = (fHigh > fMax) ? fHigh : fMax;
        fMin = (fLow < fMin) ? fLow : fMin;
    };
    if (bTcu) {
        widen(fTcu, fTcu);
    }
    if (bTcuc) {
        widen(fTcucMax, fTcucMin);
    }
    if (g_stM.u32Sensor1State == 0 && g_stM.u32Sensor1Enabled == 1 && ValidF(g_stM.fTemp1)) {
        widen(g_stM.fTemp1, g_stM.fTemp1);
    }
    if (g_stM.u32Sensor2State == 0 && g_stM.u32Sensor2Enabled == 1 && ValidF(g_stM.fTemp2)) {
        widen(g_stM.fTemp2, g_stM.fTemp2);
    }
    if (bCab) {
        widen(fCab, fCab);
    }
    if (u32Count > 0) {
        (void)EquipSetFloat(pGroup, 0x1060, fMax);
        (void)EquipSetFloat(pGroup, 0x106E, fMin);
    } else {
        (void)pGroup->SetSigInvalid(0x1060);
        (void)pGroup->SetSigInvalid(0x106E);
    }
    LOG_SMP(IVRA_LOG_DBG, "#####BTEMPen[%d] TEMP2en[%d] BTEMP[%.02f] TEMP2[%.02f] TCU[%.02f] Max[%0.2f] Min[%.02f]",
            static_cast<int>(g_stM.u32Sensor1Enabled), static_cast<int>(g_stM.u32Sensor2Enabled),
            static_cast<double>(g_stM.fTemp1), static_cast<double>(g_stM.fTemp2), static_cast<double>(fTcu),
            static_cast<double>(fMax), static_cast<double>(fMin));
}

void FuseVoltages(CBattGroupEquipment *pGroup)
{
    u32 n = 0;
    (void)FlexGetChannelNum(1, &n);
    if (n > kStrings) {
        LOG_SMP(IVRA_LOG_DBG, "Get Invalid Batt Fuse Num[%d]! ", static_cast<int>(n));
        n = kStrings;
    }
    g_stM.u32FuseChannels = n;
    pGroup->SetFuseChannels(n);
    u32 au32Values[kStrings + 2] = {};
    u32 au32Orders[kStrings + 2] = {};
    u8 au8Pos[kStrings + 2] = {};
    (void)FlexSamples(1, n + 2, au32Values, au32Orders, au8Pos);
    const float *pfCal = pGroup->GetAdCoef();
    const u32 u32Gnd = au32Values[n];
    const float fD = Divisor(pfCal[kCalRefFactor], au32Values[n + 1], u32Gnd);
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_WRN, "BattFuse Sample Disivor is Zero!");
        return;
    }
    const u32 b = CountOf(EquipGetFloat(pGroup, 0x2120));
    for (u32 i = 0; i < kStrings; ++i) {
        float fValue = 0.0f;
        if (i < n && std::fabs(pGroup->FuseCapacity(i)) > kEps) {
            if (i < b) {
                const float fDiv = PositionDivider(au8Pos[i]);
                LOG_SMP(IVRA_LOG_WRN, "BF divi coef%d %f", static_cast<int>(i), static_cast<double>(fDiv));
                fValue = Convert(pfCal[kCalRefVoltage], fDiv, au32Values[i], u32Gnd, fD);
            } else if (!CabinetValue(i - b, 0x1041, &fValue)) {
                fValue = 0.0f;
            }
        }
        (void)EquipSetFloat(pGroup, Sig(0x1009, i), fValue);
    }
}

void MidpointVoltages(CBattGroupEquipment *pGroup)
{
    u32 n = 0;
    (void)FlexGetChannelNum(3, &n);
    n = Min(n, kStrings);
    g_stM.u32MidChannels = n;
    u32 au32Values[kStrings + 2] = {};
    u32 au32Orders[kStrings + 2] = {};
    u8 au8Pos[kStrings + 2] = {};
    (void)FlexSamples(3, n + 2, au32Values, au32Orders, au8Pos);
    const float *pfCal = pGroup->GetAdCoef();
    const u32 u32Gnd = au32Values[n];
    const float fD = Divisor(pfCal[kCalRefFactor], au32Values[n + 1], u32Gnd);
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_WRN, "Sample Disivor is Zero");
        return;
    }
    const u32 b = CountOf(EquipGetFloat(pGroup, 0x2120));
    const u32 c = Min(n, EquipGetU32(pGroup, 0x1070));
    for (u32 i = 0; i < kStrings; ++i) {
        float fValue = 0.0f;
        if (i < c && std::fabs(pGroup->FuseCapacity(i)) > kEps) {
            if (i < b) {
                const float fDiv = PositionDivider(au8Pos[i]);
                LOG_SMP(IVRA_LOG_WRN, "Mid divi coef%d %f", static_cast<int>(i), static_cast<double>(fDiv));
                fValue = Convert(pfCal[kCalRefVoltage], fDiv, au32Values[i], u32Gnd, fD);
            } else if (!CabinetValue(i - b, 0x1031, &fValue)) {
                fValue = 0.0f;
            } else if (!ValidF(fValue)) {
                continue;   /* an invalid cabinet value leaves the midpoint for this cycle */
            }
        }
        (void)EquipSetFloat(pGroup, MidSig(i), fValue);
        LOG_SMP(IVRA_LOG_DBG, "BM%d %.02f", static_cast<int>(i + 1), static_cast<double>(fValue));
    }
}

void CellVoltages(CBattGroupEquipment *pGroup)
{
    u16 au16Block[kBlockWords * 2];
    const i32 i32Ret = ReadBlock(au16Block);
    if (i32Ret < 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "BattCellVolt DRV_AdcRead Error Code %d", static_cast<int>(i32Ret));
        return;
    }
    const float *pfCal = pGroup->GetAdCoef();
    const u32 u32Gnd = Channel(au16Block, kChanGnd);
    const float fD = Divisor(pfCal[kCalRefFactor], Channel(au16Block, kChanRef), u32Gnd);
    if (std::fabs(fD) <= kEps) {
        LOG_SMP(IVRA_LOG_ERR, "Sample Disivor is Zero");
        return;
    }
    const u32 u32Count = EquipGetU32(pGroup, 0x1070);
    float afTap[6] = {};
    for (u32 s = 0; s < 2; ++s) {
        if (s >= u32Count || std::fabs(pGroup->FuseCapacity(s)) <= kEps) {
            continue;
        }
        for (u32 q = 0; q < 3; ++q) {
            const u32 e = 3 * s + q;
            const u32 u32Chan = (e < 2) ? 4 + e : 16 + e;
            afTap[e] = Convert(pfCal[kCalRefVoltage], DividerEntry(5 + e), Channel(au16Block, u32Chan), u32Gnd, fD);
        }
    }
    for (u32 e = 0; e < 6; ++e) {
        LOG_SMP(IVRA_LOG_DBG, "CCCellVolt[%d][%.02f]", static_cast<int>(e), static_cast<double>(afTap[e]));
    }
    for (u32 i = 0; i < kStrings; ++i) {
        (void)EquipSetFloat(pGroup, MidSig(i), (i == 0) ? afTap[1] : (i == 1) ? afTap[4] : 0.0f);
    }
    float fV = 0.0f;
    const bool bSystem = pGroup->GetSysSig(0x1101, &fV) == 0;
    auto block = [](float f) { return (std::fabs(f) < 2.0f) ? 0.0f : f; };
    for (u32 s = 0; s < 2; ++s) {
        const float *pfTap = &afTap[3 * s];
        const float afBlock[4] = {
            (std::fabs(pfTap[0]) < 2.0f) ? 0.0f : block(fV - pfTap[0]),
            block(pfTap[0] - pfTap[1]),
            block(pfTap[1] - pfTap[2]),
            block(pfTap[2]),
        };
        for (u32 q = 0; q < 4; ++q) {
            if (q == 0 && !bSystem) {
                continue;
            }
            (void)EquipSetFloat(pGroup, Sig(0x1041, 4 * s + q), afBlock[q]);
        }
    }
}

/* The sum S of averages against the previous total T: the 15-ring within 2.5 A. */
float FilterTotalCurrent(float fS, float fT, float fRated)
{
    if (std::fabs(fS - fT) <= 2.5f) {
        g_stM.afTotalRing[g_stM.u8TotalIdx] = fS;
        if (g_stM.u8TotalCount < kTotalRing) {
            ++g_stM.u8TotalCount;
        }
        g_stM.u8TotalIdx = static_cast<u8>((g_stM.u8TotalIdx + 1) % kTotalRing);
        return BattApplyCurrentDeadBand(TrimmedMean(g_stM.afTotalRing, g_stM.u8TotalCount), fT, fRated);
    }
    g_stM.u8TotalCount = 0;
    g_stM.u8TotalIdx = 0;
    return fS;
}

void LogRet(u16 u16Ret)
{
    if (u16Ret != 0) {
        LOG_SMP(IVRA_LOG_DBG, "##### Return ERR [%d]", static_cast<int>(u16Ret));
    }
}

void TotalCurrent(CBattGroupEquipment *pGroup)
{
    const u32 u32Shunts = Min(EquipGetU32(pGroup, 0x2100), kShunts);
    float fPublished = 0.0f;
    float fAvg = 0.0f;
    float fInst = 0.0f;
    for (u32 j = 0; j < u32Shunts; ++j) {
        float fP = InvalidF();
        LogRet(pGroup->GetSigValue(Sig(0x10A0, j), &fP));
        if (!ValidF(fP)) {
            continue;
        }
        float fA = 0.0f;
        float fI = 0.0f;
        LogRet(pGroup->GetSigValue(Sig(0x10B2, j), &fA));
        LogRet(pGroup->GetSigValue(Sig(0x10B8, j), &fI));
        fPublished += fP;
        fAvg += fA;
        fInst += fI;
    }
    float fT = InvalidF();
    LogRet(pGroup->GetSigValue(0x1029, &fT));
    const float fResult = FilterTotalCurrent(fAvg, fT, EquipGetFloat(pGroup, 0x2033));
    LogRet(EquipSetFloat(pGroup, 0x1029, fResult));
    LogRet(EquipSetFloat(pGroup, 0x1039, fAvg));
    LogRet(EquipSetFloat(pGroup, 0x1040, fInst));
    (void)fPublished;
}

void DischargeCapacity(CBattGroupEquipment *pGroup)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    const PerfValueKey stKey = {pGroup->GetEquipId(), 0x3013, 31, 3}   /* value type 3: float */;
    float fValue = 0.0f;
    u32 u32Start = 0;
    if (pPerf->GetValue(&stKey, &fValue, &u32Start) == 0) {
        (void)EquipSetFloat(pGroup, 0x10FC, fValue);
    }
}

/* ---- string-state cycle ---- */

bool Present(CBattGroupEquipment *pGroup, u32 i) { return EquipGetU32(pGroup, PresentSig(i)) == 1; }

void ClearImbalanceLatches(CBattGroupEquipment *pGroup, u32 i, bool bMissing)
{
    if (bMissing) {
        SetLatchBit(pGroup, 0x20EB, 1u << i, false);
    }
    SetLatchBit(pGroup, 0x20FD, 1u << i, false);
    if (i < 2) {
        SetLatchBit(pGroup, 0x2116, 0xFu << (4 * i), false);
    }
}

void Presence(CBattGroupEquipment *pGroup)
{
    for (u32 i = 0; i < kStrings; ++i) {
        const u32 p = EquipGetU32(pGroup, PresentSig(i));
        if (p == 1) {
            SetLatchBit(pGroup, 0x20EB, 1u << i, false);
            g_stM.au32PresentSeen[i] = 1;
            g_stS.au32Absent[i] = 0;
        } else {
            if (g_stS.au32Absent[i] < 10) {
                ++g_stS.au32Absent[i];
            }
            if (g_stS.au32Absent[i] >= 10) {
                ClearImbalanceLatches(pGroup, i, false);
            }
        }
        if (std::fabs(pGroup->FuseCapacity(i)) <= kEps) {
            g_stM.au32PresentSeen[i] = 0;
            if (g_stS.au32ZeroCap[i] < 3) {
                ++g_stS.au32ZeroCap[i];
            }
            if (g_stS.au32ZeroCap[i] >= 3) {
                ClearImbalanceLatches(pGroup, i, true);
            }
        }
        if (p != g_stM.au32PrevPresent[i]) {
            LOG_SMP(IVRA_LOG_WRN, "B%d Est %d BM %.02f", static_cast<int>(i), static_cast<int>(p),
                    static_cast<double>(EquipGetFloat(pGroup, MidSig(i))));
        }
        g_stM.au32PrevPresent[i] = p;
    }
}

void MissingStates(CBattGroupEquipment *pGroup)
{
    const u32 L = Min(g_stM.u32MidChannels, EquipGetU32(pGroup, 0x1070));
    u32 k = 0;
    for (u32 i = 0; i < kStrings; ++i) {
        if (i >= L) {
            const u32 u32Cabinet = EquipGetU32(Instance(kCabinetType, k / 4 + 1), 0x1030);
            (void)EquipSetU32(pGroup, MissingSig(i), (u32Cabinet >> ((k % 4) + 16)) & 1u);
            ++k;
            continue;
        }
        if (std::fabs(pGroup->FuseCapacity(i)) <= kEps) {
            (void)EquipSetU32(pGroup, MissingSig(i), 0);
            (void)EquipSetU32(pGroup, Missing2Sig(i), 0);
            continue;
        }
        const u32 p = EquipGetU32(pGroup, PresentSig(i));
        const bool bLatched = (EquipGetU32(pGroup, 0x20EB) & (1u << i)) != 0;
        if ((p == 0 && g_stM.au32PresentSeen[i] == 1) || bLatched) {
            (void)EquipSetU32(pGroup, MissingSig(i), 1);
            (void)EquipSetU32(pGroup, Missing2Sig(i), 1);
        } else if (p == 1) {
            (void)EquipSetU32(pGroup, MissingSig(i), 0);
            (void)EquipSetU32(pGroup, Missing2Sig(i), 0);
            SetLatchBit(pGroup, 0x20EB, 1u << i, false);
        } else {
            (void)EquipSetU32(pGroup, MissingSig(i), 0);
        }
        pGroup->ResetStringLatch(i);
    }
}

void LowVoltageMask(CBattGroupEquipment *pGroup, u32 u32Mode)
{
    const u32 u32Count = EquipGetU32(pGroup, 0x1070);
    u32 u32Mask = 0;
    if (u32Mode == 1) {
        for (u32 s = 0; s < Min(u32Count, 2); ++s) {
            if (std::fabs(pGroup->FuseCapacity(s)) <= kEps) {
                continue;
            }
            for (u32 q = 0; q < 4; ++q) {
                if (EquipGetFloat(pGroup, Sig(0x1041, 4 * s + q)) < 8.0f) {
                    u32Mask |= 1u << s;
                }
            }
        }
    } else {
        for (u32 i = 0; i < Min(u32Count, kStrings); ++i) {
            if (std::fabs(pGroup->FuseCapacity(i)) > kEps && EquipGetFloat(pGroup, MidSig(i)) < 8.0f) {
                u32Mask |= 1u << i;
            }
        }
        LOG_SMP(IVRA_LOG_DBG, "Ab %d", static_cast<int>(u32Mask));
    }
    (void)EquipSetU32(pGroup, 0x1051, u32Mask);
}

/* The shared debounce decision: 1 or 0 for the flag, 2 to keep it. */
u32 Decide(CBattGroupEquipment *pGroup, u8 *pu8Counter, u16 u16FuseBreak, u16 u16Threshold, float fVoltage,
           float fNominal, bool *pbDecided)
{
    *pbDecided = true;
    if (EquipGetU32(pGroup, 0x2080) == 1) {
        *pu8Counter = 0;
        return 0;
    }
    if (u16FuseBreak == 1) {
        if (*pu8Counter < 3) {
            ++*pu8Counter;
        }
        if (*pu8Counter >= 3) {
            return 0;
        }
        *pbDecided = false;
        return 2;
    }
    *pu8Counter = 0;
    float fT = 0.0f;
    const u16 u16Ret = pGroup->GetSigValue(u16Threshold, &fT);
    if (u16Ret != 0) {
        LOG_SMP(IVRA_LOG_ERR, "Get Volt Imbalance Pont err %d", static_cast<int>(u16Ret));
        *pbDecided = false;
        return 2;
    }
    if (u16Threshold == 0x20FC) {
        LOG_SMP(IVRA_LOG_DBG, "MMMid Imbalance almvolt %.02f", static_cast<double>(fT));
    }
    return (std::fabs(fNominal - fVoltage) > fT / 100.0f * fNominal) ? 1u : 0u;
}

void MidpointImbalance(CBattGroupEquipment *pGroup)
{
    for (u32 b = 0; b < 8; ++b) {
        (void)EquipSetU32(pGroup, Sig(0x1049, b), 0);
    }
    if (EquipGetU32(pGroup, 0x2116) != 0) {
        (void)EquipSetU32(pGroup, 0x2116, 0);
    }
    float fV = 0.0f;
    if (SystemEquip() == nullptr || pGroup->GetSysSig(0x1101, &fV) != 0) {
        return;
    }
    const float fHalf = fV / 2.0f;
    for (u32 i = 0; i < kStrings; ++i) {
        if (!Present(pGroup, i)) {
            (void)EquipSetU32(pGroup, MidImbSig(i), 0);
            continue;
        }
        u16 u16Alarm = 0;
        (void)GetBattStringSig(pGroup, i, 0x2A0C, &u16Alarm, 1);
        const u32 u32Bit = 1u << i;
        if (u16Alarm == 1) {
            SetLatchBit(pGroup, 0x20FD, u32Bit, true);
            LOG_SMP(IVRA_LOG_DBG, "++++ index %d", static_cast<int>(i));
        } else {
            const u32 u32Latch = EquipGetU32(pGroup, 0x20FD);
            LOG_SMP(IVRA_LOG_DBG, "++++ sigval %d", static_cast<int>(u32Latch));
            if ((u32Latch & u32Bit) != 0) {
                (void)EquipSetU32(pGroup, MidImbSig(i), 1);
            } else {
                u16 u16FuseBreak = 0;
                (void)GetBattStringSig(pGroup, i, 0x100C, &u16FuseBreak, 0);
                bool bDecided = false;
                const u32 u32Flag = Decide(pGroup, &g_stS.u8MidDebounce, u16FuseBreak, 0x20FC,
                                           EquipGetFloat(pGroup, MidSig(i)), fHalf, &bDecided);
                if (bDecided) {
                    (void)EquipSetU32(pGroup, MidImbSig(i), u32Flag);
                }
            }
        }
        if ((EquipGetU32(pGroup, 0x20E9) & u32Bit) != 0) {
            if (u16Alarm != 1) {
                SetLatchBit(pGroup, 0x20FD, u32Bit, false);
                SetLatchBit(pGroup, 0x20E9, u32Bit, false);
            }
            (void)EquipSetU32(pGroup, MidImbSig(i), 0);
        }
    }
}

void CellImbalance(CBattGroupEquipment *pGroup)
{
    for (u32 i = 0; i < kStrings; ++i) {
        (void)EquipSetU32(pGroup, MidImbSig(i), 0);
    }
    if (EquipGetU32(pGroup, 0x20FD) != 0) {
        (void)EquipSetU32(pGroup, 0x20FD, 0);
    }
    float fV = 0.0f;
    if (SystemEquip() == nullptr || pGroup->GetSysSig(0x1101, &fV) != 0) {
        return;
    }
    const float fNominal = fV / 4.0f;
    const u32 u32Count = EquipGetU32(pGroup, 0x1070);
    for (u32 s = 0; s < 2; ++s) {
        if (s >= u32Count || !Present(pGroup, s) || std::fabs(pGroup->FuseCapacity(s)) <= kEps) {
            for (u32 q = 0; q < 4; ++q) {
                (void)EquipSetU32(pGroup, Sig(0x1049, 4 * s + q), 0);
            }
            continue;
        }
        u16 u16FuseBreak = 0;
        (void)GetBattStringSig(pGroup, s, 0x100C, &u16FuseBreak, 0);
        for (u32 q = 0; q < 4; ++q) {
            const u32 b = 4 * s + q;
            const u32 u32Bit = 1u << b;
            u16 u16Alarm = 0;
            (void)GetBattStringSig(pGroup, s, Sig(0x2A21, q), &u16Alarm, 1);
            if (u16Alarm == 1) {
                SetLatchBit(pGroup, 0x2116, u32Bit, true);
            } else if ((EquipGetU32(pGroup, 0x2116) & u32Bit) != 0) {
                (void)EquipSetU32(pGroup, Sig(0x1049, b), 1);
            } else {
                bool bDecided = false;
                const u32 u32Flag = Decide(pGroup, &g_stS.u8CellDebounce, u16FuseBreak, 0x2090,
                                           EquipGetFloat(pGroup, Sig(0x1041, b)), fNominal, &bDecided);
                if (bDecided) {
                    (void)EquipSetU32(pGroup, Sig(0x1049, b), u32Flag);
                }
            }
            if ((EquipGetU32(pGroup, 0x2117) & u32Bit) != 0) {
                if (u16Alarm != 1) {
                    SetLatchBit(pGroup, 0x2116, u32Bit, false);
                    SetLatchBit(pGroup, 0x2117, u32Bit, false);
                }
                (void)EquipSetU32(pGroup, Sig(0x1049, b), 0);
            }
        }
    }
}

void FuseOverVoltage(CBattGroupEquipment *pGroup)
{
    u32 u32Result = 0;
    for (u32 i = 0; i < Min(g_stM.u32FuseChannels, kStrings); ++i) {
        if (std::fabs(pGroup->FuseCapacity(i)) <= kEps) {
            continue;
        }
        const float f = EquipGetFloat(pGroup, Sig(0x1009, i), InvalidF());
        if (!ValidF(f)) {
            break;
        }
        if (std::fabs(f) > 63.0f) {
            u32Result = 1;
            break;
        }
    }
    (void)EquipSetU32(pGroup, 0x20C0, u32Result);
}

void FuseBreakSummary(CBattGroupEquipment *pGroup)
{
    u32 u32Broken = 0;
    for (u32 i = 0; i < Min(g_stM.u32FuseChannels, kStrings); ++i) {
        if (std::fabs(pGroup->FuseCapacity(i)) > kEps && EquipGetU32(pGroup, Sig(0x102D, i)) == 1) {
            ++u32Broken;
        }
    }
    u32 u32Summary = 0;
    if (u32Broken != 0) {
        u32Summary = (u32Broken == EquipGetU32(pGroup, 0x2001)) ? 2u : 1u;
    }
    (void)EquipSetU32(pGroup, 0x102A, u32Summary);
}

}  // namespace

float BattApplyCurrentDeadBand(float fX, float fPrev, float fRated)
{
    float fFirst = 2.0f;
    float fSecond = 2.5f;
    if (fRated <= 220.0f) {
        fFirst = 1.0f;
        fSecond = 1.5f;
    } else if (fRated <= 320.0f) {
        fFirst = 1.5f;
        fSecond = 2.0f;
    }
    const float fAbs = std::fabs(fX);
    if (fAbs < fFirst || (std::fabs(fPrev) <= kEps && fAbs <= fSecond)) {
        return 0.0f;
    }
    return fX;
}

u16 GetBattStringSig(CBattGroupEquipment *pGroup, u32 u32String, u16 u16Id, u16 *pu16Out, u8 u8Alarm)
{
    *pu16Out = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    const u32 u32Num = EquipGetU32(pGroup, 0x2001);
    for (u32 n = 1; n <= u32Num; ++n) {
        CIvraEquipmentBase *pString = nullptr;
        if (pManager->GetEquipByTypeIndex(kStringType, static_cast<u16>(n), &pString) != 0 || pString == nullptr) {
            LOG_SMP(IVRA_LOG_DBG, "get instance err");
            return 1;
        }
        EquipInfo stInfo{};
        if (pString->GetEquipInfo(&stInfo) != 0 || stInfo.u16Ordinal != u32String + 1) {
            continue;
        }
        if (u8Alarm == 1) {
            u16 u16State = 0;
            if (pString->GetAlarmSigValue(u16Id, &u16State) == 0) {
                *pu16Out = u16State;
            }
        } else {
            u32 u32Value = 0;
            if (pString->GetSigValue(u16Id, &u32Value) == 0) {
                *pu16Out = static_cast<u16>(u32Value & 0xFFFFu);
            }
        }
        return 0;
    }
    return 0;
}

void SyncSigValFromSysEquip(CBattGroupEquipment *pGroup)
{
    struct Copy {
        u16 u16Link;
        u16 u16Target;
        u32 *pu32Place;
    };
    const Copy astCopies[] = {
        {0x1063, 0x1061, &g_stM.u32ControlMode},    {0x106A, 0x1027, &g_stM.u32Sensor1State},
        {0x106B, 0x1028, &g_stM.u32Sensor2State},   {0x1067, 0x1069, &g_stM.u32Sensor2Enabled},
        {0x1066, 0x1068, &g_stM.u32Sensor1Enabled},
    };
    for (u32 i = 0; i < sizeof(astCopies) / sizeof(astCopies[0]); ++i) {
        if (SyncSigValue(pGroup, astCopies[i].u16Link, astCopies[i].u16Target, IVRA_TYPE_U32,
                         astCopies[i].pu32Place) != 0) {
            LOG_SMP(IVRA_LOG_ERR, "SyncSigValFromSysEquip err [%d]", static_cast<int>(i));
        }
    }
}

void SampleBattAd(CBattGroupEquipment *pGroup)
{
    if (++g_stM.u16AdCycle < kEvery) {
        return;
    }
    g_stM.u16AdCycle = 0;
    AcbAndCommonMode(pGroup);
    ShuntCurrents(pGroup);
    Temperatures(pGroup);
    FuseVoltages(pGroup);
    if (EquipGetU32(pGroup, 0x208F) == 1) {
        CellVoltages(pGroup);
    } else {
        MidpointVoltages(pGroup);
    }
    TotalCurrent(pGroup);
    DischargeCapacity(pGroup);
}

void UpdateBattStringStates(CBattGroupEquipment *pGroup)
{
    if (++g_stM.u16StateCycle < kEvery) {
        return;
    }
    g_stM.u16StateCycle = 0;
    Presence(pGroup);
    MissingStates(pGroup);
    const u32 u32Mode = EquipGetU32(pGroup, 0x208F);
    LowVoltageMask(pGroup, u32Mode);
    if (u32Mode == 1) {
        CellImbalance(pGroup);
    } else {
        MidpointImbalance(pGroup);
    }
    FuseOverVoltage(pGroup);
    FuseBreakSummary(pGroup);
}

u32 BattSamplerAdReads() { return g_stS.u32AdReads; }

void BattSamplerClearPresentSeen(u32 u32String)
{
    if (u32String < kStrings) {
        g_stM.au32PresentSeen[u32String] = 0;
    }
}

void BattSamplerResetMembers() { std::memset(&g_stM, 0, sizeof(g_stM)); }

void BattSamplerResetStatics()
{
    std::memset(&g_stS, 0, sizeof(g_stS));
    std::memset(&g_stM, 0, sizeof(g_stM));
}
