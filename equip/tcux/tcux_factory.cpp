/* The TCUX temperature-control units models are not part of the unit yet: the factory creates nothing. */
#include "tcux_factory.h"

CTcuxFactory::CTcuxFactory(u16 u16ModbusModule) : m_u16ModbusModule(u16ModbusModule) {}
