/*
 * The system equipment's sampling cycle, called by Run every 100 ms: the
 * A/D block step on every tenth run (once per second).
 */
#ifndef SYSTEM_SAMPLING_H
#define SYSTEM_SAMPLING_H

class CSystemEquipment;

void SysSamplingCycle(CSystemEquipment *pSystem);
void SysSamplingResetForTest();

#endif
