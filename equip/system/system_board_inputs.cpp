/*
 * Sense inputs and board supplies of the system equipment (equipment-manager
 * task only).
 */
#include "system_board_inputs.h"

#include <cmath>

#include "drv_adc.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "system_equip.h"

namespace {

// Evaluates the sense channels and the board's supply rails and writes the results as system
// signals. The load-fuse and breaker steps fetch samples together with a ground and a reference
// sample, which FindReferences picks out by order number, and scale against these two. The supply
// step reads its ADC channels directly and also watches the system voltage; its low-voltage count
// is the one state kept between calls.
constexpr u32 kCoefRefFactor = 10;
constexpr u32 kCoefRefVoltage = 15;
constexpr u32 kKindLoadFuse = 2;
// Orders above this belong to the references. The limit also keeps the shift in the fuse mask
// within 32 bits.
constexpr u32 kMaxFuseOrder = 23;
constexpr u32 kBreakerEntries = 3;   /* one channel of the kind and the two references */
constexpr u16 kBattGroupType = 0x8004;
constexpr u16 kSigBattDisconnected = 0x2080;
constexpr u16 kSigSystemVoltage = 0x1101;

u8 g_u8LowVoltageCount = 0;

/* Entries of the orders of GND (24) and REF (25); false when either is missing. The
 * fixed channels come last, so the search runs from the end: a channel of the kind
 * whose own order is 24 or 25 is never taken for a reference. */
bool FindReferences(const u32 *pu32Values, const u32 *pu32Orders, u32 u32Count, u32 *pu32Gnd, u32 *pu32Ref)
{
    bool bGnd = false;
    bool bRef = false;
    // Counts down on an unsigned index: the test comes before the decrement, so entry 0 is visited
    // and the loop ends without wrapping. An empty list returns false.
    for (u32 i = u32Count; i-- > 0;) {
        if (pu32Orders[i] == FLEX_FIXED_ORDER_B && !bRef) {
            *pu32Ref = pu32Values[i];
            bRef = true;
        } else if (pu32Orders[i] == FLEX_FIXED_ORDER_A && !bGnd) {
            *pu32Gnd = pu32Values[i];
            bGnd = true;
        }
    }
    return bGnd && bRef;
}

}  // namespace

// Scales the sample linearly between ground and the corrected reference. With factor 1, ground 100
// and reference 1100, a sample of 600 gives half of coefficient 15 times 0.0214.
double SysChannelVoltage(u32 u32Sample, u32 u32Gnd, u32 u32Ref, const float afAdCoef[PRODUCT_AD_COEF_NUM])
{
    const double dRef = static_cast<double>(u32Ref) * static_cast<double>(afAdCoef[kCoefRefFactor]);
    // Both tests must come before the formula: the unsigned difference would wrap for a sample
    // below ground, and the divisor has to be positive.
    if (u32Sample < u32Gnd || dRef <= static_cast<double>(u32Gnd)) {
        return 0.0;
    }
    return static_cast<double>(afAdCoef[kCoefRefVoltage]) * 0.02140816307067871 *
           static_cast<double>(u32Sample - u32Gnd) / (dRef - static_cast<double>(u32Gnd));
}

void SysLoadFuseStep(CSystemEquipment *pSystem)
{
    u32 u32Num = 0;
    // On this and the next two exits 0x1162 keeps its last mask, unlike the breaker step, which
    // writes zeros when it cannot read.
    if (FlexGetChannelNum(kKindLoadFuse, &u32Num) != 0 || u32Num == 0 || u32Num >= 24) {
        return;
    }
    /* at most 23 channels and the two references: fixed room, no allocation */
    u32 au32Values[FLEX_CHANNEL_NUM] = {};
    u32 au32Orders[FLEX_CHANNEL_NUM] = {};
    const u32 u32Count = u32Num + 2;
    if (FlexGetSampleValue(kKindLoadFuse, u32Count, au32Values, au32Orders, nullptr) != 0) {
        return;
    }
    u32 u32Gnd = 0;
    u32 u32Ref = 0;
    if (!FindReferences(au32Values, au32Orders, u32Count, &u32Gnd, &u32Ref)) {
        return;
    }
    // Rebuilt from nothing on each run. Orders 1 and 3 above 6 V give 0x2 + 0x8 = 0xA.
    u32 u32Mask = 0;
    // The references are walked as well, but their orders 24 and 25 fail the limit and set no bit.
    for (u32 i = 0; i < u32Count; ++i) {
        const double dVolts = SysChannelVoltage(au32Values[i], u32Gnd, u32Ref, pSystem->GetAdCoef());
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "L %d %.02fV", static_cast<int>(i), dVolts);
        if (std::fabs(dVolts) > 1e-5 && au32Orders[i] <= kMaxFuseOrder && dVolts > 6.0) {
            u32Mask |= (1u << au32Orders[i]);
        }
    }
    (void)EquipSetU32(pSystem, 0x1162, u32Mask);
}

