/* The start of the performance service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinPerformServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
