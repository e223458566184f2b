/* Registration of the factory of the lithium battery boards. */
#ifndef ACB_FACTORY_H
#define ACB_FACTORY_H

#include "equip_port_cfg.h"

typedef struct {
    u16 u16PortModule;
    u16 u16Count;
} AcbPortCfg;

typedef struct {
    u16 u16SysEquipType;
    u16 u16SigA;
    u16 u16SigB;
    u16 u16Reserved;
} AcbSysSigCfg;

u16 Acb_RegFactory(u16 u16Count, const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys);

#endif