void SysBreakerSenseStep(CSystemEquipment *pSystem, u32 u32Kind, u16 u16StateSig, u16 u16PresentSig)
{
    u32 u32Num = 0;
    u32 au32Values[kBreakerEntries] = {};
    u32 au32Orders[kBreakerEntries] = {};
    u32 u32Gnd = 0;
    u32 u32Ref = 0;
    // The order of the tests matters: samples are fetched only when the kind has a channel, and
    // searched only when the fetch succeeded.
    if (FlexGetChannelNum(u32Kind, &u32Num) != 0 || u32Num == 0 ||
        FlexGetSampleValue(u32Kind, kBreakerEntries, au32Values, au32Orders, nullptr) != 0 ||
        !FindReferences(au32Values, au32Orders, kBreakerEntries, &u32Gnd, &u32Ref)) {
        (void)EquipSetU32(pSystem, u16StateSig, 0);
        (void)EquipSetU32(pSystem, u16PresentSig, 0);
        return;
    }
    (void)EquipSetU32(pSystem, u16PresentSig, 1);
    const float *pfCoef = pSystem->GetAdCoef();
    const double dDivisor = static_cast<double>(pfCoef[kCoefRefFactor]) * static_cast<double>(u32Ref) -
                            static_cast<double>(u32Gnd);
    // Stays 0 when the divisor is practically zero, although presence has already been written as
    // 1.
    u32 u32State = 0;
    if (std::fabs(dDivisor) > 1e-5) {
        /* the first entry is the kind's channel; signed difference against ground */
        const double dVolts = static_cast<double>(pfCoef[kCoefRefVoltage]) * 0.02140816326530612 *
                              static_cast<double>(static_cast<i32>(au32Values[0] - u32Gnd)) / dDivisor;
        u32State = (dVolts <= 6.0) ? 1u : 0u;
    }
    (void)EquipSetU32(pSystem, u16StateSig, u32State);
}

void SysBoardSupplyStep(CSystemEquipment *pSystem)
{
    /* a read error (-1) is taken as an unsigned reading: far out of range */
    const double d5V = static_cast<double>(static_cast<u32>(DRV_AdcReadChannel(ADC0_ID, 8))) * 5.0 / 1000.0;
    const double d12V = static_cast<double>(static_cast<u32>(DRV_AdcReadChannel(ADC0_ID, 9))) * 21.0 / 1000.0;
    (void)EquipSetFloat(pSystem, 0x1177, static_cast<float>(d5V));
    (void)EquipSetFloat(pSystem, 0x1178, static_cast<float>(d12V));
    u32 u32Disconnected = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pGroup = nullptr;
    if (pManager != nullptr && pManager->GetEquipByTypeIndex(kBattGroupType, 1, &pGroup) == 0) {
        u32Disconnected = EquipGetU32(pGroup, kSigBattDisconnected);
    }
    // While the battery group reports this signal, a low system voltage is not counted, and
    // counting starts again from 0 afterwards.
    if (u32Disconnected != 0) {
        g_u8LowVoltageCount = 0;
    } else if (EquipGetFloat(pSystem, kSigSystemVoltage) < 30.0f) {
        // Held at 50, because a u8 that kept counting would wrap to 0 and drop the fault.
        if (g_u8LowVoltageCount < SYS_SUPPLY_LOW_COUNT_MAX) {
            ++g_u8LowVoltageCount;
        }
    } else {
        g_u8LowVoltageCount = 0;
    }
    // Low system voltage needs 50 runs in a row, while a rail out of range acts at once. The
    // limits themselves are still good: exactly 6.0 or 4.0 V is no fault.
    const bool bFault = g_u8LowVoltageCount > 49 || d5V > 6.0 || d5V < 4.0 || d12V > 15.0 || d12V < 9.0;
    (void)EquipSetU32(pSystem, 0x1161, bFault ? 1u : 0u);
}

void SysBoardInputsResetForTest() { g_u8LowVoltageCount = 0; }
