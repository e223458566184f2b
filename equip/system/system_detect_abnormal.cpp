/*
 * Detection of an abnormal DC system: a bus voltage well below the voltage
 * the rectifiers are set to while nothing explains it (bit 0 of 0x241A), a
 * measured current far below zero (check A, bit 2) and a battery shunt
 * current above the battery's limit while charging (check B, bit 3). Each
 * bit is set after a raise time and cleared after a clear time; the alarms
 * 0x27F1 and 0x27F2 follow the bits.
 */
#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "system_equip.h"

// Every 20th call of DetectAbnormal runs a pass that measures the time since the previous pass and
// hands it to a voltage check and two current checks. Each check compares live signals, grows or
// resets its own raise and clear timers, and changes its bit in 0x241A once a timer reaches its
// limit. The upper four bits of m_u32AbnormalBits show what is true right now, while the lower
// four are copied from 0x241A after the checks have run. RefreshAbnormalFlag has its own call
// counter and reduces those delayed bits to a single 0 or 1 in 0x1330.
#define LOG_AB(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kEveryRuns = 20;
constexpr u16 kSigInfo = 0x241A;
constexpr u16 kRectType = 0x8002;
constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kBattGroupType = 0x8004;
constexpr u16 kSsuSummaryType = 0x8011;
constexpr u16 kSsuType = 0x8012;
// Timers stop growing here, far above the largest limit of 600, so a condition that lasts for days
// cannot push them up without bound.
constexpr float kTimerCap = 32767.0f;
// The live state masks are the 0x241A bits moved up by four: bit 0 pairs with 0x10, bit 2 with
// 0x40 and bit 3 with 0x80. A voltage fault that is present and already raised therefore reads
// 0x11.
constexpr u32 kStateVolt = 0x10;
constexpr u32 kStateCurrA = 0x40;
constexpr u32 kStateCurrB = 0x80;
constexpr u32 kBitVolt = 0;
constexpr u32 kBitCurrA = 2;
constexpr u32 kBitCurrB = 3;

bool ValidFloat(float f)
{
    u32 u32Raw;
    // The validity test works on the raw 32 bits, so they are copied as they are; a cast would
    // convert the number instead.
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

float InvalidFloat()
{
    const u32 u32Raw = IVRA_INVALID_FLOAT;
    float f;
    memcpy(&f, &u32Raw, 4);
    return f;
}

CIvraEquipmentBase *FirstOfType(u16 u16Type)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(u16Type, 1, &pEquip) != 0) {
        return nullptr;
    }
    // Indexes within a type start at 1, as in the rectifier loops below.
    return pEquip;
}

bool SsuPresent()
{
    CIvraEquipManager *pManager = GetEquipManager();
    return pManager != nullptr &&
           (pManager->GetTypeEquipNum(kSsuSummaryType) != 0 || pManager->GetTypeEquipNum(kSsuType) != 0);
}

/* A read of a 4-byte signal that counts its failures (a missing equipment fails too). */
template <typename T>
T ReadCounted(CIvraEquipmentBase *pEquip, u16 u16SigId, T preset, u32 *pu32Failed)
{
    T value = preset;
    // The null test must come first, because it keeps the call from going through a missing
    // equipment. On failure the preset is returned, not whatever the call may have left in value.
    // Callers share one counter over several reads and test it once.
    if (pEquip == nullptr || pEquip->GetSigValue(u16SigId, &value) != 0) {
        ++*pu32Failed;
        return preset;
    }
    return value;
}

/* 1 when any rectifier is limiting its current. */
u32 AnyRectLimiting()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 0;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(kRectType);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pRect = nullptr;
        if (pManager->GetEquipByTypeIndex(kRectType, n, &pRect) == 0 && EquipGetU32(pRect, 0x1014) == 1) {
            return 1;
        }
    }
    return 0;
}

/* The system runs normally: some rectifier works without limiting or alarms and the group
 * reports none of the states that explain a low bus. */
