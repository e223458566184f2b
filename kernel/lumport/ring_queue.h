/*
 * Ring queue: a fixed-size first-in first-out queue of 16-byte items with a
 * lock around it. The daemon keeps one of 512 slots between its CAN receive
 * thread and its dispatch thread; the kernel module one of 64 slots per
 * virtual port. One slot always stays free, so n slots hold n - 1 items.
 * One source for both builds (__KERNEL__ picks the allocator and the lock).
 */
#ifndef RING_QUEUE_H
#define RING_QUEUE_H

#include "lumport_abi.h"
#include "vs_os.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RingQueue {
    BUF_T *m_pBuf;          /* null before RingQ_Init and after RingQ_Fini */
    uint32_t front;         /* oldest item */
    uint32_t rear;          /* next free slot */
    uint32_t m_uiMaxSize;   /* slots */
} RingQ_t;

typedef struct tagRingQMutex {
    RingQ_t m_struRingQ;
    vs_lock_t m_mutRingQ;
} RINGQM;

/* Unlocked operations: the caller holds the lock or owns the queue alone. */
int32_t RingQ_Init(RingQ_t *cthis, uint32_t MaxSize);
void RingQ_Fini(RingQ_t *cthis);
uint32_t RingQ_Size(const RingQ_t *cthis);
void RingQ_push_back(RingQ_t *cthis, const BUF_T *pstruBuf);
void RingQ_pop_front(RingQ_t *cthis, BUF_T *pstruBuf);
void RingQ_clear(RingQ_t *cthis);

/* Locked operations. */
int32_t RingQM_Init(RINGQM *cthis, uint32_t MaxSize);
void RingQM_Exit(RINGQM *cthis);
void RingQM_PushBack(RINGQM *cthis, const BUF_T *pstruBuf);
int32_t RingQM_PopFront(RINGQM *cthis, BUF_T *pstruBuf);
int32_t RingQM_PopNFront(RINGQM *cthis, BUF_T *pstruBuf, uint32_t InBufCount, uint32_t *OutBufCount);

#ifndef __KERNEL__
/* The daemon's debug log (set by its start; null logs nothing). */
typedef void (*RingQLogFn)(const char *pszFormat, ...);
extern RingQLogFn g_pfnRingQDebug;
#endif

#ifdef __cplusplus
}
#endif

#endif
