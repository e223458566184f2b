/* The product's menu trees as the start-up sees them. */
#ifndef IVRA_LUI_MENUS_H
#define IVRA_LUI_MENUS_H

#include "qta_types.h"

/* Row counts of the default and the four-line menu trees. */
u16 LUI_GetDefaultMenuTreeSize(void);
u16 LUI_GetPduMenuTreeSize(void);
/* The trees themselves. */
const void *LUI_GetDefaultMenuTree(void);
const void *LUI_GetPduMenuTree(void);

#endif
