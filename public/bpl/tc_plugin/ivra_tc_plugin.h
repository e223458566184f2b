/* The temperature-control plug-in as the start-up sees it. */
#ifndef IVRA_TC_PLUGIN_H
#define IVRA_TC_PLUGIN_H

#include "qta_types.h"

class CTempCtlPlugin {
public:
    u16 Init(const void *pProductRecord);
};

CTempCtlPlugin *IvraGetTempCtlPluginInstance(void);

#endif
