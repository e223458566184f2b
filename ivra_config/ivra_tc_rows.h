/* The product's start-up record of the temperature-control plug-in. */
#ifndef IVRA_TC_ROWS_H
#define IVRA_TC_ROWS_H

#include "tc_plugin_para.h"

#define IVRA_TC_TYPE_COUNT 7u
#define IVRA_TC_PAIR_COUNT 4u
#define IVRA_TC_ROW_COUNT  141u

extern const TcPluginInitPara g_stTcPluginInitPara;

#endif
