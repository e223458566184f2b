/* Master/slave plug-in singleton; the protocol is not part of the unit yet. */
#include "ivra_ms_plugin.h"

#include <new>

u16 CMsPlugin::Init(const void *pFirst, const void *pSecond, const void *pThird)
{
    return (pFirst != nullptr && pSecond != nullptr && pThird != nullptr) ? 0 : 1;
}

CMsPlugin *IvraGetMsPluginInstance(void)
{
    static CMsPlugin *s_pInstance = new CMsPlugin;
    return s_pInstance;
}