bool NormalOperation()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return false;
    }
    CIvraEquipmentBase *pGroup = FirstOfType(kRectGroupType);
    const u32 u32G25 = EquipGetU32(pGroup, 0x1025);
    const u32 u32G26 = EquipGetU32(pGroup, 0x1026);
    const u32 u32G27 = EquipGetU32(pGroup, 0x1027);
    bool bRectWorking = false;
    const u16 u16Num = pManager->GetTypeEquipNum(kRectType);
    for (u16 n = 1; n <= u16Num && !bRectWorking; ++n) {
        CIvraEquipmentBase *pRect = nullptr;
        if (pManager->GetEquipByTypeIndex(kRectType, n, &pRect) != 0 || pRect == nullptr) {
            continue;
        }
        u32 u32Limiting = 1;
        // A rectifier whose limiting state cannot be read does not count as working. One working
        // rectifier is enough, so the loop ends at the first.
        bRectWorking = pRect->GetSigValue(0x1014, &u32Limiting) == 0 && u32Limiting == 0 &&
                       !EquipAlarmActive(pRect, 0x0644) && !EquipAlarmActive(pRect, 0x0643) &&
                       !EquipAlarmActive(pRect, 0x0642);
    }
    return bRectWorking && u32G25 != 4 && u32G26 != 2 && u32G27 != 2;
}

void GrowTimer(float *pfTimer, float fStep)
{
    // The test comes before the addition, so a timer can pass the cap by at most one step.
    if (*pfTimer < kTimerCap) {
        *pfTimer += fStep;
    }
}

}  // namespace

// The caller's copy and the stored signal change together, and only when the bit really changes,
// so a timer that stays past its limit does not rewrite the setting on each pass. The word must be
// freshly read from 0x241A, as all its bits are written back.
void CSystemEquipment::SetInfoBit(u32 *pu32Word, u32 u32Bit)
{
    const u32 u32Mask = 1u << u32Bit;
    if ((*pu32Word & u32Mask) == 0) {
        *pu32Word |= u32Mask;
        (void)EquipSetU32(this, kSigInfo, *pu32Word);
    }
}

void CSystemEquipment::ClearInfoBit(u32 *pu32Word, u32 u32Bit)
{
    const u32 u32Mask = 1u << u32Bit;
    if ((*pu32Word & u32Mask) != 0) {
        *pu32Word &= ~u32Mask;
        (void)EquipSetU32(this, kSigInfo, *pu32Word);
    }
}

