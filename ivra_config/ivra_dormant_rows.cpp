/* The table lives in the header as constant data; this unit gives the component its library. */
#include "ivra_dormant_rows.h"

static_assert(sizeof(g_astDormantRows) / sizeof(g_astDormantRows[0]) == IVRA_DORMANT_ROW_COUNT, "one row per line");
