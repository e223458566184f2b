/* Registration of the factory of the DC ammeters (type 0x8010) on a Modbus port. */
#ifndef DC_AMMETER_FACTORY_H
#define DC_AMMETER_FACTORY_H

#include "ammeter_factory.h"
#include "equip_port_cfg.h"

/* 0, or 0x8F0B (count not 1, last < first), 0x8F01, 0x8F05, the manager's error. */
u16 DcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);
/* The factory's parameters, for the tests. */
const AmmeterFactoryCfg *DcAmmeter_FactoryCfg();

#endif
