/*
 * The system equipment's sampling cycle, called by Run every 100 ms: the
 * A/D block step on every tenth run (once per second), the sense inputs
 * every third run and the board supplies every sixth.
 */
#ifndef SYSTEM_SAMPLING_H
#define SYSTEM_SAMPLING_H

class CSystemEquipment;

void SysSamplingCycle(CSystemEquipment *pSystem);
void SysSamplingResetForTest();

#endif
