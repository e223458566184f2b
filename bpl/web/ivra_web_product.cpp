/* The product's web requests are not part of the unit yet: nothing to build. */
#include "ivra_web_product.h"

void IvraWebProductInit(void) {}