void CSystemEquipment::CheckAbnormalVoltage(float fDt)
{
    AbnormalTimers &t = m_stAbnVolt;
    u32 u32Info = EquipGetU32(this, kSigInfo);
    CIvraEquipmentBase *pBatt = FirstOfType(kBattGroupType);
    CIvraEquipmentBase *pRectGroup = FirstOfType(kRectGroupType);
    u32 u32Failed = 0;
    const u32 u32BattState = ReadCounted<u32>(pBatt, 0x202D, 0, &u32Failed);
    const u32 u32BattStatus = ReadCounted<u32>(pBatt, 0x208B, 0, &u32Failed);
    const u32 u32Batt3B = ReadCounted<u32>(pBatt, 0x203B, 0, &u32Failed);
    const float fBus = ReadCounted<float>(this, 0x1101, 0.0f, &u32Failed);
    const u32 u32CtlMode = ReadCounted<u32>(pRectGroup, 0x1013, 1, &u32Failed);
    const float fSet = ReadCounted<float>(pRectGroup, 0x2001, 0.0f, &u32Failed);
    const u32 u32Limiting = AnyRectLimiting();
    // Without trustworthy inputs the check is off: both timers restart and the raised bit is
    // dropped at once, without the 180 second clear time. The same happens when an SSU is present
    // or the control mode is not 1.
    if (u32BattState == IVRA_INVALID_U32 || !ValidFloat(fBus) || !ValidFloat(fSet) || u32CtlMode != 1 ||
        u32Failed != 0 || SsuPresent()) {
        t.fRaise = 0;
        t.fClear = 0;
        m_u32AbnormalBits &= ~kStateVolt;
        ClearInfoBit(&u32Info, kBitVolt);
        return;
    }
    const u32 u32G25 = EquipGetU32(pRectGroup, 0x1025);
    const u32 u32G26 = EquipGetU32(pRectGroup, 0x1026);
    const u32 u32G27 = EquipGetU32(pRectGroup, 0x1027);
    const u32 u32G21 = EquipGetU32(pRectGroup, 0x1021);
    const u32 u32G28 = EquipGetU32(pRectGroup, 0x1028);
    const u32 u32AcNull = EquipGetU32(this, 0x1130);
    const u32 u32S28 = EquipGetU32(this, 0x1128);
    const u32 u32S29 = EquipGetU32(this, 0x1129);
    LOG_AB(IVRA_LOG_INF, "%d %d %d %d %d %d %d %d %d %d %d %d %f %f", static_cast<int>(u32BattStatus),
           static_cast<int>(u32BattState), static_cast<int>(u32Limiting), static_cast<int>(u32Batt3B),
           static_cast<int>(u32G25), static_cast<int>(u32G26), static_cast<int>(u32G27), static_cast<int>(u32G21),
           static_cast<int>(u32S28), static_cast<int>(u32S29), static_cast<int>(u32AcNull), static_cast<int>(u32G28),
           static_cast<double>(fSet), static_cast<double>(fBus));
    // The OR of the twelve states is zero only when each of them is zero, so one non-zero state is
    // enough to explain a low bus and block the raise.
    const bool bQuiet = (u32BattState | u32BattStatus | u32Limiting | u32Batt3B | u32G25 | u32G26 | u32G27 | u32G28 |
                         u32G21 | u32S28 | u32S29 | u32AcNull) == 0;
    // Positive when the bus is below the set voltage. With 54.0 set, a bus at 52.0 gives 2.0 and
    // counts towards raising; a bus at 53.0 gives 1.0 and can count towards clearing.
    const float fDiff = fSet - fBus;
    if (bQuiet && fDiff >= 1.5f) {
        m_u32AbnormalBits |= kStateVolt;
        if (t.fRaise < kTimerCap) {
            // Records the inputs at error level shortly before the bit is raised. A pass that adds
            // more than 10 seconds can jump over this window.
            if (t.fRaise > 170.0f && t.fRaise < 180.0f) {
                LOG_AB(IVRA_LOG_ERR, "%d %d %d %d %d %d %d %d %d %d %d %d %f %f %f", static_cast<int>(u32BattStatus),
                       static_cast<int>(u32BattState), static_cast<int>(u32Limiting), static_cast<int>(u32Batt3B),
                       static_cast<int>(u32G25), static_cast<int>(u32G26), static_cast<int>(u32G27),
                       static_cast<int>(u32G21), static_cast<int>(u32S28), static_cast<int>(u32S29),
                       static_cast<int>(u32AcNull), static_cast<int>(u32G28), static_cast<double>(fSet),
                       static_cast<double>(fBus), static_cast<double>(t.fRaise));
            }
            t.fRaise += fDt;
        }
        t.fClear = 0;
    } else {
        m_u32AbnormalBits &= ~kStateVolt;
        // Clearing needs both a bus close to the set voltage and a normally working system.
        // NormalOperation is looser than bQuiet, since it rejects only certain group states.
        if (std::fabs(fDiff) < 1.5f && NormalOperation()) {
            GrowTimer(&t.fClear, fDt);
            t.fRaise = 0;
        } else {
            // Neither case is proven, for example a bus 2 V above the setting or a low bus with a
            // known cause. Both timers restart and the bit in 0x241A keeps its value.
            t.fRaise = 0;
            t.fClear = 0;
        }
    }
    if (t.fRaise >= 180.0f) {
        SetInfoBit(&u32Info, kBitVolt);
    }
    if (t.fClear >= 180.0f) {
        ClearInfoBit(&u32Info, kBitVolt);
    }
    LOG_AB(IVRA_LOG_INF, "SYS > VoltAbnSet:%.02f VoltAbnClr:%.02f SysDetectAbnorInfo:%#x", static_cast<double>(t.fRaise),
           static_cast<double>(t.fClear), static_cast<unsigned>(m_u32AbnormalBits));
}

