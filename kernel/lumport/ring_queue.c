/*
 * Ring queue (see ring_queue.h). The kernel build takes its buffer from
 * kmalloc filled with 0xFF, locks with a spinlock and logs nothing; the
 * daemon's build takes it from calloc, locks with a normal process-private
 * mutex and logs through the daemon's debug log.
 */
#include "ring_queue.h"

#ifdef __KERNEL__
/* The arguments vanish together with the call, so an expression inside a log line is not evaluated
   in the kernel build and must have no side effect the code relies on. */
#define RQ_DEBUG(...) do { } while (0)
#else
RingQLogFn g_pfnRingQDebug = NULL;
#define RQ_DEBUG(...) do { if (g_pfnRingQDebug != NULL) { g_pfnRingQDebug(__VA_ARGS__); } } while (0)
#endif

/* Cuts the address to the 32 bits that %X prints; on a 64-bit build the log shows just its low
   half. */
#define RQ_ADDR(p) ((unsigned int)(unsigned long)(p))

/* m_pBuf is read before it is set, so the struct must be zeroed or have gone through RingQ_Fini
   first. A queue that still owns a buffer is refused and left as it is, since overwriting the
   pointer would lose that buffer. */
int32_t RingQ_Init(RingQ_t *cthis, uint32_t MaxSize)
{
    if (cthis == NULL) {
        return -POINTNULL;
    }
    RQ_DEBUG("RingQ_Init: enter sizeof(BUF_T) =%d\n", (int)sizeof(BUF_T));
    if (cthis->m_pBuf != NULL || MaxSize == 0) {
        RQ_DEBUG("cthis ->m_pBuf !=NULL || MaxSize == 0 \n");
        return -MEMNOTFREE;
    }
#ifdef __KERNEL__
    /* GFP_KERNEL may sleep, so the kernel build must call this from process context with no
       spinlock held. */
    cthis->m_pBuf = kmalloc_array(MaxSize, sizeof(BUF_T), GFP_KERNEL);
    if (cthis->m_pBuf != NULL) {
        memset(cthis->m_pBuf, 0xFF, (size_t)MaxSize * sizeof(BUF_T));
    }
#else
    cthis->m_pBuf = (BUF_T *)calloc(MaxSize, sizeof(BUF_T));
#endif
    if (cthis->m_pBuf == NULL) {
        RQ_DEBUG("cthis->m_pBuf==NULL\n");
        return -KMALLOCFILL;
    }
    cthis->front = 0;
    cthis->rear = 0;
    cthis->m_uiMaxSize = MaxSize;
    RQ_DEBUG("quit pBuf = 0x%X front= %u rear= %u        MaxSize = %u QueueAllSize = %u\n", RQ_ADDR(cthis->m_pBuf),
             0u, 0u, MaxSize, MaxSize * (uint32_t)sizeof(BUF_T));
    return SUCCEED;
}

void RingQ_Fini(RingQ_t *cthis)
{
    if (cthis == NULL) {
        return;
    }
    if (cthis->m_pBuf != NULL) {
        RQ_DEBUG("%s: free(cthis->m_pBuf)\n", "RingQ_Fini");
#ifdef __KERNEL__
        kfree(cthis->m_pBuf);
#else
        free(cthis->m_pBuf);
#endif
        /* The null pointer makes RingQ_Size report 0, a second RingQ_Fini free nothing and
           RingQ_Init accept the queue again. front, rear and m_uiMaxSize keep their old values. */
        cthis->m_pBuf = NULL;
    }
    RQ_DEBUG("%s: quit \n", "RingQ_Fini");
}

uint32_t RingQ_Size(const RingQ_t *cthis)
{
    /* a queue without buffer or slots is empty (no division by a size of 0) */
    if (cthis == NULL || cthis->m_pBuf == NULL || cthis->m_uiMaxSize == 0) {
        return 0;
    }
    /* Adding m_uiMaxSize first keeps the unsigned sum from dropping below zero once rear has
       wrapped: with 8 slots, front 6 and rear 2 give (8 + 2 - 6) % 8 = 4 items. */
    return (cthis->m_uiMaxSize + cthis->rear - cthis->front) % cthis->m_uiMaxSize;
}

