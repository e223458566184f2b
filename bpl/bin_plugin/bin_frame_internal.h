/* Inside the binary plug-in: its log. */
#ifndef BIN_FRAME_INTERNAL_H
#define BIN_FRAME_INTERNAL_H

#include "ivra_log.h"
#include "msg_manager.h"

#define BIN_LOG(level, ...) IVRA_LOG(IVRA_MODULE_BIN, (level), __VA_ARGS__)

#endif
