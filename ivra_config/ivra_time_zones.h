/*
 * The product's time-zone table: 111 zones with their offset code, names,
 * label and daylight-saving rule. IVRA_CfgInit hands it to the configuration
 * registry, from which the time manager and the LCD menus read it.
 */
#ifndef IVRA_TIME_ZONES_H
#define IVRA_TIME_ZONES_H

#include "ivra_cfg.h"

#define IVRA_TIME_ZONE_ROWS 111u
#define IVRA_LCD_LANGUAGES  9u    /* English, Chinese, Russian, Spanish, Portuguese, French, Italian, German, Turkish */

extern const TimeZoneItem g_astTimeZoneTable[IVRA_TIME_ZONE_ROWS];

#endif
