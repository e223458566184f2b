/* The start-up record of the temperature-control plug-in, compiled into the product configuration. */
#ifndef TC_PLUGIN_PARA_H
#define TC_PLUGIN_PARA_H

#include "bpl_sig_engine.h"
#include "qta_types.h"

/* Every instance of this equipment type gets its own device object of this kind. */
typedef struct {
    u16 u16Kind;
    u16 u16EquipType;
} TcDeviceKindPair;

typedef struct {
    u16 u16TypeCount;
    const u16 *pu16Types;
    u16 u16PairCount;
    const TcDeviceKindPair *pstPairs;
    u16 u16RowCount;
    const EmSigSubscribeRow *pstRows;
} TcPluginInitPara;

#endif
