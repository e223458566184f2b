/* Factory of the TCUX temperature-control units. */
#ifndef TCUX_FACTORY_H
#define TCUX_FACTORY_H

#include "fixed_type_factory.h"

class CTcuxFactory : public CFixedTypeFactory<0x8022> {
public:
    explicit CTcuxFactory(u16 u16ModbusModule);

private:
    u16 m_u16ModbusModule;
};

#endif
