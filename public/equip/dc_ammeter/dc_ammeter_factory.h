/* Registration of the factory of the DC ammeters. */
#ifndef DC_AMMETER_FACTORY_H
#define DC_AMMETER_FACTORY_H

#include "equip_port_cfg.h"

u16 DcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);

#endif
