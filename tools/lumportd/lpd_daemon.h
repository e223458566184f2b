/*
 * The CAN bridge daemon lumportd: it opens the nine virtual ports of the
 * lumport module, sends the items the module queues for them as frames to
 * the I/O boards on can1, receives the boards' frames into a ring queue and
 * hands them to the ports and the board table, and restarts can1 after 12 s
 * without a frame. Three loops: ports -> CAN, CAN -> queue (main thread),
 * queue -> ports.
 */
#ifndef LPD_DAEMON_H
#define LPD_DAEMON_H

#include <cstdint>

#include "lpd_link.h"

#define LPD_VERSION "1.07"
#define LPD_CAN_IF "can1"
#define LPD_SILENT_RESTART_S 12

extern CRwS s_cRwSerial;
extern CRwC s_cRwC;
extern CFp s_cFrameParse;

int ComOpenSet(const char *pszPort, int iBaudrate);
void CRwS_Init(CRwS *rws, CFp *fp);
int CRwS_ReadCom(CRwS *rws, int iFd, RWBUFK *pRec);
void CRwC_Init(CRwC *rwc, CFp *fp);
int CRwC_Open(CRwC *rwc);
void ResetCan1();
/* The bus watchdog: status 1 after traffic, 0 after an empty poll. */
void can_exception_check(int iStatus, int iSocket);
/* One pass of the port loop: true when a port gave an item. */
bool RwSerial_Pass(CRwS *rws);
/* One round of the dispatch loop: the number of frames handled. */
uint32_t RwCanWCom_Round(CRwC *rwc);

void *Thread_RwSerial(void *pArg);
void *Thread_RwCan(void *pArg);
void *Thread_RwCanWCom(void *pArg);
int Thread_Create(pthread_t *pThread, void *(*pfnEntry)(void *), void *pArg);
void InitSignals();

/* The whole program; what main returns. */
int LPD_Main(int argc, char **argv);

#endif
