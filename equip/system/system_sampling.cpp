/*
 * Sampling cycle of the system equipment (equipment-manager task only; the
 * model has one instance, so the run counters are process-wide).
 */
#include "system_sampling.h"

#include "qta_types.h"
#include "system_bus_voltage.h"

namespace {

u8 g_u8TenRuns = 0;

}  // namespace

void SysSamplingCycle(CSystemEquipment *pSystem)
{
    if (++g_u8TenRuns > 9) {
        g_u8TenRuns = 0;
        SysAdBlockStep(pSystem);
    }
}

void SysSamplingResetForTest()
{
    g_u8TenRuns = 0;
    SysBusVoltageResetForTest();
}
