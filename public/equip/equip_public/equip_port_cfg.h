/*
 * Records with which the product hands the device factories their ports and
 * the system signals they follow.
 */
#ifndef EQUIP_PORT_CFG_H
#define EQUIP_PORT_CFG_H

#include "qta_types.h"

typedef struct {
    u16 u16PortModule;
    u16 u16FirstAddr;
    u16 u16LastAddr;
} EquipPortCfg;

typedef u16 (*PsuAddrToIndex)(u16 u16Address);

typedef struct {
    u16 u16PortModule;
    u16 u16Reserved1;       /* 0xFF */
    u16 u16Reserved2;       /* 0xFF */
    u8 u8LinkCode;
    u8 u8AddrCount;
    u32 u32Mask;            /* 0xFFFFFFFF */
    PsuAddrToIndex pfnAddrToIndex;
} PsuPortCfg;

typedef struct {
    u16 u16SysEquipType;
    u16 au16SysSigs[4];
    u16 u16SysSigCount;
    u16 u16GroupType;
    u16 u16GroupCount;
} PsuSysSigCfg;

#endif
