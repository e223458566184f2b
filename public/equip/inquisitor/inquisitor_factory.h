/* Registration of the factory of the inquisitor devices. */
#ifndef INQUISITOR_FACTORY_H
#define INQUISITOR_FACTORY_H

#include "equip_port_cfg.h"

typedef struct {
    u16 u16PortModule;
    u16 u16Param;
    u16 u16Reserved;
} InquisitorCfg;

u16 Inquisitor_RegFactory(const InquisitorCfg *pstCfg);

#endif
