/* Factory of the system equipment. */
#ifndef SYSTEM_EQUIP_FACTORY_H
#define SYSTEM_EQUIP_FACTORY_H

#include "fixed_type_factory.h"

class CSystemEquipFactory : public CFixedTypeFactory<0x8001> {
public:
    CSystemEquipFactory() = default;
};

#endif
