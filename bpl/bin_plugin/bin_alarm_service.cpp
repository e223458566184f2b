/* The start of the alarm service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinAlarmServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