void CSystemEquipment::CheckAbnormalCurrentA(float fStep)
{
    AbnormalTimers &t = m_stAbnCurrA;
    u32 u32Info = EquipGetU32(this, kSigInfo);
    CIvraEquipmentBase *pRectGroup = FirstOfType(kRectGroupType);
    CIvraEquipmentBase *pBatt = FirstOfType(kBattGroupType);
    const float fLlvd = EquipGetFloat(this, 0x125F);
    const float fLoad = EquipGetFloat(this, 0x1111);
    const u32 u32Rated = EquipGetU32(pRectGroup, 0x1005);
    const float fRect58 = EquipGetFloat(pRectGroup, 0x1058);
    const float fBatt39 = EquipGetFloat(pBatt, 0x1039);
    // A rated value of 0 must be refused, since the limit would become 0 and any load at or below
    // zero would match. fLlvd, fRect58 and fBatt39 take no part in the comparison, but an invalid
    // one still switches the check off.
    if (u32Rated == IVRA_INVALID_U32 || u32Rated == 0 || !ValidFloat(fLlvd) || !ValidFloat(fLoad) ||
        !ValidFloat(fBatt39) || !ValidFloat(fRect58) || SsuPresent()) {
        t.fRaise = 0;
        t.fClear = 0;
        m_u32AbnormalBits &= ~kStateCurrA;
        ClearInfoBit(&u32Info, kBitCurrA);
        return;
    }
    const float fLimit = 2.0f * static_cast<float>(u32Rated);
    const u32 u32G26 = EquipGetU32(pRectGroup, 0x1026);
    // With a rated value of 50 the limit is 100, so a load of -100 or lower counts while 0x1026 of
    // the group is 0.
    if (u32G26 == 0 && fLoad <= -fLimit) {
        m_u32AbnormalBits |= kStateCurrA;
        if (t.fRaise < kTimerCap) {
            if (t.fRaise > 170.0f && t.fRaise < 180.0f) {
                LOG_AB(IVRA_LOG_ERR, "%d %d %f %f %f %f", static_cast<int>(u32G26), static_cast<int>(u32Rated),
                       static_cast<double>(fRect58), static_cast<double>(fBatt39), static_cast<double>(fLoad),
                       static_cast<double>(t.fRaise));
            }
            t.fRaise += fStep;
        }
        t.fClear = 0;
    } else {
        m_u32AbnormalBits &= ~kStateCurrA;
        // Unlike the voltage check there is no undecided range: whatever does not raise counts
        // towards clearing.
        GrowTimer(&t.fClear, fStep);
        t.fRaise = 0;
    }
    if (t.fRaise >= 180.0f) {
        SetInfoBit(&u32Info, kBitCurrA);
    }
    if (t.fClear >= 180.0f) {
        ClearInfoBit(&u32Info, kBitCurrA);
    }
    LOG_AB(IVRA_LOG_INF, "SYS > CurrAbnSet:%.02f CurrAbnClr:%.02f SysAbnInfo:%#x", static_cast<double>(t.fRaise),
           static_cast<double>(t.fClear), static_cast<unsigned>(m_u32AbnormalBits));
}

void CSystemEquipment::CheckAbnormalCurrentB(float fStep)
{
    AbnormalTimers &t = m_stAbnCurrB;
    CIvraEquipmentBase *pBatt = FirstOfType(kBattGroupType);
    float fCapacity = 0;
    float fMax = 0;
    const float fCoef = EquipGetFloat(pBatt, 0x21B0);
    if (pBatt != nullptr) {
        const u32 u32Mode = EquipGetU32(pBatt, 0x1071);
        // Mode 0 and mode 1 take the capacity from different signals; any other mode gives an
        // invalid capacity, which turns the check off below.
        fCapacity = (u32Mode == 0) ? EquipGetFloat(pBatt, 0x10C0) : (u32Mode == 1) ? EquipGetFloat(pBatt, 0x2002)
                                                                                   : InvalidFloat();
        fMax = InvalidFloat();
        const u32 u32Shunts = EquipGetU32(pBatt, 0x2100);
        // Shunt currents lie at consecutive ids from 0x10B8. The bound of 0x100 ends the loop at
        // 0x11B7 however large the count is.
        for (u32 j = 0; j < u32Shunts && j < 0x100; ++j) {
            const float fCur = EquipGetFloat(pBatt, static_cast<u16>(0x10B8 + j), InvalidFloat());
            // fMax starts invalid rather than 0, so the first valid reading is taken even if it is
            // negative. If no shunt gives a valid value, fMax stays invalid and the check is
            // switched off.
            if (ValidFloat(fCur) && (!ValidFloat(fMax) || fCur > fMax)) {
                fMax = fCur;
            }
        }
    }
    u32 u32Info = EquipGetU32(this, kSigInfo);
    if (!ValidFloat(fCapacity) || !ValidFloat(fCoef) || !ValidFloat(fMax) || SsuPresent()) {
        t.fRaise = 0;
        t.fClear = 0;
        m_u32AbnormalBits &= ~kStateCurrB;
        ClearInfoBit(&u32Info, kBitCurrB);
        return;
    }
    const float fLimit = fCapacity * fCoef;
    const u32 u32Charging = EquipGetU32(this, 0x1120);
    // A capacity of 200 with a coefficient of 0.1 gives a limit of 20, so the largest shunt
    // current must exceed 30 while charging.
    if (u32Charging == 1 && fMax > fLimit + 10.0f) {
        m_u32AbnormalBits |= kStateCurrB;
        if (t.fRaise < kTimerCap) {
            if (t.fRaise > 590.0f && t.fRaise < 600.0f) {
                LOG_AB(IVRA_LOG_ERR, "%d %f %f %f %f %f", static_cast<int>(u32Charging), static_cast<double>(fLimit),
                       static_cast<double>(fMax), static_cast<double>(fCapacity), static_cast<double>(fCoef),
                       static_cast<double>(t.fRaise));
            }
            t.fRaise += fStep;
        }
        t.fClear = 0;
    } else {
        m_u32AbnormalBits &= ~kStateCurrB;
        t.fRaise = 0;
    }
    // Clearing needs a current below the limit itself, charging or not. With a limit of 20, a
    // current of 25 restarts both timers and leaves the bit as it was; this gap of 10 keeps the
    // bit from flickering.
    if (fLimit > fMax) {
        m_u32AbnormalBits &= ~kStateCurrB;
        GrowTimer(&t.fClear, fStep);
    } else {
        t.fClear = 0;
    }
    if (t.fRaise >= 600.0f) {
        SetInfoBit(&u32Info, kBitCurrB);
    }
    // Raising takes 600 but clearing only 2, so a single pass can be enough to clear.
    if (t.fClear >= 2.0f) {
        ClearInfoBit(&u32Info, kBitCurrB);
    }
    LOG_AB(IVRA_LOG_INF, "SYS > CurrAbnSet:%.02f CurrAbnClr:%.02f SysAbnInfo:%#x", static_cast<double>(t.fRaise),
           static_cast<double>(t.fClear), static_cast<unsigned>(m_u32AbnormalBits));
}

