/* The start of the configuration service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinConfigServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
