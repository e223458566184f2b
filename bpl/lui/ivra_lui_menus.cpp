/*
 * The product's menu trees. The menus themselves are not part of the unit
 * yet; both trees have the product's 222 rows, all empty.
 */
#include "ivra_lui_menus.h"

namespace {
constexpr u16 kMenuRows = 222;
const u8 g_au8DefaultTree[kMenuRows] = {};
const u8 g_au8PduTree[kMenuRows] = {};
}  // namespace

u16 LUI_GetDefaultMenuTreeSize(void) { return kMenuRows; }
u16 LUI_GetPduMenuTreeSize(void) { return kMenuRows; }
const void *LUI_GetDefaultMenuTree(void) { return g_au8DefaultTree; }
const void *LUI_GetPduMenuTree(void) { return g_au8PduTree; }
