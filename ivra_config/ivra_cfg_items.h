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

extern const PortResTable g_stPortResTable;

#endif
