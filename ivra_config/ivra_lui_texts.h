/* The product's LCD tables: languages, common texts, menu titles and fonts. */
#ifndef IVRA_LUI_TEXTS_H
#define IVRA_LUI_TEXTS_H

#include "lui_types.h"

#define IVRA_LUI_LANGUAGE_ROWS    9u
#define IVRA_LUI_COMMON_TEXT_ROWS 109u
#define IVRA_LUI_TITLE_ROWS       219u
#define IVRA_LUI_FONT_ROWS        2u

extern const LuiLanguageRow g_astLuiLanguages[IVRA_LUI_LANGUAGE_ROWS];
/* Ids 1 to 113 without 103, 108, 109 and 110. */
extern const LuiTextRow g_astLuiCommonTexts[IVRA_LUI_COMMON_TEXT_ROWS];
/* Ids 2 to 220: the rows of the menu-tree tables. */
extern const LuiTextRow g_astLuiMenuTitles[IVRA_LUI_TITLE_ROWS];
/* The 6 x 12 narrow font and the 12 x 12 wide font. */
extern const LuiFontRow g_astLuiFonts[IVRA_LUI_FONT_ROWS];

#endif
