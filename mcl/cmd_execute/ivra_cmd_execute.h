/* The shell-command executor (module 41) as the start-up sees it. */
#ifndef IVRA_CMD_EXECUTE_H
#define IVRA_CMD_EXECUTE_H

#include "qta_types.h"

typedef struct {
    u16 u16QueueDepth;
    u16 u16MaxOutput;
} CmdExecuteCfg;

u16 CmdExecute_Init(const CmdExecuteCfg *pstCfg);

#endif
