/* The north Modbus slave as the start-up sees it. */
#ifndef IVRA_NMODBUS_H
#define IVRA_NMODBUS_H

#include "qta_types.h"

typedef struct {
    u16 u16PortModule;
    u16 u16SerialDevice;
} NModbusPortCfg;

class CNModbusPlugin {
public:
    u16 Init(const NModbusPortCfg *pstCfg);

private:
    NModbusPortCfg m_stCfg{};
};

CNModbusPlugin *IvraGetNModbusInstance(void);

#endif
