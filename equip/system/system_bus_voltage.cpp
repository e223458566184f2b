/*
 * Bus voltage and SPD states from the A/D block, once per second
 * (equipment-manager task only).
 */
#include "system_bus_voltage.h"

#include <cstring>

#include "drv_adc.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "system_equip.h"

namespace {

// Reads one block from the second converter and derives the bus voltage and two SPD states from
// it. SysAdBlockStep picks the words out of the block and passes the bus samples to
// SysBusVoltageUpdate, which filters them through two rings in g_stBus. Its result decides whether
// the voltage signals are written, whereas the SPD signals follow every successful read.
constexpr u32 kWordBus = 48;
constexpr u32 kWordGnd = 51;
constexpr u32 kWordRef = 52;
constexpr u32 kWordDcSpd = 53;
constexpr u32 kWordAcSpd = 54;
constexpr u32 kCoefRefFactor = 10;   /* range code 5: voltage channels */
constexpr u32 kCoefRefVoltage = 15;

SysBusVoltageState g_stBus;

u32 Low16(u32 u32Word) { return u32Word & 0xFFFFu; }

u32 BlockWord(const u16 *pu16Block, u32 u32Word)
{
    /* the driver fills the words little-endian; the low half carries the sample */
    const u8 *p = reinterpret_cast<const u8 *>(pu16Block) + u32Word * sizeof(u32);
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

}  // namespace

// Both output pointers are written only when 1 is returned. Because each ring has its own index
// and count, the short and the long average start up independently.
u8 SysBusVoltageUpdate(SysBusVoltageState *pstState, u32 u32Sample, u32 u32Gnd, u32 u32Ref,
                       const float afAdCoef[PRODUCT_AD_COEF_NUM], float fDivider, float *pfVoltage5,
                       float *pfVoltage3)
{
    // Equal samples also end a run of failures, so the next sample below ground is counted as the
    // first again.
    if (u32Ref == u32Gnd) {
        pstState->u8FailCount = 0;
        return 0;
    }
    float fValue = 0.0f;
    if (u32Sample < u32Gnd) {
        // The count stops at 3. Three samples below ground are logged and skipped; from the fourth
        // on fValue stays 0 and goes into the rings, so a lasting failure pulls the averages down.
        if (pstState->u8FailCount < SYS_VBUS_FAIL_LOGS) {
            ++pstState->u8FailCount;
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "vbus %d %d %d %.02f %.02f->%.02f", static_cast<int>(u32Sample),
                     static_cast<int>(u32Gnd), static_cast<int>(u32Ref),
                     static_cast<double>(afAdCoef[kCoefRefFactor]), static_cast<double>(afAdCoef[kCoefRefVoltage]),
                     0.0);
            return 0;
        }
        /* from the fourth failure in a row on, 0 is taken without a log */
    } else {
        const double dDivisor = static_cast<double>(u32Ref) * static_cast<double>(afAdCoef[kCoefRefFactor]) -
                                static_cast<double>(u32Gnd);
        fValue = static_cast<float>(static_cast<double>(fDivider) * 0.001 *
                                    static_cast<double>(afAdCoef[kCoefRefVoltage]) *
                                    static_cast<double>(u32Sample - u32Gnd) / dDivisor);
        pstState->u8FailCount = 0;
    }
    pstState->afRing5[pstState->u8Idx5] = fValue;
    pstState->afRing3[pstState->u8Idx3] = fValue;
    // Until a ring is full only its filled slots are averaged, so the zeros from start-up do not
    // count.
    if (pstState->u8Cnt5 < SYS_VBUS_RING5) {
        ++pstState->u8Cnt5;
    }
    if (pstState->u8Cnt3 < SYS_VBUS_RING3) {
        ++pstState->u8Cnt3;
    }
    *pfVoltage5 = CalcAvgExceptMaxMin(pstState->afRing5, pstState->u8Cnt5);
    pstState->fLastVoltage = *pfVoltage5;
    *pfVoltage3 = CalcAvgExceptMaxMin(pstState->afRing3, pstState->u8Cnt3);
    // Moved on only after the value is stored and averaged; at the end the index wraps, 4 to 0
    // here and 2 to 0 for the short ring.
    pstState->u8Idx5 = static_cast<u8>((pstState->u8Idx5 + 1) % SYS_VBUS_RING5);
    pstState->u8Idx3 = static_cast<u8>((pstState->u8Idx3 + 1) % SYS_VBUS_RING3);
    return 1;
}

u32 SysSpdState(u32 u32Word, float fCoef0)
{
    // Exactly 6 V is not healthy: with coefficient 1, word 6000 gives 0 and 6500 gives 1.
    return (static_cast<float>(u32Word) * fCoef0 / 1000.0f > 6.0f) ? 1u : 0u;
}

void SysAdBlockStep(CSystemEquipment *pSystem)
{
    u16 au16Block[SYS_AD_BLOCK_WORDS * 2];
    // Length is counted in 16-bit units, 112 for 56 words. After a failed read all four signals
    // keep their values.
    if (DRV_AdcRead(ADC1_ID, au16Block, static_cast<u16>(SYS_AD_BLOCK_WORDS * 2)) == -1) {
        return;
    }
    const float *pfCoef = pSystem->GetAdCoef();
    // Kept in the shared state even when the update below rejects the sample.
    g_stBus.u32Ref = Low16(BlockWord(au16Block, kWordRef));
    g_stBus.u32Gnd = Low16(BlockWord(au16Block, kWordGnd));
    float fVoltage5 = 0.0f;
    float fVoltage3 = 0.0f;
    if (SysBusVoltageUpdate(&g_stBus, Low16(BlockWord(au16Block, kWordBus)), g_stBus.u32Gnd, g_stBus.u32Ref, pfCoef,
                            pSystem->GetDivider().afCoef[0], &fVoltage5, &fVoltage3) == 1) {
        (void)EquipSetFloat(pSystem, 0x1451, fVoltage3);
        (void)EquipSetFloat(pSystem, 0x1101, fVoltage5);
    }
    (void)EquipSetU32(pSystem, 0x1104, SysSpdState(Low16(BlockWord(au16Block, kWordAcSpd)), pfCoef[0]));
    (void)EquipSetU32(pSystem, 0x1105, SysSpdState(Low16(BlockWord(au16Block, kWordDcSpd)), pfCoef[0]));
}

// Hands out the live state, not a copy, so a write through the pointer changes the next step.
SysBusVoltageState *SysBusVoltageGetState() { return &g_stBus; }

void SysBusVoltageResetForTest() { std::memset(&g_stBus, 0, sizeof(g_stBus)); }
