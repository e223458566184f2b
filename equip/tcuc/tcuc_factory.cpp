/* The TCUC temperature-control units models are not part of the unit yet: the factory creates nothing. */
#include "tcuc_factory.h"

CTcucFactory::CTcucFactory(u16 u16ModbusModule) : m_u16ModbusModule(u16ModbusModule) {}
