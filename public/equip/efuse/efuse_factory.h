/* Registration of the factory of the e-fuses. */
#ifndef EFUSE_FACTORY_H
#define EFUSE_FACTORY_H

#include "equip_port_cfg.h"

u16 Efuse_RegFactory(u32 u32AddrRange, u16 u16MsModule);

#endif
