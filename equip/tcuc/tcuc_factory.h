/* Factory of the TCUC temperature-control units. */
#ifndef TCUC_FACTORY_H
#define TCUC_FACTORY_H

#include "fixed_type_factory.h"

class CTcucFactory : public CFixedTypeFactory<0x8023> {
public:
    explicit CTcucFactory(u16 u16ModbusModule);

private:
    u16 m_u16ModbusModule;
};

#endif
