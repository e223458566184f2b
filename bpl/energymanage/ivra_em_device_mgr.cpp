/* The product's devices are not part of the unit yet: the manager has none to offer. */
#include "ivra_em_device_mgr.h"
