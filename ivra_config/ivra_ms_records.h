/* The product's start-up records of the north master/slave plug-in. */
#ifndef IVRA_MS_RECORDS_H
#define IVRA_MS_RECORDS_H

#include "ms_plugin_cfg.h"
#include "ms_soft_update.h"

#define IVRA_MS_CMD_ROWS 60u

extern const MsPluginCmdCfg g_astMsCmdCfg[IVRA_MS_CMD_ROWS];
extern const MsPluginPortCfg g_stMsPortCfg;
extern const MsPluginEquipCfg g_stMsEquipCfg;
extern const MsSoftUpdateCfg g_stMsSoftUpdateCfg;

#endif
