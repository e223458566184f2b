/* The rectifier-dormancy plug-in as the start-up sees it. */
#ifndef IVRA_PSU_DORMANT_H
#define IVRA_PSU_DORMANT_H

#include "em_signal_manage.h"

u16 PsuDormant_PluginInit(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows);

#endif
