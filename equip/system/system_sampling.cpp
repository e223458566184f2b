/*
 * Sampling cycle of the system equipment (equipment-manager task only; the
 * model has one instance, so the run counters are process-wide).
 */
#include "system_sampling.h"

#include "qta_types.h"
#include "system_board_inputs.h"
#include "system_bus_voltage.h"

namespace {

u8 g_u8TenRuns = 0;
u8 g_u8SixRuns = 0;

}  // namespace

void SysSamplingCycle(CSystemEquipment *pSystem)
{
    if (++g_u8TenRuns > 9) {
        g_u8TenRuns = 0;
        SysAdBlockStep(pSystem);
    }
    ++g_u8SixRuns;
    if (g_u8SixRuns % 3 == 0) {
        /* every 300 ms */
        SysLoadFuseStep(pSystem);
        SysBreakerSenseStep(pSystem, 4, 0x1241, 0x1242);
        SysBreakerSenseStep(pSystem, 5, 0x1243, 0x1244);
        SysBreakerSenseStep(pSystem, 6, 0x1245, 0x1246);
    }
    if (g_u8SixRuns == 6) {
        /* every 600 ms */
        g_u8SixRuns = 0;
        SysBoardSupplyStep(pSystem);
    }
}

void SysSamplingResetForTest()
{
    g_u8TenRuns = 0;
    g_u8SixRuns = 0;
    SysBusVoltageResetForTest();
    SysBoardInputsResetForTest();
}
