/* The software manager's registration; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 IvraBinRegSoftwareManager(void) { return 0; }
