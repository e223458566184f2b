/* The command executor is not part of the unit yet: its start only checks its record. */
#include "ivra_cmd_execute.h"

u16 CmdExecute_Init(const CmdExecuteCfg *pstCfg) { return (pstCfg != nullptr) ? 0 : 1; }
