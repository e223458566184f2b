/* Factory of the battery group and battery strings. */
#ifndef BATT_EQUIP_FACTORY_H
#define BATT_EQUIP_FACTORY_H

#include "fixed_type_factory.h"

class CBattEquipFactory : public CFixedTypeFactory<0x8004, 0x8005> {
public:
    explicit CBattEquipFactory(const u32 au32Cfg[12]);

private:
    u32 m_au32Cfg[12];
};

#endif
