/* The diesel generator models are not part of the unit yet: the factory creates nothing. */
#include "diesel_sp_factory.h"
