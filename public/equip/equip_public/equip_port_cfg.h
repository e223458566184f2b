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
typedef u16 (*PsuParentFunc)(u16 u16EquipId);                        /* non-zero: failure */
typedef u16 (*PsuSlotByIdFunc)(u16 u16SoftAddr, const u8 *pu8Serial);  /* 20 serial bytes */
typedef void (*PsuDeleteNotice)(const u8 *pu8Serial);                 /* 20 serial bytes */
typedef u16 (*PsuPhaseFunc)(u16 u16Slot);

/* Port parameters of one rectifier factory; the functions may be absent (null). */
typedef struct {
    u16 u16PortModule;
    u16 u16Reserved1;       /* 0xFF, not read */
    u16 u16Reserved2;       /* 0xFF, not read */
    u8 u8LinkCode;          /* not read by the factories */
    u8 u8AddrCount;
    u16 u16FirstEquipId;    /* 0xFFFF: ids from the manager's counter (CAN factory only) */
    u16 u16LastEquipId;
    PsuAddrToIndex pfnAddrToSlot;
    PsuParentFunc pfnParent;
    PsuSlotByIdFunc pfnSlotById;
    PsuDeleteNotice pfnDeleteNotice;
    PsuPhaseFunc pfnPhase;
} PsuPortCfg;

/* The system signals the rectifier factories and group follow, and the group's type and id. */
typedef struct {
    u16 u16SysType;         /* 0x8001 */
    u16 u16SigAcType;       /* 0x2021 */
    u16 u16SigCtrlMode;     /* 0x2101 */
    u16 u16SigLoadCurr;     /* 0x1102 */
    u16 u16SigSysVolt;      /* 0x1101 */
    u16 u16Four;            /* 4 */
    u16 u16GroupType;       /* 0x8003 */
    u16 u16GroupId;         /* 3 */
} PsuSysSigCfg;

#endif