void CSystemEquipment::DetectAbnormal()
{
    if (++m_u32DetectRuns < kEveryRuns) {
        return;
    }
    m_u32DetectRuns = 0;
    /* 1: only the battery types the checks know */
    const u32 u32Type = EquipGetU32(this, 0x2022, 1);
    if (u32Type != 1 && u32Type != 3 && u32Type != 4 && u32Type != 5) {
        (void)EquipSetU32(this, kSigInfo, 0);
        return;
    }
    /* 2, 3: the multiple of the current checks and the time since the previous pass */
    const u32 u32Mult = EquipGetU32(this, 0x2129, 1);
    const u32 u32Now = GetMillSecNow();
    float fDt = 0;
    // The first pass has no earlier time and gives 0, so no timer moves. The unsigned subtraction
    // survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32 ms, or 0.032 s. A difference
    // that is negative as a signed number also gives 0.
    if (m_bDetectHaveMs && static_cast<s32>(u32Now - m_u32DetectLastMs) > 0) {
        fDt = static_cast<float>(u32Now - m_u32DetectLastMs) * 0.001f;
    }
    m_u32DetectLastMs = u32Now;
    m_bDetectHaveMs = true;
    /* 4 */
    const float fStep = static_cast<float>(u32Mult) * fDt;
    // The voltage check gets real seconds, the current checks get seconds times the multiple. With
    // a multiple of 10, check B reaches 600 after 60 real seconds; with 0 the current timers do
    // not advance.
    CheckAbnormalVoltage(fDt);
    CheckAbnormalCurrentA(fStep);
    CheckAbnormalCurrentB(fStep);
    /* 5: a condition present at this moment */
    const u32 u32Any = (m_u32AbnormalBits & 0xF0u) != 0 ? 1u : 0u;
    // This signal follows the live conditions without any delay, so it can be 1 long before a bit
    // appears in 0x241A. It is written only when it differs.
    if (u32Any != EquipGetU32(this, 0x2453)) {
        (void)EquipSetU32(this, 0x2453, u32Any);
    }
    /* 6: the state word with the bits of the setting */
    m_u32AbnormalBits = (m_u32AbnormalBits & 0xF0u) | (EquipGetU32(this, kSigInfo) & 0x0Fu);
    (void)EquipSetU32(this, 0x129F, m_u32AbnormalBits);
    LOG_AB(IVRA_LOG_INF, "Ab St %#x", static_cast<unsigned>(m_u32AbnormalBits));
}

// Since this counter is separate from the one in DetectAbnormal, 0x1330 can lag behind a change of
// 0x241A by up to 20 calls.
void CSystemEquipment::RefreshAbnormalFlag()
{
    if (++m_u32FlagRuns < kEveryRuns) {
        return;
    }
    m_u32FlagRuns = 0;
    (void)EquipSetU32(this, 0x1330, ((EquipGetU32(this, kSigInfo) & 0xFu) != 0) ? 1u : 0u);
}
