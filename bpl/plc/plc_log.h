/* Log lines of the logic plug-in, all under its module. */
#ifndef PLC_LOG_H
#define PLC_LOG_H

#include "ivra_log.h"
#include "ivra_modules.h"

#define PLC_ERR(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_ERR, __VA_ARGS__)
#define PLC_WRN(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_WRN, __VA_ARGS__)
#define PLC_INF(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_INF, __VA_ARGS__)
#define PLC_DBG(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_DBG, __VA_ARGS__)

#endif
