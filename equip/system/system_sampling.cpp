/*
 * Sampling cycle of the system equipment (equipment-manager task only; the
 * model has one instance, so the run counters are process-wide).
 */
#include "system_sampling.h"

#include "qta_types.h"
#include "system_ac_input.h"
#include "system_ambient.h"
#include "system_board_inputs.h"
#include "system_bus_voltage.h"
#include "system_dry_contacts.h"
#include "system_equip.h"
#include "system_load_current.h"

namespace {

u16 g_u16TenRuns = 0;
/* counters of the model, 0 after its Init */
u16 g_u16SixRuns = 0;
u16 g_u16FiveRuns = 0;

}  // namespace

void SysSamplingCycle(CSystemEquipment *pSystem)
{
    /* 1: once per second */
    if (++g_u16TenRuns > 9) {
        g_u16TenRuns = 0;
        SysAdBlockStep(pSystem);
    }
    /* 2: every 300 ms */
    ++g_u16SixRuns;
    if (g_u16SixRuns % 3 == 0) {
        SysAcCopyStep(pSystem);
        SysAcSmoothSetA(pSystem);
        SysAcSmoothSetB(pSystem);
        SysDryContactStep(pSystem);
        SysAmbientTempStep(pSystem);
        SysAmbientHumidityStep(pSystem);
        SysLoadFuseStep(pSystem);
        SysBreakerSenseStep(pSystem, 4, 0x1241, 0x1242);
        SysBreakerSenseStep(pSystem, 5, 0x1243, 0x1244);
        SysBreakerSenseStep(pSystem, 6, 0x1245, 0x1246);
        SysWaterHeaterStep(pSystem);
        SysLoadFuseMirrorStep(pSystem);
    }
    /* 3: every 600 ms */
    if (g_u16SixRuns == 6) {
        g_u16SixRuns = 0;
        SysSmokeStep(pSystem);
        SysBoardSupplyStep(pSystem);
        SysDoorSmokeMirrorStep(pSystem);
        pSystem->UpdateStatusSummaries();
        SysBreakerTripMirrorStep(pSystem);
        SysPhaseLossStep(pSystem);
    }
    /* 4: every 500 ms */
    if (++g_u16FiveRuns == 5) {
        g_u16FiveRuns = 0;
        SysFastLoadStep(pSystem);
        SysTotalLoadStep(pSystem);
        SysLlvdCurrentStep(pSystem);
    }
    /* 5: every run */
    SysDcAlarmStep(pSystem);
}

void SysSamplingInit()
{
    g_u16SixRuns = 0;
    g_u16FiveRuns = 0;
    SysLoadCurrentInit();
    SysAcInputInit();
}

void SysSamplingResetForTest()
{
    g_u16TenRuns = 0;
    SysSamplingInit();
    SysBusVoltageResetForTest();
    SysBoardInputsResetForTest();
    SysDryContactsResetForTest();
    SysLoadCurrentResetForTest();
    SysAmbientResetForTest();
    SysAcInputResetForTest();
}
