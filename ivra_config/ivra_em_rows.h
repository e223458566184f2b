/* The product's energy-management subscription: equipment types and the rows of every manager kind. */
#ifndef IVRA_EM_ROWS_H
#define IVRA_EM_ROWS_H

#include "em_signal_manage.h"

#define IVRA_EM_TYPE_COUNT 10u
#define IVRA_EM_ROW_COUNT  578u

extern const u16 g_au16EmTypes[IVRA_EM_TYPE_COUNT];
extern const EmSigSubscribeRow g_astEmSigRows[IVRA_EM_ROW_COUNT];

#endif
