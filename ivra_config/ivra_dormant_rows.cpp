/* The table lives in the header as constant data; this unit gives the component its library. */
#include "ivra_dormant_rows.h"

static_assert(IVRA_DORMANT_ROW_COUNT == 44, "34 rows of the group object and 10 of a rectifier object");