/* There is no result: an item refused for a null argument, a missing buffer or a full queue is
   dropped, and the caller is not told. */
void RingQ_push_back(RingQ_t *cthis, const BUF_T *pstruBuf)
{
    uint32_t next;
    if (cthis == NULL || cthis->m_uiMaxSize == 0 || cthis->m_pBuf == NULL || pstruBuf == NULL) {
        RQ_DEBUG("quit 1 pBuf = 0x%X front= %u rear= %u            MaxSize = %u struBuf =0x%X\n",
                 RQ_ADDR(cthis != NULL ? cthis->m_pBuf : NULL), cthis != NULL ? cthis->front : 0u,
                 cthis != NULL ? cthis->rear : 0u, cthis != NULL ? cthis->m_uiMaxSize : 0u, RQ_ADDR(pstruBuf));
        return;
    }
    next = (cthis->rear + 1) % cthis->m_uiMaxSize;
    /* Equal indices already mean empty, so a push that would make them equal is refused. With 4
       slots, front 0 and rear 3, next is 0: the queue is full with 3 items. */
    if (next == cthis->front) {
        RQ_DEBUG("quit queue full. pBuf = 0x%X front= %u rear= %u            MaxSize = %u struBuf =0x%X\n",
                 RQ_ADDR(cthis->m_pBuf), next, cthis->rear, cthis->m_uiMaxSize, RQ_ADDR(pstruBuf));
        return;
    }
    memcpy(&cthis->m_pBuf[cthis->rear], pstruBuf, sizeof(BUF_T));
    cthis->rear = next;
}

/* An empty queue leaves *pstruBuf untouched and reports nothing, so the locked callers test
   RingQ_Size first. */
void RingQ_pop_front(RingQ_t *cthis, BUF_T *pstruBuf)
{
    if (cthis == NULL || cthis->front == cthis->rear) {
        return;
    }
    if (cthis->m_uiMaxSize == 0 || cthis->m_pBuf == NULL || pstruBuf == NULL) {
        RQ_DEBUG("quit 1 pBuf = 0x%X front= %u rear= %u            MaxSize = %u struBuf =0x%X\n",
                 RQ_ADDR(cthis->m_pBuf), cthis->front, cthis->rear, cthis->m_uiMaxSize, RQ_ADDR(pstruBuf));
        return;
    }
    memcpy(pstruBuf, &cthis->m_pBuf[cthis->front], sizeof(BUF_T));
    cthis->front = (cthis->front + 1) % cthis->m_uiMaxSize;
}

/* Resets just the indices; the buffer stays allocated and the old items stay in it until pushes
   overwrite them. */
void RingQ_clear(RingQ_t *cthis)
{
    if (cthis != NULL) {
        cthis->front = 0;
        cthis->rear = 0;
    }
}

/* Makes the buffer first and the lock second, so no other thread may touch the queue before this
   has returned SUCCEED. */
int32_t RingQM_Init(RINGQM *cthis, uint32_t MaxSize)
{
    int32_t iRet;
    if (cthis == NULL) {
        return -POINTNULL;
    }
    iRet = RingQ_Init(&cthis->m_struRingQ, MaxSize);
    if (iRet != SUCCEED) {
        RQ_DEBUG("%s: fail.RingQ_Init call \n", "RingQM_Init");
        return iRet;
    }
#ifdef __KERNEL__
    spin_lock_init(&cthis->m_mutRingQ);
#else
    {
        pthread_mutexattr_t attr;
        if (pthread_mutexattr_init(&attr) != 0) {
            RQ_DEBUG("%s: fail.pthread_mutexattr_init call \n", "RingQM_Init");
            /* Each failure path of the mutex set-up gives the buffer back; left in place, it would
               make the next RingQM_Init fail with -MEMNOTFREE. */
            RingQ_Fini(&cthis->m_struRingQ);
            return -FAILED;
        }
        if (pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_PRIVATE) != 0) {
            RQ_DEBUG("%s: fail.pthread_mutexattr_setpshared call \n", "RingQM_Init");
            pthread_mutexattr_destroy(&attr);
            RingQ_Fini(&cthis->m_struRingQ);
            return -FAILED;
        }
        if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL) != 0) {
            RQ_DEBUG("%s: fail.pthread_mutexattr_settype call \n", "RingQM_Init");
            pthread_mutexattr_destroy(&attr);
            RingQ_Fini(&cthis->m_struRingQ);
            return -FAILED;
        }
        if (pthread_mutex_init(&cthis->m_mutRingQ, &attr) != 0) {
            RQ_DEBUG("%s: fail.pthread_mutex_init call \n", "RingQM_Init");
            pthread_mutexattr_destroy(&attr);
            RingQ_Fini(&cthis->m_struRingQ);
            return -FAILED;
        }
        pthread_mutexattr_destroy(&attr);
    }
    RQ_DEBUG("%s: succeed MaxSize = %u\n", "RingQM_Init", MaxSize);
