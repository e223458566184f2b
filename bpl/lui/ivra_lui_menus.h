/* The product's menu trees as the start-up sees them. */
#ifndef IVRA_LUI_MENUS_H
#define IVRA_LUI_MENUS_H

#include "lui_types.h"

#define IVRA_LUI_MENU_ROWS 222u

/* Row counts of the default and the four-line menu trees. */
u16 LUI_GetDefaultMenuTreeSize(void);
u16 LUI_GetPduMenuTreeSize(void);
/* The trees themselves. */
const LuiMenuTreeRow *LUI_GetDefaultMenuTree(void);
const LuiMenuTreeRow *LUI_GetPduMenuTree(void);
/* Hands the dynamic menus the makers of the per-equipment value and settings menus and who gives them
 * their display number; 0 when all took. */
u16 LUI_SetEquipMenuFactories(void);
/* The same for the four-line tree: its own value and settings menus per instance. */
u16 LUI_SetPduEquipMenuFactories(void);

#endif
