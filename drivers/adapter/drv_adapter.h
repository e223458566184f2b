/*
 * The driver adapter: board identification shared by the drivers, and the
 * adapter log, the drivers' own diagnostics file apart from the run log.
 */
#ifndef DRV_ADAPTER_H
#define DRV_ADAPTER_H

#include "drv_ids.h"
#include "qta_types.h"

#define DRV_ADP_LOG_PATH      "/mnt/log/adapterlog"
#define DRV_ADP_LOG_OLD_PATH  "/mnt/log/adapterlog.tmp"
#define DRV_ADP_LOG_LIMIT     0x20000u   /* the log moves to its older file at this size */

/* Version text of the driver adapter (owned by the driver). */
const char *DRV_GetAdpVersion(void);

/* Appends "Y-M-D h:m:s source[tag] message" (local time, message cut at 99
 * characters) to the adapter log; an entry that cannot be written is lost. */
void DRV_AdpLog(const char *pszSource, u32 u32Tag, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));

#endif
