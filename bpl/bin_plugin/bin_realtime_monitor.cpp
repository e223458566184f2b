/* The start of the real-time monitor; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinRealtimeMonitorInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
