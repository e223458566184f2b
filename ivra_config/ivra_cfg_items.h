/*
 * The product's configuration items as the LCD and the other front ends
 * read them from the registry: the names of the equipment types, the item
 * groups of the system (0x8001) and the battery group (0x8004) with their
 * names, units and decimals (data types and limits come from the equipment
 * descriptors), the names of the alarms of a rectifier (0x8002) and of the
 * fan group (0x800C), and the serial-port resource table. IVRA_CfgInit registers
 * them. The eight languages other than English show the English texts until
 * the translated tables exist.
 */
#ifndef IVRA_CFG_ITEMS_H
#define IVRA_CFG_ITEMS_H

#include "ivra_cfg.h"

#define IVRA_TYPE_NAME_ROWS 24u
extern const CfgTypeName g_astCfgTypeNames[IVRA_TYPE_NAME_ROWS];

extern const CfgItemGroup g_stSysCfgItems;
extern const CfgItemGroup g_stBattGroupCfgItems;
extern const CfgItemGroup g_stRectCfgItems;
extern const CfgItemGroup g_stFanCfgItems;

/* A setting the NMS reads, sets and moves in the configuration file (the
 * registry's setting attribute bit 3). */
#define IVRA_CFG_ATTR_NMS_ITEM 0x08u
/* The signal groups of the system and the battery group, made from their
 * descriptors: one group a type, its sampled signals and its settings. A
 * setting that the type's item table describes and that is kept in the
 * instance settings file is a configuration item of the NMS. A setting that
 * is not kept (a command such as a reset) is not, so a configuration file
 * applied again never runs one; nor is one kept without a description (the
 * model's own running totals, which would report a change every few
 * seconds). 0, or 1 when the registry refused a group (it holds the type's
 * groups already). */
u16 IvraCfgRegisterSigGroups(CIvraCfgModule *pCfg);

extern const PortResTable g_stPortResTable;

#endif
