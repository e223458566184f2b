/*
 * The binary plug-in's real-time definition table of the product, handed
 * to the plug-in in its start record.
 */
#ifndef IVRA_RT_DEF_TABLE_H
#define IVRA_RT_DEF_TABLE_H

#include "ivra_bin_plugin.h"

#define IVRA_BIN_RT_DEF_ROWS 24u

extern const BinRtDefRow g_astBinRtDefTable[IVRA_BIN_RT_DEF_ROWS];

#endif
