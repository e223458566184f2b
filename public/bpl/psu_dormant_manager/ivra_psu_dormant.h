/* The rectifier-dormancy plug-in as the start-up sees it. */
#ifndef IVRA_PSU_DORMANT_H
#define IVRA_PSU_DORMANT_H

#include "psu_dormant_plugin.h"

#endif
