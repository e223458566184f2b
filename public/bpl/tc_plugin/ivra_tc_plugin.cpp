/* Temperature-control plug-in singleton; the control itself is not part of the unit yet. */
#include "ivra_tc_plugin.h"

#include <new>

u16 CTempCtlPlugin::Init(const void *pProductRecord) { return (pProductRecord != nullptr) ? 0 : 1; }

CTempCtlPlugin *IvraGetTempCtlPluginInstance(void)
{
    static CTempCtlPlugin *s_pInstance = new CTempCtlPlugin;
    return s_pInstance;
}
