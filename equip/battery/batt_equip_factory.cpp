/* The battery group and battery strings models are not part of the unit yet: the factory creates nothing. */
#include "batt_equip_factory.h"

#include <cstring>

CBattEquipFactory::CBattEquipFactory(const u32 au32Cfg[12])
{
    memcpy(m_au32Cfg, au32Cfg, sizeof(m_au32Cfg));
}
