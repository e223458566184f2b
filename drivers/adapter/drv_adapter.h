/* The driver adapter: board identification shared by the drivers. */
#ifndef DRV_ADAPTER_H
#define DRV_ADAPTER_H

#include "drv_ids.h"

/* Version text of the driver adapter (owned by the driver). */
const char *DRV_GetAdpVersion(void);

#endif
