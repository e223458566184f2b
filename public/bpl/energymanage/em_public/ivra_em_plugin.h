/* The energy-management plug-in as the start-up sees it. */
#ifndef IVRA_EM_PLUGIN_H
#define IVRA_EM_PLUGIN_H

#include "em_signal_manage.h"
#include "qta_types.h"

/* Base of the product's energy device manager. */
class CIvraEmDeviceManagerBase {
public:
    CIvraEmDeviceManagerBase() = default;
    virtual ~CIvraEmDeviceManagerBase() = default;
};

typedef struct {
    u16 u16TypeCount;
    const u16 *pu16Types;
    u16 u16SubscribeRows;
    const EmSigSubscribeRow *pstSubscribe;
    CIvraEmDeviceManagerBase *pDeviceManager;
} EmPluginInitRecord;

class CEnergyManagePlugin {
public:
    u16 Init(const EmPluginInitRecord *pstRecord);

private:
    EmPluginInitRecord m_stRecord{};
};

CEnergyManagePlugin *IvraGetEnergyManagePluginInstance(void);

#endif
