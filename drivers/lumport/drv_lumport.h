/*
 * Control of the CAN bridge daemon lumportd (/usr/ko/lumportd), which
 * carries the virtual serial ports over the CAN bus: started once at the
 * first virtual port, checked by the UART adapter task and, on board index
 * 5, stopped by the adapter's configuration. Failures go to the adapter log
 * under "lumport".
 */
#ifndef DRV_LUMPORT_H
#define DRV_LUMPORT_H

#include "qta_types.h"

#define DRV_LUMPORTD_PATH   "/usr/ko/lumportd"
#define DRV_LUMPORTD_NAME   "lumportd"
#define DRV_LUMPORT_BOARD   5u     /* the board whose daemon is checked and stopped */
#define DRV_LUMPORT_CHECK_EVERY 11u

/* Starts the daemon by its absolute path. */
void DRV_PullLumport(void);
/* Counts the calls; every 11th looks for the daemon and starts it when it is gone. */
void DRV_CheckLumport(void);
/* On board index 5: kills a running daemon (and once more if it survives). */
void DRV_Kill_adp(void);
/* The first process id other than the program's own that "pidof <name>" gives, or -1. */
i32 DRV_GetPidOf(const char *pszName);

#endif
