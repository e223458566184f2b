/*
 * The adapter log and trace rings: the board drivers' own diagnostics, kept
 * apart from the application's run log. Every DRV_ service writes its
 * failures to /mnt/log/adapterlog; the busy adapter tasks record their last
 * steps in four small rings that the debug task prints on request.
 */
#ifndef DRV_ADP_LOG_H
#define DRV_ADP_LOG_H

#include "qta_types.h"

#define DRV_ADP_LOG_PATH      "/mnt/log/adapterlog"
#define DRV_ADP_LOG_OLD_PATH  "/mnt/log/adapterlog.tmp"
#define DRV_ADP_LOG_LIMIT     0x20000u   /* the log moves to its older file at this size */
#define DRV_ADP_LOG_MSG_MAX   100u       /* message buffer: at most 99 characters */

/* Trace channels and their rings. */
#define DRV_TRACE_UART   0u
#define DRV_TRACE_CAN    1u
#define DRV_TRACE_USB    2u
#define DRV_TRACE_KEY    3u
#define DRV_TRACE_CHANNELS  4u
#define DRV_TRACE_DEPTH     128u

typedef struct {
    u16 u16Next;                      /* index of the next entry, 0..127 */
    u16 au16Tag[DRV_TRACE_DEPTH];
    i32 ai32Value[DRV_TRACE_DEPTH];
} DrvAdpTrace;

/* Appends one entry under "adp_sema_log". With a source:
 * "Y-M-D h:m:s source[tag] message" and a line end (local time, no zero
 * padding); without a source (the debug replies) only the message. At 128 KiB
 * the log becomes DRV_ADP_LOG_OLD_PATH. An entry that cannot be written is lost. */
void DRV_AdpLog(const char *pszSource, u32 u32Tag, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));

/* Stores (tag, value) at the channel's next index; one writer task per channel, no lock. */
void DRV_AdpTrace(u8 u8Channel, u16 u16Tag, i32 i32Value);
/* The ring of a channel 0..3, null for others (read without a lock). */
const DrvAdpTrace *DRV_AdpTraceRing(u8 u8Channel);
/* Tests: every ring empty again. */
void DRV_AdpTraceResetForTest(void);

/* Creates the log's sema "adp_sema_log" once (the adapter's configuration
 * does so first; a log written before it creates it itself). */
void DRV_AdpLogSemaInit(void);

#endif
