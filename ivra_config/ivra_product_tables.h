/*
 * The product's tables and small callbacks: port assignment, relay table,
 * system relation table, custom alarm names, registry hooks and the naming
 * hook of the temperature-control units.
 */
#ifndef IVRA_PRODUCT_TABLES_H
#define IVRA_PRODUCT_TABLES_H

#include "ivra_cfg.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "qta_types.h"

/* Port assignment of the normal start-up. */
#define IVRA_PORT_TABLE_ROWS       10u
#define IVRA_USER_PORT_ROWS        2u
extern const PortTableItem g_astPortTable[IVRA_PORT_TABLE_ROWS];
extern const PortMgrPortCfg g_astUserPorts[IVRA_USER_PORT_ROWS];

/* Port assignment of the equipment-test start-up. */
#define IVRA_ET_PORT_TABLE_ROWS    5u
#define IVRA_ET_USER_PORT_ROWS     2u
extern const PortTableItem g_astEtPortTable[IVRA_ET_PORT_TABLE_ROWS];
extern const PortMgrPortCfg g_astEtUserPorts[IVRA_ET_USER_PORT_ROWS];
extern u8 g_u8EtTaskPriority;

/* One CAN energy parameter record. */
typedef struct {
    u32 u32Mask;
    u16 u16Param;
    u16 u16Code;
    u32 u32Reserved;
} CanEnergyPara;
extern CanEnergyPara g_astCanEnergyPara[2];

/* The digital inputs the user can name, handed to the configuration registry. */
#define IVRA_RENAME_ROWS 8u
extern const CfgRenameEntry g_astRenameTable[IVRA_RENAME_ROWS];

/* Relay table, handed to the configuration registry. */
#define IVRA_RELAY_ROWS 13u
extern CfgDoRow g_astRelayTable[IVRA_RELAY_ROWS];
extern const CfgDoTable g_stRelayTableDesc;

/* System relation table {u32 count; {u16 equipment id; u16 signal id} x count}. */
typedef struct {
    u16 u16EquipId;
    u16 u16SigId;
} SysRelEntry;
typedef struct {
    u32 u32Count;
    SysRelEntry astEntries[22];
} SysRelTable;
extern const SysRelTable g_stSysRelTable;

/* Names of the 20 user-defined alarms of the system equipment (signals 10231..10250). */
#define IVRA_CUSTOM_ALARM_COUNT    20u
#define IVRA_CUSTOM_ALARM_NAME_LEN 32u
#define IVRA_CUSTOM_ALARM_FIRST    10231u
extern u8 g_aau8CustomAlarmNames[IVRA_CUSTOM_ALARM_COUNT][IVRA_CUSTOM_ALARM_NAME_LEN];

/* The serial-port resource table of the LCD's port menus. */
extern const PortResTable g_stPortResTable;

/* Configuration registry hooks: the two alarm-name hooks name custom alarms. */
extern const CfgProductHooks g_stCfgHooks;

u16 IVRA_GetDoDevId(u16 u16Row);
const char *IVRA_GetCustomAlarmName(u16 u16EquipTypeId, u16 u16Unused, u16 u16SigId, u16 u16Language);
u16 IVRA_SendPlcAlarmNames(void);
/* The rectifier index of a CAN rectifier address {group; number in group}:
 * number + per-group count (0x2412, 4 when absent) x (group - 1) + offset
 * (0x2411, 0 when absent) of the system equipment; 0 for addresses of group
 * 0 or number 0, a negative index, or when there is no system equipment. */
u16 IVRA_PsuCanAddrToIndex(u16 u16Address);
s16 IVRA_PsuMsAddrToIndex(u16 u16Address);
u16 IVRA_TcuSigNameHook(const SigNameRef *pstRef, char *pszBuf, u32 u32Size);
/* The product's equipment-name hook: names the TCUC units (type 0x8023) only. */
u16 IVRA_EquipNameHook(const EquipNameRequest *pstRequest, char *pszBuf, u32 u32Size);

#endif
