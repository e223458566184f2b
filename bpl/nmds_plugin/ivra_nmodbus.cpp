/* North Modbus slave singleton; its register map is not part of the unit yet. */
#include "ivra_nmodbus.h"

#include <new>

u16 CNModbusPlugin::Init(const NModbusPortCfg *pstCfg)
{
    if (pstCfg == nullptr) {
        return 1;
    }
    m_stCfg = *pstCfg;
    return 0;
}

CNModbusPlugin *IvraGetNModbusInstance(void)
{
    static CNModbusPlugin *s_pInstance = new CNModbusPlugin;
    return s_pInstance;
}