#endif
    return SUCCEED;
}

/* Freeing under the lock lets a push or pop in progress finish first. The lock itself is gone
   afterwards, so the other threads must have stopped using the queue before this call. */
void RingQM_Exit(RINGQM *cthis)
{
    unsigned long ulFlags = 0;
    if (cthis == NULL) {
        return;
    }
    RQ_DEBUG("%s: wait m_mutFile mutex lock\n", "RingQM_Exit");
    VS_LOCK(&cthis->m_mutRingQ, ulFlags);
    RingQ_Fini(&cthis->m_struRingQ);
    VS_UNLOCK(&cthis->m_mutRingQ, ulFlags);
    VS_LOCK_FINI(&cthis->m_mutRingQ);
    RQ_DEBUG("%s: release m_mutFile mutex lock\n", "RingQM_Exit");
}

void RingQM_PushBack(RINGQM *cthis, const BUF_T *pstruBuf)
{
    unsigned long ulFlags = 0;
    if (cthis == NULL) {
        return;
    }
    VS_LOCK(&cthis->m_mutRingQ, ulFlags);
    RingQ_push_back(&cthis->m_struRingQ, pstruBuf);
    VS_UNLOCK(&cthis->m_mutRingQ, ulFlags);
}

/* Returns -FAILED on an empty queue and leaves *pstruBuf as it was. */
int32_t RingQM_PopFront(RINGQM *cthis, BUF_T *pstruBuf)
{
    unsigned long ulFlags = 0;
    int32_t iRet = -FAILED;
    if (cthis == NULL || pstruBuf == NULL) {
        return -POINTNULL;
    }
    VS_LOCK(&cthis->m_mutRingQ, ulFlags);
    if (RingQ_Size(&cthis->m_struRingQ) > 0) {
        RingQ_pop_front(&cthis->m_struRingQ, pstruBuf);
        iRet = SUCCEED;
    }
    VS_UNLOCK(&cthis->m_mutRingQ, ulFlags);
    return iRet;
}

/* Takes the whole batch under one hold of the lock, so its items are consecutive even with several
   consumers. An empty queue gives -FAILED and count 0; InBufCount 0 on a filled queue gives
   SUCCEED and count 0. After -POINTNULL the count is not written. */
int32_t RingQM_PopNFront(RINGQM *cthis, BUF_T *pstruBuf, uint32_t InBufCount, uint32_t *OutBufCount)
{
    unsigned long ulFlags = 0;
    uint32_t uiSize;
    uint32_t uiOutCount = 0;
    if (cthis == NULL || pstruBuf == NULL || OutBufCount == NULL) {
        return -POINTNULL;
    }
    VS_LOCK(&cthis->m_mutRingQ, ulFlags);
    uiSize = RingQ_Size(&cthis->m_struRingQ);
    if (uiSize == 0) {
        *OutBufCount = 0;
        VS_UNLOCK(&cthis->m_mutRingQ, ulFlags);
        return -FAILED;
    }
    /* uiSize stays true while the lock is held, so no pop here meets an empty queue. 5 items
       queued and 32 asked for end the loop at 5. */
    while (uiOutCount < uiSize && uiOutCount < InBufCount) {
        RingQ_pop_front(&cthis->m_struRingQ, &pstruBuf[uiOutCount]);
        ++uiOutCount;
    }
    VS_UNLOCK(&cthis->m_mutRingQ, ulFlags);
    *OutBufCount = uiOutCount;
    RQ_DEBUG("%s: quit succeed. uiOutConnt = %u \n", "RingQM_PopNFront", uiOutCount);
    return SUCCEED;
}
