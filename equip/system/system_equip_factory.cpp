/* The system equipment models are not part of the unit yet: the factory creates nothing. */
#include "system_equip_factory.h"
