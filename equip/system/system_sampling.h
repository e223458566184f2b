/*
 * The system equipment's sampling cycle, called by Run every 100 ms:
 * every tenth run (once per second) the A/D block step; every third run
 * the AC values, dry contacts, ambient sensors, sense inputs, water input
 * with the heater supervision and the load-fuse mirror; every sixth run
 * the smoke input, board supplies, alarm mirrors, status summaries,
 * breaker-trip mirror and phase loss; every fifth run the load and
 * LLVD-circuit currents; and on every run the DC-voltage alarms.
 */
#ifndef SYSTEM_SAMPLING_H
#define SYSTEM_SAMPLING_H

class CSystemEquipment;

void SysSamplingCycle(CSystemEquipment *pSystem);
/* The model's own counters and filters, emptied by its Init. */
void SysSamplingInit();
void SysSamplingResetForTest();

#endif
