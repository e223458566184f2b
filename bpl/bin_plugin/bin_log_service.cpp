/* The start of the log service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinLogServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
