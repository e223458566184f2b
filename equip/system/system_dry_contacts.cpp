/*
 * Dry contacts, mirrors, heater supervision and the DC-voltage alarm step
 * (equipment-manager task only; the model has one instance, so the heater
 * counters are process-wide).
 */
#include "system_dry_contacts.h"

#include <cstring>

#include "drv_adc.h"
#include "drv_dido.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"
#include "system_equip.h"

// Turns the board's ADC channels, its digital-input word and some alarm states into system
// signals, then judges the DC voltage. The steps exchange data through the equipment's signals, so
// one step's output can be another's input; the only state held here is g_stHeater. For a shared
// input, SysInputField decides which of two signals gets the reading, and the other is set to a
// fixed value so that no old reading stays behind. SysDcAlarmStep instead walks g_astSysDcAlarms,
// asks each row's condition for a state and passes it to ReportEquipAlarm.
#define LOG_DC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kWaterShift = 12;
constexpr u32 kDoorShift = 14;
constexpr u32 kSmokeShift = 16;
constexpr u16 kBattGroupType = 0x8004;

// u32AcFail and u32AcNormal count consecutive readings, each zeroing the other. u32On and u32Off
// do the same for the input 0x1008, but an AC failure does not clear them, so a count begun before
// the failure goes on after it.
struct Heater {
    u32 u32AcFail;
    u32 u32AcNormal;
    u32 u32On;
    u32 u32Off;
    u32 u32State;
};
Heater g_stHeater;

/* The DI word; false when the driver fails. */
bool ReadDi(u32 *pu32Word)
{
    // The caller's word is written only on success, so it must not be used after a false.
    u32 au32Words[1] = {0};
    if (DRV_DiRead(au32Words, 1) != 0) {
        return false;
    }
    *pu32Word = au32Words[0];
    return true;
}

/* A reading of the board ADC as the u32 stored (a read error -1 is out of range: invalid). */
u32 Reading(u16 u16Channel) { return static_cast<u32>(DRV_AdcReadChannel(ADC0_ID, u16Channel)); }

bool ReadU32(CSystemEquipment *pSystem, u16 u16SigId, u32 *pu32Value) { return pSystem->GetSigValue(u16SigId, pu32Value) == 0; }

// Needs SYS_HEATER_READINGS (30) good AC readings in a row before it looks at 0x1008, then 30
// equal readings of that input before it writes 0x1191. From zeroed counters with AC good and
// 0x1008 at 0, call 30 sets u32Off to 1 and call 59 writes 1, about 17.7 s at one call per 300 ms.
void HeaterSupervision(CSystemEquipment *pSystem)
{
    u32 u32AcFail = 0;
    u32 u32LongFail = 0;
    u32 u32VoltNull = 0;
    // A failed read of one of the three AC signals returns before the counters are touched, so
    // that cycle counts neither as good nor as bad.
    if (!ReadU32(pSystem, 0x1122, &u32AcFail)) {
        LOG_DC(IVRA_LOG_ERR, "Get SYS_STATE_AC_FAIL failed %%>_<%%");
        return;
    }
    if (!ReadU32(pSystem, 0x1167, &u32LongFail)) {
        LOG_DC(IVRA_LOG_ERR, "Get SYS_SAMP_AC_LONG_TIME_FAIL failed %%>_<%%");
        return;
    }
    if (!ReadU32(pSystem, 0x1130, &u32VoltNull)) {
        LOG_DC(IVRA_LOG_ERR, "Get SYS_STATE_AC_VOLT_NULL_ALM failed %%>_<%%");
        return;
    }
    // One bad reading is enough to restart the count of good ones, and the reverse, so a
    // flickering AC state reaches neither limit.
    if (u32AcFail != 0 || u32LongFail != 0 || u32VoltNull != 0) {
        g_stHeater.u32AcNormal = 0;
        ++g_stHeater.u32AcFail;
    } else {
        ++g_stHeater.u32AcNormal;
        g_stHeater.u32AcFail = 0;
    }
    if (g_stHeater.u32AcFail >= SYS_HEATER_READINGS) {
        // Restarting the count means a lasting failure writes 0 to 0x1191 again after each further
        // 30 readings, not on each call.
        g_stHeater.u32AcFail = 0;
        g_stHeater.u32State = 0;
        (void)EquipSetU32(pSystem, 0x1191, g_stHeater.u32State);
        return;
    }
    // Between the two limits 0x1191 keeps its last value.
    if (g_stHeater.u32AcNormal < SYS_HEATER_READINGS) {
        return;
    }
    u32 u32Din5 = 0;
    if (!ReadU32(pSystem, 0x1008, &u32Din5)) {
        LOG_DC(IVRA_LOG_ERR, "Get HeaterStatus failed %%>_<%%");
        return;
    }
    if (u32Din5 != 0) {
        g_stHeater.u32Off = 0;
        g_stHeater.u32State = 0;
        if (++g_stHeater.u32On >= SYS_HEATER_READINGS) {
            g_stHeater.u32On = 0;
            (void)EquipSetU32(pSystem, 0x1191, 0);
        }
        return;
    }
    // A single zero reading breaks a run of nonzero ones, as line for line the branch above does
    // for u32Off.
    g_stHeater.u32On = 0;
    if (++g_stHeater.u32Off >= SYS_HEATER_READINGS) {
        g_stHeater.u32Off = 0;
        // Once 1 is written, another 30 good AC readings are needed before 0x1008 is looked at
        // again.
        g_stHeater.u32AcNormal = 0;
        g_stHeater.u32State = 1;
        (void)EquipSetU32(pSystem, 0x1191, 1);
    }
}

}  // namespace

