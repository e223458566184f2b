/* The south master/slave plug-in as the start-up sees it. */
#ifndef IVRA_MS_PLUGIN_H
#define IVRA_MS_PLUGIN_H

#include "qta_types.h"

class CMsPlugin {
public:
    u16 Init(const void *pFirst, const void *pSecond, const void *pThird);
};

CMsPlugin *IvraGetMsPluginInstance(void);

#endif
