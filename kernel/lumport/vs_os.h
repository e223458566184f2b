/*
 * The few things the shared sources of lumport need from where they are
 * built: the lock (a spinlock in the kernel, where the transmit path runs
 * with the port lock held and interrupts off; a process-private mutex in
 * the daemon), the allocator and the debug log hook of the daemon.
 */
#ifndef VS_OS_H
#define VS_OS_H

#ifdef __KERNEL__
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>
typedef spinlock_t vs_lock_t;
#define VS_LOCK_INIT(l) spin_lock_init(l)
#define VS_LOCK(l, f) spin_lock_irqsave((l), (f))
#define VS_UNLOCK(l, f) spin_unlock_irqrestore((l), (f))
#define VS_LOCK_FINI(l) ((void)(l))
#else
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
typedef pthread_mutex_t vs_lock_t;
#define VS_LOCK_INIT(l) pthread_mutex_init((l), NULL)
#define VS_LOCK(l, f) ((void)(f), pthread_mutex_lock(l))
#define VS_UNLOCK(l, f) ((void)(f), pthread_mutex_unlock(l))
#define VS_LOCK_FINI(l) pthread_mutex_destroy(l)
#endif

#endif