// Shifts the field down and keeps two bits, so the result is 0 to 3. With 0x2622 at 0x14000 the
// water field is 0 (0x14 & 3), the door field 1 (5 & 3) and the smoke field 1.
u32 SysInputField(CSystemEquipment *pSystem, u32 u32Shift) { return (EquipGetU32(pSystem, 0x2622) >> u32Shift) & 3u; }

void SysDryContactStep(CSystemEquipment *pSystem)
{
    // Signal and channel numbers advance together: i = 4 stores channel 17 in 0x1008, the signal
    // HeaterSupervision reads.
    for (u16 i = 0; i < 6; ++i) {
        (void)EquipSetU32(pSystem, static_cast<u16>(0x1004 + i), Reading(static_cast<u16>(13 + i)));
    }
    const u32 u32Reading = Reading(19);
    switch (SysInputField(pSystem, kDoorShift)) {
    case 0:
        (void)EquipSetU32(pSystem, 0x1106, u32Reading);
        (void)EquipSetU32(pSystem, 0x130B, 0);
        break;
    case 1:
        (void)EquipSetU32(pSystem, 0x130B, u32Reading);
        (void)EquipSetU32(pSystem, 0x1106, 0);
        break;
    default:
        (void)EquipSetU32(pSystem, 0x1106, 0);
        (void)EquipSetU32(pSystem, 0x130B, 0);
        break;
    }
}

void SysWaterHeaterStep(CSystemEquipment *pSystem)
{
    u32 u32Word = 0;
    /* a failed DI read leaves the water signals as they were */
    if (ReadDi(&u32Word)) {
        // Field 0 stores the bit as it is, field 1 stores it inverted in 0x130A: a bit of 1 gives
        // 0x1107 = 1 in the first case and 0x130A = 0 in the second. When 0x1107 is not fed by the
        // input it is held at 1, not 0.
        const u32 u32Bit = u32Word & 1u;
        switch (SysInputField(pSystem, kWaterShift)) {
        case 0:
            (void)EquipSetU32(pSystem, 0x1107, u32Bit);
            (void)EquipSetU32(pSystem, 0x130A, 0);
            break;
        case 1:
            (void)EquipSetU32(pSystem, 0x130A, u32Bit ^ 1u);
            (void)EquipSetU32(pSystem, 0x1107, 1);
            break;
        default:
            (void)EquipSetU32(pSystem, 0x130A, 0);
            (void)EquipSetU32(pSystem, 0x1107, 1);
            break;
        }
    }
    // Runs even when the DI read failed, because it works from signals and not from the DI word.
    HeaterSupervision(pSystem);
}

void SysLoadFuseMirrorStep(CSystemEquipment *pSystem)
{
    // While either alarm is active 0x1176 is not cleared but keeps the value copied last.
    if (!EquipAlarmActive(pSystem, 0x2276) && !EquipAlarmActive(pSystem, 0x2279)) {
        (void)EquipSetU32(pSystem, 0x1176, EquipGetU32(pSystem, 0x1175));
    }
}

void SysSmokeStep(CSystemEquipment *pSystem)
{
    u32 u32Word = 0;
    const u32 u32Field = SysInputField(pSystem, kSmokeShift);
    /* a failed DI read leaves the smoke signals as they were */
    if (ReadDi(&u32Word)) {
        // The input is active low: a word of 1 has bit 1 clear and gives 1, a word of 3 gives 0.
        const u32 u32Active = ((u32Word & 2u) == 0) ? 1u : 0u;
        if (u32Field == 0) {
            (void)EquipSetU32(pSystem, 0x1108, u32Active);
            (void)EquipSetU32(pSystem, 0x130C, 0);
        } else if (u32Field == 1) {
            (void)EquipSetU32(pSystem, 0x130C, u32Active);
            (void)EquipSetU32(pSystem, 0x1108, 0);
        } else {
            (void)EquipSetU32(pSystem, 0x1108, 0);
            (void)EquipSetU32(pSystem, 0x130C, 0);
        }
    }
    // Outside field 0 a pending reset is ended here: the relay is written 1, 0x1168 goes to 0 and
    // the flag is dropped, so Run no longer calls SmokeResetStep. This does not depend on the DI
    // read above.
    if (u32Field != 0 && CSystemEquipment::s_u8SmokeReset != 0) {
        (void)DRV_DoWrite(static_cast<u16>(DRV_DO_DEV_BASE + SYS_SMOKE_RELAY), 1);
        (void)EquipSetU32(pSystem, 0x1168, 0);
        CSystemEquipment::s_u8SmokeReset = 0;
    }
}

