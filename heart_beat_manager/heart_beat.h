/*
 * Heartbeat watchdog: long-running tasks register with a limit counted in
 * checks of 2000 ms and feed it from their loop; task "main" runs the check,
 * and the first task whose count reaches its limit is named in the log and
 * the unit reboots. On a simulated board at a time scale above 1 a limit
 * counts checks of 2000 ms of host time (one check in every scale's number).
 */
#ifndef HEART_BEAT_H
#define HEART_BEAT_H

#include "qta_types.h"

#define IVRA_HEARTBEAT_MAX_TASKS  64u

#define IVRA_HB_ERR_LOCK        0x5901u   /* the lock "heartbeat" cannot be created */
#define IVRA_HB_ERR_MEMORY      0x5902u   /* no memory for the slot table */
#define IVRA_HB_ERR_COUNT       0x5903u   /* slot count 0 or above 64 */
#define IVRA_HB_ERR_STARTED     0x5904u   /* started twice */
#define IVRA_HB_ERR_FULL        0x5905u   /* no free slot */
#define IVRA_HB_ERR_REGISTERED  0x5906u   /* the calling task is registered already */
#define IVRA_HB_ERR_NO_SLOT     0x5907u   /* feed from a task that holds no slot */
#define IVRA_HB_ERR_NOT_STARTED 0x5908u   /* the watchdog is not started */

u16 IVRA_HeartBeatManagerInit(u16 u16SlotCount);
u16 IVRA_HeartBeatReg(u16 u16Limit);
u16 IVRA_HeartBeatFeed(void);
u16 IVRA_HeartBeatCheck(void);

/* Tests: forget the table so the next case starts the watchdog afresh (its tasks have ended). */
void IVRA_HeartBeatResetForTest(void);

#endif
