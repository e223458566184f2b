/*
 * The handlers of the virtual UART module that do not depend on the serial
 * core: the per-port settings store and item queue, the packing of pending
 * output into items, the settings items, and the private ioctls. Built
 * into the kernel module (lumport_main.c puts them behind the serial core's
 * operations) and into the daemon lumportd for the simulated board, where
 * they stand between the daemon and the board's ttySV pseudo-terminals.
 *
 * Each build supplies the four functions at the end: copies from and to the
 * caller's memory, the right to inject a board's data, and the receive path.
 */
#ifndef VS_CORE_H
#define VS_CORE_H

#include "lumport_abi.h"
#include "ring_queue.h"
#include "vs_os.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagComIns {
    VS_SETCOM m_ComSet;    /* the current settings */
    vs_lock_t m_mutCom;    /* guards m_ComSet */
    vs_lock_t m_mutTx;     /* serialises the packing of one port */
    RINGQM m_RingQM;       /* the port's items, VS_QUEUE_SLOTS slots */
} COM_INS;

typedef struct tagComMgr {
    COM_INS m_ComIns[VS_PORTS];
} COM_MGR;

extern COM_MGR s_ComMgr;

/* The nine ports with 9600 bit/s, 8 data bits, space parity, 1 stop bit
 * and empty queues. 0, or -1 when a queue cannot be set up (then nothing
 * stays allocated). */
int Com_Init(void);
/* Frees the queues (waiting for users of the locks) and clears the settings. */
void Com_Exit(void);

int GetComSet(COM_MGR *pMgr, unsigned int uiIndex, VS_SETCOM *pOut);
int SetComSet(COM_MGR *pMgr, unsigned int uiIndex, const VS_SETCOM *pIn);
int ComCompare(const VS_SETCOM *pA, const VS_SETCOM *pB);
int ComEventCompare(const VS_SETCOM *pNew, const VS_SETCOM *pOld);

/* Parity of termios control flags, COM_PARITY_TYPE. */
uint8_t vs_get_parity(unsigned int uiCflag);
/* The settings of a port from its baud rate (as the serial core gives it)
 * and the termios control flags. */
void vs_get_comset(unsigned int uiLine, unsigned int uiBaud, unsigned int uiCflag, VS_SETCOM *pOut);
/* Checks the settings, queues a settings item and stores them: 0, or -1
 * (neither queued nor stored). */
int vs_set_termios_setcom(unsigned int uiLine, const VS_SETCOM *pSet);
/* A settings call of the port: a switch between mark and space parity only
 * stores; everything else goes through vs_set_termios_setcom. */
int vs_set_termios_core(unsigned int uiLine, unsigned int uiBaud, unsigned int uiCflag);
/* Packs what is pending in the port's circular transmit buffer (uiSize a
 * power of two; head where the writer goes on, *puiTail where the pending
 * output starts) into items of its queue; *puiTail is advanced. */
void vs_tx_chars_core(unsigned int uiLine, const unsigned char *pucBuf, unsigned int uiSize, unsigned int uiHead,
                      unsigned int *puiTail);
/* The private ioctls on a port; uiArg is the caller's address of a RWBUFK. */
long vs_ioctl_core(unsigned int uiLine, unsigned int uiCode, unsigned long ulArg);

/* Supplied by each build. Copies: 0 done, else failed. */
int vs_copy_from_user(void *pDst, unsigned long ulSrc, unsigned long ulLen);
int vs_copy_to_user(unsigned long ulDst, const void *pSrc, unsigned long ulLen);
/* Non-zero when the caller may hand in a board's data and settings. */
int vs_may_inject(void);
/* Hands received characters to the port's receive path. */
void vs_rx_chars(unsigned int uiLine, const unsigned char *pucChars, unsigned int uiLen);

#define VS_ENOIOCTLCMD 515
#define VS_EFAULT 14
#define VS_EPERM 1

#ifdef __cplusplus
}
#endif

#endif
