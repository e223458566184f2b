/* Factory of the temperature-control group. */
#ifndef TC_GROUP_FACTORY_H
#define TC_GROUP_FACTORY_H

#include "fixed_type_factory.h"

class CTcGroupFactory : public CFixedTypeFactory<0x800B> {
public:
    explicit CTcGroupFactory(const u32 au32Cfg[7]);

private:
    u32 m_au32Cfg[7];
};

#endif