void SysDoorSmokeMirrorStep(CSystemEquipment *pSystem)
{
    // In fields 1 to 3 this step does not write the mirror, so the last value stands.
    if (SysInputField(pSystem, kDoorShift) == 0) {
        (void)EquipSetU32(pSystem, 0x1159, EquipAlarmActive(pSystem, 0x17CA) ? 1u : 0u);
    }
    if (SysInputField(pSystem, kSmokeShift) == 0) {
        (void)EquipSetU32(pSystem, 0x1160, EquipAlarmActive(pSystem, 0x17C0) ? 1u : 0u);
    }
}

void SysBreakerTripMirrorStep(CSystemEquipment *pSystem)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const u32 u32Enable = EquipGetU32(pSystem, 0x2415, 1);   /* a failed read counts as 1 */
    CIvraEquipmentBase *pGroup = nullptr;
    // Stays 0 when there is no battery group, which makes 0x1194 0 whatever the setting says.
    u32 u32Acb = 0;
    if (pManager->GetEquipByTypeIndex(kBattGroupType, 1, &pGroup) == 0) {
        u32Acb = EquipGetU32(pGroup, 0x1057);
    }
    (void)EquipSetU32(pSystem, 0x1194, (u32Enable == 1 && u32Acb == 1) ? 1u : 0u);
}

void SysDcAlarmStep(CSystemEquipment *pSystem)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const u32 u32NoDelay = EquipGetU32(pSystem, 0x248C);
    const u32 u32Handle = pSystem->GetModelMemHandle();
    ProductAlarmRow *pstRow =
        static_cast<ProductAlarmRow *>(QTA_MemAlloc_F(u32Handle, 0, sizeof(ProductAlarmRow), __FILE__, __LINE__));
    // One row serves all alarms in turn. Without memory no alarm is reported in this run, and
    // their states stay as they were.
    if (pstRow == nullptr) {
        return;
    }
    std::memset(pstRow, 0, sizeof(*pstRow));
    const ProductAlarmTable stTable = {pstRow, 1, pSystem->GetEquipId(), nullptr};
    for (const SysDcAlarmRow &row : g_astSysDcAlarms) {
        u8 u8Enable = 0;
        u8 au8Param[8] = {};
        // An alarm whose enable flag or parameters cannot be read is skipped; the others are still
        // handled.
        if (pManager->GetEquipAlarmEnable(pSystem->GetEquipId(), row.u16AlarmId, &u8Enable) != 0 ||
            pManager->GetTypeAlarmParam(SYS_EQUIP_TYPE, row.u16AlarmId, au8Param) != 0) {
            LOG_DC(IVRA_LOG_ERR, "GetAlm Error u16AlmId = %x", row.u16AlarmId);
            continue;
        }
        // A disabled alarm is reported with state 0, without asking its condition.
        u8 u8State = 0;
        if (u8Enable != 0) {
            u8State = row.pfnCondition(pSystem);
            // State 2 means neither raise nor clear, so nothing is reported and the previous state
            // holds.
            if (u8State == 2) {
                continue;
            }
        }
        // The row still holds the previous alarm's values; without this its delays would carry
        // over when 0x248C is 1.
        std::memset(pstRow, 0, sizeof(*pstRow));
        pstRow->u16AlarmId = row.u16AlarmId;
        pstRow->u8Flags = static_cast<u8>(au8Param[6] & 0x3u);   /* severity: low bits of the fourth u16 */
        if (u32NoDelay != 1) {
            pstRow->u32RaiseDelay = row.u16RaiseDelayMs;
            pstRow->u32ClearDelay = row.u32ClearDelayMs & 0xFFFFu;
        }
        ReportEquipAlarm(&stTable, row.u16AlarmId, u8State);
    }
    // The loop leaves early only by continue, so the row is always given back; a return added
    // inside it would leak the row.
    QTA_MemFree_F(u32Handle, pstRow, __FILE__, __LINE__);
}

void SysDryContactsResetForTest() { std::memset(&g_stHeater, 0, sizeof(g_stHeater)); }
