/* The start of the battery-test service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinBattTestServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
