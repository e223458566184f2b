/*
 * A factory of fixed equipment types whose models are not part of the unit
 * yet: it names its types and creates nothing.
 */
#ifndef FIXED_TYPE_FACTORY_H
#define FIXED_TYPE_FACTORY_H

#include <cstring>

#include "ivra_equip_mgr.h"

template <u16... kTypes>
class CFixedTypeFactory : public CIvraEquipFactoryBase {
public:
    u16 CreateEquip() override { return 0; }
    u16 GetTypeList(u16 *pu16Types) override
    {
        if (pu16Types == nullptr) {
            return 1;
        }
        const u16 au16Types[] = {kTypes...};
        memcpy(pu16Types, au16Types, sizeof(au16Types));
        return 0;
    }
    u16 GetTypeNum(u16 *pu16Count) override
    {
        if (pu16Count == nullptr) {
            return 1;
        }
        *pu16Count = static_cast<u16>(sizeof...(kTypes));
        return 0;
    }
};

#endif
