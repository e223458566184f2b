/*
 * Process entry, the tick watchdog and task "main" with the two start-up
 * sequences.
 */
#ifndef IVRA_MAIN_H
#define IVRA_MAIN_H

#include "qta_types.h"

#define IVRA_ROOT_ENV_LEN 128u

/* 1 while the unit runs in equipment-test mode; read by device models. */
extern u32 g_u32EtModeActive;
/* Platform ticks counted by the tick hook: the tick watchdog's input. */
extern volatile u32 UserTickCnt;
extern s32 g_MorviTickTskId;
/* Cleared when the normal start-up fails: main then returns. */
extern volatile u32 g_u32SystemRunning;

void IVRA_SetRootDir(const char *pszPath, char *pszOut);
s32 IVRA_GetPidByName(const char *pszName);
u32 IVRA_OsStart(const char *pszStartFile);
u32 IVRA_CreateMainTask(void);
u32 RQ5510_UserTickAdjust(void);
/* The tick watchdog: returns 1 once the system-running flag is clear. */
int IVRA_TickWatchdog(void);

void IVRA_MainTask(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
void IVRA_BoardInit(void);
u16 IVRA_SystemInit(void);
u16 IVRA_EtModeSystemInit(void);
/* Enables the first master/slave port for the tester (0x614 to module 10). */
u16 IVRA_EtModeEnableMsPort(void);

#endif
