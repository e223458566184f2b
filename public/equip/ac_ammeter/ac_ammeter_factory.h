/* Registration of the factory of the AC ammeters (type 0x800A) on a Modbus port. */
#ifndef AC_AMMETER_FACTORY_H
#define AC_AMMETER_FACTORY_H

#include "ammeter_factory.h"
#include "equip_port_cfg.h"

/* 0, or 0x8D0B (count not 1, last < first), 0x8D01, 0x8D05, the manager's error. */
u16 AcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);
/* The factory's parameters, for the tests. */
const AmmeterFactoryCfg *AcAmmeter_FactoryCfg();

#endif
