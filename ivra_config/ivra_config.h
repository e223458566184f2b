/*
 * Product configuration layer: one wrapper per start-up step. Each fetches
 * its component's singleton, hands it the product's constants and starts it.
 * Every wrapper answers 0 on success, 1 when a singleton or record cannot be
 * had, or the component's own result.
 */
#ifndef IVRA_CONFIG_H
#define IVRA_CONFIG_H

#include "ivra_cfg.h"
#include "qta_types.h"

#define IVRA_PRODUCT_VERSION   "ZEV V100R001C00SPC000B001"
#define IVRA_PRODUCT_VERSION_ET "ZEV V100R001C00SPC000"
#define IVRA_PLATFORM_VERSION  "iVRA V100R001C00SPC000B001"
#define IVRA_BUILD_NUMBER      "B001"

u16 IVRA_PortInit(void);
u16 IVRA_SysDiffInit(void);
u16 IVRA_CfgInit(void);
u16 IVRA_EquipManagerInit(void);
u16 IVRA_FaultManagerInit(void);
u16 IVRA_TimeManagerInit(void);
u16 IVRA_PerformManceInit(void);
u16 IVRA_AlarmManagerInit(void);
u16 IVRA_UserManagerInit(void);
u16 IVRA_LuiInit(void);
u16 IVRA_WebInit(void);
u16 IVRA_PsuDormantManagerInit(void);
u16 IVRA_EnergyManagePluginInit(void);
u16 IVRA_UpdateManageInit(void);
u16 IVRA_YdnPlugInInit(void);
u16 IVRA_MsPluginInit(void);
u16 IVRA_BinPluginInit(void);
u16 IVRA_SnmpAgentInit(void);
u16 IVRA_NtpPluginInit(void);
u16 IVRA_TcPluginInit(void);
u16 IVRA_PlcInit(void);
u16 IVRA_NModbusInit(void);
/* The ATE equipment's factory and the factory-test service on TCP port 4006 (no login). */
u16 IVRA_AteInit(void);

/* The system-type enumeration item of the system setting 0x2181, which
 * IVRA_SysDiffInit builds from the known types and IVRA_CfgInit registers
 * second, as a record of the system type: its value runs from 0 to n - 1
 * over the n types of the list (newest first), each value named by its
 * type's name in all 9 languages; the map joins the pieces
 * "[ID<9 x position>=<type index>]" with "/". */
typedef struct {
    u16 u16SigId;                       /* 0x2181 */
    u32 u32MinValue;
    u32 u32MaxValue;
    u16 u16ValueNum;
    const char **ppszValueNames;        /* u16ValueNum x 9: the record's text table */
    char *pszValueText;                 /* the map */
    const CfgTypeRecord *pstRecord;
} SysTypeEnumItem;
const SysTypeEnumItem *IVRA_GetSysTypeItem(void);

/* The equipment factories that IVRA_EquipManagerInit registers, in order:
 * their number, and the registration of one (0, or its failure; 1 with
 * "No memory space!" when its factory object cannot be had). */
u32 IVRA_FactoryRowCount(void);
u16 IVRA_RegisterFactoryRow(u32 u32Row);

/* Pieces of the wrappers that stand on their own. */
void IVRA_IoResourceDoInit(void);
u16 IVRA_LuiFilterLocalEquipMsg(void);

/* The equipment-test mode's reduced equipment model: the equipment manager
 * and the system, rectifier (CAN, master/slave), battery, TCU, TCUC and
 * air-conditioner factories, stopping at the first failure. */
u16 IVRA_EtModeRegFactories(void);

#endif
