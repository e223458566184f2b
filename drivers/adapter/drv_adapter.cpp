#include "drv_adapter.h"

const char *DRV_GetAdpVersion(void) { return "ADP-sim V100R001C00"; }
