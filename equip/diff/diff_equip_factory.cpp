/* The system-type difference equipment models are not part of the unit yet: the factory creates nothing. */
#include "diff_equip_factory.h"
