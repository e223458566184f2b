/*
 * Shared set-up of the alarm manager's fuzz targets: the board, the message
 * manager with the modules that talk to module 2, and a fresh manager per
 * input on small history capacities so that rings wrap and fill quickly.
 */
#ifndef ALARM_FUZZ_SUPPORT_H
#define ALARM_FUZZ_SUPPORT_H

#include "alarm_manager.h"

namespace almfuzz {

constexpr u32 kCapacity = 8;
/* The senders an input may pick: user modules and others. */
extern const u16 kSenders[8];

/* Board, log and message modules, once; false when they cannot be had. */
bool Ready();
/* A fresh manager on the alarm files as they are on the board. */
CAlarmManager *StartManager();
/* Ends the manager of the input and removes every alarm file. */
void StopManager(CAlarmManager *pMgr);
/* Drops every answer and report the clients got. */
void DrainClients();
/* One request to module 2 through its router. */
void Request(CAlarmManager *pMgr, u16 u16Src, u16 u16Type, const u8 *pu8Payload, u16 u16Len);

}  // namespace almfuzz

#endif
