/* Energy-management plug-in singleton; its task and managers are not part of the unit yet. */
#include "ivra_em_plugin.h"

#include <new>

u16 CEnergyManagePlugin::Init(const EmPluginInitRecord *pstRecord)
{
    if (pstRecord == nullptr || pstRecord->pDeviceManager == nullptr) {
        return 1;
    }
    m_stRecord = *pstRecord;
    return 0;
}

CEnergyManagePlugin *IvraGetEnergyManagePluginInstance(void)
{
    static CEnergyManagePlugin *s_pInstance = new CEnergyManagePlugin;
    return s_pInstance;
}
