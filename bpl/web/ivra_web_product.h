/* The product's web tables and request callback. */
#ifndef IVRA_WEB_PRODUCT_H
#define IVRA_WEB_PRODUCT_H

#include "qta_types.h"

void IvraWebProductInit(void);

#endif
