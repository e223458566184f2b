/* Logic plug-in singleton; the logic commands are not part of the unit yet. */
#include "ivra_plc.h"

#include <new>

u16 CPlcPlugin::Init(const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames)
{
    if (pstRelays == nullptr || pstNames == nullptr) {
        return 1;
    }
    m_pstRelays = pstRelays;
    m_pstNames = pstNames;
    return 0;
}

CPlcPlugin *IvraGetPlcPluginInstance(void)
{
    static CPlcPlugin *s_pInstance = new CPlcPlugin;
    return s_pInstance;
}

u16 Plc_PluginInit(CPlcPlugin *pPlugin, const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames)
{
    return (pPlugin != nullptr) ? pPlugin->Init(pstRelays, pstNames) : 1;
}
