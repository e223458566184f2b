/* Factory of the diesel generator. */
#ifndef DIESEL_SP_FACTORY_H
#define DIESEL_SP_FACTORY_H

#include "fixed_type_factory.h"

class CDieselSpFactory : public CFixedTypeFactory<0x800E> {
public:
    CDieselSpFactory() = default;
};

#endif
