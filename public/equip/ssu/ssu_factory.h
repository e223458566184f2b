/* Registration of the factory of the SSU modules. */
#ifndef SSU_FACTORY_H
#define SSU_FACTORY_H

#include "equip_port_cfg.h"

typedef struct {
    u16 u16PortModule;
    u16 u16Count;
    u16 u16First;
    u16 u16Step;
} SsuPortItem;

typedef struct {
    u16 u16SysEquipType;
    u16 u16EquipId;
    u16 u16SigId;
} SsuSysSigCfg;

u16 Ssu_RegFactory(u16 u16Count, const SsuPortItem *pstItems, const SsuSysSigCfg *pstSys);

#endif
