/* Factory of the system-type difference equipment. */
#ifndef DIFF_EQUIP_FACTORY_H
#define DIFF_EQUIP_FACTORY_H

#include "fixed_type_factory.h"

class CDiffEquipFactory : public CFixedTypeFactory<0x8051> {
public:
    CDiffEquipFactory() = default;
};

#endif
