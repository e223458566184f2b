/* The product's energy device manager. */
#ifndef IVRA_EM_DEVICE_MGR_H
#define IVRA_EM_DEVICE_MGR_H

#include "ivra_em_plugin.h"

class CEMDeviceManager : public CIvraEmDeviceManagerBase {
public:
    CEMDeviceManager() = default;
};

#endif
