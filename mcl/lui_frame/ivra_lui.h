/* The LCD user interface as the start-up and the product's tables see it. */
#ifndef IVRA_LUI_H
#define IVRA_LUI_H

#include "lui_display.h"
#include "lui_frame.h"
#include "lui_menu_base.h"
#include "lui_menu_plain.h"
#include "lui_public.h"

#endif
