/* Registration of the factory of the mini lithium batteries. */
#ifndef MINI_LIBATT_FACTORY_H
#define MINI_LIBATT_FACTORY_H

#include "equip_port_cfg.h"

typedef struct {
    u16 u16FirstAddr;
    u16 u16LastAddr;
    u16 u16MsModule;
} MiniLiBattPortCfg;

typedef struct {
    u16 u16SysEquipType;
    u16 u16SigA;
    u16 u16SigB;
} MiniLiBattSysSigCfg;

u16 MiniLiBatt_RegFactory(u16 u16Count, const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys);

#endif
