/* Registration of the factory of the rectifiers over CAN and over the master/slave line. */
#ifndef PSU_FACTORY_H
#define PSU_FACTORY_H

#include "equip_port_cfg.h"

u16 Psu_RegCanFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);
u16 Psu_RegMsFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);

#endif
